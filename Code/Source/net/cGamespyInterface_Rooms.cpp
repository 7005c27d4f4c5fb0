// The online front end's rooms: the group-room choice, the title room with
// its game list, hosting, joining by the host's address, leaving, chat, the
// per-frame service and the start from the command line.
#include <cstdio>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "interface/PhraseKeywords.h"
#include "net/cGamespyInterface.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

using platform::online::XmppEvent;

namespace
{
// Beyond opening windows, these names serve as the screen state: Update and SendChat ask which of
// these dialogs is open to decide which room the player is in.
constexpr const char16_t* kRoomsSelectionDialog = u"Gamespy_GroupRoomSelection";
constexpr const char16_t* kRoomsTitleDialog = u"Gamespy_Title_Room";
constexpr const char16_t* kRoomsStagingDialog = u"Multiplayer_Staging_Room";
constexpr const char16_t* kRoomsSetupDialog = u"Multiplayer_Player_Setup_Dlg";
constexpr const char16_t* kRoomsGamePassword = u"Gamespy_Enter_Game_Password";
constexpr const char16_t* kRoomsGamePasswordEdit = u"Gamespy_Enter_Game_Password_Edit";
constexpr const char16_t* kRoomsProfilePassword = u"Gamespy_Enter_Password";
constexpr const char16_t* kRoomsProfilePasswordEdit = u"Gamespy_Enter_Password_Edit";

// The item's text, empty when the item or its text is missing.
std::u16string RoomsItemText(const char16_t* pName)
{
    const char16_t* pText = FrontEndItemText(pName);
    return pText ? std::u16string(pText) : std::u16string();
}

// A key without a text comes back as itself, so the result is null only for a null key.
const char16_t* RoomsTokenText(const char16_t* pKey)
{
    const char16_t* pText = DlgSys::GetTokenText(pKey);
    return pText ? pText : pKey;
}
}  // namespace

// ----- the per-frame service ---------------------------------------------------

void cGamespyInterface::OnServiceEvent(const XmppEvent& e)
{
    // The peer sees each event first; only those it returns false for go on to the presence
    // handling.
    if (!m_pPeer->OnEvent(e))
        OnPresenceEvent(e);
}

void cGamespyInterface::Update()
{
    if (m_hPresence)
    {
        m_hPresence->Process(0);
        // The handle is tested again because Process may have cleared it. The loop walks a vector
        // of its own, so a handler that drops the handle or causes new events does not disturb it.
        for (const XmppEvent& e : m_hPresence ? m_hPresence->TakeEvents() : std::vector<XmppEvent>())
            OnServiceEvent(e);
    }
    // The events above are handled even while the peer is not connected. A command-line start
    // passes this test without a connection, so its join can be serviced.
    if (!m_pPeer->m_bConnected && !m_bLaunchedFromCommandLine)
        return;
    m_pPeer->NoteGameChanges();
    m_pPeer->ReportDueChanges();
    if (m_bLeavePending)
    {
        // The flag is cleared first, so one request causes one leave. Setup is tested before
        // staging, and with neither open the request is simply dropped. The frame ends here
        // because both leave methods change the dialogs and install another message system.
        m_bLeavePending = false;
        if (IsDialogOpen(kRoomsSetupDialog))
            LeaveGameSetupRoom();
        else if (IsDialogOpen(kRoomsStagingDialog))
            LeaveStagingRoom();
        return;
    }
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pMessages)
        return;
    const bool bHost = IsHost();
    // The first open dialog in the order setup, staging, title decides the frame's work. With none
    // open, only a command-line joiner still processes screen changes, so its join can go on
    // before a room is on screen.
    if (IsDialogOpen(kRoomsSetupDialog))
    {
        if (bHost)
        {
            UpdateGoButton();
            ProcessSession();
        }
        else
            pMessages->ProcessScreenChanges();
        FillPlayerRows();
    }
    else if (IsDialogOpen(kRoomsStagingDialog))
    {
        if (bHost)
        {
            UpdateGoButton();
            int32_t status = 0;
            pMessages->PollConnection(status);
            ProcessSession();
        }
        else
        {
            pMessages->ProcessScreenChanges();
            FillStagingRoom();
        }
        // Asked again because the calls above can close the staging room, and its player rows
        // should then not be filled.
        if (IsDialogOpen(kRoomsStagingDialog))
            FillStagingPlayers();
    }
    else if (IsDialogOpen(kRoomsTitleDialog))
    {
        pMessages->ProcessScreenChanges();
        RefreshGameList();
    }
    else if (m_bLaunchedFromCommandLine && !m_bHost)
        pMessages->ProcessScreenChanges();
}

// ----- the title room ----------------------------------------------------------

void cGamespyInterface::OpenTitleRoom()
{
    // A failed join leaves the selection dialog open, so the player can pick another room.
    if (!m_pPeer->JoinSelectedGroupRoom())
        return;
    CloseGameDialog(kRoomsSelectionDialog);
    ShowTitleRoom();
}

void cGamespyInterface::CloseTitleRoom()
{
    HideTitleRoom();
    m_pPeer->LeaveGroupRoom();
    OpenGameDialog(kRoomsSelectionDialog);
    m_pPeer->ListGroupRooms();
}

// Also used when coming back from a game, so it must work whether or not the dialog is already
// open. The old rows and chat are cleared before listing starts, so entries from the last visit do
// not mix with new ones.
void cGamespyInterface::ShowTitleRoom()
{
    if (!IsDialogOpen(kRoomsTitleDialog))
        OpenGameDialog(kRoomsTitleDialog);
    ShowFrontEndItem(u"Gamespy_Title_Room_RoomList", true);
    ShowFrontEndItem(u"Gamespy_Title_Room_RoomList_LAN", false);
    FrontEndList list(GetGameListName());
    list.ClearSelection();
    list.Clear();
    ClearChat();
    m_pPeer->StartListingGames();
    m_pPeer->RefreshRoomPlayers(cGamespyPeer::kGroupRoom);
    RefreshFriendsList();
    ShowTitleRoomItems(true);
}

// Hides the room without leaving it: the peer stays in the group room, which CreateGame relies on
// when it moves to staging. CloseTitleRoom is the way that also leaves the group room.
void cGamespyInterface::HideTitleRoom()
{
    CloseGameDialog(kRoomsTitleDialog);
    ShowFrontEndItem(u"Gamespy_Title_Room_RoomList", false);
    m_pPeer->StopListingGames();
}

std::u16string cGamespyInterface::GameRowText(const char16_t* pLabel, const std::string& hostName)
{
    return std::u16string(pLabel ? pLabel : u"") + WidenBytes(hostName);
}

// Update calls this each frame while the title room is open. The details of the selected game are
// refreshed every time, but the rows are rebuilt only when m_bGameListChanged is set. The
// selection is kept as a server handle, not a row number, so it survives a rebuild that moves the
// game to another row.
void cGamespyInterface::RefreshGameList()
{
    FrontEndList list(GetGameListName());
    const GamespyServerHandle selected = m_pPeer->GetSelectedServer();
    if (selected && m_pPeer->GetServerInfo(selected, m_pGameInfo, nullptr))
        ShowGameInfo(m_pGameInfo);
    else
        ShowGameInfo(nullptr);
    if (m_bGameListChanged)
    {
        list.Clear();
        const char16_t* pLabel = RoomsTokenText(u"T_StagingColonRoomName");
        for (const GameListEntry& g : m_GameList)
            list.Add(GameRowText(pLabel, m_pPeer->ServerString(g.m_hServer, cGamespyPeer::kKeyHostName, "(NO NAME)")).c_str(),
                     g.m_hServer);
        // Rows were added in the order of m_GameList, so row n belongs to entry n. The second
        // bound keeps the index valid should the list control hold more rows than there are games.
        for (int32_t row = 0; row < list.Count() && size_t(row) < m_GameList.size(); ++row)
        {
            const GameListEntry& g = m_GameList[size_t(row)];
            list.SetColumnText(row, 2, WidenBytes(std::to_string(g.m_iPing)).c_str());
            bool bPassword = false;
            m_pPeer->GetServerInfo(g.m_hServer, nullptr, &bPassword);
            list.SetColumnText(row, 1, RoomsTokenText(bPassword ? u"T_Yes" : u"T_No"));
            // Both numbers must be set before GetPhraseText builds the phrase from them. A game
            // with 2 of 8 players sets 2 and 8; a server that gives neither key falls back to 0
            // and 1.
            SetKeywordValue(0, m_pPeer->ServerInt(g.m_hServer, cGamespyPeer::kKeyNumPlayers, 0));
            SetKeywordValue(KEYWORD_DATA_MAX_AMOUNT, m_pPeer->ServerInt(g.m_hServer, cGamespyPeer::kKeyMaxPlayers, 1));
            char16_t text[201] = {};
            GetPhraseText(u"T_PHRASE_x_of_y", text, 201);
            list.SetColumnText(row, 3, text);
        }
        m_bGameListChanged = false;
    }
    list.ClearSelection();
    // A null handle ends the loop at once and leaves no row selected, as does a handle that no
    // longer has a row.
    for (int32_t row = 0; selected && row < list.Count(); ++row)
        if (list.Data(row) == selected)
            list.Select(row);
}

// ----- hosting -----------------------------------------------------------------

void cGamespyInterface::CreateGame()
{
    // Must come first: OpenConnection and SetLocalPlayerName below use the message system without
    // a null test.
    InstallServerMessageSystem();
    m_pPeer->StartReporting();
    HideTitleRoom();
    OpenStagingRoom();
    m_pPeer->AddRefreshTime();
    SetFrontEndItemText(u"Multiplayer_Staging_Room_Ready_Go_Button", u"T_MP_Proceed", true);
    SetReady(true);
    // m_pGameInfo must already hold the host's settings. The same object receives the details of a
    // listed server in RefreshGameList and JoinSelectedServer.
    gGame.m_NetSession.m_iMaxPlayers = m_pGameInfo->m_iMaxPlayers;
    gGame.GetMessageSystem()->OpenConnection();
    gGame.GetMessageSystem()->SetLocalPlayerName(GetPlayerName());
}

void cGamespyInterface::OnServerClosed() { m_pPeer->StopReporting(); }

void cGamespyInterface::OnAllClientsGone()
{
    m_pPeer->StopReporting();
    m_pPeer->LeaveStagingRoom();
}

// ----- joining -----------------------------------------------------------------

void cGamespyInterface::JoinGame()
{
    SetReady(false);
    bool bPassword = false;
    // A command-line start skips the server query, as it joins by address and not by a list
    // selection. For a game with a password the join stops here and resumes through SF_JoinGame.
    if (!m_bLaunchedFromCommandLine && m_pPeer->GetServerInfo(m_pPeer->GetSelectedServer(), nullptr, &bPassword) &&
        bPassword)
    {
        OpenGameDialog(kRoomsGamePassword);
        SetFrontEndItemText(kRoomsGamePasswordEdit, u"", false);
        return;
    }
    JoinSelectedServer();
}

void cGamespyInterface::JoinSelectedServer()
{
    std::u16string address;
    std::string hostNick;
    // The command-line path takes its address as given: it makes no version check and leaves
    // hostNick empty.
    if (m_bLaunchedFromCommandLine)
        address = m_JoinAddress;
    else
    {
        const GamespyServerHandle server = m_pPeer->GetSelectedServer();
        if (!server)
        {
            QueueMessageBoxCall(u"T_Connection_Attempt_Failed", true, false, nullptr, false);
            return;
        }
        address = m_pPeer->GetServerAddress(server);
        // The cast undoes the signed storage of the version: a word of 0x80000001 is held as a
        // negative int32_t and compares equal again once it is unsigned.
        if (uint32_t(m_pPeer->GetServerVersion(server)) != gGame.m_uVersionWord)
        {
            QueueMessageBoxCall(u"T_MismatchGameVersion", true, false, nullptr, false);
            return;
        }
        m_pPeer->GetServerInfo(server, m_pGameInfo, nullptr);
        hostNick = m_pPeer->Server(server)->m_Nick;
    }
    m_JoinPassword = RoomsItemText(kRoomsGamePasswordEdit);
    InstallClientMessageSystem();
    // The host's nick is stored only after this succeeds, cut to fit its buffer. A command-line
    // join stores an empty nick.
    if (!JoinByAddress(address.c_str()))
        return;
    // The host's leave of the group room ends this machine's stay in its game.
    std::snprintf(m_pPeer->m_szHostNick, sizeof(m_pPeer->m_szHostNick), "%s", hostNick.c_str());
}

// An existing password field wins, even over a stored password when the field is empty. A
// command-line joiner left with an empty result then gets m_ServerPassword. The returned pointer
// refers to m_JoinPassword and holds only until that string next changes, which another call can
// cause.
const char16_t* cGamespyInterface::GetJoinPassword()
{
    if (FindFrontEndItem(kRoomsGamePasswordEdit))
        m_JoinPassword = RoomsItemText(kRoomsGamePasswordEdit);
    if (m_bLaunchedFromCommandLine && !m_bHost && m_JoinPassword.empty())
        m_JoinPassword = m_ServerPassword;
    return m_JoinPassword.c_str();
}

// ----- leaving -----------------------------------------------------------------

void cGamespyInterface::LeaveStagingRoom()
{
    m_pPeer->LeaveStagingRoom();
    CloseStagingRoom();
    ShowTitleRoom();
    // A client message system is put back after the room is left, since Update needs one to
    // service the title room.
    InstallClientMessageSystem();
}

void cGamespyInterface::LeaveGameSetupRoom()
{
    // Unlike LeaveStagingRoom, this also ends the reporting of the game.
    m_pPeer->StopReporting();
    m_pPeer->LeaveStagingRoom();
    ClosePlayerSetup();
    ShowTitleRoom();
    InstallClientMessageSystem();
}

void cGamespyInterface::ReturnToTitleRoom()
{
    InstallClientMessageSystem();
    ShowTitleRoom();
    // From here on JoinGame and JoinSelectedServer use the server picked in the list again, with
    // its password prompt and version check.
    m_bLaunchedFromCommandLine = false;
}

// ----- chat --------------------------------------------------------------------

void cGamespyInterface::SendChat(int32_t type, const char16_t* text, const char16_t* target)
{
    const bool bTitle = IsDialogOpen(kRoomsTitleDialog) && FindFrontEndItem(u"Gamespy_Title_Room_Enter_Chat");
    const bool bStaging = (IsDialogOpen(kRoomsStagingDialog) && FindFrontEndItem(u"Multiplayer_Staging_Room_Enter_Chat")) ||
                          (IsDialogOpen(kRoomsSetupDialog) && FindFrontEndItem(u"MPS_Enter_Chat"));
    if (!bTitle && !bStaging)
    {
        // Without a chat field on screen, types 0 to 2 go through the message system, type 5 goes
        // on to the peer below, and the rest are dropped. With a chat field, the type is passed to
        // the peer unchecked.
        if (type < 0 || type == 3 || type == 4 || type > 5)
            return;
        if (type <= 2)
        {
            if (cMessageSystem* pMessages = gGame.GetMessageSystem())
                pMessages->SendChatMessage(text, type, -1);
            return;
        }
    }
    // Chosen by the open dialog alone, so type 5 sent with none of the three open goes to
    // kTitleRoom.
    const int32_t room = IsDialogOpen(kRoomsTitleDialog) ? cGamespyPeer::kGroupRoom
                         : IsDialogOpen(kRoomsStagingDialog) || IsDialogOpen(kRoomsSetupDialog) ? cGamespyPeer::kStagingRoom
                                                                                    : cGamespyPeer::kTitleRoom;
    m_pPeer->SendChat(type, text, target, room);
}

// ----- the command-line start --------------------------------------------------

void cGamespyInterface::ConnectFromCommandLine()
{
    // Without a password this only opens the prompt. SF_ConnectFromArcade then stores the entry
    // and calls again from the top, so nothing with a lasting effect may be placed before this
    // test. An empty entry opens the prompt once more.
    if (m_ProfilePassword.empty())
    {
        OpenGameDialog(kRoomsProfilePassword);
        return;
    }
    if (gNobleList.GetCount() == 0)
        gNobleList.CreateNobleNamed(m_Nickname.c_str());
    g_pMultiplayerInterface = this;
    m_pGameInfo->m_iGameVersion = int32_t(gGame.m_uVersionWord);
    OpenMultiplayerStart();
    m_pPeer->Create();
    if (!m_pPeer->SetTitle())
        return;
    InitPresence();
    if (!ConnectPresence(m_Nickname, m_Email, m_ProfilePassword, false))
        return;
    if (!m_pPeer->Connect(NarrowToBytes(m_Nickname), m_iProfileId))
        return;
    // A nonzero result is the failure here, the reverse of JoinSelectedGroupRoom and of the steps
    // above.
    if (m_pPeer->JoinGroupRoom(m_iGroup))
    {
        ShowOkMessageBox(cGamespyPeer::JoinResultKey(m_pPeer->m_iJoinResult), true, false);
        return;
    }
    ShowTitleRoom();
    // A host goes on to the game options. A joiner goes to JoinGame, where the command-line flag
    // skips the password dialog and selects m_JoinAddress.
    if (m_bHost)
        OpenGameOptions();
    else
        JoinGame();
}

// ----- script operators --------------------------------------------------------

namespace
{
cGamespyInterface& RoomsOnline() { return GetGamespyInterface(); }

int32_t SF_OpenGroupRoomSelection(GSInterpreter*)
{
    OpenGameDialog(kRoomsSelectionDialog);
    RoomsOnline().m_pPeer->ListGroupRooms();
    return 0;
}

int32_t SF_CloseGroupRoomSelection(GSInterpreter*)
{
    CloseGameDialog(kRoomsSelectionDialog);
    return 0;
}

int32_t SF_OnSelectRoom(GSInterpreter*)
{
    // Row 0 is a valid choice; a negative row means that nothing is selected.
    const bool bSelected = FrontEndList(u"Gamespy_GroupRoomSelection_RoomList").Selected() >= 0;
    cGamespyPeer::EnableJoinRoomButton(bSelected);
    return 0;
}

int32_t SF_refresh_servers(GSInterpreter*)
{
    RoomsOnline().m_pPeer->StopListingGames();
    RoomsOnline().m_pPeer->StartListingGames();
    return 0;
}

int32_t SF_JoinGame(GSInterpreter*)
{
    CloseGameDialog(kRoomsGamePassword);
    // Calls JoinSelectedServer directly, because the interface's own JoinGame would see the
    // password flag and open the dialog again.
    RoomsOnline().JoinSelectedServer();
    return 0;
}

int32_t SF_ConnectFromArcade(GSInterpreter*)
{
    // Serves both the first start, when no prompt is open, and the answer to the prompt. The field
    // is read before it is blanked, so the password does not stay in it.
    if (IsDialogOpen(kRoomsProfilePassword))
    {
        RoomsOnline().m_ProfilePassword = RoomsItemText(kRoomsProfilePasswordEdit);
        SetFrontEndItemText(kRoomsProfilePasswordEdit, u"", false);
        CloseGameDialog(kRoomsProfilePassword);
    }
    RoomsOnline().ConnectFromCommandLine();
    return 0;
}

// How the game shell reports a start from the command line ("/hostgame" or
// "/joingame"): the script at the end of the start-up then runs
// `ConnectFromArcade` instead of opening the main menu.
int32_t SF_IsLaunchedFromCommandLine(GSInterpreter* p)
{
    p->PushBool(RoomsOnline().m_bLaunchedFromCommandLine);
    return 0;
}
}  // namespace

// Maps the names used by scripts to the functions above. The null pair marks the end, so new
// entries go before it.
const GSOperatorEntry g_GamespyRoomFunctions[] = {
    {"OpenGroupRoomSelection", SF_OpenGroupRoomSelection},
    {"CloseGroupRoomSelection", SF_CloseGroupRoomSelection},
    {"OnSelectRoom", SF_OnSelectRoom},
    {"refresh_servers", SF_refresh_servers},
    {"JoinGame", SF_JoinGame},
    {"ConnectFromArcade", SF_ConnectFromArcade},
    {"IsLaunchedFromCommandLine", SF_IsLaunchedFromCommandLine},
    {nullptr, nullptr},
};
