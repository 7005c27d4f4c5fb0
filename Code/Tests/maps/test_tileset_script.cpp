// The script functions of the tile sets, the overlay tile sets and the elevation
// ranges, run through the game's table.
#include "core/ScriptFixture.h"

#include "maps/cKingdomMap.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
class TilesetScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(GetGameOperatorTable(), GetGameConstantTable());
        CaptureErrors();
        ResetLists();
        ASSERT_TRUE(gGame.GetMapList().initialize());
        gGame.GetMapList().SetCurrentMap(KINGDOM);
    }
    void TearDown() override
    {
        ResetLists();
        cBaseMap::ClearElevationRanges();
        ScriptTest::TearDown();
    }
    static void ResetLists()
    {
        for (cTilesetList* l : {&gGame.GetTilesetList(), &gGame.GetOverlayTilesetList()})
        {
            l->DeleteAll();
            for (int k = 0; k < 3; ++k)
                l->Assign(-1, k);
        }
    }

    struct Case
    {
        const char* text;
        const char* stack;
        const char* error;   // a part of the last reported error; "" for none
    };
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
        {
            m_pInterp->ClearOperands();
            m_Errors.clear();
            ASSERT_TRUE(Run(c.text)) << c.text;
            EXPECT_EQ(c.stack, Stack()) << c.text;
            if (*c.error)
            {
                ASSERT_FALSE(m_Errors.empty()) << c.text;
                EXPECT_NE(std::string::npos, m_Errors.back().find(c.error)) << c.text << ": " << m_Errors.back();
            }
            else
                EXPECT_TRUE(m_Errors.empty()) << c.text << ": " << m_Errors.front();
        }
    }
};
}

TEST_F(TilesetScriptTest, TerrainTileSets)
{
    RunCases({
        {"tileset_new tileset_new", "0 1", ""},
        {"0 1 tileset_assign_to_map 0 tileset_get 0 tileset_get_assigned 2 tileset_get", "1 1 -1", ""},
        {"3 0 tileset_assign_to_map 3 tileset_get 3 tileset_get_assigned", "-1 -1", ""},
        {"1 7 1 16 16 0 tileset_setup", "", ""},
        {"1 7 1 16.9 16 /x tileset_setup", "1 7 1 16.9 16", "Invalid Operand Type"},
        {"9 7 1 16 16 0 tileset_setup", "", "No such tileset"},
        {"1 2 3 4 tileset_setup", "", "Operand Stack Underflow"},
        // A rule: id graphic type, eight masks, weight.
        {"1 5 0 1 1 1 1 1 1 1 1 10 tileset_add_rule", "", ""},
        {"1 300 0 1 1 1 1 1 1 1 1 10 tileset_add_rule", "", "Failed to add tileset rule"},
        {"1 5 40 1 1 1 1 1 1 1 1 10 tileset_add_rule", "", "Failed to add tileset rule"},
        {"5 5 0 1 1 1 1 1 1 1 1 10 tileset_add_rule", "", "No such tileset"},
        // A macro tile: id, the graphics, type, second type, weight, width, height.
        {"1 10 11 26 27 0 -1 5 2 2 tileset_add_macrotile", "", ""},
        {"1 10 11 0 -1 5 1 2 tileset_add_macrotile", "", "Failed to add tileset macrotile rule"},
        // Over 255 cells: refused, and its operands are taken as far as the stack holds them.
        {"1 10 11 0 -1 5 16 16 tileset_add_macrotile", "", "Failed to add tileset macrotile rule"},
        // The current map is the kingdom map, whose tile set is 1.
        {"0 tileset_type_used 40 tileset_type_used", "0 0", ""},
        {"/x tileset_type_used", "", "Invalid Operand Type"},
    });
    cTileset* t = gGame.GetTileset(1);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(7, t->GetSetupA());
    EXPECT_EQ(32, t->GetTypeCount());
    EXPECT_EQ(1u, t->GetRules(0)->rules.size());
    EXPECT_EQ(1u, t->GetMacroTiles(0)->size());
    EXPECT_EQ(1, gGame.GetMapList().GetMap(KINGDOM)->GetTilesetId());
}

TEST_F(TilesetScriptTest, ARefusedLargeMacroTileLeavesNothingOfItsOwnOnTheStack)
{
    ASSERT_TRUE(Run("tileset_new pop tileset_new pop 1 7 1 16 16 0 tileset_setup"));
    // 16 x 16 = 256 graphics after the tile set id; the value below them stays.
    std::string text = "99 1";
    for (int i = 0; i < 256; ++i)
        text += " 10";
    text += " 0 -1 5 16 16 tileset_add_macrotile";
    RunCases({{text.c_str(), "99", "Failed to add tileset macrotile rule"}});
    ASSERT_NE(nullptr, gGame.GetTileset(1));
    ASSERT_NE(nullptr, gGame.GetTileset(1)->GetMacroTiles(0));
    EXPECT_TRUE(gGame.GetTileset(1)->GetMacroTiles(0)->empty());
}

TEST_F(TilesetScriptTest, TerrainTypesNeedTextsAndANameWithAText)
{
    ASSERT_TRUE(Run("tileset_new pop 0 0 tileset_assign_to_map 0 1 1 16 16 0 tileset_setup"));
    // Operands after the one that failed stay on the stack.
    RunCases({
        // No text for the token: the function ends quietly.
        {"0 3 10 20 30 \"T_Terrain_Grass\" 1 3 0 \"Graphics\\\\grass00.tga\" tileset_set_terrain_type", "", ""},
        {"0 3 10 20 30 \"T_Terrain_Grass\" 1 3 0 7 tileset_set_terrain_type", "0 3 10 20 30 \"T_Terrain_Grass\" 1 3 0", "Invalid Operand Type"},
        {"0 3 10 20 30 5 1 3 0 \"x00.tga\" tileset_set_terrain_type", "0 3 10 20 30", "Invalid Operand Type"},
        {"0 3 10 20 30 \"T\" /p 3 0 \"x00.tga\" tileset_set_terrain_type", "0 3 10 20 30 \"T\"", "Invalid Operand Type"},
        {"\"x00.tga\" tileset_set_terrain_type", "", "Operand Stack Underflow"},
    });
    EXPECT_FALSE(gGame.GetTileset(0)->IsTerrainTypeDefined(3));
}

TEST_F(TilesetScriptTest, OverlayTileSets)
{
    RunCases({
        {"overlay_tileset_new", "0", ""},
        {"2 0 overlay_tileset_assign_to_map 2 overlay_tileset_get_assigned 2 overlay_tileset_get", "0 -1", ""},
        {"5 0 overlay_tileset_assign_to_map 5 overlay_tileset_get_assigned", "-1", ""},
        {"0 0 0 16 16 overlay_tileset_setup", "", ""},
        {"3 0 0 16 16 overlay_tileset_setup", "", "No such tileset"},
        {"0 1 \"Graphics\\\\roads00.tga\" overlay_tileset_add_graphic", "", ""},
        {"0 1 7 overlay_tileset_add_graphic", "0 1", "Invalid Overlay Page Filename"},
        {"overlay_tileset_add_graphic", "", "Invalid Overlay Page Filename"},
        {"0 /p \"x.tga\" overlay_tileset_add_graphic", "0", "Invalid Overlay Page Id"},
        {"0 3 \"x.tga\" overlay_tileset_add_graphic", "", "Invalid Overlay Page Id"},
        {"/i 1 \"x.tga\" overlay_tileset_add_graphic", "", "Invalid Overlay Page Tileset ID"},
        {"4 1 \"x.tga\" overlay_tileset_add_graphic", "", "No such tileset"},
        {"0 7 6 1 1 1 1 1 1 1 1 1 overlay_tileset_add_rule", "", ""},
        {"0 7 16 1 1 1 1 1 1 1 1 1 overlay_tileset_add_rule", "", "Failed to add tileset rule"},
        {"0 1 6 1 2 3 8 \"T_Overlay_Road\" overlay_tileset_set_terrain_type", "", ""},
        {"0 1 6 1 2 3 8 9 overlay_tileset_set_terrain_type", "0 1 6 1 2 3 8", "Invalid Operand Type"},
    });
    const cOverlayTileset* t = gGame.GetOverlayTileset(0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(std::u16string(u"Graphics\\roads00.tga"), t->GetPageFile(1));
    EXPECT_EQ(1u, t->GetRules(6)->rules.size());
}

TEST_F(TilesetScriptTest, ElevationRanges)
{
    RunCases({
        {"0 99 10 addelevationrange 50 255.5 20 addelevationrange", "", ""},
        {"1 2 \"x\" addelevationrange", "1 2", "Invalid Operand Type"},
    });
    ASSERT_EQ(2u, cBaseMap::GetElevationRanges().size());
    EXPECT_EQ(255, cBaseMap::GetElevationRanges()[1].high);
    RunCases({{"clearelevationranges", "", ""}});
    EXPECT_TRUE(cBaseMap::GetElevationRanges().empty());
}

TEST_F(TilesetScriptTest, TheGamesTileSetsFromItsData)
{
    cFileSystem::SetInstallFolder(GAME_SOURCE_DIR "/Data");
    RunCases({{"\"tilesets.gs\" run", "", ""}});
    cTileset* t = gGame.GetTileset(0);
    cOverlayTileset* o = gGame.GetOverlayTileset(0);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, o);
    for (int kind = 0; kind < 3; ++kind)
    {
        EXPECT_EQ(0, gGame.GetTilesetList().GetAssigned(kind));
        EXPECT_EQ(0, gGame.GetOverlayTilesetList().GetAssigned(kind));
    }
    EXPECT_EQ(16, t->GetGraphicColumns());
    EXPECT_GE(t->GetSetupA(), 1);   // elevation offsets need it
    for (int type = 0; type <= 8; ++type)
        EXPECT_EQ(13u, t->GetRules(type)->rules.size()) << type;   // 16 variants merge into one rule
    EXPECT_EQ(2u, t->GetMacroTiles(8)->size());
    EXPECT_EQ(std::u16string(u"Graphics\\Terrain\\Roads00.tga"), o->GetPageFile(0));
    EXPECT_EQ(std::u16string(u"Graphics\\Terrain\\Fields00.tga"), o->GetPageFile(1));
    EXPECT_EQ(std::u16string(u"Graphics\\Terrain\\Rivers00.tga"), o->GetPageFile(2));
    EXPECT_EQ(16u, o->GetRules(5)->rules.size());
    EXPECT_EQ(16, o->GetGraphicColumns());   // four bands of 64 cells: crops by stage, rubble and stumps
    EXPECT_EQ(16, o->GetGraphicRows());
    EXPECT_EQ(16u, o->GetRules(6)->rules.size());
    EXPECT_EQ(8u, cBaseMap::GetElevationRanges().size());

    // Sand in grass: its sides and corners open toward the grass. (The types are
    // defined here: without the text library their names have no text.)
    t->SetTerrainType(nullptr, 0, 60, 140, 40, u"grass", 1, 3, 0);
    t->SetTerrainType(nullptr, 5, 220, 200, 140, u"sand", 1, 3, 0);
    cKingdomMap map;
    map.SetTileset(t);
    map.SetOverlayTileset(o);
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    ASSERT_TRUE(map.CreateTileIdGrid(8, 8, false));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            map.SetTileLayer(x, y, 0);
            if (x >= 2 && x <= 5 && y >= 2 && y <= 5)
                map.SetTileLayer(x, y, 5);
        }
    map.GetTileMap().SetOverlayTileset(1, 1, 6, 8);
    map.GetTileMap().SetOverlayTileset(1, 2, 6, 8);
    // A river east of the sand from (6, 1), going east and south; a pond alone at
    // (1, 6); a short river below the sand. (A tile at the map's edge counts
    // itself as its neighbour beyond the edge.)
    const std::pair<int, int> river[] = {{6, 1}, {6, 2}, {6, 3}, {7, 1}, {1, 6}, {3, 6}, {4, 6}};
    for (const auto& [x, y] : river)
        map.GetTileMap().SetOverlayTileset(x, y, 5, 5);
    map.MatchTiles();
    struct Case { int x, y; uint16_t graphic; };
    for (const Case& c : {Case{3, 2, 4}, Case{5, 3, 5}, Case{4, 5, 6}, Case{2, 4, 7}, Case{5, 2, 20}, Case{5, 5, 21},
                          Case{2, 5, 22}, Case{2, 2, 23}})
        EXPECT_EQ(c.graphic, map.GetTileMap().GetTile(c.x, c.y).layerGraphic[5]) << c.x << "," << c.y;
    const uint16_t inside = map.GetTileMap().GetTile(3, 3).layerGraphic[5];
    EXPECT_TRUE(inside >= 64 && inside < 80) << inside;
    EXPECT_EQ(4, map.GetTileMap().GetTile(1, 1).overlayGraphic[6]);   // a road going south
    EXPECT_EQ(1, map.GetTileMap().GetTile(1, 2).overlayGraphic[6]);   // and its end going north
    // The river's first tiles by the sides they leave through; the tiles after
    // them as the matching lays a river going on.
    for (const Case& c : {Case{6, 1, 2 | 4}, Case{1, 6, 0}, Case{3, 6, 2}, Case{7, 1, 170}, Case{6, 2, 154},
                          Case{6, 3, 154}, Case{4, 6, 170}})
        EXPECT_EQ(c.graphic, map.GetTileMap().GetTile(c.x, c.y).overlayGraphic[5]) << c.x << "," << c.y;
}
