#include "shell/KeyCommands.h"

#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "interface/cBattleLevelActionButton.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cSecondaryInfoPanel.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "interface/cResourceLevelInterface.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "scenario/cScriptImplementation.h"
#include "render/gfx_Scene.h"
#include "shell/BaseConfig.h"
#include "shell/MainLoop.h"
#include "shell/CommandPrompt.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kBlockingDialogs[] = {
    u"BattleScoringScreen_Dlg", u"ScoringScreen_Dlg",     u"EndGamePopUp",         u"DiskPanel",
    u"Options_dlg",             u"Options_Audio_dlg",     u"Options_Gameplay_dlg", u"Options_Graphics_dlg",
    u"Options_MessageDisplay_dlg", u"Options_Video_dlg",
};

constexpr int32_t kCastleEditorMode = 3;

char16_t Upper(char16_t ch)
{
    return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - u'a' + u'A') : ch;
}

bool IsPlayerPending()
{
    return GetServerGame().m_iVictoryCandidate != -1;
}

bool IsOneOf(char16_t ch, const char16_t* pAllowed)
{
    for (; *pAllowed; ++pAllowed)
        if (ch == *pAllowed)
            return true;
    return false;
}
}

bool IsBlockingDialogOpen()
{
    for (const char16_t* pName : kBlockingDialogs)
        if (IsDialogOpen(pName))
            return true;
    return false;
}

namespace
{
// Tab on the combat map asks to leave the battle view: once, while no
// question box is up and the question may be queued; the view is left when
// the battle is over and no modal dialog is current.
void LeaveBattleViewByKey(cGame& game)
{
    User& user = game.m_User;
    if (game.m_bTacticalBattleOpen || IsDialogOpen(u"Gen2Buttons_dlg") ||
        !g_DialogCallQueue.CanQueueQuestion(CB_OPEN_WITHDRAW_SURRENDER) || user.m_bLeavingBattle)
        return;
    user.m_bLeavingBattle = true;
    // The battles of the battle system come later: no combat has a server
    // battle left.
    if (!IsCurrentDialogModal())
        game.LeaveCombat(user.m_iPlayerID);
}

// Tab on the kingdom map enters the combat selected on the kingdom screen:
// once, when the combat has no tactical battle open, the user's house may join
// it and the game is not paused.
void EnterBattleViewByKey(cGame& game)
{
    User& user = game.m_User;
    if (user.m_bBattleRequestPending || user.m_bEnteringCombat || (game.m_uFlags & GAME_FLAG_GAME_PAUSED))
        return;
    const int32_t combat = user.m_pResourceInterface->GetSelectedCombat();
    const cServerResourceBattleData* pCombat =
        g_pResourceBattleSystem && combat >= 0 ? g_pResourceBattleSystem->GetCombat(combat) : nullptr;
    if (!pCombat || game.m_bBattleWatched || !pCombat->CanPlayerJoinBattle(user.m_iPlayerID))
        return;
    user.m_bEnteringCombat = true;
    const int32_t* values = user.m_pResourceInterface->m_aBattleValues;
    game.EnterCombat(combat, user.m_iPlayerID, values[1], values[2]);
}

// F1..F4: the lists of the resource-level or the battle interface.
bool ShowListByKey(cGame& game, int32_t iKey)
{
    if (game.IsMapEditorActive())
        return true;
    const int32_t n = iKey - VK_F1;
    if (game.IsKingdomMapCurrent())
    {
        if (n < 3)
            game.m_User.m_pResourceInterface->SetShowType(n);
        else
            game.m_User.m_pResourceInterface->OnF4Command();
    }
    else if (game.IsCombatMapCurrent())
        game.m_User.m_pBattleInterface->SetListKind(n);
    return true;
}
}

// A lesson of the scenario script may hold the keyboard: then only Enter, P
// and F1 are taken, and none while a full-screen dialog is open; it may also
// refuse the Tab key alone.
bool IsKeyRefusedByScript(int32_t iVirtualKey)
{
    const cScriptInterface& script = GetScriptInterface();
    if (iVirtualKey == VK_TAB && script.IsTabKeyDisabled())
        return true;
    if (!script.IsKeyboardRestricted())
        return false;
    if (g_pDlgSys && g_pDlgSys->HasFullScreenDialog())
        return true;
    return iVirtualKey != VK_RETURN && iVirtualKey != 'P' && iVirtualKey != VK_F1;
}

bool HandleKeyDown(int32_t iVirtualKey)
{
    Scene* pScene = gGraphics.getCurrentScene();
    if (!pScene || IsBlockingDialogOpen() || IsKeyRefusedByScript(iVirtualKey))
        return false;
    cGame& game = gGame;
    const bool bEditor = game.IsMapEditorActive() != 0;
    // The camera turns and zooms only on a view map.
    const bool bViewMap = bEditor || game.IsCombatMapCurrent();
    // Ctrl as it was when this key's message was queued: a quick Ctrl+Z may
    // have let Ctrl go again before its messages are handled, and the
    // modifiers read at the message follow the keys as they are now.
    const bool bCtrl = game.m_bCtrl || GetKeyState(VK_CONTROL) < 0;
    if (bCtrl && ((iVirtualKey >= '0' && iVirtualKey <= '9') || iVirtualKey == 'G' || iVirtualKey == 'Z'))
    {
        if (iVirtualKey == 'G')
        {
            int32_t& iMode = BattleGridDisplayMode();
            iMode = iMode == 0 ? 2 : iMode == 2 ? 3 : 0;
            return true;
        }
        if (iVirtualKey == 'Z')
        {
            if (bEditor)
                GetMapEditor().m_pUndo->DoUndo();
            return bEditor;
        }
        if (bEditor || !game.IsCombatMapCurrent())
            return false;
        game.m_User.m_pBattleInterface->SaveGroup(iVirtualKey == '0' ? 9 : iVirtualKey - '1');
        return true;
    }
    switch (iVirtualKey)
    {
    case VK_TAB:
        if (!bEditor && game.IsCombatMapCurrent())
            LeaveBattleViewByKey(game);
        else if (!bEditor && game.IsKingdomMapCurrent())
            EnterBattleViewByKey(game);
        return false;
    case VK_SPACE:
        if (!game.GetCurrentMap())
            return false;
        if (!GetCommandPrompt().IsOpen())
            cUIMessageSystem::Get().SetJumpActive(true);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (HasKeyboardFocus())
            return false;
        if (game.m_bShift)
        {
            if (bViewMap)
                (iVirtualKey == VK_LEFT    ? pScene->m_bTurnLeft
                 : iVirtualKey == VK_UP    ? pScene->m_bTurnUp
                 : iVirtualKey == VK_RIGHT ? pScene->m_bTurnRight
                                           : pScene->m_bTurnDown) = true;
        }
        else
            (iVirtualKey == VK_LEFT    ? pScene->m_bScrollLeft
             : iVirtualKey == VK_UP    ? pScene->m_bScrollUp
             : iVirtualKey == VK_RIGHT ? pScene->m_bScrollRight
                                       : pScene->m_bScrollDown) = true;
        return true;
    }
    case VK_ADD:
        if (HasKeyboardFocus() || !bViewMap || !pScene->CanMoveCloser())
            return false;
        pScene->m_bZoomIn = true;
        return true;
    case VK_SUBTRACT:
        if (HasKeyboardFocus() || !bViewMap || !pScene->CanMoveAway())
            return false;
        pScene->m_bZoomOut = true;
        return true;
    case VK_F1:
    case VK_F2:
    case VK_F3:
    case VK_F4:
        return ShowListByKey(game, iVirtualKey);
    case VK_F9:
        if (game.m_bCtrl)
            pScene->m_iOverlayMode ^= 1;
        else if (cBaseMap* pMap = game.GetCurrentMap())
            pMap->GetTerrainPatchGrid().Invalidate();
        return true;
    default:
        return false;
    }
}

bool HandleKeyUp(int32_t iVirtualKey)
{
    if (Scene* pScene = gGraphics.getCurrentScene())
        ClearCameraControls(*pScene);
    if (iVirtualKey == VK_SPACE)
        cUIMessageSystem::Get().SetJumpActive(false);
    else if (iVirtualKey == 'W')
        gGame.m_bWHeld = gGame.m_bWPressed = 0;
    return false;
}

bool HandleGameChar(char16_t ch)
{
    cGame& game = gGame;
    const char16_t c = Upper(ch);
    if (game.m_uFlags & GAME_FLAG_LOAD_SCENARIO_INFO_ONLY)
        return false;
    // A character's upper case is its key's code (Enter's too).
    if (IsKeyRefusedByScript(int32_t(c)))
        return false;
    if (IsBlockingDialogOpen())
        return false;
    if (!IsDialogOpen(u"VictoryConditions") && IsDialogOpen(u"PLI_DLg") && !IsOneOf(c, u"DL"))
        return false;
    if (game.m_uFlags & GAME_FLAG_GAME_PAUSED)
    {
        if (!IsOneOf(c, game.IsHelpMessageMode() ? u"\rL" : u"\rIP"))
            return false;
    }
    const bool bEditor = game.IsMapEditorActive() != 0;
    const bool bKingdom = game.IsKingdomMapCurrent();
    const bool bCombat = game.IsCombatMapCurrent();
    switch (c)
    {
    case u'\r':
        if (game.IsMultiplayer() || game.m_bShift)
            GetCommandPrompt().Open();
        return false;
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
        // The keys 1..9 and 0 select the company groups 0..9 (Ctrl saves them).
        if (bEditor || !bCombat)
            return false;
        game.m_User.m_pBattleInterface->SelectGroup(c == u'0' ? 9 : int32_t(c - u'1'));
        return true;
    case u'C':
        // The battle screen centres on its first selected company.
        if (!bEditor && bCombat)
            game.m_User.m_pBattleInterface->GotoSelectedCompany();
        return false;
    case u'D':
        if (!bEditor && !IsDialogOpen(u"DiskPanel") && bKingdom && !IsPlayerPending() &&
            !IsDialogOpen(u"VictoryConditions") && !IsCurrentDialogModal())
            CallGameCallback(IsDialogOpen(u"PLI_DLg") ? CB_CLOSE_PLI : CB_OPEN_PLLEVEL, nullptr, 0);
        else if (!bEditor && bCombat)
            game.m_User.m_pBattleInterface->PressActionButton(2);
        return false;
    case u'I':
        if (!bEditor || game.IsMapEditorActive() == kCastleEditorMode)
        {
            if (GetSecondaryInfoPanel().IsOpen())
                GetSecondaryInfoPanel().Close();
            else if (bKingdom || bCombat)
                GetSecondaryInfoPanel().Open();
        }
        return true;
    case u'L':
        if (game.IsMapEditorActive() == kCastleEditorMode || !game.GetCurrentMap())
            return true;
        if (game.IsHelpMessageMode())
            game.SetHelpMessageMode(false);
        else if (!(game.m_uFlags & GAME_FLAG_GAME_PAUSED))
            game.SetHelpMessageMode(true);
        return true;
    case u'P':
        if (HasKeyboardFocus() && !IsDialogOpen(u"pli_dlg"))
            return false;
        if (!bEditor)
            game.TogglePause();
        return false;
    case u'Q':
        if (!bEditor && GetMapEditor().m_iScenarioType == eScenarioType_Kingdom && !game.IsMultiplayer() &&
            game.GetCurrentMap())
            CallGameCallbackWithText(CB_QUICK_SAVE, u"quicksave", 1);
        return false;
    case u'W':
        if (bCombat)
        {
            if (!game.m_bWHeld)
                game.m_bWPressed = 1;
            game.m_bWHeld = 1;
        }
        return true;
    case u'X':
        if (!bEditor && bCombat && !game.m_bTacticalBattleOpen && !IsCurrentDialogModal())
            QueueDialogCallback(CB_OPEN_WITHDRAW_SURRENDER, nullptr, nullptr, 0, false);
        return true;
    case u'R':
        // In the castle editor R turns the piece about to be placed.
        if (game.IsMapEditorActive() == kCastleEditorMode)
        {
            GetMapEditor().TurnCastlePlacement();
            return true;
        }
        [[fallthrough]];
    case u'A': case u'B': case u'E': case u'F': case u'G': case u'H': case u'J': case u'K':
    case u'M': case u'N': case u'O': case u'S': case u'T': case u'U': case u'Y':
        // The battle screen's action buttons: A attack, F charge, (D hold,) S
        // stop, R shoot, E lead command. The other commands are the kingdom
        // screen's and the editors'.
        if (!bEditor && bCombat)
        {
            static const char16_t kKeys[] = u"AF?SRE";
            for (int32_t i = 0; i < kBattleActionButtonCount; ++i)
                if (kKeys[i] == c)
                    game.m_User.m_pBattleInterface->PressActionButton(i);
            // T shows the other kind of companies in the strip.
            if (c == u'T')
            {
                cBattleLevelInterface& ui = *game.m_User.m_pBattleInterface;
                gBLIShowSiege = gBLIShowSiege ? 0 : 1;
                ui.m_iScrollOffset = 0;
                ui.UpdateCompanyPanels(ui.m_iSortOrder, gBLIShowSiege);
            }
        }
        return true;
    default:
        return false;
    }
}

bool HandleAcceleratorCommand(int32_t iCommand)
{
    switch (iCommand)
    {
    case IDM_PAUSE:
        if (!IsPlayerPending())
            gGame.TogglePause();
        return true;
    case IDM_TOGGLE_FULLSCREEN:
        gGraphics.SetWindowed(!GetBaseConfig().m_bWindowed);
        return true;
    case IDM_BACKQUOTE:
    case IDM_NOTHING:
        return true;
    case IDM_TOGGLE_CONFIG_FLAG:
        GetBaseConfig().m_bFlags[0] ^= 1;
        return true;
    case IDM_COMMAND_PROMPT:
    case IDM_HISTORY_FORWARD:
    case IDM_HISTORY_BACK:
        // Taken without effect while a player is pending; the command
        // prompt takes the others when it is open.
        if (IsPlayerPending())
            return true;
        if (iCommand == IDM_COMMAND_PROMPT)
            return GetCommandPrompt().Open();
        return iCommand == IDM_HISTORY_BACK ? GetCommandPrompt().HistoryBack() : GetCommandPrompt().HistoryForward();
    default:
        return false;
    }
}

HACCEL CreateGameAccelerators()
{
    static const ACCEL kTable[] = {
        {FVIRTKEY, static_cast<WORD>(VK_NEXT), static_cast<WORD>(IDM_HISTORY_FORWARD)},
        {FVIRTKEY, static_cast<WORD>(VK_PAUSE), static_cast<WORD>(IDM_PAUSE)},
        {FVIRTKEY, static_cast<WORD>(VK_PRIOR), static_cast<WORD>(IDM_HISTORY_BACK)},
        {FVIRTKEY | FALT, static_cast<WORD>(VK_RETURN), static_cast<WORD>(IDM_TOGGLE_FULLSCREEN)},
        {0, static_cast<WORD>(u'`'), static_cast<WORD>(IDM_BACKQUOTE)},
    };
    return CreateAcceleratorTable(kTable, static_cast<int>(sizeof kTable / sizeof kTable[0]));
}
