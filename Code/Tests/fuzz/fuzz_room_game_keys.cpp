// libFuzzer target for the hosted game a room member's presence carries: the
// keys read from the presence stay within their bounds, the checked ones are
// known keys of sound form, and the game read from them fits its fields.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratchFolder.h"
#include "net/cGamespyInterface.h"
#include "net/cGamespyPeer.h"
#include "platform/online/XmppConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    // The dropped keys' log lines find no user folder to fill.
    fuzzscratch::UseScratchFolder();
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const platform::online::RoomKeys keys = platform::online::ParseRoomKeys(xml);
    if (keys.size() > 32)
        std::abort();
    for (const auto& [key, value] : keys)
        if (key < 0 || key > 1000 || value.size() > 1024)
            std::abort();
    const platform::online::RoomKeys checked = cGamespyPeer::CheckServerKeys(keys);
    for (const auto& [key, value] : checked)
        if (value.size() > 259 || !keys.count(key))
            std::abort();
    static cGamespyPeer s_Peer(GetGamespyInterface());
    const GamespyServerHandle h = s_Peer.SetServerKeys("host", checked);
    MultiplayerGameInfo info;
    bool bPassword = false;
    if (!s_Peer.GetServerInfo(h, &info, &bPassword) || info.m_szGameName[259] != 0 || info.m_szScenario[259] != 0 ||
        info.m_szCreatorName[259] != 0)
        std::abort();
    if (s_Peer.GetServerAddress(h).size() > 50)
        std::abort();
    s_Peer.GetServerVersion(h);
    return 0;
}
