// The device's capabilities in the form the renderer tests them.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DDevice.h"

class cDeviceCaps
{
public:
    // Reads the device's caps and derives the fields below afresh: every
    // device has its own, and only the switch-off bytes of the settings carry
    // over. A shader is used only when no switch-off byte and not the
    // no-support byte is set and both versions are 1.1 or more.
    void Initialize(IDirect3DDevice8* pDevice, DWORD vendorId);

    DWORD m_dwVendorId = 0;
    D3DCAPS8 m_Caps{};
    DWORD m_dwSrcBlendCaps = 0;
    DWORD m_dwDestBlendCaps = 0;
    DWORD m_dwTextureCaps = 0;
    DWORD m_dwTextureAddressCaps = 0;
    DWORD m_dwTextureOpCaps = 0;
    DWORD m_dwTextureFilterCaps = 0;
    DWORD m_dwMaxSimultaneousTextures = 1;
    DWORD m_dwMaxTextureRepeat = 0;
    DWORD m_dwMaxTextureWidth = 0;
    DWORD m_dwMaxTextureHeight = 0;
    int32_t m_iMaxVertexW = 0;
    bool m_bFullScreenGamma = false;
    bool m_bCalibratedGamma = false;
    bool m_bCubeMap = false;
    bool m_bBumpEnvMap = false;
    bool m_bDot3 = false;
    bool m_bTempRegister = false;
    bool m_bBlendCurrentAlpha = false;
    bool m_bBlendFactorAlpha = false;
    bool m_bModulateAlphaAddColor = false;
    bool m_bOne = true;
    bool m_bZero = false;
    bool m_bTwoStageWarning = false;
    uint32_t m_uPixelShaderVersion = 0;   // major * 256 + minor
    uint32_t m_uVertexShaderVersion = 0;  // major * 256 + minor
    uint32_t m_uTextureMemory = 0;        // bytes
    uint32_t m_uMaxActiveLights = 0;
    uint32_t m_uMaxPrimitiveCount = 0;
    uint32_t m_uMaxVertexIndex = 0;
    uint32_t m_uMaxAnisotropy = 0;        // 0 unless above 1
    int32_t m_iBestMagFilter = 1;         // D3DTEXTUREFILTERTYPE
    int32_t m_iBestMinFilter = 1;
    int32_t m_iBestMipFilter = 1;
    int32_t m_iPlainMagFilter = 1;
    int32_t m_iPlainMinFilter = 1;
    int32_t m_iZero = 0;
    // Set by the graphics-settings reader ("Disable Shaders", on by default).
    bool m_bShadersOff = true;
    bool m_bNoShaderSupport = false;      // either shader version below 1.1
    bool m_bVertexShadersOff = false;
    uint32_t m_uMinSkinBones = 4;
    uint32_t m_uMaxSkinBones = 24;
};

extern cDeviceCaps* g_pDeviceCaps;
