// The walker drawn by the Granny system on the gl back end (a display, or a
// virtual one started here, on Mesa's software renderer): lit by a
// directional light, at the start of its walk and a quarter second in, when
// its spine leans. Each frame is compared with its reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference images anew; every run leaves
// the frames it drew as model_walk_<n>.bmp in the build folder. With the
// shader setting on, the walker's materials take the lit shaders of the
// device's shaders 1.1 and it is drawn through them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "GlScreen.h"
#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/DirectXInfo.h"
#include "render/cDXShader.h"
#include "render/cDeviceCaps.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Scene.h"
#include "render/gfx_Sunlight.h"

namespace {

using namespace gl_screen;

constexpr int kModelShotSize = 64;

// One frame of the walker, read back from the back buffer. With a scene, the
// view, projection and light go to it too (the shaders read them there).
void DrawWalker(IDirect3DDevice8* dev, cGrannySystem& granny, cModelInstance* walker, Image* frame,
                Scene* scene = nullptr)
{
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(30, 40, 60), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    // The camera looks at the walker's chest from the front left and a little above.
    D3DXMATRIX view, proj;
    D3DXVECTOR3 eye(-9.0f, 3.5f, -4.5f), at(0.0f, 1.7f, 0.0f), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 0.9f, 1.0f};
    light.Direction = {0.7f, -0.5f, 0.5f};
    g_pRenderStateManager->SetLight(0, &light);
    g_pRenderStateManager->LightEnable(0, TRUE);
    if (scene) {
        scene->viewMatrixStack.LoadMatrix(view);
        scene->projMatrixStack.LoadMatrix(proj);
        Light* sceneLight = scene->CreateLight(LIGHT_SOURCE_GENERAL);
        D3DXVECTOR3 direction(light.Direction.x, light.Direction.y, light.Direction.z);
        D3DXVec3Normalize(&direction, &direction);
        sceneLight->SetDirection(direction);
        sceneLight->m_BaseColor = light.Diffuse;
        g_SunlightAmbient = D3DCOLOR_XRGB(60, 60, 60);
    }
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    g_pRenderStateManager->SetMaterial(&material);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(60, 60, 60));
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    granny.QueueForRender(walker, 0);
    granny.RenderFrame(0.0f, 0.0f, view);
    ASSERT_EQ(dev->EndScene(), D3D_OK);

    ASSERT_TRUE(ReadBackBuffer(dev, kModelShotSize, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// A lockable device on the window with the render-state cache on it; no
// device when it cannot be made.
void StartDevice(DirectXInfo& info, HWND hwnd)
{
    info.m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!info.m_pD3D || CreateLockableDevice(info.m_pD3D, hwnd, &info.m_pDevice) != D3D_OK)
        return;
    *g_pRenderStateManager = cRenderStateManager();
    g_pRenderStateManager->SetDevice(info.m_pDevice);
}

// The Granny system started with the walker loaded; null when it is not.
cModel* StartWalker(cGrannySystem& granny)
{
    if (!granny.Init(0.0f, 0.0f, nullptr, 2))
        return nullptr;
    cModel* model = granny.LoadModel(u"Graphics\\Walker.GR2");
    return model == granny.GetDummyModel() ? nullptr : model;
}

TEST(ModelScreenTest, TheWalkerIsDrawnLitAtTwoTimesOfItsWalk)
{
    GlWindow window;
    if (!window.Open(kModelShotSize, kModelShotSize, "ModelScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    HWND hwnd = window.hwnd;
    char folder[] = "/tmp/model_screen_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The staged installation folder holds the walker, the dummy model and the dummy texture.
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(folder);
    std::vector<Image> frames(2);
    {
        DirectXInfo info;
        StartDevice(info, hwnd);
        IDirect3DDevice8* dev = info.m_pDevice;
        ASSERT_NE(dev, nullptr);
        {
            cMaterialManager materials;
            platform::granny::UseManualClock(true);
            cGrannySystem granny;
            cModel* model = StartWalker(granny);
            ASSERT_NE(model, nullptr);
            cModelInstance* walker = granny.CreateModelInstance(model);
            walker->SetPosition(0.0f, 0.0f, 0.0f);
            cAnimation* walk = granny.LoadAnimation(u"Graphics\\Walker.GR2");
            ASSERT_NE(walker->AddAnimation(walk, true, 1.0f, 0, 0.0f, nullptr, nullptr), nullptr);
            DrawWalker(dev, granny, walker, &frames[0]);
            // A frame moves the model clock on at its end: an empty one takes it to 0.25 s.
            platform::granny::AdvanceManualClock(0.25);
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            granny.RenderFrame(0.0f, 0.0f, identity);
            DrawWalker(dev, granny, walker, &frames[1]);
            delete walker;
            granny.Shutdown();
            platform::granny::UseManualClock(false);
        }
    }
    std::filesystem::remove_all(folder);

    EXPECT_GT(DifferingPixels(frames[0], frames[1]), 20) << "the spine leans a quarter second in";
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string name = "model_walk_" + std::to_string(i) + ".bmp";
        WriteBmp(std::string(GAME_BINARY_DIR) + "/" + name, frames[i]);
        const std::string reference = std::string(GAME_FIXTURES_DIR) + "/render_" + name;
        if (UpdatingFixtures()) {
            ASSERT_TRUE(WriteBmp(reference, frames[i]));
        }
        Image expected;
        ASSERT_TRUE(ReadBmp(reference, &expected)) << reference;
        // Rasterisers differ at edges: allow small differences, and a few pixels more.
        const int off = DifferingPixels(frames[i], expected);
        EXPECT_GE(off, 0) << reference;
        EXPECT_LE(off, kModelShotSize * kModelShotSize / 50) << "pixels differing from " << reference;
    }
}

// Drawn through the shaders.
TEST(ModelShaderScreenTest, TheWalkerIsDrawnThroughTheLitShaders)
{
    GlWindow window;
    if (!window.Open(kModelShotSize, kModelShotSize, "ModelShaderScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    char folder[] = "/tmp/model_shader_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(folder);
    const cDeviceCaps savedCaps = *g_pDeviceCaps;
    g_pDeviceCaps->m_bShadersOff = false;  // the settings' "Disable Shaders" off
    Image frame;
    bool shaded = false;
    {
        DirectXInfo info;
        StartDevice(info, window.hwnd);
        IDirect3DDevice8* dev = info.m_pDevice;
        ASSERT_NE(dev, nullptr);
        g_pDeviceCaps->Initialize(dev, 0);
        ASSERT_GE(g_pDeviceCaps->m_uVertexShaderVersion, 0x101u);
        {
            cMaterialManager materials;
            platform::granny::UseManualClock(true);
            cGrannySystem granny;
            cModel* model = StartWalker(granny);
            ASSERT_NE(model, nullptr);
            // The shared shaders the materials took; they live until released.
            std::set<cDXShader*> shaders;
            for (const auto& mesh : model->m_Meshes)
                if (cMaterial* m = mesh->m_pMaterial)
                    for (cDXShader* shader : {static_cast<cDXShader*>(m->m_pVertexShader),
                                              static_cast<cDXShader*>(m->m_pBoneVertexShader),
                                              static_cast<cDXShader*>(m->m_pPixelShader)})
                        if (shader)
                            shaders.insert(shader);
            shaded = !shaders.empty();
            cModelInstance* walker = granny.CreateModelInstance(model);
            walker->SetPosition(0.0f, 0.0f, 0.0f);
            Scene scene;
            scene.Reset();
            DrawWalker(dev, granny, walker, &frame, &scene);
            delete walker;
            granny.Shutdown();
            platform::granny::UseManualClock(false);
            DeactivateShaders();
            // Later tests make their own instances on their own devices.
            for (cDXShader* shader : shaders)
                while (shader->Release() > 0) {
                }
        }
    }
    *g_pDeviceCaps = savedCaps;
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(shaded) << "the walker's materials take the lit shaders";
    ExpectLikeReference(frame, "render_model_shader.bmp");
}

}  // namespace
