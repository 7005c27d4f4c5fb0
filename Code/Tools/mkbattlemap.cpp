// mkbattlemap: builds the bundled combat maps with the game's own map code and
// saves them as combat map files, headless:
//
//   mkbattlemap FOLDER
//
// FOLDER is an installation folder (the staged Data/): its "tilesets.gs" sets up
// the tile sets; the maps are matched by the tile matching pass. The first two are
// 128 x 128 tiles:
// - "Map\Battle\Field01.qxb" (also written as "map\BATTLE\preloaded.qxb"):
//   grass with a hill in its middle and a band of scrub along its north edge
//   (forest floor with scrub objects);
// - "Map\Battle\Ford01.qxb": flat grass cut from north to south by a river of
//   deep water, 16 tiles across, whose banks fall too steeply to be crossed,
//   except at a ford, a sand bar three tiles wide (rows 62 to 64) level with
//   the banks;
// - "Map\Battle\Siege01.qxb": plain grass of 256 x 256 tiles, room for a
//   castle layout in its middle (tiles 96 to 159) and a field around it;
// - "Map\Battle\CastleEditor.qxb": plain grass of 64 x 64 tiles, the square of
//   one castle layout, that the castle editor edits on.
// Exit code 0 on success, 1 when a file could not be written, 2 for a wrong
// command line.
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "platform/win/WinControl.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace {
constexpr int32_t kSize = 128;
constexpr int32_t kCastleEditorSize = 64;
constexpr int32_t kSiegeSize = 256;
constexpr int32_t kGrass = 0;
constexpr int32_t kForestFloor = 4;
constexpr int32_t kScrubRows = 6;
constexpr int32_t kSand = 5;
constexpr int32_t kDeepWater = 8;
// The river of Ford01: columns 56..71, its ford's level causeway rows 61..65
// (the outer two rows fall off steeply, leaving 62..64 passable).
constexpr int32_t kRiverFirst = 56, kRiverLast = 71;
constexpr int32_t kFordFirst = 61, kFordLast = 65;
constexpr float kBankLevel = 12.0f;

// Field01: grass, a hill and a band of scrub along the north edge.
void BuildField(cBaseMap& map, cCombatMapObjectList& objects)
{
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            // A round hill of 12 units, 20 tiles across, south-east of the centre.
            const float dx = float(x - 76), dy = float(y - 70);
            const float r2 = (dx * dx + dy * dy) / (20.0f * 20.0f);
            map.SetTileElevation(x, y, r2 < 4.0f ? 12.0f * std::exp(-r2 * 1.5f) : 0.0f);
            map.SetTileLayer(x, y, kGrass, 1);
            if (y < kScrubRows)
                map.SetTileLayer(x, y, kForestFloor, 0);
        }
    // Scrub objects along the edge, every third tile, two rows deep.
    float tw = 0, td = 0;
    map.GetTileSize(tw, td);
    for (int32_t x = 1; x < kSize; x += 3)
        for (int32_t row = 1; row <= 3; row += 2)
        {
            cCombatMapObjectRecord r;
            r.typeId = uint32_t(HashMapObjectName((x / 3) % 4 ? "BL_Scrub" : "BL_Tree_Pine"));
            r.position[0] = (float(x) + 0.5f) * tw;
            r.position[1] = (float(row) + 0.5f) * td;
            r.position[2] = map.GetElevationAtPoint(r.position[0], r.position[1]);
            r.facing = (x * 0x1111) & 0xFFFF;
            objects.records.push_back(r);
        }
}

// Ford01: the river is a V-shaped bed 1.5 units deeper per tile toward its
// middle, so every tile of it is too steep to cross; the ford is level sand
// (shallow water would be a fixed obstacle to the battle's path planning).
void BuildFord(cBaseMap& map)
{
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const bool river = x >= kRiverFirst && x <= kRiverLast;
            const bool ford = river && y >= kFordFirst && y <= kFordLast;
            const float fromMiddle = std::fabs(float(x) - float(kRiverFirst + kRiverLast) / 2.0f);
            const float depth = river && !ford ? 1.5f * (8.0f - fromMiddle) : 0.0f;
            map.SetTileElevation(x, y, kBankLevel - depth);
            // Grass lies under the sand and the water, as under every tile of
            // an imported map: the edges of the upper layer blend into it.
            map.SetTileLayer(x, y, kGrass, 1);
            if (river)
                map.SetTileLayer(x, y, ford ? kSand : kDeepWater, 0);
        }
}

// Matches the map's tiles and saves it under each of the names.
int SaveMap(cBaseMap& map, const char16_t* scenarioName, cCombatMapObjectList& objects,
            std::initializer_list<const char16_t*> files)
{
    map.MatchTiles();
    // The map's deep water is computed from its tiles now: without a display
    // the grid never draws, so the rebuild that matching asks for would not
    // run, and the file would keep the water of the blank map.
    map.GetTerrainPatchGrid().BuildDeepWaterGeometry(true);
    cGameGeneralInfo info;
    info.scenarioName = scenarioName;
    int code = 0;
    for (const char16_t* file : files)
    {
        cSerializeCombatMap save(file);
        save.SetOwners({&gGame.GetMapList(), &info, nullptr, &objects});
        if (!save.Save())
            code = 1;
    }
    std::fprintf(stderr, "mkbattlemap: %s %dx%d tiles, %d objects%s\n",
                 std::string(scenarioName, scenarioName + std::char_traits<char16_t>::length(scenarioName)).c_str(),
                 map.GetWidthInTiles(), map.GetHeightInTiles(), int(objects.records.size()),
                 code == 0 ? "" : " - a map file cannot be written");
    return code;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkbattlemap FOLDER\n  writes FOLDER/Map/Battle/Field01.qxb, Ford01.qxb, Siege01.qxb and CastleEditor.qxb\n");
        return 2;
    }
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(argv[1]);
    cFileSystem::SetUserFolder(argv[1]);

    BuildStartupTables();
    int code = 1;
    if (gGame.GetMapList().initialize())
    {
        std::unique_ptr<GSInterpreter> pInterp = CreateGameInterpreter();
        pInterp->RunFile(u"tilesets.gs");
        cBaseMap* pMap = gGame.GetMapList().GetMap(COMBAT);
        gGame.GetMapList().SetCurrentMap(COMBAT);
        pMap->BuildBlankMap(kSize);
        cCombatMapObjectList fieldObjects;
        BuildField(*pMap, fieldObjects);
        code = SaveMap(*pMap, u"Field01", fieldObjects, {u"Map\\Battle\\Field01.qxb", u"map\\BATTLE\\preloaded.qxb"});

        pMap->BuildBlankMap(kSize);
        BuildFord(*pMap);
        cCombatMapObjectList fordObjects;
        if (SaveMap(*pMap, u"Ford01", fordObjects, {u"Map\\Battle\\Ford01.qxb"}) != 0)
            code = 1;

        // The siege field (a map without its grids takes the new size).
        pMap->FreeGrids();
        pMap->BuildBlankMap(kSiegeSize);
        cCombatMapObjectList siegeObjects;
        if (SaveMap(*pMap, u"Siege01", siegeObjects, {u"Map\\Battle\\Siege01.qxb"}) != 0)
            code = 1;

        // The castle editor's plain grass square of one castle layout (a map
        // without its grids takes the new size).
        pMap->FreeGrids();
        pMap->BuildBlankMap(kCastleEditorSize);
        cCombatMapObjectList noObjects;
        if (SaveMap(*pMap, u"CastleEditor", noObjects, {u"Map\\Battle\\CastleEditor.qxb"}) != 0)
            code = 1;
        gGame.GetMapList().DeleteMaps();
    }
    FreeExitTables();
    return code;
}
