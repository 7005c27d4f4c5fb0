// The battle "FieldTest" started as a player starts it, from a fresh user
// folder: New Game, the setup's Battles tab, the row "Field Test" and Go. The
// combat load screen opens and its bar fills, then the battle view shows the
// combat map Field01.qxb with the scenario's companies. A variant of the
// scenario (fixtures/FieldTestTimed.txt, staged in its place) that house 0 wins
// after one minute is decided for house 0 after a minute of battle ticks and
// ends at the battle scoring screen with its win panel; its Main Menu button
// leads back to the front end's player setup.
// The setup with the battle list, the load screen and the battle view are
// shot (full shots of each step are left in startup_runs/ to look at);
// without a display the scene is played headless and everything but the
// shots is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlScreen.h"
#include "BattleListRun.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSlider.h"
#include "maps/cBaseMap.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"

namespace field_battle
{
using namespace startup_run;

struct FieldRun
{
    bool bSetupShown = false, bBattleList = false, bRowChosen = false, bGoEnabled = false;
    bool bLoadScreen = false, bBattleShown = false;
    float barPercent = 0.0f;  // the most the combat load bar showed
    std::u16string rowText, mapName;
    int32_t mapWidth = 0, companies = 0;
    bool bEnded = false;
    std::u16string endDialog;  // the end screen that came
    std::u16string winLoseText, expectedWinText;
    // The first column of each house's row on the battle scoring screen.
    std::vector<std::u16string> scoringRows;
    bool bBackAtSetup = false;
    bool bShots = false;
    // Where the battle stood at the end of the wait for its end.
    int32_t ticksRun = -1, serverTick = -1, winner = -2;
    gl_screen::Image setup, loading, battle, scoring;
    GameRun game;
};

// New Game, Battles, the row "Field Test", Go; then the battle view. With bToTheEnd
// the battle is waited for until its end pop-up, whose OK brings the battle
// scoring screen.
FieldRun PlayFieldTest(const fs::path& user, bool bOnScreen, bool bToTheEnd, const fs::path& install = kStage)
{
    FieldRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        s.bSetupShown = bMenu && OpenPlayerSetup();
        s.bBattleList = s.bSetupShown && OpenBattleList(1);
        if (!s.bBattleList)
            return false;
        // The list holds more battles than this one: its row is found by its text.
        const int32_t row = ChooseBattleRow(u"Field Test");
        s.bRowChosen = row >= 0;
        if (s.bRowChosen)
            s.rowText = FrontEndList(kBattleListbox).Text(row);
        s.bGoEnabled = GoEnabled();
        MovePointer({780, 40});
        WaitForFrames(10);
        s.bShots = bOnScreen && ShootClient(&s.setup);
        KeepShot("field_setup");
        if (!s.bRowChosen)
            return false;

        // Go: the load screen opens over everything while the battle loads.
        PressAt(kGoButton, VK_LBUTTON);
        bool bShotLoading = false;
        test_time::WaitUntil(
            [&] {
                if (DialogOpen(u"Enter_Combat_Screen"))
                {
                    s.bLoadScreen = true;
                    if (gpCurrentProgressBar == &gCombatProgressBar)
                        s.barPercent = std::max(s.barPercent, gCombatProgressBar.GetPercent());
                    if (bOnScreen && !bShotLoading && s.barPercent > 0.0f)
                    {
                        bShotLoading = ShootClient(&s.loading);
                        KeepShot("field_loading");
                    }
                }
                return BattleShown();
            },
            120, std::chrono::milliseconds(1));
        s.bBattleShown = BattleShown();
        if (!s.bBattleShown)
            return false;
        // The load ran its bar on the combat load screen's slider (the load
        // may be over before a look from here sees the screen).
        DlgSlider* slider = gCombatProgressBar.GetSlider();
        s.bLoadScreen = s.bLoadScreen || (slider && slider == FindItemNamed(u"Combat_Screen_Slider") &&
                                          gCombatProgressBar.GetTextItem() == FindItemNamed(u"Combat_Screen_Text"));
        if (slider)
            s.barPercent = std::max(s.barPercent, float(slider->GetPosition()));
        s.mapName = gScenarioMapName;
        if (cBaseMap* map = gGame.GetCombatMap())
            s.mapWidth = map->GetWidthInTiles();
        if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
            s.companies = int32_t(b->GetCompanies().size());
        // The map fades in over a second of the clock, and the sunlight is
        // set by the first game tick: the shot waits for both.
        const int32_t firstTick = GetServerGame().m_iTick;
        test_time::WaitUntil([firstTick] { return gGraphics.GetFadeLevel() == 0 && GetServerGame().m_iTick > firstTick + 2; },
                             30);
        WaitForFrames(20);
        s.bShots = s.bShots && ShootClient(&s.battle);
        KeepShot("field_battle");
        if (!bToTheEnd)
            return false;

        // One minute of the battle's time decides it; its end opens an end
        // screen of the game.
        s.endDialog = WaitForEndScreen();
        s.bEnded = !s.endDialog.empty();
        if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
            s.ticksRun = b->m_iTicksRun, s.winner = b->m_iWinner;
        s.serverTick = GetServerGame().m_iTick;
        // The screen that came is read once the game has drawn it a few
        // times (it fills its items as it opens, on the game's thread).
        MovePointer({780, 40});
        WaitForFrames(10);
        s.endDialog = OpenEndScreen();
        if (const DlgItem* box = FindItemNamed(u"BSS_WinLoseTextBox"); box && box->GetText())
            s.winLoseText = box->GetText();
        for (int32_t i = 0; i < 16; ++i)
            if (const auto* list = dynamic_cast<const DlgListbox*>(FindItemNamed(WFormat(u"BSS_StatsListbox%d", i).c_str()));
                list && list->GetItemCount() > 0)
                s.scoringRows.push_back(list->GetItemColumnText(0, 0) ? list->GetItemColumnText(0, 0) : u"");
        s.expectedWinText = ScenarioTextOffTheGameThread(u"FieldTest_WIN_TEXT");
        s.bShots = s.bShots && ShootClient(&s.scoring);
        KeepShot("field_timed_end");
        if (s.endDialog != u"BattleScoringScreen_Dlg")
            return false;
        s.bBackAtSetup = ClickUntil(ItemMiddle(u"BSS_MainMenu_Button"), [] { return DialogOpen(u"Player_setup_dlg"); });
        return false;
    }, install);
    return s;
}

#define ASSERT_FIELD_BATTLE_SHOWN(s)                                                                        \
    ASSERT_TRUE((s).bSetupShown) << "New Game did not open the player setup\n" << (s).game.output.substr(0, 2000); \
    ASSERT_TRUE((s).bBattleList) << "the Battles tab did not show the battle list";                        \
    ASSERT_TRUE((s).bRowChosen) << "the first battle row was not chosen, or Go stayed disabled";           \
    ASSERT_TRUE((s).bBattleShown) << "Go did not bring up the battle view"

TEST(FieldBattleScreen, TheBattleListsFieldTestAndGoOpensItsBattleOnField01)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const FieldRun s = PlayFieldTest(FreshFolder("user_field_battle"), bOnScreen, false);
    ASSERT_FIELD_BATTLE_SHOWN(s);
    EXPECT_EQ(s.rowText, u"Field Test");
    EXPECT_TRUE(s.bLoadScreen) << "\"Enter_Combat_Screen\" did not open";
    EXPECT_GT(s.barPercent, 50.0f) << "the combat load bar did not fill";
    EXPECT_EQ(s.mapName, u"Field01.qxb");
    EXPECT_EQ(s.mapWidth, 128);
    EXPECT_EQ(s.companies, 7);
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the battle was started headless, without shots";
    gl_screen::ExpectLikeReference(s.setup, "startup_field_setup_battles.bmp");
    gl_screen::ExpectLikeReference(s.battle, "startup_field_battle.bmp");
}

// The battle decided by the time goal: house 0 wins once the battle has run
// a minute (15 ticks a second), and the end screen comes.
TEST(FieldBattleTimeGoal, HouseZeroWinsOnceTheBattleHasRunOneMinute)
{
    const fs::path install = StageCopyWithout("stage_field_timed", {});
    fs::copy_file(fs::path(GAME_FIXTURES_DIR) / "FieldTestTimed.txt", install / "scenarios" / "FieldTest.txt",
                  fs::copy_options::overwrite_existing);
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const FieldRun s = PlayFieldTest(FreshFolder("user_field_timed"), bOnScreen, true, install);
    ASSERT_FIELD_BATTLE_SHOWN(s);
    EXPECT_EQ(s.winner, 0) << "after " << s.ticksRun << " battle ticks";
    EXPECT_GE(s.ticksRun, 60 * 15);
    EXPECT_LE(s.ticksRun, 62 * 15);
    ASSERT_TRUE(s.bEnded) << "no end screen came";
    ASSERT_EQ(s.endDialog, u"BattleScoringScreen_Dlg");
    EXPECT_FALSE(s.expectedWinText.empty());
    EXPECT_EQ(s.winLoseText, s.expectedWinText) << "the scoring screen does not show the win text";
    // Both houses of the battle have their row: kills over the enemy men fielded.
    ASSERT_EQ(s.scoringRows.size(), 2u);
    for (const std::u16string& row : s.scoringRows)
        EXPECT_NE(row.find(u'/'), std::u16string::npos) << U16ToUtf8(row);
    EXPECT_TRUE(s.bBackAtSetup) << "Main Menu did not lead back to the player setup";
    EXPECT_EQ(s.game.exitCode, 0);
    if (s.bShots)
        gl_screen::ExpectLikeReference(s.scoring, "startup_field_battle_scoring.bmp");
}
}  // namespace field_battle
