// Sprites and overlays across the recovery of a lost device: their default-pool
// buffers, still bound to the device by their last draws, are let go before
// the reset, and the next draws build them again and draw.
#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "render/cBillboardSprite.h"
#include "render/cDiagramOverlay.h"

namespace
{
using platform::d3d::DeviceLoss;
using platform::d3d::SimulateDeviceLoss;

class SpriteRecoveryTest : public FrameTest
{
protected:
    void TearDown() override
    {
        ReleaseDiagramPattern();  // the game's graphics object is not shut down between tests
        FrameTest::TearDown();
        *g_pRenderStateManager = cRenderStateManager();
    }
};

TEST_F(SpriteRecoveryTest, BuffersBoundByTheLastDrawsDoNotStopTheResetAndComeBackOnTheNextDraw)
{
    cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    cBillboardSprite sprite;
    ASSERT_TRUE(sprite.Create(16, 16));
    cDiagramOverlay overlay;
    overlay.scaleX = overlay.scaleY = 100.0f;
    const RECT dest{0, 0, 16, 16};
    auto drawBoth = [&] {
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        sprite.Draw(&dest);
        overlay.AddBox(0.5f, 0.5f, 0.05f, 0xFFFFFFFF);
        overlay.AddLine(0, 0, 1, 1, 0xFFFFFFFF, false);
        EXPECT_TRUE(overlay.Draw());
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    };
    drawBoth();
    ASSERT_EQ(m_pRec->draws.size(), 3u);

    SimulateDeviceLoss(DeviceLoss::NotReset);
    EXPECT_EQ(gGraphics.RecoverLostDevice(), D3D_OK);
    EXPECT_EQ(g_iLostDeviceStage, 0);
    EXPECT_EQ(GetSpriteQuadBatch().capacity, 0);
    EXPECT_EQ(overlay.GetBoxVertexBuffer(), nullptr);

    FreshRenderStateCache(m_pDev);
    m_pRec->Clear();
    drawBoth();
    EXPECT_EQ(GetSpriteQuadBatch().capacity, 512);
    EXPECT_EQ(m_pRec->Count("CreateVertexBuffer"), 3u);
    EXPECT_EQ(m_pRec->draws.size(), 3u);
}
}  // namespace
