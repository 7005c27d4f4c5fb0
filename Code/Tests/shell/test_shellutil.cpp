// Shell helpers: tile geometry, random helpers, file names, message boxes.
#include "ShellFixture.h"

#include <fstream>

#include "core/CrtRand.h"
#include "dialog/ResFont.h"
#include "shell/ShellUtil.h"

TEST(ShellUtil, DirectionsAndDistances)
{
    // The third number is the expected direction, counted clockwise from 0 at the top with y
    // growing downward: (1, -5) lies mostly upward and gives 0, (3, 3) is the lower right and
    // gives 3. The same tile has no direction and gives 8.
    struct Case
    {
        int32_t x2, y2, direction;
    } cases[] = {
        {1, -5, 0}, {5, 1, 2}, {3, 3, 3}, {0, 0, 8}, {0, 7, 4}, {-7, 1, 6}, {-3, -3, 7}, {-3, 3, 5}, {3, -3, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Direction8(0, 0, c.x2, c.y2), c.direction) << c.x2 << "," << c.y2;
    EXPECT_EQ(SquaredDistance(1, 2, 4, 6), 25);
    // Directions are 45 degrees apart and the angle falls as the direction rises: 3 gives 315, and
    // 6, three steps on, gives 315 - 135 = 180. Values from 8 up wrap round, so 8 + 6 counts as 6.
    EXPECT_FLOAT_EQ(DirectionToDegrees(3), 315.0f);
    EXPECT_FLOAT_EQ(DirectionToDegrees(8 + 6), 180.0f);
    // A diagonal neighbour counts as within one tile; two tiles along one axis do not.
    EXPECT_TRUE(IsWithinOneTile(5, 5, 6, 4));
    EXPECT_FALSE(IsWithinOneTile(5, 5, 7, 5));
    // The result is never below 1, even for 0, and a number that is a power of two already stays
    // as it is.
    EXPECT_EQ(NextPowerOfTwo(0), 1u);
    EXPECT_EQ(NextPowerOfTwo(50), 64u);
    EXPECT_EQ(NextPowerOfTwo(64), 64u);

    cBoundingRect rect;
    EXPECT_FALSE(rect.IsSet());
    rect.AddPoint(3, -2);
    EXPECT_TRUE(rect.IsSet());
    // The second point widens the rectangle on two sides only: the left edge moves from 3 to -1
    // and the bottom from -2 to 4.
    rect.AddPoint(-1, 4);
    EXPECT_EQ(rect.m_iMinX, -1);
    EXPECT_EQ(rect.m_iMaxY, 4);
    rect.Reset();
    EXPECT_FALSE(rect.IsSet());

    // Each new value enters with a quarter of its weight, starting from 0: 4 gives 4 / 4 = 1, then
    // 8 gives (3 x 1 + 8) / 4 = 2.75, while the last value is kept unsmoothed.
    SmoothedValue v;
    v.Add(4.0f);
    v.Add(8.0f);
    EXPECT_FLOAT_EQ(v.m_fLast, 8.0f);
    EXPECT_FLOAT_EQ(v.m_fSmoothed, (3.0f * 1.0f + 8.0f) / 4.0f);
}

TEST(ShellUtil, FileNamesThePlayerTypes)
{
    // The dot is the only character here that depends on the flag. Blanks are refused at either
    // end or doubled, though a single one inside is fine, and an empty name is refused as well.
    struct Case
    {
        const char16_t* name;
        bool dotAllowed, invalid;
    } cases[] = {
        {u"My Save.v2", true, false}, {u"My Save.v2", false, true}, {u"Noble", false, false},
        {u" lead", true, true},       {u"trail ", true, true},      {u"two  blanks", true, true},
        {u"", true, true},            {u"a:b", true, true},         {u"per%cent", true, true},
        {u"semi;colon", true, true},  {u"brace{", true, true},      {u"at@", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInvalidFileName(c.name, c.dotAllowed), c.invalid);
    EXPECT_TRUE(IsInvalidFileName(nullptr, true));
}

TEST(ShellUtil, RandomHelpersUseTheRuntimeSequence)
{
    CrtSrand(7);
    // Both ends belong to the range, so a range of one number can only give that number.
    EXPECT_EQ(RandomIntInRange(4, 4), 4);
    for (int i = 0; i < 50; ++i)
    {
        const int32_t r = RandomIntInRange(-2, 3);
        EXPECT_GE(r, -2);
        EXPECT_LE(r, 3);
    }
    int32_t one[1] = {0};
    ShuffleIndices(one, 1);
    EXPECT_EQ(one[0], 0);
    int32_t values[10];
    FillIdentity(values, 10);
    ShuffleIndices(values, 10);
    // The order after the shuffle is left unchecked; sorting a copy back to 0..9 shows that no
    // index was lost or doubled.
    std::vector<int32_t> sorted(values, values + 10);
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(sorted[i], i);

    // The copy belongs to the caller and is released with delete[], as is the empty string below;
    // a null source gives null and leaves nothing to release.
    char16_t* pCopy = WideStrDup(u"abc");
    EXPECT_EQ(std::u16string(pCopy), u"abc");
    delete[] pCopy;
    EXPECT_EQ(WideStrDup(nullptr), nullptr);
    char16_t* pEmpty = NewEmptyWideString();
    EXPECT_EQ(pEmpty[0], 0);
    delete[] pEmpty;
}

class MessageBoxTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A sheet font without a picture: every character 10 wide, lines 10 high.
        std::string widths;
        for (int c = 0; c < 128; ++c)
            widths += c < 32 ? "0 " : "10 ";
        ResFont::ForgetReadingProcedure();
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the font is created from it.
        std::ofstream(m_Folder / "box.gs", std::ios::binary)
            << "/version 1 def /widtharray [ " + widths +
                   "] def /gridsize { 10 10 } def /originoffset { 0 0 } def /columns 16 def /UseFontInfo false def ";
        cFileSystem::InvalidateCache();
        ResItem* pFont = m_pDlg->CreateResource(u"box.gs", ResItem::RES_FONT);
        ASSERT_NE(pFont, nullptr);
        pFont->ScriptAddRef();
    }
    void TearDown() override
    {
        ResFont::ForgetReadingProcedure();
        ShellTest::TearDown();
    }
    // A child of the box at the rectangle, with the test font.
    DlgItem* AddBoxItem(DlgItem* pBox, const char16_t* pName, int32_t iKind, const RECT& rect)
    {
        DlgItem* pItem = m_pDlg->CreateItem(iKind, pName);
        pItem->SetRect(rect, false, false);
        pItem->SetFontByName(u"box");
        // The line counts in the height test rest on wrapping at the item's width.
        pItem->SetWordWrap(true);
        pBox->AddChild(pItem);
        return pItem;
    }
};

TEST_F(MessageBoxTest, OneOkBoxAtATime)
{
    AddDialog(u"Gen_Ok_Dlg");
    AddDialog(u"Gen2Buttons_dlg");
    ASSERT_TRUE(Run("\"T_Hello\" 0 0 OpenOkMessageBox"));
    EXPECT_TRUE(IsOpen(u"Gen_Ok_Dlg"));
    EXPECT_EQ(m_pDlg->GetCurrentDialog(), m_pDlg->FindItem(u"Gen_Ok_Dlg", false));
    // Numbers that do not convert change nothing.
    ASSERT_TRUE(Run("\"T_Q\" 0 \"T_Yes\" \"T_No\" /x Open2ButtonBox"));
    // The name /x stands where a number is due: the script itself still succeeds, but no box
    // opens.
    EXPECT_FALSE(IsOpen(u"Gen2Buttons_dlg"));
    ASSERT_TRUE(Run("\"T_Q\" 1 \"T_Yes\" \"T_No\" 0 Open2ButtonBox"));
    EXPECT_TRUE(IsOpen(u"Gen2Buttons_dlg"));
}

TEST_F(MessageBoxTest, BoxesStartAtHomeOrAtTheCorner)
{
    DlgItem* pBox = AddDialog(u"Gen_Ok_Dlg");   // 100,100 .. 300,200
    ShowOkMessageBox(u"T_Hello", false, true);
    EXPECT_EQ(pBox->GetRect().right, 800);
    EXPECT_EQ(pBox->GetRect().bottom, 475);
    // A second box while one is open changes nothing.
    ShowOkMessageBox(u"T_Other", false, false);
    // At the home place the right edge would be 300, so 800 shows that the second call did not
    // move the open box.
    EXPECT_EQ(pBox->GetRect().right, 800);
    m_pDlg->CloseDialog(pBox, false);
    // The next box starts from the home place.
    ShowOkMessageBox(u"T_Again", false, false);
    EXPECT_TRUE(IsOpen(u"Gen_Ok_Dlg"));
    EXPECT_EQ(pBox->GetRect().left, 100);
    EXPECT_EQ(pBox->GetRect().top, 100);
}

// The boxes show their text and fit their height to it: with lines 10 high a
// text of n lines needs n x 10 + 30 and 20 per button, at most 300.
TEST_F(MessageBoxTest, BoxesShowTheirTextAndFitItsHeight)
{
    DlgItem* pOk = AddDialog(u"Gen_Ok_Dlg");   // 100,100 .. 300,200
    DlgItem* pOkText = AddBoxItem(pOk, u"Gen_Dlg_Ok_Text", DLG_KIND_TEXTBOX, RECT{110, 110, 210, 150});
    DlgItem* pOkButton = AddBoxItem(pOk, u"Gen_Dlg_Ok_Button", DLG_KIND_BUTTON, RECT{120, 160, 180, 180});
    DlgItem* pTwo = AddDialog(u"Gen2Buttons_dlg");
    DlgItem* pTwoText = AddBoxItem(pTwo, u"Gen2Buttons_dlg_text", DLG_KIND_TEXTBOX, RECT{110, 110, 210, 150});
    DlgItem* pB1 = AddBoxItem(pTwo, u"Gen2Buttons_dlg_b1", DLG_KIND_BUTTON, RECT{110, 160, 150, 180});
    DlgItem* pB2 = AddBoxItem(pTwo, u"Gen2Buttons_dlg_b2", DLG_KIND_BUTTON, RECT{160, 160, 200, 180});

    std::u16string kLong;   // at least 40 lines of at most two words
    for (int i = 0; i < 80; ++i)
        kLong += u"xxxx ";
    // One button leaves 50 around the text: 10 above, 10 between, 20 for the button and 10 below.
    // A second button adds 20. One line thus gives 60 or 80, and at the limit of 300 the text
    // keeps 250 or 230.
    struct Case
    {
        bool twoButtons;
        std::u16string text;
        int32_t boxHeight, textHeight;
    } cases[] = {
        {false, u"short", 60, 10},          // 1 line + 3 lines + one button
        {false, u"abc def ghi jkl", 70, 20},   // 150 wide in a text 100 wide
        {false, kLong, 300, 250},           // too long: the box stops at 300, the text scrolls
        {true, u"short", 80, 10},           // two buttons: 2 lines more
        {true, kLong, 300, 230},
    };
    for (const auto& c : cases)
    {
        DlgItem* pBox = c.twoButtons ? pTwo : pOk;
        DlgItem* pText = c.twoButtons ? pTwoText : pOkText;
        DlgItem* pButton1 = c.twoButtons ? pB1 : pOkButton;
        if (c.twoButtons)
            Show2ButtonBox(u"T_Yes", u"T_No", c.text.c_str(), false, false);
        else
            ShowOkMessageBox(c.text.c_str(), false, false);
        ASSERT_TRUE(pBox->IsOpen());
        EXPECT_EQ(std::u16string(pText->GetText()), c.text);
        // The message is taken literally, whereas the button labels stay text keys, so GetText
        // returns the key itself for them.
        EXPECT_FALSE(pText->IsTextToken());
        EXPECT_EQ(pBox->GetRect().top, 100) << "the box starts from its home place";
        EXPECT_EQ(pBox->GetRect().left, 100);
        EXPECT_EQ(pBox->GetWidth(), 200);
        EXPECT_EQ(pBox->GetHeight(), c.boxHeight);
        EXPECT_EQ(pText->GetRect().top, 110);
        EXPECT_EQ(pText->GetHeight(), c.textHeight);
        EXPECT_EQ(pText->GetRect().left, 110) << "the text keeps its width and column";
        EXPECT_EQ(pText->GetWidth(), 100);
        // The button follows the text at a gap of 10: for one line it starts at 110 + 10 + 10 =
        // 130.
        EXPECT_EQ(pButton1->GetRect().top, 110 + c.textHeight + 10);
        EXPECT_EQ(pButton1->GetHeight(), 20);
        if (c.twoButtons)
        {
            EXPECT_EQ(pB2->GetRect().top, pB1->GetRect().top + 20);
            EXPECT_TRUE(pB1->IsTextToken());
            EXPECT_EQ(std::u16string(pB1->GetText()), u"T_Yes");
            EXPECT_EQ(std::u16string(pB2->GetText()), u"T_No");
        }
        // The cases share two boxes, and a box still open would ignore the next call.
        m_pDlg->CloseDialog(pBox, false);
    }

    // A text key to fill in shows its text, one without a text as it stands;
    // in the corner the fitted box ends at (800, 475).
    InstallTexts({{u"T_ERROR_LoadGameFailed", u"No load"}});
    ShowOkMessageBox(u"T_ERROR_LoadGameFailed", true, false);
    EXPECT_EQ(std::u16string(pOkText->GetText()), u"No load");
    m_pDlg->CloseDialog(pOk, false);
    ShowOkMessageBox(u"T_NoSuchKey", true, true);
    EXPECT_EQ(std::u16string(pOkText->GetText()), u"T_NoSuchKey");
    EXPECT_EQ(pOk->GetRect().right, 800);
    EXPECT_EQ(pOk->GetRect().bottom, 475);
    // The key has no blank, so it has to break within the word. The height is 2 x 10 + 50, which
    // also shows that the box shrinks again after the 300 of the long text.
    EXPECT_EQ(pOk->GetHeight(), 70) << "the key is 110 wide: two lines";
}
