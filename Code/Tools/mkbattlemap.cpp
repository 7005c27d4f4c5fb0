// mkbattlemap: builds the bundled combat map with the game's own map code and
// saves it as combat map files, headless:
//
//   mkbattlemap FOLDER
//
// FOLDER is an installation folder (the staged Data/): its "tilesets.gs" sets up
// the tile sets; the combat map is a blank 128 x 128 map of grass with a hill in
// its middle and a band of scrub along its north edge (forest floor with scrub
// objects), matched by the tile matching pass, and written as
// "Map\Battle\Field01.qxb" and "map\BATTLE\preloaded.qxb". Exit code 0 on success,
// 1 when a file could not be written, 2 for a wrong command line.
#include <cmath>
#include <cstdio>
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
constexpr int32_t kGrass = 0;
constexpr int32_t kForestFloor = 4;
constexpr int32_t kScrubRows = 6;
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkbattlemap FOLDER\n  writes FOLDER/Map/Battle/Field01.qxb\n");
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
        cCombatMapObjectList objects;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
            {
                // A round hill of 12 units, 20 tiles across, south-east of the centre.
                const float dx = float(x - 76), dy = float(y - 70);
                const float r2 = (dx * dx + dy * dy) / (20.0f * 20.0f);
                pMap->SetTileElevation(x, y, r2 < 4.0f ? 12.0f * std::exp(-r2 * 1.5f) : 0.0f);
                pMap->SetTileLayer(x, y, y < kScrubRows ? kForestFloor : kGrass, 1);
            }
        // Scrub objects along the edge, every third tile, two rows deep.
        float tw = 0, td = 0;
        pMap->GetTileSize(tw, td);
        for (int32_t x = 1; x < kSize; x += 3)
            for (int32_t row = 1; row <= 3; row += 2)
            {
                cCombatMapObjectRecord r;
                r.typeId = uint32_t(HashMapObjectName((x / 3) % 4 ? "BL_Scrub" : "BL_Tree_Pine"));
                r.position[0] = (float(x) + 0.5f) * tw;
                r.position[1] = (float(row) + 0.5f) * td;
                r.position[2] = pMap->GetElevationAtPoint(r.position[0], r.position[1]);
                r.facing = (x * 0x1111) & 0xFFFF;
                objects.records.push_back(r);
            }
        pMap->MatchTiles();
        cGameGeneralInfo info;
        info.scenarioName = u"Field01";
        code = 0;
        for (const char16_t* file : {u"Map\\Battle\\Field01.qxb", u"map\\BATTLE\\preloaded.qxb"})
        {
            cSerializeCombatMap save(file);
            save.SetOwners({&gGame.GetMapList(), &info, nullptr, &objects});
            if (!save.Save())
                code = 1;
        }
        std::fprintf(stderr, "mkbattlemap: %dx%d tiles, %d objects%s\n", pMap->GetWidthInTiles(),
                     pMap->GetHeightInTiles(), int(objects.records.size()),
                     code == 0 ? "" : " - a map file cannot be written");
        gGame.GetMapList().DeleteMaps();
    }
    FreeExitTables();
    return code;
}
