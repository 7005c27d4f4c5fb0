// Network sessions on the loopback interface for the session, wire,
// discovery and handshake tests: a raw TCP peer for a connection, a
// recording message system, a host and its clients in one process (each
// with a session of its own), and a clock the tests set.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "../TestTime.h"
#include "core/ByteStream.h"
#include "net/NetWire.h"
#include "net/cLanInterface.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "platform/sockets/Sockets.h"

namespace net_test
{
// The tests' clock in whole seconds.
inline time_t g_tNow = 1000;
inline time_t Now() { return g_tNow; }

// True once the socket has bytes to read (or has been closed), within a second.
inline bool WaitReadable(sockets::Handle h, double seconds = 1.0)
{
    pollfd p{h, POLLIN, 0};
    return ::poll(&p, 1, int(seconds * 1000 * test_time::Scale())) > 0;
}

// A connected pair of non-blocking loopback TCP sockets.
struct TcpPair
{
    sockets::Handle a = sockets::kInvalidHandle, b = sockets::kInvalidHandle;
    TcpPair()
    {
        const sockets::Handle listener = sockets::OpenTcp();
        sockets::Address any{0x7F000001, 0};
        EXPECT_TRUE(sockets::Bind(listener, any));
        EXPECT_TRUE(sockets::Listen(listener, 1));
        any.m_uPort = sockets::GetLocalPort(listener);
        a = sockets::OpenTcp();
        sockets::Connect(a, any);
        for (int i = 0; i < 500 && b == sockets::kInvalidHandle; ++i)
        {
            b = sockets::Accept(listener);
            if (b == sockets::kInvalidHandle)
                ::poll(nullptr, 0, 2);
        }
        EXPECT_NE(b, sockets::kInvalidHandle);
        sockets::Close(listener);
        for (int i = 0; i < 500 && sockets::PollConnect(a) == 0; ++i)
            ::poll(nullptr, 0, 2);
    }
    ~TcpPair()
    {
        sockets::Close(a);
        sockets::Close(b);
    }
    // Takes a (a connection owns it from now on).
    sockets::Handle TakeA()
    {
        const sockets::Handle h = a;
        a = sockets::kInvalidHandle;
        return h;
    }
};

// Everything that is readable on the socket now (waiting a moment for the first byte).
inline std::vector<uint8_t> ReadAll(sockets::Handle h, double seconds = 0.5)
{
    std::vector<uint8_t> out;
    if (!WaitReadable(h, seconds))
        return out;
    uint8_t buffer[65536];
    for (;;)
    {
        const long n = sockets::Recv(h, buffer, sizeof buffer);
        if (n <= 0)
        {
            if (n == sockets::kWouldBlock && WaitReadable(h, 0.05))
                continue;
            return out;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
}

inline void WriteAll(sockets::Handle h, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const long n = sockets::Send(h, data, size);
        ASSERT_NE(n, sockets::kError);
        if (n > 0)
        {
            data += n;
            size -= size_t(n);
        }
    }
}

// A frame around the message bytes.
inline std::vector<uint8_t> Frame(const std::vector<uint8_t>& message, uint8_t trailer = 0x45)
{
    std::vector<uint8_t> f(message.size() + 5);
    PutLE32(f.data(), uint32_t(message.size() + 1));
    std::copy(message.begin(), message.end(), f.begin() + 4);
    f.back() = trailer;
    return f;
}

// A 32-bit little-endian value appended to a message being built.
inline void PushS32(std::vector<uint8_t>& m, int32_t v)
{
    for (int32_t i = 0; i < 4; ++i)
        m.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A message system that notes what the dispatcher hands it.
class RecordingMessages : public cMessageSystem
{
public:
    explicit RecordingMessages(bool bServer = false) : m_bServer(bServer) {}
    bool IsMultiplayer() const override { return true; }
    bool IsServer() const override { return m_bServer; }
    void ShowChatMessage(int32_t slot, const char16_t* text, int32_t kind, int32_t target) override
    {
        m_Calls.push_back("chat " + std::to_string(slot) + " " + std::to_string(kind) + " " +
                          std::to_string(target) + " " + std::to_string(std::u16string(text).size()));
    }
    void ProcessPlayerReady(bool ready, int32_t slot) override
    {
        m_Calls.push_back("ready " + std::to_string(slot) + " " + std::to_string(ready));
    }
    void ProcessPlayerName(const char16_t* name, int32_t slot) override
    {
        m_Calls.push_back("name " + std::to_string(slot) + " " + (name ? std::to_string(std::u16string(name).size()) : "-"));
    }
    void OnConnectionLost(NetConnection*) override { m_Calls.push_back("lost"); }
    void ProcessPlayerLeft(const cNetMessage& m) override
    {
        m_Calls.push_back("left " + std::to_string(m.iSize == 2 ? int8_t(m.pData[1]) : -99));
    }
    bool m_bServer;
    std::vector<std::string> m_Calls;
};

// A session whose one server connection is the a side of a loopback pair;
// the test writes and reads the b side as the server would.
struct PeeredSession
{
    TcpPair pair;
    cNetSession session;
    RecordingMessages messages;
    PeeredSession()
    {
        session.m_pMessageSystem = &messages;
        session.m_pClock = Now;
        session.m_pServerConnection = new NetConnection(&session, pair.TakeA());
    }
    NetConnection& Connection() { return *session.m_pServerConnection; }
    sockets::Handle Peer() const { return pair.b; }
};

// The messages (ID byte first) the peer of the session's connection reads.
inline std::vector<std::vector<uint8_t>> ReceivedMessages(cNetSession& session, sockets::Handle peer,
                                                          double seconds = 0.3)
{
    session.FlushAll();
    const std::vector<uint8_t> bytes = ReadAll(peer, seconds);
    std::vector<std::vector<uint8_t>> out;
    for (size_t at = 0; at + 5 <= bytes.size();)
    {
        const uint32_t length = GetLE32(bytes.data() + at);
        out.emplace_back(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 4 + long(length) - 1);
        at += length + 4;
    }
    return out;
}

// The frames a client session refuses when the peer sends it the message.
inline int32_t BadFramesOnReceiving(const std::vector<uint8_t>& message)
{
    PeeredSession s;
    const std::vector<uint8_t> frame = Frame(message);
    WriteAll(s.Peer(), frame.data(), frame.size());
    if (!WaitReadable(s.Connection().m_hSocket, 1.0))
        return -1;
    s.session.Receive(&s.Connection());
    return s.session.m_iBadFramesSeen;
}

// A free port of the loopback for the discovery (UDP) or the game (TCP).
inline uint16_t FreePort(bool bUdp)
{
    const sockets::Handle h = bUdp ? sockets::OpenUdp() : sockets::OpenTcp();
    sockets::Bind(h, sockets::Address{0x7F000001, 0});
    const uint16_t port = sockets::GetLocalPort(h);
    sockets::Close(h);
    return port;
}

// The LAN front end for the tests: its game description and list, no screens.
struct TestFrontEnd : cLanInterface
{
    TestFrontEnd()
    {
        m_pClock = net_test::Now;
        g_pMultiplayerInterface = this;
    }
};

// A host and its clients in one process, on the loopback and a free game port.
class HostedGame
{
public:
    HostedGame()
    {
        m_Server.m_pClock = Now;
        m_Server.m_Settings.m_uGamePort = 0;
        m_pServer = std::make_unique<cMessageSystemMultiplayerServer>(&m_Server);
        EXPECT_TRUE(m_pServer->OpenConnection());
        m_uPort = m_Server.m_pListenConnection ? m_Server.m_pListenConnection->m_Address.m_uPort : 0;
    }
    struct Client
    {
        cNetSession session;
        std::unique_ptr<cMessageSystemMultiplayerClient> messages;
    };
    // A client that connects and joins (its join request sent); null when it cannot connect.
    Client* Join()
    {
        auto c = std::make_unique<Client>();
        c->session.m_pClock = Now;
        c->session.m_Settings.m_uGamePort = m_uPort;
        c->messages = std::make_unique<cMessageSystemMultiplayerClient>(&c->session);
        c->messages->SetServerAddress(u"127.0.0.1");
        if (!c->messages->OpenConnection())
            return nullptr;
        int32_t state = 0;
        const bool bConnected = test_time::WaitUntil(
            [&] {
                int32_t dummy;
                m_pServer->PollConnection(dummy);
                return c->messages->PollConnection(state) || state == 2;
            },
            5.0, std::chrono::milliseconds(1));
        if (!bConnected || state != 1)
            return nullptr;
        m_Clients.push_back(std::move(c));
        return m_Clients.back().get();
    }
    // Frames: sends flushed, then every machine receives, a few rounds.
    void Pump(int32_t rounds = 6)
    {
        for (int32_t i = 0; i < rounds; ++i)
        {
            m_Server.FlushAll();
            for (auto& c : m_Clients)
                c->session.FlushAll();
            ::poll(nullptr, 0, 3);
            m_pServer->Update();
            for (auto& c : m_Clients)
                c->messages->Update();
        }
        m_Server.FlushAll();
    }
    // Frames until the condition holds (the host keeps the Nagle algorithm on:
    // a small send may wait for the peer's acknowledgement); false after the limit.
    template <class Condition>
    bool PumpUntil(Condition condition, double seconds = 2.0)
    {
        return test_time::WaitUntil(
            [&] {
                Pump(1);
                return condition();
            },
            seconds, std::chrono::milliseconds(1));
    }

    cNetSession m_Server;
    std::unique_ptr<cMessageSystemMultiplayerServer> m_pServer;
    uint16_t m_uPort = 0;
    std::vector<std::unique_ptr<Client>> m_Clients;
};
}
