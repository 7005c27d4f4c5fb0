/*
 * Keeps a parcel's armies in a list beside two running counts, which Add and Remove adjust by
 * asking the army at that moment whether it is a garrison army. Loading takes two steps: Load only
 * stores the IDs, and ResolveAfterLoad, to be called once g_pServerArmyList holds the armies,
 * rebuilds list and counts from them.
 */
#include "resource/cParcelGarrisonList.h"

#include "core/ByteStream.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"

namespace
{
// An army without data counts as a field army.
bool IsGarrisonArmy(const cServerResourceArmy* army) { return army->HasData() && army->GetArmyData().IsGarrison(); }
}  // namespace

cParcelGarrisonList::~cParcelGarrisonList()
{
    // This looks into each listed army, so off a network client they must still exist here.
    if (!gbNetworkClient)
        RemoveFieldArmies();
    m_Armies.RemoveAll();
    m_LoadedIDs.Free();
}

bool cParcelGarrisonList::Add(cServerResourceArmy* army)
{
    if (!army || m_Armies.Contains(army) || !m_Armies.PushBack(army))
        return false;
    ++m_iArmyCount;
    if (IsGarrisonArmy(army))
        ++m_iGarrisonCount;
    return true;
}

bool cParcelGarrisonList::Remove(cServerResourceArmy* army)
{
    if (!army || m_Armies.IsEmpty() || !m_Armies.Remove(army))
        return false;
    --m_iArmyCount;
    if (IsGarrisonArmy(army))
        --m_iGarrisonCount;
    return true;
}

bool cParcelGarrisonList::Contains(const cServerResourceArmy* army) const
{
    for (auto* node = m_Armies.Head(); node; node = node->next)
        if (node->item == army)
            return true;
    return false;
}

void cParcelGarrisonList::Clear()
{
    m_Armies.RemoveAll();
    m_iArmyCount = 0;
    m_iGarrisonCount = 0;
}

void cParcelGarrisonList::RemoveFieldArmies()
{
    for (auto* node = m_Armies.Head(); node;)
    {
        // Fetched first, because the node is gone after RemoveNode.
        auto* next = node->next;
        if (!IsGarrisonArmy(node->item))
        {
            m_Armies.RemoveNode(node);
            --m_iArmyCount;
        }
        node = next;
    }
}

void cParcelGarrisonList::Save(cByteWriter& out) const
{
    out.WriteS32(m_iArmyCount);
    for (auto* node = m_Armies.Head(); node; node = node->next)
        out.WriteS32(node->item->GetID());
}

bool cParcelGarrisonList::Load(cByteReader& in)
{
    m_LoadedIDs.Free();
    int32_t count = 0;
    // Three IDs need 12 bytes left; the sign is tested before the cast to size_t.
    if (!in.ReadS32(count) || count < 0 || count > kMaxLoadedArmies || size_t(count) * 4 > in.Remaining())
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = -1;
        if (!in.ReadS32(id) || !m_LoadedIDs.Add(id))
            return false;
    }
    return true;
}

void cParcelGarrisonList::ResolveAfterLoad()
{
    Clear();
    // Add turns away null and repeated armies, so the counts cover only armies really listed.
    for (int32_t id : m_LoadedIDs)
        Add(g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr);
    m_LoadedIDs.Free();
}
