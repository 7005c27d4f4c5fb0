// Message system benchmark: 10^6 requests (an army's march to a parcel) and
// 10^6 notifications (a vassal available to a house) through the single-player
// message system, beside the same calls made directly on the server game's
// handler and on the client game's receiver in the same run. Prints the best of
// several rounds of each, per call, and the ratio of each pair (goal: within
// 1.2x); then the cost of one empty server tick and of the message system's
// resource-level update of a tick.
//
//   bench_message_system [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "client/cClientGame.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"

namespace
{
constexpr int32_t kCalls = 1000000;
using Clock = std::chrono::steady_clock;

// Keeps the answers alive so that no call can be dropped.
volatile int64_t g_iSink = 0;

// The time of kCalls calls of call(i), i counting up.
template <class Call>
double TimeCalls(Call call)
{
    const Clock::time_point t0 = Clock::now();
    int64_t n = 0;
    for (int32_t i = 0; i < kCalls; ++i)
        n += call(i);
    g_iSink = g_iSink + n;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The best of several rounds of each of the two, their rounds taking turns so
// that a change of the machine's load meets both alike.
template <class A, class B>
void BestOfBoth(int32_t rounds, A a, B b, double& bestA, double& bestB)
{
    bestA = bestB = 1e30;
    for (int32_t r = 0; r < rounds; ++r)
    {
        bestA = std::min(bestA, TimeCalls(a));
        bestB = std::min(bestB, TimeCalls(b));
    }
}

void Report(const char* what, double through, double direct)
{
    std::printf("%-14s message system %7.2f ns/call   direct %7.2f ns/call   ratio %.3fx\n", what,
                through * 1e9 / kCalls, direct * 1e9 / kCalls, direct > 0.0 ? through / direct : 0.0);
}
}  // namespace

int main(int argc, char** argv)
{
    const int32_t rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    cServerGame& server = GetServerGame();
    cClientFullGame client;
    g_pClientGame = &client;
    cMessageSystemSinglePlayer singlePlayer;
    // Reached as every caller reaches it: through the base class.
    cMessageSystem* volatile pMessages = &singlePlayer;
    cServerGame* volatile pServer = &server;
    cClientGame* volatile pClient = &client;

    cMessageSystem& messages = *pMessages;
    cServerGame& handlers = *pServer;
    cClientGame& receivers = *pClient;
    double request, handler, notification, receiver, ticks, updates;
    BestOfBoth(
        rounds, [&](int32_t i) { return messages.RequestArmyMoveToParcel(i, i % 500); },
        [&](int32_t i) { return handlers.ProcessMessageArmyMoveToParcel(i, i % 500); }, request, handler);
    BestOfBoth(
        rounds,
        [&](int32_t i) {
            messages.GameServerMessageVassalAvailable(i & 15, i);
            return false;
        },
        [&](int32_t i) {
            receivers.NotifyVassalAvailable(i & 15, i);
            return false;
        },
        notification, receiver);

    std::printf("%d calls each, best of %d rounds\n", kCalls, rounds);
    Report("requests", request, handler);
    Report("notifications", notification, receiver);

    BestOfBoth(
        rounds,
        [&](int32_t) {
            handlers.ServerTick();
            return false;
        },
        [&](int32_t) {
            messages.ServerTick();
            return false;
        },
        ticks, updates);
    std::printf("%-14s %7.2f ns/tick (an empty kingdom)\n", "server tick", ticks * 1e9 / kCalls);
    std::printf("%-14s %7.2f ns/tick (the message system's ServerTick)\n", "resource level", updates * 1e9 / kCalls);
    g_pClientGame = nullptr;
    return 0;
}
