// The bundled scenario "Vael" on the staged kingdom map Vael.qxm: its houses,
// regions, politics and knight starts as the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "StagedMapFixture.h"
#include "dialog/DlgTokens.h"
#include "shell/cSerializeGame.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"

namespace scenario_file
{
namespace
{
class VaelScenarioTest : public StagedMapScenarioTest
{
protected:
    VaelScenarioTest() : StagedMapScenarioTest(u"Map\\Resource\\Vael.qxm") {}
};

TEST_F(VaelScenarioTest, LoadsOnItsMapWithItsHousesAndRegions)
{
    // The map has the fifteen parcels the scenario names, and no more.
    for (int32_t id = 1; id <= 15; ++id)
        EXPECT_NE(gGame.GetParcelRegion(id), nullptr) << id;
    EXPECT_EQ(gGame.GetParcelRegion(16), nullptr);

    ASSERT_TRUE(GetMapEditor().LoadScenario(u"Vael"));
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Vael.qxm");
    EXPECT_EQ(gScenarioDefaultHouse, 0);
    // Aldwyn and Corvel may be played by people (a network game of two), Brennar never.
    EXPECT_EQ(gScenarioHumanHouseCount, 2);
    EXPECT_EQ(gScenarioAIHouseCount, 1);

    ASSERT_EQ(Houses().GetCount(), 3);
    const cPlayer& a = *Houses().GetPlayer(0);
    const cPlayer& b = *Houses().GetPlayer(1);
    const cPlayer& c = *Houses().GetPlayer(2);
    EXPECT_FALSE(a.IsComputerControlled());
    EXPECT_TRUE(b.IsComputerControlled());
    EXPECT_FALSE(c.IsComputerControlled());
    EXPECT_EQ(a.m_iTreasury, 1500);
    EXPECT_EQ(b.GetAIFileName(), u"Aggressive.aip");
    EXPECT_EQ(c.GetAIFileName(), u"Cautious.aip");
    for (const cPlayer* h : {&a, &b, &c})
        EXPECT_EQ(h->m_iNationality, 0);

    struct sRegion
    {
        const char16_t* name;
        int32_t owner;
        std::vector<int32_t> parcels;
    };
    const sRegion regions[] = {{u"Ashford", 0, {1, 2, 3, 4}},
                               {u"Brenmoor", 1, {5, 6, 7, 8}},
                               {u"Corwick", 2, {9, 11, 12}},
                               {u"Dunmere", 2, {10, 13}},
                               {u"Eastmarch", 1, {14, 15}}};
    for (const sRegion& r : regions)
    {
        SCOPED_TRACE(U16ToUtf8(r.name));
        const cRegion* region = Region(r.name);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->m_iOwner, r.owner);
        EXPECT_EQ(region->m_Parcels, r.parcels);
        EXPECT_EQ(region->m_iEstateParcelId, r.parcels.front());
        EXPECT_NE(region->GetKingdomID(), cRegion::kNoKingdom);
        for (int32_t p : r.parcels)
            EXPECT_EQ(ParcelRegions().Get(p)->GetRegionID(), region->m_iId);
    }

    // The borders are built for the regions and the kingdom read: as building
    // them once more leaves them, with region and kingdom outlines.
    const auto outlines = [] {
        std::vector<std::tuple<uint8_t, std::vector<uint8_t>, std::vector<uint8_t>>> posts;
        for (const auto& post : KingdomMap()->GetBorderSystem().GetPosts())
            posts.emplace_back(post->m_uFlags & (BORDER_POST_REGION_OUTLINE | BORDER_POST_KINGDOM_OUTLINE),
                               post->m_Regions, post->m_Kingdoms);
        return posts;
    };
    const auto read = outlines();
    KingdomMap()->GetBorderSystem().BuildBordersIfNeeded();
    EXPECT_EQ(read, outlines());
    for (const uint8_t flag : {BORDER_POST_REGION_OUTLINE, BORDER_POST_KINGDOM_OUTLINE})
        EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&](const auto& post) { return std::get<0>(post) & flag; }))
            << int(flag);

    const cPoliticalRelationships& rel = GetPoliticalRelationships();
    EXPECT_EQ(rel.GetRelation(0, 1), cPoliticalRelationships::RELATION_WAR);
    EXPECT_EQ(rel.GetRelation(0, 2), cPoliticalRelationships::RELATION_ALLIANCE);
    EXPECT_EQ(rel.GetRelation(1, 2), cPoliticalRelationships::RELATION_PEACE);

    // Two field armies of A, one of B and one of C, each on a tile of a parcel
    // of its house's regions.
    ASSERT_EQ(ParcelRegions().GetKnightStartCount(), 4);
    const int32_t houses[] = {0, 0, 1, 2};
    for (int32_t i = 0; i < 4; ++i)
    {
        const cKnightStart& k = *ParcelRegions().GetKnightStart(i);
        const cVassal* v = m_Vassals.FindVassal(k.m_iVassalID);
        ASSERT_NE(v, nullptr) << k.m_iVassalID;
        EXPECT_TRUE(v->IsHouseVassal());
        EXPECT_EQ(v->m_iHomeID, houses[i]);
        const cParcelRegion* parcel = gGame.GetParcelRegion(KingdomMap()->GetParcelAtTile(k.m_iX, k.m_iY));
        ASSERT_NE(parcel, nullptr) << k.m_iX << "," << k.m_iY;
        const cRegion* region = parcel->GetRegion();
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->m_iOwner, houses[i]) << k.m_iX << "," << k.m_iY;
    }

    // The scenario passes the validation but for what comes with the game start
    // (the houses' ownership of the parcels).
    std::u16string report;
    ValidateScenario(report);
    EXPECT_EQ(report.find(u"nationality"), std::u16string::npos) << U16ToUtf8(report);
    EXPECT_EQ(report.find(u"not assigned to a"), std::u16string::npos) << U16ToUtf8(report);
}

// Aldwyn (A) at war with Brennar (B) occupies a region of Brennar's and places
// one of his vassals on its estate: the region becomes his. Eastmarch taken
// so leaves the game open; Brenmoor, Brennar's seat, meets his win goal.
TEST_F(VaelScenarioTest, AldwynTakingBrenmoorThroughItsEstateMeetsHisWinGoalEastmarchDoesNot)
{
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"Vael"));
    gGame.RefreshKingdomMapAfterLoad();
    // Every house takes its home regions and kingdoms as its holdings.
    for (int32_t i = 0; i < Houses().GetCount(); ++i)
        Houses().GetPlayer(i)->SetUpStartingHoldings();
    cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
    EXPECT_EQ(Houses().CheckVictoryConditions(), -1);
    cPlayer& a = *Houses().GetPlayer(0);
    const cPlayer& b = *Houses().GetPlayer(1);
    struct sTaking
    {
        const char16_t* region;
        int32_t serf;
        int32_t winner;   // once the region is Aldwyn's
    };
    for (const sTaking& t : {sTaking{u"Eastmarch", 3, -1}, sTaking{u"Brenmoor", 4, 0}})
    {
        SCOPED_TRACE(std::string(t.region, t.region + std::char_traits<char16_t>::length(t.region)));
        cRegion* region = Region(t.region);
        ASSERT_NE(region, nullptr);
        cServerResourceParcel* estate = parcels.GetParcel(region->m_iEstateParcelId);
        ASSERT_NE(estate, nullptr);
        EXPECT_EQ(region->m_iOwner, 1);

        ASSERT_TRUE(a.OccupyRegion(estate, false, nullptr));
        EXPECT_EQ(region->m_iOccupier, 0);
        EXPECT_EQ(region->m_iOwner, 1) << "occupied, not yet taken";
        EXPECT_EQ(Houses().CheckVictoryConditions(), -1);

        cVassal* serf = m_Vassals.FindVassal(t.serf);
        ASSERT_NE(serf, nullptr);
        serf->m_iPlayerID = 0;
        a.mAddVassal2UnassignedPool(serf);
        ASSERT_TRUE(parcels.AssignVassal(region->m_iEstateParcelId, serf->m_iVassalID, 0));
        EXPECT_EQ(region->m_iOwner, 0);
        EXPECT_EQ(region->m_iOccupier, -1);
        EXPECT_NE(std::find(a.GetOwnedRegions().begin(), a.GetOwnedRegions().end(), region->m_iId),
                  a.GetOwnedRegions().end());
        EXPECT_EQ(std::find(b.GetOwnedRegions().begin(), b.GetOwnedRegions().end(), region->m_iId),
                  b.GetOwnedRegions().end());
        EXPECT_EQ(Houses().CheckVictoryConditions(), t.winner);
    }
    parcels.DeleteAll();
}

// The messages for a scenario that does not load are in the staged text table.
TEST_F(VaelScenarioTest, LoadFailuresHaveTheirTexts)
{
    LoadTextLibraryFile(u"qarv3text.dll");
    for (const char16_t* key :
         {cMapEditor::kScenarioNotFound, cMapEditor::kScenarioBadName, cMapEditor::kScenarioDamaged})
    {
        const char16_t* text = ResolveTokenText(key);
        ASSERT_NE(text, nullptr) << U16ToUtf8(key);
        EXPECT_NE(std::u16string(text).find(u"scenario"), std::u16string::npos) << U16ToUtf8(text);
    }
    FreeTextLibrary();
}
}  // namespace
}  // namespace scenario_file
