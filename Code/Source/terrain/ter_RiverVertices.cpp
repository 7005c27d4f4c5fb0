/*
 * Turns river curves into per-vertex drawing values. One pass over the water tiles marks those a
 * river touches, makes one heap record per vertex, enters its index in the patch grids, links
 * overlapping rivers and measures how far each overlap reaches. A second pass needs those map-wide
 * extents to set foam and fade. The clipping helper keeps plain pointers to the heap and one grid,
 * so both must outlive it.
 */
#include "terrain/ter_RiverVertices.h"

#include <cstring>

// Growth can move the records, so a pointer from Get holds only until the next Add. The 325th
// record takes the storage from 324 to 648.
uint32_t cRiverVertHeap::Add()
{
    if (m_uCount >= m_Records.size())
    {
        const size_t old = m_Records.size();
        m_Records.resize(old + kGrowBy);
        std::memset(static_cast<void*>(m_Records.data() + old), 0, kGrowBy * sizeof(sRiverVertex));
    }
    // Reset lowers the count but keeps the old contents, so a reused slot must be zeroed here too.
    std::memset(static_cast<void*>(&m_Records[m_uCount]), 0, sizeof(sRiverVertex));
    return m_uCount++;
}

void cRiverVertHeap::Free()
{
    m_Records.clear();
    m_Records.shrink_to_fit();
    m_uCount = 0;
}

cDeepRiverPatchTerrainIntersectionData::cDeepRiverPatchTerrainIntersectionData(cRiverVertHeap* heap,
                                                                               const uint32_t* grid,
                                                                               int32_t verticesPerSide, int32_t river)
    : m_pHeap(heap), m_pGrid(grid), m_iPerSide(verticesPerSide), m_iRiver(river & 3)
{
    m_Entries.reserve(64 * 4);
}

// A grid entry of kNone is never below the count, so Get turns it into null, the same answer as
// for a point off the patch.
const sRiverVertex* cDeepRiverPatchTerrainIntersectionData::Record(int32_t x, int32_t y) const
{
    if (!m_pHeap || !m_pGrid || x < 0 || y < 0 || x >= m_iPerSide || y >= m_iPerSide)
        return nullptr;
    return m_pHeap->Get(m_pGrid[size_t(y) * size_t(m_iPerSide) + size_t(x)]);
}

// An entry is four floats in a row, so its index is the float count over 4. With alpha 1 at A, no
// record at B and t = 0.25, the alpha stored is 1 + 0.25 x (0 - 1) = 0.75.
uint16_t cDeepRiverPatchTerrainIntersectionData::AddInterpolated(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                                                 float t)
{
    const sRiverVertex* a = Record(x1, y1);
    const sRiverVertex* b = Record(x2, y2);
    const int r = m_iRiver;
    auto get = [r](const sRiverVertex* p, int k) {
        if (!p)
            return 0.0f;
        return k == 0 ? p->alphaFactor[r] : k == 1 ? p->foam[r] : k == 2 ? p->u[r] : p->v[r];
    };
    const size_t index = m_Entries.size() / 4;
    if (index >= 0xFFFF)
        return 0xFFFF;  // the helper's extra-data index has no room for more
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(m_Entries.size() + 64 * 4);
    for (int k = 0; k < 4; ++k)
        m_Entries.push_back(get(a, k) + t * (get(b, k) - get(a, k)));
    return uint16_t(index);
}

const float* cDeepRiverPatchTerrainIntersectionData::GetEntry(int32_t i) const
{
    return i >= 0 && i < GetCount() ? &m_Entries[size_t(i) * 4] : nullptr;
}

#include <algorithm>
#include <cmath>

#include "terrain/ter_River.h"

namespace
{
constexpr float kTolerance = 0.01f;
constexpr float kFadeMargin = 8.485281f;  // 6 x sqrt 2

struct sSummary
{
    // Inverted start values let the first distance replace both; a river without a link keeps
    // greatest below least.
    float least = 999999.0f;
    float greatest = -999999.0f;
    uint8_t linked = 255;
    bool tributary[4] = {false, false, false, false};
};
}  // namespace

// All checks come before the first write, so a false return leaves the output as it was. Without
// rivers the call succeeds with every grid empty.
bool BuildRiverVertices(const sRiverPassInput& in, sRiverPassOutput& out)
{
    const int32_t w = in.width, g = in.tilesPerPatch;
    if (w <= 0 || g <= 0 || w % g != 0 || w > 4096 || !in.waterTiles || in.waterTiles->size() != size_t(w) * size_t(w) ||
        in.riverCount < 0 || in.riverCount > 4 || (in.riverCount > 0 && !in.rivers))
        return false;
    const int32_t n = w / g, side = w + 1;
    out.riverTiles.assign(size_t(w) * size_t(w), 0);
    out.grids.assign(size_t(n) * size_t(n), {});
    out.heap.Reset();
    if (in.riverCount == 0)
        return true;

    sSummary summary[4];
    std::vector<uint8_t> visited(size_t(side) * size_t(side), 0);
    std::vector<uint32_t> recordOf(size_t(side) * size_t(side), cRiverVertHeap::kNone);
    auto position = [&](int32_t x, int32_t y) { return sRiverPoint{float(x * in.tileSizeX), float(y * in.tileSizeY)}; };
    // Allocates a patch's grid on first need, filled with kNone so that unvisited vertices read as
    // having no record.
    auto ensure = [&](int32_t px, int32_t py) -> std::vector<uint32_t>* {
        if (px < 0 || py < 0 || px >= n || py >= n)
            return nullptr;
        std::vector<uint32_t>& grid = out.grids[size_t(py * n + px)];
        if (grid.empty())
            grid.assign(size_t(g + 1) * size_t(g + 1), cRiverVertHeap::kNone);
        return &grid;
    };
    auto enter = [&](int32_t px, int32_t py, int32_t lx, int32_t ly, uint32_t index) {
        if (px < 0 || py < 0 || px >= n || py >= n)
            return;
        std::vector<uint32_t>& grid = out.grids[size_t(py * n + px)];
        if (!grid.empty())  // a grid that was never allocated gets no copy
            grid[size_t(ly * (g + 1) + lx)] = index;
    };
    const int32_t cdx[4] = {0, 1, 1, 0}, cdy[4] = {0, 0, 1, 1};

    for (int32_t y = 0; y < w; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            if (!(*in.waterTiles)[size_t(y * w + x)])
                continue;
            bool touches[4] = {false, false, false, false};
            bool any = false;
            for (int32_t r = 0; r < in.riverCount; ++r)
                for (int k = 0; k < 4 && !touches[r]; ++k)
                {
                    // A corner counts only between the river's ends and within its width of the
                    // centre line; one such corner is enough.
                    float s = 0, a = 0;
                    if (in.rivers[r].DistanceToRiver(position(x + cdx[k], y + cdy[k]), kTolerance, s, a) &&
                        std::fabs(s) <= in.rivers[r].m_fWidth)
                        touches[r] = true;
                }
            for (bool t : touches)
                any = any || t;
            if (!any)
                continue;
            out.riverTiles[size_t(y * w + x)] = 1;
            for (int k = 0; k < 4; ++k)
            {
                const int32_t vx = x + cdx[k], vy = y + cdy[k];
                // The last row and column of vertices go to the last patch with local index g.
                // With w = 16 and g = 8, vertex 16 is patch 1, local 8, while vertex 8 is patch 1,
                // local 0.
                const int32_t px = std::min(vx / g, n - 1), py = std::min(vy / g, n - 1);
                const int32_t lx = vx - px * g, ly = vy - py * g;
                ensure(px, py);
                if (lx == g - 1 && ly == g - 1)
                    ensure(px + 1, py + 1);
                else if (lx == g - 1)
                    ensure(px + 1, py);
                else if (ly == g - 1)
                    ensure(px, py + 1);
                const size_t vi = size_t(vy) * size_t(side) + size_t(vx);
                uint32_t index = recordOf[vi];
                // Up to four tiles share a vertex. The record is filled at the first visit only,
                // so links written by earlier tiles are not set back to 255.
                if (!visited[vi])
                {
                    visited[vi] = 1;
                    index = out.heap.Add();
                    recordOf[vi] = index;
                    enter(px, py, lx, ly, index);
                    sRiverVertex& rec = *out.heap.Get(index);
                    for (int32_t r = 0; r < 4; ++r)
                    {
                        rec.link[r] = 255;
                        rec.alphaFactor[r] = 1.0f;
                        if (r >= in.riverCount)
                            continue;
                        cRiver& river = in.rivers[r];
                        float s = 0, a = 0;
                        rec.nearRiver[r] = river.DistanceToRiver(position(vx, vy), kTolerance, s, a) ? 1 : 0;
                        rec.signedDistance[r] = s;
                        rec.along[r] = a;
                        rec.inside[r] = std::fabs(s) <= river.m_fWidth ? 1 : 0;
                        // A zero width would divide by zero, so 1 replaces it. With scale 0.03125
                        // and width 30, a point 960 along the river gets v = 0.03125 x 960 / 30 =
                        // 1.
                        const float width = river.m_fWidth != 0.0f ? river.m_fWidth : 1.0f;
                        rec.u[r] = river.m_fTextureScale * s / width;
                        rec.v[r] = river.m_fTextureScale * a / width;
                    }
                }
                sRiverVertex& rec = *out.heap.Get(index);
                // A river links to the lowest-numbered other river on the tile, so links point
                // downwards and river 0 has none. Rivers 0, 2 and 3 together give link[2] = 0 and
                // link[3] = 0.
                for (int32_t i = 0; i < in.riverCount; ++i)
                    if (touches[i])
                        for (int32_t j = 0; j < i; ++j)
                            if (touches[j])
                            {
                                rec.link[i] = uint8_t(j);
                                break;
                            }
                for (int32_t i = 0; i < in.riverCount; ++i)
                {
                    const uint8_t S = rec.link[i];
                    if (S == 255)
                        continue;
                    // The first river that i links to stays its partner for the whole map; a
                    // different one met later does not take i as a tributary.
                    if (summary[i].linked == 255 || summary[i].linked == S)
                    {
                        summary[i].linked = S;
                        summary[S].tributary[i] = true;
                    }
                    const float d = std::fabs(rec.signedDistance[S]);
                    summary[i].least = std::min(summary[i].least, d);
                    summary[i].greatest = std::max(summary[i].greatest, d);
                }
                // An edge vertex also belongs to the neighbouring grid, at local index g. The copy
                // is repeated at every visit because a later tile may be the one that allocates
                // that grid; its corner 0 does so before its other corners get here.
                if (lx == 0 && px > 0)
                    enter(px - 1, py, g, ly, index);
                if (lx == 0 && ly == 0 && px > 0 && py > 0)
                    enter(px - 1, py - 1, g, g, index);
                if (ly == 0 && py > 0)
                    enter(px, py - 1, lx, g, index);
            }
        }

    const float wd = in.whitewaterDistance;
    for (int32_t L = 0; L < in.riverCount; ++L)
    {
        const sSummary& sl = summary[L];
        const float least = sl.least, greatest = sl.greatest;
        const float length = in.rivers[L].LengthThroughSegment(in.rivers[L].GetSegmentCount() - 1, kTolerance);
        const uint8_t B = sl.linked;
        // The last test holds only for a whitewater distance above 1 and keeps the foam divisor
        // positive.
        if (B != 255 && greatest - least > 0.0f && greatest * wd > greatest)
            for (size_t vi = 0; vi < recordOf.size(); ++vi)
            {
                if (recordOf[vi] == cRiverVertHeap::kNone)
                    continue;
                sRiverVertex& R = *out.heap.Get(recordOf[vi]);
                const float d = std::fabs(R.signedDistance[B]);
                // Foam is full up to greatest and gone at greatest x wd. With greatest 40 and wd
                // 2, a vertex 60 away gets 1 - 20 / 40 = 0.5.
                R.foam[L] = 1.0f - std::clamp((d - greatest) / (greatest * wd - greatest), 0.0f, 1.0f);
                if (R.link[L] == B)
                {
                    // Fades the river out towards its partner's centre line. With least 10 and
                    // greatest 40, d = 20 gives 10 / (30 - 8.485), about 0.46.
                    float a = std::clamp((d - least) / ((greatest - least) - kFadeMargin), 0.0f, 1.0f);
                    // A second fade acts near the river's own end, and the smaller of the two
                    // wins. With the same extents, length 500 and along 490 give 1.515 / 6.515,
                    // about 0.23.
                    const float end = std::clamp((length - R.along[L] - kFadeMargin) /
                                                     ((greatest - least) * 0.5f - kFadeMargin),
                                                 0.0f, 1.0f);
                    R.alphaFactor[L] = std::min(a, end);
                }
            }
        for (int32_t K = 0; K < in.riverCount; ++K)
        {
            if (!sl.tributary[K])
                continue;
            const float gk = summary[K].greatest;
            if (!(gk * wd > gk))
                continue;
            for (int32_t y = 0; y <= w; ++y)
                for (int32_t x = 0; x <= w; ++x)
                {
                    const uint32_t idx = recordOf[size_t(y) * size_t(side) + size_t(x)];
                    if (idx == cRiverVertHeap::kNone)
                        continue;
                    sRiverVertex& R = *out.heap.Get(idx);
                    bool insideL = R.inside[L] != 0;
                    // The two bits of k pick the four diagonal neighbours, so a vertex just
                    // outside L still counts when one of them is inside.
                    for (int k = 0; k < 4 && !insideL; ++k)
                    {
                        const int32_t nx = x + (k & 1 ? 1 : -1), ny = y + (k & 2 ? 1 : -1);
                        if (nx < 0 || ny < 0 || nx > w || ny > w)
                            continue;
                        const uint32_t ni = recordOf[size_t(ny) * size_t(side) + size_t(nx)];
                        insideL = ni != cRiverVertHeap::kNone && out.heap.Get(ni)->inside[L];
                    }
                    if (!insideL)
                        continue;
                    const float d = in.rivers[K].DistanceToCurve(position(x, y), kTolerance);
                    // Taking the maximum keeps foam already set by L's own junction above or by
                    // another tributary.
                    R.foam[L] = std::max(R.foam[L], 1.0f - std::clamp((d - gk) / (gk * wd - gk), 0.0f, 1.0f));
                }
        }
    }
    return true;
}
