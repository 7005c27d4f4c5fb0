// A deep water patch: the ocean (cDeepOceanPatch) or one river (cDeepRiverPatch)
// over one terrain patch; cDeepWaterPatch is their common base.
//
// While the deep water is built it owns the vertex buffer helper its mesh is
// collected in and answers its neighbours' border lookups, so that two patches
// share the positions of their common edge vertices. For drawing it is made from
// its record (ter_DeepWaterRecord.h): a vertex buffer in the fixed-function layout
// (position, black with the vertex's alpha, two coordinate pairs) and, for a
// partial patch, its own triangle list; a full patch (its whole 9 x 9 grid is
// water) draws with the shared strip of all full patches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/D3DDevice.h"
#include "terrain/ter_VertexBufferHelper.h"

class cDXVertexBuffer;
class cDeepRiverPatchTerrainIntersectionData;
class cRiverVertHeap;
struct sDeepWaterPatchRecord;

// The fixed-function deep water vertex: D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2.
constexpr DWORD kDeepWaterFVF = 0x242;
struct sDeepWaterVertex
{
    float x, y, z;
    uint32_t colour;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(sDeepWaterVertex) == 32);

// The vertex layout of the water vertex shaders (see WriteShaderVertices).
struct sDeepWaterShaderLayout
{
    uint32_t vertexSize = 0;  // 0: fixed function
    uint32_t handle = 0;      // the vertex shader
    float f1 = 0, f2 = 0, c0x = 0, c0z = 0, speed = 1;
};

// What the vertex writers need besides the record: the ocean's texture repeat in
// world units and the patch's far corner (first and third component), and the
// shader layout (vertexSize 0: fixed function).
struct sDeepWaterFill
{
    float repeatX = 0, repeatZ = 0, farX = 0, farZ = 0;
    sDeepWaterShaderLayout layout;
};

class cDeepWaterPatch
{
public:
    virtual ~cDeepWaterPatch();
    cDeepWaterPatch(const cDeepWaterPatch&) = delete;
    cDeepWaterPatch& operator=(const cDeepWaterPatch&) = delete;

    // ---- the operations the two kinds answer differently
    // The vertex buffer's data while locked (nested locks are counted); false when
    // there is no buffer or the lock fails.
    virtual bool Lock();
    virtual void Unlock();
    // The river's intersection entries for the edge vertices of the quad pass, null
    // for the ocean; ReleaseIntersectionData deletes what CreateIntersectionData made.
    virtual cDeepRiverPatchTerrainIntersectionData* CreateIntersectionData(cRiverVertHeap* heap, const uint32_t* grid,
                                                                           int32_t verticesPerSide) = 0;
    virtual void ReleaseIntersectionData(cDeepRiverPatchTerrainIntersectionData* pData) = 0;
    // Writes the record's vertices into the locked buffer in the patch's layout.
    virtual void FillVertexBuffer(const sDeepWaterPatchRecord& record, const sDeepWaterFill& fill) = 0;
    virtual bool IsRiver() const = 0;

    cVertexBufferHelper* GetHelper() const { return m_pHelper.get(); }
    // Creates the helper for g + 1 vertices per side (Init) or resets the one there is.
    void ResetVertexBufferHelper(int32_t verticesPerSide, const sDeepWaterNeighbours* neighbours);

    // The vertex in slot d of the edge from (x, y + 1) up, (x, y - 1) down, (x + 1, y)
    // left or (x - 1, y) right; false without a helper or outside the grid (a = g + 1).
    bool FindEdgeVertexFromBelow(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;
    bool FindEdgeVertexFromAbove(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;
    bool FindEdgeVertexFromRight(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;
    bool FindEdgeVertexFromLeft(int32_t a, int32_t x, int32_t y, int32_t d, sWaterPos& pos) const;

    // The shared triangle strip of a patch whose whole (g + 1) x (g + 1) grid is water:
    // rows alternate direction, each turn repeating the last index once;
    // (g + 1) x (2g + 1) - 2 indices.
    static std::vector<uint16_t> BuildStripIndices(int32_t g);

    // ---- drawing
    // The vertices of the record in the fixed-function layout. The ocean repeats its
    // texture every `repeatX` x `repeatZ` world units (its u, v from the position;
    // a vertex on the far side of its patch that lands on 0 takes 1), a river takes
    // the record's u and v. far = the patch's far corner (first and third
    // component); the mean height goes to the water height.
    static void WriteVertices(const sDeepWaterPatchRecord& record, bool river, float repeatX, float repeatZ,
                              float farX, float farZ, sDeepWaterVertex* out, float* meanHeight);
    // The vertices in the layout of the water vertex shaders (ocean 48 bytes, river
    // 52): position, normal (0, 1, 0), 1 - alpha / 255 with the offsets o1, o2 of
    // the slow layer, then the ocean's o3, o4 or the river's u, v and speed, then
    // the colour (alpha; a river's foam in red). The offsets put the patch's first
    // corner (first and third component c0x, c0z) on a whole period of the
    // frequencies f1, f2.
    static void WriteShaderVertices(const sDeepWaterPatchRecord& record, bool river, const sDeepWaterShaderLayout& layout,
                                    uint8_t* out, float* meanHeight);
    // The vertex buffer and (partial patch) index buffer from the record, in the
    // fixed-function layout or (layout.vertexSize > 0) the shader's, written by
    // FillVertexBuffer; false on a device failure (the patch then draws nothing).
    bool CreateBuffers(const sDeepWaterPatchRecord& record, float repeatX, float repeatZ, float farX, float farZ,
                       const sDeepWaterShaderLayout& layout = {});
    // One draw: the shared strip (full) or the own triangle list; false when
    // nothing was drawn.
    bool Render();
    void ReleaseBuffers();

    bool IsFull() const { return m_bFull; }
    // Whether the buffer holds the shader layout.
    bool IsUsingShader() const { return m_bUsingShader; }
    int32_t GetVertexCount() const { return m_NumSrcVerts; }
    int32_t GetIndexCount() const { return m_NumVertexBatchIndices; }
    DWORD GetVertexFormat() const { return m_fvf; }
    uint32_t GetVertexSize() const { return m_fvfSize; }
    float m_fWaterHeight = 0.0f;

    // The shared strip of full patches, made at the first need and released with
    // the last patch.
    static bool CreateSharedIndexBuffer(const std::vector<uint16_t>& indices);
    static IDirect3DIndexBuffer8* GetSharedIndexBuffer() { return m_lpDeepWaterIndexBuffer; }
    static int32_t GetSharedIndexCount() { return m_nNumIndices; }
    static int32_t GetInstanceCount() { return s_iInstances; }

protected:
    cDeepWaterPatch();

    std::unique_ptr<cVertexBufferHelper> m_pHelper;
    std::unique_ptr<cDXVertexBuffer> m_SrcVertexBuffer;
    IDirect3DIndexBuffer8* m_lpIndexBuffer = nullptr;
    bool m_bFull = false;
    bool m_bUsingShader = false;
    int32_t m_NumSrcVerts = 0;
    int32_t m_NumVertexBatchIndices = 0;
    DWORD m_fvf = kDeepWaterFVF;
    uint32_t m_fvfSize = sizeof(sDeepWaterVertex);
    int32_t m_iLockCount = 0;
    uint8_t* m_pLocked = nullptr;

    static IDirect3DIndexBuffer8* m_lpDeepWaterIndexBuffer;
    static int32_t m_nNumIndices;
    static int32_t s_iInstances;
};

// The ocean of a terrain patch: its texture coordinates repeat with the world
// position; it has no intersection entries.
class cDeepOceanPatch final : public cDeepWaterPatch
{
public:
    cDeepOceanPatch() = default;
    cDeepRiverPatchTerrainIntersectionData* CreateIntersectionData(cRiverVertHeap*, const uint32_t*, int32_t) override
    {
        return nullptr;
    }
    void ReleaseIntersectionData(cDeepRiverPatchTerrainIntersectionData*) override {}
    void FillVertexBuffer(const sDeepWaterPatchRecord& record, const sDeepWaterFill& fill) override;
    bool IsRiver() const override { return false; }

    uint8_t* m_pVertexArray = nullptr;  // the locked vertex data while filled
};

// One river over a terrain patch: its u, v and foam come from the river's vertex
// records; the speed drives its texture scrolling.
class cDeepRiverPatch final : public cDeepWaterPatch
{
public:
    explicit cDeepRiverPatch(int32_t riverIndex = 0) : m_iRiverIndex(riverIndex) {}
    cDeepRiverPatchTerrainIntersectionData* CreateIntersectionData(cRiverVertHeap* heap, const uint32_t* grid,
                                                                   int32_t verticesPerSide) override;
    void ReleaseIntersectionData(cDeepRiverPatchTerrainIntersectionData* pData) override;
    void FillVertexBuffer(const sDeepWaterPatchRecord& record, const sDeepWaterFill& fill) override;
    bool IsRiver() const override { return true; }
    // Every u less floor(least u), every v less floor(least v): the coordinates of a
    // patch start within the first repeat.
    static void NormalizeTextureCoordinates(std::vector<float>& u, std::vector<float>& v);

    uint8_t* m_pVertexArray = nullptr;
    int32_t m_iRiverIndex = 0;
    float m_fSpeed = 1.0f;  // the river's speed
};
