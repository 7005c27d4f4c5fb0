// The companies of a battle scenario: the BATTLE_COMPANY rows as the scenario
// reader hands them over, the bounds a row must keep, what a leading vassal
// brings, and the companies and client records the battle start makes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ShownClientBattle.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "core/cVector2f.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioLoad.h"
#include "shell/util_Game.h"

namespace
{
// Text goes through the scenario reader into the one shared company manager, whose records are
// then compared cell by cell or turned into server companies and client records. The manager, the
// unit type table and the vassal system are globals, so the fixture puts its own types and two
// made-up vassals in place before a test and puts the old ones back after it. The tests address
// records by index, so the list has to be empty before each read.
constexpr int32_t kVassal = 7, kFastVassal = 8;

// Holds the test's own vassal system and whatever the globals pointed to before, for as long as
// one test runs.
class BattleScenarioCompanies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildAtanTable();
        auto types = std::make_unique<cUnitTypeDatabase>();
        // Tab-separated rows ending in CRLF, with the unit's name first and its class last.
        // Knights and Knight are two different types: the first is a soldier type, the second
        // leads companies on foot. MountedKnight is there because a cavalry company is expected to
        // get it as its leader.
        const std::string table = "Footmen\tm.gr2\tt.dds\ti.tga\tLightInfantry\r\n"
                                  "Knights\tm.gr2\tt.dds\ti.tga\tHeavyCavalry\r\n"
                                  "Knight\tm.gr2\tt.dds\ti.tga\tHeavyInfantry\r\n"
                                  "MountedKnight\tm.gr2\tt.dds\ti.tga\tHeavyCavalry\r\n"
                                  "Spearmen\tm.gr2\tt.dds\ti.tga\tHeavyInfantry\r\n";
        ASSERT_TRUE(types->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
        // After the swap the local pointer holds the former table, which the next line parks in
        // the fixture. The global owns the test's table from here until TearDown.
        std::swap(gGame.m_pUnitTypes, types);
        m_pSavedTypes = std::move(types);

        m_pSavedVassals = g_pVassalSystem;
        // The global now points into the fixture itself, so TearDown must set it back before the
        // fixture is destroyed.
        g_pVassalSystem = &m_Vassals;
        // Vassal 7 leads spearmen with a foot knight; his speed of 150 % and
        // his negative siege upgrade are held within bounds.
        AddVassal(kVassal, "Spearmen", "Knight", {{55, 3}, {56, 2}, {57, 4}, {61, 150}, {62, 1}, {90, -2}, {55, 9}});
        // The speed of -90 lies below the lower bound and the siege upgrade of 3 above 0. Having
        // no ability 55, this vassal also shows that a missing ability gives a bonus of 0.
        AddVassal(kFastVassal, "Footmen", "Knight", {{61, -90}, {90, 3}});
        GetBattleScenarioCompanyManager().ClearList();
    }
    void TearDown() override
    {
        GetBattleScenarioCompanyManager().DeleteRecords();
        g_pVassalSystem = m_pSavedVassals;
        // Moving the saved table back destroys the test's table, so no pointer to one of its unit
        // types may be used after this.
        gGame.m_pUnitTypes = std::move(m_pSavedTypes);
    }

    // The second troop type is the one that leads the vassal's company; the first gives its
    // soldiers. Each pair is an ability code and its value.
    void AddVassal(int32_t id, const char* troops, const char* second,
                   std::initializer_list<std::pair<int32_t, int32_t>> abilities)
    {
        auto v = std::make_unique<cVassal>();
        v->m_iVassalID = id;
        v->SetTroopType(troops);
        v->SetSecondTroopType(second);
        // The abilities go in as listed, and that order matters: vassal 7 has code 55 twice, with
        // 3 and then 9, and the first is to count.
        for (const auto& [ability, value] : abilities)
            v->AddAbility(ability, value, 0, 3, -1);
        m_Vassals.GetDB().AddVassal(std::move(v));
    }

    // Reads the text as a scenario file's; answers the error flag.
    static bool Read(const std::string& text)
    {
        cScenarioLoad load;
        load.ReadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // The flag is a global that speaks for the latest read only, so it has to be taken before
        // another text is read.
        return gbScenarioInvalid != 0;
    }
    static cBattleScenarioCompanyManager& Companies() { return GetBattleScenarioCompanyManager(); }
    // Gives the expected angle for a direction in world axes. The compass is turned an eighth
    // against them: NE is (1, 0) and E is (1, 1), so N lies along (1, -1).
    static cFixed Facing(float x, float y) { return cVector2f(x, y).Angle(); }

    cVassalSystem m_Vassals;
    cVassalSystem* m_pSavedVassals = nullptr;
    std::unique_ptr<cUnitTypeDatabase> m_pSavedTypes;
};

TEST_F(BattleScenarioCompanies, ARowBecomesARecord)
{
    // The rows touch both ends of the bounds: 1 and 200 soldiers, players 0 and 15. Facing words
    // and type names match in either case, though the record keeps the row's spelling, as with
    // "knights". A word that is no direction, "upwind", is no error and gives N. A number in the
    // type cell names a vassal: 7 brings Spearmen led by a Knight, while a plain type leaves the
    // vassal at -1.
    struct
    {
        const char* row;
        int32_t count, player;
        float x, y;
        cFixed facing;
        const char* soldiers;
        const char* leader;
        int32_t vassal;
    } cases[] = {
        {"20\t0\t10\t12\tne\tFootmen", 20, 0, 10, 12, Facing(1, 0), "Footmen", "Knight", -1},
        {"5\t1\t300\t40\tS\tknights", 5, 1, 300, 40, Facing(-1, 1), "knights", "MountedKnight", -1},
        {"200\t15\t0\t0\tsW\tSpearmen", 200, 15, 0, 0, Facing(-1, 0), "Spearmen", "Knight", -1},
        {"1\t3\t6\t7\tupwind\tFootmen", 1, 3, 6, 7, Facing(1, -1), "Footmen", "Knight", -1},
        {"12\t2\t8\t9\tNW\t7", 12, 2, 8, 9, Facing(0, -1), "Spearmen", "Knight", kVassal},
    };
    for (const auto& c : cases)
    {
        Companies().ClearList();
        EXPECT_FALSE(Read(std::string("BATTLE_SCENARIO\r\nBATTLE_COMPANY\t") + c.row + "\r\n")) << c.row;
        // A fatal check, because the next line dereferences record 0.
        ASSERT_EQ(Companies().GetCount(), 1) << c.row;
        const cBattleScenarioCompany& r = *Companies().GetRecord(0);
        EXPECT_EQ(r.m_iSoldierCount, c.count) << c.row;
        EXPECT_EQ(r.m_iPlayerID, c.player) << c.row;
        EXPECT_EQ(r.m_fX, c.x) << c.row;
        EXPECT_EQ(r.m_fY, c.y) << c.row;
        EXPECT_EQ(r.m_Facing, c.facing) << c.row;
        EXPECT_EQ(r.m_SoldierType, c.soldiers) << c.row;
        EXPECT_EQ(r.m_LeaderType, c.leader) << c.row;
        EXPECT_EQ(r.m_iVassalID, c.vassal) << c.row;
    }
    // The eight words stand for eight different directions.
    std::set<int32_t> facings;
    for (const char* word : {"N", "E", "S", "W", "NE", "SE", "SW", "NW"})
    {
        cFixed f;
        EXPECT_TRUE(cBattleScenarioCompanyManager::FacingOfWord(word, f)) << word;
        // Two words with the same angle would fall together in the set and leave fewer than eight
        // entries.
        facings.insert(f.raw);
    }
    EXPECT_EQ(facings.size(), 8u);
}

TEST_F(BattleScenarioCompanies, ABadRowIsRefusedWithTheErrorFlag)
{
    // Two kinds of failure raise the flag. A cell out of bounds, unreadable or missing leaves no
    // record: 0 and 201 lie just outside 1 to 200, and -1 and 16 just outside 0 to 15. A
    // well-formed row whose vassal or type is unknown still leaves one. A good row ahead of a bad
    // one keeps its record.
    struct
    {
        const char* rows;
        int32_t records;
    } cases[] = {
        {"BATTLE_COMPANY\t0\t1\t0\t0\tN\tFootmen\r\n", 0},
        {"BATTLE_COMPANY\t201\t1\t0\t0\tN\tFootmen\r\n", 0},
        {"BATTLE_COMPANY\t5\t16\t0\t0\tN\tFootmen\r\n", 0},
        {"BATTLE_COMPANY\t5\t-1\t0\t0\tN\tFootmen\r\n", 0},
        {"BATTLE_COMPANY\tmany\t1\t0\t0\tN\tFootmen\r\n", 0},
        {"BATTLE_COMPANY\t5\t1\t0\t0\tN\r\n", 0},            // no type
        {"BATTLE_COMPANY\t5\t1\t\t0\tN\tFootmen\r\n", 0},    // an empty cell
        {"BATTLE_COMPANY\t5\t1\t0\t0\tN", 0},                // the file ends in the row
        {"BATTLE_COMPANY\t5\t1\t0\t0\tN\tFootmen\r\nBATTLE_COMPANY\t5\r\n", 1},
        // An unknown vassal keeps its record with empty names.
        {"BATTLE_COMPANY\t5\t1\t0\t0\tN\t99\r\n", 1},
        {"BATTLE_COMPANY\t5\t1\t0\t0\tN\tNoSuchType\r\n", 1},
    };
    for (const auto& c : cases)
    {
        Companies().ClearList();
        EXPECT_TRUE(Read(c.rows)) << c.rows;
        EXPECT_EQ(Companies().GetCount(), c.records) << c.rows;
    }
    // The list is cleared at the start of a pass, not at its end, so this is the record of the
    // last case, NoSuchType. Another row put after it would change what is checked here.
    const cBattleScenarioCompany& unknown = *Companies().GetRecord(0);
    EXPECT_TRUE(unknown.m_SoldierType.empty());
    EXPECT_TRUE(unknown.m_LeaderType.empty());
    // A good file after a bad one reads clean: the reader clears the flag.
    Companies().ClearList();
    // Cells after the type do no harm, even an empty one, whereas an empty cell among the first
    // six refuses the row.
    EXPECT_FALSE(Read("BATTLE_COMPANY\t5\t1\t0\t0\tN\tFootmen\t\textra\r\n"));
    EXPECT_EQ(Companies().GetCount(), 1);
}

TEST_F(BattleScenarioCompanies, AVassalsAbilitiesAdjustHisCompany)
{
    const cUnitStatsAdjustment a = cBattleScenarioCompanyManager::GetVassalAdjustment(kVassal);
    EXPECT_EQ(a.m_iMeleeAttackBonus, 3) << "the first ability of the code counts";
    EXPECT_EQ(a.m_iRangedAttackBonus, 2);
    EXPECT_EQ(a.m_iDefenseBonus, 4);
    EXPECT_EQ(a.m_iSpeedPercent, 100) << "150 % counts as 100";
    EXPECT_EQ(a.m_iLevelBonus, 1);
    EXPECT_EQ(a.m_iSiegeUpgrade, 0) << "only an upgrade above 0 counts";
    const cUnitStatsAdjustment fast = cBattleScenarioCompanyManager::GetVassalAdjustment(kFastVassal);
    // The speed is held between -75 and 100, so -90 becomes -75.
    EXPECT_EQ(fast.m_iSpeedPercent, -75);
    EXPECT_EQ(fast.m_iSiegeUpgrade, 3);
    EXPECT_EQ(fast.m_iMeleeAttackBonus, 0);
    // No vassal 99 was added, and the answer is an adjustment of zeros.
    const cUnitStatsAdjustment none = cBattleScenarioCompanyManager::GetVassalAdjustment(99);
    EXPECT_EQ(none.m_iSpeedPercent, 0);
    EXPECT_EQ(none.m_iDefenseBonus, 0);
}

TEST_F(BattleScenarioCompanies, TheBattleStartMakesACompanyAndItsClientRecordPerRecord)
{
    // The read is expected to raise the flag, because the second row names the unknown vassal 99.
    // Its record stays in the list and must be passed over at the battle start.
    ASSERT_TRUE(Read("BATTLE_COMPANY\t20\t0\t100\t120\tE\tFootmen\r\n"
                     "BATTLE_COMPANY\t6\t1\t400\t420\tW\t99\r\n"
                     "BATTLE_COMPANY\t10\t1\t500\t520\tW\tknights\r\n"
                     "BATTLE_COMPANY\t9\t1\t600\t620\tS\t7\r\n"));
    ASSERT_EQ(Companies().GetCount(), 4);

    ShownClientBattle shown;

    cServerBattle battle(0, 0, 0, 0, 0);
    std::vector<cServerBattleCompany*> made;
    // The null of a refused record is kept too, so made[i] belongs to record i.
    for (int32_t i = 0; i < Companies().GetCount(); ++i)
        made.push_back(Companies().AddCompanyToCombat(i, battle));
    // Four records have the indices 0 to 3; index 4 gives null.
    EXPECT_EQ(Companies().AddCompanyToCombat(4, battle), nullptr);
    ASSERT_NE(made[0], nullptr);
    EXPECT_EQ(made[1], nullptr) << "the unknown vassal's record makes no company";
    ASSERT_NE(made[2], nullptr);
    ASSERT_NE(made[3], nullptr);
    EXPECT_EQ(battle.GetCompanies().size(), 3u);

    EXPECT_EQ(made[0]->m_iPlayerID, 0);
    EXPECT_EQ(made[0]->m_iUnitCount, 21) << "20 footmen and their knight";
    EXPECT_NE(made[0]->m_pKnight, nullptr);
    EXPECT_FLOAT_EQ(made[0]->m_Position[0], 100.0f) << "world units, kept 100 inside the field";
    EXPECT_FLOAT_EQ(made[0]->m_Position[1], 120.0f);
    EXPECT_EQ(made[0]->m_pUnitType, gGame.m_pUnitTypes->FindUnitType("Footmen"));
    EXPECT_EQ(made[0]->m_pKnightUnitType, gGame.m_pUnitTypes->FindUnitType("Knight"));
    EXPECT_EQ(made[2]->m_pKnightUnitType, gGame.m_pUnitTypes->FindUnitType("MountedKnight"));
    EXPECT_EQ(made[3]->m_pUnitType, gGame.m_pUnitTypes->FindUnitType("Spearmen"));
    int32_t vassal = 0, unitType = 0;
    bool knightsOwn = false;
    made[3]->GetOrigin(vassal, unitType, knightsOwn);
    EXPECT_EQ(vassal, kVassal) << "the company keeps its vassal from its creation";
    EXPECT_EQ(made[0]->m_fxFacing, Facing(1, 1)) << "E";

    // The client records, newest first, know their server company and vassal.
    cClientBattle& client = shown.Battle();
    EXPECT_EQ(g_pClientBattle, &client);
    // The refused record leaves no trace on the client side either: four records, three companies.
    ASSERT_EQ(client.m_Companies.size(), 3u);
    EXPECT_EQ(client.m_Companies.front()->m_pServerCompany, made[3]);
    EXPECT_EQ(client.m_Companies.front()->m_iVassalID, kVassal);
    // The client record is looked up by the server company's ID, which both sides share.
    const cClientCompany* first = client.FindCompany(made[0]->m_iCompanyID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_iVassalID, -1);
    EXPECT_EQ(first->GetOwner(), 0);
    EXPECT_EQ(first->GetUnitCount(), 21);
    EXPECT_EQ(first->m_pUnitType, made[0]->m_pUnitType);

}
}  // namespace
