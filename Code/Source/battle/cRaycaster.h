// Ray casts over byte grids: a straight segment between two points given in
// cells (world units / 6, as floats) is walked cell by cell, and a visitor
// decides at every cell whether to stop. The grid is a byte array addressed as
// row * stride + column; the caller supplies the stride and makes sure both
// end points lie inside the array (the cast itself never checks bounds).
//
// Rounding is exact: floor rounds toward minus infinity and ceil toward plus
// infinity, whole numbers included. A point exactly on a cell boundary belongs
// to the cell the ray goes into at the start and to the cell it comes from at
// the end: (2.0, 0.5) -> (5.0, 0.5) runs columns 2..4, and back 4..2.
//
// A visitor stops the walk at the end cell itself (directly or through a
// sentinel byte written into it). The walk also never leaves the rectangle
// spanned by the start and end cells: once every major and minor step between
// them has been taken the cell reached is the end cell and the walk returns it
// whatever the visitor says, so float drift can never carry a ray past its end.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/cVector2f.h"

// The traversal state of one cast, filled by Setup.
struct cRaySpan
{
    int32_t m_iMinorStep = 0;     // byte offset of one step along the minor axis (+-1 or +-stride)
    int32_t m_iMajorStep = 0;     // byte offset of one step along the major axis
    float m_fMinorFraction = 0;   // progress into the current cell along the minor axis
    float m_fSlope = 0;           // |minor delta / major delta|
    float m_fMajorFraction = 0;   // start point to the first cell boundary along the major axis
    int32_t m_iStartOffset = 0;   // start row * stride + start column
    int32_t m_iEndOffset = 0;     // end row * stride + end column
    cVector2f m_Delta;            // end - start, both pulled inside their cells
    int32_t m_iMajorCount = 0;    // cells between start and end along the major axis
    int32_t m_iMinorCount = 0;    // cells between start and end along the minor axis

    void Setup(float x0, float y0, float x1, float y1, int32_t stride);
};

// Setup is defined here, with its helpers, so that a walk sees it whole and
// keeps its visitor out of memory.
namespace RayCells
{
struct sRayAxis
{
    int32_t start = 0, end = 0;
};

// Exact floor and ceiling of a cell coordinate (well inside the int32 range),
// without the library's general rounding.
inline int32_t RayFloor(float v)
{
    const int32_t i = int32_t(v);
    return float(i) > v ? i - 1 : i;
}
inline int32_t RayCeil(float v)
{
    const int32_t i = int32_t(v);
    return float(i) < v ? i + 1 : i;
}

// The start and end cells along one axis; the boundary rule of the header.
inline sRayAxis RayAxisCells(float v0, float v1)
{
    if (v1 > v0)
        return {RayFloor(v0), RayCeil(v1) - 1};
    if (v1 < v0)
        return {RayCeil(v0) - 1, RayFloor(v1)};
    return {RayFloor(v0), RayFloor(v0)};
}

// v pulled into [cell + eps, cell + 1 - eps].
inline float RayPullInto(float v, int32_t cell, float eps)
{
    const float lo = float(cell) + eps, hi = float(cell) + 1.0f - eps;
    if (v > hi)
        return hi;
    if (v < lo)
        return lo;
    return v;
}
}  // namespace RayCells

inline void cRaySpan::Setup(float x0, float y0, float x1, float y1, int32_t stride)
{
    const RayCells::sRayAxis ax = RayCells::RayAxisCells(x0, x1), ay = RayCells::RayAxisCells(y0, y1);
    const float eps = float(stride) * (1.0f / 1048576.0f);
    x1 = RayCells::RayPullInto(x1, ax.end, eps);
    x0 = RayCells::RayPullInto(x0, ax.start, eps);
    y1 = RayCells::RayPullInto(y1, ay.end, eps);
    y0 = RayCells::RayPullInto(y0, ay.start, eps);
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

class cRaycasterBase
{
public:
    virtual ~cRaycasterBase() = default;
    cRaySpan m_Span;
};

// A visitor over a grid of T. Begin is called once for the start cell, Step
// for each cell entered along the major axis, SideStep for each cell entered
// along the minor axis (with the minor fraction left after the crossing); each
// answers true to stop the walk there.
template <class T>
class cRaycaster : public cRaycasterBase
{
public:
    virtual bool Begin(const cVector2f& delta, T* cell, float majorFraction) = 0;
    virtual bool Step(T* cell) = 0;
    virtual bool SideStep(T* cell, float /*minorFraction*/) { return Step(cell); }

    // Walks from -> to (in cells) with this visitor; the cell where it stopped.
    T* Cast(const cVector2f& from, const cVector2f& to, T* grid, int32_t stride)
    {
        return Walk(*this, from, to, grid, stride);
    }

    // The walk itself, for a visitor of a known (final) type: its calls bind
    // statically, so a hot cast pays no virtual call per cell.
    template <class tVisitor>
    static T* Walk(tVisitor& v, const cVector2f& from, const cVector2f& to, T* grid, int32_t stride)
    {
        T* cell = Start(v, from, to, grid, stride);
        if (!cell)
            return StepOn(v, v.m_Span, grid + v.m_Span.m_iStartOffset, StartMinor(v.m_Span));
        return cell;
    }

    // Setup and Begin: the cell where the walk ends already (Begin stopped it,
    // or the end cell is the start cell), else null.
    template <class tVisitor>
    static T* Start(tVisitor& v, const cVector2f& from, const cVector2f& to, T* grid, int32_t stride)
    {
        cRaySpan& s = v.m_Span;
        s.Setup(from.x, from.y, to.x, to.y, stride);
        T* cell = grid + s.m_iStartOffset;
        v.m_pEndCell = grid + s.m_iEndOffset;
        if (v.Begin(s.m_Delta, cell, s.m_fMajorFraction) || cell == v.m_pEndCell)
            return cell;
        return nullptr;
    }
    // The minor fraction at the first major step.
    static float StartMinor(const cRaySpan& s) { return s.m_fMinorFraction + s.m_fMajorFraction * s.m_fSlope; }

    // The steps from the start cell on.
    template <class tVisitor>
    static T* StepOn(tVisitor& v, const cRaySpan& s, T* cell, float minor)
    {
        const int32_t majorStep = s.m_iMajorStep, minorStep = s.m_iMinorStep;
        const float slope = s.m_fSlope;
        int32_t minorLeft = s.m_iMinorCount;
        for (int32_t majorLeft = s.m_iMajorCount; majorLeft > 0; --majorLeft)
        {
            if (minor >= 1.0f && minorLeft > 0)
            {
                minor -= 1.0f;
                cell += minorStep;
                --minorLeft;
                if (v.SideStep(cell, minor))
                    return cell;
            }
            minor += slope;
            cell += majorStep;
            if (v.Step(cell))
                return cell;
        }
        return SideStepsLeft(v, minorStep, minorLeft, cell, minor);
    }

    // The minor steps still due after the last major one (the end cell lies
    // beside it).
    template <class tVisitor>
    static T* SideStepsLeft(tVisitor& v, int32_t minorStep, int32_t minorLeft, T* cell, float minor)
    {
        for (; minorLeft > 0; --minorLeft)
        {
            minor -= 1.0f;
            cell += minorStep;
            if (v.SideStep(cell, minor))
                return cell;
        }
        return cell;
    }

    T* m_pEndCell = nullptr;
};

// Line of sight over the height bytes of a battle grid. The ray's height runs
// linearly from the viewer's height to the target's (both relative to the
// grid's base elevation); a cell whose height byte rises above it blocks. The
// end cell holds the sentinel 255 during the cast: the caller writes the saved
// byte back afterwards. A ray that arrives at the end cell 255 or more above
// the base is stopped there by the walk itself.
class cLineOfSight final : public cRaycaster<unsigned char>
{
public:
    cLineOfSight(float viewerHeight, float targetHeight)
        : m_fHeight(viewerHeight), m_fRiseMajor(targetHeight - viewerHeight), m_fRiseMinor(m_fRiseMajor)
    {
    }

    bool Begin(const cVector2f& delta, unsigned char* cell, float majorFraction) override
    {
        const float a = std::fabs(delta.x), b = std::fabs(delta.y);
        const float major = a >= b ? a : b, minor = a >= b ? b : a;
        // A zero extent is never stepped along; its rise is left alone.
        if (major > 0.0f)
            m_fRiseMajor /= major;
        if (minor > 0.0f)
            m_fRiseMinor /= minor;
        m_SavedEnd = *m_pEndCell;
        if (float(*cell) > m_fHeight)
            return true;
        *m_pEndCell = 255;
        m_fHeight += majorFraction * m_fRiseMajor;
        return false;
    }
    bool Step(unsigned char* cell) override
    {
        if (float(*cell) > m_fHeight)
            return true;
        m_fHeight += m_fRiseMajor;
        return false;
    }
    bool SideStep(unsigned char* cell, float minorFraction) override
    {
        return m_fHeight - minorFraction * m_fRiseMinor < float(*cell);
    }

    // Walk (*this, from, to, grid, stride) with the same answer, the same
    // stopping cell and the same float operations on the ray's height and
    // minor fraction, but without a branch on whether a minor step is due: a
    // branch that goes one way or the other at random along a slanted ray.
    //
    // Whether a minor step is due is read from a 32-bit fixed-point copy of
    // the minor fraction (the carry out of adding the slope), which follows
    // the float fraction to within the float rounding of one addition per
    // step. Where the two could disagree - the fixed-point fraction within that
    // drift of a cell side at some step, or more minor steps than the ray has
    // cells - the ray is walked again by Walk's own loop. The side cell is
    // read at every step (the current cell when no minor step is due) and its
    // test counts only with a minor step.
    unsigned char* Trace(const cVector2f& from, const cVector2f& to, unsigned char* grid, int32_t stride)
    {
        if (unsigned char* done = Start(*this, from, to, grid, stride))
            return done;
        const cRaySpan& s = m_Span;
        unsigned char* const start = grid + s.m_iStartOffset;
        const float minor0 = StartMinor(s);
        const int32_t majorCount = s.m_iMajorCount;
        if (!(minor0 < 2.0f) || !(s.m_fSlope < 1.0f) || majorCount > (1 << 20))
            return StepOn(*this, s, start, minor0);
        // 2^32 fixed point; the margin covers the float drift (half an ulp
        // below 2, 2^-24, per step) and the truncation of the slope, twice.
        constexpr double kScale = 4294967296.0;
        const uint32_t margin = uint32_t(majorCount + 4) << 9;
        // Every cell read stays inside the rectangle of the start and end
        // cells: the fixed-point fraction's last step, margin included, stays
        // below one minor step more than the ray has.
        const double lastMinor = double(minor0) + double(majorCount - 1) * double(s.m_fSlope);
        if (lastMinor + (double(margin) + 1.0) / kScale >= double(s.m_iMinorCount + 1))
            return StepOn(*this, s, start, minor0);
        // The fixed-point fraction of (minor + margin) at the current step;
        // its carry on adding the slope is the next step's minor step.
        uint32_t frac = uint32_t(int64_t(double(minor0) * kScale + double(margin)));
        const uint32_t slopeFixed = uint32_t(double(s.m_fSlope) * kScale);
        uint32_t due = minor0 >= 1.0f ? 1u : 0u;
        static constexpr float kDrop[2] = {0.0f, 1.0f};
        // The side test of a step with no minor step can never stop the ray.
        static constexpr float kSideBias[2] = {INFINITY, 0.0f};
        const int32_t sideOffset[2] = {0, s.m_iMinorStep};
        const int32_t majorStep = s.m_iMajorStep;
        const float slope = s.m_fSlope, riseMajor = m_fRiseMajor, riseMinor = m_fRiseMinor;
        float minor = minor0, height = m_fHeight;
        int32_t sideSteps = 0;
        unsigned char* cell = start;
        bool unsure = frac < 2 * margin;
        for (int32_t majorLeft = majorCount; majorLeft > 0; --majorLeft)
        {
            const float m = minor - kDrop[due];
            unsigned char* side = cell + sideOffset[due];
            unsigned char* next = side + majorStep;
            sideSteps += int32_t(due);
            const bool sideBlocked = (height - m * riseMinor) + kSideBias[due] < float(*side);
            const bool nextBlocked = float(*next) > height;
            if (unsure | sideBlocked | nextBlocked)
            {
                if (unsure)
                    return StepOn(*this, s, start, minor0);
                return sideBlocked ? side : next;
            }
            minor = m + slope;
            height += riseMajor;
            cell = next;
            const uint32_t sum = frac + slopeFixed;
            due = sum < frac ? 1u : 0u;
            frac = sum;
            unsure = frac < 2 * margin;
        }
        m_fHeight = height;
        return SideStepsLeft(*this, s.m_iMinorStep, s.m_iMinorCount - sideSteps, cell, minor);
    }

    unsigned char m_SavedEnd = 0;

private:
    float m_fHeight;
    float m_fRiseMajor;
    float m_fRiseMinor;
};
