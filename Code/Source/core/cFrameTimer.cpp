/*
 * Turns counter readings into a frame rate and into timing lines for a log. EndFrame measures from
 * m_iFrameStart, which must be stored before the frame ends, and updates a running ring sum from
 * which the rate is derived. The stopwatch path subtracts a stamp the caller stored earlier; the
 * free functions format the result in a local buffer and pass it to the shared instance for
 * writing.
 */
#include "core/cFrameTimer.h"

#include "core/GSPlatform.h"
#include "core/OsLayer.h"
#include "core/cLogFile.h"
#include "core/WideFormat.h"

#include "platform/win/WinApi.h"

#include <algorithm>
#include <cassert>

namespace {

// Adds in 32 bits with wrap-around, as the ring's figures are kept.
int32_t Wrap32(int64_t value)
{
    // The unsigned step discards the upper 32 bits: 2147483648 comes out as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void WriteTimingLine(float milliseconds, const char16_t* name)
{
    char16_t line[cFrameTimer::kMaxTimingLineLength + 1];
    WFormatBuf(line, sizeof(line) / sizeof(line[0]), u"%s=%0.03f ms \n", name, static_cast<double>(milliseconds));
    cFrameTimer::Instance().WriteLog(line);
}

} // namespace

int64_t ReadCounter()
{
    LARGE_INTEGER count;
    if (QueryPerformanceCounter(&count))
        return count.QuadPart;
    // Widening through unsigned keeps tick counts above 2147483647 positive.
    return static_cast<int64_t>(static_cast<uint32_t>(GetTickCount()));
}

int64_t CounterFrequency()
{
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        return frequency.QuadPart;
    return 0;
}

cFrameTimer::cFrameTimer()
{
    const int64_t frequency = CounterFrequency();
    // A 10,000,000 Hz counter gives 10000. The floor of 1 keeps later divisions by this field from
    // dividing by zero, and without a counter it matches ReadCounter's millisecond fallback.
    m_iTicksPerMs = frequency > 0 ? std::max<int64_t>(frequency / 1000, 1) : 1;
    m_pTimeLog = OsFileOpen(u"Logs\\time.txt", u"a+t");
}

cFrameTimer::~cFrameTimer()
{
    if (m_pTimeLog)
        std::fclose(m_pTimeLog);
}

cFrameTimer& cFrameTimer::Instance()
{
    static cFrameTimer s_Timer;
    return s_Timer;
}

int64_t cFrameTimer::ReadCounter()
{
    // The leading :: selects the free function; without it this method would call itself without
    // end.
    const int64_t now = ::ReadCounter();
    m_iCurrent.store(now, std::memory_order_relaxed);
    return now;
}

void cFrameTimer::EndFrame(bool print)
{
    // The positive count also keeps the average below from dividing by zero.
    if (!(m_iFrameCountAtStart < m_iFrameCount && m_iFrameCount > 0))
        return;
    const int64_t delta = ReadCounter() - m_iFrameStart;
    m_iTotalTicks += delta;

    if (print) {
        const double ticksPerMs = static_cast<double>(m_iTicksPerMs);
        char16_t line[256];
        WFormatBuf(line, sizeof(line) / sizeof(line[0]), u"frames=%d time=%0.05fms Delta=%0.05fms(Ave=%0.05fms)\r\n",
                   m_iFrameCount, static_cast<double>(m_iTotalTicks) / ticksPerMs,
                   static_cast<double>(delta) / ticksPerMs,
                   static_cast<double>(m_iTotalTicks) / (ticksPerMs * m_iFrameCount));
        GSDebugOutput(line);
    }

    // The ring keeps the low 32 bits of each frame time; its sum wraps in 32
    // bits instead of overflowing.
    const int32_t frameTicks = Wrap32(delta);
    // Takes out the slot's old time before it is overwritten, so the sum follows the ring without
    // adding up all 30 slots.
    m_iRingSum = Wrap32(int64_t{m_iRingSum} - m_aRing[m_iRingIndex]);
    m_aRing[m_iRingIndex] = frameTicks;
    m_iRingSum = Wrap32(int64_t{m_iRingSum} + frameTicks);
    if (++m_iRingIndex >= kRingLength)
        m_iRingIndex = 0;

    if (m_iRingSum == 0) {
        m_fFramesPerSecond = 0.0f;
        return;
    }
    // Whole milliseconds of the last 30 frames; less than one counts as one,
    // so the figure stays finite.
    int64_t ringMs = m_iRingSum / m_iTicksPerMs;
    if (ringMs == 0)
        ringMs = m_iRingSum > 0 ? 1 : -1;
    // Thirty frames of 16 ms make 480 ms, and 30000 / 480 is 62.5 frames per second.
    m_fFramesPerSecond = static_cast<float>(30000.0 / static_cast<double>(ringMs));
}

void cFrameTimer::SampleNow(int32_t, const char16_t*)
{
    ReadCounter();
}

float cFrameTimer::ElapsedMs(int32_t index)
{
    assert(index >= 0 && index < kStampSlots);
    const int64_t now = ReadCounter();
    return static_cast<float>(static_cast<double>(now - m_aStamps[index]) / static_cast<double>(m_iTicksPerMs));
}

void cFrameTimer::WriteLog(const char16_t* text)
{
    if (m_pTimeLog)
        WriteLogText(m_pTimeLog, text);
}

void WriteElapsedTime(const char16_t* name)
{
    // The caller must have stored a counter value in this slot first.
    WriteTimingLine(cFrameTimer::Instance().ElapsedMs(cFrameTimer::kElapsedTimeSlot), name);
}

void WriteTimeMs(float milliseconds, const char16_t* name)
{
    WriteTimingLine(milliseconds, name);
}
