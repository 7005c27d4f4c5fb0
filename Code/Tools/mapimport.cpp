// mapimport: builds a kingdom map file from its source bitmaps with the game's own
// import and save, headless:
//
//   mapimport FOLDER NAME
//
// FOLDER is an installation folder (the staged Data/ with its text library): its
// "tilesets.gs" sets up the tile sets and elevation ranges, then the script function importmap reads
// "map\bmp\NAME*.bmp" into the kingdom map. When "map\bmp\NAMERivers.txt"
// exists, its rivers join the map ("river WIDTH SPEED", then "X Y DX DY" per point,
// in tiles: the first point starts the river along its direction, every further
// one ends a segment), and the map's deep water is built before it is saved, so
// the map file carries its finished water. Then the map is decorated (trees and
// scrub on its forest floor, a mountain on its rock, a building on a site of
// every parcel, from "Graphics\MapObjects.txt") and the map file is written as
// "Map\Resource\NAME.qxm" in the same folder. Exit code 0 on success, 1 when the
// map could not be built or written, 2 for a wrong command line.
//
// Each parcel's seed tile and castle site are placed where its 5 x 5 building
// square fits on buildable land of the parcel nearest to the parcel's middle
// (the parcel's tile nearest its middle when no square fits).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "maps/cKingdomMap.h"
#include "maps/cKingdomMapObjects.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cTileset.h"
#include "resource/cServerGame.h"
#include "platform/win/WinControl.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"
#include "terrain/ter_River.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
// Adds the rivers of the text to the map's grid; false on a malformed text.
bool AddRivers(cBaseMap& map, const std::string& text)
{
    cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
    const float tx = float(map.GetTileSizeX()), ty = float(map.GetTileSizeY());
    std::istringstream lines(text);
    std::string line;
    cRiver* river = nullptr;
    while (std::getline(lines, line))
    {
        if (line.empty() || line[0] == ';' || line[0] == '\r')
            continue;
        float a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(line.c_str(), "river %f %f", &a, &b) == 2)
        {
            const int32_t i = grid.AddRiver();
            river = i < 0 ? nullptr : grid.GetRiver(i);
            if (!river)
                return false;
            river->m_fWidth = a * tx;
            river->m_fSpeed = b;
        }
        else if (river && std::sscanf(line.c_str(), "%f %f %f %f", &a, &b, &c, &d) == 4)
        {
            if (!river->AppendSegment({a * tx, b * ty}, {c * tx, d * ty}))
                return false;
        }
        else
            return false;
    }
    return true;
}
}  // namespace

namespace
{
// The layer of the map's tile set whose terrain is named by the text key, -1
// when none.
int32_t TerrainLayer(const cBaseMap& map, const char16_t* key)
{
    const cTileset* tileset = map.GetTileset();
    const char16_t* text = DlgSys::GetTokenText(key);
    const std::u16string name = text ? text : key;
    for (int32_t t = 0; tileset && t < 16; ++t)
        if (const char16_t* n = tileset->GetTerrainName(t); n && n == name)
            return t;
    return -1;
}

// The objects that stand on the new map, as the resource level's tree and
// building objects that the map file saves.
void PlaceObjects(cKingdomMap& map, const char* name)
{
    cMapObjectDatabase& db = GetMapObjectDatabase();
    if (db.GetRecordCount() == 0 && !db.LoadTable())
        std::fprintf(stderr, "mapimport: %s: no map object table, the map stays bare\n", name);
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    level.DeleteResourceObjects();
    const cKingdomMapObjectCounts n =
        PlaceKingdomMapObjects(map, level, db, TerrainLayer(map, u"T_Terrain_ForestFloor"),
                               TerrainLayer(map, u"T_Terrain_Rock"), 1);
    std::fprintf(stderr, "mapimport: %s: %d trees, %d scrub, %d buildings, %d mountains\n", name, n.trees, n.scrub,
                 n.buildings, n.mountains);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: mapimport FOLDER NAME\n  writes FOLDER/Map/Resource/NAME.qxm\n");
        return 2;
    }
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(argv[1]);
    cFileSystem::SetUserFolder(argv[1]);
    const std::u16string name = Utf8ToU16(argv[2]);

    BuildStartupTables();
    // The terrain types take their names from the text library; a type without
    // a name is not defined and its colour would match no pixel.
    LoadTextLibraryFile(u"qarv3text.dll");
    int code = 1;
    if (gGame.GetMapList().initialize())
    {
        std::unique_ptr<GSInterpreter> pInterp = CreateGameInterpreter();
        // The tile set's type names are text keys: without the text library no
        // type would be defined and no bitmap colour would find its terrain.
        DlgSys::LoadTextLibrary(u"qarv3text.dll");
        pInterp->RunFile(u"tilesets.gs");
        pInterp->ExecuteString(u"0 4 \"" + name + u"\" importmap");
        cBaseMap* pMap = gGame.GetKingdomMap();
        std::vector<uint8_t> rivers;
        const std::u16string riverFile = u"map\\bmp\\" + name + u"Rivers.txt";
        bool riversOk = true;
        if (pMap && pMap->GetTileMap().HasTiles() && cFileSystem::ReadWholeFile(riverFile.c_str(), rivers))
            riversOk = AddRivers(*pMap, std::string(rivers.begin(), rivers.end()));
        if (pMap && pMap->GetTileMap().HasTiles() && !pMap->GetTerrainPatchGrid().BuildDeepWaterGeometry(true))
            riversOk = false;
        if (!riversOk)
            std::fprintf(stderr, "mapimport: %s: the rivers or the deep water cannot be built\n", argv[2]);
        else if (pMap && pMap->GetTileMap().HasTiles())
        {
            PlaceObjects(*static_cast<cKingdomMap*>(pMap), argv[2]);
            cGameGeneralInfo info;
            info.scenarioName = name;
            const std::u16string file = u"Map\\Resource\\" + name + u".qxm";
            cSerializeMap save(file.c_str());
            cChunkOwners owners{&gGame.GetMapList(), &info, nullptr, nullptr};
            owners.pResourceObjects = &GetServerGame().GetResourceLevel();
            save.SetOwners(owners);
            code = save.Save() ? 0 : 1;
            std::fprintf(stderr, "mapimport: %s: %dx%d tiles, %d parcels, %d border posts%s\n", argv[2],
                         pMap->GetWidthInTiles(), pMap->GetHeightInTiles(),
                         static_cast<cKingdomMap*>(pMap)->GetBorderSystem().GetParcelColorCount(),
                         int(static_cast<cKingdomMap*>(pMap)->GetBorderSystem().GetPosts().size()),
                         code == 0 ? "" : " - the map file cannot be written");
        }
        else
            std::fprintf(stderr, "mapimport: %s: no map was built\n", argv[2]);
        gGame.GetMapList().DeleteMaps();
    }
    FreeExitTables();
    return code;
}
