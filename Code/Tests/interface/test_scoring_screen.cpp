// The scoring screens with the staged dialog project: the conquest screen's
// pages of eight houses with their scroll buttons, its two views, the finish
// times and ratings; the battle screen's row of each house with its kill and
// loss fractions; closing a dialog that may be open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../shell/ShellFixture.h"
#include "core/TextUtil.h"
#include "dialog/DlgListbox.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "interface/cScoringScreen.h"
#include "resource/cServerGame.h"

namespace
{
class ScoringScreenTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        gGame.m_PlayerList.Clear();
        m_pSavedRatings = g_pRatingSystem;
        g_pRatingSystem = &m_Ratings;
        gScoringScreenMode = 0;
        gScoringScreenOffset = 0;
        gScoringScreenCount = 0;
        GetServerGame().m_iTick = 0;
    }
    void TearDown() override
    {
        g_pRatingSystem = m_pSavedRatings;
        gGame.m_PlayerList.Clear();
        GetServerGame().m_iTick = 0;
        gScoringScreenMode = 0;
        gScoringScreenOffset = 0;
        ShellTest::TearDown();
    }

    void AddHouses(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            gGame.m_PlayerList.Add();
    }
    static cPlayer& House(int32_t id) { return *gGame.m_PlayerList.GetPlayer(id); }

    void OpenConquestScreen()
    {
        ResetScoringScreens();
        ASSERT_TRUE(m_pDlg->OpenAsScript(m_pDlg->FindItem(u"ScoringScreen_Dlg", false)));
    }
    void OpenBattleScreen()
    {
        ResetScoringScreens();
        ASSERT_TRUE(m_pDlg->OpenAsScript(m_pDlg->FindItem(u"BattleScoringScreen_Dlg", false)));
    }

    DlgListbox& List(const std::string& name)
    {
        DlgItem* p = m_pDlg->FindItem(Utf8ToU16(name).c_str(), false);
        EXPECT_TRUE(p && p->GetItemType() == DLG_KIND_LISTBOX) << name;
        return *static_cast<DlgListbox*>(p);
    }
    // Each row of the list as its ten columns joined by "|".
    std::vector<std::string> Rows(const std::string& name)
    {
        std::vector<std::string> rows;
        DlgListbox& list = List(name);
        for (int32_t r = 0; r < list.GetItemCount(); ++r)
        {
            std::string row;
            for (int32_t c = 0; c < 10; ++c)
            {
                const char16_t* p = list.GetItemColumnText(r, c);
                row += (c ? "|" : "") + (p ? U16ToUtf8(p) : std::string());
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The first column of each of the eight conquest rows ("" for an empty one).
    std::vector<std::string> FirstColumns()
    {
        std::vector<std::string> out;
        for (int32_t r = 0; r < 8; ++r)
        {
            DlgListbox& list = List("SS_StatsListbox" + std::to_string(r));
            const char16_t* p = list.GetItemCount() ? list.GetItemColumnText(0, 0) : nullptr;
            out.push_back(p ? U16ToUtf8(p) : "");
        }
        return out;
    }
    bool Visible(const char16_t* pName)
    {
        const DlgItem* p = m_pDlg->FindItem(pName, false);
        EXPECT_NE(p, nullptr) << U16ToUtf8(pName);
        return p && p->IsVisible();
    }
    bool Open(const char16_t* pName) { return IsOpen(pName); }

    cRatingSystem m_Ratings;
    cRatingSystem* m_pSavedRatings = nullptr;
};

// Each house's own men lost (statistic 2) tells the rows apart in the battle view.
void NumberHouses(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        gGame.m_PlayerList.GetPlayer(i)->AddStatistic(2, 100 + i);
}

TEST_F(ScoringScreenTest, PagesOfEightHousesScrollByEight)
{
    struct Case
    {
        int32_t houses;
        bool downShown;
        int32_t offsetAfterDown;
        std::vector<std::string> secondPage;
    };
    const std::vector<Case> cases = {
        {8, false, 0, {}},
        {12, true, 4, {"104", "105", "106", "107", "108", "109", "110", "111"}},
        {16, true, 8, {"108", "109", "110", "111", "112", "113", "114", "115"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.houses);
        gGame.m_PlayerList.Clear();
        AddHouses(c.houses);
        NumberHouses(c.houses);
        m_pDlg->CloseAll();
        ASSERT_NO_FATAL_FAILURE(OpenConquestScreen());
        EXPECT_EQ(gScoringScreenCount, c.houses);
        EXPECT_EQ(FirstColumns(), (std::vector<std::string>{"100", "101", "102", "103", "104", "105", "106", "107"}));
        EXPECT_FALSE(Visible(u"ScoringScreenUpButton"));
        EXPECT_EQ(Visible(u"ScoringScreenDownButton"), c.downShown);

        ASSERT_TRUE(Run("ScoringScreenScrollDown UpdateScoringScreenStats"));
        EXPECT_EQ(gScoringScreenOffset, c.offsetAfterDown);
        if (c.offsetAfterDown == 0)
            continue;
        EXPECT_EQ(FirstColumns(), c.secondPage);
        EXPECT_TRUE(Visible(u"ScoringScreenUpButton"));
        // The last page shows no down button.
        EXPECT_FALSE(Visible(u"ScoringScreenDownButton"));

        ASSERT_TRUE(Run("ScoringScreenScrollUp UpdateScoringScreenStats"));
        EXPECT_EQ(gScoringScreenOffset, 0);
        EXPECT_FALSE(Visible(u"ScoringScreenUpButton"));
        EXPECT_TRUE(Visible(u"ScoringScreenDownButton"));
        EXPECT_EQ(FirstColumns()[0], "100");
    }
}

// An offset left by an earlier screen is reset when the screen opens again.
TEST_F(ScoringScreenTest, ScreenOpensOnItsFirstPage)
{
    AddHouses(16);
    NumberHouses(16);
    ASSERT_NO_FATAL_FAILURE(OpenConquestScreen());
    ASSERT_TRUE(Run("ScoringScreenScrollDown"));
    ASSERT_EQ(gScoringScreenOffset, 8);
    m_pDlg->CloseAll();
    ASSERT_NO_FATAL_FAILURE(OpenConquestScreen());
    EXPECT_EQ(gScoringScreenOffset, 0);
    EXPECT_EQ(FirstColumns()[0], "100");
}

// The view button flips the conquest and battle panels; the conquest row
// shows regions, the three ratings one above their level, holdings and treasury.
TEST_F(ScoringScreenTest, ConquestViewShowsRatingsOneAboveTheirLevel)
{
    AddHouses(2);
    House(0).AddRegionID(3);
    House(0).AddRegionID(4);
    House(0).AddTreasury(1234);
    m_Ratings.GetHouseRatings(0)->SetRatingLevel(RATING_CHRISTIANITY, 0, false);
    m_Ratings.GetHouseRatings(0)->SetRatingLevel(RATING_CHIVALRY, 6, false);
    m_Ratings.GetHouseRatings(0)->SetRatingLevel(RATING_HONOR, 3, false);
    ASSERT_NO_FATAL_FAILURE(OpenConquestScreen());
    EXPECT_TRUE(Open(u"ScoringScreenConquestBattleOverlay_Panel"));
    EXPECT_FALSE(Open(u"ScoringScreenConquestOverlay_Panel"));

    ASSERT_TRUE(Run("ChangeConquestScoringScreenStatDisplayMode"));
    EXPECT_EQ(gScoringScreenMode, 1);
    EXPECT_TRUE(Open(u"ScoringScreenConquestOverlay_Panel"));
    EXPECT_FALSE(Open(u"ScoringScreenConquestBattleOverlay_Panel"));
    // Still the screen's own dialog tree underneath.
    EXPECT_TRUE(Open(u"ScoringScreen_Dlg"));
    EXPECT_EQ(Rows("SS_StatsListbox0"), (std::vector<std::string>{"2|1|7|4|0|0|0|0|0|1234"}));
    EXPECT_EQ(Rows("SS_StatsListbox2"), (std::vector<std::string>{}));

    ASSERT_TRUE(Run("ChangeConquestScoringScreenStatDisplayMode"));
    EXPECT_EQ(gScoringScreenMode, 0);
    EXPECT_TRUE(Open(u"ScoringScreenConquestBattleOverlay_Panel"));
    EXPECT_FALSE(Open(u"ScoringScreenConquestOverlay_Panel"));
}

// A house that won keeps the time it won at; one playing on shows the game's
// running time.
TEST_F(ScoringScreenTest, FinishedHouseKeepsItsEndTime)
{
    AddHouses(2);
    const int32_t perSecond = int32_t(std::lround(1.0 / gGame.m_Clock.m_dSecondsPerTick));
    const int32_t perMinute = perSecond * 60;
    GetServerGame().m_iTick = perMinute * 2 + perSecond * 5;
    House(0).SetVictorious();
    House(0).AddStatistic(0, 3);
    House(0).AddStatistic(7, 250);
    House(0).AddStatistic(6, 40);
    GetServerGame().m_iTick = perMinute * 61;
    ASSERT_NO_FATAL_FAILURE(OpenConquestScreen());
    EXPECT_EQ(Rows("SS_StatsListbox0"), (std::vector<std::string>{"0|0|0|0|0|2:05|3|0|250|40"}));
    EXPECT_EQ(Rows("SS_StatsListbox1"), (std::vector<std::string>{"0|0|0|0|0|61:00|0|0|0|0"}));
    GetServerGame().m_iTick = perMinute * 62;
    ASSERT_TRUE(Run("UpdateScoringScreenStats"));
    EXPECT_EQ(Rows("SS_StatsListbox0")[0].substr(0, 14), "0|0|0|0|0|2:05");
    EXPECT_EQ(Rows("SS_StatsListbox1")[0].substr(0, 15), "0|0|0|0|0|62:00");
}

// The battle rows: kills against the men the other houses fielded, losses
// against the house's own; a house alone has nothing to divide by.
TEST_F(ScoringScreenTest, BattleRowsOfEachHouse)
{
    AddHouses(2);
    gGame.m_Clock.m_iBattleTickCount = std::llround(95.0 / gGame.m_Clock.m_dSecondsPerTick);
    const int32_t a[cPlayer::kBattleStatCount] = {30, 20, 2, 1, 10, 1, 2, 3, 1};
    const int32_t b[cPlayer::kBattleStatCount] = {12, 2, 1, 0, 10, 1, 0, 4, 0};
    House(0).SetBattleStats(a);
    House(1).SetBattleStats(b);
    ASSERT_NO_FATAL_FAILURE(OpenBattleScreen());
    // 10 of 12 killed is 83 %; 10 of 30 lost is 33 %.
    EXPECT_EQ(Rows("BSS_StatsListbox0"), (std::vector<std::string>{"10/12|83 %|4|1|10/30|33 %|1|1|2|1:35"}));
    EXPECT_EQ(Rows("BSS_StatsListbox1"), (std::vector<std::string>{"10/30|33 %|3|1|10/12|83 %|1|0|0|1:35"}));
    // Each fill appends a row.
    ASSERT_TRUE(Run("UpdateBattleScoringScreenStats"));
    EXPECT_EQ(Rows("BSS_StatsListbox0").size(), 2u);
    EXPECT_EQ(Rows("BSS_StatsListbox2").size(), 0u);

    // A house alone: its kills over 0, no percentage; no men fielded, no loss percentage.
    m_pDlg->CloseAll();
    gGame.m_PlayerList.Clear();
    AddHouses(1);
    const int32_t alone[cPlayer::kBattleStatCount] = {0, 0, 0, 0, 7, 0, 0, 0, 0};
    House(0).SetBattleStats(alone);
    ASSERT_NO_FATAL_FAILURE(OpenBattleScreen());
    EXPECT_EQ(Rows("BSS_StatsListbox0"), (std::vector<std::string>{"7/0|-|0|0|0/0|-|0|0|0|1:35"}));
}

TEST(ScoringScreenFormat, TimesAndPercentages)
{
    EXPECT_EQ(U16ToUtf8(FormatScoringTime(0.0)), "0:00");
    EXPECT_EQ(U16ToUtf8(FormatScoringTime(59.9)), "0:59");
    EXPECT_EQ(U16ToUtf8(FormatScoringTime(3725.0)), "62:05");
    EXPECT_EQ(U16ToUtf8(FormatScoringPercent(1, 3)), "33 %");
    EXPECT_EQ(U16ToUtf8(FormatScoringPercent(2, 3)), "66 %");
    EXPECT_EQ(U16ToUtf8(FormatScoringPercent(5, 5)), "100 %");
    EXPECT_EQ(U16ToUtf8(FormatScoringPercent(5, 0)), "-");
}

// Closing a dialog that may be open: the current dialog passes to the top one.
TEST_F(ScoringScreenTest, CloseDialogIfOpenRepairsTheCurrentDialog)
{
    EXPECT_FALSE(CloseDialogIfOpen(nullptr));
    DlgItem* pScreen = m_pDlg->FindItem(u"BattleScoringScreen_Dlg", false);
    DlgItem* pPanel = m_pDlg->FindItem(u"ScoringScreenConquestOverlay_Panel", false);
    ASSERT_TRUE(pScreen && pPanel);
    EXPECT_FALSE(CloseDialogIfOpen(pPanel));
    ASSERT_TRUE(m_pDlg->OpenAsScript(pScreen));
    ASSERT_TRUE(m_pDlg->OpenAsScript(pPanel));
    ASSERT_EQ(m_pDlg->GetCurrentDialog(), pPanel);
    EXPECT_TRUE(CloseDialogIfOpen(pPanel));
    EXPECT_FALSE(pPanel->IsOpen());
    EXPECT_EQ(m_pDlg->GetCurrentDialog(), pScreen);
}
}  // namespace
