// The water tuning table "Graphics\WaterConstants.txt": rows of a key and its value
// cells (TAB separated). The ocean shaders take their vectors from it; the other
// values mirror a map's deep water parameters and are only kept.
#pragma once

#include <cstdint>

#include "core/cTabDelimitedFile.h"

struct sWaterVector4
{
    float v[4] = {0, 0, 0, 0};
};

// The four numbers of a cell of the form name(a,b,c,d).
sWaterVector4 ParseVector4(const char* text);

class cWaterTweakValues : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\WaterConstants.txt";
    static constexpr int32_t kKeyCount = 14;
    static const char* const kKeys[kKeyCount];

    cWaterTweakValues() { SetDefaults(); }
    ~cWaterTweakValues() = default;

    void SetDefaults();

    // The one table of the process (built with the defaults).
    static cWaterTweakValues& Instance();
    // The index of the key of the row being read (-1 at start and after an unknown key).
    static int32_t s_iKeyIndex;

    float m_fMaxWaterDepthForAlpha = 0;
    float m_fMaxWaterDepthForAlphaBL = 0;
    float m_fMinWaterDepthForAlpha = 0;
    float m_fMinWaterDepthForAlphaBL = 0;
    float m_fHeightRationFilterThreashhold = 0;
    float m_fGlobalAltOffset = 0;
    int32_t m_iMaxTileDist = 0;
    sWaterVector4 m_c1p, m_c11, m_c12, m_c13, m_c14, m_c15, m_c20;

protected:
    bool ReadCell(int32_t column, const char* cell) override;
};
