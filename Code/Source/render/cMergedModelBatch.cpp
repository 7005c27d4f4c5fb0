/*
 * Gathers posed rigid meshes and turns them, once a frame, into world-space vertices and indices
 * that are drawn run by run. The order of calls is Begin, then StartRun and Add, then Commit, then
 * DrawRun. Adding only notes pointers and sums upper bounds; Commit culls each piece on the CPU,
 * and only then knows how much buffer space to reserve and fill. The meshes and bone matrices
 * noted must therefore stay valid and unchanged until Commit returns. m_bCommitted links the two
 * halves: while it is false, DrawRun does nothing.
 */
#include "render/cMergedModelBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"

namespace
{
// IsClearlyCulled drops clockwise triangles. With another cull mode in the lists it would drop
// visible ones, so a change there must stop the build.
static_assert(kModelListCullMode == D3DCULL_CW, "the batch leaves out the triangles the lists cull");

// One bit a side, so that the AND of three corners is non-zero only when they share a side:
// left-below (5) and left-above (9) share left (1).
constexpr uint8_t kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8;
constexpr float kSidePixels = 2.0f;           // how far beyond a side a corner must lie
constexpr float kCullOutlineShare = 1.0f / 32;  // of a triangle's outline, in pixels
constexpr float kCullMinimum = 0.05f;           // twice the area in square pixels, at least
// Cannot clash with a written number, since those count up from 0 and stay below the mesh's vertex
// count.
constexpr uint32_t kUnused = ~0u;

// The indices a mesh draws: those of its triangle groups, in group order.
template <class Visit>
void ForEachDrawnIndex(const granny_mesh& mesh, Visit visit)
{
    // A group with TriFirst 10 and TriCount 5 covers indices 30 to 44. Negative values are raised
    // to 0, the end is held to the index count, and an incomplete last triangle is skipped.
    const size_t count = mesh.Indices.size();
    for (const granny_tri_material_group& group : mesh.TriangleGroups)
        for (size_t i = size_t(3) * size_t(std::max(group.TriFirst, 0)),
                    end = std::min(count, size_t(3) * size_t(std::max(group.TriFirst + group.TriCount, 0)));
             i + 3 <= end; i += 3)
            visit(&mesh.Indices[i]);
}

// Whether two vertices of a mesh stand at one point, so that a triangle of
// both covers nothing wherever it is drawn.
bool SamePlace(const uint8_t* vertices, uint32_t i, uint32_t j)
{
    // Only the position, the first three floats, is compared; normals and texture coordinates may
    // differ. Both indices must already be in range, which Cull checks first.
    return i == j || std::memcmp(vertices + size_t(i) * cModelDrawState::kVertexBytes,
                                 vertices + size_t(j) * cModelDrawState::kVertexBytes, 3 * sizeof(float)) == 0;
}

// Whether the device culls the triangle of these corners as clockwise on
// screen, by a clear margin.
template <class Corner>
bool IsClearlyCulled(const Corner& a, const Corner& b, const Corner& c)
{
    // Cull sets x and y to 0 for a corner that is not in front, so an area worked out from it
    // would mean nothing.
    if (!(a.inFront && b.inFront && c.inFront))
        return false;
    // Twice the signed area, y up: clockwise is negative.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area >= 0.0f)
        return false;
    const float outline = std::fabs(b.x - a.x) + std::fabs(b.y - a.y) + std::fabs(c.x - b.x) + std::fabs(c.y - b.y) +
                          std::fabs(a.x - c.x) + std::fabs(a.y - c.y);
    // The margin keeps doubtful slivers for the device to decide. A clockwise right triangle with
    // sides 10 and 0.1 has area -1 and outline 20.2, so the limit is about -0.68 and it is
    // dropped; with sides 10 and 0.05 the area is -0.5 and it stays.
    return area < -(outline * kCullOutlineShare + kCullMinimum);
}
}  // namespace

cMergedModelBatch::~cMergedModelBatch() { ReleaseBuffers(); }

bool cMergedModelBatch::CanMerge(const cModelInstance& instance)
{
    const cModel* model = instance.m_pModel;
    if (!model || model->m_Meshes.empty())
        return false;
    // The first mesh's material is the reference for the others. Null is accepted too, as long as
    // every mesh gives null.
    const cMaterial* material = instance.GetMeshMaterial(*model->m_Meshes[0]);
    if (material && (material->m_pVertexShader || material->m_pBoneVertexShader))
        return false;
    // Add and Cull rely on these checks without repeating them: the bone count because Add reads
    // the first bone index, the vertex type because Cull and SamePlace read raw positions at a
    // fixed stride.
    for (const std::unique_ptr<cMesh>& mesh : model->m_Meshes)
        if (!mesh->m_bRigid || !mesh->m_pVertexBuffer || !mesh->m_pIndexBuffer || !mesh->m_pGrannyMesh ||
            GrannyGetMeshBindingBoneCount(mesh->m_pBinding) <= 0 ||
            GrannyGetMeshVertexType(mesh->m_pGrannyMesh) != GrannyPNT332VertexType ||
            instance.GetMeshMaterial(*mesh) != material)
            return false;
    return true;
}

cMaterial* cMergedModelBatch::MaterialOf(const cModelInstance& instance)
{
    const cModel* model = instance.m_pModel;
    return model && !model->m_Meshes.empty() ? instance.GetMeshMaterial(*model->m_Meshes[0]) : nullptr;
}

void cMergedModelBatch::Begin()
{
    // The GPU buffers and their capacities are left alone, so that the next Commit can use them
    // again.
    m_Pieces.clear();
    m_Runs.clear();
    m_uVertices = m_uIndexBound = m_uUsed = m_uWrittenVertices = m_uWrittenIndices = 0;
    m_iDraws = 0;
    m_bCommitted = false;
}

int32_t cMergedModelBatch::StartRun(cMaterial* pMaterial)
{
    // The ranges stay 0 until Commit fills them in. A run that gets no pieces keeps 0 triangles,
    // and DrawRun then only applies its material.
    m_Runs.push_back({pMaterial, 0, 0, 0, 0});
    return int32_t(m_Runs.size()) - 1;
}

void cMergedModelBatch::Add(const cModelInstance& instance)
{
    if (m_Runs.empty())
        StartRun(MaterialOf(instance));
    // Without a composite array the instance adds nothing, though a run started just above
    // remains.
    const float* bones = GrannyGetWorldPoseComposite4x4Array(instance.m_pWorldPose);
    if (!bones)
        return;
    for (const std::unique_ptr<cMesh>& mesh : instance.m_pModel->m_Meshes)
    {
        const int32_t bone = GrannyGetMeshBindingToBoneIndices(mesh->m_pBinding)[0];
        // Each matrix takes 16 floats, so bone 3 starts at float 48. The pointer leads into the
        // pose itself; nothing is copied until Commit.
        m_Pieces.push_back({mesh->m_pGrannyMesh, bones + 16 * size_t(bone), int32_t(m_Runs.size()) - 1, 0, 0});
        // An upper bound for m_Used: a piece lists each of its mesh vertices at most once.
        m_uVertices += UINT(std::max(mesh->m_pGrannyMesh->VertexCount, 0));
        m_uIndexBound += UINT(mesh->m_pGrannyMesh->Indices.size());
    }
}

void cMergedModelBatch::Cull(Piece& piece, const D3DXMATRIX& viewProjection, const float halfSize[2], UINT base)
{
    const granny_mesh& mesh = *piece.mesh;
    const size_t count = size_t(std::max(mesh.VertexCount, 0));
    D3DXMATRIX bone, m;
    std::memcpy(&bone, piece.matrix, sizeof bone);
    // One product takes a vertex from mesh space through its bone to clip space, so the loop below
    // transforms each vertex once.
    D3DXMatrixMultiply(&m, &bone, &viewProjection);
    m_Screen.resize(count);
    m_Remap.assign(count, kUnused);
    // A corner lies beyond a side when it is further out than the margin,
    // whatever the sign of w.
    const float marginX = kSidePixels / halfSize[0], marginY = kSidePixels / halfSize[1];
    const auto* vertices = static_cast<const uint8_t*>(GrannyGetMeshVertices(&mesh));
    for (size_t k = 0; k < count; ++k)
    {
        float p[3];
        std::memcpy(p, vertices + k * cModelDrawState::kVertexBytes, sizeof p);
        const float x = p[0] * m._11 + p[1] * m._21 + p[2] * m._31 + m._41;
        const float y = p[0] * m._12 + p[1] * m._22 + p[2] * m._32 + m._42;
        const float w = p[0] * m._14 + p[1] * m._24 + p[2] * m._34 + m._44;
        const float aw = std::fabs(w);
        ScreenCorner& corner = m_Screen[k];
        // The test is made before the divide by w. In a view 800 pixels wide marginX is 2 / 400 =
        // 0.005; at w = 10 a corner is beyond the left side when x < -10.05, which is 402 pixels
        // left of the middle.
        corner.sides = uint8_t((x < -w - marginX * aw ? kLeft : 0) | (x > w + marginX * aw ? kRight : 0) |
                               (y < -w - marginY * aw ? kBelow : 0) | (y > w + marginY * aw ? kAbove : 0));
        corner.inFront = w > 0.0f;
        // Avoids a division by zero; corners not in front all land on 0, 0.
        const float toPixels = corner.inFront ? 1.0f / w : 0.0f;
        corner.x = x * toPixels * halfSize[0];
        corner.y = y * toPixels * halfSize[1];
    }
    piece.firstUsed = m_uUsed;
    uint16_t* used = m_Used.data() + m_uUsed;
    uint32_t* index = m_Indices.data() + m_uWrittenIndices;
    uint32_t kept = 0;
    ForEachDrawnIndex(mesh, [&](const uint32_t* t) {
        // Guards the lookups in m_Screen and m_Remap against indices outside the mesh.
        if (t[0] >= count || t[1] >= count || t[2] >= count)
            return;
        const ScreenCorner &a = m_Screen[t[0]], &b = m_Screen[t[1]], &c = m_Screen[t[2]];
        // Equal screen coordinates are only a quick filter before the memory comparison. They
        // prove nothing alone, as corners behind the eye share 0, 0, so SamePlace decides.
        if ((a.sides & b.sides & c.sides) != 0 || IsClearlyCulled(a, b, c) ||
            (a.x == b.x && a.y == b.y && SamePlace(vertices, t[0], t[1])) ||
            (b.x == c.x && b.y == c.y && SamePlace(vertices, t[1], t[2])) ||
            (c.x == a.x && c.y == a.y && SamePlace(vertices, t[2], t[0])))
            return;
        for (int k = 0; k < 3; ++k)
        {
            // A vertex gets its number at first use and keeps it for later triangles. With base
            // 100, triangles (7, 3, 9) and (9, 3, 4) put 7, 3, 9, 4 into m_Used and write indices
            // 100, 101, 102, 102, 101, 103.
            uint32_t& written = m_Remap[t[k]];
            if (written == kUnused)
            {
                written = kept++;
                *used++ = uint16_t(t[k]);
            }
            *index++ = base + written;
        }
    });
    piece.usedCount = kept;
    m_uUsed += kept;
    m_uWrittenIndices = UINT(index - m_Indices.data());
}

bool cMergedModelBatch::Reserve(UINT vertices, UINT indices)
{
    IDirect3DDevice8* device = DirectXDevice();
    if (!device)
        return false;
    if (vertices > m_uVertexCapacity || !m_pVertexBuffer)
    {
        ReleaseAndClear(m_pVertexBuffer);
        // Growing by at least half avoids a new buffer for each small increase: from 1000, a need
        // of 1100 gives 1500 and a need of 2000 gives 2000. The old contents are lost, so this
        // must come before the buffers are filled.
        const UINT capacity = std::max(vertices, m_uVertexCapacity + m_uVertexCapacity / 2);
        if (FAILED(device->CreateVertexBuffer(capacity * cModelDrawState::kVertexBytes,
                                              D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, cModelDrawState::kModelFVF,
                                              D3DPOOL_DEFAULT, &m_pVertexBuffer)))
        {
            m_pVertexBuffer = nullptr;
            // With the capacity at 0 the next call tries again from the size it needs.
            m_uVertexCapacity = 0;
            return false;
        }
        m_uVertexCapacity = capacity;
    }
    if (indices > m_uIndexCapacity || !m_pIndexBuffer)
    {
        ReleaseAndClear(m_pIndexBuffer);
        const UINT capacity = std::max(indices, m_uIndexCapacity + m_uIndexCapacity / 2);
        if (FAILED(device->CreateIndexBuffer(capacity * 4, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX32,
                                             D3DPOOL_DEFAULT, &m_pIndexBuffer)))
        {
            m_pIndexBuffer = nullptr;
            m_uIndexCapacity = 0;
            return false;
        }
        m_uIndexCapacity = capacity;
    }
    return true;
}

bool cMergedModelBatch::Commit(const D3DXMATRIX& viewProjection, const D3DVIEWPORT8& viewport)
{
    // Cleared first, so that every failing return below leaves DrawRun with nothing to draw.
    m_bCommitted = false;
    // Sized for the case that nothing is culled, because Cull writes through raw pointers and
    // cannot grow them.
    m_Indices.resize(m_uIndexBound);
    m_Used.resize(m_uVertices);
    m_uUsed = m_uWrittenIndices = 0;
    // The lower limit of 1 keeps Cull's margins from dividing by zero for an empty viewport.
    const float halfSize[2] = {std::max(float(viewport.Width), 1.0f) * 0.5f,
                               std::max(float(viewport.Height), 1.0f) * 0.5f};
    // What each run keeps, numbered as it is written.
    UINT base = 0;
    int32_t run = -1;
    for (Piece& piece : m_Pieces)
    {
        // Add always uses the last run, so the pieces of a run stand together and a changed number
        // marks the start of the next one.
        if (piece.run != run)
        {
            run = piece.run;
            m_Runs[size_t(run)].firstVertex = base;
            m_Runs[size_t(run)].firstIndex = m_uWrittenIndices;
        }
        Cull(piece, viewProjection, halfSize, base);
        base += piece.usedCount;
        Run& r = m_Runs[size_t(run)];
        // Brought up to date after every piece, so the last piece of the run leaves the final
        // counts.
        r.vertexCount = base - r.firstVertex;
        r.triangles = (m_uWrittenIndices - r.firstIndex) / 3;
    }
    m_uWrittenVertices = base;
    // Runs without triangles only apply their materials.
    m_bCommitted = m_uWrittenIndices == 0;
    if (m_bCommitted)
        return true;
    if (!Reserve(m_uWrittenVertices, m_uWrittenIndices))
        return false;
    // Only the bytes this frame uses are written (and so sent on).
    BYTE* vertexData = nullptr;
    BYTE* indexData = nullptr;
    if (FAILED(m_pVertexBuffer->Lock(0, m_uWrittenVertices * cModelDrawState::kVertexBytes, &vertexData, 0)) ||
        !vertexData)
        return false;
    if (FAILED(m_pIndexBuffer->Lock(0, m_uWrittenIndices * 4, &indexData, 0)) || !indexData)
    {
        // The vertex buffer is already locked here and must not stay so.
        m_pVertexBuffer->Unlock();
        return false;
    }
    std::memcpy(indexData, m_Indices.data(), size_t(m_uWrittenIndices) * 4);
    BYTE* out = vertexData;
    for (const Piece& piece : m_Pieces)
    {
        // A fully culled piece has no entry in m_Used; its firstUsed may even equal the vector's
        // size.
        if (piece.usedCount == 0)
            continue;
        D3DXMATRIX matrix;
        std::memcpy(&matrix, piece.matrix, sizeof matrix);
        TransformModelVertices(matrix, GrannyGetMeshVertices(piece.mesh), out, int32_t(piece.usedCount),
                               &m_Used[piece.firstUsed]);
        // Must advance by the same count as base did above, or the indices would point at another
        // piece's vertices.
        out += size_t(piece.usedCount) * cModelDrawState::kVertexBytes;
    }
    m_pIndexBuffer->Unlock();
    m_pVertexBuffer->Unlock();
    m_bCommitted = true;
    return true;
}

void cMergedModelBatch::DrawRun(int32_t run, float clock)
{
    if (!m_bCommitted || run < 0 || run >= GetRunCount())
        return;
    const Run& r = m_Runs[size_t(run)];
    if (r.triangles == 0)
    {
        if (r.material)
            r.material->Apply(clock, false);
        return;
    }
    cRenderStateManager& rs = *g_pRenderStateManager;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The vertices are already in world space; any other world matrix would move them twice.
    rs.SetTransform(D3DTS_WORLD, &identity);
    // The base vertex is 0 because Cull numbered the indices from the start of the whole buffer.
    rs.SetIndices(m_pIndexBuffer, 0);
    rs.SetStreamSource(0, m_pVertexBuffer, cModelDrawState::kVertexBytes);
    rs.SetVertexShader(cModelDrawState::kModelFVF);
    if (r.material)
        r.material->Apply(clock, false);
    IDirect3DDevice8* device = DirectXDevice();
    if (!device)
        return;
    // firstVertex is the lowest index the run uses. After a first run of 104 vertices and 60
    // triangles, the second has firstVertex 104 and firstIndex 180.
    DXCALL(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.firstVertex, r.vertexCount, r.firstIndex, r.triangles));
    ++m_iDraws;
}

// Buffers in the default pool must be released before a Direct3D 8 device can be reset. Clearing
// m_bCommitted keeps DrawRun from using the null pointers until the next Commit.
void cMergedModelBatch::ReleaseBuffers()
{
    ReleaseAndClear(m_pVertexBuffer);
    ReleaseAndClear(m_pIndexBuffer);
    m_uVertexCapacity = m_uIndexCapacity = 0;
    m_bCommitted = false;
}
