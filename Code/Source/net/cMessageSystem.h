// The request and notification hub: exactly one message system is current,
// owned by the game object. Only what the game shell calls is here so far;
// the single-player variant hands requests straight to the server side.
#pragma once

#include <cstdint>

class cMessageSystem
{
public:
    virtual ~cMessageSystem() = default;

    // True while the current message system is a multiplayer client or server.
    virtual bool IsMultiplayer() const { return false; }
    // True in single player and on the server, false on a client.
    virtual bool IsServer() const { return true; }
    // The step run once per frame and once per tick.
    virtual void Update() {}
    // The exits of a network game: the server ends it for every player and returns to
    // the main menu, or ends it for good; a client tells the server that its player
    // leaves. Nothing to do outside a network game.
    virtual void ServerExitGameToMainMenu() {}
    virtual void ServerExitGame() {}
    virtual void ClientSendMessageExitGame(int32_t /*player*/) {}
    // A game is about to start: every player is asked to get ready. Single
    // player is ready at once.
    virtual void PrepareStart() {}
    // Every player reported ready since the last PrepareStart.
    virtual bool IsReadyToStart() const { return true; }

    // ---- battle orders of the local user (the single-player server takes them as they come)
    virtual void RequestMoveCompany(int32_t battle, int32_t company, const float target[2], int32_t facing,
                                    uint8_t request, float speed)
    {
        (void)battle, (void)company, (void)target, (void)facing, (void)request, (void)speed;
    }
    virtual void RequestAttackCompany(int32_t battle, int32_t company, int32_t target)
    {
        (void)battle, (void)company, (void)target;
    }
    virtual void RequestAttackObject(int32_t battle, int32_t company, int32_t target)
    {
        (void)battle, (void)company, (void)target;
    }
    virtual void RequestEnterContainer(int32_t battle, int32_t company, int32_t container)
    {
        (void)battle, (void)company, (void)container;
    }
    virtual void RequestGateCommand(int32_t battle, int32_t gate) { (void)battle, (void)gate; }

    // Resource-level orders of the local user (army ID first, then the target).
    // Nothing reaches the server side yet.
    // A player on the setup screen takes a house, or leaves its position (-1).
    virtual void RequestChoosePosition(int32_t /*house*/) {}
    virtual void RequestArmyMoveToParcel(int32_t /*army*/, int32_t /*parcel*/) {}
    virtual void RequestArmyAttackParcel(int32_t /*army*/, int32_t /*parcel*/) {}
    virtual void RequestArmyMerge(int32_t /*army*/, int32_t /*target*/) {}
    virtual void RequestArmyAttackArmy(int32_t /*army*/, int32_t /*target*/) {}
    virtual void RequestArmyMove(int32_t /*army*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void RequestArmySeaTravelTo(int32_t /*army*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void RequestArmySeaTravelToParcel(int32_t /*army*/, int32_t /*parcel*/) {}
    virtual void RequestShipToParcel(int32_t /*army*/, int32_t /*parcel*/) {}
    virtual void RequestBatchCallToArms(const int32_t* /*parcels*/, int32_t /*count*/, int32_t /*x*/, int32_t /*y*/) {}
    // (player, mercenary type, subtype, mercenary vassal ID, target, 0).
    virtual void RequestSelectMercenaryTarget(int32_t /*player*/, int32_t /*type*/, int32_t /*subtype*/,
                                              int32_t /*vassal*/, int32_t /*target*/, int32_t /*zero*/)
    {
    }

    // While set, no ticks run.
    uint8_t m_bHold = 0;
    // Set when a multiplayer game lost its connection.
    uint8_t m_bConnectionLost = 0;

    // The message system's part of one server tick (single player and server:
    // the resource-level update, then the local user's per-tick update).
    virtual void ServerTick() {}
    // The game ended: the winner's player ID and the end code.
    virtual void GameServerMessageGameEnd(int32_t /*player*/, int32_t /*endCode*/) {}
    // The last human house is asked whether it claims victory (game callback 53).
    virtual void GameServerMessageGameCallback53(int32_t /*player*/) {}
};

class cMessageSystemSinglePlayer : public cMessageSystem
{
public:
    void ServerTick() override;
};
