// Logs and timers (core/cLogFile, core/cFrameTimer, core/cProfileTimerSet):
// appended and held-open logs, the frame-rate figure and stamp slots, the time
// log written from two threads, named profile timers and their report.
#include "ScriptFixture.h"
#include "TempFolder.h"

#include "core/FileSystem.h"
#include "core/cFrameTimer.h"
#include "core/cLogFile.h"
#include "core/cProfileTimerSet.h"
#include "core/GSUtilityFunctions.h"
#include "platform/win/WinControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using platform::win::AdvanceClock;

// A fresh user folder per test (no "Logs" folder in it yet) and, while the
// test wants it, a clock that only moves when the test moves it.
class LogTest : public ::testing::Test
{
protected:
    // User and install folder are the same temporary folder, so a log cannot land outside it
    // whichever of the two its name is resolved against.
    void SetUp() override
    {
        cFileSystem::SetUserFolder(m_User.string());
        cFileSystem::SetInstallFolder(m_User.string());
    }
    // The clock setting is not part of the fixture object, so it is put back after each test,
    // whether or not the test changed it.
    void TearDown() override { platform::win::SetManualClock(false); }

    static void UseManualClock() { platform::win::SetManualClock(true); }

    // Binary mode returns the line ends just as they were written. A file that does not exist
    // reads as an empty string.
    std::string ReadUser(const std::string& path)
    {
        std::ifstream in(m_User / path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    cTempFolder m_Folder{"logs-test"};
    // Refers into m_Folder and so has to be declared after it, since members are initialised in
    // the order of declaration.
    const fs::path& m_User = m_Folder.Path();
};

// ----- LogPrintf and cLogFile ------------------------------------------------

TEST_F(LogTest, LogPrintfAppendsFormattedLinesAndMakesTheFolder)
{
    LogPrintf(u"Logs\\debug.txt", u"a", u"army %d moved to %hs\n", 7, "Ulm");
    // The percent sign arrives as an argument and not in the format, so it must come out
    // unchanged.
    LogPrintf(u"Logs\\debug.txt", u"a", u"%s\n", u"100% done");
    EXPECT_EQ(ReadUser("Logs/debug.txt"), "army 7 moved to Ulm\n100% done\n");
}

// LogPrintf keeps 259 characters of the formatted text and cLogFile::Printf 1023. The rest is
// dropped without an error, and a line break at the end of such a text would be lost with it.
TEST_F(LogTest, LongLogTextsAreCutAtTheirLimits)
{
    const std::u16string longText(3000, u'x');
    LogPrintf(u"Logs\\cut.txt", u"a", u"%s", longText.c_str());
    EXPECT_EQ(ReadUser("Logs/cut.txt"), std::string(259, 'x'));

    cLogFile log;
    log.Open(u"Logs\\held.txt");
    log.Printf(u"%s", longText.c_str());
    log.Close();
    // The start line that Open writes does not count towards the limit of the text after it.
    EXPECT_EQ(ReadUser("Logs/held.txt"), "Log Start Logs\\held.txt\n" + std::string(1023, 'x'));
}

// Open starts the file afresh, unlike LogPrintf with mode "a", which adds to what is there.
TEST_F(LogTest, LogFileOpenEmptiesAnExistingFile)
{
    fs::create_directories(m_User / "Logs");
    std::ofstream(m_User / "Logs" / "main_log.txt") << "old contents\n";
    // The file was made with std::ofstream, behind the back of cFileSystem, so anything it
    // remembers about the folder is dropped first.
    cFileSystem::InvalidateCache();
    cLogFile log;
    log.Open(u"Logs\\main_log.txt");
    EXPECT_TRUE(log.IsOpen());
    EXPECT_STREQ(reinterpret_cast<const char*>(U16ToUtf8(log.FileName()).c_str()), "Logs\\main_log.txt");
    log.Printf(u"tick %d\n", 3);
    log.Close();
    // Printf on a closed log does nothing; the expected contents below end with the tick line.
    log.Printf(u"after close\n");
    EXPECT_EQ(ReadUser("Logs/main_log.txt"), "Log Start Logs\\main_log.txt\ntick 3\n");
}

TEST_F(LogTest, UnopenableLogsAreSkipped)
{
    // A path that climbs above the root names no file.
    LogPrintf(u"..\\..\\outside.txt", u"a", u"x");
    cLogFile log;
    log.Open(u"..\\..\\outside.txt");
    EXPECT_FALSE(log.IsOpen());
    log.Printf(u"nothing %d", 1);
    EXPECT_FALSE(fs::exists(m_User.parent_path() / "outside.txt"));
}

// ----- cFrameTimer -------------------------------------------------------------

// One drawn frame that began the given number of ticks ago: the main-loop
// pass, the frame count and EndFrame.
void EndFrameOf(cFrameTimer& timer, int64_t ticks)
{
    // Taken before the count goes up, because EndFrame ignores a pass in which the two counts are
    // equal.
    timer.m_iFrameCountAtStart = timer.m_iFrameCount;
    // Moving the start back instead of the clock forward allows frames shorter than the one
    // millisecond step of AdvanceClock.
    timer.m_iFrameStart = ReadCounter() - ticks;
    ++timer.m_iFrameCount;
    timer.EndFrame(false);
}

// The figure is 30 frames divided by the sum of the ring, even while the ring is still filling.
// With 20 ms frames the sum is 20 ms after frame 1 (30 / 0.02 = 1500), 300 ms after frame 15 (100)
// and 600 ms after frame 30 (50). Frame 31 replaces the oldest entry, so the sum and the figure
// stay as they are.
TEST_F(LogTest, FrameRateFollowsTheLastThirtyFrames)
{
    UseManualClock();
    cFrameTimer timer;
    const int64_t ms = timer.m_iTicksPerMs;
    ASSERT_EQ(ms, CounterFrequency() / 1000);
    std::vector<float> figures;
    for (int frame = 1; frame <= 31; ++frame) {
        timer.m_iFrameCountAtStart = timer.m_iFrameCount;
        timer.m_iFrameStart = ReadCounter();
        AdvanceClock(20);
        ++timer.m_iFrameCount;
        timer.EndFrame(false);
        if (frame == 1 || frame == 15 || frame == 30 || frame == 31)
            figures.push_back(timer.m_fFramesPerSecond);
    }
    EXPECT_EQ(figures, (std::vector<float>{1500.0f, 100.0f, 50.0f, 50.0f}));
    // The ring sum covers the last 30 frames only, while the total goes on counting and includes
    // all 31.
    EXPECT_EQ(timer.m_iRingSum, 30 * 20 * ms);
    EXPECT_EQ(timer.m_iTotalTicks, 31 * 20 * ms);
}

TEST_F(LogTest, FrameRateStaysFiniteForVeryShortFrames)
{
    UseManualClock();
    cFrameTimer timer;
    // The time has to be kept in ticks: rounded to whole milliseconds this frame would be 0 and
    // give no rate.
    EndFrameOf(timer, 10);  // far below a millisecond
    EXPECT_TRUE(std::isfinite(timer.m_fFramesPerSecond));
    EXPECT_GT(timer.m_fFramesPerSecond, 1000.0f);
    // A frame of no time at all leaves the ring sum 0: the figure is 0.
    cFrameTimer still;
    EndFrameOf(still, 0);
    EXPECT_EQ(still.m_fFramesPerSecond, 0.0f);
}

// With both frame counts equal EndFrame returns without touching the total or the ring, although 5
// ms have gone by. Otherwise passes that draw nothing would distort the rate.
TEST_F(LogTest, EndFrameNeedsAFrameCountedSinceThePass)
{
    UseManualClock();
    cFrameTimer timer;
    timer.m_iFrameCountAtStart = timer.m_iFrameCount;
    timer.m_iFrameStart = ReadCounter();
    AdvanceClock(5);
    timer.EndFrame(false);  // no frame drawn in this pass
    EXPECT_EQ(timer.m_iTotalTicks, 0);
    EXPECT_EQ(timer.m_iRingIndex, 0);
}

TEST_F(LogTest, ElapsedMsReadsFromItsStampSlot)
{
    UseManualClock();
    cFrameTimer timer;
    // The extra half millisecond shows that the result keeps its fraction.
    timer.m_aStamps[19] = ReadCounter() - (25 * timer.m_iTicksPerMs + timer.m_iTicksPerMs / 2);
    EXPECT_FLOAT_EQ(timer.ElapsedMs(19), 25.5f);
    // ElapsedMs also leaves the counter reading it used in m_iCurrent, and SampleNow below does
    // the same.
    EXPECT_EQ(timer.m_iCurrent.load(), ReadCounter());
    AdvanceClock(7);
    timer.SampleNow(10, u"showmap");
    EXPECT_EQ(timer.m_iCurrent.load(), ReadCounter());
}

TEST_F(LogTest, TimeLogIsOpenedForAppendingAtConstruction)
{
    {
        // The inner scope destroys this timer before the next one opens the same file, so the
        // second must add to the log and not empty it.
        cFrameTimer timer;
        ASSERT_TRUE(timer.TimeLogOpen());
        timer.WriteLog(u"first\n");
    }
    {
        cFrameTimer timer;
        // WriteLog takes finished text and not a format, so the %d stays in the file as it is.
        timer.WriteLog(u"second %d\n");
    }
    EXPECT_EQ(ReadUser("Logs/time.txt"), "first\nsecond %d\n");
}

// The path-finding worker stamps slot 11 and writes timing lines while the
// main thread ends frames and reads its own slots. This is the first use of
// the process-wide timer in this program, so its time log lands here.
TEST_F(LogTest, WorkerThreadTimesItsRequestsWhileFramesGoOn)
{
    cFrameTimer& timer = cFrameTimer::Instance();
    ASSERT_TRUE(timer.TimeLogOpen());
    constexpr int kRequests = 2000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < kRequests; ++i) {
            // Each thread stamps and reads its own slots: the worker this one, the main thread 18.
            // A stamp written by the other thread between these two lines would falsify the
            // elapsed time.
            timer.m_aStamps[cFrameTimer::kWorkerSlot] = ReadCounter();
            const float ms = timer.ElapsedMs(cFrameTimer::kWorkerSlot);
            // Time must not run backwards between stamp and reading; if it does, the whole program
            // stops at once instead of the result getting lost in the worker.
            if (ms < 0.0f)
                std::abort();
            WriteTimeMs(ms, u"SF_findpath");
        }
        // Set after the last line is written, so the main thread keeps ending frames for as long
        // as the worker is writing.
        done = true;
    });
    int frames = 0;
    // Runs at least 100 frames, even if the worker is finished before the main thread gets going.
    while (!done || frames < 100) {
        timer.m_iFrameCountAtStart = timer.m_iFrameCount;
        timer.m_iFrameStart = timer.ReadCounter();
        timer.m_aStamps[18] = timer.ReadCounter();
        ++timer.m_iFrameCount;
        timer.EndFrame(false);
        timer.SampleNow(10, u"frame");
        EXPECT_GE(timer.ElapsedMs(18), 0.0f);
        ++frames;
    }
    // All worker lines have to be written before the file is read and counted.
    worker.join();
    WriteElapsedTime(u"frames");
    // The process-wide timer still holds its log open, so buffered lines are pushed out here;
    // without this the file could be read short.
    std::fflush(nullptr);

    std::istringstream lines(ReadUser("Logs/time.txt"));
    const std::regex workerLine(R"(SF_findpath=\d+\.\d{3} ms )");
    const std::regex frameLine(R"(frames=\d+\.\d{3} ms )");
    int workerLines = 0;
    int frameLines = 0;
    for (std::string line; std::getline(lines, line);) {
        // regex_match has to cover the whole line, so two lines written into each other fit
        // neither pattern and are reported as torn.
        if (std::regex_match(line, workerLine))
            ++workerLines;
        else if (std::regex_match(line, frameLine))
            ++frameLines;
        else
            ADD_FAILURE() << "torn line: " << line;
    }
    // Together with the check for torn lines this shows that none of the worker's lines was lost
    // or written twice.
    EXPECT_EQ(workerLines, kRequests);
    EXPECT_EQ(frameLines, 1);
}

// ----- profile timers ------------------------------------------------------------

TEST_F(LogTest, ProfileTimerSmoothsLaterMeasurements)
{
    UseManualClock();
    const int64_t ms = CounterFrequency() / 1000;
    cProfileTimer timer;
    timer.Reset();
    timer.Start();
    // The manual clock has not moved since Start(), so this reading equals the stamp Start() took.
    const int64_t firstStart = ReadCounter();
    AdvanceClock(1);
    EXPECT_EQ(timer.Stop(), 1.0f * ms);
    EXPECT_EQ(timer.m_fLast, 1.0f * ms);
    EXPECT_EQ(timer.m_fAverage, 1.0f * ms);
    timer.Start();
    AdvanceClock(2);
    EXPECT_EQ(timer.Stop(), 2.0f * ms);
    EXPECT_EQ(timer.m_fLast, 2.0f * ms);
    EXPECT_EQ(timer.m_fAverage, 1.25f * ms);  // (3 * 1 + 2) / 4
    EXPECT_EQ(timer.m_iTotal, 3 * ms);
    EXPECT_EQ(timer.m_iFirstStart, firstStart);  // kept from the first measurement
}

// FindProfileTimer makes a timer when the name is new. "Render" and "render" give the same one,
// while "Renderer" gets its own, so a common beginning is not enough for a match.
TEST_F(LogTest, NamedTimersAreFoundWithoutRegardToCase)
{
    cProfileTimerSet set;
    cProfileTimer* render = FindProfileTimer(&set, u"Render");
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(FindProfileTimer(&set, u"render"), render);
    EXPECT_NE(FindProfileTimer(&set, u"Renderer"), render);
    EXPECT_TRUE(render->m_bFirstSample);
    EXPECT_EQ(set.m_Named.BucketCount(), 23u);
    // Called for its side effect: a report takes the named timers out of the set.
    set.Report("Logs\\discard.txt");
}

// The clock puts early at 0 to 2500 ms and late at 100 to 2100 ms, hence 2.500 and 2.000 seconds.
// The order follows the first start, so early comes first although it was created second.
TEST_F(LogTest, ReportListsTimersInTheOrderTheyWereFirstStarted)
{
    UseManualClock();
    cProfileTimerSet set;
    // Created first, started second.
    cProfileTimer* late = FindProfileTimer(&set, u"all startup");
    cProfileTimer* early = FindProfileTimer(&set, u"entire run");
    early->Start();
    AdvanceClock(100);
    late->Start();
    AdvanceClock(2000);
    late->Stop();
    AdvanceClock(400);
    early->Stop();

    set.Report("Logs\\timers.txt");
    EXPECT_EQ(ReadUser("Logs/timers.txt"),
              "         entire run:  avg(s):     2.500  last(s):     2.500  total(s):      2.500\n"
              "        all startup:  avg(s):     2.000  last(s):     2.000  total(s):      2.000\n");
    // The report empties the set.
    EXPECT_EQ(cNameHashTableIterator<cProfileTimer*>(set.m_Named).AtEnd(), true);
    // With no timers left the report does not even create its file.
    set.Report("Logs\\again.txt");
    EXPECT_FALSE(fs::exists(m_User / "Logs" / "again.txt"));
}

// The column grows to the longest name, here 23 characters, and shorter names are padded on the
// left: "a" gets 22 spaces after the indent of four.
TEST_F(LogTest, ReportWidensTheNameColumnForLongNames)
{
    UseManualClock();
    cProfileTimerSet set;
    const std::u16string name = u"SF_loadtriggerlibrary()";
    FindProfileTimer(&set, u"a")->Start();
    // Gives "a" the earlier start and so a fixed place in the report. Neither timer is stopped,
    // and a running timer shows zeros although time has passed.
    AdvanceClock(1);
    FindProfileTimer(&set, name.c_str())->Start();
    set.Report("Logs\\wide.txt");
    const std::string figures = ":  avg(s):     0.000  last(s):     0.000  total(s):      0.000\n";
    EXPECT_EQ(ReadUser("Logs/wide.txt"), "    " + std::string(name.size() - 1, ' ') + "a" + figures +
                                             "    SF_loadtriggerlibrary()" + figures);
}

// The clock stands still, so all five first starts are equal and only the handling of ties decides
// the order.
TEST_F(LogTest, TimersStartedTogetherAreReportedInReverseTableOrder)
{
    UseManualClock();
    cProfileTimerSet set;
    for (const char16_t* name : {u"alpha", u"bravo", u"charlie", u"delta", u"echo"})
        FindProfileTimer(&set, name)->Start();
    // The order in which the report takes the timers out of the table.
    std::vector<std::string> tableOrder;
    // Has to be read before the report, which empties the table.
    for (cNameHashTableIterator<cProfileTimer*> it(set.m_Named); !it.AtEnd(); it.Next())
        tableOrder.push_back(U16ToUtf8(it.Current()->key.name));
    set.Report("Logs\\ties.txt");
    std::vector<std::string> reported;
    std::istringstream lines(ReadUser("Logs/ties.txt"));
    // The name lies between the padding and the first colon.
    for (std::string line; std::getline(lines, line);)
        reported.push_back(line.substr(line.find_first_not_of(' '), line.find(':') - line.find_first_not_of(' ')));
    EXPECT_EQ(reported, std::vector<std::string>(tableOrder.rbegin(), tableOrder.rend()));
}

// ----- script operators ------------------------------------------------------------

class ProfileOperatorTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(g_UtilityFunctions, nullptr);
        CaptureErrors();
    }
    void TearDown() override
    {
        platform::win::SetManualClock(false);
        ScriptTest::TearDown();
    }
};

// The name is written in three different cases and must lead to the same timer in the process-wide
// set. Both operators take their operand and push nothing, so the stack ends empty.
TEST_F(ProfileOperatorTest, ScriptsTimeNamedStretches)
{
    platform::win::SetManualClock(true);
    const int64_t start = ReadCounter();
    ASSERT_TRUE(Run("\"Script Load\" startprofiletimer"));
    AdvanceClock(4);
    ASSERT_TRUE(Run("\"script load\" stopprofiletimer"));
    cProfileTimer* timer = FindProfileTimer(&cProfileTimerSet::Instance(), u"SCRIPT LOAD");
    EXPECT_EQ(timer->m_fLast, 4.0f * (CounterFrequency() / 1000));
    EXPECT_EQ(timer->m_iFirstStart, start);
    EXPECT_EQ(Stack(), "");
    EXPECT_TRUE(m_Errors.empty());
}

// Counts by walking the table from start to end.
int NamedTimerCount(cProfileTimerSet& set)
{
    int n = 0;
    for (cNameHashTableIterator<cProfileTimer*> it(set.m_Named); !it.AtEnd(); it.Next())
        ++n;
    return n;
}

TEST_F(ProfileOperatorTest, BadOperandIsReportedAndNothingIsTimed)
{
    // The set is shared by the whole process and may hold timers of other tests, so only the
    // change in the count is checked.
    const int before = NamedTimerCount(cProfileTimerSet::Instance());
    // The 5 is taken off the stack although it is rejected, so the next operator finds the stack
    // empty and reports an underflow.
    Run("5 startprofiletimer");
    Run("stopprofiletimer");
    ASSERT_GE(m_Errors.size(), 2u);
    EXPECT_NE(m_Errors[0].find("startprofiletimer : Invalid Operand Type"), std::string::npos);
    EXPECT_NE(m_Errors[1].find("stopprofiletimer : Operand Stack Underflow"), std::string::npos);
    EXPECT_EQ(Stack(), "");
    EXPECT_EQ(NamedTimerCount(cProfileTimerSet::Instance()), before);
}

} // namespace
