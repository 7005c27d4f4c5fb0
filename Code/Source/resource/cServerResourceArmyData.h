// The data record of an army on the kingdom map: its knights (held, the knight
// registry owns them), its flag word, its orders (owned, current first), its
// supply and morale timers, its heading and movement target, its size class
// and its link to a combat. Its operations are building blocks for the army
// AI, the army list, the combats and the request handlers.
//
// Save record (after the base record): uint32 flags, int32 player ID, int32
// foraging announced, int8 supply state, int8 supply stage, int32 value A,
// float forage accumulator, int32 own supply, forced-march timer, supply-
// morale timer, building parcel ID, combat ID, int8 value B, int32 turn rate,
// float step length, float movement target x, y, z, int32 target heading,
// heading, post-combat pause, value C, int8 size class, int32 knight count and
// the knights' IDs, int32 order count and per order its kind byte and its own
// record (which repeats the kind), then the path queue. An unknown order kind,
// a count beyond the bytes or a path queue that does not fit the move buffer
// fails the load.
//
// Supply: the supply stage 1..7; the supply-morale timer runs while the army
// forages or is out of supply and every 15 s takes a morale penalty scaled by
// the owner's Scrounger bonus. A forced march changes the knights' morale when
// it starts and every 15 s after (the timer restarts at each change).
//
// The tile follows the position on the kingdom map (without a map it is set
// directly). The company counts add the knights' companies to two counts set
// directly (the mouse cursor's callers). Still stand-ins for the mouse cursor:
// the friendly-parcel and retreat answers and the highlight byte.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/BFindMove.h"
#include "battle/cAutoDeploymentManager.h"
#include "resource/cServerResourceObjectData.h"

class cClientGameObject;
class cKnight;
class cServerArmyOrder;
class cServerResourceArmy;
class cServerBattle;
class cServerCombatMap;
class cServerResourceBattleData;
class cServerResourceBattleObject;
class cServerResourceParcel;

class cServerResourceArmyData : public cServerResourceMobileObjectData
{
public:
    enum : uint32_t
    {
        FLAG_IN_COMBAT = 0x1,
        FLAG_GARRISONS = 0x1c,  // the three garrison kinds together
        FLAG_LOSER = 0x100 | 0x200,
        FLAG_IN_POSITION = 0x400,  // in position at its combat
        FLAG_COMBAT_STATES = 0x800 | 0x1000,
        FLAG_POST_COMBAT = 0x2000,
        FLAG_ON_SHIP = 0x4000,
        FLAG_WOOED = 0x8000,
        FLAG_TICKED = 0x10000,
        FLAG_FORCE_MARCH = 0x40000,
        FLAG_BESIEGING = 0x80000,  // kept in the building of the building parcel
        FLAG_TO_BE_REMOVED = 0x100000,
        FLAG_MERGED_AT_HOME = 0x8000000,
    };
    static constexpr int32_t kMinSupplyStage = 1;
    static constexpr int32_t kMaxSupplyStage = 7;
    // Intervals in seconds of game time.
    static constexpr double kSupplyMoraleSeconds = 15.0;
    static constexpr double kForcedMarchSeconds = 15.0;
    static constexpr double kRestSeconds = 30.0;
    // A knight or order count from a file above this is refused.
    static constexpr int32_t kMaxLoadedEntries = 4096;

    cServerResourceArmyData();
    ~cServerResourceArmyData() override;
    cServerResourceArmyData(const cServerResourceArmyData&) = delete;
    cServerResourceArmyData& operator=(const cServerResourceArmyData&) = delete;

    // The tile column and row on the kingdom map.
    virtual void GetTilePosition(int32_t& x, int32_t& y) const
    {
        x = m_iTileX;
        y = m_iTileY;
    }
    // A field army (no garrison) that can take orders now (CanReceiveOrders).
    virtual bool IsCommandable() const { return (m_uFlags & FLAG_GARRISONS) == 0 && CanReceiveOrders(); }
    // The parcel under the army belongs to its own player or an ally.
    // The parcel under the army is a port (a town or city with a castle site)
    // of its own house or an ally.
    virtual bool IsOnFriendlyParcel() const;
    // A current Retreat order (or the cursor's mark).
    virtual bool IsRetreating() const;
    // Troop companies (unit class below 6), and all companies.
    virtual int32_t GetTroopCompanyCount() const;
    virtual int32_t GetCompanyCount() const;
    // The men of the knights' siege companies.
    int32_t GetSiegeEngineCount() const;
    // Whether this army may merge with the other; adds this army's troop and
    // other company counts to the two counters. A refusal is posted when reporting.
    virtual bool CanMergeWith(const cServerResourceArmyData& other, int32_t& troops, int32_t& others,
                              int32_t report) const;

    bool IsGarrison() const { return (m_uFlags & FLAG_GARRISONS) != 0; }
    bool IsInCombat() const { return (m_uFlags & FLAG_IN_COMBAT) != 0; }
    // Not in combat, not aboard a ship, no garrison.
    bool IsFreeToAct() const { return (m_uFlags & (FLAG_IN_COMBAT | FLAG_ON_SHIP | FLAG_GARRISONS)) == 0; }
    // The reason the army takes no orders: a text key, or null.
    const char16_t* GetNoOrdersReason() const;

    // ---- knights
    void AddKnight(cKnight* knight);
    void RemoveKnight(cKnight* knight, bool release);
    void ReleaseKnights();
    void ReleaseAllKnights();
    // Every knight that still names this army loses the link; the army keeps its list.
    void ReleaseKnightLinks();
    // The other army's knights join this army (the flag is kept for the
    // callers; it changes nothing here).
    void MergeArmy(cServerResourceArmyData& other, int32_t flag);
    // The last knight leaves and forms an army of his own on this tile.
    void SplitOffLastKnight();
    int32_t GetKnightCount() const { return int32_t(m_Knights.size()); }
    cKnight* GetKnight(int32_t i) const
    {
        return i >= 0 && i < GetKnightCount() ? m_Knights[size_t(i)] : nullptr;
    }
    int32_t GetSizeClass() const { return m_iSizeClass; }
    // Every knight's morale changes by the amount (from the last knight).
    void ChangeMorale(float amount);
    // Every knight takes the level-scaled loss; with skipSome not the
    // mercenaries, the unlinked and those kept in the building of their parcel.
    void ApplyMoraleLoss(float amount, bool skipSome);

    // ---- orders
    cServerArmyOrder* GetCurrentOrder() const { return m_Orders.empty() ? nullptr : m_Orders.front().get(); }
    // A GotoCombat order goes first, any other to the end; null is ignored.
    void AddOrder(cServerArmyOrder* order);
    void PopOrder();
    void ClearOrders();
    int32_t GetOrderCount() const { return int32_t(m_Orders.size()); }
    bool CurrentOrderIs(int32_t kind, int32_t id) const;

    // ---- supply, morale, forced march, rest, going home
    void SetSupplyStage(int32_t stage);
    void SetForaging(int32_t state, int32_t stage);
    void ResetSupply();
    void SupplyMoraleTick();
    // A morale penalty under the owner's Scrounger bonus (-75..100).
    static float ApplyScroungerBonus(float penalty, int32_t bonus);
    int32_t ForagingFoodDue();
    bool CanForceMarch() const;
    void SetForcedMarch(bool on);
    void ForcedMarchTick(bool count);
    void RestTick();
    void SendAllKnightsHome();
    // The knight leaves the army for his home (his fief or castle); reporting
    // tells his house.
    void KnightGoHome(cKnight* knight, bool report = false);
    void KnightsMayGoHome(bool afterBattle);
    // The army of a knight come home enters his parcel's building at the seed
    // tile, merging the field army already kept there when it can, else
    // sending that one to a free tile beside the seed tile.
    void EnterHome(cKnight* knight, cServerResourceParcel& home, int32_t seedX, int32_t seedY, bool report);

    // ---- more knights and counts
    // The knight whose vassal ranks highest (requirements, then kingdom 10,
    // region 9, else the power level); the earlier of equals. Null without knights.
    cKnight* GetLeadingKnight() const;
    void RefreshCompanyTypes();
    void ClearCompanyLinks();
    void RemoveCompaniesBySource(int32_t vassalID);
    void ClearKnightParcelLinks();
    void PassParcelToKnights(cServerResourceParcel* parcel);
    // Every knight eats from the parcel's food (its ration and what it has stored).
    void FeedKnightsFromParcel(float ration, float& foodStored);
    void GetSecondKnightInfo(int32_t& vassalID, int32_t& unitTypeID, int32_t& morale) const;
    int32_t GetTotalMen() const;
    float GetStrength() const;
    int32_t CountNonSpecialKnights() const;
    bool IsStrongEnoughAgainst(const cServerResourceArmyData& other) const;
    bool HasOnlySpecialVassals() const;
    bool NeedsFood() const;
    // The mirror of a server army on a multiplayer client.
    void ClientAddKnight(cKnight* knight);
    bool ClientRemoveKnight(cKnight* knight);
    void ClientTrimKnights(int32_t n);
    const char16_t* GetMarchingSound() const;
    const char16_t* GetVictorySound() const;

    // ---- position and heading
    // Sets the position without the displacement bookkeeping of SetPosition.
    void PlaceAt(const float position[3]);
    // The tile follows the position while there is a kingdom map.
    void SetPosition(const float position[3]) override;
    // The motion as the mobile record sets it, the tile following the
    // position: an army made or moved this way (a garrison never ticks its
    // way anywhere) stands on its own tile at once, not on tile (0, 0).
    void SetMotion(const float position[3], int32_t tick, const float displacement[3]);
    void SetHeading(int32_t degrees) { m_iHeading = degrees; }
    void TurnTo(int32_t degrees);
    float GetHeadingRadians() const { return float(m_iHeading) * 0.017453293f; }
    void ResetMoveTarget();
    bool IsNearTile(int32_t column, int32_t row) const;
    bool IsNearArmy(const cServerResourceArmyData& other) const;
    // The nearest hostile and friendly parcels (by their seed tiles) and field
    // armies from the army's tile; hostile armies on the army's own parcel come
    // first, and each nearest army notes this one in turn.
    void FindNearestParcels();
    void FindNearestArmies();
    int32_t m_iNearestHostileParcel = -1;
    int32_t m_iNearestHostileArmy = -1;
    int32_t m_iNearestFriendlyParcel = -1;
    int32_t m_iNearestFriendlyArmy = -1;
    // The kingdom map's parcel under the army (-1 without a map), its object
    // and its region (null off the parcels).
    int32_t GetParcelID() const;
    cServerResourceParcel* GetParcel() const;
    class cRegion* GetRegion() const;
    // -4 on a ship, else the region under the army, -2 off the parcels.
    int32_t GetRegionIDForEvents() const;

    // ---- more orders and states
    void AppendOrderOfKind(int32_t kind);
    // Every route of the path queue is freed in the path finder's move buffer.
    void CancelPathRequests();
    // The route being followed (-1 none) and the routes queued after it.
    bool HasCurrentPath() const { return m_PathQueue.m_iCurrent != -1; }
    // The first queued path becomes the current one; false when none is queued.
    bool StartQueuedPath();
    void CancelOrders();
    void OrderMove(int32_t column, int32_t row);
    void OrderAttackArmy(int32_t armyID);
    void OrderMergeArmy(int32_t armyID);
    void OrderMoveToParcel(int32_t parcelID, int32_t column, int32_t row);
    void OrderAttackParcel(int32_t parcelID, int32_t column, int32_t row);
    void OrderSeaTravel(int32_t boardingParcelID, int32_t destinationParcelID);
    void OrderGotoCombat(int32_t combatID);
    bool IsPillaging() const;
    // The parcel may be pillaged: no army in its building, none of another
    // house on it, and cultivated land on it.
    bool CanPillageParcel(int32_t parcelID) const;
    bool CanStartPillaging() const;
    // On: the army pillages the parcel under it (declaring war on an allied
    // owner or occupier first); off: it stops.
    void SetPillaging(bool on);
    // The owner's bonuses of that kind for this army, and the loot factor.
    int32_t GetQuartermasterBonus() const;
    int32_t GetSpeedBonus() const;
    int32_t GetScroungerBonus() const;
    float GetLootMultiplier() const;
    // The parcel under the army is a church or cathedral of the player.
    bool IsOnOwnChurchParcel(int32_t player) const;
    bool IsFieldArmy() const { return !IsGarrison(); }
    bool CanReceiveOrders() const;
    bool IsFreeToMove() const;
    bool IsAvailableFieldArmy() const { return IsFreeToAct(); }
    // The army takes part in the combat (in combat, its combat ID; marked in
    // position with inPosition) and the combat lists it.
    void JoinCombat(cServerResourceBattleData& combat, bool inPosition);
    void LeaveCombat();

    // ---- saving
    bool Load(cByteReader& in, int32_t version) override;
    void Save(cByteWriter& out) const override;
    // The loaded knight IDs become the knights the registry has.
    void ResolveAfterLoad();

    uint32_t m_uFlags = 0;
    int32_t m_iOwnerPlayerId = -1;
    // The AI-control word a house's request sets (kept in memory only): the
    // army's stance toward the enemies it meets.
    enum : int32_t
    {
        STANCE_AGGRESSIVE = 0,
        STANCE_DEFENSIVE = 1,
    };
    int32_t m_iAIControl = STANCE_AGGRESSIVE;
    // The enemy army the army's AI has in mind (-1 none; kept in memory only).
    int32_t m_iEnemyArmyID = -1;
    int32_t m_iForagingAnnounced = 0;
    int32_t m_iSupplyState = 0;
    int32_t m_iSupplyStage = 1;
    int32_t m_iValueA = -1;
    float m_fForageAccumulator = 0.0f;
    int32_t m_iOwnSupply = 0;
    int32_t m_iForcedMarchTimer = 0;
    int32_t m_iSupplyMoraleTimer = 0;
    int32_t m_iTargetParcelId = -1;  // the building parcel while FLAG_BESIEGING is set
    // Set when the army enters a building: its plans are made again.
    int32_t m_iReplanMark = 0;
    // Cleared when the army enters or leaves a building.
    uint8_t m_uMoveState = 0;
    int32_t m_iCombatID = -1;
    int32_t m_iValueB = 1;
    int32_t m_iTurnRate = 24;
    float m_fStepLength = 0.2f;
    float m_MoveTarget[3] = {0, 0, 0};
    int32_t m_iTargetHeading = 0;
    int32_t m_iHeading = 0;
    // The ticks left of the step under way; while the post-combat pause runs,
    // the ticks left of the pause.
    int32_t m_iPostCombatPause = 0;
    int32_t m_iValueC = 0;
    int32_t m_iRestTimer = 0;
    int32_t m_iLastTurnTick = 0;
    int32_t m_iLastTurn = 0;
    std::vector<int32_t> m_LoadedKnightIDs;
    // The parcel whose food the house's distribution last fed the army from
    // (-1 none; kept in memory only).
    int32_t m_iSupplyParcelId = -1;
    cPathQueue m_PathQueue;
    // Ticks spent waiting for a route (flag 0x80).
    int32_t m_iPathWait = 0;
    cServerResourceArmy* m_pObject = nullptr;  // the army object that owns the record

    int32_t m_iTileX = 0, m_iTileY = 0;
    int32_t m_iTroopCompanies = 0, m_iCompanies = 0;
    bool m_bRetreating = false;
    uint8_t m_bHighlight = 0;  // the highlight byte of the army's client graphic
    cClientGameObject* m_pClientObject = nullptr;
    // The value a scenario script keeps for the army (not saved with it).
    int32_t m_iScriptState = 0;

    // An event message of that type for the army's house, at the army's
    // position and naming its region.
    void PostEvent(int32_t type, int32_t vassalID) const;

    // ---- deployment into a tactical battle (cServerResourceArmyData_Deploy.cpp)
    // The army keeps its own copy of the pattern.
    void CreateDeploymentPattern(const cDeploymentPattern& pattern);
    const cDeploymentPattern* GetDeploymentPattern() const { return m_pDeploymentPattern.get(); }
    // The army joins the combat's deployed armies; the last of them deploys everybody.
    void DeployArmy(cServerResourceBattleObject& combat);
    // Side code -1 with another army: a pair of facing zones for the two; else
    // a zone of group 0 (the side code's first). False when nothing is deployed.
    bool FindOpenFieldLocation(cServerResourceArmyData* other, const cServerCombatMap& map, cServerBattle& battle,
                               const cDeploymentPattern& pattern, int32_t combatID, int32_t side);
    // The first free place of the pattern in the zone (cells), row by row from its start corner.
    static bool FitPatternInZone(const cServerCombatMap& grid, const cDeploymentZone& zone,
                                 const cDeploymentPattern& pattern, int32_t& x, int32_t& y);
    static bool IsAreaFree(int32_t x, int32_t y, int32_t width, int32_t depth, const cDeploymentZone& zone,
                           const cServerCombatMap& grid);
    // The pattern's companies placed from the tile (x, y) facing (fx, fy).
    void mDeployToOpenField(int32_t x, int32_t y, int32_t fx, int32_t fy, int32_t sx, int32_t sy,
                            const cServerCombatMap& map, cServerBattle& battle, int32_t combatID);
    void mDeployArmyOnComponents(cServerResourceBattleObject& combat, cServerBattle& battle, int32_t combatID,
                                 int32_t side);
    // A loser's way off the field: its orders give way to a retreat.
    void CreateOrderRetreat();
    std::unique_ptr<cDeploymentPattern> m_pDeploymentPattern;

private:
    void UpdateSizeClass();
    void FollowPositionWithTile();

    std::vector<cKnight*> m_Knights;
    std::vector<std::unique_ptr<cServerArmyOrder>> m_Orders;
    int32_t m_iSizeClass = 0;
};

// The army record of that ID in the army list; null when none.
cServerResourceArmyData* FindServerArmyData(int32_t id);
