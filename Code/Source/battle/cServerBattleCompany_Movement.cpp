// A company's path: planned for the leader, kept while the target moves
// little, walked waypoint by waypoint while the formation narrows to each
// corridor; and the company's bounds, formation box and the friendly
// formations that stand in its way.
#include <algorithm>
#include <cmath>

#include "battle/cAdjacencyMap.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattlePathPlanner.h"
#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/Geometry.h"
#include "core/cVector2f.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"

using namespace CompanyUnits;

namespace
{
using tWaypoint = cCompanyPath::sWaypoint;

// Ordinary waypoints have x >= 0; below -1 the company passes a container.
bool IsPointWaypoint(const tWaypoint& w) { return w.x >= 0.0f; }
// Not the opposite of IsPointWaypoint: an x from -1 up to just below 0 is neither, so code that
// needs one of the two has to test for it.
bool IsContainerWaypoint(const tWaypoint& w) { return w.x < -1.0f; }

// The leg from the waypoint before it to the waypoint is this wide each way.
float CorridorHalfWidth(const tWaypoint& w) { return w.z; }

float DistanceSq(const float a[2], const float b[2])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

cVector2f UnitVector(cFixed angle) { return cVector2f(1.0f, 0.0f).Rotate(angle); }

const cFormationSlot* SlotOf(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    return data ? data->m_pFormationSlot : nullptr;
}

// The leader's slot offset turned by the facing.
cVector2f LeaderOffset(const cServerBattleUnit* leader, cFixed facing)
{
    const cFormationSlot* slot = SlotOf(leader);
    return slot ? cVector2f(slot->m_fOffsetX, slot->m_fOffsetY).Rotate(facing) : cVector2f();
}

cBattleGrid* GridOf(const cServerBattleCompany& c) { return c.m_pBattle ? c.m_pBattle->GetBattleGrid() : nullptr; }

void SetUnitWaypoints(cServerBattleCompany& c, int32_t index)
{
    for (cServerBattleUnit* u = c.m_pFirstUnit; u; u = NextInCompany(u))
        SetWaypointIndex(u, index);
}

// ---- the waypoint array
// A read-only view of the path's waypoints, indexed like an array.
struct sWaypointView
{
    // A reference, so the view must not outlive the path. Size and elements are read from the path
    // at each call, so the view stays right when waypoints are added or removed. back() needs a
    // path that is not empty.
    const cCompanyPath& path;
    size_t size() const { return size_t(path.GetWaypointCount()); }
    bool empty() const { return path.GetWaypointCount() == 0; }
    const tWaypoint& operator[](size_t i) const { return path.GetWaypoint(int32_t(i)); }
    const tWaypoint& back() const { return path.GetWaypoint(path.GetWaypointCount() - 1); }
};
sWaypointView Waypoints(const cCompanyPath& path) { return {path}; }
int32_t Count(const cCompanyPath& path) { return path.GetWaypointCount(); }
const tWaypoint& At(const cCompanyPath& path, int32_t i) { return path.GetWaypoint(i); }
void Append(cCompanyPath& path, const tWaypoint& w)
{
    // Read before the resize, as the old count is the index of the new entry.
    const int32_t n = Count(path);
    path.ResizeWaypoints(n + 1, false);
    path.GetWaypoint(n) = w;
}

tWaypoint PointWaypoint(float x, float y, float halfWidth)
{
    tWaypoint w;
    w.x = x;
    w.y = y;
    w.z = halfWidth;
    return w;
}
// The path ends in the container: a container waypoint (-2, container, 0).
void AppendContainerWaypoint(cCompanyPath& path, cServerBattleContainer* container)
{
    tWaypoint w;
    w.x = -2.0f;
    w.container = container;
    Append(path, w);
}
// The object a container waypoint stands for.
cServerBattleGameObject* WaypointObject(const cCompanyPath& path, int32_t i)
{
    const tWaypoint& w = At(path, i);
    return w.IsContainer() && w.container ? ContainerObject(w.container) : nullptr;
}
// Where a company makes for an object: the outer point of its container's
// first door, else its position.
void ApproachPoint(const cServerBattleGameObject* object, float out[2])
{
    const cServerBattleContainer* k = ObjectContainer(object);
    if (k && !k->GetDoors().empty())
        k->GetDoorOuterPoint(0, out);
    else
        ObjectPosition(object, out);
}
}  // namespace

// ---------------------------------------------------------------------------
// orders and planning

namespace
{
// Keeps the path while the target is the same object (or still a plain point), the grid has not
// changed and the new target lies within radius of the old destination; otherwise plans afresh
// from the leader. With radius 12, a target 5 away from the old destination keeps the path (25 <
// 144), one 12 away does not. A radius of 0 or less always plans.
void MoveToTarget(cServerBattleCompany& c, const float to[2], cServerBattleGameObject* object, float radius,
                  bool stopAtRange)
{
    cCompanyPath& path = *c.m_pPath;
    const cBattleGrid* grid = GridOf(c);
    // The revision is stored with the path, so any change of it makes the old path fail the test
    // below. Without a grid, -1 stands in.
    const int32_t revision = grid ? grid->GetRevision() : -1;
    if (radius > 0.0f && path.GetGridRevision() == revision && path.GetTargetObject() == object &&
        path.HasDestination() && DistanceSq(to, path.GetDestination()) < radius * radius)
    {
        const float* old = path.GetDestination();
        if (c.m_pLeader && (to[0] != old[0] || to[1] != old[1]))
        {
            float from[2], aim[2] = {to[0], to[1]};
            UnitPosition(c.m_pLeader, from);
            // For an object the straight line is tested to the door the company would enter by,
            // while the destination that is stored stays the point passed in.
            if (object)
                ApproachPoint(object, aim);
            if (c.IsDirectPath(from, aim))
            {
                // CopyBattlePath is handed no search result: it takes what the last search left,
                // here the straight one IsDirectPath has just run. No other search may come
                // between the two.
                path.SetDestination(to, object);
                CopyBattlePath(path);
                if (cServerBattleContainer* k = object ? ObjectContainer(object) : nullptr)
                    AppendContainerWaypoint(path, k);
                c.ResetPathProgress();
                c.SetMoveCompleted(true);
            }
        }
        // Without a straight path the old destination stays along with the old path. The next call
        // measures from it again, so small moves of the target add up until they pass the radius
        // and force a new plan.
        return;
    }
    // The order matters: PlanPathFromLeader does nothing while the path still has waypoints, and
    // nothing without a destination, so the path is emptied first and the destination set before
    // the call.
    path.Clear();
    path.SetGridRevision(revision);
    path.SetDestination(to, object);
    c.ResetPathProgress();
    c.PlanPathFromLeader(stopAtRange);
    c.SetMoveCompleted(true);
}
}  // namespace

void cServerBattleCompany::MoveTo(const float point[2], float radius, bool flag)
{
    MoveToTarget(*this, point, nullptr, radius, flag);
}

void cServerBattleCompany::MoveTo(cServerBattleGameObject* object, float radius, bool flag)
{
    // A null object leaves the present path as it is.
    if (!object)
        return;
    float point[2];
    ObjectPosition(object, point);
    MoveToTarget(*this, point, object, radius, flag);
}

void cServerBattleCompany::ClearPath()
{
    m_pPath->Clear();
    ResetPathProgress();
    SetMoveCompleted(true);
}

// Starts the path over. Waypoint 0 is where the path begins, so AdvanceWaypoint makes waypoint 1
// the target at once, turns the company along the first leg and forms it for that corridor. The
// flags are cleared before this, because on a path of one waypoint the advance reaches the end and
// sets m_bArrived, which must last.
void cServerBattleCompany::ResetPathProgress()
{
    m_bArrived = false;
    m_bPathEndBlocked = false;
    m_iWaypoint = 0;
    AdvanceWaypoint();
    // Comes after the advance, so that it also replaces the index OnPathEnd may just have given
    // the units.
    SetUnitWaypoints(*this, 0);
}

void cServerBattleCompany::PlanPathFromLeader(bool retry)
{
    // Waypoints that are already there are never planned over: a caller that wants a new path has
    // to empty it first.
    if (!m_pLeader || !m_pPath->HasDestination() || Count(*m_pPath) > 0)
        return;
    const auto plan = [&] {
        float from[2];
        UnitPosition(m_pLeader, from);
        const float* to = m_pPath->GetDestination();
        // An x of -1 tells PlanPath and FindPath to aim at the path's target object. They then
        // read the object's position themselves, and the y value goes unused.
        const float target[2] = {m_pPath->GetTargetObject() ? -1.0f : to[0], to[1]};
        return PlanPath(from, target, retry);
    };
    if (plan() == 1)
    {
        // Needed before the test below, which works with the facing and the waypoint index this
        // call sets for the first leg.
        ResetPathProgress();
        if (m_iWaypoint < Count(*m_pPath) && IsPointWaypoint(At(*m_pPath, m_iWaypoint)))
        {
            const tWaypoint& w = At(*m_pPath, m_iWaypoint);
            const cFormationBounds& box = m_pFormation->GetBounds();
            const cVector2f ahead = UnitVector(m_fxFacing);
            float at[2];
            UnitPosition(m_pLeader, at);
            // Half the formation's depth along its facing, so (fx, fy) is the middle of its front
            // with the leader taken as the centre.
            const float depth = (box.m_fMaxX - box.m_fMinX) * 0.5f;
            const float fx = at[0] + ahead.x * depth, fy = at[1] + ahead.y * depth;
            // Negative when the first waypoint lies behind the front. With a box from -10 to 10
            // the front is 10 ahead of the leader; a waypoint 6 ahead gives -4, so the formation
            // turns around and the path is planned again.
            if ((w.x - fx) * ahead.x + (w.y - fy) * ahead.y < 0.0f)
            {
                m_pFormation->TurnAround();
                // The result of the second plan needs no test, as PlanPath leaves a path of two
                // waypoints even when its searches fail.
                m_pPath->ResizeWaypoints(0, false);
                plan();
            }
        }
    }
    // Runs after a failed plan too, whose straight path has to be started like any other, and once
    // more after a second plan, whose waypoints are new.
    ResetPathProgress();
}

// Tries the target, then, if retry is set and the target is a point, the connection point the
// adjacency map finds for it, and at last lays a straight line. The result says whether a search
// succeeded and not whether there is a path: on any value but 1 the path holds the straight line.
int32_t cServerBattleCompany::PlanPath(const float from[2], const float to[2], bool retry)
{
    m_pPath->ResizeWaypoints(0, false);
    int32_t result = FindPath(from, to);
    const bool toPoint = to[0] >= 0.0f;
    if (result != 1 && retry && toPoint)
        if (cBattleGrid* grid = GridOf(*this))
        {
            cVector2f near;
            if (grid->GetAdjacencyMap().FindConnectionPoint(near, cVector2f(from[0], from[1]),
                                                            cVector2f(to[0], to[1])))
            {
                const float nearest[2] = {near.x, near.y};
                result = FindPath(from, nearest);
            }
        }
    if (result != 1)
    {
        // For an object, the point passed in is only a marker, so the end is read from the object
        // itself. Both waypoints get m_fClearance as their half width, so a formation that needs
        // no more than that is not narrowed on the line.
        float end[2] = {to[0], to[1]};
        if (!toPoint)
            ObjectPosition(m_pPath->GetTargetObject(), end);
        m_pPath->ResizeWaypoints(0, false);
        Append(*m_pPath, PointWaypoint(from[0], from[1], m_fClearance));
        Append(*m_pPath, PointWaypoint(end[0], end[1], m_fClearance));
    }
    return result;
}

int32_t cServerBattleCompany::FindPath(const float from[2], const float to[2])
{
    cBattleGrid* grid = GridOf(*this);
    // A grid that is not ready counts as a failed search, which makes PlanPath fall back to its
    // straight line.
    if (!grid || !grid->IsReady())
        return 0;
    // An object whose container is open is entered: the search runs to the
    // container and the path ends in it.
    cServerBattleGameObject* object = to[0] < 0.0f ? m_pPath->GetTargetObject() : nullptr;
    cServerBattleContainer* entry = object ? ObjectContainer(object) : nullptr;
    // A closed container that is no lobby cannot be entered, so the search runs to the object's
    // position like one to any other point.
    if (entry && !(entry->AreDoorsOpen() || entry->IsLobby()))
        entry = nullptr;
    float goal[2] = {to[0], to[1]};
    if (object)
        ObjectPosition(object, goal);
    const int32_t cls = m_iBasicType;
    const float minSize = cls == BASIC_TOWER || cls == BASIC_TREBUCHET ? 4.0f : 0.0f;
    // This rests on the order of the type codes: those from 0 up to just below light cavalry may
    // be led through containers, while cavalry, the codes after it and negative codes go around.
    const bool useContainers = cls >= 0 && cls < BASIC_LIGHT_CAVALRY;
    const int32_t result = FindBattlePath(sBattlePathEnd::Point(from[0], from[1]),
                                          entry ? sBattlePathEnd::Container(entry) : sBattlePathEnd::Point(goal[0], goal[1]),
                                          m_fClearance, minSize, useContainers, *grid);
    if (result != 1)
        return result;
    CopyBattlePath(*m_pPath);
    // Added only when the container itself was the goal, and after the copy, since it has to be
    // the last waypoint.
    if (entry)
        AppendContainerWaypoint(*m_pPath, entry);
    return result;
}

bool cServerBattleCompany::IsDirectPath(const float from[2], const float to[2]) const
{
    cBattleGrid* grid = GridOf(*this);
    return grid && grid->IsReady() &&
           FindStraightBattlePath(cVector2f(from[0], from[1]), cVector2f(to[0], to[1]), m_fClearance, 0.0f, *grid);
}

// ---------------------------------------------------------------------------
// following the path

bool cServerBattleCompany::GetMoveTarget(float out[2], cFixed& facing) const
{
    const sWaypointView waypoints = Waypoints(*m_pPath);
    float at[2] = {0.0f, 0.0f};
    if (m_pLeader)
        UnitPosition(m_pLeader, at);
    // Filled in before the first return, so a caller that gets false still has the leader's
    // position and the company's facing.
    out[0] = at[0];
    out[1] = at[1];
    facing = m_fxFacing;
    if (!m_pPath->HasDestination() || waypoints.empty() || m_bWaitForBattalion)
        return false;
    const int32_t last = int32_t(waypoints.size()) - 1;
    // The ordered facing applies on the last leg only; until then the company faces the way it
    // marches.
    if (m_iWaypoint == last && m_fxOrderFacing != kNoFacing)
        facing = m_fxOrderFacing;
    // While the lag flag is set the leader makes for the waypoint before the current one, though
    // the facing is already that of the new leg. With m_iWaypoint at 3 it first heads for waypoint
    // 2; once CheckWaypointReached finds it there, the flag falls and waypoint 3 becomes the
    // target.
    int32_t i = std::min(m_iWaypoint, last);
    if (m_bWaypointLag && i > 0)
        --i;
    const tWaypoint& w = waypoints[size_t(i)];
    if (IsPointWaypoint(w))
    {
        out[0] = w.x;
        out[1] = w.y;
    }
    else if (const int32_t start = GetContainerWaypointStart(); start >= 0)
    {
        // For the whole stretch of container waypoints the target stays at the entrance: the outer
        // point of the door, or the waypoint's own position when it names no container or no door.
        const tWaypoint& entry = At(*m_pPath, start);
        const cVector2f p = entry.container && entry.DoorIndex() >= 0 ? GetDoorOuterPoint(entry)
                                                                       : m_pPath->GetWaypointPosition(start);
        out[0] = p.x;
        out[1] = p.y;
    }
    else
        for (int32_t j = i; j-- > 0;)
            if (IsPointWaypoint(waypoints[size_t(j)]))
            {
                // The search runs backwards, so the nearest earlier point wins. If there is none,
                // the leader's position set at the top stays.
                out[0] = waypoints[size_t(j)].x;
                out[1] = waypoints[size_t(j)].y;
                break;
            }
    // Waypoints are meant for the formation's anchor, but the target is the leader's, so its slot
    // offset is added. With an offset of (6, 0) and a facing of 0, waypoint (100, 50) gives (106,
    // 50).
    const cVector2f offset = LeaderOffset(m_pLeader, facing);
    out[0] += offset.x;
    out[1] += offset.y;
    return true;
}

bool cServerBattleCompany::CheckWaypointReached(const cServerBattleUnit* unit)
{
    if (!m_pPath->HasDestination() || Waypoints(*m_pPath).empty() || m_bWaitForBattalion)
        return false;
    bool reached = false;
    float target[2], at[2];
    cFixed facing;
    GetMoveTarget(target, facing);
    UnitPosition(unit, at);
    // 0.36 is 0.6 squared: the unit has arrived when it is no more than 0.6 from the target.
    if (DistanceSq(at, target) <= 0.36f)
    {
        // Reaching the lagged point only uses up the flag; the index moves on at the next arrival.
        if (m_bWaypointLag)
            m_bWaypointLag = false;
        else
            reached = AdvanceWaypoint();
    }
    // Looked at after the advance, so the width is that of the leg now being walked. A company
    // that was narrowed returns to its ordered formation as soon as the leg is at least as wide as
    // m_fClearance, without waiting for the next waypoint.
    const sWaypointView waypoints = Waypoints(*m_pPath);
    if (m_iWaypoint > 0 && m_iWaypoint < int32_t(waypoints.size()) && IsFormationChangePending() &&
        m_fClearance <= CorridorHalfWidth(waypoints[size_t(m_iWaypoint)]))
        m_pFormation->Form(m_iFormationKind);
    return reached;
}

// Returns true only when no waypoint is left, not when one was passed. The index then stays on the
// last waypoint, so later calls return true again, while m_bArrived keeps OnPathEnd from running
// twice.
bool cServerBattleCompany::AdvanceWaypoint()
{
    const sWaypointView waypoints = Waypoints(*m_pPath);
    if (!m_pPath->HasDestination() || waypoints.empty())
        return false;
    const int32_t next = m_iWaypoint + 1;
    if (next >= int32_t(waypoints.size()))
    {
        if (!m_bArrived)
            OnPathEnd();
        return true;
    }
    m_iWaypoint = next;
    const tWaypoint& w = waypoints[size_t(next)];
    const tWaypoint& before = waypoints[size_t(next - 1)];
    // Legs into, through or out of a container give no direction or corridor to form for, so the
    // facing, the formation and the lag flag stay as they were.
    if (!IsPointWaypoint(w) || !IsPointWaypoint(before))
        return false;
    const cVector2f leg(w.x - before.x, w.y - before.y);
    // A leg shorter than 0.01 has no usable direction, and the old facing is kept.
    if (leg.x * leg.x + leg.y * leg.y < 0.0001f)
        return false;
    m_fxFacing = leg.Angle();
    // A formation that fits is still formed anew while a change is pending, so that one narrowed
    // for an earlier corridor can widen again on a broader leg. Skirmishers are not bound to
    // corridors.
    if (!IsInSkirmishFormation() &&
        (m_pFormation->GetClearance() > CorridorHalfWidth(w) || IsFormationChangePending()))
        m_pFormation->Form(m_pFormation->KindForCorridorWidth(CorridorHalfWidth(w)));
    // Set from the second leg on. The new facing turns the leader's slot offset and so moves its
    // place at the corner, where it goes first before it sets out along the leg. The first leg has
    // no corner behind it.
    m_bWaypointLag = m_iWaypoint > 1;
    return false;
}

void cServerBattleCompany::OnPathEnd()
{
    m_bPathEndBlocked = !CanStandAtPathEnd();
    if (m_iFormationKind != FORMATION_NONE)
        m_pFormation->Form(m_iFormationKind);
    // The units get the waypoint before the last: index 3 on a path of five. A path of one
    // waypoint gives -1.
    SetUnitWaypoints(*this, m_pPath->GetWaypointCount() - 2);
    m_bArrived = true;
}

bool cServerBattleCompany::CanStandAtPathEnd() const
{
    const sWaypointView waypoints = Waypoints(*m_pPath);
    // A single unit and a company that ends in a container always pass, as does every company
    // while there is no ready grid to ask.
    if (m_iUnitCount < 2 || waypoints.empty() || IsContainerWaypoint(waypoints.back()))
        return true;
    const cBattleGrid* grid = GridOf(*this);
    if (!grid || !grid->IsReady())
        return true;
    // Takes the bounds of the ordered formation and not of the present one, which may still be
    // narrowed, because OnPathEnd forms the ordered kind right after this test.
    const cFormationBounds box = m_pFormation->GetBounds(m_iFormationKind, false);
    const tWaypoint& end = waypoints.back();
    return grid->FootprintFits(box.m_fMinX, box.m_fMinY, box.m_fMaxX, box.m_fMaxY, cVector2f(end.x, end.y), m_fxFacing,
                               1.0f, 0.0f);
}

void cServerBattleCompany::GetAnchorOffset(float out[2]) const
{
    if (m_pLeader)
    {
        // The reverse of the last step of GetMoveTarget: a leader at (106, 50) with a turned
        // offset of (6, 0) gives (100, 50). What comes out is a position on the field and not an
        // offset.
        UnitPosition(m_pLeader, out);
        const cVector2f offset = LeaderOffset(m_pLeader, m_fxFacing);
        out[0] -= offset.x;
        out[1] -= offset.y;
        return;
    }
    // Without a leader the middle of the bounds serves; their margin is the same on all sides and
    // does not shift it.
    out[0] = (m_fMinX + m_fMaxX) * 0.5f;
    out[1] = (m_fMinY + m_fMaxY) * 0.5f;
}

int32_t cServerBattleCompany::GetContainerWaypointStart() const
{
    const sWaypointView waypoints = Waypoints(*m_pPath);
    if (m_iWaypoint < 0 || m_iWaypoint >= int32_t(waypoints.size()) ||
        IsPointWaypoint(waypoints[size_t(m_iWaypoint)]))
        return -1;
    // Walks back to the first waypoint of the container stretch, the one right after a point. With
    // points at 0 and 1 and containers at 2, 3 and 4, a current index of 4 gives 2. Waypoint 0 is
    // never the answer, as no point comes before it.
    for (int32_t i = m_iWaypoint; i > 0; --i)
        if (IsContainerWaypoint(waypoints[size_t(i)]) && IsPointWaypoint(waypoints[size_t(i - 1)]))
            return i;
    return -1;
}

bool cServerBattleCompany::NextWaypointObject(cServerBattleGameObject* object, int32_t& index)
{
    // The planner's route already runs through every container on the way:
    // a unit that entered the object goes on to the waypoint after it.
    const sWaypointView waypoints = Waypoints(*m_pPath);
    // Set before the test, so the caller gets the current index even when the answer is false.
    index = m_iWaypoint;
    if (index < 0 || index >= int32_t(waypoints.size()) || WaypointObject(*m_pPath, index) != object)
        return false;
    const bool nextIsPoint = index + 1 < int32_t(waypoints.size()) && IsPointWaypoint(waypoints[size_t(index + 1)]);
    const cPlayer* player = GetPlayerList().GetPlayer(m_iPlayerID);
    const bool aiPlayer = player && player->GetAIController();
    // The company moves on at once, with one exception: for an AI player with a unit still outside
    // and a point as the next waypoint, the index stays on the container. The answer is true in
    // both cases, so only the index tells them apart.
    if (!(nextIsPoint && FirstUnitOutsideContainer() && aiPlayer))
    {
        AdvanceWaypoint();
        index = m_iWaypoint;
    }
    return true;
}

// ---------------------------------------------------------------------------
// bounds and boxes

void cServerBattleCompany::UpdateBounds()
{
    if (!m_pFirstUnit)
    {
        // An empty company gets a box of zeros without any margin.
        m_fMinX = m_fMinY = m_fMaxX = m_fMaxY = 0.0f;
        return;
    }
    bool first = true;
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
    {
        float p[2];
        UnitPosition(u, p);
        if (first)
        {
            // The first unit starts the box. Growing it from zeros instead would always draw the
            // origin into it.
            m_fMinX = m_fMaxX = p[0];
            m_fMinY = m_fMaxY = p[1];
            first = false;
            continue;
        }
        m_fMinX = std::min(m_fMinX, p[0]);
        m_fMaxX = std::max(m_fMaxX, p[0]);
        m_fMinY = std::min(m_fMinY, p[1]);
        m_fMaxY = std::max(m_fMaxY, p[1]);
    }
    // Every unit of a company is of its type: the margin is the same for all.
    const float margin = m_pUnitType ? 1.25f * m_pUnitType->m_Stats.m_fRunSpeed + m_pUnitType->m_Stats.m_fRadius : 0.0f;
    // With a run speed of 8 and a radius of 1 the margin is 11, so units between x = 20 and x = 30
    // give bounds from 9 to 41.
    m_fMinX -= margin;
    m_fMinY -= margin;
    m_fMaxX += margin;
    m_fMaxY += margin;
}

bool cServerBattleCompany::GetFormationBox(cVector2f corners[4], cVector2f& centre, float& halfDiagonal) const
{
    // The outputs are left unset in this case, so they may be read only after a true result.
    // IsBlockedByFriendly passes over such companies.
    if (!m_pLeader || IsInSkirmishFormation())
        return false;
    const cFormationBounds& box = m_pFormation->GetBounds();
    const cVector2f local[4] = {
        {box.m_fMinX, box.m_fMinY}, {box.m_fMaxX, box.m_fMinY}, {box.m_fMaxX, box.m_fMaxY}, {box.m_fMinX, box.m_fMaxY}};
    float at[2];
    UnitPosition(m_pLeader, at);
    centre = cVector2f();
    for (int32_t i = 0; i < 4; ++i)
    {
        cVector2f p = local[i];
        p.Rotate(m_fxFacing);
        corners[i] = cVector2f(at[0] + p.x, at[1] + p.y);
        centre.x += corners[i].x * 0.25f;
        centre.y += corners[i].y * 0.25f;
    }
    // The radius of the circle around the centre that holds the whole box: 25 for a box of 30 by
    // 40.
    halfDiagonal = 0.5f * std::hypot(box.m_fMaxX - box.m_fMinX, box.m_fMaxY - box.m_fMinY);
    return true;
}

bool cServerBattleCompany::IsBlockedByFriendly() const
{
    cVector2f a[4], ac;
    float ar = 0.0f;
    if (!m_pBattle || !GetFormationBox(a, ac, ar))
        return false;
    const cVector2f ahead = UnitVector(m_fxFacing);
    const sWaypointView waypoints = Waypoints(*m_pPath);
    for (const auto& other : m_pBattle->GetCompanies())
    {
        const cServerBattleCompany* b = other.get();
        cVector2f bq[4], bc;
        float br = 0.0f;
        if (b == this || !b->GetFormationBox(bq, bc, br))
            continue;
        // The cheap test comes first: with half diagonals of 25 and 15, boxes whose centres are 40
        // or more apart need no exact test. Of those left, only a box that touches this one and
        // has its centre ahead can be in the way.
        const float dx = bc.x - ac.x, dy = bc.y - ac.y;
        if (dx * dx + dy * dy >= (ar + br) * (ar + br) || QuadDistanceSquared(a, bq) != 0.0f ||
            dx * ahead.x + dy * ahead.y <= 0.0f)
            continue;
        // The other company stands on the very point this one is making for.
        if (!waypoints.empty() && IsPointWaypoint(waypoints.back()) &&
            QuadContainsPoint(bq, cVector2f(waypoints.back().x, waypoints.back().y)) &&
            b->GetPlayerID() == m_iPlayerID)
            return true;
        if (b->m_pLeader && b->m_pLeader->IsAlive() && IsFormationChangePending())
        {
            float mine[2], theirs[2];
            UnitPosition(m_pLeader, mine);
            UnitPosition(b->m_pLeader, theirs);
            // The other company blocks unless it comes towards this one. With it 10 straight
            // ahead, facing the same way compares 10 with -10 and blocks; facing sideways compares
            // 0 with -10 and blocks; facing straight back compares -10 with -10 and does not.
            const cVector2f toB(theirs[0] - mine[0], theirs[1] - mine[1]);
            const cVector2f bAhead = UnitVector(b->m_fxFacing);
            if (toB.x * bAhead.x + toB.y * bAhead.y > -(toB.x * ahead.x + toB.y * ahead.y))
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// the points the path markers show

cCompanyPath::Iterator::Iterator(const cCompanyPath& path, const cServerBattleOrderQueue* orders)
    : m_pPath(&path), m_pOrder(orders ? orders->GetHead() : nullptr)
{
}

bool cCompanyPath::Iterator::Next(float out[2])
{
    // The destination comes out first and once, then the target point of each queued order that
    // has one. The flag is set even when there is no destination to show, so later calls go
    // straight to the orders. The iterator points into the queue, so the orders must stay in place
    // while it is in use.
    if (!m_bDestinationDone)
    {
        m_bDestinationDone = true;
        if (m_pPath->HasDestination() && !Waypoints(*m_pPath).empty())
        {
            out[0] = m_pPath->GetDestination()[0];
            out[1] = m_pPath->GetDestination()[1];
            return true;
        }
    }
    for (; m_pOrder; m_pOrder = m_pOrder->m_pNext)
        if (const float* p = m_pOrder->GetTargetPoint())
        {
            out[0] = p[0];
            out[1] = p[1];
            // The return skips the loop's own step, so the iterator moves on here; otherwise the
            // next call would give the same point again.
            m_pOrder = m_pOrder->m_pNext;
            return true;
        }
    return false;
}
