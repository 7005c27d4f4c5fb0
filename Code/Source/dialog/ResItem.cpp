/*
 * Keeps the shared state of a resource: its reference count, the items using it, and the name and
 * path it is registered under. The first reference fetches the data from the registry's cache or
 * loads it, and the last one hands it to the cache or unloads it. User records are kept apart from
 * that count and own the per-item players. Name and path changes go through one routine that keeps
 * the registry's tables in step. Subclasses supply the loading and unloading, and the drawing
 * answers here are defaults for them.
 */
#include "dialog/ResItem.h"

#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/ResSys.h"

#include <cstdio>

ResDlgCalls g_ResDlgCalls;

namespace
{
std::u16string TitleOf(const char16_t* pPath)
{
    char16_t name[OS_MAX_FNAME] = {};
    OsSplitPath(pPath ? pPath : u"", nullptr, nullptr, name, nullptr);
    return name;
}

// Stored paths are lower case, so two spellings that differ only in case give the same key.
std::u16string LowerPath(const char16_t* pPath)
{
    std::u16string path = pPath ? pPath : u"";
    for (char16_t& c : path)
        c = WToLower(c);
    return path;
}
}

// A new resource's size stays 0 until its path is set again, so its file is
// not measured here.
ResItem::ResItem(ResSys* pOwner, const char16_t* pPath)
    : m_pOwner(pOwner), m_Path(LowerPath(pPath)), m_Name(TitleOf(pPath))
{
}

ResItem::~ResItem()
{
    // The derived part is already destroyed, so this runs the DetachAll of this class even when a
    // subclass overrides it.
    DetachAll();
    m_Users.RemoveAll();
}

void ResItem::AccountMemory(bool bAdd)
{
    if (g_ResDlgCalls.accountMemory)
        g_ResDlgCalls.accountMemory(static_cast<int64_t>(sizeof(ResItem)), bAdd);
}

void ResItem::TakeReference()
{
    // A cached resource still has its data and only has to leave the cache. With no registry, or
    // one that is closing, Load is called instead.
    if (m_iRefCount == 0) {
        if (m_pOwner && !m_pOwner->IsClosing() && m_pCacheLink)
            m_pOwner->Uncache(this);
        else
            Load();
    }
    ++m_iRefCount;
}

void ResItem::DropReference()
{
    if (m_iRefCount == 0)
        return;
    // The cache is offered the resource first, and Unload runs only when there is no open registry
    // or it declines. With size 0 neither happens and the data stays.
    if (--m_iRefCount == 0 && m_iSize != 0) {
        if (!(m_pOwner && !m_pOwner->IsClosing() && m_pOwner->Cache(this)))
            Unload();
    }
}

void ResItem::AddRef(DlgItem* pUser)
{
    // The reference is taken before the player is made, so Load has already been called by then.
    TakeReference();
    if (ResUser* pRecord = FindUser(pUser); pRecord && !pRecord->m_pPlayer)
        pRecord->m_pPlayer = MakePlayer();
}

void ResItem::Release(DlgItem* pUser, bool bForce)
{
    // A closed item's release leaves the count alone, but its player is destroyed below all the
    // same.
    if (bForce || (pUser && pUser->IsOpen()))
        DropReference();
    if (ResUser* pRecord = FindUser(pUser)) {
        delete pRecord->m_pPlayer;
        pRecord->m_pPlayer = nullptr;
    }
}

void ResItem::ScriptAddRef()
{
    TakeReference();
}

void ResItem::ScriptRelease()
{
    DropReference();
}

bool ResItem::DrawCentered(DlgItem*, const POINT*, bool)
{
    return false;
}

bool ResItem::Draw(DlgItem*, const RECT*, bool)
{
    return false;
}

bool ResItem::HitTestCentered(DlgItem*, const POINT*, bool, int32_t, int32_t, bool* pHit)
{
    if (pHit)
        *pHit = true;
    return true;
}

bool ResItem::HitTest(DlgItem*, const RECT*, bool, int32_t, int32_t, bool* pHit)
{
    if (pHit)
        *pHit = true;
    return true;
}

bool ResItem::Play(DlgItem*)
{
    return false;
}

void ResItem::DetachAll()
{
    // The head is read afresh on every pass because the hook may remove the record through
    // RemoveUser. Whichever side removes it, the list gets shorter, so the loop ends.
    while (cPtrListNode<ResUser>* node = m_Users.Head()) {
        if (g_ResDlgCalls.detachResource)
            g_ResDlgCalls.detachResource(node->item.m_pItem, m_Name.c_str());
        if (m_Users.Head() == node) {   // the item did not give the record back
            delete node->item.m_pPlayer;
            m_Users.RemoveNode(node);
        }
    }
    // Cleared only after the loop, since the hook is given the name.
    m_Path.clear();
    m_Name.clear();
}

void ResItem::SetPath(const char16_t* pPath, bool bReregister)
{
    SetKeys(m_Name, LowerPath(pPath), bReregister);
    // A negative length keeps the former size, and a file too long for 32 bits is recorded as
    // INT32_MAX.
    const int64_t length = OsFileSize(m_Path.c_str());
    if (length >= 0)
        m_iSize = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
}

void ResItem::SetName(const char16_t* pName, bool bReregister)
{
    SetKeys(pName ? pName : u"", m_Path, bReregister);
}

// A registered resource leaves the tables under its old keys and enters them
// under the new ones; one that has no name or path is in neither.
void ResItem::SetKeys(std::u16string name, std::u16string path, bool bReregister)
{
    const bool bRegistered = bReregister && m_pOwner && !m_Path.empty() && !m_Name.empty();
    const bool bRegister = bReregister && m_pOwner && !path.empty() && !name.empty();
    // Must come before the swap, while the object still carries the keys it is registered under.
    if (bRegistered && !bRegister)
        m_pOwner->Unregister(this);
    // After the swaps the parameters hold the old keys, which is what Rekey receives beside the
    // object with its new ones.
    std::swap(m_Name, name);
    std::swap(m_Path, path);
    if (bRegistered && bRegister)
        m_pOwner->Rekey(this, name, path);
    else if (bRegister)
        m_pOwner->Register(this);
}

ResUser* ResItem::AddUser(DlgItem* pUser, void* pLink)
{
    cPtrListNode<ResUser>* node = m_Users.PushBack(ResUser{pUser, pLink});
    return node ? &node->item : nullptr;
}

void ResItem::RemoveUser(DlgItem* pUser, void* pLink)
{
    for (cPtrListNode<ResUser>* node = m_Users.Head(); node; node = node->next) {
        // A null pLink matches the item's first record whatever its link. One record goes per
        // call, so an item attached twice needs two.
        if (node->item.m_pItem == pUser && (node->item.m_pLink == pLink || !pLink)) {
            delete node->item.m_pPlayer;
            m_Users.RemoveNode(node);
            return;
        }
    }
}

ResUser* ResItem::FindUser(DlgItem* pUser)
{
    // Answers the first record of an item attached more than once, so AddRef and Release work with
    // that one's player.
    for (cPtrListNode<ResUser>* node = m_Users.Head(); node; node = node->next) {
        if (node->item.m_pItem == pUser)
            return &node->item;
    }
    return nullptr;
}

int32_t ResItem::TypeFromName(const char16_t* pWord)
{
    // The position is the answer, so the order has to follow the RES_ values.
    static constexpr const char16_t* kWords[] = {u"Images", u"Animations", u"Movies",
                                                 u"Sounds", u"Fonts",      u"Textdicts"};
    if (!pWord)
        return -1;
    for (int32_t i = 0; i < 6; ++i) {
        if (WStrCmp(pWord, kWords[i]) == 0)
            return i;
    }
    return -1;
}
