// The containers' occupants, links and doors.
#include <algorithm>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"

namespace
{
// A point of the owner's frame in the world.
cVector2f ContainerOwnerToWorld(const cServerBattleGameObject& owner, float x, float y)
{
    const cServerBattleGameObjectData* data = owner.GetData();
    // Without data there is no position or facing to apply, so the point comes back neither turned
    // nor moved.
    if (!data)
        return cVector2f(x, y);
    cVector2f v(x, y);
    v.Rotate(data->m_Facing);
    return cVector2f(data->m_Position[0] + v.x, data->m_Position[1] + v.y);
}
}  // namespace

cBattleGrid* cServerBattleContainer::Grid() const
{
    return m_pOwner && m_pOwner->m_pBattle ? m_pOwner->m_pBattle->GetBattleGrid() : nullptr;
}

void cServerBattleContainer::AddOccupant(cServerBattleUnit* unit)
{
    if (!unit)
        return;
    // The release countdowns restart only when a unit enters an empty container, so later arrivals
    // do not hold back those already inside.
    if (!m_pFirstOccupant)
    {
        m_iGroundReleaseCountdown = m_iGroundReleasePeriod;
        m_iLinkReleaseCountdown = m_iLinkReleasePeriod;
    }
    if (cServerBattleUnitData* data = unit->GetUnitData())
        data->m_iLadderProgress = 0;
    // A unit has a single next pointer, so it must not be in a container's list when it is added.
    // Adding at the front makes the newest unit the first occupant.
    unit->m_pNextOccupant = m_pFirstOccupant;
    m_pFirstOccupant = unit;
}

void cServerBattleContainer::RemoveOccupant(cServerBattleUnit* unit)
{
    // pp points at the link that leads to the unit, so removing the first one needs no special
    // case. A unit that is not in the list changes nothing.
    for (cServerBattleUnit** pp = &m_pFirstOccupant; *pp; pp = &(*pp)->m_pNextOccupant)
        if (*pp == unit)
        {
            *pp = unit->m_pNextOccupant;
            unit->m_pNextOccupant = nullptr;
            return;
        }
}

int32_t cServerBattleContainer::CountOccupants() const
{
    int32_t n = 0;
    for (const cServerBattleUnit* u = m_pFirstOccupant; u; u = u->m_pNextOccupant)
        ++n;
    return n;
}

void cServerBattleContainer::KillUnit(cServerBattleUnit* unit, int32_t cause)
{
    cServerBattleGameObjectData* data = unit ? unit->GetData() : nullptr;
    if (!data || data->IsDead() || data->IsInvulnerable())
        return;
    data->Die(nullptr, cause, true);
}

void cServerBattleContainer::KillAllOccupants()
{
    while (cServerBattleUnit* unit = m_pFirstOccupant)
    {
        // Taken out before the kill, because KillUnit returns early for an invulnerable unit and
        // the loop would then never end. Such a unit survives, outside the container.
        RemoveOccupant(unit);
        unit->m_pContainerLink = nullptr;
        KillUnit(unit, 6);
    }
}

int32_t cServerBattleContainer::GetOccupantPlayer() const
{
    // The newest occupant speaks for the whole container; the gatehouse takes its controlling
    // player from this.
    return m_pFirstOccupant ? m_pFirstOccupant->GetPlayerID() : -1;
}

void cServerBattleContainer::AddLink(cServerBattleContainer* other, bool usable)
{
    m_Links.insert(m_Links.begin(), sLink{other, usable});
}

void cServerBattleContainer::RemoveLink(cServerBattleContainer* other)
{
    m_Links.erase(std::remove_if(m_Links.begin(), m_Links.end(), [other](const sLink& l) { return l.other == other; }),
                  m_Links.end());
}

const cServerBattleContainer::sLink* cServerBattleContainer::FindLink(const cServerBattleContainer* other) const
{
    // The returned pointer leads into m_Links, so adding or removing a link can make it invalid.
    for (const sLink& l : m_Links)
        if (l.other == other)
            return &l;
    return nullptr;
}

void cServerBattleContainer::LinkBoth(cServerBattleContainer* other)
{
    AddLink(other);
    other->AddLink(this);
    RaiseGridRevision();
}

void cServerBattleContainer::LinkOneWay(cServerBattleContainer* other)
{
    AddLink(other);
    // The way back is recorded too, only as unusable, so fire spreading finds the link from either
    // side.
    other->AddLink(this, false);
    RaiseGridRevision();
}

void cServerBattleContainer::Unlink(cServerBattleContainer* other)
{
    RemoveLink(other);
    other->RemoveLink(this);
    RaiseGridRevision();
}

void cServerBattleContainer::AddDoor(float outerX, float outerY, float innerX, float innerY, float radius)
{
    // Both points are in the owner's frame, and the place in the list is the door's index, which
    // its ray also carries.
    m_Doors.push_back(sDoor{{outerX, outerY}, {innerX, innerY}, radius});
}

void cServerBattleContainer::GetDoorPoints(int32_t door, float outer[2], float inner[2]) const
{
    const sDoor& d = m_Doors[size_t(door)];
    const cVector2f o = ContainerOwnerToWorld(*m_pOwner, d.outer[0], d.outer[1]);
    const cVector2f i = ContainerOwnerToWorld(*m_pOwner, d.inner[0], d.inner[1]);
    outer[0] = o.x;
    outer[1] = o.y;
    inner[0] = i.x;
    inner[1] = i.y;
}

void cServerBattleContainer::SetDoorsOpen(bool open)
{
    if (open == m_bDoorsOpen)
        return;
    if (cBattleGrid* grid = Grid())
        for (size_t i = 0; i < m_Doors.size(); ++i)
        {
            float outer[2], inner[2];
            GetDoorPoints(int32_t(i), outer, inner);
            // The start is divided by 6 but the direction is not: inner (30, 12) and outer (36,
            // 12) give a start of (5, 2) and a direction of (-6, 0), pointing from outer to inner.
            grid->GetSkeletonMap().SetRay(open, cVector2f(inner[0] / 6.0f, inner[1] / 6.0f),
                                          cVector2f(inner[0] - outer[0], inner[1] - outer[1]), this, int32_t(i));
        }
    // StampDoors reads this flag, so it has to change first. It changes even without a grid.
    m_bDoorsOpen = open;
    StampDoors();
    RaiseGridRevision();
}

void cServerBattleContainer::SetDoorsUsable(bool usable)
{
    if (usable == m_bDoorsUsable)
        return;
    m_bDoorsUsable = usable;
    StampDoors();
    RaiseGridRevision();
}

void cServerBattleContainer::StampDoors()
{
    // Only the doors of castle components mark the ground.
    cBattleGrid* grid = Grid();
    // Grid() returns null when there is no owner, so m_pOwner is set once the first test has
    // passed.
    if (!grid || !m_pOwner->AsCastleComponent())
        return;
    // Either flag is enough: closing doors that are still usable leaves their cells marked as
    // open.
    const bool open = m_bDoorsOpen || m_bDoorsUsable;
    for (size_t i = 0; i < m_Doors.size(); ++i)
    {
        float outer[2], inner[2];
        GetDoorPoints(int32_t(i), outer, inner);
        const cBattleGrid::sWorldRect r{outer[0] - 0.05f, outer[1] - 0.05f, outer[0] + 0.05f, outer[1] + 0.05f};
        const uint32_t bit = BATTLE_CELL_OPEN;
        grid->StampWorldRect(r, open ? bit : 0u, open ? 0u : bit, true, 0);
    }
}
