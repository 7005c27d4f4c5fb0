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

extern std::atomic<uint32_t> g_uMilliseconds;

// Milliseconds of the monotonic clock, wrapping at 32 bits; frozen at 0 until
// Start has been called.
inline uint32_t Milliseconds()
{
    return g_uMilliseconds.load(std::memory_order_relaxed);
}
}
