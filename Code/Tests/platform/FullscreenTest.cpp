// Full screen without a mode change: where a client area is shown in a window
// of another size, how window points map back into it, and a gl device of
// 800 x 600 in full screen on a virtual display of 1024 x 768 (which has no
// 800 x 600 mode): the picture scaled over the whole display, the mouse in the
// game's coordinates, the back buffer black again after each Present, and the
// frames paced to the display's refresh where the swap cannot wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GlScreen.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "platform/win/WinInternal.h"

namespace {

using platform::win::ClientPlacement;

TEST(ClientPlacement, OneScaleFactorCentredWithBarsOnTheRest)
{
    struct Case {
        int cw, ch, ww, wh;
        ClientPlacement expected;
    };
    const Case cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},        // the same size: unscaled
        {800, 600, 1024, 768, {0, 0, 1024, 768}},      // the same aspect: no bars
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}},  // wider: bars at the sides
        {800, 600, 1280, 1024, {0, 32, 1280, 960}},    // taller: bars above and below
        {1024, 768, 800, 600, {0, 0, 800, 600}},       // a smaller window shrinks it
        {800, 600, 0, 768, {0, 0, 0, 0}},              // no window to show it in
        {0, 600, 1024, 768, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cw) + "x" + std::to_string(c.ch) + " in " + std::to_string(c.ww) + "x" +
                     std::to_string(c.wh));
        const ClientPlacement p = platform::win::PlaceClient(c.cw, c.ch, c.ww, c.wh);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(ClientPlacement, WindowPointsMapBackIntoTheClientArea)
{
    const ClientPlacement wide = platform::win::PlaceClient(800, 600, 1920, 1080);
    const ClientPlacement same = platform::win::PlaceClient(800, 600, 800, 600);
    const ClientPlacement screen = platform::win::PlaceClient(800, 600, 1024, 768);
    struct Case {
        const char* what;
        const ClientPlacement& placement;
        int x, y;
        LONG cx, cy;
    };
    const Case cases[] = {
        {"the picture's corner", wide, 240, 0, 0, 0},
        {"its last pixel", wide, 1679, 1079, 799, 599},
        {"its middle", wide, 960, 540, 400, 300},
        {"the left bar goes to the left edge", wide, 10, 540, 0, 300},
        {"the right bar goes to the right edge", wide, 1900, 5, 799, 2},
        {"New Game on a 1024 x 768 screen", screen, 768, 384, 600, 300},
        {"unscaled, a captured point outside stays", same, -5, 700, -5, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT p = platform::win::WindowPointToClient(c.placement, 800, 600, c.x, c.y);
        EXPECT_EQ(p.x, c.cx);
        EXPECT_EQ(p.y, c.cy);
    }
}

LRESULT FullscreenProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Puts the null back end and headless mode back on every way out of the test.
struct FullscreenRestore {
    ~FullscreenRestore()
    {
        if (dev)
            dev->Release();
        if (d3d)
            d3d->Release();
        platform::d3d::SelectBackend(platform::d3d::Backend::Default);
        platform::win::ResetForTests();
        platform::win::SetHeadless(true);
    }
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
};

// The pixel of the display at (x, y) in a grab of the whole screen.
const uint8_t* ScreenPixel(const gl_screen::Image& screen, int x, int y)
{
    return &screen.rgb[size_t(y * screen.width + x) * 3];
}

TEST(GlFullscreen, AnyBackBufferFillsTheDisplayScaledAndTheMouseMapsBack)
{
    gl_screen::Display display;
    if (const std::string missing = gl_screen::OpenInputDisplay(display, "1024x768x24"); !missing.empty())
        GTEST_SKIP() << missing;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    FullscreenRestore restore;
    platform::win::SetHeadless(false);
    platform::win::ResetForTests();
    WNDCLASS wc{CS_HREDRAW | CS_VREDRAW, FullscreenProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                "FullscreenTest"};
    ASSERT_NE(RegisterClass(&wc), 0);
    // The game's full-screen window: a popup without a caption at (0, 0).
    HWND hwnd = CreateWindowEx(WS_EX_APPWINDOW, "FullscreenTest", "full", 0x86000000, 0, 0, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    platform::d3d::SelectBackend(platform::d3d::Backend::Gl);
    IDirect3D8* d3d = restore.d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d);

    // The game's sizes are listed although the display has one mode only, and
    // Present meets the display's refresh, so no interval asks for frames at once.
    bool listed = false;
    for (UINT i = 0; i < d3d->GetAdapterModeCount(0); ++i) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
        listed |= mode.Width == 800 && mode.Height == 600;
    }
    EXPECT_TRUE(listed);
    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.PresentationIntervals, DWORD(D3DPRESENT_INTERVAL_ONE));

    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 800;
    params.BackBufferHeight = 600;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = hwnd;
    params.Windowed = FALSE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &dev), D3D_OK);
    restore.dev = dev;

    // Blue with a red top-left quarter: on the display the quarter is 512 x 384.
    const D3DRECT quarter{0, 0, 400, 300};
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->Clear(1, &quarter, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::string bmp = std::string(GAME_BINARY_DIR) + "/gl_fullscreen.bmp";
    gl_screen::Image screen;
    ASSERT_EQ(std::system(("import -window root bmp3:" + bmp + " 2>/dev/null").c_str()), 0);
    ASSERT_TRUE(gl_screen::ReadBmp(bmp, &screen));
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    struct Probe {
        int x, y;
        bool red;
    };
    for (const Probe& p : {Probe{4, 4, true}, Probe{500, 370, true}, Probe{530, 200, false}, Probe{200, 400, false},
                           Probe{1019, 763, false}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint8_t* px = ScreenPixel(screen, p.x, p.y);
        EXPECT_EQ(px[0] > 200, p.red);
        EXPECT_EQ(px[2] > 200, !p.red);
    }

    // The game still sees its 800 x 600 client area.
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);

    // Present discards the back buffer: the next frame starts from black.
    gl_screen::Image frame;
    ASSERT_TRUE(gl_screen::ReadFrame(dev, 800, 600, &frame));
    for (const Probe& p : {Probe{4, 4, true}, Probe{600, 400, false}})
        EXPECT_EQ(frame.rgb[size_t(p.y * 800 + p.x) * 3] | frame.rgb[size_t(p.y * 800 + p.x) * 3 + 2], 0);

    // A virtual display has no refresh to wait for: the caller paces to 60 Hz.
    EXPECT_EQ(platform::d3d::PresentPacingMicros(dev), 1000000u / 60);

    // A mouse event of the display arrives in the game's coordinates (the
    // display's own pointer, in its middle, may come too: at (400, 300)).
    ASSERT_TRUE(platform::win::PushMouseMotionEvent(768, 384));
    MSG msg{};
    bool moved = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_MOUSEMOVE) {
            moved |= GET_X_LPARAM(msg.lParam) == 600 && GET_Y_LPARAM(msg.lParam) == 300;
            EXPECT_LT(GET_X_LPARAM(msg.lParam), 800);
            EXPECT_LT(GET_Y_LPARAM(msg.lParam), 600);
        }
    EXPECT_TRUE(moved);
}

}  // namespace
