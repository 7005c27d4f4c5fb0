// What a house's vassals add to its parcels and armies, how its food feeds its
// armies, and what the walks over its holdings count.
#include <gtest/gtest.h>

#include "VassalFixture.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticsTuning.h"
#include "houses/cRegionIterator.h"
#include "interface/cUIMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"

namespace
{
// Ability IDs of the level-table types (type + 32).
constexpr int32_t kIndustrious = 42, kFinancier = 40, kRaider = 47, kSpeed = 38;

// Builds one house on the kingdom map and checks the figures cPlayer derives from its vassals,
// land and stores. A test first places parcel records or creates server parcels, then gives the
// house vassals or regions, and last asks it for a bonus, a holdings summary or a round of food.
// The records, the parcel table, the knight list and the distance function are shared by the whole
// program, so SetUp and TearDown reset them around each test. The food fixture further down adds a
// region, a distance table and its own feeding time.
class HouseEconomyTest : public VassalTest
{
protected:
    void SetUp() override
    {
        VassalTest::SetUp();
        if (!gGame.m_MapList.GetMap(KINGDOM))
        {
            // A fatal failure here ends SetUp before m_pHouse is set. GoogleTest then skips the
            // test body but still runs TearDown.
            ASSERT_TRUE(gGame.m_MapList.initialize());
        }
        m_pHouse = AddHouses(1);
        // The records belong to the shared map, so a test must keep its parcel IDs below 20 to
        // start from initialised ones and leave none behind.
        for (int32_t i = 0; i < 20; ++i)
            Records().Get(i)->Init();
    }
    void TearDown() override
    {
        Parcels().Clear();
        GetKnightList().DeleteAll();
        for (int32_t i = 0; i < 20; ++i)
            Records().Get(i)->Init();
        // The pointer is static and the food tests aim it at their own table, so it must not carry
        // over into the next test.
        cPlayer::s_pParcelDistance = nullptr;
        VassalTest::TearDown();
    }
    static cParcelRegionlist& Records() { return static_cast<cKingdomMap*>(gGame.GetKingdomMap())->GetParcelRegions(); }
    static cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
    // The parcel record of id placed in region and kingdom (255 for none).
    static void Place(int32_t id, int32_t region, int32_t kingdom)
    {
        cParcelRegion* r = Records().Get(id);
        r->m_iParcelId = id;
        // The flag is added to those the record already has, while region and kingdom are
        // overwritten.
        r->m_uFlags |= PARCEL_REGION_ON_MAP;
        r->m_uRegionID = uint8_t(region);
        r->m_uKingdomID = uint8_t(kingdom);
    }
    // An assigned vassal on the parcel with one ability.
    cVassal* Vassal(int32_t id, int32_t parcel, int32_t ability, int32_t level, int32_t scope)
    {
        cVassal* v = TableVassal(id, VASSAL_KNIGHT, POWER_COMMON);
        // Whatever abilities the table gives are dropped, so the one added next is the vassal's
        // first, which is the one the parcel bonuses read.
        v->m_Abilities.clear();
        v->AddAbility(ability, level, 0, scope, -1);
        v->m_iAssignedParcel = parcel;
        // The vassal goes straight into the house's list, without any assignment call on the
        // house.
        m_pHouse->m_AssignedVassals.push_back(v);
        return v;
    }
    cPlayer* m_pHouse = nullptr;
};

TEST_F(HouseEconomyTest, ParcelBonusesSumTheFirstAbilityOfEachVassalWithinTheirScopes)
{
    // Parcels 5 and 6 share region and kingdom, 8 shares only the kingdom, and 7 has neither.
    // Together they tell parcel, region and kingdom scope apart.
    Place(5, 3, 1);
    Place(6, 3, 1);
    Place(7, 255, 255);
    Place(8, 4, 1);
    EXPECT_EQ(m_pHouse->GetIndustriousBonus(5), 0) << "no vassals";
    EXPECT_EQ(m_pHouse->GetFinancierBonus(5), 0);

    // Two vassals on the parcel worth -50 each give -100, bounded to -75.
    Vassal(1, 5, kIndustrious, 6, 3);
    Vassal(2, 5, kIndustrious, 6, 3);
    EXPECT_EQ(m_pHouse->GetIndustriousBonus(5), -75);
    EXPECT_EQ(m_pHouse->GetIndustriousBonus(6), 0) << "scope 3 reaches only the vassal's own parcel";

    // Only the first of a vassal's Financier abilities counts.
    cVassal* twice = Vassal(3, 6, kFinancier, 3, 4);
    // This one comes second in the list because Vassal() has already added the level 3 ability,
    // which alone gives the 25 expected below.
    twice->AddAbility(kFinancier, 5, 0, 6, -1);
    const struct
    {
        int32_t parcel, financier;
    } cases[] = {{5, 25}, {6, 25}, {8, 0}, {7, 0}};
    // Vassal 3 stands on parcel 6 with region scope, so 5 and 6 in region 3 get 25. Parcel 8 is in
    // region 4 and parcel 7 in none, so both get 0.
    for (const auto& c : cases)
        EXPECT_EQ(m_pHouse->GetFinancierBonus(c.parcel), c.financier) << "parcel " << c.parcel;

    // A region-scope ability of a vassal whose record has region 255 matches nothing.
    Vassal(4, 7, kFinancier, 3, 4);
    // The vassal stands on the very parcel asked about, yet two records with region 255 do not
    // count as sharing a region.
    EXPECT_EQ(m_pHouse->GetFinancierBonus(7), 0);
    Vassal(5, 8, kFinancier, 2, 5);
    // Vassal 3 gives 25 through region 3 and vassal 5 adds 10 from parcel 8 through kingdom 1,
    // which makes 35.
    EXPECT_EQ(m_pHouse->GetFinancierBonus(5), 35) << "kingdom scope reaches the kingdom's parcels";
}

TEST_F(HouseEconomyTest, ArmyBonusesCountOnlyKnightsOfTheArmy)
{
    cVassal* raider = Vassal(1, -1, kRaider, 3, 1);
    cVassal* second = Vassal(2, -1, kSpeed, 2, 1);
    cKnight* a = GetKnightList().CreateKnight(0, 1);
    cKnight* b = GetKnightList().CreateKnight(0, 2);
    // The knight ID is what ties a vassal to an army here, as neither vassal has a parcel.
    raider->m_iKnightID = a->GetID();
    second->m_iKnightID = b->GetID();
    cServerResourceArmyData army;
    army.AddKnight(a);
    EXPECT_EQ(m_pHouse->GetRaiderBonus(&army), 25) << "scope 1 with the knight alone";
    army.AddKnight(b);
    EXPECT_EQ(m_pHouse->GetRaiderBonus(&army), 0) << "scope 1 Raider ignored with two knights";
    EXPECT_EQ(m_pHouse->GetSpeedBonus(&army), -10) << "Speed keeps scope 1 whatever the knights";
    cServerResourceArmyData other;
    // Both vassals are still assigned to the house, but this army holds neither of their knights.
    EXPECT_EQ(m_pHouse->GetSpeedBonus(&other), 0);
    // The knights come from the global list and outlive this local army, so they are taken out
    // before it is destroyed.
    army.RemoveKnight(a, false);
    army.RemoveKnight(b, false);
}

// ---- holdings

TEST_F(HouseEconomyTest, RegionWalkGoesFromTheLastRegionBackAndPassesEmptyRegions)
{
    static constexpr float kOrigin[3] = {0, 0, 0};
    for (int32_t id : {11, 12, 13, 14})
        Parcels().CreateParcel(cServerResourceParcel::KIND_FARM, id, kOrigin);
    cRegion* a = HeldRegion(1, 0);
    // The region without parcels sits between two filled ones, so a walk that stopped at it would
    // miss parcels 12 and 11.
    cRegion* empty = HeldRegion(2, 0);
    cRegion* b = HeldRegion(3, 0);
    a->AddParcel(11), a->AddParcel(12);
    b->AddParcel(13), b->AddParcel(14);
    std::vector<int32_t> seen;
    cRegionIterator walk(m_pHouse->m_OwnedRegions);
    walk.Begin();
    // A null parcel would be noted as -1 and show up in the comparison instead of crashing the
    // loop.
    for (cServerResourceParcel* p = nullptr; walk.Next(p);)
        seen.push_back(p ? p->GetId() : -1);
    // Parcels also come last to first within a region: 14 and 13 from region 3, nothing from
    // region 2, then 12 and 11 from region 1.
    EXPECT_EQ(seen, (std::vector<int32_t>{14, 13, 12, 11}));
    (void)empty;

    std::vector<int32_t> none;
    cRegionIterator nothing(none);
    nothing.Begin();
    cServerResourceParcel* p = nullptr;
    EXPECT_FALSE(nothing.Next(p));
}

TEST_F(HouseEconomyTest, HoldingsSummaryCountsParcelsByKindAndRazingCountsByKind)
{
    m_pHouse->UpdateHoldingsSummary();
    EXPECT_EQ(m_pHouse->m_Holdings.m_iRegions, 0);
    EXPECT_EQ(m_pHouse->m_Holdings.m_iCastles + m_pHouse->m_Holdings.m_iFiefs + m_pHouse->m_Holdings.m_iFarms, 0);
    EXPECT_EQ(m_pHouse->m_Holdings.GetBuildingLevel(cServerResourceParcel::KIND_FARM), 0);

    static constexpr float kOrigin[3] = {0, 0, 0};
    Parcels().CreateParcel(cServerResourceParcel::KIND_FARM, 11, kOrigin)->GetParcelData().m_iLevel = 2;
    Parcels().CreateParcel(cServerResourceParcel::KIND_MANOR, 12, kOrigin)->GetParcelData().m_iLevel = 3;
    Parcels().CreateParcel(cServerResourceParcel::KIND_FIEF, 13, kOrigin);
    cRegion* r = HeldRegion(1, 0);
    r->AddParcel(11), r->AddParcel(12), r->AddParcel(13);
    HeldRegion(2, 0)->m_iOccupier = 3;
    // The summary is a stored result, so it has to be updated again after the regions and parcels
    // have changed.
    m_pHouse->UpdateHoldingsSummary();
    const cHouseHoldings& h = m_pHouse->m_Holdings;
    EXPECT_EQ(h.m_iRegions, 1) << "the occupied region is not counted";
    // Only one parcel of KIND_FARM exists. The manor makes the second, while the fief has its own
    // count.
    EXPECT_EQ(h.m_iFarms, 2);
    EXPECT_EQ(h.m_iFiefs, 1);
    EXPECT_EQ(h.GetBuildingLevel(cServerResourceParcel::KIND_FARM), 2);
    EXPECT_EQ(h.GetBuildingLevel(cServerResourceParcel::KIND_MANOR), 3);

    const struct
    {
        int32_t kind, statistic;
    } razed[] = {{cServerResourceParcel::KIND_FIEF, 13}, {cServerResourceParcel::KIND_CASTLE, 13},
                 {cServerResourceParcel::KIND_CHURCH, 11}, {cServerResourceParcel::KIND_CITY, 12},
                 {cServerResourceParcel::KIND_MANOR, 14}};
    for (const auto& c : razed)
    {
        // Fief and castle share statistic 13, so the count is compared with its value just before
        // the call and not with a fixed 1.
        const int32_t before = m_pHouse->GetStatistic(c.statistic);
        m_pHouse->CountRazedParcel(c.kind);
        EXPECT_EQ(m_pHouse->GetStatistic(c.statistic), before + 1) << "kind " << c.kind;
    }
}

// ---- food

class HouseFoodTest : public HouseEconomyTest
{
protected:
    void SetUp() override
    {
        // The base must run first, because HeldRegion needs the house it creates.
        HouseEconomyTest::SetUp();
        m_Region = HeldRegion(1, 0);
        // Pairs are stored with the smaller ID first, so (14, 11) and (11, 14) find the same
        // entry, and an unlisted pair gives -1. A lambda used as a plain function pointer cannot
        // capture, which is why the table is static.
        cPlayer::s_pParcelDistance = [](int32_t a, int32_t b) {
            const auto it = s_Distances.find({std::min(a, b), std::max(a, b)});
            return it == s_Distances.end() ? -1 : it->second;
        };
        s_Distances.clear();
        // With no feeding time to wait for, a single DistributeFood call in a test is enough to
        // feed and store.
        g_PoliticsTuning.fFeedingTime = 0.0f;
    }
    void TearDown() override
    {
        // The armies go before the base TearDown clears the parcels and knights.
        for (auto& army : m_Armies)
            army.reset();
        g_PoliticsTuning.fFeedingTime = 60.0f;
        HouseEconomyTest::TearDown();
    }
    cServerResourceParcel& Holding(int32_t id, int32_t kind)
    {
        static constexpr float kOrigin[3] = {0, 0, 0};
        cServerResourceParcel* p = Parcels().CreateParcel(kind, id, kOrigin);
        // Food is reckoned over the house's regions, so the parcel must be listed in one as well
        // as exist in the table.
        m_Region->AddParcel(id);
        return *p;
    }
    static inline std::map<std::pair<int32_t, int32_t>, int32_t> s_Distances;
    cRegion* m_Region = nullptr;
    std::vector<std::unique_ptr<cServerResourceArmy>> m_Armies;
};

TEST_F(HouseFoodTest, ProductionIsSummedTruncatedAndItsSurplusFillsTheStoresWithRoom)
{
    // These tables are static and indexed by level, so the values are kept here and put back at
    // the end of the test.
    const float support[2] = {cServerResourceFarmParcel::s_FoodSupport[0], cServerResourceFarmParcel::s_FoodSupport[1]};
    const int32_t capacity = cServerResourceManorHouse::s_FoodStorageCapacity[0];
    const float manorSupport = cServerResourceManorHouse::s_FoodSupport[0];
    cServerResourceFarmParcel::s_FoodSupport[0] = 12.7f;
    cServerResourceFarmParcel::s_FoodSupport[1] = 3.6f;
    // The manors produce nothing, so the sum comes from the two farms alone.
    cServerResourceManorHouse::s_FoodSupport[0] = 0.0f;
    cServerResourceManorHouse::s_FoodStorageCapacity[0] = 10;
    cServerResourceParcel& a = Holding(11, cServerResourceParcel::KIND_FARM);
    cServerResourceParcel& b = Holding(12, cServerResourceParcel::KIND_FARM);
    a.GetParcelData().m_iVassalID = 1;
    b.GetParcelData().m_iVassalID = 2;
    // Level 1 picks the second support value, 3.6, while the other farm stays at level 0 with
    // 12.7.
    b.GetParcelData().m_iLevel = 1;
    cServerResourceParcel& full = Holding(13, cServerResourceParcel::KIND_MANOR);
    cServerResourceParcel& room = Holding(14, cServerResourceParcel::KIND_MANOR);
    full.GetParcelData().m_fFoodStored = 10.0f;
    room.GetParcelData().m_fFoodStored = 2.0f;

    m_pHouse->DistributeFood();
    int32_t needed = -1, produced = -1, stored = -1;
    m_pHouse->GetFoodValues(needed, produced, stored);
    EXPECT_FLOAT_EQ(m_pHouse->m_fFoodProduced, 16.3f);
    // The sum 12.7 + 3.6 = 16.3 is truncated once. Truncating each farm first would give 12 + 3 =
    // 15.
    EXPECT_EQ(produced, 16);
    EXPECT_EQ(needed, 0);
    EXPECT_EQ(stored, 12) << "the stores as they were before the period's surplus";
    EXPECT_FLOAT_EQ(full.GetParcelData().m_fFoodStored, 10.0f) << "a full store takes nothing";
    // The store held 2 and has room for 8, so the rest of the 16 is not stored here.
    EXPECT_FLOAT_EQ(room.GetParcelData().m_fFoodStored, 10.0f) << "the surplus of 16 stops at the capacity";

    // The checks above are all EXPECTs, so a failed one still reaches these lines. An ASSERT would
    // leave the changed values to later tests.
    cServerResourceFarmParcel::s_FoodSupport[0] = support[0];
    cServerResourceFarmParcel::s_FoodSupport[1] = support[1];
    cServerResourceManorHouse::s_FoodSupport[0] = manorSupport;
    cServerResourceManorHouse::s_FoodStorageCapacity[0] = capacity;
}

}  // namespace
