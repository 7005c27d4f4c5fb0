// The patch grid over a map: build limits, vertex heights at the map's edges,
// normals across patch borders, the refresh of an edited rectangle, raised
// boxes on combat maps, the shared index buffer, and the client objects the
// map lists on its patches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TerrainFixture.h"
#include "client/cClientObjectList.h"
#include "maps/cTileRenderMap.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"

namespace
{
D3DXVECTOR3 Position(const cTerrainPatch* p, int32_t x, int32_t y)
{
    D3DXVECTOR3 v;
    p->GetVertexPosition(v, x, y);
    return v;
}

D3DXVECTOR3 Normal(const cTerrainPatch* p, int32_t x, int32_t y)
{
    D3DXVECTOR3 v;
    p->GetVertexNormal(v, x, y);
    return v;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
}

TEST_F(TerrainTest, BuildAcceptsOnlySquareMapsOfEightTilesPerPatch)
{
    struct Case
    {
        int32_t width, height, n;
        bool ok;
    } cases[] = {
        {16, 16, 2, true},   {64, 64, 8, true},  {512, 512, 64, true}, {64, 64, 3, false},
        {64, 64, 4, false},  {64, 64, 16, false}, {8, 8, 1, false},    {64, 32, 8, false},
        {64, 64, 0, false},  {64, 64, -8, false}, {64, 64, 128, false},
    };
    for (const Case& c : cases)
    {
        cKingdomMap map;
        map.SetTileSize(3.0f, 3.0f);
        ASSERT_TRUE(map.CreateTileMap(c.width, c.height));
        cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
        EXPECT_EQ(map.BuildTerrainPatches(c.n), c.ok) << c.width << "x" << c.height << " n=" << c.n;
        EXPECT_EQ(grid.GetPatchCount(), c.ok ? c.n * c.n : 0);
        if (c.ok)
        {
            EXPECT_NE(grid.GetPatch(c.n - 1, c.n - 1), nullptr);
            EXPECT_EQ(grid.GetPatch(c.n, 0), nullptr);
            EXPECT_EQ(grid.GetPatch(0, -1), nullptr);
            EXPECT_EQ(grid.GetTrianglesPerPatch(), 128);
        }
    }
}

TEST_F(TerrainTest, GridWithoutOwnerOrSceneIsRefused)
{
    cKingdomMap* map = MakeFlatMap(16);
    cTerrainPatchGrid loose;
    EXPECT_FALSE(loose.Build(m_pScene.get(), 2, map, nullptr));
    EXPECT_FALSE(map->GetTerrainPatchGrid().Build(nullptr, 2, map, nullptr));
}

TEST_F(TerrainTest, EdgeVerticesAverageTheTilesThatExist)
{
    // Elevation 10 x + y: every vertex is the mean of up to four tiles.
    cKingdomMap* map = MakeMap(16, [](int32_t x, int32_t y) { return 10 * x + y; });
    ASSERT_TRUE(map->BuildTerrainPatches(2));
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    struct Case
    {
        int32_t vx, vy;  // map vertex
        float height;
    } cases[] = {
        {0, 0, 0.0f},                                     // one tile
        {16, 16, 165.0f},                                 // one tile (15, 15)
        {16, 0, 150.0f},                                  // one tile (15, 0)
        {0, 5, (4 + 5) / 2.0f},                           // two tiles on the left edge
        {8, 16, (70 + 15 + 80 + 15) / 2.0f},              // two tiles on the bottom edge
        {8, 8, (80 + 8 + 70 + 8 + 70 + 7 + 80 + 7) / 4.0f},  // four tiles at the patch corner
    };
    for (const Case& c : cases)
    {
        // Every patch that holds the vertex has the same height there, at
        // world (y, x) = (3 vy, 3 vx).
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t col = 0; col < 2; ++col)
            {
                const int32_t lx = c.vx - 8 * col, ly = c.vy - 8 * r;
                if (lx < 0 || ly < 0 || lx > 8 || ly > 8)
                    continue;
                const D3DXVECTOR3 v = Position(grid.GetPatch(col, r), lx, ly);
                EXPECT_FLOAT_EQ(v.y, c.height) << c.vx << "," << c.vy << " in patch " << col << "," << r;
                EXPECT_FLOAT_EQ(v.x, 3.0f * float(c.vy));
                EXPECT_FLOAT_EQ(v.z, 3.0f * float(c.vx));
            }
    }
}

TEST_F(TerrainTest, NormalsUseTheQuadsOfNeighbourPatchesAndAreStitched)
{
    // A bumpy map: the normal of every vertex is the normalised sum of the face
    // normals of the up to four quads around it, whichever patch holds them.
    auto height = [](int32_t x, int32_t y) { return (x * 7 + y * 13) % 5 + (x == 8 ? 6 : 0); };
    cKingdomMap* map = MakeMap(16, height);
    ASSERT_TRUE(map->BuildTerrainPatches(2));
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();

    auto vertex = [&](int32_t x, int32_t y) {
        return D3DXVECTOR3(3.0f * float(y), map->GetVertexElevation(x, y), 3.0f * float(x));
    };
    auto face = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= 16 || y >= 16)
            return D3DXVECTOR3(0, 0, 0);
        D3DXVECTOR3 p = vertex(x, y), a = vertex(x + 1, y), b = vertex(x, y + 1), n;
        D3DXVECTOR3 u = a - p, v = b - p;
        D3DXVec3Cross(&n, &u, &v);
        return n;
    };
    auto expected = [&](int32_t x, int32_t y) {
        D3DXVECTOR3 s = face(x, y) + face(x - 1, y) + face(x, y - 1) + face(x - 1, y - 1), n;
        D3DXVec3Normalize(&n, &s);
        return n;
    };
    // Tiles on both sides of the patch border, and the first patch column.
    const int32_t tiles[][2] = {{8, 3}, {7, 3}, {8, 8}, {3, 8}, {0, 4}, {9, 0}, {15, 15}};
    for (const auto& t : tiles)
    {
        const cTerrainPatch* p = grid.GetPatch(t[0] / 8, t[1] / 8);
        ExpectNear(Normal(p, t[0] % 8, t[1] % 8), expected(t[0], t[1]), "vertex normal");
    }
    // Stitching: the last column and row of a patch repeat its neighbours' first.
    for (int32_t k = 0; k <= 8; ++k)
    {
        ExpectNear(Normal(grid.GetPatch(0, 0), 8, k), Normal(grid.GetPatch(1, 0), 0, k), "right seam");
        ExpectNear(Normal(grid.GetPatch(0, 0), k, 8), Normal(grid.GetPatch(0, 1), k, 0), "lower seam");
        // The map's last vertex column and row copy the ones before them.
        ExpectNear(Normal(grid.GetPatch(1, 0), 8, k), Normal(grid.GetPatch(1, 0), 7, k), "map edge column");
        ExpectNear(Normal(grid.GetPatch(0, 1), k, 8), Normal(grid.GetPatch(0, 1), k, 7), "map edge row");
    }
    ExpectNear(Normal(grid.GetPatch(0, 0), 8, 8), Normal(grid.GetPatch(1, 1), 0, 0), "diagonal");
}

TEST_F(TerrainTest, AnEditedRectangleIsRebuiltAtTheNextDraw)
{
    cKingdomMap* map = MakeFlatMap(16);
    ASSERT_TRUE(map->BuildTerrainPatches(2));
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    const float oldTop = grid.GetPatch(1, 1)->m_Box[2][1];

    // Tile (8, 8) rises: its four corners sit in all four patches.
    map->SetTileElevation(8, 8, 40.0f);
    grid.SetDirtyRect(7, 7, 9, 9);
    EXPECT_EQ(Position(grid.GetPatch(1, 1), 0, 0).y, 0.0f) << "nothing changes before the draw";
    grid.Invalidate();
    EXPECT_TRUE(grid.GetFlags() & TPG_DIRTY);
    LookAt(grid, {24, 200, 24}, {24, 0, 24});
    ASSERT_TRUE(DrawFrame(grid));
    EXPECT_FALSE(grid.GetFlags() & TPG_DIRTY);

    EXPECT_FLOAT_EQ(Position(grid.GetPatch(1, 1), 0, 0).y, 10.0f);
    EXPECT_FLOAT_EQ(Position(grid.GetPatch(0, 0), 8, 8).y, 10.0f) << "stitched position";
    EXPECT_FLOAT_EQ(Position(grid.GetPatch(1, 0), 0, 8).y, 10.0f);
    EXPECT_FLOAT_EQ(Position(grid.GetPatch(1, 1), 1, 1).y, 10.0f);
    EXPECT_GT(grid.GetPatch(1, 1)->m_Box[2][1], oldTop) << "the box follows";
    // The normal of the raised vertex's neighbour tilts away from the hill.
    EXPECT_LT(Normal(grid.GetPatch(0, 1), 7, 0).y, 0.99f);
    // So does the one beside the far corners of the raised tile.
    EXPECT_LT(Normal(grid.GetPatch(1, 1), 2, 1).y, 0.99f);
    ExpectNear(Normal(grid.GetPatch(0, 1), 8, 1), Normal(grid.GetPatch(1, 1), 0, 1), "seam after the edit");
}

TEST_F(TerrainTest, CombatMapBoxesAreRaisedByTheirWidth)
{
    auto hill = [](int32_t x, int32_t y) { return x + y; };
    cKingdomMap* kingdom = MakeMap(16, hill);
    cCombatMap* combat = MakeMap<cCombatMap>(16, hill);
    ASSERT_TRUE(kingdom->BuildTerrainPatches(2));
    ASSERT_TRUE(combat->BuildTerrainPatches(2));
    const cTerrainPatch* k = kingdom->GetTerrainPatchGrid().GetPatch(1, 0);
    const cTerrainPatch* c = combat->GetTerrainPatchGrid().GetPatch(1, 0);
    EXPECT_TRUE(combat->GetTerrainPatchGrid().IsCombatMap());
    // Corner 2 holds (min x, max y, min z); x spans 8 tiles of 3 units.
    EXPECT_FLOAT_EQ(c->m_Box[2][1], k->m_Box[2][1] + 24.0f);
    EXPECT_FLOAT_EQ(c->m_Box[0][1], k->m_Box[0][1]);
    EXPECT_FLOAT_EQ(k->m_Box[2][0], 0.0f);
    EXPECT_FLOAT_EQ(k->m_Box[0][0], 24.0f);
    EXPECT_FLOAT_EQ(k->m_Box[0][2], 24.0f);
    EXPECT_FLOAT_EQ(k->m_Box[4][2], 48.0f);
}

TEST_F(TerrainTest, AllPatchesShareOneStripIndexBuffer)
{
    uint16_t strips[144];
    cTerrainPatchGrid::WriteStripIndices(strips);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c)
        {
            EXPECT_EQ(strips[18 * r + 2 * c], r * 9 + c);
            EXPECT_EQ(strips[18 * r + 2 * c + 1], (r + 1) * 9 + c);
        }

    cKingdomMap* a = MakeFlatMap(16);
    cKingdomMap* b = MakeFlatMap(32);
    ASSERT_TRUE(a->BuildTerrainPatches(2));
    IDirect3DIndexBuffer8* shared = cTerrainPatchGrid::GetTerrainIndexBuffer();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(cTerrainPatchGrid::sm_gTIBSize, 324u);
    ASSERT_TRUE(b->BuildTerrainPatches(4));
    EXPECT_EQ(cTerrainPatchGrid::GetTerrainIndexBufferUses(), 4 + 16);
    // A second build of the same grid clears the first: uses do not pile up and
    // the buffer is not made again.
    ASSERT_TRUE(a->BuildTerrainPatches(2));
    EXPECT_EQ(cTerrainPatchGrid::GetTerrainIndexBufferUses(), 4 + 16);
    EXPECT_EQ(cTerrainPatchGrid::GetTerrainIndexBuffer(), shared);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a->GetTerrainPatchGrid().GetPatchAt(i)->m_lpIndexBuffer, shared);

    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(shared->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 324u);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    BYTE* data = nullptr;
    ASSERT_EQ(shared->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(0, std::memcmp(data, strips, sizeof(strips)));
    shared->Unlock();
}

TEST_F(TerrainTest, RiversAreReadEvenWhenTheGroundCannotBeBuilt)
{
    cKingdomMap* map = MakeFlatMap(16);
    // The post-build callback of a refused build still runs from the map.
    EXPECT_FALSE(map->GetTerrainPatchGrid().CallbackRan());
    EXPECT_FALSE(map->BuildTerrainPatches(3));
    EXPECT_FALSE(map->GetTerrainPatchGrid().CallbackRan());
    EXPECT_TRUE(map->BuildTerrainPatches(2));
    EXPECT_TRUE(map->GetTerrainPatchGrid().CallbackRan());
}

namespace
{
// A client object that counts its deletions.
class CountedClientObject : public cClientGameObject
{
public:
    explicit CountedClientObject(int32_t& deleted) : m_rDeleted(deleted) {}
    ~CountedClientObject() override { ++m_rDeleted; }

private:
    int32_t& m_rDeleted;
};

// Which of the grid's patches list the object.
std::vector<int32_t> PatchesListing(const cBaseMap& map, const cClientGameObject* pObject)
{
    std::vector<int32_t> found;
    for (int32_t n = 0; n < map.GetPatchCount(); ++n)
    {
        const cClientObjectList* pList = map.GetPatchObjectList(n);
        for (int32_t i = 0; pList && i < pList->Count(); ++i)
            if (pList->GetAt(i) == pObject)
                found.push_back(n);
    }
    return found;
}
}  // namespace

TEST_F(TerrainTest, ClientObjectsAreListedOnEveryPatchTheirBoundsTouch)
{
    // 32 x 32 tiles of 3 units: 4 x 4 patches of 24 units; the graphic's
    // bounding square reaches about 1.41 units from its position.
    cKingdomMap* map = MakeFlatMap(32);
    ASSERT_TRUE(map->initialize());
    ASSERT_TRUE(map->GetTerrainPatchGrid().Build(m_pScene.get(), 4, map, nullptr));
    cModel model;
    model.m_Bounds[0] = model.m_Bounds[1] = -1.0f;
    model.m_Bounds[2] = model.m_Bounds[3] = 1.0f;
    cModelInstance graphic, bare;
    graphic.m_pModel = &model;
    int32_t deleted = 0;
    CountedClientObject object(deleted);

    struct Case
    {
        const char* what;
        float x, y;
        std::vector<int32_t> patches;
    };
    const Case cases[] = {
        {"inside one patch", 12.0f, 12.0f, {0}},
        {"across a column border", 24.0f, 5.0f, {0, 1}},
        {"across a corner", 24.0f, 24.0f, {0, 1, 4, 5}},
        {"off the map, on the edge patch", -50.0f, 90.0f, {12}},
    };
    for (const Case& c : cases)
    {
        map->AddObjectToPatches(&object, &graphic, c.x, c.y);
        EXPECT_EQ(PatchesListing(*map, &object), c.patches) << c.what;
        map->RemoveObjectFromPatches(&object, &graphic, c.x, c.y);
        EXPECT_TRUE(PatchesListing(*map, &object).empty()) << c.what;
    }
    map->AddObjectToPatches(&object, &bare, 12.0f, 12.0f);
    map->AddObjectToPatches(&object, nullptr, 12.0f, 12.0f);
    EXPECT_TRUE(PatchesListing(*map, &object).empty()) << "a graphic without a model stands nowhere";
    EXPECT_EQ(map->GetPatchObjectList(-1), nullptr);
    EXPECT_EQ(map->GetPatchObjectList(16), nullptr);

    // Clearing the map empties the patches' lists and deletes the objects of
    // its own lists (they own them), and only those.
    map->AddObjectToPatches(&object, &graphic, 24.0f, 5.0f);
    map->GetClientObjectList(0)->Add(new CountedClientObject(deleted));
    map->GetClientObjectList(1)->Add(new CountedClientObject(deleted));
    map->Clear();
    EXPECT_TRUE(PatchesListing(*map, &object).empty());
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(map->GetClientObjectList(0)->Count(), 0);
    map->cleanup();
    EXPECT_EQ(map->GetClientObjectList(0), nullptr);
}

TEST_F(TerrainTest, AnObjectIsInAVisibleBlockByItsPositionOrABuildingsCorners)
{
    cKingdomMap* map = MakeFlatMap(32);
    cTileRenderMap visible;
    visible.Reset(4);
    const int32_t blocks[][2] = {{1, 0}};  // (column, row): the block right of the first
    ASSERT_TRUE(visible.SetVisibleBlocks(blocks, 1));
    cModel model;
    model.m_Bounds[0] = model.m_Bounds[1] = -1.0f;
    model.m_Bounds[2] = model.m_Bounds[3] = 1.0f;
    cModelInstance graphic;
    graphic.m_pModel = &model;
    struct Case
    {
        const char* what;
        float x, y;
        bool unit, building;
    };
    const Case cases[] = {
        {"standing in the visible block", 30.0f, 5.0f, true, true},
        {"standing before it, a corner inside", 23.0f, 5.0f, false, true},
        {"far from it", 5.0f, 5.0f, false, false},
        {"in the block below it", 30.0f, 30.0f, false, false},
    };
    for (const Case& c : cases)
    {
        graphic.SetPosition(c.x, c.y, 0.0f);
        EXPECT_EQ(map->IsObjectInVisibleBlock(graphic, false, visible), c.unit) << c.what;
        EXPECT_EQ(map->IsObjectInVisibleBlock(graphic, true, visible), c.building) << c.what;
    }
}

TEST_F(TerrainTest, TheAxisDisplayDrawsTheThreeAxesAfterTheGround)
{
    cKingdomMap* map = MakeFlatMap(16);
    ASSERT_TRUE(map->BuildTerrainPatches(2));
    cTerrainPatchGrid& grid = map->GetTerrainPatchGrid();
    LookAt(grid, {24, 200, 24}, {24, 0, 24});
    const std::string axes = "DrawIndexedPrimitiveUP(2,0,6,3";  // a line list of three lines
    ASSERT_TRUE(DrawFrame(grid));
    EXPECT_EQ(Find(axes), -1);
    grid.SetShowAxis();
    m_pRec->Clear();
    ASSERT_TRUE(DrawFrame(grid));
    EXPECT_NE(Find(axes), -1);
    grid.ClearShowAxis();
    grid.SetShowControlGrid();
    m_pRec->Clear();
    ASSERT_TRUE(DrawFrame(grid));
    EXPECT_EQ(Find(axes), -1) << "the other displays draw no axes";
}
