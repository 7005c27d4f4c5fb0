// The knight's morale, strength, siege supply and ransom, and the knight and
// army tuning commands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "KnightFixture.h"
#include "resource/cServerGame.h"

namespace
{
// A knight of the vassal (one company of the type and men) in the army.
cKnight* FieldKnight(cServerResourceArmyData& army, int32_t men, int32_t vassal = -1, const char* type = "Footmen")
{
    // The knight belongs to player 0, and a vassal of -1 leaves him without one. Full strength and
    // present men get the same number, so the company starts complete.
    cKnight* k = GetKnightList().CreateKnight(0, vassal);
    cKnightData& d = k->GetData();
    d.SetLeaderUnitType(Utf8ToU16(type).c_str());
    d.SetCompanyFullStrength(men, 0);
    d.SetCompanyMen(men, 0);
    army.AddKnight(k);
    // The knight keeps the address of the army, so the army must live as long as he is worked
    // with. ChangeMorale needs the link: the army's flags can hold the losses back, and a knight
    // sent home marks his army for removal.
    d.SetArmy(&army);
    return k;
}

TEST_F(KnightTest, MoraleLevelComesFromTheUnitAndTheVassalsRank)
{
    struct sCase
    {
        const char* what;
        const char* unit;
        int32_t power;
        bool special;
        int32_t level;
        float morale;
    } cases[] = {
        {"class 9, kingdom vassal: capped at 10", "Veterans", POWER_KINGDOM, false, 10, 95.0f},
        {"class 0, lesser vassal: raised to 1", "Peasants", POWER_LESSER, false, 1, 50.0f},
        {"class 3, regional special vassal", "Footmen", POWER_REGIONAL, true, 5, 70.0f},
        {"siege engine: no morale", "Catapult", POWER_COMMON, false, 0, 0.0f},
    };
    int32_t id = 10;
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cVassal* v = Vassal(id, VASSAL_KNIGHT, c.power, c.unit);
        // One requirement, even an empty one, is enough to make a vassal special. With the
        // regional rank it lifts class 3 to level 5.
        if (c.special)
            v->m_Requirements.emplace_back();
        cKnightData& d = GetKnightList().CreateKnight(0, id++)->GetData();
        d.InitMorale();
        EXPECT_EQ(d.m_iMoraleLevel, c.level);
        EXPECT_EQ(d.m_fMaxMorale, c.morale);
        EXPECT_EQ(d.m_fMorale, c.morale);
    }
}

TEST_F(KnightTest, PenaltiesScaleByLevelAndLeaveLevelZeroAlone)
{
    cServerResourceArmyData army;
    cKnightData& d = FieldKnight(army, 100)->GetData();
    d.m_fMorale = d.m_fMaxMorale = 80.0f;
    d.m_iMoraleLevel = 0;
    d.ApplyMoralePenalty(4.0f);
    d.ApplyForcedMarchMorale();
    EXPECT_EQ(d.m_fMorale, 80.0f) << "level 0 takes no changes";
    // The expected factors fit 1.5 - 0.125 x level, so a higher level softens a loss: 1.0 at level
    // 4 and 0.5 at level 8. The forced march costs 5 before the factor, hence 76 - 2.5 = 73.5.
    d.m_iMoraleLevel = 4;  // factor 1.0
    d.ApplyMoralePenalty(4.0f);
    EXPECT_FLOAT_EQ(d.m_fMorale, 76.0f);
    d.m_iMoraleLevel = 8;  // factor 0.5
    d.ApplyForcedMarchMorale();
    EXPECT_FLOAT_EQ(d.m_fMorale, 73.5f);
    d.AddMorale(50.0f);
    EXPECT_EQ(d.m_fMorale, 80.0f) << "not above the maximum";
    d.m_fMorale = 50.0f;
    // Whatever the name suggests, the call takes the morale from 50 up to the maximum of 80 here.
    d.LowerMoraleToMaximum(5.0f);
    EXPECT_EQ(d.m_fMorale, 80.0f);
    EXPECT_EQ(GetMoraleLevelFactor(1), 1.375f);
    EXPECT_EQ(GetMoraleLevelFactor(10), 0.25f);
}

TEST_F(KnightTest, LowMoraleCostsMenAndSendsKnightsHome)
{
    struct sCase
    {
        const char* what;
        float morale;
        float delta;
        uint32_t knightFlags;
        uint32_t armyFlags;
        float goHome;
        int32_t menAfter;
        bool sentHome;
    } cases[] = {
        // 1.5 x 100 x 0.03 = 4 men; then allowed 100 / 33 x 8.5 = 25 of the 96 left.
        {"field knight at 8.5", 10.0f, -1.5f, 0, 0, 33.0f, 25, false},
        {"field knight above the line", 40.0f, -1.5f, 0, 0, 33.0f, 100, false},
        {"in combat nothing happens", 10.0f, -1.5f, 0, cServerResourceArmyData::FLAG_IN_COMBAT, 33.0f, 100, false},
        {"emptied company: home", 1.0f, -1.0f, 0, 0, 33.0f, 1, true},
        {"emptied garrison knight stays", 1.0f, -1.0f, cKnightData::FLAG_CASTLE_GARRISON, 0, 33.0f, 1, false},
        {"emptied aboard: stays", 1.0f, -1.0f, 0, cServerResourceArmyData::FLAG_ON_SHIP, 33.0f, 1, false},
        {"mercenary at 32.9 leaves", 33.9f, -1.0f, cKnightData::FLAG_MERCENARY, 0, 33.0f, 100, true},
        {"mercenary at 33.5 stays", 34.5f, -1.0f, cKnightData::FLAG_MERCENARY, 0, 33.0f, 100, false},
        {"go-home value 0: nobody goes", 1.0f, -1.0f, 0, 0, 0.0f, 100, false},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_KnightTuning.m_fMoraleToGoHome = c.goHome;
        // Every case gets a fresh army, since the removal flag set by one case would otherwise be
        // read as the result of the next.
        cServerResourceArmyData army;
        army.m_uFlags = c.armyFlags;
        cKnightData& d = FieldKnight(army, 100)->GetData();
        d.SetFlags(c.knightFlags);
        d.m_fMorale = c.morale;
        d.ChangeMorale(c.delta);
        EXPECT_EQ(d.GetCurrentStrength(), c.menAfter);
        // Going home is seen on the army: it holds this one knight, so it is marked for removal
        // when he leaves.
        EXPECT_EQ((army.m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED) != 0, c.sentHome);
        EXPECT_GE(d.m_fMorale, 0.0f);
    }
}

TEST_F(KnightTest, TheSecondTakingIsOnlyTheSurplus)
{
    // 30 of 100 men at morale 20 -> 19: the first taking leaves 30 - 0 = 30 (1 x 30
    // x 0.03 = 0.9 men), and 30 is within the allowed 100 / 33 x 19 = 57.
    cServerResourceArmyData army;
    cKnightData& d = FieldKnight(army, 100)->GetData();
    // The company keeps its full strength of 100. The allowance is reckoned from that and not from
    // the 30 present, which would allow just 30 / 33 x 19 = 17 and cost more men.
    d.SetCompanyMen(30, 0);
    d.m_fMorale = 20.0f;
    d.ChangeMorale(-1.0f);
    EXPECT_EQ(d.GetCurrentStrength(), 30);
}

TEST_F(KnightTest, ADesertingKnightIsRecordedInHisHousesRatings)
{
    gGame.m_PlayerList.Add();
    Vassal(4, VASSAL_KNIGHT, POWER_COMMON);
    Vassal(6, VASSAL_MERCENARY_CAPTAIN, POWER_COMMON);
    const cHouseRatings& ratings = *m_Ratings.GetHouseRatings(0);
    // A deserting knight costs chivalry, a deserting mercenary honor.
    for (const auto& [vassal, type] : {std::pair{4, 0}, std::pair{6, 2}})
    {
        const int32_t level = ratings.m_Levels[type];
        const float points = ratings.m_Points[type];
        cServerResourceArmyData army;
        cKnightData& d = FieldKnight(army, 10, vassal)->GetData();
        d.m_iPlayer = 0;
        d.m_fMorale = 1.0f;
        d.ChangeMorale(-1.0f);
        // A loss of points may carry over into a change of level, so a difference in either one
        // counts.
        EXPECT_TRUE(ratings.m_Levels[type] != level || ratings.m_Points[type] != points) << vassal;
    }
}

TEST_F(KnightTest, CombatStrengthCountsTroopsWithTheirReferenceKnights)
{
    Vassal(3, VASSAL_KNIGHT, POWER_KINGDOM);
    cKnight* k = KnightWith({{"Footmen", 10}, {"Light Cavalry", 4}, {"Catapult", 2}}, 3);
    cKnightData& d = k->GetData();
    d.m_fMorale = 50.0f;
    // company 0: (0.5 + 0.3) x 1 x 10 + Kingdom Knight 8; company 1, mounted:
    // (0.5 + 0.4) x 2 x 4 + Knight 3; the catapult is no troop.
    EXPECT_FLOAT_EQ(d.GetCombatStrength(), 8.0f + 8.0f + 7.2f + 3.0f);
    // The arguments are the men first, then the company. Emptying company 1 removes its 7.2 and
    // also the 3 of its reference knight, which leaves 16 of 26.2.
    d.SetCompanyMen(0, 1);
    EXPECT_FLOAT_EQ(d.GetCombatStrength(), 16.0f) << "an empty company counts nothing";
}

TEST_F(KnightTest, ABesiegedKnightEatsOnceAMinute)
{
    struct sCase
    {
        float stored, ration, after;
    } cases[] = {{0.9f, 2.0f, 0.9f}, {1.5f, 2.0f, 0.0f}, {10.0f, 2.0f, 8.0f}};
    for (const sCase& c : cases)
    {
        cKnightData& d = GetKnightList().CreateKnight(0, -1)->GetData();
        float food = c.stored;
        // A minute is 900 ticks at 15 a second. 899 calls must change nothing and the 900th eats;
        // the counter then returns to 0 even when there was too little to eat.
        for (int32_t i = 0; i < 899; ++i)
            d.ConsumeSiegeSupply(c.ration, food);
        EXPECT_EQ(food, c.stored);
        d.ConsumeSiegeSupply(c.ration, food);
        EXPECT_FLOAT_EQ(food, c.after);
        EXPECT_EQ(d.m_iSupplyTicks, 0);
    }
}

TEST_F(KnightTest, RansomByPowerLevelAndRequirements)
{
    Vassal(1, VASSAL_KNIGHT, POWER_REGIONAL);
    Vassal(2, VASSAL_KNIGHT, POWER_REGIONAL)->m_Requirements.emplace_back();
    EXPECT_EQ(GetKnightList().CreateKnight(0, 1)->GetData().GetRansomCost(), 1500);
    EXPECT_EQ(GetKnightList().CreateKnight(0, 2)->GetData().GetRansomCost(), 2000);
    // The wrong operand spoils its own place alone: the second cost keeps its 1000 while the other
    // three are stored.
    Run(u"1 \"x\" 3 4 SetRansomCost");
    EXPECT_EQ(m_Errors.size(), 1u);
    const int32_t expected[4] = {1, 1000, 3, 4};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(g_KnightTuning.m_RansomCost[i], expected[i]) << i;
}

TEST_F(KnightTest, TuningCommandsTakeTheirOperandTypes)
{
    Run(u"40 SetMoraleValueToGoHome 12.9 SetFoodSupplyRange 2.25 SetOverwhelmThreshold "
        u"-2 SetForcedMarchMoraleMultiplier 7 SetMinMenForMercenaryToDisband");
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(g_KnightTuning.m_fMoraleToGoHome, 40.0f);
    EXPECT_EQ(g_KnightTuning.m_iFoodSupplyRange, 12);
    EXPECT_EQ(g_KnightTuning.m_fOverwhelmThreshold, 2.25f);
    EXPECT_EQ(g_KnightTuning.m_fForcedMarchMoraleMultiplier, -2.0f);
    EXPECT_EQ(g_KnightTuning.m_iMinMenForMercenaryToDisband, 7);
    // The command is spelled Clase in the scripts and has to be written that way, although the
    // field says Class. The failed commands leave both values as they were.
    Run(u"\"x\" SetMoraleValueToGoHome SetOverwhelmBaseMoraleClaseModifier");
    EXPECT_EQ(m_Errors.size(), 3u) << "a wrong type, then an underflow and a missing type";
    EXPECT_EQ(g_KnightTuning.m_fMoraleToGoHome, 40.0f);
    EXPECT_EQ(g_KnightTuning.m_fOverwhelmBaseMoraleClassModifier, 10.0f);
}

TEST_F(KnightTest, ArmyTuningSetsRadiiLimitsAndPeriods)
{
    ASSERT_TRUE(gGame.m_MapList.GetMap(KINGDOM) || gGame.m_MapList.initialize());
    cBaseMap* map = gGame.GetKingdomMap();
    float w = 0, h = 0;
    map->GetTileSize(w, h);
    // The radii are given in tiles. With tiles of 10 a radius of 4 becomes 40, squared 1600, and 2
    // becomes 400. The map is shared, so its own tile size is put back at the end.
    map->SetTileSize(10.0f, 10.0f);

    Run(u"4 2 SetArmyEngagementRadii 12.9 SetMaxCompaniesPerArmy 3 SetMaxSiegeCompaniesPerArmy "
        u"2.5 SetArmyForagingFrequency 1 2 3 SetArmyMovementPenaltyForForaging");
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(GetEngagementRadiusSquared(0), 1600.0f);
    EXPECT_EQ(GetEngagementRadiusSquared(1), 400.0f);
    EXPECT_EQ(GetEngagementRadiusSquared(2), 0.0f);
    EXPECT_EQ(g_ArmyTuning.m_iMaxCompaniesPerArmy, 12);
    EXPECT_EQ(g_ArmyTuning.m_iMaxSiegeCompaniesPerArmy, 3);
    EXPECT_EQ(g_ArmyTuning.m_ForagingMovementPenalty[2], 3.0f);
    EXPECT_EQ(g_ArmyTuning.m_iForagingTicks, 0) << "not converted yet";
    Run(u"ArmySetRealTimeVars2TickTime");
    // 2.5 seconds x 15 ticks = 37.5, rounded up to 38. Until the conversion command runs, the tick
    // value stays 0.
    EXPECT_EQ(g_ArmyTuning.m_iForagingTicks, 38);

    struct sCase
    {
        const char16_t* text;
        size_t errors;
    } refused[] = {
        {u"5 \"x\" SetArmyEngagementRadii", 1},
        {u"3 7 SetArmySize", 1},
        {u"-1 7 8 SetArmyMinMaxSize", 1},
        {u"16 1 1 SetTerrainMovementCost", 1},
        {u"\"x\" SetMaxCompaniesPerArmy", 1},
    };
    for (const sCase& c : refused)
    {
        SCOPED_TRACE(U16ToUtf8(c.text));
        Run(c.text);
        EXPECT_EQ(m_Errors.size(), c.errors);
    }
    // The refused command began with a valid 5, which would have given 2500. The old 1600 shows
    // that one bad operand stops the whole command, unlike SetRansomCost.
    EXPECT_EQ(GetEngagementRadiusSquared(0), 1600.0f);
    EXPECT_EQ(g_ArmyTuning.m_iMaxCompaniesPerArmy, 12);
    // 15 and 2 are accepted where 16 and 3 were refused above, which fixes the upper ends of both
    // index ranges.
    Run(u"15 4 5 SetTerrainMovementCost 2 7 SetArmySize");
    EXPECT_EQ(g_ArmyTuning.m_TerrainCost[1][15], 5);
    EXPECT_EQ(g_ArmyTuning.m_ArmySize[2], 7);

    map->SetTileSize(w, h);
}

TEST_F(KnightTest, TheShippedTuningScriptsRunWithoutErrors)
{
    for (const char* name : {"armies.gs", "knights.gs"})
    {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/" + name, std::ios::binary);
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        Run(Utf8ToU16(text.str()).c_str());
        // The message is evaluated just when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    }
    EXPECT_EQ(g_ArmyTuning.m_iForagingTicks, 225);
    EXPECT_EQ(g_KnightTuning.m_iDriftTicks, 900);
    EXPECT_EQ(g_KnightTuning.m_RansomCost[3], 2000);
}

TEST(SecondsToTicks, FollowsTheTuningRule)
{
    struct sCase
    {
        double seconds;
        int32_t ticks;
    } cases[] = {{0.0, 0}, {-1.0, 0}, {0.01, 1}, {2.5, 38}, {60.0, 900}, {1.0, 15}};
    for (const sCase& c : cases)
        EXPECT_EQ(SecondsToTicks(c.seconds, 1.0 / 15.0), c.ticks) << c.seconds;
}
}
