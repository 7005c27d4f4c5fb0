// The still-model batch: model instances that do not move or play an
// animation (the kingdom map's trees, buildings and border posts) drawn
// merged, in few draws, as render list 0 would draw them one by one.
//
// Their rigid meshes are moved into world space once and written into one
// vertex and index buffer per square cell of the ground (kCellSize world
// units a side, by the instance's position), one index range per material.
// A frame draws only the cells whose bounding box lies in the view frustum,
// a material at a time (materials in the order of their addresses, as the
// render lists sort them), with the world transform set to identity.
//
// The buffers are kept while every frame queues the same instances, in the
// same order, with the same models, override materials and world matrices;
// any difference builds them again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/D3DDevice.h"
#include "platform/d3d/D3DXMath.h"

class cMaterial;
class cModel;
class cModelInstance;

class cStaticModelBatch
{
public:
    static constexpr float kCellSize = 24.0f;

    cStaticModelBatch() = default;
    ~cStaticModelBatch();
    cStaticModelBatch(const cStaticModelBatch&) = delete;
    cStaticModelBatch& operator=(const cStaticModelBatch&) = delete;

    // Whether the instance can be merged: a model that does not face the
    // camera, no attachment to a bone, no animation ever added, and only rigid
    // meshes with their buffers whose materials draw without a vertex shader.
    static bool CanMerge(const cModelInstance& instance);
    // Queues the instance for this frame (a mergeable one, see CanMerge).
    void Add(cModelInstance* pInstance);
    // Draws this frame's instances (the list states of list 0 applied) and
    // empties the queue; answers how many instances stood in drawn cells.
    int32_t Render(const D3DXMATRIX& view, const D3DXMATRIX& projection, float clock);
    // Frees the merged buffers (they are built again when next drawn).
    void ReleaseBuffers();

    int32_t GetQueuedCount() const { return int32_t(m_Queued.size()); }
    int32_t GetCellCount() const { return int32_t(m_Cells.size()); }
    // Draw calls of the last Render.
    int32_t GetDrawCount() const { return m_iDraws; }
    // How often the buffers were built (a statistic for tests).
    int32_t GetBuildCount() const { return m_iBuilds; }

private:
    struct Key
    {
        cModelInstance* instance;
        const cModel* model;
        const cMaterial* overrideMaterial;
        D3DXMATRIX world;
        bool operator==(const Key& o) const;
    };
    struct Range
    {
        int32_t cell;
        UINT firstIndex;
        UINT triangles;
        UINT firstVertex;  // the vertices its indices name
        UINT vertexCount;
    };
    struct MaterialRanges
    {
        cMaterial* material;
        std::vector<Range> ranges;  // by cell
    };
    struct Cell
    {
        IDirect3DVertexBuffer8* vertices = nullptr;
        IDirect3DIndexBuffer8* indices = nullptr;
        UINT vertexCount = 0;
        int32_t instances = 0;
        float box[8][3] = {};
    };

    bool Build();

    std::vector<Key> m_Queued;
    std::vector<Key> m_Built;
    std::vector<Cell> m_Cells;
    std::vector<MaterialRanges> m_Materials;
    bool m_bBuilt = false;
    int32_t m_iDraws = 0;
    int32_t m_iBuilds = 0;
};
