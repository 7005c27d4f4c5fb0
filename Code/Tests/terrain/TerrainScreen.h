// What the terrain screen tests share: the graphics object started on the gl back
// end in a window of the frame's size (restored to the headless defaults at the
// end), and the start of a frame seen from an eye, lit by one directional light
// over a diffuse material.
#pragma once

#include <gtest/gtest.h>

#include "GlScreen.h"
#include "render/cBillboardSprite.h"
#include "render/cDeviceCaps.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/BaseConfig.h"
#include "terrain/ter_TerrainWater.h"

namespace terrain_screen
{
// Set-up of the renderer for a width x height frame; Start answers false (and the
// test should skip) without a display. Everything is put back by the destructor.
class GlGraphics
{
public:
    GlGraphics(int width, int height) : width_(width), height_(height) {}
    ~GlGraphics()
    {
        if (started_)
            graphics_.shutdown();
        cTerrainWater::s_fFixedTime = -1.0f;
        gGraphics.setCurrentScene(nullptr);
        GetBaseConfig() = config_;
        *g_pRenderStateManager = cRenderStateManager();
    }

    bool Open(const char* className) { return window_.Open(width_, height_, className); }

    // The device (null when it cannot be made).
    IDirect3DDevice8* Start()
    {
        GetBaseConfig().m_iWidth = width_;
        GetBaseConfig().m_iHeight = height_;
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        *g_pRenderStateManager = cRenderStateManager();
        DeactivateShaders();
        // The capabilities of an earlier device of this program do not carry over
        // (a device without shaders marks them unsupported for good).
        *g_pDeviceCaps = cDeviceCaps();
        if (!graphics_.initialize(HINSTANCE(), window_.hwnd, nullptr, true, true, true))
            return nullptr;
        started_ = true;
        DirectXInfo& dx = *graphics_.GetDirectXInfo();
        dx.ReleaseDevice();
        if (dx.CreateDevice(window_.hwnd, 0, HWND(), true) != D3D_OK)
            return nullptr;
        InitQuadBuffers();
        return dx.TheD3DDevice();
    }

private:
    int width_, height_;
    gl_screen::GlWindow window_;
    BaseGraphics graphics_;
    BaseConfig config_ = GetBaseConfig();
    bool started_ = false;
};

struct FrameView
{
    D3DXVECTOR3 eye, at;
    float farPlane;
    D3DCOLOR clear;
    D3DVECTOR lightDirection;
    D3DCOLORVALUE lightColour;
    D3DCOLORVALUE diffuse;
    D3DCOLOR ambient;
};

// Clears the frame, begins the scene and sets camera, light and material.
inline void BeginFrame(IDirect3DDevice8* dev, Scene& scene, int width, int height, const FrameView& v)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, v.clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMATRIX world, view, proj;
    D3DXMatrixIdentity(&world);
    D3DXMatrixLookAtLH(&view, &v.eye, &v.at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, float(width) / float(height), 5.0f, v.farPlane);
    scene.worldMatrixStack.LoadMatrix(world);
    scene.viewMatrixStack.LoadMatrix(view);
    scene.projMatrixStack.LoadMatrix(proj);
    g_pRenderStateManager->SetTransform(D3DTS_WORLD, &world);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
    D3DVIEWPORT8 vp{0, 0, DWORD(width), DWORD(height), 0.0f, 1.0f};
    dev->SetViewport(&vp);

    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = v.lightColour;
    light.Direction = v.lightDirection;
    g_pRenderStateManager->SetLight(0, &light);
    g_pRenderStateManager->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = v.diffuse;
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    g_pRenderStateManager->SetMaterial(&material);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, v.ambient);
    g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, TRUE);
    g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, TRUE);
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}
}  // namespace terrain_screen
