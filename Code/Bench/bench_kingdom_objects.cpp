// Kingdom map frame benchmark on the gl back end: one frame of the staged map
// "Vael" at 800 x 600 from a game camera, drawn by the graphics object's frame
// as the game draws it (the scene: the terrain patches with the water, then the
// map's objects: the state machines and graphics of the moving objects updated
// and the visible ones queued, the Granny frame), two ways in the same run:
//   - with 200 armies of knights on land tiles in view, spread over the
//     visible parcels and marching to and fro (the walk animation runs);
//   - the bare map: the same view with the moving objects taken off the list.
// Between frames the server ticks at 15 a second of a 60-frame second, outside
// the timing; the frame whose time is the tick moves the graphics. Prints both
// frame times and the ratio (objects frame over bare map frame); the objects
// frame's counters give the draws, vertices and triangles of the merged
// figures.
//
//   Xvfb :99 & DISPLAY=:99 LP_NUM_THREADS=0 bench_kingdom_objects [install folder]
// The install folder defaults to the build's stage folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FastestReporter.h"
#include "KingdomBench.h"
#include "ai/cFindMove.h"
#include "client/cClientGameObject.h"
#include "client/cClientObjectList.h"
#include "render/cGrannySystem.h"
#include "render/cMergedModelBatch.h"

namespace
{
constexpr int kWidth = 800, kHeight = 600;
constexpr int kArmies = 200;
constexpr int kFramesPerTick = 4;  // 60 frames, 15 ticks a second
constexpr float kFrameSeconds = 1.0f / 60.0f;

std::string g_InstallFolder = GAME_STAGE_DIR;

struct Marcher
{
    cServerResourceArmy* army = nullptr;
    int32_t from[2] = {}, to[2] = {};
};

struct World : KingdomBenchMap
{
    cFindMove finder;
    std::vector<Marcher> marchers;
    int frame = 0;
    bool ok = false;
};

World* g_pWorld = nullptr;

void DrawFrame() { DrawKingdomBenchFrame(); }

// The game clock one frame on; every kFramesPerTick frames a server tick
// (outside the timing when state is given), whose time the frame then has.
void AdvanceClock(World& w, benchmark::State* state)
{
    gGame.m_Clock.m_fRenderTime += kFrameSeconds;
    if (++w.frame % kFramesPerTick != 0)
        return;
    if (state)
        state->PauseTiming();
    w.finder.DispatchResults();
    GetServerGame().GetResourceLevel().m_Armies.Tick();
    ++GetServerGame().m_iTick;
    // An army at the end of its march turns back.
    for (Marcher& m : w.marchers)
        if (m.army->GetArmyData().GetOrderCount() == 0)
        {
            std::swap(m.from, m.to);
            m.army->GetArmyData().OrderMove(m.to[0], m.to[1]);
        }
    gGame.m_Clock.m_fLastTickTime = gGame.m_Clock.m_fRenderTime;
    if (state)
        state->ResumeTiming();
}

// The land tiles of parcels in the blocks the view shows, row by row.
std::vector<std::pair<int32_t, int32_t>> VisibleLandTiles(const cKingdomMap& map)
{
    const cTileRenderMap& blocks = gGame.GetMapList().GetTileRenderMap();
    std::vector<std::pair<int32_t, int32_t>> tiles;
    for (int32_t y = 0; y < map.GetHeightInTiles(); ++y)
        for (int32_t x = 0; x < map.GetWidthInTiles(); ++x)
            if (blocks.IsBlockVisible(y / 8 * blocks.GetBlocksPerRow() + x / 8) && !map.IsWaterTileAt(x, y) &&
                map.GetParcelAtTile(x, y) >= 0)
                tiles.emplace_back(x, y);
    return tiles;
}

World* TheWorld()
{
    if (g_pWorld)
        return g_pWorld->ok ? g_pWorld : nullptr;
    if (!StartKingdomBenchGraphics("bench_kingdom_objects", g_InstallFolder, kWidth, kHeight))
        return nullptr;
    g_pWorld = new World;
    World& w = *g_pWorld;
    if (!StartKingdomBenchMap(w, "bench_kingdom_objects", g_InstallFolder, kWidth, kHeight))
        return nullptr;
    cKingdomMap& map = *w.vael.map;

    const std::vector<std::pair<int32_t, int32_t>> tiles = VisibleLandTiles(map);
    if (tiles.size() < size_t(kArmies))
    {
        std::fprintf(stderr, "bench_kingdom_objects: %zu land tiles in view\n", tiles.size());
        return nullptr;
    }
    w.finder.Init();
    // Army i stands on every (tiles / kArmies)-th tile and marches to the
    // tile of army i + kArmies / 2, and back.
    for (int32_t i = 0; i < kArmies; ++i)
    {
        const auto& from = tiles[size_t(i) * tiles.size() / kArmies];
        const auto& to = tiles[size_t((i + kArmies / 2) % kArmies) * tiles.size() / kArmies];
        float at[3];
        map.GetTileWorldPosition(from.first, from.second, at);
        Marcher m;
        m.army = map_screen::VaelMap::AnnounceArmy(0, at);
        m.from[0] = from.first, m.from[1] = from.second;
        m.to[0] = to.first, m.to[1] = to.second;
        m.army->GetArmyData().OrderMove(m.to[0], m.to[1]);
        w.marchers.push_back(m);
    }
    // The march under way: the paths found, the armies walking.
    for (int i = 0; i < 20 * kFramesPerTick; ++i)
    {
        AdvanceClock(w, nullptr);
        DrawFrame();
    }
    w.ok = map.GetMovingObjectList()->Count() == kArmies;
    if (!w.ok)
        std::fprintf(stderr, "bench_kingdom_objects: %d moving objects\n", map.GetMovingObjectList()->Count());
    return w.ok ? g_pWorld : nullptr;
}

World* StartOrSkip(benchmark::State& state)
{
    World* w = TheWorld();
    if (!w)
        state.SkipWithError("no gl device or no map");
    return w;
}

void BM_KingdomObjectsFrame(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    cClientObjectList& moving = *w->vael.map->GetMovingObjectList();
    for (auto _ : state)
    {
        AdvanceClock(*w, &state);
        DrawFrame();
    }
    int32_t drawn = 0, orders = 0;
    for (int32_t i = 0; i < moving.Count(); ++i)
        drawn += moving.GetAt(i)->m_bDrawn ? 1 : 0;
    for (const Marcher& m : w->marchers)
        orders += m.army->GetArmyData().HasCurrentPath() ? 1 : 0;
    state.counters["objects"] = moving.Count();
    state.counters["drawn"] = drawn;
    state.counters["on a path"] = orders;
    state.counters["patches"] = w->vael.map->GetTerrainPatchGrid().GetVisibleCount();
    if (const cMergedModelBatch* merged = g_pGrannySystem ? g_pGrannySystem->GetMergedBatch() : nullptr)
    {
        state.counters["merged draws"] = merged->GetDrawCount();
        state.counters["merged vertices"] = merged->GetVertexCount();
        state.counters["merged triangles"] = merged->GetTriangleCount();
    }
}

void BM_KingdomBareMapFrame(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    // The armies' objects off the list for the bare frames, back after them.
    cClientObjectList& moving = *w->vael.map->GetMovingObjectList();
    std::vector<cClientGameObject*> objects;
    while (moving.Count() > 0)
    {
        objects.push_back(moving.GetAt(0));
        moving.RemoveAt(0);
    }
    for (auto _ : state)
    {
        AdvanceClock(*w, &state);
        DrawFrame();
    }
    for (cClientGameObject* object : objects)
        moving.Add(object);
    state.counters["patches"] = w->vael.map->GetTerrainPatchGrid().GetVisibleCount();
}

BENCHMARK(BM_KingdomObjectsFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KingdomBareMapFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv)
{
    TakeInstallFolderArgument(argc, argv, g_InstallFolder);
    return RunWithFastestReport(argc, argv, [](const FastestRunReporter& r) {
        const double objects = r.Fastest("BM_KingdomObjectsFrame"), bare = r.Fastest("BM_KingdomBareMapFrame");
        if (objects > 0 && bare > 0)
            std::printf("frame: %d armies %.3f ms, bare map %.3f ms, ratio %.3f\n", kArmies, objects, bare,
                        objects / bare);
    });
}
