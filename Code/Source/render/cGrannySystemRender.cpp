// The render lists of the Granny system, the per-frame drawing of model
// instances with their three skinning paths, and the ring buffers that
// receive CPU-skinned vertices.
#include <algorithm>
#include <cstring>

#include "render/DirectXInfo.h"
#include "render/cFacingModelBatch.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cMergedModelBatch.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"
#include "render/cStaticModelBatch.h"
#include "render/gfx_BaseGraphics.h"

namespace {

// The one draw state of the renderer. ModelDrawState hands it out by reference, so whoever asks
// for it reads and changes the live clock, counters, ring position and last bound buffers.
cModelDrawState s_DrawState;

struct ListPreset
{
    // A preset with setZFunc false leaves zFunc unused, so the depth comparison of the list before
    // it stays in force.
    DWORD lighting, zEnable, zWrite, zFunc, alphaBlend, srcBlend, destBlend, alphaTest, alphaFunc, alphaRef;
    bool setZFunc;
};
constexpr ListPreset kOpaque{TRUE, TRUE, TRUE, D3DCMP_LESSEQUAL, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE,
                             D3DCMP_GREATER, 0, true};
// With depth test and depth write off, these models are painted over whatever is there, in queue
// order within a material. The alpha test drops faint pixels: alpha 31 is rejected, 32 is drawn.
constexpr ListPreset kOverlay{TRUE, FALSE, FALSE, 0, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE,
                              D3DCMP_GREATER, 31, false};
constexpr ListPreset kUnlit{FALSE, TRUE, TRUE, D3DCMP_LESSEQUAL, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                            TRUE, D3DCMP_GREATER, 31, true};
constexpr ListPreset kBlended{TRUE, TRUE, TRUE, D3DCMP_LESSEQUAL, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                              TRUE, D3DCMP_GREATER, 31, true};
// Lists 0..9.
const ListPreset* const kListPresets[10] = {&kOpaque, &kOverlay, &kOpaque, &kOverlay, &kOpaque,
                                            &kOpaque, &kUnlit,   &kBlended, &kBlended, &kOverlay};


// The sort key of an instance: its override material, else its model's first
// mesh's material.
const cMaterial* SortKey(const cModelInstance* instance)
{
    // The same choice as in DrawMeshes, so instances that draw with one material sort together.
    // For a model of several meshes the first one speaks for all.
    if (instance->m_pOverrideMaterial)
        return instance->m_pOverrideMaterial;
    const cModel* model = instance->m_pModel;
    return model && !model->m_Meshes.empty() ? model->m_Meshes[0]->m_pMaterial : nullptr;
}

}  // namespace

cModelDrawState& ModelDrawState() { return s_DrawState; }

// Turns the angles into radians (90 degrees become about 1.571) and builds the matching rotation.
// With row vectors the left factor acts first, so the negated pitch about Y comes before the yaw
// about Z.
void SetBillboardAngles(float pitchDegrees, float yawDegrees)
{
    s_DrawState.billboardPitch = pitchDegrees * (D3DX_PI / 180.0f);
    s_DrawState.billboardYaw = yawDegrees * (D3DX_PI / 180.0f);
    D3DXMATRIX ry, rz;
    D3DXMatrixRotationY(&ry, -s_DrawState.billboardPitch);
    D3DXMatrixRotationZ(&rz, s_DrawState.billboardYaw);
    s_DrawState.billboardMatrix = ry * rz;
}

void ResetModelCounters()
{
    s_DrawState.modelsQueued = 0;
    s_DrawState.modelsDrawn = 0;
}

// Reserves a stretch of the current ring and moves to the other ring when it does not fit. An
// exact fit counts as too big: with 100 vertices left, 99 stay and 100 switch. The count must be
// below kRingVertices, since a fresh ring is not checked again.
cDXVertexBuffer* AllocateRingVertices(int32_t count, int32_t* firstVertex)
{
    cModelDrawState& state = s_DrawState;
    if (state.ringPosition + count >= cModelDrawState::kRingVertices) {
        state.ringIndex = (state.ringIndex + 1) % 2;
        state.ringPosition = 0;
    }
    *firstVertex = state.ringPosition;
    state.ringPosition += count;
    return &state.rings[state.ringIndex];
}

// The index is not checked, so it must lie in 0..9. States go through the render-state manager,
// and each list sets nearly the full group because its neighbour may have changed any of them.
void ApplyModelListStates(int32_t list)
{
    const ListPreset& p = *kListPresets[list];
    cRenderStateManager& rs = *g_pRenderStateManager;
    rs.SetRenderState(D3DRS_CULLMODE, kModelListCullMode);
    rs.SetRenderState(D3DRS_ZBIAS, 1);
    rs.SetRenderState(D3DRS_LIGHTING, p.lighting);
    rs.SetRenderState(D3DRS_ZENABLE, p.zEnable);
    rs.SetRenderState(D3DRS_ZWRITEENABLE, p.zWrite);
    if (p.setZFunc)
        rs.SetRenderState(D3DRS_ZFUNC, p.zFunc);
    rs.SetRenderState(D3DRS_ALPHABLENDENABLE, p.alphaBlend);
    rs.SetRenderState(D3DRS_SRCBLEND, p.srcBlend);
    rs.SetRenderState(D3DRS_DESTBLEND, p.destBlend);
    rs.SetRenderState(D3DRS_ALPHATESTENABLE, p.alphaTest);
    rs.SetRenderState(D3DRS_ALPHAFUNC, p.alphaFunc);
    rs.SetRenderState(D3DRS_ALPHAREF, p.alphaRef);
}

// Copies count vertices of eight floats (position, normal, texture coordinates) through m. With
// pick, output k comes from source vertex pick[k]; without it, from vertex k. Texture coordinates
// pass unchanged.
void TransformModelVertices(const D3DXMATRIX& m, const void* source, void* dest, int32_t count, const uint16_t* pick)
{
    D3DXMATRIX inverse;
    // A matrix that cannot be inverted, such as one with a zero scale, leaves the normals as they
    // were instead of using undefined values.
    if (!D3DXMatrixInverse(&inverse, nullptr, &m))
        D3DXMatrixIdentity(&inverse);
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(dest);
    for (int32_t k = 0; k < count; ++k, to += cModelDrawState::kVertexBytes) {
        float v[8];
        std::memcpy(v, from + size_t(pick ? pick[k] : k) * cModelDrawState::kVertexBytes, sizeof v);
        const float x = v[0], y = v[1], z = v[2], nx = v[3], ny = v[4], nz = v[5];
        v[0] = x * m._11 + y * m._21 + z * m._31 + m._41;
        v[1] = x * m._12 + y * m._22 + z * m._32 + m._42;
        v[2] = x * m._13 + y * m._23 + z * m._33 + m._43;
        // Normals go through the transposed inverse, so they stay perpendicular under uneven
        // scaling. A scale of 2 along x halves nx. The result is not brought back to unit length.
        v[3] = nx * inverse._11 + ny * inverse._12 + nz * inverse._13;
        v[4] = nx * inverse._21 + ny * inverse._22 + nz * inverse._23;
        v[5] = nx * inverse._31 + ny * inverse._32 + nz * inverse._33;
        std::memcpy(to, v, sizeof v);
    }
}

void cGrannySystem::QueueForRender(cModelInstance* pInstance, int32_t list) { Queue(pInstance, list, false); }

void cGrannySystem::QueueMergedForRender(cModelInstance* pInstance, int32_t list) { Queue(pInstance, list, true); }

// Puts an instance where RenderFrame will find it. The queue keeps the bare pointer, so the
// instance must live until that call has drawn and emptied the lists.
void cGrannySystem::Queue(cModelInstance* pInstance, int32_t list, bool merged)
{
    if (list < 0 || list >= kRenderLists || !pInstance)
        return;
    // Counts accepted requests, not stored entries: one that finds its list full below has been
    // counted already.
    ++s_DrawState.modelsQueued;
    const cModel* model = pInstance->m_pModel;
    // Single-mesh models that face the camera leave list 6 here and are drawn by the facing batch
    // after all the lists.
    if (list == 6 && model && model->m_bAlwaysFaceCamera && model->m_iMeshCount == 1 && m_pFacingBatch) {
        m_pFacingBatch->Add(pInstance);
        return;
    }
    if (m_RenderCounts[list] < kRenderListCapacity)
        m_RenderLists[list][size_t(m_RenderCounts[list]++)] = {pInstance, merged, kDrawAlone};
}

void cGrannySystem::QueueStaticForRender(cModelInstance* pInstance, int32_t list)
{
    // Only list 0 feeds the still-model batch, because the batch is drawn under that list's
    // states. Everything else, null included, goes to Queue, which does its own counting, so no
    // instance is counted twice.
    if (list == 0 && pInstance && m_pStaticBatch && cStaticModelBatch::CanMerge(*pInstance)) {
        ++s_DrawState.modelsQueued;
        m_pStaticBatch->Add(pInstance);
        return;
    }
    QueueForRender(pInstance, list);
}

// Orders a list by material address, then by model address, which cuts state changes and puts
// instances that can share a merged run side by side. Equal entries keep their queue order.
void cGrannySystem::SortList(int32_t list)
{
    auto begin = m_RenderLists[list].begin();
    std::stable_sort(begin, begin + m_RenderCounts[list], [](const RenderEntry& x, const RenderEntry& y) {
        const cModelInstance* a = x.instance;
        const cModelInstance* b = y.instance;
        const auto ka = reinterpret_cast<uintptr_t>(SortKey(a)), kb = reinterpret_cast<uintptr_t>(SortKey(b));
        if (ka != kb)
            return ka < kb;
        return reinterpret_cast<uintptr_t>(a->m_pModel) < reinterpret_cast<uintptr_t>(b->m_pModel);
    });
}

// Decides for each entry how it will be drawn: not at all, on its own, or as part of a numbered
// run of the merged batch. It also stamps the instances, so an instance queued in lists 0 and 3 is
// drawn in list 0 only.
void cGrannySystem::PlanFrame()
{
    const int32_t frame = s_DrawState.frameCounter;
    cMergedModelBatch* batch = DirectXDevice() ? m_pMergedBatch.get() : nullptr;
    if (batch)
        batch->Begin();
    bool merging = false;
    for (int32_t list = 0; list < kRenderLists; ++list) {
        int32_t run = kDrawAlone;
        const cMaterial* runMaterial = nullptr;
        for (int32_t i = 0; i < m_RenderCounts[list]; ++i) {
            RenderEntry& entry = m_RenderLists[list][size_t(i)];
            cModelInstance* instance = entry.instance;
            // Catches instances already drawn by the still-model batch, by Render or through an
            // earlier entry. Such an entry draws nothing, so it does not end the current run.
            if (instance->m_iLastRenderedFrame == frame) {
                entry.run = kDrawnBefore;
                continue;
            }
            instance->m_iLastRenderedFrame = frame;
            entry.run = kDrawAlone;
            if (!entry.merged || !batch || !cMergedModelBatch::CanMerge(*instance)) {
                run = kDrawAlone;  // a run goes on only over merged neighbours
                continue;
            }
            // Members of a run bypass DrawMeshes, which would otherwise update them, so it has to
            // happen before the batch takes them in.
            instance->Update();
            cMaterial* material = cMergedModelBatch::MaterialOf(*instance);
            // A new run begins at each change of material. Neighbours with materials A, A, B give
            // two runs, the first with two instances.
            if (run == kDrawAlone || material != runMaterial) {
                run = batch->StartRun(material);
                runMaterial = material;
            }
            batch->Add(*instance);
            entry.run = run;
            merging = true;
        }
    }
    if (!merging)
        return;
    // Culled as the device will draw them: through its view, projection and viewport.
    IDirect3DDevice8* device = DirectXDevice();
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    D3DVIEWPORT8 viewport{};
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    device->GetViewport(&viewport);
    // On success the run numbers stay valid for RenderFrame. On failure the entries fall back
    // below, and those already skipped as drawn keep their mark.
    if (batch->Commit(view * projection, viewport))
        return;
    // Without the batch's buffers every instance is drawn on its own.
    for (int32_t list = 0; list < kRenderLists; ++list)
        for (int32_t i = 0; i < m_RenderCounts[list]; ++i)
            if (m_RenderLists[list][size_t(i)].run >= 0)
                m_RenderLists[list][size_t(i)].run = kDrawAlone;
}

// Draws and empties everything queued since the last call, then moves the clocks and counters on.
// The lists must be sorted before planning, as runs form only over neighbours.
void cGrannySystem::RenderFrame(float pitchDegrees, float yawDegrees, const D3DXMATRIX& viewMatrix)
{
    cModelDrawState& state = s_DrawState;
    // Forgets the bindings of the last frame, as other drawing may have replaced them on the
    // device since. The first mesh then binds its buffers anew.
    state.lastBaseVertex = -1;
    state.lastIndexBuffer = nullptr;
    state.lastVertexBuffer = nullptr;
    for (int32_t list = 0; list < kRenderLists; ++list)
        SortList(list);
    // List 0 starts with the still-model batch, which marks its instances drawn.
    ApplyModelListStates(0);
    if (m_pStaticBatch && m_pStaticBatch->GetQueuedCount() > 0) {
        D3DXMATRIX projection;
        D3DXMatrixIdentity(&projection);
        g_pRenderStateManager->GetTransform(D3DTS_PROJECTION, &projection);
        state.modelsDrawn += m_pStaticBatch->Render(viewMatrix, projection, state.modelClock);
        // The batch bound buffers of its own.
        state.lastBaseVertex = -1;
        state.lastIndexBuffer = nullptr;
        state.lastVertexBuffer = nullptr;
    }
    // Must follow the still-model batch, whose marks it reads, and precede the loop below, which
    // relies on every run being committed.
    PlanFrame();
    for (int32_t list = 0; list < kRenderLists; ++list) {
        if (list > 0)
            ApplyModelListStates(list);
        int32_t drawnRun = kDrawAlone;
        for (int32_t i = 0; i < m_RenderCounts[list]; ++i) {
            const RenderEntry& entry = m_RenderLists[list][size_t(i)];
            if (entry.run == kDrawAlone) {
                entry.instance->DrawMeshes();
            } else if (entry.run >= 0 && entry.run != drawnRun) {
                m_pMergedBatch->DrawRun(entry.run, state.modelClock);
                drawnRun = entry.run;
                // Records what DrawRun left bound, so that the next DrawMeshes compares against
                // the true device state and rebinds what differs.
                state.lastVertexBuffer = m_pMergedBatch->GetVertexBuffer();
                state.lastIndexBuffer = m_pMergedBatch->GetIndexBuffer();
                state.lastBaseVertex = 0;
            }
            // DrawMeshes counts for itself, so only members of runs are added here.
            if (entry.run >= 0)
                ++state.modelsDrawn;
        }
        m_RenderCounts[list] = 0;
    }
    if (m_pFacingBatch)
        m_pFacingBatch->Render(viewMatrix);

    // Measures the time since the previous call. The model clock moves on after drawing, so this
    // frame's materials used the value reached at the end of the last one.
    GrannyGetSystemSeconds(&m_FrameClock);
    state.frameSeconds = GrannyGetSecondsElapsed(&m_StartClock, &m_FrameClock);
    state.modelClock += state.frameSeconds;
    g_fFrameSeconds = state.frameSeconds;
    // Raising the counter makes every stamp of this frame out of date, which lets the instances be
    // drawn again.
    ++state.frameCounter;
    ++m_iFramesRendered;
    // Back at position 0, the first CPU-skinned mesh of the next frame locks with discard and need
    // not wait for the GPU.
    state.ringIndex = state.ringPosition = 0;
    GrannyResetCounters();
    m_StartClock = m_FrameClock;

    SetBillboardAngles(pitchDegrees, yawDegrees);
}

// Draws at once, outside the lists. The stamp works both ways: an instance drawn here is passed
// over by PlanFrame, and one already drawn this frame returns early.
void cModelInstance::Render()
{
    if (m_iLastRenderedFrame == s_DrawState.frameCounter)
        return;
    m_iLastRenderedFrame = s_DrawState.frameCounter;
    DrawMeshes();
}

// Updates the pose and draws each mesh by one of three paths. A rigid mesh uses one bone as its
// world matrix, a shader-skinned mesh gets its bones as constants, and any other is deformed on
// the CPU into a ring. The frame stamp is left to the callers.
void cModelInstance::DrawMeshes()
{
    cModelDrawState& state = s_DrawState;
    Update();
    if (!m_pModel)
        return;
    const float* bones = GrannyGetWorldPoseComposite4x4Array(m_pWorldPose);
    IDirect3DDevice8* device = DirectXDevice();
    cRenderStateManager& rs = *g_pRenderStateManager;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const std::unique_ptr<cMesh>& mesh : m_pModel->m_Meshes) {
        const int32_t vertexCount = GrannyGetMeshVertexCount(mesh->m_pGrannyMesh);
        cMaterial* material = m_pOverrideMaterial ? m_pOverrideMaterial : mesh->m_pMaterial;
        const bool useShader = material && material->m_pVertexShader;
        // Every condition is needed; if one fails, a mesh that is not rigid falls to the CPU path.
        const bool shaderSkinning =
            useShader && material->CanSkinOnHardware() && !mesh->m_bRigid && mesh->m_pVertexBuffer;
        if (!mesh->m_pIndexBuffer)
            continue;
        const int32_t* boneIndices = GrannyGetMeshBindingToBoneIndices(mesh->m_pBinding);
        const int32_t boneCount = GrannyGetMeshBindingBoneCount(mesh->m_pBinding);
        IDirect3DVertexBuffer8* vertexBuffer = nullptr;
        UINT stride = cModelDrawState::kVertexBytes;
        int32_t baseVertex = 0;
        if (mesh->m_bRigid) {
            // The binding maps the mesh's first bone to its place in the pose, where each matrix
            // takes 16 floats: bone 3 starts at float 48.
            rs.SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(bones + 16 * size_t(boneIndices[0])));
            vertexBuffer = mesh->m_pVertexBuffer ? mesh->m_pVertexBuffer->GetBuffer() : nullptr;
        } else if (shaderSkinning) {
            rs.SetTransform(D3DTS_WORLD, &identity);
            vertexBuffer = mesh->m_pVertexBuffer->GetBuffer();
            stride = 36;
        } else {
            if (!mesh->m_pDeformer)
                break;
            // A ring holds fewer vertices: such a mesh is left out rather than overrun it.
            if (vertexCount >= cModelDrawState::kRingVertices)
                continue;
            cDXVertexBuffer* ring = AllocateRingVertices(vertexCount, &baseVertex);
            BYTE* data = nullptr;
            // Position 0 means a newly started ring, so its old contents may be thrown away.
            // Further in, no-overwrite promises the driver that vertices of pending draws stay
            // untouched.
            const DWORD flags = baseVertex == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
            if (SUCCEEDED(ring->LockRange(UINT(baseVertex) * cModelDrawState::kVertexBytes,
                                          UINT(vertexCount) * cModelDrawState::kVertexBytes, &data, flags)) &&
                data) {
                GrannyDeformVertices(mesh->m_pDeformer, boneIndices, bones, vertexCount,
                                     GrannyGetMeshVertices(mesh->m_pGrannyMesh), data);
                // Scales the copy in the ring, so the mesh keeps its own coordinates for other
                // instances of the model.
                if (m_bUVScaled) {
                    float* v = reinterpret_cast<float*>(data);
                    for (int32_t i = 0; i < vertexCount; ++i, v += 8) {
                        v[6] *= m_fUScale;
                        v[7] *= m_fVScale;
                    }
                }
                ring->unlock();
            }
            // The bone matrices have already put the deformed vertices in world space.
            rs.SetTransform(D3DTS_WORLD, &identity);
            vertexBuffer = ring->GetBuffer();
        }
        // The base vertex is set together with the index buffer, so a mesh skinned to a new ring
        // position needs this call even when its index buffer is still bound.
        if (mesh->m_pIndexBuffer != state.lastIndexBuffer || baseVertex != state.lastBaseVertex) {
            rs.SetIndices(mesh->m_pIndexBuffer, UINT(baseVertex));
            state.lastIndexBuffer = mesh->m_pIndexBuffer;
            state.lastBaseVertex = baseVertex;
        }
        if (vertexBuffer != state.lastVertexBuffer) {
            rs.SetStreamSource(0, vertexBuffer, stride);
            state.lastVertexBuffer = vertexBuffer;
            if (!useShader)
                rs.SetVertexShader(cModelDrawState::kModelFVF);
        }
        if (material) {
            // Has to come before Apply, which asks the bone shader whether it has bones. A count
            // of 0 goes with the rigid and CPU paths, whose vertices need no skinning in the
            // shader.
            material->SetSkinningConstants(shaderSkinning ? boneCount : 0, boneIndices, bones, 0.0f, 0.0f, 0.0f);
            material->Apply(state.modelClock, false);
        }
        if (!device)
            continue;
        const granny_tri_material_group* groups = GrannyGetMeshTriangleGroups(mesh->m_pGrannyMesh);
        // TriFirst counts triangles while the device wants an index, hence the factor 3: a group
        // from triangle 10 starts at index 30.
        for (int32_t g = 0; g < GrannyGetMeshTriangleGroupCount(mesh->m_pGrannyMesh); ++g)
            DXCALL(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(vertexCount), UINT(3 * groups[g].TriFirst),
                                                UINT(groups[g].TriCount)));
    }
    ++state.modelsDrawn;
}
