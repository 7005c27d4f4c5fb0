// Fonts on the null device: the staged sheet font with its picture, the
// system font's glyph sheet, and the graphics object's debug text drawn with
// the resource font "system".
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "render/TextureFixture.h"
#include "render/cBillboardSprite.h"
#include "render/cTexture.h"

#include "core/GSInterpreter.h"
#include "core/OsLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace
{
class TextDrawTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        const fs::path stage = fs::path(GAME_BINARY_DIR) / "stage";
        fs::copy(stage / "Fonts", m_Folder / "install" / "Fonts", fs::copy_options::recursive);
        cFileSystem::InvalidateCache();
        OsChangeDirectory(u"\\");
        static const GSOperatorEntry kNone[] = {{nullptr, nullptr}};
        static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
        m_pInterp = std::make_unique<GSInterpreter>(kNone, kNoConstants, 0, 0, GS_NAME_CAPACITY);
        m_pDlgSys = std::make_unique<DlgSys>(m_pInterp.get(), nullptr, SIZE{800, 600});
        ASSERT_TRUE(CreateResSys(&m_pRes, m_pDlgSys.get(), ResSys::kDefaultBuckets, ResSys::kDefaultBudget));
        ResFont::ForgetReadingProcedure();
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    }
    void TearDown() override
    {
        m_pDev->EndScene();
        delete m_pRes;   // the sprites go before the graphics object
        m_pDlgSys.reset();
        ResFont::ForgetReadingProcedure();
        TextureTest::TearDown();
        *g_pRenderStateManager = cRenderStateManager();
    }

    ResFont* Font(const char16_t* path)
    {
        ResItem* p = m_pRes->CreateResource(path, -1);
        return p && p->IsFont() ? static_cast<ResFont*>(p) : nullptr;
    }

    std::unique_ptr<GSInterpreter> m_pInterp;
    std::unique_ptr<DlgSys> m_pDlgSys;
    ResSys* m_pRes = nullptr;
};
}

TEST_F(TextDrawTest, TheStagedSheetFontLoadsItsPictureAndDrawsALineAsOneBatch)
{
    ResFont* pFont = Font(u"Fonts\\Normal.gs");
    ASSERT_NE(pFont, nullptr);
    pFont->ScriptAddRef();
    ASSERT_TRUE(pFont->IsLoaded());
    cBillboardSprite* pSheet = pFont->GetGlyphSprite();
    ASSERT_NE(pSheet, nullptr);
    EXPECT_EQ(pSheet->m_iWidth, 16 * pFont->GetCellWidth());   // the sheet, not the dummy
    EXPECT_GE(pSheet->GetFrameCount(), 190u);
    EXPECT_GT(pFont->GetTextWidth(u"Wide", 4), pFont->GetTextWidth(u"iiii", 4));
    // The alpha sheet holds the coverage: cell 'H' - 32 has opaque and clear texels.
    cTexture* pTexture = pSheet->GetMaterial()->GetTexture(0);
    const int32_t cell = pFont->GetGlyph('H').cell, cw = pFont->GetCellWidth(), ch = pFont->GetCellHeight();
    uint32_t opaque = 0, clear = 0;
    for (int32_t y = 0; y < ch; ++y)
        for (int32_t x = 0; x < cw; ++x) {
            const uint32_t a = pTexture->GetPixel((cell % 16) * cw + x, (cell / 16) * ch + y) >> 24;
            opaque += a == 255;
            clear += a == 0;
        }
    pTexture->Unlock();
    EXPECT_GT(opaque, 4u);
    EXPECT_GT(clear, 4u);

    m_pRec->Clear();
    pFont->DrawText(u"Hi\nyou", {0, 0, 300, 100}, ResFont::JUSTIFY_LEFT, -1, 0, 0, true, ResFont::kCaretColour,
                    nullptr);
    ASSERT_EQ(m_pRec->draws.size(), 2u);   // one draw per line
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 4u);
    EXPECT_EQ(m_pRec->draws[1].primitiveCount, 6u);
}

TEST_F(TextDrawTest, DebugTextDrawsWithTheSystemFontOnItsFirstUse)
{
    m_pRec->Clear();
    EXPECT_FALSE(m_Graphics.DrawDebugText(10, 24, u"Hi"));   // no font "system" yet: nothing
    EXPECT_TRUE(m_pRec->draws.empty());

    ResFont* pSystem = Font(u"Fonts\\system.gs");
    ASSERT_NE(pSystem, nullptr);
    EXPECT_FALSE(pSystem->IsLoaded());
    m_pRec->Clear();
    EXPECT_FALSE(m_Graphics.DrawDebugText(10, 24, u"Hi"));
    EXPECT_TRUE(pSystem->IsLoaded());
    EXPECT_TRUE(pSystem->IsSystemFont());
    ASSERT_EQ(m_pRec->draws.size(), 1u);
    EXPECT_EQ(m_pRec->draws[0].primitiveCount, 4u);
    EXPECT_EQ(m_pRec->draws[0].textures[0], pSystem->GetGlyphSprite()->GetMaterial()->GetTexture(0)->GetD3DTexture());
}
