// The fief: the revenue of its knight's army by recruitment place, the bonus
// arithmetic, the carried points, the starter layout, raze loot, the saved
// record of every parcel save version and the fief tuning commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GarrisonFixture.h"
#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "editors/cCastleLayoutList.h"
#include "resource/cServerResourceFiefParcel.h"

namespace
{
using F = cServerResourceFiefParcel;

// Extends the garrison fixture with two castle layouts and a ready-made fief. HeldFief links
// vassal, knight and army, after which a test moves the fief on through Tick or calls a single
// step such as DistributeRevenue itself.
class FiefTest : public GarrisonTest
{
protected:
    void SetUp() override
    {
        GarrisonTest::SetUp();
        cCastleLayoutList& layouts = cCastleLayoutList::Get();
        layouts.Clear();
        // An entry that comes back without a layout gets an empty one. The tests compare layouts
        // by address, so each name needs an object of its own and not a null pointer.
        for (const char16_t* name : {F::kStarterLayoutName, u"Castle_Wood_S_1.cas"})
            if (cCastleLayoutEntry* entry = layouts.LoadEntry(name, false); entry && !entry->m_pLayout)
                entry->m_pLayout = std::make_unique<cDatabaseCastleLayout>();
    }
    void TearDown() override
    {
        cCastleLayoutList::Get().Clear();
        // The version is a global that one test lowers to 5; left that way, later tests would read
        // their records in the old format.
        g_iParcelSaveVersion = kResourceDataVersion;
        GarrisonTest::TearDown();
    }

    // Fief 1 held by vassal 8, whose knight has one Footmen company of 10 men
    // (current men as given) and one Catapult company of 4 engines (current as
    // given), his army on the tile.
    F& HeldFief(int32_t troopMen = 10, int32_t engines = 4, int32_t tileX = 14, cRegion* region = nullptr)
    {
        F& fief = Make<F>(1, region);
        // Each call takes the next vassal, 8, then 9 and so on, so a test that builds several
        // fiefs in a loop never reuses one.
        const int32_t vassal = 8 + m_iRound++;
        HoldBy(fief, vassal);
        m_pKnight = KnightWith({{"Footmen", 10}, {"Catapult", 4}}, vassal);
        m_pKnight->GetData().m_iPlayer = kHouse;
        // Company 0 is the Footmen and company 1 the Catapults, in the order given to KnightWith.
        // Current numbers below 10 and 4 leave a gap for the revenue to fill.
        m_pKnight->GetData().SetCompanyMen(troopMen, 0);
        m_pKnight->GetData().SetCompanyMen(engines, 1);
        // The knight's link to the fief is cleared before SetKnight, so the assignment starts from
        // an unlinked knight.
        m_pKnight->GetData().ClearParcelLink(&fief);
        fief.GetFief()->SetKnight(m_pKnight);
        const float at[3] = {0, 0, 0};
        m_pArmy = Level().m_Armies.ServerCreateArmy(at);
        m_pArmy->GetArmyData().m_iOwnerPlayerId = kHouse;
        // The link runs both ways: the army lists the knight, and the knight needs its pointer to
        // the army to tell where he is recruiting.
        m_pArmy->GetArmyData().AddKnight(m_pKnight);
        m_pKnight->GetData().SetArmy(&m_pArmy->GetArmyData());
        m_pArmy->GetArmyData().m_iTileX = tileX;
        // Parcels are taken as ten tiles wide, so tiles 10 to 19 belong to fief 1: 14 / 10 is 1,
        // while 25 and 35 fall in parcels 2 and 3. Only an army inside the fief is also entered in
        // its list of armies.
        if (tileX / 10 == 1)
            fief.AddKingdomArmyToBuilding(m_pArmy);
        return fief;
    }

    // Set anew by each HeldFief call and not owned here. Once the armies are cleared, m_pArmy must
    // not be used until the next call.
    cKnight* m_pKnight = nullptr;
    cServerResourceArmy* m_pArmy = nullptr;
    int32_t m_iRound = 0;
};

// The counter counts 0..N and the next tick distributes: every (N + 2)-th
// tick, N the recruitment frequency of the place where the army stands.
TEST_F(FiefTest, TheRecruitmentPlaceOfTheKnightsArmyGivesItsPeriod)
{
    struct Case
    {
        const char* where;
        int32_t tileX;
        int32_t place;
        int32_t firstTick;
    };
    const Case cases[] = {
        {"inside his fief", 14, 0, 12},
        {"on his house's parcel", 25, 1, 22},
        {"on another house's parcel", 35, 2, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        F::s_RecruitmentTicks[0] = 10, F::s_RecruitmentTicks[1] = 20, F::s_RecruitmentTicks[2] = 30;
        // One point for each distribution buys one man, so every payment shows as a change in the
        // company's size.
        F::s_RecruitmentRevenue[0] = 1;
        Plain(2, kHouse);
        Plain(3, kOtherHouse);
        // With 2 of 10 men there is room for both expected payments; a full company would hide
        // them.
        F& fief = HeldFief(2, 4, c.tileX);
        ASSERT_EQ(m_pKnight->GetArmyRecruitmentPlace(), c.place);
        std::vector<int32_t> paid;
        // Runs for exactly two periods. Inside his fief N is 10, so payments are due at ticks 12
        // and 24 and at no tick between.
        for (int32_t tick = 1; tick <= 2 * c.firstTick; ++tick)
        {
            const int32_t before = m_pKnight->GetData().GetCompanyMen(0);
            fief.Tick(1.0 / 15);
            if (m_pKnight->GetData().GetCompanyMen(0) != before)
                paid.push_back(tick);
        }
        EXPECT_EQ(paid, (std::vector<int32_t>{c.firstTick, 2 * c.firstTick}));
        // The next round creates parcels 1, 2 and 3 again, so those of this round and their armies
        // have to go first.
        Level().m_Parcels.DeleteAll();
        Level().m_Armies.Clear();
    }
}

TEST_F(FiefTest, NoFrequencyNoKnightOrAnArmyInCombatPaysNothing)
{
    F::s_RecruitmentRevenue[0] = 5;
    F& fief = HeldFief(2);
    for (int32_t i = 0; i < 50; ++i)
        fief.Tick(1.0 / 15);
    EXPECT_EQ(m_pKnight->GetData().GetCompanyMen(0), 2) << "a frequency of 0 ticks never pays";

    // At a frequency of 1 the fief would pay by the third tick, so ten ticks without a new man
    // show that the fighting holds it back.
    F::s_RecruitmentTicks[0] = 1;
    m_pArmy->GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    for (int32_t i = 0; i < 10; ++i)
        fief.Tick(1.0 / 15);
    EXPECT_EQ(m_pKnight->GetData().GetCompanyMen(0), 2) << "the army fights";
    EXPECT_EQ(fief.GetFief()->m_iValue, 0) << "the distribution waits, the counter kept";

    // The army is still marked as fighting here, so the loss of the vassal takes effect regardless
    // of combat.
    fief.GetParcelData().m_iVassalID = -1;
    fief.Tick(1.0 / 15);
    EXPECT_EQ(fief.GetFiefKnight(), nullptr) << "losing the vassal clears the fief knight";
    EXPECT_EQ(fief.m_iRecruitRevenue, 0);
}

// R + (R x B truncated), B a 32-bit float; the siege revenue takes only the
// development and cathedral part.
TEST_F(FiefTest, TheRevenueBonusIsAFloatAndTheProductIsTruncated)
{
    struct Case
    {
        int32_t development;
        bool swordMaster;
        int32_t revenue;
        int32_t expected;
        float siege;
        float expectedSiege;
    };
    // Development 50 gives a bonus of 0.5: 40 + 20 = 60, and 10 siege points become 15. The sword
    // master adds 0.2 to the recruits' bonus only; 40 times a float just under 0.7 is just under
    // 28, cut to 27, hence 67. At -200 the sum is 40 - 80, which is raised to 0.
    const Case cases[] = {
        {50, false, 40, 60, 10.0f, 15.0f},
        {50, true, 40, 67, 10.0f, 15.0f},  // B is the float just below 0.7
        {0, false, 40, 40, 0.0f, 0.0f},
        {0, true, 0, 0, 2.0f, 2.0f},
        {-200, false, 40, 0, 0.0f, 0.0f},  // never below 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.development << (c.swordMaster ? " SwordMaster" : ""));
        // The fief refers to this local region, so the parcels are deleted at the end of the round
        // while the region still exists.
        cRegion region;
        region.m_iOwner = kHouse;
        region.m_iDevelopment = c.development;
        F& fief = HeldFief(10, 4, 14, &region);
        F::s_RecruitmentRevenue[0] = c.revenue;
        F::s_SiegeEngineRevenue[0] = c.siege;
        if (c.swordMaster)
            fief.GetParcelData().m_uFlags |= 0x800;
        fief.UpdateRevenue();
        EXPECT_EQ(fief.m_iRecruitRevenue, c.expected);
        EXPECT_FLOAT_EQ(fief.m_fSiegeRevenue, c.expectedSiege);
        Level().m_Parcels.DeleteAll();
        Level().m_Armies.Clear();
    }
}

// No revenue is set, so what is bought comes from the carried points alone.
TEST_F(FiefTest, LeftoverPointsCarryOnlyWhileTheKnightMissesMen)
{
    F::s_RecruitmentTicks[0] = 1;
    // The unit type is shared, so this cost would stay in force for other tests; the last line of
    // the test puts it back to 1.
    MutableType("Footmen").m_fUnitCost = 4.0f;
    F& fief = HeldFief(2, 1);
    fief.m_iRecruitLeftover = 7;
    // The fraction is cut before buying: 2.7 counts as 2 engines, which takes the company from 1
    // to 3, and the 0.7 is not carried on.
    fief.m_fSiegeLeftover = 2.7f;
    // The counter at 2 is past the frequency of 1, so the payment is due at once without ticking
    // up to it.
    fief.GetFief()->m_iValue = 2;
    fief.DistributeRevenue();
    EXPECT_EQ(m_pKnight->GetData().GetCompanyMen(0), 3) << "7 points buy one man of 4";
    EXPECT_EQ(fief.m_iRecruitLeftover, 3);
    EXPECT_EQ(m_pKnight->GetData().GetCompanyMen(1), 3) << "2.7 carried as 2";
    EXPECT_FLOAT_EQ(fief.m_fSiegeLeftover, 0.0f);

    // Seven missing men at 4 points each cost 28 of the 40. The other 12 are dropped because the
    // company is now full.
    fief.m_iRecruitLeftover = 40;
    fief.GetFief()->m_iValue = 2;
    fief.DistributeRevenue();
    EXPECT_EQ(m_pKnight->GetData().GetCompanyMen(0), 10);
    EXPECT_EQ(fief.m_iRecruitLeftover, 0) << "a knight at full strength keeps nothing";
    MutableType("Footmen").m_fUnitCost = 1.0f;
}

TEST_F(FiefTest, EachDistributionRestoresMoraleCappedAtTheMaximum)
{
    F::s_RecruitmentTicks[0] = 1;
    F::s_BaseMoraleRecovery[0] = 5;
    // Both companies are at full strength, so the recovery of morale does not depend on men being
    // missing.
    F& fief = HeldFief();
    cKnightData& d = m_pKnight->GetData();
    d.m_fMaxMorale = 60.0f;
    d.m_fMorale = 50.0f;
    fief.GetFief()->m_iValue = 2;
    fief.DistributeRevenue();
    EXPECT_FLOAT_EQ(d.m_fMorale, 55.0f);
    EXPECT_EQ(fief.GetFief()->m_iValue, 0);
    d.m_fMorale = 58.0f;
    // The first distribution set the counter back to 0, so it must be raised again. This time 58 +
    // 5 = 63 is cut to the maximum of 60.
    fief.GetFief()->m_iValue = 2;
    fief.DistributeRevenue();
    EXPECT_FLOAT_EQ(d.m_fMorale, 60.0f);
}

// Before the fief is replaced its knight leaves it: his army lets him go and,
// left without knights, is removed; an army in combat stays as it is.
TEST_F(FiefTest, ReplacementDisenfeoffsTheKnight)
{
    for (const bool fighting : {false, true})
    {
        SCOPED_TRACE(fighting ? "in combat" : "out of combat");
        F& fief = HeldFief();
        // The ID is kept because the replacement may remove the army, after which m_pArmy could no
        // longer be followed; the lookup below goes by ID for the same reason.
        const int32_t armyID = m_pArmy->GetID();
        if (fighting)
            m_pArmy->GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
        // Drops what the setup has sent, so that the comparison below sees just the messages of
        // the replacement.
        m_pMessages->told.clear();
        fief.PrepareForReplacement();
        // Fief and knight let go of each other in both cases; combat only decides whether the army
        // and its hold on the knight remain.
        EXPECT_EQ(fief.GetFiefKnight(), nullptr);
        EXPECT_EQ(m_pKnight->GetData().GetParcel(), nullptr);
        cServerResourceArmy* army = Level().m_Armies.GetArmy(armyID);
        if (fighting)
        {
            ASSERT_NE(army, nullptr);
            EXPECT_EQ(army->GetArmyData().GetKnightCount(), 1);
            EXPECT_TRUE(m_pMessages->told.empty());
        }
        else
        {
            EXPECT_EQ(army, nullptr);
            EXPECT_EQ(m_pKnight->GetData().GetArmy(), nullptr);
            EXPECT_EQ(m_pMessages->told, (std::vector<std::string>{"remove " + std::to_string(armyID)}));
        }
        Level().m_Parcels.DeleteAll();
        Level().m_Armies.Clear();
    }
}

TEST_F(FiefTest, AChangedLayoutReturnsToTheStarterUnlessOccupied)
{
    F& fief = Make<F>(1);
    const cCastleLayout* starter = F::GetStarterCastleLayout();
    ASSERT_NE(starter, nullptr);
    EXPECT_EQ(fief.GetCastleLayout(), starter);
    const cCastleLayout* other = cCastleLayoutList::Get().FindByName(u"Castle_Wood_S_1.cas").m_pLayout.get();
    fief.m_pCastleLayout = other;
    // While the parcel is occupied a tick keeps the foreign layout. Once the flag is gone, the
    // next tick puts the starter back.
    fief.GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_OCCUPIED;
    fief.Tick(1.0 / 15);
    EXPECT_EQ(fief.GetCastleLayout(), other);
    // The cast makes the complement unsigned, and the mask clears this flag alone while leaving
    // the others as they are.
    fief.GetParcelData().m_uFlags &= ~uint32_t(cServerResourceParcelData::FLAG_OCCUPIED);
    fief.Tick(1.0 / 15);
    EXPECT_EQ(fief.GetCastleLayout(), starter);
}

TEST_F(FiefTest, KindValuesAndRazeLoot)
{
    F& fief = Make<F>(1);
    fief.GetParcelData().m_iLevel = 2;
    // The loot is counted in whole units, so 41.9 stored gives 41.
    fief.GetParcelData().m_fFoodStored = 41.9f;
    F::s_FoodStorageCapacity[2] = 120;
    int32_t food = 0, crowns = 0;
    fief.GetRazeLoot(food, crowns);
    EXPECT_EQ(food, 41);
    EXPECT_EQ(crowns, 225);
    EXPECT_EQ(fief.GetFoodStorageCapacity(), 120);
    // Levels count from 0, so level 2 is two building types after the first stronghold.
    EXPECT_EQ(fief.GetMainBuildingType(), eBuilding_Fief_Stronghold_1 + 2);
    EXPECT_EQ(fief.GetAllowedBuildingTypes(), (std::vector<int32_t>{55, 56, 57, 58, 78, 66}));
    EXPECT_EQ(fief.GetKind(), cServerResourceParcel::KIND_FIEF);
    EXPECT_EQ(fief.GetVassalType(), 0);
    EXPECT_EQ(fief.GetAssignableVassalType(), 0);
}

// ---- saving

std::vector<uint8_t> SaveParcel(const cServerResourceParcel& parcel)
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    parcel.Save(out);
    return bytes;
}

TEST_F(FiefTest, ASavedFiefReadsBackByteForByte)
{
    Define(g_FiefGarrison, 0, u"Footmen", 20);
    Define(g_FiefGarrison, 0, u"Peasants", 5);
    F& fief = HeldFief();
    ASSERT_TRUE(fief.CreateGarrisonArmy());
    // Each field gets a value of its own, so two fields read in the wrong order would show. The
    // fractions 1.5 and 0.25 are exact in binary.
    fief.m_iRecruitRevenue = 12;
    fief.m_fSiegeRevenue = 1.5f;
    fief.m_iRecruitLeftover = 3;
    fief.m_fSiegeLeftover = 0.25f;
    fief.m_iGarrisonRecruitTick = 77;
    fief.GetFief()->m_iValue = 5;
    const std::vector<uint8_t> bytes = SaveParcel(fief);

    F loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    // The pointers to the garrison army and the knight are checked only after this step. The level
    // still holds the originals, so the loaded fief must find the very same objects.
    loaded.PostLoad();
    EXPECT_EQ(loaded.GetCastleLayout(), F::GetStarterCastleLayout());
    EXPECT_EQ(loaded.m_GarrisonKnightIDs, fief.m_GarrisonKnightIDs);
    EXPECT_EQ(loaded.GetGarrisonArmy(), fief.GetGarrisonArmy());
    EXPECT_EQ(loaded.GetFiefKnight(), m_pKnight);
    // The knight's army standing on the fief and the garrison army.
    EXPECT_EQ(loaded.GetKeptArmyCount(), 2);
    // Saving the loaded fief again also covers the fields that have no check of their own above.
    EXPECT_EQ(SaveParcel(loaded), bytes);
}

// Version 5: no leftover points and no garrison knight list in the record.
TEST_F(FiefTest, AVersion5RecordGivesNoLeftoverAndNoGarrisonKnights)
{
    F& fief = Make<F>(1);
    fief.m_iRecruitLeftover = 9;
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    fief.GetParcelData().Save(out);
    out.WriteS32(0);  // the state record's dropped value of versions 2..5
    out.WriteText(u"Castle_Wood_S_1.cas");
    out.WriteS32(21);
    out.WriteF32(2.5f);
    out.WriteS32(3);   // garrison level
    out.WriteS32(-1);  // no garrison army
    out.WriteS32(4);   // fief member: value
    out.WriteS32(-1);  // and no knight
    out.WriteS32(0);   // no kept armies

    // Load goes by this global, so it must be set before the call. TearDown sets it back.
    g_iParcelSaveVersion = 5;
    F loaded;
    // Filled on purpose: the old record has no such fields, so Load itself must reset them and may
    // not simply leave them as they were.
    loaded.m_iRecruitLeftover = 9;
    loaded.m_GarrisonKnightIDs = {1, 2};
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded.m_iRecruitRevenue, 21);
    EXPECT_FLOAT_EQ(loaded.m_fSiegeRevenue, 2.5f);
    EXPECT_EQ(loaded.m_iRecruitLeftover, 0);
    EXPECT_FLOAT_EQ(loaded.m_fSiegeLeftover, 0.0f);
    EXPECT_TRUE(loaded.m_GarrisonKnightIDs.empty());
    EXPECT_EQ(loaded.m_iGarrisonLevel, 3);
    EXPECT_EQ(loaded.GetFief()->m_iValue, 4);
    EXPECT_EQ(loaded.GetCastleLayout(), cCastleLayoutList::Get().FindByName(u"Castle_Wood_S_1.cas").m_pLayout.get());
}

TEST_F(FiefTest, BadCountsInARecordFailTheLoad)
{
    F& fief = Make<F>(1);
    const std::vector<uint8_t> good = SaveParcel(fief);
    // The knight count is the fourth int32 after the revenue fields.
    const size_t common = SaveParcel(Plain(5)).size() - 4;  // a plain parcel adds its building ID
    // A text is stored as a four-byte length followed by two-byte characters including the closing
    // zero. A name of 19 characters would take 4 + 2 x 20 = 44 bytes.
    const size_t layoutBytes = 4 + 2 * (std::char_traits<char16_t>::length(F::kStarterLayoutName) + 1);
    // After the layout name come four revenue fields of four bytes (16) and three more int32
    // values (12), and then the knight count.
    const size_t countAt = common + layoutBytes + 16 + 12;
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"a negative knight count", countAt, -1},
        {"a knight count above the limit", countAt, F::kMaxLoadedKnights + 1},
        {"a knight count beyond the bytes", countAt, 100},
        {"a layout name beyond the bytes", common, 100000},
        {"a negative layout name length", common, -3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        // Keeps the patch inside the buffer, should the record's layout change and the offsets no
        // longer fit.
        ASSERT_LE(c.at + 4, bad.size());
        PutLE32(bad.data() + c.at, uint32_t(c.value));
        F loaded;
        cByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(loaded.Load(in));
    }
    // Reading the untouched bytes shows that the refusals above come from the patched values and
    // not from the record itself.
    F loaded;
    cByteReader in(good.data(), good.size());
    EXPECT_TRUE(loaded.Load(in)) << "the unchanged record reads";
}

// ---- tuning

TEST_F(FiefTest, TheShippedTuningScriptSetsTheFiefsAndTheGarrisons)
{
    std::ifstream file(std::string(GAME_SOURCE_DIR) + "/Data/fiefs.gs");
    ASSERT_TRUE(file);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Run(Utf8ToU16(text).c_str());
    // The message after the check is evaluated only when it fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    // Seconds become ticks at 15 a second, rounded to the nearest: 10 seconds give 150, and 0.5
    // seconds give 7.5, which becomes 8.
    for (int32_t place = 0; place < F::kPlaces; ++place)
        EXPECT_EQ(F::s_RecruitmentTicks[place], int32_t(F::s_RecruitmentFrequency[place] * 15.0f + 0.5f));
    EXPECT_GT(F::s_RecruitmentTicks[0], 0);
    EXPECT_GT(g_FiefGarrison.m_iRecruitmentTicks, 0);
    EXPECT_GT(g_FiefGarrison.m_iMoraleRecoveryTicks, 0);
    EXPECT_EQ(F::s_iConstructionPointsTicks, int32_t(F::s_fConstructionPointsFrequency * 15.0f + 0.5f));
    // Every garrison unit type is a row of the shipped unit type table.
    std::ifstream types(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/Unittypes.txt");
    ASSERT_TRUE(types);
    std::vector<std::string> names;
    // The type's name is the first column. A line without a tab is kept whole, since find then
    // returns npos.
    for (std::string line; std::getline(types, line);)
        names.push_back(line.substr(0, line.find('\t')));
    for (int32_t level = 0; level < F::kLevels; ++level)
    {
        EXPECT_FALSE(g_FiefGarrison.m_Levels[level].empty());
        EXPECT_FALSE(g_CityGarrison.m_Levels[level].empty());
        for (const cGarrisonSettings* settings : {&g_FiefGarrison, &g_CityGarrison})
            for (const cGarrisonEntry& e : settings->m_Levels[level])
                EXPECT_NE(std::find(names.begin(), names.end(), U16ToCp1252(e.m_UnitType)), names.end())
                    << U16ToCp1252(e.m_UnitType);
    }
    EXPECT_EQ(g_CityGarrison.m_iRecruitmentTicks, 0) << "the city's own conversion turns them into ticks";
}

// Seven commands run in one text, so a command that took too many or too few values would upset
// those after it and show in the checks.
TEST_F(FiefTest, TuningCommandsTakeTheirValuesInScriptOrder)
{
    Run(u"1 2 3 4 5 SetFiefRecruitmentRevenue 1.5 2.5 3.5 4.5 5.5 SetFiefSiegeEngineRevenue "
        u"10 20 30 SetFiefRecruitmentFrequency 7 8 9 SetFiefNumCompany 2.9 SetFiefPercentStartingFood "
        u"1.25 SetFiefFoodProducedModifier 512 SetFiefConstructionPointsFrequency");
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(F::s_RecruitmentRevenue[0], 1);
    EXPECT_EQ(F::s_RecruitmentRevenue[4], 5);
    EXPECT_FLOAT_EQ(F::s_SiegeEngineRevenue[1], 2.5f);
    EXPECT_FLOAT_EQ(F::s_RecruitmentFrequency[2], 30.0f);
    EXPECT_EQ(F::s_NumCompany[0], 7);
    // The value is stored as a whole number, so 2.9 is cut to 2.
    EXPECT_EQ(F::s_iPercentStartingFood, 2);
    EXPECT_FLOAT_EQ(F::s_fFoodProducedModifier, 1.25f);
    EXPECT_EQ(F::s_RecruitmentTicks[2], 0) << "until the conversion runs";
    // The frequencies stay in seconds until this command turns them into ticks: 10 x 15 = 150 and
    // 30 x 15 = 450.
    Run(u"FiefSetRealTimeVars2TickTime");
    EXPECT_EQ(F::s_RecruitmentTicks[0], 150);
    EXPECT_EQ(F::s_RecruitmentTicks[2], 450);
    EXPECT_EQ(F::s_iConstructionPointsTicks, 512 * 15);
    // A mistyped value leaves its own entry as it was.
    Run(u"9 9 \"x\" 9 9 SetFiefBaseMoraleRecovery");
    EXPECT_EQ(m_Errors.size(), 1u);
    // The error concerns the third value alone: its neighbour still takes the 9, while entry 2
    // keeps the 0 it had.
    EXPECT_EQ(F::s_BaseMoraleRecovery[1], 9);
    EXPECT_EQ(F::s_BaseMoraleRecovery[2], 0);
}
}  // namespace
