// The terrain's visibility tracker of the scene. Only what the scene calls is
// here so far; the visibility tree comes with the terrain.
#pragma once

#include <cstdint>

class BaseScene;

class cTerrainVisibilityTracker
{
public:
    explicit cTerrainVisibilityTracker(BaseScene* pScene) : m_pScene(pScene) {}

    // Re-reads the scene's camera and frustum.
    void Refresh() { ++m_iRefreshCount; }

    BaseScene* m_pScene;
    int32_t m_iRefreshCount = 0;
};
