// cClientObjectList: a growable list of client objects, as the maps, their
// terrain patches and the client battles keep them. It grows by grow step + 1
// entries at a time (grow step 4).
//
// The list does not own its objects: only DeleteObjects and DeleteAll delete
// them (each through its own destructor). Removal fills the hole with the last
// entry, so the order of the remaining objects is not kept.
#pragma once

#include <cstdint>

#include "client/cClientGameObject.h"
#include "core/cDynArray.h"

class cClientObjectList
{
public:
    cClientObjectList() = default;
    cClientObjectList(const cClientObjectList&) = delete;
    cClientObjectList& operator=(const cClientObjectList&) = delete;

    int32_t Count() const { return m_Items.Count(); }
    // Appends at the end; false when the storage cannot grow.
    bool Add(cClientGameObject* pObject) { return m_Items.Add(pObject); }
    // The object at index, null below 0 or at or above the count.
    cClientGameObject* GetAt(int32_t index) const;
    // The last entry moves into index; false when index is out of range.
    bool RemoveAt(int32_t index);
    // Removes the first entry equal to the object as RemoveAt does and answers
    // its index, or the count when the object is not listed (0 when empty).
    int32_t Remove(const cClientGameObject* pObject);
    // Frees the storage: count and capacity 0. The objects are left alone.
    void FreeStorage() { m_Items.Free(); }
    // Deletes every listed object and nulls its entry; the count stays.
    void DeleteObjects();
    // DeleteObjects, then FreeStorage.
    void DeleteAll();

private:
    cDynArray<cClientGameObject*> m_Items;
};

inline cClientGameObject* cClientObjectList::GetAt(int32_t index) const
{
    return index >= 0 && index < m_Items.Count() ? m_Items[index] : nullptr;
}

inline bool cClientObjectList::RemoveAt(int32_t index)
{
    if (index < 0 || index >= m_Items.Count())
        return false;
    m_Items.RemoveAtUnordered(index);
    return true;
}

inline int32_t cClientObjectList::Remove(const cClientGameObject* pObject)
{
    const int32_t count = m_Items.Count();
    for (int32_t i = 0; i < count; ++i)
        if (m_Items[i] == pObject)
        {
            RemoveAt(i);
            return i;
        }
    return count;
}

inline void cClientObjectList::DeleteObjects()
{
    for (cClientGameObject*& pObject : m_Items)
    {
        delete pObject;
        pObject = nullptr;
    }
}

inline void cClientObjectList::DeleteAll()
{
    DeleteObjects();
    FreeStorage();
}
