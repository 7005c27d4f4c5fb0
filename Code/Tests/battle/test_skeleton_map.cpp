// The clearance and skeleton map of a battle grid: chamfer clearance, the
// skeleton ridge, rectangle updates against full rebuilds, skeleton rays and
// the formation footprint test that reads the clearance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/cBattleGrid.h"
#include "battle/cSkeletonMap.h"
#include "core/cFixed.h"

namespace
{
void BlockCells(cBattleGrid& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    g.SetCellFlags({x0, y0}, {x1, y1}, BATTLE_CELL_BLOCKED, 0, true);
}
}  // namespace

TEST(SkeletonMap, AnEmptyGridHasClearanceByDistanceFromTheEdgeCapped)
{
    cBattleGrid g(64, 64);
    g.RebuildDerivedMaps();
    const cSkeletonMap& s = g.GetSkeletonMap();
    // (x, y, clearance): k cells from the nearest edge give 3 (k + 1), at most 60.
    struct
    {
        int32_t x, y, clearance;
    } cases[] = {{0, 30, 3}, {30, 0, 3}, {63, 30, 3}, {30, 63, 3}, {0, 0, 3},   {1, 30, 6},
                 {5, 30, 18}, {1, 1, 6}, {18, 30, 57}, {19, 30, 60}, {30, 30, 60}, {44, 30, 60}};
    for (const auto& c : cases)
        EXPECT_EQ(s.GetClearance(c.x, c.y), c.clearance) << c.x << "," << c.y;
    // A cell whose eight neighbours all have 60 is off the skeleton; so is
    // the frame around the field.
    EXPECT_FALSE(s.IsOnSkeleton(30, 30));
    EXPECT_FALSE(s.IsOnSkeleton(32, 20));
    EXPECT_EQ(s.GetBytes()[0], 0);
    EXPECT_EQ(s.GetBytes()[size_t(s.GetStride() * 30)], 0);
}

TEST(SkeletonMap, ACorridorOneCellWideHasClearance3AndIsTheSkeleton)
{
    cBattleGrid g(64, 64);
    BlockCells(g, 0, 9, 64, 10);
    BlockCells(g, 0, 11, 64, 12);
    g.RebuildDerivedMaps();
    const cSkeletonMap& s = g.GetSkeletonMap();
    for (int32_t x = 0; x < 64; ++x)
    {
        ASSERT_EQ(s.GetClearance(x, 10), 3) << x;
        ASSERT_TRUE(s.IsOnSkeleton(x, 10)) << x;
        ASSERT_EQ(s.GetClearance(x, 9), 0) << x;
        ASSERT_FALSE(s.IsOnSkeleton(x, 9)) << x;
    }
    // A room of odd width has its ridge down the middle column.
    cBattleGrid room(64, 64);
    BlockCells(room, 0, 0, 64, 64);
    room.SetCellFlags({10, 10}, {15, 40}, 0, BATTLE_CELL_BLOCKED, true);
    room.RebuildDerivedMaps();
    const cSkeletonMap& r = room.GetSkeletonMap();
    EXPECT_EQ(r.GetClearance(12, 25), 9);
    EXPECT_TRUE(r.IsOnSkeleton(12, 25));
    EXPECT_FALSE(r.IsOnSkeleton(11, 25));
    EXPECT_FALSE(r.IsOnSkeleton(13, 25));
}

TEST(SkeletonMap, ARectangleUpdateEqualsAFullRebuild)
{
    // Stamps blocked and opened squares one after the other; after each the
    // updated map must hold exactly the bytes a fresh rebuild gives.
    cBattleGrid g(128, 128);
    BlockCells(g, 40, 0, 41, 100);
    g.RebuildDerivedMaps();
    std::srand(5);
    for (int32_t i = 0; i < 40; ++i)
    {
        const int32_t x = std::rand() % 124, y = std::rand() % 124, n = 1 + std::rand() % 4;
        const bool block = std::rand() % 3 != 0;
        const uint32_t bit = BATTLE_CELL_BLOCKED;
        g.SetCellFlags({x, y}, {x + n, y + n}, block ? bit : 0u, block ? 0u : bit, true);
        const std::vector<uint8_t> updated = g.GetSkeletonMap().GetBytes();
        g.GetSkeletonMap().RebuildAll();
        ASSERT_EQ(updated, g.GetSkeletonMap().GetBytes()) << "after stamp " << i << " at " << x << "," << y;
    }
}

TEST(SkeletonMap, OpenCellsCountAsFreeWhateverTheirBlockingBits)
{
    cBattleGrid g(64, 64);
    g.SetCellFlags({10, 10}, {11, 11}, BATTLE_CELL_FIXED, 0, true);
    g.SetCellFlags({40, 40}, {41, 41}, BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED | BATTLE_CELL_OPEN, 0, true);
    g.SetCellFlags({30, 30}, {31, 31}, BATTLE_CELL_PENALTY_HIGH, 0, true);
    g.RebuildDerivedMaps();
    const cSkeletonMap& s = g.GetSkeletonMap();
    EXPECT_EQ(s.GetClearance(10, 10), 0);
    EXPECT_EQ(s.GetClearance(11, 10), 3);
    EXPECT_EQ(s.GetClearance(40, 40), 60);
    EXPECT_EQ(s.GetClearance(30, 30), 60);
}

TEST(SkeletonMap, RaysDrawToTheSkeletonAndComeOutAgain)
{
    // A room [10, 31) x [10, 31) with its ridge; a ray from near the wall
    // drawn inward stops at the first skeleton cell.
    cBattleGrid g(64, 64);
    BlockCells(g, 0, 0, 64, 64);
    g.SetCellFlags({10, 10}, {31, 31}, 0, BATTLE_CELL_BLOCKED, true);
    g.RebuildDerivedMaps();
    cSkeletonMap& s = g.GetSkeletonMap();
    const std::vector<uint8_t> before = s.GetBytes();

    // Removing a ray that was never added changes nothing.
    s.SetRay(false, cVector2f(12.5f, 20.5f), cVector2f(1, 0), nullptr, 0);
    EXPECT_EQ(s.GetBytes(), before);

    int owner = 0;
    ASSERT_FALSE(s.IsOnSkeleton(11, 20));
    s.SetRay(true, cVector2f(11.5f, 20.5f), cVector2f(3, 0), &owner, 4);
    ASSERT_EQ(s.GetRays().size(), 1u);
    const cSkeletonMap::sRay& ray = s.GetRays()[0];
    EXPECT_FLOAT_EQ(ray.dirX, 1.0f);
    EXPECT_EQ(ray.startOffset, s.OffsetOf(11, 20));
    EXPECT_TRUE(s.GetCellByte(11, 20) & cSkeletonMap::kRayStart);
    EXPECT_TRUE(s.IsOnSkeleton(11, 20));
    // The ray stopped at the first cell already on the skeleton.
    const int32_t endX = ray.endOffset % s.GetStride() - 1;
    EXPECT_EQ(ray.endOffset / s.GetStride() - 1, 20);
    EXPECT_GT(endX, 11);
    EXPECT_TRUE(before[size_t(ray.endOffset)] & cSkeletonMap::kSkeleton);
    for (int32_t x = 12; x < endX; ++x)
        EXPECT_TRUE(s.IsOnSkeleton(x, 20)) << x;
    const void* found = nullptr;
    int32_t value = -1;
    ASSERT_TRUE(s.FindRay(s.OffsetOf(11, 20), found, value));
    EXPECT_EQ(found, &owner);
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(s.FindRay(s.OffsetOf(12, 20), found, value));
    EXPECT_EQ(found, nullptr);

    // A flag change elsewhere keeps the ray drawn.
    BlockCells(g, 25, 12, 26, 13);
    EXPECT_TRUE(s.IsOnSkeleton(11, 20));
    EXPECT_TRUE(s.GetCellByte(11, 20) & cSkeletonMap::kRayStart);

    // Removed (from any point of its start cell) the map is as a rebuild makes it.
    s.SetRay(false, cVector2f(11.1f, 20.9f), cVector2f(0, 0), nullptr, 0);
    EXPECT_TRUE(s.GetRays().empty());
    const std::vector<uint8_t> removed = s.GetBytes();
    s.RebuildAll();
    EXPECT_EQ(removed, s.GetBytes());

    // A ray whose start is on the skeleton marks nothing and ends where it starts.
    const std::vector<uint8_t> plain = s.GetBytes();
    int32_t onX = 11;
    while (!s.IsOnSkeleton(onX, 20))
        ++onX;
    s.SetRay(true, cVector2f(float(onX) + 0.5f, 20.5f), cVector2f(-1, 0), nullptr, 0);
    EXPECT_EQ(s.GetRays()[0].endOffset, s.OffsetOf(onX, 20));
    std::vector<uint8_t> marked = s.GetBytes();
    marked[size_t(s.OffsetOf(onX, 20))] &= uint8_t(~cSkeletonMap::kRayStart);
    EXPECT_EQ(marked, plain);
    // A point outside the grid adds no ray.
    s.SetRay(true, cVector2f(64.0f, 3.0f), cVector2f(1, 0), nullptr, 0);
    s.SetRay(true, cVector2f(-0.5f, 3.0f), cVector2f(1, 0), nullptr, 0);
    EXPECT_EQ(s.GetRays().size(), 1u);
}

TEST(SkeletonMap, FootprintsFitTheClearanceAtTheirTestPoints)
{
    // One blocked cell at (20, 20); a footprint is tested at the centres of
    // the circles that cover it, turned by the footprint's angle.
    BuildTrigTables();
    cBattleGrid g(64, 64);
    BlockCells(g, 20, 20, 21, 21);
    g.RebuildDerivedMaps();
    const cSkeletonMap& s = g.GetSkeletonMap();
    ASSERT_EQ(s.GetClearance(22, 20), 6);
    ASSERT_EQ(s.GetClearance(21, 20), 3);
    const auto cellCentre = [](float x, float y) { return cVector2f((x + 0.5f) * 6.0f, (y + 0.5f) * 6.0f); };
    const cFixed none, quarter = cFixed::FromRaw(0x4000);
    struct
    {
        const char* what;
        float x0, y0, x1, y1;
        cVector2f centre;
        cFixed angle;
        float factor, margin;
        bool fits;
    } cases[] = {
        // A 6 x 6 square is one circle of radius 3 at its centre: clearance 6
        // (a half-width of 6) holds it, 3 (none) does not.
        {"square beside the post", -3, -3, 3, 3, cellCentre(22, 20), none, 1, 0, true},
        {"square at the post", -3, -3, 3, 3, cellCentre(21, 20), none, 1, 0, false},
        // Only the square's centre is tested: a corner of this one covers
        // the post, its centre has clearance 8 (a half-width of 10 > 9).
        {"square over the post with its corner", -9, -9, 9, 9, cVector2f(134, 134), none, 1, 0, true},
        // A margin grows the circle.
        {"square with a margin", -3, -3, 3, 3, cellCentre(22, 20), none, 1, 4, false},
        {"square far away", -3, -3, 3, 3, cellCentre(40, 40), none, 1, 20, true},
        // 6 x 18 along y: three circles, 6 apart; the second one is beside the post.
        {"long side past the post", -3, -3, 3, 15, cellCentre(21, 18), none, 1, 0, false},
        {"square where the long side starts", -3, -3, 3, 3, cellCentre(21, 18), none, 1, 0, true},
        {"long side clear of it", -3, -3, 3, 15, cellCentre(23, 20), none, 1, 0, true},
        // Turned a quarter (counter-clockwise), the long side points to -x.
        {"turned toward the post", -3, -3, 3, 15, cellCentre(23, 20), quarter, 1, 0, false},
        {"centre off the field", -3, -3, 3, 3, cVector2f(-1, 30), none, 1, 0, false},
        {"test point off the field", -3, -3, 3, 15, cVector2f(30, 383), none, 1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.FootprintFits(c.x0, c.y0, c.x1, c.y1, c.centre, c.angle, c.factor, c.margin), c.fits) << c.what;
}
