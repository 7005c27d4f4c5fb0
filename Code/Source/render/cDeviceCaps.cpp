/*
 * Turns the capability record of a Direct3D 8 device into the flags, limits and filter choices
 * offered through one global pointer. Initialize rebuilds the whole object on each call, so values
 * from an earlier device cannot linger, and it has to run again for a new device. When there is no
 * device or its record cannot be read, it marks shaders as unsupported and leaves the other
 * derived fields at their defaults.
 */
#include "render/cDeviceCaps.h"

namespace
{
cDeviceCaps s_DeviceCaps;

constexpr DWORD kVendorTwoStageWarning = 4318;

// MaxVertexW as an integer; values beyond the range of int32 saturate.
int32_t FloatToInt32(float f)
{
    // The comparison is negated so that NaN, which fails every ordered comparison, also enters
    // this branch and gives 0. Casting a float outside the int32 range is undefined, so -3e9 ends
    // here as INT32_MIN and 3e9 ends below as INT32_MAX.
    if (!(f > -2147483648.0f))
        return f != f ? 0 : INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(f);
}
}  // namespace

cDeviceCaps* g_pDeviceCaps = &s_DeviceCaps;

void cDeviceCaps::Initialize(IDirect3DDevice8* pDevice, DWORD vendorId)
{
    // Both settings are saved because the reset on the next line would put back their defaults.
    // The skin bone limits are not saved and return to 4 and 24.
    const bool bShadersOff = m_bShadersOff, bVertexShadersOff = m_bVertexShadersOff;
    *this = cDeviceCaps();
    m_bShadersOff = bShadersOff;
    m_bVertexShadersOff = bVertexShadersOff;
    m_dwVendorId = vendorId;
    if (!pDevice || FAILED(pDevice->GetDeviceCaps(&m_Caps)))
    {
        m_bNoShaderSupport = true;
        return;
    }
    const D3DCAPS8& c = m_Caps;
    m_dwSrcBlendCaps = c.SrcBlendCaps;
    m_dwDestBlendCaps = c.DestBlendCaps;
    m_dwTextureCaps = c.TextureCaps;
    m_dwTextureAddressCaps = c.TextureAddressCaps;
    m_dwTextureOpCaps = c.TextureOpCaps;
    m_dwTextureFilterCaps = c.TextureFilterCaps;
    m_dwMaxSimultaneousTextures = c.MaxSimultaneousTextures;
    m_dwMaxTextureRepeat = c.MaxTextureRepeat;
    m_dwMaxTextureWidth = c.MaxTextureWidth;
    m_dwMaxTextureHeight = c.MaxTextureHeight;
    m_iMaxVertexW = FloatToInt32(c.MaxVertexW);

    m_bFullScreenGamma = (c.Caps2 & D3DCAPS2_FULLSCREENGAMMA) != 0;
    m_bCalibratedGamma = (c.Caps2 & D3DCAPS2_CANCALIBRATEGAMMA) != 0;
    m_bCubeMap = (c.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
    m_bBumpEnvMap = (c.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE)) != 0;
    m_bDot3 = (c.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3) != 0;
    m_bTempRegister = (c.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP) != 0;
    m_bBlendCurrentAlpha = (c.TextureOpCaps & D3DTEXOPCAPS_BLENDCURRENTALPHA) != 0;
    m_bBlendFactorAlpha = (c.TextureOpCaps & D3DTEXOPCAPS_BLENDFACTORALPHA) != 0;
    m_bModulateAlphaAddColor = (c.TextureOpCaps & D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR) != 0;
    m_bOne = true;
    m_bZero = false;
    m_bTwoStageWarning = vendorId == kVendorTwoStageWarning && c.MaxSimultaneousTextures == 2;

    // The low word holds major and minor, so pixel shader 1.1, reported as 0xFFFF0101, becomes
    // 0x0101 and can be compared as a plain number.
    m_uPixelShaderVersion = c.PixelShaderVersion & 0xFFFF;
    m_uVertexShaderVersion = c.VertexShaderVersion & 0xFFFF;
    m_uTextureMemory = pDevice->GetAvailableTextureMem();
    m_uMaxActiveLights = c.MaxActiveLights;
    m_uMaxPrimitiveCount = c.MaxPrimitiveCount;
    m_uMaxVertexIndex = c.MaxVertexIndex;
    m_uMaxAnisotropy = c.MaxAnisotropy > 1 ? c.MaxAnisotropy : 0;

    const DWORD f = c.TextureFilterCaps;
    // Anisotropic is tested before linear because a device can report both, and the first match
    // wins.
    m_iBestMagFilter = (f & D3DPTFILTERCAPS_MAGFANISOTROPIC) ? D3DTEXF_ANISOTROPIC
                       : (f & D3DPTFILTERCAPS_MAGFLINEAR)    ? D3DTEXF_LINEAR
                                                             : D3DTEXF_POINT;
    m_iBestMinFilter = (f & D3DPTFILTERCAPS_MINFANISOTROPIC) ? D3DTEXF_ANISOTROPIC
                       : (f & D3DPTFILTERCAPS_MINFLINEAR)    ? D3DTEXF_LINEAR
                                                             : D3DTEXF_POINT;
    m_iBestMipFilter = (f & D3DPTFILTERCAPS_MIPFLINEAR) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    m_iPlainMagFilter = m_iBestMagFilter == D3DTEXF_LINEAR ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    m_iPlainMinFilter = m_iBestMinFilter == D3DTEXF_LINEAR ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    m_iZero = 0;
    m_bNoShaderSupport = m_uPixelShaderVersion < 0x101 || m_uVertexShaderVersion < 0x101;
}
