// The game clock: turns real time into simulation ticks of 1/15 second and
// keeps the tick count and the game calendar (one tick is one game hour:
// 24 a day, 168 a week, 672 a month of four weeks, 8064 a year of twelve
// months, counted from the start year 1200).
//
// GetTicksDue measures the real time since the previous call, scales it by
// the speed factor, caps it at 1 second and adds it to an accumulator; the
// whole ticks in the accumulator are due and the remainder carries over.
// While neither view flag of the game (combat or kingdom) is set no ticks
// are due and the time is dropped. Time that must not become ticks (pause,
// an inactive window, loading) is dropped by restamping the timers.
//
// The "GameTime" chunk body (Save, Load) is 264 bytes, little-endian, in the
// order the fields are listed there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cByteReader;

// An interval timer over the performance counter.
struct cTimer
{
    int64_t m_iStamp = 0;             // counter value at the last stamp
    double m_dCountsPerMs = 1.0;      // counter frequency x 0.001

    // Takes the counts per millisecond from the frequency (1.0 without one)
    // and stamps.
    void Init(int64_t iFrequency);
    void Stamp();
    // Counts since the last stamp; with bRestamp the timer is stamped anew.
    int64_t Elapsed(bool bRestamp);
};

// One timing slot: samples counted to 11, then averaged.
struct cTimingSlot
{
    int64_t m_iCount = 0;
    double m_dAverage = 0.0;
    double m_dSum = 0.0;

    void Add(double dSeconds);
};

inline constexpr int32_t kTicksPerDay = 24;
inline constexpr int32_t kTicksPerWeek = 168;
inline constexpr int32_t kTicksPerMonth = 672;
inline constexpr int32_t kTicksPerYear = 8064;
inline constexpr int32_t kStartYear = 1200;
inline constexpr double kTicksPerSecond = 15.0;
inline constexpr size_t kGameTimeChunkSize = 264;

class cGameClock
{
public:
    cGameClock() { Construct(); }

    // The constructor's work: 15 ticks a second, the start date 1200, JAN,
    // the speed factor 1.0, autosave every 300 s and on; then Reset.
    void Construct();
    // ResetCalendar, the accumulator and the timing sums to 0.
    void Reset();
    // The calendar back to the start date with tick count 0.
    void ResetCalendar();
    void SetTicksPerSecond(double dTicksPerSecond);

    // The number of ticks to run now (see above).
    int32_t GetTicksDue();
    // A tuning value in seconds as ticks of this clock (SecondsToTicks).
    int32_t ToTicks(double dSeconds) const;
    // Year, month, week, day, hour and the period flags from the tick count,
    // and whether the autosave is due.
    void UpdateCalendar();
    // False while a tactical battle is open or before the first tick; true
    // on every multiple of interval x ticks per second.
    bool IsAutosaveDue() const;

    void AddTiming(int32_t iSlot, double dSeconds);
    void AddRenderTiming(double dSeconds);
    void DrawStatistics() const;

    // Both interval timers stamped now: the time since is dropped.
    void RestampTimers();
    // The counter frequency (1000 when there is no counter) and both timers.
    void InitTimers();

    void Save(std::vector<uint8_t>& out) const;
    bool Load(cByteReader& in);

    // Fields, in order.
    int32_t m_iChunkVersion = 0;
    cTimer m_Timers[2];
    int64_t m_iCounterFrequency = 1000;
    int64_t m_iSavedValue = 0;
    int32_t m_iStartYear = kStartYear;
    int32_t m_iStartMonth = 0;
    int64_t m_iTickCount = 0;
    double m_dWeeksPerSecond = 0.0;
    double m_dAnimFeed[2] = {0.0, 0.0};
    double m_dSavedOne = 1.0;
    double m_dTickRateScale = 1.0;
    int64_t m_iBattleTickCount = 0;
    double m_dSecondsPerTick = 1.0 / kTicksPerSecond;
    double m_dBattleOpenValue = 0.0;
    double m_dAccumulator = 0.0;
    double m_dSpeedFactor = 1.0;
    // The renderer's time in seconds of the current frame and the time
    // recorded when the most recent game tick ran (not saved): they are equal
    // in a frame in which a tick ran.
    float m_fRenderTime = 0.0f;
    float m_fLastTickTime = -1.0f;
    cTimingSlot m_TickTiming[3];
    cTimingSlot m_RenderTiming[3];
    int32_t m_iYear = kStartYear;
    int32_t m_iMonth = 0;
    int32_t m_iWeek = 0;
    int32_t m_iDay = 0;
    int32_t m_iHour = 0;
    uint8_t m_bNewDay = 1;
    uint8_t m_bNewWeek = 1;
    uint8_t m_bNewMonth = 1;
    uint8_t m_bLastHourOfDay = 0;
    uint8_t m_bLastHourOfWeek = 0;
    uint8_t m_bLastHourOfMonth = 0;
    uint8_t m_bLastHourOfYear = 0;
    int32_t m_iAutosaveInterval = 300;
    uint8_t m_bAutosaveDue = 0;
    uint8_t m_bAutosaveOn = 1;

private:
    double m_dTicksPerSecond = kTicksPerSecond;
};

// The seconds-to-ticks rule of the tuning values: seconds / seconds per tick,
// a quotient of 1 or more rounded up to a whole tick, one between 0 and 1
// becoming 1 tick, 0 (or less) staying 0.
int32_t SecondsToTicks(double dSeconds, double dSecondsPerTick);

struct GSOperatorEntry;
// setstartgametime
extern const GSOperatorEntry g_ClockFunctions[];
