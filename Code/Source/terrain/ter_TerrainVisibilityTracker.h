// The terrain's visibility tracker of the scene: the scene raises its refresh
// bit on every camera change, a terrain grid on an invalidation; the grid's
// next draw walks its visibility tree again and clears it.
#pragma once

#include <cstdint>

class BaseScene;

class cTerrainVisibilityTracker
{
public:
    explicit cTerrainVisibilityTracker(BaseScene* pScene) : m_pScene(pScene) {}

    // Re-reads the scene's camera and frustum.
    void Refresh()
    {
        ++m_iRefreshCount;
        m_bRefreshNeeded = true;
    }

    BaseScene* m_pScene;
    int32_t m_iRefreshCount = 0;
    bool m_bRefreshNeeded = true;
};
