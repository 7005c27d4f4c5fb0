/*
 * Queues model instances, sorts them by material and draws each as a quad facing the camera. Add
 * files an instance under its material's group, found through a small hash table of chained
 * groups; groups and entries live in fixed arrays and are linked by index. Render enlarges the
 * buffers if needed, takes the camera's axes from the view matrix and lets DrawGroup write and
 * draw one group after another, each in its own stretch of the vertex buffer. It then empties the
 * queue, so every frame has to add its instances again before Render.
 */
#include "render/cFacingModelBatch.h"

#include <cstring>

#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cModelManager.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"

namespace {


// The bucket of a material: its address / 64, low 8 bits.
int32_t BucketOf(const cMaterial* material) { return int32_t((reinterpret_cast<uintptr_t>(material) / 64) & 255); }

// The member order has to match kFVF: position, diffuse colour, one texture coordinate pair. The
// assertion keeps the size equal to the stride kVertexBytes.
struct FacingVertex
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(FacingVertex) == 24);

}  // namespace

cFacingModelBatch::cFacingModelBatch()
{
    // Zero is a valid group index, so an empty bucket is marked with -1.
    for (int32_t& b : m_Buckets)
        b = -1;
}

cFacingModelBatch::~cFacingModelBatch() { ReleaseBuffers(); }

D3DCOLOR cFacingModelBatch::Colour(float databaseBrightness, float instanceBrightness)
{
    // 50 × 1 × 2.55 is 127.5, so the level is 127 and the colour 0xFF7F7F7F. The mask wraps larger
    // values instead of clamping them and keeps them out of the alpha byte.
    const uint32_t level = uint32_t(int32_t(databaseBrightness * instanceBrightness * 2.55f)) & 0xFF;
    return 0xFF000000u + level * 0x010101u;
}

// The frame number stored in the instance keeps it from being queued twice in a frame. Once 2048
// entries are queued, further instances are ignored.
void cFacingModelBatch::Add(cModelInstance* pInstance)
{
    cModelDrawState& state = ModelDrawState();
    if (m_iEntryCount >= kMaxEntries || pInstance->m_iLastRenderedFrame == state.frameCounter)
        return;
    pInstance->m_iLastRenderedFrame = state.frameCounter;
    cMaterial* material = pInstance->m_pModel ? pInstance->m_pModel->m_pMaterial : nullptr;
    const int32_t bucket = BucketOf(material);
    // Different materials can share a bucket, so the chain is compared by address. A null material
    // is a key like any other and falls into bucket 0.
    int32_t group = m_Buckets[bucket];
    while (group != -1 && m_Groups[group].material != material)
        group = m_Groups[group].next;
    if (group == -1) {
        if (m_iGroupCount >= kMaxGroups)
            return;
        group = m_iGroupCount++;
        m_Groups[group] = {material, -1, 0, m_Buckets[bucket]};
        m_Buckets[bucket] = group;
    }
    const int32_t entry = m_iEntryCount++;
    // Entries are put at the head of the list: adding A, B, C to a group has them drawn as C, B,
    // A.
    m_Entries[entry] = {pInstance, m_Groups[group].firstEntry};
    m_Groups[group].firstEntry = entry;
    ++m_Groups[group].count;
}

// May be called repeatedly. The queue is kept, and the zero capacity makes the next Render with
// entries create the buffers again.
void cFacingModelBatch::ReleaseBuffers()
{
    if (m_pVertexBuffer)
        m_pVertexBuffer->Release();
    if (m_pIndexBuffer)
        m_pIndexBuffer->Release();
    m_pVertexBuffer = nullptr;
    m_pIndexBuffer = nullptr;
    m_iCapacity = 0;
}

// The capacity is set only at the end, so after a failed creation it stays 0 and a later Render
// tries again.
HRESULT cFacingModelBatch::CreateBuffers(int32_t quads)
{
    ReleaseBuffers();
    IDirect3DDevice8* device = DirectXDevice();
    if (!device)
        return E_FAIL;
    HRESULT hr = device->CreateVertexBuffer(UINT(quads) * 4 * kVertexBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                            kFVF, D3DPOOL_DEFAULT, &m_pVertexBuffer);
    if (FAILED(hr))
        return hr;
    hr = device->CreateIndexBuffer(UINT(quads) * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                   &m_pIndexBuffer);
    if (FAILED(hr)) {
        ReleaseBuffers();
        return hr;
    }
    BYTE* data = nullptr;
    if (SUCCEEDED(m_pIndexBuffer->Lock(0, 0, &data, 0)) && data) {
        uint16_t* index = reinterpret_cast<uint16_t*>(data);
        for (int32_t q = 0; q < quads; ++q) {
            const uint16_t b = uint16_t(4 * q);
            // Two triangles of the same winding share the diagonal between corners 1 and 3. Quad 2
            // starts at vertex 8 and gives 8, 11, 9, 9, 11, 10.
            const uint16_t quad[6] = {b, uint16_t(b + 3), uint16_t(b + 1), uint16_t(b + 1), uint16_t(b + 3),
                                      uint16_t(b + 2)};
            std::memcpy(index + 6 * q, quad, sizeof quad);
        }
        m_pIndexBuffer->Unlock();
    }
    m_iCapacity = quads;
    return D3D_OK;
}

void cFacingModelBatch::Render(const D3DXMATRIX& viewMatrix)
{
    ApplyModelListStates(6);
    if (m_iEntryCount > 0 && m_iCapacity < m_iEntryCount) {
        // Grows in whole steps: 300 entries starting from no buffers lead to 512 quads.
        int32_t capacity = m_iCapacity;
        while (capacity < m_iEntryCount)
            capacity += kCapacityStep;
        CreateBuffers(capacity);
    }
    if (m_iEntryCount > 0 && m_pVertexBuffer && m_pIndexBuffer) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        g_pRenderStateManager->SetTransform(D3DTS_WORLD, &identity);
        // The view matrix's first two columns are the camera's right and up in render order (y, z,
        // x). Taking row 3 first puts them back into game order, in which DrawGroup adds them to
        // the positions.
        m_Right = D3DXVECTOR3(viewMatrix._31, viewMatrix._11, viewMatrix._21);
        m_Up = D3DXVECTOR3(viewMatrix._32, viewMatrix._12, viewMatrix._22);
        g_pRenderStateManager->SetIndices(m_pIndexBuffer, 0);
        g_pRenderStateManager->SetStreamSource(0, m_pVertexBuffer, kVertexBytes);
        int32_t firstQuad = 0;
        for (int32_t bucket = 0; bucket < kBuckets; ++bucket)
            for (int32_t g = m_Buckets[bucket]; g != -1; g = m_Groups[g].next) {
                const Group& group = m_Groups[g];
                if (!group.material || !group.material->m_pVertexShader)
                    g_pRenderStateManager->SetVertexShader(kFVF);
                DrawGroup(group, firstQuad);
                // Advances even if DrawGroup could not lock, so the groups' ranges never overlap.
                // Their sum is the entry count, which the capacity covers.
                firstQuad += group.count;
            }
    }
    // Runs even when nothing could be drawn. Old groups and entries need no clearing, because no
    // bucket leads to them any more.
    m_iGroupCount = 0;
    m_iEntryCount = 0;
    for (int32_t& b : m_Buckets)
        b = -1;
}

void cFacingModelBatch::DrawGroup(const Group& group, int32_t firstQuad)
{
    cModelDrawState& state = ModelDrawState();
    BYTE* data = nullptr;
    // The first group takes fresh memory; later ones promise not to touch what earlier draws may
    // still be reading, which holds because each writes only its own range. After a group of 3
    // quads, the next starts at byte 288.
    const DWORD flags = firstQuad == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
    if (FAILED(m_pVertexBuffer->Lock(UINT(firstQuad) * 4 * kVertexBytes, UINT(group.count) * 4 * kVertexBytes, &data,
                                     flags)) ||
        !data)
        return;
    FacingVertex* out = reinterpret_cast<FacingVertex*>(data);
    const cModel* lastModel = nullptr;
    float lastScale[3] = {0, 0, 0};
    D3DXVECTOR3 corner[4]{};
    for (int32_t e = group.firstEntry; e != -1; e = m_Entries[e].next) {
        const cModelInstance* instance = m_Entries[e].instance;
        const cModel* model = instance->m_pModel;
        ++state.modelsDrawn;
        const float databaseBrightness =
            model && model->m_pDatabaseEntry ? model->m_pDatabaseEntry->brightness : 0.0f;
        const D3DCOLOR colour = Colour(databaseBrightness, instance->m_fBrightness);
        // The corners are computed again only when model or scale differs from the entry before.
        // The zeroed starting corners already fit a null model with scale 0.
        if (model != lastModel || instance->m_fScaleX != lastScale[0] || instance->m_fScaleY != lastScale[1] ||
            instance->m_fScaleZ != lastScale[2]) {
            lastModel = model;
            lastScale[0] = instance->m_fScaleX, lastScale[1] = instance->m_fScaleY, lastScale[2] = instance->m_fScaleZ;
            const D3DXVECTOR3 r = m_Right * instance->m_fScaleX, u = m_Up * instance->m_fScaleY;
            static constexpr float kNoBounds[4] = {0, 0, 0, 0};
            const float* b = model ? model->m_Bounds : kNoBounds;  // minX, minY, maxX, maxY
            // Clockwise from the top left, to match the texture coordinates below. Bounds (-1, 0,
            // 1, 2) at scale 1 give (-1, 2), (1, 2), (1, 0), (-1, 0) along right and up.
            corner[0] = r * b[0] + u * b[3];
            corner[1] = r * b[2] + u * b[3];
            corner[2] = r * b[2] + u * b[1];
            corner[3] = r * b[0] + u * b[1];
        }
        const D3DXVECTOR3 p(instance->m_Position[0] + kOffsetX, instance->m_Position[1] + kOffsetY,
                            instance->m_Position[2] + kOffsetZ);
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            const D3DXVECTOR3 v = p + corner[k];
            // Game order (x, y, z) becomes the render point (y, z, x).
            *out++ = {v.y, v.z, v.x, colour, uv[k][0], uv[k][1]};
        }
    }
    // Direct3D needs the buffer unlocked before the draw. The indices already count from the start
    // of the buffer, so the draw only selects a range: 5 quads after 3 use vertices 12 to 31 and
    // indices from 18.
    m_pVertexBuffer->Unlock();
    if (group.material)
        group.material->Apply(state.modelClock, false);
    if (IDirect3DDevice8* device = DirectXDevice())
        DXCALL(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, UINT(4 * firstQuad), UINT(4 * group.count),
                                            UINT(6 * firstQuad), UINT(2 * group.count)));
}
