// RandomGenerator: the Park-Miller minimal standard generator (multiplier
// 16807, modulus 2^31 - 1) computed with Schrage's method. Instances are
// plain values: copying one copies its sequence. Every operation advances the
// state at least once.
#pragma once

#include <cstdint>
#include <utility>

class RandomGenerator {
public:
    constexpr RandomGenerator() = default;
    constexpr explicit RandomGenerator(int32_t state) : m_state(state) {}

    constexpr int32_t GetState() const { return m_state; }
    constexpr void SetState(int32_t state) { m_state = state; }

    // Advances the state once; an integer in [0, n], or 0 when n <= 0.
    constexpr int32_t Next(int32_t n)
    {
        Step();
        if (n <= 0)
            return 0;
        return static_cast<int32_t>(static_cast<uint32_t>(m_state) % (static_cast<uint32_t>(n) + 1u));
    }

    // An integer in [lo, hi]; lo itself when hi <= lo.
    constexpr int32_t Range(int32_t lo, int32_t hi)
    {
        const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo));
        return static_cast<int32_t>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(Next(span)));
    }

    // k / 65535 x scale for k in [0, 65535]: [0, scale] in 65536 steps. The
    // result is not rounded back to single precision.
    constexpr double Unit(float scale)
    {
        const int32_t k = Range(0, 65535);
        return static_cast<double>(k) * static_cast<double>(1.0f / 65535.0f) * static_cast<double>(scale);
    }

    // A float in [lo, hi]; the span is rounded to single precision first.
    constexpr double FloatRange(float lo, float hi)
    {
        return static_cast<double>(lo) + Unit(hi - lo);
    }

    // An index into weights, chosen with probability proportional to its
    // weight (the draw is shifted by offset). The last index takes whatever
    // remains; 0 when count <= 1.
    int32_t PickWeighted(const int32_t* weights, int32_t count, int32_t offset);
    int32_t PickWeightedFloat(const float* weights, int32_t count, float offset);

    // Permutes values in place: element i swaps with Range(i, count - 1 - i),
    // so only the first half of the positions draws a partner. Exactly count
    // draws are made.
    void Shuffle(int32_t* values, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            std::swap(values[i], values[Range(i, count - 1 - i)]);
    }

    // A fresh seed in [2, 2^31 - 1] for another generator.
    constexpr int32_t NextSeed()
    {
        int32_t r;
        do
            r = Range(2, 0x7FFFFFFF);
        while (r <= 1);
        return r;
    }

private:
    // s = 16807 s mod (2^31 - 1) by Schrage's method. A step result of 1 or
    // less gets 2^31 - 1 added, so a 1 becomes 2^31 (held as 0x80000000).
    constexpr void Step()
    {
        const int32_t q = m_state / 127773;
        const int32_t r = m_state - q * 127773;
        int64_t t = int64_t{16807} * r - int64_t{2836} * q;
        if (t <= 1)
            t += 0x7FFFFFFF;
        m_state = static_cast<int32_t>(t);
    }

    int32_t m_state = 0;
};

// The game's generator: the houses and their AI, the resource-level
// simulation, particles, the map generators and editors, and `gamerand`.
// Zero until the game shell seeds it.
extern RandomGenerator g_randomGenerator;
