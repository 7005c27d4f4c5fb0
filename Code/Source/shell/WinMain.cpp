/*
 * Runs the game from process start to exit: WinMain builds the systems step by step, loops over
 * frames until the quit flag is set, then tears down in a fixed order. MainWndProc handles the
 * window's messages, offering them to the movie player and the dialogs before the game. Both work
 * on the globals gGame and gGraphics. Start-up order matters: the texts load before the first
 * error box, the instance lock is taken before the settings are read, and the game is created
 * before the window, whose creation already sends messages to MainWndProc.
 */
#include "shell/WinMain.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "battle/cBattleMapDatabase.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSetManager.h"
#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "core/GSUtilityFunctions.h"
#include "core/TextUtil.h"
#include "core/cArchive.h"
#include "core/cArchiveList.h"
#include "core/cFileLoader.h"
#include "core/cFrameTimer.h"
#include "core/cMemTracker.h"
#include "core/cProfileTimerSet.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "net/cGamespyInterface.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cGrannySystem.h"
#include "render/cSharedAnimationManager.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "render/gfx_dx8rad3d.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceSystems.h"
#include "shell/BaseConfig.h"
#include "shell/CommandLine.h"
#include "shell/GameFrame.h"
#include "shell/FrontEndScripts.h"
#include "shell/GameInfo.h"
#include "shell/GameOperatorTable.h"
#include "shell/KeyCommands.h"
#include "shell/MainLoop.h"
#include "shell/cGameCallbackTable.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
// Neither style contains WS_VISIBLE, so the window stays hidden until WinMain calls ShowWindow.
constexpr DWORD kFullscreenStyle = 0x86000000;
constexpr DWORD kWindowedStyle = 0x06CA0000;
constexpr UINT kErrorBoxStyle = MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL | MB_ICONERROR;
constexpr int kCallbackOpenCastleEditor = 26;

// The items that keep taking the mouse while the game is paused under a modal dialog.
const char16_t* const kPausedInputItems[] = {
    u"rli_vassal_button", u"rli_troop_button", u"rli_merc_button", u"rli_sort_0", u"rli_sort_1", u"rli_sort_2",
    u"rli_scroll_l", u"rli_scroll_r", u"rli_multi_0", u"rli_multi_1", u"rli_multi_2", u"rli_multi_3",
    u"rli_multi_4", u"rli_multi_5", u"rli_multi_6", u"rli_multi_7", u"rli_multi_8", u"rli_multi_9",
    u"rli_info_5b", u"RLI_Empty_Parcel", u"SIP_Tab1", u"SIP_Tab2", u"SIP_Tab3", u"SIP_Tab4", u"SIP_Tab5",
    u"SIP_Close", u"RLI_SPIA_Company_Down", u"RLI_SPIA_Company_Up", u"RLI_SIPB_Battle_Down",
    u"RLI_SIPB_Battle_Up", u"RLI_SIPR_Down", u"RLI_SIPR_Up", u"RLI_SIPV_Req_Down", u"RLI_SIPV_Req_Up",
    u"RLI_SIPV_SPAB_Down", u"RLI_SIPV_SPAB_Up", u"RLI_MessageLog_CloseButton", u"RLI_MessageLog_Down",
    u"RLI_MessageLog_Up", u"RLI_MessageLog_Button", u"bLI_MessageLog_Button", u"rli_player_food",
    u"bli_toggle_units", u"bli_toggle_siege", u"Bli_sort_type", u"Bli_sort_health", u"Bli_sort_morale",
    u"Bli_unitmodel", u"bli_knight_portrait", u"Bli_company0", u"Bli_company1", u"Bli_company2",
    u"Bli_company3", u"Bli_company4", u"Bli_company5", u"Bli_company6", u"Bli_company7", u"Bli_company8",
    u"Bli_company9", u"bli_player_food", u"bli_help_button", u"rli_info_button", u"rli_radar_map",
    u"Bli_battlemap", u"FileDlg",
};
// Stops the build when a name is added or dropped without changing the count here too.
static_assert(sizeof kPausedInputItems / sizeof kPausedInputItems[0] == 65);

// The steps of the "Loading Models" section, spread over its two tables.
constexpr int32_t kModelSectionSteps = 504;

// True from a left press the dialogs took until they take the release. While it is set,
// MainWndProc does not hand a release straight to the map as a click.
bool g_bDialogCapture = false;
bool g_bInactive = false;
// The last activation state acted on. WM_ACTIVATEAPP compares against it, so a repeated message
// with the same state neither pauses nor resumes a second time.
bool g_bAppActive = false;
int32_t g_iClickCount = 0;

// Shows the text of a token, or the key itself when the token has no text, so a failure before or
// during text loading still says something. A style passed in replaces the default completely:
// with MB_ICONWARNING alone the box is neither topmost nor task modal.
void ErrorBox(const char16_t* pKey, UINT uStyle = kErrorBoxStyle)
{
    const char16_t* pText = DlgSys::GetTokenText(pKey);
    MessageBoxW(HWND(), pText ? pText : pKey, kGameWindowTitle, uStyle);
}

// A failure after the window exists: no visible window is left behind.
int FailWithWindow(HWND hWnd, const char16_t* pKey)
{
    // The model data goes while the device is still there.
    FreeAnimationSets(gGame);
    gGame.m_pGrannySystem.reset();
    // Pausing and minimising come before the box, since a full-screen window is topmost and could
    // cover it. DestroyWindow comes last and sends WM_DESTROY through MainWndProc, which ends a
    // running game and brings the system cursor back.
    gGraphics.pauseApp(true);
    ShowWindow(hWnd, SW_MINIMIZE);
    ErrorBox(pKey);
    DestroyWindow(hWnd);
    return 1;
}

std::string InstanceLockPath()
{
    return cFileSystem::ResolveWrite(Utf8ToU16(kInstanceLockName));
}

// The instance lock, or false when another instance holds it (which is then
// asked to come to the front). A holder that cannot be asked yet (it has just
// taken the lock, or has just ended) is given one more second.
bool TakeSingleInstance(const std::string& lockPath)
{
    // The order is take, ask, wait, take again. Success in asking proves a live holder, so this
    // start gives up at once; failure leaves open whether the holder is starting or ending, which
    // the second attempt settles.
    if (platform::win::AcquireInstanceLock(lockPath))
        return true;
    if (platform::win::RaiseLockHolder(lockPath))
        return false;
    Sleep(1000);
    if (platform::win::AcquireInstanceLock(lockPath))
        return true;
    // The result no longer matters: the lock was refused twice, so this instance ends whether or
    // not the other one came forward.
    platform::win::RaiseLockHolder(lockPath);
    return false;
}

// Advances the bar by the given number of steps but redraws it only once, after the last one.
void IterateModelSection(int32_t steps)
{
    for (int32_t i = 0; i < steps; ++i)
        gStartupProgressBar.Iterate(0);
    gStartupProgressBar.Update();
}

// The cast to int16_t keeps the sign, since client coordinates turn negative left of or above the
// client area. For lParam 0x0005FFF6, LowX gives -10 instead of 65526, and HighY gives 5.
int32_t LowX(LPARAM lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
int32_t HighY(LPARAM lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }
}  // namespace

// Tests whether 256 blocks of 1 MiB, 256 MiB in all, can be held at the same time. A failed round
// shows a warning, frees its blocks and waits a second before the next; after ten failed rounds
// the result is false. Nothing stays allocated on either outcome.
bool ProbeVirtualMemory()
{
    constexpr size_t kBlock = 1048576;
    for (int round = 0; round < 10; ++round)
    {
        std::vector<uint8_t*> blocks;
        // Room for all 256 pointers is reserved up front, so push_back never has to reallocate
        // while the raw blocks have no other owner.
        blocks.reserve(256);
        bool bAll = true;
        for (int i = 0; i < 256; ++i)
        {
            uint8_t* p = new (std::nothrow) uint8_t[kBlock];
            if (!p)
            {
                ErrorBox(u"T_ERROR_LowVirtualMemory", MB_ICONWARNING);
                bAll = false;
                break;
            }
            // Writing to both ends makes the system back those pages with real memory instead of
            // only reserving addresses. The value itself is never read.
            p[0] = 26;
            p[kBlock - 1] = 26;
            blocks.push_back(p);
        }
        for (uint8_t* p : blocks)
            delete[] p;
        if (bAll)
            return true;
        Sleep(1000);
    }
    return false;
}

// ShowCursor changes a counter and returns its new value; the cursor shows while it is 0 or more.
// The loops end at exactly -1 from any start, so hiding twice does not pile up. From 2 the calls
// give 1, 0, -1; from -3 they give -4, -3, -2, -1.
void HideSystemCursor()
{
    int count = ShowCursor(FALSE);
    while (count >= 0)
        count = ShowCursor(FALSE);
    while (count < -1)
        count = ShowCursor(TRUE);
}

// The counterpart of HideSystemCursor, ending at exactly 0. From -1 the first call is enough; from
// 0 it gives 1 and the second loop takes it back to 0.
void ShowSystemCursor()
{
    int count = ShowCursor(TRUE);
    while (count < 0)
        count = ShowCursor(TRUE);
    while (count > 0)
        count = ShowCursor(FALSE);
}

// A message passes through three stages: the movie player, the dialogs, then the switch. A handler
// that returns true ends the message with 0; otherwise the case breaks out to DefWindowProc. The
// movie player pointer is used on every message without a check, so it must be set before the
// window is created.
LRESULT MainWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam)
{
    cGame& game = gGame;
    // 0. While a movie plays, button presses are ignored and a release skips it.
    if (game.m_pBinkPlayer->OnWindowMessage(uMessage))
        return 0;
    // 1. Dialogs first, unless a movie plays. A move during a map drag stays
    // the map's, and so does everything while the camera turns over a combat map.
    bool bDialogsTookMove = false;
    const bool bMapOnly =
        (uMessage == WM_MOUSEMOVE && IsCurrentMapDragged()) || (game.IsCombatMapCurrent() && IsCameraTurning());
    if (gShowDialogs && !game.m_pBinkPlayer->m_bPlaying)
    {
        if (!bMapOnly && gGraphics.HandleWindowMessage(hWnd, uMessage, wParam, lParam))
        {
            switch (uMessage)
            {
            case WM_LBUTTONDOWN:
                g_bDialogCapture = true;
                return 0;
            case WM_LBUTTONUP:
                g_bDialogCapture = false;
                game.CancelMouseCapture();
                return 0;
            case WM_RBUTTONUP:
                game.m_Mouse.m_bButtonDown = 0;  // the right button is no longer held
                return 0;
            case WM_MOUSEMOVE:
                // A move is the one message the dialogs can take that still goes on: the game gets
                // it below with this flag set and so knows that a dialog had it first.
                bDialogsTookMove = true;
                break;
            default:
                // Reached when the dialogs declined the release or were passed over for the map.
                // The press did not belong to a dialog either, so the release is the map's, and it
                // ends here whatever OnLeftButtonUp returns.
                return 0;
            }
        }
        else if (uMessage == WM_LBUTTONUP && !g_bDialogCapture)
        {
            ++g_iClickCount;
            game.OnLeftButtonUp(LowX(lParam), HighY(lParam));
            game.CancelMouseCapture();
            return 0;
        }
    }
    // 2. The camera's per-message values start from nothing.
    game.m_fCameraAngles[0] = 0.0f;

    switch (uMessage)
    {
    case WM_DESTROY:
        // DestroyWindow in the failure paths of WinMain leads here too, possibly before a map
        // exists, hence the check.
        if (game.GetCurrentMap())
            game.EndGame();
        PostQuitMessage(0);
        ShowSystemCursor();
        return 0;
    case WM_ACTIVATE:
        // Only the low word of wParam holds the activation state; the high word tells whether the
        // window is minimised and must be masked off before comparing.
        if ((wParam & 0xFFFF) != WA_INACTIVE)
            HideSystemCursor();
        else
        {
            ShowSystemCursor();
            // A multiplayer game runs on without the focus; only a single-player game is paused.
            if (!game.IsMultiplayer())
                game.PauseGame();
        }
        if (gGameInfo.m_bSoundsOn)
            GetSoundManager().EnableSound((wParam & 0xFFFF) != WA_INACTIVE);
        g_bInactive = (wParam & 0xFFFF) == WA_INACTIVE;
        return DefWindowProc(hWnd, uMessage, wParam, lParam);
    case WM_PAINT:
        // An empty region handle validates the whole client area. Without this Windows would keep
        // sending WM_PAINT; the picture itself comes from Render3DEnvironment in the main loop.
        ValidateRgn(hWnd, HRGN());
        return 0;
    case WM_ERASEBKGND:
        // Returning 1 tells Windows that the background is already erased, so nothing is painted
        // over the rendered frame. While the graphics are not up, paused, recovering or shut down,
        // the default handling applies.
        if (gGraphics.IsInitialized() && gGraphics.GetPauseCount() <= 0 && !gGraphics.IsRecovering() &&
            !gGraphics.IsShutDown())
            return 1;
        return DefWindowProc(hWnd, uMessage, wParam, lParam);
    case WM_ACTIVATEAPP:
        // Once quitting, a change of focus must not pause or resume the graphics in the middle of
        // the shutdown.
        if (game.m_bQuit)
            return 0;
        if (wParam && !g_bAppActive)
        {
            g_bAppActive = true;
            // pauseApp works with a count, so it is resumed only when the count is above 0 and,
            // further down, paused only when it is not. This keeps switching away and back from
            // driving the count off balance.
            if (gGraphics.GetPauseCount() > 0)
                gGraphics.pauseApp(false);
        }
        else if (!wParam && g_bAppActive)
        {
            g_bAppActive = false;
            // A windowed game keeps drawing in the background, and a multiplayer game keeps
            // running even in full screen.
            if (!GetBaseConfig().m_bWindowed && !game.IsMultiplayer())
            {
                if (gGraphics.GetPauseCount() <= 0)
                    gGraphics.pauseApp(true);
                game.PauseGame();
            }
        }
        return DefWindowProc(hWnd, uMessage, 0, lParam);
    // Returning 1 stops DefWindowProc from setting the class arrow again on each mouse move; until
    // a scene cursor exists, the break lets the arrow appear.
    case WM_SETCURSOR:
        // The scene draws its own cursor once the graphics run.
        if (gGraphics.IsInitialized() && gGraphics.getCurrentScene() && gGraphics.getCurrentScene()->GetMouseCursor())
            return 1;
        break;
    case WM_GETMINMAXINFO:
        if (MINMAXINFO* pInfo = reinterpret_cast<MINMAXINFO*>(lParam))
            pInfo->ptMinTrackSize = POINT{100, 75};
        return 0;
    // The modifier state is refreshed before the handler runs, so that key combinations are judged
    // by the keys held now. The character and button-press cases keep the same order.
    case WM_KEYDOWN:
        game.ReadModifierKeys();
        if (HandleKeyDown(static_cast<int32_t>(wParam)))
            return 0;
        break;
    case WM_KEYUP:
        game.ReadModifierKeys();
        if (HandleKeyUp(static_cast<int32_t>(wParam)))
            return 0;
        break;
    case WM_CHAR:
        // While the server waits for a player, typed characters go nowhere.
        if (GetServerGame().m_iVictoryCandidate != -1)
            return 0;
        game.ReadModifierKeys();
        if (HandleGameChar(static_cast<char16_t>(wParam)))
            return 0;
        break;
    // These always go on to DefWindowProc, which turns them into system commands such as Alt+F4.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        game.ReadModifierKeys();
        break;
    case WM_COMMAND:
        // The low word is the command's identifier; for an accelerator the high word is 1 and has
        // to be masked off.
        if (HandleAcceleratorCommand(static_cast<int32_t>(wParam & 0xFFFF)))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        game.ReadModifierKeys();
        if (game.OnLeftButtonDown(LowX(lParam), HighY(lParam)))
            return 0;
        break;
    // With dialogs shown and no movie playing, this is reached only when the dialogs took the
    // press but not the release. Otherwise it serves the times when the dialogs are hidden or a
    // movie plays.
    case WM_LBUTTONUP:
        if (game.OnLeftButtonUp(LowX(lParam), HighY(lParam)))
            return 0;
        break;
    case WM_LBUTTONDBLCLK:
        if (game.OnLeftDoubleClick(LowX(lParam), HighY(lParam)))
            return 0;
        break;
    case WM_RBUTTONDOWN:
        game.ReadModifierKeys();
        if (game.OnRightButtonDown(LowX(lParam), HighY(lParam)))
            return 0;
        break;
    case WM_RBUTTONUP:
        game.ReadModifierKeys();
        if (game.OnRightButtonUp(LowX(lParam), HighY(lParam)))
            return 0;
        break;
    case WM_MBUTTONDOWN:
        if (game.OnMiddleButtonDown(LowX(lParam), HighY(lParam)))
            return 0;
        break;
    case WM_MBUTTONUP:
        if (game.OnMiddleButtonUp(LowX(lParam), HighY(lParam)))
            return 0;
        break;
    case WM_MOUSEMOVE:
        // The mask leaves only the three mouse buttons; wParam also carries the Shift and Control
        // flags.
        if (game.OnMouseMove(bDialogsTookMove, LowX(lParam), HighY(lParam),
                             static_cast<uint32_t>(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON))))
            return 0;
        break;
    case WM_MOUSEWHEEL:
        // The message goes on whole because a wheel message gives its position in screen
        // coordinates, unlike the other mouse messages, which use client coordinates.
        if (HandleMapMouseMessage(uMessage, wParam, lParam))
            return 0;
        break;
    case WM_ENTERMENULOOP:
        // An open menu runs its own message loop, which holds up the main loop. Entering and
        // leaving must stay paired to keep the pause count balanced.
        gGraphics.pauseApp(true);
        return 0;
    case WM_EXITMENULOOP:
        gGraphics.pauseApp(false);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hWnd, uMessage, wParam, lParam);
}

// Returns 1 when start-up fails, 0 when another instance is running, and otherwise the status from
// QuitSignalExitStatus. Failures before the window exists just return; later ones must also
// destroy it.
int WinMain(HINSTANCE hInstance, HINSTANCE, const char* pCommandLine, int)
{
    // The debug memory tracker comes first; creating it seeds the runtime's generator.
    cMemTracker::Instance()->NextAllocationNumber();
    cGame& game = gGame;
    // A run starts with no quit asked for and its window not yet active,
    // though a run before it in the same process ended with both.
    game.m_bQuit = false;
    g_bAppActive = false;

    // 1. The text library, and the distribution number from it.
    LoadTextLibraryFile(u"qarv3text.dll");
    // Without the token the number keeps its earlier value. strtol stops at the first character
    // that is not a digit, so "12a" gives 12 and a text without leading digits gives 0.
    if (const char16_t* pId = DlgSys::GetTokenText(u"T_DISTRIBUTION_ID"))
        GetGamespyInterface().m_iDistributionId = static_cast<int32_t>(std::strtol(U16ToUtf8(pId).c_str(), nullptr, 10));

    // 2. The display must show more than 256 colours.
    DEVMODEW displayMode;
    // If the display mode cannot be read, start-up goes on; only a known depth of 8 bits or less
    // ends it.
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &displayMode) && displayMode.dmBitsPerPel <= 8)
    {
        ErrorBox(u"T_ERROR_RunningIn8Bit");
        return 1;
    }

    // 3.
    InitTextColorTable();

    // 5-7. Single instance: a lock in the user folder, held for the run (no
    // configuration program runs beside the game).
    const std::string lockPath = InstanceLockPath();
    cFileSystem::MakeDirectory(u"");
    if (!TakeSingleInstance(lockPath))
    {
        // A second start is not an error, so it shows no box and returns 0. Neither the window nor
        // the game's logs exist yet, and the exit order is not needed.
        game.m_bEarlyExit = true;
        return 0;
    }

    // 8. The archives live for the whole run; the list does not own them.
    static cArchive s_ScriptArchive(u"gs.ipq");
    static cArchive s_TableArchive(u"tdf.ipq");
    cFileLoader::SetFallbackHook(OpenFromArchives);
    cArchiveList::Global().Add(&s_ScriptArchive);
    cArchiveList::Global().Add(&s_TableArchive);

    // 9-11.
    cProfileTimerSet& timers = cProfileTimerSet::Instance();
    FindProfileTimer(&timers, u"all startup")->Start();
    FindProfileTimer(&timers, u"entire run")->Start();
    ParseCommandLine(pCommandLine ? pCommandLine : "");
    ReadGraphicsSettingsAtStartup();
    // 12. Nothing ran while the settings were read, and the lock kept any
    // second instance out: there is no window to give way to.

    // 13-18.
    OpenDebugLogs();
    CreateClientGame();
    game.OpenLogs();
    gGameInfo.load();
    SetDoublePrecision();
    game.DisableScreenSaver();

    // 19. The main window.
    const std::string className = U16ToUtf8(kGameWindowTitle);
    WNDCLASS wc{};
    wc.style = 3;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = className.c_str();
    RegisterClass(&wc);
    const BaseConfig& config = GetBaseConfig();
    const bool bWindowed = config.m_bWindowed;
    const HWND hWnd = CreateWindowEx(WS_EX_APPWINDOW, className.c_str(), className.c_str(),
                                     bWindowed ? kWindowedStyle : kFullscreenStyle, bWindowed ? 32 : 0,
                                     bWindowed ? 32 : 0, config.m_iWidth, config.m_iHeight, HWND(), nullptr,
                                     hInstance, nullptr);
    if (!hWnd)
    {
        ErrorBox(u"T_ERROR_UnableInitGraphicSubSys");
        return 1;
    }
    // Only full screen is topmost, so that other windows can cover a windowed game. SWP_NOSIZE
    // makes the two zeros for the size meaningless.
    SetWindowPos(hWnd, bWindowed ? HWND_NOTOPMOST : HWND_TOPMOST, bWindowed ? 32 : 0, bWindowed ? 32 : 0, 0, 0,
                 SWP_NOSIZE);
    SetActiveWindow(hWnd);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    RECT client{};
    GetClientRect(hWnd, &client);
    // Makes the client area, not the outer window, match the configured size. The window was
    // created W wide, so its frame takes W - client, and the new width is W + (W - client) = 2W -
    // client. With W = 800 and a client width of 794 that is 806, which leaves 800 inside. Without
    // a frame it stays W. SWP_NOSENDCHANGING keeps the default handling from limiting the size to
    // the screen.
    SetWindowPos(hWnd, HWND(), 0, 0, 2 * config.m_iWidth - (client.right - client.left),
                 2 * config.m_iHeight - (client.bottom - client.top),
                 SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOMOVE);
    game.m_hAccel = CreateGameAccelerators();

    // 20-21.
    BuildStartupTables();
    game.m_hWnd = hWnd;
    game.m_hInstance = hInstance;
    // The dialogs compile their handlers with the game's interpreter.
    game.CreateInterpreter();

    // 22.
    if (!game.InitSystem())
    {
        // Unlike the other failures after the window exists, this path shows no box of its own.
        ShowWindow(hWnd, SW_MINIMIZE);
        DestroyWindow(hWnd);
        return 1;
    }

    // 23. Graphics.
    GetBaseConfig().m_DialogProject = u"qarv3.idp";
    bool bGraphics;
    {
        cProfileScope timer(u"gGraphics.initialize() (incl. DlgSys creation)");
        bGraphics = gGraphics.initialize(hInstance, hWnd, GetBaseConfig().m_DialogProject.c_str(), bWindowed, true,
                                         true);
    }
    if (!bGraphics)
    {
        gGraphics.pauseApp(true);
        ShowWindow(hWnd, SW_MINIMIZE);
        // Status 2 and 4 have texts of their own, anything below 2 gets the general one, and 3 or
        // anything above 4 the last. The status is read before cleanup runs.
        const int32_t code = gGraphics.GetDirectXInfo()->m_iStatus;
        const char16_t* pKey = code < 2    ? u"T_ERROR_UnableInitGraphicSubSys"
                               : code == 2 ? u"T_ERROR_CompatibilityCompTex"
                               : code == 4 ? u"T_ERROR_RunningIn8Bit"
                                           : u"T_ERROR_InitGraphicSubSystem";
        ErrorBox(pKey);
        DestroyWindow(hWnd);
        game.cleanup();
        return 1;
    }
    // 24.
    if (GetForegroundWindow() != hWnd)
        SetForegroundWindow(hWnd);

    // 25. The dialogs.
    if (!gGraphics.CreateDialogSystem())
        return FailWithWindow(hWnd, u"T_ERROR_DlgInitError");

    // 26.
    DlgSys* pDlgSys = gGraphics.GetDlgSys();
    // Names the dialog project does not contain are skipped without an error.
    for (const char16_t* pName : kPausedInputItems)
        if (DlgItem* pItem = pDlgSys->FindItem(pName, false))
            pItem->SetPausedInput(true);

    // 27. The display stays on while the game runs.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);

    // 28. Title screen and first frame.
    bool bInitialized;
    {
        cProfileScope timer(u"gGame.initialize()");
        bInitialized = game.initialize(&gGraphics);
    }
    // A quit during initialisation is no failure: it shows no box, skips the loading block and
    // goes straight to the exit order, as does a quit during the movie.
    if (!bInitialized && !game.m_bQuit)
        return FailWithWindow(hWnd, u"T_ERROR_GameInitError");

    // The title movie; a quit while it plays ends the start-up.
    if (bInitialized && PlayTitleMovie())
    {
        // 29. The load screen's progress bar.
        gpCurrentProgressBar = &gStartupProgressBar;
        gStartupProgressBar.Start(u"Load_Screen_Slider", u"Load_Screen_Text");
        gStartupProgressBar.SetupSection(1, 2);

        // 30.
        {
            cProfileScope timer(u"Granny System and DBs");
            if (!ProbeVirtualMemory())
            {
                ErrorBox(u"T_ERROR_InsufficientVirtualMemory", MB_ICONWARNING);
                // _Exit ends the process at once: no destructors run and none of the exit order
                // below, so the game info is not saved.
                std::_Exit(0);
            }
        }
        gStartupProgressBar.Iterate(0);
        gStartupProgressBar.Update();

        // 31. The model system with its model database, seen from the scene's camera.
        float yaw = 0.0f, pitch = 0.0f, distance = 0.0f;
        // Without a scene the angles stay 0. Init takes pitch before yaw, the reverse of
        // GetCameraOrbit; both are floats, so the compiler would not notice a swap.
        if (Scene* pScene = game.GetScene())
            pScene->GetCameraOrbit(yaw, pitch, distance);
        game.m_pGrannySystem = std::make_unique<cGrannySystem>();
        game.m_pGrannySystem->Init(pitch, yaw, "Graphics\\ModelDB.txt", 2);
        // The mouse cursors.
        LoadGameCursors();

        // 32. The data tables.
        game.m_pGrannySystem->GetSharedAnimations()->Load("Graphics\\SharedAnimDB.txt");
        game.m_pUnitTypes->Load(cUnitTypeDatabase::kFileName);
        ResolveKnightUnitTypes(*game.m_pUnitTypes);
        // The vassal table and the eight name tables follow the unit types they name.
        static cVassalSystem s_VassalSystem;
        // A system that is already registered is kept; the static one only fills an empty pointer.
        // The same holds for the three below, and being static they remain valid after this block
        // ends.
        if (!g_pVassalSystem)
            g_pVassalSystem = &s_VassalSystem;
        static cAgreementSystem s_AgreementSystem;
        if (!g_pAgreementSystem)
            g_pAgreementSystem = &s_AgreementSystem;
        // The mercenaries and the ransom negotiations of the server.
        static cMercenarySystem s_MercenarySystem;
        if (!g_pMercenarySystem)
            g_pMercenarySystem = &s_MercenarySystem;
        static cServerResourceRansomSystem s_RansomSystem;
        if (!g_pServerResourceRansomSystem)
            g_pServerResourceRansomSystem = &s_RansomSystem;
        g_pVassalSystem->GetDB().LoadTables();
        gStartupProgressBar.SetupSection(kModelSectionSteps, 33);
        GetMapObjectDatabase().LoadTable(cMapObjectDatabase::kFileName);
        // Half of the section's 504 steps, 252, follows each of the two tables. The total must
        // stay even, or the halves would not fill the section.
        IterateModelSection(kModelSectionSteps / 2);
        game.m_pCastleComponents->Load(cCastleComponentDatabase::kFileName);
        IterateModelSection(kModelSectionSteps / 2);
        game.m_pBattleMaps->Load(cBattleMapDatabase::kFileName);
        // The animation sets, loaded through the Granny system with the shared
        // animations known.
        LoadAnimationSets(game);

        // 33. The first script.
        bool bParameters;
        {
            cProfileScope timer(u"gGame.InitGameParameters()");
            bParameters = game.InitGameParameters();
        }
        if (!bParameters)
            return FailWithWindow(hWnd, u"T_ERROR_GameInitError");

        // 34.
        cCastleLayoutList::Get().LoadAll();
        LoadFrontEndAtStartup();
        if (gpCurrentProgressBar)
            gpCurrentProgressBar->Finish();

        // 35. The title screen gives way to what callback 26 opens.
        if (DlgItem* pTitle = pDlgSys->FindItem(u"Title_Screen_dlg", false); pTitle && pTitle->IsOpen())
            pDlgSys->CloseAsScript(pTitle);
        CallGameCallback(kCallbackOpenCastleEditor, nullptr, 0);
        if (DlgItem* pStart = pDlgSys->FindItem(u"Start_Dlg", false); pStart && pStart->IsOpen())
            pDlgSys->CloseAsScript(pStart);

        // 36.
        FindProfileTimer(&timers, u"all startup")->Stop();
        MSG msg;
        PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE);
        gGraphics.pauseApp(false);
        cFrameTimer& frameTimer = cFrameTimer::Instance();
        frameTimer.SampleNow(0, u"Time");

        // 37. The main loop.
        while (!game.m_bQuit)
        {
            frameTimer.m_iFrameCountAtStart = frameTimer.m_iFrameCount;
            frameTimer.m_iFrameStart = frameTimer.ReadCounter();
            // The device is tested only while no loss is already being handled.
            if (g_iLostDeviceStage == 0 && gGraphics.IsInitialized())
                gGraphics.TestDevice(true);
            PumpMessages(&game, 0);
            Render3DEnvironment();
            PaceFrame();
        }
    }

    // The exit order.
    game.cleanup();
    FreeAnimationSets(game);
    game.m_pGrannySystem.reset();
    FreeExitTables();
    FindProfileTimer(&timers, u"entire run")->Stop();
    gGameInfo.save();
    gGraphics.shutdown();
    // Released only after the game info is saved and the graphics are down, so an instance waiting
    // for the lock does not start in the middle of either.
    platform::win::ReleaseInstanceLock();
    return platform::win::QuitSignalExitStatus();
}
