#include "resource/cServerResourceArmy.h"

cServerResourceArmy* cServerArmyList::PickFieldArmyAt(int32_t x, int32_t y, int32_t) const
{
    for (const auto& a : m_Armies)
        if (a->m_iTile[0] == x && a->m_iTile[1] == y && (a->m_uState & cServerResourceArmy::STATE_NOT_IN_FIELD) == 0)
            return a.get();
    return nullptr;
}

bool cServerArmyList::IsArmyOnTile(int32_t x, int32_t y, int32_t iExcludeId) const
{
    for (const auto& a : m_Armies)
        if (a->m_iTile[0] == x && a->m_iTile[1] == y && a->m_iId != iExcludeId)
            return true;
    return false;
}

cServerResourceArmy* cServerArmyList::GetArmy(int32_t id) const
{
    for (const auto& a : m_Armies)
        if (a->m_iId == id)
            return a.get();
    return nullptr;
}

bool cServerArmyList::ServerRemoveArmyObject(int32_t id)
{
    for (auto it = m_Armies.begin(); it != m_Armies.end(); ++it)
        if ((*it)->m_iId == id)
        {
            m_Armies.erase(it);
            return true;
        }
    return false;
}

cServerResourceArmy& cServerArmyList::Add(int32_t id, int32_t owner, int32_t x, int32_t y)
{
    auto a = std::make_unique<cServerResourceArmy>();
    a->m_iId = id, a->m_iOwner = owner, a->m_iTile[0] = x, a->m_iTile[1] = y;
    m_Armies.push_back(std::move(a));
    return *m_Armies.back();
}
