// The battle AI's picture of the battlefield for one computer-controlled
// side. On every think of the side's battle behavior it measures every
// company of both sides (strength, footprint, facing arc, the castle regions
// it stands in), sums the strengths of both sides, keeps the lists of the
// side's own companies, of its idle ones and of the enemy's, and decides the
// side's plan: a castle owner sallies forth when it is much stronger; a
// besieger looks for a way into the castle through a breakable wall or gate
// and, once inside, for the castle region to take; a side in the open simply
// fights. The battalions ask it which enemy to attack, where to turn, which
// gate to batter and where to put ladders.
//
// One record per company ID; the records live as long as the controller (a
// company joining later adds records at the end, the others stay where they
// are), so the battalions may keep pointers to them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/cFixed.h"
#include "core/cVector2f.h"

struct GSOperatorEntry;
class cBattalion;
class cServerBattle;
class cServerBattleCastleComponent;
class cServerBattleCastleComponentGatehouse;
class cServerBattleCompany;
class cServerBattleGameObject;

// The side controller's settings of the battle tuning script.
struct cBattleSideTuning
{
    // A castle owner sallies forth once its men are this many times stronger
    // than the enemy's.
    float m_fStrengthRatioForSallyForth = 3.0f;
};
extern cBattleSideTuning g_BattleSideTuning;

// What the side controller knows of one company.
struct cBattleCompanyRecord
{
    // Chains the results of a query (FindNearbyRecords).
    cBattleCompanyRecord* m_pLink = nullptr;
    // The summed strength of the unit types of its living units.
    float m_fStrength = 0.0f;
    // Bit i: the leader stands in the battle's i-th inner region; or-ed with
    // the region mask of the castle component whose container holds a unit.
    uint32_t m_uCastleRegionMask = 0;
    // The adjacency-map region of the leader's cell; 0 without a leader.
    int32_t m_iRegion = 0;
    // The rectangle the company covers, its centre and half its diagonal.
    cVector2f m_Corners[4];
    cVector2f m_Centre;
    float m_fRadius = 0.0f;
    cServerBattleCompany* m_pCompany = nullptr;
    // Half the angle of the company's front.
    cFixed m_fxFrontArc;
    // ---- its place in a battalion (-1 / 0 while free)
    int32_t m_iSlot = -1;
    int32_t m_iRow = -1;
    int32_t m_iFormation = 0;
    float m_Place[2] = {0.0f, 0.0f};
    // 1: it keeps its place in its battalion's formation; 0: it fights alone.
    uint8_t m_bInFormation = 1;
    // The side's company was busy (not idle) when the controller started.
    uint8_t m_bBusy = 0;
    // For a siege tower: the members counted as its escort.
    int32_t m_iEscortCount = 0;
    cBattalion* m_pBattalion = nullptr;

    // The basic type of the company's units; -1 without a company or type.
    int32_t GetBasicType() const;
    // Back to a free record of no company.
    void Reset();
};

class cBattleSideController
{
public:
    // Roles of the side (and of its enemy).
    enum : int32_t
    {
        ROLE_CASTLE_OWNER = 0,
        ROLE_BESIEGER = 1,
        ROLE_NO_CASTLE = 2,
    };
    // Plan states.
    enum : int32_t
    {
        PLAN_NONE = 0,
        PLAN_CLIMB = 1,
        PLAN_ASSAULT = 2,
        PLAN_BREACH = 3,
        PLAN_SALLY = 4,
    };
    static constexpr int32_t kBreachRadius = 6;
    static constexpr int32_t kGrowStep = 4;

    cBattleSideController() = default;
    cBattleSideController(const cBattleSideController&) = delete;
    cBattleSideController& operator=(const cBattleSideController&) = delete;

    // Once, on the first think: the plan reset, a record per company of the
    // battle, the roles from the castle owner, the gatehouses listed.
    void Init(cServerBattle* battle, int32_t playerID);
    // Every think: strengths, footprints, lists, openable gates and the plan.
    void Refresh(cServerBattle* battle);
    // Every captured gatehouse of the side whose gate is closed opens.
    void OpenCapturedGates();

    // ---- queries of the battalions
    // The enemy (or own) records whose centres lie closer than both radii
    // plus the margin, chained through m_pLink; null when none.
    cBattleCompanyRecord* FindNearbyRecords(const cBattleCompanyRecord* record, float margin, bool enemies);
    bool IsEnemyWithin(const cBattleCompanyRecord* record, float margin) const;
    // The smallest squared distance between the record's footprint and an
    // enemy's (0 when they overlap); the largest float without enemies.
    float GetNearestEnemyDistance(const cBattleCompanyRecord* record) const;
    cBattleCompanyRecord* ChooseEnemyTarget(const cBattleCompanyRecord* record, bool useRegions) const;
    // 0 front, 1 flank, 2 rear: where this company stands seen from the other.
    int32_t GetFacingClass(const cBattleCompanyRecord* record, const cBattleCompanyRecord* other) const;
    // The facing toward the weightiest enemies within 100 world units; false
    // (result unchanged) without any.
    bool ChooseFacing(const cBattleCompanyRecord* record, cFixed& result) const;
    // The wall section of the target region to climb; null when none.
    cServerBattleCastleComponent* ChooseWallSection(const cBattleCompanyRecord* record) const;
    bool IsInTargetRegion(const cServerBattleCastleComponent* component) const;
    cServerBattleCastleComponentGatehouse* FindClosedGatehouseInTarget() const;
    // The position of the first gatehouse within the radius of the record.
    bool FindGatehouseNear(const cBattleCompanyRecord* record, float radius, cVector2f& out) const;
    // The object to attack from the point (a castle component while a breach
    // is sought, else an enemy company or the container it stands in); the
    // company, when it is one, in outCompany.
    cServerBattleGameObject* ChooseAttackTarget(const float point[2], cServerBattleCompany*& outCompany) const;
    bool IsBoundForTarget(const cBattleCompanyRecord* record, float& outDistanceSquared) const;
    bool IsLeadUnitAtTarget(const cBattleCompanyRecord* record, float& outDistanceSquared) const;
    bool HasReachedTarget(const cBattleCompanyRecord* record) const;
    bool IsOwnComponent(const cServerBattleGameObject* object) const;
    // A standing wall, gatehouse, gate or drawbridge covering the cell.
    cServerBattleCastleComponent* FindBreakableAt(int32_t x, int32_t y) const;
    bool IsTargetedByOwn(const cServerBattleGameObject* object) const;
    int32_t CountOwnAttackers(const cServerBattleGameObject* object) const;
    bool IsCompanyTargeted(const cBattleCompanyRecord* record) const;
    // The centre of the nearest cell to the wanted point that can take a
    // ladder (the wanted point when none).
    void FindLadderCell(const float wanted[2], float out[2]);
    // From the breach cell along the wall toward the point while the cells
    // can take a ladder; the last such cell's centre, also the breach point.
    void WalkBreach(const float point[2], float out[2]);

    // ---- the records and lists
    cBattleCompanyRecord* GetRecord(int32_t companyID);
    cBattleCompanyRecord* GetRecord(const cServerBattleCompany* company);
    int32_t GetRecordCount() const { return int32_t(m_Records.size()); }
    // Growing to n keeps the old records; a smaller n keeps them all; 0 with
    // clear empties the array.
    void ResizeRecords(int32_t n, bool clear);
    const std::vector<cBattleCompanyRecord*>& GetOwnRecords() const { return m_Own; }
    const std::vector<cBattleCompanyRecord*>& GetIdleRecords() const { return m_Idle; }
    const std::vector<cBattleCompanyRecord*>& GetEnemyRecords() const { return m_Enemies; }
    const std::vector<cServerBattleCastleComponentGatehouse*>& GetGatehouses() const { return m_Gatehouses; }
    const std::vector<cServerBattleCastleComponentGatehouse*>& GetOpenableGatehouses() const { return m_Openable; }
    int32_t GetIdleCount() const { return int32_t(m_Idle.size()); }
    int32_t GetOpenableCount() const { return int32_t(m_Openable.size()); }
    cServerBattle* GetBattle() const { return m_pBattle; }
    int32_t GetPlayerID() const { return m_iPlayerID; }
    int32_t GetRole() const { return m_iRole; }
    int32_t GetEnemyRole() const { return m_iEnemyRole; }
    int32_t GetPlan() const { return m_iPlan; }
    // The corner the next empty battalion recruits from; advances by one.
    int32_t TakeStartCorner();

    // ---- strength sums of the last refresh
    float m_fOwnStrength = 0.0f;
    float m_fEnemyStrength = 0.0f;
    float m_fEnemyOutsideStrength = 0.0f;
    float m_fOwnOutsideStrength = 0.0f;
    float m_fOwnMenStrength = 0.0f;
    float m_fEnemyMenStrength = 0.0f;

    int32_t m_iPlayerID = -1;
    // The owner of the last company of another player met; -1 none.
    int32_t m_iOtherPlayerID = -1;
    int32_t m_iRole = ROLE_NO_CASTLE;
    int32_t m_iEnemyRole = ROLE_NO_CASTLE;

    // ---- the plan
    int32_t m_iPlan = PLAN_NONE;
    int32_t m_BreachCell[2] = {-1, -1};
    float m_BreachPoint[2] = {-1.0f, -1.0f};
    int32_t m_iBreachRadius = 0;
    int32_t m_iStartCorner = 0;
    int32_t m_iFromRegion = 0;
    int32_t m_iToRegion = 0;
    uint32_t m_uTargetRegionBit = 0;

private:
    // The record's castle region mask and adjacency region.
    void MeasureRegions(cBattleCompanyRecord& record) const;
    void MeasureFootprint(cBattleCompanyRecord& record) const;
    void RebuildOpenable();
    void DecidePlan();
    void DecideBesiegerPlan();
    // The bit of an adjacency region among the battle's inner regions; 0
    // when it is none of them.
    uint32_t RegionBit(int32_t region) const;
    // A cell can take a ladder: a breakable component on it, 2 cells inside
    // the map, a neighbour in the breach's from-region, no claim within a cell.
    bool CanTakeLadder(int32_t x, int32_t y, const std::vector<int32_t>& claims) const;
    // The moat fillers' cells, claimed first (x, y pairs).
    void CollectLadderClaims(std::vector<int32_t>& claims) const;

    std::deque<cBattleCompanyRecord> m_Records;
    std::vector<cBattleCompanyRecord*> m_Own;
    std::vector<cBattleCompanyRecord*> m_Idle;
    std::vector<cBattleCompanyRecord*> m_Enemies;
    std::vector<cServerBattleCastleComponentGatehouse*> m_Gatehouses;
    cServerBattle* m_pBattle = nullptr;
    std::vector<cServerBattleCastleComponentGatehouse*> m_Openable;
    // Cells (x, y pairs) that hold a ladder or a moat filling; at most ten.
    std::vector<int32_t> m_LadderClaims;
};
