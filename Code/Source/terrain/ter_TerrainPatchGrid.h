// The terrain patch grid of a map: the map's square tile grid cut into n x n
// patches of 8 x 8 tiles, their visibility tree and visible list, the screen
// picking, the tile rectangle waiting to be rebuilt after an edit, and the
// map's river block.
//
// Shared by all grids: one index buffer of 8 triangle strips (counted uses),
// and a cache of 320 dynamic vertex buffers that the visible patches borrow
// while one grid (the cache's owner) draws.
//
// A usable grid has width = height = 8 n with n in 2..64: Build refuses any
// other request, whatever a map file or the editor passes.
//
// The river block is the map's deep water record (ter_DeepWaterRecord.h): kept
// as it was read and written back from that copy.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/D3DDevice.h"
#include "terrain/ter_DeepWaterRecord.h"
#include "terrain/ter_PatchVisibility.h"
#include "terrain/ter_TerrainPatch.h"
#include "terrain/ter_TerrainPicking.h"
#include "terrain/ter_TerrainWater.h"

class cBaseMap;
class cByteReader;
class cByteWriter;
class cDXVertexBufferPool;
class cTileMap;
class Scene;
class cTileRenderMap;

// Called by the patch grid once it has built its patches.
class IPostTerrainPatchCallback
{
public:
    virtual ~IPostTerrainPatchCallback() = default;
    virtual void PostTerrainPatch() = 0;
};

// Grid flag bits.
enum : uint32_t
{
    TPG_SHOW_AXIS = 0x001,
    TPG_SHOW_CONTROL_GRID = 0x002,
    TPG_SHOW_SURFACE_NORMALS = 0x004,
    TPG_SHOW_BOUNDING_BOXES = 0x008,
    TPG_DIRTY = 0x020,
    TPG_WATER_REBUILD = 0x080,
    TPG_RESEAT_SPRITES = 0x100,
};

constexpr int32_t kMaxPatchesPerSide = 64;
constexpr int32_t kMinPatchesPerSide = 2;
constexpr int32_t kTerrainCacheBuffers = 320;

class cTerrainPatchGrid
{
public:
    cTerrainPatchGrid() = default;
    ~cTerrainPatchGrid();
    cTerrainPatchGrid(const cTerrainPatchGrid&) = delete;
    cTerrainPatchGrid& operator=(const cTerrainPatchGrid&) = delete;

    void SetOwnerMap(cBaseMap* p) { m_pOwnerMap = p; }
    cBaseMap* GetOwnerMap() const { return m_pOwnerMap; }

    // Builds the grid of the owner map; the callback (may be null) runs once
    // the patches hold their vertices. False (nothing drawn) without owner or
    // scene, for a map that is not square, or unless n is a power of two in
    // 2..64 with width = 8 n.
    bool Build(Scene* pScene, int32_t n, cBaseMap* pMap, IPostTerrainPatchCallback* pCallback);
    // Whether the last build got as far as calling its callback.
    bool CallbackRan() const { return m_bCallbackRan; }
    // Frees patches, lists, tree and screen bounds.
    void Clear();

    int32_t GetPatchesPerSide() const { return m_iPatchesPerSide; }
    int32_t GetPatchCount() const { return m_iPatchCount; }
    int32_t GetTilesPerPatchSide() const { return m_iTilesPerSide; }
    cTerrainPatch* GetPatch(int32_t column, int32_t row) const;
    cTerrainPatch* GetPatchAt(int32_t index) const { return m_pPatches[size_t(index)]; }
    cTerrainPatch* GetVisiblePatch(int32_t i) const;
    int32_t GetVisibleCount() const { return m_iVisibleCount; }
    const int32_t* GetVisibleEntry(int32_t i) const { return m_pVisible[size_t(i)]; }
    int32_t GetTrianglesPerPatch() const { return m_iTrianglesPerPatch; }
    bool IsCombatMap() const { return m_bCombatMap; }
    float GetWorldWidth() const { return m_fWorldWidth; }
    float GetWorldDepth() const { return m_fWorldDepth; }

    void SetDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void GetDirtyRect(int32_t r[4]) const
    {
        for (int i = 0; i < 4; ++i)
            r[i] = m_DirtyRect[i];
    }
    void Invalidate();
    void RequestWaterRebuild() { m_uFlags |= TPG_WATER_REBUILD; }
    void UpdateDirtyRect();
    uint32_t GetFlags() const { return m_uFlags; }

    void SetShowAxis() { m_uFlags |= TPG_SHOW_AXIS; }
    void ClearShowAxis() { m_uFlags &= ~TPG_SHOW_AXIS; }
    void SetShowControlGrid() { m_uFlags |= TPG_SHOW_CONTROL_GRID; }
    void ClearShowControlGrid() { m_uFlags &= ~TPG_SHOW_CONTROL_GRID; }
    void SetShowSurfaceNormals() { m_uFlags |= TPG_SHOW_SURFACE_NORMALS; }
    void ClearShowSurfaceNormals() { m_uFlags &= ~TPG_SHOW_SURFACE_NORMALS; }
    void SetShowBoundingBoxes() { m_uFlags |= TPG_SHOW_BOUNDING_BOXES; }
    void ClearShowBoundingBoxes() { m_uFlags &= ~TPG_SHOW_BOUNDING_BOXES; }

    // The frame's terrain; false when the world transform or a debug overlay
    // state cannot be set.
    bool Draw();
    // The tile under the screen point, from the last visible-set update.
    bool PickTile(int32_t x, int32_t y, int32_t& tileX, int32_t& tileY);
    // Every patch whose vertex buffer belongs to the cache forgets it.
    void ReleasePatchBuffers();
    // The walk of the visibility tree with the scene's frustum and the screen
    // projection of the visible patches' boxes.
    void UpdateVisibleSet();

    // Normals and stitching (tile and patch rectangles; see the source).
    void ComputeVertexNormals(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void StitchAllNormals(int32_t n, int32_t g);
    void StitchNormals(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
    void StitchPositions(int32_t c0, int32_t r0, int32_t c1, int32_t r1);
    void ComputePatchBounds();
    void RenderPatches(int32_t trianglesPerPatch);
    // After the ground: with any of the debug display bits the stages draw the
    // diffuse colour untextured, and with TPG_SHOW_AXIS the three axes are
    // drawn at the origin. False when a stage cannot be set.
    bool DrawDebugOverlays();

    cPatchVisibilityTree& GetVisibilityTree() { return m_Tree; }
    cPatchScreenBounds& GetScreenBounds() { return m_ScreenBounds; }
    cViewFrustum& GetFrustum() { return m_Frustum; }

    // The deep water record of a map of n x n patches (the map's width / 8, also
    // when the grid could not be built); a bad or unknown record fails the read and
    // keeps nothing of it.
    bool ReadRivers(cByteReader& in, int32_t patchesPerSide);
    void WriteRivers(cByteWriter& out, int32_t patchesPerSide) const;
    cDeepWaterRecord& GetDeepWater() { return m_DeepWater; }
    int32_t AddRiver() { return m_DeepWater.AddRiver(); }
    bool DeleteRiver(int32_t i) { return m_DeepWater.DeleteRiver(i); }
    bool RemoveRiver(int32_t i) { return DeleteRiver(i); }
    // The water passes draw only while set (the river editor's render flag).
    static inline uint8_t sm_bDrawWater = 1;
    bool SwapRivers(int32_t i, int32_t j) { return m_DeepWater.SwapRivers(i, j); }
    cRiver* GetRiver(int32_t i) { return m_DeepWater.GetRiver(i); }

    // The deep water geometry computed into the record from the owner map's tiles
    // and the record's rivers (with bDefaults the twelve parameters first get their
    // defaults); needs no device. False when the map's size does not fit.
    bool BuildDeepWaterGeometry(bool bDefaults);
    // After a grid build: the geometry when no stored record was read, then the
    // shallow and deep water patches that draw it.
    void BuildDeepWater();
    // Whether the record in the grid came from the map file or a computation.
    bool IsDeepWaterPresent() const { return m_bDeepWaterPresent; }
    cTerrainWater& GetWater() { return m_Water; }
    const cTerrainWater& GetWater() const { return m_Water; }

    // ---- shared by all grids
    // (Re)creates the shared index buffer; with force also when it exists. The
    // lost-device recovery calls it.
    static bool CreateTerrainIndexBuffer(bool bForce);
    static HRESULT CreateSharedIndexBuffers(bool bForce) { return CreateTerrainIndexBuffer(bForce) ? 0 : E_FAIL; }
    // The strip content: for strip r and column c the pair r*9+c, (r+1)*9+c.
    static void WriteStripIndices(uint16_t* out);
    // A patch takes (creating it when missing) and gives back a use.
    static IDirect3DIndexBuffer8* AcquireTerrainIndexBuffer();
    static void ReleaseTerrainIndexBuffer();
    static IDirect3DIndexBuffer8* GetTerrainIndexBuffer() { return sm_gTerrainIndexBuffer; }
    static int32_t GetTerrainIndexBufferUses() { return sm_iTIBUses; }
    static uint32_t sm_gTIBSize;
    // The vertex buffer cache, created at the first build.
    static cDXVertexBufferPool* GetVertexCache();
    static bool CreateTerrainVertexCache();
    static const cTerrainPatchGrid* GetCacheOwner() { return sm_pCacheOwner; }
    // A patch that is deleted hands its borrowed buffer back.
    static void ReturnCachedBuffer(cDXVertexBuffer*& rBuffer);
    // Frees the shared resources (program end).
    static void ReleaseShared();

    struct Stats
    {
        int64_t triangles = 0;
        int64_t drawCalls = 0;
    };
    static Stats sm_Stats;

private:
    // Every patch set up for the grid's sizes and filled from the map; false at
    // the first patch that cannot be set up.
    bool SetUpPatches(const cBaseMap& map, int32_t tilesPerSide);
    void TakeCacheOwnership();
    // The owner's map list's render map while it is set up, else null.
    cTileRenderMap* RenderMap() const;
    void RecomputeWaterFlags();

    float m_fWorldWidth = 0.0f;
    float m_fWorldDepth = 0.0f;
    std::unique_ptr<cTerrainPatch*[]> m_pPatches = std::make_unique<cTerrainPatch*[]>(4096);
    cTileMap* m_pTileMap = nullptr;
    cBaseMap* m_pOwnerMap = nullptr;
    Scene* m_pScene = nullptr;
    bool m_bCombatMap = false;
    bool m_bHasOcean = false;
    bool m_bHasShallowWater = false;
    bool m_bCallbackRan = false;
    int32_t m_iPatchCount = 0;
    int32_t m_iPatchesPerSide = 0;
    int32_t m_iVisibleCount = 0;
    int32_t m_iQuadsPerPatch = 0;
    int32_t m_iTrianglesPerPatch = 0;
    int32_t m_iVerticesPerPatch = 0;
    int32_t m_iVerticesPerSide = 0;
    int32_t m_iTilesPerSide = 0;
    std::unique_ptr<int32_t[][2]> m_pVisible;
    cPatchVisibilityTree m_Tree;
    VertexBuffer m_Picking;
    uint32_t m_uFlags = 0;
    cPatchScreenBounds m_ScreenBounds;
    cViewFrustum m_Frustum;
    int32_t m_DirtyRect[4] = {};
    bool m_bDeepWaterBuilt = false;
    bool m_bDeepWaterPresent = false;
    cTerrainWater m_Water;
    cDeepWaterRecord m_DeepWater;  // the map's deep water record as read or last built

    static IDirect3DIndexBuffer8* sm_gTerrainIndexBuffer;
    static int32_t sm_iTIBUses;
    static cTerrainPatchGrid* sm_pCacheOwner;
};
