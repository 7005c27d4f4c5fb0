// One tactical battle on the server side. The server game keeps the open
// battles in a singly linked list through m_pNext, newest first, and ticks
// each of them once per server tick.
//
// The battle owns its companies, its game objects (units, castle components,
// buildings: a master list newest first, with a unit list and a castle
// component list beside it), the battle grid, the order pool, one battle AI
// manager per computer-controlled side and the queue of control events
// (withdraw, surrender, a player entering or leaving the battle), each applied
// on the tick it is stamped with. It runs the grace periods during which a
// side a player commands is left to him before the AI takes it over, the siege
// timer of a battle at a castle, and decides the winner and the loser once
// only one side has fighting companies left.
//
// A battle that holds no company at all is decided on its first running tick:
// the side whose armies in the combat of the same ID have the larger summed
// strength wins (the defender on a tie).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cBattleControlEventQueue.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattleCompany.h"
#include "core/RandomGenerator.h"

class cBattleBehaviorManager;
class cServerBattleGameObject;
class cServerBattleCastleComponent;
class cServerBattleBuilding;
class cServerBattleUnit;
class cServerBattleOrder;
class cServerBattleOrderPool;
class cUnitType;
struct cUnitStatsAdjustment;
struct cDeploymentZone;

// A castle component of a battle as the deployment sees it: its position
// (battle cells), facing (turns), kind, whether it has a container and whether
// that is empty, and whether it is the castle's garrison component.
struct cServerBattleCastleComponentPlace
{
    float m_Position[2] = {0, 0};
    float m_fFacing = 0.0f;
    int32_t m_iKind = 0;
    bool m_bHasContainer = false;
    bool m_bContainerEmpty = true;
    bool m_bGarrison = false;
    // A tower's weapon (0 none; 8 ballista, 9 catapult, any other a mangonel)
    // and whether the component carries a cauldron.
    int32_t m_iWeapon = 0;
    bool m_bHasCauldron = false;
};

// One deployment zone of a battle, in cells of the combat map: two spare
// points, the zone's quadrilateral, the unit vector from the zone into the
// battlefield and the unit vector along its edge.
struct cBattleDeploymentZone
{
    float m_Spare[2][2] = {};
    float m_Corners[4][2] = {};
    float m_Facing[2] = {};
    float m_Along[2] = {};
};

// A player's battle statistics as a battle scenario reports them: the player
// index and the nine statistics.
struct cBattleStatRecord
{
    int32_t m_iPlayerIndex = 0;
    int32_t m_Stats[9] = {};
};
static_assert(sizeof(cBattleStatRecord) == 40);

// What a battle scenario hands to its end: a record per player, whether the
// results still wait to be shown and the winner.
struct cBattleScenarioResults
{
    static constexpr int32_t kMaxRecords = 16;
    cBattleStatRecord m_Records[kMaxRecords];
    int32_t m_iCount = 0;
    bool m_bResultsPending = false;
    int32_t m_iWinner = -1;
    // Fills a record per player of the game.
    void Fill();
};
extern cBattleScenarioResults g_BattleScenarioResults;

class cServerBattle
{
public:
    // Control event kinds.
    enum : int32_t
    {
        EVENT_WITHDRAW = cBattleControlEvent::KIND_WITHDRAW,
        EVENT_SURRENDER = cBattleControlEvent::KIND_SURRENDER,
        EVENT_PLAYER_ENTERS = cBattleControlEvent::KIND_PLAYER_ENTERS,
        EVENT_PLAYER_EXITS = cBattleControlEvent::KIND_PLAYER_EXITS,
    };
    // Requests are applied this many ticks after the tick they were made on.
    static constexpr int32_t kControlDelayTicks = 10;
    static constexpr int32_t kMaxPlayers = 16;
    static constexpr int32_t kDeploymentZones = 8;
    struct sControlEvent
    {
        int32_t kind = 0;
        int32_t player = -1;
        int32_t tick = 0;
    };

    // The random generator starts from seed + 2.
    cServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t iAttackerPlayerID,
                  int32_t iDefenderPlayerID);
    virtual ~cServerBattle();
    cServerBattle(const cServerBattle&) = delete;
    cServerBattle& operator=(const cServerBattle&) = delete;

    // One tick of the battle (nothing before the start tick or once decided,
    // unless the scenario is a battle tutorial).
    virtual void Tick();

    int32_t GetBattleID() const { return m_iBattleID; }
    int32_t GetStartTick() const { return m_iStartTick; }
    // Start tick and siege timer base together.
    void SetStartTick(int32_t tick) { m_iStartTick = m_iSiegeTimerBaseTick = tick; }
    // The siege timer counts from now (a company lost a unit).
    void RestartSiegeTimer();
    bool IsDecided() const { return m_iWinner != -1; }

    // ---- control events (the tick they apply on; callers pass now + 10).
    // The same kind, player and tick twice make one event.
    void QueueWithdrawal(int32_t player, int32_t tick) { Queue(EVENT_WITHDRAW, player, tick); }
    void QueueSurrender(int32_t player, int32_t tick) { Queue(EVENT_SURRENDER, player, tick); }
    void QueuePlayerPresence(int32_t player, bool enters, int32_t tick)
    {
        Queue(enters ? EVENT_PLAYER_ENTERS : EVENT_PLAYER_EXITS, player, tick);
    }
    // The pending events in the order they apply.
    std::vector<sControlEvent> GetControlEvents() const;
    const cBattleControlEventQueue& GetControlEventQueue() const { return *m_pControlEvents; }
    // A side's player left the battle: unless the battle AI commands that side,
    // he is marked absent ten ticks from now.
    void OnPlayerLeftBattle(int32_t player);
    // The sides commanded by players (not the computer) are marked present.
    void MarkHumanSidesPresent();
    bool IsPlayerPresent(int32_t player) const
    {
        return player >= 0 && player < kMaxPlayers && m_Presence[player] != 0;
    }

    // ---- giving up
    // Concede with state 10 for the castle owner, else 9.
    void Withdraw(int32_t player);
    // Once only: the player's companies take the state (9 and 10 stay), the
    // player loses, the owner of the first company not his wins (else the
    // other side).
    void Concede(int32_t player, int32_t state);

    // ---- orders and the battle AI
    // Called for every order added: an attack on a company or an object ends a
    // running grace period and starts the absent opponent's AI.
    void OnOrderGiven(int32_t player, const cServerBattleOrder* order);
    // Scripts switch the battle AI off (the managers stop their sides) and on.
    void SetAIDisabled(bool disabled);
    bool IsAIDisabled() const { return m_bAIDisabled; }
    void CreateAI(int32_t player);
    void ShutDownAI(int32_t player);
    cBattleBehaviorManager* GetBehaviorManager(int32_t player) const
    {
        return player >= 0 && player < kMaxPlayers ? m_pBehaviorManagers[player] : nullptr;
    }
    // -1 while no grace period runs.
    int32_t GetGracePeriodEndTick() const { return m_iGracePeriodEndTick; }
    bool IsFirstGracePeriodPending() const { return m_bFirstGracePeriodPending; }

    // ---- companies (owned)
    cServerBattleCompany* AddCompany(int32_t player);
    cServerBattleCompany* FindCompany(int32_t id) const;
    const std::vector<std::unique_ptr<cServerBattleCompany>>& GetCompanies() const { return m_Companies; }
    // The ID the next company added gets (one above the highest so far).
    int32_t GetNextCompanyID() const { return m_iNextCompanyID; }
    void DeleteAllCompanies();

    // ---- game objects (owned through the master list)
    // Pushes the object on the front of the master list (it takes the next
    // object ID when it has none).
    void AddObjectToMasterList(cServerBattleGameObject* object);
    void RemoveFromMasterList(cServerBattleGameObject* object);
    cServerBattleGameObject* FindObject(int32_t id) const;
    void AddUnit(cServerBattleUnit* unit);
    void RemoveUnit(cServerBattleUnit* unit);
    void AddCastleComponent(cServerBattleCastleComponent* component);
    void RemoveCastleComponent(cServerBattleCastleComponent* component);
    // A standing unit leaves its company and the unit list, a standing castle
    // component the component list; then the object leaves the master list
    // and is deleted.
    void RemoveObject(cServerBattleGameObject* object);
    void DeleteAllObjects();
    cServerBattleGameObject* GetFirstObject() const { return m_pMasterList; }
    cServerBattleUnit* GetFirstUnit() const { return m_pUnitList; }
    cServerBattleCastleComponent* GetFirstCastleComponent() const { return m_pCastleComponentList; }
    // The first castle component (not a ladder) with a container that covers
    // the point within the radius, or null.
    cServerBattleCastleComponent* FindContainerComponentAt(float radius, const float point[3]) const;
    // Whether a company attacks the object (state 3 with it as its order's object).
    bool IsObjectUnderAttack(const cServerBattleGameObject* object) const;
    // The companies whose unit rectangles overlap the company's (edges
    // touching count; the company itself included), in company list order;
    // the company becomes the overlap company.
    const std::vector<cServerBattleCompany*>& CollectOverlappingCompanies(cServerBattleCompany* company);
    cServerBattleCompany* GetOverlapCompany() const { return m_pOverlapCompany; }
    // A castle component was destroyed: the first time, the castle owner and
    // the besieger hear that the walls are breached.
    void AnnounceWallsBreached(const cServerBattleGameObject* component);

    // ---- castle components (placed by the castle builder)
    std::vector<cServerBattleCastleComponentPlace> m_CastleComponents;
    const cServerBattleCastleComponentPlace* FindGarrisonComponent() const;
    // The castle's components are linked to the battle once it is built.
    void LinkCastleComponents();
    // The towers' weapons and the cauldrons become one-man companies of the
    // castle owner.
    void AddCastleWeapons();
    bool m_bCastleLinked = false;
    bool m_bCastleHasContainers = false;

    // ---- deployment zones: which zones deployment may use by the battle type
    // (0 open field, 1 castle, 2 fief, 3 city) and, for a city, the side code.
    void SetDeploymentZones(int32_t width, int32_t height, int32_t type, int32_t side);
    cBattleDeploymentZone m_DeploymentZones[kDeploymentZones];
    int32_t m_ZoneUsable[kDeploymentZones] = {};

    // ---- the units' melee targets: [attacker company ID * n + target company
    // ID] counts the attacker's units aiming at the target's, and per company
    // ID the units aiming at that company. Sized at the first tick and grown
    // when a company joins later.
    int32_t GetTargetingSize() const { return m_iTargetingSize; }
    int32_t* TargetingCell(int32_t attacker, int32_t target);
    int32_t* TargetedCount(int32_t company);

    // ---- sides and participants
    int32_t GetOtherSide(int32_t player) const
    {
        return player == m_iAttackerPlayerID ? m_iDefenderPlayerID : m_iAttackerPlayerID;
    }
    bool IsSide(int32_t player) const
    {
        return player != -1 && (player == m_iAttackerPlayerID || player == m_iDefenderPlayerID);
    }

    int32_t m_iBattleID;
    int32_t m_iStartTick;
    int32_t m_iAttackerPlayerID;
    int32_t m_iDefenderPlayerID;
    RandomGenerator m_Random;
    int32_t m_iTicksRun = 0;
    // The next (older) battle of the server game's list; the list owns the battles.
    cServerBattle* m_pNext = nullptr;
    // Destroyed while the server tick walked the list: no longer ticked or found,
    // unlinked and deleted once the walk is over.
    bool m_bEnded = false;
    // Whether the companies may send their periodic idle repositioning orders
    // (a script switch).
    bool m_bCompanyIdleOrders = true;

    // ---- the battle grid: owned, null until a builder of the message system
    // stores one (cMessageSystem::BuildBattleGrid, BuildBattleGridFromCombatMap)
    cBattleGrid* GetBattleGrid() const { return m_pBattleGrid.get(); }
    void SetBattleGrid(std::unique_ptr<cBattleGrid> pGrid) { m_pBattleGrid = std::move(pGrid); }
    std::unique_ptr<cBattleGrid> m_pBattleGrid;
    int32_t m_iGracePeriodEndTick = -1;
    int32_t m_iSiegeTimerBaseTick = 0;
    uint8_t m_Presence[kMaxPlayers] = {};
    bool m_bFirstGracePeriodPending = true;
    // Regions of the adjacency map inside the castle walls, smallest first.
    std::vector<int32_t> m_InnerRegions;
    int32_t m_iCastleOwner = -1;
    float m_BattleRect[4] = {0.0f, 0.0f, 1536.0f, 1536.0f};
    int32_t m_iNextObjectID = 0;
    // Companies rout only while this is set.
    bool m_bRoutingAllowed = true;
    // Scripts switched the battle AI off: its behaviors do nothing.
    bool m_bAIDisabled = false;
    bool m_bStarted = false;
    // The combat's kind (0 open field, 1 castle, 2 fief, 3 city); -1 for none.
    int32_t m_iBattleType = -1;
    int32_t m_iWinner = -1;
    int32_t m_iLoser = -1;
    bool m_bWallsBreachedNewsPending = true;
    int32_t m_iConcedingPlayer = -1;
    int32_t m_iTicksSinceStatistics = 0;
    bool m_bScenarioEndSent = false;
    // The losing castle owner's engines are gone.
    bool m_bCastleWeaponsLost = false;

    // ---- castle construction and the forces on the field
    // A castle component of the kind (0..7; null for another) at the centre
    // position with the size (width, depth) along the world axes. A wall gets
    // its ladder, a gatehouse its gate or drawbridge; with 0 hit points a
    // component below kind 6 falls at once.
    cServerBattleCastleComponent* CreateStandardCastleComponent(const float position[2], cFixed facing, int32_t owner,
                                                                const float size[2], int32_t kind, bool cauldron,
                                                                int32_t weapon, uint32_t doorMask, cFixed hitPoints,
                                                                cFixed defense, int32_t burnDefense, int32_t height,
                                                                bool drawbridge, bool stamps);
    // The burn defense of a castle component by kind; -1 when not burnable.
    int32_t GetComponentBurnDefense(int32_t kind, bool cauldron, bool burnable) const;
    // The regions of the adjacency map inside the walls, smallest first, and
    // each component's mask of those around it.
    void ComputeInnerRegions();
    // The last gatehouse with at most one inner region around it, else (when
    // asked) the last keep, else null.
    cServerBattleCastleComponent* FindGarrisonComponent(bool fallBackToKeep) const;
    // A company of soldiers of the type (with a knight of the leader type
    // unless null or the soldiers are engines) at the position, kept 100 world
    // units inside the battlefield (10 for a cauldron); a foot company on a
    // component with a container stands in it. Morale 1..100, 0 or less:
    // from the type.
    cServerBattleCompany* CreateCustomCompany(int32_t soldiers, int32_t player, const float position[2], cFixed facing,
                                              const cUnitType* soldierType, const cUnitType* leaderType,
                                              const cUnitStatsAdjustment& adjustment, int32_t morale,
                                              int32_t formation);
    // One soldier, one knight of the company (CreateCustomCompany's).
    cServerBattleUnit* CreateCustomUnit(cServerBattleCompany* company, const float position[2], cFixed facing,
                                        const cUnitType* type);
    cServerBattleUnit* CreateCustomKnightUnit(cServerBattleCompany* company, const float position[2], cFixed facing,
                                              const cUnitType* type);
    // ---- battle game objects and movement resolution
    // A building of the combat map: shown (with the next object ID) or not;
    // its data stands at the point with the facing and 10 hit points; its burn
    // defense is the small or the large building's by its size. The caller
    // adds it to the master list.
    cServerBattleBuilding* CreateStandardBattleBuilding(const cVector2f& position, cFixed facing, float width,
                                                        float depth, uint8_t kind, bool shown);
    // A footprint-less building at the point, in no list and without an AI.
    cServerBattleBuilding* CreateBareBattleBuilding(const cVector2f& position);
    // Moves every unit outside the containers at once, at the end of the tick:
    // each steps toward its goal along the grid, overlapping units push each
    // other apart, and a unit nobody pushed walks only once it faces its way.
    void ResolveUnitMovement();

    // ---- deployment
    // The zone (0..7) as a combat map record keeps it for the armies'
    // placement, in world units: enabled while usable; its start is the
    // zone's front corner on the battlefield's side, its first edge runs along
    // the front and its second backward from the field; the direction is the
    // facing into the field, then the way along the front, each part rounded
    // to -1, 0 or 1.
    void GetDeploymentZone(int32_t zone, cDeploymentZone& out) const;

    // ---- battle orders: the pool every company's orders come from and go back to
    cServerBattleOrderPool& GetOrderPool() const { return *m_pOrderPool; }

private:
    void Queue(int32_t kind, int32_t player, int32_t tick);
    void ApplyControlEvents(int32_t now);
    void OnPlayerEnters(int32_t player);
    void OnPlayerExits(int32_t player);
    void StartAI();
    void EndGracePeriod(int32_t now);
    // Counts the fighting companies and names the winner when only one owner
    // has any; a computer besieger left with only cavalry withdraws.
    void DecideWinner(bool battleScenario);
    void DecideLoser();
    void EndBattleScenario();
    void GrowTargeting(int32_t n);
    // The decision without any company: the summed strength of each side's
    // armies in the combat.
    int32_t StrongerSide() const;

    std::unique_ptr<cBattleControlEventQueue> m_pControlEvents;
    std::unique_ptr<cServerBattleOrderPool> m_pOrderPool;
    cBattleBehaviorManager* m_pBehaviorManagers[kMaxPlayers] = {};
    std::vector<std::unique_ptr<cServerBattleCompany>> m_Companies;   // newest first
    int32_t m_iNextCompanyID = 0;
    cServerBattleGameObject* m_pMasterList = nullptr;
    cServerBattleUnit* m_pUnitList = nullptr;
    cServerBattleCastleComponent* m_pCastleComponentList = nullptr;
    std::vector<cServerBattleCompany*> m_OverlapList;
    cServerBattleCompany* m_pOverlapCompany = nullptr;
    std::vector<int32_t> m_TargetingMatrix;
    std::vector<int32_t> m_TargetedCounts;
    int32_t m_iTargetingSize = 0;
};
