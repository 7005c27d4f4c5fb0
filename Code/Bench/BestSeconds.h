// The best wall time of several rounds of a benchmark loop: each round runs
// the function `updates` times; the shortest round in seconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <utility>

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

// The best rounds of two loops measured side by side: their rounds alternate,
// so that a spell of load on the machine falls on both rather than on one.
// The shortest round of each in seconds, first fnA's, then fnB's.
template <class tFnA, class tFnB>
std::pair<double, double> BestSecondsAlternating(int rounds, long updates, tFnA fnA, tFnB fnB)
{
    std::pair<double, double> best{1e30, 1e30};
    for (int r = 0; r < rounds; ++r)
    {
        best.first = std::min(best.first, BestSeconds(1, updates, fnA));
        best.second = std::min(best.second, BestSeconds(1, updates, fnB));
    }
    return best;
}
