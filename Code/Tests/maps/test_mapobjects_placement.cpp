// Placing map objects: the client is asked for sprites on the ground and for
// buildings of snapped rotation and footprint size, the open battle scenario keeps
// its list and gets a battle building of each (a bridge a passage), bridges raise the tiles under them, and the records of a
// "CombatMapObjectList" chunk of every file version are placed again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleBuilding.h"
#include "core/ByteStream.h"
#include "maps/cCombatMap.h"
#include "maps/cMapObjectDatabase.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace
{
struct FakeClient : IMapObjectClient
{
    struct Made
    {
        std::string name;
        float pos[3];
        int32_t rotation;
        float size[2];
        uint8_t option;
        bool building;
    };
    std::vector<Made> made;
    void CreateSprite(const char* name, const float p[3], cFixed r, const float*, cBaseMap*, uint8_t option) override
    {
        made.push_back({name, {p[0], p[1], p[2]}, r.raw, {0, 0}, option, false});
    }
    void CreateBuilding(const cMapObjectType& t, const float p[3], cFixed r, const float size[2], cBaseMap*) override
    {
        made.push_back({t.name, {p[0], p[1], p[2]}, r.raw, {size[0], size[1]}, 0, true});
    }
};

const char kTable[] =
    "Bridge\tCOMBAT_MAP\t4\t1\tBLbuilding_Bridge\tBridge\tGraphics\\Bridge.GR2\r"
    "Barn\tCOMBAT_MAP\t3\t1\tBlBuilding3x3\tBarn\tGraphics\\Barn.GR2\r"
    "Bush\tCOMBAT_MAP\t1\t1\tBLobject\tBush\tGraphics\\Bush.GR2\tx\t3\r";

struct Placement : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(db.LoadTableText(reinterpret_cast<const uint8_t*>(kTable), sizeof kTable - 1));
        map.SetTileSize(2.0f, 2.0f);
        ASSERT_TRUE(map.CreateTileMap(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                map.SetTileElevation(x, y, 3.0f);
        SetMapObjectClient(&client);
        GetPlacedMapObjectList().Clear();
    }
    void TearDown() override
    {
        SetMapObjectClient(nullptr);
        GetPlacedMapObjectList().Clear();
        gGame.m_bTacticalBattleOpen = 0;
        g_iSaveVersion = kSaveVersion;
    }
    cMapObjectDatabase db;
    cCombatMap map;
    FakeClient client;
};
}  // namespace

TEST_F(Placement, SpritesStandOnTheGroundAndBuildingsSnapTheirRotation)
{
    const float scale[3] = {1.0f, 1.0f, 1.0f};
    float pos[3] = {5.0f, 5.0f, 99.0f};
    PlaceMapSprite(pos, cFixed(), scale, nullptr, &map);
    EXPECT_TRUE(client.made.empty());
    PlaceMapSprite(pos, cFixed(), scale, db.FindObjectTypeByName("Bush"), &map);
    ASSERT_EQ(1u, client.made.size());
    EXPECT_FLOAT_EQ(3.0f, client.made[0].pos[2]);
    EXPECT_EQ(3, client.made[0].option);

    const float scale2[3] = {2.0f, 2.0f, 1.0f};
    const float at[3] = {10.0f, 10.0f, 3.0f};
    EXPECT_EQ(0, PlaceMapObject(at, cFixed::FromRaw(0x0800), scale2, nullptr, &map));
    // 0x0800 of a turn snaps to 0: the 3 x 1 footprint is then 1 x 3.
    PlaceMapObject(at, cFixed::FromRaw(0x0800), scale2, db.FindObjectTypeByName("Barn"), &map);
    ASSERT_EQ(2u, client.made.size());
    EXPECT_EQ(0, client.made[1].rotation);
    EXPECT_FLOAT_EQ(1 * 2 * 2.0f, client.made[1].size[0]);
    EXPECT_FLOAT_EQ(3 * 2 * 2.0f, client.made[1].size[1]);
    EXPECT_TRUE(GetPlacedMapObjectList().Items().empty());   // no battle scenario open

    gGame.m_bTacticalBattleOpen = 1;
    PlaceMapObject(at, cFixed::FromRaw(0x3F00), scale, db.FindObjectTypeByName("Barn"), &map);
    ASSERT_EQ(1u, GetPlacedMapObjectList().Items().size());
    EXPECT_EQ(0x4000, GetPlacedMapObjectList().Items()[0].rotation.raw);
    EXPECT_FLOAT_EQ(3.0f, GetPlacedMapObjectList().Items()[0].height);
}

TEST_F(Placement, OnTheCombatMapOfABattleScenarioEachBuildingStandsInTheBattle)
{
    cServerResourceBattleSystem battles;
    cServerResourceBattleSystem* const saved = g_pResourceBattleSystem;
    g_pResourceBattleSystem = &battles;
    cServerBattle battle(0, 0, 0, 0, 1);
    const float scale[3] = {1.0f, 1.0f, 1.0f};
    const float at[3] = {10.0f, 12.0f, 3.0f};
    // Without a battle of its own the map only gets its client buildings.
    PlaceMapObject(at, cFixed(), scale, db.FindObjectTypeByName("Barn"), &map);
    EXPECT_EQ(battle.GetFirstObject(), nullptr);

    battles.m_pStandAloneBattle = &battle;
    const struct
    {
        const char* type;
        int32_t rotation;
        float width, depth;  // world units: the footprint turned with the building, 2 per tile
        uint8_t kind;
    } kCases[] = {
        {"Barn", 0, 2.0f, 6.0f, 0},
        {"Barn", 0x4000, 6.0f, 2.0f, 0},
        {"Bridge", 0, 2.0f, 8.0f, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        PlaceMapObject(at, cFixed::FromRaw(c.rotation), scale, db.FindObjectTypeByName(c.type), &map);
        const auto* b = dynamic_cast<const cServerBattleBuilding*>(battle.GetFirstObject());
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->m_fWidth, c.width);
        EXPECT_FLOAT_EQ(b->m_fDepth, c.depth);
        EXPECT_EQ(b->m_uKind, c.kind);
        EXPECT_EQ(b->GetData()->m_Position[0], at[0]);
        EXPECT_EQ(b->GetData()->m_Position[1], at[1]);
        EXPECT_EQ(b->GetData()->GetFacing().raw, c.rotation);
    }
    // A bush is no building.
    const cServerBattleGameObject* last = battle.GetFirstObject();
    PlaceMapObject(at, cFixed(), scale, db.FindObjectTypeByName("Bush"), &map);
    EXPECT_EQ(battle.GetFirstObject(), last);
    battles.m_pStandAloneBattle = nullptr;
    g_pResourceBattleSystem = saved;
}

TEST_F(Placement, ABridgeRaisesTheTilesUnderItAndTwoMore)
{
    const cMapObjectType* bridge = db.FindObjectTypeByName("Bridge");
    ASSERT_NE(nullptr, bridge);
    // The 4 x 1 bridge at rotation 0 lies 1 x 4; the block grows to 1 x 6, 3 rows
    // before the centre tile (5, 6). A quarter turn: 4 x 1 grows to 6 x 1, 3 columns
    // before; three quarters step the rows backwards (one row here); half a turn
    // steps the columns backwards.
    struct Case
    {
        int32_t rotation;
        int32_t x0, x1, y0, y1;   // the raised block
    };
    const Case cases[] = {
        {0x0000, 5, 5, 3, 8},
        {0x4000, 2, 7, 6, 6},
        {0x8000, 5, 5, 3, 8},   // one column wide: stepping backwards changes nothing
        {0xC000, 2, 7, 6, 6},
    };
    for (const Case& c : cases)
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                map.SetTileElevation(x, y, 0.0f);
        ApplyBridgeElevation(bridge, &map, 11.0f, 13.0f, cFixed::FromRaw(c.rotation), 4.0f);
        int raisedCount = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool inBlock = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                raisedCount += map.GetTileElevation(x, y) == 5.0f;
                EXPECT_EQ(inBlock, map.GetTileElevation(x, y) == 5.0f) << c.rotation << " " << x << "," << y;
            }
        EXPECT_EQ(6, raisedCount) << c.rotation;
    }

    // Other types and a missing map change nothing.
    map.SetTileElevation(5, 6, 0.0f);
    ApplyBridgeElevation(db.FindObjectTypeByName("Barn"), &map, 11.0f, 13.0f, cFixed(), 4.0f);
    ApplyBridgeElevation(bridge, nullptr, 11.0f, 13.0f, cFixed(), 4.0f);
    EXPECT_EQ(0.0f, map.GetTileElevation(5, 6));

    // The placed list replays its bridges when the patches rebuild.
    gGame.m_bTacticalBattleOpen = 1;
    const float at[3] = {11.0f, 13.0f, 7.0f}, scale[3] = {1, 1, 1};
    PlaceMapObject(at, cFixed(), scale, bridge, &map);
    GetPlacedMapObjectList().ReplayBridges();
    EXPECT_FLOAT_EQ(8.0f, map.GetTileElevation(5, 3));
}

TEST_F(Placement, SavedPlacementsOfEveryVersionArePlacedAgain)
{
    struct Version
    {
        int32_t version;
        bool byId, floatPosition, facing, scale;
    };
    const Version versions[] = {
        {13, false, false, false, false},
        {14, false, false, true, false},
        {15, false, false, true, true},
        {17, false, true, true, true},
        {18, true, true, true, true},
        {kSaveVersion, true, true, true, true},
    };
    for (const Version& v : versions)
    {
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        struct Rec
        {
            const char* name;
            float x, y;
        };
        const Rec recs[] = {{"Barn", 2, 3}, {"Bush", 4, 1}, {"Unknown", 5, 5}, {"Bush", 0, 0}};
        // A record at (0, 0) is dropped; old files give tiles, whose centres are never 0.
        const int32_t count = v.floatPosition ? 4 : 3;
        out.WriteS32(count);
        for (const Rec& r : recs)
        {
            if (&r - recs == count)
                break;
            if (v.byId)
                out.WriteU32(uint32_t(HashMapObjectName(r.name)));
            else
                out.WriteBytes(r.name, std::string(r.name).size() + 1);
            if (v.floatPosition)
            {
                out.WriteF32(r.x);
                out.WriteF32(r.y);
                out.WriteF32(0.0f);
            }
            else
            {
                out.WriteS32(int32_t(r.x));
                out.WriteS32(int32_t(r.y));
            }
            if (v.facing)
                out.WriteS32(0x4000);
            if (v.scale)
                for (int i = 0; i < 3; ++i)
                    out.WriteF32(1.0f);
        }
        g_iSaveVersion = v.version;
        cCombatMapObjectList list;
        list.pGroundMap = &map;
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(list.Read(in)) << v.version;
        client.made.clear();
        EXPECT_EQ(2, PlaceSavedMapObjects(db, list, &map)) << v.version;
        ASSERT_EQ(2u, client.made.size()) << v.version;
        EXPECT_TRUE(client.made[0].building) << v.version;
        EXPECT_EQ("Barn", client.made[0].name);
        EXPECT_FALSE(client.made[1].building) << v.version;
        EXPECT_EQ(v.facing ? 0x4000 : 0, client.made[1].rotation) << v.version;
        // Old tile positions are tile centres of the old 6-unit tiles.
        EXPECT_FLOAT_EQ(v.floatPosition ? 2.0f : 15.0f, client.made[0].pos[0]) << v.version;
        EXPECT_FLOAT_EQ(3.0f, client.made[1].pos[2]) << v.version;   // on the ground
    }
}
