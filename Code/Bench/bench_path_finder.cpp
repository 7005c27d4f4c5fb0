// Path finder benchmark: 1,000 routes between random land tiles of a generated
// 512 x 512 map searched through the path-finding worker, beside a textbook A*
// (std::priority_queue, octile distance) on the same grid and pairs in the same
// run; prints routes a second of both and their ratio (goal: the worker not
// slower than the A*). Then the parcel path table's build time on a map of
// Vael's size (16 parcels on 62 x 62 tiles) and on a map of 500 parcels.
//
//   bench_path_finder [routes [parcels]]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "ai/cFindMove.h"
#include "ai/cParcelPathTable.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"

namespace
{
// The byte MakeGround writes for ground no route may enter; pair selection and the A* both test
// for it, so all three have to agree on it.
constexpr uint8_t kBenchBlocked = 255;

class cCountingFindMove : public cFindMove
{
public:
    // Counts a route as found when it has at least one move. The pairs never have equal ends, so a
    // result with no moves can't be a found route.
    void DeliverResult(const cPathResult& r) override { m_iFound += r.m_info.m_NumMoves > 0; }
    int32_t m_iFound = 0;
};

// Costs 1..4, blobs of blocked ground, the border blocked.
void MakeGround(cKingdomMap& map, int32_t w, int32_t h, uint32_t seed)
{
    map.CreateTileMap(w, h);
    cMoveGrid& g = map.GetTileMap().GetArmyGrid();
    g.Allocate(w, h);
    // A fixed seed gives the same ground on every run, which keeps timings comparable between
    // runs.
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < w * h; ++i)
        g.bytes[size_t(i)] = uint8_t(1 + rng() % 4);
    // One blob for every 400 tiles: 655 on the 512 x 512 map, 9 on a 62 x 62 one. Blobs may
    // overlap, and the radius is 2 to 7 tiles.
    for (int32_t blob = 0; blob < w * h / 400; ++blob)
    {
        const int32_t cx = int32_t(rng() % uint32_t(w)), cy = int32_t(rng() % uint32_t(h)), r = 2 + int32_t(rng() % 6);
        for (int32_t y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
            for (int32_t x = std::max(0, cx - r); x < std::min(w, cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                    g.bytes[size_t(y * w + x)] = kBenchBlocked;
    }
    // Done after the costs and blobs, so the outermost ring ends up blocked whatever was drawn
    // there.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                g.bytes[size_t(y * w + x)] = kBenchBlocked;
}

// A* over the 8 neighbours, entering a tile costs its grid byte, octile distance.
class cTextbookAStar
{
public:
    // The grid is kept by pointer, not copied, so it must outlive this object and hold w * h
    // bytes.
    cTextbookAStar(const uint8_t* grid, int32_t w, int32_t h) : m_pGrid(grid), m_iW(w), m_iH(h), m_G(size_t(w * h)) {}

    // Returns the summed cost of the tiles entered, the start tile not counted, or -1 when the
    // open list runs dry before the target is taken from it. A diagonal step costs the same as a
    // straight one: the byte of the tile entered.
    int32_t Route(int32_t from, int32_t to)
    {
        // -1 marks a tile not reached yet, since 0 is the start's real cost. The whole grid is
        // reset for each route, and that time counts towards the A*.
        std::fill(m_G.begin(), m_G.end(), -1);
        using tEntry = std::pair<float, int32_t>;
        std::priority_queue<tEntry, std::vector<tEntry>, std::greater<tEntry>> open;
        m_G[size_t(from)] = 0;
        open.push({Octile(from, to), from});
        static const int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        while (!open.empty())
        {
            const auto [f, c] = open.top();
            open.pop();
            if (c == to)
                return m_G[size_t(c)];
            // The queue can't lower an entry in place, so a cheaper way to a tile pushes a second
            // one. If a tile was pushed at cost 9 and later at 7, the older entry gives 9 > 7.001
            // and is dropped. Costs are whole numbers, so the margin only absorbs float rounding.
            if (f - Octile(c, to) > float(m_G[size_t(c)]) + 1e-3f)
                continue;  // an outdated entry
            const int32_t cx = c % m_iW, cy = c / m_iW;
            for (int32_t d = 0; d < 8; ++d)
            {
                const int32_t nx = cx + kDx[d], ny = cy + kDy[d];
                // Must come before the index is formed: on a 512-wide grid, x = 512 would
                // otherwise land on the first tile of the next row.
                if (nx < 0 || ny < 0 || nx >= m_iW || ny >= m_iH)
                    continue;
                const int32_t n = ny * m_iW + nx;
                if (m_pGrid[n] == kBenchBlocked)
                    continue;
                const int32_t g = m_G[size_t(c)] + m_pGrid[n];
                if (m_G[size_t(n)] < 0 || g < m_G[size_t(n)])
                {
                    m_G[size_t(n)] = g;
                    open.push({float(g) + Octile(n, to), n});
                }
            }
        }
        return -1;
    }

private:
    float Octile(int32_t a, int32_t b) const
    {
        // Tile indices run row by row, so the remainder is the column and the quotient the row. A
        // distance of 3 columns and 1 row gives 3 + 0.414 = 3.414.
        const int32_t dx = std::abs(a % m_iW - b % m_iW), dy = std::abs(a / m_iW - b / m_iW);
        return float(std::max(dx, dy)) + (std::sqrt(2.0f) - 1.0f) * float(std::min(dx, dy));
    }
    const uint8_t* m_pGrid;
    int32_t m_iW, m_iH;
    std::vector<int32_t> m_G;
};

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// columns x rows parcels of `tiles` x `tiles` tiles (IDs above `last` join parcel
// `last`); the table's build time.
double PathTableSeconds(int32_t columns, int32_t rows, int32_t tiles, int32_t last)
{
    cKingdomMap map;
    // The extra 2 is the blocked ring around the parcels: 4 columns of 15 tiles make a width of
    // 62.
    const int32_t w = columns * tiles + 2, h = rows * tiles + 2;
    MakeGround(map, w, h, 7);
    map.CreateTileIdGrid(w, h, false);
    cBorderSystem& borders = map.GetBorderSystem();
    borders.ClearTileCounts();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // The ring belongs to parcel 0, and the inner tiles are numbered from 1, row by row.
            // With 4 columns of 15 tiles, tile (16, 16) gives 1 + 1 + 1 * 4 = parcel 6.
            const int32_t p = x == 0 || y == 0 || x == w - 1 || y == h - 1
                                  ? 0
                                  : std::min(last, 1 + std::min((x - 1) / tiles, columns - 1) +
                                                       std::min((y - 1) / tiles, rows - 1) * columns);
            map.SetTileParcel(x, y, p);
            borders.RecordParcelTile(p, x, y);
        }
    map.RebuildBorders();
    // Only the table's build is timed; the ground, parcel IDs and borders are prepared beforehand.
    const auto t0 = std::chrono::steady_clock::now();
    borders.GetPathTable().Build();
    return Seconds(t0);
}
}  // namespace

int main(int argc, char** argv)
{
    const int32_t routes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    // At most 499, because the border ring takes ID 0 as well, which makes 500 IDs in all.
    const int32_t parcels = argc > 2 ? std::max(1, std::min(499, std::atoi(argv[2]))) : 499;
    constexpr int32_t kSide = 512;
    cKingdomMap map;
    MakeGround(map, kSide, kSide, 12345);
    const uint8_t* grid = map.GetArmyMoveGrid();
    std::mt19937 rng(99);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Draws again when the ends are equal or either is blocked. Nothing checks that the two ends
    // are connected, so the found counts printed below can be less than the number of routes.
    while (int32_t(pairs.size()) < routes)
    {
        const int32_t a = int32_t(rng() % uint32_t(kSide * kSide)), b = int32_t(rng() % uint32_t(kSide * kSide));
        if (a != b && grid[a] != kBenchBlocked && grid[b] != kBenchBlocked)
            pairs.push_back({a, b});
    }

    cCountingFindMove finder;
    finder.Init();
    finder.UseMaps(&map, nullptr);
    auto t0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < routes; ++i)
        finder.AddRequest({PATH_REQUEST_FullPath, i, PATH_REPLY_ARMY, -1, pairs[size_t(i)].first, pairs[size_t(i)].second});
    finder.DispatchResults();
    const double worker = Seconds(t0);

    cTextbookAStar astar(grid, kSide, kSide);
    int32_t astarFound = 0;
    t0 = std::chrono::steady_clock::now();
    for (const auto& [a, b] : pairs)
        astarFound += astar.Route(a, b) >= 0;
    const double textbook = Seconds(t0);

    std::printf("worker (best-first)  %9.1f routes/s  (%d of %d found)\n", routes / worker, finder.m_iFound, routes);
    std::printf("textbook A*          %9.1f routes/s  (%d of %d found)\n", routes / textbook, astarFound, routes);
    // Times are divided the other way round to give a ratio of speeds: 0.5 s for the worker
    // against 1.0 s for the A* prints 2.00.
    std::printf("ratio worker / A*    %9.2f  (goal at least 1)\n", textbook / worker);

    std::printf("path table, 16 parcels on 62 x 62 tiles  %8.3f s\n", PathTableSeconds(4, 4, 15, 16));
    // The nearest grid to a square that holds all parcels: 499 gives 23 columns and 22 rows, 506
    // cells, and the 7 left over join parcel 499.
    const int32_t columns = int32_t(std::ceil(std::sqrt(double(parcels))));
    const int32_t rows = (parcels + columns - 1) / columns;
    std::printf("path table, %d parcels                   %8.3f s\n", parcels,
                PathTableSeconds(columns, rows, 14, parcels));
    return 0;
}
