// The list box: rows of up to 20 columns of text, each cell with a 32-bit
// value, an optional header row with column headings, sorting by a column
// (as text or as numbers, ascending or descending, by clicking a heading),
// four selection types, rows that can be disabled, vertical scrolling by
// rows and keyboard navigation. Each column is drawn as one multi-line text
// in the item's font, so the rows are the lines of that text. A list whose
// parent is a combo box is that combo box's drop-down list.
//
// Sorting is stable: rows that compare alike keep their order. The number
// of columns stays within 1..20; a list with no line height or no rows
// answers neutral sizes instead of dividing by them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dialog/DlgWidgetBody.h"

class DlgListbox;

enum : int32_t
{
    DLG_LIST_SEL_SINGLE = 0,
    DLG_LIST_SEL_MOUSEOVER = 1,
    DLG_LIST_SEL_MULTIPLE = 2,
    DLG_LIST_SEL_NONE = 3,
};

enum : int32_t
{
    DLG_LIST_SORT_NONE = 0,
    DLG_LIST_SORT_TEXT = 1,
    DLG_LIST_SORT_NUMBER = 2,
};

// One row of a list box.
class DlgListboxItem
{
public:
    static constexpr int32_t kColumns = 20;

    DlgListboxItem(DlgListbox* pOwner, const char16_t* pText, int32_t iValue);
    virtual ~DlgListboxItem() = default;
    virtual void AccountMemory(bool bAdd);

    // Column outside 0..19 is taken as 19.
    const char16_t* GetText(int32_t iColumn) const;
    void SetText(int32_t iColumn, const char16_t* pText);
    int32_t GetValue(int32_t iColumn) const { return m_Values[ClampColumn(iColumn)]; }
    void SetValue(int32_t iColumn, int32_t iValue) { m_Values[ClampColumn(iColumn)] = iValue; }
    bool IsSelected() const { return m_bSelected; }
    bool IsEnabled() const { return m_bEnabled; }
    DlgListbox* GetOwner() const { return m_pOwner; }
    static int32_t ClampColumn(int32_t c) { return c < 0 || c >= kColumns ? kColumns - 1 : c; }

private:
    friend class DlgListbox;
    std::u16string m_Texts[kColumns];
    bool m_bHasText[kColumns] = {};
    int32_t m_Values[kColumns] = {};
    bool m_bSelected = false;
    bool m_bEnabled = true;
    DlgListbox* m_pOwner;
};

class DlgCombobox;

class DlgListbox : public DlgItem
{
    DLG_WIDGET_BODY(DlgListbox, DLG_KIND_LISTBOX, u"Listbox")

    static constexpr int32_t kMaxColumns = DlgListboxItem::kColumns;
    static constexpr int32_t kDefaultWidth = 200;
    static constexpr uint32_t kHighlight = 0xFF946F4E;
    static constexpr uint32_t kBevelLight = 0xFFB2B2B2;
    static constexpr uint32_t kBevelDark = 0xFF666666;

    ~DlgListbox() override;
    void AccountMemory(bool bAdd) override;
    void InitDefaults() override;
    void OnShutDown() override;
    bool HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit) override;
    bool OnMouseMove() override { return FireEvent(DLG_MOUSE_MOVE); }
    bool OnLButtonDown() override;
    bool OnLButtonUp() override;
    bool OnRButtonDown() override;
    bool OnRButtonUp() override;
    bool OnLButtonDblClk() override;
    bool OnPaint() override { return FireEvent(DLG_PAINT); }
    bool OnChange() override;
    bool OnEnterKey() override { return DlgItem::OnEnterKey(); }
    bool OnGetFocus() override { return FireEvent(DLG_GET_FOCUS); }
    bool OnLoseFocus() override { return FireEvent(DLG_LOSE_FOCUS); }
    bool HandleKey(UINT message, WPARAM code, LPARAM data, bool bShift, bool bCtrl, bool bAlt) override;
    void SetParent(DlgItem* pParent) override;
    void SetDefaultContent() override { SetText(u"Listbox", false, true); }
    bool CanTakeFocus() const override;
    const char16_t* GetShownText() const override;
    bool GetWordWrap() const override { return false; }
    bool ShowsText() const override { return true; }
    int32_t GetContentWidth() const override;
    int32_t GetContentHeight() const override;
    bool NeedsVScroll() const override;
    void ScrollLines(bool bUp, int32_t iLines, bool bForce) override;
    int32_t GetLinesPerPage() const override;
    int32_t GetLineHeight() const override;
    bool HasHeaderRow() const override { return m_bColumnHeaders; }
    // A drop-down list without a font of its own measures rows in its combo
    // box's font.
    int32_t GetTextLineHeight() const override;
    // Each column's text block (and heading) in the item's font.
    bool DrawText(ResFont* pFont, const RECT* pRect) override;
    // A picture once per column (and header cell).
    bool DrawGraphic(ResBitmap* pBitmap, const RECT* pRect, bool bBlend) override;
    // Every resource draws; the row highlights go under the item's font.
    bool ShouldDrawResource(ResItem* pResource) override;

    // ----- own operations, in table order ----------------------------------------
    // The column's text block: every row's text followed by " \n".
    virtual void UpdateColumnText(int32_t iColumn);
    // The inner height less the header line.
    virtual int32_t GetListHeight() const;

    // ----- rows -------------------------------------------------------------------
    int32_t AddItem(const char16_t* pText, int32_t iValue, bool bUpdate);
    bool RemoveItem(int32_t iIndex);
    bool RemoveItemByText(const char16_t* pText);
    void RemoveAllItems();
    const char16_t* GetItemText(int32_t iIndex) const;
    int32_t GetItemData(int32_t iIndex) const;
    const char16_t* GetItemColumnText(int32_t iIndex, int32_t iColumn) const;
    bool SetActiveItemText(int32_t iIndex, const char16_t* pText);
    bool SetItemData(int32_t iIndex, int32_t iValue);
    bool SetItemText(int32_t iIndex, const char16_t* pText, int32_t iColumn, bool bRedraw);
    int32_t FindItem(const char16_t* pText) const;
    DlgListboxItem* GetRow(int32_t iIndex) const;
    int32_t IndexOfRow(const DlgListboxItem* pRow) const;
    int32_t GetItemCount() const { return int32_t(m_Rows.size()); }
    bool EnableItem(int32_t iIndex);
    bool DisableItem(int32_t iIndex);
    bool IsItemEnabled(int32_t iIndex) const;
    // Stable sort by the sort column's order and direction.
    void Sort();
    // Whether row a goes before row b by the sort column.
    bool RowBefore(const DlgListboxItem& a, const DlgListboxItem& b) const;

    // ----- selection ----------------------------------------------------------------
    // Clicks the row; true when a row is selected afterwards.
    bool SelectItem(int32_t iIndex);
    // The click rules of the selection type.
    void ClickItem(int32_t iIndex);
    void ClearSelection();
    void EnsureSelection(int32_t iIndex);
    int32_t GetSelectedIndex() const { return m_iSelected; }
    int32_t GetSelectedCount() const { return int32_t(m_Selected.size()); }
    DlgListboxItem* GetSelectedRow(int32_t i) const;
    // The row selected last, or null.
    DlgListboxItem* GetLastSelectedRow() const;
    int32_t GetSelectionType() const { return m_iSelType; }
    void SetSelectionType(int32_t i) { m_iSelType = i; }
    bool GetAlwaysSelect() const { return m_bAlwaysSelect; }
    void SetAlwaysSelect(bool b) { m_bAlwaysSelect = b; }
    bool IsDropDown() const { return m_bDropDown; }
    // Tells the combo box to take the chosen row and close.
    void CloseDropDown();
    // The row under the stored mouse position, -1 for none.
    int32_t GetItemUnderMouse() const;
    POINT GetMousePoint() const { return POINT{m_iMouseX, m_iMouseY}; }
    ResItem* GetSelectionGraphic() const { return m_pSelGraphic; }
    void SetSelectionGraphic(ResItem* p) { m_pSelGraphic = p; }

    // ----- columns ------------------------------------------------------------------
    // Kept within 1..20.
    void SetColumnCount(int32_t n);
    int32_t GetColumnCount() const { return m_iColumnCount; }
    void SetColumnHeaders(bool b) { m_bColumnHeaders = b; }
    // A column outside 0 .. count - 1 becomes 0.
    void SetActiveColumn(int32_t c);
    int32_t GetActiveColumn() const { return m_iActiveColumn; }
    void SetSortColumn(int32_t c);
    int32_t GetSortColumn() const { return m_iSortColumn; }
    int32_t GetColumnWidth(int32_t c) const;
    void SetColumnWidth(int32_t c, int32_t w);
    const char16_t* GetColumnHeading(int32_t c) const;
    void SetColumnHeading(int32_t c, const char16_t* pText);
    int32_t GetColumnSortOrder(int32_t c) const;
    void SetColumnSortOrder(int32_t c, int32_t iOrder);
    bool GetColumnAscending(int32_t c) const;
    void SetColumnAscending(int32_t c, bool b);
    bool GetColumnUsesToken(int32_t c) const;
    void SetColumnUsesToken(int32_t c, bool b);
    const char16_t* GetColumnTokenString(int32_t c) const;
    void SetColumnTokenString(int32_t c, const char16_t* pText);
    // Null without a header row; a token's text for a column that uses one.
    const char16_t* GetHeadingText(int32_t c) const;
    // The column's text block, null when there are no rows.
    const char16_t* GetColumnText(int32_t c) const;
    // The column whose span holds x (relative to the item), -1 for none.
    int32_t ColumnAt(int32_t x) const;

    // Fills the line box of every disabled row and of every selected row
    // (without a selection graphic) from the first visible line on.
    void DrawRowHighlights() const;

private:
    struct Column
    {
        std::u16string m_Heading;
        int32_t m_iWidth = kDefaultWidth;
        int32_t m_iSortOrder = DLG_LIST_SORT_NONE;
        std::u16string m_Text;
        bool m_bHasText = false;
        bool m_bAscending = true;
        bool m_bUsesToken = false;
        std::u16string m_TokenString;
    };

    void InitClassDefaults();
    void CopyClassFields(const DlgListbox& other);
    static bool IsColumn(int32_t c) { return c >= 0 && c < kMaxColumns; }
    bool IsRow(int32_t i) const { return i >= 0 && i < GetItemCount(); }
    int32_t FirstVisibleLine() const { return std::max<int32_t>(GetTextLine(), 0); }
    void DeselectRow(DlgListboxItem* pRow);
    // The click shared by both buttons; the left one also handles headings.
    void PressAt(bool bLeft);

    int32_t m_iMouseX = -1;
    int32_t m_iMouseY = -1;
    ResItem* m_pSelGraphic = nullptr;
    int32_t m_iSelType = DLG_LIST_SEL_SINGLE;
    bool m_bAlwaysSelect = false;
    bool m_bDropDown = false;
    bool m_bColumnHeaders = false;
    int32_t m_iSelected = -1;
    std::vector<DlgListboxItem*> m_Rows;
    std::vector<DlgListboxItem*> m_Selected;
    int32_t m_iColumnCount = 1;
    int32_t m_iActiveColumn = 0;
    int32_t m_iSortColumn = 0;
    Column m_Columns[kMaxColumns];
};
