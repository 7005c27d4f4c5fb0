// Helpers of the screen tests: a display (the one in $DISPLAY, or an Xvfb
// started for the test), 24-bit BMP images read and written, and the
// comparison of a frame with its reference image within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestImage.h"
#include "TestTime.h"
#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DDevice.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"


namespace gl_screen {


// The w x h part of an image from (x, y); the part must lie inside it.
inline Image Crop(const Image& img, int x, int y, int w, int h)
{
    Image out;
    out.width = w, out.height = h;
    out.rgb.reserve(size_t(w) * size_t(h) * 3);
    for (int row = 0; row < h; ++row)
    {
        const auto from = img.rgb.begin() + std::ptrdiff_t((size_t(y + row) * size_t(img.width) + size_t(x)) * 3);
        out.rgb.insert(out.rgb.end(), from, from + std::ptrdiff_t(w) * 3);
    }
    return out;
}

inline bool WriteBmp(const std::string& path, const Image& img)
{
    const int rowBytes = (img.width * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes * img.height);
    std::vector<uint8_t> out(54 + dataSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(img.width));
    put32(22, uint32_t(img.height));
    out[26] = 1, out[28] = 24;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgb[size_t(y * img.width + x) * 3];
            uint8_t* q = &out[54 + size_t(img.height - 1 - y) * rowBytes + size_t(x) * 3];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

inline bool ReadBmp(const std::string& path, Image* img)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (in.size() < 54 || in[0] != 'B' || in[1] != 'M' || in[28] != 24)
        return false;
    auto get32 = [&](size_t at) { return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24; };
    img->width = int(get32(18));
    img->height = int(get32(22));
    const int rowBytes = (img->width * 3 + 3) & ~3;
    const uint32_t offset = get32(10);
    if (img->width <= 0 || img->height <= 0 || offset + size_t(rowBytes) * img->height > in.size())
        return false;
    img->rgb.resize(size_t(img->width) * img->height * 3);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const uint8_t* q = &in[offset + size_t(img->height - 1 - y) * rowBytes + size_t(x) * 3];
            uint8_t* p = &img->rgb[size_t(y * img->width + x) * 3];
            p[0] = q[2], p[1] = q[1], p[2] = q[0];
        }
    return true;
}

// A display for the test: $DISPLAY, or an Xvfb started for it. Xvfb picks a
// free display number itself and writes it to a pipe once it accepts
// connections, so test programs starting their own servers at the same time
// never contend for one number. Stop takes the server down and unsets the
// $DISPLAY that Open set, so a later test starts a server of its own rather
// than reaching one that another program may by then hold under that number.
class Display {
public:
    bool Open(const char* pScreen = "320x240x24")
    {
        if (const char* d = std::getenv("DISPLAY"); d && *d)
            return true;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        // The write end becomes the server's descriptor 3 (dup2 clears
        // close-on-exec); the server ends with the test program, however that ends.
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            dup2(devNull, 2);
            dup2(fds[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", pScreen, "-nolisten", "tcp", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            pid_ = -1;
            close(fds[0]);
            return false;
        }
        // The number and a newline; end of file without them means the server failed.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + test_time::Limit(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{fds[0], POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            Stop();
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setDisplay_ = true;
        return true;
    }
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (setDisplay_) {
            unsetenv("DISPLAY");
            setDisplay_ = false;
        }
    }
    ~Display() { Stop(); }

private:
    pid_t pid_ = -1;
    bool setDisplay_ = false;
};

// A shown width x height window for the gl back end on Mesa's software
// renderer; Open is false (the test skips) without a display or a window.
// The destructor puts the null back end and headless mode back.
class GlWindow {
public:
    bool Open(int width, int height, const char* className)
    {
        if (!display_.Open())
            return false;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        platform::win::SetHeadless(false);
        platform::win::ResetForTests();
        WNDCLASS wc{CS_HREDRAW | CS_VREDRAW, Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, className};
        RegisterClass(&wc);
        hwnd = CreateWindowEx(0, className, "gl", WS_CAPTION | WS_SYSMENU, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
        if (!hwnd)
            return false;
        ShowWindow(hwnd, SW_SHOWNORMAL);
        platform::d3d::SelectBackend(platform::d3d::Backend::Gl);
        return true;
    }
    ~GlWindow()
    {
        platform::d3d::SelectBackend(platform::d3d::Backend::Default);
        platform::win::ResetForTests();
        platform::win::SetHeadless(true);
    }

    HWND hwnd = HWND();

private:
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
    Display display_;
};

// A windowed device on hwnd with a depth buffer and a back buffer that can be
// read back.
inline HRESULT CreateLockableDevice(IDirect3D8* d3d, HWND hwnd, IDirect3DDevice8** device)
{
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, device);
}

// A gl device with a lockable back buffer on a shown window of size x size;
// Start is false (the test skips) without a display or a window.
class GlWindowDevice {
public:
    bool Start(int size, const char* className)
    {
        if (!window_.Open(size, size, className))
            return false;
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d_)
            return false;
        return CreateLockableDevice(d3d_, window_.hwnd, &device) == D3D_OK;
    }
    ~GlWindowDevice()
    {
        if (device)
            device->Release();
        if (d3d_)
            d3d_->Release();
    }

    IDirect3DDevice8* device = nullptr;

private:
    GlWindow window_;
    IDirect3D8* d3d_ = nullptr;
};

// The top-left width x height texels of the device's back buffer (created
// lockable); false when it cannot be read.
inline bool ReadFrame(IDirect3DDevice8* dev, int width, int height, Image* frame)
{
    IDirect3DSurface8* bb = nullptr;
    if (dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK)
        return false;
    D3DLOCKED_RECT lr;
    if (bb->LockRect(&lr, nullptr, D3DLOCK_READONLY) != D3D_OK) {
        bb->Release();
        return false;
    }
    frame->width = width;
    frame->height = height;
    frame->rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
            uint8_t* q = &frame->rgb[size_t(y * width + x) * 3];
            q[0] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[2] = uint8_t(p);
        }
    bb->UnlockRect();
    bb->Release();
    return true;
}

// The top-left size x size texels of the back buffer.
inline bool ReadBackBuffer(IDirect3DDevice8* dev, int size, Image* frame) { return ReadFrame(dev, size, size, frame); }

// Pixels whose largest channel difference exceeds 12; -1 when the sizes differ.
inline int DifferingPixels(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return -1;
    int off = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        off += d > 12;
    }
    return off;
}

// GAME_UPDATE_FIXTURES=1 asks for the reference images to be written anew.
inline bool UpdatingFixtures()
{
    const char* update = std::getenv("GAME_UPDATE_FIXTURES");
    return update && std::string(update) == "1";
}

// Leaves the frame as `name` in the build folder, renews the reference when
// GAME_UPDATE_FIXTURES=1, and expects at most one pixel in fifty to differ
// from the reference (rasterisers differ at edges), or one in `divisor` for a
// picture with something moving in it.
inline void ExpectLikeReference(const Image& frame, const std::string& name, int divisor = 50)
{
    WriteBmp(std::string(GAME_BINARY_DIR) + "/" + name, frame);
    const std::string reference = std::string(GAME_FIXTURES_DIR) + "/" + name;
    if (UpdatingFixtures()) {
        ASSERT_TRUE(WriteBmp(reference, frame));
    }
    Image expected;
    ASSERT_TRUE(ReadBmp(reference, &expected)) << reference;
    const int off = DifferingPixels(frame, expected);
    ASSERT_GE(off, 0) << "size differs from " << reference;
    EXPECT_LE(off, frame.width * frame.height / divisor) << "pixels differing from " << reference;
}

// Starts a display of the test's own (windows of other screen tests must not
// cover the shot) for a test that drives it with xdotool and shoots it with
// ImageMagick's import; the reason to skip when that cannot be.
inline std::string OpenInputDisplay(Display& display, const char* pScreen)
{
    unsetenv("DISPLAY");
    if (!display.Open(pScreen))
        return "no display";
    if (std::system("command -v xdotool >/dev/null && command -v import >/dev/null") != 0)
        return "xdotool or imagemagick missing";
    return "";
}

}  // namespace gl_screen

namespace glscreen = gl_screen;
