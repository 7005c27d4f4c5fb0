// Keyboard commands and accelerators.
#include "ShellFixture.h"

#include "editors/cMapEditor.h"
#include "editors/cUndo.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cUIMessageSystem.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/CommandPrompt.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/KeyCommands.h"
#include "ShownClientBattle.h"
#include "net/cMessageSystem.h"

class KeyTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        gGraphics.setCurrentScene(&m_Scene);
        gGame.m_User = User();
        BattleGridDisplayMode() = 0;
        GetCommandPrompt().ResetForTests();
        GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
        AddDialog(u"PauseGame_Dlg");
        ASSERT_TRUE(Run("/c22 0 def 22 { /e22 exch def /c22 c22 1 add def } setgamecallback"));
        cUIMessageSystem::Get().SetJumpActive(false);
    }
    void TearDown() override
    {
        cUIMessageSystem::Get().SetJumpActive(false);
        GetCommandPrompt().ResetForTests();
        GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
        gGame.m_bCtrl = gGame.m_bShift = false;
        gGraphics.setCurrentScene(nullptr);
        ShellTest::TearDown();
    }
    Scene m_Scene;
};

TEST_F(KeyTest, BlockingDialogsStopTheGameKeysButNotTheAccelerators)
{
    StartKingdomGame();
    EXPECT_TRUE(HandleKeyDown(VK_SPACE));
    EXPECT_TRUE(cUIMessageSystem::Get().IsJumpActive());
    HandleKeyUp(VK_SPACE);
    EXPECT_FALSE(cUIMessageSystem::Get().IsJumpActive());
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
    GetMapEditor().m_cEditMode = 1;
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
    GetServerGame().m_iVictoryCandidate = 3;
    EXPECT_TRUE(HandleAcceleratorCommand(IDM_COMMAND_PROMPT));
    EXPECT_TRUE(HandleAcceleratorCommand(IDM_PAUSE));
    EXPECT_FALSE(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);

    // The table maps its keys to the commands.
    EXPECT_NE(CreateGameAccelerators(), HACCEL());
}

// F1..F4 show the lists of the interface of the map shown; in an editor they
// are taken and change nothing.
TEST_F(KeyTest, FunctionKeysShowTheListsOfTheMapShown)
{
    struct Case
    {
        int32_t map, key, showType, f4Commands, listKind;
    } cases[] = {
        {KINGDOM, VK_F2, 1, 0, 0}, {KINGDOM, VK_F3, 2, 0, 0}, {KINGDOM, VK_F1, 0, 0, 0},
        {KINGDOM, VK_F4, 0, 1, 0}, {COMBAT, VK_F2, 0, 0, 1},  {COMBAT, VK_F4, 0, 0, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        gGame.m_User = User();
        gGame.m_User.m_pResourceInterface->m_iShowType = 0;
        SetCurrentMap(c.map);
        EXPECT_TRUE(HandleKeyDown(c.key));
        EXPECT_EQ(gGame.m_User.m_pResourceInterface->m_iShowType, c.showType);
        EXPECT_EQ(gGame.m_User.m_pResourceInterface->m_iF4Commands, c.f4Commands);
        EXPECT_EQ(gGame.m_User.m_pBattleInterface->GetListKind(), c.listKind);
    }
    // A locked resource-level interface keeps its list; an editor takes the key.
    SetCurrentMap(KINGDOM);
    gGame.m_User.m_pResourceInterface->m_bLocked = true;
    EXPECT_TRUE(HandleKeyDown(VK_F3));
    EXPECT_EQ(gGame.m_User.m_pResourceInterface->m_iShowType, 0);
    gGame.m_User.m_pResourceInterface->m_bLocked = false;
    GetMapEditor().m_cEditMode = 1;
    EXPECT_TRUE(HandleKeyDown(VK_F2));
    EXPECT_EQ(gGame.m_User.m_pResourceInterface->m_iShowType, 0);
    GetMapEditor().m_cEditMode = 0;

    // F9 marks the terrain for rebuilding; Ctrl+F9 switches the debug overlay.
    EXPECT_TRUE(HandleKeyDown(VK_F9));
    gGame.m_bCtrl = true;
    EXPECT_TRUE(HandleKeyDown(VK_F9));
    EXPECT_EQ(m_Scene.m_iOverlayMode, 1);
    EXPECT_TRUE(HandleKeyDown(VK_F9));
    EXPECT_EQ(m_Scene.m_iOverlayMode, 0);
    // No key works without the scene's camera control.
    gGraphics.setCurrentScene(nullptr);
    EXPECT_FALSE(HandleKeyDown(VK_F1));
    EXPECT_FALSE(HandleKeyDown(VK_SPACE));
}

TEST_F(KeyTest, CtrlKeysTabAndTheKeypad)
{
    // Ctrl+G cycles the battle grid display 0, 2, 3, 0 on any map.
    gGame.m_bCtrl = true;
    for (int32_t mode : {2, 3, 0, 2})
    {
        EXPECT_TRUE(HandleKeyDown('G'));
        EXPECT_EQ(BattleGridDisplayMode(), mode);
    }
    // Ctrl+1..9, 0 store the company groups 0..9 on the combat map only; the
    // plain digit selects the group again.
    {
        ShownClientBattle shown;
        cClientCompany* pCompany = shown.Battle().CreateCompany(nullptr, 7);
        gGame.m_User.m_iPlayerID = 0;
        pCompany->m_iOwnerPlayerId = 0;
        pCompany->m_iUnitCount = 5;
        pCompany->m_bSelected = true;
        const cDynArray<int32_t>* groups = shown.Battle().m_Groups;
        SetCurrentMap(KINGDOM);
        EXPECT_FALSE(HandleKeyDown('3'));
        EXPECT_EQ(groups[2].Count(), 0);
        SetCurrentMap(COMBAT);
        EXPECT_TRUE(HandleKeyDown('3'));
        ASSERT_EQ(groups[2].Count(), 1);
        EXPECT_EQ(groups[2][0], 7);
        EXPECT_TRUE(HandleKeyDown('0'));
        EXPECT_EQ(groups[9].Count(), 1);
        gGame.m_bCtrl = false;
        pCompany->m_bSelected = false;
        EXPECT_TRUE(HandleGameChar(u'3'));
        EXPECT_TRUE(pCompany->m_bSelected);
        EXPECT_EQ(gGame.m_User.m_pBattleInterface->m_iLastGroup, 2);
        gGame.m_bCtrl = true;
    }
    // Ctrl+Z is the editor's.
    EXPECT_FALSE(HandleKeyDown('Z'));
    gGame.m_bCtrl = false;

    // The keypad zooms only on a view map.
    SetCurrentMap(KINGDOM);
    EXPECT_FALSE(HandleKeyDown(VK_ADD));
    EXPECT_FALSE(m_Scene.m_bZoomIn);

    // Tab on the combat map leaves the battle view once; it is never taken.
    SetCurrentMap(COMBAT);
    gGame.m_bBattleWatched = 1;
    g_pResourceBattleSystem->m_pStandAloneBattle = GetServerGame().CreateServerBattle(1, 0, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_FALSE(HandleKeyDown(VK_TAB));
    EXPECT_TRUE(gGame.m_User.m_bLeavingBattle);
    EXPECT_EQ(gGame.m_bBattleWatched, 0);
    gGame.m_bBattleWatched = 1;
    EXPECT_FALSE(HandleKeyDown(VK_TAB));
    EXPECT_EQ(gGame.m_bBattleWatched, 1) << "already leaving";
    // While the question box is up Tab does not ask.
    gGame.m_User.m_bLeavingBattle = false;
    m_pDlg->OpenDialog(AddDialog(u"Gen2Buttons_dlg"));
    EXPECT_FALSE(HandleKeyDown(VK_TAB));
    EXPECT_FALSE(gGame.m_User.m_bLeavingBattle);
}

TEST_F(KeyTest, EnterOpensThePromptWithShiftAndQuickSaveSkipsBattleScenarios)
{
    StartKingdomGame();
    EXPECT_FALSE(HandleGameChar(u'\r'));
    EXPECT_FALSE(GetCommandPrompt().IsOpen()) << "single player without Shift";
    gGame.m_bShift = true;
    EXPECT_FALSE(HandleGameChar(u'\r'));
    EXPECT_TRUE(GetCommandPrompt().IsOpen());
    gGame.m_bShift = false;
    // Space cycles through the messages, but not while the prompt is active.
    EXPECT_TRUE(HandleKeyDown(VK_SPACE));
    EXPECT_FALSE(cUIMessageSystem::Get().IsJumpActive());

    GetMapEditor().m_iScenarioType = eScenarioType_Kingdom + 1;
    HandleGameChar(u'q');
    EXPECT_EQ(StackAfter("c22"), "0");
    GetMapEditor().m_iScenarioType = eScenarioType_Kingdom;
    HandleGameChar(u'q');
    EXPECT_EQ(StackAfter("c22 e22"), "1 \"quicksave\"");
}

namespace
{
struct ButtonLog : cMessageSystemSinglePlayer
{
    std::vector<int32_t> kinds;  // 0 attack, 1 charge, 2 hold, 3 stop
    void RequestAttack(int32_t, int32_t) override { kinds.push_back(0); }
    void RequestCharge(int32_t, int32_t) override { kinds.push_back(1); }
    void RequestHold(int32_t, int32_t) override { kinds.push_back(2); }
    void RequestMoveCompany(int32_t, int32_t, const float*, int32_t, uint8_t, float) override { kinds.push_back(3); }
};
}  // namespace

TEST_F(KeyTest, TheBattleScreensLetterKeys)
{
    ShownClientBattle shown;
    cClientCompany* pCompany = shown.Battle().CreateCompany(nullptr, 3);
    gGame.m_User.m_iPlayerID = 0;
    pCompany->m_iOwnerPlayerId = 0;
    pCompany->m_iUnitCount = 5;
    pCompany->m_bSelected = true;
    std::unique_ptr<cMessageSystem> saved = std::move(gGame.m_pMessageSystem);
    auto log = std::make_unique<ButtonLog>();
    ButtonLog* pLog = log.get();
    gGame.m_pMessageSystem = std::move(log);
    // A, F, D and S on the combat map press attack, charge, hold and stop.
    SetCurrentMap(KINGDOM);
    HandleGameChar(u'a');
    EXPECT_TRUE(pLog->kinds.empty());
    SetCurrentMap(COMBAT);
    for (char16_t c : {u'a', u'f', u'd', u's'})
        HandleGameChar(c);
    EXPECT_EQ(pLog->kinds, (std::vector<int32_t>{0, 1, 2, 3}));
    // T shows the siege companies, again the troops.
    gBLIShowSiege = 0;
    HandleGameChar(u't');
    EXPECT_EQ(gBLIShowSiege, 1);
    HandleGameChar(u't');
    EXPECT_EQ(gBLIShowSiege, 0);
    gGame.m_pMessageSystem = std::move(saved);
}

// Ctrl+Z typed quickly: Ctrl is let go again before the Z's message is
// handled, so the modifiers read now say no Ctrl; the key still undoes, as
// Ctrl was down when its message was queued.
TEST_F(KeyTest, QuickCtrlZUndoesWithCtrlAsAtItsMessage)
{
    GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
    cUndo& undo = *GetMapEditor().m_pUndo;
    undo.Clear();
    ASSERT_NE(undo.AddRoad(-1, -1, false), nullptr);
    platform::win::InjectKey(VK_CONTROL, true);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    platform::win::InjectKey(VK_CONTROL, false);
    gGame.ReadModifierKeys();
    EXPECT_FALSE(gGame.m_bCtrl);
    EXPECT_TRUE(HandleKeyDown('Z'));
    EXPECT_EQ(undo.GetCount(), 0);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    {
    }
    undo.Clear();
    GetMapEditor().m_cEditMode = 0;
}
