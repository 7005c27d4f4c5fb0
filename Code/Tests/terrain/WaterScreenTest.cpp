// The bundled kingdom map "Vael" as its water reaches the screen: the staged map
// file read by the game's own map load into the graphics object on the gl back
// end in a real window (a display, or a virtual one started here) on Mesa's
// software renderer; the camera over the east coast where the river runs into
// the sea, the ground lit by one directional light, the ocean and the river
// drawn by their passes at animation time 0; read back and compared with a
// reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MapScreen.h"
#include "terrain/ter_TerrainWater.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cTileRenderMap.h"
#include "maps/cTilesetList.h"
#include "platform/d3d/D3DControl.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
constexpr int kWaterShotWidth = 200, kWaterShotHeight = 150;

std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DrawFrame(IDirect3DDevice8* dev, Scene& scene, cBaseMap& map, gl_screen::Image* frame)
{
    // Renderer space is (world y, height, world x): the eye south-west of the
    // river mouth, high over the land, looking north-east at the coast.
    const float tx = float(map.GetTileSizeX()), ty = float(map.GetTileSizeY());
    map_screen::FrameSetup f;
    f.width = kWaterShotWidth, f.height = kWaterShotHeight;
    f.eye = {66.0f * ty, 16.0f * tx, 34.0f * tx};
    f.target = {54.0f * ty, 0.0f, 50.0f * tx};
    f.farZ = 5000.0f;
    f.clear = D3DCOLOR_XRGB(140, 170, 200);
    f.sunDirection = {-0.4f, -0.7f, 0.5f};
    f.sun = {1.0f, 0.95f, 0.85f, 1.0f};
    f.diffuse = {0.5f, 0.7f, 0.35f, 1.0f};
    f.ambient = D3DCOLOR_XRGB(60, 60, 60);
    uint32_t errors = 0;
    map_screen::BeginFrame(dev, scene, f, &errors);
    cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
    grid.UpdateVisibleSet();
    EXPECT_GT(grid.GetVisibleCount(), 4);
    grid.GetWater().m_Stats = {};
    grid.RenderPatches(grid.GetTrianglesPerPatch());
    EXPECT_GT(grid.GetWater().m_Stats.oceanDraws, 0);
    EXPECT_GT(grid.GetWater().m_Stats.riverDraws, 0);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;

    ASSERT_TRUE(gl_screen::ReadFrame(dev, kWaterShotWidth, kWaterShotHeight, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Vael drawn and compared with the reference `fixture`; with bShaders the device
// draws through shaders (the shader setting on) and the water passes draw through theirs.
void DrawVael(bool bShaders, const char* fixture)
{
    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    const std::vector<uint8_t> bytes = ReadAll(stage / "Map" / "Resource" / "Vael.qxm");
    ASSERT_FALSE(bytes.empty()) << "the staged map Vael";
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / ("water_screen_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder(stage.string());
    cFileSystem::SetUserFolder(user.string());
    // The settings' "Disable Shaders" switch, off for the shader frame.
    struct Shaders
    {
        explicit Shaders(bool on) { g_pDeviceCaps->m_bShadersOff = !on; }
        ~Shaders() { g_pDeviceCaps->m_bShadersOff = true; }
    } shaders(bShaders);
    map_screen::GraphicsWindow window;
    if (!window.Open(kWaterShotWidth, kWaterShotHeight, "WaterScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    IDirect3DDevice8* dev = window.Device();
    ASSERT_NE(dev, nullptr);
    cTerrainWater::s_fFixedTime = 0.0f;

    gl_screen::Image frame;
    {
        Scene scene;
        gGraphics.setCurrentScene(&scene);
        BuildStartupTables();
        cMapList maps;
        ASSERT_TRUE(maps.initialize());
        {
            std::unique_ptr<GSInterpreter> interp = CreateGameInterpreter();
            DlgSys::LoadTextLibrary(u"qarv3text.dll");
            interp->RunFile(u"tilesets.gs");
        }
        // The script sets up the game's own maps; this test's map takes the
        // kingdom map's tile size it gives them (the map file was made with it).
        maps.GetMap(KINGDOM)->SetTileSize(3.0f, 3.0f);
        // The ground textures of the tile set, composed into block textures.
        gGame.GetTilesetList().LoadAllTextures();
        cGameGeneralInfo info;
        cSerializeMap load(u"Vael.qxm");
        load.SetOwners({&maps, &info, nullptr, nullptr});
        ASSERT_TRUE(load.LoadFromBytes(bytes.data(), bytes.size()));
        cBaseMap& map = *maps.GetMap(KINGDOM);
        ASSERT_EQ(map.GetWidthInTiles(), 64);
        ASSERT_TRUE(maps.GetTileRenderMap().Init(64));
        maps.GetTileRenderMap().SetMap(&map);
        maps.GetTileRenderMap().Reset(8);
        cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
        // The stored record was read: one river, ocean and river patches.
        EXPECT_TRUE(grid.IsDeepWaterPresent());
        EXPECT_EQ(grid.GetDeepWater().m_iRiverCount, 1);
        // Every ocean and river patch with vertices holds the layout of its pass.
        int32_t drawn = 0;
        for (int32_t i = 0; i < grid.GetPatchCount(); ++i)
        {
            std::vector<const cDeepWaterPatch*> patches = {grid.GetWater().GetDeepOceanPatch(i)};
            for (int32_t k = 0; k < grid.GetWater().GetDeepRiverPatchCount(i); ++k)
                patches.push_back(grid.GetWater().GetDeepRiverPatch(i, k));
            for (const cDeepWaterPatch* p : patches)
                if (p && p->GetVertexCount() > 0)
                {
                    EXPECT_EQ(p->IsUsingShader(), bShaders) << "patch " << i;
                    ++drawn;
                }
        }
        EXPECT_GT(drawn, 10);
        EXPECT_EQ(grid.GetWater().GetDeepOceanPatch(7)->IsUsingShader(), bShaders);
        DrawFrame(dev, scene, map, &frame);
        maps.GetTileRenderMap().Release();
        maps.DeleteMaps();
        gGame.GetTilesetList().DeleteAll();
        FreeExitTables();
        gGraphics.setCurrentScene(nullptr);
    }
    cTerrainPatchGrid::ReleaseShared();
    window.graphics.shutdown();
    cTerrainWater::s_fFixedTime = -1.0f;
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
    gl_screen::ExpectLikeReference(frame, fixture);
}

TEST(WaterScreenTest, VaelCoastAndRiverLookLikeTheReference)
{
    DrawVael(false, "terrain_vael_water_frame.bmp");
}

TEST(WaterScreenTest, VaelWaterThroughItsShadersLooksLikeTheReference)
{
    DrawVael(true, "terrain_vael_water_shaders_frame.bmp");
}
}  // namespace
