// The client game: the one object through which the simulation creates the
// graphics of its objects. There is one for the whole run (the start-up
// creates it); nothing deletes it.
//
// Its objects of the kingdom map: the models of the resource
// level's trees and buildings and of the border posts. Only creation, removal
// and the per-frame queueing of their model instances are here so far.
//
// A kingdom-map object (kind 2 tree, 3 building) is the model of its map object
// type placed at the object's position and scaled by the kingdom model scale
// (0.5 at start); a border piece (kind 4) keeps its model's own size. Types
// without a model path, and models that cannot be loaded, create nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cBorderSystem;
class cGrannySystem;
class cMapObjectDatabase;
class cModelInstance;
class cServerResourceLevel;

class cClientGame
{
public:
    enum : int32_t
    {
        KIND_TREE = 2,
        KIND_BUILDING = 3,
        KIND_BORDER_PIECE = 4,
    };

    cClientGame();
    virtual ~cClientGame();
    cClientGame(const cClientGame&) = delete;
    cClientGame& operator=(const cClientGame&) = delete;

    // The model of the type at the position (world x, y and height); null when
    // the type, its model path or its model is missing.
    cModelInstance* CreateResourceObject(int32_t kind, int32_t serverObjectId, int32_t typeId,
                                         const float position[3]);
    cModelInstance* CreateBorderPiece(int32_t typeId, const float position[3]);
    // The presentation of every tree and building of the resource level.
    int32_t CreateResourceObjects(const cServerResourceLevel& level);
    // The post models of every border post that was given a model.
    int32_t CreateBorderPieces(const cBorderSystem& borders);
    // The border pieces made anew for the posts as they are now (after the
    // borders were rebuilt); answers how many were created.
    int32_t RefreshBorderPieces(const cBorderSystem& borders);
    // Every client object of the kind removed.
    void RemoveKind(int32_t kind);
    // Removes the client object of the server object ID; false when none.
    bool RemoveClientObject(int32_t serverObjectId);
    void RemoveAll();
    // Queues every model instance into the render list (once a frame); they
    // stand still, so the renderer may draw them merged.
    void QueueObjects(cGrannySystem& granny, int32_t list) const;

    int32_t GetObjectCount() const { return int32_t(m_Objects.size()); }
    float m_fKingdomModelScale = 0.5f;

    // The battle scoring screen at the end of a battle-only game: kept as it
    // is when it is open and bKeepIfOpen is set; otherwise every dialog is
    // closed and the screen opened with the result (won, lost, or no winner
    // recorded), the scenario's name and end texts and the houses' shields.
    void ShowBattleScoringScreen(bool bKeepIfOpen);

    // ---- presentation of the server's notifications
    // What the single-player message system (and a network client's receive
    // operations) hand to the client game. Each presents the change for the
    // local player and returns nothing; a call naming an object the client
    // game does not know does nothing. Most only take their values so far: the
    // messages, dialogs and client objects they show come with the in-game
    // interface.
    virtual void NotifyRansomCaptor(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                    int32_t count);
    virtual void NotifyRansomCaptive(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                     int32_t count);
    // The outcome of a vassal assignment: the vassal concerned (the one removed
    // for a removal), the server game's code (0 made) and the removal mark.
    virtual void NotifyVassalAction(int32_t player, int32_t parcel, int32_t vassal, int32_t result, bool removal);
    virtual void NotifyCreateArmy(int32_t army, int32_t owner, const float position[3]);
    // The army marches to the tile: the message system's move request.
    bool RequestArmyMove(int32_t army, int32_t x, int32_t y);
    // Drops the client objects of an army and of a ship.
    virtual void RemoveResourceArmy(int32_t army);
    virtual void RemoveResourceShip(int32_t ship);
    virtual void NotifyCreateShip(int32_t ship, int32_t owner, int32_t value, const float position[3]);
    // Forwarded to the server game's combat steps on every machine.
    virtual void NotifyCombatArmy(int32_t combat, int32_t army);
    virtual void NotifyArmyJoinsBattle(int32_t combat, int32_t army);
    virtual void NotifyCombatNews(int32_t player, int32_t combat, int32_t news);
    // mark: 0 single player, 1 a network game
    virtual void NotifyBattleEnd(int32_t winner, int32_t multiplayer, int32_t loser);
    virtual void NotifyPlayerDefeated(int32_t player, int32_t multiplayer, int32_t value);
    virtual void NotifyScenarioEnd(int32_t winner);
    virtual void NotifyMercenaryButton(int32_t player, int32_t state);
    virtual void NotifyRegionVassals(int32_t region, int32_t player, int32_t value);
    virtual void NotifyVassalLeaving(int32_t player, int32_t vassal);
    virtual void NotifyGainedVassals(int32_t player, const int32_t* vassals, int32_t count);
    virtual void NotifyVassalAvailable(int32_t player, int32_t vassal);
    // An estate parcel lost its vassal and wants another.
    virtual void NotifyEstateNeedsVassal(int32_t parcel);
    virtual void NotifyPaidRansom(int32_t player, int32_t other, int32_t amount, const int32_t* knights,
                                  int32_t count);
    virtual void NotifyCantPayRansom(int32_t player, int32_t knight);
    virtual void NotifyKnightExecuted(int32_t player, int32_t other, int32_t knight);
    virtual void NotifyNoMoneyToUpgradeCastle(int32_t player, int32_t parcel);
    virtual void NotifyUpgradeCastleDone(int32_t player, int32_t parcel);
    virtual void NotifyReplaceRetainer(int32_t player, int32_t target1, int32_t target2, int32_t vassal,
                                       int32_t record, int32_t target3);
    virtual void NotifyAgentReport(int32_t player, int32_t region, int32_t kind, int32_t value1, int32_t value2);
    virtual void NotifyCastleUnderAttack(int32_t player, int32_t parcel);
    // The local player hears that an overwhelming army entered the parcel (the army is not named).
    virtual void NotifyOverwhelmingArmy(int32_t army, int32_t parcel, int32_t player);
    // The local player's post-battle information: the record's entries and a value.
    virtual void NotifyPostBattleInfo(int32_t player, const int32_t* entries, int32_t count, int32_t value);
    virtual void NotifyRatingChanged(int32_t player, int32_t type, int32_t level, int32_t value);
    // The local player's battle news.
    virtual void NotifyWallsBreached(int32_t player, int32_t battle, int32_t value);
    virtual void NotifySurrender(int32_t player, int32_t battle, int32_t value);
    virtual void NotifyRout(int32_t player, int32_t battle, int32_t value);
    virtual void NotifyCompanyDied(int32_t player, int32_t battle, int32_t value);
    virtual void NotifyKnightDied(int32_t player, int32_t battle, int32_t value);
    virtual void NotifyBattleNews(int32_t player, int32_t battle, int32_t value);
    // ---- end of the presentation of notifications

private:
    struct sObject
    {
        int32_t kind;
        int32_t serverObjectId;
        std::unique_ptr<cModelInstance> instance;
    };
    cModelInstance* Create(int32_t kind, int32_t serverObjectId, int32_t typeId, const float position[3]);
    std::vector<sObject> m_Objects;
};

// The client game with full battle graphics, the one the start-up creates.
// The battle objects' creation operations come with the battle graphics.
class cClientFullGame : public cClientGame
{
};

// The one client game; null until the start-up or a test sets it.
extern cClientGame* g_pClientGame;
// Creates the full client game once and keeps it in g_pClientGame.
cClientGame* CreateClientGame();
