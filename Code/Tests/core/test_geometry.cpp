// Matrix product, quadrilateral distances, the nearest-point tracker, the vector
// writers and the small text helpers.
#include "core/Geometry.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Wraps the four corners so that they can be returned by value and kept in the case table, which a
// bare array does not allow.
struct Quad
{
    cVector2f c[4];
};

// Counter-clockwise rectangle from (x0, y0) to (x1, y1).
Quad Rect(float x0, float y0, float x1, float y1)
{
    return Quad{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}
}

TEST(GeometryTest, MatrixProductWithIdentityAndInPlace)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<float>(i + 1);
    float expected[16];
    std::copy(b, b + 16, expected);
    // The result goes into the same array as the right operand, so the product may not overwrite
    // an element it still has to read.
    MultiplyMatrix4x4(b, identity, b);
    EXPECT_TRUE(std::equal(b, b + 16, expected));
    float twice[16];
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    MultiplyMatrix4x4(twice, scale, b);
    EXPECT_EQ(twice[0], 2.0f);
    EXPECT_EQ(twice[15], 16.0f);
}

TEST(GeometryTest, QuadrilateralDistances)
{
    struct Case { Quad a, b; float distance; };
    // Distances are squared. Comparing edges alone is not enough: in the fourth case no edges
    // touch, yet the result must be 0 because one shape holds the other.
    const Case cases[] = {
        {Rect(0, 0, 1, 1), Rect(2, 0, 3, 1), 1.0f},      // one unit apart
        {Rect(0, 0, 1, 1), Rect(1, 0, 2, 1), 0.0f},      // sharing an edge
        {Rect(0, 1, 3, 2), Rect(1, 0, 2, 3), 0.0f},      // a plus: edges cross, no corner inside
        {Rect(0, 0, 4, 4), Rect(1, 1, 2, 2), 0.0f},      // one inside the other
        {Rect(0, 0, 1, 1), Rect(3, 4, 5, 6), 13.0f},     // corner to corner: 2^2 + 3^2
    };
    // Both argument orders are tried, since containment has to be noticed whichever shape is the
    // inner one.
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(QuadDistanceSquared(c.a.c, c.b.c), c.distance);
        EXPECT_FLOAT_EQ(QuadDistanceSquared(c.b.c, c.a.c), c.distance);
    }
    const Quad q = Rect(0, 0, 2, 2);
    EXPECT_TRUE(QuadContainsPoint(q.c, cVector2f(0, 0)));   // a corner counts
    EXPECT_TRUE(QuadContainsPoint(q.c, cVector2f(1, 1)));
    EXPECT_FALSE(QuadContainsPoint(q.c, cVector2f(3, 1)));
}

TEST(GeometryTest, NearestPointTrackerKeepsTheFirstOfEqualDistances)
{
    NearestPointTracker t;
    t.Init(10, 10);
    EXPECT_EQ(t.m_iBestId, -1);
    // 3^2 + 4^2 and 5^2 are both 25. Only a strictly smaller distance replaces the best point, so
    // the order of the calls decides a tie.
    t.ConsiderXY(1, 13, 14);   // 25
    t.Consider(2, cTilePoint{15, 10});   // 25 again: the first stays
    EXPECT_EQ(t.m_iBestId, 1);
    t.ConsiderXY(3, 11, 10);
    EXPECT_EQ(t.m_iBestId, 3);
    EXPECT_EQ(t.m_iBestDistSq, 1);
    t.Reset();
    EXPECT_EQ(t.m_iOriginX, -1);
}

TEST(GeometryTest, VectorWritersAndTextHelpers)
{
    std::ostringstream out;
    const float v[3] = {1.0f, 2.5f, -3.0f};
    WriteVector3(out, v);
    EXPECT_EQ(out.str(), "< 1.00, 2.50, -3.00 >");
    std::ostringstream q;
    const float quat[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    WriteQuaternion(q, quat);
    // The fourth component is written first, and without the two fixed decimals of the vector
    // form.
    EXPECT_EQ(q.str(), "< 1, 0.25, 0.5, 0.75 >");
    EXPECT_STREQ(LookupNameOrUnknown(0), "D3D_OK");
    EXPECT_STREQ(LookupNameOrUnknown(-2005530516), "(unknown)");
    EXPECT_STREQ(ToNarrowStatic(u"abc"), "abc");
    const std::u16string longText(3000, u'x');
    // 3000 characters are cut to 1023, leaving the last place of a 1024-byte buffer for the
    // terminator.
    EXPECT_EQ(std::string(ToNarrowStatic(longText.c_str())).size(), 1023u);
}
