// Immediate line drawing and the axes on the null device: the vertices each
// draw reads, their colours, and the states set on the way.
#include <cstring>
#include <string>

#include "SceneFixture.h"
#include "platform/d3d/D3DXMath.h"
#include "render/gfx_BGUtils.h"

namespace
{
// Checks line and axes drawing by what reaches the null device. The fixture opens a scene on a
// fresh state cache and empties the record, then each test drives a primitive and reads back the
// recorded draws and calls. Vertex data comes back as raw bytes, which Vertex decodes. States are
// checked both as recorded calls and as the values left set, because a state that already holds
// its value sends no call.
class PrimitiveDrawingTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        FreshRenderStateCache(m_pDev);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        // Cleared last, so that exact call counts in the tests leave out the cache setup and
        // BeginScene.
        m_pRec->Clear();
    }
    void TearDown() override
    {
        // The scene is closed while the base fixture's device still exists.
        m_pDev->EndScene();
        SceneTest::TearDown();
    }

    // Copies vertex i out of the draw's byte buffer. There is no bounds check, so the tests assert
    // the buffer's size first.
    static D3DLVERTEX Vertex(const platform::d3d::NullDraw& draw, size_t i)
    {
        D3DLVERTEX v;
        std::memcpy(&v, draw.vertices.data() + i * sizeof(D3DLVERTEX), sizeof v);
        return v;
    }
};

TEST_F(PrimitiveDrawingTest, OutlineThenLineDrawsOneSegmentInTheLineColour)
{
    Scene scene;
    cBGPrimitive prim;
    prim.ResetTransform();
    // A strip of 4 lines needs 5 vertices: the four corners and the first one again.
    ASSERT_TRUE(prim.Begin(D3DPT_LINESTRIP, 4, false, true));
    EXPECT_TRUE(prim.m_bStatesChanged);
    prim.SetRectOutline({0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, 0x80FFFFFF);
    ASSERT_TRUE(prim.Draw());
    prim.SetColor(1.0f, 0.5f, 0.0f);
    // SetLine also replaces the strip set by Begin with a list of one line, so no second Begin is
    // needed.
    prim.SetLine({1, 2, 3}, {4, 5, 6});
    ASSERT_TRUE(prim.Draw());
    prim.End();
    EXPECT_FALSE(prim.m_bStatesChanged);

    ASSERT_EQ(m_pRec->draws.size(), 2u);
    const platform::d3d::NullDraw& outline = m_pRec->draws[0];
    EXPECT_EQ(outline.type, D3DPT_LINESTRIP);
    EXPECT_EQ(outline.primitiveCount, 4u);
    ASSERT_EQ(outline.vertices.size(), 5 * sizeof(D3DLVERTEX));
    EXPECT_EQ(Vertex(outline, 4).x, 0.0f);  // closed: back at the first corner
    EXPECT_EQ(Vertex(outline, 2).z, 10.0f);
    EXPECT_EQ(Vertex(outline, 3).color, 0x80FFFFFFu);
    EXPECT_EQ(Vertex(outline, 3).specular, 0xFF000000u);
    EXPECT_EQ(outline.fvf, kLVertexFVF);
    // 28 bytes: position 12, diffuse 4, specular 4 and one texture coordinate pair 8.
    EXPECT_EQ(outline.stride, 28u);

    const platform::d3d::NullDraw& line = m_pRec->draws[1];
    EXPECT_EQ(line.type, D3DPT_LINELIST);
    EXPECT_EQ(line.primitiveCount, 1u);
    ASSERT_EQ(line.vertices.size(), 2 * sizeof(D3DLVERTEX));
    // 0.5 becomes 0x7F, as 127.5 is cut down rather than rounded up; alpha is full.
    EXPECT_EQ(Vertex(line, 0).color, 0xFFFF7F00u);
    EXPECT_EQ(Vertex(line, 1).x, 4.0f);

    // Colour from the vertices, clipping and lighting off, the line format.
    EXPECT_TRUE(m_pRec->Contains("SetTextureStageState(0,1,3)"));
    // Stage 0 takes argument 2, the diffuse colour, as its colour; the next call turns its alpha
    // operation off.
    EXPECT_TRUE(m_pRec->Contains("SetTextureStageState(0,3,0)"));
    EXPECT_TRUE(m_pRec->Contains("SetTextureStageState(0,4,1)"));
    // The second draw and End add no further stage calls.
    EXPECT_EQ(m_pRec->Count("SetTextureStageState"), 3u);
    EXPECT_EQ(RenderState(D3DRS_CLIPPING), DWORD(FALSE));
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), DWORD(FALSE));
    // 0x1c2 is position, diffuse, specular and one texture coordinate set.
    EXPECT_TRUE(m_pRec->Contains("SetVertexShader(0x000001c2)"));
}

TEST_F(PrimitiveDrawingTest, BeginWithoutFlagsSetsOnlyTheWorldTransform)
{
    cBGPrimitive prim;
    D3DXMatrixTranslation(reinterpret_cast<D3DXMATRIX*>(&prim.m_localCoordinate), 7, 8, 9);
    ASSERT_TRUE(prim.Begin(D3DPT_LINELIST, 2, false, false));
    EXPECT_FALSE(prim.m_bStatesChanged);
    ASSERT_EQ(m_pRec->calls.size(), 1u);
    // 256 is D3DTS_WORLD. Sending it leaves m_bStatesChanged false.
    EXPECT_EQ(m_pRec->calls[0], "SetTransform(256)");
    EXPECT_EQ(CachedTransform(D3DTS_WORLD)._41, 7.0f);

    // The third argument turns off depth testing and alpha blending.
    ASSERT_TRUE(prim.Begin(D3DPT_LINELIST, 2, true, false));
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), DWORD(FALSE));
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));

    // More primitives than the five vertices hold draw nothing.
    ASSERT_TRUE(prim.Begin(D3DPT_LINESTRIP, 5, false, false));
    // Five strip lines would need 6 vertices. Begin still accepts the count; it is Draw that
    // refuses it.
    EXPECT_FALSE(prim.Draw());
    EXPECT_TRUE(m_pRec->draws.empty());
}

TEST_F(PrimitiveDrawingTest, AxesAreThreeColouredLinesAtTheirWorldMatrix)
{
    Scene scene;
    cBGAxes axes;
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 100, 0, 50);
    ASSERT_TRUE(axes.DrawAxesAt(world)) << GetLastDXError().m_Message;
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    const platform::d3d::NullDraw& draw = m_pRec->draws[0];
    EXPECT_TRUE(draw.indexed && draw.userPointer);
    EXPECT_EQ(draw.type, D3DPT_LINELIST);
    EXPECT_EQ(draw.primitiveCount, 3u);
    // Two vertices for each axis, none shared, so that each line keeps a single colour.
    ASSERT_EQ(draw.vertices.size(), 6 * sizeof(D3DLVERTEX));
    const D3DCOLOR colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (size_t axis = 0; axis < 3; ++axis)
    {
        const D3DLVERTEX from = Vertex(draw, axis * 2), to = Vertex(draw, axis * 2 + 1);
        EXPECT_EQ(from.color, colors[axis]);
        EXPECT_EQ(to.color, colors[axis]);
        EXPECT_EQ(from.x + from.y + from.z, 0.0f);
        // Indexing from x picks x, y, then z, so axis 1 must end at y = 80.
        EXPECT_EQ((&to.x)[axis], 80.0f);
    }
    EXPECT_EQ(CachedTransform(D3DTS_WORLD)._41, 100.0f);
    // The colour operation goes out as ARG1, ARG2, OP.
    size_t arg1 = 0, arg2 = 0, op = 0;
    // Positions are stored as i + 1, leaving 0 to mean that the call was never made.
    for (size_t i = 0; i < m_pRec->calls.size(); ++i)
    {
        const std::string& c = m_pRec->calls[i];
        arg1 = c == "SetTextureStageState(0,2,2)" ? i + 1 : arg1;
        arg2 = c == "SetTextureStageState(0,3,0)" ? i + 1 : arg2;
        op = c == "SetTextureStageState(0,1,3)" ? i + 1 : op;
    }
    EXPECT_EQ(arg1, 0u);  // TEXTURE is ARG1's value already
    EXPECT_TRUE(arg2 > 0 && arg2 < op);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), DWORD(FALSE));

    m_pRec->Clear();
    ASSERT_TRUE(axes.DrawAxes());
    // Without a matrix the axes go back to the origin; the translation of 100 from the earlier
    // draw does not linger.
    EXPECT_EQ(CachedTransform(D3DTS_WORLD)._41, 0.0f);
}

}  // namespace
