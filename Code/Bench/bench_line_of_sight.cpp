// Line of sight benchmark: 10^6 rays of cBattleGrid::HasLineOfSight over a 512 x
// 512 battle grid of rolling ground with scattered walls, beside a plain
// Bresenham walk over the same height bytes and the same pairs of points
// (stopping at the first cell above the ray's straight height). The two loops
// take the rays in small chunks in turn, swapping which goes first from chunk
// to chunk, so that a spell of load on the machine falls on both. Prints for
// each the sum of its chunks' best times over the rounds, the time per ray and
// how many rays it found visible; then the ratio of the two sums and the
// least, median and greatest ratio of the rounds' own totals.
//
//   bench_line_of_sight [rounds]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "battle/cBattleGrid.h"
#include "core/RandomGenerator.h"

namespace
{
constexpr int32_t kSide = 512;
constexpr int32_t kRays = 1000000;
constexpr size_t kChunk = 1000;   // rays per timed chunk; divides kRays
constexpr float kRange = 100.0f;   // cells between the two ends at most, along each axis

using Clock = std::chrono::steady_clock;

struct sPair
{
    cVector3f from, to;
};

// The straight walk of a ray between two cells with integer error terms: the
// ray's height runs linearly from h0 to h1 over the cells visited.
bool BresenhamSight(const uint8_t* heights, int32_t x0, int32_t y0, float h0, int32_t x1, int32_t y1, float h1)
{
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int32_t steps = std::max(dx, -dy);
    const float rise = steps ? (h1 - h0) / float(steps) : 0.0f;
    int32_t err = dx + dy;
    float h = h0;
    for (;;)
    {
        if (float(heights[(y0 << 9) + x0]) > h)
            return x0 == x1 && y0 == y1;
        if (x0 == x1 && y0 == y1)
            return true;
        const int32_t e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
        h += rise;
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    cBattleGrid grid(kSide, kSide);
    std::vector<float> elev(size_t(kSide) * kSide);
    RandomGenerator rng(4711);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            elev[size_t(y) * kSide + size_t(x)] =
                20.0f + 12.0f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.04f) + float(rng.Next(2));
    grid.SetElevations(elev);
    // Walls of 15 across the field, a few cells long.
    for (int32_t i = 0; i < 4000; ++i)
    {
        const int32_t x = rng.Next(kSide - 8), y = rng.Next(kSide - 8);
        const bool across = rng.Next(1) != 0;
        grid.AddCellHeight({x, y}, {across ? x + 6 : x + 1, across ? y + 1 : y + 6}, 15);
    }
    std::vector<sPair> pairs(kRays);
    for (sPair& p : pairs)
    {
        const float x = 6.0f * float(rng.Unit(float(kSide) - 0.01f)), y = 6.0f * float(rng.Unit(float(kSide) - 0.01f));
        const float dx = 6.0f * float(rng.FloatRange(-kRange, kRange)), dy = 6.0f * float(rng.FloatRange(-kRange, kRange));
        p.from = {x, y, float(grid.GetBaseElevation()) + 30.0f + float(rng.Unit(10.0f))};
        p.to = {std::clamp(x + dx, 0.0f, kSide * 6.0f - 1.0f), std::clamp(y + dy, 0.0f, kSide * 6.0f - 1.0f),
                float(grid.GetBaseElevation()) + 30.0f + float(rng.Unit(10.0f))};
    }
    const uint8_t* heights = grid.GetHeights();
    const float base = float(grid.GetBaseElevation());

    // Each round runs both loops over every pair, in chunks of kChunk rays
    // taken in turn (the first of each two swapping from chunk to chunk), and
    // adds up each loop's time.
    int32_t seenCast = 0, seenPlain = 0;
    const auto castChunk = [&](size_t first) {
        int32_t seen = 0;
        for (size_t i = first; i < first + kChunk; ++i)
            seen += grid.HasLineOfSight(pairs[i].from, pairs[i].to) ? 1 : 0;
        seenCast += seen;
    };
    const auto plainChunk = [&](size_t first) {
        int32_t seen = 0;
        for (size_t i = first; i < first + kChunk; ++i)
        {
            const sPair& p = pairs[i];
            seen += BresenhamSight(heights, int32_t(p.from.x / 6.0f), int32_t(p.from.y / 6.0f), p.from.z - base,
                                   int32_t(p.to.x / 6.0f), int32_t(p.to.y / 6.0f), p.to.z - base)
                        ? 1
                        : 0;
        }
        seenPlain += seen;
    };
    const auto timed = [](auto& fn, size_t first) {
        const Clock::time_point t0 = Clock::now();
        fn(first);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    // The best time of every chunk over the rounds, added up: a chunk that
    // lost the processor in one round counts with its time from another.
    const size_t chunks = pairs.size() / kChunk;
    std::vector<double> bestCastChunk(chunks, 1e30), bestPlainChunk(chunks, 1e30);
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r)
    {
        seenCast = seenPlain = 0;
        double cast = 0.0, plain = 0.0;
        for (size_t c = 0; c < chunks; ++c)
        {
            double tc, tp;
            if (c % 2 == 0)
            {
                tc = timed(castChunk, c * kChunk);
                tp = timed(plainChunk, c * kChunk);
            }
            else
            {
                tp = timed(plainChunk, c * kChunk);
                tc = timed(castChunk, c * kChunk);
            }
            cast += tc;
            plain += tp;
            bestCastChunk[c] = std::min(bestCastChunk[c], tc);
            bestPlainChunk[c] = std::min(bestPlainChunk[c], tp);
        }
        ratios.push_back(cast / plain);
    }
    double bestCast = 0.0, bestPlain = 0.0;
    for (size_t c = 0; c < chunks; ++c)
    {
        bestCast += bestCastChunk[c];
        bestPlain += bestPlainChunk[c];
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("HasLineOfSight     %9.2f ms  %6.1f ns/ray  %d visible\n", bestCast * 1e3, bestCast / kRays * 1e9,
                seenCast);
    std::printf("plain Bresenham    %9.2f ms  %6.1f ns/ray  %d visible\n", bestPlain * 1e3, bestPlain / kRays * 1e9,
                seenPlain);
    std::printf("ratio              %9.2f x  (of the rounds: least %.2f, median %.2f, greatest %.2f)\n", bestCast / bestPlain,
                ratios.front(), ratios[ratios.size() / 2], ratios.back());
    return 0;
}
