/*
 * Collects boxes and lines in growing arrays and draws them as pretransformed screen vertices
 * through Direct3D 8 buffers. The Add methods convert to pixels at once, so scale and offset must
 * be set before they are called; Draw then sets the render states, draws the boxes and after them
 * the lines. Buffers are built lazily: growth or a device release only marks them stale, and the
 * next draw with items rebuilds them. The overlays share one linked list, used to release their
 * buffers together, and one pattern texture that is looked up again before each use.
 */
#include "render/cDiagramOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "core/TextUtil.h"
#include "render/DirectXInfo.h"
#include "render/cBillboardSprite.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"
#include "render/cTextureManager.h"
#include "render/gfx_Graphics.h"

namespace
{
cDiagramOverlay* s_pOverlays = nullptr;
cTexture* s_pPattern = nullptr;
// The texture manager the pattern came from and the name it holds it under:
// a pattern its manager no longer holds (the manager went, and with it every
// texture) is forgotten, never released.
const cTextureManager* s_pPatternManager = nullptr;
// A copy of the name, so that the lookup never has to read it from a texture that may already be
// destroyed.
std::u16string s_PatternName;

constexpr UINT kBoxVertexBytes = 4 * sizeof(cScreenVertex);  // 112
constexpr UINT kBoxIndexBytes = 6 * sizeof(uint16_t);         // 12
constexpr UINT kOverlayLineVertexBytes = 2 * sizeof(cScreenVertex);  // 56
constexpr UINT kLineIndexBytes = 2 * sizeof(uint16_t);        // 4

// Alpha of the 8 x 8 box pattern, row by row from the top: a square with
// rounded corners.
constexpr uint8_t kPatternAlpha[8][8] = {
    {0x00, 0xA4, 0xE0, 0xFF, 0xFF, 0xE0, 0xA4, 0x00},
    {0xA4, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xA4},
    {0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0},
    {0xA4, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xA4},
    {0x00, 0xA4, 0xE0, 0xFF, 0xFF, 0xE0, 0xA4, 0x00},
};


// Takes the pointer by reference and nulls it, so a second call on the same resource does nothing.
template <class T>
void ReleaseResource(T*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}

// Grows an item array by one step; false (nothing changes) when it cannot.
template <class T>
bool Grow(std::vector<T>& items, int32_t& capacity)
{
    // If the allocation fails, resize leaves the vector as it was and the capacity is not touched,
    // so the two still agree and the caller simply drops its new item. Successful calls take the
    // capacity from 0 to 64, then 128, and so on.
    try
    {
        items.resize(size_t(capacity) + cDiagramOverlay::kGrowStep);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    capacity = int32_t(items.size());
    return true;
}

// Creates a list's two buffers: a dynamic vertex buffer and a managed 16-bit
// index buffer, the vertex buffer locked once whole and handed to fill.
template <class Fill>
bool CreateListBuffers(UINT vertexBytes, UINT indexBytes, IDirect3DVertexBuffer8** vb, IDirect3DIndexBuffer8** ib,
                       Fill fillVertices)
{
    // A failure part of the way through leaves the buffers already created in the caller's
    // pointers. The build methods cope with this by releasing both buffers before they start, and
    // the stale flag stays set until a build has succeeded completely.
    IDirect3DDevice8* device = DirectXDevice();
    if (!device || vertexBytes == 0)
        return false;
    // Dynamic buffers cannot live in the managed pool, hence D3DPOOL_DEFAULT. Such a buffer has to
    // be released before the device can be reset, which is what ReleaseDiagramOverlayBuffers is
    // for.
    if (FAILED(DXCALL(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kScreenVertexFVF,
                                                 D3DPOOL_DEFAULT, vb))))
        return false;
    if (FAILED(DXCALL(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, ib))))
        return false;
    BYTE* data = nullptr;
    if (FAILED(DXCALL((*vb)->Lock(0, 0, &data, 0))))
        return false;
    fillVertices(reinterpret_cast<cScreenVertex*>(data));
    return SUCCEEDED(DXCALL((*vb)->Unlock()));
}

bool SetListSources(IDirect3DVertexBuffer8* vb, IDirect3DIndexBuffer8* ib)
{
    return SUCCEEDED(DXCALL(g_pRenderStateManager->SetVertexShader(kScreenVertexFVF))) &&
           SUCCEEDED(DXCALL(g_pRenderStateManager->SetIndices(ib, 0))) &&
           SUCCEEDED(DXCALL(g_pRenderStateManager->SetStreamSource(0, vb, sizeof(cScreenVertex))));
}

// Draws n items of a list, at most perDraw a draw: each draw refills the
// vertex buffer from its start with a discarding lock (write gives an item's
// vertices) and draws from index 0. False at the first failure.
template <class Item, class Write>
bool DrawList(const Item* items, int32_t n, int32_t perDraw, IDirect3DVertexBuffer8* vb, IDirect3DIndexBuffer8* ib,
              D3DPRIMITIVETYPE type, UINT verticesPerItem, UINT primitivesPerItem, Write write)
{
    IDirect3DDevice8* device = DirectXDevice();
    if (!device || !vb || !ib)
        return false;
    // With 40000 boxes and 16384 per draw, the passes cover 16384, 16384 and 7232 items. Each pass
    // starts again at vertex 0 and index 0, so the fixed 16-bit index pattern serves all of them.
    for (int32_t first = 0; first < n; first += perDraw)
    {
        const UINT count = UINT(std::min(n - first, perDraw));
        BYTE* data = nullptr;
        // Discarding lets the driver hand out fresh memory while the device may still be reading
        // the previous pass, so refilling the same buffer neither waits for that draw nor disturbs
        // it.
        if (FAILED(DXCALL(vb->Lock(0, count * verticesPerItem * sizeof(cScreenVertex), &data, D3DLOCK_DISCARD))))
            return false;
        cScreenVertex* v = reinterpret_cast<cScreenVertex*>(data);
        for (UINT i = 0; i < count; ++i, v += verticesPerItem)
            write(items[size_t(first) + i], v);
        if (FAILED(DXCALL(vb->Unlock())) || !SetListSources(vb, ib))
            return false;
        if (FAILED(DXCALL(device->DrawIndexedPrimitive(type, 0, count * verticesPerItem, 0,
                                                       count * primitivesPerItem))))
            return false;
    }
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// Module state

cDiagramOverlay* GetDiagramOverlayList() { return s_pOverlays; }

// Checks the remembered pattern before handing it out. It is kept only if the current manager is
// the one it came from and still finds this same texture under the saved name. Until that is
// proved the old pointer is only compared, never followed, because the texture may be gone;
// otherwise the pattern is forgotten and the result is null.
cTexture* GetDiagramPattern()
{
    if (s_pPattern && (s_pPatternManager != g_pTextureManager || !g_pTextureManager ||
                       g_pTextureManager->Find(s_PatternName.c_str()) != s_pPattern))
    {
        s_pPattern = nullptr;
        s_pPatternManager = nullptr;
    }
    return s_pPattern;
}

void ReleaseDiagramPattern()
{
    // Going through the checked getter means that Release is called only on a pattern its manager
    // still holds.
    if (cTexture* pattern = GetDiagramPattern())
        pattern->Release();
    s_pPattern = nullptr;
    s_pPatternManager = nullptr;
}

bool CreateDiagramPattern()
{
    // Gives up the earlier pattern first, because the pointer to it is overwritten below and its
    // reference could no longer be released.
    ReleaseDiagramPattern();
    cTextureManager* manager = g_pTextureManager;
    if (!manager)
        return false;
    cTexture* pattern = manager->CreateTexture(8, 8, false, nullptr);
    if (!pattern)
        return false;
    if (!pattern->GetD3DTexture())
    {
        // No surface was made: drawing would show plain squares. Try again on
        // the next draw.
        pattern->Release();
        return false;
    }
    pattern->Lock(false);
    // Every pixel is white and only its alpha varies: the table value 0xA4 becomes 0xA4FFFFFF.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            pattern->SetPixel(column, row, (uint32_t(kPatternAlpha[row][column]) << 24) | 0xFFFFFFu);
    pattern->Unlock();
    // The pattern is recorded only after it has been filled, together with the manager and name
    // that GetDiagramPattern checks. The early returns above therefore leave no pattern recorded.
    s_pPattern = pattern;
    s_pPatternManager = manager;
    s_PatternName = pattern->m_CacheName;
    return true;
}

void ReleaseDiagramOverlayBuffers()
{
    // The device keeps a reference to buffers bound to it, so one that is still bound would
    // outlive its own Release. The unbinding therefore comes before the loop.
    UnbindDeviceSources();
    for (cDiagramOverlay* overlay = s_pOverlays; overlay; overlay = overlay->next)
    {
        overlay->ReleaseLineBuffers();
        // Without this flag the next draw would skip the rebuild and find null buffers. The
        // collected items stay in their arrays and can still be drawn afterwards.
        overlay->lineBuffersStale = true;
        overlay->ReleaseBoxBuffers();
        overlay->boxBuffersStale = true;
    }
}

// ---------------------------------------------------------------------------
// cDiagramOverlay

cDiagramOverlay::cDiagramOverlay() : next(s_pOverlays) { s_pOverlays = this; }

cDiagramOverlay::~cDiagramOverlay()
{
    ReleaseBoxBuffers();
    ReleaseLineBuffers();
    boxBuffersStale = lineBuffersStale = true;
    // Walks the links rather than the overlays, so removing the head needs no special case: the
    // link is then s_pOverlays itself. An overlay left on the list would be followed after its
    // destruction.
    for (cDiagramOverlay** link = &s_pOverlays; *link; link = &(*link)->next)
        if (*link == this)
        {
            *link = next;
            break;
        }
}

void cDiagramOverlay::ReleaseBoxBuffers()
{
    ReleaseResource(boxVertexBuffer);
    ReleaseResource(boxIndexBuffer);
}

void cDiagramOverlay::ReleaseLineBuffers()
{
    ReleaseResource(lineVertexBuffer);
    ReleaseResource(lineIndexBuffer);
}

// Stores the box as pixel edges, so later changes to scale or offset do not move it. With scaleX
// 200 and offsetX 10, x 0.5 gives centre 110 and size 0.01 gives half 2, so the box runs from 108
// to 112. When the array is full and cannot grow, the box is dropped silently.
void cDiagramOverlay::AddBox(float x, float y, float size, uint32_t color)
{
    if (boxCount == boxCapacity)
    {
        if (!Grow(boxes, boxCapacity))
            return;
        // The device buffers are sized from the capacity, so they no longer fit once it has
        // changed.
        boxBuffersStale = true;
    }
    // The half side uses scaleX for both directions, which keeps the box square on a map that is
    // wider than high. The minimum is applied before the interface scale: size 0.001 at scaleX 200
    // gives 0.2, is raised to 1.25, and becomes 2.5 under a y factor of 2.
    float half = size * scaleX;
    if (half < kMinHalfSize)
        half = kMinHalfSize;
    float cx = x * scaleX + offsetX, cy = y * scaleY + offsetY;
    const cSpriteQuadBatch& batch = GetSpriteQuadBatch();
    // Only the y factor decides whether boxes follow the interface scale.
    if (batch.interfaceScaleY != 1.0)
    {
        cx = float(cx * batch.interfaceScaleX);
        cy = float(cy * batch.interfaceScaleY);
        half = float(half * batch.interfaceScaleY);
    }
    boxes[size_t(boxCount++)] = {cx + half, cx - half, cy + half, cy - half, color};
}

// Lines in overlay units go through scale and offset and then the interface factors, while
// screen-space lines skip both steps and are stored as given. As with boxes, a line is dropped
// when the array cannot grow.
void cDiagramOverlay::AddLine(float x0, float y0, float x1, float y1, uint32_t color, bool bScreenSpace)
{
    if (lineCount == lineCapacity)
    {
        if (!Grow(lines, lineCapacity))
            return;
        lineBuffersStale = true;
    }
    if (!bScreenSpace)
    {
        const Point from = ToScreen(x0, y0), to = ToScreen(x1, y1);
        x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
        const cSpriteQuadBatch& batch = GetSpriteQuadBatch();
        const float factorX = float(batch.interfaceScaleX), factorY = float(batch.interfaceScaleY);
        if (factorX != 1.0f || factorY != 1.0f)
        {
            x0 *= factorX;
            x1 *= factorX;
            y0 *= factorY;
            y1 *= factorY;
        }
    }
    lines[size_t(lineCount++)] = {x0, y0, x1, y1, color};
}

// Applies only scale and offset, not the interface scale used for boxes and lines. Coordinates are
// cut toward zero, so 10.9 becomes 10, and a null text is treated as an empty one.
void cDiagramOverlay::AddText(const Point& point, const char* pText, uint32_t)
{
    const Point at = ToScreen(point);
    const std::u16string text = Cp1252ToU16(pText ? pText : "");
    gGraphics.DrawDebugText(int32_t(std::trunc(at.x)), int32_t(std::trunc(at.y)), text.c_str());
}

// The states are set on each call, so the overlay does not depend on what was drawn before it.
// Fog, lighting and both depth states are not put back at the end, so whatever is drawn next has
// to set the ones it needs.
bool cDiagramOverlay::Draw()
{
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_FOGENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZWRITEENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER));
    // Together with D3DCMP_GREATER this rejects alpha 31 and below, so the fully transparent
    // corners of the pattern are not written at all.
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHAREF, 31));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_COLORVERTEX, TRUE));
    DXCALL(g_pRenderStateManager->SetTexture(0, nullptr));
    // A box's colour comes from its vertices, its alpha from the pattern.
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE));
    // The result is ignored on purpose of control flow: having no boxes, or failing to draw them,
    // does not keep the lines from being drawn.
    DrawBoxes();
    // Lines are drawn without blending or alpha test, so the alpha in a line's colour has no
    // effect on it.
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE));
    DXCALL(g_pRenderStateManager->SetTexture(0, nullptr));
    DXCALL(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE));
    return DrawLines();
}

bool cDiagramOverlay::BuildBoxBuffers()
{
    ReleaseBoxBuffers();
    // Set again here because the old buffers are already gone; only DrawBoxes clears the flag,
    // after this method has returned true.
    boxBuffersStale = true;
    const UINT boxesHeld = UINT(std::min(boxCapacity, kMaxBoxesPerDraw));
    if (!CreateListBuffers(boxesHeld * kBoxVertexBytes, boxesHeld * kBoxIndexBytes, &boxVertexBuffer,
                           &boxIndexBuffer, [](cScreenVertex*) {}))
        return false;
    BYTE* data = nullptr;
    if (FAILED(DXCALL(boxIndexBuffer->Lock(0, 0, &data, 0))))
        return false;
    // Box k, f = 4k: left-top, right-top, left-bottom and right-top,
    // right-bottom, left-bottom.
    for (UINT k = 0; k < boxesHeld; ++k)
    {
        // Corners are numbered clockwise from left-top, so the two triangles share the edge from
        // right-top to left-bottom. Box 2 has f = 8 and indices 8, 9, 11, 9, 10, 11. The last box
        // of a full buffer, k = 16383, ends at vertex 65535, the greatest 16-bit index.
        const uint16_t f = uint16_t(4 * k);
        const uint16_t indices[6] = {f, uint16_t(f + 1), uint16_t(f + 3), uint16_t(f + 1), uint16_t(f + 2),
                                     uint16_t(f + 3)};
        std::memcpy(data + k * kBoxIndexBytes, indices, sizeof indices);
    }
    return SUCCEEDED(DXCALL(boxIndexBuffer->Unlock()));
}

bool cDiagramOverlay::BuildLineBuffers()
{
    ReleaseLineBuffers();
    lineBuffersStale = true;
    const UINT linesHeld = UINT(std::min(lineCapacity, kMaxLinesPerDraw));
    auto fill = [linesHeld](cScreenVertex* v) {
        for (UINT k = 0; k < linesHeld; ++k)
        {
            // Position, depth and colour are only placeholders here; DrawLines writes them for
            // each line before it is drawn.
            v[2 * k] = {0.0f, 0.0f, 0.1f, 0.1f, 0, 0.0f, 0.0f};
            v[2 * k + 1] = {0.0f, 0.0f, 0.1f, 0.1f, 0, 1.0f, 1.0f};
        }
    };
    if (!CreateListBuffers(linesHeld * kOverlayLineVertexBytes, linesHeld * kLineIndexBytes, &lineVertexBuffer,
                           &lineIndexBuffer, fill))
        return false;
    BYTE* data = nullptr;
    if (FAILED(DXCALL(lineIndexBuffer->Lock(0, 0, &data, 0))))
        return false;
    // Line i uses vertices 2i and 2i + 1, so the indices simply count up. The counter is wider
    // than the index because a full buffer needs 65536 steps, a limit that a 16-bit counter could
    // never reach.
    for (UINT i = 0; i < 2 * linesHeld; ++i)
    {
        const uint16_t index = uint16_t(i);
        std::memcpy(data + i * sizeof index, &index, sizeof index);
    }
    return SUCCEEDED(DXCALL(lineIndexBuffer->Unlock()));
}

bool cDiagramOverlay::DrawBoxes()
{
    const int32_t n = boxCount;
    if (n <= 0)
        return false;
    boxCount = 0;  // the boxes are used up whatever follows
    if (boxBuffersStale)
    {
        if (!BuildBoxBuffers())
            return false;
        boxBuffersStale = false;
    }
    // The pattern is made on demand, so it also comes back after a shutdown of the textures. If it
    // cannot be made, this batch of boxes is lost and the next one tries again.
    cTexture* pattern = GetDiagramPattern();
    if (!pattern)
    {
        if (!CreateDiagramPattern())
            return false;
        pattern = GetDiagramPattern();
    }
    DXCALL(g_pRenderStateManager->SetTexture(0, pattern->GetD3DTexture()));
    return DrawList(boxes.data(), n, kMaxBoxesPerDraw, boxVertexBuffer, boxIndexBuffer, D3DPT_TRIANGLELIST, 4,
                    2, [](const Box& b, cScreenVertex* v) {
                        // The order must match the index pattern of BuildBoxBuffers: left-top,
                        // right-top, right-bottom, left-bottom. The texture coordinates run from 0
                        // to 1, stretching the whole pattern over the box whatever its size.
                        v[0] = {b.left, b.top, 0.0f, 1.0f, b.color, 0.0f, 0.0f};
                        v[1] = {b.right, b.top, 0.0f, 1.0f, b.color, 1.0f, 0.0f};
                        v[2] = {b.right, b.bottom, 0.0f, 1.0f, b.color, 1.0f, 1.0f};
                        v[3] = {b.left, b.bottom, 0.0f, 1.0f, b.color, 0.0f, 1.0f};
                    });
}

bool cDiagramOverlay::DrawLines()
{
    const int32_t n = lineCount;
    if (n <= 0)
        return false;
    // Cleared before anything can fail, so lines from a failed draw do not pile up into the next
    // one. The array keeps its storage, and n still holds the number to draw.
    lineCount = 0;
    if (lineBuffersStale)
    {
        if (!BuildLineBuffers())
            return false;
        lineBuffersStale = false;
    }
    DXCALL(g_pRenderStateManager->SetTexture(0, nullptr));
    return DrawList(lines.data(), n, kMaxLinesPerDraw, lineVertexBuffer, lineIndexBuffer, D3DPT_LINELIST, 2, 1,
                    [](const Line& l, cScreenVertex* v) {
                        // Only position, depth and colour: the texture
                        // coordinates stay as the buffer was first filled.
                        v[0].x = l.x0, v[0].y = l.y0, v[0].z = 0.0f, v[0].rhw = 1.0f, v[0].diffuse = l.color;
                        v[1].x = l.x1, v[1].y = l.y1, v[1].z = 0.0f, v[1].rhw = 1.0f, v[1].diffuse = l.color;
                    });
}
