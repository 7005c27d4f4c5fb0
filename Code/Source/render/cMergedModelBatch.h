// The merged batch: model instances that move and play animations (the
// kingdom map's figures with their weapons, pennants, shadows and rings)
// drawn merged, each frame anew, with one draw call where the render lists
// would draw every mesh of every instance on its own.
//
// The Granny system gives it runs: instances queued to be merged that stand
// next to each other in a sorted render list and draw with one material. A
// run's instances are posed, their rigid meshes moved into world space by
// their bones' composite matrices (normals by the inverse transpose, as the
// device moves them) and written one after another, in the list's order, into
// one dynamic vertex buffer and one 32-bit index buffer for the whole frame.
// All runs are written before the first of them is drawn, so that the
// buffers change once a frame. Each run is then drawn in its place in its
// list: the world transform identity, the material applied, one draw.
//
// Triangles the device would not draw are left out before they reach it,
// and so are the vertices only they use: those that the render lists' cull
// mode culls (clockwise on screen) by a clear margin (1/32 of the
// triangle's outline in pixels, more than the rasteriser's snapping can
// turn), with every corner in front of the eye; those whose corners all lie
// more than two pixels beyond one side of the view; and those with two
// corners at one point. What is drawn is what the device would have drawn,
// in the same order.
//
// The buffers grow as a frame needs (by halves) and stay; a lost device
// releases them and the next frame creates them again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/D3DDevice.h"
#include "platform/d3d/D3DXMath.h"

class cMaterial;
class cModelInstance;
struct granny_mesh;

class cMergedModelBatch
{
public:
    cMergedModelBatch() = default;
    ~cMergedModelBatch();
    cMergedModelBatch(const cMergedModelBatch&) = delete;
    cMergedModelBatch& operator=(const cMergedModelBatch&) = delete;

    // Whether the instance can be merged: a model with meshes, every one of
    // them rigid with its buffers and a bone, in the model vertex format, all
    // drawn with one material (the override material, else the meshes' own)
    // that draws without a vertex shader.
    static bool CanMerge(const cModelInstance& instance);
    // The material a mergeable instance draws with.
    static cMaterial* MaterialOf(const cModelInstance& instance);

    // Forgets the runs of the frame before.
    void Begin();
    // A new run of the material; the instances added next belong to it.
    // Answers the run's index.
    int32_t StartRun(cMaterial* pMaterial);
    // The meshes of a posed, mergeable instance at the end of the current run
    // (one is started for its material when there is none).
    void Add(const cModelInstance& instance);
    // Writes every run into the buffers (created or grown as needed), left
    // out what the view (world to clip space) and viewport would not show.
    // False without a device or when the buffers cannot be had: then no run
    // can be drawn.
    bool Commit(const D3DXMATRIX& viewProjection, const D3DVIEWPORT8& viewport);
    // Draws one run of the committed frame.
    void DrawRun(int32_t run, float clock);
    // Frees the buffers (created again when next needed).
    void ReleaseBuffers();

    int32_t GetRunCount() const { return int32_t(m_Runs.size()); }
    // The vertices and triangles written (after culling) and the draw calls
    // of the current frame.
    int32_t GetVertexCount() const { return int32_t(m_uWrittenVertices); }
    int32_t GetTriangleCount() const { return int32_t(m_uWrittenIndices / 3); }
    int32_t GetDrawCount() const { return m_iDraws; }
    IDirect3DVertexBuffer8* GetVertexBuffer() const { return m_pVertexBuffer; }
    IDirect3DIndexBuffer8* GetIndexBuffer() const { return m_pIndexBuffer; }

private:
    struct Piece
    {
        const granny_mesh* mesh;
        const float* matrix;  // the composite matrix of its bone, valid through the frame
        int32_t run;
        UINT firstUsed, usedCount;  // its vertices in m_Used
    };
    struct Run
    {
        cMaterial* material;
        UINT firstVertex, vertexCount;
        UINT firstIndex, triangles;
    };

    bool Reserve(UINT vertices, UINT indices);
    // The piece's kept triangles into m_Indices (numbered from base, in the
    // order of m_Used) and the vertices they use onto m_Used.
    void Cull(Piece& piece, const D3DXMATRIX& viewProjection, const float halfSize[2], UINT base);

    std::vector<Piece> m_Pieces;
    std::vector<Run> m_Runs;
    std::vector<uint32_t> m_Indices;   // this frame's, as written (room for all)
    std::vector<uint16_t> m_Used;      // the mesh vertices each piece keeps, in the order written
    struct ScreenCorner
    {
        float x, y;       // pixels from the middle of the view, y up
        uint8_t sides;    // the sides of the view it lies beyond
        bool inFront;     // before the eye (w > 0)
    };
    std::vector<ScreenCorner> m_Screen;  // scratch: a piece's vertices on screen
    std::vector<uint32_t> m_Remap;       // scratch: a mesh vertex's written number
    UINT m_uVertices = 0;              // before culling
    UINT m_uIndexBound = 0;            // the indices of every piece's mesh
    UINT m_uUsed = 0;                  // of m_Used
    UINT m_uWrittenVertices = 0;
    UINT m_uWrittenIndices = 0;
    int32_t m_iDraws = 0;
    bool m_bCommitted = false;
    IDirect3DVertexBuffer8* m_pVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* m_pIndexBuffer = nullptr;
    UINT m_uVertexCapacity = 0;
    UINT m_uIndexCapacity = 0;
};
