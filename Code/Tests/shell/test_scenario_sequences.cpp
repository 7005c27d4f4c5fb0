// The setup screen's Go and the scenario start: what starts and what does not
// (no choice, a locked campaign row, the saved-game panel, the battle list's
// row), the intro movie's
// hold on the music, a battle scenario's own load screen, and a scenario file
// that cannot be read, which tells the player and returns to the main menu.
#include "ShellFixture.h"

#include "scenario/cScenarioInfo.h"
#include "shell/FrontEndItems.h"
#include "shell/GameInfo.h"
#include "shell/ScenarioList.h"
#include "shell/ShellDialogs.h"
#include "shell/cProgressBar.h"
#include "sound/cSoundManager.h"

namespace
{
class ScenarioSequenceTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallTexts({{u"T_Locked", u"Locked"}, {u"T_ERROR_ScenarioLoadFailed", u"cannot start"}});
        for (const char16_t* pName : {u"Start_Dlg", u"Enter_WL_Screen", u"Enter_Combat_Screen",
                                      u"Player_setup_CampaignPanel", u"Player_setup_SaveGamePanel",
                                      u"Player_setup_BattlePanel"})
            AddDialog(pName);
        AddDialog(u"Player_Setup_CampaignSubListbox", DLG_KIND_LISTBOX);
        AddDialog(u"Player_Setup_BattleMainListbox", DLG_KIND_LISTBOX);
        AddDialog(u"Player_setup_SaveGameListbox", DLG_KIND_LISTBOX);
        AddDialog(u"Combat_Screen_Text", DLG_KIND_TEXTBOX);
        AddDialog(u"WL_Screen_Text", DLG_KIND_TEXTBOX);
        gScenarioProgressBar.Start(u"", u"");
        gCombatProgressBar.Start(u"", u"");
        gpCurrentProgressBar = nullptr;
        GetSoundManager() = cSoundManager();
        gGameInfo.m_bVideoOn = 1;
    }
    void TearDown() override
    {
        std::fill(std::begin(gGameInfo.m_Scenario), std::end(gGameInfo.m_Scenario), u'\0');
        gGame.m_PendingScenario.clear();
        ShellTest::TearDown();
    }

    // The scenario start told the player it could not read the file and
    // opened the main menu.
    bool ToldAndBackAtMenu()
    {
        for (size_t i = 0; i < g_DialogCallQueue.Count(); ++i)
            if (g_DialogCallQueue.At(i)->m_iEvent == CB_OK_DIALOG)
                return IsOpen(u"Start_Dlg");
        return false;
    }
    static void SetScenario(const char16_t* pName)
    {
        WStrCopy(gGameInfo.m_Scenario, 128, pName);
    }
};

TEST_F(ScenarioSequenceTest, GoStartsTheChosenScenarioUnlessTheChoiceIsMissingOrLocked)
{
    ASSERT_TRUE(Run("/loaded 0 def 32 { /loaded exch def } setgamecallback"));
    const struct
    {
        const char* name;
        bool bCampaign;             // the campaign panel is open
        const char16_t* pRow;       // its one row (null: empty list)
        bool bSelect;
        uint32_t uFlags;
        bool bSavePanel;
        const char16_t* pSave;      // the saved-game panel's one row
        bool bStarts;               // the scenario start ran
        const char* loaded;         // the saved game handed to event 32
    } kCases[] = {
        {"no campaign row chosen", true, u"Vael", false, 0, false, nullptr, false, "0"},
        {"a locked row", true, u"Locked", true, 0, false, nullptr, false, "0"},
        {"a locked row, lock test skipped", true, u"Locked", true, 0x1000000, false, nullptr, true, "0"},
        {"an open row", true, u"Vael", true, 0, false, nullptr, true, "0"},
        {"no panel", false, nullptr, false, 0, false, nullptr, true, "0"},
        {"an empty saved-game list", false, nullptr, false, 0, true, nullptr, false, "0"},
        {"a saved game", false, nullptr, false, 0, true, u"quicksave", false, "\"quicksave\""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m_pDlg->CloseAll();
        g_DialogCallQueue.Clear();
        ASSERT_TRUE(Run("/loaded 0 def"));
        gGame.m_uFlags = c.uFlags;
        SetScenario(u"NoSuchScenario");
        FrontEndList campaign(u"Player_Setup_CampaignSubListbox");
        campaign.Clear();
        if (c.bCampaign)
        {
            OpenGameDialog(u"Player_setup_CampaignPanel");
            if (c.pRow)
                campaign.Add(c.pRow, 0);
            campaign.Select(c.bSelect ? 0 : -1);
        }
        FrontEndList saves(u"Player_setup_SaveGameListbox");
        saves.Clear();
        if (c.bSavePanel)
        {
            OpenGameDialog(u"Player_setup_SaveGamePanel");
            if (c.pSave)
            {
                saves.Add(c.pSave, 0);
                saves.Select(0);
            }
        }
        gGame.StartFromPlayerSetup(false);
        // The chosen scenario does not exist: a start shows it at once.
        EXPECT_EQ(ToldAndBackAtMenu(), c.bStarts);
        EXPECT_EQ(StackAfter("loaded"), c.loaded);
    }
}

TEST_F(ScenarioSequenceTest, GoOnTheBattlePanelStartsTheBattleOfTheChosenRow)
{
    // "Chosen" is a battle scenario (its combat map missing); the last
    // scenario of the game info names none.
    const char* const kText = "BATTLE_SCENARIO\r\nMAP_NAME\tNoField.qxb\r\n";
    ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Scenarios\\Chosen.txt", kText, strlen(kText)));
    cFileSystem::InvalidateCache();
    cScenarioNameTable& table = GetScenarioNameTable();
    table.AddScenario(u"Chosen");
    const struct
    {
        const char* name;
        bool bRow, bSelect;
        bool bBattle;   // Chosen's battle began to load
        bool bStarts;   // a scenario start ran
    } kCases[] = {
        {"an empty list", false, false, false, false},
        {"no row chosen", true, false, false, false},
        {"a chosen row", true, true, true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m_pDlg->CloseAll();
        g_DialogCallQueue.Clear();
        gCombatProgressBar.Start(u"", u"");
        SetScenario(u"NoSuchScenario");
        OpenGameDialog(u"Player_setup_BattlePanel");
        FrontEndList list(u"Player_Setup_BattleMainListbox");
        list.Clear();
        if (c.bRow)
            list.Add(u"The Chosen Field", table.RowOf(u"Chosen"));
        list.Select(c.bSelect ? 0 : -1);
        gGame.StartFromPlayerSetup(false);
        EXPECT_EQ(gCombatProgressBar.GetTextItem() == m_pDlg->FindItem(u"Combat_Screen_Text", false), c.bBattle);
        EXPECT_EQ(ToldAndBackAtMenu(), c.bStarts);
        EXPECT_TRUE(gGame.m_PendingScenario.empty());
    }
    cFileSystem::Remove(u"Scenarios\\Chosen.txt");
}

TEST_F(ScenarioSequenceTest, TheIntroMovieHoldsTheMusicOnlyWhenItsFileExists)
{
    const struct
    {
        const char* name;
        bool bMovieFile;
        bool bVideoOn;
        int32_t iPauses;
    } kCases[] = {
        {"no movie file", false, true, 0},
        {"a movie file", true, true, 1},
        {"a movie file, video off", true, false, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GetSoundManager() = cSoundManager();
        GetSoundManager().StartStream(kMusicStream, u"Audio/Music/theme.mp3", 0);
        gGameInfo.m_bVideoOn = c.bVideoOn ? 1 : 0;
        cFileSystem::Remove(u"scenarios/binks/Intro.bik");
        if (c.bMovieFile)
        {
            ASSERT_TRUE(cFileSystem::WriteWholeFile(u"scenarios/binks/Intro.bik", "x", 1));
        }
        cFileSystem::InvalidateCache();
        gGame.m_PendingScenario = u"Intro";
        gGame.StartScenarioWithIntro(false);
        EXPECT_EQ(GetSoundManager().m_iPauses, c.iPauses);
        EXPECT_FALSE(GetSoundManager().IsStreamPaused(kMusicStream));
        EXPECT_TRUE(gGame.m_PendingScenario.empty()) << "the pending name is used once";
        // Intro.txt does not exist: the player is told and the menu opens.
        EXPECT_TRUE(ToldAndBackAtMenu());
        g_DialogCallQueue.Clear();
    }
}

TEST_F(ScenarioSequenceTest, ABattleScenarioUsesTheCombatLoadScreenAndAMissingFileTheMenu)
{
    const struct
    {
        const char* name;
        const char* text;       // Scenarios\Start.txt; null: no file
        bool bCombatBar;        // the combat bar ran on its screen's text
    } kCases[] = {
        {"a battle scenario", "BATTLE_SCENARIO\r\nMAP_NAME\tNoField.qxb\r\n", true},
        {"no scenario file", nullptr, false},
        {"a refused map name", "RESOURCE_SCENARIO\r\nMAP_NAME\t..\\Vael.qxm\r\n", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m_pDlg->CloseAll();
        g_DialogCallQueue.Clear();
        gScenarioProgressBar.Start(u"", u"");
        gCombatProgressBar.Start(u"", u"");
        cFileSystem::Remove(u"Scenarios\\Start.txt");
        if (c.text)
        {
            ASSERT_TRUE(cFileSystem::WriteWholeFile(u"Scenarios\\Start.txt", c.text, strlen(c.text)));
        }
        cFileSystem::InvalidateCache();
        EXPECT_FALSE(gGame.StartScenario(u"Start"));
        EXPECT_EQ(gCombatProgressBar.GetTextItem() == m_pDlg->FindItem(u"Combat_Screen_Text", false), c.bCombatBar);
        EXPECT_EQ(gScenarioProgressBar.GetTextItem(), nullptr) << "the kingdom load screen never ran";
        EXPECT_EQ(gpCurrentProgressBar, nullptr);
        EXPECT_FALSE(IsOpen(u"Enter_Combat_Screen"));
        // The battle's combat map is missing too: every row ends at the menu.
        EXPECT_TRUE(ToldAndBackAtMenu());
        EXPECT_EQ(gGame.m_uFlags & GAME_FLAG_LOAD_SCENARIO_INFO_ONLY, 0u);
    }
}
}  // namespace
