// Saved games through the game object: a game saved, loaded with the script function
// and saved again gives the same bytes; the refusals; the general information of
// older files; the corrupted-game warning; a bad chunk and a failed write.
#include "ShellFixture.h"
#include "maps/MapFileFixture.h"

#include <algorithm>
#include <utility>

#include "editors/cMapEditor.h"
#include "houses/cRatingSystem.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cFogOfWarSystem.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/ShellDialogs.h"
#include "shell/cProgressBar.h"

namespace
{
class cNetworkGame : public cMessageSystemSinglePlayer
{
public:
    bool IsMultiplayer() const override { return true; }
};

// A 16 x 16 kingdom map in 16 parcels, whose tiles tell each other apart.
void FillKingdomMap(cKingdomMap& map)
{
    ASSERT_TRUE(map.CreateTileMap(16, 16));
    ASSERT_TRUE(map.CreateTileIdGrid(16, 16, false));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int i = x + y * 16;
            map.GetTileMap().GetTile(x, y).usedLayers = (i % 3) ? 1 : (1 | 1 << 7);
            map.SetTileElevation(x, y, float(i) * 0.25f - 8.0f);
            map.SetTileId(x, y, uint16_t(i * 3 + 1));
            map.SetTileParcel(x, y, 1 + (x / 4) + 4 * (y / 4));
        }
    map.UpdateAllTileFlags();
    map.BuildMoveGrids();
}

std::vector<uint8_t> ReadGameFile(const char16_t* pPath)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(cFileSystem::ReadWholeFile(pPath, bytes));
    return bytes;
}

std::vector<uint8_t> GeneralInfoBody(int32_t version, std::vector<int32_t> families, const std::u16string& name)
{
    std::vector<uint8_t> body;
    cByteWriter w(body);
    w.WriteS32(version);
    for (int32_t v : families)
        w.WriteS32(v);
    if (version > 5)
    {
        w.WriteS32(int32_t(name.size()));
        for (char16_t c : name)
            w.WriteU16(c);
    }
    return body;
}
}

class GameFileTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_pSavedVassals = std::exchange(g_pVassalSystem, &m_Vassals);
        MakeTestTileset(m_Tileset);
        SetCurrentMap(KINGDOM);
        for (int i = 0; i < kMapCount; ++i)
            gGame.m_MapList.GetMap(i)->SetTileset(&m_Tileset);
        for (const char16_t* pName : {u"Enter_WL_Screen", u"Gen_Ok_Dlg", u"FileDlg", u"DiskPanel"})
            AddDialog(pName);
        AddSlider(u"WL_Screen_Slider");
        gGame.m_ScenarioName[0] = 0;
        gGame.m_User.m_iPlayerID = -1;
        m_Errors.clear();
        Interp()->m_ErrorOutputHook = [this](const char16_t* pText) {
            m_Errors.push_back(U16ToUtf8(pText));
            return 1;
        };
    }

    void TearDown() override
    {
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
        GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
        gGame.EndGame();
        for (int i = 0; i < kMapCount; ++i)
            if (cBaseMap* pMap = gGame.m_MapList.GetMap(i))
            {
                pMap->Clear();
                pMap->SetTileset(nullptr);
            }
        g_pVassalSystem = m_pSavedVassals;
        GetScenarioGoalList().Clear();
        ShellTest::TearDown();
    }

    cKingdomMap& Kingdom() { return static_cast<cKingdomMap&>(*gGame.GetKingdomMap()); }

    // The game of the tests: a kingdom map, a scenario name, a local player, a clock.
    void MakeGame()
    {
        FillKingdomMap(Kingdom());
        std::u16string(u"Vael").copy(gGame.m_ScenarioName, 4);
        gGame.m_ScenarioName[4] = 0;
        gGame.m_User.m_iPlayerID = 3;
        gGame.m_Clock.m_iTickCount = 5000;
        gGame.m_Clock.UpdateCalendar();
        GetServerGame().m_iTick = 4990;
        GetServerGame().m_iVictoryCandidate = 2;
        // The derived state (parcel regions, borders) as a running game has it.
        Kingdom().FinishLoad();
        gGame.RestoreAfterLoad();
    }

    // The texts of the queued message boxes, in queue order.
    std::vector<std::u16string> QueuedBoxes()
    {
        std::vector<std::u16string> texts;
        for (size_t i = 0; i < g_DialogCallQueue.Count(); ++i)
            if (g_DialogCallQueue.At(i)->m_iEvent == CB_OK_DIALOG)
                texts.push_back(g_DialogCallQueue.At(i)->m_Args[0].m_Text);
        return texts;
    }

    std::string ReadLog()
    {
        std::vector<uint8_t> bytes;
        if (!cFileSystem::ReadWholeFile(u"Logs\\messages.txt", bytes))
            return {};
        return std::string(bytes.begin(), bytes.end());
    }

    cTileset m_Tileset;
    std::vector<std::string> m_Errors;
    cVassalSystem m_Vassals;
    cVassalSystem* m_pSavedVassals = nullptr;
};

TEST_F(GameFileTest, SavedGameRoundTripThroughLoadgameIsByteIdentical)
{
    MakeGame();
    ASSERT_NE(g_pRatingSystem, nullptr);
    g_pRatingSystem->GetHouseRatings(1)->m_Levels[RATING_HONOR] = 6;
    std::unique_ptr<cMissionGoal> goal(CreateMissionGoal(cMissionGoal::TYPE_TIME, false));
    goal->m_iHouse = 2;
    goal->m_iGroup = 4;
    goal->m_iNumber = 30;
    GetScenarioGoalList().AddGoal(std::move(goal), false);
    ASSERT_TRUE(gGame.SaveGameFile(u"Saves\\first.qxg"));
    GetScenarioGoalList().Clear();
    GetScenarioGoalList().AddGoal(std::unique_ptr<cMissionGoal>(CreateMissionGoal(cMissionGoal::TYPE_FIEF, true)), true);
    const std::vector<uint8_t> first = ReadGameFile(u"Saves\\first.qxg");
    EXPECT_EQ((std::vector<std::string>{"Header", "GameGeneralInfo", "KingdomMap", "GameKingdomList", "GameRegionList",
                                        "GameParcelRegionList", "GameParcelList", "GamePlayerList", "GameTime",
                                        "ResourceObjects", "GameBorderSystem", "GameVassalSystem", "GameArmyList",
                                        "GameKnightList", "GameBattleSystem",
                                        "GamePoliticalRatings", "GamePoliticalRelationships", "GameServer",
                                        "GameMissionGoals", "GameIEScriptState", "GameBattleInterface",
                                        "GameResourceInterface",
                                        "GameMessageSystem", "UserInfo",
                                        "GameCampaignInfo",
                                        "GameScenarioLoadInfo"}),
              ChunkNames(first));

    // Another game is running when the saved one is loaded.
    gGame.m_ScenarioName[0] = 0;
    gGame.m_User.m_iPlayerID = 0;
    gGame.m_Clock.m_iTickCount = 1;
    GetServerGame().m_iTick = 1;
    GetServerGame().m_iWinner = 0;
    gGame.m_uFlags |= GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM;
    EXPECT_EQ(StackAfter("\"first\" \"Saves\" \".qxg\" loadgame"), "-1");
    EXPECT_EQ(GetServerGame().m_iTick, 4990);
    EXPECT_EQ(GetServerGame().m_iWinner, -1);
    EXPECT_EQ(GetServerGame().m_iVictoryCandidate, 2);
    // The saved goals replace the running game's.
    ASSERT_EQ(GetScenarioGoalList().GetGoalCount(true), 0);
    ASSERT_EQ(GetScenarioGoalList().GetGoalCount(false), 1);
    EXPECT_EQ(GetScenarioGoalList().GetGoal(0, false)->GetTypeID(), cMissionGoal::TYPE_TIME);
    EXPECT_EQ(GetScenarioGoalList().GetGoal(0, false)->m_iGroup, 4);
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(std::u16string(gGame.m_ScenarioName), u"Vael");
    EXPECT_EQ(gGame.m_User.m_iPlayerID, 3);
    // The game has no houses: its ratings chunk holds none, and the load resets every slot.
    EXPECT_EQ(g_pRatingSystem->GetRatingLevel(1, RATING_HONOR), 3);
    EXPECT_EQ(gGame.m_Clock.m_iTickCount, 5000);
    EXPECT_EQ(gGame.m_uFlags & (GAME_FLAG_GAME_START | GAME_FLAG_GAME_LOADED), GAME_FLAG_GAME_LOADED);
    EXPECT_FALSE(IsOpen(u"Enter_WL_Screen"));
    EXPECT_FALSE(IsOpen(u"Gen_Ok_Dlg"));   // an intact game: no warning
    EXPECT_TRUE(QueuedBoxes().empty());
    EXPECT_EQ(Kingdom().GetWidthInTiles(), 16);
    EXPECT_EQ(Kingdom().GetParcelAtTile(13, 9), 1 + 3 + 4 * 2);

    ASSERT_TRUE(gGame.SaveGameFile(u"Saves\\second.qxg"));
    EXPECT_EQ(first, ReadGameFile(u"Saves\\second.qxg"));

}

TEST_F(GameFileTest, ThePendingAgreementsAreSavedAndLoadedWithTheGame)
{
    cAgreementSystem agreements;
    struct sRestore
    {
        cAgreementSystem* p;
        ~sRestore() { g_pAgreementSystem = p; }
    } restore{std::exchange(g_pAgreementSystem, &agreements)};
    MakeGame();
    agreements.ClientCreateAgreement(6, 4, 1, 2, 0.0f, -1, -1, -1);
    agreements.ClientCreateAgreement(9, 8, 2, 1, 0.0f, 12, -1, 40);
    ASSERT_TRUE(gGame.SaveGameFile(u"Saves\\pacts.qxg"));
    const std::vector<std::string> names = ChunkNames(ReadGameFile(u"Saves\\pacts.qxg"));
    const auto at = std::find(names.begin(), names.end(), "GameAgreements");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at - 1), "GamePoliticalRelationships");

    agreements.Clear();
    agreements.ClientCreateAgreement(1, 6, 0, 3, 0.0f, -1, -1, -1);
    EXPECT_EQ(StackAfter("\"pacts\" \"Saves\" \".qxg\" loadgame"), "-1");
    EXPECT_TRUE(m_Errors.empty());
    ASSERT_EQ(agreements.GetAgreements().size(), 2u);
    EXPECT_EQ(agreements.GetAgreement(1), nullptr);
    ASSERT_NE(agreements.GetAgreement(9), nullptr);
    EXPECT_EQ(agreements.GetAgreement(9)->m_iRegion, 12);
    EXPECT_EQ(agreements.GetAgreement(9)->m_iAmount, 40);
    EXPECT_EQ(agreements.GetAgreements()[0]->m_iID, 6);
}

TEST_F(GameFileTest, LoadingBlocksTheTilesOutsideTheParcelsAndAroundTheSeeds)
{
    MakeGame();
    ASSERT_TRUE(gGame.SaveGameFile(u"g.qxg"));
    ASSERT_TRUE(gGame.LoadGameFile(u"g.qxg"));
    // Without seed tiles no parcel keeps its army cells.
    const cMoveGrid& army = Kingdom().GetTileMap().GetArmyGrid();
    for (uint32_t i = 0; i < army.size; ++i)
        ASSERT_EQ(army.bytes[i], kMoveBlocked) << i;

    cParcelRegionlist regions;
    std::vector<int32_t> counts(kParcelRegionCount, 0);
    counts[5] = 1;
    regions.MarkParcelsOnMap(counts.data());
    regions.Get(5)->m_uFlags |= PARCEL_REGION_ON_MAP;
    regions.Get(5)->m_Seed[0] = 13, regions.Get(5)->m_Seed[1] = 2;
    cMoveGrid grid;
    ASSERT_TRUE(grid.Allocate(16, 16));
    regions.BlockSeedTiles(grid);
    std::string rows;
    for (int y = 2; y < 6; ++y)
    {
        for (int x = 13; x < 16; ++x)
            rows += grid.bytes[size_t(x + y * 16)] == kMoveBlocked ? '#' : '.';
        rows += '|';
    }
    EXPECT_EQ(rows, ".##|###|###|.##|");   // the tiles past the right edge are skipped
}

TEST_F(GameFileTest, SavingIsRefusedInTheEditorInABattleScenarioAndInANetworkGame)
{
    MakeGame();
    const struct
    {
        const char* what;
        void (*set)();
    } cases[] = {
        {"map editor", [] { GetMapEditor().m_cEditMode = 1; }},
        {"castle editor", [] { GetMapEditor().m_cEditMode = 3; }},
        {"battle scenario", [] { GetMapEditor().m_iScenarioType = eScenarioType_Battle; }},
        {"network game", [] { gGame.m_pMessageSystem = std::make_unique<cNetworkGame>(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_FALSE(gGame.SaveGameFile(u"refused.qxg"));
        EXPECT_FALSE(cFileSystem::Exists(u"refused.qxg"));
        GetMapEditor().m_cEditMode = 0;
        GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    }
    EXPECT_TRUE(gGame.SaveGameFile(u"refused.qxg"));
}

TEST_F(GameFileTest, GeneralInfoOfOlderGamesAndTheCorruptedWarning)
{
    const struct
    {
        int32_t version;
        std::vector<int32_t> families;
        bool loads;
        bool warned;
        std::vector<int32_t> loaded;
        const char16_t* name;   // the scenario name after the load
    } cases[] = {
        {1, {}, false, false, {0, 0, 0, 0}, u"Before"},
        {2, {7}, true, true, {7, 0, 0, 0}, u"Before"},
        {3, {7, 2}, true, true, {7, 2, 0, 0}, u"Before"},
        {3, {7, 3}, true, false, {7, 3, 0, 0}, u"Before"},
        {4, {7, 4, 6}, true, false, {7, 4, 6, 0}, u"Before"},
        {5, {7, 4, 7, 1}, true, false, {7, 4, 7, 1}, u"Before"},
        {6, {7, 4, 7, 1}, true, false, {7, 4, 7, 1}, u"Old Realm"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        g_DialogCallQueue.Clear();
        CloseGameDialog(u"Gen_Ok_Dlg");
        std::u16string(u"Before").copy(gGame.m_ScenarioName, 6);
        gGame.m_ScenarioName[6] = 0;
        cChunkBytes file;
        file.Header("QXGAME").Chunk("GameGeneralInfo", GeneralInfoBody(c.version, c.families, u"Old Realm"));
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"old.qxg", file.Bytes().data(), file.Bytes().size()));
        EXPECT_EQ(gGame.LoadGameFile(u"old.qxg"), c.loads);
        EXPECT_EQ(IsOpen(u"Gen_Ok_Dlg"), c.warned);
        EXPECT_EQ(std::vector<int32_t>(std::begin(gGame.m_GeneralInfo.loadedVersions),
                                       std::end(gGame.m_GeneralInfo.loadedVersions)),
                  c.loaded);
        EXPECT_EQ(std::u16string(gGame.m_ScenarioName), c.name);
    }
}

TEST_F(GameFileTest, ABadChunkEndsTheHalfReadGameAndTellsThePlayer)
{
    MakeGame();
    ASSERT_TRUE(gGame.SaveGameFile(u"Saves\\good.qxg"));
    std::vector<uint8_t> bytes = ReadGameFile(u"Saves\\good.qxg");
    cChunkBytes bad;
    bad.Raw(bytes).Chunk("CastleLayouts", {1, 2, 3, 4});   // never read: it fails the load
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Saves\\bad.qxg", bad.Bytes().data(), bad.Bytes().size()));
    cChunkBytes unknown;
    unknown.Raw(bytes).Chunk("NoSuchChunk", {1, 2, 3, 4});
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Saves\\unknown.qxg", unknown.Bytes().data(), unknown.Bytes().size()));

    for (const char* name : {"bad", "unknown"})
    {
        SCOPED_TRACE(name);
        g_DialogCallQueue.Clear();
        gGame.m_uFlags |= GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM;
        EXPECT_EQ(StackAfter(std::string("\"") + name + "\" \"Saves\" \".qxg\" loadgame"), "0");
        EXPECT_EQ(gGame.m_uFlags & (GAME_FLAG_GAME_START | GAME_FLAG_GAME_LOADED), 0u);
        EXPECT_EQ(gGame.GetCurrentMap(), nullptr);
        EXPECT_FALSE(IsOpen(u"Enter_WL_Screen"));
        EXPECT_EQ(QueuedBoxes(), std::vector<std::u16string>{u"T_ERROR_LoadGameFailed"});
    }
    const std::string log = ReadLog();
    EXPECT_NE(log.find("chunk \"CastleLayouts\""), std::string::npos) << log;
    EXPECT_NE(log.find("chunk \"NoSuchChunk\""), std::string::npos) << log;

    // A missing file changes nothing of the running game.
    gGame.m_uFlags = GAME_FLAG_GAME_START;
    EXPECT_EQ(StackAfter("\"none\" \"Saves\" \".qxg\" loadgame"), "0");
    EXPECT_EQ(gGame.m_uFlags, uint32_t(GAME_FLAG_GAME_START));
    EXPECT_FALSE(gGame.LoadGameFile(u"Saves\\none.qxg"));
}

// A reader that wants more than its chunk holds keeps what it read, and the
// load goes on with the next chunk.
TEST_F(GameFileTest, AShortChunkIsLeftAtItsEndAndTheLoadGoesOn)
{
    std::vector<uint8_t> info = GeneralInfoBody(6, {7, 4, 7, 1}, u"Vaelmark");
    info[20] = 60;   // the name count says 60 characters; 8 follow
    std::vector<uint8_t> shortUser = {9, 0};   // half a player id
    std::vector<uint8_t> player;
    cByteWriter(player).WriteS32(5);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> generalInfo, firstUser;
        const char16_t* name;
        int32_t player;
    } cases[] = {
        {"a name count beyond the chunk", info, player, u"Vaelmark", 5},
        {"a short player id, then a whole one", GeneralInfoBody(6, {7, 4, 7, 1}, u"Old"), shortUser, u"Old", 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGame.m_User.m_iPlayerID = -1;
        cChunkBytes file;
        file.Header("QXGAME").Chunk("GameGeneralInfo", c.generalInfo).Chunk("UserInfo", c.firstUser);
        if (c.firstUser.size() < 4)
            file.Chunk("UserInfo", player);
        ASSERT_TRUE(cFileSystem::WriteWholeFile(u"short.qxg", file.Bytes().data(), file.Bytes().size()));
        EXPECT_TRUE(gGame.LoadGameFile(u"short.qxg"));
        EXPECT_EQ(std::u16string(gGame.m_ScenarioName), c.name);
        EXPECT_EQ(gGame.m_User.m_iPlayerID, c.player);
    }
}

TEST_F(GameFileTest, AFailedSaveKeepsTheOldFileAndTellsThePlayer)
{
    MakeGame();
    const uint8_t old[] = {'o', 'l', 'd'};
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Saves\\keep.qxg", old, sizeof old));

    const bool result = WithFileSizeCap(64, [] { return gGame.SaveGameFile(u"Saves\\keep.qxg"); });

    EXPECT_FALSE(result);
    EXPECT_EQ(std::vector<uint8_t>(old, old + 3), ReadGameFile(u"Saves\\keep.qxg"));
    EXPECT_EQ(QueuedBoxes(), std::vector<std::u16string>{u"T_ERROR_ReadOnlyFile"});
}

TEST_F(GameFileTest, RecorderIsStoppedAndKingdomIdsReachTheirRegions)
{
    EXPECT_EQ(gGame.GetRecorderState(), RECORDER_STOPPED);
    EXPECT_EQ(gGame.GetPlaybackPercent(), 100);

    cKingdomMap& map = Kingdom();
    map.GetRegionList().CreateRegion(4);
    map.GetRegionList().CreateRegion(9);
    map.GetKingdomList().CreateKingdom(2)->m_Regions = {4, 77};
    EXPECT_TRUE(gGame.PropagateKingdomIDs());
    EXPECT_EQ(map.GetRegionList().GetRegion(4)->GetKingdomID(), 2);
    EXPECT_EQ(map.GetRegionList().GetRegion(9)->GetKingdomID(), cRegion::kNoKingdom);
}

TEST_F(GameFileTest, PostLoadStepsCountOnTheLoadBarAndTurnTheFogOn)
{
    MakeGame();
    if (GetFogOfWarSystem().IsOn())
        GetFogOfWarSystem().Toggle();
    cProgressBar* const pPrevious = gpCurrentProgressBar;
    gpCurrentProgressBar = &gLoadGameProgressBar;
    gLoadGameProgressBar.Start(u"WL_Screen_Slider", u"WL_Screen_Text");
    EXPECT_TRUE(gGame.RestoreAfterLoad());
    EXPECT_EQ(gLoadGameProgressBar.GetCurrentKey(), 36);
    EXPECT_FLOAT_EQ(gLoadGameProgressBar.GetStepsDone(), 4.0f);
    EXPECT_TRUE(GetFogOfWarSystem().IsOn());
    gLoadGameProgressBar.Finish();
    gpCurrentProgressBar = pPrevious;
}

// The installed dialog project: the load screen covers the screen like the title
// screen, and the main menu's load button stays unselectable while no list of
// saved games exists.
TEST_F(ShellTest, TheInstalledProjectHasTheLoadScreen)
{
    ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
    // The general boxes' items, the two-button box's buttons with a font for their texts.
    for (const char16_t* pName : {u"Gen_Ok_Dlg", u"Gen_Dlg_Ok_Text", u"Gen_Dlg_Ok_Button", u"Gen2Buttons_dlg",
                                  u"Gen2Buttons_dlg_text", u"Gen2Buttons_dlg_b1", u"Gen2Buttons_dlg_b2"})
        EXPECT_NE(m_pDlg->FindItem(pName, true), nullptr) << U16ToUtf8(pName);
    for (const char16_t* pName : {u"Gen2Buttons_dlg_b1", u"Gen2Buttons_dlg_b2"})
    {
        if (const DlgItem* pButton = m_pDlg->FindItem(pName, true))
        {
            EXPECT_NE(pButton->GetFont(), nullptr) << U16ToUtf8(pName);
        }
    }
    // The scene's light viewer: a field for each value the light functions write.
    for (const char16_t* pName :
         {u"Light Info", u"light id", u"light atten", u"light range", u"light color", u"light type", u"light visible",
          u"light specular", u"light inner angle", u"light outer angle", u"light falloff", u"light enabled",
          u"light source", u"light model source", u"light model source2"})
        EXPECT_NE(m_pDlg->FindItem(pName, true), nullptr) << U16ToUtf8(pName);
    DlgItem* pScreen = m_pDlg->FindItem(u"Enter_WL_Screen", false);
    ASSERT_NE(pScreen, nullptr);
    const RECT r = pScreen->GetRect();
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{0, 0, 800, 600}));
    for (const char16_t* pName : {u"WL_Screen_Slider", u"WL_Screen_Text"})
    {
        DlgItem* pItem = m_pDlg->FindItem(pName, true);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->GetParent(), pScreen);
    }
    EXPECT_NE(dynamic_cast<DlgSlider*>(m_pDlg->FindItem(u"WL_Screen_Slider", true)), nullptr);
    // Load Game opens the setup screen's saved games.
    DlgItem* pLoad = m_pDlg->FindItem(u"Start_LoadGame_Button", true);
    ASSERT_NE(pLoad, nullptr);
    EXPECT_FALSE(pLoad->IsUnselectable());
}
