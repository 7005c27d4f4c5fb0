// The network session on the loopback: the send batches, the reassembly of
// frames, the listen socket of a full game, the slots, the sweep of a lost
// server, the keep-alive and the drops of a closed, silent or hostile peer.
#include <gtest/gtest.h>

#include <numeric>

#include "NetLoopback.h"

using namespace net_test;

namespace
{
std::vector<uint8_t> ChatMessage(int32_t chars)
{
    // A chat message is 1 byte of ID, 12 bytes left at zero, 2 bytes for each character and a
    // closing 2-byte zero: 15 + 2 * chars. With 3 characters that is 21 bytes.
    std::vector<uint8_t> m(size_t(15 + 2 * chars), 0);
    m[0] = MsgChat;
    // Only the low byte of each character is written; the high byte keeps the zero from the
    // constructor, which makes it a little-endian 16-bit letter.
    for (int32_t i = 0; i < chars; ++i)
        m[size_t(13 + 2 * i)] = uint8_t('a' + i % 26);
    return m;
}

std::vector<uint8_t> ReadyMessage(int32_t slot, uint8_t flag)
{
    // Six bytes: the ID, the slot as a little-endian 32-bit number, and the flag. Other tests cut
    // or damage this layout on purpose.
    std::vector<uint8_t> m(6);
    m[0] = MsgPlayerReady;
    PutLE32(m.data() + 1, uint32_t(slot));
    m[5] = flag;
    return m;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
}

// A frame adds 5 bytes to its message, a 4-byte length and a 1-byte trailer. The two frames are
// 300 and 260 bytes, 560 together, so the second no longer fits with the first in a batch of 500
// and pushes it out.
TEST(NetSessionSend, TheSecondOfTwoFramesOver500BytesFlushesTheFirst)
{
    PeeredSession s;
    const std::vector<uint8_t> a = ChatMessage(140), b = ChatMessage(120);   // 295 and 255 bytes
    ASSERT_TRUE(s.Connection().Send(a.data(), int32_t(a.size())));
    EXPECT_EQ(s.Connection().m_iSendFill, int32_t(a.size() + 5));
    EXPECT_TRUE(ReadAll(s.Peer(), 0.05).empty()) << "a batch goes out only when full or flushed";
    ASSERT_TRUE(s.Connection().Send(b.data(), int32_t(b.size())));
    // Only the first frame may arrive here. The second is still waiting in the batch until
    // FlushAll sends it.
    EXPECT_EQ(ReadAll(s.Peer()), Frame(a));
    s.session.FlushAll();
    EXPECT_EQ(ReadAll(s.Peer()), Frame(b));
}

TEST(NetSessionSend, AFrameLongerThanTheBatchGoesWholeAfterTheBatch)
{
    PeeredSession s;
    // The small frame has 11 bytes and waits in the batch; the big one has 2,020 and can never
    // fit. Sending the big one directly without emptying the batch first would put it ahead of the
    // small one.
    const std::vector<uint8_t> small = ReadyMessage(3, 1), big = ChatMessage(1000);
    s.Connection().Send(small.data(), int32_t(small.size()));
    s.Connection().Send(big.data(), int32_t(big.size()));
    s.session.FlushAll();
    EXPECT_EQ(ReadAll(s.Peer()), Concat({Frame(small), Frame(big)}));
    EXPECT_EQ(s.Connection().PendingBytes(), 0u);
}

TEST(NetSessionSend, APartialSendKeepsTheRestAndSendsItInOrder)
{
    PeeredSession s;
    // A small send buffer makes the system refuse data sooner, so the loop below reaches a partial
    // send after fewer frames. Its limit of 20,000 frames only keeps it from running on if that
    // never happens.
    sockets::SetSendBufferSize(s.Connection().m_hSocket, 4096);
    std::vector<uint8_t> expected;
    int32_t sent = 0;
    // The peer reads nothing: the system's buffers fill and the rest waits.
    while (s.Connection().m_Unsent.empty() && sent < 20000)
    {
        std::vector<uint8_t> m = ChatMessage(200);
        // The frame's running number goes into two bytes of the message, low byte first. Below
        // 20,000 no number repeats, so a lost, doubled or swapped frame shows up in the final
        // comparison.
        m[1] = uint8_t(sent);
        m[2] = uint8_t(sent >> 8);
        s.Connection().Send(m.data(), int32_t(m.size()));
        const std::vector<uint8_t> f = Frame(m);
        expected.insert(expected.end(), f.begin(), f.end());
        ++sent;
    }
    ASSERT_FALSE(s.Connection().m_Unsent.empty());
    s.session.FlushAll();
    std::vector<uint8_t> got;
    // Each read by the peer makes room in the system's buffers, and each FlushAll moves more of
    // the kept rest into it. Reading once without flushing again would leave the remainder stuck
    // at the sender.
    ASSERT_TRUE(test_time::WaitUntil(
        [&] {
            const std::vector<uint8_t> part = ReadAll(s.Peer(), 0.01);
            got.insert(got.end(), part.begin(), part.end());
            s.session.FlushAll();
            return got.size() >= expected.size();
        },
        10.0, std::chrono::milliseconds(1)));
    EXPECT_FALSE(s.Connection().m_bDead);
    EXPECT_EQ(got, expected);
}

// A stream of three frames handed to the receiver in two pieces, cut at every
// byte (inside the first length, the messages and the trailers): each message
// is decoded once, whole, in order; the first piece's complete frames at once.
TEST(NetSessionReceive, FramesCutAtEveryByteDecodeOnceInOrder)
{
    const std::vector<uint8_t> f1 = Frame({MsgKeepAlive}), f2 = Frame(ChatMessage(3)), f3 = Frame(ReadyMessage(7, 1));
    const std::vector<uint8_t> stream = Concat({f1, f2, f3});
    // The keep-alive is handled without a call to the message system, so three frames leave only
    // two entries.
    const std::vector<std::string> all = {"chat 0 0 0 3", "ready 7 1"};
    // The frames have 6, 26 and 11 bytes, 43 together. Cuts at 0 and at 43 are included: there the
    // stream arrives in one piece and only one of the two halves below runs.
    for (size_t cut = 0; cut <= stream.size(); ++cut)
    {
        PeeredSession s;
        if (cut > 0)
        {
            WriteAll(s.Peer(), stream.data(), cut);
            ASSERT_TRUE(WaitReadable(s.Connection().m_hSocket));
            EXPECT_TRUE(s.session.Receive(&s.Connection()));
        }
        // Counts the recorded messages whose frames fit wholly into the first piece. At cut 31 the
        // chat still lacks its trailer and the count is 0; at 32 it is 1, and only at 43 is it 2.
        const size_t complete = cut >= f1.size() + f2.size() + f3.size() ? 2 : cut >= f1.size() + f2.size() ? 1 : 0;
        EXPECT_EQ(s.messages.m_Calls.size(), complete) << "cut at " << cut;
        if (cut < stream.size())
        {
            WriteAll(s.Peer(), stream.data() + cut, stream.size() - cut);
            ASSERT_TRUE(WaitReadable(s.Connection().m_hSocket));
            EXPECT_TRUE(s.session.Receive(&s.Connection()));
        }
        EXPECT_EQ(s.messages.m_Calls, all) << "cut at " << cut;
        // Nothing may be left over from a stream that ends with a whole frame; a remaining byte
        // would be taken for the start of the next length.
        EXPECT_EQ(s.Connection().m_iCarryLength, 0) << "cut at " << cut;
        EXPECT_EQ(s.session.m_iBadFramesSeen, 0) << "cut at " << cut;
    }
}

// Hostile streams: what is skipped, what drops the peer at once, and that a
// good frame after a skipped one is still decoded.
TEST(NetSessionReceive, BadFramesAreSkippedAndARepeatOffenderDropped)
{
    std::vector<uint8_t> negative(4), huge(4), zero(4);
    PutLE32(negative.data(), uint32_t(-5));
    // One above the largest length allowed, 49,995, so the check has to refuse the very first
    // value past its limit.
    PutLE32(huge.data(), 49996);
    PutLE32(zero.data(), 0);
    const std::vector<uint8_t> good = Frame(ReadyMessage(2, 1));
    // The chat has 19 bytes and is cut to 14, in the middle of its first character. Frame() then
    // gives it a matching length and trailer, so only the decoding of the text can notice the
    // damage.
    std::vector<uint8_t> shortChat = ChatMessage(2);
    shortChat.resize(14);   // the text's zero is missing
    // A bad length drops the peer at once, because the start of the next frame can no longer be
    // found. With a good length the frame can be stepped over, so one bad frame costs only itself;
    // the second one drops the peer, and the good frame behind it is not decoded.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> stream;
        bool bDead;
        int32_t bad;
        size_t decoded;
    } cases[] = {
        {"negative length", Concat({negative, good}), true, 1, 0},
        {"length over 49,995", Concat({huge, good}), true, 1, 0},
        {"length 0", Concat({zero, good}), true, 1, 0},
        {"unknown ID, then a good frame", Concat({Frame({113, 1, 2, 3}), good}), false, 1, 1},
        {"ID 0", Concat({Frame({0}), good}), false, 1, 1},
        {"bad trailer, then a good frame", Concat({Frame(ReadyMessage(1, 1), 0x44), good}), false, 1, 1},
        {"fields short of the message", Concat({Frame({MsgPlayerReady, 1, 0}), good}), false, 1, 1},
        {"fields beyond the message", Concat({Frame({MsgKeepAlive, 9}), good}), false, 1, 1},
        {"a text without its zero", Concat({Frame(shortChat), good}), false, 1, 1},
        {"a client's request arriving at a client", Concat({Frame({MsgJoinRequest}), good}), false, 1, 1},
        {"two bad frames", Concat({Frame({200}), Frame({201}), good}), true, 2, 0},
    };
    for (const Case& c : cases)
    {
        // Each case needs its own session, since bad frames are counted over the life of the
        // connection and a second case would start with one already noted.
        PeeredSession s;
        WriteAll(s.Peer(), c.stream.data(), c.stream.size());
        ASSERT_TRUE(WaitReadable(s.Connection().m_hSocket));
        s.session.Receive(&s.Connection());
        EXPECT_EQ(bool(s.Connection().m_bDead), c.bDead) << c.name;
        EXPECT_EQ(s.session.m_iBadFramesSeen, c.bad) << c.name;
        EXPECT_EQ(s.messages.m_Calls.size(), c.decoded) << c.name;
    }
}

TEST(NetSessionReceive, AClosedOrSilentPeerIsDropped)
{
    {
        PeeredSession s;
        ::shutdown(s.Peer(), SHUT_WR);
        // Closing the peer's sending side makes the socket readable with nothing in it, so the
        // wait returns and the following read gives 0.
        ASSERT_TRUE(WaitReadable(s.Connection().m_hSocket));
        EXPECT_FALSE(s.session.Receive(&s.Connection()));
        EXPECT_TRUE(s.Connection().m_bDead) << "recv of 0: the peer closed";
    }
    {
        PeeredSession s;
        g_tNow = 1000;
        // The time of the last received byte is set by hand to the test's clock. At 1029 the
        // silence has lasted 29 seconds and the connection stays; at 1030 it reaches 30 and is
        // dropped.
        s.Connection().m_tLastReceive = 1000;
        g_tNow = 1029;
        EXPECT_TRUE(s.session.Receive(&s.Connection()));
        g_tNow = 1030;
        EXPECT_FALSE(s.session.Receive(&s.Connection()));
        EXPECT_TRUE(s.Connection().m_bDead) << "30 s without a byte";
    }
}

TEST(NetSessionReceive, AnIdleConnectionSendsItsKeepAlive3SecondsAfterItsLastSend)
{
    PeeredSession s;
    g_tNow = 5000;
    const std::vector<uint8_t> m = ReadyMessage(1, 0);
    // The last receive is set to the same moment, so the limit on silence cannot step in while the
    // test looks only at sending.
    s.Connection().m_tLastReceive = g_tNow;
    s.Connection().Send(m.data(), int32_t(m.size()));
    s.session.FlushAll();
    // The peer's side is emptied, so that the read at 5003 finds the keep-alive alone.
    ReadAll(s.Peer());
    for (time_t t : {5001, 5002})
    {
        g_tNow = t;
        s.session.Receive(&s.Connection());
        EXPECT_EQ(s.Connection().m_iSendFill, 0) << "at +" << (t - 5000) << " s";
    }
    g_tNow = 5003;
    // Receive is also where the keep-alive is made: it looks at the time since the last send and
    // puts the frame into the batch, so a flush is needed before the peer sees it.
    s.session.Receive(&s.Connection());
    s.session.FlushAll();
    EXPECT_EQ(ReadAll(s.Peer()), Frame({MsgKeepAlive}));
    s.session.Receive(&s.Connection());
    EXPECT_EQ(s.Connection().m_iSendFill, 0) << "the keep-alive counts as the last send";
}

TEST(NetSessionSlots, NineteenClientsLeaveNoSlot)
{
    cNetSession session;
    // The loop starts at 1 because AssignFreeSlot does not hand out slot 0, the host's own. A slot
    // counts as used even when it is assigned without a connection, as here with null.
    for (int32_t i = 1; i < cNetSession::kPlayerSlots; ++i)
        EXPECT_EQ(session.AssignFreeSlot(nullptr), i);
    EXPECT_EQ(session.AssignFreeSlot(nullptr), -1);
    EXPECT_EQ(session.CountUsedSlots(), 19);
    // With all the others taken, the cleared slot must be found again wherever it lies, not just
    // at the end.
    session.m_aSlots[7].Clear();
    EXPECT_EQ(session.AssignFreeSlot(nullptr), 7);
    session.Shutdown();
    EXPECT_EQ(session.CountUsedSlots(), 0);
    EXPECT_EQ(g_iLocalNetSlot, -1);
}

TEST(NetSessionHosting, WithFourPlayersTheListenSocketClosesAfterTheThirdClient)
{
    // Declared before the game, so it is destroyed after it and is still there while the game
    // shuts down.
    TestFrontEnd frontEnd;
    HostedGame game;
    // The four players include the host, so the third client fills the game and the listen socket
    // must close with it.
    game.m_Server.m_iMaxPlayers = 4;
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(game.m_Server.m_pListenConnection, nullptr) << "before client " << i + 1;
        ASSERT_NE(game.Join(), nullptr) << "client " << i + 1;
    }
    EXPECT_EQ(game.m_Server.m_iConnectionCount, 3);
    EXPECT_EQ(game.m_Server.m_pListenConnection, nullptr);
    EXPECT_EQ(game.Join(), nullptr) << "a fourth connect is refused";
    game.Pump();
    EXPECT_EQ(game.m_Server.m_iConnectionCount, 3);
    std::vector<int32_t> numbers;
    // The list is linked through m_pNext with new connections put at its head, so walking it gives
    // 3, 2, 1.
    for (NetConnection* p = game.m_Server.m_pClientConnections; p; p = p->m_pNext)
        numbers.push_back(p->m_iNumber);
    EXPECT_EQ(numbers, (std::vector<int32_t>{3, 2, 1})) << "newest first, numbered from 1";
}

TEST(NetSessionHosting, ALostServerIsReportedOnce)
{
    TestFrontEnd frontEnd;
    auto game = std::make_unique<HostedGame>();
    HostedGame::Client* pClient = game->Join();
    ASSERT_NE(pClient, nullptr);
    cNetSession& session = pClient->session;
    RecordingMessages record;
    // The recorder takes the place of the client's own message system, so that each report of a
    // lost server is written down and can be counted.
    session.m_pMessageSystem = &record;
    game->m_pServer.reset();   // the host goes away
    ASSERT_TRUE(WaitReadable(session.m_pServerConnection->m_hSocket));
    // Repeated updates must not report again: the first to notice the loss clears
    // m_pServerConnection, and the later ones find no connection to lose.
    for (int32_t i = 0; i < 3; ++i)
        session.ClientUpdate();
    EXPECT_EQ(record.m_Calls, std::vector<std::string>{"lost"});
    EXPECT_EQ(session.m_pServerConnection, nullptr);
    // The recorder is declared after the game and so is destroyed before it. Without putting the
    // client's own message system back, the session would be left with a dangling pointer.
    session.m_pMessageSystem = pClient->messages.get();
}

// A client that sends garbage is dropped; the host keeps serving the other.
TEST(NetSessionHosting, AHostileClientIsDroppedAndTheGameGoesOn)
{
    TestFrontEnd frontEnd;
    HostedGame game;
    // Three players leave room for two clients, so the second peer is really accepted as a
    // connection before it sends its garbage.
    game.m_Server.m_iMaxPlayers = 3;
    HostedGame::Client* pGood = game.Join();
    ASSERT_NE(pGood, nullptr);
    game.Pump();
    // The hostile peer: a raw socket that connects and sends a negative length.
    const sockets::Handle h = sockets::OpenTcp();
    sockets::Connect(h, sockets::Address{0x7F000001, game.m_uPort});
    // Accepting takes place only when the server polls, so the test polls until the count reaches
    // 2, for at most five seconds.
    ASSERT_TRUE(test_time::WaitUntil(
        [&] {
            int32_t s;
            game.m_pServer->PollConnection(s);
            return game.m_Server.m_iConnectionCount == 2;
        },
        5.0, std::chrono::milliseconds(1)));
    // The first four bytes, read low byte first, are -5. A negative length drops the connection at
    // once, and the three bytes after it are not looked at as a message.
    const uint8_t garbage[] = {0xFB, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    WriteAll(h, garbage, sizeof garbage);
    game.Pump();
    EXPECT_EQ(game.m_Server.m_iConnectionCount, 1);
    // The name must travel from the remaining client to the host's slot 1 and show up in the
    // client's own copy of the slots, so both directions are shown to work after the drop.
    pGood->messages->SetLocalPlayerName(u"Alda");
    game.Pump();
    EXPECT_EQ(std::u16string(game.m_Server.m_aSlots[1].GetName()), u"Alda");
    EXPECT_EQ(std::u16string(pGood->session.m_aSlots[1].GetName()), u"Alda");
    sockets::Close(h);
}

// The last client of a running game goes: the sweep inside the server's own
// Update only notes it; the frame loop's end installs single player.
TEST(NetSessionHosting, TheLastClientGoneMakesTheFrameLoopInstallSinglePlayer)
{
    cNetSession& session = gGame.m_NetSession;
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
    cMessageSystem* pServer = gGame.GetMessageSystem();
    // Marks the game as started. This decides what the loss of the last client leads to: single
    // player here, the way back to the title room when the flag is not set.
    pServer->m_bAllReady = 1;
    session.m_iMaxPlayers = 3;
    auto pair = std::make_unique<TcpPair>();
    // The connection takes over the pair's first socket and is then handed to the session, whose
    // sweep removes it; the test must not use the pointer after the server's update.
    NetConnection* pConnection = new NetConnection(&session, pair->TakeA());
    session.AddClientConnection(pConnection);
    pConnection->m_iSlot = session.AssignFreeSlot(pConnection);
    pair.reset();   // the client's machine goes away
    ASSERT_TRUE(WaitReadable(pConnection->m_hSocket));
    pServer->Update();
    EXPECT_EQ(gGame.GetMessageSystem(), pServer) << "never replaced inside its own Update";
    EXPECT_EQ(session.m_pClientConnections, nullptr);
    EXPECT_TRUE(session.m_bPlayAlonePending);
    // The note left by the sweep is acted on here, outside the server's own code. Replacing the
    // message system within Update would destroy the object whose method is still running.
    session.FinishFrame();
    EXPECT_FALSE(gGame.IsMultiplayer());
    EXPECT_FALSE(session.m_bPlayAlonePending);
    EXPECT_FALSE(session.m_aSlots[1].HasName());
    session.Shutdown();
}

// A client's departure (116) is for its own house, whatever house it names.
TEST(NetSessionReceive, AClientLeavesOnlyForItsOwnHouse)
{
    for (const int32_t own : {3, -1})
    {
        PeeredSession s;
        // The recorder plays the server, so that a client's departure is accepted as a message a
        // client may send.
        s.messages.m_bServer = true;
        // The message names house 5, but the connection's own house decides: with 3 the record
        // says "left 3", and with -1, no house, nothing is passed on. The connection is marked
        // dead in both cases.
        s.Connection().m_iPlayerID = own;
        const std::vector<uint8_t> f = Frame({MsgPlayerLeft, 5});
        WriteAll(s.Peer(), f.data(), f.size());
        ASSERT_TRUE(WaitReadable(s.Connection().m_hSocket));
        s.session.Receive(&s.Connection());
        EXPECT_EQ(s.messages.m_Calls, own == -1 ? std::vector<std::string>{} : std::vector<std::string>{"left 3"});
        EXPECT_TRUE(s.Connection().m_bDead) << "the sweep removes the leaver";
        EXPECT_EQ(s.Connection().m_iPlayerID, -1) << "and hands no house over again";
    }
}

// Before the start the host's front end goes back to its title room, also
// only at the frame loop's end.
TEST(NetSessionHosting, TheLastClientGoneBeforeTheStartReturnsTheHostToItsTitleRoomAfterTheSweep)
{
    // Counts the calls instead of changing screens, so the test can tell both when the return to
    // the title room happens and how often.
    struct FrontEnd : TestFrontEnd
    {
        void LeaveGameSetupRoom() override { ++m_iLeft; }
        int32_t m_iLeft = 0;
    } frontEnd;
    cNetSession session;
    cMessageSystemMultiplayerServer server(&session);
    session.m_iMaxPlayers = 3;
    auto pair = std::make_unique<TcpPair>();
    NetConnection* pConnection = new NetConnection(&session, pair->TakeA());
    session.AddClientConnection(pConnection);
    pair.reset();
    ASSERT_TRUE(WaitReadable(pConnection->m_hSocket));
    // The sweep drops the client and the count falls to 0, but the front end is not called yet.
    // FinishFrame makes the call and uses up the note, so a second FinishFrame does nothing.
    server.Update();
    EXPECT_EQ(session.m_iConnectionCount, 0);
    EXPECT_EQ(frontEnd.m_iLeft, 0) << "not inside the sweep";
    session.FinishFrame();
    EXPECT_EQ(frontEnd.m_iLeft, 1);
    session.FinishFrame();
    EXPECT_EQ(frontEnd.m_iLeft, 1) << "once";
}
