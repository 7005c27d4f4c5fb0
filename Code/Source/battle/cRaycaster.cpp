/*
 * Turns two end points into the integer steps, counts and fractions that a cell walk runs on. The
 * cells are chosen first from the raw coordinates; the points are then pulled inside them, and
 * slope and fractions come from the pulled points, so they agree with the cells.
 */
#include "battle/cRaycaster.h"

namespace
{
struct sRayAxis
{
    int32_t start = 0, end = 0;
};

// Exact floor and ceiling of a cell coordinate (well inside the int32 range),
// without the library's general rounding.
int32_t RayFloor(float v)
{
    // The cast truncates toward zero, so -1.5 becomes -1 and needs the step down to -2.
    const int32_t i = int32_t(v);
    return float(i) > v ? i - 1 : i;
}
int32_t RayCeil(float v)
{
    const int32_t i = int32_t(v);
    return float(i) < v ? i + 1 : i;
}

// The start and end cells along one axis; the boundary rule of the header.
sRayAxis RayAxisCells(float v0, float v1)
{
    if (v1 > v0)
        return {RayFloor(v0), RayCeil(v1) - 1};
    if (v1 < v0)
        return {RayCeil(v0) - 1, RayFloor(v1)};
    // Without movement on this axis both ends share one cell and its step count is 0.
    return {RayFloor(v0), RayFloor(v0)};
}

// v pulled into [cell + eps, cell + 1 - eps].
float RayPullInto(float v, int32_t cell, float eps)
{
    const float lo = float(cell) + eps, hi = float(cell) + 1.0f - eps;
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}
}  // namespace

void cRaySpan::Setup(float x0, float y0, float x1, float y1, int32_t stride)
{
    const sRayAxis ax = RayAxisCells(x0, x1), ay = RayAxisCells(y0, y1);
    // Grows with the stride: 1024 gives a gap of 1/1024 of a cell.
    const float eps = float(stride) * (1.0f / 1048576.0f);
    x1 = RayPullInto(x1, ax.end, eps);
    x0 = RayPullInto(x0, ax.start, eps);
    y1 = RayPullInto(y1, ay.end, eps);
    y0 = RayPullInto(y0, ay.start, eps);
    m_iStartOffset = ay.start * stride + ax.start;
    m_iEndOffset = ay.end * stride + ax.end;
    m_Delta = cVector2f(x1 - x0, y1 - y0);
    const int32_t cellsX = std::abs(ax.end - ax.start), cellsY = std::abs(ay.end - ay.start);
    // On a tie x is the major axis, which keeps the slope at or below 1.
    if (std::fabs(m_Delta.x) >= std::fabs(m_Delta.y))
    {
        m_iMajorStep = m_Delta.x >= 0.0f ? 1 : -1;
        // From x0 = 2.25 the first boundary is 0.75 away going right and 0.25 going left.
        m_fMajorFraction = m_Delta.x >= 0.0f ? float(ax.start + 1) - x0 : x0 - float(ax.start);
        m_iMinorStep = m_Delta.y >= 0.0f ? stride : -stride;
        m_fMinorFraction = m_Delta.y >= 0.0f ? y0 - float(ay.start) : float(ay.start + 1) - y0;
        // Both deltas can be 0 here; in the other branch y is strictly larger, so it divides
        // unguarded.
        m_fSlope = m_Delta.x != 0.0f ? std::fabs(m_Delta.y / m_Delta.x) : 0.0f;
        m_iMajorCount = cellsX;
        m_iMinorCount = cellsY;
    }
    else
    {
        m_iMajorStep = m_Delta.y >= 0.0f ? stride : -stride;
        m_fMajorFraction = m_Delta.y >= 0.0f ? float(ay.start + 1) - y0 : y0 - float(ay.start);
        m_iMinorStep = m_Delta.x >= 0.0f ? 1 : -1;
        m_fMinorFraction = m_Delta.x >= 0.0f ? x0 - float(ax.start) : float(ax.start + 1) - x0;
        m_fSlope = std::fabs(m_Delta.x / m_Delta.y);
        m_iMajorCount = cellsY;
        m_iMinorCount = cellsX;
    }
}
