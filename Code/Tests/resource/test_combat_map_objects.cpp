// The combat map record's placed objects and gatehouses: the two object lists
// and who deletes what, the client objects made when the player's battle view
// is set up on the record, the gatehouse lookup, and a combat map file whose
// objects the registry's load records instead of showing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/cServerBattleBuilding.h"
#include "core/FileSystem.h"
#include "maps/MapFileFixture.h"
#include "maps/cMapObjectDatabase.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/util_Game.h"

namespace
{
// Two table rows of tab-separated columns, each ended by a carriage return. The fifth column
// decides the category: the fixture asserts that BlBuilding3x3 becomes MAPOBJ_BL_BUILDING and
// BLobject becomes MAPOBJ_BL_OBJECT.
const char kTypes[] =
    "Barn\tCOMBAT_MAP\t3\t1\tBlBuilding3x3\tBarn\tGraphics\\Barn.GR2\r"
    "Bush\tCOMBAT_MAP\t1\t1\tBLobject\tBush\tGraphics\\Bush.GR2\r";

// A battle object that counts its deletions.
class cCountedObject : public cServerBattleBuilding
{
public:
    explicit cCountedObject(int32_t& deleted) : m_Deleted(deleted) {}
    ~cCountedObject() override { ++m_Deleted; }
    // A reference to the test's own counter, which therefore has to be declared before the object
    // and outlive it: the destructor writes through it.
    int32_t& m_Deleted;
};

// The client presentation, noting every object it is asked to make.
class cNotingClient : public IMapObjectClient
{
public:
    void CreateSprite(const char* typeName, const float position[3], cFixed, const float*, cBaseMap*,
                      uint8_t) override
    {
        Note("sprite", typeName, position);
    }
    void CreateBuilding(const cMapObjectType& type, const float position[3], cFixed, const float*,
                        cBaseMap*) override
    {
        Note("building", type.name.c_str(), position);
    }
    std::vector<std::string> m_Made;

private:
    // An entry reads like "building Barn 12": what was asked for, the type's name and x cut to a
    // whole number. The tests give each placed object its own x, so an entry also tells which
    // object it was and the list shows their order.
    void Note(const char* what, const char* name, const float position[3])
    {
        m_Made.push_back(std::string(what) + " " + name + " " + std::to_string(int(position[0])));
    }
};

// The types live in the fixture's own table, not in the global one. The client is a global pointer
// to a member of the fixture, so TearDown has to unset it before that member dies.
class CombatMapObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The length leaves out the string's closing zero, which is not part of the table text.
        ASSERT_TRUE(m_Types.LoadTableText(reinterpret_cast<const uint8_t*>(kTypes), sizeof kTypes - 1));
        m_pBarn = m_Types.FindObjectTypeByName("Barn");
        m_pBush = m_Types.FindObjectTypeByName("Bush");
        // Both pointers are asserted first because the next lines read through them.
        ASSERT_TRUE(m_pBarn && m_pBush);
        ASSERT_EQ(m_pBarn->category, MAPOBJ_BL_BUILDING);
        ASSERT_EQ(m_pBush->category, MAPOBJ_BL_OBJECT);
        SetMapObjectClient(&m_Client);
    }
    void TearDown() override { SetMapObjectClient(nullptr); }

    // Fills in what the tests look at and leaves the other fields at their defaults. The object
    // pointer is not set here; it is handed to AddObject beside these values.
    static cCombatMapObject Values(const cMapObjectType* type, int32_t kind, float x)
    {
        cCombatMapObject o;
        o.type = type;
        o.kind = kind;
        o.position[0] = x;
        return o;
    }

    cMapObjectDatabase m_Types;
    const cMapObjectType* m_pBarn = nullptr;
    const cMapObjectType* m_pBush = nullptr;
    cNotingClient m_Client;
};

TEST_F(CombatMapObjectTest, OwnedObjectsAreDeletedWithTheRecordTheBattlesAreNot)
{
    int32_t deleted = 0;
    cCountedObject battleOwned(deleted);
    {
        // The inner scope ends the record's life before the counter is read. The battle's object
        // stands outside it, so its own destructor has not run by then and cannot be mistaken for
        // a deletion by the record.
        cServerCombatMap record;
        record.AddObject(new cCountedObject(deleted), Values(m_pBarn, MAPOBJ_BL_BUILDING, 10), false);
        record.AddObject(&battleOwned, Values(m_pBush, MAPOBJ_BL_OBJECT, 20), true);
        // An entry without an object is kept like the others: it makes the record's own list two
        // long and must do no harm when the record deletes what it owns.
        record.AddObject(nullptr, Values(m_pBush, MAPOBJ_BL_OBJECT, 30), false);
        ASSERT_EQ(record.GetObjectList(false).size(), 2u);
        ASSERT_EQ(record.GetObjectList(true).size(), 1u);
        EXPECT_EQ(record.GetObjectList(false)[1].position[0], 30.0f) << "in the order added";
        EXPECT_EQ(record.GetObjectList(true)[0].object, &battleOwned);
        EXPECT_EQ(record.GetObjectList(true)[0].kind, MAPOBJ_BL_OBJECT);
    }
    EXPECT_EQ(deleted, 1) << "only the record's own object goes with it";
}

TEST_F(CombatMapObjectTest, TheFirstViewMakesBuildingsAndBattleObjectsLaterOnesPlaceTheBattlesAgain)
{
    cServerCombatMap record;
    struct Row
    {
        const cMapObjectType* type;
        int32_t kind;
        float x;
        bool battleOwned;
    };
    // The x values 1 to 7 name the rows in the client's notes.
    const Row rows[] = {
        {m_pBarn, MAPOBJ_BL_BUILDING, 1, false},
        {m_pBush, MAPOBJ_BL_OBJECT, 2, false},
        {m_pBush, MAPOBJ_RL_TREE, 3, false},      // neither a building nor a battle object
        {nullptr, MAPOBJ_BL_BUILDING, 4, false},  // unknown type
        {m_pBarn, MAPOBJ_BL_BUILDING, 5, true},
        {m_pBush, MAPOBJ_RL_TREE, 6, true},
        {nullptr, MAPOBJ_BL_OBJECT, 7, true},
    };
    for (const Row& r : rows)
        record.AddObject(nullptr, Values(r.type, r.kind, r.x), r.battleOwned);

    // From the record's own list, row 3 falls out for its kind and row 4 for its missing type.
    // From the battle's list, row 5 is made, row 6 falls out for its kind and row 7 for its
    // missing type.
    record.SetUpClientObjects(nullptr);
    EXPECT_EQ(m_Client.m_Made, (std::vector<std::string>{"building Barn 1", "sprite Bush 2", "building Barn 5"}))
        << "the record's own list first, then the battle's";
    m_Client.m_Made.clear();
    // The second call on the same record leaves its own list alone. Row 6, passed over the first
    // time for its kind, now appears as a sprite, while row 7 still has no type to show.
    record.SetUpClientObjects(nullptr);
    EXPECT_EQ(m_Client.m_Made, (std::vector<std::string>{"building Barn 5", "sprite Bush 6"}))
        << "later set-ups place the battle's objects of a known type, whatever their kind";
}

TEST_F(CombatMapObjectTest, GatehousesAreFoundByTheirKeyPair)
{
    cServerCombatMap record;
    EXPECT_EQ(record.FindGatehouse(0, 0), nullptr) << "no list before the first gatehouse";
    // The components are locals declared after the record, so they die before it. The record holds
    // addresses it does not own and must not use them when it is destroyed.
    cServerBattleCastleComponent west, east, second;
    record.AddGatehouse(&west, 3, 10, 7);
    record.AddGatehouse(&east, 10, 3, 8);
    record.AddGatehouse(&second, 3, 10, 9);
    struct Case
    {
        int32_t key0, key1;
        const cServerBattleCastleComponent* component;
        int32_t value;
    } cases[] = {
        {3, 10, &west, 7},  // the first of two with the same keys
        {10, 3, &east, 8},  // the pair is ordered
        {3, 3, nullptr, 0},
        {10, 10, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.key0) + "," + std::to_string(c.key1));
        const cCombatMapGatehouse* g = record.FindGatehouse(c.key0, c.key1);
        // Found or not found is settled first, so the two cases with no gatehouse stop here
        // without reading through a null pointer.
        ASSERT_EQ(g != nullptr, c.component != nullptr);
        if (g)
        {
            EXPECT_EQ(g->component, c.component);
            EXPECT_EQ(g->value, c.value);
        }
    }
}

// A combat map file read by the registry for a battle: its objects go onto the
// record (the client shows nothing yet), and they are shown when the view is
// set up on the record.
class CombatMapFileObjectTest : public MapFileTest
{
protected:
    void SetUp() override
    {
        MapFileTest::SetUp();
        // Unlike the fixture above, this one fills the global type table, since the load from a
        // file looks up type IDs there. TearDown clears it again for the tests that follow.
        ASSERT_TRUE(GetMapObjectDatabase().LoadTableText(reinterpret_cast<const uint8_t*>(kTypes), sizeof kTypes - 1));
        m_pSaved = g_pResourceBattleSystem;
        g_pResourceBattleSystem = &m_Registry;
        SetMapObjectClient(&m_Client);
    }
    void TearDown() override
    {
        SetMapObjectClient(nullptr);
        g_pResourceBattleSystem = m_pSaved;
        GetMapObjectDatabase().Clear();
    }

    cServerResourceBattleSystem m_Registry;
    cServerResourceBattleSystem* m_pSaved = nullptr;
    cNotingClient m_Client;
};

TEST_F(CombatMapFileObjectTest, TheRegistryRecordsTheObjectsOfTheCombatMapItLoads)
{
    const cMapObjectDatabase& db = GetMapObjectDatabase();
    struct Placed
    {
        uint32_t typeId;
        float x, y;
        int32_t facing;
    };
    // A full turn is 0x10000, so 0x3F00 lies 0x100 short of a quarter turn and is expected back as
    // 0x4000.
    const Placed placed[] = {
        {uint32_t(db.FindObjectTypeByName("Barn")->typeId), 12, 18, 0x3F00},  // snapped to a quarter turn
        {uint32_t(db.FindObjectTypeByName("Bush")->typeId), 30, 40, 0},
        {0x12345u, 50, 50, 0},  // a type the table does not know
    };
    std::vector<uint8_t> body;
    cByteWriter w(body);
    // The count is three, the unknown type included. Each record is then 32 bytes: the type ID,
    // three floats of position, the facing and three further floats, which makes a body of 4 + 3 *
    // 32 = 100 bytes.
    w.WriteS32(int32_t(std::size(placed)));
    for (const Placed& p : placed)
    {
        w.WriteU32(p.typeId);
        w.WriteF32(p.x);
        w.WriteF32(p.y);
        w.WriteF32(0.0f);
        w.WriteS32(p.facing);
        for (int i = 0; i < 3; ++i)
            w.WriteF32(1.0f);
    }
    cChunkBytes file;
    file.Header("QXCOMBATMAP").Chunk("CombatMapObjectList", body);
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Map\\Battle\\Barns.qxb", file.Bytes().data(), file.Bytes().size()));

    cServerCombatMap* record = m_Registry.LoadCombatMap("Map\\Battle\\Barns.qxb");
    ASSERT_NE(record, nullptr);
    // The registry's pointer to the map being loaded must be null again after the load; the
    // placement at the end of the test relies on going to the client.
    EXPECT_EQ(m_Registry.m_pLoadingCombatMap, nullptr);
    EXPECT_TRUE(m_Client.m_Made.empty()) << "the server's load shows nothing";
    const std::vector<cCombatMapObject>& owned = record->GetObjectList(false);
    // Three objects were written and two are kept: the one of unknown type is dropped without
    // failing the load or disturbing the others' order.
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].type, db.FindObjectTypeByName("Barn"));
    EXPECT_EQ(owned[0].kind, MAPOBJ_BL_BUILDING);
    EXPECT_EQ(owned[0].rotation.raw, 0x4000);
    EXPECT_EQ(owned[0].position[1], 18.0f);
    EXPECT_EQ(owned[1].kind, MAPOBJ_BL_OBJECT);
    EXPECT_TRUE(record->GetObjectList(true).empty());

    record->SetUpClientObjects(nullptr);
    EXPECT_EQ(m_Client.m_Made, (std::vector<std::string>{"building Barn 12", "sprite Bush 30"}));

    // Once the load is over, a placement is shown again, not recorded.
    m_Client.m_Made.clear();
    const float at[3] = {60, 60, 0}, scale[3] = {1, 1, 1};
    PlaceMapObject(at, cFixed(), scale, db.FindObjectTypeByName("Barn"), nullptr);
    EXPECT_EQ(record->GetObjectList(false).size(), 2u);
    EXPECT_EQ(m_Client.m_Made, (std::vector<std::string>{"building Barn 60"}));
}
}  // namespace
