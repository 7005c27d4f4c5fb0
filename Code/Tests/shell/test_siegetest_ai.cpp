// The bundled siege "SiegeTest" played headless with both houses under the
// battle AI: house 1 is the computer's from its scenario row; each side's AI
// starts on the battle's first tick, knows its part (castle owner and
// besieger) at its first think, and two plays ticked alike end in the same
// battle state.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BattleScenarioFixture.h"
#include "battle/cBattalion.h"
#include "battle/cBattleBehaviorImp.h"
#include "battle/cBattleBehaviorManager.h"
#include "battle/cBattleSideController.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleForces.h"
#include "client/cClientGame.h"
#include "core/cFixed.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"
#include "resource/cServerStateHash.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

namespace siegetest_ai
{
namespace
{
class SiegeTestUnderTheAI : public BattleScenarioTest
{
protected:
    void SetUp() override
    {
        BattleScenarioTest::SetUp();
        // The angle tables, as the program's start builds them with its window.
        BuildTrigTables();
        BuildAtanTable();
        m_pSavedClient = std::exchange(g_pClientGame, &m_Client);
        m_pSavedComponents = std::exchange(gGame.m_pCastleComponents, std::make_unique<cCastleComponentDatabase>());
        ASSERT_TRUE(gGame.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName));
        cCastleLayoutList::Get().LoadAll();
        // The ladders stand where the shipped tuning script puts them, before
        // their walls' middles: the walls then close round the courtyard.
        m_fSavedLadderOffset = std::exchange(g_BattleForcesTuning.m_fLadderOffset, 9.0f);
    }
    void TearDown() override
    {
        g_BattleForcesTuning.m_fLadderOffset = m_fSavedLadderOffset;
        cCastleLayoutList::Get().Clear();
        gGame.m_pCastleComponents = std::move(m_pSavedComponents);
        g_pClientGame = m_pSavedClient;
        GetServerGame().m_iTick = 0;
        BattleScenarioTest::TearDown();
    }
    // SiegeTest's battle with both houses computer-controlled.
    cServerBattle* Open()
    {
        if (!GetMapEditor().LoadScenario(u"SiegeTest"))
            return nullptr;
        EXPECT_TRUE(GetPlayerList().GetPlayer(1)->IsComputerControlled()) << "house 1 is the computer's";
        EXPECT_FALSE(GetPlayerList().GetPlayer(0)->IsComputerControlled());
        GetPlayerList().GetPlayer(0)->SetComputerControlled();
        if (!gGame.EnterBattleScenario(gScenarioMapName))
            return nullptr;
        return GetServerGame().GetServerBattle(0);
    }
    static void Play(cServerBattle& battle, int32_t seconds)
    {
        const int32_t end = GetServerGame().m_iTick + seconds * cServerGame::kTicksPerSecond;
        while (GetServerGame().m_iTick < end)
        {
            ++GetServerGame().m_iTick;
            battle.Tick();
        }
    }
    static const cBattleBehaviorImp* AI(const cServerBattle& battle, int32_t player)
    {
        const cBattleBehaviorManager* m = battle.GetBehaviorManager(player);
        return m ? static_cast<const cBattleBehaviorImp*>(m->GetBattleBehavior()) : nullptr;
    }

    cClientFullGame m_Client;
    cClientGame* m_pSavedClient = nullptr;
    std::unique_ptr<cCastleComponentDatabase> m_pSavedComponents;
    float m_fSavedLadderOffset = 0.0f;
};

TEST_F(SiegeTestUnderTheAI, BothSidesThinkAsCastleOwnerAndBesieger)
{
    cServerBattle* battle = Open();
    ASSERT_NE(battle, nullptr);
    Play(*battle, 1);
    const cBattleBehaviorImp* owner = AI(*battle, 1);
    const cBattleBehaviorImp* besieger = AI(*battle, 0);
    ASSERT_NE(owner, nullptr) << "a battle scenario hands its computer houses to the AI at once";
    ASSERT_NE(besieger, nullptr);
    Play(*battle, 6);
    ASSERT_TRUE(owner->IsInitialised());
    ASSERT_TRUE(besieger->IsInitialised());
    EXPECT_EQ(owner->GetSideController().GetRole(), cBattleSideController::ROLE_CASTLE_OWNER);
    EXPECT_EQ(besieger->GetSideController().GetRole(), cBattleSideController::ROLE_BESIEGER);
    EXPECT_FALSE(owner->GetSideController().GetGatehouses().empty());
    EXPECT_FALSE(besieger->GetSideController().GetOwnRecords().empty());
    EXPECT_FALSE(besieger->GetSideController().GetEnemyRecords().empty());
    EXPECT_GT(besieger->GetSideController().m_fOwnStrength, 0.0f);
    Play(*battle, 60);
    EXPECT_FALSE(owner->HasWithdrawn()) << "nobody gives up in a battle scenario";
    EXPECT_FALSE(besieger->HasWithdrawn());
    EXPECT_TRUE(gGame.LeaveCombat(0));
}

// The garrison stands on the walls and in the towers, none of it in the
// courtyard: the besieger still finds its way in. The walk toward the
// garrison of a tower ends at the tower, which cannot be battered, so the
// walls are climbed (plan 1): the ram batters the gate, the tower is
// escorted to a wall and foot climbs by the castle's ladders; once a way in
// is held the courtyard is stormed (plan 2). The siege is then fought until
// one side has nobody left fighting.
TEST_F(SiegeTestUnderTheAI, TheBesiegersRamTowerAndLadderBattalionsFormAndTheSiegeIsDecided)
{
    cServerBattle* battle = Open();
    ASSERT_NE(battle, nullptr);
    ASSERT_EQ(battle->m_InnerRegions.size(), 1u) << "the walls close round the courtyard";
    std::set<int32_t> kinds[2], plans;
    int32_t seconds = 0;
    for (; seconds < 900 && !battle->IsDecided(); ++seconds)
    {
        Play(*battle, 1);
        for (int32_t side = 0; side < 2; ++side)
            if (const cBattleBehaviorImp* ai = AI(*battle, side))
            {
                if (side == 0)
                    plans.insert(ai->GetSideController().GetPlan());
                if (const cBattalionSet* set = ai->GetBattalionSet())
                    for (const auto& b : set->GetBattalions())
                        kinds[side].insert(b->GetKind());
            }
    }
    std::string seen;
    for (const int32_t k : kinds[0])
        seen += std::to_string(k) + " ";
    EXPECT_TRUE(plans.count(cBattleSideController::PLAN_CLIMB));
    EXPECT_TRUE(plans.count(cBattleSideController::PLAN_ASSAULT));
    EXPECT_TRUE(kinds[0].count(BATTALION_RAM)) << seen;
    EXPECT_TRUE(kinds[0].count(BATTALION_SIEGE_TOWER)) << seen;
    EXPECT_TRUE(kinds[0].count(BATTALION_SIEGE_LADDER)) << seen;
    EXPECT_TRUE(kinds[1].count(BATTALION_CASTLE)) << "the garrison mans its castle";
    EXPECT_TRUE(battle->IsDecided()) << "after " << seconds << " s";
    EXPECT_TRUE(gGame.LeaveCombat(0));
}

TEST_F(SiegeTestUnderTheAI, TwoPlaysTickedAlikeEndInTheSameState)
{
    auto play = [this](std::vector<sServerStateField>& state) {
        GetServerGame().m_iTick = 0;
        cServerBattle* battle = Open();
        ASSERT_NE(battle, nullptr);
        Play(*battle, 45);
        state = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
        EXPECT_TRUE(gGame.LeaveCombat(0));
    };
    std::vector<sServerStateField> first, second;
    play(first);
    play(second);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(cServerStateHash::FirstDifference(first, second), "");
    EXPECT_EQ(cServerStateHash::Hash(first), cServerStateHash::Hash(second));
}
}  // namespace
}  // namespace siegetest_ai
