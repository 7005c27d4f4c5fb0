// The unit type table: the 40 columns of a row, the name and ID lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "battle/cServerBattleGameObjectData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/TextUtil.h"

namespace
{
// A tab goes before each cell except the first, so n cells give n - 1 tabs: {"a", "b"} becomes a,
// TAB, b, CR LF. An empty cell still gets its tab, which keeps the cells after it in their
// columns.
std::string Row(const std::vector<std::string>& cells)
{
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i)
        row += (i ? "\t" : "") + cells[i];
    return row + "\r\n";
}

// A failed ASSERT returns from this helper only, and the calling test runs on. It also forces the
// helper to return void, as gtest requires.
void Load(cUnitTypeDatabase& db, const std::string& text)
{
    ASSERT_TRUE(db.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A full row: 40 cells.
std::vector<std::string> FullRow(const std::string& name, const std::string& basic)
{
    // Tests patch cells by index, counted from 0: 7, 8 and 9 are melee, ranged and defense, 15 the
    // range, 16 the projectile speed, 26 the level and 28 to 35 the flags. A cell inserted in the
    // middle would shift all of these.
    return {name,  "m.gr2", "t.dds", "i.tga", basic, "w.gr2", "600", "120", "80", "90", "9", "21", "2.5", "2.5",
            "1.4", "250",   "30",    "0.5",   "90",  "2",     "3",   "4",   "Box", "hedgehog", "Stakes", "Hedgehog",
            "7",   "5.5",   "1",     "0",     "1",   "0",     "1",   "0",   "1",  "1", "s.gr2", "c37", "2.5", "1.75"};
}

TEST(UnitTypes, EveryColumnOfARow)
{
    cUnitTypeDatabase db;
    const auto cells = FullRow("Chevalier", "HeavyCavalry");
    ASSERT_EQ(cells.size(), 40u);
    Load(db, Row(cells));
    // The row says "Chevalier", so this also checks that the lookup ignores case.
    const cUnitType* t = db.FindUnitType("CHEVALIER");
    ASSERT_NE(t, nullptr);
    const cUnitStats& s = t->m_Stats;
    EXPECT_EQ(t->m_Mesh, u"m.gr2");
    EXPECT_EQ(t->m_Texture, u"t.dds");
    EXPECT_EQ(t->m_Icon, u"i.tga");
    EXPECT_EQ(s.m_iBasicType, BASIC_HEAVY_CAVALRY);
    EXPECT_EQ(s.m_bMounted, 1);
    EXPECT_EQ(t->m_BasicTypeText, "HeavyCavalry");
    EXPECT_EQ(t->m_WeaponMesh, u"w.gr2");
    // Strengths are fixed point with 16 fraction bits: the cell "600" is held as 600 * 65536.
    EXPECT_EQ(s.m_HitPoints.raw, 600 << 16);
    EXPECT_EQ(s.m_MeleeAttack.raw, 120 << 16);
    EXPECT_EQ(s.m_RangedAttack.raw, 80 << 16);
    EXPECT_EQ(s.m_Defense.raw, 90 << 16);
    // Speeds in the table are per second, those in the stats per tick, with 15 ticks to a second:
    // 9 becomes 0.6.
    EXPECT_FLOAT_EQ(s.m_fWalkSpeed, 9.0f / 15.0f);
    EXPECT_FLOAT_EQ(s.m_fRunSpeed, 21.0f / 15.0f);
    // The charge distance is derived, not read: ten seconds of running for a mounted type. 15
    // ticks * 10 s * 21 / 15 per tick = 210.
    EXPECT_FLOAT_EQ(s.m_fChargeDistance, 15.0f * 10.0f * 21.0f / 15.0f);
    EXPECT_FLOAT_EQ(t->m_fSortKey, 2.5f);
    EXPECT_EQ(s.m_iMeleeInterval, 38);   // 37.5 ticks rounded
    // The cell holds 1.4 seconds, and 1.4 * 15 gives 21 ticks.
    EXPECT_EQ(s.m_iRangedInterval, 21);
    EXPECT_EQ(s.m_iRange, 250);
    // A projectile speed of 30 per second means 15 / 30 = 0.5 ticks for each unit of distance. The
    // next cell, 0.5 seconds, is added as 0.5 * 15 = 7.5 ticks.
    EXPECT_FLOAT_EQ(s.m_fProjectileTimePerDistance, 0.5f);
    EXPECT_FLOAT_EQ(s.m_fProjectileTimeAdded, 7.5f);
    // The value fits 90 degrees a second with a full turn as 65536: a quarter turn is 16384, and
    // 16384 / 15 ticks is 1092.27, held as 1092.
    EXPECT_EQ(s.m_TurnRate.raw, 1092);
    EXPECT_FLOAT_EQ(s.m_fRadius, 2.0f);
    EXPECT_FLOAT_EQ(s.m_fColumn20, 3.0f);
    EXPECT_FLOAT_EQ(s.m_fColumn21, 4.0f);
    // Four formation cells give three entries. Names match without case, so the second hedgehog is
    // a duplicate and is dropped, and the order is that of first appearance, not of the numbers.
    EXPECT_EQ(t->m_Formations, (std::vector<int32_t>{0, 8, 6}));
    EXPECT_TRUE(t->HasFormation(8));
    EXPECT_FALSE(t->HasFormation(1));
    EXPECT_EQ(s.m_iLevel, 7);
    EXPECT_FLOAT_EQ(s.m_fHeight, 5.5f);
    // The array follows the column order 28 to 35, so index i in the loop below stands for column
    // 28 + i. The members must stay in this order for the failure message to name the right
    // column.
    const uint8_t flags[] = {s.m_bHeavyArmor,    s.m_bArmorPiercing, s.m_bFirstStrike,      s.m_bCounterStrike,
                             s.m_bRangedDefense, s.m_bFlameArrows,   s.m_bMasterpieceArmor, s.m_bMobility};
    const uint8_t expected[] = {1, 0, 1, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(flags[i], expected[i]) << "flag column " << 28 + i;
    EXPECT_EQ(t->m_SecondWeaponMesh, u"s.gr2");
    EXPECT_EQ(t->m_Column37, u"c37");
    EXPECT_FLOAT_EQ(s.m_fSiegeStrength, 2.5f);
    EXPECT_FLOAT_EQ(s.m_fNormalStrength, 1.75f);
}

TEST(UnitTypes, DefaultsAndDerivedValues)
{
    cUnitTypeDatabase db;
    auto engine = FullRow("Ram", "ram");
    // The time per distance is a division by this cell, so zero needs its own result: the test
    // expects 0 and no infinity.
    engine[16] = "0";  // projectile speed 0
    auto foot = FullRow("Pikes", "HeavyInfantry");
    // The first row ends after its name, so its other values come from the defaults.
    Load(db, "OnlyName\r\n" + Row(engine) + Row(foot));
    const cUnitType* bare = db.FindUnitType("OnlyName");
    ASSERT_NE(bare, nullptr);
    // A missing basic type is accepted as BASIC_NONE. That differs from an unknown word in the
    // cell, which refuses the whole row.
    EXPECT_EQ(bare->m_Stats.m_iBasicType, BASIC_NONE);
    EXPECT_EQ(bare->m_Stats.m_bMounted, 0);
    EXPECT_EQ(bare->m_Stats.m_HitPoints.raw, 500 << 16);
    EXPECT_EQ(bare->m_Stats.m_iReach, 4);
    EXPECT_FLOAT_EQ(bare->m_Stats.m_fWalkSpeed, 8.0f / 15.0f);
    EXPECT_TRUE(bare->m_Formations.empty());
    const cUnitType* ram = db.FindUnitType("ram");
    // The row gives a run speed of 21, but a ram does not run: the basic type overrides the cell.
    EXPECT_FLOAT_EQ(ram->m_Stats.m_fRunSpeed, 0.0f);
    EXPECT_FLOAT_EQ(ram->m_Stats.m_fProjectileTimePerDistance, 0.0f);
    const cUnitType* pikes = db.FindUnitType("Pikes");
    // A type on foot gets five seconds of running where a mounted one gets ten: 5 * 21 = 105.
    EXPECT_FLOAT_EQ(pikes->m_Stats.m_fChargeDistance, 15.0f * 5.0f * 21.0f / 15.0f);
}

TEST(UnitTypes, DuplicateNamesAndRefusedRows)
{
    cUnitTypeDatabase db;
    auto second = FullRow("Footmen", "LightInfantry");
    auto bad = FullRow("Golems", "Clay");
    // Four rows go in: two named Footmen, one with the unknown basic type "Clay", and a short one.
    // Three types come out.
    Load(db, "Footmen\r\n" + Row(second) + Row(bad) + "Archers\tx\r\n");
    EXPECT_EQ(db.GetCount(), 3);
    const cUnitType* first = db.FindUnitType("footmen");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Stats.m_iBasicType, BASIC_NONE);  // the name keeps the first row
    // The second Footmen row is stored with an ID of its own. The name finds the first row, so the
    // ID is the way to reach this one.
    const cUnitType* other = db.FindUnitTypeByID(first->m_iID + 1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_Stats.m_iBasicType, BASIC_LIGHT_INFANTRY);
    // An unknown basic type refuses the row; the rest of its cells go nowhere.
    EXPECT_EQ(db.FindUnitType("Golems"), nullptr);
    // The refused row still uses up an ID. With the first row at n, Golems leaves n + 2 empty and
    // Archers gets n + 3, so IDs follow row positions and not the count of types.
    EXPECT_EQ(db.FindUnitTypeByID(first->m_iID + 2), nullptr);
    ASSERT_NE(db.FindUnitType("Archers"), nullptr);
    EXPECT_EQ(db.FindUnitType("Archers")->m_iID, first->m_iID + 3);
    EXPECT_EQ(db.FindUnitType(nullptr), nullptr);
    EXPECT_EQ(db.FindUnitType(""), nullptr);
}

TEST(UnitTypes, LongTextsAreCut)
{
    cUnitTypeDatabase db;
    // Name and mesh are both longer than their limits, 255 and 259 characters. The row is kept and
    // the texts are shortened.
    auto cells = FullRow(std::string(300, 'N'), "Missile");
    cells[1] = std::string(400, 'm');
    Load(db, Row(cells));
    ASSERT_EQ(db.GetCount(), 1);
    const cUnitType& t = *db.GetTypes()[0];
    EXPECT_EQ(t.m_Mesh.size(), 259u);
    EXPECT_EQ(t.m_Name.size(), 255u);
    // The lookup has to cut its argument as the loader cut the name. Otherwise 300 characters
    // would be compared with 255 and not match.
    EXPECT_EQ(db.FindUnitType(std::string(300, 'n').c_str()), &t);  // both cut at 255
}

// Drops the fraction bits, so 130.9 reads as 130. Use it where a fraction in the result does not
// matter.
int32_t Whole(cFixed v) { return v.raw >> 16; }

TEST(UnitTypes, AdjustedCopiesOfMenAndEngines)
{
    // Men: melee 100, ranged 50, defense 100, level 5, range 200.
    // Engines: the same values on a catapult.
    cUnitTypeDatabase db;
    auto men = FullRow("Men", "HeavyInfantry");
    auto engine = FullRow("Engine", "Catapult");
    // Both rows get 100 for melee, ranged and defense, so the expected values below can be read as
    // percentages of the type's own.
    for (auto* row : {&men, &engine})
    {
        (*row)[7] = "100";
        (*row)[8] = "100";
        (*row)[9] = "100";
        (*row)[15] = "200";
        (*row)[26] = "5";
    }
    Load(db, Row(men) + Row(engine));
    const cUnitType* m = db.FindUnitType("Men");
    const cUnitType* e = db.FindUnitType("Engine");
    // The case table copies both pointers and the loop dereferences them, so a failed lookup has
    // to end the test here.
    ASSERT_TRUE(m && e);
    struct Case
    {
        // The adjustment is filled by position, in the order given beside it. Reordering the
        // members of cUnitStatsAdjustment would change what each case tests.
        const cUnitType* type;
        cUnitStatsAdjustment adjustment;  // melee, ranged, defense, siege upgrade, speed %, level
        int32_t melee, ranged, defense, range, level;
    } const kCases[] = {
        {m, {0, 0, 150, 0, 0, 0}, 100, 100, 200, 200, 5},     // held at twice the type's
        {m, {0, 0, -150, 0, 0, 0}, 100, 100, 1, 200, 5},      // and at 1
        {m, {30, -20, 10, 4, 0, 3}, 130, 80, 110, 200, 8},    // men ignore the siege upgrade
        {m, {0, 0, 0, 0, 0, 9}, 100, 100, 100, 200, 10},      // level within 1..10
        {m, {0, 0, 0, 0, 0, -9}, 100, 100, 100, 200, 1},
        {e, {50, 50, 50, 0, 0, -3}, 100, 100, 100, 200, 10},  // engines take no bonus, level 10
        {e, {0, 0, 0, 1, 0, 0}, 100, 110, 110, 230, 10},
        {e, {0, 0, 0, 2, 0, 0}, 100, 125, 125, 260, 10},
        {e, {0, 0, 0, 3, 0, 0}, 100, 150, 150, 320, 10},
        {e, {0, 0, 0, 4, 0, 0}, 100, 75, 75, 200, 10},        // a quarter off, range kept
        {e, {0, 0, 0, 5, 0, 0}, 100, 100, 100, 200, 10},
    };
    // An engine's upgrade scales ranged and defense and leaves melee alone: upgrade 2 makes 100
    // into 125 and adds 60 to the range of 200.
    for (const Case& c : kCases)
    {
        const auto copy = c.type->MakeAdjustedCopy(c.adjustment);
        ASSERT_NE(copy, nullptr);
        const std::string what = c.type->m_Name + " upgrade " + std::to_string(c.adjustment.m_iSiegeUpgrade) +
                                 " defense bonus " + std::to_string(c.adjustment.m_iDefenseBonus);
        EXPECT_EQ(Whole(copy->m_MeleeAttack), c.melee) << what;
        EXPECT_EQ(Whole(copy->m_RangedAttack), c.ranged) << what;
        // Defense is compared with all its fraction bits, while melee and ranged are compared by
        // their whole part.
        EXPECT_EQ(copy->m_Defense.raw, c.defense << 16) << what;
        EXPECT_EQ(copy->m_iRange, c.range) << what;
        EXPECT_EQ(copy->m_iLevel, c.level) << what;
    }
    // The type's own block is not touched.
    EXPECT_EQ(e->m_Stats.m_iRange, 200);
    EXPECT_EQ(Whole(m->m_Stats.m_Defense), 100);
}

TEST(UnitTypes, AdjustedSpeedsKeepTheChargeRule)
{
    cUnitTypeDatabase db;
    Load(db, Row(FullRow("Riders", "LightCavalry")) + Row(FullRow("Walkers", "LightInfantry")) +
                 Row(FullRow("Ram", "Ram")));
    // Only the speed is set, so the other adjustments keep their default values.
    cUnitStatsAdjustment faster;
    faster.m_iSpeedPercent = 50;
    for (const char* name : {"Riders", "Walkers", "Ram"})
    {
        const cUnitType* t = db.FindUnitType(name);
        const auto copy = t->MakeAdjustedCopy(faster);
        EXPECT_FLOAT_EQ(copy->m_fWalkSpeed, 1.5f * t->m_Stats.m_fWalkSpeed) << name;
        EXPECT_FLOAT_EQ(copy->m_fRunSpeed, 1.5f * t->m_Stats.m_fRunSpeed) << name;
        // The charge distance must follow the adjusted run speed. Riders run 21 * 1.5 = 31.5 per
        // second, which over ten seconds gives 315; Walkers get 157.5.
        const float seconds = t->m_Stats.m_bMounted ? 10.0f : 5.0f;
        EXPECT_FLOAT_EQ(copy->m_fChargeDistance, 15.0f * seconds * copy->m_fRunSpeed) << name;
    }
    // Half as much again of zero is still zero, so a bonus cannot make a ram run.
    EXPECT_FLOAT_EQ(db.FindUnitType("Ram")->MakeAdjustedCopy(faster)->m_fRunSpeed, 0.0f);
}

TEST(UnitTypes, ANewUnitTakesDefenseAndHitPoints)
{
    cUnitTypeDatabase db;
    Load(db, Row(FullRow("Chevalier", "HeavyCavalry")));  // 600 hit points, defense 90
    const cUnitStats& s = db.FindUnitType("Chevalier")->m_Stats;
    cServerBattleGameObjectData fresh;
    // The maximum is raised to the type's hit points when it is lower, and the current hit points
    // are set to the type's value.
    s.ApplyToUnitData(fresh);
    EXPECT_EQ(Whole(fresh.m_HitPoints), 600);
    EXPECT_EQ(Whole(fresh.m_MaxHitPoints), 600);
    EXPECT_EQ(Whole(fresh.m_Defense), 90);
    // A maximum above the type's is kept.
    cServerBattleGameObjectData veteran;
    veteran.m_MaxHitPoints = cFixed::FromParts(900, 0);
    s.ApplyToUnitData(veteran);
    EXPECT_EQ(Whole(veteran.m_HitPoints), 600);
    EXPECT_EQ(Whole(veteran.m_MaxHitPoints), 900);
}

// The order of the 47-bucket name table: by bucket, each bucket newest first.
std::vector<std::string> NameTableOrder(const std::vector<std::string>& names)
{
    // Each key pairs the bucket with a number that falls as names get newer. Of nine names the
    // first gets 9 and the last 1, so an ascending sort puts the newest first within a bucket.
    std::vector<std::pair<uint32_t, size_t>> keys;
    for (size_t i = 0; i < names.size(); ++i)
        keys.push_back({uint32_t(HashName8(names[i].c_str())) % 47u, names.size() - i});
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> out;
    for (const auto& k : keys)
        out.push_back(names[names.size() - k.second]);
    return out;
}

TEST(UnitTypes, TheScenarioServicesWalkTheNameTable)
{
    const std::vector<std::string> names = {"Peasants", "Footmen", "Warriors", "Crossbowmen", "Knight",
                                            "MountedKnight", "Ram", "Catapult", "Tower Ballista"};
    std::string table;
    for (const auto& n : names)
        table += n + "\r\n";
    cUnitTypeDatabase db;
    Load(db, table + "FOOTMEN\r\n");  // a second row of a name is not listed
    const std::vector<std::string> expected = NameTableOrder(names);
    // If both orders were equal, a walk in row order would pass as well and the test would prove
    // nothing.
    ASSERT_NE(expected, names) << "the names must not be in bucket order already";
    std::vector<std::string> walked;
    db.ForEachInNameOrder([&](const cUnitType& t) { walked.push_back(t.m_Name); });
    EXPECT_EQ(walked, expected);

    db.SetSetupPercent(cUnitTypeDatabase::SETUP_MERC_CAPTAIN, 40);
    db.SetSetupPercent(cUnitTypeDatabase::SETUP_SIEGE_ENGINEER, 70);
    db.SetSetupPercent(1, 5);  // no set-up of that kind
    // A percentage on the type itself replaces the general 70 in the engineer row. The captain row
    // still shows 40 for the Ram.
    db.FindUnitType("Ram")->m_iEngineerPercent = 120;
    std::u16string rows;
    db.WriteSetupRows(rows);
    // The captain row comes first. Each entry ends with a tab, the last one too, and each row ends
    // with a bare line feed.
    std::string captains = "MERC_CAPTAIN_SETUP\t", engineers = "SIEGE_ENGINEER_SETUP\t";
    for (const auto& n : expected)
    {
        captains += n + "\t40\t";
        engineers += n + (n == "Ram" ? "\t120\t" : "\t70\t");
    }
    EXPECT_EQ(U16ToUtf8(rows), captains + "\n" + engineers + "\n");
}

TEST(UnitTypes, TheShippedTableHasTheBattleColumnsOfEveryRow)
{
    // Binary mode keeps the CR LF pairs as they are in the file, so the loader sees the same bytes
    // as the row counter below.
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/Unittypes.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t rows = 0;
    for (size_t at = 0; at < text.size();)
    {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(at, end - at);
        // Without a final line feed, end is text.size(), so at moves past it and the loop stops.
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        ++rows;
        // 39 tabs separate 40 cells. The message shows the first cell, which is the type's name.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 39) << line.substr(0, line.find('\t'));
    }
    cUnitTypeDatabase db;
    Load(db, text);
    // A refused row would leave the count below the number of rows found above.
    EXPECT_EQ(db.GetCount(), int32_t(rows)) << "every row has a known basic type";
    const struct
    {
        const char* name;
        int32_t basic;
    } kEngines[] = {{"Tower Ballista", BASIC_BALLISTA}, {"Tower Catapult", BASIC_CATAPULT},
                    {"Tower Mangonel", BASIC_MANGONEL}, {"CAULDRON_UNIT", BASIC_CAULDRON}};
    for (const auto& e : kEngines)
    {
        const cUnitType* t = db.FindUnitType(e.name);
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_EQ(t->m_Stats.m_iBasicType, e.basic) << e.name;
    }
    for (const auto& type : db.GetTypes())
    {
        const cUnitStats& s = type->m_Stats;
        EXPECT_GT(s.m_HitPoints.raw, 0) << type->m_Name;
        EXPECT_GT(s.m_iMeleeInterval, 0) << type->m_Name;
        EXPECT_GT(s.m_TurnRate.raw, 0) << type->m_Name;
        EXPECT_GT(s.m_fRadius, 0.0f) << type->m_Name;
        // Men take formations; a ranged type reaches beyond melee.
        if (s.m_iBasicType < BASIC_CAULDRON)
        {
            // The basic types numbered below BASIC_CAULDRON are the men. The engines checked above
            // may have no formation at all.
            EXPECT_FALSE(type->m_Formations.empty()) << type->m_Name;
        }
        if (s.m_iBasicType == BASIC_MISSILE)
        {
            EXPECT_GT(s.m_iRange, 0) << type->m_Name;
        }
    }
}
}  // namespace
