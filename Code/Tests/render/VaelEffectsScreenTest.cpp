// The renderer's effects on the bundled kingdom map "Vael" as they reach the
// screen: the staged map file read with the game's own load and drawn through
// the map's own draw step, which also moves and draws the live particle
// emitters (a fire burning on the land); the sunlight that "kingdom.gs" sets
// up and enables, moved by the game's ticks; the aim cursor model standing on
// the tile under the mouse; and a debug line drawn through the overview map's
// diagram overlay in the corner. Two frames, some game time apart, each
// compared with its reference image; between them the fire has moved on and
// the sun has turned.
//
// GAME_UPDATE_FIXTURES=1 writes the reference images anew; every run leaves
// the frames it drew under the references' names in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "MapScreen.h"
#include "VaelWorld.h"
#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "core/RandomGenerator.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "maps/cTileRenderMap.h"
#include "render/BaseMouseCursor.h"
#include "render/cDrawable.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
constexpr int kEffectsWidth = 240, kEffectsHeight = 180;
// The mouse over the open land in the frame's lower left, the fire in the
// field above it.
constexpr int32_t kMouseX = 38, kMouseY = 118;
constexpr int32_t kFireX = 45, kFireY = 95;

struct EffectsFrame
{
    gl_screen::Image image;
    int32_t pickedTile[2] = {-1, -1};
    int32_t fireParticles = 0;
};

void DrawEffectsFrame(IDirect3DDevice8* dev, Scene& scene, cKingdomMap& map, EffectsFrame* out)
{
    // The eye south-west of the map's middle, high up, looking north-east;
    // the light is the scene's sunlight alone.
    map_screen::FrameSetup f;
    f.width = kEffectsWidth, f.height = kEffectsHeight;
    f.eye = {78.0f, 34.0f, 6.0f};
    f.target = {42.0f, 0.0f, 38.0f};
    f.fovY = D3DX_PI / 4;
    f.nearZ = 2.0f;
    f.clear = D3DCOLOR_XRGB(40, 80, 150);
    f.sun = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t errors = 0;
    map_screen::BeginFrame(dev, scene, f, &errors);
    scene.m_fViewportWidth = float(kEffectsWidth), scene.m_fViewportHeight = float(kEffectsHeight);
    // The scene's lights (the sun) at their places, over the frame's own.
    DWORD index = 0;
    for (Light* l = scene.GetNextLight(nullptr); l; l = scene.GetNextLight(l), ++index)
        ASSERT_EQ(l->commit(index), D3D_OK);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, g_SunlightAmbient);

    cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
    grid.UpdateVisibleSet();
    grid.RenderPatches(grid.GetTrianglesPerPatch());

    // The aim cursor on the tile under the mouse, queued for the models' pass.
    BaseMouseCursor& cursor = *scene.GetMouseCursor();
    gGame.m_Mouse.m_iX = kMouseX, gGame.m_Mouse.m_iY = kMouseY;
    // Picking switches to the map's viewport and back, which sets the scene's
    // own projection again; the frame keeps its camera.
    const D3DXMATRIX view = scene.viewMatrixStack.get().matrix, proj = scene.projMatrixStack.get().matrix;
    ASSERT_TRUE(map.PickTile(kMouseX, kMouseY, out->pickedTile));
    scene.viewMatrixStack.LoadMatrix(view);
    scene.projMatrixStack.LoadMatrix(proj);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
    cursor.Set3DCursor(1);
    ASSERT_TRUE(cursor.Draw(true));
    ASSERT_EQ(g_pGrannySystem->GetRenderCount(BaseMouseCursor::kCursorRenderList), 1);
    // It stands at the centre of the tile under the mouse, on its ground.
    float centre[3];
    map.GetTileMap().GetTileCenter(out->pickedTile[0], out->pickedTile[1], centre[0], centre[1], centre[2]);
    const float* placed = cursor.current3D->GetPosition(nullptr);
    EXPECT_EQ(placed[0], centre[0]);
    EXPECT_EQ(placed[1], centre[1]);
    EXPECT_EQ(placed[2], centre[2]);

    // The map's draw step: the objects, then the particles of the frame.
    g_fFrameSeconds = 0.1f;
    map.DrawObjects();

    // The overview in the corner with a debug line across it.
    cOverviewMap& overview = *map.GetOverviewMap();
    cDrawableImp guide(cDrawableImp::kOverlay, &overview);
    const cVector3f from(20.0f, 100.0f, 0.0f), to(110.0f, 16.0f, 0.0f);  // tiles (10, 50) to (55, 8)
    const float yellow[3] = {1.0f, 1.0f, 0.0f};
    guide.DrawLine(&from, &to, yellow);
    // The overview is drawn with the dialogs: flat, unlit, over everything.
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE);
    g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pRenderStateManager->SetRenderState(D3DRS_FOGENABLE, FALSE);
    ASSERT_TRUE(overview.Render());
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;

    ASSERT_TRUE(gl_screen::ReadFrame(dev, kEffectsWidth, kEffectsHeight, &out->image));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(VaelEffectsScreenTest, FireSunlightCursorAndOverviewLineOnTheKingdomMap)
{
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / ("vael_effects_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(user.string());
    map_screen::GraphicsWindow window;
    if (!window.Open(kEffectsWidth, kEffectsHeight, "VaelEffectsScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    IDirect3DDevice8* dev = window.Device();

    EffectsFrame frames[2];
    {
        map_screen::VaelWorld vael;
        ASSERT_NO_FATAL_FAILURE(vael.Load());
        cKingdomMap* map = vael.map;
        gGame.GetMapList().SetCurrentMap(KINGDOM);
        // The map's view is the whole window (the program's graphics object
        // keeps the rectangle the map's viewport switches to).
        gGraphics.SetViewRect(0, 0, kEffectsWidth, kEffectsHeight);
        map->SetViewRectToScreen();

        // The game's scene, whose tick the game's clock drives.
        gGame.m_pScene = std::make_unique<Scene>();
        Scene& scene = *gGame.GetScene();
        struct SceneBack {
            ~SceneBack()
            {
                g_ParticleEmitterList.Clear();
                if (g_pClientGame)
                    g_pClientGame->RemoveAll();
                gGraphics.setCurrentScene(nullptr);
                gGame.m_pScene.reset();
                gGame.m_Clock.Reset();
            }
        } sceneBack;
        ASSERT_TRUE(scene.initialize(true, &window.graphics));
        gGraphics.setCurrentScene(&scene);
        BaseMouseCursor& cursor = *scene.GetMouseCursor();
        cursor.Load3DCursorSet();
        ASSERT_NE(cursor.models3D[1]->m_pModel, vael.granny.GetDummyModel());

        CreateClientGame();  // the game's, whose objects the map's draw step queues
        ASSERT_EQ(g_pClientGame->CreateResourceObjects(GetServerGame().GetResourceLevel()),
                  GetServerGame().GetResourceLevel().GetObjectCount());
        ASSERT_TRUE(map->GetTerrainPatchGrid().Build(&scene, 8, map, nullptr));
        cTileRenderMap& blocks = gGame.GetMapList().GetTileRenderMap();
        blocks.SetMap(map);
        ASSERT_TRUE(blocks.Init(64));
        blocks.Reset(8);
        struct BlocksBack {
            cTileRenderMap& blocks;
            ~BlocksBack() { blocks.Release(); }
        } blocksBack{blocks};
        cOverviewMap& overview = *map->GetOverviewMap();
        overview.SetItemRect(kEffectsWidth - 68, 4, kEffectsWidth - 4, 68);
        overview.UpdateColours();
        overview.Rebuild();  // the whole map with its parcel borders, as a loaded map gets

        // The kingdom map's own script: view presets, and the sunlight it
        // enables for the game's tick.
        vael.interp->RunFile(u"kingdom.gs");
        ASSERT_TRUE(scene.GetSunlight().m_uFlags & Sunlight::kEnabled);

        // The device's buffers of the models, particles and overlays are made
        // by the first frame; the frames after it are the ones compared.
        EffectsFrame warmUp;
        ASSERT_NO_FATAL_FAILURE(DrawEffectsFrame(dev, scene, *map, &warmUp));

        // A fire in the open field left of the middle, on the ground of the
        // tile under that point of the screen.
        g_randomGenerator.SetState(1234567);
        int32_t fireTile[2] = {-1, -1};
        ASSERT_TRUE(map->PickTile(kFireX, kFireY, fireTile));
        float gx = 0, gy = 0, gz = 0;
        map->GetTileMap().GetTileCenter(fireTile[0], fireTile[1], gx, gy, gz);
        std::unique_ptr<cParticleEmitter> fire(g_ParticleEmitterList.AddEmitter(u"Fire", D3DXVECTOR3(gx, gy, gz), true));
        ASSERT_NE(fire, nullptr);
        ASSERT_NE(fire->m_pChained, nullptr) << "the smoke rises from the fire";

        // Morning: a tenth of the game year (the sun makes one round a year).
        for (int tick = 0; tick < kTicksPerYear / 10; ++tick)
            gGame.AdvanceTick();
        for (int frame = 0; frame < 5; ++frame)
            g_ParticleEmitterList.UpdateAll(0.1f, 1.0f);
        ASSERT_NO_FATAL_FAILURE(DrawEffectsFrame(dev, scene, *map, &frames[0]));
        frames[0].fireParticles = fire->ParticleCount();
        const D3DCOLOR morning = g_SunlightAmbient;

        // Towards noon, a third of the year later; the fire burnt on for a second.
        for (int tick = 0; tick < kTicksPerYear / 3; ++tick)
            gGame.AdvanceTick();
        EXPECT_NE(g_SunlightAmbient, morning) << "the sun moves with the game clock";
        for (int frame = 0; frame < 9; ++frame)
            g_ParticleEmitterList.UpdateAll(0.1f, 1.0f);
        ASSERT_NO_FATAL_FAILURE(DrawEffectsFrame(dev, scene, *map, &frames[1]));
        frames[1].fireParticles = fire->ParticleCount();
        cursor.Release();
    }
    cTerrainPatchGrid::ReleaseShared();
    window.graphics.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(user, ec);

    for (const EffectsFrame& f : frames)
    {
        EXPECT_GT(f.fireParticles, 0);
        EXPECT_GE(f.pickedTile[0], 0);
    }
    EXPECT_EQ(frames[0].pickedTile[0], frames[1].pickedTile[0]);
    EXPECT_EQ(frames[0].pickedTile[1], frames[1].pickedTile[1]);
    EXPECT_GT(gl_screen::DifferingPixels(frames[0].image, frames[1].image), kEffectsWidth * kEffectsHeight / 20)
        << "the light and the fire change between the frames";
    gl_screen::ExpectLikeReference(frames[0].image, "render_vael_effects_morning.bmp");
    gl_screen::ExpectLikeReference(frames[1].image, "render_vael_effects_noon.bmp");
}
}  // namespace
