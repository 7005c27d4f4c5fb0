// Fonts on the null device: the staged sheet font with its picture, the
// system font's glyph sheet, and the graphics object's debug text drawn with
// the resource font "system".
#include "dialog/DlgSys.h"
#include "dialog/DlgWidgets.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "dialog/TextItem.h"
#include "render/TextureFixture.h"
#include "render/cBillboardSprite.h"
#include "render/cTexture.h"

#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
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

// An item's font lays the text out in the item's whole rectangle, also when
// the item is sized to its content and so draws its resources about its centre.
TEST_F(TextDrawTest, AnItemShowsItsTextInItsRectangleAlsoWhenSizedToItsContent)
{
    auto* pFont = static_cast<ResFont*>(m_pDlgSys->CreateResource(u"Fonts\\Normal.gs", ResItem::RES_FONT));
    ASSERT_NE(pFont, nullptr);
    for (const bool bSized : {false, true})
    {
        DlgItem* pItem = m_pDlgSys->CreateItem(DLG_KIND_PANEL, bSized ? u"Sized" : u"Plain");
        pItem->SetRect(RECT{100, 100, 300, 160}, false, false);
        pItem->AttachResource(pFont);
        pItem->SetFont(pFont);
        pItem->SetText(u"Hi", false, false);
        pItem->GetTextItem()->SetJustification(ResFont::JUSTIFY_LEFT);
        pItem->GetTextItem()->SetWordWrap(false);
        m_pDlgSys->OpenDialog(pItem);   // loads the font
        pItem->SetSizeToContent(bSized);
        const RECT r = pItem->GetRect();
        if (bSized)
        {
            EXPECT_EQ(r.right - r.left, pFont->GetTextWidth(u"Hi", 2));
            EXPECT_EQ(r.bottom - r.top, pFont->GetLineHeight());
        }
        m_pRec->Clear();
        EXPECT_TRUE(pItem->Draw(true)) << bSized;
        ASSERT_EQ(m_pRec->draws.size(), 1u) << bSized;
        const platform::d3d::NullDraw& draw = m_pRec->draws[0];
        EXPECT_EQ(draw.primitiveCount, 4u) << bSized;   // two glyphs
        EXPECT_EQ(draw.textures[0], pFont->GetGlyphSprite()->GetMaterial()->GetTexture(0)->GetD3DTexture());
        // The first glyph starts at the rectangle's top left (within the
        // font's margin).
        float xy[2] = {};
        ASSERT_GE(draw.vertices.size(), sizeof xy);
        std::memcpy(xy, draw.vertices.data(), sizeof xy);
        EXPECT_GE(xy[0], float(r.left)) << bSized;
        EXPECT_LE(xy[0], float(r.left + 5)) << bSized;
        EXPECT_NEAR(xy[1], float(r.top), 1.0f) << bSized;
        m_pDlgSys->CloseDialog(pItem, true);
    }
}

// The input method's composition string is drawn in the focus's font into a
// strip at the top left: the string's cells and half as much again, at most
// the design width.
TEST_F(TextDrawTest, TheCompositionStringIsDrawnInTheFocusFontInAStripAtTheTopLeft)
{
    ASSERT_TRUE(platform::win::StartTestEvents());
    ShowWindow(m_hWnd, SW_SHOW);
    ::SetFocus(m_hWnd);
    DlgItem* pField = m_pDlgSys->CreateItem(DLG_KIND_EDITBOX, u"Field");
    pField->SetRect(RECT{100, 100, 300, 130}, false, false);
    pField->SetEditLength(40);
    m_pDlgSys->OpenDialog(pField);

    struct Case
    {
        const char* composing;
        const char16_t* font;   // of the focus
        bool focused;
        int32_t cells;          // the strip's width in cells of the font; 0: nothing drawn
    } const cases[] = {
        {"kana", u"Fonts\\Normal.gs", true, 6},   // 4 cells and half as much again
        {"kana", u"Fonts\\Normal.gs", false, 0},
        {"", u"Fonts\\Normal.gs", true, 0},
        {"kanakanakanakanakanakanakanakan", u"Fonts\\Lomb30.gs", true, -1},   // wider than the screen: 800
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.composing);
        auto* pFont = static_cast<ResFont*>(m_pDlgSys->CreateResource(c.font, ResItem::RES_FONT));
        ASSERT_NE(pFont, nullptr);
        pFont->ScriptAddRef();
        pField->SetFont(pFont);
        m_pDlgSys->SetFocus(c.focused ? pField : nullptr);
        ASSERT_TRUE(platform::win::PushTextEditingEvent(c.composing));
        MSG msg;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE))
            m_pDlgSys->HandleWindowMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        ASSERT_EQ(m_pDlgSys->GetCompositionString(), Utf8ToU16(c.composing));
        m_pRec->Clear();
        EXPECT_EQ(m_pDlgSys->DrawComposition(), c.cells != 0);
        if (c.cells == 0)
        {
            EXPECT_TRUE(m_pRec->draws.empty());
            EXPECT_EQ(m_pRec->Count("Clear"), 0u);
        }
        else
        {
            const int32_t width = c.cells > 0 ? c.cells * pFont->GetCellWidth() : 800;
            char clear[80];
            std::snprintf(clear, sizeof clear, "Clear(1,0x00000001,0xff000000,1,0,{0,0,%d,%d})", width,
                          pFont->GetLineHeight());
            EXPECT_TRUE(m_pRec->Contains(clear)) << clear;
            ASSERT_FALSE(m_pRec->draws.empty());
            EXPECT_EQ(m_pRec->draws[0].textures[0],
                      pFont->GetGlyphSprite()->GetMaterial()->GetTexture(0)->GetD3DTexture());
        }
        pFont->ScriptRelease();
    }
}
