/*
 * Computes, for each cell of a battle grid, how far it lies from obstacles and whether it is on
 * the ridge between them, and draws the containers' rays on top. Compute writes the distances and
 * the ridge from the grid's blocked flags; the rays are kept in a list so that they can be drawn
 * again after each computation. The order matters: rays come out before a partial update and go
 * back in after it, since they share the bytes that Compute reads and writes.
 */
#include "battle/cSkeletonMap.h"

#include <algorithm>
#include <cmath>

#include "battle/cBattleGrid.h"
#include "battle/cRayVisitors.h"

// The bytes start at 0, so until RebuildAll runs the whole field reads as blocked.
cSkeletonMap::cSkeletonMap(const cBattleGrid& grid)
    : m_Grid(grid), m_iWidth(grid.GetWidth()), m_iHeight(std::max(grid.GetHeight(), 0)),
      m_iStride(grid.GetWidth() + 2), m_Bytes(size_t(m_iStride) * size_t(m_iHeight + 2))
{
}

void cSkeletonMap::RebuildAll()
{
    // Clearing everything also wipes the old rays' bits, so no ray has to be erased first.
    std::fill(m_Bytes.begin(), m_Bytes.end(), 0);
    Compute(0, 0, m_iWidth, m_iHeight);
    for (sRay& ray : m_Rays)
        DrawRay(ray);
}

void cSkeletonMap::UpdateRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Later rays may end on earlier ones: take them out last first.
    for (auto it = m_Rays.rbegin(); it != m_Rays.rend(); ++it)
        EraseRay(*it);
    // A changed cell can alter clearances up to the cap of 60, which is 20 straight steps of 3,
    // hence the margin. Clipping to the grid keeps Compute out of the frame: x0 = 5 becomes 0, not
    // -15.
    Compute(std::max(x0 - kUpdateMargin, 0), std::max(y0 - kUpdateMargin, 0), std::min(x1 + kUpdateMargin, m_iWidth),
            std::min(y1 + kUpdateMargin, m_iHeight));
    for (sRay& ray : m_Rays)
        DrawRay(ray);
}

// The rectangle must already lie inside the grid, since both passes read one cell beyond it; the
// frame makes that read valid at the border.
void cSkeletonMap::Compute(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    const int32_t s = m_iStride;
    uint8_t* b = m_Bytes.data();
    // Neighbours outside the rectangle may carry skeleton bits, which must not count as distance.
    const auto c = [](uint8_t v) { return int32_t(v & kClearanceMask); };

    // Free cells start at the cap, blocked ones at 0 (both without bits 6 and 7).
    for (int32_t y = y0; y < y1; ++y)
    {
        uint8_t* row = b + OffsetOf(0, y);
        for (int32_t x = x0; x < x1; ++x)
            row[x] = m_Grid.GetCell(x, y).IsBlockedForMaps() ? 0 : uint8_t(kMaxClearance);
    }
    // Forward pass; cells around the rectangle are read as they are, so
    // distances flow in from outside.
    for (int32_t y = y0; y < y1; ++y)
    {
        // Left and upper neighbours are already done in this order. Next to a blocked cell a free
        // one drops from 60 to 3, or to 4 if they touch only diagonally.
        uint8_t* p = b + OffsetOf(x0, y);
        for (int32_t x = x0; x < x1; ++x, ++p)
        {
            int32_t v = *p;
            const int32_t straight = std::min(c(p[-1]), c(p[-s])) + 3;
            if (straight < v)
                v = straight;
            const int32_t diagonal = std::min(c(p[-s - 1]), c(p[-s + 1])) + 4;
            if (diagonal < v)
                v = diagonal;
            *p = uint8_t(v);
        }
    }
    // Backward pass, mirrored.
    for (int32_t y = y1 - 1; y >= y0; --y)
    {
        // Obstacles to the right and below reach a cell only in this pass, which can lower the
        // first pass's result but not raise it.
        uint8_t* p = b + OffsetOf(x1 - 1, y);
        for (int32_t x = x1 - 1; x >= x0; --x, --p)
        {
            int32_t v = *p;
            const int32_t straight = std::min(c(p[1]), c(p[s])) + 3;
            if (straight < v)
                v = straight;
            const int32_t diagonal = std::min(c(p[s + 1]), c(p[s - 1])) + 4;
            if (diagonal < v)
                v = diagonal;
            *p = uint8_t(v);
        }
    }
    // Skeleton: a cell at least as high as both cells of an opposite pair and
    // higher than one of them lies on the ridge.
    const int32_t pairs[4] = {1, s, s + 1, s - 1};
    const int32_t sx0 = std::max(x0 - 1, 0), sx1 = std::min(x1 + 1, m_iWidth);
    for (int32_t y = y0; y < y1; ++y)
    {
        uint8_t* p = b + OffsetOf(sx0, y);
        for (int32_t x = sx0; x < sx1; ++x, ++p)
        {
            const int32_t v = c(*p);
            if (v == 0)
                continue;
            for (int32_t d : pairs)
            {
                const int32_t a = c(p[-d]), e = c(p[d]);
                // In a row of 3, 6, 6, 3 both sixes are marked; inside a flat area of 60 no cell
                // is, as neither neighbour is lower.
                if (a <= v && e <= v && (a < v || e < v))
                {
                    *p |= kSkeleton;
                    break;
                }
            }
            // Join diagonal steps of the skeleton into edge-connected chains.
            if ((*p & kSkeleton) && !(p[-s] & kSkeleton))
            {
                // The row above is finished by now, so its marks can be tested. The test against 0
                // keeps the joining cell off obstacles and the frame.
                if (p[-1] != 0 && (p[-s - 1] & kSkeleton))
                    p[-1] |= kSkeleton;
                if (p[1] != 0 && (p[-s + 1] & kSkeleton))
                    p[1] |= kSkeleton;
            }
        }
    }
}

void cSkeletonMap::DrawRay(sRay& ray)
{
    unsigned char* origin = Origin();
    m_Bytes[size_t(ray.startOffset)] |= kRayStart;
    cSkeletonCaster cast;
    const float len = float(m_iStride);
    const unsigned char* stop = cRaycaster<unsigned char>::Walk(
        cast, cVector2f(ray.x, ray.y), cVector2f(ray.x + ray.dirX * len, ray.y + ray.dirY * len), origin, m_iStride);
    // The stopping cell is kept because EraseRay needs it to take out the same stretch.
    ray.endOffset = int32_t(stop - m_Bytes.data());
}

// Walks the same line as DrawRay, so the ray's start, direction and endOffset must be unchanged
// since it was drawn.
void cSkeletonMap::EraseRay(const sRay& ray)
{
    unsigned char* origin = Origin();
    m_Bytes[size_t(ray.startOffset)] &= uint8_t(~kRayStart);
    cRemoveSkeletonCaster cast(m_Bytes.data() + ray.endOffset);
    const float len = float(m_iStride);
    cRaycaster<unsigned char>::Walk(cast, cVector2f(ray.x, ray.y),
                                    cVector2f(ray.x + ray.dirX * len, ray.y + ray.dirY * len), origin, m_iStride);
}

void cSkeletonMap::SetRay(bool add, const cVector2f& point, const cVector2f& direction, const void* owner,
                          int32_t value)
{
    // Outside the grid a ray would write into the frame.
    if (!(point.x >= 0.0f && point.y >= 0.0f && point.x < float(m_iWidth) && point.y < float(m_iHeight)))
        return;
    // The coordinates are not negative here, so the casts round down: (2.7, 1.2) with a stride of
    // 12 gives 2 * 12 + 2 + 1 = 27.
    const int32_t start = (int32_t(point.y) + 1) * m_iStride + int32_t(point.x) + 1;
    if (!add)
    {
        for (size_t i = 0; i < m_Rays.size(); ++i)
            if (m_Rays[i].startOffset == start)
            {
                EraseRay(m_Rays[i]);
                m_Rays[i] = m_Rays.back();
                m_Rays.pop_back();
                return;
            }
        return;
    }
    sRay ray;
    ray.startOffset = start;
    ray.owner = owner;
    ray.value = value;
    ray.x = point.x;
    ray.y = point.y;
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    ray.dirX = len > 0.0f ? direction.x / len : direction.x;
    ray.dirY = len > 0.0f ? direction.y / len : direction.y;
    m_Rays.push_back(ray);
    // Draws the stored element, not the local copy, so that endOffset is saved in the list.
    DrawRay(m_Rays.back());
}

bool cSkeletonMap::FindRay(int32_t startOffset, const void*& owner, int32_t& value) const
{
    for (const sRay& ray : m_Rays)
        if (ray.startOffset == startOffset)
        {
            owner = ray.owner;
            value = ray.value;
            return true;
        }
    owner = nullptr;
    value = 0;
    return false;
}
