// The game object's accessors of the kingdom map's lists, help-message mode,
// the running test, the end of a game, its logs, and the setup and scenario
// list rows that the front end binds.
#include "ShellFixture.h"

#include <fstream>

#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cKingdomMap.h"
#include "render/gfx_Graphics.h"
#include "shell/GameInfo.h"
#include "shell/Patterns.h"

namespace
{
// A network game whose setup requests are counted.
class cSetupRequests : public cMessageSystemSinglePlayer
{
public:
    bool IsMultiplayer() const override { return true; }
    void ChooseSetupPosition(int32_t house) override { m_Houses.push_back(house); }
    std::vector<int32_t> m_Houses;
};
}  // namespace

TEST_F(ShellTest, KingdomListsAnswerFromTheKingdomMap)
{
    // Without a kingdom map there are no lists.
    gGame.GetMapList().DeleteMaps();
    EXPECT_EQ(gGame.GetKingdomList(), nullptr);
    EXPECT_EQ(gGame.GetRegion(5), nullptr);
    SetCurrentMap(KINGDOM);
    auto& kingdom = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    ASSERT_EQ(gGame.GetRegionList(), &kingdom.GetRegionList());
    ASSERT_EQ(gGame.GetParcelRegionList(), &kingdom.GetParcelRegions());
    ASSERT_EQ(gGame.GetKingdomList(), &kingdom.GetKingdomList());
    kingdom.GetRegionList().CreateRegion(100);
    kingdom.GetRegionList().CreateRegion(1);
    kingdom.GetKingdomList().CreateKingdom(29);
    kingdom.GetKingdomList().CreateKingdom(0);
    kingdom.GetParcelRegions().Get(499)->m_iParcelId = 499;
    kingdom.GetParcelRegions().Get(499)->m_uFlags |= PARCEL_REGION_ON_MAP;
    kingdom.GetParcelRegions().Get(1)->m_iParcelId = 1;
    kingdom.GetParcelRegions().Get(1)->m_uFlags |= PARCEL_REGION_ON_MAP;
    kingdom.GetParcelRegions().Get(0)->m_iParcelId = 0;
    kingdom.GetParcelRegions().Get(0)->m_uFlags |= PARCEL_REGION_ON_MAP;

    struct Case
    {
        int32_t id;
        bool region, kingdomRecord, parcel;
    } cases[] = {
        {0, false, true, false},   {1, true, true, true},      {29, true, true, false},
        {30, true, false, false},  {100, true, false, false},  {101, false, false, false},
        {499, false, false, true}, {500, false, false, false}, {-1, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(gGame.GetRegion(c.id) != nullptr, c.region);
        EXPECT_EQ(gGame.GetKingdom(c.id) != nullptr, c.kingdomRecord);
        EXPECT_EQ(gGame.GetParcelRegion(c.id) != nullptr, c.parcel);
    }
    EXPECT_EQ(gGame.GetRegion(100), kingdom.GetRegionList().GetRegion(100));
    kingdom.GetParcelRegions().Reset();
}

TEST_F(ShellTest, HelpMessageModePausesAndTheGraphicsDecideTheRunning)
{
    AddDialog(u"PauseGame_Dlg");
    StartKingdomGame();
    gGame.SetHelpMessageMode(true);
    EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    EXPECT_FALSE(IsOpen(u"PauseGame_Dlg")) << "help-message mode shows no pause box";
    gGame.SetHelpMessageMode(false);
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    EXPECT_FALSE(gGame.IsHelpMessageMode());

    // Running unpaused: a started game and graphics that are not paused.
    const int32_t pauses = gGraphics.GetPauseCount();
    EXPECT_FALSE(gGame.IsRunningUnpaused()) << "the graphics start paused";
    while (gGraphics.GetPauseCount() > 0)
        gGraphics.pauseApp(false);
    // Graphics shut down (by an earlier start-up run of this process) or
    // recovering a lost device are suspended.
    EXPECT_EQ(gGame.IsRunningUnpaused(), !gGraphics.IsShutDown());
    gGraphics.SetRecovering(true);
    EXPECT_FALSE(gGame.IsRunningUnpaused());
    gGraphics.SetRecovering(false);
    gGame.m_uFlags &= ~GAME_FLAG_GAME_START;
    EXPECT_FALSE(gGame.IsRunningUnpaused());
    while (gGraphics.GetPauseCount() < pauses)
        gGraphics.pauseApp(true);
}

TEST_F(ShellTest, EndingAGameForgetsTheScenarioName)
{
    StartKingdomGame();
    std::copy_n(u"Bruge", 6, gGameInfo.m_Scenario);
    gGame.EndGame();
    EXPECT_EQ(gGameInfo.m_Scenario[0], 0);
}

TEST_F(ShellTest, TheLogsOpenInTheFolderLogs)
{
    gGame.OpenLogs();
    for (const char16_t* pLog : {u"Logs\\ProgressbarInfo.txt", u"Logs\\main_log.txt", u"Logs\\armies.txt",
                                 u"Logs\\knights.txt", u"Logs\\Battles.txt", u"Logs\\messages.txt"})
        EXPECT_TRUE(cFileSystem::Exists(pLog)) << U16ToUtf8(pLog);
    EXPECT_FALSE(cFileSystem::Exists(u"Logs\\Graphics_Logs.txt")) << "no graphics logging";
    // The messages' log is shared with the diagnostics, which append to it:
    // it is started and closed, and what is appended after it stays.
    EXPECT_FALSE(cUIMessageSystem::Get().m_Log.IsOpen());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"Logs\\messages.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("Log Start", 0), 0u);
    for (cLogFile* pLog : {&gGame.m_MainLog, &gGame.m_BattlesLog, &g_ArmiesLog, &g_KnightsLog})
        pLog->Close();
}

TEST_F(ShellTest, SetupAndScenarioListRowsAreBound)
{
    // Leaving a position is a network request only.
    Interp()->SetErrorCode(0);
    EXPECT_TRUE(Run("leaveposition"));
    EXPECT_EQ(Interp()->ErrorCode(), 0) << "the row is bound";
    auto pRequests = std::make_unique<cSetupRequests>();
    cSetupRequests* pSeen = pRequests.get();
    gGame.m_pMessageSystem = std::move(pRequests);
    EXPECT_TRUE(Run("leaveposition"));
    EXPECT_EQ(pSeen->m_Houses, std::vector<int32_t>{-1});
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();

    // The scenario list's last step refreshes the kingdom map's parcel regions.
    EXPECT_TRUE(Run("scenario_do_end"));   // without a map: nothing
    SetCurrentMap(KINGDOM);
    Interp()->SetErrorCode(0);
    EXPECT_TRUE(Run("scenario_do_end"));
    EXPECT_EQ(Interp()->ErrorCode(), 0) << "the row is bound";
}

TEST_F(ShellTest, PatternsAreDrawnFromTheGamesGenerator)
{
    cPatternSystem patterns;
    for (int32_t i : {3, 7, 9, 12})
        patterns.GetEntry(i)->m_uFlags = cPatternSystem::FLAG_DEFINED;
    // The same seed of the game's generator gives the same draws.
    std::vector<int32_t> first, second;
    for (std::vector<int32_t>* pDraws : {&first, &second})
    {
        g_randomGenerator = RandomGenerator(1234);
        for (int i = 0; i < 8; ++i)
            pDraws->push_back(patterns.RandomFreePattern(GetSetupRandom()));
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(&GetSetupRandom(), &g_randomGenerator);
}

// The shipped first script saves the game under the name the save callback
// gives it (the autosave "AutoSave", the Q quick save "quicksave") in the
// current noble's folder ("Nobles\" without a noble).
TEST_F(ShellTest, TheShippedStartScriptBindsTheSaveCallback)
{
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/start.gs");
    ASSERT_TRUE(in.good());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("\n22 {");
    ASSERT_NE(at, std::string::npos);
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    ASSERT_TRUE(Run(line));
    AddDialog(u"PauseGame_Dlg");
    StartKingdomGame();
    EXPECT_TRUE(CallGameCallbackWithText(CB_QUICK_SAVE, u"quicksave", 1));
    EXPECT_TRUE(cFileSystem::Exists(u"Nobles\\quicksave.qxg"));
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) << "the game runs on after the save";
    EXPECT_FALSE(IsOpen(u"PauseGame_Dlg"));
}
