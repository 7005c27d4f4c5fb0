/*
 * Paints a tile map at one pixel per tile into a single shared texture, then draws that texture
 * with markers and the camera's view lines into a dialog item's rectangle. Attach picks the item,
 * and SetItemRect derives the centre and scale that the tile and screen conversions read, so
 * Render draws nothing before a rectangle is set. Colours first go into tables (UpdateColours) and
 * are read by the virtual TileColour during painting, so a changed table shows after the next
 * repaint. PaintRegion leaves the texture locked and its callers unlock it. The script table at
 * the end looks up a map's overview and runs one action on it.
 */
#include "maps/cOverviewMap.h"
#include "scenario/cScriptImplementation.h"

#include <algorithm>
#include <cmath>

#include "core/GSInterpreter.h"

#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "houses/cColorSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "maps/cMapList.h"
#include "maps/cTileMap.h"
#include "maps/cTileset.h"
#include "interface/User.h"
#include "interface/cPoliticalLevelInterface.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "platform/win/WinApi.h"
#include "render/cBillboardSprite.h"
#include "render/cCamera.h"
#include "render/cDiagramOverlay.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cTexture.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

// Both palettes hold zeros until the first overview is constructed, so nothing should read them
// before that.
uint32_t g_OverviewPaletteA[8];
uint32_t g_OverviewPaletteB[8];

cMaterial* cOverviewMap::s_pTexture = nullptr;
int32_t cOverviewMap::s_iUsers = 0;

void InitOverviewPalettes()
{
    // The two tables differ in entries 3 and 7, where a half-intensity channel is 0x7F in A and
    // 0x80 in B.
    const uint32_t a[8] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF7F00,
                           0xFFFFFF00, 0xFF00FF00, 0xFF0000FF, 0xFF7F00FF};
    const uint32_t b[8] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF8000,
                           0xFFFFFF00, 0xFF00FF00, 0xFF0000FF, 0xFF8000FF};
    std::copy(a, a + 8, g_OverviewPaletteA);
    std::copy(b, b + 8, g_OverviewPaletteB);
}

namespace
{
// Passes a missing material on as a null texture, so callers need a single null test before they
// lock.
cTexture* SharedTexture(cMaterial* pMaterial)
{
    return pMaterial ? pMaterial->GetTexture(0) : nullptr;
}

int32_t RoundToInt(double v)
{
    // lround rounds halves away from zero: 2.5 becomes 3 and -0.5 becomes -1, while -0.4 still
    // becomes 0.
    return int32_t(std::lround(v));
}
}

// ---------------------------------------------------------------------------
// cOverviewMap

cOverviewMap::cOverviewMap(cBaseMap* pMap) : m_pMap(pMap)
{
    // Entry 1 serves as the "already filled" mark because it is nonzero in the filled table; the
    // globals start as zeros.
    if (!g_OverviewPaletteA[1])
        InitOverviewPalettes();
    // Without a material manager the texture stays null, and the next overview constructed tries
    // again. The use is counted in either case, so the destructor's decrement matches.
    if (!s_pTexture && g_pMaterialManager)
        s_pTexture = g_pMaterialManager->CreateMaterial(kOverviewTextureSize, kOverviewTextureSize, 1, nullptr,
                                                        nullptr, false);
    // Every overview holds one use of the texture; the last one releases it.
    ++s_iUsers;
    m_pSprite = std::make_unique<cBillboardSprite>();
    m_pOverlay = std::make_unique<cDiagramOverlay>();
}

cOverviewMap::~cOverviewMap()
{
    // The count is set back to 0 and the pointer cleared, so an overview constructed later creates
    // a fresh texture instead of using the released one.
    if (--s_iUsers <= 0)
    {
        s_iUsers = 0;
        if (s_pTexture)
            s_pTexture->Release();
        s_pTexture = nullptr;
    }
}

bool cOverviewMap::MapFits() const
{
    // The lower bounds matter as much as the upper ones: a map of zero width or height fails here,
    // so callers that pass this test have at least one tile to paint. It also covers a null map.
    return m_pMap && m_pMap->GetWidthInTiles() > 0 && m_pMap->GetWidthInTiles() <= kOverviewTextureSize &&
           m_pMap->GetHeightInTiles() > 0 && m_pMap->GetHeightInTiles() <= kOverviewTextureSize;
}

void cOverviewMap::SetTerrainColour(int32_t type, uint32_t argb)
{
    // Valid types are 0 to 254, the size of the table; others are ignored. The texture is not
    // repainted here.
    if (type >= 0 && type < 255)
        m_TerrainColour[type] = argb;
}

namespace
{
// The mode saved while the political or scenario editor view shows an
// overview; one for all overviews, -1 when none.
int32_t s_iSavedMode = -1;

DlgItem* FindOpenItem(const char16_t* pName)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(pName, true) : nullptr;
}

// A missing dialog system or an unknown name counts as closed.
bool IsOpen(const char16_t* pName)
{
    const DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
    return pItem && pItem->TestFlag(DLG_FLAG_OPEN);
}
}

// The branches are tried in order and the first match wins, so an active editor hides the game
// dialogs, and pli_dlg is preferred to Resource_Interface_dlg when both are open. A virtual
// Rebuild in a branch repaints the texture before the item is set, which works because painting
// does not use the rectangle.
void cOverviewMap::Attach()
{
    DlgItem* pItem = nullptr;
    const int32_t editor = gGame.IsMapEditorActive();
    if (editor == 3)
        pItem = IsOpen(u"Castle_Editor_Dlg") ? FindOpenItem(u"Castle_Editor_OverviewMap") : nullptr;
    else if (editor != 0 && IsOpen(u"ScenarioEditor_dlg"))
    {
        // The scenario editor forces mode 0. The earlier mode goes to s_iSavedMode, which the
        // Resource_Interface_dlg branch reads back. The mode must change before Rebuild, since a
        // kingdom overview's TileColour depends on it.
        m_uFlags |= 0x1;
        s_iSavedMode = m_iMode;
        pItem = FindOpenItem(u"sei_radar_map");
        m_iMode = 0;
        Rebuild();
    }
    else if (editor != 0)
    {
        m_uFlags &= ~0x1;
        pItem = FindOpenItem(u"Map_Editor_Overview");
    }
    else if (IsOpen(u"pli_dlg"))
    {
        // Sets bit 0x1 and clears bit 0x2; the resource interface branch sets both, and the army
        // display script function flips 0x2. The cast is needed because the integer arithmetic
        // widens the 16-bit flags.
        m_uFlags = uint16_t((m_uFlags | 0x1) & ~0x2);
        s_iSavedMode = m_iMode;
        pItem = FindOpenItem(u"pli_radarmap");
        m_iMode = 0;
        Rebuild();
    }
    else if (IsOpen(u"Resource_Interface_dlg"))
    {
        m_uFlags |= 0x3;
        pItem = FindOpenItem(u"rli_radar_map");
        // A mode is restored, and the texture rebuilt, just when one was saved; -1 marks that
        // there is none. Clearing it afterwards keeps a later Attach from overriding a mode chosen
        // since.
        if (s_iSavedMode != -1)
        {
            m_iMode = s_iSavedMode;
            Rebuild();
        }
        s_iSavedMode = -1;
    }
    else if (IsOpen(u"Battle_Interface_dlg1"))
        pItem = FindOpenItem(u"Bli_battlemap");
    // Reached from each branch. A null item drops the rectangle, so Render then draws nothing but
    // still reports success.
    SetDialogItem(pItem);
}

void cOverviewMap::UpdateColours()
{
    const cTileset* pTileset = m_pMap ? m_pMap->GetTileset() : nullptr;
    if (!pTileset)
        return;
    for (int32_t t = 0; t < 255; ++t)
    {
        const int32_t rgb = pTileset->GetTerrainColorRGB(t);
        // A negative value means the tile set gives no colour for that type, so the earlier entry
        // stays. Otherwise full alpha is added: 0x336699 is stored as 0xFF336699.
        if (rgb >= 0)
            m_TerrainColour[t] = 0xFF000000u | uint32_t(rgb);
    }
}

void cOverviewMap::Setup()
{
    // The mode is set before Attach, which may still change it to 0 for an open scenario editor.
    // The colours must be loaded before the redraw, because painting reads them from the table.
    m_iMode = 1;
    Attach();
    UpdateColours();
    // Four times -1 means the whole map: the starts are raised to 0 and the ends become the width
    // and height.
    RedrawRegion(-1, -1, -1, -1);
}

namespace
{
// Writes pixel(x, y) for every tile of the map as a picture; the borders may be
// drawn in before it is written.
template <class tPixel, class tAfter>
bool WriteOverviewPicture(const cBaseMap* pMap, const char16_t* pFileName, tPixel&& pixel, tAfter&& after)
{
    const int32_t w = pMap ? pMap->GetWidthInTiles() : 0, h = pMap ? pMap->GetHeightInTiles() : 0;
    // Ensures at least one tile and a usable map before the pixel callback runs, since the
    // callbacks use the map pointer without testing it.
    if (w < 1 || h < 1 || !g_pMaterialManager || !pFileName)
        return false;
    // The picture gets its own material of exactly the map's size. The shared texture is left
    // alone, and the 512-tile limit does not apply here.
    cMaterial* m = g_pMaterialManager->CreateMaterial(w, h, 1, nullptr, nullptr, false);
    cTexture* t = m ? m->GetTexture(0) : nullptr;
    if (!t)
    {
        if (m)
            m->Release();
        return false;
    }
    t->Lock(false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            t->SetPixel(x, y, pixel(x, y));
    // Runs between the pixel loop and Unlock, so the callback can read the finished pixels and
    // write over them; it must not unlock the texture itself.
    after(*t);
    t->Unlock();
    // The result is kept so that the material is released whether or not the save succeeded.
    const bool ok = m->SaveToFile(pFileName);
    m->Release();
    return ok;
}
}

bool cOverviewMap::SavePreviewImage(const char16_t* pFileName, bool)
{
    // The qualified call bypasses the virtual override, so a kingdom overview also writes plain
    // terrain here, whatever its mode and parcel colours. The callback for after the pixels has
    // nothing to add.
    return WriteOverviewPicture(
        m_pMap, pFileName, [this](int32_t x, int32_t y) { return cOverviewMap::TileColour(x, y); }, [](cTexture&) {});
}

void cOverviewMap::SetDialogItem(DlgItem* pItem)
{
    // The rectangle is copied when the item is set. If the item later moves or is resized, this
    // must be called again for drawing and clicks to follow it.
    m_pItem = pItem;
    if (pItem)
    {
        const RECT& r = pItem->GetRect();
        SetItemRect(r.left, r.top, r.right, r.bottom);
    }
    else
        m_bHasRect = false;
}

void cOverviewMap::SetItemRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_Rect[0] = left, m_Rect[1] = top, m_Rect[2] = right, m_Rect[3] = bottom;
    m_bHasRect = true;
    // Centre and scale are cached for the tile-to-pixel conversions. For left 100, right 300 and a
    // map 400 tiles wide, the centre is 200 and the scale 0.5 pixels per tile. Without a map of
    // positive size the earlier scales remain.
    m_iCentreX = left + (right - left) / 2;
    m_iCentreY = top + (bottom - top) / 2;
    if (m_pMap && m_pMap->GetWidthInTiles() > 0 && m_pMap->GetHeightInTiles() > 0)
    {
        m_fScaleX = float(right - left) / float(m_pMap->GetWidthInTiles());
        m_fScaleY = float(bottom - top) / float(m_pMap->GetHeightInTiles());
    }
}

void cOverviewMap::ScreenToTile(int32_t sx, int32_t sy, int32_t& tx, int32_t& ty) const
{
    const int32_t w = m_pMap ? m_pMap->GetWidthInTiles() : 0, h = m_pMap ? m_pMap->GetHeightInTiles() : 0;
    // A width or height of at least 1 avoids a division by zero for an empty or unset rectangle.
    const int32_t iw = std::max(m_Rect[2] - m_Rect[0], 1), ih = std::max(m_Rect[3] - m_Rect[1], 1);
    // The offset into the rectangle is scaled to tiles: in a rectangle 200 pixels wide showing 100
    // tiles, a point 50 pixels from the left gives 50 * 100 / 200 = tile 25. Computing in double
    // keeps the product from overflowing.
    tx = RoundToInt(double(sx - m_Rect[0]) * w / iw);
    ty = RoundToInt(double(sy - m_Rect[1]) * h / ih);
}

void cOverviewMap::TileToItemPixel(int32_t tx, int32_t ty, int32_t& px, int32_t& py) const
{
    const int32_t w = m_pMap ? m_pMap->GetWidthInTiles() : 0, h = m_pMap ? m_pMap->GetHeightInTiles() : 0;
    // Tiles are measured from the map's middle, w / 2 in whole numbers. With centre 200, scale 0.5
    // and 400 tiles, tile 300 lies at 200 + 100 * 0.5 = 250. This is the tile's corner;
    // TileToScreen adds half a tile for its centre.
    double x = m_iCentreX + double(tx - w / 2) * m_fScaleX;
    double y = m_iCentreY + double(ty - h / 2) * m_fScaleY;
    if (g_pDlgSys)
    {
        // The dialog system's draw scale is applied to the finished position, so the result is in
        // drawn pixels. TileToScreen leaves this step out.
        const float sx = g_pDlgSys->GetDrawScaleX(), sy = g_pDlgSys->GetDrawScaleY();
        if (sx != 1.0f)
            x *= sx;
        if (sy != 1.0f)
            y *= sy;
    }
    px = RoundToInt(x);
    py = RoundToInt(y);
}

uint32_t cOverviewMap::TileColour(int32_t x, int32_t y) const
{
    // Layers outside 0 to 254, including a negative one for no tile, give 0, which has zero alpha.
    // The map must not be null; the painting paths check that beforehand.
    const int32_t layer = m_pMap->GetTopTileLayer(x, y);
    return layer >= 0 && layer < 255 ? m_TerrainColour[layer] : 0;
}

// On success the texture is still locked on return, so that the caller can draw more before it
// calls Unlock. On an early return it was never locked; callers therefore test the texture and
// MapFits first. The region is not clipped here and must already lie within the map.
void cOverviewMap::PaintRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    cTexture* t = SharedTexture(s_pTexture);
    if (!t || !MapFits())
        return;
    t->Lock(false);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            t->SetPixel(x, y, TileColour(x, y));
}

// The arguments come as x0, x1, y0, y1, whereas PaintRegion takes x0, y0, x1, y1; mind the order
// when passing them on.
void cOverviewMap::RedrawRegion(int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    // A map that does not fit the texture is never painted into it.
    if (!MapFits())
        return;
    const int32_t w = m_pMap->GetWidthInTiles(), h = m_pMap->GetHeightInTiles();
    // Starts are clamped to 0 and bad ends replaced by the map's size: on a map 300 tiles wide, x0
    // = -1 and x1 = -1 become 0 and 300. A start beyond its end paints nothing.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    if (x1 < 0 || x1 > w)
        x1 = w;
    if (y1 < 0 || y1 > h)
        y1 = h;
    cTexture* t = SharedTexture(s_pTexture);
    if (!t)
        return;
    // The political view and the scenario editor keep the owner colours and
    // only get the borders drawn in anew.
    if (m_pMap->IsKingdomMap() && gGame.GetCurrentMap() == m_pMap &&
        (IsOpen(u"pli_dlg") || IsOpen(u"ScenarioEditor_dlg")))
    {
        // This branch locks the texture itself because it skips PaintRegion; both branches thus
        // reach the shared Unlock with the lock held. The region arguments are not used here.
        t->Lock(false);
        static_cast<cKingdomMap*>(m_pMap)->GetBorderSystem().DrawOnOverview(*t, IsOpen(u"pli_dlg"));
    }
    else
        PaintRegion(x0, y0, x1, y1);
    t->Unlock();
}

// Returns false when there is no shared texture, but true when there is simply nothing to show,
// such as no rectangle or a map that does not fit.
bool cOverviewMap::Render()
{
    if (!s_pTexture)
        return false;
    if (!m_bHasRect || !MapFits())
        return true;
    // The map fills just the top left part of the texture, so the source is cut to its size: a map
    // of 200 x 150 tiles uses that many pixels of the 512 x 512 and is stretched over the item's
    // rectangle.
    const int32_t w = m_pMap->GetWidthInTiles(), h = m_pMap->GetHeightInTiles();
    const RECT source{0, 0, w, h};
    const RECT dest{m_Rect[0], m_Rect[1], m_Rect[2], m_Rect[3]};
    m_pSprite->SetSourceRect(source);
    m_pSprite->DrawWithMaterial(s_pTexture, &dest);
    m_pOverlay->scaleX = float(m_Rect[2] - m_Rect[0]);
    m_pOverlay->scaleY = float(m_Rect[3] - m_Rect[1]);
    m_pOverlay->offsetX = float(m_Rect[0]);
    m_pOverlay->offsetY = float(m_Rect[1]);
    const bool political = IsOpen(u"pli_dlg");
    // The camera lines are added to the overlay and appear with its Draw call, so anything that
    // adds to the overlay has to run before that. The structures come after it and are left out in
    // the political view.
    DrawArmies();
    if (political || IsOpen(u"ScenarioEditor_dlg"))
        DrawParcelMarkers();
    DrawTileMarkers();
    DrawCameraFrame();
    const bool ok = m_pOverlay->Draw();
    return political ? ok : DrawStructures();
}

void cOverviewMap::DrawCameraFrame()
{
    Scene* pScene = gGraphics.getCurrentScene();
    if (!pScene || !m_pMap || !MapFits())
        return;
    D3DXVECTOR3 eye, target;
    pScene->GetCameraPosition(eye);
    pScene->GetCameraTarget(target);
    // Renderer space holds the map's x along z and its y along x.
    const float ex = eye.z, ey = eye.x;
    // The eye-to-target vector on the ground, in map axes. Height is left out, so the drawn lines
    // are as long as the horizontal distance between eye and target.
    const float dx = target.z - eye.z, dy = target.x - eye.x;
    // Half the field of view, in radians as cos and sin expect; each line is turned by this angle
    // to one side of the view direction.
    const float a = pScene->m_fFieldOfView * 0.5f;
    float tw, td;
    m_pMap->GetTileSize(tw, td);
    // The tile size divides the world position in tileOf, so a zero or negative size ends the
    // drawing here.
    if (tw <= 0.0f || td <= 0.0f)
        return;
    const int32_t w = m_pMap->GetWidthInTiles(), h = m_pMap->GetHeightInTiles();
    auto tileOf = [&](float wx, float wy, int32_t& tx, int32_t& ty) {
        tx = cTileMap::ClampTileCoordinate(wx / tw, w);
        ty = cTileMap::ClampTileCoordinate(wy / td, h);
    };
    int32_t eyeX, eyeY;
    tileOf(ex, ey, eyeX, eyeY);
    int32_t ePx, ePy;
    TileToItemPixel(eyeX, eyeY, ePx, ePy);
    // Rotates the view vector by -a and +a and draws a line from each end back to the eye. For a
    // field of view of 60 degrees and a vector (10, 0), the ends lie at about (8.66, -5) and
    // (8.66, 5) from the eye.
    for (const float turn : {-a, a})
    {
        const float c = std::cos(turn), s = std::sin(turn);
        int32_t tx, ty, px, py;
        tileOf(ex + dx * c - dy * s, ey + dx * s + dy * c, tx, ty);
        TileToItemPixel(tx, ty, px, py);
        m_pOverlay->AddLine(float(px), float(py), float(ePx), float(ePy), g_OverviewPaletteA[4], true);
    }
}

void cOverviewMap::OnClick()
{
    POINT p{};
    // The cursor position comes in screen coordinates and is converted to the game window's client
    // area, the space in which OnClickAt compares it with the item's rectangle.
    GetCursorPos(&p);
    ScreenToClient(gGame.m_hWnd, &p);
    OnClickAt(p.x, p.y);
}

// With no current map or no map of its own it returns false and leaves tx and ty unset. For a
// point off the map they are set but must not be used. The bounds are those of the overview's own
// map, which need not be the current one.
bool cOverviewMap::TileUnderPoint(int32_t sx, int32_t sy, int32_t& tx, int32_t& ty) const
{
    if (!gGame.GetCurrentMap() || !m_pMap)
        return false;
    ScreenToTile(sx, sy, tx, ty);
    return tx >= 0 && ty >= 0 && tx < m_pMap->GetWidthInTiles() && ty < m_pMap->GetHeightInTiles();
}

void cOverviewMap::OnClickAt(int32_t sx, int32_t sy)
{
    int32_t tx, ty;
    if (!TileUnderPoint(sx, sy, tx, ty))
        return;
    cBaseMap* pCurrent = gGame.GetCurrentMap();
    Scene* pScene = gGraphics.getCurrentScene();
    cCamera* pCamera = pScene ? pScene->GetCamera() : nullptr;
    // Position and target are copied before LookAtTile moves the camera, so that the old view can
    // be put back.
    const D3DXVECTOR3 eye = pCamera ? pCamera->GetPosition() : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 target = pCamera ? pCamera->GetTarget() : D3DXVECTOR3(0, 0, 0);
    pCurrent->LookAtTile(tx, ty);
    // If the jump left the camera outside the map and the scene restricts it, the whole move is
    // undone. Both vectors are restored, since the position alone would leave the camera looking
    // in a new direction. A non-null camera implies a non-null scene here.
    if (pCamera && !pScene->IsInsideMap(pCamera->GetPosition()) && !pScene->IsCameraUnrestricted())
    {
        pCamera->SetPosition(eye.x, eye.y, eye.z);
        pCamera->SetTarget(target.x, target.y, target.z);
    }
}

void cOverviewMap::OnRightClick()
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(gGame.m_hWnd, &p);
    OnRightClickAt(p.x, p.y);
}

void cOverviewMap::OnRightClickAt(int32_t sx, int32_t sy)
{
    int32_t tx, ty;
    // Its right click is a movement order of the selection.
    if (GetScriptInterface().IsMiniMapMovementDisabled() || !TileUnderPoint(sx, sy, tx, ty))
        return;
    cBaseMap* pCurrent = gGame.GetCurrentMap();
    // Button down and up are sent for the same tile, one after the other, so the map receives a
    // complete click and no drag.
    pCurrent->OnRightButtonDown(tx, ty);
    pCurrent->OnRightButtonUp(tx, ty, 0);
}

// ---------------------------------------------------------------------------
// cKingdomOverview

cKingdomOverview::cKingdomOverview(cBaseMap* pMap) : cOverviewMap(pMap)
{
    // Mode 0 shows parcel colours over the terrain and mode 1 the terrain alone. The parcel table
    // has no initialiser, so it is filled here with the value that lets the terrain show through.
    m_iMode = 0;
    std::fill(std::begin(m_ParcelColour), std::end(m_ParcelColour), kNoParcelColour);
}

void cKingdomOverview::NextMode()
{
    // Switches between 0 and 1 and repaints at once; a mode with another value is left as it is.
    if (m_iMode == 0 || m_iMode == 1)
    {
        m_iMode = 1 - m_iMode;
        Rebuild();
    }
}

void cKingdomOverview::SetParcelColour(int32_t parcel, uint32_t argb)
{
    // Changes the table but does not paint; RedrawParcel or a rebuild makes the new colour
    // visible.
    if (parcel >= 0 && parcel < 500)
        m_ParcelColour[parcel] = argb;
}

uint32_t cKingdomOverview::GetParcelColour(int32_t parcel) const
{
    return parcel >= 0 && parcel < 500 ? m_ParcelColour[parcel] : kNoParcelColour;
}

uint32_t cKingdomOverview::TileColour(int32_t x, int32_t y) const
{
    // A tile without a top layer stays 0 even if it belongs to a parcel, so parcel colours never
    // cover empty tiles.
    if (m_pMap->GetTopTileLayer(x, y) < 0)
        return 0;
    uint32_t colour = cOverviewMap::TileColour(x, y);
    if (m_iMode == 0)
    {
        const int32_t parcel = m_pMap->GetParcelAtTile(x, y);
        // kNoParcelColour is a marker here and is not painted: such a parcel keeps its terrain
        // colour, as does a tile with a parcel number outside 0 to 499.
        if (parcel >= 0 && parcel < 500 && m_ParcelColour[parcel] != kNoParcelColour)
            colour = m_ParcelColour[parcel];
    }
    return colour;
}

// On false argb is left untouched, so the caller must supply its own fallback. A missing player is
// treated like one with colour index -1.
bool GetOverviewHouseColour(int32_t player, uint32_t& argb)
{
    const cPlayer* p = gGame.GetPlayer(player);
    const int32_t index = p ? p->GetColorIndex() : -1;
    if (index < 0 || index >= cColorSystem::kColorCount)
        return false;
    argb = 0xFF000000u | GetColorSystem().GetPackedColor(index);
    return true;
}

// Fills the tables without painting. Each step feeds the next: house colours, then region colours,
// then parcel colours. A used record with region 7, owned by player 2, gets houseColour[2].
void cKingdomOverview::UpdateColours()
{
    // A parcel with a record takes its region owner's colour; one without a region is dark.
    const cKingdomMap* pMap = cKingdomMap::Of(m_pMap);
    if (!pMap)
        std::fill(std::begin(m_ParcelColour), std::end(m_ParcelColour), kNoParcelColour);
    else
    {
        // The colour of every region byte a record can hold, each region's
        // owner asked once instead of once for every parcel, and each house's
        // colour once instead of once for every region it holds.
        uint32_t houseColour[cPlayer::kHouses];
        for (int32_t player = 0; player < cPlayer::kHouses; ++player)
            if (!GetOverviewHouseColour(player, houseColour[player]))
                houseColour[player] = kNoParcelColour;
        uint32_t regionColour[256];
        // Dark grey is the starting value for all 256 entries. Entry 0 and regions that are not
        // found keep it, while a region whose owner is no valid house gets kNoParcelColour and so
        // shows its terrain.
        std::fill(std::begin(regionColour), std::end(regionColour), 0xFF404040u);
        if (const cRegionList* pRegions = gGame.GetRegionList())
            for (int32_t id = 1; id < kRegionCount; ++id)
                if (const cRegion* pRegion = pRegions->GetRegion(id))
                    regionColour[id] = pRegion->m_iOwner >= 0 && pRegion->m_iOwner < cPlayer::kHouses
                                           ? houseColour[pRegion->m_iOwner]
                                           : kNoParcelColour;
        // The loop below uses one index for both the parcel records and the colour table, so the
        // build must stop if their sizes ever differ.
        static_assert(kParcelRegionCount == std::extent_v<decltype(m_ParcelColour)>);
        const cParcelRegionlist& records = pMap->GetParcelRegions();
        for (int32_t parcel = 0; parcel < kParcelRegionCount; ++parcel)
        {
            const cParcelRegion& record = *records.Get(parcel);
            m_ParcelColour[parcel] = record.IsUsed() ? regionColour[record.m_uRegionID] : kNoParcelColour;
        }
    }
    // This override replaces the base version, so the terrain colours have to be refreshed
    // explicitly.
    cOverviewMap::UpdateColours();
}

void cKingdomOverview::UpdateParcelColour(int32_t parcel)
{
    const cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    uint32_t colour = 0;
    // A missing parcel, or an owner without a house colour, leaves the old colour in place. The
    // comparison that follows avoids locking and painting the texture when nothing changed.
    if (!p || !GetOverviewHouseColour(p->GetOwnerPlayerID(), colour))
        return;
    if (m_ParcelColour[parcel] == colour)
        return;
    m_ParcelColour[parcel] = colour;
    RedrawParcel(parcel);
}

void cKingdomOverview::RedrawParcel(int32_t parcel)
{
    const cBaseMap* pCurrent = gGame.GetCurrentMap();
    // The texture is shared, so painting a kingdom parcel during combat would put it over the
    // combat map. The table entry set by UpdateParcelColour remains, and a later rebuild shows it.
    if ((pCurrent && pCurrent->IsCombatMap()) || !m_pMap || !m_pMap->IsKingdomMap() || !MapFits())
        return;
    cBorderRect rect;
    if (!static_cast<cKingdomMap*>(m_pMap)->GetBorderSystem().GetParcelRect(parcel, rect))
        return;
    cTexture* t = SharedTexture(GetSharedTexture());
    if (!t)
        return;
    const int32_t w = m_pMap->GetWidthInTiles(), h = m_pMap->GetHeightInTiles();
    // The border rectangle includes its maximum, while FillRegion excludes its end, hence the + 1:
    // minX 10 and maxX 12 paint columns 10, 11 and 12. Neighbouring parcels inside the rectangle
    // are repainted in their own colours, since the colour is looked up for each tile.
    FillRegion(std::max(rect.minX, 0), std::max(rect.minY, 0), std::min(rect.maxX + 1, w), std::min(rect.maxY + 1, h));
    t->Unlock();
}

bool cKingdomOverview::SavePreviewImage(const char16_t* pFileName, bool bTerrainOnly)
{
    if (bTerrainOnly || !m_pMap || !m_pMap->IsKingdomMap())
        return cOverviewMap::SavePreviewImage(pFileName, true);
    // The house preview: a tile whose parcel's region has an owner house h holds
    // h + 10 (not a colour); the start points in the red byte; then the borders.
    cKingdomMap* k = static_cast<cKingdomMap*>(m_pMap);
    return WriteOverviewPicture(
        m_pMap, pFileName,
        [this, k](int32_t x, int32_t y) {
            const cParcelRegion* record = k->GetParcelRegions().Get(k->GetParcelAtTile(x, y));
            const cRegion* pRegion = record ? record->GetRegion() : nullptr;
            // Owner 2 is written as 12, that is 0x0000000C. Tiles without a record, region or
            // existing owner fall back to the terrain colour.
            if (pRegion && gGame.GetPlayer(pRegion->m_iOwner))
                return uint32_t(pRegion->m_iOwner + 10);
            return cOverviewMap::TileColour(x, y);
        },
        [k](cTexture& t) {
            // The start points change one byte of pixels already written, so they come after the
            // pixel loop; the borders follow and may cover them.
            MarkPreviewStartPoints(*k, t);
            k->GetBorderSystem().DrawOnOverview(t, false);
        });
}

void MarkPreviewStartPoints(cKingdomMap& map, cTexture& texture)
{
    // The players a player chooses among, counted from 0 in player order (the
    // computer's houses are not counted): player n's start is the seed tile of
    // its home region's capital parcel, marked 10 + n in the red byte.
    int32_t n = 0;
    for (int32_t id = 0; id < gGame.GetPlayerCount(); ++id)
    {
        const cPlayer* pHouse = gGame.GetPlayer(id);
        if (!pHouse || pHouse->IsComputerControlled())
            continue;
        // The number is taken before the checks below, so a player without a home region or seed
        // tile still uses one up and later players keep their numbers.
        const int32_t counted = n++;
        if (pHouse->GetHomeRegions().empty())
            continue;
        const cRegion* pHome = gGame.GetRegion(pHouse->GetHomeRegions().front());
        const cParcelRegion* pCapital = pHome ? map.GetParcelRegions().Get(pHome->m_iEstateParcelId) : nullptr;
        if (!pCapital || !pCapital->HasSeedTile())
            continue;
        const int32_t x = pCapital->m_Seed[0], y = pCapital->m_Seed[1];
        // Only bits 16 to 23 are replaced, so the house value below them survives: for counted = 1
        // a pixel 0x0000000C becomes 0x000B000C.
        if (x >= 0 && y >= 0 && x < map.GetWidthInTiles() && y < map.GetHeightInTiles())
            texture.SetPixel(x, y, (texture.GetPixel(x, y) & 0xFF00FFFFu) | uint32_t(10 + counted) << 16);
    }
}

void cKingdomOverview::TileToScreen(int32_t tx, int32_t ty, int32_t& x, int32_t& y) const
{
    const int32_t w = m_pMap->GetWidthInTiles(), h = m_pMap->GetHeightInTiles();
    // The added 0.5 aims at the tile's centre. With centre 200, scale 2 and 100 tiles, tile 0 lies
    // at 200 + (-50 + 0.5) * 2 = 101, one pixel inside the left edge at 100.
    x = RoundToInt(m_iCentreX + (double(tx - w / 2) + 0.5) * m_fScaleX);
    y = RoundToInt(m_iCentreY + (double(ty - h / 2) + 0.5) * m_fScaleY);
}

void cKingdomOverview::DrawParcelMarkers()
{
    cPoliticalLevelInterface* pPli = GetPoliticalInterface();
    const cKingdomMap* pMap = cKingdomMap::Of(m_pMap);
    if (!pPli || !pMap || !m_bHasRect)
        return;
    const cParcelRegionlist& records = pMap->GetParcelRegions();
    for (int32_t parcel = 0; parcel < kParcelRegionCount; ++parcel)
    {
        const cParcelRegion& record = *records.Get(parcel);
        if (!record.HasSeedTile())
            continue;
        int32_t x, y;
        TileToScreen(record.m_Seed[0], record.m_Seed[1], x, y);
        pPli->DrawParcelMarker(parcel, x, y, 0);
        // A second marker, of kind 1 instead of 0, is drawn when the interface shows parcels and
        // the record has a placed site; -1 in either coordinate means it has none.
        if (pPli->m_bShowParcels && record.m_Placed[0] != -1 && record.m_Placed[1] != -1)
        {
            TileToScreen(record.m_Placed[0], record.m_Placed[1], x, y);
            pPli->DrawParcelMarker(parcel, x, y, 1);
        }
    }
    for (auto* pNode = GetServerGame().GetResourceLevel().m_Armies.GetArmies().Head(); pNode; pNode = pNode->next)
        if (const cServerResourceArmy* pArmy = pNode->item; pArmy && pArmy->GetArmyData().IsInCombat())
        {
            int32_t tx, ty, x, y;
            pArmy->GetTilePosition(tx, ty);
            TileToScreen(tx, ty, x, y);
            pPli->DrawArmyMarker(x, y);
        }
}

void cKingdomOverview::OnPoliticalClickAt(int32_t sx, int32_t sy)
{
    int32_t tx, ty;
    cPoliticalLevelInterface* pPli = GetPoliticalInterface();
    if (!pPli || !TileUnderPoint(sx, sy, tx, ty))
        return;
    const int32_t parcel = m_pMap->GetParcelAtTile(tx, ty);
    const cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    if (parcel < 0 || parcel >= 500 || !p)
        return;
    // Without a user the id is -1. The click is passed on if both this user and the parcel's owner
    // are active players, along with the currently chosen political action.
    const int32_t owner = p->GetOwnerPlayerID(), user = g_pUser ? g_pUser->m_iPlayerID : -1;
    if (gGame.IsPlayerActive(user) && gGame.IsPlayerActive(owner))
        pPli->OnOverviewClick(m_iPoliticalActionMode, parcel, owner, user);
}

void cKingdomOverview::FillRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    PaintRegion(x0, y0, x1, y1);
}

void cKingdomOverview::RebuildTexture()
{
    // FillRegion reports no failure, so its conditions are tested here first; otherwise the
    // borders would be drawn and Unlock called without a lock.
    if (!MapFits())
        return;
    cTexture* t = SharedTexture(GetSharedTexture());
    if (!t)
        return;
    FillRegion(0, 0, m_pMap->GetWidthInTiles(), m_pMap->GetHeightInTiles());
    // The borders go on after the fill, under the same lock, because the fill would overwrite
    // them.
    if (m_pMap->IsKingdomMap())
        static_cast<cKingdomMap*>(m_pMap)->GetBorderSystem().DrawOnOverview(*t, IsOpen(u"pli_dlg"));
    t->Unlock();
}

// ---------------------------------------------------------------------------
// cCombatOverview

cCombatOverview::cCombatOverview(cBaseMap* pMap) : cOverviewMap(pMap)
{
    m_iMode = 1;
}

void cCombatOverview::Rebuild()
{
    // In any mode but 1 nothing is painted, and the shared texture keeps what it held.
    if (m_iMode == 1)
        RedrawRegion(-1, -1, -1, -1);
}

// ---------------------------------------------------------------------------
// Script functions: no operands, nothing pushed; nothing without the map or
// its overview.

namespace
{
cOverviewMap* OverviewOf(cBaseMap* pMap)
{
    return pMap ? pMap->GetOverviewMap() : nullptr;
}

// The map lookup and the action are template arguments, so each table entry gets its own plain
// function with the signature the interpreter calls. The map is looked up on each call, so a
// change of map needs no new registration.
template <cBaseMap* (*Map)(), void (*Action)(cOverviewMap&)>
int32_t OverviewFunction(GSInterpreter*)
{
    if (cOverviewMap* pOverview = OverviewOf(Map()))
        Action(*pOverview);
    return 0;
}

cBaseMap* OverviewKingdomMap() { return gGame.GetKingdomMap(); }
cBaseMap* OverviewCurrentMap() { return gGame.GetCurrentMap(); }
cBaseMap* OverviewCombatMap() { return gGame.GetMapList().GetMap(COMBAT); }

void DoAttach(cOverviewMap& o) { o.Attach(); }
void DoRender(cOverviewMap& o) { o.Render(); }
void DoClick(cOverviewMap& o) { o.OnClick(); }
void DoRightClick(cOverviewMap& o) { o.OnRightClick(); }
void DoToggleArmyDisplay(cOverviewMap& o) { o.m_uFlags ^= 0x2; }
// Over the political view the interface's messages and the chat lines are
// drawn with the overview.
void DoKingdomRender(cOverviewMap& o)
{
    o.Render();
    if (IsOpen(u"pli_dlg"))
    {
        cUIMessageSystem::Get().DrawMessages();
        GetChatDialogSystem().DrawMessages();
    }
}
// Outside the political view a click moves the camera; the political view's
// parcel pick belongs to its interface.
void DoKingdomClick(cOverviewMap& o)
{
    if (!IsOpen(u"pli_dlg"))
    {
        o.OnClick();
        return;
    }
    // The map hands out its overview as the base type, and the parcel pick exists only in the
    // kingdom class; an overview of another kind ignores the click.
    if (auto* pKingdom = dynamic_cast<cKingdomOverview*>(&o))
    {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(gGame.m_hWnd, &p);
        pKingdom->OnPoliticalClickAt(p.x, p.y);
    }
}

// A double click outside a pending parcel pick moves the camera, leaves the
// political view with all its sub-dialogs and tells the scripts (callback 18).
void DoKingdomDoubleClick(cOverviewMap& o)
{
    if (o.m_iPickMode != 0)
        return;
    o.OnClick();
    // The sub-dialogs are closed before pli_dlg, which stands last in the list. Those missing or
    // not open are skipped, and the callback is sent even if there is no dialog system.
    if (DlgSys* pDlg = gGame.GetDlgSys())
        for (const char16_t* name :
             {u"pli_SubTitles_dlg", u"pli_SubNobleHouse_dlg", u"pli_SubBreakAlliance_dlg", u"pli_SubOfferManager_dlg",
              u"pli_SubOfferPeace_dlg", u"pli_SubOfferAlliance_dlg", u"pli_SubNobleHouseInfo_dlg",
              u"pli_SubRequestHelp_dlg", u"pli_SubInviteToAttack_dlg", u"pli_SubPolitics", u"pli_Gift_dlg",
              u"pli_dlg"})
            if (DlgItem* pItem = pDlg->FindItem(name, false); pItem && pItem->IsOpen())
                pDlg->CloseAsScript(pItem);
    const int32_t args[2] = {0, 0};
    CallGameCallback(18, args, 2);
}

// The map editor sets up the kingdom overview in its mode 1, the combat overview
// in any other.
int32_t SF_editor_setup_overview(GSInterpreter*)
{
    cBaseMap* pMap = gGame.IsMapEditorActive() == 1 ? OverviewKingdomMap() : OverviewCombatMap();
    if (cOverviewMap* pOverview = OverviewOf(pMap))
        pOverview->Setup();
    return 0;
}
}

// The null pair ends the list and must stay last. The overview_ entries without a prefix act on
// whichever map is current, the others on the kingdom or combat map, even when that map is not the
// current one.
const GSOperatorEntry g_OverviewFunctions[] = {
    {"kingdom_overview_getitem", OverviewFunction<OverviewKingdomMap, DoAttach>},
    {"combat_overview_getitem", OverviewFunction<OverviewCombatMap, DoAttach>},
    {"kingdom_overview_render", OverviewFunction<OverviewKingdomMap, DoKingdomRender>},
    {"combat_overview_render", OverviewFunction<OverviewCombatMap, DoRender>},
    {"overview_render", OverviewFunction<OverviewCurrentMap, DoRender>},
    {"overview_click", OverviewFunction<OverviewCurrentMap, DoClick>},
    {"combat_overview_click", OverviewFunction<OverviewCombatMap, DoClick>},
    {"combat_overview_rclick", OverviewFunction<OverviewCombatMap, DoRightClick>},
    // Bound to the kingdom overview's right click.
    {"kingdom_overview_nextmode", OverviewFunction<OverviewKingdomMap, DoRightClick>},
    {"kingdom_overview_armydisplay", OverviewFunction<OverviewKingdomMap, DoToggleArmyDisplay>},
    {"kingdom_overview_doubleclick", OverviewFunction<OverviewKingdomMap, DoKingdomDoubleClick>},
    {"kingdom_overview_click", OverviewFunction<OverviewKingdomMap, DoKingdomClick>},
    {"editor_setup_overview", SF_editor_setup_overview},
    {nullptr, nullptr},
};
