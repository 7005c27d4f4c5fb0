// The tile grid: allocation, neighbour steps on the torus, world to tile, the
// direction rule and the movement grid build.
#include <gtest/gtest.h>

#include <limits>

#include "maps/cTileMap.h"

namespace
{
// Entry d of both tables is the step for direction d: 0 goes up (y - 1), 2 right, 4 down and 6
// left, with the odd numbers as the diagonals between them. NeighbourStepsWrapAtEveryEdge relies
// on this order matching the map's own numbering.
const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

int Wrap(int v, int n)
{
    // The remainder in C++ takes the sign of v, so -1 % 8 is -1. Adding n makes it 7, and the
    // second remainder brings sums of n or more back into 0..n-1.
    return ((v % n) + n) % n;
}
}

TEST(TileMap, CreateRefusesEmptySizesAndKeepsTheAllocationOfTheSameSize)
{
    cTileMap map;
    ASSERT_TRUE(map.Create(8, 8));
    // The address is kept to tell a reset in place from a new allocation; the flag and the grid
    // byte set next show that the reset reaches both tiles and grids.
    cMapTile* first = &map.GetTile(0, 0);
    map.GetTile(3, 3).flags = 0x10;
    map.GetArmyGrid().bytes[5] = 7;

    ASSERT_TRUE(map.Create(8, 8));
    EXPECT_EQ(first, &map.GetTile(0, 0));          // same size: same tiles, reset
    EXPECT_EQ(0, map.GetTile(3, 3).flags);
    EXPECT_EQ(0xFFFF, map.GetTile(3, 3).layerGraphic[0]);
    EXPECT_EQ(0, map.GetTile(3, 3).overlayGraphic[0]);
    EXPECT_EQ(0, map.GetArmyGrid().bytes[5]);
    EXPECT_EQ(64u, map.GetShipGrid().size);

    // A refused size also drops the tiles and grids of the earlier 8 x 8 map.
    EXPECT_FALSE(map.Create(0, 0));
    EXPECT_FALSE(map.HasTiles());
    EXPECT_EQ(0, map.GetWidth());
    EXPECT_EQ(0u, map.GetArmyGrid().size);
    EXPECT_EQ(nullptr, map.GetShipGrid().bytes.get());
}

// Every tile of several grid shapes, every direction, against the torus.
TEST(TileMap, NeighbourStepsWrapAtEveryEdge)
{
    // In a grid one tile wide or high, a step across that side lands on the same column or row,
    // and in 1 x 1 all eight neighbours are tile 0.
    const int sizes[][2] = {{8, 8}, {3, 5}, {5, 3}, {2, 2}, {1, 4}, {4, 1}, {1, 1}};
    for (const auto& s : sizes)
    {
        const int w = s[0], h = s[1];
        cTileMap map;
        ASSERT_TRUE(map.Create(w, h));
        map.ComputeNeighbourOffsets();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                int32_t all[8];
                map.GetNeighbours(x + y * w, all);
                for (int d = 0; d < 8; ++d)
                {
                    // Tile (0, 0) of the 3 x 5 grid in direction 7 wraps to column 2 and row 4, so
                    // index 2 + 4 * 3 = 14.
                    const int expected = Wrap(x + kDx[d], w) + Wrap(y + kDy[d], h) * w;
                    EXPECT_EQ(expected, map.GetNeighbour(x + y * w, d))
                        << w << "x" << h << " tile (" << x << "," << y << ") direction " << d;
                    EXPECT_EQ(expected, all[d]) << w << "x" << h << " tile (" << x << "," << y << ") direction " << d;
                }
            }
        // Directions outside 0..7 give 0, which is also a real tile index, so a caller can't
        // recognise the bad direction from the result.
        EXPECT_EQ(0, map.GetNeighbour(0, 8));
        EXPECT_EQ(0, map.GetNeighbour(0, -1));
    }
}

TEST(TileMap, NeighbourConstantsOfTheCorners)
{
    cTileMap map;
    ASSERT_TRUE(map.Create(8, 6));
    map.ComputeNeighbourOffsets();
    EXPECT_EQ(8 * 5, map.GetNeighbour(0, 0));      // first tile of the last row
    EXPECT_EQ(7, map.GetNeighbour(0, 6));          // last tile of the first row
    EXPECT_EQ(47, map.GetNeighbour(0, 7));         // last tile of the grid
    EXPECT_EQ(40, map.GetNeighbour(7, 1));         // top-right corner to bottom-left
    EXPECT_EQ(8 * (6 - 2) + 1, map.GetNeighbourOffset(4));
}

TEST(TileMap, WorldToTileTruncatesAndClamps)
{
    struct Case
    {
        float size, x, y;
        int tx, ty;
    };
    // A coordinate is divided by the tile size, cut to a whole number and held inside the 16 x 8
    // grid: 7.99 / 4 gives 1, and 1000 / 4 = 250 becomes 15. NaN gives 0. Converting NaN or a
    // float beyond the int range is undefined in C++, so these values must be dealt with before
    // the conversion.
    const Case cases[] = {
        {4.0f, -3.0f, -0.5f, 0, 0},
        {4.0f, 1000.0f, 5000.0f, 15, 7},
        {4.0f, 4.0f, 7.99f, 1, 1},
        {5.0f, 4.99f, 5.0f, 0, 1},
        {4.0f, -1e30f, 1e30f, 0, 7},
        {4.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 0, 0},
        {4.0f, std::numeric_limits<float>::infinity(), 31.9f, 15, 7},
    };
    for (const Case& c : cases)
    {
        cTileMap map;
        ASSERT_TRUE(map.Create(16, 8));
        map.SetTileSize(c.size, c.size);
        // No case expects -1, so an output left unwritten fails.
        int tx = -1, ty = -1;
        map.WorldToTile(c.x, c.y, tx, ty);
        EXPECT_EQ(c.tx, tx) << c.x;
        EXPECT_EQ(c.ty, ty) << c.y;
    }
}

TEST(TileMap, TileCentresFollowTheTileSize)
{
    cTileMap map;
    ASSERT_TRUE(map.Create(4, 4));
    map.SetTileSize(2.0f, 3.0f);
    map.GetTile(2, 1).z = 9.0f;
    map.UpdateTileCenters();
    float x, y, z;
    map.GetTileCenter(2, 1, x, y, z);
    // The centre lies half a tile past the corner: (2 + 0.5) * 2 = 5 and (1 + 0.5) * 3 = 4.5,
    // while z comes from the tile.
    EXPECT_FLOAT_EQ(5.0f, x);
    EXPECT_FLOAT_EQ(4.5f, y);
    EXPECT_FLOAT_EQ(9.0f, z);
    EXPECT_FLOAT_EQ(0.5f, map.GetRecipTileSizeX());

    // Centres already made are kept; a new tile size or a reset makes them again.
    map.SetTileSize(4.0f, 4.0f);
    map.UpdateTileCenters();
    map.GetTileCenter(2, 1, x, y, z);
    EXPECT_FLOAT_EQ(10.0f, x);
    EXPECT_FLOAT_EQ(6.0f, y);
    // The reset blanks the centres but keeps the tile size of 4, so the next update gives 10 again
    // without another SetTileSize.
    ASSERT_TRUE(map.Create(4, 4));   // blank tiles stand at 0, 0
    map.GetTileCenter(2, 1, x, y, z);
    EXPECT_EQ(0.0f, x);
    map.UpdateTileCenters();
    map.GetTileCenter(2, 1, x, y, z);
    EXPECT_FLOAT_EQ(10.0f, x);
    ASSERT_TRUE(map.Create(4, 4, true));   // blank tiles made with their centres
    map.GetTileCenter(2, 1, x, y, z);
    EXPECT_FLOAT_EQ(10.0f, x);
    EXPECT_FLOAT_EQ(6.0f, y);
    EXPECT_EQ(0.0f, z);
    EXPECT_EQ(0xFFFF, map.GetTile(2, 1).layerGraphic[3]);
}

TEST(TileMap, Direction8)
{
    struct Case
    {
        int x1, y1, x2, y2, d;
    };
    // An offset of (1, 4) counts as straight down and (2, 3) as diagonal, so a small sideways part
    // does not turn the direction. Equal points give 8, which is outside the eight directions.
    const Case cases[] = {
        {10, 10, 10, 10, 8}, {10, 10, 11, 14, 4}, {10, 10, 12, 13, 3}, {10, 10, 10, 5, 0},
        {10, 10, 5, 11, 6},  {10, 10, 14, 9, 2},  {10, 10, 8, 8, 7},   {10, 10, 8, 12, 5},
        {10, 10, 12, 8, 1},  {0, 0, 1, 1, 3},     {0, 0, 1, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.d, Direction8(c.x1, c.y1, c.x2, c.y2)) << c.x2 << "," << c.y2;
}

TEST(TileMap, OverlayValuesAndClearingForMatching)
{
    cTileMap map;
    ASSERT_TRUE(map.Create(4, 4));
    EXPECT_EQ(-1, map.GetOverlayTileset(1, 1, 3));
    map.SetOverlayTileset(1, 1, 3, 4);
    EXPECT_EQ(4, map.GetOverlayTileset(1, 1, 3));
    // 255 reads back as -1, the same as a value never set, so it can't serve as a tile set number.
    map.SetOverlayTileset(1, 1, 2, 255);
    EXPECT_EQ(-1, map.GetOverlayTileset(1, 1, 2));
    map.GetTile(1, 1).macroWidth = 2;
    // Index 5 is tile (1, 1) of the 4 x 4 map, 1 + 1 * 4.
    map.SetLayerGraphic(5, 12, 3);

    map.ClearTileGraphics(5);
    EXPECT_EQ(0, map.GetTile(1, 1).macroWidth);
    EXPECT_EQ(0xFFFF, map.GetLayerGraphic(5, 3));
    // Clearing leaves 0xFFFF here, whereas a newly created tile has overlay graphic 0.
    EXPECT_EQ(0xFFFF, map.GetOverlayGraphic(1, 1, 0));
    EXPECT_EQ(4, map.GetOverlayTileset(1, 1, 3));   // values stay
    // Indices just outside 0..15 only have to return without a crash; nothing is checked
    // afterwards.
    map.ClearTileGraphics(-1);
    map.ClearTileGraphics(16);
}

TEST(TileMap, MoveGridTakesTheDecidingLayerFlagsAndBorder)
{
    int8_t costs[10];
    // Layer i costs 10 + i, so the byte in the grid tells which layer decided: 18 means layer 8.
    for (int i = 0; i < 10; ++i)
        costs[i] = int8_t(10 + i);
    struct Case
    {
        uint16_t layers;
        uint16_t flags;
        uint8_t cost;
    };
    const Case cases[] = {
        {(1 << 2) | (1 << 8), 0, 18},      // deep water decides
        {(1 << 2) | (1 << 7), 0, 17},      // then shallow water
        {(1 << 2) | (1 << 9), 0, 12},      // else the lowest layer
        {(1 << 3) | (1 << 5), 0, 13},
        {1 << 12, 0, 255},                 // past the table
        {0, 0, 255},                       // no layer at all
        {1 << 3, 0x0001, 255},             // blocked
        {1 << 3, 0x0800, 1},               // the mask gives its value
    };
    cTileMap map;
    ASSERT_TRUE(map.Create(5, 5));
    // The inner tile (2, 2) carries each case; the border is blocked in the second pass.
    for (const Case& c : cases)
    {
        map.GetTile(2, 2).usedLayers = c.layers;
        map.GetTile(2, 2).flags = c.flags;
        map.BuildMoveGrid(true, costs, 10, 0x0808, 1, false);
        EXPECT_EQ(c.cost, map.GetArmyGrid().bytes[12]) << std::hex << c.layers << " " << c.flags;
    }
    // Tile (2, 2) still has flag 0x0800 from the last case. The mask of 0 in the next build keeps
    // that flag from deciding, so the tile gets layer 1's cost of 11 like the other inner tiles.
    for (int i = 0; i < 25; ++i)
        map.GetTileAt(i).usedLayers = 1 << 1;
    map.BuildMoveGrid(false, costs, 10, 0, 1, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const bool border = x == 0 || y == 0 || x == 4 || y == 4;
            EXPECT_EQ(border ? 255 : 11, map.GetShipGrid().bytes[x + y * 5]) << x << "," << y;
        }
}
