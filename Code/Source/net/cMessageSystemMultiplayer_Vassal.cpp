// The network game's notifications of vassals, knights, mercenaries,
// agreements, combat news and the ends of games and scenarios: what the host
// applies and sends, and what a client does with each when it arrives.
//
// The host's kinds: a change the shared server side already holds goes out
// only once every machine is in the game (kind B); a change with an effect
// of its own is applied on the host as in single player and then sent once
// all are in (kind A); a few go at once (kind C).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "battle/cServerBattle.h"
#include "client/cClientGame.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cVassalSystem.h"
#include "interface/AgreementRefusal.h"
#include "net/NetWireGame.h"
#include "net/NetWireVassal.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cMercenarySystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
// A combat the host has marked (and every client's copy with it).
constexpr uint32_t kCombatMarked = 0x200;

// The values of a received row message (the decoder has checked it; read
// again here, bounded all the same); false for a message that is not one.
bool Row(const cNetMessage& m, int32_t (&v)[kWireMaxRowFields])
{
    // The callers leave v uninitialised, so none of its values may be used unless this returned
    // true. The null and size tests come first because byte 0 is read below.
    if (!m.pData || m.iSize < 1)
        return false;
    cByteReader in(m.pData + 1, size_t(m.iSize - 1));
    return ReadRow(m.pData[0], in, v);
}

// The test for negative numbers keeps -1, used for no player, from matching while m_iPlayerID is
// itself -1.
bool IsLocal(int32_t player) { return player >= 0 && player == gGame.m_User.m_iPlayerID; }

cServerResourceBattleObject* Combat(int32_t combat)
{
    // Null while there is no battle system, so callers can test the result alone.
    return g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombatObject(combat) : nullptr;
}
}

// ---------------------------------------------------------------------------
// host: sending

void cMessageSystemMultiplayerServer::Tell(bool bAtOnce, uint8_t id, std::initializer_list<int32_t> values)
{
    // bAtOnce lifts the wait for m_bAllReady, not the need for connections. The order of values is
    // the contract with the client: the first becomes v[0] there, the second v[1], and so on.
    // Reordering a list here means changing its handler below.
    if ((bAtOnce || m_bAllReady) && Session().m_pClientConnections)
        SendRow(Session(), Session().m_pClientConnections, id, values);
}

// kind B: the shared vassal and mercenary systems hold the change already
void cMessageSystemMultiplayerServer::GameServerMessageVassalCreated(int32_t vassal, int32_t a, int32_t b, int32_t c,
                                                                    int32_t d, int32_t e, int32_t f, int32_t g,
                                                                    int32_t h, int32_t i)
{
    // The client reads these ten values as v[0]..v[9]. It checks v[0], the new vassal's ID, and
    // v[6], the naming house passed here as f, before it creates the vassal.
    Tell(false, MsgVassalCreated, {vassal, a, b, c, d, e, f, g, h, i});
}

void cMessageSystemMultiplayerServer::GameServerMessageVassalAssignedToPlayer(int32_t player, int32_t vassal)
{
    // Player first on the wire; the client swaps the two for its vassal system, which takes the
    // vassal first.
    Tell(false, MsgVassalAssignedToPlayer, {player, vassal});
}

void cMessageSystemMultiplayerServer::GameServerMessageRemovedFromParcel(int32_t parcel)
{
    // The parcel is the whole message; the client looks up nothing else to unlink the vassal.
    Tell(false, MsgRemovedFromParcel, {parcel});
}

void cMessageSystemMultiplayerServer::GameServerMessageUnlinkVassalFromParcel(int32_t parcel, int32_t flag)
{
    // The flag is reduced to 0 or 1, and the client tests it only for being non-zero. Non-zero
    // makes it report that the estate needs a vassal.
    Tell(false, MsgUnlinkVassalFromParcel, {parcel, flag ? 1 : 0});
}

void cMessageSystemMultiplayerServer::GameServerMessageVassalMovedFromPlayerToPlayer(int32_t vassal, int32_t from,
                                                                                     int32_t to)
{
    // Old owner before new owner, the order in which the client passes them on.
    Tell(false, MsgVassalMovedFromPlayerToPlayer, {vassal, from, to});
}

// For notifications that carry just a vassal or mercenary and a player, in that order. Like the
// rest of this group they have no local step, as the host's systems have already changed.
#define MP_VASSAL_PLAYER(Name, Id)                                                                                     \
    void cMessageSystemMultiplayerServer::Name(int32_t vassal, int32_t player) { Tell(false, Id, {vassal, player}); }

// Each entry ties a notification to its message ID. The names do not always match: the move from
// assigned to unassigned goes out as MsgVassalMovedToUnassignedPool.
MP_VASSAL_PLAYER(GameServerMessageVassalMovedToHomelessPool, MsgVassalMovedToHomelessPool)
MP_VASSAL_PLAYER(GameServerMessageVassalRemovedFromPlayer, MsgVassalRemovedFromPlayer)
MP_VASSAL_PLAYER(GameServerMessageVassalMovedFromHomelessToPlayer, MsgVassalMovedFromHomelessToPlayer)
MP_VASSAL_PLAYER(GameServerMessageVassalMovedFromCapturedToPlayer, MsgVassalMovedFromCapturedToPlayer)
MP_VASSAL_PLAYER(GameServerMessageVassalMovedToCapturePool, MsgVassalMovedToCapturePool)
MP_VASSAL_PLAYER(GameServerMessageVassalMovedFromAssigned2UnassignedPool, MsgVassalMovedToUnassignedPool)
MP_VASSAL_PLAYER(GameServerMessageMercenaryHiredByPlayer, MsgMercenaryHiredByPlayer)

#undef MP_VASSAL_PLAYER

void cMessageSystemMultiplayerServer::GameServerMessageVassalMovedFromCapturedToVoid(int32_t vassal)
{
    // No player is sent, since the vassal goes to nobody.
    Tell(false, MsgVassalMovedFromCapturedToVoid, {vassal});
}

void cMessageSystemMultiplayerServer::GameServerMessageVassalKilled(int32_t vassal, int32_t player, int32_t value)
{
    // The client hands the three values on in this order to ClientProcessPlayersVassalKilled.
    Tell(false, MsgVassalKilled, {vassal, player, value});
}

void cMessageSystemMultiplayerServer::GameServerMessageMercenaryCreateVassal(int32_t mercenary, int32_t vassal,
                                                                            int32_t type, int32_t a, int32_t b,
                                                                            int32_t c, int32_t d, int32_t e)
{
    // The new vassal's ID is second here, not first as in MsgVassalCreated, so the client checks
    // v[1] for a clash.
    Tell(false, MsgMercenaryCreateVassal, {mercenary, vassal, type, a, b, c, d, e});
}

void cMessageSystemMultiplayerServer::GameServerMessageMercenaryMovedToParcel(int32_t mercenary, int32_t parcel,
                                                                             int32_t value)
{
    // Three values, passed unchanged and in the same order to the client's mercenary system.
    Tell(false, MsgMercenaryMovedToParcel, {mercenary, parcel, value});
}

void cMessageSystemMultiplayerServer::GameServerMessageMercenaryHiredDestroyed(int32_t mercenary)
{
    // Hired and unhired mercenaries share one message ID; the second value tells them apart, 1 for
    // hired and 0 for unhired.
    Tell(false, MsgMercenaryDestroyed, {mercenary, 1});
}

void cMessageSystemMultiplayerServer::GameServerMessageMercenaryUnhiredDestroyed(int32_t mercenary)
{
    // The 0 sends the client down the unhired branch of ClientProcessMercenaryDestroyed.
    Tell(false, MsgMercenaryDestroyed, {mercenary, 0});
}

void cMessageSystemMultiplayerServer::GameServerMessageSelectMercenaryTarget(int32_t mercenary, int32_t player,
                                                                            int32_t target)
{
    // The client's mercenary system receives the same three values in the same order.
    Tell(false, MsgSelectMercenaryTarget, {mercenary, player, target});
}

// kind A: the host's own effect, then the clients
void cMessageSystemMultiplayerServer::GameServerMessageRegionVassals(int32_t region, int32_t player, int32_t value)
{
    // The local handler runs whether or not the clients are ready; only Tell waits for
    // m_bAllReady. The client runs the same single-player handler with these values.
    m_Local.GameServerMessageRegionVassals(region, player, value);
    Tell(false, MsgRegionVassals, {region, player, value});
}

void cMessageSystemMultiplayerServer::GameServerMessageVassalLeaving(int32_t player, int32_t vassal)
{
    // Player before vassal, both in the local call and on the wire, so the client can pass v[0]
    // and v[1] straight through.
    m_Local.GameServerMessageVassalLeaving(player, vassal);
    Tell(false, MsgVassalLeaving, {player, vassal});
}

void cMessageSystemMultiplayerServer::GameServerMessageVassalAvailable(int32_t player, int32_t vassal)
{
    // The same two steps as for a leaving vassal: local effect, then the row for clients that are
    // ready.
    m_Local.GameServerMessageVassalAvailable(player, vassal);
    Tell(false, MsgVassalAvailable, {player, vassal});
}

void cMessageSystemMultiplayerServer::GameServerMessageRemoveKnightsFromRansomUI(int32_t knight)
{
    // The client writes a matching line on arrival, so the two logs can be compared by knight ID.
    VassalLog("Server handles GameServerMessageRemoveKnightsFromRansomUI iKnightVassalID = %d\n", knight);
    m_Local.GameServerMessageRemoveKnightsFromRansomUI(knight);
    Tell(false, MsgRemoveKnightsFromRansomUI, {knight});
}

// Local handler first, then the row. The wire order is player, other, knight, so the knight is
// v[2] on the client, where the vassal calls need it in other positions.
#define MP_KNIGHT(Name, Id)                                                                                            \
    void cMessageSystemMultiplayerServer::Name(int32_t player, int32_t other, int32_t knight)                          \
    {                                                                                                                  \
        m_Local.Name(player, other, knight);                                                                           \
        Tell(false, Id, {player, other, knight});                                                                      \
    }

// On the client each of these four has two parts: the single-player handler and a change in the
// vassal system. The host needs no such second part here, because this code makes only the local
// call.
MP_KNIGHT(GameServerMessageKnightExecuted, MsgKnightExecuted)
MP_KNIGHT(GameServerMessageKnightReparented, MsgKnightReparented)
MP_KNIGHT(GameServerMessageKnightReturnedHome, MsgKnightReturnedHome)
MP_KNIGHT(GameServerMessageKnightReturnedToUnassigned, MsgKnightReturnedToUnassigned)

#undef MP_KNIGHT

void cMessageSystemMultiplayerServer::GameServerMessageReplaceRetainer(int32_t player, int32_t target1,
                                                                      int32_t target2, int32_t vassal, int32_t record,
                                                                      int32_t target3)
{
    // Six values in parameter order; the client feeds v[0]..v[5] to the same handler without
    // rearranging them.
    m_Local.GameServerMessageReplaceRetainer(player, target1, target2, vassal, record, target3);
    Tell(false, MsgReplaceRetainer, {player, target1, target2, vassal, record, target3});
}

void cMessageSystemMultiplayerServer::GameServerMessageAgentReport(int32_t player, int32_t region, int32_t kind,
                                                                  int32_t value1, int32_t value2)
{
    // Sent to the clients with the player it concerns, not to that player's machine alone.
    m_Local.GameServerMessageAgentReport(player, region, kind, value1, value2);
    Tell(false, MsgAgentReport, {player, region, kind, value1, value2});
}

void cMessageSystemMultiplayerServer::GameServerMessageReleaseCapturedVassal(int32_t vassal, int32_t player)
{
    // The parameters are vassal, player, but the row carries player, vassal.
    // ClientProcessReleaseCapturedVassal swaps them back, so both ends must stay in step.
    m_Local.GameServerMessageReleaseCapturedVassal(vassal, player);
    Tell(false, MsgReleaseCapturedVassal, {player, vassal});
}

void cMessageSystemMultiplayerServer::GameServerMessagePostBattleInfo(int32_t player, const int32_t* entries,
                                                                     int32_t count, int32_t value)
{
    // The entries are an array with a count and do not go through Tell, so its two conditions are
    // repeated here. The clients are sent the data before the host's own handler runs.
    if (m_bAllReady && Session().m_pClientConnections)
        SendPostBattleInfo(Session(), Session().m_pClientConnections, player, entries, count, value);
    m_Local.GameServerMessagePostBattleInfo(player, entries, count, value);
}

void cMessageSystemMultiplayerServer::GameServerMessageRansomDialog(int32_t player, int32_t negotiation)
{
    // The player is not part of the message: each client that receives it opens the negotiation
    // for its own local player. The host passes on the player it was given.
    Tell(false, MsgRansomDialog, {negotiation});
    m_Local.GameServerMessageRansomDialog(player, negotiation);
}

// kind C: at once
void cMessageSystemMultiplayerServer::GameServerMessageCreateAgreement(int32_t agreement, int32_t type, int32_t from,
                                                                      int32_t to, int32_t a, int32_t b, int32_t c,
                                                                      int32_t d, int32_t e)
{
    // Has its own sender instead of a row, and no local step. Connections are the only condition;
    // m_bAllReady is not asked.
    if (Session().m_pClientConnections)
        Session().SendProposeAgreement(Session().m_pClientConnections, agreement, type, from, to, a, b, c, d, e);
}

void cMessageSystemMultiplayerServer::GameServerMessageAgreementRefused(int32_t from, int32_t to, int32_t code)
{
    // Both sides of the agreement go along, because each client decides for itself whether its
    // player is one of them and shows the refusal only then.
    Tell(true, MsgAgreementRefused, {from, to, code});
}

void cMessageSystemMultiplayerServer::GameServerMessageRemoveAgreement(int32_t agreement)
{
    // With true as first argument this is sent even before everyone is ready.
    Tell(true, MsgRemoveAgreement, {agreement});
}

void cMessageSystemMultiplayerServer::GameServerMessageAgreementNews(int32_t player, int32_t a, int32_t b, int32_t c,
                                                                    int32_t d, int32_t e, int32_t f, int32_t g,
                                                                    int32_t h)
{
    // The player becomes v[0] and picks the house on the client; the eight values after it go to
    // that house's PostAgreementNews.
    Tell(true, MsgAgreementNews, {player, a, b, c, d, e, f, g, h});
}

void cMessageSystemMultiplayerServer::GameServerMessageCombatNews(int32_t player, int32_t combat, int32_t news)
{
    // The clients are told before the host's own handler runs, the reverse of the kind A order.
    Tell(true, MsgCombatNews, {player, combat, news});
    m_Local.GameServerMessageCombatNews(player, combat, news);
}

void cMessageSystemMultiplayerServer::GameServerMessageCombatMarked(int32_t combat)
{
    // Setting the bit again changes nothing, so a repeated mark has no further effect. The message
    // goes out even if the host finds no such combat.
    if (cServerResourceBattleObject* p = Combat(combat))
        p->GetBattleData().m_uFlags |= kCombatMarked;
    Tell(true, MsgCombatMarked, {combat});
}

// kind A: the host's own castle message, then the clients make the combat too
void cMessageSystemMultiplayerServer::GameServerMessageCastleUnderAttack(int32_t kind, int32_t combat,
                                                                        const float* position, int32_t parcel)
{
    // The local handler gets the position as it came, null included; the zeros below serve the
    // wire only.
    m_Local.GameServerMessageCastleUnderAttack(kind, combat, position, parcel);
    const float zero[3] = {0, 0, 0};
    const float* p = position ? position : zero;
    // Rows carry integers, so each coordinate travels as its bit pattern and comes back exact:
    // 1.0f is sent as 0x3F800000, or 1065353216. A numeric cast would lose the fraction. Combat
    // comes before kind here, the reverse of the parameters.
    Tell(false, MsgCastleUnderAttack,
         {combat, kind, std::bit_cast<int32_t>(p[0]), std::bit_cast<int32_t>(p[1]), std::bit_cast<int32_t>(p[2]), parcel});
}

void cMessageSystemMultiplayerServer::GameServerMessageLeaveCombatView(int32_t combat)
{
    // Has no effect on the host's own view; it only tells the clients.
    Tell(true, MsgLeaveCombatView, {combat});
}

void cMessageSystemMultiplayerServer::GameServerMessageGameCallback53(int32_t player)
{
    // The host acts first, then the clients are told without waiting for m_bAllReady.
    m_Local.GameServerMessageGameCallback53(player);
    Tell(true, MsgGameCallback53, {player});
}

void cMessageSystemMultiplayerServer::GameServerMessageGameEnd(int32_t winner, int32_t endCode)
{
    // The clients need the house summary along with the result, so this is not a row. The host
    // skips m_Local and notifies its client game directly, with the same call the clients make in
    // ClientProcessGameEnd.
    if (Session().m_pClientConnections)
        SendHouseSummary(Session(), Session().m_pClientConnections, MsgGameEnd, winner, endCode);
    if (g_pClientGame)
        g_pClientGame->NotifyBattleEnd(winner, 1, endCode);
}

void cMessageSystemMultiplayerServer::GameServerMessagePlayerDefeated(int32_t player, int32_t value)
{
    // Shares its sender with the game end, but the client reads the fields of MsgPlayerDefeated in
    // another order: the value first, then the player. See ApplyHouseSummary.
    if (Session().m_pClientConnections)
        SendHouseSummary(Session(), Session().m_pClientConnections, MsgPlayerDefeated, player, value);
    if (g_pClientGame)
        g_pClientGame->NotifyPlayerDefeated(player, 1, value);
}

void cMessageSystemMultiplayerServer::GameServerMessageScenarioEnd(int32_t winner)
{
    // The local handler is finished before the results are sent. The client stores them through
    // StoreScenarioRecords and marks them as pending.
    m_Local.GameServerMessageScenarioEnd(winner);
    SendScenarioResults(Session(), MsgScenarioEnd);
}

// ---------------------------------------------------------------------------
// client: what arrives

namespace
{
// Short forms for the two global systems. Either may be null, so the handlers test them before
// use.
cVassalSystem* Vassals() { return g_pVassalSystem; }
cMercenarySystem* Mercenaries() { return g_pMercenarySystem; }

// The vassal table keeps one vassal an ID: a new vassal under a known or
// unusable ID would free the one the in-game list still holds.
bool IsNewVassalID(const cNetMessage& message, int32_t id)
{
    // Accepts 0 up to INT32_MAX - 1 as long as no vassal has the ID. A missing vassal system
    // counts as a refusal too, which lets ClientProcessMercenaryCreateVassal rely on this test
    // alone for it.
    if (id >= 0 && id < INT32_MAX && Vassals() && !Vassals()->FindVassal(id))
        return true;
    cNetSession::LogRefused(message.pFrom, message.pData[0], u"a vassal ID it cannot take");
    return false;
}
}

void cMessageSystemMultiplayerClient::ClientProcessVassalCreated(const cNetMessage& message)
{
    // Both checks come before the creation, so a refused message leaves the vassal system as it
    // was.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v) || !Vassals())
        return;
    if (!IsNewVassalID(message, v[0]))
        return;
    // A naming house not in the game has no name table.
    if (v[6] != -1 && !gGame.GetPlayer(v[6]))
    {
        cNetSession::LogRefused(message.pFrom, MsgVassalCreated, u"a naming house not in the game");
        return;
    }
    // The values go on in wire order, with the vassal's ID first.
    Vassals()->ClientInGameCreateVassal(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

void cMessageSystemMultiplayerClient::ClientProcessVassalAssignedToPlayer(const cNetMessage& message)
{
    // Swapped on purpose: the wire has player, vassal and the call takes vassal, player.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v) && Vassals())
        Vassals()->ClientProcessVassalAssignedToPlayer(v[1], v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessRemovedFromParcel(const cNetMessage& message)
{
    // Needs no vassal system; the change is made in the parcel table of the local resource level.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        GetServerGame().GetResourceLevel().m_Parcels.ClientUnlinkVassal(v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessUnlinkVassalFromParcel(const cNetMessage& message)
{
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    // Unlinking is done by assigning vassal -1 to the parcel. It comes before the notification, so
    // the client game finds the estate already empty when it is told.
    GetServerGame().GetResourceLevel().m_Parcels.ClientAssignVassal(v[0], -1, 0);
    if (v[1] && g_pClientGame)
        g_pClientGame->NotifyEstateNeedsVassal(v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessVassalMovedFromPlayerToPlayer(const cNetMessage& message)
{
    // v holds vassal, old player and new player, as GameServerMessageVassalMovedFromPlayerToPlayer
    // sent them.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v) && Vassals())
        Vassals()->ClientProcessVassalMovedFromPlayerToPlayer(v[0], v[1], v[2]);
}

// Call is pasted into the body, so the entries below may use v, which the macro declares. Row is
// tested first; v holds nothing usable until it has succeeded.
#define MP_CLIENT_VASSAL(Name, Call)                                                                                   \
    void cMessageSystemMultiplayerClient::Name(const cNetMessage& message)                                             \
    {                                                                                                                  \
        int32_t v[kWireMaxRowFields];                                                                                  \
        if (Row(message, v) && Vassals())                                                                              \
            Vassals()->Call;                                                                                           \
    }

// The number of v values used must match the row sent by the host: two for most entries, one for
// the move to void, three for a killed vassal.
MP_CLIENT_VASSAL(ClientProcessVassalMovedToHomelessPool, ClientProcessVassalMovedToHomelessPool(v[0], v[1]))
MP_CLIENT_VASSAL(ClientProcessVassalMovedFromAssigned2UnassignedPool,
                 ClientProcessVassalMovedFromAssigned2UnassignedPool(v[0], v[1]))
MP_CLIENT_VASSAL(ClientProcessVassalRemovedFromPlayer, ClientProcessVassalRemovedFromPlayer(v[0], v[1]))
MP_CLIENT_VASSAL(ClientProcessVassalMovedFromHomelessToPlayer, ClientProcessVassalMovedFromHomelessToPlayer(v[0], v[1]))
MP_CLIENT_VASSAL(ClientProcessVassalMovedFromCapturedToPlayer, ClientProcessVassalMovedFromCapturedToPlayer(v[0], v[1]))
MP_CLIENT_VASSAL(ClientProcessVassalMovedFromCapturedToVoid, ClientProcessVassalMovedFromCapturedToVoid(v[0]))
MP_CLIENT_VASSAL(ClientProcessVassalKilled, ClientProcessPlayersVassalKilled(v[0], v[1], v[2]))
MP_CLIENT_VASSAL(ClientProcessVassalMovedToCapturePool, ClientProcessVassalMovedToCapturePool(v[0], v[1]))

#undef MP_CLIENT_VASSAL

#define MP_CLIENT_MERCENARY(Name, Call)                                                                                \
    void cMessageSystemMultiplayerClient::Name(const cNetMessage& message)                                             \
    {                                                                                                                  \
        int32_t v[kWireMaxRowFields];                                                                                  \
        if (Row(message, v) && Mercenaries())                                                                          \
            Mercenaries()->Call;                                                                                       \
    }

MP_CLIENT_MERCENARY(ClientProcessMercenaryMovedToParcel, ClientProcessMercenaryMovedToParcel(v[0], v[1], v[2]))
MP_CLIENT_MERCENARY(ClientProcessMercenaryHiredByPlayer, ClientProcessMercenaryHiredByPlayer(v[0], v[1]))

#undef MP_CLIENT_MERCENARY

void cMessageSystemMultiplayerClient::ClientProcessMercenaryCreateVassal(const cNetMessage& message)
{
    // The tests run from left to right: v[1] has been read before it is checked as a vassal ID,
    // and an ID already in use stops the creation with a log entry.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v) && Mercenaries() && IsNewVassalID(message, v[1]))
        Mercenaries()->ClientProcessCreateMercenaryVassal(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void cMessageSystemMultiplayerClient::ClientProcessMercenaryDestroyed(const cNetMessage& message)
{
    // v[1] is the flag set by the two host notifications that share this message, 1 for a hired
    // mercenary.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v) || !Mercenaries())
        return;
    if (v[1])
        Mercenaries()->ClientProcessMercenaryHiredDestroyed(v[0]);
    else
        Mercenaries()->ClientProcessMercenaryUnhiredDestroyed(v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessSelectMercenaryTarget(const cNetMessage& message)
{
    // v[0] is the mercenary, v[1] the player and v[2] the target.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v) && Mercenaries())
        Mercenaries()->ClientProcessSelectMercenaryTarget(v[0], v[1], v[2]);
}

void cMessageSystemMultiplayerClient::ClientProcessRegionVassals(const cNetMessage& message)
{
    // The client repeats the effect the host had from m_Local, by way of a temporary single-player
    // system. The same pattern serves many of the handlers below.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageRegionVassals(v[0], v[1], v[2]);
}

void cMessageSystemMultiplayerClient::ClientProcessVassalLeaving(const cNetMessage& message)
{
    // The order player, vassal suits the handler as it is.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageVassalLeaving(v[0], v[1]);
}

void cMessageSystemMultiplayerClient::ClientProcessVassalAvailable(const cNetMessage& message)
{
    // Passed through unswapped, as for a leaving vassal.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageVassalAvailable(v[0], v[1]);
}

void cMessageSystemMultiplayerClient::ClientProcessRemoveKnightsFromRansomUI(const cNetMessage& message)
{
    // Logged only after the row has been read, since v[0] has no value before that.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    VassalLog("Client handles GameServerMessageRemoveKnightsFromRansomUI iKnightVassalID = %d\n", v[0]);
    cMessageSystemSinglePlayer().GameServerMessageRemoveKnightsFromRansomUI(v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessKnightExecuted(const cNetMessage& message)
{
    // The row is player, other, knight. The single-player handler takes it in that order, the
    // vassal system wants player, knight, other, hence v[0], v[2], v[1]. Without a vassal system
    // the first part still runs.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    cMessageSystemSinglePlayer().GameServerMessageKnightExecuted(v[0], v[1], v[2]);
    if (Vassals())
        Vassals()->ClientProcessKnightExecuted(v[0], v[2], v[1]);
}

void cMessageSystemMultiplayerClient::ClientProcessKnightReparented(const cNetMessage& message)
{
    // The vassal system takes the knight and then the player, v[2] and v[0]; the other house in
    // v[1] goes to the single-player handler alone.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    cMessageSystemSinglePlayer().GameServerMessageKnightReparented(v[0], v[1], v[2]);
    if (Vassals())
        Vassals()->ClientProcessKnightReparented(v[2], v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessKnightReturnedHome(const cNetMessage& message)
{
    // Here the vassal system gets v[1], the other house, and not v[0] as when a knight is
    // reparented. Keep the two apart when editing.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    cMessageSystemSinglePlayer().GameServerMessageKnightReturnedHome(v[0], v[1], v[2]);
    if (Vassals())
        Vassals()->ClientProcessKnightReturnedHome(v[2], v[1]);
}

void cMessageSystemMultiplayerClient::ClientProcessKnightReturnedToUnassigned(const cNetMessage& message)
{
    // Uses v[0], the player, with the knight; the single-player handler runs before the knight is
    // moved in the vassal system.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    cMessageSystemSinglePlayer().GameServerMessageKnightReturnedToUnassigned(v[0], v[1], v[2]);
    if (Vassals())
        Vassals()->ClientProcessKnightReturnedToUnassignedVassalPool(v[2], v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessReplaceRetainer(const cNetMessage& message)
{
    // The last three values are vassal, record and the third target; the third target is not next
    // to the first two.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageReplaceRetainer(v[0], v[1], v[2], v[3], v[4], v[5]);
}

void cMessageSystemMultiplayerClient::ClientProcessAgentReport(const cNetMessage& message)
{
    // Hands the report on with its player, v[0], whoever the local player is; there is no IsLocal
    // test here.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageAgentReport(v[0], v[1], v[2], v[3], v[4]);
}

void cMessageSystemMultiplayerClient::ClientProcessReleaseCapturedVassal(const cNetMessage& message)
{
    // Undoes the swap made on the host: v[1] is the vassal and v[0] the player.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageReleaseCapturedVassal(v[1], v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessAgreementRefused(const cNetMessage& message)
{
    // The host sends a refusal to its client connections as a whole, so the two houses are
    // compared with the local player here. On a machine that plays neither of them nothing is
    // shown.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v) && (IsLocal(v[0]) || IsLocal(v[1])))
        ShowAgreementRefusalMessage(v[2]);
}

void cMessageSystemMultiplayerClient::ClientProcessRemoveAgreement(const cNetMessage& message)
{
    // Ignored while there is no agreement system.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v) && g_pAgreementSystem)
        g_pAgreementSystem->ClientRemoveAgreement(v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessAgreementNews(const cNetMessage& message)
{
    // A house not in this game has no player object, and its news is dropped.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    if (const cPlayer* p = gGame.GetPlayer(v[0]))
        p->PostAgreementNews(v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void cMessageSystemMultiplayerClient::ClientProcessCombatNews(const cNetMessage& message)
{
    // The same handler the host ran after sending, with player, combat and news in that order.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageCombatNews(v[0], v[1], v[2]);
}

void cMessageSystemMultiplayerClient::ClientProcessCombatMarked(const cNetMessage& message)
{
    // Sets the same bit as the host in the local copy of the combat. A combat this client does not
    // have is passed over silently.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    if (cServerResourceBattleObject* p = Combat(v[0]))
        p->GetBattleData().m_uFlags |= kCombatMarked;
}

void cMessageSystemMultiplayerClient::ClientProcessCastleUnderAttack(const cNetMessage& message)
{
    // The combat is made here as on the host (with its ID), and the castle's
    // owner is told.
    int32_t v[kWireMaxRowFields];
    // The client game is needed because it makes the combat; without it there is nothing to do.
    if (!Row(message, v) || !g_pClientGame)
        return;
    // Turns the integers back into the floats they were made from. Since a bit pattern can also
    // stand for infinity or NaN, the values are tested before they are used as a position.
    const float position[3] = {std::bit_cast<float>(v[2]), std::bit_cast<float>(v[3]), std::bit_cast<float>(v[4])};
    if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2]))
        return;
    // The row has combat, kind; the call takes kind, combat.
    g_pClientGame->NotifyCombatCreated(v[1], v[0], position, v[5]);
}

void cMessageSystemMultiplayerClient::ClientProcessLeaveCombatView(const cNetMessage& message)
{
    // The local player looking at that combat's battle leaves it.
    int32_t v[kWireMaxRowFields];
    // A client that is not on a combat map has no view to leave, so the message ends here for it.
    if (!Row(message, v) || !g_pResourceBattleSystem || !gGame.IsCombatMapCurrent())
        return;
    const cServerBattle* shown = g_pResourceBattleSystem->m_pStandAloneBattle;
    // Leaves only if the battle on screen is the one named; a player looking at another battle
    // stays there.
    if (shown && shown->GetBattleID() == v[0])
        gGame.LeaveCombat(gGame.m_User.m_iPlayerID);
}

void cMessageSystemMultiplayerClient::ClientProcessGameCallback53(const cNetMessage& message)
{
    // Repeats the host's local step with the player sent in the row.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageGameCallback53(v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessRansomDialog(const cNetMessage& message)
{
    // The row holds just the negotiation, so the local player of this machine is filled in.
    int32_t v[kWireMaxRowFields];
    if (Row(message, v))
        cMessageSystemSinglePlayer().GameServerMessageRansomDialog(gGame.m_User.m_iPlayerID, v[0]);
}

void cMessageSystemMultiplayerClient::ClientProcessPostBattleInfo(const cNetMessage& message)
{
    // The message has a fixed length: kWirePostBattleEntries entries are read whatever n says,
    // because the value follows the last of them. With n = 2 the other entries are still read but
    // do not count.
    cByteReader in(message.pData + 1, size_t(std::max(message.iSize - 1, 0)));
    int32_t player = -1, n = 0, value = -1;
    int32_t entries[kWirePostBattleEntries] = {};
    in.ReadS32(player), in.ReadS32(n);
    for (int32_t& e : entries)
        in.ReadS32(e);
    in.ReadS32(value);
    // n comes from the message and tells the handler how far to read in entries, so it is limited
    // to the size of that array first.
    if (!in.Failed() && n >= 0 && n <= kWirePostBattleEntries)
        cMessageSystemSinglePlayer().GameServerMessagePostBattleInfo(player, entries, n, value);
}

namespace
{
// 125 and 126: the player, the value and the summary the house takes.
cPlayer* ApplyHouseSummary(const cNetMessage& message, bool bPlayerFirst, int32_t& player, int32_t& value)
{
    // Yields the house after it has taken the summary, or null if the message was rejected. The
    // callers act only on a non-null result, so player and value matter only then.
    cByteReader in(message.pData + 1, size_t(std::max(message.iSize - 1, 0)));
    int8_t p = -1;
    // The game end has the player before the value, the defeat the value before the player. The
    // player is one signed byte, the value four bytes.
    if (bPlayerFirst)
        in.ReadS8(p), in.ReadS32(value);
    else
        in.ReadS32(value), in.ReadS8(p);
    player = p;
    cPlayer* house = gGame.GetPlayer(player);
    // The rest must be exactly one summary long, neither shorter nor longer. That also makes the
    // pointer below right: the last kWireHouseSummaryBytes bytes are then those just behind the
    // two fields.
    if (in.Failed() || in.Remaining() != size_t(kWireHouseSummaryBytes) || !house)
        return nullptr;
    house->ClientApplyStatus(message.pData + message.iSize - kWireHouseSummaryBytes, kWireHouseSummaryBytes);
    return house;
}
}

void cMessageSystemMultiplayerClient::ClientProcessGameEnd(const cNetMessage& message)
{
    // The house takes its summary before the client game is told, so the final figures are in
    // place when the end is announced.
    int32_t player = -1, value = 0;
    if (ApplyHouseSummary(message, true, player, value) && g_pClientGame)
        g_pClientGame->NotifyBattleEnd(player, 1, value);
}

void cMessageSystemMultiplayerClient::ClientProcessPlayerDefeated(const cNetMessage& message)
{
    // The false selects the order value, player.
    int32_t player = -1, value = 0;
    cPlayer* house = ApplyHouseSummary(message, false, player, value);
    if (!house)
        return;
    // Marked before the notification, so the client game sees the house as already out. This
    // happens even if there is no client game to notify.
    house->MarkOutOfGame();
    if (g_pClientGame)
        g_pClientGame->NotifyPlayerDefeated(player, 1, value);
}

// ---------------------------------------------------------------------------
// the end-of-scenario store

namespace
{
// The records of 129 and 154 into the store; the count they hold.
int32_t StoreScenarioRecords(const cNetMessage& message, bool bWithValue, int32_t& value)
{
    // Returns the number of records stored, or -1 when the message is rejected; 0 is a valid
    // result. The checks come before the first write, so a rejected message leaves the earlier
    // results in place.
    cByteReader in(message.pData + 1, size_t(std::max(message.iSize - 1, 0)));
    int8_t v = -1, n = 0;
    if (bWithValue)
        in.ReadS8(v);
    in.ReadS8(n);
    value = v;
    // The length has to fit the count exactly: 3 records need 120 bytes after the header, no more
    // and no less. A negative count is taken as 0 and then allows no bytes at all. The upper limit
    // keeps the loop below within m_Records.
    if (in.Failed() || n > kWireScenarioRecords || in.Remaining() != size_t(std::max<int32_t>(n, 0)) * 40)
        return -1;
    cBattleScenarioResults& store = g_BattleScenarioResults;
    // Slots beyond the new count are not cleared, so readers of the store have to go by m_iCount.
    store.m_iCount = std::max<int32_t>(n, 0);
    for (int32_t i = 0; i < store.m_iCount; ++i)
    {
        // Fields are read in wire order, the player's index and then the stats, with the same
        // 32-bit width.
        cBattleStatRecord& r = store.m_Records[i];
        in.ReadS32(r.m_iPlayerIndex);
        for (int32_t& s : r.m_Stats)
            in.ReadS32(s);
    }
    return store.m_iCount;
}
}

void cMessageSystemMultiplayerClient::ClientProcessScenarioEnd(const cNetMessage& message)
{
    // Winner and pending flag are set after the records are stored, and only if the message was
    // accepted. An empty set of records counts as accepted.
    int32_t value = -1;
    if (StoreScenarioRecords(message, true, value) < 0)
        return;
    g_BattleScenarioResults.m_iWinner = value;
    g_BattleScenarioResults.m_bResultsPending = true;
}

void cMessageSystemMultiplayerClient::ClientProcessScenarioRecords(const cNetMessage& message)
{
    // This message has no winner: value stays -1 and is dropped, and neither m_iWinner nor
    // m_bResultsPending changes.
    int32_t value = -1;
    StoreScenarioRecords(message, false, value);
}

// ---------------------------------------------------------------------------
// a company entering a battle

void cMessageSystemMultiplayerServer::GameServerMessageAddCompanyToBattle(int32_t battle, int32_t player,
                                                                         int32_t combat, int32_t knight,
                                                                         int32_t company, const int32_t* units,
                                                                         int32_t unitCount, int32_t unitType,
                                                                         const char16_t* name, int32_t target,
                                                                         int32_t parcel)
{
    // A battle the host does not know ends this before the entry values are computed and before
    // the local handler runs.
    cServerGame& server = GetServerGame();
    cServerBattle* b = server.GetServerBattle(battle);
    if (!b)
        return;
    // The values as they stand before the company is in; sent only when it entered.
    const sCompanyEntryValues e = ComputeCompanyEntry(server, *b, player, combat, knight, unitCount);
    // The local call reports no result, so entry is recognised by the growing list: 4 companies
    // before and 5 after means it went in, 4 and 4 means it did not.
    const size_t before = b->GetCompanies().size();
    m_Local.GameServerMessageAddCompanyToBattle(battle, player, combat, knight, company, units, unitCount, unitType,
                                                name, target, parcel);
    // Positions 0..8 describe the company, 9..15 are the values computed above, and 16 and 17 are
    // fixed at -1 and 0, which the client does not use. The units array and the name are not sent.
    if (b->GetCompanies().size() > before)
        Tell(false, MsgAddCompanyToBattle,
             {player, battle, combat, knight, company, unitCount, unitType, target, parcel, e.m_iTrait55, e.m_iTrait56,
              e.m_iTrait57, e.m_iTrait90, e.m_iTrait61, e.m_iMoraleModifier, e.m_iBaseValue, -1, 0});
}

void cMessageSystemMultiplayerClient::ClientProcessAddCompanyToBattle(const cNetMessage& message)
{
    // v[9]..v[15] are the host's computed values. The client takes them over and does not compute
    // its own, so both machines enter the company with the same figures.
    int32_t v[kWireMaxRowFields];
    if (!Row(message, v))
        return;
    sCompanyEntryValues e;
    e.m_iTrait55 = v[9], e.m_iTrait56 = v[10], e.m_iTrait57 = v[11], e.m_iTrait90 = v[12], e.m_iTrait61 = v[13];
    e.m_iMoraleModifier = v[14], e.m_iBaseValue = v[15];
    // The wire starts with player, battle, the call with battle, player, so v[1] comes before
    // v[0]. The null stands between v[6] and v[7], where the host's own call has the name, which
    // is not on the wire.
    ProcessAddCompanyToBattle(GetServerGame(), v[1], v[0], v[2], v[3], v[4], v[5], v[6], nullptr, v[7], v[8], e);
}
