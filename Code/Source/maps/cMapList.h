// The game's three maps, by kind: KINGDOM (a cKingdomMap), COMBAT and SCRATCH_MAP
// (cCombatMap each), and the current one.
#pragma once

#include <cstdint>
#include <memory>

#include "maps/cBaseMap.h"
#include "maps/cTileRenderMap.h"

constexpr int32_t kMapCount = 3;
// The slot textures the game's tile render map starts with.
constexpr int32_t kTileRenderMapSlots = 128;

class cMapList
{
public:
    cMapList();
    ~cMapList();
    cMapList(const cMapList&) = delete;
    cMapList& operator=(const cMapList&) = delete;

    // Creates and initialises the three maps; a map that cannot be created shows its
    // "Critical Error" box and answers false.
    bool initialize();
    // Saves the camera view of the current map; an index outside 0..2 leaves no
    // current map and answers false.
    bool SetCurrentMap(int32_t index);
    // The bitmap builds of map index (false for an index outside 0..2).
    bool BuildTerrain(int32_t index, const char16_t* pPath);
    bool BuildElevation(int32_t index, const char16_t* pPath, float fScale, int32_t iOffset);
    void FreeAllGrids();
    // Deletes every map without its clean-up.
    void DeleteMaps();

    cBaseMap* GetMap(int32_t index) const
    {
        return index >= 0 && index < kMapCount ? m_Maps[index].get() : nullptr;
    }
    cBaseMap* GetCurrentMap() const { return m_pCurrentMap; }

    static constexpr int32_t kMaxDetailLevel = 5;
    int32_t GetTerrainDetailLevel() const { return m_iTerrainDetailLevel; }
    // Levels 0 ... 5; a level above 5 is refused (false).
    bool SetTerrainDetailLevel(int32_t level);

    // The objects pass of the current map, run by the scene: false without one.
    bool RenderCurrentMap();

    // Puts a map of the caller's into a slot (the list owns it from then on).
    void SetMap(int32_t index, std::unique_ptr<cBaseMap> pMap);

    // The tile render map with its 128 texture slots (game initialisation).
    bool InitRenderMap() { return m_RenderMap.Init(kTileRenderMapSlots); }
    // The ground textures of the current map's blocks.
    cTileRenderMap& GetTileRenderMap() { return m_RenderMap; }
    // The ground textures of the blocks start over for the map's size: one
    // block per eight tiles of a row.
    void ResetTileRenderMap(const cBaseMap& map) { m_RenderMap.Reset(map.GetWidthInTiles() / 8); }

private:
    std::unique_ptr<cBaseMap> m_Maps[kMapCount];
    cTileRenderMap m_RenderMap;
    cBaseMap* m_pCurrentMap = nullptr;
    int32_t m_iTerrainDetailLevel = 0;
};
