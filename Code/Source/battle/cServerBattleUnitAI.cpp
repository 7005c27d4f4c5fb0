// The unit AIs' think, their goals and the kinds' differences.
#include "battle/cServerBattleUnitAI.h"

#include <cstdlib>

#include "battle/cBattleCombatTuning.h"
#include "battle/cCompanyPath.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyParts.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "battle/cServerBattleUnitDataTuning.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"

namespace
{
constexpr int32_t kAIFullTurn = 0x10000;
constexpr int32_t kAIHalfTurn = 0x8000;

// The angle from a to b wrapped to (-1/2, 1/2] turn, in raw turn units.
int32_t AITurnDelta(cFixed a, cFixed b) { return (b - a).WrapAngleSigned().raw; }

// Flags A bit 6: an order flag a company filling a moat keeps the goal with.
constexpr uint8_t kOrderFlagB = 0x40;

// A unit's own path around what blocks it: dropped once it leads elsewhere
// or has been walked, planned again for a goal that moved far; while it lasts
// the unit heads for its current waypoint (the front one).
void FollowUnitPath(cServerBattleUnitData& data, bool passOpen, const cVector2f& goal)
{
    using W = cCompanyPath::sWaypoint;
    // Works on the goal position that SetMoveGoal has just stored: while a path lasts, its front
    // waypoint replaces that position, and the facing is left alone. Without a path one is planned
    // only when the unit is flagged as blocked.
    if (cCompanyPath* path = data.GetUnitPath())
    {
        // The front waypoint is the current one; a reached point waypoint
        // gives way to the next.
        const int32_t n = path->GetWaypointCount();
        // The distances here are squared, so 0.01 means within 0.1 world units. Container
        // waypoints are not consumed at this point.
        if (n > 0 && !path->GetWaypoint(0).IsContainer() &&
            cServerBattleUnitAI::DistanceSquared(data.GetPosition(), path->GetWaypointPosition(0)) <= 0.01f)
        {
            W* w = path->GetWaypointData();
            // Moves the later waypoints down one place before the last is cut off: A, B, C becomes
            // B, C, C and then B, C.
            for (int32_t i = 1; i < n; ++i)
                w[i - 1] = w[i];
            path->ResizeWaypoints(n - 1, false);
        }
        const float* remembered = path->GetDestination();
        const int32_t left = path->GetWaypointCount();
        // 100 is 10 units squared, measured from the goal remembered on the previous call, so a
        // jump of the goal drops the path while a slow drift does not. The drift is caught by the
        // next test, which plans again once the last waypoint is over 20 units from the goal,
        // unless the unit is passing an opening. The empty path is tested first because left - 1
        // would be no valid index.
        if (left == 0 || cServerBattleUnitAI::DistanceSquared(cVector2f(remembered[0], remembered[1]), goal) > 100.0f)
            data.DropUnitPath();
        else if (!passOpen && cServerBattleUnitAI::DistanceSquared(path->GetWaypointPosition(left - 1), goal) > 400.0f)
            data.PlanUnitPath();
    }
    else if (data.HasFlagB(cServerBattleUnitData::FLAGB_BLOCKED))
        data.PlanUnitPath();
    // Fetched again because the steps above may have dropped or replaced the path.
    cCompanyPath* path = data.GetUnitPath();
    if (!path || path->GetWaypointCount() == 0)
        return;
    const float remember[2] = {goal.x, goal.y};
    path->SetDestination(remember, path->GetTargetObject());
    const W& w = path->GetWaypoint(0);
    // The x value tells the waypoint's kind: below -1 the unit heads for the outer point of a
    // door, from 0 up x and y are the point itself, and anything between leaves the stored goal as
    // it was.
    if (w.x < -1.0f)
    {
        const cVector2f door = GetDoorOuterPoint(w);
        data.m_GoalPosition[0] = door.x;
        data.m_GoalPosition[1] = door.y;
    }
    else if (w.x >= 0.0f)
    {
        data.m_GoalPosition[0] = w.x;
        data.m_GoalPosition[1] = w.y;
    }
}

void SetRunning(cServerBattleUnitData& data, bool on) { data.SetFlagA(cServerBattleUnitData::FLAGA_RUNNING, on); }
}  // namespace

void cServerBattleUnitAI::GateGoal(const cServerBattleGameObject* gate, cVector2f& goal, cFixed& facing)
{
    // The gate must not be null. The unit is to stand facing against the gate's own facing: a gate
    // at 0x4000 gives 0xC000. The sum is not wrapped here, because the turn difference wraps it
    // later.
    goal = PositionOf(gate);
    const cServerBattleGameObjectData* d = gate->GetData();
    facing = cFixed::FromRaw((d ? d->GetFacing().raw : 0) + kAIHalfTurn);
}

cServerBattleUnit* cServerBattleUnitAI::GetUnit() const { return GetOwner() ? GetOwner()->AsUnit() : nullptr; }
cServerBattleUnitData* cServerBattleUnitAI::GetUnitData() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetUnitData() : nullptr;
}
cServerBattleCompany* cServerBattleUnitAI::GetCompany() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetCompany() : nullptr;
}

// Makes one decision per tick, from the most pressing matter to the least: the container it stands
// in, a link on its way, its company's special task, then the goal to walk to, and, once it stands
// there, shooting, picking an enemy or turning. A step that returns true has settled the tick and
// ends the think.
void cServerBattleUnitAI::Think()
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    if (!unit || !data)
        return;
    using D = cServerBattleUnitData;
    // Cleared first so that a think that ends early does not leave last tick's wish to move
    // standing; SetMoveGoal raises it again. The turning flag must start clear because the end of
    // the think tests it.
    data->SetFlagB(D::FLAGB_WANTS_TO_MOVE | D::FLAGB_PASS_OPEN, false);
    data->SetFlagA(D::FLAGA_TURNING, false);
    if (unit->m_pContainerLink)
    {
        ThinkInContainer();
        return;
    }
    cServerBattleCompany* company = GetCompany();
    // A target that has died is dropped.
    if (data->m_pAttackTarget && !data->m_pAttackTarget->IsAlive())
        data->m_pAttackTarget = nullptr;
    // The door of a container on the way ahead.
    cVector2f goal(data->m_GoalPosition[0], data->m_GoalPosition[1]);
    // The stored goal and facing are the starting values, and they stand when keepGoal below is
    // true.
    cFixed facing = data->m_GoalFacing;
    bool passOpen = false;
    cServerBattleContainer* link = nullptr;
    int32_t door = -1;
    // Kept in a variable because a link that ApproachLink does not settle still stops the
    // formation from replacing the goal further down.
    const bool linkAhead = FindLinkAhead(link, door);
    if (linkAhead && ApproachLink(link, door, goal, facing, passOpen))
        return;
    if (company)
    {
        const int32_t state = company->m_iState;
        // Each step runs only in its own company state, and the tower docks only once the company
        // has arrived. A step that returns false lets the usual choice of goal go on.
        if ((state == cServerBattleCompany::STATE_ATTACKING_COMPANY && AttackCompanyStep()) ||
            (state == cServerBattleCompany::STATE_SIEGE_TOWER_ADVANCE && company->m_bArrived && DockSiegeTower()) ||
            (state == cServerBattleCompany::STATE_ATTACKING_OBJECT && AttackObjectStep()) ||
            (state == cServerBattleCompany::STATE_FILLING_MOAT && FillMoatStep()))
            return;
    }
    // A siege tower linked elsewhere than to its company's target lets go.
    if (cServerBattleContainer* own = unit->GetContainer(); own && company && !own->GetLinks().empty() &&
                                                         company->m_iState != cServerBattleCompany::STATE_HOLDING &&
                                                         company->m_iState != cServerBattleCompany::STATE_IDLE)
    {
        const cServerBattleContainer* target = company->GetSiegeTowerTarget();
        for (const auto& link : own->GetLinks())
            if (link.other != target)
            {
                // The loop ends right after the release, so it does not walk on through a list the
                // release may have changed.
                ReleaseTower();
                break;
            }
    }
    // In these cases the goal already set must survive: a link lies ahead, a ram is backing off,
    // or the unit is on a moat filling errand. Taking the formation slot here would pull it away
    // halfway.
    const bool keepGoal = linkAhead || (data->m_uFlagsA & D::FLAGA_RAM_BACKING_OFF) ||
                          (company && company->m_iState == cServerBattleCompany::STATE_FILLING_MOAT &&
                           (data->m_uFlagsA & kOrderFlagB));
    const cServerBattleGameObject* gate = company ? company->m_pOrderObject : nullptr;
    if (keepGoal || !company)
        ;
    else if (gate && (data->m_uFlagsA & D::FLAGA_RAM_ADVANCING) && unit->GetUnitType() &&
             unit->GetUnitType()->m_Stats.m_iBasicType == BASIC_RAM)
    {
        // A ram advancing on its gate drives at it.
        GateGoal(gate, goal, facing);
    }
    else
        GetFormationTarget(goal, facing);
    // The leader and the knight have their own versions of this step; other units copy their
    // leader's run.
    UpdateRun();
    if (MeleeEngage(goal))
        return;
    if (const cServerBattleGameObject* target = data->m_pAttackTarget)
    {
        // In a formation that is set up the unit keeps its slot as goal and turns to the target
        // from there; without one it goes to the target's own position.
        const cVector2f at = PositionOf(target);
        if (!company || !company->m_pFormation || !company->m_pFormation->IsSetUp())
            goal = at;
        facing = cVector2f(at.x - goal.x, at.y - goal.y).Angle();
    }
    else if (HoldsFiringPosition(goal))
    {
        // Making its own position the goal lets the standing test below succeed, so the unit can
        // go on to RangedStep.
        goal = data->GetPosition();
        if (const cServerBattleGameObject* shot = data->GetRangedTarget())
        {
            const cVector2f at = PositionOf(shot);
            facing = cVector2f(at.x - goal.x, at.y - goal.y).Angle();
        }
    }
    else
        OnMoveToSlot(goal);
    // SetMoveGoal may send the unit to a waypoint first, but the local goal keeps the final point,
    // which the test below compares with.
    SetMoveGoal(passOpen, goal, facing);
    const cVector2f position = data->GetPosition();
    // The exact comparison means standing on the goal itself, not near it, and not having moved. A
    // unit still under way loses its ranged target in the else branch.
    if (position.x == goal.x && position.y == goal.y && !data->HasMoved())
    {
        // The ram has reached the end of its run back; the swapped flags make the next think drive
        // it at the gate again.
        if (data->m_uFlagsA & D::FLAGA_RAM_BACKING_OFF)
        {
            data->SetFlagA(D::FLAGA_RAM_BACKING_OFF, false);
            data->SetFlagA(D::FLAGA_RAM_ADVANCING, true);
        }
        // A shooting step that returns true ends the think, so the unit neither looks for a melee
        // enemy nor turns to its goal facing this tick.
        if (RangedStep())
            return;
        const int32_t cls = unit->GetUnitType() ? unit->GetUnitType()->m_Stats.m_iBasicType : 0;
        const bool fleeing = company && (company->m_iState == cServerBattleCompany::STATE_ROUTING ||
                                         company->m_iState == cServerBattleCompany::STATE_RESTING);
        // Only classes from 0 to heavy cavalry look for a melee enemy, and not while their company
        // routs or rests. A unit without a type counts as class 0.
        cServerBattleUnit* enemy = cls >= 0 && cls <= BASIC_HEAVY_CAVALRY && !fleeing ? FindMeleeTarget(goal) : nullptr;
        // A new target is acted on from the next think, as this tick's goal is already set.
        // Without an enemy the unit turns to its facing, unless an earlier step has turned it: a
        // second call would turn it by up to twice its rate in one tick.
        if (enemy)
        {
            data->m_pAttackTarget = enemy;
            OnTargetChosen();
        }
        else if (!(data->m_uFlagsA & D::FLAGA_TURNING))
            TurnTowards(facing);
    }
    else
        data->SetRangedTarget(nullptr);
}


void cServerBattleUnitAI::SetMoveGoal(bool passOpen, const cVector2f& point, cFixed facing)
{
    cServerBattleUnitData* data = GetUnitData();
    if (!data)
        return;
    data->m_GoalPosition[0] = point.x;
    data->m_GoalPosition[1] = point.y;
    data->m_GoalFacing = facing;
    // Must follow the stored goal position, which it may overwrite with the current waypoint; in
    // the other order the waypoint would be lost.
    FollowUnitPath(*data, passOpen, point);
    data->SetFlagB(cServerBattleUnitData::FLAGB_WANTS_TO_MOVE, true);
    data->SetFlagB(cServerBattleUnitData::FLAGB_PASS_OPEN, passOpen);
}

bool cServerBattleUnitAI::TurnTowards(cFixed angle)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    if (!data)
        return false;
    // While backing off, the ram's front points away from where it is going, so the wanted angle
    // is turned by half a turn.
    if (data->m_uFlagsA & cServerBattleUnitData::FLAGA_RAM_BACKING_OFF)
        angle = cFixed::FromRaw(angle.raw + kAIHalfTurn);
    const int32_t d = AITurnDelta(data->m_Facing, angle);
    if (d == 0)
        return true;
    // Set on the last part of a turn as well; it stays clear only when the unit already faces the
    // angle.
    data->SetFlagA(cServerBattleUnitData::FLAGA_TURNING, true);
    const cUnitType* type = unit->GetUnitType();
    const int32_t rate = type ? std::abs(type->m_Stats.m_TurnRate.raw) : kAIFullTurn;
    // A difference within the rate is covered whole. With a rate of 0x800, 0x500 to go is done in
    // one call and returns true, while 0x1800 takes three. A unit without a type turns at once.
    const int32_t step = std::abs(d) <= rate ? d : (d < 0 ? -rate : rate);
    // The mask keeps the facing in 0..0xFFFF: 0xFF00 plus 0x200 becomes 0x0100.
    data->m_Facing = cFixed::FromRaw(int32_t(uint32_t(data->m_Facing.raw + step) & uint32_t(kAIFullTurn - 1)));
    return step == d;
}

// ---------------------------------------------------------------------------
// running

void cServerBattleUnitAI::UpdateRun()
{
    const cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    if (!unit || !data)
        return;
    const cServerBattleUnit* leader = company ? company->GetLeader() : nullptr;
    // The unit runs exactly while its leader does, outside containers and with the company's
    // cool-down over. A leader can only come from a company, so testing him first also guards the
    // company reads after him. For the leader himself this version gives a walk.
    SetRunning(*data, !unit->m_pContainerLink && leader && leader != unit && company->m_iChargeCooldown <= 0 &&
                          leader->GetUnitData() && leader->GetUnitData()->IsRunning());
}

// The leader's and the knight's run: armed charges and routs run, a unit
// without a target or waiting out the cool-down walks.
void cServerBattleUnitAI::UpdateChargeRun(bool leader)
{
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!data || !company)
        return;
    const int32_t state = company->m_iState;
    const bool fleeing = state == cServerBattleCompany::STATE_ROUTING || state == cServerBattleCompany::STATE_RESTING;
    const bool cooldown = company->m_iChargeCooldown > 0;
    // True for a charge that is armed but not yet under way, and for a company in flight; a
    // running cool-down overrules both.
    if (((company->m_bChargeArmed && !company->m_bCharging) || fleeing) && !cooldown)
    {
        // The knight runs at once; the tests below, on engagement and distance, hold back the
        // leader alone.
        if (!leader)
        {
            SetRunning(*data, true);
            return;
        }
        if (data->IsRunning() || company->m_bEngaged)
            return;
        if (state == cServerBattleCompany::STATE_ATTACKING_COMPANY && company->m_pTargetCompany)
        {
            const cServerBattleUnit* lead = company->m_pTargetCompany->GetLeadUnit();
            // The leader does not set off when the target company has no lead unit or that unit is
            // too near. Both sides are squared, so a setting of 400 would mean more than 20 units.
            if (!lead || DistanceSquared(PositionOf(lead), data->GetPosition()) <= float(g_iMinimumChargeRangeSquared))
                return;
        }
        StartRun(true);
        return;
    }
    // With a target and no cool-down the run flag is left as it is, so a run begun by RunToTarget
    // is not stopped here.
    if (!data->m_pAttackTarget || cooldown)
        SetRunning(*data, false);
}

void cServerBattleUnitAI::StartRun(bool leader)
{
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!data)
        return;
    SetRunning(*data, true);
    if (leader && company)
    {
        // The leader's position at the start of the run is recorded in the company; the knight's
        // run leaves that record alone.
        const cVector2f at = data->GetPosition();
        company->m_vChargeLastPos[0] = at.x;
        company->m_vChargeLastPos[1] = at.y;
    }
}

void cServerBattleUnitAI::RunToTarget(bool leader)
{
    cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    // A unit already running is left alone, so choosing another target does not restart the run or
    // move the recorded start.
    if (!data || !company || data->IsRunning() || company->m_iChargeCooldown > 0)
        return;
    // An armed charge starts at any distance. Otherwise the test below lets the unit run only at a
    // target beyond the minimum charge range, and a null target means a walk.
    if (company->m_bChargeArmed && !company->m_bCharging)
    {
        StartRun(leader);
        return;
    }
    SetRunning(*data, data->m_pAttackTarget && DistanceSquared(PositionOf(data->m_pAttackTarget), data->GetPosition()) >
                                                  float(g_iMinimumChargeRangeSquared));
}

void cServerBattleLeaderUnitAI::UpdateRun() { UpdateChargeRun(true); }
void cServerBattleLeaderUnitAI::OnTargetChosen() { RunToTarget(true); }
void cServerBattleKnightUnitAI::UpdateRun() { UpdateChargeRun(false); }
void cServerBattleKnightUnitAI::OnTargetChosen() { RunToTarget(false); }

// ---------------------------------------------------------------------------
// shooting and pouring

bool cServerBattleRangedLeaderUnitAI::AttackCompanyStep()
{
    // Returns false on every path, so Think goes on to choose a goal; the step works through what
    // it changes in the company and in the position flag.
    const cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!unit || !data || !company || company->m_bMeleeMode || !company->m_pTargetCompany)
        return false;
    const cServerBattleUnit* target = company->m_pTargetCompany->GetLeadUnit();
    if (!target || !unit->GetUnitType())
        return false;
    float range = float(unit->GetUnitType()->m_Stats.m_iRange);
    // Two distances keep the company from wavering at the edge of its range. With a range of 100
    // the leader closes in to 75 before he takes position, and gives it up only when the target is
    // beyond 100.
    if (!data->m_uPositionFlag)
        range *= 0.75f;
    const cVector2f at = data->GetPosition(), to = PositionOf(target);
    if (DistanceSquared(at, to) <= range * range)
    {
        // Done once, on taking position: the path is cleared so that the company stops, and it
        // faces the target's lead unit. Later ticks in range leave both alone.
        if (!data->m_uPositionFlag)
        {
            company->ClearPath();
            company->m_fxFacing = cVector2f(to.x - at.x, to.y - at.y).Angle();
            data->m_uPositionFlag = 1;
        }
    }
    else
        data->m_uPositionFlag = 0;
    return false;
}

// The shot itself comes with the blows; a ranged unit that stands takes the
// target it would shoot at.
// Men shoot missiles and engines stones or bolts, unless their company is
// ordered into melee.
bool cServerBattleRangedUnitAI::RangedStep() { return ShootStep(); }
bool cServerBattleRangedLeaderUnitAI::RangedStep() { return ShootStep(); }

bool cServerBattleUnitAI::ShootStep()
{
    const cServerBattleUnit* unit = GetUnit();
    const cServerBattleCompany* company = GetCompany();
    if (!unit || !unit->GetUnitType() || (company && company->m_bMeleeMode))
        return false;
    // Classes above the cauldron fire as engines, the rest shoot as men. A unit without a company
    // may shoot too, since only a company can forbid it through melee mode.
    return unit->GetUnitType()->m_Stats.m_iBasicType > BASIC_CAULDRON ? SiegeFire() : RangedAttack();
}

// Replaces the general think entirely: the crew gets no goal and does not turn here, it only
// watches for enemies to pour on. A timer other than zero means a pour is already running, so
// nothing new is started.
void cServerBattleCauldronUnitAI::Think()
{
    const cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    if (!unit || !data || data->m_iOilTimer != 0 || !unit->m_pBattle)
        return;
    const float splash = g_BattleCombatTuning.m_fSplashDistance;
    // 0.64 is 0.8 squared, so an enemy must be within four fifths of the splash distance: with a
    // splash of 10 the limit is 64, or 8 units.
    const float reachSq = 0.64f * splash * splash;
    const cVector2f at = data->GetPosition();
    for (const auto& owned : unit->m_pBattle->GetCompanies())
    {
        const cServerBattleCompany& c = *owned;
        // Companies of the crew's own player are passed over, and so is a whole company as soon as
        // one of its units is in a container.
        if (c.m_iPlayerID == unit->GetPlayerID() || c.AnyUnitInContainer())
            continue;
        for (const cServerBattleUnit* u = c.GetFirstUnit(); u; u = u->m_pNextInCompany)
            if (u->IsAlive() && DistanceSquared(PositionOf(u), at) <= reachSq)
            {
                // The timer starts below zero by the ticks the oil needs to land. One enemy in
                // reach is enough, so the search ends here.
                data->m_iOilTimer = -g_BattleCombatTuning.m_iOilTicksToImpact;
                return;
            }
    }
}

void cServerBattleUnitAI::OnKilledEnemy(cServerBattleGameObject* victim)
{
    // Only a killed unit is credited to the company; a destroyed building or castle component is
    // not.
    if (cServerBattleCompany* company = GetCompany(); company && victim && victim->AsUnit())
        company->AwardKill(victim->AsUnit());
}

// ---------------------------------------------------------------------------
// the kinds

cServerBattleUnitAI* MakeUnitAI(const cServerBattleUnit* unit, bool leader)
{
    // The company, its knight and the unit's type must be set before this call, because the choice
    // rests on them; a unit lacking them gets a general kind. The caller receives a newly
    // allocated object.
    const cServerBattleCompany* company = unit ? unit->GetCompany() : nullptr;
    // Tested first, so the knight gets his own AI even when he leads or his type has a range.
    if (company && company->m_pKnight == unit)
        return new cServerBattleKnightUnitAI;
    const cUnitType* type = unit ? unit->GetUnitType() : nullptr;
    // The cauldron is taken out of the ranged kinds, whatever range its type gives.
    const bool cauldron = type && type->m_Stats.m_iBasicType == BASIC_CAULDRON;
    const bool ranged = type && !cauldron && type->m_Stats.m_iRange >= 1;
    // The cast gives the branches a common base type, which the conditional operator needs to
    // choose between these classes.
    if (leader)
        return ranged     ? new cServerBattleRangedLeaderUnitAI
               : cauldron ? static_cast<cServerBattleUnitAI*>(new cServerBattleCauldronLeaderUnitAI)
                          : new cServerBattleLeaderUnitAI;
    return ranged ? new cServerBattleRangedUnitAI
           : cauldron ? static_cast<cServerBattleUnitAI*>(new cServerBattleCauldronUnitAI)
                      : new cServerBattleUnitAI;
}
