// Keyboard commands and accelerators.
#include "ShellFixture.h"

#include "interface/cUIMessageSystem.h"
#include "shell/KeyCommands.h"

class KeyTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        AddDialog(u"PauseGame_Dlg");
        ASSERT_TRUE(Run("/c22 0 def 22 { /e22 exch def /c22 c22 1 add def } setgamecallback"));
        cUIMessageSystem::Get().m_bHold = 0;
    }
    void TearDown() override
    {
        cUIMessageSystem::Get().m_bHold = 0;
        ShellTest::TearDown();
    }
};

TEST_F(KeyTest, BlockingDialogsStopTheGameKeysButNotTheAccelerators)
{
    StartKingdomGame();
    EXPECT_TRUE(HandleKeyDown(VK_SPACE));
    EXPECT_TRUE(cUIMessageSystem::Get().m_bHold);
    HandleKeyUp(VK_SPACE);
    EXPECT_FALSE(cUIMessageSystem::Get().m_bHold);
    for (const char16_t* pName : {u"Options_dlg", u"EndGamePopUp", u"DiskPanel", u"ScoringScreen_Dlg"})
    {
        SCOPED_TRACE(std::string(pName, pName + std::char_traits<char16_t>::length(pName)).c_str());
        DlgItem* pDialog = AddDialog(pName);
        m_pDlg->OpenDialog(pDialog);
        EXPECT_TRUE(IsBlockingDialogOpen());
        EXPECT_FALSE(HandleKeyDown(VK_SPACE));
        EXPECT_FALSE(HandleGameChar(u'l'));
        HandleGameChar(u'p');
        EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
        // The Pause accelerator still pauses and resumes.
        EXPECT_TRUE(HandleAcceleratorCommand(IDM_PAUSE));
        EXPECT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
        EXPECT_TRUE(HandleAcceleratorCommand(IDM_PAUSE));
        EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
        m_pDlg->CloseDialog(pDialog, false);
    }
    EXPECT_FALSE(IsBlockingDialogOpen());
}

TEST_F(KeyTest, WhilePausedOnlyEnterIAndPWork)
{
    StartKingdomGame();
    HandleGameChar(u'P');
    ASSERT_TRUE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    EXPECT_TRUE(IsOpen(u"PauseGame_Dlg"));

    // Letters other than I and P do nothing: Q saves nothing, L keeps help off.
    HandleGameChar(u'q');
    EXPECT_FALSE(HandleGameChar(u'L'));
    EXPECT_FALSE(gGame.IsHelpMessageMode());
    EXPECT_EQ(StackAfter("c22"), "0");
    EXPECT_TRUE(HandleGameChar(u'i'));

    HandleGameChar(u'p');
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    EXPECT_FALSE(IsOpen(u"PauseGame_Dlg"));
    HandleGameChar(u'Q');
    EXPECT_EQ(StackAfter("c22 e22"), "1 \"quicksave\"");
    // L switches help-message mode on and off.
    EXPECT_TRUE(HandleGameChar(u'l'));
    EXPECT_TRUE(gGame.IsHelpMessageMode());
    EXPECT_TRUE(HandleGameChar(u'L'));
    EXPECT_FALSE(gGame.IsHelpMessageMode());
}

TEST_F(KeyTest, KeysThatNeedAGameOrAMapKind)
{
    // Without a current map Q saves nothing and the pause is refused.
    HandleGameChar(u'q');
    HandleGameChar(u'p');
    EXPECT_EQ(StackAfter("c22"), "0");
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);

    // X twice on the combat map queues one withdraw-or-surrender question.
    SetCurrentMap(COMBAT);
    EXPECT_TRUE(HandleGameChar(u'x'));
    EXPECT_TRUE(HandleGameChar(u'X'));
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_OPEN_WITHDRAW_SURRENDER);
    // In an open tactical battle X queues nothing.
    g_DialogCallQueue.Clear();
    gGame.m_bTacticalBattleOpen = 1;
    HandleGameChar(u'x');
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);

    // W on the combat map: held, and newly pressed once; key-up clears both.
    HandleGameChar(u'w');
    EXPECT_EQ(gGame.m_bWHeld, 1);
    EXPECT_EQ(gGame.m_bWPressed, 1);
    gGame.m_bWPressed = 0;
    HandleGameChar(u'w');
    EXPECT_EQ(gGame.m_bWPressed, 0);
    HandleKeyUp('W');
    EXPECT_EQ(gGame.m_bWHeld, 0);

    // In a multiplayer-free editor P does not pause.
    SetCurrentMap(KINGDOM);
    gGame.m_iEditorMode = 1;
    HandleGameChar(u'p');
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
}

TEST_F(KeyTest, AcceleratorCommands)
{
    struct Case
    {
        int32_t command;
        bool taken;
    } cases[] = {
        {IDM_NOTHING, true}, {IDM_BACKQUOTE, true}, {IDM_TOGGLE_CONFIG_FLAG, true},
        {IDM_COMMAND_PROMPT, false}, {IDM_HISTORY_BACK, false}, {12345, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HandleAcceleratorCommand(c.command), c.taken) << c.command;
    EXPECT_EQ(GetBaseConfig().m_bFlags[0], 1);
    // While a player is pending the command prompt's commands are taken
    // without effect, and Pause does nothing.
    StartKingdomGame();
    GetServerGame().m_iPendingPlayer = 3;
    EXPECT_TRUE(HandleAcceleratorCommand(IDM_COMMAND_PROMPT));
    EXPECT_TRUE(HandleAcceleratorCommand(IDM_PAUSE));
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);

    // The table maps its keys to the commands.
    EXPECT_NE(CreateGameAccelerators(), HACCEL());
}
