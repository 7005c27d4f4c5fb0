/*
 * Lets the user build and edit the map's rivers: clicks add curve segments or pick and drag
 * control points, and panels edit one river's settings and the map's water values. Mouse positions
 * become points on a flat river plane, while drawing takes the reverse path through m_Projection
 * and gathers coloured screen lines one segment at a time. The selection globals hold the current
 * river, segment and point, and every path that removes or reorders a river has to keep them and
 * the undo actions in step. Panel edits go first to gRiverPanel and gWaterValues and reach the
 * river and the water record when the panels are applied. Script functions, listed in the table at
 * the end, drive it all.
 */
#include "editors/cRiverEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/GSInterpreter.h"
#include "core/Geometry.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "editors/cUndo.h"
#include "maps/cBaseMap.h"
#include "platform/d3d/D3DDevice.h"
#include "render/DirectXInfo.h"
#include "render/cCamera.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Scene.h"
#include "render/ter_BaseScene.h"
#include "shell/util_Game.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_TerrainPatchGrid.h"

// Says how to read each 32-bit slot of gWaterValues: a signed integer where true, the bits of a
// float where false. The flags, the item names below and the SF_SetWaterValue indices share one
// order, so a new value has to be added at the same place in each.
const bool kWaterValueIsInt[kWaterValueCount] = {false, false, false, false, false, false,
                                                 true,  false, true,  true,  true,  true};
const char16_t* const kWaterValueItems[kWaterValueCount] = {
    u"MRGP_MaxWaterDepthForAlpha", u"MRGP_MaxWaterDepthForAlphaBL", u"MRGP_MinWaterDepthForAlpha",
    u"MRGP_MinWaterDepthForAlphaBL", u"MRGP_HeightRatioFilterThreashhold", u"MRGP_GlobalAltOffset",
    u"MRGP_MaxTileDist", u"MRGP_WhitewaterDistance", u"MRGP_NumOceanNonShader", u"MRGP_NumOceanShader",
    u"MRGP_NumMoatNonShader", u"MRGP_NumMoatShader"};

// Working copy of the current river's settings. The edit functions change this copy, and
// ApplyPanels writes width, speed and texture scale back.
sRiverPanelValues gRiverPanel;
cRiver* gCurrentRiver = nullptr;
cRiverSegment* gCurrentRiverSegment = nullptr;
// Index into gCurrentRiverSegment's control points, or -1 when none is held. A value of 0 or more
// means a drag is in progress.
int32_t gSelectedControlPoint = -1;
// 1 makes a click append a segment to the current river, 0 makes it pick up an existing point.
uint8_t gRiverAddMode = 1;
// Points into the current map's terrain grid and is not owned here. LoadCurrentRiver sets it;
// while it is null the water values are neither read nor written.
cDeepWaterRecord* gRiverWaterTweaks = nullptr;
uint32_t gWaterValues[kWaterValueCount] = {};

namespace
{
constexpr const char16_t* kRiverPanel = u"Map_Editor_River_Properties";
constexpr const char16_t* kGlobalPanel = u"Map_Editor_River_Global_Properties";
constexpr const char16_t* kRiverPanelItems[4] = {u"MRP_Width", u"MRP_Speed", u"MRP_RenderOrder",
                                                 u"MRP_Texture_Scale"};
// A segment's curve is drawn with this many chords.
constexpr int32_t kCurveSteps = 25;
// The first segment starts along this offset.
constexpr sRiverPoint kSegmentOffset{10.0f, 0.0f};

DlgItem* RvFindItem(const char16_t* pName) { return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr; }

bool RvIsPanelOpen(const char16_t* pName)
{
    const DlgItem* pItem = RvFindItem(pName);
    return pItem && pItem->IsOpen();
}

void RvShowItemText(const char16_t* pName, const std::u16string& text)
{
    if (DlgItem* pItem = RvFindItem(pName))
        pItem->SetText(text.c_str(), false, true);
}

// The text of the item whose event is being handled, at most 100 characters,
// as 8-bit text ("" without one).
std::string RvEventItemText()
{
    const char16_t* pText = g_pDlgEventItem ? g_pDlgEventItem->GetText() : nullptr;
    if (!pText)
        return std::string();
    std::u16string_view text(pText);
    return U16ToCp1252(text.substr(0, 100));
}

float RvEventItemFloat() { return float(std::atof(RvEventItemText().c_str())); }

uint32_t RvFloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float RvBitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Packs opaque ARGB, truncating each channel: {0.5, 1, 1} gives 0xFF7FFFFF, since 127.5 becomes
// 127. Components have to lie in 0 to 1, because the mask wraps larger ones instead of clamping
// them.
uint32_t RvPackColor(const sRiverColor& c)
{
    auto channel = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFFu; };
    return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

sRiverColor RvTimes(const sRiverColor& c, float s) { return {c.r * s, c.g * s, c.b * s}; }

// The index is also the river's render order as the panel shows it.
int32_t RvRiverIndex(cTerrainPatchGrid* pGrid, const cRiver* pRiver)
{
    // Without the test for a null river, the search would match the first empty slot and return
    // its index.
    if (!pGrid || !pRiver)
        return -1;
    for (int32_t i = 0; i < cDeepWaterRecord::kMaxRivers; ++i)
        if (pGrid->GetRiver(i) == pRiver)
            return i;
    return -1;
}

// River i leaves the grid: its undo actions do nothing more and those of
// the later rivers follow them down one place (nothing leaves the stack, so
// an undo may remove a river).
void RvRemoveGridRiver(cUndo* pUndo, cTerrainPatchGrid& grid, int32_t i)
{
    if (pUndo)
    {
        // This has to run before RemoveRiver, while the grid still returns the old pointers. The
        // order matters too: with i = 1, river 1's actions are detached first, then river 2's move
        // to slot 1 and river 3's to slot 2. Going downwards would mix the actions of neighbouring
        // rivers.
        pUndo->RetargetRiverActions(grid.GetRiver(i), nullptr, false);
        for (int32_t j = i + 1; j < cDeepWaterRecord::kMaxRivers; ++j)
            if (cRiver* pRiver = grid.GetRiver(j))
                pUndo->RetargetRiverActions(pRiver, grid.GetRiver(j - 1), false);
    }
    grid.RemoveRiver(i);
}

// Rivers i and j change places, their undo actions with them.
void RvSwapGridRivers(cUndo* pUndo, cTerrainPatchGrid& grid, int32_t i, int32_t j)
{
    if (pUndo)
        pUndo->RetargetRiverActions(grid.GetRiver(i), grid.GetRiver(j), true);
    grid.SwapRivers(i, j);
}

void RvClearSelection()
{
    gCurrentRiverSegment = nullptr;
    gSelectedControlPoint = -1;
}
}  // namespace

// Null when no map is loaded, so callers test the result before using it.
cTerrainPatchGrid* RiverEditorGrid()
{
    cBaseMap* pMap = gGame.GetCurrentMap();
    return pMap ? &pMap->GetTerrainPatchGrid() : nullptr;
}

cRiverEditor& GetRiverEditor() { return *GetMapEditor().m_pRiverEditor; }

// Turns a river plane point into a world position at height 0: plane x becomes world z and plane y
// becomes world x, so (3, 7) gives (7, 0, 3). The third input is ignored. PickPoint returns its
// coordinates in the matching swapped order.
void SwizzleVector(const float in[3], float out[3])
{
    const float u = in[0], v = in[1];
    out[0] = v;
    out[1] = 0.0f;
    out[2] = u;
}

// Puts the editor back to its starting state with water drawing on and no river chosen. A null
// pUndo keeps the undo stack given earlier.
void cRiverEditor::Init(cUndo* pUndo)
{
    m_fWidth = m_fSpeed = m_fRenderOrder = m_fTextureScale = 0.0f;
    m_iLineCount = 0;
    m_bRenderWater = 1;
    cTerrainPatchGrid::sm_bDrawWater = 1;
    if (pUndo)
        m_pUndo = pUndo;
    m_iSavedView = 0;
    gCurrentRiver = nullptr;
    RvClearSelection();
    gRiverAddMode = 1;
    gRiverWaterTweaks = nullptr;
}

// ---------------------------------------------------------------------------
// Mouse

sRiverPoint cRiverEditor::PickPoint(float mx, float my, float w, float h, const float eye[3])
{
    const float X = mx - w / 2.0f;
    // ProjectPoint lifts the overlay by kOverlayRaise pixels; adding it here makes a click on a
    // drawn marker land on that marker's point.
    const float Y = my - h / 2.0f + kOverlayRaise;
    // V is the ground width seen across the viewport from the camera's height, and k is ground
    // units per pixel times cos 45. At height 100 and width 800, V is about 82.8 and k about
    // 0.0732, so a point with X = 100 and Y = 0 lies about 7.32 further along both world x and
    // world z.
    const float V = 2.0f * std::tan(22.5f * 3.14159265f / 180.0f) * eye[1];
    const float k = 0.70710677f * V / (w != 0.0f ? w : 1.0f);
    const float a = eye[0] + (X + Y) * k;
    const float b = eye[2] + (X - Y) * k;
    return sRiverPoint{b, a};
}

// Picks under the current mouse position. It fails, leaving out untouched, when there is no scene
// or camera.
bool cRiverEditor::PickPoint(sRiverPoint& out)
{
    BaseScene* pScene = GetCurrentBaseScene();
    if (!pScene || !pScene->GetCamera())
        return false;
    const D3DXVECTOR3& e = pScene->GetCamera()->GetPosition();
    const float eye[3] = {e.x, e.y, e.z};
    out = PickPoint(float(gGame.m_Mouse.m_iX), float(gGame.m_Mouse.m_iY), pScene->m_fViewportWidth,
                    pScene->m_fViewportHeight, eye);
    return true;
}

void cRiverEditor::OnClick()
{
    sRiverPoint p;
    if (gGame.GetCurrentMap() && PickPoint(p))
        OnClickAt(p);
}

void cRiverEditor::OnRelease()
{
    sRiverPoint p;
    if (gGame.GetCurrentMap() && PickPoint(p))
        OnReleaseAt(p);
}

// In add mode a click appends a segment; otherwise it drops a point already held, or picks up the
// nearest one. Only adding and picking up record an undo action.
void cRiverEditor::OnClickAt(const sRiverPoint& p)
{
    cTerrainPatchGrid* pGrid = RiverEditorGrid();
    if (!pGrid)
        return;
    if (gRiverAddMode)
    {
        if (!gCurrentRiver)
            return;
        if (cRiverSegment* s = gCurrentRiver->AddSegment(p, kSegmentOffset))
        {
            gCurrentRiverSegment = s;
            // Holding the new segment's last point lets the release that follows place it, so one
            // press and release sets both ends of the stroke.
            gSelectedControlPoint = 3;
            if (m_pUndo)
                m_pUndo->AddRiverAdd(gCurrentRiver);
            if (gUndoStrokeClosed)
                ++cUndo::m_UndoNumber;
        }
        else
            gSelectedControlPoint = -1;
        return;
    }
    // A point can still be held when its release never arrived. This click then moves it and keeps
    // it held, rather than searching for another.
    if (gSelectedControlPoint >= 0 && gCurrentRiver && gCurrentRiverSegment)
    {
        gCurrentRiver->MoveControlPoint(gCurrentRiverSegment, gSelectedControlPoint, p);
        return;
    }
    RvClearSelection();
    // Distances are compared squared, so the limit is squared as well. The strict test below means
    // a point exactly at kPickRadius is not picked, and on a tie the river with the lower index
    // wins.
    float best = kPickRadius * kPickRadius;
    cRiver* pFound = nullptr;
    cRiverSegment* pSegment = nullptr;
    int32_t point = -1;
    for (int32_t i = 0; i < cDeepWaterRecord::kMaxRivers; ++i)
    {
        cRiver* pRiver = pGrid->GetRiver(i);
        cRiverSegment* s = nullptr;
        int32_t k = -1;
        if (!pRiver || !pRiver->FindNearestControlPoint(p, s, k) || !s)
            continue;
        const sRiverPoint q = s->CopyControlPoint(k);
        const float d2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        if (d2 < best)
            best = d2, pFound = pRiver, pSegment = s, point = k;
    }
    if (!pFound)
        return;
    gCurrentRiver = pFound;
    gCurrentRiverSegment = pSegment;
    gSelectedControlPoint = point;
    // Recorded before any movement, while the point is still where the undo has to return it.
    if (m_pUndo)
        m_pUndo->AddRiverMove(pFound, pSegment, point);
    if (gUndoStrokeClosed)
        ++cUndo::m_UndoNumber;
}

// Works in both modes: it ends a drag, and in add mode it sets the end of the segment just added.
// The segment stays current; only the point is let go.
void cRiverEditor::OnReleaseAt(const sRiverPoint& p)
{
    if (gSelectedControlPoint < 0 || !gCurrentRiver || !gCurrentRiverSegment)
        return;
    gCurrentRiver->MoveControlPoint(gCurrentRiverSegment, gSelectedControlPoint, p);
    gSelectedControlPoint = -1;
}

void cRiverEditor::DragSelectedPoint()
{
    sRiverPoint p;
    if (PickPoint(p))
        DragSelectedPointTo(p);
}

// Does nothing in add mode, where the new end point jumps to its place on release instead of
// following the mouse.
void cRiverEditor::DragSelectedPointTo(const sRiverPoint& p)
{
    if (!gRiverAddMode && gSelectedControlPoint >= 0 && gCurrentRiver && gCurrentRiverSegment)
        gCurrentRiver->MoveControlPoint(gCurrentRiverSegment, gSelectedControlPoint, p);
}

// ---------------------------------------------------------------------------
// Rivers

int32_t cRiverEditor::CurrentIndex() const { return RvRiverIndex(RiverEditorGrid(), gCurrentRiver); }

// A full grid gives a negative index and leaves the selection as it was. Add mode is switched on
// so that the next click starts the new river's first segment.
void cRiverEditor::NewRiver()
{
    cTerrainPatchGrid* pGrid = RiverEditorGrid();
    if (!pGrid)
        return;
    const int32_t i = pGrid->AddRiver();
    if (i < 0)
        return;
    gCurrentRiver = pGrid->GetRiver(i);
    RvClearSelection();
    gRiverAddMode = 1;
}

// The river's own undo actions are removed first, while its pointer still identifies them; then
// the later rivers' actions follow their rivers down one slot.
void cRiverEditor::DeleteCurrentRiver()
{
    cTerrainPatchGrid* pGrid = RiverEditorGrid();
    const int32_t i = RvRiverIndex(pGrid, gCurrentRiver);
    if (i < 0)
        return;
    if (m_pUndo)
        m_pUndo->RemoveRiverActions(gCurrentRiver);
    RvRemoveGridRiver(m_pUndo, *pGrid, i);
    gCurrentRiver = nullptr;
    RvClearSelection();
}

// Takes back the newest segment of a river, and drops the river itself once it has none left.
void cRiverEditor::RemoveLastSegment(cRiver* pRiver)
{
    if (!pRiver)
        return;
    pRiver->RemoveLastSegment();
    if (gCurrentRiver == pRiver)
        RvClearSelection();
    if (pRiver->GetSegmentCount() > 0)
        return;
    cTerrainPatchGrid* pGrid = RiverEditorGrid();
    const int32_t i = RvRiverIndex(pGrid, pRiver);
    if (i < 0)
        return;
    const bool wasCurrent = gCurrentRiver == pRiver;
    // The later rivers move down one place: the current one follows its river.
    const int32_t current = RvRiverIndex(pGrid, gCurrentRiver);
    RvRemoveGridRiver(m_pUndo, *pGrid, i);
    // If river 1 goes while river 3 is current, the current one now sits in slot 2. A current
    // river below the removed slot keeps its pointer.
    if (wasCurrent)
        gCurrentRiver = nullptr;
    else if (current > i)
        gCurrentRiver = pGrid->GetRiver(current - 1);
}

// Moves the current river to slot k by swapping neighbours, so the others keep their relative
// order: moving A in A B C to slot 2 gives B C A. A k outside the slots is ignored.
void cRiverEditor::SetRenderOrder(int32_t k)
{
    cTerrainPatchGrid* pGrid = RiverEditorGrid();
    if (!pGrid || k < 0 || k >= cDeepWaterRecord::kMaxRivers || !gCurrentRiver)
        return;
    // Slots 0 to k must all be filled, so a river can't be moved past the last one and leave a
    // gap.
    for (int32_t j = 0; j <= k; ++j)
        if (!pGrid->GetRiver(j))
            return;
    const int32_t i = RvRiverIndex(pGrid, gCurrentRiver);
    if (i < 0 || i == k)
        return;
    // Only one of the two loops runs, depending on whether the river moves up or down.
    for (int32_t j = i; j < k; ++j)
        RvSwapGridRivers(m_pUndo, *pGrid, j, j + 1);
    for (int32_t j = i; j > k; --j)
        RvSwapGridRivers(m_pUndo, *pGrid, j, j - 1);
    // A river's contents move between slots, so the current pointer is read again from slot k, and
    // the segment and point are dropped.
    gCurrentRiver = pGrid->GetRiver(k);
    RvClearSelection();
}

// ---------------------------------------------------------------------------
// Panels

void cRiverEditor::LoadCurrentRiver()
{
    cTerrainPatchGrid* pGrid = RiverEditorGrid();
    gRiverWaterTweaks = pGrid ? &pGrid->GetDeepWater() : nullptr;
    if (gCurrentRiver)
    {
        m_fWidth = gCurrentRiver->m_fWidth;
        m_fSpeed = gCurrentRiver->m_fSpeed;
        m_fRenderOrder = float(CurrentIndex());
        m_fTextureScale = gCurrentRiver->m_fTextureScale;
    }
    else
        m_fWidth = m_fSpeed = m_fRenderOrder = m_fTextureScale = 0.0f;
}

void cRiverEditor::CopyToPanel()
{
    gRiverPanel.m_fWidth = m_fWidth;
    gRiverPanel.m_fSpeed = m_fSpeed;
    gRiverPanel.m_fTextureScale = m_fTextureScale;
    gRiverPanel.m_fRenderOrder = float(CurrentIndex());
    if (gRiverWaterTweaks)
        std::copy(gRiverWaterTweaks->m_Parameters, gRiverWaterTweaks->m_Parameters + kWaterValueCount, gWaterValues);
}

// Writes the working copies into the items of whichever panels are open. The render order is
// looked up afresh, so it is right straight after a reorder and reads -1.000 with no current
// river.
void cRiverEditor::ShowValues() const
{
    if (RvIsPanelOpen(kRiverPanel))
    {
        const float values[4] = {gRiverPanel.m_fWidth, gRiverPanel.m_fSpeed, float(CurrentIndex()),
                                 gRiverPanel.m_fTextureScale};
        for (int32_t i = 0; i < 4; ++i)
            RvShowItemText(kRiverPanelItems[i], WFormat(u"%.3f", double(values[i])));
    }
    if (RvIsPanelOpen(kGlobalPanel))
        for (int32_t i = 0; i < kWaterValueCount; ++i)
        {
            std::u16string text;
            if (kWaterValueIsInt[i])
                text = WFormat(u"%d", int32_t(gWaterValues[i]));
            else
                text = WFormat(i < 4 ? u"%.5f" : u"%.3f", double(RvBitsFloat(gWaterValues[i])));
            RvShowItemText(kWaterValueItems[i], text);
        }
}

// Commits only panels that are open, so it has to be called before they are closed.
void cRiverEditor::ApplyPanels()
{
    if (RvIsPanelOpen(kRiverPanel) && gCurrentRiver)
    {
        gCurrentRiver->m_fWidth = gRiverPanel.m_fWidth;
        gCurrentRiver->m_fSpeed = gRiverPanel.m_fSpeed;
        gCurrentRiver->m_fTextureScale = gRiverPanel.m_fTextureScale;
    }
    if (RvIsPanelOpen(kGlobalPanel) && gRiverWaterTweaks)
        std::copy(gWaterValues, gWaterValues + kWaterValueCount, gRiverWaterTweaks->m_Parameters);
}

// Remembers the view preset for LeaveMode. Add mode starts without a current river, so clicks do
// nothing until one is created.
void cRiverEditor::EnterMode()
{
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        m_iSavedView = pMap->GetCurrentPreset();
    gRiverAddMode = 1;
    gCurrentRiver = nullptr;
    RvClearSelection();
}

void cRiverEditor::LeaveMode()
{
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        pMap->SetViewPreset(m_iSavedView, true);
}

// ---------------------------------------------------------------------------
// Drawing

void cRiverEditor::SegmentBounds(const cRiverSegment& s, float box[8][3])
{
    float lo[2] = {s.GetControlPoint(0)->x, s.GetControlPoint(0)->y}, hi[2] = {lo[0], lo[1]};
    for (int32_t k = 1; k < 4; ++k)
    {
        const sRiverPoint& p = *s.GetControlPoint(k);
        lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
        lo[1] = std::min(lo[1], p.y), hi[1] = std::max(hi[1], p.y);
    }
    for (int32_t i = 0; i < 8; ++i)
    {
        const float plane[3] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], 0.0f};
        SwizzleVector(plane, box[i]);
    }
}

// Starts a new batch and creates the vertex buffer on first use; a failed creation is tried again
// with the next batch. It must run before each batch, because FlushLines resets the count but
// leaves the old vertices in m_Lines.
bool cRiverEditor::BeginLines()
{
    m_Lines.clear();
    m_iLineCount = 0;
    IDirect3DDevice8* pDevice = DirectXDevice();
    if (!pDevice)
        return true;  // the lines are still gathered; nothing draws them
    // In system memory: the buffer outlives a device reset, which only the
    // device's own pool would have to give up first.
    if (!m_pLineBuffer &&
        FAILED(pDevice->CreateVertexBuffer(kLineBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                           D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_SYSTEMMEM, &m_pLineBuffer)))
        m_pLineBuffer = nullptr;
    return true;
}

// Goes from the river plane straight to pixels. m_Projection already holds the viewport step, so
// Render has to set it first.
sRiverLineVertex cRiverEditor::ProjectPoint(const sRiverPoint& p, uint32_t color) const
{
    const float plane[3] = {p.x, p.y, 0.0f};
    float world[3];
    SwizzleVector(plane, world);
    const D3DXMATRIX& m = m_Projection;
    const float x = world[0] * m._11 + world[1] * m._21 + world[2] * m._31 + m._41;
    const float y = world[0] * m._12 + world[1] * m._22 + world[2] * m._32 + m._42;
    const float z = world[0] * m._13 + world[1] * m._23 + world[2] * m._33 + m._43;
    float w = world[0] * m._14 + world[1] * m._24 + world[2] * m._34 + m._44;
    // Avoids a division by zero for a point level with the eye plane.
    if (w == 0.0f)
        w = 1.0f;
    sRiverLineVertex r;
    r.x = x / w;
    r.y = y / w - kOverlayRaise;
    r.z = z / w;
    // The vertices are already in screen space, as D3DFVF_XYZRHW expects, so no further
    // perspective applies.
    r.rhw = 1.0f;
    r.color = color;
    return r;
}

void cRiverEditor::AddLine(const sRiverPoint& a, const sRiverPoint& b, const sRiverColor& c)
{
    const uint32_t color = RvPackColor(c);
    AddProjectedLine(ProjectPoint(a, color), ProjectPoint(b, color));
}

// A line that would pass kMaxLineVertices is dropped whole, so the list never ends in half a line.
// m_iLineCount counts vertices, two for each line.
void cRiverEditor::AddProjectedLine(const sRiverLineVertex& a, const sRiverLineVertex& b)
{
    if (m_iLineCount + 2 > kMaxLineVertices)
        return;
    m_Lines.push_back(a);
    m_Lines.push_back(b);
    m_iLineCount += 2;
}

void cRiverEditor::AddMarker(const sRiverPoint& p, float halfSize, const sRiverColor& c)
{
    // Each corner is projected once and ends two lines.
    const uint32_t color = RvPackColor(c);
    const sRiverLineVertex a = ProjectPoint({p.x - halfSize, p.y - halfSize}, color);
    const sRiverLineVertex b = ProjectPoint({p.x + halfSize, p.y - halfSize}, color);
    const sRiverLineVertex e = ProjectPoint({p.x + halfSize, p.y + halfSize}, color);
    const sRiverLineVertex d = ProjectPoint({p.x - halfSize, p.y + halfSize}, color);
    AddProjectedLine(a, b);
    AddProjectedLine(b, e);
    AddProjectedLine(e, d);
    AddProjectedLine(d, a);
}

// Draws the two handles, the curve and the point markers, plus banks and larger markers for the
// current river. A first segment of the current river comes to 2 + 25 + 50 + 16 + 4 + 16 = 113
// lines, or 226 vertices, which is what to check against kMaxLineVertices when adding more.
void cRiverEditor::AddSegmentLines(const cRiver& river, int32_t segment, const sRiverColor& c, bool bCurrent, float w)
{
    const cRiverSegment* s = river.GetSegment(segment);
    if (!s)
        return;
    const sRiverColor polygon = RvTimes(c, 0.67f), marker = RvTimes(c, 0.85f);
    AddLine(s->CopyControlPoint(0), s->CopyControlPoint(1), polygon);
    AddLine(s->CopyControlPoint(2), s->CopyControlPoint(3), polygon);
    const uint32_t curveColor = RvPackColor(c), bankColor = RvPackColor({0.0f, 1.0f, 0.0f});
    // The curve's points and, for the current river, its banks at +w and -w
    // along the normal (ty, -tx) of the unit tangent; each point is projected
    // once and joined to the one before.
    auto banks = [&](float t, sRiverLineVertex& left, sRiverLineVertex& right) {
        const sRiverPoint q = s->Evaluate(t);
        sRiverPoint d = s->EvaluateTangent(t);
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // A zero tangent is left as it is, which puts both banks on the curve point instead of
        // dividing by zero. With tangent (1, 0) and w = 5 the banks lie at y - 5 and y + 5, so the
        // river is drawn 2w wide.
        if (len > 0.0f)
            d.x /= len, d.y /= len;
        left = ProjectPoint({q.x + d.y * w, q.y - d.x * w}, bankColor);
        right = ProjectPoint({q.x - d.y * w, q.y + d.x * w}, bankColor);
    };
    sRiverLineVertex prev = ProjectPoint(s->Evaluate(0.0f), curveColor), prevLeft, prevRight;
    if (bCurrent)
        banks(0.0f, prevLeft, prevRight);
    for (int32_t i = 1; i <= kCurveSteps; ++i)
    {
        const float t = float(i) / float(kCurveSteps);
        const sRiverLineVertex q = ProjectPoint(s->Evaluate(t), curveColor);
        AddProjectedLine(prev, q);
        prev = q;
        if (bCurrent)
        {
            sRiverLineVertex left, right;
            banks(t, left, right);
            AddProjectedLine(prevLeft, left);
            AddProjectedLine(prevRight, right);
            prevLeft = left, prevRight = right;
        }
    }
    for (int32_t k = 0; k < 4; ++k)
        AddMarker(s->CopyControlPoint(k), 0.25f, marker);
    // The extra large square marks where the river begins.
    if (segment == 0)
        AddMarker(s->CopyControlPoint(0), 0.65f, c);
    if (bCurrent)
        for (int32_t k = 0; k < 4; ++k)
            AddMarker(s->CopyControlPoint(k), 0.4f, c);
}

// Draws the gathered batch and forgets it. The count is cleared first, so an early return drops
// the lines.
void cRiverEditor::FlushLines()
{
    IDirect3DDevice8* pDevice = DirectXDevice();
    const int32_t n = m_iLineCount;
    m_iLineCount = 0;
    if (!pDevice || !m_pLineBuffer || n < 2 || !g_pRenderStateManager)
        return;
    BYTE* pData = nullptr;
    if (FAILED(m_pLineBuffer->Lock(0, UINT(n) * sizeof(sRiverLineVertex), &pData, D3DLOCK_DISCARD)) || !pData)
        return;
    std::memcpy(pData, m_Lines.data(), size_t(n) * sizeof(sRiverLineVertex));
    m_pLineBuffer->Unlock();
    // With the depth test off, terrain can't hide the overlay; the stage settings below make each
    // line show its plain vertex colour.
    g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE);
    g_pRenderStateManager->SetTexture(0, nullptr);
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    g_pRenderStateManager->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    g_pRenderStateManager->SetStreamSource(0, m_pLineBuffer, sizeof(sRiverLineVertex));
    pDevice->DrawPrimitive(D3DPT_LINELIST, 0, UINT(n / 2));
}

// Draws each river segment as its own batch, skipping those whose box lies outside the grid's
// frustum.
void cRiverEditor::Render()
{
    cBaseMap* pMap = gGame.GetCurrentMap();
    BaseScene* pScene = GetCurrentBaseScene();
    if (!pMap || !pScene)
        return;
    // Dragging is done here once a frame, before drawing, so the lines show the point at its new
    // place.
    if (gSelectedControlPoint >= 0 && !gRiverAddMode)
        DragSelectedPoint();
    // View, projection and the viewport's scale and offsets in one matrix.
    D3DXMATRIX vp;
    MultiplyMatrix4x4(&vp.m[0][0], &pScene->viewMatrixStack.get().matrix.m[0][0],
                      &pScene->projMatrixStack.get().matrix.m[0][0]);
    const float x = pScene->m_fViewportX, y = pScene->m_fViewportY;
    const float w = pScene->m_fViewportWidth, h = pScene->m_fViewportHeight;
    // Scales clip space to pixels and flips y. For an 800 by 600 viewport at the origin, (0, 0)
    // maps to (400, 300) and (1, 1) to (800, 0). The offsets are multiplied by w as well, so the
    // later division in ProjectPoint still comes out right.
    const D3DXMATRIX s(w / 2, 0, 0, 0, 0, -h / 2, 0, 0, 0, 0, 1, 0, x + w / 2, y + h / 2, 0, 1);
    MultiplyMatrix4x4(&m_Projection.m[0][0], &vp.m[0][0], &s.m[0][0]);
    cTerrainPatchGrid& grid = pMap->GetTerrainPatchGrid();
    static const sRiverColor kColors[4] = {{1, 1, 0}, {1, 0, 0}, {0.5f, 1, 1}, {1, 0, 1}};
    const bool panelOpen = RvIsPanelOpen(kRiverPanel);
    for (int32_t i = 0; i < cDeepWaterRecord::kMaxRivers; ++i)
    {
        const cRiver* pRiver = grid.GetRiver(i);
        if (!pRiver)
            continue;
        const bool current = pRiver == gCurrentRiver;
        // kColors is indexed by river slot, so it needs at least kMaxRivers entries.
        const sRiverColor c = current ? sRiverColor{1, 1, 1} : kColors[i];
        // With the panel open, the banks preview the width being edited before it is applied. Only
        // the current river draws banks, so the others are unaffected.
        const float bankWidth = panelOpen ? gRiverPanel.m_fWidth : pRiver->m_fWidth;
        for (int32_t k = 0; k < pRiver->GetSegmentCount(); ++k)
        {
            float box[8][3];
            SegmentBounds(*pRiver->GetSegment(k), box);
            if (grid.GetFrustum().IsBoxOutside(box))
                continue;
            BeginLines();
            AddSegmentLines(*pRiver, k, c, current, bankWidth);
            FlushLines();
        }
    }
}

void cRiverEditor::ReleaseBuffer()
{
    if (m_pLineBuffer)
        m_pLineBuffer->Release();
    m_pLineBuffer = nullptr;
}

// ---------------------------------------------------------------------------
// The map editor's river mode

void cMapEditor::RenderRiverMode()
{
    if (Scene* pScene = dynamic_cast<Scene*>(GetCurrentBaseScene()))
    {
        pScene->SetCameraOrbit(-0.7853982f, 1.570779f, pScene->GetCameraDistance());
        pScene->m_fTanHalfFov = std::tan(0.7853982f / 2.0f);
        pScene->m_bFreeCamera = true;
        pScene->InvalidateView();
    }
    if (m_pRiverEditor)
        m_pRiverEditor->Render();
}

// ---------------------------------------------------------------------------
// Script functions

namespace
{
// Shows the stored values again after an edit, so a clamped entry is replaced by the value
// actually kept.
int32_t RvRefresh()
{
    GetRiverEditor().ShowValues();
    return 0;
}

// Keeps the width between 1 and 500. Text that is not a number reads as 0 and so becomes 1.
int32_t SF_ChangeWidth(GSInterpreter*)
{
    const float v = RvEventItemFloat();
    gRiverPanel.m_fWidth = v <= 1.0f ? 1.0f : v >= 500.0f ? 500.0f : v;
    return RvRefresh();
}

int32_t SF_ChangeSpeed(GSInterpreter*)
{
    gRiverPanel.m_fSpeed = std::clamp(RvEventItemFloat(), -25.0f, 25.0f);
    return RvRefresh();
}

int32_t SF_ChangeTextureScale(GSInterpreter*)
{
    const float v = RvEventItemFloat();
    gRiverPanel.m_fTextureScale = v <= 0.001f ? 0.001f : v >= 100.0f ? 100.0f : v;
    return RvRefresh();
}

// Unlike the other river fields, the order takes effect at once. Text that is not a number reads
// as 0 and moves the river to the first slot.
int32_t SF_ChangeRenderOrder(GSInterpreter*)
{
    const int32_t k = std::atoi(RvEventItemText().c_str());
    if (k >= 0 && k <= 3)
        GetRiverEditor().SetRenderOrder(k);
    return RvRefresh();
}

// Switches the water itself; the editor's lines are still drawn.
int32_t SF_ToggleRiverRendering(GSInterpreter*)
{
    cRiverEditor& e = GetRiverEditor();
    e.m_bRenderWater = e.m_bRenderWater ? 0 : 1;
    cTerrainPatchGrid::sm_bDrawWater = e.m_bRenderWater;
    if (DlgItem* pItem = RvFindItem(u"Map_Editor_River_Render"))
        pItem->SetText(e.m_bRenderWater ? u"T_RenderOn" : u"T_RenderOff", true, true);
    return 0;
}

// Stores the entry in the form kWaterValueIsInt gives for this index: for an integer slot "12.9"
// is cut to 12, for a float slot "0.5" is kept as the bits 0x3F000000.
template <int32_t tIndex>
int32_t SF_SetWaterValue(GSInterpreter*)
{
    const double v = std::atof(RvEventItemText().c_str());
    gWaterValues[tIndex] = kWaterValueIsInt[tIndex] ? uint32_t(int32_t(v)) : RvFloatBits(float(v));
    return RvRefresh();
}

int32_t SF_newriver(GSInterpreter*)
{
    GetRiverEditor().NewRiver();
    return 0;
}

int32_t SF_addcontrolpoint(GSInterpreter*)
{
    gRiverAddMode = 1;
    return 0;
}

int32_t SF_movecontrolpoints(GSInterpreter*)
{
    gRiverAddMode = 0;
    return 0;
}

// The order is fixed: loading finds the river and water record, copying fills the working values
// from them, and showing prints those.
int32_t SF_onriverstartup(GSInterpreter*)
{
    cRiverEditor& e = GetRiverEditor();
    e.LoadCurrentRiver();
    e.CopyToPanel();
    e.ShowValues();
    return 0;
}

// Applies before closing, since ApplyPanels skips a closed panel and the edits would be lost.
int32_t SF_oncloseriverpropertiespanel(GSInterpreter*)
{
    GetRiverEditor().ApplyPanels();
    for (const char16_t* pName : {kRiverPanel, kGlobalPanel})
        if (DlgItem* pPanel = RvFindItem(pName); pPanel && pPanel->IsOpen())
            g_pDlgSys->CloseDialog(pPanel, true);
    return 0;
}

int32_t SF_onentereditrivermode(GSInterpreter*)
{
    GetRiverEditor().EnterMode();
    return 0;
}

int32_t SF_onleaveeditrivermode(GSInterpreter*)
{
    GetRiverEditor().LeaveMode();
    return 0;
}
}  // namespace

// Connects script names to their handlers. The number in each SF_SetWaterValue picks the slot in
// gWaterValues, so it has to match the order of kWaterValueItems. The null pair marks the end and
// must stay last.
const GSOperatorEntry g_RiverEditorFunctions[] = {
    {"ChangeWidth", SF_ChangeWidth},
    {"ChangeSpeed", SF_ChangeSpeed},
    {"ChangeTextureScale", SF_ChangeTextureScale},
    {"ChangeRenderOrder", SF_ChangeRenderOrder},
    {"ToggleRiverRendering", SF_ToggleRiverRendering},
    {"SetMaxWaterDepthForAlpha", SF_SetWaterValue<0>},
    {"SetMaxWaterDepthForAlphaBL", SF_SetWaterValue<1>},
    {"SetMinWaterDepthForAlpha", SF_SetWaterValue<2>},
    {"SetMinWaterDepthForAlphaBL", SF_SetWaterValue<3>},
    {"SetHeightRatioFilterThreashhold", SF_SetWaterValue<4>},
    {"SetGlobalAltOffset", SF_SetWaterValue<5>},
    {"MaxTileDist", SF_SetWaterValue<6>},
    {"WhitewaterDistScale", SF_SetWaterValue<7>},
    {"DONumPatchesPerTexture_NonShader", SF_SetWaterValue<8>},
    {"DONumPatchesPerTexture", SF_SetWaterValue<9>},
    {"DMNumPatchesPerTexture_NonShader", SF_SetWaterValue<10>},
    {"DMNumPatchesPerTexture", SF_SetWaterValue<11>},
    {"newriver", SF_newriver},
    {"addcontrolpoint", SF_addcontrolpoint},
    {"movecontrolpoints", SF_movecontrolpoints},
    {"onriverstartup", SF_onriverstartup},
    {"oncloseriverpropertiespanel", SF_oncloseriverpropertiespanel},
    {"onentereditrivermode", SF_onentereditrivermode},
    {"onleaveeditrivermode", SF_onleaveeditrivermode},
    {nullptr, nullptr},
};
