/*
 * Builds and draws the water of a terrain patch grid: shallow tiles textured from the tileset, and
 * ocean and river surfaces from the deep water record. Build first runs Prepare for materials,
 * shaders and atlas sizes, then makes the deep patches; the shallow patches hang on the terrain
 * patches and are reached through the grid pointer that Prepare stores. Render draws shallow
 * water, ocean and rivers in that order, for the grid's visible patches only. Each pass uses its
 * vertex and pixel shader when both exist and fixed-function states otherwise. The animation clock
 * moves in steps, so frames between two steps share one time.
 */
#include "terrain/ter_TerrainWater.h"

#include <algorithm>
#include <cstring>

#include "maps/cBaseMap.h"
#include "maps/cTileset.h"
#include "platform/win/WinApi.h"
#include "render/cDXVertexBuffer.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"
#include "render/gfx_BaseGraphics.h"
#include "terrain/ter_DeepWaterBuild.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_TerrainPatchGrid.h"
#include "terrain/ter_WaterShaders.h"

#define TER_CHECK(expr) CheckDXResult((expr), #expr, "ter_Curves", __LINE__)

bool cTerrainWater::s_bEnabled = true;
// A negative value lets the clock run; from 0 upwards AnimationTime returns this value unchanged
// and the water stands still.
float cTerrainWater::s_fFixedTime = -1.0f;

namespace
{
constexpr uint16_t kShallowLayer = 1u << 7;
constexpr uint16_t kDeepLayer = 1u << 8;
constexpr int32_t kWaterMaterialType = 10;


cMaterial* MultiTexture(const char16_t* name, const char16_t* a, const char16_t* b)
{
    if (!g_pMaterialManager)
        return nullptr;
    cMaterial* m = g_pMaterialManager->GetMultiTextureMaterial(name, kWaterMaterialType, a, b, nullptr, nullptr);
    // Multi-texture blending needs a second texture, so a material that came back with only one
    // keeps the blend kind it has.
    if (m && m->m_sTextureCount > 1)
        m->m_iBlendKind = cMaterial::kBlendMultiTexture;
    return m;
}

void ReleaseMaterial(cMaterial*& m)
{
    if (m)
        m->Release();
    m = nullptr;
}
}  // namespace

namespace
{
uint32_t s_uWaterStepMs = 0;
bool s_bWaterStepped = false;
}  // namespace

float cTerrainWater::AnimationTime()
{
    if (s_fFixedTime >= 0.0f)
        return s_fFixedTime;
    const uint32_t now = timeGetTime();
    // Between steps the time of the last step is returned again. The unsigned difference stays
    // right when timeGetTime wraps past 2^32 ms.
    if (!s_bWaterStepped || now - s_uWaterStepMs >= kIdleStepMs)
        StepAnimation();
    // Wrapping at one hour keeps the float small enough for fine time steps: a step at 3725500 ms
    // gives 125.5 s. The animation time jumps back to 0 at each full hour.
    return float(s_uWaterStepMs % 3600000u) / 1000.0f;
}

void cTerrainWater::StepAnimation()
{
    s_uWaterStepMs = timeGetTime();
    s_bWaterStepped = true;
}

// ---------------------------------------------------------------------------
// Shallow water

cShallowWaterPatch::~cShallowWaterPatch()
{
    if (m_lpIndexBuffer)
        m_lpIndexBuffer->Release();
}

// False means only that the patch has no shallow tile. A missing device or a failed buffer call
// still returns true, with the cells collected; Draw then refuses because the vertex buffer was
// not handed over.
bool cShallowWaterPatch::Build(const cTerrainPatch& patch, const cBaseMap& map, int32_t g, const sShallowAtlas& atlas,
                               bool bShader)
{
    m_pPatch = &patch;
    m_Atlas = atlas;
    m_Cells.clear();
    m_Graphic.clear();
    const cTileMap& tiles = map.GetTileMap();
    for (int32_t y = 0; y < g; ++y)
        for (int32_t x = 0; x < g; ++x)
        {
            const cMapTile& t = tiles.GetTile(patch.m_uColumn * g + x, patch.m_uRow * g + y);
            // Deep water wins: a tile that uses both layers gets no shallow quad.
            if ((t.usedLayers & kShallowLayer) && !(t.usedLayers & kDeepLayer))
            {
                // The x goes in the low byte and y in the high byte, so tile (3, 5) is stored as
                // 0x0503; WriteVertices takes it apart the same way.
                m_Cells.push_back(uint16_t(x | y << 8));
                const uint16_t e = t.layerGraphic[7];
                // An entry of 0xFFFF falls back to graphic 0, and bit 15 is masked off elsewhere,
                // so 0x8005 selects graphic 5.
                m_Graphic.push_back(e == 0xFFFF ? 0 : uint16_t(e & 0x7FFF));
            }
        }
    if (m_Cells.empty())
        return false;
    const size_t count = m_Cells.size();
    IDirect3DDevice8* dev = RenderStateDevice();
    if (!dev)
        return true;
    auto vb = std::make_unique<cDXVertexBuffer>();
    if (FAILED(TER_CHECK(vb->initialize(UINT(4 * count), bShader, kShallowWaterFVF, sizeof(sShallowWaterVertex), true,
                                        false, true, nullptr))))
        return true;
    if (FAILED(TER_CHECK(dev->CreateIndexBuffer(UINT(2 * 6 * count), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                D3DPOOL_MANAGED, &m_lpIndexBuffer))))
        return true;
    BYTE* vertices = nullptr;
    BYTE* indices = nullptr;
    if (FAILED(TER_CHECK(vb->lock(&vertices, 0))))
        return true;
    if (FAILED(TER_CHECK(m_lpIndexBuffer->Lock(0, 0, &indices, 0))))
    {
        vb->unlock();
        return true;
    }
    WriteVertices(reinterpret_cast<sShallowWaterVertex*>(vertices), reinterpret_cast<uint16_t*>(indices));
    TER_CHECK(m_lpIndexBuffer->Unlock());
    vb->unlock();
    // The vertex buffer becomes a member only after both buffers are filled and unlocked, since
    // Draw takes its presence as the sign that there is something to draw.
    m_SrcVertexBuffer = std::move(vb);
    return true;
}

void cShallowWaterPatch::WriteVertices(sShallowWaterVertex* out, uint16_t* indices) const
{
    const int32_t columns = std::max(m_Atlas.columns, 1), rows = std::max(m_Atlas.rows, 1);
    const float halfU = 0.5f / float(std::max(m_Atlas.texelsWide, 1));
    const float halfV = 0.5f / float(std::max(m_Atlas.texelsHigh, 1));
    // These signs move each corner half a texel towards the middle of its atlas cell, so that
    // filtering does not pull in the neighbouring graphic. With 4 columns and 256 texels, column 1
    // spans 0.25 + 0.00195 to 0.5 - 0.00195 instead of 0.25 to 0.5.
    const float su[4] = {1, -1, 1, -1}, sv[4] = {1, 1, -1, -1};
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        const int32_t x = m_Cells[i] & 0xFF, y = m_Cells[i] >> 8;
        // Graphics are numbered row by row through the atlas: with 4 columns, graphic 6 is column
        // 2, row 1.
        const int32_t cellColumn = m_Graphic[i] % columns, cellRow = m_Graphic[i] / columns;
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t dx = k & 1, dy = k / 2;
            D3DXVECTOR3 p, n;
            m_pPatch->GetVertexPosition(p, x + dx, y + dy);
            m_pPatch->GetVertexNormal(n, x + dx, y + dy);
            sShallowWaterVertex& v = out[4 * i + size_t(k)];
            v.x = p.x, v.y = p.y, v.z = p.z;
            v.nx = n.x, v.ny = n.y, v.nz = n.z;
            v.u0 = float(cellColumn + dx) / float(columns) + su[k] * halfU;
            v.v0 = float(cellRow + dy) / float(rows) + sv[k] * halfV;
            // The second texture ignores the tile graphic and runs once over 8 tiles, counted from
            // the patch's corner.
            v.u1 = float(x + dx) * 0.125f;
            v.v1 = float(y + dy) * 0.125f;
        }
        const uint16_t b = uint16_t(4 * i);
        // Corners are numbered (0,0), (1,0), (0,1), (1,1), and both triangles keep the same
        // winding. Tiles share no vertices, because neighbours may need different atlas
        // coordinates at the same corner.
        const uint16_t tri[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3),
                                 uint16_t(b + 2)};
        std::memcpy(indices + 6 * i, tri, sizeof tri);
    }
}

bool cShallowWaterPatch::Draw()
{
    if (!m_SrcVertexBuffer || !m_lpIndexBuffer)
        return false;
    return SUCCEEDED(TER_CHECK(m_SrcVertexBuffer->renderIndexed(D3DPT_TRIANGLELIST, m_lpIndexBuffer, 0,
                                                                UINT(2 * m_Cells.size()))));
}

// ---------------------------------------------------------------------------
// The grid's water

cTerrainWater::~cTerrainWater()
{
    Clear();
}

// Drops the deep patches and this object's material references. The shader objects stay, and a
// later Prepare uses them again.
void cTerrainWater::Clear()
{
    m_Patches.clear();
    m_bHasWater = false;
    ReleaseMaterial(m_pOceanMaterial);
    ReleaseMaterial(m_pRiverMaterial);
    ReleaseMaterial(m_pShallowMaterial);
}

// Only missing materials are fetched, so repeated calls hold one reference each. A material
// therefore stays until Clear, even if the map passed in has another tileset.
void cTerrainWater::LoadMaterials(const cBaseMap& map)
{
    if (!m_pOceanMaterial)
        m_pOceanMaterial = MultiTexture(u"_DEEPOCEAN_", u"Graphics\\Enviro\\deep_water_base_darkglassy.tga",
                                        u"Graphics\\Enviro\\deep_water_waves.tga");
    if (!m_pRiverMaterial)
        m_pRiverMaterial = MultiTexture(u"_DEEPRIVER_", u"Graphics\\Enviro\\deep_water_base_darkglassy.tga",
                                        u"Graphics\\Enviro\\deep_water_waves2.tga");
    if (!m_pShallowMaterial && g_pMaterialManager)
        if (cTileset* tileset = map.GetTileset())
            if (cMaterial* layer = tileset->GetTypeTexture(7, 0))
            {
                m_pShallowMaterial = g_pMaterialManager->CombineMaterials(
                    u"_SHALLOWWATER_", kWaterMaterialType, layer, nullptr,
                    u"Graphics\\Enviro\\shallow_water_glint.tga", nullptr);
                if (m_pShallowMaterial && m_pShallowMaterial->m_sTextureCount > 1)
                    m_pShallowMaterial->m_iBlendKind = cMaterial::kBlendMultiTexture;
            }
}

void cTerrainWater::Prepare(const cTerrainPatchGrid& grid, const cBaseMap& map)
{
    m_pGrid = &grid;
    // Must come before the shaders, because the shallow pixel shader is made from the shallow
    // material and is left out while that is null.
    LoadMaterials(map);
    // The shader objects, made once on a device with shaders and kept.
    if (ShadersInUse())
    {
        const float tileWidth = float(map.GetTileSizeX());
        if (!m_pOceanVS)
            m_pOceanVS = GetOceanWaterVS(tileWidth);
        if (!m_pOceanPS)
            m_pOceanPS = GetOceanWaterPS();
        if (!m_pRiverVS)
            m_pRiverVS = GetRiverWaterVS(tileWidth);
        if (!m_pRiverPS)
            m_pRiverPS = GetRiverWaterPS();
        if (!m_pShallowVS)
            m_pShallowVS = GetShallowWaterVS(tileWidth);
        if (!m_pShallowPS && m_pShallowMaterial)
            m_pShallowPS = GetShallowWaterPS(m_pShallowMaterial);
    }
    // Starts from the defaults again so that a map without a tileset does not inherit the last
    // one's sizes. The sizes read below are held at 1 or more, as they serve as divisors for
    // texture coordinates.
    m_ShallowAtlas = sShallowAtlas();
    if (cTileset* tileset = map.GetTileset())
    {
        m_ShallowAtlas.columns = std::max(tileset->GetGraphicColumns(), 1);
        m_ShallowAtlas.rows = std::max(tileset->GetGraphicRows(), 1);
        if (cMaterial* layer = tileset->GetTypeTexture(7, 0))
            if (cTexture* tex = layer->GetTexture(0))
            {
                m_ShallowAtlas.texelsWide = std::max<int32_t>(tex->m_sImageWidth, 1);
                m_ShallowAtlas.texelsHigh = std::max<int32_t>(tex->m_sImageHeight, 1);
            }
    }
}

// Leaves the grid without deep patches unless it is complete, with n * n patches. A record of
// another size is ignored as a whole, since its entries are matched to the patches by index;
// shallow water still counts then.
void cTerrainWater::Build(const cTerrainPatchGrid& grid, const cDeepWaterRecord& record, const cBaseMap& map)
{
    m_Patches.clear();
    m_bHasWater = false;
    const int32_t n = grid.GetPatchesPerSide(), g = grid.GetTilesPerPatchSide();
    if (n <= 0 || grid.GetPatchCount() != n * n)
        return;
    m_Patches.resize(size_t(n) * size_t(n));
    Prepare(grid, map);
    if (m_pOceanVS)
        m_pOceanVS->SetScale(GetWaterParameterInt(record, WP_NUM_OCEAN_SHADER));

    const bool haveRecord = record.m_Patches.size() == size_t(n) * size_t(n);
    const int32_t repeatTiles = std::max(GetWaterParameterInt(record, WP_NUM_OCEAN_NON_SHADER), 1);
    // The repeat length is in tiles until it is multiplied by the tile size: a parameter of 2 with
    // 8 tiles per patch gives 2 * 8 * 0.75 = 12 tiles. The lower limit of 1 on the parameter keeps
    // it above zero.
    const float repeat = float(repeatTiles) * float(g) * 0.75f;
    const float repeatX = repeat * float(map.GetTileSizeY()), repeatZ = repeat * float(map.GetTileSizeX());
    for (int32_t i = 0; i < n * n; ++i)
    {
        const cTerrainPatch* patch = grid.GetPatchAt(i);
        sPatchWater& w = m_Patches[size_t(i)];
        if (!haveRecord)
            continue;
        D3DXVECTOR3 c0, c1;
        patch->GetVertexPosition(c0, 0, 0);
        patch->GetVertexPosition(c1, g, g);
        const float midX = 0.5f * (c0.x + c1.x), midZ = 0.5f * (c0.z + c1.z);
        const sTerrainPatchDeepWater& rec = record.m_Patches[size_t(i)];
        // The shader layouts take their frequencies from the ocean vertex shader.
        sDeepWaterShaderLayout oceanLayout, riverLayout;
        // Without an ocean vertex shader both layouts keep their defaults, the river's too, as it
        // borrows the ocean's two frequencies.
        if (m_pOceanVS)
        {
            oceanLayout = {cOceanWaterVS::kVertexSize, m_pOceanVS->Handle(), m_pOceanVS->GetFirstFrequency(),
                           m_pOceanVS->GetSecondFrequency(), c0.x, c0.z, 1.0f};
            if (m_pRiverVS)
                riverLayout = {cRiverWaterVS::kVertexSize, m_pRiverVS->Handle(), oceanLayout.f1, oceanLayout.f2,
                               c0.x, c0.z, 1.0f};
        }
        if (rec.hasOcean)
        {
            w.ocean = std::make_unique<cDeepOceanPatch>();
            w.ocean->CreateBuffers(rec.ocean, repeatX, repeatZ, midX, midZ, oceanLayout);
        }
        for (const sRiverPatchRecord& rp : rec.rivers)
        {
            auto p = std::make_unique<cDeepRiverPatch>(int32_t(rp.river));
            // The river number comes from the record, so it is checked before it indexes the river
            // array; a number out of range gets speed 1.
            p->m_fSpeed = rp.river < uint32_t(cDeepWaterRecord::kMaxRivers) ? record.m_Rivers[rp.river].m_fSpeed : 1.0f;
            p->CreateBuffers(rp.patch, 0.0f, 0.0f, midX, midZ, riverLayout);
            w.rivers.push_back(std::move(p));
        }
        m_bHasWater = m_bHasWater || w.ocean || !w.rivers.empty();
    }
    // A separate pass, because the loop above skips its patches when no matching record exists,
    // and a map with only shallow water must still be drawn.
    for (int32_t i = 0; i < n * n; ++i)
        m_bHasWater = m_bHasWater || GetShallowWaterPatch(i);
}

cShallowWaterPatch* cTerrainWater::GetShallowWaterPatch(int32_t patch) const
{
    if (!m_pGrid || patch < 0 || patch >= m_pGrid->GetPatchCount())
        return nullptr;
    const cTerrainPatch* pPatch = m_pGrid->GetPatchAt(patch);
    return pPatch ? pPatch->GetShallowWaterPatch() : nullptr;
}

cDeepOceanPatch* cTerrainWater::GetDeepOceanPatch(int32_t patch) const
{
    return patch >= 0 && size_t(patch) < m_Patches.size() ? m_Patches[size_t(patch)].ocean.get() : nullptr;
}

int32_t cTerrainWater::GetDeepRiverPatchCount(int32_t patch) const
{
    return patch >= 0 && size_t(patch) < m_Patches.size() ? int32_t(m_Patches[size_t(patch)].rivers.size()) : 0;
}

cDeepRiverPatch* cTerrainWater::GetDeepRiverPatch(int32_t patch, int32_t k) const
{
    // The count is 0 for a patch index out of range, so this one test guards both indices.
    if (k < 0 || k >= GetDeepRiverPatchCount(patch))
        return nullptr;
    return m_Patches[size_t(patch)].rivers[size_t(k)].get();
}

void cTerrainWater::Render(const cTerrainPatchGrid& grid, float t)
{
    if (!s_bEnabled || !m_bHasWater || !g_pRenderStateManager)
        return;
    // Shallow water is drawn with the caller's lighting, the deep passes with lighting off. The
    // caller's value is put back at the end, while alpha blending is left off whatever it was
    // before.
    DWORD lighting = FALSE;
    g_pRenderStateManager->GetRenderState(D3DRS_LIGHTING, &lighting);
    RenderShallowWater(grid, t);
    g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, FALSE);
    RenderOcean(grid, t);
    RenderRivers(grid, t);
    g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, lighting);
}

namespace
{
template <typename F>
void ForVisible(const cTerrainPatchGrid& grid, F f)
{
    const int32_t n = grid.GetPatchesPerSide();
    for (int32_t i = 0; i < grid.GetVisibleCount(); ++i)
    {
        const int32_t* e = grid.GetVisibleEntry(i);
        // An entry is a column and a row, and patches are stored row by row: with n = 16, entry
        // (3, 2) is patch 35. Entries outside the grid are passed over.
        if (e[0] >= 0 && e[1] >= 0 && e[0] < n && e[1] < n)
            f(e[1] * n + e[0]);
    }
}

template <typename F>
bool AnyVisible(const cTerrainPatchGrid& grid, F has)
{
    bool any = false;
    ForVisible(grid, [&](int32_t i) { any = any || has(i); });
    return any;
}
}  // namespace

void cTerrainWater::RenderShallowWater(const cTerrainPatchGrid& grid, float t)
{
    // Leaving here, before any state is touched, spares the whole setup when no visible patch has
    // shallow water.
    if (!AnyVisible(grid, [&](int32_t i) { return GetShallowWaterPatch(i) != nullptr; }))
        return;
    cRenderStateManager& rs = *g_pRenderStateManager;
    const bool shaders = m_pShallowVS && m_pShallowPS;
    if (shaders)
    {
        m_pShallowVS->Apply(t);
        m_pShallowPS->Apply(t);
    }
    else
        SetShallowWaterFixedStates(rs, 0.0f, false, m_pShallowMaterial);
    ForVisible(grid, [&](int32_t i) {
        if (cShallowWaterPatch* p = GetShallowWaterPatch(i); p && p->Draw())
            ++m_Stats.shallowDraws;
    });
    if (shaders)
    {
        m_pShallowVS->Deactivate();
        m_pShallowPS->Deactivate();
    }
    // Runs after both paths, unlike the ocean and river passes, which reset their states only
    // after fixed-function drawing.
    ResetShallowWaterStates(rs);
}

void cTerrainWater::RenderOcean(const cTerrainPatchGrid& grid, float t)
{
    if (!AnyVisible(grid, [&](int32_t i) { return GetDeepOceanPatch(i) != nullptr; }))
        return;
    cRenderStateManager& rs = *g_pRenderStateManager;
    // Negative means not asked yet. The device is queried once and the answer kept as 1 or 0; a
    // missing device or failed query counts as 0.
    if (m_iBlendFactorAlpha < 0)
    {
        D3DCAPS8 caps{};
        IDirect3DDevice8* dev = RenderStateDevice();
        m_iBlendFactorAlpha = dev && SUCCEEDED(dev->GetDeviceCaps(&caps)) &&
                                      (caps.TextureOpCaps & D3DTEXOPCAPS_BLENDFACTORALPHA)
                                  ? 1
                                  : 0;
    }
    const bool shaders = m_pOceanVS && m_pOceanPS;
    if (shaders)
    {
        m_pOceanVS->Apply(t);
        m_pOceanPS->Apply(t);
    }
    else
    {
        // The pulse moves on with the water's clock, not with the frames: a
        // frame at the time of the one before (between two ticks, or the same
        // frame drawn again) starts from the same pulse state and so sets the
        // same states.
        if (t != m_fPulseTime)
        {
            // Keeps the state from before this time's advance, so that a repeated frame can return
            // to it. The exact float comparison works with AnimationTime, which repeats the
            // identical value between steps.
            m_PulseBefore = m_Pulse;
            m_fPulseTime = t;
        }
        else
            m_Pulse = m_PulseBefore;
        SetOceanFixedStates(rs, m_Pulse, t, false, m_pOceanMaterial, m_iBlendFactorAlpha == 1);
    }
    ForVisible(grid, [&](int32_t i) {
        cDeepOceanPatch* p = GetDeepOceanPatch(i);
        // A patch is drawn only if its vertices were laid out for the path this pass has chosen,
        // because shader and fixed-function drawing expect different layouts.
        if (p && p->IsUsingShader() == shaders && p->Render())
            ++m_Stats.oceanDraws;
    });
    if (shaders)
    {
        m_pOceanVS->Deactivate();
        m_pOceanPS->Deactivate();
    }
    else
        ResetDeepWaterStates(rs);
}

void cTerrainWater::RenderRivers(const cTerrainPatchGrid& grid, float t)
{
    if (!AnyVisible(grid, [&](int32_t i) { return GetDeepRiverPatchCount(i) > 0; }))
        return;
    cRenderStateManager& rs = *g_pRenderStateManager;
    const bool shaders = m_pRiverVS && m_pRiverPS;
    if (shaders)
    {
        m_pRiverVS->Apply(t);
        m_pRiverPS->Apply(t);
    }
    else
        SetRiverFixedStates(rs, t, false, m_pRiverMaterial);
    ForVisible(grid, [&](int32_t i) {
        for (int32_t k = 0; k < GetDeepRiverPatchCount(i); ++k)
        {
            cDeepRiverPatch* p = GetDeepRiverPatch(i, k);
            // Speed belongs to the single river, so it is set again before each patch, after the
            // states shared by the pass. The second speed is 0.8 of the first: a river of speed 2
            // passes 2 and 1.6.
            RiverSegmentCallback(rs, t, p->m_fSpeed, 0.8f * p->m_fSpeed, shaders);
            if (p->IsUsingShader() == shaders && p->Render())
                ++m_Stats.riverDraws;
        }
    });
    if (shaders)
    {
        m_pRiverVS->Deactivate();
        m_pRiverPS->Deactivate();
    }
    else
        ResetDeepWaterStates(rs);
}

#undef TER_CHECK
