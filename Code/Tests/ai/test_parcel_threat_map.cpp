// The parcel threat map: route dangers along the path table with refused
// crossings, parcels hidden by fog, houses without land, and sea routes
// through the best ports.
#include "ai/cParcelThreatMap.h"

#include <cmath>
#include <deque>

#include "AIHousesFixture.h"
#include "ArmyAIFixture.h"
#include "ai/cParcelPathTable.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceParcel.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// A row of four parcels 1 | 2 | 3 | 4 on the 24 x 24 map (six columns each),
// whose built path table runs along the row: 1 - 2 - 3 - 4.
class ThreatMapTest : public ArmyAIFixture<AIHousesTest>
{
protected:
    void SetUp() override
    {
        ArmyAIFixture<AIHousesTest>::SetUp();
        AddHouses(3);
        path_test::PathMap::SetParcelsOf(*m_pMap, [](int32_t x, int32_t) { return 1 + std::min(x / 6, 3); });
        m_pMap->GetBorderSystem().GetPathTable().Build();
        ASSERT_EQ(5, m_pMap->GetBorderSystem().GetPathTable().GetSide());
        for (int32_t p = 1; p <= 4; ++p)
            Parcels().Add(p);
        for (int32_t a = 1; a <= 4; ++a)
            for (int32_t b = 1; b <= 4; ++b)
                if (a != b)
                {
                    ASSERT_EQ(a < b ? a + 1 : a - 1, m_pMap->GetBorderSystem().GetPathTable().GetNextHop(a, b))
                        << a << "->" << b;
                }
        m_Type.m_Stats.m_fNormalStrength = 50.0f;
        cParcelThreatMap::Reset();
    }
    void TearDown() override
    {
        ResetServerGame();
        cParcelThreatMap::Reset();
        ArmyAIFixture<AIHousesTest>::TearDown();
    }
    cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
    // An army of the house on the parcel's column band with normal strength s
    // (20 men of strength 50 weigh 1.0).
    cServerResourceArmy& ArmyOn(int32_t house, int32_t parcel, float s)
    {
        cServerResourceArmy& army = AddArmy(house, 6 * (parcel - 1) + 3, 12);
        cKnight& knight = m_Knights.emplace_back(-1);
        cKnightCompany* company = knight.GetData().AddCompany();
        company->m_pUnitType = &m_Type;
        company->m_iCurrentMen = int32_t(std::lround(20.0f * s));
        army.GetArmyData().AddKnight(&knight);
        return army;
    }
    static void Own(int32_t parcel, int32_t house) { GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel)->m_iOwner = house; }
    void Hide(int32_t parcel, int32_t house) { m_pMap->GetParcelRegions().Get(parcel)->m_uVisibility |= 1u << house; }
    // A path table of side 5 whose hops are all 255 but those given (from, to, next).
    void LoadHops(const std::vector<std::array<int32_t, 3>>& hops)
    {
        std::vector<uint8_t> cells(25, 255);
        for (const auto& h : hops)
            cells[size_t(h[0] * 5 + h[1])] = uint8_t(h[2]);
        cByteWriter out;
        out.WriteU32(kParcelPathTableVersion);
        out.WriteS32(5);
        out.WriteBytes(cells.data(), cells.size());
        cByteReader in(out.Buffer().data(), out.Buffer().size());
        ASSERT_TRUE(m_pMap->GetBorderSystem().GetPathTable().Load(in));
    }
    cUnitType m_Type;
    std::deque<cKnight> m_Knights;
};
}  // namespace

TEST_F(ThreatMapTest, RouteDangersAddTheThreatsCrossedAndCountRefusals)
{
    // House 1 at war with house 0 stands on parcels 2 (1.0) and 3 (2.0); house
    // 2 is at peace with house 0 and holds parcels 2 and 3 in the block cases.
    SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
    SetRelation(0, 2, cPoliticalRelationships::RELATION_PEACE);
    ArmyOn(1, 2, 1.0f);
    ArmyOn(1, 3, 2.0f);
    struct Case
    {
        const char* what;
        int32_t owner2, owner3, owner4;
        int32_t mark2;  // block entry of house 2
        int32_t from, to;
        float danger;
        bool ok;
        int32_t refusals2;
    };
    const Case cases[] = {
        {"to itself costs its own threat", 2, 2, -1, 0, 3, 3, 2.0f, true, 0},
        {"along the row", -1, -1, -1, 0, 1, 4, 3.0f, true, 0},
        {"land of a house not marked is refused", 2, 2, -1, 0, 1, 4, 0.0f, false, 1},
        {"the destination owner's land never blocks", 2, 2, -1, 0, 1, 3, 3.0f, true, 0},
        {"land of a house marked -1 never blocks", 2, 2, -1, -1, 1, 4, 3.0f, true, -1},
        {"refused on the first foreign parcel after the start", -1, 2, 1, 0, 1, 4, 1.0f, false, 1},
        {"no parcel", -1, -1, -1, 0, -1, 4, kInf, false, 0},
    };
    for (const Case& c : cases)
    {
        Own(2, c.owner2), Own(3, c.owner3), Own(4, c.owner4);
        int32_t block[cParcelThreatMap::kHouses] = {};
        block[0] = block[1] = -1;
        block[2] = c.mark2;
        cParcelThreatMap::Evaluate(0, block);
        bool ok = !c.ok;
        EXPECT_FLOAT_EQ(c.danger, cParcelThreatMap::RouteDanger(c.from, c.to, ok)) << c.what;
        EXPECT_EQ(c.ok, ok) << c.what;
        EXPECT_EQ(c.refusals2, block[2]) << c.what;
    }
}

TEST_F(ThreatMapTest, ARouteStopsOnATableThatRunsInACircle)
{
    SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
    ArmyOn(1, 2, 1.0f);
    cParcelThreatMap::Evaluate(0, nullptr);
    // 1 -> 2 -> 3 -> 1 -> ... on the way to 4, which is never reached; and a
    // missing hop.
    ASSERT_NO_FATAL_FAILURE(LoadHops({{1, 4, 2}, {2, 4, 3}, {3, 4, 1}, {1, 3, 2}}));
    bool ok = true;
    const float danger = cParcelThreatMap::RouteDanger(1, 4, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::isfinite(danger));
    EXPECT_GE(danger, 100.0f);  // parcel 2's threat met on every third step
    EXPECT_FLOAT_EQ(1.0f, cParcelThreatMap::RouteDanger(1, 3, ok));  // 1, 2, then no hop
    EXPECT_FALSE(ok);
}

TEST_F(ThreatMapTest, HiddenParcelsTakeTheirOwnersDensityUnlessAllied)
{
    // House 0 holds region 1 (parcel 1) with an army of 1.0: its own density 1.0.
    // House 1 (war) holds region 2 (parcels 2, 3) with 2.0 on parcel 2; house 2
    // (ally) holds region 3 (parcel 4). Parcels 3 and 4 are hidden from house 0.
    SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
    SetRelation(0, 2, cPoliticalRelationships::RELATION_ALLIANCE);
    HoldRegion(1, 0), House(0).AddRegionID(1), gGame.GetRegion(1)->AddParcel(1);
    HoldRegion(2, 1), House(1).AddRegionID(2), gGame.GetRegion(2)->AddParcel(2), gGame.GetRegion(2)->AddParcel(3);
    HoldRegion(3, 2), House(2).AddRegionID(3), gGame.GetRegion(3)->AddParcel(4);
    Own(1, 0), Own(2, 1), Own(3, 1), Own(4, 2);
    ArmyOn(0, 1, 1.0f);
    ArmyOn(1, 2, 2.0f);
    ArmyOn(2, 4, 5.0f);  // unseen: counts for nobody
    Hide(3, 0), Hide(4, 0);
    cParcelThreatMap::Evaluate(0, nullptr);
    // House 1: (2.0 + 0.1 x 1.0) / (0.1 + 1 visible parcel).
    const float density1 = 2.1f / 1.1f;
    EXPECT_FLOAT_EQ(1.0f, cParcelThreatMap::GetHouseThreat(0));
    EXPECT_FLOAT_EQ(density1, cParcelThreatMap::GetHouseThreat(1));
    EXPECT_FLOAT_EQ(2.0f, cParcelThreatMap::GetParcelThreat(2));
    EXPECT_FLOAT_EQ(density1, cParcelThreatMap::GetParcelThreat(3));
    EXPECT_FLOAT_EQ(0.0f, cParcelThreatMap::GetParcelThreat(4));
    EXPECT_FLOAT_EQ(0.0f, cParcelThreatMap::GetParcelThreat(1));  // own armies are no threat
}

TEST_F(ThreatMapTest, AHouseWithoutParcelsGetsFiniteDensities)
{
    SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
    HoldRegion(2, 1), House(1).AddRegionID(2), gGame.GetRegion(2)->AddParcel(2);
    Own(2, 1);
    ArmyOn(0, 1, 1.0f);
    ArmyOn(1, 3, 1.0f);
    Hide(2, 0);
    cParcelThreatMap::Evaluate(0, nullptr);
    for (int32_t h = 0; h < 3; ++h)
        EXPECT_TRUE(std::isfinite(cParcelThreatMap::GetHouseThreat(h))) << h;
    EXPECT_FLOAT_EQ(0.0f, cParcelThreatMap::GetHouseThreat(0));
    EXPECT_FLOAT_EQ(1.0f / 0.1f, cParcelThreatMap::GetParcelThreat(2));
}

TEST_F(ThreatMapTest, SeaRoutesGoThroughTheBestPortsOnlyWhenThereAreSome)
{
    // Land route 1 -> 4 costs 3.0 (enemy armies on 2 and 3).
    SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
    ArmyOn(0, 1, 1.0f);
    ArmyOn(1, 2, 1.0f);
    ArmyOn(1, 3, 2.0f);
    Own(1, 0);
    std::pair<int32_t, int32_t> ports{7, 7};
    bool ok = false;
    const float f = 0.0f;

    cParcelThreatMap::Evaluate(0, nullptr);
    EXPECT_FLOAT_EQ(3.0f, cParcelThreatMap::EstimateRoute(&f, 1, 4, true, &ports, ok));
    EXPECT_EQ(std::make_pair(-1, -1), ports) << "no ports, no sea route";

    // Port towns on parcels 1 and 4.
    const float origin[3] = {0, 0, 0};
    for (int32_t p : {1, 4})
    {
        Parcels().CreateParcel(cServerResourceParcel::KIND_TOWN, p, origin);
        m_pMap->GetParcelRegions().Get(p)->SetCastleSite(0, 6 * (p - 1) + 1, 2);
    }
    Own(1, 0);
    cParcelThreatMap::Reset();
    ASSERT_EQ((std::vector<int32_t>{1, 4}), cParcelThreatMap::GetPorts());
    cParcelThreatMap::Evaluate(0, nullptr);
    EXPECT_EQ(0, cParcelThreatMap::GetBestEmbarkPort(1).m_iPort);
    EXPECT_EQ(1, cParcelThreatMap::GetBestDisembarkPort(4).m_iPort);
    struct Case
    {
        float factor;
        int32_t from;
        float cost;
        std::pair<int32_t, int32_t> ports;
    };
    for (const Case& c : {Case{0.0f, 1, 0.0f, {1, 4}}, Case{1.0f, 1, 0.25f, {1, 4}}, Case{20.0f, 1, 3.0f, {-1, -1}},
                          // parcel 2 holds no army of the house: no embark port
                          Case{0.0f, 2, 3.0f, {-1, -1}}})
    {
        ports = {7, 7};
        EXPECT_FLOAT_EQ(c.cost, cParcelThreatMap::EstimateRoute(&c.factor, c.from, 4, true, &ports, ok)) << c.factor;
        EXPECT_TRUE(ok);
        EXPECT_EQ(c.ports, ports) << c.factor << " from " << c.from;
    }
    // Without keep the destination's threat comes off.
    ArmyOn(1, 4, 0.5f);
    cParcelThreatMap::Evaluate(0, nullptr);
    EXPECT_FLOAT_EQ(3.5f - 0.5f, cParcelThreatMap::EstimateRoute(nullptr, 1, 4, false, cParcelThreatMap::kNoPorts, ok));
}
