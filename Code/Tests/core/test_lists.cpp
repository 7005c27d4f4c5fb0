// Scrollable row lists (core/cScrollableList): paging, and what a refresh
// draws, clears and tells the scroll buttons.
#include "core/cScrollableList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills itself with a given number of items and records what it is asked to do.
class cRecordingList : public cScrollableList
{
public:
    explicit cRecordingList(int32_t rows) : cScrollableList(rows) {}

    // Number of items the next Fill() puts in; FillAndRefresh sets it.
    int32_t itemsToFill = 0;
    // Kept in call order, so a test that compares the whole vector also checks that the buttons
    // are set before the rows are drawn.
    std::vector<std::string> calls;

    // The row counts from the top of the view, so the item index is m_iFirstVisible + row: with 7
    // as first visible, row 0 logs "draw 0=107".
    void DrawRow(int32_t row) override
    {
        calls.push_back("draw " + std::to_string(row) + "=" + std::to_string(m_Items[m_iFirstVisible + row]));
    }
    void ClearRow(int32_t row) override { calls.push_back("clear " + std::to_string(row)); }
    void Fill() override
    {
        // Without this a second Fill() would append to the items of the first.
        m_Items.Clear();
        for (int32_t i = 0; i < itemsToFill; ++i)
            m_Items.Add(100 + i);
    }
    void SetScrollButtons(bool up, bool down) override
    {
        calls.push_back(std::string("buttons ") + (up ? "up" : "-") + (down ? "down" : "-"));
    }

    void FillAndRefresh(int32_t n)
    {
        itemsToFill = n;
        Fill();
        // Drops whatever was recorded before, so that calls.front() is the first thing Refresh()
        // did.
        calls.clear();
        Refresh();
    }
};

// The last page starts at 12 - 5 = 7. Paging down gives 5, then 10 held to 7, then 7 again; paging
// up gives 2, then -3 held to 0, then 0.
TEST(ScrollableList, PagesThroughTwelveItemsInFiveRows)
{
    cRecordingList list(5);
    list.FillAndRefresh(12);
    std::vector<int32_t> firsts;
    for (int i = 0; i < 3; ++i) {
        list.PageDown();
        firsts.push_back(list.FirstVisible());
    }
    for (int i = 0; i < 3; ++i) {
        list.PageUp();
        firsts.push_back(list.FirstVisible());
    }
    EXPECT_EQ(firsts, (std::vector<int32_t>{5, 7, 7, 2, 0, 0}));
}

TEST(ScrollableList, ShortListDoesNotPageAndClearsSpareRows)
{
    cRecordingList list(5);
    list.FillAndRefresh(3);
    list.PageDown();
    EXPECT_EQ(list.FirstVisible(), 0);
    list.PageUp();
    EXPECT_EQ(list.FirstVisible(), 0);
    list.calls.clear();
    list.Refresh();
    EXPECT_EQ(list.calls, (std::vector<std::string>{"buttons --", "draw 0=100", "draw 1=101", "draw 2=102",
                                                    "clear 3", "clear 4"}));
}

TEST(ScrollableList, ButtonsFollowTheCountOfThePreviousRefresh)
{
    cRecordingList list(5);
    // Grown from empty to 12 items: the first refresh still sees count 0.
    list.FillAndRefresh(12);
    EXPECT_EQ(list.calls.front(), "buttons --");
    list.calls.clear();
    list.Refresh();
    EXPECT_EQ(list.calls.front(), "buttons -down");
    // On the last page: up only.
    list.PageDown();
    // The first page down reaches 5 and the second stops at 7, so the five rows show items 107 to
    // 111.
    list.PageDown();
    list.calls.clear();
    list.Refresh();
    EXPECT_EQ(list.calls, (std::vector<std::string>{"buttons up-", "draw 0=107", "draw 1=108", "draw 2=109",
                                                    "draw 3=110", "draw 4=111"}));
}

// The first visible item may be at most the count less the 5 rows, and not below 0. From position
// 5, 9 items pull it back to 4, while 5, 2 and 0 items all give 0.
TEST(ScrollableList, RefreshPullsTheFirstItemBackWhenItemsGo)
{
    struct Case
    {
        int32_t remaining;
        int32_t first;
    };
    for (const Case c : {Case{9, 4}, Case{5, 0}, Case{2, 0}, Case{0, 0}}) {
        cRecordingList list(5);
        list.FillAndRefresh(12);
        list.PageDown();  // first visible 5
        list.FillAndRefresh(c.remaining);
        EXPECT_EQ(list.FirstVisible(), c.first) << c.remaining << " items left";
        EXPECT_EQ(list.Count(), c.remaining);
    }
}

TEST(ScrollableList, ResetForgetsItemsAndPosition)
{
    cRecordingList list(5);
    list.FillAndRefresh(12);
    list.PageDown();
    list.Reset();
    EXPECT_EQ(list.FirstVisible(), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Items().Count(), 0);
    // Reset gives up the item storage as well; emptying the list alone would leave the capacity
    // above 0.
    EXPECT_EQ(list.Items().Capacity(), 0);
}

} // namespace
