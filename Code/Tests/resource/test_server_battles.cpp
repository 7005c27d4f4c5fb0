// The server game's list of tactical battles: newest first, found by ID,
// destroyed by their callers, and a battle ended while the tick walks the list
// is unlinked and deleted after the walk.
#include <gtest/gtest.h>

#include "ServerFixture.h"

using servertest::Calls;

namespace
{
// Follows m_pNext from the head, so the result gives the order of the list as well as its members,
// and an empty list gives an empty vector.
std::vector<int32_t> BattleIDs()
{
    std::vector<int32_t> ids;
    for (const cServerBattle* p = GetServerGame().GetFirstServerBattle(); p; p = p->m_pNext)
        ids.push_back(p->m_iBattleID);
    return ids;
}
}  // namespace

TEST_F(ServerTest, BattlesAreCreatedAtTheHeadFoundByIDAndDestroyed)
{
    cServerGame& server = GetServerGame();
    // Of these arguments the test checks the ID (4), the start tick (30), the seed (100), the
    // attacker's player (sixth, 2) and the defender's (eighth, 3).
    cServerBattle* a = server.CreateServerBattle(4, 30, 100, 0, 0, 2, 0, 3, 0);
    cServerBattle* b = server.CreateServerBattle(9, 31, 100, 0, 0, 5, 0, 6, 0);
    EXPECT_EQ(BattleIDs(), (std::vector<int32_t>{9, 4}));
    EXPECT_EQ(server.GetServerBattle(4), a);
    EXPECT_EQ(server.GetServerBattle(5), nullptr);
    EXPECT_EQ(a->m_iStartTick, 30);
    EXPECT_EQ(a->m_iAttackerPlayerID, 2);
    EXPECT_EQ(a->m_iDefenderPlayerID, 3);
    // Seeded with seed + 2: both draw the same sequence as a generator at 102.
    RandomGenerator expected(102);
    EXPECT_EQ(a->m_Random.Next(1000), expected.Next(1000));
    // b has drawn nothing yet, so its state still shows the starting value, 100 + 2 = 102.
    EXPECT_EQ(b->m_Random.GetState(), 102);

    server.DestroyServerBattle(a);
    EXPECT_EQ(BattleIDs(), (std::vector<int32_t>{9}));
    // A battle the list does not hold is left alone, and null is ignored.
    cServerBattle stranger(1, 0, 0, 0, 1);
    server.DestroyServerBattle(&stranger);
    server.DestroyServerBattle(nullptr);
    EXPECT_EQ(BattleIDs(), (std::vector<int32_t>{9}));

    // Each field gets a value other than the one expected after the reset, so a field that Reset()
    // skipped would fail below.
    server.m_iTick = 5;
    server.m_iWinner = server.m_iVictoryCandidate = 1;
    server.m_iClientAllowedTick = server.m_iServerAllowedTick = 9;
    server.Reset();
    EXPECT_EQ(server.GetFirstServerBattle(), nullptr);
    EXPECT_EQ(server.m_iTick + server.m_iClientAllowedTick + server.m_iServerAllowedTick, 0);
    EXPECT_EQ(server.m_iWinner, -1);
    EXPECT_EQ(server.m_iVictoryCandidate, -1);
}

TEST_F(ServerTest, ABattleEndedDuringTheWalkIsDeletedAfterItAndTheOthersStillTick)
{
    struct Case
    {
        const char* name;
        int32_t ender;     // the battle whose tick ends a battle
        int32_t ended;     // the battle it ends
        Calls ticks;       // the battles ticked (newest first: 3, 2, 1)
        std::vector<int32_t> left;
    };
    // In the third case battle 3 ends battle 2 before the walk reaches it, so 2 is never ticked,
    // yet the walk still gets to 1. In the fourth, 3 has had its tick by the time 1 ends it.
    const Case cases[] = {
        {"a battle ends itself", 2, 2, {"battle 3", "battle 2", "battle 1"}, {3, 1}},
        {"the head ends itself", 3, 3, {"battle 3", "battle 2", "battle 1"}, {2, 1}},
        {"a battle ends the next one", 3, 2, {"battle 3", "battle 1"}, {3, 1}},
        {"a battle ends one already ticked", 1, 3, {"battle 3", "battle 2", "battle 1"}, {2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for every case, since the checks compare the whole list and all
        // battle ticks. The framework's own TearDown then pairs with the last SetUp here.
        TearDown();
        SetUp();
        servertest::RecordingBattle* battles[4] = {};
        // New battles go to the head, so adding 1, 2, 3 gives the walk 3, 2, 1. Slot 0 stays null
        // so that the index is the ID.
        for (int32_t id = 1; id <= 3; ++id)
            battles[id] = static_cast<servertest::RecordingBattle*>(
                GetServerGame().AddServerBattle(std::make_unique<servertest::RecordingBattle>(m_Calls, id)));
        battles[c.ender]->pDestroy = battles[c.ended];
        m_Script.m_bSimulationPaused = false;
        gGame.m_uFlags = GAME_FLAG_BATTLE_ONLY;

        GetServerGame().ServerTick();

        Calls ticks;
        // A server tick may record other calls too, so only the battle ticks are kept, in their
        // order.
        for (const std::string& s : m_Calls)
            if (s.starts_with("battle "))
                ticks.push_back(s);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(BattleIDs(), c.left);
        EXPECT_EQ(GetServerGame().GetServerBattle(c.ended), nullptr);
    }
}

TEST_F(ServerTest, ABattleOnlyTickThatEndsItsBattleDeletesItOnce)
{
    auto* battle = static_cast<servertest::RecordingBattle*>(
        GetServerGame().AddServerBattle(std::make_unique<servertest::RecordingBattle>(m_Calls, 0)));
    battle->pDestroy = battle;
    GetServerGame().TickBattle(0);
    EXPECT_EQ(GetServerGame().GetFirstServerBattle(), nullptr);
    // The battle is gone by now: this tick records no second call, but still counts, which makes
    // m_iTick 2.
    GetServerGame().TickBattle(0);
    EXPECT_EQ(m_Calls, (Calls{"battle 0"}));
    EXPECT_EQ(GetServerGame().m_iTick, 2);
}

TEST(ServerGame, TheProcesssRegistriesStayReachableWhateverOtherServerGamesCome)
{
    // Taken before the other server game exists. The inner scope ends before the checks, so they
    // cover both its construction and its destruction.
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    {
        cServerGame other;
        other.CreateServerBattle(1, 0, 0, 0, 0, 0, 0, 1, 0);
    }
    EXPECT_EQ(g_pServerArmyList, &level.m_Armies);
    EXPECT_EQ(g_pServerParcelTable, &level.m_Parcels);
    EXPECT_EQ(g_pResourceBattleSystem, level.m_pBattleSystem.get());
}
