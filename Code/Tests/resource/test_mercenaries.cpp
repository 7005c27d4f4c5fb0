// The mercenary system: placement at the houses' towns, the waits, the tables
// and prices, hiring and release, the chunk, and the agents and retainers.
#include "GarrisonFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "resource/cAgentInfo.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "resource/cServerResourceSystems.h"
#include "resource/cServerResourceTownParcel.h"

namespace
{
// The mercenary notifications, in order; each names whether the mercenary's
// vassal still existed when it was sent.
struct MercMessages : cMessageSystemSinglePlayer
{
    // Notifications in the order they were sent. Tests clear it just before the step they look at
    // and then compare whole strings, so the wording in the overrides below is part of the checks.
    std::vector<std::string> told;
    // Left empty, it simply keeps the suffix out of the "unhired gone" line; the fixture sets it
    // to ask the systems under test.
    std::function<bool(int32_t)> vassalOfMercenary;
    void Note(const std::string& s) { told.push_back(s); }
    void GameServerMessageMercenaryUnhiredDestroyed(int32_t m) override
    {
        // The callback runs while the message is being sent. The suffix thus records whether the
        // vassal was still registered at that moment, which a check after the tick could no longer
        // tell.
        Note("unhired gone " + std::to_string(m) + (vassalOfMercenary && vassalOfMercenary(m) ? " (vassal there)" : ""));
    }
    void GameServerMessageMercenaryHiredDestroyed(int32_t m) override { Note("hired gone " + std::to_string(m)); }
    void GameServerMessageMercenaryMovedToParcel(int32_t m, int32_t p, int32_t cost) override
    {
        Note("moved " + std::to_string(m) + " " + std::to_string(p) + " " + std::to_string(cost));
    }
    // Overridden to do nothing and not logged, so these messages cannot disturb tests that count
    // the entries.
    void GameServerMessageMercenaryButton(int32_t, int32_t, int32_t, int32_t) override {}
    void GameServerMessageMercenaryCreateVassal(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t) override
    {
    }
    void GameServerMessageMercenaryHiredByPlayer(int32_t m, int32_t p) override
    {
        Note("hired " + std::to_string(m) + " by " + std::to_string(p));
    }
    void GameServerMessageAgentReport(int32_t player, int32_t, int32_t kind, int32_t a, int32_t b) override
    {
        Note("report " + std::to_string(player) + " " + std::to_string(kind) + " " + std::to_string(a) + " " +
             std::to_string(b));
    }
    void GameServerMessageVassalKilled(int32_t v, int32_t, int32_t) override { Note("killed " + std::to_string(v)); }
    void GameServerMessageReplaceRetainer(int32_t player, int32_t kind, int32_t sub, int32_t vassal, int32_t present,
                                          int32_t target) override
    {
        // The fields are house, kind, sub-type, vassal, retainer present and target, in that
        // order; the server tests build their expected text the same way.
        Note("replace " + std::to_string(player) + " " + std::to_string(kind) + " " + std::to_string(sub) + " " +
             std::to_string(vassal) + " " + std::to_string(present) + " " + std::to_string(target));
    }
    void GameServerMessageRemovedFromParcel(int32_t) override {}
    void GameServerMessageUnlinkVassalFromParcel(int32_t, int32_t) override {}
    void GameServerMessageSelectMercenaryTarget(int32_t m, int32_t p, int32_t target) override
    {
        Note("target " + std::to_string(m) + " " + std::to_string(p) + " " + std::to_string(target));
    }
};

// A generator state whose next draw of Next(n) is the roll.
int32_t StateForRoll(int32_t n, int32_t roll)
{
    // Tries states from 2 upwards, each with a new generator, until the first draw fits. The roll
    // must be one that Next(n) can give, which is 0 to n inclusive, or the search finds no end.
    for (int32_t s = 2;; ++s)
    {
        RandomGenerator g(s);
        if (g.Next(n) == roll)
            return s;
    }
}
// The same search for a first draw made with Range. The state found here is good for Range with
// these same bounds and is not interchangeable with one from StateForRoll.
int32_t StateForRange(int32_t lo, int32_t hi, int32_t value)
{
    for (int32_t s = 2;; ++s)
    {
        RandomGenerator g(s);
        if (g.Range(lo, hi) == value)
            return s;
    }
}
}  // namespace

// Replaces the global mercenary system and the message system with its own for the length of a
// test. Tests can then call the system directly or go through towns and the server, and both ways
// reach the same object and the same message log.
class MercenaryTest : public GarrisonTest
{
protected:
    void SetUp() override
    {
        GarrisonTest::SetUp();
        // The previous system is remembered so that TearDown can put it back.
        m_pSavedSystem = g_pMercenarySystem;
        m_pSystem = std::make_unique<cMercenarySystem>();
        g_pMercenarySystem = m_pSystem.get();
        g_MercenaryTuning = cMercenaryTuning();
        auto messages = std::make_unique<MercMessages>();
        // The raw pointer is taken before ownership moves to gGame below. It stays usable as long
        // as gGame keeps this message system.
        m_pTold = messages.get();
        // Answers true when the mercenary is still listed, has a vassal, and that vassal can still
        // be found in the vassal system.
        m_pTold->vassalOfMercenary = [this](int32_t id) {
            const cMercenary* m = m_pSystem->FindMercenaryByID(id);
            return m && m->m_pVassal && g_pVassalSystem->FindVassal(m->m_pVassal->m_iVassalID);
        };
        gGame.m_pMessageSystem = std::move(messages);
        // Three places for mercenaries in a town, the figure behind the "six places" of two towns
        // in the placement test.
        for (int32_t& v : cServerResourceTownParcel::s_MaxUnhiredMercs)
            v = 3;
        gGame.m_Clock.m_iTickCount = 0;
    }
    void TearDown() override
    {
        // Tuning, town limits and the default values are globals or statics and would leak into
        // the next test, so they are set back by hand besides the system itself.
        m_pSystem.reset();
        g_pMercenarySystem = m_pSavedSystem;
        g_MercenaryTuning = cMercenaryTuning();
        for (int32_t& v : cServerResourceTownParcel::s_MaxUnhiredMercs)
            v = 0;
        for (int32_t& v : cMercenarySystem::s_DefaultAgentValues)
            v = 0;
        for (int32_t& v : cMercenarySystem::s_DefaultRetainerValues)
            v = 0;
        // Reset copies the default agent and retainer values into the current ones. It has to come
        // after the defaults were zeroed, or the old numbers would live on.
        cMercenarySystem::Reset();
        GarrisonTest::TearDown();
    }

    // Ownership is entered on both sides, as the region's owner and in the house's list of region
    // IDs, so code starting from either side finds the other.
    cRegion& OwnedRegion(int32_t id, int32_t house = kHouse)
    {
        cRegion& r = *gGame.GetRegionList()->CreateRegion(id);
        r.m_iOwner = house;
        gGame.GetPlayer(house)->AddRegionID(id);
        return r;
    }
    cServerResourceTownParcel& Town(int32_t id, cRegion& region)
    {
        // Creating the town with its region is not enough; the region must also list it among its
        // parcels.
        auto& town = Make<cServerResourceTownParcel>(id, &region);
        region.AddParcelObject(&town);
        return town;
    }
    // One entry ending at 100 in each grade's troop and siege tables.
    static void FillTables()
    {
        // A percentage of 100 covers every roll from 0 to 100, so a draw from these tables cannot
        // miss. The entries are appended, and an entry added earlier stays in front and is tried
        // first.
        for (int32_t g = 0; g < cMercenaryTuning::kGrades; ++g)
        {
            auto troop = std::make_unique<cMercTroopEntry>();
            troop->m_iPercentage = 100, troop->m_UnitType = "Footmen", troop->m_iCompanies = 2, troop->m_iMenPerCompany = 10;
            g_MercenaryTuning.m_Troops[g].push_back(std::move(troop));
            auto siege = std::make_unique<cMercSiegeEntry>();
            siege->m_iPercentage = 100, siege->m_UnitType[0] = "Catapult", siege->m_iCount[0] = 2;
            g_MercenaryTuning.m_Siege[g].push_back(std::move(siege));
        }
    }
    // A mercenary of the kind created and offered at the parcel.
    cMercenary* Offered(int32_t kind, cServerResourceParcel& at, int32_t grade = 1)
    {
        // Creation gives null when no table entry can be drawn; the caller then gets that null
        // back and nobody is moved.
        cMercenary* m = m_pSystem->CreateMercenary(kind, grade, kHouse);
        if (m)
            m->MoveToParcel(at.GetId());
        return m;
    }
    // An agent or retainer of the sub-type, not yet hired.
    cMercenary* Special(int32_t kind, int32_t subType, int32_t house = kHouse)
    {
        // Gives the wanted sub-type the value 1 and the others 0, which leaves the draw in
        // CreateMercenary a single choice. The values are static, so they remain in force for
        // later creations in the same test.
        int32_t* values = kind == VASSAL_AGENT ? cMercenarySystem::s_AgentValues : cMercenarySystem::s_RetainerValues;
        const int32_t n = kind == VASSAL_AGENT ? cMercenarySystem::kAgentValues : cMercenarySystem::kRetainerValues;
        for (int32_t i = 0; i < n; ++i)
            values[i] = i == subType ? 1 : 0;
        return m_pSystem->CreateMercenary(kind, 0, house);
    }
    // A hired agent or retainer of the sub-type for the house.
    cMercenary* HiredSpecial(int32_t kind, int32_t subType, int32_t house = kHouse)
    {
        cMercenary* m = Special(kind, subType, house);
        // Hires directly, without a town and without taking the price, so it works for a house
        // with an empty treasury.
        m->HireBy(house);
        return m;
    }
    bool Hired(const cMercenary* m) const
    {
        // Compares the pointer only and does not look into the mercenary, so tests may ask about
        // one that was used up and destroyed.
        const auto& l = m_pSystem->GetHiredList();
        return std::find(l.begin(), l.end(), m) != l.end();
    }
    // Sends the mercenary to a target with the kind, sub-type and vassal ID a client would send.
    // The mercenary has to exist on entry but may be gone on return, since some agents are used up
    // at once.
    int32_t Target(cMercenary* m, int32_t target, bool replace = false, int32_t house = kHouse)
    {
        int32_t present = 0;
        m_iLastPresent = 0;
        const cVassal& v = *m->m_pVassal;
        const bool taken =
            m_pSystem->SetMercenaryTarget(house, v.m_iType, v.m_uSubType, v.m_iVassalID, target, present, replace);
        m_iLastPresent = present;
        return taken ? 1 : 0;
    }

    std::unique_ptr<cMercenarySystem> m_pSystem;
    cMercenarySystem* m_pSavedSystem = nullptr;
    MercMessages* m_pTold = nullptr;
    // What the last Target call reported as already present at the estate: 0 for nobody, otherwise
    // the retainer's sub-type plus 1.
    int32_t m_iLastPresent = 0;
};

// Placement compares the filled share of the house's places with three falling thresholds. The
// last level whose percentage the share does not exceed gives the count; if the share is above all
// of them, the default number applies.
TEST_F(MercenaryTest, PlacementFillsTheHousesTownsByTheLevelRules)
{
    FillTables();
    cRegion& r = OwnedRegion(1);
    cServerResourceTownParcel& a = Town(3, r);
    Town(4, r);
    // One hired captain and one offered mercenary in six places: 33 % filled.
    cMercenary* captain = Offered(VASSAL_MERCENARY_CAPTAIN, a);
    ASSERT_NE(captain, nullptr);
    captain->HireBy(kHouse);
    ASSERT_NE(Offered(VASSAL_SIEGE_ENGINEER, a), nullptr);
    // With 2 of 6 places taken the share is 33 %. Thresholds 75, 50, 25 stop at level 2 and place
    // 2. Thresholds 75, 50, 40 reach level 3, whose 9 is cut to the 6 - 2 = 4 free places.
    struct
    {
        const char* what;
        int32_t levelPercent[3], levelCount[3], defaultCount;
        size_t placed;
    } kCases[] = {
        {"levels unset: the default number", {0, 0, 0}, {0, 0, 0}, 1, 1},
        {"33 at most level 2's 50: its count", {75, 50, 25}, {1, 2, 3}, 1, 2},
        {"33 at most level 3's 40: its count, held to the 4 free places", {75, 50, 40}, {1, 2, 9}, 1, 4},
        {"above every level: the default", {30, 20, 10}, {5, 5, 5}, 0, 0},
    };
    for (const auto& c : kCases)
    {
        std::copy(std::begin(c.levelPercent), std::end(c.levelPercent), g_MercenaryTuning.m_LevelPercentage);
        std::copy(std::begin(c.levelCount), std::end(c.levelCount), g_MercenaryTuning.m_LevelCount);
        g_MercenaryTuning.m_iDefaultNumToPlace = c.defaultCount;
        // Measured afresh for each row because one offered mercenary is already in the list; the
        // clean-up at the end of the row brings the list back to that state.
        const size_t before = m_pSystem->GetUnhiredList().size();
        m_pSystem->PlaceNewMercenaries();
        const size_t placed = m_pSystem->GetUnhiredList().size() - before;
        EXPECT_EQ(placed, c.placed) << c.what;
        // Back to one offered mercenary.
        while (m_pSystem->GetUnhiredList().size() > 1)
            m_pSystem->DestroyUnhiredMercenaryAndVassalAndKnight(m_pSystem->GetUnhiredList().back());
    }
    // Every offered mercenary stands at a town of the house with room for him.
    for (const cMercenary* m : m_pSystem->GetUnhiredList())
        EXPECT_TRUE(m->m_iParcelID == 3 || m->m_iParcelID == 4);
}

// Goes through the conditions that must hold before somebody is placed: a table entry that can be
// drawn, a positive period and the system not being disabled.
TEST_F(MercenaryTest, NobodyIsPlacedWithoutAPeriodWhileDisabledOrFromABadTable)
{
    cRegion& r = OwnedRegion(1);
    Town(3, r);
    // An empty house places one (with the levels unset an empty house, 0 %
    // filled, takes level 3's count of 0).
    g_MercenaryTuning.m_LevelPercentage[2] = 25, g_MercenaryTuning.m_LevelCount[2] = 1;
    // With the other weights at 0 the new mercenary has to be a captain, who needs a troop entry.
    // The empty troop tables are therefore what stops him.
    g_MercenaryTuning.m_TypeWeights[0] = 1.0f;   // captains only
    g_MercenaryTuning.m_TypeWeights[1] = g_MercenaryTuning.m_TypeWeights[2] = g_MercenaryTuning.m_TypeWeights[3] = 0;
    // No troop table yet: a draw finds nothing and nobody is placed.
    m_pSystem->PlaceNewMercenaries();
    EXPECT_TRUE(m_pSystem->GetUnhiredList().empty()) << "an empty grade places nobody";
    for (auto& t : g_MercenaryTuning.m_Troops)
    {
        auto e = std::make_unique<cMercTroopEntry>();
        e->m_iPercentage = 50, e->m_UnitType = "Footmen", e->m_iCompanies = 1, e->m_iMenPerCompany = 10;
        t.push_back(std::move(e));
    }
    // Roll 80 lies above the table's last percentage of 50, and the draw returns null rather than
    // falling back to the last entry.
    g_randomGenerator.SetState(StateForRoll(100, 80));
    EXPECT_EQ(cMercenarySystem::PickTableEntry(g_MercenaryTuning.m_Troops[1]), nullptr)
        << "a roll above a table that stops at 50";
    // Adds an entry up to 100 behind the one at 50. From here on the tables can serve any roll, so
    // they no longer explain an empty list.
    FillTables();
    for (float seconds : {0.0f, -5.0f})
    {
        // A period of zero or less turns placement off, even at tick 0, where a positive period
        // would place somebody.
        g_MercenaryTuning.m_fTimeToCreateNewMercenary = seconds;
        for (int32_t t = 0; t < 3; ++t, ++gGame.m_Clock.m_iTickCount)
            m_pSystem->Tick();
        EXPECT_TRUE(m_pSystem->GetUnhiredList().empty()) << "a period of " << seconds << " s";
    }
    g_MercenaryTuning.m_fTimeToCreateNewMercenary = 30.0f;
    gGame.m_Clock.m_iTickCount = 0;
    // The tick count stays at 0 for both calls, so the flag is the one difference between nobody
    // and one mercenary.
    cMercenarySystem::s_bDisabledInGame = true;
    m_pSystem->Tick();
    EXPECT_TRUE(m_pSystem->GetUnhiredList().empty()) << "disabled";
    cMercenarySystem::s_bDisabledInGame = false;
    m_pSystem->Tick();
    EXPECT_EQ(m_pSystem->GetUnhiredList().size(), 1u) << "tick 0 is a multiple of the period";
}

// The wait is counted down once per Tick. The message must go out before the vassal is destroyed,
// because its receivers may still need to look him up.
TEST_F(MercenaryTest, AnUnhiredMercenaryRunsOutOnTheLastTickOfHisWaitAndIsAnnouncedFirst)
{
    FillTables();
    cRegion& r = OwnedRegion(1);
    cServerResourceTownParcel& town = Town(3, r);
    cMercenary* m = Offered(VASSAL_SIEGE_ENGINEER, town);
    ASSERT_NE(m, nullptr);
    // 150 s at 15 ticks a second give 2250 ticks.
    EXPECT_EQ(gGame.m_Clock.ToTicks(150.0), 2250);
    m->m_iTimeLeft = 2250;
    // The ID is copied now because the mercenary no longer exists when the message is compared.
    const int32_t id = m->m_iID;
    gGame.m_Clock.m_iTickCount = 1;   // off the placement period
    // At tick 1 a period this long is not due, so no newly placed mercenary can change the town's
    // count or the message log.
    g_MercenaryTuning.m_fTimeToCreateNewMercenary = 1.0e6f;
    // Runs 2249 ticks, which leaves a wait of 1; the single Tick after the checks uses it up.
    for (int32_t t = 1; t < 2250; ++t)
        m_pSystem->Tick();
    ASSERT_NE(m_pSystem->FindMercenaryByID(id), nullptr) << "2249 ticks counted";
    EXPECT_EQ(town.GetMercenaryData()->GetMercenaryCount(false), 1);
    m_pTold->told.clear();
    m_pSystem->Tick();
    EXPECT_EQ(m_pSystem->FindMercenaryByID(id), nullptr);
    EXPECT_EQ(town.GetMercenaryData()->GetMercenaryCount(false), 0);
    ASSERT_FALSE(m_pTold->told.empty());
    EXPECT_EQ(m_pTold->told.front(), "unhired gone " + std::to_string(id) + " (vassal there)");
}

// Percentages in a table are running upper limits, not shares. With limits 30, 80 and 100 and
// rolls from 0 to 100 inclusive, the entries cover 31, 50 and 20 rolls.
TEST_F(MercenaryTest, TableDrawsTakeTheFirstEntryReachingTheRoll)
{
    auto& table = g_MercenaryTuning.m_Troops[2];
    for (int32_t p : {30, 80, 100})
    {
        auto e = std::make_unique<cMercTroopEntry>();
        e->m_iPercentage = p;
        table.push_back(std::move(e));
    }
    const struct
    {
        int32_t roll, entry;
    } kCases[] = {{0, 30}, {30, 30}, {31, 80}, {80, 80}, {81, 100}, {100, 100}};
    for (const auto& c : kCases)
    {
        g_randomGenerator.SetState(StateForRoll(100, c.roll));
        const cMercTroopEntry* e = cMercenarySystem::PickTableEntry(table);
        ASSERT_NE(e, nullptr) << c.roll;
        EXPECT_EQ(e->m_iPercentage, c.entry) << "roll " << c.roll;
    }
}

// Prices come from different sources: an engineer's and a captain's from the companies of the
// knight bound to the vassal, an agent's and a retainer's from the cost set for the sub-type. An
// agent sub-type beyond the known ones costs 0.
TEST_F(MercenaryTest, HireCostsFollowTheKindGradeAndNegotiation)
{
    MutableType("Catapult").m_fUnitCost = 2.5f;
    MutableType("Footmen").m_fUnitCost = 4.0f;
    // A Veteran siege engineer: trunc(3 x 100 + 2.5 x 100).
    cVassal* engineer = Vassal(20, VASSAL_SIEGE_ENGINEER, POWER_REGIONAL);
    // The knight must be linked to the vassal by ID, since the unit costs are read from his
    // companies.
    engineer->m_iKnightID = KnightWith({{"Catapult", 2}}, 20)->GetID();
    // A captain of base men 10 with two companies of unit cost 4.0: 150 each.
    cVassal* captain = Vassal(21, VASSAL_MERCENARY_CAPTAIN, POWER_COMMON);
    captain->m_iBaseMen = 10;
    captain->m_iKnightID = KnightWith({{"Footmen", 10}, {"Footmen", 10}}, 21)->GetID();
    cVassal* spy = Vassal(22, VASSAL_AGENT, 0);
    spy->m_uSubType = 0;
    cVassal* mediator = Vassal(23, VASSAL_RETAINER, 0);
    mediator->m_uSubType = 6;
    cVassal* unknown = Vassal(24, VASSAL_AGENT, 0);
    unknown->m_uSubType = 12;
    const struct
    {
        cVassal* vassal;
        int32_t cost;
    } kCases[] = {{engineer, 550}, {captain, 300}, {spy, 400}, {mediator, 500}, {unknown, 0}};
    for (const auto& c : kCases)
    {
        // A bare mercenary with just a vassal is enough to compute a price; he belongs to no
        // system and has no parcel.
        cMercenary m;
        m.m_pVassal = c.vassal;
        EXPECT_EQ(m.GetBaseHireCost(), c.cost) << c.vassal->m_iVassalID;
        m.UpdateHireCost();   // no parcel: factor 1
        EXPECT_EQ(m.GetHireCost(), c.cost);
    }
    const struct
    {
        float c;
        int32_t cost;
    } kRounding[] = {{0.0f, 0}, {0.99f, 0}, {1.0f, 1}, {1.5f, 1}, {1.51f, 1}, {2.5f, 2},
                     {412.49f, 412}, {412.6f, 412}, {-0.5f, -1}, {-1.0f, -1}, {-1.5f, -2}};
    for (const auto& r : kRounding)
        EXPECT_EQ(RoundHireCost(r.c), r.cost) << r.c;
}

// A hire at a town checks and takes the price, and a release pays it back. The sum refunded is the
// price stored in the mercenary.
TEST_F(MercenaryTest, AHireNeedsTheMoneyAndAReleaseRefundsWhatWasPaid)
{
    FillTables();
    cRegion& r = OwnedRegion(1);
    cServerResourceTownParcel& town = Town(3, r);
    cPlayer& house = *gGame.GetPlayer(kHouse);
    cMercenary* m = HiredSpecial(VASSAL_RETAINER, 0);   // hired at no parcel: take him back to offer him
    m->ReleaseToParcel(kHouse);
    m->MoveToParcel(town.GetId());
    ASSERT_EQ(m->GetHireCost(), 1000);
    house.m_iTreasury = 999;
    // One crown short: the call must change neither the lists nor the treasury. The next attempt
    // has exactly 1000, which is enough and leaves 0.
    town.HireMercenary(m);
    EXPECT_FALSE(Hired(m)) << "999 crowns cannot pay 1000";
    EXPECT_EQ(house.GetTreasury(), 999);
    house.m_iTreasury = 1000;
    town.HireMercenary(m);
    ASSERT_TRUE(Hired(m));
    EXPECT_EQ(house.GetTreasury(), 0);
    EXPECT_EQ(m->m_pVassal->m_iPlayerID, kHouse);
    EXPECT_EQ(town.GetMercenaryData()->GetMercenaryCount(true), 1);
    // An odd number in the wait shows whether the release touches it; a renewed wait would
    // overwrite the 77.
    m->m_iTimeLeft = 77;
    m->ReleaseToParcel(kHouse);
    EXPECT_EQ(house.GetTreasury(), 1000) << "the price comes back";
    EXPECT_FALSE(Hired(m));
    EXPECT_EQ(m->m_pVassal->m_iPlayerID, -1);
    EXPECT_EQ(m->m_iTimeLeft, 77) << "his wait is not renewed";
    EXPECT_EQ(town.GetMercenaryData()->GetMercenaryCount(false), 1);
    // A released mercenary is put at the end of the unhired list.
    EXPECT_EQ(m_pSystem->GetUnhiredList().back(), m);
    // With the stored price at 0 a hire and release must leave the treasury where it was.
    m->m_iPrice = 0;
    m->HireBy(kHouse);
    m->ReleaseToParcel(kHouse);
    EXPECT_EQ(house.GetTreasury(), 1000) << "a hire cost of 0 refunds nothing";
}

// The values act as weights. When they are all 0 no entry can be reached and the last sub-type is
// taken, 9 for agents and 6 for retainers. The draw is repeated so that a lucky hit does not pass
// for the rule.
TEST_F(MercenaryTest, SubTypesAreDrawnByTheValuesAndTheLastTakesAnEmptyDraw)
{
    for (int32_t& v : cMercenarySystem::s_AgentValues)
        v = 0;
    for (int32_t& v : cMercenarySystem::s_RetainerValues)
        v = 0;
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_pSystem->CreateMercenary(VASSAL_AGENT, 0, kHouse)->GetSubType(), 9);
        EXPECT_EQ(m_pSystem->CreateMercenary(VASSAL_RETAINER, 0, kHouse)->GetSubType(), 6);
    }
    // Agent 3 holds the whole weight, so each draw must end at him.
    cMercenarySystem::s_AgentValues[3] = 5;
    EXPECT_EQ(m_pSystem->CreateMercenary(VASSAL_AGENT, 0, kHouse)->GetSubType(), 3);
}

// Saves one hired and one unhired mercenary and loads them into a second system. The ID counter,
// the values and the disabled flag are static and shared by both systems.
TEST_F(MercenaryTest, TheChunkKeepsRecordsListsValuesAndFlag)
{
    FillTables();
    cMercenary* spy = HiredSpecial(VASSAL_AGENT, 0);
    cMercenary* offered = m_pSystem->CreateMercenary(VASSAL_SIEGE_ENGINEER, 2, kHouse);
    offered->m_iPrice = 321;
    offered->m_iTimeLeft = 99;
    // Attached by hand to get a record with known numbers. Its kind does not match the mercenary's
    // sub-type 0, and the load must go by the kind in the record: it comes back as FAIR_MAIDEN.
    auto agent = std::make_unique<cWooInfo>();
    agent->m_iTarget = 7, agent->m_uStarted = 1, agent->m_iTimeLeft = 40, agent->m_iPlayer = kHouse;
    spy->m_pAgent = std::move(agent);
    cMercenarySystem::s_AgentValues[2] = 44;
    cMercenarySystem::s_RetainerValues[6] = 55;
    cMercenarySystem::s_bDisabledInGame = true;
    const int32_t next = cMercenarySystem::s_iNextMercenaryID;
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    m_pSystem->Save(out);

    cMercenarySystem loaded;
    // The static counter is cleared so that the comparison below can succeed only if Load wrote
    // it.
    cMercenarySystem::s_iNextMercenaryID = 0;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    // The chunk refers to vassals by ID. Relinking finds the vassal that still exists in the
    // vassal system, hence the same pointer as the original spy's.
    loaded.RelinkAfterLoad();
    EXPECT_EQ(cMercenarySystem::s_iNextMercenaryID, next);
    EXPECT_EQ(cMercenarySystem::s_AgentValues[2], 44);
    EXPECT_EQ(cMercenarySystem::s_RetainerValues[6], 55);
    EXPECT_TRUE(cMercenarySystem::s_bDisabledInGame);
    ASSERT_EQ(loaded.GetHiredList().size(), 1u);
    ASSERT_EQ(loaded.GetUnhiredList().size(), 1u);
    const cMercenary& a = *loaded.GetHiredList()[0];
    const cMercenary& b = *loaded.GetUnhiredList()[0];
    EXPECT_EQ(a.m_pVassal, spy->m_pVassal);
    ASSERT_NE(a.m_pAgent, nullptr);
    EXPECT_EQ(a.m_pAgent->GetType(), cAgentInfo::FAIR_MAIDEN);
    EXPECT_EQ(static_cast<const cWooInfo&>(*a.m_pAgent).m_iTarget, 7);
    EXPECT_EQ(b.m_iPrice, 321);
    EXPECT_EQ(b.m_iTimeLeft, 99);

    // A version-1 chunk has no hire costs: they read 0.
    std::vector<uint8_t> v1;
    cByteWriter w(v1);
    w.WriteS32(1), w.WriteS32(5), w.WriteS32(1);
    // One record: mercenary 4 with 60 ticks left, and no price field. The next line lists no hired
    // mercenary and one unhired, number 4.
    w.WriteS32(4), w.WriteS32(3), w.WriteS32(60), w.WriteS32(-1), w.WriteU8(0);
    w.WriteS32(0), w.WriteS32(1), w.WriteS32(4);
    // The 10 agent values and the 7 retainer values; the single byte after them is the disabled
    // flag.
    for (int32_t i = 0; i < 17; ++i)
        w.WriteS32(0);
    w.WriteU8(0);
    cByteReader r1(v1.data(), v1.size());
    ASSERT_TRUE(loaded.Load(r1));
    loaded.RelinkAfterLoad();
    ASSERT_NE(loaded.FindMercenaryByID(4), nullptr);
    EXPECT_EQ(loaded.FindMercenaryByID(4)->m_iPrice, 0);
    EXPECT_EQ(loaded.FindMercenaryByID(4)->m_iTimeLeft, 60);
    EXPECT_EQ(loaded.GetUnhiredList().size(), 1u);

    // Every cut of the chunk fails without reading past it.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        // The reader is given just the first bytes, from none up to one short of the full chunk.
        // Each of these prefixes has to be refused.
        cByteReader part(bytes.data(), cut);
        EXPECT_FALSE(loaded.Load(part)) << cut;
    }
    // The loads wrote this static flag, so it is set to its normal state for the tests that
    // follow.
    cMercenarySystem::s_bDisabledInGame = false;
}

// ---- agents and retainers -------------------------------------------------------------------------

TEST_F(MercenaryTest, OnlyTheHiringHouseSetsATargetAndASpyNeedsARegionOfTheMap)
{
    // The spy is the agent that stays at work for a time, so an accepted target leaves him hired
    // with a record, while a refused one leaves him hired without.
    cMercenary* spy = HiredSpecial(VASSAL_AGENT, cAgentInfo::SPY);
    EXPECT_EQ(Target(spy, 1, false, kOtherHouse), 0) << "another house";
    EXPECT_EQ(spy->m_pAgent, nullptr);
    // Tries the numbers just outside the map and a negative one; 100 is accepted afterwards as a
    // region of the map.
    for (int32_t region : {0, 101, -1})
    {
        EXPECT_EQ(Target(spy, region), 0) << region;
        EXPECT_TRUE(Hired(spy));
        EXPECT_EQ(spy->m_pAgent, nullptr);
    }
    EXPECT_EQ(Target(spy, 100), 1);
    ASSERT_NE(spy->m_pAgent, nullptr);
    // 300 s are 4500 ticks at 15 a second.
    EXPECT_EQ(spy->m_pAgent->m_iTimeLeft, gGame.m_Clock.ToTicks(300.0));
    EXPECT_TRUE(Hired(spy));
    // The spy works his time and goes.
    spy->m_pAgent->m_iTimeLeft = 2;
    const int32_t id = spy->m_iID;
    gGame.m_Clock.m_iTickCount = 1;
    m_pSystem->Tick();
    EXPECT_NE(m_pSystem->FindMercenaryByID(id), nullptr);
    m_pSystem->Tick();
    EXPECT_EQ(m_pSystem->FindMercenaryByID(id), nullptr);
    EXPECT_EQ(m_pTold->told.back(), "hired gone " + std::to_string(id));
    // A retainer without a target stays hired across ticks.
    cMercenary* retainer = HiredSpecial(VASSAL_RETAINER, 0);
    for (int32_t t = 0; t < 5; ++t)
        m_pSystem->Tick();
    EXPECT_TRUE(Hired(retainer));
}

// The chance is the victim's worth: he dies when a roll from 0 to 100 is not above it. A worth of
// 25 means 26 of the 101 rolls kill, with 25 the last that does.
TEST_F(MercenaryTest, AnAssassinKillsAKingdomVassalOnRollsUpToHisWorth)
{
    const struct
    {
        int32_t roll;
        bool killed;
    } kCases[] = {{0, true}, {25, true}, {26, false}, {100, false}};
    int32_t id = 40;
    for (const auto& c : kCases)
    {
        // Each round puts a new fief into slot 5 with a new vassal ID, so a vassal killed earlier
        // cannot affect the next roll.
        cServerResourceParcel& fief = Make<cServerResourceFiefParcel>(5);
        cVassal* victim = HoldBy(fief, ++id, kOtherHouse);
        victim->m_iPowerLevel = POWER_KINGDOM;
        ASSERT_EQ(victim->GetWorth(), 25);
        cMercenary* assassin = HiredSpecial(VASSAL_AGENT, cAgentInfo::ASSASSIN);
        // Set after the assassin was created, because creating him draws from the same generator
        // and would use up the prepared roll.
        g_randomGenerator.SetState(StateForRoll(100, c.roll));
        EXPECT_EQ(Target(assassin, 5), 1);
        EXPECT_FALSE(Hired(assassin)) << "used up either way";
        EXPECT_EQ((victim->m_iFlags & cVassal::FLAG_DEAD) != 0, c.killed) << "roll " << c.roll;
        // A fief that loses its vassal is replaced in its slot.
        cServerResourceParcel* now = Level().m_Parcels.GetParcel(5);
        EXPECT_EQ(now->GetParcelData().m_iVassalID == -1, c.killed) << "roll " << c.roll;
        Level().m_Parcels.RemoveFromList(now);
    }
    cMercenary* assassin = HiredSpecial(VASSAL_AGENT, cAgentInfo::ASSASSIN);
    // A refusal before any attempt does not cost the assassin, unlike a failed roll.
    EXPECT_EQ(Target(assassin, 6), 0) << "no parcel";
    EXPECT_TRUE(Hired(assassin));
}

// The stolen sum is limited by the treasury: a house with 300 loses the whole 300 and an empty one
// nothing. A very rich house gives 5000 out of 1000000 at the draw of 99.
TEST_F(MercenaryTest, ThievesTakeTheirShareOfTheTreasuryUpToWhatItHolds)
{
    const struct
    {
        int32_t treasury, r, taken;
    } kCases[] = {{10000, 50, 1700}, {300, 50, 300}, {0, 10, 0}, {1000000, 99, 5000}};
    cPlayer& thief = *gGame.GetPlayer(kHouse);
    cPlayer& victim = *gGame.GetPlayer(kOtherHouse);
    for (const auto& c : kCases)
    {
        thief.m_iTreasury = 0;
        victim.m_iTreasury = c.treasury;
        cMercenary* m = HiredSpecial(VASSAL_AGENT, cAgentInfo::THIEF);
        // This draw uses Range(0, 99), so its state comes from the matching search. Like the
        // assassin's, it is set after the hire.
        g_randomGenerator.SetState(StateForRange(0, 99, c.r));
        EXPECT_EQ(Target(m, kOtherHouse), 1);
        EXPECT_EQ(thief.GetTreasury(), c.taken) << c.treasury;
        // What the thief gains is exactly what the victim loses.
        EXPECT_EQ(victim.GetTreasury(), c.treasury - c.taken);
    }
    // Refused thieves are not used up, so the same mercenary serves for the three refusals.
    cMercenary* m = HiredSpecial(VASSAL_AGENT, cAgentInfo::THIEF);
    EXPECT_EQ(Target(m, kHouse), 0) << "his own house";
    EXPECT_EQ(Target(m, 7), 0) << "no such house";
    victim.m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    EXPECT_EQ(Target(m, kOtherHouse), 0) << "a house out of the game";
    EXPECT_TRUE(Hired(m));
}

// A retainer is sent to a town or castle but is recorded as a flag on the estate parcel of the
// region. One retainer is allowed there, and a second is refused unless the caller asks to
// replace.
TEST_F(MercenaryTest, ARetainerTakesAFreeEstateOrNamesTheOneThere)
{
    cRegion& r = OwnedRegion(1);
    auto& castle = Make<cServerResourceCastleParcel>(2, &r);
    r.m_pEstateParcel = &castle;
    cServerResourceTownParcel& town = Town(3, r);
    // Held as a reference so that the later checks see the estate's current flags without fetching
    // them again.
    uint32_t& flags = castle.GetParcelData().m_uFlags;
    flags |= 0x400;   // an Alewife is there
    cMercenary* merchant = HiredSpecial(VASSAL_RETAINER, 0);
    EXPECT_EQ(Target(merchant, town.GetId()), 0);
    // The flag is 0x200 shifted left by the sub-type, and the number reported is the sub-type plus
    // 1. Flag 0x400 is thus sub-type 1 and is reported as 2.
    EXPECT_EQ(m_iLastPresent, 2);
    EXPECT_TRUE(Hired(merchant));
    // With replacing allowed the old flag is cleared before the new one counts, and the merchant
    // is used up by taking the post.
    EXPECT_EQ(Target(merchant, town.GetId(), true), 1);
    EXPECT_EQ(flags & kRetainerFlags, 0x200u) << "only the merchant's flag";
    EXPECT_FALSE(Hired(merchant));
    // Sub-type 5 has the flag 0x200 shifted by 5, which is 0x4000. He is refused at the town for
    // the kind of parcel and stays hired for the castle below.
    cMercenary* mason = HiredSpecial(VASSAL_RETAINER, 5);
    EXPECT_EQ(Target(mason, town.GetId()), 0) << "a mason needs a castle";
    cRegion& theirs = OwnedRegion(2, kOtherHouse);
    auto& theirCastle = Make<cServerResourceCastleParcel>(7, &theirs);
    theirs.m_pEstateParcel = &theirCastle;
    cServerResourceTownParcel& theirTown = Town(8, theirs);
    cMercenary* other = HiredSpecial(VASSAL_RETAINER, 0);
    // Replacing does not override ownership: the other house's estate keeps its flags as they
    // were.
    EXPECT_EQ(Target(other, theirTown.GetId(), true), 0) << "another house's town";
    EXPECT_EQ(theirCastle.GetParcelData().m_uFlags & kRetainerFlags, 0u);
    EXPECT_EQ(Target(mason, castle.GetId(), true), 1);
    EXPECT_EQ(flags & kRetainerFlags, 0x4000u);
}

// The maiden marks the army with FLAG_WOOED while she works. Combat must neither end her time
// early nor clear the mark; both end on the same tick.
TEST_F(MercenaryTest, AFairMaidenHoldsAnArmyForHerTimeEvenThroughCombat)
{
    const float at[3] = {5, 0, 5};
    cServerResourceArmy& army = *Level().m_Armies.ServerCreateArmy(at);
    army.GetArmyData().m_iOwnerPlayerId = kOtherHouse;
    cMercenary* maiden = HiredSpecial(VASSAL_AGENT, cAgentInfo::FAIR_MAIDEN);
    EXPECT_EQ(Target(maiden, army.GetID()), 1);
    ASSERT_NE(maiden->m_pAgent, nullptr);
    const int32_t ticks = gGame.m_Clock.ToTicks(300.0);
    gGame.m_Clock.m_iTickCount = 1;
    m_pSystem->Tick();
    EXPECT_NE(army.GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_WOOED, 0u);
    army.GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    // The first Tick and these 4498 make 4499 of her 4500 ticks, so she is still at work at the
    // checks below and the next Tick is her last.
    for (int32_t t = 1; t < ticks - 1; ++t)
        m_pSystem->Tick();
    EXPECT_TRUE(Hired(maiden));
    EXPECT_NE(army.GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_WOOED, 0u);
    m_pSystem->Tick();
    EXPECT_EQ(army.GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_WOOED, 0u) << "after 300 s";
    EXPECT_FALSE(Hired(maiden));
}

// An agent who goes on working at his target has the clients told of it; one
// used up at once, refused, or kept without a record tells nothing.
TEST_F(MercenaryTest, AnAgentKeptAtHisTargetHasTheClientsToldOfIt)
{
    const float at[3] = {5, 0, 5};
    cServerResourceArmy& theirs = *Level().m_Armies.ServerCreateArmy(at);
    theirs.GetArmyData().m_iOwnerPlayerId = kOtherHouse;
    cServerResourceArmy& ours = *Level().m_Armies.ServerCreateArmy(at);
    ours.GetArmyData().m_iOwnerPlayerId = kHouse;
    // Peasants need a fief held by another house's vassal. Parcel 6 is left empty for the refused
    // case.
    HoldBy(Make<cServerResourceFiefParcel>(5), 41, kOtherHouse);
    // Gives the thieves something to take, so their case is a completed theft and not a refusal.
    gGame.GetPlayer(kOtherHouse)->m_iTreasury = 100;
    const struct
    {
        const char* name;
        int32_t subType, target;
        bool bTold;
    } kCases[] = {
        {"a spy on region 100", cAgentInfo::SPY, 100, true},
        {"a spy on region 0", cAgentInfo::SPY, 0, false},
        {"a fair maiden at another house's army", cAgentInfo::FAIR_MAIDEN, theirs.GetID(), true},
        {"a fair maiden at her own house's army", cAgentInfo::FAIR_MAIDEN, ours.GetID(), false},
        {"peasants at a held fief", cAgentInfo::DISILLUSIONED_PEASANTRY, 5, true},
        {"peasants at no parcel", cAgentInfo::DISILLUSIONED_PEASANTRY, 6, false},
        {"thieves, used up", cAgentInfo::THIEF, kOtherHouse, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        cMercenary* m = HiredSpecial(VASSAL_AGENT, c.subType);
        // The text is built before Target is called, because a used-up mercenary no longer exists
        // afterwards.
        const std::string told = "target " + std::to_string(m->m_iID) + " " + std::to_string(kHouse) + " " +
                                 std::to_string(c.target);
        // Cleared after the hire so that only messages caused by the target remain.
        m_pTold->told.clear();
        Target(m, c.target);
        const auto targets = std::count_if(m_pTold->told.begin(), m_pTold->told.end(),
                                           [](const std::string& s) { return s.rfind("target ", 0) == 0; });
        // Counts target messages of whatever content, and the next check the exact text. Together
        // they rule out a wrong message as well as an additional one.
        EXPECT_EQ(targets, c.bTold ? 1 : 0);
        EXPECT_EQ(std::count(m_pTold->told.begin(), m_pTold->told.end(), told), c.bTold ? 1 : 0);
    }
}

// Puts an agent into the state he would have after a load: hired, with a record and a target but
// not yet carried out. The next Tick has to do the job and remove him with a single message.
TEST_F(MercenaryTest, ALoadedInstantAgentActsOnceAndGoesOnce)
{
    gGame.GetPlayer(kOtherHouse)->m_iTreasury = 10000;
    for (int32_t sub : {cAgentInfo::THIEF, cAgentInfo::MINSTREL, cAgentInfo::SABOTEUR})
    {
        cMercenary* m = HiredSpecial(VASSAL_AGENT, sub);
        // The record is made from the sub-type, and its vassal and player are filled in by hand
        // because no target call did so.
        auto record = cAgentInfo::Create(sub);
        record->m_iVassalID = m->m_pVassal->m_iVassalID;
        record->m_iPlayer = kHouse;
        // The meaning of the target depends on the agent: for thieves it is a house, for the
        // others a place.
        if (auto* instant = dynamic_cast<cInstantAgentInfo*>(record.get()))
            instant->m_iTarget = sub == cAgentInfo::THIEF ? kOtherHouse : 3;
        m->m_pAgent = std::move(record);
        const int32_t id = m->m_iID;
        m_pTold->told.clear();
        gGame.m_Clock.m_iTickCount = 1;
        m_pSystem->Tick();
        EXPECT_EQ(m_pSystem->FindMercenaryByID(id), nullptr) << sub;
        EXPECT_EQ(std::count(m_pTold->told.begin(), m_pTold->told.end(), "hired gone " + std::to_string(id)), 1)
            << "announced once: sub-type " << sub;
    }
    // The amount depends on a random draw, so the check asks only that something was taken.
    EXPECT_GT(gGame.GetPlayer(kHouse)->GetTreasury(), 0) << "the thieves robbed once";
}

// Hiring an agent or a retainer at a town asks the house for his target (no
// retainer present); the saboteur's parcel then uses him up.
TEST_F(MercenaryTest, AHiredAgentOrRetainerIsAskedForHisTargetAndASaboteurActsOnIt)
{
    cRegion& r = OwnedRegion(1);
    cServerResourceTownParcel& town = Town(3, r);
    // Enough for both hires, so the price cannot be what stops one.
    gGame.GetPlayer(kHouse)->m_iTreasury = 100000;
    const struct
    {
        int32_t kind, subType;
    } cases[] = {{VASSAL_AGENT, cAgentInfo::SABOTEUR}, {VASSAL_RETAINER, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Created but not hired, because the hire itself must pass through the server's message
        // handler.
        cMercenary* m = Special(c.kind, c.subType);
        m->MoveToParcel(town.GetId());
        const int32_t vassal = m->m_pVassal->m_iVassalID;
        m_pTold->told.clear();
        GetServerGame().ProcessMessageHireMercenary(kHouse, town.GetId(), vassal);
        ASSERT_TRUE(Hired(m));
        // The trailing 0 and -1 stand for no retainer present and no target chosen so far.
        const std::string asked = "replace " + std::to_string(kHouse) + " " + std::to_string(c.kind) + " " +
                                  std::to_string(c.subType) + " " + std::to_string(vassal) + " 0 -1";
        EXPECT_EQ(std::count(m_pTold->told.begin(), m_pTold->told.end(), asked), 1);
        if (c.kind != VASSAL_AGENT)
            continue;
        const int32_t id = m->m_iID;
        // The first target does not exist and must leave the saboteur in service; the valid one
        // after it then uses him up. The final 0 in both calls means that nothing is to be
        // replaced.
        GetServerGame().ProcessMessageSelectMercenaryTarget(kHouse, c.kind, c.subType, vassal, 500, 0);
        EXPECT_TRUE(Hired(m)) << "no parcel 500";
        GetServerGame().ProcessMessageSelectMercenaryTarget(kHouse, c.kind, c.subType, vassal, town.GetId(), 0);
        EXPECT_EQ(m_pSystem->FindMercenaryByID(id), nullptr) << "used up at the town";
        EXPECT_EQ(std::count(m_pTold->told.begin(), m_pTold->told.end(), "hired gone " + std::to_string(id)), 1);
    }
}

// Operands stand before their command. A troop entry takes percentage, unit type, companies, men
// per company and grade; a siege entry takes a percentage, three pairs of type and count, and the
// grade.
TEST_F(MercenaryTest, TheScriptCommandsFillTablesAndTuning)
{
    Run(u"50 3 SetLevel2NumMercToPlace 2.5 SetMercCaptainCost 7.9 SetHireSpyCost "
        u"30 \"Footmen\" 2 12 1 AddTroopTableEntry 100 \"\" 1 10 1 AddTroopTableEntry "
        u"100 \"Catapult\" 2 \"Footmen\" 0 \"Peasants\" 3 3 AddSiegeTableEntry "
        u"100 \"Footmen\" 1 10 4 AddTroopTableEntry "
        u"1 2 3 4 5 6 7 8 9 10 SetMercenaryAgentPercentages");
    EXPECT_TRUE(m_Errors.empty());
    // Level 2 is stored at index 1, with the percentage given first and the count second.
    EXPECT_EQ(g_MercenaryTuning.m_LevelPercentage[1], 50);
    EXPECT_EQ(g_MercenaryTuning.m_LevelCount[1], 3);
    EXPECT_FLOAT_EQ(g_MercenaryTuning.m_fCaptainCost, 2.5f);
    EXPECT_EQ(g_MercenaryTuning.m_AgentHireCost[0], 7) << "an integer value truncates a real";
    ASSERT_EQ(g_MercenaryTuning.m_Troops[1].size(), 2u);
    EXPECT_EQ(g_MercenaryTuning.m_Troops[1][0]->m_UnitType, "Footmen");
    EXPECT_EQ(g_MercenaryTuning.m_Troops[1][0]->m_iCompanies, 2);
    EXPECT_EQ(g_MercenaryTuning.m_Troops[1][0]->m_iMenPerCompany, 12);
    EXPECT_EQ(g_MercenaryTuning.m_Troops[1][1]->m_UnitType, "");
    ASSERT_EQ(g_MercenaryTuning.m_Siege[3].size(), 1u);
    EXPECT_EQ(g_MercenaryTuning.m_Siege[3][0]->m_UnitType[2], "Peasants");
    EXPECT_EQ(g_MercenaryTuning.m_Siege[3][0]->m_iCount[0], 2);
    // Grades are indexes from 0, and 4 lies beyond the last table, so that entry must be dropped
    // without ending up in another grade.
    for (const auto& t : g_MercenaryTuning.m_Troops)
        EXPECT_LE(t.size(), 2u) << "grade 4 stores nothing";
    // The command fills the defaults; the values used for drawing follow at the next Reset.
    EXPECT_EQ(cMercenarySystem::s_DefaultAgentValues[9], 10);
    cMercenarySystem::Reset();
    EXPECT_EQ(cMercenarySystem::s_AgentValues[9], 10) << "the defaults become the current values";
    // The first command gets a name where a number belongs and the second too few operands. Both
    // are reported, and the spy's price keeps its 7.
    Run(u"/x SetHireSpyCost 40 5 AddTroopTableEntry");
    EXPECT_EQ(g_MercenaryTuning.m_AgentHireCost[0], 7);
    EXPECT_FALSE(m_Errors.empty());
}

// Takes the target choice through the server handler. A refused choice is answered with a new
// question that names the retainer in the way, and the house may then repeat its choice with the
// last argument 1 to replace him.
TEST_F(MercenaryTest, TheServerAsksTheHouseAgainWhenATargetIsNotTaken)
{
    cRegion& r = OwnedRegion(1);
    auto& castle = Make<cServerResourceCastleParcel>(2, &r);
    r.m_pEstateParcel = &castle;
    cServerResourceTownParcel& town = Town(3, r);
    castle.GetParcelData().m_uFlags |= 0x800;   // a Sword Master is there
    cMercenary* merchant = HiredSpecial(VASSAL_RETAINER, 0);
    const int32_t vassal = merchant->m_pVassal->m_iVassalID;
    m_pTold->told.clear();
    GetServerGame().ProcessMessageSelectMercenaryTarget(kHouse, VASSAL_RETAINER, 0, vassal, town.GetId(), 0);
    // Exactly one message: the question is repeated once and nothing else is announced.
    ASSERT_EQ(m_pTold->told.size(), 1u);
    // Flag 0x800 is sub-type 2 and is therefore named as 3; the town chosen is sent back as the
    // target.
    EXPECT_EQ(m_pTold->told[0], "replace 0 7 0 " + std::to_string(vassal) + " 3 " + std::to_string(town.GetId()))
        << "the Sword Master is named";
    // The replace argument is set here, so the refusal can come only from the house not being the
    // one that hired him.
    GetServerGame().ProcessMessageSelectMercenaryTarget(kOtherHouse, VASSAL_RETAINER, 0, vassal, town.GetId(), 1);
    EXPECT_TRUE(Hired(merchant)) << "another house cannot apply him";
    GetServerGame().ProcessMessageSelectMercenaryTarget(kHouse, VASSAL_RETAINER, 0, vassal, town.GetId(), 1);
    EXPECT_FALSE(Hired(merchant));
    EXPECT_EQ(castle.GetParcelData().m_uFlags & kRetainerFlags, 0x200u);
    // A house gives back only the mercenaries it hired.
    cMercenary* spy = HiredSpecial(VASSAL_AGENT, cAgentInfo::SPY);
    // A release from the wrong house is ignored and the spy stays in service until his own house
    // sends it.
    GetServerGame().ProcessMessageReleaseMercenary(spy->m_iID, kOtherHouse);
    EXPECT_TRUE(Hired(spy));
    GetServerGame().ProcessMessageReleaseMercenary(spy->m_iID, kHouse);
    EXPECT_FALSE(Hired(spy));
}
