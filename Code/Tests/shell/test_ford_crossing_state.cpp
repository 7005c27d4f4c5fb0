// The ford crossing played headless: the battle fixture FordCrossing.txt (on
// the combat map Ford01.qxb) with its script library FordCrossing.iel, which
// sends house 0's four companies over the river's ford and completes the
// script goal once all four stand on the east bank. The world's rules and the
// battle are ticked as the server ticks them. Two runs from the same start
// agree on the server state hash on every tick; every company gets across,
// and no unit ever stands in the river outside the ford.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BattleScenarioFixture.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "core/cFrameTimer.h"
#include "editors/cMapEditor.h"
#include "resource/cServerGame.h"
#include "resource/cServerStateHash.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"

namespace
{
namespace fs = std::filesystem;

// Ford01's river in world units (tiles of 6): columns 56 to 71; its level
// causeway rows 61 to 65.
constexpr float kRiverWest = 56 * 6.0f, kRiverEast = 72 * 6.0f;
constexpr float kFordNorth = 61 * 6.0f, kFordSouth = 66 * 6.0f;
// The library's last phase: the goal completed.
constexpr int kPhaseDone = 4;
constexpr int32_t kMaxTicks = 15 * 240;

struct sCrossing
{
    std::vector<uint64_t> hashes;               // after each tick
    std::vector<sServerStateField> lastState;
    int phase = -1, orders = -1;
    int32_t ticks = 0, crossedAtTick = -1;
    bool bGoalComplete = false;
    int32_t unitsInDeepWater = 0;  // unit ticks in the river outside the ford
    std::vector<float> house0X;    // each company of house 0: the mean x of its units at the end
};

class FordCrossingState : public BattleScenarioTest
{
protected:
    // The fixture and its library beside the staged scenarios, in the user folder.
    void SetUp() override
    {
        BattleScenarioTest::SetUp();
        const fs::path scenarios = m_Folder / "scenarios";
        fs::create_directories(scenarios / "IEScripts");
        fs::copy_file(fs::path(GAME_FIXTURES_DIR) / "FordCrossing.txt", scenarios / "FordCrossing.txt");
        fs::copy_file(fs::path(GAME_BINARY_DIR) / "ietest" / "Scenarios" / "IEScripts" / "FordCrossing.iel",
                      scenarios / "IEScripts" / "FordCrossing.iel");
        cFileSystem::InvalidateCache();
        // The world's rules run once the game has started and drawn its first frames.
        m_iSavedFrames = cFrameTimer::Instance().m_iFrameCount;
        cFrameTimer::Instance().m_iFrameCount = 2;
    }
    void TearDown() override
    {
        UnloadTriggerLibrary();
        cFrameTimer::Instance().m_iFrameCount = m_iSavedFrames;
        BattleScenarioTest::TearDown();
    }

    static int Call(const char* name)
    {
        auto p = reinterpret_cast<int (*)()>(GetTriggerFunction(name));
        return p ? p() : -1;
    }
    int32_t m_iSavedFrames = 0;

    // One run from a fresh server: the scenario, its battle, its library, then
    // server ticks of the world's rules and the battle until the library is
    // done (and a second more) or the ticks run out.
    static void Play(sCrossing& r)
    {
        ResetServerGame();
        ASSERT_TRUE(GetMapEditor().LoadScenario(u"FordCrossing"));
        ASSERT_EQ(gScenarioType, eScenarioType_Battle);
        ASSERT_EQ(std::u16string(gScenarioMapName), u"Ford01.qxb");
        ASSERT_EQ(std::u16string(gScenarioTriggerLibrary), u"FordCrossing.iel");
        ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
        gGame.m_uFlags |= GAME_FLAG_GAME_START;
        ASSERT_TRUE(LoadTriggerLibrary(u"Scenarios\\IEScripts\\FordCrossing.iel"));
        const cServerBattle* battle = GetServerGame().GetServerBattle(0);
        ASSERT_NE(battle, nullptr);
        int32_t doneTicks = 0;
        for (r.ticks = 0; r.ticks < kMaxTicks && doneTicks < 15; ++r.ticks)
        {
            GetEntityRegistry().Tick(float(gGame.m_Clock.m_dSecondsPerTick));
            GetServerGame().TickBattle(0);
            r.hashes.push_back(cServerStateHash::Hash(cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList)));
            for (const auto& c : battle->GetCompanies())
                for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
                    if (const cServerBattleGameObjectData* d = u->GetData())
                        r.unitsInDeepWater += d->m_Position[0] > kRiverWest && d->m_Position[0] < kRiverEast &&
                                              (d->m_Position[1] < kFordNorth || d->m_Position[1] > kFordSouth);
            if (Call("FordPhase") >= kPhaseDone)
            {
                if (r.crossedAtTick < 0)
                    r.crossedAtTick = r.ticks;
                ++doneTicks;
            }
        }
        r.phase = Call("FordPhase");
        r.orders = Call("FordOrders");
        r.bGoalComplete = GetScriptInterface().IsScriptGoalComplete();
        for (const auto& c : battle->GetCompanies())
            if (c->m_iPlayerID == 0)
            {
                float sum = 0.0f;
                int32_t units = 0;
                for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
                    if (const cServerBattleGameObjectData* d = u->GetData())
                        sum += d->m_Position[0], ++units;
                r.house0X.push_back(units ? sum / float(units) : 0.0f);
            }
        r.lastState = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
        UnloadTriggerLibrary();
        gGame.m_uFlags &= ~GAME_FLAG_GAME_START;
        EXPECT_TRUE(gGame.LeaveCombat(0));
    }
};

TEST_F(FordCrossingState, TwoRunsOverTheFordAgreeOnTheStateHashEveryTickAndEveryCompanyCrosses)
{
    sCrossing first, second;
    Play(first);
    if (HasFatalFailure())
        return;
    Play(second);
    if (HasFatalFailure())
        return;

    // The library ordered all four companies and saw them all across.
    EXPECT_EQ(first.orders, 4);
    EXPECT_EQ(first.phase, kPhaseDone) << "after " << first.ticks << " ticks";
    EXPECT_TRUE(first.bGoalComplete);
    ASSERT_EQ(first.house0X.size(), 4u);
    for (float x : first.house0X)
        EXPECT_GT(x, kRiverEast) << "a company of house 0 stands around x " << x << ", not beyond the river";
    EXPECT_EQ(first.unitsInDeepWater, 0) << "units stood in the river outside the ford";

    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    EXPECT_EQ(first.crossedAtTick, second.crossedAtTick);
    for (size_t i = 0; i < first.hashes.size(); ++i)
        ASSERT_EQ(first.hashes[i], second.hashes[i]) << "the runs part at tick " << i;
    EXPECT_EQ(cServerStateHash::FirstDifference(first.lastState, second.lastState), "");
}
}  // namespace
