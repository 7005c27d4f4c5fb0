/*
 * Exercises a 32-bit fixed-point number with 16 fraction bits, so raw 0x10000 stands for 1.0,
 * together with the vectors that use it. Angles share the format and count in turns, which makes
 * 0x4000 a quarter turn. The plain tests need no preparation, while those that take a sine, a
 * cosine or a vector's angle run in a fixture that first fills the global lookup tables. Results
 * are mostly compared as raw integers, since a float comparison would hide the rounding direction
 * and the wrap at 32 bits.
 */
#include "core/cFixed.h"
#include "core/cVector2f.h"
#include "core/cVector3f.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

cFixed Raw(int32_t raw) { return cFixed::FromRaw(raw); }

// GoogleTest runs the suite setup once, before the first test of this fixture. A test that reads a
// table, directly or through Sin, Cos, Angle or Rotate, has to be a TEST_F here, because the plain
// Fixed suite builds none.
class FixedTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        BuildTrigTables();
        BuildAtanTable();
    }
};

TEST(Fixed, ConstructionAndConversion)
{
    // The two parts are simply added: -0x10000 + 0x8000 = -0x8000, and below 0x20000 - 0x4000 =
    // 0x1C000.
    EXPECT_EQ(cFixed::FromParts(-1, 0x8000).raw, -0x8000); // -0.5, not -1.5
    EXPECT_EQ(cFixed::FromParts(2, -0x4000).raw, 0x1C000); // the fraction is not masked
    EXPECT_EQ(cFixed::FromInt(-3).raw, -0x30000);
    cFixed f;
    EXPECT_EQ(f.AssignInt(7).raw, 0x70000);
    EXPECT_EQ(cFixed().Copy(Raw(123)).raw, 123);
    EXPECT_EQ(cFixed().Assign(Raw(-9)).raw, -9);
    EXPECT_FLOAT_EQ(Raw(-0x18000).ToFloat(), -1.5f);

    // 40000 * 65536 is 0x9C400000, which no longer fits a positive int32_t and so comes out
    // negative.
    struct { float in; int32_t raw; } floats[] = {
        {1.0f, 0x10000}, {-0.5f, -0x8000}, {1.99999f, 0x1FFFF},   // truncated toward zero
        {-1.99999f, -0x1FFFF}, {40000.0f, static_cast<int32_t>(0x9C400000u)}, // low 32 bits
        {1e30f, 0},                                                 // beyond 64 bits
    };
    for (const auto& c : floats) {
        EXPECT_EQ(FloatToFixedRaw(c.in), c.raw) << c.in;
        EXPECT_EQ(cFixed::FromFloat(c.in).raw, c.raw) << c.in;
    }
}

TEST(Fixed, Arithmetic)
{
    // Products round toward minus infinity, quotients toward zero.
    EXPECT_EQ(Raw(-1).Mul(Raw(0x10000)).raw, -1);
    // The full product is 1, negated, and shifting it right by 16 keeps -1; a division would have
    // given 0.
    EXPECT_EQ(Raw(-1).Mul(Raw(1)).raw, -1);
    EXPECT_EQ(Raw(-1).Div(cFixed::FromInt(2)).raw, 0);
    EXPECT_EQ(cFixed::FromInt(3).Mul(cFixed::FromParts(0, 0x8000)).raw, 0x18000);
    EXPECT_EQ(cFixed::FromInt(1).Div(cFixed::FromInt(3)).raw, 0x5555);
    EXPECT_EQ(cFixed::FromInt(-7).Div(cFixed::FromInt(2)).raw, -0x38000);
    // Results beyond +-32768 keep their low 32 bits.
    EXPECT_EQ(cFixed::FromInt(256).Mul(cFixed::FromInt(256)).raw, 0);
    // 0x10000 shifted up by 16 and divided by 1 is 2^32, whose low 32 bits are 0.
    EXPECT_EQ(cFixed::FromInt(1).Div(Raw(1)).raw, 0);

    // Each call changes a and the next one builds on it: 5, 10, 2.5, 3.5, -0.5, 1.5, -0.75.
    cFixed a = cFixed::FromInt(5);
    EXPECT_EQ(a.MulAssign(cFixed::FromInt(2)).raw, 0xA0000);
    EXPECT_EQ(a.DivAssign(cFixed::FromInt(4)).raw, 0x28000);
    EXPECT_EQ(a.AddInt(1).raw, 0x38000);
    EXPECT_EQ(a.SubInt(4).raw, -0x8000);
    EXPECT_EQ(a.MulInt(-3).raw, 0x18000);
    EXPECT_EQ(a.DivInt(-2).raw, -0xC000);
    EXPECT_EQ(Raw(-7).OverInt(2).raw, -3);
    EXPECT_EQ(Raw(-7).TimesInt(3).raw, -21);
    // The true quotient, 2^31, does not fit; it has to wrap back to INT32_MIN and must not trap in
    // the processor's divide.
    EXPECT_EQ(Raw(INT32_MIN).OverInt(-1).raw, INT32_MIN);

    EXPECT_EQ(Raw(-5).Abs().raw, 5);
    EXPECT_EQ(Raw(INT32_MIN).Abs().raw, INT32_MIN);
    EXPECT_EQ(Raw(5).Negate().raw, -5);
    EXPECT_EQ((Raw(3) + Raw(-5)).raw, -2);
    EXPECT_EQ((-Raw(3)).raw, -3);
    EXPECT_LT(Raw(-1), Raw(0));
}

TEST(Fixed, AngleConstants)
{
    const struct { cFixed value; int32_t raw; } constants[] = {
        {kFixedFullTurn, 0x10000},        {kFixedHalfTurn, 0x8000},
        {kFixedQuarterTurn, 0x4000},      {kFixedThreeQuarterTurn, 0xC000},
        {kFixedEighthTurn, 0x2000},       {kFixedThreeEighthTurn, 0x6000},
        {kFixedFiveEighthTurn, 0xA000},   {kFixedSevenEighthTurn, 0xE000},
        {kFixedSixteenthTurn, 0x1000},
    };
    for (const auto& c : constants)
        EXPECT_EQ(c.value.raw, c.raw);

    // Index 0 is a quarter turn and each further index goes back an eighth, so index 3 passes
    // below 0 to 0xE000. An index outside 0 to 7 gives 0.
    const int32_t directions[] = {0x4000, 0x2000, 0, 0xE000, 0xC000, 0xA000, 0x8000, 0x6000};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetAngleConstant(i).raw, directions[i]) << i;
    EXPECT_EQ(GetAngleConstant(8).raw, 0);
    EXPECT_EQ(GetAngleConstant(-1).raw, 0);
}

TEST(Fixed, WrapAngle)
{
    // The signed form lies above -0x8000 and up to 0x8000 inclusive: 0x8001 - 0x10000 = -0x7FFF.
    const struct { int32_t in, wrapped, signedWrap; } cases[] = {
        {-0x10000, 0x10000, 0},     // a negative whole turn wraps to a full turn, not 0
        {-0x4000, 0xC000, -0x4000},
        {0x14000, 0x4000, 0x4000},
        {0xC000, 0xC000, -0x4000},
        {0x8000, 0x8000, 0x8000},    // exactly half a turn stays
        {0x8001, 0x8001, -0x7FFF},
        {0, 0, 0},
        {-0x30001, 0xFFFF, -1},
        {INT32_MIN, 0x10000, 0},
    };
    for (const auto& c : cases) {
        cFixed a = Raw(c.in);
        a.WrapAngle();
        EXPECT_EQ(a.raw, c.wrapped) << c.in;
        EXPECT_EQ(Raw(c.in).WrapAngleSigned().raw, c.signedWrap) << c.in;
    }
}

TEST(Fixed, SnapAngle)
{
    // An angle halfway between two directions goes to the upper one, so 0x1000 gives 0x2000 and
    // -0x1000 gives 0. With 12 directions a step is 5461.33; the third is 16384, not 3 * 5461 =
    // 16383, so the step itself must not be rounded first.
    const struct { int32_t in, n, out; } cases[] = {
        {0x0FFF, 8, 0},       {0x1000, 8, 0x2000},  {0xF000, 8, 0}, // the last direction wraps to 0
        {0x3000, 8, 0x4000},  {-0x1000, 8, 0},      {-0x1001, 8, 0xE000},
        {0x1555, 12, 5461},   {0x2AAA, 12, 10922},  {0x4000, 12, 16384},
        {0x10000, 8, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Raw(c.in).SnapAngle(c.n).raw, c.out) << c.in << " " << c.n;
}

TEST_F(FixedTables, TableEntries)
{
    EXPECT_EQ(g_fixedTrigTablesBuilt, 1);
    // The index is the raw angle and 16384 stands for 1.0. Entries round down: 1.57 at index 1
    // becomes 1, and -1.57 at 65535 becomes -2.
    const struct { int index; int16_t sine; } sines[] = {
        {0, 0}, {1, 1}, {100, 157}, {16384, 16384}, {32768, 0}, {49152, -16384}, {65535, -2},
    };
    for (const auto& c : sines)
        EXPECT_EQ(g_fixedSinTable[c.index], c.sine) << c.index;
    const struct { int index; int16_t cosine; } cosines[] = {
        {0, 16384}, {100, 16383}, {32768, -16384},
    };
    for (const auto& c : cosines)
        EXPECT_EQ(g_fixedCosTable[c.index], c.cosine) << c.index;
    EXPECT_EQ(g_fixedAtanTable[0], 0);
    EXPECT_EQ(g_fixedAtanTable[1], 10);
    // 4840 belongs to the ratio 512/1023; exactly one half would give 4836.
    EXPECT_EQ(g_fixedAtanTable[512], 4840);
    EXPECT_EQ(g_fixedAtanTable[1023], 8191);
    for (int i = 1; i < kFixedAtanTableSize; ++i)
        ASSERT_GE(g_fixedAtanTable[i], g_fixedAtanTable[i - 1]) << i;
}

TEST_F(FixedTables, SinAndCos)
{
    EXPECT_EQ(Raw(0x4000).Sin().raw, 0x10000);
    EXPECT_EQ(Raw(-0x4000).Sin().raw, -0x10000);
    EXPECT_EQ(Raw(0x8000).Cos().raw, -0x10000);
    EXPECT_EQ(Raw(0).Cos().raw, 0x10000);
    EXPECT_EQ(Raw(-0x10000).Cos().raw, 0x10000); // wraps to a full turn, reads entry 0
    // Table entries have 14 fraction bits, hence the factor 4 to reach 16. The angle 0x12000 wraps
    // to index 0x2000.
    EXPECT_EQ(Raw(0x12000).Sin().raw, g_fixedSinTable[0x2000] * 4);
    EXPECT_EQ(Raw(-0x2000).Cos().raw, g_fixedCosTable[0xE000] * 4);
}

TEST_F(FixedTables, VectorAngle)
{
    // Where y is longer than x the angle is counted from the quarter turn, so (1, 2) gives 0x4000
    // minus the entry for one half. A tiny negative y must give 0 and not a full turn, and the
    // zero vector gives 0 as well.
    const struct { float x, y; int32_t angle; } cases[] = {
        {1, 0, 0},           {0, 1, 0x4000},      {-1, 0, 0x8000},   {0, -1, 0xC000},
        {1, -0.00001f, 0},   {0, 0, 0},
        // The diagonals read the last table entry, 8191, one short of an eighth turn.
        {1, 1, 0x1FFF},      {-1, 1, 0x6001},     {-2, -2, 0x9FFF},  {3, -3, 0xE001},
        {1, 2, 0x4000 - g_fixedAtanTable[512]},
        {-1, 2, 0x4000 + g_fixedAtanTable[512]},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cVector2f(c.x, c.y).Angle().raw, c.angle) << c.x << "," << c.y;
}

TEST_F(FixedTables, VectorRotate)
{
    cVector2f v(2.0f, 1.0f);
    // Positive angles turn from the x axis toward the y axis: (2, 1) becomes (-1, 2).
    v.Rotate(kFixedQuarterTurn);
    EXPECT_FLOAT_EQ(v.x, -1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    v.Rotate(kFixedHalfTurn);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, -2.0f);

    // Rotating by an angle moves the vector's direction by that angle.
    cVector2f w(1.0f, 0.0f);
    w.Rotate(kFixedSixteenthTurn);
    // Neighbouring arctangent entries lie up to about 10 raw units apart, so the direction can
    // only be checked within a tolerance.
    EXPECT_NEAR(w.Angle().raw, 0x1000, 16);
    EXPECT_NEAR(w.x * w.x + w.y * w.y, 1.0f, 1e-3f);
}

TEST(Vector3f, SetAndCopy)
{
    cVector3f a(1, 2, 3), b;
    b.Copy(a);
    EXPECT_EQ(b.z, 3.0f);
    // Changing b afterwards must leave a as it was.
    b.Set(4, 5, 6);
    EXPECT_EQ(b.x, 4.0f);
    EXPECT_EQ(a.x, 1.0f);
}

} // namespace
