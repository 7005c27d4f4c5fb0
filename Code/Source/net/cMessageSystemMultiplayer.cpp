// The network game's message systems, their frame, session and setup
// operations: the client speaks to its one server connection and applies
// what the server announces; the server applies its own and its clients'
// setup choices to the network slots and announces every result to all.
#include <algorithm>

#include "core/TextUtil.h"
#include "houses/cPlayer.h"
#include "interface/PhraseKeywords.h"
#include "interface/User.h"
#include "interface/cUIMessageSystem.h"
#include "net/NetWire.h"
#include "net/cChatDialogSystem.h"
#include "net/cLanInterface.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"
#include "shell/PlayerSetupScreen.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
// A null session stands for the game's own session in gGame, so both message system constructors
// below take an optional pointer yet store one that is never null.
cNetSession& SessionOrGame(cNetSession* p) { return p ? *p : gGame.m_NetSession; }

// Drops the fraction of the session clock, so the waits below compare whole seconds.
int32_t NowSeconds(const cNetSession& session) { return int32_t(session.Now()); }

// The waiting screens, opened as the current dialog when not open yet.
void OpenWaitingScreen(const char16_t* name)
{
    // The callers run frame after frame while a wait lasts, and the test keeps a second copy of
    // the same dialog from opening over the first.
    if (!IsDialogOpen(name))
        OpenGameDialog(name);
}

void CloseWaitingScreen(const char16_t* name) { CloseGameDialog(name); }

// Closes both waiting screens without asking which is up. The host and a joiner wait behind
// different dialogs, and both variants call this when their send backlog clears.
void CloseWaitingScreens()
{
    CloseWaitingScreen(u"Waiting_For_Player_X");
    CloseWaitingScreen(u"Waiting_For_Players");
}

// Houses are numbered 0 to 15. The value -1, used in this code for "no house", fails the test, so
// callers that accept it check for it separately.
bool IsHouse(int32_t player) { return player >= 0 && player < 16; }

// A departed player's house went to the computer: every machine hears of it.
void PostReplacedByComputer(int32_t player)
{
    // The keyword has to be set before the message is posted, because the message text names the
    // house through it.
    SetKeywordValue(2, player);
    cUIMessageSystem::Get().PostUIMessage(u"T_PlayerReplacedByAI", true);
}

// The chat display: the sender's name (when the slot has one) and the text.
void ShowChat(const cNetSession& session, int32_t senderSlot, const char16_t* text)
{
    // A null or empty text shows nothing, so the code below can append the text without another
    // check.
    if (!text || !*text)
        return;
    // May be null for a slot number the session does not know. The name and player ID below then
    // fall back to an empty name and -1.
    const NetPlayerSlot* pSlot = session.GetPlayerSlot(senderSlot);
    // ---- the front-end rooms' chat log takes the line (shell/PlayerSetupScreen.cpp)
    if (g_pMultiplayerInterface && FindChatLogName(-1))
    {
        // When a front-end chat log is there, it takes the line with name and text apart. The
        // return keeps the same line from showing a second time in the in-game chat dialog.
        g_pMultiplayerInterface->PostChatMessage(0, pSlot && pSlot->HasName() ? pSlot->GetName() : u"", text,
                                                 pSlot ? pSlot->m_iPlayerID : -1, -1);
        return;
    }
    // ---- end of the front-end chat hook
    std::u16string line = pSlot && pSlot->HasName() ? std::u16string(pSlot->GetName()) + u": " : std::u16string();
    // With a named slot the line reads "Name: text", otherwise just the text.
    line += text;
    // A sender of -1 is raised to 0, so the chat dialog is never handed a negative slot.
    GetChatDialogSystem().AddMessage(std::max(senderSlot, 0), line.c_str());
}
}

// ---------------------------------------------------------------------------
// client

cMessageSystemMultiplayerClient::cMessageSystemMultiplayerClient(cNetSession* pSession)
    : m_pSession(&SessionOrGame(pSession))
{
    // Only a session passed in is pointed back at this system. With null, the system works on
    // gGame's session and leaves that session's m_pMessageSystem as it stands.
    if (pSession)
        pSession->m_pMessageSystem = this;
}

cMessageSystemMultiplayerClient::~cMessageSystemMultiplayerClient()
{
    // The session is shut down while it can still reach this message system. Clearing the back
    // pointer first would leave the shutdown without one.
    Session().Shutdown();
    // Another message system may have registered with the session in the meantime, and its pointer
    // must survive this destructor.
    if (Session().m_pMessageSystem == this)
        Session().m_pMessageSystem = nullptr;
}

void cMessageSystemMultiplayerClient::SetServerAddress(const char16_t* address)
{
    CopyGameInfoText(m_szServerAddress, 257, address);
    m_bHasServerAddress = 1;
}

void cMessageSystemMultiplayerClient::Destroy(bool bFree)
{
    // With bFree set, the destructor runs Shutdown again, so Shutdown has to stand a second call
    // on the same session. Nothing may touch the object after the delete.
    Session().Shutdown();
    if (bFree)
        delete this;
}

void cMessageSystemMultiplayerClient::Update()
{
    // m_bStopped is raised when the connection is lost or the server ends the game. From then on
    // the frame no longer drives the session.
    if (!m_bStopped)
        Session().ClientUpdate();
}

bool cMessageSystemMultiplayerClient::StartDiscovery() { return Session().OpenDiscoverySocket(); }

// Takes one announced game from the discovery socket and hands it to the LAN screen's list. True
// means an announcement was read, even when no LAN screen is there to show it.
bool cMessageSystemMultiplayerClient::PollDiscovery()
{
    NetGameInfoFields fields;
    if (!Session().ReceiveGameInfo(fields))
        return false;
    // The cast gives null both when there is no front end and when the front end is of another
    // kind, and the announcement is then consumed without effect.
    cLanInterface* pLan = dynamic_cast<cLanInterface*>(g_pMultiplayerInterface);
    if (!pLan)
        return true;
    auto pInfo = std::make_unique<MultiplayerGameInfo>();
    CopyGameInfoText(pInfo->m_szGameName, fields.m_GameName.c_str());
    CopyGameInfoText(pInfo->m_szCreatorName, fields.m_HostName.c_str());
    CopyGameInfoText(pInfo->m_szScenario, fields.m_Scenario.c_str());
    CopyGameInfoText(pInfo->m_szPassword, fields.m_Password.c_str());
    CopyGameInfoText(pInfo->m_szHostAddress, fields.m_Address.c_str());
    pInfo->m_iGameSpeed = fields.m_iGameSpeed;
    pInfo->m_bCustomCastles = uint8_t(fields.m_bCustomCastles);
    pInfo->m_bLockTeams = uint8_t(fields.m_bLockTeams);
    pInfo->m_iStartingResources = fields.m_iStartingResources;
    pInfo->m_iMaxPlayers = fields.m_iMaxPlayers;
    pInfo->m_iGameVersion = fields.m_iGameVersion;
    pInfo->m_iNumPlayers = fields.m_iNumPlayers;
    // release() gives up ownership here, so from this call on the list is responsible for the
    // entry, including when it only updates a game it already has.
    pLan->AddOrUpdateGame(pInfo.release());
    return true;
}

bool cMessageSystemMultiplayerClient::OpenConnection() { return Session().ConnectToServer(m_szServerAddress); }

bool cMessageSystemMultiplayerClient::PollConnection(int32_t& status)
{
    // status is filled by the session. While this returns false no join request goes out, so the
    // request is sent only on the call where the connection reports its end of the attempt.
    if (!Session().PollConnect(status))
        return false;
    // Every joiner asks: the server's check answers with the game and its slot.
    const char16_t* password = g_pMultiplayerInterface ? g_pMultiplayerInterface->GetJoinPassword() : nullptr;
    Session().SendJoinRequest(Session().m_pServerConnection, password, int32_t(gGame.m_uVersionWord));
    return true;
}

void cMessageSystemMultiplayerClient::SendToServer(const uint8_t* message, int32_t length)
{
    // Without a server connection the message is dropped, not kept for later.
    if (Session().m_pServerConnection)
        Session().m_pServerConnection->Send(message, length);
}

void cMessageSystemMultiplayerClient::SendChatMessage(const char16_t* text, int32_t recipientKind,
                                                      int32_t targetSlot)
{
    // The sender is given as -1: the client does not state its own slot. The line is not shown
    // locally here, it appears when ShowChatMessage receives it from the server.
    if (text && *text)
        Session().SendChat(Session().m_pServerConnection, -1, recipientKind, targetSlot, text);
}

void cMessageSystemMultiplayerClient::BeginWaitForAllReady()
{
    // Set two seconds back so that the first WaitForAllReady reports at once. Begun at second 100
    // it stores 98, and 100 - 98 meets the limit of 2.
    m_iLastReadySent = NowSeconds(Session()) - 2;
    OpenWaitingScreen(u"Waiting_For_Players");
}

// One step of the wait, to be called repeatedly until it returns true. It repeats the ready
// report, lets the session receive and send, then looks for either a lost server or the server's
// own ready sign.
bool cMessageSystemMultiplayerClient::WaitForAllReady()
{
    const int32_t now = NowSeconds(Session());
    // The report is repeated every two seconds as long as the wait lasts. With the last one at
    // second 100, the next goes out at 102.
    if (now - m_iLastReadySent >= 2)
    {
        Session().SendStartReady(Session().m_pServerConnection, 1);
        Session().FlushAll();
        m_iLastReadySent = now;
    }
    // Receiving can close the server connection and clear the pointer, which is why
    // m_pServerConnection is tested only after this and not carried over from above.
    Session().ReceiveAll(false);
    Session().FlushAll();   // the keep-alives of the wait
    // Without the server there is no game to start: the wait ends at the
    // connection-lost panel (the sweep above showed it when it closed the
    // connection).
    if (!Session().m_pServerConnection)
    {
        // OnConnectionLost sets m_bStopped, so when the sweep has already reported the loss the
        // panel is not opened a second time.
        if (!m_bStopped)
            OnConnectionLost(nullptr);
        return false;
    }
    // The flag on the server's connection is the server's word that everyone is ready, as opposed
    // to the client's own report sent above.
    if (Session().m_pServerConnection->m_bReady)
    {
        // From here RequestAssignVassal goes to the server instead of being carried out at home.
        m_bAllReady = 1;
        CloseWaitingScreen(u"Waiting_For_Players");
        return true;
    }
    return false;
}

// Acts on the flags which the ClientProcess handlers leave behind, so that screens change here and
// not in the middle of message handling. At most one flag is served per call, with the game start
// before player setup and that before the join answer. A flag not reached stays set for a later
// call.
void cMessageSystemMultiplayerClient::ProcessScreenChanges()
{
    cMultiplayerInterface* pFrontEnd = g_pMultiplayerInterface;
    if (!pFrontEnd)
        return;
    pFrontEnd->ProcessSession(&Session());
    if (m_bPendingStartGame)
    {
        // Cleared before the dialog is checked: a start that arrives while the setup dialog is not
        // open is dropped and does not fire later.
        m_bPendingStartGame = 0;
        if (IsDialogOpen(u"Multiplayer_Player_Setup_Dlg"))
            pFrontEnd->StartGame();
    }
    else if (m_bPendingPlayerSetup)
    {
        // As with the start, the request counts only if the staging room is open at this moment,
        // otherwise it is used up without effect.
        m_bPendingPlayerSetup = 0;
        if (IsDialogOpen(u"Multiplayer_Staging_Room"))
            pFrontEnd->OpenPlayerSetup(false);
    }
    else if (m_bPendingGameSettings)
    {
        m_bPendingGameSettings = 0;
        pFrontEnd->OnJoinAnswer(m_sGameSettingsValue);
    }
}

// Sends the wish and leaves the local slot table alone. The name is stored when the server's
// announcement reaches ProcessPlayerName, possibly altered there to be unique.
void cMessageSystemMultiplayerClient::SetLocalPlayerName(const char16_t* name)
{
    Session().SendSlotName(Session().m_pServerConnection, -1, name);
}

void cMessageSystemMultiplayerClient::SetLocalPlayerReady(bool ready)
{
    Session().SendPlayerReady(Session().m_pServerConnection, -1, ready);
}

// Only asks. Two joiners may want the same house at once, so the slot changes only when the
// server, having checked it, announces the position.
void cMessageSystemMultiplayerClient::ChooseSetupPosition(int32_t position)
{
    Session().SendChooseHouse(Session().m_pServerConnection, position);
}

// The eight requests from here on carry only a message ID and no value. The server works out the
// next choice, since it alone decides which ones are held, and the answer arrives through
// ClientProcessColor, ClientProcessPattern, ClientProcessPortrait or ClientProcessTrim.
void cMessageSystemMultiplayerClient::RequestNextColor() { Session().SendSetupRequest(Session().m_pServerConnection, MsgNextColor); }
void cMessageSystemMultiplayerClient::RequestPrevColor() { Session().SendSetupRequest(Session().m_pServerConnection, MsgPrevColor); }
void cMessageSystemMultiplayerClient::RequestNextPattern() { Session().SendSetupRequest(Session().m_pServerConnection, MsgNextPattern); }
void cMessageSystemMultiplayerClient::RequestPrevPattern() { Session().SendSetupRequest(Session().m_pServerConnection, MsgPrevPattern); }
void cMessageSystemMultiplayerClient::RequestNextPortrait() { Session().SendSetupRequest(Session().m_pServerConnection, MsgNextPortrait); }
void cMessageSystemMultiplayerClient::RequestPrevPortrait() { Session().SendSetupRequest(Session().m_pServerConnection, MsgPrevPortrait); }
void cMessageSystemMultiplayerClient::RequestNextTrim() { Session().SendSetupRequest(Session().m_pServerConnection, MsgNextTrim); }
void cMessageSystemMultiplayerClient::RequestPrevTrim() { Session().SendSetupRequest(Session().m_pServerConnection, MsgPrevTrim); }

void cMessageSystemMultiplayerClient::ShowChatMessage(int32_t senderSlot, const char16_t* text, int32_t, int32_t)
{
    ShowChat(Session(), senderSlot, text);
}

// This handler and the next two only note what arrived, and ProcessScreenChanges carries it out on
// the front end's turn.
void cMessageSystemMultiplayerClient::ClientProcessAdvanceToPlayerSetup() { m_bPendingPlayerSetup = 1; }
void cMessageSystemMultiplayerClient::ClientProcessStartGame() { m_bPendingStartGame = 1; }

void cMessageSystemMultiplayerClient::ClientProcessGameSettings(uint16_t value)
{
    m_bPendingGameSettings = 1;
    m_sGameSettingsValue = value;
}

void cMessageSystemMultiplayerClient::OnSendBacklogCleared() { CloseWaitingScreens(); }

void cMessageSystemMultiplayerClient::OnConnectionLost(NetConnection*)
{
    // A winner other than -1 means the game is decided. Losing the server after that is no cause
    // for the connection-lost panel.
    if (GetServerGame().m_iWinner == -1)
    {
        CloseWaitingScreen(u"Waiting_For_Players");
        OpenWaitingScreen(u"MultiplayerConnectionLostPanel");
    }
    // The front end leaves on its next frame, outside the sweep that reports the loss.
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->m_bLeavePending = true;
    // Ends the session work in Update and tells WaitForAllReady that the loss has been reported.
    m_bStopped = 1;
}

// The name is stored as received, because the server has already made it unique. An unknown slot
// is ignored, as in the handlers that follow.
void cMessageSystemMultiplayerClient::ProcessPlayerName(const char16_t* name, int32_t slot)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
        pSlot->SetName(name);
}

void cMessageSystemMultiplayerClient::ProcessPlayerReady(bool ready, int32_t slot)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
        pSlot->m_bReady = ready ? 1 : 0;
}

void cMessageSystemMultiplayerClient::ClientProcessPlayerPosition(int32_t slot, int32_t position)
{
    // -1 clears the slot's house and 0 to 15 set it. Any other number leaves the slot unchanged,
    // so later uses of m_iPlayerID as a house stay in range.
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot); pSlot && (position == -1 || IsHouse(position)))
        pSlot->m_iPlayerID = position;
}

void cMessageSystemMultiplayerClient::ClientProcessPositionGranted(int32_t slot, int32_t position)
{
    ClientProcessPlayerPosition(slot, position);
}

void cMessageSystemMultiplayerClient::ClientProcessColor(int32_t slot, int32_t color)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
        pSlot->m_iHeraldryColor = color;
}

void cMessageSystemMultiplayerClient::ClientProcessPattern(int32_t slot, int32_t pattern)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
        pSlot->m_iHeraldryPattern = pattern;
}

void cMessageSystemMultiplayerClient::ClientProcessPortrait(int32_t slot, int32_t portrait)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
        pSlot->m_iPortrait = portrait;
}

void cMessageSystemMultiplayerClient::ClientProcessTrim(int32_t slot, int32_t trim)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
        pSlot->m_iTrim = trim;
}

void cMessageSystemMultiplayerClient::ClientProcessServerExitGame(const cNetMessage&)
{
    // Queued instead of run at once, as this is called from message handling. With a winner
    // already known the host's leaving is expected and needs no notice.
    if (GetServerGame().m_iWinner == -1)
        QueueDialogCallback(CB_HOST_END_SESSION, nullptr, nullptr, 0, false);
    m_bStopped = 1;
}

void cMessageSystemMultiplayerClient::ProcessPlayerLeft(const cNetMessage& message)
{
    // Byte 0 is the message ID and byte 1 the house, read as signed: 0xFF gives -1. A message too
    // short to hold it also gives -1, and IsHouse turns both away.
    const int32_t player = message.iSize >= 2 ? int8_t(message.pData[1]) : -1;
    // The local player's own house is left out, so nobody is told of their own departure.
    if (IsHouse(player) && player != gGame.m_User.m_iPlayerID)
        PostReplacedByComputer(player);
}

void cMessageSystemMultiplayerClient::ClientSendMessageExitGame(int32_t player)
{
    Session().SendPlayerLeft(Session().m_pServerConnection, player);
}

// ---------------------------------------------------------------------------
// server

cMessageSystemMultiplayerServer::cMessageSystemMultiplayerServer(cNetSession* pSession)
    : m_pSession(&SessionOrGame(pSession))
{
    if (pSession)
        pSession->m_pMessageSystem = this;
}

cMessageSystemMultiplayerServer::~cMessageSystemMultiplayerServer()
{
    Session().Shutdown();
    if (Session().m_pMessageSystem == this)
        Session().m_pMessageSystem = nullptr;
}

void cMessageSystemMultiplayerServer::Destroy(bool bFree)
{
    // The session goes first, so that the front end hears of the closing only when the connections
    // are already down. As on the client, bFree makes the destructor repeat the shutdown.
    Session().Shutdown();
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->OnServerClosed();
    if (bFree)
        delete this;
}

void cMessageSystemMultiplayerServer::Broadcast(const uint8_t* message, int32_t length)
{
    Session().SendToList(Session().m_pClientConnections, message, length);
}

void cMessageSystemMultiplayerServer::Update()
{
    if (!m_bStopped)
        Session().ServerUpdate();
}

bool cMessageSystemMultiplayerServer::StartDiscovery()
{
    // Without the socket nothing can be announced, so the front end is not told that the server
    // has started.
    if (!Session().OpenDiscoverySocket())
        return false;
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->OnServerStarted();
    // Set back to bring the first announcement forward. PollDiscovery asks for more than 2
    // seconds, so started at second 100 this stores 98 and the first one goes out at 101.
    m_iLastAnnounceTime = NowSeconds(Session()) - 2;
    return true;
}

// On the server, discovery means announcing its own game, not looking for others, so the result is
// false whether or not something was sent.
bool cMessageSystemMultiplayerServer::PollDiscovery()
{
    const int32_t now = NowSeconds(Session());
    // On a whole-second clock "more than 2" means every third second at the earliest: after an
    // announcement at 101 the next is due at 104.
    if (now - m_iLastAnnounceTime > 2)
    {
        static const MultiplayerGameInfo kNoGame;
        // The game info is copied for this one broadcast. Without a front end there is no game to
        // describe and a default record is sent instead.
        const MultiplayerGameInfo info =
            g_pMultiplayerInterface ? *g_pMultiplayerInterface->m_pGameInfo : kNoGame;
        Session().BroadcastGameInfo(info);
        m_iLastAnnounceTime = now;
    }
    return false;
}

bool cMessageSystemMultiplayerServer::OpenConnection() { return Session().OpenListenSocket(); }

bool cMessageSystemMultiplayerServer::PollConnection(int32_t& status)
{
    // One attempt to accept a joiner per call. The result is the same whether or not somebody
    // connected, so callers learn of a joiner from the session's connection list.
    status = -1;
    Session().AcceptConnection();
    return true;
}

void cMessageSystemMultiplayerServer::StopListening() { Session().CloseListenSocket(); }

void cMessageSystemMultiplayerServer::SendChatMessage(const char16_t* text, int32_t recipientKind,
                                                      int32_t targetSlot)
{
    if (!text || !*text)
        return;
    // The host is slot 0 and has no connection to itself. The text therefore goes to the clients
    // by message and to the host's own display by the direct call below.
    Session().SendChat(Session().m_pClientConnections, 0, recipientKind, targetSlot, text);
    ShowChat(Session(), 0, text);
}

void cMessageSystemMultiplayerServer::AdvanceAllToPlayerSetup()
{
    m_bLeftStagingRoom = 1;
    Session().SendOpenPlayerSetup(Session().m_pClientConnections);
}

void cMessageSystemMultiplayerServer::StartGameForAll()
{
    // The lock comes before the launch message, so no house can change any more once the clients
    // have been told to start.
    m_bSetupLocked = 1;
    Session().SendLaunchGame(Session().m_pClientConnections);
    // Pushes the launch out now, without waiting for the next session update.
    Session().FlushAll();
}

// One step of the host's wait, repeated until it returns true. When each connection is ready, and
// has sent its castles if the game uses them, it fixes who plays which house, tells the clients
// and gives the start sign. With no connections left the loops are empty and the host starts
// alone.
bool cMessageSystemMultiplayerServer::WaitForAllReady()
{
    cNetSession& session = Session();
    session.ReceiveAll(false);
    session.FlushAll();   // the keep-alives of the wait
    // Castle lists are waited for only in a game with custom castles, and the flag they set comes
    // from ProcessCastleList.
    const bool bCastles = g_pMultiplayerInterface && g_pMultiplayerInterface->m_pGameInfo->m_bCustomCastles;
    bool bCastlesMissing = false;
    for (NetConnection* p = session.m_pClientConnections; p; p = p->m_pNext)
    {
        if (!p->m_bReady)
            return false;
        bCastlesMissing |= bCastles && !p->m_bCastlesReceived;
    }
    if (bCastlesMissing)
        return false;
    for (NetConnection* p = session.m_pClientConnections; p; p = p->m_pNext)
    {
        // The lists and their flags are dropped together, so a later wait in such a game needs new
        // lists and is not satisfied by old ones.
        p->m_pCastles.reset();
        p->m_bCastlesReceived = 0;
    }
    // Slot 0 is the host's, which has no entry in the connection list and is therefore handled
    // before the loop.
    const int32_t host = session.m_aSlots[0].m_iPlayerID;
    gGame.m_User.SetPlayerID(host);
    session.SendSlotPlayer(session.m_pClientConnections, 0, host);
    for (NetConnection* p = session.m_pClientConnections; p; p = p->m_pNext)
    {
        const NetPlayerSlot* pSlot = session.GetPlayerSlot(p->m_iSlot);
        // Binds the connection to its house. IsOwnHouse and IsOwnArmy compare later requests with
        // this value, so a connection left at -1 can command nothing through them.
        p->m_iPlayerID = pSlot ? pSlot->m_iPlayerID : -1;
        session.SendYourPlayerID(p, p->m_iPlayerID);
        session.SendSlotPlayer(session.m_pClientConnections, p->m_iSlot, p->m_iPlayerID);
    }
    // Placed after the houses and before the start sign, so the clients are sent the owners first,
    // then the armies, and only then the word to begin.
    AnnounceArmiesAtStart();
    // The extra one is the host, who plays without a connection: three clients give a count of 4.
    session.SendStartReady(session.m_pClientConnections, session.m_iConnectionCount + 1);
    session.FlushAll();
    // Opens the way for MayNotify. Notifications guarded by it are not sent to the clients before
    // this point.
    m_bAllReady = 1;
    CloseWaitingScreen(u"Waiting_For_Player_X");
    return true;
}

void cMessageSystemMultiplayerServer::ProcessScreenChanges()
{
    // The server's turn keeps announcing the game and accepting joiners before the front end looks
    // at the session, so a joiner accepted now is already seen in this call.
    PollDiscovery();
    int32_t status;
    PollConnection(status);
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->ProcessSession(&Session());
}

void cMessageSystemMultiplayerServer::SetLocalPlayerName(const char16_t* name)
{
    // Goes the same way as a client's name, so the host's name is also made unique and announced.
    ProcessPlayerName(name, 0);
    g_iLocalNetSlot = 0;
    // The host counts as ready as soon as it has a name and needs no ready step of its own.
    Session().m_aSlots[0].m_bReady = 1;
}

void cMessageSystemMultiplayerServer::SetLocalPlayerReady(bool ready)
{
    Session().m_aSlots[0].m_bReady = ready ? 1 : 0;
    Session().SendPlayerReady(Session().m_pClientConnections, 0, ready);
}

void cMessageSystemMultiplayerServer::OnSendBacklogCleared() { CloseWaitingScreens(); }

bool cMessageSystemMultiplayerServer::IsPositionFree(int32_t slot, int32_t position) const
{
    // Any number of slots may be without a house, so -1 can never be taken.
    if (position == -1)
        return true;
    if (!IsHouse(position))
        return false;
    // A slot counts as occupied only if it has a name, so a house left behind in an empty slot
    // does not block it. The asking slot is skipped, so choosing one's present house again
    // succeeds.
    for (int32_t i = 0; i < cNetSession::kPlayerSlots; ++i)
        if (i != slot && Session().m_aSlots[i].HasName() && Session().m_aSlots[i].m_iPlayerID == position)
            return false;
    return true;
}

void cMessageSystemMultiplayerServer::ChooseSetupPosition(int32_t position)
{
    // A refused choice changes nothing and sends nothing, so every machine keeps showing the
    // former house.
    if (m_bSetupLocked || !IsPositionFree(0, position))
        return;
    Session().m_aSlots[0].m_iPlayerID = position;
    // The host's user record has to follow its slot here. A client instead gets its house through
    // the messages at the start.
    gGame.m_User.SetPlayerID(position);
    Session().SendSlotValue(Session().m_pClientConnections, MsgSlotHouse, 0, position);
}

// The same check as for the host, applied to a client's slot. The announcement goes to the whole
// client list, and for the asking client it is also the answer that its choice was granted.
void cMessageSystemMultiplayerServer::ServerProcessPositionRequest(int32_t slot, int32_t position)
{
    NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot);
    if (!pSlot || m_bSetupLocked || !IsPositionFree(slot, position))
        return;
    pSlot->m_iPlayerID = position;
    Session().SendSlotValue(Session().m_pClientConnections, MsgSlotHouse, slot, position);
}

namespace
{
// Walks round the choices 0 to n - 1 in the given direction and returns the first one no other
// named slot holds. The member pointer selects color or pattern, so both follow the same rule.
// With n = 8, current 7 and step 1 the walk tries 0 first. If 0 is held by another slot it goes on
// to 1.
int32_t NextFree(const cNetSession& session, int32_t slot, int32_t direction, int32_t NetPlayerSlot::*field)
{
    const int32_t n = cMessageSystemMultiplayerServer::kHeraldryChoices;
    const NetPlayerSlot* pSlot = session.GetPlayerSlot(slot);
    const int32_t current = pSlot ? pSlot->*field : -1;
    const int32_t step = direction < 0 ? -1 : 1;
    // From "none" the first step forward is 0 and backward the last.
    int32_t v = current < 0 || current >= n ? (step > 0 ? n - 1 : 0) : current;
    for (int32_t tries = 0; tries < n; ++tries)
    {
        // Adding n keeps the sum from going negative, as % in C++ keeps the sign: with n = 8,
        // stepping back from 0 gives (0 - 1 + 8) % 8 = 7.
        v = (v + step + n) % n;
        bool bHeld = false;
        // The asking slot does not block itself, so a full round can end on its own present
        // choice.
        for (int32_t i = 0; i < cNetSession::kPlayerSlots && !bHeld; ++i)
            bHeld = i != slot && session.m_aSlots[i].HasName() && session.m_aSlots[i].*field == v;
        if (!bHeld)
            return v;
    }
    // Reached when other slots hold all n choices. The caller then stores and announces the value
    // the slot already had, which may be -1.
    return current;
}
}

int32_t cMessageSystemMultiplayerServer::FindNextFreeHeraldryColor(const cNetSession& session, int32_t slot,
                                                                   int32_t direction)
{
    return NextFree(session, slot, direction, &NetPlayerSlot::m_iHeraldryColor);
}

int32_t cMessageSystemMultiplayerServer::FindNextFreeHeraldryPattern(const cNetSession& session, int32_t slot,
                                                                     int32_t direction)
{
    return NextFree(session, slot, direction, &NetPlayerSlot::m_iHeraldryPattern);
}

// The result is stored before it is sent, and it is sent even if the search ended on the old
// value.
void cMessageSystemMultiplayerServer::StepHeraldry(int32_t slot, int32_t direction, bool bColor)
{
    NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot);
    if (!pSlot)
        return;
    if (bColor)
    {
        pSlot->m_iHeraldryColor = FindNextFreeHeraldryColor(Session(), slot, direction);
        Session().SendSlotValue(Session().m_pClientConnections, MsgSlotColor, slot, pSlot->m_iHeraldryColor);
    }
    else
    {
        pSlot->m_iHeraldryPattern = FindNextFreeHeraldryPattern(Session(), slot, direction);
        Session().SendSlotValue(Session().m_pClientConnections, MsgSlotPattern, slot, pSlot->m_iHeraldryPattern);
    }
}

void cMessageSystemMultiplayerServer::SetPortrait(int32_t slot)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
    {
        pSlot->m_iPortrait = 0;
        Session().SendSlotValue(Session().m_pClientConnections, MsgSlotPortrait, slot, 0);
    }
}

void cMessageSystemMultiplayerServer::ToggleTrim(int32_t slot)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
    {
        // Only 1 turns into 0. Anything else, an unset -1 included, becomes 1, so the first toggle
        // of a fresh slot switches the trim on.
        pSlot->m_iTrim = pSlot->m_iTrim == 1 ? 0 : 1;
        Session().SendSlotValue(Session().m_pClientConnections, MsgSlotTrim, slot, pSlot->m_iTrim);
    }
}

void cMessageSystemMultiplayerServer::ShowChatMessage(int32_t senderSlot, const char16_t* text,
                                                      int32_t recipientKind, int32_t targetSlot)
{
    // The server passes a client's line on to the client list, the sender's connection included,
    // and then shows it to the host, who is not on that list.
    Session().SendChat(Session().m_pClientConnections, senderSlot, recipientKind, targetSlot, text);
    ShowChat(Session(), senderSlot, text);
}

void cMessageSystemMultiplayerServer::ProcessPlayerName(const char16_t* name, int32_t slot)
{
    NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot);
    if (!pSlot)
        return;
    if (!name)
    {
        Session().SendSlotName(Session().m_pClientConnections, slot, nullptr);
        return;
    }
    // Two players may ask for the same name. The clients, the asker among them, are sent the name
    // as changed here, so each table holds the same one.
    const std::u16string unique = Session().MakeUniqueName(name, slot);  // the slot's own name left out
    pSlot->SetName(unique.c_str());
    Session().SendSlotName(Session().m_pClientConnections, slot, unique.c_str());
}

void cMessageSystemMultiplayerServer::ProcessPlayerReady(bool ready, int32_t slot)
{
    if (NetPlayerSlot* pSlot = Session().GetPlayerSlot(slot))
    {
        pSlot->m_bReady = ready ? 1 : 0;
        Session().SendPlayerReady(Session().m_pClientConnections, slot, ready);
    }
}

// A house that has left is announced to the clients and then handed to the computer on the server.
// Each client posts its own notice on receipt, and the host posts one here.
void cMessageSystemMultiplayerServer::ProcessPlayerLeft(const cNetMessage& message)
{
    if (message.iSize < 2)
        return;
    const int32_t player = int8_t(message.pData[1]);
    cPlayer* pPlayer = IsHouse(player) ? gGame.GetPlayer(player) : nullptr;
    // A house already run by the computer stops here, so a repeated report neither goes out again
    // nor hands the house over twice.
    if (!pPlayer || pPlayer->IsComputerControlled())
        return;
    if (Session().m_pClientConnections)
        Session().SendPlayerLeft(Session().m_pClientConnections, player);
    // The host's notice appears only if the handover took place.
    if (pPlayer->HandOverToComputer())
        PostReplacedByComputer(player);
}

void cMessageSystemMultiplayerServer::ProcessCastleList(const cNetMessage& message)
{
    NetConnection* pFrom = message.pFrom;
    int32_t origin;
    // The list is decoded into a separate object, so a message that cannot be read leaves the
    // connection's former list and flag untouched.
    auto pList = std::make_unique<std::vector<NetCastleRecord>>();
    if (!pFrom || !ReadCastleList(message, origin, *pList))
        return;
    pFrom->m_pCastles = std::move(pList);
    // WaitForAllReady holds the start back until this flag is set on each connection of a game
    // with custom castles.
    pFrom->m_bCastlesReceived = 1;
}

void cMessageSystemMultiplayerServer::ServerExitGame()
{
    Session().SendServerExitGame(Session().m_pClientConnections);
    // Pushed out at once, as the host is about to leave and may not run another session update.
    Session().FlushAll();
}

// ---------------------------------------------------------------------------
// the client's tick pacing

int32_t cClientTickPacer::TicksDue(int32_t tick, int32_t allowed, int32_t due)
{
    // A client that has fallen far behind the server runs extra ticks, up to kCatchUpMargin short
    // of the limit. At tick 100 with due 1 and allowed 110 + kCatchUpMargin, 101 is below 110 and
    // the result is 10. A client nearer to the limit keeps its normal pace.
    if (tick + due < allowed - kCatchUpMargin)
        return allowed - kCatchUpMargin - tick;
    return due;
}

// The client may run a tick only below the limit the server has allowed. At the limit it stands
// still, and the waiting screen opens once the standstill has lasted kWaitScreenSeconds, so short
// hitches do not make it flicker.
bool cClientTickPacer::MayRunTick(int32_t tick, int32_t allowed, int32_t nowSeconds)
{
    if (tick < allowed)
    {
        // Closes the screen only if this pacer opened it, so a wait begun elsewhere keeps its
        // dialog.
        if (m_bWaitingShown)
            CloseWaitingScreen(u"Waiting_For_Players");
        m_bWaitingShown = false;
        // -1 means "not blocked". Without the reset the next standstill would count from the start
        // of the former one and show the screen too early.
        m_iBlockedSince = -1;
        return true;
    }
    // The time is taken on the first blocked call only, so repeated calls measure the whole
    // standstill.
    if (m_iBlockedSince < 0)
        m_iBlockedSince = nowSeconds;
    // Before the first allowance the wait shows at once.
    const bool bFirst = tick == 0 && allowed == 0;
    if (!m_bWaitingShown && (bFirst || nowSeconds - m_iBlockedSince >= kWaitScreenSeconds))
    {
        OpenWaitingScreen(u"Waiting_For_Players");
        m_bWaitingShown = true;
    }
    return false;
}
