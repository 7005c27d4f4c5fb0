// ResSys: the one registry of the interface resources, owned by the dialog manager.
//
// It creates a resource of the right kind from a file path, finds it again by name
// or by path (both tables keep equal keys; a lookup finds the one registered last),
// keeps every resource in order of creation, and holds the resources nobody uses
// any more but that are still loaded in a cache of bounded size: a release that
// would take the cache over its budget evicts the oldest cached resources until at
// least the new one's size is freed; a resource larger than the whole budget is not
// cached and evicts nothing. Main thread only.
#pragma once

#include "core/cNameHashTable.h"
#include "core/cPtrList.h"

#include <cstdint>

class DlgSys;
class ResItem;

class ResSys
{
public:
    static constexpr uint32_t kDefaultBudget = 2000000;
    static constexpr uint32_t kDefaultBuckets = 1091;

    ResSys(DlgSys* pOwner, uint32_t uBuckets, uint32_t uBudget);
    // Sets closing, unloads the cache, destroys every resource.
    ~ResSys();
    ResSys(const ResSys&) = delete;
    ResSys& operator=(const ResSys&) = delete;

    ResItem* FindResource(const char16_t* pName) const;
    ResItem* FindResourceByPath(const char16_t* pPath) const;
    // Type -1: by the extension (".bmp" 0, ".imp" 1, ".avi" 2, ".wav" 3, ".gs" 4; a
    // text dictionary, 5, only by its type). A resource of that path is returned as
    // it is, whatever its kind. Null for type 1 (animations have no class), for -1
    // and above 5. Nothing is loaded.
    ResItem* CreateResource(const char16_t* pPath, int32_t iType);
    // Unloads, uncaches, unregisters and destroys the resource. True.
    bool DeleteResource(ResItem* pResource);

    // Used by ResItem: keep a released resource loaded; false when it does not fit.
    bool Cache(ResItem* pResource);
    bool Uncache(ResItem* pResource);
    // Unloads cached resources oldest first until their sizes add up to iBytes;
    // false when iBytes exceeds the budget or the cache runs empty first.
    bool Evict(uint32_t uBytes);

    // The name and path tables (used by ResItem::SetPath and SetName).
    void Register(ResItem* pResource);
    void Unregister(ResItem* pResource);
    // What Unregister under the old name and path and Register under the
    // resource's present ones do, for a resource registered before and after.
    void Rekey(ResItem* pResource, std::u16string_view oldName, std::u16string_view oldPath);

    DlgSys* GetOwner() const { return m_pOwner; }
    bool IsClosing() const { return m_bClosing; }
    uint32_t GetCacheTotal() const { return m_uCacheTotal; }
    uint32_t GetBudget() const { return m_uBudget; }
    const cPtrList<ResItem*>& GetResources() const { return m_Resources; }
    const cPtrList<ResItem*>& GetCache() const { return m_Cache; }

private:
    DlgSys* m_pOwner;
    cPtrList<ResItem*> m_Resources;
    cPtrList<ResItem*> m_Cache;
    uint32_t m_uCacheTotal = 0;
    uint32_t m_uBudget;
    bool m_bClosing = false;
    cNameHashTable<ResItem*> m_Names;
    cNameHashTable<ResItem*> m_Paths;
};

// The registry CreateResSys made last (the dialog manager's); null when none.
extern ResSys* g_pResSys;

// Destroys the registry *ppResSys holds, then makes a new one; true when it exists.
bool CreateResSys(ResSys** ppResSys, DlgSys* pOwner, uint32_t uBuckets, uint32_t uBudget);
