// The battle map table: reading its rows and choosing the map for a place.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/cBattleMapDatabase.h"

namespace
{
// A table read from rows of tab-separated cells.
struct sMapTable
{
    // gtest's ASSERT macros can't be used in a constructor, so a failed load is reported and the
    // test runs on.
    explicit sMapTable(const std::string& rows)
    {
        EXPECT_TRUE(table.LoadText(reinterpret_cast<const uint8_t*>(rows.data()), rows.size()));
    }
    int32_t GetCount() const { return table.GetCount(); }
    std::vector<const cBattleMap*> GetMaps() const { return table.GetMaps(); }
    const cBattleMap* ChooseBattleMap(const cBattleMap& query, int32_t seed) const
    {
        return table.ChooseBattleMap(query, seed);
    }
    // The name of the map chosen for the query, "" for none.
    std::string Choose(const cBattleMap& query, int32_t seed) const
    {
        const cBattleMap* m = table.ChooseBattleMap(query, seed);
        // ChooseBattleMap answers null for an empty table, and building a std::string from a null
        // pointer is undefined, so null becomes an empty name.
        return m ? m->GetName() : "";
    }
    cBattleMapDatabase table;
};

cBattleMap Query(int32_t place, int32_t water, int32_t ground, int32_t relief, int32_t second = 0, int32_t number = 5)
{
    cBattleMap q;
    // The defaults come first because they overwrite the fields: called last, they would put
    // ground back to 1 and number to 5 whatever the caller passed.
    q.SetQueryDefaults();
    q.m_iPlace = place;
    q.m_iWater = water;
    q.m_iGround = ground;
    q.m_iRelief = relief;
    q.m_iSecondGround = second;
    q.m_iNumber = number;
    return q;
}
}  // namespace

TEST(BattleMapTable, RowsGiveTheDescriptions)
{
    // Cells run name, place, water, ground, second ground, relief, four side cells, number, text;
    // a cell past the text is ignored. Names match in either case, and the number 3 is stored one
    // less, as 2. Row Two has an empty number cell, which gives 0 - 1 = -1, while row Three ends
    // before that cell and keeps 0.
    sMapTable t("; a comment\r\n"
                "One\tcity\triver\tFOREST\tswamp\tHills\tSouth\tWest\tnowhere\tNorth\t3\tCastle1.cas\textra\r\n"
                "Two\tcastle\tRiverCoast\tMud\tMud\tpartial\t\t\t\t\t\t\r\n"
                "Three\tOpen\tPass\tRocky\t\tFlat\tEast\r\n");
    ASSERT_EQ(t.GetCount(), 3);
    const auto find = [&](const char* name) -> const cBattleMap& {
        for (const cBattleMap* m : t.GetMaps())
            if (std::strcmp(m->GetName(), name) == 0)
                return *m;
        ADD_FAILURE() << name;
        // Static, so the reference stays valid after the lambda returns; the failure is already
        // recorded and the comparisons go on against a default map.
        static cBattleMap none;
        return none;
    };
    struct
    {
        const char* name;
        int32_t place, water, ground, second, relief, side, number;
        const char* text;
    } cases[] = {
        // "North" in the last side cell wins over "West" before it.
        {"One", 1, 1, 3, 4, 1, 0, 2, "Castle1.cas"},
        // A ground no name matches stays as it was (0 for a new row).
        {"Two", 2, 4, 0, 0, 2, 0, -1, ""},
        {"Three", 0, 3, 2, 0, 0, 2, 0, ""},
    };
    for (const auto& c : cases)
    {
        const cBattleMap& m = find(c.name);
        EXPECT_EQ(m.m_iPlace, c.place) << c.name;
        EXPECT_EQ(m.m_iWater, c.water) << c.name;
        EXPECT_EQ(m.m_iGround, c.ground) << c.name;
        EXPECT_EQ(m.m_iSecondGround, c.second) << c.name;
        EXPECT_EQ(m.m_iRelief, c.relief) << c.name;
        EXPECT_EQ(m.m_iSide, c.side) << c.name;
        EXPECT_EQ(m.m_iNumber, c.number) << c.name;
        EXPECT_STREQ(m.m_Text, c.text) << c.name;
    }
}

TEST(BattleMapTable, TheQueryDefaults)
{
    cBattleMap q;
    // Fields are dirtied first, so the zeros below come from SetQueryDefaults and not from the
    // constructor.
    q.m_iPlace = 2;
    q.m_iRelief = 1;
    q.m_iSide = 3;
    q.m_Text[0] = 'x';
    q.SetQueryDefaults();
    EXPECT_EQ(q.m_iPlace, 0);
    EXPECT_EQ(q.m_iWater, 0);
    EXPECT_EQ(q.m_iGround, 1);
    EXPECT_EQ(q.m_iSecondGround, 0);
    EXPECT_EQ(q.m_iRelief, 0);
    EXPECT_EQ(q.m_iNumber, 5);
    EXPECT_EQ(q.m_Text[0], 0);
}

TEST(BattleMapTable, TheChoiceNarrowsAsFarAsItCanKeepAny)
{
    // Names chosen so that their buckets keep the table's order A, B, C, ...
    // checked below.
    sMapTable t("A\t\t\tGrass\t\t\r\n"
                "B\t\tRiver\tGrass\t\tHills\r\n"
                "C\t\tRiver\tForest\t\t\r\n"
                "D\tCity\t\tGrass\t\t\t\t\t\t\t3\r\n"
                "E\tCity\tCoast\tGrass\t\t\t\t\t\t\t4\r\n"
                "F\t\tCoast\tSwamp\tForest\t\r\n"
                "G\t\tCoast\tSwamp\t\t\r\n"
                "H\t\tCoast\tRocky\t\t\r\n");
    ASSERT_EQ(t.GetCount(), 8);
    std::string order;
    for (const cBattleMap* m : t.GetMaps())
        order += m->GetName();
    // The seed counts through the remaining maps in table order, so the picks below hold only
    // while the hash buckets list the names this way. A changed hash stops the test here.
    ASSERT_EQ(order, "ABCDEFGH");
    struct
    {
        const char* what;
        // Place is narrowed first (with the number for a city), then water, then the grounds and
        // relief; a step that matches nothing keeps the maps it was given. For Query(2, 1, 0, 2)
        // no place matches, so all eight stay, water leaves B and C, and the seed picks between
        // them. With relief 0 C alone is left, since B has hills.
        cBattleMap query;
        // The pick is the seed's magnitude modulo the maps left: -7 over F, G, H gives 7 % 3 = 1,
        // which is G. When no step matches, the seed isn't used: 5 over eight maps would give F,
        // yet A is expected.
        int32_t seed;
        const char* chosen;
    } cases[] = {
        {"open country, flat grass", Query(0, 0, 1, 0), 0, "A"},
        {"a river of grass: the relief finds none, the ground step's pick stays", Query(0, 1, 1, 2), 0, "B"},
        {"river, forest", Query(0, 1, 3, 0), 0, "C"},
        {"no castle map: the whole table by water", Query(2, 1, 0, 2), 0, "B"},
        {"no castle map, seed 1 among the river maps", Query(2, 1, 0, 2), 1, "C"},
        {"no castle map, the relief narrows the river maps", Query(2, 1, 0, 0), 0, "C"},
        {"nothing matches at any step: the first map", Query(2, 3, 0, 2), 5, "A"},
        {"a city by its number (the cell less one)", Query(1, 0, 1, 0, 0, 2), 0, "D"},
        {"a city of any number, by water", Query(1, 2, 1, 0, 0, -1), 0, "E"},
        {"a city of a number no map has keeps both", Query(1, 5, 1, 0, 0, 9), 1, "E"},
        {"seed -7 over three coast maps picks the second", Query(0, 2, 0, 0), -7, "G"},
        {"seed 3 over three wraps around", Query(0, 2, 0, 0), 3, "F"},
        {"a second ground narrows", Query(0, 2, 4, 0, 3), 1, "F"},
        {"without a second ground both swamps stay", Query(0, 2, 4, 0), 1, "G"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Choose(c.query, c.seed), c.chosen) << c.what;
}

TEST(BattleMapTable, AnEmptyTableAnswersNull)
{
    sMapTable t("; only a comment\r\n");
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.ChooseBattleMap(Query(0, 0, 1, 0), 0), nullptr);
}

TEST(BattleMapTable, ASecondRowOfANameIsASecondMap)
{
    // The names differ just in case and hash alike, so both rows land in one bucket; neither
    // replaces the other.
    sMapTable t("Same\t\t\tGrass\r\nsame\t\tRiver\tGrass\r\n");
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(cBattleMapDatabase::HashName("Same"), cBattleMapDatabase::HashName("sAME"));
    EXPECT_EQ(t.Choose(Query(0, 1, 1, 0), 0), "same");
    EXPECT_EQ(t.GetMaps().front()->m_iWater, 1) << "added in front of its bucket";
}

TEST(BattleMapTable, TheShippedTableHasTheFieldAndTheFord)
{
    // Binary mode hands the parser the file's bytes with their line ends untouched, on Windows
    // too.
    std::ifstream in(std::filesystem::path(GAME_SOURCE_DIR) / "Data/Graphics/BattleMaps.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    sMapTable t(text.str());
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.Choose(Query(0, 0, 1, 0), 0), "Field01.qxb");
    EXPECT_EQ(t.Choose(Query(0, 1, 1, 0), 0), "Ford01.qxb");
    EXPECT_EQ(t.Choose(Query(0, 1, 2, 1), 0), "Ford01.qxb") << "a river of rocky hills: the water decides first";
    EXPECT_EQ(t.Choose(Query(0, 4, 2, 1), 0), "Field01.qxb") << "no river-and-coast map: the hills decide";
    EXPECT_EQ(t.Choose(Query(1, 2, 3, 1, 0, 2), 0), "Field01.qxb") << "a city: no city map, by ground";
}
