/*
 * Boils tile paths between parcels down to a table of next hops and follows those hops afterwards.
 * Build asks HopSearch for one tile path per connected pair, then uses Walk and FindLoop to find
 * and break chains of hops that run in circles. They share the byte array m_Cells, where the row
 * is the parcel stood on and the column the goal. Load fills the same array without any loop
 * repair, so Walk has to guard itself against cycles and hops outside the table.
 */
#include "ai/cParcelPathTable.h"

#include <algorithm>
#include <cmath>

#include "ai/MoveMap.h"
#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"

void cParcelPathTable::Clear()
{
    // With a side of 0 GetNextHop answers kNoRoute before it indexes m_Cells, so side and cells
    // have to change together.
    m_iColumns = m_iRows = m_iCellCount = 0;
    m_Cells.clear();
    m_bBuilt = false;
}

bool cParcelPathTable::CentreTile(int32_t parcel, int32_t& x, int32_t& y) const
{
    const cKingdomMap* map = m_pOwner->GetMap();
    const cParcelRegion* r = map ? map->GetParcelRegions().Get(parcel) : nullptr;
    if (!r)
        return false;
    x = y = -1;
    if (r->HasSeedTile() || r->HasCastleSite())
        r->GetCenterTile(x, y);
    else if (cBorderRect rect; m_pOwner->GetParcelRect(parcel, rect))
    {
        // The rectangle of this table's own map (the record asks the game's).
        x = (rect.minX + rect.maxX) / 2;
        y = (rect.minY + rect.maxY) / 2;
    }
    return x > 0 && y > 0;
}

// Reduces a tile path from start to goal to the parcels it passes and returns the one that follows
// the reference parcel. For a plain hop the reference is start itself; the loop repair passes
// another parcel to learn how start's path goes on from there. A failure gives kNoRoute with
// length 0.
cParcelPathTable::sHop cParcelPathTable::HopSearch(MoveMap& grid, const std::vector<int32_t>& open, int32_t start,
                                                   int32_t reference, int32_t goal) const
{
    sHop hop;
    const cKingdomMap* map = m_pOwner->GetMap();
    int32_t sx, sy, gx, gy;
    if (!map || !CentreTile(start, sx, sy) || !CentreTile(goal, gx, gy))
        return hop;
    // A goal the search cannot reach would only make it flood its region.
    const int32_t from = map->GetTileIndex(sx, sy), to = map->GetTileIndex(gx, gy);
    cPathResult* path = grid.CanReach(open, from, to) ? grid.FindPathNow(from, to) : nullptr;
    if (!path)
        return hop;
    const cParcelRegionlist& regions = map->GetParcelRegions();
    hop.length = path->m_info.m_NumMoves;
    std::vector<int32_t> sequence{start};
    bool reduced = false;
    int32_t tile = map->GetTileIndex(sx, sy);
    for (int32_t i = 0; i < path->m_info.m_NumMoves; ++i)
    {
        // Each move is relative to the tile before it, so tile has to advance on every step, also
        // on those skipped below.
        tile = map->GetNeighbourTile(tile, path->m_Moves[i]);
        int32_t x = 0, y = 0;
        map->GetTileCoords(tile, x, y);
        int32_t parcel = map->GetParcelAtTile(x, y);
        if (!regions.GetUsed(parcel))
        {
            // Off every parcel (a river, a road between parcels): the parcel of a
            // passable tile near it.
            if (!map->FindPassableTileNear(x, y, kPassableRings) || !regions.GetUsed(parcel = map->GetParcelAtTile(x, y)))
                continue;
            if (reference != start && !reduced && parcel == reference)
            {
                hop.length -= i + 1;
                reduced = true;
            }
        }
        if (parcel != sequence.back())
            sequence.push_back(parcel);
    }
    grid.FreePathResult(path);
    // The centre of a parcel on the map's edge can lie on its neighbour's side
    // of their border (the rectangle spans the border posts only): a path that
    // ends beside the goal still steps into it.
    if (sequence.back() != goal)
    {
        const std::vector<int32_t>& beside = m_pOwner->GetParcelNeighbours(sequence.back());
        if (std::find(beside.begin(), beside.end(), goal) != beside.end())
            sequence.push_back(goal);
    }
    // Searching backwards finds the last visit to the reference. In the sequence 4, 7, 4, 9 with
    // reference 4 that is the second 4, so the hop is 9; taking 7 would only lead back to 4. A
    // path that misses the reference or ends on it has no hop.
    const auto last = std::find(sequence.rbegin(), sequence.rend(), reference);
    if (last == sequence.rend() || last == sequence.rbegin())
        return {};
    const int32_t next = *(last - 1);
    if (next <= 0 || next >= int32_t(kNoRoute) || !regions.GetUsed(next))
        return {};
    hop.next = uint8_t(next);
    return hop;
}

std::vector<int32_t> cParcelPathTable::Walk(int32_t from, int32_t to) const
{
    std::vector<int32_t> walk{from};
    std::vector<bool> seen(size_t(std::max(m_iColumns, 1)), false);
    if (from >= 0 && from < m_iColumns)
        seen[size_t(from)] = true;
    for (int32_t at = from, step = 0; at != to && step < kMaxWalkSteps; ++step)
    {
        const uint8_t next = GetNextHop(at, to);
        if (next == kNoRoute)
            break;
        walk.push_back(next);
        // The parcel is appended before this test, so a repeated parcel stands at the end of the
        // walk, which FindLoop relies on. A hop outside the table stops here too, as seen has no
        // entry for it.
        if (next >= m_iColumns || seen[next])
            break;
        seen[next] = true;
        at = next;
    }
    return walk;
}

// Tests whether the walk's last parcel already occurs earlier in it. If 1 leads to 2, 2 to 3 and 3
// back to 2, the walk is 1, 2, 3, 2, which gives b = 2 and c = 3.
bool cParcelPathTable::FindLoop(int32_t i, int32_t k, int32_t& b, int32_t& c) const
{
    if (i == k)
        return false;
    const std::vector<int32_t> walk = Walk(i, k);
    const int32_t end = walk.back();
    if (walk.size() < 2 || end == k || std::find(walk.begin(), walk.end() - 1, end) == walk.end() - 1)
        return false;
    b = end;
    c = walk[walk.size() - 2];
    return true;
}

void cParcelPathTable::Build()
{
    Clear();
    cKingdomMap* map = m_pOwner->GetMap();
    if (!map)
    {
        m_bBuilt = true;
        return;
    }
    cParcelRegionlist& regions = map->GetParcelRegions();
    regions.MarkParcelsOnMap(m_pOwner->GetTileCounts());
    const int32_t n = std::max(regions.GetHighestParcelId(), -1) + 1;
    m_iColumns = m_iRows = n;
    m_iCellCount = n * n;
    m_Cells.assign(size_t(m_iCellCount), kNoRoute);
    // Path lengths in tile moves, laid out like m_Cells; they only decide between b and c in the
    // repair below.
    std::vector<int32_t> lengths(size_t(m_iCellCount), 0);

    MoveMap grid;
    grid.Init(1024, map->GetWidthInTiles(), map->GetHeightInTiles());
    grid.SetKingdomMap(map);
    std::vector<int32_t> open;
    grid.LabelArmyRegions(open);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            if (i == j || !regions.GetUsed(j) || !regions.GetUsed(i) || m_pOwner->GetDistance(j, i) == 255)
                continue;
            const sHop hop = HopSearch(grid, open, j, j, i);
            m_Cells[size_t(j * n + i)] = hop.next;
            lengths[size_t(j * n + i)] = hop.length;
        }
    m_bBuilt = true;

    // Loops: the one of b and c with the longer way to k (c on a tie) takes its
    // hop from the other one's path. Hops that still loop after the repair
    // rounds are cleared, which ends every loop.
    int32_t b = 0, c = 0;
    for (int32_t round = 0; round < kRepairRounds; ++round)
    {
        bool repaired = false;
        for (int32_t i = 0; i < n; ++i)
            for (int32_t k = 0; k < n; ++k)
                if (FindLoop(i, k, b, c))
                {
                    const bool cLonger = lengths[size_t(c * n + k)] >= lengths[size_t(b * n + k)];
                    const int32_t x = cLonger ? c : b, y = cLonger ? b : c;
                    // The path starts at y, and x takes the parcel that follows x on it, so x
                    // continues along y's way to k. If that path does not pass x, the cell becomes
                    // kNoRoute.
                    const sHop hop = HopSearch(grid, open, y, x, k);
                    m_Cells[size_t(x * n + k)] = hop.next;
                    lengths[size_t(x * n + k)] = hop.length;
                    repaired = true;
                }
        // A repair can open a loop for a start already checked, so the rounds go on until one
        // changes nothing.
        if (!repaired)
            break;
    }
    // Clearing a hop never closes a new loop, so one pass ends them all.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < n; ++k)
            while (FindLoop(i, k, b, c))
                m_Cells[size_t(c * n + k)] = kNoRoute;
}

void cParcelPathTable::Save(cByteWriter& out) const
{
    out.WriteU32(uint32_t(kParcelPathTableVersion));
    out.WriteS32(m_iColumns);
    out.WriteBytes(m_Cells.data(), m_Cells.size());
}

bool cParcelPathTable::Load(cByteReader& in)
{
    uint32_t version = 0;
    if (!in.ReadU32(version) || version > uint32_t(kParcelPathTableVersion))
        return false;
    int32_t side = 0;
    std::vector<uint8_t> cells;
    if (version == uint32_t(kParcelPathTableVersion))
    {
        if (!in.ReadS32(side) || side < 0 || side > kMaxParcelTableSide)
            return false;
        cells.resize(size_t(side) * size_t(side));
        if (cells.size() > in.Remaining() || !in.ReadBytes(cells.data(), cells.size()))
            return false;
    }
    else
    {
        int32_t count = 0;
        if (!in.ReadS32(count) || count < 0 || count > kMaxParcelTableSide * kMaxParcelTableSide)
            return false;
        side = int32_t(std::sqrt(double(count)));
        while (side * side > count)
            --side;
        while ((side + 1) * (side + 1) <= count)
            ++side;
        // Each old value takes two bytes; checking the whole body here is why ReadS16 below needs
        // no test.
        if (size_t(side) * size_t(side) * 2 > in.Remaining())
            return false;
        cells.assign(size_t(side) * size_t(side), kNoRoute);
        for (int32_t column = 0; column < side; ++column)
            for (int32_t row = 0; row < side; ++row)
            {
                int16_t v = 0;
                in.ReadS16(v);
                // Values arrive column by column but are stored row by row: with side 3 the fourth
                // value is row 0 of column 1 and goes to cell 1.
                cells[size_t(row * side + column)] = v >= 0 && v < kNoRoute ? uint8_t(v) : kNoRoute;
            }
    }
    m_iColumns = m_iRows = side;
    m_iCellCount = side * side;
    m_Cells = std::move(cells);
    m_bBuilt = true;
    return true;
}
