// The game's life-cycle script functions: cleaning up, dialog projects, saving and
// loading games, scenario starts, battles, the game flag word, view requests, the
// game recorder, network queries and exits, pause, the end of a game and the return
// to the main menu.
//
// Operands are popped last-pushed first. A number is an integer, a fixed 8.8 value
// or a real (truncated); a missing operand raises error 6, a wrong type error 14, a
// full stack error 3. Every row reports its misuse and returns; the script goes on.
#include <string>

#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/WideFormat.h"
#include "core/cProfileTimerSet.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/BaseConfig.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace
{
// Binds script names to the game's life cycle, view and network actions. A row function pops its
// operands, calls gGame or one of its systems, pushes a result if it has one and returns 0.
// Loading and saving share the operand and path helpers at the top, and loading relies on EndGame
// to clear the old game before the file is read. Scroll and zoom rows just raise request flags in
// gGraphics, while exits go through the message system or a timed fade. The table at the end
// connects names and functions.
constexpr uint32_t kFadeMs = 1000;
constexpr int32_t kErrorUnderflow = 6;
constexpr int32_t kErrorInvalidOperand = 18;
const char16_t* const kSaveGameExtension = u".qxg";
const char16_t* const kLoadScreen = u"Enter_WL_Screen";

// ----- operands ---------------------------------------------------------------------

bool HasOperands(GSInterpreter* p, int32_t n)
{
    // Checks the depth of the stack, not the types; a wrong type shows up when the operand is
    // popped.
    if (p->OperandCount() >= n)
        return true;
    p->RaiseErrorCode(kErrorUnderflow);
    return false;
}

// A number operand; false (error 6 or 14 raised) otherwise.
bool PopNumber(GSInterpreter* p, int32_t& out)
{
    // Zeroed first so that a failed pop does not leave an old value behind. The count is tested
    // before the pop, which is what makes an empty stack raise the underflow error.
    out = 0;
    return HasOperands(p, 1) && p->PopInteger(out);
}

// A string operand with its text; null (error 6 or 14 raised) otherwise.
const char16_t* PopText(GSInterpreter* p)
{
    // Rows that save, load or start a scenario from this text copy it into a string of their own
    // before acting on it.
    return HasOperands(p, 1) ? p->PopString() : nullptr;
}

// Three strings pushed as name, folder, extension; false as soon as one is missing
// or no string, so that no path is built from a missing part.
bool PopNameFolderExtension(GSInterpreter* p, std::u16string& name, std::u16string& folder, std::u16string& ext)
{
    // With fewer than three operands nothing is popped at all.
    if (!HasOperands(p, 3))
        return false;
    // The extension was pushed last and lies on top, so the parts are filled in the reverse of the
    // pushing order.
    std::u16string* const kParts[] = {&ext, &folder, &name};
    bool bAll = true;
    for (std::u16string* pPart : kParts)
    {
        // The loop carries on after a bad part and tries all three, while bAll remembers the
        // failure.
        const char16_t* pText = p->PopString();
        bAll = bAll && pText;
        if (pText)
            *pPart = pText;
    }
    return bAll;
}

// ----- paths and dialogs -------------------------------------------------------------

std::u16string CurrentDirectory()
{
    // If the directory cannot be read, a lone backslash stands in for it.
    char16_t buffer[260] = {};
    return OsGetCurrentDirectory(buffer, 260) ? buffer : u"\\";
}

// "%s\\%s\\%s%s": the current directory, the folder, the name and the extension.
std::u16string BuildFilePath(const std::u16string& folder, const std::u16string& name, const std::u16string& ext)
{
    // With the current directory C:\Game, folder Save, name One and extension .qxg this gives
    // C:\Game\Save\One.qxg. The extension has to bring its own dot.
    return WFormat(u"%s\\%s\\%s%s", CurrentDirectory().c_str(), folder.c_str(), name.c_str(), ext.c_str());
}

// The name part of a path: no drive, no folder, no last extension.
std::u16string FileNamePart(const std::u16string& path)
{
    // Colons count as separators too, so a drive prefix is dropped. "C:\Save\My.game.qxg" becomes
    // "My.game.qxg" and then "My.game", as the cut is made at the last dot.
    const size_t slash = path.find_last_of(u"\\/:");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos)
        name.resize(dot);
    return name;
}

// Opens a dialog of the game the way the scripts do: the input block is lifted first.
void OpenNamedDialog(const char16_t* pName)
{
    if (g_pDlgSys)
        g_pDlgSys->m_bHold = false;
    // A dialog that is already open is left as it is rather than opened a second time.
    if (!IsDialogOpen(pName))
        OpenGameDialog(pName);
}

// The save of the file dialog, once the path is known: the file dialog and the disk
// panel close behind it. A refused save is told to the player.
void SaveFromFileDialog(const char16_t* pPath)
{
    if (!gGame.CanSaveGame())
        QueueMessageBoxCall(u"T_ERROR_SaveGameRefused", true, false, nullptr, false);
    else
        gGame.SaveGameFile(pPath);
    // Reached after a refused save as well, so the pause is toggled and both dialogs close in
    // either case. It flips the pause state, so it resumes a game that was paused for the dialog.
    gGame.TogglePause();
    CloseGameDialog(u"FileDlg");
    CloseGameDialog(u"DiskPanel");
}

// ----- rows ----------------------------------------------------------------------------

int32_t SF_Nothing(GSInterpreter*)
{
    // Stands behind names that do nothing here; it neither pops operands nor pushes a result.
    return 0;
}

int32_t SF_CleanupGame(GSInterpreter*)
{
    OutputDebugStringA("calls gGame.cleanup() in SF_CleanupGame \n");
    gGame.EndGame();
    return 0;
}

// name loaddialogs
int32_t SF_loaddialogs(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    if (!pName)
    {
        p->ReportError(u"invalid dialog filename (not a string?)");
        return 0;
    }
    // The project name is stored before loading, so it stays in the configuration even when the
    // load fails.
    GetBaseConfig().m_DialogProject = pName;
    // A dialog system that does not exist is reported the same way as a project that would not
    // load.
    if (!g_pDlgSys || !g_pDlgSys->LoadProject(pName))
        p->ReportError(u"could not load dialog (.idp) file");
    return 0;
}

int32_t SF_opendebugwindow(GSInterpreter*)
{
    gGame.OpenDebugWindow();
    return 0;
}

// name folder extension loadgame -> loaded
int32_t SF_loadgame(GSInterpreter* p)
{
    std::u16string name, folder, ext;
    // After an operand error no result is pushed, unlike the missing-file case below, which
    // answers false.
    if (!PopNameFolderExtension(p, name, folder, ext))
        return 0;
    const std::u16string path = BuildFilePath(folder, name, ext);
    // Tested before EndGame, so a wrong name leaves the running game untouched.
    if (!cFileSystem::Exists(path) || cFileSystem::IsDirectory(path))
    {
        p->PushBool(false);
        return 0;
    }
    cGame& game = gGame;
    // Set ahead of EndGame, whose flag mask keeps this bit, so it is still set while LoadGameFile
    // runs.
    game.m_uFlags |= GAME_FLAG_GAME_LOADED;
    game.EndGame();
    // Must follow EndGame, which closes all dialogs. The single RenderFrame then puts the load
    // screen on display before the file is read.
    OpenNamedDialog(kLoadScreen);
    game.RenderFrame(true, false);
    gpCurrentProgressBar = &gLoadGameProgressBar;
    gLoadGameProgressBar.Start(u"WL_Screen_Slider", u"WL_Screen_Text");
    const bool bLoaded = game.LoadGameFile(path.c_str());
    if (bLoaded)
        game.RestoreAfterLoad();
    else
    {
        // The half-read game is ended (which empties the deferred calls), then the
        // player is told.
        game.EndGame();
        // Cleared by hand because EndGame does not touch this bit.
        game.m_uFlags &= ~GAME_FLAG_GAME_LOADED;
        QueueMessageBoxCall(u"T_ERROR_LoadGameFailed", true, false, nullptr, false);
    }
    // Both outcomes meet here, so the bar is finished and the screen closed whether or not the
    // file was read.
    gLoadGameProgressBar.Finish();
    CloseGameDialog(kLoadScreen);
    p->PushBool(bLoaded);
    return 0;
}

// name folder extension overwrite savegame
int32_t SF_savegame(GSInterpreter* p)
{
    // The overwrite number was pushed last and therefore comes off before the three strings.
    int32_t overwrite = 0;
    if (!PopNumber(p, overwrite))
        return 0;
    std::u16string typed, folder, ext;
    if (!PopNameFolderExtension(p, typed, folder, ext))
        return 0;
    // Adding an extension first protects dots the player typed, since FileNamePart cuts one
    // extension off. "C:\x\a.b" becomes "C:\x\a.b.qxg" and then "a.b", so a typed folder is
    // dropped and the save stays in the given one. The file's real extension is the popped one,
    // added below.
    const std::u16string name = FileNamePart(WFormat(u"%s%s", typed.c_str(), kSaveGameExtension));
    // A rejected name ends the row before a folder or file is made; the player gets a message and
    // the file dialog again.
    if (IsInvalidFileName(name.c_str(), true))
    {
        QueueMessageBoxCall(u"T_ERROR_SaveGameInvalidChars", true, false, nullptr, false);
        OpenNamedDialog(u"FileDlg");
        return 0;
    }
    cFileSystem::MakeDirectory(WFormat(u"%s\\%s", CurrentDirectory().c_str(), folder.c_str()));
    const std::u16string path = BuildFilePath(folder, name, ext);
    // An existing file with overwrite 0 leads to a question and no save in this call.
    if (overwrite == 0 && cFileSystem::Exists(path))
    {
        // The record is owned here until it is moved into the queue below; it must not be used
        // after that.
        auto pRecord = std::make_unique<DialogCallRecord>();
        pRecord->Init(nullptr);
        pRecord->m_iEvent = CB_OVERWRITE_SAVEGAME;
        pRecord->m_iArgCount = 2;
        pRecord->m_Args[0].m_uType = kDialogArgText;
        // The question is the library's text (a text of ours, not the player's).
        const char16_t* pQuestion = DlgSys::GetTokenText(u"T_Overwrite_File");
        // Without a library text the token itself serves as the format; it has no placeholder, so
        // the name is then not shown.
        pRecord->m_Args[0].m_Text = WFormat(pQuestion ? pQuestion : u"T_Overwrite_File", name.c_str());
        pRecord->m_Args[1].m_uType = kDialogArgText;
        // The full path travels with the question, in the form that dosavegame takes.
        pRecord->m_Args[1].m_Text = path;
        g_DialogCallQueue.PushFront(std::move(pRecord));
        return 0;
    }
    SaveFromFileDialog(path.c_str());
    return 0;
}

// path dosavegame
int32_t SF_dosavegame(GSInterpreter* p)
{
    // Takes a finished path: no check of the name and no overwrite question happen here.
    if (const char16_t* pPath = PopText(p))
        SaveFromFileDialog(std::u16string(pPath).c_str());
    return 0;
}

int32_t SF_startscenarionmap(GSInterpreter*)
{
    cProfileScope timer(u"SF_startscenarionmap()");
    gGame.StartScenarioMap();
    return 0;
}

int32_t SF_PreloadCombatMap(GSInterpreter*)
{
    gGame.PreloadCombatMap();
    return 0;
}

int32_t SF_do_after_run_scenario_gs(GSInterpreter*)
{
    gGame.DoAfterRunFile();
    return 0;
}

// name loadgamescenario
int32_t SF_loadgamescenario(GSInterpreter* p)
{
    if (const char16_t* pName = PopText(p))
        gGame.StartScenario(std::u16string(pName).c_str());
    return 0;
}

// multiplayer apply_player_setup
int32_t SF_apply_player_setup(GSInterpreter* p)
{
    int32_t multiplayer = 0;
    if (PopNumber(p, multiplayer))
        gGame.StartFromPlayerSetup(multiplayer != 0);
    return 0;
}

int32_t SF_init_one_time(GSInterpreter*)
{
    gGame.InitOneTime();
    return 0;
}

int32_t SF_combat_is_active(GSInterpreter* p)
{
    p->PushBool(gGame.m_bTacticalBattleOpen != 0);
    return 0;
}

// Has the local user leave the battle once. In a battle-only game just the flag is set, with no
// LeaveCombat call and no dialog closed.
int32_t SF_end_combat(GSInterpreter*)
{
    cGame& game = gGame;
    if (game.m_User.m_bLeavingBattle)
        return 0;
    // Set before LeaveCombat, so a second end_combat during or after the leaving returns at the
    // top.
    game.m_User.m_bLeavingBattle = true;
    if (!(game.m_uFlags & GAME_FLAG_BATTLE_ONLY))
    {
        game.LeaveCombat(game.m_User.m_iPlayerID);
        CloseGameDialog(u"Formation_Dlg");
    }
    return 0;
}

int32_t SF_on_combat(GSInterpreter*)
{
    // Without a combat map or an overview on it there is nothing to rebuild, and the row does
    // nothing.
    if (cBaseMap* pCombat = gGame.GetCombatMap())
        if (cOverviewMap* pOverview = pCombat->GetOverviewMap())
            pOverview->Rebuild();
    return 0;
}

// bits setgameflag
int32_t SF_setgameflag(GSInterpreter* p)
{
    int32_t bits = 0;
    // The bits are added to those already set, so several flags can be given in one number.
    // Setting GAME_FLAG_GAME_PAUSED this way does not pause the dialog system, which PauseGame
    // does as well.
    if (PopNumber(p, bits))
        gGame.m_uFlags |= uint32_t(bits);
    return 0;
}

// bits cleargameflag
int32_t SF_cleargameflag(GSInterpreter* p)
{
    int32_t bits = 0;
    // Clears the given bits and leaves the others alone; as with setgameflag, the dialog system is
    // not told about a changed pause bit.
    if (PopNumber(p, bits))
        gGame.m_uFlags &= ~uint32_t(bits);
    return 0;
}

// on setdebugcollisions
int32_t SF_setdebugcollisions(GSInterpreter* p)
{
    int32_t on = 0;
    if (!PopNumber(p, on))
    {
        p->ReportError(u"SF_setdebugcollision");
        return 0;
    }
    if (on)
        gGame.m_uFlags |= GAME_FLAG_DEBUG_COLLISIONS;
    else
        gGame.m_uFlags &= ~uint32_t(GAME_FLAG_DEBUG_COLLISIONS);
    return 0;
}

// ticks setgameTicksPerSecond: the game keeps its 15 ticks a second.
int32_t SF_setgameTicksPerSecond(GSInterpreter* p)
{
    int32_t ticks = 0;
    // The number is popped to keep the stack balanced and then dropped; a bad operand brings up a
    // message box.
    if (!PopNumber(p, ticks))
        gGame.MessageBox(u"SF_setgameTicksPerSecond", u"Error", MB_OK, false);
    return 0;
}

// text logstr: the text is taken and not written anywhere.
int32_t SF_logstr(GSInterpreter* p)
{
    // The count is tested first so that PopObject does not run on an empty stack; a default object
    // takes the operand's place.
    const GSObject text = p->OperandCount() > 0 ? p->PopObject() : GSObject();
    if (text.Code() != GS_STRING || !p->GetString(text.m_uValue))
        gGame.MessageBox(u"SF_logstr - invalid param", u"Error", MB_OK, false);
    return 0;
}

int32_t SF_scrollfaster(GSInterpreter*)
{
    // Raises a request and moves nothing itself, like the other scroll and zoom rows.
    gGraphics.m_ViewRequests.scrollFaster = 1;
    return 0;
}

int32_t SF_scrollslower(GSInterpreter*)
{
    gGraphics.m_ViewRequests.scrollSlower = 1;
    return 0;
}

// Raises its request without asking the camera or the map editor, unlike zoomin, which goes
// through RequestZoom.
int32_t SF_pzoomin(GSInterpreter*)
{
    gGraphics.m_ViewRequests.pZoomIn = 1;
    return 0;
}

int32_t SF_pzoomout(GSInterpreter*)
{
    gGraphics.m_ViewRequests.pZoomOut = 1;
    return 0;
}

// Zooming is allowed in the map editor, or while the camera is inside its limits.
void RequestZoom(bool bIn)
{
    const Scene* pScene = gGame.GetScene();
    // With no scene the camera counts as refusing, which leaves the map editor as the one way to
    // zoom.
    const bool bCameraAllows = pScene && (bIn ? pScene->CanMoveCloser() : pScene->CanMoveAway());
    // The conditional picks which of the two request fields is written, so one call raises one
    // request.
    if (gGame.IsMapEditorActive() || bCameraAllows)
        (bIn ? gGraphics.m_ViewRequests.zoomIn : gGraphics.m_ViewRequests.zoomOut) = 1;
}

int32_t SF_zoomin(GSInterpreter*)
{
    RequestZoom(true);
    return 0;
}

int32_t SF_zoomout(GSInterpreter*)
{
    RequestZoom(false);
    return 0;
}

// preset zoomlevel
int32_t SF_zoomlevel(GSInterpreter* p)
{
    int32_t preset = 0;
    if (!PopNumber(p, preset))
        return 0;
    // A preset that is already current is not set again, and without a map the operand is simply
    // used up.
    if (cBaseMap* pMap = gGame.GetCurrentMap(); pMap && pMap->GetCurrentPreset() != preset)
        pMap->SetViewPreset(preset, true);
    return 0;
}

// proc gamerecorder_set_ui_callback
int32_t SF_gamerecorder_set_ui_callback(GSInterpreter* p)
{
    if (!HasOperands(p, 1))
        return 0;
    const GSObject proc = p->PopObject();
    // PopObject accepts objects of other types, so the check is made here. A rejected object
    // leaves the earlier callback in place.
    if (!proc.IsProcedure())
    {
        p->RaiseErrorCode(kErrorInvalidOperand);
        return 0;
    }
    // The procedure is kept together with the interpreter it came from. That pointer is plain and
    // not owned, so the interpreter has to live as long as the callback is in use.
    gGame.m_RecorderCallback = proc;
    gGame.m_pRecorderInterp = p;
    return 0;
}

int32_t SF_gamerecorder_status(GSInterpreter* p)
{
    p->PushInteger(gGame.GetRecorderState());
    return 0;
}

int32_t SF_gamerecorder_playback_percent(GSInterpreter* p)
{
    p->PushInteger(gGame.GetPlaybackPercent());
    return 0;
}

int32_t SF_IsMultiPlayerGame(GSInterpreter* p)
{
    p->PushBool(gGame.IsMultiplayer());
    return 0;
}

int32_t SF_IsServer(GSInterpreter* p)
{
    p->PushBool(gGame.GetMessageSystem()->IsServer());
    return 0;
}

int32_t SF_NumClients(GSInterpreter* p)
{
    int32_t n = 0;
    n = gGame.m_NetSession.CountUsedSlots();
    p->PushInteger(n);
    return 0;
}

int32_t SF_ServerExitGameToMainMenu(GSInterpreter*)
{
    gGame.GetMessageSystem()->ServerExitGameToMainMenu();
    return 0;
}

int32_t SF_ServerExitGame(GSInterpreter*)
{
    // The message system acts first, since exitGame then asks the window to close and the main
    // loop ends.
    gGame.GetMessageSystem()->ServerExitGame();
    gGame.exitGame();
    return 0;
}

int32_t SF_ClientSendMessageExitGame(GSInterpreter*)
{
    // Sends the message with the local player's ID and does not close the window here, unlike
    // ServerExitGame.
    gGame.GetMessageSystem()->ClientSendMessageExitGame(gGame.m_User.m_iPlayerID);
    return 0;
}

int32_t SF_togglehelpmessagemode(GSInterpreter*)
{
    gGame.SetHelpMessageMode(!gGame.IsHelpMessageMode());
    return 0;
}

int32_t SF_PauseGame(GSInterpreter*)
{
    // Despite the script name this is a toggle: a second call resumes the game.
    gGame.TogglePause();
    return 0;
}

int32_t SF_OnCloseEndGamePopup(GSInterpreter*)
{
    // Runs before the scoring screen is shown, as closing everything afterwards would take that
    // screen away too.
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    // A battle-only game gets its scoring from the client game, and nothing is shown if there is
    // none; other games use the game's own scoring screen.
    if (!(gGame.m_uFlags & GAME_FLAG_BATTLE_ONLY))
        gGame.ShowScoringScreen();
    else if (g_pClientGame)
        g_pClientGame->ShowBattleScoringScreen(true);
    return 0;
}

int32_t SF_DisableDiskPanelButtonsOnExit(GSInterpreter*)
{
    // A button is skipped when the dialog system is absent, the item is not found or the item is
    // of another type, since the cast then yields null.
    for (const char16_t* pName : {u"DiskPanel_Cancel", u"DiskPanel_ExitMenu", u"DiskPanel_ExitGame",
                                  u"DiskPanel_Options", u"DiskPanel_SaveLoad"})
        if (DlgButton* pButton = g_pDlgSys ? dynamic_cast<DlgButton*>(g_pDlgSys->FindItem(pName, false)) : nullptr)
            pButton->SetUnselectable();
    return 0;
}

int32_t SF_DoGameOverUnexpected(GSInterpreter* p)
{
    // Comes first so that the disk panel's buttons cannot be chosen while the fade below is
    // running.
    SF_DisableDiskPanelButtonsOnExit(p);
    cGame& game = gGame;
    // With no game started there is nothing to score, so the row fades straight to the main menu.
    if (!(game.m_uFlags & GAME_FLAG_GAME_START))
    {
        game.FadeOutThen(GoToMainMenuCombatCallback, kFadeMs);
        return 0;
    }
    // Passing -1 for both sides means no winner and no loser. The state turns to
    // GAME_END_UNEXPECTED if it was still GAME_CONTINUE and the watched value is -1; an outcome
    // set earlier is kept.
    game.OnBattleOver(-1, -1);
    if (!(game.m_uFlags & GAME_FLAG_BATTLE_ONLY))
        game.ShowScoringScreen();
    else if (g_pClientGame)
        g_pClientGame->ShowBattleScoringScreen(false);   // built anew even when open
    return 0;
}

// name callloadgamecallback
int32_t SF_callloadgamecallback(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    // An empty name is ignored like a missing one, except that no error is raised for it.
    if (pName && *pName)
        CallGameCallbackWithText(CB_LOAD_GAME, std::u16string(pName).c_str(), 1);
    return 0;
}

// fromBattle goto_main_menu_op
int32_t SF_goto_main_menu_op(GSInterpreter* p)
{
    int32_t fromBattle = 0;
    // Any nonzero number selects the combat callback and 0 the kingdom one; the callback is handed
    // to the fade rather than called here.
    if (PopNumber(p, fromBattle))
        gGame.FadeOutThen(fromBattle ? GoToMainMenuCombatCallback : GoToMainMenuKingdomCallback, kFadeMs);
    return 0;
}

int32_t SF_close_combat_panel(GSInterpreter*)
{
    gGame.CloseCombatPanel();
    return 0;
}

int32_t SF_close_kingdom_panel(GSInterpreter*)
{
    gGame.CloseKingdomPanel();
    return 0;
}
}

// The left column is the name scripts use and may differ from the function's, as in
// "combat_is_active?". The null row must stay last, because GetGameOperatorTable copies rows until
// it meets one.
const GSOperatorEntry g_GameScriptFunctions[] = {
    {"CleanupGame", SF_CleanupGame},
    {"loaddialogs", SF_loaddialogs},
    {"opendebugwindow", SF_opendebugwindow},
    {"loadgame", SF_loadgame},
    {"savegame", SF_savegame},
    {"dosavegame", SF_dosavegame},
    {"startscenarionmap", SF_startscenarionmap},
    {"PreloadCombatMap", SF_PreloadCombatMap},
    {"do_after_run_scenario_gs", SF_do_after_run_scenario_gs},
    {"loadgamescenario", SF_loadgamescenario},
    {"apply_player_setup", SF_apply_player_setup},
    {"init_one_time", SF_init_one_time},
    {"combat_is_active?", SF_combat_is_active},
    {"end_combat", SF_end_combat},
    {"on_combat", SF_on_combat},
    {"setgameflag", SF_setgameflag},
    {"cleargameflag", SF_cleargameflag},
    {"setdebugcollisions", SF_setdebugcollisions},
    {"setgameTicksPerSecond", SF_setgameTicksPerSecond},
    {"logstr", SF_logstr},
    {"logerrorstr", SF_Nothing},
    {"gamerecorder_play", SF_Nothing},
    {"scrollfaster", SF_scrollfaster},
    {"scrollslower", SF_scrollslower},
    {"pzoomin", SF_pzoomin},
    {"pzoomout", SF_pzoomout},
    {"zoomin", SF_zoomin},
    {"zoomout", SF_zoomout},
    {"zoomlevel", SF_zoomlevel},
    {"gamerecorder_set_ui_callback", SF_gamerecorder_set_ui_callback},
    {"gamerecorder_status", SF_gamerecorder_status},
    {"gamerecorder_playback_percent", SF_gamerecorder_playback_percent},
    {"IsMultiPlayerGame", SF_IsMultiPlayerGame},
    {"IsServer", SF_IsServer},
    {"NumClients", SF_NumClients},
    {"ServerExitGameToMainMenu", SF_ServerExitGameToMainMenu},
    {"ServerExitGame", SF_ServerExitGame},
    {"ClientSendMessageExitGame", SF_ClientSendMessageExitGame},
    {"togglehelpmessagemode", SF_togglehelpmessagemode},
    {"PauseGame", SF_PauseGame},
    {"OnCloseEndGamePopup", SF_OnCloseEndGamePopup},
    {"DoGameOverUnexpected", SF_DoGameOverUnexpected},
    {"DisableDiskPanelButtonsOnExit", SF_DisableDiskPanelButtonsOnExit},
    {"callloadgamecallback", SF_callloadgamecallback},
    {"goto_main_menu_op", SF_goto_main_menu_op},
    {"close_combat_panel", SF_close_combat_panel},
    {"close_kingdom_panel", SF_close_kingdom_panel},
    {nullptr, nullptr},
};
