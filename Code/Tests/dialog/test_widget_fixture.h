// Helpers for the widget tests: mouse records fed straight to a widget, the
// manual clock, items with a fixed-size font stand-in, the screen of a
// graphics object on the null back end, and a window fed by SDL events.
#pragma once

#include "DialogFixture.h"
#include "render/TextureFixture.h"

#include <cstdio>

#include "dialog/DlgMouseState.h"
#include "dialog/DlgWidgets.h"
#include "platform/win/WinControl.h"
#include "render/cBillboardSprite.h"

// One mouse message as the widget sees it: position and event bits.
inline void Mouse(DlgItem* pItem, DlgMouseState& mouse, int32_t x, int32_t y, uint32_t uEvents = 0)
{
    mouse.m_Position = POINT{x, y};
    mouse.m_uEvents = uEvents;
    DlgHitInfo hit;
    pItem->HandleMouse(&mouse, &hit);
}

inline void Wait(DWORD ms) { platform::win::AdvanceClock(ms); }

// A text box whose text has a given number of lines of a given height.
struct LinesBox : DlgString
{
    LinesBox(DlgSys* pDlgSys, const RECT& r, int32_t iLines, int32_t iLineHeight)
        : DlgString(pDlgSys, &r), m_iLines(iLines), m_iLineHeight(iLineHeight)
    {
        SetText(u"text", false, false);
    }
    int32_t CountTextLines(int32_t) const override { return m_iLines; }
    int32_t GetLineCount() const override { return m_iLines; }
    int32_t GetTextLineHeight() const override { return m_iLineHeight; }
    int32_t m_iLines;
    int32_t m_iLineHeight;
};

// A list box whose font has rows of a given height.
struct RowsList : DlgListbox
{
    RowsList(DlgSys* pDlgSys, const RECT& r, int32_t iRowHeight) : DlgListbox(pDlgSys, &r), m_iRowHeight(iRowHeight)
    {
        SetText(u"", false, false);
    }
    int32_t GetTextLineHeight() const override { return m_iRowHeight; }
    int32_t m_iRowHeight;
};

// A graphics object started on the null back end with a dialog manager; the
// drawing tests read the screen as the recorded clears of the back buffer
// left it.
class WidgetDrawTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        m_pDlg = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    }
    void TearDown() override
    {
        m_pDlg.reset();
        g_pDlgSys = nullptr;
        TextureTest::TearDown();
        *g_pRenderStateManager = cRenderStateManager();
    }
    // Forgets what was drawn so far.
    void ClearScreen() { m_pRec->Clear(); }
    // The 800 x 600 screen after the recorded clears of rectangles, row by row.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> out(800 * 600, 0);
        for (const std::string& line : m_pRec->calls)
        {
            unsigned count = 0, flags = 0, colour = 0, stencil = 0;
            float z = 0;
            int l = 0, t = 0, r = 0, b = 0;
            if (std::sscanf(line.c_str(), "Clear(%u,0x%x,0x%x,%g,%u,{%d,%d,%d,%d})", &count, &flags, &colour, &z,
                            &stencil, &l, &t, &r, &b) != 9)
                continue;
            for (int y = std::max(t, 0); y < std::min(b, 600); ++y)
                for (int x = std::max(l, 0); x < std::min(r, 800); ++x)
                    out[size_t(y) * 800 + x] = colour;
        }
        return out;
    }
    // The smallest rectangle holding every pixel of the colour.
    static RECT BoundsOf(const std::vector<uint32_t>& pixels, uint32_t colour)
    {
        RECT r{800, 600, 0, 0};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (pixels[size_t(y) * 800 + x] == colour)
                    r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                             std::max<LONG>(r.bottom, y + 1)};
        return r;
    }
    std::unique_ptr<DlgSys> m_pDlg;
};

// A window whose messages go to the dialogs, fed by the win layer's SDL test
// events as a user's typing and input method would feed it.
class WidgetInputTest : public DialogTest
{
protected:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (g_pDlgSys && g_pDlgSys->HandleWindowMessage(hwnd, message, wParam, lParam))
            return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    void SetUp() override
    {
        DialogTest::SetUp();
        namespace win = platform::win;
        win::SetHeadless(true);
        win::ResetForTests();
        win::SetManualClock(true);
        ASSERT_TRUE(win::StartTestEvents());
        WNDCLASS wc{0, &WidgetInputTest::Proc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "WidgetTest"};
        ASSERT_NE(RegisterClass(&wc), 0);
        m_hWnd = CreateWindowEx(0, "WidgetTest", "Widgets", WS_POPUP, 0, 0, 800, 600, HWND(), HMENU(), HINSTANCE(),
                                nullptr);
        ASSERT_TRUE(m_hWnd);
        ShowWindow(m_hWnd, SW_SHOW);
        ::SetFocus(m_hWnd);
    }
    void TearDown() override
    {
        platform::win::ResetForTests();
        DialogTest::TearDown();
    }
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        m_pDlg->UpdateFrame();
    }
    void Type(const char* pUtf8)
    {
        ASSERT_TRUE(platform::win::PushTextInputEvent(pUtf8));
        Pump();
    }
    void Compose(const char* pComposing, const char* pResult)
    {
        ASSERT_TRUE(platform::win::PushTextEditingEvent(pComposing));
        Pump();
        ASSERT_TRUE(platform::win::PushTextInputEvent(pResult));
        Pump();
    }
    void Key(int vk)
    {
        ASSERT_TRUE(platform::win::PushKeyEvent(vk, true));
        ASSERT_TRUE(platform::win::PushKeyEvent(vk, false));
        Pump();
    }
    void Click(int x, int y)
    {
        ASSERT_TRUE(platform::win::PushMouseMotionEvent(x, y));
        Pump();
        ASSERT_TRUE(platform::win::PushMouseButtonEvent(VK_LBUTTON, true, x, y));
        Pump();
        ASSERT_TRUE(platform::win::PushMouseButtonEvent(VK_LBUTTON, false, x, y));
        Pump();
    }
    HWND m_hWnd{};
};
