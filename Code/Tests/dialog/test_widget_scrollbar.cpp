// Scroll bars: where an item's own bar sits and when it exists, track and
// thumb lengths, dragging the thumb, the arrow boxes and their repeat, the
// wheel, and bars whose sizes would divide by zero.
#include "test_widget_fixture.h"

namespace
{
class ScrollbarTest : public DialogTest
{
protected:
    // An open text box at (100, 50) 200 pixels high, of lines x 10 pixels.
    LinesBox* Box(int32_t iLines, int32_t iHeight = 200, int32_t iLineHeight = 10)
    {
        auto* p = new LinesBox(m_pDlg.get(), {100, 50, 300, 50 + iHeight}, iLines, iLineHeight);
        m_pDlg->OpenDialog(p);
        return p;
    }
};
}  // namespace

TEST_F(ScrollbarTest, AnItemThatDoesNotFitGetsAVerticalBarAtItsRightEdge)
{
    LinesBox* box = Box(40);
    DlgVScrollbar* bar = box->GetVScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRect(), (RECT{282, 50, 300, 250}));
    EXPECT_EQ(bar->GetParent(), box);
    EXPECT_EQ(bar->GetTypeName(), std::u16string(u"VScrollbar"));
    EXPECT_EQ(bar->GetTrackLength(), 164);
    EXPECT_EQ(bar->GetRange(), 400);
    EXPECT_EQ(bar->GetThumbLength(), 67);   // trunc(164 / 400 x 164)
    EXPECT_FALSE(bar->CanTakeFocus());
    EXPECT_TRUE(box->CanTakeFocus());       // a text box with a bar takes the focus

    // Fitting again removes it; a closed item has none.
    box->m_iLines = 5;
    box->OnChange();
    EXPECT_EQ(box->GetVScrollbar(), nullptr);
    EXPECT_FALSE(box->CanTakeFocus());
    box->m_iLines = 40;
    box->OnChange();
    ASSERT_NE(box->GetVScrollbar(), nullptr);
    m_pDlg->CloseDialog(box, true);
    EXPECT_EQ(box->GetVScrollbar(), nullptr);
}

TEST_F(ScrollbarTest, ThumbAndTrackLengthsKeepTheirMinimums)
{
    struct Case { int32_t height; int32_t lines; int32_t track; int32_t thumb; } cases[] = {
        {200, 40, 164, 67},
        {200, 1000, 164, 15},   // content of 10000 pixels: the minimum thumb
        {30, 40, 1, 15},         // shorter than 37 pixels: a track of 1
    };
    for (const Case& c : cases)
    {
        DlgVScrollbar* bar = Box(c.lines, c.height)->GetVScrollbar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetTrackLength(), c.track) << c.height << " " << c.lines;
        EXPECT_EQ(bar->GetThumbLength(), c.thumb) << c.height << " " << c.lines;
    }
    // A range of 0 gives the minimum thumb; its offset stays at the start.
    DlgItem* flat = Panel(u"Flat", {10, 10, 10, 60});
    DlgHScrollbar h(flat);
    h.Reposition();
    EXPECT_EQ(h.GetThumbLength(), 15);
    EXPECT_EQ(h.GetThumbOffset(), 0);
}

TEST_F(ScrollbarTest, DraggingTheTrackPutsTheThumbUnderTheMouse)
{
    LinesBox* box = Box(40);
    DlgVScrollbar* bar = box->GetVScrollbar();
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    const int32_t s = 50 + 18;
    // s = top + 18, e = bottom - 85; at m = s + 100 with the thumb at the top
    // c = s + 66: the fraction 66 / 97 of 400 is 272, 27 lines of 10.
    Mouse(bar, mouse, 290, s + 100, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(bar->GetPosition(), 270);
    EXPECT_EQ(box->GetTextLine(), 20);   // scrolled as far as the text goes (40 - 20 per page)
    EXPECT_EQ(bar->GetThumbOffset(), 97);

    // On the thumb's start the thumb stays, and the position is read from
    // it again: the thumb at the track's end is the whole range.
    Mouse(bar, mouse, 290, s + 97, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(bar->GetPosition(), 400);
    EXPECT_EQ(box->GetTextLine(), 20);
    // Above it the thumb follows back.
    Mouse(bar, mouse, 290, s + 10, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(box->GetTextLine(), 0);

    // Released, a move does not drag.
    Mouse(bar, mouse, 290, s + 10, DLG_MOUSE_BIT_LUP);
    Mouse(bar, mouse, 290, s + 150, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(bar->GetPosition(), 0);
}

TEST_F(ScrollbarTest, ArrowBoxesSendArrowKeysToTheParentAndRepeatWhileHeld)
{
    LinesBox* box = Box(40);
    DlgVScrollbar* bar = box->GetVScrollbar();
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    Mouse(bar, mouse, 290, 245, DLG_MOUSE_BIT_LDOWN);   // down box
    EXPECT_EQ(box->GetTextLine(), 1);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_TRUE(bar->IsRepeating());
    EXPECT_TRUE(bar->OnHoverRepeat());
    EXPECT_TRUE(bar->OnHoverRepeat());
    EXPECT_EQ(box->GetTextLine(), 3);
    mouse.m_Position = POINT{290, 55};   // up box
    EXPECT_TRUE(bar->OnHoverRepeat());
    EXPECT_EQ(box->GetTextLine(), 2);
    mouse.m_Position = POINT{290, 150};   // the track does not repeat
    EXPECT_FALSE(bar->IsRepeating());

    // Through the dialog manager's hover timer, as a user holds the arrow.
    m_pDlg->SetHoverItem(bar);
    mouse.m_Position = POINT{290, 245};
    EXPECT_TRUE(m_pDlg->HandleWindowMessage(HWND(), WM_TIMER, DlgMouseState::kRepeatTimerId, 0));
    EXPECT_EQ(box->GetTextLine(), 3);
}

TEST_F(ScrollbarTest, TheWheelScrollsTheBarAndIsUsedUp)
{
    LinesBox* box = Box(40);
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    mouse.m_iWheelTotal = -120;   // one notch toward the user: 3 lines forward
    Mouse(box, mouse, 150, 100, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(mouse.m_iWheelTotal, 0);
    EXPECT_EQ(box->GetTextLine(), 3);
    EXPECT_EQ(box->GetVScrollbar()->GetPosition(), 30);
    mouse.m_iWheelTotal = 240;    // away from the user: back
    Mouse(box->GetVScrollbar(), mouse, 290, 150, DLG_MOUSE_BIT_MOVED);
    EXPECT_EQ(box->GetTextLine(), 0);
    EXPECT_EQ(box->GetVScrollbar()->GetPosition(), 0);
}

TEST_F(ScrollbarTest, AHorizontalBarLeavesTheCornerToTheVerticalOne)
{
    LinesBox* box = Box(40);
    DlgHScrollbar h(box);
    h.Reposition();
    EXPECT_EQ(h.GetRect(), (RECT{100, 232, 282, 250}));
    EXPECT_EQ(h.GetLineStep(), 10);
    LinesBox* fits = Box(5);
    DlgHScrollbar h2(fits);
    h2.Reposition();
    EXPECT_EQ(h2.GetRect(), (RECT{100, 232, 300, 250}));
}

TEST_F(ScrollbarTest, BarsThatWouldDivideByZeroStayPut)
{
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    // Lines of 0 pixels: no step to scroll by.
    LinesBox* box = Box(40);
    DlgVScrollbar* bar = box->GetVScrollbar();
    box->m_iLineHeight = 0;
    Mouse(bar, mouse, 290, 200, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->OnChange();
    EXPECT_EQ(box->GetTextLine(), 0);

    // A track that leaves the thumb no room: dragging does nothing.
    LinesBox* small = Box(40, 40);
    box->m_iLineHeight = 10;
    Mouse(small->GetVScrollbar(), mouse, 290, 70, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(small->GetVScrollbar()->GetPosition(), 0);

    // As many lines as fit on a page: the thumb offset has no divisor.
    LinesBox* exact = Box(40);
    exact->m_iLines = 20;
    EXPECT_EQ(exact->GetVScrollbar()->GetThumbOffset(), 0);

    // The position stays within 0 .. range - 1, and at 0 for a range of 0.
    bar->MovePosition(-50, 400);
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->MovePosition(1000, 400);
    EXPECT_EQ(bar->GetPosition(), 399);
    bar->MovePosition(5, 0);
    EXPECT_EQ(bar->GetPosition(), 0);
}

// Moving a tree, by code or by dragging a moveable dialog, takes the vertical
// bars of its items along: each item places its bar again at its new edge.
TEST_F(ScrollbarTest, MovingATreeTakesTheVerticalBarsAlong)
{
    struct Case
    {
        const char* how;
        bool drag;
    } const cases[] = {{"moved by code", false}, {"dragged", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        m_pDlg->CloseAll();
        DlgItem* dialog = Panel(u"Mover", {50, 40, 400, 300});
        auto* box = new LinesBox(m_pDlg.get(), {100, 50, 300, 250}, 40, 10);
        dialog->AddChild(box);
        m_pDlg->OpenDialog(dialog);
        ASSERT_NE(box->GetVScrollbar(), nullptr);
        EXPECT_EQ(box->GetVScrollbar()->GetRect(), (RECT{282, 50, 300, 250}));
        if (c.drag)
        {
            dialog->SetFlag(DLG_FLAG_MOVEABLE, true);
            m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(60, 45));
            m_pDlg->UpdateFrame();
            ASSERT_EQ(m_pDlg->GetHoverItem(), dialog);
            m_pDlg->HandleWindowMessage(HWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 45));
            m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 85));
            m_pDlg->HandleWindowMessage(HWND(), WM_LBUTTONUP, 0, MAKELPARAM(90, 85));
        }
        else
        {
            dialog->MoveTo(POINT{80, 80}, true);
        }
        EXPECT_EQ(dialog->GetRect(), (RECT{80, 80, 430, 340}));
        EXPECT_EQ(box->GetRect(), (RECT{130, 90, 330, 290}));
        ASSERT_NE(box->GetVScrollbar(), nullptr);
        EXPECT_EQ(box->GetVScrollbar()->GetRect(), (RECT{312, 90, 330, 290}));
        EXPECT_EQ(box->GetVScrollbar()->GetParent(), box);
    }
}
