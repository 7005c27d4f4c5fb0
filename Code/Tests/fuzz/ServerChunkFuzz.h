// Shared parts of the fuzz targets of the server game's chunk bodies: the
// small map object table and kingdom map the "ResourceObjects" body is read
// against, and the seeds (a first byte choosing the version, then the body)
// that make_fuzz_seeds writes for both targets.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ByteStream.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "maps/cMapObjectDatabase.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"

namespace serverfuzz
{
// A tree, a 3 x 3 mountain and a building of the kingdom map.
inline constexpr char kObjectTable[] =
    "Pine_1\tPINE_KINGDOM_MAP\t1\t1\tRLtree\tPine 1\tGraphics\\MapObjects\\Pine1.GR2\r"
    "Rock_1\tKINGDOM_MAP\t3\t3\tRLmountain\tRock 1\tGraphics\\MapObjects\\Rock1.GR2\r"
    "Barn_1\tKINGDOM_MAP\t2\t2\tRLbuilding\tBarn 1\tGraphics\\MapObjects\\Barn1.GR2\r";

struct sWorld
{
    cMapObjectDatabase db;
    cMapList maps;
    cBaseMap* pMap = nullptr;

    bool Init()
    {
        if (!db.LoadTableText(reinterpret_cast<const uint8_t*>(kObjectTable), sizeof kObjectTable - 1) ||
            !maps.initialize())
            return false;
        pMap = maps.GetMap(KINGDOM);
        pMap->SetTileSize(2.0f, 2.0f);
        return pMap->CreateTileMap(16, 16);
    }
    int32_t Id(const char* name) const
    {
        const cMapObjectType* t = db.FindObjectTypeByName(name);
        return t ? t->typeId : 0;
    }
};

inline std::vector<uint8_t> WithVersion(uint8_t version, std::vector<uint8_t> body)
{
    body.insert(body.begin(), version);
    return body;
}

// (name, bytes) of the seeds of fuzz_gameserver_chunk and fuzz_resourceobjects_chunk.
struct sSeed
{
    const char* target;
    const char* name;
    std::vector<uint8_t> bytes;
};

inline std::vector<sSeed> ServerChunkSeeds(const sWorld& world)
{
    std::vector<sSeed> seeds;
    cServerGame server;
    server.m_iTick = 4500;
    server.m_iClientAllowedTick = 4509;
    server.m_iServerAllowedTick = 4510;
    server.m_iWinner = 2;
    server.m_iVictoryCandidate = 1;
    std::vector<uint8_t> body;
    {
        cByteWriter out(body);
        server.Save(out);
    }
    seeds.push_back({"fuzz_gameserver_chunk", "gameserver_v1.bin", WithVersion(1, body)});
    seeds.push_back({"fuzz_gameserver_chunk", "gameserver_v0.bin",
                     WithVersion(0, std::vector<uint8_t>(body.begin(), body.begin() + 8))});

    cServerResourceLevel level;
    const float tree[3] = {3.0f, 5.0f, 0.0f}, rock[3] = {15.0f, 15.0f, 2.0f}, barn[3] = {20.5f, 8.0f, 0.0f};
    level.CreateTree(world.Id("Pine_1"), tree);
    level.CreateTree(world.Id("Rock_1"), rock);
    level.CreateBuilding(world.Id("Barn_1"), barn, 7);
    std::vector<uint8_t> objects;
    {
        cByteWriter out(objects);
        level.SaveResourceObjects(out);
    }
    seeds.push_back({"fuzz_resourceobjects_chunk", "objects_v7.bin", WithVersion(7, objects)});
    // Version 0 has no next object ID and no object IDs in the records.
    std::vector<uint8_t> old;
    {
        cByteWriter out(old);
        out.WriteS32(1);
        out.WriteS32(cServerResourceObject::TYPE_TREE);
        out.WriteS32(world.Id("Pine_1"));
        for (float f : tree)
            out.WriteF32(f);
    }
    seeds.push_back({"fuzz_resourceobjects_chunk", "objects_v0.bin", WithVersion(0, old)});
    return seeds;
}
}  // namespace serverfuzz
