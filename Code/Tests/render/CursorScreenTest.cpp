// The mouse cursor as it reaches the screen: the graphics object started on
// the gl back end in a real window (a display, or a virtual one started here)
// on Mesa's software renderer; one frame of the walker lit by the scene's
// sunlight, the facing arrow (the three-dimensional cursor) standing on the
// ground of its anchor tile, turned toward the tile under the mouse, and the
// default arrow picture at the mouse on top; read back and
// compared with a reference image. The cursor's pictures and models are the
// staged ones.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GlScreen.h"
#include "core/FileSystem.h"
#include "maps/cBaseMap.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/BaseMouseCursor.h"
#include "render/cBillboardSprite.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/gfx_Scene.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

namespace {

constexpr int kCursorShotSize = 96;

// A map of 2 x 2 tiles of one world unit whose every screen point lies over
// tile (1, 0); its tile (0, 0) stands on a hill of height 0.25.
class OneTileMap : public cBaseMap
{
public:
    OneTileMap()
    {
        SetTileSize(1.0f, 1.0f);
        CreateTileMap(2, 2);
        GetTileMap().GetTile(0, 0).z = 0.25f;
    }
    bool PickTile(int32_t, int32_t, int32_t tile[2]) override
    {
        tile[0] = 1;
        tile[1] = 0;
        return true;
    }
    bool IsCombatMap() const override { return true; }
};

void DrawFrame(IDirect3DDevice8* dev, Scene& scene, cGrannySystem& granny, cModelInstance* walker,
               BaseMouseCursor& cursor, gl_screen::Image* frame)
{
    g_pRenderStateManager->RestoreDefaults(false);
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(30, 40, 60), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    D3DXMATRIX view, proj;
    D3DXVECTOR3 eye(-6.0f, 5.0f, -5.0f), at(0.5f, 1.0f, 0.0f), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
    // Noon of a day whose sun is warm white over a blue-grey ambient.
    Sunlight& sun = scene.GetSunlight();
    ASSERT_EQ(sun.Reset(1, true), 2);
    ASSERT_TRUE(sun.SetupChannel(1, D3DXVECTOR3(0.3f, -1.0f, 0.2f), D3DXVECTOR3(1.0f, 0.0f, 0.3f), 1.2f, -1.2f));
    for (float t : {0.0f, 1.0f}) {
        ASSERT_TRUE(sun.AddKey(0, {t, 0.25f, 0.25f, 0.3f, 1.0f}));
        ASSERT_TRUE(sun.AddKey(1, {t, 1.0f, 0.95f, 0.8f, 1.0f}));
    }
    sun.Calculate(0.5f);
    // The scene's frame sends the lights the sunlight changed.
    DWORD index = 0;
    for (Light* l = scene.GetNextLight(nullptr); l; l = scene.GetNextLight(l), ++index)
        if (l->m_bDirty) {
            ASSERT_EQ(l->commit(index), D3D_OK);
        }
    g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, TRUE);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, g_SunlightAmbient);
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    g_pRenderStateManager->SetMaterial(&material);
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);

    // The scene pass: the walker, and the facing arrow from the anchor tile.
    granny.QueueForRender(walker, 0);
    cursor.Set3DCursor(0);
    cursor.anchorX = cursor.anchorY = 0;
    ASSERT_TRUE(cursor.Draw(true));
    ASSERT_EQ(granny.GetRenderCount(BaseMouseCursor::kCursorRenderList), 1);
    // The anchor tile's centre (0.5, 0.5) on its ground (0.25), given in game
    // order and kept in the renderer's (y, z, x).
    const float* placed = cursor.models3D[0]->GetPosition(nullptr);
    EXPECT_EQ(placed[0], 0.5f);
    EXPECT_EQ(placed[1], 0.5f);
    EXPECT_EQ(placed[2], 0.25f);
    EXPECT_EQ(cursor.models3D[0]->m_MatrixPosition[1], 0.25f);
    granny.RenderFrame(0.0f, 0.0f, view);
    // The dialog pass: the picture at the mouse.
    cursor.Set3DCursor(-1);
    cursor.SetCursor(0);
    cursor.mouseX = 60;
    cursor.mouseY = 30;
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_TRUE(cursor.Draw(false));
    ASSERT_EQ(dev->EndScene(), D3D_OK);

    ASSERT_TRUE(gl_screen::ReadBackBuffer(dev, kCursorShotSize, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(CursorScreenTest, ModelSunlightAndBothCursorsLookLikeTheReference)
{
    gl_screen::GlWindow window;
    if (!window.Open(kCursorShotSize, kCursorShotSize, "CursorScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    HWND hwnd = window.hwnd;
    char folder[] = "/tmp/cursor_screen_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(folder);
    struct Restore {
        BaseConfig config = GetBaseConfig();
        ~Restore()
        {
            GetBaseConfig() = config;
            gGame.GetMapList().SetMap(COMBAT, nullptr);
            *g_pRenderStateManager = cRenderStateManager();
        }
    } restore;
    GetBaseConfig().m_iWidth = kCursorShotSize;
    GetBaseConfig().m_iHeight = kCursorShotSize;
    cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    *g_pRenderStateManager = cRenderStateManager();
    DeactivateShaders();

    gl_screen::Image frame;
    {
        BaseGraphics graphics;
        ASSERT_TRUE(graphics.initialize(HINSTANCE(), hwnd, nullptr, true, true, true));
        DirectXInfo& dx = *graphics.GetDirectXInfo();
        dx.ReleaseDevice();
        ASSERT_EQ(dx.CreateDevice(hwnd, 0, HWND(), true), D3D_OK);
        InitQuadBuffers();
        IDirect3DDevice8* dev = dx.TheD3DDevice();
        {
            auto scene = std::make_unique<Scene>();
            ASSERT_TRUE(scene->initialize(true, &graphics));
            cGrannySystem granny;
            ASSERT_TRUE(granny.Init(0.0f, 0.0f, nullptr, 2));
            gGame.GetMapList().SetMap(COMBAT, std::make_unique<OneTileMap>());
            gGame.GetMapList().SetCurrentMap(COMBAT);
            cModelInstance* walker = granny.CreateModelInstance(granny.LoadModel(u"Graphics\\Walker.GR2"));
            walker->SetPosition(3.5f, 0.0f, -0.5f);
            BaseMouseCursor& cursor = *scene->GetMouseCursor();
            cursor.LoadCursorSet();
            cursor.Load3DCursorSet();
            for (int32_t n = 0; n < BaseMouseCursor::kModelCount; ++n)
                ASSERT_NE(cursor.models3D[n]->m_pModel, granny.GetDummyModel()) << n;
            DrawFrame(dev, *scene, granny, walker, cursor, &frame);
            cursor.Release();
            delete walker;
            granny.Shutdown();
        }
        graphics.shutdown();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    gl_screen::ExpectLikeReference(frame, "render_cursor_frame.bmp");
}

}  // namespace
