/*
 * Creates interface resources by type, indexes them by name and by path, and keeps unused but
 * loaded ones in a cache with a byte budget. CreateResource enters a resource in the list of all
 * resources and in both tables; DeleteResource undoes this before it destroys the object. Each
 * resource stores its own list nodes, so a link has to be cleared whenever its node is removed.
 * Cache, Uncache and Evict share m_uCacheTotal, the sum the budget is checked against.
 */
#include "dialog/ResSys.h"

#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "dialog/ResBitmap.h"
#include "dialog/ResFont.h"
#include "dialog/ResItem.h"
#include "dialog/ResMovie.h"
#include "dialog/ResSound.h"
#include "dialog/ResTextdict.h"

namespace
{
int32_t TypeOfExtension(const char16_t* pPath)
{
    char16_t ext[OS_MAX_EXT] = {};
    OsSplitPath(pPath, nullptr, nullptr, nullptr, ext);
    static constexpr struct
    {
        const char16_t* ext;
        int32_t type;
    } kTypes[] = {{u".bmp", ResItem::RES_BITMAP}, {u".imp", ResItem::RES_ANIMATION}, {u".avi", ResItem::RES_MOVIE},
                  {u".wav", ResItem::RES_SOUND},  {u".gs", ResItem::RES_FONT}};
    for (const auto& t : kTypes) {
        if (WStrICmp(ext, t.ext) == 0)
            return t.type;
    }
    return -1;
}
}

ResSys* g_pResSys = nullptr;

ResSys::ResSys(DlgSys* pOwner, uint32_t uBuckets, uint32_t uBudget)
    : m_pOwner(pOwner), m_uBudget(uBudget), m_Names(uBuckets, false), m_Paths(uBuckets, false)
{
}

ResSys::~ResSys()
{
    // Another registry may have become the global one in the meantime, and its pointer must
    // survive this destructor.
    if (g_pResSys == this)
        g_pResSys = nullptr;
    // Set before the first Unload, so that IsClosing already answers true while resources are
    // unloaded and destroyed.
    m_bClosing = true;
    while (cPtrListNode<ResItem*>* node = m_Cache.Head()) {
        ResItem* pResource = node->item;
        pResource->Unload();
        Uncache(pResource);
    }
    while (cPtrListNode<ResItem*>* node = m_Resources.Head()) {
        ResItem* pResource = node->item;
        // Node and link go before the delete, so the resource's destructor sees no link to a
        // removed node. The tables are dropped whole afterwards instead of entry by entry.
        m_Resources.RemoveNode(node);
        pResource->m_pAllLink = nullptr;
        delete pResource;
    }
    m_Names.Destroy();
    m_Paths.Destroy();
}

ResItem* ResSys::FindResource(const char16_t* pName) const
{
    ResItem* pResource = nullptr;
    return pName && m_Names.Find(cNameHashKey(pName), pResource) ? pResource : nullptr;
}

ResItem* ResSys::FindResourceByPath(const char16_t* pPath) const
{
    ResItem* pResource = nullptr;
    return pPath && m_Paths.Find(cNameHashKey(pPath), pResource) ? pResource : nullptr;
}

ResItem* ResSys::CreateResource(const char16_t* pPath, int32_t iType)
{
    if (!pPath)
        return nullptr;
    if (iType == -1)
        iType = TypeOfExtension(pPath);
    // Looked up before the type is judged, so a second request for a path shares the first object,
    // and even an unknown type finds it.
    if (ResItem* pFound = FindResourceByPath(pPath))
        return pFound;
    ResItem* pResource = nullptr;
    switch (iType) {
    case ResItem::RES_BITMAP: pResource = new ResBitmap(this, pPath); break;
    case ResItem::RES_FONT: pResource = new ResFont(this, pPath); break;
    case ResItem::RES_MOVIE: pResource = new ResMovie(this, pPath); break;
    case ResItem::RES_SOUND: pResource = new ResSound(this, pPath); break;
    case ResItem::RES_TEXTDICT: pResource = new ResTextdict(this, pPath); break;
    default: return nullptr;   // animations have no class
    }
    pResource->AccountMemory(true);
    pResource->m_pAllLink = m_Resources.PushBack(pResource);
    Register(pResource);
    return pResource;
}

bool ResSys::DeleteResource(ResItem* pResource)
{
    if (!pResource)
        return true;
    pResource->Unload();
    if (pResource->m_pCacheLink)
        Uncache(pResource);
    if (pResource->m_pAllLink) {
        m_Resources.RemoveNode(pResource->m_pAllLink);
        pResource->m_pAllLink = nullptr;
    }
    Unregister(pResource);
    delete pResource;
    return true;
}

bool ResSys::Cache(ResItem* pResource)
{
    const uint32_t size = static_cast<uint32_t>(pResource->GetSize());
    // The sum is taken in 64 bits so that it cannot wrap. With a budget of 2000000 and 1900000 in
    // use, a resource of 150000 asks Evict for its full 150000, not just for the 50000 in excess.
    if (static_cast<uint64_t>(m_uCacheTotal) + size > m_uBudget && !Evict(size))
        return false;
    pResource->m_pCacheLink = m_Cache.PushBack(pResource);
    if (!pResource->m_pCacheLink)
        return false;
    m_uCacheTotal += size;
    return true;
}

bool ResSys::Uncache(ResItem* pResource)
{
    if (!pResource || !pResource->m_pCacheLink)
        return false;
    m_Cache.RemoveNode(pResource->m_pCacheLink);
    pResource->m_pCacheLink = nullptr;
    const uint32_t size = static_cast<uint32_t>(pResource->GetSize());
    // Stops at 0 instead of wrapping when the size reported now is larger than what is left of the
    // total.
    m_uCacheTotal = size > m_uCacheTotal ? 0 : m_uCacheTotal - size;
    return true;
}

bool ResSys::Evict(uint32_t uBytes)
{
    if (uBytes > m_uBudget)
        return false;
    uint64_t freed = 0;
    // Takes the head each time because Uncache removes it. With cached sizes 300, 500 and 400 and
    // a request for 600, the first two go and the third stays.
    while (cPtrListNode<ResItem*>* node = m_Cache.Head()) {
        ResItem* pResource = node->item;
        freed += static_cast<uint32_t>(pResource->GetSize());
        pResource->Unload();
        Uncache(pResource);
        if (freed >= uBytes)
            return true;
    }
    return false;
}

void ResSys::Register(ResItem* pResource)
{
    m_Names.Insert(cNameHashKey(pResource->GetName()), pResource);
    m_Paths.Insert(cNameHashKey(pResource->GetPath()), pResource);
}

void ResSys::Unregister(ResItem* pResource)
{
    m_Names.Remove(cNameHashKey(pResource->GetName()));
    m_Paths.Remove(cNameHashKey(pResource->GetPath()));
}

namespace
{
// A key that stays and whose newest entry is the resource keeps that entry:
// taking it out and putting it back changes no lookup.
void RekeyTable(cNameHashTable<ResItem*>& table, ResItem* pResource, std::u16string_view oldText,
                std::u16string_view newText)
{
    const cNameHashKey oldKey(oldText), newKey(newText);
    ResItem* pFound = nullptr;
    // A rename that changes only letter case can end here when the hashes agree. Find must also
    // return this very resource, because a newer one may hold an equal key.
    if (oldKey.hash == newKey.hash && NameEqualsNoCase(oldKey.name, newKey.name) && table.Find(oldKey, pFound) &&
        pFound == pResource)
        return;
    table.Remove(oldKey);
    table.Insert(newKey, pResource);
}
}  // namespace

// The old texts come as arguments because the resource already carries its new name and path when
// this runs.
void ResSys::Rekey(ResItem* pResource, std::u16string_view oldName, std::u16string_view oldPath)
{
    RekeyTable(m_Names, pResource, oldName, pResource->GetName());
    RekeyTable(m_Paths, pResource, oldPath, pResource->GetPath());
}

bool CreateResSys(ResSys** ppResSys, DlgSys* pOwner, uint32_t uBuckets, uint32_t uBudget)
{
    if (!ppResSys)
        return false;
    // The pointer must be null or a live registry on entry. The old one goes first, as its
    // destructor may clear g_pResSys, which is set to the new one below.
    delete *ppResSys;
    *ppResSys = new ResSys(pOwner, uBuckets, uBudget);
    g_pResSys = *ppResSys;
    return *ppResSys != nullptr;
}
