// The game's maps: the kingdom map, the combat map and the scratch map, the
// current one, and the terrain detail level. Only what the scene uses is here
// so far; the maps themselves are created by the map list's initialisation,
// which comes with the maps.
#pragma once

#include <cstdint>

class cBaseMap;

class cMapList
{
public:
    enum : int32_t { KINGDOM = 0, COMBAT = 1, SCRATCH_MAP = 2, kMapCount = 3 };
    static constexpr int32_t kMaxDetailLevel = 5;

    cMapList() = default;
    ~cMapList();
    cMapList(const cMapList&) = delete;
    cMapList& operator=(const cMapList&) = delete;

    cBaseMap* GetCurrentMap() const { return m_pCurrentMap; }
    // Index 0 ... 2 makes that map current (true); another index leaves no
    // current map (false).
    bool SetCurrentMap(int32_t index);

    int32_t GetTerrainDetailLevel() const { return m_iTerrainDetailLevel; }
    // Levels 0 ... 5; a level above 5 is refused (false).
    bool SetTerrainDetailLevel(int32_t level);

    // The objects pass of the current map: false without one.
    bool RenderCurrentMap();

    cBaseMap* m_pMaps[kMapCount] = {nullptr, nullptr, nullptr};  // owned
    cBaseMap* m_pCurrentMap = nullptr;
    int32_t m_iTerrainDetailLevel = 0;
};
