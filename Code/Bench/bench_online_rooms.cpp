// Online rooms benchmark, against a Prosody server of its own on the loopback
// (the tests' configuration): a host and a client, two accounts of one
// process, in the conquest room. The host reports its game through the front
// end's room connection; each sample renames the game and times, with the
// host's real clock and its 10 s hold-back of reports:
//   - change -> report: from the change to the report leaving the host (the
//     hold-back: a change is reported once it is more than 10 whole seconds
//     old, so between 10 and 11 s after it, plus one frame);
//   - report -> list: from the report to the client's room presence that
//     carries the new name (what the client's game list reads);
//   - a room presence with the same keys sent straight from the host's
//     connection (what the room service alone takes to pass one on);
//   - an XMPP ping round trip, client to the host's room address;
//   - of the straight presence, our own two parts: the host's send (the
//     stanza built and queued) and the client's read (the turn of its
//     connection that parsed it into the member's keys); the rest is the
//     sockets' and the room service's.
// Goal: report -> list within 3x the ping round trip, so that the change
// reaches the list within the 11 s the hold-back allows plus 3 pings.
// Also printed: the time from the start of a login (a new account) to the
// room list.
//
//   bench_online_rooms [samples]   (default 3; each takes about 11 s)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#define GAME_FIXTURES_DIR GAME_SOURCE_DIR "/Code/Tests/fixtures"
#include "../Tests/platform/ProsodyServer.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "net/cGamespyInterface.h"
#include "net/cMessageSystem.h"
#include "platform/online/XmppConnection.h"
#include "shell/util_Game.h"

namespace
{
using Clock = std::chrono::steady_clock;
using platform::online::cXmppConnection;
using platform::online::RoomKeys;
using platform::online::XmppEvent;

constexpr const char* kRoom = "group675";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One account of the run, its events handed to `seen` as they come.
struct cAccount
{
    explicit cAccount(int32_t port) : m_Connection(Settings(port)) {}
    static platform::online::XmppSettings Settings(int32_t port)
    {
        platform::online::XmppSettings s;
        s.m_iPort = port;
        s.m_bRequireTLS = false;
        return s;
    }
    cXmppConnection m_Connection;
    std::function<void(const XmppEvent&)> m_Seen;
    // How long the last turn of the connection took.
    double m_dLastTurnMs = 0;
    void Pump()
    {
        const Clock::time_point start = Clock::now();
        m_Connection.Process(0);
        m_dLastTurnMs = Ms(Clock::now() - start);
        for (const XmppEvent& e : m_Connection.TakeEvents())
            if (m_Seen)
                m_Seen(e);
    }
};

// Pumps the accounts (and `each`, once a turn) until done holds; false after 20 s.
bool PumpUntil(std::initializer_list<cAccount*> accounts, const std::function<bool()>& done,
               const std::function<void()>& each = {})
{
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until)
    {
        for (cAccount* a : accounts)
            a->Pump();
        if (each)
            each();
        if (done())
            return true;
    }
    return false;
}

// Logs in as a new account and lists the rooms; the time from the start to the list.
bool LogIn(cAccount& a, const std::string& nick, double* pMsToList)
{
    bool bOnline = false, bFailed = false, bListed = false;
    a.m_Seen = [&](const XmppEvent& e) {
        bOnline |= e.m_eKind == XmppEvent::CONNECTED;
        bFailed |= e.m_eKind == XmppEvent::CONNECT_FAILED;
        bListed |= e.m_eKind == XmppEvent::ROOM_LIST;
    };
    const Clock::time_point start = Clock::now();
    if (!a.m_Connection.Start(nick, "oakleaf", true) || !PumpUntil({&a}, [&] { return bOnline || bFailed; }) || bFailed)
        return false;
    a.m_Connection.ListRooms();
    if (!PumpUntil({&a}, [&] { return bListed; }))
        return false;
    if (pMsToList)
        *pMsToList = Ms(Clock::now() - start);
    a.m_Seen = nullptr;
    return true;
}

bool Join(cAccount& a, const std::string& nick)
{
    bool bJoined = false;
    a.m_Seen = [&](const XmppEvent& e) { bJoined |= e.m_eKind == XmppEvent::ROOM_JOINED; };
    a.m_Connection.JoinRoom(kRoom, nick, {});
    const bool bOk = PumpUntil({&a}, [&] { return bJoined; });
    a.m_Seen = nullptr;
    return bOk;
}
}  // namespace

int main(int argc, char** argv)
{
    const int32_t samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char user[] = "/tmp/bench_online_rooms-XXXXXX";
    if (!mkdtemp(user))
        return 1;
    cFileSystem::SetUserFolder(user);
    cProsodyServer server;
    if (!server.Available())
    {
        std::printf("no Prosody server could be started\n");
        return 1;
    }
    const std::string tag = std::to_string(::getpid() % 100000);
    cAccount host(server.Port()), client(server.Port());
    double hostLogin = 0, clientLogin = 0;
    if (!LogIn(host, "host" + tag, &hostLogin) || !LogIn(client, "client" + tag, &clientLogin))
    {
        std::printf("the accounts could not log in\n");
        return 1;
    }
    // The room made as the tests make it: its first member's join and leave.
    bool bLeft = false;
    if (!Join(host, "maker"))
        return 1;
    host.m_Seen = [&](const XmppEvent& e) { bLeft |= e.m_eKind == XmppEvent::ROOM_LEFT; };
    host.m_Connection.LeaveRoom();
    if (!PumpUntil({&host}, [&] { return bLeft; }) || !Join(host, "Alda") || !Join(client, "Hugh"))
    {
        std::printf("the accounts could not join the room\n");
        return 1;
    }

    // The host's front end reports its game over the host's connection.
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
    cGamespyInterface& online = GetGamespyInterface();
    cGamespyPeer& peer = *online.m_pPeer;
    peer.m_hPeer = &host.m_Connection;
    MultiplayerGameInfo& game = *online.m_pGameInfo;
    CopyGameInfoText(game.m_szGameName, u"Vael");
    peer.StartReporting();

    std::string wanted = "Vael";
    Clock::time_point arrived{};
    client.m_Seen = [&](const XmppEvent& e) {
        if (e.m_eKind == XmppEvent::ROOM_PRESENCE && e.m_Nick == "Alda" && e.m_Keys.count(1) &&
            e.m_Keys.at(1) == wanted && arrived == Clock::time_point{})
            arrived = Clock::now();
        if (e.m_eKind == XmppEvent::PONG)
            arrived = Clock::now();
    };
    if (!PumpUntil({&host, &client}, [&] { return arrived != Clock::time_point{}; }))
    {
        std::printf("the host's game did not reach the client\n");
        return 1;
    }

    std::vector<double> holdBack, delivery, ping, presence, hostSend, clientRead;
    const std::string hostAddress = std::string(kRoom) + "@" + client.m_Connection.RoomService() + "/Alda";
    for (int32_t i = 0; i < samples; ++i)
    {
        // An XMPP ping round trip, client to the host's room address.
        for (int32_t k = 0; k < 5; ++k)
        {
            arrived = {};
            const Clock::time_point sent = Clock::now();
            client.m_Connection.Ping(hostAddress);
            if (!PumpUntil({&host, &client}, [&] { return arrived != Clock::time_point{}; }))
                return 1;
            ping.push_back(Ms(arrived - sent));
        }
        // The same keys straight from the host's connection (no hold-back):
        // what the room service itself takes to pass a presence on.
        {
            RoomKeys keys = peer.ServerKeys();
            wanted = keys[1] = "Raw " + std::to_string(i + 2);
            arrived = {};
            const Clock::time_point sent = Clock::now();
            host.m_Connection.SetRoomKeys(keys);
            hostSend.push_back(Ms(Clock::now() - sent));
            if (!PumpUntil({&host, &client}, [&] { return arrived != Clock::time_point{}; }))
                return 1;
            presence.push_back(Ms(arrived - sent));
            clientRead.push_back(client.m_dLastTurnMs);
        }
        // The game's change, through the hold-back to the client.
        wanted = "Vael " + std::to_string(i + 2);
        CopyGameInfoText(game.m_szGameName, Utf8ToU16(wanted).c_str());
        arrived = {};
        Clock::time_point reported{};
        bool bNoted = false;
        const Clock::time_point changed = Clock::now();
        const bool bOk = PumpUntil(
            {&host, &client}, [&] { return arrived != Clock::time_point{}; },
            [&] {
                // The change is noted once (the game does it each frame; here
                // the keys are not built again while the report waits).
                if (!bNoted)
                    peer.NoteGameChanges();
                bNoted = bNoted || !peer.m_RefreshTimes.empty();
                const bool bPending = !peer.m_RefreshTimes.empty();
                peer.ReportDueChanges();
                if (bPending && peer.m_RefreshTimes.empty())
                    reported = Clock::now();
            });
        if (!bOk || reported == Clock::time_point{})
        {
            std::printf("sample %d: the change did not reach the client\n", i + 1);
            return 1;
        }
        holdBack.push_back(Ms(reported - changed));
        delivery.push_back(Ms(arrived - reported));
        std::printf("sample %d: change -> report %.1f ms, report -> client's list %.3f ms, presence %.3f ms, ping %.3f ms\n",
                    i + 1, holdBack.back(), delivery.back(), presence.back(),
                    Median(std::vector<double>(ping.end() - 5, ping.end())));
    }
    peer.StopReporting();
    peer.m_hPeer = nullptr;

    const double p = Median(ping), d = Median(delivery), h = Median(holdBack);
    std::printf("login to the room list: %.1f ms (host), %.1f ms (client)\n", hostLogin, clientLogin);
    std::printf("XMPP ping round trip (median of %zu): %.3f ms\n", ping.size(), p);
    std::printf("change -> report (hold-back, median): %.1f ms; the hold-back allows 10000 to 11000 ms\n", h);
    std::printf("a room presence straight from the host's connection to the client (median): %.3f ms = %.2fx the ping\n",
                Median(presence), p > 0 ? Median(presence) / p : 0.0);
    std::printf("  of which ours: the host's send %.3f ms, the client's read %.3f ms (medians)\n", Median(hostSend),
                Median(clientRead));
    std::printf("report -> client's list (median of %zu): %.3f ms = %.2fx the ping (goal: within 3x)\n",
                delivery.size(), d, p > 0 ? d / p : 0.0);
    std::printf("change -> client's list (median): %.1f ms; allowed: 11000 ms + 3 pings = %.1f ms\n", h + d,
                11000 + 3 * p);
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    return 0;
}
