// Small shared helpers: 4x4 matrix product, convex quadrilaterals in the map
// plane, the nearest of several points, vector writers, result-code names and a
// wide-to-8-bit conversion.
#pragma once

#include "core/cPtrList.h"
#include "core/cVector2f.h"

#include <cstdint>
#include <ostream>

// destination = A x B (16 floats each, row after row); destination may be A or B.
void MultiplyMatrix4x4(float* pDest, const float* pA, const float* pB);

// A quadrilateral is four corners; edge j runs from corner j-1 to corner j. The
// inside is where (b.y - a.y)(p.x - a.x) - (b.x - a.x)(p.y - a.y) <= 0 for every edge.
bool QuadContainsPoint(const cVector2f pQuad[4], const cVector2f& point);
// For each corner of R the mask of Q's edges on whose inner side it lies; the
// smallest squared distance from a corner of R to an edge of Q, 0 as soon as a
// corner of R lies inside Q.
float QuadCornerDistances(const cVector2f pQ[4], uint32_t pMasks[4], const cVector2f pR[4]);
// The squared distance between two quadrilaterals; 0 when they overlap.
float QuadDistanceSquared(const cVector2f pA[4], const cVector2f pB[4]);

// Keeps the nearest of the points offered to an origin (squared distance, ties
// keep the earlier point). -1 in every field until a point is offered.
struct NearestPointTracker
{
    int32_t m_iBestId = -1;
    int32_t m_iOriginX = -1;
    int32_t m_iOriginY = -1;
    int32_t m_iBestX = -1;
    int32_t m_iBestY = -1;
    int32_t m_iBestDistSq = -1;

    void Init(int32_t iOriginX, int32_t iOriginY);
    void Reset();
    void Consider(int32_t iId, const cTilePoint& point) { ConsiderXY(iId, point.x, point.y); }
    void ConsiderXY(int32_t iId, int32_t x, int32_t y);
};

// "< x, y, z >" in fixed notation with two decimals.
std::ostream& WriteVector3(std::ostream& out, const float pVector[3]);
// "< w, x, y, z >" of a quaternion stored x, y, z, w, with a precision of two.
std::ostream& WriteQuaternion(std::ostream& out, const float pQuaternion[4]);

// The name of a Direct3D result code, or "(unknown)".
const char* LookupNameOrUnknown(int32_t iCode);

// The text as 8-bit text in one static buffer of 1024 bytes (cut to 1023 and
// terminated); the next call overwrites it.
const char* ToNarrowStatic(const char16_t* pText);
