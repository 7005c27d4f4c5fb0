// The map operations the scene calls: the mouse (picking, the hovered tile, the
// selection box and the clicks) and the render passes. The terrain pass and the
// tile picking go to the map's terrain patch grid; the objects pass draws the
// model render lists.
#include "maps/cBaseMap.h"
#include "client/cClientGame.h"

#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "render/cGrannySystem.h"
#include "render/cParticleEmitter.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

#include <algorithm>

namespace
{
constexpr uint32_t kDebugBlockingDialogs = 0x8;

bool IsBlockingDialogOpen()
{
    DlgSys* pDlg = gGame.GetDlgSys();
    if (!pDlg)
        return false;
    if (gGame.m_uDebugFlags & kDebugBlockingDialogs)
    {
        for (const char16_t* name : {u"Gen_OK_Dlg", u"Gen2Buttons_dlg"})
            if (DlgItem* p = pDlg->FindItem(name, false); p && p->TestFlag(DLG_FLAG_OPEN))
                return true;
        return false;
    }
    const DlgItem* pCurrent = pDlg->GetCurrentDialog();
    return pCurrent && pCurrent->TestFlag(DLG_FLAG_MODAL);
}

bool IsEditorActive() { return gGame.IsMapEditorActive() != 0; }
}

bool cBaseMap::OnLeftButtonDown(int32_t x, int32_t y)
{
    if (!IsInView(x, y) || (m_HoverTile[0] == -1 && m_HoverTile[1] == -1))
        return false;
    if (!gGame.m_User.IsInGame())
        return true;
    int32_t tile[2];
    if (!PickTile(x, y, tile))
        return false;
    SetHoverTile(tile[0], tile[1]);
    m_SelectionBox.left = x, m_SelectionBox.top = y;
    m_SelectionBox.corners[0][0] = tile[0], m_SelectionBox.corners[0][1] = tile[1];
    m_SelectionBox.active = false;
    if (IsEditorActive())
        return true;  // the map editor takes the press
    if (gGame.IsHelpMessageMode())
        return ShowHoverInfo(tile[0], tile[1]);
    return HandleClick(tile[0], tile[1], 0);
}

bool cBaseMap::OnRightButtonDown(int32_t x, int32_t y)
{
    if (!IsInView(x, y) || !gGame.m_User.IsInGame() || gGame.m_User.m_bPendingAction)
        return false;
    int32_t tile[2];
    if (!PickTile(x, y, tile))
        return false;
    SetHoverTile(tile[0], tile[1]);
    if (IsEditorActive())
        return true;
    return HandleClick(tile[0], tile[1], 1);
}

bool cBaseMap::OnMouseMove(int32_t x, int32_t y)
{
    if (!IsInView(x, y))
        return false;
    if (!gGame.m_User.IsInGame())
        return true;
    int32_t tile[2];
    if (!PickTile(x, y, tile))
    {
        SetHoverTile(-1, -1);
        return false;
    }
    SetHoverTile(tile[0], tile[1]);
    if (!gGame.m_Mouse.m_bLeftDown || gGame.m_User.m_bPendingAction || IsBlockingDialogOpen())
        return true;
    if (!m_SelectionBox.active)
    {
        m_SelectionBox.active = true;
        m_SelectionBox.left = m_SelectionBox.right = x;
        m_SelectionBox.top = m_SelectionBox.bottom = y;
    }
    if (gGame.IsHelpMessageMode())
    {
        m_SelectionBox = cSelectionBox();
        return true;
    }
    if (m_SelectionBox.active)
        m_SelectionBox.right = x, m_SelectionBox.bottom = y;
    return true;
}

bool cBaseMap::OnLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (!IsInView(x, y) && !m_SelectionBox.active)
        return false;
    if (!gGame.m_User.IsInGame())
        return true;
    if (IsCombatMap() && !gGame.m_User.m_ResourceInterface.m_bSelectionLocked)
        gGame.m_User.ClearSelection();
    int32_t tile[2];
    const bool bHit = PickTile(x, y, tile);
    if (gGame.m_User.m_bPendingAction || (!bHit && !m_SelectionBox.active))
        return false;
    if (bHit)
        SetHoverTile(tile[0], tile[1]);
    if (m_SelectionBox.active)
    {
        cSelectionBox& box = m_SelectionBox;
        const int32_t points[3][3] = {{2, box.right, box.bottom}, {1, box.right, box.top}, {3, box.left, box.bottom}};
        for (const auto& p : points)
        {
            int32_t t[2] = {box.corners[p[0]][0], box.corners[p[0]][1]};
            if (PickTile(p[1], p[2], t))
                box.corners[p[0]][0] = t[0], box.corners[p[0]][1] = t[1];
        }
        const int32_t w = std::max(1, GetWidthInTiles()), h = std::max(1, GetHeightInTiles());
        float q[4][3];
        for (int32_t i = 0; i < 4; ++i)
        {
            const int32_t cx = std::clamp(box.corners[i][0], 0, w - 1), cy = std::clamp(box.corners[i][1], 0, h - 1);
            q[i][0] = (float(cx) + 0.5f) * m_fTileSizeX;
            q[i][1] = (float(cy) + 0.5f) * m_fTileSizeY;
            q[i][2] = GetTileElevation(cx, cy);
        }
        int32_t flag = 1;
        if (box.corners[0][0] == box.corners[2][0] && box.corners[0][1] == box.corners[2][1])
        {
            const float sx = float(GetTileSizeX()), sy = float(GetTileSizeY());
            q[1][0] = q[0][0] + sx, q[1][1] = q[0][1];
            q[2][0] = q[0][0] + sx, q[2][1] = q[0][1] + sy;
            q[3][0] = q[0][0], q[3][1] = q[0][1] + sy;
            flag = 0;
        }
        if (IsEditorActive() || gGame.IsPlayerActive(gGame.m_User.m_iPlayerId))
            SelectInQuad(q[0], q[1], q[2], q[3], flag);
        box = cSelectionBox();
    }
    if (IsEditorActive())
        return true;
    return HandleLeftButtonUp(m_HoverTile[0], m_HoverTile[1]);
}

bool cBaseMap::OnRightButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (!IsInView(x, y) || !gGame.m_User.IsInGame() || gGame.m_User.m_bPendingAction)
        return false;
    int32_t tile[2];
    if (!PickTile(x, y, tile))
        return false;
    return IsEditorActive() ? true : HandleRightButtonUp(tile[0], tile[1]);
}

bool cBaseMap::HandleDoubleClick(int32_t, int32_t) { return false; }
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
    // The client game's kingdom-map objects (trees, buildings, border posts).
    if (g_pClientGame && IsKingdomMap())
        g_pClientGame->QueueObjects(*g_pGrannySystem, 0);
    g_pGrannySystem->RenderFrame(camera.GetPitch(), camera.GetYaw(), pScene->viewMatrixStack.get().matrix);
    // The particles after the models: the live emitters move once a frame.
    g_ParticleEmitterList.UpdateAll(g_fFrameSeconds, GetBaseConfig().m_fParticleScale);
    g_ParticleEmitterList.RenderAll(pScene->viewMatrixStack.get().matrix);
}
