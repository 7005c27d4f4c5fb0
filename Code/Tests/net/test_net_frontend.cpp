// The multiplayer front ends' checks and their join: the allowed players,
// the game options' name and password, the local-network name, when the
// host may go on, and a join that is refused or meets a silent server.
#include <gtest/gtest.h>

#include "NetLoopback.h"
#include "net/cGamespyInterface.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

using namespace net_test;

// ResetMaxPlayers takes the scenario's maximum, and from there both steps clamp instead of
// wrapping. With a maximum of 3 the count runs 3, 3 on the refused increase, 2, 2, 2, then 3
// again.
TEST(NetFrontEnd, AllowedPlayersStayWithinTwoAndTheScenariosMaximum)
{
    TestFrontEnd frontEnd;
    MultiplayerGameInfo& info = *frontEnd.m_pGameInfo;
    info.m_iScenarioMaxPlayers = 3;
    frontEnd.ResetMaxPlayers();
    EXPECT_EQ(info.m_iMaxPlayers, 3);
    frontEnd.IncNumAllowedPlayers();
    EXPECT_EQ(info.m_iMaxPlayers, 3);
    for (int32_t expected : {2, 2, 2})
    {
        frontEnd.DecNumAllowedPlayers();
        EXPECT_EQ(info.m_iMaxPlayers, expected);
    }
    // Two of the three decreases were refused at 2. One increase still reaches 3, so refused
    // presses are not stored up.
    frontEnd.IncNumAllowedPlayers();
    EXPECT_EQ(info.m_iMaxPlayers, 3);
}

TEST(NetFrontEnd, GameNamesAndPasswords)
{
    // These two sit on either side of the password limit: 23 characters are accepted and 24
    // refused, as the join request's 24-character field must also hold a closing zero.
    const std::u16string p23(23, u'k'), p24(24, u'k');
    const struct
    {
        // A null key means the options are accepted. A space is refused in a password but allowed
        // in a game name, while a dot is refused in both.
        const char16_t *name, *password, *key;
    } cases[] = {
        {u"Feud", u"", nullptr},
        {u"Feud", p23.c_str(), nullptr},
        {u"Feud", p24.c_str(), u"T_MP_EnterPassword"},
        {u"Feud", u"ro se", u"T_MP_EnterPassword"},
        {u"Feud", u"ro.se", u"T_MP_EnterPassword"},
        {u"Feud", u"rose*", u"T_MP_EnterPassword"},
        {u"", u"", u"T_MP_EnterValidGameName"},
        {u"Feud.v2", u"", u"T_MP_EnterValidGameName"},
        {u"Feud of Kings", u"", nullptr},
    };
    for (const auto& c : cases)
    {
        const char16_t* key = cMultiplayerInterface::CheckGameOptions(c.name, c.password);
        // A std::u16string cannot be built from a null pointer, so "-" stands for "accepted" on
        // both sides. Building strings also compares the keys' text and not their addresses.
        EXPECT_EQ(std::u16string(key ? key : u"-"), std::u16string(c.key ? c.key : u"-"))
            << U16ToUtf8(c.name) << " / " << U16ToUtf8(c.password);
    }
}

TEST(NetFrontEnd, LocalNetworkNames)
{
    const struct
    {
        // Names of 3 to 16 characters pass; 2 and 17 give the length key. An empty name gives the
        // invalid-name key instead, so it is not treated as merely too short.
        const char16_t *name, *key;
    } cases[] = {
        {u"Al", u"T_PlayerName_Length"},
        {u"Alda", nullptr},
        {u"Ald", nullptr},
        {u"Aldabertinusmagn", nullptr},
        {u"Aldabertinusmagnu", u"T_PlayerName_Length"},
        {u"Al da", u"T_LAN_EnterValidName"},
        {u"", u"T_LAN_EnterValidName"},
        {u"Al.da", u"T_LAN_EnterValidName"},
        {u"Al?da", u"T_LAN_EnterValidName"},
    };
    for (const auto& c : cases)
    {
        const char16_t* key = cMultiplayerInterface::CheckLanPlayerName(c.name);
        EXPECT_EQ(std::u16string(key ? key : u"-"), std::u16string(c.key ? c.key : u"-")) << U16ToUtf8(c.name);
    }
}

TEST(NetFrontEnd, TheHostsGoWaitsForEveryUsedSlotToBeReady)
{
    cNetSession session;
    EXPECT_FALSE(cMultiplayerInterface::CanStartGame(session)) << "nobody joined";
    session.m_aSlots[0].SetName(u"Alda");
    session.m_aSlots[0].m_bReady = 1;
    // The count covers joiners only, not the host. Two connections therefore need three named
    // slots, and so far only slots 0 and 1 have names.
    session.m_iConnectionCount = 2;
    session.m_aSlots[1].SetName(u"Hugh");
    EXPECT_FALSE(cMultiplayerInterface::CanStartGame(session)) << "a joiner without its slot yet";
    // A single space is enough to make a slot used, and used slots need not be adjacent: from here
    // slot 4 must be ready too.
    session.m_aSlots[4].SetName(u" ");
    EXPECT_FALSE(cMultiplayerInterface::CanStartGame(session)) << "nobody ready";
    session.m_aSlots[1].m_bReady = 1;
    EXPECT_FALSE(cMultiplayerInterface::CanStartGame(session)) << "one not ready";
    session.m_aSlots[4].m_bReady = 1;
    EXPECT_TRUE(cMultiplayerInterface::CanStartGame(session));
    session.m_iConnectionCount = 0;   // the counts are the test's, not sockets'
}

namespace
{
// A clock that moves on one second at every look.
time_t g_tRunning = 0;
// Time moves only when it is read, so a 15-second timeout passes without real waiting, and
// g_tRunning afterwards tells how often the join looked at the clock.
time_t RunningClock() { return ++g_tRunning; }
}

TEST(NetFrontEnd, AJoinFailsAtOnceWhenRefusedAndAfter15SecondsOfSilence)
{
    TestFrontEnd frontEnd;
    cNetSession& session = gGame.m_NetSession;
    // The session belongs to the global game, so its settings are kept here and put back at the
    // end; otherwise later tests would inherit this port.
    const NetSettings before = session.m_Settings;
    session.m_pClock = RunningClock;
    // A closed port refuses at once.
    session.m_Settings.m_uGamePort = FreePort(false);
    g_tRunning = 0;
    EXPECT_FALSE(frontEnd.JoinByAddress(u"127.0.0.1"));
    EXPECT_LT(g_tRunning, 8) << "no wait for a refused connection";
    EXPECT_TRUE(gGame.GetMessageSystem()->IsMultiplayer()) << "a fresh client stays";
    EXPECT_EQ(session.m_pServerConnection, nullptr);
    // A server whose backlog is full never completes the connection.
    const sockets::Handle listener = sockets::OpenTcp();
    // Port 0 lets the system choose a free port, which GetLocalPort then reads back for the
    // fillers and the join.
    ASSERT_TRUE(sockets::Bind(listener, sockets::Address{0x7F000001, 0}));
    ASSERT_TRUE(sockets::Listen(listener, 0));
    const sockets::Address server{0x7F000001, sockets::GetLocalPort(listener)};
    // The fillers occupy the listener's queue and must stay open until the join has failed. The
    // poll without descriptors is just a 50 ms pause for their connections to settle.
    std::vector<sockets::Handle> fillers;
    for (int i = 0; i < 4; ++i)
    {
        fillers.push_back(sockets::OpenTcp());
        sockets::Connect(fillers.back(), server);
    }
    ::poll(nullptr, 0, 50);
    session.m_Settings.m_uGamePort = server.m_uPort;
    g_tRunning = 0;
    EXPECT_FALSE(frontEnd.JoinByAddress(u"127.0.0.1"));
    // The first look returns 1, so an attempt begun then ends at 1 + 15 = 16. The upper bound of
    // 20 leaves room for a few extra looks.
    EXPECT_GE(g_tRunning, 16) << "the attempt lasts 15 seconds";
    EXPECT_LE(g_tRunning, 20);
    for (sockets::Handle h : fillers)
        sockets::Close(h);
    sockets::Close(listener);
    g_DialogCallQueue.Clear();
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    session.Shutdown();
    session.m_Settings = before;
    session.m_pClock = nullptr;
}

TEST(NetFrontEnd, StartInterfaceMinusOneIsOnlineAnyOtherValueTheLocalNetwork)
{
    cNetSession& session = gGame.m_NetSession;
    const NetSettings before = session.m_Settings;
    session.m_Settings.m_uDiscoveryPort = FreePort(true);
    // The value -2 shows that the choice is a comparison with -1, not a test for negative numbers.
    for (const int32_t n : {-1, 0, 1, 7, -2})
    {
        StartInterface(n);
        ASSERT_NE(g_pMultiplayerInterface, nullptr) << n;
        EXPECT_EQ(g_pMultiplayerInterface->IsOnline(), n == -1) << n;
        EXPECT_EQ(g_pMultiplayerInterface->UsesGamePassword(), n == -1) << n;
        EXPECT_EQ(g_pMultiplayerInterface->m_pGameInfo->m_iGameVersion, int32_t(gGame.m_uVersionWord));
        if (n != -1)
        {
            EXPECT_EQ(g_pMultiplayerInterface, &GetLanInterface());
            EXPECT_TRUE(gGame.IsMultiplayer() && !gGame.GetMessageSystem()->IsServer())
                << "the local network starts with a client that looks for games";
        }
        // Stopping must null the global pointer, so that the next round's check for a non-null
        // interface proves a new start.
        StopInterface();
        EXPECT_EQ(g_pMultiplayerInterface, nullptr) << n;
    }
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    session.Shutdown();
    session.m_Settings = before;
}
