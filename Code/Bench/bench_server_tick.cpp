// Server tick benchmark: the cost of one empty server tick (single player, no
// houses, parcels, armies or battles: the scenario-script world, the pause
// test, the fifteen passes of the resource-level update and the counter), the
// best of several rounds, in nanoseconds per tick.
//
//   bench_server_tick [ticks [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/FileSystem.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1000000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char pattern[] = "/tmp/bench-server-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    cFileSystem::SetUserFolder(pattern);
    cFileSystem::SetInstallFolder(pattern);

    cServerGame& server = GetServerGame();
    double best = 1e30;
    for (int r = 0; r < rounds; ++r)
    {
        server.Reset();
        const auto t0 = std::chrono::steady_clock::now();
        for (long i = 0; i < ticks; ++i)
            server.ServerTick();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    std::printf("empty server tick            %9.1f ns/tick  (%ld ticks, best of %d)\n", best / double(ticks) * 1e9,
                ticks, rounds);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return server.m_iTick == int32_t(ticks) ? 0 : 1;
}
