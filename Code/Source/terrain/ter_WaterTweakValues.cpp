/*
 * Holds the water tuning values, starting from built-in defaults that the rows of a text table may
 * override one by one. Reading is a small state machine: the cell in column 0 selects a key, and
 * the cells after it are converted and stored in that key's field. The selection lives in a static
 * shared by all instances, so tables must not be read in an interleaved way.
 */
#include "terrain/ter_WaterTweakValues.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/OsLayer.h"

// The order is a contract with ReadCell: indices 0 to 5 are floats, 6 is the integer and 7 to 13
// are vectors. Moving a key means changing the arrays there too.
const char* const cWaterTweakValues::kKeys[kKeyCount] = {
    "MaxWaterDepthForAlpha", "MaxWaterDepthForAlphaBL", "MinWaterDepthForAlpha", "MinWaterDepthForAlphaBL",
    "HeightRationFilterThreashhold", "GlobalAltOffset", "MaxTileDist", "c1p", "c11", "c12", "c13", "c14",
    "c15", "c20"};

int32_t cWaterTweakValues::s_iKeyIndex = -1;

sWaterVector4 ParseVector4(const char* text)
{
    sWaterVector4 out;
    if (!text)
        return out;
    // The cell is cut in a copy, at "(", three "," and ")".
    const size_t n = std::strlen(text);
    char* work = new char[n + 1];
    std::memcpy(work, text, n + 1);
    char piece[256];
    // Drops the name before the bracket; for "c(1,2,3,4)" the loop then yields 1, 2, 3 and 4. A
    // piece that isn't a number becomes 0 through atof.
    SplitAtToken(work, piece, sizeof piece, "(");
    static const char* const seps[4] = {",", ",", ",", ")"};
    for (int i = 0; i < 4; ++i)
    {
        SplitAtToken(work, piece, sizeof piece, seps[i]);
        out.v[i] = float(std::atof(piece));
    }
    delete[] work;
    return out;
}

void cWaterTweakValues::SetDefaults()
{
    m_fMaxWaterDepthForAlpha = 9.0f;
    m_fMaxWaterDepthForAlphaBL = 2.0f;
    m_fMinWaterDepthForAlpha = 0.0f;
    m_fMinWaterDepthForAlphaBL = 0.0f;
    m_fHeightRationFilterThreashhold = 0.4f;
    m_fGlobalAltOffset = 2.0f;
    m_iMaxTileDist = 2;
    m_c1p = {{0.03f, 0.1f, 0.12f, 1.0f}};
    m_c11 = {{0.4f, 0.5f, 0.025f, 0.025f}};
    m_c12 = {{0.0f, 0.2f, 0.0f, 0.0f}};
    m_c13 = {{0.2f, 0.15f, 0.4f, 0.4f}};
    m_c14 = {{0.0f, -1.5f, 7.0f, -1.0f}};
    m_c15 = {{2.5f, 0.0f, -7.0f, -8.0f}};
    m_c20 = {{0.5f, -0.37f, -0.15f, -0.1f}};
}

cWaterTweakValues& cWaterTweakValues::Instance()
{
    static cWaterTweakValues table;
    return table;
}

bool cWaterTweakValues::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        // Cleared first, so that the values of an unknown key are ignored instead of overwriting
        // the previous row's field.
        s_iKeyIndex = -1;
        for (int32_t i = 0; i < kKeyCount; ++i)
            if (strcasecmp(cell, kKeys[i]) == 0)
            {
                s_iKeyIndex = i;
                break;
            }
        return true;
    }
    float* floats[6] = {&m_fMaxWaterDepthForAlpha, &m_fMaxWaterDepthForAlphaBL, &m_fMinWaterDepthForAlpha,
                        &m_fMinWaterDepthForAlphaBL, &m_fHeightRationFilterThreashhold, &m_fGlobalAltOffset};
    // Key 7 maps to the first entry and key 13 to the last. If a row has several value cells, each
    // overwrites the one before.
    sWaterVector4* vectors[7] = {&m_c1p, &m_c11, &m_c12, &m_c13, &m_c14, &m_c15, &m_c20};
    if (s_iKeyIndex >= 0 && s_iKeyIndex <= 5)
        *floats[s_iKeyIndex] = float(std::atof(cell));
    else if (s_iKeyIndex == 6)
    {
        // Truncated toward zero; values beyond the int32 range are clamped.
        const double v = std::atof(cell);
        // The range is tested before the cast because converting an out-of-range double is
        // undefined. NaN fails both tests and v == v, and gives 0.
        m_iMaxTileDist = v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : v == v ? int32_t(v) : 0;
    }
    else if (s_iKeyIndex >= 7 && s_iKeyIndex < kKeyCount)
        *vectors[s_iKeyIndex - 7] = ParseVector4(cell);
    return true;
}
