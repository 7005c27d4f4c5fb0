// The dialog pass of a frame on the null device: the states it sets, the
// filter chosen per item, the order of the open dialogs and the dragged item.
#include "render/NullDevice.h"

#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgets.h"
#include "render/cBillboardSprite.h"

namespace
{
// A panel that notes its name and the texture filter it is drawn with.
struct FilterPanel : DlgPanel
{
    // The device and the log are borrowed. Both belong to the fixture, so they outlive the dialog
    // systems local to a test body.
    FilterPanel(DlgSys* pDlgSys, const RECT& r, IDirect3DDevice8* pDevice, std::vector<std::string>* pLog)
        : DlgPanel(pDlgSys, &r), m_pDevice(pDevice), m_pLog(pLog)
    {
    }
    // Draws nothing. It reads the stage 0 filters in force at the moment of the call, so the log
    // shows both the draw order and the filter set for this item. If magnification and
    // minification differ, or are neither point nor linear, the bare name is logged and the
    // comparison in the test fails.
    bool Draw(bool) override
    {
        DWORD mag = 0, min = 0;
        m_pDevice->GetTextureStageState(0, D3DTSS_MAGFILTER, &mag);
        m_pDevice->GetTextureStageState(0, D3DTSS_MINFILTER, &min);
        m_pLog->push_back(U16ToUtf8(GetName()) + (mag == D3DTEXF_POINT && min == D3DTEXF_POINT ? " point" : "") +
                          (mag == D3DTEXF_LINEAR && min == D3DTEXF_LINEAR ? " linear" : ""));
        return true;
    }
    IDirect3DDevice8* m_pDevice;
    std::vector<std::string>* m_pLog;
};

class DialogDrawTest : public NullDeviceTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, then the device, then the state cache,
        // which is given that device.
        NullDeviceTest::SetUp();
        CreateDevice(1024, 768);
        FreshRenderStateCache(m_pDevice);
    }
    void TearDown() override
    {
        // The program-wide cache must not outlive the device it talks to.
        *g_pRenderStateManager = cRenderStateManager();
        // Every dialog system hands its scale to the sprites of the whole program.
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        NullDeviceTest::TearDown();
    }
    // The rectangle is in design pixels of the 800 x 600 layout and is not relative to a parent.
    // Every panel made here shares one log, so entries of different dialogs keep their relative
    // order.
    DlgItem* Make(DlgSys& dlg, const char16_t* pName, RECT r)
    {
        DlgItem* p = new FilterPanel(&dlg, r, m_pDevice, &m_Drawn);
        p->SetName(pName);
        return p;
    }
    std::vector<std::string> m_Drawn;
};
}  // namespace

TEST_F(DialogDrawTest, EveryOpenDialogIsDrawnOverTheSceneWithItsFilter)
{
    struct Case { SIZE screen; const char* sized; } cases[] = {
        {{800, 600}, "Sized point"},       // drawn 1:1: no smoothing
        {{1024, 768}, "Sized linear"},     // scaled: smoothed
    };
    for (const Case& c : cases)
    {
        // The whole list is compared below, so entries of the previous case must not remain.
        m_Drawn.clear();
        DlgSys dlg(nullptr, nullptr, c.screen);
        DlgItem* page = Make(dlg, u"Page", {0, 0, 400, 400});
        DlgItem* sized = Make(dlg, u"Sized", {10, 10, 50, 50});
        // Only this panel carries the flag, and only its expected filter changes between the two
        // cases; the others are expected linear even at 1:1.
        sized->SetFlag(DLG_FLAG_SIZETOCONTENT, true);
        page->AddChild(sized);
        DlgItem* moving = Make(dlg, u"Moving", {100, 100, 150, 150});
        moving->AddChild(Make(dlg, u"Carried", {110, 110, 120, 120}));
        moving->SetFlag(DLG_FLAG_MOVEABLE, true);
        page->AddChild(moving);
        DlgItem* top = Make(dlg, u"Top", {500, 0, 600, 100});
        dlg.OpenDialog(page);
        dlg.OpenDialog(top);

        // Start a drag on "Moving": it is drawn last, alone; its child in place.
        dlg.HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0,
                                MAKELPARAM(LONG(120 * c.screen.cx / 800), LONG(105 * c.screen.cy / 600)));
        // The hover item is looked up here. At 1024 x 768 the move went to (153, 134), which is
        // about (119.5, 104.7) in design pixels: inside Moving, but above Carried, which starts at
        // y 110.
        dlg.UpdateFrame();
        ASSERT_EQ(dlg.GetHoverItem(), moving);
        // A second press within 500 ms would count as a double click instead of a button down.
        platform::win::AdvanceClock(1000);
        // The position passed is 0, yet Moving is picked up: the target comes from the earlier
        // move, not from this message.
        dlg.HandleWindowMessage(HWND(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        ASSERT_EQ(dlg.GetMouseState()->m_pDragItem, moving);

        m_pRecord->Clear();
        EXPECT_TRUE(dlg.Draw());
        EXPECT_FALSE(dlg.IsDrawing());
        // Moving is missing from its place after Sized and appears once, at the end, while Carried
        // keeps its turn before Top.
        EXPECT_EQ(m_Drawn, (std::vector<std::string>{"Page linear", c.sized, "Carried linear", "Top linear",
                                                     "Moving linear"}));
        // Starts at 1 so that the expected 0 has to come from the device.
        DWORD v = 1;
        m_pDevice->GetRenderState(D3DRS_ZENABLE, &v);
        EXPECT_EQ(v, 0u);
        m_pDevice->GetRenderState(D3DRS_CULLMODE, &v);
        EXPECT_EQ(v, DWORD(D3DCULL_NONE));
        m_pDevice->GetRenderState(D3DRS_LIGHTING, &v);
        EXPECT_EQ(v, 0u);
        m_pDevice->GetTextureStageState(0, D3DTSS_MIPFILTER, &v);
        EXPECT_EQ(v, DWORD(D3DTEXF_NONE));
        // The device is 1024 x 768 in both cases, so the 800 x 600 case shows that the viewport
        // follows the dialog system's screen size.
        D3DVIEWPORT8 view{};
        m_pDevice->GetViewport(&view);
        EXPECT_EQ(view.Width, DWORD(c.screen.cx));
        EXPECT_EQ(view.Height, DWORD(c.screen.cy));

        // The source factor is still expected to be source alpha, although this mode leaves
        // blending off.
        EXPECT_TRUE(dlg.SetAlphaBlend(2));
        m_pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
        EXPECT_EQ(v, 0u);   // only mode 1 blends
        m_pDevice->GetRenderState(D3DRS_SRCBLEND, &v);
        EXPECT_EQ(v, DWORD(D3DBLEND_SRCALPHA));
        EXPECT_TRUE(dlg.SetTextured(false));
        m_pDevice->GetTextureStageState(0, D3DTSS_COLORARG1, &v);
        EXPECT_EQ(v, DWORD(D3DTA_DIFFUSE));
    }
}

TEST_F(DialogDrawTest, AScreenSizeChangeReachesTheSpritesInterfaceScale)
{
    DlgSys dlg(nullptr, nullptr, SIZE{1024, 768});
    // A reference to the program-wide batch, so later scale changes show through it. The
    // constructor has already set 1024 / 800 = 768 / 600 = 1.28.
    const cSpriteQuadBatch& batch = GetSpriteQuadBatch();
    EXPECT_DOUBLE_EQ(batch.interfaceScaleX, 1.28);
    EXPECT_DOUBLE_EQ(batch.interfaceScaleY, 1.28);
    struct Case
    {
        SIZE screen;
        bool apply;
        double spriteX, spriteY;  // interface scale of the sprites afterwards
        float mouseX, mouseY;
        // True on an axis whose sprite scale is not 1.
        bool activeX, activeY;
    };
    // The rows run in order on one dialog system, and the last depends on the one before: its
    // mouse scale is 400 / 800 = 0.5, while the sprites stay at 0.8 from 640 / 800. A height of 0
    // gives that axis a scale of 1.
    const Case cases[] = {
        {{800, 600}, true, 1.0, 1.0, 1.0f, 1.0f, false, false},
        {{1024, 768}, true, 1.28, 1.28, 1.28f, 1.28f, true, true},
        {{1600, 600}, true, 2.0, 1.0, 2.0f, 1.0f, true, false},
        {{640, 0}, true, 0.8, 1.0, 0.8f, 1.0f, true, false},
        // Without apply only the mouse follows; the sprites keep the last scale.
        {{400, 300}, false, 0.8, 1.0, 0.5f, 0.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.cx << "x" << c.screen.cy << (c.apply ? " applied" : ""));
        dlg.SetScreenSize(c.screen, c.apply);
        EXPECT_DOUBLE_EQ(batch.interfaceScaleX, c.spriteX);
        EXPECT_DOUBLE_EQ(batch.interfaceScaleY, c.spriteY);
        EXPECT_EQ(batch.scaleXActive, c.activeX);
        EXPECT_EQ(batch.scaleYActive, c.activeY);
        EXPECT_FLOAT_EQ(dlg.GetMouseScaleX(), c.mouseX);
        EXPECT_FLOAT_EQ(dlg.GetMouseScaleY(), c.mouseY);
        if (c.apply) {
            EXPECT_FLOAT_EQ(dlg.GetDrawScaleX(), float(c.spriteX));
            EXPECT_FLOAT_EQ(dlg.GetDrawScaleY(), float(c.spriteY));
        }
    }
}

TEST_F(DialogDrawTest, ScreenSizeScalesTheMouseAndClipsToTheScreen)
{
    DlgSys dlg(nullptr, nullptr, SIZE{1600, 1200});
    EXPECT_FLOAT_EQ(dlg.GetMouseScaleX(), 2.0f);
    dlg.HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(801, 599));
    // 801 / 2 = 400.5 and 599 / 2 = 299.5: the fraction is dropped, not rounded.
    EXPECT_EQ(dlg.GetMouseState()->m_Position.x, 400);
    EXPECT_EQ(dlg.GetMouseState()->m_Position.y, 299);
    RECT clipped{};
    // Clipping works in window pixels, against 1600 x 1200 and not the design size.
    EXPECT_TRUE(dlg.ClipToScreen({1500, -10, 1700, 50}, &clipped));
    EXPECT_EQ(clipped.right, 1600);
    EXPECT_EQ(clipped.top, 0);
    // The right edge is exclusive: a rectangle that starts at x = 1600 has nothing left on the
    // screen.
    EXPECT_FALSE(dlg.ClipToScreen({1600, 0, 1700, 50}, &clipped));

    // A window without a size yet keeps the mouse in design pixels.
    DlgSys empty(nullptr, nullptr, SIZE{0, 0});
    empty.HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(empty.GetMouseState()->m_Position.x, 300);
    EXPECT_EQ(empty.GetMouseState()->m_Position.y, 200);
    // With no screen area the dialog pass reports false.
    EXPECT_FALSE(empty.Draw());
}
