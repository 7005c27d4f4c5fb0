// A new game on the bundled kingdom map "Vael", headless, started on the map
// alone: the start-up script, the installed dialog project, then the map
// loader's script (load the map, show it, the kingdom script, the resource
// interface, startgame). The server's parcel table then holds the
// map's 15 parcels as plain parcels linked to their regions, the land round
// the seed tiles is blocked for armies and the castle sites are placed.
//
// A map file keeps only the headers of its regions; which parcels make up a
// region comes with a scenario, and New Game reads none yet. The test gives
// Vael the five regions of three parcels it is drawn with, as a scenario would,
// once the map is loaded and before the start builds the parcels.
#include "ShellFixture.h"
#include "ServerReset.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cTileMap.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTilesetList.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"

namespace
{
// Vael's regions, defined when the start waits for the players (the map is
// loaded by then, the parcels not built yet): region r holds parcels 3r - 2,
// 3r - 1 and 3r, the first its estate.
class cVaelRegions : public cMessageSystemSinglePlayer
{
public:
    void BeginWaitForAllReady() override
    {
        cMessageSystemSinglePlayer::BeginWaitForAllReady();
        auto* pMap = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
        for (int32_t id = 1; pMap && id <= 5; ++id)
        {
            cRegion* pRegion = pMap->GetRegionList().CreateRegion(id);
            for (int32_t parcel = 3 * id - 2; parcel <= 3 * id; ++parcel)
                pRegion->AddParcel(parcel);
            pRegion->m_iEstateParcelId = 3 * id - 2;
            pRegion->UpdateParcelRecords();
        }
    }
};

class NewGameOnVaelTest : public ShellTest
{
protected:
    void TearDown() override
    {
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        EndKingdomGame();
        ShellTest::TearDown();
    }
};

TEST_F(NewGameOnVaelTest, TheNewGameButtonBuildsTheFifteenParcelsInTheirRegions)
{
    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    ASSERT_TRUE(std::filesystem::exists(stage / "Map" / "Resource" / "Vael.qxm")) << "the build makes the map";
    cFileSystem::SetInstallFolder(stage.string());
    // As the game starts: the maps, the first script, the front end's project.
    ASSERT_TRUE(gGame.m_MapList.initialize());
    Interp()->RunFile(u"start.gs");
    ASSERT_TRUE(m_pDlg->LoadProject(u"qarv3.idp"));
    gGame.m_pMessageSystem = std::make_unique<cVaelRegions>();
    // The map started as the front end's map loader starts it, without a scenario.
    ASSERT_TRUE(Run("0 \"Map\\\\Resource\\\\Vael.qxm\" loadmap 0 showmap \"kingdom.gs\" run setdefaultview "
                    "\"Resource_Interface_dlg\" Dlg_Open kingdom_overview_getitem startgame"));

    ASSERT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_START_KINGDOM);
    ASSERT_NE(gGame.GetKingdomMap(), nullptr);
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    const cParcelRegionlist& records = map.GetParcelRegions();
    const cServerParcelTable& table = GetServerGame().GetResourceLevel().m_Parcels;

    // The map's parcels: 1..15, in five regions of three, each with a seed tile.
    std::set<int32_t> onMap(records.GetActive().begin(), records.GetActive().end());
    EXPECT_EQ(onMap, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    ASSERT_EQ(table.GetParcelList().size(), 15u);
    EXPECT_EQ(table.GetHighestParcelID(), 15);
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        EXPECT_EQ(table.GetParcel(id) != nullptr, onMap.count(id) == 1) << "slot " << id;

    std::set<int32_t> regions;
    for (int32_t id : onMap)
    {
        SCOPED_TRACE("parcel " + std::to_string(id));
        const cParcelRegion* r = records.GetUsed(id);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->HasSeedTile());
        const cServerResourceParcel* p = table.GetParcel(id);
        ASSERT_NE(p, nullptr);
        // A plain parcel: the estate of its region is kind 1, every other kind 0.
        const bool estate = (r->m_uFlags & PARCEL_REGION_ESTATE) != 0;
        EXPECT_EQ(p->GetKind(), estate ? cServerResourceParcel::KIND_ESTATE : cServerResourceParcel::KIND_NORMAL);
        EXPECT_EQ(p->GetId(), id);

        // Linked to its region, which lists it among its parcel objects.
        const cRegion* pRegion = map.GetRegionList().GetRegion(r->GetRegionID());
        ASSERT_NE(pRegion, nullptr);
        regions.insert(r->GetRegionID());
        EXPECT_EQ(p->m_iRegionId, r->GetRegionID());
        const auto& objects = pRegion->GetParcelObjects();
        EXPECT_NE(std::find(objects.begin(), objects.end(), p), objects.end());
        EXPECT_EQ(pRegion->m_iEstateParcelId == id, estate);

        // The seed footprint without its corners (0, 0) and (0, 3) is blocked.
        for (const auto& [dx, dy] : {std::pair{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2},
                                     {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}})
            EXPECT_EQ(map.GetMoveCost(true, r->m_Seed[0] + dx, r->m_Seed[1] + dy), kMoveBlocked)
                << "offset " << dx << ", " << dy;

        // The map names no start vassal, so the parcel keeps none; a castle
        // site gets its placed site near a landing tile and stays in the parcel.
        EXPECT_EQ(r->m_iStartVassal, -1);
        EXPECT_EQ(p->GetVassal(), -1);
        if (r->HasCastleSite())
        {
            EXPECT_NE(r->m_Placed[0], -1);
            EXPECT_NE(r->m_Placed[1], -1);
            EXPECT_EQ(map.GetParcelAtTile(r->m_Castle[0], r->m_Castle[1]), id);
        }
    }
    EXPECT_EQ(regions, (std::set<int32_t>{1, 2, 3, 4, 5}));
    for (int32_t region : regions)
    {
        const cRegion* pRegion = map.GetRegionList().GetRegion(region);
        ASSERT_EQ(pRegion->GetParcelObjects().size(), 3u) << "region " << region;
        EXPECT_EQ(pRegion->GetParcelObjects()[0]->GetKind(), cServerResourceParcel::KIND_ESTATE);
    }
}
}  // namespace
