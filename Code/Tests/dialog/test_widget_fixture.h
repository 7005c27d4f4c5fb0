// Helpers for the widget tests: mouse records fed straight to a widget, the
// manual clock, items with a fixed-size font stand-in, and a null device
// with a lockable 800 x 600 back buffer whose pixels the drawing tests read.
#pragma once

#include "DialogFixture.h"
#include "render/NullDevice.h"

#include "dialog/DlgMouseState.h"
#include "dialog/DlgWidgets.h"
#include "platform/win/WinControl.h"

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

// A null device whose back buffer can be read, and the dialog drawing state
// on it.
class WidgetDrawTest : public NullDeviceTest
{
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        m_hWnd = MakeWindow(800, 600);
        m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 800;
        p.BackBufferHeight = 600;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = m_hWnd;
        p.Windowed = TRUE;
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &m_pDevice),
                  D3D_OK);
        m_pRecord = platform::d3d::GetNullRecord(m_pDevice);
        FreshRenderStateCache(m_pDevice);
        m_pDlg = std::make_unique<DlgSys>(nullptr, nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
    }
    void TearDown() override
    {
        g_pDlgSys = nullptr;
        m_pDlg.reset();
        *g_pRenderStateManager = cRenderStateManager();
        NullDeviceTest::TearDown();
    }
    void ClearScreen() { m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }
    // The back buffer's pixels, row by row.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> out;
        IDirect3DSurface8* bb = nullptr;
        if (m_pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb) != D3D_OK)
            return out;
        D3DLOCKED_RECT lr;
        if (bb->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK)
        {
            out.resize(800 * 600);
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    out[size_t(y) * 800 + x] = static_cast<const uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x];
            bb->UnlockRect();
        }
        bb->Release();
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
