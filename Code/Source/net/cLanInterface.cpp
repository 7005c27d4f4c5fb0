// The local-network front end: the name dialog, the title room with the
// games the hosts announce, hosting, joining, leaving and chat.
#include <ctime>
#include <memory>

#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "interface/PhraseKeywords.h"
#include "net/cLanInterface.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "shell/FrontEndItems.h"
#include "shell/GameInfo.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
const char16_t* const kLanNameDialog = u"LAN_EnterPlayerName_Dlg";
const char16_t* const kLanTitleRoom = u"Gamespy_Title_Room";
const char16_t* const kLanStagingRoom = u"Multiplayer_Staging_Room";
const char16_t* const kLanPlayerSetup = u"Multiplayer_Player_Setup_Dlg";

// A chat entry box of a front-end screen is open.
bool IsFrontEndChatOpen()
{
    // Each item is looked up only while its own dialog is open, because && stops at the first
    // false test. One open entry box is enough, and SendChat then leaves its type and target out
    // of account.
    return (IsDialogOpen(kLanTitleRoom) && FindFrontEndItem(u"Gamespy_Title_Room_Enter_Chat")) ||
           (IsDialogOpen(kLanStagingRoom) && FindFrontEndItem(u"Multiplayer_Staging_Room_Enter_Chat")) ||
           (IsDialogOpen(kLanPlayerSetup) && FindFrontEndItem(u"MPS_Enter_Chat"));
}
}  // namespace


cLanInterface& GetLanInterface()
{
    // Built on the first call and kept until the program ends, so the pointer that Start puts into
    // g_pMultiplayerInterface stays valid after Start returns.
    static cLanInterface s_Lan;
    return s_Lan;
}

time_t cLanInterface::Now() const { return m_pClock ? m_pClock() : std::time(nullptr); }

void cLanInterface::Start()
{
    // JoinGame compares this same version word with the one in a listed game's record.
    m_pGameInfo->m_iGameVersion = int32_t(gGame.m_uVersionWord);
    g_pMultiplayerInterface = this;
    OpenGameDialog(u"LAN_EnterPlayerName_Dlg");
    if (g_pDlgSys)
        if (DlgItem* pEdit = g_pDlgSys->FindItem(u"Lan_PlayerName_Editbox", false))
            g_pDlgSys->SetFocus(pEdit);
    InstallClientMessageSystem();
}

void cLanInterface::Stop()
{
    // The pointer is cleared only while it still points here, so another interface that has taken
    // its place stays installed.
    if (g_pMultiplayerInterface == this)
        g_pMultiplayerInterface = nullptr;
    CloseGameDialog(u"Lan_Gameslist_Dlg");
}

bool cLanInterface::IsHost() { return IsHostMachine(); }

// Besides building the text, this stamps the row as heard from now. RefreshGameList measures a
// row's age from that stamp, so call it only when the host has really been heard.
void cLanInterface::SetPlayersText(GameRow& row)
{
    // Both numbers must be set before GetPhraseText, which fills them into the phrase.
    SetKeywordValue(0, row.m_pInfo->m_iNumPlayers);
    SetKeywordValue(KEYWORD_DATA_MAX_AMOUNT, row.m_pInfo->m_iMaxPlayers);
    char16_t text[201] = {};
    GetPhraseText(u"T_PHRASE_x_of_y", text, 201);
    row.m_Players = text;
    row.m_pInfo->m_tLastSeen = int32_t(Now());
}

// The host address alone decides which row an announcement belongs to. An announcement that
// matches in the compared fields only brings a new player count; a different one replaces the
// whole record.
void cLanInterface::AddOrUpdateGame(MultiplayerGameInfo* announced)
{
    // Ownership is taken before the first return, so the record is freed on each path that does
    // not move it into a row.
    std::unique_ptr<MultiplayerGameInfo> a(announced);
    if (!a)
        return;

    for (GameRow& row : m_Rows)
    {
        MultiplayerGameInfo& r = *row.m_pInfo;
        if (WStrCmp(r.m_szHostAddress, a->m_szHostAddress) != 0)
            continue;
        // The player count is left out of the comparison because it changes while a game fills up,
        // and it is copied separately below.
        const bool bSame = WStrICmp(r.m_szGameName, a->m_szGameName) == 0 &&
                           WStrICmp(r.m_szPassword, a->m_szPassword) == 0 &&
                           WStrICmp(r.m_szPlayerName, a->m_szPlayerName) == 0 &&
                           WStrICmp(r.m_szScenario, a->m_szScenario) == 0 &&
                           r.m_iScenarioMaxPlayers == a->m_iScenarioMaxPlayers && r.m_iGameSpeed == a->m_iGameSpeed &&
                           r.m_iMaxPlayers == a->m_iMaxPlayers && r.m_bCustomCastles == a->m_bCustomCastles &&
                           r.m_bLockTeams == a->m_bLockTeams && r.m_iGameVersion == a->m_iGameVersion &&
                           r.m_iStartingResources == a->m_iStartingResources;
        if (bSame)
            r.m_iNumPlayers = a->m_iNumPlayers;
        else
        {
            // The name is copied before the move, since a is null afterwards. The move also frees
            // the old record, so r must not be used after it.
            row.m_Text = a->m_szGameName;
            row.m_pInfo = std::move(a);
        }
        SetPlayersText(row);
        // The rows lie next to each other in the vector, so the pointer difference is the index:
        // the third row gives 2.
        ShowRow(int32_t(&row - m_Rows.data()));
        return;
    }
    GameRow row;
    row.m_Text = a->m_szGameName;
    row.m_pInfo = std::move(a);
    SetPlayersText(row);
    // Growing the vector can move the rows but not the records they own, so a pointer to a record
    // outlives this call while a reference to a row may not.
    m_Rows.push_back(std::move(row));
    FrontEndList list(GetGameListName());
    // With 4 rows and 3 lines, the missing line is added. If the list had been emptied to 0 lines,
    // it gets one, ShowRow(3) does nothing, and ShowGameList rebuilds it at the next refresh
    // because 1 differs from 4.
    if (list.Count() < int32_t(m_Rows.size()))
        list.Add(m_Rows.back().m_Text.c_str(), 0);
    ShowRow(int32_t(m_Rows.size()) - 1);
}

void cLanInterface::ShowGameList()
{
    FrontEndList list(GetGameListName());
    // Only the counts are compared, not the texts, so code that changes a row must call ShowRow
    // itself.
    if (!list.Exists() || list.Count() == int32_t(m_Rows.size()))
        return;
    // The dialog's list was emptied while the title room was closed: the rows come back.
    list.Clear();
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        list.Add(m_Rows[i].m_Text.c_str(), 0);
        ShowRow(int32_t(i));
    }
    if (m_iSelectedRow >= 0 && m_iSelectedRow < int32_t(m_Rows.size()))
        list.Select(m_iSelectedRow);
}

void cLanInterface::ShowRow(int32_t i)
{
    FrontEndList list(GetGameListName());
    // The index is checked against both the dialog's list and m_Rows, as the two can differ in
    // length until ShowGameList has run.
    if (i < 0 || i >= list.Count() || size_t(i) >= m_Rows.size())
        return;
    list.SetColumnText(i, 0, m_Rows[size_t(i)].m_Text.c_str());
    list.SetColumnText(i, 1, m_Rows[size_t(i)].m_Players.c_str());
}

void cLanInterface::RemoveGame(int32_t row)
{
    if (row < 0 || row >= int32_t(m_Rows.size()))
        return;
    m_Rows.erase(m_Rows.begin() + row);
    // Rows behind the removed one move up by one: with row 4 selected, removing row 2 makes it 3.
    // If the selected row itself goes, the caller resets the selection first, as RefreshGameList
    // does.
    if (m_iSelectedRow > row)
        --m_iSelectedRow;
    FrontEndList list(GetGameListName());
    if (row < list.Count())
        list.Remove(row);
}

void cLanInterface::RefreshGameList()
{
    // The dialog's list is brought into step first, because the loop uses one index for both the
    // list and m_Rows.
    ShowGameList();
    const time_t now = Now();
    // Going from the last row down, a removal shifts only rows already checked. A row last heard 9
    // seconds ago stays, one of 10 seconds goes.
    for (int32_t i = int32_t(m_Rows.size()) - 1; i >= 0; --i)
        if (now - m_Rows[size_t(i)].m_pInfo->m_tLastSeen > 9)
        {
            if (SelectedRow() == i)
            {
                m_iSelectedRow = -1;
                FrontEndList(GetGameListName()).ClearSelection();
            }
            RemoveGame(i);
        }
    // The removals may have cleared or moved the selection, so the shown and copied game
    // information is renewed from it.
    SelectServer();
}

int32_t cLanInterface::SelectedRow() const
{
    // The name is written out because GetGameListName is not const and cannot be called from this
    // const method.
    FrontEndList list(u"Gamespy_Title_Room_RoomList_LAN");
    return list.Exists() ? list.Selected() : m_iSelectedRow;
}

void cLanInterface::OnAcceptLANPlayerName()
{
    // The check returns the phrase key of the complaint, or null for an accepted name. After a
    // complaint the name dialog stays open and nothing is saved.
    if (const char16_t* pKey = CheckLanPlayerName(m_pGameInfo->m_szPlayerName))
    {
        QueueMessageBoxCall(pKey, true, false, nullptr, false);
        return;
    }
    CloseGameDialog(kLanNameDialog);
    gGameInfo.save();
    OpenTitleRoom();
}

void cLanInterface::Update()
{
    // A pending leave takes the whole update, because both leave methods install a new message
    // system. The flag is cleared first, so the leave runs once.
    if (m_bLeavePending)
    {
        m_bLeavePending = false;
        if (IsDialogOpen(kLanPlayerSetup))
            LeaveGameSetupRoom();
        else if (IsDialogOpen(kLanStagingRoom) || IsDialogOpen(kLanTitleRoom))
            LeaveStagingRoom();
        return;
    }
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pMessages)
        return;
    // These two hold the state before the messages are serviced. Servicing can change screens, so
    // the dialogs and IsHost are asked again further down.
    const bool bStaging = IsDialogOpen(kLanStagingRoom);
    const bool bHost = IsHost();
    if (bStaging)
    {
        pMessages->ProcessScreenChanges();
        if (!bHost)
            FillStagingRoom();
    }
    else if (IsDialogOpen(kLanPlayerSetup))
    {
        if (bHost)
            ProcessSession();
        else
            pMessages->ProcessScreenChanges();
        FillPlayerRows();
    }
    else if (IsDialogOpen(kLanTitleRoom))
        pMessages->ProcessScreenChanges();
    // (The service above may have replaced the message system.)
    pMessages = gGame.GetMessageSystem();
    if (IsDialogOpen(kLanStagingRoom))
        FillStagingPlayers();
    if (IsHost())
    {
        UpdateGoButton();
        return;
    }
    if (pMessages && IsDialogOpen(kLanTitleRoom))
    {
        // Waiting announcements are taken in until none is left, before RefreshGameList drops the
        // rows that have grown too old.
        while (pMessages->PollDiscovery())
        {
        }
        RefreshGameList();
    }
}

void cLanInterface::LeaveStagingRoom()
{
    CloseStagingRoom();
    OpenTitleRoom();
    InstallClientMessageSystem();
}

void cLanInterface::LeaveGameSetupRoom()
{
    ClosePlayerSetup();
    OpenTitleRoom();
    InstallClientMessageSystem();
}

void cLanInterface::CreateGame()
{
    // The server message system has to be installed first: the later GetMessageSystem calls are
    // meant for it. The player limit is set before the connection opens.
    InstallServerMessageSystem();
    gGame.m_NetSession.m_iMaxPlayers = m_pGameInfo->m_iMaxPlayers;
    gGame.GetMessageSystem()->OpenConnection();
    HideTitleRoom();
    OpenStagingRoom();
    gGame.GetMessageSystem()->SetLocalPlayerName(GetPlayerName());
    SetFrontEndItemText(u"Multiplayer_Staging_Room_Ready_Go_Button", u"T_MP_Proceed", true);
}

void cLanInterface::JoinGame()
{
    const int32_t row = SelectedRow();
    if (row < 0 || size_t(row) >= m_Rows.size())
        return;
    const MultiplayerGameInfo& game = *m_Rows[size_t(row)].m_pInfo;
    if (uint32_t(game.m_iGameVersion) != gGame.m_uVersionWord)
    {
        QueueMessageBoxCall(u"T_MismatchGameVersion", true, false, nullptr, false);
        return;
    }
    m_bReady = false;
    // The row may go while the join waits: its address is kept first.
    const std::u16string address = game.m_szHostAddress;
    CopyGameInfo(&game);
    JoinByAddress(address.c_str());
}

void cLanInterface::OpenTitleRoom()
{
    ShowTitleRoom();
    ShowTitleRoomItems(false);
    ClearChat();
    RefreshGameList();
}

void cLanInterface::CloseTitleRoom()
{
    HideTitleRoom();
    OpenGameDialog(kLanNameDialog);
}

void cLanInterface::ShowTitleRoom()
{
    if (!IsDialogOpen(kLanTitleRoom))
        OpenGameDialog(kLanTitleRoom);
    ShowFrontEndItem(u"Gamespy_Title_Room_RoomList_LAN", true);
    ShowFrontEndItem(u"Gamespy_Title_Room_RoomList", false);
    ClearChat();
    RefreshGameList();
}

void cLanInterface::HideTitleRoom()
{
    ShowFrontEndItem(u"Gamespy_Title_Room_RoomList_LAN", false);
    CloseGameDialog(kLanTitleRoom);
}

void cLanInterface::SelectServer()
{
    const int32_t row = SelectedRow();
    m_iSelectedRow = row;
    // No selection, or one beyond the rows, gives null, and both calls below then receive null.
    const MultiplayerGameInfo* pInfo = row >= 0 && size_t(row) < m_Rows.size() ? m_Rows[size_t(row)].m_pInfo.get() : nullptr;
    ShowGameInfo(pInfo);
    CopyGameInfo(pInfo);
}

void cLanInterface::ReturnToTitleRoom()
{
    OpenTitleRoom();
    InstallClientMessageSystem();
}

void cLanInterface::SendChat(int32_t type, const char16_t* text, const char16_t* target)
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pMessages)
        return;
    if (IsFrontEndChatOpen())
    {
        pMessages->SendChatMessage(text, 0, -1);
        return;
    }
    // Types 0, 1, 2 and 5 pass. Only type 5 looks up a slot, taking the first named player that
    // matches the target.
    if (type < 0 || type == 3 || type == 4 || type > 5)
        return;
    int32_t slot = -1;
    if (type == 5)
        for (int32_t i = 0; i < cNetSession::kPlayerSlots && slot < 0; ++i)
        {
            const NetPlayerSlot& s = gGame.m_NetSession.m_aSlots[i];
            if (s.HasName() && target && WStrICmp(s.GetName(), target) == 0)
                slot = i;
        }
    pMessages->SendChatMessage(text, type, slot);
}
