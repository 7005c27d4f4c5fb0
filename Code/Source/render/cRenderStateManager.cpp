/*
 * Keeps a shadow copy of Direct3D 8 device state, so that setting a value already in the shadow
 * costs no device call, and can bring states back to a table of defaults. Setters other than those
 * for buffers compare with the shadow, then store a differing value and pass it on; getters answer
 * from the shadow alone. One static manager, reached through a global pointer, holds it all, and
 * its setters for live state fail until SetDevice supplies a device. Render and stage states also
 * carry changed flags: an unforced RestoreDefaults leaves alone those changed since
 * ClearChangedFlags. State set around the manager makes the shadow stale.
 */
#include "render/cRenderStateManager.h"

#include <cstring>

namespace
{
cRenderStateManager s_RenderStateManager;


// The manager above reads this in its constructor although it is defined later. That works because
// the initializer is constant, so the matrix is filled in before constructors of static objects
// run.
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// The position in this table is the slot in m_Transform, so both must keep the same order and
// length.
constexpr D3DTRANSFORMSTATETYPE kTransformKinds[cRenderStateManager::kTransforms] = {
    D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1};

// The ranges of render states Direct3D 8 defines (first, last).
constexpr DWORD kTrackedRanges[][2] = {{7, 10},    {14, 16},   {19, 20},   {22, 29},   {34, 38},
                                       {40, 40},   {47, 48},   {52, 60},   {128, 137}, {139, 143},
                                       {145, 148}, {151, 168}, {170, 173}};

// Keeps the first failing result of a run of device calls.
struct FirstFailure
{
    HRESULT hr = D3D_OK;
    void operator()(HRESULT result)
    {
        // Later failures do not replace the first: results OK, A, B leave A. The run of calls goes
        // on either way.
        if (FAILED(result) && SUCCEEDED(hr))
            hr = result;
    }
};

template <class F>
void ForEachTrackedRenderState(F f)
{
    for (const auto& range : kTrackedRanges)
        for (DWORD s = range[0]; s <= range[1]; ++s)
            f(s);
}

template <class F>
void ForEachTrackedStageState(F f)
{
    // Stage state numbers start at 1, and 12 is a gap in the Direct3D 8 enumeration, so neither 0
    // nor 12 may be sent.
    for (DWORD t = 1; t < cRenderStateManager::kStageStates; ++t)
        if (t != 12)
            f(t);
}
}  // namespace

cRenderStateManager* g_pRenderStateManager = &s_RenderStateManager;

bool cRenderStateManager::IsTrackedRenderState(DWORD state)
{
    for (const auto& range : kTrackedRanges)
        if (state >= range[0] && state <= range[1])
            return true;
    return false;
}

// The same test as the loop in ForEachTrackedStageState; change the two together.
bool cRenderStateManager::IsTrackedStageState(DWORD type) { return type >= 1 && type < kStageStates && type != 12; }

cRenderStateManager::cRenderStateManager()
{
    // The device's own starting values, but for three that the shadow starts
    // with differently.
    DWORD* rs = m_dwRenderState;
    D3DDefaultRenderStates(rs, true);
    rs[D3DRS_TEXTUREFACTOR] = 0xDEADBEEF;
    rs[D3DRS_POINTSIZE_MAX] = 0;
    rs[D3DRS_PATCHSEGMENTS] = 0;

    std::memset(m_dwStageState, 0, sizeof m_dwStageState);
    for (DWORD stage = 0; stage < kStages; ++stage)
    {
        DWORD* ss = m_dwStageState[stage];
        // Only stage 0 is active at first: texture colour times the current colour, which at stage
        // 0 is the diffuse colour, with alpha from the texture alone. A stage whose colour
        // operation is DISABLE ends the blending there.
        ss[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ss[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ss[D3DTSS_MAGFILTER] = D3DTEXF_LINEAR;
        ss[D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
        ss[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ss[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ss[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ss[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DTSS_MAXANISOTROPY] = 1;
        ss[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }

    // The defaults begin as a copy of the starting values and then differ in a few entries. Those
    // entries reach the device through RestoreDefaults, not through ApplyAll, which sends the
    // current values.
    std::memcpy(m_dwDefaultRenderState, m_dwRenderState, sizeof m_dwRenderState);
    m_dwDefaultRenderState[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    m_dwDefaultRenderState[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    m_dwDefaultRenderState[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
    // With GREATER and 31, an alpha-tested pixel of alpha 31 is dropped and one of 32 is drawn.
    m_dwDefaultRenderState[D3DRS_ALPHAREF] = 31;
    std::memcpy(m_dwDefaultStageState, m_dwStageState, sizeof m_dwStageState);
    // The current values hold 0 here for each stage after the memset. The default for stage 1 is
    // 1, so an unforced restore with its flag clear changes it from 0 to 1.
    for (DWORD stage = 0; stage < kStages; ++stage)
        m_dwDefaultStageState[stage][D3DTSS_TEXCOORDINDEX] = stage;

    for (auto& t : m_pTexture)
        t = nullptr;
    m_Material = {};
    for (auto& m : m_Transform)
        m = kIdentity;
    m_Viewport = {0, 0, 128, 128, 0.0f, 1.0f};
    m_dwVertexShader = m_dwPixelShader = 0;
    m_pIndexBuffer = nullptr;
    m_uBaseVertexIndex = 0;
    for (DWORD s = 0; s < kStreams; ++s)
    {
        m_pStream[s] = nullptr;
        m_uStreamStride[s] = 0;
    }
    // m_bLightSet records which lights were really given, because a zeroed D3DLIGHT8 has no valid
    // light type and must not be sent by a forced restore.
    for (DWORD i = 0; i < kLights; ++i)
    {
        m_Light[i] = {};
        m_bLightEnable[i] = FALSE;
        m_bLightSet[i] = false;
    }
    ClearChangedFlags();
}

HRESULT cRenderStateManager::SetDevice(IDirect3DDevice8* pDevice)
{
    m_pDevice = pDevice;
    return ApplyAll();
}

// Sends the current render and stage states without comparing. Transforms, textures, lights,
// shaders and buffers are not sent here. A failing call does not stop the rest; the first failure
// is returned.
HRESULT cRenderStateManager::ApplyAll()
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    FirstFailure keep;
    ForEachTrackedRenderState([&](DWORD s) {
        keep(m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s), m_dwRenderState[s]));
    });
    ForEachTrackedStageState([&](DWORD t) {
        for (DWORD stage = 0; stage < kStages; ++stage)
            keep(m_pDevice->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t),
                                                 m_dwStageState[stage][t]));
    });
    return keep.hr;
}

HRESULT cRenderStateManager::ClearChangedFlags()
{
    std::memset(m_bRenderStateChanged, 0, sizeof m_bRenderStateChanged);
    std::memset(m_bStageStateChanged, 0, sizeof m_bStageStateChanged);
    return D3D_OK;
}

// Unforced, it resets only states whose changed flag is clear and whose value is not the default.
// With a default ALPHAREF of 31, a value of 128 set since ClearChangedFlags stays; once the flags
// are cleared, the next call sends 31. Forced, it sends each tracked default whatever the shadow
// says, which suits a device that has lost its state. Shaders, buffers, transforms and textures
// are reset in both cases.
HRESULT cRenderStateManager::RestoreDefaults(bool bForce)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    FirstFailure keep;

    ForEachTrackedRenderState([&](DWORD s) {
        const DWORD def = m_dwDefaultRenderState[s];
        if (bForce)
        {
            // The forced path writes the shadow directly and leaves the changed flags as they
            // were, while the unforced path goes through SetCachedRenderState and raises the flag.
            m_dwRenderState[s] = def;
            keep(m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s), def));
        }
        else if (!m_bRenderStateChanged[s] && m_dwRenderState[s] != def)
            keep(SetCachedRenderState(s, def));
    });
    for (DWORD stage = 0; stage < kStages; ++stage)
        ForEachTrackedStageState([&](DWORD t) {
            const DWORD def = m_dwDefaultStageState[stage][t];
            if (bForce)
            {
                m_dwStageState[stage][t] = def;
                keep(m_pDevice->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t), def));
            }
            else if (!m_bStageStateChanged[stage][t] && m_dwStageState[stage][t] != def)
                keep(SetCachedStageState(stage, t, def));
        });

    // Lights have no defaults: their on/off state is sent again from the shadow, and a forced call
    // first sends the definitions that were set.
    for (DWORD i = 0; i < kLights; ++i)
    {
        if (bForce && m_bLightSet[i])
            keep(m_pDevice->SetLight(i, &m_Light[i]));
        keep(m_pDevice->LightEnable(i, m_bLightEnable[i]));
    }

    m_dwVertexShader = m_dwPixelShader = 0;
    keep(m_pDevice->SetPixelShader(0));

    m_pIndexBuffer = nullptr;
    m_uBaseVertexIndex = 0;
    for (DWORD s = 0; s < kStreams; ++s)
    {
        m_pStream[s] = nullptr;
        m_uStreamStride[s] = 0;
    }
    // Unbinding makes the device let go of its references to the buffers.
    keep(m_pDevice->SetIndices(nullptr, 0));
    keep(m_pDevice->SetStreamSource(0, nullptr, 0));

    for (DWORD i = 0; i < kTransforms; ++i)
    {
        m_Transform[i] = kIdentity;
        keep(m_pDevice->SetTransform(kTransformKinds[i], &m_Transform[i]));
    }

    // Material and viewport keep their shadow values, so they need sending again only when the
    // device may have lost them.
    if (bForce)
    {
        keep(m_pDevice->SetMaterial(&m_Material));
        keep(m_pDevice->SetViewport(&m_Viewport));
    }

    for (DWORD stage = 0; stage < kStages; ++stage)
    {
        m_pTexture[stage] = nullptr;
        keep(m_pDevice->SetTexture(stage, nullptr));
    }
    return keep.hr;
}

// Callers check the device and the index bounds first. The shadow and the flag are written before
// the device call and stay so whatever it returns.
HRESULT cRenderStateManager::SetCachedRenderState(DWORD state, DWORD value)
{
    m_dwRenderState[state] = value;
    m_bRenderStateChanged[state] = true;
    return m_pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

HRESULT cRenderStateManager::SetCachedStageState(DWORD stage, DWORD type, DWORD value)
{
    m_dwStageState[stage][type] = value;
    m_bStageStateChanged[stage][type] = true;
    return m_pDevice->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
}

HRESULT cRenderStateManager::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    // States beyond the tables have no slot, so they go straight to the device and are not
    // remembered.
    if (state >= kRenderStates)
        return m_pDevice->SetRenderState(state, value);
    // An equal value leaves the changed flag untouched; only a real change raises it.
    if (m_dwRenderState[state] == value)
        return Skip();
    return SetCachedRenderState(state, value);
}

HRESULT cRenderStateManager::GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue)
{
    if (state >= kRenderStates || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = m_dwRenderState[state];
    return D3D_OK;
}

HRESULT cRenderStateManager::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (stage >= kStages || type >= kStageStates)
        return m_pDevice->SetTextureStageState(stage, type, value);
    if (m_dwStageState[stage][type] == value)
        return Skip();
    return SetCachedStageState(stage, type, value);
}

HRESULT cRenderStateManager::SetMaterial(const D3DMATERIAL8* pMaterial)
{
    if (!m_pDevice || !pMaterial)
        return D3DERR_INVALIDCALL;
    // The comparison is by bytes, so 0.0 and -0.0 count as different, which costs just one extra
    // device call.
    if (std::memcmp(&m_Material, pMaterial, sizeof m_Material) == 0)
        return Skip();
    m_Material = *pMaterial;
    return m_pDevice->SetMaterial(&m_Material);
}

HRESULT cRenderStateManager::SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (stage >= kStages)
        return m_pDevice->SetTexture(stage, pTexture);
    if (m_pTexture[stage] == pTexture)
        return Skip();
    m_pTexture[stage] = pTexture;
    return m_pDevice->SetTexture(stage, pTexture);
}

HRESULT cRenderStateManager::SetLight(DWORD index, const D3DLIGHT8* pLight)
{
    if (!m_pDevice || index >= kLights || !pLight)
        return D3DERR_INVALIDCALL;
    if (std::memcmp(&m_Light[index], pLight, sizeof(D3DLIGHT8)) == 0)
        return Skip();
    m_Light[index] = *pLight;
    m_bLightSet[index] = true;
    return m_pDevice->SetLight(index, &m_Light[index]);
}

HRESULT cRenderStateManager::LightEnable(DWORD index, BOOL bEnable)
{
    // Unlike render states and textures, an index beyond the table is refused, not passed on.
    if (!m_pDevice || index >= kLights)
        return D3DERR_INVALIDCALL;
    if (m_bLightEnable[index] == bEnable)
        return Skip();
    m_bLightEnable[index] = bEnable;
    return m_pDevice->LightEnable(index, bEnable);
}

// Changes only the table of defaults. The device and the current value stay as they are until a
// RestoreDefaults applies it, and no device is needed.
HRESULT cRenderStateManager::SetDefaultRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= kRenderStates)
        return D3DERR_INVALIDCALL;
    m_dwDefaultRenderState[state] = value;
    return D3D_OK;
}

// Linear search of kTransformKinds: D3DTS_VIEW gives 1, D3DTS_TEXTURE1 gives 4, and a kind outside
// the table gives -1.
int cRenderStateManager::TransformSlot(D3DTRANSFORMSTATETYPE kind)
{
    for (DWORD i = 0; i < kTransforms; ++i)
        if (kTransformKinds[i] == kind)
            return static_cast<int>(i);
    return -1;
}

HRESULT cRenderStateManager::SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* pMatrix)
{
    if (!m_pDevice || !pMatrix)
        return D3DERR_INVALIDCALL;
    const int slot = TransformSlot(kind);
    if (slot < 0)
        return m_pDevice->SetTransform(kind, pMatrix);
    if (std::memcmp(&m_Transform[slot], pMatrix, sizeof(D3DMATRIX)) == 0)
        return Skip();
    m_Transform[slot] = *pMatrix;
    return m_pDevice->SetTransform(kind, &m_Transform[slot]);
}

HRESULT cRenderStateManager::GetTransform(D3DTRANSFORMSTATETYPE kind, D3DMATRIX* pMatrix)
{
    if (!pMatrix)
        return D3DERR_INVALIDCALL;
    const int slot = TransformSlot(kind);
    // An untracked kind fails but still fills in the identity, so a caller that ignores the result
    // does not read an unset matrix.
    if (slot < 0)
    {
        *pMatrix = kIdentity;
        return D3DERR_INVALIDCALL;
    }
    *pMatrix = m_Transform[slot];
    return D3D_OK;
}

HRESULT cRenderStateManager::SetViewport(const D3DVIEWPORT8* pViewport)
{
    if (!m_pDevice || !pViewport)
        return D3DERR_INVALIDCALL;
    if (std::memcmp(&m_Viewport, pViewport, sizeof(D3DVIEWPORT8)) == 0)
        return Skip();
    m_Viewport = *pViewport;
    return m_pDevice->SetViewport(&m_Viewport);
}

HRESULT cRenderStateManager::GetViewport(D3DVIEWPORT8* pViewport)
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = m_Viewport;
    return D3D_OK;
}

HRESULT cRenderStateManager::SetVertexShader(DWORD handle)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (m_dwVertexShader == handle)
        return Skip();
    m_dwVertexShader = handle;
    return m_pDevice->SetVertexShader(handle);
}

HRESULT cRenderStateManager::SetPixelShader(DWORD handle)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    if (m_dwPixelShader == handle)
        return Skip();
    m_dwPixelShader = handle;
    return m_pDevice->SetPixelShader(handle);
}

// Sent on each call without comparing, as in SetStreamSource, so repeated calls are not filtered
// out.
HRESULT cRenderStateManager::SetIndices(IDirect3DIndexBuffer8* pIndexBuffer, UINT baseVertexIndex)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_pIndexBuffer = pIndexBuffer;
    m_uBaseVertexIndex = baseVertexIndex;
    return m_pDevice->SetIndices(pIndexBuffer, baseVertexIndex);
}

HRESULT cRenderStateManager::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* pBuffer, UINT stride)
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    // A stream beyond the table is still set on the device; only the record of it is left out.
    if (stream < kStreams)
    {
        m_pStream[stream] = pBuffer;
        m_uStreamStride[stream] = stride;
    }
    return m_pDevice->SetStreamSource(stream, pBuffer, stride);
}

HRESULT cRenderStateManager::GetMaterial(D3DMATERIAL8* pMaterial)
{
    if (!pMaterial)
        return D3DERR_INVALIDCALL;
    *pMaterial = m_Material;
    return D3D_OK;
}
