// The device a drawing benchmark renders on: a window of its own and a
// device of the null back end (counted draws) or of OpenGL (under a display).
#pragma once

#include <cstdlib>
#include <memory>

#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/DirectXInfo.h"
#include "render/cRenderStateManager.h"

// Why the back end cannot run here (null when it can): OpenGL needs a display,
// and draws in software so that runs compare.
inline const char* BenchBackendMissing(bool gl)
{
    if (!gl)
        return nullptr;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no DISPLAY for the gl back end";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return nullptr;
}

// Opens a size x size window of the class and its device; the render state
// manager draws on it and record is the null back end's tally (null under
// OpenGL). False when either cannot be made.
inline bool StartBenchDevice(bool gl, const char* className, WNDPROC proc, int size, std::unique_ptr<DirectXInfo>& info,
                             platform::d3d::NullRecord*& record)
{
    platform::win::SetHeadless(!gl);
    platform::d3d::SelectBackend(gl ? platform::d3d::Backend::Gl : platform::d3d::Backend::Null);
    WNDCLASS wc{0, proc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, className};
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, className, "bench", WS_CAPTION, 0, 0, size, size, HWND(), HMENU(), HINSTANCE(),
                               nullptr);
    if (!hwnd)
        return false;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    info = std::make_unique<DirectXInfo>();
    info->m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!info->m_pD3D)
        return false;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferFormat = gl ? D3DFMT_UNKNOWN : D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    if (info->m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &info->m_pDevice) !=
        D3D_OK)
        return false;
    *g_pRenderStateManager = cRenderStateManager();
    g_pRenderStateManager->SetDevice(info->m_pDevice);
    record = platform::d3d::GetNullRecord(info->m_pDevice);
    return true;
}
