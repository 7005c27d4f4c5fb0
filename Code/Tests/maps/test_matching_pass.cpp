// The tile matching pass: seeded graphics, edge graphics, macro tiles, fords and
// overlay graphics.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "core/CrtRand.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileset.h"

namespace
{
constexpr uint32_t kAny = 0xFFFFFFFFu;
constexpr uint32_t kAbsent = 0x80000000u;

// Terrain 0 grass (rules for inside and open sides, a 2 x 2 macro tile), 1 and 2
// with edge graphics, 3 with rules of weight 0 only. Overlay page 6 roads.
void MakeTilesets(cTileset& t, cOverlayTileset& o)
{
    ASSERT_TRUE(t.Setup(1, 1, 16, 16));
    for (int32_t type : {0, 1, 2, 3})
        t.SetTerrainType(nullptr, type, type, 0, 0, u"t", 1, 3, 0);
    uint32_t inside[8], open[8];
    for (int d = 0; d < 8; ++d)
        inside[d] = 1u << 0, open[d] = kAny;
    open[0] = kAbsent;
    for (int32_t g : {20, 21, 22, 23})
        ASSERT_TRUE(t.AddRule(g, 0, inside, g - 19));
    ASSERT_TRUE(t.AddRule(40, 0, open, 5));
    uint32_t any[8];
    for (uint32_t& m : any)
        m = kAny;
    ASSERT_TRUE(t.AddRule(60, 1, any, 1));
    ASSERT_TRUE(t.AddRule(61, 1, any, 1));
    ASSERT_TRUE(t.AddRule(70, 2, any, 1));
    ASSERT_TRUE(t.AddRule(80, 3, any, 0));
    const int32_t macro[4] = {100, 101, 116, 117};
    ASSERT_TRUE(t.AddMacroTile(0, 2, 2, macro, 50, -1));

    ASSERT_TRUE(o.Setup(0, 0, 16, 16));
    ASSERT_TRUE(o.AddRule(9, 6, any, 1));
    ASSERT_TRUE(o.AddRule(10, 6, any, 1));
    ASSERT_TRUE(o.AddRule(30, 5, any, 1));
}

class MatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cFileSystem::SetUserFolder(m_Folder.Path().string());
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        MakeTilesets(m_Tileset, m_Overlay);
        m_Map.SetTileset(&m_Tileset);
        m_Map.SetOverlayTileset(&m_Overlay);
        ASSERT_TRUE(m_Map.CreateTileMap(16, 16));
        ASSERT_TRUE(m_Map.CreateTileIdGrid(16, 16, false));
        Fill(0, 0, 15, 15, 0);
    }

    void Fill(int x0, int y0, int x1, int y1, int layer)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m_Map.SetTileLayer(x, y, layer, 1);
    }

    std::vector<uint16_t> Graphics()
    {
        std::vector<uint16_t> g;
        const cTileMap& grid = m_Map.GetTileMap();
        for (int i = 0; i < grid.GetTileCount(); ++i)
        {
            const cMapTile& t = grid.GetTileAt(i);
            g.insert(g.end(), std::begin(t.layerGraphic), std::begin(t.layerGraphic) + 4);
            for (int p = 0; p < 8; ++p)
                g.push_back(uint16_t(t.overlayGraphic[p]));
            g.push_back(uint16_t(t.macroWidth << 8 | t.macroHeight));
        }
        return g;
    }

    const cMapTile& Tile(int x, int y) { return m_Map.GetTileMap().GetTile(x, y); }

    cTempFolder m_Folder{"matching"};
    cTileset m_Tileset;
    cOverlayTileset m_Overlay;
    cKingdomMap m_Map;
};

// FNV-1a over the graphics.
uint32_t Hash(const std::vector<uint16_t>& v)
{
    uint32_t h = 2166136261u;
    for (uint16_t x : v)
        h = (h ^ x) * 16777619u;
    return h;
}
}

TEST_F(MatchingTest, SeedZeroGivesTheSameGraphicsEveryTimeAndOnEveryMachine)
{
    Fill(3, 3, 5, 9, 1);
    Fill(10, 2, 12, 4, 2);
    for (int x = 0; x < 16; ++x)
        m_Map.GetTileMap().SetOverlayTileset(x, 7, 6, 8);
    m_Map.MatchTiles();
    const std::vector<uint16_t> first = Graphics();
    // The graphics come from the random source, which the game's own draws reseed.
    CrtSrand(12345);
    m_Map.MatchTiles();
    EXPECT_EQ(first, Graphics());
    // A fixed value: the rule order (stable sort) and the C runtime sequence are the
    // same on every platform.
    EXPECT_EQ(4033973772u, Hash(first));
    EXPECT_EQ(Tile(8, 12).layerGraphic[0], m_Map.GetTileId(8, 12));
    std::vector<uint8_t> log;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"Logs\\TextureExportLog.txt", log));
    EXPECT_EQ(0, std::string(log.begin(), log.end()).find("START pTileMap->Match = "));
    // A full rematch draws from a fresh seed; the map stays matched.
    m_Map.RematchAllTiles();
    EXPECT_LT(Tile(8, 12).layerGraphic[0], 0x8000);
}

TEST_F(MatchingTest, EdgeGraphicsWhereTheAreaEndsAndRulesInside)
{
    Fill(0, 0, 15, 15, 1);
    m_Map.SetTileLayer(6, 6, 0, 1);   // one hole in terrain 1
    m_Map.MatchTiles();
    const std::set<uint16_t> edge = {0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51};
    for (int d = 0; d < 9; ++d)
    {
        const int x = 5 + d % 3, y = 5 + d / 3;
        if (x == 6 && y == 6)
            continue;
        EXPECT_TRUE(edge.count(Tile(x, y).layerGraphic[1])) << x << "," << y;
    }
    // Surrounded on all eight sides: a graphic of the rules.
    EXPECT_TRUE(Tile(9, 9).layerGraphic[1] == 60 || Tile(9, 9).layerGraphic[1] == 61);
    // The map's edge does not count as a missing neighbour.
    EXPECT_TRUE(Tile(0, 0).layerGraphic[1] == 60 || Tile(0, 0).layerGraphic[1] == 61);
}

TEST_F(MatchingTest, RuleWeightsOfZeroGiveTheDefaultGraphicWithoutCallback)
{
    Fill(0, 0, 15, 15, 3);
    std::vector<std::pair<int, int>> calls;
    m_Map.GetTileMap().Match(&m_Tileset, nullptr,
                             [](void* p, int32_t x, int32_t y) {
                                 static_cast<std::vector<std::pair<int, int>>*>(p)->emplace_back(x, y);
                             },
                             &calls);
    EXPECT_EQ(0, Tile(4, 4).layerGraphic[3]);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MatchingTest, MacroTilesSitInsideTheAreaAndARectThroughOneIsMatchedWhole)
{
    // Grass inside a frame of terrain 3.
    Fill(0, 0, 15, 15, 3);
    Fill(2, 2, 13, 13, 0);
    m_Map.MatchTiles();
    // Macro tiles lie only where the area goes on all around them.
    int macros = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const cMapTile& t = Tile(x, y);
            if (t.macroWidth != 2 || t.macroColumn || t.macroRow)
                continue;
            ++macros;
            for (int ry = y - 1; ry <= y + 2; ++ry)
                for (int rx = x - 1; rx <= x + 2; ++rx)
                    EXPECT_TRUE(m_Map.IsTileLayerUsed(rx, ry, 0)) << x << "," << y << ": " << rx << "," << ry;
            EXPECT_EQ(100, t.layerGraphic[0]);
            EXPECT_EQ(101, Tile(x + 1, y).layerGraphic[0]);
            EXPECT_EQ(116, Tile(x, y + 1).layerGraphic[0]);
            EXPECT_EQ(117, Tile(x + 1, y + 1).layerGraphic[0]);
            EXPECT_EQ(1, Tile(x + 1, y + 1).macroColumn);
            EXPECT_EQ(1, Tile(x + 1, y + 1).macroRow);
        }
    ASSERT_GT(macros, 0);

    // Find one macro tile and rematch its bottom-right tile alone.
    int mx = -1, my = -1;
    for (int i = 0; i < 256 && mx < 0; ++i)
        if (Tile(i % 16, i / 16).macroWidth == 2 && Tile(i % 16, i / 16).macroColumn == 0 &&
            Tile(i % 16, i / 16).macroRow == 0)
            mx = i % 16, my = i / 16;
    std::set<std::pair<int, int>> calls;
    m_Map.GetTileMap().MatchRect(&m_Tileset, nullptr, mx + 1, my + 1, mx + 1, my + 1,
                                 [](void* p, int32_t x, int32_t y) {
                                     static_cast<std::set<std::pair<int, int>>*>(p)->emplace(x, y);
                                 },
                                 &calls);
    for (int d = 0; d < 4; ++d)
        EXPECT_TRUE(calls.count({mx + d % 2, my + d / 2})) << d;
}

TEST_F(MatchingTest, FordRunsAndRiverPieces)
{
    cTileMap& grid = m_Map.GetTileMap();
    struct Case { int x, length; std::vector<int16_t> graphics; };
    const Case cases[] = {
        {2, 3, {164, 165, 154}},
        {6, 2, {164, 165}},
        {10, 4, {164, 165, 164, 165}},
    };
    for (const Case& c : cases)
        for (int y = 0; y < 12; ++y)
        {
            grid.SetOverlayTileset(c.x, y, 5, 5);
            if (y >= 4 && y < 4 + c.length)
                grid.GetTile(c.x, y).flags |= TILE_FLAG_FORD;
        }
    // A horizontal ford run on a river row.
    for (int x = 0; x < 5; ++x)
    {
        grid.SetOverlayTileset(x, 14, 5, 5);
        if (x >= 1 && x <= 3)
            grid.GetTile(x, 14).flags |= TILE_FLAG_FORD;
    }
    m_Map.MatchTiles();
    for (const Case& c : cases)
    {
        for (int i = 0; i < c.length; ++i)
            EXPECT_EQ(c.graphics[size_t(i)], grid.GetTile(c.x, 4 + i).overlayGraphic[5]) << c.x << " " << i;
        EXPECT_EQ(30, grid.GetTile(c.x, 0).overlayGraphic[5]);    // the river's first tile: the rules
        EXPECT_EQ(154, grid.GetTile(c.x, 2).overlayGraphic[5]);   // below a river tile
    }
    EXPECT_EQ(30, grid.GetTile(0, 14).overlayGraphic[5]);
    const int16_t row[4] = {148, 149, 170, 170};   // odd run of three, then the river goes on
    for (int x = 1; x <= 4; ++x)
        EXPECT_EQ(row[x - 1], grid.GetTile(x, 14).overlayGraphic[5]) << x;
}

TEST_F(MatchingTest, RematchKeepsOverlayValuesAndMatchesThemAgain)
{
    cTileMap& grid = m_Map.GetTileMap();
    grid.SetOverlayTileset(4, 4, 6, 8);
    m_Map.MatchTiles();
    const int16_t road = grid.GetTile(4, 4).overlayGraphic[6];
    EXPECT_TRUE(road == 9 || road == 10);
    m_Map.RematchTiles(3, 5, 3, 5);
    EXPECT_EQ(8, grid.GetOverlayTileset(4, 4, 6));
    EXPECT_TRUE(grid.GetTile(4, 4).overlayGraphic[6] == 9 || grid.GetTile(4, 4).overlayGraphic[6] == 10);
    EXPECT_EQ(-1, grid.GetTile(4, 4).overlayGraphic[2]);   // pages without a value stay empty
}
