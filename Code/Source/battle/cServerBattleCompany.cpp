#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"

#include "battle/cBattleBehaviorManager.h"
#include "battle/cBattleCombatTuning.h"
#include "battle/cCompanyMoraleTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector2f.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "houses/cVassal.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

using namespace CompanyUnits;

namespace
{
bool IsFinal(int32_t state)
{
    return state == cServerBattleCompany::STATE_WITHDRAWN || state == cServerBattleCompany::STATE_SURRENDERED;
}

bool IsRoutedOrResting(int32_t state)
{
    return state == cServerBattleCompany::STATE_ROUTING || state == cServerBattleCompany::STATE_RESTING;
}

// Classes of men that go into containers and attack what stands in one.
bool IsFootClass(int32_t unitClass) { return unitClass >= 0 && unitClass <= BASIC_MISSILE; }

enum eNews
{
    NEWS_ROUT,
    NEWS_SURRENDER,
    NEWS_DESTROYED,
    NEWS_KNIGHT_DIED,
};
}  // namespace

cServerBattleCompany::cServerBattleCompany(int32_t companyID, int32_t playerID, cServerBattle* battle)
    : m_iPlayerID(playerID),
      m_pFormation(std::make_unique<cCompanyFormation>(this)),
      m_pBattle(battle),
      m_pOrderQueue(std::make_unique<cServerBattleOrderQueue>(this)),
      m_iCompanyID(companyID),
      m_pPath(std::make_unique<cCompanyPath>())
{
}

cServerBattleCompany::~cServerBattleCompany() = default;

void cServerBattleCompany::SetFormation(int32_t kind)
{
    m_pFormation->Form(kind);
    m_iFormationKind = kind;
    m_fClearance = m_pFormation->GetClearance();
}

void cServerBattleCompany::GetOrigin(int32_t& vassal, int32_t& unitType, bool& knightsOwn) const
{
    unitType = m_pUnitType ? m_pUnitType->m_iID : -1;
    const cKnight* knight = m_Origin.m_iKnightID != -1 ? GetKnightList().FindKnight(m_Origin.m_iKnightID) : nullptr;
    if (const cVassal* v = knight ? knight->GetData().GetVassal() : nullptr)
    {
        vassal = v->m_iVassalID;
        const cKnightCompany* first = knight->GetData().GetFirstLinkedCompany();
        knightsOwn = first && first->GetLinkedObject(0) == this;
        return;
    }
    vassal = m_Origin.m_iVassalID;
    knightsOwn = true;
}

void cServerBattleCompany::SendNews(int32_t kind) const
{
    cMessageSystem* messages = gGame.GetMessageSystem();
    if (!messages)
        return;
    int32_t vassal = -1, unitType = -1;
    bool knightsOwn = false;
    GetOrigin(vassal, unitType, knightsOwn);
    const int32_t battle = m_pBattle ? m_pBattle->GetBattleID() : -1;
    const float x = (m_fMinX + m_fMaxX) * 0.5f, y = (m_fMinY + m_fMaxY) * 0.5f;
    switch (kind)
    {
    case NEWS_ROUT: messages->GameServerMessageRout(m_iPlayerID, battle, vassal, unitType, x, y); break;
    case NEWS_SURRENDER: messages->GameServerMessageSurrender(m_iPlayerID, battle, vassal, unitType, x, y); break;
    case NEWS_DESTROYED: messages->GameServerMessageCompanyDied(m_iPlayerID, battle, vassal, unitType, x, y); break;
    default: messages->GameServerMessageKnightDied(m_iPlayerID, battle, vassal, unitType, knightsOwn, x, y); break;
    }
}

void cServerBattleCompany::DropDueOrders() { m_pOrderQueue->DropDue(GetServerGame().m_iTick); }

// ---------------------------------------------------------------------------
// unit list

void cServerBattleCompany::AddUnit(cServerBattleUnit* unit)
{
    if (!unit)
        return;
    SetNextInCompany(unit, m_pFirstUnit);
    m_pFirstUnit = unit;
    ++m_iUnitCount;
    if (!CountsBattleStats())
        return;
    AddStat(m_iPlayerID, 0, 1);
    AddStat(m_iPlayerID, 1, 1);
    if (unit == m_pKnight)
    {
        AddStat(m_iPlayerID, 2, 1);
        AddStat(m_iPlayerID, 3, 1);
    }
}

void cServerBattleCompany::RemoveUnit(cServerBattleUnit* unit)
{
    if (!unit)
        return;
    if (m_pFirstUnit == unit)
    {
        m_pFirstUnit = NextInCompany(unit);
        SetNextInCompany(unit, nullptr);
        return;
    }
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
        if (NextInCompany(u) == unit)
        {
            SetNextInCompany(u, NextInCompany(unit));
            SetNextInCompany(unit, nullptr);
            return;
        }
}

void cServerBattleCompany::OnUnitDied(cServerBattleGameObject* killer, cServerBattleUnit* unit)
{
    if (!unit)
        return;
    const bool knight = unit == m_pKnight;
    // 1.
    if (m_iUnitCount > 0)
        --m_iUnitCount;
    m_bHasTakenLosses = true;
    if (m_pBattle)
        m_pBattle->RestartSiegeTimer();
    // 2.
    if (!killer)
        AddStat(m_iPlayerID, 7, 1);
    else if (CountsBattleStats())
    {
        AddStat(m_iPlayerID, 1, -1);
        if (knight)
            AddStat(m_iPlayerID, 3, -1);
    }
    // 3.
    if (m_iUnitCount == 0 && m_iBasicType < kFirstNonFightingType)
        SendNews(NEWS_DESTROYED);
    if (knight)
    {
        m_iKnightDeathCause = DeathCause(unit);
        SendNews(NEWS_KNIGHT_DIED);
    }
    // 4.
    RemoveUnit(unit);
    if (knight)
    {
        m_pKnight = nullptr;
        m_bCarriesKnight = false;
    }
    RemoveUnitFromFormation(unit);
    // 5.
    cServerBattleCompany* other = CompanyOf(killer);
    if (knight)
    {
        LoseMorale(other, GetKnightLoss());
        BreakCheck(other, m_fMorale, 32.0f);
    }
    else if (m_iBasicType < kFirstNonFightingType)
        LoseMorale(other, m_fMoralePerCasualty);
}

void cServerBattleCompany::AddUnitToFormation(cServerBattleUnit* unit) { m_pFormation->AddUnit(unit); }
void cServerBattleCompany::RemoveUnitFromFormation(cServerBattleUnit* unit) { m_pFormation->RemoveUnit(unit); }

void cServerBattleCompany::PlaceInContainer(cServerBattleContainer* container)
{
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
        PutInContainer(u, container);
    OrderEnterContainer(container);
}

void cServerBattleCompany::SetLeader(cServerBattleUnit* unit)
{
    if (m_pLeader && m_pLeader != m_pStartKnight && ObjectIsAlive(AsObject(m_pLeader)))
        GiveUnitAI(m_pLeader, *this, false);
    if (unit && unit != m_pStartKnight)
        GiveUnitAI(unit, *this, true);
    m_pLeader = unit;
    PlanPathFromLeader(false);
}

void cServerBattleCompany::KillAllUnits(cServerBattleGameObject* killer, int32_t cause)
{
    // Each death unlinks the unit from the list; a unit that was dead already
    // is only unlinked.
    while (cServerBattleUnit* u = m_pFirstUnit)
    {
        KillUnit(u, killer, cause);
        if (m_pFirstUnit == u)
            RemoveUnit(u);
    }
}

// ---------------------------------------------------------------------------
// queries

cServerBattleUnit* cServerBattleCompany::GetLeadUnit() const
{
    if (m_pLeader)
        return m_pLeader;
    return m_pKnight ? m_pKnight : m_pFirstUnit;
}

cServerBattleUnit* cServerBattleCompany::GetFirstSoldier() const
{
    if (m_pFirstUnit && m_pFirstUnit == m_pKnight)
        if (cServerBattleUnit* next = NextInCompany(m_pFirstUnit))
            return next;
    return m_pFirstUnit;
}

cServerBattleContainer* cServerBattleCompany::GetContainer() const
{
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
        if (cServerBattleContainer* c = ContainerOf(u))
            return c;
    return nullptr;
}

bool cServerBattleCompany::AnyUnitInContainer() const { return GetContainer() != nullptr; }

cServerBattleUnit* cServerBattleCompany::FirstUnitOutsideContainer() const
{
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
        if (!ContainerOf(u))
            return u;
    return nullptr;
}

bool cServerBattleCompany::AreAllUnitsInContainer(const cServerBattleContainer* container) const
{
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
        if (ContainerOf(u) != container)
            return false;
    return true;
}

int32_t cServerBattleCompany::GetStrengthPercent() const
{
    return m_iStartUnitCount == 0 ? 0 : m_iUnitCount * 100 / m_iStartUnitCount;
}

bool cServerBattleCompany::IsFormationChangePending() const { return m_iFormationKind != m_pFormation->GetKind(); }
bool cServerBattleCompany::IsInSkirmishFormation() const { return m_pFormation->GetKind() == FORMATION_SKIRMISH; }
bool cServerBattleCompany::IsLeaderRunning() const { return m_pLeader && IsRunning(m_pLeader); }

cServerBattleGameObject* cServerBattleCompany::GetPathTargetObject() const
{
    return m_iState == STATE_MOVING ? m_pPath->GetTargetObject() : nullptr;
}

cServerBattleContainer* cServerBattleCompany::GetSiegeTowerTarget() const
{
    return m_iState == STATE_SIEGE_TOWER_ADVANCE && m_pOrderObject ? ObjectContainer(m_pOrderObject) : nullptr;
}

bool cServerBattleCompany::IsRanged() const { return m_pUnitType && m_pUnitType->m_Stats.m_iRange >= 1; }

bool cServerBattleCompany::CanTakeOrders() const
{
    // A company of the battle AI on its way into a container finishes it.
    if (m_pBattle && m_pBattle->GetBehaviorManager(m_iPlayerID) && m_pLeader && AnyUnitInContainer() &&
        GetPathTargetObject())
        return false;
    return !IsRoutedOrResting(m_iState) && !IsFinal(m_iState);
}

// ---------------------------------------------------------------------------
// order entry points

void cServerBattleCompany::OrderMove(const float point[2], cFixed fxFacing, bool bStopOnEngage, float fSpeedLimit)
{
    // A move to (-1, -1) is the stop order.
    if (point[0] == -1.0f && point[1] == -1.0f)
    {
        OrderStop();
        return;
    }
    if (!CanTakeOrders())
        return;
    UndeployFormation();
    Stop();
    MoveTo(point, -1.0f, false);
    m_fSpeedLimit = fSpeedLimit;
    m_fxOrderFacing = fxFacing;
    SetState(STATE_MOVING, bStopOnEngage);
}

void cServerBattleCompany::OrderStop()
{
    if (!CanTakeOrders())
        return;
    Stop();
    ClearPath();
    m_bHoldFlag = false;
    SetCharge(false);
}

void cServerBattleCompany::MoveToCompany(const cServerBattleUnit* target, bool flag)
{
    if (IsFootClass(m_iBasicType))
        if (cServerBattleContainer* container = ContainerOf(target))
        {
            MoveTo(ContainerObject(container), kTargetRadius, flag);
            return;
        }
    float point[2];
    UnitPosition(target, point);
    MoveTo(point, kTargetRadius, flag);
}

void cServerBattleCompany::OrderAttackCompany(cServerBattleCompany* target)
{
    if (!CanTakeOrders())
        return;
    if (m_iBasicType == BASIC_TOWER || m_iBasicType == BASIC_RAM)
    {
        Stop();
        return;
    }
    if (!IsRanged())
        UndeployFormation();
    if (m_iState == STATE_ATTACKING_COMPANY && m_pTargetCompany == target)
        return;
    Stop();
    if (const cServerBattleUnit* lead = target ? target->GetLeadUnit() : nullptr)
        MoveToCompany(lead, IsRanged() && !m_bMeleeMode);
    ClearUnitAttackFlags();
    SetState(STATE_ATTACKING_COMPANY);
    m_pTargetCompany = target;
}

void cServerBattleCompany::OrderChangeFormation(int32_t kind)
{
    if (CanTakeOrders())
        ChangeFormation(kind);
}

void cServerBattleCompany::ChangeFormation(int32_t kind)
{
    if (kind == m_iFormationKind)
        return;
    if (kind == FORMATION_HEDGEHOG || kind == FORMATION_STAKES || kind == FORMATION_MANTLET)
    {
        ClearPath();
        if (m_pLeader)
        {
            UnitPosition(m_pLeader, m_vDeployedAnchor);
            m_fxDeployedFacing = m_fxFacing = UnitFacing(m_pLeader);
        }
    }
    if (!IsFormationChangePending() || kind == FORMATION_SKIRMISH)
        m_pFormation->Form(kind);
    m_iFormationKind = kind;
    m_fClearance = m_pFormation->GetClearance(kind);
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->OnBattleCompanyEvent(m_pBattle ? m_pBattle->GetBattleID() : -1, m_iCompanyID);
}

void cServerBattleCompany::UndeployFormation()
{
    if (m_pFormation->IsSetUp())
        ChangeFormation(m_pFormation->GetKind() == FORMATION_HEDGEHOG ? FORMATION_BOX : FORMATION_LINE);
}

void cServerBattleCompany::OrderToggleKnightPos()
{
    if (!CanTakeOrders())
        return;
    m_bKnightLeadsFromFront = !m_bKnightLeadsFromFront;
    m_pFormation->PlaceKnightSlot();
}

void cServerBattleCompany::OrderEnterContainer(cServerBattleContainer* container)
{
    if (!CanTakeOrders())
        return;
    UndeployFormation();
    if (!IsFootClass(m_iBasicType))
        return;
    Stop();
    m_pOrderObject = ContainerObject(container);
    SetState(STATE_MOVING);
    MoveTo(m_pOrderObject, kTargetRadius, false);
}

void cServerBattleCompany::OrderSiegeTowerTo(cServerBattleContainer* container)
{
    if (!CanTakeOrders())
        return;
    cServerBattleGameObject* wall = ContainerObject(container);
    if (ComponentKind(wall) != 2)
        return;
    Stop();
    m_pOrderObject = wall;
    SetState(STATE_SIEGE_TOWER_ADVANCE);
    float dock[2];
    DockingPoint(wall, dock);
    MoveTo(dock, kTargetRadius, false);
}

void cServerBattleCompany::OrderAttackObject(cServerBattleGameObject* object)
{
    if (!CanTakeOrders() || !object)
        return;
    Stop();
    if (!IsRanged())
        UndeployFormation();
    if (m_iBasicType != BASIC_RAM)
    {
        SetState(STATE_ATTACKING_OBJECT);
        m_pOrderObject = object;
        float point[2];
        ObjectPosition(object, point);
        MoveTo(point, kTargetRadius, IsRanged() && !m_bMeleeMode);
        return;
    }
    // A ram batters the gate of a closed gatehouse from in front of it.
    cServerBattleGameObject* gate = RamGate(object);
    if (!gate)
        return;
    SetState(STATE_ATTACKING_OBJECT);
    m_pOrderObject = gate;
    float point[2];
    ObjectPosition(gate, point);
    const cFixed facing = ObjectFacing(gate);
    cVector2f back(float(g_BattleCombatTuning.m_iRamBackUpDistance), 0.0f);
    back.Rotate(facing);
    point[0] += back.x;
    point[1] += back.y;
    MoveTo(point, kTargetRadius, false);
    m_fxOrderFacing = facing + cFixed::FromParts(0, 0x8000);
}

void cServerBattleCompany::OrderFillMoat(const float point[2])
{
    if (!CanTakeOrders())
        return;
    Stop();
    m_vFillMoatPoint[0] = point[0];
    m_vFillMoatPoint[1] = point[1];
    MoveTo(point, -1.0f, false);
    SetState(STATE_FILLING_MOAT);
}

void cServerBattleCompany::OrderHold()
{
    if (!CanTakeOrders())
        return;
    const bool holding = IsHolding();
    Stop();
    if (holding)
        return;
    SetState(STATE_HOLDING);
    m_bHoldFlag = true;
    SetCharge(false);
    ClearPath();
}

void cServerBattleCompany::OrderAttack()
{
    if (!CanTakeOrders())
        return;
    SetHoldFlag(false);
    SetCharge(false);
}

void cServerBattleCompany::SetMeleeMode(bool b)
{
    if (CanTakeOrders() && m_iBasicType == BASIC_MISSILE)
        m_bMeleeMode = b;
}

void cServerBattleCompany::OrderCharge()
{
    if (CanTakeOrders())
        SetCharge(!m_bCharging);
}

// ---------------------------------------------------------------------------
// state changes

void cServerBattleCompany::SetState(int32_t state, bool bStopOnEngage)
{
    if (IsFinal(m_iState))
        return;
    m_iState = state;
    m_bStopOnEngage = bStopOnEngage;
}

void cServerBattleCompany::Stop()
{
    if (IsFinal(m_iState))
        return;
    if (m_iState == STATE_MOVING && m_fxOrderFacing != kNoFacing)
        m_fxFacing = m_fxOrderFacing;
    m_iState = STATE_IDLE;
    m_fSpeedLimit = -1.0f;
    m_bStopOnEngage = false;
    m_pOrderObject = nullptr;
    m_pTargetCompany = nullptr;
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
        ClearOrders(u);
    m_fxOrderFacing = kNoFacing;
}

void cServerBattleCompany::ClearUnitAttackFlags()
{
    if (!m_pBattle)
        return;
    for (cServerBattleUnit* u = m_pBattle->GetFirstUnit(); u; u = u->m_pNextUnit)
        if (CompanyOf(u) == this)
            ClearAttackFlag(u);
}

void cServerBattleCompany::Rout()
{
    if (m_pBattle && !m_pBattle->m_bRoutingAllowed)
        return;
    if (AnyUnitInContainer())
    {
        Surrender();
        return;
    }
    if (!IsRoutedOrResting(m_iState) && !IsFinal(m_iState))
    {
        SendNews(NEWS_ROUT);
        m_iRoutTimer = cServerGame::kTicksPerSecond * kRoutSeconds;
    }
    Stop();
    ClearUnitAttackFlags();
    DropDueOrders();
    SetState(STATE_ROUTING);
}

void cServerBattleCompany::Rest()
{
    Stop();
    SetState(STATE_RESTING);
    m_iRallyTimer = cServerGame::kTicksPerSecond * g_CompanyMoraleTuning.m_iRallyPeriodInSeconds;
    ClearPath();
    SetRallyFormation(true);
}

void cServerBattleCompany::SetRallyFormation(bool b)
{
    if (b == m_bRallyFormation)
        return;
    m_bRallyFormation = b;
    ChangeFormation(b ? FORMATION_SKIRMISH : FORMATION_BOX);
}

void cServerBattleCompany::Surrender()
{
    Stop();
    if (m_iState != STATE_SURRENDERED)
        SendNews(NEWS_SURRENDER);
    DropDueOrders();
    SetState(STATE_SURRENDERED);
}

void cServerBattleCompany::Withdraw()
{
    Stop();
    if (m_iState != STATE_WITHDRAWN)
    {
        SendNews(NEWS_SURRENDER);
        m_iWithdrawCountdown = kWithdrawTicks;
    }
    DropDueOrders();
    SetState(STATE_WITHDRAWN);
}

// ---------------------------------------------------------------------------
// the tick

void cServerBattleCompany::Tick()
{
    // 1.
    if (!m_pFirstUnit)
        return;
    // 2.
    if (m_pPath->HasDestination() && m_pPath->GetWaypointCount() > 0 && !m_bWaitForBattalion)
        for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
            UpdateWaypoint(u, *this);
    // 3. and 4.
    if (m_iState == STATE_SURRENDERED)
    {
        KillAllUnits(nullptr, 3);
        return;
    }
    if (m_iState == STATE_WITHDRAWN)
    {
        if (m_iWithdrawCountdown >= 1 && --m_iWithdrawCountdown == 0)
            KillAllUnits(nullptr, 4);
        return;
    }
    // 5.
    m_pOrderQueue->Process(GetServerGame().m_iTick);
    // 6.
    switch (m_iState)
    {
    case STATE_RESTING:
    case STATE_IDLE: RallyStep(); break;
    case STATE_ATTACKING_COMPANY: TickAttackCompany(); break;
    case STATE_SIEGE_TOWER_ADVANCE:
        if (!ObjectIsAlive(ContainerObject(ObjectContainer(m_pOrderObject))))
            Stop();
        break;
    case STATE_MOVING: TickMoving(); break;
    default: break;
    }
    // 7.
    if (IsRoutedOrResting(m_iState) && --m_iRoutTimer < 1 && m_iState == STATE_ROUTING)
        Surrender();
    // 8.
    if (m_bEngaged && m_bStopOnEngage)
    {
        DropDueOrders();
        ClearPath();
        Stop();
    }
    // 9. and 10.
    if (m_pLeader)
        TickCharge();
    UpdateEngagementState();
    UpdateBounds();
}

void cServerBattleCompany::TickAttackCompany()
{
    const cServerBattleUnit* target = m_pTargetCompany ? m_pTargetCompany->GetLeadUnit() : nullptr;
    if (!target)
    {
        Stop();
        return;
    }
    const bool ranged = IsRanged() && !m_bMeleeMode;
    if (ranged && m_pLeader && IsInFiringPosition(m_pLeader))
        return;
    if (const cServerBattleUnit* lead = GetLeadUnit(); lead && HasAttackTarget(lead))
        return;
    float point[2];
    UnitPosition(target, point);
    if (const cBattleGrid* grid = m_pBattle ? m_pBattle->GetBattleGrid() : nullptr)
        if (point[0] < 0.0f || point[1] < 0.0f || point[0] >= float(grid->GetWidth() * 6) ||
            point[1] >= float(grid->GetHeight() * 6))
            return;
    MoveToCompany(target, ranged);
}

void cServerBattleCompany::TickMoving()
{
    if (m_pPath->HasDestination())
    {
        if (cServerBattleGameObject* object = m_pPath->GetTargetObject())
            MoveTo(object, kTargetRadius, false);
        else
            MoveTo(m_pPath->GetDestination(), kTargetRadius, false);
    }
    if (cServerBattleGameObject* object = m_pPath->GetTargetObject())
    {
        if (const cServerBattleContainer* inside = ObjectContainer(object); inside && AreAllUnitsInContainer(inside))
            Stop();
    }
    else if (m_bArrived && !AnyUnitInContainer())
        Stop();
}

void cServerBattleCompany::UpdateEngagementState()
{
    m_bEngaged = m_bUnderAttack = false;
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
    {
        m_bEngaged = m_bEngaged || HasMeleeTarget(u);
        m_bUnderAttack = m_bUnderAttack || IsUnderFire(u);
    }
    m_iEngagement = m_bEngaged                    ? ENGAGEMENT_MELEE
                    : m_bUnderAttack              ? ENGAGEMENT_UNDER_FIRE
                    : m_iState == STATE_HOLDING   ? ENGAGEMENT_HOLDING
                    : IsRoutedOrResting(m_iState) ? ENGAGEMENT_ROUTED
                                                  : ENGAGEMENT_NONE;
}
