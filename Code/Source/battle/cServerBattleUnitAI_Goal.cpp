// Where a unit wants to stand this tick and which way it wants to face: the
// leader leads along the company's path (or flees), the soldiers keep their
// slots behind the units they follow.
#include <algorithm>
#include <cmath>

#include "battle/cBattleGrid.h"
#include "battle/cCompanyPath.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"

namespace
{
// Resting counts as fleeing because a rest lasts only until an enemy comes near: Flee then turns
// the company back to routing.
bool Fleeing(const cServerBattleCompany& c)
{
    return c.m_iState == cServerBattleCompany::STATE_ROUTING || c.m_iState == cServerBattleCompany::STATE_RESTING;
}

// The rout directions, in sixteenths of a turn off the way away from the
// threat, in the order they are tried.
constexpr int32_t kRoutDirections[5] = {0, 1, -1, 2, -2};
// The first point tried in a direction lies 5 * 24 = 120 units out, so a direction in which the
// map ends sooner is passed over.
constexpr float kRoutStep = 24.0f;
constexpr int32_t kRoutSteps = 5;
// An eighth of a turn in raw angle units.
constexpr int32_t kEighthTurn = 0x2000;
// A raw angle within one turn.
cFixed WrapTurn(int32_t raw) { return cFixed::FromRaw(int32_t(uint32_t(raw) & 0xFFFFu)); }
}  // namespace

// Goal and facing belong to the caller and keep their values on an early return. The leader is
// told apart first, since LeaderTarget also drives the company's state and path. Of the others,
// skirmishers roam the corridor around the leader and the rest hold a slot.
void cServerBattleUnitAI::GetFormationTarget(cVector2f& goal, cFixed& facing)
{
    const cServerBattleUnit* unit = GetUnit();
    const cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    if (!unit || !data || !company)
        return;
    if (company->GetLeader() == unit)
    {
        LeaderTarget(goal, facing);
        return;
    }
    if (company->IsInSkirmishFormation())
    {
        // A fleeing skirmisher runs from the nearest threat on his own and leaves facing as the
        // caller set it. With no threat near he falls through and follows the leader like the
        // rest. The resting distance is used here in both states.
        if (Fleeing(*company))
        {
            const cVector2f at = data->GetPosition();
            if (const cServerBattleUnit* enemy =
                    FindThreat(float(g_UnitAITuning.m_iMinDistFromEnemyDuringRoutWhileResting), at))
            {
                cVector2f away = at;
                const cVector2f from = PositionOf(enemy);
                float vx = at.x - from.x, vy = at.y - from.y;
                const float run = unit->GetUnitType() ? unit->GetUnitType()->m_Stats.m_fRunSpeed : 0.0f;
                // The vector from the enemy to the unit is added at its full length, so a close
                // enemy would give a goal hardly a step away. With a run speed of 40 the limit on
                // the squared distance is 50: an enemy 5 units off (25) gives a goal 50 units away
                // instead of 5.
                if (vx * vx + vy * vy <= 1.25f * run)
                {
                    vx *= 10.0f;
                    vy *= 10.0f;
                }
                goal = cVector2f(away.x + vx, away.y + vy);
                return;
            }
        }
        FollowSlotAlongPath(goal, facing);
        return;
    }
    GetSlotTarget(goal, facing);
}

// Three sources in order of precedence: the fixed pose of a set-up formation, the unit's own
// position when there is nobody to follow, and otherwise a place relative to the unit in the
// followed slot. Only the last can be overruled by the waiting rules at the end.
void cServerBattleUnitAI::GetSlotTarget(cVector2f& goal, cFixed& facing)
{
    const cServerBattleUnit* unit = GetUnit();
    const cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    const cFormationSlot* slot = data ? data->m_pFormationSlot : nullptr;
    if (!unit || !data || !company)
        return;
    if (slot && company->m_pFormation && company->m_pFormation->IsSetUp())
    {
        // The pose comes from the deployed anchor and facing, not from the followed unit, so a
        // set-up formation stays put even when men in it shift or fall.
        const cFormationSlot::sPose pose = slot->GetWorldPose(
            cVector2f(company->m_vDeployedAnchor[0], company->m_vDeployedAnchor[1]), company->m_fxDeployedFacing);
        goal = pose.m_Position;
        facing = pose.m_Facing;
        return;
    }
    const cFormationSlot* followed = slot ? slot->m_pFollowedSlot : nullptr;
    const cServerBattleUnit* ahead = followed ? followed->m_pUnit : nullptr;
    // With no slot, or no unit left in the followed slot, the unit stands where it is. Past this
    // point slot is known to be set, because followed was read from it.
    if (!ahead || !ahead->GetUnitData())
    {
        goal = data->GetPosition();
        facing = data->GetFacing();
        return;
    }
    // The offset from the followed slot, in the formation's frame (x
    // forward), turned by the company's facing.
    const float ox = slot->m_fOffsetX - followed->m_fOffsetX, oy = slot->m_fOffsetY - followed->m_fOffsetY;
    // A slot at x = -20 behind one at x = -10 gives ox = -10, ten units to the rear. Only o is
    // turned; ox and oy stay in the formation's frame, which PlaceBehind and the waiting test
    // below rely on.
    cVector2f o(ox, oy);
    o.Rotate(company->m_fxFacing);
    const cVector2f from = ahead->GetUnitData()->GetPosition();
    const cCompanyPath* path = company->m_pPath.get();
    // Without a path to walk the offset is laid straight from the followed unit, along the
    // company's facing.
    if (!path || path->GetWaypointCount() == 0 || !path->HasDestination() || company->m_bArrived)
    {
        goal = cVector2f(from.x + o.x, from.y + o.y);
        facing = company->m_fxFacing;
    }
    else
    {
        // The place is looked up with the waypoint index of the unit ahead, but the facing with
        // this unit's own, so that in a bend each man faces along the segment he is on himself.
        goal = path->PlaceBehind(from, ox, oy, ahead->GetUnitData()->m_iWaypointIndex);
        facing = path->GetSegmentAngle(data->m_iWaypointIndex);
    }
    // While the leader moves, a unit that has passed the one it follows or
    // would have to turn about close by waits for it.
    const cServerBattleUnit* leader = company->GetLeader();
    // While the leader stands, the goal is kept even if it lies behind the unit, so that the ranks
    // can still close up and dress.
    if (!leader || leader == unit || !leader->GetUnitData() || !leader->GetUnitData()->HasMoved())
        return;
    // The number of waypoints the unit ahead is further along; negative when this unit has
    // overtaken him. Overtaking is no reason to wait if the slot lies in front of the followed one
    // (ox > 0).
    const int32_t k = ahead->GetUnitData()->m_iWaypointIndex - data->m_iWaypointIndex;
    const cVector2f at = data->GetPosition();
    if (k < 0 && ox <= 0.0f)
    {
        goal = at;
        return;
    }
    // Within 30 units (900 squared) a goal more than 0x5000 off the facing, 112.5 degrees, is not
    // walked to. A goal straight behind is 0x8000 off and makes the unit wait; one square to the
    // side, 0x4000, is still taken.
    if (k <= 1 && DistanceSquared(goal, at) < 900.0f)
    {
        cFixed way = cVector2f(goal.x - at.x, goal.y - at.y).Angle();
        way -= facing;
        if (std::abs(way.WrapAngleSigned().raw) > 0x5000)
            goal = at;
    }
}

// Steers by the leader alone and does not look at the followed slot. Besides goal and facing it
// writes the unit's speed factor, so calling it has an effect even if the goal is thrown away.
void cServerBattleUnitAI::FollowSlotAlongPath(cVector2f& goal, cFixed& facing)
{
    const cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    const cServerBattleUnit* leader = company ? company->GetLeader() : nullptr;
    const cServerBattleUnitData* lead = leader ? leader->GetUnitData() : nullptr;
    if (!unit || !data || !lead)
        return;
    // The clearance serves as corridor width and as the distance a man may be from the leader.
    // Without a formation it is 0, and then any man not exactly on the leader's spot counts as
    // fallen behind.
    const float c = company->m_pFormation ? company->m_pFormation->GetClearance() : 0.0f;
    const cVector2f at = data->GetPosition(), leaderAt = lead->GetPosition();
    // The company's path, or, once it has arrived or has none, a short one
    // ending at the leader along the company's facing.
    const cCompanyPath* path = company->m_pPath.get();
    int32_t index = data->m_iWaypointIndex;
    cCompanyPath scratch;
    if (!path || path->GetWaypointCount() == 0 || !path->HasDestination() || company->m_bArrived)
    {
        const cVector2f back = cVector2f(1.0f, 0.0f).Rotate(company->m_fxFacing);
        // One segment of length 1 is enough to give a direction. The unit's own index refers to
        // the company's path and means nothing here, hence the reset to 0.
        scratch.ResizeWaypoints(2, false);
        scratch.GetWaypoint(0) = {leaderAt.x - back.x, leaderAt.y - back.y, 0.0f};
        scratch.GetWaypoint(1) = {leaderAt.x, leaderAt.y, c};
        path = &scratch;
        index = 0;
    }
    // A segment is named by its first waypoint, so with 4 waypoints the last valid index is 2. The
    // outer max also catches a path of one waypoint, where the upper bound is -1.
    index = std::max(0, std::min(index, path->GetWaypointCount() - 2));
    // Within the corridor, a little farther from its edge for every other
    // man, so that the skirmishers do not walk in one line.
    const cUnitType* type = unit->GetUnitType();
    // Bit 0x10 changes with each sixteen ids: ids 16 to 31 get the extra 3 units, ids 32 to 47 do
    // not.
    const float margin = (type ? type->m_Stats.m_fRadius : 0.0f) + ((unit->m_iObjectID & 0x10) ? 3.0f : 0.0f);
    goal = path->ClampToCorridor(at, index, c, margin);
    facing = path->GetSegmentAngle(index);
    // Near a moving leader a man facing away from him slows and one ahead of
    // him turns aside out of his way; a man fallen behind turns toward him
    // and hurries.
    const cVector2f a(leaderAt.x - at.x, leaderAt.y - at.y);
    const float aa = a.x * a.x + a.y * a.y, cc = c * c;
    const cFixed toLeader = a.Angle();
    // The limit of 1.5 on the squares is about 1.22 times the clearance, so between 1 and 1.22
    // this block and the one for men fallen behind both apply, in that order.
    const bool nearMoving = aa < 1.5f * cc && lead->HasMoved();
    if (nearMoving)
    {
        // The x of the turned unit vector is the cosine of the angle between his facing and the
        // leader. Facing the leader gives 1.15, which is dropped, 60 degrees off gives 1.0, and
        // facing straight away gives 0.55.
        const float e = 1.0f + (cVector2f(1.0f, 0.0f).Rotate(data->GetFacing() - toLeader).x - 0.5f) * 0.3f;
        if (e < 1.0f)
            data->m_fSpeedFactor = e;
        // The angle from the man's bearing, seen from the leader, to the leader's heading. Its
        // cosine f is 1 straight ahead of the leader and 0 beside him, so the turn grows from
        // nothing to an eighth; at 60 degrees it is 0x1000. The sign picks the side he is already
        // on.
        const cFixed side = (lead->GetFacing() - cVector2f(-a.x, -a.y).Angle()).WrapAngleSigned();
        const float f = cVector2f(1.0f, 0.0f).Rotate(side).x;
        if (f > 0.0f)
        {
            const int32_t turn = int32_t(f * float(kEighthTurn));
            facing = WrapTurn(side.raw <= 0 ? facing.raw + turn : facing.raw - turn);
        }
    }
    if (aa > cc)
    {
        // Ramps from 0 at the clearance to 1 where the squared distance is 1.5 times its square,
        // so nobody jerks round at the edge. At 1.25 times, g is 0.5: he turns half the way to the
        // leader and a speed factor of 1.0 becomes 1.15.
        const float g = cc > 0.0f ? std::min(2.0f * (aa / cc - 1.0f), 1.0f) : 1.0f;
        facing = WrapTurn(facing.raw + int32_t(g * float((toLeader - facing).WrapAngleSigned().raw)));
        data->m_fSpeedFactor += g * (1.3f - data->m_fSpeedFactor);
    }
    else if (!nearMoving)
        return;
    // The goal is pushed ahead along the altered facing, by 20 units for a walk speed of 10.
    // Without this the turns made above would change only where he looks, not where he goes.
    const float walk = type ? type->m_Stats.m_fWalkSpeed : 0.0f;
    const cVector2f ahead = cVector2f(2.0f * walk, 0.0f).Rotate(facing);
    goal = cVector2f(goal.x + ahead.x, goal.y + ahead.y);
}

// Lets a unit off its place catch up by changing two speed factors, its own and that of the man it
// follows. The factors set here last until something else writes them.
void cServerBattleUnitAI::OnMoveToSlot(const cVector2f& point)
{
    cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    if (!data || !company || company->IsInSkirmishFormation())
        return;
    if (DistanceSquared(data->GetPosition(), point) < 1.0f)
        return;
    data->m_fSpeedFactor = 1.25f;
    const cFormationSlot* followed = data->m_pFormationSlot ? data->m_pFormationSlot->m_pFollowedSlot : nullptr;
    cServerBattleUnitData* ahead = followed && followed->m_pUnit ? followed->m_pUnit->GetUnitData() : nullptr;
    // A man who is himself hurrying (factor above 1) is left alone, or a whole file catching up
    // would be braked from behind. If he is slowed here and his own call comes later, that call
    // sets him back to 1.25.
    if (ahead && ahead->m_fSpeedFactor <= 1.0f)
        ahead->m_fSpeedFactor = 0.75f;
}

// Needs a ranged target. The leader holds while the point is within 20 units (400 squared) of him;
// the others hold as long as the leader has not moved, so the company stops to shoot and walks on
// together.
bool cServerBattleUnitAI::HoldsFiringPosition(const cVector2f& point) const
{
    const cServerBattleUnit* unit = GetUnit();
    const cServerBattleUnitData* data = GetUnitData();
    const cServerBattleCompany* company = GetCompany();
    const cServerBattleUnit* leader = company ? company->GetLeader() : nullptr;
    if (!data || !data->GetRangedTarget() || !leader || !leader->GetUnitData())
        return false;
    if (leader == unit)
        return DistanceSquared(point, data->GetPosition()) < 400.0f;
    return !leader->GetUnitData()->HasMoved();
}

// The order of the cases is their precedence: ram at its gate, flight, set-up formation, friends
// in the way, then the path. The waypoint check has to come before them all, as the path would not
// advance in a tick that returns early.
void cServerBattleUnitAI::LeaderTarget(cVector2f& goal, cFixed& facing)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    if (!unit || !data || !company)
        return;
    const int32_t state = company->m_iState;
    // The company's progress along its path: each tick the leader tells
    // whether it has reached the waypoint it heads for. A ram at the end of
    // its path goes for its gate.
    const bool reached = company->CheckWaypointReached(unit);
    if (reached && state == cServerBattleCompany::STATE_ATTACKING_OBJECT && company->m_pOrderObject &&
        unit->GetUnitType() && unit->GetUnitType()->m_Stats.m_iBasicType == BASIC_RAM)
    {
        // The flag raised here is what AttackObjectStep waits for before it ends the ram's path in
        // front of the gate.
        GateGoal(company->m_pOrderObject, goal, facing);
        data->SetFlagA(cServerBattleUnitData::FLAGA_RAM_ADVANCING, true);
        return;
    }
    if (state == cServerBattleCompany::STATE_ROUTING || state == cServerBattleCompany::STATE_RESTING)
    {
        // True means the company has surrendered, and goal and facing stay untouched. Otherwise
        // the flight is now an ordinary path, and the code below leads along it.
        if (Flee(goal, facing))
            return;
    }
    if (company->m_pFormation && company->m_pFormation->IsSetUp())
    {
        GetSlotTarget(goal, facing);
        return;
    }
    if (company->IsBlockedByFriendly())
    {
        goal = data->GetPosition();
        facing = data->GetFacing();
        return;
    }
    // Read only if GetMoveTarget returns true. Without a move target a pushed unit goes on to its
    // desired position, and any other stands still.
    float to[2];
    if (company->GetMoveTarget(to, facing))
        goal = cVector2f(to[0], to[1]);
    else if (data->HasFlagB(cServerBattleUnitData::FLAGB_PUSHED))
        goal = data->m_DesiredPosition;
    else
        goal = data->GetPosition();
}

// Flees by giving the company orders and sets no goal itself. Returns true only after a surrender.
// The caller must have checked unit, data and company, which are used here without a test.
bool cServerBattleUnitAI::Flee(cVector2f& /*goal*/, cFixed& /*facing*/)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    const bool routing = company->m_iState == cServerBattleCompany::STATE_ROUTING;
    const cVector2f at = data->GetPosition();
    const cServerBattleUnit* threat =
        FindThreat(float(routing ? g_UnitAITuning.m_iMinDistFromEnemyDuringRout
                                 : g_UnitAITuning.m_iMinDistFromEnemyDuringRoutWhileResting),
                   at);
    // Once no enemy is within the distance for the current state, a routing company rests and a
    // resting one goes on resting.
    if (!threat)
    {
        if (routing)
            company->Rest();
        return false;
    }
    if (!routing)
        company->Rout();
    const cBattleGrid* grid = unit->m_pBattle ? unit->m_pBattle->GetBattleGrid() : nullptr;
    // Without a grid both sizes are 0, no point counts as on the map, and a search for a way out
    // ends in surrender.
    const float sizeX = grid ? float(grid->GetWidth()) * cBattleGrid::kCellSize : 0.0f;
    const float sizeY = grid ? float(grid->GetHeight()) * cBattleGrid::kCellSize : 0.0f;
    const bool reached = company->m_bArrived;
    // A way out is sought when none has been chosen yet or the last one has been walked to its
    // end. The flag set after a successful search keeps the path from being ordered anew each
    // tick.
    if (!data->m_uPositionFlag || reached)
    {
        const cVector2f from = PositionOf(threat);
        const cFixed away = cVector2f(at.x - from.x, at.y - from.y).Angle();
        const auto onMap = [&](const cVector2f& p) { return p.x >= 0.0f && p.y >= 0.0f && p.x < sizeX && p.y < sizeY; };
        bool escaped = false;
        for (const int32_t entry : kRoutDirections)
        {
            cVector2f step(kRoutStep, 0.0f);
            step.Rotate(cFixed::FromRaw(away.raw + entry * 0x1000));
            if (step.x == 0.0f && step.y == 0.0f)
                continue;   // no direction to run in (angle tables not set up)
            cVector2f p(at.x + step.x * kRoutSteps, at.y + step.y * kRoutSteps);
            if (!onMap(p))
                continue;
            // Walks on to the first point off the map. This ends only because a zero step was
            // skipped above.
            while (onMap(p))
                p = cVector2f(p.x + step.x, p.y + step.y);
            // Brings the point back to one unit inside the border: on a map 1000 wide, x = 1010
            // becomes 999 and x = -14 becomes 1.
            const float point[2] = {std::fmin(std::fmax(p.x, 1.0f), sizeX - 1.0f),
                                    std::fmin(std::fmax(p.y, 1.0f), sizeY - 1.0f)};
            company->MoveTo(point, cServerBattleCompany::kTargetRadius, false);
            // MoveTo reports no result here, so an empty path is the sign that this direction is
            // closed and the next one is tried.
            if (company->m_pPath && company->m_pPath->GetWaypointCount() > 0)
            {
                escaped = true;
                break;
            }
        }
        if (!escaped)
        {
            company->Surrender();
            return true;
        }
        data->m_uPositionFlag = 1;
    }
    else
    {
        const float border = float(g_UnitAITuning.m_iBattleMapWithdrawBorder);
        // Checked only while under way, so a company leaves the battle as soon as its leader
        // enters the border strip, before the end of the path.
        if (at.x < border || at.y < border || at.x > sizeX - border || at.y > sizeY - border)
            company->Withdraw();
    }
    return false;
}
