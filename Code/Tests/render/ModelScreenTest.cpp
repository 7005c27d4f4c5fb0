// The walker drawn by the Granny system on the gl back end (a display, or a
// virtual one started here, on Mesa's software renderer): lit by a
// directional light, at the start of its walk and a quarter second in, when
// its spine leans. Each frame is compared with its reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference images anew; every run leaves
// the frames it drew as model_walk_<n>.bmp in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "GlScreen.h"
#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"

namespace {

using namespace gl_screen;

constexpr int kSize = 64;

// One frame of the walker, read back from the back buffer.
void DrawWalker(IDirect3DDevice8* dev, cGrannySystem& granny, cModelInstance* walker, Image* frame)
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

    ASSERT_TRUE(ReadBackBuffer(dev, kSize, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(ModelScreenTest, TheWalkerIsDrawnLitAtTwoTimesOfItsWalk)
{
    GlWindow window;
    if (!window.Open(kSize, kSize, "ModelScreen"))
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
        info.m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(info.m_pD3D, nullptr);
        ASSERT_EQ(CreateLockableDevice(info.m_pD3D, hwnd, &info.m_pDevice), D3D_OK);
        IDirect3DDevice8* dev = info.m_pDevice;
        *g_pRenderStateManager = cRenderStateManager();
        g_pRenderStateManager->SetDevice(dev);
        {
            cMaterialManager materials;
            platform::granny::UseManualClock(true);
            cGrannySystem granny;
            ASSERT_TRUE(granny.Init(0.0f, 0.0f, nullptr, 2));
            cModel* model = granny.LoadModel(u"Graphics\\Walker.GR2");
            ASSERT_NE(model, granny.GetDummyModel());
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
        EXPECT_LE(off, kSize * kSize / 50) << "pixels differing from " << reference;
    }
}

}  // namespace
