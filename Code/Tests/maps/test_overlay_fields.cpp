// The field pages of the overlay tile set as the tile render map draws them:
// a page value above the page's index draws from a lower band of its page
// texture (a field's crops by stage, the imported roads), and the crops that the
// cultivation of a farm writes onto the kingdom map's tiles come out as the
// crop graphic of each cell's stage. The page texture here gives every cell its
// own colour, so a composed texel names the cell that was drawn.
#include "render/TextureFixture.h"

#include "CultivationLand.h"

#include <set>

#include "core/RandomGenerator.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTileRenderMap.h"
#include "maps/cTilesetList.h"
#include "render/cMaterial.h"
#include "render/cTexture.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kParcel = 7;
constexpr int32_t kMapSize = 32;
constexpr uint32_t kBacking = 0xFFFF0000;

// The colour of cell c of the field page, and of the road page.
constexpr uint32_t FieldCell(int32_t c) { return 0xFF000000u | uint32_t(c) << 8 | 0x11u; }
constexpr uint32_t RoadCell(int32_t c) { return 0xFF000000u | uint32_t(c) << 8 | 0x77u; }

using cultivation_land::FieldMap;

class OverlayFieldsTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        gGame.GetOverlayTilesetList().DeleteAll();
        // Two 16 x 16 pages of 32-pixel cells: the roads on page 0, the fields on page 1.
        const auto page = [](uint32_t (*colour)(int32_t)) {
            return Picture(512, 512, [colour](uint32_t x, uint32_t y) { return colour(int32_t(y / 32 * 16 + x / 32)); });
        };
        Install("Graphics/Terrain/Roads32.png", page(RoadCell));
        Install("Graphics/Terrain/Fields32.png", page(FieldCell));
        cTilesetList& overlays = gGame.GetOverlayTilesetList();
        const int32_t id = overlays.Add();
        cOverlayTileset& o = *overlays.GetOverlayTileset(id);
        ASSERT_TRUE(o.Setup(1, 0, 16, 16));
        o.SetPageFile(0, u"Graphics\\Terrain\\Roads00.png");
        o.SetPageFile(1, u"Graphics\\Terrain\\Fields00.png");
        for (int32_t type = 0; type < 5; ++type)
            o.SetTerrainType(1, type, 1, 1, 1, type, u"field");
        o.SetTerrainType(0, 6, 1, 1, 1, 6, u"road");
        overlays.LoadAllTextures();
        overlays.Assign(id, KINGDOM);

        m_Globals.Take(m_System, m_Parcels);
        g_randomGenerator.SetState(4242);

        auto map = std::make_unique<FieldMap>();
        ASSERT_TRUE(map->CreateTileMap(kMapSize, kMapSize));
        ASSERT_TRUE(map->CreateTileIdGrid(kMapSize, kMapSize, false));
        map->SetMapKind(KINGDOM);
        m_pMap = map.get();
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        m_Render.SetMap(m_pMap);
        ASSERT_TRUE(m_Render.Init(16));
        m_Render.Reset(kMapSize / 8);
    }

    void TearDown() override
    {
        m_Render.Release();
        m_Globals.Restore();
        gGame.GetOverlayTilesetList().DeleteAll();
        for (int32_t kind = 0; kind < 3; ++kind)
            gGame.GetOverlayTilesetList().Assign(-1, kind);
        TextureTest::TearDown();
    }

    // A farm of grass on the w x h rectangle at (x0, y0), its seed tile in the corner.
    void Farm(int32_t x0, int32_t y0, int32_t w, int32_t h)
    {
        cultivation_land::MarkParcelLand(*m_pMap, kParcel, x0, y0, w, h, true);
        static constexpr float kOrigin[3] = {0, 0, 0};
        m_Parcels.CreateParcel(cServerResourceParcel::KIND_FARM, kParcel, kOrigin);
    }

    // The texel in the middle of tile (x, y) of its block as last composed (the
    // block composed when it has no slot yet).
    uint32_t Drawn(int32_t x, int32_t y)
    {
        const int32_t block = (y / 8) * (kMapSize / 8) + x / 8;
        int16_t slot = int16_t(m_Render.FindSlot(block));
        cMaterial* m = m_Render.GetBlockTexture(block, &slot);
        return m ? m->GetTexture(0)->GetPixel(x % 8 * 32 + 16, y % 8 * 32 + 16) : 0;
    }

    cTileRenderMap m_Render;
    FieldMap* m_pMap = nullptr;
    cCultivationSystem m_System;
    cServerParcelTable m_Parcels;
    cultivation_land::CultivationGlobals m_Globals;
};
}  // namespace

TEST_F(OverlayFieldsTest, APageValueAboveThePageDrawsTheBandOfThatStage)
{
    struct Case
    {
        int32_t page, value, graphic;
        uint32_t drawn;
        const char* what;
    } cases[] = {
        {0, 0, 31, FieldCell(31), "young crops of a field of one tile"},
        {0, 1, 31, FieldCell(64 + 31), "grown"},
        {0, 2, 31, FieldCell(128 + 31), "ripe"},
        {1, 3, 0, FieldCell(128), "ripe crops on page 1"},
        {2, 3, 26, FieldCell(64 + 26), "grown crops on page 2"},
        {2, 2, 43, FieldCell(43), "young crops on page 2"},
        {3, 3, 243, FieldCell(243), "rubble"},
        {4, 4, 250, FieldCell(250), "stumps"},
        {6, 6, 5, RoadCell(5), "a road painted in the editor"},
        {6, 8, 5, RoadCell(128 + 5), "an imported road"},
        {1, 0, 7, FieldCell(7), "a value below its page draws band 0"},
        {0, 3, 200, kBacking, "a band past the grid draws nothing"},
        {5, 5, 3, kBacking, "a page whose type names no texture"},
    };
    cTileMap& tiles = m_pMap->GetTileMap();
    for (int32_t x = 0; const Case& c : cases)
    {
        tiles.SetOverlayTileset(x, 0, c.page, c.value);
        tiles.SetOverlayGraphic(x, 0, c.page, uint16_t(c.graphic));
        ++x;
    }
    for (int32_t x = 0; const Case& c : cases)
    {
        EXPECT_EQ(Drawn(x, 0), c.drawn) << c.what << std::hex << " got " << Drawn(x, 0);
        ++x;
    }
}

TEST_F(OverlayFieldsTest, AFarmsCropsAreDrawnAsTheGraphicOfEachCellsStage)
{
    // Fields of 3 x 3 on a farm of 10 x 10 (its village in the corner), grown
    // step by step from nothing.
    for (int32_t f = 0; f < 5; ++f)
    {
        g_CultivationTuning.m_FootprintChance[f][0] = f == 4 ? 1 : 100;
        g_CultivationTuning.m_FootprintChance[f][1] = f == 4 ? 100 : 1;
    }
    g_CultivationTuning.RecomputeChanceBounds();
    Farm(4, 4, 10, 10);
    m_System.SetParcelKind(kParcel, 0, cServerResourceParcel::KIND_FARM, 0);
    m_System.InitParcels();
    cParcelCultivation* record = m_System.GetParcelCultivation(kParcel);
    ASSERT_NE(record, nullptr);
    ASSERT_GE(record->m_Groups.size(), 2u);
    const auto eachCell = [&](auto&& f) {
        for (const cCultivationTileGroup& group : record->m_Groups)
            for (int32_t i = 0; i < group.GetCellCount(); ++i)
            {
                int32_t cx = 0, cy = 0;
                group.GetCell(i, cx, cy);
                f(group.GetCropGraphic(i), cx, cy);
            }
    };

    std::set<int32_t> stagesSeen;
    const size_t groups = record->m_Groups.size();
    for (int32_t tick = 0; tick < 2000 && size_t(record->m_iGroupIndex) < groups; ++tick)
    {
        m_System.Update(true);
        m_Render.RedrawAllBlocks();
        eachCell([&](int32_t graphic, int32_t cx, int32_t cy) {
            const int32_t stage = GetTileCropStage(*m_pMap, cx, cy);
            const uint32_t expected = stage < 0 ? kBacking : FieldCell(graphic + 64 * stage);
            EXPECT_EQ(Drawn(cx, cy), expected) << "tick " << tick << " tile " << cx << "," << cy << " stage " << stage;
            stagesSeen.insert(stage);
        });
        if (HasFailure())
            return;
    }
    EXPECT_EQ(stagesSeen, (std::set<int32_t>{-1, 0, 1, 2})) << "the fields went through every stage";
    eachCell([&](int32_t graphic, int32_t cx, int32_t cy) {
        EXPECT_EQ(Drawn(cx, cy), FieldCell(graphic + 128)) << "tile " << cx << "," << cy << " ends ripe";
    });
}
