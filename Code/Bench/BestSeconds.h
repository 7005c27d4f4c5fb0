// The best wall time of several rounds of a benchmark loop: each round runs
// the function `updates` times; the shortest round in seconds.
#pragma once

#include <algorithm>
#include <chrono>

template <class tFn>
double BestSeconds(int rounds, long updates, tFn fn)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r)
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (long i = 0; i < updates; ++i)
            fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}
