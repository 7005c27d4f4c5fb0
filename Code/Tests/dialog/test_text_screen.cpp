// Interface resources as they reach the screen: the graphics object on the gl
// back end in a real window (a display, or a virtual one started here), one
// frame of a nine-part frame, a picture with an alpha picture blended over it,
// text in the staged sheet fonts (one line coloured by a colour code) and a
// debug line in the system font, read back and compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GlScreen.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "dialog/DlgSys.h"
#include "dialog/ResBitmap.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "platform/ImageFiles.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "shell/BaseConfig.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kWidth = 200, kHeight = 100;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

void Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// The pictures: a 12 x 12 frame with 4-pixel red borders around a dark checker, and a white disc whose alpha picture fades it out at the edge.
void InstallPictures(const fs::path& install)
{
    std::vector<uint32_t> frame(144);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool border = x < 4 || x >= 8 || y < 4 || y >= 8;
            frame[size_t(y * 12 + x)] = border ? 0xFFC02020u : ((x + y) & 1) ? 0xFF303030u : 0xFF202040u;
        }
    Write(install / "Pictures" / "frame.bmp", image_files::Png(12, 12, frame));
    std::vector<uint32_t> disc(256, 0xFFFFFFFFu), alpha(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int d2 = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
            const uint32_t a = d2 < 100 ? 255 : d2 < 225 ? 128 : 0;
            alpha[size_t(y * 16 + x)] = 0xFF000000u | a << 16 | a << 8 | a;
        }
    Write(install / "Pictures" / "disc.bmp", image_files::Png(16, 16, disc));
    Write(install / "Pictures" / "disc_a.bmp", image_files::Png(16, 16, alpha));
}

void DrawFrame(BaseGraphics& graphics, IDirect3DDevice8* dev, DlgSys& dlg, ResSys& res, glscreen::Image* frame)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    const uint32_t errors = GetLastDXError().m_uCount;
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    auto* pFrame = static_cast<ResBitmap*>(res.FindResource(u"frame"));
    auto* pDisc = static_cast<ResBitmap*>(res.FindResource(u"disc"));
    auto* pNormal = static_cast<ResFont*>(res.FindResource(u"Normal"));
    auto* pTitle = static_cast<ResFont*>(res.FindResource(u"Title"));
    ASSERT_TRUE(pFrame && pDisc && pNormal && pTitle);

    const RECT frameRect{4, 4, 196, 60};
    EXPECT_TRUE(pFrame->DrawTiled(nullptr, &frameRect, false, 1.0f));
    dlg.SetAlphaBlend(1);
    const RECT discRect{170, 64, 194, 88};
    pDisc->GetSprite()->Draw(&discRect);
    pTitle->DrawText(u"Tessarand", {8, 8, 184, 24}, ResFont::JUSTIFY_CENTRE, -1, 0, 0, true, ResFont::kCaretColour,
                     nullptr);
    pNormal->DrawText(u"Sheet \x01" u"01font\x01" u"00 text", {8, 34, 184, 20}, ResFont::JUSTIFY_LEFT, -1, 0, 0,
                      true, ResFont::kCaretColour, nullptr);
    dlg.SetAlphaBlend(0);
    g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    graphics.DrawDebugText(6, 66, u"System font");
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;
    ASSERT_TRUE(glscreen::ReadFrame(dev, kWidth, kHeight, frame));
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

uint32_t Brightest(const glscreen::Image& img, int left, int top, int right, int bottom)
{
    uint32_t best = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = &img.rgb[size_t(y * img.width + x) * 3];
            best = std::max<uint32_t>(best, uint32_t(p[0]) + p[1] + p[2]);
        }
    return best;
}

TEST(TextScreenTest, FramesPicturesAndTextInThreeFontsLookLikeTheReference)
{
    glscreen::Display display;
    if (!display.Open())
        GTEST_SKIP() << "no display and no Xvfb";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const fs::path folder = fs::temp_directory_path() / "text_screen_test";
    const fs::path install = folder / "install";
    fs::remove_all(folder);
    const fs::path stage = fs::path(GAME_BINARY_DIR) / "stage";
    fs::create_directories(install);
    fs::copy(stage / "Fonts", install / "Fonts", fs::copy_options::recursive);
    fs::create_directories(install / "Graphics");
    fs::copy_file(stage / "Graphics" / "DummyTexture.GR2", install / "Graphics" / "DummyTexture.GR2");
    InstallPictures(install);
    cFileSystem::SetInstallFolder(install.string());
    cFileSystem::SetUserFolder((folder / "user").string());
    OsChangeDirectory(u"\\");

    platform::win::SetHeadless(false);
    platform::win::ResetForTests();
    WNDCLASS wc{0, Proc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "TextScreen"};
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "TextScreen", "text", WS_CAPTION, 0, 0, kWidth, kHeight, HWND(), HMENU(),
                               HINSTANCE(), nullptr);
    if (!hwnd) {
        platform::win::SetHeadless(true);
        GTEST_SKIP() << "no window on this display";
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);
    platform::d3d::SelectBackend(platform::d3d::Backend::Gl);
    struct Restore
    {
        BaseConfig config = GetBaseConfig();
        ~Restore()
        {
            GetBaseConfig() = config;
            *g_pRenderStateManager = cRenderStateManager();
            ResFont::SetTextColourTable(nullptr, 0);
            ResFont::ForgetReadingProcedure();
            platform::d3d::SelectBackend(platform::d3d::Backend::Default);
            platform::win::ResetForTests();
            platform::win::SetHeadless(true);
        }
    } restore;
    GetBaseConfig().m_iWidth = kWidth;
    GetBaseConfig().m_iHeight = kHeight;
    cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    *g_pRenderStateManager = cRenderStateManager();
    DeactivateShaders();

    BaseGraphics graphics;
    ASSERT_TRUE(graphics.initialize(HINSTANCE(), hwnd, nullptr, true, true, true));
    DirectXInfo& dx = *graphics.GetDirectXInfo();
    dx.ReleaseDevice();
    ASSERT_EQ(dx.CreateDevice(hwnd, 0, HWND(), true), D3D_OK);
    InitQuadBuffers();
    IDirect3DDevice8* dev = dx.TheD3DDevice();

    static const GSOperatorEntry kNone[] = {{nullptr, nullptr}};
    static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
    GSInterpreter interp(kNone, kNoConstants, 0, 0, GS_NAME_CAPACITY);
    ResFont::ForgetReadingProcedure();
    const uint32_t colours[] = {0xFFFFFFFF, 0xFFFFD040};
    ResFont::SetTextColourTable(colours, 2);
    {
        DlgSys dlg(&interp, nullptr, SIZE{kWidth, kHeight});
        ResSys* pRes = nullptr;
        ASSERT_TRUE(CreateResSys(&pRes, &dlg, ResSys::kDefaultBuckets, ResSys::kDefaultBudget));
        ASSERT_EQ(g_pResSys, pRes);
        for (const char16_t* path : {u"Pictures\\frame.bmp", u"Pictures\\disc.bmp", u"Fonts\\Normal.gs",
                                     u"Fonts\\Title.gs", u"Fonts\\system.gs"}) {
            ResItem* p = pRes->CreateResource(path, -1);
            ASSERT_NE(p, nullptr);
            if (p->IsBitmap() || p->GetName() != u"system")
                p->ScriptAddRef();   // the system font loads on its first use
        }
        auto* pFrame = static_cast<ResBitmap*>(pRes->FindResource(u"frame"));
        pFrame->SetBorder(4, 4);
        pFrame->SetTiled(true);
        EXPECT_EQ(static_cast<ResFont*>(pRes->FindResource(u"Normal"))->GetLineHeight(), 15);

        glscreen::Image frame;
        DrawFrame(graphics, dev, dlg, *pRes, &frame);
        EXPECT_TRUE(static_cast<ResFont*>(pRes->FindResource(u"system"))->IsLoaded());
        // Text shows brighter than the frame's grey middle would alone, and the
        // system font's line below the frame is drawn at all.
        EXPECT_GT(Brightest(frame, 6, 66, 100, 80), 300u);
        delete pRes;
        EXPECT_EQ(g_pResSys, nullptr);
        glscreen::ExpectLikeReference(frame, "dialog_text_frame.bmp");
    }
    graphics.shutdown();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
}  // namespace
