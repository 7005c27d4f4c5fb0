/*
 * Implements the base of the dialog widgets: a rectangle in a tree of items, with resources, text,
 * event handlers, help and scroll bars. The container part keeps the list of children and its
 * count, the item part the parent pointer; AddChild and RemoveChild change both together. Mouse
 * and key input comes in through HandleMouse and HandleKey, events go through FireEvent to the
 * slot's handler, and keys an item has no use for climb to its parent. Registration, focus, names
 * and the choice of a parent belong to the owning DlgSys, and that work is skipped for an item
 * without an owner.
 */
#include "dialog/DlgItem.h"

#include <algorithm>
#include <vector>

#include "dialog/DlgEventHandler.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgLayoutMgr.h"
#include "dialog/DlgMouseState.h"
#include "dialog/DlgScrollBar.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/ResItem.h"
#include "dialog/TextItem.h"
#include "platform/win/WinApi.h"
#include "render/cRenderStateManager.h"

// Indexed by event number, so a name must stand at its event's place: the six mouse-button names
// sit at 6 to 11, the range that DlgEventHandler::Run treats as mouse events.
const char16_t* const kDlgEventNames[DLG_EVENT_COUNT] = {
    u"Start Up",        u"Shut Down",        u"Mouse Move",     u"Mouse Enter",
    u"Mouse Leave",     u"Mouse Still Over", u"L-Button Down",  u"L-Button Up",
    u"L-Button DblClk", u"R-Button Down",    u"R-Button Up",    u"R-Button DblClk",
    u"On Paint",        u"On Change",        u"Enter Key",      u"Item Selection Changed",
    u"Item Context Menu", u"Item DoubleClick", u"Get Focus",    u"Lose Focus",
    u"Escape Key",      u"Delete Key",       u"Home Key",       u"End Key",
};

namespace
{
constexpr int64_t kItemMemory = 312;
// An empty rectangle outside every screen, until the constructor places the item.
constexpr LONG kUnplaced = 16843009;

int64_t s_iItemMemory = 0;

RECT Offset(const RECT& r, const POINT& delta)
{
    return RECT{r.left + delta.x, r.top + delta.y, r.right + delta.x, r.bottom + delta.y};
}
}  // namespace

int64_t DlgItemMemoryInUse() { return s_iItemMemory; }

// Taking away stops at zero: removing 312 with 100 in use leaves 0, not -212.
void DlgAccountMemory(int64_t iBytes, bool bAdd)
{
    s_iItemMemory = bAdd ? s_iItemMemory + iBytes : std::max<int64_t>(s_iItemMemory - iBytes, 0);
}

// The caller owns the copy and frees it with delete[]. Null stays null, while an empty text
// becomes an array holding just the terminator.
char16_t* DlgCopyText(const char16_t* pText)
{
    if (!pText)
        return nullptr;
    size_t n = 0;
    while (pText[n])
        ++n;
    char16_t* pCopy = new char16_t[n + 1];
    std::copy(pText, pText + n + 1, pCopy);
    return pCopy;
}

// Rectangles that only touch do not intersect: a right edge of 100 against a left edge of 100
// gives false. The output is written only on success.
bool DlgIntersectRect(const RECT& a, const RECT& b, RECT* pOut)
{
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    if (pOut)
        *pOut = r;
    return true;
}

// ---------------------------------------------------------------------------
// Container part

DlgItem* DlgContainerObj::Self() { return static_cast<DlgItem*>(this); }
// The cast is valid only because a container part exists as the base of a DlgItem.
const DlgItem* DlgContainerObj::Self() const { return static_cast<const DlgItem*>(this); }

void DlgContainerObj::AccountMemory(bool bAdd)
{
    DlgAccountMemory(kItemMemory, bAdd);
}

// The DlgItem part is already destroyed when this runs, so the links are undone by hand here;
// RemoveChild would work on Self() and ask for a layout.
DlgContainerObj::~DlgContainerObj()
{
    // Children are released, not deleted: the dialog manager owns them.
    while (DlgItemNode* pNode = m_Children.Head())
    {
        DlgItem* pChild = pNode->item;
        pChild->m_pChildNode = nullptr;
        m_Children.RemoveNode(pNode);
        --m_iChildCount;
        pChild->SetParent(nullptr);
    }
    delete m_pLayoutMgr;
}

// Makes only the list side of the link; AddChild sets the parent. A child that still has a node is
// refused, so it must leave its old parent first.
bool DlgContainerObj::AddChildLink(DlgItem* pChild)
{
    if (!pChild || pChild->m_pChildNode)
        return false;
    pChild->m_pChildNode = m_Children.PushBack(pChild);
    if (!pChild->m_pChildNode)
        return false;
    ++m_iChildCount;
    return true;
}

// Works for a descendant at any depth and fails for an item outside this tree. The child is
// unlinked, not deleted, and the layout that is refreshed is that of its direct parent.
bool DlgContainerObj::RemoveChild(DlgItem* pChild, bool bRelayout)
{
    if (!pChild || !pChild->m_pChildNode || !pChild->IsDescendantOf(Self()))
        return false;
    // The link belongs to the child's own parent, which may be deeper.
    DlgItem* pParent = pChild->GetParent();
    pParent->m_Children.RemoveNode(pChild->m_pChildNode);
    pChild->m_pChildNode = nullptr;
    --pParent->m_iChildCount;
    pChild->SetParent(nullptr);
    if (bRelayout)
        pParent->UpdateLayout();
    return true;
}

// The head is taken anew on each pass because its node is gone after the removal. The layout is
// not refreshed, which is left to the caller.
void DlgContainerObj::RemoveAllChildren()
{
    while (DlgItemNode* pNode = m_Children.Head())
        RemoveChild(pNode->item, false);
}

bool DlgContainerObj::AcceptsChild(const DlgItem* pChild) const
{
    if (!pChild)
        return false;
    const RECT& mine = Self()->GetRect();
    const RECT& theirs = pChild->GetRect();
    RECT common;
    switch (m_uContainerRule)
    {
    case DLG_CONTAINER_ENCLOSED:
        if (!DlgIntersectRect(mine, theirs, &common))
            return false;
        // Enclosure counts both ways: the overlap must equal the child or this item. With 0,0 to
        // 100,100 here, a child at 10,10 to 50,50 is accepted; one at 50,50 to 150,150 overlaps in
        // 50,50 to 100,100, which equals neither, and is refused.
        return (common.left == theirs.left && common.top == theirs.top && common.right == theirs.right &&
                common.bottom == theirs.bottom) ||
               (common.left == mine.left && common.top == mine.top && common.right == mine.right &&
                common.bottom == mine.bottom);
    case DLG_CONTAINER_INTERSECT:
        return DlgIntersectRect(mine, theirs, nullptr);
    case DLG_CONTAINER_ALWAYS:
        return true;
    default:
        return false;
    }
}

// Applies the container rule to the child's present place: a fitting child is taken in, and a
// present child that no longer fits is released. The result is the rule's verdict, not a sign that
// the tree changed.
bool DlgContainerObj::TryAdopt(DlgItem* pChild)
{
    DlgItem* pSelf = Self();
    if (!pChild || !pSelf->IsContainer())
        return false;
    // Adopting itself or one of its ancestors would close the tree into a loop, and walks up the
    // parents would not end.
    if (pSelf == pChild || pSelf->IsDescendantOf(pChild))
        return false;
    const bool bAccepted = AcceptsChild(pChild);
    if (pChild->GetParent() == pSelf)
    {
        if (bAccepted)
            pSelf->UpdateLayout();
        else
            RemoveChild(pChild, true);
    }
    else if (bAccepted)
    {
        pSelf->AddChild(pChild);
    }
    return bAccepted;
}

// The item takes ownership of the manager. Setting the present one again must do nothing, or it
// would be deleted and then kept.
void DlgContainerObj::SetLayoutManager(DlgLayoutMgr* pManager)
{
    if (pManager == m_pLayoutMgr)
        return;
    delete m_pLayoutMgr;
    m_pLayoutMgr = pManager;
}

// ---------------------------------------------------------------------------
// Construction

DlgItem::DlgItem(const RECT* pRect)
{
    InitDefaults();
    SetRect(pRect ? *pRect : RECT{0, 0, 99, 99}, true, false);
}

DlgItem::DlgItem(DlgSys*, const RECT*)
{
    // Registration needs the class word, which only the finished widget
    // gives: each widget class's constructor calls Attach.
    InitDefaults();
}

void DlgItem::Attach(DlgSys* pDlgSys, const RECT* pRect)
{
    // Registration comes first because the reparenting in SetRect needs an owner.
    if (pDlgSys)
        pDlgSys->RegisterItem(this, false);
    if (pRect)
        SetRect(*pRect, true, false);
}

// With bFresh the copy gets an owner and a name made unique there; without it the copy has no
// owner and keeps the name unchanged. Children, parent, link name and layout manager are not
// copied, and registering the copy is left to the caller.
DlgItem::DlgItem(const DlgItem& other, DlgSys* pDlgSys, const POINT* pOffset, bool bFresh)
{
    InitDefaults();
    m_pOwner = bFresh ? (pDlgSys ? pDlgSys : other.m_pOwner) : nullptr;
    // The copy has not acquired its resources yet, so it must not start out as open; Open would
    // then return without doing so.
    m_uFlags = (other.m_uFlags & ~DLG_FLAG_OPEN) | DLG_FLAG_REDRAW;
    SetRect(other.m_Rect, false, false);
    if (pOffset)
        OffsetBy(*pOffset, false);
    if (bFresh && m_pOwner && other.m_pName)
        m_pName = DlgCopyText(m_pOwner->MakeUniqueName(other.m_pName).c_str());
    else
        m_pName = DlgCopyText(other.m_pName);
    m_iOpacity = other.m_iOpacity;
    if (const TextItem* pText = other.m_pText)
    {
        TextItem* pMine = EnsureTextItem();
        pMine->SetMultiline(pText->IsMultiline());
        pMine->SetText(pText->GetText(nullptr), pText->IsToken());
        pMine->SetJustification(pText->GetJustification());
        pMine->SetEditLength(pText->GetEditLength());
        pMine->SetFont(pText->GetFont());
        pMine->SetFontSize(pText->GetFontSize());
    }
    for (DlgResourceNode* pNode = other.m_Resources.Head(); pNode; pNode = pNode->next)
        AttachResource(pNode->item);
    m_uStyle = other.m_uStyle;
    m_uContainerRule = other.m_uContainerRule;
    m_ContentSize = other.m_ContentSize;
    for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
    {
        const DlgEventHandler* pTemplate = other.m_pHandlers[i];
        if (!pTemplate)
            continue;
        if (DlgEventHandler* pHandler = CreateEventHandler(i))
        {
            // The text is kept without compiling, as the finished procedure is copied next. The
            // order matters: SetSource clears the procedure when the text is null, so the
            // procedure has to be set after it.
            pHandler->SetSource(pTemplate->GetSource(), nullptr, false);
            pHandler->SetProcedure(pTemplate->GetProcedure());
            for (auto* pNode = pTemplate->Sounds().Head(); pNode; pNode = pNode->next)
                pHandler->AddSound(pNode->item);
        }
    }
    if (other.m_pHelp)
        m_pHelp = new DlgHelpInfo(*other.m_pHelp);
    m_AttachedDict = other.m_AttachedDict;
}

DlgItem::~DlgItem()
{
    // The item leaves its parent while it is still whole, and the parent's layout is then worked
    // out without it.
    if (m_pParent)
        m_pParent->RemoveChild(this, true);
    // A handler that is running at this moment learns of its deletion here, and its Run then
    // touches no member any more.
    DestroyEventHandlers();
    DetachAllResources();
    delete[] m_pName;
    delete[] m_pLinkName;
    if (m_pText)
    {
        m_pText->AccountMemory(false);
        delete m_pText;
    }
    delete m_pHelp;
}

// Pointers are overwritten without being freed, so this is for constructors only; on a live item
// it would lose the name, text, help and handlers.
void DlgItem::InitDefaults()
{
    m_pRegNode = m_pChildNode = m_pScratchNode = m_pOpenNode = nullptr;
    m_Rect = m_HomeRect = RECT{kUnplaced, kUnplaced, kUnplaced, kUnplaced};
    m_iResourceCount = 0;
    m_uFlags = 0;
    m_pParent = nullptr;
    m_iGridX = m_iGridY = 8;
    m_iOpacity = 100;
    SetFlag(DLG_FLAG_GLOBALGRID | DLG_FLAG_AUTOBEVEL | DLG_FLAG_REDRAW | DLG_FLAG_RESIZEABLE, true);
    SetVisible(true);
    SetFlag(DLG_FLAG_ACTIVE, true);
    SetFlag(DLG_FLAG_OPEN, false);
    m_pLink = nullptr;
    DlgContainerObj::SetTopLevel(false);
    SetFlag(DLG_FLAG_MOVEABLE, false);
    m_iUserValue = 0;
    std::fill(std::begin(m_pHandlers), std::end(m_pHandlers), nullptr);
    m_pHelp = nullptr;
    m_pName = nullptr;
    m_AttachedDict = GSObject();
    m_bPressed = 0;
    SetFlag(DLG_FLAG_TABSTOP, true);
    m_pLinkName = nullptr;
    m_bPausedInput = 0;
    m_pHScrollbar = nullptr;
    m_pVScrollbar = nullptr;
    m_pText = nullptr;
}

// An item made top-level leaves its parent and becomes the active dialog. Switching it off only
// changes the state and brings back no parent.
void DlgItem::SetTopLevel(bool bTopLevel)
{
    DlgContainerObj::SetTopLevel(bTopLevel);
    if (!bTopLevel)
        return;
    if (m_pParent)
        m_pParent->RemoveChild(this, true);
    if (m_pOwner)
        m_pOwner->SetActiveDialog(this);
}

// ---------------------------------------------------------------------------
// Open, close, focus

void DlgItem::Open()
{
    if (IsOpen())
        return;
    AcquireResources();
    // The flag has to be set before OnStartUp, whose UpdateScrollbars gives bars only to an open
    // item.
    SetFlag(DLG_FLAG_OPEN, true);
    OnStartUp();
    // Only an item without a parent takes the focus, so opening a child does not pull it away from
    // its dialog.
    if (!m_pParent && m_pOwner)
        m_pOwner->SetFocus(this);
}

void DlgItem::Close()
{
    if (IsOpen())
    {
        ReleaseResources(false);
        // Cleared before OnShutDown, so that the scroll bar update there finds the item closed and
        // removes the vertical bar.
        SetFlag(DLG_FLAG_OPEN, false);
        OnShutDown();
    }
    // This stands outside the open test: an item that was already closed also gives up the focus,
    // which passes to the top dialog.
    if (m_pOwner && m_pOwner->GetFocus() == this)
    {
        m_pOwner->SetFocus(nullptr);
        m_pOwner->SetFocus(m_pOwner->GetTopDialog());
    }
}

void DlgItem::OnStartUp()
{
    FireEvent(DLG_STARTUP);
    UpdateScrollbars();
}

void DlgItem::OnShutDown()
{
    FireEvent(DLG_SHUTDOWN);
    UpdateScrollbars();
    if (m_pText)
    {
        // The next opening then shows the text from its beginning again.
        m_pText->SetTextStart(0);
        m_pText->SetFirstLine(0);
    }
}

bool DlgItem::OnChange()
{
    const bool bFired = FireEvent(DLG_CHANGE);
    // The handler may have changed the text, so the need for a bar is judged after it. The result
    // tells only whether a handler was there.
    UpdateScrollbars();
    return bFired;
}

void DlgItem::SetFocus(bool bGain)
{
    // Only gaining is refused; losing the focus goes through even for an unselectable item.
    if (bGain && IsUnselectable())
        return;
    if (bGain)
        OnGetFocus();
    else
        OnLoseFocus();
    if (m_pText)
        m_pText->OnFocus(bGain);
}

// ---------------------------------------------------------------------------
// Drawing, mouse, keys

bool DlgItem::HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit)
{
    if (m_pOwner && m_pOwner->IsTargeting())
    {
        pHit->m_bHandled = false;
        return false;
    }
    if (IsVisible() && IsActive() && ContainsPoint(pMouse->m_Position.x, pMouse->m_Position.y))
    {
        // A transparent item with resources is hit where a resource reports a hit.
        if (!TestFlag(DLG_FLAG_TRANSPARENT) || m_iResourceCount == 0)
            pHit->m_bHandled = true;
        else
        {
            const int32_t x = pMouse->m_Position.x, y = pMouse->m_Position.y;
            const POINT centre{m_Rect.left + GetWidth() / 2, m_Rect.top + GetHeight() / 2};
            // The resources are all asked, and one hit is enough. An item sized to its content is
            // tested around its centre: edges at 100 and 200 give 150.
            for (DlgResourceNode* pNode = m_Resources.Head(); pNode; pNode = pNode->next)
            {
                bool bHit = false;
                if (TestFlag(DLG_FLAG_SIZETOCONTENT))
                    pNode->item->HitTestCentered(this, &centre, true, x, y, &bHit);
                else
                    pNode->item->HitTest(this, &m_Rect, true, x, y, &bHit);
                pHit->m_bHandled = pHit->m_bHandled || bHit;
            }
        }
    }
    // A modal item takes the mouse everywhere, also outside its rectangle, so nothing behind it
    // reacts.
    if (IsModal())
        pHit->m_bHandled = true;
    // A press starts with the button going down on the item and ends with its release or as soon
    // as the mouse is no longer the item's.
    if (!pHit->m_bHandled)
        m_bPressed = 0;
    else if (pMouse->Has(DLG_MOUSE_BIT_LUP) && m_bPressed)
        m_bPressed = 0;
    else if (pMouse->Has(DLG_MOUSE_BIT_LDOWN) && !m_bPressed)
        m_bPressed = 1;
    if (pHit->m_bHandled)
    {
        // Turning the wheel away from the user (a positive total) scrolls back.
        const int32_t iLines = pMouse->WheelLines();
        // The vertical bar has precedence; the horizontal one gets the wheel only when there is no
        // vertical bar.
        DlgScrollbar* pBar = m_pVScrollbar ? static_cast<DlgScrollbar*>(m_pVScrollbar) : m_pHScrollbar;
        if (iLines != 0 && pBar)
        {
            pBar->ScrollBy(iLines);
            // The turn is used up, so an item asked later with the same mouse state does not
            // scroll as well.
            pMouse->m_iWheelTotal = 0;
        }
    }
    // The outcome is handed back in pHit; the return value is false on both paths.
    return false;
}

bool DlgItem::FireEvent(int32_t iEvent)
{
    if (iEvent < 0 || iEvent >= DLG_EVENT_COUNT)
        return false;
    if (DlgEventHandler* pHandler = m_pHandlers[iEvent])
    {
        // The procedure may delete this item, so no member may be touched after Run. True means
        // that a handler exists, even one without a procedure.
        pHandler->Run(this, iEvent);
        return true;
    }
    // The default click sound is heard only where no handler fills the slot.
    if ((iEvent == DLG_MOUSE_LBUTTONDOWN || iEvent == DLG_MOUSE_RBUTTONDOWN) && !NoDefaultSound() && m_pOwner)
        PlaySound(m_pOwner->GetDefaultSound());
    return false;
}

// Without a handler of its own the item calls the same operation on its parent, so a key climbs
// until an ancestor handles it or the root returns false. The event number is not checked here and
// must be a valid slot.
bool DlgItem::KeyEvent(int32_t iEvent, KeyOperation pParentOperation)
{
    if (m_pHandlers[iEvent])
        return FireEvent(iEvent);
    return m_pParent ? (m_pParent->*pParentOperation)() : false;
}

bool DlgItem::HandleKey(UINT message, WPARAM code, LPARAM data, bool bShift, bool bCtrl, bool bAlt)
{
    if (m_pText && m_pText->IsEditable())
    {
        bool bHandled = false;
        // Only characters are filtered: in a numeric field '5' reaches the text and 'a' is
        // swallowed, so the parent does not see it either. Other messages, such as WM_KEYDOWN,
        // pass on to the text.
        if (message == WM_CHAR && IsNumericOnly() && (code < WPARAM('0') || code > WPARAM('9')))
            bHandled = true;   // refused, but taken
        else
            bHandled = m_pText->HandleKey(message, code, data, bShift, bCtrl, bAlt);
        if (bHandled)
        {
            OnChange();
            return true;
        }
    }
    return m_pParent ? m_pParent->HandleKey(message, code, data, bShift, bCtrl, bAlt) : false;
}

// While the mouse rests on a repeating item, each call acts as one full click.
bool DlgItem::OnHoverRepeat()
{
    if (!IsRepeating())
        return false;
    OnLButtonDown();
    OnLButtonUp();
    return true;
}

// ---------------------------------------------------------------------------
// Flags and geometry

void DlgItem::SetVisibleRecursive(bool bVisible)
{
    // The visitor is a plain function pointer without captures, so the flag travels through pData.
    // It returns true throughout to reach the whole tree.
    ForEachInTree(
        [](DlgItem* pItem, void* pData) {
            pItem->SetVisible(*static_cast<bool*>(pData));
            return true;
        },
        &bVisible);
}

bool DlgItem::SetRect(const RECT& rect, bool bReparent, bool bRelayout)
{
    // Both rectangles are set, so the new place is also the start for later calls of OffsetBy.
    m_HomeRect = m_Rect = rect;
    SetFlag(DLG_FLAG_REDRAW, true);
    bool bChanged = false;
    // Only the owner's reparenting can make the result true; without an owner or with bReparent
    // off it is false, though the rectangle has changed.
    if (m_pOwner && bReparent)
        bChanged = m_pOwner->ReparentItem(this);
    if (m_pOwner && bRelayout && m_iChildCount > 0)
        UpdateLayout();
    return bChanged;
}

bool DlgItem::OffsetBy(const POINT& delta, bool bReparent)
{
    // The move starts from the home rectangle: with a home left of 100 and a delta of 5 the item
    // lands at 105, wherever m_Rect stood before.
    m_Rect = m_HomeRect = Offset(m_HomeRect, delta);
    SetFlag(DLG_FLAG_REDRAW, true);
    return m_pOwner && bReparent ? m_pOwner->ReparentItem(this) : false;
}

void DlgItem::MoveTo(const POINT& point, bool bWithChildren)
{
    // The point is the new upper left corner: from 40,30 to 100,50 the delta is 60,20. Children
    // move along only through the owner; without one the item moves alone.
    const POINT delta{point.x - m_Rect.left, point.y - m_Rect.top};
    if (bWithChildren && m_pOwner)
    {
        m_pOwner->MoveTree(this, delta);
        return;
    }
    m_HomeRect = m_Rect = Offset(m_Rect, delta);
    SetFlag(DLG_FLAG_REDRAW, true);
}

bool DlgItem::IntersectsRect(const RECT* pRect) const
{
    return pRect && DlgIntersectRect(m_Rect, *pRect, nullptr);
}

bool DlgItem::IsFullScreen() const
{
    // One pixel of slack at each edge is allowed: 1,1 to 799,599 still counts as full screen.
    return m_Rect.left <= 1 && m_Rect.top <= 1 && m_Rect.right >= 799 && m_Rect.bottom >= 599;
}

bool DlgItem::ContainsPoint(int32_t x, int32_t y) const
{
    // Right and bottom edges are outside, so of two items meeting at 100 only the second one holds
    // the point 100.
    return x >= m_Rect.left && x < m_Rect.right && y >= m_Rect.top && y < m_Rect.bottom;
}


// ---------------------------------------------------------------------------
// Names and tree

bool DlgItem::SetName(const char16_t* pName)
{
    // While a project loads, names are taken without the check for duplicates.
    if (m_pOwner && !m_pOwner->IsLoading() && m_pOwner->IsNameTaken(pName))
    {
        // Renaming to its own name changes nothing and succeeds.
        DlgItem* pHolder = m_pOwner->FindItem(pName, false);
        if (pHolder != this)
            return false;
    }
    // The owner must drop the item under its old name before that changes and enter it under the
    // new one afterwards. An item that is not registered just changes its text.
    const bool bRegistered = m_pOwner && m_pRegNode;
    if (bRegistered)
        m_pOwner->ForgetName(this);
    delete[] m_pName;
    m_pName = DlgCopyText(pName);
    if (bRegistered)
        m_pOwner->EnterName(this);
    return true;
}

void DlgItem::SetLinkName(const char16_t* pName)
{
    delete[] m_pLinkName;
    m_pLinkName = DlgCopyText(pName);
}

// An item without a parent has no root and gets null; GetTopLevelItem returns the item itself in
// that case.
DlgItem* DlgItem::GetRoot() const
{
    if (!m_pParent)
        return nullptr;
    DlgItem* pItem = m_pParent;
    while (pItem->m_pParent)
        pItem = pItem->m_pParent;
    return pItem;
}

DlgItem* DlgItem::GetTopLevelItem()
{
    DlgItem* pRoot = GetRoot();
    return pRoot ? pRoot : this;
}

// The search starts at the parent, so an item is not its own descendant; TryAdopt tests that case
// separately.
bool DlgItem::IsDescendantOf(const DlgItem* pItem) const
{
    for (const DlgItem* p = m_pParent; p; p = p->m_pParent)
        if (p == pItem)
            return true;
    return false;
}

bool DlgItem::AddChild(DlgItem* pChild)
{
    if (!AddChildLink(pChild))
        return false;
    // The parent is set before the layout, which then already counts the new child.
    pChild->SetParent(this);
    UpdateLayout();
    return true;
}

bool DlgItem::UpdateLayout()
{
    // A layout manager replaces the automatic sizing below, and its result is returned as it is.
    if (m_pLayoutMgr)
        return m_pLayoutMgr->Layout(this);
    if (!TestFlag(DLG_FLAG_AUTORESIZE))
        return false;
    bool bAny = false;
    RECT bounds{};
    for (DlgItemNode* pNode = m_Children.Head(); pNode; pNode = pNode->next)
    {
        const DlgItem* pChild = pNode->item;
        if (!pChild->IsVisible())
            continue;
        const RECT& r = pChild->GetRect();
        // The first visible child gives the starting bounds; starting from the zero rectangle
        // would stretch them to the screen corner.
        bounds = bAny ? RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                             std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)}
                      : r;
        bAny = true;
    }
    if (!bAny || bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return false;
    // Children at 10,10 to 60,30 and 70,10 to 120,50 give 2,2 to 128,58. With the last argument
    // true, SetRect would call UpdateLayout again without end.
    SetRect(RECT{bounds.left - 8, bounds.top - 8, bounds.right + 8, bounds.bottom + 8}, false, false);
    return true;
}

// Visits the item before its children, and the first false from the visitor ends the whole walk,
// not just the branch.
bool DlgItem::ForEachInTree(TreeVisitor pVisitor, void* pData)
{
    bool bResult = pVisitor(this, pData);
    if (!bResult)
        return false;
    for (DlgItemNode* pNode = m_Children.Head(); pNode;)
    {
        // The next node is read beforehand, so the visitor may unlink the child it is visiting.
        DlgItemNode* pNext = pNode->next;
        bResult = pNode->item->ForEachInTree(pVisitor, pData);
        if (!bResult)
            return false;
        pNode = pNext;
    }
    return bResult;
}

void DlgItem::SortTree(ItemCompare pCompare)
{
    if (!pCompare)
        return;
    std::vector<DlgItem*> children;
    for (DlgItemNode* pNode = m_Children.Head(); pNode; pNode = pNode->next)
        children.push_back(pNode->item);
    // Children that compare equal keep their order. The comparison must say whether the first item
    // comes before the second, and false for equal ones.
    std::stable_sort(children.begin(), children.end(), pCompare);
    m_Children.RemoveAll();
    for (DlgItem* pChild : children)
    {
        // RemoveAll dropped the old nodes, so each child must get its new one; RemoveChild would
        // otherwise use a node that is gone. The child count does not change.
        pChild->m_pChildNode = m_Children.PushBack(pChild);
        pChild->SortTree(pCompare);
    }
}

// ---------------------------------------------------------------------------
// Event handlers and help

DlgEventHandler* DlgItem::CreateEventHandler(int32_t iEvent)
{
    if (iEvent < 0 || iEvent >= DLG_EVENT_COUNT)
        return nullptr;
    // The slot is overwritten without deleting what it held, so callers empty or test it first. A
    // failed allocation leaves it null.
    m_pHandlers[iEvent] = new (std::nothrow) DlgEventHandler(this);
    return m_pHandlers[iEvent];
}

DlgEventHandler* DlgItem::GetEventHandler(int32_t iEvent) const
{
    return iEvent >= 0 && iEvent < DLG_EVENT_COUNT ? m_pHandlers[iEvent] : nullptr;
}

void DlgItem::DestroyEventHandler(int32_t iEvent)
{
    if (iEvent < 0 || iEvent >= DLG_EVENT_COUNT)
        return;
    delete m_pHandlers[iEvent];
    m_pHandlers[iEvent] = nullptr;
}

void DlgItem::DestroyEventHandlers()
{
    for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
        DestroyEventHandler(i);
}

void DlgItem::CreateEventHandlers()
{
    // Afterwards the slots are filled even without procedures, so FireEvent finds a handler, the
    // default sound stays silent and keys no longer climb to the parent.
    DestroyEventHandlers();
    for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
        CreateEventHandler(i);
}

DlgEventHandler* DlgItem::SetEventProcedure(const GSObject& procedure, int32_t iEvent)
{
    DlgEventHandler* pHandler = GetEventHandler(iEvent);
    if (!pHandler)
        pHandler = CreateEventHandler(iEvent);
    // Null comes back only for a bad event number or a failed allocation. An existing handler
    // keeps its sounds and source.
    if (pHandler)
        pHandler->SetProcedure(procedure);
    return pHandler;
}

void DlgItem::CreateHelp(const char16_t* pText)
{
    delete m_pHelp;
    // A new record starts with the defaults, including the delay of -1 that leaves the time to the
    // dialog manager.
    m_pHelp = new DlgHelpInfo;
    m_pHelp->m_Text = pText ? pText : u"";
}

void DlgItem::CopyHelp(const DlgHelpInfo* pRecord)
{
    // The copy is made before the old record is deleted, so the item's own record may be passed.
    // Null removes the help.
    DlgHelpInfo* pCopy = pRecord ? new DlgHelpInfo(*pRecord) : nullptr;
    delete m_pHelp;
    m_pHelp = pCopy;
}

void DlgItem::DeleteHelp()
{
    delete m_pHelp;
    m_pHelp = nullptr;
}

// ---------------------------------------------------------------------------
// Text measures

int32_t DlgItem::GetTextLineHeight() const { return m_pText ? m_pText->GetLineHeight() : 0; }

int32_t DlgItem::CountTextLines(int32_t iWidth) const
{
    const ResFont* pFont = m_pText ? m_pText->GetFont() : nullptr;
    if (!pFont)
        return 0;
    const char16_t* pText = GetDisplayText();
    // An empty text still takes up one line, while a missing font gives 0.
    if (!pText || !*pText)
        return 1;
    const ResFont::Box box{m_Rect.left, m_Rect.top, iWidth, GetHeight()};
    return pFont->CountLinesFrom(GetShownText(), box, 0, 0, GetWordWrap());
}

int32_t DlgItem::MeasurePrefix(int32_t iCount) const
{
    const ResFont* pFont = m_pText ? m_pText->GetFont() : nullptr;
    // The result of -1 tells a missing font from a prefix that is 0 wide.
    return pFont ? pFont->GetTextWidth(GetShownText(), iCount) : -1;
}

void DlgItem::SetCaretColumn(int32_t iColumn)
{
    if (m_pText && m_pText->IsEditable())
        m_pText->SetCaret(0, iColumn);
}

// ---------------------------------------------------------------------------
// Scroll bars

void DlgItem::UpdateScrollbars()
{
    if (!m_pOwner || m_pOwner->IsLoading())
        return;
    // A horizontal bar does not outlast an update; only the vertical one is kept or made again
    // here.
    if (m_pHScrollbar)
        RemoveHScrollbar();
    const bool bWanted = IsOpen() && NeedsVScroll();
    if (m_pVScrollbar)
    {
        // An existing bar is moved rather than replaced, so it goes on as the same item.
        if (bWanted)
            m_pVScrollbar->Reposition();
        else
            RemoveVScrollbar();
    }
    else if (bWanted)
    {
        CreateVScrollbar();
    }
}

void DlgItem::CreateVScrollbar()
{
    if (m_pVScrollbar)
        return;
    m_pVScrollbar = new DlgVScrollbar(this);
    if (m_pOwner)
        m_pOwner->RegisterItem(m_pVScrollbar, false);
    AddChild(m_pVScrollbar);
    // Placing comes last, once the bar has its parent.
    m_pVScrollbar->Reposition();
}

void DlgItem::CreateHScrollbar()
{
    if (m_pHScrollbar)
        return;
    m_pHScrollbar = new DlgHScrollbar(this);
    if (m_pOwner)
        m_pOwner->RegisterItem(m_pHScrollbar, true);
    AddChild(m_pHScrollbar);
    m_pHScrollbar->Reposition();
}

namespace
{
// Takes a bar out of the tree without a layout pass and deletes it. The caller has already cleared
// its own pointer to the bar.
void RemoveBar(DlgItem* pItem, DlgItem* pBar)
{
    pItem->RemoveChild(pBar, false);
    if (DlgSys* pOwner = pItem->GetOwner())
    {
        // The owner must not go on holding a bar that is about to be deleted as its hover item.
        if (pOwner->GetHoverItem() == pBar)
            pOwner->SetHoverItem(nullptr);
        // If the owner deletes the bar, the function must end here, or the bar would be deleted
        // twice; one the owner does not delete is deleted below.
        if (pOwner->DeleteItem(pBar))
            return;
    }
    delete pBar;
}
}  // namespace

void DlgItem::RemoveVScrollbar()
{
    if (DlgItem* pBar = m_pVScrollbar)
    {
        // Cleared before the removal, so that code reached from it finds no bar instead of one
        // being deleted.
        m_pVScrollbar = nullptr;
        RemoveBar(this, pBar);
    }
}

void DlgItem::RemoveHScrollbar()
{
    if (DlgItem* pBar = m_pHScrollbar)
    {
        m_pHScrollbar = nullptr;
        RemoveBar(this, pBar);
    }
}
