// The game object with a fresh state for one test: its own user and
// installation folder, the headless window layer on a manual clock, the
// game's interpreter, a dialog manager with the dialogs a test names, and a
// current map of a chosen kind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "editors/cMapEditor.h"
#include "core/GSInterpreter.h"
#include "core/TextLibrary.h"
#include "core/TextUtil.h"
#include "dialog/DlgTokens.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgets.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "ServerReset.h"
#include "resource/cServerGame.h"
#include "shell/BaseConfig.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "TokenTexts.h"

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/shell-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        cFileSystem::SetUserFolder(m_Folder.string());
        cFileSystem::SetInstallFolder(m_Folder.string());
        platform::win::SetHeadless(true);
        platform::win::ResetForTests();
        platform::win::SetManualClock(true);

        GetBaseConfig() = BaseConfig();
        ResetServerGame();
        g_GameCallbackTable.UnbindAll();
        g_DialogCallQueue.Clear();
        ResetGame();
        ASSERT_NE(gGame.CreateInterpreter(), nullptr);
        // Scripts of the tests define their names in a dictionary of their own.
        ASSERT_TRUE(Run("200 dict begin"));
        m_pDlg = std::make_unique<DlgSys>(Interp(), nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
    }

    void TearDown() override
    {
        FreeTextLibrary();
        ClearTokenTable();
        g_pDlgSys = nullptr;
        m_pDlg.reset();
        g_DialogCallQueue.Clear();
        g_GameCallbackTable.UnbindAll();
        gGame.DestroyInterpreter();
        ResetGame();
        platform::win::SetManualClock(false);
        platform::win::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }

    static void ResetGame()
    {
        cGame& g = gGame;
        g.m_uFlags = 0;
        g.m_bQuit = false;
        g.m_Clock = cGameClock();
        g.m_MapList.SetCurrentMap(-1);
        GetMapEditor().m_cEditMode = 0;
        g.m_bHelpMessageMode = false;
        g.m_bTacticalBattleOpen = 0;
        g.m_iGameOverState = GAME_CONTINUE;
        g.m_bWHeld = g.m_bWPressed = 0;
        g.m_iBattleId = -1;
        g.m_Mouse = cMouseState();
    }

    // A text library of the keys and texts in the installation folder, loaded
    // (each key gets the id 100 + its index).
    void InstallTexts(const std::vector<std::pair<std::u16string, std::u16string>>& texts)
    {
        InstallTokenTexts(texts);
    }

    // A dialog (a panel) or a widget of the name, known to the dialog manager.
    // The game's dialogs refuse the keyboard focus (they are unselectable), so
    // that opening one leaves the game's keys working.
    DlgItem* AddDialog(const std::u16string& name, int32_t iKind = DLG_KIND_PANEL)
    {
        DlgItem* pItem = m_pDlg->CreateItem(iKind, name.c_str());
        pItem->SetRect(RECT{100, 100, 300, 200}, false, false);
        if (iKind == DLG_KIND_PANEL)
            pItem->SetUnselectable();
        return pItem;
    }
    DlgButton* AddButton(const std::u16string& name)
    {
        return static_cast<DlgButton*>(AddDialog(name, DLG_KIND_BUTTON));
    }
    DlgSlider* AddSlider(const std::u16string& name)
    {
        return static_cast<DlgSlider*>(AddDialog(name, DLG_KIND_SLIDER));
    }
    bool IsOpen(const char16_t* pName)
    {
        const DlgItem* pItem = m_pDlg->FindItem(pName, false);
        return pItem && pItem->IsOpen();
    }

    // The build's staged folder as the installation folder, with its dialog
    // project loaded.
    void LoadStagedProject()
    {
        const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
        ASSERT_TRUE(std::filesystem::exists(stage / "qarv3.idp")) << "the build stages the dialog project";
        cFileSystem::SetInstallFolder(stage.string());
        ASSERT_TRUE(m_pDlg->LoadProject(u"qarv3.idp"));
    }
    // The text of a row item of a log list ("RLI_ChatLog_List0", ...).
    std::string RowText(const std::u16string& list, int32_t row)
    {
        const DlgItem* pRow = m_pDlg->FindItem((list + Utf8ToU16(std::to_string(row))).c_str(), false);
        EXPECT_NE(pRow, nullptr) << row;
        return pRow && pRow->GetText() ? U16ToUtf8(pRow->GetText()) : std::string();
    }

    // A current map of the kind (KINGDOM or COMBAT).
    void SetCurrentMap(int32_t iKind)
    {
        if (!gGame.m_MapList.GetMap(KINGDOM))
        {
            ASSERT_TRUE(gGame.m_MapList.initialize());
        }
        gGame.m_MapList.SetCurrentMap(iKind);
    }

    // A running kingdom game: a current kingdom map and the start flags.
    void StartKingdomGame()
    {
        SetCurrentMap(KINGDOM);
        gGame.m_uFlags |= GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_KINGDOM;
        gGame.m_Clock.RestampTimers();
    }

    GSInterpreter* Interp() { return gGame.GetInterpreter(); }
    bool Run(const std::string& text) { return Interp()->ExecuteString(Utf8ToU16(text)); }
    // The operand stack, bottom first, as object texts separated by spaces.
    std::string Stack()
    {
        std::string out;
        for (int32_t i = Interp()->OperandCount() - 1; i >= 0; --i)
        {
            if (!out.empty())
                out += ' ';
            out += U16ToUtf8(Interp()->ObjectToText(Interp()->OperandAt(i), false));
        }
        return out;
    }
    // Runs a text on an empty stack and returns the stack.
    std::string StackAfter(const std::string& text)
    {
        Interp()->ClearOperands();
        EXPECT_TRUE(Run(text)) << text;
        return Stack();
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<DlgSys> m_pDlg;
};
