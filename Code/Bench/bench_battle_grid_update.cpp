// Battle grid update benchmark: on a 512 x 512 grid of open ground cut into
// rooms by walls, one 4 x 4 stamp's incremental update of the
// region map and the clearance map (cBattleGrid::SetCellFlags on a ready
// grid, the square blocked and opened again at places spread over the grid)
// beside a full rebuild of both (cBattleGrid::RebuildDerivedMaps), in the same
// run. Prints the best of several rounds of each, the time per operation and
// the ratio of the update to the rebuild.
//
//   bench_battle_grid_update [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BestSeconds.h"
#include "battle/cBattleGrid.h"

namespace
{
constexpr int32_t kSide = 512;
constexpr int32_t kStamp = 4;
constexpr long kUpdates = 2000;
constexpr long kRebuilds = 20;

// Walls every 64 cells both ways; the walls across x have a gap of 6 cells in
// every room side, the walls across y none: 8 bands of rooms, 8 regions.
void BuildRooms(cBattleGrid& g)
{
    for (int32_t w = 64; w < kSide; w += 64)
    {
        g.SetCellFlags({w, 0}, {w + 1, kSide}, BATTLE_CELL_BLOCKED, 0, true);
        g.SetCellFlags({0, w}, {kSide, w + 1}, BATTLE_CELL_BLOCKED, 0, true);
    }
    for (int32_t w = 64; w < kSide; w += 64)
        for (int32_t r = 0; r < kSide; r += 64)
        {
            g.SetCellFlags({w, r + 29}, {w + 1, r + 35}, 0, BATTLE_CELL_BLOCKED, true);
        }
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    cBattleGrid grid(kSide, kSide);
    BuildRooms(grid);
    grid.RebuildDerivedMaps();

    // Squares on a spread of places; each one blocked, then opened again on
    // the next call, so the grid comes back to where it started.
    long step = 0;
    const auto update = [&] {
        const long place = step / 2;
        // Inside a room, clear of its walls.
        const int32_t x = int32_t((place * 5) % 8) * 64 + 1 + int32_t((place * 13) % 59);
        const int32_t y = int32_t((place * 3) % 8) * 64 + 1 + int32_t((place * 29 + 7) % 59);
        const bool block = (step & 1) == 0;
        grid.SetCellFlags({x, y}, {x + kStamp, y + kStamp}, block ? uint32_t(BATTLE_CELL_BLOCKED) : 0u,
                          block ? 0u : uint32_t(BATTLE_CELL_BLOCKED), true);
        ++step;
    };
    const auto rebuild = [&] { grid.RebuildDerivedMaps(); };

    const double updateSeconds = BestSeconds(rounds, kUpdates, update);
    const double rebuildSeconds = BestSeconds(rounds, kRebuilds, rebuild);
    const double perUpdate = updateSeconds / double(kUpdates), perRebuild = rebuildSeconds / double(kRebuilds);
    std::printf("%d x %d grid, %d regions, best of %d rounds\n", kSide, kSide,
                grid.GetAdjacencyMap().GetRegionCount(), rounds);
    std::printf("4 x 4 stamp update (regions + clearance): %9.2f us\n", perUpdate * 1e6);
    std::printf("full rebuild (clearance + regions):       %9.2f us\n", perRebuild * 1e6);
    std::printf("update / rebuild: %.2f %%\n", 100.0 * perUpdate / perRebuild);
    return 0;
}
