// The network session's connections: opening, accepting and connecting,
// the send batches, the receive loop with its carry-over, the keep-alive and
// the sweep of lost connections.
#include "net/cNetSession.h"

#include <algorithm>
#include <cstring>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "net/NetWire.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

// Carries framed messages over TCP between a host and its clients. Outgoing messages gather in a
// batch per connection until Flush, and bytes the socket does not take wait in m_Unsent; incoming
// bytes pass through one shared buffer, are cut into frames for DispatchMessage, and an incomplete
// tail is carried over to the next call. A failure only marks a connection dead:
// RemoveDeadConnections later reports and deletes it, so the list is not changed while it is being
// walked. FinishFrame sends the batches and then takes the steps that replace the message system,
// so it must run outside message handling. The session owns its connections through raw pointers.
int32_t g_iLocalNetSlot = -1;

namespace
{
// The one receive buffer of every connection: it holds data only while one
// connection is being processed.
uint8_t g_aReceiveBuffer[cNetSession::kReceiveBufferBytes];
}

// ---------------------------------------------------------------------------
// NetPlayerSlot

void NetPlayerSlot::SetName(const char16_t* name)
{
    m_pName.reset();
    if (!name)
        return;
    size_t n = 0;
    while (name[n])
        ++n;
    // One element more than the length, for the terminator that the copy includes: "Bob" takes
    // four.
    m_pName = std::make_unique<char16_t[]>(n + 1);
    std::copy(name, name + n + 1, m_pName.get());
}

void NetPlayerSlot::Clear()
{
    m_pName.reset();
    m_bReady = 0;
    m_iPlayerID = -1;
}

// ---------------------------------------------------------------------------
// NetConnection

NetConnection::NetConnection(cNetSession* session, sockets::Handle socket)
    : m_hSocket(socket), m_pSession(session)
{
    // Both clocks start at the present time, so a new connection does not count as silent at its
    // first Receive.
    m_tLastSend = m_tLastReceive = session ? session->Now() : std::time(nullptr);
}

NetConnection::~NetConnection()
{
    if (m_hSocket != sockets::kInvalidHandle)
        sockets::Close(m_hSocket);
}

bool NetConnection::Send(const uint8_t* message, int32_t length)
{
    // True means only that the connection was alive on entry. The message waits in the batch, and
    // one that is too long is dropped by Append although the result is still true.
    if (m_bDead)
        return false;
    // Queuing a message already counts as sending, which puts off the next keep-alive.
    m_tLastSend = m_pSession->Now();
    Append(message, length);
    return true;
}

void NetConnection::Append(const uint8_t* message, int32_t length)
{
    if (length < 0 || length + 1 > cNetSession::kMaxFrameLength)
    {
        LogPrintf(kMessagesLog, u"a", u"Network: a message of %d bytes is too long to send: dropped\n", length);
        return;
    }
    // A frame is a 4-byte little-endian length, the message and a trailer byte, and the length
    // counts message and trailer. A message of 10 bytes gives L = 11 and takes 15 bytes in all.
    const int32_t L = length + 1;
    // A batch without room for the whole frame goes out first, so a frame is never split between
    // two batches.
    if (m_iSendFill + L + 4 > kSendBufferBytes)
        Flush();
    // Tested after the flush: a frame this long always fails the test above, so the earlier
    // messages have already been handed on and the order is kept.
    if (L + 4 > kSendBufferBytes)
    {
        // Longer than a whole batch: framed on its own and sent after the batch.
        std::vector<uint8_t> frame(size_t(L) + 4);
        PutLE32(frame.data(), uint32_t(L));
        std::memcpy(frame.data() + 4, message, size_t(length));
        frame[size_t(L) + 3] = cNetSession::kFrameTrailer;
        SendOrKeep(frame.data(), frame.size());
        return;
    }
    uint8_t* p = m_aSendBuffer + m_iSendFill;
    PutLE32(p, uint32_t(L));
    std::memcpy(p + 4, message, size_t(length));
    p[L + 3] = cNetSession::kFrameTrailer;
    m_iSendFill += L + 4;
}

void NetConnection::SendOrKeep(const uint8_t* data, size_t size)
{
    if (m_bDead || size == 0)
        return;
    // With older bytes still waiting, the new ones must queue behind them; sending directly would
    // let them overtake and break up the frames.
    const bool bWasKept = !m_Unsent.empty();
    if (!bWasKept)
    {
        const long n = sockets::Send(m_hSocket, data, size);
        if (n == sockets::kError)
        {
            m_bDead = 1;
            return;
        }
        // A result that is neither the error nor positive counts as nothing sent. If 600 of 1000
        // bytes go out, the last 400 are kept below.
        const size_t sent = n > 0 ? size_t(n) : 0;
        m_pSession->m_iBytesSent += int32_t(sent);
        data += sent;
        size -= sent;
        if (size == 0)
            return;
    }
    // The limit keeps a peer that stops reading from filling memory without end; its connection is
    // given up instead.
    if (m_Unsent.size() + size > kMaxBacklogBytes)
    {
        LogPrintf(kMessagesLog, u"a", u"Network: connection %d takes no data: dropped\n", m_iNumber);
        m_bDead = 1;
        return;
    }
    m_Unsent.insert(m_Unsent.end(), data, data + size);
    // Reported only when the backlog begins, not for each addition. Flush makes the matching call
    // once it is empty again.
    if (!bWasKept)
        if (cMessageSystem* pMessages = m_pSession->GetMessageSystem())
            pMessages->OnSendBacklogStarted();
}

void NetConnection::Flush()
{
    // The backlog goes before the batch, since its bytes are older. If part of it remains,
    // SendOrKeep adds the batch behind it.
    if (!m_Unsent.empty() && !m_bDead)
    {
        const long n = sockets::Send(m_hSocket, m_Unsent.data(), m_Unsent.size());
        if (n == sockets::kError)
            m_bDead = 1;
        else if (n > 0)
        {
            m_pSession->m_iBytesSent += int32_t(n);
            m_Unsent.erase(m_Unsent.begin(), m_Unsent.begin() + n);
            if (m_Unsent.empty())
                if (cMessageSystem* pMessages = m_pSession->GetMessageSystem())
                    pMessages->OnSendBacklogCleared();
        }
    }
    if (m_iSendFill > 0)
        SendOrKeep(m_aSendBuffer, size_t(m_iSendFill));
    // Reset in every case: the bytes are now sent, kept in m_Unsent, or given up with a dead
    // connection.
    m_iSendFill = 0;
    std::memset(m_aSendBuffer, 0, sizeof m_aSendBuffer);
}

void NetConnection::Close()
{
    if (m_hSocket != sockets::kInvalidHandle)
        sockets::Close(m_hSocket);
    // Marked invalid so that the destructor does not close the same handle a second time.
    m_hSocket = sockets::kInvalidHandle;
    // Deleting a connection does not free its player slot; only this method does, so it has to be
    // called first when the slot is to be used again.
    if (NetPlayerSlot* pSlot = m_pSession ? m_pSession->GetPlayerSlot(m_iSlot) : nullptr)
        pSlot->Clear();
}

void NetConnection::CheckKeepAlive()
{
    if (m_pSession->Now() - m_tLastSend >= cNetSession::kKeepAliveSeconds)
        m_pSession->SendKeepAlive(this);
}

// ---------------------------------------------------------------------------
// cNetSession

cNetSession::cNetSession() = default;

cNetSession::~cNetSession()
{
    DeleteConnection(m_pListenConnection);
    DeleteConnection(m_pDiscoveryConnection);
    DeleteConnection(m_pServerConnection);
    while (m_pClientConnections)
    {
        // The head moves on before the delete, because the next pointer lies inside the object
        // being deleted.
        NetConnection* p = m_pClientConnections;
        m_pClientConnections = p->m_pNext;
        delete p;
    }
}

// Takes the pointer by reference so that the owner's copy becomes null too. A null pointer is
// accepted, since deleting it does nothing.
void cNetSession::DeleteConnection(NetConnection*& connection)
{
    delete connection;
    connection = nullptr;
}

cMessageSystem* cNetSession::GetMessageSystem() const
{
    // A message system set on the session takes precedence over the game's. The result can be
    // null, and callers have to test it.
    return m_pMessageSystem ? m_pMessageSystem : gGame.GetMessageSystem();
}

bool cNetSession::IsGameStarted() const
{
    const cMessageSystem* pMessages = GetMessageSystem();
    return pMessages && pMessages->m_bAllReady;
}

int32_t cNetSession::GetPlayerCount() const
{
    const cMessageSystem* pMessages = GetMessageSystem();
    // The server adds itself to its connections, so three clients make four players. A client has
    // no such list and uses the count kept in m_iGamePlayerCount.
    return pMessages && pMessages->IsServer() ? m_iConnectionCount + 1 : m_iGamePlayerCount;
}

int32_t cNetSession::CountUsedSlots() const
{
    return int32_t(std::count_if(std::begin(m_aSlots), std::end(m_aSlots),
                                 [](const NetPlayerSlot& s) { return s.HasName(); }));
}

int32_t cNetSession::AssignFreeSlot(NetConnection* connection)
{
    // The search starts at 1, so slot 0 is never handed out here.
    for (int32_t i = 1; i < kPlayerSlots; ++i)
        if (!m_aSlots[i].HasName())
        {
            // The single space reserves the slot until the real name arrives; without it the next
            // call would find the same slot free.
            m_aSlots[i].SetName(u" ");
            if (connection)
                connection->m_iSlot = i;
            return i;
        }
    return -1;
}

std::u16string cNetSession::MakeUniqueName(const char16_t* name, int32_t ownSlot) const
{
    const std::u16string base = name ? name : u"";
    std::u16string candidate = base;
    // The slot's own name (a player renaming himself) takes nothing from him.
    const auto taken = [this, ownSlot](const std::u16string& s) {
        // Names are compared without regard to case, so "bob" collides with "Bob".
        for (int32_t i = 0; i < kPlayerSlots; ++i)
            if (i != ownSlot && m_aSlots[i].HasName() && WStrICmp(m_aSlots[i].GetName(), s.c_str()) == 0)
                return true;
        return false;
    };
    // The number is added to the original name each time, not to the last attempt: "Bob" becomes
    // "Bob0", then "Bob1". The slots are limited in number, so a free name is always found.
    for (int32_t n = 0; taken(candidate); ++n)
        candidate = base + Utf8ToU16(std::to_string(n));
    return candidate;
}

bool cNetSession::OpenListenSocket()
{
    const sockets::Handle h = sockets::OpenTcp();
    if (h == sockets::kInvalidHandle)
        return false;
    // A host that left a moment ago may still hold the port in its closing state.
    sockets::SetReuseAddress(h);
    if (!sockets::Bind(h, sockets::Address{0, m_Settings.m_uGamePort}) || !sockets::Listen(h, 1))
    {
        sockets::Close(h);
        return false;
    }
    // The former listening connection is replaced only once the new socket works. From here on the
    // handle belongs to the new object, whose destructor closes it.
    DeleteConnection(m_pListenConnection);
    m_pListenConnection = new NetConnection(this, h);
    m_pListenConnection->m_Address.m_uPort = sockets::GetLocalPort(h);
    return true;
}

void cNetSession::AcceptConnection()
{
    // One place is the host's own: with m_iMaxPlayers at 4, no more than three connections are
    // accepted. The slot count limits this as well.
    if (m_iConnectionCount >= std::min(m_iMaxPlayers, kPlayerSlots) - 1)
        return;
    // Opened on demand, which also brings listening back after a full game has closed the socket
    // and a player has then left.
    if (!m_pListenConnection && !OpenListenSocket())
        return;
    sockets::Address from;
    const sockets::Handle h = sockets::Accept(m_pListenConnection->m_hSocket, &from);
    if (h == sockets::kInvalidHandle)
        return;
    NetConnection* pConnection = new NetConnection(this, h);
    pConnection->m_Address = from;
    AddClientConnection(pConnection);
}

int32_t cNetSession::AddClientConnection(NetConnection* connection)
{
    connection->m_pSession = this;
    // The session takes ownership and puts the connection at the head, so the list runs from
    // newest to oldest.
    connection->m_pNext = m_pClientConnections;
    m_pClientConnections = connection;
    connection->m_iNumber = ++m_iConnectionCounter;
    ++m_iConnectionCount;
    // -1 only reports that a socket option could not be set; the connection is in the list all the
    // same.
    int32_t result = 0;
    if (!sockets::SetNoDelay(connection->m_hSocket, false))
        result = -1;
    if (sockets::GetSendBufferSize(connection->m_hSocket) < 50000 &&
        !sockets::SetSendBufferSize(connection->m_hSocket, 50000))
        result = -1;
    // The host is counted in: with m_iMaxPlayers at 4, the third client makes 3 + 1 and ends the
    // listening.
    if (m_iConnectionCount + 1 >= m_iMaxPlayers)
        CloseListenSocket();
    // The joiner's request (110) decides its slot on either network
    // (CheckJoinRequest); it learns the named slots at once.
    for (int32_t i = 0; i < kPlayerSlots; ++i)
        if (m_aSlots[i].HasName())
        {
            SendSlotName(connection, i, m_aSlots[i].GetName());
            SendPlayerReady(connection, i, m_aSlots[i].m_bReady != 0);
        }
    return result;
}

void cNetSession::CloseListenSocket()
{
    DeleteConnection(m_pListenConnection);
}

bool cNetSession::OpenClientSocket()
{
    const sockets::Handle h = sockets::OpenTcp();
    if (h == sockets::kInvalidHandle)
        return false;
    DeleteConnection(m_pServerConnection);
    m_pServerConnection = new NetConnection(this, h);
    return true;
}

bool cNetSession::ConnectToServer(const char16_t* address)
{
    std::string text = U16ToUtf8(address ? address : u"");
    if (text.size() > 256)
        text.resize(256);
    sockets::Address peer;
    // Parsed before any socket is opened, so an unreadable address leaves an existing server
    // connection untouched.
    if (!sockets::ParseAddress(text.c_str(), peer))
        return false;
    if (!OpenClientSocket())
        return false;
    // The port comes from the settings in every case and replaces one that parsing may have set.
    peer.m_uPort = m_Settings.m_uGamePort;
    m_pServerConnection->m_Address = peer;
    // A result of zero or more does not yet mean connected; PollConnect has to be called to learn
    // the outcome.
    if (sockets::Connect(m_pServerConnection->m_hSocket, peer) >= 0)
        return true;
    DeleteConnection(m_pServerConnection);
    return false;
}

bool cNetSession::PollConnect(int32_t& state)
{
    // The state becomes 1 when connected and 2 when failed or without a connection. While the
    // attempt is pending it is not written, so the caller must give it a starting value.
    if (!m_pServerConnection)
    {
        state = 2;
        return false;
    }
    switch (sockets::PollConnect(m_pServerConnection->m_hSocket))
    {
    case 1:
        state = 1;
        // The silence clock restarts here, so the time spent connecting does not count against the
        // server.
        m_pServerConnection->m_tLastReceive = Now();
        return true;
    case 2:
        state = 2;
        DeleteConnection(m_pServerConnection);
        return false;
    default:
        return false;
    }
}

bool cNetSession::Receive(NetConnection* connection)
{
    if (connection->m_bDead)
        return false;
    int32_t n = 0;
    if (connection->m_pCarry)
    {
        // The tail of the last call goes to the front and new bytes are read in behind it, so a
        // split frame becomes whole again. The carry itself is kept until bytes arrive, so a call
        // that receives nothing loses none of it.
        n = connection->m_iCarryLength;
        std::memcpy(g_aReceiveBuffer, connection->m_pCarry.get(), size_t(n));
    }
    const long k = sockets::Recv(connection->m_hSocket, g_aReceiveBuffer + n, size_t(kReceiveBufferBytes - n));
    const time_t now = Now();
    if (k == sockets::kError || k == 0)
    {
        // An error, or the peer's orderly close: nothing more comes on it.
        connection->m_bDead = 1;
        return false;
    }
    if (k == sockets::kWouldBlock)
    {
        // Silence is judged only when no bytes came; any received byte restarts the clock.
        if (now - connection->m_tLastReceive >= kSilenceSeconds)
        {
            LogPrintf(kMessagesLog, u"a", u"Network: connection %d silent for %d s: dropped\n",
                      connection->m_iNumber, kSilenceSeconds);
            connection->m_bDead = 1;
            return false;
        }
    }
    else
    {
        connection->m_tLastReceive = now;
        m_iBytesReceived += int32_t(k);
        connection->m_pCarry.reset();
        connection->m_iCarryLength = 0;
        const uint8_t* p = g_aReceiveBuffer;
        const uint8_t* end = g_aReceiveBuffer + n + k;
        while (p < end && !connection->m_bDead)
        {
            const int32_t avail = int32_t(end - p);
            if (avail >= 4)
            {
                const int32_t L = int32_t(GetLE32(p));
                // With L = 11 a frame needs 15 bytes, so 9 available bytes are left for the next
                // call. A length out of range is not waited for but goes straight to
                // DispatchMessage.
                if (L >= 1 && L <= kMaxFrameLength && avail < L + 4)
                    break;   // a frame still coming
            }
            else
                break;
            const uint8_t* next = DispatchMessage(connection, p, avail);
            // Null means the bytes could not be taken as a message. Where the next frame begins is
            // then unknown, so the connection cannot be continued.
            if (!next)
            {
                connection->m_bDead = 1;
                return false;
            }
            p = next;
        }
        if (p < end && !connection->m_bDead)
        {
            // The tail is copied out because the shared buffer is overwritten when the next
            // connection is processed.
            connection->m_iCarryLength = int32_t(end - p);
            connection->m_pCarry = std::make_unique<uint8_t[]>(size_t(connection->m_iCarryLength));
            std::memcpy(connection->m_pCarry.get(), p, size_t(connection->m_iCarryLength));
        }
    }
    if (connection->m_bDead)
        return false;
    connection->CheckKeepAlive();
    return true;
}

void cNetSession::ClientUpdate()
{
    // The byte counters start over with each update, so they hold the traffic since the last one
    // began.
    m_iBytesReceived = m_iBytesSent = 0;
    if (m_pServerConnection)
        Receive(m_pServerConnection);
    if (cMessageSystem* pMessages = GetMessageSystem())
        pMessages->BroadcastServerState();
    RemoveDeadConnections(false);
}

void cNetSession::ServerUpdate()
{
    m_iBytesReceived = m_iBytesSent = 0;
    if (m_pClientConnections)
    {
        // Receive only marks a connection dead and leaves it linked, so following m_pNext stays
        // valid; the removal comes at the end.
        for (NetConnection* p = m_pClientConnections; p; p = p->m_pNext)
            Receive(p);
        if (cMessageSystem* pMessages = GetMessageSystem())
            pMessages->BroadcastServerState();
        cServerGame& server = GetServerGame();
        // Every fifth tick the limit moves to nine ticks ahead: tick 10 allows up to 19 and tick
        // 15 up to 24, so four ticks are still in hand when the next limit is sent. The second
        // test keeps the same limit from being sent again if the tick has not advanced.
        if (server.m_iTick % 5 == 0 && server.m_iServerAllowedTick < server.m_iTick + 9)
        {
            server.m_iServerAllowedTick = server.m_iTick + 9;
            SendAllowedTick(m_pClientConnections, server.m_iServerAllowedTick);
        }
    }
    RemoveDeadConnections(true);
}

void cNetSession::ReceiveAll(bool bEndGame)
{
    for (NetConnection* p = m_pClientConnections; p; p = p->m_pNext)
        Receive(p);
    if (m_pServerConnection)
        Receive(m_pServerConnection);
    RemoveDeadConnections(bEndGame);
}

void cNetSession::RemoveDeadConnections(bool bEndGame)
{
    cMessageSystem* pMessages = GetMessageSystem();
    if (m_pServerConnection && m_pServerConnection->m_bDead)
    {
        if (pMessages)
            pMessages->OnConnectionLost(m_pServerConnection);
        // Tested again because the call above may itself have deleted the server connection.
        if (m_pServerConnection)
            m_pServerConnection->Close();
        DeleteConnection(m_pServerConnection);
    }
    bool bRemoved = false;
    // Walking by the address of the link lets the first and any later entry be unlinked in the
    // same way.
    for (NetConnection** pp = &m_pClientConnections; *pp;)
    {
        NetConnection* p = *pp;
        if (!p->m_bDead)
        {
            pp = &p->m_pNext;
            continue;
        }
        *pp = p->m_pNext;
        // The connection is out of the list before the message system hears of it, so what is sent
        // to the remaining clients does not go to the dead one.
        p->m_pNext = nullptr;
        if (pMessages)
        {
            pMessages->OnConnectionLost(p);
            if (p->m_iPlayerID != -1)
            {
                // The departure is written as a message and put through the handler for received
                // ones, so both cases take the same path. The array need only last for the call.
                const uint8_t left[2] = {MsgPlayerLeft, uint8_t(p->m_iPlayerID)};
                pMessages->ProcessPlayerLeft(cNetMessage{left, 2, p});
            }
            if (p->m_iSlot != -1)
                pMessages->ProcessPlayerName(nullptr, p->m_iSlot);
        }
        p->Close();
        delete p;
        --m_iConnectionCount;
        bRemoved = true;
    }
    // Asked for only when this sweep removed the last client; a host who has had no client yet is
    // not thrown out of the setup.
    if (bEndGame && bRemoved && !m_pClientConnections)
    {
        // Either step replaces the message system this sweep runs in: the
        // frame loop takes it (FinishFrame).
        if (IsGameStarted())
            m_bPlayAlonePending = true;
        else
            m_bLeaveSetupPending = true;
    }
}

void cNetSession::FlushAll()
{
    for (NetConnection* p = m_pClientConnections; p; p = p->m_pNext)
        p->Flush();
    if (m_pServerConnection)
        m_pServerConnection->Flush();
}

void cNetSession::FinishFrame()
{
    // Sent first, so that messages queued during this frame leave before the message system is
    // replaced.
    FlushAll();
    if (m_bLeaveSetupPending)
    {
        m_bLeaveSetupPending = false;
        // Tested again, because a new client may have joined since the request was made.
        if (g_pMultiplayerInterface && !m_pClientConnections)
            g_pMultiplayerInterface->LeaveGameSetupRoom();
    }
    if (!m_bPlayAlonePending)
        return;
    // Cleared before the tests, so a request that no longer applies is dropped and not tried again
    // next frame.
    m_bPlayAlonePending = false;
    if (m_pClientConnections || !gGame.IsMultiplayer() || !gGame.GetMessageSystem()->IsServer())
        return;
    // The old system is shut down before the assignment deletes it, and the front end is told only
    // once the single-player one is in place.
    gGame.m_pMessageSystem->Destroy(false);
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    if (g_pMultiplayerInterface)
    {
        g_pMultiplayerInterface->OnAllClientsGone();
        g_pMultiplayerInterface->OnLastOpponentGone();
    }
}

void cNetSession::SendToList(NetConnection* first, const uint8_t* message, int32_t length)
{
    for (NetConnection* p = first; p; p = p->m_pNext)
        p->Send(message, length);
}

void cNetSession::SendToListExcept(NetConnection* first, NetConnection* except, const uint8_t* message,
                                   int32_t length)
{
    // With a null exception every connection in the list gets the message.
    for (NetConnection* p = first; p; p = p->m_pNext)
        if (p != except)
            p->Send(message, length);
}

void cNetSession::Shutdown()
{
    DeleteConnection(m_pDiscoveryConnection);
    DeleteConnection(m_pServerConnection);
    while (m_pClientConnections)
    {
        NetConnection* p = m_pClientConnections;
        m_pClientConnections = p->m_pNext;
        p->Close();
        delete p;
        --m_iConnectionCount;
    }
    CloseListenSocket();
    // From here on the session returns to its starting values, so the same object can serve
    // another game.
    m_iMaxPlayers = 2;
    m_iConnectionCount = 0;
    m_iGamePlayerCount = 0;
    m_iConnectionCounter = 0;
    // A request left over from the ended session must not be carried out by the next FinishFrame.
    m_bPlayAlonePending = m_bLeaveSetupPending = false;
    // Clears the slots that belong to no connection too; Close emptied only those of the clients.
    for (NetPlayerSlot& slot : m_aSlots)
        slot.Clear();
    g_iLocalNetSlot = -1;
}

NetConnection* cNetSession::FindConnectionByPlayer(int32_t playerID) const
{
    // -1 stands for no player, so passing it would find the first connection without one, not a
    // particular player.
    for (NetConnection* p = m_pClientConnections; p; p = p->m_pNext)
        if (p->m_iPlayerID == playerID)
            return p;
    return nullptr;
}

NetConnection* cNetSession::FindWaitedForConnection() const
{
    // Null means that all clients are ready, or that there are none. With several still missing,
    // the most recently added one is returned.
    for (NetConnection* p = m_pClientConnections; p; p = p->m_pNext)
        if (!p->m_bReady)
            return p;
    return nullptr;
}
