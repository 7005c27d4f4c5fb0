// The frame: its order of work with and without a map, the dialog-only frame,
// failures, the per-frame return of unset states to their defaults, the screen
// fade over time, and the recovery of a lost device through every stage.
#include <gtest/gtest.h>

#include <cstring>

#include "FrameFixture.h"
#include "render/BaseMouseCursor.h"
#include "render/cDXVertexBuffer.h"
#include "shell/GameFrame.h"

namespace {

using platform::d3d::DeviceLoss;
using platform::d3d::SimulateDeviceLoss;
using platform::win::AdvanceClock;

const std::initializer_list<std::string> kFrameWork = {
    "Clear(", "BeginScene(", "<terrain>", "<objects>", "<overlays>", "DrawPrimitiveUP(", "EndScene(", "Present(",
};

TEST_F(FrameTest, OrderOfWork)
{
    struct Case {
        const char* what;
        bool map;
        bool dialogsOnly;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a full frame over a map",
         true,
         false,
         {"Clear(0,0x00000003,0xff000000,1,0)", "BeginScene()", "<terrain>", "<objects>", "<overlays>",
          "DrawPrimitiveUP(5,2,32)", "EndScene()", "Present()"}},
        {"without a map nothing is cleared and no scene drawn",
         false,
         false,
         {"BeginScene()", "DrawPrimitiveUP(5,2,32)", "EndScene()", "Present()"}},
        {"the dialog-only frame clears the target alone",
         true,
         true,
         {"Clear(0,0x00000001,0xff000000,1,0)", "BeginScene()", "DrawPrimitiveUP(5,2,32)", "EndScene()",
          "Present()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGameState();
        Scene scene;
        ASSERT_TRUE(scene.initialize(true, &gGraphics));
        gGraphics.setCurrentScene(&scene);
        cGrannySystem granny;
        g_pGrannySystem = &granny;
        if (c.map)
            ShowMap();
        gGraphics.StartFadeIn(1000);  // something for the fade to draw
        gGame.m_bProgressBarDone = true;
        m_pRec->Clear();
        const UINT presents = m_pRec->presents;

        const HRESULT hr = c.dialogsOnly ? gGraphics.renderDialogsOnly(true, true) : gGraphics.render(true, true);
        EXPECT_EQ(hr, D3D_OK);
        EXPECT_EQ(Calls(kFrameWork), c.calls);
        EXPECT_EQ(m_pRec->presents, presents + 1);
        EXPECT_EQ(scene.GetMouseCursor()->m_iUpdates, 1);  // the cursor's update ran once
        const bool scenePass = c.map && !c.dialogsOnly;
        EXPECT_EQ(scene.m_iFrameCounter, scenePass ? 1 : 0);
        EXPECT_EQ(granny.m_iFramesRendered, scenePass ? 1 : 0);  // the render lists, through the map's objects
        EXPECT_EQ(gGame.m_bProgressBarDone, c.dialogsOnly);      // a full frame lets input through again
        g_pGrannySystem = nullptr;
        gGraphics.setCurrentScene(nullptr);
    }
}

TEST_F(FrameTest, FailuresEndTheFrameEarly)
{
    Scene scene;
    ASSERT_TRUE(scene.initialize(true, &gGraphics));
    gGraphics.setCurrentScene(&scene);
    ShowMap();

    // A scene already begun: BeginScene fails, nothing is drawn or presented.
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    m_pRec->Clear();
    EXPECT_EQ(gGraphics.render(true, false), D3DERR_INVALIDCALL);
    EXPECT_EQ(Calls(kFrameWork), (std::vector<std::string>{"Clear(0,0x00000003,0xff000000,1,0)", "BeginScene()"}));
    EXPECT_EQ(GetLastDXError().m_Expression, "GetDirectXInfo()->TheD3DDevice()->BeginScene()");
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);

    // A lost device: the frame is drawn but Present fails.
    SimulateDeviceLoss(DeviceLoss::Lost);
    EXPECT_EQ(gGraphics.render(true, false), D3DERR_DEVICELOST);
    EXPECT_EQ(GetLastDXError().m_Expression, "showFrame()");
    // The shell's frame routine draws nothing while the device test fails.
    m_pRec->Clear();
    EXPECT_EQ(RenderGameFrame(false, false), 0);
    EXPECT_EQ(Calls(kFrameWork), (std::vector<std::string>{}));
    SimulateDeviceLoss(DeviceLoss::None);
    gGraphics.setCurrentScene(nullptr);
}

TEST_F(FrameTest, StatesNobodySetReturnToTheirDefaultsOneFrameLater)
{
    DWORD value = 0;
    g_pRenderStateManager->SetRenderState(D3DRS_FOGENABLE, TRUE);  // set while frame n is drawn
    ASSERT_EQ(RenderGameFrame(false, true), D3D_OK);                // frame n + 1
    g_pRenderStateManager->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    ASSERT_EQ(RenderGameFrame(false, true), D3D_OK);  // frame n + 2
    g_pRenderStateManager->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    EXPECT_TRUE(m_pRec->Contains("SetRenderState(28,0)"));
}

// The alpha of the fade quad of the last frame's draw, or -1 without one.
int FadeAlpha(const platform::d3d::NullRecord& record)
{
    if (record.draws.empty() || !record.draws.back().userPointer)
        return -1;
    uint32_t diffuse;
    std::memcpy(&diffuse, record.draws.back().vertices.data() + 16, 4);
    return int(diffuse >> 24);
}

int g_iFadeCalls = 0;
uintptr_t g_FadeValue = 0;
void CountFade(uintptr_t value)
{
    ++g_iFadeCalls;
    g_FadeValue = value;
}

TEST_F(FrameTest, FadeOutThenIn)
{
    g_iFadeCalls = 0;
    gGraphics.StartFadeOut(CountFade, 7, 1000);
    struct Step {
        DWORD advance;
        int alpha;
        int callbacks;
    };
    const Step out[] = {{0, -1, 0}, {500, 127, 0}, {499, 252, 0}, {1, 255, 1}, {500, 255, 1}};
    for (const Step& s : out) {
        SCOPED_TRACE(testing::Message() << "fading out, +" << s.advance);
        AdvanceClock(s.advance);
        m_pRec->Clear();
        m_pRec->draws.clear();
        ASSERT_EQ(gGraphics.renderDialogsOnly(true, false), D3D_OK);
        EXPECT_EQ(FadeAlpha(*m_pRec), s.alpha);
        EXPECT_EQ(g_iFadeCalls, s.callbacks);
    }
    EXPECT_EQ(g_FadeValue, 7u);
    const DWORD vertex = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
    EXPECT_EQ(m_pRec->draws.back().fvf, vertex);
    float corner[2];
    std::memcpy(corner, m_pRec->draws.back().vertices.data() + 3 * 32, 8);
    EXPECT_EQ(corner[0], 640.0f);
    EXPECT_EQ(corner[1], 480.0f);

    gGraphics.StartFadeIn(1000);
    const Step in[] = {{0, 255, 1}, {500, 127, 1}, {500, -1, 1}, {100, -1, 1}};
    for (const Step& s : in) {
        SCOPED_TRACE(testing::Message() << "fading in, +" << s.advance);
        AdvanceClock(s.advance);
        m_pRec->draws.clear();
        ASSERT_EQ(gGraphics.renderDialogsOnly(true, false), D3D_OK);
        EXPECT_EQ(FadeAlpha(*m_pRec), s.alpha);
        EXPECT_EQ(g_iFadeCalls, s.callbacks);
    }
}

class LostDeviceTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_TRUE(m_Pool.Create(2, 4, false, D3DFVF_XYZ, 12, true, true));  // dynamic: the default pool
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        g_pRenderStateManager->SetLight(0, &light);
        m_pRec->Clear();
    }
    void TearDown() override
    {
        m_Pool.Destroy();
        FrameTest::TearDown();
    }
    cDXVertexBufferPool m_Pool;
};

TEST_F(LostDeviceTest, RecoversThroughEveryStage)
{
    SimulateDeviceLoss(DeviceLoss::Lost);
    PostMessage(m_hWnd, kMsgResettable, 0, 0);  // the device becomes resettable during the first wait
    const DWORD start = GetTickCount();

    EXPECT_EQ(gGraphics.RecoverLostDevice(), D3D_OK);
    EXPECT_EQ(g_iLostDeviceStage, 0);
    EXPECT_EQ(g_iLostDeviceFailures, 0);
    EXPECT_FALSE(gGraphics.IsRecovering());
    EXPECT_GE(GetTickCount() - start, 500u + 750u + 1000u);

    // Release, reset, the forced restore of the cached state (the viewport is
    // sent again only then), the buffers, the final test: in this order.
    const long released = Find("ResourceManagerDiscardBytes(0)");
    const long reset = Find("Reset(", released);
    const long restored = Find("SetViewport(", reset);
    const long buffersAgain = Find("CreateVertexBuffer(", restored);
    const long tested = Find("TestCooperativeLevel()", buffersAgain);
    for (long at : {released, reset, restored, buffersAgain, tested})
        EXPECT_GE(at, 0);
    EXPECT_TRUE(m_pRec->Contains("SetLight(0,3)"));  // the light set before the loss
    D3DVIEWPORT8 viewport{};
    g_pRenderStateManager->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);
    EXPECT_EQ(Find("Reset(", reset + 1), -1);  // one reset
    EXPECT_NE(m_Pool.GetBuffer(0)->GetBuffer(), nullptr);
    EXPECT_TRUE(gGraphics.TestDevice(false));
}

TEST_F(LostDeviceTest, AQuitDuringAWaitKeepsTheStage)
{
    // Resettable on entry: straight to the release; the quit comes in the
    // wait before the reset.
    SimulateDeviceLoss(DeviceLoss::NotReset);
    PostMessage(m_hWnd, kMsgQuit, 0, 0);
    EXPECT_EQ(gGraphics.RecoverLostDevice(), 1);
    EXPECT_EQ(g_iLostDeviceStage, 2);
    EXPECT_TRUE(gGraphics.IsRecovering());
    EXPECT_TRUE(gGame.m_bQuit);
    EXPECT_EQ(Find("Reset("), -1);
    EXPECT_GE(Find("ResourceManagerDiscardBytes(0)"), 0);

    // With the quit flag set the recovery does not start its loop.
    m_pRec->Clear();
    EXPECT_EQ(gGraphics.RecoverLostDevice(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(Find("Reset("), -1);

    // The next call goes on from the reset; nothing is released twice.
    gGame.m_bQuit = false;
    m_pRec->Clear();
    EXPECT_EQ(gGraphics.RecoverLostDevice(), D3D_OK);
    EXPECT_EQ(Find("ResourceManagerDiscardBytes("), -1);
    EXPECT_GE(Find("Reset("), 0);
    EXPECT_EQ(g_iLostDeviceStage, 0);
    EXPECT_FALSE(gGraphics.IsRecovering());
}

TEST_F(LostDeviceTest, ADeviceUsableAgainEndsTheWait)
{
    SimulateDeviceLoss(DeviceLoss::Lost);
    PostMessage(m_hWnd, kMsgUsable, 0, 0);
    EXPECT_EQ(gGraphics.RecoverLostDevice(), D3D_OK);
    EXPECT_EQ(g_iLostDeviceStage, 0);
    EXPECT_FALSE(gGraphics.IsRecovering());
    EXPECT_EQ(Find("Reset("), -1);
}

TEST_F(LostDeviceTest, ThePresentOfAFrameCanTestAndRecover)
{
    SimulateDeviceLoss(DeviceLoss::NotReset);
    EXPECT_FALSE(gGraphics.TestDevice(false));  // reported only
    EXPECT_EQ(g_iLostDeviceStage, 0);
    EXPECT_EQ(gGraphics.showFrame(true), 0);  // not lost: no recovery from the not-reset state
    SimulateDeviceLoss(DeviceLoss::Lost);
    PostMessage(m_hWnd, kMsgResettable, 0, 0);
    EXPECT_EQ(gGraphics.showFrame(true), 1);  // lost: recovered
    EXPECT_GE(Find("Reset("), 0);
}

} // namespace
