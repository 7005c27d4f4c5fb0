// Tile matching and map import benchmark: a 512 x 512 kingdom map with the game's
// own tile sets (Data/tilesets.gs), its terrain in patches of all nine types and a
// road grid. Times the whole-map matching pass, and the import of the terrain
// (which matches too), elevation and roads bitmaps; prints the best of several
// rounds of each and the time per tile.
//
//   bench_tilematch [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapBitmap.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kSide = 512;
constexpr double kTiles = double(kSide) * kSide;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The colour keys of the nine terrain types of the game's tile set.
const uint32_t kColours[9] = {0x3C8C28, 0x78B43C, 0x808080, 0x8C7850, 0x285A1E,
                              0xDCC88C, 0xA08C64, 0x4682C8, 0x1E3C8C};

bool WriteBitmaps()
{
    cMapBitmap terrain, elevation, roads;
    if (!terrain.Create(kSide, kSide) || !elevation.Create(kSide, kSide) || !roads.Create(kSide, kSide))
        return false;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            // Irregular patches a few dozen tiles across.
            const uint32_t h = uint32_t((x / 19) * 73856093u ^ (y / 13) * 19349663u ^ ((x + y) / 29) * 83492791u);
            terrain.SetPixel(x, y, kColours[(h >> 7) % 9]);
            elevation.SetPixel(x, y, uint32_t((x * 3 + y * 5) & 0xFF));
            roads.SetPixel(x, y, (x % 64 == 7 || y % 48 == 11) ? 0xFFFFFF : 0);
        }
    return terrain.Save(u"map\\bmp\\BenchTerrain.bmp") && elevation.Save(u"map\\bmp\\BenchElev.bmp") &&
           roads.Save(u"map\\bmp\\BenchRoads.bmp");
}

void Report(const char* what, double seconds)
{
    std::printf("%-28s %9.2f ms  %7.1f ns/tile\n", what, seconds * 1e3, seconds / kTiles * 1e9);
}
}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    cFileSystem::SetUserFolder("/tmp/bench_tilematch_user");
    cFileSystem::SetInstallFolder(GAME_SOURCE_DIR "/Data");

    GSInterpreter interp(GetGameOperatorTable(), GetGameConstantTable(), 0, 0, GS_NAME_CAPACITY);
    if (!interp.ExecuteString(u"\"tilesets.gs\" run"))
        return 1;
    cTileset* pTileset = gGame.GetTileset(0);
    cOverlayTileset* pOverlay = gGame.GetOverlayTileset(0);
    if (!pTileset || !pOverlay)
        return 1;
    // The names of the types come from the text library, which the benchmark does
    // not load: the types are defined here with the script's colours and costs.
    const int32_t move[9][2] = {{1, 3}, {1, 3}, {4, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 5}, {2, 4}, {2, 5}};
    for (int32_t t = 0; t < 9; ++t)
        pTileset->SetTerrainType(nullptr, t, int32_t(kColours[t] >> 16), int32_t(kColours[t] >> 8 & 0xFF),
                                 int32_t(kColours[t] & 0xFF), u"terrain", move[t][0], move[t][1], 0);
    if (!WriteBitmaps())
        return 1;

    double match = 1e9, terrain = 1e9, elevation = 1e9, roads = 1e9;
    for (int r = 0; r < rounds; ++r)
    {
        cKingdomMap map;
        map.SetTileset(pTileset);
        map.SetOverlayTileset(pOverlay);
        auto t0 = Clock::now();
        if (!map.BuildTerrain(u"map\\bmp\\BenchTerrain.bmp"))
            return 1;
        terrain = std::min(terrain, Seconds(t0));
        t0 = Clock::now();
        if (!map.BuildElevation(u"map\\bmp\\BenchElev.bmp", 0.5f, 0))
            return 1;
        elevation = std::min(elevation, Seconds(t0));
        t0 = Clock::now();
        if (!map.BuildRoads(u"map\\bmp\\BenchRoads.bmp"))
            return 1;
        roads = std::min(roads, Seconds(t0));
        t0 = Clock::now();
        map.MatchTiles();
        match = std::min(match, Seconds(t0));
    }
    std::printf("512 x 512 tiles, best of %d rounds\n", rounds);
    Report("matching pass (with roads)", match);
    Report("terrain import with match", terrain);
    Report("elevation import", elevation);
    Report("roads import", roads);
    Report("whole import", terrain + elevation + roads);
    return 0;
}
