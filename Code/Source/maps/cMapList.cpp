/*
 * Owns the game's three maps and marks the current one with a plain pointer to a map held in the
 * slots. As that pointer owns nothing, initialize, DeleteMaps and SetMap clear it when the map
 * behind it goes away. The slots must be filled, by initialize or SetMap, before SetCurrentMap can
 * select a map for RenderCurrentMap to draw.
 */
#include "maps/cMapList.h"

#include <new>

#include "maps/cCombatMap.h"
#include "maps/cKingdomMap.h"
#include "shell/util_Game.h"

namespace
{
const char16_t* const kCreateFailure[kMapCount] = {
    u"cMapList::initialize - m_Maps[KINGDOM]==NUL",
    u"cMapList::initialize - m_Maps[COMBAT]==NUL",
    u"cMapList::initialize - m_Maps[SCRATCH_MAP]==NUL",
};
}

cMapList::cMapList() = default;

cMapList::~cMapList()
{
    for (std::unique_ptr<cBaseMap>& p : m_Maps)
        if (p)
        {
            p->cleanup();
            p.reset();
        }
}

bool cMapList::initialize()
{
    // The maps are made anew: a current map of the old ones would be left dangling.
    m_pCurrentMap = nullptr;
    for (int32_t i = 0; i < kMapCount; ++i)
    {
        // Without std::nothrow a failed allocation would throw and never reach the null test
        // below.
        cBaseMap* p = i == KINGDOM ? static_cast<cBaseMap*>(new (std::nothrow) cKingdomMap)
                                   : static_cast<cBaseMap*>(new (std::nothrow) cCombatMap);
        m_Maps[i].reset(p);
        if (!p)
        {
            GetBaseGame()->MessageBox(kCreateFailure[i], u"Critical Error", 0, false);
            return false;
        }
        p->SetMapList(this);
        p->initialize();
        if (i == KINGDOM)
            p->SetViewPreset(0, true);
    }
    return true;
}

bool cMapList::SetCurrentMap(int32_t index)
{
    if (m_pCurrentMap)
        m_pCurrentMap->SaveCameraView();
    if (index < 0 || index >= kMapCount)
    {
        m_pCurrentMap = nullptr;
        return false;
    }
    m_pCurrentMap = m_Maps[index].get();
    return true;
}

bool cMapList::BuildTerrain(int32_t index, const char16_t* pPath)
{
    // GetMap answers null for an empty slot as well, so that case is also false.
    cBaseMap* p = GetMap(index);
    return p && p->BuildTerrain(pPath);
}

bool cMapList::BuildElevation(int32_t index, const char16_t* pPath, float fScale, int32_t iOffset)
{
    cBaseMap* p = GetMap(index);
    return p && p->BuildElevation(pPath, fScale, iOffset);
}

void cMapList::FreeAllGrids()
{
    for (std::unique_ptr<cBaseMap>& p : m_Maps)
        if (p)
            p->FreeGrids();
}

void cMapList::DeleteMaps()
{
    // Unlike the destructor, this does not call cleanup() first.
    for (std::unique_ptr<cBaseMap>& p : m_Maps)
        p.reset();
    m_pCurrentMap = nullptr;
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
    // The objects are drawn even when BeginViewport answers false; EndViewport runs only to pair a
    // successful begin.
    const bool bBegan = m_pCurrentMap->BeginViewport();
    m_pCurrentMap->DrawObjects();
    if (bBegan)
        m_pCurrentMap->EndViewport();
    return true;
}

void cMapList::SetMap(int32_t index, std::unique_ptr<cBaseMap> pMap)
{
    if (index < 0 || index >= kMapCount)
        return;
    // Compared before the assignment below, which deletes the old map and would leave
    // m_pCurrentMap dangling.
    if (m_pCurrentMap == m_Maps[index].get())
        m_pCurrentMap = nullptr;
    m_Maps[index] = std::move(pMap);
    if (m_Maps[index])
        m_Maps[index]->SetMapList(this);
}
