// Shell helpers: tile geometry, random helpers, file names, message boxes.
#include "ShellFixture.h"

#include "core/CrtRand.h"
#include "shell/ShellUtil.h"

TEST(ShellUtil, DirectionsAndDistances)
{
    struct Case
    {
        int32_t x2, y2, direction;
    } cases[] = {
        {1, -5, 0}, {5, 1, 2}, {3, 3, 3}, {0, 0, 8}, {0, 7, 4}, {-7, 1, 6}, {-3, -3, 7}, {-3, 3, 5}, {3, -3, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Direction8(0, 0, c.x2, c.y2), c.direction) << c.x2 << "," << c.y2;
    EXPECT_EQ(SquaredDistance(1, 2, 4, 6), 25);
    EXPECT_FLOAT_EQ(DirectionToDegrees(3), 315.0f);
    EXPECT_FLOAT_EQ(DirectionToDegrees(8 + 6), 180.0f);
    EXPECT_TRUE(IsWithinOneTile(5, 5, 6, 4));
    EXPECT_FALSE(IsWithinOneTile(5, 5, 7, 5));
    EXPECT_EQ(NextPowerOfTwo(0), 1u);
    EXPECT_EQ(NextPowerOfTwo(50), 64u);
    EXPECT_EQ(NextPowerOfTwo(64), 64u);

    cBoundingRect rect;
    EXPECT_FALSE(rect.IsSet());
    rect.AddPoint(3, -2);
    EXPECT_TRUE(rect.IsSet());
    rect.AddPoint(-1, 4);
    EXPECT_EQ(rect.m_iMinX, -1);
    EXPECT_EQ(rect.m_iMaxY, 4);
    rect.Reset();
    EXPECT_FALSE(rect.IsSet());

    SmoothedValue v;
    v.Add(4.0f);
    v.Add(8.0f);
    EXPECT_FLOAT_EQ(v.m_fLast, 8.0f);
    EXPECT_FLOAT_EQ(v.m_fSmoothed, (3.0f * 1.0f + 8.0f) / 4.0f);
}

TEST(ShellUtil, FileNamesThePlayerTypes)
{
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
    std::vector<int32_t> sorted(values, values + 10);
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(sorted[i], i);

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
    EXPECT_EQ(pBox->GetRect().right, 800);
    m_pDlg->CloseDialog(pBox, false);
    // The next box starts from the home place.
    ShowOkMessageBox(u"T_Again", false, false);
    EXPECT_TRUE(IsOpen(u"Gen_Ok_Dlg"));
    EXPECT_EQ(pBox->GetRect().left, 100);
    EXPECT_EQ(pBox->GetRect().top, 100);
}
