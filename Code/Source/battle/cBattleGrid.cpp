/*
 * Stores the flags and heights of a battle's cells and answers movement, fit and sight questions
 * from them. World coordinates go through CellOf or GridWorldRectCells to become cells, and both
 * arrays share one index built from the row shift. Stamps write the flags directly; once
 * RebuildDerivedMaps has set the ready flag, SetCellFlags also refreshes the skeleton and
 * adjacency maps. FootprintFits reads clearance from the skeleton map, ClipMove reads the cell
 * flags, and HasLineOfSight reads the height bytes.
 */
#include "battle/cBattleGrid.h"

#include <algorithm>
#include <cmath>

#include "battle/cRaycaster.h"

cBattleGridTuning g_BattleGridTuning;

void cBattleCell::SetTerrainClass(int32_t value)
{
    if (value < 0 || value > 7)
        return;
    m_uFlags = (m_uFlags & ~uint32_t(BATTLE_CELL_TERRAIN_CLASS)) | (uint32_t(value) << 5);
    if (value == 0)
        m_uFlags &= ~uint32_t(BATTLE_CELL_BLOCKED);
}

bool cBattleGrid::RowShiftForWidth(int32_t width, int32_t& shift)
{
    for (int32_t s = 6; s <= 9; ++s)
        if (width == (1 << s))
        {
            shift = s;
            return true;
        }
    return false;
}

cBattleGrid::cBattleGrid(int32_t width, int32_t height) : m_iWidth(width), m_iHeight(height)
{
    RowShiftForWidth(width, m_iRowShift);
    // Rows are packed without gaps because the width equals 1 << shift: 128 x 100 gives 100 << 7 =
    // 12800 cells. A negative height counts as 0.
    const size_t cells = size_t(std::max(height, 0)) << m_iRowShift;
    m_Cells.resize(cells);
    m_Heights.resize(cells);
    m_BorderTable[0] = nullptr;
    m_BorderTable[1] = &m_BlockedBorderCell;
    m_BorderTable[2] = &m_OpenBorderCell;
    m_pSkeletonMap = std::make_unique<cSkeletonMap>(*this);
    m_pAdjacencyMap = cAdjacencyMap::Create(*this);
}

cBattleGrid::~cBattleGrid() = default;

const cBattleCell& cBattleGrid::GetCellOrBorder(int32_t x, int32_t y, int32_t borderSelector) const
{
    if (ContainsCell(x, y))
        return GetCell(x, y);
    return borderSelector == 1 ? *m_BorderTable[1] : *m_BorderTable[2];
}

// Flooring matters below zero: -0.5 / 6 must give cell -1, outside the grid, where a plain cast
// would give cell 0.
int32_t cBattleGrid::CellOf(float world) { return int32_t(std::floor(world / kCellSize)); }

void cBattleGrid::RebuildDerivedMaps()
{
    m_pSkeletonMap->RebuildAll();
    m_pAdjacencyMap->RebuildAll();
    m_bReady = true;
}

void cBattleGrid::ClampAxis(float& v, int32_t cells) const
{
    // With 64 cells the limit is 384, and 384 or more becomes 383, which is still in cell 63.
    const float limit = float(cells) * kCellSize;
    if (!(v >= 0.0f))   // below 0, or not a number
        v = 0.0f;
    else if (v >= limit)
        v = limit - 1.0f;
}

void cBattleGrid::ClampToWorld(cVector2f& point) const
{
    ClampAxis(point.x, m_iWidth);
    ClampAxis(point.y, m_iHeight);
}

void cBattleGrid::ClampToWorld(cVector3f& point) const
{
    ClampAxis(point.x, m_iWidth);
    ClampAxis(point.y, m_iHeight);
}

void cBattleGrid::SetCellFlags(const sCell& topLeft, const sCell& bottomRight, uint32_t set, uint32_t clear, bool force)
{
    for (int32_t y = topLeft.y; y < bottomRight.y; ++y)
        for (int32_t x = topLeft.x; x < bottomRight.x; ++x)
        {
            cBattleCell& c = GetCell(x, y);
            if (force || !c.Has(BATTLE_CELL_FIXED))
                c.m_uFlags = set | (c.m_uFlags & ~clear);
        }
    if (!m_bReady)
        return;
    m_pSkeletonMap->UpdateRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    m_pAdjacencyMap->UpdateRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    ++m_iRevision;
}

void cBattleGrid::AddCellHeight(const sCell& topLeft, const sCell& bottomRight, int32_t delta)
{
    for (int32_t y = topLeft.y; y < bottomRight.y; ++y)
        for (int32_t x = topLeft.x; x < bottomRight.x; ++x)
        {
            uint8_t& h = m_Heights[Index(x, y)];
            // Unsigned arithmetic makes a negative delta work: 5 with -3 keeps the low byte 2,
            // while 250 with 10 wraps to 4.
            h = uint8_t(uint32_t(h) + uint32_t(delta));
        }
}

namespace
{
// The cell rectangle a world rectangle covers, before clamping.
void GridWorldRectCells(const cBattleGrid::sWorldRect& r, cBattleGrid::sCell& a, cBattleGrid::sCell& b)
{
    // The nudge pulls the edges inward so that an edge on a boundary does not take the neighbour:
    // 6 to 12 gives floor(1.0001) = 1 and floor(1.9999) + 1 = 2, just cell 1. A zero extent at 12
    // gives 2 and 2, which the equality checks below widen to cell 2.
    constexpr float kNudge = 0.0001f;
    const float s = cBattleGrid::kCellSize;
    a.x = int32_t(std::floor(r.minX / s + kNudge));
    a.y = int32_t(std::floor(r.minY / s + kNudge));
    b.x = int32_t(std::floor(r.maxX / s - kNudge)) + 1;
    b.y = int32_t(std::floor(r.maxY / s - kNudge)) + 1;
    if (b.y == a.y)
        ++b.y;
    if (b.x == a.x)
        ++b.x;
}
}  // namespace

void cBattleGrid::StampWorldRect(const sWorldRect& rect, uint32_t set, uint32_t clear, bool force, int32_t heightDelta)
{
    sCell a, b;
    GridWorldRectCells(rect, a, b);
    a.x = std::max(a.x, 0);
    a.y = std::max(a.y, 0);
    b.x = std::min(b.x, m_iWidth);
    b.y = std::min(b.y, m_iHeight);
    SetCellFlags(a, b, set, clear, force);
    if (heightDelta != 0)
        AddCellHeight(a, b, heightDelta);
}

void cBattleGrid::CollectRegionsAroundWorldRect(std::vector<cAdjacencyMap::sRegionEntry>& list,
                                                const sWorldRect& rect) const
{
    sCell a, b;
    GridWorldRectCells(rect, a, b);
    m_pAdjacencyMap->CollectRegionsAroundRect(list, a.x, a.y, b.x, b.y);
}

bool cBattleGrid::HasLineOfSight(const cVector3f& from, const cVector3f& to, sCell* blockerCell)
{
    const float base = float(m_iBaseElevation);
    const float h0 = from.z - base, h1 = to.z - base;
    // A target at 254 or more above the base counts as visible without a trace, whatever the
    // viewer's height.
    if (h1 >= 254.0f)
        return true;
    cVector3f a = from, b = to;
    ClampToWorld(a);
    ClampToWorld(b);
    cLineOfSight ray(h0, h1);
    uint8_t* grid = m_Heights.data();
    const uint8_t* stop =
        ray.Trace(cVector2f(a.x / kCellSize, a.y / kCellSize), cVector2f(b.x / kCellSize, b.y / kCellSize), grid, m_iWidth);
    *ray.m_pEndCell = ray.m_SavedEnd;
    // The ray's saved byte has been written back to its end cell ahead of both returns. Stopping
    // at that very cell means that nothing blocked the line.
    if (stop == ray.m_pEndCell)
        return true;
    if (blockerCell)
    {
        // The width equals the row stride, so division recovers the cell: width 64, offset 130
        // gives x 2, y 2.
        const int32_t offset = int32_t(stop - grid);
        blockerCell->x = offset % m_iWidth;
        blockerCell->y = offset / m_iWidth;
    }
    return false;
}

bool cBattleGrid::FootprintFits(float x0, float y0, float x1, float y1, const cVector2f& centre, cFixed angle,
                                float factor, float margin) const
{
    const float limitX = float(m_iWidth) * kCellSize, limitY = float(m_iHeight) * kCellSize;
    const auto inside = [&](const cVector2f& p) { return p.x >= 0.0f && p.y >= 0.0f && p.x < limitX && p.y < limitY; };
    if (!inside(centre))
        return false;
    const float m = std::min(x1 - x0, y1 - y0);
    // After growing by d on each side the short side is 2r, at least 6, so the divisions below do
    // not meet zero.
    const float r = std::max((m / 2.0f) * factor + margin, 3.0f);
    const float d = r - m / 2.0f;
    x0 -= d;
    y0 -= d;
    x1 += d;
    y1 += d;
    const float sx = x1 - x0, sy = y1 - y0;
    int32_t n;
    float rho;
    cVector2f step;
    if (sx > sy)
    {
        n = int32_t(std::ceil(sx / sy));
        rho = sy / 2.0f;
        step = cVector2f(sy, 0.0f);
    }
    else
    {
        n = int32_t(std::ceil(sy / sx));
        rho = sx / 2.0f;
        step = cVector2f(0.0f, sx);
    }
    // The rectangle is covered by circles of radius rho along its long side. For 30 x 12, n =
    // ceil(2.5) = 3 with centres 6 and 18 from the low edge, and the last is pulled back to 24 so
    // that it ends flush instead of overhanging.
    for (int32_t i = 0; i < n; ++i)
    {
        cVector2f p = i == n - 1 ? cVector2f(x1 - rho, y1 - rho)
                                 : cVector2f(x0 + rho + float(i) * step.x, y0 + rho + float(i) * step.y);
        p.Rotate(angle);
        p.x += centre.x;
        p.y += centre.y;
        if (!inside(p))
            return false;
        const int32_t c = m_pSkeletonMap->GetClearance(CellOf(p.x), CellOf(p.y));
        // Clearance is converted as thirds of a cell, less one whole cell: a rho of 6 needs c / 3
        // - 1 >= 1, so a clearance of at least 6.
        if ((float(c) / 3.0f - 1.0f) * kCellSize < rho)
            return false;
    }
    return true;
}

void cBattleGrid::ClipMove(cVector2f& result, const cVector2f& from, const cVector2f& goal, float maxStep, bool passOpen,
                           int32_t borderSelector, float radius, bool& hit) const
{
    hit = false;
    // Axis 0 is x, axis 1 is y. The test is made for the unit's leading corner.
    const float unscaled[2] = {goal.x - from.x, goal.y - from.y};
    const float offset[2] = {unscaled[0] < 0.0f ? -radius : radius, unscaled[1] < 0.0f ? -radius : radius};
    const float start[2] = {from.x + offset[0], from.y + offset[1]};
    float d[2] = {unscaled[0], unscaled[1]};
    const float len2 = d[0] * d[0] + d[1] * d[1];
    if (len2 > maxStep * maxStep)
    {
        const float k = maxStep / std::sqrt(len2);
        d[0] *= k;
        d[1] *= k;
    }
    float p[2] = {start[0] + d[0], start[1] + d[1]};
    const int32_t c0[2] = {CellOf(start[0]), CellOf(start[1])};
    int32_t c1[2] = {CellOf(p[0]), CellOf(p[1])};
    const auto finish = [&] { result = cVector2f(p[0] - offset[0], p[1] - offset[1]); };
    // A move within one cell is taken without any test, so a unit already standing in a blocked
    // cell can move inside it.
    if (c0[0] == c1[0] && c0[1] == c1[1])
        return finish();
    const cBattleCell& target = GetCellOrBorder(c1[0], c1[1], borderSelector);
    if (!(target.Has(BATTLE_CELL_BLOCKED) && !target.Has(BATTLE_CELL_OPEN)))
        return finish();
    hit = true;
    // The first blocking cell from a + s to b inclusive along the axis, the
    // other axis at `other`; false when none, or nothing to walk.
    const auto firstBlocking = [&](int32_t axis, int32_t a, int32_t b, int32_t other, int32_t& hitAt) {
        if (a == b)
            return false;
        const int32_t s = b > a ? 1 : -1;
        // The walk starts one cell beyond a, so the start cell itself is never tested.
        for (int32_t v = a + s;; v += s)
        {
            const cBattleCell& c = axis == 0 ? GetCellOrBorder(v, other, borderSelector)
                                             : GetCellOrBorder(other, v, borderSelector);
            if (c.Has(BATTLE_CELL_BLOCKED) && !(passOpen && c.Has(BATTLE_CELL_OPEN)))
            {
                hitAt = v;
                return true;
            }
            if (v == b)
                return false;
        }
    };
    // Just short of the blocking cell's near side.
    const auto edge = [&](int32_t cell, float motion) {
        // Going up into cell 5 stops at 29.999, in cell 4; going down into it stops at 36.001, in
        // cell 6. The 0.001 keeps CellOf from returning the blocked cell.
        return motion > 0.0f ? float(cell) * kCellSize - 0.001f : float(cell) * kCellSize + kCellSize + 0.001f;
    };
    // The larger motion is walked first along the start's line; when it is
    // clipped, the other motion is restored to its unscaled amount (at most
    // maxStep), and then walked along the new target's line.
    const int32_t major = std::fabs(d[0]) > std::fabs(d[1]) ? 0 : 1, minor = 1 - major;
    int32_t at = 0;
    if (firstBlocking(major, c0[major], c1[major], c0[minor], at))
    {
        p[major] = edge(at, d[major]);
        p[minor] = start[minor] + std::clamp(unscaled[minor], -maxStep, maxStep);
        c1[0] = CellOf(p[0]);
        c1[1] = CellOf(p[1]);
    }
    // If the first walk was free, this one ends on the blocked target cell, so at least one axis
    // is clipped.
    if (firstBlocking(minor, c0[minor], c1[minor], c1[major], at))
        p[minor] = edge(at, d[minor]);
    finish();
}

void cBattleGrid::SetElevations(const std::vector<float>& elevations)
{
    float lowest = 0.0f;
    bool any = false;
    // Infinite and NaN entries are left out of the minimum; if none is finite it stays 0. Below, a
    // NaN span fails both comparisons and yields byte 0.
    for (float e : elevations)
        if (std::isfinite(e) && (!any || e < lowest))
        {
            lowest = e;
            any = true;
        }
    // The base is kept in an int32: a map far outside that range is pinned to it.
    lowest = std::clamp(lowest, -2.0e9f, 2.0e9f);
    m_iBaseElevation = int32_t(lowest);
    for (int32_t y = 0; y < m_iHeight; ++y)
        for (int32_t x = 0; x < m_iWidth; ++x)
        {
            const float span = elevations[size_t(y) * size_t(m_iWidth) + size_t(x)] - lowest;
            // Spans above 255 are clamped rather than wrapped.
            m_Heights[Index(x, y)] = span >= 255.0f ? 255 : span > 0.0f ? uint8_t(span) : 0;
        }
}
