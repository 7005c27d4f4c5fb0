// The waypoint array of a company path and the geometry of following it.
#include "battle/cCompanyPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleContainer.h"

namespace
{
float PathDot(const cVector2f& a, const cVector2f& b) { return a.x * b.x + a.y * b.y; }
// Positive when b points counterclockwise of a (y up); callers use the sign to tell on which side
// of a segment a point lies.
float PathCross(const cVector2f& a, const cVector2f& b) { return a.x * b.y - a.y * b.x; }
cVector2f PathSub(const cVector2f& a, const cVector2f& b) { return cVector2f(a.x - b.x, a.y - b.y); }
cVector2f PathAdd(const cVector2f& a, const cVector2f& b) { return cVector2f(a.x + b.x, a.y + b.y); }
cVector2f PathScale(const cVector2f& a, float k) { return cVector2f(a.x * k, a.y * k); }
float PathLength(const cVector2f& a) { return std::sqrt(PathDot(a, a)); }

cVector2f PathOwnerPosition(const cServerBattleContainer* c)
{
    float p[2] = {0.0f, 0.0f};
    if (c)
        CompanyUnits::ObjectPosition(c->GetOwner(), p);
    return cVector2f(p[0], p[1]);
}

// The container's door of a waypoint, or -1 when it has none of that number.
int32_t PathWaypointDoor(const sCompanyWaypoint& w)
{
    const int32_t door = w.DoorIndex();
    // x = -5 means door 3 and needs a container with at least four doors; x = -1 gives -1 and is
    // turned down here.
    if (!w.container || door < 0 || size_t(door) >= w.container->GetDoors().size())
        return -1;
    return door;
}

// P + (along, across) turned by the angle.
cVector2f PathOffset(const cVector2f& p, float along, float across, cFixed angle)
{
    cVector2f v(along, across);
    v.Rotate(angle);
    return PathAdd(p, v);
}
}  // namespace

namespace
{
cVector2f PathDoorPoint(const sCompanyWaypoint& w, bool outer)
{
    const int32_t door = PathWaypointDoor(w);
    // A waypoint without a usable door still yields a point: its owner's position, or (0, 0) when
    // it has no container.
    if (door < 0)
        return PathOwnerPosition(w.container);
    float o[2], i[2];
    w.container->GetDoorPoints(door, o, i);
    return outer ? cVector2f(o[0], o[1]) : cVector2f(i[0], i[1]);
}
}  // namespace

cVector2f GetDoorOuterPoint(const sCompanyWaypoint& w) { return PathDoorPoint(w, true); }
cVector2f GetDoorInnerPoint(const sCompanyWaypoint& w) { return PathDoorPoint(w, false); }

std::unique_ptr<cCompanyPath::sWaypoint[]> cCompanyPath::ResizeWaypoints(int32_t n, bool shrink)
{
    std::unique_ptr<sWaypoint[]> old;
    // Growing within the capacity only raises the count, so entries past the old count hold
    // whatever was last stored there.
    if (n > m_iCount)
    {
        if (m_iCapacity < n)
        {
            // With the default step of 8, growing an empty path to 5 waypoints allocates 13.
            m_iCapacity = n + m_iGrowStep;
            old = std::move(m_pItems);
            m_pItems = std::make_unique<sWaypoint[]>(size_t(m_iCapacity));
            if (old && m_iCount > 0)
                std::copy(old.get(), old.get() + m_iCount, m_pItems.get());
        }
    }
    else if (n > 0)
    {
        // At capacity 20 and step 8, shrinking to 4 leaves 16 spare and reallocates to 12;
        // shrinking to 12 leaves just 8 and keeps the array.
        if (shrink && m_iGrowStep < m_iCapacity - n)
        {
            m_iCapacity = n + m_iGrowStep;
            old = std::move(m_pItems);
            m_pItems = std::make_unique<sWaypoint[]>(size_t(m_iCapacity));
            std::copy(old.get(), old.get() + n, m_pItems.get());
        }
    }
    else if (shrink)
    {
        old = std::move(m_pItems);
        // The capacity must drop with the array, or the next growth would skip allocating and
        // leave a null array in use.
        m_iCapacity = 0;
    }
    // A negative n is stored as it is; GetWaypointCount reads it as 0, and the copy on growth
    // tests for a positive count.
    m_iCount = n;
    return old;
}

cVector2f cCompanyPath::GetWaypointPosition(int32_t i) const
{
    const sWaypoint& w = GetWaypoint(i);
    if (w.IsContainer())
        return PathOwnerPosition(w.container);
    return cVector2f(w.x, w.y);
}

cVector2f cCompanyPath::GetSegmentVector(int32_t i) const
{
    // Reads waypoint i + 1 unchecked, so i must lie in 0..count - 2.
    return PathSub(GetWaypointPosition(i + 1), GetWaypointPosition(i));
}

cFixed cCompanyPath::GetSegmentAngle(int32_t i) const { return GetSegmentVector(i).Angle(); }

float cCompanyPath::GetSegmentDistanceSq(int32_t i, const cVector2f& point) const
{
    const cVector2f v = GetSegmentVector(i);
    const cVector2f w = PathSub(point, GetWaypointPosition(i));
    const float wv = PathDot(w, v), vv = PathDot(v, v);
    // Before the start, the start point is nearest. A segment of no length also ends here with wv
    // = 0, which keeps vv from being a zero divisor below.
    if (wv <= 0.0f)
        return PathDot(w, w);
    if (wv >= vv)
    {
        const cVector2f e = PathSub(w, v);
        return PathDot(e, e);
    }
    // For the segment (0, 0) to (10, 0) and the point (4, 3), c = -30 and vv = 100, giving 9.
    const float c = PathCross(w, v);
    return c * c / vv;
}

int32_t cCompanyPath::FindNearestSegment(int32_t first, const cVector2f& point) const
{
    // Negative with fewer than two waypoints; the early return then answers 0 although no such
    // segment exists.
    const int32_t last = GetWaypointCount() - 2;
    if (first < 0)
        first = 0;
    if (first >= last)
        return std::max(0, std::min(first, last));
    int32_t best = first;
    float bestD = GetSegmentDistanceSq(first, point);
    for (int32_t i = first + 1; i <= last; ++i)
    {
        const float d = GetSegmentDistanceSq(i, point);
        if (d < bestD)
        {
            bestD = d;
            best = i;
        }
    }
    if (best < last)
    {
        const cVector2f v = GetSegmentVector(best);
        // The point's projection reaches the segment's end. A best segment of no length passes as
        // 0 <= 0, so it is stepped over too.
        if (PathDot(v, v) <= PathDot(PathSub(point, GetWaypointPosition(best)), v))
            return best + 1;
    }
    return best;
}

cVector2f cCompanyPath::ClampToCorridor(const cVector2f& point, int32_t i, float halfWidth, float margin) const
{
    const int32_t count = GetWaypointCount();
    if (i < 0 || i + 1 >= count)
        return point;
    const float z = GetWaypoint(std::min(i + 1, count - 1)).z;
    // A margin wider than the corridor leaves a limit of 0, which puts the point on the segment's
    // line.
    const float limit = std::max(0.0f, std::min(halfWidth, z) - margin);
    const cVector2f v = GetSegmentVector(i);
    const float vv = PathDot(v, v);
    // The signed distance from the line times the segment's length; comparing squares needs no
    // root. With no length both sides are 0 and the point returns unchanged, so len is never 0
    // below.
    const float m = PathCross(v, PathSub(point, GetWaypointPosition(i)));
    if (m * m <= limit * limit * vv)
        return point;
    const float len = std::sqrt(vv);
    // n points back toward the line and is as long as v, hence the second division by len. On (0,
    // 0) to (10, 0) with limit 2, the point (4, 5) has m = 50, moves by 0.3 * (0, -10) and ends at
    // (4, 2).
    const cVector2f n = m >= 0.0f ? cVector2f(v.y, -v.x) : cVector2f(-v.y, v.x);
    return PathAdd(point, PathScale(n, (std::fabs(m) / len - limit) / len));
}

cServerBattleContainer* cCompanyPath::FindContainerWaypoint(const cServerBattleContainer* container,
                                                            int32_t& doorIndex) const
{
    const int32_t count = GetWaypointCount();
    for (int32_t i = count - 1; i >= 0; --i)
    {
        const sWaypoint& w = GetWaypoint(i);
        if (!w.IsContainer() || w.container != container)
            continue;
        // Nothing follows the goal, so doorIndex keeps the caller's value, as it does when another
        // container waypoint follows.
        if (i == count - 1)
            return w.container;
        const sWaypoint& next = GetWaypoint(i + 1);
        if (!next.IsContainer())
        {
            doorIndex = w.DoorIndex();
            return w.container;
        }
        return next.container;
    }
    return nullptr;
}

cVector2f cCompanyPath::PlaceBehind(const cVector2f& point, float along, float across, int32_t i) const
{
    const int32_t count = GetWaypointCount();
    // Without a segment there is no direction to turn by, so the offset is applied along the world
    // axes.
    if (count < 2)
        return PathAdd(point, cVector2f(along, across));
    i = std::max(0, std::min(i, count - 2));
    // A segment of no length has no direction: the walk uses the nearest
    // segment before it that has one (or after it, at the start).
    auto hasLength = [&](int32_t k) {
        const cVector2f v = GetSegmentVector(k);
        return PathDot(v, v) > 0.0f;
    };
    while (i > 0 && !hasLength(i))
        --i;
    if (!hasLength(i))
    {
        int32_t k = i;
        while (k < count - 2 && !hasLength(k))
            ++k;
        if (!hasLength(k))
            return PathAdd(point, cVector2f(along, across));
        i = k;
    }
    // A place ahead is laid out straight along this segment, without following later corners.
    if (along > 0.0f)
        return PathOffset(point, along, across, GetSegmentAngle(i));

    cVector2f P = point;
    float R = -along;
    // P is the point reached so far and R the distance still to walk back. Each pass returns or
    // moves i to an earlier segment, so the loop ends at the first one at the latest.
    while (true)
    {
        // The segment before i that has a length; none: i is the first.
        int32_t j = i - 1;
        while (j >= 0 && !hasLength(j))
            --j;
        // No corner is left: the remaining distance runs straight on, even past the path's start.
        if (j < 0)
            return PathOffset(P, -R, across, GetSegmentAngle(i));
        const cVector2f v = GetSegmentVector(i);
        const cVector2f W = GetWaypointPosition(i);
        const cVector2f W0 = GetWaypointPosition(j);
        // Segments skipped between j and i have no length, so this equals segment j's own vector.
        const cVector2f u = PathSub(W, W0);
        const float lenV = PathLength(v);
        const cVector2f vHat = PathScale(v, 1.0f / lenV);
        // Makes the side tests below the same for left and right turns: times s, a cross product
        // is negative on the inner side.
        const float s = PathCross(u, v) < 0.0f ? 1.0f : -1.0f;
        const cVector2f PW = PathSub(P, W);
        if (PathCross(v, PW) * s <= 0.0f && PathCross(u, PathSub(P, W0)) * s <= 0.0f)
        {
            // The inner side of the corner: cut it where the follower's line
            // meets the previous segment's.
            const float h = std::fabs(PathCross(v, PW)) / lenV;
            // Rounding can push the quotient just past 1, which the half-angle root must not see.
            const float cosTurn = std::max(-1.0f, std::min(1.0f, PathDot(u, v) / (PathLength(u) * lenV)));
            const float cosHalf = std::sqrt(std::max(0.0f, (1.0f + cosTurn) * 0.5f));
            float t = 0.0f;
            // t = h * tan(half the turn), the distance past W at which the two offset lines meet.
            // For a right-angle turn with h = 2, t = 2. A full reversal has cosHalf = 0 and keeps
            // t = 0.
            if (cosHalf > 0.0f)
                t = h * std::sqrt(std::max(0.0f, 1.0f - cosHalf * cosHalf)) / cosHalf;
            const float pv = PathDot(PW, v);
            const float a = pv / lenV - t;
            // With P 10 past W and t = 2, a is 8: R = 5 stays on this segment, R = 12 moves P to
            // the cut and leaves 4. A point already behind the cut goes on with P and R unchanged.
            if (pv >= 0.0f && a >= 0.0f)
            {
                if (R <= a)
                    return PathOffset(P, -R, across, GetSegmentAngle(i));
                P = PathSub(P, PathScale(vHat, a));
                R -= a;
            }
            i = j;
            continue;
        }
        // The outer side: back along segment i, then round the corner on an
        // arc about W.
        if (PathDot(PW, u) < 0.0f)
        {
            // P already lies behind the corner as seen along the previous segment, so there is no
            // arc to walk.
            i = j;
            continue;
        }
        cVector2f d = PW;
        const float dv = PathDot(d, v);
        // Only a point ahead of W has a straight stretch to use up first; what remains of d is
        // then the arc's starting radius.
        if (dv > 0.0f)
        {
            const float r = dv / lenV;
            if (R < r)
                return PathOffset(P, -R, across, GetSegmentAngle(i));
            d = PathSub(d, PathScale(vHat, r));
            R -= r;
        }
        const float lenU = PathLength(u);
        // The unit normal of the previous segment on the outer side, where the arc ends.
        const cVector2f n(-u.y * s / lenU, u.x * s / lenU);
        const float rho = PathLength(d);
        cFixed beta = n.Angle() - d.Angle();
        // A difference of 0.9 turn has to count as 0.1 the other way, or the arc would go the long
        // way round.
        beta.WrapAngleSigned();
        const float turns = rho > 0.0f ? beta.ToFloat() : 0.0f;
        const float arc = rho * std::fabs(turns) * 2.0f * float(M_PI);
        if (R <= arc)
        {
            // The share of the turn still ahead: 1 keeps the direction of d, 0 reaches n. With rho
            // = 2 and a quarter turn the arc is about 3.14, so R = 1.57 stops halfway.
            const float left = arc > 0.0f ? 1.0f - R / arc : 0.0f;
            cVector2f dir = n;
            dir.Rotate(cFixed::FromFloat(-turns * left));
            // s turns the sideways offset into a change of radius, wider on the outer side and
            // narrower on the inner.
            return PathAdd(W, PathScale(dir, rho + across * s));
        }
        // The arc is used up: P stands beside W at the same radius, ready to walk back along the
        // previous segment.
        P = PathAdd(W, PathScale(n, rho));
        R -= arc;
        i = j;
    }
}
