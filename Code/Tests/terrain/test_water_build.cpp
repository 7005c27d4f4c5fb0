// The deep water build of a grid and the water patches it draws: maps built in
// code with a coast, a sea and a river, on the null back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "TerrainFixture.h"
#include "core/ByteStream.h"
#include "terrain/ter_DeepWaterBuild.h"
#include "terrain/ter_DeepWaterPatch.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_RiverVertices.h"
#include "terrain/ter_River.h"
#include "terrain/ter_TerrainWater.h"

namespace
{
constexpr uint16_t kLand = 1u << 0, kShallow = 1u << 7, kDeep = 1u << 8;

class WaterTest : public TerrainTest
{
protected:
    void TearDown() override
    {
        cTerrainWater::s_fFixedTime = -1.0f;
        TerrainTest::TearDown();
    }

    // 32 x 32 tiles: land in the west rising away from the sea, a coast along
    // column 20 (wavy), deep sea east of it; with bRiver a channel of deep water
    // along row 12 from column 4 into the sea.
    cKingdomMap* MakeCoast(bool bRiver)
    {
        cKingdomMap* map = MakeMap(32, [](int32_t x, int32_t) { return x < 20 ? 1.0f + 0.2f * float(20 - x) : -4.0f; });
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
            {
                const int32_t coast = 20 + (y % 5 == 0 ? 1 : 0);
                const bool channel = bRiver && x >= 4 && x < coast && (y == 12 || y == 13);
                cMapTile& t = map->GetTileMap().GetTile(x, y);
                if (x >= coast || channel)
                {
                    t.usedLayers = kDeep;
                    map->SetTileElevation(x, y, channel ? -1.0f : -4.0f);
                }
                else
                    t.usedLayers = kLand;
            }
        return map;
    }

    static void AddRiver(cTerrainPatchGrid& grid)
    {
        cRiver* river = grid.GetRiver(grid.AddRiver());
        ASSERT_NE(river, nullptr);
        river->m_fWidth = 4.0f;
        // Along the channel's middle (world x = column x 3, y = row x 3).
        river->AppendSegment({9.0f, 39.0f}, {6.0f, 0.0f});
        river->AppendSegment({66.0f, 39.0f}, {6.0f, 0.0f});
    }
};

// Every vertex on a border between two patches of the same kind has the same
// position in both; the vertices on the border in one are found in the other.
void ExpectNoCracks(const cDeepWaterRecord& rec, int32_t n, float borderStep, bool rivers)
{
    using Key = std::tuple<float, float, float>;
    int32_t shared = 0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
        {
            const auto& a = rec.m_Patches[size_t(r * n + c)];
            for (int d = 0; d < 2; ++d)
            {
                const int32_t c2 = c + (d == 0), r2 = r + (d == 1);
                if (c2 >= n || r2 >= n)
                    continue;
                const auto& b = rec.m_Patches[size_t(r2 * n + c2)];
                auto border = [&](const sDeepWaterPatchRecord& p) {
                    std::set<Key> out;
                    // Columns run along the renderer's z (component 2), rows along x (0).
                    const float at = d == 0 ? float(c2) * borderStep : float(r2) * borderStep;
                    for (size_t i = 0; i < p.positions.size(); ++i)
                    {
                        const sWaterPos& q = p.positions[i];
                        if (q.v[d == 0 ? 2 : 0] == at)
                            out.insert({q.v[0], q.v[1], q.v[2]});
                    }
                    return out;
                };
                std::vector<std::pair<const sDeepWaterPatchRecord*, const sDeepWaterPatchRecord*>> pairs;
                if (!rivers && a.hasOcean && b.hasOcean)
                    pairs.push_back({&a.ocean, &b.ocean});
                if (rivers && !a.rivers.empty() && !b.rivers.empty())
                    pairs.push_back({&a.rivers[0].patch, &b.rivers[0].patch});
                for (auto [pa, pb] : pairs)
                {
                    const std::set<Key> ea = border(*pa), eb = border(*pb);
                    EXPECT_EQ(ea, eb) << "patch " << c << "," << r << " towards " << c2 << "," << r2;
                    shared += int32_t(ea.size());
                }
            }
        }
    EXPECT_GT(shared, 0);
}
}  // namespace

TEST_F(WaterTest, AllSeaMapGivesFullOceanPatchesDrawnWithTheSharedStrip)
{
    cKingdomMap* map = MakeFlatMap(16);
    for (int32_t i = 0; i < 256; ++i)
        map->GetTileMap().GetTileAt(i).usedLayers = kDeep;
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    ASSERT_TRUE(grid.Build(m_pScene.get(), 2, map, nullptr));
    const cDeepWaterRecord& rec = grid.GetDeepWater();
    ASSERT_EQ(rec.m_Patches.size(), 4u);
    EXPECT_EQ(rec.m_SharedIndices.size(), 151u);
    EXPECT_EQ(GetWaterParameterInt(rec, WP_MAX_TILE_DIST), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        const sTerrainPatchDeepWater& p = rec.m_Patches[size_t(i)];
        EXPECT_TRUE(p.hasOcean);
        EXPECT_TRUE(p.ocean.full);
        EXPECT_EQ(p.ocean.positions.size(), 81u);
        EXPECT_TRUE(p.ocean.indices.empty());
        EXPECT_TRUE(p.rivers.empty());
        const cDeepWaterPatch* ocean = grid.GetWater().GetDeepOceanPatch(i);
        ASSERT_NE(ocean, nullptr);
        EXPECT_TRUE(ocean->IsFull());
    }
    EXPECT_EQ(cDeepWaterPatch::GetSharedIndexCount(), 151);

    // Drawn as one strip of 149 triangles per patch, in the fixed-function layout.
    cTerrainWater::s_fFixedTime = 0.0f;
    LookAt(grid, {24, 80, -30}, {24, 0, 24});
    m_pRec->draws.clear();
    ASSERT_TRUE(DrawFrame(grid));
    int32_t strips = 0;
    for (const auto& d : m_pRec->draws)
        if (d.fvf == kDeepWaterFVF)
        {
            EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
            EXPECT_EQ(d.primitiveCount, 149u);
            ++strips;
        }
    EXPECT_EQ(strips, grid.GetVisibleCount());
    EXPECT_GT(strips, 0);
}

TEST_F(WaterTest, CoastPatchesAreCutAtTheWaterLineWithoutCracksOnTheirBorders)
{
    cKingdomMap* map = MakeCoast(false);
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    ASSERT_TRUE(grid.Build(m_pScene.get(), 4, map, nullptr));
    const cDeepWaterRecord& rec = grid.GetDeepWater();
    ASSERT_EQ(rec.m_Patches.size(), 16u);
    // Column 0 is all land beyond the reach of the growing water: no ocean.
    EXPECT_FALSE(rec.m_Patches[0].hasOcean);
    // Column 2 holds the coast: partial ocean patches with their own triangles,
    // some vertices on the water line (alpha 0), the sea side opaque.
    int32_t cut = 0, opaque = 0;
    for (int32_t r = 0; r < 4; ++r)
    {
        const sTerrainPatchDeepWater& p = rec.m_Patches[size_t(r * 4 + 2)];
        ASSERT_TRUE(p.hasOcean);
        EXPECT_FALSE(p.ocean.full);
        EXPECT_GT(p.ocean.indices.size(), 0u);
        EXPECT_EQ(p.ocean.indices.size() % 3, 0u);
        for (uint16_t i : p.ocean.indices)
            EXPECT_LT(i, p.ocean.positions.size());
        for (uint8_t a : p.ocean.alphas)
            (a == 0 ? cut : opaque) += a == 0 || a == 255;
    }
    EXPECT_GT(cut, 0);
    EXPECT_GT(opaque, 0);
    // Column 3 is open sea: full.
    EXPECT_TRUE(rec.m_Patches[3].ocean.full);
    ExpectNoCracks(rec, 4, 8 * 3.0f, false);
}

TEST_F(WaterTest, RiverChannelGetsRiverPatchesWithTextureCoordinatesAndNoCracks)
{
    cKingdomMap* map = MakeCoast(true);
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    AddRiver(grid);
    // The rivers belong to the record the build computes into.
    ASSERT_TRUE(grid.BuildDeepWaterGeometry(true));
    const cDeepWaterRecord& rec = grid.GetDeepWater();
    ASSERT_EQ(rec.m_Patches.size(), 16u);
    int32_t riverPatches = 0;
    for (int32_t c = 0; c < 3; ++c)
    {
        const sTerrainPatchDeepWater& p = rec.m_Patches[size_t(1 * 4 + c)];
        ASSERT_EQ(p.rivers.size(), 1u) << "column " << c;
        const sDeepWaterPatchRecord& rp = p.rivers[0].patch;
        EXPECT_EQ(p.rivers[0].river, 0u);
        ASSERT_GT(rp.indices.size(), 0u);
        ASSERT_EQ(rp.u.size(), rp.positions.size());
        ASSERT_EQ(rp.foam.size(), rp.positions.size());
        const float umin = *std::min_element(rp.u.begin(), rp.u.end());
        const float vmin = *std::min_element(rp.v.begin(), rp.v.end());
        EXPECT_GE(umin, 0.0f);
        EXPECT_LT(umin, 1.0f);
        EXPECT_GE(vmin, 0.0f);
        EXPECT_LT(vmin, 1.0f);
        ++riverPatches;
    }
    EXPECT_EQ(riverPatches, 3);
    // The rows the river does not reach have none.
    EXPECT_TRUE(rec.m_Patches[size_t(3 * 4 + 0)].rivers.empty());
    ExpectNoCracks(rec, 4, 8 * 3.0f, true);

    // Saved and read back, the record is written again byte for byte.
    cByteWriter first;
    grid.WriteRivers(first, 4);
    cTerrainPatchGrid other;
    cByteReader in(first.Data(), first.Size());
    ASSERT_TRUE(other.ReadRivers(in, 4));
    EXPECT_TRUE(other.IsDeepWaterPresent());
    cByteWriter second;
    other.WriteRivers(second, 4);
    EXPECT_EQ(first.Buffer(), second.Buffer());
}

TEST_F(WaterTest, StoredRecordIsDrawnWithoutComputingAgain)
{
    cKingdomMap* map = MakeCoast(false);
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    ASSERT_TRUE(grid.Build(m_pScene.get(), 4, map, nullptr));
    cByteWriter saved;
    grid.WriteRivers(saved, 4);
    // Another map of other tiles, given the stored record: its patches are the
    // stored ones.
    cKingdomMap* flat = MakeFlatMap(32);
    struct Reader : IPostTerrainPatchCallback
    {
        cTerrainPatchGrid* grid;
        const std::vector<uint8_t>* bytes;
        void PostTerrainPatch() override
        {
            cByteReader in(bytes->data(), bytes->size());
            EXPECT_TRUE(grid->ReadRivers(in, 4));
        }
    } reader;
    reader.grid = &flat->GetTerrainPatchGrid();
    reader.bytes = &saved.Buffer();
    ASSERT_TRUE(flat->GetTerrainPatchGrid().Build(m_pScene.get(), 4, flat, &reader));
    EXPECT_TRUE(flat->GetTerrainPatchGrid().GetWater().GetDeepOceanPatch(3) != nullptr);
    EXPECT_EQ(flat->GetTerrainPatchGrid().GetDeepWater().m_Patches[2].ocean.positions.size(),
              grid.GetDeepWater().m_Patches[2].ocean.positions.size());
}

TEST_F(WaterTest, ShallowTilesGetQuadsOnTheGroundWithAtlasAndPatchCoordinates)
{
    cKingdomMap* map = MakeMap(16, [](int32_t x, int32_t y) { return 0.1f * float(x + y); });
    // Block (0, 0): every tile shallow; block (1, 0): one tile of both water layers.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            map->GetTileMap().GetTile(x, y).usedLayers = kShallow;
    map->GetTileMap().GetTile(9, 2).usedLayers = kShallow | kDeep;
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    ASSERT_TRUE(grid.Build(m_pScene.get(), 2, map, nullptr));
    EXPECT_EQ(grid.GetWater().GetShallowWaterPatch(1), nullptr);
    cShallowWaterPatch* p = grid.GetWater().GetShallowWaterPatch(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetTileCount(), 64);
    std::vector<sShallowWaterVertex> v(256);
    std::vector<uint16_t> idx(384);
    p->WriteVertices(v.data(), idx.data());
    // The far corner of the block has patch coordinates (1, 1) and lies on the ground.
    const sShallowWaterVertex& last = v[255];
    EXPECT_FLOAT_EQ(last.u1, 1.0f);
    EXPECT_FLOAT_EQ(last.v1, 1.0f);
    D3DXVECTOR3 ground;
    grid.GetPatch(0, 0)->GetVertexPosition(ground, 8, 8);
    EXPECT_FLOAT_EQ(last.y, ground.y);
    EXPECT_EQ((std::vector<uint16_t>(idx.begin(), idx.begin() + 12)),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
    // The shallow patch belongs to its terrain patch; a block of water layers
    // only is not drawn as ground.
    EXPECT_EQ(grid.GetPatch(0, 0)->GetShallowWaterPatch(), p);
    EXPECT_EQ(grid.GetPatch(0, 0)->m_bAllWater, 1);
    EXPECT_EQ(grid.GetPatch(1, 0)->m_bAllWater, 0);

    // Refreshing an edited rectangle rebuilds the ground, not the shallow water.
    map->GetTileMap().GetTile(9, 9).usedLayers = kShallow;
    grid.SetDirtyRect(8, 8, 10, 10);
    grid.Invalidate();
    LookAt(grid, {24, 200, 24}, {24, 0, 24});
    ASSERT_TRUE(DrawFrame(grid));
    EXPECT_EQ(grid.GetWater().GetShallowWaterPatch(3), nullptr);
    EXPECT_EQ(grid.GetWater().GetShallowWaterPatch(0), p);
}

namespace
{
D3DMATRIX TextureTransform(DWORD stage)
{
    D3DMATRIX m{};
    g_pRenderStateManager->GetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &m);
    return m;
}
}  // namespace

TEST_F(WaterTest, PassesDrawAfterTheGroundWithTheirFixedFunctionStatesAtTimeZero)
{
    cKingdomMap* map = MakeCoast(true);
    for (int32_t y = 0; y < 32; ++y)
        map->GetTileMap().GetTile(18, y).usedLayers = kShallow;
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    ASSERT_TRUE(grid.Build(m_pScene.get(), 4, map, nullptr));
    // A river added in the editor: the next draw builds the water again.
    AddRiver(grid);
    grid.RequestWaterRebuild();
    cTerrainWater::s_fFixedTime = 0.0f;
    LookAt(grid, {48, 120, -40}, {48, 0, 48});
    m_pRec->calls.clear();
    grid.GetWater().m_Stats = {};
    ASSERT_TRUE(DrawFrame(grid));
    const cTerrainWater::Stats& stats = grid.GetWater().m_Stats;
    EXPECT_GT(stats.shallowDraws, 0);
    EXPECT_GT(stats.oceanDraws, 0);
    EXPECT_GT(stats.riverDraws, 0);

    // The ground, then the shallow water (blended, z-biased, alpha-tested, its
    // second stage added), then the ocean (texture factor level 0: the pulse is
    // 0.5 at time 0; its second stage blended by the factor's alpha), then the
    // rivers (the second stage blended by the texture's alpha).
    const long ground = Find("SetVertexShader(0x00000292)");
    const long shallow = Find("SetVertexShader(0x00000212)", ground);
    const long ocean = Find("SetRenderState(60,0)", shallow);
    const long oceanDraw = Find("SetVertexShader(0x00000242)", ocean);
    const long river = Find("SetTextureStageState(1,1,13)", oceanDraw);
    ASSERT_GE(ground, 0);
    ASSERT_GT(shallow, ground);
    ASSERT_GT(ocean, shallow);
    ASSERT_GT(oceanDraw, ocean);
    ASSERT_GT(river, oceanDraw);
    for (const char* state : {"SetRenderState(47,1)", "SetRenderState(27,1)", "SetRenderState(19,5)",
                              "SetRenderState(20,6)", "SetRenderState(15,1)", "SetTextureStageState(1,1,7)"})
    {
        const long at = Find(state, ground);
        EXPECT_GT(at, ground) << state;
        EXPECT_LT(at, shallow) << state;
    }
    const long factorBlend = Find("SetTextureStageState(1,1,14)", ocean);
    EXPECT_GT(factorBlend, ocean);
    EXPECT_LT(factorBlend, oceanDraw);
    EXPECT_GT(Find("DrawIndexedPrimitive(", river), river);

    // Each pass by itself: the texture offsets it leaves at time 0.
    LookAt(grid, {48, 120, -40}, {48, 0, 48});
    m_pDev->BeginScene();
    grid.GetWater().RenderShallowWater(grid, 0.0f);
    D3DMATRIX m = TextureTransform(1);
    EXPECT_FLOAT_EQ(m.m[2][0], 1.0f);  // (cos 0, sin 0)
    EXPECT_FLOAT_EQ(m.m[2][1], 0.0f);
    // The ocean's pulse turned from phase 0 to 1 in the frame above (B = 0.5)
    // and summed to A = 0.5; a pass at the same time starts from the same
    // pulse state and leaves the same offsets, so frames between two steps of
    // the water's clock are alike: the second layer stands half a texture off
    // plus the drift of A; the first layer has not moved.
    for (int pass = 0; pass < 2; ++pass)
    {
        grid.GetWater().RenderOcean(grid, 0.0f);
        m = TextureTransform(1);
        EXPECT_FLOAT_EQ(m.m[2][0], -(0.0105f * 0.0003f * 0.5f + 0.5f)) << pass;
        EXPECT_FLOAT_EQ(m.m[2][1], -(0.0056f * 0.0003f * 0.5f)) << pass;
        m = TextureTransform(0);
        EXPECT_FLOAT_EQ(m.m[2][0], 0.0f);
        EXPECT_FLOAT_EQ(m.m[2][1], 0.0f);
    }
    // A later time moves the pulse on from there: A grows by the pulse at
    // that time, B stays (the phase stays 1).
    const float a = 0.5f + OceanPulse(0.1f);
    grid.GetWater().RenderOcean(grid, 0.1f);
    m = TextureTransform(1);
    EXPECT_FLOAT_EQ(m.m[2][0], -(0.0105f * 0.0003f * a + 0.5f + 0.0105f * 0.1f));
    EXPECT_FLOAT_EQ(m.m[2][1], -(0.0056f * 0.0003f * a + 0.0056f * 0.1f));
    // The river scrolls by its speed times the time: nothing yet.
    grid.GetWater().RenderRivers(grid, 0.0f);
    m = TextureTransform(1);
    EXPECT_FLOAT_EQ(m.m[2][1], 0.0f);
    // Half a second later the first river layer has moved by speed x 0.5.
    grid.GetWater().RenderRivers(grid, 0.5f);
    m = TextureTransform(0);
    EXPECT_FLOAT_EQ(m.m[2][1], 0.5f);
    m = TextureTransform(1);
    EXPECT_FLOAT_EQ(m.m[2][1], 0.4f);
    m_pDev->EndScene();
}

TEST_F(WaterTest, OceanAndRiverPatchesAreTheirOwnKinds)
{
    const int32_t before = cDeepWaterPatch::GetInstanceCount();
    {
        cDeepOceanPatch ocean;
        cDeepRiverPatch river(2);
        EXPECT_EQ(before + 2, cDeepWaterPatch::GetInstanceCount());
        EXPECT_FALSE(ocean.IsRiver());
        EXPECT_TRUE(river.IsRiver());
        EXPECT_EQ(2, river.m_iRiverIndex);
        // Only a river has intersection entries for the quad pass.
        cRiverVertHeap heap;
        std::vector<uint32_t> grid(81, cRiverVertHeap::kNone);
        EXPECT_EQ(nullptr, ocean.CreateIntersectionData(&heap, grid.data(), 9));
        cDeepRiverPatchTerrainIntersectionData* data = river.CreateIntersectionData(&heap, grid.data(), 9);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(0, data->GetCount());
        river.ReleaseIntersectionData(data);
        EXPECT_FALSE(ocean.Lock()) << "no vertex buffer yet";

        // A partial triangle: the fixed-function layout for the ocean, the river
        // shader's layout (its vertex size and format) for the river.
        sDeepWaterPatchRecord rec;
        rec.positions = {{{0, 1, 0}}, {{3, 2, 0}}, {{0, 3, 3}}};
        rec.indices = {0, 1, 2};
        rec.alphas = {255, 128, 0};
        rec.u = rec.v = rec.foam = {0.0f, 0.5f, 1.0f};
        ASSERT_TRUE(ocean.CreateBuffers(rec, 24.0f, 24.0f, 3.0f, 3.0f));
        EXPECT_EQ(3, ocean.GetVertexCount());
        EXPECT_EQ(3, ocean.GetIndexCount());
        EXPECT_EQ(DWORD(0x242), ocean.GetVertexFormat());
        EXPECT_EQ(32u, ocean.GetVertexSize());
        EXPECT_FALSE(ocean.IsUsingShader());
        EXPECT_FLOAT_EQ(2.0f, ocean.m_fWaterHeight);
        sDeepWaterShaderLayout layout;
        layout.vertexSize = 52;
        layout.handle = 7;
        river.m_fSpeed = 0.25f;
        ASSERT_TRUE(river.CreateBuffers(rec, 0.0f, 0.0f, 3.0f, 3.0f, layout));
        EXPECT_TRUE(river.IsUsingShader());
        EXPECT_EQ(DWORD(7), river.GetVertexFormat());
        EXPECT_EQ(52u, river.GetVertexSize());
        // Nested locks of the buffer.
        EXPECT_TRUE(river.Lock());
        EXPECT_TRUE(river.Lock());
        river.Unlock();
        river.Unlock();
    }
    EXPECT_EQ(before, cDeepWaterPatch::GetInstanceCount());

    // Texture coordinates start within the first repeat.
    struct Case
    {
        std::vector<float> u, v, wantU, wantV;
    };
    const Case cases[] = {
        {{2.5f, 3.25f, 2.75f}, {-1.5f, -0.25f}, {0.5f, 1.25f, 0.75f}, {0.5f, 1.75f}},
        {{0.25f}, {}, {0.25f}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> u = c.u, v = c.v;
        cDeepRiverPatch::NormalizeTextureCoordinates(u, v);
        EXPECT_EQ(c.wantU, u);
        EXPECT_EQ(c.wantV, v);
    }
}
