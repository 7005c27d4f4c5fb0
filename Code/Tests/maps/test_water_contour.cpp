// The deep water contour: water heights and alphas from the shore samples.
#include <gtest/gtest.h>

#include <vector>

#include "terrain/ter_WaterContour.h"

namespace
{
constexpr int32_t kContourWidth = 16, kContourGrid = 8, kContourSide = kContourWidth + 1;

struct Map
{
    std::vector<sContourTile> tiles = std::vector<sContourTile>(kContourWidth * kContourWidth);
    std::vector<float> heights = std::vector<float>(kContourSide * kContourSide, -5.0f);
    sContourTile& Tile(int x, int y) { return tiles[size_t(y * kContourWidth + x)]; }
    float& H(int x, int y) { return heights[size_t(y * kContourSide + x)]; }
};
}  // namespace

TEST(WaterContour, NoWaterGivesTheTerrainPlusTheOffsetAndAlphaOne)
{
    Map m;
    for (int y = 0; y < kContourSide; ++y)
        for (int x = 0; x < kContourSide; ++x)
            m.H(x, y) = float(x) + 2.0f * float(y);
    sContourParameters p;
    p.globalAltOffset = 2.0f;
    std::vector<sWaterVertex> out;
    ASSERT_TRUE(BuildWaterContour(kContourWidth, kContourGrid, m.tiles, m.heights, p, out));
    ASSERT_EQ(out.size(), size_t(kContourSide * kContourSide));
    for (int y = 0; y < kContourSide; ++y)
        for (int x = 0; x < kContourSide; ++x)
        {
            EXPECT_EQ(out[size_t(y * kContourSide + x)].height, m.H(x, y) + 2.0f);
            EXPECT_EQ(out[size_t(y * kContourSide + x)].alpha, 1.0f);
        }
    std::vector<float> shortHeights(5);
    EXPECT_FALSE(BuildWaterContour(kContourWidth, kContourGrid, m.tiles, shortHeights, p, out));
    EXPECT_FALSE(BuildWaterContour(12, kContourGrid, m.tiles, m.heights, p, out));
}

TEST(WaterContour, OpenSeaTakesTheLevelOfItsEdgesAndShallowsMeetTheTerrain)
{
    Map m;
    for (sContourTile& t : m.tiles)
        t.water = true;
    // A shallow tile with a land layer over a hill (corner 8,8) and a hollow (corner 9,8).
    m.Tile(8, 8).landLayer = true;
    m.H(8, 8) = 1.0f;
    m.H(9, 8) = -7.0f;
    sContourParameters p;
    p.maxDepthForAlpha = 4.0f;
    std::vector<sWaterVertex> out;
    ASSERT_TRUE(BuildWaterContour(kContourWidth, kContourGrid, m.tiles, m.heights, p, out));
    auto at = [&](int x, int y) { return out[size_t(y * kContourSide + x)]; };
    struct Case
    {
        int x, y;
        float height, alpha;
    };
    const Case cases[] = {
        {0, 0, -5.0f, 1.0f},   // an edge sample
        {4, 4, -5.0f, 1.0f},   // open water between the samples
        {8, 8, 1.0f, 0.0f},    // the hill: the water touches the terrain
        {9, 8, -5.0f, 0.5f},   // the hollow: 2 deep of a ramp of 4
        {9, 9, -5.0f, 0.0f},   // shore corner at the level: depth 0
        {12, 12, -5.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(at(c.x, c.y).height, c.height, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(at(c.x, c.y).alpha, c.alpha, 1e-3f) << c.x << "," << c.y;
    }
}

TEST(WaterContour, ShoreSamplesAreWeightedByDistance)
{
    // Water in the right half, land in the left half rising to the west; the shore
    // samples along column 8 lie at -1, the sea edge samples at -5.
    Map m;
    for (int y = 0; y < kContourWidth; ++y)
        for (int x = 8; x < kContourWidth; ++x)
            m.Tile(x, y).water = true;
    for (int y = 0; y < kContourSide; ++y)
        m.H(8, y) = -1.0f;
    sContourParameters p;
    p.heightRatioFilter = 1.0f;  // every shore sample lends its height
    std::vector<sWaterVertex> out;
    ASSERT_TRUE(BuildWaterContour(kContourWidth, kContourGrid, m.tiles, m.heights, p, out));
    const float mid = out[size_t(8 * kContourSide + 12)].height;
    EXPECT_GT(mid, -5.0f);
    EXPECT_LT(mid, -1.0f);
    EXPECT_NEAR(out[size_t(8 * kContourSide + 8)].height, -1.0f, 1e-4f);  // a sample keeps its height
    EXPECT_GT(out[size_t(8 * kContourSide + 9)].height, out[size_t(8 * kContourSide + 14)].height);  // nearer the shore, higher
}

TEST(WaterContour, WaterGrowsIntoLandOnlyOutsideTheTilesOwnRowAndColumn)
{
    Map m;
    // A one-tile channel along row 4: land beside it in its row does not grow,
    // land diagonally within the radius does.
    for (int x = 0; x < kContourWidth; ++x)
        m.Tile(x, 4).water = true;
    m.Tile(7, 4).water = false;   // a land tile inside the channel's row
    m.Tile(3, 4).flags = 0x2000;  // a forbidden water tile makes nothing grow
    cGrownTiles grown;
    GrowWaterTiles(kContourWidth, 1, 0, 0x2000, m.tiles, grown);
    EXPECT_FALSE(m.Tile(7, 4).grown);  // water only to its left and right
    EXPECT_TRUE(m.Tile(7, 3).grown);   // water at (6, 4) and (8, 4) diagonally
    EXPECT_TRUE(m.Tile(7, 5).grown);
    EXPECT_FALSE(m.Tile(7, 2).grown);  // two rows away
    EXPECT_TRUE(m.Tile(7, 3).water);
    const int32_t count = grown.GetCount();
    EXPECT_EQ(count, 2 * (kContourWidth - 0));    // rows 3 and 5 all grew: every column has a diagonal water tile
    EXPECT_EQ(grown.Restore(m.tiles), count);
    EXPECT_FALSE(m.Tile(7, 3).water);
    EXPECT_FALSE(m.Tile(7, 3).grown);
    EXPECT_EQ(grown.GetCount(), 0);
}
