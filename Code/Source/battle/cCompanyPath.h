// A company's path: where it leads (a point or an object) and the polyline of
// waypoints the path planner produced, start first, with the geometric
// queries companies and unit AIs make on it while they move.
//
// An ordinary waypoint has x >= 0: (x, y) is a world point and z the free
// half-width of the corridor of the leg that ends there (segment i - 1 for
// waypoint i). A container waypoint has x < 0: x = -2 - door index (-1 when
// no door is known), its container in `container`, z = 10. Segment i runs
// from waypoint i to waypoint i + 1.
#pragma once

#include <cstdint>
#include <memory>

#include "core/cFixed.h"
#include "core/cVector2f.h"

class cServerBattleContainer;
class cServerBattleGameObject;
class cServerBattleOrder;
class cServerBattleOrderQueue;

struct sCompanyWaypoint
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    cServerBattleContainer* container = nullptr;  // container waypoints only

    bool IsContainer() const { return x < 0.0f; }
    // The door number of a container waypoint (-1 for none).
    int32_t DoorIndex() const { return -int32_t(x + 2.0f); }
};

// The outer and inner point (world units) of the door of a container
// waypoint, turned by the owner's facing and moved to its position.
cVector2f GetDoorOuterPoint(const sCompanyWaypoint& w);
cVector2f GetDoorInnerPoint(const sCompanyWaypoint& w);

class cCompanyPath
{
public:
    using sWaypoint = sCompanyWaypoint;

    cCompanyPath() = default;
    cCompanyPath(const cCompanyPath&) = delete;
    cCompanyPath& operator=(const cCompanyPath&) = delete;

    bool HasDestination() const { return m_bHasDestination; }
    // Where the path leads: a point, or an object (a container, a building).
    const float* GetDestination() const { return m_Destination; }
    cServerBattleGameObject* GetTargetObject() const { return m_pTargetObject; }
    void SetDestination(const float point[2], cServerBattleGameObject* object)
    {
        m_bHasDestination = true;
        m_Destination[0] = point[0];
        m_Destination[1] = point[1];
        m_pTargetObject = object;
    }
    // No destination, no waypoints (the storage is kept); the grid revision
    // it was planned on is forgotten.
    void Clear()
    {
        m_bHasDestination = false;
        m_pTargetObject = nullptr;
        ResizeWaypoints(0, false);
        m_iGridRevision = -1;
    }
    int32_t GetGridRevision() const { return m_iGridRevision; }
    void SetGridRevision(int32_t revision) { m_iGridRevision = revision; }

    // ---- the waypoint array
    int32_t GetWaypointCount() const { return m_iCount > 0 ? m_iCount : 0; }
    sWaypoint* GetWaypointData() { return m_pItems.get(); }
    const sWaypoint* GetWaypointData() const { return m_pItems.get(); }
    sWaypoint& GetWaypoint(int32_t i) { return m_pItems[size_t(i)]; }
    const sWaypoint& GetWaypoint(int32_t i) const { return m_pItems[size_t(i)]; }
    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t m_iGrowStep = 8;
    // Sets the count to n. Growing past the capacity takes new storage of
    // n + grow step; shrinking with `shrink` takes smaller storage when more
    // than the grow step would be left over, and n <= 0 with `shrink` frees
    // it. The storage given up is returned (null when it was kept).
    std::unique_ptr<sWaypoint[]> ResizeWaypoints(int32_t n, bool shrink);

    // ---- following
    // An ordinary waypoint's point; a container waypoint's owner position.
    cVector2f GetWaypointPosition(int32_t i) const;
    cVector2f GetSegmentVector(int32_t i) const;
    cFixed GetSegmentAngle(int32_t i) const;
    // The squared distance of the point from segment i.
    float GetSegmentDistanceSq(int32_t i, const cVector2f& point) const;
    // The segment from `first` on nearest to the point (the first of equals),
    // or the one after it when the point lies at or beyond its end.
    int32_t FindNearestSegment(int32_t first, const cVector2f& point) const;
    // The point kept within the corridor of segment i: its half-width is the
    // smaller of halfWidth and the z of the waypoint ending the segment, less
    // the margin.
    cVector2f ClampToCorridor(const cVector2f& point, int32_t i, float halfWidth, float margin) const;
    // Where the path passes the container, scanning from the goal back: the
    // container (doorIndex set to the door it is left by when the next
    // waypoint is ordinary), the next container when it is followed by
    // another container waypoint, null when it is not on the path.
    cServerBattleContainer* FindContainerWaypoint(const cServerBattleContainer* container,
                                                  int32_t& doorIndex) const;
    // Where a follower stands: `along` (negative = behind) and `across` from
    // the point P on segment i, walking back along the path round its corners.
    cVector2f PlaceBehind(const cVector2f& point, float along, float across, int32_t i) const;

    // ---- company movement: the points the path markers show, the
    // destination of a path that has waypoints, then the target point of
    // every queued order that has one.
    class Iterator
    {
    public:
        Iterator(const cCompanyPath& path, const cServerBattleOrderQueue* orders);
        // The next point; false after the last.
        bool Next(float out[2]);

    private:
        const cCompanyPath* m_pPath;
        const cServerBattleOrder* m_pOrder;
        bool m_bDestinationDone = false;
    };

private:
    bool m_bHasDestination = false;
    float m_Destination[2] = {0.0f, 0.0f};
    cServerBattleGameObject* m_pTargetObject = nullptr;
    std::unique_ptr<sWaypoint[]> m_pItems;
    int32_t m_iCount = 0;
    int32_t m_iCapacity = 0;
    int32_t m_iGridRevision = -1;
};
