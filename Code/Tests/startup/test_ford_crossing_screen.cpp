// The ford crossing played as a player plays a battle, from a fresh user
// folder: New Game, the setup's Battles tab, the row "Field Test" and Go, with
// a variant of the scenario (fixtures/FordCrossing.txt, staged in FieldTest's
// place beside its script library FordCrossing.iel) on the combat map
// Ford01.qxb. The library sends house 0's four companies from the west bank
// over the river's ford; once all four stand on the east bank it completes
// the script goal, house 0 wins and the battle scoring screen comes, never
// before the crossing. The battle view on Ford01 and the scoring screen are
// shot (full shots of each step are left in startup_runs/ to look at);
// without a display the scene is played headless and everything but the
// shots is checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleListRun.h"
#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "maps/cBaseMap.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cTriggerLibrary.h"

namespace ford_crossing
{
using namespace startup_run;

// The east bank of Ford01's river (world units: tiles 72 on, of 6).
constexpr float kEastBank = 72 * 6.0f;
// The library's phases: 2 once its moves are ordered, 3 once it has seen
// every company across (its next step completes the goal).
constexpr int kPhaseOrdered = 2, kPhaseAcross = 3;

struct FordRun
{
    bool bRowChosen = false, bBattleShown = false;
    std::u16string mapName, library;
    int orders = -1, phaseAfterWait = -1;
    bool bLibraryLoaded = false;
    bool bOrdered = false;              // the library's moves went out
    bool bEndBeforeCrossing = false;    // an end screen came while the companies crossed
    int phaseAtEnd = -1;
    int32_t companiesAcross = -1;       // house 0's companies east of the river when the end screen came
    std::u16string endDialog;
    int32_t winner = -2, ticksRun = -1;
    bool bShots = false;
    gl_screen::Image battle, scoring;
    GameRun game;
};

int CallLibrary(const char* name)
{
    auto p = reinterpret_cast<int (*)()>(GetTriggerFunction(name));
    return p ? p() : -1;
}

// House 0's companies whose units stand east of the river, on the mean.
int32_t CompaniesAcross(const cServerBattle& b)
{
    int32_t across = 0;
    for (const auto& c : b.GetCompanies())
    {
        if (c->m_iPlayerID != 0)
            continue;
        float sum = 0.0f;
        int32_t units = 0;
        for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
            if (const cServerBattleGameObjectData* d = u->GetData())
                sum += d->m_Position[0], ++units;
        across += units > 0 && sum / float(units) > kEastBank;
    }
    return across;
}

FordRun PlayFordCrossing(const fs::path& user, bool bOnScreen, const fs::path& install)
{
    FordRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        if (!bMenu || !OpenPlayerSetup() || !OpenBattleList(1))
            return false;
        s.bRowChosen = ChooseBattleRow(u"Field Test") >= 0;
        if (!s.bRowChosen)
            return false;
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        s.mapName = gScenarioMapName;
        s.library = gScenarioTriggerLibrary;
        MovePointer({780, 40});
        // The map fades in over a second of the clock, and the sunlight is
        // set by the first game tick: the shot waits for both.
        const int32_t firstTick = GetServerGame().m_iTick;
        test_time::WaitUntil([firstTick] { return gGraphics.GetFadeLevel() == 0 && GetServerGame().m_iTick > firstTick + 2; },
                             30);
        WaitForFrames(20);
        s.bShots = bOnScreen && ShootClient(&s.battle);
        KeepShot("ford_battle");

        // The moves go out a second into the battle; the companies then
        // march to the ford and over it, and no end screen comes meanwhile.
        s.bOrdered = test_time::WaitUntil([] { return CallLibrary("FordPhase") >= kPhaseOrdered; }, 30);
        s.orders = CallLibrary("FordOrders");
        s.bLibraryLoaded = IsTriggerLibraryLoaded();
        s.phaseAfterWait = CallLibrary("FordPhase");
        if (!s.bOrdered)
            return false;
        test_time::WaitUntil(
            [&] {
                const bool bEnded = !OpenEndScreen().empty();
                if (bEnded && CallLibrary("FordPhase") < kPhaseAcross)
                    s.bEndBeforeCrossing = true;
                return bEnded;
            },
            300, std::chrono::milliseconds(20));
        s.phaseAtEnd = CallLibrary("FordPhase");
        if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
            s.companiesAcross = CompaniesAcross(*b), s.winner = b->m_iWinner, s.ticksRun = b->m_iTicksRun;
        MovePointer({780, 40});
        WaitForFrames(10);
        s.endDialog = OpenEndScreen();
        s.bShots = s.bShots && ShootClient(&s.scoring);
        KeepShot("ford_end");
        return false;
    }, install);
    return s;
}

TEST(FordCrossingScreen, HouseZeroCrossesTheFordAndOnlyThenTheScoringScreenComes)
{
    const fs::path install = StageBattleFixture("stage_ford_crossing", "FordCrossing", "FieldTest");
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const FordRun s = PlayFordCrossing(FreshFolder("user_ford_crossing"), bOnScreen, install);
    ASSERT_TRUE(s.bRowChosen) << "the row \"Field Test\" was not chosen\n" << s.game.output.substr(0, 2000);
    ASSERT_TRUE(s.bBattleShown) << "Go did not bring up the battle view";
    EXPECT_EQ(s.mapName, u"Ford01.qxb");
    EXPECT_EQ(s.library, u"FordCrossing.iel");
    ASSERT_TRUE(s.bLibraryLoaded) << "the scenario's script library is not loaded";
    ASSERT_TRUE(s.bOrdered) << "the library never sent the companies off (its phase " << s.phaseAfterWait << ")";
    EXPECT_EQ(s.orders, 4);
    EXPECT_FALSE(s.bEndBeforeCrossing) << "an end screen came before the companies were across";
    EXPECT_GE(s.phaseAtEnd, kPhaseAcross) << "after " << s.ticksRun << " battle ticks";
    EXPECT_EQ(s.companiesAcross, 4);
    EXPECT_EQ(s.winner, 0);
    EXPECT_EQ(s.endDialog, u"BattleScoringScreen_Dlg");
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the crossing was played headless, without shots";
    // The companies are on the march while the battle is shot.
    gl_screen::ExpectLikeReference(s.battle, "startup_ford_battle.bmp", 10);
    gl_screen::ExpectLikeReference(s.scoring, "startup_ford_scoring.bmp");
}
}  // namespace ford_crossing
