// The battle "SiegeTest" started as a player starts it, from a fresh user
// folder: New Game, the setup's Battles tab, the row "Siege Test" and Go. The
// battle opens on Field01.qxb with the wooden castle built in the middle of
// the field for house 1: its components stand in the server battle (the state
// hash covers them and the holders of their containers), every garrison
// company stands in a container of the castle, every attacker outside, and
// the combat log "Combat_debug.txt" records the castle's components and the
// companies' units as they were made. A variant of the scenario
// (fixtures/SiegeTestTimed.txt, staged in its place) that house 0 wins after
// one minute of battle ticks ends at the battle scoring screen; so does one
// with both houses under the battle AI (fixtures/SiegeTestAI.txt).
// The setup and the battle view are shot (full shots are left in
// startup_runs/ to look at); without a display the scene is played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GlScreen.h"
#include "BattleListRun.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cBattleBehaviorImp.h"
#include "battle/cBattleBehaviorManager.h"
#include "battle/cBattleSideController.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "maps/cBaseMap.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "resource/cServerStateHash.h"
#include "scenario/cScenarioInfo.h"

namespace siege_battle
{
using namespace startup_run;

struct SiegeRun
{
    bool bSetupShown = false, bBattleList = false, bRowChosen = false, bBattleShown = false;
    std::u16string rowText, mapName, castleName;
    int32_t castleOwner = -2, components = 0, foreignComponents = 0, towersWithWeapon = 0;
    int32_t garrisonCompanies = 0, garrisonInContainers = 0, attackers = 0, attackersInContainers = 0;
    int32_t hashedComponents = 0, hashedHeldContainers = 0;
    uint64_t stateHash = 0;
    std::string combatLog;
    std::u16string endScreen;
    int32_t ticksRun = -1, winner = -2;
    // Under the AI: the plans the besieger's side controller took.
    std::set<int32_t> besiegerPlans;
    bool bBothUnderAI = false;
    bool bShots = false;
    gl_screen::Image setup, battle;
    GameRun game;
};

// What the server battle holds once the battle view is up.
void LookAtTheBattle(SiegeRun& s)
{
    s.mapName = gScenarioMapName;
    s.castleName = gScenarioCastleName;
    const cServerBattle* b = GetServerGame().GetServerBattle(0);
    if (!b)
        return;
    s.castleOwner = b->m_iCastleOwner;
    for (const cServerBattleCastleComponent* c = b->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
    {
        ++s.components;
        s.foreignComponents += c->GetPlayerID() != 1;
        s.towersWithWeapon += c->m_iComponentKind == cServerBattleCastleComponent::kTower && c->m_iWeapon != -1;
    }
    for (const auto& c : b->GetCompanies())
    {
        // The castle's own weapons are companies of the castle owner too.
        if (c->m_iPlayerID == 1 && c->m_pUnitType && c->m_pUnitType->m_Stats.m_iBasicType < BASIC_CAULDRON)
        {
            ++s.garrisonCompanies;
            s.garrisonInContainers += c->GetContainer() != nullptr;
        }
        else if (c->m_iPlayerID == 0)
        {
            ++s.attackers;
            s.attackersInContainers += c->GetContainer() != nullptr;
        }
    }
    const std::vector<sServerStateField> state = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
    s.stateHash = cServerStateHash::Hash(state);
    for (const sServerStateField& f : state)
    {
        const bool component = f.object.find(" castle component ") != std::string::npos;
        s.hashedComponents += component && f.field == "m_iComponentKind";
        s.hashedHeldContainers += component && f.field == "occupant player" && f.value == 1;
    }
    std::vector<uint8_t> log;
    if (cFileSystem::ReadWholeFile(u"Combat_debug.txt", log))
        s.combatLog.assign(log.begin(), log.end());
}

// New Game, Battles, the row "Siege Test", Go; then the battle view. With
// bToTheEnd the battle is waited for until an end screen comes.
SiegeRun PlaySiegeTest(const fs::path& user, bool bOnScreen, bool bToTheEnd, const fs::path& install = kStage,
                       const std::function<void(SiegeRun&)>& watch = {})
{
    SiegeRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        // The combat log records what the battle makes.
        gGame.m_uFlags |= GAME_FLAG_DEBUG_COMBAT;
        s.bSetupShown = bMenu && OpenPlayerSetup();
        s.bBattleList = s.bSetupShown && OpenBattleList(2);
        const int32_t row = s.bBattleList ? ChooseBattleRow(u"Siege Test") : -1;
        s.bRowChosen = row >= 0;
        if (s.bRowChosen)
            s.rowText = FrontEndList(kBattleListbox).Text(row);
        MovePointer({780, 40});
        WaitForFrames(10);
        s.bShots = bOnScreen && ShootClient(&s.setup);
        KeepShot("siege_setup");
        if (!s.bRowChosen)
            return false;

        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        // The map fades in over a second of the clock, and the sunlight is
        // set by the first game tick: the shot waits for both.
        const int32_t firstTick = GetServerGame().m_iTick;
        test_time::WaitUntil([firstTick] { return gGraphics.GetFadeLevel() == 0 && GetServerGame().m_iTick > firstTick + 2; },
                             30);
        WaitForFrames(20);
        LookAtTheBattle(s);
        s.bShots = s.bShots && ShootClient(&s.battle);
        KeepShot("siege_battle");
        if (!bToTheEnd)
            return false;

        if (watch)
            test_time::WaitUntil([&] { watch(s); return !OpenEndScreen().empty(); }, 150, std::chrono::milliseconds(20));
        s.endScreen = WaitForEndScreen();
        if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
            s.ticksRun = b->m_iTicksRun, s.winner = b->m_iWinner;
        WaitForFrames(10);
        KeepShot(watch ? "siege_ai_end" : "siege_timed_end");
        return false;
    }, install);
    return s;
}

#define ASSERT_SIEGE_BATTLE_SHOWN(s)                                                                          \
    ASSERT_TRUE((s).bSetupShown) << "New Game did not open the player setup\n" << (s).game.output.substr(0, 2000); \
    ASSERT_TRUE((s).bBattleList) << "the Battles tab did not list two battles";                               \
    ASSERT_TRUE((s).bRowChosen) << "the row \"Siege Test\" was not chosen, or Go stayed disabled";             \
    ASSERT_TRUE((s).bBattleShown) << "Go did not bring up the battle view"

TEST(SiegeBattleScreen, GoBuildsTheCastleForHouseOneWithItsGarrisonInItsContainers)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const SiegeRun s = PlaySiegeTest(FreshFolder("user_siege_battle"), bOnScreen, false);
    ASSERT_SIEGE_BATTLE_SHOWN(s);
    EXPECT_EQ(s.rowText, u"Siege Test");
    EXPECT_EQ(s.mapName, u"Field01.qxb");
    EXPECT_EQ(s.castleName, u"Castle_Wood_S_1.cas");
    EXPECT_EQ(s.castleOwner, 1);
    EXPECT_GT(s.components, 30) << "the walls, towers, gatehouse, keep and buildings with ladders and gate";
    EXPECT_EQ(s.foreignComponents, 0);
    EXPECT_EQ(s.towersWithWeapon, 2);
    EXPECT_EQ(s.garrisonCompanies, 4);
    EXPECT_EQ(s.garrisonInContainers, 4) << "every garrison company on a wall or in a tower";
    EXPECT_EQ(s.attackers, 4);
    EXPECT_EQ(s.attackersInContainers, 0);
    EXPECT_EQ(s.hashedComponents, s.components) << "the state hash covers every castle component";
    EXPECT_GE(s.hashedHeldContainers, 3) << "the state hash sees house 1 holding the walls and towers it stands on";
    EXPECT_NE(s.combatLog.find("cServerBattle::CreateStandardCastleComponent"), std::string::npos) << s.combatLog;
    EXPECT_NE(s.combatLog.find("cServerBattle::CreateCustomUnit"), std::string::npos);
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the battle was started headless, without shots";
}

// The battle decided by the time goal: house 0 wins once the battle has run a
// minute (15 ticks a second), and the battle scoring screen comes.
TEST(SiegeBattleTimeGoal, HouseZeroWinsOnceTheSiegeHasRunOneMinute)
{
    const fs::path install = StageCopyWithout("stage_siege_timed", {});
    fs::copy_file(fs::path(GAME_FIXTURES_DIR) / "SiegeTestTimed.txt", install / "scenarios" / "SiegeTest.txt",
                  fs::copy_options::overwrite_existing);
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const SiegeRun s = PlaySiegeTest(FreshFolder("user_siege_timed"), bOnScreen, true, install);
    ASSERT_SIEGE_BATTLE_SHOWN(s);
    EXPECT_EQ(s.garrisonInContainers, 4);
    EXPECT_EQ(s.winner, 0) << "after " << s.ticksRun << " battle ticks";
    EXPECT_GE(s.ticksRun, 60 * 15);
    EXPECT_LE(s.ticksRun, 62 * 15);
    EXPECT_EQ(s.endScreen, u"BattleScoringScreen_Dlg") << "no battle scoring screen came";
}
// The siege under the battle AI on both sides (fixtures/SiegeTestAI.txt,
// both houses computer-controlled, a smaller garrison): the besieger's plan
// is to climb, which calls for its ram, tower and ladder battalions; the
// battle ends, decided by the fight or at the latest by the fixture's
// one-minute goal, and the battle scoring screen comes.
TEST(SiegeBattleUnderTheAI, BothHousesUnderTheAIBesiegeAndDefendTheCastleUntilTheBattleScoringScreen)
{
    const fs::path install = StageBattleFixture("stage_siege_ai", "SiegeTestAI", "SiegeTest");
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const SiegeRun s =
        PlaySiegeTest(FreshFolder("user_siege_ai"), bOnScreen, true, install, [](SiegeRun& run) {
            const cServerBattle* b = GetServerGame().GetServerBattle(0);
            const cBattleBehaviorManager* owner = b ? b->GetBehaviorManager(1) : nullptr;
            const cBattleBehaviorManager* besieger = b ? b->GetBehaviorManager(0) : nullptr;
            run.bBothUnderAI = run.bBothUnderAI || (owner && besieger);
            if (const auto* ai = besieger ? static_cast<const cBattleBehaviorImp*>(besieger->GetBattleBehavior()) : nullptr)
                run.besiegerPlans.insert(ai->GetSideController().GetPlan());
        });
    ASSERT_SIEGE_BATTLE_SHOWN(s);
    EXPECT_EQ(s.castleOwner, 1);
    EXPECT_EQ(s.garrisonInContainers, 4);
    EXPECT_TRUE(s.bBothUnderAI) << "each side has its battle AI";
    EXPECT_TRUE(s.besiegerPlans.count(cBattleSideController::PLAN_CLIMB)) << "the besieger never planned to climb";
    EXPECT_NE(s.winner, -1) << "after " << s.ticksRun << " battle ticks";
    EXPECT_LE(s.ticksRun, 62 * 15);
    EXPECT_EQ(s.endScreen, u"BattleScoringScreen_Dlg") << "no battle scoring screen came";
}
}  // namespace siege_battle
