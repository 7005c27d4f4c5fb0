// A unit's data: its death, its targets, its hits in flight, its speed over
// the terrain, its private path and the steps of its tick around its AI.
#include "battle/cServerBattleUnitData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/cBattleCombatTuning.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattlePathPlanner.h"
#include "battle/cBattleTuning.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyParts.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitDataTuning.h"
#include "battle/cUnitTypeDatabase.h"
#include "resource/cServerGame.h"

namespace
{
// Raw facing units in one turn. It must stay a power of two, because GetTerrainFactor wraps angles
// by masking with this value minus one.
constexpr int32_t kDataFullTurn = 0x10000;

// Seconds of a set-up as ticks.
constexpr int32_t SetUpTicks(int32_t seconds) { return seconds * cServerGame::kTicksPerSecond; }

// Relies on the class numbering: every class from kFirstSiegeClass upward counts as an engine.
bool IsSiegeEngineClass(int32_t unitClass) { return unitClass >= cServerBattleGameObject::kFirstSiegeClass; }

// Below a quarter of its hit points.
bool IsBadlyDamaged(const cServerBattleGameObjectData& data)
{
    // Widened to 64 bits so that four times the raw value cannot overflow. The comparison is
    // strict: of 100 raw points, 24 is badly damaged (96 < 100) and 25 is not.
    return int64_t(data.m_HitPoints.raw) * 4 < int64_t(data.m_MaxHitPoints.raw);
}

// The battle's counters of a target: the cell of the two companies in the
// targeting matrix and the count of units aiming at the target's company.
int32_t* TargetingCellOf(const cServerBattleUnit* unit, const cServerBattleGameObject* target)
{
    const cServerBattleCompany* own = unit ? unit->GetCompany() : nullptr;
    const cServerBattleUnit* other = target ? target->AsUnit() : nullptr;
    const cServerBattleCompany* theirs = other ? other->GetCompany() : nullptr;
    // Null when either side has no company, as with a target that is no unit, or when the unit is
    // in no battle. CountTarget takes that null as nothing to count.
    if (!own || !theirs || !unit->m_pBattle)
        return nullptr;
    return unit->m_pBattle->TargetingCell(own->GetCompanyID(), theirs->GetCompanyID());
}
int32_t* TargetedCountOf(const cServerBattleUnit* unit, const cServerBattleGameObject* target)
{
    const cServerBattleUnit* other = target ? target->AsUnit() : nullptr;
    const cServerBattleCompany* theirs = other ? other->GetCompany() : nullptr;
    // Unlike the matrix cell, this count does not depend on the unit's own company, only on the
    // target's.
    if (!theirs || !unit || !unit->m_pBattle)
        return nullptr;
    return unit->m_pBattle->TargetedCount(theirs->GetCompanyID());
}
void CountTarget(int32_t* counter, int32_t delta)
{
    if (counter)
        *counter += delta;
}
}  // namespace

// Defaulted here and not in the header, because destroying the unique_ptr member needs the
// complete cCompanyPath, which the header only declares.
cServerBattleUnitData::cServerBattleUnitData() = default;
cServerBattleUnitData::~cServerBattleUnitData() = default;

cServerBattleUnit* cServerBattleUnitData::GetUnit() const
{
    // Null without an owner or when the owner is no unit, so callers check the result before using
    // it.
    return m_pOwner ? m_pOwner->AsUnit() : nullptr;
}

int32_t cServerBattleUnitData::GetFormationRank() const { return m_pFormationSlot ? m_pFormationSlot->m_iIndex : 0; }

// ---------------------------------------------------------------------------
// position and death

void cServerBattleUnitData::SetPosition(const cVector2f& point)
{
    const cServerBattleUnit* unit = GetUnit();
    const cBattleGrid* grid = unit && unit->m_pBattle ? unit->m_pBattle->GetBattleGrid() : nullptr;
    // Cells are 6 feet wide: a grid of 100 cells accepts x from 0 up to but not including 600.
    // Without a grid every point counts as inside.
    const bool inside = !grid || (point.x >= 0.0f && point.y >= 0.0f && point.x < float(grid->GetWidth() * 6) &&
                                  point.y < float(grid->GetHeight() * 6));
    // A unit linked to a container may be placed off the grid and lives. For others the point is
    // not stored, so a unit that leaves the field keeps its last position as it dies.
    if (inside || (unit && unit->m_pContainerLink))
        cServerBattleGameObjectData::SetPosition(point);
    else
        Die(nullptr, 4, true);
}

void cServerBattleUnitData::Die(cServerBattleGameObject* killer, int32_t cause, bool notify)
{
    // A unit dies once.
    if (IsDead())
        return;
    cServerBattleGameObjectData::Die(killer, cause, notify);
    // Set after the base class has handled the death, so an object that dies without losing its
    // hit points, as by leaving the field, ends at zero too.
    m_HitPoints = cFixed();
    m_iStateFlags |= STATE_DEAD;
    cServerBattleUnit* unit = GetUnit();
    if (!unit)
        return;
    unit->QueueAI(new cServerBattleDeadUnitAI);
    // Cleared through the setters to give back the attacker and targeting counts. This comes
    // before the unit leaves the battle and its company, since the counters are looked up through
    // both.
    SetMeleeTarget(nullptr);
    SetRangedTarget(nullptr);
    if (unit->m_pBattle)
        unit->m_pBattle->RemoveUnit(unit);
    cServerBattleContainer::DropOccupant(unit);
    if (cServerBattleCompany* company = unit->GetCompany())
        company->OnUnitDied(killer, unit);
    // The killer is null for a unit that left the field, and a killer may have no AI; then nobody
    // is told.
    if (cServerBattleGameObjectAI* ai = killer ? killer->GetAI() : nullptr)
        ai->OnKilledEnemy(unit);
}

// ---------------------------------------------------------------------------
// targets

void cServerBattleUnitData::SetMeleeTarget(cServerBattleGameObject* target)
{
    // The old target's counts are taken back before the new one's are added, so setting the same
    // target again changes nothing in the end. Both halves use the same lookup, which balances as
    // long as neither unit changes company in between.
    const cServerBattleUnit* unit = GetUnit();
    // The unit itself as its target is not counted.
    if (m_pMeleeTarget && m_pMeleeTarget != m_pOwner)
    {
        if (cServerBattleGameObjectData* old = m_pMeleeTarget->GetData())
            --old->m_iMeleeAttackers;
        CountTarget(TargetingCellOf(unit, m_pMeleeTarget), -1);
        CountTarget(TargetedCountOf(unit, m_pMeleeTarget), -1);
    }
    m_pMeleeTarget = target;
    if (target && target != m_pOwner)
    {
        if (cServerBattleGameObjectData* data = target->GetData())
            ++data->m_iMeleeAttackers;
        CountTarget(TargetingCellOf(unit, target), 1);
        CountTarget(TargetedCountOf(unit, target), 1);
    }
}

void cServerBattleUnitData::SetRangedTarget(cServerBattleGameObject* target)
{
    // Shares the matrix cell with the melee target but leaves the targeted count alone. A unit
    // with both its melee and ranged target in one enemy company therefore adds 2 to the cell and
    // 1 to that company's count.
    const cServerBattleUnit* unit = GetUnit();
    if (m_pRangedTarget)
    {
        if (cServerBattleGameObjectData* old = m_pRangedTarget->GetData())
            --old->m_iRangedAttackers;
        CountTarget(TargetingCellOf(unit, m_pRangedTarget), -1);
        // Happens whenever there was a target, even if the same one is set again, so a repeated
        // call also loses the shot in flight and the reload countdown. With no previous target,
        // queued hits stay.
        ClearHits();
    }
    m_pRangedTarget = target;
    if (target)
    {
        if (cServerBattleGameObjectData* data = target->GetData())
            ++data->m_iRangedAttackers;
        CountTarget(TargetingCellOf(unit, target), 1);
    }
}

// ---------------------------------------------------------------------------
// hits in flight

bool cServerBattleUnitData::QueueHit(cServerBattleGameObject* victim, cFixed damage)
{
    // m_iHitCount is both the number of hits and the next free index; a full queue is left
    // unchanged.
    if (m_iHitCount >= kMaxHits)
        return false;
    m_pHitVictims[m_iHitCount] = victim;
    m_HitDamage[m_iHitCount] = damage;
    ++m_iHitCount;
    return true;
}

void cServerBattleUnitData::ClearHits()
{
    // Also ends the reload, which PreTick does not do when hits land. The damage values can stay,
    // as only entries below m_iHitCount are read.
    m_iReloadCountdown = 0;
    m_iFlightCountdown = 0;
    std::fill(std::begin(m_pHitVictims), std::end(m_pHitVictims), nullptr);
    m_iHitCount = 0;
}

void cServerBattleUnitData::StartFlight()
{
    const cServerBattleUnit* unit = GetUnit();
    const cUnitType* type = unit ? unit->GetUnitType() : nullptr;
    if (!type)
        return;
    const cUnitStats& stats = type->m_Stats;
    m_iReloadCountdown = stats.m_iRangedInterval;
    // Integer division rounds the extra quarter down: an interval of 100 becomes 125, one of 10
    // becomes 12.
    if (IsSiegeEngineClass(stats.m_iBasicType) && IsBadlyDamaged(*this))
        m_iReloadCountdown += m_iReloadCountdown / 4;
    // The octagonal distance to the last victim, or to the impact point.
    float to[2] = {m_ImpactPoint[0], m_ImpactPoint[1]};
    // Only the last victim queued sets the flight time, and all hits of the shot land together on
    // it. A missing victim or one without data leaves the impact point as the goal.
    if (m_iHitCount > 0 && m_pHitVictims[m_iHitCount - 1] && m_pHitVictims[m_iHitCount - 1]->GetData())
    {
        const cServerBattleGameObjectData* victim = m_pHitVictims[m_iHitCount - 1]->GetData();
        to[0] = victim->m_Position[0];
        to[1] = victim->m_Position[1];
    }
    const float dx = std::fabs(to[0] - m_Position[0]), dy = std::fabs(to[1] - m_Position[1]);
    const float most = std::max(dx, dy), least = std::min(dx, dy);
    // Approximates the straight distance without a square root: for 30 by 40 feet it gives 40 +
    // 0.457 * 900 / 40, about 50.3, where the exact value is 50. The test for zero avoids dividing
    // by zero when the target is on the spot.
    const float d = most > 0.0f ? most + 0.457f * least * least / most : 0.0f;
    const int32_t flight = int32_t(std::lround(d * stats.m_fProjectileTimePerDistance + stats.m_fProjectileTimeAdded));
    // Capped by the reload because there is one queue of victims per unit: a longer flight would
    // still hold it when the next shot is due.
    m_iFlightCountdown = std::min(m_iReloadCountdown, flight);
}

// ---------------------------------------------------------------------------
// where the unit is

void cServerBattleUnitData::GetEyePoint(float out[3]) const
{
    GetPosition3D(out);
    const cServerBattleUnit* unit = GetUnit();
    // Without a type the point stays at ground height.
    if (const cUnitType* type = unit ? unit->GetUnitType() : nullptr)
        out[2] += type->m_Stats.m_fHeight;
}

cServerBattleContainer* cServerBattleUnitData::GetPositionOrContainer(float out[2]) const
{
    const cServerBattleUnit* unit = GetUnit();
    if (cServerBattleContainer* container = unit ? unit->m_pContainerLink : nullptr)
    {
        // SetPosition refuses negative x on a grid to units outside containers, so -1 cannot be
        // mistaken for a place on the field.
        out[0] = -1.0f;
        out[1] = 0.0f;
        return container;
    }
    out[0] = m_Position[0];
    out[1] = m_Position[1];
    return nullptr;
}

// ---------------------------------------------------------------------------
// speed

float cServerBattleUnitData::GetTerrainFactor() const
{
    const cServerBattleUnit* unit = GetUnit();
    const cBattleGrid* grid = unit && unit->m_pBattle ? unit->m_pBattle->GetBattleGrid() : nullptr;
    const int32_t cx = cBattleGrid::CellOf(m_Position[0]), cy = cBattleGrid::CellOf(m_Position[1]);
    // Off the grid or without one the unit keeps its full speed. Past this test unit is known to
    // be non-null, because the grid was reached through it.
    if (!grid || !grid->ContainsCell(cx, cy))
        return 1.0f;
    const uint32_t flags = grid->GetCell(cx, cy).m_uFlags;
    // An open cell skips the slope and mobility steps below as well as the penalty.
    if (flags & BATTLE_CELL_OPEN)
        return 1.0f;
    const cBattleTuning& t = g_BattleTuning;
    // Tested from high to low, so the heaviest penalty wins when a cell carries several flags.
    const float penalty = (flags & BATTLE_CELL_PENALTY_HIGH) ? t.m_fTerrainPenaltyHigh
                          : (flags & BATTLE_CELL_PENALTY_MED) ? t.m_fTerrainPenaltyMed
                          : (flags & BATTLE_CELL_PENALTY_LOW) ? t.m_fTerrainPenaltyLow
                                                              : t.m_fTerrainPenaltyNone;
    float f = 1.0f - penalty;
    // Uphill toward the facing, rounded to the nearest of the eight directions.
    static constexpr int32_t kStep[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    // Adding a sixteenth of a turn before dividing rounds to the nearest direction, and the mask
    // wraps around the turn. Facing 0xF800 becomes 0x0800 and gives direction 0; 0x2000 becomes
    // 0x3000 and gives direction 1.
    const int32_t direction =
        int32_t(((uint32_t(m_Facing.raw + kDataFullTurn / 16) & uint32_t(kDataFullTurn - 1)) * 8) / uint32_t(kDataFullTurn));
    const int32_t nx = cx + kStep[direction][0], ny = cy + kStep[direction][1];
    if (grid->ContainsCell(nx, ny) && !(grid->GetCell(nx, ny).m_uFlags & BATTLE_CELL_BLOCKED))
    {
        int32_t rise = int32_t(grid->GetCellHeight(nx, ny)) - int32_t(grid->GetCellHeight(cx, cy));
        // A diagonal neighbour lies farther away, so the same rise is less steep. A rise of 8
        // counts as 6; below 4 nothing is taken off. Falls stay negative and give no bonus.
        if (kStep[direction][0] != 0 && kStep[direction][1] != 0)
            rise -= rise / 4;
        // 5 % a height level; a rise of 20 levels or more stops the unit.
        if (rise >= 1)
            f *= std::max(0.0f, 1.0f - 0.05f * float(rise));
    }
    // Mobility halves whatever was lost: 0.6 becomes 0.8, and even a slope that stops others
    // leaves 0.5.
    if (unit->GetUnitType() && unit->GetUnitType()->m_Stats.m_bMobility)
        f += (1.0f - f) / 2.0f;
    return f;
}

float cServerBattleUnitData::GetSpeed() const
{
    const cServerBattleUnit* unit = GetUnit();
    const cUnitType* type = unit ? unit->GetUnitType() : nullptr;
    if (!type)
        return 0.0f;
    const cUnitStats& stats = type->m_Stats;
    float speed = 0.0f;
    // A running unit skips both the siege engine adjustments and the company's speed limit.
    if (IsRunning())
        speed = stats.m_fRunSpeed * GetTerrainFactor();
    else
    {
        speed = stats.m_fWalkSpeed;
        if (IsSiegeEngineClass(stats.m_iBasicType))
        {
            // A badly damaged engine crawls; a ram runs at its gate.
            if (IsBadlyDamaged(*this))
                speed *= 0.25f;
            if (m_uFlagsA & FLAGA_RAM_ADVANCING)
                speed *= g_UnitDataTuning.m_fRammingSpeedMultiplier;
        }
        speed *= GetTerrainFactor();
        const cServerBattleCompany* company = unit->GetCompany();
        // A limit of 0 means none. It is compared after terrain has slowed the unit, so a unit
        // already slower than the limit is not held back further.
        if (company && company->GetState() == cServerBattleCompany::STATE_MOVING && company->m_fSpeedLimit > 0.0f &&
            speed >= company->m_fSpeedLimit)
            speed = company->m_fSpeedLimit;
    }
    // Applied after the limit, so a factor above 1 can carry a unit past it: limited to 4 with a
    // factor of 1.5 it goes 6.
    return speed * m_fSpeedFactor;
}

// ---------------------------------------------------------------------------
// the unit's own path

void cServerBattleUnitData::PlanUnitPath()
{
    if (!m_pUnitPath)
        m_pUnitPath = std::make_unique<cCompanyPath>();
    m_pUnitPath->Clear();
    cServerBattleUnit* unit = GetUnit();
    cBattleGrid* grid = unit && unit->m_pBattle ? unit->m_pBattle->GetBattleGrid() : nullptr;
    // A copy, so that replacing a blocked goal below leaves m_GoalPosition as the AI set it.
    float goal[2] = {m_GoalPosition[0], m_GoalPosition[1]};
    // A goal on a blocked cell: the unit its slot follows.
    if (grid)
    {
        const int32_t gx = cBattleGrid::CellOf(goal[0]), gy = cBattleGrid::CellOf(goal[1]);
        const cFormationSlot* followed = m_pFormationSlot ? m_pFormationSlot->m_pFollowedSlot : nullptr;
        const cServerBattleUnit* other = followed ? followed->m_pUnit : nullptr;
        if (other && other->GetData() && grid->ContainsCell(gx, gy) &&
            (grid->GetCell(gx, gy).m_uFlags & BATTLE_CELL_BLOCKED))
        {
            goal[0] = other->GetData()->m_Position[0];
            goal[1] = other->GetData()->m_Position[1];
        }
    }
    // Siege towers and trebuchets need room; men on foot may pass through
    // containers.
    const int32_t unitClass = unit ? unit->m_iUnitClass : 0;
    const bool wide = unitClass == BASIC_TOWER || unitClass == BASIC_TREBUCHET;
    // Only a result of 1 counts as a path. CopyBattlePath is given just the destination, so it has
    // to follow the search directly, before another one is made.
    if (grid && FindBattlePath(sBattlePathEnd::Point(m_Position[0], m_Position[1]), sBattlePathEnd::Point(goal[0], goal[1]),
                               wide ? 5.0f : 1.0f, wide ? 4.0f : 0.0f, unitClass < BASIC_LIGHT_CAVALRY, *grid) == 1)
        CopyBattlePath(*m_pUnitPath);
    else
    {
        // A single waypoint at the goal keeps the path usable when there is no grid or the search
        // fails; the unit then heads straight there.
        m_pUnitPath->ResizeWaypoints(1, false);
        cCompanyPath::sWaypoint& only = m_pUnitPath->GetWaypoint(0);
        only.x = goal[0];
        only.y = goal[1];
    }
    // Uses the replaced goal if there was one, so destination and waypoints agree.
    m_pUnitPath->SetDestination(goal, nullptr);
}

// Pointers obtained from GetUnitPath are invalid after this, and it returns null until the next
// PlanUnitPath.
void cServerBattleUnitData::DropUnitPath() { m_pUnitPath.reset(); }

// ---------------------------------------------------------------------------
// the tick

void cServerBattleUnitData::PreTick()
{
    // 0 means nothing is in flight. A countdown of 3 goes to 2 and 1 and lands the hits on the
    // third call, when it reaches 0.
    if (m_iFlightCountdown <= 0 || --m_iFlightCountdown > 0)
        return;
    // The hits land; a victim that died meanwhile is skipped.
    for (int32_t i = 0; i < m_iHitCount; ++i)
        if (cServerBattleGameObject* victim = m_pHitVictims[i]; victim && victim->IsAlive())
        {
            // Being alive is checked once, before the damage, so the burn below is applied even if
            // this hit kills the victim.
            if (cServerBattleGameObjectData* data = victim->GetData())
                data->TakeDamage(m_pOwner, m_HitDamage[i], 5);
            if (m_iFlameValue != 0)
                victim->ApplyBurnAttack(m_iFlameValue);
        }
    // Not ClearHits, which would also zero the reload countdown and cut the wait for the next shot
    // short.
    std::fill(std::begin(m_pHitVictims), std::end(m_pHitVictims), nullptr);
    m_ImpactPoint[0] = m_ImpactPoint[1] = 0.0f;
    m_iHitCount = 0;
}

void cServerBattleUnitData::PostTick()
{
    cServerBattleUnit* unit = GetUnit();
    if (!unit)
        return;
    cServerBattleCompany* company = unit->GetCompany();
    // Set-up formations set up once every man stands in his place.
    if (m_pFormationSlot && company && company->GetLeader() && company->m_pFormation)
    {
        const int32_t kind = company->m_pFormation->GetKind();
        const bool setUpKind = IsSetUpKind(kind);
        // A new slot costs the unit its ranged target, and with it the hits in flight. In a set-up
        // formation only SETUP_NONE moves on to waiting; a set-up in progress or finished keeps
        // its state. Clearing the flag makes this happen once per change.
        if (m_uFlagsA & FLAGA_SLOT_CHANGED)
        {
            SetRangedTarget(nullptr);
            if (!setUpKind)
                m_iSetupState = SETUP_NONE;
            else if (m_iSetupState == SETUP_NONE)
                m_iSetupState = SETUP_WAITING;
            m_uFlagsA &= uint8_t(~FLAGA_SLOT_CHANGED);
        }
        cFormationSlot::sPose place;
        // Set-up formations are measured from the anchor and facing fixed at deployment, others
        // from where the leader is heading, with the company's current facing.
        if (setUpKind)
            place = m_pFormationSlot->GetWorldPose(
                cVector2f(company->m_vDeployedAnchor[0], company->m_vDeployedAnchor[1]), company->m_fxDeployedFacing);
        else if (const cServerBattleUnitData* lead = company->GetLeader()->GetUnitData())
            place = m_pFormationSlot->GetWorldPose(cVector2f(lead->m_GoalPosition[0], lead->m_GoalPosition[1]),
                                                   company->m_fxFacing);
        // Position may differ by 0.002 feet on each axis for float rounding, but the facing must
        // match exactly, so a man still turning does not begin.
        if (m_iSetupState == SETUP_WAITING && std::fabs(m_Position[0] - place.m_Position.x) <= 0.002f &&
            std::fabs(m_Position[1] - place.m_Position.y) <= 0.002f && m_Facing.raw == place.m_Facing.raw)
        {
            // The timer is only started here. The countdown sits in the else branch, so it begins
            // on the next tick, and the short-circuit keeps it from running in any other state.
            switch (kind)
            {
            case FORMATION_MANTLET: m_iSetupState = SETUP_MANTLETS_SETTING, m_iSetupTimer = SetUpTicks(2); break;
            case FORMATION_STAKES: m_iSetupState = SETUP_STAKES_SETTING, m_iSetupTimer = SetUpTicks(2); break;
            case FORMATION_HEDGEHOG: m_iSetupState = SETUP_HEDGEHOG_SETTING, m_iSetupTimer = SetUpTicks(1); break;
            default: m_iSetupState = SETUP_NONE; break;
            }
        }
        else if ((m_iSetupState == SETUP_HEDGEHOG_SETTING || m_iSetupState == SETUP_STAKES_SETTING ||
                  m_iSetupState == SETUP_MANTLETS_SETTING) &&
                 --m_iSetupTimer <= 0)
            m_iSetupState = kind == FORMATION_HEDGEHOG ? SETUP_HEDGEHOG_SET
                            : kind == FORMATION_STAKES ? SETUP_STAKES_SET
                            : kind == FORMATION_MANTLET ? SETUP_MANTLETS_SET
                                                        : SETUP_NONE;
    }
    // The cauldron's oil: it cools down, or it falls and lands.
    if (unit->m_iUnitClass != BASIC_CAULDRON || m_iOilTimer == 0)
        return;
    // The sign of the timer tells the phases apart: above 0 it counts down to 0, where the
    // cauldron is idle and PostTick leaves it alone.
    if (m_iOilTimer > 0)
    {
        --m_iOilTimer;
        return;
    }
    // A falling timer counts up: from -3 it passes -2 and -1 and the oil lands on the third tick,
    // when it reaches 0.
    if (++m_iOilTimer < 0)
        return;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    if (unit->m_pBattle)
    {
        // Squared once so that the distance test below needs no square root; a unit exactly at the
        // splash distance is still burnt.
        const float reach = t.m_fSplashDistance * t.m_fSplashDistance;
        for (const auto& c : unit->m_pBattle->GetCompanies())
        {
            // One unit inside a container spares its whole company, including members standing
            // below. No side is checked, so a company of the cauldron's own side within reach
            // burns too.
            bool inContainer = false;
            for (const cServerBattleUnit* u = c->GetFirstUnit(); u && !inContainer; u = u->m_pNextInCompany)
                inContainer = u->m_pContainerLink != nullptr;
            if (inContainer)
                continue;
            for (cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
                if (const cServerBattleGameObjectData* d = u->GetData())
                {
                    const float dx = d->m_Position[0] - m_Position[0], dy = d->m_Position[1] - m_Position[1];
                    if (dx * dx + dy * dy <= reach)
                        u->ApplyBurnAttack(t.m_iOilBurnAttackValue);
                }
        }
    }
    // The fall has already used part of the interval between pours, so only the rest is waited:
    // with 100 ticks to the next pour and 20 to impact, 80 remain.
    m_iOilTimer = t.m_iOilTicksToNextPour - t.m_iOilTicksToImpact;
}
