// The fields of a farm on the kingdom map Vael as they reach the screen: the
// staged map with the game's tile sets and cultivation script, parcel 4 farmed
// from its seed tile with part of its land grown at once, a few growth steps
// more (so that young, grown and ripe crops lie side by side) and a few fields
// foraged to rubble. The ground is drawn on the gl back end in a real window
// (a display, or a virtual one started here) on Mesa's software renderer and
// compared with a reference image (GAME_UPDATE_FIXTURES=1 writes it anew).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "MapScreen.h"
#include "VaelWorld.h"
#include "core/FileSystem.h"
#include "houses/cParcelRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cTileRenderMap.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
constexpr int kFieldsWidth = 240, kFieldsHeight = 180;
constexpr int32_t kFieldsFarm = 4;

TEST(VaelFieldsScreen, AFarmsFieldsShowTheirCropsByStageAndTheirRubble)
{
    const std::filesystem::path user = map_screen::UseStagedInstall("vael_fields_screen");
    map_screen::GraphicsWindow window;
    if (!window.Open(kFieldsWidth, kFieldsHeight, "VaelFields"))
        GTEST_SKIP() << "no display, Xvfb or window";
    IDirect3DDevice8* dev = window.Device();

    gl_screen::Image frame;
    int32_t stages[4] = {};   // tiles of the farm at crop stage 0, 1, 2 and with rubble
    {
        map_screen::VaelWorld vael;
        ASSERT_NO_FATAL_FAILURE(vael.Load());
        cKingdomMap* map = vael.map;
        Scene scene;
        gGraphics.setCurrentScene(&scene);
        cCultivationSystem& fields = *g_pCultivationSystem;
        struct Restore
        {
            cCultivationTuning savedTuning = g_CultivationTuning;
            ~Restore()
            {
                g_pCultivationSystem->Clear();
                GetServerGame().GetResourceLevel().m_Parcels.DeleteAll();
                g_CultivationTuning = savedTuning;
                gGame.GetMapList().GetTileRenderMap().Release();
                gGame.GetMapList().SetCurrentMap(-1);
                gGraphics.setCurrentScene(nullptr);
            }
        } restore;
        fields.Clear();
        vael.interp->RunFile(u"cultivation.gs");

        // The farm's land: half of it grown at once, then growth steps of a
        // second each, then crops near the field being sown foraged.
        cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
        ASSERT_EQ(g_pServerParcelTable, &parcels);
        static constexpr float kOrigin[3] = {0, 0, 0};
        ASSERT_NE(parcels.CreateParcel(cServerResourceParcel::KIND_FARM, kFieldsFarm, kOrigin), nullptr);
        fields.SetParcelKind(kFieldsFarm, 0, cServerResourceParcel::KIND_FARM, 50);
        fields.InitParcels();
        cParcelCultivation* record = fields.GetParcelCultivation(kFieldsFarm);
        ASSERT_NE(record, nullptr);
        ASSERT_GT(record->m_Groups.size(), 8u);
        for (int32_t i = 0; i < cCultivationTuning::kRates; ++i)
            g_CultivationTuning.m_StageSeconds[i] = 1.0f;
        g_CultivationTuning.SetRealTimeVars2TickTime();
        const auto count = [&] {
            std::fill(std::begin(stages), std::end(stages), 0);
            for (int32_t y = 0; y < map->GetHeightInTiles(); ++y)
                for (int32_t x = 0; x < map->GetWidthInTiles(); ++x)
                {
                    if (map->GetTileMap().GetOverlayTileset(x, y, 3) >= 0)
                        ++stages[3];
                    else if (const int32_t stage = GetTileCropStage(*map, x, y); stage >= 0)
                        ++stages[stage];
                }
        };
        // Until the field being sown shows young and grown crops together (a
        // field ripens cell by cell: one cell young, the one before it grown);
        // the view looks at it.
        for (int32_t tick = 0; tick < 3000 && (stages[0] == 0 || stages[1] == 0); ++tick)
        {
            fields.Update(true);
            count();
        }
        ASSERT_LT(size_t(record->m_iGroupIndex), record->m_Groups.size());
        int32_t cx = 0, cy = 0;
        record->m_Groups[size_t(record->m_iGroupIndex)].GetCell(0, cx, cy);
        fields.Forage(kFieldsFarm, cx + 3, cy + 2, 6);
        count();

        ASSERT_TRUE(map->GetTerrainPatchGrid().Build(&scene, 8, map, nullptr));
        cTileRenderMap& blocks = gGame.GetMapList().GetTileRenderMap();
        blocks.SetMap(map);
        ASSERT_TRUE(blocks.Init(64));
        blocks.Reset(8);
        gGame.GetMapList().SetCurrentMap(KINGDOM);
        float at[3];
        map->GetTileWorldPosition(cx, cy, at);
        // Renderer space: map y, height, map x.
        const map_screen::FrameSetup f = map_screen::VaelAfternoon(kFieldsWidth, kFieldsHeight, {at[1] - 16.0f, 16.0f, at[0] - 3.0f},
                                                                   {at[1], 0.0f, at[0]});
        map_screen::DrawKingdomFrame(dev, scene, *map, vael.granny, f, kFieldsWidth, kFieldsHeight, &frame);
    }
    cTerrainPatchGrid::ReleaseShared();
    window.graphics.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(user, ec);

    for (int32_t s = 0; s < 4; ++s)
        EXPECT_GT(stages[s], 0) << (s < 3 ? "tiles at crop stage " : "tiles of rubble ") << (s < 3 ? s : 3);
    gl_screen::ExpectLikeReference(frame, "startup_vael_fields.bmp");
}
}  // namespace
