// A millisecond tick count that costs one memory read, for counters kept on
// hot paths (the time every procedure run takes). A background thread
// refreshes it once a millisecond from the monotonic clock, much as the
// system's own tick count is refreshed by the timer interrupt.
#pragma once

#include <atomic>
#include <cstdint>

namespace TickClock
{
// Starts the refreshing thread unless it runs already; the count is current
// when this returns. Safe to call from any thread, any number of times.
void Start();

// For a program that needs no timings (a fuzz target running millions of short
// inputs): sets the count to now once and keeps it there, so no later Start
// starts the thread and nothing wakes every millisecond. True when it froze
// the count; false when the thread runs already (Start came first).
bool Freeze();

extern std::atomic<uint32_t> g_uMilliseconds;

// Milliseconds of the monotonic clock, wrapping at 32 bits; frozen at 0 until
// Start has been called.
inline uint32_t Milliseconds()
{
    return g_uMilliseconds.load(std::memory_order_relaxed);
}
}
