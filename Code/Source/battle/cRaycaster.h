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
        cRaySpan& s = v.m_Span;
        s.Setup(from.x, from.y, to.x, to.y, stride);
        T* cell = grid + s.m_iStartOffset;
        v.m_pEndCell = grid + s.m_iEndOffset;
        if (v.Begin(s.m_Delta, cell, s.m_fMajorFraction) || cell == v.m_pEndCell)
            return cell;
        float minor = s.m_fMinorFraction + s.m_fMajorFraction * s.m_fSlope;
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
        // The minor steps still due after the last major one (the end cell
        // lies beside it).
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

    unsigned char m_SavedEnd = 0;

private:
    float m_fHeight;
    float m_fRiseMajor;
    float m_fRiseMinor;
};
