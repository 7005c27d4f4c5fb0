// The map script functions through the game's table: their effects on the maps,
// and their bad operands (the interpreter's error, then a message box naming the
// function, and the script goes on).
#include "core/ScriptFixture.h"

#include "MapBitmapFiles.h"
#include "core/CrtRand.h"
#include "core/FileSystem.h"
#include "core/RandomGenerator.h"
#include "maps/cKingdomMap.h"
#include "maps/cTileRenderMap.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
// Runs script text against the map list of the global gGame. That object outlives a test, so what
// a script does to the kingdom map is undone in TearDown, or the next test would start on a
// changed map.
class MapScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(GetGameOperatorTable(), GetGameConstantTable());
        CaptureErrors();
        ASSERT_TRUE(gGame.GetMapList().initialize());
        gGame.GetMapList().SetCurrentMap(KINGDOM);
    }
    void TearDown() override
    {
        gGame.GetMapList().GetMap(KINGDOM)->Clear();
        ScriptTest::TearDown();
    }
    // The cast is not checked at run time: it relies on the KINGDOM entry being a cKingdomMap and
    // on SetUp having initialized the list.
    cKingdomMap& Kingdom() { return static_cast<cKingdomMap&>(*gGame.GetMapList().GetMap(KINGDOM)); }
};
}

// Runs each text on an empty operand stack and compares the newest error and the newest message
// box. Run has to return true even so, since a failed operator does not end the script.
TEST_F(MapScriptTest, BadOperandsNameTheFunction)
{
    struct Case
    {
        const char* text;
        // Compared whole, and not always the operator's own name: importmap is expected to report
        // SF_buildmap, setviewatloc SF_setterraintype. The caption is compared whole too, so its
        // leading blank counts.
        const char* box;
        const char* caption;
        const char* error;
    };
    // Operands are taken from the top of the stack, the last word first. In the importmap case "x"
    // is the name and "Vael" lands where the kind number belongs, hence a type error; setmaplod
    // finds one operand and runs out, hence Underflow.
    const std::vector<Case> cases = {
        {"0 \"x\" buildmap", "SF_buildmap", " Error", "Invalid Operand Type"},
        {"buildmap", "SF_buildmap", " Error", "Underflow"},
        {"0 1 \"Vael\" \"x\" importmap", "SF_buildmap", " Error", "Invalid Operand Type"},
        {"\"a\" 4 setviewatloc", "SF_setterraintype", " Error", "Invalid Operand Type"},
        {"0 \"x\" setmaprectwidth", "SF_setmaprectwidth - input error <w>", " Error", "Invalid Operand Type"},
        {"\"k\" 400 setmaprectwidth", "SF_setmaprectwidth - input error <map_type>", " Error", "Invalid Operand Type"},
        {"0 \"n\" buildlevelmap", "SF_buildlevelmap", "Error", "Invalid Operand Type"},
        {"0 1 2 3 4 \"v\" 6 setmapzoomlevelinfo", "SF_setmapzoomlevelinfo", "Error", "Invalid Operand Type"},
        {"1 setmaplod", "SF_setmaplod", "Error", "Underflow"},
        {"\"x\" clearmap", "SF_clearmap", " Error", "Invalid Operand Type"},
        {"0 3 getmapbitmap \"x\" getterraintypename", "SF_getterraintypename", " Error", "Invalid Operand Type"},
        {"0 \"on\" showmapXYZAxis", "SF_showmapXYZAxis", "Error", "Invalid Operand Type"},
        {"\"k\" 1 showmapControlGrid", "SF_showmapControlGrid", "Error", "Invalid Operand Type"},
        {"0 showmapSurfaceNormals", "SF_showmapSurfaceNormals", "Error", "Underflow"},
        {"0 /b showmapBoundingBoxes", "SF_showmapBoundingBoxes", "Error", "Invalid Operand Type"},
        {"\"n\" resetrendermap", "SF_resetrendermap", "Error", "Invalid Operand Type"},
        {"settilelevel", "SF_settilelevel", "Error", "Underflow"},
    };
    for (const Case& c : cases)
    {
        // Left-over operands would feed the next text: buildmap alone underflows only on an empty
        // stack. Clearing the errors as well makes back() belong to this case.
        m_pInterp->ClearOperands();
        m_Errors.clear();
        ASSERT_TRUE(Run(c.text)) << c.text;
        ASSERT_FALSE(m_Errors.empty()) << c.text;
        EXPECT_NE(std::string::npos, m_Errors.back().find(c.error)) << c.text << ": " << m_Errors.back();
        EXPECT_EQ(c.box, platform::win::LastMessageBox().text) << c.text;
        EXPECT_EQ(c.caption, platform::win::LastMessageBox().caption) << c.text;
    }
}

// Builds the map by script, then runs a table of texts whose effects add up. Their order matters:
// zoom level 2, set by one case, is read again by later ones.
TEST_F(MapScriptTest, BuildShowAndViewAMap)
{
    ASSERT_TRUE(Run("0 16 buildmap"));
    EXPECT_TRUE(Kingdom().IsSize(16, 16));
    EXPECT_TRUE(m_Errors.empty());
    struct Case
    {
        const char* text;
        // The whole operand stack as text afterwards, strings in quotes; empty means that nothing
        // was left. Bitmap slot 9 yields no value and, as the check at the end shows, no error
        // either.
        const char* stack;
    };
    const std::vector<Case> cases = {
        {"0 \"VaelTerrain.bmp\" 0 setmapbitmap 0 0 getmapbitmap", "\"VaelTerrain.bmp\""},
        {"0 \"x\" 9 setmapbitmap 0 9 getmapbitmap", ""},
        {"2 setzoomlevel getzoomlevel", "2"},
        {"0 2 90 45 300 7 60 setmapzoomlevelinfo getzoomlevel", "2"},
        {"77 getterraintypename", "\"No Name\""},
        {"5 showmap getzoomlevel", "2"},
        {"0 3.5 setmapsealevel", ""},
    };
    for (const Case& c : cases)
    {
        m_pInterp->ClearOperands();
        ASSERT_TRUE(Run(c.text)) << c.text;
        EXPECT_EQ(c.stack, Stack()) << c.text;
    }
    // The script gave 3.5; the offset is a whole number and the fraction is dropped, where
    // rounding would have given 4.
    EXPECT_EQ(3, Kingdom().GetElevationOffset());
    // Script angles are in degrees: the 90 given for level 2 is stored as pi / 2 = 1.5707963
    // radians, while the field of view stays 60.
    EXPECT_NEAR(1.5707963f, Kingdom().GetViewPreset(2).yaw, 1e-5f);
    EXPECT_EQ(60.0f, Kingdom().GetViewPreset(2).fieldOfView);

    // Importing a name without a terrain bitmap changes nothing.
    Kingdom().SetTileParcel(3, 3, 9);
    ASSERT_TRUE(Run("0 0 \"Nowhere\" importmap"));
    EXPECT_EQ(9, Kingdom().GetParcelAtTile(3, 3));

    // clearmap -1 clears the kingdom map (its parcel grid goes).
    ASSERT_TRUE(Kingdom().HasParcelGrid());
    ASSERT_TRUE(Run("-1 clearmap"));
    EXPECT_FALSE(Kingdom().HasParcelGrid());
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // vector.
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}

TEST_F(MapScriptTest, RegionOperatorsOfTheKingdomMap)
{
    ASSERT_TRUE(Run("0 8 buildmap"));
    cKingdomMap& k = Kingdom();
    const uint32_t before = k.GetMapFlags();
    ASSERT_TRUE(Run("editor_region_estate_ovelay"));
    EXPECT_EQ(before ^ 1u, k.GetMapFlags());

    k.GetParcelRegions().Get(3)->m_iParcelId = 3;

    k.GetParcelRegions().Get(3)->m_uFlags |= PARCEL_REGION_ON_MAP;
    k.GetParcelRegions().Get(3)->m_uFlags = PARCEL_REGION_ON_MAP;
    // The links are made from the top down only: kingdom 2 lists region 6, and region 6 lists
    // parcel 3. The parcel's own region and kingdom numbers are what the two operators have to
    // fill in.
    k.GetRegionList().CreateRegion(6)->m_Parcels = {3};
    k.GetKingdomList().CreateKingdom(2)->m_Regions = {6};
    ASSERT_TRUE(Run("parcelregion_setregionkingdom RecalculateBorders"));
    EXPECT_EQ(6, k.GetParcelRegions().Get(3)->m_uRegionID);
    EXPECT_EQ(2, k.GetParcelRegions().Get(3)->m_uKingdomID);
    EXPECT_EQ(std::vector<int32_t>{6}, k.GetRegionList().GetDefined());
    EXPECT_EQ(std::vector<int32_t>{2}, k.GetKingdomList().GetDefined());
    EXPECT_TRUE(k.GetKingdomList().GetKingdom(2)->m_uFlags & cKingdom::FLAG_DEFINED);
}

TEST_F(MapScriptTest, ViewRectangleDebugDisplaysRenderMapAndTerrainSeed)
{
    ASSERT_TRUE(Run("0 16 buildmap"));
    // The width only moves the map's right edge; a second call gives the same.
    int32_t saved[4];
    // The screen rectangle belongs to the global gGraphics, so it is saved here and put back after
    // the loop for the tests that follow.
    gGraphics.GetViewRect(saved);
    gGraphics.SetViewRect(0, 0, 800, 600);
    Kingdom().SetViewRect(10, 20, 810, 620);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(Run("0 400 setmaprectwidth"));
        int32_t l, t, r, b;
        Kingdom().GetViewRect(l, t, r, b);
        // The new right edge is counted from the left one, 10 + 400 = 410, and not from the old
        // right edge; that is why the second pass changes nothing.
        EXPECT_EQ((std::vector<int32_t>{10, 20, 410, 620}), (std::vector<int32_t>{l, t, r, b})) << i;
        int32_t screen[4];
        gGraphics.GetViewRect(screen);
        EXPECT_EQ(800, screen[2]) << i;
    }
    gGraphics.SetViewRect(saved[0], saved[1], saved[2], saved[3]);

    // The patch grid's four debug displays switch on and off.
    struct Display
    {
        const char* name;
        uint32_t flag;
    };
    const Display displays[] = {{"showmapXYZAxis", TPG_SHOW_AXIS},
                                {"showmapControlGrid", TPG_SHOW_CONTROL_GRID},
                                {"showmapSurfaceNormals", TPG_SHOW_SURFACE_NORMALS},
                                {"showmapBoundingBoxes", TPG_SHOW_BOUNDING_BOXES}};
    const cTerrainPatchGrid& grid = Kingdom().GetTerrainPatchGrid();
    for (const Display& d : displays)
    {
        ASSERT_TRUE(Run(std::string("0 1 ") + d.name));
        EXPECT_TRUE(grid.GetFlags() & d.flag) << d.name;
        // Switched off for map 0, then on for map 7: if an unknown map fell back to the kingdom
        // map, the flag would be set again and the next check would fail.
        ASSERT_TRUE(Run(std::string("0 0 ") + d.name + " 7 1 " + d.name));   // no map 7: nothing
        EXPECT_FALSE(grid.GetFlags() & d.flag) << d.name;
    }

    // The render map's row width: set, kept by -1; a level without textures is refused.
    cTileRenderMap& render = gGame.GetMapList().GetTileRenderMap();
    ASSERT_TRUE(Run("6 resetrendermap"));
    EXPECT_EQ(6, render.GetBlocksPerRow());
    ASSERT_TRUE(Run("-1 resetrendermap 1 settilelevel"));
    EXPECT_EQ(6, render.GetBlocksPerRow());
    EXPECT_EQ(0, render.GetLevel());

    // setterraintype seeds the C random source with a seed of the game's generator.
    RandomGenerator copy = g_randomGenerator;
    // The seed is drawn from a copy, so the game's generator does not advance and setterraintype
    // gets this same number.
    const int32_t seed = copy.NextSeed();
    CrtSrand(12345);
    ASSERT_TRUE(Run("3 4 1 setterraintype"));
    // Drawn right after the script and before the source is seeded again: the first number after
    // the operator's seeding has to equal the first one after seeding with the predicted value.
    // The 12345 above keeps an older state from matching by chance.
    const int drawn = CrtRand();
    EXPECT_TRUE(Kingdom().IsTileLayerUsed(3, 4, 1));
    CrtSrand(unsigned(seed));
    EXPECT_EQ(CrtRand(), drawn);

    // The panels open without their dialogs; no facing drag is under way.
    m_pInterp->ClearOperands();
    ASSERT_TRUE(Run("open_kingdom_panel open_combat_panel mousefacingordertime"));
    EXPECT_EQ("0", Stack());
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}

TEST_F(MapScriptTest, OneBitmapImportsEndWithTheRenderMapAndTheOverview)
{
    ASSERT_TRUE(Run("0 16 buildmap"));
    cBmpSpec roads;
    roads.width = roads.height = 16;
    roads.bpp = 32;
    roads.pixels.assign(256, 0);
    // One white pixel at x 3, y 5: index 3 + 16 * 5 = 83 of a 16-wide picture stored row by row.
    roads.pixels[3 + 16 * 5] = 0xFFFFFF;
    const std::vector<uint8_t> bytes = MakeBmp(roads);
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"map\\bmp\\DotRoads.bmp", bytes.data(), bytes.size()));
    cTileRenderMap& render = gGame.GetMapList().GetTileRenderMap();
    // 9 is a marker unlike the 2 expected afterwards, so the check shows that the import itself
    // set the row width.
    render.Reset(9);
    ASSERT_TRUE(Run("0 2 \"Dot\" importmap"));
    EXPECT_TRUE(Kingdom().TestTileFlags(3, 5, TILE_FLAG_IMPORTED_ROAD));
    EXPECT_EQ(2, render.GetBlocksPerRow());
    // A kind without a common end leaves the row width alone.
    render.Reset(9);
    ASSERT_TRUE(Run("0 7 \"Dot\" importmap"));
    EXPECT_EQ(9, render.GetBlocksPerRow());
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}
