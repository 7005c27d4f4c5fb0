// The join handshake on the server: every joiner, on the local network as
// on the internet, sends its join request (110); the check answers with the
// game-info message (117): refused with the reason and slot -1, after which
// the connection is closed, or accepted with the lowest free slot.
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "shell/util_Game.h"

uint16_t cNetSession::CheckJoinRequest(NetConnection* connection, const char16_t* password, int32_t version)
{
    if (!connection || connection->m_iSlot >= 0)
        return 0;   // nobody to answer, or a second request of a player already in
    static const MultiplayerGameInfo kNoGame;
    const MultiplayerGameInfo& info = g_pMultiplayerInterface ? *g_pMultiplayerInterface->m_pGameInfo : kNoGame;
    uint16_t reason = 0;
    if (info.m_szPassword[0] && WStrCmp(info.m_szPassword, password ? password : u"") != 0)
        reason |= 4;
    if (uint32_t(version) != gGame.m_uVersionWord)
        reason |= 2;
    if (reason == 0 && AssignFreeSlot(connection) < 0)
    {
        LogPrintf(kMessagesLog, u"a", u"Network: connection %d joins a game without a free slot: closed\n",
                  connection->m_iNumber);
        connection->m_bDead = 1;
        return 0;
    }
    SendGameInfo(connection, info, reason, reason ? -1 : connection->m_iSlot);
    if (reason)
    {
        // The answer goes out before the connection is closed by the sweep.
        connection->Flush();
        connection->m_bDead = 1;
    }
    return reason;
}
