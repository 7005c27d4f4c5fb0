// Time limits of the tests that wait for another process or a screen: every
// limit is a generous ceiling multiplied by GAME_TEST_TIME_SCALE (default 1; a
// slow or loaded machine raises it), and every wait ends as soon as what it
// waits for is there.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

namespace test_time
{
// The factor of GAME_TEST_TIME_SCALE; 1 when unset or not a positive number.
inline double Scale()
{
    const char* text = std::getenv("GAME_TEST_TIME_SCALE");
    const double scale = text ? std::atof(text) : 1.0;
    return scale > 0.0 ? scale : 1.0;
}

// A limit of that many seconds at scale 1.
inline std::chrono::steady_clock::duration Limit(double seconds)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds * Scale()));
}

// Polls the condition until it holds (true) or the scaled limit has passed
// (false, after one last look).
template <class Condition>
bool WaitUntil(Condition condition, double seconds, std::chrono::milliseconds poll = std::chrono::milliseconds(20))
{
    const auto end = std::chrono::steady_clock::now() + Limit(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(poll);
    }
    return true;
}
}  // namespace test_time
