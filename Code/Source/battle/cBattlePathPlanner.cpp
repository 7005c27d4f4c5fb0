// The battle path planner: the search, the waypoints it builds and their
// smoothing. Points are in cells (world / 6) inside a request; the waypoint
// buffer is kept goal first and turned into world units at the end.
#include "battle/cBattlePathPlanner.h"

#include <algorithm>
#include <cmath>

#include "battle/cAdjacencyMap.h"
#include "battle/cBattleGrid.h"
#include "battle/cRayVisitors.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cSkeletonMap.h"

namespace
{
// The planner's distance: the larger axis difference plus 0.3 x the smaller.
float OctileLength(float dx, float dy)
{
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    return std::max(dx, dy) + 0.3f * std::min(dx, dy);
}

cVector2f PlannerOwnerWorld(const cServerBattleContainer* c)
{
    float p[2] = {0.0f, 0.0f};
    CompanyUnits::ObjectPosition(c->GetOwner(), p);
    return cVector2f(p[0], p[1]);
}

// The clamp comes before the cast, and 59 keeps a threshold below 64, so a byte with either of its
// top two bits set is always above it.
int32_t PlannerThreshold(double v) { return int32_t(std::max(0.0, std::min(59.0, v))); }

// Whether a straight line keeps to one side of the wide threshold: every
// cell wide when the start is wide, else every cell a narrow skeleton cell.
// The lowest clearance met is kept.
class cGoodLineCast final : public cRaycaster<unsigned char>
{
public:
    cGoodLineCast(int32_t wide, bool startWide, int32_t clearance)
        : m_iWide(wide), m_bStartWide(startWide), m_iClearance(clearance)
    {
    }
    bool Begin(const cVector2f&, unsigned char*, float) override { return false; }
    bool Step(unsigned char* cell) override
    {
        // The low six bits are the clearance, the top two are flags. On a narrow start a cell
        // passes when its clearance is at or below m_iWide but a flag lifts the whole byte above
        // it: with m_iWide 8, 0x85 passes and 0x05 does not.
        const int32_t b = *cell, c = b & 0x3F;
        const bool ok = m_bStartWide ? c > m_iWide : (c <= m_iWide && b > m_iWide);
        if (!ok)
        {
            // A mismatch on the end cell stops the walk without failing it, so a line may end on
            // the other kind of ground; IsStraightLineGood has already checked that cell by
            // itself.
            m_bFailed = cell != m_pEndCell;
            return true;
        }
        m_iClearance = std::min(m_iClearance, c);
        return cell == m_pEndCell;
    }
    int32_t m_iWide;
    bool m_bStartWide;
    int32_t m_iClearance;
    bool m_bFailed = false;
};
}  // namespace

cBattlePathPlanner& cBattlePathPlanner::Get()
{
    // One planner serves all requests and keeps its buffers between them. A route stays in it only
    // until the next request, so CopyBattlePath must be called before another search.
    static cBattlePathPlanner planner;
    return planner;
}

// The heap has room for the whole pool because a node enters it once. 258 x 258 table entries hold
// a 256 x 256 grid with its one-cell border; Prepare enlarges the table for bigger ones.
cBattlePathPlanner::cBattlePathPlanner()
    : m_Pool(size_t(kMaxNodes)), m_Table(size_t(258 * 258), nullptr), m_Heap(size_t(kMaxNodes)),
      m_NodePath(size_t(kMaxNodes)), m_ContainerSlots(size_t(kMaxContainers))
{
}

// 1 means a route is ready for CopyBattlePath, 0 that none was found, -1 that a step gave up for
// want of nodes or waypoints.
int32_t FindBattlePath(const sBattlePathEnd& from, const sBattlePathEnd& to, float wideSize, float minSize,
                       bool useContainers, cBattleGrid& grid)
{
    return cBattlePathPlanner::Get().FindBattlePath(from, to, wideSize, minSize, useContainers, grid);
}

bool FindStraightBattlePath(const cVector2f& from, const cVector2f& to, float wideSize, float minSize,
                            cBattleGrid& grid)
{
    return cBattlePathPlanner::Get().FindStraightBattlePath(from, to, wideSize, minSize, grid);
}

void CopyBattlePath(cCompanyPath& path) { cBattlePathPlanner::Get().CopyBattlePath(path); }

// ---------------------------------------------------------------------------
// requests

void cBattlePathPlanner::SetThresholds(float wideSize, float minSize)
{
    // Clearances count three to a cell. A wideSize of 12 gives 12 / 6 + 1 = 3, then 3 x 3 - 1 = 8;
    // a minSize of 12 gives 2.5, rounded up to 3, then 9 - 3 = 6.
    m_iWide = PlannerThreshold(3.0 * std::ceil(double(wideSize) / 6.0 + 1.0) - 1.0);
    m_iNarrow = PlannerThreshold(3.0 * std::ceil(double(minSize) / 6.0 + 0.5) - 3.0);
}

void cBattlePathPlanner::Prepare(cBattleGrid& grid)
{
    cSkeletonMap& map = grid.GetSkeletonMap();
    m_pGrid = &grid;
    m_pBytes = map.GetBytes().data();
    m_iStride = map.GetStride();
    m_iWidth = map.GetWidth();
    m_iHeight = map.GetHeight();
    // The table covers the bordered array of the largest grid seen so far;
    // the entries of the last search were cleared when it ended.
    const size_t cells = map.GetBytes().size();
    if (m_Table.size() < cells)
    {
        for (int32_t i = 0; i < m_iNodeCount; ++i)
            if (!(m_Pool[size_t(i)].flags & kContainerNode))
                m_Table[size_t(m_Pool[size_t(i)].key)] = nullptr;
        m_iNodeCount = 0;
        m_Table.assign(cells, nullptr);
    }
}

int32_t cBattlePathPlanner::CellOffset(float x, float y) const
{
    // The bytes carry a one-cell border, hence the + 1 on both axes. With a stride of 10, the
    // point (2.5, 3.2) lies at 4 x 10 + 3 = 43, and CellCentre(43) gives back (2.5, 3.5).
    return (int32_t(std::floor(y)) + 1) * m_iStride + int32_t(std::floor(x)) + 1;
}

cVector2f cBattlePathPlanner::CellCentre(int32_t offset) const
{
    return cVector2f(float(offset % m_iStride - 1) + 0.5f, float(offset / m_iStride - 1) + 0.5f);
}

// A point in cells kept inside the grid.
cVector2f cBattlePathPlanner::ClampToGrid(float x, float y) const
{
    // nextafter gives the largest float below the size, so a point on the far edge floors to the
    // last column or row. The negated tests also send a NaN to 0.
    const float maxX = std::nextafter(float(m_iWidth), 0.0f), maxY = std::nextafter(float(m_iHeight), 0.0f);
    if (!(x >= 0.0f))
        x = 0.0f;
    if (!(y >= 0.0f))
        y = 0.0f;
    return cVector2f(std::min(x, maxX), std::min(y, maxY));
}

int32_t cBattlePathPlanner::FindBattlePath(const sBattlePathEnd& fromEnd, const sBattlePathEnd& toEnd,
                                           float wideSize, float minSize, bool useContainers, cBattleGrid& grid)
{
    // 1.
    SetThresholds(wideSize, minSize);
    Prepare(grid);
    // Cleared before the first early return, so CopyBattlePath after a refused request yields an
    // empty path. The cost stays -1 unless SearchBattlePath reaches the goal through nodes; a
    // straight line leaves it so.
    m_iWaypointCount = 0;
    m_fLastCost = -1.0f;
    if (m_iWidth <= 0 || m_iHeight <= 0)
        return 0;
    // The ends in cells, clamped onto the grid.
    sEnd from, to;
    from.container = fromEnd.container;
    to.container = toEnd.container;
    if (!from.container)
    {
        const cVector2f p = ClampToGrid(fromEnd.point.x / 6.0f, fromEnd.point.y / 6.0f);
        from.x = p.x;
        from.y = p.y;
    }
    if (!to.container)
    {
        const cVector2f p = ClampToGrid(toEnd.point.x / 6.0f, toEnd.point.y / 6.0f);
        to.x = p.x;
        to.y = p.y;
    }
    // 2.
    bool narrowGoal = false;
    if (!to.container)
    {
        const uint8_t b = m_pBytes[CellOffset(to.x, to.y)];
        if (!IsPassable(b))
            return 0;
        // The whole byte is compared, so a flagged cell with little clearance does not count as a
        // narrow goal.
        narrowGoal = int32_t(b) <= m_iWide;
    }
    if (!from.container && !IsPassable(m_pBytes[CellOffset(from.x, from.y)]))
        return 0;
    if (!from.container && !to.container)
    {
        const int32_t strength = grid.GetAdjacencyMap().AreCellsConnected(
            int32_t(from.x), int32_t(from.y), int32_t(to.x), int32_t(to.y));
        bool test = true;
        // Unconnected cells may still be joined through containers, so the strength test is
        // skipped. Connected ones drop containers for this request and must pass it: a strength of
        // 2 with m_iNarrow above 0 ends here with 0.
        if (useContainers)
        {
            if (strength < 1)
                test = false;
            else
                useContainers = false;
        }
        if (test && strength < (m_iNarrow > 0 ? 3 : 1))
            return 0;
    }
    // 3.
    m_iWaypointCount = 0;
    m_iRayMask = useContainers ? cSkeletonMap::kRayStart : 0;
    // 4.
    const int32_t result = narrowGoal ? FindPathFromNarrowGoal(from, to) : SearchBattlePath(from, to);
    if (result != 1)
    {
        m_iWaypointCount = 0;
        return result;
    }
    // 5.
    for (int32_t i = 0; i < m_iWaypointCount;)
    {
        // A container waypoint holds a door code in x, not a coordinate, so it splits the route
        // into runs that are smoothed apart.
        if (m_Waypoints[size_t(i)].IsContainer())
        {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j + 1 < m_iWaypointCount && !m_Waypoints[size_t(j + 1)].IsContainer())
            ++j;
        if (j > i)
            j = SmoothWaypointRun(i, j);
        i = j + 1;
    }
    for (int32_t i = 0; i < m_iWaypointCount; ++i)
    {
        sCompanyWaypoint& w = m_Waypoints[size_t(i)];
        if (w.IsContainer())
            continue;
        w.x *= 6.0f;
        w.y *= 6.0f;
        // Clearance becomes world units, less one cell: 9 gives (3 - 1) x 6 = 12.
        w.z = (w.z / 3.0f - 1.0f) * 6.0f;
    }
    return 1;
}

bool cBattlePathPlanner::FindStraightBattlePath(const cVector2f& fromWorld, const cVector2f& toWorld,
                                                float wideSize, float minSize, cBattleGrid& grid)
{
    SetThresholds(wideSize, minSize);
    Prepare(grid);
    m_iWaypointCount = 0;
    if (m_iWidth <= 0 || m_iHeight <= 0)
        return false;
    const cVector2f from = ClampToGrid(fromWorld.x / 6.0f, fromWorld.y / 6.0f);
    const cVector2f to = ClampToGrid(toWorld.x / 6.0f, toWorld.y / 6.0f);
    sEnd goal;
    goal.x = to.x;
    goal.y = to.y;
    ResetPathSearch(goal);
    int32_t clearance = 0;
    if (grid.GetAdjacencyMap().AreCellsConnected(int32_t(from.x), int32_t(from.y), int32_t(to.x), int32_t(to.y)) <=
            0 ||
        !IsStraightLineGood(from.x, from.y, to.x, to.y, clearance))
        return false;
    const float z = (float(clearance) / 3.0f - 1.0f) * 6.0f;
    // Goal first, as in a searched route, because CopyBattlePath turns the order round.
    AddWaypoint(to.x * 6.0f, to.y * 6.0f, z);
    AddWaypoint(from.x * 6.0f, from.y * 6.0f, z);
    return true;
}

void cBattlePathPlanner::CopyBattlePath(cCompanyPath& path) const
{
    path.ResizeWaypoints(m_iWaypointCount, false);
    for (int32_t i = 0; i < m_iWaypointCount; ++i)
        path.GetWaypoint(i) = m_Waypoints[size_t(m_iWaypointCount - 1 - i)];
}

// ---------------------------------------------------------------------------
// nodes and the open heap

void cBattlePathPlanner::ResetPathSearch(const sEnd& goal)
{
    // Clears the table entries the last search filled, which costs its node count and not the
    // grid's size. Keys are raw offsets, so this holds even when the grid has changed.
    for (int32_t i = 0; i < m_iNodeCount; ++i)
        if (!(m_Pool[size_t(i)].flags & kContainerNode))
            m_Table[size_t(m_Pool[size_t(i)].key)] = nullptr;
    m_iNodeCount = 0;
    m_iHeapSize = 0;
    m_iNodePathSize = 0;
    m_iContainerSlots = 0;
    if (goal.container)
    {
        const cVector2f p = PlannerOwnerWorld(goal.container);
        m_GoalWorld[0] = p.x;
        m_GoalWorld[1] = p.y;
        m_GoalCell[0] = int32_t(std::floor(p.x / 6.0f));
        m_GoalCell[1] = int32_t(std::floor(p.y / 6.0f));
    }
    else
    {
        m_GoalWorld[0] = goal.x * 6.0f;
        m_GoalWorld[1] = goal.y * 6.0f;
        m_GoalCell[0] = int32_t(std::floor(goal.x));
        m_GoalCell[1] = int32_t(std::floor(goal.y));
    }
    ++m_iGeneration;
}

float cBattlePathPlanner::Estimate(int32_t offset) const
{
    const int32_t column = offset % m_iStride - 1, row = offset / m_iStride - 1;
    return OctileLength(float(column - m_GoalCell[0]), float(row - m_GoalCell[1]));
}

float cBattlePathPlanner::EstimateContainer(const cServerBattleContainer* c) const
{
    const cVector2f p = PlannerOwnerWorld(c);
    // Divided by 6 to be comparable with Estimate, since cell and container nodes share one heap.
    return OctileLength(p.x - m_GoalWorld[0], p.y - m_GoalWorld[1]) / 6.0f;
}

cBattlePathPlanner::sNode* cBattlePathPlanner::NewNode()
{
    if (m_iNodeCount >= kMaxNodes)
        return nullptr;
    sNode* n = &m_Pool[size_t(m_iNodeCount++)];
    *n = sNode();
    return n;
}

void cBattlePathPlanner::SiftUp(int32_t i)
{
    sNode* n = m_Heap[size_t(i)];
    while (i > 0)
    {
        const int32_t parent = (i - 1) / 2;
        if (!(n->f < m_Heap[size_t(parent)]->f))
            break;
        m_Heap[size_t(i)] = m_Heap[size_t(parent)];
        i = parent;
    }
    m_Heap[size_t(i)] = n;
}

void cBattlePathPlanner::SiftDown(int32_t i)
{
    sNode* n = m_Heap[size_t(i)];
    while (true)
    {
        int32_t child = 2 * i + 1;
        if (child >= m_iHeapSize)
            break;
        if (child + 1 < m_iHeapSize && m_Heap[size_t(child + 1)]->f < m_Heap[size_t(child)]->f)
            ++child;
        if (!(m_Heap[size_t(child)]->f < n->f))
            break;
        m_Heap[size_t(i)] = m_Heap[size_t(child)];
        i = child;
    }
    m_Heap[size_t(i)] = n;
}

// The first child of a node being expanded takes its place at the heap top
// (the parent is closed); later ones are appended.
void cBattlePathPlanner::PlaceChild(sNode* parent, sNode* child)
{
    // Replacing the top saves a pop and a push. It relies on the caller expanding the node at the
    // heap top without popping it first; kClosed then tells the caller that no PopTop is due. A
    // starting node has no parent and is appended.
    if (parent && !(parent->flags & kClosed) && m_iHeapSize > 0 && m_Heap[0] == parent)
    {
        m_Heap[0] = child;
        SiftDown(0);
        parent->flags |= kClosed;
        return;
    }
    m_Heap[size_t(m_iHeapSize++)] = child;
    SiftUp(m_iHeapSize - 1);
}

void cBattlePathPlanner::PopTop(sNode* node)
{
    // Reached when expansion added no child, so the node still sits at index 0. The last entry
    // takes its place and sinks.
    m_Heap[0] = m_Heap[size_t(--m_iHeapSize)];
    if (m_iHeapSize > 0)
        SiftDown(0);
    node->flags |= kClosed;
}

cBattlePathPlanner::sNode* cBattlePathPlanner::AddCellNode(sNode* parent, int32_t offset, float cost, int32_t flags)
{
    // The first node made for a cell stays, even if a cheaper way to it turns up later, so a route
    // need not be the cheapest.
    if (m_Table[size_t(offset)])
        return nullptr;
    sNode* n = NewNode();
    if (!n)
        return nullptr;
    n->g = (parent ? parent->g : 0.0f) + cost;
    n->f = n->g + Estimate(offset);
    n->key = offset;
    n->flags = flags;
    n->parent = parent;
    m_Table[size_t(offset)] = n;
    PlaceChild(parent, n);
    return n;
}

cBattlePathPlanner::sNode* cBattlePathPlanner::AddContainerNode(sNode* parent, cServerBattleContainer* c, float cost)
{
    for (int32_t i = 0; i < m_iContainerSlots; ++i)
        if (m_ContainerSlots[size_t(i)].container == c && m_ContainerSlots[size_t(i)].generation == m_iGeneration)
            return nullptr;
    if (m_iContainerSlots >= kMaxContainers)
        return nullptr;
    sNode* n = NewNode();
    if (!n)
        return nullptr;
    sContainerSlot& slot = m_ContainerSlots[size_t(m_iContainerSlots)];
    slot.container = c;
    slot.node = n;
    slot.generation = m_iGeneration;
    n->g = (parent ? parent->g : 0.0f) + cost;
    n->f = n->g + EstimateContainer(c);
    // The key of a container node is its slot, not a grid offset, so code that uses a key must
    // know which kind of node it has.
    n->key = m_iContainerSlots++;
    n->flags = kContainerNode;
    n->parent = parent;
    PlaceChild(parent, n);
    return n;
}

// ---------------------------------------------------------------------------
// the searches

void cBattlePathPlanner::ExpandCell(sNode* node, bool narrowOnly)
{
    const int32_t p = node->key;
    const uint8_t b = m_pBytes[p];
    if (!narrowOnly && (b & m_iRayMask))
    {
        const void* owner = nullptr;
        int32_t door = 0;
        if (m_pGrid->GetSkeletonMap().FindRay(p, owner, door) && owner)
        {
            auto* c = const_cast<cServerBattleContainer*>(static_cast<const cServerBattleContainer*>(owner));
            // The door goes into the low byte of the flags, where NodeDoor and BuildPathWaypoints
            // read it once the route is known.
            node->flags |= door & 0xFF;
            float L = 0.0f;
            // With no such door the length stays 0 and the entry costs four steps. An inner point
            // at (12, 0) costs 2 + 4 steps.
            if (door >= 0 && size_t(door) < c->GetDoors().size())
            {
                const cServerBattleContainer::sDoor& d = c->GetDoors()[size_t(door)];
                L = OctileLength(d.inner[0], d.inner[1]);
            }
            AddContainerNode(node, c, (L / 6.0f + 4.0f) * kStepCost);
        }
    }
    const int32_t neighbours[4] = {p - 1, p + 1, p - m_iStride, p + m_iStride};
    // From good ground the search steps onto good neighbours alone and does not walk back into
    // narrow places. A narrow start can therefore be left going forward, while a narrow goal has
    // to be searched from its own end first.
    if (!narrowOnly && IsGood(b))
    {
        for (int32_t q : neighbours)
            if (IsGood(m_pBytes[q]))
                AddCellNode(node, q, kStepCost, 0);
        return;
    }
    // Off the skeleton in a narrow place: climb the clearance where possible.
    for (int32_t q : neighbours)
        if (IsPassable(m_pBytes[q]))
            AddCellNode(node, q, m_pBytes[q] < b ? kDownhillCost : kStepCost, 0);
}

void cBattlePathPlanner::ExpandContainer(sNode* node)
{
    cServerBattleContainer* c = ContainerOfKey(node->key);
    const cVector2f here = PlannerOwnerWorld(c);
    for (const cServerBattleContainer::sLink& link : c->GetLinks())
    {
        if (!link.usable || !link.other)
            continue;
        const cVector2f there = PlannerOwnerWorld(link.other);
        AddContainerNode(node, link.other, OctileLength(there.x - here.x, there.y - here.y) / 6.0f * kStepCost);
    }
    if (!c->AreDoorsUsable())
        return;
    const std::vector<cServerBattleContainer::sDoor>& doors = c->GetDoors();
    for (size_t u = 0; u < doors.size(); ++u)
    {
        float outer[2];
        c->GetDoorOuterPoint(int32_t(u), outer);
        const float cx = std::floor(outer[0] / 6.0f), cy = std::floor(outer[1] / 6.0f);
        if (cx < 0.0f || cy < 0.0f || cx >= float(m_iWidth) || cy >= float(m_iHeight))
            continue;
        const int32_t q = CellOffset(cx, cy);
        if (m_Table[size_t(q)])
            continue;
        const float cost = (OctileLength(doors[u].outer[0], doors[u].outer[1]) / 6.0f + 4.0f) * kStepCost;
        AddCellNode(node, q, cost, int32_t(u) & 0xFF);
    }
}

bool cBattlePathPlanner::IsGoalNode(const sNode* n, const sEnd& goal, int32_t goalKey) const
{
    // Container nodes are matched by pointer because their key is a slot; the flag test on cells
    // keeps slot 43 from passing for offset 43.
    if (goal.container)
        return (n->flags & kContainerNode) && ContainerOfKey(n->key) == goal.container;
    return !(n->flags & kContainerNode) && n->key == goalKey;
}

void cBattlePathPlanner::CollectNodePath(sNode* last)
{
    // Follows the parents, so index 0 is the node the search ended on and the last one is where it
    // began.
    m_iNodePathSize = 0;
    for (sNode* n = last; n && m_iNodePathSize < kMaxNodes; n = n->parent)
        m_NodePath[size_t(m_iNodePathSize++)] = n;
}

// A best-first search on the cost so far plus the estimate, run from start to goal. It appends to
// the waypoints already there, which FindPathFromNarrowGoal relies on, and leaves its own part
// goal first.
int32_t cBattlePathPlanner::SearchBattlePath(const sEnd& from, const sEnd& to)
{
    // 1.
    ResetPathSearch(to);
    if (!from.container && !to.container)
    {
        int32_t clearance = 0;
        if (IsStraightLineGood(from.x, from.y, to.x, to.y, clearance))
            return MakeStraightPath(from, to, clearance);
    }
    // 2.
    if (FreeNodes() <= 0)
        return -1;
    if (from.container)
        AddContainerNode(nullptr, from.container, 0.0f);
    else
        AddCellNode(nullptr, CellOffset(from.x, from.y), 0.0f, 0);
    // 3.
    const int32_t goalKey = to.container ? -1 : CellOffset(to.x, to.y);
    // 4.
    while (m_iHeapSize > 0 && FreeNodes() >= 4)
    {
        // The top is read but left in the heap, so that PlaceChild can replace it. The loop asks
        // for four free nodes because a cell has up to four neighbours to add.
        sNode* top = m_Heap[0];
        if (IsGoalNode(top, to, goalKey))
        {
            m_fLastCost = top->g;
            CollectNodePath(top);
            return BuildPathWaypoints(to, from) ? 1 : -1;
        }
        // 5. and 6.
        if (top->flags & kContainerNode)
            ExpandContainer(top);
        else
            ExpandCell(top, false);
        if (!(top->flags & kClosed))
            PopTop(top);
    }
    // Either the heap ran empty or fewer than four nodes were left.
    return 0;
}

// Searches backward from a narrow goal, with the start as the target of the estimate. It gives 1
// when it meets the start, 2 when it stops elsewhere at `reached`, and -1 for want of nodes.
int32_t cBattlePathPlanner::SearchTowardGoodGround(const sEnd& from, const sEnd& to, sNode*& reached)
{
    ResetPathSearch(from);
    reached = nullptr;
    if (FreeNodes() <= 0)
        return -1;
    AddCellNode(nullptr, CellOffset(to.x, to.y), 0.0f, 0);
    const int32_t goalKey = from.container ? -1 : CellOffset(from.x, from.y);
    while (m_iHeapSize > 0)
    {
        if (FreeNodes() < 4)
            return -1;
        sNode* top = m_Heap[0];
        reached = top;
        if (top->key == goalKey)
            return 1;
        if (IsGood(m_pBytes[top->key]))
            return 2;
        ExpandCell(top, true);
        if (!(top->flags & kClosed))
            PopTop(top);
    }
    return reached ? 2 : 0;
}

// Joins two searches: one backward from the goal to good ground, then the normal one from the
// start to that joint. If the first already meets the start, it is the whole route.
int32_t cBattlePathPlanner::FindPathFromNarrowGoal(const sEnd& from, const sEnd& to)
{
    // 1.
    sNode* reached = nullptr;
    const int32_t found = SearchTowardGoodGround(from, to, reached);
    if (found == -1)
        return -1;
    if (!reached)
        return 0;
    // 2.
    CollectNodePath(reached);
    const cVector2f centre = CellCentre(reached->key);
    sEnd first;
    if (found == 1)
        first = from;
    else
    {
        first.x = centre.x;
        first.y = centre.y;
    }
    if (!BuildPathWaypoints(first, to))
        return -1;
    // The first search ran backward, so its waypoints come out start first and are turned to goal
    // first like the others.
    std::reverse(m_Waypoints, m_Waypoints + m_iWaypointCount);
    if (found == 1)
        return 1;
    // 3.
    --m_iWaypointCount;
    // The joint was dropped because the second search begins by adding the same point as its goal.
    // SearchBattlePath resets the nodes but not the waypoints, so its part lands from index
    // `joined` on.
    const int32_t joined = m_iWaypointCount;
    const int32_t result = SearchBattlePath(from, first);
    if (result != 1)
        return result == 2 ? -1 : result;
    // The narrow stretch takes the clearance value of the waypoint at the joint.
    if (joined < m_iWaypointCount)
        for (int32_t i = 0; i < joined; ++i)
            m_Waypoints[size_t(i)].z = m_Waypoints[size_t(joined)].z;
    // 4.
    return 1;
}

int32_t cBattlePathPlanner::MakeStraightPath(const sEnd& from, const sEnd& to, int32_t clearance)
{
    if (!AddWaypoint(to.x, to.y, float(clearance)) || !AddWaypoint(from.x, from.y, float(clearance)))
        return -1;
    return 1;
}

// ---------------------------------------------------------------------------
// waypoints

bool cBattlePathPlanner::AddWaypoint(float x, float y, float z)
{
    return InsertWaypoint(m_iWaypointCount, x, y, z);
}

bool cBattlePathPlanner::InsertWaypoint(int32_t at, float x, float y, float z)
{
    if (m_iWaypointCount >= kMaxWaypoints)
        return false;
    std::copy_backward(m_Waypoints + at, m_Waypoints + m_iWaypointCount, m_Waypoints + m_iWaypointCount + 1);
    m_Waypoints[size_t(at)] = sCompanyWaypoint{x, y, z, nullptr};
    ++m_iWaypointCount;
    return true;
}

void cBattlePathPlanner::EraseWaypoints(int32_t from, int32_t to)
{
    if (to <= from)
        return;
    std::copy(m_Waypoints + to, m_Waypoints + m_iWaypointCount, m_Waypoints + from);
    m_iWaypointCount -= to - from;
}

int32_t cBattlePathPlanner::NodeDoor(int32_t k) const
{
    // The neighbour toward the goal comes first: ExpandContainer stored in it the door the route
    // leaves by. Otherwise the neighbour toward the start, with the door of its ray, decides.
    // Between two containers there is no door, hence -1.
    if (k > 0 && !(m_NodePath[size_t(k - 1)]->flags & kContainerNode))
        return m_NodePath[size_t(k - 1)]->flags & 0xFF;
    if (k + 1 < m_iNodePathSize && !(m_NodePath[size_t(k + 1)]->flags & kContainerNode))
        return m_NodePath[size_t(k + 1)]->flags & 0xFF;
    return -1;
}

bool cBattlePathPlanner::MakeContainerWaypoint(int32_t k)
{
    if (m_iWaypointCount >= kMaxWaypoints)
        return false;
    sCompanyWaypoint& w = m_Waypoints[size_t(m_iWaypointCount++)];
    // The door is coded as -2 - door: door 0 becomes -2, door 3 becomes -5, and no door -1.
    w = sCompanyWaypoint{-2.0f - float(NodeDoor(k)), 0.0f, 10.0f, ContainerOfKey(m_NodePath[size_t(k)]->key)};
    return true;
}

// Cuts the node path at container nodes and hands each stretch of cells to SimplifyNodeRun.
// `first` and `last` are the exact end points, used in place of the centres of the outermost
// cells.
bool cBattlePathPlanner::BuildPathWaypoints(const sEnd& first, const sEnd& last)
{
    cVector2f runFirst(first.x, first.y);
    for (int32_t k = 0; k < m_iNodePathSize;)
    {
        if (m_NodePath[size_t(k)]->flags & kContainerNode)
        {
            if (!MakeContainerWaypoint(k))
                return false;
            // The run toward the start ends at the inner point of the door
            // the route came in by: the ray's door of the cell node after
            // this one when there is one, else the waypoint's own door.
            sCompanyWaypoint entry = m_Waypoints[size_t(m_iWaypointCount - 1)];
            if (k + 1 < m_iNodePathSize && !(m_NodePath[size_t(k + 1)]->flags & kContainerNode))
                entry.x = -2.0f - float(m_NodePath[size_t(k + 1)]->flags & 0xFF);
            const cVector2f inner = GetDoorInnerPoint(entry);
            runFirst = ClampToGrid(inner.x / 6.0f, inner.y / 6.0f);
            ++k;
            continue;
        }
        const int32_t i0 = k;
        while (k + 1 < m_iNodePathSize && !(m_NodePath[size_t(k + 1)]->flags & kContainerNode))
            ++k;
        const int32_t i1 = k;
        cVector2f runLast(last.x, last.y);
        if (i1 + 1 < m_iNodePathSize)
        {
            // A throwaway waypoint, built to ask GetDoorOuterPoint for the door at which this run
            // meets the next container in the list.
            sCompanyWaypoint next{-2.0f - float(NodeDoor(i1 + 1)), 0.0f, 10.0f,
                                  ContainerOfKey(m_NodePath[size_t(i1 + 1)]->key)};
            const cVector2f outer = GetDoorOuterPoint(next);
            runLast = ClampToGrid(outer.x / 6.0f, outer.y / 6.0f);
        }
        if (IsGood(m_pBytes[m_NodePath[size_t(i1)]->key]))
        {
            if (!SimplifyNodeRun(i0, i1, runFirst, runLast, false))
                return false;
        }
        else
        {
            // The far end of the run is narrow, so look back for the last good node. With nodes 0
            // to 9 and g at 6, nodes 0 to 6 are simplified at the normal threshold and 6 to 9 at a
            // recomputed one.
            int32_t g = i1;
            while (g >= i0 && !IsGood(m_pBytes[m_NodePath[size_t(g)]->key]))
                --g;
            if (g < i0)
            {
                if (!SimplifyNodeRun(i0, i1, runFirst, runLast, true))
                    return false;
            }
            else
            {
                const cVector2f centre = CellCentre(m_NodePath[size_t(g)]->key);
                if (!SimplifyNodeRun(i0, g, runFirst, centre, false))
                    return false;
                --m_iWaypointCount;
                if (!SimplifyNodeRun(g, i1, centre, runLast, true))
                    return false;
            }
        }
        k = i1 + 1;
    }
    return true;
}

bool cBattlePathPlanner::SimplifyNodeRun(int32_t i0, int32_t i1, cVector2f firstPoint, cVector2f lastPoint,
                                         bool recompute)
{
    // m_iWide is shared with the line tests, so it is changed for this run and put back at the
    // end. Failures travel through `ok` for that reason instead of returning early.
    const int32_t savedWide = m_iWide;
    if (recompute)
    {
        int32_t lowest = cSkeletonMap::kMaxClearance;
        for (int32_t k = i0; k <= i1; ++k)
        {
            const int32_t c = m_pBytes[m_NodePath[size_t(k)]->key] & 0x3F;
            if (c > m_iNarrow)
                lowest = std::min(lowest, c);
        }
        // Just below the lowest usable clearance on the run, so that its cells pass as wide: 7, 9
        // and 12 with m_iNarrow 6 give 6.
        m_iWide = lowest - 1;
    }
    auto pointOf = [&](int32_t k) { return k == i1 ? lastPoint : CellCentre(m_NodePath[size_t(k)]->key); };
    bool ok = true;
    cVector2f current = firstPoint;
    int32_t index = i0;
    int32_t lastClearance = cSkeletonMap::kMaxClearance;
    if (index == i1)
    {
        int32_t c = 0;
        if (IsStraightLineGood(current.x, current.y, lastPoint.x, lastPoint.y, c))
            lastClearance = c;
        ok = AddWaypoint(current.x, current.y, float(lastClearance));
    }
    while (ok && index < i1)
    {
        // The farthest node seen in a straight good line from here.
        int32_t lo = index + 1, hi = i1, best = -1, bestClearance = cSkeletonMap::kMaxClearance;
        // A binary search, which takes a blocked line to one node as ruling out those beyond it.
        // From node 0 with i1 8 it tries 4 first, then 6 if that line is good, or 2 if not.
        while (lo <= hi)
        {
            const int32_t mid = (lo + hi) / 2;
            const cVector2f p = pointOf(mid);
            int32_t c = 0;
            if (IsStraightLineGood(current.x, current.y, p.x, p.y, c))
            {
                best = mid;
                bestClearance = c;
                lo = mid + 1;
            }
            else
                hi = mid - 1;
        }
        // No line is good: go on to the neighbouring node so the loop still advances, with the
        // clearance left at its maximum.
        if (best < 0)
            best = index + 1;
        // The z of a waypoint tells the clearance of the leg to the next one in the list.
        ok = AddWaypoint(current.x, current.y, float(bestClearance));
        lastClearance = bestClearance;
        current = pointOf(best);
        index = best;
    }
    if (ok)
        ok = AddWaypoint(lastPoint.x, lastPoint.y, float(lastClearance));
    m_iWide = savedWide;
    return ok;
}

bool cBattlePathPlanner::IsStraightLineGood(float x0, float y0, float x1, float y1, int32_t& clearance)
{
    const int32_t p0 = CellOffset(x0, y0), p1 = CellOffset(x1, y1);
    const uint8_t b0 = m_pBytes[p0], b1 = m_pBytes[p1];
    if (!IsGood(b0) || !IsGood(b1))
        return false;
    // Written before the line is walked, so callers may use the value only when the result is
    // true.
    clearance = b0 & 0x3F;
    if (p0 == p1)
        return true;
    unsigned char* origin = m_pBytes + m_iStride + 1;
    cGoodLineCast cast(m_iWide, clearance > m_iWide, clearance);
    unsigned char* stop =
        cRaycaster<unsigned char>::Walk(cast, cVector2f(x0, y0), cVector2f(x1, y1), origin, m_iStride);
    if (stop != m_pBytes + p1 || cast.m_bFailed)
        return false;
    clearance = cast.m_iClearance;
    return true;
}

// ---------------------------------------------------------------------------
// smoothing

int32_t cBattlePathPlanner::WaypointOffset(int32_t i) const
{
    const sCompanyWaypoint& w = m_Waypoints[size_t(i)];
    const cVector2f p = ClampToGrid(w.x, w.y);
    return CellOffset(p.x, p.y);
}

bool cBattlePathPlanner::IsMonotonic(int32_t from, int32_t to)
{
    unsigned char* origin = m_pBytes + m_iStride + 1;
    const sCompanyWaypoint &a = m_Waypoints[size_t(from)], &b = m_Waypoints[size_t(to)];
    const cVector2f pa = ClampToGrid(a.x, a.y), pb = ClampToGrid(b.x, b.y);
    // The cast keeps the end cell's byte in m_SavedEnd. It has to go back into the grid straight
    // after the walk, whatever the outcome, because later searches read the same bytes.
    cMonotonicIncreasingCast cast;
    unsigned char* stop = cRaycaster<unsigned char>::Walk(cast, pa, pb, origin, m_iStride);
    *cast.m_pEndCell = cast.m_SavedEnd;
    return stop == cast.m_pEndCell && (cast.m_SavedEnd & 0x3F) >= cast.m_iLevel;
}

// Casts across the cells from waypoint `from` toward `to`: the cell it stopped
// at before the end (offset, -1 when it reached the end) and the lowest
// skeleton clearance it met.
int32_t cBattlePathPlanner::CrossingStop(int32_t from, int32_t to, int32_t& lowest, bool& onSkeleton)
{
    unsigned char* origin = m_pBytes + m_iStride + 1;
    const sCompanyWaypoint &a = m_Waypoints[size_t(from)], &b = m_Waypoints[size_t(to)];
    const cVector2f pa = ClampToGrid(a.x, a.y), pb = ClampToGrid(b.x, b.y);
    cSkelTileCrossingCast cast;
    unsigned char* stop = cRaycaster<unsigned char>::Walk(cast, pa, pb, origin, m_iStride);
    lowest = cast.m_iLowest;
    onSkeleton = cast.m_bOnSkeleton;
    if (stop == cast.m_pEndCell)
        return -1;
    return int32_t(stop - m_pBytes);
}

// Works on waypoints i0 to i1 in cells and returns the new index of the last one. At a narrow end
// it first drops waypoints that a monotonic line makes needless, then adds one where a leg crosses
// tighter ground.
int32_t cBattlePathPlanner::SmoothWaypointRun(int32_t i0, int32_t i1)
{
    auto differ = [&](int32_t a, int32_t b) {
        return m_Waypoints[size_t(a)].x != m_Waypoints[size_t(b)].x ||
               m_Waypoints[size_t(a)].y != m_Waypoints[size_t(b)].y;
    };
    // 1. The end waypoint in a narrow place.
    if ((m_pBytes[WaypointOffset(i1)] & 0x3F) <= m_iWide)
    {
        // After each removal i1 becomes i + 1, so the next i is again two before it. In a run 0 to
        // 4, a good line from 4 to 2 removes 3, the end becomes 3 and waypoint 1 is tried.
        for (int32_t i = i1 - 2; i >= i0 && i1 - i0 >= 2; --i)
        {
            if (!IsMonotonic(i1, i))
                continue;
            // Read before the erase, which overwrites that slot; the end takes over the clearance
            // of the first waypoint removed.
            const float z = m_Waypoints[size_t(i + 1)].z;
            EraseWaypoints(i + 1, i1);
            i1 = i + 1;
            m_Waypoints[size_t(i1)].z = z;
        }
        for (int32_t i = i1 - 1; i >= i0; --i)
        {
            if (!differ(i, i + 1))
                continue;
            int32_t lowest = 0;
            bool onSkeleton = false;
            const int32_t stop = CrossingStop(i + 1, i, lowest, onSkeleton);
            const float z = m_Waypoints[size_t(i)].z;
            // A waypoint is added where the leg is tighter than its z claims, or as tight and on
            // the skeleton.
            if (stop < 0 || !(float(lowest) < z || (float(lowest) == z && onSkeleton)))
                continue;
            // A stop in the cell of either end would add nothing and, as waypoint i is tried again
            // after an insertion, could repeat without end.
            if (stop == WaypointOffset(i) || stop == WaypointOffset(i + 1))
                continue;
            const cVector2f c = CellCentre(stop);
            if (!InsertWaypoint(i + 1, c.x, c.y, float(lowest)))
                break;
            ++i1;
            ++i;  // waypoint i again, against the inserted one
        }
    }
    // 2. The start waypoint in a narrow place.
    if ((m_pBytes[WaypointOffset(i0)] & 0x3F) <= m_iWide)
    {
        for (int32_t j = i0 + 2; j <= i1;)
        {
            if (!IsMonotonic(i0, j))
            {
                ++j;
                continue;
            }
            EraseWaypoints(i0 + 1, j);
            // Waypoints i0 + 1 to j - 1 are gone: with i0 0, i1 4 and j 3, the run now ends at 2.
            // The test then starts over from i0 + 2.
            i1 -= j - i0 - 1;
            m_Waypoints[size_t(i0)].z = m_Waypoints[size_t(i0 + 1)].z;
            j = i0 + 2;
            if (i1 - i0 < 2)
                break;
        }
        for (int32_t i = i0; i < i1; ++i)
        {
            if (!differ(i, i + 1))
                continue;
            int32_t lowest = 0;
            bool onSkeleton = false;
            const int32_t stop = CrossingStop(i, i + 1, lowest, onSkeleton);
            const float z = m_Waypoints[size_t(i)].z;
            if (stop < 0 || !(float(lowest) < z || (float(lowest) == z && onSkeleton)))
                continue;
            if (stop == WaypointOffset(i) || stop == WaypointOffset(i + 1))
                continue;
            // Going forward, the values are shared out differently: waypoint i gets the lowest
            // clearance and the new one takes the z of the waypoint after it. The loop then goes
            // on from the new one.
            const float oldZ = m_Waypoints[size_t(i + 1)].z;
            const cVector2f c = CellCentre(stop);
            if (!InsertWaypoint(i + 1, c.x, c.y, oldZ))
                break;
            m_Waypoints[size_t(i)].z = float(lowest);
            ++i1;
        }
    }
    // 3. Pairs on the skeleton move to the side of their cells (or to the
    // border they share) where a twin ridge runs beside them.
    for (int32_t i = i0; i < i1; ++i)
    {
        sCompanyWaypoint &a = m_Waypoints[size_t(i)], &b = m_Waypoints[size_t(i + 1)];
        // These offsets stay valid through both axes, since the shifts to .01 and .99 do not leave
        // the cell.
        const int32_t pa = WaypointOffset(i), pb = WaypointOffset(i + 1);
        if (!(m_pBytes[pa] & 0x80) || !(m_pBytes[pb] & 0x80))
            continue;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            const int32_t step = axis == 0 ? 1 : m_iStride;
            float& va = axis == 0 ? a.x : a.y;
            float& vb = axis == 0 ? b.x : b.y;
            const float ca = std::floor(va), cb = std::floor(vb);
            if (ca == cb)
            {
                // An equal byte on the same side of both cells marks the twin. Two points in
                // column 12 with the twin in 13 move to 12.99, and 3 more clearance widens the leg
                // by one cell, 6 world units.
                if (m_pBytes[pa + step] == m_pBytes[pa] && m_pBytes[pb + step] == m_pBytes[pb])
                {
                    va = ca + 0.99f;
                    vb = cb + 0.99f;
                    a.z += 3.0f;
                }
                else if (m_pBytes[pa - step] == m_pBytes[pa] && m_pBytes[pb - step] == m_pBytes[pb])
                {
                    va = ca + 0.01f;
                    vb = cb + 0.01f;
                    a.z += 3.0f;
                }
            }
            else if (std::fabs(ca - cb) == 1.0f)
            {
                // The lower cell's higher neighbour and the higher cell's
                // lower neighbour.
                const bool aLow = ca < cb;
                const int32_t pLow = aLow ? pa : pb, pHigh = aLow ? pb : pa;
                // Points in columns 4 and 5 move to 4.99 and 5.01 and so meet at their shared
                // border.
                if (m_pBytes[pLow + step] == m_pBytes[pLow] && m_pBytes[pHigh - step] == m_pBytes[pHigh])
                {
                    float& vLow = aLow ? va : vb;
                    float& vHigh = aLow ? vb : va;
                    vLow = std::floor(vLow) + 0.99f;
                    vHigh = std::floor(vHigh) + 0.01f;
                    a.z += 3.0f;
                }
            }
        }
    }
    return i1;
}
