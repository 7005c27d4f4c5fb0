// Army list benchmark: the army list's three passes of one resource-level
// update (every army's Tick, MarkOccupiedParcels, CheckArmySize) with 1,000
// idle armies of four houses, one knight each, spread over a 512 x 512
// kingdom map of 500 parcels. Prints the time per update beside the server
// tick of 1/15 s (66.7 ms) and the share of the tick the passes take.
//
//   bench_army_list [updates [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BestSeconds.h"
#include "ParcelGridMap.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kMapTiles = ParcelGridMap::kMapTiles;
constexpr int32_t kArmies = 1000;
constexpr int32_t kHouses = 4;
}  // namespace

int main(int argc, char** argv)
{
    const long updates = argc > 1 ? std::max(1L, std::atol(argv[1])) : 2000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    constexpr double kTickSeconds = 1.0 / 15.0;

    auto map = std::make_unique<ParcelGridMap>();
    if (!map->CreateTileMap(kMapTiles, kMapTiles))
        return 1;
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));

    cServerParcelTable parcels;
    const float origin[3] = {0, 0, 0};
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        parcels.CreateParcel(cServerResourceParcel::KIND_NORMAL, id, origin)->m_iOwner = id % kHouses;
    g_pServerParcelTable = &parcels;

    cServerArmyList armies;
    g_pServerArmyList = &armies;
    for (int32_t i = 0; i < kArmies; ++i)
    {
        cKnight* knight = GetKnightList().CreateKnight(0, -1);
        knight->GetData().m_iPlayer = int8_t(i % kHouses);
        cServerResourceArmy* army = knight->DoCallToArms((i * 37) % kMapTiles, (i * 91) % kMapTiles, 0, 0);
        if (!army)
            return 1;
        army->GetArmyData().m_iTileX = (i * 37) % kMapTiles, army->GetArmyData().m_iTileY = (i * 91) % kMapTiles;
    }

    const double passes = BestSeconds(rounds, updates, [&] {
        armies.Tick();
        armies.MarkOccupiedParcels();
        armies.CheckArmySize();
    });
    const double ms = passes / double(updates) * 1e3;
    std::printf("army list passes, %d idle armies  %9.4f ms/update\n", kArmies, ms);
    std::printf("server tick                         %9.4f ms\n", kTickSeconds * 1e3);
    std::printf("share of one server tick            %9.4f %%  (goal under 1 %%)\n", ms / (kTickSeconds * 1e3) * 100);
    g_pServerArmyList = nullptr;
    g_pServerParcelTable = nullptr;
    return 0;
}
