// What a unit standing in a container does each tick.
#include <cmath>

#include "battle/cCompanyPath.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/RandomGenerator.h"

namespace
{
// Units of the classes up to this one (foot, horse, siege towers and rams;
// not cauldrons) go on along their route through containers.
constexpr int32_t kLastRouteClass = 7;
}  // namespace

// Runs in a fixed order: the position or the shooting decision comes first, then the route lookup,
// the ladder climb, and one of three outcomes: stay and fight, leave by a door, or cross to a
// linked container. Shooting comes before the route because a unit that shoots gets no next
// container and so stays where it is. When LeaveContainer or MoveToLinkedContainer fails, the unit
// joins the melee here instead of idling.
void cServerBattleUnitAI::ThinkInContainer()
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    cServerBattleContainer* container = unit ? unit->m_pContainerLink : nullptr;
    if (!data || !container)
        return;
    // Both marks describe this tick only, so they are cleared before anything can set them.
    // HasMoved and HasMeleeContact further down rely on that.
    data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, false);
    data->SetMeleeContact(false);
    cServerBattleGameObject* owner = container->GetOwner();
    // A siege tower carries its soldiers; elsewhere missile troops shoot at
    // the company they attack.
    bool shooting = false;
    if (owner && owner->AsUnit() && owner->GetData())
        data->SetPosition(owner->GetData()->GetPosition());
    else
        shooting = ShootFromContainer();
    // Where the route goes on from here.
    const int32_t cls = unit->GetUnitType() ? unit->GetUnitType()->m_Stats.m_iBasicType : BASIC_LIGHT_INFANTRY;
    // A door of -1 means no exit was found. A door of 0 or more, with next null or equal to this
    // container, means the route leaves the building through that door.
    int32_t door = -1;
    cServerBattleContainer* next = nullptr;
    if (!shooting && cls <= kLastRouteClass && cls != BASIC_CAULDRON)
        next = FindNextRouteContainer(door);
    // On a ladder the climber goes up, keeping the separation behind the one
    // above him (the one that got on before him).
    const cServerBattleCastleComponent* c = owner ? owner->AsCastleComponent() : nullptr;
    // Progress rises by at most one per tick until it reaches the climb time for this height. With
    // a separation of 10 ticks, a unit at 15 below one at 25 climbs to 16, then waits at a gap of
    // 9 until the one above gets further. The top unit has nobody above and is never held back.
    if (c && c->m_iComponentKind == cServerBattleCastleComponent::kLadder &&
        data->m_iLadderProgress < LadderClimbTicks(c->m_iHeight))
    {
        const cServerBattleUnit* above = unit->m_pNextOccupant;
        const cServerBattleUnitData* aboveData = above ? above->GetUnitData() : nullptr;
        if (!aboveData || aboveData->m_iLadderProgress - data->m_iLadderProgress >= LadderSeparationTicks(c->m_iHeight))
        {
            ++data->m_iLadderProgress;
            data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
        }
    }
    const bool onWall = c && c->m_iComponentKind == cServerBattleCastleComponent::kWall;
    if (!next || next == container || container->IsLobby())
    {
        // Besides units without a route, this also holds back a unit in a lobby whose route leads
        // to another container; only a door lets it out of there.
        if (door < 0 || (next && next != container))
        {
            // The garrison leaves a falling component; else a unit on a wall
            // walks along it, one that stands shoots when it can, else it
            // fights across the links.
            if (!AbandonFallingContainer())
            {
                // The result is ignored here because only the moved flag matters: a unit that took
                // a step this tick skips RangedStep below.
                if (onWall)
                    MoveAlongContainer(container);
                if (!data->HasMoved() && RangedStep())
                {
                    // Returning here skips the cleanup at the end of the method, which would clear
                    // the ranged target because shooting can be false at this point.
                    data->SetMeleeTarget(nullptr);
                    return;
                }
                container->AddMeleeAttacker(unit);
            }
        }
        else if (!unit->LeaveContainer(door))
            container->AddMeleeAttacker(unit);
    }
    else if (!onWall || MoveAlongContainer(next))
    {
        // On to the linked container (from a wall once the unit stands at
        // the link).
        if (!unit->MoveToLinkedContainer(next))
            container->AddMeleeAttacker(unit);
    }
    if (!shooting)
        data->SetRangedTarget(nullptr);
    // A melee target lasts only as long as contact is made again each tick, since the contact mark
    // was cleared at the start.
    if (!data->HasMeleeContact())
        data->SetMeleeTarget(nullptr);
}

// Takes at most one step towards link and returns true once there is nothing left to walk, which
// lets the caller cross over. Passing the unit's own container makes it take up a random spot on
// its wall instead. Missing data or an owner that is no castle component also returns true, so
// such a unit is not held up.
bool cServerBattleUnitAI::MoveAlongContainer(cServerBattleContainer* link)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleContainer* own = unit ? unit->m_pContainerLink : nullptr;
    cServerBattleGameObject* linkOwner = link ? link->GetOwner() : nullptr;
    const cServerBattleCastleComponent* target = linkOwner ? linkOwner->AsCastleComponent() : nullptr;
    if (!data || !own || !target)
        return true;
    const bool ownLink = link == own;
    const cVector2f at = data->GetPosition();
    const float at3[3] = {at.x, at.y, 0.0f};
    cVector2f goal(data->m_GoalPosition[0], data->m_GoalPosition[1]);
    if (!ownLink && target->IsWithinRange(unit->GetRadius(), at3))
        return true;
    // The arrival step below sets the position to the goal itself, not merely near it, which is
    // what this exact comparison depends on. A unit that has arrived draws no new spot and stays
    // put.
    if (ownLink && at.x == goal.x && at.y == goal.y)
        return true;
    const cServerBattleGameObject* here = own->GetOwner();
    const cServerBattleCastleComponent* current = here ? here->AsCastleComponent() : nullptr;
    const bool onWall = current && current->m_iComponentKind == cServerBattleCastleComponent::kWall;
    bool keep = false;
    // A stored goal is reused only while it lies strictly inside the target wall's footprint.
    // Without this a garrison unit would draw a new random spot every tick.
    if (target->m_iComponentKind == cServerBattleCastleComponent::kWall)
    {
        const cBattleGrid::sWorldRect r = target->GetFootprintRect();
        keep = goal.x > r.minX && goal.x < r.maxX && goal.y > r.minY && goal.y < r.maxY;
    }
    if (!keep)
    {
        const cVector2f to = PositionOf(target);
        const cVector2f from = onWall ? at : PositionOf(current);
        // On its own wall the unit draws a spot in the interior. Towards another component it
        // moves along the axis with the larger whole-number distance and keeps its other
        // coordinate: from (10, 4) to (30, 9) the distances are 20 and 5, so the goal is (30, 4).
        // A tie goes to the y axis.
        if (onWall && ownLink && unit->m_pBattle)
        {
            const cBattleGrid::sWorldRect r = target->GetInteriorRect();
            RandomGenerator& random = unit->m_pBattle->m_Random;
            goal.x = float(random.FloatRange(r.minX, r.maxX));
            goal.y = float(random.FloatRange(r.minY, r.maxY));
        }
        else if (std::fabs(std::floor(to.x) - std::floor(from.x)) > std::fabs(std::floor(to.y) - std::floor(from.y)))
            goal = cVector2f(to.x, from.y);
        else
            goal = cVector2f(from.x, to.y);
        data->m_GoalPosition[0] = goal.x;
        data->m_GoalPosition[1] = goal.y;
    }
    const float step = unit->GetUnitType() ? unit->GetUnitType()->m_Stats.m_fWalkSpeed : 0.0f;
    // Snapping to the goal within one step prevents overshooting, and also keeps a zero distance
    // away from the division below. The moved flag stays clear on this tick.
    if (DistanceSquared(at, goal) <= step * step)
    {
        data->SetPosition(goal);
        TurnTowards(target->GetData() ? target->GetData()->GetFacing() : cFixed());
        return false;
    }
    const float dx = goal.x - at.x, dy = goal.y - at.y;
    // The unit walks only when TurnTowards returns true; otherwise the tick is spent turning. With
    // the goal 3 and 4 away and a step of 1, the distance is 5 and the unit moves by 0.6 and 0.8.
    if (TurnTowards(cVector2f(dx, dy).Angle()))
    {
        const float d = std::sqrt(dx * dx + dy * dy);
        data->SetPosition(cVector2f(at.x + dx / d * step, at.y + dy / d * step));
        data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
    }
    return false;
}

// ---------------------------------------------------------------------------
// the route through containers

bool cServerBattleUnitAI::FindLinkAhead(cServerBattleContainer*& container, int32_t& door) const
{
    const cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    if (!data)
        return false;
    const cCompanyPath::sWaypoint* w = nullptr;
    // The unit's own path takes precedence, but only if its first waypoint has x below -1. Once
    // chosen, it is not replaced by the company's path even if the check below rejects it.
    if (const cCompanyPath* own = data->GetUnitPath(); own && own->GetWaypointCount() > 0 &&
                                                        own->GetWaypoint(0).x < -1.0f)
        w = &own->GetWaypoint(0);
    else if (const cCompanyPath* path = company ? company->m_pPath.get() : nullptr)
        if (const int32_t i = company->GetContainerWaypointStart(); i >= 0)
            w = &path->GetWaypoint(i);
    // The door index must exist in that container: with two doors, only 0 and 1 pass. The output
    // arguments are written only on success, so a caller keeps its old values on false.
    if (!w || !w->container || w->DoorIndex() < 0 || w->DoorIndex() >= int32_t(w->container->GetDoors().size()))
        return false;
    container = w->container;
    door = w->DoorIndex();
    return true;
}

// Tries the unit's own path, then the company's, then a direct link to the company's target, and
// returns the first hit. The result can be the current container itself, in which case door tells
// the caller where to leave.
cServerBattleContainer* cServerBattleUnitAI::FindNextRouteContainer(int32_t& door)
{
    door = -1;
    const cServerBattleUnit* unit = GetUnit();
    const cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    const cServerBattleContainer* here = unit ? unit->m_pContainerLink : nullptr;
    if (!data || !here)
        return nullptr;
    if (const cCompanyPath* own = data->GetUnitPath(); own && own->GetWaypointCount() > 0)
        if (cServerBattleContainer* next = own->FindContainerWaypoint(here, door))
            return next;
    cCompanyPath* path = company ? company->m_pPath.get() : nullptr;
    if (!path)
        return nullptr;
    // The company's progress passes the container the unit has entered.
    int32_t index = -1;
    // This has to run before the path is searched. Only its effect on the company is wanted; index
    // is not read afterwards.
    company->NextWaypointObject(here->GetOwner(), index);
    if (cServerBattleContainer* next = path->FindContainerWaypoint(here, door))
        return next;
    // A company ordered from one container into a linked one (it has no
    // leader to plan a path from) goes along the link.
    cServerBattleContainer* target = CompanyUnits::ObjectContainer(path->GetTargetObject());
    if (const cServerBattleContainer::sLink* link = target && target != here ? here->FindLink(target) : nullptr;
        link && link->usable)
        return target;
    return nullptr;
}

// Decides whether this unit holds its place to shoot at the attacked company. Range is measured
// from this unit to the enemy's lead unit, but the range value comes from the company's first
// soldier.
bool cServerBattleUnitAI::ShootFromContainer()
{
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!data || !company || company->GetUnitClass() != BASIC_MISSILE || company->m_bMeleeMode ||
        company->m_iState != cServerBattleCompany::STATE_ATTACKING_COMPANY || !company->m_pTargetCompany)
        return false;
    const cServerBattleUnit* target = company->m_pTargetCompany->GetLeadUnit();
    const cServerBattleUnit* first = company->GetFirstSoldier();
    const cUnitType* type = first ? first->GetUnitType() : nullptr;
    if (!target || !type)
        return false;
    const float range = float(type->m_Stats.m_iRange);
    const cVector2f at = data->GetPosition(), to = PositionOf(target);
    // Squared values avoid a root, and the limit itself counts as in range: with range 20, a
    // target 12 and 16 away gives 400 against 400 and passes.
    if (DistanceSquared(at, to) > range * range)
    {
        data->m_uPositionFlag = 0;
        return false;
    }
    // Runs only when this unit comes into range, not on every tick it stays there. The company's
    // path is dropped so that it stops advancing, and its facing turns to the target.
    if (!data->m_uPositionFlag)
    {
        company->ClearPath();
        company->m_fxFacing = cVector2f(to.x - at.x, to.y - at.y).Angle();
    }
    data->m_uPositionFlag = 1;
    return true;
}

// Only the first unit of a leaderless company gets past the checks, so the order is given once for
// the whole company. True tells the caller that an order went out and no fighting is needed this
// tick.
bool cServerBattleUnitAI::AbandonFallingContainer()
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleCompany* company = GetCompany();
    cServerBattleContainer* here = unit ? unit->m_pContainerLink : nullptr;
    cServerBattleGameObject* owner = here ? here->GetOwner() : nullptr;
    const cServerBattleCastleComponent* component = owner ? owner->AsCastleComponent() : nullptr;
    const cServerBattleGameObjectData* od = owner ? owner->GetData() : nullptr;
    const int32_t cls = unit && unit->GetUnitType() ? unit->GetUnitType()->m_Stats.m_iBasicType : BASIC_NONE;
    if (!company || company->GetLeader() || company->GetFirstUnit() != unit || !component || !od ||
        cls > kLastRouteClass || cls == BASIC_CAULDRON || !unit->m_pBattle)
        return false;
    // Falling means below a quarter of full hit points, or burning. With a maximum of 400, 99
    // gives 396 and counts, while 100 gives 400 and does not.
    const bool falling = od->m_HitPoints.raw * 4 < od->m_MaxHitPoints.raw || owner->m_iBurnLevel > 0;
    if (!falling || !unit->m_pBattle->IsObjectUnderAttack(owner))
        return false;
    // The first usable link to a living owner is taken, with no comparison between links. If there
    // is none, the garrison stays and fights.
    for (const cServerBattleContainer::sLink& link : here->GetLinks())
        if (link.usable && link.other && link.other->GetOwner() && link.other->GetOwner()->IsAlive())
        {
            company->OrderEnterContainer(link.other);
            return true;
        }
    return false;
}
