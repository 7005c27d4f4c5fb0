// River curves: evaluation, distance to the river and to its curve, the editing
// operations that keep joints smooth, and the stored record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ByteStream.h"
#include "terrain/ter_River.h"

namespace
{
// A straight river along +x from (0, 0) to (300, 0): one segment with evenly spaced handles.
cRiver StraightRiver()
{
    cRiver r;
    // The first segment takes a start and a step, and its points lie at 0, 1, 2 and 3 steps: x =
    // 0, 100, 200, 300.
    r.AppendSegment({0, 0}, {100, 0});
    return r;
}

// Zero when the two vectors are parallel, whether they point the same way or opposite ways; the
// joint test needs a dot product to tell these apart.
float Cross(const sRiverPoint& a, const sRiverPoint& b) { return a.x * b.y - a.y * b.x; }
sRiverPoint Sub(const sRiverPoint& a, const sRiverPoint& b) { return {a.x - b.x, a.y - b.y}; }
float Len(const sRiverPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
}  // namespace

TEST(RiverCurve, InitDefaultsAndEmptyRiverDistances)
{
    cRiver r;
    EXPECT_FLOAT_EQ(r.m_fTextureScale, 0.03125f);
    EXPECT_FLOAT_EQ(r.m_fWidth, 30.0f);
    EXPECT_FLOAT_EQ(r.m_fSpeed, 1.0f);
    EXPECT_EQ(r.GetSegmentCount(), 0);
    EXPECT_EQ(r.GetSegment(0), nullptr);
    // Starting at 7 proves that the call writes both results even when it returns false.
    float s = 7, a = 7;
    EXPECT_FALSE(r.DistanceToRiver({5, 5}, 0.01f, s, a));
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(r.DistanceToCurve({5, 5}, 0.01f), 0.0f);
    EXPECT_EQ(r.RemoveLastSegment(), nullptr);
}

TEST(RiverCurve, EvaluateAndTangentOfAStraightSegment)
{
    cRiver r = StraightRiver();
    const cRiverSegment* s = r.GetSegment(0);
    ASSERT_NE(s, nullptr);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(s->Evaluate(t).x, 300.0f * t, 1e-3f);
        EXPECT_NEAR(s->Evaluate(t).y, 0.0f, 1e-5f);
        // Evenly spaced handles: constant speed of 3 x 100.
        EXPECT_NEAR(s->EvaluateTangent(t).x, 300.0f, 1e-3f);
    }
    EXPECT_NEAR(r.GetSegment(0)->GetLength(0.01f), 300.0f, 0.01f);
    EXPECT_NEAR(r.LengthThroughSegment(0, 0.01f), 300.0f, 0.01f);
    // An index past the last segment or below zero gives a length of 0 instead of reading outside
    // the list.
    EXPECT_EQ(r.LengthThroughSegment(1, 0.01f), 0.0f);
    EXPECT_EQ(r.LengthThroughSegment(-1, 0.01f), 0.0f);
}

TEST(RiverCurve, DistanceToRiverTable)
{
    struct Case
    {
        sRiverPoint q;
        bool inside;
        float signedDistance;
        float along;
    };
    // Flow along +x; the left bank (+) is where x * T.y - y * T.x > 0, i.e. y < 0.
    const Case cases[] = {
        {{150, -20}, true, 20.0f, 150.0f},
        {{150, 20}, true, -20.0f, 150.0f},
        {{150, 0}, true, 0.0f, 150.0f},       // on the line: sign is minus, value 0
        {{340, -30}, false, 30.0f, 340.0f},   // beyond the end: length plus the overshoot
        {{-25, 10}, false, -10.0f, -25.0f},   // before the start
        {{0, 0}, true, 0.0f, 0.0f},           // the start itself
        {{300, 0}, true, 0.0f, 300.0f},       // the end itself
    };
    // The river keeps its default width of 30, and points 20 away count as inside, so the limit on
    // each side is more than half the width.
    cRiver r = StraightRiver();
    for (const Case& c : cases)
    {
        float s = 0, a = 0;
        EXPECT_EQ(r.DistanceToRiver(c.q, 0.01f, s, a), c.inside) << c.q.x << "," << c.q.y;
        // Size and sign are compared apart, because on the centre line a tiny rounding error could
        // give either sign.
        EXPECT_NEAR(std::fabs(s), std::fabs(c.signedDistance), 0.2f) << c.q.x << "," << c.q.y;
        if (c.signedDistance != 0.0f)
        {
            EXPECT_EQ(s > 0, c.signedDistance > 0) << c.q.x << "," << c.q.y;
        }
        EXPECT_NEAR(a, c.along, 0.6f) << c.q.x << "," << c.q.y;
        // The parameter search ends at steps of 0.004, about 1.2 units of this river.
        if (c.inside)
        {
            EXPECT_NEAR(r.DistanceToCurve(c.q, 0.01f), std::fabs(c.signedDistance), 1.3f);
        }
    }
    // Beyond the end the curve distance is to the end point.
    EXPECT_NEAR(r.DistanceToCurve({340, -30}, 0.01f), 50.0f, 1.3f);
}

TEST(RiverCurve, DistanceAcrossAJointUsesTheNearerSegment)
{
    cRiver r;
    r.AppendSegment({0, 0}, {100, 0});
    r.AppendSegment({600, 0}, {100, 0});  // P0 300, P1 400, P2 500, P3 600: straight on
    ASSERT_EQ(r.GetSegmentCount(), 2);
    float s = 0, a = 0;
    EXPECT_TRUE(r.DistanceToRiver({310, -15}, 0.01f, s, a));
    EXPECT_NEAR(s, 15.0f, 0.2f);
    // The distance along the river runs on over the joint: 300 for the whole first segment plus 10
    // in the second.
    EXPECT_NEAR(a, 310.0f, 0.7f);
    EXPECT_TRUE(r.DistanceToRiver({290, -15}, 0.01f, s, a));
    EXPECT_NEAR(a, 290.0f, 0.7f);
    // The point is 40 from the joint, farther than the width of 30, and the distance still comes
    // back: the width does not limit DistanceToCurve.
    EXPECT_NEAR(r.DistanceToCurve({300, 40}, 0.01f), 40.0f, 0.2f);
}

TEST(RiverCurve, AppendBuildsSmoothJointsAndStopsAtSixtyFour)
{
    cRiver r;
    cRiverSegment* first = r.AppendSegment({10, 20}, {5, 1});
    ASSERT_NE(first, nullptr);
    // Start plus three steps: 10 + 3 x 5 = 25, and 20 + 3 x 1 = 23 for y.
    EXPECT_FLOAT_EQ(first->CopyControlPoint(3).x, 25.0f);
    EXPECT_FLOAT_EQ(first->CopyControlPoint(3).y, 23.0f);
    // From the second segment on, the arguments mean the end point and the step into it. The start
    // comes from the previous end, and P2 is the end minus the step, 100 - 10 = 90.
    cRiverSegment* second = r.AppendSegment({100, 50}, {10, 0});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetIndex(), 1);
    EXPECT_FLOAT_EQ(second->CopyControlPoint(0).x, 25.0f);
    EXPECT_FLOAT_EQ(second->CopyControlPoint(1).x, 30.0f);  // P0 + (prev P3 - prev P2)
    EXPECT_FLOAT_EQ(second->CopyControlPoint(1).y, 24.0f);
    EXPECT_FLOAT_EQ(second->CopyControlPoint(2).x, 90.0f);
    EXPECT_FLOAT_EQ(second->CopyControlPoint(3).y, 50.0f);

    while (r.GetSegmentCount() < cRiver::kMaxSegments)
        ASSERT_NE(r.AppendSegment({float(r.GetSegmentCount()) * 50, 0}, {1, 0}), nullptr);
    // Kept to show that the refused 65th append leaves the last segment as it was.
    const sRiverPoint lastEnd = r.GetSegment(63)->CopyControlPoint(3);
    EXPECT_EQ(r.AppendSegment({1, 1}, {1, 1}), nullptr);
    EXPECT_EQ(r.GetSegmentCount(), 64);
    EXPECT_EQ(r.GetSegment(63)->CopyControlPoint(3).x, lastEnd.x);

    // The return value is the segment that is last after the removal, not the one removed; an
    // empty river gives null.
    EXPECT_EQ(r.RemoveLastSegment(), r.GetSegment(62));
    EXPECT_EQ(r.GetSegmentCount(), 63);
}

TEST(RiverCurve, MovingPointsKeepsJointsSmooth)
{
    cRiver r;
    r.AppendSegment({0, 0}, {100, 0});
    r.AppendSegment({600, 100}, {100, 0});
    r.AppendSegment({900, 0}, {100, 0});
    cRiverSegment* mid = r.GetSegment(1);
    cRiverSegment* next = r.GetSegment(2);
    cRiverSegment* prev = r.GetSegment(0);

    // The end point of a middle segment: next start and both handles at the joint move alike.
    const sRiverPoint p2 = mid->CopyControlPoint(2), n1 = next->CopyControlPoint(1);
    // The end moves from (600, 100) to (620, 130), so the start of the next segment and the
    // handles on both sides must shift by (20, 30). This keeps the direction of the curve through
    // the joint.
    r.MoveControlPoint(mid, 3, {620, 130});
    EXPECT_FLOAT_EQ(next->CopyControlPoint(0).x, 620.0f);
    EXPECT_FLOAT_EQ(next->CopyControlPoint(0).y, 130.0f);
    EXPECT_FLOAT_EQ(mid->CopyControlPoint(2).x, p2.x + 20);
    EXPECT_FLOAT_EQ(mid->CopyControlPoint(2).y, p2.y + 30);
    EXPECT_FLOAT_EQ(next->CopyControlPoint(1).x, n1.x + 20);
    EXPECT_FLOAT_EQ(next->CopyControlPoint(1).y, n1.y + 30);

    // A handle: the handle across the joint turns opposite and keeps its length.
    const float keep = Len(Sub(prev->CopyControlPoint(2), prev->CopyControlPoint(3)));
    r.MoveControlPoint(mid, 1, {350, 80});
    const sRiverPoint joint = mid->CopyControlPoint(0);
    const sRiverPoint out = Sub(mid->CopyControlPoint(1), joint);
    const sRiverPoint in = Sub(prev->CopyControlPoint(2), joint);
    EXPECT_NEAR(Len(in), keep, 1e-3f);
    // The zero cross product puts both handles on one line through the joint, and the negative dot
    // product below puts them on opposite sides. With the moved handle at (50, 80) from the joint,
    // the other one points along (-50, -80).
    EXPECT_NEAR(Cross(out, in), 0.0f, 1e-2f);
    EXPECT_LT(out.x * in.x + out.y * in.y, 0.0f);

    // A handle moved onto its end point puts the other handle on the joint too.
    r.MoveControlPoint(mid, 2, mid->CopyControlPoint(3));
    EXPECT_FLOAT_EQ(next->CopyControlPoint(1).x, next->CopyControlPoint(0).x);
    EXPECT_FLOAT_EQ(next->CopyControlPoint(1).y, next->CopyControlPoint(0).y);
    // A length kept from before the points moved would no longer fit the curve.
    EXPECT_FALSE(mid->IsLengthValid());
}

TEST(RiverCurve, ControlPointPicksBreakTiesOppositeWays)
{
    cRiver r;
    r.AppendSegment({0, 0}, {10, 0});   // points at 0, 10, 20, 30
    r.AppendSegment({60, 0}, {10, 0});  // 30, 40, 50, 60: the joint 30 stands twice
    cRiverSegment* s = nullptr;
    int32_t k = -1;
    // The end of segment 0 and the start of segment 1 are both 1 away from the query.
    // FindNearestControlPoint keeps the first one found, while FindControlPointNear gives the
    // later one.
    ASSERT_TRUE(r.FindNearestControlPoint({31, 0}, s, k));
    EXPECT_EQ(s, r.GetSegment(0));
    EXPECT_EQ(k, 3);
    ASSERT_TRUE(r.FindControlPointNear({31, 0}, 5.0f, s, k));
    EXPECT_EQ(s, r.GetSegment(1));
    EXPECT_EQ(k, 0);
    // The closest points, at x = 30 and x = 40, are both about 10.3 away, beyond the limit of 5.
    EXPECT_FALSE(r.FindControlPointNear({35, 9}, 5.0f, s, k));
}

TEST(RiverCurve, RecordRoundTripAndVersions)
{
    cRiver r;
    r.m_fTextureScale = 0.5f;
    r.m_fWidth = 12.0f;
    r.m_fSpeed = 2.0f;
    r.AppendSegment({1, 2}, {3, 4});
    r.AppendSegment({50, 60}, {7, 8});
    cByteWriter w;
    r.Save(w);
    // The header is 20 bytes: the version, three floats and the segment count. Each segment adds
    // four points of two floats, 32 bytes.
    ASSERT_EQ(w.Size(), 20u + 2u * 32u);
    EXPECT_EQ(GetLE32(w.Data()), 1u);

    // Save writes version 1, but Load must take 5 as well and read the same layout, unlike the
    // deep water record, which refuses a version it does not know.
    for (uint32_t version : {1u, 5u})
    {
        std::vector<uint8_t> bytes = w.Buffer();
        PutLE32(bytes.data(), version);
        cByteReader in(bytes.data(), bytes.size());
        cRiver back;
        ASSERT_TRUE(back.Load(in)) << version;
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(back.m_fWidth, 12.0f);
        EXPECT_EQ(back.m_fSpeed, 2.0f);
        EXPECT_EQ(back.m_fTextureScale, 0.5f);
        ASSERT_EQ(back.GetSegmentCount(), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(back.GetSegment(i)->GetIndex(), i);
            // The length is not part of the record, so a loaded segment has none until it is
            // worked out.
            EXPECT_FALSE(back.GetSegment(i)->IsLengthValid());
            for (int32_t k = 0; k < 4; ++k)
            {
                // Points are compared exactly, since storing floats as they are loses nothing.
                EXPECT_EQ(back.GetSegment(i)->CopyControlPoint(k).x, r.GetSegment(i)->CopyControlPoint(k).x);
                EXPECT_EQ(back.GetSegment(i)->CopyControlPoint(k).y, r.GetSegment(i)->CopyControlPoint(k).y);
            }
        }
    }
}

TEST(RiverCurve, BadRecordsFailAndLeaveAnEmptyRiver)
{
    cRiver r;
    r.AppendSegment({1, 2}, {3, 4});
    cByteWriter w;
    r.Save(w);
    std::vector<uint8_t> tooMany = w.Buffer();
    // Offset 16 holds the segment count, and 65 is one more than a river can have.
    PutLE32(tooMany.data() + 16, 65);
    std::vector<uint8_t> cut = w.Buffer();
    cut.resize(cut.size() - 1);
    // Ten bytes end in the middle of the second float, so the header itself cannot be read.
    std::vector<uint8_t> header(w.Buffer().begin(), w.Buffer().begin() + 10);
    for (const std::vector<uint8_t>* bytes : {&tooMany, &cut, &header})
    {
        cByteReader in(bytes->data(), bytes->size());
        cRiver back;
        // The river already has a segment before the load, so the count of 0 below shows that a
        // failed load also drops the old contents.
        back.AppendSegment({9, 9}, {1, 1});
        EXPECT_FALSE(back.Load(in));
        EXPECT_EQ(back.GetSegmentCount(), 0);
    }
}
