// The castle parcel: the buildings its layout counts, damage and repair,
// construction from the treasury, the garrison its barracks raise, the
// reinforcement of the fief knight's army, its save record and its tuning
// commands.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "KnightFixture.h"
#include "TestCastleLayouts.h"
#include "battle/cCastleComponentDatabase.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "shell/cGameCallbackTable.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cRegion.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceCastleParcel.h"
#include "sound/cSoundManager.h"

namespace
{
using C = cServerResourceCastleParcel;
constexpr float kOrigin[3] = {0, 0, 0};

// Notes the castle's notifications; armies are removed as in single player.
struct CastleMessages : cMessageSystemSinglePlayer
{
    std::vector<std::string> calls;
    void GameServerMessageCreateArmy(int32_t army, int32_t owner, const float*) override
    {
        calls.push_back("create " + std::to_string(army) + " " + std::to_string(owner));
    }
    // The call is noted first and then passed to the base class, which does the removal. Without
    // that second step a destroyed garrison would be recorded here but not removed as the game
    // does it.
    void GameServerMessageResourceRemoveArmy(int32_t player, int32_t army) override
    {
        calls.push_back("remove " + std::to_string(army));
        cMessageSystemSinglePlayer::GameServerMessageResourceRemoveArmy(player, army);
    }
    void GameServerMessageNoMoneyToUpgradeCastle(int32_t player, int32_t parcel) override
    {
        calls.push_back("no money " + std::to_string(player) + " " + std::to_string(parcel));
    }
    void GameServerMessageUpgradeCastleDone(int32_t player, int32_t parcel) override
    {
        calls.push_back("done " + std::to_string(player) + " " + std::to_string(parcel));
    }
};

// Component types of the layouts (price, construction points).
const cCastleComponentType kWall = TestComponentType("Wall_Stone", 0, 10, 4);
const cCastleComponentType kKeep = TestComponentType("Keep_Stone", 3, 50, 20);
const cCastleComponentType kHeavyBarracks = TestComponentType("GarrisonBarracks_HeavyInfantry", 4, 30, 6);
// This name is all lower case and the blacksmith's is all upper case, while the heavy barracks mix
// both. The counts therefore come out right only if names are compared without case.
const cCastleComponentType kBowBarracks = TestComponentType("garrisonbarracks_bowmen", 4, 30, 6);
const cCastleComponentType kBlacksmith = TestComponentType("BLACKSMITH", 4, 20, 5);
const cCastleComponentType kGreatHall = TestComponentType("GreatHall", 4, 40, 8);

// Each test starts with empty parcel and army lists, default tuning, a layout list holding only
// the starter, and one house whose vassal 7 holds the castles. The notifications of the castle go
// to a recorder, which the tests read through Calls().
class CastleTest : public KnightTest
{
protected:
    void SetUp() override
    {
        KnightTest::SetUp();
        ASSERT_NE(g_pServerParcelTable, nullptr);
        ASSERT_NE(g_pServerArmyList, nullptr);
        g_pServerParcelTable->Clear();
        g_pServerArmyList->Clear();
        auto messages = std::make_unique<CastleMessages>();
        m_pMessages = messages.get();
        // The swap parks the game's message system in the fixture, and TearDown moves it back. The
        // game owns the recorder meanwhile, so m_pMessages is a plain pointer that is good only
        // until TearDown.
        std::swap(gGame.m_pMessageSystem, m_pSavedMessages);
        gGame.m_pMessageSystem = std::move(messages);
        cCastleLayoutList::Get().Clear();
        g_CastleTuning = cCastleTuning();
        // The index is the garrison kind: entry 0 belongs to the heavy infantry barracks and entry
        // 4 to the bowmen's. The unit names are types the knight fixture knows, and the numbers
        // are the full strength of a garrison knight, 20 and 10 men.
        g_CastleTuning.m_GarrisonInfo[0] = {u"Footmen", 20};
        g_CastleTuning.m_GarrisonInfo[4] = {u"Peasants", 10};
        // The starter layout has to be in the list before a castle is made, because a new castle
        // stands in it. It has a wall and a keep but no barracks, so a new castle raises no
        // garrison.
        AddTestCastleLayout(C::kStarterLayout, {{0, &kWall}, {1, &kKeep}});
        m_pHouse = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        // A chivalry level whose recruitment and garrison modifiers are 0.
        m_Ratings.GetHouseRatings(m_pHouse->GetPlayerId())->m_Levels[RATING_CHIVALRY] = 2;
        cVassal* vassal = Vassal(7, cServerResourceParcel::VASSAL_KNIGHT, 1);
        vassal->m_iPlayerID = m_pHouse->GetPlayerId();
        // Loading a parcel reads this global to choose the record's format. One test sets it to 3,
        // so it is put back both here and in TearDown.
        g_iParcelSaveVersion = kResourceDataVersion;
    }
    void TearDown() override
    {
        // Parcels and armies go before the layouts, because castles refer to their layouts by
        // plain pointers into the list's entries. The message system is restored after that, so
        // anything the clearing sends still reaches the recorder.
        g_pServerParcelTable->Clear();
        g_pServerArmyList->Clear();
        cCastleLayoutList::Get().Clear();
        g_CastleTuning = cCastleTuning();
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        g_iParcelSaveVersion = kResourceDataVersion;
        KnightTest::TearDown();
    }

    // A castle of the house held by vassal 7, in the table.
    C& AddCastle(int32_t id)
    {
        // The table creates the castle and keeps it, so the tests work with a reference and never
        // delete it. The cast is right because the kind asked for is the castle.
        auto* castle = static_cast<C*>(g_pServerParcelTable->CreateParcel(cServerResourceParcel::KIND_CASTLE, id, kOrigin));
        castle->m_iOwner = m_pHouse->GetPlayerId();
        castle->GetParcelData().m_iVassalID = 7;
        return *castle;
    }

    // The fief knight of the castle with an army of his own.
    cKnight* AddFiefKnight(C& castle, int32_t currentMen)
    {
        // The company has room for 50 men, so a smaller currentMen leaves places for reinforcement
        // to fill. The call to arms must come before the count is set, since it is what gives the
        // knight his army.
        cKnight* knight = KnightWith({{"Footmen", 50}});
        castle.GetFief()->SetKnight(knight);
        knight->DoCallToArms(0, 0, 0, 0);
        cKnightData& d = knight->GetData();
        d.GetCompany(0)->m_iCurrentMen = currentMen;
        d.m_fMorale = d.m_fMaxMorale = 100.0f;
        return knight;
    }

    std::vector<std::string>& Calls() { return m_pMessages->calls; }

    cPlayer* m_pHouse = nullptr;
    CastleMessages* m_pMessages = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
};
}  // namespace

TEST_F(CastleTest, TheLayoutCountsItsBuildingsByNameWithoutCase)
{
    // Cell 64 * 63 + 63 is 4095, the last one of the grid, so the second blacksmith shows that
    // counting reaches the end. The wall adds to none of the counts checked below.
    AddTestCastleLayout(u"Big.cas", {{3, &kHeavyBarracks}, {4, &kHeavyBarracks}, {5, &kBowBarracks}, {6, &kBlacksmith},
                           {7, &kGreatHall}, {64 * 63 + 63, &kBlacksmith}, {8, &kWall}});
    C& castle = AddCastle(3);
    EXPECT_EQ(castle.GetCastleLayout(), cCastleLayoutList::Get().FindByName(C::kStarterLayout).m_pLayout.get());
    EXPECT_FALSE(castle.SetCastleLayout(u"Missing.cas"));
    // The name differs from the one registered only in case and must still be found. The failed
    // call before it returns false and needs no undoing.
    ASSERT_TRUE(castle.SetCastleLayout(u"BIG.cas"));
    const struct
    {
        int32_t which, count;
    } kCounts[] = {
        {C::COUNT_BARRACKS_TOTAL, 3}, {C::COUNT_FIRST_GARRISON_BARRACKS, 2}, {C::COUNT_FIRST_GARRISON_BARRACKS + 4, 1},
        {C::COUNT_BLACKSMITH, 2},     {C::COUNT_GREAT_HALL, 1},              {C::COUNT_GRANARY, 0},
    };
    for (const auto& c : kCounts)
        EXPECT_EQ(castle.GetBuildingCount(c.which), c.count) << c.which;
    // Blacksmiths raise the recruitment points by the table's entry for their number.
    const struct
    {
        int32_t smiths, bonus;
    } kBonus[] = {{0, 0}, {1, 10}, {2, 15}, {3, 20}, {7, 20}};
    for (const auto& c : kBonus)
    {
        // The count is written directly, so no layout with that many blacksmiths is needed. From
        // three smiths on the bonus stays at 20, as the entry for 7 shows; a larger number must
        // not read past the table.
        castle.m_BuildingCounts[C::COUNT_BLACKSMITH] = c.smiths;
        EXPECT_EQ(castle.GetBlacksmithBonus(), c.bonus) << c.smiths;
    }
}

TEST_F(CastleTest, BarracksRaiseAGarrisonOfTheirKnightsAndNoneWithout)
{
    AddTestCastleLayout(u"Barracks.cas", {{3, &kHeavyBarracks}, {4, &kHeavyBarracks}, {5, &kBowBarracks}});
    g_CastleTuning.m_GarrisonBaseRecruitmentRevenue[0] = 50;
    // With 50 points on every tick there is plenty to recruit with. If no army appears in ten
    // ticks, it is for want of barracks and not of points or time.
    g_CastleTuning.m_iGarrisonRecruitmentTicks = 1;
    C& castle = AddCastle(3);
    for (int i = 0; i < 10; ++i)
        castle.Tick(1.0 / 15);
    EXPECT_EQ(castle.GetGarrisonArmy(), nullptr);  // the starter layout has no barracks
    EXPECT_TRUE(castle.m_GarrisonKnightIDs.empty());
    EXPECT_EQ(castle.GetKeptArmyCount(), 0);

    // Changing the layout raises the garrison at once, without a tick: one knight for each of the
    // three barracks, all in a single army.
    ASSERT_TRUE(castle.SetCastleLayout(u"Barracks.cas"));
    cServerResourceArmy* garrison = castle.GetGarrisonArmy();
    ASSERT_NE(garrison, nullptr);
    ASSERT_EQ(castle.m_GarrisonKnightIDs.size(), 3u);
    const cServerResourceArmyData& d = garrison->GetArmyData();
    // The mask covers several garrison flags, so comparing the masked value shows that exactly
    // this one is set. Testing for a value other than 0 would let a wrong or second flag pass.
    EXPECT_EQ(d.m_uFlags & cServerResourceArmyData::FLAG_GARRISONS, 0x10u);
    EXPECT_EQ(d.m_iTargetParcelId, 3);
    EXPECT_TRUE(castle.m_GarrisonList.Contains(garrison));
    ASSERT_EQ(d.GetKnightCount(), 3);
    // Heavy infantry first, then the bowmen, each at full strength.
    EXPECT_EQ(d.GetKnight(0)->GetData().GetCompany(0)->m_pUnitType, Type("Footmen"));
    EXPECT_EQ(d.GetKnight(2)->GetData().GetCompany(0)->m_pUnitType, Type("Peasants"));
    EXPECT_EQ(d.GetKnight(2)->GetData().GetCompanyMen(0), 10);
    EXPECT_EQ(Calls().back(), "create " + std::to_string(garrison->GetID()) + " 0");

    // A garrison knight the knight list no longer has is passed over.
    const int32_t firstID = castle.m_GarrisonKnightIDs[0];
    castle.DestroyGarrisonArmy();
    EXPECT_TRUE(castle.m_GarrisonKnightIDs.empty());
    // Destroying the garrison emptied the list, so BuildGarrison fills it and the army anew. The
    // unknown ID is then put in front of the real ones, where a search for the next knight has to
    // get past it.
    castle.BuildGarrison();
    castle.m_GarrisonKnightIDs.insert(castle.m_GarrisonKnightIDs.begin(), 999);
    EXPECT_NE(castle.GetNextGarrisonKnightID(), 999);
    EXPECT_EQ(castle.GetNextGarrisonKnightID(), -1);  // all others are in the army
    EXPECT_NE(firstID, 999);
}

TEST_F(CastleTest, GarrisonRecruitmentRaisesTheArmyFromPointsAndCarriesWhatIsTooLittle)
{
    AddTestCastleLayout(u"Barracks.cas", {{3, &kHeavyBarracks}, {4, &kBowBarracks}});
    // The cost is written into the unit type itself, past its const, so the end of the test sets
    // it back to 1.
    const_cast<cUnitType*>(Type("Peasants"))->m_fUnitCost = 10.0f;
    C& castle = AddCastle(3);
    // The combat flag has to be set before the layout changes, since SetCastleLayout would
    // otherwise raise a full garrison and leave recruitment nothing to do. Clearing the flags
    // afterwards lets the ticks recruit.
    castle.GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_COMBAT;  // no garrison at once
    ASSERT_TRUE(castle.SetCastleLayout(u"Barracks.cas"));
    ASSERT_EQ(castle.GetGarrisonArmy(), nullptr);
    castle.GetParcelData().m_uFlags = 0;
    // 25 points every second tick: the footman knight raises the army with his
    // starting men and buys 20 men for 20 points; the bowman knight, at 10 a
    // man, costs more than the 5 left, which wait for the next recruitment.
    g_CastleTuning.m_GarrisonBaseRecruitmentRevenue[0] = 25;
    g_CastleTuning.m_iGarrisonRecruitmentTicks = 2;
    castle.Tick(1.0 / 15);
    // The first of the two ticks only moves the counter on.
    EXPECT_EQ(castle.GetGarrisonArmy(), nullptr);
    Calls().clear();
    castle.Tick(1.0 / 15);
    cServerResourceArmy* garrison = castle.GetGarrisonArmy();
    ASSERT_NE(garrison, nullptr);
    const cServerResourceArmyData& d = garrison->GetArmyData();
    ASSERT_EQ(d.GetKnightCount(), 1);
    EXPECT_EQ(d.GetKnight(0)->GetData().GetCompanyMen(0), 20);
    // The 25 points less the 20 spent on footmen leave 5. The bowman has not joined either, since
    // these 5 do not pay for even one man at 10.
    EXPECT_EQ(castle.m_iGarrisonRecruitCarry, 5);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"create " + std::to_string(garrison->GetID()) + " 0"}));
    // 25 + 5: the full footmen pass the points on; the bowman joins and buys 3 men.
    castle.Tick(1.0 / 15);
    castle.Tick(1.0 / 15);
    // The reference d still shows the same army, which grew rather than being made again. Its 30
    // points go entirely to the second knight, 3 men at 10 each, so nothing is carried on.
    ASSERT_EQ(d.GetKnightCount(), 2);
    EXPECT_EQ(d.GetKnight(1)->GetData().GetCompanyMen(0), 3);
    EXPECT_EQ(castle.m_iGarrisonRecruitCarry, 0);

    // A frequency of 0 ticks never recruits.
    g_CastleTuning.m_iGarrisonRecruitmentTicks = 0;
    for (int i = 0; i < 6; ++i)
        castle.Tick(1.0 / 15);
    EXPECT_EQ(d.GetKnight(1)->GetData().GetCompanyMen(0), 3);

    // A garrison army in a combat stays; only the knight list is let go.
    garrison->GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    // The call succeeds even though the army stays, so its result does not tell whether the army
    // is gone. A caller has to ask GetGarrisonArmy for that.
    EXPECT_TRUE(castle.DestroyGarrisonArmy());
    EXPECT_EQ(castle.GetGarrisonArmy(), garrison);
    EXPECT_TRUE(castle.m_GarrisonKnightIDs.empty());
    garrison->GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_IN_COMBAT);
    const_cast<cUnitType*>(Type("Peasants"))->m_fUnitCost = 1.0f;
}

TEST_F(CastleTest, GarrisonMoraleRecoversByItsFrequencyHalvedByAGreatHall)
{
    AddTestCastleLayout(u"Hall.cas", {{3, &kHeavyBarracks}, {4, &kGreatHall}});
    C& castle = AddCastle(3);
    ASSERT_TRUE(castle.SetCastleLayout(u"Hall.cas"));
    ASSERT_NE(castle.GetGarrisonArmy(), nullptr);
    cKnightData& knight = castle.GetGarrisonArmy()->GetArmyData().GetKnight(0)->GetData();
    // Only levels 2 and 4 get a recovery value. The others keep the default tuning, which makes
    // level 0 the case that gains nothing.
    g_CastleTuning.m_GarrisonBaseMoraleRecovery[2] = 3;
    g_CastleTuning.m_GarrisonBaseMoraleRecovery[4] = 3;
    const struct
    {
        int32_t level, frequency, ticks;
        float gained;
    } kCases[] = {
        {0, 4, 8, 0.0f},   // level 0 keeps the frequency: nothing from level 0's table of 0
        {2, 4, 8, 12.0f},  // halved to 2: four recoveries of 3
        {4, 4, 8, 24.0f},  // halved, and doubled at level 4
        {2, 1, 8, 0.0f},   // a halved frequency of 0 means never
        {2, 0, 8, 0.0f},
    };
    for (const auto& c : kCases)
    {
        castle.GetParcelData().m_iLevel = c.level;
        g_CastleTuning.m_iGarrisonMoraleRecoveryTicks = c.frequency;
        // The cases share one castle and one knight, so the counter must start at 0 again or the
        // recoveries would fall on other ticks. The high maximum keeps the gains from being cut
        // off.
        castle.m_iGarrisonRecruitTick = 0;
        knight.m_fMorale = 0.0f;
        knight.m_fMaxMorale = 1000.0f;
        for (int i = 0; i < c.ticks; ++i)
            castle.DoGarrisonRecruitment();
        EXPECT_FLOAT_EQ(knight.m_fMorale, c.gained) << c.level << " " << c.frequency;
    }
}

TEST_F(CastleTest, TheFiefKnightsArmyIsReinforcedEveryFrequencyPlusTwoTicksButNotWhileItFights)
{
    C& castle = AddCastle(3);
    g_CastleTuning.m_RecruitmentRevenue[0] = 3;
    // The three entries get the same frequency, so it does not matter here which of them the
    // castle uses. With 3 the reinforcement falls on every fifth tick, 3 + 2.
    g_CastleTuning.m_iRecruitmentTicks[0] = 3;
    g_CastleTuning.m_iRecruitmentTicks[1] = 3;
    g_CastleTuning.m_iRecruitmentTicks[2] = 3;
    // With 10 of 50 men the company has 40 places free, far more than 15 ticks can fill. The
    // revenue is therefore the only limit.
    cKnight* knight = AddFiefKnight(castle, 10);
    std::vector<int32_t> reinforcedAt;
    for (int32_t tick = 1; tick <= 15; ++tick)
    {
        // The men are compared before and after each tick, which records the exact ticks of the
        // reinforcement and not just their sum.
        const int32_t before = knight->GetData().GetCompanyMen(0);
        castle.Tick(1.0 / 15);
        if (knight->GetData().GetCompanyMen(0) != before)
            reinforcedAt.push_back(tick);
    }
    EXPECT_EQ(reinforcedAt, (std::vector<int32_t>{5, 10, 15}));
    // Three reinforcements of 3 points buy 3 men each, so 10 + 9 is 19.
    EXPECT_EQ(knight->GetData().GetCompanyMen(0), 19);
    // While the army fights the counter waits, full, and nothing is bought.
    knight->GetData().GetArmy()->m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    for (int i = 0; i < 10; ++i)
        castle.Tick(1.0 / 15);
    EXPECT_EQ(knight->GetData().GetCompanyMen(0), 19);
    // Without vassal the castle lets its knight go.
    castle.GetParcelData().m_iVassalID = -1;
    // The knight is let go by the tick, not at the moment the vassal is taken away.
    castle.Tick(1.0 / 15);
    EXPECT_EQ(castle.GetFiefKnight(), nullptr);
}

TEST_F(CastleTest, ADamagedComponentStopsCountingAndAShortRepairWaitsWithIt)
{
    AddTestCastleLayout(u"Barracks.cas", {{3, &kHeavyBarracks}, {4, &kBlacksmith}, {5, &kWall}});
    C& castle = AddCastle(3);
    ASSERT_TRUE(castle.SetCastleLayout(u"Barracks.cas"));
    castle.MarkComponentDamaged(3);
    castle.MarkComponentDamaged(4);
    castle.MarkComponentDamaged(3);  // listed once
    castle.MarkComponentDamaged(100);  // an empty cell is listed and dropped by the repair
    // kCells is one past the last cell. It and -1 are ignored, whereas cell 100 lies within the
    // grid and is listed although nothing stands there.
    castle.MarkComponentDamaged(C::kCells);
    castle.MarkComponentDamaged(-1);
    EXPECT_EQ(castle.m_DamagedComponents, (std::vector<int32_t>{3, 4, 100}));
    EXPECT_EQ(castle.GetBuildingCount(C::COUNT_BARRACKS_TOTAL), 0);
    EXPECT_EQ(castle.GetBuildingCount(C::COUNT_BLACKSMITH), 0);
    // The repair costs the price of each damaged component, 30 for the barracks and 20 for the
    // blacksmith. The empty cell adds nothing.
    EXPECT_EQ(castle.GetRepairCost(), 30 + 20);

    m_pHouse->AddTreasury(100);
    // Layout ID 0 asks for the repair instead of a new layout. The price is taken from the
    // treasury at once, 100 - 50, while the buildings count again only as points come in.
    castle.StartConstruction(0, castle.GetRepairCost());
    EXPECT_TRUE(castle.m_bRepairing);
    EXPECT_EQ(m_pHouse->GetTreasury(), 50);
    EXPECT_EQ(GetSoundManager().m_LastSample, C::kConstructionSound);
    // 4 points do not reach the barracks' 6: it waits at the front.
    castle.AddConstructionPoints(4);
    EXPECT_EQ(castle.m_DamagedComponents, (std::vector<int32_t>{3, 4, 100}));
    EXPECT_EQ(castle.m_iRepairPoints, 4);
    castle.AddConstructionPoints(3);  // 7: the barracks (6) counts again; 1 left
    EXPECT_EQ(castle.m_DamagedComponents, (std::vector<int32_t>{4, 100}));
    EXPECT_EQ(castle.GetBuildingCount(C::COUNT_BARRACKS_TOTAL), 1);
    EXPECT_EQ(castle.m_iRepairPoints, 1);
    // The 1 point left and these 4 are exactly the 5 the blacksmith needs. With the list empty the
    // repair ends, which also resets the points.
    castle.AddConstructionPoints(4);  // 5: the blacksmith; the empty cell is dropped
    EXPECT_TRUE(castle.m_DamagedComponents.empty());
    EXPECT_EQ(castle.GetBuildingCount(C::COUNT_BLACKSMITH), 1);
    EXPECT_FALSE(castle.m_bRepairing);
    EXPECT_EQ(castle.m_iRepairPoints, 0);
}

TEST_F(CastleTest, StartConstructionChargesOrNotifiesByBusinessAndTreasury)
{
    // The last two values are the layout's price, 200, and its construction points, 30. The
    // treasuries in the cases lie on either side of that price.
    const cCastleLayoutEntry& stone = AddTestCastleLayout(u"Stone.cas", {{3, &kKeep}}, 200, 30);
    const struct
    {
        const char* name;
        float pointsLeft;
        bool repairing;
        int32_t treasury;
        int32_t treasuryAfter;
        bool started, notified;
    } kCases[] = {
        {"free and rich", 0.0f, false, 250, 50, true, false},
        {"free and poor", 0.0f, false, 150, 150, false, true},
        {"building and rich", 5.0f, false, 250, 250, false, false},
        {"building and poor", 5.0f, false, 150, 150, false, true},
        {"repairing and rich", 0.0f, true, 250, 250, false, false},
    };
    int32_t id = 10;
    for (const auto& c : kCases)
    {
        C& castle = AddCastle(++id);
        castle.m_fConstructionPointsLeft = c.pointsLeft;
        castle.m_bRepairing = c.repairing;
        // The cases share one house, so its treasury is emptied first and then holds exactly the
        // amount of the case. Each case does get a castle of its own, with IDs from 11 on.
        m_pHouse->SpendTreasury(m_pHouse->GetTreasury());
        m_pHouse->AddTreasury(c.treasury);
        Calls().clear();
        castle.StartConstruction(stone.m_iID, 200);
        EXPECT_EQ(m_pHouse->GetTreasury(), c.treasuryAfter) << c.name;
        // The target layout is set only when construction starts, so it tells a started
        // construction from a refused one, even where the case itself put the castle at work.
        EXPECT_EQ(castle.m_pTargetLayout == stone.m_pLayout.get(), c.started) << c.name;
        EXPECT_EQ(!Calls().empty(), c.notified) << c.name;
        if (c.notified)
        {
            EXPECT_EQ(Calls()[0], "no money 0 " + std::to_string(id));
        }
    }
    // The points complete the construction: the new layout, counted, its price
    // kept for the sieges, and the owner told.
    C& castle = *static_cast<C*>(g_pServerParcelTable->GetParcel(11));
    EXPECT_EQ(castle.m_iConstructionCost, 200);
    EXPECT_FLOAT_EQ(castle.m_fConstructionPointsTotal, 30.0f);
    // A price of 0 is no obstacle to a house with 250 crowns. The castle is refused because it is
    // still building.
    EXPECT_FALSE(castle.CanAffordConstruction(0));
    castle.GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_COMBAT;
    // The 40 points would be more than enough, so an unchanged 30 shows that the combat flag turns
    // them away altogether.
    castle.AddConstructionPoints(40);  // not while fought over
    EXPECT_FLOAT_EQ(castle.m_fConstructionPointsLeft, 30.0f);
    castle.GetParcelData().m_uFlags = 0;
    Calls().clear();
    // With 29 of 30 points the castle still stands in its old layout. The change comes in one step
    // with the last point and not gradually.
    castle.AddConstructionPoints(29);
    EXPECT_EQ(castle.GetCastleLayout(), cCastleLayoutList::Get().FindByName(C::kStarterLayout).m_pLayout.get());
    castle.AddConstructionPoints(1);
    EXPECT_EQ(castle.GetCastleLayout(), stone.m_pLayout.get());
    EXPECT_EQ(castle.m_iCastleLayoutCost, 200);
    EXPECT_EQ(castle.m_pTargetLayout, nullptr);
    EXPECT_FLOAT_EQ(castle.m_fConstructionPointsLeft, 0.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"done 0 11"}));
    // No vassal, no construction; a layout ID the list lacks costs nothing.
    castle.GetParcelData().m_iVassalID = -1;
    m_pHouse->AddTreasury(1000);
    castle.StartConstruction(stone.m_iID, 200);
    EXPECT_EQ(castle.m_pTargetLayout, nullptr);
    castle.GetParcelData().m_iVassalID = 7;
    const int32_t treasury = m_pHouse->GetTreasury();
    // No layout has this ID, so the request must end before any money is taken or any points are
    // set.
    castle.StartConstruction(stone.m_iID + 1, 200);
    EXPECT_EQ(m_pHouse->GetTreasury(), treasury);
    EXPECT_FLOAT_EQ(castle.m_fConstructionPointsLeft, 0.0f);

    // The computer houses' request: a named layout at its cost, or the repair.
    GetServerGame().ProcessMessageBuildCastle(11, u"Unknown.cas");
    EXPECT_EQ(m_pHouse->GetTreasury(), treasury);
    // The request finds the layout although the name is written in lower case. The unknown name
    // before it changed nothing, so the treasury drops by a single price.
    GetServerGame().ProcessMessageBuildCastle(11, u"stone.cas");
    EXPECT_EQ(castle.m_pTargetLayout, stone.m_pLayout.get());
    EXPECT_EQ(m_pHouse->GetTreasury(), treasury - 200);
    // A house's request names the layout; its price is the layout's whatever the request says.
    castle.m_pTargetLayout = nullptr;
    castle.m_fConstructionPointsLeft = 0.0f;
    const int32_t before = m_pHouse->GetTreasury();
    // The request offers a price of 1, but the layout's own 200 is taken. A sender therefore
    // cannot set the price.
    EXPECT_TRUE(GetServerGame().ProcessMessageStartCastleConstruction(11, stone.m_iID, 1));
    EXPECT_EQ(castle.m_pTargetLayout, stone.m_pLayout.get());
    EXPECT_EQ(m_pHouse->GetTreasury(), before - 200);
    EXPECT_FALSE(GetServerGame().ProcessMessageStartCastleConstruction(11, stone.m_iID + 1, 0));
    // No parcel has the ID 499, so the request fails even though its layout and price are right.
    EXPECT_FALSE(GetServerGame().ProcessMessageStartCastleConstruction(499, stone.m_iID, 200));
}

TEST_F(CastleTest, ACastleBuiltFromACastleKeepsLayoutConstructionAndRepair)
{
    const cCastleLayoutEntry& barracks = AddTestCastleLayout(u"Barracks.cas", {{3, &kHeavyBarracks}, {4, &kWall}});
    C& old = AddCastle(3);
    ASSERT_TRUE(old.SetCastleLayout(u"Barracks.cas"));
    // The values differ from one another, so a field copied into the wrong place would be noticed.
    old.m_fConstructionPointsLeft = 12.0f;
    old.m_fConstructionPointsTotal = 40.0f;
    old.m_iConstructionCost = 90;
    old.m_pTargetLayout = cCastleLayoutList::Get().FindByName(C::kStarterLayout).m_pLayout.get();
    old.MarkComponentDamaged(4);
    old.m_bRepairing = true;
    old.m_iRepairPoints = 2;
    // The garrison of the old castle is given up before the replacement is made, so the army found
    // in the new castle is one it raised itself.
    old.DestroyGarrisonArmy();

    auto made = cServerResourceParcel::CreateReplacement(old, cServerResourceParcel::KIND_CASTLE);
    auto& castle = static_cast<C&>(*made);
    EXPECT_EQ(castle.GetCastleLayout(), barracks.m_pLayout.get());
    EXPECT_EQ(castle.m_pTargetLayout, old.m_pTargetLayout);
    EXPECT_FLOAT_EQ(castle.m_fConstructionPointsLeft, 12.0f);
    EXPECT_FLOAT_EQ(castle.m_fConstructionPointsTotal, 40.0f);
    EXPECT_EQ(castle.m_iConstructionCost, 90);
    EXPECT_EQ(castle.m_DamagedComponents, (std::vector<int32_t>{4}));
    EXPECT_TRUE(castle.m_bRepairing);
    EXPECT_EQ(castle.m_iRepairPoints, 2);
    // The damaged cell 4 is a wall, so the barracks in cell 3 still count. Had cell 3 been
    // damaged, there would be no barracks to raise the garrison checked next.
    EXPECT_EQ(castle.GetBuildingCount(C::COUNT_BARRACKS_TOTAL), 1);
    ASSERT_NE(castle.GetGarrisonArmy(), nullptr);  // rebuilt from the counts
    castle.DestroyGarrisonArmy();
}

TEST_F(CastleTest, TheSaveRecordReadsBackAndFollowsTheParcelSaveVersion)
{
    AddTestCastleLayout(u"Barracks.cas", {{3, &kHeavyBarracks}, {4, &kBlacksmith}, {5, &kWall}});
    C& castle = AddCastle(3);
    ASSERT_TRUE(castle.SetCastleLayout(u"Barracks.cas"));
    castle.m_iRecruitRevenue = 11;
    castle.m_fSiegeRevenue = 1.5f;
    castle.m_iRecruitLeftover = 4;
    castle.m_fSiegeLeftover = 0.25f;
    castle.m_iConstructionCost = 77;
    // Cell 4 is the blacksmith. After loading, its count must be 0 although the layout has one,
    // which shows that the damage is applied to the loaded counts as well.
    castle.MarkComponentDamaged(4);
    castle.m_iRepairPoints = 3;
    castle.m_bRepairing = true;
    cByteWriter out;
    castle.Save(out);
    const std::vector<uint8_t> bytes = out.Take();
    const int32_t garrisonID = castle.GetGarrisonArmy()->GetID();

    // Version 7 reads every field back; the garrison army and its list come with PostLoad.
    C loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    // Load alone does not connect the castle to its garrison army. PostLoad does that, and it
    // needs the army to be in the army list already, as it is here because the first castle's army
    // still lives.
    loaded.PostLoad();
    EXPECT_EQ(loaded.GetCastleLayout(), castle.GetCastleLayout());
    EXPECT_EQ(loaded.m_iRecruitLeftover, 4);
    EXPECT_FLOAT_EQ(loaded.m_fSiegeLeftover, 0.25f);
    EXPECT_EQ(loaded.m_iConstructionCost, 77);
    EXPECT_EQ(loaded.m_DamagedComponents, (std::vector<int32_t>{4}));
    EXPECT_EQ(loaded.GetBuildingCount(C::COUNT_BLACKSMITH), 0);
    EXPECT_TRUE(loaded.m_bRepairing);
    EXPECT_EQ(loaded.m_GarrisonKnightIDs, castle.m_GarrisonKnightIDs);
    ASSERT_NE(loaded.GetGarrisonArmy(), nullptr);
    EXPECT_EQ(loaded.GetGarrisonArmy()->GetID(), garrisonID);
    EXPECT_TRUE(loaded.m_GarrisonList.Contains(loaded.GetGarrisonArmy()));
    // Saving the loaded castle must give the same bytes. This also covers fields that are not
    // compared one by one above.
    cByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Take(), bytes);
    loaded.SetGarrisonArmy(nullptr);  // the castle in the table keeps it

    // Version 3: no leftovers, and nine counts from the file instead of the repair fields.
    // (The common record has the same width at version 3: its food values
    // read as the food store and a dropped value.)
    cByteWriter old;
    {
        cByteWriter common;
        // The common record is saved on its own only to learn its size. That many bytes are then
        // taken from the full record, and the castle's own fields are written by hand behind them.
        castle.GetParcelData().Save(common);
        old.WriteBytes(bytes.data(), common.Size());
    }
    old.WriteS32(11);
    old.WriteF32(1.5f);
    old.WriteS32(0);  // garrison recruitment tick
    old.WriteF32(0.0f);
    old.WriteF32(1.0f);
    old.WriteS32(5);
    // The name is in lower case here, so an old record too must find its layout without regard to
    // case.
    old.WriteText(u"barracks.cas");
    old.WriteText(nullptr);
    old.WriteS32(-1);
    // Nine falling numbers give each count a value of its own, so a count read into the wrong slot
    // fails the check of 9 - i below.
    for (int32_t count : {9, 8, 7, 6, 5, 4, 3, 2, 1})
        old.WriteS32(count);
    old.WriteS32(0);  // no garrison knights
    old.WriteS32(0);  // fief member
    old.WriteS32(-1);
    old.WriteS32(0);  // kept armies
    // Load takes the version from this global and not from the bytes. It may change only now,
    // after the current record has been saved and read back.
    g_iParcelSaveVersion = 3;
    const std::vector<uint8_t> v3 = old.Take();
    C three;
    cByteReader in3(v3.data(), v3.size());
    ASSERT_TRUE(three.Load(in3));
    EXPECT_EQ(in3.Remaining(), 0u);
    for (int32_t i = 0; i < C::kOldBuildingCounts; ++i)
        EXPECT_EQ(three.GetBuildingCount(i), 9 - i) << i;
    // This count is not among the nine in the old record, so it comes from the layout, which has
    // one heavy infantry barracks.
    EXPECT_EQ(three.GetBuildingCount(C::COUNT_FIRST_GARRISON_BARRACKS), 1);  // counted from the layout
    EXPECT_EQ(three.m_iRecruitLeftover, 0);
    EXPECT_EQ(three.m_iConstructionCost, 5);
}

TEST_F(CastleTest, AMissingLayoutGivesTheStarterAndBadRecordsFailTheLoad)
{
    AddTestCastleLayout(u"Gone.cas", {{1, &kKeep}});
    C& castle = AddCastle(3);
    ASSERT_TRUE(castle.SetCastleLayout(u"Gone.cas"));
    castle.MarkComponentDamaged(1);
    cByteWriter out;
    castle.Save(out);
    std::vector<uint8_t> bytes = out.Take();

    // The layout's file is gone: the starter layout, and the table's mark.
    cCastleLayoutList::Get().Clear();
    // Another layout is registered ahead of the starter, so a fallback that simply took the first
    // entry of the list would be caught.
    AddTestCastleLayout(u"Other.cas", {});
    AddTestCastleLayout(C::kStarterLayout, {{0, &kWall}});
    // Set to 0 first, so the 1 found below can only come from this load.
    g_pServerParcelTable->m_iMissingCastleLayout = 0;
    {
        C loaded;
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(loaded.Load(in));
        EXPECT_EQ(loaded.GetCastleLayout(), cCastleLayoutList::Get().FindByName(C::kStarterLayout).m_pLayout.get());
        EXPECT_EQ(g_pServerParcelTable->m_iMissingCastleLayout, 1);
    }
    // Find the damaged cell (1) after the names: the bytes hold count 1 then 1.
    size_t at = 0;
    for (size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (GetLE32(&bytes[i]) == uint32_t(-1) && GetLE32(&bytes[i + 4]) == 1 && GetLE32(&bytes[i + 8]) == 1)
            at = i + 4;
    ASSERT_NE(at, 0u);
    const struct
    {
        const char* name;
        size_t offset;
        uint32_t value;
    } kBad[] = {
        {"cell 4096", at + 4, 4096},
        {"cell -1", at + 4, uint32_t(-1)},
        {"count beyond the bytes", at, 4000},
        {"negative count", at, uint32_t(-3)},
    };
    for (const auto& c : kBad)
    {
        // Each case spoils a fresh copy in a single field, so a failure can be put down to that
        // field.
        std::vector<uint8_t> bad = bytes;
        PutLE32(&bad[c.offset], c.value);
        C loaded;
        cByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(loaded.Load(in)) << c.name;
    }
    // The record is cut at every seventh length, starting with no bytes at all. The full length is
    // not among them, so each of these loads must fail.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        C loaded;
        cByteReader in(bytes.data(), cut);
        EXPECT_FALSE(loaded.Load(in)) << cut;
    }
}

TEST_F(CastleTest, ProductionAndLootFollowTheTables)
{
    C& castle = AddCastle(3);
    castle.GetParcelData().m_iLevel = 2;
    g_CastleTuning.m_ConstructionPoints[2] = 15;
    g_CastleTuning.m_MoneyProduction[2] = 40;
    g_CastleTuning.m_FoodStorageCapacity[2] = 333;
    g_CastleTuning.m_fPercentageMaximumFoodStorageDistribute = 25.0f;
    EXPECT_EQ(castle.GetConstructionPoints(), 15);
    // With this flag the castle's points rise from 15 to 18.
    castle.GetParcelData().m_uFlags |= 0x4000;
    EXPECT_EQ(castle.GetConstructionPoints(), 18);
    EXPECT_EQ(castle.GetFoodStorageCapacity(), 333);
    // The tuning holds a percentage, while the castle answers with a fraction: 25 becomes 0.25.
    EXPECT_FLOAT_EQ(castle.GetFoodDistributeFraction(), 0.25f);
    EXPECT_EQ(castle.GetMainBuildingType(), 37);
    EXPECT_EQ(castle.GetAllowedBuildingTypes(), (std::vector<int32_t>{55, 56, 57, 58, 78, 66}));

    // The money production is paid every money production period by Tick; 0 never.
    g_CastleTuning.m_iMoneyProductionTicks = 4;
    // Eight ticks at a period of 4 give two payments of 40, and the house began with nothing, so
    // it holds 80.
    for (int i = 0; i < 8; ++i)
        castle.Tick(1.0 / 15);
    EXPECT_EQ(m_pHouse->GetTreasury(), 80);
    g_CastleTuning.m_iMoneyProductionTicks = 0;
    for (int i = 0; i < 8; ++i)
        castle.Tick(1.0 / 15);
    EXPECT_EQ(m_pHouse->GetTreasury(), 80);
    // A tick counter past its largest value stops the tick.
    g_CastleTuning.m_iMoneyProductionTicks = 1;
    // A period of 1 would pay on any normal tick. The counter passes INT32_MAX, turns negative and
    // ends the tick before the payment, so the treasury stays at 80.
    castle.GetParcelData().m_iTickCounter = INT32_MAX;
    castle.Tick(1.0 / 15);
    EXPECT_LT(castle.GetParcelData().m_iTickCounter, 0);
    EXPECT_EQ(m_pHouse->GetTreasury(), 80);
    // An occupied castle yields no money although its level's table entry is still 40.
    castle.GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_OCCUPIED;
    EXPECT_EQ(castle.GetMoneyProduction(), 0);

    castle.GetParcelData().m_fFoodStored = 12.7f;
    castle.m_iConstructionCost = 205;
    int32_t food = 0, crowns = 0;
    castle.GetRazeLoot(food, crowns);
    // The food store is a fraction and the loot a whole number, so 12.7 is cut to 12 and not
    // rounded up.
    EXPECT_EQ(food, 12);
    EXPECT_EQ(crowns, 20 + 9 * 25 + m_pHouse->GetTreasuryShare(cServerResourceParcel::KIND_CASTLE));

    // The layout cost follows the honor level's value of the vassal's house.
    const cCastleLayoutEntry& stone = AddTestCastleLayout(u"Stone.cas", {}, 200, 30);
    EXPECT_EQ(castle.GetLayoutCost(stone), 200);
    // The rating level is the index of the value changed below, so it is asked for rather than
    // assumed.
    const int32_t honor = m_Ratings.GetRatingLevel(m_pHouse->GetPlayerId(), RATING_HONOR);
    // The value is a percentage added to the price: 200 at -50 percent is 100. At -300 the sum
    // would be negative, and the cost stops at 0 instead of paying the house.
    m_Ratings.m_LevelValues[honor] = -50;
    EXPECT_EQ(castle.GetLayoutCost(stone), 100);
    m_Ratings.m_LevelValues[honor] = -300;
    EXPECT_EQ(castle.GetLayoutCost(stone), 0);
    m_Ratings.m_LevelValues[honor] = 0;
}

TEST_F(CastleTest, KeptArmiesEnterLeaveAndMoveOut)
{
    C& castle = AddCastle(3);
    cServerResourceArmy* army = g_pServerArmyList->ServerCreateArmy(kOrigin);
    // A move state other than 0 beforehand shows that entering the building is what resets it.
    army->GetArmyData().m_uMoveState = 5;
    castle.AddKingdomArmyToBuilding(army);
    // Adding the same army again or adding none changes nothing, so the count stays at 1. A second
    // entry would leave the army listed after it had moved out.
    castle.AddKingdomArmyToBuilding(army);
    castle.AddKingdomArmyToBuilding(nullptr);
    const cServerResourceArmyData& d = army->GetArmyData();
    EXPECT_EQ(castle.GetKeptArmyCount(), 1);
    EXPECT_EQ(d.m_iTargetParcelId, 3);
    EXPECT_TRUE(d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING);
    EXPECT_EQ(d.m_iReplanMark, 1);
    EXPECT_EQ(d.m_uMoveState, 0);
    // The castle has no fief knight, so it is the kept army alone that allows this. The same
    // question is answered with no once the army has left.
    EXPECT_TRUE(castle.CanRaiseArmy());
    EXPECT_EQ(castle.GetFirstFieldArmyInBuilding(), army->GetID());
    // With no army given the kept field army fails the merge test.
    EXPECT_FALSE(castle.CanMergeKeptArmiesWith(nullptr));
    castle.MoveAllKingdomArmiesOutOfBuilding();
    EXPECT_EQ(castle.GetKeptArmyCount(), 0);
    EXPECT_EQ(d.m_iTargetParcelId, -1);
    EXPECT_FALSE(d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING);
    // With no army kept there is none that could fail the merge test, so even a null army passes.
    EXPECT_TRUE(castle.CanMergeKeptArmiesWith(nullptr));
    // The army has already moved out, and removing it again reports false.
    EXPECT_FALSE(castle.RemoveKingdomArmyFromBuilding(army, false));
    EXPECT_FALSE(castle.CanRaiseArmy());  // no kept army, no fief knight
    // The mirror is set by itself: it holds 4 while the castle keeps no army.
    castle.SetKeptArmyCountMirror(4);
    EXPECT_EQ(castle.GetKeptArmyCountMirror(), 4);
}

TEST_F(CastleTest, TheTuningScriptSetsEveryValueAndGarrisonInfoRefusesBadOperands)
{
    // This is the game's own tuning script and not a copy for the test. Changing one of the values
    // checked below in the script means changing it here too.
    std::ifstream file(std::string(GAME_SOURCE_DIR) + "/Data/castles.gs");
    ASSERT_TRUE(file);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Run(Utf8ToU16(text).c_str());
    EXPECT_TRUE(m_Errors.empty());
    const cCastleTuning& t = g_CastleTuning;
    EXPECT_EQ(t.m_RecruitmentRevenue[4], 120);
    // The periods are stored in ticks. The factor 15 goes with the step of 1.0 / 15 that the tests
    // pass to Tick.
    EXPECT_EQ(t.m_iRecruitmentTicks[2], 60 * 15);
    EXPECT_EQ(t.m_iGarrisonRecruitmentTicks, 20 * 15);
    EXPECT_EQ(t.m_iMoneyProductionTicks, 120 * 15);
    EXPECT_EQ(t.m_iMarketFeeTicks, 60 * 15);
    EXPECT_EQ(t.m_GarrisonInfo[2].m_UnitType, u"Swiss Pikemen");
    EXPECT_EQ(t.m_KitchenReductionFoodConsumption[2], 20);

    const struct
    {
        const char16_t* text;
        bool stored;
    } kCases[] = {
        {u"3 \"Footmen\" 12 SetCastleGarrisonInfo", true},
        {u"5 \"Footmen\" 12 SetCastleGarrisonInfo", false},
        {u"-1 \"Footmen\" 12 SetCastleGarrisonInfo", false},
        {u"3 7 12 SetCastleGarrisonInfo", false},
        {u"3 \"Footmen\" \"x\" SetCastleGarrisonInfo", false},
        {u"\"Footmen\" 12 SetCastleGarrisonInfo", false},
    };
    for (const auto& c : kCases)
    {
        // All entries are emptied before each case, so whatever is found afterwards was written by
        // this command, in whichever entry it landed.
        for (auto& info : g_CastleTuning.m_GarrisonInfo)
            info = {};
        Run(c.text);
        m_pInterp->TakeErrorCode();
        int32_t stored = 0;
        for (const auto& info : g_CastleTuning.m_GarrisonInfo)
            stored += !info.m_UnitType.empty() || info.m_iMen != 0;
        // A refused command must leave no trace at all, neither a name without men nor men without
        // a name.
        EXPECT_EQ(stored, c.stored ? 1 : 0) << U16ToUtf8(c.text);
        EXPECT_EQ(m_Errors.empty(), c.stored) << U16ToUtf8(c.text);
    }
}

TEST_F(CastleTest, AGameWithACastleWhoseLayoutIsGoneLoadsTheStarter)
{
    AddTestCastleLayout(u"Gone.cas", {{1, &kKeep}});
    C& castle = AddCastle(3);
    ASSERT_TRUE(castle.SetCastleLayout(u"Gone.cas"));
    cByteWriter out;
    // The whole table is saved and loaded here, not a single castle, so this covers how the table
    // creates its parcels from the record.
    g_pServerParcelTable->Save(out);
    const std::vector<uint8_t> chunk = out.Take();
    cCastleLayoutList::Get().Clear();
    AddTestCastleLayout(C::kStarterLayout, {{0, &kWall}});
    g_pServerParcelTable->Clear();

    cByteReader in(chunk.data(), chunk.size());
    ASSERT_TRUE(g_pServerParcelTable->Load(in));
    // The dynamic cast checks that the table made a castle again and not some other kind of parcel
    // under this ID.
    auto* loaded = dynamic_cast<C*>(g_pServerParcelTable->GetParcel(3));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCastleLayout(), cCastleLayoutList::Get().FindByName(C::kStarterLayout).m_pLayout.get());
    EXPECT_EQ(g_pServerParcelTable->m_iMissingCastleLayout, 1);
    g_pServerParcelTable->PostLoadAll();
    EXPECT_EQ(loaded->GetVassal(), 7);
}

// Layout files on disk: a game saved with two castles in a layout whose file
// is gone by the time it is loaded again. Both castles stand in the starter,
// and the player is told once.
TEST_F(CastleTest, AGameWhoseLayoutFileIsGoneLoadsTheStarterAndTellsOnce)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal. Afterwards it holds the name of the new folder.
    char pattern[] = "/tmp/castle-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string savedUser = cFileSystem::UserFolder(), savedInstall = cFileSystem::InstallFolder();
    cFileSystem::SetUserFolder(pattern);
    cFileSystem::SetInstallFolder(pattern);
    // Layout files name their components, which are looked up in the game's component database.
    // The test puts in a small one of its own and gives the game's back at the end.
    std::unique_ptr<cCastleComponentDatabase> savedTypes = std::move(gGame.m_pCastleComponents);
    gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
    // The last two columns are the price and the construction points, the same values as those of
    // the wall and keep types above.
    const std::string table = "Wall_Stone\tWALL\t1\t1\t0\tw\t0\t0\t0\t10\t4\r\nKeep_Stone\tKEEP\t4\t4\t0\tk\t0\t0\t0\t50\t20\r\n";
    ASSERT_TRUE(gGame.m_pCastleComponents->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));

    // The starter of the game's folder and a castle of the user's own.
    cEditorCastleLayout layout;
    layout.SetPiece(0, 0, 0, cFixed(), gGame.m_pCastleComponents->FindComponent("Wall_Stone"), 0, 0);
    cByteWriter starter;
    // The starter is written out while the layout holds only the wall. The keep is added to the
    // same object afterwards, so the user's castle has both pieces.
    layout.WriteTo(starter);
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Castles\\Castle_Starter.cas", starter.Data(), starter.Size()));
    layout.SetPiece(65, 3, 0, cFixed(), gGame.m_pCastleComponents->FindComponent("Keep_Stone"), 0, 0);
    ASSERT_TRUE(layout.Save(u"User Defined Castles\\Mine.cas"));
    cCastleLayoutList& layouts = cCastleLayoutList::Get();
    layouts.LoadAll();
    ASSERT_EQ(layouts.GetEntries().size(), 2u);
    // The price is added up from the pieces read from the file, 10 for the wall and 50 for the
    // keep.
    EXPECT_EQ(layouts.FindByName(u"Mine.cas").m_iPrice, 60);

    // Two castles share the lost layout, because with a single one a message for each castle would
    // look the same as one message in all.
    for (int32_t id : {3, 4})
        ASSERT_TRUE(AddCastle(id).SetCastleLayout(u"Mine.cas"));
    cByteWriter out;
    g_pServerParcelTable->Save(out);
    const std::vector<uint8_t> chunk = out.Take();

    ASSERT_TRUE(cFileSystem::Remove(u"User Defined Castles\\Mine.cas"));
    // The list is read from the disk again, so the deleted file drops out of it and only the
    // starter is left.
    layouts.LoadAll();
    ASSERT_EQ(layouts.GetEntries().size(), 1u);
    g_pServerParcelTable->Clear();
    // Emptied here so that the count below covers only what loading and reporting put in the
    // queue.
    g_DialogCallQueue.Clear();
    cByteReader in(chunk.data(), chunk.size());
    ASSERT_TRUE(g_pServerParcelTable->Load(in));
    const cCastleLayout* fallback = layouts.FindByName(C::kStarterLayout).m_pLayout.get();
    ASSERT_NE(fallback, nullptr);
    for (int32_t id : {3, 4})
    {
        auto* castle = dynamic_cast<C*>(g_pServerParcelTable->GetParcel(id));
        ASSERT_NE(castle, nullptr);
        EXPECT_EQ(castle->GetCastleLayout(), fallback);
    }
    // Loading only marks that a layout was missing, and this call turns the mark into a dialog.
    // One call is queued although both castles lost their layout.
    g_pServerParcelTable->ReportMissingCastleLayouts();
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_LOADING_ERROR_MISSING_CASTLE);
    // The number is checked as well as the name, so an event inserted ahead of this one in the
    // list would be noticed.
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, 71);

    g_DialogCallQueue.Clear();
    // The castles go before the layouts they point to, and the layouts before the component
    // database is exchanged.
    g_pServerParcelTable->Clear();
    layouts.Clear();
    gGame.m_pCastleComponents = std::move(savedTypes);
    cFileSystem::SetUserFolder(savedUser);
    cFileSystem::SetInstallFolder(savedInstall);
    std::error_code ec;
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::filesystem::remove_all(pattern, ec);
}
