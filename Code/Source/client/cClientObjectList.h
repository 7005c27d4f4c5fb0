// cClientObjectList: a growable list of client objects, as the maps, their
// terrain patches and the client battles keep them. It grows by grow step + 1
// entries at a time (grow step 4).
//
// The list does not own its objects: only DeleteObjects and DeleteAll delete
// them (each through its own destructor). Removal fills the hole with the last
// entry, so the order of the remaining objects is not kept.
//
// The per-frame passes (time: the renderer's time in seconds):
// - Update: every object's movement step (only in a frame in which a game
//   tick ran, or in every frame at the slow speed), then its state machine;
// - DrawVisible: the objects standing in a visible block of the current map
//   are drawn, from their second visible frame on;
// - DrawAll, RenderStateMachines: every graphic drawn, every machine rendered.
// Update and DrawVisible expect no null entries; the others skip them.
#pragma once

#include <cstdint>

#include "client/cClientGameObject.h"
#include "core/cDynArray.h"

class cBaseMap;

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

    // ---- per-frame passes
    void Update(float time);
    void DrawVisible(float time);
    void DrawAll();
    void RenderStateMachines(float time);
    // Whether the movement step runs in a frame of that time: a game tick ran
    // in this frame (the time is the one recorded at the last tick), or the
    // game does not run at normal speed.
    static bool IsMovementFrame(float time);
    // DrawVisible against the map (the scene's current map in the pass).
    void DrawVisibleOn(const cBaseMap& map);
    // Every later entry whose name equals an earlier one's (without regard to
    // case) and whose model stands at exactly the same place is deleted, each
    // pair logged to the game's log; answers how many went.
    int32_t RemoveDuplicateSprites();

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
