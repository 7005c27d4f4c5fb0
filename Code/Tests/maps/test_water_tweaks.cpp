// The water tuning table: defaults, keys without regard to case, unknown rows, the
// vector cells, and a second read over the first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terrain/ter_WaterTweakValues.h"

namespace
{
void Read(cWaterTweakValues& t, const std::string& text)
{
    ASSERT_TRUE(t.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void ExpectVector(const sWaterVector4& v, float a, float b, float c, float d)
{
    EXPECT_FLOAT_EQ(v.v[0], a);
    EXPECT_FLOAT_EQ(v.v[1], b);
    EXPECT_FLOAT_EQ(v.v[2], c);
    EXPECT_FLOAT_EQ(v.v[3], d);
}
}  // namespace

TEST(WaterTweakValues, DefaultsAndOneVectorRow)
{
    cWaterTweakValues t;
    EXPECT_FLOAT_EQ(t.m_fMaxWaterDepthForAlpha, 9.0f);
    EXPECT_FLOAT_EQ(t.m_fGlobalAltOffset, 2.0f);
    EXPECT_EQ(t.m_iMaxTileDist, 2);
    ExpectVector(t.m_c1p, 0.03f, 0.1f, 0.12f, 1.0f);
    ExpectVector(t.m_c15, 2.5f, 0.0f, -7.0f, -8.0f);

    Read(t, "c11\t(1,2,3,4)\r\n");
    ExpectVector(t.m_c11, 1, 2, 3, 4);
    ExpectVector(t.m_c12, 0, 0.2f, 0, 0);
    ExpectVector(t.m_c14, 0, -1.5f, 7, -1);
    EXPECT_FLOAT_EQ(t.m_fMaxWaterDepthForAlpha, 9.0f);
    EXPECT_EQ(t.m_iMaxTileDist, 2);
}

TEST(WaterTweakValues, KeysCaseUnknownRowsAndLastCellWins)
{
    cWaterTweakValues t;
    Read(t,
         "maxtiledist\t5.9\r\n"
         "GLOBALALTOFFSET\t1\t3.5\r\n"
         "c10\t(9,9,9,9)\r\n"
         "c1P\t(0.1, 0.2, 0.3, 1.0)\r\n"
         "NotAKey\t7\r\n"
         "; MaxWaterDepthForAlpha\t1\r\n");
    EXPECT_EQ(t.m_iMaxTileDist, 5);
    EXPECT_FLOAT_EQ(t.m_fGlobalAltOffset, 3.5f);
    ExpectVector(t.m_c1p, 0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_FLOAT_EQ(t.m_fMaxWaterDepthForAlpha, 9.0f);
    EXPECT_EQ(cWaterTweakValues::s_iKeyIndex, -1);  // the unknown key ended the read
    ExpectVector(t.m_c11, 0.4f, 0.5f, 0.025f, 0.025f);

    // A second read keeps what it does not name.
    Read(t, "MinWaterDepthForAlpha\t0.5\r\nMaxTileDist\t1e30\r\n");
    EXPECT_FLOAT_EQ(t.m_fMinWaterDepthForAlpha, 0.5f);
    EXPECT_FLOAT_EQ(t.m_fGlobalAltOffset, 3.5f);
    EXPECT_EQ(t.m_iMaxTileDist, INT32_MAX);  // clamped instead of overflowing
}

TEST(WaterTweakValues, ParseVector4Cells)
{
    ExpectVector(ParseVector4("(0.1, 0.2, 0.3, 1.0)"), 0.1f, 0.2f, 0.3f, 1.0f);
    ExpectVector(ParseVector4("v(1,-2,3e1,4)"), 1, -2, 30, 4);
    ExpectVector(ParseVector4(""), 0, 0, 0, 0);
}
