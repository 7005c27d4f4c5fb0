// Maps from their bitmaps and back: the BMP reader, terrain, elevation, roads and
// parcels, elevation offsets, and the exports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapBitmapFiles.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "core/cFileLoader.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapBitmap.h"
#include "maps/cMapList.h"
#include "maps/cTileset.h"
#include "platform/win/WinControl.h"

namespace
{
// 0 grass 0x40A040 (land), 2 rock 0x808080 (blocked), 7 shallow 0x4060C0 (water),
// 8 deep 0x203080 (water).
void MakeTileset(cTileset& t)
{
    // A failing ASSERT_TRUE leaves only this helper, not the calling test, and it needs a function
    // that returns void.
    ASSERT_TRUE(t.Setup(1, 1, 16, 16));
    // The second argument is the layer number that GetTopTileLayer later returns, so 0x808080 in a
    // bitmap must come back as layer 2; the numbers between are left unset. Grass's 3 is the move
    // cost the blank map test reads back.
    t.SetTerrainType(nullptr, 0, 0x40, 0xA0, 0x40, u"grass", 1, 3, 0);
    t.SetTerrainType(nullptr, 2, 0x80, 0x80, 0x80, u"rock", 4, 0, 0);
    t.SetTerrainType(nullptr, 7, 0x40, 0x60, 0xC0, u"shallow", 2, 4, 0);
    t.SetTerrainType(nullptr, 8, 0x20, 0x30, 0x80, u"deep", 2, 5, 0);
}

// Gives each test a map without tiles, a small tileset and a temporary folder that serves as both
// user and install folder, so relative names are written and read in the same place.
class MapBitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cFileSystem::SetUserFolder(m_Folder.Path().string());
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        MakeTileset(m_Tileset);
        m_Map.SetTileset(&m_Tileset);
        // The ranges are static and shared between maps: ones added by a test would change the
        // elevations of the next, so they are cleared before and after.
        cBaseMap::ClearElevationRanges();
    }
    void TearDown() override { cBaseMap::ClearElevationRanges(); }

    void Write(const char16_t* name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(name, bytes.data(), bytes.size()));
    }
    // Pixels are given top row first. 32 bits per pixel keep each value whole, top byte included,
    // which the alpha and signed elevation cases need.
    void WritePixels(const char16_t* name, int32_t w, int32_t h, const std::vector<uint32_t>& pixels)
    {
        cBmpSpec s;
        s.width = w;
        s.height = h;
        s.bpp = 32;
        s.pixels = pixels;
        Write(name, MakeBmp(s));
    }
    std::string ReadLog() const
    {
        std::vector<uint8_t> bytes;
        cFileSystem::ReadWholeFile(u"Logs\\messages.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    std::string LastBox() const { return platform::win::LastMessageBox().text; }

    cTempFolder m_Folder{"mapbitmap"};
    // Declared before the map, which is given its address: members are destroyed in reverse order,
    // so the tileset outlives the map.
    cTileset m_Tileset;
    cKingdomMap m_Map;
};
}

TEST(MapBitmapReader, DepthsPalettesAndRowOrders)
{
    const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    struct Case { const char* what; cBmpSpec spec; std::vector<uint32_t> expected; };
    // A spec lists width, height, bits, compression, palette, colours used, channel masks and
    // pixels. A negative height stores the top row first. In 5-5-5 a full red of 31 (0x7C00) must
    // widen to 0xFF, not 0xF8. With red mask 0xFF, green 0xFF00 and blue 0xFF0000, 0x00332211 has
    // red 0x11 and reads 0x112233.
    const std::vector<Case> cases = {
        {"1 bit", {3, 2, 1, 0, {0x112233, 0x445566}, 0, {}, {0, 1, 0, 1, 1, 0}},
         {0x112233, 0x445566, 0x112233, 0x445566, 0x445566, 0x112233}},
        {"4 bits", {3, 1, 4, 0, palette, 4, {}, {3, 2, 1}}, {0x0000FF, 0x00FF00, 0xFF0000}},
        {"8 bits top-down", {2, -2, 8, 0, palette, 4, {}, {1, 2, 3, 0}}, {0xFF0000, 0x00FF00, 0x0000FF, 0}},
        {"16 bits 5-5-5", {2, 1, 16, 0, {}, 0, {}, {0x7C00, 0x001F}}, {0xFF0000, 0x0000FF}},
        {"24 bits", {2, 2, 24, 0, {}, 0, {}, {0x102030, 0x405060, 0x708090, 0xA0B0C0}},
         {0x102030, 0x405060, 0x708090, 0xA0B0C0}},
        {"32 bits keep alpha", {1, 2, 32, 0, {}, 0, {}, {0xFF123456, 0x00000007}}, {0xFF123456, 0x00000007}},
        {"32 bit fields", {1, 1, 32, 3, {}, 0, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x00332211}}, {0x112233}},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = MakeBmp(c.spec);
        cMapBitmap bitmap;
        std::string error;
        ASSERT_TRUE(bitmap.Decode(bytes.data(), bytes.size(), error)) << c.what << ": " << error;
        ASSERT_EQ(c.spec.width * std::abs(c.spec.height), int32_t(c.expected.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], bitmap.GetPixel(int32_t(i) % bitmap.GetWidth(), int32_t(i) / bitmap.GetWidth()))
                << c.what << " pixel " << i;
    }
}

TEST(MapBitmapReader, BadFilesAreRefusedWithTheirReason)
{
    // An 8-bit 2 x 2 picture with two colours: 14 bytes of file header, 40 of info header, 8 of
    // palette, then the pixel rows.
    const cBmpSpec good{2, 2, 8, 0, {0, 0xFFFFFF}, 2, {}, {0, 1, 1, 0}};
    const std::vector<uint8_t> base = MakeBmp(good);
    // Overwrites bytes of a finished file at the standard header offsets: 14 header size, 18
    // width, 22 height, 28 bits, 30 compression, low byte first. There is no range check, so the
    // offset plus the byte count has to stay inside base.
    auto patched = [&base](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = base;
        for (size_t i = 0; i < bytes.size(); ++i)
            b[at + i] = bytes[i];
        return b;
    };
    // Changes the description instead of the bytes, for faults MakeBmp can write itself. The spec
    // is taken by value, so good stays as it is for the next case.
    auto with = [](cBmpSpec s, auto change) {
        change(s);
        return MakeBmp(s);
    };
    struct Case { const char* reason; std::vector<uint8_t> bytes; };
    // 300 colours are more than 8 bits can index (256), and pixel value 2 is beyond a palette that
    // has only entries 0 and 1. The cut at 58 bytes falls after the first palette entry, 14 + 40 +
    // 4, so the second is missing.
    const std::vector<Case> cases = {
        {"not a BMP file", patched(0, {'P', 'K'})},
        {"not a BMP file", {'B'}},
        {"unknown BMP header size", patched(14, {41})},
        {"bad bitmap size", patched(18, {0})},
        {"bitmap larger than 4096", patched(22, {0x01, 0x10})},   // height 4097
        {"bad bitmap size", patched(22, {0x00, 0x00, 0x00, 0x80})},   // height INT_MIN
        {"unsupported bits per pixel", patched(28, {7})},
        {"compressed bitmaps", patched(30, {1})},   // run-length coded
        {"palette larger", with(good, [](cBmpSpec& s) { s.colorsUsed = 300; })},
        {"pixel index beyond the palette", with(good, [](cBmpSpec& s) { s.pixels[3] = 2; })},
        {"pixel rows past the end", std::vector<uint8_t>(base.begin(), base.end() - 1)},
        {"palette past the end", std::vector<uint8_t>(base.begin(), base.begin() + 58)},
    };
    for (const Case& c : cases)
    {
        cMapBitmap bitmap;
        std::string error;
        EXPECT_FALSE(bitmap.Decode(c.bytes.data(), c.bytes.size(), error)) << c.reason;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.reason << " / " << error;
        EXPECT_TRUE(bitmap.IsEmpty());
    }
}

TEST_F(MapBitmapTest, TerrainColoursGiveLayersAndFlagsUnknownColoursDeepWater)
{
    // The map has no tiles yet, so this first build gives it the bitmap's size, 2 x 2; later
    // bitmaps have to match it.
    WritePixels(u"t.bmp", 2, 2, {0x40A040, 0x808080, 0x123456, 0xFF4060C0});
    ASSERT_TRUE(m_Map.BuildTerrain(u"t.bmp"));
    struct Case { int x, y, top; uint16_t flags; };
    const Case cases[] = {
        {0, 0, 0, TILE_FLAG_LAND},
        {1, 0, 2, TILE_FLAG_LAND | TILE_FLAG_IMPASSABLE},   // land-blocking rock: 0x0030
        {0, 1, 8, TILE_FLAG_WATER},                         // an unknown colour: deep water
        {1, 1, 7, TILE_FLAG_WATER},                         // alpha does not count
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.top, m_Map.GetTopTileLayer(c.x, c.y)) << c.x << "," << c.y;
        EXPECT_TRUE(m_Map.IsTileLayerUsed(c.x, c.y, 0)) << "layer 0 stays under the terrain";
        EXPECT_EQ(c.flags, m_Map.GetTileFlags(c.x, c.y)) << c.x << "," << c.y;
    }
    EXPECT_EQ(255, m_Map.GetMoveCost(true, 1, 0));
    EXPECT_TRUE(m_Map.GetTileMap().GetTile(0, 0).layerGraphic[0] < 0x8000);   // matched

    // Refusals leave the map as it was.
    const int before = platform::win::LastMessageBox().count;
    WritePixels(u"big.bmp", 4, 4, std::vector<uint32_t>(16, 0x808080));
    EXPECT_FALSE(m_Map.BuildTerrain(u"big.bmp"));
    EXPECT_EQ("cBaseMap::BuildTerrain - wrong size", LastBox());
    EXPECT_EQ(" Error", platform::win::LastMessageBox().caption);
    Write(u"bad.bmp", {'B', 'M', 1, 2, 3});
    EXPECT_FALSE(m_Map.BuildTerrain(u"bad.bmp"));
    EXPECT_EQ("cBaseMap::BuildTerrain - can't load terrain bitmap", LastBox());
    EXPECT_NE(std::string::npos, ReadLog().find("bad.bmp: not a BMP file"));
    EXPECT_FALSE(m_Map.BuildTerrain(u"missing.bmp"));
    EXPECT_EQ(before + 3, platform::win::LastMessageBox().count);
    // big.bmp is solid rock: had it been applied, this tile would show layer 2.
    EXPECT_EQ(0, m_Map.GetTopTileLayer(0, 0));
    EXPECT_EQ(2, m_Map.GetWidthInTiles());
}

TEST_F(MapBitmapTest, ElevationByRangesAndBySampledScaleAndOffset)
{
    // The size picks the method: a bitmap as large as the map goes through the elevation ranges,
    // and another size is sampled with scale and offset. With no range to match, a tile gets -10.
    ASSERT_TRUE(m_Map.CreateTileMap(4, 4));
    WritePixels(u"e.bmp", 4, 4, {60, 150, 255, 0x1234, 0, 99, 100, 50, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(m_Map.BuildElevation(u"e.bmp", 1.0f, 0));   // no ranges yet
    EXPECT_FLOAT_EQ(-10.0f, m_Map.GetTileElevation(1, 0));
    cBaseMap::AddElevationRange(0, 99, 10);
    // Overlaps the first range from 50 to 99, where the one added first wins: 60 and 50 give 10,
    // 100 gives 20.
    cBaseMap::AddElevationRange(50, 255, 20);
    ASSERT_TRUE(m_Map.BuildElevation(u"e.bmp", 1.0f, 0));
    const float expected[8] = {10, 20, 20, 10, 10, 10, 20, 10};   // 0x1234: its low byte 0x34
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], m_Map.GetTileElevation(i % 4, i / 4)) << i;

    // An 8-pixel bitmap on the 4-tile map: every second pixel, scale x (pixel - offset)
    // of the whole 32-bit value.
    std::vector<uint32_t> big(64);
    for (int i = 0; i < 64; ++i)
        big[size_t(i)] = uint32_t(i);
    big[0] = 0xFFFFFFFF;   // -1: below the offset
    WritePixels(u"e8.bmp", 8, 8, big);
    ASSERT_TRUE(m_Map.BuildElevation(u"e8.bmp", 0.5f, 10));
    EXPECT_FLOAT_EQ(0.5f * (-1 - 10), m_Map.GetTileElevation(0, 0));
    EXPECT_FLOAT_EQ(0.5f * (2 - 10), m_Map.GetTileElevation(1, 0));
    // Tile (3, 1) reads pixel (6, 2), whose value is 2 * 8 + 6 = 22, so the result is 0.5 * 12 =
    // 6.
    EXPECT_FLOAT_EQ(0.5f * (16 + 6 - 10), m_Map.GetTileElevation(3, 1));
    EXPECT_FLOAT_EQ(0.5f, m_Map.GetElevationScale());
    EXPECT_EQ(10, m_Map.GetElevationOffset());

    // A 2-pixel bitmap on the 4-tile map stretches: tile x reads pixel x * 0.5, truncated,
    // so each pixel covers two tiles instead of every tile reading (0, 0).
    WritePixels(u"e2.bmp", 2, 2, {100, 110, 120, 130});
    ASSERT_TRUE(m_Map.BuildElevation(u"e2.bmp", 1.0f, 100));
    const float stretched[16] = {0, 0, 10, 10, 0, 0, 10, 10, 20, 20, 30, 30, 20, 20, 30, 30};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(stretched[i], m_Map.GetTileElevation(i % 4, i / 4)) << i;
}

TEST_F(MapBitmapTest, RoadsFromTheLowByte)
{
    ASSERT_TRUE(m_Map.CreateTileMap(2, 2));
    // Tile (1, 1) starts as a road with overlay 8; its pixel is 0, so the import must take both
    // away and not only add roads.
    m_Map.GetTileMap().GetTile(1, 1).flags = TILE_FLAG_IMPORTED_ROAD;
    m_Map.GetTileMap().SetOverlayTileset(1, 1, 6, 8);
    // 0xFFFF00 is bright but its low byte is 0, so it is no road; 0x01 is nearly black and is one.
    WritePixels(u"r.bmp", 2, 2, {0x01, 0xFFFF00, 0xFFFFFF, 0});
    ASSERT_TRUE(m_Map.BuildRoads(u"r.bmp"));
    const bool road[4] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(road[i], m_Map.TestTileFlags(i % 2, i / 2, TILE_FLAG_IMPORTED_ROAD)) << i;
        EXPECT_EQ(road[i] ? 8 : -1, m_Map.GetTileMap().GetOverlayTileset(i % 2, i / 2, 6)) << i;
    }
    WritePixels(u"r3.bmp", 3, 3, std::vector<uint32_t>(9, 1));
    EXPECT_FALSE(m_Map.BuildRoads(u"r3.bmp"));
    EXPECT_EQ("cBaseMap::BuildRoads - wrong size", LastBox());
}

TEST_F(MapBitmapTest, ParcelsAreNumberedByColourRankBlackAndWhiteTakeTheirRanks)
{
    ASSERT_TRUE(m_Map.CreateTileMap(4, 1));
    ASSERT_TRUE(m_Map.CreateTileIdGrid(4, 4, false));
    WritePixels(u"p.bmp", 4, 1, {0xFF0000, 0x000000, 0x0000FF, 0xFFFFFF});
    // Colours sort by value, 0x000000, 0x0000FF, 0xFF0000, 0xFFFFFF, and a parcel's number is its
    // colour's place in that order, not the order of appearance in the bitmap.
    ASSERT_TRUE(m_Map.BuildParcels(u"p.bmp"));
    // Ranks: black 1, blue 2, red 3, white 4; black and white tiles get no parcel.
    EXPECT_EQ(3, m_Map.GetParcelAtTile(0, 0));
    EXPECT_EQ(-1, m_Map.GetParcelAtTile(1, 0));
    EXPECT_EQ(2, m_Map.GetParcelAtTile(2, 0));
    EXPECT_EQ(-1, m_Map.GetParcelAtTile(3, 0));
    EXPECT_EQ(4, m_Map.GetBorderSystem().GetParcelColorCount());
    EXPECT_EQ(1, m_Map.GetBorderSystem().GetParcelTileCount(3));
    WritePixels(u"p2.bmp", 2, 1, {1, 2});
    EXPECT_FALSE(m_Map.BuildParcels(u"p2.bmp"));   // the wrong size: refused without a box
    EXPECT_EQ(3, m_Map.GetParcelAtTile(0, 0));
}

TEST_F(MapBitmapTest, AtMost500ParcelColoursAreRecordedTheRestReported)
{
    ASSERT_TRUE(m_Map.CreateTileMap(32, 32));
    ASSERT_TRUE(m_Map.CreateTileIdGrid(32, 32, false));
    std::vector<uint32_t> pixels(1024);
    for (uint32_t i = 0; i < 1024; ++i)
        pixels[i] = 0x010000 + (i < 600 ? i : 0);   // 600 distinct colours
    WritePixels(u"p.bmp", 32, 32, pixels);
    ASSERT_TRUE(m_Map.BuildParcels(u"p.bmp"));
    // Colours rise with the index, so pixel i below 600 has rank i + 1, and the other 424 pixels
    // repeat the first colour. Of 600 colours 500 fit and 100 are left out; pixel 498, with rank
    // 499, is the last to get a parcel.
    EXPECT_EQ(500, m_Map.GetBorderSystem().GetParcelColorCount());
    EXPECT_EQ(100, m_Map.GetBorderSystem().GetLeftOutColorCount());
    EXPECT_EQ(499, m_Map.GetParcelAtTile(498 % 32, 498 / 32));
    EXPECT_EQ(-1, m_Map.GetParcelAtTile(499 % 32, 499 / 32));   // rank 500: no parcel id for it
    EXPECT_EQ(-1, m_Map.GetParcelAtTile(550 % 32, 550 / 32));   // not recorded: no parcel
    EXPECT_NE(std::string::npos, ReadLog().find("more than 500 parcel colours: 100 colours get no parcel"));
}

TEST(ColourRegistry, RanksAfterSortingAndTheOneEntryCache)
{
    cBorderSystem b;
    // Registered in bitmap order; a repeat of the cached colour and of an older one
    // takes no new record.
    for (uint32_t rgb : {0x30u, 0x10u, 0x10u, 0x20u, 0x30u, 0xFF000010u})
        EXPECT_TRUE(b.RegisterColour(rgb));
    // Three, not four: 0xFF000010 differs from 0x10 only in the top byte, which does not count.
    EXPECT_EQ(3, b.GetParcelColorCount());
    // Ranks are places in the sorted list, so sorting comes before a search. The cache is emptied
    // after it, because it may still hold a colour's place from before the sort.
    b.SortColours();
    b.ResetColourCache();
    struct Case
    {
        uint32_t rgb;
        int32_t rank;
    };
    // The repeated 0x20 can be answered from the cache. 0x40 was not registered and gives 0, and
    // the 0x30 after it shows that a miss does not spoil the next search.
    for (const Case& c : std::vector<Case>{{0x20, 2}, {0x20, 2}, {0x10, 1}, {0x30, 3}, {0x40, 0}, {0x30, 3}})
        EXPECT_EQ(c.rank, b.FindColour(c.rgb)) << c.rgb;
    // Full: a new colour is refused and reported, a known one still found.
    cBorderSystem full;
    for (uint32_t i = 0; i < 500; ++i)
        ASSERT_TRUE(full.RegisterColour(0x100 + i));
    EXPECT_FALSE(full.RegisterColour(0xABCDEF));
    EXPECT_TRUE(full.RegisterColour(0x100));
    EXPECT_EQ(1, full.GetLeftOutColorCount());
    full.SortColours();
    full.ResetColourCache();
    EXPECT_EQ(500, full.FindColour(0x100 + 499));
    // Resetting the border system empties the registry.
    full.Reset();
    EXPECT_EQ(0, full.GetParcelColorCount());
    EXPECT_EQ(0, full.FindColour(0x100));
}

TEST_F(MapBitmapTest, ExportsReadBackAsTheyWereWritten)
{
    WritePixels(u"t.bmp", 8, 8, std::vector<uint32_t>(64, 0x40A040));
    ASSERT_TRUE(m_Map.BuildTerrain(u"t.bmp"));
    m_Map.SetTileLayer(3, 2, 2);
    m_Map.SetTileLayer(5, 5, 7);
    // Steps of 0.75 from -6 are multiples of the scale 0.25, so elevation / scale is whole and the
    // round trip loses nothing: tile 1 is -5.25, stored as -21 + 100 = 79.
    for (int i = 0; i < 64; ++i)
        m_Map.SetTileElevation(i % 8, i / 8, float(i) * 0.75f - 6.0f);
    m_Map.SetElevationScale(0.25f);
    m_Map.SetElevationOffset(100);
    m_Map.GetTileMap().GetTile(4, 4).flags |= TILE_FLAG_IMPORTED_ROAD;

    ASSERT_TRUE(m_Map.ExportMap(u"Round"));
    // A fresh map, so what it shows can come only from the files; it needs the tileset to turn
    // colours back into layers.
    cKingdomMap copy;
    copy.SetTileset(&m_Tileset);
    ASSERT_TRUE(copy.BuildTerrain(u"map\\bmp\\RoundTerrain.bmp"));
    ASSERT_TRUE(copy.BuildRoads(u"map\\bmp\\RoundRoads.bmp"));
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(m_Map.GetTopTileLayer(i % 8, i / 8), copy.GetTopTileLayer(i % 8, i / 8)) << i;
        EXPECT_EQ(i == 36, copy.TestTileFlags(i % 8, i / 8, TILE_FLAG_IMPORTED_ROAD)) << i;
    }
    // The elevation bitmap holds elevation / scale + offset; read back by sampling
    // (onto a map of half the size) with the same scale and offset.
    cMapBitmap elev;
    std::string error;
    ASSERT_TRUE(elev.Load(u"map\\bmp\\RoundElev.bmp", error)) << error;
    EXPECT_EQ(uint32_t(-24 + 100), elev.GetPixel(0, 0));
    // Half the size on purpose: a bitmap of the map's own size would go through the elevation
    // ranges, and none are defined here.
    cKingdomMap half;
    ASSERT_TRUE(half.CreateTileMap(4, 4));
    ASSERT_TRUE(half.BuildElevation(u"map\\bmp\\RoundElev.bmp", 0.25f, 100));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m_Map.GetTileElevation(i % 4 * 2, i / 4 * 2), half.GetTileElevation(i % 4, i / 4)) << i;

    // Without a scale nothing is divided by 0: every pixel is the offset.
    m_Map.SetElevationScale(0.0f);
    ASSERT_TRUE(m_Map.ExportElevation(u"zero.bmp"));
    ASSERT_TRUE(elev.Load(u"zero.bmp", error));
    EXPECT_EQ(100u, elev.GetPixel(7, 7));
    EXPECT_NE(std::string::npos, ReadLog().find("elevation scale 0"));
}

TEST_F(MapBitmapTest, ExportWithoutANameKeepsThePreviousBitmap)
{
    WritePixels(u"map\\bmp\\OldTerrain.bmp", 2, 2, std::vector<uint32_t>(4, 0x808080));
    ASSERT_TRUE(m_Map.BuildTerrain(u"map\\bmp\\OldTerrain.bmp"));
    // Makes the map differ from its file, so the two bitmaps can be told apart below: rock 2
    // before, shallow 7 after.
    m_Map.SetTileLayer(0, 0, 7, 1);
    m_Map.SetBitmapName(0, u"map\\bmp\\OldTerrain.bmp");
    // Without a name the stored bitmap names are used. The file already there is kept with a 0
    // before its extension, and the new picture takes the old name.
    ASSERT_TRUE(m_Map.ExportMap(nullptr));
    cKingdomMap previous, current;
    previous.SetTileset(&m_Tileset);
    current.SetTileset(&m_Tileset);
    ASSERT_TRUE(previous.BuildTerrain(u"map\\bmp\\OldTerrain0.bmp"));
    ASSERT_TRUE(current.BuildTerrain(u"map\\bmp\\OldTerrain.bmp"));
    EXPECT_EQ(2, previous.GetTopTileLayer(0, 0));
    EXPECT_EQ(7, current.GetTopTileLayer(0, 0));
    EXPECT_FALSE(FileExists(u"map\\bmp\\Elev0.bmp"));   // slots without a name: nothing
}

TEST_F(MapBitmapTest, TileElevationOffsets)
{
    cKingdomMap bare;
    // The three refusals are reached one after the other: no tiles, no tileset, then a tileset set
    // up with 0 as its first argument. Each step supplies just what the refusal before it asked
    // for.
    EXPECT_FALSE(bare.ApplyTileElevationToMap(false, 0.5f, 100));
    EXPECT_EQ("cBaseMap::ApplyTileElevation - map does not exist to apply elevation to", LastBox());
    ASSERT_TRUE(bare.CreateTileMap(2, 2));
    EXPECT_FALSE(bare.ApplyTileElevationToMap(false, 0.5f, 100));
    EXPECT_EQ("cBaseMap::ApplyTileElevation - no tileset", LastBox());
    cTileset unset;
    ASSERT_TRUE(unset.Setup(0, 1, 4, 4));
    bare.SetTileset(&unset);
    EXPECT_FALSE(bare.ApplyTileElevationToMap(false, 0.5f, 100));
    EXPECT_EQ("cBaseMap::ApplyTileElevation - invalid tileset", LastBox());

    ASSERT_TRUE(m_Map.CreateTileMap(2, 2));
    struct Case { bool negate; int32_t base; float scale; float expected; };
    // The results fit elevation + scale * (128 - base): 1 + 3 * 0 = 1, 1 + 0.5 * 28 = 15, and
    // negated 1 - 14 = -13.
    const Case cases[] = {{false, 128, 3.0f, 1.0f}, {false, 100, 0.5f, 15.0f}, {true, 100, 0.5f, -13.0f}};
    for (const Case& c : cases)
    {
        // The offset is added to what the tile already has, so the tile is set back to 1 for each
        // case.
        m_Map.SetTileElevation(1, 1, 1.0f);
        ASSERT_TRUE(m_Map.ApplyTileElevationToMap(c.negate, c.scale, c.base));
        EXPECT_FLOAT_EQ(c.expected, m_Map.GetTileElevation(1, 1)) << c.base << " " << c.negate;
    }
}

TEST_F(MapBitmapTest, TheMapListBuildsTheMapOfAnIndex)
{
    cMapList maps;
    ASSERT_TRUE(maps.initialize());
    maps.GetMap(COMBAT)->SetTileset(&m_Tileset);
    WritePixels(u"t.bmp", 2, 2, {0x808080, 0x40A040, 0x40A040, 0x40A040});
    cBaseMap::AddElevationRange(0, 255, 3);
    EXPECT_FALSE(maps.BuildTerrain(3, u"t.bmp"));
    EXPECT_FALSE(maps.BuildElevation(-1, u"t.bmp", 1.0f, 0));
    // Terrain goes first because it creates the tiles that the elevation is written to. The
    // elevation bitmap has the map's size, so the range 0 to 255 applies and gives 3.
    ASSERT_TRUE(maps.BuildTerrain(COMBAT, u"t.bmp"));
    ASSERT_TRUE(maps.BuildElevation(COMBAT, u"t.bmp", 1.0f, 0));
    EXPECT_EQ(2, maps.GetMap(COMBAT)->GetTopTileLayer(0, 0));
    EXPECT_FLOAT_EQ(3.0f, maps.GetMap(COMBAT)->GetTileElevation(1, 1));
    // The kingdom map was not built, and -1 is the width of a map without tiles; building the
    // combat map must not touch it.
    EXPECT_EQ(-1, maps.GetMap(KINGDOM)->GetWidthInTiles());
}

TEST_F(MapBitmapTest, BlankMapsAreGrassAtElevationZero)
{
    m_Map.BuildBlankMap(8);
    ASSERT_EQ(8, m_Map.GetWidthInTiles());
    // A step of 9 on an 8-wide map walks the diagonal from (0, 0) to (7, 7).
    for (int i = 0; i < 64; i += 9)
    {
        EXPECT_EQ(0, m_Map.GetTopTileLayer(i % 8, i / 8));
        EXPECT_EQ(TILE_FLAG_LAND, m_Map.GetTileFlags(i % 8, i / 8));
        EXPECT_FLOAT_EQ(0.0f, m_Map.GetTileElevation(i % 8, i / 8));
    }
    EXPECT_EQ(3, m_Map.GetMoveCost(true, 3, 3));
    EXPECT_EQ(255, m_Map.GetMoveCost(true, 0, 3));   // the blocked border
}
