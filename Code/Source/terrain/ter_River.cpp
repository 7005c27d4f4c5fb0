/*
 * Models a river's course as a chain of cubic Bezier segments that can be edited, measured and
 * stored. Neighbouring segments each hold their own copy of the joint between them, and the
 * editing methods keep both copies equal and the handles on either side in line. Distance queries
 * start from the nearest control point, refine a curve parameter on that segment and, near its
 * end, try the neighbour too. Lengths are sums of chords, cached per segment until a control point
 * changes. Neighbours are found through the segment's stored index, which must equal its place in
 * the array.
 */
#include "terrain/ter_River.h"

#include <cmath>

#include "core/ByteStream.h"

namespace
{
sRiverPoint Add(const sRiverPoint& a, const sRiverPoint& b) { return {a.x + b.x, a.y + b.y}; }
sRiverPoint Sub(const sRiverPoint& a, const sRiverPoint& b) { return {a.x - b.x, a.y - b.y}; }
sRiverPoint Scale(const sRiverPoint& a, float s) { return {a.x * s, a.y * s}; }
float Length(const sRiverPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
float Distance2(const sRiverPoint& a, const sRiverPoint& b)
{
    const sRiverPoint d = Sub(a, b);
    return d.x * d.x + d.y * d.y;
}
sRiverPoint Unit(const sRiverPoint& a)
{
    const float len = Length(a);
    // A zero-length vector has no direction; it gives a default point instead of a division by
    // zero.
    return len > 0.0f ? Scale(a, 1.0f / len) : sRiverPoint{};
}
// + on the left of the tangent, - otherwise (also on the line).
float Side(const sRiverPoint& q, const sRiverPoint& p, const sRiverPoint& tangent)
{
    const sRiverPoint o = Sub(q, p);
    // For tangent (1, 0) an offset of (0, -2) gives 0 x 0 - (-2) x 1 = 2 and so +1, while (0, 2)
    // gives -1.
    return o.x * tangent.y - o.y * tangent.x > 0.0f ? 1.0f : -1.0f;
}
}  // namespace

// --- cRiverSegment ---------------------------------------------------------------------

void cRiverSegment::Clear()
{
    for (sRiverPoint& p : m_aPoints)
        p = {};
    m_iIndex = 0;
    m_fLength = 0.0f;
    m_bLengthValid = false;
}

void cRiverSegment::SetControlPoint(int32_t i, const sRiverPoint& p)
{
    // The mask wraps the index into 0..3, so 4 writes point 0.
    m_aPoints[i & 3] = p;
    m_bLengthValid = false;
}

sRiverPoint cRiverSegment::Evaluate(float t) const
{
    const float s = 1.0f - t;
    // The cubic Bernstein weights, which sum to 1: t = 0 gives point 0, t = 1 gives point 3, and t
    // = 0.5 weighs the points 0.125, 0.375, 0.375, 0.125.
    const float b0 = s * s * s, b1 = 3.0f * t * s * s, b2 = 3.0f * t * t * s, b3 = t * t * t;
    const sRiverPoint* p = m_aPoints;
    return {b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
            b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y};
}

// The derivative of Evaluate, gathered by control point. It is not of unit length: at t = 0 it is
// 3 (p1 - p0) and at t = 1 it is 3 (p3 - p2), so it vanishes where a handle lies on its end point.
sRiverPoint cRiverSegment::EvaluateTangent(float t) const
{
    const float a2 = 2.0f * t - 3.0f * t * t;
    const float a1 = 3.0f * t * t - 4.0f * t + 1.0f;
    const float a3 = t * t;
    const float a0 = 3.0f * (1.0f - t) * (1.0f - t);
    const sRiverPoint* p = m_aPoints;
    return {3.0f * (a2 * p[2].x + a1 * p[1].x + a3 * p[3].x) - a0 * p[0].x,
            3.0f * (a2 * p[2].y + a1 * p[1].y + a3 * p[3].y) - a0 * p[0].y};
}

// Searches by repeated sampling and returns the squared distance. Ten samples cover the range,
// then the next round covers one step to either side of the best: steps of 0.1, 0.02, 0.004 and so
// on. The end of a range is not sampled itself, so a closest point at t = 1 is reported up to one
// last step short; callers therefore compare t with 1 - tolerance rather than with 1.
float cRiverSegment::FindClosestParameter(const sRiverPoint& q, float tolerance, float& t) const
{
    float start = 0.0f, end = 1.0f, best = 9999999.0f;
    t = 0.0f;
    for (;;)
    {
        const float step = (end - start) * 0.1f;
        for (int i = 0; i < 10; ++i)
        {
            const float u = start + float(i) * step;
            const float d2 = Distance2(Evaluate(u), q);
            // The best distance carries over between rounds, so a finer round can only improve on
            // t.
            if (d2 < best)
            {
                best = d2;
                t = u;
            }
        }
        end = std::fmin(t + step, 1.0f);
        start = std::fmax(t - step, 0.0f);
        // A step that no longer shrinks (zero or not finite tolerance) ends the search too.
        if (!(step > tolerance) || step <= 0.0f)
            break;
    }
    return best;
}

float cRiverSegment::ArcLength(float t, float step) const
{
    float length = 0.0f;
    sRiverPoint last = Evaluate(0.0f);
    if (step > 0.0f)
    {
        // Counted in whole steps so that float drift cannot add or drop a chord.
        for (int64_t i = 1;; ++i)
        {
            const float u = float(i) * step;
            if (u > t || i > 1000000)
                break;
            const sRiverPoint p = Evaluate(u);
            length += Length(Sub(p, last));
            last = p;
        }
    }
    return length + Length(Sub(Evaluate(t), last));
}

// The cache does not remember the step. Until a control point changes, later calls get the length
// measured with the first step, whatever step they pass.
float cRiverSegment::GetLength(float step)
{
    if (!m_bLengthValid)
    {
        m_fLength = ArcLength(1.0f, step);
        m_bLengthValid = true;
    }
    return m_fLength;
}

// --- cRiver ------------------------------------------------------------------------------

void cRiver::Init()
{
    m_fTextureScale = 0.03125f;
    m_fWidth = 30.0f;
    m_fSpeed = 1.0f;
    for (cRiverSegment& s : m_aSegments)
        s.Clear();
    m_iSegmentCount = 0;
}

cRiverSegment* cRiver::GetSegment(int32_t i)
{
    // Null outside the range lets callers ask for the neighbours of the first and last segments
    // without testing first.
    return i >= 0 && i < m_iSegmentCount ? &m_aSegments[i] : nullptr;
}

const cRiverSegment* cRiver::GetSegment(int32_t i) const
{
    return i >= 0 && i < m_iSegmentCount ? &m_aSegments[i] : nullptr;
}

// The meaning of q depends on the chain. For the first segment it is the start and the points run
// straight on in steps of d: q = (0, 0) and d = (10, 0) end at (30, 0). For later ones q is the
// end point and d the direction of arrival there.
cRiverSegment* cRiver::AppendSegment(const sRiverPoint& q, const sRiverPoint& d)
{
    if (m_iSegmentCount >= kMaxSegments)
        return nullptr;
    cRiverSegment& s = m_aSegments[m_iSegmentCount];
    if (m_iSegmentCount == 0)
    {
        s.SetControlPoint(0, q);
        s.SetControlPoint(1, Add(q, d));
        s.SetControlPoint(2, Add(q, Scale(d, 2.0f)));
        s.SetControlPoint(3, Add(q, Scale(d, 3.0f)));
    }
    else
    {
        const cRiverSegment& prev = m_aSegments[m_iSegmentCount - 1];
        const sRiverPoint p0 = prev.CopyControlPoint(3);
        s.SetControlPoint(0, p0);
        // Mirrors the previous handle about the joint so that the curve continues smoothly: a
        // handle at (20, 0) before a joint at (30, 0) puts this point at (40, 0).
        s.SetControlPoint(1, Add(p0, Sub(p0, prev.CopyControlPoint(2))));
        s.SetControlPoint(2, Sub(q, d));
        s.SetControlPoint(3, q);
    }
    s.SetIndex(m_iSegmentCount);
    s.InvalidateLength();
    ++m_iSegmentCount;
    return &s;
}

cRiverSegment* cRiver::RemoveLastSegment()
{
    if (m_iSegmentCount == 0)
        return nullptr;
    --m_iSegmentCount;
    // Returns the new last segment, or null when the removed one was the only one. The dropped
    // slot keeps its data, which AppendSegment overwrites before the slot counts again.
    return GetSegment(m_iSegmentCount - 1);
}

void cRiver::MoveControlPoint(cRiverSegment* s, int32_t k, const sRiverPoint& q)
{
    if (!s)
        return;
    // The shift must be measured before the point is overwritten, as the cases below move the
    // handles by it.
    const sRiverPoint delta = Sub(q, s->CopyControlPoint(k));
    s->SetControlPoint(k, q);
    const int32_t i = s->GetIndex();
    cRiverSegment* prev = GetSegment(i - 1);
    cRiverSegment* next = GetSegment(i + 1);
    switch (k & 3)
    {
    // Moving an end point takes the handles on both sides along by the same shift, so the tangent
    // at the joint does not change. Case 3 does the same at the other end.
    case 0:
        s->SetControlPoint(1, Add(s->CopyControlPoint(1), delta));
        if (prev)
        {
            prev->SetControlPoint(3, q);
            prev->SetControlPoint(2, Add(prev->CopyControlPoint(2), delta));
        }
        break;
    case 3:
        s->SetControlPoint(2, Add(s->CopyControlPoint(2), delta));
        if (next)
        {
            next->SetControlPoint(0, q);
            next->SetControlPoint(1, Add(next->CopyControlPoint(1), delta));
        }
        break;
    // Moving a handle turns the neighbour's handle to point the opposite way while keeping its
    // length. With the joint at (0, 0), this handle moved to (0, 5) and the other 10 long, the
    // other goes to (0, -10). A handle dropped on the joint has no direction, so the neighbour's
    // is put there as well. Case 2 mirrors this for the next segment.
    case 1:
        if (prev)
        {
            const sRiverPoint p0 = s->CopyControlPoint(0);
            const sRiverPoint v = Sub(s->CopyControlPoint(1), p0);
            const float keep = Length(Sub(prev->CopyControlPoint(2), prev->CopyControlPoint(3)));
            prev->SetControlPoint(2, Length(v) == 0.0f ? p0 : Sub(p0, Scale(Unit(v), keep)));
        }
        break;
    case 2:
        if (next)
        {
            const sRiverPoint p3 = s->CopyControlPoint(3);
            const sRiverPoint v = Sub(s->CopyControlPoint(2), p3);
            const float keep = Length(Sub(next->CopyControlPoint(1), next->CopyControlPoint(0)));
            next->SetControlPoint(1, Length(v) == 0.0f ? p3 : Sub(p3, Scale(Unit(v), keep)));
        }
        break;
    }
}

bool cRiver::FindNearestControlPoint(const sRiverPoint& q, cRiverSegment*& segment, int32_t& k)
{
    segment = nullptr;
    k = 0;
    float best = 0.0f;
    for (int32_t i = 0; i < m_iSegmentCount; ++i)
        for (int32_t j = 0; j < 4; ++j)
        {
            const float d2 = Distance2(*m_aSegments[i].GetControlPoint(j), q);
            // The first point is taken whatever its distance. Ties keep the earlier find, so a
            // joint resolves to point 3 of the segment before it.
            if (!segment || d2 < best)
            {
                best = d2;
                segment = &m_aSegments[i];
                k = j;
            }
        }
    return segment != nullptr;
}

bool cRiver::FindControlPointNear(const sRiverPoint& q, float radius, cRiverSegment*& segment, int32_t& k)
{
    segment = nullptr;
    k = 0;
    float best = radius * radius;
    for (int32_t i = 0; i < m_iSegmentCount; ++i)
        for (int32_t j = 0; j < 4; ++j)
        {
            const float d2 = Distance2(*m_aSegments[i].GetControlPoint(j), q);
            // Points exactly at the radius do not count. Unlike FindNearestControlPoint, a tie
            // goes to the later find, so a joint resolves to point 0 of the segment after it.
            if (d2 < radius * radius && (!segment || d2 <= best))
            {
                best = d2;
                segment = &m_aSegments[i];
                k = j;
            }
        }
    return segment != nullptr;
}

float cRiver::LengthThroughSegment(int32_t n, float step)
{
    // An index of -1 gives 0, which DistanceToRiver relies on for the length before the first
    // segment.
    if (n >= m_iSegmentCount || n < 0)
        return 0.0f;
    float length = 0.0f;
    for (int32_t i = 0; i <= n; ++i)
        length += m_aSegments[i].GetLength(step);
    return length;
}

cRiverSegment* cRiver::ClosestSegment(const sRiverPoint& q, float tolerance, float& d2, float& t)
{
    cRiverSegment* s = nullptr;
    int32_t k = 0;
    if (!FindNearestControlPoint(q, s, k))
        return nullptr;
    d2 = s->FindClosestParameter(q, tolerance, t);
    cRiverSegment* other = nullptr;
    // A closest point at the segment's end may mean that the curve comes nearer beyond the joint,
    // so that neighbour is searched too and wins only if strictly closer.
    if (t <= tolerance)
        other = GetSegment(s->GetIndex() - 1);
    else if (t >= 1.0f - tolerance)
        other = GetSegment(s->GetIndex() + 1);
    if (other)
    {
        float t2 = 0.0f;
        const float d2b = other->FindClosestParameter(q, tolerance, t2);
        if (d2b < d2)
        {
            s = other;
            d2 = d2b;
            t = t2;
        }
    }
    return s;
}

// Returns true when q lies beside the river, with its signed distance and the arc length to the
// closest point. False means that there are no segments, leaving both at 0, or that q lies beyond
// an end.
bool cRiver::DistanceToRiver(const sRiverPoint& q, float tol, float& signedDistance, float& along)
{
    signedDistance = 0.0f;
    along = 0.0f;
    cRiverSegment* s = nullptr;
    int32_t k = 0;
    if (!FindNearestControlPoint(q, s, k))
        return false;
    float t = 0.0f;
    float d2 = s->FindClosestParameter(q, tol, t);

    // Beyond an end of the river: the perpendicular distance to the end's tangent line,
    // and the overshoot along it.
    auto endCase = [&](const sRiverPoint& p, const sRiverPoint& tangent, float& c, float& len) {
        const sRiverPoint o = Sub(q, p);
        len = Length(o);
        // The cosine between the offset and the unit tangent, so c x len is the offset's part
        // along the tangent.
        c = len > 0.0f ? (o.x * tangent.x + o.y * tangent.y) / len : 0.0f;
    };

    const bool first = s->GetIndex() == 0;
    const bool last = s->GetIndex() == m_iSegmentCount - 1;
    if (t <= tol)
    {
        if (first)
        {
            const sRiverPoint p = s->CopyControlPoint(0);
            const sRiverPoint tangent = Unit(s->EvaluateTangent(0.0f));
            float c = 0.0f, len = 0.0f;
            endCase(p, tangent, c, len);
            if (len == 0.0f)
                return true;
            if (c < 0.0f)
            {
                // For a start at (0, 0) with tangent (1, 0), q = (-3, 4) gives len 5 and c = -0.6,
                // so pr is 3, the distance is 4 with a minus sign, and along is -3. The fmax stops
                // rounding from putting a negative number under the root.
                const float pr = std::fabs(c * len);
                signedDistance = Side(q, p, tangent) * std::sqrt(std::fmax(len * len - pr * pr, 0.0f));
                along = -pr;
                return false;
            }
        }
        else if (cRiverSegment* prev = GetSegment(s->GetIndex() - 1))
        {
            float t2 = 0.0f;
            const float d2b = prev->FindClosestParameter(q, tol, t2);
            if (d2b < d2)
            {
                s = prev;
                d2 = d2b;
                t = t2;
            }
        }
    }
    else if (t >= 1.0f - tol)
    {
        if (!last)
        {
            cRiverSegment* next = GetSegment(s->GetIndex() + 1);
            float t2 = 0.0f;
            const float d2b = next->FindClosestParameter(q, tol, t2);
            if (d2b < d2)
            {
                s = next;
                d2 = d2b;
                t = t2;
            }
        }
        else
        {
            const sRiverPoint p = s->CopyControlPoint(3);
            const sRiverPoint tangent = Unit(s->EvaluateTangent(1.0f));
            float c = 0.0f, len = 0.0f;
            endCase(p, tangent, c, len);
            if (len == 0.0f)
            {
                along = LengthThroughSegment(s->GetIndex(), tol);
                return true;
            }
            if (c > 0.0f)
            {
                const float pr = std::fabs(c * len);
                signedDistance = Side(q, p, tangent) * std::sqrt(std::fmax(len * len - pr * pr, 0.0f));
                // Past the end, along goes on growing beyond the river's length: 100 long and 3
                // past gives 103.
                along = LengthThroughSegment(m_iSegmentCount - 1, tol) + pr;
                return false;
            }
        }
    }
    const sRiverPoint p = s->Evaluate(t);
    const sRiverPoint tangent = s->EvaluateTangent(t);
    signedDistance = Side(q, p, tangent) * std::sqrt(d2);
    // Whole segments before this one, plus the part of this one up to t.
    along = LengthThroughSegment(s->GetIndex() - 1, tol) + s->ArcLength(t, tol);
    return true;
}

float cRiver::DistanceToCurve(const sRiverPoint& q, float tolerance)
{
    float d2 = 0.0f, t = 0.0f;
    // A river without segments also gives 0, so the result alone does not tell that case from a
    // point on the curve.
    if (!ClosestSegment(q, tolerance, d2, t))
        return 0.0f;
    return std::sqrt(d2);
}

void cRiver::Save(cByteWriter& out) const
{
    out.WriteU32(kRecordVersion);
    out.WriteF32(m_fTextureScale);
    out.WriteF32(m_fWidth);
    out.WriteF32(m_fSpeed);
    // The head is 20 bytes and each segment 32, joints being written in both segments. Indices and
    // lengths are not stored.
    out.WriteU32(uint32_t(m_iSegmentCount));
    for (int32_t i = 0; i < m_iSegmentCount; ++i)
        for (int32_t j = 0; j < 4; ++j)
        {
            const sRiverPoint& p = *m_aSegments[i].GetControlPoint(j);
            out.WriteF32(p.x);
            out.WriteF32(p.y);
        }
}

bool cRiver::Load(cByteReader& in)
{
    Init();
    uint32_t version = 0, count = 0;
    float scale = 0.0f, width = 0.0f, speed = 0.0f;
    // The count is tested against both the array and the bytes left before anything is filled in,
    // so a refused record leaves the river as Init set it.
    if (!in.ReadU32(version) || !in.ReadF32(scale) || !in.ReadF32(width) || !in.ReadF32(speed) ||
        !in.ReadU32(count) || count > uint32_t(kMaxSegments) || in.Remaining() < size_t(count) * 32)
        return false;
    m_fTextureScale = scale;
    m_fWidth = width;
    m_fSpeed = speed;
    for (uint32_t i = 0; i < count; ++i)
    {
        cRiverSegment& s = m_aSegments[i];
        for (int32_t j = 0; j < 4; ++j)
        {
            sRiverPoint p;
            if (!in.ReadF32(p.x) || !in.ReadF32(p.y))
            {
                Init();
                return false;
            }
            s.SetControlPoint(j, p);
        }
        // Restores what the record does not hold; the neighbour lookups need the index.
        s.SetIndex(int32_t(i));
        s.InvalidateLength();
    }
    m_iSegmentCount = int32_t(count);
    return true;
}
