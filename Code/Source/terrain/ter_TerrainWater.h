// The water of a terrain patch grid as it is drawn: the shallow water patches laid
// on the ground of shallow tiles, and the deep ocean and river patches made from
// the map's deep water record, with the three passes that draw them after the
// ground (through the water shaders, or fixed-function texture stages).
//
// Shallow water: one quad per tile of a block that uses the shallow layer (7)
// without the deep layer (8), on the terrain patch's own vertices, textured with
// the tile's layer-7 cell of the tile set's atlas (inset by half a texel) and a
// second layer of glint in the patch's coordinates (0..1 over the block). Each
// terrain patch makes and owns its shallow water patch (cTerrainPatch::
// BuildWater) once the grid has been prepared here; the deep water patches are
// kept here, one set per terrain patch.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/d3d/D3DDevice.h"
#include "terrain/ter_DeepWaterPatch.h"
#include "terrain/ter_WaterStates.h"

class cBaseMap;
class cDXVertexBuffer;
class cDeepWaterRecord;
class cMaterial;
class cTerrainPatch;
class cTerrainPatchGrid;
class IRenderStateManager;
class cOceanWaterVS;
class cRiverWaterVS;
class cOceanWaterPS;
class cRiverWaterPS;
class cShallowWaterVS;
class cShallowWaterPS;

// The shallow water vertex: position, normal, atlas and patch coordinates.
constexpr DWORD kShallowWaterFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;  // 530
struct sShallowWaterVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u0, v0;  // atlas
    float u1, v1;  // patch
};
static_assert(sizeof(sShallowWaterVertex) == 40);

// Atlas of the shallow layer: cells per row and column and the texture's size.
struct sShallowAtlas
{
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t texelsWide = 256;
    int32_t texelsHigh = 256;
};

class cShallowWaterPatch
{
public:
    cShallowWaterPatch() = default;
    ~cShallowWaterPatch();
    cShallowWaterPatch(const cShallowWaterPatch&) = delete;
    cShallowWaterPatch& operator=(const cShallowWaterPatch&) = delete;

    // The shallow tiles of block (column, row) of g x g tiles; false when it has none.
    // With bShader the buffer is drawn under the shallow water vertex shader
    // (which reads the same layout) instead of its vertex format.
    bool Build(const cTerrainPatch& patch, const cBaseMap& map, int32_t g, const sShallowAtlas& atlas,
               bool bShader = false);
    // 4 vertices and 6 indices per tile into out (sized by the caller to 4 x tiles).
    void WriteVertices(sShallowWaterVertex* out, uint16_t* indices) const;
    bool Draw();

    int32_t GetTileCount() const { return int32_t(m_Cells.size()); }

private:
    const cTerrainPatch* m_pPatch = nullptr;
    sShallowAtlas m_Atlas;
    std::vector<uint16_t> m_Cells;    // local x low byte, local y high byte
    std::vector<uint16_t> m_Graphic;  // layer-7 graphic of each tile
    std::unique_ptr<cDXVertexBuffer> m_SrcVertexBuffer;
    IDirect3DIndexBuffer8* m_lpIndexBuffer = nullptr;
};

class cTerrainWater
{
public:
    cTerrainWater() = default;
    ~cTerrainWater();
    cTerrainWater(const cTerrainWater&) = delete;
    cTerrainWater& operator=(const cTerrainWater&) = delete;

    void Clear();
    // Before the terrain patches build their shallow water: the water materials
    // of the map, the water shaders (on a device with shaders) and the shallow
    // layer's atlas from the map's tile set.
    void Prepare(const cTerrainPatchGrid& grid, const cBaseMap& map);
    // The deep water patches from the record (n x n terrain patches of the grid).
    void Build(const cTerrainPatchGrid& grid, const cDeepWaterRecord& record, const cBaseMap& map);
    const sShallowAtlas& GetShallowAtlas() const { return m_ShallowAtlas; }
    // Whether the shallow water is drawn through its shader pair.
    bool HasShallowShaders() const { return m_pShallowVS && m_pShallowPS; }

    // The three passes over the grid's visible patches at animation time t.
    void Render(const cTerrainPatchGrid& grid, float t);
    void RenderShallowWater(const cTerrainPatchGrid& grid, float t);
    void RenderOcean(const cTerrainPatchGrid& grid, float t);
    void RenderRivers(const cTerrainPatchGrid& grid, float t);

    // The shallow water of terrain patch n (it belongs to the terrain patch).
    cShallowWaterPatch* GetShallowWaterPatch(int32_t patch) const;
    cDeepOceanPatch* GetDeepOceanPatch(int32_t patch) const;
    int32_t GetDeepRiverPatchCount(int32_t patch) const;
    cDeepRiverPatch* GetDeepRiverPatch(int32_t patch, int32_t k) const;
    bool HasWater() const { return m_bHasWater; }

    struct Stats
    {
        int64_t shallowDraws = 0;
        int64_t oceanDraws = 0;
        int64_t riverDraws = 0;
    };
    Stats m_Stats;

    // Water drawing on or off for the whole program (benchmarks compare both).
    static bool s_bEnabled;
    // The animation time the game's frame uses; a negative value takes the clock.
    static float s_fFixedTime;
    // The clock in seconds as the water moves: it steps with the game's
    // ticks (StepAnimation), so that the water changes in the frames the sun
    // changes in, and the frames between them show the same picture; without
    // ticks (a paused game) it steps by itself every kIdleStepMs.
    static float AnimationTime();
    // The game's tick: the water's clock takes the time now.
    static void StepAnimation();
    static constexpr uint32_t kIdleStepMs = 100;

private:
    struct sPatchWater
    {
        std::unique_ptr<cDeepOceanPatch> ocean;
        std::vector<std::unique_ptr<cDeepRiverPatch>> rivers;
    };
    void LoadMaterials(const cBaseMap& map);

    std::vector<sPatchWater> m_Patches;
    const cTerrainPatchGrid* m_pGrid = nullptr;
    sShallowAtlas m_ShallowAtlas;
    bool m_bHasWater = false;
    cMaterial* m_pOceanMaterial = nullptr;
    cMaterial* m_pRiverMaterial = nullptr;
    cMaterial* m_pShallowMaterial = nullptr;
    sOceanPulseState m_Pulse;
    // The pulse state before the ocean pass at m_fPulseTime (none yet: NaN).
    sOceanPulseState m_PulseBefore;
    float m_fPulseTime = std::numeric_limits<float>::quiet_NaN();
    // The water shaders (one use each, kept for the program), null without shaders.
    cOceanWaterVS* m_pOceanVS = nullptr;
    cRiverWaterVS* m_pRiverVS = nullptr;
    cOceanWaterPS* m_pOceanPS = nullptr;
    cRiverWaterPS* m_pRiverPS = nullptr;
    cShallowWaterVS* m_pShallowVS = nullptr;
    cShallowWaterPS* m_pShallowPS = nullptr;
    int32_t m_iBlendFactorAlpha = -1;  // -1: not asked yet
};
