// Overview maps: the shared texture and its uses, the pixels of terrain and
// parcels, maps too large for the texture, the camera wedge and the clicks.
#include <gtest/gtest.h>

#include <memory>

#include "core/FileSystem.h"
#include "editors/cMapEditor.h"
#include "core/GSInterpreter.h"
#include "houses/cColorSystem.h"
#include "houses/cParcelRegion.h"
#include "maps/cBorderSystem.h"
#include "maps/cCombatMap.h"
#include "maps/cFogOfWarSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cOverviewMap.h"
#include "render/FrameFixture.h"
#include "render/cCamera.h"
#include "render/cDiagramOverlay.h"
#include "render/cMaterial.h"
#include "render/cTexture.h"
#include "resource/cServerGame.h"

namespace
{
constexpr uint32_t kGrassColour = 0xFF00A000, kSeaColour = 0xFF0000C0, kRedColour = 0xFFC00000;

class OverviewTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartScene();
        // A 16 x 16 kingdom map: layer 0 (grass) on the left half, layer 7
        // (sea) on the right, tile (0, 0) without any layer; parcel 3 on
        // rows 0..3 of the left half.
        auto map = std::make_unique<cKingdomMap>();
        m_pMap = map.get();
        m_pMap->SetTileSize(3.0f, 3.0f);
        ASSERT_TRUE(m_pMap->CreateTileMap(16, 16));
        m_pMap->CreateTileIdGrid(16, 16, false);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
            {
                m_pMap->GetTileMap().GetTile(x, y).usedLayers = x < 8 ? 1 : 1 << 7;
                m_pMap->SetTileParcel(x, y, x < 8 && y < 4 ? 3 : 0);
            }
        m_pMap->GetTileMap().GetTile(0, 0).usedLayers = 0;
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.GetMapList().SetCurrentMap(KINGDOM);
    }

    uint32_t Pixel(int32_t x, int32_t y) const
    {
        cTexture* t = cOverviewMap::GetSharedTexture()->GetTexture(0);
        return t->GetPixel(x, y);
    }

    cKingdomMap* m_pMap = nullptr;
};
}

TEST_F(OverviewTest, SharedTextureLivesWhileAnyOverviewUsesIt)
{
    auto a = std::make_unique<cKingdomOverview>(m_pMap);
    cMaterial* shared = cOverviewMap::GetSharedTexture();
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->GetTexture(0), nullptr);
    EXPECT_EQ(shared->GetTexture(0)->m_sImageWidth, 512);
    auto b = std::make_unique<cCombatOverview>(m_pMap);
    EXPECT_EQ(cOverviewMap::GetSharedTexture(), shared) << "one texture for all";
    EXPECT_EQ(cOverviewMap::GetSharedTextureUsers(), 2);
    a.reset();
    // The other overview still paints and draws into it.
    ASSERT_EQ(cOverviewMap::GetSharedTexture(), shared);
    b->SetTerrainColour(0, kGrassColour);
    b->RedrawRegion(-1, -1, -1, -1);
    EXPECT_EQ(Pixel(1, 0), kGrassColour);
    b.reset();
    EXPECT_EQ(cOverviewMap::GetSharedTexture(), nullptr);
    EXPECT_EQ(cOverviewMap::GetSharedTextureUsers(), 0);
    cKingdomOverview c(m_pMap);
    EXPECT_NE(cOverviewMap::GetSharedTexture(), nullptr) << "made again";
}

TEST_F(OverviewTest, PixelsFollowTerrainAndParcelColours)
{
    cKingdomOverview overview(m_pMap);
    overview.SetTerrainColour(0, kGrassColour);
    overview.SetTerrainColour(7, kSeaColour);
    overview.SetParcelColour(3, kRedColour);
    struct Case
    {
        int32_t mode, x, y;
        uint32_t colour;
    } cases[] = {
        {0, 2, 1, kRedColour},    // house view: the parcel's owner colour
        {0, 2, 9, kGrassColour},  // a tile of parcel 0 (no owner colour)
        {0, 12, 1, kSeaColour},
        {0, 0, 0, 0},       // no layer
        {1, 2, 1, kGrassColour},  // terrain view
        {1, 12, 1, kSeaColour},
        {1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        overview.m_iMode = c.mode;
        overview.Rebuild();
        EXPECT_EQ(Pixel(c.x, c.y), c.colour) << "mode " << c.mode << " tile " << c.x << "," << c.y;
    }
    // NextMode switches between the two views and repaints.
    overview.m_iMode = 0;
    overview.NextMode();
    EXPECT_EQ(overview.m_iMode, 1);
    EXPECT_EQ(Pixel(2, 1), kGrassColour);
    // A region repaints only its own tiles.
    overview.SetTerrainColour(0, 0xFF123456);
    overview.RedrawRegion(4, 6, 10, 12);
    EXPECT_EQ(Pixel(4, 10), 0xFF123456u);
    EXPECT_EQ(Pixel(5, 11), 0xFF123456u);
    EXPECT_EQ(Pixel(6, 10), kGrassColour);
    EXPECT_EQ(Pixel(4, 12), kGrassColour);
}

TEST_F(OverviewTest, BordersAreDrawnOverTheParcels)
{
    // Parcel 1 on the left half, parcel 2 on the right: the posts of column 7
    // stand between them. Each parcel is a region; the two regions lie in two
    // kingdoms or in one.
    cBorderSystem& borders = m_pMap->GetBorderSystem();
    borders.ClearTileCounts();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            m_pMap->SetTileParcel(x, y, x < 8 ? 1 : 2);
            borders.RecordParcelTile(x < 8 ? 1 : 2, x, y);
        }
    m_pMap->RebuildBorders();
    m_pMap->GetRegionList().CreateRegion(1)->m_Parcels = {1};
    m_pMap->GetRegionList().CreateRegion(2)->m_Parcels = {2};
    struct Case
    {
        const char* what;
        bool bOneKingdom, bPolitical;
        uint32_t post, eastOfPost;
    } cases[] = {
        {"kingdom outline", false, false, 0xFF000000u, kSeaColour},
        {"region outline inside a kingdom", true, false, 0xFFFFFFFFu, kSeaColour},
        {"political view: a kingdom post is 2 x 2 texels", false, true, 0xFF000000u, 0xFF000000u},
        {"political view: a region post one texel", true, true, 0xFF000000u, kSeaColour},
    };
    cKingdomOverview overview(m_pMap);
    overview.SetTerrainColour(0, kGrassColour);
    overview.SetTerrainColour(7, kSeaColour);
    overview.m_iMode = 1;
    for (const Case& c : cases)
    {
        cKingdomList& kingdoms = m_pMap->GetKingdomList();
        kingdoms.CreateKingdom(0)->m_Regions = c.bOneKingdom ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{1};
        kingdoms.CreateKingdom(1)->m_Regions = c.bOneKingdom ? std::vector<int32_t>{} : std::vector<int32_t>{2};
        m_pMap->AssignRegionsAndKingdoms();
        borders.BuildBordersIfNeeded();
        borders.CreatePostModels(false);
        overview.Rebuild();
        if (c.bPolitical)
        {
            cTexture* t = cOverviewMap::GetSharedTexture()->GetTexture(0);
            overview.FillRegion(0, 0, 16, 16);
            borders.DrawOnOverview(*t, true);
            t->Unlock();
        }
        for (int32_t y : {2, 9})
        {
            EXPECT_EQ(Pixel(7, y), c.post) << c.what << " row " << y;
            EXPECT_EQ(Pixel(8, y), c.eastOfPost) << c.what << " row " << y;
            EXPECT_EQ(Pixel(3, y), kGrassColour) << c.what << " row " << y;
        }
    }
    // Both parcels in one region: the posts between them lie on no outline and the
    // political view leaves them out.
    m_pMap->GetRegionList().CreateRegion(1)->m_Parcels = {1, 2};
    m_pMap->GetRegionList().CreateRegion(2)->m_Parcels = {};
    m_pMap->GetKingdomList().CreateKingdom(0)->m_Regions = {1};
    m_pMap->GetKingdomList().CreateKingdom(1)->m_Regions = {};
    m_pMap->AssignRegionsAndKingdoms();
    borders.BuildBordersIfNeeded();
    borders.CreatePostModels(false);
    cTexture* t = cOverviewMap::GetSharedTexture()->GetTexture(0);
    overview.FillRegion(0, 0, 16, 16);
    borders.DrawOnOverview(*t, true);
    t->Unlock();
    for (int32_t y : {2, 9})
        EXPECT_EQ(Pixel(7, y), kGrassColour) << "row " << y;
}

TEST_F(OverviewTest, MapsLargerThanTheTextureAreNeverPainted)
{
    cKingdomMap big;
    big.SetTileSize(3.0f, 3.0f);
    ASSERT_TRUE(big.CreateTileMap(520, 520));
    EXPECT_FALSE(big.BuildTerrainPatches(65));
    EXPECT_EQ(big.GetTerrainPatchGrid().GetPatchCount(), 0);

    cKingdomOverview overview(&big);
    cTexture* t = cOverviewMap::GetSharedTexture()->GetTexture(0);
    t->Fill(0xFF010203);
    overview.SetTerrainColour(0, kGrassColour);
    EXPECT_FALSE(overview.MapFits());
    overview.RedrawRegion(-1, -1, -1, -1);
    overview.Rebuild();
    EXPECT_EQ(t->GetPixel(0, 0), 0xFF010203u);
    EXPECT_EQ(t->GetPixel(511, 511), 0xFF010203u);
    overview.SetItemRect(0, 0, 128, 128);
    EXPECT_TRUE(overview.Render());
    EXPECT_EQ(overview.GetOverlay()->GetLineCount(), 0);
}

TEST_F(OverviewTest, ScreenPointsBecomeTilesAndClicksMoveTheCamera)
{
    cKingdomOverview overview(m_pMap);
    overview.SetItemRect(600, 10, 728, 138);  // 8 pixels per tile
    struct Case
    {
        int32_t sx, sy, tx, ty;
    } cases[] = {
        {600, 10, 0, 0}, {603, 13, 0, 0}, {605, 14, 1, 1}, {640, 34, 5, 3}, {727, 137, 16, 16},
    };
    for (const Case& c : cases)
    {
        int32_t tx, ty;
        overview.ScreenToTile(c.sx, c.sy, tx, ty);
        EXPECT_EQ(tx, c.tx) << c.sx;
        EXPECT_EQ(ty, c.ty) << c.sy;
    }
    int32_t px, py;
    overview.TileToItemPixel(8, 8, px, py);
    EXPECT_EQ(px, 664);
    EXPECT_EQ(py, 74);
    overview.TileToItemPixel(2, 12, px, py);
    EXPECT_EQ(px, 616);
    EXPECT_EQ(py, 106);

    cCamera* camera = m_pScene->GetCamera();
    camera->SetTarget(24.0f, 0.0f, 24.0f);
    camera->SetPosition(24.0f, 100.0f, -20.0f);
    // Tile (5, 3) has its centre at map (16.5, 10.5): the target moves there,
    // the eye keeps its offset.
    overview.OnClickAt(640, 34);
    EXPECT_FLOAT_EQ(camera->GetTarget().z, 16.5f);
    EXPECT_FLOAT_EQ(camera->GetTarget().x, 10.5f);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, 16.5f - 44.0f);
    // A point that rounds to column 16 lies outside the map: nothing moves.
    overview.OnClickAt(727, 34);
    EXPECT_FLOAT_EQ(camera->GetTarget().z, 16.5f);
}

TEST_F(OverviewTest, CameraWedgeJoinsTheEyeTile)
{
    cKingdomOverview overview(m_pMap);
    overview.SetItemRect(600, 10, 728, 138);
    cCamera* camera = m_pScene->GetCamera();
    // The eye over tile (2, 8) looking along the map's x axis.
    camera->SetPosition(25.5f, 60.0f, 7.5f);
    camera->SetTarget(25.5f, 0.0f, 37.5f);
    overview.DrawCameraFrame();
    cDiagramOverlay* overlay = overview.GetOverlay();
    ASSERT_EQ(overlay->GetLineCount(), 2);
    int32_t ex, ey;
    overview.TileToItemPixel(2, 8, ex, ey);
    for (int i = 0; i < 2; ++i)
    {
        const cDiagramOverlay::Line& line = overlay->GetLine(i);
        EXPECT_EQ(line.color, g_OverviewPaletteA[4]);
        EXPECT_FLOAT_EQ(line.x1, float(ex));
        EXPECT_FLOAT_EQ(line.y1, float(ey));
        EXPECT_GT(line.x0, float(ex)) << "ahead of the eye";
    }
    // The two edges open to either side of the view direction.
    EXPECT_LT(overlay->GetLine(0).y0, float(ey));
    EXPECT_GT(overlay->GetLine(1).y0, float(ey));
    EXPECT_EQ(g_OverviewPaletteA[4], 0xFFFFFF00u);
    EXPECT_EQ(g_OverviewPaletteB[3], 0xFFFF8000u);
}

namespace
{
// An overview script function by name from the game's overview table.
GSNativeFunction OverviewScriptFunction(const char* name)
{
    for (const GSOperatorEntry* e = g_OverviewFunctions; e->m_pName; ++e)
        if (std::string(e->m_pName) == name)
            return e->m_pFunction;
    return nullptr;
}
}

TEST_F(OverviewTest, EveryOverviewScriptFunctionIsBound)
{
    const char* names[] = {"kingdom_overview_getitem", "combat_overview_getitem", "kingdom_overview_render",
                           "combat_overview_render",   "overview_render",         "overview_click",
                           "combat_overview_click",    "combat_overview_rclick",  "kingdom_overview_nextmode",
                           "kingdom_overview_armydisplay", "kingdom_overview_doubleclick", "kingdom_overview_click",
                           "editor_setup_overview"};
    for (const char* n : names)
        EXPECT_NE(nullptr, OverviewScriptFunction(n)) << n;
    // Without a combat map its functions do nothing.
    for (const char* n : {"combat_overview_getitem", "combat_overview_render", "combat_overview_click",
                          "combat_overview_rclick"})
        EXPECT_EQ(0, OverviewScriptFunction(n)(nullptr)) << n;

    cOverviewMap* kingdom = m_pMap->GetOverviewMap();
    ASSERT_NE(nullptr, kingdom);
    const uint16_t flags = kingdom->m_uFlags;
    OverviewScriptFunction("kingdom_overview_armydisplay")(nullptr);
    EXPECT_EQ(flags ^ 0x2, kingdom->m_uFlags);
    OverviewScriptFunction("kingdom_overview_armydisplay")(nullptr);
    EXPECT_EQ(flags, kingdom->m_uFlags);

    // The editor's set-up: mode 1 of the editor sets up the kingdom overview, any
    // other the combat overview of the combat map.
    GetMapEditor().m_cEditMode = 1;
    kingdom->m_iMode = 0;
    kingdom->SetTerrainColour(0, 0);
    OverviewScriptFunction("editor_setup_overview")(nullptr);
    EXPECT_EQ(1, kingdom->m_iMode);
    auto combat = std::make_unique<cCombatMap>();
    cCombatMap* pCombat = combat.get();
    pCombat->SetTileSize(3.0f, 3.0f);
    ASSERT_TRUE(pCombat->CreateTileMap(8, 8));
    gGame.GetMapList().SetMap(COMBAT, std::move(combat));
    GetMapEditor().m_cEditMode = 2;
    cOverviewMap* combatOverview = pCombat->GetOverviewMap();
    ASSERT_NE(nullptr, combatOverview);
    combatOverview->m_iMode = 0;
    OverviewScriptFunction("editor_setup_overview")(nullptr);
    EXPECT_EQ(1, combatOverview->m_iMode);
    GetMapEditor().m_cEditMode = 0;
}

TEST_F(OverviewTest, ParcelsTakeTheirOwnersHouseColour)
{
    gGame.m_PlayerList.Clear();
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    cPlayer* house = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    house->SetColorIndex(2);
    GetServerGame().GetResourceLevel().m_Parcels.Clear();
    GetServerGame().GetResourceLevel().m_Parcels.Add(3).m_iOwner = 1;
    cBorderSystem& borders = m_pMap->GetBorderSystem();
    borders.ClearTileCounts();
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            borders.RecordParcelTile(3, x, y);
    cKingdomOverview& overview = static_cast<cKingdomOverview&>(*m_pMap->GetOverviewMap());
    overview.SetTerrainColour(0, kGrassColour);
    overview.SetTerrainColour(7, kSeaColour);
    overview.m_iMode = 0;
    overview.RedrawRegion(-1, -1, -1, -1);
    ASSERT_EQ(Pixel(2, 2), kGrassColour);
    const uint32_t houseColour = 0xFF000000u | GetColorSystem().GetPackedColor(2);

    // A combat map current: the colour is kept, the shared texture left alone.
    auto combat = std::make_unique<cCombatMap>();
    ASSERT_TRUE(combat->CreateTileMap(8, 8));
    gGame.GetMapList().SetMap(COMBAT, std::move(combat));
    gGame.GetMapList().SetCurrentMap(COMBAT);
    overview.UpdateParcelColour(3);
    EXPECT_EQ(houseColour, overview.GetParcelColour(3));
    EXPECT_EQ(Pixel(2, 2), kGrassColour);
    // Back on the kingdom map the parcel is painted when its colour changes.
    gGame.GetMapList().SetCurrentMap(KINGDOM);
    overview.SetParcelColour(3, kNoParcelColour);
    overview.UpdateParcelColour(3);
    EXPECT_EQ(Pixel(2, 2), houseColour);
    EXPECT_EQ(Pixel(10, 2), kSeaColour);
    // An owner without a colour, or no server parcel: nothing changes.
    house->SetColorIndex(-1);
    overview.UpdateParcelColour(3);
    overview.UpdateParcelColour(4);
    EXPECT_EQ(houseColour, overview.GetParcelColour(3));
    EXPECT_EQ(kNoParcelColour, overview.GetParcelColour(4));

    // Recomputed colours: a parcel record without a region is dark grey, one whose
    // region has an owner with a colour takes that colour.
    m_pMap->GetParcelRegions().Get(5)->m_uFlags = PARCEL_REGION_ON_MAP;
    m_pMap->GetParcelRegions().Get(5)->m_uRegionID = kNoRegionByte;
    m_pMap->GetParcelRegions().Get(6)->m_uFlags = PARCEL_REGION_ON_MAP;
    m_pMap->GetParcelRegions().Get(6)->m_uRegionID = 9;
    m_pMap->GetParcelRegions().Get(7)->m_uFlags = PARCEL_REGION_ON_MAP;
    m_pMap->GetParcelRegions().Get(7)->m_uRegionID = 10;
    // Region bytes that name no region record (0, above 100) are dark too.
    m_pMap->GetParcelRegions().Get(8)->m_uFlags = PARCEL_REGION_ON_MAP;
    m_pMap->GetParcelRegions().Get(8)->m_uRegionID = 0;
    m_pMap->GetParcelRegions().Get(9)->m_uFlags = PARCEL_REGION_ON_MAP;
    m_pMap->GetParcelRegions().Get(9)->m_uRegionID = 150;
    house->SetColorIndex(2);
    m_pMap->GetRegionList().GetRegion(9)->m_iOwner = 1;
    overview.UpdateColours();
    EXPECT_EQ(0xFF404040u, overview.GetParcelColour(8));
    EXPECT_EQ(0xFF404040u, overview.GetParcelColour(9));
    EXPECT_EQ(0xFF404040u, overview.GetParcelColour(5));
    EXPECT_EQ(houseColour, overview.GetParcelColour(6));
    EXPECT_EQ(kNoParcelColour, overview.GetParcelColour(7));
    EXPECT_EQ(kNoParcelColour, overview.GetParcelColour(3));
    m_pMap->GetRegionList().GetRegion(9)->m_iOwner = -1;
    GetServerGame().GetResourceLevel().m_Parcels.Clear();
    gGame.m_PlayerList.Clear();
}

TEST_F(OverviewTest, PreviewPicturesAndTheViewingPlayer)
{
    cKingdomOverview& overview = static_cast<cKingdomOverview&>(*m_pMap->GetOverviewMap());
    overview.SetTerrainColour(0, kGrassColour);
    overview.SetTerrainColour(7, kSeaColour);
    ASSERT_TRUE(overview.SavePreviewImage(u"Scenarios\\PreviewMaps\\Small.tga", true));
    EXPECT_TRUE(cFileSystem::Exists(u"Scenarios\\PreviewMaps\\Small.tga"));
    // The map export writes the terrain preview under the name without extension.
    ASSERT_TRUE(m_pMap->ExportMap(u"Isle.x"));
    EXPECT_TRUE(cFileSystem::Exists(u"Scenarios\\PreviewMaps\\Isle.tga"));

    // A new viewing player: the kingdom map's patches refresh and its overview is
    // painted anew.
    overview.m_iMode = 1;
    cTexture* t = cOverviewMap::GetSharedTexture()->GetTexture(0);
    t->Lock(false);
    t->SetPixel(3, 5, 0xFF123456u);
    t->Unlock();
    cFogOfWarSystem fog;
    fog.SetViewingPlayer(2);
    EXPECT_EQ(2, fog.GetViewingPlayer());
    EXPECT_EQ(Pixel(3, 5), kGrassColour);
    EXPECT_TRUE(m_pMap->GetTerrainPatchGrid().GetFlags() & TPG_DIRTY);
}
