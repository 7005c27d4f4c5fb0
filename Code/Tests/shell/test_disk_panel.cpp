// The disk panel of the staged dialog project: the kingdom interface's Esc
// function opens it and pauses the game, its save button refused on the first
// lesson's field, and its buttons close it again, open the options or leave
// for the main menu. Esc reaches it through the start script's hot key; its
// save button opens the file dialog, whose typed name saves the game.
#include "ShellFixture.h"

#include <fstream>

#include "dialog/DlgButton.h"
#include "scenario/cScenarioInfo.h"
#include "platform/win/WinApi.h"
#include "shell/cGameCallbackTable.h"

namespace
{
const char16_t* const kButtons[] = {u"DiskPanel_SaveLoad", u"DiskPanel_Options", u"DiskPanel_ExitMenu",
                                    u"DiskPanel_ExitGame", u"DiskPanel_Cancel"};

class DiskPanelTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
    }
    void TearDown() override
    {
        gGame.m_ScenarioName[0] = 0;
        gScenarioMapName[0] = 0;
        ShellTest::TearDown();
    }
    // The panel opened by Esc on a running kingdom game of that map (the
    // scenario's map, when one is given, and the last map file loaded).
    void OpenOn(const char16_t* pMap, const char16_t* pScenarioMap = u"")
    {
        StartKingdomGame();
        WStrCopy(gGame.m_ScenarioName, std::size(gGame.m_ScenarioName), pMap);
        WStrCopy(gScenarioMapName, std::size(gScenarioMapName), pScenarioMap);
        GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
        ASSERT_TRUE(Run("RLIEscButtonPressed"));
        ASSERT_TRUE(IsOpen(u"DiskPanel"));
    }
    DlgButton* Button(const char16_t* pName) { return dynamic_cast<DlgButton*>(m_pDlg->FindItem(pName, false)); }
    bool Paused() const { return (gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) != 0; }
};

TEST_F(DiskPanelTest, EscOpensThePanelPausedWithTheSaveButtonRefusedOnTheLessonField)
{
    for (const char16_t* pName : kButtons)
        ASSERT_NE(Button(pName), nullptr) << U16ToUtf8(pName);
    // A started scenario has loaded the preloaded combat map last: its own
    // map decides.
    const struct
    {
        const char16_t* map;
        const char16_t* scenarioMap;
        bool bSave;
    } cases[] = {{u"Map\\Resource\\FieldLesson.qxm", u"", false},
                 {u"Map\\Resource\\Vael.qxm", u"", true},
                 {u"map\\BATTLE\\preloaded.qxb", u"FieldLesson.qxm", false},
                 {u"map\\BATTLE\\preloaded.qxb", u"Vael.qxm", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.map) + " " + U16ToUtf8(c.scenarioMap));
        OpenOn(c.map, c.scenarioMap);
        EXPECT_TRUE(Paused());
        for (const char16_t* pName : kButtons)
        {
            const bool bEnabled = std::u16string(pName) != u"DiskPanel_SaveLoad" || c.bSave;
            EXPECT_EQ(Button(pName)->GetState(), bEnabled ? DLG_BTN_STATE_NORMAL : DLG_BTN_STATE_DISABLED)
                << U16ToUtf8(pName);
        }
        // The refused button takes no mouse at all, not only its look.
        EXPECT_EQ(Button(u"DiskPanel_SaveLoad")->IsUnselectable(), !c.bSave);
        // A second Esc keeps the one panel open.
        ASSERT_TRUE(Run("RLIEscButtonPressed"));
        EXPECT_TRUE(IsOpen(u"DiskPanel"));
        m_pDlg->CloseAll();
        gGame.ResumeGame();
    }
}

TEST_F(DiskPanelTest, ItsButtonsCloseItOpenTheOptionsOrLeaveForTheMainMenu)
{
    const struct
    {
        const char16_t* button;
        bool bOptions;   // the options screen open after it
        bool bLeaving;   // the panel's buttons disabled on the way out
    } cases[] = {{u"DiskPanel_Cancel", false, false},
                 {u"DiskPanel_Options", true, false},
                 {u"DiskPanel_ExitMenu", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.button));
        OpenOn(u"Map\\Resource\\Vael.qxm");
        Button(c.button)->OnLButtonUp();
        EXPECT_FALSE(IsOpen(u"DiskPanel"));
        EXPECT_FALSE(Paused()) << "the game goes on as the panel closes";
        EXPECT_EQ(IsOpen(u"Options_dlg"), c.bOptions);
        EXPECT_EQ(Button(u"DiskPanel_Cancel")->GetState() == DLG_BTN_STATE_DISABLED, c.bLeaving);
        m_pDlg->CloseAll();
        for (const char16_t* pName : kButtons)
            Button(pName)->SetSelectable();
    }
}

// The start script's line that binds Esc, run as the game runs it.
std::string EscapeHotKeyLine()
{
    std::ifstream in(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "start.gs");
    std::string line;
    while (std::getline(in, line))
        if (line.find("RLIEscButtonPressed") != std::string::npos && line[0] != ';')
            return line;
    return {};
}

TEST_F(DiskPanelTest, EscIsTheStartScriptsHotKeyUnlessATextBeingTypedHoldsIt)
{
    const std::string line = EscapeHotKeyLine();
    ASSERT_FALSE(line.empty()) << "the start script binds no Esc";
    ASSERT_TRUE(Run(line));
    StartKingdomGame();
    WStrCopy(gGame.m_ScenarioName, std::size(gGame.m_ScenarioName), u"Map\\Resource\\Vael.qxm");
    // Esc as the window gets it: pressed, typed, let go.
    auto pressEsc = [this] {
        for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP})
            m_pDlg->HandleWindowMessage(HWND(), message, VK_ESCAPE, 0);
    };
    // Typing a saved game's name, Esc stays with the text.
    DlgItem* pFile = m_pDlg->FindItem(u"FileDlg", false);
    ASSERT_NE(pFile, nullptr);
    m_pDlg->OpenDialog(pFile);
    ASSERT_TRUE(Run("SetFocusToFileDlg_Edit"));
    ASSERT_EQ(m_pDlg->GetFocus(), m_pDlg->FindItem(u"FileDlg_Edit", false));
    pressEsc();
    EXPECT_FALSE(IsOpen(u"DiskPanel"));
    EXPECT_FALSE(Paused());
    m_pDlg->CloseAll();
    m_pDlg->SetFocus(nullptr);
    // Otherwise it opens the panel, paused; a second Esc keeps it so.
    for (int press = 0; press < 2; ++press)
    {
        pressEsc();
        EXPECT_TRUE(IsOpen(u"DiskPanel")) << press;
        EXPECT_TRUE(Paused()) << press;
    }
    m_pDlg->CloseAll();
    gGame.ResumeGame();
}

TEST_F(DiskPanelTest, SaveOpensTheFileDialogWhoseTypedNameSavesTheGameOrIsRefused)
{
    OpenOn(u"Map\\Resource\\Vael.qxm");
    Button(u"DiskPanel_SaveLoad")->OnLButtonUp();
    DlgItem* pEdit = m_pDlg->FindItem(u"FileDlg_Edit", false);
    ASSERT_NE(pEdit, nullptr);
    ASSERT_TRUE(IsOpen(u"FileDlg"));
    EXPECT_EQ(m_pDlg->GetFocus(), pEdit) << "the name is typed at once";
    // A name no file can have: the box is queued, both dialogs stay, nothing is written.
    pEdit->SetText(u"Siege|Day", false, false);
    Button(u"FileDlg_OK")->OnLButtonUp();
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_Args[0].m_Text, u"T_ERROR_SaveGameInvalidChars");
    EXPECT_TRUE(IsOpen(u"FileDlg"));
    EXPECT_TRUE(IsOpen(u"DiskPanel"));
    EXPECT_TRUE(Paused());
    g_DialogCallQueue.Clear();
    // A good name saves the game in the noble's folder and goes on playing.
    pEdit->SetText(u"Siege Day", false, false);
    Button(u"FileDlg_OK")->OnLButtonUp();
    EXPECT_TRUE(cFileSystem::Exists(u"Nobles\\Siege Day.qxg"));
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    EXPECT_FALSE(IsOpen(u"FileDlg"));
    EXPECT_FALSE(IsOpen(u"DiskPanel"));
    EXPECT_FALSE(Paused());
    // Back closes the file dialog alone; opened again its line is empty.
    OpenOn(u"Map\\Resource\\Vael.qxm");
    Button(u"DiskPanel_SaveLoad")->OnLButtonUp();
    EXPECT_EQ(std::u16string(pEdit->GetText() ? pEdit->GetText() : u""), u"");
    Button(u"FileDlg_Cancel")->OnLButtonUp();
    EXPECT_FALSE(IsOpen(u"FileDlg"));
    EXPECT_TRUE(IsOpen(u"DiskPanel"));
    m_pDlg->CloseAll();
    gGame.ResumeGame();
}

// A name already saved asks first (the start script's answer to game event
// 54): No keeps the old game and the file dialog; Yes saves over it and
// closes both dialogs as a save does.
TEST_F(DiskPanelTest, SavingUnderAnExistingNameAsksAndOnlyYesWritesOverTheOldGame)
{
    Interp()->RunFile(u"start.gs");
    const std::u16string file = u"Nobles\\Harvest Day.qxg";
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(cFileSystem::MakeDirectory(u"Nobles"));
    ASSERT_TRUE(cFileSystem::WriteWholeFile(file, old.data(), old.size()));
    auto saveAs = [this](const char16_t* pName) {
        OpenOn(u"Map\\Resource\\Vael.qxm");
        Button(u"DiskPanel_SaveLoad")->OnLButtonUp();
        m_pDlg->FindItem(u"FileDlg_Edit", false)->SetText(pName, false, false);
        Button(u"FileDlg_OK")->OnLButtonUp();
    };
    auto onDisk = [&] {
        std::vector<uint8_t> bytes;
        return cFileSystem::ReadWholeFile(file, bytes) ? bytes : std::vector<uint8_t>{};
    };
    const struct
    {
        const char16_t* pAnswer;
        bool bWritten;
    } answers[] = {{u"FileDlg_Overwrite_No", false}, {u"FileDlg_Overwrite_Yes", true}};
    for (const auto& a : answers)
    {
        saveAs(u"Harvest Day");
        // The question waits in the queue; nothing is written yet.
        ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
        EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_OVERWRITE_SAVEGAME);
        EXPECT_EQ(onDisk(), old);
        g_DialogCallQueue.RunNext();
        ASSERT_TRUE(IsOpen(u"FileDlg_Overwrite_dlg")) << "the start script binds no question";
        const DlgItem* pText = m_pDlg->FindItem(u"FileDlg_Overwrite_Text", false);
        ASSERT_NE(pText, nullptr);
        EXPECT_NE(std::u16string(pText->GetText() ? pText->GetText() : u"").find(u"Harvest Day"), std::u16string::npos);
        Button(a.pAnswer)->OnLButtonUp();
        EXPECT_FALSE(IsOpen(u"FileDlg_Overwrite_dlg"));
        EXPECT_EQ(onDisk() != old, a.bWritten) << U16ToUtf8(a.pAnswer);
        EXPECT_GT(onDisk().size(), a.bWritten ? old.size() : 0u);
        // No returns to the file dialog for another name; Yes goes on playing.
        EXPECT_EQ(IsOpen(u"FileDlg"), !a.bWritten);
        EXPECT_EQ(IsOpen(u"DiskPanel"), !a.bWritten);
        EXPECT_EQ(Paused(), !a.bWritten);
        EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
        m_pDlg->CloseAll();
        gGame.ResumeGame();
    }
}
}  // namespace
