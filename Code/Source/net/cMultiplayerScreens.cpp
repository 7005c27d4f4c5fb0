// The screens both multiplayer front ends share: the multiplayer start, the
// game options and the staging room, the title room's game information, and
// the script operators their buttons call.
#include <algorithm>
#include <iterator>
#include <string>

#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "net/cGamespyInterface.h"
#include "net/cLanInterface.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/FrontEndItems.h"
#include "shell/GameInfo.h"
#include "shell/NobleProfiles.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

// Drives the multiplayer dialogs from the game description in m_pGameInfo and supplies the script
// operators that their buttons call. StartInterface chooses the front end and stores it in
// g_pMultiplayerInterface; while that pointer is null, the operators skip whatever they would do
// to a front end. An operator that changes a field writes the description first and then redraws
// the items that show it. A host goes from the title room to the game options, then CreateGame,
// the staging room and player setup, while a joiner reaches the staging room through OnJoinAnswer.
// The flag below is set when the host presses go, and OpenStagingRoom clears it.
bool g_bHostGoPressed = false;

namespace
{
const char16_t* const kSharedTitleRoom = u"Gamespy_Title_Room";
const char16_t* const kSharedSetupGame = u"Multiplayer_Setup_Game";
const char16_t* const kSharedStagingRoom = u"Multiplayer_Staging_Room";
const char16_t* const kSharedStagingPlayers = u"Multiplayer_Staging_Room_Players";
const char16_t* const kSharedReadyGo = u"Multiplayer_Staging_Room_Ready_Go_Button";
const char16_t* const kSharedPlayerSetup = u"Multiplayer_Player_Setup_Dlg";

// The cast gives null both for a missing item and for one that is not a button, so callers need a
// single test.
DlgButton* FindSharedButton(const char16_t* pName) { return dynamic_cast<DlgButton*>(FindFrontEndItem(pName)); }

// A button enabled in its normal state, disabled in state 3 (and dimmed);
// left alone when it already is as wanted.
void SetSharedButtonEnabled(const char16_t* pName, bool bEnable)
{
    DlgButton* pButton = FindSharedButton(pName);
    // Every state except disabled counts as enabled. A depressed button asked to be enabled is
    // therefore left depressed, and repeated calls do not knock it back to normal.
    if (!pButton || (pButton->GetState() != DLG_BTN_STATE_DISABLED) == bEnable)
        return;
    pButton->SetState(bEnable ? DLG_BTN_STATE_NORMAL : DLG_BTN_STATE_DISABLED, false);
    pButton->SetOpacity(bEnable ? 100 : 50);
}

void SetSharedButtonState(const char16_t* pName, int32_t iState)
{
    if (DlgButton* pButton = FindSharedButton(pName))
        pButton->SetState(iState, false);
}

void SetSharedItemFlag(const char16_t* pName, uint32_t flag, bool bOn)
{
    if (DlgItem* pItem = FindFrontEndItem(pName))
        pItem->SetFlag(flag, bOn);
}

// A Yes/No pair: both buttons manual, the Yes one depressed when the flag is on.
void ShowYesNoPair(const char16_t* pYes, const char16_t* pNo, bool bOn)
{
    SetSharedItemFlag(pYes, DLG_STATUS_MANUAL, true);
    SetSharedItemFlag(pNo, DLG_STATUS_MANUAL, true);
    // The two states are exact opposites, so one button of the pair shows depressed whichever way
    // the flag stands.
    SetSharedButtonState(pYes, bOn ? DLG_BTN_STATE_DEPRESSED : DLG_BTN_STATE_NORMAL);
    SetSharedButtonState(pNo, bOn ? DLG_BTN_STATE_NORMAL : DLG_BTN_STATE_DEPRESSED);
}

// The scenario's display name: its name text, else its name.
std::u16string MpScenarioDisplayName(const char16_t* pScenario)
{
    // Without a scenario the result is empty, which blanks the item that shows it and spares the
    // text database a lookup with no name.
    if (!pScenario || !*pScenario)
        return {};
    if (const char16_t* pText = GetScenarioTextDB().GetText(pScenario, eScenarioText_KeyName, false))
        return pText;
    // A scenario without a name text still shows under its raw name instead of as a blank.
    return pScenario;
}

// This only raises a flag on the noble list and draws nothing itself, so marking twice is the same
// as marking once.
void MarkMpNobleDisplay() { gNobleList.m_bPreviewRefresh = 1; }

void ShowMpNumAllowed(const MultiplayerGameInfo& info)
{
    // The text comes straight from m_iMaxPlayers, so a caller that resets or steps the limit must
    // do so before calling this.
    SetFrontEndItemText(u"Multiplayer_Setup_Game_Num_Allowed", WFormat(u"%d", info.m_iMaxPlayers).c_str(), false);
}

void ShowMpMessageBox(const char16_t* pKey)
{
    // A null key means there is nothing to report, and no box is queued.
    if (pKey)
        QueueMessageBoxCall(pKey, true, false, nullptr, false);
}

// The ready button's text by the local ready flag.
void ShowMpReadyText(bool bReady)
{
    // The text offers the state the next click would bring, not the present one: a ready player
    // reads the "not ready" question.
    SetFrontEndItemText(kSharedReadyGo, bReady ? u"T_Not_Ready_Question" : u"T_Ready_Question", true);
}
}  // namespace

// ---------------------------------------------------------------------------
// the multiplayer start and the game options

void cMultiplayerInterface::OpenMultiplayerStart()
{
    // Without a noble the editor opens instead and the start dialog stays closed, so the player
    // has to come back here afterwards.
    if (gNobleList.GetCount() == 0)
    {
        gNobleList.OpenEditor(true);
        return;
    }
    // Row 0 exists because the count was just found not to be zero.
    gNobleList.SetCurrentRow(0);
    if (!IsDialogOpen(u"Multiplayer_Start_Dlg"))
        OpenGameDialog(u"Multiplayer_Start_Dlg");
}

void cMultiplayerInterface::ShowGameOptionItems(bool bShow)
{
    // OpenGameOptions shows these items for game types -1 and 1 and hides them for 0. An item that
    // belongs to the conquest options only must be added to this list, or it stays visible in a
    // battle setup.
    for (const char16_t* pName :
         {u"Multiplayer_Setup_Game_Options", u"Multiplayer_Setup_Game_Num_Allowed", u"Multiplayer_Setup_Game_Num_Allowed_Up",
          u"Multiplayer_Setup_Game_Num_Allowed_Down", u"Multiplayer_Setup_Game_Num_AI_Title",
          u"Multiplayer_Setup_Game_Custom_Castles_Yes", u"Multiplayer_Setup_Game_Custom_Castles",
          u"Multiplayer_Setup_Game_Custom_Castles_Title", u"Multiplayer_Setup_Game_NoTitle",
          u"Multiplayer_Setup_Game_NoTitle1"})
        ShowFrontEndItem(pName, bShow);
}

void cMultiplayerInterface::UpdateCustomCastlesButtons()
{
    // The item without the _Yes ending is the No button of the pair; the lock-teams pair is named
    // the same way.
    ShowYesNoPair(u"Multiplayer_Setup_Game_Custom_Castles_Yes", u"Multiplayer_Setup_Game_Custom_Castles",
              m_pGameInfo->m_bCustomCastles != 0);
}

void cMultiplayerInterface::UpdateLockTeamsButtons()
{
    ShowYesNoPair(u"Multiplayer_Setup_Game_Lock_Teams_Yes", u"Multiplayer_Setup_Game_Lock_Teams", m_pGameInfo->m_bLockTeams != 0);
}

void cMultiplayerInterface::OpenGameOptions()
{
    // The password title and field follow the front end's answer together, so a front end without
    // passwords shows neither.
    const bool bPassword = UsesGamePassword();
    ShowFrontEndItem(u"Multiplayer_Setup_Game_Password_Title", bPassword);
    ShowFrontEndItem(u"Multiplayer_Setup_Game_Password", bPassword);
    // Emptied at each opening, so the password of an earlier game does not carry over to the next
    // one. The game name is kept and shown again below.
    m_pGameInfo->m_szPassword[0] = 0;
    FrontEndList games(GetGameListName());
    // A negative row means that nothing is selected, and then there is nothing to clear.
    if (games.Selected() >= 0)
        games.ClearSelection();
    CloseGameDialog(kSharedTitleRoom);
    if (!IsDialogOpen(kSharedSetupGame))
        OpenGameDialog(kSharedSetupGame);
    SetFrontEndItemText(u"Multiplayer_Setup_Game_Name", m_pGameInfo->m_szGameName, false);
    // The limit is reset before it is shown, because ShowMpNumAllowed reads it from the
    // description.
    ResetMaxPlayers();
    ShowMpNumAllowed(*m_pGameInfo);
    // Custom castles start as No at each opening; the flag is written before the buttons are drawn
    // from it.
    m_pGameInfo->m_bCustomCastles = 0;
    UpdateCustomCastlesButtons();
    const char16_t* const kBattle = u"Multiplayer_Setup_Game_Battle";
    const char16_t* const kConquest = u"Multiplayer_Setup_Game_Conquest";
    // The button clicked runs its action (which fills the scenario list), then shows depressed.
    const auto click = [](const char16_t* pName) {
        // The button gets the same release event that a mouse click ends with, so the script
        // action runs just as it would for the player. The depressed state is set afterwards and
        // so holds over whatever state the event left.
        if (DlgItem* pItem = FindFrontEndItem(pName))
            pItem->FireEvent(DLG_MOUSE_LBUTTONUP);
        SetSharedButtonState(pName, DLG_BTN_STATE_DEPRESSED);
    };
    // Type -1 leaves the choice open with conquest preselected, 1 fixes conquest and 0 fixes
    // battle. For any other value the buttons and option items stay as they were.
    switch (m_iGameType)
    {
    case -1:
        // Cleared first, since an earlier opening with type 1 or 0 sets this flag on both buttons.
        SetSharedItemFlag(kBattle, DLG_FLAG_UNSELECTABLE, false);
        SetSharedItemFlag(kConquest, DLG_FLAG_UNSELECTABLE, false);
        click(kConquest);
        SetSharedButtonState(kBattle, DLG_BTN_STATE_NORMAL);
        ShowGameOptionItems(true);
        break;
    case 1:
        click(kConquest);
        // Both buttons are locked, the chosen one too, so the player can neither switch the type
        // nor fire the action again.
        SetSharedItemFlag(kBattle, DLG_FLAG_UNSELECTABLE, true);
        SetSharedItemFlag(kConquest, DLG_FLAG_UNSELECTABLE, true);
        SetSharedButtonState(kBattle, DLG_BTN_STATE_NORMAL);
        ShowGameOptionItems(true);
        break;
    case 0:
        click(kBattle);
        SetSharedItemFlag(kBattle, DLG_FLAG_UNSELECTABLE, true);
        SetSharedItemFlag(kConquest, DLG_FLAG_UNSELECTABLE, true);
        SetSharedButtonState(kConquest, DLG_BTN_STATE_NORMAL);
        // A battle hides the whole option list, including the allowed player count that was filled
        // in above.
        ShowGameOptionItems(false);
        break;
    default:
        break;
    }
}

void cMultiplayerInterface::CloseGameOptions()
{
    // Both panels are closed whichever type was chosen, so nothing here has to remember which one
    // was open.
    CloseGameDialog(kSharedSetupGame);
    CloseGameDialog(u"Multiplayer_setup_game_CampaignPanel");
    CloseGameDialog(u"Multiplayer_setup_game_BattlePanel");
}

void cMultiplayerInterface::OnCloseGameOptions()
{
    // The typed texts are checked whole: a password longer than its field
    // would otherwise pass cut to 23 characters.
    const char16_t* pName = FrontEndItemText(u"Multiplayer_Setup_Game_Name");
    // A null text means the item has none to give; the stored value is then checked in its place.
    const char16_t* pPassword = FrontEndItemText(u"Multiplayer_Setup_Game_Password");
    // A non-null answer is the key of the refusal message. The dialogs stay open in that case, so
    // the player can correct the entry and try again.
    if (const char16_t* pKey = CheckGameOptions(pName ? pName : m_pGameInfo->m_szGameName,
                                                pPassword ? pPassword : m_pGameInfo->m_szPassword))
    {
        ShowMpMessageBox(pKey);
        return;
    }
    CloseGameOptions();
    CreateGame();
    // This has an effect only if the staging room is open by now; otherwise FillStagingRoom
    // returns at once.
    FillStagingRoom();
}

// ---------------------------------------------------------------------------
// the staging room

void cMultiplayerInterface::OpenStagingRoom()
{
    // The dialog has to be open before FillStagingRoom runs, because that method does nothing
    // while it is closed.
    if (!IsDialogOpen(kSharedStagingRoom))
        OpenGameDialog(kSharedStagingRoom);
    // Cleared for the new room; left set, it would make UpdateGoButton keep the go button
    // disabled.
    g_bHostGoPressed = false;
    ClearChat();
    FillStagingRoom();
    MarkMpNobleDisplay();
}

void cMultiplayerInterface::CloseStagingRoom() { CloseGameDialog(kSharedStagingRoom); }

void cMultiplayerInterface::FillStagingRoom()
{
    // This test lets callers refresh the room without knowing whether it is on screen.
    if (!IsDialogOpen(kSharedStagingRoom))
        return;
    const MultiplayerGameInfo& info = *m_pGameInfo;
    SetFrontEndItemText(u"Multiplayer_Staging_Room_Name", info.m_szGameName, false);
    SetFrontEndItemText(u"Multiplayer_Staging_Room_ScenarioName", MpScenarioDisplayName(info.m_szScenario).c_str(), false);
    // Despite its name, this item shows the allowed number of players, not a count of computer
    // players.
    SetFrontEndItemText(u"Multiplayer_Staging_Room_Num_AI", WFormat(u"%d", info.m_iMaxPlayers).c_str(), false);
    SetFrontEndItemText(u"Multiplayer_Staging_Room_Custom_Castles", info.m_bCustomCastles ? u"T_Yes" : u"T_No", true);
}

void cMultiplayerInterface::FillStagingPlayers()
{
    // Rebuilds the whole list from the session's slots. The selection is carried over by name,
    // because row numbers shift when a player leaves.
    FrontEndList list(kSharedStagingPlayers);
    if (!list.Exists())
        return;
    const int32_t selected = list.Selected();
    const char16_t* pSelected = selected >= 0 ? list.Text(selected) : nullptr;
    // Copied into a string before Clear, since the pointer was obtained from a row that is about
    // to go.
    const std::u16string remembered = pSelected ? pSelected : u"";
    list.Clear();
    const cNetSession& session = gGame.m_NetSession;
    int32_t keep = -1;
    for (int32_t i = 0; i < cNetSession::kPlayerSlots; ++i)
    {
        const NetPlayerSlot& slot = session.m_aSlots[i];
        // Unnamed slots get no row, so row and slot numbers can differ: with only slots 0 and 2
        // named, two rows are added. The slot number is passed along with each row for that
        // reason.
        if (!slot.HasName())
            continue;
        const int32_t row = list.Add(slot.GetName(), i);
        const char16_t* pKey = slot.m_bReady ? u"T_Ready" : u"T_Not_Ready";
        const char16_t* pText = DlgSys::GetTokenText(pKey);
        // If the token has no text, the key itself is shown, so the column is never left empty for
        // want of a translation.
        list.SetColumnText(row, 1, pText ? pText : pKey);
        // An empty remembered name means nothing was selected. A player who has left or been
        // renamed matches no row, and the list then stays unselected.
        if (!remembered.empty() && remembered == slot.GetName())
            keep = row;
    }
    if (keep >= 0)
        list.Select(keep);
}

void cMultiplayerInterface::OnReadyStartButton()
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pMessages)
        return;
    // The same button serves both sides: for the host it starts the game and cannot be taken back,
    // for a client it switches readiness on and off.
    if (IsHost())
    {
        // UpdateGoButton reads this and disables the button, which keeps the host from starting
        // twice.
        g_bHostGoPressed = true;
        if (gGame.m_NetSession.m_iConnectionCount >= 1)
        {
            // Listening stops before the clients are sent on, so no newcomer arrives in a room the
            // others are leaving. With no client connected both steps are skipped and the host
            // goes to player setup alone.
            pMessages->StopListening();
            pMessages->AdvanceAllToPlayerSetup();
        }
        OpenPlayerSetup(true);
        return;
    }
    // The flag is flipped first, so the button text and the message to the host both carry the new
    // value.
    SetReady(!m_bReady);
    ShowMpReadyText(m_bReady);
    pMessages->SetLocalPlayerReady(m_bReady);
}

void cMultiplayerInterface::UpdateGoButton()
{
    // The staging room is tested first, so MPS_Go is left alone while that room is still open. Go
    // needs both that the host has not pressed it yet and that CanStartGame agrees.
    if (IsDialogOpen(kSharedStagingRoom))
        SetSharedButtonEnabled(kSharedReadyGo, !g_bHostGoPressed && CanStartGame(gGame.m_NetSession));
    else if (IsDialogOpen(kSharedPlayerSetup))
        SetSharedButtonEnabled(u"MPS_Go", AllPlayersPlaced());
}

// A null session stands for the game's own. The argument is true only for a host with player setup
// open; losing the last client then leads RemoveDeadConnections to ask for the setup to be left or
// the game to go on alone.
void cMultiplayerInterface::ProcessSession(cNetSession* pSession)
{
    (pSession ? *pSession : gGame.m_NetSession).ReceiveAll(IsDialogOpen(kSharedPlayerSetup) && IsHost());
}

void cMultiplayerInterface::OnJoinAnswer(uint16_t reason)
{
    // The answer is recorded even when the title room is closed and no screen is to change.
    m_uJoinAnswer = reason;
    m_bJoinAnswered = true;
    if (!IsDialogOpen(kSharedTitleRoom))
        return;
    // A null key means the host accepted; any other result is the message to show, and the staging
    // room is not opened.
    if (const char16_t* pRefusal = CheckJoinRefusal(reason))
    {
        ShowMpMessageBox(pRefusal);
        // Left on the next frame: the message system that reports the answer
        // is the one that leaving replaces.
        m_bLeavePending = true;
        return;
    }
    HideTitleRoom();
    OpenStagingRoom();
    // For a joiner this is the ready switch and not the go button, so it can be pressed at once.
    SetSharedButtonEnabled(kSharedReadyGo, true);
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->SetLocalPlayerName(GetPlayerName());
    ShowMpReadyText(m_bReady);
}

// ---------------------------------------------------------------------------
// the title room

void cMultiplayerInterface::ShowGameInfo(const MultiplayerGameInfo* info)
{
    // Null stands for no game selected: the join button is disabled and the four texts are
    // emptied, so nothing of the former selection remains.
    if (info)
    {
        SetSharedButtonEnabled(u"Gamespy_Title_Room_Join", true);
        SetFrontEndItemText(u"Gamespy_Title_Room_Game_Name", info->m_szGameName, false);
        SetFrontEndItemText(u"Gamespy_Title_Room_Host_Name", info->m_szCreatorName, false);
        SetFrontEndItemText(u"Gamespy_Title_Room_Map_Name", MpScenarioDisplayName(info->m_szScenario).c_str(), false);
        // Though named after the staging room, this item is filled here along with the title
        // room's own.
        SetFrontEndItemText(u"Multiplayer_Staging_Room_Custom_Castles1", info->m_bCustomCastles ? u"T_Yes" : u"T_No", true);
        return;
    }
    SetSharedButtonEnabled(u"Gamespy_Title_Room_Join", false);
    for (const char16_t* pName : {u"Gamespy_Title_Room_Game_Name", u"Gamespy_Title_Room_Host_Name",
                                  u"Gamespy_Title_Room_Map_Name", u"Multiplayer_Staging_Room_Custom_Castles1"})
        SetFrontEndItemText(pName, u"", false);
}

void cMultiplayerInterface::ShowTitleRoomItems(bool bShow)
{
    // The join button and the game information are not in this list and keep their visibility.
    for (const char16_t* pName : {u"Gamespy_Title_Room_Logo", u"Gamespy_Title_Room_Chat_Title", u"Gamespy_Title_Room_Chat",
                                  u"Gamespy_Title_Room_Enter_Chat", u"Gamespy_Title_Room_Players",
                                  u"Gamespy_Title_Room_FriendsList", u"Gamespy_Title_Room_Refresh"})
        ShowFrontEndItem(pName, bShow);
}

void cMultiplayerInterface::CopyGameInfo(const MultiplayerGameInfo* source)
{
    // Fields are copied one by one, and m_szPlayerName is left out on purpose of the copy's users:
    // the description keeps the local player's own name while taking over another machine's game.
    MultiplayerGameInfo& info = *m_pGameInfo;
    if (!source)
    {
        // A null source drops the scenario only; the other fields keep their values. The noble
        // display is marked just when there was a scenario to drop, so calling again with null
        // asks for no further refresh.
        if (info.m_szScenario[0])
            MarkMpNobleDisplay();
        info.m_szScenario[0] = 0;
        return;
    }
    CopyGameInfoText(info.m_szGameName, source->m_szGameName);
    CopyGameInfoText(info.m_szPassword, source->m_szPassword);
    CopyGameInfoText(info.m_szCreatorName, source->m_szCreatorName);
    CopyGameInfoText(info.m_szScenario, source->m_szScenario);
    info.m_iScenarioMaxPlayers = source->m_iScenarioMaxPlayers;
    info.m_iGameSpeed = source->m_iGameSpeed;
    info.m_iMaxPlayers = source->m_iMaxPlayers;
    info.m_iNumPlayers = source->m_iNumPlayers;
    info.m_bCustomCastles = source->m_bCustomCastles;
    info.m_bLockTeams = source->m_bLockTeams;
    info.m_iStartingResources = source->m_iStartingResources;
    info.m_tLastSeen = source->m_tLastSeen;
    info.m_iGameVersion = source->m_iGameVersion;
}

// ---------------------------------------------------------------------------
// script operators

void StartInterface(int32_t n)
{
    // Only -1 selects the Gamespy front end; every other number gives the local-network one. The
    // cast gives both branches of the conditional a common pointer type.
    cMultiplayerInterface* pFrontEnd = n == -1 ? static_cast<cMultiplayerInterface*>(&GetGamespyInterface())
                                               : &GetLanInterface();
    // Set before Start, so that anything Start triggers already finds the new front end here.
    g_pMultiplayerInterface = pFrontEnd;
    pFrontEnd->Start();
}

void StopInterface()
{
    // The pointer is not cleared here, so operators called later may still reach the stopped front
    // end.
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->Stop();
}

namespace
{
// The operators that act on the front end in use; without one they do nothing.
template <void (cMultiplayerInterface::*Operation)()>
int32_t OnMpFrontEnd(GSInterpreter*)
{
    // The operation is a template argument, so each method yields a plain function of the form the
    // operator table needs.
    if (g_pMultiplayerInterface)
        (g_pMultiplayerInterface->*Operation)();
    return 0;
}

// The text of the named item (its edited text) into a field of the game description.
template <size_t N>
int32_t TakeMpItemText(GSInterpreter* p, char16_t (MultiplayerGameInfo::*field)[N])
{
    // The name is popped before the front end is tested, so the script's argument leaves the stack
    // in either case.
    const char16_t* pName = p->PopString();
    if (!pName || !g_pMultiplayerInterface)
        return 0;
    const char16_t* pText = FrontEndItemText(pName);
    // An item without text empties the field rather than leaving the old value in it.
    CopyGameInfoText(g_pMultiplayerInterface->m_pGameInfo->*field, pText ? pText : u"");
    return 0;
}

int32_t SF_StartInterface(GSInterpreter* p)
{
    int32_t n;
    // When no integer can be popped, n holds no value and must not be used.
    if (p->PopInteger(n))
        StartInterface(n);
    return 0;
}

int32_t SF_StopInterface(GSInterpreter*)
{
    StopInterface();
    return 0;
}

int32_t SF_openmultiplayerdialog(GSInterpreter*)
{
    // The start screen comes before a front end is chosen: the local-network
    // one (always there) opens it.
    GetLanInterface().OpenMultiplayerStart();
    return 0;
}

int32_t SF_OnSelectServer(GSInterpreter*)
{
    // Marked before the front end is tested, so the refresh is asked for even without one.
    MarkMpNobleDisplay();
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->SelectServer();
    return 0;
}

int32_t SF_OnCancelGameOptions(GSInterpreter*)
{
    if (g_pMultiplayerInterface)
    {
        // Cancelling does not undo what the other operators wrote into the description. The next
        // OpenGameOptions resets the password, the castles flag and the player limit, but not the
        // game name.
        g_pMultiplayerInterface->ShowTitleRoom();
        g_pMultiplayerInterface->CloseGameOptions();
    }
    return 0;
}

int32_t SF_OnSetGameName(GSInterpreter* p) { return TakeMpItemText(p, &MultiplayerGameInfo::m_szGameName); }
int32_t SF_OnSetPassword(GSInterpreter* p) { return TakeMpItemText(p, &MultiplayerGameInfo::m_szPassword); }

int32_t SF_OnSetLANUsername(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (!pName || !g_pMultiplayerInterface)
        return 0;
    const char16_t* pText = FrontEndItemText(pName);
    // The name goes to two places: the description for the present front end, and the game
    // information from which SF_EnterRememberedLANGameName fills the edit box.
    CopyGameInfoText(g_pMultiplayerInterface->m_pGameInfo->m_szPlayerName, pText ? pText : u"");
    CopyGameInfoText(gGameInfo.m_LanGameName, pText ? pText : u"");
    return 0;
}

int32_t SF_OnSelectScenario(GSInterpreter*)
{
    FrontEndList list(u"Multiplayer_Setup_Game_Scenarios");
    const int32_t row = list.Selected();
    // With no row selected the scenario chosen before stays in force.
    if (row < 0 || !g_pMultiplayerInterface)
        return 0;
    MultiplayerGameInfo& info = *g_pMultiplayerInterface->m_pGameInfo;
    const char16_t* pText = list.Text(row);
    CopyGameInfoText(info.m_szScenario, pText ? pText : u"");
    const char16_t* pColumn = list.ColumnText(row, 1);
    // The scenario's player count is read from the number at the start of the second column, so
    // that column's text must begin with it. A missing column gives 0.
    info.m_iScenarioMaxPlayers = pColumn ? LeadingInteger(pColumn) : 0;
    // The order matters: the scenario's count is stored, then the limit is reset, then the new
    // limit is shown.
    g_pMultiplayerInterface->ResetMaxPlayers();
    ShowMpNumAllowed(info);
    return 0;
}

template <int32_t MultiplayerGameInfo::*Field>
int32_t TakeMpSelectedRow(GSInterpreter*, const char16_t* pList)
{
    const int32_t row = FrontEndList(pList).Selected();
    // The row number itself is the stored value, so the third row stores 2. Reordering the entries
    // of the speed or resources list therefore changes what a choice means.
    if (row >= 0 && g_pMultiplayerInterface)
        g_pMultiplayerInterface->m_pGameInfo->*Field = row;
    return 0;
}

int32_t SF_OnSelectGameSpeed(GSInterpreter* p)
{
    return TakeMpSelectedRow<&MultiplayerGameInfo::m_iGameSpeed>(p, u"Multiplayer_Setup_Game_Speed");
}

int32_t SF_OnSelectStartingResources(GSInterpreter* p)
{
    return TakeMpSelectedRow<&MultiplayerGameInfo::m_iStartingResources>(p, u"Multiplayer_Setup_Game_Resources");
}

// One more or one less allowed player, shown.
template <void (cMultiplayerInterface::*Step)()>
int32_t SF_StepNumAllowedPlayers(GSInterpreter*)
{
    // The step method has to keep the count within its limits; nothing is checked here, and the
    // display only follows the result.
    if (g_pMultiplayerInterface)
    {
        (g_pMultiplayerInterface->*Step)();
        ShowMpNumAllowed(*g_pMultiplayerInterface->m_pGameInfo);
    }
    return 0;
}

// A Yes/No flag of the game set, its buttons shown as it is.
template <uint8_t MultiplayerGameInfo::*Flag, void (cMultiplayerInterface::*Show)()>
int32_t SF_SetGameFlag(GSInterpreter* p)
{
    int32_t b;
    // The integer is popped first, so it leaves the stack even without a front end. Any value but
    // zero is stored as 1, for example 5 becomes 1.
    if (p->PopInteger(b) && g_pMultiplayerInterface)
    {
        g_pMultiplayerInterface->m_pGameInfo->*Flag = b != 0;
        (g_pMultiplayerInterface->*Show)();
    }
    return 0;
}

int32_t SF_GetMultiplayerScenarioName(GSInterpreter* p)
{
    // A string is pushed in either case, because the calling script takes one from the stack.
    p->PushString(g_pMultiplayerInterface ? g_pMultiplayerInterface->GetScenarioName() : u"");
    return 0;
}

int32_t SF_EnterRememberedLANGameName(GSInterpreter*)
{
    // Loaded first, so that the edit box and the description both receive the name as it was
    // stored.
    gGameInfo.load();
    SetFrontEndItemText(u"Lan_PlayerName_Editbox", gGameInfo.m_LanGameName, false);
    if (g_pMultiplayerInterface)
        CopyGameInfoText(g_pMultiplayerInterface->m_pGameInfo->m_szPlayerName, gGameInfo.m_LanGameName);
    return 0;
}

// The network settings: the game's TCP port, the discovery port and the
// address the announcements go to.
int32_t SF_SetNetworkPort(GSInterpreter* p, uint16_t NetSettings::*field)
{
    int32_t port;
    // The range is checked before the cast to 16 bits: 70000 would otherwise turn into port 4464.
    // A value out of range leaves the former port in force.
    if (p->PopInteger(port) && port > 0 && port <= 65535)
        gGame.m_NetSession.m_Settings.*field = uint16_t(port);
    return 0;
}

// The port is read when a socket is opened, so a change does not move a connection that already
// exists.
int32_t SF_SetNetworkGamePort(GSInterpreter* p) { return SF_SetNetworkPort(p, &NetSettings::m_uGamePort); }
int32_t SF_SetNetworkDiscoveryPort(GSInterpreter* p) { return SF_SetNetworkPort(p, &NetSettings::m_uDiscoveryPort); }

int32_t SF_SetNetworkDiscoveryAddress(GSInterpreter* p)
{
    const char16_t* pText = p->PopString();
    if (!pText)
        return 0;
    const std::string address = U16ToUtf8(pText);
    char (&target)[16] = gGame.m_NetSession.m_Settings.m_szDiscoveryTarget;
    // The field has 16 bytes, which fits the longest dotted IPv4 address of 15 characters and its
    // terminator. A longer text is ignored whole rather than cut.
    if (address.size() < sizeof target)
    {
        // Zeroed first because std::string::copy writes no terminator; the zeros after the copied
        // characters serve as one.
        std::fill(std::begin(target), std::end(target), '\0');
        address.copy(target, address.size());
    }
    return 0;
}

int32_t SF_OnAcceptLANPlayerName(GSInterpreter*)
{
    // The cast is null without a front end and also when the Gamespy one is in use, so the call
    // reaches the local-network front end only.
    if (auto* pLan = dynamic_cast<cLanInterface*>(g_pMultiplayerInterface))
        pLan->OnAcceptLANPlayerName();
    return 0;
}
}  // namespace

// Ties the names used in scripts to their functions. The null pair marks the end of the table, so
// new entries must go before it.
const GSOperatorEntry g_MultiplayerInterfaceFunctions[] = {
    {"StartInterface", SF_StartInterface},
    {"StopInterface", SF_StopInterface},
    {"openmultiplayerdialog", SF_openmultiplayerdialog},
    {"OnCreateGame", OnMpFrontEnd<&cMultiplayerInterface::CreateGame>},
    {"OnJoinGame", OnMpFrontEnd<&cMultiplayerInterface::JoinGame>},
    {"OnLeaveStagingRoom", OnMpFrontEnd<&cMultiplayerInterface::LeaveStagingRoom>},
    {"OnLeaveGameSetupRoom", OnMpFrontEnd<&cMultiplayerInterface::LeaveGameSetupRoom>},
    {"OnOpenTitleRoom", OnMpFrontEnd<&cMultiplayerInterface::OpenTitleRoom>},
    {"OnCloseTitleRoom", OnMpFrontEnd<&cMultiplayerInterface::CloseTitleRoom>},
    {"OnSelectServer", SF_OnSelectServer},
    {"OnOpenGameOptions", OnMpFrontEnd<&cMultiplayerInterface::OpenGameOptions>},
    {"OnCloseGameOptions", OnMpFrontEnd<&cMultiplayerInterface::OnCloseGameOptions>},
    {"OnCancelGameOptions", SF_OnCancelGameOptions},
    {"OnSetGameName", SF_OnSetGameName},
    {"OnSetPassword", SF_OnSetPassword},
    {"OnSetLANUsername", SF_OnSetLANUsername},
    {"OnSelectScenario", SF_OnSelectScenario},
    {"OnSelectGameSpeed", SF_OnSelectGameSpeed},
    {"OnSelectStartingResources", SF_OnSelectStartingResources},
    {"OnIncNumAllowedPlayers", SF_StepNumAllowedPlayers<&cMultiplayerInterface::IncNumAllowedPlayers>},
    {"OnDecNumAllowedPlayers", SF_StepNumAllowedPlayers<&cMultiplayerInterface::DecNumAllowedPlayers>},
    {"OnSetCustomCastles", SF_SetGameFlag<&MultiplayerGameInfo::m_bCustomCastles, &cMultiplayerInterface::UpdateCustomCastlesButtons>},
    {"OnSetLockTeams", SF_SetGameFlag<&MultiplayerGameInfo::m_bLockTeams, &cMultiplayerInterface::UpdateLockTeamsButtons>},
    {"GetMultiplayerScenarioName", SF_GetMultiplayerScenarioName},
    {"EnterRememberedLANGameName", SF_EnterRememberedLANGameName},
    {"OnReady_StartButton", OnMpFrontEnd<&cMultiplayerInterface::OnReadyStartButton>},
    {"OnAcceptLANPlayerName", SF_OnAcceptLANPlayerName},
    {"SetNetworkGamePort", SF_SetNetworkGamePort},
    {"SetNetworkDiscoveryPort", SF_SetNetworkDiscoveryPort},
    {"SetNetworkDiscoveryAddress", SF_SetNetworkDiscoveryAddress},
    {nullptr, nullptr},
};
