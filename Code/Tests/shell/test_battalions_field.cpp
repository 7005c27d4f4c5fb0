// Both sides of the bundled battle scenarios "FieldTest" and "SiegeTest"
// led by their battalions alone: every five seconds of battle time each
// side's picture of the field is refreshed and its battalion set plans and
// gives its orders (the battle AI's own behaviors are switched off, so that
// nothing else orders the companies). The armies meet and fight, two runs
// from the same start agree on the battle state, and without the battalions
// the armies of "FieldTest" never meet.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "BattleScenarioFixture.h"
#include "battle/cBattalion.h"
#include "battle/cBattleSideController.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleForces.h"
#include "core/cFixed.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "resource/cServerGame.h"
#include "resource/cServerStateHash.h"
#include "scenario/cScenarioInfo.h"

namespace
{
constexpr int32_t kThinkTicks = 75;
constexpr int32_t kTicks = 15 * 150;

struct sSide
{
    cBattleSideController controller;
    std::unique_ptr<cBattalionSet> set;
};

struct sRun
{
    std::vector<sServerStateField> state;
    int32_t firstContactTick = -1;
    int32_t startUnits = 0, endUnits = 0;
    int32_t battalionsSeen = 0;
    size_t innerRegions = 0;
    // Per player, the kinds of battalion it had at any think.
    std::set<int32_t> kinds[2];
};

class BattalionFieldTest : public BattleScenarioTest
{
protected:
    static int32_t CountUnits(const cServerBattle& battle)
    {
        int32_t n = 0;
        for (const auto& c : battle.GetCompanies())
            n += c->m_iUnitCount;
        return n;
    }

    static void Play(sRun& run, const char16_t* scenario = u"FieldTest", bool battalions = true)
    {
        BuildTrigTables();
        ASSERT_TRUE(GetMapEditor().LoadScenario(scenario));
        ASSERT_TRUE(gGame.EnterBattleScenario(gScenarioMapName));
        cServerBattle* battle = GetServerGame().GetServerBattle(0);
        ASSERT_NE(battle, nullptr);
        battle->SetAIDisabled(true);
        run.innerRegions = battle->m_InnerRegions.size();
        sSide sides[2];
        for (int32_t player = 0; player < 2; ++player)
        {
            sides[player].controller.Init(battle, player);
            sides[player].set = std::make_unique<cBattalionSet>(&sides[player].controller);
        }
        run.startUnits = CountUnits(*battle);
        for (int32_t tick = 0; tick < kTicks && !battle->IsDecided(); ++tick)
        {
            if (battalions && tick % kThinkTicks == 0)
                for (sSide& side : sides)
                {
                    side.controller.Refresh(battle);
                    side.set->Update(&side.controller);
                    run.battalionsSeen += int32_t(side.set->GetBattalions().size());
                    for (const auto& b : side.set->GetBattalions())
                        run.kinds[&side - sides].insert(b->GetKind());
                }
            battle->Tick();
            if (run.firstContactTick < 0)
                for (const auto& c : battle->GetCompanies())
                    if (c->m_bEngaged)
                    {
                        run.firstContactTick = tick;
                        break;
                    }
        }
        run.endUnits = CountUnits(*battle);
        run.state = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
        for (sSide& side : sides)
            side.set.reset();
        EXPECT_TRUE(gGame.LeaveCombat(0));
    }
};
} // namespace

TEST_F(BattalionFieldTest, BothSidesBattalionsMarchTheirArmiesIntoContactAndTwoRunsAgree)
{
    sRun first, second, idle;
    Play(first);
    Play(second);
    // Left alone, the armies stand where they were deployed.
    Play(idle, u"FieldTest", false);
    EXPECT_EQ(idle.firstContactTick, -1);
    EXPECT_GT(first.battalionsSeen, 0);
    EXPECT_LT(first.endUnits, first.startUnits);
    EXPECT_EQ(first.endUnits, second.endUnits);
    EXPECT_EQ(cServerStateHash::FirstDifference(first.state, second.state), "");
}

// The siege of "SiegeTest", its castle built from the castle list, played by
// both sides' battalions: men fall and the fight is the same in both runs.
TEST_F(BattalionFieldTest, SiegeTestPlayedByBothSidesBattalionsFightsAndTwoRunsAgree)
{
    // The castle comes from the castle list.
    auto savedComponents = std::exchange(gGame.m_pCastleComponents, std::make_unique<cCastleComponentDatabase>());
    ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
    cCastleLayoutList::Get().LoadAll();
    // The ladders stand where the shipped tuning script puts them, before
    // their walls' middles.
    const float savedLadderOffset = std::exchange(g_BattleForcesTuning.m_fLadderOffset, 9.0f);
    sRun first, second;
    Play(first, u"SiegeTest");
    Play(second, u"SiegeTest");
    g_BattleForcesTuning.m_fLadderOffset = savedLadderOffset;
    cCastleLayoutList::Get().Clear();
    gGame.m_pCastleComponents = std::move(savedComponents);
    // The walls close round the courtyard: one region lies inside them.
    EXPECT_EQ(first.innerRegions, 1u);
    EXPECT_FALSE(first.kinds[0].empty());
    EXPECT_FALSE(first.kinds[1].empty());
    EXPECT_LT(first.endUnits, first.startUnits);
    EXPECT_EQ(first.endUnits, second.endUnits);
    EXPECT_EQ(cServerStateHash::FirstDifference(first.state, second.state), "");
}
