// What scroll bars, combo boxes and list boxes draw without pictures: the
// bevelled parts of a bar, the drop-down arrow box and the row highlights.
#include "test_widget_fixture.h"

namespace
{
constexpr uint32_t kBarFill = 0x64C4AC72;   // fill with the opacity 100 as alpha
constexpr uint32_t kBarLight = 0x64F4DD9F;
constexpr uint32_t kBarDark = 0x6489794E;

class WidgetPartsTest : public WidgetDrawTest
{
};
}  // namespace

TEST_F(WidgetPartsTest, AScrollBarDrawsTrackArrowsAndThumbAsBevelledBoxes)
{
    auto* box = new LinesBox(m_pDlg.get(), {100, 50, 300, 250}, 40, 10);
    m_pDlg->OpenDialog(box);
    DlgVScrollbar* bar = box->GetVScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->TrackBox(), (RECT{282, 68, 300, 232}));
    EXPECT_EQ(bar->UpBox(), (RECT{282, 50, 300, 68}));
    EXPECT_EQ(bar->DownBox(), (RECT{282, 232, 300, 250}));
    EXPECT_EQ(bar->ThumbBox(), (RECT{282, 68, 300, 135}));
    ClearScreen();
    EXPECT_TRUE(bar->Draw(true));
    const std::vector<uint32_t> px = Pixels();
    // The down box is drawn after the track: its light top line crosses it.
    EXPECT_EQ(px[232 * 800 + 290], kBarLight);
    EXPECT_EQ(px[240 * 800 + 290], kBarFill);
    EXPECT_EQ(px[249 * 800 + 290], kBarDark);
    EXPECT_EQ(px[134 * 800 + 290], kBarDark);    // the thumb's bottom line
    EXPECT_EQ(px[150 * 800 + 282], kBarLight);   // the track's left column
    EXPECT_EQ(BoundsOf(px, kBarFill), (RECT{283, 51, 300, 249}));

    // A bar whose parent is hidden draws nothing of its own.
    box->SetVisible(false);
    ClearScreen();
    bar->Draw(true);
    EXPECT_EQ(BoundsOf(Pixels(), kBarFill), (RECT{800, 600, 0, 0}));
}

TEST_F(WidgetPartsTest, TheDropDownArrowIsABevelledBoxWithoutItsPicture)
{
    struct LineCombo : DlgCombobox
    {
        LineCombo(DlgSys* p, const RECT& r) : DlgCombobox(p, &r) {}
        int32_t GetTextLineHeight() const override { return 20; }
    };
    auto* combo = new LineCombo(m_pDlg.get(), {100, 100, 300, 200});
    combo->SetOpacity(50);
    m_pDlg->OpenDialog(combo);
    ClearScreen();
    combo->Draw(true);
    const std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(BoundsOf(px, 0x3289794E), (RECT{281, 101, 300, 119}));   // opacity 50 as the alpha byte
    EXPECT_EQ(px[100 * 800 + 290], 0x32AA9E7Cu);
    EXPECT_EQ(px[119 * 800 + 290], 0x326C512Cu);
}

TEST_F(WidgetPartsTest, ListRowsAreHighlightedWhenSelectedOrDisabled)
{
    auto* list = new RowsList(m_pDlg.get(), {100, 100, 300, 140}, 10);
    for (const char16_t* p : {u"a", u"b", u"c", u"d", u"e"})
        list->AddItem(p, 0, false);
    list->SelectItem(1);
    list->DisableItem(3);
    list->SetTextLine(1);   // row 1 is the first visible line
    ClearScreen();
    list->DrawRowHighlights();
    const std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(px[105 * 800 + 150], DlgListbox::kHighlight);   // row 1 at the top
    EXPECT_EQ(px[115 * 800 + 150], 0u);                        // row 2
    EXPECT_EQ(px[125 * 800 + 150], DlgListbox::kHighlight);   // row 3, disabled
    EXPECT_EQ(px[100 * 800 + 150], DlgListbox::kBevelLight);
    EXPECT_EQ(px[109 * 800 + 150], DlgListbox::kBevelDark);
    EXPECT_EQ(BoundsOf(px, DlgListbox::kBevelDark).bottom, 130);   // rows 4 and 5 are plain

    // With a header row the rows start one line lower.
    list->SetColumnHeaders(true);
    ClearScreen();
    list->DrawRowHighlights();
    EXPECT_EQ(Pixels()[115 * 800 + 150], DlgListbox::kHighlight);
}
