// The request and notification hub between the client side (interface, client
// game, path finder results) and the authoritative server side (server game,
// parcels, armies, tactical battles). Exactly one message system is current,
// owned by the game object (cGame::GetMessageSystem); callers reach it through
// the game object at the moment of the call and never keep the pointer.
//
// The 307 virtual operations below are numbered from 0 in the order they are
// declared, and everyone (the network dispatcher included) addresses them by
// those numbers: never insert, remove or reorder an operation. The destructor
// and the few operations outside the table come after operation 306.
//
// Families, in slot order:
//    0-3    frame and state            4-14   session
//   15-25   local player setup        26-50   chat display, received setup messages
//   51-52   battle hooks (no effect)  53-66   battle orders
//   67-68   battle grid               69-82   received battle orders
//   83-110  requests of a house       111-118 ransom negotiation
//  119      resource-level update of one server tick
//  120-130, 137-201 notifications of server changes
//  131-136  orders the server side gives directly (AI, scripts)
//  202      server state broadcast    203-306 receive operations
//
// Arguments: player, army, ship, knight (vassal), company, object, combat and
// battle IDs are 32-bit signed; a parcel ID is 0..499; texts are UTF-16 and
// zero-terminated; a tick is a value of the server game's tick counter. An
// operation without effect in a variant takes and ignores its arguments: the
// bodies here are that "no effect" (a request answers false, 0 or null).
// Nothing reports a failure; a request answers what the server game's handler
// answered, in single player and on the host.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "net/cNetMessage.h"

class cBaseMap;
class cKnight;
class cServerBattle;
class cUnitType;
class cServerBattleCompany;
class cServerGame;
class cServerCombatMap;
class cServerResourceArmyData;
class cServerResourceMobileObjectData;
struct cUIMessageEvent;

class cMessageSystem
{
public:
    cMessageSystem() = default;
    cMessageSystem(const cMessageSystem&) = delete;
    cMessageSystem& operator=(const cMessageSystem&) = delete;

    // ---- 0-3 frame and state
    // Shuts the variant's connections down; deletes the object when bFree.
    virtual void Destroy(bool bFree);
    virtual bool IsMultiplayer() const = 0;
    virtual bool IsServer() const = 0;
    // Once a frame before the ticks, and again after every tick.
    virtual void Update() {}

    // ---- 4-14 session
    virtual bool StartDiscovery() { return true; }
    virtual bool PollDiscovery() { return true; }
    virtual bool OpenConnection() { return true; }
    virtual bool PollConnection(int32_t& /*status*/) { return true; }
    virtual void StopListening() {}
    // recipient kind: 1 allies, 2 others, 5 private to the target slot (-1 none).
    virtual void SendChatMessage(const char16_t* /*text*/, int32_t /*recipientKind*/, int32_t /*targetSlot*/) {}
    virtual void AdvanceAllToPlayerSetup() {}
    virtual void StartGameForAll() {}
    // A game start: BeginWaitForAllReady once, then WaitForAllReady until it answers true.
    virtual void BeginWaitForAllReady() {}
    virtual bool WaitForAllReady() { return false; }
    virtual void ProcessScreenChanges() {}

    // ---- 15-25 local player setup
    virtual void SetLocalPlayerName(const char16_t* /*name*/) {}
    virtual void SetLocalPlayerReady(bool /*ready*/) {}
    // The setup position (house) the local player takes, -1 to leave it.
    virtual void ChooseSetupPosition(int32_t /*position*/) {}
    virtual void RequestNextColor() {}
    virtual void RequestPrevColor() {}
    virtual void RequestNextPattern() {}
    virtual void RequestPrevPattern() {}
    virtual void RequestNextPortrait() {}
    virtual void RequestPrevPortrait() {}
    virtual void RequestNextTrim() {}
    virtual void RequestPrevTrim() {}

    // ---- 26-50 chat display and received session and setup messages
    virtual void ShowChatMessage(int32_t /*senderSlot*/, const char16_t* /*text*/, int32_t /*recipientKind*/,
                                 int32_t /*targetSlot*/)
    {
    }
    virtual void ClientProcessLocalPlayer(int32_t /*player*/) {}
    virtual void ClientProcessAdvanceToPlayerSetup() {}
    virtual void ClientProcessStartGame() {}
    virtual void ClientProcessGameSettings(uint16_t /*value*/) {}
    virtual void OnSendBacklogStarted() {}
    virtual void OnSendBacklogCleared() {}
    virtual void OnConnectionLost(NetConnection* /*connection*/) {}
    virtual void ProcessPlayerName(const char16_t* /*name*/, int32_t /*slot*/) {}
    virtual void ProcessPlayerReady(bool /*ready*/, int32_t /*slot*/) {}
    virtual void ClientProcessPlayerPosition(int32_t /*slot*/, int32_t /*position*/) {}
    virtual void ServerProcessPositionRequest(int32_t /*slot*/, int32_t /*position*/) {}
    virtual void ClientProcessPositionGranted(int32_t /*slot*/, int32_t /*position*/) {}
    virtual void ServerProcessNextColor(int32_t /*slot*/) {}
    virtual void ServerProcessPrevColor(int32_t /*slot*/) {}
    virtual void ClientProcessColor(int32_t /*slot*/, int32_t /*color*/) {}
    virtual void ServerProcessNextPattern(int32_t /*slot*/) {}
    virtual void ServerProcessPrevPattern(int32_t /*slot*/) {}
    virtual void ClientProcessPattern(int32_t /*slot*/, int32_t /*pattern*/) {}
    virtual void ServerProcessNextPortrait(int32_t /*slot*/) {}
    virtual void ServerProcessPrevPortrait(int32_t /*slot*/) {}
    virtual void ClientProcessPortrait(int32_t /*slot*/, int32_t /*portrait*/) {}
    virtual void ServerProcessNextTrim(int32_t /*slot*/) {}
    virtual void ServerProcessPrevTrim(int32_t /*slot*/) {}
    virtual void ClientProcessTrim(int32_t /*slot*/, int32_t /*trim*/) {}

    // ---- 51-52 battle hooks (no effect in any variant)
    virtual void OnBattleCompanyEvent(int32_t /*a*/, int32_t /*b*/) {}
    virtual void OnBattleTick(int32_t /*value*/) {}

    // ---- 53-66 battle orders: battle, then company (where it concerns one)
    // The gatehouse of the battle opens or closes ten ticks from now.
    virtual void RequestGateCommand(int32_t battle, int32_t gatehouse);
    // target point, facing (16.16 angle), request byte (the run flag), speed
    virtual void RequestMoveCompany(int32_t /*battle*/, int32_t /*company*/, const float /*target*/[2],
                                    int32_t /*facing*/, uint8_t /*request*/, float /*speed*/)
    {
    }
    virtual void RequestEnterContainer(int32_t /*battle*/, int32_t /*company*/, int32_t /*object*/) {}
    virtual void RequestAttackCompany(int32_t /*battle*/, int32_t /*company*/, int32_t /*target*/) {}
    virtual void RequestAttackObject(int32_t /*battle*/, int32_t /*company*/, int32_t /*target*/) {}
    virtual void RequestChangeFormation(int32_t /*battle*/, int32_t /*company*/, int32_t /*formation*/) {}
    virtual void RequestSetMeleeMode(int32_t /*battle*/, int32_t /*company*/, int32_t /*mode*/) {}
    virtual void RequestAttack(int32_t /*battle*/, int32_t /*company*/) {}
    virtual void RequestToggleKnightPosition(int32_t /*battle*/, int32_t /*company*/) {}
    virtual void RequestWithdrawOrSurrender(int32_t /*battle*/, int32_t /*player*/, bool /*surrender*/) {}
    virtual void RequestPlayerPresence(int32_t /*player*/, int32_t /*kind*/, int32_t /*battle*/) {}
    virtual void RequestFillMoat(int32_t /*battle*/, int32_t /*company*/, const float /*target*/[2]) {}
    virtual void RequestHold(int32_t /*battle*/, int32_t /*company*/) {}
    virtual void RequestCharge(int32_t /*battle*/, int32_t /*company*/) {}

    // ---- 67-68 the grid of a tactical battle: every variant builds the grid of
    // the battle of that ID (nothing when there is none) from the tiles of a map
    // or from a combat map record, and stores it as the battle's grid, not yet
    // ready. A map whose width is not 64, 128, 256 or 512 is refused with a
    // line in the messages log; a refused record is replaced by the bundled
    // "Map\Battle\Field01.qxb", which the battle is then built from.
    virtual void BuildBattleGrid(int32_t battle, cBaseMap* map);
    virtual void BuildBattleGridFromCombatMap(int32_t battle, cServerCombatMap* map);

    // ---- 69-82 received battle orders: the order's values, then its effect tick
    virtual void ReceiveGateCommand(int32_t /*battle*/, int32_t /*gate*/, int32_t /*tick*/) {}
    virtual void ReceiveMoveCompany(int32_t /*battle*/, int32_t /*company*/, const float /*target*/[2],
                                    int32_t /*facing*/, uint8_t /*request*/, float /*speed*/, int32_t /*tick*/)
    {
    }
    virtual void ReceiveEnterContainer(int32_t /*battle*/, int32_t /*company*/, int32_t /*object*/, int32_t /*tick*/) {}
    virtual void ReceiveAttackCompany(int32_t /*battle*/, int32_t /*company*/, int32_t /*target*/, int32_t /*tick*/) {}
    virtual void ReceiveAttackObject(int32_t /*battle*/, int32_t /*company*/, int32_t /*target*/, int32_t /*tick*/) {}
    virtual void ReceiveChangeFormation(int32_t /*battle*/, int32_t /*company*/, int32_t /*formation*/,
                                        int32_t /*tick*/)
    {
    }
    virtual void ReceiveSetMeleeMode(int32_t /*battle*/, int32_t /*company*/, int32_t /*mode*/, int32_t /*tick*/) {}
    virtual void ReceiveAttack(int32_t /*battle*/, int32_t /*company*/, int32_t /*tick*/) {}
    virtual void ReceiveToggleKnightPosition(int32_t /*battle*/, int32_t /*company*/, int32_t /*tick*/) {}
    virtual void ReceiveWithdrawOrSurrender(int32_t /*battle*/, int32_t /*player*/, bool /*surrender*/,
                                            int32_t /*tick*/)
    {
    }
    virtual void ReceivePlayerPresence(int32_t /*player*/, int32_t /*kind*/, int32_t /*battle*/, int32_t /*tick*/) {}
    virtual void ReceiveFillMoat(int32_t /*battle*/, int32_t /*company*/, const float /*target*/[2], int32_t /*tick*/) {}
    virtual void ReceiveHold(int32_t /*battle*/, int32_t /*company*/, int32_t /*tick*/) {}
    virtual void ReceiveCharge(int32_t /*battle*/, int32_t /*company*/, int32_t /*tick*/) {}

    // ---- 83-110 requests of a house to the server game
    // vassal -1 removes the parcel's vassal; answers the server game's code (0 made).
    virtual int32_t RequestAssignVassal(int32_t /*player*/, int32_t /*parcel*/, int32_t /*vassal*/) { return 0; }
    virtual bool RequestArmyMove(int32_t /*army*/, int32_t /*x*/, int32_t /*y*/) { return false; }
    virtual bool RequestArmyAttackArmy(int32_t /*army*/, int32_t /*target*/) { return false; }
    virtual bool RequestArmyMerge(int32_t /*army*/, int32_t /*other*/) { return false; }
    virtual bool RequestArmyMoveToParcel(int32_t /*army*/, int32_t /*parcel*/) { return false; }
    virtual bool RequestArmyAttackParcel(int32_t /*army*/, int32_t /*parcel*/) { return false; }
    // count parcel IDs, then the target tile
    virtual void RequestBatchCallToArms(int32_t /*count*/, const int32_t* /*parcels*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual bool RequestArmySplit(int32_t /*army*/) { return false; }
    virtual void RequestArmyDetachKnights(int32_t /*army*/, const int32_t* /*vassals*/, int32_t /*count*/) {}
    virtual bool RequestArmyRaze(int32_t /*army*/, int32_t /*parcel*/) { return false; }
    virtual bool RequestArmySeaTravelToParcel(int32_t /*army*/, int32_t /*parcel*/) { return false; }
    virtual bool RequestShipToParcel(int32_t /*army*/, int32_t /*parcel*/) { return false; }
    virtual bool RequestArmySeaTravelTo(int32_t /*army*/, int32_t /*x*/, int32_t /*y*/) { return false; }
    // (player, target 1, target 2, mercenary vassal ID, target 3, extra)
    virtual void RequestSelectMercenaryTarget(int32_t /*player*/, int32_t /*target1*/, int32_t /*target2*/,
                                              int32_t /*vassal*/, int32_t /*target3*/, int32_t /*extra*/)
    {
    }
    virtual void RequestHireMercenary(int32_t /*player*/, int32_t /*parcel*/, int32_t /*mercenary*/) {}
    virtual void RequestReleaseMercenary(int32_t /*mercenary*/, int32_t /*player*/) {}
    // Answers the army (null when missing).
    virtual cServerResourceArmyData* RequestSetArmyAIControl(int32_t /*army*/, int32_t /*control*/) { return nullptr; }
    virtual bool RequestArmyForcedMarch(int32_t /*army*/, bool /*on*/) { return false; }
    virtual bool RequestArmyPillage(int32_t /*army*/, bool /*on*/) { return false; }
    virtual bool RequestStartCastleConstruction(int32_t /*parcel*/, int32_t /*layout*/, int32_t /*cost*/)
    {
        return false;
    }
    virtual void RequestCastleRepair(int32_t /*parcel*/) {}
    // (agreement ID or -1 for a new one, type, from, to, an ignored value, values 1 to 3)
    virtual int32_t RequestProposeAgreement(int32_t /*agreement*/, int32_t /*type*/, int32_t /*from*/,
                                            int32_t /*to*/, int32_t /*ignored*/, int32_t /*value1*/,
                                            int32_t /*value2*/, int32_t /*value3*/)
    {
        return 0;
    }
    virtual void RequestConfirmPendingPlayer(int32_t /*player*/, int32_t /*claims*/) {}
    virtual void ServerExitGame() {}
    virtual void ClientSendMessageExitGame(int32_t /*player*/) {}
    virtual int32_t RequestAgreementResponse(int32_t /*agreement*/, int32_t /*accept*/) { return 0; }
    virtual void RequestSetDisposition(int32_t /*player*/, int32_t /*other*/, int32_t /*value*/) {}
    // the fighting mode toward each house 0..15
    virtual void RequestSetFightingModes(int32_t /*player*/, const int32_t /*modes*/[16]) {}

    // ---- 111-118 ransom negotiation: (negotiation, captor, captive's house, knight list)
    virtual void GameServerMessageRansomCaptor(int32_t /*negotiation*/, int32_t /*captor*/, int32_t /*captive*/,
                                               const int32_t* /*knights*/, int32_t /*count*/)
    {
    }
    virtual void ClientProcessRansomCaptor(const cNetMessage&) {}
    virtual bool RequestRansomChoice(int32_t /*negotiation*/, int32_t /*value*/, const int32_t* /*knights*/,
                                     int32_t /*count*/)
    {
        return false;
    }
    virtual void ServerProcessRansomChoice(const cNetMessage&) {}
    virtual void GameServerMessageRansomCaptive(int32_t /*negotiation*/, int32_t /*captor*/, int32_t /*captive*/,
                                                const int32_t* /*knights*/, int32_t /*count*/)
    {
    }
    virtual void ClientProcessRansomCaptive(const cNetMessage&) {}
    virtual void RequestRansomAnswer(int32_t /*negotiation*/, int32_t /*value*/, const int32_t* /*knights*/,
                                     int32_t /*count*/)
    {
    }
    virtual void ServerProcessRansomAnswer(const cNetMessage&) {}

    // ---- 119 the resource-level update of one server tick
    virtual void ServerTick() {}

    // ---- 120-130 notifications
    virtual void GameServerMessageCreateArmy(int32_t /*army*/, int32_t /*owner*/, const float /*position*/[3]) {}
    virtual void GameServerMessageResourceRemoveArmy(int32_t /*player*/, int32_t /*army*/) {}
    virtual void GameServerMessageArmyState(int32_t /*army*/) {}
    virtual void GameServerMessageShipMotion(int32_t /*ship*/) {}
    virtual void GameServerMessageShipHalt(int32_t /*ship*/) {}
    virtual void GameServerMessageArmyAboardShip(int32_t /*army*/, int32_t /*ship*/) {}
    // The AI's vassal assignment: as RequestAssignVassal.
    virtual int32_t GameServerMessageVassalAssigned(int32_t /*player*/, int32_t /*parcel*/, int32_t /*vassal*/)
    {
        return 0;
    }
    virtual void GameServerMessageCreateShip(int32_t /*ship*/, int32_t /*owner*/, int32_t /*value*/,
                                             const float /*position*/[3])
    {
    }
    virtual void GameServerMessageRemoveEmptyParcelShip(int32_t /*parcel*/) {}
    virtual void GameServerMessageRemoveShip(int32_t /*ship*/) {}
    virtual void GameServerMessageRegionOwner(int32_t /*player*/, int32_t /*region*/) {}

    // ---- 131-136 orders the server side gives directly (same in every variant)
    virtual void ServerCallToArms(int32_t /*parcel*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual bool ServerArmyAttackParcel(int32_t /*army*/, int32_t /*parcel*/) { return false; }
    virtual bool ServerArmyAttackArmy(int32_t /*army*/, int32_t /*target*/) { return false; }
    virtual bool ServerArmyMerge(int32_t /*army*/, int32_t /*other*/) { return false; }
    virtual bool ServerArmyMoveToParcel(int32_t /*army*/, int32_t /*parcel*/) { return false; }
    virtual bool ServerArmyMove(int32_t /*army*/, int32_t /*x*/, int32_t /*y*/) { return false; }

    // ---- 137-201 notifications
    virtual void GameServerMessageCombatArmy(int32_t /*combat*/, int32_t /*army*/) {}
    virtual void GameServerMessageArmyJoinsBattle(int32_t /*combat*/, int32_t /*army*/) {}
    virtual void GameServerMessageCombatNews(int32_t /*player*/, int32_t /*combat*/, int32_t /*news*/) {}
    virtual void GameServerMessageGameEnd(int32_t /*winner*/, int32_t /*endCode*/) {}
    virtual void GameServerMessagePlayerDefeated(int32_t /*player*/, int32_t /*value*/) {}
    // the last human house, asked whether it claims victory
    virtual void GameServerMessageGameCallback53(int32_t /*player*/) {}
    virtual void GameServerMessageScenarioEnd(int32_t /*winner*/) {}
    // (house, its parcel, the house whose parcel the button concerns, that parcel)
    virtual void GameServerMessageMercenaryButton(int32_t /*player*/, int32_t /*parcel*/, int32_t /*other*/,
                                                  int32_t /*otherParcel*/)
    {
    }
    virtual void GameServerMessageRegionVassals(int32_t /*region*/, int32_t /*player*/, int32_t /*value*/) {}
    virtual void GameServerMessageVassalLeaving(int32_t /*player*/, int32_t /*vassal*/) {}
    virtual void GameServerMessageGainedVassals(int32_t /*player*/, const int32_t* /*vassals*/, int32_t /*count*/) {}
    virtual void GameServerMessageVassalAvailable(int32_t /*player*/, int32_t /*vassal*/) {}
    virtual void GameServerMessageRemoveKnightsFromRansomUI(int32_t /*knight*/) {}
    virtual void GameServerMessagePaidRansom(int32_t /*player*/, int32_t /*other*/, int32_t /*amount*/,
                                             const int32_t* /*knights*/, int32_t /*count*/)
    {
    }
    virtual void GameServerMessageCantPayRansom(int32_t /*player*/, int32_t /*knight*/) {}
    // (player, second player, knight vassal ID)
    virtual void GameServerMessageKnightExecuted(int32_t /*player*/, int32_t /*other*/, int32_t /*knight*/) {}
    virtual void GameServerMessageKnightReparented(int32_t /*player*/, int32_t /*other*/, int32_t /*knight*/) {}
    virtual void GameServerMessageKnightReturnedHome(int32_t /*player*/, int32_t /*other*/, int32_t /*knight*/) {}
    virtual void GameServerMessageKnightReturnedToUnassigned(int32_t /*player*/, int32_t /*other*/,
                                                             int32_t /*knight*/)
    {
    }
    virtual void GameServerMessageNoMoneyToUpgradeCastle(int32_t /*player*/, int32_t /*parcel*/) {}
    virtual void GameServerMessageUpgradeCastleDone(int32_t /*player*/, int32_t /*parcel*/) {}
    virtual void GameServerMessageSelectArmy(int32_t /*player*/, int32_t /*army*/) {}
    // (player, target 1, target 2, vassal, result record or -1, target 3)
    virtual void GameServerMessageReplaceRetainer(int32_t /*player*/, int32_t /*target1*/, int32_t /*target2*/,
                                                  int32_t /*vassal*/, int32_t /*record*/, int32_t /*target3*/)
    {
    }
    virtual void GameServerMessageAgentReport(int32_t /*player*/, int32_t /*region*/, int32_t /*kind*/,
                                              int32_t /*value1*/, int32_t /*value2*/)
    {
    }
    // A new combat (kind, ID, position, parcel or -1) that may besiege a castle.
    virtual void GameServerMessageCastleUnderAttack(int32_t /*kind*/, int32_t /*combat*/, const float* /*position*/,
                                                    int32_t /*parcel*/) {}
    virtual void GameServerMessageRemoveCombat(int32_t /*combat*/) {}
    // The combat's eleven values as cServerGame::ProcessMessageOpenTacticalBattle takes them.
    virtual void GameServerMessageOpenTacticalBattle(int32_t /*combat*/, const float /*position*/[3],
                                                     int32_t /*parcel*/, const char* /*combatMap*/,
                                                     const char* /*castleLayout*/, int32_t /*c*/, int32_t /*d*/,
                                                     int32_t /*attacker*/, int32_t /*f*/, int32_t /*defender*/,
                                                     int32_t /*h*/)
    {
    }
    virtual void GameServerMessageLeaveCombatView(int32_t /*combat*/) {}
    virtual void GameServerMessageCombatMarked(int32_t /*combat*/) {}
    // (battle, owning player, combat, knight or -1, company, unit types and their
    // count, unit type or -1, name or null, target object reference, parcel or -1)
    virtual void GameServerMessageAddCompanyToBattle(int32_t /*battle*/, int32_t /*player*/, int32_t /*combat*/,
                                                     int32_t /*knight*/, int32_t /*company*/,
                                                     const int32_t* /*units*/, int32_t /*unitCount*/,
                                                     int32_t /*unitType*/, const char16_t* /*name*/,
                                                     int32_t /*target*/, int32_t /*parcel*/)
    {
    }
    // (player, the battle record's entries and their count, value)
    virtual void GameServerMessagePostBattleInfo(int32_t /*player*/, const int32_t* /*entries*/, int32_t /*count*/,
                                                 int32_t /*value*/)
    {
    }
    virtual void GameServerMessageRansomDialog(int32_t /*player*/, int32_t /*negotiation*/) {}
    // the vassal ID and the record's nine further values, in order
    virtual void GameServerMessageVassalCreated(int32_t /*vassal*/, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t, int32_t, int32_t)
    {
    }
    virtual void GameServerMessageVassalAssignedToPlayer(int32_t /*player*/, int32_t /*vassal*/) {}
    virtual void GameServerMessageRemovedFromParcel(int32_t /*parcel*/) {}
    virtual void GameServerMessageUnlinkVassalFromParcel(int32_t /*parcel*/, int32_t /*flag*/) {}
    virtual void GameServerMessageVassalMovedFromPlayerToPlayer(int32_t /*vassal*/, int32_t /*from*/, int32_t /*to*/) {}
    virtual void GameServerMessageVassalMovedToHomelessPool(int32_t /*vassal*/, int32_t /*player*/) {}
    virtual void GameServerMessageVassalRemovedFromPlayer(int32_t /*vassal*/, int32_t /*player*/) {}
    virtual void GameServerMessageVassalMovedFromHomelessToPlayer(int32_t /*vassal*/, int32_t /*player*/) {}
    virtual void GameServerMessageVassalMovedFromCapturedToPlayer(int32_t /*vassal*/, int32_t /*player*/) {}
    virtual void GameServerMessageVassalMovedFromCapturedToVoid(int32_t /*vassal*/) {}
    virtual void GameServerMessageReleaseCapturedVassal(int32_t /*vassal*/, int32_t /*player*/) {}
    virtual void GameServerMessageVassalKilled(int32_t /*vassal*/, int32_t /*player*/, int32_t /*value*/) {}
    virtual void GameServerMessageVassalMovedToCapturePool(int32_t /*vassal*/, int32_t /*player*/) {}
    virtual void GameServerMessageVassalMovedFromAssigned2UnassignedPool(int32_t /*vassal*/, int32_t /*player*/) {}
    // (mercenary, vassal, unit type, three values, two 16-bit values)
    virtual void GameServerMessageMercenaryCreateVassal(int32_t /*mercenary*/, int32_t /*vassal*/, int32_t /*type*/,
                                                        int32_t, int32_t, int32_t, int32_t, int32_t)
    {
    }
    virtual void GameServerMessageMercenaryMovedToParcel(int32_t /*mercenary*/, int32_t /*parcel*/, int32_t /*value*/) {}
    virtual void GameServerMessageMercenaryHiredByPlayer(int32_t /*mercenary*/, int32_t /*player*/) {}
    virtual void GameServerMessageMercenaryHiredDestroyed(int32_t /*mercenary*/) {}
    virtual void GameServerMessageMercenaryUnhiredDestroyed(int32_t /*mercenary*/) {}
    virtual void GameServerMessageSelectMercenaryTarget(int32_t /*mercenary*/, int32_t /*player*/, int32_t /*target*/) {}
    // (agreement, type, from, to, value, values 1 to 3, refusal code)
    virtual void GameServerMessageCreateAgreement(int32_t /*agreement*/, int32_t /*type*/, int32_t /*from*/,
                                                  int32_t /*to*/, int32_t, int32_t, int32_t, int32_t,
                                                  int32_t /*code*/)
    {
    }
    virtual void GameServerMessageAgreementRefused(int32_t /*from*/, int32_t /*to*/, int32_t /*code*/) {}
    virtual void GameServerMessageRemoveAgreement(int32_t /*agreement*/) {}
    // (player, then the news' eight values in order)
    virtual void GameServerMessageAgreementNews(int32_t /*player*/, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t, int32_t)
    {
    }
    virtual void GameServerMessageRatingChanged(int32_t /*player*/, int32_t /*type*/, int32_t /*level*/,
                                                int32_t /*value*/)
    {
    }
    virtual void GameServerMessageRelationshipChanged(int32_t /*from*/, int32_t /*to*/, int32_t /*relationship*/) {}
    // battle news, shown only to the local player: the walls of the castle
    // owner's castle are breached (castle owner, battle, object, other side);
    // a company surrenders, routs or dies (player, battle, vassal or -1 for a
    // garrison company, unit type, centre x, y); a company's knight dies
    // (the same and whether he was the knight rather than a lieutenant).
    virtual void GameServerMessageWallsBreached(int32_t /*player*/, int32_t /*battle*/, int32_t /*object*/,
                                                int32_t /*other*/)
    {
    }
    virtual void GameServerMessageSurrender(int32_t /*player*/, int32_t /*battle*/, int32_t /*vassal*/,
                                            int32_t /*unitType*/, float /*x*/, float /*y*/)
    {
    }
    virtual void GameServerMessageRout(int32_t /*player*/, int32_t /*battle*/, int32_t /*vassal*/,
                                       int32_t /*unitType*/, float /*x*/, float /*y*/)
    {
    }
    virtual void GameServerMessageCompanyDied(int32_t /*player*/, int32_t /*battle*/, int32_t /*vassal*/,
                                              int32_t /*unitType*/, float /*x*/, float /*y*/)
    {
    }
    virtual void GameServerMessageKnightDied(int32_t /*player*/, int32_t /*battle*/, int32_t /*vassal*/,
                                             int32_t /*unitType*/, bool /*knight*/, float /*x*/, float /*y*/)
    {
    }
    virtual void GameServerMessageBattleNews(int32_t /*player*/, int32_t /*battle*/, int32_t /*value*/) {}
    virtual void GameServerMessageEvent(const cUIMessageEvent& /*event*/) {}

    // ---- 202 server state broadcast
    virtual void BroadcastServerState() {}

    // ---- 203-306 receive operations: one received message each
    virtual void ClientProcessCreateArmy(const cNetMessage&) {}
    virtual void ClientProcessArmyState(const cNetMessage&) {}
    virtual void ClientProcessRemoveArmy(const cNetMessage&) {}
    virtual void ClientProcessCreateShip(const cNetMessage&) {}
    virtual void ClientProcessRemoveEmptyParcelShip(const cNetMessage&) {}
    virtual void ClientProcessRemoveShip(const cNetMessage&) {}
    virtual void ClientProcessShipMotion(const cNetMessage&) {}
    virtual void ClientProcessArmyAboardShip(const cNetMessage&) {}
    virtual void ClientProcessCombatNews(const cNetMessage&) {}
    virtual void ClientProcessPlayerDefeated(const cNetMessage&) {}
    virtual void ClientProcessGameEnd(const cNetMessage&) {}
    virtual void ClientProcessPlayerStatus(const cNetMessage&) {}
    virtual void ClientProcessGameCallback53(const cNetMessage&) {}
    virtual void ServerProcessConfirmPendingPlayer(const cNetMessage&) {}
    virtual void ClientProcessScenarioEnd(const cNetMessage&) {}
    virtual void ClientProcessScenarioRecords(const cNetMessage&) {}
    virtual void ClientProcessRegionOwner(const cNetMessage&) {}
    virtual void ProcessAssignVassal(const cNetMessage&) {}
    virtual void ProcessVassalAssignRefused(const cNetMessage&) {}
    virtual void ServerProcessArmyMove(const cNetMessage&) {}
    virtual void ClientProcessArmyPosition(const cNetMessage&) {}
    virtual void ClientProcessRegionVassals(const cNetMessage&) {}
    virtual void ClientProcessVassalLeaving(const cNetMessage&) {}
    virtual void ClientProcessVassalAvailable(const cNetMessage&) {}
    virtual void ClientProcessGainedVassals(const cNetMessage&) {}
    virtual void ClientProcessRemoveKnightsFromRansomUI(const cNetMessage&) {}
    virtual void ClientProcessPaidRansom(const cNetMessage&) {}
    virtual void ClientProcessKnightExecuted(const cNetMessage&) {}
    virtual void ClientProcessKnightReparented(const cNetMessage&) {}
    virtual void ClientProcessKnightReturnedHome(const cNetMessage&) {}
    virtual void ClientProcessKnightReturnedToUnassigned(const cNetMessage&) {}
    virtual void ClientProcessSelectArmy(const cNetMessage&) {}
    virtual void ClientProcessReplaceRetainer(const cNetMessage&) {}
    virtual void ClientProcessAgentReport(const cNetMessage&) {}
    virtual void ClientProcessCastleUnderAttack(const cNetMessage&) {}
    virtual void ClientProcessRemoveCombat(const cNetMessage&) {}
    virtual void ClientProcessOpenTacticalBattle(const cNetMessage&) {}
    virtual void ClientProcessLeaveCombatView(const cNetMessage&) {}
    virtual void ClientProcessCombatMarked(const cNetMessage&) {}
    virtual void ClientProcessAddCompanyToBattle(const cNetMessage&) {}
    virtual void ClientProcessPostBattleInfo(const cNetMessage&) {}
    virtual void ClientProcessRansomDialog(const cNetMessage&) {}
    virtual void ClientProcessParcelState(const MsgParcelState&) {}
    virtual void ClientProcessParcelState(const MsgParcelStateCathedral&) {}
    virtual void ClientProcessParcelState(const MsgParcelStateManor&) {}
    virtual void ClientProcessParcelState(const MsgParcelStateTown&) {}
    virtual void ClientProcessParcelState(const MsgParcelStateCity&) {}
    virtual void ClientProcessParcelState(const MsgParcelStateFief&) {}
    virtual void ClientProcessParcelState(const MsgParcelStateCastle&) {}
    virtual void ClientProcessPlayerState(const cNetMessage&) {}
    virtual void ClientProcessVassalCreated(const cNetMessage&) {}
    virtual void ClientProcessVassalAssignedToPlayer(const cNetMessage&) {}
    virtual void ClientProcessRemovedFromParcel(const cNetMessage&) {}
    virtual void ClientProcessUnlinkVassalFromParcel(const cNetMessage&) {}
    virtual void ClientProcessVassalMovedFromPlayerToPlayer(const cNetMessage&) {}
    virtual void ClientProcessVassalMovedToHomelessPool(const cNetMessage&) {}
    virtual void ClientProcessVassalMovedFromAssigned2UnassignedPool(const cNetMessage&) {}
    virtual void ClientProcessVassalRemovedFromPlayer(const cNetMessage&) {}
    virtual void ClientProcessVassalMovedFromHomelessToPlayer(const cNetMessage&) {}
    virtual void ClientProcessVassalMovedFromCapturedToPlayer(const cNetMessage&) {}
    virtual void ClientProcessVassalMovedFromCapturedToVoid(const cNetMessage&) {}
    virtual void ClientProcessReleaseCapturedVassal(const cNetMessage&) {}
    virtual void ClientProcessVassalKilled(const cNetMessage&) {}
    virtual void ClientProcessVassalMovedToCapturePool(const cNetMessage&) {}
    virtual void ClientProcessMercenaryCreateVassal(const cNetMessage&) {}
    virtual void ClientProcessMercenaryMovedToParcel(const cNetMessage&) {}
    virtual void ClientProcessMercenaryHiredByPlayer(const cNetMessage&) {}
    virtual void ClientProcessMercenaryDestroyed(const cNetMessage&) {}
    virtual void ClientProcessSelectMercenaryTarget(const cNetMessage&) {}
    virtual void ServerProcessArmyAttackArmy(const cNetMessage&) {}
    virtual void ServerProcessArmyMerge(const cNetMessage&) {}
    virtual void ServerProcessArmyMoveToParcel(const cNetMessage&) {}
    virtual void ServerProcessArmyAttackParcel(const cNetMessage&) {}
    virtual void ServerProcessBatchCallToArms(const cNetMessage&) {}
    virtual void ServerProcessArmySplit(const cNetMessage&) {}
    virtual void ServerProcessArmyDetachKnights(const cNetMessage&) {}
    virtual void ServerProcessArmyRaze(const cNetMessage&) {}
    virtual void ServerProcessArmySeaTravelToParcel(const cNetMessage&) {}
    virtual void ServerProcessShipToParcel(const cNetMessage&) {}
    virtual void ServerProcessArmySeaTravelTo(const cNetMessage&) {}
    virtual void ServerProcessSelectMercenaryTarget(const cNetMessage&) {}
    virtual void ServerProcessHireMercenary(const cNetMessage&) {}
    virtual void ProcessReleaseMercenary(const cNetMessage&) {}
    virtual void ServerProcessSetArmyAIControl(const cNetMessage&) {}
    virtual void ServerProcessArmyForcedMarch(const cNetMessage&) {}
    virtual void ServerProcessArmyPillage(const cNetMessage&) {}
    virtual void ServerProcessStartCastleConstruction(const cNetMessage&) {}
    virtual void ServerProcessCastleRepair(const cNetMessage&) {}
    virtual void ClientProcessCastleRepairGranted(const cNetMessage&) {}
    virtual void ProcessProposeAgreement(const cNetMessage&) {}
    virtual void ClientProcessAgreementRefused(const cNetMessage&) {}
    virtual void ClientProcessRemoveAgreement(const cNetMessage&) {}
    virtual void ServerProcessAgreementResponse(const cNetMessage&) {}
    virtual void ClientProcessAgreementRefusalNotice(const cNetMessage&) {}
    virtual void ClientProcessAgreementNews(const cNetMessage&) {}
    virtual void ServerProcessSetDisposition(const cNetMessage&) {}
    virtual void ServerProcessSetFightingModes(const cNetMessage&) {}
    virtual void ClientProcessRatingChanged(const cNetMessage&) {}
    virtual void ClientProcessRelationshipChanged(const cNetMessage&) {}
    virtual void ClientProcessEvent(const cNetMessage&) {}
    virtual void ClientProcessServerExitGame(const cNetMessage&) {}
    virtual void ProcessPlayerLeft(const cNetMessage&) {}
    virtual void SendCastleList() {}
    virtual void ProcessCastleList(const cNetMessage&) {}

    // ---- outside the table (after operation 306)
    virtual ~cMessageSystem() = default;
    // The server ends the network game for every player and returns to the main
    // menu; nothing outside a network game.
    virtual void ServerExitGameToMainMenu() {}
    // An army strong enough to overwhelm the parcel's defenders enters a parcel
    // of a house not allied with its own; the owner hears of it.
    virtual void GameServerMessageOverwhelmingArmyEnterParcel(int32_t /*army*/, int32_t /*parcel*/, int32_t /*owner*/)
    {
    }
    // The vassal serves the house (a vassal without one in an open battle,
    // which the secondary info panel gives the battle's house).
    virtual void RequestSetVassalPlayer(int32_t /*vassal*/, int32_t /*player*/) {}
    // A kingdom changed hands with its last region (kingdom, new owner, previous owner).
    virtual void GameServerMessageKingdomOwner(int32_t /*kingdom*/, int32_t /*owner*/, int32_t /*previous*/) {}
    // A spy set on a region (vassal, house, region): a network client mirrors
    // it with cMercenarySystem::ClientCreateSpyInfo; the local game has it already.
    virtual void GameServerMessageCreateSpyInfo(int32_t /*vassal*/, int32_t /*player*/, int32_t /*region*/) {}
    // The clients hear how a ship or an army moves (cArmyMotion: its position,
    // heading and last move at the current tick); nothing in single player.
    virtual void GameServerMessageArmyMotion(const cServerResourceMobileObjectData* /*object*/) {}
    // The army leaves the kingdom map for the combat's tactical battle: every
    // machine deploys it there.
    virtual void GameServerMessageArmyLeavesCombat(int32_t /*army*/, int32_t /*combat*/) {}

    // Set by WaitForAllReady once the game has started for every participant.
    uint8_t m_bAllReady = 0;
    // Server only: StartGameForAll was called; setup positions are fixed.
    uint8_t m_bSetupLocked = 0;
    // The network game is over for this machine (connection lost, or the server
    // ended it): Update does nothing and the main loop runs no ticks.
    uint8_t m_bStopped = 0;
    // Server only: AdvanceAllToPlayerSetup was called.
    uint8_t m_bLeftStagingRoom = 0;

    // ---- battle orders, battle opening and company entry: the steps every
    // variant shares. An order names its battle by ID and its company, target
    // company and object by their IDs in that battle; it is queued for an
    // effect tick that every machine knows in advance: the tick the order was
    // accepted on + kOrderDelayTicks. An order naming anything missing, a
    // formation outside 0..kMaxFormation and a withdrawal or surrender of a
    // player who is neither side of the battle are dropped without a word.
    static constexpr int32_t kOrderDelayTicks = 10;
    // A tactical battle starts this many ticks after it is opened.
    static constexpr int32_t kBattleStartDelayTicks = 20;
    static constexpr int32_t kMaxFormation = 20;
    // Each answers whether the order was queued. A move's request byte is its
    // stop-on-engage flag, its facing a 16.16 angle, its speed a speed limit.
    static bool QueueMoveCompany(cServerGame& server, int32_t battle, int32_t company, const float target[2],
                                 int32_t facing, uint8_t request, float speed, int32_t tick);
    static bool QueueEnterContainer(cServerGame& server, int32_t battle, int32_t company, int32_t object,
                                    int32_t tick);
    static bool QueueAttackCompany(cServerGame& server, int32_t battle, int32_t company, int32_t target,
                                   int32_t tick);
    static bool QueueAttackObject(cServerGame& server, int32_t battle, int32_t company, int32_t target,
                                  int32_t tick);
    static bool QueueChangeFormation(cServerGame& server, int32_t battle, int32_t company, int32_t formation,
                                     int32_t tick);
    static bool QueueSetMeleeMode(cServerGame& server, int32_t battle, int32_t company, int32_t mode, int32_t tick);
    static bool QueueAttack(cServerGame& server, int32_t battle, int32_t company, int32_t tick);
    static bool QueueToggleKnightPosition(cServerGame& server, int32_t battle, int32_t company, int32_t tick);
    static bool QueueFillMoat(cServerGame& server, int32_t battle, int32_t company, const float target[2],
                              int32_t tick);
    static bool QueueHold(cServerGame& server, int32_t battle, int32_t company, int32_t tick);
    static bool QueueCharge(cServerGame& server, int32_t battle, int32_t company, int32_t tick);
    static bool QueueWithdrawOrSurrender(cServerGame& server, int32_t battle, int32_t player, bool surrender,
                                         int32_t tick);
    static bool QueuePlayerPresence(cServerGame& server, int32_t player, int32_t kind, int32_t battle,
                                    int32_t tick);

    // The values a company enters a battle with, computed once by the
    // machine that decides (single player, the server) and handed as they are
    // to every other: the trait totals of traits 55, 56, 57 and 61, the
    // largest trait 90, the morale modifier (the morale class modifier and
    // trait 62's total) and the base value.
    struct sCompanyEntryValues
    {
        int32_t m_iTrait55 = 0;
        int32_t m_iTrait56 = 0;
        int32_t m_iTrait57 = 0;
        int32_t m_iTrait90 = 0;
        int32_t m_iTrait61 = 0;
        int32_t m_iMoraleModifier = 0;
        int32_t m_iBaseValue = 0;
    };
    // The six trait totals of an army's knights (55, 56, 57, 61, 62 summed,
    // 90 the largest) with the leader's own leader-only traits; trait 61
    // clamped to -75..100.
    struct sArmyTraitTotals
    {
        int32_t m_i55 = 0, m_i56 = 0, m_i57 = 0, m_i61 = 0, m_i62 = 0, m_i90 = 0;
    };
    static sArmyTraitTotals SumArmyTraits(const cServerResourceArmyData& army, const cKnight* leader);
    // The morale class modifier of a company of the house fighting in the
    // battle of the combat (chivalry, king, church land, crusade, no quarter).
    static int32_t GetMoraleClassModifier(cServerGame& server, int32_t house, const cServerBattle& battle,
                                          int32_t combat);
    // The entry values of a company led by the knight (or none) with the
    // army's unit list.
    static sCompanyEntryValues ComputeCompanyEntry(cServerGame& server, const cServerBattle& battle,
                                                   int32_t player, int32_t combat, int32_t knight,
                                                   int32_t unitCount);
    // Where a kingdom army's deployment stands an entering company: the
    // battle point and facing (turns) of its box, and the knight unit it
    // brings (null: none; only a knight's first company carries him).
    struct sCompanyPlacement
    {
        float m_Position[2] = {0.0f, 0.0f};
        float m_fFacing = 0.0f;
        const cUnitType* m_pKnightType = nullptr;
    };
    // The shared entry step: the unit type (by name when none is given), the
    // company created in the battle with the values, the client battle of the
    // same ID told of it. Null when the battle or the unit type is missing.
    // Without a placement the company stands at its target object, else amid
    // the field, with a knight of its mount when a knight leads it.
    static cServerBattleCompany* ProcessAddCompanyToBattle(cServerGame& server, int32_t battle, int32_t player,
                                                           int32_t combat, int32_t knight, int32_t company,
                                                           int32_t unitCount, int32_t unitType,
                                                           const char16_t* name, int32_t target, int32_t parcel,
                                                           const sCompanyEntryValues& values,
                                                           const sCompanyPlacement* placement = nullptr);
    // Its second half, on the battle itself with the types found: the
    // company created with the values where the placement, the target object
    // or the field's middle says, the client battle told of it.
    static cServerBattleCompany* EnterCompany(cServerBattle& battle, int32_t player, cKnight* knight,
                                              const cUnitType* soldiers, const cUnitType* knightType,
                                              int32_t unitCount, int32_t target, const sCompanyEntryValues& values,
                                              const sCompanyPlacement* placement);
};

// The variant in force whenever no network game runs: a request goes straight
// to the server game's handler of the same name and answers its result; a
// notification goes straight to the client game, the local user or the screen
// that presents it; a receive operation has no effect.
//
// It works on the one server game (GetServerGame()) unless it is given another
// one, and presents on the current client game (g_pClientGame; nothing is
// presented while there is none).
class cMessageSystemSinglePlayer : public cMessageSystem
{
public:
    explicit cMessageSystemSinglePlayer(cServerGame* pServer = nullptr);

    bool IsMultiplayer() const override { return false; }
    bool IsServer() const override { return true; }

    void SendChatMessage(const char16_t* text, int32_t recipientKind, int32_t targetSlot) override;
    bool WaitForAllReady() override;

    int32_t RequestAssignVassal(int32_t player, int32_t parcel, int32_t vassal) override;
    bool RequestArmyMove(int32_t army, int32_t x, int32_t y) override;
    bool RequestArmyAttackArmy(int32_t army, int32_t target) override;
    bool RequestArmyMerge(int32_t army, int32_t other) override;
    bool RequestArmyMoveToParcel(int32_t army, int32_t parcel) override;
    bool RequestArmyAttackParcel(int32_t army, int32_t parcel) override;
    void RequestBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y) override;
    bool RequestArmySplit(int32_t army) override;
    void RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count) override;
    bool RequestArmyRaze(int32_t army, int32_t parcel) override;
    bool RequestArmySeaTravelToParcel(int32_t army, int32_t parcel) override;
    bool RequestShipToParcel(int32_t army, int32_t parcel) override;
    bool RequestArmySeaTravelTo(int32_t army, int32_t x, int32_t y) override;
    void RequestSelectMercenaryTarget(int32_t player, int32_t target1, int32_t target2, int32_t vassal,
                                      int32_t target3, int32_t extra) override;
    void RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary) override;
    void RequestReleaseMercenary(int32_t mercenary, int32_t player) override;
    cServerResourceArmyData* RequestSetArmyAIControl(int32_t army, int32_t control) override;
    bool RequestArmyForcedMarch(int32_t army, bool on) override;
    bool RequestArmyPillage(int32_t army, bool on) override;
    bool RequestStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost) override;
    void RequestCastleRepair(int32_t parcel) override;
    int32_t RequestProposeAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to, int32_t ignored,
                                    int32_t value1, int32_t value2, int32_t value3) override;
    void RequestConfirmPendingPlayer(int32_t player, int32_t claims) override;
    int32_t RequestAgreementResponse(int32_t agreement, int32_t accept) override;
    void RequestSetDisposition(int32_t player, int32_t other, int32_t value) override;
    void RequestSetFightingModes(int32_t player, const int32_t modes[16]) override;
    void RequestSetVassalPlayer(int32_t vassal, int32_t player) override;

    void GameServerMessageRansomCaptor(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                       int32_t count) override;
    bool RequestRansomChoice(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count) override;
    void GameServerMessageRansomCaptive(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                        int32_t count) override;
    void RequestRansomAnswer(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count) override;

    void ServerTick() override;

    void GameServerMessageCreateArmy(int32_t army, int32_t owner, const float position[3]) override;
    void GameServerMessageResourceRemoveArmy(int32_t player, int32_t army) override;
    void GameServerMessageArmyAboardShip(int32_t army, int32_t ship) override;
    int32_t GameServerMessageVassalAssigned(int32_t player, int32_t parcel, int32_t vassal) override;
    void GameServerMessageCreateShip(int32_t ship, int32_t owner, int32_t value, const float position[3]) override;
    void GameServerMessageRemoveEmptyParcelShip(int32_t parcel) override;

    void ServerCallToArms(int32_t parcel, int32_t x, int32_t y) override;
    bool ServerArmyAttackParcel(int32_t army, int32_t parcel) override;
    bool ServerArmyAttackArmy(int32_t army, int32_t target) override;
    bool ServerArmyMerge(int32_t army, int32_t other) override;
    bool ServerArmyMoveToParcel(int32_t army, int32_t parcel) override;
    bool ServerArmyMove(int32_t army, int32_t x, int32_t y) override;

    void GameServerMessageCombatArmy(int32_t combat, int32_t army) override;
    void GameServerMessageArmyJoinsBattle(int32_t combat, int32_t army) override;
    void GameServerMessageArmyLeavesCombat(int32_t army, int32_t combat) override;
    void GameServerMessageCombatNews(int32_t player, int32_t combat, int32_t news) override;
    void GameServerMessageGameEnd(int32_t winner, int32_t endCode) override;
    void GameServerMessagePlayerDefeated(int32_t player, int32_t value) override;
    void GameServerMessageKingdomOwner(int32_t kingdom, int32_t owner, int32_t previous) override;
    void GameServerMessageGameCallback53(int32_t player) override;
    void GameServerMessageScenarioEnd(int32_t winner) override;
    void GameServerMessageMercenaryButton(int32_t player, int32_t parcel, int32_t other,
                                          int32_t otherParcel) override;
    void GameServerMessageRegionVassals(int32_t region, int32_t player, int32_t value) override;
    void GameServerMessageVassalLeaving(int32_t player, int32_t vassal) override;
    void GameServerMessageGainedVassals(int32_t player, const int32_t* vassals, int32_t count) override;
    void GameServerMessageVassalAvailable(int32_t player, int32_t vassal) override;
    void GameServerMessageRemoveKnightsFromRansomUI(int32_t knight) override;
    void GameServerMessageReleaseCapturedVassal(int32_t vassal, int32_t player) override;
    void GameServerMessagePaidRansom(int32_t player, int32_t other, int32_t amount, const int32_t* knights,
                                     int32_t count) override;
    void GameServerMessageCantPayRansom(int32_t player, int32_t knight) override;
    void GameServerMessageKnightExecuted(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageKnightReparented(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageKnightReturnedHome(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageKnightReturnedToUnassigned(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageNoMoneyToUpgradeCastle(int32_t player, int32_t parcel) override;
    void GameServerMessageUpgradeCastleDone(int32_t player, int32_t parcel) override;
    void GameServerMessageSelectArmy(int32_t player, int32_t army) override;
    void GameServerMessageReplaceRetainer(int32_t player, int32_t target1, int32_t target2, int32_t vassal,
                                          int32_t record, int32_t target3) override;
    void GameServerMessageAgentReport(int32_t player, int32_t region, int32_t kind, int32_t value1,
                                      int32_t value2) override;
    void GameServerMessageCastleUnderAttack(int32_t kind, int32_t combat, const float* position, int32_t parcel) override;
    void GameServerMessagePostBattleInfo(int32_t player, const int32_t* entries, int32_t count,
                                         int32_t value) override;
    void GameServerMessageRansomDialog(int32_t player, int32_t negotiation) override;
    void GameServerMessageRatingChanged(int32_t player, int32_t type, int32_t level, int32_t value) override;
    void GameServerMessageWallsBreached(int32_t player, int32_t battle, int32_t object, int32_t other) override;
    void GameServerMessageSurrender(int32_t player, int32_t battle, int32_t vassal, int32_t unitType, float x,
                                    float y) override;
    void GameServerMessageRout(int32_t player, int32_t battle, int32_t vassal, int32_t unitType, float x,
                               float y) override;
    void GameServerMessageCompanyDied(int32_t player, int32_t battle, int32_t vassal, int32_t unitType, float x,
                                      float y) override;
    void GameServerMessageKnightDied(int32_t player, int32_t battle, int32_t vassal, int32_t unitType, bool knight,
                                     float x, float y) override;
    void GameServerMessageBattleNews(int32_t player, int32_t battle, int32_t value) override;
    void GameServerMessageEvent(const cUIMessageEvent& event) override;
    void GameServerMessageOverwhelmingArmyEnterParcel(int32_t army, int32_t parcel, int32_t owner) override;

    // ---- resource-level combats: the tactical battle opened with a seed and
    // a start tick 20 ticks on; a withdrawal or surrender applies 10 ticks on
    void GameServerMessageOpenTacticalBattle(int32_t combat, const float position[3], int32_t parcel,
                                             const char* combatMap, const char* castleLayout, int32_t c, int32_t d,
                                             int32_t attacker, int32_t f, int32_t defender, int32_t h) override;
    void RequestWithdrawOrSurrender(int32_t battle, int32_t player, bool surrender) override;
    void RequestPlayerPresence(int32_t player, int32_t enters, int32_t battle) override;

    // ---- battle orders: queued on the battle's company for now + 10
    void RequestMoveCompany(int32_t battle, int32_t company, const float target[2], int32_t facing, uint8_t request,
                            float speed) override;
    void RequestEnterContainer(int32_t battle, int32_t company, int32_t object) override;
    void RequestAttackCompany(int32_t battle, int32_t company, int32_t target) override;
    void RequestAttackObject(int32_t battle, int32_t company, int32_t target) override;
    void RequestChangeFormation(int32_t battle, int32_t company, int32_t formation) override;
    void RequestSetMeleeMode(int32_t battle, int32_t company, int32_t mode) override;
    void RequestAttack(int32_t battle, int32_t company) override;
    void RequestToggleKnightPosition(int32_t battle, int32_t company) override;
    void RequestFillMoat(int32_t battle, int32_t company, const float target[2]) override;
    void RequestHold(int32_t battle, int32_t company) override;
    void RequestCharge(int32_t battle, int32_t company) override;
    // ---- company entry: a company of an army enters the battle with the
    // values computed here (see ComputeCompanyEntry); a knight's company that
    // already stands in the battle does not enter twice.
    void GameServerMessageAddCompanyToBattle(int32_t battle, int32_t player, int32_t combat, int32_t knight,
                                             int32_t company, const int32_t* units, int32_t unitCount,
                                             int32_t unitType, const char16_t* name, int32_t target,
                                             int32_t parcel) override;

private:
    cServerGame& Server() const { return *m_pServer; }
    cServerGame* m_pServer;
};

// ---- the network game's variants: a machine that joined a game (client) and
// the machine that hosts it (server). Both drive a network session (the
// game's own unless they are given another) and address the front end in use.
class cNetSession;

struct sBattleOrder;

class cMessageSystemMultiplayer : public cMessageSystem
{
public:
    bool IsMultiplayer() const override { return true; }

    // ---- battle orders: a request becomes an order handed to SubmitOrder, a
    // received order (with the tick its message names) goes to AcceptOrder.
    void RequestGateCommand(int32_t battle, int32_t gatehouse) override;
    void RequestMoveCompany(int32_t battle, int32_t company, const float target[2], int32_t facing, uint8_t request,
                            float speed) override;
    void RequestEnterContainer(int32_t battle, int32_t company, int32_t object) override;
    void RequestAttackCompany(int32_t battle, int32_t company, int32_t target) override;
    void RequestAttackObject(int32_t battle, int32_t company, int32_t target) override;
    void RequestChangeFormation(int32_t battle, int32_t company, int32_t formation) override;
    void RequestSetMeleeMode(int32_t battle, int32_t company, int32_t mode) override;
    void RequestAttack(int32_t battle, int32_t company) override;
    void RequestToggleKnightPosition(int32_t battle, int32_t company) override;
    void RequestWithdrawOrSurrender(int32_t battle, int32_t player, bool surrender) override;
    void RequestPlayerPresence(int32_t player, int32_t kind, int32_t battle) override;
    void RequestFillMoat(int32_t battle, int32_t company, const float target[2]) override;
    void RequestHold(int32_t battle, int32_t company) override;
    void RequestCharge(int32_t battle, int32_t company) override;
    void ReceiveGateCommand(int32_t battle, int32_t gate, int32_t tick) override;
    void ReceiveMoveCompany(int32_t battle, int32_t company, const float target[2], int32_t facing, uint8_t request,
                            float speed, int32_t tick) override;
    void ReceiveEnterContainer(int32_t battle, int32_t company, int32_t object, int32_t tick) override;
    void ReceiveAttackCompany(int32_t battle, int32_t company, int32_t target, int32_t tick) override;
    void ReceiveAttackObject(int32_t battle, int32_t company, int32_t target, int32_t tick) override;
    void ReceiveChangeFormation(int32_t battle, int32_t company, int32_t formation, int32_t tick) override;
    void ReceiveSetMeleeMode(int32_t battle, int32_t company, int32_t mode, int32_t tick) override;
    void ReceiveAttack(int32_t battle, int32_t company, int32_t tick) override;
    void ReceiveToggleKnightPosition(int32_t battle, int32_t company, int32_t tick) override;
    void ReceiveWithdrawOrSurrender(int32_t battle, int32_t player, bool surrender, int32_t tick) override;
    void ReceivePlayerPresence(int32_t player, int32_t kind, int32_t battle, int32_t tick) override;
    void ReceiveFillMoat(int32_t battle, int32_t company, const float target[2], int32_t tick) override;
    void ReceiveHold(int32_t battle, int32_t company, int32_t tick) override;
    void ReceiveCharge(int32_t battle, int32_t company, int32_t tick) override;
    // An army joining a combat and the combat's armies entering its battle:
    // every machine does it as a single player game does (nothing is sent).
    void GameServerMessageCombatArmy(int32_t combat, int32_t army) override;
    void GameServerMessageArmyJoinsBattle(int32_t combat, int32_t army) override;
    void GameServerMessageArmyLeavesCombat(int32_t army, int32_t combat) override;
    // The combat's armies not yet in its battle enter it in the order of
    // their IDs, the same on every machine.
    static void DeployCombatArmies(int32_t combat);

protected:
    // A client sends the order to the server with its own tick; the server
    // stamps it with its tick + kOrderDelayTicks, queues it and sends it on.
    virtual void SubmitOrder(sBattleOrder& order) = 0;
    // A client queues the order for the tick its message names; the server
    // treats a client's order as its own (the received tick is ignored).
    virtual void AcceptOrder(sBattleOrder& order) = 0;
};

// The tick pacing of a network client, done by the game's frame loop: how
// many of the ticks due may run, and the waiting screen when the server's
// allowance holds the client back for 4 s or more.
struct cClientTickPacer
{
    static constexpr int32_t kCatchUpMargin = 10;
    static constexpr int32_t kWaitScreenSeconds = 4;
    // n ticks due at tick T with the allowance G: a client lagging more than
    // 10 ticks behind catches up to G - 10 in one frame.
    static int32_t TicksDue(int32_t tick, int32_t allowed, int32_t due);
    // One step of the loop at the wall-clock second: true when the tick may
    // run (tick below the allowance); a block of 4 s opens the waiting screen
    // (once), a tick that runs closes it.
    bool MayRunTick(int32_t tick, int32_t allowed, int32_t nowSeconds);
    int32_t m_iBlockedSince = -1;
    bool m_bWaitingShown = false;
};

class cMessageSystemMultiplayerClient : public cMessageSystemMultiplayer
{
public:
    explicit cMessageSystemMultiplayerClient(cNetSession* pSession = nullptr);
    ~cMessageSystemMultiplayerClient() override;

    // The server's dotted address, before OpenConnection.
    void SetServerAddress(const char16_t* address);

    void Destroy(bool bFree) override;
    bool IsServer() const override { return false; }
    void Update() override;
    // The client's own work of a tick: its armies follow their received
    // orders, and the user, the interface messages and the chat move on.
    void ServerTick() override;
    bool StartDiscovery() override;
    bool PollDiscovery() override;
    bool OpenConnection() override;
    bool PollConnection(int32_t& status) override;
    void SendChatMessage(const char16_t* text, int32_t recipientKind, int32_t targetSlot) override;
    void BeginWaitForAllReady() override;
    bool WaitForAllReady() override;
    void ProcessScreenChanges() override;
    void SetLocalPlayerName(const char16_t* name) override;
    void SetLocalPlayerReady(bool ready) override;
    void ChooseSetupPosition(int32_t position) override;
    void RequestNextColor() override;
    void RequestPrevColor() override;
    void RequestNextPattern() override;
    void RequestPrevPattern() override;
    void RequestNextPortrait() override;
    void RequestPrevPortrait() override;
    void RequestNextTrim() override;
    void RequestPrevTrim() override;
    void ShowChatMessage(int32_t senderSlot, const char16_t* text, int32_t recipientKind, int32_t targetSlot) override;
    void ClientProcessLocalPlayer(int32_t player) override;
    void ClientProcessAdvanceToPlayerSetup() override;
    void ClientProcessStartGame() override;
    void ClientProcessGameSettings(uint16_t value) override;
    void OnConnectionLost(NetConnection* connection) override;
    void ProcessPlayerName(const char16_t* name, int32_t slot) override;
    void ProcessPlayerReady(bool ready, int32_t slot) override;
    void ClientProcessPlayerPosition(int32_t slot, int32_t position) override;
    void ClientProcessPositionGranted(int32_t slot, int32_t position) override;
    void ClientProcessColor(int32_t slot, int32_t color) override;
    void ClientProcessPattern(int32_t slot, int32_t pattern) override;
    void ClientProcessPortrait(int32_t slot, int32_t portrait) override;
    void ClientProcessTrim(int32_t slot, int32_t trim) override;
    void OnSendBacklogCleared() override;
    void ClientProcessServerExitGame(const cNetMessage&) override;
    void ProcessPlayerLeft(const cNetMessage& message) override;
    void ClientSendMessageExitGame(int32_t player) override;

    // ---- requests: each one message to the server; nothing applies here
    // (a vassal assignment before the game start excepted)
    int32_t RequestAssignVassal(int32_t player, int32_t parcel, int32_t vassal) override;
    bool RequestArmyMove(int32_t army, int32_t x, int32_t y) override;
    bool RequestArmyAttackArmy(int32_t army, int32_t target) override;
    bool RequestArmyMerge(int32_t army, int32_t other) override;
    bool RequestArmyMoveToParcel(int32_t army, int32_t parcel) override;
    bool RequestArmyAttackParcel(int32_t army, int32_t parcel) override;
    void RequestBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y) override;
    bool RequestArmySplit(int32_t army) override;
    void RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count) override;
    bool RequestArmyRaze(int32_t army, int32_t parcel) override;
    bool RequestArmySeaTravelToParcel(int32_t army, int32_t parcel) override;
    bool RequestShipToParcel(int32_t army, int32_t parcel) override;
    bool RequestArmySeaTravelTo(int32_t army, int32_t x, int32_t y) override;
    void RequestSelectMercenaryTarget(int32_t player, int32_t target1, int32_t target2, int32_t vassal,
                                      int32_t target3, int32_t extra) override;
    void RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary) override;
    void RequestReleaseMercenary(int32_t mercenary, int32_t player) override;
    cServerResourceArmyData* RequestSetArmyAIControl(int32_t army, int32_t control) override;
    bool RequestArmyForcedMarch(int32_t army, bool on) override;
    bool RequestArmyPillage(int32_t army, bool on) override;
    bool RequestStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost) override;
    void RequestCastleRepair(int32_t parcel) override;
    int32_t RequestProposeAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to, int32_t ignored,
                                    int32_t value1, int32_t value2, int32_t value3) override;
    void RequestConfirmPendingPlayer(int32_t player, int32_t claims) override;
    int32_t RequestAgreementResponse(int32_t agreement, int32_t accept) override;
    void RequestSetDisposition(int32_t player, int32_t other, int32_t value) override;
    void RequestSetFightingModes(int32_t player, const int32_t modes[16]) override;
    bool RequestRansomChoice(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count) override;
    void RequestRansomAnswer(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count) override;

    // ---- what the server announces
    void ClientProcessRemoveArmy(const cNetMessage& message) override;
    void ClientProcessRegionOwner(const cNetMessage& message) override;
    void ClientProcessRemoveCombat(const cNetMessage& message) override;
    void ClientProcessGainedVassals(const cNetMessage& message) override;
    void ClientProcessRansomCaptor(const cNetMessage& message) override;
    void ClientProcessRansomCaptive(const cNetMessage& message) override;
    void ClientProcessPaidRansom(const cNetMessage& message) override;
    void ClientProcessEvent(const cNetMessage& message) override;
    // ---- armies, ships, parcels and houses (cMessageSystemMultiplayer_State.cpp)
    void ClientProcessCreateArmy(const cNetMessage& message) override;
    void ClientProcessArmyState(const cNetMessage& message) override;
    void ClientProcessArmyPosition(const cNetMessage& message) override;
    void ClientProcessCreateShip(const cNetMessage& message) override;
    void ClientProcessRemoveEmptyParcelShip(const cNetMessage& message) override;
    void ClientProcessRemoveShip(const cNetMessage& message) override;
    void ClientProcessShipMotion(const cNetMessage& message) override;
    void ClientProcessArmyAboardShip(const cNetMessage& message) override;
    void ClientProcessParcelState(const MsgParcelState& message) override;
    void ClientProcessParcelState(const MsgParcelStateCathedral& message) override;
    void ClientProcessParcelState(const MsgParcelStateManor& message) override;
    void ClientProcessParcelState(const MsgParcelStateTown& message) override;
    void ClientProcessParcelState(const MsgParcelStateCity& message) override;
    void ClientProcessParcelState(const MsgParcelStateFief& message) override;
    void ClientProcessParcelState(const MsgParcelStateCastle& message) override;
    void ClientProcessPlayerState(const cNetMessage& message) override;
    void ClientProcessPlayerStatus(const cNetMessage& message) override;
    void ClientProcessSelectArmy(const cNetMessage& message) override;
    void ClientProcessOpenTacticalBattle(const cNetMessage& message) override;
    void ClientProcessRatingChanged(const cNetMessage& message) override;
    void ClientProcessRelationshipChanged(const cNetMessage& message) override;
    void ProcessAssignVassal(const cNetMessage& message) override;
    void ProcessVassalAssignRefused(const cNetMessage& message) override;
    void ProcessReleaseMercenary(const cNetMessage& message) override;
    void ProcessProposeAgreement(const cNetMessage& message) override;
    void ClientProcessAgreementRefusalNotice(const cNetMessage& message) override;
    void ClientProcessCastleRepairGranted(const cNetMessage& message) override;
    // vassals, knights, mercenaries, agreements, combat news, game and
    // scenario ends (cMessageSystemMultiplayer_Vassal.cpp)
    void ClientProcessVassalCreated(const cNetMessage& message) override;
    void ClientProcessVassalAssignedToPlayer(const cNetMessage& message) override;
    void ClientProcessRemovedFromParcel(const cNetMessage& message) override;
    void ClientProcessUnlinkVassalFromParcel(const cNetMessage& message) override;
    void ClientProcessVassalMovedFromPlayerToPlayer(const cNetMessage& message) override;
    void ClientProcessVassalMovedToHomelessPool(const cNetMessage& message) override;
    void ClientProcessVassalMovedFromAssigned2UnassignedPool(const cNetMessage& message) override;
    void ClientProcessVassalRemovedFromPlayer(const cNetMessage& message) override;
    void ClientProcessVassalMovedFromHomelessToPlayer(const cNetMessage& message) override;
    void ClientProcessVassalMovedFromCapturedToPlayer(const cNetMessage& message) override;
    void ClientProcessVassalMovedFromCapturedToVoid(const cNetMessage& message) override;
    void ClientProcessVassalKilled(const cNetMessage& message) override;
    void ClientProcessVassalMovedToCapturePool(const cNetMessage& message) override;
    void ClientProcessMercenaryCreateVassal(const cNetMessage& message) override;
    void ClientProcessMercenaryMovedToParcel(const cNetMessage& message) override;
    void ClientProcessMercenaryHiredByPlayer(const cNetMessage& message) override;
    void ClientProcessMercenaryDestroyed(const cNetMessage& message) override;
    void ClientProcessSelectMercenaryTarget(const cNetMessage& message) override;
    void ClientProcessRegionVassals(const cNetMessage& message) override;
    void ClientProcessVassalLeaving(const cNetMessage& message) override;
    void ClientProcessVassalAvailable(const cNetMessage& message) override;
    void ClientProcessRemoveKnightsFromRansomUI(const cNetMessage& message) override;
    void ClientProcessKnightExecuted(const cNetMessage& message) override;
    void ClientProcessKnightReparented(const cNetMessage& message) override;
    void ClientProcessKnightReturnedHome(const cNetMessage& message) override;
    void ClientProcessKnightReturnedToUnassigned(const cNetMessage& message) override;
    void ClientProcessReplaceRetainer(const cNetMessage& message) override;
    void ClientProcessAgentReport(const cNetMessage& message) override;
    void ClientProcessReleaseCapturedVassal(const cNetMessage& message) override;
    void ClientProcessAgreementRefused(const cNetMessage& message) override;
    void ClientProcessRemoveAgreement(const cNetMessage& message) override;
    void ClientProcessAgreementNews(const cNetMessage& message) override;
    void ClientProcessCombatNews(const cNetMessage& message) override;
    void ClientProcessCombatMarked(const cNetMessage& message) override;
    void ClientProcessCastleUnderAttack(const cNetMessage& message) override;
    void ClientProcessLeaveCombatView(const cNetMessage& message) override;
    void ClientProcessGameCallback53(const cNetMessage& message) override;
    void ClientProcessRansomDialog(const cNetMessage& message) override;
    void ClientProcessPostBattleInfo(const cNetMessage& message) override;
    void ClientProcessGameEnd(const cNetMessage& message) override;
    void ClientProcessPlayerDefeated(const cNetMessage& message) override;
    void ClientProcessAddCompanyToBattle(const cNetMessage& message) override;
    // the end-of-scenario store: 129 fills it and marks it received, 154 only fills it
    void ClientProcessScenarioEnd(const cNetMessage& message) override;
    void ClientProcessScenarioRecords(const cNetMessage& message) override;

    cNetSession& Session() const { return *m_pSession; }

    // The frame loop's pacing of this client's ticks.
    cClientTickPacer m_Pacer;
    int32_t m_iLastReadySent = 0;
    uint8_t m_bHasServerAddress = 0;
    uint8_t m_bPendingStartGame = 0;
    uint8_t m_bPendingPlayerSetup = 0;
    uint8_t m_bPendingGameSettings = 0;
    uint16_t m_sGameSettingsValue = 0;
    char16_t m_szServerAddress[257] = {};

protected:
    void SubmitOrder(sBattleOrder& order) override;
    void AcceptOrder(sBattleOrder& order) override;

private:
    void SendToServer(const uint8_t* message, int32_t length);
    NetConnection* Server() const;
    cNetSession* m_pSession;
};

class cMessageSystemMultiplayerServer : public cMessageSystemMultiplayer
{
public:
    static constexpr int32_t kHeraldryChoices = 40;

    explicit cMessageSystemMultiplayerServer(cNetSession* pSession = nullptr);
    ~cMessageSystemMultiplayerServer() override;

    void Destroy(bool bFree) override;
    bool IsServer() const override { return true; }
    void Update() override;
    bool StartDiscovery() override;
    bool PollDiscovery() override;
    bool OpenConnection() override;
    bool PollConnection(int32_t& status) override;
    void StopListening() override;
    void SendChatMessage(const char16_t* text, int32_t recipientKind, int32_t targetSlot) override;
    void AdvanceAllToPlayerSetup() override;
    void StartGameForAll() override;
    bool WaitForAllReady() override;
    void ProcessScreenChanges() override;
    void SetLocalPlayerName(const char16_t* name) override;
    void SetLocalPlayerReady(bool ready) override;
    void ChooseSetupPosition(int32_t position) override;
    void RequestNextColor() override { ServerProcessNextColor(0); }
    void RequestPrevColor() override { ServerProcessPrevColor(0); }
    void RequestNextPattern() override { ServerProcessNextPattern(0); }
    void RequestPrevPattern() override { ServerProcessPrevPattern(0); }
    void RequestNextPortrait() override { ServerProcessNextPortrait(0); }
    void RequestPrevPortrait() override { ServerProcessPrevPortrait(0); }
    void RequestNextTrim() override { ServerProcessNextTrim(0); }
    void RequestPrevTrim() override { ServerProcessPrevTrim(0); }
    void ShowChatMessage(int32_t senderSlot, const char16_t* text, int32_t recipientKind, int32_t targetSlot) override;
    void OnSendBacklogCleared() override;
    void ProcessPlayerName(const char16_t* name, int32_t slot) override;
    void ProcessPlayerReady(bool ready, int32_t slot) override;
    void ServerProcessPositionRequest(int32_t slot, int32_t position) override;
    void ServerProcessNextColor(int32_t slot) override { StepHeraldry(slot, 1, true); }
    void ServerProcessPrevColor(int32_t slot) override { StepHeraldry(slot, -1, true); }
    void ServerProcessNextPattern(int32_t slot) override { StepHeraldry(slot, 1, false); }
    void ServerProcessPrevPattern(int32_t slot) override { StepHeraldry(slot, -1, false); }
    void ServerProcessNextPortrait(int32_t slot) override { SetPortrait(slot); }
    void ServerProcessPrevPortrait(int32_t slot) override { SetPortrait(slot); }
    void ServerProcessNextTrim(int32_t slot) override { ToggleTrim(slot); }
    void ServerProcessPrevTrim(int32_t slot) override { ToggleTrim(slot); }
    void ProcessPlayerLeft(const cNetMessage& message) override;
    void ProcessCastleList(const cNetMessage& message) override;
    void ServerExitGame() override;

    // The next free heraldry colour (pattern) of the slot, forward (1) or
    // backward (-1), cyclic over 0..39, skipping what the other named slots hold.
    static int32_t FindNextFreeHeraldryColor(const cNetSession& session, int32_t slot, int32_t direction);
    static int32_t FindNextFreeHeraldryPattern(const cNetSession& session, int32_t slot, int32_t direction);

    // ---- requests: applied at once as in single player (the host plays too)
    int32_t RequestAssignVassal(int32_t player, int32_t parcel, int32_t vassal) override;
    bool RequestArmyMove(int32_t army, int32_t x, int32_t y) override { return m_Local.RequestArmyMove(army, x, y); }
    bool RequestArmyAttackArmy(int32_t army, int32_t target) override
    {
        return m_Local.RequestArmyAttackArmy(army, target);
    }
    bool RequestArmyMerge(int32_t army, int32_t other) override { return m_Local.RequestArmyMerge(army, other); }
    bool RequestArmyMoveToParcel(int32_t army, int32_t parcel) override
    {
        return m_Local.RequestArmyMoveToParcel(army, parcel);
    }
    bool RequestArmyAttackParcel(int32_t army, int32_t parcel) override
    {
        return m_Local.RequestArmyAttackParcel(army, parcel);
    }
    void RequestBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y) override
    {
        m_Local.RequestBatchCallToArms(count, parcels, x, y);
    }
    bool RequestArmySplit(int32_t army) override { return m_Local.RequestArmySplit(army); }
    void RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count) override
    {
        m_Local.RequestArmyDetachKnights(army, vassals, count);
    }
    bool RequestArmyRaze(int32_t army, int32_t parcel) override { return m_Local.RequestArmyRaze(army, parcel); }
    bool RequestArmySeaTravelToParcel(int32_t army, int32_t parcel) override
    {
        return m_Local.RequestArmySeaTravelToParcel(army, parcel);
    }
    bool RequestShipToParcel(int32_t army, int32_t parcel) override { return m_Local.RequestShipToParcel(army, parcel); }
    bool RequestArmySeaTravelTo(int32_t army, int32_t x, int32_t y) override
    {
        return m_Local.RequestArmySeaTravelTo(army, x, y);
    }
    void RequestSelectMercenaryTarget(int32_t player, int32_t target1, int32_t target2, int32_t vassal,
                                      int32_t target3, int32_t extra) override
    {
        m_Local.RequestSelectMercenaryTarget(player, target1, target2, vassal, target3, extra);
    }
    void RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary) override
    {
        m_Local.RequestHireMercenary(player, parcel, mercenary);
    }
    void RequestReleaseMercenary(int32_t mercenary, int32_t player) override;
    cServerResourceArmyData* RequestSetArmyAIControl(int32_t army, int32_t control) override
    {
        return m_Local.RequestSetArmyAIControl(army, control);
    }
    bool RequestArmyForcedMarch(int32_t army, bool on) override { return m_Local.RequestArmyForcedMarch(army, on); }
    bool RequestArmyPillage(int32_t army, bool on) override { return m_Local.RequestArmyPillage(army, on); }
    bool RequestStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost) override
    {
        return m_Local.RequestStartCastleConstruction(parcel, layout, cost);
    }
    void RequestCastleRepair(int32_t parcel) override { m_Local.RequestCastleRepair(parcel); }
    int32_t RequestProposeAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to, int32_t ignored,
                                    int32_t value1, int32_t value2, int32_t value3) override
    {
        return m_Local.RequestProposeAgreement(agreement, type, from, to, ignored, value1, value2, value3);
    }
    void RequestConfirmPendingPlayer(int32_t player, int32_t claims) override
    {
        m_Local.RequestConfirmPendingPlayer(player, claims);
    }
    int32_t RequestAgreementResponse(int32_t agreement, int32_t accept) override;
    void RequestSetDisposition(int32_t player, int32_t other, int32_t value) override
    {
        m_Local.RequestSetDisposition(player, other, value);
    }
    void RequestSetFightingModes(int32_t player, const int32_t modes[16]) override
    {
        m_Local.RequestSetFightingModes(player, modes);
    }
    bool RequestRansomChoice(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count) override
    {
        return m_Local.RequestRansomChoice(negotiation, value, knights, count);
    }
    void RequestRansomAnswer(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count) override
    {
        m_Local.RequestRansomAnswer(negotiation, value, knights, count);
    }
    void ServerTick() override { m_Local.ServerTick(); }

    // ---- a client's requests: bound to the connection's house, then as the host's own
    void ServerProcessArmyDetachKnights(const cNetMessage& message) override;
    void ProcessAssignVassal(const cNetMessage& message) override;
    void ServerProcessArmyMove(const cNetMessage& message) override;
    void ServerProcessRansomChoice(const cNetMessage& message) override;
    void ServerProcessRansomAnswer(const cNetMessage& message) override;
    void ServerProcessArmyAttackArmy(const cNetMessage& message) override;
    void ServerProcessArmyMerge(const cNetMessage& message) override;
    void ServerProcessArmyMoveToParcel(const cNetMessage& message) override;
    void ServerProcessArmyAttackParcel(const cNetMessage& message) override;
    void ServerProcessArmySplit(const cNetMessage& message) override;
    void ServerProcessArmyRaze(const cNetMessage& message) override;
    void ServerProcessArmySeaTravelToParcel(const cNetMessage& message) override;
    void ServerProcessShipToParcel(const cNetMessage& message) override;
    void ServerProcessArmySeaTravelTo(const cNetMessage& message) override;
    void ServerProcessSelectMercenaryTarget(const cNetMessage& message) override;
    void ServerProcessHireMercenary(const cNetMessage& message) override;
    void ProcessReleaseMercenary(const cNetMessage& message) override;
    void ServerProcessSetArmyAIControl(const cNetMessage& message) override;
    void ServerProcessArmyForcedMarch(const cNetMessage& message) override;
    void ServerProcessArmyPillage(const cNetMessage& message) override;
    void ServerProcessBatchCallToArms(const cNetMessage& message) override;
    void ServerProcessStartCastleConstruction(const cNetMessage& message) override;
    void ServerProcessCastleRepair(const cNetMessage& message) override;
    void ProcessProposeAgreement(const cNetMessage& message) override;
    void ServerProcessAgreementResponse(const cNetMessage& message) override;
    void ServerProcessSetDisposition(const cNetMessage& message) override;
    void ServerProcessSetFightingModes(const cNetMessage& message) override;
    void ServerProcessConfirmPendingPlayer(const cNetMessage& message) override;

    // ---- notifications: the host's own effect, then the clients told
    void GameServerMessageResourceRemoveArmy(int32_t player, int32_t army) override;
    void GameServerMessageRegionOwner(int32_t player, int32_t region) override;
    void GameServerMessageRemoveCombat(int32_t combat) override;
    void GameServerMessageGainedVassals(int32_t player, const int32_t* vassals, int32_t count) override;
    void GameServerMessageRansomCaptor(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                       int32_t count) override;
    void GameServerMessageRansomCaptive(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                        int32_t count) override;
    void GameServerMessagePaidRansom(int32_t player, int32_t other, int32_t amount, const int32_t* knights,
                                     int32_t count) override;
    void GameServerMessageEvent(const cUIMessageEvent& event) override;
    void GameServerMessageRatingChanged(int32_t player, int32_t type, int32_t level, int32_t value) override;
    void GameServerMessageRelationshipChanged(int32_t from, int32_t to, int32_t relationship) override;
    // One seed and a start tick 20 on for every machine: the host opens its
    // battle and, once all are ready, sends both with the combat's values.
    void GameServerMessageOpenTacticalBattle(int32_t combat, const float position[3], int32_t parcel,
                                             const char* combatMap, const char* castleLayout, int32_t c, int32_t d,
                                             int32_t attacker, int32_t f, int32_t defender, int32_t h) override;
    // vassals, knights, mercenaries, agreements, combat news, game and
    // scenario ends (cMessageSystemMultiplayer_Vassal.cpp)
    void GameServerMessageVassalCreated(int32_t vassal, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                        int32_t f, int32_t g, int32_t h, int32_t i) override;
    void GameServerMessageVassalAssignedToPlayer(int32_t player, int32_t vassal) override;
    void GameServerMessageRemovedFromParcel(int32_t parcel) override;
    void GameServerMessageUnlinkVassalFromParcel(int32_t parcel, int32_t flag) override;
    void GameServerMessageVassalMovedFromPlayerToPlayer(int32_t vassal, int32_t from, int32_t to) override;
    void GameServerMessageVassalMovedToHomelessPool(int32_t vassal, int32_t player) override;
    void GameServerMessageVassalRemovedFromPlayer(int32_t vassal, int32_t player) override;
    void GameServerMessageVassalMovedFromHomelessToPlayer(int32_t vassal, int32_t player) override;
    void GameServerMessageVassalMovedFromCapturedToPlayer(int32_t vassal, int32_t player) override;
    void GameServerMessageVassalMovedFromCapturedToVoid(int32_t vassal) override;
    void GameServerMessageReleaseCapturedVassal(int32_t vassal, int32_t player) override;
    void GameServerMessageVassalKilled(int32_t vassal, int32_t player, int32_t value) override;
    void GameServerMessageVassalMovedToCapturePool(int32_t vassal, int32_t player) override;
    void GameServerMessageVassalMovedFromAssigned2UnassignedPool(int32_t vassal, int32_t player) override;
    void GameServerMessageMercenaryCreateVassal(int32_t mercenary, int32_t vassal, int32_t type, int32_t a, int32_t b,
                                                int32_t c, int32_t d, int32_t e) override;
    void GameServerMessageMercenaryMovedToParcel(int32_t mercenary, int32_t parcel, int32_t value) override;
    void GameServerMessageMercenaryHiredByPlayer(int32_t mercenary, int32_t player) override;
    void GameServerMessageMercenaryHiredDestroyed(int32_t mercenary) override;
    void GameServerMessageMercenaryUnhiredDestroyed(int32_t mercenary) override;
    void GameServerMessageSelectMercenaryTarget(int32_t mercenary, int32_t player, int32_t target) override;
    void GameServerMessageRegionVassals(int32_t region, int32_t player, int32_t value) override;
    void GameServerMessageVassalLeaving(int32_t player, int32_t vassal) override;
    void GameServerMessageVassalAvailable(int32_t player, int32_t vassal) override;
    void GameServerMessageRemoveKnightsFromRansomUI(int32_t knight) override;
    void GameServerMessageKnightExecuted(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageKnightReparented(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageKnightReturnedHome(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageKnightReturnedToUnassigned(int32_t player, int32_t other, int32_t knight) override;
    void GameServerMessageReplaceRetainer(int32_t player, int32_t target1, int32_t target2, int32_t vassal,
                                          int32_t record, int32_t target3) override;
    void GameServerMessageAgentReport(int32_t player, int32_t region, int32_t kind, int32_t value1,
                                      int32_t value2) override;
    void GameServerMessagePostBattleInfo(int32_t player, const int32_t* entries, int32_t count,
                                         int32_t value) override;
    void GameServerMessageRansomDialog(int32_t player, int32_t negotiation) override;
    void GameServerMessageCreateAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to, int32_t a,
                                          int32_t b, int32_t c, int32_t d, int32_t e) override;
    void GameServerMessageAgreementRefused(int32_t from, int32_t to, int32_t code) override;
    void GameServerMessageRemoveAgreement(int32_t agreement) override;
    void GameServerMessageAgreementNews(int32_t player, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                        int32_t f, int32_t g, int32_t h) override;
    void GameServerMessageCombatNews(int32_t player, int32_t combat, int32_t news) override;
    void GameServerMessageCombatMarked(int32_t combat) override;
    void GameServerMessageCastleUnderAttack(int32_t kind, int32_t combat, const float* position, int32_t parcel) override;
    void GameServerMessageLeaveCombatView(int32_t combat) override;
    void GameServerMessageGameCallback53(int32_t player) override;
    void GameServerMessageGameEnd(int32_t winner, int32_t endCode) override;
    void GameServerMessagePlayerDefeated(int32_t player, int32_t value) override;
    void GameServerMessageScenarioEnd(int32_t winner) override;
    // The company enters the host's battle; when it did, the clients get its
    // entry values as computed here.
    void GameServerMessageAddCompanyToBattle(int32_t battle, int32_t player, int32_t combat, int32_t knight,
                                             int32_t company, const int32_t* units, int32_t unitCount,
                                             int32_t unitType, const char16_t* name, int32_t target,
                                             int32_t parcel) override;
    // A row message to every client: at once, or only once all are in the game.
    void Tell(bool bAtOnce, uint8_t id, std::initializer_list<int32_t> values);

    // ---- armies and ships: A (15, 23, 24, 27) or C (156, 25, 26)
    void GameServerMessageCreateArmy(int32_t army, int32_t owner, const float position[3]) override;
    void GameServerMessageArmyState(int32_t army) override;
    void GameServerMessageShipMotion(int32_t ship) override;
    // The ship's motion cleared at the current tick, then sent.
    void GameServerMessageShipHalt(int32_t ship) override;
    void GameServerMessageArmyAboardShip(int32_t army, int32_t ship) override;
    void GameServerMessageCreateShip(int32_t ship, int32_t owner, int32_t value, const float position[3]) override;
    void GameServerMessageRemoveEmptyParcelShip(int32_t parcel) override;
    void GameServerMessageRemoveShip(int32_t ship) override;
    // The host's own player selects at once; another's gets 155 and the army's detail.
    void GameServerMessageSelectArmy(int32_t player, int32_t army) override;

    // ---- the state re-sent between ticks (see BroadcastServerState)
    void BroadcastServerState() override;
    // The parcels of a table of count are spread over the period: the parcel
    // goes out when T mod period is the whole part of ID x period / count.
    static bool IsParcelDue(int32_t tick, int32_t parcel, int32_t count, int32_t period);
    // Armies: each at its own phase (75 x ID) of the period.
    static bool IsArmyDue(int32_t tick, int32_t army, int32_t period);
    // The summary an army's periodic refresh sends (18 or 19, 20 or 21 for
    // the B family) by its refresh counter, which moves on.
    static int32_t NextArmySummaryId(uint8_t& counter, bool bFamilyB);

    cNetSession& Session() const { return *m_pSession; }

    int32_t m_iLastAnnounceTime = 0;
    int32_t m_iLastBroadcastTick = 0;

protected:
    void SubmitOrder(sBattleOrder& order) override;
    void AcceptOrder(sBattleOrder& order) override { SubmitOrder(order); }

private:
    // The house of the connection a message came on; -1 (with a log line)
    // when the connection has none or the message speaks for another house.
    bool IsOwnHouse(const cNetMessage& message, int32_t player) const;
    bool IsOwnArmy(const cNetMessage& message, int32_t army) const;
    // Kind A and B notifications wait for the game start; kind C always goes.
    bool MayNotify() const;
    cMessageSystemSinglePlayer m_Local;
    void Broadcast(const uint8_t* message, int32_t length);
    void StepHeraldry(int32_t slot, int32_t direction, bool bColor);
    void SetPortrait(int32_t slot);
    void ToggleTrim(int32_t slot);
    // The position is free: -1, or no other slot holds it.
    bool IsPositionFree(int32_t slot, int32_t position) const;
    // Message 15 of one army to every client.
    void SendCreateArmy(int32_t army, int32_t owner, const float position[3]);
    // The armies raised before the start (garrisons, the scenario's knights)
    // went out to no one: every army the host has goes to the clients at the start.
    void AnnounceArmiesAtStart();
    cNetSession* m_pSession;
};
