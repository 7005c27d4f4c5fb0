// The vassal behavior's steps on a small land of one computer house: one
// estate served per step with a think delay of 4 to 10 s between, an estate or
// a normal parcel whose region has a castle site turned to a city or a town,
// and a kind short by exactly the threshold not counted as under-represented.
// The message system notes each assignment request and gives the parcel its
// vassal, as the server would.
#include "AIHousesFixture.h"

#include "ai/cAIPersonality.h"
#include "ai/cResourceBehaviorManager.h"
#include "ai/cVassalBehavior.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"

namespace
{
// One noted request. The members stand in the order of the message's arguments, and the defaulted
// comparison lets a test check a whole request at once.
struct sRequest
{
    int32_t player, parcel, vassal;
    bool operator==(const sRequest&) const = default;
};

// Stands in for the server's answer. Setting the parcel's vassal at once lets the next step see
// the parcel as served and go on to another. The houses' lists are left alone, so an assigned
// vassal is not taken from the court here.
class cAssigningMessages : public cMessageSystemSinglePlayer
{
public:
    int32_t GameServerMessageVassalAssigned(int32_t player, int32_t parcel, int32_t vassal) override
    {
        m_Requests.push_back({player, parcel, vassal});
        if (cServerResourceParcel* p = g_pServerParcelTable->GetParcel(parcel))
            p->GetParcelData().m_iVassalID = vassal;
        return 0;
    }
    std::vector<sRequest> m_Requests;
};
}  // namespace

class AIVassalStepsTest : public AIHousesTest
{
protected:
    void SetUp() override
    {
        AIHousesTest::SetUp();
        auto messages = std::make_unique<cAssigningMessages>();
        // The raw pointer is taken before the ownership moves to the game, so the tests can still
        // read the requests.
        m_pMessages = messages.get();
        gGame.m_pMessageSystem = std::move(messages);
        m_pSavedVassals = g_pVassalSystem;
        g_pVassalSystem = &m_VassalSystem;
        m_fSavedThreshold = g_fUnderrepresentedParcelCount;
        AddHouses(2);
        House(0).m_uFlags |= cPlayer::FLAG_NO_VASSAL_TOP_UP;
        m_pAI = &MakeComputer(0, "None");
    }
    void TearDown() override
    {
        // The houses' lists hold plain pointers to vassals owned by this fixture's system, so they
        // are emptied while those vassals still exist.
        for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
            House(i).m_UnassignedVassals.clear(), House(i).m_AssignedVassals.clear();
        // The parcels may point to castle sites owned by this fixture, so they are deleted before
        // the sites go with it.
        GetServerGame().GetResourceLevel().m_Parcels.DeleteAll();
        g_pVassalSystem = m_pSavedVassals;
        g_fUnderrepresentedParcelCount = m_fSavedThreshold;
        AIHousesTest::TearDown();
    }
    // Region r of house 0: its estate 10 r of the kind and normal parcels after it.
    void Land(int32_t region, int32_t estateKind, const std::vector<int32_t>& kinds)
    {
        // The count includes the estate. Region 1 with two normal parcels gets ids 10, 11 and 12;
        // ten or more normal parcels would run into the ids of the next region.
        GiveRegion(0, region, int32_t(kinds.size()) + 1);
        gGame.GetRegionList()->GetRegion(region)->m_iEstateParcelId = 10 * region;
        const float origin[3] = {0, 0, 0};
        for (size_t i = 0; i <= kinds.size(); ++i)
        {
            cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(
                i == 0 ? estateKind : kinds[i - 1], 10 * region + int32_t(i), origin);
            p->m_iOwner = 0;
        }
    }
    // A vassal of the type at the house's court.
    cVassal* Court(int32_t type)
    {
        auto v = std::make_unique<cVassal>();
        v->m_iType = type;
        v->m_iPlayerID = 0;
        cVassal* raw = v.get();
        // The id handed back by the database is written into the vassal, since the tests compare
        // requests by it. The order of the calls is the order at court.
        raw->m_iVassalID = m_VassalSystem.GetDB().RegisterVassal(std::move(v), m_iNextVassal++);
        House(0).m_UnassignedVassals.push_back(raw);
        return raw;
    }
    // Fills a parcel with a vassal that stands in no list of the house, so the behavior has one
    // parcel less to serve. Land must have created the parcel before.
    void GiveVassal(int32_t parcel)
    {
        auto v = std::make_unique<cVassal>();
        const int32_t id = m_VassalSystem.GetDB().RegisterVassal(std::move(v), m_iNextVassal++);
        g_pServerParcelTable->GetParcel(parcel)->GetParcelData().m_iVassalID = id;
    }
    void CastleSite(int32_t parcel)
    {
        // Each site has its own allocation, so the pointer kept by a parcel stays valid when the
        // vector grows.
        m_Sites.push_back(std::make_unique<cParcelRegion>());
        cParcelRegion& r = *m_Sites.back();
        r.m_uFlags |= PARCEL_REGION_ON_MAP;
        r.m_Castle[0] = r.m_Castle[1] = 5;
        g_pServerParcelTable->GetParcel(parcel)->m_pParcelRegion = &r;
    }
    cVassalBehaviorImp& Behavior() { return *m_pAI->GetBehaviorManager().GetVassalBehavior(); }
    cResourceBehaviorManager& Manager() { return m_pAI->GetBehaviorManager(); }

    cAssigningMessages* m_pMessages = nullptr;
    cAIPlayer* m_pAI = nullptr;
    cVassalSystem m_VassalSystem;
    cVassalSystem* m_pSavedVassals = nullptr;
    float m_fSavedThreshold = 0.0f;
    int32_t m_iNextVassal = 500;
    std::vector<std::unique_ptr<cParcelRegion>> m_Sites;
};

TEST_F(AIVassalStepsTest, OneEstateIsServedPerStepFourToTenSecondsApart)
{
    m_pAI->GetInstantPersonality().estateParcelRatios = {{0, {1, 0, 0, 0}}};
    for (int32_t r = 1; r <= 3; ++r)
        Land(r, cServerResourceParcel::KIND_ESTATE, {});
    for (int32_t i = 0; i < 3; ++i)
        Court(VASSAL_KNIGHT);
    std::vector<int32_t> served;
    // Served and waiting steps alternate: 30, wait, 20, wait, 10, wait. A served step starts the
    // countdown, the next one is held by it, and the test then clears it by hand, so six steps
    // serve three estates.
    for (int32_t step = 0; step < 6; ++step)
    {
        const size_t before = m_pMessages->m_Requests.size();
        Behavior().Update();
        if (m_pMessages->m_Requests.size() == before)
        {
            EXPECT_GT(Manager().GetThinkCountdown(), 0.0f) << "a step that waits";
            Manager().SetThinkCountdown(0.0f);
            continue;
        }
        served.push_back(m_pMessages->m_Requests.back().parcel);
        EXPECT_GE(Manager().GetThinkCountdown(), 4.0f);
        EXPECT_LE(Manager().GetThinkCountdown(), 10.0f);
    }
    EXPECT_EQ(served, (std::vector<int32_t>{30, 20, 10})) << "from the last region to the first";
}

TEST_F(AIVassalStepsTest, ACastleSiteMakesTheEstateACityAndTheNormalParcelATown)
{
    // The share tables ask for castles and fiefs only.
    m_pAI->GetInstantPersonality().estateParcelRatios = {{0, {1, 0, 0, 0}}};
    m_pAI->GetInstantPersonality().parcelRatios = {{0, {1, 0, 0, 0}}};
    Land(1, cServerResourceParcel::KIND_ESTATE, {cServerResourceParcel::KIND_NORMAL, cServerResourceParcel::KIND_NORMAL});
    CastleSite(10);
    CastleSite(11);
    Court(VASSAL_KNIGHT);
    const cVassal* burgher = Court(VASSAL_BURGHER);
    const cVassal* second = Court(VASSAL_BURGHER);

    Behavior().Update();
    ASSERT_EQ(m_pMessages->m_Requests.size(), 1u);
    // The knight came to court first and the table asks for castles, yet the burgher is sent,
    // because the castle site turns the estate into a city.
    EXPECT_EQ(m_pMessages->m_Requests[0], (sRequest{0, 10, burgher->m_iVassalID}));

    // The first normal parcel met (the last of the region) has no site: the
    // development aims by the table; the one with the site becomes a town.
    House(0).m_UnassignedVassals.erase(House(0).m_UnassignedVassals.begin() + 1);
    // The burgher already sent was still second at court and has been removed by position, leaving
    // the knight and the second burgher. The walk then runs from the highest parcel id to the
    // lowest.
    Manager().SetThinkCountdown(0.0f);
    std::vector<int32_t> walk = Behavior().WalkParcels();
    ASSERT_EQ(walk, (std::vector<int32_t>{12, 11, 10}));
    EXPECT_EQ(Behavior().ChooseDevelopmentKind(12), cServerResourceParcel::KIND_FIEF);
    EXPECT_EQ(Behavior().ChooseDevelopmentKind(11), cServerResourceParcel::KIND_TOWN);
    Behavior().DevelopNormalParcel(walk, 1);
    ASSERT_EQ(m_pMessages->m_Requests.size(), 2u);
    // The knight is again passed over: the parcel meant for a town goes to the remaining burgher.
    EXPECT_EQ(m_pMessages->m_Requests[1], (sRequest{0, 11, second->m_iVassalID}));
}

TEST_F(AIVassalStepsTest, AShortfallOfExactlyTheThresholdIsNotUnderRepresented)
{
    // Five usable parcels, none of the knight class: the knight class is short
    // by 5 x 0.34 = 1.7 parcels.
    m_pAI->GetInstantPersonality().parcelRatios = {{0, {0.34f, 0.66f, 0.0f, 0.0f}}};
    // One manor and four farms make the five parcels. The manor gets a vassal so that the steps
    // have no empty estate to fill and reach the comparison of shares.
    Land(1, cServerResourceParcel::KIND_MANOR, std::vector<int32_t>(4, cServerResourceParcel::KIND_FARM));
    GiveVassal(10);
    struct
    {
        float threshold;
        int32_t pending;
    } cases[] = {{1.7f, -1}, {1.6f, cServerResourceParcel::KIND_FIEF}};
    // A shortfall of 1.7 does not exceed a threshold of 1.7, so nothing is pending; it exceeds
    // 1.6, so a fief is. The pending kind lasts from step to step and is reset to -1 for each
    // case.
    for (const auto& c : cases)
    {
        g_fUnderrepresentedParcelCount = c.threshold;
        Behavior().m_iPendingKind = -1;
        Manager().SetThinkCountdown(0.0f);
        Behavior().Update();
        EXPECT_EQ(Behavior().m_iPendingKind, c.pending) << c.threshold;
        // Requests are never cleared between the cases, so the check covers both: a pending kind
        // is noted, but with nobody at court no vassal is sent.
        EXPECT_TRUE(m_pMessages->m_Requests.empty());
    }
}

TEST_F(AIVassalStepsTest, AKnightInCombatOrAboardIsNotFreeToMove)
{
    cServerResourceArmyData army;
    cKnight knight(-1);
    struct
    {
        const char* what;
        bool hasArmy;
        uint32_t flags;
        bool free;
    } cases[] = {
        {"no army", false, 0, true},
        {"an army at rest", true, 0, true},
        {"an army in combat", true, cServerResourceArmyData::FLAG_IN_COMBAT, false},
        {"an army aboard a ship", true, cServerResourceArmyData::FLAG_ON_SHIP, false},
    };
    for (const auto& c : cases)
    {
        // The same army serves each case, so its flags are replaced as a whole and combat and ship
        // are tested one at a time.
        army.m_uFlags = c.flags;
        knight.GetData().SetArmy(c.hasArmy ? &army : nullptr);
        EXPECT_EQ(Behavior().IsKnightFree(&knight), c.free) << c.what;
    }
    // Detaches the army, which the last case left aboard a ship. A null knight counts as free too.
    knight.GetData().SetArmy(nullptr);
    EXPECT_TRUE(Behavior().IsKnightFree(nullptr)) << "a vassal other than a knight";
}
