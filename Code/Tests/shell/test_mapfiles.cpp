// Map files and the start of a game: LoadMapFile with and without its
// "_uv.txt" side file, the parcel regions a map file carries, ClearMap's
// index range, the loadmap and savemap script rows, and StartGame's flags,
// fog of war, view of the user's seed tile and its wait for the players.
#include <gtest/gtest.h>

#include <memory>

#include "ShellFixture.h"
#include "editors/cMapEditor.h"
#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "maps/cFogOfWarSystem.h"
#include "maps/cKingdomMap.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/KeyCommands.h"
#include "shell/MainLoop.h"

namespace
{
// A message system whose players get ready when the test says so.
class cWaitingMessageSystem : public cMessageSystemSinglePlayer
{
public:
    void BeginWaitForAllReady() override { ++m_iPrepared; }
    bool WaitForAllReady() override { return m_bReady; }
    bool m_bReady = false;
    int32_t m_iPrepared = 0;
};

class MapFileTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetCurrentMap(KINGDOM);
        ASSERT_TRUE(Run("0 16 buildmap"));
        ASSERT_TRUE(cFileSystem::MakeDirectory(u"Map"));
    }
    void TearDown() override
    {
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        gGame.m_PendingStart = {};
        gGame.m_PlayerList.Clear();
        gGame.m_User.m_iPlayerID = -1;
        gGame.GetMapList().DeleteMaps();
        ShellTest::TearDown();
    }
    cKingdomMap& Kingdom() { return *static_cast<cKingdomMap*>(gGame.GetKingdomMap()); }
    static void WriteText(const char16_t* pPath, const std::string& text)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(pPath, text.data(), text.size()));
    }
};

TEST_F(MapFileTest, TheSideFileGivesTheTextureScalesElseTheDefaultsStay)
{
    ASSERT_TRUE(gGame.SaveMapFile(u"Map\\Small.qxm", true));
    const struct
    {
        const char* name;
        const char* text;  // null: no side file
        float u, v;
    } kCases[] = {
        {"no side file", nullptr, 1.0f, 1.0f},
        {"two numbers", "2.5\t0.75", 2.5f, 0.75f},
        {"a line end after them", "3\t4\r\n", 3.0f, 4.0f},
        {"empty", "", 1.0f, 1.0f},
        {"no tab", "7", 1.0f, 1.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        cFileSystem::Remove(u"Map\\Small_uv.txt");
        if (c.text)
            WriteText(u"Map\\Small_uv.txt", c.text);
        Kingdom().SetTextureScales(9.0f, 9.0f);
        ASSERT_TRUE(gGame.LoadMapFile(u"Map\\Small.qxm", true));
        EXPECT_TRUE(Kingdom().IsSize(16, 16));
        EXPECT_FLOAT_EQ(Kingdom().GetTextureScaleU(), c.u);
        EXPECT_FLOAT_EQ(Kingdom().GetTextureScaleV(), c.v);
        EXPECT_EQ(std::u16string(gGame.m_ScenarioName), u"Map\\Small.qxm");
        EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_MAP_STREAMING);
    }
    // A file that cannot be opened fails the load.
    EXPECT_FALSE(gGame.LoadMapFile(u"Map\\Missing.qxm", true));
}

// The parcel regions travel in the map file with their seed tiles and castle
// sites, and the load runs the post-load steps: the parcels are on the map
// again and land outside the parcels with a seed tile is blocked.
TEST_F(MapFileTest, ParcelSitesTravelInTheMapFileAndTheLoadRestrictsTheGrids)
{
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            Kingdom().SetTileParcel(x, y, x < 8 ? 3 : 4);
    Kingdom().FinishLoad();
    cParcelRegion* p3 = Kingdom().GetParcelRegions().Get(3);
    ASSERT_TRUE(p3->IsUsed());
    p3->SetSeedTile(1, 2, 5);
    p3->SetCastleSite(0, 3, 6);
    ASSERT_TRUE(gGame.SaveMapFile(u"Map\\Sites.qxm", true));

    gGame.ClearMap(KINGDOM);
    ASSERT_TRUE(gGame.LoadMapFile(u"Map\\Sites.qxm", true));
    const cParcelRegion* p = Kingdom().GetParcelRegions().GetUsed(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_Seed[0], 2);
    EXPECT_EQ(p->m_Seed[1], 5);
    EXPECT_EQ(p->m_Castle[0], 3);
    EXPECT_EQ(p->m_Castle[1], 6);
    EXPECT_TRUE(p->HasSeedTile());
    ASSERT_NE(Kingdom().GetParcelRegions().GetUsed(4), nullptr);
    EXPECT_FALSE(Kingdom().GetParcelRegions().GetUsed(4)->HasSeedTile());
    // Parcel 4 has no seed tile: its land is blocked for armies.
    EXPECT_EQ(Kingdom().GetMoveCost(true, 12, 3), kMoveBlocked);
}

// The chunk holds every record 0..499 (241 in version 0): flags, parcel ID,
// seed tile and size code, castle site and size code. A parcel ID other than
// -1 or the record's index, a site outside -1..511 or a short chunk fails it
// and leaves no record on the map.
TEST(ParcelRegionChunk, RecordsTravelBySlotAndBadRecordsFailTheChunk)
{
    struct sRecord
    {
        int32_t id, seedX, seedSize;
    };
    auto body = [](uint32_t version, int32_t records, sRecord five) {
        std::vector<uint8_t> bytes;
        cByteWriter w(bytes);
        w.WriteU32(version);
        for (int32_t i = 0; i < records; ++i)
        {
            const bool isFive = i == 5;
            w.WriteU8(isFive ? PARCEL_REGION_ON_MAP : 0);
            w.WriteS32(isFive ? five.id : -1);
            w.WriteS32(isFive ? five.seedX : -1);
            w.WriteS32(isFive ? 4 : -1);
            w.WriteU8(uint8_t(isFive ? five.seedSize : 0));
            w.WriteS32(isFive ? 12 : -1);
            w.WriteS32(isFive ? 13 : -1);
            w.WriteU8(isFive ? 1 : 0);
        }
        return bytes;
    };
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        bool same;  // written back byte for byte
    } kCases[] = {
        {"500 records", body(1, 500, {5, 10, 1}), true, true},
        {"version 0 holds 241 records", body(0, 241, {5, 10, 1}), true, false},
        {"size code 7 is stored as 2", body(1, 500, {5, 10, 7}), true, false},
        {"a parcel ID not its slot", body(1, 500, {6, 10, 1}), false, false},
        {"a seed past the largest map", body(1, 500, {5, 512, 1}), false, false},
        {"a seed below -1", body(1, 500, {5, -2, 1}), false, false},
        {"one record short", body(1, 499, {5, 10, 1}), false, false},
        {"a version from the future", body(2, 500, {5, 10, 1}), false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        cParcelRegionlist list;
        list.Get(9)->m_uFlags = PARCEL_REGION_ON_MAP;
        cByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(list.Load(in), c.ok);
        EXPECT_EQ(list.GetUsed(9), nullptr);
        EXPECT_EQ(list.GetUsed(5) != nullptr, c.ok);
        if (!c.ok)
            continue;
        const cParcelRegion& r = *list.GetUsed(5);
        EXPECT_EQ(r.m_Seed[0], 10);
        EXPECT_EQ(r.m_Castle[1], 13);
        EXPECT_LE(r.m_uSeedSize, 2);
        EXPECT_TRUE(r.IsInSeedFootprint(14, 8));
        EXPECT_FALSE(r.IsInSeedFootprint(14, 9));
        std::vector<uint8_t> again;
        cByteWriter w(again);
        list.Save(w);
        EXPECT_EQ(again.size(), size_t(4 + 500 * 23));
        if (c.same)
        {
            EXPECT_EQ(again, c.bytes);
        }
    }
}

// A map saved in the editor leaves its scenario name out; a combat map
// carries its objects through a save and a load.
TEST_F(MapFileTest, EditorMapsHaveNoScenarioNameAndCombatMapsKeepTheirObjects)
{
    auto nameCount = [](const char16_t* pPath) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(cFileSystem::ReadWholeFile(pPath, bytes));
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find(std::string("GameGeneralInfo") + '\0');
        EXPECT_NE(at, std::string::npos);
        cByteReader r(bytes.data() + at + 16 + 4 + 20, 4);   // name, size, then five values
        int32_t count = -1;
        r.ReadS32(count);
        return count;
    };
    std::u16string(u"Vael").copy(gGame.m_ScenarioName, 4);
    gGame.m_ScenarioName[4] = 0;
    for (int32_t editor : {0, 1})
    {
        GetMapEditor().m_cEditMode = editor;
        ASSERT_TRUE(gGame.SaveMapFile(u"Map\\Named.qxm", true));
        EXPECT_EQ(nameCount(u"Map\\Named.qxm"), editor ? 0 : 4) << editor;
    }
    GetMapEditor().m_cEditMode = 0;

    ASSERT_TRUE(Run("1 16 buildmap"));
    gGame.m_CombatMapObjects.records.clear();
    for (uint32_t type : {0x1234u, 0x5678u})
    {
        cCombatMapObjectRecord r;
        r.typeId = type;
        r.position[0] = 12.0f, r.position[1] = 18.0f;
        r.facing = 0x4000;
        gGame.m_CombatMapObjects.records.push_back(r);
    }
    ASSERT_TRUE(gGame.SaveMapFile(u"Map\\Field.qxb", false));
    gGame.m_CombatMapObjects.records.clear();
    ASSERT_TRUE(gGame.LoadMapFile(u"Map\\Field.qxb", false));
    ASSERT_EQ(gGame.m_CombatMapObjects.records.size(), 2u);
    EXPECT_EQ(gGame.m_CombatMapObjects.records[1].typeId, 0x5678u);
    EXPECT_EQ(gGame.m_CombatMapObjects.records[0].facing, 0x4000);
    EXPECT_FLOAT_EQ(gGame.m_CombatMapObjects.records[0].position[1], 18.0f);
    gGame.m_CombatMapObjects.records.clear();
}

TEST_F(MapFileTest, ClearMapClearsOnlyAMapOfTheList)
{
    for (const int32_t index : {-1, 3, 100})
    {
        EXPECT_TRUE(gGame.ClearMap(index));
        EXPECT_TRUE(Kingdom().HasParcelGrid()) << index;
    }
    EXPECT_TRUE(gGame.ClearMap(COMBAT));
    EXPECT_TRUE(Kingdom().HasParcelGrid());
    EXPECT_TRUE(gGame.ClearMap(KINGDOM));
    EXPECT_FALSE(Kingdom().HasParcelGrid());
}

TEST_F(MapFileTest, ScriptRowsBuildTheirPathsAndRefuseBadOperands)
{
    // In the kingdom map editor savemap writes the kingdom map.
    GetMapEditor().m_cEditMode = 1;
    ASSERT_TRUE(Run("\"Small.name\" \"Map\\\\\" \".qxm\" savemap"));
    GetMapEditor().m_cEditMode = 0;
    EXPECT_TRUE(cFileSystem::Exists(u"Map\\Small.qxm"));
    gGame.ClearMap(KINGDOM);
    const struct
    {
        const char* text;
        bool loaded;
        const char* stack;
    } kCases[] = {
        {"0 \"Map\\\\Small.qxm\" loadmap", true, ""},
        {"0 5 loadmap", false, "0"},
        {"\"k\" \"Map\\\\Small.qxm\" loadmap", false, ""},
        {"\"Small.qxm\" \"Map\\\\\" 0 loadeditormap", true, ""},
        {"\"Small.qxm\" \"Map\\\\\" \"n\" loadeditormap", false, "\"Small.qxm\" \"Map\\\""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        gGame.m_ScenarioName[0] = 0;
        Interp()->ClearOperands();
        ASSERT_TRUE(Run(c.text));
        EXPECT_EQ(gGame.m_ScenarioName[0] != 0, c.loaded);
        EXPECT_EQ(Stack(), c.stack);
        if (c.loaded)
        {
            EXPECT_TRUE(Kingdom().IsSize(16, 16));
        }
    }
    // A name part of the wrong type writes nothing.
    ASSERT_TRUE(Run("5 \"Map\\\\\" \".qxm\" savemap \"Other\" 5 \".qxm\" savemap"));
    EXPECT_FALSE(cFileSystem::Exists(u"Map\\Other.qxm"));
    EXPECT_FALSE(cFileSystem::Exists(u"Map\\5.qxm"));
}

TEST_F(MapFileTest, StartGameSetsItsFlagsAndMatchesTheFog)
{
    const struct
    {
        const char* text;
        uint32_t flagsBefore;
        uint32_t started;
        bool fogOn;
    } kCases[] = {
        {"startgame", 0, GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM, true},
        {"StartGameAfterLoad", GAME_FLAG_GAME_LOADED, GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM, true},
        {"startgame", GAME_FLAG_NO_FOG_OF_WAR | GAME_FLAG_GAME_PAUSED,
         GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        gGame.m_uFlags = c.flagsBefore;
        ASSERT_TRUE(Run(c.text));
        EXPECT_EQ(gGame.m_uFlags & (GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM | GAME_FLAG_GAME_START_COMBAT),
                  c.started);
        EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
        EXPECT_EQ(GetFogOfWarSystem().IsOn(), c.fogOn);
    }
    gGame.m_uFlags = 0;
    gGame.StartGame(false, false);
    EXPECT_EQ(gGame.m_uFlags, GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_COMBAT);
    if (!GetFogOfWarSystem().IsOn())
        GetFogOfWarSystem().Toggle();
}

// A new game looks at the seed tile of the last parcel of the last region of
// the user's house; a loaded game keeps its view, and the houses of a new game
// that no person plays go to the computer.
TEST_F(MapFileTest, ANewGameLooksAtTheUsersSeedTile)
{
    Scene scene;
    gGraphics.setCurrentScene(&scene);
    cRegion* pRegion = Kingdom().GetRegionList().CreateRegion(2);
    ASSERT_NE(pRegion, nullptr);
    pRegion->m_Parcels = {3, 4};
    for (int32_t parcel : {3, 4})
    {
        cParcelRegion* p = Kingdom().GetParcelRegions().Get(parcel);
        p->m_iParcelId = parcel;
        p->m_uFlags |= PARCEL_REGION_ON_MAP;
        p->m_Seed[0] = parcel * 3, p->m_Seed[1] = 10;
    }
    cPlayer* pOther = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    cPlayer* pUser = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    pUser->AddRegionID(2);
    gGame.m_User.m_iPlayerID = pUser->GetPlayerId();

    const cMapTile& seed = Kingdom().GetTileMap().GetTile(12, 10);
    gGame.m_uFlags = GAME_FLAG_GAME_LOADED;
    ASSERT_TRUE(gGame.StartGame(true, true));
    EXPECT_NE(scene.GetCamera()->GetTarget().z, seed.x);
    EXPECT_FALSE(pOther->IsComputerControlled());

    gGame.m_uFlags = 0;
    ASSERT_TRUE(gGame.StartGame(true, false));
    // The camera keeps (map y, height, map x).
    EXPECT_FLOAT_EQ(scene.GetCamera()->GetTarget().z, seed.x);
    EXPECT_FLOAT_EQ(scene.GetCamera()->GetTarget().x, seed.y);
    EXPECT_TRUE(pOther->IsComputerControlled());
    EXPECT_FALSE(pUser->IsComputerControlled());
    gGraphics.setCurrentScene(nullptr);
}

// The start waits for the players from the main loop instead of spinning, and
// gives up after its time limit: the game ends and the front end opens.
TEST_F(MapFileTest, StartGameWaitsForThePlayersFromTheMainLoopWithATimeLimit)
{
    auto owned = std::make_unique<cWaitingMessageSystem>();
    cWaitingMessageSystem* pMessages = owned.get();
    gGame.m_pMessageSystem = std::move(owned);
    // Without a noble profile the front end is the noble editor.
    AddDialog(u"NobleInfo_Editor_Dlg");

    gGame.m_uFlags = 0;
    ASSERT_TRUE(Run("startgame"));
    EXPECT_EQ(pMessages->m_iPrepared, 1);
    EXPECT_TRUE(gGame.IsStartPending());
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_START);
    platform::win::AdvanceClock(1000);
    gGame.ServicePendingStart();
    EXPECT_TRUE(gGame.IsStartPending());
    pMessages->m_bReady = true;
    gGame.ServicePendingStart();
    EXPECT_FALSE(gGame.IsStartPending());
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_START_KINGDOM);

    // Nobody gets ready: after the limit the game has ended and the menu is up.
    pMessages->m_bReady = false;
    gGame.m_uFlags = 0;
    ASSERT_TRUE(gGame.StartGame(true, false));
    platform::win::AdvanceClock(cGame::kStartWaitMs - 1);
    gGame.ServicePendingStart();
    EXPECT_TRUE(gGame.IsStartPending());
    EXPECT_FALSE(IsOpen(u"NobleInfo_Editor_Dlg"));
    platform::win::AdvanceClock(1);
    gGame.ServicePendingStart();
    EXPECT_FALSE(gGame.IsStartPending());
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_START);
    EXPECT_EQ(gGame.GetCurrentMap(), nullptr);
    EXPECT_TRUE(IsOpen(u"NobleInfo_Editor_Dlg"));
}
}  // namespace

namespace
{
// The camera controls of the map view: arrow keys, the screen edge, the wheel
// and Esc.
class MapViewInputTest : public MapFileTest
{
protected:
    void SetUp() override
    {
        MapFileTest::SetUp();
        gGraphics.setCurrentScene(&m_Scene);
        gGame.m_iScreenWidth = 800;
        gGame.m_iScreenHeight = 600;
        gGame.m_uFlags = GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM;
    }
    void TearDown() override
    {
        gGraphics.setCurrentScene(nullptr);
        MapFileTest::TearDown();
    }
    // L, R, U, D for the scroll flags set, then T for any turn flag.
    std::string Flags() const
    {
        std::string s;
        s += m_Scene.m_bScrollLeft ? "L" : "";
        s += m_Scene.m_bScrollRight ? "R" : "";
        s += m_Scene.m_bScrollUp ? "U" : "";
        s += m_Scene.m_bScrollDown ? "D" : "";
        s += m_Scene.m_bTurnLeft || m_Scene.m_bTurnRight || m_Scene.m_bTurnUp || m_Scene.m_bTurnDown ? "T" : "";
        return s;
    }
    Scene m_Scene;
};

TEST_F(MapViewInputTest, ArrowKeysScrollTheKingdomMapUntilAnyKeyGoesUp)
{
    const struct
    {
        int key;
        bool shift;
        const char* flags;
    } kCases[] = {
        {VK_LEFT, false, "L"}, {VK_RIGHT, false, "R"}, {VK_UP, false, "U"}, {VK_DOWN, false, "D"},
        // With Shift the kingdom map neither scrolls nor turns.
        {VK_LEFT, true, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.key);
        gGame.m_bShift = c.shift;
        EXPECT_TRUE(HandleKeyDown(c.key));
        EXPECT_EQ(Flags(), c.flags);
        HandleKeyUp('A');
        EXPECT_EQ(Flags(), "");
    }
    gGame.m_bShift = 0;
    // On the combat map Shift turns the camera.
    SetCurrentMap(COMBAT);
    gGame.m_bShift = 1;
    EXPECT_TRUE(HandleKeyDown(VK_UP));
    EXPECT_EQ(Flags(), "T");
    gGame.m_bShift = 0;
    HandleKeyUp(VK_UP);
}

TEST_F(MapViewInputTest, TheCursorAtTheScreenEdgeScrollsForOneFrame)
{
    const struct
    {
        int x, y;
        const char* flags;
    } kCases[] = {
        {2, 300, "L"}, {3, 300, ""}, {798, 300, "R"}, {400, 2, "U"}, {400, 598, "D"}, {0, 599, "LD"}, {400, 300, ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        platform::win::InjectMouseMove(c.x, c.y);
        gGame.UpdateEdgeScroll();
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_EQ(gGame.m_bEdgeScroll != 0, *c.flags != 0);
        ClearCameraControls(m_Scene);
    }
    // A scroll already under way (a held key) is left alone.
    m_Scene.m_bScrollUp = true;
    platform::win::InjectMouseMove(0, 300);
    gGame.UpdateEdgeScroll();
    EXPECT_EQ(Flags(), "U");
    EXPECT_EQ(gGame.m_bEdgeScroll, 0);
}

TEST_F(MapViewInputTest, TheWheelZoomsAndEscIsNoKeyOfTheMap)
{
    EXPECT_TRUE(HandleMapMouseMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(400, 300)));
    EXPECT_FLOAT_EQ(m_Scene.m_fZoomInput, 120.0f);
    EXPECT_TRUE(HandleMapMouseMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)));
    EXPECT_FALSE(HandleMapMouseMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)));
    EXPECT_EQ(gGame.m_Mouse.m_iX, 10);

    // Esc is the disk panel's hot key (the start script's), not a key of the
    // map: the game stays.
    EXPECT_FALSE(HandleKeyDown(VK_ESCAPE));
    EXPECT_NE(gGame.GetCurrentMap(), nullptr);
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_START);
    // Without a map the wheel does nothing.
    gGame.m_MapList.SetCurrentMap(-1);
    EXPECT_FALSE(HandleMapMouseMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0));
}
}  // namespace
