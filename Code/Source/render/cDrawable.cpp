/*
 * Turns guide and debug shapes into single lines, points and texts and sends them to the 3D scene,
 * the overview's diagram overlay, or both. The composite shapes of cDrawable work out corners and
 * end in the virtual DrawLine, so an implementation supplies only the primitives. cDrawableImp
 * checks its flags on every call: overlay items are handed over at once, while scene lines are
 * stored in s_LineBatch, which every cDrawableImp shares. BeginFrame makes sure the batch exists,
 * and EndFrame sets the device states, draws the stored lines and empties the batch. Scene texts
 * skip the batch and are drawn immediately.
 */
#include "render/cDrawable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Geometry.h"
#include "core/TextUtil.h"
#include "core/cVector2f.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "render/cDiagramOverlay.h"
#include "platform/d3d/D3DXMath.h"
#include "render/DirectXInfo.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/ter_BaseScene.h"
#include "shell/util_Game.h"

namespace
{
constexpr DWORD kLineFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// Three position floats and one packed colour, 12 + 4 bytes, as kLineFvf lays them out; it serves
// as the stream's stride too.
constexpr UINT kDrawableLineVertexBytes = 16;
constexpr size_t kTextBytes = 1024;
// The half size of a point's box on the overview, in fractions of it.
constexpr float kOverviewPointSize = 0.0035f;

// One stored line. Its ends are already in render order, so the flush copies them without
// conversion, and one colour serves both ends.
struct sDebugLine
{
    float from[3];
    float to[3];
    uint32_t color;
};

// The array holds the frame's lines in system memory; the two Direct3D buffers are only a window
// through which they are drawn. The capacity counts array slots, so it can exceed the number of
// lines the buffers hold. The count never passes the capacity.
struct cDebugLineBatch
{
    std::unique_ptr<sDebugLine[]> lines;
    int32_t count = 0;
    int32_t capacity = 0;
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
} s_LineBatch;


cBaseMap* CurrentMap() { return gGame.GetCurrentMap(); }

// Game (x, y, z) to render (y, z, x).
void ToRender(const cVector3f& p, float* out)
{
    out[0] = p.y;
    out[1] = p.z;
    out[2] = p.x;
}

cVector3f Add(const cVector3f& a, const cVector3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
cVector3f Sub(const cVector3f& a, const cVector3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
cVector3f Scale(const cVector3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The tile square: tiles are 6 world units wide.
void TileSquare(const int32_t* pTile, float* rect)
{
    // The centre comes first, then half a tile each way, as minimum x, minimum y, maximum x,
    // maximum y. Tile (2, 0) has its centre at (15, 3) and gives {12, 0, 18, 6}.
    const float cx = (static_cast<float>(pTile[0]) + 0.5f) * 6.0f;
    const float cy = (static_cast<float>(pTile[1]) + 0.5f) * 6.0f;
    rect[0] = cx - 3.0f;
    rect[1] = cy - 3.0f;
    rect[2] = cx + 3.0f;
    rect[3] = cy + 3.0f;
}

// (−dy, dx) of the direction, of unit length when it has one.
cVector3f Normal(const cVector3f& d)
{
    // Only x and y count, so the result lies flat whatever the slope. A direction with almost no
    // horizontal part skips the division by a length near zero and yields a vector of almost no
    // length.
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    cVector3f n(-d.y, d.x, 0.0f);
    if (length > 1e-6f)
        n = {n.x / length, n.y / length, 0.0f};
    return n;
}
}  // namespace

// Reads three floats and no alpha. The cast goes through int32_t because converting a negative
// float straight to an unsigned type is undefined. {1, 0.5, 0} gives 255, 127 and 0, hence
// 0xFFFF7F00. Components belong in 0 to 1: nothing is clamped, and a larger one carries into the
// channel above it.
uint32_t ColorToARGB(const float* c)
{
    const uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(c[0] * 255.0f));
    const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(c[1] * 255.0f));
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(c[2] * 255.0f));
    return 0xFF000000u + r * 65536u + g * 256u + b;
}

// Looked up afresh on each call, so a change of the dialog takes effect with the next primitive,
// even within a frame. Without a dialog system or the item the answer is false.
bool IsPoliticalDialogOpen()
{
    DlgSys* dlg = gGame.GetDlgSys();
    if (!dlg)
        return false;
    DlgItem* item = dlg->FindItem(u"pli_dlg", true);
    return item && item->TestFlag(0x400);
}

// ---------------------------------------------------------------------------
// The batch

void ReleaseDebugLineBuffers(bool bKeepArray)
{
    if (!bKeepArray)
        s_LineBatch.lines.reset();
    ReleaseAndClear(s_LineBatch.vertexBuffer);
    ReleaseAndClear(s_LineBatch.indexBuffer);
}

// The vertex buffer lives in D3DPOOL_DEFAULT, and Direct3D 8 cannot reset a device while such a
// resource exists. The zero capacity is what makes BeginFrame build the batch again.
void ResetDebugLineBatch()
{
    ReleaseDebugLineBuffers(false);
    s_LineBatch.count = 0;
    s_LineBatch.capacity = 0;
}

int32_t DebugLineCount() { return s_LineBatch.count; }
int32_t DebugLineCapacity() { return s_LineBatch.capacity; }

// Makes the array and both Direct3D buffers together, since the buffer size follows the capacity.
// With bGrow the stored lines survive and 1024 slots are added; without it, or when there is no
// array yet, the batch starts empty with 1024 slots.
bool CreateDebugLineBuffers(bool bGrow)
{
    ReleaseDebugLineBuffers(bGrow);
    if (bGrow && s_LineBatch.lines)
    {
        const int32_t capacity = s_LineBatch.capacity + kDebugLineStep;
        std::unique_ptr<sDebugLine[]> lines(new (std::nothrow) sDebugLine[size_t(capacity)]);
        if (!lines)
            return false;
        // The old array is replaced only after its lines are copied, so a failed allocation above
        // leaves lines and capacity as they were.
        std::memcpy(lines.get(), s_LineBatch.lines.get(), sizeof(sDebugLine) * size_t(s_LineBatch.count));
        s_LineBatch.lines = std::move(lines);
        s_LineBatch.capacity = capacity;
    }
    else
    {
        s_LineBatch.lines.reset(new (std::nothrow) sDebugLine[kDebugLineStep]);
        s_LineBatch.capacity = s_LineBatch.lines ? kDebugLineStep : 0;
        s_LineBatch.count = 0;
        if (!s_LineBatch.lines)
            return false;
    }
    IDirect3DDevice8* device = DirectXDevice();
    if (!device)
        return false;
    // One draw reaches kMaxDebugLinesPerDraw lines; the buffers never hold more.
    const UINT lines = UINT(s_LineBatch.capacity < kMaxDebugLinesPerDraw ? s_LineBatch.capacity : kMaxDebugLinesPerDraw);
    // Each line needs two vertices of 16 bytes and two indices of 2 bytes. A capacity of 2048
    // takes 65536 vertex bytes and 8192 index bytes. From 32768 lines on the sizes stay fixed, and
    // longer batches pass through in several draws.
    if (FAILED(device->CreateVertexBuffer(lines * 2 * kDrawableLineVertexBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          kLineFvf, D3DPOOL_DEFAULT, &s_LineBatch.vertexBuffer)) ||
        FAILED(device->CreateIndexBuffer(lines * 4, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                         &s_LineBatch.indexBuffer)))
    {
        ReleaseDebugLineBuffers(true);
        return false;
    }
    BYTE* bytes = nullptr;
    // The vertex lock writes nothing; it only proves that the buffer can be locked. The pointer
    // used below comes from the index lock.
    if (FAILED(s_LineBatch.vertexBuffer->Lock(0, 0, &bytes, 0)) || FAILED(s_LineBatch.vertexBuffer->Unlock()) ||
        FAILED(s_LineBatch.indexBuffer->Lock(0, 0, &bytes, 0)))
    {
        ReleaseDebugLineBuffers(true);
        return false;
    }
    uint16_t* index = reinterpret_cast<uint16_t*>(bytes);
    // Vertices lie in drawing order, so index k is simply k. This is filled once and never
    // changes; at 32768 lines the last index is 65535, the largest a 16-bit index can hold.
    for (UINT k = 0; k < 2 * lines; ++k)
        index[k] = static_cast<uint16_t>(k);
    s_LineBatch.indexBuffer->Unlock();
    return true;
}

bool AddBatchedLine(const cVector3f& from, const cVector3f& to, uint32_t color)
{
    // Growth is tried one slot early: with 1024 slots, the line that finds 1023 stored triggers
    // it. If no larger array can be had, the last slot is still used, and the check below turns
    // away the lines after it.
    if (!s_LineBatch.lines || s_LineBatch.count >= s_LineBatch.capacity - 1)
        CreateDebugLineBuffers(true);
    if (!s_LineBatch.lines || s_LineBatch.count >= s_LineBatch.capacity)
        return false;
    sDebugLine& line = s_LineBatch.lines[s_LineBatch.count++];
    ToRender(from, line.from);
    ToRender(to, line.to);
    line.color = color;
    return true;
}

// Without a texture and with the second argument selected as diffuse, the line's own colour is
// shown unchanged. Depth test and lighting go off, so lines appear over the scene drawn before
// them. The former states are not restored here.
bool SetDebugLineStates(bool bRenderStates, bool bStageStates)
{
    cRenderStateManager* rs = g_pRenderStateManager;
    if (!rs)
        return false;
    rs->SetTexture(0, nullptr);
    if (bStageStates)
    {
        rs->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        rs->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        rs->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    if (bRenderStates)
    {
        for (D3DRENDERSTATETYPE state :
             {D3DRS_FOGENABLE, D3DRS_LIGHTING, D3DRS_ZWRITEENABLE, D3DRS_ZENABLE, D3DRS_ALPHABLENDENABLE})
            rs->SetRenderState(state, FALSE);
    }
    return SUCCEEDED(rs->SetVertexShader(kLineFvf));
}

// Draws the stored lines but leaves the count alone; EndFrame clears it. An empty batch counts as
// success, missing buffers or device as failure.
bool FlushDebugLines()
{
    if (s_LineBatch.count == 0)
        return true;
    cRenderStateManager* rs = g_pRenderStateManager;
    IDirect3DDevice8* device = DirectXDevice();
    if (!rs || !device || !s_LineBatch.vertexBuffer || !s_LineBatch.indexBuffer)
        return false;
    bool ok = true;
    // The 16-bit indices reach kMaxDebugLinesPerDraw lines a draw.
    for (int32_t first = 0; first < s_LineBatch.count && ok; first += kMaxDebugLinesPerDraw)
    {
        // With 40000 lines stored, the first pass draws 32768 and the second the remaining 7232.
        const int32_t left = s_LineBatch.count - first;
        const UINT n = UINT(left < kMaxDebugLinesPerDraw ? left : kMaxDebugLinesPerDraw);
        BYTE* bytes = nullptr;
        // Each pass refills the buffer from its start. Discarding gives fresh memory, so the
        // device can still be reading the vertices of the previous pass.
        if (FAILED(s_LineBatch.vertexBuffer->Lock(0, n * 2 * kDrawableLineVertexBytes, &bytes, D3DLOCK_DISCARD)))
            return false;
        for (UINT i = 0; i < n; ++i)
        {
            const sDebugLine& line = s_LineBatch.lines[size_t(first) + i];
            float vertex[4];
            std::memcpy(vertex, line.from, 12);
            // The colour's bits are copied, not converted to a float. They stay in the fourth slot
            // while the second end overwrites only the first three.
            std::memcpy(&vertex[3], &line.color, 4);
            std::memcpy(bytes + size_t(2 * i) * kDrawableLineVertexBytes, vertex, 16);
            std::memcpy(vertex, line.to, 12);
            std::memcpy(bytes + size_t(2 * i + 1) * kDrawableLineVertexBytes, vertex, 16);
        }
        if (FAILED(s_LineBatch.vertexBuffer->Unlock()) || FAILED(rs->SetVertexShader(kLineFvf)) ||
            FAILED(rs->SetIndices(s_LineBatch.indexBuffer, 0)) ||
            FAILED(rs->SetStreamSource(0, s_LineBatch.vertexBuffer, kDrawableLineVertexBytes)))
            return false;
        ok = SUCCEEDED(device->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 2 * n, 0, n));
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Composite shapes (through DrawLine)

void cDrawable::DrawQuad(const cVector3f* p0, const cVector3f* p1, const cVector3f* p2, const cVector3f* p3,
                         const float* pColor)
{
    DrawLine(p0, p1, pColor);
    DrawLine(p1, p2, pColor);
    DrawLine(p2, p3, pColor);
    DrawLine(p3, p0, pColor);
}

// The corners at b's x take b's height and those at a's x take a's, so a rectangle between
// different heights slopes along x.
void cDrawable::DrawRect(const cVector3f* a, const cVector3f* b, const float* pColor)
{
    const cVector3f c1(b->x, a->y, b->z), c3(a->x, b->y, a->z);
    DrawQuad(a, &c1, b, &c3, pColor);
}

// The heights belong to the corners in drawing order: (min x, min y), (max x, min y), (max x, max
// y), (min x, max y).
void cDrawable::DrawRectHeights(const float* r, float h0, float h1, float h2, float h3, const float* pColor)
{
    const cVector3f p0(r[0], r[1], h0), p1(r[2], r[1], h1), p2(r[2], r[3], h2), p3(r[0], r[3], h3);
    DrawQuad(&p0, &p1, &p2, &p3, pColor);
}

void cDrawable::DrawFlatRect(const float* pRect, float height, const float* pColor)
{
    DrawRectHeights(pRect, height, height, height, height, pColor);
}

// Corners are turned before the offset is added, so the pivot is the rectangle's own (0, 0), which
// lands on pOffset. The box is flat at the offset's height.
void cDrawable::DrawBox(const float* r, cFixed angle, const cVector3f* pOffset, const float* pColor)
{
    const float corners[4][2] = {{r[0], r[3]}, {r[2], r[3]}, {r[2], r[1]}, {r[0], r[1]}};
    cVector3f p[4];
    for (int i = 0; i < 4; ++i)
    {
        cVector2f v(corners[i][0], corners[i][1]);
        v.Rotate(angle);
        p[i] = {v.x + pOffset->x, v.y + pOffset->y, pOffset->z};
    }
    DrawQuad(&p[0], &p[1], &p[2], &p[3], pColor);
}

void cDrawable::DrawQuadRecord(const float* c, float height, const float* pColor)
{
    const cVector3f p0(c[0], c[1], height), p1(c[2], c[3], height), p2(c[4], c[5], height), p3(c[6], c[7], height);
    DrawQuad(&p0, &p1, &p2, &p3, pColor);
}

void cDrawable::DrawTile(const int32_t* pTile, const float* pColor)
{
    float rect[4];
    TileSquare(pTile, rect);
    DrawRectHeights(rect, 0.0f, 0.0f, 0.0f, 0.0f, pColor);
}

void cDrawable::DrawTileAt(const int32_t* pTile, float height, const float* pColor)
{
    float rect[4];
    TileSquare(pTile, rect);
    DrawFlatRect(rect, height, pColor);
}

void cDrawable::DrawArrow(const cVector3f* pOrigin, const cVector3f* pDirection, float w, const float* pColor)
{
    DrawArrowHead(pOrigin, pDirection, w, w, pColor);
}

// Outlines a strip around the direction, 2a wide at the origin and 2b wide at the tip. Origin (0,
// 0), direction (10, 0), a = 1 and b = 2 give (0, -1), (10, -2), (10, 2), (0, 1). The direction's
// length is the strip's length.
void cDrawable::DrawArrowHead(const cVector3f* pOrigin, const cVector3f* pDirection, float a, float b,
                              const float* pColor)
{
    const cVector3f n = Normal(*pDirection);
    const cVector3f pa = Scale(n, a), pb = Scale(n, b);
    const cVector3f tip = Add(*pOrigin, *pDirection);
    const cVector3f p0 = Sub(*pOrigin, pa), p1 = Sub(tip, pb), p2 = Add(tip, pb), p3 = Add(*pOrigin, pa);
    DrawQuad(&p0, &p1, &p2, &p3, pColor);
}

// Draws a closed triangle with its point at pTo and a shaft up to the triangle's base. From (0, 0)
// to (10, 0) with w = 1 and l = 3, the base runs from (7, -1) to (7, 1) and the shaft ends at (7,
// 0).
void cDrawable::DrawArrowBetween(const cVector3f* pFrom, const cVector3f* pTo, const float* pColor, float w,
                                 float l)
{
    cVector3f u = Sub(*pTo, *pFrom);
    const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (length > 1e-6f)
        u = Scale(u, 1.0f / length);
    // Perpendicular in the ground plane. It is as long as the horizontal share of u, so the head
    // narrows as the arrow gets steeper.
    const cVector3f s(u.y, -u.x, 0.0f);
    const cVector3f b1 = Sub(Add(*pTo, Scale(s, w)), Scale(u, l));
    const cVector3f b2 = Sub(Sub(*pTo, Scale(s, w)), Scale(u, l));
    DrawLine(&b1, pTo, pColor);
    DrawLine(&b2, pTo, pColor);
    DrawLine(&b1, &b2, pColor);
    // The clamp keeps the shaft from running backwards past pFrom when the head is longer than the
    // arrow.
    const cVector3f e = Add(*pFrom, Scale(u, std::fmax(length - l, 0.0f)));
    DrawLine(&e, pFrom, pColor);
}

// Joins n points at equal angles, starting at angle 0, at the centre's height; n = 4 gives a
// square standing on a corner. The early return also keeps the step from dividing by zero.
void cDrawable::DrawCircle(const cVector3f* c, float r, const float* pColor, int32_t n)
{
    if (n < 1)
        return;
    const float step = 6.2831855f / static_cast<float>(n);
    cVector3f previous(c->x + r, c->y, c->z);
    for (int32_t i = 1; i <= n; ++i)
    {
        const float a = static_cast<float>(i) * step;
        const cVector3f current(c->x + r * std::cos(a), c->y + r * std::sin(a), c->z);
        DrawLine(&previous, &current, pColor);
        previous = current;
    }
}

// ---------------------------------------------------------------------------
// cDrawableImp

bool cDrawableImp::SceneTarget() const { return (m_uFlags & kScene) && !IsPoliticalDialogOpen(); }

// Requires the overview to have a map, because the fractions are computed from its tile counts.
// This is independent of SceneTarget, so one call may serve both targets.
cDiagramOverlay* cDrawableImp::OverlayTarget() const
{
    if (!(m_uFlags & kOverlay) && !((m_uFlags & kOverlayPolitical) && IsPoliticalDialogOpen()))
        return nullptr;
    return m_pOverview && m_pOverview->GetMap() ? m_pOverview->GetOverlay() : nullptr;
}

void cDrawableImp::ToOverviewCoords(const cVector3f& point, float& u, float& v) const
{
    u = v = 0.0f;
    const cBaseMap* map = m_pOverview ? m_pOverview->GetMap() : nullptr;
    if (!map)
        return;
    const int32_t w = map->GetWidthInTiles(), h = map->GetHeightInTiles();
    if (w <= 0 || h <= 0)
        return;
    int32_t column = 0, row = 0;
    map->GetTileMap().WorldToTile(point.x, point.y, column, row);
    u = float(column) / float(w);
    v = float(row) / float(h);
}

// Acts only on a batch without an array, as on first use or after ResetDebugLineBatch. Lines
// already stored are untouched.
void cDrawableImp::BeginFrame()
{
    if (s_LineBatch.capacity == 0)
        CreateDebugLineBuffers(false);
}

void cDrawableImp::EndFrame()
{
    if (s_LineBatch.count == 0)
        return;
    // Remembers whether BeginViewport took effect, so that EndViewport is called only to match it.
    m_bViewportSwitched = false;
    if (cBaseMap* map = CurrentMap())
        m_bViewportSwitched = map->BeginViewport();
    SetDebugLineStates(true, true);
    FlushDebugLines();
    if (m_bViewportSwitched && CurrentMap())
        CurrentMap()->EndViewport();
    m_bViewportSwitched = false;
    // Emptied even if drawing failed, so that old lines do not pile up into the next frame.
    s_LineBatch.count = 0;
}

void cDrawableImp::DrawLine(const cVector3f* pFrom, const cVector3f* pTo, const float* pColor)
{
    if (cDiagramOverlay* overlay = OverlayTarget()) {
        float u1, v1, u2, v2;
        ToOverviewCoords(*pFrom, u1, v1);
        ToOverviewCoords(*pTo, u2, v2);
        overlay->AddLine(u1, v1, u2, v2, ColorToARGB(pColor), false);
    }
    if (SceneTarget())
        AddBatchedLine(*pFrom, *pTo, ColorToARGB(pColor));
}

void cDrawableImp::DrawPoint(const cVector3f* pPoint, const float* pColor)
{
    if (cDiagramOverlay* overlay = OverlayTarget()) {
        float u, v;
        ToOverviewCoords(*pPoint, u, v);
        overlay->AddBox(u, v, kOverviewPointSize, ColorToARGB(pColor));
    }
    if (SceneTarget())
        DrawPointMarker(*pPoint, ColorToARGB(pColor));
}

// Draws two opposite sides of a square one unit wide and both its diagonals, flat around the
// point.
void cDrawableImp::DrawPointMarker(const cVector3f& p, uint32_t color)
{
    const cVector3f a(p.x + 0.5f, p.y + 0.5f, p.z), b(p.x + 0.5f, p.y - 0.5f, p.z), c(p.x - 0.5f, p.y + 0.5f, p.z),
        d(p.x - 0.5f, p.y - 0.5f, p.z);
    AddBatchedLine(a, b, color);
    AddBatchedLine(b, c, color);
    AddBatchedLine(c, d, color);
    AddBatchedLine(d, a, color);
}

cVector3f cDrawableImp::ProjectToScreen(const cVector3f& point)
{
    BaseScene* scene = GetCurrentBaseScene();
    if (!scene)
        return {};
    float r[3];
    ToRender(point, r);
    D3DXMATRIX wv, wvp, m;
    MultiplyMatrix4x4(&wv.m[0][0], &scene->worldMatrixStack.get().matrix.m[0][0],
                      &scene->viewMatrixStack.get().matrix.m[0][0]);
    MultiplyMatrix4x4(&wvp.m[0][0], &wv.m[0][0], &scene->projMatrixStack.get().matrix.m[0][0]);
    const float x = scene->m_fViewportX, y = scene->m_fViewportY;
    const float w = scene->m_fViewportWidth, h = scene->m_fViewportHeight;
    // Maps the range -1 to 1 onto the viewport; y is negated because screen rows grow downwards.
    // At x = 0 and width 800, 0.5 becomes 400 + 200 = 600. The shift sits in the last row, as
    // Direct3D's row vectors need, and holds because the division by w follows.
    const D3DXMATRIX s(w / 2, 0, 0, 0, 0, -h / 2, 0, 0, 0, 0, 1, 0, x + w / 2, y + h / 2, 0, 1);
    MultiplyMatrix4x4(&m.m[0][0], &wvp.m[0][0], &s.m[0][0]);
    const D3DXVECTOR3 v(r[0], r[1], r[2]);
    D3DXVECTOR4 out;
    D3DXVec3Transform(&out, &v, &m);
    return {out.x / out.w, out.y / out.w, out.z / out.w};
}

// Shared end of the three text methods. The offsets are fractions of the overview for an overlay
// text but pixels for a scene text, and the colour is used by the overlay only. Text beyond 1023
// bytes is cut.
void cDrawableImp::PrintfV(const cVector3f* pPoint, uint32_t color, float offsetX, float offsetY,
                           const char* pFormat, va_list args)
{
    char text[kTextBytes];
    std::vsnprintf(text, sizeof text, pFormat, args);
    const bool political = IsPoliticalDialogOpen();
    // Texts reach the overview only through bit 2 while the political dialog
    // is open, and only at a point.
    if ((m_uFlags & kOverlayPolitical) && political) {
        if (!pPoint)
            return;
        if (m_pOverview && m_pOverview->GetMap() && m_pOverview->GetOverlay()) {
            cDiagramOverlay::Point at{};
            ToOverviewCoords(*pPoint, at.x, at.y);
            at.x += offsetX;
            at.y += offsetY;
            m_pOverview->GetOverlay()->AddText(at, text, color);
        }
    }
    if (!(m_uFlags & kScene) || political || !CurrentMap())
        return;
    // ProjectToScreen reads the scene's matrices and viewport at the moment of the call, so it
    // runs between BeginViewport and EndViewport.
    const bool switched = CurrentMap()->BeginViewport();
    const cVector3f s = pPoint ? ProjectToScreen(*pPoint) : cVector3f();
    const std::u16string wide = Cp1252ToU16(text);
    if (gGame.m_pGraphics)
        gGame.m_pGraphics->DrawDebugText(static_cast<int32_t>(s.x + offsetX), static_cast<int32_t>(s.y + offsetY),
                                         wide.c_str());
    if (switched)
        CurrentMap()->EndViewport();
}

void cDrawableImp::PrintfOffset(const cVector3f* pPoint, const float* pColor, float offsetX, float offsetY,
                                const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    PrintfV(pPoint, ColorToARGB(pColor), offsetX, offsetY, pFormat, args);
    va_end(args);
}

// The position travels as offsets with a null point, so PrintfV does no projection and sends
// nothing to the overlay.
void cDrawableImp::PrintfScreen(int32_t x, int32_t y, const float* pColor, const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    PrintfV(nullptr, ColorToARGB(pColor), static_cast<float>(x), static_cast<float>(y), pFormat, args);
    va_end(args);
}

void cDrawableImp::Printf(const cVector3f* pPoint, const float* pColor, const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    PrintfV(pPoint, ColorToARGB(pColor), 0.0f, 0.0f, pFormat, args);
    va_end(args);
}
