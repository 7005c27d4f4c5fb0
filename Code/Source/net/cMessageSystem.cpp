/*
 * Plays the message system's part when the server game runs in the same process: nothing is sent,
 * calls go straight to their receiver. Most requests end in a ProcessMessage handler of the server
 * game and hand back its result, while a few change the player or vassal data or the interface
 * directly. Notifications mostly go the other way, to g_pClientGame, and are dropped while there
 * is none. Some are filtered so that only the local player gets them. Because everything happens
 * inside the call, a handler's effects are already in place when the caller goes on.
 */
#include "net/cMessageSystem.h"
#include "battle/cServerBattle.h"
#include "core/RandomGenerator.h"

#include "client/cClientGame.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerShipList.h"
#include "shell/util_Game.h"

namespace
{
// The vassal now on the parcel, -1 when none (or no such parcel).
int32_t MsVassalOnParcel(const cServerGame& server, int32_t parcel)
{
    const cServerResourceParcel* p = server.GetResourceLevel().m_Parcels.GetParcel(parcel);
    return p ? p->GetVassal() : -1;
}

// The first test keeps an event for no player from counting as local even when the user's own ID
// is negative.
bool MsIsLocalPlayer(int32_t player) { return player >= 0 && player == gGame.m_User.m_iPlayerID; }
}

void cMessageSystem::Destroy(bool bFree)
{
    // With bFree set, the object must have come from new, and the caller must not touch it
    // afterwards. Without it, this call does nothing.
    if (bFree)
        delete this;
}

// A null server selects the one from GetServerGame(), so m_pServer is set in either case. The
// server is only pointed to, not owned.
cMessageSystemSinglePlayer::cMessageSystemSinglePlayer(cServerGame* pServer)
    : m_pServer(pServer ? pServer : &GetServerGame())
{
}

// ---- session

void cMessageSystemSinglePlayer::SendChatMessage(const char16_t* text, int32_t, int32_t)
{
    // Message type and slot have no use here, as the text goes to the local chat dialog. Null is
    // tested before the first character is read, and an empty text adds no line.
    if (text && *text)
        GetChatDialogSystem().AddMessage(0, text);
}

bool cMessageSystemSinglePlayer::WaitForAllReady()
{
    // There is no other machine to wait for, so the answer is an immediate yes. The flag is set as
    // well, for code that looks at it instead of the result.
    m_bAllReady = 1;
    return true;
}

// ---- requests: straight to the server game's handler, arguments in order

int32_t cMessageSystemSinglePlayer::RequestAssignVassal(int32_t player, int32_t parcel, int32_t vassal)
{
    // Vassal -1 means that the parcel's present vassal is to be taken away.
    const bool removal = vassal == -1;
    // For a removal the vassal must be looked up before the server handles the request, since the
    // parcel may no longer hold him afterwards. Example: vassal 7 sits on parcel 12 and the
    // request says -1; concerned becomes 7, and the client game is told about 7 rather than -1.
    const int32_t concerned = removal ? MsVassalOnParcel(Server(), parcel) : vassal;
    const int32_t result = Server().ProcessMessageAssignVassal(player, parcel, vassal);
    // The client game is told whatever the result was; it receives the result and can tell a
    // refusal from a success.
    if (g_pClientGame)
        g_pClientGame->NotifyVassalAction(player, parcel, concerned, result, removal);
    return result;
}

// The handler runs inside this call, so the result describes what has already been done or
// refused. The plain forwarding requests below work the same way and check nothing themselves; the
// handler has to judge the IDs.
bool cMessageSystemSinglePlayer::RequestArmyMove(int32_t army, int32_t x, int32_t y)
{
    return Server().ProcessMessageArmyMove(army, x, y);
}

bool cMessageSystemSinglePlayer::RequestArmyAttackArmy(int32_t army, int32_t target)
{
    return Server().ProcessMessageArmyAttackArmy(army, target);
}

bool cMessageSystemSinglePlayer::RequestArmyMerge(int32_t army, int32_t other)
{
    return Server().ProcessMessageArmyMerge(army, other);
}

bool cMessageSystemSinglePlayer::RequestArmyMoveToParcel(int32_t army, int32_t parcel)
{
    return Server().ProcessMessageArmyMoveToParcel(army, parcel);
}

bool cMessageSystemSinglePlayer::RequestArmyAttackParcel(int32_t army, int32_t parcel)
{
    return Server().ProcessMessageArmyAttackParcel(army, parcel);
}

// One x, y pair goes with the whole array of count parcels, whereas ServerCallToArms passes a
// single parcel. The count comes before the array here.
void cMessageSystemSinglePlayer::RequestBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y)
{
    Server().ProcessMessageBatchCallToArms(count, parcels, x, y);
}

bool cMessageSystemSinglePlayer::RequestArmySplit(int32_t army) { return Server().ProcessMessageArmySplit(army); }

// The array comes before its count, the reverse of RequestBatchCallToArms.
void cMessageSystemSinglePlayer::RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count)
{
    Server().ProcessMessageArmyDetachKnights(army, vassals, count);
}

bool cMessageSystemSinglePlayer::RequestArmyRaze(int32_t army, int32_t parcel)
{
    return Server().ProcessMessageArmyRaze(army, parcel);
}

bool cMessageSystemSinglePlayer::RequestArmySeaTravelToParcel(int32_t army, int32_t parcel)
{
    return Server().ProcessMessageArmySeaTravelToParcel(army, parcel);
}

// Takes the same arguments as RequestArmySeaTravelToParcel but goes to a different handler, so the
// two cannot stand in for each other.
bool cMessageSystemSinglePlayer::RequestShipToParcel(int32_t army, int32_t parcel)
{
    return Server().ProcessMessageShipToParcel(army, parcel);
}

bool cMessageSystemSinglePlayer::RequestArmySeaTravelTo(int32_t army, int32_t x, int32_t y)
{
    return Server().ProcessMessageArmySeaTravelTo(army, x, y);
}

// The vassal stands between the second and the third target. All six arguments are plain integers,
// so the compiler does not notice two that are swapped.
void cMessageSystemSinglePlayer::RequestSelectMercenaryTarget(int32_t player, int32_t target1, int32_t target2,
                                                              int32_t vassal, int32_t target3, int32_t extra)
{
    Server().ProcessMessageSelectMercenaryTarget(player, target1, target2, vassal, target3, extra);
}

void cMessageSystemSinglePlayer::RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary)
{
    Server().ProcessMessageHireMercenary(player, parcel, mercenary);
}

// The mercenary comes first and the player second, while RequestHireMercenary begins with the
// player.
void cMessageSystemSinglePlayer::RequestReleaseMercenary(int32_t mercenary, int32_t player)
{
    Server().ProcessMessageReleaseMercenary(mercenary, player);
}

// Hands back the army record pointer that the handler returned, not a success flag. Nothing is
// copied here, so a caller that writes through it changes the handler's record.
cServerResourceArmyData* cMessageSystemSinglePlayer::RequestSetArmyAIControl(int32_t army, int32_t control)
{
    return Server().ProcessMessageSetArmyAIControl(army, control);
}

bool cMessageSystemSinglePlayer::RequestArmyForcedMarch(int32_t army, bool on)
{
    return Server().ProcessMessageArmyForcedMarch(army, on);
}

bool cMessageSystemSinglePlayer::RequestArmyPillage(int32_t army, bool on)
{
    return Server().ProcessMessageArmyPillage(army, on);
}

bool cMessageSystemSinglePlayer::RequestStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost)
{
    return Server().ProcessMessageStartCastleConstruction(parcel, layout, cost);
}

void cMessageSystemSinglePlayer::RequestCastleRepair(int32_t parcel)
{
    // The dialog opens at once here; a client asks the server first.
    gGame.m_User.m_pResourceInterface->OpenCastleRepairDialog(parcel);
    // The list is filled for the same parcel once the dialog has been opened. This request works
    // on the user's interface only and does not call the server game.
    gGame.m_User.m_pResourceInterface->FillCastleUpgradeList(parcel);
}

int32_t cMessageSystemSinglePlayer::RequestProposeAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to,
                                                            int32_t ignored, int32_t value1, int32_t value2,
                                                            int32_t value3)
{
    // The argument named ignored is still handed on in its place, so it cannot be dropped without
    // shifting the ones after it. The handler's last argument is fixed at 0 here.
    return Server().ProcessMessageProposeAgreement(agreement, type, from, to, ignored, value1, value2, value3, 0);
}

void cMessageSystemSinglePlayer::RequestConfirmPendingPlayer(int32_t player, int32_t claims)
{
    Server().ProcessMessagePendingPlayer(player, claims);
}

int32_t cMessageSystemSinglePlayer::RequestAgreementResponse(int32_t agreement, int32_t accept)
{
    return Server().ProcessMessageAgreementResponse(agreement, accept);
}

// Writes straight into the player's table without asking the server game. Only this player's entry
// for the other house changes, not the opposite one. An unknown player, or a house outside 0 to
// kHouses - 1, changes nothing.
void cMessageSystemSinglePlayer::RequestSetDisposition(int32_t player, int32_t other, int32_t value)
{
    cPlayer* p = gGame.GetPlayer(player);
    if (p && other >= 0 && other < cPlayer::kHouses)
        p->m_Dispositions[other] = value;
}

// The 16 in the parameter is not checked by the compiler, because an array parameter is only a
// pointer in C++. The caller must supply 16 values; a null array or an unknown player leaves the
// modes as they are.
void cMessageSystemSinglePlayer::RequestSetFightingModes(int32_t player, const int32_t modes[16])
{
    if (cPlayer* p = gGame.GetPlayer(player); p && modes)
        p->SetFightingModes(modes);
}

// The vassal keeps his old player unless the vassal system exists, the vassal is found and the new
// ID belongs to an existing player.
void cMessageSystemSinglePlayer::RequestSetVassalPlayer(int32_t vassal, int32_t player)
{
    cVassal* v = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassal) : nullptr;
    if (v && gGame.GetPlayer(player))
        v->SetPlayerID(player);
}

// ---- ransom

void cMessageSystemSinglePlayer::GameServerMessageRansomCaptor(int32_t negotiation, int32_t captor, int32_t captive,
                                                               const int32_t* knights, int32_t count)
{
    // The negotiation ID ties the ransom calls together: the two notifications for captor and
    // captive go to the client game, and the choice and the answer go to the server game. Without
    // a client game the notification is simply dropped.
    if (g_pClientGame)
        g_pClientGame->NotifyRansomCaptor(negotiation, captor, captive, knights, count);
}

bool cMessageSystemSinglePlayer::RequestRansomChoice(int32_t negotiation, int32_t value, const int32_t* knights,
                                                     int32_t count)
{
    return Server().ProcessMessageRansomChoice(negotiation, value, knights, count);
}

void cMessageSystemSinglePlayer::GameServerMessageRansomCaptive(int32_t negotiation, int32_t captor, int32_t captive,
                                                                const int32_t* knights, int32_t count)
{
    if (g_pClientGame)
        g_pClientGame->NotifyRansomCaptive(negotiation, captor, captive, knights, count);
}

void cMessageSystemSinglePlayer::RequestRansomAnswer(int32_t negotiation, int32_t value, const int32_t* knights,
                                                     int32_t count)
{
    Server().ProcessMessageRansomAnswer(negotiation, value, knights, count);
}

// ---- notifications

void cMessageSystemSinglePlayer::GameServerMessageCreateArmy(int32_t army, int32_t owner, const float position[3])
{
    if (g_pClientGame)
        g_pClientGame->NotifyArmyCreated(army, owner, position);
}

// The army leaves the user's selection before its object is removed, so that the selection does
// not keep an army that is gone. Both steps run with or without a client game.
void cMessageSystemSinglePlayer::GameServerMessageResourceRemoveArmy(int32_t player, int32_t army)
{
    gGame.m_User.RemoveSelectedArmy(player, army);
    Server().GetResourceLevel().m_Armies.ServerRemoveArmyObject(army);
}

void cMessageSystemSinglePlayer::GameServerMessageArmyAboardShip(int32_t army, int32_t ship)
{
    // The ship list wants the ship first and the army second, the reverse of this method's
    // parameters.
    if (g_pServerShipList)
        g_pServerShipList->ShowArmyAboard(ship, army);
}

// This is more than a notice: it runs the full request, so the server game carries out the
// assignment and the client game is told. Vassal -1 therefore counts as a removal here too.
int32_t cMessageSystemSinglePlayer::GameServerMessageVassalAssigned(int32_t player, int32_t parcel, int32_t vassal)
{
    return RequestAssignVassal(player, parcel, vassal);
}

void cMessageSystemSinglePlayer::GameServerMessageCreateShip(int32_t ship, int32_t owner, int32_t value,
                                                             const float position[3])
{
    if (g_pClientGame)
        g_pClientGame->NotifyShipCreated(ship, owner, value, position);
}

void cMessageSystemSinglePlayer::GameServerMessageRemoveEmptyParcelShip(int32_t parcel)
{
    // Needs the server's ship list rather than the client game; without the list nothing happens.
    if (g_pServerShipList)
        g_pServerShipList->RemoveEmptyParcelShip(parcel, true);
}

// ---- the server side's direct orders

void cMessageSystemSinglePlayer::ServerCallToArms(int32_t parcel, int32_t x, int32_t y)
{
    Server().ProcessMessageCallToArms(parcel, x, y);
}

// This and the four orders below use the same handlers as the Request methods of matching name, so
// a change to one of those handlers affects both ways in.
bool cMessageSystemSinglePlayer::ServerArmyAttackParcel(int32_t army, int32_t parcel)
{
    return Server().ProcessMessageArmyAttackParcel(army, parcel);
}

bool cMessageSystemSinglePlayer::ServerArmyAttackArmy(int32_t army, int32_t target)
{
    return Server().ProcessMessageArmyAttackArmy(army, target);
}

bool cMessageSystemSinglePlayer::ServerArmyMerge(int32_t army, int32_t other)
{
    return Server().ProcessMessageArmyMerge(army, other);
}

bool cMessageSystemSinglePlayer::ServerArmyMoveToParcel(int32_t army, int32_t parcel)
{
    return Server().ProcessMessageArmyMoveToParcel(army, parcel);
}

bool cMessageSystemSinglePlayer::ServerArmyMove(int32_t army, int32_t x, int32_t y)
{
    return Server().ProcessMessageArmyMove(army, x, y);
}

// ---- notifications to the client game

#define MS_PRESENT(call)                                                                                             \
    do {                                                                                                             \
        if (g_pClientGame)                                                                                           \
            g_pClientGame->call;                                                                                     \
    } while (0)

void cMessageSystemSinglePlayer::GameServerMessageCombatArmy(int32_t combat, int32_t army)
{
    // MS_PRESENT does not even evaluate the arguments when there is no client game. They must
    // therefore not contain work that has to happen in any case.
    MS_PRESENT(NotifyCombatArmy(combat, army));
}

void cMessageSystemSinglePlayer::GameServerMessageArmyJoinsBattle(int32_t combat, int32_t army)
{
    // The server's own deployment: with or without a client game shown.
    Server().ProcessMessageArmyJoinsBattle(combat, army);
}

void cMessageSystemSinglePlayer::GameServerMessageArmyLeavesCombat(int32_t army, int32_t combat)
{
    // The parameters arrive as army, combat and are turned round to combat, army for the call. It
    // ends in the server's handler, so it does not depend on a client game.
    GameServerMessageArmyJoinsBattle(combat, army);
}

void cMessageSystemSinglePlayer::GameServerMessageCombatNews(int32_t player, int32_t combat, int32_t news)
{
    MS_PRESENT(NotifyCombatNews(player, combat, news));
}

void cMessageSystemSinglePlayer::GameServerMessageGameEnd(int32_t winner, int32_t endCode)
{
    // The end of the game is shown through the client's battle end notice, whose middle argument
    // is fixed at 0. GameServerMessageScenarioEnd has a notice of its own.
    MS_PRESENT(NotifyBattleEnd(winner, 0, endCode));
}

void cMessageSystemSinglePlayer::GameServerMessagePlayerDefeated(int32_t player, int32_t value)
{
    MS_PRESENT(NotifyPlayerDefeated(player, 0, value));
}

void cMessageSystemSinglePlayer::GameServerMessageKingdomOwner(int32_t kingdom, int32_t owner, int32_t previous)
{
    MS_PRESENT(NotifyKingdomOwner(kingdom, owner, previous));
}

void cMessageSystemSinglePlayer::GameServerMessageGameCallback53(int32_t player)
{
    MS_PRESENT(NotifyGameCallback53(player));
}

void cMessageSystemSinglePlayer::GameServerMessageScenarioEnd(int32_t winner) { MS_PRESENT(NotifyScenarioEnd(winner)); }

void cMessageSystemSinglePlayer::GameServerMessageMercenaryButton(int32_t player, int32_t parcel, int32_t other,
                                                                  int32_t otherParcel)
{
    MS_PRESENT(NotifyMercenaryButton(player, parcel, other, otherParcel));
}

void cMessageSystemSinglePlayer::GameServerMessageRegionVassals(int32_t region, int32_t player, int32_t value)
{
    MS_PRESENT(NotifyRegionVassals(region, player, value));
}

void cMessageSystemSinglePlayer::GameServerMessageVassalLeaving(int32_t player, int32_t vassal)
{
    MS_PRESENT(NotifyVassalLeaving(player, vassal));
}

void cMessageSystemSinglePlayer::GameServerMessageGainedVassals(int32_t player, const int32_t* vassals, int32_t count)
{
    // The array is passed on as a pointer together with its count, so it must stay valid for the
    // whole call.
    MS_PRESENT(NotifyGainedVassals(player, vassals, count));
}

void cMessageSystemSinglePlayer::GameServerMessageVassalAvailable(int32_t player, int32_t vassal)
{
    MS_PRESENT(NotifyVassalAvailable(player, vassal));
}

void cMessageSystemSinglePlayer::GameServerMessageRemoveKnightsFromRansomUI(int32_t knight)
{
    // The knight is removed in two places, from the user's own ransom data and from the offers
    // held by the resource interface. Both must be done, or one would still name him. Neither step
    // looks at g_pClientGame.
    gGame.m_User.RemoveRansomKnight(knight);
    gGame.m_User.m_pResourceInterface->RemoveKnightFromRansomOffers(knight);
}

void cMessageSystemSinglePlayer::GameServerMessagePaidRansom(int32_t player, int32_t other, int32_t amount,
                                                             const int32_t* knights, int32_t count)
{
    MS_PRESENT(NotifyPaidRansom(player, other, amount, knights, count));
}

void cMessageSystemSinglePlayer::GameServerMessageCantPayRansom(int32_t player, int32_t knight)
{
    MS_PRESENT(NotifyCantPayRansom(player, knight));
}

void cMessageSystemSinglePlayer::GameServerMessageKnightExecuted(int32_t player, int32_t other, int32_t knight)
{
    MS_PRESENT(NotifyKnightExecuted(player, other, knight));
}

void cMessageSystemSinglePlayer::GameServerMessageReleaseCapturedVassal(int32_t vassal, int32_t player)
{
    // The parameters are vassal, player, but the client game wants the player first. Both are
    // integers, so a wrong order would compile.
    MS_PRESENT(NotifyReleaseCapturedVassal(player, vassal));
}

// A knight back with a house (reparented, home, or to the unassigned pool)
// shows as a vassal available to it.
void cMessageSystemSinglePlayer::GameServerMessageKnightReparented(int32_t player, int32_t other, int32_t knight)
{
    MS_PRESENT(NotifyKnightReparented(player, other, knight));
}

void cMessageSystemSinglePlayer::GameServerMessageKnightReturnedHome(int32_t player, int32_t other, int32_t knight)
{
    MS_PRESENT(NotifyKnightReturnedHome(player, other, knight));
}

void cMessageSystemSinglePlayer::GameServerMessageKnightReturnedToUnassigned(int32_t player, int32_t, int32_t knight)
{
    // Uses the same notice as GameServerMessageVassalAvailable, so the client game cannot tell the
    // two cases apart. The second parameter is not passed on.
    MS_PRESENT(NotifyVassalAvailable(player, knight));
}

void cMessageSystemSinglePlayer::GameServerMessageNoMoneyToUpgradeCastle(int32_t player, int32_t parcel)
{
    MS_PRESENT(NotifyNoMoneyToUpgradeCastle(player, parcel));
}

void cMessageSystemSinglePlayer::GameServerMessageUpgradeCastleDone(int32_t player, int32_t parcel)
{
    MS_PRESENT(NotifyUpgradeCastleDone(player, parcel));
}

void cMessageSystemSinglePlayer::GameServerMessageSelectArmy(int32_t player, int32_t army)
{
    // A selection belongs to the user at this machine, so an order for another player is dropped
    // instead of changing what the local user has selected.
    if (MsIsLocalPlayer(player))
        gGame.m_User.SelectArmy(player, army);
}

void cMessageSystemSinglePlayer::GameServerMessageReplaceRetainer(int32_t player, int32_t target1, int32_t target2,
                                                                  int32_t vassal, int32_t record, int32_t target3)
{
    // Here the record comes before the third target, whereas RequestSelectMercenaryTarget has its
    // extra value after it. Check the order when values are carried from one call to the other.
    MS_PRESENT(NotifyReplaceRetainer(player, target1, target2, vassal, record, target3));
}

void cMessageSystemSinglePlayer::GameServerMessageAgentReport(int32_t player, int32_t region, int32_t kind,
                                                              int32_t value1, int32_t value2)
{
    MS_PRESENT(NotifyAgentReport(player, region, kind, value1, value2));
}

void cMessageSystemSinglePlayer::GameServerMessageCastleUnderAttack(int32_t kind, int32_t, const float*, int32_t parcel)
{
    // Only the kind and the parcel reach the client game; the second argument and the position are
    // not used.
    MS_PRESENT(NotifyCastleUnderAttack(kind, parcel));
}

void cMessageSystemSinglePlayer::GameServerMessageOverwhelmingArmyEnterParcel(int32_t army, int32_t parcel,
                                                                            int32_t owner)
{
    MS_PRESENT(NotifyOverwhelmingArmy(army, parcel, owner));
}

void cMessageSystemSinglePlayer::GameServerMessagePostBattleInfo(int32_t player, const int32_t* entries,
                                                                 int32_t count, int32_t value)
{
    // The do/while form of MS_PRESENT makes it one statement, so it can stand under this if
    // without braces. The news goes out only when the player is local and a client game exists.
    if (MsIsLocalPlayer(player))
        MS_PRESENT(NotifyPostBattleInfo(player, entries, count, value));
}

void cMessageSystemSinglePlayer::GameServerMessageRansomDialog(int32_t, int32_t negotiation)
{
    // The negotiation's time ran out.
    gGame.m_User.OpenRansomDialog(negotiation);
    // The dialog is opened for the negotiation first, then its offer is marked as timed out. Both
    // calls act on the user's interface directly, without the client game.
    gGame.m_User.m_pResourceInterface->MarkRansomOfferTimedOut(negotiation);
}

void cMessageSystemSinglePlayer::GameServerMessageRatingChanged(int32_t player, int32_t type, int32_t level,
                                                                int32_t value)
{
    MS_PRESENT(NotifyRatingChanged(player, type, level, value));
}

// Battle news reaches only the local player; a battle's ID is the news's
// message category.
void cMessageSystemSinglePlayer::GameServerMessageWallsBreached(int32_t player, int32_t battle, int32_t object,
                                                                int32_t other)
{
    // The client game takes the battle before the player, the reverse of the parameters here.
    if (MsIsLocalPlayer(player))
        MS_PRESENT(NotifyWallsBreached(battle, player, object, other));
}

void cMessageSystemSinglePlayer::GameServerMessageSurrender(int32_t player, int32_t battle, int32_t vassal,
                                                            int32_t unitType, float x, float y)
{
    // The player serves only as the filter and is not handed on, since the receiver is known to be
    // the local one. The rout and death notices below do the same.
    if (MsIsLocalPlayer(player))
        MS_PRESENT(NotifyCompanySurrender(battle, vassal, unitType, x, y));
}

void cMessageSystemSinglePlayer::GameServerMessageRout(int32_t player, int32_t battle, int32_t vassal,
                                                       int32_t unitType, float x, float y)
{
    if (MsIsLocalPlayer(player))
        MS_PRESENT(NotifyCompanyRout(battle, vassal, unitType, x, y));
}

void cMessageSystemSinglePlayer::GameServerMessageCompanyDied(int32_t player, int32_t battle, int32_t vassal,
                                                              int32_t unitType, float x, float y)
{
    if (MsIsLocalPlayer(player))
        MS_PRESENT(NotifyCompanyDied(battle, vassal, unitType, x, y));
}

void cMessageSystemSinglePlayer::GameServerMessageKnightDied(int32_t player, int32_t battle, int32_t vassal,
                                                             int32_t unitType, bool knight, float x, float y)
{
    // The knight flag travels beside the unit type as a value of its own, so the client game need
    // not work it out from the type.
    if (MsIsLocalPlayer(player))
        MS_PRESENT(NotifyKnightDied(battle, vassal, unitType, knight, x, y));
}

void cMessageSystemSinglePlayer::GameServerMessageBattleNews(int32_t player, int32_t battle, int32_t value)
{
    // Unlike the notice about breached walls, this one takes the player first and the battle
    // second.
    if (MsIsLocalPlayer(player))
        MS_PRESENT(NotifyBattleNews(player, battle, value));
}

void cMessageSystemSinglePlayer::GameServerMessageEvent(const cUIMessageEvent& event)
{
    // The event goes to the interface's message system without a test for the local player or a
    // client game, so any such choice has to be made before the call or by the receiver.
    cUIMessageSystem::Get().PostEventMessage(event);
}

#undef MS_PRESENT
