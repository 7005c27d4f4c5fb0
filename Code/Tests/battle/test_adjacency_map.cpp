// The connected-region map of a battle grid: labels from a full rebuild,
// contacts counted by incremental updates and the connectivity between
// regions, and the queries over them.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "battle/cAdjacencyMap.h"
#include "battle/cBattleGrid.h"
#include "core/cTriangularTable.h"

namespace
{
using sCell = cBattleGrid::sCell;

void BlockRect(cBattleGrid& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    g.SetCellFlags({x0, y0}, {x1, y1}, BATTLE_CELL_BLOCKED, 0, true);
}
void OpenRect(cBattleGrid& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    g.SetCellFlags({x0, y0}, {x1, y1}, 0, BATTLE_CELL_BLOCKED, true);
}

// A 64 x 64 grid cut in two by a wall down column 32, made ready.
std::unique_ptr<cBattleGrid> WalledGrid()
{
    auto g = std::make_unique<cBattleGrid>(64, 64);
    BlockRect(*g, 32, 0, 33, 64);
    g->RebuildDerivedMaps();
    return g;
}
}  // namespace

TEST(TriangularTable, PairsShareTheirEntry)
{
    cTriangularTable t;
    t.Allocate(5, 7);
    EXPECT_EQ(t.GetEntryCount(), 15);
    EXPECT_EQ(t.At(4, 4), 7);
    t.At(1, 3) = 42;
    EXPECT_EQ(t.At(3, 1), 42);
    EXPECT_EQ(cTriangularTable::IndexOf(3, 1), 1 + 3 * 4 / 2);
    EXPECT_EQ(cTriangularTable::IndexOf(4, 4), 14);
    t.Free();
    EXPECT_EQ(t.GetEntryCount(), 0);
}

TEST(AdjacencyMap, AWallSplitsRegionsAndOneOpenedCellJoinsThemUntilClosed)
{
    auto g = WalledGrid();
    cAdjacencyMap& a = g->GetAdjacencyMap();
    ASSERT_EQ(a.GetRegionCount(), 2);
    EXPECT_EQ(a.GetRegion(0, 0), 1);
    EXPECT_EQ(a.GetRegion(33, 0), 2);
    EXPECT_EQ(a.GetRegion(32, 10), 0);
    EXPECT_EQ(a.GetRegionCellCount(1), 32 * 64);
    EXPECT_EQ(a.GetRegionCellCount(2), 31 * 64);
    EXPECT_EQ(a.AreRegionsConnected(1, 2), 0);
    EXPECT_EQ(a.AreCellsConnected(0, 0, 63, 63), 0);

    OpenRect(*g, 32, 20, 33, 21);
    EXPECT_EQ(a.GetRegion(32, 20), 1) << "labelled from its left neighbour";
    EXPECT_GE(a.AreRegionsConnected(1, 2), 1);
    EXPECT_GE(a.AreCellsConnected(0, 0, 63, 63), 1);
    EXPECT_EQ(a.GetRegionCount(), 2) << "no relabelling";

    BlockRect(*g, 32, 20, 33, 21);
    EXPECT_EQ(a.GetRegion(32, 20), 0);
    EXPECT_EQ(a.AreRegionsConnected(1, 2), 0);
    EXPECT_EQ(a.GetRegion(33, 0), 2) << "the regions keep their numbers";
    EXPECT_EQ(a.GetRegionCellCount(1), 32 * 64) << "cell counts are the full rebuild's";

    // Two openings count two contacts; closing one leaves the other.
    OpenRect(*g, 32, 5, 33, 6);
    OpenRect(*g, 32, 50, 33, 51);
    EXPECT_EQ(a.AreRegionsConnected(1, 2), 2);
    BlockRect(*g, 32, 5, 33, 6);
    EXPECT_EQ(a.AreRegionsConnected(2, 1), 1);
}

TEST(AdjacencyMap, RegionStrengthsAtTheReservedNumbers)
{
    auto g = WalledGrid();
    const cAdjacencyMap& a = g->GetAdjacencyMap();
    struct
    {
        int32_t a, b, strength;
    } cases[] = {
        {1, 1, INT_MAX}, {2, 2, INT_MAX}, {0, 0, 0},   {255, 255, 0}, {0, 1, 0},
        {1, 255, 0},     {255, 2, 0},     {1, 2, 0},   {7, 7, INT_MAX}, {1, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.AreRegionsConnected(c.a, c.b), c.strength) << c.a << "," << c.b;
}

TEST(AdjacencyMap, ConnectivityIsTheWeakestContactOfTheBestChain)
{
    // Three rooms side by side: 1 | 2 | 3, the first wall opened at three
    // cells, the second at one.
    cBattleGrid g(64, 64);
    BlockRect(g, 20, 0, 21, 64);
    BlockRect(g, 40, 0, 41, 64);
    g.RebuildDerivedMaps();
    cAdjacencyMap& a = g.GetAdjacencyMap();
    ASSERT_EQ(a.GetRegionCount(), 3);
    for (int32_t y : {3, 30, 60})
        OpenRect(g, 20, y, 21, y + 1);
    OpenRect(g, 40, 10, 41, 11);
    EXPECT_EQ(a.AreRegionsConnected(1, 2), 3);
    EXPECT_EQ(a.AreRegionsConnected(2, 3), 1);
    EXPECT_EQ(a.AreRegionsConnected(1, 3), 1) << "through region 2";
    // Closing the only opening of the second wall cuts region 3 off.
    BlockRect(g, 40, 10, 41, 11);
    EXPECT_EQ(a.AreRegionsConnected(1, 3), 0);
    EXPECT_EQ(a.AreRegionsConnected(1, 2), 3);
}

TEST(AdjacencyMap, AnOpenedAreaWithNoLabelledNeighbourStaysUnlabelled)
{
    cBattleGrid g(64, 64);
    BlockRect(g, 0, 0, 64, 64);
    g.RebuildDerivedMaps();
    cAdjacencyMap& a = g.GetAdjacencyMap();
    EXPECT_EQ(a.GetRegionCount(), 0);
    OpenRect(g, 10, 10, 12, 12);
    EXPECT_EQ(a.GetRegion(10, 10), 255);
    EXPECT_EQ(a.AreCellsConnected(10, 10, 11, 11), 0);
    cVector2f p;
    EXPECT_FALSE(a.FindConnectionPoint(p, cVector2f(63, 63), cVector2f(69, 69)));
}

TEST(AdjacencyMap, FindConnectionPoint)
{
    auto g = WalledGrid();
    const cAdjacencyMap& a = g->GetAdjacencyMap();
    cVector2f p(-1, -1);
    // Toward a blocked cell: nothing.
    EXPECT_FALSE(a.FindConnectionPoint(p, cVector2f(3, 3), cVector2f(32 * 6 + 3, 3)));
    // Across the wall: the first cell of the target's region.
    ASSERT_TRUE(a.FindConnectionPoint(p, cVector2f(3, 63), cVector2f(50 * 6 + 3, 63)));
    EXPECT_FLOAT_EQ(p.x, 33.5f * 6.0f);
    EXPECT_FLOAT_EQ(p.y, 10.5f * 6.0f);
    // Within one region: the first cell after the start.
    ASSERT_TRUE(a.FindConnectionPoint(p, cVector2f(3, 3), cVector2f(20 * 6, 3)));
    EXPECT_FLOAT_EQ(p.x, 1.5f * 6.0f);
}

TEST(AdjacencyMap, RegionChangesAlongASegmentAndAroundARectangle)
{
    auto g = WalledGrid();
    const cAdjacencyMap& a = g->GetAdjacencyMap();
    std::vector<cAdjacencyMap::sRegionEntry> list(3);
    a.ListRegionChanges(list, cVector2f(30 * 6 + 3, 9), cVector2f(35 * 6 + 3, 9));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].x, 32);
    EXPECT_EQ(list[0].y, 1);
    EXPECT_EQ(list[0].region, 0);
    EXPECT_EQ(list[1].x, 33);
    EXPECT_EQ(list[1].region, 2);

    // The ring around the wall cells [32, 33) x [10, 12): each region once,
    // with the first cell met (left column first, then the right one).
    list.clear();
    a.CollectRegionsAroundRect(list, 32, 10, 33, 12);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].x, 31);
    EXPECT_EQ(list[0].y, 9);
    EXPECT_EQ(list[0].region, 1);
    EXPECT_EQ(list[1].x, 33);
    EXPECT_EQ(list[1].y, 9);
    EXPECT_EQ(list[1].region, 2);
    // A region already listed is not added again; at the grid's corner the
    // ring is clamped inside.
    a.CollectRegionsAroundRect(list, 0, 0, 2, 2);
    EXPECT_EQ(list.size(), 2u);
    // Through the grid: the world rectangle's cells.
    std::vector<cAdjacencyMap::sRegionEntry> around;
    g->CollectRegionsAroundWorldRect(around, {32 * 6, 60, 33 * 6, 66});
    EXPECT_EQ(around.size(), 2u);
}

TEST(AdjacencyMap, AreasBeyondTheByteShareTheLastNumber)
{
    // Open cells on every other row and column, each alone: 32 x 32 areas.
    cBattleGrid g(64, 64);
    BlockRect(g, 0, 0, 64, 64);
    for (int32_t y = 0; y < 64; y += 2)
        for (int32_t x = 0; x < 64; x += 2)
            OpenRect(g, x, y, x + 1, y + 1);
    g.RebuildDerivedMaps();
    const cAdjacencyMap& a = g.GetAdjacencyMap();
    EXPECT_EQ(a.GetRegionCount(), 254);
    EXPECT_EQ(a.GetRegion(0, 0), 1);
    EXPECT_EQ(a.GetRegion(2 * (252 % 32), 2 * (252 / 32)), 253);
    EXPECT_EQ(a.GetRegion(62, 62), 254);
    EXPECT_EQ(a.GetRegionCellCount(253), 1);
    EXPECT_EQ(a.GetRegionCellCount(254), 32 * 32 - 253);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_NE(a.GetRegion(x, y), 255) << x << "," << y;
}
