// The map operations the scene calls: the mouse (picking, the hovered tile, the
// selection box and the clicks), the render passes, the client objects on the
// terrain patches and the debug drawing. The terrain pass and the tile picking
// go to the map's terrain patch grid; the objects pass draws the model render
// lists.
#include "maps/cBaseMap.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "client/cClientGame.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/PatchObjectDraw.h"
#include "maps/cMapList.h"
#include "maps/cScratchMapData.h"
#include "maps/cTileRenderMap.h"
#include "render/DirectXInfo.h"
#include "render/cBillboardSprite.h"
#include "render/cDrawable.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "render/gfx_BGUtils.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "scenario/cScriptImplementation.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

namespace
{
// Turns screen positions into tile actions, keeps track of which client objects stand on which
// terrain patches, and draws the map's objects and debug aids. The mouse handlers share
// m_HoverTile and m_SelectionBox: a press stores the first corner, a move with the left button
// held opens and stretches the box, and the release picks the other corners, selects and resets
// it. The patch object lists are filled and emptied through one rectangle calculation, so both
// sides must be given the same graphic and position, and the draw pass reads them for the visible
// patches. Tile outlines are drawn between BeginTileDrawing and EndTileDrawing, which also fix the
// map size that DrawTileQuad checks against.
constexpr uint32_t kDebugBlockingDialogs = 0x8;

// Decides whether mouse moves may reach the map editor and the selection box. Without a dialog
// system nothing blocks.
bool IsBlockingDialogOpen()
{
    DlgSys* pDlg = gGame.GetDlgSys();
    if (!pDlg)
        return false;
    // With this debug bit set only the two dialogs named below block, and only while open; a modal
    // current dialog is then ignored.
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

// Records where a drag could start, then passes the tile to the editor, the help display or the
// click handler. The box stays inactive here, so a press and release without a move counts as a
// plain click.
bool cBaseMap::OnLeftButtonDown(int32_t x, int32_t y)
{
    // A hover tile of (-1, -1) means the last move hit no tile, so the press is refused until a
    // move has found one again.
    if (!IsInView(x, y) || (m_HoverTile[0] == -1 && m_HoverTile[1] == -1))
        return false;
    if (!gGame.m_User.IsInGame())
        return true;
    int32_t tile[2];
    if (!PickTile(x, y, tile))
        return false;
    SetHoverTile(tile[0], tile[1]);
    m_SelectionBox.left = x, m_SelectionBox.top = y;
    // Corner 0 is the tile under the press. OnMouseMove leaves it alone when it opens the box, and
    // the release uses it as the first corner of the quad.
    m_SelectionBox.corners[0][0] = tile[0], m_SelectionBox.corners[0][1] = tile[1];
    m_SelectionBox.active = false;
    if (IsEditorActive())
    {
        gUndoStrokeClosed = 0;
        return GetMapEditor().OnLeftButtonDown(tile[0], tile[1]);
    }
    if (gGame.IsHelpMessageMode())
        return ShowHoverInfo(tile[0], tile[1]);
    return HandleClick(tile[0], tile[1], 0);
}

// Unlike the left press this never touches the selection box, and it is refused outright while the
// user has a pending action.
bool cBaseMap::OnRightButtonDown(int32_t x, int32_t y)
{
    if (!IsInView(x, y) || !gGame.m_User.IsInGame() || gGame.m_User.m_bPendingAction)
        return false;
    int32_t tile[2];
    if (!PickTile(x, y, tile))
        return false;
    SetHoverTile(tile[0], tile[1]);
    if (IsEditorActive())
    {
        gUndoStrokeClosed = 0;
        return GetMapEditor().OnEditorRightClick(tile[0], tile[1]);
    }
    return HandleClick(tile[0], tile[1], 1);
}

// Keeps the hover tile current and, with the left button held, opens and stretches the selection
// box. A pending action or a blocking dialog stops the box but not the hover tile.
bool cBaseMap::OnMouseMove(int32_t x, int32_t y)
{
    if (!IsInView(x, y))
        return false;
    if (!gGame.m_User.IsInGame())
        return true;
    int32_t tile[2];
    if (!PickTile(x, y, tile))
    {
        // Clearing the hover tile on a miss is what makes OnLeftButtonDown refuse a press there.
        SetHoverTile(-1, -1);
        return false;
    }
    SetHoverTile(tile[0], tile[1]);
    if (IsEditorActive() && !IsBlockingDialogOpen())
        GetMapEditor().OnMouseMove(tile[0], tile[1]);
    if (!gGame.m_Mouse.m_bLeftDown || gGame.m_User.m_bPendingAction || IsBlockingDialogOpen())
        return true;
    // The first move with the button held opens the box with zero size at the current mouse
    // position; later moves change only right and bottom.
    if (!m_SelectionBox.active)
    {
        m_SelectionBox.active = true;
        m_SelectionBox.left = m_SelectionBox.right = x;
        m_SelectionBox.top = m_SelectionBox.bottom = y;
    }
    // Help mode has no drag selection: the box is reset on each such move, so the release is
    // handled as a plain click.
    if (gGame.IsHelpMessageMode())
    {
        m_SelectionBox = cSelectionBox();
        return true;
    }
    if (m_SelectionBox.active)
        m_SelectionBox.right = x, m_SelectionBox.bottom = y;
    return true;
}

// Finishes a drag if a box is active, then passes the hover tile to the editor or the map's own
// handler. A box is selected before that handler runs, so the handler sees the new selection.
bool cBaseMap::OnLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    // A release outside the view still counts while a box is active, so a drag that leaves the
    // view can be completed.
    if (!IsInView(x, y) && !m_SelectionBox.active)
        return false;
    if (!gGame.m_User.IsInGame())
        return true;
    // On a combat map the old selection goes before the pick, so it is cleared even when the
    // release then hits no tile. The lock on the resource interface prevents that.
    if (IsCombatMap() && !gGame.m_User.m_pResourceInterface->m_bSelectionLocked)
        gGame.m_User.ClearSelection();
    int32_t tile[2];
    const bool bHit = PickTile(x, y, tile);
    // A missed pick ends the release only when no box is open; an active box can still be resolved
    // from its corners.
    if (gGame.m_User.m_bPendingAction || (!bHit && !m_SelectionBox.active))
        return false;
    if (bHit)
        SetHoverTile(tile[0], tile[1]);
    if (m_SelectionBox.active)
    {
        cSelectionBox& box = m_SelectionBox;
        // Each row is a corner index and the screen point to pick for it. Corners run around the
        // box from 0 at left/top, through 1 at right/top and 2 at right/bottom, to 3 at
        // left/bottom; corner 0 is missing because the press already set it.
        const int32_t points[3][3] = {{2, box.right, box.bottom}, {1, box.right, box.top}, {3, box.left, box.bottom}};
        for (const auto& p : points)
        {
            // A corner whose point misses the terrain keeps the tile already stored in the box,
            // because the result is copied back only on a hit.
            int32_t t[2] = {box.corners[p[0]][0], box.corners[p[0]][1]};
            if (PickTile(p[1], p[2], t))
                box.corners[p[0]][0] = t[0], box.corners[p[0]][1] = t[1];
        }
        // The lower limit of 1 keeps the upper bound w - 1 at 0 or more; std::clamp is undefined
        // when its upper bound lies below the lower one.
        const int32_t w = std::max(1, GetWidthInTiles()), h = std::max(1, GetHeightInTiles());
        float q[4][3];
        for (int32_t i = 0; i < 4; ++i)
        {
            const int32_t cx = std::clamp(box.corners[i][0], 0, w - 1), cy = std::clamp(box.corners[i][1], 0, h - 1);
            // Adding 0.5 gives the centre of the tile: with a tile size of 10, tile 3 becomes 35.
            q[i][0] = (float(cx) + 0.5f) * m_fTileSizeX;
            q[i][1] = (float(cy) + 0.5f) * m_fTileSizeY;
            q[i][2] = GetTileElevation(cx, cy);
        }
        int32_t flag = 1;
        // When the press and the opposite corner fall on one tile, the four centres may coincide
        // and leave no area. The quad is then widened to one tile size from that centre: with size
        // 10, tile (3, 5) gives (35, 55) to (45, 65). The flag changes from 1 to 0 to tell
        // SelectInQuad of this case.
        if (box.corners[0][0] == box.corners[2][0] && box.corners[0][1] == box.corners[2][1])
        {
            const float sx = float(GetTileSizeX()), sy = float(GetTileSizeY());
            q[1][0] = q[0][0] + sx, q[1][1] = q[0][1];
            q[2][0] = q[0][0] + sx, q[2][1] = q[0][1] + sy;
            q[3][0] = q[0][0], q[3][1] = q[0][1] + sy;
            flag = 0;
        }
        // The selection is made only in the editor or for an active player, but the box is reset
        // either way, so no drag carries over to the next press.
        if (IsEditorActive() || gGame.IsPlayerActive(gGame.m_User.m_iPlayerID))
            SelectInQuad(q[0], q[1], q[2], q[3], flag);
        box = cSelectionBox();
    }
    if (IsEditorActive())
        return GetMapEditor().OnLeftButtonUp(m_HoverTile[0], m_HoverTile[1]);
    // The hover tile is passed rather than the picked one, since the pick may have missed when a
    // box was active; it then still holds the last tile set.
    return HandleLeftButtonUp(m_HoverTile[0], m_HoverTile[1]);
}

// Picks the tile afresh and leaves m_HoverTile as it was. In the editor the release is reported as
// handled without further action.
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
    // The right and bottom edges are exclusive: a view from 0 to 800 contains 799 but not 800.
    return x >= m_iViewLeft && x < m_iViewRight && y >= m_iViewTop && y < m_iViewBottom;
}

void cBaseMap::RenderTerrain()
{
    m_PatchGrid.Draw();
}
void cBaseMap::DrawOverlays() {}

void cBaseMap::UpdateClientObjects(float time)
{
    // The map's own objects stand still; they are drawn as their blocks come
    // into view.
    if (m_pObjectList)
    {
        m_pObjectList->Update(time);
        m_pObjectList->DrawVisible(time);
    }
}

void cBaseMap::DrawObjects()
{
    Scene* pScene = gGraphics.getCurrentScene();
    // Without the model system or a scene the whole pass is skipped, so client objects are not
    // updated and the particles do not advance that frame.
    if (!g_pGrannySystem || !pScene)
        return;
    const cCamera& camera = *pScene->GetCamera();
    // The scenario script's blinking units light their graphics for this frame.
    GetScriptInterface().ApplyUnitBlink();
    UpdateClientObjects(gGame.m_Clock.m_fRenderTime);
    g_pGrannySystem->RenderFrame(camera.GetPitch(), camera.GetYaw(), pScene->viewMatrixStack.get().matrix);
    // The particles after the models: the live emitters move once a frame.
    g_ParticleEmitterList.UpdateAll(g_fFrameSeconds, GetBaseConfig().m_fParticleScale);
    g_ParticleEmitterList.RenderAll(pScene->viewMatrixStack.get().matrix);
}

// ---------------------------------------------------------------------------
// Client objects on the terrain patches: each patch lists the objects whose
// graphics stand on its 8 x 8 tiles, so that the visible patches find what to
// draw.

namespace
{
constexpr int32_t kMapPatchTiles = 8;  // tiles per side of a terrain patch

// The patch rectangle (c0, r0)..(c1, r1) that the graphic's bounding square at
// (x, y) covers; false without a model or a tile grid.
bool ObjectPatchRect(const cTileMap& tiles, const cModelInstance* pGraphic, float x, float y, int32_t rect[4])
{
    float square[4];
    if (!pGraphic || !tiles.HasTiles() || !pGraphic->GetBoundingSquare(square))
        return false;
    int32_t t[4];
    tiles.WorldToTile(square[0] + x, square[1] + y, t[0], t[1]);
    tiles.WorldToTile(square[2] + x, square[3] + y, t[2], t[3]);
    rect[0] = std::min(t[0], t[2]) / kMapPatchTiles;
    rect[1] = std::min(t[1], t[3]) / kMapPatchTiles;
    rect[2] = std::max(t[0], t[2]) / kMapPatchTiles;
    rect[3] = std::max(t[1], t[3]) / kMapPatchTiles;
    return true;
}

template <typename tVisit>
void ForObjectPatches(const cTerrainPatchGrid& grid, const int32_t rect[4], tVisit visit)
{
    for (int32_t row = rect[1]; row <= rect[3]; ++row)
        for (int32_t column = rect[0]; column <= rect[2]; ++column)
            if (cTerrainPatch* pPatch = grid.GetPatch(column, row))
                visit(pPatch->m_ClientObjects);
}
}  // namespace

// Lists the object on each patch its square touches. Without a usable bounding square it is listed
// nowhere, and so the patch draw pass never meets it.
void cBaseMap::AddObjectToPatches(cClientGameObject* pObject, const cModelInstance* pGraphic, float x, float y)
{
    int32_t rect[4];
    if (pObject && ObjectPatchRect(m_TileMap, pGraphic, x, y, rect))
        ForObjectPatches(m_PatchGrid, rect, [pObject](cClientObjectList& list) { list.Add(pObject); });
}

// Works out the patches again from the arguments instead of searching for the object. Pass the
// graphic and position used when it was added: remove at the old position before moving, or
// entries stay behind on patches the new square does not cover.
void cBaseMap::RemoveObjectFromPatches(cClientGameObject* pObject, const cModelInstance* pGraphic, float x, float y)
{
    int32_t rect[4];
    if (pObject && ObjectPatchRect(m_TileMap, pGraphic, x, y, rect))
        ForObjectPatches(m_PatchGrid, rect, [pObject](cClientObjectList& list) { list.Remove(pObject); });
}

namespace
{
// Returns null when the object, its graphic or the model instance is absent; ObjectPatchRect then
// fails, so the add and remove overloads below do nothing.
const cModelInstance* ObjectInstance(const cClientGameObject* pObject)
{
    return pObject && pObject->m_pGraphic ? pObject->m_pGraphic->GetModelInstance() : nullptr;
}
}  // namespace

void cBaseMap::AddObjectToPatches(cClientGameObject* pObject, float x, float y)
{
    AddObjectToPatches(pObject, ObjectInstance(pObject), x, y);
}

void cBaseMap::RemoveObjectFromPatches(cClientGameObject* pObject, float x, float y)
{
    RemoveObjectFromPatches(pObject, ObjectInstance(pObject), x, y);
}

void cBaseMap::ClearPatchObjectLists()
{
    for (int32_t i = 0; i < m_PatchGrid.GetPatchCount(); ++i)
        if (cTerrainPatch* pPatch = m_PatchGrid.GetPatchAt(i))
            pPatch->m_ClientObjects.FreeStorage();
}

// The returned pointer refers to the list inside the patch itself, so it must not be kept beyond
// the patch's life. An index out of range gives null.
cClientObjectList* cBaseMap::GetPatchObjectList(int32_t n) const
{
    if (n < 0 || n >= m_PatchGrid.GetPatchCount())
        return nullptr;
    cTerrainPatch* pPatch = m_PatchGrid.GetPatchAt(n);
    return pPatch ? &pPatch->m_ClientObjects : nullptr;
}

// Returns the number of distinct objects drawn.
int32_t DrawVisiblePatchObjects(const cTerrainPatchGrid& grid)
{
    // An object larger than a patch is listed on each patch it covers: the
    // visible patches' lists are gathered and each object is drawn once, in
    // the order it was first met. The gathering keeps its storage between
    // frames.
    static std::vector<std::pair<cClientGameObject*, int32_t>> s_Met;
    s_Met.clear();
    for (int32_t i = 0; i < grid.GetVisibleCount(); ++i)
        if (const cTerrainPatch* pPatch = grid.GetVisiblePatch(i))
            for (int32_t n = 0; n < pPatch->m_ClientObjects.Count(); ++n)
                if (cClientGameObject* pObject = pPatch->m_ClientObjects.GetAt(n); pObject && pObject->m_pGraphic)
                    s_Met.emplace_back(pObject, int32_t(s_Met.size()));
    // By object and then by meeting: the first of each object's run is the
    // meeting that counts; then back into the order of meeting.
    std::sort(s_Met.begin(), s_Met.end());
    s_Met.erase(std::unique(s_Met.begin(), s_Met.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                s_Met.end());
    std::sort(s_Met.begin(), s_Met.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& met : s_Met)
        met.first->m_pGraphic->Draw();
    return int32_t(s_Met.size());
}

// Tests the block under the object's position first, which settles most simple cases cheaply. Only
// buildings go on to the four corners of their bounding square, so a building whose centre is out
// of view still counts when a corner's block is visible.
bool cBaseMap::IsObjectInVisibleBlock(const cModelInstance& graphic, bool bBuilding,
                                      const cTileRenderMap& visible) const
{
    if (!m_TileMap.HasTiles())
        return false;
    const int32_t perRow = visible.GetBlocksPerRow();
    auto blockVisible = [&](float x, float y) {
        int32_t tx = 0, ty = 0;
        m_TileMap.WorldToTile(x, y, tx, ty);
        // Blocks are numbered row by row: with 16 blocks per row, tile (19, 10) lies in column 2,
        // row 1, which is block 1 * 16 + 2 = 18.
        return visible.IsBlockVisible(ty / kMapPatchTiles * perRow + tx / kMapPatchTiles);
    };
    float p[3];
    graphic.GetPosition(p);
    if (blockVisible(p[0], p[1]))
        return true;
    float square[4];
    if (!bBuilding || !graphic.GetBoundingSquare(square))
        return false;
    return blockVisible(p[0] + square[0], p[1] + square[1]) || blockVisible(p[0] + square[2], p[1] + square[1]) ||
           blockVisible(p[0] + square[2], p[1] + square[3]) || blockVisible(p[0] + square[0], p[1] + square[3]);
}

// ---------------------------------------------------------------------------
// Debug drawing: tile outlines on the ground, the patch grid with its labels,
// the debug text lines of the map and of the tile under the mouse, and the
// mouse's selection box.

namespace
{
constexpr uint32_t kSelectionBoxColour = 0xE0E0FFE0u;
constexpr uint32_t kPatchGridGrey = 0xFFA0A0A0u;  // (160, 160, 160)
constexpr int32_t kNoRegionOrKingdom = 255;

// Packs an opaque colour with alpha in the top byte, then red, green and blue. Each part is
// clamped first, so 300 becomes 255 instead of spilling into the next byte; (255, 255, 0) gives
// 0xFFFFFF00.
uint32_t DebugColourOf(int32_t r, int32_t g, int32_t b)
{
    auto byte = [](int32_t c) { return uint32_t(std::clamp(c, 0, 255)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void DrawDebugLine(int32_t x, int32_t y, const std::u16string& text)
{
    gGraphics.DrawDebugText(x, y, text.c_str());
}
}  // namespace

// ---------------------------------------------------------------------------
// Tile outlines

float cBaseMap::GetCornerElevation(int32_t x, int32_t y, int32_t dx, int32_t dy) const
{
    const int32_t w = GetWidthInTiles(), h = GetHeightInTiles();
    if (w <= 0 || h <= 0)
        return 0.0f;
    const int32_t x0 = std::clamp(x, 0, w - 1), y0 = std::clamp(y, 0, h - 1);
    const int32_t x1 = std::clamp(x + dx, 0, w - 1), y1 = std::clamp(y + dy, 0, h - 1);
    const cTileMap& tiles = m_TileMap;
    return (tiles.GetTile(x0, y0).z + tiles.GetTile(x1, y0).z + tiles.GetTile(x0, y1).z + tiles.GetTile(x1, y1).z) /
           4.0f;
}

bool cBaseMap::GetTileQuad(int32_t x, int32_t y, D3DVECTOR out[4]) const
{
    if (!ContainsTile(x, y))
        return false;
    const cMapTile& tile = m_TileMap.GetTile(x, y);
    const float hx = m_TileMap.GetTileSizeX() * 0.5f, hy = m_TileMap.GetTileSizeY() * 0.5f;
    // Top-left, top-right, bottom-right, bottom-left as (dx, dy).
    static constexpr int32_t kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t dx = kCorners[i][0], dy = kCorners[i][1];
        // The axes change places for drawing: the tile's y goes into x, the elevation into y and
        // the tile's x into z. The tile's own x and y are its centre, hence the half sizes.
        out[i].x = tile.y + float(dy) * hy;
        out[i].y = GetCornerElevation(x, y, dx, dy);
        out[i].z = tile.x + float(dx) * hx;
    }
    return true;
}

// Must come before DrawTileQuad, which checks tiles against the width and height stored here, and
// must be paired with EndTileDrawing. One pair can enclose many quads, as in DrawTileBlock.
void cBaseMap::BeginTileDrawing()
{
    m_fDrawTileSizeX = m_TileMap.GetTileSizeX();
    m_fDrawTileSizeY = m_TileMap.GetTileSizeY();
    m_iDrawWidth = GetWidthInTiles();
    m_iDrawHeight = GetHeightInTiles();
    gBGPrimitive.ResetTransform();
    gBGPrimitive.Begin(D3DPT_LINESTRIP, 4, true, true);
}

void cBaseMap::DrawTileQuad(int32_t x, int32_t y, uint32_t colour)
{
    D3DVECTOR q[4];
    if (x < 0 || y < 0 || x >= m_iDrawWidth || y >= m_iDrawHeight || !GetTileQuad(x, y, q))
        return;
    gBGPrimitive.SetRectOutline(q[0], q[1], q[2], q[3], colour);
    gBGPrimitive.Draw();
}

void cBaseMap::EndTileDrawing()
{
    gBGPrimitive.End();
}

void cBaseMap::DrawTileHighlight(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b)
{
    if (!ContainsTile(x, y))
        return;
    BeginTileDrawing();
    DrawTileQuad(x, y, DebugColourOf(r, g, b));
    EndTileDrawing();
}

namespace
{
// The tiles (x0, y0)..(x1, y1) of a w x h block that lie on the map; false
// when none does.
bool ClampedDebugBlock(const cBaseMap& map, int32_t x, int32_t y, int32_t w, int32_t h, int32_t& x0, int32_t& y0,
                       int32_t& x1, int32_t& y1)
{
    if (w <= 0 || h <= 0)
        return false;
    x0 = x, y0 = y, x1 = x + w - 1, y1 = y + h - 1;
    map.ClampTileRect(x0, y0, x1, y1);
    return x0 <= x1 && y0 <= y1;
}
}  // namespace

// Draws one outline around the whole block, with straight lines between its outer corners, so it
// does not follow the ground in between. DrawTileBlock outlines each tile instead.
void cBaseMap::DrawTileRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    int32_t x0, y0, x1, y1;
    if (!ClampedDebugBlock(*this, x, y, w, h, x0, y0, x1, y1))
        return;
    D3DVECTOR tl[4], tr[4], br[4], bl[4];
    // The corner quads are fetched before drawing begins, so a failure can return without leaving
    // a Begin open.
    if (!GetTileQuad(x0, y0, tl) || !GetTileQuad(x1, y0, tr) || !GetTileQuad(x1, y1, br) || !GetTileQuad(x0, y1, bl))
        return;
    BeginTileDrawing();
    // Each corner tile supplies only its outermost point: index 0 is top-left, 1 top-right, 2
    // bottom-right and 3 bottom-left, in the order GetTileQuad writes them.
    gBGPrimitive.SetRectOutline(tl[0], tr[1], br[2], bl[3], colour);
    gBGPrimitive.Draw();
    EndTileDrawing();
}

void cBaseMap::DrawTileBlock(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    int32_t x0, y0, x1, y1;
    if (!ClampedDebugBlock(*this, x, y, w, h, x0, y0, x1, y1))
        return;
    BeginTileDrawing();
    for (int32_t ty = y0; ty <= y1; ++ty)
        for (int32_t tx = x0; tx <= x1; ++tx)
            DrawTileQuad(tx, ty, colour);
    EndTileDrawing();
}

// Expects the first tile of a patch. The terrain detail level decides how much is drawn: above 1
// the grey tile grid, above 2 also the coloured border, which comes second so that it lies over
// the grid. The label with column, row and object count is drawn at every level.
void cBaseMap::DrawPatchDebug(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b)
{
    if (!ContainsTile(x, y))
        return;
    const int32_t detail = m_pMapList ? m_pMapList->GetTerrainDetailLevel() : 0;
    if (detail > 1)
        DrawTileBlock(x, y, kMapPatchTiles, kMapPatchTiles, kPatchGridGrey);
    if (detail > 2)
        DrawTileRect(x, y, kMapPatchTiles, kMapPatchTiles, DebugColourOf(r, g, b));
    const int32_t column = x / kMapPatchTiles, row = y / kMapPatchTiles;
    const cTerrainPatch* pPatch = m_PatchGrid.GetPatch(column, row);
    const int32_t objects = pPatch ? pPatch->m_ClientObjects.Count() : 0;
    const float s = float(GetTileSizeX());
    // The label stands at the middle of the patch, four tiles in from its first tile, and at
    // ground height so that it projects onto the terrain.
    const float px = float(x + kMapPatchTiles / 2) * s, py = float(y + kMapPatchTiles / 2) * s;
    const cVector3f at = cDrawableImp::ProjectToScreen(cVector3f(px, py, GetElevationAtPoint(px, py)));
    DrawDebugLine(int32_t(at.x), int32_t(at.y), WFormat(u"%d %d %d", column, row, objects));
}

// ---------------------------------------------------------------------------
// Debug text

std::u16string cBaseMap::FormatTileDebugLine(int32_t x, int32_t y) const
{
    const int32_t flags = ContainsTile(x, y) ? GetTileFlags(x, y) : 0;
    // Gives 1 when at least one of the bits is set, so a mask of several flags still prints as 0
    // or 1.
    auto has = [flags](int32_t bits) { return (flags & bits) != 0 ? 1 : 0; };
    int32_t parcel = -1, region = kNoRegionOrKingdom, kingdom = kNoRegionOrKingdom;
    const char16_t *regionName = u"", *kingdomName = u"", *houseName = u"";
    if (IsKingdomMap())
    {
        parcel = GetParcelAtTile(x, y);
        // The cast relies on the IsKingdomMap check above. On other maps, or where no region or
        // kingdom is found, the starting values remain: 255 for the ids and empty names.
        if (const cRegion* pRegion = gGame.GetRegion(static_cast<const cKingdomMap*>(this)->GetRegionAtTile(x, y)))
        {
            region = pRegion->m_iId;
            regionName = pRegion->GetName();
            if (const cKingdom* pKingdom = gGame.GetKingdom(pRegion->GetKingdomID()))
            {
                kingdom = pKingdom->m_iId;
                kingdomName = pKingdom->GetName();
            }
        }
    }
    const int32_t s = GetTileSizeX(), sy = GetTileSizeY();
    // The arguments must stay in the order and of the types the format names; x and y are printed
    // in world units, as tile number times tile size.
    return WFormat(u"x=%d,y=%d,terrain=%d tile_id=%d (block=%d,L=%d,W=%d,Unculivate=%d,Imp.=%d),road=%d,tree=%d,"
                   u"P=%d,R=%d,RN=%s,K=%d,KN=%s,HN=%s,ele=%3.3f",
                   x * s, y * sy, GetTopTileLayer(x, y), int32_t(GetTileId(x, y)), has(TILE_FLAG_BLOCK),
                   has(TILE_FLAG_LAND), has(TILE_FLAG_WATER), has(TILE_FLAG_UNCULTIVATE_MASK),
                   has(TILE_FLAG_IMPASSABLE), has(TILE_FLAG_ROAD_MASK), has(TILE_FLAG_TREE), parcel, region,
                   regionName, kingdom, kingdomName, houseName, double(GetTileElevation(x, y)));
}

void cBaseMap::DrawDebugOverlay()
{
    DrawDebugLine(150, 10, WFormat(u"Map=%d T=%d", GetMapKind(), int32_t(GetMapTicks())));
    DrawDebugLine(465, 10, WFormat(u"TrnTS=%d TotTS=%d", m_iTilesetId, m_iOverlayTilesetId));
    const int32_t visible = m_PatchGrid.GetVisibleCount();
    // A patch has 8 x 8 = 64 tiles, so 12 visible patches are shown as 768.
    DrawDebugLine(10, 104, WFormat(u"NumVis Patches=%4d, Approx NumTiles = %d ", visible, visible * 64));
    const char16_t* mapName = gGame.m_ScenarioName;
    DrawDebugLine(10, 124, WFormat(u"CurrentMapName=%s, CurrentCastleName=None", mapName));
    DrawDebugInfo();
    // The visible patches with their tile grids, borders and object counts.
    const bool bViewport = BeginViewport();
    for (int32_t i = 0; i < visible; ++i)
        if (const int32_t* cell = m_PatchGrid.GetVisibleEntry(i))
            DrawPatchDebug(cell[0] * kMapPatchTiles, cell[1] * kMapPatchTiles, 255, 255, 0);
    // EndViewport is called only if BeginViewport reported success, to keep the two paired.
    if (bViewport)
        EndViewport();
    // While the editor is active its own debug output replaces the hover tile line and the scratch
    // map data.
    if (gGame.IsMapEditorActive())
    {
        GetMapEditor().DrawDebugInfo();
        return;
    }
    if (!ContainsTile(m_HoverTile[0], m_HoverTile[1]))
        return;
    DrawDebugLine(10, 450, FormatTileDebugLine(m_HoverTile[0], m_HoverTile[1]));
    GetScratchMapData().DrawDebugInfo();
}

// ---------------------------------------------------------------------------
// Selection box

void cBaseMap::DrawSelectionBox()
{
    if (!GetDirectXInfo() || !m_SelectionBox.active)
        return;
    if (!m_pSelectionSprite)
    {
        m_pSelectionSprite = std::make_unique<cBillboardSprite>();
        m_pSelectionSprite->m_bScaleToScreen = false;  // the box is in screen pixels
    }
    // A drag can run in any direction, so the sides are put in order before the edges are built.
    const LONG left = std::min(m_SelectionBox.left, m_SelectionBox.right);
    const LONG right = std::max(m_SelectionBox.left, m_SelectionBox.right);
    const LONG top = std::min(m_SelectionBox.top, m_SelectionBox.bottom);
    const LONG bottom = std::max(m_SelectionBox.top, m_SelectionBox.bottom);
    // Four strips, each one pixel thick. The + 1 is there because a RECT's right and bottom are
    // exclusive: for a box from (10, 20) to (50, 40) the left strip is {10, 20, 11, 41}, which
    // includes the corner pixel at y = 40.
    const RECT edges[4] = {
        {left, top, right + 1, top + 1},
        {left, bottom, right + 1, bottom + 1},
        {left, top, left + 1, bottom + 1},
        {right, top, right + 1, bottom + 1},
    };
    for (const RECT& edge : edges)
        m_pSelectionSprite->ClearRect(kSelectionBoxColour, edge);
}

// Tests against the map's own render map and answers false when that map or the object's model
// instance is absent.
bool cBaseMap::IsObjectInVisibleBlock(bool bBuilding, const cClientGameObject& object) const
{
    const cModelInstance* pInstance = ObjectInstance(&object);
    const cTileRenderMap* pVisible = GetOwnRenderMap();
    return pInstance && pVisible && IsObjectInVisibleBlock(*pInstance, bBuilding, *pVisible);
}
