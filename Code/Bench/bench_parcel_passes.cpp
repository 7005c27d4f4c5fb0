// Parcel passes benchmark: one resource-level update's passes over the parcel
// table (occupation cleared, liberation checked, every parcel's Tick) with 500
// parcels of the plain, serf and clergy kinds, beside an empty virtual Tick on
// 500 objects in the same run. Prints both (ns per update), their ratio and the
// share of one server tick (1/15 s) the parcel passes take.
//
//   bench_parcel_passes [updates [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "BestSeconds.h"

#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"

namespace
{
struct cEmptyTicker
{
    virtual ~cEmptyTicker() = default;
    virtual bool Tick(double) { return true; }
};

}  // namespace

int main(int argc, char** argv)
{
    const long updates = argc > 1 ? std::max(1L, std::atol(argv[1])) : 20000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    constexpr double kSecondsPerTick = 1.0 / 15.0;
    static const int32_t kKinds[] = {0, 1, 4, 5, 8, 9};
    cServerResourceFarmParcel::s_iConstructionBonusPointsTicks = 900;
    cServerResourceManorHouse::s_iConstructionPointsTicks = 900;

    cServerParcelTable table;
    const float origin[3] = {0, 0, 0};
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        table.CreateParcel(kKinds[id % 6], id, origin);
    std::vector<std::unique_ptr<cEmptyTicker>> objects;
    for (int32_t i = 0; i < cServerParcelTable::kSlots; ++i)
        objects.push_back(std::make_unique<cEmptyTicker>());

    const double parcels = BestSeconds(rounds, updates, [&] {
        table.ClearOccupationAll();
        table.CheckLiberationAll();
        table.TickAll(kSecondsPerTick);
    });
    const double empty = BestSeconds(rounds, updates, [&] {
        // The object's type is hidden from the optimiser, so each call stays a
        // virtual call as the parcel table's is.
        for (auto& o : objects)
        {
            cEmptyTicker* p = o.get();
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(p->Tick(kSecondsPerTick));
        }
    });
    const double parcelNs = parcels / double(updates) * 1e9, emptyNs = empty / double(updates) * 1e9;
    std::printf("parcel passes, 500 parcels   %9.1f ns/update\n", parcelNs);
    std::printf("empty virtual Tick, 500      %9.1f ns/update\n", emptyNs);
    std::printf("ratio                        %9.2f\n", emptyNs > 0 ? parcelNs / emptyNs : 0.0);
    std::printf("share of one server tick     %9.4f %%  (goal under 0.5 %%)\n", parcelNs / (kSecondsPerTick * 1e9) * 100);
    return 0;
}
