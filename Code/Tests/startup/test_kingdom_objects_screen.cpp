// The armies of a house on the kingdom map Vael as they reach the screen: the
// staged map with its trees, buildings and border posts, three knights of
// house 0 standing in its parcels (their client objects made as the server
// announces them), one of them selected by the local user with its ring, then
// sent to another parcel of the house: it walks along its path, drawn between
// the ticks, and its arrival is reported. The graphics object runs on the gl
// back end in a real window (a display, or a virtual one started here) on
// Mesa's software renderer; the frames are read back and compared with
// reference images (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../ai/EventRecorder.h"
#include "MapScreen.h"
#include "VaelWorld.h"
#include "ai/cFindMove.h"
#include "ai/cServerResourceArmyAI.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientObjectList.h"
#include "client/cKingdomGraphics.h"
#include "core/FileSystem.h"
#include "houses/cParcelRegion.h"
#include "interface/User.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cTileRenderMap.h"
#include "render/cGrannySystem.h"
#include "render/cParticleEmitter.h"
#include "resource/cArmyTuning.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceLevel.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
constexpr int kWidth = 240, kHeight = 180;

// The world point at the middle of a tile.
void TileMiddle(const cKingdomMap& map, int32_t x, int32_t y, float out[3])
{
    map.GetTileWorldPosition(x, y, out);
}

// One frame of the kingdom map's client objects seen from above the point
// (map x, y): the ground, then every object of the map's lists.
void DrawFrame(IDirect3DDevice8* dev, Scene& scene, cKingdomMap& map, cGrannySystem& granny, const float at[3],
               gl_screen::Image* frame)
{
    // Renderer space: map y, height, map x.
    const map_screen::FrameSetup f =
        map_screen::VaelAfternoon(kWidth, kHeight, {at[1] - 30.0f, 28.0f, at[0] - 6.0f}, {at[1], 0.0f, at[0]});
    map_screen::DrawKingdomFrame(dev, scene, map, granny, f, kWidth, kHeight, frame);
}

TEST(KingdomObjectsScreen, TheHousesKnightsStandOnTheMapAndASelectedOneMarchesToAParcel)
{
    const std::filesystem::path user = map_screen::UseStagedInstall("kingdom_objects_screen");
    map_screen::GraphicsWindow window;
    if (!window.Open(kWidth, kHeight, "KingdomObjects"))
        GTEST_SKIP() << "no display, Xvfb or window";
    IDirect3DDevice8* dev = window.Device();

    gl_screen::Image standing, selected, marching;
    bool bRing = false;
    int32_t arrivalTick = -1;
    std::vector<int32_t> events;
    {
        map_screen::VaelWorld vael;
        ASSERT_NO_FATAL_FAILURE(vael.Load());
        cKingdomMap* map = vael.map;
        Scene scene;
        gGraphics.setCurrentScene(&scene);
        cEventRecording recording;
        cClientFullGame client;
        // Whatever happens below, the game's globals are given back before
        // the client game, the scene and the map go.
        struct Restore
        {
            cClientGame* savedClient = g_pClientGame;
            cArmyTuning savedTuning = g_ArmyTuning;
            cGameClock savedClock = gGame.m_Clock;
            int32_t savedTick = GetServerGame().m_iTick;
            ~Restore()
            {
                gGame.m_User.ClearSelection();
                gGame.m_User.SetPlayerID(-1);
                gGame.GetMapList().GetTileRenderMap().Release();
                gGame.GetMapList().SetCurrentMap(-1);
                if (cBaseMap* kingdom = gGame.GetKingdomMap())
                    kingdom->Clear();
                GetServerGame().GetResourceLevel().m_Armies.Clear();
                g_ArmyTuning = savedTuning;
                gGame.m_Clock = savedClock;
                GetServerGame().m_iTick = savedTick;
                g_pClientGame = savedClient;
                gGraphics.setCurrentScene(nullptr);
            }
        } restore;
        g_pClientGame = &client;
        ASSERT_GT(client.CreateResourceObjects(GetServerGame().GetResourceLevel()), 200);
        ASSERT_TRUE(map->GetTerrainPatchGrid().Build(&scene, 8, map, nullptr));
        cTileRenderMap& blocks = gGame.GetMapList().GetTileRenderMap();
        blocks.SetMap(map);
        ASSERT_TRUE(blocks.Init(64));
        blocks.Reset(8);
        gGame.GetMapList().SetCurrentMap(KINGDOM);

        // Three knights of house 0 in its parcel 4, announced as the server
        // announces a new army.
        int32_t cx = 0, cy = 0, tx = 0, ty = 0;
        map->GetParcelRegions().Get(4)->GetCenterTile(cx, cy);
        map->GetParcelRegions().Get(1)->GetCenterTile(tx, ty);
        cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
        const int32_t offsets[3][2] = {{0, 0}, {2, 1}, {-1, 2}};
        cServerResourceArmy* knights[3] = {};
        for (int32_t i = 0; i < 3; ++i)
        {
            float at[3];
            TileMiddle(*map, cx + offsets[i][0], cy + offsets[i][1], at);
            knights[i] = map_screen::VaelMap::AnnounceArmy(0, at);
        }
        ASSERT_EQ(map->GetMovingObjectList()->Count(), 3);
        float view[3];
        TileMiddle(*map, cx, cy, view);
        DrawFrame(dev, scene, *map, vael.granny, view, &standing);

        // The local user of house 0 selects the first: its ring shows.
        User& me = gGame.m_User;
        me.SetPlayerID(0);
        ASSERT_TRUE(me.SelectArmy(0, knights[0]->GetID()));
        auto* figure = dynamic_cast<cClientResourceArmyGraphic*>(knights[0]->m_pClientObject->m_pGraphic);
        ASSERT_NE(figure, nullptr);
        bRing = figure->IsResourceObjectSelected();
        DrawFrame(dev, scene, *map, vael.granny, view, &selected);

        // A right click on the middle of parcel 1 sends it there: it walks
        // along its path tick by tick at a tile a second.
        g_ArmyTuning.m_fBaseMovementRate = 1.0f;
        for (float& penalty : g_ArmyTuning.m_ForagingMovementPenalty)
            penalty = 1.0f;
        cFindMove finder;
        finder.Init();
        ASSERT_TRUE(map->HandleClick(tx, ty, 1));
        ASSERT_GT(knights[0]->GetArmyData().GetOrderCount(), 0) << "the click gave the order";
        cClientObjectList& moving = *map->GetMovingObjectList();
        for (int32_t tick = 0; tick < 20000 && arrivalTick < 0; ++tick)
        {
            finder.DispatchResults();
            armies.Tick();
            ++GetServerGame().m_iTick;
            gGame.m_Clock.m_fRenderTime += 1.0f / 15.0f;
            gGame.m_Clock.m_fLastTickTime = gGame.m_Clock.m_fRenderTime;
            moving.Update(gGame.m_Clock.m_fRenderTime);
            if (tick == 100)
            {
                const float* p = knights[0]->GetArmyData().GetPosition();
                const float at[3] = {p[0], p[1], p[2]};
                DrawFrame(dev, scene, *map, vael.granny, at, &marching);
            }
            if (knights[0]->GetArmyData().GetOrderCount() == 0)
                arrivalTick = tick;
        }
        events = recording.Types();
        int32_t ax = 0, ay = 0;
        knights[0]->GetArmyData().GetTilePosition(ax, ay);
        EXPECT_EQ(ax, tx);
        EXPECT_EQ(ay, ty);
        finder.Shutdown();
    }
    cTerrainPatchGrid::ReleaseShared();
    window.graphics.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(user, ec);

    EXPECT_TRUE(bRing) << "the selected knight's graphic carries the selection";
    EXPECT_GT(arrivalTick, 100) << "the knight arrives after the frame that shows it on the way";
    EXPECT_EQ(events, std::vector<int32_t>{cServerResourceArmyAI::kEventArmyReachedDestination});
    gl_screen::ExpectLikeReference(standing, "startup_kingdom_knights.bmp");
    gl_screen::ExpectLikeReference(selected, "startup_kingdom_knight_selected.bmp");
    gl_screen::ExpectLikeReference(marching, "startup_kingdom_knight_marching.bmp");
}
}  // namespace
