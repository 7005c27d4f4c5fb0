// List boxes: sorting by text and by number (stable, both directions, by
// clicking a heading), the four selection types, disabled rows, the header
// line, keyboard paging, closing, and lists with no rows or line height.
#include "test_widget_fixture.h"

namespace
{
using Strings = std::vector<std::string>;

class ListTest : public DialogTest
{
protected:
    // A list at (100, 100), 200 x 100, rows of 10 pixels.
    RowsList* List(int32_t iSelType = DLG_LIST_SEL_SINGLE)
    {
        auto* p = new RowsList(m_pDlg.get(), {100, 100, 300, 200}, 10);
        p->SetSelectionType(iSelType);
        return p;
    }
    static std::vector<std::string> Texts(const DlgListbox& list, int32_t iColumn = 0)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list.GetItemCount(); ++i)
        {
            const char16_t* p = list.GetItemColumnText(i, iColumn);
            out.push_back(p ? U16ToUtf8(p) : "-");
        }
        return out;
    }
    // A press and release of the left button at a point of the list.
    void Click(DlgListbox* pList, int32_t x, int32_t y)
    {
        DlgMouseState& mouse = *m_pDlg->GetMouseState();
        Mouse(pList, mouse, x, y, DLG_MOUSE_BIT_LDOWN);
        pList->OnLButtonDown();
        Mouse(pList, mouse, x, y, DLG_MOUSE_BIT_LUP);
        pList->OnLButtonUp();
    }
    std::vector<int32_t> Selected(const DlgListbox& list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.GetItemCount(); ++i)
            if (list.GetRow(i)->IsSelected())
                out.push_back(i);
        return out;
    }
};
}  // namespace

TEST_F(ListTest, RowsSortByTextOrByNumberInEitherDirectionKeepingEqualRowsInOrder)
{
    struct Case { int32_t order; bool ascending; std::vector<const char16_t*> in; Strings out; } cases[] = {
        {DLG_LIST_SORT_TEXT, true, {u"b", u"a", u"c"}, {"a", "b", "c"}},
        {DLG_LIST_SORT_TEXT, true, {u"9", u"10"}, {"10", "9"}},
        {DLG_LIST_SORT_NUMBER, true, {u"10", u"9", u"-3", u" 7x"}, {"-3", " 7x", "9", "10"}},
        // Texts that are not numbers count as 0; rows that compare alike keep their order.
        {DLG_LIST_SORT_NUMBER, true, {u"x", u"2", u"0", u"y", u"-1"}, {"-1", "x", "0", "y", "2"}},
        {DLG_LIST_SORT_NUMBER, false, {u"x", u"2", u"0", u"y", u"-1"}, {"2", "x", "0", "y", "-1"}},
        {DLG_LIST_SORT_TEXT, false, {u"b", u"a", u"c", u"a"}, {"c", "b", "a", "a"}},
        // Only the first 19 characters are read as the number.
        {DLG_LIST_SORT_NUMBER, true, {u"00000000000000000009", u"5"}, {"00000000000000000009", "5"}},
        {DLG_LIST_SORT_NONE, true, {u"b", u"a"}, {"b", "a"}},
    };
    for (const Case& c : cases)
    {
        RowsList* list = List();
        list->SetColumnSortOrder(0, c.order);
        list->SetColumnAscending(0, c.ascending);
        for (const char16_t* p : c.in)
            list->AddItem(p, 0, false);
        list->Sort();
        EXPECT_EQ(Texts(*list), c.out) << c.order << c.ascending;
    }

    // Added with update, the rows fall into place and the answer is the row's place.
    RowsList* list = List();
    list->SetColumnSortOrder(0, DLG_LIST_SORT_TEXT);
    EXPECT_EQ(list->AddItem(u"b", 2, true), 0);
    EXPECT_EQ(list->AddItem(u"a", 1, true), 0);
    EXPECT_EQ(list->AddItem(u"c", 3, true), 2);
    EXPECT_EQ(Texts(*list), (Strings{"a", "b", "c"}));
    EXPECT_EQ(list->GetItemData(1), 2);
    EXPECT_EQ(std::u16string(list->GetColumnText(0)), u"a \nb \nc \n");
    EXPECT_EQ(list->AddItem(u"d", 4, false), 3);   // without update: appended
}

TEST_F(ListTest, ClickingAHeadingSortsByItsColumnThenReversesIt)
{
    RowsList* list = List();
    list->SetColumnCount(2);
    list->SetColumnWidth(0, 80);
    list->SetColumnHeaders(true);
    list->SetColumnHeading(1, u"Gold");
    list->SetColumnSortOrder(0, DLG_LIST_SORT_TEXT);
    list->SetColumnSortOrder(1, DLG_LIST_SORT_NUMBER);
    const char16_t* names[] = {u"Anna", u"Bert", u"Carl"};
    const char16_t* gold[] = {u"30", u"100", u"5"};
    for (int i = 0; i < 3; ++i)
        list->SetItemText(list->AddItem(names[i], i, false), gold[i], 1, true);
    EXPECT_EQ(std::u16string(list->GetHeadingText(1)), u"Gold");

    Click(list, 220, 105);   // the header line over the second column (from x = 80)
    EXPECT_EQ(list->GetSortColumn(), 1);
    EXPECT_EQ(Texts(*list, 1), (Strings{"5", "30", "100"}));
    Click(list, 220, 105);
    EXPECT_FALSE(list->GetColumnAscending(1));
    EXPECT_EQ(Texts(*list, 1), (Strings{"100", "30", "5"}));
    Click(list, 220, 105);
    EXPECT_EQ(Texts(*list, 1), (Strings{"5", "30", "100"}));
    EXPECT_TRUE(Selected(*list).empty());   // the header is not row 0

    // Below the header the lines are the rows.
    Click(list, 220, 115);
    EXPECT_EQ(Selected(*list), (std::vector<int32_t>{0}));
    EXPECT_EQ(std::u16string(list->GetItemText(0)), u"Carl");

    // Without a header row there is no heading text.
    list->SetColumnHeaders(false);
    EXPECT_EQ(list->GetHeadingText(1), nullptr);
}

TEST_F(ListTest, EachSelectionTypeHasItsClickRules)
{
    // Clicks on rows by index (y = 100 + 10 x row + 5); the selected rows and
    // the selection events after all clicks.
    struct Case { int32_t type; bool always; std::vector<int> clicks; std::vector<int32_t> selected; size_t events; } cases[] = {
        {DLG_LIST_SEL_SINGLE, false, {1, 1}, {1}, 1},          // clicking the selected row: no change, no event
        {DLG_LIST_SEL_SINGLE, false, {1, 2}, {2}, 2},
        {DLG_LIST_SEL_MULTIPLE, false, {0, 2, 0}, {2}, 3},     // toggles
        {DLG_LIST_SEL_MULTIPLE, true, {1, 1}, {1}, 1},          // the last selection stays
        {DLG_LIST_SEL_NONE, false, {0, 1}, {}, 0},
        {-1, false, {0, 1}, {0, 1}, 2},                         // an unknown type toggles as Multiple
        {DLG_LIST_SEL_SINGLE, false, {1, 9}, {}, 1},            // below the rows: the selection is cleared
        {DLG_LIST_SEL_SINGLE, true, {1, 9}, {1}, 1},            // ... unless always select
    };
    for (const Case& c : cases)
    {
        RowsList* list = List(c.type);
        list->SetAlwaysSelect(c.always);
        for (const char16_t* p : {u"a", u"b", u"c"})
            list->AddItem(p, 0, false);
        if (c.always)
            list->ClearSelection();   // always select picked row 0 on the first add
        On(list, DLG_SELECTION_CHANGED, "rec");
        for (int r : c.clicks)
            Click(list, 120, 100 + 10 * r + 5);
        EXPECT_EQ(Selected(*list), c.selected) << c.type << c.always;
        EXPECT_EQ(Events().size(), c.events) << c.type << c.always;
    }

    // Always select picks a row as soon as there is one.
    RowsList* always = List();
    always->SetAlwaysSelect(true);
    always->AddItem(u"first", 0, false);
    EXPECT_EQ(always->GetSelectedIndex(), 0);
}

TEST_F(ListTest, MouseOverSelectsTheRowUnderTheMouseWithoutAnEventAndSkipsDisabledRows)
{
    RowsList* list = List(DLG_LIST_SEL_MOUSEOVER);
    On(list, DLG_SELECTION_CHANGED, "rec");
    for (const char16_t* p : {u"a", u"b", u"c"})
        list->AddItem(p, 0, false);
    list->DisableItem(2);
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    Mouse(list, mouse, 120, 115, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    Mouse(list, mouse, 120, 125, DLG_MOUSE_BIT_MOVED);   // disabled: skipped
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(list->GetItemUnderMouse(), -1);
    Mouse(list, mouse, 120, 105, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(Selected(*list), (std::vector<int32_t>{0}));
    Mouse(list, mouse, 400, 105, DLG_MOUSE_BIT_MOVED);   // off the list
    EXPECT_EQ(list->GetMousePoint().x, -1);
    EXPECT_TRUE(Events().empty());

    // Code can still select a disabled row.
    EXPECT_TRUE(list->SelectItem(2));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_FALSE(list->SelectItem(3));
    EXPECT_FALSE(list->IsItemEnabled(2));
    EXPECT_TRUE(list->EnableItem(2));
    EXPECT_TRUE(list->IsItemEnabled(2));
}

TEST_F(ListTest, KeysMoveTheSelectionAndScrollByRowsAndPages)
{
    RowsList* list = List();   // 100 pixels: 10 rows a page
    for (int i = 0; i < 25; ++i)
        list->AddItem(Utf8ToU16(std::to_string(i)).c_str(), i, false);
    list->SelectItem(0);
    struct Step { WPARAM key; int32_t selected; int32_t first; } steps[] = {
        {VK_DOWN, 1, 0},  {VK_NEXT, 11, 10}, {VK_NEXT, 21, 15}, {VK_DOWN, 22, 15},
        // Back by a page from line 15: 5, and since one more page would pass
        // the start, 0.
        {VK_PRIOR, 12, 0}, {VK_UP, 11, 0},   {VK_PRIOR, 1, 0},  {VK_UP, 0, 0},
        {VK_UP, 0, 0},     // nothing above the first row
    };
    for (const Step& s : steps)
    {
        EXPECT_TRUE(list->HandleKey(WM_KEYDOWN, s.key, 0, false, false, false));
        EXPECT_EQ(list->GetSelectedIndex(), s.selected) << s.key;
        EXPECT_EQ(list->GetTextLine(), s.first) << s.key;
    }
    EXPECT_FALSE(list->HandleKey(WM_KEYDOWN, VK_HOME, 0, false, false, false));
    EXPECT_TRUE(list->NeedsVScroll());
    EXPECT_EQ(list->GetLinesPerPage(), 10);
}

TEST_F(ListTest, ClosingTheDialogEmptiesTheList)
{
    RowsList* list = List();
    m_pDlg->OpenDialog(list);
    for (const char16_t* p : {u"a", u"b"})
        list->AddItem(p, 0, true);
    list->SelectItem(1);
    EXPECT_EQ(list->FindItem(u"b"), 1);
    EXPECT_EQ(list->FindItem(u"B"), -1);   // exact
    m_pDlg->CloseDialog(list, true);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetColumnText(0), nullptr);
}

TEST_F(ListTest, RowAndColumnOperationsAnswerNeutralValuesOutOfRange)
{
    RowsList* list = List();
    EXPECT_EQ(list->GetLineHeight(), 10);   // no rows: the font's line height, not a division by 0
    list->m_iRowHeight = 0;
    EXPECT_EQ(list->GetLinesPerPage(), 0);
    EXPECT_FALSE(list->NeedsVScroll());
    EXPECT_EQ(list->GetItemUnderMouse(), -1);
    EXPECT_FALSE(list->HandleKey(WM_KEYDOWN, VK_DOWN, 0, false, false, false));
    list->ScrollLines(false, 3, true);
    EXPECT_EQ(list->GetTextLine(), 0);

    for (int32_t n : {0, -4, 21, 1000})
    {
        list->SetColumnCount(n);
        EXPECT_EQ(list->GetColumnCount(), n < 1 ? 1 : 20);
    }
    list->SetColumnCount(3);
    list->SetActiveColumn(3);
    EXPECT_EQ(list->GetActiveColumn(), 0);
    list->SetSortColumn(-1);
    EXPECT_EQ(list->GetSortColumn(), 0);
    EXPECT_EQ(list->GetColumnWidth(20), 200);
    EXPECT_TRUE(list->GetColumnAscending(-1));
    list->SetColumnWidth(25, 7);   // ignored
    EXPECT_EQ(list->GetItemText(0), nullptr);
    EXPECT_EQ(list->GetItemData(0), 0);
    EXPECT_FALSE(list->RemoveItem(0));
    EXPECT_FALSE(list->SetItemData(-1, 3));

    // Cell texts and values of a column outside 0..19 go to column 19.
    list->AddItem(u"row", 5, false);
    EXPECT_TRUE(list->SetItemText(0, u"last", 40, false));
    EXPECT_EQ(std::u16string(list->GetItemColumnText(0, 19)), u"last");
    EXPECT_EQ(std::u16string(list->GetItemColumnText(0, -2)), u"last");
    EXPECT_TRUE(list->RemoveItemByText(u"row"));
    EXPECT_EQ(list->GetItemCount(), 0);
}
