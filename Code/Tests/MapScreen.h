// Shared pieces of the screen tests that draw a map: the graphics object on the
// gl back end in a window of its own, and the start of a frame with a camera,
// one directional sun and a material.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "GlScreen.h"
#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cBillboardSprite.h"
#include "render/cCamera.h"
#include "render/cDeviceCaps.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/BaseConfig.h"

namespace map_screen
{
// The staged installation as the install folder and a user folder of the
// test's own under the temporary folder (named by the test and the process),
// which it returns for the test to remove.
inline std::filesystem::path UseStagedInstall(const std::string& name)
{
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(user.string());
    return user;
}

// A window of w x h with the graphics object and its device on it. Open is
// false without a display; the destructor gives back the configuration, the
// current scene and the render-state cache.
class GraphicsWindow
{
public:
    ~GraphicsWindow()
    {
        gGraphics.setCurrentScene(nullptr);
        if (m_bConfigured)
            GetBaseConfig() = m_Config;
        *g_pRenderStateManager = cRenderStateManager();
    }

    bool Open(int width, int height, const char* title)
    {
        if (!m_Window.Open(width, height, title))
            return false;
        m_Config = GetBaseConfig();
        m_bConfigured = true;
        GetBaseConfig().m_iWidth = width;
        GetBaseConfig().m_iHeight = height;
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        *g_pRenderStateManager = cRenderStateManager();
        DeactivateShaders();
        EXPECT_TRUE(graphics.initialize(HINSTANCE(), m_Window.hwnd, nullptr, true, true, true));
        DirectXInfo& dx = *graphics.GetDirectXInfo();
        dx.ReleaseDevice();
        EXPECT_EQ(dx.CreateDevice(m_Window.hwnd, 0, HWND(), true), D3D_OK);
        InitQuadBuffers();
        return dx.TheD3DDevice() != nullptr;
    }

    IDirect3DDevice8* Device() { return graphics.GetDirectXInfo()->TheD3DDevice(); }

    BaseGraphics graphics;

private:
    gl_screen::GlWindow m_Window;
    BaseConfig m_Config;
    bool m_bConfigured = false;
};

struct FrameSetup
{
    int width = 0, height = 0;
    D3DXVECTOR3 eye, target;
    float fovY = D3DX_PI / 3;
    float nearZ = 5.0f, farZ = 1000.0f;
    D3DCOLOR clear = 0;
    D3DCOLORVALUE sun{1, 1, 1, 1};
    D3DVECTOR sunDirection{0, -1, 0};
    D3DCOLORVALUE diffuse{1, 1, 1, 1};
    D3DCOLOR ambient = 0;
};

// Clears the frame, begins the scene, puts the camera of the scene at the eye
// looking at the target (view and projection on the scene's stacks and the
// device) and lights it with the sun on a material of the diffuse colour.
// errors: the device errors counted when the scene began.
inline void BeginFrame(IDirect3DDevice8* dev, Scene& scene, const FrameSetup& f, uint32_t* errors,
                       D3DXMATRIX* viewOut = nullptr)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, f.clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    *errors = GetLastDXError().m_uCount;

    cCamera* camera = scene.GetCamera();
    camera->SetPosition(f.eye.x, f.eye.y, f.eye.z);
    camera->SetTarget(f.target.x, f.target.y, f.target.z);
    const D3DXVECTOR3 eye = camera->GetPosition(), at = camera->GetTarget(), up(0, 1, 0);
    D3DXMATRIX world, view, proj;
    D3DXMatrixIdentity(&world);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, f.fovY, float(f.width) / float(f.height), f.nearZ, f.farZ);
    scene.worldMatrixStack.LoadMatrix(world);
    scene.viewMatrixStack.LoadMatrix(view);
    scene.projMatrixStack.LoadMatrix(proj);
    g_pRenderStateManager->SetTransform(D3DTS_WORLD, &world);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
    D3DVIEWPORT8 vp{0, 0, DWORD(f.width), DWORD(f.height), 0.0f, 1.0f};
    dev->SetViewport(&vp);
    if (viewOut)
        *viewOut = view;

    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = f.sun;
    light.Direction = f.sunDirection;
    g_pRenderStateManager->SetLight(0, &light);
    g_pRenderStateManager->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = f.diffuse;
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    g_pRenderStateManager->SetMaterial(&material);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, f.ambient);
    g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, TRUE);
    g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, TRUE);
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// The afternoon the Vael screen tests draw in: a blue sky, sunlight from the
// south-west on a white material, a 45-degree view from the eye to the target
// (renderer space).
inline FrameSetup VaelAfternoon(int width, int height, D3DXVECTOR3 eye, D3DXVECTOR3 target)
{
    FrameSetup f;
    f.width = width, f.height = height;
    f.eye = eye;
    f.target = target;
    f.fovY = D3DX_PI / 4;
    f.nearZ = 2.0f;
    f.clear = D3DCOLOR_XRGB(40, 80, 150);
    f.sun = {1.0f, 0.96f, 0.86f, 1.0f};
    f.sunDirection = {0.45f, -0.7f, 0.55f};
    f.ambient = D3DCOLOR_XRGB(80, 80, 80);
    return f;
}

// Ends the scene BeginFrame began (no device error since), reads the frame
// back and presents it.
inline void EndFrame(IDirect3DDevice8* dev, uint32_t errors, int width, int height, gl_screen::Image* frame)
{
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;
    ASSERT_TRUE(gl_screen::ReadFrame(dev, width, height, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}
}  // namespace map_screen
