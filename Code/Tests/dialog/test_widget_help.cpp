// Balloon help: the window a record makes, its text layout in lines of at
// most 200 pixels, its place beside the mouse, one balloon at a time, the
// script's balloon, the delay through the dialog manager's frame, and the
// frame and background it draws.
#include "test_widget_fixture.h"

namespace
{
// A balloon whose font is 10 pixels a character with lines of 14; a line
// breaks at a line feed or after 20 characters.
struct FixedBalloon : DlgHelp
{
    FixedBalloon(const DlgHelpInfo& record, DlgSys* pDlgSys) : DlgHelp(record, pDlgSys) { m_bHasFont = true; }
    int32_t GetTextLineHeight() const override { return 14; }

protected:
    int32_t BreakLine(const char16_t* p, int32_t iWidth) const override
    {
        int32_t n = 0;
        while (p[n] && p[n] != u'\n' && (n + 1) * 10 <= iWidth)
            ++n;
        return n;
    }
    int32_t MeasureText(const char16_t*, int32_t n) const override { return 10 * n; }
};

const char16_t* kThreeLines = u"aaaaaaaaaaaaaaa\nbbbbbbbbbb\nccccc";

class HelpTest : public DialogTest
{
};
}  // namespace

TEST_F(HelpTest, TheWindowLaysItsTextOutAndStandsBesideTheMouse)
{
    DlgHelpInfo record(kThreeLines, nullptr, nullptr, 0x123456, 50, false, nullptr, -1);
    FixedBalloon balloon(record, m_pDlg.get());
    EXPECT_EQ(balloon.GetItemType(), DLG_KIND_HELP);
    EXPECT_EQ(std::u16string(balloon.GetTypeName()), u"BalloonHelp");
    EXPECT_TRUE(balloon.TestFlag(DLG_FLAG_TRANSPARENT));
    EXPECT_EQ(balloon.GetRect(), (RECT{0, 0, 99, 99}));   // until laid out
    balloon.LayoutText(kThreeLines, false);
    EXPECT_EQ(balloon.GetRect(), (RECT{0, 0, 160, 42}));   // widest line 150 + 10, 3 lines of 14
    EXPECT_EQ(balloon.GetTextHeight(), 42);
    EXPECT_EQ(balloon.GetJustification(), 1);

    struct Case { POINT mouse; int32_t offset; RECT expect; } cases[] = {
        {{100, 300}, 0, {100, 258, 260, 300}},   // the bottom edge at the mouse's y
        {{100, 300}, 12, {112, 258, 272, 300}},
        {{700, 300}, 0, {639, 258, 799, 300}},   // the right edge stays at 799
        {{100, 20}, 0, {100, 0, 260, 42}},        // never above the top of the screen
    };
    for (const Case& c : cases)
    {
        m_pDlg->GetHelpCtrl()->m_iMouseOffsetX = c.offset;
        DlgMouseState mouse(m_pDlg.get());
        mouse.m_Position = c.mouse;
        balloon.FollowMouse(&mouse);
        EXPECT_EQ(balloon.GetRect(), c.expect) << c.mouse.x << "," << c.mouse.y;
    }

    // A long line breaks at 200 pixels.
    balloon.LayoutText(u"xxxxxxxxxxxxxxxxxxxxxxxxx", false);
    EXPECT_EQ(balloon.GetWidth(), 210);
}

TEST_F(HelpTest, WithoutTheBalloonFontTheWindowKeepsItsFirstSize)
{
    DlgHelpInfo record(kThreeLines, nullptr, nullptr, 0xFFFFFF, 100, false, nullptr, -1);
    DlgHelp balloon(record, m_pDlg.get());
    balloon.LayoutText(kThreeLines, false);
    EXPECT_EQ(balloon.GetRect(), (RECT{0, 0, 99, 99}));
    EXPECT_EQ(std::u16string(balloon.GetText()), kThreeLines);
    const RECT first{10, 20, 30, 40};
    DlgHelpInfo placed(u"x", nullptr, nullptr, 0xFFFFFF, 100, false, &first, -1);
    EXPECT_EQ(DlgHelp(placed, m_pDlg.get()).GetRect(), first);

    // Records copy whole: the copy's rectangle and text are its own.
    DlgItem* item = Item(DLG_KIND_BUTTON, u"Owner", {0, 0, 10, 10});
    item->CopyHelp(&placed);
    placed.SetText(u"changed");
    placed.m_pInitialRect->left = 99;
    ASSERT_NE(item->GetHelp(), nullptr);
    EXPECT_EQ(item->GetHelp()->m_Text, u"x");
    EXPECT_EQ(item->GetHelp()->m_pInitialRect->left, 10);
    DlgItem* copy = m_pDlg->CopyItem(item);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetHelp()->m_Text, u"x");
    EXPECT_NE(copy->GetHelp(), item->GetHelp());
    item->CopyHelp(nullptr);
    EXPECT_EQ(item->GetHelp(), nullptr);
}

TEST_F(HelpTest, OneBalloonAtATimeForAnItemOrAScript)
{
    DlgHelpController& help = *m_pDlg->GetHelpCtrl();
    DlgItem* a = Item(DLG_KIND_BUTTON, u"A", {0, 0, 50, 50});
    DlgItem* b = Item(DLG_KIND_BUTTON, u"B", {60, 0, 110, 50});
    a->CreateHelp(u"First");
    b->CreateHelp(u"Second");
    EXPECT_EQ(help.ShowForItem(m_pDlg->FindItem(u"C", false)), nullptr);
    DlgHelp* first = help.ShowForItem(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(help.GetShownItem(), a);
    EXPECT_EQ(help.GetShownText(), u"First");
    DlgHelp* second = help.ShowForItem(b);   // the first balloon is deleted
    EXPECT_EQ(help.GetShownBalloon(), second);
    EXPECT_EQ(help.GetShownItem(), b);
    EXPECT_EQ(help.GetShownText(), u"Second");

    // A script's balloon belongs to no item and shows with help switched off.
    help.SetEnabled(false);
    EXPECT_EQ(help.ShowForItem(a), nullptr);
    DlgHelpInfo record(u"From a script", nullptr, nullptr, 0xFFFFFF, 100, false, nullptr, 30);
    ASSERT_NE(m_pDlg->ShowHelpBalloon(&record), nullptr);
    EXPECT_TRUE(help.IsScriptBalloon());
    EXPECT_EQ(help.GetShownItem(), nullptr);
    EXPECT_EQ(help.GetShownText(), u"From a script");
    m_pDlg->HideHelpBalloon();
    EXPECT_FALSE(help.IsShown());

    // A token without a text shows an empty balloon.
    DlgHelpInfo token(u"T_NO_SUCH_TEXT", nullptr, nullptr, 0xFFFFFF, 100, true, nullptr, -1);
    help.Show(&token, true);
    EXPECT_EQ(help.GetShownText(), u"");

    // Deleting the item takes its balloon away.
    help.SetEnabled(true);
    help.ShowForItem(a);
    m_pDlg->DeleteItem(a);
    EXPECT_FALSE(help.IsShown());
}

TEST_F(HelpTest, TheBalloonShowsOnceTheMouseRestedForItsDelay)
{
    DlgItem* page = Panel(u"Page", {0, 0, 400, 300});
    DlgItem* helped = Item(DLG_KIND_BUTTON, u"Helped", {100, 100, 200, 150}, page);
    helped->CreateHelp(u"Gold per month");
    helped->GetHelp()->m_iDelay = 100;
    m_pDlg->OpenDialog(page);
    m_pDlg->GetMouseState()->m_Position = POINT{150, 120};
    m_pDlg->UpdateFrame();
    EXPECT_FALSE(m_pDlg->GetHelpCtrl()->IsShown());
    Wait(100);
    m_pDlg->UpdateFrame();
    EXPECT_FALSE(m_pDlg->GetHelpCtrl()->IsShown());
    Wait(1);
    m_pDlg->UpdateFrame();
    ASSERT_TRUE(m_pDlg->GetHelpCtrl()->IsShown());
    EXPECT_EQ(m_pDlg->GetHelpCtrl()->GetShownItem(), helped);
    // The mouse leaves: the balloon goes.
    m_pDlg->GetMouseState()->m_Position = POINT{300, 250};
    m_pDlg->UpdateFrame();
    EXPECT_FALSE(m_pDlg->GetHelpCtrl()->IsShown());
}

namespace
{
class HelpDrawTest : public WidgetDrawTest
{
};
}  // namespace

TEST_F(HelpDrawTest, TheBalloonDrawsADarkFrameOverTheFixedBackground)
{
    DlgHelpInfo record(u"Gold", nullptr, nullptr, 0x00FF00, 10, false, nullptr, -1);
    DlgHelp* balloon = m_pDlg->ShowHelpBalloon(&record);
    ASSERT_NE(balloon, nullptr);
    m_pDlg->GetMouseState()->m_Position = POINT{300, 300};
    ClearScreen();
    m_pDlg->Draw();   // the balloon follows the mouse: 99 x 99, bottom at 300 + 99 - 0
    const RECT r = balloon->GetRect();
    EXPECT_EQ(r, (RECT{300, 300, 399, 399}));
    const std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(BoundsOf(px, DlgHelp::kBackColour), r);   // colour and opacity of the record change nothing
    EXPECT_EQ(BoundsOf(px, DlgHelp::kFrameColour), (RECT{298, 298, 401, 401}));
    EXPECT_EQ(px[350 * 800 + 299], DlgHelp::kFrameColour);

    // A balloon of a single blank is not drawn.
    DlgHelpInfo blank(u" ", nullptr, nullptr, 0xFFFFFF, 100, false, nullptr, -1);
    m_pDlg->ShowHelpBalloon(&blank);
    ClearScreen();
    m_pDlg->Draw();
    EXPECT_EQ(BoundsOf(Pixels(), DlgHelp::kFrameColour), (RECT{800, 600, 0, 0}));
}
