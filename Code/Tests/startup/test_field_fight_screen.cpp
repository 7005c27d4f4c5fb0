// The battle "FieldTest" fought, as a player starts it from a fresh user
// folder: New Game, the setup's Battles tab, the row "Field Test" and Go, with
// a variant of the scenario (fixtures/FieldContact.txt, staged in FieldTest's
// place beside its script library FieldContact.iel) that brings house 0
// nearer and sends its companies into contact. While the battle runs the
// scene watches the server battle: soldiers of both houses locked in melee
// and losing hit points, arrows in flight, soldiers falling, a company that
// breaks and runs; then the battle is decided and the battle scoring screen
// names the side left standing. The battle view is shot ten seconds after
// the first soldiers fell, and the end screen (full shots of each step are
// left in startup_runs/ to look at); without a display the scene is played
// headless and everything but the shots is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BattleListRun.h"
#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "scenario/cTriggerLibrary.h"

namespace field_fight
{
using namespace startup_run;

constexpr int kPhaseOrdered = 2;

// What the scene saw of the fight, over all its looks.
struct FightSeen
{
    int32_t meleeLocked[2] = {0, 0};  // most units of each house with an enemy melee target at once
    int32_t wounded[2] = {0, 0};      // most units of each house below their full hit points at once
    int32_t arrowsInFlight = 0;       // most missile units with a shot in flight at once
    int32_t startUnits[2] = {0, 0}, leastUnits[2] = {0, 0};
    bool bRouted = false;             // a company ran
    int32_t routedHouse = -1;
};

void Look(const cServerBattle& b, FightSeen& seen, bool first)
{
    int32_t locked[2] = {0, 0}, wounded[2] = {0, 0}, units[2] = {0, 0}, flying = 0;
    for (const auto& c : b.GetCompanies())
    {
        const int32_t house = c->m_iPlayerID;
        if (house < 0 || house > 1)
            continue;
        if (c->GetState() == cServerBattleCompany::STATE_ROUTING && !seen.bRouted)
            seen.bRouted = true, seen.routedHouse = house;
        for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
        {
            const cServerBattleUnitData* d = u->GetUnitData();
            if (!d)
                continue;
            ++units[house];
            wounded[house] += d->m_HitPoints < d->m_MaxHitPoints;
            if (const cServerBattleGameObject* t = d->GetMeleeTarget(); t && t->AsUnit() && t->GetPlayerID() != house)
                ++locked[house];
            flying += d->m_iFlightCountdown > 0;
        }
    }
    for (int32_t h = 0; h < 2; ++h)
    {
        seen.meleeLocked[h] = std::max(seen.meleeLocked[h], locked[h]);
        seen.wounded[h] = std::max(seen.wounded[h], wounded[h]);
        if (first)
            seen.startUnits[h] = seen.leastUnits[h] = units[h];
        seen.leastUnits[h] = std::min(seen.leastUnits[h], units[h]);
    }
    seen.arrowsInFlight = std::max(seen.arrowsInFlight, flying);
}

struct FightRun
{
    bool bMenu = false, bSetupShown = false, bBattleList = false;
    bool bRowChosen = false, bBattleShown = false, bOrdered = false, bLibraryLoaded = false;
    std::u16string library;
    int orders = -1;
    FightSeen seen;
    int32_t ticksAtFirstFall = -1;
    std::u16string endScreen, endText, expectedEndText;
    int32_t winner = -2, ticksRun = -1;
    bool bShots = false;
    gl_screen::Image fight, end;
    GameRun game;
};

FightRun PlayFieldFight(const fs::path& user, bool bOnScreen, const fs::path& install)
{
    FightRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        s.bMenu = bMenu;
        s.bSetupShown = bMenu && OpenPlayerSetup();
        s.bBattleList = s.bSetupShown && OpenBattleList(1);
        if (!s.bBattleList)
            return false;
        s.bRowChosen = ChooseBattleRow(u"Field Test") >= 0;
        if (!s.bRowChosen)
            return false;
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        s.library = gScenarioTriggerLibrary;
        MovePointer({780, 40});
        s.bOrdered = test_time::WaitUntil([] { return CallLibrary("ContactPhase") >= kPhaseOrdered; }, 30);
        s.bLibraryLoaded = IsTriggerLibraryLoaded();
        s.orders = CallLibrary("ContactOrders");
        if (!s.bOrdered)
            return false;

        // The fight, looked at every 20 ms until the battle is decided and
        // its end screen is up; the battle view is shot once the first
        // soldiers have fallen.
        bool first = true, bShotFight = false;
        test_time::WaitUntil(
            [&] {
                if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
                {
                    Look(*b, s.seen, first);
                    first = false;
                    const bool fallen = s.seen.leastUnits[0] < s.seen.startUnits[0] ||
                                        s.seen.leastUnits[1] < s.seen.startUnits[1];
                    if (fallen && s.ticksAtFirstFall < 0)
                        s.ticksAtFirstFall = b->m_iTicksRun;
                    // Ten seconds of the fight after the first fell.
                    if (bOnScreen && !bShotFight && s.ticksAtFirstFall >= 0 &&
                        b->m_iTicksRun >= s.ticksAtFirstFall + 150)
                    {
                        bShotFight = true;
                        s.bShots = ShootClient(&s.fight);
                        KeepShot("field_fight");
                    }
                }
                return !OpenEndScreen().empty();
            },
            400, std::chrono::milliseconds(20));
        if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
            s.winner = b->m_iWinner, s.ticksRun = b->m_iTicksRun;
        MovePointer({780, 40});
        WaitForFrames(10);
        s.endScreen = OpenEndScreen();
        // The scoring screen names the side left standing: the battle's win
        // text when house 0 stands, its lose text when house 1 does.
        if (const DlgItem* box = FindItemNamed(u"BSS_WinLoseTextBox"); box && box->GetText())
            s.endText = box->GetText();
        s.expectedEndText =
            ScenarioTextOffTheGameThread(s.winner == 0 ? u"FieldTest_WIN_TEXT" : u"FieldTest_LOSE_TEXT");
        s.bShots = s.bShots && ShootClient(&s.end);
        KeepShot("field_fight_end");
        return false;
    }, install);
    return s;
}

TEST(FieldFightScreen, HouseZeroIsSentIntoContactTheyFightTheDeadFallOneBreaksAndTheBattleIsDecided)
{
    const fs::path install = StageBattleFixture("stage_field_fight", "FieldContact", "FieldTest", "FieldContact.iel");
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const FightRun s = PlayFieldFight(FreshFolder("user_field_fight"), bOnScreen, install);
    const FightSeen& f = s.seen;
    ASSERT_TRUE(s.bMenu) << "the main menu did not come\n" << s.game.output.substr(0, 2000);
    ASSERT_TRUE(s.bSetupShown) << "New Game did not open the player setup";
    ASSERT_TRUE(s.bBattleList) << "the Battles tab did not show the battle list";
    ASSERT_TRUE(s.bRowChosen) << "the row \"Field Test\" was not chosen";
    ASSERT_TRUE(s.bBattleShown) << "Go did not bring up the battle view";
    EXPECT_EQ(s.library, u"FieldContact.iel");
    ASSERT_TRUE(s.bLibraryLoaded) << "the scenario's script library is not loaded";
    ASSERT_TRUE(s.bOrdered) << "the library never sent the companies off";
    EXPECT_EQ(s.orders, 4);
    for (int32_t h = 0; h < 2; ++h)
    {
        SCOPED_TRACE(h);
        EXPECT_GT(f.meleeLocked[h], 5) << "soldiers of the house fought in melee";
        EXPECT_GT(f.wounded[h], 5) << "soldiers of the house were struck";
    }
    EXPECT_GT(f.arrowsInFlight, 0) << "no arrow flew";
    EXPECT_LT(f.leastUnits[0] + f.leastUnits[1], f.startUnits[0] + f.startUnits[1]) << "no one fell";
    EXPECT_TRUE(f.bRouted) << "no company broke and ran";
    EXPECT_NE(s.winner, -1) << "not decided after " << s.ticksRun << " battle ticks";
    EXPECT_EQ(s.endScreen, u"BattleScoringScreen_Dlg");
    EXPECT_FALSE(s.expectedEndText.empty());
    EXPECT_EQ(s.endText, s.expectedEndText) << "the scoring screen does not name the side left standing";
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the fight was played headless, without shots";
    // Soldiers move and fall while the fight is shot.
    gl_screen::ExpectLikeReference(s.fight, "startup_field_fight.bmp", 10);
}
}  // namespace field_fight
