// An army's AI on the kingdom map: carries out the current order of the army's
// record, asks the path finder for routes and walks the army along them tile
// by tile, and removes the army when its record says so. Its working state all
// lives in the army's record (flags, heading and movement target, path queue,
// path-wait counter), so saving the army saves the AI. At each step's end it
// also looks for enemies to fight, and sets up the combats of the kingdom map
// through the resource level's battle system.
//
// A step: the army turns toward the next tile at its turn rate (a tick that
// turns does not move), then advances by its step length each tick until it
// stands on the tile. The time a tile takes comes from the base movement rate,
// the owner's speed bonus, the foraging penalty (under the Scrounger bonus),
// forced march and retreat (0.666 each) and the next tile's ground: a road
// (tile flags 0x808) takes 0.6 of the time, flag 0x40 twice the time.
//
// Army flag bits used here: 0x20 and 0x40 moved this tick (0x20 while turning
// or stepping, 0x40 when a step starts), 0x80 waiting for a route (given up
// after 500 ticks), 0x2000 post-combat pause, 0x4000 on a ship, 0x40000 forced
// march, 0x80000 held in a parcel building, 0x100000 to be removed (at its next
// tick), 0x400000 skips the post-combat pause, 0x2000000 set when a step starts.
#pragma once

#include <cstdint>

#include "ai/cServerResourceAI.h"

struct cPathResult;
class cServerResourceArmy;
class cServerResourceArmyData;
class cServerResourceBattleData;
class cServerResourceParcel;

class cServerResourceArmyAI : public cServerResourceAI
{
public:
    enum : uint32_t
    {
        FLAG_STEPPING = 0x20,
        FLAG_STEP_STARTED = 0x40,
        FLAG_WAITING_FOR_PATH = 0x80,
        FLAG_SKIP_POST_COMBAT = 0x400000,
        FLAG_STEP_SOUND = 0x2000000,
        FLAG_MOVED = FLAG_STEPPING | FLAG_STEP_STARTED,
        FLAG_WAITING = 0x80000 | 0x4000 | 0x2000,
    };
    // Ticks an army waits for a route before giving up its order.
    static constexpr int32_t kMaxPathWait = 500;
    // Time factors of a step.
    static constexpr float kRoadFactor = 0.6f;
    static constexpr float kForcedMarchFactor = 0.666f;
    static constexpr float kRetreatFactor = 0.666f;
    static constexpr uint32_t kRoadTileFlags = 0x808;
    static constexpr uint32_t kSlowTileFlag = 0x40;
    // The event of an army that reached the tile of its Move order
    // ("T_Message_ArmyReachedDestination").
    static constexpr int32_t kEventArmyReachedDestination = 4;
    // The events of refused merges: "T_Cannot_Merge_In_Combat", "T_Cannot_Merge_At_This_Time".
    static constexpr int32_t kEventCannotMergeInCombat = 16;
    static constexpr int32_t kEventCannotMergeNow = 17;
    // A Move order whose route ends within this squared tile distance of its target ends there.
    static constexpr int32_t kMoveGiveUpDistanceSquared = 9;

    explicit cServerResourceArmyAI(cServerResourceObject* owner);

    void Tick() override;

    // ---- order entry
    void OrderMove(int32_t x, int32_t y);
    void OrderMoveToParcel(int32_t parcelID);
    bool OrderAttackParcel(int32_t parcelID);
    bool OrderAttackArmy(int32_t armyID);
    bool OrderMergeArmy(int32_t armyID);
    void OrderSeaTravelToParcel(int32_t parcelID);
    // An army aboard a ship: the ship that carries it makes for the parcel
    // (one with a castle site).
    void OrderShipToParcel(int32_t parcelID);
    // Sea travel to a tile: the carrying ship sails there, or an army on a
    // friendly parcel boards the parcel's idle ship for it.
    void OrderSeaTravelTo(int32_t x, int32_t y);
    // The parcel's building is razed when the army's house occupies its region.
    void OrderRazeParcel(int32_t parcelID);
    // Every knight but the first forms an army of his own on this army's tile.
    void SplitArmy();
    void CancelOrders();
    // Completes the pending step at once (a multiplayer client's army).
    virtual void ResumePath();

    // ---- routes
    // A full-path request from one tile index to another; false when refused.
    bool FindMove(int32_t fromTile, int32_t toTile);
    // A route the path finder found for this army (handed over on the main
    // thread at the start of a resource-level update; no moves: none found).
    virtual void ProcessPath(const cPathResult& result);
    // Releases the army's routes and removes its current order.
    void FinishOrder();

    // ---- steps
    // Starts the step toward the neighbour tile in direction 0..7.
    void BeginStep(int32_t direction);
    // One tick of the step under way; true once the army stands on its target.
    bool StepAlongPath();
    // The same walk without the movement bookkeeping.
    bool StepTowardTarget();

    // ---- orders carried out
    // The progress check of the current order at a step's end; true when it acted.
    bool CheckOrder();
    // The action of the current order once the army has no route left.
    void DoOrder();
    // The combat checks at a step's end, and an army without orders.
    void CheckForCombat();
    void DoNoOrder();
    // ---- living off the land
    // The events of a parcel's owner: "T_Message_ParcelPillaged", "T_Message_ParcelRazed".
    static constexpr int32_t kEventParcelPillaged = 12;
    static constexpr int32_t kEventParcelRazed = 15;
    // A pillage pass runs every so many seconds of a Pillaging order; beyond
    // the pillaging radius the army marches toward cultivated land this near.
    static constexpr double kPillagePassSeconds = 5.0;
    static constexpr int32_t kPillageSearchRings = 200;
    // Foraging upkeep and foraging on the march; true when the tick must end
    // (the army was removed, or a skip was pending).
    bool DoForaging();
    // Razes the building of the parcel (not of a normal or estate parcel, nor
    // while a hostile army stands on it) for its loot; 1 when razed, else 0.
    virtual int32_t mRazeBuilding(int32_t parcelID);

    // ---- combats on the kingdom map
    // An aggressive army at a step's end: a weaker enemy on its parcel is
    // fought, else the land is claimed.
    void TryAttackOnParcel();
    // An army bound to a combat that is gone, or that it stands away from (and
    // is not held in the building of its parcel), leaves it and ends its
    // order; true when it left.
    bool CheckLeaveCombat();
    // Sets up a combat of this army against the enemy: at the parcel whose
    // building holds the enemy, else in the open between the two armies.
    void SetupCombat(cServerResourceArmy& enemy);
    // A combat against the armies held in the parcel's building.
    void AttackParcelDefenders(cServerResourceParcel& parcel);
    // A random parcel beside the army's parcel from the safest group of
    // candidates (see the source); null when none is safe enough.
    cServerResourceParcel* FindRetreatParcel() const;

protected:
    cServerResourceArmy& Army() const;
    cServerResourceArmyData& Data() const;

private:
    // One tick of turning: true when the heading already was the target.
    bool TurnStep() { return Turn(true); }
    // The same turn without the bookkeeping (the walk of StepTowardTarget).
    bool TurnToward() { return Turn(false); }
    bool Turn(bool bookkeeping);
    bool Walk(bool bookkeeping);
    // The army's tile as a tile index of the kingdom map (-1 without a map).
    int32_t TileIndex(int32_t x, int32_t y) const;
    bool FindMoveTo(int32_t x, int32_t y);
    // The removal of an army whose record asks for it (flag 0x100000).
    void RemoveArmy(const char16_t* logLine);
    // The army's house takes the region of the estate-type parcel under it.
    void ClaimLand(bool unlessCombat);
    // The army leaves the building that holds it, logging the line first.
    void LeaveParcelBuilding(const char16_t* logLine);
    // The army's house takes the region of a foreign parcel of a kind whose
    // region can be occupied (null: the parcel under the army).
    void ClaimParcel(cServerResourceParcel* parcel);
    // A Move order to a free tile beside the tile, from this army's tile.
    void MoveToFreeTileBeside(int32_t x, int32_t y);
    // The combat at the parcel's approach tile against the armies its building
    // holds, which join it in position; null when none was made.
    cServerResourceBattleData* StartParcelCombat(cServerResourceParcel& parcel, bool declareWar);
    // This army and the enemy join a new open-field combat at the point.
    void StartFieldCombat(cServerResourceArmy& enemy, float point[3]);

    bool CheckOrderMove();
    bool CheckOrderMergeArmy();
    bool CheckOrderMoveToParcel();
    bool CheckOrderAttackParcel();
    bool CheckOrderAttackArmy();
    bool CheckOrderGotoCombat();
    bool CheckOrderRetreat();
    bool CheckOrderSeaTravel();
    void DoOrderMove();
    void DoOrderMergeArmy();
    void DoOrderMoveToParcel();
    void DoOrderAttackParcel();
    void DoOrderAttackArmy();
    void DoOrderGotoCombat();
    void DoOrderPillaging();
    void DoOrderRetreat();
    void DoOrderSeaTravel();
};
