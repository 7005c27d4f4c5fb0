// Decorations of a tile: the preset grid points, the tree and scrub draws with
// their jitter (the same for a seed on every machine), and the script functions
// that fill the tables within their size.
#include <gtest/gtest.h>

#include <cmath>

#include "core/CrtRand.h"
#include "core/ScriptFixture.h"
#include "maps/cDecorationSprites.h"
#include "shell/GameOperatorTable.h"

// Checks the placement of decorations on a tile at three levels. Pure lookups give the grid
// points, the jitter and the count class; the tree and scrub objects combine these with sprite
// tables and draws from the shared C random generator; and script functions write the tables. The
// draw tests work because the generator is reseeded before SetupTile, so the number and order of
// draws is part of what is checked. The scrub table is global, so tests that use it clear it
// first.
TEST(Decorations, GridPointsOfEachCountClass)
{
    struct Case
    {
        int32_t countClass, index;
        float dx, dy;
    };
    const Case cases[] = {
        {5, 0, -0.25f, -0.25f}, {5, 1, 0.25f, -0.25f}, {5, 2, -0.25f, 0.25f}, {5, 3, 0.25f, 0.25f},
        {5, 4, 0.0f, 0.0f},   // the fifth point is the tile centre
        {9, 0, -1.0f / 3, -1.0f / 3}, {9, 5, 1.0f / 3, 0.0f}, {9, 7, 0.0f, 1.0f / 3},
        {16, 0, -0.375f, -0.375f}, {16, 6, 0.125f, -0.125f}, {16, 15, 0.375f, 0.375f},
        {25, 0, -0.4f, -0.4f}, {25, 12, 0.0f, 0.0f}, {25, 23, 0.2f, 0.4f},
    };
    for (const Case& c : cases)
    {
        // The outputs start at 9, far from every expected point, so a call that returns true
        // without writing them still fails.
        float dx = 9, dy = 9;
        ASSERT_TRUE(GetDecorationGridPoint(c.countClass, c.index, dx, dy)) << c.countClass << " " << c.index;
        EXPECT_NEAR(c.dx, dx, 1e-6) << c.countClass << " " << c.index;
        EXPECT_NEAR(c.dy, dy, 1e-6) << c.countClass << " " << c.index;
    }
    float dx, dy;
    // Index 5 is one past the last point of class 5, and 7 is not a count class at all.
    EXPECT_FALSE(GetDecorationGridPoint(5, 5, dx, dy));
    EXPECT_FALSE(GetDecorationGridPoint(7, 0, dx, dy));
    // Jitter is in hundredths of a tile and keeps a point inside its tile: class 5 reaches 0.25 +
    // 0.20 = 0.45 from the centre, class 16 reaches 0.375 + 0.10 = 0.475.
    const int32_t jitter[][2] = {{5, 20}, {9, 15}, {16, 10}, {25, 5}};
    for (const auto& j : jitter)
        EXPECT_EQ(j[1], GetDecorationJitter(j[0]));
    // The class is not the smallest that holds the count: 3 already moves to 9 points although 5
    // would be enough.
    const int32_t counts[][2] = {{1, 5}, {2, 5}, {3, 9}, {6, 9}, {7, 16}, {12, 16}, {13, 25}};
    for (const auto& c : counts)
        EXPECT_EQ(c[1], cTreeSpriteTypes::ChooseCountClass(c[0])) << c[0];
}

TEST(Decorations, ATreeDrawsItsRowAndJitteredPointFromTheSeed)
{
    cTreeSpriteTypes trees;
    for (int row = 0; row < kTreeRows; ++row)
        for (int col = 1; col <= kTreeColumns; ++col)
        {
            // Each value spells out its own place, so a wrong lookup shows at once: 213 is table
            // 1, row 1, column 3. Columns count from 1 here, rows from 0.
            ASSERT_TRUE(trees.SetType(0, row, col, 100 + 10 * row + col));
            ASSERT_TRUE(trees.SetType(1, row, col, 200 + 10 * row + col));
        }
    EXPECT_FALSE(trees.SetType(2, 0, 1, 1));
    EXPECT_FALSE(trees.SetType(0, 4, 1, 1));
    EXPECT_FALSE(trees.SetType(0, 0, 0, 1));
    EXPECT_FALSE(trees.SetType(0, 0, 5, 1));

    // Only 0x20 selects table 1; 0x40 and no flag both read table 0.
    const uint32_t flags[] = {0x20, 0x40, 0};
    for (uint32_t flag : flags)
    {
        // The same draws by hand: shuffle 5 points, row, then the jitter x then y.
        CrtSrand(77);
        int32_t perm[5] = {0, 1, 2, 3, 4};
        for (int i = 0; i < 5; ++i)
        {
            // The last step can only swap a point with itself (CrtRand() % 1 is 0), but it still
            // uses up a draw; leaving it out would shift the row and both jitters.
            const int j = i + CrtRand() % (5 - i);
            std::swap(perm[i], perm[j]);
        }
        const int32_t row = CrtRand() % 4;
        // The remainder runs from 0 to 40, so the jitter covers -20 to 20 with both ends included.
        const int32_t jx = -20 + CrtRand() % 41;
        const int32_t jy = -20 + CrtRand() % 41;
        float px, py;
        GetDecorationGridPoint(5, perm[0], px, py);

        CrtSrand(77);
        // The density index 2 counts from 0 and means column 3 of SetType, hence the + 3 in the
        // expected type below.
        trees.SetupTile(flag, 2);
        EXPECT_EQ(1, trees.GetDensity());
        EXPECT_EQ(5, trees.GetCountClass());
        int32_t type = 0;
        float dx, dy;
        ASSERT_TRUE(trees.GetTree(0, type, dx, dy));
        EXPECT_EQ((flag == 0x20 ? 200 : 100) + 10 * row + 3, type) << flag;
        EXPECT_FLOAT_EQ(px + jx * 0.01f, dx);
        EXPECT_FLOAT_EQ(py + jy * 0.01f, dy);
        EXPECT_FALSE(trees.GetTree(1, type, dx, dy));
    }
}

TEST(Decorations, ScrubDrawsAllTwentyVariantsOfTheKingdomRow)
{
    ClearDecorationTables();
    ASSERT_TRUE(SetScrubSpriteType(0, 0, 500));
    // Row -1 is a valid second row beside row 0, while row 1 and index 20 are refused.
    ASSERT_TRUE(SetScrubSpriteType(-1, 19, 600));
    EXPECT_FALSE(SetScrubSpriteType(1, 0, 1));
    EXPECT_FALSE(SetScrubSpriteType(0, 20, 1));
    EXPECT_EQ(600, GetScrubSpriteType(-1, 19));

    cScrubSpriteTypes scrub;
    CrtSrand(5);
    scrub.SetupTile(9);
    EXPECT_EQ(9, scrub.GetCount());
    bool seen[9] = {};
    int unset = 0;
    for (int i = 0; i < 9; ++i)
    {
        int32_t type;
        float dx, dy;
        ASSERT_TRUE(scrub.GetScrub(0, i, type, dx, dy));
        unset += type == 0;
        // The point is one of the 3 x 3 grid within 0.05 of a tile.
        const int gx = int(std::lround((dx + 1.0f / 3) * 3)), gy = int(std::lround((dy + 1.0f / 3) * 3));
        ASSERT_TRUE(gx >= 0 && gx < 3 && gy >= 0 && gy < 3);
        float px, py;
        GetDecorationGridPoint(9, gx + 3 * gy, px, py);
        // Scrub strays by 0.05 at most, less than the 0.15 that GetDecorationJitter gives for nine
        // points; the extra digits absorb float rounding.
        EXPECT_LE(std::fabs(dx - px), 0.0500001f);
        EXPECT_LE(std::fabs(dy - py), 0.0500001f);
        // No grid point may be used twice, so nine pieces fill all nine points.
        EXPECT_FALSE(seen[gx + 3 * gy]);
        seen[gx + 3 * gy] = true;
    }
    EXPECT_GT(unset, 0);   // unset entries of the row are drawn too
    scrub.SetupTile(12);   // no more than the 9 points
    EXPECT_EQ(9, scrub.GetCount());

    // The same seed gives the same tile.
    CrtSrand(5);
    cScrubSpriteTypes again;
    again.SetupTile(9);
    for (int i = 0; i < 9; ++i)
    {
        int32_t a, b;
        float ax, ay, bx, by;
        CrtSrand(5);
        ASSERT_TRUE(again.GetScrub(0, i, a, ax, ay));
        CrtSrand(5);
        // This object was last set up with 12 from a later generator state, so it is set up again
        // from the seed before comparing.
        scrub.SetupTile(9);
        ASSERT_TRUE(scrub.GetScrub(0, i, b, bx, by));
        EXPECT_EQ(a, b);
        EXPECT_EQ(ax, bx);
        EXPECT_EQ(ay, by);
    }
}

namespace
{
class DecorationScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(GetGameOperatorTable(), GetGameConstantTable());
        CaptureErrors();
        ClearDecorationTables();
    }
};
}  // namespace

TEST_F(DecorationScriptTest, FunctionsFillTheTablesAndIgnoreIndexesOutside)
{
    // Arguments come before the function name. The last two lines of the script use a table, row
    // or index out of range, which must be dropped without an error.
    Run("1 2 3 777 set_tree_density_spritetype "
        "0 5 888 set_scrub_spritetype -1 4 889 set_scrub_spritetype 1 7 999 set_map_spritetype "
        "5 2 3 1 set_tree_density_spritetype 0 20 1 set_scrub_spritetype "
        "9 0 1 set_map_spritetype 1 100 1 set_map_spritetype");
    // The script's column 3 reads back as index 2, since GetType counts columns from 0.
    EXPECT_EQ(777, GetTreeSpriteTypes().GetType(1, 2, 2));
    EXPECT_EQ(888, GetScrubSpriteType(0, 5));
    EXPECT_EQ(889, GetScrubSpriteType(-1, 4));
    EXPECT_EQ(999, GetMapSpriteType(1, 7));
    // Index 100 was ignored, not clamped onto the last entry.
    EXPECT_EQ(0, GetMapSpriteType(1, 99));
    EXPECT_EQ("", Stack());   // nothing pushed
    EXPECT_TRUE(m_Errors.empty());

    // A string in place of an index is an error, unlike a number out of range, and the table keeps
    // its value.
    Run("0 \"x\" 3 set_scrub_spritetype");
    EXPECT_FALSE(m_Errors.empty());
    EXPECT_EQ(888, GetScrubSpriteType(0, 5));
}
