/*
 * Keeps pointers to mounted archives in the order they were added, so the order of Add calls fixes
 * each index Get serves.
 */
#include "core/cArchiveList.h"

#include "core/cArchive.h"

bool cArchiveList::Add(cArchive* pArchive)
{
    if (!pArchive)
        return false;
    pArchive->ReadIndex();
    return m_Archives.Add(pArchive);
}

cArchive* cArchiveList::Get(int32_t index) const
{
    if (index < 0 || index >= m_Archives.Count())
        return nullptr;
    return m_Archives[index];
}

cArchiveList& cArchiveList::Global()
{
    static cArchiveList s_List;
    return s_List;
}
