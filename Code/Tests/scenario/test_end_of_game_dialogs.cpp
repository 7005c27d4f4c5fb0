// The end of a game in the installed dialog project: the end-of-game popup
// with the local house's end text of "Vael", its OK button leading to the
// scoring screen, and the battle scoring screen of a battle-only game.
#include <gtest/gtest.h>

#include <string>

#include "battle/cServerBattle.h"
#include "client/cClientGame.h"
#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "houses/cPlayer.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellFixture.h"

namespace
{
class EndOfGameDialogTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        LoadTextLibraryFile(u"qarv3text.dll");
        ASSERT_TRUE(LoadScenarioTexts());
        // Vael's human house leads against a computer house.
        gGame.m_PlayerList.Clear();
        for (const char16_t* pName : {u"Aldwyn", u"Brennar"})
            gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add())->SetName(pName);
        m_iLocal = gGame.m_PlayerList.GetPlayer(0)->GetPlayerId();
        m_iOther = gGame.m_PlayerList.GetPlayer(1)->GetPlayerId();
        gGame.m_User.m_iPlayerID = m_iLocal;
        WStrCopy(gScenarioFileName, kScenarioInfoChars, u"Vael.txt");
        m_pSavedClient = g_pClientGame;
        g_pClientGame = &m_Client;
    }
    void TearDown() override
    {
        g_pClientGame = m_pSavedClient;
        gScenarioFileName[0] = 0;
        g_BattleScenarioResults = cBattleScenarioResults();
        GetScenarioTextDB().ClearRecords();
        gGame.m_PlayerList.Clear();
        ShellTest::TearDown();
    }
    std::u16string ItemText(const char16_t* pName)
    {
        const DlgItem* pItem = m_pDlg->FindItem(pName, false);
        EXPECT_NE(pItem, nullptr) << U16ToUtf8(pName);
        return pItem && pItem->GetText() ? pItem->GetText() : u"";
    }
    static std::u16string Token(const char16_t* pKey)
    {
        const char16_t* p = DlgSys::GetTokenText(pKey);
        return p ? p : u"";
    }
    bool Click(const char16_t* pButton)
    {
        DlgItem* pItem = m_pDlg->FindItem(pButton, false);
        EXPECT_NE(pItem, nullptr) << U16ToUtf8(pButton);
        return pItem && pItem->OnLButtonUp();
    }

    cClientGame m_Client;
    cClientGame* m_pSavedClient = nullptr;
    int32_t m_iLocal = -1, m_iOther = -1;
};

TEST_F(EndOfGameDialogTest, ThePopupShowsTheHousesEndTextAndItsButtonOpensTheScoringScreen)
{
    const struct
    {
        bool localWins;
        const char16_t* token;
    } kCases[] = {{true, u"T_Vael_Win"}, {false, u"T_Vael_Lose"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.localWins ? "won" : "lost");
        m_Client.NotifyScenarioEnd(c.localWins ? m_iLocal : m_iOther);
        ASSERT_TRUE(IsOpen(u"EndGamePopUp"));
        const DlgItem* pBox = m_pDlg->FindItem(u"PopUpWinLoseTextbox", false);
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->GetItemType(), DLG_KIND_TEXTBOX);
        EXPECT_TRUE(pBox->IsOpen());
        EXPECT_FALSE(Token(c.token).empty());
        EXPECT_EQ(ItemText(u"PopUpWinLoseTextbox"), Token(c.token));
        EXPECT_TRUE(IsCurrentDialogModal());

        // OK closes the popup and shows the scoring screen with its text items.
        ASSERT_TRUE(Click(u"EndGamePopUp_Ok_Button"));
        EXPECT_FALSE(IsOpen(u"EndGamePopUp"));
        EXPECT_TRUE(IsOpen(u"ScoringScreen_Dlg"));
        for (const char16_t* pName : {u"SSWinLoseGraphicPanel", u"SS_ScenarioNameTextBox", u"SS_WinLoseTextBox",
                                      u"SS_MainMenu_Button"})
            EXPECT_TRUE(IsOpen(pName)) << U16ToUtf8(pName);
        m_pDlg->CloseAll();
    }
}

TEST_F(EndOfGameDialogTest, ABattleOnlyGameShowsTheBattleScoringScreenWithItsResult)
{
    gGame.m_uFlags |= GAME_FLAG_BATTLE_ONLY;
    // "Field" has no texts: no popup, the battle scoring screen at once.
    WStrCopy(gScenarioFileName, kScenarioInfoChars, u"Field.txt");
    const struct
    {
        int32_t winner;   // the winner the game recorded
        std::u16string name, endText;
        bool win, lose;   // the result picture attached
    } kCases[] = {
        {m_iLocal, u"", u"T_Missing_Scenario_Text", true, false},
        {m_iOther, u"", u"T_Missing_Scenario_Text", false, true},
        // No winner: the name box and the end text both show the game-out
        // text, and the picture stays as it was.
        {-1, Token(u"T_ClientGameOutText"), Token(u"T_ClientGameOutText"), false, true},
    };
    const DlgItem* pPicture = m_pDlg->FindItem(u"BSSWinLoseGraphicPanel", false);
    ASSERT_NE(pPicture, nullptr);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.winner);
        g_BattleScenarioResults.m_iWinner = c.winner;
        EXPECT_TRUE(ShowEndGamePopup(u"Field", eScenarioTextTypes_Lose));
        EXPECT_FALSE(IsOpen(u"EndGamePopUp"));
        ASSERT_TRUE(IsOpen(u"BattleScoringScreen_Dlg"));
        EXPECT_EQ(ItemText(u"BSS_ScenarioNameTextBox"), c.name);
        EXPECT_EQ(ItemText(u"BSS_WinLoseTextBox"), c.endText);
        EXPECT_EQ(pPicture->FindResourceByName(u"win") != nullptr, c.win);
        EXPECT_EQ(pPicture->FindResourceByName(u"lose") != nullptr, c.lose);
        m_pDlg->CloseAll();
    }

    // Vael's name text on a lost battle; kept as it is when asked so, built
    // anew otherwise.
    WStrCopy(gScenarioFileName, kScenarioInfoChars, u"Vael.txt");
    g_BattleScenarioResults.m_iWinner = m_iOther;
    m_Client.ShowBattleScoringScreen(false);
    EXPECT_EQ(ItemText(u"BSS_ScenarioNameTextBox"), Token(u"T_Vael_Name"));
    EXPECT_EQ(ItemText(u"BSS_WinLoseTextBox"), Token(u"T_Vael_Lose"));
    m_pDlg->FindItem(u"BSS_WinLoseTextBox", false)->SetText(u"changed", false, true);
    m_Client.ShowBattleScoringScreen(true);
    EXPECT_EQ(ItemText(u"BSS_WinLoseTextBox"), u"changed");
    m_Client.ShowBattleScoringScreen(false);
    EXPECT_EQ(ItemText(u"BSS_WinLoseTextBox"), Token(u"T_Vael_Lose"));
}
TEST_F(EndOfGameDialogTest, InABattleOnlyGameThePopupLeadsToTheBattleScoringScreen)
{
    gGame.m_uFlags |= GAME_FLAG_BATTLE_ONLY;
    g_BattleScenarioResults.m_iWinner = m_iLocal;
    EXPECT_TRUE(ShowEndGamePopup(u"Vael", eScenarioTextTypes_Win));
    ASSERT_TRUE(IsOpen(u"EndGamePopUp"));
    ASSERT_TRUE(Click(u"EndGamePopUp_Ok_Button"));
    EXPECT_FALSE(IsOpen(u"EndGamePopUp"));
    EXPECT_FALSE(IsOpen(u"ScoringScreen_Dlg"));
    ASSERT_TRUE(IsOpen(u"BattleScoringScreen_Dlg"));
    EXPECT_EQ(ItemText(u"BSS_WinLoseTextBox"), Token(u"T_Vael_Win"));
    EXPECT_NE(m_pDlg->FindItem(u"BSSWinLoseGraphicPanel", false)->FindResourceByName(u"win"), nullptr);
    // An unexpected end builds the open screen anew, now without a winner.
    m_pDlg->FindItem(u"BSS_WinLoseTextBox", false)->SetText(u"changed", false, true);
    gGame.m_uFlags |= GAME_FLAG_GAME_START;
    g_BattleScenarioResults.m_iWinner = -1;
    ASSERT_TRUE(Run("DoGameOverUnexpected"));
    ASSERT_TRUE(IsOpen(u"BattleScoringScreen_Dlg"));
    EXPECT_EQ(ItemText(u"BSS_WinLoseTextBox"), Token(u"T_ClientGameOutText"));
}
}  // namespace
