// The tile render map: block textures composed from the tile set's cells
// (layers in order, then overlay pages), the slot pool and its reuse.
#include "render/TextureFixture.h"

#include <vector>

#include "maps/cKingdomMap.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileRenderMap.h"
#include "maps/cTilesetList.h"
#include "render/cMaterial.h"
#include "render/cTexture.h"
#include "shell/util_Game.h"

namespace
{
constexpr uint32_t kGreen = 0xFF20A020, kBlue = 0xFF2020C0;

class RenderMapTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        gGame.GetTilesetList().DeleteAll();
        gGame.GetOverlayTilesetList().DeleteAll();
        // Layer 0: a 2 x 1 atlas, cell 0 green and cell 1 blue. Layer 1: white
        // with its lower half clear. Overlay page 1: half-transparent black.
        Install("Graphics/Terrain/Ground32.png",
                Picture(64, 32, [](uint32_t x, uint32_t) { return x < 32 ? kGreen : kBlue; }));
        Install("Graphics/Terrain/Snow32.png",
                Picture(64, 32, [](uint32_t, uint32_t y) { return y < 16 ? 0xFFFFFFFFu : 0x00FFFFFFu; }));
        Install("Graphics/Terrain/Road32.png", Solid(32, 32, 0x80000000));
        cTilesetList& terrain = gGame.GetTilesetList();
        cTilesetList& overlays = gGame.GetOverlayTilesetList();
        const int32_t tid = terrain.Add(), oid = overlays.Add();
        cTileset& t = *terrain.GetTileset(tid);
        ASSERT_TRUE(t.Setup(2, 0, 2, 1));
        t.SetTerrainType(u"Graphics\\Terrain\\Ground00.png", 0, 1, 1, 1, u"ground", 1, 3, 0);
        t.SetTerrainType(u"Graphics\\Terrain\\Snow00.png", 1, 1, 1, 1, u"snow", 1, 3, 0);
        cOverlayTileset& o = *overlays.GetOverlayTileset(oid);
        ASSERT_TRUE(o.Setup(1, 0, 1, 1));
        o.SetTerrainType(0, 1, 1, 1, 1, 1, u"road");
        o.SetPageFile(0, u"Graphics\\Terrain\\Road00.png");
        terrain.LoadAllTextures();
        overlays.LoadAllTextures();
        terrain.Assign(tid, KINGDOM);
        overlays.Assign(oid, KINGDOM);

        m_Map.SetTileSize(3.0f, 3.0f);
        ASSERT_TRUE(m_Map.CreateTileMap(32, 32));
        m_Map.SetMapKind(KINGDOM);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
            {
                cMapTile& tile = m_Map.GetTileMap().GetTile(x, y);
                tile.usedLayers = 1;
                tile.layerGraphic[0] = uint16_t((x + y) & 1);
            }
        // Tile (2, 0): snow over the ground; tile (3, 0): a road on page 1.
        cMapTile& snow = m_Map.GetTileMap().GetTile(2, 0);
        snow.usedLayers = 3;
        snow.layerGraphic[1] = 0;
        cMapTile& road = m_Map.GetTileMap().GetTile(3, 0);
        road.overlayGraphic[1] = 0;
        road.overlayValue[1] = 1;
        m_Render.SetMap(&m_Map);
    }

    void TearDown() override
    {
        m_Render.Release();
        // The tile sets' textures go before the material cache does.
        gGame.GetTilesetList().DeleteAll();
        gGame.GetOverlayTilesetList().DeleteAll();
        for (int32_t kind = 0; kind < 3; ++kind)
        {
            gGame.GetTilesetList().Assign(-1, kind);
            gGame.GetOverlayTilesetList().Assign(-1, kind);
        }
        TextureTest::TearDown();
    }

    // Texel of a composed block texture.
    static uint32_t Texel(cMaterial* m, int32_t x, int32_t y) { return m->GetTexture(0)->GetPixel(x, y); }

    cKingdomMap m_Map;
    cTileRenderMap m_Render;
};
}

TEST_F(RenderMapTest, BlocksComposeLayersThenOverlayPages)
{
    ASSERT_TRUE(m_Render.Init(4));
    int16_t slot = -1;
    EXPECT_EQ(m_Render.GetBlockTexture(0, &slot), nullptr) << "no row width yet";
    m_Render.Reset(4);
    cMaterial* block = m_Render.GetBlockTexture(0, &slot);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(m_Render.GetSlotBlock(0), 0);
    struct Case
    {
        int32_t x, y;
        uint32_t colour;
    } cases[] = {
        {5, 5, kGreen},        // tile (0, 0), cell 0
        {32 + 5, 5, kBlue},    // tile (1, 0), cell 1
        {5, 32 + 5, kBlue},    // tile (0, 1)
        {64 + 5, 5, 0xFFFFFFFF},  // tile (2, 0): the snow's upper half covers the ground
        {64 + 5, 28, kGreen},     // its lower half is clear
        {96 + 5, 5, 0},           // tile (3, 0): the road halves the blue (below)
        {255, 255, kGreen},       // tile (7, 7)
    };
    for (const Case& c : cases)
    {
        const uint32_t got = Texel(block, c.x, c.y);
        if (c.x == 96 + 5)
        {
            // Half-transparent black over blue: about half of each channel.
            EXPECT_NEAR(int(got & 0xFF), 0xC0 / 2, 2) << std::hex << got;
            EXPECT_NEAR(int((got >> 8) & 0xFF), 0x10, 2) << std::hex << got;
            EXPECT_NEAR(int((got >> 16) & 0xFF), 0x10, 2) << std::hex << got;
            continue;
        }
        EXPECT_EQ(got, c.colour) << c.x << "," << c.y;
    }
    // Block 5 = column 1, row 1: its first tile (8, 8) has cell 0.
    slot = -1;
    cMaterial* other = m_Render.GetBlockTexture(5, &slot);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(Texel(other, 5, 5), kGreen);
    EXPECT_EQ(Texel(other, 37, 5), kBlue);
}

TEST_F(RenderMapTest, SlotsAreReusedWhenBlocksLeaveTheView)
{
    ASSERT_TRUE(m_Render.Init(2));
    m_Render.Reset(4);
    int16_t hints[4] = {-1, -1, -1, -1};
    ASSERT_NE(m_Render.GetBlockTexture(0, &hints[0]), nullptr);
    ASSERT_NE(m_Render.GetBlockTexture(1, &hints[1]), nullptr);
    EXPECT_EQ(hints[0], 0);
    EXPECT_EQ(hints[1], 1);
    // Every slot holds a block: a third block takes the highest slot.
    ASSERT_NE(m_Render.GetBlockTexture(2, &hints[2]), nullptr);
    EXPECT_EQ(hints[2], 1);
    EXPECT_FALSE(m_Render.IsSlotCurrent(1, &hints[1]));
    EXPECT_EQ(hints[1], -1);
    EXPECT_TRUE(m_Render.IsSlotCurrent(0, &hints[0]));

    // The same visible list twice frees nothing; dropping block 0 frees slot 0.
    const int32_t both[2][2] = {{0, 0}, {2, 0}};
    m_Render.UpdateVisibleBlocks(both, 2);
    m_Render.UpdateVisibleBlocks(both, 2);
    EXPECT_EQ(m_Render.GetSlotBlock(0), 0);
    EXPECT_EQ(m_Render.GetSlotBlock(1), 2);
    const int32_t one[1][2] = {{2, 0}};
    m_Render.UpdateVisibleBlocks(one, 1);
    EXPECT_EQ(m_Render.GetSlotBlock(0), -1);
    EXPECT_EQ(m_Render.GetSlotBlock(1), 2);
    ASSERT_NE(m_Render.GetBlockTexture(3, &hints[3]), nullptr);
    EXPECT_EQ(hints[3], 0) << "the lowest free slot first";

    // A layer graphic beyond the atlas, or a layer without a texture, still gives the
    // block its texture: that cell shows the red backing, the others their graphics.
    m_Map.GetTileMap().GetTile(9, 0).layerGraphic[0] = 7;
    cMapTile& bare = m_Map.GetTileMap().GetTile(10, 0);
    bare.usedLayers |= 1u << 5;
    bare.layerGraphic[5] = 0;   // terrain 5 has no texture: drawn over nothing
    int16_t odd = -1;
    const int32_t none[1][2] = {{3, 3}};
    m_Render.UpdateVisibleBlocks(none, 1);
    cMaterial* block1 = m_Render.GetBlockTexture(1, &odd);
    ASSERT_NE(block1, nullptr);
    EXPECT_EQ(m_Render.GetSlotBlock(odd), 1);
    EXPECT_EQ(Texel(block1, 32 + 5, 5), 0xFFFF0000u);   // tile (9, 0)
    EXPECT_EQ(Texel(block1, 64 + 5, 5), kGreen);        // tile (10, 0): its ground still drawn
    EXPECT_EQ(Texel(block1, 96 + 5, 5), kBlue);         // tile (11, 0)
}

TEST_F(RenderMapTest, DirtyBlocksAreComposedAgain)
{
    ASSERT_TRUE(m_Render.Init(2));
    m_Render.Reset(4);
    int16_t slot = -1;
    cMaterial* block = m_Render.GetBlockTexture(0, &slot);
    ASSERT_NE(block, nullptr);
    m_Map.GetTileMap().GetTile(0, 0).layerGraphic[0] = 1;
    EXPECT_EQ(Texel(block, 5, 5), kGreen);
    m_Render.MarkTileDirty(0, 0);
    EXPECT_TRUE(m_Render.GetSlotFlags(0) & RENDERSLOT_REDRAW);
    m_Render.RedrawDirtyBlocks();
    EXPECT_FALSE(m_Render.GetSlotFlags(0) & RENDERSLOT_REDRAW);
    EXPECT_EQ(Texel(block, 5, 5), kBlue);
    // One tile drawn at once.
    m_Map.GetTileMap().GetTile(1, 0).layerGraphic[0] = 0;
    m_Render.RedrawTileNow(1, 0);
    EXPECT_EQ(Texel(block, 37, 5), kGreen);
}

TEST_F(RenderMapTest, RematchedTilesReachThePatchesAndTheGamesRenderMap)
{
    // Every ground tile matches to cell 1 (blue) from now on.
    uint32_t any[8];
    for (uint32_t& m : any)
        m = 0xFFFFFFFFu;
    cTileset& t = *gGame.GetTileset(gGame.GetTilesetList().GetAssigned(KINGDOM));
    ASSERT_TRUE(t.AddRule(1, 0, any, 1));
    cTileRenderMap& shared = gGame.GetMapList().GetTileRenderMap();
    ASSERT_TRUE(shared.Init(2));
    shared.SetMap(&m_Map);
    shared.Reset(4);
    int16_t slot = -1;
    cMaterial* block = shared.GetBlockTexture(0, &slot);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Texel(block, 5, 5), kGreen);

    // A rectangle: the matched tiles' block is composed again at once, and the
    // terrain patches rebuild the rectangle grown by two tiles at the top and left.
    m_Map.RematchTiles(4, 5, 4, 5);
    EXPECT_EQ(Texel(block, 3 * 32 + 5, 3 * 32 + 5), kBlue);   // tile (3, 3): inside the grown rectangle
    EXPECT_EQ(Texel(block, 5, 5), kGreen);                     // tile (0, 0): outside it
    int32_t r[4];
    m_Map.GetTerrainPatchGrid().GetDirtyRect(r);
    EXPECT_EQ((std::vector<int32_t>{1, 1, 7, 7}), std::vector<int32_t>(r, r + 4));
    EXPECT_TRUE(m_Map.GetTerrainPatchGrid().GetFlags() & TPG_DIRTY);

    // The whole map: every composed block again.
    m_Map.RematchAllTiles();
    EXPECT_EQ(Texel(block, 5, 5), kBlue);
    m_Map.GetTerrainPatchGrid().GetDirtyRect(r);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 31, 31}), std::vector<int32_t>(r, r + 4));
    shared.Release();
    shared.SetMap(nullptr);
}
