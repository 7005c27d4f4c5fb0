// The vassal behavior's arithmetic: share tables interpolated between their
// rows and normalised (an empty table or a zero sum changing nothing), the
// wanted numbers with the scenario's town goal, the first largest need, and
// the saved record.
#include <gtest/gtest.h>

#include "ai/cAIPersonality.h"
#include "ai/cVassalBehavior.h"

// The count is matched against the rows' first numbers. At 5, halfway between 0 and 10, the first
// share is 1 + (3 - 1) x 0.5 = 2, and dividing by the sum 2 + 1 + 1 + 1 gives 0.4. Counts of 12
// and -3 lie outside the table and take the last and the first row.
TEST(VassalShares, RowsAreInterpolatedAndNormalised)
{
    const std::vector<cParcelRatio> table = {{0, {1, 1, 1, 1}}, {10, {3, 1, 1, 1}}};
    struct
    {
        int32_t regions;
        float shares[4];
    } cases[] = {
        {5, {0.4f, 0.2f, 0.2f, 0.2f}},
        {12, {0.5f, 1.0f / 6, 1.0f / 6, 1.0f / 6}},
        {10, {0.5f, 1.0f / 6, 1.0f / 6, 1.0f / 6}},
        {0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {-3, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const auto& c : cases)
    {
        float shares[4] = {};
        ASSERT_TRUE(LookupParcelShares(table, c.regions, shares)) << c.regions;
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_NEAR(shares[j], c.shares[j], 1e-6f) << c.regions << " share " << j;
    }
}

TEST(VassalShares, AnEmptyTableOrAZeroSumChangesNothing)
{
    // Neither row of the third table sums to zero, but at 2, halfway between 0 and 4, 1 and -1
    // cancel out. The sum has to be tested after interpolating.
    const std::vector<std::vector<cParcelRatio>> tables = {
        {}, {{0, {0, 0, 0, 0}}}, {{0, {1, 0, 0, 0}}, {4, {-1, 0, 0, 0}}}};
    for (const auto& table : tables)
    {
        float shares[4] = {9, 9, 9, 9};
        EXPECT_FALSE(LookupParcelShares(table, 2, shares)) << table.size() << " rows";
        EXPECT_FLOAT_EQ(shares[0], 9.0f);
    }
}

TEST(VassalShares, TheTownGoalScalesTheOthersBack)
{
    // Of 10 parcels the third class would get 2. A goal of 4 raises it, the sum becomes 12, and
    // every class is scaled by 10 / 12 so that the total stays 10.
    const float shares[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    struct
    {
        int32_t goal;
        float want[4];
    } cases[] = {
        {4, {4 * 10 / 12.0f, 3 * 10 / 12.0f, 4 * 10 / 12.0f, 1 * 10 / 12.0f}},  // about (3.33, 2.5, 3.33, 0.83)
        {2, {4, 3, 2, 1}},
        {0, {4, 3, 2, 1}},
    };
    for (const auto& c : cases)
    {
        float want[4];
        WantedParcelCounts(10, shares, c.goal, want);
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_NEAR(want[j], c.want[j], 1e-5f) << "goal " << c.goal << " class " << j;
    }
}

TEST(VassalShares, TheFirstLargestWins)
{
    struct
    {
        // The all-negative row would give a wrong index if the search started from a largest value
        // of 0.
        float values[4];
        int32_t index;
    } cases[] = {{{1, 3, 3, 2}, 1}, {{-1, -2, -0.5f, -3}, 2}, {{0, 0, 0, 0}, 0}, {{1, 1, 1, 2}, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(IndexOfLargest(c.values), c.index);
}
