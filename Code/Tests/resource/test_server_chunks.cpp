// The server game's "GameServer" chunk at both versions through the saved-game
// serializer, and the resource level's objects by tile and after a reset.
#include <gtest/gtest.h>

#include <cstring>

#include "ServerFixture.h"
#include "core/ByteStream.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "shell/cSerializeGame.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"

namespace
{
// Writes the name with its terminator, the body's size in bytes, then the body. "GameServer" with
// six integers takes 11 + 4 + 24 = 39 bytes. A text, if given, comes before the integers with its
// own terminator.
void AppendChunk(std::vector<uint8_t>& file, const char* name, const std::vector<int32_t>& ints,
                 const char* text = nullptr)
{
    // The body is built apart because its size has to be written ahead of it.
    std::vector<uint8_t> body;
    cByteWriter w(body);
    if (text)
        w.WriteBytes(text, std::strlen(text) + 1);
    for (int32_t v : ints)
        w.WriteS32(v);
    cByteWriter out(file);
    out.WriteBytes(name, std::strlen(name) + 1);
    out.WriteS32(int32_t(body.size()));
    out.WriteBytes(body.data(), body.size());
}

// A saved game of the header, "GameGeneralInfo" with the "GameServer" family
// version given, the empty parcel table, the empty army list, no combats and
// a "GameServer" body.
std::vector<uint8_t> SavedGame(int32_t iServerVersion, const std::vector<int32_t>& server)
{
    std::vector<uint8_t> file;
    AppendChunk(file, "Header", {kSaveVersion}, "QXGAME");
    // The fifth integer is the version under which the "GameServer" body is read, so it has to
    // match the layout passed in server.
    AppendChunk(file, "GameGeneralInfo", {6, 7, 4, 7, iServerVersion, 0});
    std::vector<int32_t> parcels = {0, -1, 0};  // version, highest ID, no ports
    parcels.resize(parcels.size() + 500, -1);     // 500 empty slots
    AppendChunk(file, "GameParcelList", parcels);
    AppendChunk(file, "GameArmyList", {0, 0});  // next army ID, no armies
    AppendChunk(file, "GameBattleSystem", {1, 0, 0});  // version, next combat ID, no combats
    AppendChunk(file, "GameServer", server);
    return file;
}

// Holds a server game and general info of its own, so a test can load one file into two of them
// and compare, without loading into the global server game.
struct ServerFile
{
    cServerGame server;
    cGameGeneralInfo info;

    bool Load(const std::vector<uint8_t>& bytes)
    {
        cSerializeGame s(u"test");
        s.SetOwners(Owners());
        return s.LoadFromBytes(bytes.data(), bytes.size());
    }
    std::vector<uint8_t> Save()
    {
        cSerializeGame s(u"test");
        s.SetOwners(Owners());
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(s.SaveToBytes(bytes));
        return bytes;
    }
    // The owners point at this object's members, so they are good only while it lives. Both Load
    // and Save ask for them afresh.
    cChunkOwners Owners()
    {
        cChunkOwners o;
        o.pGeneralInfo = &info;
        o.pServerGame = &server;
        return o;
    }
    // Lists the fields in the order of a version 1 body, so a test can compare them directly with
    // the integers it wrote.
    std::vector<int32_t> Fields() const
    {
        return {server.m_iTicksPerSecond, server.m_iWinner, server.m_iTick, server.m_iClientAllowedTick,
                server.m_iServerAllowedTick, server.m_iVictoryCandidate};
    }
};
}  // namespace

TEST_F(ServerTest, GameServerTravelsAtBothVersionsAndSavesAgainByteForByte)
{
    struct Case
    {
        const char* name;
        int32_t version;
        std::vector<int32_t> body;
        std::vector<int32_t> loaded;   // the six fields after the load
    };
    // A version 0 body holds just the ticks per second and the winner. The load must set the other
    // four itself: 0 for the three ticks and -1 for the candidate.
    const Case cases[] = {
        {"version 1", 1, {15, 3, 4500, 4509, 4510, 2}, {15, 3, 4500, 4509, 4510, 2}},
        {"version 1, undecided", 1, {15, -1, 7, 0, 0, -1}, {15, -1, 7, 0, 0, -1}},
        {"version 0: ticks from 0, no candidate", 0, {15, 5}, {15, 5, 0, 0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerFile first;
        first.server.m_iTick = 99;  // overwritten by every load
        first.server.m_iVictoryCandidate = 4;
        ASSERT_TRUE(first.Load(SavedGame(c.version, c.body)));
        EXPECT_EQ(first.Fields(), c.loaded);

        // Saves what was loaded, loads that into a fresh game and saves again. Equal bytes show
        // that nothing is lost or altered on the way.
        const std::vector<uint8_t> saved = first.Save();
        ServerFile second;
        ASSERT_TRUE(second.Load(saved));
        EXPECT_EQ(second.Fields(), c.loaded);
        EXPECT_EQ(second.Save(), saved);
        // Only the version 1 cases are held to give back the very bytes they were loaded from.
        if (c.version == 1)
        {
            EXPECT_EQ(saved, SavedGame(1, c.body)) << "the written file is the one read";
        }
    }
}

TEST_F(ServerTest, TheShipsTravelInTheirChunkAndALoadReplacesTheShipsThereWere)
{
    ServerFile first;
    ASSERT_TRUE(first.Load(SavedGame(1, {15, -1, 7, 0, 0, -1})));
    EXPECT_EQ(first.Save(), SavedGame(1, {15, -1, 7, 0, 0, -1})) << "no ships, no chunk";

    const float at[3] = {6.0f, 8.0f, 0.0f};
    first.server.GetResourceLevel().m_Ships.CreateAndAddShip(70, at)->GetShipData().m_iParcelID = 3;
    const std::vector<uint8_t> saved = first.Save();
    ServerFile second;
    // Ship 99 is there before the load. If loading added to the list instead of replacing it, the
    // count would be 2.
    second.server.GetResourceLevel().m_Ships.CreateAndAddShip(99, at);
    ASSERT_TRUE(second.Load(saved));
    const cServerShipList& ships = second.server.GetResourceLevel().m_Ships;
    ASSERT_EQ(1u, ships.GetShipCount()) << "the ship there was is gone";
    EXPECT_EQ(70, ships.GetShips()[0]->GetShipData().GetID());
    EXPECT_EQ(3, ships.GetShips()[0]->GetShipData().m_iParcelID);
    EXPECT_EQ(second.Save(), saved);
}

TEST_F(ServerTest, ABadGameServerBodyFailsTheLoadAndChangesNothing)
{
    struct Case
    {
        const char* name;
        int32_t version;
        std::vector<int32_t> body;
        bool loads;   // a body cut short is the serializer's to judge: it goes on after the chunk
    };
    // The first four bodies have their full length but one value out of range, and fail the load.
    // The last two run out of data: the load goes on and succeeds, but the fields must stay as
    // they were.
    const Case cases[] = {
        {"30 ticks per second", 1, {30, -1, 10, 0, 0, -1}, false},
        {"0 ticks per second at version 0", 0, {0, -1}, false},
        {"a winner beyond the houses", 1, {15, 16, 10, 0, 0, -1}, false},
        {"a candidate below -1", 1, {15, -1, 10, 0, 0, -2}, false},
        {"cut short", 1, {15, -1, 10}, true},
        {"empty", 0, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ServerFile f;
        f.server.m_iTick = 42;
        f.server.m_iWinner = 1;
        EXPECT_EQ(f.Load(SavedGame(c.version, c.body)), c.loads);
        // 42 and 1 are the values set above, the rest those of a fresh game. In the short body the
        // tick of 10 is there to be read, so this also shows that no part of a body is applied
        // alone.
        EXPECT_EQ(f.Fields(), (std::vector<int32_t>{15, 1, 42, 0, 0, -1}));
    }
}

TEST_F(ServerTest, TheGameObjectSavesAndLoadsTheServerGame)
{
    cChunkOwners owners = gGame.GetChunkOwners();
    EXPECT_EQ(owners.pServerGame, &GetServerGame());
}

TEST_F(ServerTest, ObjectsOnATileAreDeletedWhateverTheirType)
{
    cMapList maps;
    ASSERT_TRUE(maps.initialize());
    cBaseMap& map = *maps.GetMap(KINGDOM);
    // Tiles are 2 by 2, so a position is halved and rounded down: (7.9, 5.9) gives (3, 2), while x
    // = 8.0 gives 4 and already belongs to the next tile. x = 100 would give 50 and is held to 7,
    // the last of 8 columns.
    map.SetTileSize(2.0f, 2.0f);
    ASSERT_TRUE(map.CreateTileMap(8, 8));

    cServerResourceLevel level;
    const float inTile[3] = {6.5f, 4.1f, 0.0f};     // tile (3, 2)
    const float alsoIn[3] = {7.9f, 5.9f, 1.0f};     // tile (3, 2)
    const float beside[3] = {8.0f, 4.0f, 0.0f};     // tile (4, 2)
    const float beyond[3] = {100.0f, 4.5f, 0.0f};   // clamped to tile (7, 2)
    level.CreateTree(1, inTile);
    level.CreateBuilding(2, alsoIn, 5);
    level.CreateTree(3, beside);
    level.CreateTree(4, beyond);
    // This object is created without a position and joins the list at the back, where the next
    // line finds it to place it on tile (3, 2).
    level.AddResourceObject(level.CreateObjectOfType(cServerResourceObject::TYPE_BATTLE_OBJECT));
    level.GetObjects().back()->GetData().SetPosition(inTile);

    level.DeleteObjectsOnTile(nullptr, 3, 2);   // no map: nothing
    EXPECT_EQ(level.GetObjectCount(), 5);
    level.DeleteObjectsOnTile(&map, 3, 2);
    // Five objects less the tree, the building and the battle object on the tile leave two, still
    // in the order they were added.
    ASSERT_EQ(level.GetObjectCount(), 2);
    EXPECT_EQ(level.GetObjects()[0]->GetData().GetTypeID(), 3);
    EXPECT_EQ(level.GetObjects()[1]->GetData().GetTypeID(), 4);
    level.DeleteObjectsOnTile(&map, 7, 2);
    EXPECT_EQ(level.GetObjectCount(), 1);
    // The three trees and the building account for the 4. Deleting objects does not bring the
    // number down.
    EXPECT_EQ(level.GetNextObjectID(), 4) << "IDs are never reused";

    // A reset game reads its objects as version 0 until "GameGeneralInfo" says otherwise.
    gGame.m_GeneralInfo.loadedVersions[0] = 7;
    // The level is a local one, yet its reset also clears the version kept in the global gGame.
    level.Reset();
    EXPECT_EQ(gGame.m_GeneralInfo.loadedVersions[0], 0);
    EXPECT_EQ(level.GetObjectCount(), 0);
    EXPECT_EQ(level.GetNextObjectID(), 0);
}
