// Lock-step benchmark: a host and a client in two processes on the loopback,
// each with the same tactical battle. The host runs 15 ticks a second and
// grants the client its tick + 9 every 5 ticks; the client runs the ticks it
// is allowed and, every few ticks, orders its company to hold. Measured per
// order: the time from the client's request to the host's stamped copy
// queued on the client, against the 667 ms that the tick + 10 stamp allows
// (goal: under 1 %), and whether any copy arrived at or after its effect
// tick (goal: none). Also printed: the bytes a second the host sends, and
// the bytes a second the host's state broadcast (armies, ships, parcels,
// houses) sends for the scenario "Vael" started headless, counted on the
// peer of one client connection (house A) over three minutes of game time.
//
//   bench_net_lockstep [orders]
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "NetLoopbackBench.h"
#include "ProgramBench.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleOrder.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"
#include "platform/sockets/Sockets.h"
#include "shell/util_Game.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int32_t kBattle = 6;
constexpr double kTickSeconds = 1.0 / 15.0;

cServerBattleCompany* SetUpBattle()
{
    gGame.m_PlayerList.Clear();
    for (int32_t i = 0; i < 2; ++i)
        gGame.m_PlayerList.Add();
    cServerBattle* battle =
        GetServerGame().AddServerBattle(std::make_unique<cServerBattle>(kBattle, 0, 5, 0, 1));
    battle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
    cServerBattleCompany* own = battle->AddCompany(0);
    battle->AddCompany(1);
    return own;
}

int RunHost(uint16_t port, int32_t seconds)
{
    cServerBattleCompany* own = SetUpBattle();
    cNetSession session;
    session.m_pClock = net_bench::WallSeconds;
    session.m_Settings.m_uGamePort = port;
    session.m_iMaxPlayers = 4;
    cMessageSystemMultiplayerServer messages(&session);
    if (!messages.OpenConnection())
    {
        std::fprintf(stderr, "the host could not listen on port %u\n", unsigned(port));
        return 1;
    }
    cServerGame& server = GetServerGame();
    const Clock::time_point start = Clock::now();
    int64_t ticks = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds)
    {
        int32_t status;
        messages.PollConnection(status);
        if (session.m_pClientConnections)
            session.m_pClientConnections->m_iPlayerID = 0;
        messages.Update();
        const int64_t due = int64_t(std::chrono::duration<double>(Clock::now() - start).count() / kTickSeconds);
        while (ticks < due)
        {
            ++ticks;
            ++server.m_iTick;
            own->m_pOrderQueue->Clear();
            messages.Update();
        }
        session.FlushAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

int RunClient(uint16_t port, int32_t orders)
{
    cServerBattleCompany* own = SetUpBattle();
    cNetSession session;
    session.m_pClock = net_bench::WallSeconds;
    session.m_Settings.m_uGamePort = port;
    cMessageSystemMultiplayerClient messages(&session);
    if (!net_bench::ConnectToHost(messages, 200))
    {
        std::fprintf(stderr, "the client could not reach the host on port %u\n", unsigned(port));
        return 1;
    }
    cServerGame& server = GetServerGame();
    std::vector<double> latencies;
    int32_t late = 0;
    Clock::time_point asked{};
    bool bWaiting = false;
    Clock::time_point lastTick = Clock::now();
    int64_t received = 0;
    while (int32_t(latencies.size()) < orders)
    {
        messages.Update();
        received += session.m_iBytesReceived;
        if (bWaiting && own->m_pOrderQueue->Count() > 0)
        {
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            for (const cServerBattleOrder* o = own->m_pOrderQueue->GetHead(); o; o = o->m_pNext)
                late += o->m_iTick <= server.m_iTick ? 1 : 0;
            own->m_pOrderQueue->Clear();
            bWaiting = false;
        }
        if (std::chrono::duration<double>(Clock::now() - lastTick).count() >= kTickSeconds &&
            server.m_iTick < server.m_iClientAllowedTick)
        {
            lastTick = Clock::now();
            ++server.m_iTick;
            if (!bWaiting && server.m_iTick % 3 == 0)
            {
                asked = Clock::now();
                bWaiting = true;
                messages.RequestHold(kBattle, own->GetCompanyID());
            }
        }
        session.FlushAll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double worst = latencies.back();
    const double allowed = 10 * kTickSeconds * 1000.0;
    std::printf("orders %zu: request to stamped copy median %.3f ms, worst %.3f ms (%.2f %% of the %.0f ms the "
                "stamp allows; goal under 1 %%); copies at or after their effect tick: %d (goal 0)\n",
                latencies.size(), median, worst, 100.0 * median / allowed, allowed, late);
    std::printf("host sent %.0f bytes a second to the client (orders, grants, keep-alives)\n",
                double(received) /
                    std::max(1.0, double(server.m_iTick) * kTickSeconds));
    std::fflush(stdout);
    return late == 0 ? 0 : 2;
}
}

// The state broadcast of "Vael": the scenario started headless, the host's
// message system with one client connection whose peer counts the bytes.
int RunVaelBroadcast(int32_t seconds)
{
    char pattern[] = "/tmp/bench-net-lockstep-XXXXXX";
    if (!program_bench::UseStagedInstall(pattern))
        return 1;
    program_bench::sWorld w;
    if (!program_bench::StartProgram(w) || !gGame.StartScenario(u"Vael") || !g_pServerParcelTable ||
        !g_pServerParcelTable->GetParcel(1))
    {
        std::fprintf(stderr, "bench_net_lockstep: \"Vael\" did not start with its parcels (is the map staged?)\n");
        return 1;
    }
    g_GameCallbackTable.UnbindAll();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 1;
    sockets::SetNonBlocking(fds[0]);
    sockets::SetNonBlocking(fds[1]);
    cNetSession session;
    session.m_pClock = net_bench::WallSeconds;
    session.m_iMaxPlayers = 4;
    cMessageSystemMultiplayerServer host(&session);
    session.AddClientConnection(new NetConnection(&session, fds[0]));
    // The client plays house A: its armies' details come to it, the others' summaries.
    session.m_pClientConnections->m_iPlayerID = 0;
    host.m_bAllReady = 1;
    cServerGame& server = GetServerGame();
    int32_t parcels = 0;
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        parcels += g_pServerParcelTable->GetParcel(id) ? 1 : 0;
    int64_t bytes = 0;
    uint8_t buffer[65536];
    const int32_t ticks = seconds * server.m_iTicksPerSecond;
    for (int32_t t = 0; t < ticks; ++t)
    {
        program_bench::ServerTick();
        host.BroadcastServerState();
        session.FlushAll();
        for (long n; (n = ::recv(fds[1], buffer, sizeof buffer, 0)) > 0;)
            bytes += n;
    }
    std::printf("\"Vael\" state broadcast: %.0f bytes a second to each client over %d s of game time (%d parcels, "
                "%d armies, %d houses)\n",
                double(bytes) / seconds, seconds, parcels, server.GetResourceLevel().m_Armies.GetArmyCount(),
                gGame.GetPlayerCount());
    std::fflush(stdout);
    ::close(fds[1]);
    return 0;
}

int main(int argc, char** argv)
{
    if (const pid_t vael = fork(); vael == 0)
        _exit(RunVaelBroadcast(180));
    else
    {
        int status = 0;
        waitpid(vael, &status, 0);
    }
    const int32_t orders = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const uint16_t port = uint16_t(29901 + (getpid() % 1000));
    const pid_t host = fork();
    if (host == 0)
        _exit(RunHost(port, orders / 5 + 10));
    const int rc = RunClient(port, orders);
    int status = 0;
    kill(host, SIGTERM);
    waitpid(host, &status, 0);
    return rc;
}
