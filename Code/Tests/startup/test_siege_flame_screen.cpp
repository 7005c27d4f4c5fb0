// The siege of "SiegeTest" fought with fire, as a player starts it from a
// fresh user folder: New Game, the setup's Battles tab, the row "Siege Test"
// and Go, with a variant of the scenario (fixtures/SiegeFlame.txt, staged in
// SiegeTest's place beside its script library SiegeFlame.iel) whose bowmen
// shoot flame arrows. The library sends them against the wooden gatehouse
// and the battering ram against its gate. While the siege runs the scene
// watches the server battle and the gate's presentation: the gatehouse
// catches fire, burns and falls; the gate loses hit points under the ram and
// its machine goes through its damage stages. The battle view is shot once
// the gatehouse burns (full shots of each step are left in startup_runs/ to
// look at); without a display the scene is played headless and everything
// but the shots and the stages the screen shows is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "BattleListRun.h"
#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientGameObject.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cTriggerLibrary.h"

namespace siege_flame
{
using namespace startup_run;
using Component = cServerBattleCastleComponent;

constexpr int kPhaseOrdered = 2;

struct SiegeFireRun
{
    bool bRowChosen = false, bBattleShown = false, bOrdered = false, bLibraryLoaded = false;
    std::u16string library;
    int orders = -1;
    bool bGatehouseFound = false, bGateFound = false;
    int32_t gatehouseBurnLevel = 0;  // the highest it reached
    bool bGatehouseFell = false;
    float gateLeast = 1.0f;          // the least share of its hit points the gate kept
    std::set<int32_t> gateStages;    // the stages its machine showed
    int32_t ticksRun = -1;
    bool bShots = false;
    gl_screen::Image burning;
    GameRun game;
};

// The castle's gatehouse and its gate (null when there is none).
const cServerBattleCastleComponentGatehouse* FindGatehouse(const cServerBattle& b)
{
    for (const Component* c = b.GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        if (c->m_iComponentKind == Component::kGatehouse)
            return static_cast<const cServerBattleCastleComponentGatehouse*>(c);
    return nullptr;
}

SiegeFireRun PlaySiegeFire(const fs::path& user, bool bOnScreen, const fs::path& install)
{
    SiegeFireRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        if (!bMenu || !OpenPlayerSetup() || !OpenBattleList(2))
            return false;
        s.bRowChosen = ChooseBattleRow(u"Siege Test") >= 0;
        if (!s.bRowChosen)
            return false;
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        s.library = gScenarioTriggerLibrary;
        MovePointer({780, 40});
        s.bOrdered = test_time::WaitUntil([] { return CallLibrary("GatePhase") >= kPhaseOrdered; }, 30);
        s.bLibraryLoaded = IsTriggerLibraryLoaded();
        s.orders = CallLibrary("GateOrders");
        if (!s.bOrdered)
            return false;
        const cServerBattle* b = GetServerGame().GetServerBattle(0);
        const cServerBattleCastleComponentGatehouse* gatehouse = b ? FindGatehouse(*b) : nullptr;
        const Component* gate = gatehouse ? gatehouse->m_pGate : nullptr;
        s.bGatehouseFound = gatehouse != nullptr;
        s.bGateFound = gate != nullptr;
        if (!gate)
            return false;
        // The siege, looked at every 20 ms until the gatehouse has fallen and
        // the gate is down (or broken) too, four minutes of the clock at most.
        bool bShotBurning = false;
        test_time::WaitUntil(
            [&] {
                s.gatehouseBurnLevel = std::max(s.gatehouseBurnLevel, gatehouse->m_iBurnLevel);
                s.bGatehouseFell = s.bGatehouseFell || !gatehouse->IsAlive();
                if (const cServerBattleGameObjectData* d = gate->GetData(); d && d->m_MaxHitPoints > cFixed())
                    s.gateLeast = std::min(s.gateLeast, d->m_HitPoints.ToFloat() / d->m_MaxHitPoints.ToFloat());
                if (const cClientGameObject* shown = gate->m_pClientObject)
                    if (const auto* machine = dynamic_cast<const cClientCastleComponentASM*>(shown->m_pASM))
                        s.gateStages.insert(machine->GetStage());
                if (bOnScreen && !bShotBurning && gatehouse->m_iBurnLevel >= 2)
                {
                    bShotBurning = true;
                    s.bShots = ShootClient(&s.burning);
                    KeepShot("siege_burning");
                }
                return s.bGatehouseFell && (!gate->IsAlive() || gatehouse->m_bGateDestroyed);
            },
            240, std::chrono::milliseconds(20));
        s.ticksRun = b->m_iTicksRun;
        WaitForFrames(20);
        KeepShot("siege_fallen");
        return false;
    }, install);
    return s;
}

// Not yet: on Field01.qxb the castle's gate faces a band of cells too steep
// to pass (blocked and fixed: x 62..68, y 70..77, right before the gate), so
// the ram halts at its edge and never reaches the gate, and the slope cuts
// the longbowmen's line of fire to the gatehouse: nothing burns and the gate
// is not struck. The scene waits for a castle or a field where the gate can
// be reached.
TEST(SiegeFlameScreen, DISABLED_FlameArrowsBurnTheWoodenGatehouseDownAndTheRamBattersTheGateThroughItsStages)
{
    const fs::path install = StageBattleFixture("stage_siege_flame", "SiegeFlame", "SiegeTest", "SiegeFlame.iel");
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const SiegeFireRun s = PlaySiegeFire(FreshFolder("user_siege_flame"), bOnScreen, install);
    ASSERT_TRUE(s.bRowChosen) << "the row \"Siege Test\" was not chosen\n" << s.game.output.substr(0, 2000);
    ASSERT_TRUE(s.bBattleShown) << "Go did not bring up the battle view";
    EXPECT_EQ(s.library, u"SiegeFlame.iel");
    ASSERT_TRUE(s.bLibraryLoaded) << "the scenario's script library is not loaded";
    ASSERT_TRUE(s.bOrdered) << "the library never sent the longbowmen and the ram";
    ASSERT_TRUE(s.bGatehouseFound && s.bGateFound) << "the castle has no gatehouse with a gate";
    EXPECT_GE(s.gatehouseBurnLevel, 2) << "the gatehouse did not catch fire";
    EXPECT_TRUE(s.bGatehouseFell) << "the gatehouse still stands after " << s.ticksRun << " battle ticks";
    EXPECT_LT(s.gateLeast, 0.5f) << "the ram did not batter the gate";
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShots)
        GTEST_SKIP() << "no display: the siege was played headless, without shots";
    // Shown, the gate's machine goes from whole through its damage to its fall.
    EXPECT_GE(s.gateStages.size(), 3u) << "the gate showed " << s.gateStages.size() << " stages";
    gl_screen::ExpectLikeReference(s.burning, "startup_siege_burning.bmp", 10);
}
}  // namespace siege_flame
