// River curves: a river is a chain of up to 64 cubic Bezier segments in the map's
// plane (x = column x tile width, y = row x tile depth), with a width (centre line
// to each bank), a flow speed and a texture scale.
//
// Stored form (little-endian): version (1 written), texture scale, width, speed,
// segment count, then count x 4 control points (x, y floats). Any version reads like
// version 1; a count above 64 or a record cut short fails the read.
#pragma once

#include <cstdint>

class cByteReader;
class cByteWriter;

struct sRiverPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

class cRiverSegment
{
public:
    // Points, index and cached length 0; the length is not valid.
    void Clear();

    sRiverPoint* GetControlPoint(int32_t i) { return &m_aPoints[i & 3]; }
    const sRiverPoint* GetControlPoint(int32_t i) const { return &m_aPoints[i & 3]; }
    sRiverPoint CopyControlPoint(int32_t i) const { return m_aPoints[i & 3]; }
    // Sets point i; the cached length is no longer valid.
    void SetControlPoint(int32_t i, const sRiverPoint& p);

    sRiverPoint Evaluate(float t) const;
    sRiverPoint EvaluateTangent(float t) const;
    // Interval search for the parameter nearest to q: ten samples per pass, the
    // interval shrinking around the best one until its step is at most tolerance.
    // Returns the squared distance; t receives the parameter.
    float FindClosestParameter(const sRiverPoint& q, float tolerance, float& t) const;
    // Sum of chords of the given step from 0 to t.
    float ArcLength(float t, float step) const;
    // The whole length, cached on the first call (its step wins).
    float GetLength(float step);

    int32_t GetIndex() const { return m_iIndex; }
    void SetIndex(int32_t i) { m_iIndex = i; }
    bool IsLengthValid() const { return m_bLengthValid; }
    void InvalidateLength() { m_bLengthValid = false; }

private:
    sRiverPoint m_aPoints[4];
    int32_t m_iIndex = 0;
    float m_fLength = 0.0f;
    bool m_bLengthValid = false;
};

class cRiver
{
public:
    static constexpr int32_t kMaxSegments = 64;
    static constexpr uint32_t kRecordVersion = 1;

    cRiver() { Init(); }

    // Texture scale 0.03125, width 30, speed 1, every segment cleared, none used.
    void Init();

    int32_t GetSegmentCount() const { return m_iSegmentCount; }
    cRiverSegment* GetSegment(int32_t i);
    const cRiverSegment* GetSegment(int32_t i) const;

    // A new segment towards q (the first one starts at q and runs along d);
    // null when the river is full.
    cRiverSegment* AppendSegment(const sRiverPoint& q, const sRiverPoint& d);
    // AppendSegment under the river editor's name.
    cRiverSegment* AddSegment(const sRiverPoint& q, const sRiverPoint& d) { return AppendSegment(q, d); }
    // The storage place i (0..63) whether used or not, and a place's index.
    cRiverSegment* GetSegmentSlot(int32_t i) { return &m_aSegments[i & (kMaxSegments - 1)]; }
    int32_t IndexOfSlot(const cRiverSegment* s) const { return int32_t(s - m_aSegments) & (kMaxSegments - 1); }
    // Drops the last segment; returns the new last one (null when none is left
    // or when the river was empty).
    cRiverSegment* RemoveLastSegment();
    // Moves point k of segment s to q, keeping the joints smooth.
    void MoveControlPoint(cRiverSegment* s, int32_t k, const sRiverPoint& q);
    // The nearest control point of all (the first on equal distances).
    bool FindNearestControlPoint(const sRiverPoint& q, cRiverSegment*& segment, int32_t& k);
    // The nearest control point with squared distance below radius^2 (the last on
    // equal distances).
    bool FindControlPointNear(const sRiverPoint& q, float radius, cRiverSegment*& segment, int32_t& k);
    // Length of segments 0..n (0 for n < 0 or n >= count).
    float LengthThroughSegment(int32_t n, float step);
    // True when q lies between the river's ends; signedDistance across the river
    // (positive on the left of the flow), along from the river's start.
    bool DistanceToRiver(const sRiverPoint& q, float tolerance, float& signedDistance, float& along);
    // Unsigned distance from q to the centre line (0 without segments).
    float DistanceToCurve(const sRiverPoint& q, float tolerance);

    void Save(cByteWriter& out) const;
    // False (and the river reset by Init) on a bad or cut record.
    bool Load(cByteReader& in);

    float m_fTextureScale = 0.03125f;
    float m_fWidth = 30.0f;
    float m_fSpeed = 1.0f;

private:
    // The nearest segment of q with the closest parameter, compared with the
    // neighbour segment at either end.
    cRiverSegment* ClosestSegment(const sRiverPoint& q, float tolerance, float& d2, float& t);

    cRiverSegment m_aSegments[kMaxSegments];
    int32_t m_iSegmentCount = 0;
};
