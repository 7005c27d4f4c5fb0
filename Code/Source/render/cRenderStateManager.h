// The render-state cache: every subsystem sets Direct3D device state through
// g_pRenderStateManager. It keeps the last value sent for each state and sends
// a change to the device only when the value differs. State is never read back
// from the device; every read comes from here.
//
// Beside the current values it keeps a table of defaults: at the start of each
// frame RestoreDefaults(false) puts back to default every state that nobody set
// during the previous frame, so a state set in frame n keeps its value at the
// start of frame n + 1 and returns to its default at the start of frame n + 2
// unless frame n + 1 sets it again.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DDevice.h"

class IRenderStateManager
{
public:
    virtual HRESULT SetDevice(IDirect3DDevice8* pDevice) = 0;
    virtual HRESULT ApplyAll() = 0;
    virtual HRESULT ClearChangedFlags() = 0;
    virtual HRESULT RestoreDefaults(bool bForce) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* pLight) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL bEnable) = 0;
    virtual HRESULT SetDefaultRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE kind, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT SetVertexShader(DWORD handle) = 0;
    virtual HRESULT SetPixelShader(DWORD handle) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexBuffer, UINT baseVertexIndex) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* pBuffer, UINT stride) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL8* pMaterial) = 0;

protected:
    ~IRenderStateManager() = default;
};

class cRenderStateManager final : public IRenderStateManager
{
public:
    static constexpr DWORD kRenderStates = D3D_RENDERSTATE_COUNT;  // 174
    static constexpr DWORD kStages = 4;
    static constexpr DWORD kStageStates = D3D_STAGESTATE_COUNT;    // 29
    static constexpr DWORD kTransforms = 5;
    static constexpr DWORD kLights = 5;
    static constexpr DWORD kStreams = 2;

    cRenderStateManager();

    // Stores the device (null detaches it) and sends the whole current table.
    HRESULT SetDevice(IDirect3DDevice8* pDevice) override;
    // Sends every tracked render state and stage state of stages 0 to 3.
    HRESULT ApplyAll() override;
    HRESULT ClearChangedFlags() override;
    // With bForce (after a device Reset) every tracked state becomes its
    // default and is sent, and lights, material and viewport are sent again.
    HRESULT RestoreDefaults(bool bForce) override;

    // The setters return 0 without a device call when the value equals the
    // cached one, else the device's result. Without a device they change
    // nothing and return D3DERR_INVALIDCALL. Values the cache does not hold
    // (render states from 174 on, stage-state types from 29 on, stages from 4
    // on, other transform kinds, streams from 2 on) go to the device uncached.
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* pLight) override;
    HRESULT LightEnable(DWORD index, BOOL bEnable) override;
    // Changes the default that RestoreDefaults puts back; no device call.
    HRESULT SetDefaultRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX* pMatrix) override;
    // The cached matrix; for a kind the cache does not hold the identity and
    // D3DERR_INVALIDCALL.
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE kind, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT SetPixelShader(DWORD handle) override;
    // Always cached and sent.
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexBuffer, UINT baseVertexIndex) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* pBuffer, UINT stride) override;
    HRESULT GetMaterial(D3DMATERIAL8* pMaterial) override;

    IDirect3DDevice8* GetDevice() const { return m_pDevice; }
    // Setter calls answered from the cache without a device call, since start.
    uint64_t GetSkippedCount() const { return m_uSkipped; }

    // The render states and stage-state types that Direct3D 8 defines; only
    // these are sent by ApplyAll and RestoreDefaults.
    static bool IsTrackedRenderState(DWORD state);
    static bool IsTrackedStageState(DWORD type);

private:
    static int TransformSlot(D3DTRANSFORMSTATETYPE kind);
    // Caches and sends one entry of the render-state or stage-state table.
    HRESULT SetCachedRenderState(DWORD state, DWORD value);
    HRESULT SetCachedStageState(DWORD stage, DWORD type, DWORD value);
    HRESULT Skip()
    {
        ++m_uSkipped;
        return D3D_OK;
    }

    IDirect3DDevice8* m_pDevice = nullptr;
    DWORD m_dwRenderState[kRenderStates];
    DWORD m_dwStageState[kStages][kStageStates];
    DWORD m_dwDefaultRenderState[kRenderStates];
    DWORD m_dwDefaultStageState[kStages][kStageStates];
    IDirect3DBaseTexture8* m_pTexture[kStages];
    D3DMATERIAL8 m_Material;
    D3DMATRIX m_Transform[kTransforms];
    D3DVIEWPORT8 m_Viewport;
    DWORD m_dwVertexShader;
    DWORD m_dwPixelShader;
    IDirect3DIndexBuffer8* m_pIndexBuffer;
    UINT m_uBaseVertexIndex;
    IDirect3DVertexBuffer8* m_pStream[kStreams];
    UINT m_uStreamStride[kStreams];
    D3DLIGHT8 m_Light[kLights];
    BOOL m_bLightEnable[kLights];
    bool m_bLightSet[kLights];
    bool m_bRenderStateChanged[kRenderStates];
    bool m_bStageStateChanged[kStages][kStageStates];
    uint64_t m_uSkipped = 0;
};

extern cRenderStateManager* g_pRenderStateManager;
// The device the render-state manager sets states on; null before it exists.
inline IDirect3DDevice8* RenderStateDevice() { return g_pRenderStateManager ? g_pRenderStateManager->GetDevice() : nullptr; }
