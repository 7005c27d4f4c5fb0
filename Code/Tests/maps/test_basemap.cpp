// The map base: checked tile queries, layers, ground height between tile corners,
// the view rectangle and the camera presets, the path finder's hold on the
// movement grids, and the debug drawing (tile outlines, the tile's debug line,
// the selection box).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "client/cClientObjectList.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "maps/cCombatMap.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "render/FrameFixture.h"
#include "render/gfx_Graphics.h"

// CreateTileMap is never called here. Most lookups then answer a value no real tile could give:
// -1, null or false. Elevation is the exception and reads 0, so a caller can't tell a missing grid
// from flat ground by height alone.
TEST(BaseMap, QueriesWithoutAGridAnswerNeutralValues)
{
    cKingdomMap map;
    int32_t x = 5, y = 5;
    EXPECT_EQ(-1, map.GetWidthInTiles());
    EXPECT_EQ(-1, map.GetHeightInTiles());
    EXPECT_EQ(-1, map.GetTileIndex(0, 0));
    EXPECT_FALSE(map.GetTileCoords(3, x, y));
    EXPECT_EQ(-1, map.GetTileFlags(0, 0));
    EXPECT_EQ(0.0f, map.GetTileElevation(0, 0));
    EXPECT_EQ(-1, map.GetTopTileLayer(0, 0));
    EXPECT_EQ(-1, map.GetNeighbourTile(0, 2));
    EXPECT_EQ(-1, map.GetDirectionBetweenTiles(0, 1));
    EXPECT_EQ(nullptr, map.GetArmyMoveGrid());
    EXPECT_FALSE(map.ContainsTile(0, 0));
    // A missing grid does not count as a grid of size 0 x 0, so a size test can't pass by accident
    // before the tiles exist.
    EXPECT_FALSE(map.IsSize(0, 0));
    EXPECT_EQ(-1, map.GetParcelAtTile(0, 0));
    map.SetTileFlags(0, 0, 1, true);   // nothing to change, nothing breaks
}

TEST(BaseMap, TileQueriesTestTheirArguments)
{
    cKingdomMap map;
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    EXPECT_TRUE(map.IsSize(8, 8));
    EXPECT_EQ(8, map.GetWidthInTiles());
    // Indices run row by row, width * y + x: tile (2, 3) is 8 * 3 + 2 = 26, and GetTileCoords
    // below takes 26 back to (2, 3).
    EXPECT_EQ(8 * 3 + 2, map.GetTileIndex(2, 3));
    int32_t x, y;
    ASSERT_TRUE(map.GetTileCoords(8 * 3 + 2, x, y));
    EXPECT_EQ(2, x);
    EXPECT_EQ(3, y);
    // Each coordinate needs its own range test. Tile (8, 0) would give index 8 * 0 + 8 = 8, which
    // is inside the array but belongs to tile (0, 1). INT32_MIN covers the extreme negative value.
    const int32_t outside[][2] = {{-1, 0}, {0, -1}, {8, 0}, {0, 8}, {INT32_MIN, 3}};
    for (const auto& t : outside)
    {
        EXPECT_FALSE(map.ContainsTile(t[0], t[1]));
        EXPECT_EQ(-1, map.GetTileFlags(t[0], t[1]));
        // The setters return nothing, so for a tile off the map the rule is that the call comes
        // back without writing anywhere.
        map.SetTileFlags(t[0], t[1], 0x10, true);
        map.SetTileElevation(t[0], t[1], 3.0f);
    }
    // Setting and clearing touch just the bits of the mask: 0x30 set, then 0x10 cleared, leaves
    // 0x20.
    map.SetTileFlags(1, 1, 0x30, true);
    map.SetTileFlags(1, 1, 0x10, false);
    EXPECT_EQ(0x20, map.GetTileFlags(1, 1));
    // One shared bit is enough for a match: 0x20 is set and 0x01 is not, yet the mask 0x21 answers
    // true.
    EXPECT_TRUE(map.TestTileFlags(1, 1, 0x21));
    EXPECT_FALSE(map.TestTileFlags(1, 1, 0x10));
    // The rectangle's far corner is inclusive, so on 8 tiles it is clamped to 7, not 8; y1 is
    // already 7 and stays.
    int32_t x0 = -4, y0 = -1, x1 = 20, y1 = 7;
    map.ClampTileRect(x0, y0, x1, y1);
    EXPECT_EQ(0, x0);
    EXPECT_EQ(0, y0);
    EXPECT_EQ(7, x1);
    EXPECT_EQ(7, y1);
    // Index 9 is tile (1, 1), so 0 to 9 is a diagonal step, numbered 3. A tile compared with
    // itself answers 8, which is a different answer from the -1 given when there is no grid.
    EXPECT_EQ(3, map.GetDirectionBetweenTiles(0, 9));
    EXPECT_EQ(8, map.GetDirectionBetweenTiles(9, 9));

    // Deep water across the map's edge is no neighbour: the test does not wrap.
    map.GetTileMap().GetTile(7, 7).usedLayers = 1 << 8;
    // Tile (7, 7) is where (-1, -1) would land if coordinates wrapped round. Tile (0, 0) must
    // therefore stay clear, while (6, 6) really touches it.
    EXPECT_TRUE(map.IsClearOfDeepWater(0, 0));
    EXPECT_FALSE(map.IsClearOfDeepWater(6, 6));
    EXPECT_TRUE(map.IsWaterTileAt(7, 7));
    // Byte 8 * 2 + 5 = 21 is tile (5, 2) of the army grid. The first argument of GetMoveCost picks
    // the grid, so the same tile still costs 0 when it is false. Off the map the cost is 255, the
    // largest a byte can hold.
    map.GetTileMap().GetArmyGrid().bytes[8 * 2 + 5] = 9;
    EXPECT_EQ(9, map.GetMoveCost(true, 5, 2));
    EXPECT_EQ(0, map.GetMoveCost(false, 5, 2));
    EXPECT_EQ(255, map.GetMoveCost(true, 8, 0));
    EXPECT_EQ(255, map.GetMoveCost(true, 0, 8));
}

// Layer 3 is painted over layers 0, 2 and 5. Mode 0 drops the layers above the new one (5) and
// keeps those below (0 and 2), mode 1 drops all the others, and mode 2 just adds the new one.
TEST(BaseMap, SetTileLayerClearsByPaintMode)
{
    struct Case
    {
        int32_t mode;
        uint16_t expected;
    };
    const uint16_t before = (1 << 0) | (1 << 2) | (1 << 5);
    const Case cases[] = {
        {0, (1 << 0) | (1 << 2) | (1 << 3)},
        {1, 1 << 3},
        {2, (1 << 0) | (1 << 2) | (1 << 3) | (1 << 5)},
    };
    for (const Case& c : cases)
    {
        // A fresh map for each case, so the layers left by one mode can't reach the next.
        cCombatMap map;
        ASSERT_TRUE(map.CreateTileMap(8, 8));
        map.GetTileMap().GetTile(4, 4).usedLayers = before;
        map.SetTileLayer(4, 4, 3, c.mode);
        EXPECT_EQ(c.expected, map.GetTileMap().GetTile(4, 4).usedLayers) << "mode " << c.mode;
        // The top layer is the highest bit in use. That is the painted 3 in modes 0 and 1, but
        // still 5 in mode 2, where the paint went underneath.
        EXPECT_EQ(c.mode == 1 ? 3 : c.mode == 0 ? 3 : 5, map.GetTopTileLayer(4, 4));
    }
}

// Elevation z = x + 10 y on an 8 x 8 map of 2-unit tiles. A corner height is the
// average of the (up to four) tiles around it.
TEST(BaseMap, GroundHeightInterpolatesBetweenTileCorners)
{
    cCombatMap map;
    map.SetTileSize(2.0f, 2.0f);
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            map.SetTileElevation(x, y, float(x + 10 * y));
    struct Case
    {
        float x, y, z;
    };
    // At (1, 1) the corners of tile (0, 0) are 0, 0.5, 5 and 5.5, and halfway between them is
    // 2.75. At (15, 15) the corners of tile (7, 7) are 71.5, 72, 76.5 and 77, because off the map
    // there is nothing to average in; their mean is 74.25. At (-3, 1) the column is held at 0 but
    // the remainder is not: fx = -1 / 2, so the height runs on past the edge, 2.5 - 0.5 * 0.5 =
    // 2.25.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},      // map corner: tile (0, 0) alone
        {1.0f, 1.0f, 2.75f},     // centre of the first tile
        {2.0f, 2.0f, 5.5f},      // inner corner: four tiles
        {4.0f, 3.0f, 11.5f},     // on a vertical tile edge
        {0.0f, 5.0f, 20.0f},     // on the left map edge
        {15.0f, 15.0f, 74.25f},  // last tile: its far corners have fewer tiles
        {16.0f, 16.0f, 71.5f},   // the far map corner stays in the last tile
        {-3.0f, 1.0f, 2.25f},    // left of the map: the first column, a remainder of -1
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.z, map.GetElevationAtPoint(c.x, c.y)) << c.x << "," << c.y;
}

// Two tile sizes are at work when the size has a fraction: the real 2.5 finds the tile, and the
// whole number 2 scales the position inside it. For x = 2.5 that gives tile 1 and fx = 0.5 / 2 =
// 0.25, between the corner heights 0.5 and 1.5. Changing one without the other would shift this
// result.
TEST(BaseMap, GroundHeightUsesTheWholeTileSize)
{
    cCombatMap map;
    map.SetTileSize(2.5f, 2.5f);
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    EXPECT_EQ(2, map.GetTileSizeX());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            map.SetTileElevation(x, y, float(x));
    // Tile 1 by the 2.5 grid, but interpolated over 2: fx = (2.5 mod 2) / 2.
    EXPECT_FLOAT_EQ(0.75f * 0.5f + 0.25f * 1.5f, map.GetElevationAtPoint(2.5f, 0.0f));
}

TEST(BaseMap, WorldBoundsSpanTheCornerTileCentres)
{
    cKingdomMap map;
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    // CreateTileMap alone does not set the bounds; ComputeWorldBounds has to run before points can
    // be accepted.
    EXPECT_FALSE(map.IsPointInBounds(0.0f, 0.0f));
    map.ComputeWorldBounds();
    // The limits themselves count as inside. They are the centres of the first and last tile, 1
    // and 15, so a point such as x = 0.9 is rejected although it still lies on tile 0.
    EXPECT_TRUE(map.IsPointInBounds(1.0f, 1.0f));
    EXPECT_TRUE(map.IsPointInBounds(15.0f, 15.0f));
    EXPECT_FALSE(map.IsPointInBounds(0.9f, 5.0f));
    EXPECT_FALSE(map.IsPointInBounds(5.0f, 15.1f));
    // A map with tiles but no parcels set answers -1 here, just as a map without a grid does in
    // GetParcelAtTile.
    EXPECT_EQ(-1, map.GetParcelAtTilePoint(5, 5));
}

TEST(BaseMap, ViewRectangleLeavesRoomForTheInterfaceBars)
{
    struct Case
    {
        bool kingdom;
        bool editor;
        int32_t height;
        int32_t top, bottom;
    };
    // The combat map's area is 444 of 600 lines high where the kingdom map's is 448: 38 + 768 *
    // 444 / 600 = 606.3, cut to 606. The editor moves the top to 0 but leaves the bottom where it
    // was, so its view is taller by the top bar.
    const Case cases[] = {
        {true, false, 768, 38, 611},  // 768 * 30 / 600 = 38.4; 38 + 768 * 448 / 600 = 611.4
        {false, false, 768, 38, 606},
        {true, true, 768, 0, 611},
        {true, false, 600, 30, 478},
        {false, true, 600, 0, 474},
    };
    int32_t saved[4];
    // gGraphics is shared by the whole test program, so its rectangle is kept here and put back at
    // the end for the tests that follow.
    gGraphics.GetViewRect(saved);
    for (const Case& c : cases)
    {
        gGraphics.SetViewRect(0, 0, 1024, c.height);
        cKingdomMap kingdom;
        cCombatMap combat;
        // The two arms of the conditional have different classes, and the cast gives them a common
        // base. Both maps live until the end of the loop body, so the reference stays valid.
        cBaseMap& map = c.kingdom ? static_cast<cBaseMap&>(kingdom) : combat;
        map.initialize();
        map.ResetViewRect(c.editor);
        int32_t l, t, r, b;
        map.GetViewRect(l, t, r, b);
        EXPECT_EQ(0, l);
        EXPECT_EQ(1024, r);
        EXPECT_EQ(c.top, t) << c.height;
        EXPECT_EQ(c.bottom, b) << c.height;
        EXPECT_FALSE(map.IsViewportActive());
    }
    gGraphics.SetViewRect(saved[0], saved[1], saved[2], saved[3]);
}

TEST(BaseMap, ViewportOfTheMapHoldsBetweenBeginAndEnd)
{
    int32_t saved[4];
    gGraphics.GetViewRect(saved);
    gGraphics.SetViewRect(0, 0, 1024, 768);
    cKingdomMap map;
    map.initialize();
    map.ResetViewRect(false);
    ASSERT_TRUE(map.BeginViewport());
    // The viewport does not nest: a second begin is refused while the first holds, and one
    // EndViewport is enough to finish it.
    EXPECT_FALSE(map.BeginViewport());
    int32_t r[4];
    gGraphics.GetViewRect(r);
    // The map gives its rectangle as edges, left, top, right and bottom, while gGraphics gives
    // position and size. The bottom edge 611 therefore appears as the height 611 - 38 = 573.
    EXPECT_EQ((std::vector<int32_t>{0, 38, 1024, 611 - 38}), std::vector<int32_t>(r, r + 4));
    map.EndViewport();
    EXPECT_FALSE(map.IsViewportActive());
    gGraphics.GetViewRect(r);
    // EndViewport has to bring back the full 1024 x 768 rectangle that was in force before, or
    // later drawing would stay confined to the map area.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1024, 768}), std::vector<int32_t>(r, r + 4));
    gGraphics.SetViewRect(saved[0], saved[1], saved[2], saved[3]);
}

TEST(BaseMap, ViewPresetsHaveTheirDefaultsAndIgnoreABadIndex)
{
    cKingdomMap map;
    EXPECT_EQ(4, map.GetCurrentPreset());
    for (int i = 0; i < kViewPresets; ++i)
    {
        const cViewPreset& p = map.GetViewPreset(i);
        // The angles are in radians: pi / 4, pi / 2 for the pitch, and pi / 3 for the field of
        // view.
        EXPECT_FLOAT_EQ(0.785398f, p.yaw);
        EXPECT_FLOAT_EQ(1.570796f, p.pitch);
        EXPECT_FLOAT_EQ(301.0f, p.distance);
        EXPECT_EQ(32, p.value);
        EXPECT_FLOAT_EQ(1.047198f, p.fieldOfView);
    }
    map.SetViewPreset(2, true);
    EXPECT_EQ(2, map.GetCurrentPreset());
    // A bad index on either side is ignored rather than clamped: clamping would have moved the
    // current preset away from 2.
    map.SetViewPreset(5, true);
    map.SetViewPreset(-1, false);
    EXPECT_EQ(2, map.GetCurrentPreset());
}

TEST(MapList, CurrentMapByIndex)
{
    cMapList list;
    ASSERT_TRUE(list.initialize());
    EXPECT_TRUE(list.GetMap(KINGDOM)->IsKingdomMap());
    EXPECT_TRUE(list.GetMap(COMBAT)->IsCombatMap());
    EXPECT_TRUE(list.GetMap(SCRATCH_MAP)->IsCombatMap());
    EXPECT_EQ(nullptr, list.GetMap(3));
    // After the list's initialize the kingdom map stands on preset 0, whereas a map made on its
    // own starts on 4.
    EXPECT_EQ(0, list.GetMap(KINGDOM)->GetCurrentPreset());
    EXPECT_TRUE(list.SetCurrentMap(COMBAT));
    EXPECT_EQ(list.GetMap(COMBAT), list.GetCurrentMap());
    // A failed change does not keep the old choice. The current map becomes null, so a caller must
    // check the result before using GetCurrentMap.
    EXPECT_FALSE(list.SetCurrentMap(3));
    EXPECT_EQ(nullptr, list.GetCurrentMap());
}

// A search holding the movement grids keeps the main thread from freeing them until
// the search lets go.
TEST(BaseMap, FreeingWaitsForTheSearchThatReadsTheMoveGrids)
{
    cKingdomMap map;
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    std::atomic<bool> freed{false};
    // Declared outside the block so that it outlives the hold. Joining inside the block would
    // deadlock, since the thread waits for the very lock this scope owns.
    std::thread mainSide;
    {
        auto hold = map.LockMoveGridsForSearch();
        const uint8_t* grid = map.GetArmyMoveGrid();
        ASSERT_NE(nullptr, grid);
        mainSide = std::thread([&] {
            map.FreeGrids();
            freed = true;
        });
        // The pause gives the other thread time to reach FreeGrids. If it is slow to start, the
        // check below still passes, so a busy machine can't make this test fail wrongly.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(freed.load());
        EXPECT_EQ(0, grid[9]);   // still the bytes the search started on
    }
    // The hold ended with the block above, so FreeGrids can now finish and the join returns.
    mainSide.join();
    EXPECT_TRUE(freed.load());
    EXPECT_EQ(nullptr, map.GetArmyMoveGrid());
}

TEST(BaseMap, BackupBitmapFileTakesTheFirstFreeNumber)
{
    cTempFolder folder("maps_backup");
    cFileSystem::SetInstallFolder((folder.Path() / "install").string());
    cFileSystem::SetUserFolder((folder.Path() / "user").string());
    const uint8_t pixel[] = {'B', 'M'};
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"map\\bmp\\AbcTerrain.bmp", pixel, 2));
    // One byte against the two of the original, so the size of the file read back at the end tells
    // which one was moved.
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"map\\bmp\\AbcTerrain0.bmp", pixel, 1));
    cKingdomMap map;
    std::u16string name;
    EXPECT_FALSE(map.BackupBitmapFile(0, name));   // no name in the slot
    map.SetBitmapName(0, u"map\\bmp\\AbcTerrain.bmp");
    ASSERT_TRUE(map.BackupBitmapFile(0, name));
    // Number 0 is taken, so the search goes on to 1. The bitmap is moved, not copied: the old name
    // must be gone afterwards.
    EXPECT_EQ(u"map\\bmp\\AbcTerrain1.bmp", name);
    EXPECT_FALSE(cFileSystem::Exists(u"map\\bmp\\AbcTerrain.bmp"));
    std::vector<uint8_t> moved;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"map\\bmp\\AbcTerrain1.bmp", moved));
    EXPECT_EQ(2u, moved.size());
}

namespace
{
// A kingdom map whose selection box a test can set.
class BoxMap : public cKingdomMap
{
public:
    using cBaseMap::m_SelectionBox;
};

// Adds nothing to FrameTest; it gives the drawing tests a suite name of their own while they use
// its call recorder.
class BaseMapDrawTest : public FrameTest
{
};
}  // namespace

TEST_F(BaseMapDrawTest, TileOutlinesStandOnTheAveragedCornerHeights)
{
    cKingdomMap map;
    map.SetTileSize(2.0f, 2.0f);
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    map.SetTileElevation(0, 0, 4.0f);
    map.SetTileElevation(1, 0, 8.0f);
    map.SetTileElevation(1, 1, 12.0f);
    // Tile (0, 0) at the map's corner: neighbours off the map count as the tile.
    D3DVECTOR q[4];
    ASSERT_TRUE(map.GetTileQuad(0, 0, q));
    struct Corner
    {
        const char* what;
        float y, height, x;  // renderer order: map y, height, map x
    };
    // Tile (0, 1) was left at 0. The corners average the tiles that meet there: top-right (4 + 8)
    // / 2 = 6, bottom-right (4 + 8 + 0 + 12) / 4 = 6, bottom-left (4 + 0) / 2 = 2.
    const Corner expected[4] = {
        {"top-left", 0.0f, 4.0f, 0.0f},
        {"top-right", 0.0f, 6.0f, 2.0f},
        {"bottom-right", 2.0f, 6.0f, 2.0f},
        {"bottom-left", 2.0f, 2.0f, 0.0f},
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(q[i].x, expected[i].y) << expected[i].what;
        EXPECT_FLOAT_EQ(q[i].y, expected[i].height) << expected[i].what;
        EXPECT_FLOAT_EQ(q[i].z, expected[i].x) << expected[i].what;
    }
    EXPECT_FALSE(map.GetTileQuad(8, 0, q));

    // One outline is one closed line strip; a tile off the map draws nothing.
    m_pRec->Clear();
    map.DrawTileHighlight(8, 3, 255, 0, 0);
    EXPECT_EQ(Calls({"DrawPrimitiveUP"}).size(), 0u);
    map.DrawTileHighlight(3, 3, 255, 0, 0);
    // Primitive type 3 is Direct3D's line strip. Four lines in one strip close the outline, and 28
    // is the size of a vertex in bytes.
    EXPECT_EQ(Calls({"DrawPrimitiveUP(3,4,28)"}).size(), 1u);
    m_pRec->Clear();
    map.DrawTileBlock(6, 6, 4, 4, 0xFFFFFFFFu);  // clamped to the 2 x 2 tiles left
    EXPECT_EQ(Calls({"DrawPrimitiveUP(3,4,28)"}).size(), 4u);
    m_pRec->Clear();
    // A rectangle is one outline round all its tiles, unlike DrawTileBlock above, which outlines
    // each tile separately.
    map.DrawTileRect(0, 0, 8, 8, 0xFFFFFFFFu);
    EXPECT_EQ(Calls({"DrawPrimitiveUP(3,4,28)"}).size(), 1u);
}

TEST_F(BaseMapDrawTest, ThePatchDebugDrawsItsGridAndBorderByTheDetailLevel)
{
    // The map keeps a link to the list for the detail level, so the list is declared first and is
    // destroyed last.
    cMapList list;
    cKingdomMap map;
    map.SetMapList(&list);
    ASSERT_TRUE(map.CreateTileMap(16, 16));
    struct Case
    {
        int32_t level;
        size_t outlines;  // 64 tile outlines above level 1, the patch border above 2
    };
    for (const Case& c : {Case{1, 0}, Case{2, 64}, Case{3, 65}})
    {
        ASSERT_TRUE(list.SetTerrainDetailLevel(c.level));
        m_pRec->Clear();
        map.DrawPatchDebug(8, 0, 255, 255, 0);
        EXPECT_EQ(Calls({"DrawPrimitiveUP(3,4,28)"}).size(), c.outlines) << "level " << c.level;
    }
    m_pRec->Clear();
    // Column 16 is the first one past a 16-tile map. The level is still 3 here, so the empty
    // result comes from the position.
    map.DrawPatchDebug(16, 0, 255, 255, 0);
    EXPECT_TRUE(Calls({"DrawPrimitiveUP"}).empty()) << "no patch starts off the map";
}

TEST_F(BaseMapDrawTest, TheTileLineNamesTheFlagsParcelAndElevationOfTheTile)
{
    cKingdomMap map;
    map.SetTileSize(2.0f, 2.0f);
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    ASSERT_TRUE(map.CreateTileIdGrid(8, 8, false));
    map.SetTileLayer(3, 2, 4, 1);
    map.SetTileId(3, 2, 17);
    map.SetTileFlags(3, 2, 0x0010 | 0x0020 | 0x0100 | 0x0800, true);  // land, impassable, tree, imported road
    map.SetTileParcel(3, 2, 7);
    map.SetTileElevation(3, 2, 1.5f);
    // x and y are printed in world units, tile (3, 2) times the tile size 2. Parcel 7 was put in
    // no region or kingdom, so both read 255 and their names stay empty.
    EXPECT_EQ(map.FormatTileDebugLine(3, 2),
              u"x=6,y=4,terrain=4 tile_id=17 (block=0,L=1,W=0,Unculivate=1,Imp.=1),road=1,tree=1,P=7,R=255,RN=,"
              u"K=255,KN=,HN=,ele=1.500");
}

TEST_F(BaseMapDrawTest, TheSelectionBoxIsDrawnAsFourOnePixelEdgesWhateverWayItWasDragged)
{
    BoxMap map;
    m_pRec->Clear();
    map.DrawSelectionBox();
    EXPECT_EQ(Calls({"Clear("}).size(), 0u) << "no box while none is dragged";
    map.m_SelectionBox.active = true;
    map.m_SelectionBox.left = 300, map.m_SelectionBox.top = 200;
    map.m_SelectionBox.right = 100, map.m_SelectionBox.bottom = 50;
    map.DrawSelectionBox();
    // The corners are sorted first, so the drag from (300, 200) to (100, 50) spans 100..300 by
    // 50..200. Right and bottom of a clear rectangle are exclusive, hence 301 and 201: the last
    // pixel column and row belong to the box. Each edge is a colour clear of a single rectangle.
    for (const char* edge : {"{100,50,301,51}", "{100,200,301,201}", "{100,50,101,201}", "{300,50,301,201}"})
        EXPECT_EQ(Calls({std::string("Clear(1,0x00000001,0xe0e0ffe0,1,0,") + edge + ")"}).size(), 1u) << edge;
}

namespace
{
// Counts its own destruction in the caller's counter, which lets a test see whether a list deleted
// it. Without a counter it does nothing on destruction.
class ListedObject : public cClientGameObject
{
public:
    explicit ListedObject(int32_t* pDeleted = nullptr) : m_pDeleted(pDeleted) {}
    ~ListedObject() override
    {
        if (m_pDeleted)
            ++*m_pDeleted;
    }

private:
    // Not owned; it may be null, and otherwise must outlive the object.
    int32_t* m_pDeleted;
};
}  // namespace

TEST(ClientObjectList, RemovalFillsTheHoleWithTheLastEntryAndAnswersWhereItWas)
{
    ListedObject a, b, c, d, absent;
    cClientObjectList list;
    EXPECT_EQ(list.Remove(&a), 0) << "an empty list answers its count";
    for (ListedObject* p : {&a, &b, &c, &d})
        ASSERT_TRUE(list.Add(p));
    // An object that is not found answers the count, one past the last valid index, so a caller
    // compares the result with the count and not with -1.
    EXPECT_EQ(list.Remove(&absent), 4);
    // The four entries a, b, c, d become a, d, c: removal keeps no order, so an index held across
    // it may name another object.
    EXPECT_EQ(list.Remove(&b), 1);
    EXPECT_EQ(list.GetAt(1), &d) << "the last entry moved into the hole";
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(list.GetAt(0), &c);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(ClientObjectList, OnlyDeleteAllDeletesTheObjects)
{
    int32_t deleted = 0;
    {
        cClientObjectList list;
        list.Add(new ListedObject(&deleted));
        // A null entry is accepted and counted, and DeleteObjects has to step over it.
        list.Add(nullptr);
        list.Add(new ListedObject(&deleted));
        list.DeleteObjects();
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(list.Count(), 3) << "the entries stay, nulled";
        EXPECT_EQ(list.GetAt(0), nullptr);
        // The entries were nulled by DeleteObjects, so this second pass finds nothing to delete
        // and the counter stays at 2.
        list.DeleteAll();
        EXPECT_EQ(list.Count(), 0);
    }
    // Lives on the stack, so a list that deleted it would be an error. It adds to the counter
    // itself, but only at the end of the test, after the last check.
    ListedObject kept(&deleted);
    {
        cClientObjectList list;
        list.Add(&kept);
        list.FreeStorage();
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_EQ(deleted, 2) << "freeing the storage or the list leaves the objects alone";
}
