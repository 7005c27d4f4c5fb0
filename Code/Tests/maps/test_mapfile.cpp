// Map files: a kingdom map saved, loaded and saved again gives the same bytes; older
// map records and general-information chunks are read; malformed files are refused.
#include "MapFileFixture.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

#include "maps/cCombatMap.h"
#include "resource/cServerCombatMap.h"
#include "terrain/ter_DeepWaterRecord.h"

namespace
{
// Deep water is bit 8 and does not fit in a byte. Base records before version 3 store the layers
// as one byte, so the old-version tiles below use grass alone.
const uint16_t kGrassBit = 1 << 0, kMountainBit = 1 << 2, kMarshBit = 1 << 5, kShallowBit = 1 << 7, kDeepBit = 1 << 8;

// A 16 x 16 kingdom map: each tile's layers, extra flags, elevation, tile id,
// battle terrain byte and parcel differ.
void FillKingdomMap(cKingdomMap& map)
{
    // The layer index (i * 7 + y) % 6 comes to (x + 5 * y) % 6, so the six combinations run along
    // a row and shift from one row to the next. Tile (2, 0) gets index 2, the mountain.
    const uint16_t layers[] = {kGrassBit, kGrassBit | kShallowBit, kMountainBit, kMarshBit, kDeepBit, kGrassBit | kDeepBit};
    const uint16_t extras[] = {0, 0x0001, 0x0008, 0x0040, 0x0800, 0x0100, 0x0080 | 0x0004, 0x8000};
    // A failed ASSERT returns from the function it stands in, which is why this helper returns
    // void.
    ASSERT_TRUE(map.CreateTileMap(16, 16));
    ASSERT_TRUE(map.CreateTileIdGrid(16, 16, false));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int i = x + y * 16;
            map.GetTileMap().GetTile(x, y).usedLayers = layers[(i * 7 + y) % 6];
            // Most of these heights have no exact binary form, so the round trip's equality checks
            // pass only if the float comes back bit for bit. They run from -20 to about 74.35.
            map.SetTileElevation(x, y, float(i) * 0.37f - 20.0f);
            // The product wraps at 256: tile 20 gives 260, stored as 4. As 13 is odd, the 256
            // tiles still get 256 different bytes.
            map.SetTerrainByte(x, y, uint8_t(i * 13));
            map.SetTileId(x, y, uint16_t(i * 3 + 1));
            // Parcels are blocks of 4 x 4 tiles numbered 0 to 15 row by row: tile (5, 9) lies in 1
            // + 4 * 2 = 9.
            map.SetTileParcel(x, y, (x / 4) + 4 * (y / 4));
        }
    // The order matters: the flags are computed from the terrain first, the extra bits are added
    // on top, and the move grids are built last so that they take in both.
    map.UpdateAllTileFlags();
    for (int i = 0; i < 256; ++i)
        map.GetTileMap().GetTileAt(i).flags |= extras[(i * 5) % 8];
    map.BuildMoveGrids();
    map.SetSavedValues(-7, 123456);
    const float target[3] = {10.0f, 0.0f, 20.0f};
    const float eye[3] = {40.0f, 300.0f, -5.5f};
    map.SetSavedCamera(target, eye);
}

// Copies the grid's buffer so that two grids can be compared by content, and so that the result
// outlives a later rebuild of the grid.
std::vector<uint8_t> MoveGridBytes(const cMoveGrid& g)
{
    return std::vector<uint8_t>(g.bytes.get(), g.bytes.get() + g.size);
}

// The base record's fixed fields of an older version, for an 8 x 8 map.
void WriteOldBaseRecord(cByteWriter& w, int32_t version, int32_t width = 8, int32_t height = 8)
{
    w.WriteS32(version);
    w.WriteU32(0x10);
    w.WriteS32(width);
    w.WriteS32(height);
    // Together with the two single values further down, these four make the six that readers drop.
    // They are -1 so that a reader that is out of step would not find the expected 11 and 22.
    if (version < 4)
        for (int i = 0; i < 4; ++i)
            w.WriteS32(-1);
    w.WriteS32(11);
    w.WriteS32(22);
    if (version < 4)
        w.WriteS32(-1);
    // The filler is not zero, so a reader that fails to skip these 60 bytes gets a wrong camera
    // instead of plausible zeros.
    if (version < 1)
        for (int i = 0; i < 60; ++i)
            w.WriteU8(0xEE);
    if (version < 4)
        w.WriteS32(-1);
    // The first three floats are the camera target and the last three the eye, so a test expects
    // target[0] to be 1 and eye[2] to be 6.
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        w.WriteF32(f);
    if (version >= 5)
        for (float f : {7.0f, 8.0f, 0.0f})
            w.WriteF32(f);
    // The text has no length and no terminating zero; the line end closes it. A reader must
    // consume both CR and LF, or the tiles after it are read two or four bytes off.
    if (version < 2)
        for (char16_t c : std::u16string(u"Old realm\r\n"))
            w.WriteU16(c);
}

// Writes tiles whose values follow from their index, so a check at (x, y) can work out what to
// expect from x + y * width. A tile takes 12 bytes below base version 3 and 13 from there on,
// because the layers grow from one byte to two. The count is independent of the map size, so that
// a test can leave tiles out.
void WriteTiles(cByteWriter& w, int32_t baseVersion, int32_t count = 64)
{
    for (int i = 0; i < count; ++i)
    {
        // 0x0008 is the editor road flag, which lets the tests check that loading rebuilds the
        // road overlay from it.
        w.WriteU32(0x0008);
        w.WriteF32(float(i));
        if (baseVersion < 3)
            w.WriteU8(uint8_t(kGrassBit));
        else
            w.WriteU16(kGrassBit | kShallowBit);
        w.WriteU16(uint16_t(100 + i));
        w.WriteU8(uint8_t(i));
    }
}

// Builds a chunk body inside an expression. The parameter is a plain function pointer, so a lambda
// passed here cannot capture anything.
std::vector<uint8_t> Body(void (*fill)(cByteWriter&))
{
    std::vector<uint8_t> body;
    cByteWriter w(body);
    fill(w);
    return body;
}
}

// Saves a filled map to disk and to memory, loads the file into separate owners, compares it tile
// by tile, then saves the loaded copy and compares the bytes. The tile checks catch a field that
// is lost on loading, which the byte comparison alone would report without saying where.
TEST_F(MapFileTest, KingdomMapRoundTripIsByteIdentical)
{
    cKingdomMap& map = static_cast<cKingdomMap&>(*m_Maps.GetMap(KINGDOM));
    FillKingdomMap(map);
    m_Info.scenarioName = u"Norland";
    cSerializeMap save(u"map\\Norland.qxm");
    save.SetOwners(m_Owners);
    ASSERT_TRUE(save.Save());
    std::vector<uint8_t> first;
    ASSERT_TRUE(save.SaveToBytes(first));
    std::vector<uint8_t> onDisk;
    // The path is spelled in another case than the one saved, so this also checks that file lookup
    // ignores case.
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"MAP\\norland.QXM", onDisk));
    EXPECT_EQ(first, onDisk);
    EXPECT_EQ((std::vector<std::string>{"Header", "GameGeneralInfo", "KingdomMap", "RegionList", "ParcelRegionList", "BorderSystem"}), ChunkNames(first));

    // Loading goes into a second map list and info object, so that a value the loader leaves out
    // cannot be hidden by what the saved map still holds.
    cMapList loadedMaps;
    ASSERT_TRUE(loadedMaps.initialize());
    loadedMaps.GetMap(KINGDOM)->SetTileset(&m_Tileset);
    cGameGeneralInfo loadedInfo;
    cSerializeMap load(u"map\\Norland.qxm");
    load.SetOwners({&loadedMaps, &loadedInfo, nullptr, nullptr});
    ASSERT_TRUE(load.Load());
    EXPECT_EQ(u"Norland", loadedInfo.scenarioName);
    EXPECT_EQ((std::vector<int32_t>{7, 4, 7, 1}),
              std::vector<int32_t>(loadedInfo.loadedVersions, loadedInfo.loadedVersions + 4));

    cKingdomMap& loaded = static_cast<cKingdomMap&>(*loadedMaps.GetMap(KINGDOM));
    ASSERT_TRUE(loaded.IsSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            SCOPED_TRACE(testing::Message() << "tile " << x << "," << y);
            // The source map has the block flag on some tiles, tile 5 among them, and the loaded
            // one does not, so bit 0 is masked on both sides.
            EXPECT_EQ(map.GetTileFlags(x, y) & ~1, loaded.GetTileFlags(x, y));   // block never saved
            EXPECT_EQ(map.GetTileElevation(x, y), loaded.GetTileElevation(x, y));
            EXPECT_EQ(map.GetTileMap().GetTile(x, y).usedLayers, loaded.GetTileMap().GetTile(x, y).usedLayers);
            EXPECT_EQ(map.GetTerrainByte(x, y), loaded.GetTerrainByte(x, y));
            EXPECT_EQ(map.GetTileId(x, y), loaded.GetTileId(x, y));
            EXPECT_EQ(map.GetParcelAtTile(x, y), loaded.GetParcelAtTile(x, y));
        }
    // Tile 2 took extras[10 % 8], which is 0x0008. The overlay itself is derived when loading, so
    // this shows that the step after reading the tiles has run.
    EXPECT_EQ(6, loaded.GetTileMap().GetOverlayTileset(2, 0, 6));   // tile (2, 0) has the editor road

    // The loaded grids are the ones the map builds from the same terrain and flags.
    for (int i = 0; i < 256; ++i)
        map.GetTileMap().GetTileAt(i).flags &= ~TILE_FLAG_BLOCK;
    map.BuildMoveGrids();
    const std::vector<uint8_t> army = MoveGridBytes(loaded.GetTileMap().GetArmyGrid());
    EXPECT_EQ(MoveGridBytes(map.GetTileMap().GetArmyGrid()), army);
    EXPECT_EQ(MoveGridBytes(map.GetTileMap().GetShipGrid()), MoveGridBytes(loaded.GetTileMap().GetShipGrid()));
    // Guards the comparison above: two equal grids prove little if they hold a single cost, so
    // each kind of cost has to occur at least once.
    for (uint8_t cost : {1, 3, 5, 255})   // roads, grass, marsh, blocked
        EXPECT_NE(army.end(), std::find(army.begin(), army.end(), cost)) << int(cost);

    // The loader object saves what it has just read, from loadedMaps and loadedInfo, so anything
    // dropped or altered by the load shows up here as a difference.
    std::vector<uint8_t> second;
    ASSERT_TRUE(load.SaveToBytes(second));
    EXPECT_EQ(first, second);
}

TEST_F(MapFileTest, KingdomMapSavedWhileACombatMapIsCurrentKeepsItsStoredCamera)
{
    cKingdomMap& map = static_cast<cKingdomMap&>(*m_Maps.GetMap(KINGDOM));
    FillKingdomMap(map);
    // With a combat map current, the camera in use is not the kingdom map's, so the save has to
    // write the one stored by FillKingdomMap.
    m_Maps.SetCurrentMap(COMBAT);
    std::vector<uint8_t> bytes;
    cSerializeMap save(u"x.qxm");
    save.SetOwners(m_Owners);
    ASSERT_TRUE(save.SaveToBytes(bytes));
    // After the save the map in memory carries the flag as well, not just the file.
    EXPECT_TRUE(map.GetMapFlags() & MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT);

    cMapList other;
    ASSERT_TRUE(other.initialize());
    cSerializeMap load(u"x.qxm");
    // The other owners are null: the file also holds general information, and the load must pass
    // over it and still succeed.
    load.SetOwners({&other, nullptr, nullptr, nullptr});
    ASSERT_TRUE(load.LoadFromBytes(bytes.data(), bytes.size()));
    float target[3], eye[3];
    other.GetMap(KINGDOM)->GetSavedCamera(target, eye);
    EXPECT_EQ(20.0f, target[2]);
    EXPECT_EQ(300.0f, eye[1]);
    EXPECT_TRUE(other.GetMap(KINGDOM)->GetMapFlags() & MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT);
}

// Base versions 0 and 1: six dropped values, no view point, a description after the
// camera, 12-byte tiles; version 0 also has 60 dropped bytes. A kingdom record of
// version 5 has neither rivers nor a parcel grid.
TEST_F(MapFileTest, OldMapRecordsAreRead)
{
    // Each step changes the layout: 0 has the 60 bytes, 1 has the description, 3 has two-byte
    // layers, 4 has no dropped values.
    for (int32_t baseVersion : {0, 1, 3, 4})
    {
        SCOPED_TRACE(baseVersion);
        std::vector<uint8_t> body;
        cByteWriter w(body);
        // The kingdom record's own version comes first and is separate from the base version that
        // follows it. Both have to be passed in the right order.
        w.WriteS32(5);
        WriteOldBaseRecord(w, baseVersion);
        WriteTiles(w, baseVersion);
        cChunkBytes file;
        file.Header("QXMAP").Chunk("KingdomMap", body);

        cMapList maps;
        ASSERT_TRUE(maps.initialize());
        cSerializeMap load(u"old.qxm");
        load.SetOwners({&maps, nullptr, nullptr, nullptr});
        ASSERT_TRUE(load.LoadFromBytes(file.Bytes().data(), file.Bytes().size()));
        cBaseMap& map = *maps.GetMap(KINGDOM);
        EXPECT_EQ(baseVersion, map.GetLoadedVersion());
        int32_t a, b;
        map.GetSavedValues(a, b);
        EXPECT_EQ(11, a);
        EXPECT_EQ(22, b);
        float target[3], eye[3], view[3];
        map.GetSavedCamera(target, eye);
        map.GetSavedViewPoint(view);
        EXPECT_EQ(1.0f, target[0]);
        EXPECT_EQ(6.0f, eye[2]);
        // None of these base versions stores a view point, so 100 is the default and not a value
        // from the file.
        EXPECT_EQ(100.0f, view[0]);
        EXPECT_EQ(100.0f, view[1]);
        // The line end closes the text in the file but does not become part of the description.
        EXPECT_EQ(baseVersion < 2 ? u"Old realm" : u"", map.GetDescription());
        EXPECT_EQ(0x10u, map.GetMapFlags());
        // Tile (3, 2) of an 8-wide map has index 3 + 2 * 8 = 19, hence elevation 19, tile id 119
        // and terrain byte 19. A wrong tile size or a field skipped earlier would shift all of
        // these.
        EXPECT_EQ(0x0008, map.GetTileFlags(3, 2));
        EXPECT_EQ(19.0f, map.GetTileElevation(3, 2));
        EXPECT_EQ(baseVersion < 3 ? kGrassBit : (kGrassBit | kShallowBit), map.GetTileMap().GetTile(3, 2).usedLayers);
        EXPECT_EQ(119, map.GetTileId(3, 2));
        EXPECT_EQ(19, map.GetTerrainByte(3, 2));
        EXPECT_EQ(6, map.GetTileMap().GetOverlayTileset(3, 2, 6));   // the editor road's overlay
        EXPECT_EQ(-1, map.GetParcelAtTile(3, 2));
    }
}

TEST_F(MapFileTest, RecordsOfAnyGridSizeLoad)
{
    // Not square, not whole patches, or both: every tile and its parcel reads back
    // (a version 7 record: parcels of four bytes, no river block).
    const int32_t sizes[][2] = {{12, 12}, {8, 16}, {16, 8}, {3, 5}, {1, 1}};
    for (const auto& size : sizes)
    {
        const int32_t w = size[0], h = size[1];
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::vector<uint8_t> body;
        cByteWriter out(body);
        out.WriteS32(7);
        WriteOldBaseRecord(out, 5, w, h);
        WriteTiles(out, 5, w * h);
        for (int32_t i = 0; i < w * h; ++i)
            out.WriteS32(1 + i % 400);
        cChunkBytes file;
        file.Header("QXMAP").Chunk("KingdomMap", body);
        cMapList maps;
        ASSERT_TRUE(maps.initialize());
        cSerializeMap load(u"odd.qxm");
        load.SetOwners({&maps, nullptr, nullptr, nullptr});
        ASSERT_TRUE(load.LoadFromBytes(file.Bytes().data(), file.Bytes().size()));
        cKingdomMap& map = static_cast<cKingdomMap&>(*maps.GetMap(KINGDOM));
        ASSERT_EQ(w, map.GetWidthInTiles());
        ASSERT_EQ(h, map.GetHeightInTiles());
        // First, middle and last tile. For 3 x 5 these are 0, 7 and 14, at (0, 0), (1, 2) and (2,
        // 4); for 1 x 1 all three are tile 0.
        for (const int32_t i : {0, w * h / 2, w * h - 1})
        {
            const int32_t x = i % w, y = i / w;
            EXPECT_EQ(float(i), map.GetTileElevation(x, y)) << i;
            EXPECT_EQ(100 + i, map.GetTileId(x, y)) << i;
            EXPECT_EQ(1 + i % 400, map.GetParcelAtTile(x, y)) << i;
        }
    }
    // A map narrower than one patch is saved with its (empty) river block and loads.
    cKingdomMap small;
    ASSERT_TRUE(small.CreateTileMap(4, 6));
    ASSERT_TRUE(small.CreateTileIdGrid(4, 6, false));
    // (3, 5) is the last tile, index 23 of 24, so a grid that is cut short or laid out with the
    // wrong width would miss it.
    small.SetTileElevation(3, 5, 7.5f);
    small.SetTileParcel(3, 5, 9);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    small.Save(out);
    cKingdomMap back;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Load(in));
    EXPECT_TRUE(back.IsSize(4, 6));
    EXPECT_EQ(7.5f, back.GetTileElevation(3, 5));
    EXPECT_EQ(9, back.GetParcelAtTile(3, 5));
}

TEST_F(MapFileTest, OldCombatMapRecordCarriesItsName)
{
    std::vector<uint8_t> body;
    cByteWriter w(body);
    w.WriteS32(3);
    // Base version 4 has no description, so the text written next belongs to the combat record. It
    // sits between the base fields and the tiles.
    WriteOldBaseRecord(w, 4);
    for (char16_t c : std::u16string(u"Ford of Aln\r\n"))
        w.WriteU16(c);
    WriteTiles(w, 4);
    cChunkBytes file;
    file.Header("QXCOMBATMAP").Chunk("CombatMap", body);
    cSerializeCombatMap load(u"old.qxb");
    load.SetOwners(m_Owners);
    ASSERT_TRUE(load.LoadFromBytes(file.Bytes().data(), file.Bytes().size()));
    const cCombatMap& map = static_cast<const cCombatMap&>(*m_Maps.GetMap(COMBAT));
    EXPECT_EQ(u"Ford of Aln", map.GetOldName());
    // The last of the 64 tiles. It holds 63 only if the name was consumed exactly, line end
    // included.
    EXPECT_EQ(63.0f, map.GetTileElevation(7, 7));
}

// Version v stores v - 1 family versions, up to four, and version 6 adds the scenario name as a
// character count and two-byte characters. Version 3, for example, holds 31 and 32, and the other
// two must read as 0.
TEST_F(MapFileTest, GeneralInfoOfEveryVersion)
{
    struct Case
    {
        int32_t version;
        int32_t expected[4];
        const char16_t* name;
    };
    const Case cases[] = {
        {2, {31, 0, 0, 0}, u""},
        {3, {31, 32, 0, 0}, u""},
        {4, {31, 32, 33, 0}, u""},
        {5, {31, 32, 33, 34}, u""},
        {6, {31, 32, 33, 34}, u"Vale"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> body;
        cByteWriter w(body);
        w.WriteS32(c.version);
        for (int i = 0; i < c.version - 1 && i < 4; ++i)
            w.WriteS32(31 + i);
        if (c.version > 5)
        {
            w.WriteS32(4);
            for (char16_t ch : std::u16string(u"Vale"))
                w.WriteU16(ch);
        }
        cByteReader in(body.data(), body.size());
        cGameGeneralInfo info;
        // A leftover value: the cases below version 5 expect 0 here, so Read must clear the
        // families its version does not store.
        info.loadedVersions[3] = 99;
        ASSERT_TRUE(info.Read(in)) << c.version;
        // Nothing may be left over, which shows that Read takes exactly the fields of that
        // version.
        EXPECT_EQ(0u, in.Remaining()) << c.version;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], info.loadedVersions[i]) << c.version << " family " << i;
        EXPECT_EQ(c.name, info.scenarioName) << c.version;
    }

    // The editor saves no scenario name.
    cGameGeneralInfo editor;
    editor.scenarioName = u"Vale";
    editor.mapEditorActive = true;
    std::vector<uint8_t> body;
    cByteWriter w(body);
    editor.Write(w);
    // Six values of four bytes: the version, four family versions and a name length of 0. With the
    // name written, "Vale" would add 8 more bytes.
    EXPECT_EQ(6u * 4u, body.size());
}

TEST_F(MapFileTest, ChunkNamesIgnoreCaseButTheMagicMustMatch)
{
    cSerializeMap ser(u"x.qxm");
    EXPECT_EQ(CHUNK_Header, ser.FindChunk("header"));
    EXPECT_EQ(CHUNK_GamePoliticalRelationships, ser.FindChunk("GAMEPOLITICALRELATIONSHIPS"));
    EXPECT_EQ(CHUNK_GameScenarioLoadInfo, ser.FindChunk("GameScenarioLoadInfo"));
    EXPECT_EQ(-1, ser.FindChunk("Headers"));
    // Looks up the whole table. This also fails if two entries with different ids have names that
    // differ only in case, since one of them would then find the other's id.
    for (const sChunkName& c : g_ChunkNames)
        EXPECT_EQ(c.id, ser.FindChunk(c.name)) << c.name;

    cChunkBytes lower;
    lower.Chunk("hEADER", Body([](cByteWriter& w) {
        // Six bytes take in the string's terminating zero, which belongs to the magic in the file.
        // The version follows it.
        w.WriteBytes("QXMAP", 6);
        w.WriteS32(19);
    }));
    EXPECT_TRUE(ser.LoadFromBytes(lower.Bytes().data(), lower.Bytes().size()));
    // Loading a header puts its version in a global, so the value stays set for later loads until
    // another header replaces it.
    EXPECT_EQ(19, g_iSaveVersion);

    cChunkBytes wrongCase;
    wrongCase.Header("qxmap");
    EXPECT_FALSE(ser.LoadFromBytes(wrongCase.Bytes().data(), wrongCase.Bytes().size()));

    // 60 characters and the terminator make a frame; the 61st character does not.
    std::vector<uint8_t> frame(60, 'N');
    frame.push_back(0);
    // Four zero bytes are the body size. The size variable starts at -1 so that the 0 expected
    // below must come from the frame.
    frame.insert(frame.end(), {0, 0, 0, 0});
    cByteReader in(frame.data(), frame.size());
    std::string name;
    int32_t size = -1;
    EXPECT_TRUE(cSerializeChunkSet::ReadChunkHeader(in, name, size));
    EXPECT_EQ(60u, name.size());
    EXPECT_EQ(0, size);
}

TEST_F(MapFileTest, SavedGamesAndMapsLeaveOutChunksWithoutAnOwner)
{
    m_Info.scenarioName = u"Vale";
    cUserInfo user{3};
    cSerializeGame game(u"save.qxg");
    // The fourth owner is null, and the map list is present but has no kingdom grid. Both lead to
    // a missing chunk, not to an empty one.
    game.SetOwners({&m_Maps, &m_Info, &user, nullptr});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(game.SaveToBytes(bytes));
    // No kingdom map grid yet: the owner writes nothing and its chunk is left out.
    EXPECT_EQ((std::vector<std::string>{"Header", "GameGeneralInfo", "UserInfo"}), ChunkNames(bytes));
    cUserInfo readUser;
    cSerializeGame load(u"save.qxg");
    // This time the user info is the sole owner, so the general information that was just saved
    // has to be skipped to reach it.
    load.SetOwners({nullptr, nullptr, &readUser, nullptr});
    ASSERT_TRUE(load.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(3, readUser.localPlayerId);
    EXPECT_EQ(kSaveVersion, g_iSaveVersion);

    // Chunks of owners not built yet, and old chunks, are skipped on reading.
    cChunkBytes file;
    // The body bytes of the first two chunks mean nothing; the reader has to step over them by
    // size. {5, 0, 0, 0} is the player id 5, low byte first.
    file.Header("QXGAME").Chunk("GameArmyList", {1, 2, 3}).Chunk("EmpireList", {9}).Chunk("UserInfo", {5, 0, 0, 0});
    ASSERT_TRUE(load.LoadFromBytes(file.Bytes().data(), file.Bytes().size()));
    EXPECT_EQ(5, readUser.localPlayerId);
}

// Each malformed file fails the load and names the chunk in the message log.
TEST_F(MapFileTest, MalformedFilesAreRefused)
{
    // Makes a version 8 kingdom record whose stated size and actual number of tiles can disagree.
    // A version 8 record has a byte count for its rivers after the tiles; a negative riverBytes
    // leaves that count out.
    const auto kingdomBody = [](int32_t w, int32_t h, int tiles, int32_t riverBytes) {
        std::vector<uint8_t> body;
        cByteWriter out(body);
        out.WriteS32(8);
        WriteOldBaseRecord(out, 5, w, h);
        WriteTiles(out, 5, tiles);
        if (riverBytes >= 0)
            out.WriteS32(riverBytes);
        return body;
    };
    // Builds a chunk frame by hand, the name with its zero and then the size, because a size that
    // does not match the body is what these cases need.
    const auto sizeField = [](const char* name, int32_t size) {
        std::vector<uint8_t> raw(name, name + std::strlen(name) + 1);
        cByteWriter w(raw);
        w.WriteS32(size);
        return raw;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        const char* logged;
    };
    std::vector<Case> cases;
    // The last field is text that the log must contain. For a broken name it is just the part that
    // could be read.
    cases.push_back({"negative size", cChunkBytes().Header("QXMAP").Raw(sizeField("KingdomMap", -4)).Bytes(),
                     "KingdomMap"});
    cases.push_back({"size past the end of the file",
                     cChunkBytes().Header("QXMAP").Raw(sizeField("KingdomMap", 1000)).Raw({1, 2, 3}).Bytes(),
                     "KingdomMap"});
    // With 61 characters and no zero the name passes the limit of 60 before any end is found.
    cases.push_back({"name over 60 bytes", cChunkBytes().Header("QXMAP").Raw(std::vector<uint8_t>(61, 'A')).Bytes(),
                     "AAAA"});
    cases.push_back({"name without an end", cChunkBytes().Header("QXMAP").Raw({'K', 'i'}).Bytes(), "Ki"});
    cases.push_back({"unknown name", cChunkBytes().Header("QXMAP").Chunk("KingdomMaps", {}).Bytes(), "KingdomMaps"});
    cases.push_back({"other file kind", cChunkBytes().Header("QXGAME").Bytes(), "Header"});
    cases.push_back({"castle layouts", cChunkBytes().Header("QXMAP").Chunk("CastleLayouts", {}).Bytes(),
                     "CastleLayouts"});
    cases.push_back({"general info too old", cChunkBytes().Header("QXMAP").Chunk("GameGeneralInfo", {1, 0, 0, 0}).Bytes(),
                     "GameGeneralInfo"});
    cases.push_back({"height over 512", cChunkBytes().Header("QXMAP").Chunk("KingdomMap", kingdomBody(8, 520, 0, 0)).Bytes(),
                     "KingdomMap"});
    cases.push_back({"height 0", cChunkBytes().Header("QXMAP").Chunk("KingdomMap", kingdomBody(8, 0, 0, 0)).Bytes(),
                     "KingdomMap"});
    cases.push_back({"width over 512", cChunkBytes().Header("QXMAP").Chunk("KingdomMap", kingdomBody(520, 520, 0, 0)).Bytes(),
                     "KingdomMap"});
    cases.push_back({"width 0", cChunkBytes().Header("QXMAP").Chunk("KingdomMap", kingdomBody(0, 0, 0, 0)).Bytes(),
                     "KingdomMap"});
    // 63 tiles give 819 bytes where 8 x 8 needs 832. The river count is left out as well, so no
    // bytes after the tiles can stand in for the missing one.
    cases.push_back({"tiles cut short", cChunkBytes().Header("QXMAP").Chunk("KingdomMap", kingdomBody(8, 8, 63, -1)).Bytes(),
                     "KingdomMap"});
    // The river block claims bytes that lie in the next chunk.
    cases.push_back({"river block past its chunk",
                     cChunkBytes().Header("QXMAP").Chunk("KingdomMap", kingdomBody(8, 8, 64, 8))
                         .Chunk("GameGeneralInfo", Body([](cByteWriter& w) {
                             for (int32_t v : {6, 7, 4, 7, 1, 0})
                                 w.WriteS32(v);
                         })).Bytes(),
                     "KingdomMap"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log is removed before each case, so a name found afterwards was written by this load
        // and not by an earlier case.
        cFileSystem::Remove(u"Logs\\messages.txt");
        cSerializeMap load(u"bad.qxm");
        load.SetOwners(m_Owners);
        EXPECT_FALSE(load.LoadFromBytes(c.file.data(), c.file.size()));
        EXPECT_NE(std::string::npos, ReadLog().find(c.logged)) << ReadLog();
    }
    // A scenario name longer than its chunk reads the characters the chunk
    // holds, and the load goes on after the chunk.
    {
        const std::vector<uint8_t> longName =
            cChunkBytes().Header("QXMAP").Chunk("GameGeneralInfo", Body([](cByteWriter& w) {
                // The length is the largest signed 32-bit value, so doubling it to get bytes would
                // overflow. The single character that follows is what the reader must end up with.
                for (int32_t v : {6, 7, 4, 7, 1, 0x7FFFFFFF})
                    w.WriteS32(v);
                w.WriteU16('A');
            })).Bytes();
        cSerializeMap load(u"long.qxm");
        load.SetOwners(m_Owners);
        EXPECT_TRUE(load.LoadFromBytes(longName.data(), longName.size()));
        ASSERT_NE(m_Owners.pGeneralInfo, nullptr);
        EXPECT_EQ(m_Owners.pGeneralInfo->scenarioName, u"A");
    }
    // A record whose tiles are not there gets no grid made for them.
    const std::vector<uint8_t> claims512 =
        cChunkBytes().Header("QXMAP").Chunk("KingdomMap", kingdomBody(512, 512, 64, 0)).Bytes();
    cMapList fresh;
    ASSERT_TRUE(fresh.initialize());
    cSerializeMap load(u"bad.qxm");
    load.SetOwners({&fresh, nullptr, nullptr, nullptr});
    EXPECT_FALSE(load.LoadFromBytes(claims512.data(), claims512.size()));
    // A width of -1 means no tile map was created, so the length was checked before the grid was
    // made and not while reading into it.
    EXPECT_EQ(-1, fresh.GetMap(KINGDOM)->GetWidthInTiles());

    cSerializeMap missing(u"no such file.qxm");
    EXPECT_FALSE(missing.Load());
}

TEST_F(MapFileTest, AFileEndingWithItsLastChunkLoads)
{
    cChunkBytes file;
    // Version 5 has no scenario name, so the file ends right after the fourth family version. A
    // reader that looks for one more frame must take the end as a normal finish.
    file.Header("QXMAP").Chunk("GameGeneralInfo", Body([](cByteWriter& w) {
        for (int32_t v : {5, 1, 2, 3, 4})
            w.WriteS32(v);
    }));
    cSerializeMap load(u"x.qxm");
    load.SetOwners(m_Owners);
    EXPECT_TRUE(load.LoadFromBytes(file.Bytes().data(), file.Bytes().size()));
    EXPECT_EQ(4, m_Info.loadedVersions[3]);
    // A body its reader leaves partly unread is skipped to its end.
    cChunkBytes longer;
    // The user info takes four bytes and leaves {9, 9}. If they were not skipped, they would be
    // read as the start of the next chunk's name.
    longer.Header("QXMAP").Chunk("UserInfo", {1, 0, 0, 0, 9, 9}).Chunk("GameGeneralInfo", Body([](cByteWriter& w) {
        // The last value is 8 here and was 4 in the first file, so a value left from the first
        // load cannot pass the check.
        for (int32_t v : {5, 1, 2, 3, 8})
            w.WriteS32(v);
    }));
    EXPECT_TRUE(load.LoadFromBytes(longer.Bytes().data(), longer.Bytes().size()));
    EXPECT_EQ(8, m_Info.loadedVersions[3]);
}

// Writes of the test process are capped; the save fails and the old file stays.
TEST_F(MapFileTest, AFailedSaveKeepsTheOldFile)
{
    const uint8_t old[] = {'o', 'l', 'd'};
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"map\\Keep.qxm", old, sizeof old));
    FillKingdomMap(static_cast<cKingdomMap&>(*m_Maps.GetMap(KINGDOM)));
    cSerializeMap save(u"map\\Keep.qxm");
    save.SetOwners(m_Owners);

    // The 256 tiles alone take 256 * 13 = 3328 bytes, so the write runs into the cap of 1024
    // partway and the save fails after it has begun.
    const bool result = WithFileSizeCap(1024, [&] { return save.Save(); });

    EXPECT_FALSE(result);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"map\\Keep.qxm", bytes));
    // The old contents are intact, so the new bytes cannot have been written straight over the
    // file.
    EXPECT_EQ(std::vector<uint8_t>(old, old + 3), bytes);
    std::vector<cDirEntry> entries;
    ASSERT_TRUE(cFileSystem::ListDirectory(u"map", entries));
    EXPECT_EQ(1u, entries.size());   // no temporary file left behind
    EXPECT_NE(std::string::npos, ReadLog().find("Keep.qxm"));
}

// Placed objects of combat map files of older versions: by type name at tile
// centres (tile size 6) and the tile's height; scale from version 15, at most 10.
TEST_F(MapFileTest, CombatMapObjectsOfOlderVersions)
{
    cCombatMap& ground = static_cast<cCombatMap&>(*m_Maps.GetMap(COMBAT));
    ASSERT_TRUE(ground.CreateTileMap(8, 8));
    ground.SetTileElevation(2, 3, 4.5f);
    struct Case
    {
        int32_t version;
        float x, y, z;
        float scale;
    };
    const Case cases[] = {
        {14, 15.0f, 21.0f, 4.5f, 1.0f},
        {16, 15.0f, 21.0f, 4.5f, 10.0f},
        {20, 1.5f, 2.5f, 3.5f, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> body;
        cByteWriter w(body);
        w.WriteS32(3);
        for (int i = 0; i < 3; ++i)
        {
            if (c.version > 17)
                w.WriteU32(0xABCD0000u + uint32_t(i));
            else
                w.WriteBytes(i == 1 ? "Oak\r\n" : "Oak", i == 1 ? 5 : 4);
            const bool dropped = i == 2;   // at x <= 0 and y <= 0: nothing is placed
            if (c.version > 16)
                for (float f : {dropped ? 0.0f : 1.5f, dropped ? -1.0f : 2.5f, 3.5f})
                    w.WriteF32(f);
            else
            {
                // These are tile indexes, not positions; -1 in both marks the object that must not
                // be placed.
                w.WriteS32(dropped ? -1 : 2);
                w.WriteS32(dropped ? -1 : 3);
            }
            w.WriteS32(0x4000);
            if (c.version >= 15)
                for (float f : {12.0f, 12.0f, 12.0f})
                    w.WriteF32(f);
        }
        cChunkBytes file;
        file.Header("QXCOMBATMAP", c.version).Chunk("CombatMapObjectList", body);
        cCombatMapObjectList objects;
        // Has to be set before loading, since the reader takes the height of tile-based objects
        // from this map.
        objects.pGroundMap = &ground;
        cSerializeCombatMap load(u"b.qxb");
        load.SetOwners({nullptr, nullptr, nullptr, &objects});
        ASSERT_TRUE(load.LoadFromBytes(file.Bytes().data(), file.Bytes().size()));
        // The count in the file is 3. The dropped object is still read in full but adds no record.
        ASSERT_EQ(2u, objects.records.size());
        // The second object is the one whose name ended with CR LF, so the check on the name also
        // shows that the line end was removed.
        const cCombatMapObjectRecord& r = objects.records[1];
        EXPECT_EQ(c.version > 17 ? "" : "Oak", r.typeName);
        EXPECT_EQ(c.version > 17 ? 0xABCD0001u : 0u, r.typeId);
        EXPECT_FLOAT_EQ(c.x, r.position[0]);
        EXPECT_FLOAT_EQ(c.y, r.position[1]);
        EXPECT_FLOAT_EQ(c.z, r.position[2]);
        EXPECT_EQ(0x4000, r.facing);
        EXPECT_FLOAT_EQ(c.scale, r.scale[2]);
    }

    // A count the chunk cannot hold is refused before anything is made.
    cChunkBytes huge;
    // The count is 0x0FFFFFFF, low byte first, which is 268435455 objects, and three bytes follow
    // it.
    huge.Header("QXCOMBATMAP").Chunk("CombatMapObjectList", {0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3});
    cCombatMapObjectList objects;
    cSerializeCombatMap load(u"b.qxb");
    load.SetOwners({nullptr, nullptr, nullptr, &objects});
    EXPECT_FALSE(load.LoadFromBytes(huge.Bytes().data(), huge.Bytes().size()));
}

// The server's reader goes through every chunk; the last one's answer counts.
TEST_F(MapFileTest, ServerCombatMapReadsEveryChunk)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
        bool result;
        int32_t objects;
    };
    const std::vector<uint8_t> oneObject = Body([](cByteWriter& w) {
        w.WriteS32(1);
        w.WriteU32(7);
        // Position, facing and scale written in one go: the fourth value stands for the facing, an
        // integer, and 0.0f has the same four zero bytes as the integer 0.
        for (float f : {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
            w.WriteF32(f);
    });
    // The object list is read in all three cases, even after a bad header. The result differs by
    // order alone: an unknown chunk at the end gives false, while a failure before a good last
    // chunk is forgotten.
    const Case cases[] = {
        {"unknown first", cChunkBytes().Header("QXCOMBATMAP").Chunk("Bogus", {1}).Chunk("CombatMapObjectList", oneObject).Bytes(), true, 1},
        {"unknown last", cChunkBytes().Header("QXCOMBATMAP").Chunk("CombatMapObjectList", oneObject).Chunk("Bogus", {1}).Bytes(), false, 1},
        {"bad magic first", cChunkBytes().Header("QXMAP").Chunk("CombatMapObjectList", oneObject).Bytes(), true, 1},
    };
    for (const Case& c : cases)
    {
        cCombatMapObjectList objects;
        cSerializeServerCombatMap load(u"b.qxb");
        load.SetOwners({nullptr, nullptr, nullptr, &objects});
        EXPECT_EQ(c.result, load.LoadFromBytes(c.file.data(), c.file.size())) << c.what;
        EXPECT_EQ(size_t(c.objects), objects.records.size()) << c.what;
    }
}

// A combat map file read for a battle: the server's record takes the tiles, and the
// client's combat map built from it later reads the rivers from the file.
TEST_F(MapFileTest, CombatMapFileReadForABattleBuildsTheSameMap)
{
    std::vector<uint8_t> body;
    cByteWriter w(body);
    w.WriteS32(5);
    WriteOldBaseRecord(w, 5, 16, 16);
    WriteTiles(w, 5, 256);
    cDeepWaterRecord water;
    water.m_iRiverCount = 1;
    // A distinctive width that a float holds exactly, so the saved river bytes are easy to tell
    // apart when searched for at the end.
    water.m_Rivers[0].m_fWidth = 77.25f;
    water.m_Rivers[0].AppendSegment({1, 2}, {3, 4});
    cByteWriter waterOut;
    water.Save(waterOut, 2);
    const std::vector<uint8_t> waterBytes = waterOut.Take();
    // The rivers come directly after the tiles of the version 5 combat record, with no parcel
    // block as in a kingdom map.
    w.WriteBytes(waterBytes.data(), waterBytes.size());
    cChunkBytes source;
    source.Header("QXCOMBATMAP").Chunk("CombatMap", body);
    // The map is first loaded and saved by the editing serializer, so the battle reads a real file
    // from disk. LoadFromFile needs that file later, because the record does not hold the rivers.
    cSerializeCombatMap edit(u"Map\\Battle\\Ford.qxb");
    edit.SetOwners(m_Owners);
    ASSERT_TRUE(edit.LoadFromBytes(source.Bytes().data(), source.Bytes().size()));
    ASSERT_TRUE(edit.Save());
    std::vector<uint8_t> file;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"Map\\Battle\\Ford.qxb", file));
    EXPECT_EQ((std::vector<std::string>{"Header", "CombatMap"}), ChunkNames(file));

    cMapList battleMaps;
    ASSERT_TRUE(battleMaps.initialize());
    cServerCombatMap record;
    cSerializeServerCombatMap server(u"Map\\Battle\\Ford.qxb");
    cChunkOwners owners;
    owners.pMapList = &battleMaps;
    owners.pServerCombatMap = &record;
    server.SetOwners(owners);
    ASSERT_TRUE(server.Load());
    ASSERT_EQ(16, record.GetWidth());
    uint32_t flags;
    float elevation;
    uint16_t layers, id;
    ASSERT_TRUE(record.GetTileInfo(3, 2, flags, elevation, layers, id));
    // Tile (3, 2) of a 16-wide map has index 3 + 2 * 16 = 35, which gives elevation 35 and tile id
    // 135.
    EXPECT_EQ(35.0f, elevation);
    EXPECT_EQ(135, id);
    EXPECT_EQ(-1, battleMaps.GetMap(COMBAT)->GetWidthInTiles());   // the client map is built later

    cCombatMap& client = static_cast<cCombatMap&>(*battleMaps.GetMap(COMBAT));
    // Tiles come from the record and rivers from the file the record was read from, so that file
    // must still exist at this point.
    ASSERT_TRUE(client.LoadFromFile(record));
    EXPECT_EQ(35.0f, client.GetTileElevation(3, 2));
    EXPECT_EQ(6, client.GetTileMap().GetOverlayTileset(3, 2, 6));
    cSerializeCombatMap resave(u"again.qxb");
    resave.SetOwners({&battleMaps, nullptr, nullptr, nullptr});
    std::vector<uint8_t> again;
    ASSERT_TRUE(resave.SaveToBytes(again));
    // The record drops the battle terrain bytes and the saved values; the rivers came back.
    EXPECT_NE(again.end(), std::search(again.begin(), again.end(), waterBytes.begin(), waterBytes.end()));
    // The files are compared by size and not by content, because the dropped fields keep their
    // place in the record but hold other values.
    EXPECT_EQ(file.size(), again.size());
}

TEST_F(MapFileTest, KingdomMapParcelGridByRecordVersion)
{
    // Version 6 keeps one byte per tile; version 5 has no grid (every tile -1).
    for (int32_t version : {5, 6})
    {
        SCOPED_TRACE(version);
        std::vector<uint8_t> body;
        cByteWriter w(body);
        w.WriteS32(version);
        WriteOldBaseRecord(w, 4);
        WriteTiles(w, 4);
        if (version == 6)
            for (int i = 0; i < 64; ++i)
                w.WriteU8(uint8_t(i % 8 == 7 ? 0 : 200 + i % 8));
        cChunkBytes file;
        file.Header("QXMAP").Chunk("KingdomMap", body);
        cMapList maps;
        ASSERT_TRUE(maps.initialize());
        cSerializeMap load(u"old.qxm");
        load.SetOwners({&maps, nullptr, nullptr, nullptr});
        ASSERT_TRUE(load.LoadFromBytes(file.Bytes().data(), file.Bytes().size()));
        cKingdomMap& map = static_cast<cKingdomMap&>(*maps.GetMap(KINGDOM));
        EXPECT_EQ(version, map.GetVersion());
        // Tile (3, 5) has index 43, and 43 % 8 = 3 gives 203.
        EXPECT_EQ(version == 6 ? 203 : -1, map.GetParcelAtTile(3, 5));
        // A stored 0 means no parcel: the normal getter turns it into -1, while the raw getter
        // below still returns 0.
        EXPECT_EQ(-1, map.GetParcelAtTile(7, 2));
        EXPECT_EQ(version == 6 ? 0 : 0, map.GetRawParcelAtTile(7, 2));
    }
}
