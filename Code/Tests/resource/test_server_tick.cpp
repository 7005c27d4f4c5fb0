// One server tick against recording fakes of everything it calls: the order
// of the tick and of the resource-level update in each state of a game, and
// how the end-of-game test decides the winner.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "interface/cUIMessageSystem.h"

using servertest::Calls;

namespace
{
Calls Join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// House 0 is played by a person, house 1 by the computer.
const Calls kTickStart = {"world", "paused?", "messages ServerTick"};
const Calls kKingdomStart = {"homeless vassals", "parcels clear occupation", "house 0 vassal balance",
                             "house 1 vassal balance", "armies mark parcels", "agreements", "parcels liberation"};
const Calls kCombats = {"combats"};
const Calls kMoving = {"armies", "ships", "ransom", "parcels", "cultivation 1"};
const Calls kComputerHouse = {"house 1 AI"};
const Calls kKingdomEnd = {"mercenaries", "christianity", "house 0 special vassals", "house 1 special vassals",
                           "house 0 food", "house 1 food", "house 0 replenish",
                           "house 1 replenish", "armies size"};
const Calls kBattle = {"battle 7"};

struct TickCase
{
    const char* name;
    uint32_t flags;      // game flags
    bool paused;         // the script interface holds the simulation
    int32_t winner;      // already decided for this house, -1 undecided
    int32_t goalWinner;  // the goals name this house the winner this tick
    Calls calls;
    int32_t tickAfter;   // m_iTick after the tick (it was 0)
    int32_t winnerAfter;
    int32_t uiTicks;     // the on-screen messages' update ran
};
}  // namespace

TEST_F(ServerTest, OneTickRunsItsStepsInOrderForEveryStateOfTheGame)
{
    const TickCase cases[] = {
        {"undecided", 0, false, -1, -1,
         Join({kTickStart, kKingdomStart, kCombats, kMoving, kComputerHouse, kKingdomEnd, kBattle}), 1, -1, 1},
        {"paused by the script interface", 0, true, -1, -1, {"world", "paused?"}, 0, -1, 0},
        {"decided", 0, false, 0, -1, Join({kTickStart, kBattle}), 1, 0, 0},
        {"battle-only", GAME_FLAG_BATTLE_ONLY, false, -1, -1, Join({kTickStart, kCombats, kBattle}), 1, -1, 1},
        {"decided battle-only", GAME_FLAG_BATTLE_ONLY, false, 1, -1, Join({kTickStart, kBattle}), 1, 1, 0},
        {"no computer house acts", GAME_FLAG_NO_AI, false, -1, -1,
         Join({kTickStart, kKingdomStart, kCombats, kMoving, kKingdomEnd, kBattle}), 1, -1, 1},
        {"a winner", 0, false, -1, 1,
         Join({kTickStart, kKingdomStart, kCombats, kMoving, kComputerHouse, kKingdomEnd, {"GameEnd 1 0"}, kBattle}),
         1, 1, 1},
    };
    for (const TickCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddHouse(false);
        AddHouse(true);
        auto* battle = new servertest::RecordingBattle(m_Calls, 7);
        GetServerGame().AddServerBattle(std::unique_ptr<cServerBattle>(battle));
        gGame.m_uFlags = c.flags;
        m_Script.m_bSimulationPaused = c.paused;
        GetServerGame().m_iWinner = c.winner;
        m_Goals.iWinner = c.goalWinner;
        gGame.m_User.m_bBattleRequestPending = 1;
        // A message waiting before the tick is on screen after an update of the messages.
        cUIMessageSystem::Get().Clear();
        cUIMessageSystem::Get().PostUIMessage(u"waiting", false);

        GetServerGame().ServerTick();

        EXPECT_EQ(m_Calls, c.calls);
        EXPECT_EQ(GetServerGame().m_iTick, c.tickAfter);
        EXPECT_EQ(GetServerGame().m_iWinner, c.winnerAfter);
        EXPECT_EQ(gGame.m_User.m_bBattleRequestPending, 0) << "the latch is cleared by every tick";
        EXPECT_EQ(m_World.m_iTickCount, 1);
        EXPECT_FLOAT_EQ(float(m_World.m_dTime), float(1.0 / 15.0));
        EXPECT_EQ(int32_t(cUIMessageSystem::Get().GetShown().size()), c.uiTicks);
        cUIMessageSystem::Get().Clear();
        // The game's service tick runs whenever the simulation does, also once decided.
        EXPECT_EQ(gGame.m_bServiced, !c.paused);
        EXPECT_EQ(GetServerGame().m_iVictoryCandidate, -1) << "single player asks no house";
    }
}

TEST_F(ServerTest, AWinnerIsVictoriousTheOthersAreOutAndTheKingdomStops)
{
    AddHouse(false);
    AddHouse(true);
    AddHouse(true);
    m_Goals.iWinner = 2;
    GetServerGame().ServerTick();
    ASSERT_EQ(GetServerGame().m_iWinner, 2);
    EXPECT_EQ(gGame.m_PlayerList.GetPlayer(2)->m_uFlags & cPlayer::FLAG_VICTORIOUS, cPlayer::FLAG_VICTORIOUS);
    EXPECT_EQ(gGame.m_PlayerList.GetPlayer(2)->GetEndTime(), 0.0);
    EXPECT_FALSE(gGame.m_PlayerList.GetPlayer(0)->IsInGame());
    EXPECT_FALSE(gGame.m_PlayerList.GetPlayer(1)->IsInGame());

    // The next ticks run only the world, the service tick and the counter.
    m_Calls.clear();
    GetServerGame().ServerTick();
    GetServerGame().ServerTick();
    EXPECT_EQ(m_Calls, Join({kTickStart, kTickStart}));
    EXPECT_EQ(GetServerGame().m_iTick, 3);
    EXPECT_EQ(GetServerGame().m_iWinner, 2);
}

namespace
{
struct EndCase
{
    const char* name;
    bool computer[3];     // the houses' control
    bool out[3];          // put out of the game before the tick
    int32_t candidate;    // the victory candidate before the tick
    Calls messages;       // the end-of-game messages of the tick
    int32_t winner;
    int32_t candidateAfter;
};
}  // namespace

TEST_F(ServerTest, AMultiplayerGameAsksItsLastHumanHouseAndEndsWhenOneHouseIsLeft)
{
    const EndCase cases[] = {
        {"two human houses: nobody is asked", {false, false, true}, {}, -1, {}, -1, -1},
        {"the last human house is asked", {false, true, true}, {}, -1, {"Callback53 0"}, -1, 0},
        {"asked and not yet answered: nothing more", {false, true, true}, {}, 0, {}, -1, 0},
        {"only one house is left: it wins", {false, true, true}, {false, true, true}, 0, {"GameEnd 0 2"}, 0, 0},
        {"the asked house was handed to the computer", {true, true, true}, {}, 0, {"GameEnd 0 2"}, 0, 0},
        {"the asked house left the game", {false, true, true}, {true, false, false}, 0, {"GameEnd 1 2"}, 1, 0},
    };
    for (const EndCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Messages().bMultiplayer = true;
        for (int i = 0; i < 3; ++i)
        {
            cPlayer* p = AddHouse(c.computer[i]);
            if (c.out[i])
                p->SetDefeated();
        }
        GetServerGame().m_iVictoryCandidate = c.candidate;

        GetServerGame().ServerTick();

        Calls messages;
        for (const std::string& s : m_Calls)
            if (s.starts_with("GameEnd") || s.starts_with("Callback53"))
                messages.push_back(s);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(GetServerGame().m_iWinner, c.winner);
        EXPECT_EQ(GetServerGame().m_iVictoryCandidate, c.candidateAfter);
        if (c.winner != -1)
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(gGame.m_PlayerList.GetPlayer(i)->IsInGame(), i == c.winner) << "house " << i;
            EXPECT_TRUE(gGame.m_PlayerList.GetPlayer(c.winner)->m_uFlags & cPlayer::FLAG_VICTORIOUS);
        }
    }
}

TEST_F(ServerTest, TheShellsOtherTicksCountAndTickOnlyTheirPart)
{
    auto* battle = new servertest::RecordingBattle(m_Calls, 7);
    GetServerGame().AddServerBattle(std::unique_ptr<cServerBattle>(battle));
    GetServerGame().AddServerBattle(std::make_unique<servertest::RecordingBattle>(m_Calls, 8));
    gGame.m_uFlags = GAME_FLAG_BATTLE_ONLY;

    GetServerGame().TickBattle(7);
    GetServerGame().TickBattle(99);   // no such battle: only the counter
    GetServerGame().ClientTick();
    EXPECT_EQ(m_Calls, (Calls{"battle 7", "messages ServerTick", "combats"}));
    EXPECT_EQ(GetServerGame().m_iTick, 3);
    EXPECT_EQ(m_World.m_iTickCount, 0) << "only the server tick runs the world";
}
