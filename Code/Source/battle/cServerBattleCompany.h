// One company of a tactical battle: units of one unit type with at most one
// knight and one leader, a formation, a path, an order queue, morale and a
// state. Every order of a player or of the battle AI is carried out through
// the company's order entry points; the units' AIs read its state every tick.
// The battle creates the companies, ticks each once per battle tick and
// deletes them with itself.
//
// A company deployed from a kingdom combat may stand without units (the
// deployment gives it its men count, place and facing only); the combat's
// settlement reads its count and state when the battle ends.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/cServerBattleCompanyParts.h"
#include "core/cFixed.h"
#include "core/cVector2f.h"

class cServerBattle;
class cServerBattleContainer;
class cServerBattleGameObject;
class cServerBattleOrderQueue;
class cServerBattleUnit;
class cUnitType;

// Where a company comes from, kept from its creation: the knight whose
// company it stands for, the army and the parcel it came with (-1 each when
// none) and, for a battle scenario's company, the vassal whose troops it is.
struct cServerBattleCompanyOrigin
{
    int32_t m_iKnightID = -1;
    int32_t m_iArmyID = -1;
    int32_t m_iParcelID = -1;
    int32_t m_iVassalID = -1;
};

class cServerBattleCompany
{
public:
    enum : int32_t
    {
        STATE_MOVING = 0,
        STATE_ATTACKING_COMPANY = 1,
        STATE_SIEGE_TOWER_ADVANCE = 2,
        STATE_ATTACKING_OBJECT = 3,
        STATE_ROUTING = 4,
        STATE_RESTING = 5,
        STATE_RALLIED = 6,
        STATE_FILLING_MOAT = 7,
        STATE_HOLDING = 8,
        STATE_WITHDRAWN = 9,
        STATE_SURRENDERED = 10,
        STATE_IDLE = 11,
    };
    // Engagement values (m_iEngagement).
    enum : int32_t
    {
        ENGAGEMENT_NONE = -1,
        ENGAGEMENT_MELEE = 0,
        ENGAGEMENT_UNDER_FIRE = 1,
        ENGAGEMENT_HOLDING = 2,
        ENGAGEMENT_ROUTED = 3,
    };
    // Basic unit types from this one up do not count as fighting troops; the
    // two below it are cavalry; up to kLastCastleWeaponType they are the
    // cauldrons, tower weapons and siege engines a losing castle owner loses.
    static constexpr int32_t kFirstNonFightingType = 5;
    static constexpr int32_t kFirstCavalryType = 3;
    static constexpr int32_t kLastCastleWeaponType = 11;
    // Ticks a withdrawing company stays on the field.
    static constexpr int32_t kWithdrawTicks = 75;
    // Seconds a routing company runs before it gives up.
    static constexpr int32_t kRoutSeconds = 30;
    // The radius within which a company counts as at its target (feet).
    static constexpr float kTargetRadius = 20.0f;

    cServerBattleCompany(int32_t companyID, int32_t playerID, cServerBattle* battle);
    ~cServerBattleCompany();
    cServerBattleCompany(const cServerBattleCompany&) = delete;
    cServerBattleCompany& operator=(const cServerBattleCompany&) = delete;

    // Forms the kind and takes its clearance.
    void SetFormation(int32_t kind);
    // The origin is given once, by whoever creates the company.
    void SetOrigin(const cServerBattleCompanyOrigin& origin) { m_Origin = origin; }
    const cServerBattleCompanyOrigin& GetOriginRecord() const { return m_Origin; }
    // The identifiers the news carry: the vassal (or -1) and the unit type,
    // and whether the company is the knight's own (the first linked to the
    // knight's first linked company).
    void GetOrigin(int32_t& vassal, int32_t& unitType, bool& knightsOwn) const;

    // ---- unit list
    void AddUnit(cServerBattleUnit* unit);
    void RemoveUnit(cServerBattleUnit* unit);
    // A unit died (its data calls this after its own bookkeeping).
    void OnUnitDied(cServerBattleGameObject* killer, cServerBattleUnit* unit);
    void AddUnitToFormation(cServerBattleUnit* unit);
    void RemoveUnitFromFormation(cServerBattleUnit* unit);
    void PlaceInContainer(cServerBattleContainer* container);
    // Chooses the unit that carries the leader AI (null: none).
    void SetLeader(cServerBattleUnit* unit);
    // Every unit dies with the killer and cause.
    void KillAllUnits(cServerBattleGameObject* killer, int32_t cause);

    // ---- queries
    cServerBattleUnit* GetLeadUnit() const;
    cServerBattleUnit* GetFirstSoldier() const;
    cServerBattleUnit* GetFirstUnit() const { return m_pFirstUnit; }
    cServerBattleUnit* GetLeader() const { return m_pLeader; }
    cServerBattleUnit* GetKnight() const { return m_pKnight; }
    cServerBattleContainer* GetContainer() const;
    bool AnyUnitInContainer() const;
    cServerBattleUnit* FirstUnitOutsideContainer() const;
    bool AreAllUnitsInContainer(const cServerBattleContainer* container) const;
    bool IsHolding() const { return m_iState == STATE_HOLDING; }
    bool IsHoldFlagSet() const { return m_bHoldFlag; }
    bool IsCharging() const { return m_bCharging; }
    int32_t GetStrengthPercent() const;
    cServerBattle* GetBattle() const { return m_pBattle; }
    bool IsFormationChangePending() const;
    bool IsInSkirmishFormation() const;
    bool IsLeaderRunning() const;
    cServerBattleGameObject* GetPathTargetObject() const;
    cServerBattleContainer* GetSiegeTowerTarget() const;
    bool CanTakeOrders() const;
    // The basic type of the company's units (0..11), -1 without a unit type.
    int32_t GetUnitClass() const { return m_iBasicType; }
    bool IsRanged() const;
    int32_t GetCompanyID() const { return m_iCompanyID; }
    int32_t GetPlayerID() const { return m_iPlayerID; }
    int32_t GetState() const { return m_iState; }
    // Set when an order is queued and when the path changes; the interface
    // clears it once it has redrawn the company's waypoints.
    void SetMoveCompleted(bool b) { m_bMoveCompleted = b; }
    bool IsMoveCompleted() const { return m_bMoveCompleted; }

    // ---- order entry points
    void OrderMove(const float point[2], cFixed fxFacing, bool bStopOnEngage, float fSpeedLimit);
    void OrderStop();
    void OrderAttackCompany(cServerBattleCompany* target);
    void OrderChangeFormation(int32_t kind);
    void OrderToggleKnightPos();
    void OrderEnterContainer(cServerBattleContainer* container);
    void OrderSiegeTowerTo(cServerBattleContainer* container);
    void OrderAttackObject(cServerBattleGameObject* object);
    void OrderFillMoat(const float point[2]);
    void OrderHold();
    void OrderAttack();
    void SetMeleeMode(bool b);
    void OrderCharge();
    void UndeployFormation();

    // ---- state changes
    void SetState(int32_t state, bool bStopOnEngage = false);
    void Stop();
    void ClearUnitAttackFlags();
    void Rout();
    void Rest();
    void SetRallyFormation(bool b);
    void Surrender();
    void Withdraw();

    // Once per battle tick.
    void Tick();
    void UpdateEngagementState();

    // ---- movement along the path, the charge and the bounds
    // The path leads to the point (or the object), within the radius; flag
    // set: a ranged company stops where it can shoot.
    void MoveTo(const float point[2], float radius, bool flag);
    void MoveTo(cServerBattleGameObject* object, float radius, bool flag);
    void ClearPath();
    void SetCharge(bool b);
    void PlanPathFromLeader(bool b);
    void UpdateBounds();
    void TickCharge();

    // ---- morale
    // The loss rule: a crossed morale level starts a break check in which the
    // other company (the killer's; may be null) takes part.
    void LoseMorale(cServerBattleCompany* other, float amount);
    // The break rule: surrender, rout or (for the other's gain only) break.
    void BreakCheck(cServerBattleCompany* other, float morale, float factor);
    // The morale a company loses with its knight.
    float GetKnightLoss() const;
    // Resting and idle companies regain morale and rally.
    void RallyStep();
    // The unit type's morale class moved by the knight's absence or his
    // leading from the front, within 1..10.
    int32_t GetMoraleClass() const;
    // The class's resistance plus the bonus for every other company of the
    // same player near this one.
    float GetBreakResistance(int32_t moraleClass) const;
    // Morale and permanent morale rise (at most 100).
    void GainMorale(float amount);
    // Morale rises up to the ceiling resting restores.
    void RegainMorale(float amount);
    // This company's unit killed the victim; an enemy broke. Nothing for a
    // victim or company of this company's player.
    void AwardKill(const cServerBattleUnit* victim);
    void AwardRout(const cServerBattleCompany* broken);
    void AwardBreak(const cServerBattleCompany* broken);

    int32_t m_iKnightDeathCause = 10;
    bool m_bWaypointLag = false;
    float m_fMinX = 0.0f, m_fMinY = 0.0f, m_fMaxX = 0.0f, m_fMaxY = 0.0f;
    int32_t m_iPlayerID = -1;
    // Living units (with the knight); a company deployed without units holds
    // its men count here.
    int32_t m_iUnitCount = 0;
    int32_t m_iStartUnitCount = 0;
    bool m_bKnightLeadsFromFront = false;
    bool m_bHoldFlag = false;
    bool m_bCharging = false;
    cServerBattleUnit* m_pFirstUnit = nullptr;
    std::unique_ptr<cCompanyFormation> m_pFormation;
    bool m_bRallyFormation = false;
    cFixed m_fxFacing;
    cFixed m_fxOrderFacing = kNoFacing;
    float m_fMorale = 1.0f;
    float m_fPermanentMorale = 1.0f;
    float m_fMoraleCeiling = 1.0f;
    int32_t m_iRallyTimer = 0;
    float m_fMoralePerCasualty = 1.0f;
    bool m_bMeleeMode = false;
    int32_t m_iState = STATE_IDLE;
    // The object of the current order: the container to enter, the object to
    // attack, the wall a siege tower goes to.
    cServerBattleGameObject* m_pOrderObject = nullptr;
    cServerBattleCompany* m_pTargetCompany = nullptr;
    cServerBattleUnit* m_pLeader = nullptr;
    cServerBattleUnit* m_pKnight = nullptr;
    // The knight given at creation, kept after his death.
    cServerBattleUnit* m_pStartKnight = nullptr;
    cServerBattle* m_pBattle = nullptr;
    // The next company of the battle's list (newest first; the battle links
    // each new company before the one added before it).
    cServerBattleCompany* m_pNextCompany = nullptr;
    const cUnitType* m_pUnitType = nullptr;
    const cUnitType* m_pKnightUnitType = nullptr;
    std::unique_ptr<cServerBattleOrderQueue> m_pOrderQueue;
    int32_t m_iCompanyID = -1;
    std::unique_ptr<cCompanyPath> m_pPath;
    int32_t m_iWaypoint = 0;
    int32_t m_iChargeCooldown = 0;
    float m_vChargeLastPos[2] = {0.0f, 0.0f};
    int32_t m_iChargeBonusTimer = 0;
    float m_fChargeRun = 0.0f;
    bool m_bChargeArmed = false;
    float m_vFillMoatPoint[2] = {0.0f, 0.0f};
    bool m_bStopOnEngage = false;
    int32_t m_iFormationKind = FORMATION_NONE;
    float m_fClearance = -1.0f;
    // Waits for its battalion before it moves on (set by the battle AI).
    bool m_bWaitForBattalion = false;
    bool m_bArrived = false;
    bool m_bPathEndBlocked = false;
    // Feet per tick; -1 none.
    float m_fSpeedLimit = -1.0f;
    int32_t m_iWithdrawCountdown = 0;
    int32_t m_iRoutTimer = 0;
    float m_vDeployedAnchor[2] = {0.0f, 0.0f};
    cFixed m_fxDeployedFacing;
    bool m_bHasTakenLosses = false;
    int32_t m_iEngagement = ENGAGEMENT_NONE;
    bool m_bEngaged = false;
    bool m_bUnderAttack = false;
    bool m_bMoveCompleted = false;

    // ---- what the kingdom combat's deployment sets and its settlement reads
    // The basic type of the unit type, kept when the unit type is set.
    int32_t m_iBasicType = 0;
    // The knight stands in this company (and lives).
    bool m_bCarriesKnight = false;
    // Where the deployment placed it (battle cells) and its facing (turns).
    float m_Position[2] = {0, 0};
    float m_fFacing = 0.0f;
    // The second state: 10 marks a company taken by the enemy.
    int32_t m_iSecondState = 0;

    // An order facing of -1.0: none asked for.
    static constexpr cFixed kNoFacing = cFixed::FromParts(-1, 0);

    // ---- battle orders: the hold flag an attack order clears
    void SetHoldFlag(bool b) { m_bHoldFlag = b; }

    // ---- containers
    // A unit of the company got into or out of a container: its formation
    // slot is laid out again.
    void UpdateFormationSlot(cServerBattleUnit* unit);

    // ---- movement along the path, the formation box and the order preview
    // Waypoint progress starts again: not arrived, not blocked at the end,
    // the first leg taken and every unit back at waypoint 0.
    void ResetPathProgress();
    // Plans the path between the two points (or to the path's target object
    // when to[0] < 0); retry: to the nearest reachable point when the point
    // itself cannot be reached. What fails becomes the straight two-point
    // path. 1 when a path was found.
    int32_t PlanPath(const float from[2], const float to[2], bool retry);
    // Where the leader is to stand now and the facing it is to take; false
    // (the leader's own place and the company's facing) while there is no
    // path to follow.
    bool GetMoveTarget(float out[2], cFixed& facing) const;
    // Asked by the leader's AI each tick: true when the path end was reached.
    bool CheckWaypointReached(const cServerBattleUnit* unit);
    // On to the next waypoint: true at the path end.
    bool AdvanceWaypoint();
    void OnPathEnd();
    // The formation fits at the last waypoint (always with fewer than two
    // units or when the path ends in a container).
    bool CanStandAtPathEnd() const;
    // Where the formation is anchored: the leader's place less its slot
    // offset, else the centre of the bounds.
    void GetAnchorOffset(float out[2]) const;
    // The first waypoint of the container stretch the company is on, -1 when
    // the current waypoint is no container waypoint.
    int32_t GetContainerWaypointStart() const;
    // The waypoint a unit that has just entered the object goes to next.
    bool NextWaypointObject(cServerBattleGameObject* object, int32_t& index);
    // The formation's rectangle on the ground: its corners, their centre and
    // half its diagonal; false without a leader or in skirmish.
    bool GetFormationBox(cVector2f corners[4], cVector2f& centre, float& halfDiagonal) const;
    // Another company's formation stands ahead in the way (the leader's AI
    // waits then).
    bool IsBlockedByFriendly() const;
    // The lead unit sees the point (men on a tower shoot over it).
    bool HasLineOfFireTo(const float point[2]) const;
    // The cursor kind (0..16) a right click at the company, object or ground
    // point would give this company, and whether that order can be carried
    // out now.
    void PreviewOrder(cServerBattleCompany* company, cServerBattleGameObject* object, const float point[2],
                      int32_t& kind, bool& valid) const;
    // The straight line from the point to the other is free for the
    // company's clearance.
    bool IsDirectPath(const float from[2], const float to[2]) const;
    // The route search for the company's size and kind, copied into the path
    // start first; to[0] < 0: to the path's target object. 1 when found.
    int32_t FindPath(const float from[2], const float to[2]);

private:
    cServerBattleCompanyOrigin m_Origin;
    // The news of a rout, a surrender, a destroyed company or a dead knight.
    void SendNews(int32_t kind) const;
    void DropDueOrders();
    // The formation change itself, also when the company takes no orders
    // (a resting company goes loose, an order takes a set-up formation down).
    void ChangeFormation(int32_t kind);
    // Towards the target company's lead unit: men go for the container it
    // stands in.
    void MoveToCompany(const cServerBattleUnit* target, bool flag);
    void TickAttackCompany();
    void TickMoving();
};
