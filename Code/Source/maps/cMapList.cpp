#include "maps/cMapList.h"

#include "maps/cBaseMap.h"

cMapList::~cMapList()
{
    for (cBaseMap*& pMap : m_pMaps)
    {
        delete pMap;
        pMap = nullptr;
    }
}

bool cMapList::SetCurrentMap(int32_t index)
{
    if (index < 0 || index >= kMapCount)
    {
        m_pCurrentMap = nullptr;
        return false;
    }
    m_pCurrentMap = m_pMaps[index];
    return true;
}

bool cMapList::SetTerrainDetailLevel(int32_t level)
{
    if (level < 0 || level > kMaxDetailLevel)
        return false;
    m_iTerrainDetailLevel = level;
    return true;
}

bool cMapList::RenderCurrentMap()
{
    if (!m_pCurrentMap)
        return false;
    const bool bBegan = m_pCurrentMap->BeginViewport();
    m_pCurrentMap->DrawObjects();
    if (bBegan)
        m_pCurrentMap->EndViewport();
    return true;
}
