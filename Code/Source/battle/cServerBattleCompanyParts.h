// The formation and the path a company of a tactical battle is created with.
// The formation (its kinds, slots and layouts) has its own header; the path
// knows its destination (a point or an object) and its waypoints. Path
// planning and path following build on it.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/cServerBattleFormation.h"

class cServerBattleGameObject;
class cServerBattleOrder;
class cServerBattleOrderQueue;
class cServerBattleUnit;

class cCompanyPath
{
public:
    struct sWaypoint
    {
        float x = 0.0f, y = 0.0f;
        // The free half width of the corridor of the leg that ends here.
        float z = 0.0f;
    };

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
    // No destination, no waypoints; the grid revision it was planned on is
    // forgotten.
    void Clear()
    {
        m_bHasDestination = false;
        m_pTargetObject = nullptr;
        m_Waypoints.clear();
        m_iGridRevision = -1;
    }
    const std::vector<sWaypoint>& GetWaypoints() const { return m_Waypoints; }
    std::vector<sWaypoint>& GetWaypoints() { return m_Waypoints; }
    int32_t GetGridRevision() const { return m_iGridRevision; }
    void SetGridRevision(int32_t revision) { m_iGridRevision = revision; }

    // ---- the points the path markers show: the destination of a path that
    // has waypoints, then the target point of every queued order that has one.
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
    std::vector<sWaypoint> m_Waypoints;
    int32_t m_iGridRevision = -1;
};
