// Billboard sprites on the null device: frame grids and source rectangles,
// the quads a draw writes (half-texel inset, interface scaling, colour and
// alpha), the states of tinted and untinted materials, the vertex ring with
// its no-overwrite and discarding locks, draws split at the 16-bit index
// limit, the buffers after a lost device, the diamond layout and ClearRect.
#include <cstring>
#include <string>
#include <vector>

#include "ScreenDrawFixture.h"
#include "platform/d3d/D3DControl.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cTexture.h"
#include "render/cTextureManager.h"

namespace
{
using platform::d3d::NullDraw;
using platform::d3d::ResourceSerial;

// Tests read three records: the null device's call lines and draws, the render-state cache, and
// the counters of the one batch that GetSpriteQuadBatch returns. That batch is shared by all
// sprites, so ring positions depend on every flush since the buffers were made.
class SpriteTest : public ScreenDrawTest
{
protected:
    cMaterialManager& Materials() { return *m_Graphics.GetMaterialManager(); }

    // Builds the record's line for a lock of the batch's vertex buffer, with offset and size in
    // bytes. The buffer's serial is read at the time of the call, so call this after the draw that
    // may have created the buffer. One quad is 4 vertices of 28 bytes, 112 bytes.
    std::string VertexLock(UINT offset, UINT size, DWORD flags) const
    {
        // The longest line, with ten digits in each number, is 52 characters, so 96 leaves room.
        char line[96];
        std::snprintf(line, sizeof line, "Lock(VB#%u,%u,%u,0x%08x)",
                      ResourceSerial(GetSpriteQuadBatch().vertexBuffer), offset, size, flags);
        return line;
    }

    // Appends n quads of one pixel each at (i, 0) and flushes them.
    static void FlushQuadRow(cBillboardSprite& sprite, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // The left edge equals the quad's number, so at scale 1.0 a vertex read back from a
            // draw tells which quad it came from.
            const RECT dest{i, 0, i + 1, 1};
            // No source rectangle is given, so the quad takes the sprite's current one.
            sprite.AddQuad(&dest, nullptr, 0xFFFFFF, 255);
        }
        FlushQuads(&sprite);
    }
};

TEST_F(SpriteTest, FrameGridsCutTheImageAndIgnoreFramesBeyondTheCount)
{
    cBillboardSprite sprite;
    ASSERT_TRUE(sprite.Create(128, 64));
    EXPECT_TRUE(sprite.OwnsMaterial());
    EXPECT_EQ(sprite.m_iWidth, 128);
    EXPECT_EQ(sprite.m_iHeight, 64);
    RECT r = sprite.GetSourceRect();
    EXPECT_EQ(r.right, 128);
    EXPECT_EQ(r.bottom, 64);

    // 128 / 32 gives 4 columns and 64 / 32 gives 2 rows: frames 0 to 7, counted along the rows.
    sprite.SetFrameSize(32, 32);
    EXPECT_EQ(sprite.GetFrameCount(), 8u);
    // Frame 5 is column 1 of row 1, so its rectangle starts at (32, 32).
    sprite.SetFrame(5);
    r = sprite.GetSourceRect();
    EXPECT_EQ(r.left, 32);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 64);
    EXPECT_EQ(sprite.m_iSourceWidth, 32);
    // 8 is one past the last frame. The call is ignored and not clamped, so frame 5 stays.
    sprite.SetFrame(8);
    EXPECT_EQ(sprite.GetCurrentFrame(), 5u);

    // Frames larger than the image, or of no size, give no frames at all.
    struct Case
    {
        uint32_t width, height;
    };
    // 256 goes into 128 no times, so there are no columns. The zero sizes must be caught before
    // they are divided by.
    for (const Case& c : {Case{256, 32}, Case{0, 32}, Case{32, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        sprite.SetFrameSize(c.width, c.height);
        EXPECT_EQ(sprite.GetFrameCount(), 0u);
        // Even frame 0 is out of range when the count is 0, so the frame chosen under the earlier
        // grid remains.
        sprite.SetFrame(0);
        EXPECT_EQ(sprite.GetCurrentFrame(), 5u);
    }

    // A rectangle set by hand needs no grid. The result is its size, 20 - 4 by 40 - 8, and the
    // sprite's own width follows it.
    const SIZE size = sprite.SetSourceRect({4, 8, 20, 40});
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 32);
    EXPECT_EQ(sprite.m_iWidth, 16);
}

TEST_F(SpriteTest, AStringOfGlyphsIsOneDrawOfFramesAtTheirPositions)
{
    // A font's way: frames of a 4 x 2 grid of 32 x 32 glyphs, each placed and
    // appended, one flush at the end.
    cBillboardSprite font;
    ASSERT_TRUE(font.Create(128, 64));
    font.SetFrameSize(32, 32);
    struct Glyph
    {
        uint32_t frame;
        int32_t x, y;
        float u, v;  // the frame's top-left texel, over the surface
    };
    // Frame 5 is column 1, row 1, hence texel (32, 32); frame 7 is column 3, row 1, hence (96,
    // 32).
    const Glyph glyphs[] = {{0, 10, 5, 0, 0}, {5, 42, 5, 32, 32}, {7, 74, 9, 96, 32}};
    // With null the sprite goes on with the picture Create made: the coordinates expected below
    // are divided by its 128 x 64 surface.
    font.UseMaterial(nullptr);
    for (const Glyph& g : glyphs)
    {
        // Frame and position must be set before AddQuad, which reads them for the null rectangles.
        // Changing them for the next glyph must leave quads already appended as they were.
        font.SetFrame(g.frame);
        font.SetPosition(g.x, g.y);
        font.AddQuad(nullptr, nullptr, 0x00FF00, 0xC0);
    }
    FlushQuads(&font);
    // Nothing is drawn until the flush, so three glyphs make one draw of 3 x 2 triangles.
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    const NullDraw& draw = m_pRec->draws[0];
    EXPECT_EQ(draw.primitiveCount, 6u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const Glyph& g = glyphs[i];
        // A quad's vertices run top left, top right, bottom right, bottom left, so the opposite
        // corners are 4i and 4i + 2.
        const cScreenVertex tl = Vertex(draw, 4 * i), br = Vertex(draw, 4 * i + 2);
        EXPECT_EQ(tl.x, float(g.x));
        EXPECT_EQ(tl.y, float(g.y));
        EXPECT_EQ(br.x, float(g.x + 32));
        EXPECT_EQ(br.y, float(g.y + 32));
        // For frame 5, u runs from 32.5 / 128 to 63.5 / 128. The inset of half a texel keeps
        // filtering from mixing in the neighbouring glyph.
        EXPECT_FLOAT_EQ(tl.u, (g.u + 0.5f) / 128);
        EXPECT_FLOAT_EQ(tl.v, (g.v + 0.5f) / 64);
        EXPECT_FLOAT_EQ(br.u, (g.u + 31.5f) / 128);
        EXPECT_FLOAT_EQ(br.v, (g.v + 31.5f) / 64);
        EXPECT_EQ(tl.diffuse, 0xC000FF00u);
    }
}

TEST_F(SpriteTest, QuadsLandOnTheScaledDestinationWithHalfTexelInsetCoordinates)
{
    struct Case
    {
        double scaleX, scaleY;
        bool scaleToScreen;
        bool withDest;
        float left, top, right, bottom;
    };
    // In the last case there is no destination: the quad starts at position (5, 6) and takes the
    // 64 x 64 source size, so it ends at (69, 70) before scaling. Its two scales differ to show
    // that x and y are scaled separately.
    const Case cases[] = {
        {1.0, 1.0, true, true, 10, 20, 110, 70},
        {1.28, 1.28, true, true, 10 * 1.28f, 20 * 1.28f, 110 * 1.28f, 70 * 1.28f},  // 1024 x 768 over 800 x 600
        {1.28, 1.28, false, true, 10, 20, 110, 70},
        {1.28, 1.0, true, false, 5 * 1.28f, 6, 69 * 1.28f, 70},  // the position and the source size
    };
    cBillboardSprite sprite;
    ASSERT_TRUE(sprite.Create(64, 64));
    sprite.SetPosition(5, 6);
    sprite.SetAlpha(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scaleX << " x " << c.scaleY << " toScreen " << c.scaleToScreen);
        // The scale is shared by all sprites, so it is set again for each case; the fixture's
        // TearDown puts back 1.0.
        cBillboardSprite::SetInterfaceScale(c.scaleX, c.scaleY);
        sprite.m_bScaleToScreen = c.scaleToScreen;
        m_pRec->Clear();
        const RECT dest{10, 20, 110, 70};
        sprite.Draw(c.withDest ? &dest : nullptr);
        ASSERT_EQ(m_pRec->draws.size(), 1u) << GetLastDXError().m_Message;
        const NullDraw& draw = m_pRec->draws[0];
        EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_EQ(draw.fvf, kScreenVertexFVF);
        EXPECT_EQ(draw.stride, 28u);
        // Two triangles share the edge from vertex 1 to vertex 3. Both run counter-clockwise on
        // the screen, so on a real device D3DCULL_CCW would drop them; the null device records
        // them regardless.
        EXPECT_EQ(draw.indices, (std::vector<uint32_t>{0, 3, 1, 1, 3, 2}));
        ASSERT_EQ(draw.vertices.size(), 4 * sizeof(cScreenVertex));
        const float lo = 0.5f / 64, hi = 63.5f / 64;
        const struct
        {
            float x, y, u, v;
        } corners[4] = {{c.left, c.top, lo, lo}, {c.right, c.top, hi, lo}, {c.right, c.bottom, hi, hi},
                        {c.left, c.bottom, lo, hi}};
        for (size_t i = 0; i < 4; ++i)
        {
            const cScreenVertex v = Vertex(draw, i);
            EXPECT_FLOAT_EQ(v.x, corners[i].x) << "vertex " << i;
            EXPECT_FLOAT_EQ(v.y, corners[i].y) << "vertex " << i;
            EXPECT_FLOAT_EQ(v.u, corners[i].u) << "vertex " << i;
            EXPECT_FLOAT_EQ(v.v, corners[i].v) << "vertex " << i;
            EXPECT_EQ(v.z, 0.0f);
            // With z 0 and rhw 1 the position is already in screen pixels and no transform is
            // applied.
            EXPECT_EQ(v.rhw, 1.0f);
            EXPECT_EQ(v.diffuse, 0x7FFFFFFFu);  // alpha 0.5 x 255 truncated
        }
    }
}

TEST_F(SpriteTest, TextureCoordinatesDivideBySurfaceNotImageSize)
{
    struct Case
    {
        int32_t imageSize;  // square blank texture; its surface is the next power of two
        RECT source;
        float uMin, vMin, uMax, vMax;
    };
    // An image of 100 lies on a surface of 128, so texel 63.5 is at 63.5 / 128; dividing by 100
    // would read too far to the right. In the second case image and surface agree, and a source
    // away from the corner shows that its offset is added.
    const Case cases[] = {
        {100, {0, 0, 64, 64}, 0.5f / 128, 0.5f / 128, 63.5f / 128, 63.5f / 128},
        {64, {16, 8, 48, 24}, 16.5f / 64, 8.5f / 64, 47.5f / 64, 23.5f / 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.imageSize);
        cMaterial* material = Materials().CreateMaterial(c.imageSize, c.imageSize, 1, nullptr, nullptr, false);
        cBillboardSprite sprite;
        sprite.UseMaterial(material);
        EXPECT_FALSE(sprite.OwnsMaterial());
        const RECT dest{0, 0, 8, 8};
        m_pRec->Clear();
        sprite.AddQuad(&dest, &c.source, 0x102030, 0x40);
        FlushQuads(&sprite);
        ASSERT_EQ(m_pRec->draws.size(), 1u);
        const cScreenVertex tl = Vertex(m_pRec->draws[0], 0), br = Vertex(m_pRec->draws[0], 2);
        EXPECT_FLOAT_EQ(tl.u, c.uMin);
        EXPECT_FLOAT_EQ(tl.v, c.vMin);
        EXPECT_FLOAT_EQ(br.u, c.uMax);
        EXPECT_FLOAT_EQ(br.v, c.vMax);
        EXPECT_EQ(tl.diffuse, 0x40102030u);
        // The record is compared before the material is released, while the texture pointer still
        // belongs to this material.
        EXPECT_EQ(m_pRec->draws[0].textures[0], material->GetTexture(0)->GetD3DTexture());
        material->Release();
    }
}

TEST_F(SpriteTest, TintedMaterialsDrawWithoutBlendingUntintedOnesWithIt)
{
    struct Case
    {
        bool tinted, alphaTest;
        DWORD blend, test;
    };
    // Without a tint the alpha test is on even though m_bAlphaTest is false. With a tint, blending
    // is off and the flag decides about the test.
    const Case cases[] = {
        {false, false, TRUE, TRUE},
        {true, false, FALSE, FALSE},
        {true, true, FALSE, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tinted " << c.tinted << " alphaTest " << c.alphaTest);
        cMaterial* material = Materials().CreateMaterial(16, 16, 1, nullptr, nullptr, false);
        if (c.tinted)
            material->SetTint(255, 128, 0, false);
        cBillboardSprite sprite;
        sprite.m_bAlphaTest = c.alphaTest;
        const RECT dest{0, 0, 16, 16};
        sprite.DrawWithMaterial(material, &dest);
        ASSERT_EQ(m_pRec->draws.size(), 1u) << GetLastDXError().m_Message;
        // The states below come from the cache and the device, not from the record, so it can be
        // emptied here for the next case.
        m_pRec->Clear();
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), c.blend);
        EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), c.test);
        EXPECT_EQ(RenderState(D3DRS_ZENABLE), DWORD(FALSE));
        EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), DWORD(FALSE));
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), DWORD(FALSE));
        EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATER));
        // GREATER against 0 drops just the texels whose alpha is zero.
        EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 0u);
        if (!c.tinted)
        {
            // The blend factors matter only while blending is on, so the tinted cases leave them
            // unchecked.
            EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
            EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
            EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE));
            EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG1), DWORD(D3DTA_TEXTURE));
            EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG2), DWORD(D3DTA_DIFFUSE));
        }
        else
        {
            // The tint's own stage set-up stays: colour = texture + texture alpha x tint.
            EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATEALPHA_ADDCOLOR));
            // The tint 255, 128, 0 becomes FF, 80, 00 in the texture factor, with zero in the
            // alpha byte.
            EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x00FF8000u);
        }
        material->Release();
    }
}

TEST_F(SpriteTest, TheVertexRingAppendsWithNoOverwriteAndDiscardsWhenFull)
{
    cBillboardSprite sprite;
    ASSERT_TRUE(sprite.Create(8, 8));
    const RECT dest{0, 0, 8, 8};
    for (int i = 0; i < 3; ++i)
        sprite.Draw(&dest);
    ASSERT_EQ(m_pRec->draws.size(), 3u);
    // Quads 0, 1 and 2 start at bytes 0, 112 and 224. The no-overwrite flag promises the device
    // that vertices of earlier draws stay untouched, so it need not wait for them.
    EXPECT_TRUE(m_pRec->Contains(VertexLock(0, 112, D3DLOCK_NOOVERWRITE)));
    EXPECT_TRUE(m_pRec->Contains(VertexLock(112, 112, D3DLOCK_NOOVERWRITE)));
    EXPECT_TRUE(m_pRec->Contains(VertexLock(224, 112, D3DLOCK_NOOVERWRITE)));
    // The third quad begins at vertex 2 x 4 = 8 and index 2 x 6 = 12, and has 4 vertices and 2
    // triangles.
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(4,8,4,12,2)"));
    EXPECT_EQ(GetSpriteQuadBatch().writePosition, 3);

    // 4094 more do not fit behind the three: the buffer is discarded and
    // written from 0; one more follows them.
    m_pRec->Clear();
    // 3 + 4094 is 4097, one more than the capacity of 4096, so this is the smallest row that does
    // not fit.
    FlushQuadRow(sprite, 4094);
    EXPECT_TRUE(m_pRec->Contains(VertexLock(0, 4094 * 112, D3DLOCK_DISCARD)));
    EXPECT_TRUE(m_pRec->Contains("DrawIndexedPrimitive(4,0,16376,0,8188)"));
    // 4094 + 1 still fits in 4096, so the ring appends again after the discard.
    sprite.Draw(&dest);
    EXPECT_TRUE(m_pRec->Contains(VertexLock(4094 * 112, 112, D3DLOCK_NOOVERWRITE)));
    EXPECT_EQ(GetSpriteQuadBatch().capacity, 4096);
    // A full ring is reused from its start; the buffer grows only for a flush larger than its
    // capacity.
    EXPECT_EQ(m_pRec->Count("CreateVertexBuffer"), 0u);
    EXPECT_EQ(GetSpriteQuadBatch().pendingCount, 0);
}

TEST_F(SpriteTest, MoreQuadsThanSixteenBitIndicesAddressAreDrawnInSeveralDraws)
{
    cBillboardSprite sprite;
    ASSERT_TRUE(sprite.Create(8, 8));
    // The error count is program-wide, so it is compared with its value before the flush and not
    // with zero.
    const uint32_t errors = GetLastDXError().m_uCount;
    FlushQuadRow(sprite, 20000);
    EXPECT_EQ(GetLastDXError().m_uCount, errors) << GetLastDXError().m_Message;
    // The buffers grew to the most one draw can address, never beyond.
    EXPECT_EQ(GetSpriteQuadBatch().capacity, kMaxSpriteQuads);
    // 16384 quads x 112 bytes are 1835008 bytes of vertices; 16384 x 6 indices x 2 bytes are
    // 196608 bytes of indices.
    EXPECT_TRUE(m_pRec->Contains("CreateVertexBuffer(1835008,0x00000208,0x00000144,0)"));
    EXPECT_TRUE(m_pRec->Contains("CreateIndexBuffer(196608,0x00000008,101,0)"));
    ASSERT_EQ(m_pRec->draws.size(), 2u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 2u * 16384);
    // The remaining 3616 quads make 7232 triangles.
    EXPECT_EQ(m_pRec->draws[1].primitiveCount, 2u * (20000 - 16384));
    // The second draw starts with quad 16384, written at the ring's start.
    EXPECT_TRUE(m_pRec->Contains(VertexLock(0, (20000 - 16384) * 112, D3DLOCK_DISCARD)));
    EXPECT_EQ(Vertex(m_pRec->draws[1], 0).x, 16384.0f);
    EXPECT_EQ(Vertex(m_pRec->draws[1], 1).x, 16385.0f);
    EXPECT_EQ(GetSpriteQuadBatch().writePosition, 20000 - 16384);
}

TEST_F(SpriteTest, AfterALostDeviceTheNextDrawCreatesSmallBuffersAndDraws)
{
    cBillboardSprite sprite;
    ASSERT_TRUE(sprite.Create(8, 8));
    // A device cannot be reset inside a scene, and SetUp opened one. It is begun again after the
    // reset, which also gives TearDown a scene to end.
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // Reset fails while default-pool resources are alive, so this must come before ResetDevice.
    ReleaseQuadBuffers();
    EXPECT_EQ(GetSpriteQuadBatch().vertexBuffer, nullptr);
    EXPECT_EQ(GetSpriteQuadBatch().capacity, 0);
    EXPECT_EQ(GetSpriteQuadBatch().quadCapacity, 0);
    // Nothing of the batch is left in the default pool to stop the reset.
    ASSERT_EQ(m_Graphics.GetDirectXInfo()->ResetDevice(), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    // The reset put the device's states back to its own defaults. A cache still holding the old
    // values would skip calls the device now needs.
    FreshRenderStateCache(m_pDev);
    m_pRec->Clear();

    const RECT dest{0, 0, 8, 8};
    sprite.Draw(&dest);
    // The batch starts small again: 512 quads x 112 bytes are the 57344 bytes of the new buffer.
    EXPECT_EQ(GetSpriteQuadBatch().capacity, 512);
    EXPECT_TRUE(m_pRec->Contains("CreateVertexBuffer(57344,0x00000208,0x00000144,0)"));
    ASSERT_EQ(m_pRec->draws.size(), 1u) << GetLastDXError().m_Message;
    EXPECT_EQ(Vertex(m_pRec->draws[0], 2).x, 8.0f);
}

TEST_F(SpriteTest, DiamondsPutTheTextureCornersOnTheEdgeMidpoints)
{
    cMaterial* material = Materials().CreateMaterial(32, 32, 1, nullptr, nullptr, false);
    material->SetTint(10, 20, 30, false);  // the diamond ignores the tint
    cBillboardSprite sprite;
    sprite.SetSourceRect({0, 0, 32, 32});
    const RECT dest{10, 20, 50, 40};
    sprite.DrawDiamond(material, &dest);
    ASSERT_EQ(m_pRec->draws.size(), 1u) << GetLastDXError().m_Message;
    const NullDraw& draw = m_pRec->draws[0];
    const float lo = 0.5f / 32, hi = 31.5f / 32;
    const struct
    {
        // The destination's middle is (30, 30). The texture's top left goes to the middle of the
        // left edge, and its top right, bottom right and bottom left follow clockwise, which turns
        // the picture by an eighth of a turn.
        float x, y, u, v;
    } corners[4] = {{10, 30, lo, lo}, {30, 20, hi, lo}, {50, 30, hi, hi}, {30, 40, lo, hi}};
    for (size_t i = 0; i < 4; ++i)
    {
        const cScreenVertex v = Vertex(draw, i);
        EXPECT_EQ(v.x, corners[i].x) << i;
        EXPECT_EQ(v.y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(v.u, corners[i].u) << i;
        EXPECT_FLOAT_EQ(v.v, corners[i].v) << i;
    }
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), DWORD(TRUE));
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 31u);
    // SELECTARG1 passes on the first argument alone, here the texture, so neither the tint nor the
    // vertex colour takes part.
    for (D3DTEXTURESTAGESTATETYPE op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP})
        EXPECT_EQ(StageState(0, op), DWORD(D3DTOP_SELECTARG1));
    for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2})
        EXPECT_EQ(StageState(0, arg), DWORD(D3DTA_TEXTURE));
    // DrawDiamond borrows the material, so the reference is still the test's to release.
    EXPECT_FALSE(sprite.OwnsMaterial());
    material->Release();
}

TEST_F(SpriteTest, ClearRectScalesAndClipsToTheBackBuffer)
{
    struct Case
    {
        double scale;
        bool scaleToScreen;
        RECT rect;
        const char* line;  // null: nothing is cleared
    };
    // Scaled edges are truncated: 31 x 1.5 = 46.5 becomes 46 and 41 x 1.5 = 61.5 becomes 61. The
    // fourth case sticks out on the left, right and bottom and is cut to the 800 x 600 back
    // buffer. The last two have right before left and bottom before top.
    const Case cases[] = {
        {1.0, true, {10, 20, 30, 40}, "Clear(1,0x00000001,0xff123456,1,0,{10,20,30,40})"},
        {1.5, true, {10, 20, 31, 41}, "Clear(1,0x00000001,0xff123456,1,0,{15,30,46,61})"},
        {1.5, false, {10, 20, 31, 41}, "Clear(1,0x00000001,0xff123456,1,0,{10,20,31,41})"},
        {1.0, true, {-5, 500, 900, 700}, "Clear(1,0x00000001,0xff123456,1,0,{0,500,800,600})"},
        {1.0, true, {30, 20, 10, 40}, nullptr},
        {1.0, true, {10, 40, 30, 20}, nullptr},
    };
    cBillboardSprite sprite;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                        << c.rect.bottom << " x " << c.scale);
        cBillboardSprite::SetInterfaceScale(c.scale, c.scale);
        sprite.m_bScaleToScreen = c.scaleToScreen;
        m_pRec->Clear();
        sprite.ClearRect(0xFF123456, c.rect);
        if (c.line)
            EXPECT_TRUE(m_pRec->Contains(c.line)) << (m_pRec->calls.empty() ? "" : m_pRec->calls.back());
        else
            EXPECT_EQ(m_pRec->Count("Clear"), 0u);
    }
}

TEST_F(SpriteTest, OnlyAnOwnedMaterialIsReleasedWhenReplaced)
{
    cMaterial* borrowed = Materials().CreateMaterial(8, 8, 1, nullptr, nullptr, false);
    {
        cBillboardSprite sprite;
        ASSERT_TRUE(sprite.Create(16, 16));
        cMaterial* owned = sprite.GetMaterial();
        // The count goes from 1 to 2, so the sprite's release leaves 1. Without this reference the
        // material would be gone before its count could be read.
        owned->m_iReferences++;  // keep it alive to watch the count
        sprite.UseMaterial(borrowed);
        EXPECT_EQ(owned->m_iReferences, 1);
        EXPECT_EQ(sprite.GetMaterial(), borrowed);
        EXPECT_FALSE(sprite.OwnsMaterial());
        owned->Release();
        // A new picture replaces the borrowed material without releasing it.
        ASSERT_TRUE(sprite.Create(4, 4));
        EXPECT_EQ(borrowed->m_iReferences, 1);
        EXPECT_TRUE(sprite.OwnsMaterial());
        // The sprite ends while holding the borrowed material, so its destructor is put to the
        // same test as the replacement above.
        sprite.UseMaterial(borrowed);
    }
    // The sprite's end left the borrowed material alone.
    EXPECT_EQ(borrowed->m_iReferences, 1);
    borrowed->Release();
}
TEST_F(SpriteTest, AMissingImageGivesTheDummyWhichTheSpriteOwnsAndReleases)
{
    cMaterial* dummy = Materials().GetDummy();
    ASSERT_NE(dummy, nullptr);
    // Others hold the dummy too, so the test compares with this count and not with a fixed number.
    const int32_t references = dummy->m_iReferences;
    // A value other than the usual 0 shows that Load puts back what it found and does not merely
    // reset it.
    g_iTextureClass = 2;
    {
        cBillboardSprite sprite;
        // A missing file is no failure to the caller: Load returns true and the sprite shows the
        // dummy.
        EXPECT_TRUE(sprite.Load(u"Interface\\NoSuchImage.tga", nullptr));
        EXPECT_EQ(sprite.GetMaterial(), dummy);
        EXPECT_TRUE(sprite.OwnsMaterial());
        // The sprite takes a reference of its own, so its release at the end of the block does not
        // use up one held elsewhere.
        EXPECT_EQ(dummy->m_iReferences, references + 1);
        EXPECT_EQ(g_iTextureClass, 2);  // the interface class only for the request
    }
    EXPECT_EQ(dummy->m_iReferences, references);
    // The class is a global that outlives the test, so it is set back for those that follow.
    g_iTextureClass = 0;
}
}  // namespace
