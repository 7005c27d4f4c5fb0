// The high-resolution counter, and cFrameTimer: the one process-wide frame and
// stopwatch timer with its frame-rate figure and the timing log "Logs\time.txt".
//
// Threads: the frame-rate figure is kept on the main thread. The path-finding
// worker also uses the timer: it stamps slot kWorkerSlot, reads it back with
// ElapsedMs and writes timing lines with WriteTimeMs while the main thread goes
// on using the other slots. Every counter reading is used by the call that
// made it, each timing line is formatted in a buffer of its own, and each line
// reaches the time log in one write of the file stream (which locks itself).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

// The high-resolution counter (QueryPerformanceCounter); where it fails, the
// GetTickCount milliseconds widened to 64 bits.
int64_t ReadCounter();
// Counter ticks per second (QueryPerformanceFrequency); 0 when there is no
// high-resolution counter.
int64_t CounterFrequency();

class cFrameTimer
{
public:
    static constexpr int32_t kRingLength = 30;
    static constexpr int32_t kStampSlots = 70;
    // The stamp slot of the path-finding worker thread.
    static constexpr int32_t kWorkerSlot = 11;
    // The slot WriteElapsedTime measures from.
    static constexpr int32_t kElapsedTimeSlot = 18;
    // Longest timing line; a longer one is cut.
    static constexpr int32_t kMaxTimingLineLength = 259;

    // Counts, sums and ring 0; ticks per millisecond from the counter
    // frequency (1 without a counter); opens "Logs\time.txt" for appending.
    cFrameTimer();
    // Closes the time log.
    ~cFrameTimer();
    cFrameTimer(const cFrameTimer&) = delete;
    cFrameTimer& operator=(const cFrameTimer&) = delete;

    // The process-wide timer, created on first use.
    static cFrameTimer& Instance();

    // The counter, also stored as the current counter.
    int64_t ReadCounter();

    // Ends a drawn frame: when a frame was counted since the last main-loop
    // pass, adds its time to the total and the ring of the last 30 frames and
    // recomputes the frames per second. With print, writes a line with the
    // frame figures to the debugger output.
    void EndFrame(bool print);
    // Reads the counter into the current counter; both arguments are ignored.
    void SampleNow(int32_t index, const char16_t* label);
    // Milliseconds from stamp slot index to now.
    float ElapsedMs(int32_t index);
    // Writes the text unchanged to the time log when it is open.
    void WriteLog(const char16_t* text);
    bool TimeLogOpen() const { return m_pTimeLog != nullptr; }

    // Set by the game shell each main-loop pass (frame count at start = frame
    // count; frame start = the counter) and by the frame code (frame count + 1,
    // then EndFrame).
    float m_fFramesPerSecond = 0.0f;
    int32_t m_iFrameCountAtStart = 0;
    int32_t m_iFrameCount = 0;
    int64_t m_iTotalTicks = 0;
    int32_t m_iRingSum = 0;
    int32_t m_iRingIndex = 0;
    int32_t m_aRing[kRingLength] = {};
    // Counter values that callers store directly and read back with ElapsedMs.
    int64_t m_aStamps[kStampSlots] = {};
    int64_t m_iTicksPerMs = 1;
    int64_t m_iFrameStart = 0;
    std::atomic<int64_t> m_iCurrent{0};  // the latest counter reading, from any thread

private:
    FILE* m_pTimeLog = nullptr;
};

// Writes "<name>=<ms> ms" with the milliseconds since stamp slot 18 to the
// process-wide timer's time log.
void WriteElapsedTime(const char16_t* name);
// The same with a given number of milliseconds.
void WriteTimeMs(float milliseconds, const char16_t* name);
