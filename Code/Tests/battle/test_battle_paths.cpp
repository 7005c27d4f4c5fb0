// The battle path planner on small grids and the company path's following
// queries: the early refusals, straight and detour paths, step costs in
// narrow places, large grids, and the segment, corridor and place-behind
// geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "../BattlePathFixture.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattlePathPlanner.h"
#include "battle/cCompanyPath.h"
#include "battle/cSkeletonMap.h"

namespace
{
void BlockPathCells(cBattleGrid& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    g.SetCellFlags({x0, y0}, {x1, y1}, BATTLE_CELL_BLOCKED, 0, true);
}

sBattlePathEnd PathCell(float x, float y) { return sBattlePathEnd::Point(x * 6.0f, y * 6.0f); }

void SetPathPoints(cCompanyPath& path, std::initializer_list<cVector2f> points, float z = 100.0f)
{
    path.ResizeWaypoints(int32_t(points.size()), false);
    int32_t i = 0;
    for (const cVector2f& p : points)
        path.GetWaypoint(i++) = sCompanyWaypoint{p.x, p.y, z, nullptr};
}

float PathDistance(const cVector2f& a, const cVector2f& b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

TEST(BattlePathPlanner, RefusesNarrowGoalsAndUnconnectedRegionsWithoutSearching)
{
    cBattleGrid g(64, 64);
    // A corridor one cell wide (clearance 3) along row 10, and a wall that
    // cuts off the columns from 50 on.
    BlockPathCells(g, 0, 9, 40, 10);
    BlockPathCells(g, 0, 11, 40, 12);
    BlockPathCells(g, 50, 0, 51, 64);
    g.RebuildDerivedMaps();
    cBattlePathPlanner& planner = cBattlePathPlanner::Get();
    // minSize 4 makes the narrow threshold 3: the corridor's cells are too
    // narrow to stand in.
    EXPECT_EQ(FindBattlePath(PathCell(30.5f, 30.5f), PathCell(20.5f, 10.5f), 0.0f, 4.0f, false, g), 0);
    EXPECT_EQ(planner.GetNarrowThreshold(), 3);
    EXPECT_LT(planner.GetLastPathCost(), 0.0f);
    // Blocked start or goal.
    EXPECT_EQ(FindBattlePath(PathCell(30.5f, 30.5f), PathCell(50.5f, 30.5f), 0.0f, 0.0f, false, g), 0);
    EXPECT_EQ(FindBattlePath(PathCell(50.5f, 30.5f), PathCell(30.5f, 30.5f), 0.0f, 0.0f, false, g), 0);
    // Across the wall: the regions are not connected, with or without
    // containers (there are none to use).
    EXPECT_EQ(FindBattlePath(PathCell(30.5f, 30.5f), PathCell(60.5f, 30.5f), 0.0f, 0.0f, false, g), 0);
    EXPECT_LT(planner.GetLastPathCost(), 0.0f);
    EXPECT_EQ(FindBattlePath(PathCell(30.5f, 30.5f), PathCell(60.5f, 30.5f), 0.0f, 0.0f, true, g), 0);
    EXPECT_EQ(planner.GetWaypointCount(), 0);
}

TEST(BattlePathPlanner, AStraightGoodLineIsTwoWaypointsAndADetourRunsStartToGoal)
{
    cBattleGrid g(64, 64);
    g.RebuildDerivedMaps();
    cCompanyPath path;
    ASSERT_EQ(FindBattlePath(PathCell(20.5f, 30.5f), PathCell(44.5f, 30.5f), 6.0f, 0.0f, false, g), 1);
    CopyBattlePath(path);
    ASSERT_EQ(path.GetWaypointCount(), 2);
    EXPECT_FLOAT_EQ(path.GetWaypoint(0).x, 20.5f * 6.0f);
    EXPECT_FLOAT_EQ(path.GetWaypoint(1).x, 44.5f * 6.0f);
    // Clearance 60 everywhere along it: (60 / 3 - 1) x 6 of half-width.
    EXPECT_FLOAT_EQ(path.GetWaypoint(1).z, 114.0f);
    EXPECT_TRUE(FindStraightBattlePath(cVector2f(20.5f * 6, 30.5f * 6), cVector2f(44.5f * 6, 30.5f * 6), 6.0f, 0.0f, g));

    // A wall with a gap at its top end: the path bends round it, start first.
    cBattleGrid w(64, 64);
    BlockPathCells(w, 30, 10, 32, 64);
    w.RebuildDerivedMaps();
    const cVector2f from(10.5f * 6, 40.5f * 6), to(50.5f * 6, 40.5f * 6);
    EXPECT_FALSE(FindStraightBattlePath(from, to, 6.0f, 0.0f, w));
    ASSERT_EQ(FindBattlePath(sBattlePathEnd::Point(from.x, from.y), sBattlePathEnd::Point(to.x, to.y), 6.0f, 0.0f,
                             false, w),
              1);
    CopyBattlePath(path);
    ASSERT_GE(path.GetWaypointCount(), 3);
    EXPECT_LT(PathDistance(path.GetWaypointPosition(0), from), 0.01f);
    EXPECT_LT(PathDistance(path.GetWaypointPosition(path.GetWaypointCount() - 1), to), 0.01f);
    // Every leg stays on free cells, and the route passes above the wall.
    float top = 1e9f;
    for (int32_t i = 0; i < path.GetWaypointCount(); ++i)
    {
        const cVector2f p = path.GetWaypointPosition(i);
        EXPECT_GT(w.GetSkeletonMap().GetClearance(int32_t(p.x / 6), int32_t(p.y / 6)), 0) << i;
        EXPECT_GT(path.GetWaypoint(i).z, 0.0f) << i;
        top = std::min(top, p.y / 6.0f);
    }
    EXPECT_LT(top, 10.0f);
}

TEST(BattlePathPlanner, OffTheSkeletonInANarrowPlaceClimbingCostsLittleAndDescendingMuch)
{
    // A corridor along row 5 whose bytes are written by hand: start at
    // column 2, a middle cell at column 1, the goal on the skeleton at 0.
    // The wide threshold is 26 (wideSize 48), the narrow one 0.
    struct
    {
        uint8_t start, middle;
        float cost;
    } cases[] = {{20, 10, 1.5f + 0.15f}, {10, 20, 0.15f + 0.15f}, {20, 20, 0.3f}};
    for (const auto& c : cases)
    {
        cBattleGrid g(64, 8);
        g.RebuildDerivedMaps();
        cSkeletonMap& s = g.GetSkeletonMap();
        for (uint8_t& b : s.GetBytes())
            b = 0;
        s.GetBytes()[size_t(s.OffsetOf(0, 5))] = 0x80 | 30;
        s.GetBytes()[size_t(s.OffsetOf(1, 5))] = c.middle;
        s.GetBytes()[size_t(s.OffsetOf(2, 5))] = c.start;
        ASSERT_EQ(FindBattlePath(PathCell(2.5f, 5.5f), PathCell(0.5f, 5.5f), 48.0f, 0.0f, false, g), 1) << int(c.start);
        EXPECT_EQ(cBattlePathPlanner::Get().GetWideThreshold(), 26);
        EXPECT_NEAR(cBattlePathPlanner::Get().GetLastPathCost(), c.cost, 1e-5f) << int(c.start) << " " << int(c.middle);
    }
}

TEST(BattlePathPlanner, GridsWiderThanTheDefaultTableAndNarrowGoals)
{
    // 512 cells wide: the node table grows with the grid.
    cBattleGrid g(512, 40);
    BlockPathCells(g, 250, 5, 252, 40);
    g.RebuildDerivedMaps();
    cCompanyPath path;
    ASSERT_EQ(FindBattlePath(PathCell(5.5f, 30.5f), PathCell(505.5f, 30.5f), 6.0f, 0.0f, false, g), 1);
    CopyBattlePath(path);
    EXPECT_LT(PathDistance(path.GetWaypointPosition(path.GetWaypointCount() - 1), cVector2f(505.5f * 6, 30.5f * 6)),
              0.01f);
    // An end point off the grid is clamped onto it first.
    EXPECT_EQ(FindBattlePath(PathCell(5.5f, 30.5f), PathCell(900.0f, 39.9f), 6.0f, 0.0f, false, g), 1);
    CopyBattlePath(path);
    EXPECT_LT(path.GetWaypointPosition(path.GetWaypointCount() - 1).x, 512.0f * 6.0f);

    // A goal in a narrow dead end (neither skeleton nor wide) is reached from
    // good ground.
    cBattleGrid n(64, 64);
    BlockPathCells(n, 20, 20, 40, 30);
    n.SetCellFlags({25, 24}, {40, 26}, 0, BATTLE_CELL_BLOCKED, true);  // a pocket two cells high
    n.RebuildDerivedMaps();
    ASSERT_EQ(FindBattlePath(PathCell(5.5f, 5.5f), PathCell(38.2f, 24.2f), 24.0f, 0.0f, false, n), 1);
    CopyBattlePath(path);
    // The last waypoint stays in the goal's cell (moved beside the twin
    // ridge of the pocket).
    const cVector2f end = path.GetWaypointPosition(path.GetWaypointCount() - 1);
    EXPECT_EQ(int32_t(end.x / 6), 38);
    EXPECT_EQ(int32_t(end.y / 6), 24);
    EXPECT_LT(PathDistance(path.GetWaypointPosition(0), cVector2f(5.5f * 6, 5.5f * 6)), 0.01f);
}

TEST(BattlePathPlanner, APathThroughAContainerAcrossAWall)
{
    BuildTrigTables();
    BuildAtanTable();
    cBattleGrid g(64, 64);
    BlockPathCells(g, 30, 0, 32, 64);
    g.RebuildDerivedMaps();
    // A tower on the wall with a door to either side; each door's ray runs
    // from its inner point away from the wall to the skeleton of its side.
    battle_path_fixture::sPathContainer tower(183.0f, 195.0f);
    tower.AddDoor(g, -9.0f, 0.0f, -21.0f, 0.0f);
    tower.AddDoor(g, 9.0f, 0.0f, 21.0f, 0.0f);
    const sBattlePathEnd from = PathCell(8.5f, 20.5f), to = PathCell(56.5f, 44.5f);
    EXPECT_EQ(FindBattlePath(from, to, 6.0f, 0.0f, false, g), 0);
    ASSERT_EQ(FindBattlePath(from, to, 6.0f, 0.0f, true, g), 1);
    cCompanyPath path;
    CopyBattlePath(path);
    int32_t containerAt = -1;
    for (int32_t i = 0; i < path.GetWaypointCount(); ++i)
        if (path.GetWaypoint(i).IsContainer())
        {
            EXPECT_EQ(containerAt, -1) << "one container waypoint";
            containerAt = i;
        }
    ASSERT_GT(containerAt, 0);
    ASSERT_LT(containerAt, path.GetWaypointCount() - 1);
    const sCompanyWaypoint& w = path.GetWaypoint(containerAt);
    EXPECT_EQ(w.container, tower.container.get());
    EXPECT_EQ(w.DoorIndex(), 1) << "left by the door to the goal's side";
    EXPECT_FLOAT_EQ(w.z, 10.0f);
    EXPECT_LT(PathDistance(path.GetWaypointPosition(containerAt), cVector2f(183.0f, 195.0f)), 0.01f);
    // Before it the route stays left of the wall, after it right.
    for (int32_t i = 0; i < path.GetWaypointCount(); ++i)
        if (i != containerAt)
        {
            EXPECT_EQ(path.GetWaypointPosition(i).x < 180.0f, i < containerAt) << i;
        }
    int32_t door = -7;
    EXPECT_EQ(path.FindContainerWaypoint(tower.container.get(), door), tower.container.get());
    EXPECT_EQ(door, 1);
    EXPECT_LT(PathDistance(path.GetWaypointPosition(path.GetWaypointCount() - 1), cVector2f(56.5f * 6, 44.5f * 6)),
              0.01f);
}

TEST(CompanyPath, ResizeKeepsOrReplacesItsStorage)
{
    cCompanyPath path;
    path.m_iGrowStep = 4;
    EXPECT_EQ(path.ResizeWaypoints(6, false), nullptr);  // no storage yet to give up
    EXPECT_EQ(path.GetCapacity(), 10);
    const sCompanyWaypoint* storage = path.GetWaypointData();
    EXPECT_EQ(path.ResizeWaypoints(3, false), nullptr);
    EXPECT_EQ(path.GetWaypointData(), storage);
    EXPECT_EQ(path.ResizeWaypoints(9, false), nullptr);
    EXPECT_EQ(path.GetWaypointData(), storage);
    EXPECT_NE(path.ResizeWaypoints(12, false), nullptr);
    EXPECT_EQ(path.GetCapacity(), 16);
    EXPECT_NE(path.ResizeWaypoints(2, true), nullptr);
    EXPECT_EQ(path.GetCapacity(), 6);
    EXPECT_NE(path.ResizeWaypoints(0, true), nullptr);
    EXPECT_EQ(path.GetCapacity(), 0);
    EXPECT_EQ(path.GetWaypointData(), nullptr);
}

TEST(CompanyPath, NearestSegmentAndCorridor)
{
    cCompanyPath path;
    SetPathPoints(path, {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, 3.0f);
    struct
    {
        cVector2f point;
        int32_t segment;
    } nearest[] = {{{5, 1}, 0}, {{11, 0}, 1}, {{10.5f, 5}, 1}, {{12, 10.5f}, 2}, {{25, 10}, 2}, {{-3, 0}, 0}};
    for (const auto& c : nearest)
        EXPECT_EQ(path.FindNearestSegment(0, c.point), c.segment) << c.point.x << "," << c.point.y;
    EXPECT_EQ(path.FindNearestSegment(2, cVector2f(0, 0)), 2);
    EXPECT_FLOAT_EQ(path.GetSegmentDistanceSq(0, cVector2f(5, 2)), 4.0f);
    EXPECT_FLOAT_EQ(path.GetSegmentDistanceSq(0, cVector2f(-3, 4)), 25.0f);
    EXPECT_FLOAT_EQ(path.GetSegmentDistanceSq(0, cVector2f(13, 4)), 25.0f);

    // (point, half-width, margin) -> clamped point, on segment 0 (z 3).
    struct
    {
        cVector2f point;
        float halfWidth, margin;
        cVector2f result;
    } clamp[] = {{{5, 1}, 10, 0, {5, 1}},   {{5, -2.5f}, 10, 0, {5, -2.5f}}, {{5, 7}, 10, 0, {5, 3}},
                 {{5, -7}, 10, 0, {5, -3}}, {{5, 7}, 2, 0, {5, 2}},         {{5, 7}, 10, 1, {5, 2}},
                 {{5, 7}, 1, 2, {5, 0}}};
    for (const auto& c : clamp)
    {
        const cVector2f r = path.ClampToCorridor(c.point, 0, c.halfWidth, c.margin);
        EXPECT_NEAR(r.x, c.result.x, 1e-4f) << c.point.y << " " << c.halfWidth;
        EXPECT_NEAR(r.y, c.result.y, 1e-4f) << c.point.y << " " << c.halfWidth;
    }
}

TEST(CompanyPath, PlaceBehindWalksBackRoundCornersAndSurvivesDegenerateOnes)
{
    BuildTrigTables();
    BuildAtanTable();
    cCompanyPath path;
    SetPathPoints(path, {{0, 0}, {100, 0}});
    // Straight: exactly -along behind, across to the side.
    struct
    {
        float along, across;
        cVector2f result;
    } straight[] = {{-10, 0, {40, 0}}, {-10, 4, {40, 4}}, {5, -2, {55, -2}}, {-60, 0, {-10, 0}}};
    for (const auto& c : straight)
    {
        const cVector2f r = path.PlaceBehind(cVector2f(50, 0), c.along, c.across, 0);
        EXPECT_NEAR(r.x, c.result.x, 0.01f) << c.along;
        EXPECT_NEAR(r.y, c.result.y, 0.01f) << c.along;
    }
    // Round a right angle: 10 back from (100, 5) on the second leg is on the
    // first leg, 5 before the corner.
    SetPathPoints(path, {{0, 0}, {100, 0}, {100, 100}});
    const cVector2f r = path.PlaceBehind(cVector2f(100, 5), -10, 0, 1);
    EXPECT_NEAR(r.x, 95.0f, 0.05f);
    EXPECT_NEAR(r.y, 0.0f, 0.05f);
    // Zero-length segments and a half turn give finite points.
    SetPathPoints(path, {{0, 0}, {50, 0}, {50, 0}, {50, 0}, {0, 0}});
    for (int32_t i = 0; i < 4; ++i)
        for (float along : {-5.0f, -30.0f, -80.0f, 3.0f})
        {
            const cVector2f p = path.PlaceBehind(cVector2f(40, 0), along, 2.0f, i);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i << " " << along;
        }
    SetPathPoints(path, {{7, 7}, {7, 7}});
    const cVector2f q = path.PlaceBehind(cVector2f(7, 7), -5, 1, 0);
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}
