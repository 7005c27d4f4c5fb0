// The battle path planner. A best-first search over the cells of the
// clearance and skeleton map that keeps to the skeleton or to wide open
// ground, can pass through opened containers (castle components, siege
// towers) whose doors are joined to the network by skeleton rays, and returns
// a short polyline of waypoints; each carries the free half-width of the
// corridor of its leg. Runs of waypoints are thinned with straight-line tests
// and corrected with ray casts.
//
// One planner with fixed working storage serves every request on the main
// thread; nothing but the storage outlives a request. The node table is sized
// from the largest grid planned on so far (taken before a search, never
// during one).
#pragma once

#include <cstdint>
#include <vector>

#include "battle/cCompanyPath.h"
#include "core/cVector2f.h"

class cBattleGrid;
class cServerBattleContainer;

// One end of a request: a world point, or a container (point unused).
struct sBattlePathEnd
{
    cVector2f point;
    cServerBattleContainer* container = nullptr;

    static sBattlePathEnd Point(float x, float y) { return {cVector2f(x, y), nullptr}; }
    static sBattlePathEnd Container(cServerBattleContainer* c) { return {cVector2f(-1.0f, 0.0f), c}; }
    bool IsContainer() const { return container != nullptr; }
};

// 1 a path is in the waypoint buffer, 0 no path, -1 out of node storage.
// wideSize: the formation's clearance radius; minSize: 4 for siege towers and
// trebuchets, 0 otherwise; useContainers for foot companies.
int32_t FindBattlePath(const sBattlePathEnd& from, const sBattlePathEnd& to, float wideSize, float minSize,
                       bool useContainers, cBattleGrid& grid);
// The two-point path when the straight line between the world points is good
// all the way (and the adjacency map has their cells connected).
bool FindStraightBattlePath(const cVector2f& from, const cVector2f& to, float wideSize, float minSize,
                            cBattleGrid& grid);
// The last path found, copied into the company path start first.
void CopyBattlePath(cCompanyPath& path);

class cBattlePathPlanner
{
public:
    static constexpr int32_t kMaxNodes = 16384;
    static constexpr int32_t kMaxWaypoints = 128;
    static constexpr int32_t kMaxContainers = 512;
    static constexpr float kStepCost = 0.15f;
    static constexpr float kDownhillCost = 1.5f;
    static constexpr int32_t kContainerNode = 0x4000;
    static constexpr int32_t kClosed = 0x8000;

    struct sNode
    {
        float g = 0.0f, f = 0.0f;
        int32_t key = 0;  // a cell offset, or the container's slot for a container node
        int32_t flags = 0;
        sNode* parent = nullptr;
    };

    // The one planner of the program.
    static cBattlePathPlanner& Get();
    cBattlePathPlanner();

    int32_t FindBattlePath(const sBattlePathEnd& from, const sBattlePathEnd& to, float wideSize, float minSize,
                           bool useContainers, cBattleGrid& grid);
    bool FindStraightBattlePath(const cVector2f& from, const cVector2f& to, float wideSize, float minSize,
                                cBattleGrid& grid);
    void CopyBattlePath(cCompanyPath& path) const;

    // The waypoint buffer of the last request, goal first.
    int32_t GetWaypointCount() const { return m_iWaypointCount; }
    const sCompanyWaypoint& GetWaypoint(int32_t i) const { return m_Waypoints[size_t(i)]; }
    int32_t GetWideThreshold() const { return m_iWide; }
    int32_t GetNarrowThreshold() const { return m_iNarrow; }
    // The total cost (g) of the goal node of the last search, -1 when none.
    float GetLastPathCost() const { return m_fLastCost; }

private:
    // Point ends are in cells inside the search.
    struct sEnd
    {
        float x = 0.0f, y = 0.0f;
        cServerBattleContainer* container = nullptr;
    };

    void SetThresholds(float wideSize, float minSize);
    void Prepare(cBattleGrid& grid);
    void ResetPathSearch(const sEnd& goal);
    float Estimate(int32_t offset) const;
    float EstimateContainer(const cServerBattleContainer* c) const;
    sNode* AddCellNode(sNode* parent, int32_t offset, float cost, int32_t flags);
    sNode* AddContainerNode(sNode* parent, cServerBattleContainer* c, float cost);
    sNode* NewNode();
    void PlaceChild(sNode* parent, sNode* child);
    void PopTop(sNode* node);
    void SiftUp(int32_t i);
    void SiftDown(int32_t i);
    int32_t FreeNodes() const { return kMaxNodes - m_iNodeCount; }

    int32_t SearchBattlePath(const sEnd& from, const sEnd& to);
    int32_t FindPathFromNarrowGoal(const sEnd& from, const sEnd& to);
    int32_t SearchTowardGoodGround(const sEnd& from, const sEnd& to, sNode*& reached);
    void ExpandCell(sNode* node, bool narrowOnly);
    void ExpandContainer(sNode* node);
    void CollectNodePath(sNode* last);
    bool BuildPathWaypoints(const sEnd& first, const sEnd& last);
    bool MakeContainerWaypoint(int32_t k);
    // The door a container node of the node path was left or entered by.
    int32_t NodeDoor(int32_t k) const;
    bool SimplifyNodeRun(int32_t i0, int32_t i1, cVector2f firstPoint, cVector2f lastPoint, bool recompute);
    bool IsStraightLineGood(float x0, float y0, float x1, float y1, int32_t& clearance);
    int32_t MakeStraightPath(const sEnd& from, const sEnd& to, int32_t clearance);
    // Smooths waypoints i0..i1 of the buffer; the run's new last index.
    int32_t SmoothWaypointRun(int32_t i0, int32_t i1);
    int32_t WaypointOffset(int32_t i) const;
    bool IsMonotonic(int32_t from, int32_t to);
    int32_t CrossingStop(int32_t from, int32_t to, int32_t& lowest, bool& onSkeleton);
    bool AddWaypoint(float x, float y, float z);
    bool InsertWaypoint(int32_t at, float x, float y, float z);
    void EraseWaypoints(int32_t from, int32_t to);

    bool IsGood(uint8_t b) const { return int32_t(b) > m_iWide && (b & 0x3F) > m_iNarrow; }
    bool IsPassable(uint8_t b) const { return (b & 0x3F) > m_iNarrow; }
    int32_t CellOffset(float x, float y) const;
    cVector2f ClampToGrid(float x, float y) const;
    bool IsGoalNode(const sNode* n, const sEnd& goal, int32_t goalKey) const;
    cVector2f CellCentre(int32_t offset) const;
    cServerBattleContainer* ContainerOfKey(int32_t key) const { return m_ContainerSlots[size_t(key)].container; }

    // storage
    std::vector<sNode> m_Pool;
    int32_t m_iNodeCount = 0;
    std::vector<sNode*> m_Table;  // one entry per bordered cell
    std::vector<sNode*> m_Heap;
    int32_t m_iHeapSize = 0;
    std::vector<sNode*> m_NodePath;
    int32_t m_iNodePathSize = 0;
    sCompanyWaypoint m_Waypoints[kMaxWaypoints];
    int32_t m_iWaypointCount = 0;
    // The containers that got a node in the current generation.
    struct sContainerSlot
    {
        cServerBattleContainer* container = nullptr;
        sNode* node = nullptr;
        int32_t generation = 0;
    };
    std::vector<sContainerSlot> m_ContainerSlots;
    int32_t m_iContainerSlots = 0;

    int32_t m_iWide = 0, m_iNarrow = 0;
    float m_GoalWorld[2] = {0.0f, 0.0f};
    int32_t m_GoalCell[2] = {0, 0};
    uint8_t m_iRayMask = 0;
    int32_t m_iGeneration = 0;
    float m_fLastCost = -1.0f;

    cBattleGrid* m_pGrid = nullptr;
    uint8_t* m_pBytes = nullptr;
    int32_t m_iStride = 0;
    int32_t m_iWidth = 0, m_iHeight = 0;
};
