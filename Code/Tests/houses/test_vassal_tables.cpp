// The vassal table, the name tables and the naming rule.
#include <string>

#include "VassalFixture.h"

namespace
{
// The byte length goes along with the pointer, so the table text needs no terminator; LoadText
// gets the characters as if they came from a file.
void LoadTable(cTabDelimitedFile& table, const std::string& text)
{
    table.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// One house of nationality 0 meets a table of three names. Assign takes a name by putting a vassal
// who bears it into the house's assigned pool, and Pick then asks the database for a name. The
// choice made comes back through the global g_VassalNaming, which the tests read, preset or clear.
class NamingTest : public VassalTest
{
protected:
    void SetUp() override
    {
        VassalTest::SetUp();
        m_pHouse = AddHouses(1);
        m_pHouse->m_iNationality = 0;
        // The rows get the indexes 0, 1 and 2, which m_iNameIndex refers to; the table number
        // matches the house's nationality.
        LoadTable(m_Vassals->GetDB().GetNameTable(0), "A\r\nB\r\nC\r\n");
    }
    void Assign(const char16_t* name)
    {
        // Each call uses a fresh ID from 100 on, so one name can be given to several vassals.
        cVassal* v = TableVassal(m_iNextID++, VASSAL_KNIGHT, POWER_COMMON, name);
        m_pHouse->AddVassal2AssignedPool(v);
    }
    std::u16string Pick()
    {
        const char16_t* name = m_Vassals->GetDB().GetNameForHouse(0);
        // Building a std::u16string from a null pointer is undefined, so a refused name becomes a
        // text that can be compared.
        return name ? name : u"(none)";
    }
    cPlayer* m_pHouse = nullptr;
    int32_t m_iNextID = 100;
};

TEST_F(NamingTest, TheFirstFreeName)
{
    Assign(u"A");
    Assign(u"B");
    EXPECT_EQ(Pick(), u"C");
    EXPECT_EQ(g_VassalNaming.m_iNameIndex, 2);
    // An ordinal of -1 means the bare name, with no numeral after it.
    EXPECT_EQ(g_VassalNaming.m_iOrdinal, -1);
}

TEST_F(NamingTest, EveryNameTakenGivesAnOrdinal)
{
    for (const char16_t* n : {u"A", u"B", u"C"})
        Assign(n);
    const std::u16string name = Pick();
    // With no free name left the table is drawn from at random, so each of the three results is
    // accepted.
    EXPECT_TRUE(name == u"A I" || name == u"B I" || name == u"C I") << std::string(name.begin(), name.end());
    // The numeral follows the number of bearers in the pool: one bearer gives I, and A with two
    // bearers gives II below.
    EXPECT_EQ(g_VassalNaming.m_iOrdinal, 1);
    // A taken twice: a draw of A gives "A II".
    Assign(u"A");
    bool sawA = false;
    for (int32_t i = 0; i < 50 && !sawA; ++i)
    {
        // Pick leaves its choice in this global, and a choice found there is repeated, so without
        // the reset the loop would see the same name each time.
        g_VassalNaming = {};
        const std::u16string again = Pick();
        if (g_VassalNaming.m_iNameIndex == 0)
        {
            EXPECT_EQ(again, u"A II");
            sawA = true;
        }
    }
    EXPECT_TRUE(sawA);
}

TEST_F(NamingTest, AClientRepeatsTheServersChoice)
{
    // A preset index must be used without a random draw, even when it is refused; an extra draw
    // would put a client's generator out of step with the server's.
    const int32_t state = g_randomGenerator.GetState();
    // Index 1 is B and ordinal 3 is III, although no vassal bears B here: a preset choice is not
    // checked against the pool.
    g_VassalNaming = {0, 1, 3};
    EXPECT_EQ(Pick(), u"B III");
    g_VassalNaming = {0, 2, -1};
    EXPECT_EQ(Pick(), u"C");
    g_VassalNaming = {0, 7, -1};  // an index the table does not have
    EXPECT_EQ(Pick(), u"(none)");
    EXPECT_EQ(g_randomGenerator.GetState(), state);
}

TEST_F(NamingTest, NewVassalsOfAHouseAreNamedFromItsTable)
{
    // Index -1 leaves the choice open, so the creation below looks for the first free name itself.
    g_VassalNaming = {0, -1, -1};
    cVassal* v = m_Vassals->InGameCreateVassal(VASSAL_SERF, POWER_LESSER, nullptr, 30, 10);
    EXPECT_EQ(std::u16string(v->GetName()), u"A");
    // An empty table is never drawn from: the counter names the vassal.
    m_pHouse->m_iNationality = 1;
    g_VassalNaming = {0, -1, -1};
    cVassal* counted = m_Vassals->InGameCreateVassal(VASSAL_SERF, POWER_LESSER, nullptr, 30, 10);
    ASSERT_NE(counted->GetName(), nullptr);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the rest of the text is left open.
    EXPECT_EQ(std::u16string(counted->GetName()).rfind(u"T_Serf_Amount", 0), 0u);
    // A nationality outside 0..7 (none, -1, or a damaged value) counts as 0.
    for (int32_t nationality : {8, -1, 1000})
    {
        m_pHouse->m_iNationality = nationality;
        g_VassalNaming = {0, -1, -1};
        cVassal* named = m_Vassals->InGameCreateVassal(VASSAL_SERF, POWER_LESSER, nullptr, 30, 10);
        ASSERT_NE(named->GetName(), nullptr) << nationality;
        // A is free again each time because the vassals created here were never added to the
        // assigned pool.
        EXPECT_EQ(std::u16string(named->GetName()), u"A") << nationality;
    }
    // The global outlives the fixture, so a choice left here would reach later tests.
    g_VassalNaming = {};
}

TEST(RomanNumerals, Values)
{
    const struct
    {
        int32_t n;
        // Zero and negative numbers give an empty text. 1999 covers the subtractive pairs: M 1000,
        // CM 900, XC 90, IX 9.
        const char16_t* text;
    } cases[] = {{0, u""}, {-3, u""}, {1, u"I"}, {4, u"IV"}, {9, u"IX"}, {14, u"XIV"}, {1999, u"MCMXCIX"}};
    for (const auto& c : cases)
        EXPECT_EQ(ToRomanNumeral(c.n), c.text) << c.n;
}

TEST_F(VassalTest, VassalTableRows)
{
    cVassalDB& db = m_Vassals->GetDB();
    LoadTable(db,
              "; comment\r\n"
              "7\tOsric\tFrench\tKnight\tkingdom\tCommon Knight\tFootmen\tTemplar\t12\t190\t15\t40\t"
              "(CATAPULT_UNIT,2,0,3)\t(GARRISON_CATAPULT_UNIT,1,0,3)\t(NoSuchAbility,1,0,3)\t(RecruitmentCosts,2,0,6)\t"
              "\t\t\t\t(HonorMore,3,0)\t(PossessXUnitsOfTypeY,20,0,Footmen)\t(Nothing,1,1)\r\n"
              "8\tBad\tEnglish\tSerf\tEmperor\t\t\t\t3\r\n"
              "9\tPlain\tMartian\tWizard\tlesser\r\n"
              "7\tTwice\tEnglish\tSerf\tCommon\r\n");
    cVassal* v = db.Find(7);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::u16string(v->GetName()), u"Osric");
    EXPECT_EQ(v->m_iNationality, 3);
    EXPECT_EQ(v->m_iType, VASSAL_KNIGHT);
    EXPECT_EQ(v->m_iPowerLevel, POWER_KINGDOM);
    EXPECT_EQ(v->m_iOrder, 10);
    EXPECT_EQ(v->m_uPortrait, 12);
    EXPECT_EQ(v->m_iWeight, 190);
    EXPECT_EQ(v->m_iBaseMen, 15);
    EXPECT_EQ(v->m_iFullMen, 40);
    // The column order is the reverse of what one may expect: the seventh cell, Footmen, is the
    // first troop type and the sixth, Common Knight, the second.
    EXPECT_STREQ(v->GetTroopTypeName(), "Footmen");
    EXPECT_STREQ(v->GetSecondTroopTypeName(), "Common Knight");
    EXPECT_EQ(v->m_iFlags, 0);
    // Four ability cells leave two entries. The GARRISON_CATAPULT_UNIT and NoSuchAbility cells are
    // dropped and leave no gap, so RecruitmentCosts, the fourth cell, lands at index 1.
    ASSERT_EQ(v->m_Abilities.size(), 2u);
    EXPECT_EQ(v->m_Abilities[0].m_iID, 5);
    EXPECT_EQ(v->m_Abilities[0].m_iUnitType, gGame.m_pUnitTypes->FindUnitType("CATAPULT_UNIT")->m_iID);
    EXPECT_EQ(v->m_Abilities[0].m_iLevel, 2);
    EXPECT_EQ(v->m_Abilities[0].m_iScope, 3);
    EXPECT_EQ(v->m_Abilities[1].m_iID, 35);
    EXPECT_EQ(v->m_Abilities[1].m_iUnitType, -1);
    ASSERT_EQ(v->m_Requirements.size(), 2u);
    EXPECT_EQ(v->m_Requirements[0].m_iKind, 0);
    EXPECT_EQ(v->m_Requirements[0].m_iX, 3);
    EXPECT_EQ(v->m_Requirements[1].m_iKind, 27);
    EXPECT_EQ(v->m_Requirements[1].m_iX, 20);
    EXPECT_EQ(v->m_Requirements[1].m_Text, u"Footmen");
    EXPECT_EQ(db.Find(8), nullptr);  // an unknown power level word refuses the row
    cVassal* plain = db.Find(9);
    ASSERT_NE(plain, nullptr);
    // Unlike an unknown power level, an unknown nationality or type word keeps the row and is
    // stored as -1. The cells missing from this short row are no error either.
    EXPECT_EQ(plain->m_iNationality, -1);
    EXPECT_EQ(plain->m_iType, -1);
    EXPECT_EQ(plain->GetWorth(), 100);
    EXPECT_EQ(std::u16string(GetVassalTypeKey(plain->m_iType)), u"T_Space");
    EXPECT_EQ(std::u16string(db.Find(7)->GetName()), u"Osric");  // a second row of an ID is refused
    // One above the highest ID loaded, 9, so new vassals do not collide with table rows.
    EXPECT_EQ(db.m_iNextVassalID, 10);
}

TEST_F(VassalTest, LookupTables)
{
    cVassalDB& db = m_Vassals->GetDB();
    EXPECT_EQ(db.FindAbilityID("castleconstructioncost"), 34);
    EXPECT_EQ(db.FindAbilityID("ImprovedSiegeEngines"), 90);
    EXPECT_EQ(db.FindAbilityID("Unknown"), -1);
    EXPECT_EQ(db.FindRequirementKind("DeathOfVassalX"), 36);
    EXPECT_EQ(db.FindOrderIndex("marshall"), 19);
    EXPECT_EQ(db.FindType("SiegeEngineer"), 5);
    EXPECT_EQ(db.FindNationality("Italian"), 7);
    EXPECT_EQ(FindOrderIndex("Dominicans"), 16);
}

TEST_F(VassalTest, BundledTablesLoad)
{
    const std::string data = std::string(GAME_SOURCE_DIR) + "/Data/";
    auto read = [&](cTabDelimitedFile& table, const std::string& file) {
        std::ifstream in(data + file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened also reads as empty and is caught here. The assertion only
        // leaves the lambda, so the test goes on after it.
        ASSERT_FALSE(text.empty()) << file;
        LoadTable(table, text);
    };
    cUnitTypeDatabase types;
    read(types, "Graphics/Unittypes.txt");
    EXPECT_GE(types.GetCount(), 22);
    for (const char* name : {"Peasants", "Common Knight", "Knight", "MountedKnight", "CATAPULT_UNIT",
                             "BATTERING_RAM_UNIT", "Welsh Longbowmen", "Kingdom Mounted Knight"})
    {
        const cUnitType* t = types.FindUnitType(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_GT(t->m_Stats.m_fNormalStrength, 0.0f) << name;
        EXPECT_GT(t->m_Stats.m_fSiegeStrength, 0.0f) << name;
        EXPECT_NE(t->m_Stats.m_iBasicType, BASIC_NONE) << name;
    }
    // Vassal rows refer to unit types by name and keep their IDs, so the bundled types must be in
    // place before Vassals.txt is read.
    gGame.m_pUnitTypes = std::make_unique<cUnitTypeDatabase>();
    read(*gGame.m_pUnitTypes, "Graphics/Unittypes.txt");
    cVassalDB& db = m_Vassals->GetDB();
    read(db, "Graphics/Vassals.txt");
    EXPECT_GE(db.GetCount(), 13);
    int32_t siege = 0;
    db.ForEachVassal([&](cVassal& v) {
        EXPECT_NE(v.m_iType, -1);
        EXPECT_NE(v.m_iNationality, -1);
        // Fails only for a knight whose troop type was not found; other types may have none.
        EXPECT_NE(v.m_iTroopUnitType == -1 && v.m_iType == VASSAL_KNIGHT, true);
        for (const cVassalAbility& a : v.m_Abilities)
            siege += GetAbilityType(a.m_iID) == ABILITY_SIEGE_TRAIN && a.m_iUnitType != -1;
    });
    EXPECT_EQ(siege, 1);
    const struct
    {
        const char* file;
        int32_t names;
    } names[] = {{"Graphics/EnglishNames.txt", 40}, {"Graphics/ScottishNames.txt", 20}, {"Graphics/IrishNames.txt", 20},
                 {"Graphics/FrenchNames.txt", 20},  {"Graphics/FlemishNames.txt", 20},  {"Graphics/SwissNames.txt", 20},
                 {"Graphics/TeutonicNames.txt", 20}, {"Graphics/ItalianNames.txt", 20}};
    for (int32_t n = 0; n < kNationalityCount; ++n)
    {
        // Nine characters are the folder name and one separator, so only the file names are
        // compared, whichever separator is used.
        EXPECT_EQ(std::string(kVassalNameFiles[n]).substr(9), std::string(names[n].file).substr(9));
        read(db.GetNameTable(n), names[n].file);
        EXPECT_EQ(db.GetNameTable(n).GetCount(), names[n].names) << names[n].file;
    }
}
}  // namespace
