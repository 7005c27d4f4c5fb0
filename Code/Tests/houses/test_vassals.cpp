// The vassal record, its set-up by type, texts, tests and save records; the
// abilities and requirements.
#include <vector>

#include "VassalFixture.h"
#include "core/ByteStream.h"

namespace
{
// The two vectors run in parallel: scopes[i] belongs to the ability ids[i].
struct SetUpCase
{
    int32_t type, power;
    std::vector<int32_t> ids, scopes;
};

TEST_F(VassalTest, SetUpByTypeGivesTheFlawsOfLesserVassals)
{
    // Only the lesser vassals get flaws, two each, in a fixed order; the common knight and the
    // kingdom serf get none.
    const SetUpCase cases[] = {
        {VASSAL_KNIGHT, POWER_LESSER, {35, 37}, {3, 3}},  {VASSAL_KNIGHT, POWER_COMMON, {}, {}},
        {VASSAL_CLERGY, POWER_LESSER, {46, 41}, {4, 3}},  {VASSAL_BURGHER, POWER_LESSER, {40, 48}, {3, 3}},
        {VASSAL_SERF, POWER_LESSER, {39, 42}, {3, 3}},    {VASSAL_SERF, POWER_KINGDOM, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " power " << c.power);
        // A null name makes an in-game vassal, which is set up by its type. The named one at the
        // end of this test stays a plain table record, with no flags and no flaws.
        cVassal v(nullptr, c.type, c.power, -1, "Footmen", 20, 10);
        EXPECT_TRUE(v.m_iFlags & cVassal::FLAG_IN_GAME);
        // This must stop the test on a mismatch, since the loop below indexes the vassal's list by
        // the expected count.
        ASSERT_EQ(v.m_Abilities.size(), c.ids.size());
        for (size_t i = 0; i < c.ids.size(); ++i)
        {
            EXPECT_EQ(v.m_Abilities[i].m_iID, c.ids[i]);
            // Level 6 is the flaw level: for ability 35 it converts to -50, as
            // AbilityDescriptionLevels shows.
            EXPECT_EQ(v.m_Abilities[i].m_iLevel, 6);
            EXPECT_EQ(v.m_Abilities[i].m_iSecond, 0);
            EXPECT_EQ(v.m_Abilities[i].m_iScope, c.scopes[i]);
            EXPECT_EQ(v.m_Abilities[i].m_iUnitType, -1);
        }
    }
    cVassal knight(nullptr, VASSAL_KNIGHT, POWER_COMMON, -1, "Footmen", 20, 10);
    EXPECT_STREQ(knight.GetTroopTypeName(), "Footmen");
    // The constructor takes the full strength before the base strength: 20, then 10.
    EXPECT_EQ(knight.m_iFullMen, 20);
    EXPECT_EQ(knight.m_iBaseMen, 10);
    cVassal table(u"Osric", VASSAL_KNIGHT, POWER_LESSER, -1, nullptr, 30, 10);
    EXPECT_EQ(table.m_iFlags, 0);
    EXPECT_TRUE(table.m_Abilities.empty());
}

TEST_F(VassalTest, PortraitVariantsStayInTheirRanges)
{
    const struct
    {
        int32_t type, power, lo, hi;
    } cases[] = {{VASSAL_SERF, POWER_LESSER, 3, 4},      {VASSAL_SERF, POWER_KINGDOM, 1, 10},
                 {VASSAL_KNIGHT, POWER_LESSER, 1, 48},   {VASSAL_CLERGY, POWER_LESSER, 1, 7},
                 {VASSAL_BURGHER, POWER_COMMON, 1, 15},  {VASSAL_MERCENARY_CAPTAIN, POWER_COMMON, 1, 10}};
    for (const auto& c : cases)
    {
        bool seen[256] = {};
        // The assertions catch a range that is too wide, the seen marks one that is too narrow.
        // Both ends have to turn up within the 200 draws.
        for (int32_t i = 0; i < 200; ++i)
        {
            cVassal v(nullptr, c.type, c.power, -1, nullptr, 30, 10);
            // The bounds are asserted before the portrait is used as an index into seen.
            ASSERT_GE(v.m_uPortrait, c.lo);
            ASSERT_LE(v.m_uPortrait, c.hi);
            seen[v.m_uPortrait] = true;
        }
        EXPECT_TRUE(seen[c.lo] && seen[c.hi]) << "type " << c.type;
    }
}

TEST_F(VassalTest, PortraitNames)
{
    const struct
    {
        bool small;
        int32_t type, variant;
        // The variant is padded to two digits, so 9 gives 09 and 12 stays 12. A siege engineer
        // shares the mercenary's picture, and a type outside the known ones, here 9, falls back to
        // the serf's.
        const char16_t* name;
    } cases[] = {{true, VASSAL_BURGHER, 9, u"portrait_burgher_sm09"},
                 {true, VASSAL_BURGHER, 12, u"portrait_burgher_sm12"},
                 {false, VASSAL_KNIGHT, 7, u"portrait_knight_lg07"},
                 {false, VASSAL_SIEGE_ENGINEER, 3, u"Portrait_Mercenary_lg03"},
                 {true, 9, 1, u"portrait_serf_sm01"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetVassalPortraitName(c.small, c.type, c.variant), c.name);
}

TEST_F(VassalTest, AgentsAndRetainersTakeTheirKindsRatings)
{
    const struct
    {
        // The kind is the constructor's fourth argument and alone decides which rating is set:
        // agent kind 5 gets Christianity 50, kind 2 honor -150, and kind 0 nothing.
        int32_t type, kind, honor, chivalry, christianity;
    } cases[] = {{VASSAL_AGENT, 5, 0, 0, 50},  {VASSAL_AGENT, 2, -150, 0, 0}, {VASSAL_AGENT, 6, 0, 50, 0},
                 {VASSAL_AGENT, 4, 50, 0, 0},  {VASSAL_AGENT, 0, 0, 0, 0},    {VASSAL_RETAINER, 3, 0, 0, 0}};
    for (const auto& c : cases)
    {
        cVassal v(nullptr, c.type, POWER_COMMON, c.kind, nullptr, 30, 10);
        EXPECT_EQ(v.m_iHonor, c.honor) << c.kind;
        EXPECT_EQ(v.m_iChivalry, c.chivalry) << c.kind;
        EXPECT_EQ(v.m_iChristianity, c.christianity) << c.kind;
        EXPECT_EQ(v.m_iRepute, 3);
        EXPECT_EQ(v.m_uSubType, c.kind);
        // The portrait follows from the kind and is not drawn: kind 5 has portrait 6.
        EXPECT_EQ(v.m_uPortrait, c.kind + 1);
    }
}

TEST_F(VassalTest, WorthNegotiationAndRanking)
{
    cVassal regional(u"R", VASSAL_KNIGHT, POWER_REGIONAL, -1, nullptr, 30, 10);
    AddRequirement(&regional, 0, 3);
    cVassal lesser(u"L", VASSAL_KNIGHT, POWER_LESSER, -1, nullptr, 30, 10);
    EXPECT_EQ(regional.GetWorth(), 0);
    EXPECT_EQ(lesser.GetWorth(), 100);

    // The results fit 1 + (a + b) / 100 with a floor of 0: 50 and -50 cancel to 1, 25 and 0 give
    // 1.25, and -100 with -50 would be -0.5 and is held at 0.
    EXPECT_FLOAT_EQ(NegotiationFactor(50, -50.0f), 1.0f);
    EXPECT_FLOAT_EQ(NegotiationFactor(-100, -50.0f), 0.0f);
    EXPECT_FLOAT_EQ(NegotiationFactor(25, 0.0f), 1.25f);
    EXPECT_FLOAT_EQ(GetVassalNegotiationFactor(4, -1), 1.0f);

    const cVassalRanking ranking{1.0f, 0, 1.0f, 1.0f};
    // A vassal is not better than itself. A comparison used for sorting has to be strict like
    // this, or the order of equal entries is undefined.
    EXPECT_FALSE(ranking.IsBetter(lesser, lesser));
    cVassal common(u"C", VASSAL_KNIGHT, POWER_COMMON, -1, nullptr, 30, 10);
    EXPECT_TRUE(ranking.IsBetter(common, lesser));
    EXPECT_FALSE(ranking.IsBetter(lesser, common));
}

TEST_F(VassalTest, ABarredHouseFailsEvenWithoutRequirements)
{
    // Four houses, so that players 2 and 3 both exist: one barred, the other the counter-check.
    AddHouses(4);
    cVassal v(u"B", VASSAL_KNIGHT, POWER_COMMON, -1, nullptr, 30, 10);
    v.m_iBarredHouse = 2;
    EXPECT_FALSE(v.MeetsAllRequirements(*gGame.GetPlayer(2), false));
    // With no requirements to fail, the barred house is the only thing that can tell the two
    // players apart.
    EXPECT_TRUE(v.MeetsAllRequirements(*gGame.GetPlayer(3), false));
}

TEST_F(VassalTest, TitlesByOrderTypeAndRequirements)
{
    cVassal v(u"T", VASSAL_CLERGY, POWER_REGIONAL, -1, nullptr, 30, 10);
    EXPECT_EQ(v.GetTitle(), u"T_Bishop_Of_Region");
    v.m_iOrder = 13;
    // A named order comes before the title by type and power level.
    EXPECT_EQ(v.GetTitle(), u"T_Franciscan");
    v.m_iOrder = 18;  // no info key: the type's title
    // The requirement changes the type's title: this regional clergyman was a bishop without it
    // and is an eminence with it.
    AddRequirement(&v, 0, 1);
    EXPECT_EQ(v.GetTitle(), u"T_Eminence_of_the_Realm");
    EXPECT_STREQ(GetNamedVassalTitleText(10), "knightly_order_Templar_info");
    EXPECT_EQ(GetNamedVassalTitleKey(20), nullptr);
    EXPECT_EQ(std::u16string(GetPowerLevelKey(VASSAL_AGENT, 1)), u"T_Regular_Mercenary_Captain_Short");
    // Power level 4 and type -1 lie outside the known values. They give the blank key and not
    // null, so a caller still has a text key to show.
    EXPECT_EQ(std::u16string(GetPowerLevelKey(VASSAL_KNIGHT, 4)), u"T_Space");
    EXPECT_EQ(std::u16string(GetVassalTypeKey(-1)), u"T_Space");
}

// Two records are compared by their saved bytes, which covers each field that Save writes without
// an equality operator. The refusal test also uses the bytes as a good record to damage.
std::vector<uint8_t> FullRecord(const cVassal& v)
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    v.Save(out);
    return bytes;
}

TEST_F(VassalTest, FullRecordsByVersion)
{
    cVassal v(nullptr, VASSAL_KNIGHT, POWER_LESSER, -1, "Footmen", 20, 10);
    v.m_iVassalID = 17;
    // The values set here differ from the -1 a fresh record ends up with, so a field lost on the
    // way would show.
    v.m_iKilledBy = 7;
    v.m_iBarredHouse = 2;
    v.SetNote(u"note");
    AddRequirement(&v, 27, 5, 0, u"Footmen");
    std::vector<uint8_t> bytes = FullRecord(v);

    cVassal back;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Load(in, kVassalDataVersion));
    // A reader that leaves bytes over, or takes too many, would misplace whatever follows the
    // record in a save.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(FullRecord(back), bytes);

    // Version 1 has neither killed-by nor the barred house: the last 5 bytes.
    cVassal old;
    old.m_iBarredHouse = 5;
    cByteReader in1(bytes.data(), bytes.size() - 5);
    // The loader must go by the version and not ask for the missing fields, since the reader would
    // run out of bytes.
    ASSERT_TRUE(old.Load(in1, 1));
    EXPECT_EQ(old.m_iKilledBy, -1);
    EXPECT_EQ(old.m_iBarredHouse, 5);  // the default the record had
    cVassal fresh;
    cByteReader in1b(bytes.data(), bytes.size() - 5);
    ASSERT_TRUE(fresh.Load(in1b, 1));
    EXPECT_EQ(fresh.m_iBarredHouse, -1);
    ASSERT_EQ(fresh.m_Abilities.size(), 2u);
    ASSERT_EQ(fresh.m_Requirements.size(), 1u);
    EXPECT_EQ(fresh.m_Requirements[0].m_Text, u"Footmen");
}

TEST_F(VassalTest, FullRecordsOutOfRangeAreRefused)
{
    cVassal v(u"Bad", VASSAL_SERF, POWER_COMMON, -1, nullptr, 30, 10);
    const std::vector<uint8_t> good = FullRecord(v);
    const struct
    {
        size_t offset;
        uint8_t value;
    } cases[] = {{4, 4}, {5, 8}, {5, 255}};  // power level, type
    // Each case changes one byte of a record that is otherwise good, so the refusal comes from
    // that byte. 255 is -1 as a signed byte: the unknown type a table row may hold is refused in a
    // saved record.
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        bytes[c.offset] = c.value;
        cVassal back;
        cByteReader in(bytes.data(), bytes.size());
        EXPECT_FALSE(back.Load(in, kVassalDataVersion)) << c.offset;
    }
    // An ability count larger than the record: its offset is after the remark.
    std::vector<uint8_t> bytes = good;
    // This serf has no abilities or requirements, so each list is just its four-byte count and the
    // offset can be found from the end: 4 + 4 + 4 + 1 is 13 bytes back.
    const size_t count = bytes.size() - 4 - 4 - 4 - 1;  // abilities, requirements, killed by, barred
    bytes[count + 3] = 0x10;
    cVassal back;
    cByteReader in(bytes.data(), bytes.size());
    EXPECT_FALSE(back.Load(in, kVassalDataVersion));
}

// ---- abilities and requirements

TEST_F(VassalTest, AbilityTypesAndKeys)
{
    const struct
    {
        // IDs 0 to 10 share type 0 and 11 to 33 type 1. From 34 to 54 the cases fit ID minus 32:
        // 34 gives 2, 52 gives 20, 54 gives 22. From 55 on, and below 0, there is no type.
        int32_t id, type;
    } types[] = {{0, 0}, {10, 0}, {11, 1}, {33, 1}, {34, 2}, {52, 20}, {54, 22}, {55, -1}, {-1, -1}, {91, -1}};
    for (const auto& c : types)
        EXPECT_EQ(GetAbilityType(c.id), c.type) << c.id;
    const struct
    {
        int32_t id, rating;
        // For ability 52 the rating picks the key, with 3 giving the general gain and loss text.
        // Ability 58 has no key, and callers get null.
        const char16_t* key;
    } keys[] = {{52, 1, u"T_Ability_Piety"},
                {52, 3, u"T_PoliticalRatingGainLoss"},
                {52, 0, u"T_Ability_Chivalrous"},
                {34, 0, u"T_Ability_Architect"},
                {58, 0, nullptr}};
    for (const auto& c : keys)
    {
        const char16_t* key = GetAbilityNameKey(c.id, c.rating);
        if (c.key)
        {
            // A null key becomes an empty text, so a missing key fails the comparison and does not
            // crash the test.
            EXPECT_EQ(std::u16string(key ? key : u""), c.key) << c.id;
        }
        else
            EXPECT_EQ(key, nullptr);
    }
    EXPECT_EQ(GetAbilityScopeClass(38), 1);
    EXPECT_EQ(GetAbilityScopeClass(36), 0);
    EXPECT_EQ(GetAbilityScopeClass(34), 2);
}

TEST_F(VassalTest, AbilityDescriptionLevels)
{
    const struct
    {
        // The amount usually follows from the level, but ability 52 takes it from the second
        // value: level 3 and second 7 give 7. The sign alone does not mark a flaw: -100 for
        // ability 34 is a gain of description level 4, while -50 for 35 is a flaw, -1. An amount
        // of 0 gives description level 0.
        int32_t id, level, second, amount, descriptionLevel;
    } cases[] = {
        {39, 3, 0, 1, 1},   {39, 4, 0, 2, 3},   {43, 5, 0, 100, 4}, {43, 6, 0, -50, -1}, {34, 5, 0, -100, 4},
        {38, 4, 0, -33, 3},  {52, 3, 7, 7, 4},   {55, 0, 0, 0, 0},   {56, 0, 0, 0, 0},    {57, 0, 0, 0, 0},
        {61, 0, 0, 0, 0},   {62, 0, 0, 0, 0},   {55, 30, 0, 30, 4}, {62, 3, 0, 3, 3},    {90, 2, 0, 2, 4},
        {63, 130, 0, 130, 3}, {35, 6, 0, -50, -1},
    };
    for (const auto& c : cases)
    {
        int32_t v[kAbilityKeywordCount];
        // The conversion must run first, because the description level is worked out from the
        // array it fills. Slot 0 holds the amount, 35 the ability ID and 38 the description level.
        ConvertAbilityParameters(c.id, -1, c.level, c.second, v);
        EXPECT_EQ(v[0], c.amount) << c.id << " level " << c.level;
        EXPECT_EQ(GetAbilityDescriptionLevel(v), c.descriptionLevel) << c.id << " level " << c.level;
        EXPECT_EQ(v[38], c.descriptionLevel);
        EXPECT_EQ(v[35], c.id);
    }
}

TEST_F(VassalTest, DiplomaticBonus)
{
    const struct
    {
        int32_t bonus;
        // A gain is scaled by 1 + bonus / 100 and a loss by 1 - bonus / 100. With bonus 50, 10
        // becomes 15 and -10 becomes -5. Beyond 100 the sign turns: with 150, -10 becomes 5, and
        // the result is false.
        float change, result;
        bool ok;
    } cases[] = {{50, 10, 15, true}, {50, -10, -5, true}, {0, 10, 10, true}, {0, -7, -7, true},
                 {-50, -10, -15, true}, {-50, 10, 5, true}, {150, -10, 5, false}, {-150, 10, -5, false}};
    for (const auto& c : cases)
    {
        // The function changes its argument in place, so it works on a copy of the case.
        float change = c.change;
        EXPECT_EQ(ApplyDiplomaticBonus(c.bonus, change), c.ok) << c.bonus << " " << c.change;
        EXPECT_FLOAT_EQ(change, c.result);
    }
    AddHouses(1);
    float change = 10.0f;
    EXPECT_TRUE(ApplyDiplomaticAbility(0, 2, change));
    // A house whose vassals bring no such ability leaves the change as it was, and the call still
    // succeeds.
    EXPECT_FLOAT_EQ(change, 10.0f);
}

TEST_F(VassalTest, PoliticalRatingGainLossEveryMinute)
{
    cPlayer* house = AddHouses(1);
    cVassal* v = TableVassal(1, VASSAL_KNIGHT, POWER_COMMON);
    v->AddAbility(52, 3, 2, 6, -1);
    house->AddVassal2AssignedPool(v);
    cHouseRatings& ratings = *m_Ratings.GetHouseRatings(0);
    // With the rating thresholds at 0.0 every gain raises the level by one.
    for (int32_t tick = 1; tick <= 1800; ++tick)
    {
        // The test moves no clock, so the interval is counted in calls of this update: 900 calls
        // make one period.
        house->UpdateSpecialVassals();
        if (tick == 899)
        {
            // The level must still be 3 one tick before the period ends; the gains come at ticks
            // 900 and 1800, ending at 5.
            EXPECT_EQ(ratings.GetLevel(2), 3);
        }
        if (tick == 900)
        {
            EXPECT_EQ(ratings.GetLevel(2), 4);
        }
    }
    EXPECT_EQ(ratings.GetLevel(2), 5);
    // The ability works on one rating only, so rating 0 keeps both its level and its points.
    EXPECT_EQ(ratings.GetLevel(0), 3);
    EXPECT_FLOAT_EQ(ratings.m_Points[0], 50.0f);
}

TEST_F(VassalTest, RequirementKinds)
{
    cPlayer* house = AddHouses(2);
    house->m_iNationality = 3;
    house->m_iTreasury = 500;
    // The fraction tells rounding from cutting off: kind 26 passes with X 12 and must fail with
    // 13.
    house->m_fFoodSupply = 12.7f;
    house->m_Statistics[0] = 4;
    house->m_Statistics[10] = 2;
    for (int32_t i = 11; i <= 14; ++i)
        house->m_Statistics[i] = 1;
    house->m_OwnedRegions = {2, 5};
    house->m_OwnedKingdoms = {4};
    cHouseHoldings& h = house->m_Holdings;
    h.m_iRegions = 2;
    h.m_iCastles = 1;
    h.m_iFiefs = 3;
    h.m_iChurches = 1;
    h.m_iTowns = 2;
    h.m_iFarms = 4;
    // Members are counted by order index, and the requirement names the order by text. With 2
    // Templars X 2 passes and X 3 fails, and an unknown order fails even with X 1.
    h.m_Members[10] = 2;  // Templars
    h.m_BuildingLevels[6] = 3;
    // Units are counted by unit type ID. Footmen pass with X 40 and fail with 41.
    h.m_Units[gGame.m_pUnitTypes->FindUnitType("Footmen")->m_iID] = 40;
    cHouseRatings& r = *m_Ratings.GetHouseRatings(0);
    r.m_Levels[0] = 1;  // chivalry
    r.m_Levels[1] = 4;  // christianity
    r.m_Levels[2] = 2;  // honor
    cVassal* assigned = TableVassal(30, VASSAL_KNIGHT, POWER_COMMON);
    house->AddVassal2AssignedPool(assigned);
    // Kind 35 takes the vassal's ID as X and the parcel as Y: 30 with 12 passes, 30 with 11 fails,
    // and so does the dead vassal 31.
    assigned->m_iAssignedParcel = 12;
    cVassal* dead = TableVassal(31, VASSAL_SERF, POWER_COMMON);
    m_Vassals->KillVassal(dead);
    // At 900 ticks a minute this is two minutes, so kind 29 passes with X 2 and fails with X 3.
    gGame.m_Clock.m_iTickCount = 1800;

    const struct
    {
        // Many kinds appear twice, on both sides of their limit, so an off-by-one in the
        // comparison shows. The kinds 37 and -1 do not exist and must fail, not pass by default.
        int32_t kind, x, y;
        const char16_t* text;
        bool pass;
    } cases[] = {
        {0, 3, 0, nullptr, true},    {1, 3, 0, nullptr, false},   {2, 3, 0, nullptr, true},   {0, 4, 0, nullptr, false},
        {1, 4, 0, nullptr, true},    {3, 5, 0, nullptr, true},    {4, 5, 0, nullptr, false},  {5, 5, 0, nullptr, true},
        {6, 2, 0, nullptr, true},    {7, 2, 0, nullptr, false},   {8, 3, 0, nullptr, false},  {9, 3, 0, nullptr, true},
        {9, 4, 0, nullptr, false},   {10, 1, 0, nullptr, true},   {11, 2, 0, nullptr, false}, {12, 1, 0, nullptr, true},
        {13, 1, 0, nullptr, true},   {14, 2, 0, nullptr, true},   {14, 3, 0, nullptr, false}, {15, 1, 0, nullptr, true},
        {16, 4, 0, nullptr, false},  {17, 1, 0, nullptr, true},   {18, 2, 0, nullptr, true},  {19, 5, 0, nullptr, false},
        {20, 1, 0, nullptr, true},   {20, 2, 0, nullptr, false},  {21, 2, 0, u"templar", true}, {21, 3, 0, u"Templar", false},
        {21, 1, 0, u"Nobody", false}, {22, 4, 0, nullptr, true},  {23, 3, 0, nullptr, false}, {24, 500, 0, nullptr, true},
        {24, 501, 0, nullptr, false}, {25, 6, 3, nullptr, true},  {25, 6, 4, nullptr, false}, {26, 12, 0, nullptr, true},
        {26, 13, 0, nullptr, false}, {27, 40, 0, u"Footmen", true}, {27, 41, 0, u"Footmen", false},
        {27, 1, 0, u"Dragoons", false}, {28, 3, 0, nullptr, true}, {28, 0, 0, nullptr, false}, {29, 2, 0, nullptr, true},
        {29, 3, 0, nullptr, false},  {30, 0, 0, nullptr, true},   {30, 1, 0, nullptr, false}, {34, 12, 0, nullptr, false},
        {35, 30, 12, nullptr, true}, {35, 30, 11, nullptr, false}, {35, 31, 12, nullptr, false}, {36, 31, 0, nullptr, true},
        {36, 30, 0, nullptr, false}, {37, 0, 0, nullptr, false},  {-1, 0, 0, nullptr, false},
    };
    for (const auto& c : cases)
    {
        cVassalRequirement req;
        req.Set(c.kind, c.x, c.y, c.text);
        EXPECT_EQ(req.Test(*house), c.pass) << "kind " << c.kind << " X " << c.x << " Y " << c.y;
    }
}

TEST_F(VassalTest, SurviveXTimeFromTick1800)
{
    AddHouses(1);
    cVassalRequirement req;
    req.Set(29, 2, 0, nullptr);
    // Two minutes are 2 * 900 = 1800 ticks; one tick less is not enough.
    gGame.m_Clock.m_iTickCount = 1799;
    EXPECT_FALSE(req.Test(*gGame.GetPlayer(0)));
    gGame.m_Clock.m_iTickCount = 1800;
    EXPECT_TRUE(req.Test(*gGame.GetPlayer(0)));
}

TEST_F(VassalTest, AnUnknownUnitTypeFailsUntilTheNextGame)
{
    AddHouses(1);
    cVassal* v = TableVassal(3, VASSAL_KNIGHT, POWER_COMMON);
    // With X 0 a house that owns none would pass, so only the unknown unit type can make this
    // fail.
    AddRequirement(v, 27, 0, 0, u"Dragoons");
    cPlayer& house = *gGame.GetPlayer(0);
    EXPECT_FALSE(v->MeetsAllRequirements(house, false));
    // The value -2 records a failed lookup. It is kept with the requirement, so later checks do
    // not search the unit types again.
    EXPECT_EQ(v->m_Requirements[0].m_iResolved, -2);
    // The unit type appears; the failed resolution holds until the resolved indexes are cleared.
    const std::string more = "Dragoons\r\n";
    gGame.m_pUnitTypes->LoadText(reinterpret_cast<const uint8_t*>(more.data()), more.size());
    EXPECT_FALSE(v->MeetsAllRequirements(house, false));
    // Clearing makes the next check look the name up again. It now finds Dragoons, and the house's
    // 0 units satisfy X 0.
    m_Vassals->GetDB().ClearAllResolvedRequirements();
    EXPECT_TRUE(v->MeetsAllRequirements(house, false));
}
}  // namespace
