// The per-user keeping of one secret (the remembered login password), in
// place of the operating system's per-user data protection: the desktop's
// secret service through libsecret when a session bus runs and the build has
// libsecret, else a file readable and writable only by the user (mode 0600).
// Nothing here is reachable from the game scripts.
//
// Headless form: with GAME_HEADLESS set, or without DBUS_SESSION_BUS_ADDRESS,
// the secret service is never asked, only the file is used.
#pragma once

#include <string>

namespace platform::secret
{
enum class Store : int
{
    None = 0,
    Service = 1,  // the desktop's secret service
    File = 2,     // the user-only file
};

// Keeps the secret (UTF-8) under the key: in the secret service when one is
// reachable, else in the file (native path). Returns where it went, None on
// failure.
Store Keep(const std::string& key, const std::string& secret, const std::string& filePath);
// The secret kept in that store under the key; false when there is none. A
// file that is readable by others than its owner is refused.
bool Fetch(Store store, const std::string& key, const std::string& filePath, std::string& secret);
// Forgets the secret in both stores.
void Forget(const std::string& key, const std::string& filePath);
// Whether the secret service can be asked in this process.
bool ServiceAvailable();
}  // namespace platform::secret
