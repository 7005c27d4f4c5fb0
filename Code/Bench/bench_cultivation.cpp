// Cultivation benchmark on a 512 x 512 kingdom map cut into 499 parcels of
// about 20 x 25 tiles of farmable grass, each a farm with its seed tile:
// - the tile groups of every parcel made at game start (InitParcels), best of
//   several rounds, in seconds (goal: under a second);
// - one cultivation tick (every record's growth) beside the same tick's parcel
//   passes over the parcel table (occupation, liberation, every parcel's Tick),
//   their rounds alternating, in microseconds per tick, and their ratio (goal:
//   the cultivation within 2x the parcel passes).
//
//   bench_cultivation [rounds [ticks]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BestSeconds.h"

#include "houses/cParcelRegion.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kSide = 512, kColumns = 25, kRows = 20;

class BenchMap : public cKingdomMap
{
public:
    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
};

// The map, its parcel grid and records, and the farms of the table.
void BuildWorld(cServerParcelTable& table)
{
    auto map = std::make_unique<BenchMap>();
    map->CreateTileMap(kSide, kSide);
    map->CreateTileIdGrid(kSide, kSide, false);
    const int32_t w = kSide / kColumns, h = kSide / kRows;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
        {
            map->SetTileLayer(x, y, 0, 1);
            const int32_t id = std::min(y / h, kRows - 1) * kColumns + std::min(x / w, kColumns - 1) + 1;
            if (id >= cServerParcelTable::kSlots)
                continue;
            map->SetTileParcel(x, y, id);
            map->GetBorderSystem().RecordParcelTile(id, x, y);
        }
    const float origin[3] = {0, 0, 0};
    for (int32_t id = 1; id < cServerParcelTable::kSlots; ++id)
    {
        const int32_t col = (id - 1) % kColumns, row = (id - 1) / kColumns;
        cParcelRegion* record = map->GetParcelRegions().Get(id);
        record->Init();
        record->m_iParcelId = id;
        record->m_uFlags |= PARCEL_REGION_ON_MAP;
        record->SetSeedTile(0, col * w + w / 2 - 2, row * h + h / 2 - 2);
        table.CreateParcel(cServerResourceParcel::KIND_FARM, id, origin)->GetParcelData().m_iVassalID = id;
    }
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const long ticks = argc > 2 ? std::max(1L, std::atol(argv[2])) : 200L;
    constexpr double kSecondsPerTick = 1.0 / 15.0;
    cServerParcelTable table;
    g_pServerParcelTable = &table;
    BuildWorld(table);
    g_CultivationTuning.m_CultivableTerrain[0] = 1;
    g_CultivationTuning.SetRealTimeVars2TickTime();

    cCultivationSystem system;
    g_pCultivationSystem = &system;
    double generation = 1e30;
    size_t groups = 0;
    for (int r = 0; r < rounds; ++r)
    {
        system.Clear();
        for (int32_t id = 1; id < cServerParcelTable::kSlots; ++id)
            system.SetParcelKind(id, 0, cServerResourceParcel::KIND_FARM, 0);
        const auto t0 = std::chrono::steady_clock::now();
        system.InitParcels();
        generation = std::min(generation, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        groups = 0;
        for (const auto& record : system.GetRecords())
            groups += record->m_Groups.size();
    }
    std::printf("tile groups, %zu records, %zu groups  %9.3f s   (goal under 1 s)\n", system.GetRecords().size(),
                groups, generation);

    const auto [cultivation, passes] = BestSecondsAlternating(
        rounds, ticks,
        [&] {
            system.Update(true);
            system.DrawDebugTiles(true);
        },
        [&] {
            table.ClearOccupationAll();
            table.CheckLiberationAll();
            table.TickAll(kSecondsPerTick);
        });
    const double cultivationUs = cultivation / double(ticks) * 1e6, passesUs = passes / double(ticks) * 1e6;
    std::printf("cultivation tick             %9.1f us/tick\n", cultivationUs);
    std::printf("parcel passes                %9.1f us/tick\n", passesUs);
    std::printf("ratio                        %9.2f   (goal within 2)\n", passesUs > 0 ? cultivationUs / passesUs : 0.0);
    g_pCultivationSystem = nullptr;
    g_pServerParcelTable = nullptr;
    return 0;
}
