/*
 * Creates, names, opens, focuses, updates and draws the widgets of the interface, nearly all of it
 * through two walks over the trees of the open list. An item passes from NewItem to RegisterItem,
 * which puts it in the registered list and the name hash, then to OpenDialog, which puts it on the
 * open stack; DeleteItem undoes these steps. Each frame UpdateFrame must find the hover item
 * before the help, since UpdateHelp reads the help item that UpdateHover stores, and Draw then
 * paints from the bottom up. The pointers kept to items do not own them, so ForgetItem has to run
 * before an item is deleted. CreateDlgSys and DestroyDlgSys replace and remove the whole system.
 */
#include "dialog/DlgSys.h"

#include <vector>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgContextMenu.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgTokens.h"
#include "dialog/ProjFile.h"
#include "dialog/ResSys.h"
#include "dialog/TextItem.h"
#include "dialog/DlgWidgets.h"
#include "platform/d3d/D3DTypes.h"
#include "platform/win/WinApi.h"
#include "render/cBillboardSprite.h"
#include "render/cRenderStateManager.h"

DlgSys* g_pDlgSys = nullptr;

namespace
{
// Pre-order: the item, then each child's subtree in list order. True when
// the visitor stopped the walk.
template <typename Visitor>
bool PreOrder(DlgItem* pItem, Visitor& visit)
{
    // The children are read only after the visit, so children the visitor adds to this item are
    // walked too. The item itself must outlive its visit.
    if (visit(pItem))
        return true;
    for (DlgItemNode* pNode = pItem->Children().Head(); pNode;)
    {
        // Saved first because the visit may unlink this child. The saved sibling must stay in the
        // list.
        DlgItemNode* pNext = pNode->next;
        if (PreOrder(pNode->item, visit))
            return true;
        pNode = pNext;
    }
    return false;
}

// The exact reverse of pre-order: the last child's subtree first, the item last.
template <typename Visitor>
bool ReversePreOrder(DlgItem* pItem, Visitor& visit)
{
    for (DlgItemNode* pNode = pItem->Children().Tail(); pNode;)
    {
        DlgItemNode* pPrev = pNode->prev;
        if (ReversePreOrder(pNode->item, visit))
            return true;
        pNode = pPrev;
    }
    return visit(pItem);
}

// A combo box keeps its list as a child even while it is rolled up, so UpdateHover uses this test
// to stop the hidden list from taking the mouse. A list box with any other parent, or none, does
// not count.
bool IsClosedDropList(const DlgItem* pItem)
{
    if (pItem->GetItemType() != DLG_KIND_LISTBOX || !pItem->GetParent())
        return false;
    const auto* pCombo = dynamic_cast<const DlgCombobox*>(pItem->GetParent());
    return pCombo && !pCombo->IsDroppedDown();
}

template <typename T>
T* CopyAs(DlgItem* pItem, DlgSys* pDlgSys)
{
    // The cast checks that the object really has the class its kind number promises; on a mismatch
    // the result is null and CopyTree gives up on that item.
    T* pTemplate = dynamic_cast<T*>(pItem);
    return pTemplate ? new T(*pTemplate, pDlgSys, nullptr, true) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Walks

template <typename Visitor>
void DlgSys::WalkBottomUp(Visitor&& visit, DlgItem* pStart)
{
    // The walk covers the stack from the start item's dialog upward. If neither the start item nor
    // its top-level item is on the stack, it covers the whole stack.
    DlgItemNode* pNode = m_Open.Head();
    if (pStart)
    {
        DlgItem* pTop = pStart->GetTopLevelItem();
        if (pTop->m_pOpenNode)
            pNode = pTop->m_pOpenNode;
        else if (pStart->m_pOpenNode)
            pNode = pStart->m_pOpenNode;
    }
    while (pNode)
    {
        DlgItemNode* pNext = pNode->next;
        if (PreOrder(pNode->item, visit))
            return;
        pNode = pNext;
    }
}

template <typename Visitor>
bool DlgSys::WalkTopDown(Visitor&& visit)
{
    for (DlgItemNode* pNode = m_Open.Tail(); pNode;)
    {
        DlgItemNode* pPrev = pNode->prev;
        if (ReversePreOrder(pNode->item, visit))
            return true;
        pNode = pPrev;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Creation

DlgSys::DlgSys(GSInterpreter* pInterpreter, void* pSoundDevice, SIZE screen, uint32_t uNameBuckets,
               uint32_t uResourceBuckets, uint32_t uResourceBudget)
    : m_pInterpreter(pInterpreter), m_pSoundDevice(pSoundDevice)
{
    // A count of 0 stands for the default, here and for the resource buckets and budget below;
    // CreateDlgSys passes 0 for any number that is not positive.
    m_Names.Init(uNameBuckets ? uNameBuckets : kNameBuckets, false);
    m_pMouse = new DlgMouseState(this);
    CreateResSys(&m_pResSys, this, uResourceBuckets ? uResourceBuckets : ResSys::kDefaultBuckets,
                 uResourceBudget ? uResourceBudget : ResSys::kDefaultBudget);
    m_pHelpCtrl = new DlgHelpController(this);
    m_pDefaultText = new TextItem;
    InstallDlgItemResourceCalls();
    SetScreenSize(screen, true);
}

DlgSys::~DlgSys()
{
    // The order of this teardown matters. The help controller goes first and is nulled, which
    // ForgetItem checks for; the mouse state goes last, because CloseAll and ForgetItem use it
    // without a check.
    delete m_pDefaultText;
    m_pDefaultText = nullptr;
    delete[] m_pDefaultSound;
    m_pDefaultSound = nullptr;
    delete m_pHelpCtrl;
    m_pHelpCtrl = nullptr;
    CloseAll();
    // The head is taken afresh each round instead of keeping a next pointer, so the loop stays
    // valid even if deleting one item takes others off the list.
    while (DlgItemNode* pNode = m_Registered.Head())
    {
        DlgItem* pItem = pNode->item;
        m_Registered.RemoveNode(pNode);
        pItem->m_pRegNode = nullptr;
        ForgetItem(pItem);
        pItem->AccountMemory(false);
        delete pItem;
    }
    m_Names.RemoveAll();
    delete m_pResSys;
    m_pResSys = nullptr;
    FreeTextLibrary();
    for (auto* pNode = m_Hotkeys.Head(); pNode; pNode = pNode->next)
        delete pNode->item;
    m_Hotkeys.RemoveAll();
    delete m_pMouse;
    if (g_pDlgSys == this)
        g_pDlgSys = nullptr;
}

void DlgSys::SetScreenSize(SIZE screen, bool bApply)
{
    // A 1280 x 720 screen gives 1280 / 800 = 1.6 across and 720 / 600 = 1.2 down, so the axes may
    // be stretched differently.
    const double fx = screen.cx > 0 ? double(screen.cx) / kDesignWidth : 1.0;
    const double fy = screen.cy > 0 ? double(screen.cy) / kDesignHeight : 1.0;
    m_fMouseScaleX = float(fx);
    m_fMouseScaleY = float(fy);
    if (!bApply)
        return;
    m_ScreenSize = screen;
    m_ScreenRect = RECT{0, 0, screen.cx, screen.cy};
    m_fDrawScaleX = float(fx);
    m_fDrawScaleY = float(fy);
    // The sprites draw design coordinates stretched by the same factors.
    cBillboardSprite::SetInterfaceScale(fx, fy);
}

bool DlgSys::LoadProject(const char16_t* pPath)
{
    ProjFile project(this);
    return project.Load(pPath);
}

const char16_t* DlgSys::GetTokenText(const char16_t* pToken) { return ResolveTokenText(pToken); }

void DlgSys::LoadTextLibrary(const char16_t* pFileName, const char16_t* pFolder)
{
    LoadTextLibraryFile(pFileName, pFolder);
}

bool DlgSys::HasTextLibrary() { return GetTextLibraryHandle() != HMODULE(); }

// ---------------------------------------------------------------------------
// Items

DlgItem* DlgSys::NewItem(int32_t iKind, const char16_t* pName)
{
    DlgItem* pItem = nullptr;
    switch (iKind)
    {
    case DLG_KIND_PANEL: pItem = new DlgPanel; break;
    case DLG_KIND_BUTTON: pItem = new DlgButton; break;
    case DLG_KIND_SLIDER: pItem = new DlgSlider; break;
    case DLG_KIND_TEXTBOX: pItem = new DlgString; break;
    case DLG_KIND_EDITBOX: pItem = new DlgEditbox; break;
    case DLG_KIND_LISTBOX: pItem = new DlgListbox; break;
    case DLG_KIND_COMBOBOX: pItem = new DlgCombobox; break;
    default: return nullptr;
    }
    pItem->SetName(pName);
    // Pairs with the AccountMemory(false) made before each delete in DeleteItem and the
    // destructor. CopyTree does not come through here and makes its own call.
    pItem->AccountMemory(true);
    return pItem;
}

DlgItem* DlgSys::CreateItem(int32_t iKind, const char16_t* pName)
{
    DlgItem* pItem = NewItem(iKind, pName);
    if (pItem)
        RegisterItem(pItem);
    return pItem;
}

void DlgSys::RegisterItem(DlgItem* pItem, bool bKeepName)
{
    // m_pRegNode doubles as the sign of being registered, so a second call does nothing and cannot
    // list or hash the item twice.
    if (!pItem || pItem->m_pRegNode)
        return;
    pItem->SetOwner(this);
    if (!pItem->GetName() && !bKeepName)
        pItem->SetName(MakeUniqueName(pItem->GetTypeName()).c_str());
    pItem->m_pRegNode = m_Registered.PushBack(pItem);
    EnterName(pItem);
}

void DlgSys::EnterName(DlgItem* pItem)
{
    if (pItem && pItem->GetName())
        m_Names.Insert(cNameHashKey(pItem->GetName()), pItem);
}

void DlgSys::ForgetName(DlgItem* pItem)
{
    if (!pItem || !pItem->GetName())
        return;
    // Equal names may coexist: take the item's own entry out and put back the
    // newer ones that were found first.
    const cNameHashKey key(pItem->GetName());
    // With entries A, B and pItem under one name, A being the newest, A and B are taken out in
    // that order. They go back in reverse, B then A, so a search finds A first again.
    std::vector<DlgItem*> others;
    DlgItem* pFound = nullptr;
    while (m_Names.Find(key, pFound) && pFound != pItem)
    {
        others.push_back(pFound);
        m_Names.Remove(key);
    }
    if (pFound == pItem)
        m_Names.Remove(key);
    for (auto it = others.rbegin(); it != others.rend(); ++it)
        m_Names.Insert(key, *it);
}

bool DlgSys::IsNameTaken(const char16_t* pName)
{
    DlgItem* pFound = nullptr;
    return pName && m_Names.Find(cNameHashKey(pName), pFound);
}

std::u16string DlgSys::MakeUniqueName(const char16_t* pName)
{
    std::u16string name = pName ? pName : u"";
    if (!IsNameTaken(name.c_str()))
        return name;
    // Used only when the name is taken. "Button" has no digit and is tried as "Button1", "Button2"
    // and so on; "Button12" gives the prefix "Button" and starts at 13. Text after the first run
    // of digits is dropped, so "Tab2Page" continues as "Tab3".
    size_t digit = 0;
    while (digit < name.size() && !(name[digit] >= u'0' && name[digit] <= u'9'))
        ++digit;
    const std::u16string prefix = name.substr(0, digit);
    int64_t number = 1;
    if (digit < name.size())
    {
        number = 0;
        // The digits stop being read once the number reaches INT32_MAX, which keeps the 64-bit
        // value from overflowing on a long run of digits.
        for (size_t i = digit; i < name.size() && name[i] >= u'0' && name[i] <= u'9' && number < INT32_MAX; ++i)
            number = number * 10 + (name[i] - u'0');
        ++number;
    }
    for (;; ++number)
    {
        std::u16string candidate = prefix + Utf8ToU16(std::to_string(number));
        if (!IsNameTaken(candidate.c_str()))
            return candidate;
    }
}

DlgItem* DlgSys::FindItem(const char16_t* pName, bool bSearchOpenTrees)
{
    if (!pName)
        return nullptr;
    DlgItem* pFound = nullptr;
    if (m_Names.Find(cNameHashKey(pName), pFound))
        return pFound;
    if (bSearchOpenTrees)
    {
        WalkBottomUp([&](DlgItem* pItem) {
            if (pItem->GetName() && WStrICmp(pItem->GetName(), pName) == 0)
                pFound = pItem;
            return pFound != nullptr;
        });
        if (pFound)
            return pFound;
    }
    // This compares the pointers, not the characters: it finds an item only when the caller passes
    // the item's own name buffer.
    for (DlgItemNode* pNode = m_Registered.Head(); pNode; pNode = pNode->next)
        if (pNode->item->GetName() == pName)
            return pNode->item;
    return nullptr;
}

// Clears the pointers kept to an item that is about to be deleted. The active dialog is not among
// them: DeleteItem resets it itself, and the destructor has already done so through CloseAll.
void DlgSys::ForgetItem(DlgItem* pItem)
{
    if (m_pMouse->m_pHoverItem == pItem)
        m_pMouse->m_pHoverItem = nullptr;
    if (m_pMouse->m_pDragItem == pItem)
        m_pMouse->m_pDragItem = nullptr;
    if (m_pFocus == pItem)
        m_pFocus = nullptr;
    if (g_pDlgEventItem == pItem)
    {
        // The event type goes back to -1 together with the item, so the two globals do not
        // describe an event of a deleted item.
        g_pDlgEventItem = nullptr;
        g_iDlgEventType = -1;
    }
    // Nothing else the manager keeps may point at a deleted item either.
    for (DlgItem** pp : {&m_pHelpItem, &m_pLastHelpItem, &m_pCurrentDialog, &m_pFullScreenDialog, &m_pPressedItem,
                         &m_pReleasedItem, &m_pHomePage})
        if (*pp == pItem)
            *pp = nullptr;
    if (m_pHelpCtrl)
        m_pHelpCtrl->Forget(pItem);
}

bool DlgSys::DeleteItem(DlgItem* pItem)
{
    if (!pItem || !pItem->m_pRegNode || pItem->GetOwner() != this)
        return false;
    if (m_pHomePage == pItem)
        m_pHomePage = nullptr;
    // Done while the item is still whole and registered, because giving up an open active dialog
    // closes every open dialog through CloseAll.
    if (m_pActiveDialog == pItem)
        SetActiveDialog(nullptr);
    // Links are plain pointers between items, so each registered item that links to this one has
    // to let go before the delete.
    for (DlgItemNode* pNode = m_Registered.Head(); pNode; pNode = pNode->next)
        if (pNode->item->GetLink() == pItem)
            pNode->item->SetLink(nullptr);
    ForgetName(pItem);
    m_Registered.RemoveNode(pItem->m_pRegNode);
    // Cleared before the dialog is closed: a DeleteItem call for the same item made during the
    // close then returns false instead of deleting it twice.
    pItem->m_pRegNode = nullptr;
    if (pItem->m_pOpenNode)
        CloseDialog(pItem, true);
    if (m_pActiveDialog == pItem)
        m_pActiveDialog = nullptr;
    ForgetItem(pItem);
    pItem->AccountMemory(false);
    delete pItem;
    return true;
}

// Copies the item first and its children after it, so a parent is registered before its subtree. A
// child that cannot be copied is left out with everything below it, and the rest of the copy
// stands.
DlgItem* DlgSys::CopyTree(DlgItem* pItem, DlgItem* pParent)
{
    DlgItem* pCopy = nullptr;
    switch (pItem->GetItemType())
    {
    case DLG_KIND_PANEL: pCopy = CopyAs<DlgPanel>(pItem, this); break;
    case DLG_KIND_BUTTON: pCopy = CopyAs<DlgButton>(pItem, this); break;
    case DLG_KIND_SLIDER: pCopy = CopyAs<DlgSlider>(pItem, this); break;
    case DLG_KIND_TEXTBOX: pCopy = CopyAs<DlgString>(pItem, this); break;
    case DLG_KIND_EDITBOX: pCopy = CopyAs<DlgEditbox>(pItem, this); break;
    case DLG_KIND_LISTBOX: pCopy = CopyAs<DlgListbox>(pItem, this); break;
    case DLG_KIND_COMBOBOX: pCopy = CopyAs<DlgCombobox>(pItem, this); break;
    default: return nullptr;
    }
    if (!pCopy)
        return nullptr;
    pCopy->AccountMemory(true);
    RegisterItem(pCopy);
    if (pParent)
        pParent->AddChild(pCopy);
    // A started combo box's drop-down list is its own: the copy makes its
    // list when it starts up.
    const auto* pCombo = dynamic_cast<const DlgCombobox*>(pItem);
    for (DlgItemNode* pNode = pItem->Children().Head(); pNode; pNode = pNode->next)
        if (!pCombo || pNode->item != pCombo->GetList())
            CopyTree(pNode->item, pCopy);
    return pCopy;
}

DlgItem* DlgSys::CopyItem(DlgItem* pItem) { return pItem ? CopyTree(pItem, nullptr) : nullptr; }

// ---------------------------------------------------------------------------
// Dialogs

bool DlgSys::OpenDialog(DlgItem* pItem)
{
    if (!pItem)
        return false;
    if (pItem->m_pOpenNode)
        return true;
    // The node is stored before any Open call, so opening the same item again from inside one
    // returns at once and does not put it on the stack twice.
    pItem->m_pOpenNode = m_Open.PushBack(pItem);
    auto open = [](DlgItem* p) {
        p->Open();
        return false;
    };
    PreOrder(pItem, open);
    return true;
}

bool DlgSys::CloseDialog(DlgItem* pItem, bool)
{
    if (!pItem || !pItem->m_pOpenNode)
        return false;
    // Children are closed before their parent, with the next node saved because a Close may unlink
    // the child.
    for (DlgItemNode* pNode = pItem->Children().Head(); pNode;)
    {
        DlgItemNode* pNext = pNode->next;
        pNode->item->Close();
        pNode = pNext;
    }
    // The item leaves the stack before its own Close runs. A nested CloseDialog for it then
    // returns false, and the CloseAll that SetActiveDialog may start below no longer collects it.
    m_Open.RemoveNode(pItem->m_pOpenNode);
    pItem->m_pOpenNode = nullptr;
    pItem->Close();
    DlgItem* pHover = m_pMouse->m_pHoverItem;
    // The hover item lies in the closed tree, so it is looked for again; the dialog is off the
    // stack by now and the walk no longer starts from it.
    if (pHover && (pHover == pItem || pHover->IsDescendantOf(pItem)))
        UpdateHover();
    if (m_pActiveDialog == pItem)
        SetActiveDialog(nullptr);
    return true;
}

void DlgSys::CloseAll()
{
    m_pFullScreenDialog = nullptr;
    // The open dialogs in walk order 2, topmost first; each is closed if it is
    // still open when its turn comes.
    std::vector<DlgItem*> order;
    // The dialogs are gathered first because CloseDialog changes the stack and can come back here
    // through SetActiveDialog. A child opened on its own may be met twice, in its parent's tree
    // and as its own stack entry; the second time its node is null and it is passed over.
    WalkTopDown([&](DlgItem* pItem) {
        if (pItem->m_pOpenNode)
            order.push_back(pItem);
        return false;
    });
    for (DlgItem* pItem : order)
        if (pItem->m_pOpenNode)
            CloseDialog(pItem, true);
    SetActiveDialog(nullptr);
}

DlgItem* DlgSys::GetTopDialog()
{
    for (DlgItemNode* pNode = m_Open.Tail(); pNode; pNode = pNode->prev)
        if (!pNode->item->GetParent())
            return pNode->item;
    return nullptr;
}

void DlgSys::SetActiveDialog(DlgItem* pItem)
{
    DlgItem* pTop = pItem ? pItem->GetTopLevelItem() : nullptr;
    // Choosing a child of the page already active changes nothing. Passing the active page itself
    // does not stop here: unless it is a popup, it is closed with all the others and opened again.
    if (pItem && pItem->GetParent() && pTop == m_pActiveDialog)
        return;
    // A popup leaves the other dialogs open beneath it; any other page, or null, clears the stack
    // first if the active dialog is open.
    if ((!pTop || pTop->GetStyle() != DLG_STYLE_POPUP) && m_pActiveDialog && m_pActiveDialog->IsOpen())
        CloseAll();
    if (pTop)
        OpenDialog(pTop);
    m_pActiveDialog = pTop;
    m_uRedraw = 1;
}

void DlgSys::UpdateFullScreenDialog()
{
    m_pFullScreenDialog = nullptr;
    WalkTopDown([&](DlgItem* pItem) {
        if (pItem->IsFullScreen())
            m_pFullScreenDialog = pItem;
        return m_pFullScreenDialog != nullptr;
    });
}

void DlgSys::SetFocus(DlgItem* pItem)
{
    // An unselectable item is refused and the present focus stays; null is accepted and clears the
    // focus.
    if (pItem == m_pFocus || (pItem && pItem->IsUnselectable()))
        return;
    DlgCombobox* pCombo = nullptr;
    if (m_pFocus)
    {
        DlgItem* p = m_pFocus;
        // Looks at the focused item, its parent and its grandparent, so a combo box is found when
        // the focus is on the box itself or up to two levels inside it.
        for (int32_t i = 0; i < 3 && p && !pCombo; ++i, p = p->GetParent())
            pCombo = dynamic_cast<DlgCombobox*>(p);
    }
    DlgItem* pOld = m_pFocus;
    // The focus is null while the old item is told of its loss, so code run from there sees
    // neither the old nor the new item as focused.
    m_pFocus = nullptr;
    if (pOld)
        pOld->SetFocus(false);
    m_pFocus = pItem;
    // The drop-down stays open as long as the focus moves within the same combo box, for example
    // from the box to its list.
    if (pCombo && pItem != pCombo && !(pItem && pItem->IsDescendantOf(pCombo)))
        pCombo->CloseDropDown();
    if (pItem)
        pItem->SetFocus(true);
}

// Moves the focus within its own top-level tree. Without shift the order is reverse pre-order: for
// a panel with children A, B, C it runs C, B, A, panel; with shift it runs panel, A, B, C.
void DlgSys::TabFocus(bool bShift)
{
    if (!m_pFocus)
        return;
    std::vector<DlgItem*> walk;
    auto collect = [&](DlgItem* p) {
        walk.push_back(p);
        return false;
    };
    DlgItem* pTop = m_pFocus->GetTopLevelItem();
    if (bShift)
        PreOrder(pTop, collect);
    else
        ReversePreOrder(pTop, collect);
    size_t at = 0;
    while (at < walk.size() && walk[at] != m_pFocus)
        ++at;
    DlgItem* pNext = nullptr;
    for (size_t i = at + 1; i < walk.size() && !pNext; ++i)
        if (walk[i]->CanTakeFocus())
            pNext = walk[i];
    // Wraps round to the start of the walk. If the focused item is the only one that can take the
    // focus, it is found again and SetFocus does nothing; if there is none, the focus is cleared.
    for (size_t i = 0; i < walk.size() && !pNext; ++i)
        if (walk[i]->CanTakeFocus())
            pNext = walk[i];
    SetFocus(pNext);
}

bool DlgSys::ReparentItem(DlgItem* pItem)
{
    if (!pItem)
        return false;
    const bool bHadParent = pItem->GetParent() != nullptr;
    // Taken out of its parent before the search, so the topmost container that accepts the item
    // gets it, which may be the old parent again.
    if (bHadParent)
        pItem->GetParent()->RemoveChild(pItem, true);
    bool bTaken = false;
    if (m_pActiveDialog && m_pActiveDialog != pItem)
    {
        WalkTopDown([&](DlgItem* pContainer) {
            if (pContainer != pItem && pContainer->IsContainer() && pContainer->TryAdopt(pItem))
                bTaken = true;
            return bTaken;
        });
    }
    // An item that lost its parent and found no new one becomes a top-level item; one that had no
    // parent is left as it was.
    if (bHadParent && !bTaken)
        pItem->SetTopLevel(true);
    return bTaken;
}

void DlgSys::MoveTree(DlgItem* pItem, const POINT& delta)
{
    // Vertical bars are not moved themselves: their item places them again
    // once it has moved (the item comes before its children).
    auto move = [&](DlgItem* p) {
        if (p->GetItemType() != DLG_KIND_VSCROLLBAR)
        {
            p->OffsetBy(delta, false);
            p->UpdateScrollbars();
        }
        return false;
    };
    if (pItem)
        PreOrder(pItem, move);
}

bool DlgSys::IsBlockedByModal(const DlgItem* pItem) const
{
    const DlgItem* pCurrent = m_pCurrentDialog;
    if (!pItem || !pCurrent || !pCurrent->IsModal() || !pCurrent->IsOpen())
        return false;
    if (pItem == pCurrent || pItem->IsDescendantOf(pCurrent))
        return false;
    // Outside the modal dialog an item gets through only if both hold: the game is paused and the
    // item accepts paused input.
    return !m_bPaused || !pItem->AcceptsPausedInput();
}

// ---------------------------------------------------------------------------
// Frame

void DlgSys::UpdateFrame()
{
    // Updates run before the hover search, so the mouse is tested against the places and
    // visibility the items have after this frame's changes.
    WalkBottomUp([&](DlgItem* pItem) {
        m_uRedraw |= pItem->Update() ? 1 : 0;
        return false;
    });
    UpdateHover();
    UpdateHelp();
}

void DlgSys::UpdateHover()
{
    const POINT pos = m_pMouse->m_Position;
    m_HoverTestPosition = pos;
    DlgItem* pAccepted = nullptr;
    DlgItem* pHelp = nullptr;
    WalkTopDown([&](DlgItem* pItem) {
        if (!pItem->IsVisible() || !pItem->ContainsPoint(pos.x, pos.y) || IsClosedDropList(pItem))
            return false;
        // The walk ends at the first item that is accepted or has help, so help never comes from
        // below the accepted item. For a button without help on a panel with help, the button
        // takes the hover and no help is found.
        if (!pHelp && pItem->GetHelp())
            pHelp = pItem;
        // While a mouse event is running no item is accepted, so the walk can only find help and
        // the hover item becomes null.
        if (!IsBlockedByModal(pItem) && !g_bDlgMouseEventRunning)
        {
            pAccepted = pItem;
            return true;
        }
        return pItem->GetHelp() != nullptr;
    });
    m_pHelpItem = pHelp;
    DlgItem* pPrevious = m_pMouse->m_pHoverItem;
    if (pAccepted == pPrevious)
        return;
    // The new item is stored before either handler is called. OnMouseLeave may change the hover
    // item, so it is compared again below before the enter call.
    m_pMouse->m_pHoverItem = pAccepted;
    if (pPrevious)
        pPrevious->OnMouseLeave();
    if (pAccepted && m_pMouse->m_pHoverItem == pAccepted && !pAccepted->IsUnselectable())
        pAccepted->OnMouseEnter();
}

void DlgSys::UpdateHelp()
{
    DlgHelpCtrl& help = *m_pHelpCtrl;
    DlgItem* pItem = m_pHelpItem;
    if (pItem != m_pLastHelpItem)
    {
        // A balloon opened by a script is not tied to the hover, so leaving an item does not hide
        // it here.
        if (m_pLastHelpItem && help.IsShown() && !help.IsScriptBalloon())
            help.Hide();
        m_pLastHelpItem = pItem;
        if (pItem && pItem->IsSelectable() && !help.IsShown())
            help.m_uClockStart = timeGetTime();
    }
    bool bPassed = false;
    if (pItem && pItem->IsVisible() && pItem->GetHelp())
    {
        DlgHelpInfo* pInfo = pItem->GetHelp();
        // A negative delay means the default. It is written into the record, so a later change of
        // the default no longer reaches this item.
        if (pInfo->m_iDelay < 0)
            pInfo->m_iDelay = m_iDefaultDelay;
        m_iCurrentDelay = pInfo->m_iDelay;
        // The comparison is strict: with a delay of 30 the balloon comes once 31 milliseconds have
        // gone by.
        bPassed = int64_t(timeGetTime() - help.m_uClockStart) > m_iCurrentDelay;
        if (bPassed && !help.IsShown())
            ShowItemHelp(pItem);
    }
    if (pItem && help.IsShown() && help.GetShownItem() != pItem)
        help.Hide();
    // bPassed can be true only when pItem is set, so no null test is needed. The call is repeated
    // on every update while the mouse rests there, and an item without a help record never gets
    // it.
    if (bPassed && pItem->IsSelectable())
        pItem->OnMouseStillOver();
}

void DlgSys::ShowItemHelp(DlgItem* pItem)
{
    if (pItem && pItem->GetHelp())
        m_pHelpCtrl->ShowForItem(pItem);
}

DlgHelp* DlgSys::ShowHelpBalloon(const DlgHelpInfo* pRecord) { return m_pHelpCtrl->Show(pRecord, true); }

void DlgSys::HideHelpBalloon() { m_pHelpCtrl->Hide(); }

bool DlgSys::SetButtonState(DlgItem* pItem, int32_t iState, bool bHold)
{
    auto* pButton = dynamic_cast<DlgButton*>(pItem);
    return pButton && pButton->SetState(iState, bHold);
}

void DlgSys::SetDrawFilter(const DlgItem* pItem)
{
    // Point filtering is used only for an item sized to its content on an 800 x 600 screen, where
    // the interface scale is 1 and nothing is stretched. Every other case is filtered linearly to
    // smooth the stretching.
    if (!g_pRenderStateManager)
        return;
    const DWORD filter = pItem->TestFlag(DLG_FLAG_SIZETOCONTENT) && m_ScreenSize.cx == kDesignWidth &&
                                 m_ScreenSize.cy == kDesignHeight
                             ? D3DTEXF_POINT
                             : D3DTEXF_LINEAR;
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
}

bool DlgSys::Draw()
{
    // Sets up flat drawing over the scene: no culling, depth test, depth writes or lighting, so
    // what is drawn later covers what was drawn before. Negative screen sizes become 0, as the
    // viewport fields are unsigned.
    if (cRenderStateManager* rs = g_pRenderStateManager)
    {
        const D3DVIEWPORT8 view{0, 0, DWORD(std::max<LONG>(m_ScreenSize.cx, 0)),
                                DWORD(std::max<LONG>(m_ScreenSize.cy, 0)), 0.0f, 1.0f};
        rs->SetViewport(&view);
        rs->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        rs->SetRenderState(D3DRS_ZENABLE, FALSE);
        rs->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        rs->SetRenderState(D3DRS_LIGHTING, FALSE);
        rs->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        rs->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        rs->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        rs->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        rs->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    }
    m_bDrawing = 1;
    bool bDrawn = false;
    // Items get the redraw word with bit 0 forced on: every draw is forced.
    constexpr bool bForce = true;
    DlgItem* pDragged = m_pMouse->m_pDragItem;
    WalkBottomUp(
        [&](DlgItem* pItem) {
            // The dragged item is left out here and drawn after the walk, above all dialogs. Only
            // the item itself is skipped; its children are still drawn in their turn.
            if (pItem == pDragged)
                return false;
            SetDrawFilter(pItem);
            // The |= does not short-circuit, so each item is drawn even after an earlier one has
            // reported true.
            bDrawn |= pItem->Draw(bForce);
            return false;
        },
        m_pFullScreenDialog);
    if (pDragged)
    {
        SetDrawFilter(pDragged);
        bDrawn |= pDragged->Draw(bForce);
    }
    // The balloon comes last, above the dragged item as well. Empty text or a single blank counts
    // as nothing to show.
    if (DlgHelp* pBalloon = m_pHelpCtrl->GetShownBalloon())
    {
        const std::u16string text = m_pHelpCtrl->GetShownText();
        if (!text.empty() && text != u" ")
        {
            pBalloon->FollowMouse(m_pMouse);
            bDrawn |= pBalloon->Draw(false);
        }
    }
    m_bDrawing = 0;
    m_uRedraw = 0;
    return bDrawn;
}

bool DlgSys::SetAlphaBlend(int32_t iMode)
{
    if (!g_pRenderStateManager)
        return false;
    // Only mode 1 turns blending on. Another nonzero mode sets the blend factors but leaves
    // blending off, and 0 leaves the factors alone.
    bool bOk = SUCCEEDED(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, iMode == 1));
    if (iMode != 0)
    {
        // The call stands to the left of bOk so that it is made even after an earlier failure;
        // SetTextured relies on the same order.
        bOk = SUCCEEDED(g_pRenderStateManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)) && bOk;
        bOk = SUCCEEDED(g_pRenderStateManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)) && bOk;
    }
    return bOk;
}

bool DlgSys::SetTextured(bool bOn)
{
    if (!g_pRenderStateManager)
        return false;
    cRenderStateManager* rs = g_pRenderStateManager;
    // D3DTOP_SELECTARG1 passes argument 1 through alone, so the colour is the plain texture or the
    // plain vertex colour, not the product of the two that Draw sets up at the start.
    bool bOk = SUCCEEDED(rs->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1));
    if (bOn)
    {
        bOk = SUCCEEDED(rs->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE)) && bOk;
        bOk = SUCCEEDED(rs->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE)) && bOk;
    }
    else
    {
        bOk = SUCCEEDED(rs->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE)) && bOk;
    }
    return bOk;
}

bool DlgSys::ClipToScreen(const RECT& rect, RECT* pOut) const { return DlgIntersectRect(rect, m_ScreenRect, pOut); }

// ---------------------------------------------------------------------------
// Project defaults

void DlgSys::SetHomePage(const char16_t* pName)
{
    if (!pName || !*pName)
    {
        m_pHomePage = nullptr;
        return;
    }
    // Searches in order of registration, so of equal names the oldest wins, whereas the hash in
    // FindItem gives the newest. An unknown name keeps the present home page.
    for (DlgItemNode* pNode = m_Registered.Head(); pNode; pNode = pNode->next)
    {
        DlgItem* pItem = pNode->item;
        if (pItem->GetName() && WStrICmp(pItem->GetName(), pName) == 0)
        {
            m_pHomePage = pItem;
            // The home page is opened only when no page is active; otherwise it is just
            // remembered.
            if (!m_pActiveDialog)
                SetActiveDialog(pItem);
            return;
        }
    }
}

void DlgSys::ResolveLinks()
{
    for (DlgItemNode* pNode = m_Registered.Head(); pNode; pNode = pNode->next)
    {
        DlgItem* pItem = pNode->item;
        if (!pItem->GetLinkName() || !*pItem->GetLinkName())
            continue;
        if (DlgItem* pTarget = FindItem(pItem->GetLinkName(), true))
        {
            pItem->SetLink(pTarget);
            // Clearing the name marks the link as done. A name not found yet is kept, so a later
            // call can resolve it once its target exists.
            pItem->SetLinkName(u"");
        }
    }
}

void DlgSys::SetDefaultSound(const char16_t* pName)
{
    // The old text is freed before the new one is copied, so pName must not point into the text
    // GetDefaultSoundName returns.
    delete[] m_pDefaultSound;
    m_pDefaultSound = DlgCopyText(pName);
}

// ---------------------------------------------------------------------------
// Creation and teardown of the one dialog system

bool CreateDlgSys(DlgSys** ppDlgSys, GSInterpreter* pInterpreter, IDirect3DDevice8*, void* pSoundDevice,
                  int32_t width, int32_t height, int32_t resourceBudget, int32_t itemBuckets,
                  int32_t resourceBuckets, int32_t, int32_t)
{
    // The old system goes first, so its destructor cannot clear the global pointer set for the new
    // one below.
    DestroyDlgSys(ppDlgSys);
    DlgSys* pDlgSys = new (std::nothrow)
        DlgSys(pInterpreter, pSoundDevice, SIZE{width, height}, itemBuckets > 0 ? uint32_t(itemBuckets) : 0,
               resourceBuckets > 0 ? uint32_t(resourceBuckets) : 0, resourceBudget > 0 ? uint32_t(resourceBudget) : 0);
    if (!pDlgSys)
        return false;
    if (ppDlgSys)
        *ppDlgSys = pDlgSys;
    // Set only after the constructor has finished, so code run during construction must use the
    // pointer it is given, not the global. With a null ppDlgSys this is the only pointer to the
    // new system.
    g_pDlgSys = pDlgSys;
    return true;
}

void DestroyDlgSys(DlgSys** ppDlgSys)
{
    if (ppDlgSys && *ppDlgSys)
    {
        // The caller's pointer is cleared before the delete, so it reads null during the teardown;
        // g_pDlgSys stays set until the end of the destructor.
        DlgSys* pDlgSys = *ppDlgSys;
        *ppDlgSys = nullptr;
        delete pDlgSys;
    }
}
