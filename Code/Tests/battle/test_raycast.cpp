// Ray casts over byte grids and the battle grid's line of sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/cBattleGrid.h"
#include "battle/cRayVisitors.h"
#include "battle/cRaycaster.h"
#include "core/RandomGenerator.h"

namespace
{
constexpr int32_t kStride = 64;

// Records every cell it is called for, and how; stops at the end cell.
class cRecordingCast final : public cRaycaster<unsigned char>
{
public:
    bool Begin(const cVector2f&, unsigned char* cell, float) override
    {
        cells.push_back(cell);
        return false;
    }
    bool Step(unsigned char* cell) override
    {
        cells.push_back(cell);
        return cell == m_pEndCell;
    }
    bool SideStep(unsigned char* cell, float) override
    {
        ++sideSteps;
        return Step(cell);
    }
    std::vector<unsigned char*> cells;
    int32_t sideSteps = 0;
};

struct sCellXY
{
    int32_t x, y;
    bool operator==(const sCellXY&) const = default;
};

std::vector<sCellXY> CastCells(std::vector<uint8_t>& grid, cVector2f a, cVector2f b, int32_t* sideSteps = nullptr)
{
    cRecordingCast cast;
    unsigned char* stop = cast.Cast(a, b, grid.data(), kStride);
    EXPECT_EQ(stop, cast.cells.back());
    std::vector<sCellXY> out;
    for (unsigned char* c : cast.cells)
        out.push_back({int32_t(c - grid.data()) % kStride, int32_t(c - grid.data()) / kStride});
    if (sideSteps)
        *sideSteps = cast.sideSteps;
    return out;
}
}  // namespace

TEST(RayCast, WalksTheCellsOfTheSegmentWithTheBoundaryRule)
{
    std::vector<uint8_t> grid(kStride * kStride);
    struct sCase
    {
        const char* what;
        cVector2f a, b;
        std::vector<sCellXY> cells;
        int32_t sideSteps;
    } cases[] = {
        {"boundary start and end, east", {2.0f, 0.5f}, {5.0f, 0.5f}, {{2, 0}, {3, 0}, {4, 0}}, 0},
        {"boundary start and end, west", {5.0f, 0.5f}, {2.0f, 0.5f}, {{4, 0}, {3, 0}, {2, 0}}, 0},
        {"vertical, south", {3.5f, 1.0f}, {3.5f, 4.0f}, {{3, 1}, {3, 2}, {3, 3}}, 0},
        {"same cell", {7.2f, 7.9f}, {7.8f, 7.1f}, {{7, 7}}, 0},
        {"one point", {7.5f, 7.5f}, {7.5f, 7.5f}, {{7, 7}}, 0},
        {"shallow diagonal", {0.5f, 0.2f}, {3.5f, 1.5f}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}, 1},
        {"steep, north-west", {2.5f, 5.2f}, {1.5f, 2.5f}, {{2, 5}, {2, 4}, {2, 3}, {1, 3}, {1, 2}}, 1},
    };
    for (const sCase& c : cases)
    {
        int32_t side = -1;
        EXPECT_EQ(CastCells(grid, c.a, c.b, &side), c.cells) << c.what;
        EXPECT_EQ(side, c.sideSteps) << c.what;
    }
}

// Any segment: a chain of edge-adjacent cells from the start cell to the end
// cell, one cell per column and row crossed, never outside their rectangle.
TEST(RayCast, AnySegmentIsAnEdgeConnectedChainEndingAtItsEndCell)
{
    std::vector<uint8_t> grid(kStride * kStride);
    RandomGenerator rng(1234);
    for (int32_t i = 0; i < 3000; ++i)
    {
        const cVector2f a(float(rng.Unit(63.99f)), float(rng.Unit(63.99f)));
        const cVector2f b(i % 5 ? float(rng.Unit(63.99f)) : a.x,
                          i % 7 ? float(rng.Unit(63.99f)) : std::min(a.y + float(rng.Unit(0.4f)), 63.99f));
        const std::vector<sCellXY> cells = CastCells(grid, a, b);
        const sCellXY end = cells.back();
        const sCellXY first = cells.front();
        ASSERT_EQ(cells.size(), size_t(std::abs(end.x - first.x) + std::abs(end.y - first.y) + 1))
            << a.x << "," << a.y << " -> " << b.x << "," << b.y;
        for (size_t k = 1; k < cells.size(); ++k)
            ASSERT_EQ(std::abs(cells[k].x - cells[k - 1].x) + std::abs(cells[k].y - cells[k - 1].y), 1);
        // The end cell is the one holding b (a point on a boundary belongs to
        // the cell the ray comes from).
        if (b.x != float(int32_t(b.x)) && b.y != float(int32_t(b.y)))
        {
            ASSERT_EQ(end, (sCellXY{int32_t(b.x), int32_t(b.y)}));
        }
    }
}

namespace
{
// A 64 x 64 grid of flat ground at base elevation 0, with cells raised by hand.
struct sLosGrid
{
    cBattleGrid grid{64, 64};
    sLosGrid() { grid.SetElevations(std::vector<float>(64 * 64, 0.0f)); }
    void Raise(int32_t x, int32_t y, int32_t by) { grid.AddCellHeight({x, y}, {x + 1, y + 1}, by); }
    static cVector3f At(float cx, float cy, float z) { return {cx * 6.0f, cy * 6.0f, z}; }
};
}  // namespace

TEST(LineOfSight, HeightsAlongTheRayDecide)
{
    struct sCase
    {
        const char* what;
        cVector3f from, to;
        bool visible;
        cBattleGrid::sCell blocker;
    } cases[] = {
        {"flat ground", sLosGrid::At(20.5f, 10.5f, 2), sLosGrid::At(50.5f, 13.5f, 2), true, {}},
        {"a wall of 10 in between", sLosGrid::At(2.5f, 20.5f, 2), sLosGrid::At(30.5f, 20.5f, 2), false, {16, 20}},
        {"over the wall from high up", sLosGrid::At(2.5f, 20.5f, 40), sLosGrid::At(30.5f, 20.5f, 2), true, {}},
        {"a target 254 above the base", sLosGrid::At(2.5f, 20.5f, 2), sLosGrid::At(30.5f, 20.5f, 254), true, {}},
        {"viewer below its own cell", sLosGrid::At(40.5f, 40.5f, 3), sLosGrid::At(41.5f, 40.5f, 3), false, {40, 40}},
        {"viewer below its own cell, same cell", sLosGrid::At(40.2f, 40.2f, 3), sLosGrid::At(40.8f, 40.8f, 3), true,
         {}},
        {"a blocked target cell still ends the ray", sLosGrid::At(2.5f, 30.5f, 2), sLosGrid::At(9.5f, 30.5f, 2),
         true, {}},
        {"far above the grid, arriving at 255 or more", sLosGrid::At(1.5f, 50.5f, 5000), sLosGrid::At(5.5f, 50.5f, 250),
         true, {}},
        {"end points off the grid are clamped", {-50.0f, 3.0f, 20}, {9000.0f, 3.0f, 20}, true, {}},
    };
    for (const sCase& c : cases)
    {
        sLosGrid g;
        for (int32_t y = 0; y < 64; ++y)
            g.Raise(16, y, 10);   // a wall across the field
        g.Raise(40, 40, 5);       // a cell above its viewer
        g.Raise(9, 30, 200);      // a tall target cell
        const std::vector<uint8_t> before(g.grid.GetHeights(), g.grid.GetHeights() + 64 * 64);
        cBattleGrid::sCell blocker{-1, -1};
        EXPECT_EQ(g.grid.HasLineOfSight(c.from, c.to, &blocker), c.visible) << c.what;
        if (!c.visible)
        {
            EXPECT_TRUE(blocker.x == c.blocker.x && blocker.y == c.blocker.y)
                << c.what << ": " << blocker.x << "," << blocker.y;
        }
        // The end cell's sentinel is taken away again.
        EXPECT_EQ(before, std::vector<uint8_t>(g.grid.GetHeights(), g.grid.GetHeights() + 64 * 64)) << c.what;
    }
}

// Heights are taken relative to the base elevation of the ground the grid was
// built from.
TEST(LineOfSight, RayHeightsAreRelativeToTheBaseElevation)
{
    cBattleGrid grid(64, 64);
    std::vector<float> elev(64 * 64, 100.0f);
    elev[10 * 64 + 20] = 108.0f;   // a bump of 8
    grid.SetElevations(elev);
    ASSERT_EQ(grid.GetBaseElevation(), 100);
    const cVector3f from{10.5f * 6, 10.5f * 6, 105.0f}, to{30.5f * 6, 10.5f * 6, 105.0f};
    EXPECT_FALSE(grid.HasLineOfSight(from, to));
    EXPECT_TRUE(grid.HasLineOfSight({from.x, from.y, 109.0f}, {to.x, to.y, 109.0f}));
}

namespace
{
// The line of sight visitor on the visitor walk, telling whether it stopped
// at a cell entered by a minor step.
class cRecordingLineOfSight final : public cRaycaster<unsigned char>
{
public:
    cRecordingLineOfSight(float h0, float h1) : los(h0, h1) {}
    bool Begin(const cVector2f& delta, unsigned char* cell, float majorFraction) override
    {
        los.m_pEndCell = m_pEndCell;
        return los.Begin(delta, cell, majorFraction);
    }
    bool Step(unsigned char* cell) override { return los.Step(cell); }
    bool SideStep(unsigned char* cell, float minorFraction) override
    {
        stoppedAtSide = los.SideStep(cell, minorFraction);
        return stoppedAtSide;
    }
    cLineOfSight los;
    bool stoppedAtSide = false;
};
}  // namespace

// The line of sight walk HasLineOfSight takes (Trace, which decides minor
// steps in fixed point and falls back to the visitor walk where that could
// differ) against the visitor walk itself: the same stopping cell for every
// ray, over rays of every kind - long and short, level, steep, diagonal and
// nearly so, starting and ending on cell sides - through ground that stops
// many of them on their way, at side cells and major cells alike.
TEST(LineOfSight, TheGridsWalkStopsWhereTheVisitorWalkDoes)
{
    for (const int32_t side : {64, 512})
    {
        std::vector<uint8_t> heights(size_t(side) * size_t(side));
        RandomGenerator rng(side == 64 ? 77 : 4711);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = uint8_t(20 + rng.Next(12) + (rng.Next(15) == 0 ? 20 : 0));
        const std::vector<uint8_t> before = heights;
        const float limit = float(side) - 0.001f;
        const auto coordinate = [&](int32_t kind) -> float {
            switch (kind)
            {
                case 0: return float(rng.Next(side - 1));                       // on a cell side
                case 1: return float(rng.Next(side - 1)) + 0.5f;                // a cell's middle
                default: return std::min(float(rng.Unit(limit)) + float(rng.Unit(0.0137f)), limit);
            }
        };
        int32_t stoppedEarly = 0, sideStops = 0;
        for (int32_t i = 0; i < 60000; ++i)
        {
            cVector2f a(coordinate(rng.Next(4)), coordinate(rng.Next(4)));
            cVector2f b(coordinate(rng.Next(4)), coordinate(rng.Next(4)));
            switch (rng.Next(8))
            {
                case 7:                                                         // a small whole slope, p / q
                {
                    const int32_t q = 1 + rng.Next(6), p = rng.Next(q), k = 1 + rng.Next(side / 8 / q);
                    const float sx = rng.Next(1) ? 1.0f : -1.0f, sy = rng.Next(1) ? 1.0f : -1.0f;
                    const bool steep = rng.Next(1) != 0;
                    const float dx = sx * float((steep ? p : q) * k), dy = sy * float((steep ? q : p) * k);
                    a = cVector2f(std::clamp(a.x, std::max(0.0f, -dx), std::min(limit, limit - dx)),
                                  std::clamp(a.y, std::max(0.0f, -dy), std::min(limit, limit - dy)));
                    b = cVector2f(a.x + dx, a.y + dy);
                    break;
                }
                case 0: b.y = a.y; break;                                       // level
                case 1: b.x = a.x; break;                                       // along a column
                case 2:                                                         // diagonal, or nearly
                {
                    const float d =
                        std::clamp(b.x - a.x, -std::min(a.x, a.y), std::min(limit - a.x, limit - a.y));
                    b = cVector2f(a.x + d, a.y + d * (1.0f - float(rng.Next(2)) * 1e-4f));
                    break;
                }
                case 3: b = cVector2f(std::min(a.x + float(rng.Unit(3.0f)), limit), b.y); break;   // steep
                default: break;
            }
            const float h0 = 18.0f + float(rng.Unit(30.0f)), h1 = 18.0f + float(rng.Unit(30.0f));
            cLineOfSight fast(h0, h1);
            unsigned char* const got = fast.Trace(a, b, heights.data(), side);
            *fast.m_pEndCell = fast.m_SavedEnd;
            cRecordingLineOfSight reference(h0, h1);
            unsigned char* const want = reference.Cast(a, b, heights.data(), side);
            *reference.m_pEndCell = reference.los.m_SavedEnd;
            ASSERT_EQ(got - heights.data(), want - heights.data())
                << side << ": " << a.x << "," << a.y << " -> " << b.x << "," << b.y << " at " << h0 << " -> " << h1;
            if (want != reference.m_pEndCell)
            {
                ++stoppedEarly;
                sideStops += reference.stoppedAtSide ? 1 : 0;
            }
        }
        EXPECT_EQ(heights, before) << side << ": the end cells' bytes are back";
        // The rays stop at all sorts of places, not just at their ends.
        EXPECT_GT(stoppedEarly, 10000) << side;
        EXPECT_GT(sideStops, 1000) << side;
    }
}

namespace
{
// One row of bytes cast from its first cell to its last.
struct sRow
{
    std::vector<uint8_t> bytes;
    template <class tVisitor>
    int32_t Cast(tVisitor& v)
    {
        const cVector2f a(0.5f, 0.5f), b(float(bytes.size()) - 0.5f, 0.5f);
        return int32_t(v.Cast(a, b, bytes.data(), int32_t(bytes.size())) - bytes.data());
    }
};
}  // namespace

TEST(RayVisitors, StopWhereTheirRuleSays)
{
    struct sCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t stop;
    };
    const auto run = [](const char* family, const std::vector<sCase>& cases, auto make) {
        for (const sCase& c : cases)
        {
            sRow row{c.bytes};
            auto v = make();
            EXPECT_EQ(row.Cast(v), c.stop) << family << ": " << c.what;
        }
    };
    run("monotonic",
        {{"never falls", {3, 4, 4, 6, 9}, 4}, {"falls", {3, 5, 2, 6, 9}, 2}},
        [] { return cMonotonicIncreasingCast(); });
    run("skeleton crossing",
        {{"leaves the skeleton", {0x85, 0x84, 0x03, 0x83}, 2},
         {"clearance over twice the lowest", {0x02, 0x83, 0x88, 0x03}, 2},
         {"never on the skeleton", {0x05, 0x04, 0x03}, 2}},
        [] { return cSkelTileCrossingCast(); });
    // A map with no regions yet: only a region and itself are connected.
    const cBattleGrid grid(64, 64);
    const std::unique_ptr<cAdjacencyMap> regions = cAdjacencyMap::Create(grid);
    run("connection",
        {{"the first cell of the target's region", {1, 0, 2, 2, 2}, 2}, {"a blocked target", {1, 1, 0}, 0}},
        [&] { return cConnectionCast(*regions); });
    run("skeleton drawing",
        {{"up to the skeleton", {5, 5, 0x85, 5}, 2}, {"up to a blocked cell", {5, 0, 5}, 1},
         {"starting on the skeleton", {0x85, 5}, 0}},
        [] { return cSkeletonCaster(); });
}

TEST(RayVisitors, WhatTheyLeaveInTheGrid)
{
    sRow mono{{3, 4, 7}};
    cMonotonicIncreasingCast m;
    mono.Cast(m);
    EXPECT_EQ(mono.bytes[2], 0) << "the sentinel";
    EXPECT_EQ(m.m_SavedEnd, 7);

    sRow regions{{1, 1, 2, 2, 0, 3}};
    std::vector<cAdjacencyCast::sChange> changes;
    cAdjacencyCast a(changes);
    regions.Cast(a);
    ASSERT_EQ(changes.size(), 3u);
    const int32_t expected[3][2] = {{2, 2}, {4, 0}, {5, 3}};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(changes[i].cell - regions.bytes.data() == expected[i][0] && changes[i].region == expected[i][1])
            << i;

    sRow skeleton{{5, 6, 0x87, 5}};
    cSkeletonCaster draw;
    const int32_t end = skeleton.Cast(draw);
    EXPECT_EQ(skeleton.bytes, (std::vector<uint8_t>{0x85, 0x86, 0x87, 5}));
    cRemoveSkeletonCaster erase(skeleton.bytes.data() + end);
    skeleton.Cast(erase);
    EXPECT_EQ(skeleton.bytes, (std::vector<uint8_t>{5, 6, 0x87, 5}));
}
