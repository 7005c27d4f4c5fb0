#include "core/TickClock.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <thread>

namespace TickClock
{
std::atomic<uint32_t> g_uMilliseconds{0};

namespace
{
uint32_t ToMilliseconds(const timespec& ts)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void Refresh()
{
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;)
    {
        // Absolute deadlines, so late wake-ups do not add up.
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000)
        {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR)
        {
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        g_uMilliseconds.store(ToMilliseconds(now), std::memory_order_relaxed);
        // After a long stall (a suspended machine) start again from now
        // instead of catching up on every missed deadline.
        if (now.tv_sec > next.tv_sec + 1)
            next = now;
    }
}

std::once_flag s_StartOnce;
}

void Start()
{
    std::call_once(s_StartOnce, [] {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        g_uMilliseconds.store(ToMilliseconds(now), std::memory_order_relaxed);
        // The thread only writes the atomic count and lives until the process ends.
        std::thread(Refresh).detach();
    });
}

bool Freeze()
{
    bool bFrozen = false;
    std::call_once(s_StartOnce, [&bFrozen] {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        g_uMilliseconds.store(ToMilliseconds(now), std::memory_order_relaxed);
        bFrozen = true;
    });
    return bFrozen;
}
}
