/*
 * Keeps the ground of a square map as a table of 8 x 8 tile patches and builds, edits, culls,
 * draws and picks it. Build creates the patches, fills them from the map, computes and stitches
 * their normals, then adds water and the visibility tree. Edits are deferred: SetDirtyRect stores
 * a tile rectangle, Invalidate marks the grid, and the next Draw applies the change before it
 * looks at visibility. Drawing and picking walk the same visible list, so a pick answers for the
 * last set that was computed. The index buffer and the vertex buffer pool are shared between
 * grids, and one grid at a time owns the pool.
 */
#include "terrain/ter_TerrainPatchGrid.h"

#include <algorithm>
#include <cmath>

#include "core/ByteStream.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "maps/cTileRenderMap.h"
#include "render/cDXVertexBuffer.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "render/gfx_BGUtils.h"
#include "terrain/ter_DeepWaterBuild.h"
#include "terrain/ter_TerrainVisibilityTracker.h"
#include "terrain/ter_WaterShaders.h"

#define TER_CHECK(expr) CheckDXResult((expr), #expr, "ter_Curves", __LINE__)

// Shared by the grids. The size is in bytes, and zero means that no size has been chosen yet, in
// which case CreateTerrainIndexBuffer creates nothing.
IDirect3DIndexBuffer8* cTerrainPatchGrid::sm_gTerrainIndexBuffer = nullptr;
uint32_t cTerrainPatchGrid::sm_gTIBSize = 0;
int32_t cTerrainPatchGrid::sm_iTIBUses = 0;
cTerrainPatchGrid* cTerrainPatchGrid::sm_pCacheOwner = nullptr;
cTerrainPatchGrid::Stats cTerrainPatchGrid::sm_Stats;

namespace
{
// Patches borrow their vertex buffers from this pool while they are drawn, so a patch may lose its
// buffer to another one between two frames.
cDXVertexBufferPool* g_pTerrainVertexCache = nullptr;


// The two patches that hold quad (x, y) of the map, found from patch (c, r)
// and the local quad index (i, j), where i or j may be -1.
bool FaceNormalAt(const cTerrainPatchGrid& grid, int32_t x, int32_t y, int32_t width, int32_t height,
                  D3DXVECTOR3& out)
{
    // The range test has to come before the division: -1 / 8 is 0 in C++, so a quad left of the
    // map would otherwise be looked up in patch 0 with local index -1.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // Coordinates count quads across the whole map. With 8 tiles per side, quad (17, 5) is local
    // quad (1, 5) of patch (2, 0).
    const int32_t g = grid.GetTilesPerPatchSide();
    const cTerrainPatch* p = grid.GetPatch(x / g, y / g);
    if (!p)
        return false;
    p->GetFaceNormal(out, x % g, y % g);
    return true;
}
}

cTerrainPatchGrid::~cTerrainPatchGrid()
{
    // The patch table holds raw pointers, so the patches are deleted here and their pool buffers
    // handed back first.
    Clear();
    if (sm_pCacheOwner == this)
        sm_pCacheOwner = nullptr;
}

// ---------------------------------------------------------------------------
// Shared index buffer and vertex cache

void cTerrainPatchGrid::WriteStripIndices(uint16_t* out)
{
    // Each row of quads is one triangle strip that alternates between its upper and lower vertex
    // row: row 0 gives 0, 9, 1, 10 and so on up to 8, 17. That is 18 indices and 16 triangles per
    // row. No degenerate triangles join the rows, so row r has to be drawn as its own strip,
    // starting at index 18 * r.
    for (int32_t r = 0; r < kPatchTiles; ++r)
        for (int32_t c = 0; c < kPatchSide; ++c)
        {
            *out++ = uint16_t(r * kPatchSide + c);
            *out++ = uint16_t((r + 1) * kPatchSide + c);
        }
}

bool cTerrainPatchGrid::CreateTerrainIndexBuffer(bool bForce)
{
    // Reports success without a buffer, which is why AcquireTerrainIndexBuffer also tests the
    // pointer.
    if (sm_gTIBSize == 0)
        return true;
    if (sm_gTerrainIndexBuffer && !bForce)
        return true;
    if (sm_gTerrainIndexBuffer)
    {
        sm_gTerrainIndexBuffer->Release();
        sm_gTerrainIndexBuffer = nullptr;
    }
    IDirect3DDevice8* dev = RenderStateDevice();
    if (!dev)
        return false;
    IDirect3DIndexBuffer8* ib = nullptr;
    // 16-bit indices are enough because the largest vertex index is 80. A managed buffer keeps its
    // contents through a device reset.
    if (FAILED(TER_CHECK(dev->CreateIndexBuffer(sm_gTIBSize, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib))))
        return false;
    BYTE* data = nullptr;
    if (FAILED(TER_CHECK(ib->Lock(0, 0, &data, 0))))
    {
        ib->Release();
        return false;
    }
    // 144 indices of strips; the buffer holds at least that many.
    const uint32_t count = std::min<uint32_t>(sm_gTIBSize / 2, 2 * kPatchSide * kPatchTiles);
    // The strips are built in local memory first, so a buffer with room for fewer indices receives
    // a truncated copy and is not overrun. With the usual 324 bytes there is room for 162 indices,
    // and 144 are copied.
    uint16_t strips[2 * kPatchSide * kPatchTiles];
    WriteStripIndices(strips);
    std::copy(strips, strips + count, reinterpret_cast<uint16_t*>(data));
    if (FAILED(TER_CHECK(ib->Unlock())))
    {
        ib->Release();
        return false;
    }
    // Published only after the fill succeeded; the failure paths above release the local buffer
    // and leave the shared pointer null.
    sm_gTerrainIndexBuffer = ib;
    return true;
}

IDirect3DIndexBuffer8* cTerrainPatchGrid::AcquireTerrainIndexBuffer()
{
    if (!sm_gTerrainIndexBuffer)
    {
        // 4 * 81 = 324 bytes, the same size Build derives from its vertex count, so it does not
        // matter which of the two creates the buffer.
        sm_gTIBSize = 4 * kPatchVertices;
        if (!CreateTerrainIndexBuffer(false) || !sm_gTerrainIndexBuffer)
            return nullptr;
    }
    // Counts users without adding a COM reference: callers pair this with
    // ReleaseTerrainIndexBuffer and must not call Release on the returned pointer.
    ++sm_iTIBUses;
    return sm_gTerrainIndexBuffer;
}

void cTerrainPatchGrid::ReleaseTerrainIndexBuffer()
{
    // Lowers the count, never below zero. The buffer stays alive at zero uses, ready for the next
    // caller, until ReleaseShared drops it.
    if (sm_iTIBUses > 0)
        --sm_iTIBUses;
}

cDXVertexBufferPool* cTerrainPatchGrid::GetVertexCache()
{
    return g_pTerrainVertexCache;
}

bool cTerrainPatchGrid::CreateTerrainVertexCache()
{
    if (g_pTerrainVertexCache)
        return true;
    auto* pool = new cDXVertexBufferPool;
    // Each pooled buffer has room for exactly one patch of 81 vertices in the terrain vertex
    // format.
    if (!pool->Create(kTerrainCacheBuffers, kPatchVertices, false, kTerrainFVF, sizeof(cTerrainVertex), true, true))
    {
        delete pool;
        return false;
    }
    // The global is set after Create succeeded, so a failed attempt leaves it null and a later
    // call tries again.
    g_pTerrainVertexCache = pool;
    return true;
}

void cTerrainPatchGrid::ReturnCachedBuffer(cDXVertexBuffer*& rBuffer)
{
    // The address of the caller's pointer is the token that identifies the holder, the same one
    // RenderPatches passes to Allocate. Pass the patch's own member, not a copy of it. A buffer
    // from another pool is not freed here, but the pointer is cleared in every case.
    if (rBuffer && g_pTerrainVertexCache && rBuffer->GetPool() == g_pTerrainVertexCache)
        g_pTerrainVertexCache->Free(rBuffer, &rBuffer);
    rBuffer = nullptr;
}

void cTerrainPatchGrid::ReleaseShared()
{
    ReleaseWaterShaders();
    delete g_pTerrainVertexCache;
    g_pTerrainVertexCache = nullptr;
    sm_pCacheOwner = nullptr;
    if (sm_gTerrainIndexBuffer)
        sm_gTerrainIndexBuffer->Release();
    sm_gTerrainIndexBuffer = nullptr;
    // With the size back at zero, no index buffer is created until Build or
    // AcquireTerrainIndexBuffer sets a size again.
    sm_gTIBSize = 0;
    sm_iTIBUses = 0;
}

// ---------------------------------------------------------------------------
// Build and clear

bool cTerrainPatchGrid::Build(Scene* pScene, int32_t n, cBaseMap* pMap, IPostTerrainPatchCallback* pCallback)
{
    m_bCallbackRan = false;
    // Stored before the argument checks, so the map kind is updated even when the build is
    // refused. ComputePatchBounds uses it to raise the boxes on combat maps.
    if (pMap)
        m_bCombatMap = pMap->GetMapKind() == 1;
    if (!m_pOwnerMap || !pScene || n == 0 || !pMap)
        return false;
    // Must run while the old patch count is still set, because returning the pool buffers walks
    // that many patches. If a check below fails, the grid stays empty with a count of zero, which
    // the other methods test.
    Clear();
    m_pScene = pScene;
    const int32_t width = pMap->GetWidthInTiles(), height = pMap->GetHeightInTiles();
    const int32_t tw = pMap->GetTileSizeX(), td = pMap->GetTileSizeY();
    m_fWorldWidth = float(width * tw);
    m_fWorldDepth = float(height * td);
    // The patch table, the visible list and the patch geometry hold 2..64
    // patches per side of 8 x 8 tiles each.
    const bool powerOfTwo = n > 0 && (n & (n - 1)) == 0;
    // The map must be square and exactly 8 * n tiles wide: n = 16 needs 128 x 128 tiles. n = 12 is
    // refused because 12 & 11 is 8, not 0.
    if (width != height || !powerOfTwo || n < kMinPatchesPerSide || n > kMaxPatchesPerSide ||
        width != kPatchTiles * n || width > kMaxMapTiles)
        return false;
    // After the checks above this is 8, giving 64 quads, 128 triangles and 81 vertices per patch.
    const int32_t g = width / n;
    m_iPatchesPerSide = n;
    m_iPatchCount = n * n;
    m_iTilesPerSide = g;
    m_iQuadsPerPatch = g * g;
    m_iTrianglesPerPatch = 2 * g * g;
    m_iVerticesPerSide = g + 1;
    m_iVerticesPerPatch = (g + 1) * (g + 1);
    m_pTileMap = &pMap->GetTileMap();
    if (!sm_gTerrainIndexBuffer)
    {
        sm_gTIBSize = uint32_t(4 * m_iVerticesPerPatch);
        CreateTerrainIndexBuffer(false);
    }
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
            m_pPatches[size_t(r * n + c)] = new cTerrainPatch(c, r);
    // Fills positions and face normals for the whole grid before any vertex normal is computed,
    // since a vertex on a patch border also needs the faces of the neighbouring patches.
    if (!SetUpPatches(*pMap, g))
        return false;
    m_bDeepWaterBuilt = false;
    m_bDeepWaterPresent = false;
    m_bCallbackRan = true;
    if (pCallback)
        pCallback->PostTerrainPatch();
    ComputePatchBounds();
    // The order matters: vertex normals sum the face normals, and stitching copies finished vertex
    // normals across patch borders. The water is built after both, because it expects the final
    // ground.
    ComputeVertexNormals(0, 0, width, height);
    StitchAllNormals(n, g);
    // The shallow water of each patch, then the deep water.
    m_Water.Prepare(*this, *pMap);
    for (int32_t i = 0; i < m_iPatchCount; ++i)
        m_pPatches[size_t(i)]->BuildWater(*pMap, n * g, g);
    BuildDeepWater();
    RecomputeWaterFlags();
    if (!m_ScreenBounds.Allocate(m_iPatchCount))
        return false;
    m_Tree.m_iPatchesPerSide = n;
    m_Tree.Build(reinterpret_cast<cVertexPatch* const*>(m_pPatches.get()));
    // The result is not checked: without a pool the grid still builds, and RenderPatches skips
    // patches that have no buffer.
    CreateTerrainVertexCache();
    // One (column, row) pair per patch, enough for the case where the whole grid is visible.
    m_pVisible.reset(new int32_t[size_t(m_iPatchCount)][2]());
    m_iVisibleCount = 0;
    Invalidate();
    return true;
}

bool cTerrainPatchGrid::SetUpPatches(const cBaseMap& map, int32_t g)
{
    for (int32_t i = 0; i < m_iPatchCount; ++i)
    {
        cTerrainPatch* p = m_pPatches[size_t(i)];
        if (!p->Setup(m_iVerticesPerPatch, m_iQuadsPerPatch))
            return false;
        // Positions come first because the face normals are derived from them.
        p->FillFromMap(map, g);
        p->ComputeFaceNormals(g);
    }
    return true;
}

void cTerrainPatchGrid::Clear()
{
    // Buffers go back while the patches still exist, since their tokens are addresses inside the
    // patches. A grid that is not the owner had its buffers returned when TakeCacheOwnership
    // passed the pool on.
    if (sm_pCacheOwner == this)
    {
        ReleasePatchBuffers();
        sm_pCacheOwner = nullptr;
        if (g_pTerrainVertexCache)
            g_pTerrainVertexCache->ClearOwnerContext(this);
    }
    // Build creates patch 0 first, so a null there means the table is empty. The loop covers the
    // full 64 x 64 table and not just the current count; deleting a null entry does nothing.
    if (m_pPatches[0])
        for (int32_t i = 0; i < 4096; ++i)
        {
            delete m_pPatches[size_t(i)];
            m_pPatches[size_t(i)] = nullptr;
        }
    m_pVisible.reset();
    m_ScreenBounds.Release();
    m_Tree.m_Root.DeleteChildren();
    m_iPatchCount = 0;
    m_iVisibleCount = 0;
    m_DeepWater.Clear();
    m_Water.Clear();
    m_bDeepWaterPresent = false;
}

void cTerrainPatchGrid::RecomputeWaterFlags()
{
    // Flags are raised here and not lowered: one that is already true stays true.
    for (int32_t i = 0; i < m_iPatchCount; ++i)
    {
        const cTerrainPatch* p = m_pPatches[size_t(i)];
        if (!m_bHasOcean && p->GetDeepOceanPatch())
            m_bHasOcean = true;
        if (!m_bHasShallowWater && p->GetShallowWaterPatch())
            m_bHasShallowWater = true;
    }
}

cTerrainPatch* cTerrainPatchGrid::GetPatch(int32_t column, int32_t row) const
{
    const int32_t n = m_iPatchesPerSide;
    // Also refuses a cleared grid, whose patches per side may still hold the old value while the
    // count is zero. The table is row by row: with n = 16, column 3 of row 2 is entry 35.
    if (n == 0 || m_iPatchCount == 0 || column < 0 || row < 0 || column >= n || row >= n)
        return nullptr;
    return m_pPatches[size_t(row * n + column)];
}

cTerrainPatch* cTerrainPatchGrid::GetVisiblePatch(int32_t i) const
{
    if (i < 0 || i >= m_iVisibleCount)
        return nullptr;
    return GetPatch(m_pVisible[size_t(i)][0], m_pVisible[size_t(i)][1]);
}

// ---------------------------------------------------------------------------
// Normals, stitching and bounds

void cTerrainPatchGrid::ComputeVertexNormals(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t g = m_iTilesPerSide;
    if (g == 0 || m_iPatchCount == 0)
        return;
    const int32_t width = m_iPatchesPerSide * g, height = width;
    // The range is half open, x1 and y1 excluded, and is cut to the map. Each patch gets its first
    // 8 columns and rows here; the ninth ones repeat a neighbour's vertices and are filled by the
    // stitching.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width), y1 = std::min(y1, height);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
        {
            D3DXVECTOR3 sum(0, 0, 0), f;
            // The four quads that touch vertex (x, y). Vertex (8, 3) uses quad columns 7 and 8,
            // which lie in patches 0 and 1. Quads outside the map add nothing, so the map corner
            // (0, 0) uses a single quad.
            const int32_t qx[4] = {x, x - 1, x, x - 1};
            const int32_t qy[4] = {y, y, y - 1, y - 1};
            for (int k = 0; k < 4; ++k)
                if (FaceNormalAt(*this, qx[k], qy[k], width, height, f))
                    sum += f;
            const float len = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
            // Faces that cancel out give a near-zero sum, which is stored undivided to avoid
            // dividing by zero.
            if (len > 1e-6f)
                sum = D3DXVECTOR3(sum.x / len, sum.y / len, sum.z / len);
            GetPatch(x / g, y / g)->SetVertexNormal(x % g, y % g, sum);
        }
}

namespace
{
// The neighbour copies: the last vertex column and row of patch (c, r) take
// the first ones of its right, lower and diagonal neighbours.
template <typename Get, typename Set>
void CopyFromNeighbours(const cTerrainPatchGrid& grid, int32_t c, int32_t r, int32_t n, int32_t g, Get get, Set set)
{
    // Reads come from column or row 0 of the neighbours and writes go to column or row g of this
    // patch, so the patches can be visited in any order. A side without a neighbour is left
    // untouched.
    cTerrainPatch* p = grid.GetPatch(c, r);
    D3DXVECTOR3 v;
    if (c + 1 < n)
    {
        const cTerrainPatch* right = grid.GetPatch(c + 1, r);
        for (int32_t k = 0; k < g; ++k)
            (right->*get)(v, 0, k), (p->*set)(g, k, v);
        // The far corner is shared by four patches and is taken from the diagonal one, which
        // exists only when both the right and the lower neighbour do.
        if (r + 1 < n)
            (grid.GetPatch(c + 1, r + 1)->*get)(v, 0, 0), (p->*set)(g, g, v);
    }
    if (r + 1 < n)
    {
        const cTerrainPatch* lower = grid.GetPatch(c, r + 1);
        for (int32_t k = 0; k < g; ++k)
            (lower->*get)(v, k, 0), (p->*set)(k, g, v);
    }
}
}

void cTerrainPatchGrid::StitchAllNormals(int32_t n, int32_t g)
{
    if (m_iPatchCount == 0)
        return;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c)
            CopyFromNeighbours(*this, c, r, n, g, &cTerrainPatch::GetVertexNormal, &cTerrainPatch::SetVertexNormal);
    D3DXVECTOR3 v;
    for (int32_t r = 0; r < n; ++r)
    {
        // Patches on the right map edge have no neighbour to copy from, so their last column
        // repeats the column before it.
        cTerrainPatch* p = GetPatch(n - 1, r);
        for (int32_t k = 0; k <= g; ++k)
            p->GetVertexNormal(v, g - 1, k), p->SetVertexNormal(g, k, v);
    }
    for (int32_t c = 0; c < n; ++c)
    {
        // The same for the bottom edge. It runs after the columns, so the last corner of the map
        // is right too: (8, 8) copies (8, 7), which the column pass took from (7, 7).
        cTerrainPatch* p = GetPatch(c, n - 1);
        for (int32_t k = 0; k <= g; ++k)
            p->GetVertexNormal(v, k, g - 1), p->SetVertexNormal(k, g, v);
    }
}

void cTerrainPatchGrid::StitchNormals(int32_t c0, int32_t r0, int32_t c1, int32_t r1)
{
    const int32_t n = m_iPatchesPerSide;
    // Bounds are patch indices, both ends included, and are clamped to the grid.
    for (int32_t r = std::max(r0, 0); r <= std::min(r1, n - 1); ++r)
        for (int32_t c = std::max(c0, 0); c <= std::min(c1, n - 1); ++c)
            CopyFromNeighbours(*this, c, r, n, m_iTilesPerSide, &cTerrainPatch::GetVertexNormal,
                               &cTerrainPatch::SetVertexNormal);
}

void cTerrainPatchGrid::StitchPositions(int32_t c0, int32_t r0, int32_t c1, int32_t r1)
{
    const int32_t n = m_iPatchesPerSide;
    for (int32_t r = std::max(r0, 0); r <= std::min(r1, n - 1); ++r)
        for (int32_t c = std::max(c0, 0); c <= std::min(c1, n - 1); ++c)
            CopyFromNeighbours(*this, c, r, n, m_iTilesPerSide, &cTerrainPatch::GetVertexPosition,
                               &cTerrainPatch::SetVertexPosition);
}

void cTerrainPatchGrid::ComputePatchBounds()
{
    for (int32_t i = 0; i < m_iPatchCount; ++i)
        m_pPatches[size_t(i)]->ComputeBounds(m_bCombatMap);
}

// ---------------------------------------------------------------------------
// Edits

void cTerrainPatchGrid::SetDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Tile bounds with both ends included, stored unclamped. A second call before the next Draw
    // replaces the first rectangle, it does not extend it. Nothing is redone until Invalidate sets
    // the dirty flag.
    m_DirtyRect[0] = x0, m_DirtyRect[1] = y0, m_DirtyRect[2] = x1, m_DirtyRect[3] = y1;
}

void cTerrainPatchGrid::Invalidate()
{
    m_uFlags |= TPG_DIRTY;
    // Draw recomputes the visible list only when the tracker wants it, so the tracker is told as
    // well. A grid without its own scene uses the current one.
    Scene* pScene = m_pScene ? m_pScene : gGraphics.getCurrentScene();
    if (pScene && pScene->m_pTerrainTracker)
        pScene->m_pTerrainTracker->Refresh();
}

void cTerrainPatchGrid::UpdateDirtyRect()
{
    if (!m_pOwnerMap || m_iPatchCount == 0)
        return;
    const int32_t g = m_iTilesPerSide, width = m_iPatchesPerSide * g;
    const int32_t x0 = std::max(m_DirtyRect[0], 0), y0 = std::max(m_DirtyRect[1], 0);
    const int32_t x1 = std::min(m_DirtyRect[2], width - 1), y1 = std::min(m_DirtyRect[3], width - 1);
    // An empty rectangle, or one wholly outside the map, ends here without touching a patch.
    if (x0 > x1 || y0 > y1)
        return;
    const int32_t tw = m_pOwnerMap->GetTileSizeX(), td = m_pOwnerMap->GetTileSizeY();
    // Heights are read from the map again, so the map must already hold the edited values when
    // Draw runs.
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            GetPatch(x / g, y / g)->SetTileCorners(x % g, y % g, cTileCorners(x, y, tw, td, *m_pOwnerMap));
    // The corners of the last tiles moved too: the normals up to the vertex
    // after the rectangle's last corner follow them.
    ComputeVertexNormals(x0, y0, x1 + 2, y1 + 2);
    StitchNormals(x0 / g, y0 / g, x1 / g, y1 / g);
    StitchPositions(x0 / g, y0 / g, x1 / g, y1 / g);
    // Moved heights can leave the old boxes, which would mislead culling and picking.
    for (int32_t r = y0 / g; r <= y1 / g; ++r)
        for (int32_t c = x0 / g; c <= x1 / g; ++c)
            GetPatch(c, r)->ComputeBounds(m_bCombatMap);
}

// ---------------------------------------------------------------------------
// Visible set

void cTerrainPatchGrid::UpdateVisibleSet()
{
    if (m_iPatchesPerSide == 0 || m_iPatchCount == 0 || !m_pVisible)
        return;
    Scene* pScene = m_pScene;
    if (!pScene)
        return;
    const D3DXMATRIX& world = pScene->worldMatrixStack.get().matrix;
    const D3DXMATRIX& view = pScene->viewMatrixStack.get().matrix;
    const D3DXMATRIX& proj = pScene->projMatrixStack.get().matrix;
    m_Frustum.Set(view, proj);
    const int32_t n = m_iPatchesPerSide;
    // Writes (column, row) pairs. The screen bounds are collected from the same list in the same
    // order, so index i means the same patch in both.
    m_iVisibleCount = m_Tree.CollectVisible(m_Frustum, 0, n, 0, n, m_pVisible.get());
    m_ScreenBounds.Collect(reinterpret_cast<cVertexPatch* const*>(m_pPatches.get()), m_pVisible.get(),
                           m_iVisibleCount, n);
    // The defaults stand when there is no device. Otherwise the device's current viewport is read,
    // which is why Draw calls this between BeginViewport and EndViewport.
    D3DVIEWPORT8 vp{0, 0, 800, 600, 0.0f, 1.0f};
    if (IDirect3DDevice8* dev = RenderStateDevice())
        dev->GetViewport(&vp);
    m_ScreenBounds.m_Matrix =
        CombinedScreenMatrix(world, view, proj, float(vp.X), float(vp.Y), float(vp.Width), float(vp.Height));
    m_ScreenBounds.Project();
    if (cTileRenderMap* pRenderMap = RenderMap())
        pRenderMap->UpdateVisibleBlocks(m_pVisible.get(), m_iVisibleCount);
}

cTileRenderMap* cTerrainPatchGrid::RenderMap() const
{
    cMapList* pList = m_pOwnerMap ? m_pOwnerMap->GetMapList() : nullptr;
    if (!pList)
        return nullptr;
    cTileRenderMap& r = pList->GetTileRenderMap();
    // A render map without slots or blocks counts as none, so callers have a single null test to
    // make.
    return r.GetSlotCount() > 0 && r.GetBlocksPerRow() > 0 ? &r : nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

void cTerrainPatchGrid::ReleasePatchBuffers()
{
    for (int32_t i = 0; i < m_iPatchCount; ++i)
    {
        cTerrainPatch* p = m_pPatches[size_t(i)];
        if (p->m_SrcVertexBuffer && g_pTerrainVertexCache && p->m_SrcVertexBuffer->GetPool() == g_pTerrainVertexCache)
            ReturnCachedBuffer(p->m_SrcVertexBuffer);
    }
}

void cTerrainPatchGrid::TakeCacheOwnership()
{
    if (sm_pCacheOwner != this)
    {
        // The former owner's patches must let go of their buffers before this grid starts to draw
        // from the pool.
        if (sm_pCacheOwner)
            sm_pCacheOwner->ReleasePatchBuffers();
        sm_pCacheOwner = this;
        if (g_pTerrainVertexCache)
            g_pTerrainVertexCache->SetOwnerContext(this);
    }
    // Runs once per Draw, whether or not the owner changed.
    if (g_pTerrainVertexCache)
        g_pTerrainVertexCache->Age();
}

bool cTerrainPatchGrid::Draw()
{
    // An empty grid is not a failure, it just draws nothing.
    if (!m_pOwnerMap || m_iPatchCount == 0)
        return true;
    m_pTileMap = &m_pOwnerMap->GetTileMap();
    TakeCacheOwnership();
    bool bRefreshed = false;
    if (m_uFlags & TPG_DIRTY)
    {
        // Edits go in before the visible set and the drawing, so both see the new ground.
        UpdateDirtyRect();
        m_uFlags &= ~TPG_DIRTY;
        bRefreshed = true;
    }
    m_uFlags &= ~TPG_RESEAT_SPRITES;
    if (m_uFlags & TPG_WATER_REBUILD)
    {
        m_uFlags &= ~TPG_WATER_REBUILD;
        // Passing false keeps the current water parameters. Success marks the geometry as present,
        // so BuildDeepWater goes straight to the drawable water and does not compute it twice.
        if (BuildDeepWaterGeometry(false))
            BuildDeepWater();
        RecomputeWaterFlags();
    }
    else if (bRefreshed)
        RecomputeWaterFlags();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Patch vertices are already in world space. The scene's matrix stack gets the same identity
    // below, because UpdateVisibleSet reads the world matrix from there.
    if (FAILED(TER_CHECK(g_pRenderStateManager->SetTransform(D3DTS_WORLD, &identity))))
        return false;
    if (m_pScene)
        m_pScene->worldMatrixStack.LoadMatrix(identity);
    const bool bViewport = m_pOwnerMap->BeginViewport();
    cTerrainVisibilityTracker* tracker = m_pScene ? m_pScene->m_pTerrainTracker : nullptr;
    // Without a tracker nothing reports camera changes, so the set is recomputed on every draw.
    if (!tracker || tracker->m_bRefreshNeeded)
    {
        UpdateVisibleSet();
        if (tracker)
            tracker->m_bRefreshNeeded = false;
    }
    if (m_pScene)
        m_pScene->SetLightingMode(0);
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    RenderPatches(m_iTrianglesPerPatch);
    const bool ok = DrawDebugOverlays();
    if (bViewport)
        m_pOwnerMap->EndViewport();
    g_pRenderStateManager->SetRenderState(D3DRS_ZBIAS, 0);
    return ok;
}

bool cTerrainPatchGrid::DrawDebugOverlays()
{
    if (!(m_uFlags & (TPG_SHOW_AXIS | TPG_SHOW_CONTROL_GRID | TPG_SHOW_SURFACE_NORMALS | TPG_SHOW_BOUNDING_BOXES)))
        return true;
    // Stops at the first call that fails. With the second argument selected and no texture bound,
    // the overlays show their plain vertex colours.
    const bool ok =
        SUCCEEDED(TER_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2))) &&
        SUCCEEDED(TER_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE))) &&
        SUCCEEDED(TER_CHECK(g_pRenderStateManager->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE))) &&
        SUCCEEDED(TER_CHECK(g_pRenderStateManager->SetTexture(0, nullptr)));
    if (!ok)
        return false;
    ++sm_Stats.drawCalls;
    if (m_uFlags & TPG_SHOW_AXIS)
    {
        static cBGAxes s_GridAxes;
        s_GridAxes.DrawAxes();
    }
    return true;
}

void cTerrainPatchGrid::RenderPatches(int32_t trianglesPerPatch)
{
    cRenderStateManager* rs = g_pRenderStateManager;
    if (!rs)
        return;
    rs->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    rs->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    rs->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
    rs->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
    rs->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rs->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    rs->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    rs->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    rs->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    rs->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    cTileRenderMap* pRenderMap = RenderMap();
    for (int32_t i = 0; i < m_iVisibleCount; ++i)
    {
        cTerrainPatch* p = GetVisiblePatch(i);
        // The ground of an all-water block is not drawn; the water passes at the end cover it.
        if (!p || p->m_bAllWater)
            continue;
        // A block without a composed ground texture (no free slot, or no
        // render map) is drawn in its lit diffuse colour.
        const cMaterial* pMaterial = nullptr;
        if (pRenderMap)
        {
            const int32_t block = p->m_uRow * pRenderMap->GetBlocksPerRow() + p->m_uColumn;
            pRenderMap->IsSlotCurrent(block, &p->m_iRenderSlot);
            pMaterial = pRenderMap->GetBlockTexture(block, &p->m_iRenderSlot);
        }
        rs->SetTextureStageState(0, D3DTSS_COLOROP, pMaterial ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
        bool bTaken = false;
        // A buffer is still this patch's own only if its token points back at this member.
        // Otherwise the pool has given it to another holder and a new one is needed.
        if (!p->m_SrcVertexBuffer || p->m_SrcVertexBuffer->GetOwnerToken() != &p->m_SrcVertexBuffer)
        {
            if (!g_pTerrainVertexCache)
                continue;
            VertexBufferToken token = &p->m_SrcVertexBuffer;
            cDXVertexBuffer* buffer = g_pTerrainVertexCache->Allocate(&token);
            if (!buffer)
                continue;
            // Allocate can hand back the token of the previous holder. If that holder still points
            // at this buffer, its pointer is cleared so that it cannot draw from vertices that now
            // belong to another patch.
            if (token && token != &p->m_SrcVertexBuffer && *token == buffer)
                *token = nullptr;
            p->m_SrcVertexBuffer = buffer;
            bTaken = true;
        }
        if (!p->Lock(bTaken))
            continue;
        const bool filled = p->FillVertexBuffer();
        // Unlocked even when the fill failed, so the lock does not stay open; such a patch is then
        // not drawn.
        p->Unlock();
        if (filled && p->DrawWithMaterial(pMaterial))
            sm_Stats.triangles += trianglesPerPatch;
    }
    // The water passes: shallow water, the ocean, the rivers.
    if (sm_bDrawWater)
        m_Water.Render(*this, cTerrainWater::AnimationTime());
    // Puts back wrapping and plain modulation, since the mirrored addressing set above would
    // otherwise carry over to whatever is drawn next.
    rs->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    rs->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    rs->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    rs->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    for (DWORD s = 1; s <= 3; ++s)
    {
        rs->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_DISABLE);
        rs->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    rs->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    TER_CHECK(rs->SetRenderState(D3DRS_FOGENABLE, FALSE));
}

// ---------------------------------------------------------------------------
// Picking

bool cTerrainPatchGrid::PickTile(int32_t x, int32_t y, int32_t& tileX, int32_t& tileY)
{
    // Works on the visible list and screen matrix left by the last UpdateVisibleSet, so nothing
    // can be picked before the first one.
    if (m_iVisibleCount == 0)
        return false;
    const bool bViewport = m_pOwnerMap && m_pOwnerMap->BeginViewport();
    bool hit = false;
    for (int32_t i = 0; i < m_iVisibleCount && !hit; ++i)
    {
        // The projected box is a cheap rejection, so the vertices of a patch are projected only
        // when the point lies inside its box.
        if (!m_ScreenBounds.ContainsPoint(x, y, i))
            continue;
        const int32_t c = m_pVisible[size_t(i)][0], r = m_pVisible[size_t(i)][1];
        const cTerrainPatch* p = GetPatch(c, r);
        if (!m_Picking.ProjectPatch(m_ScreenBounds.m_Matrix, p))
            continue;
        if (m_Picking.FindNearestTriangle(p, x, y, m_iVerticesPerSide))
        {
            // The hit is converted from a place inside the patch to map tile coordinates. On a
            // miss tileX and tileY keep the caller's values.
            int32_t tile[2];
            m_Picking.GetHitTile(tile, m_iTilesPerSide, c, r);
            tileX = tile[0], tileY = tile[1];
            hit = true;
        }
    }
    if (bViewport)
        m_pOwnerMap->EndViewport();
    return hit;
}

// ---------------------------------------------------------------------------
// River block

bool cTerrainPatchGrid::ReadRivers(cByteReader& in, int32_t patchesPerSide)
{
    // Clear empties this record, and Build calls Clear, so a record read before Build would be
    // lost.
    const bool ok = m_DeepWater.Load(in, patchesPerSide);
    // A record without patches (written before the map's water was built) is
    // computed again.
    m_bDeepWaterPresent = ok && !m_DeepWater.m_Patches.empty();
    return ok;
}

bool cTerrainPatchGrid::BuildDeepWaterGeometry(bool bDefaults)
{
    if (!m_pOwnerMap)
        return false;
    sDeepWaterBuildInput in;
    if (!GatherDeepWaterInput(*m_pOwnerMap, in))
        return false;
    if (bDefaults)
        SetDefaultWaterParameters(m_DeepWater);
    // The leading :: selects the free function; without it the name would find this method. The
    // present flag is raised only on success and keeps its old value on failure.
    if (!::BuildDeepWaterGeometry(in, m_DeepWater))
        return false;
    m_bDeepWaterPresent = true;
    return true;
}

void cTerrainPatchGrid::BuildDeepWater()
{
    // Loaded or already computed geometry is kept. Only when there is none is it computed, with
    // the default water parameters.
    if (!m_bDeepWaterPresent)
        BuildDeepWaterGeometry(true);
    if (m_pOwnerMap && m_iPatchCount > 0)
        m_Water.Build(*this, m_DeepWater, *m_pOwnerMap);
}

void cTerrainPatchGrid::WriteRivers(cByteWriter& out, int32_t patchesPerSide) const
{
    m_DeepWater.Save(out, patchesPerSide);
}

#undef TER_CHECK
