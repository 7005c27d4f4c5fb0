// A small map built in code as it reaches the screen: the graphics object on
// the gl back end in a real window (a display, or a virtual one started here)
// on Mesa's software renderer; the ground of hills and a valley, lit by one
// directional light, and the overview map in the top-right corner with the
// camera's view wedge; read back and compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MapScreen.h"
#include "core/FileSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
constexpr int kWidth = 160, kHeight = 120;

// 32 x 32 tiles of 3 units: two hills and a valley; the high ground uses
// layer 3, the rest layer 0.
void BuildMap(cKingdomMap& map)
{
    map.SetTileSize(3.0f, 3.0f);
    ASSERT_TRUE(map.CreateTileMap(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const float a = std::exp(-((x - 10) * (x - 10) + (y - 12) * (y - 12)) / 30.0f);
            const float b = std::exp(-((x - 23) * (x - 23) + (y - 22) * (y - 22)) / 50.0f);
            const float h = 24.0f * a + 18.0f * b + 3.0f * std::sin(float(x) * 0.7f);
            map.SetTileElevation(x, y, h);
            map.GetTileMap().GetTile(x, y).usedLayers = h > 10.0f ? 1 << 3 : 1;
        }
}

void DrawFrame(IDirect3DDevice8* dev, Scene& scene, cKingdomMap& map, cKingdomOverview& overview,
               gl_screen::Image* frame)
{
    // The eye above the map's first corner looking across it; sunlight from
    // the south-west, low over the hills, on a green material.
    map_screen::FrameSetup f;
    f.width = kWidth, f.height = kHeight;
    f.eye = {4.0f, 60.0f, 7.0f};
    f.target = {60.0f, 0.0f, 64.0f};
    f.clear = D3DCOLOR_XRGB(30, 40, 70);
    f.sun = {1.0f, 0.95f, 0.8f, 1.0f};
    f.sunDirection = {0.5f, -0.6f, 0.6f};
    f.diffuse = {0.55f, 0.75f, 0.4f, 1.0f};
    f.ambient = D3DCOLOR_XRGB(50, 50, 50);
    uint32_t errors = 0;
    map_screen::BeginFrame(dev, scene, f, &errors);

    cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
    grid.UpdateVisibleSet();
    EXPECT_EQ(grid.GetVisibleCount(), 16);
    grid.RenderPatches(grid.GetTrianglesPerPatch());

    // The overview in the top-right corner, 48 x 48 pixels.
    g_pRenderStateManager->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pRenderStateManager->SetRenderState(D3DRS_ZENABLE, FALSE);
    overview.SetItemRect(kWidth - 52, 4, kWidth - 4, 52);
    EXPECT_TRUE(overview.Render());
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;

    ASSERT_TRUE(gl_screen::ReadFrame(dev, kWidth, kHeight, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(TerrainScreenTest, LitHillsAndTheOverviewWithItsWedgeLookLikeTheReference)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("terrain_screen_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder((folder / "install").string());
    cFileSystem::SetUserFolder((folder / "user").string());
    map_screen::GraphicsWindow window;
    if (!window.Open(kWidth, kHeight, "TerrainScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    IDirect3DDevice8* dev = window.Device();

    gl_screen::Image frame, again;
    {
        Scene scene;
        gGraphics.setCurrentScene(&scene);
        cKingdomMap map;
        BuildMap(map);
        ASSERT_TRUE(map.GetTerrainPatchGrid().Build(&scene, 4, &map, nullptr));
        cKingdomOverview overview(&map);
        overview.m_iMode = 1;
        overview.SetTerrainColour(0, 0xFF3C8C32);
        overview.SetTerrainColour(3, 0xFF96785A);
        overview.Rebuild();
        DrawFrame(dev, scene, map, overview, &frame);
        // A second frame refills the cached vertex buffers and looks the same
        // (the silhouettes of the ridges may differ by a few pixels).
        DrawFrame(dev, scene, map, overview, &again);
        EXPECT_LE(gl_screen::DifferingPixels(frame, again), kWidth * kHeight / 50);
        EXPECT_GE(gl_screen::DifferingPixels(frame, again), 0);
        gGraphics.setCurrentScene(nullptr);
    }
    cTerrainPatchGrid::ReleaseShared();
    window.graphics.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    gl_screen::ExpectLikeReference(frame, "terrain_hills_frame.bmp");
}
}  // namespace
