// Bitmap resources: which picture file loads, its size and memory, hit tests,
// and the nine-part frame drawn as one batch of quads.
#include "dialog/ResBitmap.h"
#include "dialog/ResSys.h"
#include "render/TextureFixture.h"
#include "render/cBillboardSprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Rects(const std::vector<ResBitmap::Piece>& pieces, bool source)
{
    std::string s;
    for (const ResBitmap::Piece& p : pieces) {
        const RECT& r = source ? p.source : p.dest;
        s += (s.empty() ? "" : " ") + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
             std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    return s;
}

class BitmapTest : public TextureTest
{
protected:
    void TearDown() override
    {
        m_pSys.reset();   // the sprites go before the graphics object
        TextureTest::TearDown();
        *g_pRenderStateManager = cRenderStateManager();   // the program-wide cache back to its first values
    }
    ResBitmap* Bitmap(const char16_t* path)
    {
        ResItem* p = m_pSys->CreateResource(path, -1);
        EXPECT_NE(p, nullptr);
        return p && p->IsBitmap() ? static_cast<ResBitmap*>(p) : nullptr;
    }
    std::unique_ptr<ResSys> m_pSys = std::make_unique<ResSys>(nullptr, ResSys::kDefaultBuckets, ResSys::kDefaultBudget);
};
}

TEST(BitmapFrame, NinePartLayoutTilesTheMiddleAndKeepsTheEdges)
{
    std::vector<ResBitmap::Piece> pieces;
    // 100 pixels of inner width over a middle cell of 30: three whole tiles and one of 10.
    ASSERT_TRUE(ResBitmap::LayoutFrame(RECT{0, 0, 110, 10}, 5, 5, 40, 40, pieces));
    EXPECT_EQ(Rects(pieces, false), "0,0-5,5 5,0-35,5 35,0-65,5 65,0-95,5 95,0-105,5 105,0-110,5 "
                                    "0,5-5,10 5,5-35,10 35,5-65,10 65,5-95,10 95,5-105,10 105,5-110,10");
    EXPECT_EQ(Rects(pieces, true), "0,0-5,5 5,0-35,5 5,0-35,5 5,0-35,5 5,0-15,5 35,0-40,5 "
                                   "0,35-5,40 5,35-35,40 5,35-35,40 5,35-35,40 5,35-15,40 35,35-40,40");

    // Exactly two borders wide: the edge columns and no middle tile; a short middle row.
    ASSERT_TRUE(ResBitmap::LayoutFrame(RECT{10, 20, 30, 50}, 10, 10, 40, 40, pieces));
    EXPECT_EQ(Rects(pieces, false), "10,20-20,30 20,20-30,30 10,30-20,40 20,30-30,40 10,40-20,50 20,40-30,50");
    EXPECT_EQ(Rects(pieces, true), "0,0-10,10 30,0-40,10 0,10-10,20 30,10-40,20 0,30-10,40 30,30-40,40");

    // Smaller than its borders: nothing.
    EXPECT_FALSE(ResBitmap::LayoutFrame(RECT{0, 0, 19, 40}, 10, 10, 40, 40, pieces));
    EXPECT_TRUE(pieces.empty());
    // A picture with an empty middle cell gives its edges only.
    ASSERT_TRUE(ResBitmap::LayoutFrame(RECT{0, 0, 50, 20}, 10, 10, 20, 20, pieces));
    EXPECT_EQ(pieces.size(), 4u);
}

TEST_F(BitmapTest, LoadsTheFirstPictureFormThatExists)
{
    Install("a.gr2", image_files::PictureGr2("a", "image/png", Solid(8, 8, 0xFF00FF00)));
    Install("a.bmp", Solid(2, 2, 0xFFFF0000));
    Install("b.jpg", Solid(4, 2, 0xFF0000FF));
    Install("b.bmp", Solid(2, 2, 0xFFFF0000));
    Install("c.bmp", Solid(6, 2, 0xFFFFFFFF));
    Install("c_a.bmp", Solid(6, 2, 0xFF808080));
    struct Case
    {
        const char16_t* path;
        LONG width, height;
    };
    const Case cases[] = {{u"a.bmp", 8, 8}, {u"b.bmp", 4, 2}, {u"c.bmp", 6, 2}};
    for (const Case& c : cases) {
        ResBitmap* pBitmap = Bitmap(c.path);
        ASSERT_NE(pBitmap, nullptr);
        EXPECT_EQ(pBitmap->GetSize().cx, 0);   // nothing loaded before the first reference
        pBitmap->ScriptAddRef();
        ASSERT_NE(pBitmap->GetSprite(), nullptr);
        EXPECT_EQ(pBitmap->GetSize().cx, c.width);
        EXPECT_EQ(pBitmap->GetSize().cy, c.height);
        EXPECT_GT(pBitmap->ResItem::GetSize(), 0);   // the texture's memory counts for the cache
        cBillboardSprite* pSprite = pBitmap->GetSprite();
        EXPECT_TRUE(pBitmap->Load());
        EXPECT_EQ(pBitmap->GetSprite(), pSprite);   // loading a loaded bitmap changes nothing
    }
    // The alpha picture's grey becomes the alpha.
    cTexture* pTexture = Bitmap(u"c.bmp")->GetSprite()->GetMaterial()->GetTexture(0);
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->GetPixel(0, 0) >> 24, 0x80u);
    pTexture->Unlock();

    // No picture at all: the dummy texture, and loading still succeeds.
    ResBitmap* pMissing = Bitmap(u"none.bmp");
    EXPECT_TRUE(pMissing->Load());
    EXPECT_NE(pMissing->GetSprite(), nullptr);
    EXPECT_GT(pMissing->GetSize().cx, 0);
    pMissing->Unload();
    EXPECT_EQ(pMissing->GetSprite(), nullptr);
    EXPECT_EQ(pMissing->GetSize().cx, 0);
}

TEST_F(BitmapTest, HitTestsMapTheRectangleOntoThePicture)
{
    Install("pic.bmp", Solid(40, 20, 0xFFFFFFFF));
    ResBitmap* pBitmap = Bitmap(u"pic.bmp");
    pBitmap->ScriptAddRef();
    struct Case
    {
        RECT rect;
        int32_t x, y;
        bool answer;
    };
    const Case cases[] = {
        {{0, 0, 40, 20}, 0, 0, true},     {{0, 0, 40, 20}, 39, 19, true},
        {{0, 0, 40, 20}, 41, 5, false},   {{0, 0, 40, 20}, -2, 5, false},
        {{10, 10, 11, 11}, 10, 10, true},  // width 1: the middle of the picture
        {{0, 0, 0, 20}, 0, 0, false},     {{5, 5, 5, 5}, 5, 5, false},
    };
    for (const Case& c : cases) {
        bool hit = false;
        EXPECT_EQ(pBitmap->HitTest(nullptr, &c.rect, false, c.x, c.y, &hit), c.answer) << c.x << "," << c.y;
        EXPECT_EQ(hit, c.answer);
    }
    bool hit = false;
    const POINT centre{100, 100};
    EXPECT_TRUE(pBitmap->HitTestCentered(nullptr, &centre, false, 81, 91, &hit));   // 80..120 x 90..110
    EXPECT_FALSE(pBitmap->HitTestCentered(nullptr, &centre, false, 77, 91, &hit));
    pBitmap->SetTiled(true);
    const RECT none{0, 0, 0, 0};
    EXPECT_TRUE(pBitmap->HitTest(nullptr, &none, false, 500, 500, &hit));
}

TEST_F(BitmapTest, TheNinePartFrameIsOneDrawOfItsPieces)
{
    Install("frame.bmp", Solid(40, 40, 0xFFFFFFFF));
    ResBitmap* pBitmap = Bitmap(u"frame.bmp");
    pBitmap->SetBorder(5, 5);
    pBitmap->SetTiled(true);
    pBitmap->ScriptAddRef();
    cBillboardSprite::SetInterfaceScale(1.0, 1.0);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    m_pRec->Clear();
    const RECT rect{0, 0, 110, 75};   // 3 + 1 tiles across, 2 + 1 rows down
    EXPECT_TRUE(pBitmap->DrawTiled(nullptr, &rect, false, 0.5f));
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 2u * 6u * 5u);
    EXPECT_EQ(pBitmap->GetSprite()->GetAlpha(), 127u);
    // The last piece is the bottom right corner, at the rectangle's corner.
    cScreenVertex last;
    const std::vector<uint8_t>& bytes = m_pRec->draws[0].vertices;
    ASSERT_GE(bytes.size(), 30 * 4 * sizeof last);
    std::memcpy(&last, bytes.data() + (29 * 4 + 2) * sizeof last, sizeof last);
    EXPECT_FLOAT_EQ(last.x, 110.0f);
    EXPECT_FLOAT_EQ(last.y, 75.0f);
    EXPECT_EQ(last.diffuse >> 24, 127u);

    m_pRec->Clear();
    const RECT small{0, 0, 9, 9};
    EXPECT_FALSE(pBitmap->DrawTiled(nullptr, &small, false, 1.0f));
    EXPECT_TRUE(m_pRec->draws.empty());
    m_pDev->EndScene();
}
