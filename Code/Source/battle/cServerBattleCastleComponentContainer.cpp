#include "battle/cServerBattleCastleComponentContainer.h"

#include <algorithm>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattleCastleComponent.h"

void cServerBattleContainer::AddOccupant(cServerBattleGameObject* unit)
{
    if (unit)
        m_Occupants.insert(m_Occupants.begin(), unit);
}

void cServerBattleContainer::RemoveOccupant(cServerBattleGameObject* unit)
{
    m_Occupants.erase(std::remove(m_Occupants.begin(), m_Occupants.end(), unit), m_Occupants.end());
}

void cServerBattleContainer::KillAllOccupants()
{
    for (cServerBattleGameObject* unit : m_Occupants)
        unit->m_bDestroyed = true;
    m_Occupants.clear();
}

int32_t cServerBattleContainer::GetOccupantPlayer() const
{
    return m_Occupants.empty() ? -1 : m_Occupants.front()->GetPlayerID();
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
    for (const sLink& l : m_Links)
        if (l.other == other)
            return &l;
    return nullptr;
}

void cServerBattleContainer::LinkBoth(cServerBattleContainer* other)
{
    AddLink(other);
    other->AddLink(this);
}

void cServerBattleContainer::LinkOneWay(cServerBattleContainer* other)
{
    AddLink(other);
    other->AddLink(this, false);
}

void cServerBattleContainer::Unlink(cServerBattleContainer* other)
{
    RemoveLink(other);
    other->RemoveLink(this);
}

void cServerBattleContainer::AddDoor(float outerX, float outerY, float innerX, float innerY, float radius)
{
    m_Doors.push_back(sDoor{{outerX, outerY}, {innerX, innerY}, radius});
}

void cServerBattleContainer::GetDoorPoints(int32_t door, float outer[2], float inner[2]) const
{
    const sDoor& d = m_Doors[size_t(door)];
    const cVector2f o = m_pOwner->ToWorld(d.outer[0], d.outer[1]);
    const cVector2f i = m_pOwner->ToWorld(d.inner[0], d.inner[1]);
    outer[0] = o.x;
    outer[1] = o.y;
    inner[0] = i.x;
    inner[1] = i.y;
}

void cServerBattleContainer::SetDoorsOpen(bool open)
{
    if (open == m_bDoorsOpen)
        return;
    if (cBattleGrid* grid = m_pOwner->GetGrid())
        for (size_t i = 0; i < m_Doors.size(); ++i)
        {
            float outer[2], inner[2];
            GetDoorPoints(int32_t(i), outer, inner);
            grid->GetSkeletonMap().SetRay(open, cVector2f(inner[0] / 6.0f, inner[1] / 6.0f),
                                          cVector2f(inner[0] - outer[0], inner[1] - outer[1]), this, int32_t(i));
        }
    m_bDoorsOpen = open;
    StampDoors();
}

void cServerBattleContainer::SetDoorsUsable(bool usable)
{
    if (usable == m_bDoorsUsable)
        return;
    m_bDoorsUsable = usable;
    StampDoors();
}

void cServerBattleContainer::StampDoors()
{
    cBattleGrid* grid = m_pOwner->GetGrid();
    if (!grid)
        return;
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
