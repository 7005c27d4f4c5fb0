// River editor overlay benchmark on the gl back end: one frame of the staged
// map "Vael" at 800 x 600 from a game camera as the game draws it, two ways
// in the same run:
//   - with the river editor's overlay of four rivers of 64 segments each
//     drawn over it (the control polygons, curves, banks of the current
//     river and the markers, one batch a segment in view);
//   - the same frame without the overlay.
// Prints both frame times and the ratio (goal: within 1.1x).
//
//   Xvfb :99 & DISPLAY=:99 LP_NUM_THREADS=0 bench_river_overlay [install folder]
// The install folder defaults to the build's stage folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FastestReporter.h"
#include "KingdomBench.h"
#include "editors/cMapEditor.h"
#include "editors/cRiverEditor.h"

namespace
{
constexpr int kWidth = 800, kHeight = 600;
constexpr int kRivers = 4;

std::string g_InstallFolder = GAME_STAGE_DIR;

struct World : KingdomBenchMap
{
    bool ok = false;
};

World* g_pWorld = nullptr;

World* TheWorld()
{
    if (g_pWorld)
        return g_pWorld->ok ? g_pWorld : nullptr;
    if (!StartKingdomBenchGraphics("bench_river_overlay", g_InstallFolder, kWidth, kHeight))
        return nullptr;
    g_pWorld = new World;
    World& w = *g_pWorld;
    if (!StartKingdomBenchMap(w, "bench_river_overlay", g_InstallFolder, kWidth, kHeight))
        return nullptr;
    cKingdomMap& map = *w.vael.map;
    cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
    while (grid.GetRiver(0))
        grid.RemoveRiver(0);
    // Four rivers across the middle of the map, each of 64 segments winding
    // along the rows (plane points: column x tile width, row x tile depth).
    float centre[3];
    map.GetTileWorldPosition(map.GetWidthInTiles() / 2, map.GetHeightInTiles() / 2, centre);
    cRiverEditor& editor = GetRiverEditor();
    for (int r = 0; r < kRivers; ++r)
    {
        editor.NewRiver();
        for (int s = 0; s < cRiver::kMaxSegments; ++s)
            editor.OnClickAt({centre[0] - 160.0f + 5.0f * float(s), centre[1] - 30.0f + 20.0f * float(r) +
                                                                       (s % 2 ? 4.0f : -4.0f)});
    }
    w.ok = grid.GetRiver(kRivers - 1) && grid.GetRiver(kRivers - 1)->GetSegmentCount() == cRiver::kMaxSegments;
    if (!w.ok)
        std::fprintf(stderr, "bench_river_overlay: the rivers were not made\n");
    return w.ok ? g_pWorld : nullptr;
}

// One frame, with or without the overlay drawn over it.
void DrawFrame(bool bOverlay)
{
    DrawKingdomBenchFrame();
    if (bOverlay)
        GetRiverEditor().Render();
}

template <bool tOverlay>
void BM_Frame(benchmark::State& state)
{
    if (!TheWorld())
        return state.SkipWithError("no gl device or no map");
    for (auto _ : state)
        DrawFrame(tOverlay);
}

void BM_FrameWithRiverOverlay(benchmark::State& state) { BM_Frame<true>(state); }
void BM_FrameWithoutOverlay(benchmark::State& state) { BM_Frame<false>(state); }

BENCHMARK(BM_FrameWithRiverOverlay)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameWithoutOverlay)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv)
{
    TakeInstallFolderArgument(argc, argv, g_InstallFolder);
    return RunWithFastestReport(argc, argv, [](const FastestRunReporter& r) {
        const double overlay = r.Fastest("BM_FrameWithRiverOverlay"), bare = r.Fastest("BM_FrameWithoutOverlay");
        if (overlay > 0 && bare > 0)
            std::printf("frame: %d rivers of 64 segments %.3f ms, without the overlay %.3f ms, ratio %.3f (goal: "
                        "within 1.1x)\n",
                        kRivers, overlay, bare, overlay / bare);
    });
}
