#include "core/CrtRand.h"
#include "core/RandomGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(RandomGenerator, MinimalStandardSequence)
{
    RandomGenerator r(1);
    r.Next(10);
    EXPECT_EQ(r.GetState(), 16807);
    r.Next(10);
    EXPECT_EQ(r.GetState(), 282475249);
    // The 10000th state from seed 1 is the published check value.
    RandomGenerator check(1);
    for (int i = 0; i < 10000; ++i)
        check.Next(0);
    EXPECT_EQ(check.GetState(), 1043618065);
}

TEST(RandomGenerator, StepEdgeStates)
{
    // A step result of exactly 1 becomes 2^31 (0x80000000); the next step is back in range.
    // 16807 * s = 2^31 (mod 2^31 - 1) for s = 1407677000.
    RandomGenerator r(1407677000);
    r.Next(0);
    EXPECT_EQ(static_cast<uint32_t>(r.GetState()), 0x80000000u);
    r.Next(0);
    EXPECT_EQ(r.GetState(), 2147466840);

    // States 0 and 2^31 - 1 stay at 2^31 - 1.
    for (int32_t start : {0, 0x7FFFFFFF}) {
        RandomGenerator stuck(start);
        for (int i = 0; i < 3; ++i) {
            stuck.Next(100);
            EXPECT_EQ(stuck.GetState(), 0x7FFFFFFF);
        }
    }
}

TEST(RandomGenerator, NextAndRange)
{
    RandomGenerator r(1);
    EXPECT_EQ(r.Next(0), 0);
    EXPECT_EQ(r.GetState(), 16807); // advanced all the same
    EXPECT_EQ(r.Next(-5), 0);
    EXPECT_EQ(r.GetState(), 282475249);

    RandomGenerator a(1), b(1);
    EXPECT_EQ(a.Next(100), 16807 % 101);
    EXPECT_EQ(b.Range(50, 150), 50 + 16807 % 101);

    RandomGenerator c(12345);
    EXPECT_EQ(c.Range(3, 3), 3);
    EXPECT_EQ(c.Range(5, 2), 5);
    EXPECT_NE(c.GetState(), 12345);

    // Full range: state as unsigned modulo 2^31.
    RandomGenerator d(1);
    EXPECT_EQ(d.Next(0x7FFFFFFF), 16807);

    RandomGenerator e(777);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = e.Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST(RandomGenerator, UnitAndFloatRange)
{
    // Unit(1.0) runs from 0 to just below 1 in 65536 steps.
    RandomGenerator r(1);
    const double first = r.Unit(1.0f);
    EXPECT_DOUBLE_EQ(first, (16807 % 65536) * static_cast<double>(1.0f / 65535.0f));
    const double top = 65535 * static_cast<double>(1.0f / 65535.0f);
    EXPECT_LT(top, 1.0);
    EXPECT_GT(top, 0.9999999);
    EXPECT_EQ(static_cast<float>(top), 1.0f);

    RandomGenerator a(99), b(99);
    const double v = a.FloatRange(2.0f, 4.0f);
    EXPECT_DOUBLE_EQ(v, 2.0 + b.Unit(2.0f));
    EXPECT_GE(v, 2.0);
    EXPECT_LE(v, 4.0);
}

TEST(RandomGenerator, PickWeighted)
{
    RandomGenerator r(4242);
    const int32_t middle[] = {0, 5, 0};
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(r.PickWeighted(middle, 3, 0), 1);

    // Sum 0 draws Next(-1) = 0 and falls through to the last index.
    const int32_t zeros[] = {0, 0, 0};
    const int32_t before = r.GetState();
    EXPECT_EQ(r.PickWeighted(zeros, 3, 0), 2);
    EXPECT_NE(r.GetState(), before);

    const int32_t single[] = {7};
    EXPECT_EQ(r.PickWeighted(single, 1, 0), 0);

    // The draw is Next(sum - 1) + offset.
    const int32_t weights[] = {1, 2, 3};
    RandomGenerator a(1), b(1);
    const int32_t draw = b.Next(5);
    const int32_t expected = draw < 1 ? 0 : draw < 3 ? 1 : 2;
    EXPECT_EQ(a.PickWeighted(weights, 3, 0), expected);
    RandomGenerator c(1);
    EXPECT_EQ(c.PickWeighted(weights, 3, 6), 2); // an offset past the sum lands on the last index

    // Frequencies follow the weights.
    int counts[3] = {};
    RandomGenerator d(31337);
    for (int i = 0; i < 6000; ++i)
        ++counts[d.PickWeighted(weights, 3, 0)];
    EXPECT_NEAR(counts[0], 1000, 150);
    EXPECT_NEAR(counts[1], 2000, 200);
    EXPECT_NEAR(counts[2], 3000, 200);
}

TEST(RandomGenerator, PickWeightedFloat)
{
    RandomGenerator r(5);
    const float middle[] = {0.0f, 2.5f, 0.0f};
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(r.PickWeightedFloat(middle, 3, 0.0f), 1);

    const float weights[] = {0.25f, 0.75f};
    RandomGenerator a(1), b(1);
    const double draw = b.Unit(1.0f);
    EXPECT_EQ(a.PickWeightedFloat(weights, 2, 0.0f), draw < 0.25 ? 0 : 1);
    EXPECT_EQ(r.PickWeightedFloat(weights, 2, -2.0f), 0);
}

TEST(RandomGenerator, Shuffle)
{
    // Four elements: the last ends last or first; the middle two only trade with
    // each other or with the first.
    std::set<std::vector<int32_t>> outcomes;
    for (int32_t seed = 2; seed < 300; ++seed) {
        RandomGenerator r(seed), draws(seed);
        std::vector<int32_t> v = {0, 1, 2, 3};
        r.Shuffle(v.data(), 4);
        for (int i = 0; i < 4; ++i)
            draws.Next(0);
        EXPECT_EQ(r.GetState(), draws.GetState()) << "exactly four draws";
        EXPECT_TRUE(v[3] == 3 || v[0] == 3);
        EXPECT_TRUE(v[1] != 3 && v[2] != 3);
        std::vector<int32_t> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3}));
        outcomes.insert(v);
    }
    EXPECT_GT(outcomes.size(), 2u);

    // The partner of position i is Range(i, count - 1 - i).
    RandomGenerator a(10), b(10);
    int32_t values[5] = {10, 11, 12, 13, 14};
    a.Shuffle(values, 5);
    int32_t expected[5] = {10, 11, 12, 13, 14};
    for (int i = 0; i < 5; ++i)
        std::swap(expected[i], expected[b.Range(i, 4 - i)]);
    EXPECT_TRUE(std::equal(values, values + 5, expected));
}

TEST(RandomGenerator, NextSeed)
{
    RandomGenerator r(3);
    for (int i = 0; i < 1000; ++i) {
        const int32_t seed = r.NextSeed();
        ASSERT_GE(seed, 2);
    }
    RandomGenerator a(1);
    EXPECT_EQ(a.NextSeed(), 2 + 16807 % 0x7FFFFFFE);
}

TEST(CrtRand, WindowsRuntimeSequence)
{
    std::thread([] {
        // A fresh thread starts from seed 1.
        EXPECT_EQ(CrtRand(), 41);
        EXPECT_EQ(CrtRand(), 18467);
        EXPECT_EQ(CrtRand(), 6334);
        CrtSrand(1);
        EXPECT_EQ(CrtRand(), 41);
        CrtSrand(0);
        EXPECT_EQ(CrtRand(), 38);
        EXPECT_EQ(CrtRand(), 7719);
        for (int i = 0; i < 1000; ++i) {
            const int v = CrtRand();
            ASSERT_GE(v, 0);
            ASSERT_LE(v, CRT_RAND_MAX);
        }
    }).join();
}

} // namespace
