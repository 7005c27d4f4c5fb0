// Vassal pool benchmark: the per-tick pool passes of every house (the special
// vassals' minute step with their arrivals and leaving, the lesser top-up and
// the common balance) for 16 houses and 4,000 vassals, the best of several
// rounds, printed beside the 66.7 ms server tick.
//
//   bench_vassal_pools [ticks [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/FileSystem.h"
#include "core/RandomGenerator.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassalSystem.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kHouses = 16;
constexpr int32_t kVassals = 4000;
constexpr double kTickMs = 1000.0 / 15.0;

int32_t g_iNextID = 0;

cVassal* Register(cVassalSystem& system, int32_t type, int32_t power)
{
    auto v = std::make_unique<cVassal>(u"Bench", type, power, -1, nullptr, 30, 10);
    cVassal* p = v.get();
    system.GetDB().RegisterVassal(std::move(v), g_iNextID++);
    return p;
}

void AddRequirement(cVassal* v, int32_t kind, int32_t x)
{
    cVassalRequirement r;
    r.Set(kind, x, 0, nullptr);
    v->m_Requirements.push_back(r);
}

// 16 houses of three regions each: 150 vassals on parcels (with abilities),
// 30 common vassals and 6 lesser ones at court; the rest in the available pool,
// a third of it special vassals of whom a few suit each house.
void BuildGame(cVassalSystem& system)
{
    gGame.m_PlayerList.Clear();
    g_iNextID = 0;
    for (int32_t h = 0; h < kHouses; ++h)
    {
        cPlayer* house = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        house->m_OwnedRegions = {3 * h + 1, 3 * h + 2, 3 * h + 3};
        house->m_iArrivalPhase = h * 50;
        house->m_iLeavingPhase = h * 50 + 25;
        for (int32_t i = 0; i < 150; ++i)
        {
            cVassal* v = Register(system, i % 4, 1 + i % 3);
            v->AddAbility(34 + i % 20, 1 + i % 5, 0, 3 + i % 4, -1);
            if (i % 10 == 0)
                v->AddAbility(52, 3, 2, 6, -1);
            if (i % 25 == 0)
                AddRequirement(v, 30, h);  // stays: he serves his own house
            house->AddVassal2AssignedPool(v);
        }
        for (int32_t i = 0; i < 30; ++i)
            house->AddVassal2UnassignedPool(Register(system, i % 4, POWER_COMMON), true);
        for (int32_t i = 0; i < 6; ++i)
            house->AddVassal2UnassignedPool(Register(system, i < 3 ? VASSAL_KNIGHT : i - 2, POWER_LESSER), true);
    }
    for (int32_t i = 0; g_iNextID < kVassals; ++i)
    {
        cVassal* v = Register(system, i % 4, 1 + i % 3);
        if (i % 3 == 0)
            AddRequirement(v, i % 40 == 0 ? 29 : 30, i % 40 == 0 ? 1000 : 100);  // too late, or nobody's
        system.AddAvailableVassal(v);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 9000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char pattern[] = "/tmp/bench-vassals-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    cFileSystem::SetUserFolder(pattern);
    cFileSystem::SetInstallFolder(pattern);
    cRatingSystem ratings;
    g_pRatingSystem = &ratings;

    double best = 1e30;
    size_t vassals = 0;
    for (int r = 0; r < rounds; ++r)
    {
        cVassalSystem system;
        g_pVassalSystem = &system;
        g_randomGenerator.SetState(4321);
        BuildGame(system);
        vassals = size_t(system.GetDB().GetCount());
        gGame.m_Clock.m_iTickCount = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (long t = 0; t < ticks; ++t)
        {
            for (int32_t h = 0; h < kHouses; ++h)
            {
                cPlayer* house = gGame.GetPlayer(h);
                house->UpdateSpecialVassals();
                house->ReplenishUnassignedVassals();
                house->UpdateVassalBalance();
            }
            ++gGame.m_Clock.m_iTickCount;
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        gGame.m_PlayerList.Clear();
        g_pVassalSystem = nullptr;
    }
    const double perTickMs = best / double(ticks) * 1e3;
    std::printf("vassal pool passes, %d houses, %zu vassals: %9.4f ms/tick against the %.1f ms tick = %.3f %%  "
                "(%ld ticks, best of %d)\n",
                kHouses, vassals, perTickMs, kTickMs, perTickMs / kTickMs * 100.0, ticks, rounds);
    g_pRatingSystem = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
