// The deep water contour: water heights and alphas from the shore samples.
#include <gtest/gtest.h>

#include <vector>

#include "terrain/ter_WaterContour.h"

namespace
{
constexpr int32_t kW = 16, kG = 8, kSide = kW + 1;

struct Map
{
    std::vector<sContourTile> tiles = std::vector<sContourTile>(kW * kW);
    std::vector<float> heights = std::vector<float>(kSide * kSide, -5.0f);
    sContourTile& Tile(int x, int y) { return tiles[size_t(y * kW + x)]; }
    float& H(int x, int y) { return heights[size_t(y * kSide + x)]; }
};
}  // namespace

TEST(WaterContour, NoWaterGivesTheTerrainPlusTheOffsetAndAlphaOne)
{
    Map m;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            m.H(x, y) = float(x) + 2.0f * float(y);
    sContourParameters p;
    p.globalAltOffset = 2.0f;
    std::vector<sWaterVertex> out;
    ASSERT_TRUE(BuildWaterContour(kW, kG, m.tiles, m.heights, p, out));
    ASSERT_EQ(out.size(), size_t(kSide * kSide));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            EXPECT_EQ(out[size_t(y * kSide + x)].height, m.H(x, y) + 2.0f);
            EXPECT_EQ(out[size_t(y * kSide + x)].alpha, 1.0f);
        }
    std::vector<float> shortHeights(5);
    EXPECT_FALSE(BuildWaterContour(kW, kG, m.tiles, shortHeights, p, out));
    EXPECT_FALSE(BuildWaterContour(12, kG, m.tiles, m.heights, p, out));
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
    ASSERT_TRUE(BuildWaterContour(kW, kG, m.tiles, m.heights, p, out));
    auto at = [&](int x, int y) { return out[size_t(y * kSide + x)]; };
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
    for (int y = 0; y < kW; ++y)
        for (int x = 8; x < kW; ++x)
            m.Tile(x, y).water = true;
    for (int y = 0; y < kSide; ++y)
        m.H(8, y) = -1.0f;
    sContourParameters p;
    p.heightRatioFilter = 1.0f;  // every shore sample lends its height
    std::vector<sWaterVertex> out;
    ASSERT_TRUE(BuildWaterContour(kW, kG, m.tiles, m.heights, p, out));
    const float mid = out[size_t(8 * kSide + 12)].height;
    EXPECT_GT(mid, -5.0f);
    EXPECT_LT(mid, -1.0f);
    EXPECT_NEAR(out[size_t(8 * kSide + 8)].height, -1.0f, 1e-4f);  // a sample keeps its height
    EXPECT_GT(out[size_t(8 * kSide + 9)].height, out[size_t(8 * kSide + 14)].height);  // nearer the shore, higher
}

TEST(WaterContour, WaterGrowsIntoLandOnlyOutsideTheTilesOwnRowAndColumn)
{
    Map m;
    // A one-tile channel along row 4: land beside it in its row does not grow,
    // land diagonally within the radius does.
    for (int x = 0; x < kW; ++x)
        m.Tile(x, 4).water = true;
    m.Tile(7, 4).water = false;   // a land tile inside the channel's row
    m.Tile(3, 4).flags = 0x2000;  // a forbidden water tile makes nothing grow
    cGrownTiles grown;
    GrowWaterTiles(kW, 1, 0, 0x2000, m.tiles, grown);
    EXPECT_FALSE(m.Tile(7, 4).grown);  // water only to its left and right
    EXPECT_TRUE(m.Tile(7, 3).grown);   // water at (6, 4) and (8, 4) diagonally
    EXPECT_TRUE(m.Tile(7, 5).grown);
    EXPECT_FALSE(m.Tile(7, 2).grown);  // two rows away
    EXPECT_TRUE(m.Tile(7, 3).water);
    const int32_t count = grown.GetCount();
    EXPECT_EQ(count, 2 * (kW - 0));    // rows 3 and 5 all grew: every column has a diagonal water tile
    EXPECT_EQ(grown.Restore(m.tiles), count);
    EXPECT_FALSE(m.Tile(7, 3).water);
    EXPECT_FALSE(m.Tile(7, 3).grown);
    EXPECT_EQ(grown.GetCount(), 0);
}
