// Water-line clipping of shore tiles, the vertex sharing of the deep water vertex
// helper across patch borders, and the shared strip of all-water patches.
#include <gtest/gtest.h>

#include <vector>

#include "terrain/ter_DeepWaterPatch.h"
#include "terrain/ter_RiverVertices.h"
#include "terrain/ter_VertexBufferHelper.h"
#include "terrain/ter_WaterClip.h"

namespace
{
// Side of a tile in world units. Positions expected below are fractions of it, so half an edge is
// 5 and a third of an edge is 10/3.
constexpr float kTile = 10.0f;
constexpr int32_t kClipGrid = 8;

// One tile at local (0, 0): terrain heights t[k], water height 0, alphas a[k] at its corners.
struct Fixture
{
    sWaterQuad terrain, water;
    // One vertex for each grid corner, so a patch of 8 tiles has 9 x 9. context.vertices points
    // into this vector, so a copied Fixture would still refer to the vector of its source.
    std::vector<sWaterVertex> vertices = std::vector<sWaterVertex>((kClipGrid + 1) * (kClipGrid + 1));
    sWaterClipContext context;
    sDeepWaterNeighbours none;
    cVertexBufferHelper helper{kClipGrid + 1, &none};

    Fixture(const float (&t)[4], const float (&a)[4])
    {
        // Corners go round the tile: 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1). Grid y runs along v[0]
        // and grid x along v[2], so edge 0-1 is measured in v[2] and edge 0-3 in v[0].
        const int32_t cx[4] = {0, 1, 1, 0}, cy[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k)
        {
            for (sWaterQuad* q : {&terrain, &water})
            {
                q->c[k].x = cx[k];
                q->c[k].y = cy[k];
                q->c[k].pos.v[0] = float(cy[k]) * kTile;
                q->c[k].pos.v[2] = float(cx[k]) * kTile;
            }
            terrain.c[k].pos.v[1] = t[k];
            vertices[size_t(cy[k] * (kClipGrid + 1) + cx[k])].alpha = a[k];
        }
        context.vertices = vertices.data();
        context.width = kClipGrid;
        context.tilesPerPatch = kClipGrid;
        helper.Init();
    }

    // Gives the value stored with an edge vertex: 0 on the water line, 1 where alpha is one.
    // GetEdgeVertexValue returns a grid index, not a negative number, for a vertex on a grid
    // corner, and that is turned into -1 here.
    float Value(int32_t v) const
    {
        float value = -1;
        return helper.GetEdgeVertexValue(v, value) < 0 ? value : -1.0f;
    }
};
}  // namespace

TEST(WaterClip, AllWetTrianglesWithoutARampAreNotCut)
{
    Fixture f({-5, -5, -5, -5}, {1, 1, 0.5f, 1});
    sWaterPolygon a, b;
    // Starts as the opposite of the expected result, so the check fails if the call leaves it
    // unwritten.
    bool swapped = true;
    EXPECT_FALSE(ClipWaterQuad(f.terrain, f.water, kTile, a, b, f.helper, 0, 0, f.context, swapped));
    EXPECT_FALSE(swapped);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(f.helper.GetVertexCount(), 4);  // the diagonal's corners are shared

    Fixture dry({5, 5, 5, 5}, {1, 1, 1, 1});
    // The result tells whether the quad was cut, not whether water is left: a wholly dry tile
    // returns true with two empty polygons.
    EXPECT_TRUE(ClipWaterQuad(dry.terrain, dry.water, kTile, a, b, dry.helper, 0, 0, dry.context, swapped));
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(b.count, 0);
}

TEST(WaterClip, OneWetCornerWithAlphaThreeGetsAlphaOnePointsAtTwoThirds)
{
    // Heights -5 and 5 put the water line at 5 / (5 + 5) = 0.5 of the edge. Alpha falls from 3 to
    // 0 over that wet half, not over the whole edge, so it passes 1 at (3 - 1) / 3 of 5, which is
    // 10/3.
    Fixture f({-5, 5, 5, 5}, {3, 0, 0, 0});
    const int32_t tri[3] = {0, 1, 3};
    sWaterPolygon p;
    ASSERT_TRUE(ClipWaterTriangle(p, tri, f.terrain, f.water, kTile, 0, 0, f.context, f.helper));
    ASSERT_EQ(p.count, 5);  // W, A1, X1, X2, A2
    // The water line lies halfway along both edges; the alpha-1 points two thirds of the way there.
    EXPECT_NEAR(f.helper.GetPosition(p.v[2]).v[2], 5.0f, 1e-4f);
    EXPECT_NEAR(f.helper.GetPosition(p.v[3]).v[0], 5.0f, 1e-4f);
    EXPECT_NEAR(f.helper.GetPosition(p.v[1]).v[2], 10.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(f.helper.GetPosition(p.v[4]).v[0], 10.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(f.helper.GetPosition(p.v[1]).v[1], 0.0f, 1e-4f);
    // In polygon order: the wet corner is a grid vertex (-1), then alpha one, two water line
    // points, and alpha one again.
    const float values[5] = {-1, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.Value(p.v[i]), values[i]) << i;
}

TEST(WaterClip, FullyWetRampGivesAPentagonWithTwoAlphaOneVertices)
{
    // No corner is dry, so only the alpha ramp cuts. From 0.5 to 2 it passes 1 at (1 - 0.5) / (2 -
    // 0.5) = 1/3 of the edge. Edge 1-3 has 2 at both ends and gets no vertex; corner 2 is outside
    // this triangle.
    Fixture f({-5, -5, -5, -5}, {0.5f, 2, 0, 2});
    const int32_t tri[3] = {0, 1, 3};
    sWaterPolygon p;
    ASSERT_TRUE(ClipWaterTriangle(p, tri, f.terrain, f.water, kTile, 0, 0, f.context, f.helper));
    ASSERT_EQ(p.count, 5);  // 0, on 0-1, 1, 3, on 3-0
    EXPECT_EQ(f.Value(p.v[1]), 1.0f);
    EXPECT_EQ(f.Value(p.v[4]), 1.0f);
    EXPECT_EQ(f.Value(p.v[0]), -1.0f);
    EXPECT_NEAR(f.helper.GetPosition(p.v[1]).v[2], 10.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(f.helper.GetPosition(p.v[4]).v[0], 10.0f / 3.0f, 1e-4f);
}

TEST(WaterClip, OneDryCornerAndTheDiagonalSwap)
{
    // Corner 3 dry: the first triangle (0, 1, 3) becomes a quadrilateral W1 W2 X2 X1.
    Fixture f({-5, -5, -5, 5}, {1, 1, 1, 1});
    const int32_t tri[3] = {0, 1, 3};
    sWaterPolygon p;
    ASSERT_TRUE(ClipWaterTriangle(p, tri, f.terrain, f.water, kTile, 0, 0, f.context, f.helper));
    ASSERT_EQ(p.count, 4);
    EXPECT_EQ(f.Value(p.v[2]), 0.0f);
    EXPECT_EQ(f.Value(p.v[3]), 0.0f);

    // The water line crosses the diagonal 1-3 and corners 0 and 2 are wet: split along 0-2.
    Fixture s({-5, -5, -5, 5}, {1, 1, 1, 1});
    sWaterPolygon a, b;
    bool swapped = false;
    // The dry corner 3 is an end of diagonal 1-3 and would cut both triangles. Split along 0-2, it
    // belongs to one of them only.
    EXPECT_TRUE(ChooseQuadDiagonal(s.terrain, s.water));
    EXPECT_TRUE(ClipWaterQuad(s.terrain, s.water, kTile, a, b, s.helper, 0, 0, s.context, swapped));
    EXPECT_TRUE(swapped);
    EXPECT_EQ(a.count, 4);  // (0, 2, 3) loses corner 3
    EXPECT_EQ(b.count, 3);  // (2, 0, 1) is all wet
}

TEST(WaterClip, EdgeCrossingForwardAndReversedPairs)
{
    Fixture f({-5, 5, 15, 15}, {1, 1, 1, 1});
    struct Case
    {
        int32_t a, b;
        float fraction;
    };
    // The fraction runs from a to b and is not clamped: 1-2 climbs from 5 to 15, so height 0 lies
    // at -5 / 10 = -0.5, before the edge begins. Reversing a pair gives one minus the fraction, as
    // 0.25 and 0.75 for corners 0 and 3. The pair (0, 0) has no height difference and must give 0.
    const Case cases[] = {{0, 1, 0.5f}, {1, 0, 0.5f}, {0, 0, 0.0f}, {1, 2, -0.5f}, {3, 0, 0.75f},
                         {0, 3, 0.25f}, {0, 2, 0.25f}, {2, 0, 0.75f}};
    for (const Case& c : cases)
    {
        float fraction = -9;
        EdgeCrossing(c.a, c.b, f.terrain, f.water, kTile, fraction);
        EXPECT_NEAR(fraction, c.fraction, 1e-5f) << c.a << "->" << c.b;
    }
    float fr = 0;
    const sWaterPos p = EdgeCrossing(0, 3, f.terrain, f.water, kTile, fr);
    EXPECT_NEAR(p.v[0], 2.5f, 1e-4f);
    EXPECT_NEAR(p.v[1], 0.0f, 1e-4f);
    // On the diagonal both ground axes advance: a quarter of the way is 2.5 in v[0] and in v[2].
    const sWaterPos q = EdgeCrossing(0, 2, f.terrain, f.water, kTile, fr);
    EXPECT_NEAR(q.v[0], 2.5f, 1e-4f);
    EXPECT_NEAR(q.v[2], 2.5f, 1e-4f);
}

TEST(WaterHelper, SharedEdgesFansAndNoCracksAcrossPatchBorders)
{
    sDeepWaterNeighbours none;
    cDeepOceanPatch left;
    left.ResetVertexBufferHelper(kClipGrid + 1, &none);
    cVertexBufferHelper& l = *left.GetHelper();
    sWaterPos p;
    p.v[0] = 25.0f;
    p.v[1] = 1.0f;
    p.v[2] = 80.0f;
    // The left patch's last column, x = 8, is the right patch's column x = 0. The positions 25 and
    // 47 are markers by which the right patch's vertices are recognised below.
    const int32_t down = l.AddEdgeVertex(kClipGrid, 2, kClipGrid, 3, p, 0, 0.0f, 0.5f);
    EXPECT_EQ(l.AddEdgeVertex(kClipGrid, 2, kClipGrid, 3, sWaterPos{}, 0, 0.0f, 0.5f), down);  // same slot: same vertex
    p.v[0] = 47.0f;
    l.AddEdgeVertex(kClipGrid, 5, kClipGrid, 4, p, 1, 1.0f, 0.3f);  // named from the lower end
    float value = 0;
    EXPECT_EQ(l.GetEdgeVertexValue(l.AddGridVertex(3, 4, p), value), 4 * (kClipGrid + 1) + 3);

    sDeepWaterNeighbours n;
    // Entry 3 is the neighbour consulted for edges on the x = 0 border.
    n.p[3] = &left;
    cDeepOceanPatch right;
    right.ResetVertexBufferHelper(kClipGrid + 1, &n);
    cVertexBufferHelper& r = *right.GetHelper();
    sWaterPos other;
    other.v[0] = 999.0f;
    const struct
    {
        int32_t y1, y2, d;
        float expectY;
    } cases[] = {{2, 3, 0, 25.0f}, {3, 2, 0, 25.0f}, {4, 5, 1, 47.0f}, {5, 4, 1, 47.0f}, {6, 7, 0, 999.0f}};
    // Each call offers the position 999. Where the left patch has a vertex on the same edge and
    // slot, its position wins, whichever end is named first; otherwise a crack would open. The
    // left patch has nothing on edge 6-7, so 999 stays.
    for (const auto& c : cases)
    {
        const int32_t v = r.AddEdgeVertex(0, c.y1, 0, c.y2, other, c.d, 0.0f, 0.5f);
        EXPECT_EQ(r.GetPosition(v).v[0], c.expectY) << c.y1 << "->" << c.y2;
    }

    const int32_t hexagon[6] = {0, 1, 2, 3, 4, 5};
    r.AddPolygon(hexagon, 6);
    ASSERT_EQ(r.GetIndexCount(), 12);
    // A polygon of n corners becomes a fan of n - 2 triangles around its first corner, here 4 x 3
    // = 12 indices. The other two corners of each triangle are swapped, which reverses the winding
    // of the polygon.
    const int16_t expect[12] = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 5, 4};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r.GetIndices()[size_t(i)], expect[i]) << i;
}

TEST(WaterHelper, TheSharedStripOfAnAllWaterPatch)
{
    const std::vector<uint16_t> s = cDeepWaterPatch::BuildStripIndices(kClipGrid);
    // Each of the 8 rows takes 2 x 9 = 18 indices and each of the 7 turns one more: 144 + 7 = 151.
    ASSERT_EQ(s.size(), 151u);
    const uint16_t head[] = {0, 9, 1, 10};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(s[i], head[i]);
    // Row 0 ends with 8, 17 and row 1 starts with 17, 26 going left. The extra 17 makes triangles
    // without area and shifts the next row by an odd number of indices, which keeps the winding
    // the same although the direction turns.
    const uint16_t turn[] = {8, 17, 17, 17, 26, 16, 25};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(s[16 + i], turn[i]) << i;
    EXPECT_EQ(s.back(), 72);  // the last row runs right to left
    EXPECT_TRUE(cDeepWaterPatch::BuildStripIndices(0).empty());
}

TEST(WaterHelper, RiverValuesOfEdgeVerticesAreInterpolated)
{
    cRiverVertHeap heap;
    const uint32_t a = heap.Add(), b = heap.Add();
    // Capacity grows by whole blocks, so two records already take a full one.
    EXPECT_EQ(heap.GetCapacity(), cRiverVertHeap::kGrowBy);
    heap.Get(a)->u[2] = 1.0f;
    heap.Get(a)->alphaFactor[2] = 1.0f;
    heap.Get(b)->u[2] = 3.0f;
    heap.Get(b)->foam[2] = 0.5f;
    std::vector<uint32_t> grid((kClipGrid + 1) * (kClipGrid + 1), cRiverVertHeap::kNone);
    grid[0] = a;
    grid[1] = b;
    // The last argument selects element 2 of the record arrays, the one filled above. Grid corners
    // (0,0) and (1,0) refer to records a and b; the others hold kNone.
    cDeepRiverPatchTerrainIntersectionData river(&heap, grid.data(), kClipGrid + 1, 2);
    sDeepWaterNeighbours none;
    cVertexBufferHelper helper(kClipGrid + 1, &none);
    helper.Init();
    helper.SetIntersectionData(&river);
    // A quarter of the way from a to b: alpha factor 1 to 0 gives 0.75, foam 0 to 0.5 gives 0.125,
    // u 1 to 3 gives 1.5.
    const int32_t v = helper.AddEdgeVertex(0, 0, 1, 0, sWaterPos{}, 0, 0.0f, 0.25f);
    const float* e = river.GetEntry(helper.GetIntersectionIndex(v));
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e[0], 0.75f);   // alpha factor
    EXPECT_FLOAT_EQ(e[1], 0.125f);  // foam
    EXPECT_FLOAT_EQ(e[2], 1.5f);    // u
    EXPECT_EQ(river.GetEntry(1), nullptr);
    // Only edge vertices have an intersection entry; a grid vertex reports 0xFFFF instead of an
    // index.
    EXPECT_EQ(helper.GetIntersectionIndex(helper.AddGridVertex(2, 2, sWaterPos{})), 0xFFFF);

    // After a reset numbering restarts at 0, and number 1 is invalid again until a second record
    // is added.
    heap.Reset();
    EXPECT_EQ(heap.Add(), 0u);
    EXPECT_EQ(heap.Get(0)->u[2], 0.0f);  // a reused record is zeroed
    EXPECT_EQ(heap.Get(1), nullptr);
}
