// What stands on a kingdom map: the tree and building objects of the resource
// level travel in the map file's "ResourceObjects" chunk and mark their tiles
// when read; a new map is decorated with trees on its woods, a mountain on its
// rock and a building on a site of every parcel, the same for the same seed;
// the editor's brushes replace what stands on their tile.
#include <limits>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "MapFileFixture.h"
#include "core/ByteStream.h"
#include "maps/cCombatMap.h"
#include "maps/cDecorationSprites.h"
#include "maps/cKingdomMap.h"
#include "maps/cKingdomMapObjects.h"
#include "maps/cMapObjectDatabase.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"

namespace
{
// The game's own map object table in the global database for one test.
class GameTable
{
public:
    // The tables are cleared before the load because loading the object table also fills the scrub
    // variants that the brush test reads; clearing afterwards would wipe them.
    GameTable()
    {
        // Binary mode passes the bytes to the parser without newline translation.
        std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/MapObjects.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cMapObjectDatabase::ResetDecorationCounters();
        ClearDecorationTables();
        GetMapObjectDatabase().Clear();
        // An EXPECT is used because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(GetMapObjectDatabase().LoadTableText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // The database and the server game's level are global, so both are emptied here; as a
    // destructor this also runs when an ASSERT ends the test early.
    ~GameTable()
    {
        GetMapObjectDatabase().Clear();
        GetServerGame().GetResourceLevel().DeleteResourceObjects();
    }
    // The name must exist in the table, since the result of the search is used without a null
    // check.
    static int32_t Id(const char* name) { return GetMapObjectDatabase().FindObjectTypeByName(name)->typeId; }
    static const cMapObjectType* Type(int32_t id) { return GetMapObjectDatabase().FindObjectType(id); }
};

class ResourceObjectsFileTest : public MapFileTest
{
protected:
    // As a member, the table is loaded before SetUp and the test body run, and cleared once they
    // are done.
    GameTable m_Table;
};
}  // namespace

TEST_F(ResourceObjectsFileTest, TreesMountainsAndBuildingsTravelInTheMapFileAndMarkTheirTiles)
{
    cKingdomMap& map = static_cast<cKingdomMap&>(*m_Maps.GetMap(KINGDOM));
    map.SetTileSize(2.0f, 2.0f);
    ASSERT_TRUE(map.CreateTileMap(16, 16));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            map.GetTileMap().GetTile(x, y).usedLayers = 1;  // grass
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    level.DeleteResourceObjects();
    // With tiles of 2 x 2 units, the tree at (5, 7) stands on tile (2, 3), the mountain at (17,
    // 17) on (8, 8) and the house at (25, 3) on (12, 1).
    const float tree[3] = {5.0f, 7.0f, 1.0f}, mountain[3] = {17.0f, 17.0f, 2.0f}, house[3] = {25.0f, 3.0f, 0.5f};
    level.CreateTree(GameTable::Id("Pine_1"), tree);
    level.CreateTree(GameTable::Id("Mountain_1"), mountain);
    level.CreateBuilding(GameTable::Id("House"), house, 7);
    level.CreateTree(12345, tree);  // a type the table does not know
    m_Owners.pResourceObjects = &level;
    cSerializeMap save(u"map\\Objects.qxm");
    save.SetOwners(m_Owners);
    ASSERT_TRUE(save.Save());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(save.SaveToBytes(bytes));
    EXPECT_EQ((std::vector<std::string>{"Header", "GameGeneralInfo", "KingdomMap", "RegionList", "ParcelRegionList", "ResourceObjects",
                                        "BorderSystem"}),
              ChunkNames(bytes));

    // The same level is used for saving and loading, so it is emptied first; whatever it holds
    // afterwards came from the file.
    level.DeleteResourceObjects();
    cMapList loadedMaps;
    ASSERT_TRUE(loadedMaps.initialize());
    loadedMaps.GetMap(KINGDOM)->SetTileset(&m_Tileset);
    cGameGeneralInfo info;
    cSerializeMap load(u"map\\Objects.qxm");
    cChunkOwners owners{&loadedMaps, &info, nullptr, nullptr};
    owners.pResourceObjects = &level;
    load.SetOwners(owners);
    ASSERT_TRUE(load.Load());
    ASSERT_EQ(level.GetObjectCount(), 3) << "the object of an unknown type is dropped";
    // The dropped object had ID 3, and the next ID still counts it, so an ID that was once given
    // out is not handed out again.
    EXPECT_EQ(level.GetNextObjectID(), 4);
    const int32_t ids[] = {0, 1, 2};
    const int32_t codes[] = {cServerResourceObject::TYPE_TREE, cServerResourceObject::TYPE_TREE,
                             cServerResourceObject::TYPE_BUILDING};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(level.GetObjects()[size_t(i)]->GetData().GetID(), ids[i]);
        EXPECT_EQ(level.GetObjects()[size_t(i)]->GetType(), codes[i]);
    }
    EXPECT_EQ(level.GetObjects()[0]->GetData().GetPosition()[1], 7.0f);
    // The building was created third, so it is object 2 and the cast fits; its creation value 7
    // must survive the file.
    EXPECT_EQ(static_cast<const cServerResourceBuildingData&>(level.GetObjects()[2]->GetData()).m_iCreationValue, 7);
    EXPECT_EQ(level.GetResourceObject(2), level.GetObjects()[2].get());

    const cBaseMap& loaded = *loadedMaps.GetMap(KINGDOM);
    // Both bits of 0x120 must be set, so the mask is compared with itself instead of with zero.
    EXPECT_EQ(loaded.GetTileFlags(2, 3) & 0x120, 0x120) << "the tree's tile";
    EXPECT_EQ(level.GetResourceObjectAt(&loaded, 2, 3), level.GetObjects()[0].get());
    // The loop covers a ring one tile wide around the mountain, so a footprint that is too large
    // fails as well as one that is too small.
    for (int32_t y = 6; y <= 10; ++y)
        for (int32_t x = 6; x <= 10; ++x)
        {
            const bool under = x >= 7 && x <= 9 && y >= 7 && y <= 9;  // the 3 x 3 mountain at tile (8, 8)
            EXPECT_EQ((loaded.GetTileFlags(x, y) & 0x220) == 0x220, under) << x << "," << y;
            const size_t i = size_t(x + y * 16);
            // The grids are stored row by row, so tile (8, 8) of the 16 wide map is entry 136. The
            // value 255 blocks a tile, here for armies and ships alike.
            EXPECT_EQ(loaded.GetArmyMoveGrid()[i] == 255 && loaded.GetShipMoveGrid()[i] == 255, under)
                << "blocked " << x << "," << y;
        }
    EXPECT_EQ(loaded.GetTileFlags(12, 1) & 0x120, 0) << "a building marks nothing when read";
    EXPECT_TRUE(level.RemoveResourceObject(1));
    EXPECT_FALSE(level.RemoveResourceObject(1));
}

TEST(ResourceObjectsChunk, BadBodiesFailAndOldVersionsNumberTheirObjects)
{
    GameTable table;
    const int32_t pine = GameTable::Id("Pine_1");
    // Builds a chunk body by hand: the head numbers, then for each object its type code, type ID,
    // position and, if asked, an ID counted from 40. The head gives the next ID and the object
    // count, or the count alone for version 0.
    auto body = [&](std::initializer_list<int32_t> head, int32_t objects, int32_t typeCode, bool withId) {
        std::vector<uint8_t> bytes;
        cByteWriter w(bytes);
        for (int32_t v : head)
            w.WriteS32(v);
        for (int32_t i = 0; i < objects; ++i)
        {
            w.WriteS32(typeCode);
            // The type must be one the table knows, or the object would be dropped and the counts
            // below would not match.
            w.WriteS32(pine);
            w.WriteF32(1.0f), w.WriteF32(2.0f), w.WriteF32(3.0f);
            if (withId)
                w.WriteS32(40 + i);
        }
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t version;
        bool ok;
        int32_t count;
        int32_t firstId;
    };
    // An unknown type code fails the whole load, unlike an unknown type ID, which only loses its
    // object. A declared count must also fit the bytes: the cut record promises two objects and
    // carries one.
    const Case cases[] = {
        {"two trees", body({9, 2}, 2, 2, true), 7, true, 2, 40},
        {"a count beyond the bytes", body({9, 1000000}, 2, 2, true), 7, false, 0, 0},
        {"a negative count", body({9, -1}, 0, 2, true), 7, false, 0, 0},
        {"an unknown type code", body({9, 1}, 1, 4, true), 7, false, 0, 0},
        {"a cut record", body({9, 2}, 1, 2, true), 7, false, 0, 0},
        {"version 0: no next ID, no object IDs", body({2}, 2, 2, false), 0, true, 2, 0},
    };
    for (const Case& c : cases)
    {
        cServerResourceLevel level;
        cByteReader in(c.bytes.data(), c.bytes.size());
        // With no map given, the objects are read without marking any tiles.
        EXPECT_EQ(level.LoadResourceObjects(in, c.version, GetMapObjectDatabase(), nullptr), c.ok) << c.what;
        if (!c.ok)
            continue;
        // This has to stop the test on a wrong count, because the next lines index the first two
        // objects.
        ASSERT_EQ(level.GetObjectCount(), c.count) << c.what;
        // Version 0 stores no IDs, so its objects are numbered from 0 in file order; version 7
        // keeps the stored 40 and 41.
        EXPECT_EQ(level.GetObjects()[0]->GetData().GetID(), c.firstId) << c.what;
        EXPECT_EQ(level.GetObjects()[1]->GetData().GetID(), c.firstId + 1) << c.what;
    }
}

namespace
{
// The last three are layer indexes, not masks; BuildDecoratedMap shifts them into bits.
constexpr int32_t kSize = 32, kWood = 4, kRock = 2, kGrass = 0;

// Woods in columns 0..9, rock in the 3 x 3 tiles around (22, 22), grass
// elsewhere; parcel 1 west of column 16, parcel 2 east of it.
void BuildDecoratedMap(cKingdomMap& map)
{
    map.SetTileSize(2.0f, 2.0f);
    // A failed ASSERT in a helper leaves only the helper, and the calling test goes on.
    ASSERT_TRUE(map.CreateTileMap(kSize, kSize));
    ASSERT_TRUE(map.CreateTileIdGrid(kSize, kSize, false));
    int32_t counts[kParcelRegionCount] = {};
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            const bool rock = std::abs(x - 22) <= 1 && std::abs(y - 22) <= 1;
            const int32_t layer = rock ? kRock : x < 10 ? kWood : kGrass;
            // Each tile uses exactly one layer: wood sets bit 4 (16), rock bit 2 (4) and grass bit
            // 0 (1).
            map.GetTileMap().GetTile(x, y).usedLayers = uint16_t(1u << layer);
            if (!rock)
                map.SetTileFlags(x, y, 0x10, true);
            const int32_t parcel = x < 16 ? 1 : 2;
            map.SetTileParcel(x, y, parcel);
            ++counts[parcel];
        }
    // The tile counts must be complete before this call; each of the two parcels has 16 x 32 = 512
    // tiles.
    map.GetParcelRegions().MarkParcelsOnMap(counts);
}

// The comparison is exact, floats included, because a repeated seed must give identical positions.
// IDs and heights are left out.
struct Placed
{
    int32_t typeId;
    float x, y;
    bool operator==(const Placed&) const = default;
};

// Decorates the map into the shared level and returns a copy of what was placed, so one run's
// result can be compared after the next run has emptied the level.
std::vector<Placed> Decorate(cKingdomMap& map, unsigned seed, cKingdomMapObjectCounts* counts = nullptr)
{
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    level.DeleteResourceObjects();
    const cKingdomMapObjectCounts n = PlaceKingdomMapObjects(map, level, GetMapObjectDatabase(), kWood, kRock, seed);
    if (counts)
        *counts = n;
    std::vector<Placed> placed;
    for (const auto& o : level.GetObjects())
        placed.push_back({o->GetData().GetTypeID(), o->GetData().GetPosition()[0], o->GetData().GetPosition()[1]});
    return placed;
}
}  // namespace

TEST(KingdomMapObjects, WoodsGetTreesRockAMountainAndEveryParcelABuildingTheSameForASeed)
{
    GameTable table;
    // Placing objects also writes flags and parcel sites into the map, so each run gets a fresh
    // one; decorating one map twice would not start from the same state.
    cKingdomMap map, again, other;
    for (cKingdomMap* m : {&map, &again, &other})
        BuildDecoratedMap(*m);
    cKingdomMapObjectCounts counts;
    const std::vector<Placed> placed = Decorate(map, 1, &counts);
    EXPECT_EQ(Decorate(again, 1), placed) << "the same seed decorates the same way";
    // Without this check, a placement that ignored its seed would pass the comparison above.
    EXPECT_NE(Decorate(other, 2), placed);

    // The woods have 10 x 32 = 320 tiles, and more than 256 trees are asked for.
    EXPECT_GT(counts.trees, 8 * kSize) << "a tree on nearly every wood tile";
    EXPECT_GT(counts.scrub, 0);
    EXPECT_EQ(counts.mountains, 1);
    int32_t keeps = 0, churches = 0;
    for (const Placed& p : placed)
    {
        const cMapObjectType* type = GameTable::Type(p.typeId);
        ASSERT_NE(type, nullptr);
        // Tiles are 2 units wide, and the offset is measured from the tile centre: x = 13.5 is
        // 6.75 tiles, so tile 6 with dx = 6.75 - 6.5 = 0.25.
        const int32_t tx = int32_t(p.x / 2.0f), ty = int32_t(p.y / 2.0f);
        const float dx = p.x / 2.0f - (float(tx) + 0.5f), dy = p.y / 2.0f - (float(ty) + 0.5f);
        SCOPED_TRACE(type->name + " at tile " + std::to_string(tx) + "," + std::to_string(ty));
        if (type->category == MAPOBJ_RL_TREE)
        {
            // Trees stand on wood tiles, scrub also beside them; both inside
            // their tile, never on a building's tile.
            EXPECT_LE(tx, type->name.rfind("Scrub", 0) == 0 ? 10 : 9);
            // A tree on the five-point grid reaches 0.25 + 0.20 = 0.45 from the centre; scrub
            // stays closer at 1/3 + 0.05. The small addition allows for rounding in the world
            // position.
            EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 0.45f + 1e-4f);
            EXPECT_EQ(map.GetTileFlags(tx, ty) & 0x120, 0x120);
            EXPECT_EQ(map.GetTileFlags(tx, ty) & 0x200, 0);
        }
        else if (type->category == MAPOBJ_RL_MOUNTAIN)
            EXPECT_TRUE(tx == 22 && ty == 22);
        else
        {
            EXPECT_EQ(type->category, MAPOBJ_RL_BUILDING);
            // Placing a building sets this bit on its tile, the same bit that must be clear under
            // every tree.
            EXPECT_EQ(map.GetTileFlags(tx, ty) & 0x200, 0x200);
            keeps += type->name == "Castle_Keep";
            churches += type->name == "Church";
        }
    }
    EXPECT_EQ(keeps, 1) << "the second parcel's site lies too near the first castle";
    EXPECT_EQ(churches, 2) << "one beside the keep, one as the second parcel's building";
    // Every parcel gets its seed tile on its site, with or without a keep, and
    // its castle site on its own tiles beside the site's 5 x 5 square, never
    // on it: the village at the seed keeps its land.
    for (int32_t parcel : {1, 2})
    {
        const cParcelRegion& r = *map.GetParcelRegions().Get(parcel);
        SCOPED_TRACE("parcel " + std::to_string(parcel));
        EXPECT_TRUE(r.HasSeedTile());
        // The loops below use the site's coordinates, which mean nothing without a site, so the
        // test stops here.
        ASSERT_TRUE(r.HasCastleSite());
        const int32_t side = cParcelRegion::FootprintSide(r.m_uCastleSize);
        for (int32_t y = r.m_Castle[1]; y < r.m_Castle[1] + side; ++y)
            for (int32_t x = r.m_Castle[0]; x < r.m_Castle[0] + side; ++x)
            {
                EXPECT_EQ(map.GetParcelAtTile(x, y), parcel) << x << "," << y;
                // The square is half open: a seed at (4, 10) covers x from 4 to 8 and y from 10 to
                // 14, so a castle may start at x = 9.
                EXPECT_FALSE(x >= r.m_Seed[0] && x < r.m_Seed[0] + 5 && y >= r.m_Seed[1] && y < r.m_Seed[1] + 5)
                    << x << "," << y;
            }
    }
}

TEST(KingdomMapObjects, TheEditorBrushesReplaceWhatStandsOnTheirTile)
{
    GameTable table;
    cKingdomMap map;
    BuildDecoratedMap(map);
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    level.DeleteResourceObjects();
    // Finds objects by their own positions, not by the tile flags, so the objects and the marks
    // are checked independently.
    auto idsOnTile = [&](int32_t x, int32_t y) {
        std::vector<int32_t> ids;
        for (const auto& o : level.GetObjects())
        {
            int32_t tx = -1, ty = -1;
            o->GetData().GetTilePosition(&map, tx, ty);
            if (tx == x && ty == y)
                ids.push_back(o->GetData().GetID());
        }
        return ids;
    };
    // Two neighbouring tiles are planted; the second is the control that shows a brush touches
    // only its own tile.
    map.PlaceSpriteLayout(3, 3, 0, kTileFlagDeciduous);
    map.PlaceSpriteLayout(4, 3, 0, kTileFlagDeciduous);
    // The IDs have to be noted before the scatter. The later lookup of the old IDs relies on new
    // objects not reusing them.
    const std::vector<int32_t> first = idsOnTile(3, 3), neighbour = idsOnTile(4, 3);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(map.GetTileFlags(3, 3) & 0x120, 0x120);

    // Every scrub variant of the kingdom row one known scrub type, so that the
    // scatter places something whatever variants it draws.
    int32_t scrubType = 0;
    // Takes the first set variant of the row that the object table filled; the search ends as soon
    // as one is found.
    for (int32_t i = 0; i < kScrubPerRow && !scrubType; ++i)
        scrubType = GetScrubSpriteType(0, i);
    ASSERT_NE(scrubType, 0);
    for (int32_t i = 0; i < kScrubPerRow; ++i)
        SetScrubSpriteType(0, i, scrubType);
    map.PlaceSpriteScatter(3, 3, 2);
    const std::vector<int32_t> scrub = idsOnTile(3, 3);
    ASSERT_FALSE(scrub.empty());
    for (int32_t id : first)
        EXPECT_EQ(level.GetResourceObject(id), nullptr) << "the layout's tree " << id << " was replaced";
    EXPECT_EQ(idsOnTile(4, 3), neighbour) << "the next tile keeps its trees";

    // A count of 0 works as an eraser: the old objects go and nothing replaces them.
    map.PlaceSpriteScatter(3, 3, 0);
    EXPECT_TRUE(idsOnTile(3, 3).empty());
    EXPECT_EQ(map.GetTileFlags(3, 3) & 0x120, 0) << "an emptied tile carries no tree marks";

    // The combat map's brushes place nothing.
    cCombatMap combat;
    ASSERT_TRUE(combat.CreateTileMap(16, 16));
    // The combat map has no objects of its own here, so the shared level's count is what would
    // reveal a stray placement.
    const int32_t before = level.GetObjectCount();
    combat.PlaceSpriteLayout(3, 3, 0, kTileFlagDeciduous);
    combat.PlaceSpriteScatter(3, 3, 2);
    EXPECT_EQ(level.GetObjectCount(), before);
}

// A resource object's tile from its position, which a file gives: positions
// off the map, huge or not a number land on the nearest edge tile.
TEST(KingdomMapObjects, AnObjectsTileIsClampedToTheMapWhateverItsPosition)
{
    GameTable table;
    cKingdomMap map;
    BuildDecoratedMap(map);
    float w = 0, d = 0;
    // The cases are written in multiples of the map's own tile size, so they hold whatever size
    // the helper sets.
    map.GetTileSize(w, d);
    const int32_t lastX = map.GetWidthInTiles() - 1, lastY = map.GetHeightInTiles() - 1;
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    // Column and row are clamped separately, so one bad coordinate does not spoil the other. On 32
    // tiles, w * 36 gives column 36 and is held at 31. Not a number counts as 0, and 8.5e37 does
    // not fit an int32_t, so it has to be limited before it is converted.
    const struct
    {
        float x, y;
        int32_t column, row;
    } cases[] = {
        {1.5f * w, 2.5f * d, 1, 2},  {-0.5f * w, -3.0f * d, 0, 0}, {8.5e37f, -8.5e37f, lastX, 0},
        {kNaN, kInf, 0, lastY},      {-kInf, kNaN, 0, 0},          {w * float(lastX + 5), 0.0f, lastX, 0},
    };
    for (const auto& c : cases)
    {
        const cServerResourceObjectData data(1, 1, c.x, c.y, 0.0f);
        // Neither start value is ever an expected answer, so an output left unwritten fails.
        int32_t column = -2, row = -2;
        data.GetTilePosition(&map, column, row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
}
