// The Direct3D object: back-end choice, adapter modes, format checks, caps and
// device creation.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d/DeviceBase.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

namespace platform::d3d {

// Answers what a Direct3D 8 program asks before it draws (modes, formats, caps) and then makes the
// device it draws with. Direct3DCreate8 settles the back end once and builds a Direct3D object
// around an adapter description, from which the query methods answer. CreateDevice fills the gaps
// in the presentation parameters, puts them through the same format checks and starts the matching
// device. For the null back end the description comes from one shared store, which
// NullAdapterConfig opens for changes; the gl back end begins with the defaults and describes the
// real display over them.
std::vector<D3DDISPLAYMODE> DefaultModes()
{
    std::vector<D3DDISPLAYMODE> modes;
    const UINT sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    // Five sizes in two formats give ten modes, each size with its 16-bit mode first.
    for (auto& s : sizes)
        for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
            modes.push_back({s[0], s[1], 60, f});
    return modes;
}

namespace {

// Default means that no explicit choice was made, so ResolvedBackend goes on to the environment.
Backend gSelected = Backend::Default;

D3DCAPS8 DefaultCaps()
{
    // Zeroed first, so whatever is not set below reads as unsupported. That includes the shader
    // versions, which the Direct3D constructor raises for the gl back end.
    D3DCAPS8 c{};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    // One bit per function: the low eight bits cover the eight comparison functions, and 0x7FF
    // below covers the eleven blend factors from zero to saturated source alpha.
    c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;
    c.SrcBlendCaps = c.DestBlendCaps = 0x7FF;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_BORDER;
    c.MaxTextureWidth = c.MaxTextureHeight = 4096;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 4096;
    c.MaxAnisotropy = 16;
    c.MaxVertexW = 1e10f;
    c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                      D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                      D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                      D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                      D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_DOTPRODUCT3;
    c.MaxTextureBlendStages = c.MaxSimultaneousTextures = 4;
    c.MaxActiveLights = 8;
    c.MaxPointSize = 64.0f;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    return c;
}

NullAdapter DefaultAdapter()
{
    NullAdapter a;
    a.modes = DefaultModes();
    a.caps = DefaultCaps();
    a.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8,     D3DFMT_L8,     D3DFMT_A8L8,
                        D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5};
    return a;
}

// The static is built on the first call, so its use does not depend on the order in which globals
// are initialised. Callers get a reference to the one store, not a copy.
NullAdapter& AdapterStore()
{
    static NullAdapter adapter = DefaultAdapter();
    return adapter;
}

bool IsDisplayFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5; }

// These are offered for depth-stencil surfaces only; CheckDeviceFormat does not look them up among
// the texture formats.
bool IsDepthFormat(D3DFORMAT f)
{
    return f == D3DFMT_D16 || f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D32;
}

}  // namespace

void SelectBackend(Backend backend) { gSelected = backend; }

// An explicit selection wins, then the environment variable, then the presence of a display. A
// value other than "null" or "gl" is ignored and falls through to the last step.
Backend ResolvedBackend()
{
    if (gSelected != Backend::Default)
        return gSelected;
    if (const char* env = std::getenv("GAME_D3D")) {
        if (std::strcmp(env, "null") == 0)
            return Backend::Null;
        if (std::strcmp(env, "gl") == 0)
            return Backend::Gl;
    }
    return win::IsHeadless() ? Backend::Null : Backend::Gl;
}

NullAdapter& NullAdapterConfig() { return AdapterStore(); }

// Assigns into the existing store, so references handed out earlier by NullAdapterConfig stay
// valid and see the defaults.
void ResetNullAdapter() { AdapterStore() = DefaultAdapter(); }

Direct3D::Direct3D(Backend backend) : backend_(backend), adapter_(AdapterStore())
{
    // The gl adapter starts from fresh defaults, so settings made for the null adapter do not leak
    // into it. The shader caps follow DescribeGlAdapter, which itself writes into the same caps.
    if (backend == Backend::Gl) {
        adapter_ = DefaultAdapter();
        DescribeGlAdapter(adapter_);
        // The gl back end runs vertex and pixel shaders 1.1; whether the game
        // draws through them is its graphics settings' choice.
        adapter_.caps.VertexShaderVersion = kVertexShaderVersion11;
        adapter_.caps.PixelShaderVersion = kPixelShaderVersion11;
        adapter_.caps.MaxVertexShaderConst = kVertexShaderConstants;
    }
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* id)
{
    if (adapter != 0 || !id)
        return D3DERR_INVALIDCALL;
    *id = {};
    std::snprintf(id->Driver, sizeof id->Driver, "%s", backend_ == Backend::Gl ? "opengl" : "null");
    std::snprintf(id->Description, sizeof id->Description, "%s",
                  backend_ == Backend::Gl ? "OpenGL fixed-function device" : "Recording device");
    // Four 16-bit fields, highest first: 1, 0, 0 and 1 make version 1.0.0.1.
    id->DriverVersion.QuadPart = (LONGLONG(1) << 48) | (LONGLONG(0) << 32) | (0 << 16) | 1;
    id->VendorId = adapter_.vendorId;
    return D3D_OK;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter)
{
    return adapter == 0 ? static_cast<UINT>(adapter_.modes.size()) : 0;
}

// Valid indices run from 0 to GetAdapterModeCount - 1; the first one past the end fails, which
// also ends a caller's enumeration loop.
HRESULT Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (adapter != 0 || !displayMode || mode >= adapter_.modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = adapter_.modes[mode];
    return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode)
{
    if (adapter != 0 || !displayMode)
        return D3DERR_INVALIDCALL;
    *displayMode = adapter_.desktop;
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, BOOL windowed)
{
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // A window shares the desktop's format, so windowed use needs exactly that one; full screen
    // may use either display format.
    if (!IsDisplayFormat(displayFormat) || (windowed && displayFormat != adapter_.desktop.Format))
        return D3DERR_NOTAVAILABLE;
    // The one permitted mismatch adds alpha to a 32-bit display: A8R8G8B8 goes with X8R8G8B8,
    // while R5G6B5 goes only with itself.
    bool compatible = backBufferFormat == displayFormat ||
                      (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
    return compatible ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    if (!IsDisplayFormat(adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // Depth usage is settled here and never reaches the texture list, so a depth format asked for
    // as a texture is refused.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE)
        return D3DERR_NOTAVAILABLE;
    const auto& f = adapter_.textureFormats;
    return std::find(f.begin(), f.end(), checkFormat) != f.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps)
        return D3DERR_INVALIDCALL;
    *caps = adapter_.caps;
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !params ||
        !(behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                           D3DCREATE_MIXED_VERTEXPROCESSING)))
        return D3DERR_INVALIDCALL;
    // Works on a copy, so the caller's parameters stay as they were when a later check or the
    // start fails.
    D3DPRESENT_PARAMETERS p = *params;
    if (!p.hDeviceWindow)
        p.hDeviceWindow = focusWindow;
    if (p.Windowed) {
        RECT client{0, 0, 0, 0};
        // The client rectangle starts at 0, 0, so right and bottom are its width and height. Only
        // a zero size is filled in; an explicit one is kept.
        if (GetClientRect(p.hDeviceWindow, &client)) {
            if (p.BackBufferWidth == 0)
                p.BackBufferWidth = static_cast<UINT>(client.right);
            if (p.BackBufferHeight == 0)
                p.BackBufferHeight = static_cast<UINT>(client.bottom);
        }
        if (p.BackBufferFormat == D3DFMT_UNKNOWN)
            p.BackBufferFormat = adapter_.desktop.Format;
    } else {
        // Full screen takes only a listed size and format; the refresh rate is not compared.
        bool listed = std::any_of(adapter_.modes.begin(), adapter_.modes.end(), [&p](const D3DDISPLAYMODE& m) {
            return m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight && m.Format == p.BackBufferFormat;
        });
        if (!listed)
            return D3DERR_INVALIDCALL;
    }
    // Catches a window with an empty client area, or one whose rectangle could not be read, when
    // no size was given.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    D3DFORMAT display = p.Windowed ? adapter_.desktop.Format : p.BackBufferFormat;
    if (CheckDeviceType(adapter, type, display, p.BackBufferFormat, p.Windowed) != D3D_OK)
        return D3DERR_INVALIDCALL;
    // D3D_OK is zero, so any error code from the format check counts as true and refuses the depth
    // buffer.
    if (p.EnableAutoDepthStencil &&
        CheckDeviceFormat(adapter, type, display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, p.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;

    DeviceBase* d = backend_ == Backend::Gl ? CreateGlDevice(this, adapter, type, focusWindow, behaviorFlags, p)
                                            : CreateNullDevice(this, adapter, type, focusWindow, behaviorFlags, p);
    // Start does the work that can fail. The caller's pointer was cleared above and is set only
    // after success, together with the completed parameters.
    HRESULT hr = d->Start();
    if (FAILED(hr)) {
        d->Release();
        return hr;
    }
    *params = p;
    *device = d;
    return D3D_OK;
}

}  // namespace platform::d3d

IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    using namespace platform::d3d;
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    Backend backend = ResolvedBackend();
    // The environment can force gl even when headless; without a display that yields no object
    // rather than a device that cannot open.
    if (backend == Backend::Gl && platform::win::IsHeadless())
        return nullptr;
    return new Direct3D(backend);
}
