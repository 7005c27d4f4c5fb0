// libFuzzer target for the game-info packet of the local-network discovery
// (and of message 117): a packet that is read holds texts that fit their
// fields, and written again from what was read it reads back the same.
#include <cstdint>
#include <cstdlib>

#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    for (bool bTrailer : {true, false})
    {
        NetGameInfoFields fields;
        if (!cNetSession::ParseGameInfo(data, int32_t(size), bTrailer, fields))
            continue;
        if (fields.m_GameName.size() > 259 || fields.m_HostName.size() > 259 || fields.m_Scenario.size() > 259 ||
            fields.m_Password.size() > 23 || fields.m_GameName.find(u'*') != std::u16string::npos)
            std::abort();
        MultiplayerGameInfo info;
        CopyGameInfoText(info.m_szGameName, fields.m_GameName.c_str());
        CopyGameInfoText(info.m_szPlayerName, fields.m_HostName.c_str());
        CopyGameInfoText(info.m_szScenario, fields.m_Scenario.c_str());
        info.m_iGameSpeed = fields.m_iGameSpeed;
        info.m_bCustomCastles = uint8_t(fields.m_bCustomCastles);
        info.m_bLockTeams = uint8_t(fields.m_bLockTeams);
        info.m_iStartingResources = fields.m_iStartingResources;
        info.m_iMaxPlayers = fields.m_iMaxPlayers;
        info.m_iGameVersion = fields.m_iGameVersion;
        const std::vector<uint8_t> again =
            cNetSession::BuildGameInfo(info, fields.m_iNumPlayers, fields.m_uReason, fields.m_iSlot);
        NetGameInfoFields back;
        if (!cNetSession::ParseGameInfo(again.data(), int32_t(again.size()), true, back) ||
            back.m_Scenario != fields.m_Scenario || back.m_iMaxPlayers != fields.m_iMaxPlayers ||
            back.m_iSlot != fields.m_iSlot || back.m_uReason != fields.m_uReason ||
            back.m_iNumPlayers != fields.m_iNumPlayers)
            std::abort();
        // Without a "*" the host name is empty, and so it reads back.
        if (back.m_GameName != fields.m_GameName || back.m_HostName != fields.m_HostName)
            std::abort();
    }
    return 0;
}
