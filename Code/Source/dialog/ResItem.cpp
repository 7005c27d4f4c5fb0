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
}

ResItem::ResItem(ResSys* pOwner, const char16_t* pPath) : m_pOwner(pOwner)
{
    SetPath(pPath, false);
    const std::u16string title = TitleOf(pPath);
    SetName(title.c_str(), false);
    m_iSize = 0;   // the length SetPath measured is not kept at construction
}

ResItem::~ResItem()
{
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
    if (--m_iRefCount == 0 && m_iSize != 0) {
        if (!(m_pOwner && !m_pOwner->IsClosing() && m_pOwner->Cache(this)))
            Unload();
    }
}

void ResItem::AddRef(DlgItem* pUser)
{
    TakeReference();
    if (ResUser* pRecord = FindUser(pUser); pRecord && !pRecord->m_pPlayer)
        pRecord->m_pPlayer = MakePlayer();
}

void ResItem::Release(DlgItem* pUser, bool bForce)
{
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
    while (cPtrListNode<ResUser>* node = m_Users.Head()) {
        if (g_ResDlgCalls.detachResource)
            g_ResDlgCalls.detachResource(node->item.m_pItem, m_Name.c_str());
        if (m_Users.Head() == node) {   // the item did not give the record back
            delete node->item.m_pPlayer;
            m_Users.RemoveNode(node);
        }
    }
    m_Path.clear();
    m_Name.clear();
}

void ResItem::SetPath(const char16_t* pPath, bool bReregister)
{
    const bool bRegistered = bReregister && m_pOwner && !m_Path.empty() && !m_Name.empty();
    if (bRegistered)
        m_pOwner->Unregister(this);
    m_Path = pPath ? pPath : u"";
    for (char16_t& c : m_Path)
        c = WToLower(c);
    if (FILE* f = OsFileOpen(m_Path.c_str(), u"rb")) {
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long length = std::ftell(f);
            if (length >= 0)
                m_iSize = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
        }
        std::fclose(f);
    }
    if (bReregister && m_pOwner && !m_Path.empty() && !m_Name.empty())
        m_pOwner->Register(this);
}

void ResItem::SetName(const char16_t* pName, bool bReregister)
{
    const bool bRegistered = bReregister && m_pOwner && !m_Path.empty() && !m_Name.empty();
    if (bRegistered)
        m_pOwner->Unregister(this);
    m_Name = pName ? pName : u"";
    if (bReregister && m_pOwner && !m_Path.empty() && !m_Name.empty())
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
        if (node->item.m_pItem == pUser && (node->item.m_pLink == pLink || !pLink)) {
            delete node->item.m_pPlayer;
            m_Users.RemoveNode(node);
            return;
        }
    }
}

ResUser* ResItem::FindUser(DlgItem* pUser)
{
    for (cPtrListNode<ResUser>* node = m_Users.Head(); node; node = node->next) {
        if (node->item.m_pItem == pUser)
            return &node->item;
    }
    return nullptr;
}

int32_t ResItem::TypeFromName(const char16_t* pWord)
{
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
