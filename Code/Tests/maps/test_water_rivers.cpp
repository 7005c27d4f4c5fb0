// The river pass: which water tiles a river touches, the records of their corners,
// the patch index grids with their border copies, and the links of overlapping rivers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "terrain/ter_River.h"
#include "terrain/ter_RiverVertices.h"

namespace
{
constexpr int32_t kRiverWidth = 16, kRiverGrid = 8;

struct Pass
{
    std::vector<uint8_t> water = std::vector<uint8_t>(kRiverWidth * kRiverWidth, 1);
    cRiver rivers[4];
    sRiverPassInput in;
    sRiverPassOutput out;

    Pass()
    {
        in.width = kRiverWidth;
        in.tilesPerPatch = kRiverGrid;
        in.tileSizeX = in.tileSizeY = 10;
        in.waterTiles = &water;
        in.rivers = rivers;
    }
    bool Run(int32_t count)
    {
        in.riverCount = count;
        return BuildRiverVertices(in, out);
    }
    uint8_t Tile(int x, int y) const { return out.riverTiles[size_t(y * kRiverWidth + x)]; }
    uint32_t Grid(int px, int py, int lx, int ly) const
    {
        const std::vector<uint32_t>& g = out.grids[size_t(py * 2 + px)];
        return g.empty() ? 0xEEEEEEEEu : g[size_t(ly * (kRiverGrid + 1) + lx)];
    }
};
}  // namespace

TEST(RiverPass, ARiverMarksItsTilesAndFillsTheRecordsOfTheirCorners)
{
    Pass p;
    p.rivers[0].m_fWidth = 12.0f;
    p.rivers[0].m_fTextureScale = 1.0f;
    p.rivers[0].AppendSegment({0, 80}, {40, 0});  // along row 8 to x = 120
    p.water[size_t(7 * kRiverWidth + 2)] = 0;                // a land tile on the river stays out
    ASSERT_TRUE(p.Run(1));
    struct Case
    {
        int x, y;
        uint8_t river;
    };
    // Corners within 12 of the line y = 80: the tile rows 6..9.
    const Case tiles[] = {{0, 7, 1}, {5, 8, 1}, {5, 6, 1}, {5, 9, 1}, {5, 5, 0}, {5, 10, 0}, {2, 7, 0}, {14, 8, 0}};
    for (const Case& c : tiles)
        EXPECT_EQ(p.Tile(c.x, c.y), c.river) << c.x << "," << c.y;

    // Vertex (3, 8) lies on the top row of patch (0, 1) and is also in the grid above.
    const uint32_t onLine = p.Grid(0, 1, 3, 0);
    ASSERT_NE(onLine, cRiverVertHeap::kNone);
    EXPECT_EQ(p.Grid(0, 0, 3, 8), onLine);
    const sRiverVertex* r = p.out.heap.Get(onLine);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->nearRiver[0]);
    EXPECT_TRUE(r->inside[0]);
    EXPECT_NEAR(r->signedDistance[0], 0.0f, 1.5f);
    EXPECT_NEAR(r->along[0], 30.0f, 1.5f);
    EXPECT_NEAR(r->v[0], 30.0f / 12.0f, 0.2f);
    EXPECT_EQ(r->alphaFactor[0], 1.0f);
    EXPECT_EQ(r->link[0], 255);
    const sRiverVertex* bank = p.out.heap.Get(p.Grid(0, 0, 3, 7));
    ASSERT_NE(bank, nullptr);
    EXPECT_NEAR(std::fabs(bank->signedDistance[0]), 10.0f, 1.5f);
    EXPECT_FALSE(p.out.grids[1].empty() && p.out.grids[3].empty());  // the river runs into the right patches
}

TEST(RiverPass, NoRiversEmptyRiversAndOverlappingRivers)
{
    Pass none;
    ASSERT_TRUE(none.Run(0));
    EXPECT_EQ(none.out.heap.GetCount(), 0u);
    Pass empty;
    ASSERT_TRUE(empty.Run(2));  // rivers without segments touch nothing
    for (uint8_t t : empty.out.riverTiles)
        EXPECT_EQ(t, 0);

    Pass two;
    two.rivers[0].m_fWidth = 12.0f;
    two.rivers[0].AppendSegment({0, 80}, {50, 0});
    two.rivers[1].m_fWidth = 12.0f;
    two.rivers[1].AppendSegment({60, 0}, {0, 27});  // down column 6 into river 0
    ASSERT_TRUE(two.Run(2));
    const sRiverVertex* junction = two.out.heap.Get(two.Grid(0, 0, 6, 8));
    ASSERT_NE(junction, nullptr);
    EXPECT_EQ(junction->link[1], 0);
    EXPECT_EQ(junction->link[0], 255);
    EXPECT_LT(junction->alphaFactor[1], 1.0f);  // the tributary fades into the lower river
    EXPECT_GT(junction->foam[1], 0.0f);
    const sRiverVertex* upstream = two.out.heap.Get(two.Grid(0, 0, 6, 2));
    ASSERT_NE(upstream, nullptr);
    EXPECT_EQ(upstream->alphaFactor[1], 1.0f);

    two.in.whitewaterDistance = 1.0f;  // no foam and no fading at 1
    ASSERT_TRUE(two.Run(2));
    EXPECT_EQ(two.out.heap.Get(two.Grid(0, 0, 6, 8))->alphaFactor[1], 1.0f);
}
