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
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "shell/BaseConfig.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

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
        GetServerGame() = cServerGame();
        g_GameCallbackTable.UnbindAll();
        g_DialogCallQueue.Clear();
        ResetGame();
        ASSERT_NE(gGame.CreateInterpreter(), nullptr);
        // Scripts of the tests define their names in a dictionary of their own.
        ASSERT_TRUE(Run("200 dict begin"));
        g_pDlgSys = &m_DlgSys;
    }

    void TearDown() override
    {
        g_pDlgSys = nullptr;
        g_DialogCallQueue.Clear();
        g_GameCallbackTable.UnbindAll();
        gGame.DestroyInterpreter();
        ResetGame();
        for (auto& pItem : m_Items)
            m_DlgSys.UnregisterItem(pItem.get());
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
        g.m_pCurrentMap = nullptr;
        g.m_iCurrentMapKind = -1;
        g.m_iEditorMode = 0;
        g.m_bHelpMessageMode = false;
        g.m_bTacticalBattleOpen = 0;
        g.m_iGameOverState = GAME_CONTINUE;
        g.m_bWHeld = g.m_bWPressed = 0;
        g.m_iBattleId = -1;
        g.m_Mouse = cMouseState();
    }

    // A dialog (or item) of the name, known to the dialog manager.
    DlgItem* AddDialog(const std::u16string& name)
    {
        m_Items.push_back(std::make_unique<DlgItem>(name));
        m_DlgSys.RegisterItem(m_Items.back().get());
        return m_Items.back().get();
    }
    DlgButton* AddButton(const std::u16string& name)
    {
        auto pButton = std::make_unique<DlgButton>(name);
        DlgButton* p = pButton.get();
        m_Items.push_back(std::move(pButton));
        m_DlgSys.RegisterItem(p);
        return p;
    }
    bool IsOpen(const char16_t* pName)
    {
        const DlgItem* pItem = m_DlgSys.FindItem(pName, false);
        return pItem && pItem->IsOpen();
    }

    // A current map of the kind (KINGDOM or COMBAT).
    void SetCurrentMap(int32_t iKind)
    {
        gGame.m_pCurrentMap = &m_Map;
        gGame.m_iCurrentMapKind = iKind;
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
    DlgSys m_DlgSys;
    std::vector<std::unique_ptr<DlgItem>> m_Items;
    cBaseMap m_Map;
};
