// Diagram overlays on the null device: where boxes and lines land (scale,
// offset, the smallest box, the interface scale), what a draw sends (states,
// the box pattern, vertices, the two primitive lists), list growth and buffer
// rebuilding, released buffers after a lost device, and draws split at the
// 16-bit index limit.
#include <algorithm>
#include <cstring>
#include <string>

#include "ScreenDrawFixture.h"
#include "platform/d3d/D3DControl.h"
#include "render/cBillboardSprite.h"
#include "render/cDiagramOverlay.h"
#include "render/cTexture.h"

namespace
{
using platform::d3d::NullDraw;

// Checks diagram overlays on the null device by reading what they keep and what they send. A test
// places an overlay, adds boxes and lines in overlay units or screen pixels, then draws. The
// stored screen coordinates are compared directly, and the draws through the device record.
// Drawing empties the lists but keeps the buffers, so several tests fill an overlay again to see
// when buffers are reused, rebuilt or released. The interface scale, the box pattern and the list
// of living overlays are shared by the overlays, so tests that depend on the scale set it first.
class DiagramOverlayTest : public ScreenDrawTest
{
protected:
    // An overlay over the screen rectangle (100, 50)-(300, 250).
    static void Place(cDiagramOverlay& overlay)
    {
        // With this placement a coordinate maps to offset + value * 200: x 0.5 gives 100 + 100 =
        // 200 and y 0.25 gives 50 + 50 = 100. The expected numbers below rest on these values.
        overlay.scaleX = overlay.scaleY = 200.0f;
        overlay.offsetX = 100.0f;
        overlay.offsetY = 50.0f;
    }
};

TEST_F(DiagramOverlayTest, BoxesAndLinesLandOnTheScreenThroughScaleOffsetAndInterfaceScale)
{
    // The size is half the box's edge: 0.01 * 200 = 2 pixels to each side of the centre, so a
    // centre at x 200 gives right 202 and left 198.
    struct BoxCase
    {
        double interfaceX, interfaceY;
        float x, y, size;
        cDiagramOverlay::Box expected;  // right, left, bottom, top
    };
    // In the last row the y factor 1.28 moves the centre's y from 100 to 128 and stretches the
    // half size from 2 to 2.56 in both directions, while the centre's x stays at 200. Boxes
    // therefore stay square under an uneven interface scale.
    const BoxCase boxes[] = {
        {1.0, 1.0, 0.5f, 0.25f, 0.01f, {202, 198, 102, 98, 0}},
        {1.0, 1.0, 0.5f, 0.25f, 0.0035f, {201.25f, 198.75f, 101.25f, 98.75f, 0}},  // 0.7 raised to the smallest 1.25
        {1.28, 1.0, 0.5f, 0.25f, 0.01f, {202, 198, 102, 98, 0}},  // only the y factor counts for boxes
        {1.0, 1.28, 0.5f, 0.25f, 0.01f, {200 + 2 * 1.28f, 200 - 2 * 1.28f, 128 + 2 * 1.28f, 128 - 2 * 1.28f, 0}},
    };
    for (const BoxCase& c : boxes)
    {
        SCOPED_TRACE(testing::Message() << "box " << c.size << " at interface " << c.interfaceX << " x "
                                        << c.interfaceY);
        // The factors are set before the item is added, because the stored box already holds
        // scaled screen coordinates.
        cBillboardSprite::SetInterfaceScale(c.interfaceX, c.interfaceY);
        cDiagramOverlay overlay;
        Place(overlay);
        overlay.AddBox(c.x, c.y, c.size, 0xFF00FF00);
        ASSERT_EQ(overlay.GetBoxCount(), 1);
        const cDiagramOverlay::Box& b = overlay.GetBox(0);
        EXPECT_FLOAT_EQ(b.right, c.expected.right);
        EXPECT_FLOAT_EQ(b.left, c.expected.left);
        EXPECT_FLOAT_EQ(b.bottom, c.expected.bottom);
        EXPECT_FLOAT_EQ(b.top, c.expected.top);
        EXPECT_EQ(b.color, 0xFF00FF00u);
    }

    struct LineCase
    {
        double interfaceX, interfaceY;
        bool screenSpace;
        cDiagramOverlay::Line expected;
    };
    // The same four numbers are read in two ways. In overlay units, (0, 0.25) to (0.5, 0.5)
    // becomes (100, 100) to (200, 150), and an x factor of 1.28 turns 100 and 200 into 128 and
    // 256. In screen space they are stored untouched, whatever the interface scale.
    const LineCase lines[] = {
        {1.0, 1.0, false, {100, 100, 200, 150, 0}},
        {1.0, 1.0, true, {0, 0.25f, 0.5f, 0.5f, 0}},
        {1.28, 1.0, false, {128, 100, 256, 150, 0}},  // lines stretch with either factor
        {1.28, 1.0, true, {0, 0.25f, 0.5f, 0.5f, 0}},
    };
    for (const LineCase& c : lines)
    {
        SCOPED_TRACE(testing::Message() << "line, screen space " << c.screenSpace << " at interface "
                                        << c.interfaceX);
        cBillboardSprite::SetInterfaceScale(c.interfaceX, c.interfaceY);
        cDiagramOverlay overlay;
        Place(overlay);
        overlay.AddLine(0, 0.25f, 0.5f, 0.5f, 0xFFFF0000, c.screenSpace);
        const cDiagramOverlay::Line& l = overlay.GetLine(0);
        EXPECT_FLOAT_EQ(l.x0, c.expected.x0);
        EXPECT_FLOAT_EQ(l.y0, c.expected.y0);
        EXPECT_FLOAT_EQ(l.x1, c.expected.x1);
        EXPECT_FLOAT_EQ(l.y1, c.expected.y1);
    }

    // At scale 1 and offset 0 a line in overlay units lands where the same
    // line in screen pixels does.
    cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    cDiagramOverlay unit;
    unit.scaleX = unit.scaleY = 1.0f;
    unit.AddLine(3, 4, 30, 40, 0, false);
    unit.AddLine(3, 4, 30, 40, 0, true);
    // The comparison covers the whole struct, colour included, so both lines must be added with
    // the same colour. It also relies on a new overlay starting with offset 0, since only the
    // scale is set here.
    EXPECT_EQ(std::memcmp(&unit.GetLine(0), &unit.GetLine(1), sizeof(cDiagramOverlay::Line)), 0);
}

TEST_F(DiagramOverlayTest, DrawSendsPatternedBoxesThenPlainLinesAndEmptiesTheLists)
{
    cDiagramOverlay overlay;
    Place(overlay);
    // One box and two lines, one in each coordinate space, are enough to show the order of the
    // passes: boxes go out as the first draw, and both lines share the second.
    overlay.AddBox(0.5f, 0.25f, 0.01f, 0x80112233);
    overlay.AddLine(0, 0, 1, 1, 0xFF445566, false);
    overlay.AddLine(10, 20, 30, 40, 0xFF778899, true);
    EXPECT_TRUE(overlay.Draw()) << GetLastDXError().m_Message;

    ASSERT_EQ(m_pRec->draws.size(), 2u);
    const NullDraw& boxes = m_pRec->draws[0];
    EXPECT_EQ(boxes.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(boxes.primitiveCount, 2u);
    // Two triangles share the diagonal between corners 1 and 3. The corners run top left, top
    // right, bottom right, bottom left, as the table below lists them.
    EXPECT_EQ(boxes.indices, (std::vector<uint32_t>{0, 1, 3, 1, 2, 3}));
    EXPECT_EQ(boxes.fvf, kScreenVertexFVF);
    const struct
    {
        float x, y, u, v;
    } corners[4] = {{198, 98, 0, 0}, {202, 98, 1, 0}, {202, 102, 1, 1}, {198, 102, 0, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        // Corner positions are compared exactly, without tolerance; the whole-number box (198, 98)
        // to (202, 102) allows that.
        const cScreenVertex v = Vertex(boxes, i);
        EXPECT_EQ(v.x, corners[i].x) << i;
        EXPECT_EQ(v.y, corners[i].y) << i;
        EXPECT_EQ(v.u, corners[i].u) << i;
        EXPECT_EQ(v.v, corners[i].v) << i;
        EXPECT_EQ(v.rhw, 1.0f);
        EXPECT_EQ(v.diffuse, 0x80112233u);
    }
    // The box pattern: white, with rounded corners in its alpha.
    cTexture* pattern = GetDiagramPattern();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(boxes.textures[0], pattern->GetD3DTexture());
    const uint32_t expectedTexels[3][3] = {
        {0x00FFFFFF, 0xA4FFFFFF, 0xE0FFFFFF}, {0xA4FFFFFF, 0xF0FFFFFF, 0xFFFFFFFF}, {0xE0FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
    // The pattern's pixels are read between Lock and Unlock.
    pattern->Lock(true);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_EQ(pattern->GetPixel(column, row), expectedTexels[row][column]) << column << "," << row;
            // The bottom right corner must mirror the top left one through 7 - column and 7 - row,
            // which makes the pattern 8 texels wide and high. For example, texel (7, 7) is as
            // transparent as (0, 0).
            EXPECT_EQ(pattern->GetPixel(7 - column, 7 - row), expectedTexels[row][column]) << column << "," << row;
        }
    EXPECT_EQ(pattern->GetPixel(3, 4), 0xFFFFFFFFu);
    pattern->Unlock();

    const NullDraw& lines = m_pRec->draws[1];
    EXPECT_EQ(lines.type, D3DPT_LINELIST);
    EXPECT_EQ(lines.primitiveCount, 2u);
    EXPECT_EQ(lines.textures[0], nullptr);
    // Vertices 0 and 1 belong to the overlay line, whose end (1, 1) lands on y 50 + 200 = 250.
    // Vertices 2 and 3 belong to the screen line and keep their pixels.
    EXPECT_EQ(Vertex(lines, 0).x, 100.0f);
    EXPECT_EQ(Vertex(lines, 1).y, 250.0f);
    EXPECT_EQ(Vertex(lines, 1).u, 1.0f);  // as the buffer was first filled
    EXPECT_EQ(Vertex(lines, 2).x, 10.0f);
    EXPECT_EQ(Vertex(lines, 3).diffuse, 0xFF778899u);
    EXPECT_EQ(Vertex(lines, 3).z, 0.0f);

    // The line pass leaves blending and the texture off; colour from the vertices.
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), DWORD(FALSE));
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 31u);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), DWORD(FALSE));
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG2));
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), DWORD(D3DTA_DIFFUSE));
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE));

    // Both lists are used up: a second draw draws nothing, but sets its states.
    EXPECT_EQ(overlay.GetBoxCount(), 0);
    EXPECT_EQ(overlay.GetLineCount(), 0);
    m_pRec->Clear();
    // The state cache holds back values it believes are already set, so it is started afresh;
    // otherwise the second draw's states might not show in the record. The record is cleared again
    // afterwards to leave only what Draw itself sends.
    FreshRenderStateCache(m_pDev);
    m_pRec->Clear();
    // Draw reports whether it drew something, so false here means empty lists and not a device
    // error.
    EXPECT_FALSE(overlay.Draw());
    EXPECT_TRUE(m_pRec->draws.empty());
    EXPECT_TRUE(m_pRec->Contains("SetRenderState(27,1)"));
    EXPECT_TRUE(m_pRec->Contains("SetTextureStageState(0,4,1)"));
}

TEST_F(DiagramOverlayTest, ListsGrowBySixtyFourAndEachGrowthRebuildsTheBuffers)
{
    cDiagramOverlay overlay;
    Place(overlay);
    EXPECT_TRUE(overlay.AreBoxBuffersStale());
    // Exactly 64 boxes fill the first block of the list without making it grow.
    for (int i = 0; i < 64; ++i)
        overlay.AddBox(0.1f, 0.1f, 0.01f, 0xFFFFFFFF);
    EXPECT_EQ(overlay.GetBoxCapacity(), 64);
    overlay.Draw();
    EXPECT_FALSE(overlay.AreBoxBuffersStale());
    EXPECT_TRUE(overlay.AreLineBuffersStale());  // no lines, nothing built
    // 64 boxes of 4 vertices at 28 bytes make 7168 bytes, and 64 boxes of 6 indices at 2 bytes
    // make 768.
    EXPECT_TRUE(m_pRec->Contains("CreateVertexBuffer(7168,0x00000208,0x00000144,0)"));
    EXPECT_TRUE(m_pRec->Contains("CreateIndexBuffer(768,0x00000008,101,1)"));
    EXPECT_EQ(m_pRec->Count("CreateVertexBuffer"), 1u);

    // The same number again reuses the buffers; the 65th box grows the list.
    m_pRec->Clear();
    // The first draw emptied the list but left its capacity at 64, so these boxes fit again and
    // the buffers stay valid.
    for (int i = 0; i < 64; ++i)
        overlay.AddBox(0.1f, 0.1f, 0.01f, 0xFFFFFFFF);
    overlay.Draw();
    EXPECT_EQ(m_pRec->Count("CreateVertexBuffer"), 0u);
    for (int i = 0; i < 65; ++i)
        overlay.AddBox(0.1f, 0.1f, 0.01f, 0xFFFFFFFF);
    EXPECT_EQ(overlay.GetBoxCapacity(), 128);
    EXPECT_TRUE(overlay.AreBoxBuffersStale());
    overlay.Draw();
    // The buffer is sized by capacity and not by the number of boxes: 128 * 4 * 28 = 14336 bytes,
    // although only 65 boxes, or 130 triangles, are drawn.
    EXPECT_TRUE(m_pRec->Contains("CreateVertexBuffer(14336,0x00000208,0x00000144,0)"));
    ASSERT_FALSE(m_pRec->draws.empty());
    EXPECT_EQ(m_pRec->draws.back().primitiveCount, 130u);
}

TEST_F(DiagramOverlayTest, ReleasedBuffersOfEveryOverlayAreBuiltAgainOnTheNextDraw)
{
    cDiagramOverlay first, second;
    // A new overlay puts itself at the head of the shared list, which is how one release call
    // reaches them all.
    EXPECT_EQ(GetDiagramOverlayList(), &second);
    for (cDiagramOverlay* overlay : {&first, &second})
    {
        Place(*overlay);
        overlay->AddBox(0.5f, 0.5f, 0.01f, 0xFFFFFFFF);
        overlay->AddLine(0, 0, 1, 1, 0xFFFFFFFF, false);
        EXPECT_TRUE(overlay->Draw());
    }
    // Both overlays must lose their buffers here, not just the head of the list. Going stale as
    // well as null is what makes the next draw build them again.
    ReleaseDiagramOverlayBuffers();
    for (cDiagramOverlay* overlay : {&first, &second})
    {
        EXPECT_EQ(overlay->GetBoxVertexBuffer(), nullptr);
        EXPECT_EQ(overlay->GetLineVertexBuffer(), nullptr);
        EXPECT_TRUE(overlay->AreBoxBuffersStale());
        EXPECT_TRUE(overlay->AreLineBuffersStale());
    }
    // Nothing of the overlays stops the reset now.
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // The shared quad buffers have to go too, since a Direct3D 8 device cannot be reset while
    // resources in the default pool remain. The scene is ended before the reset and begun again
    // after it.
    ReleaseQuadBuffers();
    ASSERT_EQ(m_Graphics.GetDirectXInfo()->ResetDevice(), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    // A reset puts the device's states back to their defaults, so a cache that still remembered
    // the old values would skip states the next draw needs.
    FreshRenderStateCache(m_pDev);
    m_pRec->Clear();
    first.AddLine(0, 0, 1, 1, 0xFFFFFFFF, false);
    EXPECT_TRUE(first.Draw()) << GetLastDXError().m_Message;
    EXPECT_EQ(m_pRec->Count("CreateVertexBuffer"), 1u);  // only the lines had items
    {
        // An overlay takes itself off the list when destroyed: third heads it inside this block,
        // and second is the head again after it.
        cDiagramOverlay third;
        EXPECT_EQ(GetDiagramOverlayList(), &third);
    }
    EXPECT_EQ(GetDiagramOverlayList(), &second);
}

TEST_F(DiagramOverlayTest, ListsBeyondTheSixteenBitIndexLimitAreDrawnInSeveralDraws)
{
    cDiagramOverlay overlay;
    Place(overlay);
    // The running number is kept in the colour's low 24 bits, so the first vertex of a later draw
    // tells which item it starts with.
    for (int i = 0; i < 20000; ++i)
        overlay.AddBox(float(i) / 20000.0f, 0.5f, 0.001f, 0xFF000000u | uint32_t(i));
    for (int i = 0; i < 40000; ++i)
        overlay.AddLine(0, 0, 1, 1, 0xFF000000u | uint32_t(i), false);
    // The error count runs on across calls, so the draw is judged by the difference and not by
    // zero.
    const uint32_t errors = GetLastDXError().m_uCount;
    EXPECT_TRUE(overlay.Draw());
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;
    // Buffers hold what one draw can address, however long the lists.
    // (16384 boxes of 4 vertices and 32768 lines of 2 take the same bytes.)
    EXPECT_EQ(std::count(m_pRec->calls.begin(), m_pRec->calls.end(),
                         "CreateVertexBuffer(1835008,0x00000208,0x00000144,0)"),
              2);
    // 16-bit indices reach 65536 vertices, which is 16384 boxes or 32768 lines. The 20000 boxes
    // split into 16384 + 3616 and the 40000 lines into 32768 + 7232, boxes first.
    ASSERT_EQ(m_pRec->draws.size(), 4u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 2u * 16384);
    EXPECT_EQ(m_pRec->draws[1].primitiveCount, 2u * (20000 - 16384));
    // The second draw must continue with box 16384, right after the last one of the first draw, so
    // nothing is skipped or repeated at the split.
    EXPECT_EQ(Vertex(m_pRec->draws[1], 0).diffuse, 0xFF000000u | 16384u);
    EXPECT_EQ(m_pRec->draws[2].primitiveCount, 32768u);
    EXPECT_EQ(m_pRec->draws[3].primitiveCount, 40000u - 32768u);
    EXPECT_EQ(Vertex(m_pRec->draws[3], 0).diffuse, 0xFF000000u | 32768u);
}

TEST_F(DiagramOverlayTest, ShutdownReleasesTheSharedPattern)
{
    cDiagramOverlay overlay;
    Place(overlay);
    overlay.AddBox(0.5f, 0.5f, 0.01f, 0xFFFFFFFF);
    overlay.Draw();
    // Proves that the pattern exists before shutdown, since the null check at the end would
    // otherwise say nothing.
    ASSERT_NE(GetDiagramPattern(), nullptr);
    m_pDev->EndScene();
    m_Graphics.shutdown();
    // Shutdown has released the device, so the fixture's pointer to it must not be used any more.
    m_pDev = nullptr;
    EXPECT_EQ(GetDiagramPattern(), nullptr);
}
}  // namespace
