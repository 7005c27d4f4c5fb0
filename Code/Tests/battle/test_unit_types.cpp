// The unit type table: the 40 columns of a row, the name and ID lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/cUnitTypeDatabase.h"

namespace
{
std::string Row(const std::vector<std::string>& cells)
{
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i)
        row += (i ? "\t" : "") + cells[i];
    return row + "\r\n";
}

void Load(cUnitTypeDatabase& db, const std::string& text)
{
    ASSERT_TRUE(db.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A full row: 40 cells.
std::vector<std::string> FullRow(const std::string& name, const std::string& basic)
{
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
    EXPECT_EQ(s.m_HitPoints.raw, 600 << 16);
    EXPECT_EQ(s.m_MeleeAttack.raw, 120 << 16);
    EXPECT_EQ(s.m_RangedAttack.raw, 80 << 16);
    EXPECT_EQ(s.m_Defense.raw, 90 << 16);
    EXPECT_FLOAT_EQ(s.m_fWalkSpeed, 9.0f / 15.0f);
    EXPECT_FLOAT_EQ(s.m_fRunSpeed, 21.0f / 15.0f);
    EXPECT_FLOAT_EQ(s.m_fChargeDistance, 15.0f * 10.0f * 21.0f / 15.0f);
    EXPECT_FLOAT_EQ(t->m_fSortKey, 2.5f);
    EXPECT_EQ(s.m_iMeleeInterval, 38);   // 37.5 ticks rounded
    EXPECT_EQ(s.m_iRangedInterval, 21);
    EXPECT_EQ(s.m_iRange, 250);
    EXPECT_FLOAT_EQ(s.m_fProjectileTimePerDistance, 0.5f);
    EXPECT_FLOAT_EQ(s.m_fProjectileTimeAdded, 7.5f);
    EXPECT_EQ(s.m_TurnRate.raw, 1092);
    EXPECT_FLOAT_EQ(s.m_fRadius, 2.0f);
    EXPECT_FLOAT_EQ(s.m_fColumn20, 3.0f);
    EXPECT_FLOAT_EQ(s.m_fColumn21, 4.0f);
    EXPECT_EQ(t->m_Formations, (std::vector<int32_t>{0, 8, 6}));
    EXPECT_TRUE(t->HasFormation(8));
    EXPECT_FALSE(t->HasFormation(1));
    EXPECT_EQ(s.m_iLevel, 7);
    EXPECT_FLOAT_EQ(s.m_fHeight, 5.5f);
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
    engine[16] = "0";  // projectile speed 0
    auto foot = FullRow("Pikes", "HeavyInfantry");
    Load(db, "OnlyName\r\n" + Row(engine) + Row(foot));
    const cUnitType* bare = db.FindUnitType("OnlyName");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_Stats.m_iBasicType, BASIC_NONE);
    EXPECT_EQ(bare->m_Stats.m_bMounted, 0);
    EXPECT_EQ(bare->m_Stats.m_HitPoints.raw, 500 << 16);
    EXPECT_EQ(bare->m_Stats.m_iReach, 4);
    EXPECT_FLOAT_EQ(bare->m_Stats.m_fWalkSpeed, 8.0f / 15.0f);
    EXPECT_TRUE(bare->m_Formations.empty());
    const cUnitType* ram = db.FindUnitType("ram");
    EXPECT_FLOAT_EQ(ram->m_Stats.m_fRunSpeed, 0.0f);
    EXPECT_FLOAT_EQ(ram->m_Stats.m_fProjectileTimePerDistance, 0.0f);
    const cUnitType* pikes = db.FindUnitType("Pikes");
    EXPECT_FLOAT_EQ(pikes->m_Stats.m_fChargeDistance, 15.0f * 5.0f * 21.0f / 15.0f);
}

TEST(UnitTypes, DuplicateNamesAndRefusedRows)
{
    cUnitTypeDatabase db;
    auto second = FullRow("Footmen", "LightInfantry");
    auto bad = FullRow("Golems", "Clay");
    Load(db, "Footmen\r\n" + Row(second) + Row(bad) + "Archers\tx\r\n");
    EXPECT_EQ(db.GetCount(), 3);
    const cUnitType* first = db.FindUnitType("footmen");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Stats.m_iBasicType, BASIC_NONE);  // the name keeps the first row
    const cUnitType* other = db.FindUnitTypeByID(first->m_iID + 1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->m_Stats.m_iBasicType, BASIC_LIGHT_INFANTRY);
    // An unknown basic type refuses the row; the rest of its cells go nowhere.
    EXPECT_EQ(db.FindUnitType("Golems"), nullptr);
    EXPECT_EQ(db.FindUnitTypeByID(first->m_iID + 2), nullptr);
    ASSERT_NE(db.FindUnitType("Archers"), nullptr);
    EXPECT_EQ(db.FindUnitType("Archers")->m_iID, first->m_iID + 3);
    EXPECT_EQ(db.FindUnitType(nullptr), nullptr);
    EXPECT_EQ(db.FindUnitType(""), nullptr);
}

TEST(UnitTypes, LongTextsAreCut)
{
    cUnitTypeDatabase db;
    auto cells = FullRow(std::string(300, 'N'), "Missile");
    cells[1] = std::string(400, 'm');
    Load(db, Row(cells));
    ASSERT_EQ(db.GetCount(), 1);
    const cUnitType& t = *db.GetTypes()[0];
    EXPECT_EQ(t.m_Mesh.size(), 259u);
    EXPECT_EQ(t.m_Name.size(), 255u);
    EXPECT_EQ(db.FindUnitType(std::string(300, 'n').c_str()), &t);  // both cut at 255
}
}  // namespace
