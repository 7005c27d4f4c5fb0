// libFuzzer target for the map bitmap importer: arbitrary bytes as a BMP file.
// Whatever decodes must write and read back to the same pixels; a small one is
// also built into a kingdom map as its terrain, elevation, roads and parcels.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "FuzzScratchFolder.h"
#include "core/FileSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapBitmap.h"
#include "maps/cTileset.h"

namespace
{
constexpr int32_t kMaxBuildSide = 64;

struct sSetup
{
    cTileset tileset;
    std::string folder;
    bool bListed = false;
    sSetup()
    {
        folder = fuzzscratch::UseScratchFolder();
        tileset.Setup(1, 1, 16, 8);
        tileset.SetTerrainType(nullptr, 0, 0, 200, 0, u"grass", 1, 3, 0);
        tileset.SetTerrainType(nullptr, 2, 128, 128, 128, u"rock", 4, 0, 0);
        tileset.SetTerrainType(nullptr, 7, 0, 0, 200, u"shallow", 2, 4, 0);
        cBaseMap::AddElevationRange(0, 127, 0);
        cBaseMap::AddElevationRange(128, 255, 4);
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static sSetup setup;
    cMapBitmap bitmap;
    std::string error;
    if (!bitmap.Decode(data, size, error))
    {
        if (!bitmap.IsEmpty() || error.empty())
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> bytes = bitmap.Encode();
    cMapBitmap again;
    if (!again.Decode(bytes.data(), bytes.size(), error) || again.GetWidth() != bitmap.GetWidth() ||
        again.GetHeight() != bitmap.GetHeight())
        std::abort();
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (again.GetPixel(x, y) != bitmap.GetPixel(x, y))
                std::abort();
    if (bitmap.GetWidth() > kMaxBuildSide || bitmap.GetHeight() > kMaxBuildSide)
        return 0;
    // Rewritten in place with no flush to the disk: the folder's listing stays
    // as it is after the first run.
    FILE* pFile = std::fopen((setup.folder + "/fuzz.bmp").c_str(), "wb");
    if (!pFile)
        return 0;
    const bool bWritten = std::fwrite(data, 1, size, pFile) == size;
    if (std::fclose(pFile) != 0 || !bWritten)
        return 0;
    if (!setup.bListed)
        cFileSystem::InvalidateCache();
    setup.bListed = true;
    cKingdomMap map;
    map.SetTileset(&setup.tileset);
    if (map.BuildTerrain(u"fuzz.bmp"))
    {
        map.BuildElevation(u"fuzz.bmp", 0.5f, 3);
        map.BuildRoads(u"fuzz.bmp");
        map.BuildParcels(u"fuzz.bmp");
        map.RematchAllTiles();
    }
    return 0;
}
