// What the benchmarks on the gl back end share: the graphics object started
// once in a real window on $DISPLAY (Mesa's software renderer when
// LIBGL_ALWAYS_SOFTWARE=1, which is the default here).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"
#include "shell/BaseConfig.h"

inline LRESULT GlBenchWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Starts gGraphics on the gl back end in a width x height window; the first
// call decides, later calls answer the same.
inline bool StartGlGraphics(const char* pName, int width, int height)
{
    static bool s_bStarted = false, s_bOk = false;
    if (s_bStarted)
        return s_bOk;
    s_bStarted = true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::fprintf(stderr, "%s: no DISPLAY (start Xvfb :99 and set DISPLAY=:99)\n", pName);
        return false;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    cFileSystem::SetUserFolder("/tmp/" + std::string(pName) + "_user");
    platform::win::SetHeadless(false);
    platform::d3d::SelectBackend(platform::d3d::Backend::Gl);
    WNDCLASS wc{0, GlBenchWindowProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "GlBench"};
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "GlBench", pName, WS_CAPTION, 0, 0, width, height, HWND(), HMENU(), HINSTANCE(),
                               nullptr);
    if (!hwnd)
        return false;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    GetBaseConfig().m_iWidth = width;
    GetBaseConfig().m_iHeight = height;
    s_bOk = gGraphics.initialize(HINSTANCE(), hwnd, nullptr, true, true, true);
    if (!s_bOk)
        std::fprintf(stderr, "%s: the graphics did not start\n", pName);
    return s_bOk;
}
