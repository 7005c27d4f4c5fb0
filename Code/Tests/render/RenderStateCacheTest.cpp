// The render-state cache against the null device's record: redundant calls
// never reach the device, the whole table goes out with the device, defaults
// come back one frame after a state was last set, and a forced restore after
// a Reset sends everything again.
#include <functional>
#include <memory>
#include <string>

#include "NullDevice.h"
#include "platform/d3d/D3DXMath.h"
#include "render/cRenderStateManager.h"

namespace
{
class RenderStateCacheTest : public NullDeviceTest
{
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        CreateDevice();
        m_pCache = std::make_unique<cRenderStateManager>();
        ASSERT_EQ(m_pCache->SetDevice(m_pDevice), D3D_OK);
        m_pRecord->Clear();
    }

    // The frame start of the game shell.
    void StartFrame()
    {
        m_pCache->RestoreDefaults(false);
        m_pCache->ClearChangedFlags();
    }

    DWORD DeviceRenderState(D3DRENDERSTATETYPE state)
    {
        DWORD v = 0;
        m_pDevice->GetRenderState(state, &v);
        return v;
    }

    std::unique_ptr<cRenderStateManager> m_pCache;
};

// Lines of the record equal to line.
size_t Lines(const platform::d3d::NullRecord& record, const std::string& line)
{
    size_t n = 0;
    for (const std::string& c : record.calls)
        n += c == line;
    return n;
}

D3DMATRIX Translation(float x)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, 0, 0);
    return m;
}

TEST_F(RenderStateCacheTest, SetDeviceSendsEveryTrackedStateOnce)
{
    cRenderStateManager fresh;
    m_pRecord->Clear();
    ASSERT_EQ(fresh.SetDevice(m_pDevice), D3D_OK);
    EXPECT_EQ(m_pRecord->Count("SetRenderState"), 75u);
    EXPECT_EQ(m_pRecord->Count("SetTextureStageState"), 27u * 4u);
    EXPECT_EQ(m_pRecord->calls.size(), 75u + 27u * 4u);
    EXPECT_TRUE(m_pRecord->Contains("SetRenderState(60,3735928559)"));  // TEXTUREFACTOR 0xDEADBEEF
    EXPECT_FALSE(m_pRecord->Contains("SetRenderState(30,0)"));          // ZVISIBLE is no D3D8 state
    EXPECT_FALSE(m_pRecord->Contains("SetTextureStageState(0,12,0)"));
    DWORD v = 0;
    m_pDevice->GetTextureStageState(0, D3DTSS_MAGFILTER, &v);
    EXPECT_EQ(v, DWORD(D3DTEXF_LINEAR));
    m_pDevice->GetTextureStageState(2, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, DWORD(D3DTOP_DISABLE));
}

// Each setter: the cached value again makes no device call, a new value
// exactly one, and the same new value again none.
struct SetterCase
{
    const char* call;
    std::function<HRESULT(cRenderStateManager&, int)> set;  // int: which of two values
};

TEST_F(RenderStateCacheTest, SettersSkipWhatTheCacheAlreadyHolds)
{
    static IDirect3DTexture8* s_pTexture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &s_pTexture), D3D_OK);
    const D3DMATRIX moved = Translation(5);
    D3DMATERIAL8 red{};
    red.Diffuse = {1, 0, 0, 1};
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, -1, 0};
    const D3DVIEWPORT8 view{0, 0, 64, 32, 0.0f, 1.0f};
    const D3DMATRIX identity = Translation(0);
    const D3DMATERIAL8 none{};
    const D3DLIGHT8 dark{};
    const D3DVIEWPORT8 initialView{0, 0, 128, 128, 0.0f, 1.0f};

    const SetterCase cases[] = {
        {"SetRenderState", [](cRenderStateManager& c, int i) { return c.SetRenderState(D3DRS_ZENABLE, i ? 0 : 1); }},
        {"SetTextureStageState",
         [](cRenderStateManager& c, int i) {
             return c.SetTextureStageState(3, D3DTSS_COLOROP, i ? D3DTOP_ADD : D3DTOP_DISABLE);
         }},
        {"SetTexture",
         [](cRenderStateManager& c, int i) { return c.SetTexture(2, i ? s_pTexture : nullptr); }},
        {"SetTransform",
         [&](cRenderStateManager& c, int i) { return c.SetTransform(D3DTS_TEXTURE1, i ? &moved : &identity); }},
        {"SetMaterial", [&](cRenderStateManager& c, int i) { return c.SetMaterial(i ? &red : &none); }},
        {"SetLight", [&](cRenderStateManager& c, int i) { return c.SetLight(4, i ? &light : &dark); }},
        {"LightEnable", [](cRenderStateManager& c, int i) { return c.LightEnable(4, i ? TRUE : FALSE); }},
        {"SetViewport", [&](cRenderStateManager& c, int i) { return c.SetViewport(i ? &view : &initialView); }},
        {"SetVertexShader",
         [](cRenderStateManager& c, int i) { return c.SetVertexShader(i ? (D3DFVF_XYZ | D3DFVF_DIFFUSE) : 0); }},
        {"SetPixelShader", [](cRenderStateManager& c, int i) { return c.SetPixelShader(i ? 7 : 0); }},
    };
    for (const SetterCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_pRecord->Clear();
        const uint64_t skipped = m_pCache->GetSkippedCount();
        c.set(*m_pCache, 0);
        EXPECT_EQ(m_pRecord->Count(c.call), 0u);
        c.set(*m_pCache, 1);
        c.set(*m_pCache, 1);
        EXPECT_EQ(m_pRecord->Count(c.call), 1u);
        EXPECT_EQ(m_pRecord->calls.size(), 1u);
        EXPECT_EQ(m_pCache->GetSkippedCount(), skipped + 2);
    }
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 0u);
    m_pCache->SetTexture(2, nullptr);
    m_pDevice->SetTexture(2, nullptr);
    s_pTexture->Release();
}

TEST_F(RenderStateCacheTest, WhatTheCacheDoesNotHoldGoesToTheDevice)
{
    // Stages above 3, other transform kinds, streams and index buffers are always sent.
    m_pCache->SetTextureStageState(5, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pCache->SetTextureStageState(5, D3DTSS_COLOROP, D3DTOP_DISABLE);
    EXPECT_EQ(Lines(*m_pRecord, "SetTextureStageState(5,1,1)"), 2u);
    const D3DMATRIX moved = Translation(2);
    m_pCache->SetTransform(D3DTS_TEXTURE2, &moved);
    m_pCache->SetTransform(D3DTS_TEXTURE2, &moved);
    EXPECT_EQ(Lines(*m_pRecord, "SetTransform(18)"), 2u);
    m_pCache->SetStreamSource(0, nullptr, 0);
    m_pCache->SetIndices(nullptr, 0);
    EXPECT_EQ(m_pRecord->Count("SetStreamSource"), 1u);
    EXPECT_EQ(m_pRecord->Count("SetIndices"), 1u);

    D3DMATRIX out = moved;
    EXPECT_EQ(m_pCache->GetTransform(D3DTS_TEXTURE2, &out), D3DERR_INVALIDCALL);
    EXPECT_EQ(out.m[3][0], 0.0f);
    EXPECT_EQ(out.m[0][0], 1.0f);

    // Lights: index 4 is the last the cache holds; 5 is refused and changes nothing.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    m_pRecord->Clear();
    EXPECT_EQ(m_pCache->SetLight(5, &light), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pCache->LightEnable(5, TRUE), D3DERR_INVALIDCALL);
    EXPECT_TRUE(m_pRecord->calls.empty());
    EXPECT_EQ(m_pCache->SetLight(4, &light), D3D_OK);
    EXPECT_TRUE(m_pRecord->Contains("SetLight(4,1)"));

    EXPECT_EQ(m_pCache->SetDefaultRenderState(static_cast<D3DRENDERSTATETYPE>(174), 1), D3DERR_INVALIDCALL);
    DWORD v = 0;
    EXPECT_EQ(m_pCache->GetRenderState(static_cast<D3DRENDERSTATETYPE>(174), &v), D3DERR_INVALIDCALL);

    // Without a device nothing is cached.
    cRenderStateManager detached;
    EXPECT_EQ(detached.SetRenderState(D3DRS_ZENABLE, 0), D3DERR_INVALIDCALL);
    detached.GetRenderState(D3DRS_ZENABLE, &v);
    EXPECT_EQ(v, 1u);
}

TEST_F(RenderStateCacheTest, DefaultsReturnOneFrameAfterAStateWasLastSet)
{
    StartFrame();  // the defaults that differ from the construction values go out
    EXPECT_TRUE(m_pRecord->Contains("SetRenderState(19,5)"));  // SRCBLEND SRCALPHA
    EXPECT_TRUE(m_pRecord->Contains("SetRenderState(20,6)"));  // DESTBLEND INVSRCALPHA
    EXPECT_TRUE(m_pRecord->Contains("SetRenderState(25,5)"));  // ALPHAFUNC GREATER
    EXPECT_TRUE(m_pRecord->Contains("SetRenderState(24,31)"));
    EXPECT_TRUE(m_pRecord->Contains("SetTextureStageState(3,11,3)"));
    EXPECT_FALSE(m_pRecord->Contains("SetTextureStageState(0,11,0)"));

    // Frame n sets ZENABLE off; frame n + 1 starts with it still off.
    m_pCache->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_pRecord->Clear();
    StartFrame();
    EXPECT_EQ(m_pRecord->Count("SetRenderState"), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 0u);
    // Frame n + 1 does not set it: frame n + 2 starts with the default.
    StartFrame();
    EXPECT_EQ(Lines(*m_pRecord, "SetRenderState(7,1)"), 1u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 1u);

    // A changed default is what comes back.
    m_pCache->SetDefaultRenderState(D3DRS_FOGENABLE, TRUE);
    m_pRecord->Clear();
    StartFrame();
    EXPECT_TRUE(m_pRecord->Contains("SetRenderState(28,1)"));

    // Every frame start: lights' enables, pixel shader, sources, transforms, textures.
    m_pRecord->Clear();
    StartFrame();
    EXPECT_EQ(m_pRecord->Count("SetRenderState"), 0u);
    EXPECT_EQ(m_pRecord->Count("SetTextureStageState"), 0u);
    EXPECT_EQ(m_pRecord->Count("LightEnable"), 5u);
    EXPECT_EQ(m_pRecord->Count("SetLight"), 0u);
    EXPECT_EQ(Lines(*m_pRecord, "SetPixelShader(0)"), 1u);
    EXPECT_EQ(m_pRecord->Count("SetVertexShader"), 0u);
    EXPECT_EQ(m_pRecord->Count("SetIndices"), 1u);
    EXPECT_EQ(Lines(*m_pRecord, "SetStreamSource(0,#0,0)"), 1u);
    EXPECT_EQ(m_pRecord->Count("SetTransform"), 5u);
    EXPECT_EQ(m_pRecord->Count("SetTexture"), 4u);
    EXPECT_EQ(m_pRecord->Count("SetMaterial"), 0u);
    EXPECT_EQ(m_pRecord->Count("SetViewport"), 0u);

    // Transforms and shaders are reset in the cache too: setting them again is sent.
    const D3DMATRIX moved = Translation(3);
    m_pCache->SetTransform(D3DTS_WORLD, &moved);
    m_pCache->SetVertexShader(D3DFVF_XYZ);
    StartFrame();
    m_pRecord->Clear();
    m_pCache->SetTransform(D3DTS_WORLD, &moved);
    m_pCache->SetVertexShader(D3DFVF_XYZ);
    EXPECT_EQ(Lines(*m_pRecord, "SetTransform(256)"), 1u);
    EXPECT_EQ(m_pRecord->Count("SetVertexShader"), 1u);
}

TEST_F(RenderStateCacheTest, ForcedRestoreAfterResetSendsEverythingAgain)
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_SPOT;
    m_pCache->SetLight(2, &light);
    m_pCache->LightEnable(2, TRUE);
    D3DMATERIAL8 material{};
    material.Power = 8;
    m_pCache->SetMaterial(&material);
    m_pCache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DVIEWPORT8 view{0, 0, 100, 50, 0.0f, 1.0f};
    m_pCache->SetViewport(&view);

    D3DPRESENT_PARAMETERS p{};
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = m_hWnd;
    p.Windowed = TRUE;
    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    m_pRecord->Clear();
    ASSERT_EQ(m_pCache->RestoreDefaults(true), D3D_OK);

    EXPECT_EQ(m_pRecord->Count("SetRenderState"), 75u);
    EXPECT_EQ(m_pRecord->Count("SetTextureStageState"), 27u * 4u);
    // Only the light that was ever set goes out again (never-set lights keep
    // the cache's zero record, type 0).
    EXPECT_EQ(Lines(*m_pRecord, "SetLight(2,2)"), 1u);
    EXPECT_FALSE(m_pRecord->Contains("SetLight(0,0)"));
    EXPECT_TRUE(m_pRecord->Contains("LightEnable(2,1)"));
    EXPECT_EQ(m_pRecord->Count("SetMaterial"), 1u);
    EXPECT_TRUE(m_pRecord->Contains("SetViewport(0,0,100,50,0,1)"));
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));  // back to its default
    D3DMATERIAL8 onDevice{};
    m_pDevice->GetMaterial(&onDevice);
    EXPECT_EQ(onDevice.Power, 8.0f);
    BOOL enabled = FALSE;
    m_pDevice->GetLightEnable(2, &enabled);
    EXPECT_TRUE(enabled);
}

}  // namespace
