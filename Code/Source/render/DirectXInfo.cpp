/*
 * Brings Direct3D 8 up and down for the renderer. CreateDirect3D has to succeed first;
 * CreateDevice then settles the mode, through ChooseMode for full screen or CheckMode for a
 * window. Both leave their results (formats, vertex processing, size, interval) in members, which
 * CreateDevice copies into the present parameters that ResetDevice uses again. A new device is
 * handed to the render state manager and the capability record before the viewport is set. On the
 * way down the device goes before the Direct3D object that made it.
 */
#include "render/DirectXInfo.h"

#include <cmath>

#include "core/WideFormat.h"
#include "render/cDeviceCaps.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"

namespace
{
DirectXInfo* s_pDirectXInfo = nullptr;

bool IsStandardSize(int32_t w, int32_t h)
{
    return (w == 800 && h == 600) || (w == 1024 && h == 768) || (w == 1280 && h == 1024) ||
           (w == 1600 && h == 1200);
}

// Counts anything but R5G6B5 as 32 bits. That fits the two formats EnumerateModes lets through;
// the windowed path passes the desktop's format here.
int32_t BitsOf(D3DFORMAT format) { return format == D3DFMT_R5G6B5 ? 16 : 32; }

// A value clamped to [lo, hi]; NaN becomes lo.
double Clamp(double v, double lo, double hi)
{
    // Written as a negated test because comparisons with NaN are false: with v < lo a NaN would
    // fall through both tests and be returned.
    if (!(v > lo))
        return lo;
    return v > hi ? hi : v;
}
}  // namespace

DirectXInfo* GetDirectXInfo() { return s_pDirectXInfo; }

DirectXInfo::DirectXInfo()
{
    m_StandardModes.Init();
    m_AllModes.Init();
    // The record constructed last is the one GetDirectXInfo returns, until CreateDevice runs on
    // another.
    s_pDirectXInfo = this;
}

DirectXInfo::~DirectXInfo()
{
    ReleaseDevice();
    ReleaseDirect3D();
    // Another record may have taken the pointer over in the meantime; that one has to stay
    // reachable.
    if (s_pDirectXInfo == this)
        s_pDirectXInfo = nullptr;
}

HRESULT DirectXInfo::CreateDirect3D()
{
    m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    return m_pD3D ? S_OK : E_FAIL;
}

void DirectXInfo::ReleaseDirect3D()
{
    if (m_pD3D)
    {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
}

void DirectXInfo::ReleaseDevice()
{
    // A repeated call finds null and returns, so the destructor may follow an explicit release.
    if (!m_pDevice)
        return;
    // The cache must not keep sending to a device that is gone.
    if (g_pRenderStateManager->GetDevice() == m_pDevice)
        g_pRenderStateManager->SetDevice(nullptr);
    m_pDevice->Release();
    m_pDevice = nullptr;
}

HRESULT DirectXInfo::CreateDevice(HWND window, UINT adapter, HWND focusWindow, bool bLockableBackBuffer)
{
    if (!m_pD3D)
        return E_FAIL;
    // The record that makes a device is the one the renderer's buffers use.
    s_pDirectXInfo = this;
    m_hDeviceWindow = window;
    m_bLockableBackBuffer = bLockableBackBuffer;
    D3DDISPLAYMODE desktop{};
    HRESULT hr = m_pD3D->GetAdapterDisplayMode(adapter, &desktop);
    if (FAILED(hr))
        return hr;
    // The refusals return 1, which SUCCEEDED accepts, so a caller has to compare with D3D_OK to
    // notice them. Of the refusals here, this one alone also sets m_iStatus.
    if (desktop.Format == D3DFMT_P8 || desktop.Format == D3DFMT_UNKNOWN)
    {
        m_iStatus = kStatusPaletteDesktop;
        return 1;
    }

    D3DPRESENT_PARAMETERS params{};
    params.BackBufferCount = 1;
    params.MultiSampleType = D3DMULTISAMPLE_NONE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.EnableAutoDepthStencil = TRUE;
    params.Flags = bLockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    params.FullScreen_RefreshRateInHz = 0;
    if (!m_bWindowed)
    {
        // On success this has filled the size, both formats, the depth format, the behaviour flags
        // and the presentation interval that the lines below read.
        if (!ChooseMode(adapter, m_iRequestedWidth, m_iRequestedHeight, m_iRequestedBits, &m_iModeIndex))
            return 1;
        m_uAdapter = adapter;
        params.Windowed = FALSE;
        params.AutoDepthStencilFormat = m_DepthFormat;
        params.FullScreen_PresentationInterval = m_uPresentationInterval;
    }
    else
    {
        // A window shares the desktop's format, so the format comes from the current mode of
        // adapter 0 and the size straight from the request. No mode list is needed, and the mode
        // index stays 0.
        m_uAdapter = 0;
        m_iModeIndex = 0;
        D3DDISPLAYMODE mode{};
        if (FAILED(m_pD3D->GetAdapterDisplayMode(0, &mode)) || !CheckMode(0, mode))
            return 1;
        m_uWidth = static_cast<uint32_t>(m_iRequestedWidth);
        m_uHeight = static_cast<uint32_t>(m_iRequestedHeight);
        m_uBits = static_cast<uint32_t>(BitsOf(mode.Format));
        params.Windowed = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        // Direct3D 8 takes just the default interval, 0, for a windowed device.
        params.FullScreen_PresentationInterval = 0;
    }
    params.BackBufferWidth = m_uWidth;
    params.BackBufferHeight = m_uHeight;
    params.BackBufferFormat = m_BackBufferFormat;

    const HWND focus = focusWindow ? focusWindow : window;
    m_CreationParameters = {m_uAdapter, D3DDEVTYPE_HAL, focus, m_dwBehaviorFlags};
    // Stored before the call because Direct3D may adjust the structure it is given, and
    // ResetDevice must pass on that same structure.
    m_PresentParameters = params;
    hr = m_pD3D->CreateDevice(m_uAdapter, D3DDEVTYPE_HAL, focus, m_dwBehaviorFlags, &m_PresentParameters,
                              &m_pDevice);
    if (FAILED(hr))
    {
        m_pDevice = nullptr;
        return hr;
    }
    // Has to come before SetDefaultViewport, which reaches the device through this manager.
    g_pRenderStateManager->SetDevice(m_pDevice);

    m_iRequestedWidth = static_cast<int32_t>(m_uWidth);
    m_iRequestedHeight = static_cast<int32_t>(m_uHeight);
    // Asks whether a plain texture (usage 0) of the format works together with the adapter format
    // that CheckMode has just recorded.
    auto canCreate = [this](D3DFORMAT format) {
        return m_pD3D->CheckDeviceFormat(m_uAdapter, D3DDEVTYPE_HAL, m_AdapterFormat, 0, D3DRTYPE_TEXTURE,
                                         format) == D3D_OK;
    };
    m_bCanDXT1 = canCreate(D3DFMT_DXT1);
    m_bCanDXT3 = canCreate(D3DFMT_DXT3);
    m_bCanR5G6B5 = canCreate(D3DFMT_R5G6B5);
    m_bCanA4R4G4B4 = canCreate(D3DFMT_A4R4G4B4);
    // The capabilities are this device's own, not those of an earlier one.
    D3DADAPTER_IDENTIFIER8 id{};
    if (FAILED(m_pD3D->GetAdapterIdentifier(m_uAdapter, D3DENUM_NO_WHQL_LEVEL, &id)))
        id.VendorId = 0;
    g_pDeviceCaps->Initialize(m_pDevice, id.VendorId);
    SetDefaultViewport();
    return hr;
}

HRESULT DirectXInfo::EnumerateModes(UINT adapter)
{
    if (!m_pD3D)
        return E_FAIL;
    // The lists are built once per adapter. The member starts at -1, so the first call for adapter
    // 0 does enumerate.
    if (m_iModeListAdapter == static_cast<int32_t>(adapter))
        return D3D_OK;
    m_StandardModes.Clear();
    m_AllModes.Clear();
    const UINT count = m_pD3D->GetAdapterModeCount(adapter);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode{};
        HRESULT hr = m_pD3D->EnumAdapterModes(adapter, i, &mode);
        if (FAILED(hr))
            return hr;
        if (mode.Width < 800 || mode.Height < 600 ||
            (mode.Format != D3DFMT_R5G6B5 && mode.Format != D3DFMT_X8R8G8B8))
            continue;
        bool seen = false;
        // The refresh rate is left out of the comparison, so the first one listed stands for its
        // size and format: 1024 x 768 in 32 bits at 60, 75 and 85 Hz gives a single entry, with
        // 60.
        for (const DisplayModeInfo& m : m_AllModes)
            seen |= m.m_iWidth == int32_t(mode.Width) && m.m_iHeight == int32_t(mode.Height) &&
                    m.m_iFormat == int32_t(mode.Format);
        // Checked as full screen (false) whatever m_bWindowed says, because the lists serve the
        // full-screen path.
        if (seen || !CheckFormats(adapter, mode.Format, mode.Format, false))
            continue;
        // The first field is i, the number in the adapter's enumeration. Skipped modes leave gaps,
        // so it differs from the position in this list.
        m_AllModes.Add({int32_t(i), BitsOf(mode.Format), int32_t(mode.Width), int32_t(mode.Height),
                        int32_t(mode.RefreshRate), int32_t(mode.Format)});
    }
    for (const DisplayModeInfo& m : m_AllModes)
        if (IsStandardSize(m.m_iWidth, m.m_iHeight))
            m_StandardModes.Add(m);
    m_iModeListAdapter = static_cast<int32_t>(adapter);
    return D3D_OK;
}

// Finds a listed mode of exactly the given size and records it in the members; false when none
// passes CheckMode. The interval is worked out even when no mode was found.
bool DirectXInfo::ChooseMode(UINT adapter, int32_t width, int32_t height, int32_t, int32_t* pModeIndex)
{
    if (FAILED(EnumerateModes(adapter)))
        return false;
    *pModeIndex = m_AllModes.Count() / 2;
    bool found = false;
    // The loop runs to the end, so the last usable match wins. If 1024 x 768 is listed in 16 bits
    // and later in 32, the 32-bit mode is kept. CheckMode writes its members just when it
    // succeeds, so formats and size come from the same entry.
    for (const DisplayModeInfo& m : m_AllModes)
    {
        if (m.m_iWidth != width || m.m_iHeight != height)
            continue;
        const D3DDISPLAYMODE mode{UINT(m.m_iWidth), UINT(m.m_iHeight), UINT(m.m_iRefreshRate),
                                  static_cast<D3DFORMAT>(m.m_iFormat)};
        if (!CheckMode(adapter, mode))
            continue;
        m_uWidth = UINT(m.m_iWidth);
        m_uHeight = UINT(m.m_iHeight);
        m_uBits = UINT(m.m_iBits);
        *pModeIndex = m.m_iMode;
        found = true;
    }
    D3DCAPS8 caps{};
    m_uPresentationInterval = 0;
    // Presenting without waiting for the vertical retrace is chosen where the device offers it;
    // otherwise 0, the default interval, stays.
    if (SUCCEEDED(m_pD3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps)) &&
        (caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE))
        m_uPresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return found;
}

// More than a query: on success it overwrites the formats and behaviour flags in the record. On
// failure those keep their earlier values.
bool DirectXInfo::CheckMode(UINT adapter, const D3DDISPLAYMODE& mode)
{
    if (!CheckFormats(adapter, mode.Format, mode.Format, m_bWindowed))
        return false;
    D3DCAPS8 caps{};
    if (FAILED(m_pD3D->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps)))
        return false;
    m_uRefreshRate = 0;
    m_AdapterFormat = mode.Format;
    m_BackBufferFormat = mode.Format;
    m_bHardwareTnL = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    // A pure device needs hardware transform and lighting, so that is settled first. A pure device
    // does not answer most state queries, so code running on it cannot read render states back
    // from Direct3D.
    if (!m_bHardwareTnL)
        m_dwBehaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else if (caps.DevCaps & D3DDEVCAPS_PUREDEVICE)
        m_dwBehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    else
        m_dwBehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    return true;
}

// The adapter must be able to show the back buffer format at all before the depth format is worth
// asking about.
bool DirectXInfo::CheckFormats(UINT adapter, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool bWindowed)
{
    if (m_pD3D->CheckDeviceType(adapter, D3DDEVTYPE_HAL, adapterFormat, backBufferFormat, bWindowed) != D3D_OK)
        return false;
    return CheckDepthFormat(adapter, adapterFormat);
}

// D16 is the one depth format tried; an adapter format without it is refused, with no fallback.
bool DirectXInfo::CheckDepthFormat(UINT adapter, D3DFORMAT adapterFormat)
{
    if (m_pD3D->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                  D3DFMT_D16) != D3D_OK)
        return false;
    m_DepthFormat = D3DFMT_D16;
    return true;
}

// Direct3D 8 refuses a Reset while resources of the default pool are alive. The sprite batch's
// buffers are of that kind, so ReleaseQuadBuffers belongs before this call.
HRESULT DirectXInfo::ResetDevice()
{
    if (!m_pDevice)
        return E_FAIL;
    return m_pDevice->Reset(&m_PresentParameters);
}

HRESULT DirectXInfo::SetDefaultViewport()
{
    // Covers the whole back buffer with the full depth range 0 to 1. CreateDevice has set the
    // requested size to the real one by the time it calls this.
    D3DVIEWPORT8 view{0, 0, DWORD(m_iRequestedWidth), DWORD(m_iRequestedHeight), 0.0f, 1.0f};
    return DXCALL(g_pRenderStateManager->SetViewport(&view));
}

void DirectXInfo::SetGammaRamp(float gamma, float brightness)
{
    // The ramp acts on the whole screen, so it is left alone in a window.
    if (!m_pDevice || m_bWindowed || !g_pDeviceCaps->m_bFullScreenGamma)
        return;
    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i)
    {
        const double x = i * (1.0 / 255.0);
        const double d = Clamp(std::pow(x, 1.0 / gamma), 0.0, 1.0);
        // The gamma curve plus a share of brightness that grows with the input, so black stays
        // black. With gamma 1 and brightness 1.5, entry 51 (x = 0.2) becomes about 13107 + 6553 =
        // 19660, while entry 255 would pass 65535 and is clamped.
        const double v = Clamp(d * 65535.0 + x * (brightness - 1.0) * 65535.0, 0.0, 65535.0);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(v);
    }
    m_pDevice->SetGammaRamp(g_pDeviceCaps->m_bCalibratedGamma ? D3DSGR_CALIBRATE : D3DSGR_NO_CALIBRATION, &ramp);
}

std::string DirectXInfo::CapabilityReport(UINT adapter)
{
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    // The flag picks the word: true gives "Has cubemap", false "No cubemap".
    auto hasNo = [&line](bool has, const char* what) { line(AFormat("   > %s %s", has ? "Has" : "No", what)); };

    D3DADAPTER_IDENTIFIER8 id{};
    if (m_pD3D && SUCCEEDED(m_pD3D->GetAdapterIdentifier(adapter, D3DENUM_NO_WHQL_LEVEL, &id)))
    {
        // The driver fills fixed arrays; the last byte is forced to zero so that %s stops inside
        // them.
        id.Driver[sizeof id.Driver - 1] = 0;
        id.Description[sizeof id.Description - 1] = 0;
        // The version is four 16-bit numbers packed in 64 bits: a high part of 0x0004000D begins
        // the text with 4.13.
        const DWORD hi = DWORD(id.DriverVersion.u.HighPart), lo = id.DriverVersion.u.LowPart;
        line(AFormat("   > Video driver file = %s ", id.Driver));
        line(AFormat("   > Video driver desc = %s ", id.Description));
        line(AFormat("   > Video driver version = %s ",
                     AFormat("%d.%d.%d.%d", HIWORD(hi), LOWORD(hi), HIWORD(lo), LOWORD(lo)).c_str()));
    }
    cDeviceCaps& caps = *g_pDeviceCaps;
    // Uses vendor 0 when the identifier query failed or was not made, since id starts zeroed. It
    // must run before the lines below, which print what it fills in.
    caps.Initialize(m_pDevice, id.VendorId);
    line(AFormat("   > Approx texture space (VRAM+AGP, current mode) = %dMB", int(caps.m_uTextureMemory >> 20)));
    // The major version sits above the low byte and the minor in it: 0x0104 prints as 1.4. Zero
    // means no support.
    if (caps.m_uPixelShaderVersion)
        line(AFormat("   > Has PS %d.%d", int(caps.m_uPixelShaderVersion >> 8), int(caps.m_uPixelShaderVersion & 0xFF)));
    else
        line("   > No PS support.");
    if (caps.m_uVertexShaderVersion)
        line(AFormat("   > Has VS %d.%d", int(caps.m_uVertexShaderVersion >> 8),
                     int(caps.m_uVertexShaderVersion & 0xFF)));
    else
        line("   > No VS support.");
    line(AFormat("   > Max texture size = %d x %d ", int(caps.m_dwMaxTextureWidth), int(caps.m_dwMaxTextureHeight)));
    line(AFormat("   > Num simul textures = %d ", int(caps.m_dwMaxSimultaneousTextures)));
    line(AFormat("   > Max simul lights = %d ", int(caps.m_uMaxActiveLights)));
    line(AFormat("   > Max primitive count = %d ", int(caps.m_uMaxPrimitiveCount)));
    line(AFormat("   > Max vertex index = %d ", int(caps.m_uMaxVertexIndex)));
    hasNo(caps.m_bFullScreenGamma, "gamma control");
    hasNo(caps.m_bCubeMap, "cubemap");
    hasNo(caps.m_bBumpEnvMap, "bumpenvmap");
    hasNo(caps.m_bDot3, "dot3");
    hasNo(caps.m_bTempRegister, "TATEMP register");
    hasNo(caps.m_bBlendCurrentAlpha, "BlendCURRENTAlpha support");
    hasNo(caps.m_bBlendFactorAlpha, "BlendFACTORAlpha support");
    hasNo(caps.m_bModulateAlphaAddColor, "ModulateAlphaADDColor support");
    if (caps.m_bTwoStageWarning)
        line("   > This driver may not properly support blending of more than two stages -- make sure you have "
             "the latest video driver.");
    line(AFormat("   > Max aniso = %d ", int(caps.m_uMaxAnisotropy)));
    // These four flags come from CreateDevice, not from the capability record, so they read "No"
    // until a device has been made.
    hasNo(m_bCanDXT1, "DXT1 texture support");
    hasNo(m_bCanDXT3, "DXT3 texture support");
    hasNo(m_bCanR5G6B5, "565 texture support");
    hasNo(m_bCanA4R4G4B4, "4444 texture support");
    return out;
}

HRESULT DirectXInfo::ClearDevice(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z,
                                 DWORD stencil)
{
    return m_pDevice ? m_pDevice->Clear(count, pRects, flags, color, z, stencil) : E_FAIL;
}

// Direct3D unbinds stream 0 after drawing from user memory, so a later draw from a vertex buffer
// has to bind its source again. The indexed form below unbinds the index buffer too.
HRESULT DirectXInfo::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* pVertices, UINT stride)
{
    return m_pDevice ? m_pDevice->DrawPrimitiveUP(type, primitiveCount, pVertices, stride) : E_FAIL;
}

HRESULT DirectXInfo::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                            UINT primitiveCount, const void* pIndices, D3DFORMAT indexFormat,
                                            const void* pVertices, UINT stride)
{
    return m_pDevice ? m_pDevice->DrawIndexedPrimitiveUP(type, minIndex, numVertices, primitiveCount, pIndices,
                                                         indexFormat, pVertices, stride)
                     : E_FAIL;
}

HRESULT DirectXInfo::FreeManagedResources()
{
    // A count of 0 asks Direct3D to drop the video memory copies of all managed resources; they
    // are loaded again from system memory when next used.
    return m_pDevice ? m_pDevice->ResourceManagerDiscardBytes(0) : E_FAIL;
}
