// The state hash over the server objects: two runs of the same start and
// ticks agree, and a difference is named by its object and field.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "resource/cServerStateHash.h"
#include "TestArmies.h"

namespace
{
// A small game: two houses, a parcel, an army, a tree and a battle, then ticks.
std::vector<sServerStateField> RunSmallGame(int32_t ticks)
{
    ResetServerGame();
    cServerGame& server = GetServerGame();
    cServerResourceLevel& level = server.GetResourceLevel();
    gGame.m_PlayerList.Clear();
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add())->SetComputerControlled();
    level.m_Parcels.Add(12).m_iOwner = 1;
    AddTestArmy(level.m_Armies, 40, 0, 5, 6);
    const float at[3] = {1.5f, 2.25f, 0.0f};
    level.CreateTree(3, at);
    server.CreateServerBattle(40, 0, 77, 0, 0, 0, 0, 1, 0);
    for (int32_t i = 0; i < ticks; ++i)
        server.ServerTick();
    return cServerStateHash::Collect(server, gGame.m_PlayerList);
}
}  // namespace

TEST_F(ServerTest, TwoRunsOfTheSameStartHashAlikeAndADifferenceIsNamed)
{
    const std::vector<sServerStateField> a = RunSmallGame(5);
    const std::vector<sServerStateField> b = RunSmallGame(5);
    EXPECT_EQ(cServerStateHash::Hash(a), cServerStateHash::Hash(b));
    EXPECT_EQ(cServerStateHash::FirstDifference(a, b), "");

    const std::vector<sServerStateField> c = RunSmallGame(6);
    EXPECT_NE(cServerStateHash::Hash(a), cServerStateHash::Hash(c));
    EXPECT_EQ(cServerStateHash::FirstDifference(a, c), "server m_iTick: 5 != 6");

    // One field deep inside: the battle's generator.
    GetServerGame().GetServerBattle(40)->m_Random.Next(10);
    const std::vector<sServerStateField> d = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
    EXPECT_NE(cServerStateHash::Hash(c), cServerStateHash::Hash(d));
    EXPECT_TRUE(cServerStateHash::FirstDifference(c, d).starts_with("battle 40 m_Random: ")) <<
        cServerStateHash::FirstDifference(c, d);

    // An object only one run has.
    GetServerGame().CreateServerBattle(41, 0, 1, 0, 0, 0, 0, 1, 0);
    const std::vector<sServerStateField> e = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
    EXPECT_FALSE(cServerStateHash::FirstDifference(d, e).empty());
}

// A battle's grid is part of its state: a changed cell names its row.
TEST_F(ServerTest, ABattlesGridCellsAreInTheStateHash)
{
    ResetServerGame();
    cServerBattle* battle = GetServerGame().CreateServerBattle(40, 0, 77, 0, 0, 0, 0, 1, 0);
    battle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    const std::vector<sServerStateField> a = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
    battle->GetBattleGrid()->SetCellFlags({3, 9}, {4, 10}, BATTLE_CELL_BLOCKED, 0, false);
    const std::vector<sServerStateField> b = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
    EXPECT_TRUE(cServerStateHash::FirstDifference(a, b).starts_with("battle 40 grid row 9: "))
        << cServerStateHash::FirstDifference(a, b);
    battle->GetBattleGrid()->SetCellFlags({3, 9}, {4, 10}, 0, BATTLE_CELL_BLOCKED, false);
    battle->GetBattleGrid()->AddCellHeight({63, 63}, {64, 64}, 1);
    const std::vector<sServerStateField> c = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
    EXPECT_TRUE(cServerStateHash::FirstDifference(a, c).starts_with("battle 40 grid row 63: "))
        << cServerStateHash::FirstDifference(a, c);
}
