/*
 * Collects small independent helpers for matrices, map geometry and text output. The quadrilateral
 * functions build on each other: QuadDistanceSquared runs QuadCornerDistances in both directions
 * and then uses the edge masks from both runs to find crossings. NearestPointTracker needs Init
 * before points are offered, because the origin is part of the state that Reset clears.
 */
#include "core/Geometry.h"

#include "core/TextUtil.h"

#include <cfloat>
#include <cstring>
#include <iomanip>
#include <string>

void MultiplyMatrix4x4(float* pDest, const float* pA, const float* pB)
{
    // The product is built in a local array because pDest may be one of the inputs, whose elements
    // are still needed until the last sum.
    float result[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(pA[r * 4 + k]) * pB[k * 4 + c];
            result[r * 4 + c] = static_cast<float>(sum);
        }
    std::memcpy(pDest, result, sizeof result);
}

namespace
{
inline float EdgeValue(const cVector2f& a, const cVector2f& b, const cVector2f& p)
{
    return (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y);
}
}

bool QuadContainsPoint(const cVector2f pQuad[4], const cVector2f& point)
{
    for (int j = 0; j < 4; ++j)
        if (EdgeValue(pQuad[(j + 3) % 4], pQuad[j], point) > 0.0f)
            return false;
    return true;
}

float QuadCornerDistances(const cVector2f pQ[4], uint32_t pMasks[4], const cVector2f pR[4])
{
    float smallest = FLT_MAX;
    for (int i = 0; i < 4; ++i)
    {
        const cVector2f& p = pR[i];
        uint32_t mask = 0;
        float best = FLT_MAX;
        for (int j = 0; j < 4; ++j)
        {
            const cVector2f& a = pQ[(j + 3) % 4];
            const cVector2f& b = pQ[j];
            const float dx = p.x - a.x, dy = p.y - a.y;
            const float ex = b.x - a.x, ey = b.y - a.y;
            // A corner strictly inside this edge only sets the edge's bit; distances are measured
            // just for edges it lies on or beyond.
            if (ey * dx - ex * dy < 0.0f)
            {
                mask |= 1u << j;
                continue;
            }
            // t / e2 is the position of the corner's projection along the edge. With a = (0,0), b
            // = (4,0) and p = (1,-3), t is 4 and e2 is 16, so the squared distance is 10 - 16/16 =
            // 9. An edge of zero length has t = 0 and takes the first branch, which avoids
            // dividing by zero.
            const float t = dx * ex + dy * ey;
            const float e2 = ex * ex + ey * ey;
            float dist;
            if (t <= 0.0f)
                dist = dx * dx + dy * dy;
            else if (t >= e2)
                dist = (dx - ex) * (dx - ex) + (dy - ey) * (dy - ey);
            else
                dist = dx * dx + dy * dy - t * t / e2;
            if (dist < best)
                best = dist;
        }
        pMasks[i] = mask;
        // No edge was measured, so the corner is inside all four. The masks of later corners are
        // not written on this exit, so a caller must not read them after a result of 0.
        if (best == FLT_MAX)
            return 0.0f;
        if (best < smallest)
            smallest = best;
    }
    return smallest;
}

float QuadDistanceSquared(const cVector2f pA[4], const cVector2f pB[4])
{
    uint32_t masksA[4], masksB[4];
    const float r1 = QuadCornerDistances(pA, masksA, pB);
    if (r1 == 0.0f)
        return 0.0f;
    const float r2 = QuadCornerDistances(pB, masksB, pA);
    if (r2 == 0.0f)
        return 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        // Quadrilaterals can overlap with no corner inside the other, like a plus sign. A changed
        // bit k means edge i of B crosses the line of A's edge k; if A's edge k also crosses the
        // line of B's edge i, the two edges meet.
        const uint32_t changed = masksA[(i + 3) % 4] ^ masksA[i];
        for (int k = 0; k < 4; ++k)
        {
            if (!(changed & (1u << k)))
                continue;
            if ((masksB[(k + 3) % 4] ^ masksB[k]) & (1u << i))
                return 0.0f;
        }
    }
    return r1 < r2 ? r1 : r2;
}

void NearestPointTracker::Init(int32_t iOriginX, int32_t iOriginY)
{
    // Reset also sets the origin to -1, so it has to run before the origin is stored.
    Reset();
    m_iOriginX = iOriginX;
    m_iOriginY = iOriginY;
}

void NearestPointTracker::Reset()
{
    m_iBestId = m_iOriginX = m_iOriginY = m_iBestX = m_iBestY = m_iBestDistSq = -1;
}

void NearestPointTracker::ConsiderXY(int32_t iId, int32_t x, int32_t y)
{
    // 32-bit arithmetic as the callers expect; unsigned so that overflow wraps.
    const uint32_t dx = static_cast<uint32_t>(x) - static_cast<uint32_t>(m_iOriginX);
    const uint32_t dy = static_cast<uint32_t>(y) - static_cast<uint32_t>(m_iOriginY);
    const int32_t d = static_cast<int32_t>(dx * dx + dy * dy);
    // A best distance of -1 marks that no point is held yet. From origin (10,10), the point
    // (13,14) gives 9 + 16 = 25.
    if (m_iBestDistSq == -1 || d < m_iBestDistSq)
    {
        m_iBestId = iId;
        m_iBestX = x;
        m_iBestY = y;
        m_iBestDistSq = d;
    }
}

std::ostream& WriteVector3(std::ostream& out, const float pVector[3])
{
    out << std::fixed << std::setprecision(2) << "< " << pVector[0] << ", " << pVector[1] << ", " << pVector[2] << " >";
    return out;
}

std::ostream& WriteQuaternion(std::ostream& out, const float pQuaternion[4])
{
    // Fixed notation is not set here, so on a fresh stream the precision means two significant
    // digits; after WriteVector3 on the same stream it means two decimals, since the manipulators
    // persist.
    out << std::setprecision(2) << "< " << pQuaternion[3] << ", " << pQuaternion[0] << ", " << pQuaternion[1] << ", "
        << pQuaternion[2] << " >";
    return out;
}

const char* LookupNameOrUnknown(int32_t iCode)
{
    struct Entry
    {
        const char* m_pName;
        int32_t m_iCode;
    };
    static const Entry kNames[] = {{"D3D_OK", 0}};
    for (const Entry& e : kNames)
        if (e.m_iCode == iCode)
            return e.m_pName;
    return "(unknown)";
}

const char* ToNarrowStatic(const char16_t* pText)
{
    static char s_Buffer[1024];
    s_Buffer[0] = 0;
    if (!pText)
        return s_Buffer;
    const std::string narrow = U16ToUtf8(pText);
    // One byte is kept back for the terminator. A null text has already returned as an empty
    // string, never as null.
    const size_t n = narrow.size() < sizeof s_Buffer - 1 ? narrow.size() : sizeof s_Buffer - 1;
    std::memcpy(s_Buffer, narrow.data(), n);
    s_Buffer[n] = 0;
    return s_Buffer;
}
