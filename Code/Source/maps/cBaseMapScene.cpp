// The map operations the scene calls: the terrain pass and the tile picking go
// to the map's terrain patch grid; the mouse operations answer false (not
// handled) and the objects pass draws the model render lists.
#include "maps/cBaseMap.h"

#include "render/cGrannySystem.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"

bool cBaseMap::OnLeftButtonDown(int32_t, int32_t) { return false; }
bool cBaseMap::OnRightButtonDown(int32_t, int32_t) { return false; }
bool cBaseMap::OnLeftButtonUp(int32_t, int32_t, uint32_t) { return false; }
bool cBaseMap::OnRightButtonUp(int32_t, int32_t, uint32_t) { return false; }
bool cBaseMap::HandleDoubleClick(int32_t, int32_t) { return false; }
bool cBaseMap::OnMouseMove(int32_t, int32_t) { return false; }
bool cBaseMap::PickTile(int32_t x, int32_t y, int32_t tile[2])
{
    return m_PatchGrid.PickTile(x, y, tile[0], tile[1]);
}

bool cBaseMap::IsInView(int32_t x, int32_t y) const
{
    return x >= m_iViewLeft && x < m_iViewRight && y >= m_iViewTop && y < m_iViewBottom;
}

void cBaseMap::RenderTerrain()
{
    m_PatchGrid.Draw();
}
void cBaseMap::DrawOverlays() {}

void cBaseMap::DrawObjects()
{
    Scene* pScene = gGraphics.getCurrentScene();
    if (!g_pGrannySystem || !pScene)
        return;
    const cCamera& camera = *pScene->GetCamera();
    g_pGrannySystem->RenderFrame(camera.GetPitch(), camera.GetYaw(), pScene->viewMatrixStack.get().matrix);
}
