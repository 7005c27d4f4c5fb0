// The client game's objects on the kingdom map: trees, buildings and border
// pieces at their positions and scales, found again by their server IDs and
// removed from the registry, the terrain patches and the map's list; the
// objects a map file or the editor's brush brings; armies and ships in the
// list of moving objects after a saved game was read; the army status text
// and the armies log.
#include "render/ModelFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "client/cClientObjectRegistry.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "maps/cBorderSystem.h"
#include "maps/cDecorationSprites.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "render/gfx_Scene.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
// Four rows with tab-separated columns. Stake shares Oak's model file. Ghost names a file that
// SetUp does not write, so its type can be found in the table while its model cannot be loaded.
const char kTable[] = "Oak\tKINGDOM_MAP\t1\t1\tRLtree\tOak\tGraphics\\MapObjects\\Oak.GR2\r\n"
                      "Hut\tKINGDOM_MAP\t1\t1\tRLbuilding\tHut\tGraphics\\MapObjects\\Hut.GR2\r\n"
                      "Stake\tKINGDOM_MAP\t1\t1\tRLobject\tStake\tGraphics\\MapObjects\\Oak.GR2\r\n"
                      "Ghost\tKINGDOM_MAP\t1\t1\tRLtree\tGhost\tGraphics\\MapObjects\\Missing.GR2\r\n";

// Runs a full client game against the global game and server objects. The globals g_pClientGame,
// g_pServerShipList and g_pGrannySystem point into this fixture during a test, so TearDown has to
// reset them before the members are destroyed.
class ClientKingdomTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        WriteModel("Graphics/MapObjects/Oak.GR2", RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}));
        WriteModel("Graphics/MapObjects/Hut.GR2", RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        WriteModel("Graphics/Battle Level/Soldiers/Meshes/High/Knight_WLDR.gr2", gltf_build::MakeWalkerModel());
        WriteModel("Graphics/Resource Level/Units/RL_Transport_Boat_Stand.gr2",
                   RigidModel({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}));
        // The global system pointer is taken from m_pSystem right after Start, and the model files
        // are written before it.
        Start();
        g_pGrannySystem = m_pSystem.get();
        GetMapObjectDatabase().Clear();
        // The size is reduced by one to leave out the string's terminating zero, so the loader is
        // given the table's text alone.
        ASSERT_TRUE(GetMapObjectDatabase().LoadTableText(reinterpret_cast<const uint8_t*>(kTable), sizeof kTable - 1));
        ASSERT_TRUE(gGame.GetMapList().initialize());
        // The map is fetched after the map list is initialized. TearDown deletes the maps again,
        // so this pointer holds for one test.
        m_pMap = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
        ASSERT_NE(m_pMap, nullptr);
        // The ship list in use is remembered here and put back by TearDown. Until then ships go
        // into the fixture's own list, which starts empty for each test.
        m_pSavedShips = g_pServerShipList;
        g_pServerShipList = &m_Ships;
        g_pClientGame = &m_Client;
    }
    void TearDown() override
    {
        // The client pointer is cleared first, so the deletions of maps, server objects and armies
        // below run with no current client game.
        g_pClientGame = nullptr;
        g_pServerShipList = m_pSavedShips;
        // Two tests switch debug flags on. The flags live in the global game object and would
        // otherwise stay on for the next test.
        gGame.m_uDebugFlags = 0;
        gGame.GetMapList().DeleteMaps();
        // The server level is global and outlives the test. Leftover objects or armies would upset
        // the exact counts the tests compare.
        GetServerGame().GetResourceLevel().DeleteResourceObjects();
        GetServerGame().GetResourceLevel().m_Armies.Clear();
        cTerrainPatchGrid::ReleaseShared();
        GetMapObjectDatabase().Clear();
        // This global points at the fixture's own system, so it is reset before the base class
        // tears down.
        g_pGrannySystem = nullptr;
        ModelTest::TearDown();
    }
    // The lookup result is used without a null check, so the name must be one of the four in
    // kTable and the table must be loaded.
    static int32_t Id(const char* name) { return GetMapObjectDatabase().FindObjectTypeByName(name)->typeId; }

    // A 32 x 32 map of 3-unit tiles on 4 x 4 terrain patches.
    void MakePatchedMap()
    {
        // With 3-unit tiles a position divided by 3 gives its tile: 24 lies on tile 8 and 30 on
        // tile 10.
        m_pMap->SetTileSize(3.0f, 3.0f);
        // A failed ASSERT leaves just this helper, not the test that called it. That is why the
        // caller wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_pMap->CreateTileMap(32, 32));
        ASSERT_TRUE(m_pMap->GetTerrainPatchGrid().Build(&m_Scene, 4, m_pMap, nullptr));
    }
    // Counts the entries for the object over the lists of all patches. An object may be listed on
    // several patches, so a present object gives 1 or more and a removed one 0. The pointer is
    // compared but not followed, so it may belong to a deleted object.
    int32_t PatchEntries(const cClientGameObject* object) const
    {
        int32_t found = 0;
        for (int32_t n = 0; n < m_pMap->GetPatchCount(); ++n)
        {
            const cClientObjectList* list = m_pMap->GetPatchObjectList(n);
            // A patch may have no list; the test in the loop condition makes it count as empty.
            for (int32_t i = 0; list && i < list->Count(); ++i)
                found += list->GetAt(i) == object;
        }
        return found;
    }
    // The tests find trees, buildings and border pieces in list 0, while armies and ships go into
    // the separate list of Moving().
    cClientObjectList& Objects() const { return *m_pMap->GetClientObjectList(0); }
    cClientObjectList& Moving() const { return *m_pMap->GetMovingObjectList(); }
    // Answers null for a null object as well as for one without a graphic, so a test can assert on
    // the result instead of crashing on the way to it.
    static const cModelInstance* InstanceOf(const cClientGameObject* object)
    {
        return object && object->m_pGraphic ? object->m_pGraphic->GetModelInstance() : nullptr;
    }
    // Reads the whole file into a string. A file that does not exist gives an empty string, so a
    // search in it fails with a normal test message.
    std::string UserFile(const char* name) const
    {
        std::ifstream in(m_Folder / "user" / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    cClientFullGame m_Client;
    cServerShipList m_Ships;
    cServerShipList* m_pSavedShips = nullptr;
    cKingdomMap* m_pMap = nullptr;
    // The terrain patch grid is built with this scene's address, so the scene is a member and not
    // a local of MakePatchedMap. TearDown releases the shared grid while the scene still exists.
    Scene m_Scene;
};
}  // namespace

// Sets the scale through the script operator, then makes a tree, a building and a border piece at
// one position and reads position and scale back from their model instances. The objects of
// earlier cases stay, which the totals at the end rely on.
TEST_F(ClientKingdomTest, ObjectsStandAtTheirPositionsAtTheScriptsKingdomScaleAndBorderPiecesKeepTheirSize)
{
    GSInterpreter interp(GetGameOperatorTable(), GetGameConstantTable(), 0, 0, GS_NAME_CAPACITY);
    const float at[3] = {10.0f, 20.0f, 3.0f};
    cBorderPost post;
    struct Case
    {
        const char* what;
        GSObject operand;
        float treeScale;
    };
    // The integer case moves the scale from 0.5 to 2, so the last case has to bring it back to 0.5
    // and cannot pass on the start value. The fixed-point operand has 8 fraction bits: 128 / 256 =
    // 0.5.
    const Case cases[] = {
        {"the start value", GSObject(), 0.5f},
        {"an integer operand 2", GSObject(GS_INTEGER, 2), 2.0f},
        {"a fixed-point operand 128", GSObject::Fixed8(128), 0.5f},
    };
    for (const Case& c : cases)
    {
        // The first case has a default operand with neither code, so no script runs and the
        // client's initial scale is what gets checked.
        if (c.operand.Code() == GS_INTEGER || c.operand.Code() == GS_FIXED8)
        {
            interp.PushObject(c.operand);
            ASSERT_TRUE(interp.ExecuteString(u"SetKingdomGrannyModelScale")) << c.what;
        }
        EXPECT_EQ(m_Client.m_fKingdomModelScale, c.treeScale) << c.what;
        // The client call for a building takes an existing server object, so that is made first.
        // CreateTree needs none, as it makes the server object itself.
        cServerResourceObject* building = GetServerGame().ServerCreateBuilding(Id("Hut"), at, 0);
        const cClientGameObject* made[] = {
            m_Client.CreateTree(Id("Oak"), at),
            m_Client.CreateResourceBuildingObject(cClientGame::KIND_BUILDING, building, Id("Hut"), at, -1, false),
            m_Client.CreateBorderPiece(Id("Stake"), at, post),
        };
        // Expected scales in the order of made[]: tree and building follow the script's value, the
        // border piece stays at 1.
        const float scales[] = {c.treeScale, c.treeScale, 1.0f};
        for (int32_t i = 0; i < 3; ++i)
        {
            const cModelInstance* instance = InstanceOf(made[i]);
            ASSERT_NE(instance, nullptr) << c.what << " " << i;
            float p[3];
            instance->GetPosition(p);
            EXPECT_EQ(p[0], 10.0f) << c.what;
            EXPECT_EQ(p[1], 20.0f) << c.what;
            EXPECT_EQ(p[2], 3.0f) << c.what;
            EXPECT_EQ(instance->m_fScaleX, scales[i]) << c.what << " " << i;
            EXPECT_EQ(instance->m_fScaleZ, scales[i]) << c.what << " " << i;
        }
        EXPECT_STREQ(made[0]->GetName(), "Oak");
    }
    // Three cases with three objects each give 9. The registry holds the tree and the building of
    // each case, 3 x 2 = 6.
    EXPECT_EQ(Objects().Count(), 9);
    EXPECT_EQ(m_Client.GetRegistry().GetEntryCount(), 6) << "the border pieces have no server object";

    // Both failures must leave nothing behind: Ghost has a type but no model file, 4711 has no
    // type at all, and the list still holds 9 afterwards.
    EXPECT_EQ(m_Client.CreateTree(Id("Ghost"), at), nullptr) << "a missing model file is not drawn as the dummy";
    EXPECT_EQ(m_Client.CreateResourceObject(cClientGame::KIND_TREE, nullptr, 4711, at), nullptr)
        << "a type not in the table";
    EXPECT_EQ(Objects().Count(), 9);
}

// Follows one tree through the places that refer to it: the server object's back pointer, the
// registry, the patch lists and the map's list. Removal has to clear all four, or one of them
// would keep a pointer to a deleted object.
TEST_F(ClientKingdomTest, ATreeIsFoundByItsIdAndRemovedFromTheRegistryThePatchesAndTheMap)
{
    ASSERT_NO_FATAL_FAILURE(MakePatchedMap());
    const float at[3] = {24.0f, 24.0f, 0.0f};
    cClientGameObject* tree = m_Client.CreateTree(Id("Oak"), at);
    ASSERT_NE(tree, nullptr);
    const cServerResourceObject* server = static_cast<cClientResourceObject*>(tree)->GetServerObject();
    // Creating the tree on the client also made a server object, and the two point at each other.
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->m_pClientObject, tree);
    // The ID is read while the tree exists; after the removal it is the way to look up the server
    // object.
    const int32_t id = server->GetData().GetID();
    EXPECT_EQ(m_Client.GetRegistry().Find(id), tree);
    EXPECT_GE(PatchEntries(tree), 1);
    EXPECT_EQ(Objects().Count(), 1);

    m_Client.RemoveClientObject(id + 1);  // unknown: nothing
    EXPECT_EQ(Objects().Count(), 1);
    m_Client.RemoveClientObject(id);
    EXPECT_EQ(m_Client.GetRegistry().Find(id), nullptr);
    // The tree is deleted by now, so its address serves for comparison and must not be followed.
    EXPECT_EQ(PatchEntries(tree), 0);
    EXPECT_EQ(Objects().Count(), 0);
    // Removing the client object leaves the server object in the level, with its pointer cleared.
    // This leftover matters for the last count of the test.
    EXPECT_EQ(GetServerGame().GetResourceLevel().GetResourceObject(id)->m_pClientObject, nullptr)
        << "the tree no longer points at its deleted client object";

    // The objects on a tile go with their server objects.
    cClientGameObject* left = m_Client.CreateTree(Id("Oak"), at);
    const float beside[3] = {30.0f, 24.0f, 0.0f};
    m_Client.CreateTree(Id("Oak"), beside);
    ASSERT_NE(left, nullptr);
    // Tile (8, 8) now has two server trees: the one that lost its client object above and the new
    // one in left. Both go, while the tree at x = 30 stands on tile 10 and stays, which leaves one
    // object on either side.
    m_Client.RemoveResourceObjectsAtTile(8, 8);
    EXPECT_EQ(Objects().Count(), 1);
    EXPECT_EQ(PatchEntries(left), 0);
    EXPECT_EQ(GetServerGame().GetResourceLevel().GetObjectCount(), 1) << "both trees of the tile went, the one beside stays";
}

// Writes a level's objects to bytes and reads them into a second level. Loading alone must make
// the client objects, as the test calls no creation function of the client before the first count.
TEST_F(ClientKingdomTest, ReadingTheObjectsCreatesTheirPresentation)
{
    // Two local levels stand apart from the game's own level, so what is read can come from
    // nowhere but the bytes.
    cServerResourceLevel saved;
    const float a[3] = {1, 2, 0}, b[3] = {3, 4, 0};
    saved.CreateTree(Id("Oak"), a);
    saved.CreateBuilding(Id("Hut"), b, 0);
    saved.CreateTree(Id("Ghost"), a);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    saved.SaveResourceObjects(out);

    cServerResourceLevel loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadResourceObjects(in, 7, GetMapObjectDatabase(), nullptr));
    EXPECT_EQ(loaded.GetObjectCount(), 3);
    // Three server objects were read, but Ghost has no model file, so two client objects appear.
    EXPECT_EQ(Objects().Count(), 2) << "the object without a model file shows nothing";
    // The answer is the number of objects newly made. Oak and Hut are shown already and Ghost
    // still has no model, hence 0.
    EXPECT_EQ(m_Client.CreateResourceObjects(loaded), 0) << "the objects shown already are not made twice";
    // Deleting the server objects leaves the two client objects in the map's list. The loop checks
    // that their pointers to the server were cleared.
    loaded.DeleteResourceObjects();
    for (int32_t i = 0; i < Objects().Count(); ++i)
        EXPECT_EQ(static_cast<cClientResourceObject*>(Objects().GetAt(i))->GetServerObject(), nullptr)
            << "deleted server objects leave no pointer behind";
}

// Builds the borders by hand, then refreshes the pieces twice. The equal counts show that a
// refresh replaces the earlier pieces and leaves other objects in the list alone.
TEST_F(ClientKingdomTest, BorderPiecesAreMadeAnewAfterTheBordersAreRebuilt)
{
    // A 4 x 4 map of two parcels, left and right: one post per row between them.
    ASSERT_TRUE(m_pMap->CreateTileMap(4, 4));
    ASSERT_TRUE(m_pMap->CreateTileIdGrid(4, 4, false));
    cBorderSystem& borders = m_pMap->GetBorderSystem();
    borders.ClearTileCounts();
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // The parcel goes both into the map's tile and into the border system's own record.
            // Columns 0 and 1 belong to parcel 1, columns 2 and 3 to parcel 2.
            m_pMap->SetTileParcel(x, y, x < 2 ? 1 : 2);
            borders.RecordParcelTile(x < 2 ? 1 : 2, x, y);
        }
    // The borders are rebuilt once all tiles have their parcels, since posts depend on
    // neighbouring tiles differing.
    m_pMap->RebuildBorders();
    borders.CreatePostModels(false);
    // The post types are a static array shared by all tests, so the values are copied here and put
    // back at the end.
    int32_t saved[kBorderPostTypes];
    std::copy(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), saved);
    // Giving all post types the Stake model means a piece can be made for a post whatever type it
    // has.
    std::fill(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), Id("Stake"));

    const float at[3] = {1, 1, 0};
    ASSERT_NE(m_Client.CreateTree(Id("Oak"), at), nullptr);
    const int32_t posts = m_Client.RefreshBorderPieces(borders);
    // The border crosses four rows, so there are at least four posts; the exact number is left
    // open.
    EXPECT_GE(posts, 4);
    EXPECT_EQ(m_Client.RefreshBorderPieces(borders), posts) << "a second rebuild makes the same pieces";
    EXPECT_EQ(Objects().Count(), posts + 1) << "the old pieces went, the tree stays";

    std::copy(std::begin(saved), std::end(saved), std::begin(cBorderSystem::s_BorderPostTypes));
}

// Saves a map with a tree and a building, empties the level, and loads the file over a map that
// already has a different tree. Counts are compared after the first load, after a second one and
// after clearing.
TEST_F(ClientKingdomTest, AKingdomMapFileBringsItsObjectsAndPostsAndClearingTheMapTakesThemAway)
{
    int32_t saved[kBorderPostTypes];
    std::copy(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), saved);
    std::fill(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), Id("Stake"));
    // Two parcels side by side, a tree and a building.
    ASSERT_TRUE(m_pMap->CreateTileMap(8, 8));
    ASSERT_TRUE(m_pMap->CreateTileIdGrid(8, 8, false));
    m_pMap->GetBorderSystem().ClearTileCounts();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            // Columns 0 to 3 are parcel 1 and 4 to 7 parcel 2, so the border runs through all
            // eight rows.
            m_pMap->SetTileParcel(x, y, x < 4 ? 1 : 2);
            m_pMap->GetBorderSystem().RecordParcelTile(x < 4 ? 1 : 2, x, y);
        }
    m_pMap->RebuildBorders();
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    const float a[3] = {3, 3, 0}, b[3] = {11, 5, 0};
    level.CreateTree(Id("Oak"), a);
    level.CreateBuilding(Id("Hut"), b, 0);
    ASSERT_TRUE(gGame.SaveMapFile(u"client_objects.qxm", true));
    // The level is emptied after saving, so the objects found after the load must come from the
    // file.
    level.DeleteResourceObjects();

    // This tree belongs to the map before the load. Were it kept, the level would hold 3 objects
    // instead of 2 and the registry 3 entries.
    const float elsewhere[3] = {0, 0, 0};
    const cClientGameObject* before = m_Client.CreateTree(Id("Oak"), elsewhere);  // of the map before
    // The ID is read before the load, which takes the tree and its server object away.
    const int32_t beforeId = static_cast<const cClientResourceObject*>(before)->GetServerObject()->GetData().GetID();
    ASSERT_TRUE(gGame.LoadMapFile(u"client_objects.qxm", true));
    EXPECT_EQ(level.GetObjectCount(), 2) << "the file carries the trees and buildings";
    EXPECT_EQ(m_Client.GetRegistry().Find(beforeId + 100), nullptr);
    // The number of posts is taken from the loaded map, so the object count is checked against the
    // borders the load produced.
    const int32_t posts = int32_t(m_pMap->GetBorderSystem().GetPosts().size());
    EXPECT_GE(posts, 8);
    EXPECT_EQ(Objects().Count(), 2 + posts) << "a tree, a building and a piece for every post";
    // Border pieces are in the map's list but not in the registry, so the tree and the building
    // are its two entries.
    EXPECT_EQ(m_Client.GetRegistry().GetEntryCount(), 2) << "the last map's objects left the registry";

    ASSERT_TRUE(gGame.LoadMapFile(u"client_objects.qxm", true));
    EXPECT_EQ(Objects().Count(), 2 + posts) << "loading again makes nothing twice";
    // Clearing the kingdom map removes the border pieces too, although the registry does not know
    // them.
    gGame.ClearMap(KINGDOM);
    EXPECT_EQ(Objects().Count(), 0);
    EXPECT_EQ(m_Client.GetRegistry().GetEntryCount(), 0);

    std::copy(std::begin(saved), std::end(saved), std::begin(cBorderSystem::s_BorderPostTypes));
}

// Places trees through the map's brush calls instead of the client's functions, and follows the
// number of client objects as tiles are filled, replaced and cleared.
TEST_F(ClientKingdomTest, TheEditorsTreeBrushGivesItsTreesModelsAndTakesTheReplacedOnesAway)
{
    // All cells of the sprite table are set to Oak, so the brush gets a type with a model
    // whichever sprite it picks. Rows count from 0, columns from 1 up to and including
    // kTreeColumns.
    for (int32_t row = 0; row < kTreeRows; ++row)
        for (int32_t column = 1; column <= kTreeColumns; ++column)
            GetTreeSpriteTypes().SetType(1, row, column, Id("Oak"));
    ASSERT_TRUE(m_pMap->CreateTileMap(16, 16));
    m_pMap->PlaceSpriteLayout(2, 2, 0, kTileFlagDeciduous);
    m_pMap->PlaceSpriteLayout(3, 2, 0, kTileFlagDeciduous);
    EXPECT_EQ(Objects().Count(), 2);
    // Tile (2, 2) is filled already. The new layout takes the place of the old tree, so the count
    // stays 2 instead of rising to 3.
    m_pMap->PlaceSpriteLayout(2, 2, 1, kTileFlagDeciduous);
    EXPECT_EQ(Objects().Count(), 2) << "the replaced tree's model went with it";
    // Emptying (2, 2) leaves the tree on (3, 2).
    m_pMap->PlaceSpriteScatter(2, 2, 0);
    EXPECT_EQ(Objects().Count(), 1) << "an empty scatter clears the tile";
    // The decoration tables are global, so the Oak entries are cleared for the tests that follow.
    ClearDecorationTables();
}

// Rebuilds the client's armies and ships from server lists, checks their order in the moving list,
// then removes some and compares the log the calls wrote.
TEST_F(ClientKingdomTest, ASavedGamesArmiesAndShipsAreMovingObjectsOutsideTheRegistry)
{
    gGame.m_uDebugFlags = 0x400000;
    // An old log is deleted first, so the lines searched for below must come from this test.
    std::filesystem::remove(m_Folder / "user" / "armies_debug.txt");
    // Three armies written and read back as a saved game's chunk, two ships.
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    {
        // The armies are written from a temporary list with the IDs 10, 11 and 12 and read into
        // the server's list, so the client sees armies that came through the loader.
        cServerArmyList written;
        const float at[3] = {6, 6, 0};
        for (int32_t id = 0; id < 3; ++id)
            written.mAddArmy2List(written.CreateArmy(10 + id, at));
        std::vector<uint8_t> bytes;
        cByteWriter out(bytes);
        ASSERT_TRUE(written.Save(out));
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(armies.Load(in, 20));
    }
    const float sea[3] = {9, 9, 0};
    m_Ships.CreateAndAddShip(20, sea);
    m_Ships.CreateAndAddShip(21, sea);

    m_Client.RebuildAfterLoad();
    // Three armies and two ships make 5.
    EXPECT_EQ(Moving().Count(), 5);
    EXPECT_EQ(Objects().Count(), 0);
    EXPECT_EQ(m_Client.GetRegistry().GetEntryCount(), 0);
    // Armies come first, then ships, in list order: indexes 0 to 2 are armies 10, 11 and 12,
    // indexes 3 and 4 are ships 20 and 21.
    EXPECT_EQ(armies.GetArmy(11)->m_pClientObject, Moving().GetAt(1));
    EXPECT_EQ(m_Ships.GetShip(21)->m_pClientObject, Moving().GetAt(4));
    EXPECT_EQ(static_cast<cClientResourceObject*>(Moving().GetAt(3))->GetKind(), cClientGame::KIND_SHIP);

    m_Client.RemoveResourceArmy(11);
    m_Client.RemoveResourceShip(20);
    m_Client.RemoveResourceArmy(99);  // none: nothing goes
    // Of three removals two find something, 5 - 2 = 3. The server's army 11 still exists, with its
    // client pointer cleared.
    EXPECT_EQ(Moving().Count(), 3);
    EXPECT_EQ(armies.GetArmy(11)->m_pClientObject, nullptr);
    const std::string log = UserFile("armies_debug.txt");
    EXPECT_NE(log.find("cClientGame::CreateClientResourceArmy ID = 10\n"), std::string::npos) << log;
    EXPECT_NE(log.find("cClientGame::CreateClientResourceArmy ID = 12\n"), std::string::npos) << log;
    EXPECT_NE(log.find("cClientGame::RemoveResourceArmy ID = 11\n\tREMOVE ID = 11\n"), std::string::npos) << log;
    EXPECT_NE(log.find("cClientGame::RemoveResourceShip iShipID = 20\tREMOVE ID = 20\n"), std::string::npos) << log;
    // The call for army 99 is logged although no such army exists; the REMOVE part is expected for
    // 11 and 20, which were found.
    EXPECT_NE(log.find("cClientGame::RemoveResourceArmy ID = 99\n"), std::string::npos) << log;

    // An army deleted by the server leaves no pointer in its client object.
    cServerResourceArmy* army = armies.GetArmy(12);
    // The client object is fetched before the army is destroyed, because afterwards the army can
    // no longer be asked for it.
    cClientGameObject* figure = army->m_pClientObject;
    armies.DestroyAndRemoveArmy(army);
    EXPECT_EQ(static_cast<cClientResourceObject*>(figure)->GetServerObject(), nullptr);
}

// Changes the army's data directly and compares the whole help text each time, so a missing, extra
// or misplaced line fails the case.
TEST_F(ClientKingdomTest, TheArmyStatusTextShowsItsStanceForagingAndOrderWhileTheDebugFlagIsOn)
{
    const float at[3] = {6, 6, 0};
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    cServerResourceArmy* army = armies.ServerCreateArmy(at);
    army->GetArmyData().m_iOwnerPlayerId = 1;
    // The server's army has no figure of its own accord here; the client object is made explicitly
    // with its ID, owner and position.
    cClientGameObject* figure = m_Client.AddClientArmy(army->GetID(), 1, at);
    ASSERT_NE(figure, nullptr);
    std::u16string text;
    EXPECT_FALSE(figure->GetMouseHelpText(text)) << "only while debug flag 0x400 is on";
    gGame.m_uDebugFlags = 0x400;

    cServerResourceArmyData& d = army->GetArmyData();
    // The opening lines are the same for all cases. The army is newly made and has neither knights
    // nor units, so the numbers are 0.
    const std::string head = "Army ID: " + std::to_string(army->GetID()) + "  Player ID: 1\n" +
                             "Num knights = 0 #Units=0 (Max #units=0)\n";
    struct Case
    {
        const char* what;
        int32_t stance, foraging;
        uint32_t flags;
        std::string tail;
    };
    // Stance 0 and 1 and foraging 0 to 2 have a line of their own; 5 and 7 drop the line. The
    // flags 0x2001 contain both 0x2000 and 0x1, and the post-combat status wins over the in-combat
    // one.
    const Case cases[] = {
        {"aggressive, no order", 0, 0, 0, "Stance - Aggressive\nForagingState - None\nStatus - No Order\n"},
        {"defensive, foraging fully", 1, 2, 0, "Stance - Defensive\nForagingState - Full\nStatus - No Order\n"},
        {"other values show no line", 5, 7, 0, "Status - No Order\n"},
        {"in combat", 0, 1, 0x1, "Stance - Aggressive\nForagingState - Medium\nStatus - In Combat ID = 4\n"},
        {"after combat before in combat", 1, 0, 0x2001,
         "Stance - Defensive\nForagingState - None\nStatus - Post Combat ID = 4\n"},
        {"finding a path", 0, 0, 0x80, "Stance - Aggressive\nForagingState - None\nStatus - Find path Count=0\n"},
    };
    // Set once for all cases; it shows up in the text only where a combat flag is set.
    d.m_iCombatID = 4;
    for (const Case& c : cases)
    {
        d.m_iAIControl = c.stance;
        d.m_iSupplyState = c.foraging;
        d.m_uFlags = c.flags;
        ASSERT_TRUE(figure->GetMouseHelpText(text)) << c.what;
        EXPECT_EQ(U16ToUtf8(text), head + c.tail) << c.what;
    }
    // With flag 0x10 the text begins differently. The search with rfind from position 0 matches at
    // the very start or not at all, so the rest of the text is left open.
    d.m_uFlags = 0x10;
    d.m_iAIControl = 0, d.m_iSupplyState = 0;
    ASSERT_TRUE(figure->GetMouseHelpText(text));
    EXPECT_EQ(U16ToUtf8(text).rfind("Castle Garrison ID: ", 0), 0u);

    cBorderPost post;
    const cClientGameObject* piece = m_Client.CreateBorderPiece(Id("Stake"), at, post);
    ASSERT_NE(piece, nullptr);
    // The string still holds the garrison text from above. Finding it empty afterwards shows that
    // the call clears it even when it answers false.
    EXPECT_FALSE(piece->GetMouseHelpText(text)) << "a border piece has no help text";
    EXPECT_TRUE(text.empty());
}
