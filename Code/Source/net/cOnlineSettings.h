// The online service's settings of the installation, read from
// "OnlineSettings.txt" (rows of a name and a value, tab-delimited):
//   ProfileKey   the 16-character key of the stored accounts' passwords
//   ServerHost   the service's host name
//   ServerPort   its port
//   RequireTLS   1: refuse a connection without TLS
// A missing file or row keeps the value below; a key that is not 16
// characters long is no key, and passwords are then not stored.
#pragma once

#include <cstdint>
#include <string>

struct cOnlineSettings
{
    std::u16string m_ProfileKey;
    std::string m_ServerHost = "localhost";
    int32_t m_iServerPort = 5222;
    bool m_bRequireTLS = true;

    // Reads the settings file of the installation (once; Reload reads again).
    static const cOnlineSettings& Get();
    static void Reload();
    // Reads a settings table already in memory over the defaults.
    static cOnlineSettings FromText(const uint8_t* data, size_t size);
};
