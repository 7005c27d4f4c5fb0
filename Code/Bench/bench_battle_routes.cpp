// Routes across a castle battle field: "SiegeTest" is opened headless to its
// first battle tick (Field01.qxb with the castle Castle_Wood_S_1.cas built in),
// then 1,000 routes between random free points of its grid that the grid's
// regions connect are planned by the battle path planner and, on the same
// cells and pairs in the same run, by a textbook A* (std::priority_queue,
// eight neighbours, octile distance). Prints routes per second of each, their
// ratio (the goal: the planner not slower than the A*) and how many routes
// each found.
//
//   bench_battle_routes [rounds]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "ProgramBench.h"
#include "battle/cAdjacencyMap.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattlePathPlanner.h"
#include "battle/cServerBattle.h"
#include "battle/cSkeletonMap.h"
#include "core/FileSystem.h"
#include "net/cMessageSystem.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
using Clock = std::chrono::steady_clock;
// Opens the siege battle headless, draws one fixed list of cell pairs and times two route searches
// over it in turn. Both searches read the same battle grid: the planner takes map positions at
// cell centres, while the reference A* works on cell indices and the grid's clearances. Each round
// first times the planner over the whole list, then the A*, so both sets of times come from the
// same process and data. The times are then sorted and turned into routes per second, while the
// printed route counts are those of the last round.
constexpr int32_t kRoutes = 1000;

struct sPair
{
    // Grid cells, not map positions: (x0, y0) is the start and (x1, y1) the goal.
    int32_t x0, y0, x1, y1;
};

// The reference: A* over the free cells (clearance above 0), eight
// neighbours without cutting corners, octile distance, std::priority_queue.
class cTextbookAStar
{
public:
    // Both work arrays are sized here, one entry per cell, so no timed route has to allocate them.
    // The map is kept by reference and must outlive this object.
    explicit cTextbookAStar(const cSkeletonMap& map)
        : m_Map(map), m_iWidth(map.GetWidth()), m_iHeight(map.GetHeight()),
          m_Cost(size_t(m_iWidth * m_iHeight)), m_Closed(size_t(m_iWidth * m_iHeight))
    {
    }
    // The route's length in cells, -1 when there is none.
    float Route(const sPair& p)
    {
        // Both arrays are reset over the whole grid for each route, so even a short route pays for
        // this, and the cost is part of the A* time.
        std::fill(m_Cost.begin(), m_Cost.end(), 1e30f);
        std::fill(m_Closed.begin(), m_Closed.end(), 0);
        using tEntry = std::pair<float, int32_t>;
        // std::greater turns the queue into a min-heap. Entries compare by estimated total first
        // and then by cell index, so ties go to the lower index.
        std::priority_queue<tEntry, std::vector<tEntry>, std::greater<tEntry>> open;
        const int32_t start = p.y0 * m_iWidth + p.x0, goal = p.y1 * m_iWidth + p.x1;
        m_Cost[size_t(start)] = 0.0f;
        open.push({Heuristic(p.x0, p.y0, p), start});
        static const int32_t dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        while (!open.empty())
        {
            const int32_t c = open.top().second;
            open.pop();
            // A cell is pushed again whenever a cheaper way to it turns up, and older entries stay
            // in the queue. The first one popped closes the cell; the later ones are dropped here.
            if (m_Closed[size_t(c)])
                continue;
            m_Closed[size_t(c)] = 1;
            // The goal is tested when popped, not when first reached, because a cheaper way to it
            // may still be waiting in the queue. A start equal to the goal returns 0, which the
            // caller counts as found.
            if (c == goal)
                return m_Cost[size_t(c)];
            // Undoes y * width + x: on a grid 128 wide, cell 1290 is x 10, y 10.
            const int32_t x = c % m_iWidth, y = c / m_iWidth;
            for (int32_t k = 0; k < 8; ++k)
            {
                const int32_t nx = x + dx[k], ny = y + dy[k];
                // Entries 4 to 7 are the diagonals, which also need both cells beside the step to
                // be free: from (5, 5) to (6, 6), that is (6, 5) and (5, 6). Free also rejects
                // cells off the grid, so this test must come before the index n is formed and
                // used.
                if (!Free(nx, ny) || (k >= 4 && (!Free(x + dx[k], y) || !Free(x, y + dy[k]))))
                    continue;
                const int32_t n = ny * m_iWidth + nx;
                const float g = m_Cost[size_t(c)] + (k < 4 ? 1.0f : 1.41421356f);
                if (g < m_Cost[size_t(n)])
                {
                    m_Cost[size_t(n)] = g;
                    open.push({g + Heuristic(nx, ny, p), n});
                }
            }
        }
        return -1.0f;
    }

private:
    // The bounds are tested first, so GetClearance is not asked about a cell off the grid.
    bool Free(int32_t x, int32_t y) const
    {
        return x >= 0 && y >= 0 && x < m_iWidth && y < m_iHeight && m_Map.GetClearance(x, y) > 0;
    }
    static float Heuristic(int32_t x, int32_t y, const sPair& p)
    {
        // The cost on an empty grid: as many diagonal steps as the shorter side, then straight
        // ones. For 5 across and 3 down that is 5 + 0.414 * 3 = 6.24, the same as three diagonals
        // and two straights. The factors must match the step costs in Route, or the estimate could
        // exceed the real cost and the route found might not be the shortest.
        const float dx = float(std::abs(x - p.x1)), dy = float(std::abs(y - p.y1));
        return std::max(dx, dy) + 0.41421356f * std::min(dx, dy);
    }
    const cSkeletonMap& m_Map;
    // The size must stay declared before the two vectors: members are initialised in the order of
    // declaration, and the vectors' lengths are computed from it.
    int32_t m_iWidth, m_iHeight;
    std::vector<float> m_Cost;
    std::vector<uint8_t> m_Closed;
};

// Random pairs of free cells in connected regions, the same for every round.
std::vector<sPair> MakePairs(cBattleGrid& grid)
{
    const cSkeletonMap& map = grid.GetSkeletonMap();
    // The fixed seed gives the same pairs on each run with the same grid and standard library, so
    // that runs can be compared.
    std::mt19937 rng(53);
    std::uniform_int_distribution<int32_t> rx(0, map.GetWidth() - 1), ry(0, map.GetHeight() - 1);
    std::vector<sPair> pairs;
    // Draws until enough pairs pass, so the grid must have free, connected cells. A pair may start
    // and end in the same cell.
    while (int32_t(pairs.size()) < kRoutes)
    {
        const sPair p{rx(rng), ry(rng), rx(rng), ry(rng)};
        if (map.GetClearance(p.x0, p.y0) > 0 && map.GetClearance(p.x1, p.y1) > 0 &&
            grid.GetAdjacencyMap().AreCellsConnected(p.x0, p.y0, p.x1, p.y1) > 0)
            pairs.push_back(p);
    }
    return pairs;
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char pattern[] = "/tmp/bench-battle-routes-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, which is why the pattern is a writable
    // array.
    if (!mkdtemp(pattern))
        return 1;
    cFileSystem::SetUserFolder(pattern);
    cFileSystem::SetInstallFolder(std::string(GAME_STAGE_DIR));
    platform::win::SetHeadless(true);
    platform::win::ResetForTests();
    platform::win::SetManualClock(true);
    sWorld w;
    if (!StartProgram(w))
    {
        std::fprintf(stderr, "bench_battle_routes: the program did not start (is the stage complete?)\n");
        return 1;
    }
    const bool started = gGame.StartScenario(u"SiegeTest");
    g_GameCallbackTable.UnbindAll();
    const cServerBattle* battle = started ? GetServerGame().GetServerBattle(0) : nullptr;
    // Turns the game by hand, one client tick, one server tick and one message update at a time,
    // until the battle has run a tick. The limit of 200 turns ends the wait if it never does, and
    // the check below reports that.
    for (int32_t t = 0; battle && battle->m_iTicksRun < 1 && t < 200; ++t)
    {
        gGame.AdvanceTick();
        GetServerGame().ServerTick();
        gGame.GetMessageSystem()->Update();
    }
    if (!battle || battle->m_iTicksRun < 1 || !battle->GetBattleGrid())
    {
        std::fprintf(stderr, "bench_battle_routes: SiegeTest did not reach its first battle tick\n");
        return 1;
    }
    cBattleGrid& grid = *battle->GetBattleGrid();
    const std::vector<sPair> pairs = MakePairs(grid);
    cTextbookAStar astar(grid.GetSkeletonMap());

    std::vector<double> planner, reference;
    int32_t found = 0, failed = 0, outOfNodes = 0, refFound = 0;
    for (int r = 0; r < rounds; ++r)
    {
        // The counts start afresh each round; the pairs do not change, so the totals must not add
        // up over the rounds.
        found = failed = outOfNodes = refFound = 0;
        auto t0 = Clock::now();
        for (const sPair& p : pairs)
        {
            // Cells are 6 units wide and 3 more is the centre: cell 10 becomes 63, in the middle
            // of 60 to 66.
            const int32_t result = FindBattlePath(sBattlePathEnd::Point(p.x0 * 6.0f + 3.0f, p.y0 * 6.0f + 3.0f),
                                                  sBattlePathEnd::Point(p.x1 * 6.0f + 3.0f, p.y1 * 6.0f + 3.0f),
                                                  6.0f, 0.0f, true, grid);
            found += result == 1;
            failed += result == 0;
            outOfNodes += result == -1;
        }
        planner.push_back(Seconds(t0));
        t0 = Clock::now();
        for (const sPair& p : pairs)
            refFound += astar.Route(p) >= 0.0f;
        reference.push_back(Seconds(t0));
    }
    // Sorted by seconds, so the front is the fastest round and gives the highest rate. With an
    // even number of rounds the median is the slower of the middle two: index 2 of 4.
    std::sort(planner.begin(), planner.end());
    std::sort(reference.begin(), reference.end());
    auto rate = [](double s) { return double(kRoutes) / s; };
    std::printf("%d routes on SiegeTest's %dx%d grid, %d rounds (best / median / worst routes per second):\n", kRoutes,
                grid.GetWidth(), grid.GetHeight(), rounds);
    std::printf("  planner   %9.0f / %9.0f / %9.0f  (%d found, %d none, %d out of nodes)\n", rate(planner.front()),
                rate(planner[planner.size() / 2]), rate(planner.back()), found, failed, outOfNodes);
    std::printf("  A*        %9.0f / %9.0f / %9.0f  (%d found)\n", rate(reference.front()),
                rate(reference[reference.size() / 2]), rate(reference.back()), refFound);
    // Times, not rates, are divided, so the A* stands on top: 0.2 s for the A* against 0.1 s for
    // the planner gives 2.00, the planner twice as fast.
    const double ratio = reference.front() / planner.front();
    std::printf("planner / A* (best rounds): %.2f: %s\n", ratio, ratio >= 1.0 ? "within the goal" : "over the goal");
    EndProgram(w);
    return 0;
}
