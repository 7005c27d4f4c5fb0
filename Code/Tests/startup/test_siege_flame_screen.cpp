// The siege of "SiegeTest" fought with fire, as a player starts it from a
// fresh user folder: New Game, the setup's Battles tab, the row "Siege Test"
// and Go, with a variant of the scenario (fixtures/SiegeFlame.txt, staged in
// SiegeTest's place beside its script library SiegeFlame.iel) whose bowmen
// shoot flame arrows. The library sends them against the wooden gatehouse
// and the battering ram against its gate. While the siege runs the scene
// watches the server battle and the gatehouse's presentation: the gatehouse
// catches fire, burns and falls, its machine going through its damage stages;
// the gate loses hit points under the ram and is shown closed, broken and
// fallen. The view is centred before the gate, and it is shot once
// the gatehouse burns (full shots of each step are left in startup_runs/ to
// look at); without a display the scene is played headless and everything
// but the shots and the stages the screen shows is checked. The castle is
// staged in the field's top-left corner (castle position 1): in its middle
// the hill's slope runs right before the gate, too steep for the ram to reach
// it, and cuts the longbowmen's line of fire to the gatehouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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
#include "maps/cBaseMap.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cTriggerLibrary.h"

namespace siege_flame
{
using namespace startup_run;
using Component = cServerBattleCastleComponent;

constexpr int kPhaseOrdered = 2;
constexpr float kTile = 6.0f;

struct SiegeFireRun
{
    bool bRowChosen = false, bBattleShown = false, bOrdered = false, bLibraryLoaded = false;
    std::u16string library;
    int orders = -1;
    bool bGatehouseFound = false, bGateFound = false;
    int32_t gatehouseBurnLevel = 0;  // the highest it reached
    bool bGatehouseFell = false;
    float gateLeast = 1.0f;          // the least share of its hit points the gate kept
    std::set<int32_t> gatehouseStages;  // the stages the gatehouse's machine showed
    std::set<int32_t> gateStates;       // and the states of its gate
    int32_t ticksRun = -1;
    bool bShots = false;
    gl_screen::Image burning;
    GameRun game;
};

// Rewrites the staged castle layout with another castle position (0 the
// centre, 1..4 the corners), the layout file's last int32; false when the
// file is missing or too short to hold it.
bool SetStagedCastlePosition(const fs::path& install, const char* layout, int32_t position)
{
    const fs::path file = install / "Castles" / layout;
    std::vector<char> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes.size() < 4)
        return false;
    const auto u = uint32_t(position);
    for (size_t i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + i] = char((u >> (8 * i)) & 0xFFu);
    fs::remove(file);  // a copy, never the staged file it came from
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return out.good();
}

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
        // The view looks at the gate from the south.
        if (cBaseMap* map = gGame.GetCombatMap())
            map->CenterViewOn(29.0f * kTile, 52.0f * kTile);
        // The siege, looked at every 20 ms until the gatehouse has fallen and
        // the gate is down (or broken) too, four minutes of the clock at most.
        bool bShotBurning = false;
        test_time::WaitUntil(
            [&] {
                s.gatehouseBurnLevel = std::max(s.gatehouseBurnLevel, gatehouse->m_iBurnLevel);
                s.bGatehouseFell = s.bGatehouseFell || !gatehouse->IsAlive();
                if (const cServerBattleGameObjectData* d = gate->GetData(); d && d->m_MaxHitPoints > cFixed())
                    s.gateLeast = std::min(s.gateLeast, d->m_HitPoints.ToFloat() / d->m_MaxHitPoints.ToFloat());
                if (const cClientGameObject* shown = gatehouse->m_pClientObject)
                    if (const auto* machine = dynamic_cast<const cClientCastleGateComponentASM*>(shown->m_pASM))
                    {
                        s.gatehouseStages.insert(machine->GetStage());
                        s.gateStates.insert(machine->m_iDrawbridgeState);
                    }
                if (bOnScreen && !bShotBurning && gatehouse->m_iBurnLevel >= 2)
                {
                    bShotBurning = true;
                    s.bShots = ShootClient(&s.burning);
                    KeepShot("siege_burning");
                }
                // Shown, the machines follow the server a little later.
                const bool bShownFallen = !bOnScreen || (s.gatehouseStages.count(8) &&
                                                         s.gateStates.count(cClientCastleGateComponentASM::GATE_FALLEN));
                return s.bGatehouseFell && (!gate->IsAlive() || gatehouse->m_bGateDestroyed) && bShownFallen;
            },
            240, std::chrono::milliseconds(20));
        s.ticksRun = b->m_iTicksRun;
        WaitForFrames(20);
        KeepShot("siege_fallen");
        return false;
    }, install);
    return s;
}

TEST(SiegeFlameScreen, FlameArrowsBurnTheWoodenGatehouseDownAndTheRamBattersTheGateThroughItsStages)
{
    const fs::path install = StageBattleFixture("stage_siege_flame", "SiegeFlame", "SiegeTest", "SiegeFlame.iel");
    ASSERT_TRUE(SetStagedCastlePosition(install, "Castle_Wood_S_1.cas", 1));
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
    // Shown, the gatehouse's machine goes from whole through its damage to its
    // fall, and its gate from closed through broken to fallen.
    EXPECT_GE(s.gatehouseStages.size(), 3u) << "the gatehouse showed " << s.gatehouseStages.size() << " stages";
    EXPECT_TRUE(s.gatehouseStages.count(0) && s.gatehouseStages.count(8)) << "whole at first and fallen at last";
    using Gate = cClientCastleGateComponentASM;
    EXPECT_TRUE(s.gateStates.count(Gate::GATE_CLOSED) && s.gateStates.count(Gate::GATE_FALLEN))
        << "the gate was not seen closed and then fallen";
    EXPECT_GE(s.gateStates.size(), 3u) << "the gate showed " << s.gateStates.size() << " states";
    gl_screen::ExpectLikeReference(s.burning, "startup_siege_burning.bmp", 10);
}
}  // namespace siege_flame
