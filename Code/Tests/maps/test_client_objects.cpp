// The client game's kingdom-map objects: the model of a tree or building at its
// object's position and the kingdom model scale, border pieces at their own
// size, nothing for types without a model, and one instance queued per object
// each frame; reading the map file's objects creates their presentation.
#include "render/ModelFixture.h"

#include <algorithm>
#include <string>

#include "client/cClientGame.h"
#include "core/ByteStream.h"
#include "maps/cBorderSystem.h"
#include "maps/cDecorationSprites.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "render/cStaticModelBatch.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "shell/util_Game.h"

namespace
{
// Four tab-separated rows. Oak and Stake name the same model file, so the two differ only in how
// they are created. Ghost is a known type whose model file SetUp never writes, which is a
// different case from an id that has no row at all.
const char kTable[] = "Oak\tKINGDOM_MAP\t1\t1\tRLtree\tOak\tGraphics\\MapObjects\\Oak.GR2\r\n"
                      "Hut\tKINGDOM_MAP\t1\t1\tRLbuilding\tHut\tGraphics\\MapObjects\\Hut.GR2\r\n"
                      "Stake\tKINGDOM_MAP\t1\t1\tRLobject\tStake\tGraphics\\MapObjects\\Oak.GR2\r\n"
                      "Ghost\tKINGDOM_MAP\t1\t1\tRLtree\tGhost\tGraphics\\MapObjects\\Missing.GR2\r\n";

// The model files and the table must be in place before a test creates anything, because both the
// ids and the instances come from them. m_Client belongs to the fixture, while the model system,
// the object database and g_pClientGame are reached through globals, so TearDown has to undo each
// of them.
class ClientObjectsTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        WriteModel("Graphics/MapObjects/Oak.GR2", RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}));
        WriteModel("Graphics/MapObjects/Hut.GR2", RigidModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        Start();
        g_pGrannySystem = m_pSystem.get();
        GetMapObjectDatabase().Clear();
        // The length leaves out the literal's closing zero byte, so the parser sees just the text
        // of the rows.
        ASSERT_TRUE(GetMapObjectDatabase().LoadTableText(reinterpret_cast<const uint8_t*>(kTable), sizeof kTable - 1));
    }
    void TearDown() override
    {
        // Detached first, since a failed ASSERT leaves a test early with the pointer still set to
        // m_Client, which dies with the fixture. The client's instances then go while the model
        // system still exists; ModelTest::TearDown comes last.
        g_pClientGame = nullptr;
        m_Client.RemoveAll();
        GetMapObjectDatabase().Clear();
        g_pGrannySystem = nullptr;
        ModelTest::TearDown();
    }
    // The name must be a row of kTable, as the lookup result is dereferenced unchecked. Ghost
    // qualifies: its row exists, only its model is missing.
    static int32_t Id(const char* name) { return GetMapObjectDatabase().FindObjectTypeByName(name)->typeId; }

    cClientGame m_Client;
};
}  // namespace

TEST_F(ClientObjectsTest, ObjectsStandAtTheirPositionsAtTheKingdomScaleAndTypesWithoutModelsMakeNothing)
{
    const float at[3] = {10.0f, 20.0f, 3.0f};
    struct Case
    {
        const char* what;
        cModelInstance* instance;
        float scale;
    };
    // The initializers run in order, so all three objects exist before the loop checks the first.
    // Trees and buildings get the kingdom scale of 0.5, the border piece keeps 1.0.
    const Case cases[] = {
        {"a tree", m_Client.CreateResourceObject(cClientGame::KIND_TREE, 5, Id("Oak"), at), 0.5f},
        {"a building", m_Client.CreateResourceObject(cClientGame::KIND_BUILDING, 6, Id("Hut"), at), 0.5f},
        {"a border piece", m_Client.CreateBorderPiece(Id("Stake"), at), 1.0f},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.instance, nullptr) << c.what;
        float p[3];
        c.instance->GetPosition(p);
        EXPECT_EQ(p[0], 10.0f) << c.what;
        EXPECT_EQ(p[1], 20.0f) << c.what;
        EXPECT_EQ(p[2], 3.0f) << c.what;
        EXPECT_EQ(c.instance->m_fScaleX, c.scale) << c.what;
        EXPECT_EQ(c.instance->m_fScaleY, c.scale) << c.what;
    }
    EXPECT_EQ(m_Client.CreateResourceObject(cClientGame::KIND_TREE, 7, Id("Ghost"), at), nullptr)
        << "a missing model file is not drawn as the dummy";
    EXPECT_EQ(m_Client.CreateResourceObject(cClientGame::KIND_TREE, 8, 4711, at), nullptr) << "a type not in the table";
    // The two refused creations left no empty entries behind: tree, building and border piece make
    // 3.
    EXPECT_EQ(m_Client.GetObjectCount(), 3);

    // They stand still: list 0 draws them merged.
    m_Client.QueueObjects(*m_pSystem, 0);
    // An instance may land in the static batch or in the ordinary render list, so only the sum is
    // fixed: one for each of the three objects.
    EXPECT_EQ(m_pSystem->GetStaticBatch()->GetQueuedCount() + m_pSystem->GetRenderCount(0), 3);
    Frame(0.0);

    EXPECT_TRUE(m_Client.RemoveClientObject(5));
    // The id went with the first removal, so the second finds nothing. The building and the border
    // piece remain, hence 2 below.
    EXPECT_FALSE(m_Client.RemoveClientObject(5));
    EXPECT_FALSE(m_Client.RemoveClientObject(-1)) << "border pieces have no server object";
    EXPECT_EQ(m_Client.GetObjectCount(), 2);
}

TEST_F(ClientObjectsTest, ReadingTheObjectsCreatesTheirPresentation)
{
    cServerResourceLevel saved;
    const float a[3] = {1, 2, 0}, b[3] = {3, 4, 0};
    saved.CreateTree(Id("Oak"), a);
    saved.CreateBuilding(Id("Hut"), b, 0);
    saved.CreateTree(Id("Ghost"), a);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    saved.SaveResourceObjects(out);

    // Set only after the saving, so the objects counted below come from the loading alone.
    // LoadResourceObjects is not handed the client; it reaches it through this pointer.
    g_pClientGame = &m_Client;
    cServerResourceLevel loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.LoadResourceObjects(in, 7, GetMapObjectDatabase(), nullptr));
    EXPECT_EQ(loaded.GetObjectCount(), 3);
    EXPECT_EQ(m_Client.GetObjectCount(), 2) << "the object without a model file shows nothing";
    g_pClientGame = nullptr;

    // The other way in: a fresh client builds its objects from a level that is already loaded,
    // with the global pointer cleared. The result counts the models made, not the objects read, so
    // Ghost is left out again.
    cClientGame again;
    EXPECT_EQ(again.CreateResourceObjects(loaded), 2);
}

TEST_F(ClientObjectsTest, BorderPiecesAreMadeAnewAfterTheBordersAreRebuilt)
{
    // A 4 x 4 map of two parcels, left and right: one post per row between them.
    cKingdomMap map;
    ASSERT_TRUE(map.CreateTileMap(4, 4));
    ASSERT_TRUE(map.CreateTileIdGrid(4, 4, false));
    cBorderSystem& borders = map.GetBorderSystem();
    borders.ClearTileCounts();
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // The parcel goes into the map and the tile into the border system's own record;
            // RebuildBorders follows once every tile has both. Columns 0 and 1 are parcel 1,
            // columns 2 and 3 parcel 2.
            map.SetTileParcel(x, y, x < 2 ? 1 : 2);
            borders.RecordParcelTile(x < 2 ? 1 : 2, x, y);
        }
    map.RebuildBorders();
    borders.CreatePostModels(false);
    // The post types are static and outlive this test, so they are kept here and put back at the
    // end. Filling every entry with Stake gives each kind of post a type that has a model.
    int32_t saved[kBorderPostTypes];
    std::copy(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), saved);
    std::fill(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), Id("Stake"));

    const float at[3] = {1, 1, 0};
    // A bystander: refreshing or removing border pieces must leave this tree alone.
    ASSERT_NE(m_Client.CreateResourceObject(cClientGame::KIND_TREE, 1, Id("Oak"), at), nullptr);
    const int32_t posts = m_Client.RefreshBorderPieces(borders);
    EXPECT_GE(posts, 4);
    EXPECT_EQ(m_Client.RefreshBorderPieces(borders), posts) << "a second rebuild makes the same pieces";
    // Had the old pieces stayed, 4 posts would give 9 objects instead of 5.
    EXPECT_EQ(m_Client.GetObjectCount(), posts + 1) << "the old pieces went, the tree stays";
    m_Client.RemoveKind(cClientGame::KIND_BORDER_PIECE);
    EXPECT_EQ(m_Client.GetObjectCount(), 1);

    std::copy(std::begin(saved), std::end(saved), std::begin(cBorderSystem::s_BorderPostTypes));
}

TEST_F(ClientObjectsTest, AKingdomMapFileBringsItsObjectsAndPostsAndClearingTheMapTakesThemAway)
{
    int32_t saved[kBorderPostTypes];
    std::copy(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), saved);
    std::fill(std::begin(cBorderSystem::s_BorderPostTypes), std::end(cBorderSystem::s_BorderPostTypes), Id("Stake"));
    ASSERT_TRUE(gGame.GetMapList().initialize());
    auto* map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    ASSERT_NE(map, nullptr);
    // Two parcels side by side, a tree and a building.
    ASSERT_TRUE(map->CreateTileMap(8, 8));
    ASSERT_TRUE(map->CreateTileIdGrid(8, 8, false));
    map->GetBorderSystem().ClearTileCounts();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            map->SetTileParcel(x, y, x < 4 ? 1 : 2);
            map->GetBorderSystem().RecordParcelTile(x < 4 ? 1 : 2, x, y);
        }
    map->RebuildBorders();
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    const float a[3] = {3, 3, 0}, b[3] = {11, 5, 0};
    level.CreateTree(Id("Oak"), a);
    level.CreateBuilding(Id("Hut"), b, 0);
    ASSERT_TRUE(gGame.SaveMapFile(u"client_objects.qxm", true));
    // Emptied after saving, so the 2 objects found after the load can only come from the file.
    level.DeleteResourceObjects();

    g_pClientGame = &m_Client;
    const float elsewhere[3] = {0, 0, 0};
    m_Client.CreateResourceObject(cClientGame::KIND_TREE, 99, Id("Oak"), elsewhere);  // of the map before
    ASSERT_TRUE(gGame.LoadMapFile(u"client_objects.qxm", true));
    EXPECT_EQ(level.GetObjectCount(), 2) << "the file carries the trees and buildings";
    // Removal serves as the probe here: false means id 99 was already gone.
    EXPECT_FALSE(m_Client.RemoveClientObject(99)) << "the last map's objects went";
    const int32_t posts = int32_t(map->GetBorderSystem().GetPosts().size());
    EXPECT_GE(posts, 8);
    EXPECT_EQ(m_Client.GetObjectCount(), 2 + posts) << "a tree, a building and a piece for every post";

    ASSERT_TRUE(gGame.LoadMapFile(u"client_objects.qxm", true));
    EXPECT_EQ(m_Client.GetObjectCount(), 2 + posts) << "loading again makes nothing twice";
    gGame.ClearMap(KINGDOM);
    EXPECT_EQ(m_Client.GetObjectCount(), 0);

    g_pClientGame = nullptr;
    level.DeleteResourceObjects();
    gGame.GetMapList().DeleteMaps();
    std::copy(std::begin(saved), std::end(saved), std::begin(cBorderSystem::s_BorderPostTypes));
}

TEST_F(ClientObjectsTest, TheEditorsTreeBrushGivesItsTreesModelsAndTakesTheReplacedOnesAway)
{
    // Every cell of the table gets Oak, so whichever sprite a layout picks has a model. Columns
    // count from 1, rows from 0.
    for (int32_t row = 0; row < kTreeRows; ++row)
        for (int32_t column = 1; column <= kTreeColumns; ++column)
            GetTreeSpriteTypes().SetType(1, row, column, Id("Oak"));
    g_pClientGame = &m_Client;
    cKingdomMap map;
    ASSERT_TRUE(map.CreateTileMap(16, 16));
    map.PlaceSpriteLayout(2, 2, 0, kTileFlagDeciduous);
    map.PlaceSpriteLayout(3, 2, 0, kTileFlagDeciduous);
    EXPECT_EQ(m_Client.GetObjectCount(), 2);
    // The same tile with another layout: the tree at (2, 2) is exchanged, so the count holds at 2.
    // The empty scatter then clears that tile and leaves only the tree at (3, 2).
    map.PlaceSpriteLayout(2, 2, 1, kTileFlagDeciduous);
    EXPECT_EQ(m_Client.GetObjectCount(), 2) << "the replaced tree's model went with it";
    map.PlaceSpriteScatter(2, 2, 0);
    EXPECT_EQ(m_Client.GetObjectCount(), 1) << "an empty scatter clears the tile";
    ClearDecorationTables();
    GetServerGame().GetResourceLevel().DeleteResourceObjects();
}
