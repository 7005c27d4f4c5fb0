// One dialog holding each widget as it reaches the screen: the graphics
// object on the gl back end in a real window (a display, or a virtual one
// started here) on Mesa's software renderer, the widgets driven by SDL
// events through the window procedure, one frame of the dialog pass read
// back and compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves
// the frame it drew under the reference's name in the build folder.
#include "GlScreen.h"
#include "test_widget_fixture.h"

#include <chrono>
#include <thread>

#include "platform/d3d/D3DControl.h"
#include "render/DirectXInfo.h"
#include "render/gfx_BaseGraphics.h"
#include "shell/BaseConfig.h"

namespace
{
constexpr int kWidth = 200, kHeight = 150;   // a quarter of the design screen

LRESULT ScreenProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (g_pDlgSys && m != WM_SETCURSOR && g_pDlgSys->HandleWindowMessage(h, m, w, l))
        return 0;
    return DefWindowProc(h, m, w, l);
}

void Pump(DlgSys& dlg)
{
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    dlg.UpdateFrame();
}

// A design point (800 x 600) on the window.
int Sx(int x) { return x * kWidth / 800; }
int Sy(int y) { return y * kHeight / 600; }

void Move(DlgSys& dlg, int x, int y)
{
    // The first motion finds the item under the mouse, the second reaches it.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(platform::win::PushMouseMotionEvent(Sx(x), Sy(y)));
        Pump(dlg);
    }
}

void Press(DlgSys& dlg, int x, int y, bool bDown)
{
    if (bDown)
        Move(dlg, x, y);   // a release comes where the mouse is held
    ASSERT_TRUE(platform::win::PushMouseButtonEvent(VK_LBUTTON, bDown, Sx(x), Sy(y)));
    Pump(dlg);
}

struct LineCombo : DlgCombobox
{
    LineCombo(DlgSys* p, const RECT& r) : DlgCombobox(p, &r) {}
    int32_t GetTextLineHeight() const override { return 20; }
};
}  // namespace

TEST(WidgetScreenTest, ADialogOfEveryWidgetDrivenByTheMouseLooksLikeTheReference)
{
    gl_screen::Display display;
    if (!display.Open())
        GTEST_SKIP() << "no display and no Xvfb";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("widget_screen_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder((folder / "install").string());
    cFileSystem::SetUserFolder((folder / "user").string());
    platform::win::SetHeadless(false);
    platform::win::ResetForTests();
    platform::win::SetManualClock(true);
    WNDCLASS wc{0, ScreenProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "WidgetScreen"};
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "WidgetScreen", "widgets", WS_POPUP, 0, 0, kWidth, kHeight, HWND(), HMENU(),
                               HINSTANCE(), nullptr);
    if (!hwnd)
    {
        platform::win::SetHeadless(true);
        GTEST_SKIP() << "no window on this display";
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ::SetFocus(hwnd);
    ASSERT_TRUE(platform::win::StartTestEvents());
    platform::d3d::SelectBackend(platform::d3d::Backend::Gl);
    struct Restore
    {
        BaseConfig config = GetBaseConfig();
        ~Restore()
        {
            g_pDlgSys = nullptr;
            GetBaseConfig() = config;
            *g_pRenderStateManager = cRenderStateManager();
            platform::d3d::SelectBackend(platform::d3d::Backend::Default);
            platform::win::SetManualClock(false);
            platform::win::ResetForTests();
            platform::win::SetHeadless(true);
            cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        }
    } restore;
    GetBaseConfig().m_iWidth = kWidth;
    GetBaseConfig().m_iHeight = kHeight;
    *g_pRenderStateManager = cRenderStateManager();
    DeactivateShaders();

    BaseGraphics graphics;
    ASSERT_TRUE(graphics.initialize(HINSTANCE(), hwnd, nullptr, true, true, true));
    DirectXInfo& dx = *graphics.GetDirectXInfo();
    dx.ReleaseDevice();
    ASSERT_EQ(dx.CreateDevice(hwnd, 0, HWND(), true), D3D_OK);
    InitQuadBuffers();
    IDirect3DDevice8* dev = dx.TheD3DDevice();

    {
        DlgSys dlg(nullptr, nullptr, SIZE{kWidth, kHeight});
        g_pDlgSys = &dlg;
        DlgItem* page = dlg.CreateItem(DLG_KIND_PANEL, u"Widgets_Dlg");
        page->SetRect(RECT{0, 0, 800, 600}, false, false);
        auto add = [&](DlgItem* p) { page->AddChild(p); return p; };

        auto slider_at = [&](RECT r) { return static_cast<DlgSlider*>(add(new DlgSlider(&dlg, &r))); };
        DlgSlider* slider = slider_at({40, 40, 360, 80});
        DlgSlider* progress = slider_at({40, 120, 360, 140});
        progress->SetProgressBar(true);
        progress->SetPosition(60);
        DlgSlider* vertical = slider_at({380, 40, 420, 260});
        vertical->SetPosition(25);
        auto* list = static_cast<RowsList*>(add(new RowsList(&dlg, {460, 40, 760, 240}, 20)));
        for (int i = 0; i < 16; ++i)
            list->AddItem(Utf8ToU16("row " + std::to_string(i)).c_str(), i, false);
        list->DisableItem(5);
        auto* text = static_cast<LinesBox*>(add(new LinesBox(&dlg, {40, 300, 360, 500}, 40, 10)));
        auto* combo = static_cast<LineCombo*>(add(new LineCombo(&dlg, {460, 300, 760, 500})));
        DlgItem* helped = add(dlg.CreateItem(DLG_KIND_BUTTON, u"Helped"));
        helped->SetRect(RECT{460, 540, 560, 580}, false, false);
        helped->CreateHelp(u"Balloon");
        dlg.OpenDialog(page);
        // What the display sends of its own (the pointer entering) comes first.
        for (int i = 0; i < 5; ++i)
        {
            Pump(dlg);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (const char16_t* p : {u"Spring", u"Summer", u"Autumn", u"Winter"})
            combo->AddItem(p, 0, false);

        // The user drags the slider to three quarters, picks row 3, steps the
        // text down twice with its arrow, opens the combo box and rests over
        // the button until its balloon shows.
        Press(dlg, 60, 60, true);
        Move(dlg, 280, 60);
        Press(dlg, 280, 60, false);
        EXPECT_EQ(slider->GetPosition(), 82);
        platform::win::AdvanceClock(600);
        Press(dlg, 500, 110, true);
        Press(dlg, 500, 110, false);
        EXPECT_EQ(list->GetSelectedIndex(), 3);
        for (int i = 0; i < 2; ++i)
        {
            platform::win::AdvanceClock(600);
            Press(dlg, 350, 495, true);
            Press(dlg, 350, 495, false);
        }
        EXPECT_EQ(text->GetTextLine(), 2);
        platform::win::AdvanceClock(600);
        Press(dlg, 750, 310, true);
        Press(dlg, 750, 310, false);
        EXPECT_TRUE(combo->IsDroppedDown());
        Move(dlg, 500, 360);
        EXPECT_EQ(combo->GetList()->GetSelectedIndex(), 2);
        Move(dlg, 500, 560);
        platform::win::AdvanceClock(100);
        Pump(dlg);
        EXPECT_TRUE(dlg.GetHelpCtrl()->IsShown());

        g_pRenderStateManager->RestoreDefaults(false);
        g_pRenderStateManager->ClearChangedFlags();
        ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(24, 32, 40), 1.0f, 0), D3D_OK);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        dlg.Draw();
        // The open drop-down list draws its rows over the text box's neighbour.
        combo->GetList()->DrawRowHighlights();
        list->DrawRowHighlights();
        ASSERT_EQ(dev->EndScene(), D3D_OK);
        gl_screen::Image frame;
        ASSERT_TRUE(gl_screen::ReadFrame(dev, kWidth, kHeight, &frame));
        EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        gl_screen::ExpectLikeReference(frame, "dialog_widgets_frame.bmp");
        dlg.CloseAll();
    }
    graphics.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
