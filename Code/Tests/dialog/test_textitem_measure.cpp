// Texts measured with their font: widths, line heights and text heights, the
// content size of an item whose only resource is its font, and which font an
// item's text is drawn with.
#include "DialogFixture.h"

#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TempFolder.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "dialog/TextItem.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// A sheet font without a picture: codes 32..127 are 10 wide, "W" 12; cells 10 x 10.
std::string MeasureSheetFont()
{
    std::string widths;
    for (int c = 0; c < 128; ++c)
        widths += std::to_string(c < 32 ? 0 : c == 'W' ? 12 : 10) + " ";
    return "/version 1 def /widtharray [ " + widths +
           "] def /gridsize { 10 10 } def /originoffset { 0 0 } def /columns 16 def /UseFontInfo false def ";
}

class TextMeasureTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        OsChangeDirectory(u"\\");
        ResFont::ForgetReadingProcedure();
        std::ofstream(m_Folder.Path() / "small.gs", std::ios::binary) << MeasureSheetFont();
        std::ofstream(m_Folder.Path() / "other.gs", std::ios::binary) << MeasureSheetFont();
        cFileSystem::InvalidateCache();
        m_pSmall = static_cast<ResFont*>(m_pDlg->CreateResource(u"small.gs", ResItem::RES_FONT));
        m_pOther = static_cast<ResFont*>(m_pDlg->CreateResource(u"other.gs", ResItem::RES_FONT));
        ASSERT_TRUE(m_pSmall && m_pOther);
        m_pSmall->ScriptAddRef();
        ASSERT_TRUE(m_pSmall->IsLoaded());
    }
    void TearDown() override
    {
        ResFont::ForgetReadingProcedure();
        DialogTest::TearDown();
    }
    cTempFolder m_Folder{"text_measure"};
    ResFont* m_pSmall = nullptr;
    ResFont* m_pOther = nullptr;
};
}  // namespace

TEST_F(TextMeasureTest, TextsMeasureWithTheFontFoundByItsName)
{
    DlgItem* pLabel = Item(DLG_KIND_TEXTBOX, u"Label", {100, 100, 200, 150});
    EXPECT_EQ(pLabel->GetTextWidth(), 0) << "no text";
    pLabel->SetText(u"Wide", false, false);
    EXPECT_EQ(pLabel->GetTextWidth(), 0) << "no font";
    pLabel->SetFontByName(u"small");
    ASSERT_EQ(pLabel->GetFont(), m_pSmall);
    EXPECT_EQ(std::u16string(pLabel->GetFontName()), u"small");
    EXPECT_EQ(pLabel->GetTextWidth(), 42);
    const TextItem* pText = pLabel->GetTextItem();
    EXPECT_EQ(pText->GetLineHeight(), 10);
    EXPECT_EQ(pText->GetTextHeight(u"ab", 100), 10);
    EXPECT_EQ(pText->GetTextHeight(u"ab cd", 30), 20) << "wrapped at the width";
    pLabel->SetWordWrap(false);
    EXPECT_EQ(pText->GetTextHeight(u"ab cd", 0), 10) << "measured whole without wrapping";
    pLabel->SetWordWrap(true);
    EXPECT_EQ(pText->GetTextWidth(nullptr), 0);

    // A name that is not a font changes nothing.
    pLabel->SetFontByName(u"nothing");
    EXPECT_EQ(pLabel->GetFont(), m_pSmall);

    // The font as the only resource: the content is the text's width by the
    // line height, and size to content centres the item on it.
    pLabel->AttachResource(m_pSmall);
    const SIZE content = pLabel->GetContentSize();
    EXPECT_EQ(content.cx, 42);
    EXPECT_EQ(content.cy, 10);
    pLabel->SetSizeToContent(true);
    EXPECT_EQ(pLabel->GetRect(), (RECT{129, 120, 171, 130}));
    pLabel->SetText(u"WW", false, false);
    EXPECT_EQ(pLabel->GetRect(), (RECT{138, 120, 162, 130})) << "a new text re-applies the size";
}

TEST_F(TextMeasureTest, OnlyTheTextsOwnFontDrawsAndCountsItsLines)
{
    DlgItem* pLabel = Item(DLG_KIND_TEXTBOX, u"Label", {0, 0, 100, 50});
    pLabel->SetText(u"one two three four", false, false);
    EXPECT_EQ(pLabel->GetLineCount(), 0) << "no font";
    pLabel->SetFont(m_pSmall);
    pLabel->AttachResource(m_pSmall);
    const RECT r = pLabel->GetRect();
    EXPECT_FALSE(pLabel->DrawText(m_pOther, &r)) << "another font draws nothing";
    EXPECT_GE(pLabel->GetLineCount(), 2) << "eighteen characters of 10 pixels wrap in 100";
}
