// The network game's message systems during the game: battle orders (the
// client asks, the server stamps the effect tick and tells everyone), the
// requests of a house (a client sends them, the server checks that the
// connection speaks for that house and applies them) and the notifications
// the server sends its clients, with the client's side of each.
#include <algorithm>
#include <cstring>
#include <vector>

#include "client/cClientGame.h"
#include "core/RandomGenerator.h"
#include "interface/AgreementRefusal.h"
#include "interface/cUIMessageEvent.h"
#include "interface/cUIMessageSystem.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "net/NetWireGame.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"
#include "shell/util_Game.h"

namespace
{
// One record serves the different battle orders. company holds whatever the order is for: a
// company, a gatehouse or, for withdrawal and presence, a player. The effect tick is left for
// SubmitOrder or the Receive functions to fill in.
sBattleOrder Order(uint8_t id, int32_t battle, int32_t company, int32_t value = 0)
{
    sBattleOrder o;
    o.m_uId = id;
    o.m_iBattle = battle;
    o.m_iCompany = company;
    o.m_iValue = value;
    return o;
}

sBattleOrder PointOrder(uint8_t id, int32_t battle, int32_t company, const float point[2])
{
    // With a null point the order keeps the coordinates sBattleOrder starts with. The comma joins
    // both assignments into the one statement that the if guards.
    sBattleOrder o = Order(id, battle, company);
    if (point)
        o.m_Point[0] = point[0], o.m_Point[1] = point[1];
    return o;
}

// The fields of a received message after its ID byte (the decoder has
// checked the layout; the reader is bounded all the same).
cByteReader Fields(const cNetMessage& m) { return cByteReader(m.pData + 1, size_t(std::max(m.iSize - 1, 0))); }

// One field of the width and signedness of T, widened (0 past the end).
template <class T, bool (cByteReader::*Read)(T&)>
int32_t Field(cByteReader& in)
{
    // Starts at 0 and the result of the read is ignored. A handler that must tell a missing field
    // from a real 0 asks in.Failed() after its last read.
    T v = 0;
    (in.*Read)(v);
    return int32_t(v);
}
// The four names fix width and sign of a field. The byte 0xFF reads as -1 through S8, which suits
// players where -1 means none, but as 255 through U8, which suits counts. Each handler must read
// its fields in the order and width they were written, as the message itself carries no marks
// between them.
constexpr auto S32 = Field<int32_t, &cByteReader::ReadS32>;
constexpr auto U16 = Field<uint16_t, &cByteReader::ReadU16>;
constexpr auto S8 = Field<int8_t, &cByteReader::ReadS8>;
constexpr auto U8 = Field<uint8_t, &cByteReader::ReadU8>;

// The first test matters while the local user has no house: -1 would otherwise match a message
// meant for no player.
bool IsLocalPlayer(int32_t player) { return player >= 0 && player == gGame.m_User.m_iPlayerID; }
}

// ---------------------------------------------------------------------------
// battle orders, both variants

void cMessageSystemMultiplayer::RequestGateCommand(int32_t battle, int32_t gatehouse)
{
    // The gatehouse travels in the company field. What SubmitOrder then does depends on the
    // variant: the server stamps, queues and announces, the client only asks.
    sBattleOrder o = Order(MsgGateCommand, battle, gatehouse);
    SubmitOrder(o);
}

void cMessageSystemMultiplayer::RequestMoveCompany(int32_t battle, int32_t company, const float target[2],
                                                   int32_t facing, uint8_t request, float speed)
{
    sBattleOrder o = PointOrder(MsgMoveCompany, battle, company, target);
    // facing uses the general value field. ReceiveMoveCompany fills the same fields from the same
    // arguments, and the two must be kept in step.
    o.m_iValue = facing, o.m_uRequest = request, o.m_fSpeed = speed;
    SubmitOrder(o);
}

// Supplies a whole function body, braces included, for orders that consist of battle, company and
// at most one value. Without a value Order's default of 0 applies. The Name argument only labels
// the line and does not enter the code.
#define MP_ORDER(Name, Id, ...)                                                                                        \
    {                                                                                                                  \
        sBattleOrder o = Order(Id, __VA_ARGS__);                                                                       \
        SubmitOrder(o);                                                                                                \
    }

// The third number differs by order: an object, a target company, a formation or a mode. It lands
// in m_iValue each time, and the order's ID says how to take it.
void cMessageSystemMultiplayer::RequestEnterContainer(int32_t b, int32_t c, int32_t object)
    MP_ORDER(EnterContainer, MsgEnterContainer, b, c, object)
void cMessageSystemMultiplayer::RequestAttackCompany(int32_t b, int32_t c, int32_t target)
    MP_ORDER(AttackCompany, MsgAttackCompany, b, c, target)
void cMessageSystemMultiplayer::RequestAttackObject(int32_t b, int32_t c, int32_t target)
    MP_ORDER(AttackObject, MsgAttackObject, b, c, target)
void cMessageSystemMultiplayer::RequestChangeFormation(int32_t b, int32_t c, int32_t formation)
    MP_ORDER(ChangeFormation, MsgChangeFormation, b, c, formation)
void cMessageSystemMultiplayer::RequestSetMeleeMode(int32_t b, int32_t c, int32_t mode)
    MP_ORDER(SetMeleeMode, MsgSetMeleeMode, b, c, mode)
void cMessageSystemMultiplayer::RequestAttack(int32_t b, int32_t c) MP_ORDER(Attack, MsgAttack, b, c)
void cMessageSystemMultiplayer::RequestToggleKnightPosition(int32_t b, int32_t c)
    MP_ORDER(ToggleKnightPosition, MsgToggleKnightPosition, b, c)
void cMessageSystemMultiplayer::RequestHold(int32_t b, int32_t c) MP_ORDER(Hold, MsgHold, b, c)
void cMessageSystemMultiplayer::RequestCharge(int32_t b, int32_t c) MP_ORDER(Charge, MsgCharge, b, c)

void cMessageSystemMultiplayer::RequestWithdrawOrSurrender(int32_t battle, int32_t player, bool surrender)
{
    // The player takes the company field, since a whole side withdraws and not a single company.
    // m_uRequest tells the two cases apart, 1 for surrender and 0 for withdrawal.
    sBattleOrder o = Order(MsgWithdrawOrSurrender, battle, player);
    o.m_uRequest = surrender ? 1 : 0;
    SubmitOrder(o);
}

void cMessageSystemMultiplayer::RequestPlayerPresence(int32_t player, int32_t kind, int32_t battle)
{
    sBattleOrder o = Order(MsgPlayerPresence, battle, player);
    // Any kind other than 0 is sent as 1, so values above 1 cannot be told apart on the other
    // side.
    o.m_uRequest = kind ? 1 : 0;
    SubmitOrder(o);
}

void cMessageSystemMultiplayer::RequestFillMoat(int32_t battle, int32_t company, const float target[2])
{
    // Like a move, this order is aimed at a point on the ground, but it uses none of the facing,
    // request and speed fields.
    sBattleOrder o = PointOrder(MsgFillMoat, battle, company, target);
    SubmitOrder(o);
}

#undef MP_ORDER

// The receiving twin of MP_ORDER. It takes tick from the surrounding function by name, so each
// function using it must have a parameter called tick. The order goes to AcceptOrder, not
// SubmitOrder: it has its effect tick already and must not be stamped anew.
#define MP_RECEIVE(Id, ...)                                                                                            \
    {                                                                                                                  \
        sBattleOrder o = Order(Id, __VA_ARGS__);                                                                       \
        o.m_iTick = tick;                                                                                              \
        AcceptOrder(o);                                                                                                \
    }

// Each Receive function rebuilds the record its Request counterpart made, with the same fields in
// use, and adds the tick that came with the message.
void cMessageSystemMultiplayer::ReceiveGateCommand(int32_t b, int32_t gate, int32_t tick)
    MP_RECEIVE(MsgGateCommand, b, gate)
void cMessageSystemMultiplayer::ReceiveEnterContainer(int32_t b, int32_t c, int32_t object, int32_t tick)
    MP_RECEIVE(MsgEnterContainer, b, c, object)
void cMessageSystemMultiplayer::ReceiveAttackCompany(int32_t b, int32_t c, int32_t target, int32_t tick)
    MP_RECEIVE(MsgAttackCompany, b, c, target)
void cMessageSystemMultiplayer::ReceiveAttackObject(int32_t b, int32_t c, int32_t target, int32_t tick)
    MP_RECEIVE(MsgAttackObject, b, c, target)
void cMessageSystemMultiplayer::ReceiveChangeFormation(int32_t b, int32_t c, int32_t formation, int32_t tick)
    MP_RECEIVE(MsgChangeFormation, b, c, formation)
void cMessageSystemMultiplayer::ReceiveSetMeleeMode(int32_t b, int32_t c, int32_t mode, int32_t tick)
    MP_RECEIVE(MsgSetMeleeMode, b, c, mode)
void cMessageSystemMultiplayer::ReceiveAttack(int32_t b, int32_t c, int32_t tick) MP_RECEIVE(MsgAttack, b, c)
void cMessageSystemMultiplayer::ReceiveToggleKnightPosition(int32_t b, int32_t c, int32_t tick)
    MP_RECEIVE(MsgToggleKnightPosition, b, c)
void cMessageSystemMultiplayer::ReceiveHold(int32_t b, int32_t c, int32_t tick) MP_RECEIVE(MsgHold, b, c)
void cMessageSystemMultiplayer::ReceiveCharge(int32_t b, int32_t c, int32_t tick) MP_RECEIVE(MsgCharge, b, c)

#undef MP_RECEIVE

void cMessageSystemMultiplayer::ReceiveMoveCompany(int32_t battle, int32_t company, const float target[2],
                                                   int32_t facing, uint8_t request, float speed, int32_t tick)
{
    sBattleOrder o = PointOrder(MsgMoveCompany, battle, company, target);
    // The target is passed through PointOrder as on the sending side, and the tick is added last,
    // from the message and not from this machine's clock.
    o.m_iValue = facing, o.m_uRequest = request, o.m_fSpeed = speed, o.m_iTick = tick;
    AcceptOrder(o);
}

void cMessageSystemMultiplayer::ReceiveWithdrawOrSurrender(int32_t battle, int32_t player, bool surrender,
                                                           int32_t tick)
{
    sBattleOrder o = Order(MsgWithdrawOrSurrender, battle, player);
    // The same meaning of m_uRequest as in RequestWithdrawOrSurrender, 1 for surrender.
    o.m_uRequest = surrender ? 1 : 0, o.m_iTick = tick;
    AcceptOrder(o);
}

void cMessageSystemMultiplayer::ReceivePlayerPresence(int32_t player, int32_t kind, int32_t battle, int32_t tick)
{
    sBattleOrder o = Order(MsgPlayerPresence, battle, player);
    // kind is reduced to 0 or 1 here too, so the record matches the one built by
    // RequestPlayerPresence.
    o.m_uRequest = kind ? 1 : 0, o.m_iTick = tick;
    AcceptOrder(o);
}

void cMessageSystemMultiplayer::ReceiveFillMoat(int32_t battle, int32_t company, const float target[2], int32_t tick)
{
    sBattleOrder o = PointOrder(MsgFillMoat, battle, company, target);
    // A fill-moat order is timed like the others, so the company starts on the same tick on each
    // machine that takes the order.
    o.m_iTick = tick;
    AcceptOrder(o);
}

void cMessageSystemMultiplayerServer::SubmitOrder(sBattleOrder& order)
{
    cServerGame& server = GetServerGame();
    // The effect lies a fixed number of ticks ahead, which gives the message time to reach the
    // clients. An order given at tick 1000 acts at 1000 + kOrderDelayTicks on the host and on each
    // client that gets it before then. Acting at once on the host would let the battles drift
    // apart.
    order.m_iTick = server.m_iTick + kOrderDelayTicks;
    // An order the battle refuses (a formation beyond 20, a withdrawal of a
    // house that is neither side, a company that is gone) reaches no one.
    if (QueueBattleOrder(server, order) && Session().m_pClientConnections)
        Session().SendBattleOrder(Session().m_pClientConnections, order);
}

void cMessageSystemMultiplayerClient::SubmitOrder(sBattleOrder& order)
{
    // Nothing acts here before the server's stamped copy returns.
    order.m_iTick = GetServerGame().m_iTick;
    // Without a server connection the order is lost, and since nothing was queued locally the
    // battle is not disturbed by it.
    if (NetConnection* p = Server())
        Session().SendBattleOrder(p, order);
}

void cMessageSystemMultiplayerClient::AcceptOrder(sBattleOrder& order)
{
    // An order whose effect tick this machine has reached already is late: dropped.
    cServerGame& server = GetServerGame();
    // Strictly smaller: an order for tick 500 is still taken at 499 and dropped at 500, because
    // the battle's step for that tick can no longer be counted on to include it.
    if (server.m_iTick < order.m_iTick)
        QueueBattleOrder(server, order);
}

// ---------------------------------------------------------------------------
// client: requests

NetConnection* cMessageSystemMultiplayerClient::Server() const { return Session().m_pServerConnection; }

int32_t cMessageSystemMultiplayerClient::RequestAssignVassal(int32_t player, int32_t parcel, int32_t vassal)
{
    // Before the start (the scenario's own set-up) the client assigns at home.
    if (!m_bAllReady)
        return cMessageSystemSinglePlayer().RequestAssignVassal(player, parcel, vassal);
    // The assignment is not made here. The answer comes as ProcessAssignVassal, which changes the
    // parcel, or as ProcessVassalAssignRefused, which carries the reason.
    Session().SendAssignVassal(Server(), player, parcel, vassal);
    // 0 is also the server's code for success, so a caller must not take it as proof that the
    // vassal is in place.
    return 0;
}

// Returns false because nothing has moved on this machine, and the same holds for the other bool
// requests below. False here means "asked", not "refused".
bool cMessageSystemMultiplayerClient::RequestArmyMove(int32_t army, int32_t x, int32_t y)
{
    Session().SendArmyPoint(Server(), MsgArmyMove, army, x, y);
    return false;
}

bool cMessageSystemMultiplayerClient::RequestArmySeaTravelTo(int32_t army, int32_t x, int32_t y)
{
    Session().SendArmyPoint(Server(), MsgArmySeaTravelTo, army, x, y);
    return false;
}

// Defines a request that sends an army and one value. T only shapes the function's signature. On
// the way out the value becomes an int32_t, so a bool travels as 0 or 1.
#define MP_ARMY_VALUE(Name, Id, T)                                                                                     \
    bool cMessageSystemMultiplayerClient::Name(int32_t army, T value)                                                  \
    {                                                                                                                  \
        Session().SendArmyValue(Server(), Id, army, int32_t(value));                                                   \
        return false;                                                                                                  \
    }

// The second number is an army for attack and merge, a parcel for the move, raze, sea and ship
// requests, and a switch for forced march and pillage.
MP_ARMY_VALUE(RequestArmyAttackArmy, MsgArmyAttackArmy, int32_t)
MP_ARMY_VALUE(RequestArmyMerge, MsgArmyMerge, int32_t)
MP_ARMY_VALUE(RequestArmyMoveToParcel, MsgArmyMoveToParcel, int32_t)
MP_ARMY_VALUE(RequestArmyAttackParcel, MsgArmyAttackParcel, int32_t)
MP_ARMY_VALUE(RequestArmyRaze, MsgArmyRaze, int32_t)
MP_ARMY_VALUE(RequestArmySeaTravelToParcel, MsgArmySeaTravelToParcel, int32_t)
MP_ARMY_VALUE(RequestShipToParcel, MsgShipToParcel, int32_t)
MP_ARMY_VALUE(RequestArmyForcedMarch, MsgArmyForcedMarch, bool)
MP_ARMY_VALUE(RequestArmyPillage, MsgArmyPillage, bool)

#undef MP_ARMY_VALUE

bool cMessageSystemMultiplayerClient::RequestArmySplit(int32_t army)
{
    // The 0 only fills the sender's value argument. The server's split handler reads nothing after
    // the army.
    Session().SendArmyValue(Server(), MsgArmySplit, army, 0);
    return false;
}

cServerResourceArmyData* cMessageSystemMultiplayerClient::RequestSetArmyAIControl(int32_t army, int32_t control)
{
    Session().SendArmyValue(Server(), MsgSetArmyAIControl, army, control);
    // The client has no army data to offer as a result, so callers must be ready for null here
    // even when the request is later granted.
    return nullptr;
}

// The point is a place shared by the whole batch. The server goes through the parcels one by one
// and drops those the connection does not own, so the batch may be carried out in part.
void cMessageSystemMultiplayerClient::RequestBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x,
                                                             int32_t y)
{
    Session().SendBatchCallToArms(Server(), parcels, count, x, y);
}

// With kWireKnightIDs at 20, a list of 45 leaves as three messages of 20, 20 and 5, each naming
// the same army. A null list or a count of 0 sends nothing. The server treats each part as a
// request of its own.
void cMessageSystemMultiplayerClient::RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count)
{
    // The list has room for 20: a longer one goes in parts.
    for (int32_t i = 0; vassals && i < count; i += kWireKnightIDs)
        Session().SendArmyDetachKnights(Server(), army, vassals + i, std::min(kWireKnightIDs, count - i));
}

void cMessageSystemMultiplayerClient::RequestSelectMercenaryTarget(int32_t player, int32_t target1, int32_t target2,
                                                                   int32_t vassal, int32_t target3, int32_t extra)
{
    Session().SendSelectMercenaryTargetRequest(Server(), player, target1, target2, vassal, target3, extra);
}

void cMessageSystemMultiplayerClient::RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary)
{
    Session().SendHireMercenary(Server(), player, parcel, mercenary);
}

void cMessageSystemMultiplayerClient::RequestReleaseMercenary(int32_t mercenary, int32_t player)
{
    // The sender takes the player first and the mercenary second, the reverse of this function's
    // parameters. Both are plain integers, so the compiler would not notice a swap.
    Session().SendReleaseMercenary(Server(), player, mercenary);
}

bool cMessageSystemMultiplayerClient::RequestStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost)
{
    // No building appears on this machine yet. The server checks who owns the parcel before it
    // starts the construction.
    Session().SendStartCastleConstruction(Server(), parcel, layout, cost);
    return false;
}

void cMessageSystemMultiplayerClient::RequestCastleRepair(int32_t parcel)
{
    // Sent in the local user's name, as the server compares the player with the connection's
    // house. The repair starts here only when ClientProcessCastleRepairGranted brings the
    // permission.
    Session().SendCastleRepair(Server(), gGame.m_User.m_iPlayerID, parcel);
}

int32_t cMessageSystemMultiplayerClient::RequestProposeAgreement(int32_t agreement, int32_t type, int32_t from,
                                                                 int32_t to, int32_t ignored, int32_t value1,
                                                                 int32_t value2, int32_t value3)
{
    // The closing 0 fills the last of the five values that follow the two houses. The server's
    // handler reads the first four, the client's handler reads all five.
    Session().SendProposeAgreement(Server(), agreement, type, from, to, ignored, value1, value2, value3, 0);
    // No agreement has been made yet at this point, so the 0 tells the caller nothing about how
    // the proposal will fare.
    return 0;
}

void cMessageSystemMultiplayerClient::RequestConfirmPendingPlayer(int32_t player, int32_t claims)
{
    Session().SendConfirmPendingPlayer(Server(), player, claims);
}

int32_t cMessageSystemMultiplayerClient::RequestAgreementResponse(int32_t agreement, int32_t accept)
{
    // Any accept value other than 0 is sent as a plain yes.
    Session().SendAgreementResponse(Server(), agreement, accept != 0);
    return 0;
}

void cMessageSystemMultiplayerClient::RequestSetDisposition(int32_t player, int32_t other, int32_t value)
{
    Session().SendSetDisposition(Server(), player, other, value);
}

void cMessageSystemMultiplayerClient::RequestSetFightingModes(int32_t player, const int32_t modes[16])
{
    // The whole set of 16 modes goes out each time, one for each house, so the server never has to
    // merge a partial change.
    Session().SendSetFightingModes(Server(), player, modes);
}

bool cMessageSystemMultiplayerClient::RequestRansomChoice(int32_t negotiation, int32_t value, const int32_t* knights,
                                                          int32_t count)
{
    // Uses the sender of the ransom offers, where the two numbers after the negotiation are captor
    // and captive. Here value takes the captor's place and the captive's is filled with 0.
    Session().SendRansomList(Server(), MsgRansomChoice, negotiation, value, 0, knights, count);
    return false;
}

void cMessageSystemMultiplayerClient::RequestRansomAnswer(int32_t negotiation, int32_t value, const int32_t* knights,
                                                          int32_t count)
{
    // Differs from the choice above only in its message ID, so the two share one layout and a
    // change to it concerns both.
    Session().SendRansomList(Server(), MsgRansomAnswer, negotiation, value, 0, knights, count);
}

// ---------------------------------------------------------------------------
// client: what the server announces

void cMessageSystemMultiplayerClient::ClientProcessRemoveArmy(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t army = S32(in);
    // The army leaves the player's selection before its object is removed, so the selection never
    // refers to an army that is gone.
    gGame.m_User.RemoveSelectedArmy(gGame.m_User.m_iPlayerID, army);
    // The list may not exist on this machine, in which case clearing the selection is all there is
    // to do.
    if (g_pServerArmyList)
        g_pServerArmyList->ClientRemoveArmyObject(army);
}

void cMessageSystemMultiplayerClient::ClientProcessRegionOwner(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // The fields are read in separate statements because their order in the message counts. As
    // arguments of one call they could be read in either order.
    const int32_t player = S8(in);
    const int32_t region = U16(in);
    // An unknown house number gives no player, and the message is then ignored.
    if (cPlayer* p = gGame.GetPlayer(player))
        p->TakeOverRegion(region);
}

void cMessageSystemMultiplayerClient::ClientProcessRemoveCombat(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t combat = S32(in);
    if (!g_pResourceBattleSystem)
        return;
    // A combat this client does not have, or has already removed, is passed over without an error.
    if (cServerResourceBattleObject* p = g_pResourceBattleSystem->GetCombatObject(combat))
        g_pResourceBattleSystem->MPClientDestroyAndRemoveCombat(p);
}

void cMessageSystemMultiplayerClient::ClientProcessGainedVassals(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = U8(in);
    const int32_t n = U8(in);
    // The count is one byte, so however the message looks no more than 255 entries are set aside.
    std::vector<int32_t> vassals(static_cast<size_t>(n));
    for (int32_t& v : vassals)
        v = S32(in);
    // Reading past the end yields zeros, which would look like vassal 0. Nothing is therefore
    // shown unless the whole list was there.
    if (g_pClientGame && !in.Failed())
        g_pClientGame->NotifyGainedVassals(player, vassals.data(), n);
}

namespace
{
// 55 and 57: negotiation, captor, captive's house, the knight list.
struct sRansomOffer
{
    int32_t negotiation = 0, captor = -1, captive = -1, count = 0;
    int32_t knights[kWireKnightList] = {};
};

// Fills r as it reads, so after a false result r may hold half an offer. Both callers test the
// result first and touch r only if it is true.
bool ReadRansomOffer(const cNetMessage& message, sRansomOffer& r)
{
    cByteReader in = Fields(message);
    r.negotiation = S32(in);
    r.captor = S8(in);
    r.captive = S8(in);
    return ReadKnightList(in, r.knights, r.count);
}
}

void cMessageSystemMultiplayerClient::ClientProcessRansomCaptor(const cNetMessage& message)
{
    sRansomOffer r;
    // The server sends the offer to its client list, not to one machine. The captor test leaves it
    // to the one player who has to decide.
    if (ReadRansomOffer(message, r) && IsLocalPlayer(r.captor) && g_pClientGame)
        g_pClientGame->NotifyRansomCaptor(r.negotiation, r.captor, r.captive, r.knights, r.count);
}

void cMessageSystemMultiplayerClient::ClientProcessRansomCaptive(const cNetMessage& message)
{
    sRansomOffer r;
    // The same record as for the captor, but tested against the captive's house, so each side of a
    // negotiation gets its own notice.
    if (ReadRansomOffer(message, r) && IsLocalPlayer(r.captive) && g_pClientGame)
        g_pClientGame->NotifyRansomCaptive(r.negotiation, r.captor, r.captive, r.knights, r.count);
}

void cMessageSystemMultiplayerClient::ClientProcessPaidRansom(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // Separate declarations in one statement are evaluated from left to right, so the fields are
    // read in message order. The handlers below rely on this.
    const int32_t player = S8(in), other = S8(in), amount = S32(in);
    // The knight array has a fixed length in the message and its count comes after it. All places
    // must be read to reach the count, even if only two knights were ransomed.
    int32_t knights[kWireKnightIDs];
    for (int32_t& k : knights)
        k = S32(in);
    // The count byte can say up to 255 while the array has kWireKnightIDs places, so the smaller
    // of the two is passed on.
    const int32_t n = std::min(U8(in), kWireKnightIDs);
    if (g_pClientGame && !in.Failed())
        g_pClientGame->NotifyPaidRansom(player, other, amount, knights, n);
}

void cMessageSystemMultiplayerClient::ProcessAssignVassal(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), parcel = U16(in), vassal = S32(in);
    // Applied on each client that gets the message, whoever the player is, because every machine
    // keeps the parcels of all houses. A vassal of -1 empties the parcel.
    GetServerGame().GetResourceLevel().m_Parcels.ClientAssignVassal(parcel, vassal, 0);
    // Code 0 reports success, and the last argument tells a removal from an assignment.
    // ProcessVassalAssignRefused uses the same notice with the server's refusal code.
    if (g_pClientGame)
        g_pClientGame->NotifyVassalAction(player, parcel, vassal, 0, vassal == -1);
}

void cMessageSystemMultiplayerClient::ProcessVassalAssignRefused(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), parcel = U16(in), vassal = S32(in), code = S32(in);
    const bool removal = U8(in) != 0;
    // A refusal changes no parcel and concerns only the player who asked, so other machines stay
    // silent although they receive it too.
    if (g_pClientGame && IsLocalPlayer(player))
        g_pClientGame->NotifyVassalAction(player, parcel, vassal, code, removal);
}

void cMessageSystemMultiplayerClient::ProcessReleaseMercenary(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), mercenary = S32(in);
    // Uses a temporary single-player system to carry out the release on this machine. Calling this
    // class's own RequestReleaseMercenary would send the message back to the server instead.
    cMessageSystemSinglePlayer().RequestReleaseMercenary(mercenary, player);
}

void cMessageSystemMultiplayerClient::ProcessProposeAgreement(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t agreement = S32(in), type = S32(in), from = S8(in), to = S8(in);
    // The values after the houses have different widths: b is 16 bits and c is 8. A change to one
    // of them has to be made in the server's ProcessProposeAgreement as well.
    const int32_t a = S32(in), b = U16(in), c = U8(in), d = S32(in), e = S32(in);
    GetServerGame().ProcessMessageProposeAgreement(agreement, type, from, to, a, b, c, d, e);
}

void cMessageSystemMultiplayerClient::ClientProcessAgreementRefusalNotice(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    ShowAgreementRefusalMessage(S32(in));
}

void cMessageSystemMultiplayerClient::ClientProcessCastleRepairGranted(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), parcel = U16(in);
    // The grant goes to the client list, but only the machine of the named player acts on it. The
    // single-player system performs the repair without asking the server again.
    if (IsLocalPlayer(player))
        cMessageSystemSinglePlayer().RequestCastleRepair(parcel);
}

// ---------------------------------------------------------------------------
// server: a client's requests, bound to its connection

bool cMessageSystemMultiplayerServer::IsOwnHouse(const cNetMessage& message, int32_t player) const
{
    // The machine's own messages (no connection) speak for the host.
    if (!message.pFrom)
        return true;
    // This is the house WaitForAllReady bound to the connection. It is taken from the server's own
    // record, so the player number inside the message can only confirm it and not replace it.
    const int32_t house = message.pFrom->m_iPlayerID;
    // The test against -1 keeps a connection without a house from passing with a message that
    // names player -1.
    if (house != -1 && house == player)
        return true;
    // Logs the message ID, or -1 for an empty message, so the entry shows which request was turned
    // down.
    cNetSession::LogRefused(message.pFrom, message.iSize > 0 ? message.pData[0] : -1,
                            u"a player that is not its house");
    return false;
}

bool cMessageSystemMultiplayerServer::IsOwnArmy(const cNetMessage& message, int32_t army) const
{
    // As in IsOwnHouse, a message without a connection is the host's own and passes.
    if (!message.pFrom)
        return true;
    const cServerResourceArmy* p = g_pServerArmyList ? g_pServerArmyList->GetArmy(army) : nullptr;
    // The ID may belong to a ship instead of an army, so the ship list is asked when no army has
    // it. If neither knows the ID the owner stays -1 and the request is refused.
    int32_t owner = p ? p->GetOwnerPlayerID() : -1;
    if (!p && g_pServerShipList)
        if (const cServerResourceShip* s = g_pServerShipList->GetShip(army))
            owner = s->GetShipData().m_iOwnerPlayerId;
    if (owner != -1 && owner == message.pFrom->m_iPlayerID)
        return true;
    cNetSession::LogRefused(message.pFrom, message.iSize > 0 ? message.pData[0] : -1,
                            u"an army that is not its house's");
    return false;
}

// The counterpart of the client's RequestArmyDetachKnights, which splits long lists, so one wish
// of the player can arrive here as several messages. The Request function called at the end is the
// one the host's own actions use.
void cMessageSystemMultiplayerServer::ServerProcessArmyDetachKnights(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t army = S32(in);
    int32_t knights[kWireKnightIDs];
    for (int32_t& k : knights)
        k = S32(in);
    // Limits the count to the places in the array, as the byte in the message could name more.
    const int32_t n = std::min(U8(in), kWireKnightIDs);
    if (IsOwnArmy(message, army))
        RequestArmyDetachKnights(army, knights, n);
}

int32_t cMessageSystemMultiplayerServer::RequestAssignVassal(int32_t player, int32_t parcel, int32_t vassal)
{
    const cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    // A removal comes with vassal -1, which would tell the player nothing about whom it concerned.
    // If vassal 12 sits on the parcel, 12 is kept for the notice. It has to be read before the
    // call below, which may empty the parcel.
    const int32_t concerned = vassal == -1 && p ? p->GetVassal() : vassal;
    // The host's game is changed first, and its result decides which message goes out, so the
    // clients are told only of assignments that took place.
    const int32_t result = m_Local.RequestAssignVassal(player, parcel, vassal);
    if (Session().m_pClientConnections)
    {
        if (result == 0)
            Session().SendAssignVassal(Session().m_pClientConnections, player, parcel, vassal);
        else
            Session().SendAssignVassalRefused(Session().m_pClientConnections, player, parcel, concerned, result,
                                              vassal == -1);
    }
    return result;
}

void cMessageSystemMultiplayerServer::ProcessAssignVassal(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), parcel = U16(in), vassal = S32(in);
    // The request then takes the same path as the host's own, including the announcement, which is
    // also how the asking client gets its answer.
    if (IsOwnHouse(message, player))
        RequestAssignVassal(player, parcel, vassal);
}

void cMessageSystemMultiplayerServer::ServerProcessArmyMove(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // The point comes as two signed 32-bit numbers.
    const int32_t army = S32(in), x = S32(in), y = S32(in);
    if (IsOwnArmy(message, army))
        RequestArmyMove(army, x, y);
}

void cMessageSystemMultiplayerServer::ServerProcessArmySeaTravelTo(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // Here the point comes as two unsigned 16-bit numbers, unlike the land move above, so the two
    // handlers cannot share one reader.
    const int32_t army = S32(in), x = U16(in), y = U16(in);
    if (IsOwnArmy(message, army))
        RequestArmySeaTravelTo(army, x, y);
}

void cMessageSystemMultiplayerServer::ServerProcessRansomChoice(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t negotiation = S32(in), value = S8(in);
    // n has no value until ReadKnightList succeeds, which is why it is used only inside the
    // branch.
    int32_t knights[kWireKnightList], n;
    if (ReadKnightList(in, knights, n))
        RequestRansomChoice(negotiation, value, knights, n);
}

void cMessageSystemMultiplayerServer::ServerProcessRansomAnswer(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t negotiation = S32(in), value = S8(in);
    int32_t knights[kWireKnightList], n;
    // A list that cannot be read ends the matter without a call, so a broken message is never
    // taken for an answer with no knights.
    if (ReadKnightList(in, knights, n))
        RequestRansomAnswer(negotiation, value, knights, n);
}

// Defines a handler that reads an army and one value, checks the army's owner and then runs Call.
// Call is pasted in as text and may use the local names army and value. The value is read before
// the check, but nothing is acted on until IsOwnArmy agrees.
#define MP_SERVER_ARMY(Name, Read, Call)                                                                               \
    void cMessageSystemMultiplayerServer::Name(const cNetMessage& message)                                             \
    {                                                                                                                  \
        cByteReader in = Fields(message);                                                                              \
        const int32_t army = S32(in);                                                                                  \
        const int32_t value = Read(in);                                                                                \
        (void)value;                                                                                                   \
        if (IsOwnArmy(message, army))                                                                                  \
            Call;                                                                                                      \
    }

namespace
{
// Stands in as the reader for a message with no value: it takes nothing from the message and
// returns 0. The split handler is the one that uses it, and as its call ignores the value, the
// macro marks value as used.
int32_t None(cByteReader&) { return 0; }
}

// The reader in the middle sets the width of the second field: S32 for armies and the control
// value, U16 for parcels, U8 for switches. A parcel read with S32 would take in bytes beyond its
// field and fail or give a wrong number.
MP_SERVER_ARMY(ServerProcessArmyAttackArmy, S32, RequestArmyAttackArmy(army, value))
MP_SERVER_ARMY(ServerProcessArmyMerge, S32, RequestArmyMerge(army, value))
MP_SERVER_ARMY(ServerProcessArmyMoveToParcel, U16, RequestArmyMoveToParcel(army, value))
MP_SERVER_ARMY(ServerProcessArmyAttackParcel, U16, RequestArmyAttackParcel(army, value))
MP_SERVER_ARMY(ServerProcessArmySplit, None, RequestArmySplit(army))
MP_SERVER_ARMY(ServerProcessArmyRaze, U16, RequestArmyRaze(army, value))
MP_SERVER_ARMY(ServerProcessArmySeaTravelToParcel, U16, RequestArmySeaTravelToParcel(army, value))
MP_SERVER_ARMY(ServerProcessShipToParcel, U16, RequestShipToParcel(army, value))
MP_SERVER_ARMY(ServerProcessSetArmyAIControl, S32, RequestSetArmyAIControl(army, value))
MP_SERVER_ARMY(ServerProcessArmyForcedMarch, U8, RequestArmyForcedMarch(army, value != 0))
MP_SERVER_ARMY(ServerProcessArmyPillage, U8, RequestArmyPillage(army, value != 0))

#undef MP_SERVER_ARMY

void cMessageSystemMultiplayerServer::ServerProcessSelectMercenaryTarget(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // t3 is read after vassal, matching the order in which the client's request passes the
    // arguments to its sender.
    const int32_t player = S8(in), t1 = S32(in), t2 = S32(in), vassal = S32(in), t3 = S32(in), extra = U8(in);
    if (IsOwnHouse(message, player))
        RequestSelectMercenaryTarget(player, t1, t2, vassal, t3, extra);
}

void cMessageSystemMultiplayerServer::ServerProcessHireMercenary(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), parcel = U16(in), mercenary = S32(in);
    // Only the buyer's house is checked here. Parcel and mercenary go on unexamined to the request
    // function, which the host uses as well.
    if (IsOwnHouse(message, player))
        RequestHireMercenary(player, parcel, mercenary);
}

void cMessageSystemMultiplayerServer::RequestReleaseMercenary(int32_t mercenary, int32_t player)
{
    // The release is done on the host before it is announced. The clients repeat it with the
    // single-player code in ProcessReleaseMercenary.
    m_Local.RequestReleaseMercenary(mercenary, player);
    if (Session().m_pClientConnections)
        Session().SendReleaseMercenary(Session().m_pClientConnections, player, mercenary);
}

void cMessageSystemMultiplayerServer::ProcessReleaseMercenary(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), mercenary = S32(in);
    // The message has the player first, while the request function wants the mercenary first.
    if (IsOwnHouse(message, player))
        RequestReleaseMercenary(mercenary, player);
}

void cMessageSystemMultiplayerServer::ServerProcessBatchCallToArms(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // The count comes from the message, so it is limited before memory is set aside. A negative
    // count becomes 0 and leaves an empty list.
    const int32_t n = std::clamp(S32(in), 0, kWireMaxCallToArms);
    std::vector<int32_t> parcels(static_cast<size_t>(n));
    for (int32_t& p : parcels)
        p = S32(in);
    const int32_t x = S32(in), y = S32(in);
    // The point comes after the list. If the message ends early, x and y would read as 0 and send
    // the armies to a corner of the map, so the whole batch is dropped.
    if (in.Failed())
        return;
    // Only the connection's own parcels are called to arms.
    const int32_t house = message.pFrom ? message.pFrom->m_iPlayerID : gGame.m_User.m_iPlayerID;
    std::vector<int32_t> own;
    for (int32_t p : parcels)
    {
        const cServerResourceParcel* parcel = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(p);
        // The second condition is needed when the caller has no house: an unowned parcel that
        // reports -1 would otherwise count as its own.
        if (parcel && parcel->GetOwnerPlayerID() == house && house != -1)
            own.push_back(p);
        else
            cNetSession::LogRefused(message.pFrom, MsgBatchCallToArms, u"a parcel that is not its house's");
    }
    // Refused parcels are logged and left out while the rest go ahead. If five are named and two
    // belong to others, three are called. The call is made even if none remain, with a count of 0.
    RequestBatchCallToArms(int32_t(own.size()), own.data(), x, y);
}

void cMessageSystemMultiplayerServer::ServerProcessStartCastleConstruction(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t parcel = U16(in), layout = S32(in), cost = S32(in);
    const cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    // The host's own message passes without the owner test. For a client, a parcel that does not
    // exist is treated like one that belongs to someone else.
    if (message.pFrom && (!p || p->GetOwnerPlayerID() != message.pFrom->m_iPlayerID))
    {
        cNetSession::LogRefused(message.pFrom, MsgStartCastleConstruction, u"a parcel that is not its house's");
        return;
    }
    RequestStartCastleConstruction(parcel, layout, cost);
}

void cMessageSystemMultiplayerServer::ServerProcessCastleRepair(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), parcel = U16(in);
    if (!IsOwnHouse(message, player))
        return;
    const cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    // The parcel must be a castle and belong to the player at this moment. It may have changed
    // hands since the request was sent, and then no permission goes out.
    if (!p || p->GetKind() != cServerResourceParcel::KIND_CASTLE || p->GetOwnerPlayerID() != player)
        return;
    // Sent to the whole client list. The player number in it lets the right machine pick it up.
    Session().SendCastleRepairGranted(Session().m_pClientConnections, player, parcel, nullptr, 0);
}

void cMessageSystemMultiplayerServer::ProcessProposeAgreement(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t agreement = S32(in), type = S32(in), from = S8(in), to = S8(in);
    const int32_t a = S32(in), b = U16(in), c = U8(in), d = S32(in);
    // The proposer has to be the connection's own house. The other house is left open, as a
    // proposal may go to anyone.
    if (IsOwnHouse(message, from))
        RequestProposeAgreement(agreement, type, from, to, a, b, c, d);
}

// Unlike an assignment, the answer is not announced here. The code goes back to the caller, and
// ServerProcessAgreementResponse sends it on.
int32_t cMessageSystemMultiplayerServer::RequestAgreementResponse(int32_t agreement, int32_t accept)
{
    return m_Local.RequestAgreementResponse(agreement, accept);
}

void cMessageSystemMultiplayerServer::ServerProcessAgreementResponse(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t agreement = S32(in), accept = U8(in);
    const int32_t code = RequestAgreementResponse(agreement, accept);
    Session().SendAgreementResponseResult(Session().m_pClientConnections, code);
}

void cMessageSystemMultiplayerServer::ServerProcessSetDisposition(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), other = S8(in), value = S32(in);
    // other is not the sender's house, so it cannot be checked by ownership. It must at least be a
    // valid house, 0 to kWireHouses - 1.
    if (IsOwnHouse(message, player) && other >= 0 && other < kWireHouses)
        RequestSetDisposition(player, other, value);
}

void cMessageSystemMultiplayerServer::ServerProcessSetFightingModes(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in);
    // The reader fills all 16 places whatever the message holds, so the request function gets a
    // complete set.
    int32_t modes[16];
    for (int32_t& m : modes)
        m = S32(in);
    // The player must also exist in the game. A house number can pass the ownership test without a
    // player object behind it.
    if (IsOwnHouse(message, player) && gGame.GetPlayer(player))
        RequestSetFightingModes(player, modes);
}

void cMessageSystemMultiplayerServer::ServerProcessConfirmPendingPlayer(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    const int32_t player = S8(in), claims = U8(in);
    // Only the candidate's own connection confirms it.
    if (IsOwnHouse(message, player))
        RequestConfirmPendingPlayer(player, claims);
}

// ---------------------------------------------------------------------------
// server: notifications

bool cMessageSystemMultiplayerServer::MayNotify() const { return m_bAllReady && Session().m_pClientConnections; }

void cMessageSystemMultiplayerServer::GameServerMessageResourceRemoveArmy(int32_t player, int32_t army)
{
    // The message leaves while the army still exists.
    if (MayNotify())
        Session().SendOneValue(Session().m_pClientConnections, MsgRemoveArmy, army);
    // The host's own removal runs last and regardless of the clients, so a game without clients
    // works the same way.
    m_Local.GameServerMessageResourceRemoveArmy(player, army);
}

void cMessageSystemMultiplayerServer::GameServerMessageRegionOwner(int32_t player, int32_t region)
{
    // Asks only for clients and not for m_bAllReady, so changes of region made before the start
    // sign are sent too. The notifications using MayNotify keep quiet until then.
    if (Session().m_pClientConnections)
        Session().SendRegionOwner(Session().m_pClientConnections, player, region);
}

void cMessageSystemMultiplayerServer::GameServerMessageRemoveCombat(int32_t combat)
{
    // Sends to the clients only. There is no call to m_Local, unlike in the notifications around
    // it.
    if (MayNotify())
        Session().SendOneValue(Session().m_pClientConnections, MsgRemoveCombat, combat);
}

void cMessageSystemMultiplayerServer::GameServerMessageGainedVassals(int32_t player, const int32_t* vassals,
                                                                     int32_t count)
{
    // The clients get the news whichever player gained the vassals, and the host's own handling
    // follows in the same way.
    if (MayNotify())
        Session().SendGainedVassals(Session().m_pClientConnections, player, vassals, count);
    m_Local.GameServerMessageGainedVassals(player, vassals, count);
}

void cMessageSystemMultiplayerServer::GameServerMessageRansomCaptor(int32_t negotiation, int32_t captor,
                                                                    int32_t captive, const int32_t* knights,
                                                                    int32_t count)
{
    // Either the host is the captor and decides on this machine, or the offer goes out and the
    // captor's client picks it out. It is never both, so only one place can answer.
    if (IsLocalPlayer(captor))
        m_Local.GameServerMessageRansomCaptor(negotiation, captor, captive, knights, count);
    else if (Session().m_pClientConnections)
        Session().SendRansomList(Session().m_pClientConnections, MsgRansomCaptor, negotiation, captor, captive,
                                 knights, count);
}

void cMessageSystemMultiplayerServer::GameServerMessageRansomCaptive(int32_t negotiation, int32_t captor,
                                                                     int32_t captive, const int32_t* knights,
                                                                     int32_t count)
{
    // Tested against the captive's house here, so in a ransom between the host and a client one
    // notice is handled locally and the other is sent.
    if (IsLocalPlayer(captive))
        m_Local.GameServerMessageRansomCaptive(negotiation, captor, captive, knights, count);
    else if (Session().m_pClientConnections)
        Session().SendRansomList(Session().m_pClientConnections, MsgRansomCaptive, negotiation, captor, captive,
                                 knights, count);
}

void cMessageSystemMultiplayerServer::GameServerMessagePaidRansom(int32_t player, int32_t other, int32_t amount,
                                                                  const int32_t* knights, int32_t count)
{
    // The payment is sent to the client list whoever is involved, without the choice between local
    // and remote made for the offers.
    if (MayNotify())
        Session().SendPaidRansom(Session().m_pClientConnections, player, other, amount, knights, count);
    m_Local.GameServerMessagePaidRansom(player, other, amount, knights, count);
}

void cMessageSystemMultiplayerServer::GameServerMessageEvent(const cUIMessageEvent& event)
{
    // An event that no human is to see would only cost traffic, so it stays off the network. The
    // host still passes it to its own handling below.
    if (MayNotify() && event.HasHumanRecipient())
        Session().SendEvent(Session().m_pClientConnections, event);
    m_Local.GameServerMessageEvent(event);
}

// ---------------------------------------------------------------------------
// server: the state re-sent between ticks

bool cMessageSystemMultiplayerServer::IsParcelDue(int32_t tick, int32_t parcel, int32_t count, int32_t period)
{
    // Guards the division and the remainder below. With no parcels or no period nothing is ever
    // due.
    if (count <= 0 || period <= 0)
        return false;
    // Spreads the parcels evenly over one period, so that they are not all sent on one tick. With
    // 40 parcels and a period of 100 the factor is 2.5, and parcel 3 is due when tick % 100 is 7.
    // With 100 parcels and a period of 50 it is 0.5, and parcels 20 and 21 share tick 10.
    const double factor = double(period) / double(count);
    return tick % period == int32_t(double(parcel) * factor);
}

bool cMessageSystemMultiplayerServer::IsArmyDue(int32_t tick, int32_t army, int32_t period)
{
    // The factor moves armies with neighbouring IDs apart. With a period of 100, armies 1, 2, 3
    // and 4 fall on 75, 50, 25 and 0, and army 5 is back on 75. The period test comes first, as a
    // remainder by 0 is undefined.
    return period > 0 && tick % period == (army * 75) % period;
}

// ---------------------------------------------------------------------------
// the event record of 114, field by field in its order

void cNetSession::SendEvent(NetConnection* to, const cUIMessageEvent& e)
{
    // Each field after the ID byte takes four bytes, so the buffer has room for the ID and 22
    // fields. Adding a field to the event means enlarging it.
    uint8_t m[89];
    cWireWriter w(m);
    w.U8(MsgEvent);
    w.S32(e.m_iType);
    for (float f : e.m_fPosition)
    {
        uint32_t u;
        // The writer is given the float's bits as an integer, so the position arrives exactly as
        // it was. Copying the bytes avoids reading a float through a pointer to another type.
        std::memcpy(&u, &f, 4);
        w.U32(u);
    }
    for (int32_t r : e.m_iRecipients)
        w.S32(r);
    // The count is written, yet all keyword pairs follow it and not only those in use. The record
    // thus has the same length for every event, and the reader can go through its arrays in full.
    w.S32(e.m_iKeywordCount);
    for (const auto& k : e.m_Keywords)
        w.S32(k[0]), w.S32(k[1]);
    SendMessage(to, m, w.Length());
}

void cMessageSystemMultiplayerClient::ClientProcessEvent(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // The reading order mirrors SendEvent field for field. Both loop over the event's own arrays,
    // so resizing an array changes both sides together.
    cUIMessageEvent e;
    e.m_iType = S32(in);
    for (float& f : e.m_fPosition)
        in.ReadF32(f);
    for (int32_t& r : e.m_iRecipients)
        r = S32(in);
    e.m_iKeywordCount = S32(in);
    for (auto& k : e.m_Keywords)
        k[0] = S32(in), k[1] = S32(in);
    // The type must lie between 0 and kNoType, both included. An incomplete or out-of-range event
    // is dropped before it can reach the message system.
    if (!in.Failed() && e.m_iType >= 0 && e.m_iType <= cUIMessageEvent::kNoType)
        cUIMessageSystem::Get().PostEventMessage(e);
}

int32_t cMessageSystemMultiplayerServer::NextArmySummaryId(uint8_t& counter, bool bFamilyB)
{
    // 18 three times out of four, 19 on the first of each four; the B family
    // 20 five times out of six, 21 on the first of each six.
    const uint8_t period = bFamilyB ? 6 : 4;
    // With the counter at 0 the long form is chosen and the counter moves to 1. At 1, 2 and 3 the
    // short form follows, and 3 wraps to 0 for the next long one. The B family runs the same way
    // from 0 to 5.
    const bool bLong = counter % period == 0;
    // The counter belongs to the caller and is stepped on each call, so a call that does not lead
    // to a message would shift the rhythm. A counter kept at 0 at the start gives the long form
    // first.
    counter = uint8_t((counter + 1) % period);
    if (bFamilyB)
        return bLong ? MsgArmySummaryB : MsgArmySummaryShortB;
    return bLong ? MsgArmySummary : MsgArmySummaryShort;
}

// ---------------------------------------------------------------------------
// the opening of a tactical battle

void cMessageSystemMultiplayerServer::GameServerMessageOpenTacticalBattle(int32_t combat, const float position[3],
                                                                         int32_t parcel, const char* combatMap,
                                                                         const char* castleLayout, int32_t c,
                                                                         int32_t d, int32_t attacker, int32_t f,
                                                                         int32_t defender, int32_t h)
{
    // The host fixes everything the battle depends on in one record, opens its own battle from it
    // and sends the record to the clients, which open theirs through the same server game
    // function.
    cServerGame& server = GetServerGame();
    sOpenTacticalBattle b;
    b.m_iCombat = combat;
    // With a null position the record keeps its initial one, and the host uses the record's copy
    // below, so both sides start from the same place.
    if (position)
        std::copy(position, position + 3, b.m_Position);
    b.m_iParcel = parcel;
    // A std::string must not be built from a null pointer, so a missing name is stored as an empty
    // one.
    b.m_CombatMap = combatMap ? combatMap : "";
    b.m_CastleLayout = castleLayout ? castleLayout : "";
    // The order in this array is the meaning of the values: the client takes them back by index as
    // c, d, attacker, f, defender and h.
    const int32_t values[6] = {c, d, attacker, f, defender, h};
    std::copy(values, values + 6, b.m_Values);
    // Drawn once on the host and sent along, so that the machines start the battle from the same
    // random seed. A client drawing its own would see a different battle.
    b.m_iSeed = g_randomGenerator.Range(0, 0x7FFFFFFF);
    // The start lies some ticks ahead, like the effect tick of an order, so the clients can have
    // the battle open before it begins.
    b.m_iStartTick = server.m_iTick + kBattleStartDelayTicks;
    // The last argument is true on the host and false on a client, and is the one argument that
    // differs by role.
    server.ProcessMessageOpenTacticalBattle(combat, b.m_Position, parcel, combatMap, castleLayout, c, d, attacker, f,
                                            defender, h, b.m_iSeed, b.m_iStartTick, true);
    if (MayNotify())
        Session().SendOpenTacticalBattle(Session().m_pClientConnections, b);
}

void cMessageSystemMultiplayerClient::ClientProcessOpenTacticalBattle(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    sOpenTacticalBattle b;
    // A record that cannot be read in full opens nothing, since a battle begun with partial data
    // would not match the host's.
    if (!ReadOpenTacticalBattle(in, b))
        return;
    const int32_t* v = b.m_Values;
    // An empty castle layout is turned back into null, undoing the host's conversion for the
    // message. The map name is passed as a string even when empty.
    GetServerGame().ProcessMessageOpenTacticalBattle(b.m_iCombat, b.m_Position, b.m_iParcel, b.m_CombatMap.c_str(),
                                                     b.m_CastleLayout.empty() ? nullptr : b.m_CastleLayout.c_str(),
                                                     v[0], v[1], v[2], v[3], v[4], v[5], b.m_iSeed, b.m_iStartTick,
                                                     false);
    // The client brings in its armies as soon as the battle is open. The host does so after the
    // last army is handed over, but both go through DeployCombatArmies and so use the same order.
    DeployCombatArmies(b.m_iCombat);
}

void cMessageSystemMultiplayer::GameServerMessageCombatArmy(int32_t combat, int32_t army)
{
    // There may be no client game on this machine, and then there is nobody to notify.
    if (g_pClientGame)
        g_pClientGame->NotifyCombatArmy(combat, army);
}

void cMessageSystemMultiplayer::GameServerMessageArmyJoinsBattle(int32_t combat, int32_t army)
{
    // Adds a single army at once. The opening armies come through DeployCombatArmies instead,
    // where their order is fixed.
    GetServerGame().ProcessMessageArmyJoinsBattle(combat, army);
}

// The host hands the combat's armies to its battle one by one, in the order
// they came to the combat, which a client's copy of the combat need not share:
// the armies enter once the last is handed over, in the order of their IDs.
void cMessageSystemMultiplayer::GameServerMessageArmyLeavesCombat(int32_t /*army*/, int32_t combat)
{
    using D = cServerResourceBattleData;
    const D* data = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(combat) : nullptr;
    if (!data)
        return;
    // A single attacking army not yet handed over ends the call, and the call for the last one
    // gets through. With three attacking armies the first two calls do nothing and the third
    // deploys. Armies without the attacking flag are not waited for.
    for (int32_t i = 0; i < data->GetArmyCount(); ++i)
        if (const cServerResourceArmyData* a = data->GetArmy(i);
            a && (a->m_uFlags & D::ARMY_ATTACKING) && !(a->m_uFlags & D::ARMY_HANDED_TO_BATTLE))
            return;
    DeployCombatArmies(combat);
}

void cMessageSystemMultiplayer::DeployCombatArmies(int32_t combat)
{
    using D = cServerResourceBattleData;
    D* data = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(combat) : nullptr;
    // The tactical battle has to be open before an army can enter it, so a call made too early
    // does nothing.
    if (!data || !data->GetTacticalBattle())
        return;
    // The IDs are gathered before the first army joins, so joining cannot disturb the walk through
    // the combat's list. Armies already marked as deployed are left out and do not enter twice.
    std::vector<int32_t> armies;
    for (int32_t i = 0; i < data->GetArmyCount(); ++i)
        if (const cServerResourceArmyData* a = data->GetArmy(i); a && !(a->m_uFlags & D::ARMY_DEPLOYED))
            armies.push_back(a->GetID());
    // The ID is the one order each machine can work out alone. If the host's combat lists 42, 7,
    // 19 and a client's 19, 42, 7, both enter them as 7, 19, 42. Without the sort the battles
    // could number their companies differently, and orders naming a company would reach the wrong
    // one.
    std::sort(armies.begin(), armies.end());
    for (int32_t army : armies)
        GetServerGame().ProcessMessageArmyJoinsBattle(combat, army);
}

// ---------------------------------------------------------------------------
// ratings and relations

namespace
{
// One bit of the game's debug flags. The agreement log lines on both server and client depend on
// it, so normally no text is written.
constexpr uint32_t kAgreementsLogFlag = 0x100000;
bool AgreementsLogOn() { return (gGame.m_uDebugFlags & kAgreementsLogFlag) != 0; }
}

void cMessageSystemMultiplayerServer::GameServerMessageRatingChanged(int32_t player, int32_t type, int32_t level,
                                                                    int32_t value)
{
    // The rating is sent to the clients for any player, as each machine keeps the ratings of all
    // houses. The host's own handling follows even without clients.
    if (MayNotify())
        Session().SendRatingChanged(Session().m_pClientConnections, player, type, level, value);
    m_Local.GameServerMessageRatingChanged(player, type, level, value);
}

void cMessageSystemMultiplayerServer::GameServerMessageRelationshipChanged(int32_t from, int32_t to,
                                                                          int32_t relationship)
{
    if (AgreementsLogOn())
        LogPrintf(u"Agreements_debug.txt", u"a",
                  u"Server sends to clients updating relationship iFromID = %d iToID = %d iRelationship = %d \n", from,
                  to, relationship);
    // Sent even before the start sign, since relations set up beforehand must reach the clients
    // too. The host needs no further step here, as the function only passes on a change.
    if (Session().m_pClientConnections)
        Session().SendRelationshipChanged(Session().m_pClientConnections, from, to, relationship);
}

void cMessageSystemMultiplayerClient::ClientProcessRatingChanged(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // Player and value come as unsigned bytes, type and level as 32 bits. The names must stay in
    // this order, as each declaration reads the next field.
    const int32_t player = U8(in), type = S32(in), level = S32(in), value = U8(in);
    if (AgreementsLogOn())
        LogPrintf(u"Agreements_debug.txt", u"a", u"Client updates rating iPlayerID = %d eType = %d iNewLevel = %d \n",
                  player, type, level);
    // The stored rating is updated before the notice below, so whatever the notice leads to
    // already finds the new level. Without a rating system or an entry for the house, only the
    // notice is given.
    if (gGame.m_pRatingSystem)
        if (cHouseRatings* ratings = gGame.m_pRatingSystem->GetHouseRatings(player))
            ratings->SetRatingLevel(type, level, false);
    // The temporary single-player system gives the client the same local handling that m_Local
    // gives the host.
    cMessageSystemSinglePlayer().GameServerMessageRatingChanged(player, type, level, value);
}

void cMessageSystemMultiplayerClient::ClientProcessRelationshipChanged(const cNetMessage& message)
{
    cByteReader in = Fields(message);
    // Both houses are read as unsigned bytes, so no value here can mean "none". The relation is
    // one-way, from the first house to the second, as the two numbers are passed on in that order.
    const int32_t from = U8(in), to = U8(in), relationship = S32(in);
    // The table's own client step logs the change.
    GetPoliticalRelationships().ClientSetRelation(from, to, relationship);
}
