// Lock-step soak: a host and a client in two processes on the loopback play
// the bundled battle "FieldTest", each started headless from the staged
// installation as the player setup's Go starts it. The client plays house 0
// (Aldwyn) and gives its companies random orders (moves, attacks, formations,
// melee modes, holds, charges, the knight's place); the host plays house 1's
// battle AI, stamps every order for its tick + 10 and grants the client its
// tick + 9 every 5 ticks, as in a network game. Game time runs as fast as the
// two machines compute it. Each process logs one battle state hash per tick
// (the battle's part of the server state hash: the battle, its grid, its
// companies and their units); the program compares the two logs tick by
// tick. A battle that is decided ends its round, and the next round starts
// two fresh processes with other random orders, until the game time asked
// for has been played in battles still being fought.
//
// Prints per round the ticks, on how many of them the battle changed, the
// orders the client gave and the stamped copies that came back to it, and the
// first tick whose hashes differ (none is the goal); then
// the total game time, the wall time it took and the verdict. Exits with 1
// when any hash differed or a process failed.
//
//   bench_net_soak [minutes of game time, default 20] [seed]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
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
#include "resource/cServerStateHash.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
using Clock = std::chrono::steady_clock;
constexpr int32_t kClientHouse = 0;
// A round gives up when the other process has not been heard of for this long.
constexpr double kQuietSeconds = 60.0;

// The battle's part of the server state hash; 0 once no battle is left.
uint64_t BattleHash()
{
    std::vector<sServerStateField> fields = cServerStateHash::Collect(GetServerGame(), gGame.m_PlayerList);
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [](const sServerStateField& f) { return f.object.rfind("battle ", 0) != 0; }),
                 fields.end());
    return fields.empty() ? 0 : cServerStateHash::Hash(fields);
}

// The battle while it is being fought; null once it is decided or gone.
cServerBattle* LiveBattle()
{
    cServerBattle* b = GetServerGame().GetServerBattle(0);
    return b && !b->m_bEnded && !b->IsDecided() ? b : nullptr;
}

// The program started, the battle at its first tick and the session on the
// port with the wall clock; false (with a line) when the battle did not start.
bool StartSide(const char* role, sWorld& w, cNetSession& session, uint16_t port)
{
    std::string pattern = std::string("/tmp/bench-net-soak-") + role + "-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    session.m_pClock = net_bench::WallSeconds;
    session.m_Settings.m_uGamePort = port;
    if (UseStagedInstall(folder.data()) && StartProgram(w) && StartBattleScenario(u"FieldTest"))
        return true;
    std::fprintf(stderr, "bench_net_soak: the %s could not start \"FieldTest\"\n", role);
    return false;
}

// One tick of the battle's game, its hash appended to the log.
void Tick(std::ofstream& log)
{
    gGame.AdvanceTick();
    GetServerGame().ServerTick();
    log << GetServerGame().m_iTick << ' ' << BattleHash() << '\n';
}

// The orders queued on the companies of the client's house.
int32_t QueuedOrders()
{
    int32_t n = 0;
    if (const cServerBattle* b = LiveBattle())
        for (const auto& c : b->GetCompanies())
            n += c->m_iPlayerID == kClientHouse ? c->m_pOrderQueue->Count() : 0;
    return n;
}

// The client's messages serviced; the stamped copies of its orders that
// arrived meanwhile are counted.
void UpdateCounting(cMessageSystem& messages, int32_t& stamped)
{
    const int32_t before = QueuedOrders();
    messages.Update();
    stamped += std::max(0, QueuedOrders() - before);
}

// The round is over at the tick limit or once the battle is decided.
bool RoundOver(int32_t endTick) { return GetServerGame().m_iTick >= endTick || !LiveBattle(); }

int RunHost(uint16_t port, int32_t ticks, const std::string& logPath)
{
    sWorld w;
    cNetSession session;
    if (!StartSide("host", w, session, port))
        return 1;
    session.m_iMaxPlayers = 4;
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>(&session);
    cMessageSystem& messages = *gGame.GetMessageSystem();
    if (!messages.OpenConnection())
    {
        std::fprintf(stderr, "bench_net_soak: the host could not listen on port %u\n", unsigned(port));
        return 1;
    }
    messages.m_bAllReady = 1;
    std::ofstream log(logPath);
    cServerGame& server = GetServerGame();
    const int32_t endTick = server.m_iTick + ticks;
    Clock::time_point heard = Clock::now();
    bool bJoined = false;
    // Until the client has come and gone again and the round is over here
    // too (a client may end its round up to 9 ticks ahead of the host).
    while (!bJoined || session.m_pClientConnections || !RoundOver(endTick))
    {
        int32_t status;
        messages.PollConnection(status);
        if (session.m_pClientConnections)
        {
            session.m_pClientConnections->m_iPlayerID = kClientHouse;
            bJoined = true;
            heard = Clock::now();
        }
        messages.Update();
        if (bJoined && !RoundOver(endTick))
        {
            Tick(log);
            messages.Update();
        }
        session.FlushAll();
        if (std::chrono::duration<double>(Clock::now() - heard).count() > kQuietSeconds)
        {
            std::fprintf(stderr, "bench_net_soak: the host heard nothing of the client for %.0f s\n", kQuietSeconds);
            return 1;
        }
        if (RoundOver(endTick) || !bJoined)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    log.close();
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    return 0;
}

// A random order for a random company of the client's house; false when
// none was given.
bool RandomOrder(std::mt19937& random, cMessageSystem& m, const cServerBattle& b)
{
    std::vector<const cServerBattleCompany*> own, enemy;
    for (const auto& c : b.GetCompanies())
        if (c->m_iUnitCount > 0)
            (c->m_iPlayerID == kClientHouse ? own : enemy).push_back(c.get());
    if (own.empty())
        return false;
    const auto pick = [&random](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
    const int32_t battle = b.m_iBattleID, company = own[pick(own.size())]->m_iCompanyID;
    std::uniform_real_distribution<float> field(60.0f, 700.0f);
    switch (std::uniform_int_distribution<int>(0, 9)(random))
    {
    case 0:
    case 1:
    case 2:
    {
        const float to[2] = {field(random), field(random)};
        m.RequestMoveCompany(battle, company, to, std::uniform_int_distribution<int32_t>(0, 0xFFFF)(random),
                             uint8_t(random() & 1), -1.0f);
        break;
    }
    case 3:
    case 4:
        if (enemy.empty())
            return false;
        m.RequestAttackCompany(battle, company, enemy[pick(enemy.size())]->m_iCompanyID);
        break;
    case 5: m.RequestChangeFormation(battle, company, std::uniform_int_distribution<int32_t>(0, 20)(random)); break;
    case 6: m.RequestSetMeleeMode(battle, company, std::uniform_int_distribution<int32_t>(0, 3)(random)); break;
    case 7: m.RequestHold(battle, company); break;
    case 8: m.RequestCharge(battle, company); break;
    case 9: m.RequestToggleKnightPosition(battle, company); break;
    }
    return true;
}

int RunClient(uint16_t port, int32_t ticks, uint32_t seed, const std::string& logPath, int32_t& orders,
              int32_t& stamped)
{
    sWorld w;
    cNetSession session;
    if (!StartSide("client", w, session, port))
        return 1;
    auto owned = std::make_unique<cMessageSystemMultiplayerClient>(&session);
    cMessageSystemMultiplayerClient& messages = *owned;
    gGame.m_pMessageSystem = std::move(owned);
    if (!net_bench::ConnectToHost(messages, 500))
    {
        std::fprintf(stderr, "bench_net_soak: the client could not reach the host on port %u\n", unsigned(port));
        return 1;
    }
    messages.m_bAllReady = 1;
    std::ofstream log(logPath);
    std::mt19937 random(seed);
    cServerGame& server = GetServerGame();
    const int32_t endTick = server.m_iTick + ticks;
    Clock::time_point heard = Clock::now();
    while (!RoundOver(endTick))
    {
        UpdateCounting(messages, stamped);
        if (messages.m_bStopped)
        {
            std::fprintf(stderr, "bench_net_soak: the client lost the host at tick %d\n", server.m_iTick);
            return 1;
        }
        bool bTicked = false;
        while (server.m_iTick < server.m_iClientAllowedTick && !RoundOver(endTick))
        {
            if (cServerBattle* b = LiveBattle(); b && random() % 6 == 0 && RandomOrder(random, messages, *b))
                ++orders;
            Tick(log);
            UpdateCounting(messages, stamped);
            bTicked = true;
        }
        session.FlushAll();
        if (bTicked)
            heard = Clock::now();
        else if (std::chrono::duration<double>(Clock::now() - heard).count() > kQuietSeconds)
        {
            std::fprintf(stderr, "bench_net_soak: no tick allowed for %.0f s at tick %d\n", kQuietSeconds,
                         server.m_iTick);
            return 1;
        }
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    session.FlushAll();
    log.close();
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    return 0;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct sRound
{
    int32_t ticks = 0, orders = 0, stamped = 0, changes = 0, firstDifference = -1;
    bool bFailed = false;
};

// One round of two processes; the client runs in a child of its own too, so
// that each round starts both programs anew.
sRound PlayRound(int32_t round, int32_t ticks, uint32_t seed)
{
    sRound r;
    const std::string folder = "/tmp/bench-net-soak-logs-" + std::to_string(getpid());
    std::system(("mkdir -p " + folder).c_str());
    const std::string hostLog = folder + "/host" + std::to_string(round) + ".log";
    const std::string clientLog = folder + "/client" + std::to_string(round) + ".log";
    const std::string ordersFile = folder + "/orders" + std::to_string(round);
    const uint16_t port = uint16_t(31000 + (getpid() + round * 7) % 2000);
    const pid_t host = fork();
    if (host == 0)
        _exit(RunHost(port, ticks, hostLog));
    const pid_t client = fork();
    if (client == 0)
    {
        int32_t orders = 0, stamped = 0;
        const int rc = RunClient(port, ticks, seed + uint32_t(round), clientLog, orders, stamped);
        std::ofstream(ordersFile) << orders << ' ' << stamped;
        _exit(rc);
    }
    int hostStatus = 0, clientStatus = 0;
    waitpid(client, &clientStatus, 0);
    if (!WIFEXITED(clientStatus) || WEXITSTATUS(clientStatus) != 0)
        kill(host, SIGTERM);
    waitpid(host, &hostStatus, 0);
    r.bFailed = !WIFEXITED(hostStatus) || WEXITSTATUS(hostStatus) != 0 || !WIFEXITED(clientStatus) ||
                WEXITSTATUS(clientStatus) != 0;
    std::ifstream(ordersFile) >> r.orders >> r.stamped;
    const std::vector<std::string> a = Lines(hostLog), b = Lines(clientLog);
    r.ticks = int32_t(std::min(a.size(), b.size()));
    if (a.size() != b.size())
        r.bFailed = true;
    // The ticks whose hash is not the one before: the battle moved.
    for (size_t i = 1; i < size_t(r.ticks); ++i)
        r.changes += a[i].substr(a[i].find(' ')) != a[i - 1].substr(a[i - 1].find(' ')) ? 1 : 0;
    for (size_t i = 0; i < size_t(r.ticks); ++i)
        if (a[i] != b[i])
        {
            // The game tick the line names.
            r.firstDifference = std::atoi(a[i].c_str());
            std::printf("  host \"%s\", client \"%s\" (tick, hash)\n", a[i].c_str(), b[i].c_str());
            break;
        }
    std::remove(hostLog.c_str());
    std::remove(clientLog.c_str());
    std::remove(ordersFile.c_str());
    rmdir(folder.c_str());
    return r;
}
}  // namespace

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 20.0;
    const uint32_t seed = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 20261220u;
    const int32_t ticksPerSecond = 15;
    const int32_t total = int32_t(minutes * 60.0 * ticksPerSecond);
    const Clock::time_point start = Clock::now();
    int32_t played = 0, orders = 0, rounds = 0, differing = 0, failed = 0;
    while (played < total)
    {
        const sRound r = PlayRound(rounds, total - played, seed);
        ++rounds;
        std::printf("round %d: %d ticks (%.1f min of game time, the battle changed on %d), %d client orders (%d "
                    "stamped copies back), %s%s\n",
                    rounds, r.ticks, r.ticks / (60.0 * ticksPerSecond), r.changes, r.orders, r.stamped,
                    r.firstDifference < 0 ? "battle hashes equal every tick"
                                          : ("first difference at tick " + std::to_string(r.firstDifference)).c_str(),
                    r.bFailed ? " (a process failed or the logs differ in length)" : "");
        std::fflush(stdout);
        played += r.ticks;
        orders += r.orders;
        differing += r.firstDifference >= 0 ? 1 : 0;
        failed += r.bFailed ? 1 : 0;
        if (r.ticks == 0 || r.bFailed || r.firstDifference >= 0)
            break;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("soak: %d rounds, %d ticks = %.1f min of game time in %.1f s of wall time (%.1f x real time), %d "
                "random client orders; %s\n",
                rounds, played, played / (60.0 * ticksPerSecond), wall,
                wall > 0 ? played / double(ticksPerSecond) / wall : 0.0, orders,
                differing == 0 && failed == 0 && played >= total ? "VERDICT: the battle hashes stayed equal"
                                                                 : "VERDICT: FAILED");
    return differing == 0 && failed == 0 && played >= total ? 0 : 1;
}
