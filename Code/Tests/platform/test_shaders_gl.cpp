// Shader programs on the gl back end under Xvfb: a textured triangle through
// a vertex and a pixel shader, and two quads through a vertex shader alone
// (the fixed texture stages colour them), whose colours come from constants
// picked by relative addressing. Compared with a reference image.
#include <gtest/gtest.h>

#include <string>

#include "GlScreen.h"
#include "platform/d3d/D3DControl.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/d3d/D3DXShader.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

namespace {

using gl_screen::Image;

constexpr int kShaderSize = 64;

// A null declaration selects a pixel shader, any other a vertex shader. Failure is reported
// through EXPECT and returned as 0, which no created shader has as its handle, so the caller can
// assert on the result. Both buffers are released here, and the caller owns just the handle.
DWORD Create(IDirect3DDevice8* dev, const std::string& text, const DWORD* declaration)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.data(), UINT(text.size()), 0, nullptr, &code, &errors);
    EXPECT_EQ(hr, D3D_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (errors)
        errors->Release();
    if (FAILED(hr))
        return 0;
    DWORD handle = 0;
    const DWORD* tokens = static_cast<const DWORD*>(code->GetBufferPointer());
    hr = declaration ? dev->CreateVertexShader(declaration, tokens, &handle, 0) : dev->CreatePixelShader(tokens, &handle);
    EXPECT_EQ(hr, D3D_OK);
    code->Release();
    return handle;
}

// The field order and sizes have to match texturedDecl: 12 bytes of position for v0, 4 of colour
// for v6 and 8 of texture coordinates for v7, a stride of 24.
struct ColorVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
// Matches plainDecl, with the position in v0 and a single float in v1. That float is the offset
// the picked shader loads into a0.x.
struct PlainVertex {
    float x, y, z, index;
};

// Draws the scene and copies the back buffer into frame. It returns void because the ASSERT macros
// leave the function with a plain return.
void DrawShaderScene(IDirect3DDevice8* dev, Image* frame)
{
    const DWORD texturedDecl[] = {0x20000000u, 0x40020000u, 0x40040006u, 0x40010007u, 0xFFFFFFFFu};
    const DWORD plainDecl[] = {0x20000000u, 0x40020000u, 0x40000001u, 0xFFFFFFFFu};
    const DWORD textured = Create(dev,
                                  "vs.1.1\n"
                                  "m4x4 oPos, v0, c4   ; world x view x projection, transposed\n"
                                  "mov oD0, v6\n"
                                  "mov oT0.xy, v7\n",
                                  texturedDecl);
    const DWORD modulate = Create(dev,
                                  "ps.1.1\n"
                                  "tex t0\n"
                                  "mul r0, t0, v0\n"
                                  "add r0.rgb, r0, c2   ; a lift from a constant\n",
                                  nullptr);
    // The colour of a vertex is constant 10 plus its index: 0 reads c10 and 2 reads c12. The other
    // two shaders do not touch this range, and c4 to c7 hold the matrix that both vertex shaders
    // share.
    const DWORD picked = Create(dev,
                                "vs.1.1\n"
                                "m4x4 oPos, v0, c4\n"
                                "mov a0.x, v1.x\n"
                                "mov oD0, c[a0.x + 10]\n",
                                plainDecl);
    ASSERT_NE(textured, 0u);
    ASSERT_NE(modulate, 0u);
    ASSERT_NE(picked, 0u);

    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // A two by two checkerboard: texels whose x + y is odd are white, the others dark grey. Rows
    // are stepped by Pitch, which may be larger than the eight bytes of a row.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
                ((x + y) & 1) ? 0xFFFFFFFF : 0xFF404040;
    tex->UnlockRect(0);

    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    D3DXMATRIX view, proj, wvp, transposed;
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 1.0f, 1.0f, 100.0f);
    D3DXMatrixMultiply(&wvp, &view, &proj);
    // m4x4 forms each output component as a dot product with one constant register, while D3DX
    // matrices multiply row vectors. The registers therefore need the columns of the matrix, which
    // the transpose turns into rows.
    D3DXMatrixTranspose(&transposed, &wvp);
    dev->SetVertexShaderConstant(4, &transposed, 4);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);  // a vertex shader does its own lighting

    // Goes to c2, which the pixel shader adds to rgb alone. At the red corner the texel 0x40 gives
    // about 0.25 red, and the lift adds 0.25 green while alpha stays 1.
    const float lift[4] = {0.0f, 0.25f, 0.0f, 0.0f};
    dev->SetPixelShaderConstant(2, lift, 1);
    dev->SetTexture(0, tex);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    const ColorVertex tri[3] = {{-2.2f, 1.8f, 0, 0xFFFF0000, 0, 0},
                                {0.0f, 1.8f, 0, 0xFFFF0000, 1, 0},
                                {-2.2f, -0.4f, 0, 0xFF0000FF, 0, 1}};
    dev->SetVertexShader(textured);
    dev->SetPixelShader(modulate);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColorVertex)), D3D_OK);

    // The vertex shader alone: the fixed stages select the diffuse colour.
    dev->SetPixelShader(0);
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Yellow, cyan and magenta land in c10, c11 and c12. Neither quad picks cyan, so an index that
    // is off by one shows up as a wrong colour.
    const float colors[3][4] = {{1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    dev->SetVertexShaderConstant(10, colors, 3);
    dev->SetVertexShader(picked);
    const PlainVertex yellow[4] = {{0.3f, 1.8f, 0, 0}, {2.2f, 1.8f, 0, 0}, {0.3f, 0.2f, 0, 0}, {2.2f, 0.2f, 0, 0}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, yellow, sizeof(PlainVertex)), D3D_OK);
    const PlainVertex magenta[4] = {{-2.2f, -0.8f, 0, 2}, {2.2f, -0.8f, 0, 2}, {-2.2f, -1.8f, 0, 2}, {2.2f, -1.8f, 0, 2}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, magenta, sizeof(PlainVertex)), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    // The picture is read before Present, since a swap may leave the back buffer's contents
    // undefined.
    ASSERT_TRUE(gl_screen::ReadBackBuffer(dev, kShaderSize, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // A plain vertex format replaces the bound program before the handles are deleted.
    dev->SetVertexShader(D3DFVF_XYZ);
    dev->DeleteVertexShader(textured);
    dev->DeleteVertexShader(picked);
    dev->DeletePixelShader(modulate);
    tex->Release();
}

TEST(GlShaderTest, DrawsThroughAssembledShadersLikeTheReference)
{
    gl_screen::GlWindowDevice gl;
    if (!gl.Start(kShaderSize, "GlShaderTest"))
        GTEST_SKIP() << "no display, no Xvfb or no window";
    Image frame;
    DrawShaderScene(gl.device, &frame);
    // The yellow quad (constant 10), the magenta band (constant 12): the
    // constants and the address register reach the program.
    auto at = [&](int x, int y) {
        const uint8_t* p = &frame.rgb[size_t(y * kShaderSize + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(at(50, 14), 0xFFFF00u);
    EXPECT_EQ(at(32, 50), 0xFF00FFu);
    gl_screen::ExpectLikeReference(frame, "platform_gl_shaders.bmp");
}

}  // namespace
