/*
 * Keeps a list of rows with several columns of text, and sorts, selects, scrolls and draws them.
 * The list owns its rows through m_Rows, while m_Selected only points at some of them. Drawing
 * does not read the rows' text directly: each column has a joined text with one line per row,
 * which OnChange rebuilds, so a change to the rows shows only after a rebuild. HandleMouse stores
 * the mouse position relative to the list, and the button handlers later turn it into a row or a
 * heading. Mouse, keys and SelectItem all meet in ClickItem, which applies the rules of the
 * selection type.
 */
#include "dialog/DlgListbox.h"

#include "dialog/DlgCombobox.h"
#include "dialog/DlgMouseState.h"
#include "dialog/DlgScrollBar.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "platform/win/WinApi.h"

// ---------------------------------------------------------------------------
// Rows

DlgListboxItem::DlgListboxItem(DlgListbox* pOwner, const char16_t* pText, int32_t iValue) : m_pOwner(pOwner)
{
    // The constructor fills column 0 only; other columns get their text through SetText.
    SetText(0, pText);
    m_Values[0] = iValue;
}

void DlgListboxItem::AccountMemory(bool bAdd)
{
    DlgAccountMemory(int64_t(sizeof(*this)), bAdd);
}

const char16_t* DlgListboxItem::GetText(int32_t iColumn) const
{
    const int32_t c = ClampColumn(iColumn);
    return m_bHasText[c] ? m_Texts[c].c_str() : nullptr;
}

void DlgListboxItem::SetText(int32_t iColumn, const char16_t* pText)
{
    const int32_t c = ClampColumn(iColumn);
    // The flag keeps null apart from an empty text, since both are stored as an empty string;
    // GetText answers null only for the former.
    m_bHasText[c] = pText != nullptr;
    m_Texts[c] = pText ? pText : u"";
}

namespace
{
// Null matches nothing, not even another null. The terminator is compared as well, so "ab" does
// not match "abc".
bool SameText(const char16_t* a, const char16_t* b)
{
    return a && b && std::char_traits<char16_t>::compare(a, b, std::char_traits<char16_t>::length(a) + 1) == 0;
}

// Null counts as an empty text. The order is by UTF-16 unit and so depends on case: "Z" comes
// before "a".
int CompareText(const char16_t* a, const char16_t* b)
{
    const std::u16string_view x = a ? a : u"", y = b ? b : u"";
    return x.compare(y);
}

// A leading decimal number of at most the first 19 characters, read as the C
// library reads one (blanks, a sign, digits); 0 when there is none.
int64_t LeadingNumber(const char16_t* p)
{
    if (!p)
        return 0;
    int i = 0;
    // Blanks and the sign use up part of the 19 characters.
    while (i < 19 && p[i] && (p[i] == u' ' || (p[i] >= u'\t' && p[i] <= u'\r')))
        ++i;
    bool bNegative = false;
    if (i < 19 && (p[i] == u'-' || p[i] == u'+'))
        bNegative = p[i++] == u'-';
    int64_t v = 0;
    // The cap at each step keeps v far from overflowing 64 bits. It lies one above INT32_MAX so
    // that "-2147483648" is still reached exactly; the final clamp brings a positive value down to
    // INT32_MAX. "12px" reads as 12 and "99999999999" as 2147483647.
    for (; i < 19 && p[i] >= u'0' && p[i] <= u'9'; ++i)
        v = std::min<int64_t>(v * 10 + (p[i] - u'0'), int64_t(INT32_MAX) + 1);
    v = bNegative ? -v : v;
    return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction

void DlgListbox::InitClassDefaults()
{
    // -1 stands for a mouse that is not over the list; GetItemUnderMouse then finds no row.
    m_iMouseX = m_iMouseY = -1;
    m_pSelGraphic = nullptr;
    m_iSelType = DLG_LIST_SEL_SINGLE;
    m_bAlwaysSelect = false;
    m_bDropDown = false;
    m_bColumnHeaders = false;
    m_iSelected = -1;
    m_iColumnCount = 1;
    m_iActiveColumn = 0;
    m_iSortColumn = 0;
    for (Column& c : m_Columns)
        c = Column();
}

void DlgListbox::InitDefaults()
{
    DlgItem::InitDefaults();
    InitClassDefaults();
}

void DlgListbox::CopyClassFields(const DlgListbox& other)
{
    // The layout of the template, not its rows.
    m_pSelGraphic = other.m_pSelGraphic;
    // Selection and drop-down state are not copied: the first belongs to the template's rows, and
    // the second follows from the parent in SetParent.
    m_iSelType = other.m_iSelType;
    m_bAlwaysSelect = other.m_bAlwaysSelect;
    m_bColumnHeaders = other.m_bColumnHeaders;
    m_iColumnCount = other.m_iColumnCount;
    m_iActiveColumn = other.m_iActiveColumn;
    m_iSortColumn = other.m_iSortColumn;
    for (int32_t c = 0; c < kMaxColumns; ++c)
    {
        m_Columns[c] = other.m_Columns[c];
        // The joined text was built from the template's rows, which are not copied, so it must go
        // too. Heading, width and sort settings stay.
        m_Columns[c].m_Text.clear();
        m_Columns[c].m_bHasText = false;
    }
}

// The rows are freed directly and not through RemoveAllItems, which would run OnChange on a list
// that is being destroyed.
DlgListbox::~DlgListbox()
{
    for (DlgListboxItem* pRow : m_Rows)
    {
        pRow->AccountMemory(false);
        delete pRow;
    }
}

void DlgListbox::AccountMemory(bool bAdd) { DlgAccountMemory(int64_t(sizeof(*this)), bAdd); }

void DlgListbox::SetParent(DlgItem* pParent)
{
    DlgItem::SetParent(pParent);
    // The parent's type alone decides this, so moving the list out of a combobox, or giving it a
    // null parent, turns drop-down behaviour off again.
    m_bDropDown = dynamic_cast<DlgCombobox*>(pParent) != nullptr;
}

void DlgListbox::OnShutDown()
{
    DlgItem::OnShutDown();
    RemoveAllItems();
}

// ---------------------------------------------------------------------------
// Rows

int32_t DlgListbox::AddItem(const char16_t* pText, int32_t iValue, bool bUpdate)
{
    // With bUpdate false the row is stored without sorting or rebuilding the column texts, which
    // spares a pass over all rows for each one added. The new text is then not drawn until a later
    // rebuild, and OnChange alone does not sort.
    auto* pRow = new DlgListboxItem(this, pText, iValue);
    pRow->AccountMemory(true);
    m_Rows.push_back(pRow);
    int32_t iIndex = GetItemCount() - 1;
    if (bUpdate && GetColumnSortOrder(m_iActiveColumn) != DLG_LIST_SORT_NONE)
    {
        Sort();
        // Sorting may have moved the new row, so the index is searched again by text in the active
        // column; the first match is taken.
        for (int32_t i = 0; i < GetItemCount(); ++i)
            if (CompareText(m_Rows[i]->GetText(m_iActiveColumn), pText) == 0)
            {
                iIndex = i;
                break;
            }
    }
    if (bUpdate)
        OnChange();
    EnsureSelection(iIndex);
    return iIndex;
}

// The last entry fills the gap, so removal moves only one pointer but does not keep the order of
// m_Selected: taking A out of A, B, C leaves C, B.
void DlgListbox::DeselectRow(DlgListboxItem* pRow)
{
    pRow->m_bSelected = false;
    for (size_t i = 0; i < m_Selected.size(); ++i)
        if (m_Selected[i] == pRow)
        {
            m_Selected[i] = m_Selected.back();
            m_Selected.pop_back();
            break;
        }
}

bool DlgListbox::RemoveItem(int32_t iIndex)
{
    if (!IsRow(iIndex))
        return false;
    DlgListboxItem* pRow = m_Rows[iIndex];
    m_Rows.erase(m_Rows.begin() + iIndex);
    // The row must leave both m_Rows and m_Selected before it is deleted, and OnChange must come
    // after that, because it walks the remaining rows.
    DeselectRow(pRow);
    pRow->AccountMemory(false);
    delete pRow;
    OnChange();
    return true;
}

// Removes the first match only. A text that is not found gives -1, which RemoveItem refuses.
bool DlgListbox::RemoveItemByText(const char16_t* pText) { return RemoveItem(FindItem(pText)); }

void DlgListbox::RemoveAllItems()
{
    // Clearing a list that is already empty raises no change. Otherwise OnChange runs last, when
    // neither rows nor selection hold deleted pointers.
    const bool bHadRows = !m_Rows.empty();
    for (DlgListboxItem* pRow : m_Rows)
    {
        pRow->AccountMemory(false);
        delete pRow;
    }
    m_Rows.clear();
    m_Selected.clear();
    m_iSelected = -1;
    if (bHadRows)
        OnChange();
}

DlgListboxItem* DlgListbox::GetRow(int32_t iIndex) const { return IsRow(iIndex) ? m_Rows[iIndex] : nullptr; }

int32_t DlgListbox::IndexOfRow(const DlgListboxItem* pRow) const
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (m_Rows[i] == pRow)
            return i;
    return -1;
}

const char16_t* DlgListbox::GetItemText(int32_t iIndex) const
{
    return IsRow(iIndex) ? m_Rows[iIndex]->GetText(m_iActiveColumn) : nullptr;
}

int32_t DlgListbox::GetItemData(int32_t iIndex) const
{
    return IsRow(iIndex) ? m_Rows[iIndex]->GetValue(m_iActiveColumn) : 0;
}

const char16_t* DlgListbox::GetItemColumnText(int32_t iIndex, int32_t iColumn) const
{
    return IsRow(iIndex) ? m_Rows[iIndex]->GetText(iColumn) : nullptr;
}

bool DlgListbox::SetActiveItemText(int32_t iIndex, const char16_t* pText)
{
    if (!IsRow(iIndex))
        return false;
    m_Rows[iIndex]->SetText(m_iActiveColumn, pText);
    // OnChange rebuilds the column texts but does not sort, so the row keeps its place even when
    // its new text would sort elsewhere.
    OnChange();
    return true;
}

bool DlgListbox::SetItemData(int32_t iIndex, int32_t iValue)
{
    if (!IsRow(iIndex))
        return false;
    m_Rows[iIndex]->SetValue(m_iActiveColumn, iValue);
    OnChange();
    return true;
}

bool DlgListbox::SetItemText(int32_t iIndex, const char16_t* pText, int32_t iColumn, bool bRedraw)
{
    if (!IsRow(iIndex))
        return false;
    // The column is clamped once here so that the row and the rebuilt column text refer to the
    // same column. With bRedraw false several cells can be set at the cost of one later rebuild;
    // no change event is raised either way.
    const int32_t c = DlgListboxItem::ClampColumn(iColumn);
    m_Rows[iIndex]->SetText(c, pText);
    if (bRedraw)
        UpdateColumnText(c);
    return true;
}

// Exact match in the active column, case included. Rows without text there are passed over, and a
// null pText finds nothing.
int32_t DlgListbox::FindItem(const char16_t* pText) const
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (SameText(m_Rows[i]->GetText(m_iActiveColumn), pText))
            return i;
    return -1;
}

bool DlgListbox::EnableItem(int32_t iIndex)
{
    if (!IsRow(iIndex))
        return false;
    m_Rows[iIndex]->m_bEnabled = true;
    return true;
}

bool DlgListbox::DisableItem(int32_t iIndex)
{
    if (!IsRow(iIndex))
        return false;
    m_Rows[iIndex]->m_bEnabled = false;
    return true;
}

// False for an index out of range as well, which GetItemUnderMouse relies on to reject positions
// below the last row.
bool DlgListbox::IsItemEnabled(int32_t iIndex) const { return IsRow(iIndex) && m_Rows[iIndex]->m_bEnabled; }

// Both directions use a strict comparison, so equal rows answer false whichever way they are
// compared, as std::stable_sort requires; negating the ascending result for descending order would
// break that. By number "9" comes before "10", by text after it. An unsorted column makes all rows
// equal, which leaves their order alone.
bool DlgListbox::RowBefore(const DlgListboxItem& a, const DlgListboxItem& b) const
{
    const int32_t c = m_iSortColumn;
    const bool bAscending = GetColumnAscending(c);
    switch (GetColumnSortOrder(c))
    {
    case DLG_LIST_SORT_TEXT:
    {
        const int cmp = CompareText(a.GetText(c), b.GetText(c));
        return bAscending ? cmp < 0 : cmp > 0;
    }
    case DLG_LIST_SORT_NUMBER:
    {
        const int64_t x = LeadingNumber(a.GetText(c)), y = LeadingNumber(b.GetText(c));
        return bAscending ? x < y : y < x;
    }
    default:
        return false;
    }
}

void DlgListbox::Sort()
{
    // A strict ordering and a stable sort: rows that compare alike keep
    // their order.
    std::stable_sort(m_Rows.begin(), m_Rows.end(),
                     [this](const DlgListboxItem* a, const DlgListboxItem* b) { return RowBefore(*a, *b); });
}

// ---------------------------------------------------------------------------
// Selection

bool DlgListbox::SelectItem(int32_t iIndex)
{
    if (!IsRow(iIndex))
        return false;
    // Selecting from code follows the rules of a click, so in a list with several selections an
    // already selected row is toggled off. The answer tells whether anything is selected
    // afterwards.
    ClickItem(iIndex);
    return !m_Selected.empty();
}

void DlgListbox::ClickItem(int32_t iIndex)
{
    if (!IsRow(iIndex) || m_iSelType == DLG_LIST_SEL_NONE)
        return;
    DlgListboxItem* pRow = m_Rows[iIndex];
    if (m_iSelType == DLG_LIST_SEL_SINGLE || m_iSelType == DLG_LIST_SEL_MOUSEOVER)
    {
        // Choosing the current row again keeps it selected and raises no event; without this test
        // the steps below would clear and select it anew.
        if (m_iSelected != -1 && m_iSelected == iIndex)
            return;
        ClearSelection();
    }
    // With m_bAlwaysSelect the last remaining selected row cannot be toggled off.
    if (m_Selected.size() == 1 && m_Selected[0] == pRow && m_bAlwaysSelect)
        return;
    // Reached with other rows still selected only when the type allows several: clicking rows 2, 4
    // and 2 again leaves just row 4 selected.
    if (!pRow->m_bSelected)
    {
        pRow->m_bSelected = true;
        m_Selected.push_back(pRow);
        m_iSelected = iIndex;
    }
    else
    {
        DeselectRow(pRow);
    }
    // A mouse-over list changes rows as the pointer moves, so no selection event is raised for it
    // here.
    if (m_iSelType != DLG_LIST_SEL_MOUSEOVER)
        OnSelectionChanged();
}

void DlgListbox::ClearSelection()
{
    for (DlgListboxItem* pRow : m_Selected)
        pRow->m_bSelected = false;
    m_Selected.clear();
    m_iSelected = -1;
}

void DlgListbox::EnsureSelection(int32_t iIndex)
{
    // Acts only when no row is current, so adding further rows does not move an existing
    // selection.
    if (m_bAlwaysSelect && m_iSelected == -1 && !m_Rows.empty())
        SelectItem(iIndex);
}

DlgListboxItem* DlgListbox::GetSelectedRow(int32_t i) const
{
    return i >= 0 && i < GetSelectedCount() ? m_Selected[i] : nullptr;
}

DlgListboxItem* DlgListbox::GetLastSelectedRow() const { return m_Selected.empty() ? nullptr : m_Selected.back(); }

void DlgListbox::CloseDropDown()
{
    // Does nothing when the parent is not a combobox.
    if (auto* pCombo = dynamic_cast<DlgCombobox*>(GetParent()))
        pCombo->Commit(DlgCombobox::COMMIT_CLOSE | DlgCombobox::COMMIT_UPDATE);
}

int32_t DlgListbox::GetItemUnderMouse() const
{
    const int32_t h = GetTextLineHeight();
    if (h <= 0 || m_iMouseY < 0)
        return -1;
    const int32_t r = m_iMouseY / h + FirstVisibleLine();
    if (m_bColumnHeaders)
        return r > 0 && IsItemEnabled(r - 1) && r != FirstVisibleLine() ? r - 1 : -1;
    return IsItemEnabled(r) ? r : -1;
}

// ---------------------------------------------------------------------------
// Columns

void DlgListbox::SetColumnCount(int32_t n) { m_iColumnCount = std::clamp<int32_t>(n, 1, kMaxColumns); }

// A column out of range falls back to column 0, whereas the setters for a single column's
// properties ignore one that is not valid.
void DlgListbox::SetActiveColumn(int32_t c) { m_iActiveColumn = c >= 0 && c < m_iColumnCount ? c : 0; }

void DlgListbox::SetSortColumn(int32_t c) { m_iSortColumn = c >= 0 && c < m_iColumnCount ? c : 0; }

int32_t DlgListbox::GetColumnWidth(int32_t c) const { return IsColumn(c) ? m_Columns[c].m_iWidth : kDefaultWidth; }

void DlgListbox::SetColumnWidth(int32_t c, int32_t w)
{
    if (IsColumn(c))
        m_Columns[c].m_iWidth = w;
}

const char16_t* DlgListbox::GetColumnHeading(int32_t c) const
{
    return IsColumn(c) ? m_Columns[c].m_Heading.c_str() : nullptr;
}

void DlgListbox::SetColumnHeading(int32_t c, const char16_t* pText)
{
    if (IsColumn(c))
        m_Columns[c].m_Heading = pText ? pText : u"";
}

int32_t DlgListbox::GetColumnSortOrder(int32_t c) const { return IsColumn(c) ? m_Columns[c].m_iSortOrder : 0; }

void DlgListbox::SetColumnSortOrder(int32_t c, int32_t iOrder)
{
    if (IsColumn(c))
        m_Columns[c].m_iSortOrder = iOrder;
}

bool DlgListbox::GetColumnAscending(int32_t c) const { return IsColumn(c) ? m_Columns[c].m_bAscending : true; }

void DlgListbox::SetColumnAscending(int32_t c, bool b)
{
    if (IsColumn(c))
        m_Columns[c].m_bAscending = b;
}

bool DlgListbox::GetColumnUsesToken(int32_t c) const { return IsColumn(c) && m_Columns[c].m_bUsesToken; }

void DlgListbox::SetColumnUsesToken(int32_t c, bool b)
{
    if (IsColumn(c))
        m_Columns[c].m_bUsesToken = b;
}

const char16_t* DlgListbox::GetColumnTokenString(int32_t c) const
{
    return IsColumn(c) ? m_Columns[c].m_TokenString.c_str() : nullptr;
}

void DlgListbox::SetColumnTokenString(int32_t c, const char16_t* pText)
{
    if (IsColumn(c))
        m_Columns[c].m_TokenString = pText ? pText : u"";
}

// A column that uses a token shows the text looked up for its token string, and its plain heading
// is then ignored. Null means that there is no heading to show.
const char16_t* DlgListbox::GetHeadingText(int32_t c) const
{
    if (!m_bColumnHeaders || !IsColumn(c))
        return nullptr;
    if (m_Columns[c].m_bUsesToken)
        return DlgSys::GetTokenText(m_Columns[c].m_TokenString.c_str());
    return m_Columns[c].m_Heading.c_str();
}

const char16_t* DlgListbox::GetColumnText(int32_t c) const
{
    return IsColumn(c) && m_Columns[c].m_bHasText ? m_Columns[c].m_Text.c_str() : nullptr;
}

void DlgListbox::UpdateColumnText(int32_t iColumn)
{
    if (!IsColumn(iColumn))
        return;
    Column& col = m_Columns[iColumn];
    col.m_Text.clear();
    col.m_bHasText = !m_Rows.empty();
    for (const DlgListboxItem* pRow : m_Rows)
    {
        if (const char16_t* pText = pRow->GetText(iColumn))
            col.m_Text += pText;
        // A row without text still adds its line, so line i of the text stays row i; scrolling and
        // highlights depend on that. The rows "A", null and "B" give "A \n \nB \n".
        col.m_Text += u" \n";
    }
}

int32_t DlgListbox::ColumnAt(int32_t x) const
{
    int32_t iLeft = 0;
    for (int32_t c = 0; c < m_iColumnCount; ++c)
    {
        const int32_t iRight = iLeft + m_Columns[c].m_iWidth;
        // A border belongs to the column on its left: with widths 50 and 30, x = 50 is column 0
        // and 51 to 80 is column 1. Beyond the last column the answer is -1.
        if (x > iLeft && x <= iRight)
            return c;
        iLeft = iRight;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Sizes

const char16_t* DlgListbox::GetShownText() const
{
    const char16_t* pText = GetColumnText(0);
    return pText ? pText : u"";
}

int32_t DlgListbox::GetTextLineHeight() const
{
    const int32_t h = DlgItem::GetTextLineHeight();
    // A drop-down list whose own line height is 0 takes that of its combobox, so its rows can
    // still be measured.
    return h == 0 && m_bDropDown && GetParent() ? GetParent()->GetTextLineHeight() : h;
}

int32_t DlgListbox::GetLineHeight() const
{
    // The per-row height of the content; a list without rows answers the
    // line height of its font.
    if (m_Rows.empty())
        return GetTextLineHeight();
    return GetContentHeight() / GetItemCount();
}

int32_t DlgListbox::GetListHeight() const
{
    return GetInnerHeight() - (m_bColumnHeaders ? GetTextLineHeight() : 0);
}

int32_t DlgListbox::GetLinesPerPage() const
{
    const int32_t h = GetTextLineHeight();
    if (h <= 0)
        return 0;
    // Counts whole lines only, and no more than there are rows: a list height of 100 with lines of
    // 16 gives 6, or 3 when there are three rows. A result of 0 makes ScrollLines and HandleKey do
    // nothing.
    return std::max<int32_t>(std::min<int32_t>(GetListHeight() / h, GetItemCount()), 0);
}

bool DlgListbox::NeedsVScroll() const
{
    const int32_t h = GetTextLineHeight();
    // A line that fits only in part counts as not fitting: a height of 40 with lines of 16 holds
    // 2, so three rows need the bar.
    return h > 0 && GetListHeight() / h < GetItemCount();
}

int32_t DlgListbox::GetContentWidth() const
{
    // The last column is left out of this sum because its set width does not limit it; its text is
    // measured instead. When the total is 0, the base class decides.
    int32_t iSum = 0;
    for (int32_t c = 0; c + 1 < m_iColumnCount; ++c)
        iSum += m_Columns[c].m_iWidth;
    // The last column counts with the width of its text in the item font.
    const Column& last = m_Columns[m_iColumnCount - 1];
    if (const ResFont* pFont = GetFont(); pFont && last.m_bHasText)
    {
        int32_t w = 0;
        pFont->MeasureText(last.m_Text.c_str(), &w, nullptr, nullptr, nullptr, 0);
        iSum += w;
    }
    return iSum != 0 ? iSum : DlgItem::GetContentWidth();
}

int32_t DlgListbox::GetContentHeight() const
{
    const int32_t iHeight = GetItemCount() * GetTextLineHeight();
    return iHeight != 0 ? iHeight : DlgItem::GetContentHeight();
}

bool DlgListbox::CanTakeFocus() const { return !m_bDropDown && IsSelectable(); }

// iLines is negative when scrolling up. Without bForce the view moves only if the step would take
// the selection off the page, judged by m_iSelected, so callers scroll before they select the new
// row.
void DlgListbox::ScrollLines(bool bUp, int32_t iLines, bool bForce)
{
    const int32_t p = GetLinesPerPage();
    if (p == 0)
        return;
    const int32_t f = FirstVisibleLine();
    const int32_t s = m_iSelected;
    const int32_t n = GetItemCount();
    if (bUp)
    {
        if (s + iLines < f || bForce || s == f)
        {
            int32_t first = f + iLines;
            if (first + iLines < 0 || first < 0)
                first = 0;
            SetTextLine(first);
        }
    }
    else if (s + iLines >= p + f || bForce)
    {
        int32_t first = f + iLines;
        if (first + iLines >= n || first + p >= n)
            first = n - p;
        SetTextLine(std::max<int32_t>(first, 0));
    }
}

// ---------------------------------------------------------------------------
// Events

bool DlgListbox::OnChange()
{
    DlgItem::OnChange();
    for (int32_t c = 0; c < m_iColumnCount; ++c)
        UpdateColumnText(c);
    // A mouse-over list with rows but no selection takes row 0, and inside a combobox that choice
    // is committed at once.
    if (m_iSelType == DLG_LIST_SEL_MOUSEOVER && m_Selected.empty() && !m_Rows.empty())
    {
        ClickItem(0);
        if (m_bDropDown)
            CloseDropDown();
    }
    return true;
}

bool DlgListbox::HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit)
{
    if (pHit->m_bHandled)
        return false;
    DlgItem::HandleMouse(pMouse, pHit);
    if (!pHit->m_bHandled)
    {
        // Forgetting the position when the mouse is elsewhere keeps later lookups from finding a
        // stale row.
        m_iMouseX = m_iMouseY = -1;
        return false;
    }
    m_iMouseX = pMouse->m_Position.x - GetRect().left;
    m_iMouseY = pMouse->m_Position.y - GetRect().top;
    if (m_iSelType == DLG_LIST_SEL_MOUSEOVER)
    {
        const int32_t r = GetItemUnderMouse();
        if (r != -1 && r != m_iSelected)
            ClickItem(r);
    }
    // The answer is false on every path; a hit is reported through pHit->m_bHandled.
    return false;
}

void DlgListbox::PressAt(bool bLeft)
{
    if (m_iSelType == DLG_LIST_SEL_NONE)
        return;
    // Rows come first, then the heading line, and whatever is left counts as empty space.
    const int32_t r = GetItemUnderMouse();
    if (r != -1)
    {
        ClickItem(r);
        return;
    }
    const int32_t h = GetTextLineHeight();
    if (bLeft && m_bColumnHeaders && h > 0 && m_iMouseY >= 0 && m_iMouseY / h == 0)
    {
        const int32_t c = ColumnAt(m_iMouseX);
        if (c != -1)
        {
            // Another click on the sort column turns its direction around, while a new column
            // starts ascending. This must run before m_iSortColumn is overwritten, or every click
            // would look like a repeat.
            SetColumnAscending(c, c == m_iSortColumn ? !GetColumnAscending(c) : true);
            m_iSortColumn = c;
            if (GetColumnSortOrder(m_iActiveColumn) != DLG_LIST_SORT_NONE)
                Sort();
            // The joined texts still have the old row order, so they must be rebuilt after
            // sorting.
            OnChange();
        }
        // A left click on the heading line leaves the selection alone, even to the right of the
        // last column.
        return;
    }
    if (!m_Selected.empty() && !m_bAlwaysSelect)
        ClearSelection();
}

bool DlgListbox::OnLButtonDown()
{
    // The event fires before the press is applied, so its handlers still see the old selection.
    FireEvent(DLG_MOUSE_LBUTTONDOWN);
    PressAt(true);
    return true;
}

bool DlgListbox::OnRButtonDown()
{
    FireEvent(DLG_MOUSE_RBUTTONDOWN);
    // With bLeft false a right press never sorts; it can still select the row under the mouse.
    PressAt(false);
    return true;
}

bool DlgListbox::OnLButtonUp()
{
    FireEvent(DLG_MOUSE_LBUTTONUP);
    // In mouse-over mode the row was already chosen as the pointer moved, so releasing the button
    // is what commits it to the combobox.
    if (m_iSelType == DLG_LIST_SEL_MOUSEOVER && !m_Selected.empty() && m_bDropDown)
        CloseDropDown();
    return true;
}

bool DlgListbox::OnRButtonUp()
{
    FireEvent(DLG_MOUSE_RBUTTONUP);
    if (!m_Selected.empty())
        OnContextMenu();
    return true;
}

bool DlgListbox::OnLButtonDblClk()
{
    FireEvent(DLG_MOUSE_LBUTTONDBLCLK);
    // The mouse must also be over an enabled row, so a double click on a heading or below the rows
    // raises only the mouse event.
    if (!m_Selected.empty() && GetItemUnderMouse() != -1)
        OnItemDoubleClick();
    return true;
}

bool DlgListbox::HandleKey(UINT, WPARAM code, LPARAM, bool, bool, bool)
{
    const int32_t p = GetLinesPerPage();
    // Without a single whole visible line the key is reported as not handled.
    if (p == 0)
        return false;
    int32_t iTarget;
    switch (code)
    {
    case VK_DOWN:
        // Scrolling comes before ClickItem because ScrollLines compares against the old selection.
        // With nothing selected m_iSelected is -1, so the down key targets row 0.
        ScrollLines(false, 1, false);
        iTarget = m_iSelected + 1;
        break;
    case VK_UP:
        ScrollLines(true, -1, false);
        iTarget = m_iSelected - 1;
        break;
    case VK_NEXT:
        ScrollLines(false, p, false);
        iTarget = m_iSelected + p;
        break;
    case VK_PRIOR:
        ScrollLines(true, -p, false);
        iTarget = m_iSelected - p;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (DlgHScrollbar* pBar = GetHScrollbar())
            pBar->ScrollBy(code == VK_LEFT ? -1 : 1);
        // The keys count as handled even when there is no horizontal bar.
        return true;
    default:
        return false;
    }
    // A target past either end is dropped, not clamped: page down from row 17 of 20 with 5 per
    // page aims at 22, so the selection stays while the view may still scroll.
    if (IsRow(iTarget))
        ClickItem(iTarget);
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void DlgListbox::DrawRowHighlights() const
{
    const int32_t h = GetTextLineHeight();
    if (h <= 0)
        return;
    const RECT& r = GetRect();
    const int32_t iHeader = m_bColumnHeaders ? h : 0;
    for (int32_t i = FirstVisibleLine(); i < GetItemCount(); ++i)
    {
        const int32_t top = r.top + iHeader + (i - FirstVisibleLine()) * h;
        if (top - r.top >= GetHeight())
            break;
        // The bottom is cut at the list's edge, so a partly visible last row does not paint
        // outside.
        const RECT box{r.left, LONG(top), r.right, std::min<LONG>(LONG(top + h), r.bottom)};
        const DlgListboxItem* pRow = m_Rows[i];
        if (!pRow->m_bEnabled)
            FillBevelRect(box, kHighlight, true, kBevelLight, kBevelDark);
        // When a selection graphic is set, selected rows get no fill here.
        if (pRow->m_bSelected && !m_pSelGraphic)
            FillBevelRect(box, kHighlight, true, kBevelLight, kBevelDark);
    }
}

bool DlgListbox::ShouldDrawResource(ResItem* pResource)
{
    // The question serves as a hook: when the item's own font comes up, the row fills are drawn
    // first, ahead of the text. The answer is true for every resource.
    if (pResource && pResource->IsFont() && pResource == static_cast<ResItem*>(GetFont()))
        DrawRowHighlights();
    return true;
}

bool DlgListbox::DrawText(ResFont* pFont, const RECT* pRect)
{
    if (!pFont || !pRect || pFont != GetFont())
        return false;
    const RECT& r = GetRect();
    const int32_t h = GetTextLineHeight();
    LONG x = r.left;
    for (int32_t c = 0; c < m_iColumnCount; ++c)
    {
        const Column& col = m_Columns[c];
        if (col.m_bHasText || m_bColumnHeaders)
        {
            LONG top = r.top;
            if (m_bColumnHeaders)
            {
                const char16_t* pHeading = GetHeadingText(c);
                if (pHeading && *pHeading)
                    pFont->DrawText(pHeading, ResFont::Box{x, top, col.m_iWidth, h}, GetJustification(), -1, 0, 0,
                                    false, GetCaretColour(), nullptr);
                top += h;
            }
            // Each column is drawn in one call from its joined text, starting at the first visible
            // line, so all columns scroll together. Only column 0 follows the horizontal text
            // start.
            if (col.m_bHasText)
                pFont->DrawText(col.m_Text.c_str(), ResFont::Box{x, top, col.m_iWidth, int32_t(r.bottom - top)},
                                GetJustification(), GetCaretColumn(), FirstVisibleLine(),
                                c == 0 ? std::max<int32_t>(GetTextStart(), 0) : 0, false, GetCaretColour(), nullptr);
        }
        x += col.m_iWidth;
    }
    return true;
}

bool DlgListbox::DrawGraphic(ResBitmap* pBitmap, const RECT* pRect, bool bBlend)
{
    if (!pBitmap || !pRect)
        return false;
    const RECT& r = GetRect();
    const int32_t h = m_bColumnHeaders ? GetTextLineHeight() : 0;
    LONG x = r.left;
    for (int32_t c = 0; c < m_iColumnCount; ++c)
    {
        // The last column reaches to the list's right edge whatever its set width, so the graphics
        // leave no gap there.
        const LONG right = c + 1 == m_iColumnCount ? r.right : x + m_Columns[c].m_iWidth;
        RECT box{x, r.top, right, r.bottom};
        if (m_bColumnHeaders)
        {
            // Heading and body are drawn as separate boxes, so the graphic is applied to each on
            // its own and the body begins below the heading line.
            const RECT header{x, r.top, right, r.top + h};
            DlgItem::DrawGraphic(pBitmap, &header, bBlend);
            box.top += h;
        }
        DlgItem::DrawGraphic(pBitmap, &box, bBlend);
        x = right;
    }
    return true;
}
