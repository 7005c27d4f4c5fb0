// The bundled kingdom map "Vael" as it reaches the screen with what stands on
// it: the staged map file read with the game's own load, its ground drawn from
// the composed block textures of the tile render map, and the trees, scrub,
// mountain, parcel buildings and border posts that the map carries drawn by
// the Granny system with their own materials; the graphics object on the gl
// back end in a real window (a display, or a virtual one started here) on
// Mesa's software renderer, read back and compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MapScreen.h"
#include "VaelWorld.h"
#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgTokens.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cTileRenderMap.h"
#include "maps/cTilesetList.h"
#include "maps/cOverlayTileset.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "resource/cServerGame.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
constexpr int kWidth = 240, kHeight = 180;

void DrawFrame(IDirect3DDevice8* dev, Scene& scene, cKingdomMap& map, cGrannySystem& granny,
               gl_screen::Image* frame)
{
    // The eye south-west of the map's middle, high up, looking north-east over
    // the castles of the middle regions and the woods; afternoon sunlight from
    // the south-west on a white material.
    const map_screen::FrameSetup f =
        map_screen::VaelAfternoon(kWidth, kHeight, {78.0f, 34.0f, 6.0f}, {42.0f, 0.0f, 38.0f});
    map_screen::DrawKingdomFrame(dev, scene, map, granny, f, kWidth, kHeight, frame);
}

TEST(VaelScreenTest, TheKingdomMapShowsItsWoodsBuildingsAndBorderPosts)
{
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / ("vael_screen_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(user.string());
    map_screen::GraphicsWindow window;
    if (!window.Open(kWidth, kHeight, "VaelScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    IDirect3DDevice8* dev = window.Device();

    gl_screen::Image frame;
    {
        map_screen::VaelWorld vael;
        ASSERT_NO_FATAL_FAILURE(vael.Load());
        cKingdomMap* map = vael.map;
        const cMapObjectDatabase& db = GetMapObjectDatabase();

        // What the map file carries: trees, scrub, a mountain and buildings.
        const cServerResourceLevel& level = GetServerGame().GetResourceLevel();
        int32_t trees = 0, buildings = 0, mountains = 0;
        for (const auto& o : level.GetObjects())
        {
            const cMapObjectType* type = db.FindObjectType(o->GetData().GetTypeID());
            ASSERT_NE(type, nullptr);
            trees += type->category == MAPOBJ_RL_TREE;
            buildings += type->category == MAPOBJ_RL_BUILDING;
            mountains += type->category == MAPOBJ_RL_MOUNTAIN;
        }
        EXPECT_GT(trees, 200);
        EXPECT_GE(buildings, 15) << "a building for each parcel";
        EXPECT_EQ(mountains, 1);

        Scene scene;
        gGraphics.setCurrentScene(&scene);
        {
            cClientGame client;
            EXPECT_EQ(client.CreateResourceObjects(level), level.GetObjectCount()) << "every object has its model";
            EXPECT_GT(client.CreateBorderPieces(map->GetBorderSystem()), 100);
            ASSERT_TRUE(map->GetTerrainPatchGrid().Build(&scene, 8, map, nullptr));
            cTileRenderMap& blocks = gGame.GetMapList().GetTileRenderMap();
            blocks.SetMap(map);
            ASSERT_TRUE(blocks.Init(64));
            blocks.Reset(8);
            gGame.GetMapList().SetCurrentMap(KINGDOM);  // the objects' lists draw on the current map
            DrawFrame(dev, scene, *map, vael.granny, &frame);
            blocks.Release();
        }
        gGraphics.setCurrentScene(nullptr);
    }
    cTerrainPatchGrid::ReleaseShared();
    window.graphics.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
    gl_screen::ExpectLikeReference(frame, "maps_vael_frame.bmp");
}
}  // namespace
