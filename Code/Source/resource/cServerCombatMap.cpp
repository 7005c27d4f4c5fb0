#include "resource/cServerCombatMap.h"

bool cServerCombatMap::ResizeGrid(int32_t width, int32_t height)
{
    m_Tiles.clear();
    m_iWidth = m_iHeight = 0;
    if (width < 1 || height < 1)
        return false;
    m_Tiles.resize(size_t(width) * size_t(height));
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

void cServerCombatMap::SetTileInfo(int32_t x, int32_t y, uint32_t flags, float elevation, uint16_t usedLayers,
                                   uint16_t tileId)
{
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight)
        return;
    sTile& t = m_Tiles[size_t(x) + size_t(y) * size_t(m_iWidth)];
    t.flags = flags;
    t.elevation = elevation;
    t.usedLayers = usedLayers;
    t.tileId = tileId;
}

bool cServerCombatMap::GetTileInfo(int32_t x, int32_t y, uint32_t& flags, float& elevation, uint16_t& usedLayers,
                                   uint16_t& tileId) const
{
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight)
        return false;
    const sTile& t = m_Tiles[size_t(x) + size_t(y) * size_t(m_iWidth)];
    flags = t.flags;
    elevation = t.elevation;
    usedLayers = t.usedLayers;
    tileId = t.tileId;
    return true;
}

bool cServerCombatMap::IsTileClear(int32_t x, int32_t y) const
{
    constexpr uint32_t kTreeFlag = 0x0100;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            const int32_t nx = x + dx, ny = y + dy;
            if ((dx || dy) && nx >= 0 && ny >= 0 && nx < m_iWidth && ny < m_iHeight &&
                (m_Tiles[size_t(nx) + size_t(ny) * size_t(m_iWidth)].flags & kTreeFlag))
                return false;
        }
    return true;
}
