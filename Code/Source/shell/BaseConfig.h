// The graphics settings the game keeps in "gfxconfig.dat". Only the values
// the renderer reads so far are here; the settings reader fills them.
#pragma once

#include <cstdint>
#include <string>

struct BaseConfig
{
    int32_t m_iWidth = 800;
    int32_t m_iHeight = 600;
    int32_t m_iBitDepth = 32;
    int32_t m_iAdapter = 0;
    bool m_bWindowed = true;
    std::u16string m_DialogProject;  // empty when none is named
    float m_fGamma = 1.0f;
    float m_fBrightness = 1.0f;
    int32_t m_iModelQuality = 1;      // 0 low, 1 high
    int32_t m_iInterfaceQuality = 1;  // 0 low, 1 high
    bool m_bFreeZoom = false;  // the zoom limits below replace the scene's
    float m_fFreeZoomMin = 5.0f;
    float m_fFreeZoomMax = 1000000.0f;
};

BaseConfig& GetBaseConfig();
