// The Direct3D object and device of the graphics object: display modes,
// format checks, device creation with the parameters kept for a Reset, the
// gamma ramp and a few forwarded device calls.
#pragma once

#include <cstdint>
#include <string>

#include "core/cDynArray.h"
#include "platform/d3d/D3DDevice.h"

struct DisplayModeInfo
{
    int32_t m_iMode;        // index in the adapter's enumeration
    int32_t m_iBits;        // 16 for D3DFMT_R5G6B5, 32 otherwise
    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_iRefreshRate;
    int32_t m_iFormat;      // D3DFORMAT
};

class DirectXInfo
{
public:
    // Why the graphics could not start.
    enum Status : int32_t
    {
        kStatusOk = 0,
        kStatusNoTexture = 1,          // a texture could not be created
        kStatusNoCompressedTexture = 2,  // DXT1 or DXT3 not available
        kStatusOutOfMemory = 3,
        kStatusPaletteDesktop = 4,     // the desktop is 8-bit or in no format Direct3D names
    };

    DirectXInfo();
    ~DirectXInfo();
    DirectXInfo(const DirectXInfo&) = delete;
    DirectXInfo& operator=(const DirectXInfo&) = delete;

    HRESULT CreateDirect3D();
    void ReleaseDirect3D();
    // 1 for its own refusals (desktop format, no listed mode of the requested
    // size, a failed mode or format check), else the result of CreateDevice.
    HRESULT CreateDevice(HWND window, UINT adapter, HWND focusWindow, bool bLockableBackBuffer);
    void ReleaseDevice();
    HRESULT EnumerateModes(UINT adapter);
    bool ChooseMode(UINT adapter, int32_t width, int32_t height, int32_t bits, int32_t* pModeIndex);
    bool CheckMode(UINT adapter, const D3DDISPLAYMODE& mode);
    bool CheckFormats(UINT adapter, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool bWindowed);
    bool CheckDepthFormat(UINT adapter, D3DFORMAT adapterFormat);
    HRESULT ResetDevice();
    HRESULT SetDefaultViewport();
    void SetGammaRamp(float gamma, float brightness);

    // The lines of the capability report (each ending in "\r\n"); fills the
    // capability record on the way.
    std::string CapabilityReport(UINT adapter);

    IDirect3DDevice8* TheD3DDevice() const { return m_pDevice; }
    IDirect3D8* TheD3D() const { return m_pD3D; }
    HRESULT ClearDevice(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* pVertices, UINT stride);
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                   const void* pIndices, D3DFORMAT indexFormat, const void* pVertices,
                                   UINT stride);
    HRESULT FreeManagedResources();

    int32_t m_iStatus = kStatusOk;
    bool m_bCanDXT1 = false;
    bool m_bCanDXT3 = false;
    bool m_bCanR5G6B5 = false;
    bool m_bCanA4R4G4B4 = false;
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    uint32_t m_uBits = 0;
    UINT m_uPresentationInterval = 0;
    UINT m_uRefreshRate = 0;
    DWORD m_dwBehaviorFlags = 0;
    D3DFORMAT m_AdapterFormat = D3DFMT_UNKNOWN;
    D3DFORMAT m_BackBufferFormat = D3DFMT_UNKNOWN;
    D3DFORMAT m_DepthFormat = D3DFMT_D16;
    UINT m_uAdapter = 0;
    int32_t m_iModeIndex = 0;
    int32_t m_iRequestedWidth = 0;
    int32_t m_iRequestedHeight = 0;
    int32_t m_iRequestedBits = 0;
    uint32_t m_uFrameCount = 0;
    bool m_bHardwareTnL = false;
    bool m_bWindowed = true;
    bool m_bLockableBackBuffer = false;
    // Set by the graphics settings the first time they are taken; set again,
    // it turns the shaders off.
    uint8_t m_bShaderMark = 0;
    int32_t m_iModeListAdapter = -1;
    cDynArray<DisplayModeInfo> m_StandardModes;
    cDynArray<DisplayModeInfo> m_AllModes;
    D3DDEVICE_CREATION_PARAMETERS m_CreationParameters{};
    D3DPRESENT_PARAMETERS m_PresentParameters{};
    HWND m_hDeviceWindow;
};

// The one DirectXInfo (set by its constructor and by CreateDevice, cleared by
// its destructor).
DirectXInfo* GetDirectXInfo();
// The device of the DirectX info; null before it is made.
inline IDirect3DDevice8* DirectXDevice()
{
    DirectXInfo* info = GetDirectXInfo();
    return info ? info->TheD3DDevice() : nullptr;
}

// Releases a device object, if any, and clears the pointer.
template <class T>
void ReleaseAndClear(T*& pObject)
{
    if (pObject)
        pObject->Release();
    pObject = nullptr;
}
