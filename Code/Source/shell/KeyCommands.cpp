#include "shell/KeyCommands.h"

#include "interface/cUIMessageSystem.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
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
    return GetServerGame().m_iPendingPlayer != -1;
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

bool HandleKeyDown(int32_t iVirtualKey)
{
    if (IsBlockingDialogOpen())
        return false;
    cGame& game = gGame;
    switch (iVirtualKey)
    {
    case VK_SPACE:
        if (!game.GetCurrentMap())
            return false;
        cUIMessageSystem::Get().m_bHold = 1;
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        Scene* pScene = gGraphics.getCurrentScene();
        if (!pScene || HasKeyboardFocus())
            return false;
        const bool bViewMap = game.IsMapEditorActive() != 0 || game.IsCombatMapCurrent();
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
    case VK_ESCAPE:
        // Leaves the map for the main menu.
        if (!game.GetCurrentMap() || game.IsMapEditorActive() || HasKeyboardFocus())
            return false;
        game.GoToMainMenu(false);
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
        cUIMessageSystem::Get().m_bHold = 0;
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
        return false;
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
        return !bEditor && bCombat;
    case u'C':
        return false;
    case u'D':
        if (!bEditor && !IsDialogOpen(u"DiskPanel") && bKingdom && !IsPlayerPending() &&
            !IsDialogOpen(u"VictoryConditions") && !IsCurrentDialogModal())
            CallGameCallback(IsDialogOpen(u"PLI_DLg") ? CB_CLOSE_PLI : CB_OPEN_PLLEVEL, nullptr, 0);
        return false;
    case u'I':
        if (!bEditor || game.IsMapEditorActive() == kCastleEditorMode)
        {
            if (IsDialogOpen(u"RLI_SecondaryInfoPanel"))
                CloseGameDialog(u"RLI_SecondaryInfoPanel");
            else if (bKingdom || bCombat)
                OpenGameDialog(u"RLI_SecondaryInfoPanel");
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
        if (!bEditor && !game.IsMultiplayer() && game.GetCurrentMap())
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
    case u'A': case u'B': case u'E': case u'F': case u'G': case u'H': case u'J': case u'K':
    case u'M': case u'N': case u'O': case u'R': case u'S': case u'T': case u'U': case u'Y':
        // Commands of the interfaces of the two maps and of the editors.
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
        // Shift+Enter opens the command prompt of a single-player game.
        {FVIRTKEY | FSHIFT, static_cast<WORD>(VK_RETURN), static_cast<WORD>(IDM_COMMAND_PROMPT)},
        {0, static_cast<WORD>(u'`'), static_cast<WORD>(IDM_BACKQUOTE)},
    };
    return CreateAcceleratorTable(kTable, static_cast<int>(sizeof kTable / sizeof kTable[0]));
}
