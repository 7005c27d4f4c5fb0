/*
 * Merges unanimated rigid model instances into world-space vertex and index buffers, one pair per
 * ground cell, so that a visible cell costs one draw call per material instead of one per mesh.
 * Add queues instances for one frame; Render compares that queue with the one the buffers were
 * made from, calls Build when they differ, culls whole cells and draws the rest by material.
 * Render empties the queue, so instances must be added again each frame. Add and Build do not
 * repeat the checks of CanMerge, so callers must ask it first.
 */
#include "render/cStaticModelBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "terrain/ter_PatchVisibility.h"

namespace
{
struct sModelVertex
{
    float x, y, z, nx, ny, nz, u, v;
};
// The struct is written straight into buffers that are sized and bound with kVertexBytes, so its
// eight floats must come to exactly that stride, 32 bytes.
static_assert(sizeof(sModelVertex) == cModelDrawState::kVertexBytes);

// The cell of a ground position; far-off or undefined positions share the
// outermost cells rather than overflow.
int32_t CellCoordinate(float position)
{
    // Rounds down rather than toward zero, so that positions just below 0 fall in cell -1 and do
    // not share cell 0. The range is tested before the cast because converting an oversized float
    // to int32_t is undefined; a NaN fails every comparison and gives -1000000.
    const float c = std::floor(position / cStaticModelBatch::kCellSize);
    return c >= -1.0e6f && c <= 1.0e6f ? int32_t(c) : (c > 0.0f ? 1000000 : -1000000);
}

// One mesh of one instance, in the order the buffers take them.
struct sPiece
{
    // An index into m_Cells, not a ground coordinate.
    int32_t cell;
    cMaterial* material;
    const cMesh* mesh;
    D3DXMATRIX bone;  // the mesh's world matrix
    int32_t instance;
};
}  // namespace

// Compares the matrix by its bytes, so an unchanged matrix matches even if it holds a NaN. The
// reverse case, 0.0 against -0.0, counts as a difference and costs just a rebuild.
bool cStaticModelBatch::Key::operator==(const Key& o) const
{
    return instance == o.instance && model == o.model && overrideMaterial == o.overrideMaterial &&
           std::memcmp(&world, &o.world, sizeof world) == 0;
}

cStaticModelBatch::~cStaticModelBatch() { ReleaseBuffers(); }

// The vertices are moved to world space once, in Build, so whatever would move them later rules an
// instance out: facing the camera, a parent or animation controls. Each mesh must be rigid because
// Build applies a single bone matrix to it, and materials with a vertex shader are refused because
// Render draws with the fixed format kModelFVF. One unsuitable mesh refuses the whole instance.
bool cStaticModelBatch::CanMerge(const cModelInstance& instance)
{
    const cModel* model = instance.m_pModel;
    if (!model || model->m_bAlwaysFaceCamera || model->m_Meshes.empty() || instance.m_pParent ||
        instance.m_pCurrentControl || instance.m_pControls)
        return false;
    for (const std::unique_ptr<cMesh>& mesh : model->m_Meshes)
    {
        const cMaterial* material = instance.GetMeshMaterial(*mesh);
        if (!mesh->m_bRigid || !mesh->m_pVertexBuffer || !mesh->m_pIndexBuffer ||
            GrannyGetMeshBindingBoneCount(mesh->m_pBinding) <= 0 ||
            GrannyGetMeshVertexCount(mesh->m_pGrannyMesh) <= 0 ||
            (material && (material->m_pVertexShader || material->m_pBoneVertexShader)))
            return false;
    }
    return true;
}

void cStaticModelBatch::Add(cModelInstance* pInstance)
{
    // Copies the model, override material and world matrix as they are now; a later change to any
    // of them makes the next queue differ from m_Built and so triggers a rebuild.
    if (pInstance)
        m_Queued.push_back({pInstance, pInstance->m_pModel, pInstance->m_pOverrideMaterial, pInstance->m_World});
}

void cStaticModelBatch::ReleaseBuffers()
{
    for (Cell& cell : m_Cells)
    {
        if (cell.vertices)
            cell.vertices->Release();
        if (cell.indices)
            cell.indices->Release();
    }
    m_Cells.clear();
    m_Materials.clear();
    m_Built.clear();
    m_bBuilt = false;
}

bool cStaticModelBatch::Build()
{
    std::vector<Key> queued = std::move(m_Queued);
    ReleaseBuffers();
    // Assigned after ReleaseBuffers, which clears m_Built.
    m_Built = std::move(queued);
    m_Queued.clear();
    m_bBuilt = true;
    ++m_iBuilds;
    IDirect3DDevice8* device = DirectXDevice();
    if (!device)
        return false;

    std::map<std::pair<int32_t, int32_t>, int32_t> cellOf;
    std::vector<sPiece> pieces;
    for (int32_t i = 0; i < int32_t(m_Built.size()); ++i)
    {
        cModelInstance& instance = *m_Built[size_t(i)].instance;
        instance.Update();
        const float* bones = GrannyGetWorldPoseComposite4x4Array(instance.m_pWorldPose);
        // An instance without a pose adds no geometry but stays in m_Built, so the same queue
        // still matches next frame.
        if (!bones)
            continue;
        const float* at = instance.GetPosition();
        const auto key = std::make_pair(CellCoordinate(at[0]), CellCoordinate(at[1]));
        // Numbers the cells in order of first appearance: instances at (0,0), (3,1) and (0,0) get
        // cells 0, 1 and 0. All meshes of an instance go to the cell of its position, even where
        // they reach beyond it; the cell's box is taken from the real vertices, so culling allows
        // for that.
        const auto found = cellOf.try_emplace(key, int32_t(cellOf.size())).first;
        for (const std::unique_ptr<cMesh>& mesh : instance.m_pModel->m_Meshes)
        {
            const int32_t bone = GrannyGetMeshBindingToBoneIndices(mesh->m_pBinding)[0];
            sPiece piece{found->second, instance.GetMeshMaterial(*mesh), mesh.get(), {}, i};
            // The pose is an array of 16-float matrices, so bone 2 starts at float 32.
            std::memcpy(&piece.bone, bones + 16 * size_t(bone), sizeof piece.bone);
            pieces.push_back(piece);
        }
    }
    // By cell, then by material as the render lists order them; the
    // instances keep their order within.
    std::stable_sort(pieces.begin(), pieces.end(), [](const sPiece& a, const sPiece& b) {
        if (a.cell != b.cell)
            return a.cell < b.cell;
        return reinterpret_cast<uintptr_t>(a.material) < reinterpret_cast<uintptr_t>(b.material);
    });
    m_Cells.resize(cellOf.size());
    std::vector<uint16_t> meshIndices;
    std::map<const cMaterial*, size_t> materialOf;
    size_t current = 0;
    for (size_t first = 0; first < pieces.size();)
    {
        const int32_t c = pieces[first].cell;
        size_t end = first;
        UINT vertexCount = 0, indexCount = 0;
        // Measures the cell before its buffers are created. A mesh of 24 vertices with groups of 8
        // and 4 triangles adds 24 vertices and 3 * 8 + 3 * 4 = 36 indices, which take 768 and 144
        // bytes.
        for (; end < pieces.size() && pieces[end].cell == c; ++end)
        {
            const granny_mesh* mesh = pieces[end].mesh->m_pGrannyMesh;
            vertexCount += UINT(GrannyGetMeshVertexCount(mesh));
            const granny_tri_material_group* groups = GrannyGetMeshTriangleGroups(mesh);
            for (int32_t g = 0; g < GrannyGetMeshTriangleGroupCount(mesh); ++g)
                indexCount += 3 * UINT(groups[g].TriCount);
        }
        Cell& cell = m_Cells[size_t(c)];
        // Indices are 32 bits wide because the merged meshes of a cell can pass 65,536 vertices
        // together. A cell that fails here gets no ranges and is therefore not drawn, while the
        // other cells go on.
        if (indexCount == 0 ||
            FAILED(device->CreateVertexBuffer(vertexCount * cModelDrawState::kVertexBytes, D3DUSAGE_WRITEONLY,
                                              cModelDrawState::kModelFVF, D3DPOOL_MANAGED, &cell.vertices)) ||
            FAILED(device->CreateIndexBuffer(indexCount * 4, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED,
                                             &cell.indices)))
        {
            first = end;
            continue;
        }
        BYTE* vertexData = nullptr;
        BYTE* indexData = nullptr;
        if (FAILED(cell.vertices->Lock(0, 0, &vertexData, 0)) || !vertexData)
            vertexData = nullptr;
        if (FAILED(cell.indices->Lock(0, 0, &indexData, 0)) || !indexData)
            indexData = nullptr;
        if (vertexData && indexData)
        {
            auto* out = reinterpret_cast<sModelVertex*>(vertexData);
            auto* index = reinterpret_cast<uint32_t*>(indexData);
            UINT base = 0, written = 0;
            // Starts inside out, so the first vertex sets both ends of the box.
            float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
            int32_t lastInstance = -1;
            for (size_t p = first; p < end; ++p)
            {
                const sPiece& piece = pieces[p];
                const granny_mesh* mesh = piece.mesh->m_pGrannyMesh;
                const int32_t count = GrannyGetMeshVertexCount(mesh);
                sModelVertex* v = out + base;
                GrannyCopyMeshVertices(mesh, GrannyPNT332VertexType, v);
                // Into world space as the device would move them with the
                // bone's matrix as the world.
                TransformModelVertices(piece.bone, v, v, count);
                for (int32_t k = 0; k < count; ++k, ++v)
                {
                    const float at[3] = {v->x, v->y, v->z};
                    for (int a = 0; a < 3; ++a)
                        lo[a] = std::min(lo[a], at[a]), hi[a] = std::max(hi[a], at[a]);
                }
                meshIndices.resize(size_t(GrannyGetMeshIndexCount(mesh)));
                GrannyCopyMeshIndices(mesh, 2, meshIndices.data());
                // A new range where the material changes (the pieces are by
                // cell, then by material).
                if (p == first || piece.material != pieces[p - 1].material)
                {
                    // A material keeps one entry in m_Materials across all cells and gains one
                    // range for each cell that uses it.
                    const auto known = materialOf.try_emplace(piece.material, m_Materials.size());
                    if (known.second)
                        m_Materials.push_back({piece.material, {}});
                    current = known.first->second;
                    m_Materials[current].ranges.push_back({c, written, 0, base, 0});
                }
                // Taken only after the push above, which may move the ranges in memory.
                Range& range = m_Materials[current].ranges.back();
                const granny_tri_material_group* groups = GrannyGetMeshTriangleGroups(mesh);
                // Adding base turns a mesh's own indices into positions in the cell's buffer: with
                // base 24, a group with TriFirst 2 and TriCount 1 reads indices 6 to 8, and a
                // value of 5 becomes 29. An index missing from the copied list becomes the mesh's
                // first vertex, so the number written still matches the size counted above.
                for (int32_t g = 0; g < GrannyGetMeshTriangleGroupCount(mesh); ++g)
                    for (int32_t t = 3 * groups[g].TriFirst; t < 3 * (groups[g].TriFirst + groups[g].TriCount); ++t)
                        index[written++] = base + (size_t(t) < meshIndices.size() ? meshIndices[size_t(t)] : 0u);
                // Worked out from the running totals, so the range grows over each further mesh of
                // the same material: two meshes of 12 triangles give 72 / 3 = 24.
                range.triangles = (written - range.firstIndex) / 3;
                base += UINT(count);
                range.vertexCount = base - range.firstVertex;
                if (piece.instance != lastInstance)
                    ++cell.instances, lastInstance = piece.instance;
            }
            cell.vertexCount = base;
            for (int i = 0; i < 8; ++i)
            {
                // Bits 0, 1 and 2 of the corner number pick the high end of x, y and z; corner 5
                // is high x, low y, high z.
                cell.box[i][0] = (i & 1) ? hi[0] : lo[0];
                cell.box[i][1] = (i & 2) ? hi[1] : lo[1];
                cell.box[i][2] = (i & 4) ? hi[2] : lo[2];
            }
        }
        // Each buffer is unlocked on its own, since one lock may have succeeded where the other
        // failed.
        if (vertexData)
            cell.vertices->Unlock();
        if (indexData)
            cell.indices->Unlock();
        first = end;
    }
    // The materials in the order the render lists sort them.
    std::sort(m_Materials.begin(), m_Materials.end(), [](const MaterialRanges& a, const MaterialRanges& b) {
        return reinterpret_cast<uintptr_t>(a.material) < reinterpret_cast<uintptr_t>(b.material);
    });
    return true;
}

int32_t cStaticModelBatch::Render(const D3DXMATRIX& view, const D3DXMATRIX& projection, float clock)
{
    m_iDraws = 0;
    // An empty queue leaves the buffers in place, ready if the same instances are queued again.
    if (m_Queued.empty())
        return 0;
    // The lists are compared element by element, so the same instances in another order also cause
    // a rebuild.
    if (!m_bBuilt || m_Queued != m_Built)
        Build();
    m_Queued.clear();
    // By now m_Built equals this frame's queue, whether or not it was rebuilt. Instances are
    // marked before culling, so those in hidden cells are marked too.
    for (const Key& key : m_Built)
        key.instance->m_iLastRenderedFrame = ModelDrawState().frameCounter;
    IDirect3DDevice8* device = DirectXDevice();
    cRenderStateManager* rs = g_pRenderStateManager;
    if (!device || !rs || m_Cells.empty())
        return 0;
    cViewFrustum frustum;
    frustum.Set(view, projection);
    std::vector<uint8_t> visible(m_Cells.size());
    int32_t drawn = 0;
    for (size_t c = 0; c < m_Cells.size(); ++c)
        if (m_Cells[c].vertices && m_Cells[c].indices && m_Cells[c].vertexCount > 0 &&
            !frustum.IsBoxOutside(m_Cells[c].box))
        {
            visible[c] = 1;
            drawn += m_Cells[c].instances;
        }
    if (drawn == 0)
        return 0;
    // The vertices are already in world space.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    rs->SetTransform(D3DTS_WORLD, &identity);
    // No cell has index -1, so the first range drawn binds its buffers.
    int32_t bound = -1;
    for (const MaterialRanges& material : m_Materials)
    {
        bool applied = false;
        for (const Range& range : material.ranges)
        {
            if (!visible[size_t(range.cell)] || range.triangles == 0)
                continue;
            const Cell& cell = m_Cells[size_t(range.cell)];
            if (range.cell != bound)
            {
                // The base vertex is 0 because Build has already added each mesh's offset to its
                // indices.
                rs->SetIndices(cell.indices, 0);
                rs->SetStreamSource(0, cell.vertices, cModelDrawState::kVertexBytes);
                rs->SetVertexShader(cModelDrawState::kModelFVF);
                bound = range.cell;
            }
            // Applied once per material and only when one of its cells is visible. A null material
            // draws with the state as it stands.
            if (!applied && material.material)
                material.material->Apply(clock, false);
            applied = true;
            DXCALL(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, range.firstVertex, range.vertexCount, range.firstIndex,
                                                range.triangles));
            ++m_iDraws;
        }
    }
    return drawn;
}
