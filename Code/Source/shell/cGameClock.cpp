/*
 * Converts real time into whole simulation ticks and derives the calendar from the tick count.
 * Each frame GetTicksDue measures, scales and caps the elapsed time and keeps the unused fraction
 * in the accumulator. UpdateCalendar recomputes the date and period flags from m_iTickCount, which
 * is advanced by the caller, not here. Save and Load must read and write the same fields in the
 * same order, as the chunk has no field tags. Timing slots collect averages for the debug display
 * alone.
 */
#include "shell/cGameClock.h"

#include <cmath>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/WideFormat.h"
#include "core/cFrameTimer.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "shell/util_Game.h"

namespace
{
constexpr double kMaxSecondsPerFrame = 1.0;
constexpr int32_t kTimingSamples = 11;

}

// ----- cTimer ----------------------------------------------------------------------

void cTimer::Init(int64_t iFrequency)
{
    // A missing frequency gives 1.0, so the value is never zero.
    m_dCountsPerMs = iFrequency > 0 ? double(iFrequency) * 0.001 : 1.0;
    Stamp();
}

void cTimer::Stamp()
{
    m_iStamp = ReadCounter();
}

// Reads the counter once and uses that value for both the result and the new stamp, so no time is
// lost between two calls.
int64_t cTimer::Elapsed(bool bRestamp)
{
    const int64_t now = ReadCounter();
    const int64_t elapsed = now - m_iStamp;
    if (bRestamp)
        m_iStamp = now;
    return elapsed;
}

void cTimingSlot::Add(double dSeconds)
{
    // The average changes once in 11 samples and holds its value in between, which keeps the
    // displayed figure steady.
    ++m_iCount;
    m_dSum += dSeconds;
    if (m_iCount >= kTimingSamples)
    {
        m_dAverage = m_dSum / kTimingSamples;
        m_iCount = 0;
        m_dSum = 0.0;
    }
}

// ----- cGameClock ------------------------------------------------------------------

void cGameClock::InitTimers()
{
    LARGE_INTEGER frequency{};
    // The fallback keeps the divisor in GetTicksDue above zero.
    m_iCounterFrequency = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0 ? frequency.QuadPart : 1000;
    for (cTimer& timer : m_Timers)
        timer.Init(m_iCounterFrequency);
}

void cGameClock::RestampTimers()
{
    for (cTimer& timer : m_Timers)
        timer.Stamp();
}

int32_t cGameClock::ToTicks(double dSeconds) const { return SecondsToTicks(dSeconds, m_dSecondsPerTick); }

int32_t SecondsToTicks(double dSeconds, double dSecondsPerTick)
{
    // Written as negated comparisons so that NaN also gives 0.
    if (!(dSeconds > 0.0) || !(dSecondsPerTick > 0.0))
        return 0;
    // With 1/15 second a tick, 0.05 s is 0.75 and becomes 1 tick, while 0.5 s is 7.5 and becomes
    // 8. A quotient of 3.0000000001 stays 3 because of the small amount taken off before rounding
    // up.
    const double q = dSeconds / dSecondsPerTick;
    if (q < 1.0)
        return 1;
    // A quotient that is whole but for the rounding of the tick length stays whole.
    const double whole = std::ceil(q - 1e-9);
    return whole >= double(INT32_MAX) ? INT32_MAX : int32_t(whole);
}

// The rate must not be zero, as it is a divisor. m_dSecondsPerTick, the length GetTicksDue works
// with, is not changed here. A rate of 30 gives a scale of 15 / 30 = 0.5.
void cGameClock::SetTicksPerSecond(double dTicksPerSecond)
{
    m_dTicksPerSecond = dTicksPerSecond;
    m_dWeeksPerSecond = dTicksPerSecond * (1.0 / kTicksPerWeek);
    m_dTickRateScale = kTicksPerSecond / dTicksPerSecond;
}

void cGameClock::Construct()
{
    InitTimers();
    SetTicksPerSecond(kTicksPerSecond);
    m_dSecondsPerTick = 1.0 / kTicksPerSecond;
    m_iStartYear = kStartYear;
    m_iStartMonth = 0;
    m_iYear = kStartYear;
    m_dSavedOne = 1.0;
    m_dTickRateScale = 1.0;
    m_dSpeedFactor = 1.0;
    m_iAutosaveInterval = 300;
    m_bAutosaveDue = 0;
    m_bAutosaveOn = 1;
    // Comes last because the calendar reset reads the start date and the autosave settings
    // assigned above.
    Reset();
}

void cGameClock::Reset()
{
    ResetCalendar();
    m_dAccumulator = 0.0;
    for (int32_t i = 0; i < 3; ++i)
        m_TickTiming[i].m_dSum = m_RenderTiming[i].m_dSum = 0.0;
}

void cGameClock::ResetCalendar()
{
    m_iYear = m_iStartYear;
    m_iMonth = m_iStartMonth;
    m_iTickCount = 0;
    m_iWeek = m_iDay = m_iHour = 0;
    m_bAutosaveDue = 0;
    // Tick 0 is the first hour of a day, a week and a month at once, so all three flags start set.
    m_bNewDay = m_bNewWeek = m_bNewMonth = 1;
    m_bLastHourOfDay = m_bLastHourOfWeek = m_bLastHourOfMonth = m_bLastHourOfYear = 0;
    if (m_bAutosaveOn && m_iAutosaveInterval != 0)
        m_bAutosaveDue = IsAutosaveDue();
    m_iSavedValue = 0;
    for (int32_t i = 0; i < 3; ++i)
        m_TickTiming[i] = m_RenderTiming[i] = cTimingSlot{};
    m_dAnimFeed[0] = m_dAnimFeed[1] = 0.0;
}

int32_t cGameClock::GetTicksDue()
{
    // Restamped before the view flags are tested, so time spent outside both views is discarded
    // instead of arriving later as a burst of ticks.
    double e = double(m_Timers[0].Elapsed(true)) / double(m_iCounterFrequency) * m_dSpeedFactor;
    if (!(gGame.m_uFlags & (GAME_FLAG_GAME_START_COMBAT | GAME_FLAG_GAME_START_KINGDOM)))
        return 0;
    // The cap applies after scaling: half a second at speed 4 counts as 1 second, not 2. At 1/15
    // second a tick, a long stall thus adds at most 15 ticks' worth of time.
    if (e > kMaxSecondsPerFrame)
        e = kMaxSecondsPerFrame;
    m_dAccumulator += e;
    // With 0.15 s in the accumulator and 1/15 s a tick, the quotient is 2.25: 2 ticks are due and
    // about 0.0167 s is carried over.
    const double n = std::floor(m_dAccumulator / m_dSecondsPerTick);
    m_dAccumulator -= n * m_dSecondsPerTick;
    return static_cast<int32_t>(n);
}

void cGameClock::UpdateCalendar()
{
    // Everything is computed from the count, so nothing can drift. Tick 8933 is 8064 + 672 + 168 +
    // 24 + 5: one year and one month after the start, week 1, day 1, hour 5, with weeks and days
    // counted from 0.
    const int64_t t = m_iTickCount;
    m_iYear = static_cast<int32_t>(t / kTicksPerYear) + m_iStartYear;
    m_iMonth = static_cast<int32_t>((t % kTicksPerYear) / kTicksPerMonth) + m_iStartMonth;
    m_iWeek = static_cast<int32_t>((t % kTicksPerMonth) / kTicksPerWeek);
    m_iDay = static_cast<int32_t>((t % kTicksPerWeek) / kTicksPerDay);
    m_iHour = static_cast<int32_t>(t % kTicksPerDay);
    m_bNewDay = t % kTicksPerDay == 0;
    m_bNewWeek = t % kTicksPerWeek == 0;
    m_bNewMonth = t % kTicksPerMonth == 0;
    // The last tick of a period is one below its length, so this is set at ticks 23, 47, 71 and so
    // on.
    m_bLastHourOfDay = t % kTicksPerDay == kTicksPerDay - 1;
    m_bLastHourOfWeek = t % kTicksPerWeek == kTicksPerWeek - 1;
    m_bLastHourOfMonth = t % kTicksPerMonth == kTicksPerMonth - 1;
    m_bLastHourOfYear = t % kTicksPerYear == kTicksPerYear - 1;
    m_bAutosaveDue = m_bAutosaveOn && m_iAutosaveInterval != 0 && IsAutosaveDue();
}

bool cGameClock::IsAutosaveDue() const
{
    if (gGame.m_bTacticalBattleOpen)
        return false;
    if (m_iTickCount <= 0)
        return false;
    // An interval of 300 at 15 ticks a second gives 4500 ticks. The test for a positive period
    // also prevents a remainder by zero.
    const int64_t period = static_cast<int64_t>(m_iAutosaveInterval * m_dTicksPerSecond);
    return period > 0 && m_iTickCount % period == 0;
}

void cGameClock::AddTiming(int32_t iSlot, double dSeconds)
{
    if (iSlot < 0 || iSlot > 2 || !(gGame.m_uFlags & GAME_FLAG_GAME_START))
        return;
    m_TickTiming[iSlot].Add(dSeconds);
}

void cGameClock::AddRenderTiming(double dSeconds)
{
    if (!(gGame.m_uFlags & GAME_FLAG_GAME_START) && !gGame.IsMapEditorActive())
        return;
    // Slot 0 collects the kingdom map and slot 1 the combat map, matching the two lines of
    // DrawStatistics. With neither map current the sample is dropped.
    if (gGame.IsKingdomMapCurrent())
        m_RenderTiming[0].Add(dSeconds);
    else if (gGame.IsCombatMapCurrent())
        m_RenderTiming[1].Add(dSeconds);
}

void cGameClock::DrawStatistics() const
{
    const std::u16string line1 =
        WFormat(u"Y=%d M=%d W=%d D=%d RL=%d scale=%0.2f AveTick=%0.2f AveRender=%0.2f", m_iYear, m_iMonth, m_iWeek,
                m_iDay, static_cast<int32_t>(m_iTickCount), m_dSpeedFactor, m_TickTiming[0].m_dAverage,
                m_RenderTiming[0].m_dAverage);
    const std::u16string line2 =
        WFormat(u"Combat=%d scale=%0.2f AveTick=%0.2f AveRender=%0.2f", static_cast<int32_t>(m_iBattleTickCount),
                m_dSpeedFactor, m_TickTiming[1].m_dAverage, m_RenderTiming[1].m_dAverage);
    gGraphics.DrawDebugText(10, 24, line1.c_str());
    gGraphics.DrawDebugText(10, 38, line2.c_str());
}

void cGameClock::Save(std::vector<uint8_t>& out) const
{
    // The single values take 100 bytes, the six timing slots 24 each (144) and the five calendar
    // numbers 20, together 264. A change here needs the same change in Load.
    cByteWriter w(out);
    w.WriteU32(0);
    w.WriteS64(m_iSavedValue);
    w.WriteS32(m_iStartYear);
    w.WriteS32(m_iStartMonth);
    w.WriteS64(m_iTickCount);
    w.WriteF64(m_dWeeksPerSecond);
    w.WriteF64(m_dBattleOpenValue);
    w.WriteF64(m_dAnimFeed[0]);
    w.WriteF64(m_dSavedOne);
    w.WriteS64(m_iBattleTickCount);
    w.WriteF64(m_dSecondsPerTick);
    // Written a second time; Load reads both into the same field, so the later one stands.
    w.WriteF64(m_dBattleOpenValue);
    w.WriteF64(m_dAccumulator);
    w.WriteF64(m_dSpeedFactor);
    for (int32_t i = 0; i < 3; ++i)
    {
        for (const cTimingSlot* pSlot : {&m_TickTiming[i], &m_RenderTiming[i]})
        {
            w.WriteS64(pSlot->m_iCount);
            w.WriteF64(pSlot->m_dAverage);
            w.WriteF64(pSlot->m_dSum);
        }
    }
    for (int32_t v : {m_iYear, m_iMonth, m_iWeek, m_iDay, m_iHour})
        w.WriteS32(v);
}

bool cGameClock::Load(cByteReader& in)
{
    // Read into a copy: a chunk cut short changes nothing.
    cGameClock c = *this;
    uint32_t version = 0;
    in.ReadU32(version);
    in.ReadS64(c.m_iSavedValue);
    in.ReadS32(c.m_iStartYear);
    in.ReadS32(c.m_iStartMonth);
    in.ReadS64(c.m_iTickCount);
    in.ReadF64(c.m_dWeeksPerSecond);
    in.ReadF64(c.m_dBattleOpenValue);
    in.ReadF64(c.m_dAnimFeed[0]);
    in.ReadF64(c.m_dSavedOne);
    in.ReadS64(c.m_iBattleTickCount);
    in.ReadF64(c.m_dSecondsPerTick);
    in.ReadF64(c.m_dBattleOpenValue);
    in.ReadF64(c.m_dAccumulator);
    in.ReadF64(c.m_dSpeedFactor);
    for (int32_t i = 0; i < 3; ++i)
    {
        for (cTimingSlot* pSlot : {&c.m_TickTiming[i], &c.m_RenderTiming[i]})
        {
            in.ReadS64(pSlot->m_iCount);
            in.ReadF64(pSlot->m_dAverage);
            in.ReadF64(pSlot->m_dSum);
        }
    }
    // The period flags are not part of the chunk and keep their old values until the next
    // UpdateCalendar.
    for (int32_t* p : {&c.m_iYear, &c.m_iMonth, &c.m_iWeek, &c.m_iDay, &c.m_iHour})
        in.ReadS32(*p);
    // A tick length that is not a positive number would stop or flood the ticks.
    if (in.Failed() || !(c.m_dSecondsPerTick > 0.0) || !std::isfinite(c.m_dSecondsPerTick) ||
        !std::isfinite(c.m_dAccumulator) || !std::isfinite(c.m_dSpeedFactor))
        return false;
    c.m_iChunkVersion = static_cast<int32_t>(version);
    *this = c;
    // The copied stamps date from before loading; without this the time spent loading would count
    // towards the next ticks.
    RestampTimers();
    return true;
}

// ----- script functions ------------------------------------------------------------

namespace
{
// month year setstartgametime
int32_t SF_setstartgametime(GSInterpreter* p)
{
    int32_t year = 0, month = 0;
    // The year is on top of the stack. Each value is applied on its own, so a month outside 0 to
    // 11 is ignored while the year still takes effect. The current date follows at the next
    // calendar update or reset.
    const bool bYear = p->PopInteger(year);
    const bool bMonth = p->PopInteger(month);
    if (bYear)
        gGame.m_Clock.m_iStartYear = year;
    if (bMonth && month >= 0 && month <= 11)
        gGame.m_Clock.m_iStartMonth = month;
    return 0;
}
}

const GSOperatorEntry g_ClockFunctions[] = {
    {"setstartgametime", SF_setstartgametime},
    {nullptr, nullptr},
};
