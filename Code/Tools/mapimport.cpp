// mapimport: builds a kingdom map file from its source bitmaps with the game's own
// import and save, headless:
//
//   mapimport FOLDER NAME
//
// FOLDER is an installation folder (the staged Data/): its "tilesets.gs" sets up
// the tile sets and elevation ranges, then the script function importmap reads
// "map\bmp\NAME*.bmp" into the kingdom map, and the map file is written as
// "Map\Resource\NAME.qxm" in the same folder. Exit code 0 on success, 1 when the
// map could not be built or written, 2 for a wrong command line.
#include <cstdio>
#include <string>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "maps/cKingdomMap.h"
#include "platform/win/WinControl.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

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
    int code = 1;
    if (gGame.GetMapList().initialize())
    {
        std::unique_ptr<GSInterpreter> pInterp = CreateGameInterpreter();
        pInterp->RunFile(u"tilesets.gs");
        pInterp->ExecuteString(u"0 4 \"" + name + u"\" importmap");
        cBaseMap* pMap = gGame.GetKingdomMap();
        if (pMap && pMap->GetTileMap().HasTiles())
        {
            cGameGeneralInfo info;
            info.scenarioName = name;
            const std::u16string file = u"Map\\Resource\\" + name + u".qxm";
            cSerializeMap save(file.c_str());
            save.SetOwners({&gGame.GetMapList(), &info, nullptr, nullptr});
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
