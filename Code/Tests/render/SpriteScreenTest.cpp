// Sprites and a diagram overlay as they reach the screen: the graphics object
// started on the gl back end in a real window (a display, or a virtual one
// started here) on Mesa's software renderer, one frame of a textured sprite, a
// tinted one, a half-transparent one blended over both and an overlay of
// boxes and lines, read back and compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GlScreen.h"
#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cBillboardSprite.h"
#include "render/cDiagramOverlay.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"
#include "render/gfx_BaseGraphics.h"
#include "shell/BaseConfig.h"

namespace
{
constexpr int kSpriteShotSize = 64;

// A material of one blank texture filled texel by texel.
template <class Texel>
cMaterial* PaintedMaterial(cMaterialManager& materials, int32_t size, Texel texel)
{
    cMaterial* material = materials.CreateMaterial(size, size, 1, nullptr, nullptr, false);
    cTexture* texture = material->GetTexture(0);
    texture->Lock(false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texture->SetPixel(x, y, texel(x, y));
    texture->Unlock();
    return material;
}

void DrawFrame(IDirect3DDevice8* dev, cMaterialManager& materials, gl_screen::Image* frame)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    const uint32_t errors = GetLastDXError().m_uCount;
    // As the frame's dialog pass does before dialogs draw their sprites.
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    // Textured: a 4 x 4 checker of red and white stretched over 28 x 28 pixels.
    cMaterial* checker = PaintedMaterial(materials, 4, [](int x, int y) {
        return ((x + y) & 1) ? 0xFFFFFFFFu : 0xFFE00000u;
    });
    cBillboardSprite textured;
    textured.SetSourceRect({0, 0, 4, 4});
    const RECT left{2, 2, 30, 30};
    textured.DrawWithMaterial(checker, &left);

    // Tinted: black texels whose alpha carries the tint, full at the top and
    // half at the bottom; drawn without blending.
    cMaterial* tinted = PaintedMaterial(materials, 8, [](int, int y) { return y < 4 ? 0xFF000000u : 0x80000000u; });
    tinted->SetTint(255, 160, 0, false);
    cBillboardSprite tint;
    tint.SetSourceRect({0, 0, 8, 8});
    const RECT right{34, 2, 62, 30};
    tint.DrawWithMaterial(tinted, &right);

    // Blended: white modulated to half-transparent green over the other two.
    cMaterial* white = PaintedMaterial(materials, 4, [](int, int) { return 0xFFFFFFFFu; });
    cBillboardSprite glass;
    glass.SetSourceRect({0, 0, 4, 4});
    glass.UseMaterial(white);
    const RECT middle{14, 9, 50, 23};
    glass.AddQuad(&middle, nullptr, 0x00FF00, 128);
    FlushQuads(&glass);

    // An overlay over the bottom band: yellow boxes along a cyan diagonal.
    cDiagramOverlay overlay;
    overlay.scaleX = 60.0f;
    overlay.scaleY = 20.0f;
    overlay.offsetX = 2.0f;
    overlay.offsetY = 36.0f;
    overlay.AddLine(0, 0, 1, 1, 0xFF00FFFF, false);
    overlay.AddLine(2, 61, 62, 61, 0xFFFFFFFF, true);
    for (float t : {0.1f, 0.5f, 0.9f})
        overlay.AddBox(t, t, 0.05f, 0xFFFFFF00);
    EXPECT_TRUE(overlay.Draw());
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;

    ASSERT_TRUE(gl_screen::ReadBackBuffer(dev, kSpriteShotSize, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    for (cMaterial* m : {checker, tinted, white})
        m->Release();
}

TEST(SpriteScreenTest, TexturedTintedAndBlendedSpritesUnderAnOverlayLookLikeTheReference)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("sprite_screen_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder((folder / "install").string());
    cFileSystem::SetUserFolder((folder / "user").string());
    gl_screen::GlWindow window;
    if (!window.Open(kSpriteShotSize, kSpriteShotSize, "SpriteScreen"))
        GTEST_SKIP() << "no display, Xvfb or window";
    HWND hwnd = window.hwnd;
    // Put back what this test changes, whichever way it ends.
    struct Restore
    {
        BaseConfig config = GetBaseConfig();
        ~Restore()
        {
            GetBaseConfig() = config;
            *g_pRenderStateManager = cRenderStateManager();
        }
    } restore;
    GetBaseConfig().m_iWidth = kSpriteShotSize;
    GetBaseConfig().m_iHeight = kSpriteShotSize;
    cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    // The program-wide cache and stage set-up as at program start, whatever
    // ran before.
    *g_pRenderStateManager = cRenderStateManager();
    DeactivateShaders();

    BaseGraphics graphics;
    ASSERT_TRUE(graphics.initialize(HINSTANCE(), hwnd, nullptr, true, true, true));
    // The frame is read back, which the start-up's device does not allow:
    // the same device again with a lockable back buffer.
    DirectXInfo& dx = *graphics.GetDirectXInfo();
    dx.ReleaseDevice();
    ASSERT_EQ(dx.CreateDevice(hwnd, 0, HWND(), true), D3D_OK);
    InitQuadBuffers();
    IDirect3DDevice8* dev = dx.TheD3DDevice();
    EXPECT_EQ(platform::d3d::GetNullRecord(dev), nullptr);

    gl_screen::Image frame, again;
    DrawFrame(dev, *graphics.GetMaterialManager(), &frame);
    // A second frame, after the first one's textures were deleted, writes
    // further along the sprite ring and must look the same.
    DrawFrame(dev, *graphics.GetMaterialManager(), &again);
    EXPECT_EQ(frame.rgb, again.rgb);
    graphics.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    const std::string name = "render_sprites_frame.bmp";
    gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/" + name, frame);
    const std::string reference = std::string(GAME_FIXTURES_DIR) + "/" + name;
    if (gl_screen::UpdatingFixtures()) {
        ASSERT_TRUE(gl_screen::WriteBmp(reference, frame));
    }
    gl_screen::Image expected;
    ASSERT_TRUE(gl_screen::ReadBmp(reference, &expected)) << reference;
    // Rasterisers differ at edges: a few pixels may differ by more than a little.
    const int off = gl_screen::DifferingPixels(frame, expected);
    EXPECT_GE(off, 0) << "the reference has another size";
    EXPECT_LE(off, kSpriteShotSize * kSpriteShotSize / 50) << "pixels differing from " << reference;
}
}  // namespace
