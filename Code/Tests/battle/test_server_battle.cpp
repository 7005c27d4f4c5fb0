// The tactical battle's tick: waiting, control events, the grace periods that
// keep the battle AI off a side a player commands, the AI of computer sides,
// giving up, the winner, the loser and the records the battle keeps.
#include <gtest/gtest.h>
#include "BattleCompanies.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/cBattleBehaviorManager.h"
#include "battle/cBattleControlEventQueue.h"
#include "battle/cBattleTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cBattleCombatTuning.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleForces.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "editors/cMapEditor.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/GameOperatorTable.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kTPS = cServerGame::kTicksPerSecond;
// Both values are indices into the global player list, so they hold only as long as SetUp adds the
// players in this order.
constexpr int32_t kHuman = 0;
constexpr int32_t kComputer = 1;

// Player 2 is a second computer player. He serves as the opponent in battles without a human side,
// and as an outsider in battles between players 0 and 1.
class ServerBattleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global. Players left in it by another suite would shift the indices that
        // kHuman and kComputer rely on.
        GetPlayerList().Clear();
        // Player 0 is commanded by the user, 1 by the computer.
        for (int32_t i = 0; i < 3; ++i)
            GetPlayerList().Add();
        GetPlayerList().GetPlayer(kComputer)->SetComputerControlled();
        GetPlayerList().GetPlayer(2)->SetComputerControlled();
        At(0);
    }
    // Runs after a failed ASSERT as well, so a case that changes the scenario type, the tutorial
    // flag or the battle tuning need not restore them itself.
    void TearDown() override
    {
        GetPlayerList().Clear();
        GetServerGame().m_iTick = 0;
        gScenarioType = eScenarioType_Resource;
        gbBattleTutorial = 0;
        g_BattleTuning = cBattleTuning();
    }
    static void At(int32_t tick) { GetServerGame().m_iTick = tick; }
    // Ticks the battle on every tick from the current one up to the given one.
    static void RunTo(cServerBattle& b, int32_t tick)
    {
        // The current tick is included, so consecutive calls repeat the tick between them:
        // RunTo(b, 5) followed by RunTo(b, 6) ticks 5 a second time and then 6. A target below the
        // current tick runs nothing, which is why cases with several battles go back with At(0)
        // first.
        for (int32_t t = GetServerGame().m_iTick; t <= tick; ++t)
        {
            // Tick takes no argument and goes by the global tick, so the tick has to be written
            // before the call.
            At(t);
            b.Tick();
        }
    }
    // The men are only a number here: no unit objects are made and nothing is registered with the
    // battle for them. A case that needs real units must create them and keep their number in line
    // with men itself.
    static cServerBattleCompany* Company(cServerBattle& b, int32_t player, int32_t basicType = 0, int32_t men = 5)
    {
        cServerBattleCompany* c = b.AddCompany(player);
        c->m_iUnitCount = men;
        c->m_iBasicType = basicType;
        return c;
    }
};
}  // namespace

TEST_F(ServerBattleTest, TheCompanyListIsNewestFirst)
{
    // The first argument is the battle's ID, the second its start tick, and the last two are the
    // players of its two sides.
    cServerBattle b(1, 20, 5, kHuman, kComputer);
    cServerBattleCompany* first = Company(b, kHuman);
    cServerBattleCompany* second = Company(b, kComputer);
    cServerBattleCompany* third = Company(b, kHuman);
    ASSERT_EQ(b.GetCompanies().size(), 3u);
    EXPECT_EQ(b.GetCompanies()[0].get(), third);
    EXPECT_EQ(b.GetCompanies()[2].get(), first);
    // The m_pNextCompany chain has to give the same newest-first order as the vector, ending in
    // null at the oldest company.
    EXPECT_EQ(third->m_pNextCompany, second);
    EXPECT_EQ(second->m_pNextCompany, first);
    EXPECT_EQ(first->m_pNextCompany, nullptr);
}

TEST_F(ServerBattleTest, NothingHappensBeforeTheStartTick)
{
    cServerBattle b(1, 20, 5, kHuman, kComputer);
    Company(b, kHuman);
    // Stamped for tick 3, long before the start at 20, so the event is already overdue when the
    // battle first runs.
    b.QueueWithdrawal(kHuman, 3);
    // The state of the random generator is compared after the waiting ticks. A draw made while
    // waiting would shift every later random result of the battle.
    const uint32_t seed = uint32_t(b.m_Random.GetState());
    // Ticks 0 to 19, which is twenty calls of Tick that must all leave the counters at 0.
    RunTo(b, 19);
    EXPECT_EQ(b.m_iTicksSinceStatistics, 0);
    EXPECT_EQ(b.m_iTicksRun, 0);
    EXPECT_FALSE(b.m_bStarted);
    EXPECT_EQ(b.GetControlEvents().size(), 1u) << "the event waits for the start";
    EXPECT_EQ(b.m_iWinner, -1);
    EXPECT_EQ(uint32_t(b.m_Random.GetState()), seed);
    At(20);
    b.Tick();
    EXPECT_EQ(b.m_iTicksSinceStatistics, 1);
    EXPECT_TRUE(b.m_bStarted);
    EXPECT_EQ(b.m_iLoser, kHuman) << "the overdue withdrawal applies on the first running tick";
}

TEST_F(ServerBattleTest, TheMessageLogHasTheTickLinesOnlyUnderTheCombatDebugFlag)
{
    // The main log is shared by the whole program, and this case opens and closes it itself, so it
    // must not be in use already.
    ASSERT_FALSE(gGame.m_MainLog.IsOpen());
    const uint32_t flags = gGame.m_uFlags;
    const std::string savedInstall = cFileSystem::InstallFolder();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "server_battle_log";
    std::filesystem::create_directories(folder);
    // The log is opened by a bare file name, so the install folder points to a temporary folder
    // for the length of this case and is put back at the end.
    cFileSystem::SetInstallFolder(folder.string());
    for (const bool debug : {false, true})
    {
        SCOPED_TRACE(debug ? "debug" : "plain");
        // The flag is cleared explicitly in the plain run, so the result does not depend on the
        // flags the program started with.
        gGame.m_uFlags = debug ? flags | GAME_FLAG_DEBUG_COMBAT : flags & ~uint32_t(GAME_FLAG_DEBUG_COMBAT);
        gGame.m_MainLog.Open(u"main_log.txt");
        ASSERT_TRUE(gGame.m_MainLog.IsOpen());
        At(0);
        // With a start tick of 1, the RunTo below calls Tick four times (0 to 3), but tick 0 comes
        // before the start. That leaves three tick lines under the debug flag.
        cServerBattle b(6, 1, 5, kComputer, 2);
        Company(b, kComputer);
        Company(b, 2);
        RunTo(b, 3);
        // Closed before reading, so that everything written is in the file.
        gGame.m_MainLog.Close();
        std::string log;
        if (FILE* f = OsFileOpen(u"main_log.txt", u"rb"))
        {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
                log.append(buffer, n);
            std::fclose(f);
        }
        int32_t lines = 0;
        for (size_t at = log.find("ticking on global tick"); at != std::string::npos;
             at = log.find("ticking on global tick", at + 1))
            ++lines;
        EXPECT_EQ(lines, debug ? 3 : 0);
        EXPECT_EQ(log.find("cServerBattle #6 - ticking on global tick 3\n") != std::string::npos, debug);
        // The line for an added company does not depend on the debug flag and is expected in both
        // runs.
        EXPECT_NE(log.find("cServerBattle #6 - adding company 1\n"), std::string::npos);
    }
    gGame.m_uFlags = flags;
    cFileSystem::SetInstallFolder(savedInstall);
    std::filesystem::remove_all(folder);
}

TEST_F(ServerBattleTest, ControlEventQueueKeepsItsOrderAndOneEventPerRequest)
{
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    // Requests as (kind, player, tick); the same request twice is one event.
    b.QueuePlayerPresence(2, true, 15);
    // Six requests are queued out of order in all. The withdrawal of player 1 at tick 12 is asked
    // for twice, so five events remain.
    b.QueueSurrender(1, 12);
    b.QueueWithdrawal(1, 12);
    b.QueueWithdrawal(1, 12);
    b.QueueWithdrawal(0, 12);
    b.QueuePlayerPresence(2, false, 11);
    std::vector<std::string> order;
    for (const auto& e : b.GetControlEvents())
        order.push_back(std::to_string(e.kind) + "/" + std::to_string(e.player) + "@" + std::to_string(e.tick));
    // Events are sorted by tick, then kind, then player. At tick 12 the withdrawals (kind 0) of
    // players 0 and 1 come before the surrender (kind 1), although the surrender was queued first.
    // Entering is kind 2 and leaving is kind 3.
    EXPECT_EQ(order, (std::vector<std::string>{"3/2@11", "0/0@12", "0/1@12", "1/1@12", "2/2@15"}));
    // The list is linked both ways and pops from the front.
    const cBattleControlEventQueue& q = b.GetControlEventQueue();
    // Going back from the tail and forward again must return to the tail, which fails if an
    // insertion in the middle sets only one of the two links.
    EXPECT_EQ(q.GetTail()->m_pPrev->m_pNext, q.GetTail());
    EXPECT_EQ(q.GetHead()->m_pPrev, nullptr);
    EXPECT_EQ(q.Count(), 5);
}

TEST_F(ServerBattleTest, AnEventWhoseTickHasPassedAppliesOnTheNextTick)
{
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    Company(b, kHuman);
    Company(b, kComputer);
    RunTo(b, 5);
    b.QueueWithdrawal(kComputer, 4);   // stamped for a tick already run
    // Queueing alone changes nothing, even for an overdue event; it takes a Tick to apply it.
    EXPECT_EQ(b.m_iWinner, -1);
    // Tick 5 runs once more before tick 6, so the withdrawal can apply in either of the two calls.
    RunTo(b, 6);
    EXPECT_EQ(b.m_iLoser, kComputer);
    EXPECT_EQ(b.m_iWinner, kHuman);
    EXPECT_EQ(b.m_iConcedingPlayer, kComputer);
}

TEST_F(ServerBattleTest, AIStartsAtOnceForComputerSidesAndAfterTheGracePeriodWithAHumanSide)
{
    // Only computer sides: their AIs start on the first tick.
    cServerBattle ai(1, 10, 5, kComputer, 2);
    Company(ai, kComputer);
    Company(ai, 2);
    RunTo(ai, 10);
    EXPECT_NE(ai.GetBehaviorManager(kComputer), nullptr);
    EXPECT_NE(ai.GetBehaviorManager(2), nullptr);
    // An end tick of -1 means that no grace period is running.
    EXPECT_EQ(ai.GetGracePeriodEndTick(), -1);
    EXPECT_EQ(ai.GetBehaviorManager(2)->GetBattleBehavior()->GetName(), "Battle");

    // A human side: 30 s (450 ticks) after the start tick.
    cServerBattle b(2, 10, 5, kHuman, kComputer);
    Company(b, kHuman);
    Company(b, kComputer);
    // The battle above left the global tick at 10. Going back to 0 lets this one pass through its
    // waiting ticks before its own start at 10.
    At(0);
    RunTo(b, 10);
    EXPECT_EQ(b.GetGracePeriodEndTick(), 10 + 30 * kTPS);
    EXPECT_EQ(b.GetBehaviorManager(kComputer), nullptr);
    // The grace period ends at 10 + 450 = 460. Tick 459 must still leave the computer side without
    // a manager, and tick 460 must create it.
    RunTo(b, 10 + 30 * kTPS - 1);
    EXPECT_EQ(b.GetBehaviorManager(kComputer), nullptr);
    RunTo(b, 10 + 30 * kTPS);
    EXPECT_NE(b.GetBehaviorManager(kComputer), nullptr);
    EXPECT_NE(b.GetBehaviorManager(kHuman), nullptr) << "the absent human side is left to the AI";
    EXPECT_EQ(b.GetGracePeriodEndTick(), -1);
    EXPECT_FALSE(b.IsFirstGracePeriodPending());
}

TEST_F(ServerBattleTest, PlayersEnteringAndLeavingMoveTheEndOfTheGracePeriod)
{
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    // Companies without men: a side's AI would give up at its first think.
    b.SetAIDisabled(true);
    Company(b, kHuman);
    Company(b, kComputer);
    RunTo(b, 100);
    // The human side enters during the first grace period: the end moves to
    // 30 s after the entry, and only the first grace period moves so.
    b.QueuePlayerPresence(kHuman, true, 110);
    RunTo(b, 110);
    EXPECT_TRUE(b.IsPlayerPresent(kHuman));
    // The end moves from 450 to 110 + 450 = 560. The second entry at 120 must not push it on to
    // 570.
    EXPECT_EQ(b.GetGracePeriodEndTick(), 110 + 30 * kTPS);
    b.QueuePlayerPresence(kHuman, true, 120);
    RunTo(b, 120);
    EXPECT_EQ(b.GetGracePeriodEndTick(), 110 + 30 * kTPS);
    RunTo(b, 110 + 30 * kTPS);
    EXPECT_NE(b.GetBehaviorManager(kComputer), nullptr);
    EXPECT_EQ(b.GetBehaviorManager(kHuman), nullptr) << "a present player keeps his side";

    // Leaving starts a new grace period, after which the AI takes the side;
    // entering again takes it back from the AI.
    const int32_t left = GetServerGame().m_iTick + 10;
    b.OnPlayerLeftBattle(kHuman);
    RunTo(b, left);
    EXPECT_FALSE(b.IsPlayerPresent(kHuman));
    EXPECT_EQ(b.GetGracePeriodEndTick(), left + 30 * kTPS);
    RunTo(b, left + 30 * kTPS);
    ASSERT_NE(b.GetBehaviorManager(kHuman), nullptr);
    // Set by hand to show that taking the side back from the AI also clears this flag on the
    // side's companies, besides removing the manager.
    InAddOrder(b)[0]->m_bWaitForBattalion = true;
    b.QueuePlayerPresence(kHuman, true, left + 30 * kTPS + 1);
    RunTo(b, left + 30 * kTPS + 1);
    EXPECT_EQ(b.GetBehaviorManager(kHuman), nullptr);
    EXPECT_FALSE(InAddOrder(b)[0]->m_bWaitForBattalion);

    // Back from a saved game: only the sides a player commands are present.
    cServerBattle loaded(2, 0, 5, kHuman, kComputer);
    loaded.MarkHumanSidesPresent();
    EXPECT_TRUE(loaded.IsPlayerPresent(kHuman));
    EXPECT_FALSE(loaded.IsPlayerPresent(kComputer));

    // A player who is neither side only changes his presence flag.
    b.QueuePlayerPresence(2, false, left + 30 * kTPS + 2);
    RunTo(b, left + 30 * kTPS + 2);
    EXPECT_EQ(b.GetGracePeriodEndTick(), -1);
}

TEST_F(ServerBattleTest, AnAttackOrderEndsTheGracePeriodAndAMoveDoesNot)
{
    struct sCase
    {
        const char* name;
        cServerBattleOrder* order;
        bool ends;
    };
    // The three orders live on the stack and are only lent to OnOrderGiven, which must not delete
    // them.
    cServerBattleOrderMove move;
    cServerBattleOrderAttackCompany attackCompany;
    cServerBattleOrderAttackObject attackObject;
    for (const sCase& c : {sCase{"move", &move, false}, sCase{"attack company", &attackCompany, true},
                           sCase{"attack object", &attackObject, true}})
    {
        SCOPED_TRACE(c.name);
        // Each case builds a new battle that starts at tick 0, while the case before it left the
        // global tick at 5.
        At(0);
        cServerBattle b(1, 0, 5, kHuman, kComputer);
        Company(b, kHuman);
        Company(b, kComputer);
        RunTo(b, 5);
        ASSERT_NE(b.GetGracePeriodEndTick(), -1);
        b.OnOrderGiven(kHuman, c.order);
        // An attack order ends the period inside OnOrderGiven: the end tick is -1 and the computer
        // side has its manager without another Tick.
        EXPECT_EQ(b.GetGracePeriodEndTick() == -1, c.ends);
        EXPECT_EQ(b.GetBehaviorManager(kComputer) != nullptr, c.ends);
        EXPECT_EQ(b.IsFirstGracePeriodPending(), !c.ends);
        // The human side gets no manager in any of the cases, although no entry was queued for
        // him. When the period simply runs out, an absent human side is handed to the AI instead.
        EXPECT_EQ(b.GetBehaviorManager(kHuman), nullptr);
    }
}

// A company counts for its owner only while it is still fighting, has men and is not a siege
// tower. Once a single owner has such companies he wins, and the other side becomes the loser on
// the same tick.
TEST_F(ServerBattleTest, TheLastOwnerWithFightingCompaniesWins)
{
    struct sCase
    {
        const char* name;
        int32_t state, men, basicType;   // the computer's only company
        int32_t winner;
    };
    // A winner of -1 means the battle is undecided. Cavalry (type 4) keeps its owner in the
    // battle, while a siege tower (type 7) with the same five men does not.
    for (const sCase& c : {sCase{"still fighting", 0, 5, 0, -1}, sCase{"withdrawing", 9, 5, 0, kHuman},
                           sCase{"surrendered", 10, 5, 0, kHuman}, sCase{"empty", 0, 0, 0, kHuman},
                           sCase{"siege tower", 0, 5, 7, kHuman}, sCase{"cavalry", 0, 5, 4, -1}})
    {
        SCOPED_TRACE(c.name);
        At(0);
        cServerBattle b(1, 0, 5, kHuman, kComputer);
        Company(b, kHuman);
        cServerBattleCompany* other = Company(b, kComputer, c.basicType, c.men);
        other->m_iState = c.state;
        b.Tick();
        EXPECT_EQ(b.m_iWinner, c.winner);
        EXPECT_EQ(b.m_iLoser, c.winner == -1 ? -1 : kComputer);
    }
}

// Applies to a computer besieger only. Types 3 and 4 are cavalry, and a single company of foot
// (type 0) among them is enough to keep the side in the field.
TEST_F(ServerBattleTest, AComputerBesiegerLeftWithOnlyCavalryWithdraws)
{
    struct sCase
    {
        const char* name;
        int32_t besieger;
        std::vector<int32_t> types;   // the besieger's fighting companies
        bool withdraws;
    };
    for (const sCase& c : {sCase{"all cavalry", kComputer, {3, 4}, true},
                           sCase{"cavalry and foot", kComputer, {3, 0}, false},
                           sCase{"a human besieger", kHuman, {3, 4}, false}})
    {
        SCOPED_TRACE(c.name);
        At(0);
        const int32_t owner = c.besieger == kHuman ? kComputer : kHuman;
        cServerBattle b(1, 0, 5, c.besieger, owner);
        // Naming one side as castle owner makes the other the besieger; the constructor arguments
        // alone do not say that there is a castle.
        b.m_iCastleOwner = owner;
        Company(b, owner);
        for (const int32_t t : c.types)
            Company(b, c.besieger, t);
        b.Tick();
        EXPECT_EQ(b.m_iLoser == c.besieger, c.withdraws);
        if (c.withdraws)
        {
            EXPECT_EQ(b.m_iWinner, owner);
            // The owner's company was added first, so index 1 is the besieger's first company.
            EXPECT_EQ(InAddOrder(b)[1]->m_iState, cServerBattleCompany::STATE_WITHDRAWN);
        }
    }
}

TEST_F(ServerBattleTest, TheSiegeTimerCountsFromTheLatestCasualtyOrGracePeriodEnd)
{
    // 40 seconds are 600 ticks, longer than the grace period of 450, so the end of that period
    // falls inside the first count and its restart can be seen.
    g_BattleTuning.m_iSecondsUntilSiegerWithdraws = 40;
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    b.m_iCastleOwner = kComputer;
    // Companies without men: a side's AI would give up at its first think.
    b.SetAIDisabled(true);
    Company(b, kHuman);
    Company(b, kComputer);
    // From the first tick it would end at 600; the grace period ends at 450
    // and restarts the timer, a casualty at 525 restarts it again.
    RunTo(b, 525);
    // The timer restarts directly, without a casualty taking place. It now ends at 525 + 600 =
    // 1125, whereas the restart at tick 450 would have ended it at 1050. An undecided battle at
    // 1124 therefore shows that this restart counted.
    b.RestartSiegeTimer();
    RunTo(b, 525 + 40 * kTPS - 1);
    EXPECT_EQ(b.m_iWinner, -1);
    RunTo(b, 525 + 40 * kTPS);
    EXPECT_EQ(b.m_iLoser, kHuman);
    EXPECT_EQ(InAddOrder(b)[0]->m_iState, cServerBattleCompany::STATE_WITHDRAWN);
}

TEST_F(ServerBattleTest, ConcedeWritesWinnerAndLoserOnce)
{
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    b.m_iCastleOwner = kComputer;
    Company(b, kHuman);
    cServerBattleCompany* given = Company(b, kComputer);
    cServerBattleCompany* fled = Company(b, kComputer);
    // This company has left before its side concedes. The concession must skip it, so it stays
    // withdrawn while the other company becomes surrendered.
    fled->m_iState = cServerBattleCompany::STATE_WITHDRAWN;
    b.Withdraw(kComputer);   // the castle owner's withdrawal is a surrender
    EXPECT_EQ(given->m_iState, cServerBattleCompany::STATE_SURRENDERED);
    EXPECT_EQ(fled->m_iState, cServerBattleCompany::STATE_WITHDRAWN);
    EXPECT_EQ(b.m_iWinner, kHuman);
    EXPECT_EQ(b.m_iLoser, kComputer);
    // The battle is decided by now. Further concessions, by either route, must not swap winner and
    // loser or change the states of the winner's companies.
    b.Concede(kHuman, cServerBattleCompany::STATE_SURRENDERED);
    b.Withdraw(kHuman);
    EXPECT_EQ(b.m_iWinner, kHuman);
    EXPECT_EQ(b.m_iLoser, kComputer);
    EXPECT_EQ(b.m_iConcedingPlayer, kComputer);
    EXPECT_EQ(InAddOrder(b)[0]->m_iState, cServerBattleCompany::STATE_IDLE) << "as created";
}

TEST_F(ServerBattleTest, ALosingCastleOwnerLosesHisEnginesButNotAnInvulnerableUnit)
{
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    b.m_iCastleOwner = kComputer;
    Company(b, kHuman);
    // Type 5 is a cauldron company, one of the engines lost with the castle. The foot company next
    // to it shows that ordinary soldiers survive the surrender.
    cServerBattleCompany* cauldron = Company(b, kComputer, 5, 2);
    cServerBattleCompany* foot = Company(b, kComputer, 0, 2);
    // Two units of the cauldron company, the newer invulnerable, and one foot soldier.
    auto* plain = new cServerBattleUnit;
    auto* tough = new cServerBattleUnit;
    auto* soldier = new cServerBattleUnit;
    plain->m_pServerCompany = cauldron;
    tough->m_pServerCompany = cauldron;
    soldier->m_pServerCompany = foot;
    for (cServerBattleUnit* o : {plain, tough, soldier})
    {
        o->SetData(new cServerBattleUnitData);
        o->GetUnitData()->SetHitPoints(cFixed::FromInt(10));
        // From here on the battle owns the object, so the case never deletes the units itself.
        b.AddObjectToMasterList(o);
        b.AddUnit(o);
    }
    tough->GetUnitData()->m_iStateFlags |= cServerBattleGameObjectData::STATE_INVULNERABLE;
    // Stamped for the current tick, so the single Tick below applies it and destroys the engines
    // in the same call.
    b.QueueSurrender(kComputer, 0);
    b.Tick();
    EXPECT_EQ(b.m_iLoser, kComputer);
    EXPECT_FALSE(plain->IsAlive());
    EXPECT_EQ(plain->GetUnitData()->m_iDeathCause, 0) << "destroyed as by a melee blow";
    EXPECT_TRUE(tough->IsAlive());
    // The hit points must be untouched, not merely above zero: the invulnerable unit takes no part
    // of the blow.
    EXPECT_EQ(tough->GetUnitData()->m_HitPoints.raw, cFixed::FromInt(10).raw);
    EXPECT_TRUE(soldier->IsAlive());
    // Adding units leaves the count as Company set it, so one death takes it from 2 to 1. The foot
    // company keeps its 2, although only one soldier object exists.
    EXPECT_EQ(cauldron->m_iUnitCount, 1);
    EXPECT_EQ(foot->m_iUnitCount, 2);
}

TEST_F(ServerBattleTest, ABattleTutorialTicksOnAfterItsWinner)
{
    for (const bool tutorial : {false, true})
    {
        SCOPED_TRACE(tutorial ? "tutorial" : "battle scenario");
        At(0);
        gScenarioType = eScenarioType_Battle;
        gbBattleTutorial = tutorial ? 1 : 0;
        cServerBattle b(0, 0, 0, kHuman, kComputer);
        Company(b, kHuman);
        // The battle is decided before its first tick. Outside the tutorial none of the four calls
        // (ticks 0 to 3) counts as run, and in the tutorial all four do.
        b.Concede(kComputer, cServerBattleCompany::STATE_WITHDRAWN);
        RunTo(b, 3);
        EXPECT_EQ(b.m_iTicksRun, tutorial ? 4 : 0);
        EXPECT_EQ(b.m_iWinner, kHuman);
    }
}

TEST_F(ServerBattleTest, AnEmptyBattleScenarioLeavesTheWinnerToItsGoals)
{
    gScenarioType = eScenarioType_Battle;
    // With no companies at all, neither side has anyone fighting. The battle must then stay
    // undecided instead of naming a winner for want of opponents.
    cServerBattle b(0, 0, 0, kHuman, kComputer);
    RunTo(b, 5);
    EXPECT_EQ(b.m_iWinner, -1);
}

TEST_F(ServerBattleTest, ACompanyJoiningAfterTheFirstTickGetsItsTargetingCells)
{
    cServerBattle b(1, 0, 5, kComputer, 2);
    Company(b, kComputer);
    Company(b, 2);
    b.Tick();
    // The counts form a square with one row and one column per company. After the first tick,
    // adding a company has to enlarge it at once, without waiting for another Tick.
    ASSERT_EQ(b.GetTargetingSize(), 2);
    *b.TargetingCell(1, 0) = 7;
    *b.TargetedCount(1) = 3;
    Company(b, 2);
    ASSERT_EQ(b.GetTargetingSize(), 3);
    EXPECT_EQ(*b.TargetingCell(1, 0), 7) << "the counts so far are kept";
    EXPECT_EQ(*b.TargetingCell(2, 1), 0);
    EXPECT_EQ(*b.TargetedCount(1), 3);
    // With three companies the valid indices are 0 to 2. An index beyond them gives null, so
    // callers can test the result.
    EXPECT_EQ(b.TargetingCell(3, 0), nullptr);
}

TEST_F(ServerBattleTest, ObjectRegistriesFindRemoveAndDeleteTheirObjects)
{
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    cServerBattleCompany* c = Company(b, kHuman, 0, 2);
    auto* unit = new cServerBattleUnit;
    unit->m_pServerCompany = c;
    auto* wall = new cServerBattleCastleComponent;
    auto* ladder = new cServerBattleCastleComponent;
    // Both components have a container, so the search below can skip the ladder only because of
    // its kind.
    wall->m_bHasContainer = ladder->m_bHasContainer = true;
    ladder->m_iComponentKind = cServerBattleCastleComponent::kLadder;
    b.AddObjectToMasterList(unit);
    b.AddObjectToMasterList(wall);
    b.AddObjectToMasterList(ladder);
    b.AddUnit(unit);
    b.AddCastleComponent(wall);
    b.AddCastleComponent(ladder);
    EXPECT_EQ(b.GetFirstObject(), ladder) << "newest first";
    EXPECT_EQ(b.FindObject(wall->m_iObjectID), wall);
    EXPECT_EQ(b.FindObject(99), nullptr);
    const float point[3] = {0, 0, 0};
    EXPECT_EQ(b.FindContainerComponentAt(1.0f, point), wall) << "a ladder is passed over";

    // An object counts as under attack when some company is in this state and has it as its order
    // object, so both fields must be set together.
    c->m_iState = cServerBattleCompany::STATE_ATTACKING_OBJECT;
    c->m_pOrderObject = wall;
    EXPECT_TRUE(b.IsObjectUnderAttack(wall));
    EXPECT_FALSE(b.IsObjectUnderAttack(ladder));
    // RemoveObject deletes the wall further down, and the company must not be left pointing to it.
    c->m_pOrderObject = nullptr;

    // The unit is deleted here and its pointer must not be used again. Removal also takes it off
    // the unit list and lowers its company's count from 2 to 1.
    b.RemoveObject(unit);
    EXPECT_EQ(c->m_iUnitCount, 1) << "a standing unit leaves its company";
    EXPECT_EQ(b.GetFirstUnit(), nullptr);
    b.RemoveObject(wall);
    EXPECT_EQ(b.GetFirstCastleComponent(), ladder);
    // Unit and wall are gone from the master list too, so the ladder is its only entry.
    EXPECT_EQ(b.GetFirstObject()->m_pNextObject, nullptr);
    // The ladder goes with the battle.
}

TEST_F(ServerBattleTest, DeploymentZonesUsableByBattleTypeAndSide)
{
    struct sCase
    {
        int32_t type, side;
        std::vector<int32_t> usable;
    };
    // Type 0 opens all eight zones and type 1 the first four. Type 3 opens two of the first four
    // according to the side: side 2 gives zones 2 and 3, side 4 gives zones 0 and 3. A side of 7
    // or a type of 5 opens none.
    for (const sCase& c : {sCase{0, -1, {1, 1, 1, 1, 1, 1, 1, 1}}, sCase{1, -1, {1, 1, 1, 1, 0, 0, 0, 0}},
                           sCase{3, 2, {0, 0, 1, 1, 0, 0, 0, 0}}, sCase{3, 4, {1, 0, 0, 1, 0, 0, 0, 0}},
                           sCase{3, 7, {0, 0, 0, 0, 0, 0, 0, 0}}, sCase{5, -1, {0, 0, 0, 0, 0, 0, 0, 0}}})
    {
        SCOPED_TRACE("type " + std::to_string(c.type) + " side " + std::to_string(c.side));
        cServerBattle b(1, 0, 5, kHuman, kComputer);
        b.SetDeploymentZones(256, 256, c.type, c.side);
        EXPECT_EQ(std::vector<int32_t>(b.m_ZoneUsable, b.m_ZoneUsable + 8), c.usable);
    }
    // The edge zones are 32 cells deep on a 128-wide map, else 64.
    for (const int32_t w : {128, 256})
    {
        cServerBattle b(1, 0, 5, kHuman, kComputer);
        b.SetDeploymentZones(w, 200, 1, -1);
        const float depth = w == 128 ? 32.0f : 64.0f;
        // Zone 0 starts one depth in from the far x edge: 128 - 32 = 96 on the narrow map and 256
        // - 64 = 192 on the wide one. The height is 200 both times, so the width alone picks the
        // depth.
        EXPECT_EQ(b.m_DeploymentZones[0].m_Corners[0][0], float(w) - depth);
        EXPECT_EQ(b.m_DeploymentZones[0].m_Corners[0][1], depth);
        EXPECT_EQ(b.m_DeploymentZones[2].m_Corners[2][1], 200.0f);
        EXPECT_EQ(b.m_DeploymentZones[1].m_Facing[0], -1.0f);
    }
}

namespace
{
// The game's interpreter, counting the errors of each run.
class BattleScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pInterp = CreateGameInterpreter();
        // The hook is the only source of the error count. A script error does not end the test by
        // itself, so each caller has to check the number it gets back.
        m_pInterp->m_ErrorOutputHook = [this](const char16_t*) {
            ++m_iErrors;
            return 1;
        };
    }
    // The script commands write straight into these globals, so all four are set back to their
    // defaults for the cases that follow.
    void TearDown() override
    {
        g_BattleTuning = cBattleTuning();
        g_BattleForcesTuning = cBattleForcesTuning();
        g_ContainerTuning = cContainerTuning();
        g_BattleCombatTuning = cBattleCombatTuning();
    }
    int32_t Run(const char16_t* text)
    {
        // Zeroed for each run, so the result counts this text's errors and not those of earlier
        // calls. The interpreter itself lives on through the whole case.
        m_iErrors = 0;
        m_pInterp->ExecuteString(text);
        return m_iErrors;
    }
    // Runs the staged battle.gs; its errors.
    int32_t RunStagedBattleScript()
    {
        const std::string saved = cFileSystem::InstallFolder();
        // The script is run by its bare name, so the install folder has to point to the stage
        // while it runs. It is restored before returning, whatever the number of errors.
        cFileSystem::SetInstallFolder((std::filesystem::path(GAME_BINARY_DIR) / "stage").string());
        m_iErrors = 0;
        m_pInterp->RunFile(u"battle.gs");
        cFileSystem::SetInstallFolder(saved);
        return m_iErrors;
    }
    std::unique_ptr<GSInterpreter> m_pInterp;
    int32_t m_iErrors = 0;
};
}  // namespace

TEST_F(BattleScriptTest, TheShippedTuningScriptSetsTheBattleTimingsAndTerrainPenalties)
{
    // The script is postfix: each number is pushed first and taken by the command after it, so a
    // missing number would make a command fail or take the wrong operand.
    EXPECT_EQ(Run(u"7.9 SetSecondsUntilSiegerWithdraws 5 SetNumSecondsAfterBattleStartsBeforeAIKicksIn "
                  u"6 SetNumSecondsAfterPlayerEntersBattleBeforeAIKicksIn "
                  u"8 SetNumSecondsAfterPlayerExitsBattleBeforeAIKicksIn 1 SetTerrainMovementPenalty_High "
                  u"0.1 SetTerrainMovementPenalty_Med 0.2 SetTerrainMovementPenalty_Low "
                  u"0.3 SetTerrainMovementPenalty_None"),
              0);
    EXPECT_EQ(g_BattleTuning.m_iSecondsUntilSiegerWithdraws, 7) << "a real is truncated";
    EXPECT_EQ(g_BattleTuning.m_iSecondsBeforeAIAfterStart, 5);
    EXPECT_EQ(g_BattleTuning.m_iSecondsBeforeAIAfterPlayerEnters, 6);
    EXPECT_EQ(g_BattleTuning.m_iSecondsBeforeAIAfterPlayerExits, 8);
    EXPECT_EQ(g_BattleTuning.m_fTerrainPenaltyHigh, 1.0f) << "an integer is converted";
    EXPECT_FLOAT_EQ(g_BattleTuning.m_fTerrainPenaltyNone, 0.3f);
    // Two ways to fail: an operand of the wrong type, and a command with no number before it. Both
    // must report an error and leave the setting alone.
    EXPECT_GT(Run(u"\"x\" SetSecondsUntilSiegerWithdraws"), 0);
    EXPECT_GT(Run(u"SetTerrainMovementPenalty_Low"), 0);
    EXPECT_EQ(g_BattleTuning.m_iSecondsUntilSiegerWithdraws, 7) << "a bad operand keeps the value";
    EXPECT_FLOAT_EQ(g_BattleTuning.m_fTerrainPenaltyLow, 0.2f);

    // The staged battle.gs gives back the defaults.
    EXPECT_EQ(RunStagedBattleScript(), 0);
    // The defaults in the code and the values in battle.gs must agree, so a change to one of them
    // needs the same change in the other.
    const cBattleTuning d;
    EXPECT_EQ(g_BattleTuning.m_iSecondsUntilSiegerWithdraws, d.m_iSecondsUntilSiegerWithdraws);
    EXPECT_EQ(g_BattleTuning.m_iSecondsBeforeAIAfterStart, d.m_iSecondsBeforeAIAfterStart);
    EXPECT_EQ(g_BattleTuning.m_iSecondsBeforeAIAfterPlayerEnters, d.m_iSecondsBeforeAIAfterPlayerEnters);
    EXPECT_EQ(g_BattleTuning.m_iSecondsBeforeAIAfterPlayerExits, d.m_iSecondsBeforeAIAfterPlayerExits);
    // These four fractions are exact in binary, so plain equality works here, unlike for the 0.3
    // and 0.2 above.
    EXPECT_EQ(g_BattleTuning.m_fTerrainPenaltyHigh, 0.75f);
    EXPECT_EQ(g_BattleTuning.m_fTerrainPenaltyMed, 0.5f);
    EXPECT_EQ(g_BattleTuning.m_fTerrainPenaltyLow, 0.25f);
    EXPECT_EQ(g_BattleTuning.m_fTerrainPenaltyNone, 0.0f);
}

TEST_F(BattleScriptTest, TheShippedTuningScriptSetsTheForcesAndCastleSettings)
{
    EXPECT_EQ(Run(u"9 SetKnightBurnDefenseValue 1.5 SetCauldronOffset 7 SetBATTLE_WALL_MELEE_FRONTAGE_PER_LINK "
                  u"50 SetMORALE_TOTAL_LOST_FOR_100_PERCENT_CASUALTIES 4 SetLadderOffset"),
              0);
    EXPECT_EQ(g_BattleForcesTuning.m_iKnightBurnDefense, 9);
    EXPECT_FLOAT_EQ(g_BattleForcesTuning.m_fCauldronOffset, 1.5f);
    EXPECT_EQ(g_BattleForcesTuning.m_iWallMeleeFrontage, 7);
    EXPECT_FLOAT_EQ(g_BattleForcesTuning.m_fMoraleTotalLostFor100PercentCasualties, 50.0f);
    EXPECT_FLOAT_EQ(g_BattleForcesTuning.m_fLadderOffset, 4.0f);
    EXPECT_GT(Run(u"SetWoodGateBurnDefenseValue"), 0);
    EXPECT_EQ(g_BattleForcesTuning.m_iWoodGateBurnDefense, 50) << "a missing operand keeps the value";

    EXPECT_EQ(RunStagedBattleScript(), 0);
    const cBattleForcesTuning d;
    // The fields compared here were changed by the commands above, so they can match the defaults
    // only if the staged script writes each of them again.
    EXPECT_EQ(g_BattleForcesTuning.m_iKnightBurnDefense, d.m_iKnightBurnDefense);
    EXPECT_EQ(g_BattleForcesTuning.m_fCauldronOffset, d.m_fCauldronOffset);
    EXPECT_EQ(g_BattleForcesTuning.m_iWallMeleeFrontage, d.m_iWallMeleeFrontage);
    EXPECT_EQ(g_BattleForcesTuning.m_fMoraleTotalLostFor100PercentCasualties,
              d.m_fMoraleTotalLostFor100PercentCasualties);
    // The shipped castles' walls are a tile long: their ladders stand before
    // the middle.
    EXPECT_EQ(g_BattleForcesTuning.m_fLadderOffset, 9.0f);
}

TEST_F(BattleScriptTest, CreateBattleServerMakesOneEmptyBattleOnAPlainGrid)
{
    cMapEditor& editor = GetMapEditor();
    // The command puts its battle into the global editor. One left over from elsewhere would make
    // the checks below look at the wrong battle.
    ASSERT_EQ(editor.m_pBattle, nullptr);
    EXPECT_EQ(Run(u"createbattleserver createbattleserver"), 0);
    cServerBattle* b = editor.m_pBattle;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetServerGame().GetFirstServerBattle(), b);
    EXPECT_EQ(b->m_pNext, nullptr) << "the second call makes no other battle";
    EXPECT_EQ(b->GetBattleID(), 0);
    EXPECT_EQ(b->m_iAttackerPlayerID, 0);
    EXPECT_EQ(b->m_iDefenderPlayerID, 1);
    // The resource battle system may be absent in this program, so its link to the battle is
    // checked and later cleared only when it exists.
    if (g_pResourceBattleSystem)
    {
        EXPECT_EQ(g_pResourceBattleSystem->m_pStandAloneBattle, b);
    }
    const cBattleGrid* g = b->GetBattleGrid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetWidth(), 64);
    EXPECT_EQ(g->GetHeight(), 64);
    // Counts the cells that carry a flag or a height; a plain grid has none among its 64 x 64
    // cells.
    int32_t marked = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            marked += g->GetCell(x, y).m_uFlags != 0 || g->GetCellHeight(x, y) != 0;
    EXPECT_EQ(marked, 0);
    // The pointer held by the battle system is cleared before the battle is destroyed and the
    // editor's right after, so neither is left pointing to a deleted battle.
    if (g_pResourceBattleSystem)
        g_pResourceBattleSystem->m_pStandAloneBattle = nullptr;
    GetServerGame().DestroyServerBattle(b);
    editor.m_pBattle = nullptr;
}

TEST_F(ServerBattleTest, TowerWeaponsAndCauldronsBecomeOneManCompaniesOfTheCastleOwner)
{
    BuildTrigTables();
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/Unittypes.txt", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The unit types are loaded from the source tree into the global game object for this case
    // only, and have to be in place before the castle weapons are added.
    gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
    gGame.m_pUnitTypes->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size());
    cServerBattle b(1, 0, 5, kHuman, kComputer);
    b.m_iCastleOwner = kComputer;
    // The x position also sets the facing (x / 1000), so each company found later can be traced to
    // its component: x = 400 gives a facing of 0.4.
    const auto place = [&b](int32_t kind, int32_t weapon, bool cauldron, float x) {
        const float p[2] = {x, 200.0f}, size[2] = {12.0f, 12.0f};
        b.CreateStandardCastleComponent(p, cFixed::FromFloat(x / 1000.0f), kComputer, size, kind, cauldron, weapon, 0,
                                        cFixed::FromInt(100), cFixed::FromInt(100), 20, 10, false, false);
    };
    place(cServerBattleCastleComponent::kTower, 8, false, 400);  // a ballista
    place(cServerBattleCastleComponent::kTower, -1, false, 300); // an empty tower
    place(3, 9, false, 200);                                      // a weapon only counts on a tower
    place(3, -1, true, 150);                                      // a keep's cauldron
    b.LinkCastleComponents();
    b.AddCastleWeapons();
    // Released before the first ASSERT, since a failing one would leave the function and the table
    // would stay in the global game object.
    gGame.m_pUnitTypes.reset();
    // Four components give two companies: the tower with a weapon and the keep with a cauldron.
    // The empty tower and the weapon on a component of kind 3 give none.
    ASSERT_EQ(b.GetCompanies().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // Components are gone through newest first, so the cauldron at 150, placed last, becomes
        // the first company and the ballista at 400 the second.
        const cServerBattleCompany& c = *InAddOrder(b)[i];
        EXPECT_EQ(c.m_iPlayerID, kComputer);
        EXPECT_EQ(c.m_iUnitCount, 1);
        EXPECT_EQ(c.m_Position[0], i == 0 ? 150.0f : 400.0f) << "the newest component first";
        EXPECT_NEAR(c.m_fFacing, i == 0 ? 0.15f : 0.4f, 1e-4);
    }
}

TEST_F(BattleScriptTest, TheShippedTuningScriptSetsTheContainersReleasePeriodsAndLadderTimes)
{
    EXPECT_EQ(Run(u"250 SetDEFAULT_CONTAINER_GROUND_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS "
                  u"1000.9 SetDEFAULT_CONTAINER_LINK_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS "
                  u"9000 SetLadderClimbTimeInMilliseconds 100 SetLadderClimbSeparationTimeInMilliseconds"),
              0);
    EXPECT_EQ(g_ContainerTuning.m_iGroundReleasePeriodMs, 250);
    EXPECT_EQ(g_ContainerTuning.m_iLinkReleasePeriodMs, 1000) << "a real is truncated";
    EXPECT_EQ(g_ContainerTuning.m_iLadderClimbTimeMs, 9000);
    EXPECT_EQ(g_ContainerTuning.m_iLadderClimbSeparationTimeMs, 100);
    // Built after the script has run, because a container takes its periods from the tuning when
    // it is constructed. At 15 ticks per second, 250 ms are 3.75 ticks and 1000 ms are 15.
    const cServerBattleContainer c(nullptr);
    EXPECT_EQ(c.m_iGroundReleasePeriod, 3) << "3.75 ticks, truncated";
    EXPECT_EQ(c.m_iLinkReleasePeriod, 15);
    // The commands above changed the two ladder fields of the tuning, but these functions go on
    // returning the values from program start.
    EXPECT_EQ(LadderClimbTicks(25), 75) << "the climbing times of the program's start stay";
    EXPECT_EQ(LadderSeparationTicks(25), 30);
    EXPECT_GT(Run(u"SetDEFAULT_CONTAINER_GROUND_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS"), 0);
    EXPECT_EQ(g_ContainerTuning.m_iGroundReleasePeriodMs, 250) << "a missing operand keeps the value";

    EXPECT_EQ(RunStagedBattleScript(), 0);
    const cContainerTuning d;
    EXPECT_EQ(g_ContainerTuning.m_iGroundReleasePeriodMs, d.m_iGroundReleasePeriodMs);
    EXPECT_EQ(g_ContainerTuning.m_iLinkReleasePeriodMs, d.m_iLinkReleasePeriodMs);
    EXPECT_EQ(g_ContainerTuning.m_iLadderClimbTimeMs, d.m_iLadderClimbTimeMs);
    EXPECT_EQ(g_ContainerTuning.m_iLadderClimbSeparationTimeMs, d.m_iLadderClimbSeparationTimeMs);
}

TEST(CombatRatio, ABlowsDamageIsTheBoundedRatioTimesTheBaseDamage)
{
    struct Case
    {
        const char* what;
        // The lower bound is passed to CombatDamage with each call, while the maximum ratio and
        // the base damage are read from the tuning object.
        float attack, defense, lowerBound, maxRatio;
        int32_t baseDamage;
        float damage;
    };
    const cBattleCombatTuning d;
    // The ratio is attack over defense, held between the whole parts of the two bounds. For 700
    // against 100 it is 7, cut to 5, and 5 x 100 = 500. For 10 against 100 it is 0.1; a bound of
    // 1.7 lifts it to 1, giving 100 and not 170. With no defense the divisor is 1, so 3 / 1 x 10 =
    // 30.
    const Case cases[] = {
        {"even", 100, 100, d.m_fMinCombatRatio, d.m_fMaxCombatRatio, 100, 100},
        {"bounded at the maximum's whole part", 700, 100, d.m_fMinCombatRatio, d.m_fMaxCombatRatio, 100, 500},
        {"the default lower bound's whole part is 0", 10, 100, d.m_fMinCombatRatio, d.m_fMaxCombatRatio, 100, 10},
        {"a lower bound of 1.7 counts as 1", 10, 100, 1.7f, d.m_fMaxCombatRatio, 100, 100},
        {"a maximum of 3.9 counts as 3", 700, 100, 0.2f, 3.9f, 100, 300},
        {"a defense below 1 counts as 1", 3, 0, 0.2f, 5.0f, 10, 30},
        {"the base damage scales", 150, 100, 0.2f, 5.0f, 150, 225},
        {"no attack, no damage", 0, 100, 0.2f, 5.0f, 100, 0},
    };
    for (const Case& c : cases)
    {
        // A local tuning object is used, so the global settings play no part here and need no
        // reset.
        cBattleCombatTuning t;
        t.m_fMaxCombatRatio = c.maxRatio;
        t.m_iBaseDamage = c.baseDamage;
        // Attack, defense and result pass through fixed point, so the damage is compared with a
        // small tolerance.
        EXPECT_NEAR(t.CombatDamage(cFixed::FromFloat(c.attack), cFixed::FromFloat(c.defense), c.lowerBound).ToFloat(),
                    c.damage, 0.01f)
            << c.what;
    }
}

TEST_F(BattleScriptTest, TheCombatSettingsTakeTheirOperandsByTheirType)
{
    struct Case
    {
        const char* what;
        GSObject operand;
        const char16_t* command;
        float expected;
        // Exactly one of the two member pointers is set in each case; it names the field the
        // command writes and tells the loop how to read it.
        float cBattleCombatTuning::* real;
        int32_t cBattleCombatTuning::* integer;
    };
    // Fixed8 numbers carry eight fraction bits: 0x280 is 640 / 256 = 2.5, which an integer setting
    // cuts to 2, and 0x80 is 128 / 256 = 0.5.
    const Case cases[] = {
        {"an integer setting truncates a real", GSObject::Real(150.9f), u"SetCOMBAT_BASE_DAMAGE", 150, nullptr,
         &cBattleCombatTuning::m_iBaseDamage},
        {"an integer setting drops a fixed-point fraction", GSObject::Fixed8(0x280), u"SetCOMBAT_BASE_DAMAGE", 2,
         nullptr, &cBattleCombatTuning::m_iBaseDamage},
        {"a negative bonus", GSObject(GS_INTEGER, -25), u"SetOffenseBonusUnderFire", -25, nullptr,
         &cBattleCombatTuning::m_iOffenseBonusUnderFire},
        {"a real setting converts an integer", GSObject(GS_INTEGER, 3), u"SetMasterpieceArmorBonus", 3.0f,
         &cBattleCombatTuning::m_fMasterpieceArmorBonus, nullptr},
        {"a real setting divides a fixed-point number", GSObject::Fixed8(0x80), u"SetAccuracyCatapultLongRange", 0.5f,
         &cBattleCombatTuning::m_fAccuracyCatapultLongRange, nullptr},
        {"the ratio's upper bound", GSObject::Real(4.5f), u"SetCOMBAT_MAX_COMBAT_RATIO", 4.5f,
         &cBattleCombatTuning::m_fMaxCombatRatio, nullptr},
    };
    for (const Case& c : cases)
    {
        g_BattleCombatTuning = cBattleCombatTuning();
        // Reset by hand, because this loop calls the interpreter directly and not through Run.
        m_iErrors = 0;
        // The operand is pushed as a finished object, so the command sees exactly the type named
        // in the case and not whatever the parser would make of a written number.
        m_pInterp->PushObject(c.operand);
        m_pInterp->ExecuteString(c.command);
        EXPECT_EQ(m_iErrors, 0) << c.what;
        const float got = c.real ? g_BattleCombatTuning.*c.real : float(g_BattleCombatTuning.*c.integer);
        EXPECT_FLOAT_EQ(got, c.expected) << c.what;
    }
    // The defaults must be back before the two failing commands, since the last checks expect the
    // untouched values 2 and 21.
    g_BattleCombatTuning = cBattleCombatTuning();
    EXPECT_GT(Run(u"\"x\" SetHeavyArmorBonus"), 0) << "another type is an error";
    EXPECT_GT(Run(u"SetRamBackUpDistance"), 0) << "a missing operand is an error";
    EXPECT_EQ(g_BattleCombatTuning.m_iHeavyArmorBonus, 2);
    EXPECT_EQ(g_BattleCombatTuning.m_iRamBackUpDistance, 21);
}

TEST_F(BattleScriptTest, TheShippedTuningScriptRunsEveryCombatCommandAtItsDefault)
{
    // Read in binary, so line ends arrive unchanged and the search below needs the newline
    // directly after the command name.
    std::ifstream in(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "battle.gs", std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    // The table ends with an entry whose name is null. Each name is searched with a space before
    // and a newline after it, so a command whose name merely contains another's does not count as
    // that other one.
    for (const GSOperatorEntry* e = g_BattleCombatFunctions; e->m_pName; ++e)
        EXPECT_NE(script.find(std::string(" ") + e->m_pName + "\n"), std::string::npos) << e->m_pName;
    // Two settings are moved off their defaults first, one integer and one real. Otherwise the
    // comparison would also succeed if the script wrote nothing.
    g_BattleCombatTuning.m_iHeavyArmorBonus = 9;
    g_BattleCombatTuning.m_fAccuracyCatapultShortRange = 0.0f;
    EXPECT_EQ(RunStagedBattleScript(), 0);
    // Every value is four bytes wide, so the whole settings compare as bytes.
    const cBattleCombatTuning d;
    // This works only while the structure has no padding. A member of another width could add
    // bytes with no fixed value and make equal settings compare as different.
    EXPECT_EQ(std::memcmp(&d, &g_BattleCombatTuning, sizeof d), 0);
}

TEST_F(BattleScriptTest, TheShippedTuningScriptSetsTheBlowsAcrossContainersLinks)
{
    // Four settings of different kinds are changed: the integer base damage, one offensive and two
    // defensive multipliers. The comparison after the staged script covers all seven, including
    // the three left alone here.
    EXPECT_EQ(Run(u"150.9 SetCOMBAT_BASE_DAMAGE 3 SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_LADDER "
                  u"0.5 SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_TOWER_OR_GATEHOUSE "
                  u"1.25 SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_SIEGE_TOWER"),
              0);
    EXPECT_EQ(g_BattleCombatTuning.m_iBaseDamage, 150) << "a real is truncated";
    EXPECT_EQ(g_BattleCombatTuning.m_fMeleeOffensiveWallVsLadder, 3.0f) << "an integer is converted";
    EXPECT_FLOAT_EQ(g_BattleCombatTuning.m_fMeleeDefensiveWallVsTowerOrGatehouse, 0.5f);
    EXPECT_FLOAT_EQ(g_BattleCombatTuning.m_fMeleeDefensiveWallVsSiegeTower, 1.25f);
    EXPECT_GT(Run(u"\"x\" SetCOMBAT_BASE_DAMAGE"), 0);
    EXPECT_EQ(g_BattleCombatTuning.m_iBaseDamage, 150) << "a bad operand keeps the value";

    EXPECT_EQ(RunStagedBattleScript(), 0);
    const cBattleCombatTuning d;
    const cBattleCombatTuning& t = g_BattleCombatTuning;
    EXPECT_EQ(t.m_iBaseDamage, d.m_iBaseDamage);
    EXPECT_EQ(t.m_fMeleeOffensiveWallVsLadder, d.m_fMeleeOffensiveWallVsLadder);
    EXPECT_EQ(t.m_fMeleeDefensiveWallVsLadder, d.m_fMeleeDefensiveWallVsLadder);
    EXPECT_EQ(t.m_fMeleeOffensiveWallVsSiegeTower, d.m_fMeleeOffensiveWallVsSiegeTower);
    EXPECT_EQ(t.m_fMeleeDefensiveWallVsSiegeTower, d.m_fMeleeDefensiveWallVsSiegeTower);
    EXPECT_EQ(t.m_fMeleeOffensiveWallVsTowerOrGatehouse, d.m_fMeleeOffensiveWallVsTowerOrGatehouse);
    EXPECT_EQ(t.m_fMeleeDefensiveWallVsTowerOrGatehouse, d.m_fMeleeDefensiveWallVsTowerOrGatehouse);
}
