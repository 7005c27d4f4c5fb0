// Map file benchmark: a 512 x 512 kingdom map saved to and loaded from a map file,
// beside writing and reading the same number of bytes in one block through the same
// file layer (the I/O floor). Prints the best of several rounds of each, the file
// size and the ratio to the floor (goal: within 2x); the same for the tile records
// alone. A map load also matches the tile graphics (against a tile set with rules and
// macro tiles like the game's) and rebuilds flags, movement grids and tile centres,
// which the tile records do not carry.
//
//   bench_mapfile [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileset.h"
#include "shell/cSerializeGame.h"

namespace
{
constexpr int32_t kSide = 512;
const char16_t* const kMapFile = u"map\\Bench.qxm";
const char16_t* const kFloorFile = u"map\\Floor.bin";
const char16_t* const kTileFile = u"map\\Tiles.bin";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

constexpr uint32_t kAbsent = 0x80000000u;
constexpr uint32_t kAnything = 0xFFFFFFFFu;

// Rules as the game's tile set has them: whole ground inside an area, open sides,
// outer and inner corners; 2 x 2 macro tiles for mountain, forest and deep water.
void AddGroundRules(cTileset& t, int32_t type)
{
    const uint32_t self = 1u << type;
    const uint32_t either = self | kAbsent;
    uint32_t masks[8];
    for (int32_t g = 64; g < 80; ++g)
    {
        std::fill(masks, masks + 8, self);
        t.AddRule(g, type, masks, 4);
    }
    for (int32_t side = 0; side < 4; ++side)
    {
        for (int32_t d = 0; d < 8; ++d)
            masks[d] = d % 2 ? either : self;
        masks[2 * side] = kAbsent;
        t.AddRule(4 + side, type, masks, 1);
        masks[(2 * side + 2) % 8] = kAbsent;
        t.AddRule(20 + side, type, masks, 1);
        std::fill(masks, masks + 8, self);
        masks[2 * side + 1] = kAbsent;
        t.AddRule(36 + side, type, masks, 1);
    }
}

void MakeTilesets(cTileset& t, cOverlayTileset& o)
{
    t.Setup(1, 0, 16, 8);
    t.SetTerrainType(nullptr, 0, 0, 200, 0, u"grass", 1, 3, 0);
    t.SetTerrainType(nullptr, 2, 120, 120, 120, u"mountain", 4, 0, 0);
    t.SetTerrainType(nullptr, 3, 0, 120, 0, u"forest", 1, 1, 0);
    t.SetTerrainType(nullptr, 7, 0, 0, 200, u"shallow", 2, 4, 0);
    t.SetTerrainType(nullptr, 8, 0, 0, 90, u"deep", 2, 5, 0);
    for (int32_t type : {0, 2, 3, 7, 8})
        AddGroundRules(t, type);
    const int32_t macroA[4] = {96, 97, 112, 113};
    const int32_t macroB[4] = {98, 99, 114, 115};
    for (int32_t type : {2, 3, 8})
    {
        t.AddMacroTile(type, 2, 2, macroA, 2, -1);
        t.AddMacroTile(type, 2, 2, macroB, 2, -1);
    }
    // Roads on page 6: cell N + 2E + 4S + 8W for the sides a road leaves through.
    o.Setup(1, 0, 4, 4);
    o.SetTerrainType(0, 6, 160, 140, 100, 6, u"road");
    for (int32_t cell = 0; cell < 16; ++cell)
    {
        uint32_t masks[8];
        for (int32_t d = 0; d < 8; ++d)
            masks[d] = d % 2 ? kAnything : (cell >> (d / 2)) & 1 ? 1u << 6 : kAbsent;
        o.AddRule(cell, 6, masks, 1);
    }
}

// Terrain in bands and blobs, rolling elevation, roads and rivers, 16 x 16 parcels.
bool FillMap(cKingdomMap& map)
{
    if (!map.CreateTileMap(kSide, kSide) || !map.CreateTileIdGrid(kSide, kSide, false))
        return false;
    const uint16_t layers[] = {1 << 0, (1 << 0) | (1 << 3), 1 << 2, (1 << 0) | (1 << 7), 1 << 8};
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            const int32_t band = ((x / 37) + (y / 23) + ((x * y) >> 12)) % 5;
            map.GetTileMap().GetTile(x, y).usedLayers = layers[band];
            map.SetTileElevation(x, y, float((x * 7 + y * 3) % 97) * 0.5f);
            map.SetTileId(x, y, uint16_t((x * 31 + y * 17) & 0x3FF));
            map.SetTerrainByte(x, y, uint8_t(band));
            map.SetTileParcel(x, y, 1 + (x / 32) + 16 * (y / 32) % 499);
        }
    // A road across and a river down, with their overlay values as a load sets them.
    cTileInfo info;
    for (int32_t i = 0; i < kSide; ++i)
    {
        map.GetTileInfo(i, kSide / 2, info);
        info.flags = TILE_FLAG_IMPORTED_ROAD;
        map.SetTileInfo(i, kSide / 2, info);
        map.GetTileInfo(kSide / 3, i, info);
        info.flags = TILE_FLAG_RIVER;
        map.SetTileInfo(kSide / 3, i, info);
    }
    // Matched as a load matches it, so that the tile ids saved are those a load gives.
    map.MatchTiles();
    map.UpdateAllTileFlags();
    map.BuildMoveGrids();
    return true;
}

struct sBest
{
    double save = 1e9, writeFloor = 1e9, load = 1e9, readFloor = 1e9, encode = 1e9, decode = 1e9;
    double tileSave = 1e9, tileWriteFloor = 1e9, tileLoad = 1e9, tileReadFloor = 1e9;
};
}

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    cFileSystem::SetUserFolder("/tmp/bench_mapfile_user");
    cFileSystem::SetInstallFolder("/tmp/bench_mapfile_user");

    cTileset tileset;
    cOverlayTileset overlay;
    MakeTilesets(tileset, overlay);
    cMapList source;
    cMapList target;
    if (!source.initialize() || !target.initialize())
        return 1;
    for (cMapList* pList : {&source, &target})
    {
        pList->GetMap(KINGDOM)->SetTileset(&tileset);
        pList->GetMap(KINGDOM)->SetOverlayTileset(&overlay);
    }
    if (!FillMap(static_cast<cKingdomMap&>(*source.GetMap(KINGDOM))))
        return 1;
    cGameGeneralInfo info;
    info.scenarioName = u"Bench";

    cSerializeMap save(kMapFile);
    save.SetOwners({&source, &info, nullptr, nullptr});
    cSerializeMap load(kMapFile);
    load.SetOwners({&target, &info, nullptr, nullptr});

    std::vector<uint8_t> bytes;
    save.SaveToBytes(bytes);
    const std::vector<uint8_t> floorBytes(bytes.size(), 0x5A);
    std::vector<uint8_t> readBack;

    sBest best;
    size_t tileCount = 0;
    for (int r = 0; r < rounds; ++r)
    {
        auto t0 = Clock::now();
        if (!save.Save())
            return 1;
        best.save = std::min(best.save, Seconds(t0));

        t0 = Clock::now();
        if (!cFileSystem::WriteWholeFile(kFloorFile, floorBytes.data(), floorBytes.size()))
            return 1;
        best.writeFloor = std::min(best.writeFloor, Seconds(t0));

        t0 = Clock::now();
        if (!load.Load())
            return 1;
        best.load = std::min(best.load, Seconds(t0));

        t0 = Clock::now();
        if (!cFileSystem::ReadWholeFile(kFloorFile, readBack) || readBack.size() != floorBytes.size())
            return 1;
        best.readFloor = std::min(best.readFloor, Seconds(t0));

        // The tile records alone: coded and written, read and applied to the grid.
        t0 = Clock::now();
        std::vector<uint8_t> tileBytes;
        {
            cByteWriter w(tileBytes);
            source.GetMap(KINGDOM)->WriteTiles(w);
        }
        if (!cFileSystem::WriteWholeFile(kTileFile, tileBytes.data(), tileBytes.size()))
            return 1;
        best.tileSave = std::min(best.tileSave, Seconds(t0));
        tileCount = tileBytes.size();

        t0 = Clock::now();
        if (!cFileSystem::WriteWholeFile(kFloorFile, floorBytes.data(), tileBytes.size()))
            return 1;
        best.tileWriteFloor = std::min(best.tileWriteFloor, Seconds(t0));

        t0 = Clock::now();
        std::vector<uint8_t> tileFile;
        if (!cFileSystem::ReadWholeFile(kTileFile, tileFile))
            return 1;
        cByteReader tileReader(tileFile.data(), tileFile.size());
        if (!target.GetMap(KINGDOM)->ReadTiles(tileReader))
            return 1;
        best.tileLoad = std::min(best.tileLoad, Seconds(t0));

        t0 = Clock::now();
        if (!cFileSystem::ReadWholeFile(kFloorFile, readBack))
            return 1;
        best.tileReadFloor = std::min(best.tileReadFloor, Seconds(t0));

        // The in-memory halves alone, to show what the file layer adds.
        t0 = Clock::now();
        save.SaveToBytes(bytes);
        best.encode = std::min(best.encode, Seconds(t0));
        t0 = Clock::now();
        if (!load.LoadFromBytes(bytes.data(), bytes.size()))
            return 1;
        best.decode = std::min(best.decode, Seconds(t0));
    }

    std::vector<uint8_t> again;
    load.SetOwners({&target, &info, nullptr, nullptr});
    load.SaveToBytes(again);
    std::printf("512 x 512 kingdom map file: %zu bytes, best of %d rounds%s\n", bytes.size(), rounds,
                again == bytes ? "" : " (reloaded map saves different bytes!)");
    std::printf("%-28s %10s %10s %8s\n", "", "map (ms)", "floor (ms)", "ratio");
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "save (file written)", best.save * 1e3, best.writeFloor * 1e3,
                best.save / best.writeFloor);
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "load (file read, map built)", best.load * 1e3, best.readFloor * 1e3,
                best.load / best.readFloor);
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "save tile records", best.tileSave * 1e3, best.tileWriteFloor * 1e3,
                best.tileSave / best.tileWriteFloor);
    std::printf("%-28s %10.2f %10.2f %8.2f\n", "load tile records", best.tileLoad * 1e3, best.tileReadFloor * 1e3,
                best.tileLoad / best.tileReadFloor);
    std::printf("(tile records: %zu bytes)\n", tileCount);
    std::printf("%-28s %10.2f\n", "encode in memory", best.encode * 1e3);
    std::printf("%-28s %10.2f\n", "decode in memory", best.decode * 1e3);
    cFileSystem::Remove(kMapFile);
    cFileSystem::Remove(kFloorFile);
    cFileSystem::Remove(kTileFile);
    return 0;
}
