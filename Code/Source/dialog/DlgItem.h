// The base of every dialog and widget. An item is a rectangle on the 800 x 600
// design screen with a name, a flag word, up to 24 event handlers that run
// script procedures, and a list of child items: items form trees, a dialog is a
// top-level panel whose children are its widgets.
//
// The container part (children, layout manager, container rule, style) lives
// in DlgContainerObj, the base of DlgItem. The dialog manager DlgSys creates,
// registers, opens, draws and routes input to items; an item that was never
// registered (no owner) works on its own, without names, re-parenting or
// script procedures.
//
// Rectangles are {left, top, right, bottom} with right and bottom exclusive.
// Operations answer neutral values instead of failing: false, -1 or null.
#pragma once

#include <cstdint>
#include <string>

#include "core/GSObject.h"
#include "core/cPtrList.h"
#include "platform/win/WinTypes.h"

class DlgSys;
class DlgItem;
class DlgLayoutMgr;
class DlgEventHandler;
class DlgMouseState;
class DlgHScrollbar;
class DlgVScrollbar;
class ProjFile;
class ResItem;
class ResFont;
class ResBitmap;
class TextItem;
struct DlgHelpInfo;

using DlgItemList = cPtrList<DlgItem*>;
using DlgItemNode = cPtrListNode<DlgItem*>;
using DlgResourceNode = cPtrListNode<ResItem*>;

// Flag word of an item.
enum : uint32_t
{
    DLG_FLAG_REDRAW = 0x1,            // drawn again at the next draw
    DLG_FLAG_RESIZEABLE = 0x2,
    DLG_FLAG_SNAPTOGRID = 0x4,
    DLG_FLAG_GLOBALGRID = 0x8,
    DLG_FLAG_TRANSPARENT = 0x10,      // the mouse hits only where a resource reports a hit
    DLG_FLAG_TILED = 0x20,
    DLG_FLAG_AUTOBEVEL = 0x40,
    DLG_FLAG_SIZETOCONTENT = 0x80,
    DLG_FLAG_AUTORESIZE = 0x100,      // a container grows around its children
    DLG_FLAG_VISIBLE = 0x200,
    DLG_FLAG_OPEN = 0x400,
    DLG_STATUS_MANUAL = 0x800,
    DLG_FLAG_ACTIVE = 0x2000,         // takes mouse input
    DLG_FLAG_DYNAMIC = 0x10000,
    DLG_FLAG_MOVEABLE = 0x40000,      // dragged with the left button
    DLG_FLAG_TABSTOP = 0x80000,
    DLG_FLAG_UNSELECTABLE = 0x100000, // refuses the keyboard focus
    DLG_FLAG_MODAL = 0x200000,        // as the current dialog, items outside it take no mouse input
    DLG_FLAG_TOPDOWNSORT = 0x400000,
};

// Event numbers (the slots of an item's handlers).
enum : int32_t
{
    DLG_STARTUP = 0,
    DLG_SHUTDOWN = 1,
    DLG_MOUSE_MOVE = 2,
    DLG_MOUSE_ENTER = 3,
    DLG_MOUSE_LEAVE = 4,
    DLG_MOUSE_STILLOVER = 5,
    DLG_MOUSE_LBUTTONDOWN = 6,
    DLG_MOUSE_LBUTTONUP = 7,
    DLG_MOUSE_LBUTTONDBLCLK = 8,
    DLG_MOUSE_RBUTTONDOWN = 9,
    DLG_MOUSE_RBUTTONUP = 10,
    DLG_MOUSE_RBUTTONDBLCLK = 11,
    DLG_PAINT = 12,
    DLG_CHANGE = 13,
    DLG_ENTER_KEY = 14,
    DLG_SELECTION_CHANGED = 15,
    DLG_CONTEXT_MENU = 16,
    DLG_ITEM_DOUBLECLICK = 17,
    DLG_GET_FOCUS = 18,
    DLG_LOSE_FOCUS = 19,
    DLG_ESCAPE_KEY = 20,
    DLG_DELETE_KEY = 21,
    DLG_HOME_KEY = 22,
    DLG_END_KEY = 23,
    DLG_EVENT_COUNT = 24,
};

// The event names a project's HANDLER key uses, by event number.
extern const char16_t* const kDlgEventNames[DLG_EVENT_COUNT];

// Item kinds (GetItemType).
enum : int32_t
{
    DLG_KIND_HELP = -1,
    DLG_KIND_PANEL = 0,
    DLG_KIND_BUTTON = 1,
    DLG_KIND_SLIDER = 2,
    DLG_KIND_TEXTBOX = 3,
    DLG_KIND_EDITBOX = 4,
    DLG_KIND_LISTBOX = 5,
    DLG_KIND_COMBOBOX = 6,
    DLG_KIND_HSCROLLBAR = 7,
    DLG_KIND_VSCROLLBAR = 8,
};

// Container rules: which children a container accepts by their rectangle.
enum : uint8_t
{
    DLG_CONTAINER_NONE = 0,
    DLG_CONTAINER_ENCLOSED = 1,
    DLG_CONTAINER_INTERSECT = 2,
    DLG_CONTAINER_ALWAYS = 3,
};

// Dialog styles.
enum : uint8_t
{
    DLG_STYLE_NORMAL = 0,
    DLG_STYLE_POPUP = 1,
};

// What a mouse message did to an item: set when the item takes the mouse.
struct DlgHitInfo
{
    bool m_bHandled = false;
};

// The memory the dialog system's items count (diagnostic only).
int64_t DlgItemMemoryInUse();
// Adds bytes to the count, or takes them away (never below 0).
void DlgAccountMemory(int64_t iBytes, bool bAdd);
// Lets the interface resources call back into the items that draw them.
void InstallDlgItemResourceCalls();

// The child list and geometry rules of an item.
class DlgContainerObj
{
public:
    virtual void AccountMemory(bool bAdd);
    // Stores the top-level mark; DlgItem adds what a mark means for a tree.
    virtual void SetTopLevel(bool bTopLevel) { m_bTopLevel = bTopLevel ? 1 : 0; }
    // Releases every child (with relayout) and deletes the layout manager.
    virtual ~DlgContainerObj();

    // Appends a child that is linked nowhere yet and counts it; false otherwise.
    bool AddChildLink(DlgItem* pChild);
    // Unlinks a child of this item's subtree; false for a null or unlinked
    // child or one this item is not an ancestor of. With relayout the child's
    // parent lays out again.
    bool RemoveChild(DlgItem* pChild, bool bRelayout);
    void RemoveAllChildren();
    // The container rule applied to the child's rectangle.
    bool AcceptsChild(const DlgItem* pChild) const;
    // Takes, keeps or lets go of a child by the container rule; answers
    // whether the rule accepts it. Never adopts an ancestor of itself.
    bool TryAdopt(DlgItem* pChild);
    // Deletes the old manager and keeps the new one (null removes it).
    void SetLayoutManager(DlgLayoutMgr* pManager);
    DlgLayoutMgr* GetLayoutManager() const { return m_pLayoutMgr; }

    int32_t GetChildCount() const { return m_iChildCount; }
    DlgItemList& Children() { return m_Children; }
    const DlgItemList& Children() const { return m_Children; }
    bool IsTopLevel() const { return m_bTopLevel != 0; }
    uint8_t GetStyle() const { return m_uStyle; }
    void SetStyle(uint8_t uStyle) { m_uStyle = uStyle; }
    uint8_t GetContainerRule() const { return m_uContainerRule; }
    void SetContainerRule(uint8_t uRule) { m_uContainerRule = uRule; }

protected:
    DlgItem* Self();
    const DlgItem* Self() const;

    DlgLayoutMgr* m_pLayoutMgr = nullptr;
    int32_t m_iChildCount = 0;
    DlgItemList m_Children;
    uint8_t m_bTopLevel = 0;
    uint8_t m_uStyle = DLG_STYLE_NORMAL;
    uint8_t m_uContainerRule = DLG_CONTAINER_NONE;
};

class DlgItem : public DlgContainerObj
{
public:
    // No owner; the rectangle, or (0, 0, 99, 99) without one.
    explicit DlgItem(const RECT* pRect = nullptr);
    // Registered with the dialog manager (a unique name when unnamed), then
    // placed by the rectangle when one is given (which may re-parent it);
    // without one the rectangle stays unplaced. The widget class's
    // constructor finishes this with Attach.
    DlgItem(DlgSys* pDlgSys, const RECT* pRect);
    // A copy of a template: flags, rectangle (offset), name (made unique for a
    // fresh copy of an owned item), opacity, handlers with their procedures and
    // sounds, and the attached dictionary. Children are not copied here.
    DlgItem(const DlgItem& other, DlgSys* pDlgSys, const POINT* pOffset, bool bFresh);
    DlgItem(const DlgItem&) = delete;
    DlgItem& operator=(const DlgItem&) = delete;
    ~DlgItem() override;

    void SetTopLevel(bool bTopLevel) override;

    // ----- virtual operations -------------------------------------------------
    virtual void InitDefaults();
    virtual void ClearFlags() { m_uFlags = 0; }
    virtual void Open();
    virtual void Close();
    virtual void OnStartUp();
    virtual void OnShutDown();
    virtual void PlaySound(ResItem* pResource);
    virtual int32_t GetItemType() const = 0;
    virtual void ClassHook() = 0;
    virtual const char16_t* GetTypeName() const = 0;
    // Draws when a redraw is pending or forced and clears the mark; answers
    // whether anything was drawn.
    virtual bool Draw(bool bForce);
    // Called for each mouse message the item may take; always false (the
    // caller reads nothing of it; widgets read the hit record).
    virtual bool HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit);
    // Runs the event's handler and answers true; false without one.
    virtual bool FireEvent(int32_t iEvent);
    virtual bool OnMouseMove() { return FireEvent(DLG_MOUSE_MOVE); }
    virtual bool OnMouseEnter() { return FireEvent(DLG_MOUSE_ENTER); }
    virtual bool OnMouseLeave() { return FireEvent(DLG_MOUSE_LEAVE); }
    virtual bool OnMouseStillOver() { return FireEvent(DLG_MOUSE_STILLOVER); }
    virtual bool OnLButtonDown() { return FireEvent(DLG_MOUSE_LBUTTONDOWN); }
    virtual bool OnLButtonUp() { return FireEvent(DLG_MOUSE_LBUTTONUP); }
    virtual bool OnRButtonDown() { return FireEvent(DLG_MOUSE_RBUTTONDOWN); }
    virtual bool OnRButtonUp() { return FireEvent(DLG_MOUSE_RBUTTONUP); }
    virtual bool OnLButtonDblClk() { return FireEvent(DLG_MOUSE_LBUTTONDBLCLK); }
    virtual bool OnRButtonDblClk() { return FireEvent(DLG_MOUSE_RBUTTONDBLCLK); }
    virtual bool OnPaint() { return FireEvent(DLG_PAINT); }
    virtual bool OnChange();
    // Enter, Escape, Delete, Home and End run the item's own handler or pass
    // the key up to the parent; false at the top without a handler.
    virtual bool OnEnterKey() { return KeyEvent(DLG_ENTER_KEY, &DlgItem::OnEnterKey); }
    virtual bool OnSelectionChanged() { return FireEvent(DLG_SELECTION_CHANGED); }
    virtual bool OnContextMenu() { return FireEvent(DLG_CONTEXT_MENU); }
    virtual bool OnItemDoubleClick() { return FireEvent(DLG_ITEM_DOUBLECLICK); }
    virtual bool OnGetFocus() { return FireEvent(DLG_GET_FOCUS); }
    virtual bool OnLoseFocus() { return FireEvent(DLG_LOSE_FOCUS); }
    virtual bool OnEscapeKey() { return KeyEvent(DLG_ESCAPE_KEY, &DlgItem::OnEscapeKey); }
    virtual bool OnDeleteKey() { return KeyEvent(DLG_DELETE_KEY, &DlgItem::OnDeleteKey); }
    virtual bool OnHomeKey() { return KeyEvent(DLG_HOME_KEY, &DlgItem::OnHomeKey); }
    virtual bool OnEndKey() { return KeyEvent(DLG_END_KEY, &DlgItem::OnEndKey); }
    // A key for the item; an item without an editable text passes it to its
    // parent, false at the top.
    virtual bool HandleKey(UINT message, WPARAM code, LPARAM data, bool bShift, bool bCtrl, bool bAlt);
    // Gaining or losing the keyboard focus; an unselectable item refuses a gain.
    virtual void SetFocus(bool bGain);
    // Per-frame update; true when the item must be drawn again.
    virtual bool Update() { return false; }
    virtual bool IsContainer() const { return m_uContainerRule != DLG_CONTAINER_NONE; }
    virtual bool IsPanel() const { return GetItemType() == DLG_KIND_PANEL; }
    virtual void SetParent(DlgItem* pParent) { m_pParent = pParent; }
    virtual bool IsSelectable() const { return !TestFlag(DLG_FLAG_UNSELECTABLE); }
    virtual bool IsTabStop() const { return GetTabStop(); }
    virtual void SetDefaultContent() {}
    virtual bool GetTabStop() const { return TestFlag(DLG_FLAG_TABSTOP); }
    // Asked by the Tab walk of the dialog manager.
    virtual bool CanTakeFocus() const { return IsSelectable(); }
    virtual int32_t GetContentWidth() const { return GetWidth(); }
    virtual int32_t GetContentHeight() const { return GetHeight(); }
    virtual bool NeedsVScroll() const { return GetContentHeight() > GetHeight(); }
    virtual void ScrollLines(bool, int32_t, bool) {}
    virtual int32_t GetLinesPerPage() const { return 0; }
    virtual bool IsMaskedText() const { return false; }
    virtual bool IsNumericOnly() const { return false; }
    virtual int32_t GetLineHeight() const { return -1; }
    virtual bool IsRepeating() const { return false; }
    virtual bool NoDefaultSound() const { return true; }
    // The hover timer's tick: a repeating item clicks again.
    virtual bool OnHoverRepeat();
    virtual void DestroyEventHandlers();
    virtual bool HasHeaderRow() const { return false; }
    virtual void SetSelectable() { SetFlag(DLG_FLAG_UNSELECTABLE, false); }
    virtual void SetUnselectable() { SetFlag(DLG_FLAG_UNSELECTABLE, true); }
    virtual void SetBaseImpId(int32_t, int32_t) {}
    virtual int32_t GetBaseImpId(int32_t) const { return 0; }
    virtual int32_t GetGroupId() const { return -1; }
    virtual void CreateEventHandlers();
    // The text as shown: the display text, "???" without one, asterisks for a
    // masked text. Valid until the next call.
    virtual const char16_t* GetShownText() const;
    virtual int32_t GetJustification() const;
    virtual void SetJustification(int32_t iJustification);
    virtual bool GetWordWrap() const;
    // Whether the item has a text to show.
    virtual bool ShowsText() const { return m_pText != nullptr; }
    virtual bool IsEditBox() const { return false; }
    // Attaches a resource (once per name); an open item takes a reference at once.
    virtual void AttachResource(ResItem* pResource);
    // Width in pixels of the shown text in the text's font; 0 without a text.
    virtual int32_t GetTextWidth() const;
    // Called back by a font: draws the item's text when the font is its text's
    // font; false otherwise.
    virtual bool DrawText(ResFont* pFont, const RECT* pRect);
    // Called back by a bitmap: a tiled bitmap as a nine-part frame, otherwise
    // its sprite stretched into the rectangle with the item's opacity.
    virtual bool DrawGraphic(ResBitmap* pBitmap, const RECT* pRect, bool bBlend);
    virtual bool ShouldDrawResource(ResItem*) { return true; }
    // Project keys of the class: 54 base keys, classes append theirs (buttons,
    // edit boxes, sliders, list boxes and combo boxes are answered here by kind).
    virtual int32_t GetPropertyCount() const;
    virtual const char16_t* GetPropertyName(int32_t iIndex) const;
    // Applies one class key (index 54 and up).
    virtual void ReadClassProperty(int32_t iIndex, const char16_t* pValue);
    // Reads the item's block of a dialog project from the line at pText;
    // answers where reading stopped (after "}", or at a section line).
    virtual const char16_t* ReadProperties(ProjFile* pLoader, const char16_t* pText, int32_t* pSlot);
    // The item kind of a project's DIALOG_TYPE word ("Panels" 0 ... "Combo Boxes" 6), else -1.
    static int32_t GetItemKindByFolder(const char16_t* pWord);

    // ----- text measures (through the text's font) -----------------------------
    // Line height of the text's font, 0 without a text or font.
    virtual int32_t GetTextLineHeight() const;
    // Lines the shown text takes laid out at a width; 1 for an empty text.
    virtual int32_t CountTextLines(int32_t iWidth) const;
    // Width in pixels of the first n characters of the text, -1 without a font.
    virtual int32_t MeasurePrefix(int32_t iCount) const;
    bool HasText() const { return m_pText != nullptr; }
    // Places the caret of an editable text on its first line.
    void SetCaretColumn(int32_t iColumn);

    // ----- scroll bars ----------------------------------------------------------------
    DlgHScrollbar* GetHScrollbar() const { return m_pHScrollbar; }
    DlgVScrollbar* GetVScrollbar() const { return m_pVScrollbar; }
    // Creates, repositions or removes the vertical bar by the item's content
    // (nothing for an unowned item or while a project loads); a horizontal
    // bar goes away.
    void UpdateScrollbars();
    void CreateVScrollbar();
    void CreateHScrollbar();
    void RemoveVScrollbar();
    void RemoveHScrollbar();

    // ----- drawing helpers -----------------------------------------------------------
    // The colour with the item's opacity value (0..100) as its alpha byte.
    uint32_t WithOpacityAlpha(uint32_t uRgb) const
    {
        return (uint32_t(uint8_t(m_iOpacity)) << 24) | (uRgb & 0xFFFFFF);
    }

    // ----- flags ---------------------------------------------------------------
    void SetFlag(uint32_t uMask, bool bOn) { m_uFlags = bOn ? (m_uFlags | uMask) : (m_uFlags & ~uMask); }
    bool TestFlag(uint32_t uMask) const { return (m_uFlags & uMask) != 0; }
    uint32_t GetFlags() const { return m_uFlags; }
    void SetVisible(bool b) { SetFlag(DLG_FLAG_VISIBLE, b); }
    bool IsVisible() const { return TestFlag(DLG_FLAG_VISIBLE); }
    void SetActive(bool b) { SetFlag(DLG_FLAG_ACTIVE, b); }
    bool IsActive() const { return TestFlag(DLG_FLAG_ACTIVE); }
    bool IsOpen() const { return TestFlag(DLG_FLAG_OPEN); }
    bool IsModal() const { return TestFlag(DLG_FLAG_MODAL); }
    bool IsMoveable() const { return TestFlag(DLG_FLAG_MOVEABLE); }
    bool IsUnselectable() const { return TestFlag(DLG_FLAG_UNSELECTABLE); }
    // The item and its whole subtree.
    void SetVisibleRecursive(bool bVisible);

    // ----- geometry --------------------------------------------------------------
    const RECT& GetRect() const { return m_Rect; }
    const RECT& GetHomeRect() const { return m_HomeRect; }
    POINT GetPosition() const { return POINT{m_Rect.left, m_Rect.top}; }
    int32_t GetWidth() const { return m_Rect.right - m_Rect.left; }
    int32_t GetHeight() const { return m_Rect.bottom - m_Rect.top; }
    // Sets the rectangle and the home rectangle. An owned item is re-parented
    // by its new place when asked, and lays out its children when asked; the
    // answer is whether re-parenting changed anything.
    bool SetRect(const RECT& rect, bool bReparent, bool bRelayout);
    // The home rectangle moves by delta and becomes the rectangle.
    bool OffsetBy(const POINT& delta, bool bReparent);
    // Moves the top-left corner to the point, with the subtree when asked.
    void MoveTo(const POINT& point, bool bWithChildren);
    bool IntersectsRect(const RECT* pRect) const;
    // Covers the design screen: left and top at most 1, right and bottom at
    // least 799 and 599.
    bool IsFullScreen() const;
    bool ContainsPoint(int32_t x, int32_t y) const;
    int32_t GetInnerWidth() const { return NeedsVScroll() ? GetWidth() - 18 : GetWidth(); }
    int32_t GetInnerHeight() const { return GetHeight(); }
    // The natural size of the item for layout managers.
    SIZE GetContentSize() const;
    void SetContentSize(int32_t cx, int32_t cy) { m_ContentSize = SIZE{cx, cy}; }
    // Stores SIZETOCONTENT; when on, the item is re-centred on its centre with
    // the content size (when both its sides are above 0).
    void SetSizeToContent(bool bOn);

    // ----- names ---------------------------------------------------------------------
    // False for a name a registered item already has (outside project loading);
    // an unowned item takes any name.
    bool SetName(const char16_t* pName);
    const char16_t* GetName() const { return m_pName; }
    void SetLinkName(const char16_t* pName);
    const char16_t* GetLinkName() const { return m_pLinkName; }
    DlgItem* GetLink() const { return m_pLink; }
    void SetLink(DlgItem* pItem) { m_pLink = pItem; }

    // ----- tree --------------------------------------------------------------------
    DlgItem* GetParent() const { return m_pParent; }
    DlgSys* GetOwner() const { return m_pOwner; }
    void SetOwner(DlgSys* pOwner) { m_pOwner = pOwner; }
    // The topmost ancestor; null for an item without a parent.
    DlgItem* GetRoot() const;
    // The topmost ancestor, or the item itself without a parent.
    DlgItem* GetTopLevelItem();
    bool IsDescendantOf(const DlgItem* pItem) const;
    // Adds a child, tells it its parent and lays out again.
    bool AddChild(DlgItem* pChild);
    // Lays out the children (manager, or growth with AUTORESIZE); answers
    // whether the geometry changed.
    bool UpdateLayout();
    // The visitor runs on the item and, while it answers true, depth first on
    // the children; the answer is the last visitor's.
    using TreeVisitor = bool (*)(DlgItem* pItem, void* pData);
    bool ForEachInTree(TreeVisitor pVisitor, void* pData);
    // Sorts the child list of the item and of every item of its subtree;
    // compare answers true when the first item comes before the second.
    using ItemCompare = bool (*)(const DlgItem* pFirst, const DlgItem* pSecond);
    void SortTree(ItemCompare pCompare);

    // ----- text (see TextItem) ---------------------------------------------------
    // SetText, SetFont, SetFontByName and SetFontSize create a missing text; the
    // other setters do nothing on an item without one, the getters answer 0,
    // false, null or -1.
    TextItem* GetTextItem() const { return m_pText; }
    TextItem* EnsureTextItem();
    // With relayout the parent lays out its children again.
    void SetText(const char16_t* pText, bool bToken, bool bRelayout);
    // The raw text (the key itself for a token).
    const char16_t* GetText() const;
    // The text to show: a token resolved (null when it has no text).
    const char16_t* GetDisplayText() const;
    bool IsTextToken() const;
    void SetFontSize(int32_t iSize);
    int32_t GetFontSize() const;
    void SetEditLength(int32_t iLength);
    int32_t GetEditLength() const;
    void SetMultiline(bool bOn);
    bool IsMultiline() const;
    void SetWordWrap(bool bOn);
    void SetFont(ResFont* pFont);
    // The named resource when it is a font; any other name changes nothing.
    void SetFontByName(const char16_t* pName);
    ResFont* GetFont() const;
    const char16_t* GetFontName() const;
    // Lines the shown text takes in the item's font and rectangle.
    virtual int32_t GetLineCount() const;
    void SetTextLine(int32_t iLine);
    int32_t GetTextLine() const;
    void SetTextStart(int32_t iColumn);
    int32_t GetTextStart() const;
    // -1 unless the item holds the keyboard focus with an editable text.
    int32_t GetCaretColumn() const;
    int32_t GetCaretLine() const;
    uint32_t GetCaretColour() const { return 0xA8FFFFFF; }
    // A multi-line text whose view changed scrolls to its caret.
    void FollowCaret(int32_t iLinesPerPage);

    // ----- attached resources (drawing order: the text's font last) ------------
    const cPtrList<ResItem*>& Resources() const { return m_Resources; }
    DlgResourceNode* FindResourceLink(const ResItem* pResource) const;
    DlgResourceNode* FindResourceByName(const char16_t* pName) const;
    void DetachResource(ResItem* pResource);
    void DetachResourceByName(const char16_t* pName);
    void DetachResourcesOfType(int32_t iType);
    void DetachAllResources();
    // Drops one link (releasing the resource first when asked).
    void DetachLink(DlgResourceNode* pNode, bool bRelease);
    void SortResources();
    void AcquireResources();
    void ReleaseResources(bool bForce);
    // Fills the rectangle untextured, with a light top line and left column
    // and a dark bottom line when bevelled.
    static void FillBevelRect(const RECT& rect, uint32_t uColour, bool bBevel, uint32_t uLight, uint32_t uDark);

    // ----- events ------------------------------------------------------------------
    DlgEventHandler* CreateEventHandler(int32_t iEvent);
    DlgEventHandler* GetEventHandler(int32_t iEvent) const;
    void DestroyEventHandler(int32_t iEvent);
    DlgEventHandler* SetEventProcedure(const GSObject& procedure, int32_t iEvent);

    // ----- help, values ----------------------------------------------------------------
    DlgHelpInfo* GetHelp() const { return m_pHelp; }
    void CreateHelp(const char16_t* pText);
    // Replaces the help record by a copy of the record.
    void CopyHelp(const DlgHelpInfo* pRecord);
    void DeleteHelp();
    int32_t GetUserValue() const { return m_iUserValue; }
    void SetUserValue(int32_t i) { m_iUserValue = i; }
    int32_t GetOpacity() const { return m_iOpacity; }
    void SetOpacity(int32_t i) { m_iOpacity = i; }
    const GSObject& GetAttachedDictionary() const { return m_AttachedDict; }
    void SetAttachedDictionary(const GSObject& o) { m_AttachedDict = o; }
    bool IsPressed() const { return m_bPressed != 0; }
    bool AcceptsPausedInput() const { return m_bPausedInput != 0; }
    void SetPausedInput(bool b) { m_bPausedInput = b ? 1 : 0; }
    int32_t GetResourceCount() const { return m_iResourceCount; }
    int32_t GetGridX() const { return m_iGridX; }
    int32_t GetGridY() const { return m_iGridY; }

    // Bookkeeping nodes the dialog manager keeps in the item.
    DlgItemNode* m_pRegNode = nullptr;     // in the registered items
    DlgItemNode* m_pChildNode = nullptr;   // in the parent's child list
    DlgItemNode* m_pScratchNode = nullptr;
    DlgItemNode* m_pOpenNode = nullptr;    // in the open dialogs

protected:
    void Attach(DlgSys* pDlgSys, const RECT* pRect);
    void ReapplySizeToContent() { SetSizeToContent(TestFlag(DLG_FLAG_SIZETOCONTENT)); }
    // Run by a widget's constructor once its first rectangle is set.
    void OnPlaced() {}
    // The text box of a rectangle: less the vertical scroll bar when needed.
    RECT TextBox(const RECT& rect) const;
    // One base key (0..53) of a project block.
    void ReadBaseProperty(ProjFile* pLoader, int32_t iKey, const char16_t* pValue, struct DlgReadState& state);
    using KeyOperation = bool (DlgItem::*)();
    // The handler of the event, else the parent's same operation.
    bool KeyEvent(int32_t iEvent, KeyOperation pParentOperation);

private:
    friend class DlgContainerObj;

    cPtrList<ResItem*> m_Resources;
    TextItem* m_pText = nullptr;
    uint32_t m_uFlags = 0;
    char16_t* m_pName = nullptr;
    DlgSys* m_pOwner = nullptr;
    DlgItem* m_pParent = nullptr;
    DlgItem* m_pLink = nullptr;
    char16_t* m_pLinkName = nullptr;
    DlgHelpInfo* m_pHelp = nullptr;
    int32_t m_iResourceCount = 0;
    RECT m_Rect{};
    RECT m_HomeRect{};
    int32_t m_iGridX = 8;
    int32_t m_iGridY = 8;
    int32_t m_iOpacity = 100;
    DlgEventHandler* m_pHandlers[DLG_EVENT_COUNT] = {};
    int32_t m_iUserValue = 0;
    GSObject m_AttachedDict;
    uint8_t m_bPressed = 0;
    uint8_t m_bPausedInput = 0;
    SIZE m_ContentSize{0, 0};
    DlgHScrollbar* m_pHScrollbar = nullptr;
    DlgVScrollbar* m_pVScrollbar = nullptr;
};

// A new[] copy of a text, or null for null.
char16_t* DlgCopyText(const char16_t* pText);

// Whether two rectangles overlap (a non-empty intersection), and the
// intersection itself.
bool DlgIntersectRect(const RECT& a, const RECT& b, RECT* pOut);
