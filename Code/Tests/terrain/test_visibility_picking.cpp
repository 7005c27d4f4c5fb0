// The visible set (tree order, frustum culling), the vertex buffer cache shared
// by two grids, and the tile picked under a screen point.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "TerrainFixture.h"
#include "render/cDXVertexBuffer.h"

namespace
{
std::vector<std::pair<int, int>> VisibleCells(const cTerrainPatchGrid& grid)
{
    std::vector<std::pair<int, int>> out;
    for (int32_t i = 0; i < grid.GetVisibleCount(); ++i)
        out.emplace_back(grid.GetVisibleEntry(i)[0], grid.GetVisibleEntry(i)[1]);
    return out;
}
}

TEST_F(TerrainTest, VisibleListFollowsTheTreeOrder)
{
    cKingdomMap* map = MakeFlatMap(32);
    ASSERT_TRUE(map->BuildTerrainPatches(4));
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    // High above the centre: every patch, high-column high-row quarters first.
    LookAt(grid, {48, 400, 48}, {48, 0, 48});
    const std::vector<std::pair<int, int>> expected = {
        {3, 3}, {3, 2}, {2, 3}, {2, 2}, {3, 1}, {3, 0}, {2, 1}, {2, 0},
        {1, 3}, {1, 2}, {0, 3}, {0, 2}, {1, 1}, {1, 0}, {0, 1}, {0, 0},
    };
    EXPECT_EQ(VisibleCells(grid), expected);
    for (int32_t i = 0; i < grid.GetVisibleCount(); ++i)
        EXPECT_EQ(grid.GetVisiblePatch(i), grid.GetPatch(expected[size_t(i)].first, expected[size_t(i)].second));
}

TEST_F(TerrainTest, FrustumCullsPatchesOutsideTheView)
{
    cKingdomMap* map = MakeFlatMap(64);
    ASSERT_TRUE(map->BuildTerrainPatches(8));
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();

    // Looking up into the sky, and from beyond the map away from it: nothing.
    LookAt(grid, {96, 10, 96}, {96, 100, 96});
    EXPECT_EQ(grid.GetVisibleCount(), 0);
    LookAt(grid, {96, 20, -20}, {96, 20, -200}, {0, 1, 0});
    EXPECT_EQ(grid.GetVisibleCount(), 0);

    // Close above one corner: only patches near it, each one really in view
    // somewhere (its box not wholly outside one side of the frustum).
    LookAt(grid, {12, 30, 12}, {12, 0, 12});
    const auto cells = VisibleCells(grid);
    ASSERT_FALSE(cells.empty());
    EXPECT_LT(cells.size(), 64u);
    std::set<std::pair<int, int>> seen(cells.begin(), cells.end());
    EXPECT_EQ(seen.size(), cells.size()) << "no patch twice";
    EXPECT_TRUE(seen.count({0, 0}));
    for (const auto& c : cells)
        EXPECT_TRUE(c.first <= 2 && c.second <= 2) << c.first << "," << c.second;
    // The patch under the eye is never dropped.
    EXPECT_FALSE(grid.GetFrustum().IsBoxOutside(grid.GetPatch(0, 0)->m_Box));
}

TEST_F(TerrainTest, TreeKeepsItsBuildTimeHeights)
{
    // A hill raised after the build lifts the patch's own box, not the tree's:
    // a camera looking just above the old ground keeps it culled.
    cKingdomMap* map = MakeFlatMap(16);
    ASSERT_TRUE(map->BuildTerrainPatches(2));
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            map->SetTileElevation(x, y, 100.0f);
    grid.SetDirtyRect(0, 0, 15, 15);
    grid.UpdateDirtyRect();
    EXPECT_FLOAT_EQ(grid.GetPatch(0, 0)->m_Box[2][1], 100.0f);
    LookAt(grid, {24, 50, 24}, {24, 50, 200}, {0, 1, 0});
    for (const auto& c : VisibleCells(grid))
        ADD_FAILURE() << "visible " << c.first << "," << c.second;
}

TEST_F(TerrainTest, TwoGridsShareTheVertexBufferCache)
{
    cKingdomMap* a = MakeFlatMap(16);
    cKingdomMap* b = MakeFlatMap(16);
    ASSERT_TRUE(a->BuildTerrainPatches(2));
    ASSERT_TRUE(b->BuildTerrainPatches(2));
    cTerrainPatchGrid& ga = a->GetTerrainPatchGrid();
    cTerrainPatchGrid& gb = b->GetTerrainPatchGrid();
    ASSERT_NE(cTerrainPatchGrid::GetVertexCache(), nullptr);
    EXPECT_EQ(cTerrainPatchGrid::GetVertexCache()->GetCount(), 320u);

    LookAt(ga, {24, 200, 24}, {24, 0, 24});
    LookAt(gb, {24, 200, 24}, {24, 0, 24});
    ASSERT_TRUE(DrawFrame(ga));
    for (int i = 0; i < 4; ++i)
    {
        cDXVertexBuffer* buffer = ga.GetPatchAt(i)->m_SrcVertexBuffer;
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetOwnerToken(), &ga.GetPatchAt(i)->m_SrcVertexBuffer);
    }
    EXPECT_EQ(cTerrainPatchGrid::GetCacheOwner(), &ga);
    // Drawing B makes A's patches give their buffers up first.
    ASSERT_TRUE(DrawFrame(gb));
    EXPECT_EQ(cTerrainPatchGrid::GetCacheOwner(), &gb);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ga.GetPatchAt(i)->m_SrcVertexBuffer, nullptr);
        EXPECT_NE(gb.GetPatchAt(i)->m_SrcVertexBuffer, nullptr);
    }
    // A takes buffers again when it draws; B's are then taken from it.
    ASSERT_TRUE(DrawFrame(ga));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NE(ga.GetPatchAt(i)->m_SrcVertexBuffer, nullptr);
        EXPECT_EQ(gb.GetPatchAt(i)->m_SrcVertexBuffer, nullptr);
    }
    // Deleting a map with borrowed buffers hands them back.
    m_Maps.erase(m_Maps.begin());
    uint32_t held = 0;
    for (uint32_t s = 0; s < 320; ++s)
        held += cTerrainPatchGrid::GetVertexCache()->GetToken(s) != nullptr;
    EXPECT_EQ(held, 0u);
}

TEST_F(TerrainTest, MoreVisiblePatchesThanBuffersTakeTheOldestOnes)
{
    cKingdomMap* big = MakeFlatMap(256);
    ASSERT_TRUE(big->BuildTerrainPatches(32));
    cTerrainPatchGrid& grid = big->GetTerrainPatchGrid();
    LookAt(grid, {384, 1200, 384}, {384, 0, 384});
    ASSERT_EQ(grid.GetVisibleCount(), 1024);
    const int64_t before = cTerrainPatchGrid::sm_Stats.triangles;
    ASSERT_TRUE(DrawFrame(grid));
    EXPECT_EQ(cTerrainPatchGrid::sm_Stats.triangles - before, 1024 * 128) << "every patch drawn";
    // 320 patches hold buffers at the end of the frame, each its own, and the
    // last one drawn among them; the others lost theirs to later patches.
    auto check = [&] {
        int32_t holding = 0;
        std::set<const cDXVertexBuffer*> buffers;
        for (int32_t i = 0; i < 1024; ++i)
        {
            cTerrainPatch* p = grid.GetVisiblePatch(i);
            if (!p->m_SrcVertexBuffer)
                continue;
            ++holding;
            buffers.insert(p->m_SrcVertexBuffer);
            EXPECT_EQ(p->m_SrcVertexBuffer->GetOwnerToken(), &p->m_SrcVertexBuffer) << "visible entry " << i;
        }
        EXPECT_EQ(holding, 320);
        EXPECT_EQ(buffers.size(), 320u);
        EXPECT_NE(grid.GetVisiblePatch(1023)->m_SrcVertexBuffer, nullptr);
    };
    check();
    // The next frame refills them and draws every patch again.
    ASSERT_TRUE(DrawFrame(grid));
    EXPECT_EQ(cTerrainPatchGrid::sm_Stats.triangles - before, 2 * 1024 * 128);
    check();
}

TEST_F(TerrainTest, PickedTileIsTheOneUnderThePoint)
{
    struct MapCase
    {
        const char* name;
        int (*height)(int32_t, int32_t);
    } maps[] = {
        {"flat", [](int32_t, int32_t) { return 0; }},
        {"steep", [](int32_t x, int32_t y) { return (x % 3) * 9 + y * 2; }},
    };
    for (const MapCase& mc : maps)
    {
        cKingdomMap* map = MakeMap(32, mc.height);
        ASSERT_TRUE(map->BuildTerrainPatches(4));
        cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
        LookAt(grid, {48, 160, 40}, {48, 0, 48});
        // Tile centres inside patches, at patch edges and at the map's corners.
        const int32_t tiles[][2] = {{3, 4}, {7, 7}, {8, 8}, {7, 8}, {8, 7}, {15, 16}, {16, 15}, {20, 9}, {0, 0}};
        for (const auto& t : tiles)
        {
            int32_t sx, sy, px = -1, py = -1;
            ToScreen(TileCentre(*map, t[0], t[1]), sx, sy);
            ASSERT_TRUE(grid.PickTile(sx, sy, px, py)) << mc.name << " " << t[0] << "," << t[1];
            EXPECT_EQ(px, t[0]) << mc.name << " at " << sx << "," << sy;
            EXPECT_EQ(py, t[1]) << mc.name << " at " << sx << "," << sy;
        }
        // A point beside the map hits nothing and leaves the answer alone.
        int32_t sx, sy, px = 77, py = 77;
        ToScreen(D3DXVECTOR3(48, 0, -60), sx, sy);
        EXPECT_FALSE(grid.PickTile(sx, sy, px, py));
        EXPECT_EQ(px, 77);
        // Through the map's pick.
        int32_t tile[2] = {-1, -1};
        ToScreen(TileCentre(*map, 5, 6), sx, sy);
        EXPECT_TRUE(map->PickTile(sx, sy, tile));
        EXPECT_EQ(tile[0], 5);
        EXPECT_EQ(tile[1], 6);
    }
}

TEST_F(TerrainTest, ScanRowRulesOfTheTriangleTest)
{
    // One triangle, projected by hand: (10, 10), (20, 30), (30, 10), depth 0.5.
    VertexBuffer vb;
    const float pts[3][4] = {{10, 10, 0.5f, 1}, {20, 30, 0.5f, 1}, {30, 10, 0.5f, 1}};
    vb.m_Strip[0] = 0, vb.m_Strip[1] = 1, vb.m_Strip[2] = 2;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            vb.m_Projected[i][k] = pts[i][k];
    struct Case
    {
        int32_t x, y;
        bool hit;
    } cases[] = {
        {20, 15, true}, {20, 10, true},   // the top row counts (y at the smaller end)
        {20, 30, false},                  // the bottom vertex's row does not
        {5, 15, false}, {35, 15, false}, {20, 40, false},
    };
    for (const Case& c : cases)
    {
        float lo, hi;
        EXPECT_EQ(vb.triangleHit(c.x, c.y, 0, lo, hi), c.hit) << c.x << "," << c.y;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(lo, 0.5f);
        }
    }
    // A crossing edge that starts behind the camera or beyond the far plane
    // rejects the triangle (vertex 1 starts the edge to vertex 0).
    float lo, hi;
    vb.m_Projected[1][3] = -1.0f;
    EXPECT_FALSE(vb.triangleHit(20, 15, 0, lo, hi));
    vb.m_Projected[1][3] = 1.0f;
    vb.m_Projected[1][2] = 1.5f;
    EXPECT_FALSE(vb.triangleHit(20, 15, 0, lo, hi));
    vb.m_Projected[1][2] = 0.0f;
    EXPECT_FALSE(vb.triangleHit(20, 15, 0, lo, hi));
}
