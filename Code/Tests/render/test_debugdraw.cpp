// Debug drawing on the 3D scene: colours, the line batch with its growth and
// its draws split at the 16-bit index limit, the composite shapes, the
// political dialog that switches the scene target off, and projected texts;
// and on the overview map's diagram overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "maps/cOverviewMap.h"
#include "render/cDiagramOverlay.h"
#include "render/cDrawable.h"

namespace {

TEST(DebugColor, ComponentsAreTruncatedIntoArgb)
{
    struct Case {
        float rgb[3];
        uint32_t argb;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f}, 0xFFFF7F00u},
        {{1.0f, 0.988f, 0.7686f}, 0xFFFFFBC3u},
        {{0.0f, 0.0f, 0.0f}, 0xFF000000u},
        {{0.0f, 0.0f, 2.0f}, 0xFF0001FEu},  // out of range wraps into the next byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToARGB(c.rgb), c.argb) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
}

class DebugDrawTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ResetDebugLineBatch();
    }
    void TearDown() override
    {
        ResetDebugLineBatch();
        FrameTest::TearDown();
    }

    struct Line {
        float from[3], to[3];
        uint32_t fromColor, toColor;
    };
    // The lines of draw i, back in game coordinates (render (y, z, x)).
    std::vector<Line> Lines(size_t i = 0) const
    {
        const auto& bytes = m_pRec->draws.at(i).vertices;
        std::vector<Line> lines(bytes.size() / 32);
        for (size_t k = 0; k < lines.size(); ++k) {
            float v[8];
            std::memcpy(v, &bytes[k * 32], 32);
            lines[k] = {{v[2], v[0], v[1]}, {v[6], v[4], v[5]}, 0, 0};
            std::memcpy(&lines[k].fromColor, &v[3], 4);
            std::memcpy(&lines[k].toColor, &v[7], 4);
        }
        return lines;
    }

    // One pass: BeginFrame, the drawing, EndFrame, inside a scene.
    template <class F>
    void Pass(cDrawableImp& d, F draw)
    {
        m_pDev->BeginScene();
        d.BeginFrame();
        draw();
        d.EndFrame();
        m_pDev->EndScene();
    }

    static DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0xDEADDEAD;
        g_pRenderStateManager->GetRenderState(state, &value);
        return value;
    }

    const float m_Red[3] = {1, 0, 0};
};

TEST_F(DebugDrawTest, LinesGoToTheBatchInRenderOrderAndDrawInOneCall)
{
    cDrawableImp d(cDrawableImp::kScene);
    const cVector3f a(1, 2, 3), b(4, 5, 6);
    Pass(d, [&] {
        d.DrawLine(&a, &b, m_Red);
        d.DrawPoint(&a, m_Red);
    });
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(m_pRec->draws[0].type, D3DPT_LINELIST);
    EXPECT_EQ(m_pRec->draws[0].fvf, DWORD(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(2,0,10,0,5)"));
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].from[0], 1.0f);
    EXPECT_EQ(lines[0].from[2], 3.0f);
    EXPECT_EQ(lines[0].to[1], 5.0f);
    EXPECT_EQ(lines[0].fromColor, 0xFFFF0000u);
    EXPECT_EQ(lines[0].toColor, 0xFFFF0000u);
    // The point marker: A->B, B->C, C->D, D->A around the point.
    EXPECT_EQ(lines[1].from[0], 1.5f);
    EXPECT_EQ(lines[1].from[1], 2.5f);
    EXPECT_EQ(lines[1].to[1], 1.5f);
    EXPECT_EQ(lines[2].to[0], 0.5f);
    EXPECT_EQ(lines[2].to[1], 2.5f);
    // Unlit, untextured, over everything.
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), DWORD(FALSE));
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), DWORD(FALSE));
    EXPECT_EQ(DebugLineCount(), 0);
    // A pass without lines draws nothing.
    m_pRec->Clear();
    Pass(d, [] {});
    EXPECT_TRUE(m_pRec->draws.empty());
}

TEST_F(DebugDrawTest, ShapesAreMadeOfTheirLines)
{
    cDrawableImp d(cDrawableImp::kScene);
    const int32_t tile[2] = {0, 0};
    const cVector3f centre(10, 20, 1), origin(0, 0, 0), up(0, 0, 5);
    Pass(d, [&] {
        d.DrawTile(tile, m_Red);
        d.DrawCircle(&centre, 2.0f, m_Red, 4);
        d.DrawCircle(&centre, 2.0f, m_Red, 0);
        d.DrawArrow(&origin, &up, 1.0f, m_Red);
    });
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 4u + 4u + 4u);
    // The tile: (0, 0) to (6, 6) at height 0.
    const float tileCorners[4][2] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[size_t(i)].from[0], tileCorners[i][0]) << i;
        EXPECT_EQ(lines[size_t(i)].from[1], tileCorners[i][1]) << i;
        EXPECT_EQ(lines[size_t(i)].from[2], 0.0f);
    }
    // The circle of four segments through (x + r, y), (x, y + r), (x - r, y), (x, y - r) and back.
    const float circle[5][2] = {{12, 20}, {10, 22}, {8, 20}, {10, 18}, {12, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(lines[size_t(4 + i)].from[0], circle[i][0], 1e-5) << i;
        EXPECT_NEAR(lines[size_t(4 + i)].from[1], circle[i][1], 1e-5) << i;
        EXPECT_NEAR(lines[size_t(4 + i)].to[0], circle[i + 1][0], 1e-5) << i;
        EXPECT_NEAR(lines[size_t(4 + i)].to[1], circle[i + 1][1], 1e-5) << i;
        EXPECT_EQ(lines[size_t(4 + i)].from[2], 1.0f);
    }
    // A vertical arrow: no width, up to the tip, a zero line there, back, a zero line at the origin.
    EXPECT_EQ(lines[8].to[2], 5.0f);
    EXPECT_EQ(lines[9].from[2], 5.0f);
    EXPECT_EQ(lines[9].to[2], 5.0f);
    EXPECT_EQ(lines[10].to[2], 0.0f);
    EXPECT_EQ(lines[11].from[2], 0.0f);
    EXPECT_EQ(lines[11].to[2], 0.0f);
}

TEST_F(DebugDrawTest, TheBatchGrowsAndSplitsItsDrawsAtTheIndexLimit)
{
    cDrawableImp d(cDrawableImp::kScene);
    const cVector3f a(0, 0, 0), b(1, 1, 1);
    m_pDev->BeginScene();
    d.BeginFrame();
    EXPECT_EQ(DebugLineCapacity(), 1024);
    for (int i = 0; i < 1023; ++i)
        d.DrawLine(&a, &b, m_Red);
    EXPECT_EQ(DebugLineCapacity(), 1024);
    d.DrawLine(&a, &b, m_Red);  // the 1024th grows the batch first
    EXPECT_EQ(DebugLineCapacity(), 2048);
    for (int i = 1024; i < 40000; ++i)
        d.DrawLine(&a, &b, m_Red);
    EXPECT_EQ(DebugLineCount(), 40000);
    d.EndFrame();
    m_pDev->EndScene();
    ASSERT_EQ(m_pRec->draws.size(), 2u);
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(2,0,65536,0,32768)"));
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(2,0,14464,0,7232)"));
    for (const auto& draw : m_pRec->draws)
        for (uint32_t index : draw.indices)
            ASSERT_LT(index, 65536u);
    // A device loss empties the batch; the next pass makes it again.
    ResetDebugLineBatch();
    EXPECT_EQ(DebugLineCapacity(), 0);
    d.BeginFrame();
    EXPECT_EQ(DebugLineCapacity(), 1024);
}

TEST_F(DebugDrawTest, TextsAreProjectedAndNeedAMap)
{
    StartScene();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pScene->worldMatrixStack.LoadMatrix(identity);
    m_pScene->viewMatrixStack.LoadMatrix(identity);
    m_pScene->projMatrixStack.LoadMatrix(identity);
    m_pScene->m_fViewportX = 10, m_pScene->m_fViewportY = 20;
    m_pScene->m_fViewportWidth = 200, m_pScene->m_fViewportHeight = 100;
    // Game (x, y, z) is render (y, z, x): render (0.5, -0.5, 0) lands three
    // quarters across and three quarters down.
    const cVector3f s = cDrawableImp::ProjectToScreen(cVector3f(0.0f, 0.5f, -0.5f));
    EXPECT_FLOAT_EQ(s.x, 10 + 150);
    EXPECT_FLOAT_EQ(s.y, 20 + 75);

    cDrawableImp d(cDrawableImp::kScene);
    const cVector3f p(0, 0, 0);
    m_pRec->Clear();
    d.Printf(&p, m_Red, "no map %d", 1);
    EXPECT_TRUE(m_pRec->calls.empty());  // nothing without a current map
    ShowMap();
    std::string longText(2000, 'x');
    d.PrintfScreen(100, 50, m_Red, "%s", longText.c_str());
    // The text reaches the graphics object's debug text (its screen states).
    EXPECT_FALSE(m_pRec->calls.empty());
}

// Lines and points given with bit 1 reach the overview's overlay at the
// top-left corners of their tiles, as fractions of the overview; texts do not
// (they need bit 2 and the political dialog).
TEST_F(DebugDrawTest, OverlayTargetsDrawOnTheOverview)
{
    StartScene();
    MarkingMap* map = ShowMap();
    map->SetTileSize(6.0f, 6.0f);
    ASSERT_TRUE(map->CreateTileMap(10, 5));
    cOverviewMap overview(map);
    cDiagramOverlay& overlay = *overview.GetOverlay();
    overlay.scaleX = 200.0f, overlay.scaleY = 100.0f;
    overlay.offsetX = 10.0f, overlay.offsetY = 20.0f;

    struct Case {
        uint32_t flags;
        int32_t lines, boxes, batched;
    };
    const Case cases[] = {
        {cDrawableImp::kOverlay, 1, 1, 0},
        {cDrawableImp::kOverlayPolitical, 0, 0, 0},  // the political dialog is not open
        {cDrawableImp::kAll, 1, 1, 5},              // the overview and the scene in one call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        cDrawableImp d(c.flags, &overview);
        const cVector3f from(7.0f, 1.0f, 0.0f), to(32.0f, 200.0f, 5.0f);  // tiles (1, 0) and (5, 4 clamped)
        m_pRec->Clear();
        Pass(d, [&] {
            d.DrawLine(&from, &to, m_Red);
            d.DrawPoint(&to, m_Red);
            d.Printf(&from, m_Red, "text");
        });
        ASSERT_EQ(overlay.GetLineCount(), c.lines);
        ASSERT_EQ(overlay.GetBoxCount(), c.boxes);
        if (c.lines) {
            const cDiagramOverlay::Line& l = overlay.GetLine(0);
            EXPECT_FLOAT_EQ(l.x0, 10.0f + 200.0f * 0.1f);
            EXPECT_FLOAT_EQ(l.y0, 20.0f);
            EXPECT_FLOAT_EQ(l.x1, 10.0f + 200.0f * 0.5f);
            EXPECT_FLOAT_EQ(l.y1, 20.0f + 100.0f * 0.8f);
            EXPECT_EQ(l.color, 0xFFFF0000u);
        }
        size_t lineDraws = 0, batched = 0;
        for (size_t i = 0; i < m_pRec->draws.size(); ++i)
            if (m_pRec->draws[i].type == D3DPT_LINELIST) {
                ++lineDraws;
                batched = Lines(i).size();
            }
        EXPECT_EQ(lineDraws, c.batched ? 1u : 0u);
        EXPECT_EQ(batched, size_t(c.batched));  // the line and the point's four
        overlay.Draw();  // empties both lists
    }
}

}  // namespace
