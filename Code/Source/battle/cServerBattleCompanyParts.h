// The formation and the path a company of a tactical battle is created with.
// Both are the small records the company's own operations need so far: the
// formation knows the kind it forms and whether that is a set-up kind; the
// path knows its destination (a point or an object) and its waypoints. Slots,
// path planning and path following build on them.
#pragma once

#include <cstdint>
#include <vector>

class cServerBattleGameObject;
class cServerBattleUnit;

// Formation kinds of a company.
enum eFormationKind : int32_t
{
    FORMATION_NONE = -1,
    FORMATION_BOX = 0,
    FORMATION_LINE = 1,
    FORMATION_SKIRMISH = 2,
    FORMATION_STAGGERED = 3,
    FORMATION_PHALANX = 4,
    FORMATION_MANTLET = 5,
    FORMATION_STAKES = 6,
    FORMATION_SHIELDWALL = 7,
    FORMATION_HEDGEHOG = 8,
    FORMATION_COLUMN = 9,
};

class cCompanyFormation
{
public:
    // The kind formed; -1 until the company forms one.
    int32_t GetKind() const { return m_iKind; }
    void Form(int32_t kind) { m_iKind = kind; }
    // Mantlet, stakes and hedgehog are set up on the spot; the company has to
    // take them down before it moves.
    bool IsSetUp() const
    {
        return m_iKind == FORMATION_MANTLET || m_iKind == FORMATION_STAKES || m_iKind == FORMATION_HEDGEHOG;
    }
    // The clearance radius the path planner keeps around the company (feet):
    // the half width of the formation at full strength; -1 while its slots
    // are not laid out.
    float GetClearance() const { return m_fClearance; }
    // A unit takes or leaves its slot; the knight's slot is at the front or
    // at the back.
    void AddUnit(cServerBattleUnit*) { ++m_iSlots; }
    void RemoveUnit(cServerBattleUnit*)
    {
        if (m_iSlots > 0)
            --m_iSlots;
    }
    int32_t GetSlotCount() const { return m_iSlots; }
    void SetKnightInFront(bool front) { m_bKnightInFront = front; }
    bool IsKnightInFront() const { return m_bKnightInFront; }

private:
    int32_t m_iKind = FORMATION_NONE;
    float m_fClearance = -1.0f;
    int32_t m_iSlots = 0;
    bool m_bKnightInFront = false;
};

class cCompanyPath
{
public:
    struct sWaypoint
    {
        float x = 0.0f, y = 0.0f;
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

private:
    bool m_bHasDestination = false;
    float m_Destination[2] = {0.0f, 0.0f};
    cServerBattleGameObject* m_pTargetObject = nullptr;
    std::vector<sWaypoint> m_Waypoints;
    int32_t m_iGridRevision = -1;
};
