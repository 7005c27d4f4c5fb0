// The game clock, the calendar, the autosave and the tick step.
#include "ShellFixture.h"

#include <vector>

#include "core/ByteStream.h"
#include "scenario/cScenarioInfo.h"

#include <cstring>

// Time is moved by hand through the platform clock, so no test waits. TicksAfter asks the clock
// alone, while RunFor goes through RunTicks and so also covers pausing, loading and a stopped
// network game.
class ClockTest : public ShellTest
{
protected:
    // Real time passes; the clock is asked for its due ticks.
    int32_t TicksAfter(DWORD ms)
    {
        platform::win::AdvanceClock(ms);
        return gGame.m_Clock.GetTicksDue();
    }
    // Real time passes and the game runs its tick step.
    int64_t RunFor(DWORD ms)
    {
        const int64_t before = gGame.m_Clock.m_iTickCount;
        platform::win::AdvanceClock(ms);
        gGame.RunTicks();
        // Counts the ticks really run by comparing the tick counter, not by trusting a return
        // value.
        return gGame.m_Clock.m_iTickCount - before;
    }
};

// A tick is 1/15 s, about 66.7 ms. The first 50 ms give none; the next 50 ms make 100 ms, which is
// one tick with about 33.3 ms carried over.
TEST_F(ClockTest, RealTimeBecomesWholeTicksWithTheRemainderCarried)
{
    StartKingdomGame();
    cGameClock& clock = gGame.m_Clock;
    EXPECT_EQ(TicksAfter(50), 0);
    EXPECT_NEAR(clock.m_dAccumulator, 0.05, 1e-9);
    EXPECT_EQ(TicksAfter(50), 1);
    EXPECT_NEAR(clock.m_dAccumulator, 0.1 - 1.0 / 15, 1e-9);

    // A stall of 3 s turns into at most 1 s of ticks.
    clock.m_dAccumulator = 0.0;
    // Without the limit this would be 45 ticks. Clearing the accumulator first keeps the earlier
    // remainder out of the count.
    EXPECT_EQ(TicksAfter(3000), 15);

    // At the slow speed 1 s of real time is 0.3 s of game time: 4.5 ticks.
    clock.m_dAccumulator = 0.0;
    clock.m_dSpeedFactor = 0.3;
    // The half tick left by the first second joins the next 4.5, which is why the same second
    // gives 4 ticks and then 5.
    EXPECT_EQ(TicksAfter(1000), 4);
    EXPECT_EQ(TicksAfter(1000), 5);

    // Without a view flag the time is dropped, not saved up.
    clock.m_dSpeedFactor = 1.0;
    clock.m_dAccumulator = 0.0;
    gGame.m_uFlags &= ~GAME_FLAG_GAME_START_KINGDOM;
    EXPECT_EQ(TicksAfter(2000), 0);
    gGame.m_uFlags |= GAME_FLAG_GAME_START_COMBAT;
    // 100 ms is 1.5 ticks, so one is due. Had the two seconds before been saved up, there would be
    // far more.
    EXPECT_EQ(TicksAfter(100), 1);
}

// A tick is one hour: 24 make a day, 168 a week, 672 a month of four weeks and 8064 a year. All
// parts but the year count from 0. In the last case 3 years, 2 months and 25 hours from 1350 give
// 1353, month 2, day 1, hour 1.
TEST_F(ClockTest, CalendarFromTheTickCount)
{
    struct Case
    {
        int64_t tick;
        int32_t startYear;
        int32_t year, month, week, day, hour;
        // The "new" flags hold during the first hour of a period and the "last" flags during its
        // final hour. Tick 167 ends both a day and a week but not a month.
        uint8_t newDay, newWeek, newMonth, lastDay, lastWeek, lastMonth, lastYear;
    } cases[] = {
        {0, 1200, 1200, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
        {23, 1200, 1200, 0, 0, 0, 23, 0, 0, 0, 1, 0, 0, 0},
        {24, 1200, 1200, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0},
        {167, 1200, 1200, 0, 0, 6, 23, 0, 0, 0, 1, 1, 0, 0},
        {168, 1200, 1200, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
        {671, 1200, 1200, 0, 3, 6, 23, 0, 0, 0, 1, 1, 1, 0},
        {8063, 1200, 1200, 11, 3, 6, 23, 0, 0, 0, 1, 1, 1, 1},
        {8064, 1200, 1201, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
        {8064 * 3 + 672 * 2 + 25, 1350, 1353, 2, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    cGameClock& clock = gGame.m_Clock;
    for (const Case& c : cases)
    {
        // Names the tick in any failure, since the checks are the same lines for every case.
        SCOPED_TRACE(c.tick);
        clock.m_iStartYear = c.startYear;
        clock.m_iTickCount = c.tick;
        clock.UpdateCalendar();
        EXPECT_EQ(clock.m_iYear, c.year);
        EXPECT_EQ(clock.m_iMonth, c.month);
        EXPECT_EQ(clock.m_iWeek, c.week);
        EXPECT_EQ(clock.m_iDay, c.day);
        EXPECT_EQ(clock.m_iHour, c.hour);
        EXPECT_EQ(clock.m_bNewDay, c.newDay);
        EXPECT_EQ(clock.m_bNewWeek, c.newWeek);
        EXPECT_EQ(clock.m_bNewMonth, c.newMonth);
        EXPECT_EQ(clock.m_bLastHourOfDay, c.lastDay);
        EXPECT_EQ(clock.m_bLastHourOfWeek, c.lastWeek);
        EXPECT_EQ(clock.m_bLastHourOfMonth, c.lastMonth);
        EXPECT_EQ(clock.m_bLastHourOfYear, c.lastYear);
    }
}

TEST_F(ClockTest, SetStartGameTimeTakesYearOnTopAndAValidMonth)
{
    cGameClock& clock = gGame.m_Clock;
    // The month is pushed first and the year last. Both are consumed, so nothing stays on the
    // stack.
    EXPECT_EQ(StackAfter("3 1250 setstartgametime"), "");
    EXPECT_EQ(clock.m_iStartYear, 1250);
    EXPECT_EQ(clock.m_iStartMonth, 3);
    EXPECT_EQ(StackAfter("12 1300 setstartgametime"), "");
    // The two values are judged apart: the year is taken even though the month beside it is
    // refused. Months run from 0 to 11.
    EXPECT_EQ(clock.m_iStartYear, 1300);
    EXPECT_EQ(clock.m_iStartMonth, 3);   // 12 is no month
    // The start date reaches the current year and month only through this reset.
    clock.ResetCalendar();
    EXPECT_EQ(clock.m_iYear, 1300);
    EXPECT_EQ(clock.m_iMonth, 3);
    Run("JAN DEC");
    EXPECT_EQ(Stack(), "0 11");
}

// An autosave is due every 4500 ticks, which at 15 ticks a second is five minutes at normal speed.
TEST_F(ClockTest, AutosaveFiresCallback22WhenDue)
{
    ASSERT_TRUE(Run("/saves 0 def 22 { /lastsave exch def /saves saves 1 add def } setgamecallback"));
    SetCurrentMap(KINGDOM);
    cGameClock& clock = gGame.m_Clock;
    // Goes one tick at a time, because the save is tied to exact tick counts and a jump would step
    // over them. It calls AdvanceTick directly, so the pause flag set below does not stop it.
    auto tickTo = [&](int64_t target) {
        while (clock.m_iTickCount < target)
            gGame.AdvanceTick();
    };
    tickTo(4499);
    EXPECT_EQ(StackAfter("saves"), "0");
    gGame.m_uFlags |= GAME_FLAG_GAME_PAUSED;
    tickTo(4500);
    EXPECT_EQ(StackAfter("saves lastsave"), "1 \"AutoSave\"");
    // The autosave resumes the game.
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    tickTo(9000);
    EXPECT_EQ(StackAfter("saves"), "2");

    // Never during a tactical battle, never on the combat map.
    gGame.m_bTacticalBattleOpen = 1;
    // Tick 13500 would be due, as would 18000 and 22500 below. Each is passed under a different
    // condition that forbids saving, so the count stays at 2.
    tickTo(13500);
    gGame.m_bTacticalBattleOpen = 0;
    SetCurrentMap(COMBAT);
    tickTo(18000);
    EXPECT_EQ(StackAfter("saves"), "2");

    // Nor when the player switched it off, and never at tick 0.
    SetCurrentMap(KINGDOM);
    clock.m_bAutosaveOn = 0;
    tickTo(22500);
    clock.m_bAutosaveOn = 1;
    clock.m_iTickCount = 0;
    // 0 is a multiple of 4500 too and has to be ruled out on its own, or a new game would save at
    // once.
    EXPECT_FALSE(clock.IsAutosaveDue());
    EXPECT_EQ(StackAfter("saves"), "2");
}

TEST_F(ClockTest, PauseAndLoadingProduceNoTicks)
{
    AddDialog(u"PauseGame_Dlg");
    StartKingdomGame();
    // 200 ms at 15 ticks a second is exactly 3 ticks.
    EXPECT_EQ(RunFor(200), 3);

    gGame.TogglePause();
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    EXPECT_TRUE(IsOpen(u"PauseGame_Dlg"));
    EXPECT_TRUE(m_pDlg->IsPaused());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RunFor(500), 0);

    // Resuming brings no burst for the five seconds spent paused.
    gGame.TogglePause();
    EXPECT_FALSE(IsOpen(u"PauseGame_Dlg"));
    EXPECT_FALSE(m_pDlg->IsPaused());
    // If the paused time had been kept, this call would run up to the one-second limit of 15 ticks
    // and not the one tick that 100 ms is worth.
    EXPECT_EQ(RunFor(100), 1);

    // The frame after a load runs no ticks and clears the mark.
    gGame.m_uFlags |= GAME_FLAG_GAME_LOADED;
    // The three seconds stand for a long load. They are dropped whole, and the same call clears
    // the flag, so the next one counts normally.
    EXPECT_EQ(RunFor(3000), 0);
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_LOADED);
    EXPECT_EQ(RunFor(200), 3);

    // A stopped network game runs no ticks either.
    gGame.GetMessageSystem()->m_bStopped = 1;
    EXPECT_EQ(RunFor(500), 0);
    gGame.GetMessageSystem()->m_bStopped = 0;
}

TEST_F(ClockTest, PauseNeedsACurrentMapAndASinglePlayerGame)
{
    AddDialog(u"PauseGame_Dlg");
    // No map is current yet, so neither the pause flag nor the dialog changes.
    gGame.PauseGame();
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    EXPECT_FALSE(IsOpen(u"PauseGame_Dlg"));

    // With an item focused the dialog is not opened, but the game pauses.
    SetCurrentMap(KINGDOM);
    DlgItem* pEdit = AddDialog(u"some_edit_box", DLG_KIND_EDITBOX);
    // The focused edit box keeps the dialog shut, but the pause flag is set all the same.
    m_pDlg->SetFocus(pEdit);
    gGame.PauseGame();
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    EXPECT_FALSE(IsOpen(u"PauseGame_Dlg"));
}

TEST_F(ClockTest, GameTimeChunkRoundTrip)
{
    cGameClock& clock = gGame.m_Clock;
    // The values differ from those of a new clock, so a field left out of the chunk shows up after
    // loading.
    clock.m_iTickCount = 12345;
    clock.m_iStartYear = 1300;
    clock.m_iStartMonth = 2;
    clock.m_dSpeedFactor = 0.3;
    clock.m_dAccumulator = 0.0125;
    clock.m_iBattleTickCount = 77;
    clock.m_TickTiming[1].m_dAverage = 0.5;
    // Brings the date in line with the new tick count, so that saved and loaded calendar can be
    // compared.
    clock.UpdateCalendar();
    std::vector<uint8_t> bytes;
    clock.Save(bytes);
    ASSERT_EQ(bytes.size(), kGameTimeChunkSize);

    cGameClock loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(loaded.m_iTickCount, 12345);
    EXPECT_EQ(loaded.m_iStartYear, 1300);
    EXPECT_EQ(loaded.m_iStartMonth, 2);
    EXPECT_DOUBLE_EQ(loaded.m_dSpeedFactor, 0.3);
    EXPECT_DOUBLE_EQ(loaded.m_dAccumulator, 0.0125);
    EXPECT_EQ(loaded.m_iBattleTickCount, 77);
    EXPECT_DOUBLE_EQ(loaded.m_TickTiming[1].m_dAverage, 0.5);
    EXPECT_EQ(loaded.m_iYear, clock.m_iYear);
    EXPECT_EQ(loaded.m_iHour, clock.m_iHour);

    // A chunk cut short, or with a tick length of 0, changes nothing.
    for (size_t size : {size_t{0}, size_t{100}, kGameTimeChunkSize - 1})
    {
        // A new clock for each length: a tick count still at 0 shows that a failed load had not
        // already written it. One byte short is refused just like an empty chunk.
        cGameClock other;
        cByteReader shortIn(bytes.data(), size);
        EXPECT_FALSE(other.Load(shortIn)) << size;
        EXPECT_EQ(other.m_iTickCount, 0) << size;
    }
    std::vector<uint8_t> zeroTick = bytes;
    // Overwrites the eight bytes of the tick length with zero while the chunk keeps its full size,
    // so the refusal comes from the value and not from the length.
    std::fill(zeroTick.begin() + 68, zeroTick.begin() + 76, 0);   // seconds per tick
    cGameClock other;
    cByteReader zeroIn(zeroTick.data(), zeroTick.size());
    EXPECT_FALSE(other.Load(zeroIn));
}

TEST_F(ClockTest, EndGameStartsTheStateOver)
{
    AddDialog(u"PauseGame_Dlg");
    StartKingdomGame();
    RunFor(1000);
    gGame.PauseGame();
    gGame.m_iGameOverState = GAME_WON;
    gGame.m_uFlags |= GAME_FLAG_DEBUG_COMBAT | GAME_FLAG_NO_AI;
    QueueDialogCallback(CB_GENERIC, nullptr, nullptr, 0, false);
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Combat_debug.txt", "old", 3));

    gGame.EndGame();
    // The comparison is exact: the two debug choices outlive the game, while the pause and view
    // flags must be gone.
    EXPECT_EQ(gGame.m_uFlags, GAME_FLAG_DEBUG_COMBAT | GAME_FLAG_NO_AI);
    EXPECT_EQ(gGame.m_Clock.m_iTickCount, 0);
    EXPECT_EQ(gGame.GetCurrentMap(), nullptr);
    EXPECT_FALSE(IsOpen(u"PauseGame_Dlg"));
    EXPECT_FALSE(m_pDlg->IsPaused());
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    EXPECT_EQ(gGame.m_iGameOverState, GAME_CONTINUE);
    std::vector<uint8_t> log;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"Combat_debug.txt", log));
    EXPECT_TRUE(log.empty());   // truncated for the next game

    // The service measures the time between two services.
    gGame.m_bServiced = false;
    gGame.ServiceTick();
    EXPECT_EQ(gGame.m_uServiceMs, 0u);
    platform::win::AdvanceClock(40);
    gGame.ServiceTick();
    EXPECT_EQ(gGame.m_uServiceMs, 40u);
}

// Four players with scores 0, 10, 20 and 30, of whom player 1 is the user. The logs are opened
// because the end of a game writes its line there.
class EndOfGameTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (int i = 0; i < 4; ++i)
            gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add())->m_BattleStats[0] = 10 * i;
        gGame.m_User.m_iPlayerID = 1;
        gGame.OpenLogs();
        wcscpy16(gGame.m_ScenarioName, u"Hastings.txt");
    }
    void TearDown() override
    {
        gGame.m_MainLog.Close();
        gGame.m_BattlesLog.Close();
        gGame.m_PlayerList.Clear();
        gGame.m_User = User();
        gGame.m_NetSession.Shutdown();
        gGame.m_ScenarioName[0] = 0;
        gScenarioFileName[0] = 0;
        ShellTest::TearDown();
    }
    // Copies up to and including the terminating zero. No length is passed, so the target must
    // have room for both.
    static void wcscpy16(char16_t* pOut, const char16_t* pIn)
    {
        while ((*pOut++ = *pIn++))
            ;
    }
    std::string MainLog()
    {
        // The log is closed so that what was written is in the file before it is read, then opened
        // again so that later cases can go on logging.
        gGame.m_MainLog.Close();
        std::vector<uint8_t> bytes;
        cFileSystem::ReadWholeFile(u"Logs\\main_log.txt", bytes);
        gGame.m_MainLog.Open(u"Logs\\main_log.txt");
        return std::string(bytes.begin(), bytes.end());
    }
};

// The result is seen from player 1's side: winner, loser, or neither. In the last case the user is
// the pending victory candidate, so the game goes on, nothing is shown and no line is expected.
TEST_F(EndOfGameTest, TheOutcomeForTheUserAndTheLogLine)
{
    struct Case
    {
        int32_t winner, loser, pending;
        int32_t state;
        const char* line;
    } cases[] = {
        {1, 2, -1, GAME_WON, "Winning - Scenario Hastings\n"},
        {2, 1, -1, GAME_LOSE, "Losing - Scenario Hastings\n"},
        {2, 3, -1, GAME_END_UNEXPECTED, "End unexpected - Scenario Hastings\n"},
        {2, 3, 1, GAME_CONTINUE, nullptr},   // the user is still to fight
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        gGame.m_iGameOverState = GAME_CONTINUE;
        GetServerGame().m_iVictoryCandidate = c.pending;
        // Something has to be waiting in the queue, so that the empty queue below proves that the
        // end of the game dropped it.
        QueueDialogCallback(CB_GENERIC, nullptr, nullptr, 0, false);
        const bool shown = gGame.OnBattleOver(c.winner, c.loser);
        EXPECT_EQ(gGame.m_iGameOverState, c.state);
        EXPECT_EQ(shown, c.line != nullptr);
        if (c.line)
        {
            EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
            const std::string log = MainLog();
            // Just the end of the log is compared, as earlier lines may stand before it. The line
            // also shows the scenario name without its extension.
            EXPECT_EQ(log.substr(log.size() - std::strlen(c.line)), c.line);
        }
        g_DialogCallQueue.Clear();
    }
}

// A started scenario: its map and then the preloaded combat map were loaded
// after its file, and the end is still the scenario's.
TEST_F(EndOfGameTest, TheEndNamesTheScenarioPlayedNotTheLastMapLoaded)
{
    // With both names set, the log line takes this one; the other holds the map that was loaded
    // last.
    wcscpy16(gScenarioFileName, u"Vael.txt");
    wcscpy16(gGame.m_ScenarioName, u"map\\BATTLE\\preloaded.qxb");
    gGame.m_iGameOverState = GAME_CONTINUE;
    GetServerGame().m_iVictoryCandidate = -1;
    EXPECT_TRUE(gGame.OnBattleOver(1, 2));
    const std::string log = MainLog();
    const std::string line = "Winning - Scenario Vael\n";
    EXPECT_EQ(log.substr(log.size() - line.size()), line);
}

TEST_F(EndOfGameTest, ScoresAndComputerControl)
{
    EXPECT_EQ(gGame.CollectPlayerScores(), 4);
    // A row holds the player's number and then the score, so row 3 is player 3 with 30.
    EXPECT_EQ(gGame.m_Scores[3][0], 3);
    EXPECT_EQ(gGame.m_Scores[3][1], 30);
    // The players are 0 to 3, so 4 is nobody and counts as inactive.
    EXPECT_FALSE(gGame.IsPlayerActive(4));
    gGame.GetPlayer(2)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    EXPECT_FALSE(gGame.IsPlayerActive(2));
    EXPECT_TRUE(gGame.IsPlayerActive(0));

    // Single player: every house but the user's goes to the computer.
    gGame.AssignPlayersToAI();
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(gGame.GetPlayer(i)->IsComputerControlled(), i != 1) << i;
}

TEST_F(ClockTest, TimingsAverageElevenSamplesWhileAGameRuns)
{
    cGameClock& clock = gGame.m_Clock;
    clock.AddTiming(0, 1.0);   // no game yet: not counted
    EXPECT_EQ(clock.m_TickTiming[0].m_iCount, 0);
    StartKingdomGame();
    for (int i = 1; i <= 10; ++i)
        clock.AddTiming(0, 0.5);
    EXPECT_EQ(clock.m_TickTiming[0].m_iCount, 10);
    // The average is not touched until the eleventh sample, which then writes it and sets count
    // and sum back to 0 for the next round.
    EXPECT_DOUBLE_EQ(clock.m_TickTiming[0].m_dAverage, 0.0);
    clock.AddTiming(0, 6.0);
    EXPECT_EQ(clock.m_TickTiming[0].m_iCount, 0);
    EXPECT_DOUBLE_EQ(clock.m_TickTiming[0].m_dAverage, 1.0);   // (10 x 0.5 + 6) / 11
    EXPECT_DOUBLE_EQ(clock.m_TickTiming[0].m_dSum, 0.0);
    clock.AddTiming(3, 1.0);   // no such slot
    // Render timings go to the slot of the current map's kind.
    clock.AddRenderTiming(0.25);
    SetCurrentMap(COMBAT);
    clock.AddRenderTiming(0.25);
    clock.AddRenderTiming(0.25);
    // The first sample was taken on the kingdom map and went to slot 0; the two after the switch
    // went to slot 1.
    EXPECT_EQ(clock.m_RenderTiming[0].m_iCount, 1);
    EXPECT_EQ(clock.m_RenderTiming[1].m_iCount, 2);
}
