// The gl back end in a real window (a display, or a virtual one started
// here) on Mesa's software renderer: a lit triangle, a textured quad and a
// blended pre-transformed quad, read back from the back buffer and compared
// with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew as gl_frame.bmp in the build folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "GlScreen.h"

namespace {

using namespace platform::d3d;
using namespace gl_screen;

constexpr int kSize = 64;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

struct LitVertex {
    float x, y, z, nx, ny, nz;
};
struct TexVertex {
    float x, y, z, u, v;
};
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
};

// Draws the test scene and returns the frame read from the back buffer.
void DrawScene(IDirect3DDevice8* dev, Image* frame)
{
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);

    D3DXMATRIX view, proj, world;
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 1.0f, 1.0f, 100.0f);
    D3DXMatrixIdentity(&world);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

    // Lit: a yellow-white directional light from the upper left on a grey material.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 0.6f, 1.0f};
    light.Direction = {0.6f, -0.5f, 0.62f};
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.9f, 0.9f, 0.9f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    dev->SetMaterial(&material);
    dev->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(40, 40, 40));
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Clockwise on screen (front facing); the normals lean toward the viewer's left.
    const LitVertex tri[3] = {{-2.2f, 1.5f, 0, -0.3f, 0, -1}, {-0.2f, 1.5f, 0, 0.3f, 0, -1}, {-1.2f, -1.0f, 0, 0, 0.3f, -1}};
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(LitVertex)), D3D_OK);
    // The same triangle wound the other way is culled.
    const LitVertex back[3] = {tri[0], tri[2], tri[1]};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, back, sizeof(LitVertex)), D3D_OK);

    // Textured: a 4x4 checker of red and white, point-sampled, modulated by nothing.
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
                ((x + y) & 1) ? 0xFFFFFFFF : 0xFFE00000;
    tex->UnlockRect(0);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(4 * sizeof(TexVertex), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                      D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    const TexVertex quad[4] = {{0.2f, 1.5f, 0, 0, 0}, {2.2f, 1.5f, 0, 1, 0}, {0.2f, -0.5f, 0, 0, 1}, {2.2f, -0.5f, 0, 1, 1}};
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
    dev->SetStreamSource(0, vb, sizeof(TexVertex));
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);

    // Pre-transformed: a half-transparent green band across the bottom, blended.
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const D3DCOLOR green = D3DCOLOR_ARGB(128, 0, 255, 0);
    const ScreenVertex band[4] = {{0, 48, 0, 1, green}, {64, 48, 0, 1, green}, {0, 60, 0, 1, green}, {64, 60, 0, 1, green}};
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, band, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);

    ASSERT_TRUE(ReadBackBuffer(dev, kSize, frame));
    dev->SetTexture(0, nullptr);
    dev->SetStreamSource(0, nullptr, 0);
    vb->Release();
    tex->Release();
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(GlRenderTest, DrawsLitTexturedAndPretransformedGeometryLikeTheReference)
{
    Display display;
    if (!display.Open())
        GTEST_SKIP() << "no display and no Xvfb";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    platform::win::SetHeadless(false);
    platform::win::ResetForTests();
    WNDCLASS wc{CS_HREDRAW | CS_VREDRAW, Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "GlTest"};
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "GlTest", "gl", WS_CAPTION | WS_SYSMENU, 0, 0, kSize, kSize, nullptr, nullptr,
                               nullptr, nullptr);
    if (!hwnd) {
        platform::win::SetHeadless(true);
        GTEST_SKIP() << "no window on this display";
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);

    SelectBackend(Backend::Gl);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), D3D_OK);
    EXPECT_EQ(GetNullRecord(dev), nullptr);

    Image frame;
    DrawScene(dev, &frame);
    // A second frame exercises the state shadows (nothing may be left stale).
    Image again;
    DrawScene(dev, &again);
    EXPECT_EQ(frame.rgb, again.rgb);
    dev->Release();
    d3d->Release();
    SelectBackend(Backend::Default);
    platform::win::ResetForTests();
    platform::win::SetHeadless(true);

    WriteBmp(std::string(GAME_BINARY_DIR) + "/gl_frame.bmp", frame);
    const std::string reference = std::string(GAME_FIXTURES_DIR) + "/platform_gl_frame.bmp";
    if (const char* update = std::getenv("GAME_UPDATE_FIXTURES"); update && std::string(update) == "1") {
        ASSERT_TRUE(WriteBmp(reference, frame));
    }
    Image expected;
    ASSERT_TRUE(ReadBmp(reference, &expected)) << reference;
    ASSERT_EQ(expected.width, kSize);
    ASSERT_EQ(expected.height, kSize);
    // Rasterisers differ at edges: allow small differences, and a few pixels more.
    const int off = DifferingPixels(frame, expected);
    EXPECT_LE(off, kSize * kSize / 50) << "pixels differing from " << reference;
}

}  // namespace
