// Pause and the end of a game: the pause dialog, the game-over state and the
// game object's script functions and constants.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/WideFormat.h"

#include "ai/cFindMove.h"
#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "platform/win/WinApi.h"
#include "shell/cProgressBar.h"
#include "render/cParticleEmitter.h"
#include "render/gfx_Graphics.h"
#include "resource/cCultivationSystem.h"
#include "resource/cKnightList.h"
#include "scenario/cScenarioInfo.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/GameInfo.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

// Keeps a game's pause, outcome and teardown consistent across cGame, the dialog system and the
// server game. PauseGame and ResumeGame set the pause bit and the dialog system's pause together,
// and both help mode and TogglePause go through them. OnBattleOver works out m_iGameOverState,
// gathers scores and shows the end popup. EndGame empties the game's lists and systems in a fixed
// order and puts the outcome back to GAME_CONTINUE for the next game. Scripts reach this state
// through setgameover, exitgame and the constants defined here.
cLogFile g_ArmiesLog;
cLogFile g_KnightsLog;

namespace
{
constexpr const char16_t* kPauseDialog = u"PauseGame_Dlg";
}

void cGame::SetHelpMessageMode(bool bOn)
{
    // Stored before the pause call, because PauseGame asks IsHelpMessageMode and then pauses
    // without touching the pause dialog.
    m_bHelpMessageMode = bOn;
    if (bOn)
        PauseGame();
    else
        ResumeGame();
}

// The pause bit alone picks the direction. In multiplayer, or with no current map, PauseGame
// returns before setting the bit, so toggling a running game there changes nothing.
void cGame::TogglePause()
{
    if (m_uFlags & GAME_FLAG_GAME_PAUSED)
        ResumeGame();
    else
        PauseGame();
}

void cGame::PauseGame()
{
    // This return comes before the flag and the dialog system are touched, so a refused pause
    // leaves no half-set state.
    if (IsMultiplayer() || !GetCurrentMap())
        return;
    if (!IsHelpMessageMode())
    {
        // When either condition holds, the pause dialog is closed instead of opened, but the game
        // is still paused below.
        if (HasKeyboardFocus() || IsDialogOpen(u"EndGamePopUp"))
            CloseGameDialog(kPauseDialog);
        else
            OpenGameDialog(kPauseDialog);
    }
    m_uFlags |= GAME_FLAG_GAME_PAUSED;
    if (g_pDlgSys)
        g_pDlgSys->SetPaused(true);
}

// Has no multiplayer or map check, unlike PauseGame, so a pause bit that is already set can be
// cleared in those cases too.
void cGame::ResumeGame()
{
    // With keyboard focus held and pli_dlg not open, the pause dialog is left as it is; the pause
    // itself ends either way.
    if (!HasKeyboardFocus() || IsDialogOpen(u"pli_dlg"))
        CloseGameDialog(kPauseDialog);
    m_uFlags &= ~GAME_FLAG_GAME_PAUSED;
    if (g_pDlgSys)
        g_pDlgSys->SetPaused(false);
}

// An index for which GetPlayer gives null counts as not active, so callers need no range check of
// their own.
bool cGame::IsPlayerActive(int32_t i) const
{
    const cPlayer* pPlayer = GetPlayer(i);
    return pPlayer && !(pPlayer->m_uFlags & cPlayer::FLAG_OUT_OF_GAME);
}

// Copies the battle stats into m_Scores, at most 16 rows. The returned number is the full player
// count, not the number of rows written.
int32_t cGame::CollectPlayerScores()
{
    const int32_t n = GetPlayerCount();
    for (int32_t i = 0; i < n && i < 16; ++i)
    {
        m_Scores[i][0] = i;
        // Column 0 holds the player index, so the stats are shifted by one: stat 0 lands in column
        // 1 and stat 3 in column 4.
        for (int32_t s = 0; s < cPlayer::kBattleStatCount; ++s)
            m_Scores[i][1 + s] = GetPlayer(i)->GetBattleStat(s);
    }
    return n;
}

// Returns false while the game goes on, otherwise the result of ShowEndGamePopup. Passing -1 for
// both sides, as DoGameOverUnexpected does, reports an end without a winner or loser.
bool cGame::OnBattleOver(int32_t iWinner, int32_t iLoser)
{
    const int32_t u = m_User.m_iPlayerID;
    // The local user's own win or loss overwrites whatever outcome was set before; a bystander's
    // outcome is looked at only while the state is still GAME_CONTINUE.
    if (u == iWinner || u == iLoser)
        m_iGameOverState = u == iWinner ? GAME_WON : GAME_LOSE;
    else if (m_iGameOverState == GAME_CONTINUE)
    {
        // For a bystander the game ends when the watched value is -1. It comes from m_iBattleId
        // while the tactical battle is open and from the server's victory candidate otherwise.
        const int32_t watched = m_bTacticalBattleOpen ? m_iBattleId : GetServerGame().m_iVictoryCandidate;
        if (watched == -1)
            m_iGameOverState = GAME_END_UNEXPECTED;
    }
    // Scores are gathered once per new winner. With user 0, m_iBattleId -1 and a call of (2, 3),
    // the state becomes GAME_END_UNEXPECTED, 2 differs from -1, so 2 is stored and the scores are
    // taken; repeating the call finds 2 stored and skips them.
    if (m_bTacticalBattleOpen)
    {
        if (iWinner == -1 && m_iGameOverState == GAME_END_UNEXPECTED)
            CollectPlayerScores();
        else if (iWinner != m_iBattleId)
        {
            m_iBattleId = iWinner;
            CollectPlayerScores();
        }
    }
    // A game that goes on leaves here, before queued dialogs, messages and chat are cleared. The
    // scores above may have been gathered all the same.
    if (m_iGameOverState == GAME_CONTINUE)
        return false;
    // Dialog calls still waiting are dropped before the end popup is shown.
    g_DialogCallQueue.Clear();
    if (!m_bTacticalBattleOpen && m_bBattleWatched)
        CloseGameDialog(u"Formation_Dlg");
    cUIMessageSystem::Get().Clear();
    GetChatDialogSystem().ClearAll();

    // The end texts are keyed by the scenario being played; the game object's
    // name is that of the last map file loaded, the preloaded combat map
    // after every scenario start.
    std::u16string name = gScenarioFileName[0] ? gScenarioFileName : m_ScenarioName;
    // Cuts from the last dot, so "a.b.c" becomes "a.b"; a name without a dot stays whole.
    if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos)
        name.resize(dot);
    // The end type goes to ShowEndGamePopup with the name: 2 for a win, 3 for a loss, and 5 for
    // the remaining outcome, which is the default.
    int32_t iEndType = 5;
    const char16_t* pFormat = u"End unexpected - Scenario %s\n";
    if (m_iGameOverState == GAME_WON)
        iEndType = 2, pFormat = u"Winning - Scenario %s\n";
    else if (m_iGameOverState == GAME_LOSE)
        iEndType = 3, pFormat = u"Losing - Scenario %s\n";
    m_MainLog.Printf(pFormat, name.c_str());
    return ShowEndGamePopup(name.c_str(), iEndType);
}

// Gathers the player IDs that belong to people, then hands every other player to the computer. It
// does not take computer control away from a player who already has it.
void cGame::AssignPlayersToAI()
{
    std::vector<int32_t> people{m_User.m_iPlayerID};
    // A network slot counts as a person once it has a name and a player ID other than -1. Outside
    // multiplayer the local user is the sole person.
    if (IsMultiplayer())
        for (const NetPlayerSlot& slot : m_NetSession.m_aSlots)
            if (slot.HasName() && slot.m_iPlayerID != -1)
                people.push_back(slot.m_iPlayerID);
    for (int32_t i = 0; i < GetPlayerCount(); ++i)
    {
        cPlayer* pPlayer = GetPlayer(i);
        // Compared by player ID rather than by the list index i, since the slots store IDs.
        const bool bPerson = std::find(people.begin(), people.end(), pPlayer->GetPlayerId()) != people.end();
        if (!pPlayer->IsComputerControlled() && !bPerson)
            pPlayer->SetComputerControlled();
        OutputDebugStringW(WFormat(bPerson ? u"Player %d Assigned To Player!\n" : u"Player %d Assigned To AI!\n",
                                   pPlayer->GetPlayerId())
                               .c_str());
    }
}

void cGame::OpenLogs()
{
    // The folder is made first because the logs below are opened inside it.
    cFileSystem::MakeDirectory(u"Logs");
    g_ProgressBarLog.Open(u"Logs\\ProgressbarInfo.txt");
    // The graphics log "Logs\Graphics_Logs.txt" opens only with the renderer's
    // graphics logging, which this renderer does not have.
    m_MainLog.Open(u"Logs\\main_log.txt");
    g_ArmiesLog.Open(u"Logs\\armies.txt");
    g_KnightsLog.Open(u"Logs\\knights.txt");
    m_BattlesLog.Open(u"Logs\\Battles.txt");
    // The game's diagnostics append to the messages' log as well: it is
    // started (emptied, its first line written) and closed again, so that
    // every writer appends.
    cLogFile& messages = cUIMessageSystem::Get().m_Log;
    messages.Open(u"Logs\\messages.txt");
    messages.Close();
}

// Leaves an empty file for each debug flag that is set. EndGame calls it near its end, and its
// flag mask keeps the debug bits, so the next game starts with emptied logs.
void OpenDebugLogs()
{
    static const struct
    {
        uint32_t uBit;
        const char16_t* pFile;
    } kLogs[] = {
        {GAME_FLAG_DEBUG_COMBAT, u"Combat_debug.txt"},   {GAME_FLAG_DEBUG_AGREEMENTS, u"Agreements_debug.txt"},
        {GAME_FLAG_DEBUG_MERCS, u"Merc_debug.txt"},      {GAME_FLAG_DEBUG_KNIGHTS, u"knights_debug.txt"},
        {GAME_FLAG_DEBUG_KNIGHTS, u"armies_debug.txt"},  {GAME_FLAG_DEBUG_VASSALS, u"vassals_debug.txt"},
    };
    // One bit may own several files: GAME_FLAG_DEBUG_KNIGHTS resets both the knights and the
    // armies log.
    for (const auto& log : kLogs)
    {
        if (!(gGame.m_uFlags & log.uBit))
            continue;
        // Mode "w+" creates the file or cuts it to zero length; closing it at once leaves it for
        // later writers.
        if (FILE* pFile = cFileSystem::Open(log.pFile, "w+"))
            std::fclose(pFile);
    }
}

// Tears the running game down to a state from which another can start. CleanupGame runs it, and
// loadgame runs it before reading a file and again when the read fails, so it must also cope with
// a partly built game; the optional systems are therefore checked for null.
void cGame::EndGame()
{
    // Paired with pauseApp(false) further down. An early return added in between would leave the
    // application paused.
    gGraphics.pauseApp(true);
    ResetBattleState();
    m_bTacticalBattleOpen = m_bBattleWatched = m_bBattleByte3 = 0;
    m_bScenarioParcelsPlaced = false;
    cUIMessageSystem::Get().Clear();
    GetChatDialogSystem().ClearAll();
    ClearGameMessages();
    // The server game's battles, ticks and winner, the resource level's trees
    // and buildings, and their client objects.
    GetServerGame().Reset();
    GetServerGame().GetResourceLevel().Reset();
    // The parcels go before the armies: a garrison parcel lets its garrison
    // army go, which must still be there.
    GetServerGame().GetResourceLevel().m_Parcels.Clear();
    // The fields go with the parcels and buildings they point at.
    if (g_pCultivationSystem)
        g_pCultivationSystem->Clear();
    if (g_pClientGame)
        g_pClientGame->RemoveAll();
    g_ParticleEmitterList.Clear();
    m_PlayerList.Clear();
    if (g_pAgreementSystem)
        g_pAgreementSystem->Clear();
    // The mercenaries and the ransom negotiations go with their game.
    cMercenarySystem::Reset();
    if (g_pServerResourceRansomSystem)
        g_pServerResourceRansomSystem->Clear();
    m_User.m_pPoliticalInterface->Reset();
    // The ships go before the armies they may carry.
    GetServerGame().GetResourceLevel().m_Ships.Clear();
    GetServerGame().GetResourceLevel().m_Armies.Clear();
    GetKnightList().DeleteAll();
    GetPoliticalRelationships().ResetAll();
    UnloadTriggerLibrary();
    // Just these bits are cleared. GAME_FLAG_GAME_LOADED survives, which loadgame needs because it
    // sets that bit before calling EndGame, and so do the debug bits read by OpenDebugLogs.
    m_uFlags &= ~(GAME_FLAG_GAME_START | GAME_FLAG_GAME_START_COMBAT | GAME_FLAG_GAME_START_KINGDOM |
                  GAME_FLAG_GAME_PAUSED | GAME_FLAG_KINGDOM_PAUSED | GAME_FLAG_BATTLE_ONLY);
    m_Clock.Reset();
    // Clearing the queues first means the wait covers just the work already under way. Both steps
    // come before FreeAllGrids, so no search is pending when the map grids go.
    if (g_pFindMove)
    {
        g_pFindMove->ClearQueues();
        g_pFindMove->WaitForPending();
    }
    m_MapList.SetCurrentMap(-1);
    m_MapList.FreeAllGrids();
    if (g_pDlgSys)
    {
        g_pDlgSys->CloseAll();
        g_pDlgSys->SetPaused(false);
    }
    // Written directly, since SetHelpMessageMode(false) would run ResumeGame; the pause bit and
    // the dialog system's pause are already cleared above.
    m_bHelpMessageMode = false;
    gGraphics.pauseApp(false);
    // Comes after CloseAll, so calls queued during the teardown are dropped too. A message meant
    // to outlive EndGame has to be queued after it returns.
    g_DialogCallQueue.Clear();
    // If GAME_WON stayed here, the next game's first battle between other players would skip the
    // bystander check in OnBattleOver and go straight to the end popup.
    m_iGameOverState = GAME_CONTINUE;
    m_PendingStart = {};  // a start still waiting for the players is dropped
    OpenDebugLogs();
    m_Mouse.m_bLeftDown = m_Mouse.m_bButtonDown = 0;
    // The next game may unlock a campaign's next scenario again.
    GetCampaignSystem().ClearUnlockDone();
    // The player options forget the scenario; the goals' time value comes
    // with the goal list.
    std::fill(std::begin(gGameInfo.m_Scenario), std::end(gGameInfo.m_Scenario), u'\0');
}

// Measures the milliseconds since the previous call; the first call gives 0 because there is no
// earlier time. The unsigned subtraction survives the timer's wrap: from 0xFFFFFFF0 to 0x10 gives
// 0x20, or 32 ms.
void cGame::ServiceTick()
{
    const uint32_t now = timeGetTime();
    m_uServiceMs = m_bServiced ? now - m_uLastService : 0;
    m_uLastService = now;
    m_bServiced = true;
}

// ----- script functions -------------------------------------------------------------------

namespace
{
// n setgameover: 1 won, 0 lost, anything else: the game goes on.
int32_t SF_setgameover(GSInterpreter* p)
{
    int32_t i = 0;
    // A missing or wrong operand is reported and the outcome stays unchanged.
    if (!p->PopInteger(i))
    {
        p->ReportError(u"setgameover - error");
        return 0;
    }
    // Sets the state without showing a popup or gathering scores; OnBattleOver does that when it
    // next runs.
    gGame.m_iGameOverState = i == 1 ? GAME_WON : i == 0 ? GAME_LOSE : GAME_CONTINUE;
    return 0;
}

// The script name is the spelling of the C++ constant, so renaming a constant here also renames it
// for the scripts.
#define GS_CONSTANT(name) {#name, static_cast<int32_t>(name)}

// Months count from zero, JAN 0 to DEC 11. The row with the null name must stay last, because
// GetGameConstantTable copies rows until it meets one.
const GSConstantEntry kShellConstants[] = {
    GS_CONSTANT(GAME_FLAG_GAME_START),
    GS_CONSTANT(GAME_FLAG_GAME_START_COMBAT),
    GS_CONSTANT(GAME_FLAG_GAME_START_KINGDOM),
    GS_CONSTANT(GAME_FLAG_GAME_PAUSED),
    GS_CONSTANT(GAME_FLAG_KINGDOM_PAUSED),
    GS_CONSTANT(GAME_FLAG_GAME_LOADED),
    GS_CONSTANT(GAME_FLAG_LOAD_SCENARIO_INFO_ONLY),
    GS_CONSTANT(GAME_FLAG_NO_AI),
    GS_CONSTANT(GAME_FLAG_DISPLAY_INFO),
    GS_CONSTANT(GAME_FLAG_OUTPUT_TIME),
    GS_CONSTANT(GAME_FLAG_PATHFINDING_TIME),
    GS_CONSTANT(GAME_FLAG_SPEED_STEP),
    GS_CONSTANT(GAME_FLAG_DEBUG_COLLISIONS),
    GS_CONSTANT(GAME_FLAG_DEBUG_COMBAT),
    GS_CONSTANT(GAME_FLAG_DEBUG_SPEED),
    GS_CONSTANT(GAME_CONTINUE),
    GS_CONSTANT(GAME_WON),
    GS_CONSTANT(GAME_LOSE),
    {"JAN", 0}, {"FEB", 1}, {"MAR", 2}, {"APR", 3}, {"MAY", 4}, {"JUN", 5},
    {"JUL", 6}, {"AUG", 7}, {"SEP", 8}, {"OCT", 9}, {"NOV", 10}, {"DEC", 11},
    GS_CONSTANT(CB_MOUSE_HELP),
    GS_CONSTANT(CB_UPDATE_TEXT),
    GS_CONSTANT(CB_DISPLAYING_DLG),
    GS_CONSTANT(CB_UNDOBUTTON),
    GS_CONSTANT(CB_UPDATE_DIALOG),
    GS_CONSTANT(CB_DIALOG_QUEUE_CHECK_FRONT),
    GS_CONSTANT(CB_GENERIC),
    GS_CONSTANT(CB_WIN_LOSE),
    GS_CONSTANT(CB_OPEN_COMBAT_DIALOG),
    GS_CONSTANT(CB_ENTER_SINGLE_PLAYER_SETUP),
    GS_CONSTANT(CB_CLEAR_CE_COMPONENT_LIST),
    GS_CONSTANT(CB_PURCHASE_MERCENARY),
    GS_CONSTANT(CB_ASSIGN_VASSAL),
    GS_CONSTANT(CB_REMOVE_VASSAL),
    GS_CONSTANT(CB_PLVERIFY_DECLAREWAR),
    GS_CONSTANT(CB_PLVERIFY_WARN),
    GS_CONSTANT(CB_PLVERIFY_OFFERPEACE),
    GS_CONSTANT(CB_PLVERIFY_OFFERALLIANCE),
    GS_CONSTANT(CB_PLVERIFY_REQUESTHELP),
    GS_CONSTANT(CB_PLVERIFY_INVITEATTACK),
    GS_CONSTANT(CB_CLOSE_PLI),
    GS_CONSTANT(CB_SCENARIOEDITOR_REMOVE_CONTAINER),
    GS_CONSTANT(CB_ENTER_MULTIPANEL),
    GS_CONSTANT(CB_OPEN_START_DLG),
    GS_CONSTANT(CB_QUICK_SAVE),
    GS_CONSTANT(CB_OPEN_PLLEVEL),
    GS_CONSTANT(CB_OPEN_WITHDRAW_SURRENDER),
    GS_CONSTANT(CB_PLVERIFY_BREAKALLIANCE),
    GS_CONSTANT(CB_OPEN_CASTLE_EDITOR),
    GS_CONSTANT(CB_EXIT_STANDALONE_CASTLE_EDITOR),
    GS_CONSTANT(CB_EXIT_DRASK3_CASTLE_EDITOR),
    GS_CONSTANT(CB_EXIT_MAP_EDITOR),
    GS_CONSTANT(CB_EXIT_SCENARIO_EDITOR),
    GS_CONSTANT(CB_EXIT_VASSAL_EDITOR),
    GS_CONSTANT(CB_LOAD_SAVE_GAME),
    GS_CONSTANT(CB_OK_DIALOG),
    GS_CONSTANT(CB_HOST_END_SESSION),
    GS_CONSTANT(CB_HOST_EXIT_TO_MAIN_MENU_WARNING_DIALOG),
    GS_CONSTANT(CB_CLIENT_EXIT_TO_MAIN_MENU_DIALOG),
    GS_CONSTANT(CB_NONHOST_EXIT_TO_MAIN_MENU_DIALOG),
    GS_CONSTANT(CB_BATTLE_EXIT_TO_MAIN_MENU_DIALOG),
    GS_CONSTANT(CB_IMMEDIATE_EXIT_TO_MAIN_MENU_DIALOG),
    GS_CONSTANT(CB_IMMEDIATE_BATTLE_EXIT_TO_MAIN_MENU_DIALOG),
    GS_CONSTANT(CB_CREATE_NEW_CASTLE),
    GS_CONSTANT(CB_DELETE_NOBLE),
    GS_CONSTANT(CB_DELETE_SAVEGAME),
    GS_CONSTANT(CB_HOST_EXIT_GAME_DIALOG),
    GS_CONSTANT(CB_CLIENT_EXIT_GAME_DIALOG),
    GS_CONSTANT(CB_EXIT_GAME_DIALOG),
    GS_CONSTANT(CB_WITHDRAW_DIALOG),
    GS_CONSTANT(CB_SURRENDER_DIALOG),
    GS_CONSTANT(CB_POST_BATTLE_CAPTURED),
    GS_CONSTANT(CB_POST_BATTLE_CAPTIVES),
    GS_CONSTANT(CB_RANSOM_CAPTOR_DIALOG),
    GS_CONSTANT(CB_RANSOM_CAPTIVE_DIALOG),
    GS_CONSTANT(CB_LAST_HUMAN_PLAYER),
    GS_CONSTANT(CB_OVERWRITE_SAVEGAME),
    GS_CONSTANT(CB_OVERWRITE_CASTLE),
    GS_CONSTANT(CB_CASTLE_SAVEBEFORELOAD),
    GS_CONSTANT(CB_CASTLE_SAVEBEFOREEXITSTANDALONE),
    GS_CONSTANT(CB_CASTLE_SAVEBEFOREEXITQARV3),
    GS_CONSTANT(CB_LOAD_CASTLE),
    GS_CONSTANT(CB_DELETE_GS_PROFILE),
    GS_CONSTANT(CB_OPEN_RL_WITHDRAW_SURRENDER),
    GS_CONSTANT(CB_OPEN_REPLACE_RETAINER),
    GS_CONSTANT(CB_OPEN_KICK_PLAYER_DIALOG),
    GS_CONSTANT(CB_OPEN_SEND_MESSAGE),
    GS_CONSTANT(CB_OPEN_SEND_MESSAGE_TO_BUDDY),
    GS_CONSTANT(CB_ADD_TO_FRIEND_LIST),
    GS_CONSTANT(CB_REMOVE_FROM_FRIEND_LIST),
    GS_CONSTANT(CB_REC_BUDDY_REQ),
    GS_CONSTANT(CB_LOAD_GAME),
    GS_CONSTANT(CB_INVITE_PLAYER),
    GS_CONSTANT(CB_LOADING_ERROR_MISSING_CASTLE),
    {nullptr, 0},
};
#undef GS_CONSTANT
}

namespace
{
// exitgame: the main window is asked to close; the main loop then ends.
int32_t SF_exitgame(GSInterpreter*)
{
    OutputDebugStringA("calls gGame.exitGame() in SF_exitgame \n");
    gGame.exitGame();
    return 0;
}
}

// The null row ends the table; a row placed after it would not be joined into the game's operator
// table.
const GSOperatorEntry g_GameObjectFunctions[] = {
    {"setgameover", SF_setgameover},
    {"exitgame", SF_exitgame},
    {nullptr, nullptr},
};

// Gives other files access to the table, which is local to this one.
const GSConstantEntry* GetShellConstants()
{
    return kShellConstants;
}
