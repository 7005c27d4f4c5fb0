// The server side's record of a combat map read from a combat map file: the tiles
// the battle grid is built from, and where in the file the rivers begin, so that
// the client's combat map can read them when the player enters the battle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cCastleLayout;
#include "battle/cAutoDeploymentManager.h"

class cServerCombatMap
{
public:
    struct sTile
    {
        uint32_t flags = 0;
        float elevation = 0.0f;
        uint16_t usedLayers = 0;
        uint16_t tileId = 0;
    };

    // width x height blank tiles; false (and no tiles) for a size below 1.
    bool ResizeGrid(int32_t width, int32_t height);
    // Nothing outside the grid.
    void SetTileInfo(int32_t x, int32_t y, uint32_t flags, float elevation, uint16_t usedLayers,
                     uint16_t tileId);
    // False (values untouched) outside the grid.
    bool GetTileInfo(int32_t x, int32_t y, uint32_t& flags, float& elevation, uint16_t& usedLayers,
                     uint16_t& tileId) const;

    // The tile (x, y), or null outside the grid.
    sTile* GetTile(int32_t x, int32_t y)
    {
        return x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight ? nullptr
                                                                  : &m_Tiles[size_t(x) + size_t(y) * size_t(m_iWidth)];
    }
    // False when one of the eight neighbours of (x, y) inside the grid has tile
    // flag 0x0100 (a tree), else true.
    bool IsTileClear(int32_t x, int32_t y) const;
    // The castle layout standing on the map, null when none (not owned).
    const cCastleLayout* GetCastleLayout() const { return m_pCastleLayout; }
    void SetCastleLayout(const cCastleLayout* pLayout) { m_pCastleLayout = pLayout; }

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

    // The file the record was read from and the offset of its river block.
    std::u16string fileName;
    size_t riverOffset = 0;
    int32_t mapVersion = 0;   // the combat map record's own version

    // The number the combat registry gave the record when it loaded it.
    int32_t m_iMapNumber = 0;
    // The deployment zones, two groups of four, and whether siege companies
    // may be placed on this map.
    cDeploymentZone m_Zones[2][4];
    bool m_bSiegeAllowed = false;

private:
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::vector<sTile> m_Tiles;
    const cCastleLayout* m_pCastleLayout = nullptr;
};
