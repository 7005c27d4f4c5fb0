#include "battle/cRaycaster.h"

namespace
{
struct sAxis
{
    int32_t start = 0, end = 0;
};

// The start and end cells along one axis; the boundary rule of the header.
sAxis AxisCells(float v0, float v1)
{
    if (v1 > v0)
        return {int32_t(std::floor(v0)), int32_t(std::ceil(v1)) - 1};
    if (v1 < v0)
        return {int32_t(std::ceil(v0)) - 1, int32_t(std::floor(v1))};
    return {int32_t(std::floor(v0)), int32_t(std::floor(v0))};
}

// v pulled into [cell + eps, cell + 1 - eps].
float PullInto(float v, int32_t cell, float eps)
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
    const sAxis ax = AxisCells(x0, x1), ay = AxisCells(y0, y1);
    const float eps = float(stride) * (1.0f / 1048576.0f);
    x1 = PullInto(x1, ax.end, eps);
    x0 = PullInto(x0, ax.start, eps);
    y1 = PullInto(y1, ay.end, eps);
    y0 = PullInto(y0, ay.start, eps);
    m_iStartOffset = ay.start * stride + ax.start;
    m_iEndOffset = ay.end * stride + ax.end;
    m_Delta = cVector2f(x1 - x0, y1 - y0);
    const int32_t cellsX = std::abs(ax.end - ax.start), cellsY = std::abs(ay.end - ay.start);
    if (std::fabs(m_Delta.x) >= std::fabs(m_Delta.y))
    {
        m_iMajorStep = m_Delta.x >= 0.0f ? 1 : -1;
        m_fMajorFraction = m_Delta.x >= 0.0f ? float(ax.start + 1) - x0 : x0 - float(ax.start);
        m_iMinorStep = m_Delta.y >= 0.0f ? stride : -stride;
        m_fMinorFraction = m_Delta.y >= 0.0f ? y0 - float(ay.start) : float(ay.start + 1) - y0;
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
