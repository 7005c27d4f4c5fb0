/*
 * Keeps the geometry of one terrain patch in float arrays and copies it to a vertex buffer for
 * drawing. Setup must come first, as it allocates the arrays and takes the shared index buffer.
 * Positions then come from the map, face normals are derived from them, and vertex normals arrive
 * through SetVertexNormal. FillVertexBuffer writes positions and vertex normals out under a
 * counted lock, and ReleaseAll gives everything back.
 */
#include "terrain/ter_TerrainPatch.h"

#include <cfloat>
#include <cstdio>
#include <new>

#include "maps/cBaseMap.h"
#include "render/cDXVertexBuffer.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"
#include "render/gfx_BaseGraphics.h"
#include "terrain/ter_TerrainPatchGrid.h"
#include "terrain/ter_TerrainWater.h"

#define TER_CHECK(expr) CheckDXResult((expr), #expr, "ter_Curves", __LINE__)

namespace
{
constexpr int32_t kPatchShallowLayerBit = 1 << 7;
constexpr int32_t kPatchDeepLayerBit = 1 << 8;
constexpr int32_t kWaterLayersMask = kPatchShallowLayerBit | kPatchDeepLayerBit;
}

// The vectors swap the map's axes: x holds the row position, y the height, z the column position.
// A 10 x 10 tile centred at t.x = 15, t.y = 5 puts corner 0 at x = 0, z = 10. Corner 1 is one
// column on, corner 2 one row on, corner 3 both.
cTileCorners::cTileCorners(int32_t x, int32_t y, int32_t tileWidth, int32_t tileDepth, const cBaseMap& map)
{
    const cMapTile& t = map.GetTileMap().GetTile(x, y);
    const float w = float(tileWidth) * 0.5f;
    const float d = float(tileDepth) * 0.5f;
    const float mx[4] = {t.x - w, t.x + w, t.x - w, t.x + w};
    const float my[4] = {t.y - d, t.y - d, t.y + d, t.y + d};
    const int32_t vx[4] = {x, x + 1, x, x + 1};
    const int32_t vy[4] = {y, y, y + 1, y + 1};
    for (int i = 0; i < 4; ++i)
        corner[i] = D3DXVECTOR3(my[i], map.GetVertexElevation(vx[i], vy[i]), mx[i]);
}

// ---------------------------------------------------------------------------
// cVertexPatch

bool cVertexPatch::DrawStrips()
{
    if (!m_SrcVertexBuffer)
        return false;
    const UINT stride = m_SrcVertStride;
    // One strip per row of quads, stride x 2 indices long: with a stride of 9, strip 1 starts at
    // index 18 and draws 16 triangles. Testing i + 1 < stride avoids the unsigned wrap of stride -
    // 1 when the stride is 0.
    for (UINT i = 0; i + 1 < stride; ++i)
        if (FAILED(TER_CHECK(m_SrcVertexBuffer->renderIndexed(D3DPT_TRIANGLESTRIP, m_lpIndexBuffer, i * stride * 2,
                                                               (stride - 1) * 2))))
            return false;
    return true;
}

bool cVertexPatch::DrawWithMaterial(const cMaterial* pMaterial)
{
    IDirect3DBaseTexture8* pTexture = nullptr;
    if (pMaterial)
        if (cTexture* t = pMaterial->GetTexture(0))
            pTexture = t->GetD3DTexture();
    // Runs with null too, so a patch without a texture does not keep the last one bound.
    if (FAILED(TER_CHECK(g_pRenderStateManager->SetTexture(0, pTexture))))
        return false;
    ++cTerrainPatchGrid::sm_Stats.drawCalls;
    return DrawStrips();
}

// ---------------------------------------------------------------------------
// cTerrainPatch

cTerrainPatch::cTerrainPatch(int32_t column, int32_t row)
{
    m_uColumn = uint8_t(column);
    m_uRow = uint8_t(row);
}

cTerrainPatch::~cTerrainPatch()
{
    ReleaseAll();
}

void cTerrainPatch::ReleaseAll()
{
    if (m_SrcVertexBuffer)
    {
        // However deep the locks are nested, the buffer is locked once, so one unlock is enough
        // before it returns to the cache.
        if (m_iLockCount > 0)
            m_SrcVertexBuffer->unlock();
        cTerrainPatchGrid::ReturnCachedBuffer(m_SrcVertexBuffer);
    }
    m_iLockCount = 0;
    m_pVertexArray = nullptr;
    // The flag pairs each acquire with one release, so a repeated ReleaseAll does not give the
    // shared index buffer back twice.
    if (m_bHoldsIndexBuffer)
        cTerrainPatchGrid::ReleaseTerrainIndexBuffer();
    m_bHoldsIndexBuffer = false;
    m_lpIndexBuffer = nullptr;
    m_pPositions.reset();
    m_pNormals.reset();
    m_pFaceNormals.reset();
}

// Bad counts are refused before ReleaseAll, so the patch keeps its old data. A later failure
// leaves it partly set up, and the next ReleaseAll, at the latest from the destructor, frees what
// was taken.
bool cTerrainPatch::Setup(int32_t vertexCount, int32_t quadCount)
{
    if (vertexCount <= 0 || quadCount <= 0 || vertexCount > kPatchVertices || quadCount > kPatchQuads)
        return false;
    ReleaseAll();
    m_uVertexCount = uint16_t(vertexCount);
    m_SrcVertStride = kPatchSide;
    m_uQuadCount = uint16_t(quadCount);
    m_uIndexCount = kPatchIndexCount;
    IDirect3DIndexBuffer8* pIndices = cTerrainPatchGrid::AcquireTerrainIndexBuffer();
    if (!pIndices)
        return false;
    m_bHoldsIndexBuffer = true;
    m_lpIndexBuffer = pIndices;
    m_pFaceNormals.reset(new (std::nothrow) float[size_t(quadCount) * 3]());
    m_pPositions.reset(new (std::nothrow) float[size_t(vertexCount) * 3]());
    m_pNormals.reset(new (std::nothrow) float[size_t(vertexCount) * 3]());
    return m_pFaceNormals && m_pPositions && m_pNormals;
}

// Faces are stored kPatchTiles to a row but vertices kPatchSide to a row, so the two strides must
// not be mixed. Nothing is checked here: Setup must have succeeded and x, y must lie in the patch.
void cTerrainPatch::GetFaceNormal(D3DXVECTOR3& out, int32_t x, int32_t y) const
{
    const float* p = &m_pFaceNormals[size_t(x + kPatchTiles * y) * 3];
    out = D3DXVECTOR3(p[0], p[1], p[2]);
}

void cTerrainPatch::SetVertexNormal(int32_t x, int32_t y, const D3DXVECTOR3& v)
{
    float* p = &m_pNormals[size_t(x + kPatchSide * y) * 3];
    p[0] = v.x, p[1] = v.y, p[2] = v.z;
}

void cTerrainPatch::GetVertexNormal(D3DXVECTOR3& out, int32_t x, int32_t y) const
{
    const float* p = &m_pNormals[size_t(x + kPatchSide * y) * 3];
    out = D3DXVECTOR3(p[0], p[1], p[2]);
}

void cTerrainPatch::SetVertexPosition(int32_t x, int32_t y, const D3DXVECTOR3& v)
{
    float* p = &m_pPositions[size_t(x + kPatchSide * y) * 3];
    p[0] = v.x, p[1] = v.y, p[2] = v.z;
}

void cTerrainPatch::GetVertexPosition(D3DXVECTOR3& out, int32_t x, int32_t y) const
{
    const float* p = &m_pPositions[size_t(x + kPatchSide * y) * 3];
    out = D3DXVECTOR3(p[0], p[1], p[2]);
}

// Adjoining tiles write their shared corners again, up to four times for an inner vertex, and the
// last tile wins. Only positions change, so ComputeFaceNormals has to run afterwards.
bool cTerrainPatch::FillFromMap(const cBaseMap& map, int32_t g)
{
    if (!m_pPositions)
        return false;
    const int32_t tw = map.GetTileSizeX(), td = map.GetTileSizeY();
    for (int32_t j = 0; j < g; ++j)
        for (int32_t i = 0; i < g; ++i)
        {
            const cTileCorners c(m_uColumn * g + i, m_uRow * g + j, tw, td, map);
            SetVertexPosition(i, j, c.corner[0]);
            SetVertexPosition(i + 1, j, c.corner[1]);
            SetVertexPosition(i, j + 1, c.corner[2]);
            SetVertexPosition(i + 1, j + 1, c.corner[3]);
        }
    return true;
}

bool cTerrainPatch::BuildWater(const cBaseMap& map, int32_t, int32_t g)
{
    const cTileMap& tiles = map.GetTileMap();
    m_bAllWater = 1;
    bool anyShallow = false;
    for (int32_t j = 0; j < g; ++j)
        for (int32_t i = 0; i < g; ++i)
        {
            const uint16_t used = tiles.GetTile(m_uColumn * g + i, m_uRow * g + j).usedLayers;
            // The deep bit overrides the shallow one: 0x80 counts as shallow, 0x180 does not.
            if ((used & kPatchShallowLayerBit) && !(used & kPatchDeepLayerBit))
                anyShallow = true;
            // One tile with another layer, such as 0x81, clears the flag; a tile with no layers
            // leaves it set.
            if (used & ~kWaterLayersMask)
                m_bAllWater = 0;
        }
    // Dropped even when nothing replaces it, so after a rebuild without shallow tiles
    // DrawShallowWater returns false.
    m_pShallowWater.reset();
    if (anyShallow)
    {
        const cTerrainWater& water = map.GetTerrainPatchGrid().GetWater();
        m_pShallowWater = std::make_unique<cShallowWaterPatch>();
        m_pShallowWater->Build(*this, map, g, water.GetShallowAtlas(), water.HasShallowShaders());
    }
    return false;
}

bool cTerrainPatch::DrawShallowWater()
{
    if (!m_pShallowWater)
        return false;
    m_pShallowWater->Draw();
    return true;
}

// Only this tile's normal is renewed; neighbours that share a moved corner keep theirs until
// ComputeFaceNormal runs for them.
void cTerrainPatch::SetTileCorners(int32_t x, int32_t y, const cTileCorners& c)
{
    SetVertexPosition(x, y, c.corner[0]);
    SetVertexPosition(x + 1, y, c.corner[1]);
    SetVertexPosition(x, y + 1, c.corner[2]);
    SetVertexPosition(x + 1, y + 1, c.corner[3]);
    ComputeFaceNormal(x, y);
}

// Cross product of the edges from corner 0 to corners 1 and 2, so corner 3 has no influence. The
// result is not normalised.
void cTerrainPatch::ComputeFaceNormal(int32_t x, int32_t y)
{
    D3DXVECTOR3 p, a, b;
    GetVertexPosition(p, x, y);
    GetVertexPosition(a, x + 1, y);
    GetVertexPosition(b, x, y + 1);
    const D3DXVECTOR3 u = a - p, v = b - p;
    float* n = &m_pFaceNormals[size_t(x + kPatchTiles * y) * 3];
    n[0] = u.y * v.z - u.z * v.y;
    n[1] = u.z * v.x - u.x * v.z;
    n[2] = u.x * v.y - u.y * v.x;
}

bool cTerrainPatch::ComputeFaceNormals(int32_t g)
{
    if (!m_pFaceNormals)
        return false;
    for (int32_t y = 0; y < g; ++y)
        for (int32_t x = 0; x < g; ++x)
        {
            ComputeFaceNormal(x, y);
            const float ny = m_pFaceNormals[size_t(x + kPatchTiles * y) * 3 + 1];
            // With positions from cTileCorners the y part is tile width x depth whatever the
            // heights: 3 x 3 gives 9, 6 x 6 gives 36. Other values are only reported; the call
            // still succeeds.
            if (ny != 9.0f && ny != 36.0f)
                std::fputs("Something wacky in face normals!\n", stdout);
        }
    return true;
}

bool cTerrainPatch::ComputeBounds(bool bRaise)
{
    if (!m_pPositions)
        return false;
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int32_t v = 0; v < m_uVertexCount; ++v)
        for (int k = 0; k < 3; ++k)
        {
            const float f = m_pPositions[size_t(v) * 3 + k];
            lo[k] = f < lo[k] ? f : lo[k];
            hi[k] = f > hi[k] ? f : hi[k];
        }
    // Lifts the top by the box's x extent: x from 0 to 24 and a top of 5 give a new top of 29.
    if (bRaise)
        hi[1] = hi[1] + (hi[0] - lo[0]);
    SetBoxCorners(m_Box, lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    return true;
}

// Locks nest: only the first call locks the buffer and uses the argument, and a failure leaves the
// count at 0. Each success needs its own Unlock.
bool cTerrainPatch::Lock(bool bWasPreviouslyUsed)
{
    if (!m_SrcVertexBuffer)
        return false;
    if (m_iLockCount == 0)
    {
        // DISCARD gives up the old contents for fresh memory; NOOVERWRITE promises not to touch
        // vertices that may still be drawn from.
        const DWORD flags = bWasPreviouslyUsed ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
        if (FAILED(TER_CHECK(m_SrcVertexBuffer->lock(&m_pVertexArray, flags))))
            return false;
    }
    ++m_iLockCount;
    return true;
}

bool cTerrainPatch::Unlock()
{
    if (m_iLockCount <= 0 || !m_SrcVertexBuffer)
        return false;
    // Only the last Unlock releases the buffer, after which the mapped pointer is no longer valid
    // and is cleared.
    if (--m_iLockCount == 0)
    {
        m_SrcVertexBuffer->unlock();
        m_pVertexArray = nullptr;
    }
    return true;
}

// Writes kPatchSide squared vertices whatever m_uVertexCount says, so the arrays and the target
// must hold that many. Texture coordinates run from 0 to 1 across the whole patch.
void cTerrainPatch::WriteVertices(cTerrainVertex* out) const
{
    for (int32_t j = 0; j < kPatchSide; ++j)
        for (int32_t i = 0; i < kPatchSide; ++i)
        {
            const size_t v = size_t(i + kPatchSide * j);
            cTerrainVertex& o = out[v];
            o.x = m_pPositions[v * 3], o.y = m_pPositions[v * 3 + 1], o.z = m_pPositions[v * 3 + 2];
            o.nx = m_pNormals[v * 3], o.ny = m_pNormals[v * 3 + 1], o.nz = m_pNormals[v * 3 + 2];
            o.u0 = float(i) / float(kPatchTiles);
            o.v0 = float(j) / float(kPatchTiles);
        }
}

bool cTerrainPatch::FillVertexBuffer()
{
    if (!m_pPositions || !Lock(false))
        return false;
    WriteVertices(reinterpret_cast<cTerrainVertex*>(m_pVertexArray));
    return Unlock();
}

#undef TER_CHECK
