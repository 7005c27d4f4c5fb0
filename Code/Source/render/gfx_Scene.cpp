#include "render/gfx_Scene.h"

#include "render/gfx_BaseGraphics.h"

Scene::Scene() : BaseScene(317, 317, 17, 1999, 317, 100, 317) {}

HRESULT Scene::render()
{
    ++m_iFrameCounter;
    UpdateViewFromCamera();

    // Dirty lights go to the device at their positions in the list; the
    // first failure ends the walk for this frame.
    DWORD dwLightCount = 0;
    for (Light* pLight = GetNextLight(nullptr); pLight; pLight = GetNextLight(pLight), ++dwLightCount) {
        if (!pLight->m_bDirty)
            continue;
        m_iLightCommitFrame = m_iFrameCounter;
        if (FAILED(CheckDXResult(pLight->commit(dwLightCount), "pLight->commit(dwLightCount)", "gfx_Scene.cpp",
                                 __LINE__)))
            break;
    }

    m_pCommittedMaterial = kNoMaterial;
    ++m_iFramesSinceInitialize;
    return 0;
}
