// The map object table: rows and their columns, the name table with its
// duplicates, the decoration rows and their bounded counters, random buildings,
// footprints and centre offsets.
#include <gtest/gtest.h>

#include <string>

#include "core/CrtRand.h"
#include "maps/cBorderSystem.h"
#include "maps/cCombatMap.h"
#include "maps/cDecorationSprites.h"
#include "maps/cMapObjectDatabase.h"

namespace
{
// Rows end at CR; cells are split at TAB.
std::string Rows(std::initializer_list<std::string> rows)
{
    std::string text;
    // The LF after each CR must not end up in the next row's name. The extra rows of the
    // decoration test end in CR alone, so both forms have to load.
    for (const std::string& r : rows)
        text += r + "\r\n";
    return text;
}

// Each test gets its own database, but the decoration counters, the decoration tables and the
// border posts are static and outlive it. SetUp empties them so that expected slots do not depend
// on which tests ran before.
struct FreshTables : ::testing::Test
{
    void SetUp() override
    {
        cMapObjectDatabase::ResetDecorationCounters();
        ClearDecorationTables();
        for (int32_t& t : cBorderSystem::s_BorderPostTypes)
            t = 0;
    }
    // May be called again within a test; the decoration counters then continue where the last load
    // stopped.
    bool Load(const std::string& text)
    {
        return db.LoadTableText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    cMapObjectDatabase db;
};
}  // namespace

TEST_F(FreshTables, RowsFillTheirRecords)
{
    ASSERT_TRUE(Load(Rows({
        "; comment row",
        "House\tKINGDOM_MAP\t1\t1\tRLbuilding\tA house\tGraphics\\House.GR2\tx\t7",
        "",
        "Barn\tcombat_map\t3\t1\tBlBuilding3x3\tBarn\tGraphics\\Barn.GR2\tx\t9",
        "Stone\tOTHER\t2\t2\tBLobject_Scaleable\tStone\tGraphics\\Stone.GR2",
        "Bridge\tCOMBAT_MAP\t4\t1\tBLbuilding_Bridge\tBridge\tGraphics\\Bridge.GR2",
        "Smoke\tCOMBAT_MAP\t1\t1\tBLParticle\tSmoke\tGraphics\\Smoke.GR2",
        "NoModel\tCOMBAT_MAP\t1\t1\tEditorOther",
        "Odd\tCOMBAT_MAP\t1\t1\tUnknownKeyword\tOdd\tGraphics\\Odd.GR2",
    })));
    // Nine rows go in. The comment row and the empty row make no record, but NoModel still counts,
    // which leaves 7.
    EXPECT_EQ(7, db.GetRecordCount());

    // Names are hashed without regard to case, so HOUSE, House and house share one type id.
    const cMapObjectType* house = db.FindObjectTypeByName("HOUSE");
    ASSERT_NE(nullptr, house);
    EXPECT_EQ(HashMapObjectName("house"), house->typeId);
    EXPECT_EQ(house, db.FindObjectType(house->typeId));
    EXPECT_EQ(0, house->mapKind);
    EXPECT_EQ(MAPOBJ_RL_BUILDING, house->category);
    EXPECT_EQ(u"A house", house->buttonText);
    EXPECT_EQ(u"Graphics\\House.GR2", house->modelFile);
    EXPECT_EQ(0, house->sequence);
    // Counted from 0, the x is column 7 and the option value is column 8.
    EXPECT_EQ(7, house->optionValue);

    const cMapObjectType* barn = db.FindObjectTypeByName("Barn");
    ASSERT_NE(nullptr, barn);
    EXPECT_EQ(1, barn->mapKind);
    EXPECT_EQ(MAPOBJ_BL_BUILDING, barn->category);
    EXPECT_EQ(0, barn->optionValue);   // column 8 is not read for buildings
    // The size class comes from the 3x3 in the keyword, the footprint from columns 2 and 3, so
    // this row has class 2 and a footprint of 3 x 1.
    EXPECT_EQ(1, db.GetSizeClassCount(2));
    EXPECT_EQ(3, barn->footprintWidth);
    EXPECT_EQ(1, barn->footprintDepth);

    struct Flags
    {
        const char* name;
        int32_t mapKind, category;
        bool scaleable, bridge, particle;
    };
    // An unknown map name gives map kind -1, and an unknown keyword gives category 0 with no
    // flags; neither rejects the row. Bridge and Smoke share category 9, so only their flags tell
    // them apart.
    const Flags flags[] = {
        {"Stone", -1, 5, true, false, false},
        {"Bridge", 1, 9, false, true, false},
        {"Smoke", 1, 9, false, false, true},
        {"Odd", 1, 0, false, false, false},
    };
    for (const Flags& f : flags)
    {
        const cMapObjectType* t = db.FindObjectTypeByName(f.name);
        ASSERT_NE(nullptr, t) << f.name;
        EXPECT_EQ(f.mapKind, t->mapKind) << f.name;
        EXPECT_EQ(f.category, t->category) << f.name;
        EXPECT_EQ(f.scaleable, t->scaleable) << f.name;
        EXPECT_EQ(f.bridge, t->bridge) << f.name;
        EXPECT_EQ(f.particle, t->particle) << f.name;
    }
    // A row that never reached the model column defines a type nobody can find.
    EXPECT_EQ(nullptr, db.FindObjectTypeByName("NoModel"));
    EXPECT_EQ(nullptr, db.FindObjectType(HashMapObjectName("Missing")));
    EXPECT_EQ(nullptr, db.FindObjectTypeByName(nullptr));
}

TEST_F(FreshTables, NameHashAndDuplicates)
{
    EXPECT_EQ(0, HashMapObjectName(""));
    // Letters are lowered first, then each step multiplies by 131 and adds the next one: 97 * 131
    // + 98 = 12805.
    EXPECT_EQ(int32_t('a') * 131 + int32_t('b'), HashMapObjectName("AB"));
    // Only the first 255 characters count.
    EXPECT_EQ(HashMapObjectName(std::string(255, 'q').c_str()), HashMapObjectName(std::string(300, 'q').c_str()));

    // Both rows become records, but the first keeps the name, so lookups by name and by id lead to
    // it.
    ASSERT_TRUE(Load(Rows({
        "Tree\tKINGDOM_MAP\t1\t1\tRLtree\tFirst\tGraphics\\First.GR2",
        "Tree\tKINGDOM_MAP\t2\t2\tRLtree\tSecond\tGraphics\\Second.GR2",
    })));
    const cMapObjectType* t = db.FindObjectTypeByName("tree");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(u"First", t->buttonText);
    EXPECT_EQ(t, db.FindObjectType(t->typeId));
    EXPECT_EQ(2, db.GetRecordCount());
    EXPECT_EQ(1, db.GetRecords()[1]->sequence);   // the second still got its number
}

TEST_F(FreshTables, DecorationRowsFillTheTablesWithinTheirSize)
{
    // A PINE_KINGDOM_MAP row opens the next column in row 0, and PINE_VARIANT rows go below the
    // column opened last. Pine1b and Pine1c follow Pine1 and so fill rows 1 and 2 of column 0;
    // moved after Pine2 they would land in column 1.
    std::initializer_list<std::string> rows = {
        "Pine1\tPINE_KINGDOM_MAP\t1\t1\tRLtree\tP\tGraphics\\Pine.GR2",
        "Pine1b\tPINE_VARIANT\t1\t1\tRLtree\tP\tGraphics\\Pine.GR2",
        "Pine1c\tPINE_VARIANT\t1\t1\tRLtree\tP\tGraphics\\Pine.GR2",
        "Pine2\tPINE_KINGDOM_MAP\t1\t1\tRLtree\tP\tGraphics\\Pine.GR2",
        "Pine3\tPINE_KINGDOM_MAP\t1\t1\tRLtree\tP\tGraphics\\Pine.GR2",
        "Oak1\tDECIDUOUS_KINGDOM_MAP\t1\t1\tRLtree\tO\tGraphics\\Oak.GR2",
        "Scrub1\tSCRUB_KINGDOM_MAP\t1\t1\tRLtree\tS\tGraphics\\Scrub.GR2",
        "Scrub2\tSCRUB_VARIANT\t1\t1\tRLtree\tS\tGraphics\\Scrub.GR2",
        "Keep\tROTATED_BUILDING\t1\t1\tRLbuilding\tK\tGraphics\\Keep.GR2",
        "Farm\tNON_ROTATED_BUILDING\t1\t1\tRLbuilding\tF\tGraphics\\Farm.GR2",
    };
    ASSERT_TRUE(Load(Rows(rows)));
    const cTreeSpriteTypes& trees = GetTreeSpriteTypes();
    const int32_t expected[3][3] = {{HashMapObjectName("Pine1"), HashMapObjectName("Pine2"), HashMapObjectName("Pine3")},
                                    {HashMapObjectName("Pine1b"), 0, 0},
                                    {HashMapObjectName("Pine1c"), 0, 0}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(expected[row][col], trees.GetType(0, row, col)) << row << "," << col;
    EXPECT_EQ(0, trees.GetType(0, 3, 0));
    EXPECT_EQ(HashMapObjectName("Oak1"), trees.GetType(1, 0, 0));
    // Pine slots are 2 plus the column, so Pine3 in column 2 has slot 4. The first deciduous type
    // starts at 8 and the first scrub at 12.
    EXPECT_EQ(2, db.FindObjectTypeByName("Pine1")->decorationSlot);
    EXPECT_EQ(4, db.FindObjectTypeByName("Pine3")->decorationSlot);
    EXPECT_EQ(8, db.FindObjectTypeByName("Oak1")->decorationSlot);
    EXPECT_EQ(12, db.FindObjectTypeByName("Scrub1")->decorationSlot);
    EXPECT_EQ(-1, db.FindObjectTypeByName("Pine1b")->mapKind);
    EXPECT_EQ(HashMapObjectName("Scrub1"), GetScrubSpriteType(0, 0));
    EXPECT_EQ(HashMapObjectName("Scrub2"), GetScrubSpriteType(-1, 1));   // the counter is shared
    // The return value tells whether the type is listed at all, the second argument whether it
    // rotates. Keep must set the flag and Farm must clear it again.
    bool rotating = false;
    EXPECT_TRUE(cMapObjectDatabase::IsRotatingBuilding(HashMapObjectName("Keep"), rotating));
    EXPECT_TRUE(rotating);
    EXPECT_TRUE(cMapObjectDatabase::IsRotatingBuilding(HashMapObjectName("Farm"), rotating));
    EXPECT_FALSE(rotating);

    // Rows past a table's size are ignored; the row itself still defines a type.
    std::string more;
    for (int i = 0; i < 4; ++i)
        more += "PineX" + std::to_string(i) + "\tPINE_KINGDOM_MAP\t1\t1\tRLtree\tP\tGraphics\\Pine.GR2\r";
    for (int i = 0; i < 6; ++i)
        more += "PineV" + std::to_string(i) + "\tPINE_VARIANT\t1\t1\tRLtree\tP\tGraphics\\Pine.GR2\r";
    for (int i = 0; i < 25; ++i)
        more += "ScrubX" + std::to_string(i) + "\tSCRUB_VARIANT\t1\t1\tRLtree\tS\tGraphics\\Scrub.GR2\r";
    for (int i = 0; i < kBorderPostTypes + 3; ++i)
        more += "Post" + std::to_string(i) + "\tBORDER_POST\t1\t1\tRLobject\tB\tGraphics\\Post.GR2\r";
    // Nothing is reset before this load, so the new rows continue after the first ones.
    ASSERT_TRUE(Load(more));
    // Columns 0 to 2 are taken, so PineX0 gets column 3, the last one. PineX1 finds no room and
    // keeps slot -1.
    EXPECT_EQ(HashMapObjectName("PineX0"), trees.GetType(0, 0, 3));
    // PineV0 to PineV2 fill rows 1 to 3 under PineX0; the later variants are dropped from the
    // table but can still be found by name.
    EXPECT_EQ(HashMapObjectName("PineV2"), trees.GetType(0, 3, 3));
    EXPECT_EQ(-1, db.FindObjectTypeByName("PineX1")->decorationSlot);
    EXPECT_NE(nullptr, db.FindObjectTypeByName("PineV5"));
    // Scrub1 and Scrub2 hold indices 0 and 1, so ScrubX17 lands at 2 + 17 = 19.
    EXPECT_EQ(HashMapObjectName("ScrubX17"), GetScrubSpriteType(-1, 19));
    EXPECT_EQ(HashMapObjectName("Post0"), cBorderSystem::s_BorderPostTypes[0]);
    // Posts count from 0, so Post61 in the last slot means 62 slots; the three rows after it must
    // not be written.
    EXPECT_EQ(HashMapObjectName("Post61"), cBorderSystem::s_BorderPostTypes[kBorderPostTypes - 1]);
}

TEST_F(FreshTables, RandomBuildingsBySizeClass)
{
    struct Case
    {
        const char* name;
        int32_t sizeClass;
    };
    // Case does not matter, and a name without a class of its own gives class 0, here 3x3 as well
    // as Anything.
    const Case cases[] = {
        {"Bl_RandomBuilding1x1", 0}, {"bl_randombuilding2x2", 1}, {"BL_RandomBuilding4x4", 3},
        {"BL_RandomBuilding6x6", 4}, {"BL_RandomBuilding4x3", 5}, {"BL_RandomBuilding2x4", 6},
        {"BL_RandomBuilding3x3", 0}, {"Anything", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sizeClass, RandomBuildingSizeClass(c.name)) << c.name;

    ASSERT_TRUE(Load(Rows({
        "Hut\tCOMBAT_MAP\t1\t1\tBlBuilding1x1\tH\tGraphics\\Hut.GR2",
        "Shed\tCOMBAT_MAP\t1\t1\tBlBuilding1x1\tS\tGraphics\\Shed.GR2",
        "Hall\tCOMBAT_MAP\t4\t4\tBlBuilding4x4\tH\tGraphics\\Hall.GR2",
    })));
    // Classes run from 0 to 6; an index outside them and a class without buildings both give null.
    EXPECT_EQ(nullptr, db.GetRandomBuilding(-1));
    EXPECT_EQ(nullptr, db.GetRandomBuilding(7));
    EXPECT_EQ(nullptr, db.GetRandomBuilding(2));   // empty class
    // Seeding twice with the same value repeats the draw, so the test can work out the pick first.
    // This holds only while GetRandomBuilding draws once and takes the remainder by the class
    // count, 2 here. Hut and Shed are records 0 and 1, so the pick is also the record index.
    CrtSrand(1);
    const int32_t pick = CrtRand() % 2;
    CrtSrand(1);
    EXPECT_EQ(db.GetRecords()[size_t(pick)].get(), db.GetRandomBuilding(0));
    // Looking up a random building name returns a member of its class. Hall is the only one in
    // class 3, so no seed is needed.
    EXPECT_EQ("Hall", db.FindObjectTypeByName("BL_RandomBuilding4x4")->name);
    ASSERT_TRUE(Load(Rows({"Particle_Effect_Smoke\tCOMBAT_MAP\t1\t1\tBLParticle\tS\tGraphics\\Smoke.GR2"})));
    // The Editor_ prefix is dropped to find the row; the type found keeps its name from the table.
    const cMapObjectType* smoke = db.FindObjectTypeByName("Editor_Particle_Effect_Smoke");
    ASSERT_NE(nullptr, smoke);
    EXPECT_EQ("Particle_Effect_Smoke", smoke->name);
}

TEST_F(FreshTables, FootprintsAndCentreOffsets)
{
    ASSERT_TRUE(Load(Rows({
        "Wall\tCOMBAT_MAP\t3\t1\tRLwall\tW\tGraphics\\Wall.GR2",
        "Post\tCOMBAT_MAP\t1\t1\tRLobject\tP\tGraphics\\Post.GR2",
    })));
    const cMapObjectType* wall = db.FindObjectTypeByName("Wall");
    ASSERT_NE(nullptr, wall);
    struct Case
    {
        int32_t raw;   // rotation as a fraction of a turn
        bool rotated;
        int32_t w, d;
    };
    // A full turn is 0x10000. At 0 and half a turn the sides swap, 3 x 1 becoming 1 x 3; at the
    // quarters they stay. 0x1555, about 30 degrees, is not snapped to 0 and counts as not rotated.
    const Case cases[] = {{0, true, 1, 3}, {0x4000, false, 3, 1}, {0x8000, true, 1, 3}, {0xC000, false, 3, 1},
                          {0x1555, false, 3, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.rotated, IsFootprintRotated(cFixed::FromRaw(c.raw))) << c.raw;
        int32_t w = 0, d = 0;
        wall->GetFootprint(w, d, IsFootprintRotated(cFixed::FromRaw(c.raw)));
        EXPECT_EQ(c.w, w) << c.raw;
        EXPECT_EQ(c.d, d) << c.raw;
    }

    cCombatMap map;
    map.SetTileSize(2.0f, 2.0f);
    ASSERT_TRUE(map.CreateTileMap(8, 8));
    // Starting at 9 shows that the offsets are really written: even the failing call without a map
    // sets dx to 0.
    float dx = 9.0f, dy = 9.0f;
    EXPECT_FALSE(GetMapObjectCenterOffset(db, nullptr, wall->typeId, 0, dx, dy));
    EXPECT_EQ(0.0f, dx);
    EXPECT_FALSE(GetMapObjectCenterOffset(db, &map, 12345, 0, dx, dy));
    // A 1 x 1 footprint has its centre on its own tile, so the offset is 0.
    EXPECT_TRUE(GetMapObjectCenterOffset(db, &map, HashMapObjectName("Post"), 1, dx, dy));
    EXPECT_EQ(0.0f, dx);
    EXPECT_EQ(0.0f, dy);
    EXPECT_TRUE(GetMapObjectCenterOffset(db, &map, wall->typeId, 0, dx, dy));
    EXPECT_FLOAT_EQ(2.0f, dx);   // (3 - 1) x 0.5 x 2
    EXPECT_FLOAT_EQ(0.0f, dy);
    // With 3 the long side lies along y, so the same (3 - 1) x 0.5 x 2 = 2 moves from dx to dy.
    EXPECT_TRUE(GetMapObjectCenterOffset(db, &map, wall->typeId, 3, dx, dy));
    EXPECT_FLOAT_EQ(0.0f, dx);
    EXPECT_FLOAT_EQ(2.0f, dy);
}
