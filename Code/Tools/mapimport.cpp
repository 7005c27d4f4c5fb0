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
//
// Each parcel's seed tile and castle site are placed where its 5 x 5 building
// square fits on open land of the parcel nearest to the parcel's middle (any
// tile of the parcel when no square fits).
#include <cstdio>
#include <string>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgTokens.h"
#include "maps/cKingdomMap.h"
#include "platform/win/WinControl.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace
{
// The open land square of the parcel nearest to the middle of its tiles.
void PlaceSites(cKingdomMap& map)
{
    const int32_t w = map.GetWidthInTiles(), h = map.GetHeightInTiles();
    cParcelRegionlist& regions = map.GetParcelRegions();
    for (int32_t id : regions.GetActive())
    {
        double sx = 0, sy = 0;
        int32_t count = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (map.GetParcelAtTile(x, y) == id)
                    sx += x, sy += y, ++count;
        cParcelRegion* pRegion = regions.Get(id);
        if (!pRegion || count == 0)
            continue;
        const double cx = sx / count - 2.0, cy = sy / count - 2.0;
        auto fits = [&](int32_t x0, int32_t y0) {
            for (int32_t y = y0; y < y0 + 5; ++y)
                for (int32_t x = x0; x < x0 + 5; ++x)
                    if (x >= w || y >= h || map.GetParcelAtTile(x, y) != id || !map.IsOpenLandTile(x, y))
                        return false;
            return true;
        };
        double best = -1.0;
        for (int32_t pass = 0; pass < 2 && best < 0.0; ++pass)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    if (pass == 0 ? !fits(x, y) : map.GetParcelAtTile(x, y) != id)
                        continue;
                    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    if (best < 0.0 || d < best)
                    {
                        best = d;
                        pRegion->m_Seed[0] = pRegion->m_Castle[0] = x;
                        pRegion->m_Seed[1] = pRegion->m_Castle[1] = y;
                    }
                }
    }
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
        pInterp->RunFile(u"tilesets.gs");
        pInterp->ExecuteString(u"0 4 \"" + name + u"\" importmap");
        cBaseMap* pMap = gGame.GetKingdomMap();
        if (pMap && pMap->GetTileMap().HasTiles())
        {
            PlaceSites(*static_cast<cKingdomMap*>(pMap));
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
