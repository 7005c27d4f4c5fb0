/*
 * Labels the passable cells of a battle grid with region bytes and answers whether two regions or
 * cells are connected. RebuildAll numbers the 4-connected areas and starts an empty contact table;
 * UpdateRect then follows changes of the grid without renumbering and counts, per pair of regions,
 * the cell edges where they touch. Both end in ComputeConnectivity, which turns the contacts into
 * the table the queries read. The queries therefore answer as of the last rebuild or update, not
 * by the grid's present flags.
 */
#include "battle/cAdjacencyMap.h"

#include <algorithm>

#include "battle/cBattleGrid.h"
#include "battle/cRayVisitors.h"
#include "core/cLogFile.h"
#include "core/cTriangularTable.h"

namespace
{
class cAdjacencyMapImp final : public cAdjacencyMap
{
public:
    // The region bytes start at 0, so before the first RebuildAll every cell counts as blocked.
    // The tables start with the single entry of region 0, which matches a region count of 0 if
    // UpdateRect comes first.
    explicit cAdjacencyMapImp(const cBattleGrid& grid)
        : m_Grid(grid), m_iWidth(grid.GetWidth()), m_iHeight(std::max(grid.GetHeight(), 0)),
          m_Regions(size_t(m_iWidth) * size_t(m_iHeight), 0)
    {
        m_Contacts.Allocate(1);
        m_Connectivity.Allocate(1, kSelfConnection);
    }

    int32_t AreRegionsConnected(int32_t a, int32_t b) const override
    {
        // This test stands before the one for equality, so a blocked or unlabelled cell is not
        // connected even to itself. The later test against the region count keeps the table access
        // in range.
        if (a <= 0 || a >= kUnlabelled || b <= 0 || b >= kUnlabelled)
            return 0;
        if (a == b)
            return kSelfConnection;
        if (a > m_iRegionCount || b > m_iRegionCount)
            return 0;
        return m_Connectivity.At(a, b);
    }
    int32_t AreCellsConnected(int32_t ax, int32_t ay, int32_t bx, int32_t by) const override
    {
        return AreRegionsConnected(GetRegion(ax, ay), GetRegion(bx, by));
    }
    int32_t GetRegionCellCount(int32_t r) const override { return r >= 0 && r < 256 ? m_CellCounts[r] : 0; }

    void ListRegionChanges(std::vector<sRegionEntry>& list, const cVector2f& from, const cVector2f& to) const override
    {
        list.clear();
        // An empty grid has no cell to walk through, and its width may be 0, which the division
        // below could not take.
        if (m_Regions.empty())
            return;
        std::vector<cAdjacencyCast::sChange> changes;
        cAdjacencyCast cast(changes);
        uint8_t* base = const_cast<uint8_t*>(m_Regions.data());
        cRaycaster<unsigned char>::Walk(cast, CellPoint(from), CellPoint(to), base, m_iWidth);
        for (const cAdjacencyCast::sChange& c : changes)
        {
            // The cast reports a cell as a pointer into the region bytes. With a width of 100,
            // offset 305 is column 5 of row 3.
            const int32_t offset = int32_t(c.cell - base);
            list.push_back({offset % m_iWidth, offset / m_iWidth, c.region});
        }
    }

    bool FindConnectionPoint(cVector2f& result, const cVector2f& from, const cVector2f& to) const override
    {
        if (m_Regions.empty())
            return false;
        cConnectionCast cast(*this);
        uint8_t* base = const_cast<uint8_t*>(m_Regions.data());
        const uint8_t* stop = cRaycaster<unsigned char>::Walk(cast, CellPoint(from), CellPoint(to), base, m_iWidth);
        const int32_t target = *cast.m_pEndCell;
        // The cell where the walk ended is tested again, because the walk may also end without a
        // connection. In that case result keeps its old value.
        if (AreRegionsConnected(target, *stop) <= 0)
            return false;
        const int32_t offset = int32_t(stop - base);
        result = cVector2f((float(offset % m_iWidth) + 0.5f) * cBattleGrid::kCellSize,
                           (float(offset / m_iWidth) + 0.5f) * cBattleGrid::kCellSize);
        return true;
    }

    void CollectRegionsAroundRect(std::vector<sRegionEntry>& list, int32_t x0, int32_t y0, int32_t x1,
                                  int32_t y1) const override
    {
        if (m_Regions.empty())
            return;
        // The rectangle excludes x1 and y1, so these are already the first column and row outside
        // it: columns [10, 12) give a ring from 9 to 12. At the border of the grid the clamp moves
        // the ring onto the rectangle's own edge cells.
        const int32_t left = std::clamp(x0 - 1, 0, m_iWidth - 1), right = std::clamp(x1, 0, m_iWidth - 1);
        const int32_t top = std::clamp(y0 - 1, 0, m_iHeight - 1), bottom = std::clamp(y1, 0, m_iHeight - 1);
        const auto take = [&](int32_t x, int32_t y) {
            const int32_t r = GetRegion(x, y);
            if (r == 0)
                return;
            // The search covers what the caller's list held before the call too, so several
            // rectangles can be collected into one list.
            for (const sRegionEntry& e : list)
                if (e.region == r)
                    return;
            list.push_back({x, y, r});
        };
        // The two side columns include the corners; the top and bottom rows below leave them out.
        for (int32_t y = top; y <= bottom; ++y)
            take(left, y);
        for (int32_t y = top; y <= bottom; ++y)
            take(right, y);
        for (int32_t x = left + 1; x < right; ++x)
            take(x, top);
        for (int32_t x = left + 1; x < right; ++x)
            take(x, bottom);
    }

    void RebuildAll() override;
    void UpdateRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    int32_t GetRegion(int32_t x, int32_t y) const override { return m_Regions[Index(x, y)]; }
    int32_t GetRegionCount() const override { return m_iRegionCount; }

private:
    struct sRun
    {
        int32_t y, x0, x1;  // columns x0..x1 inclusive
    };

    // Row by row and without a bounds check; callers pass cells inside the grid.
    size_t Index(int32_t x, int32_t y) const { return size_t(y) * size_t(m_iWidth) + size_t(x); }
    bool IsBlocked(int32_t x, int32_t y) const { return m_Grid.GetCell(x, y).IsBlockedForMaps(); }
    // A world point as a cell-unit point inside the grid (the casts never
    // check bounds).
    cVector2f CellPoint(const cVector2f& world) const
    {
        cVector2f p = world;
        m_Grid.ClampToWorld(p);
        return cVector2f(p.x / cBattleGrid::kCellSize, p.y / cBattleGrid::kCellSize);
    }
    // Labels the run of unlabelled cells of row y around column x with r and
    // pushes it; its length.
    int32_t PushRun(int32_t x, int32_t y, uint8_t r);
    void ComputeConnectivity();
    void AddContact(int32_t a, int32_t b, int32_t delta) { m_Contacts.At(a, b) += delta; }

    // Only a reference is kept, so the grid must outlive the map. The width and height must stay
    // declared before m_Regions, whose initial size is computed from them.
    const cBattleGrid& m_Grid;
    int32_t m_iWidth;
    int32_t m_iHeight;
    std::vector<uint8_t> m_Regions;
    int32_t m_iRegionCount = 0;
    // Per pair of regions, the number of cell edges where a cell of one lies beside a cell of the
    // other. UpdateRect keeps it by additions and subtractions, so each edge has to be counted
    // exactly once.
    cTriangularTable m_Contacts;
    cTriangularTable m_Connectivity;
    // Written by RebuildAll alone; UpdateRect leaves the counts as they were. With 256 entries any
    // region byte is a valid index.
    int32_t m_CellCounts[256] = {};
    std::vector<sRun> m_Runs;
    std::vector<int32_t> m_Flood;
    bool m_bOverflowLogged = false;
};

// Widens to both sides until a cell that is not 255 or the border stops it, so a run is as long as
// it can be and its own row needs no further search.
int32_t cAdjacencyMapImp::PushRun(int32_t x, int32_t y, uint8_t r)
{
    uint8_t* row = &m_Regions[Index(0, y)];
    int32_t a = x, b = x;
    while (a > 0 && row[a - 1] == kUnlabelled)
        --a;
    while (b + 1 < m_iWidth && row[b + 1] == kUnlabelled)
        ++b;
    std::fill(row + a, row + b + 1, r);
    m_Runs.push_back({y, a, b});
    return b - a + 1;
}

// A scanline fill: each cell still unlabelled starts a new area, and the runs on the stack spread
// it to the rows above and below until no run is left.
void cAdjacencyMapImp::RebuildAll()
{
    for (int32_t y = 0; y < m_iHeight; ++y)
        for (int32_t x = 0; x < m_iWidth; ++x)
            m_Regions[Index(x, y)] = IsBlocked(x, y) ? 0 : kUnlabelled;
    std::fill(std::begin(m_CellCounts), std::end(m_CellCounts), 0);
    m_iRegionCount = 0;
    for (int32_t y = 0; y < m_iHeight; ++y)
        for (int32_t x = 0; x < m_iWidth; ++x)
        {
            if (m_Regions[Index(x, y)] != kUnlabelled)
                continue;
            if (m_iRegionCount < kMaxRegion)
                ++m_iRegionCount;
            else if (!m_bOverflowLogged)
            {
                m_bOverflowLogged = true;
                LogPrintf(kMessagesLog, u"a",
                          u"Battle grid: more than %d separate areas; the further ones share region %d\n",
                          kMaxRegion, kMaxRegion);
            }
            const uint8_t r = uint8_t(m_iRegionCount);
            int32_t& count = m_CellCounts[r];
            m_Runs.clear();
            // The count is added to, not set, since the areas beyond the limit share one number
            // and one count.
            count += PushRun(x, y, r);
            while (!m_Runs.empty())
            {
                // The run is copied before the pop because PushRun appends to the same vector.
                const sRun run = m_Runs.back();
                m_Runs.pop_back();
                for (int32_t ny : {run.y - 1, run.y + 1})
                {
                    if (ny < 0 || ny >= m_iHeight)
                        continue;
                    const uint8_t* row = &m_Regions[Index(0, ny)];
                    // PushRun labels the whole run around nx, so the following columns of that run
                    // fail this test and no cell is counted twice.
                    for (int32_t nx = run.x0; nx <= run.x1; ++nx)
                        if (row[nx] == kUnlabelled)
                            count += PushRun(nx, ny, r);
                }
            }
        }
    // Fresh areas are as large as they can be, so no two regions touch and every contact rightly
    // starts at 0. The tables are sized here because later updates create no new region numbers.
    m_Contacts.Allocate(m_iRegionCount + 1, 0);
    m_Connectivity.Allocate(m_iRegionCount + 1, 0);
    ComputeConnectivity();
}

// Works in two passes. The first writes the grid's changes into the region bytes, with opened
// cells as 255, and takes away the contacts of closed cells; the second gives the opened cells a
// neighbour's number and adds their contacts. Contacts are removed before the flood, while the
// numbers around a closed cell are still those they were counted with.
void cAdjacencyMapImp::UpdateRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_iWidth);
    y1 = std::min(y1, m_iHeight);
    static constexpr int32_t kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
    const auto inside = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < m_iWidth && y < m_iHeight; };
    const auto isRegion = [](int32_t v) { return v != 0 && v != kUnlabelled; };

    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
        {
            uint8_t& cell = m_Regions[Index(x, y)];
            const bool blocked = IsBlocked(x, y);
            if (cell == 0)
            {
                if (!blocked)
                    cell = kUnlabelled;
            }
            else if (blocked)
            {
                const int32_t r = cell;
                // Set to 0 before the neighbours are looked at, so an edge between two cells that
                // both close is subtracted once: the second cell finds a 0 here.
                cell = 0;
                if (r == kUnlabelled)
                    continue;
                for (int32_t i = 0; i < 4; ++i)
                {
                    const int32_t nx = x + kDx[i], ny = y + kDy[i];
                    if (!inside(nx, ny))
                        continue;
                    const int32_t n = m_Regions[Index(nx, ny)];
                    if (isRegion(n) && n != r)
                        AddContact(r, n, -1);
                }
            }
        }

    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
        {
            if (m_Regions[Index(x, y)] != kUnlabelled)
                continue;
            int32_t r = 0;
            for (int32_t i = 0; i < 4 && r == 0; ++i)
            {
                const int32_t nx = x + kDx[i], ny = y + kDy[i];
                if (inside(nx, ny) && isRegion(m_Regions[Index(nx, ny)]))
                    r = m_Regions[Index(nx, ny)];
            }
            // An opened cell without a labelled neighbour stays 255. If a later cell of the scan
            // links it to a region, that cell's flood reaches back to it; otherwise it waits for a
            // later update or rebuild.
            if (r == 0)
                continue;
            // Each flooded cell meets each of its neighbours once.
            m_Regions[Index(x, y)] = uint8_t(r);
            m_Flood.assign(1, int32_t(Index(x, y)));
            while (!m_Flood.empty())
            {
                const int32_t at = m_Flood.back();
                m_Flood.pop_back();
                const int32_t cx = at % m_iWidth, cy = at / m_iWidth;
                for (int32_t i = 0; i < 4; ++i)
                {
                    const int32_t nx = cx + kDx[i], ny = cy + kDy[i];
                    if (!inside(nx, ny))
                        continue;
                    uint8_t& n = m_Regions[Index(nx, ny)];
                    // The flood follows unlabelled cells beyond the rectangle too, so pockets left
                    // over from earlier updates are taken in.
                    if (n == kUnlabelled)
                    {
                        n = uint8_t(r);
                        m_Flood.push_back(int32_t(Index(nx, ny)));
                    }
                    else if (n != 0 && n != r)
                        AddContact(r, n, 1);
                }
            }
        }
    ComputeConnectivity();
}

// Starts from the direct contacts and raises each pair to its best chain. The copy relies on both
// tables having been allocated for the same number of regions.
void cAdjacencyMapImp::ComputeConnectivity()
{
    const int32_t n = m_iRegionCount + 1;
    int32_t* c = m_Connectivity.GetEntries();
    const int32_t* contacts = m_Contacts.GetEntries();
    std::copy(contacts, contacts + m_Contacts.GetEntryCount(), c);
    for (int32_t i = 0; i < n; ++i)
        c[cTriangularTable::IndexOf(i, i)] = kSelfConnection;
    // Widest paths: the strength of a chain is its weakest contact.
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = 0; k < n; ++k)
        {
            const int32_t jk = c[cTriangularTable::IndexOf(j, k)];
            if (jk <= 0)
                continue;
            for (int32_t l = 0; l < n; ++l)
            {
                int32_t& lk = c[cTriangularTable::IndexOf(l, k)];
                const int32_t via = std::min(jk, c[cTriangularTable::IndexOf(l, j)]);
                if (via > lk)
                    lk = via;
            }
        }
}
}  // namespace

std::unique_ptr<cAdjacencyMap> cAdjacencyMap::Create(const cBattleGrid& grid)
{
    return std::make_unique<cAdjacencyMapImp>(grid);
}
