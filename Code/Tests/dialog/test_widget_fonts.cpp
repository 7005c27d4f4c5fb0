// Widgets measuring with a real sheet font of the interface resources: the
// balloon laid out in "balloon_dark", list rows and the combo box field one
// font line high, and an edit box click measured character by character.
#include "test_widget_fixture.h"

#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TempFolder.h"
#include "dialog/ResFont.h"
#include "dialog/TextItem.h"

#include <fstream>

namespace
{
// A sheet font without a picture: codes 32..127 are 10 wide, cells 10 x 10.
std::string EvenSheetFont()
{
    std::string widths;
    for (int c = 0; c < 128; ++c)
        widths += std::to_string(c < 32 ? 0 : 10) + " ";
    return "/version 1 def /widtharray [ " + widths +
           "] def /gridsize { 10 10 } def /originoffset { 0 0 } def /columns 16 def /UseFontInfo false def ";
}

class WidgetFontTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        OsChangeDirectory(u"\\");
        ResFont::ForgetReadingProcedure();
        for (const char* name : {"balloon_dark.gs", "plain.gs"})
            std::ofstream(m_Folder.Path() / name, std::ios::binary) << EvenSheetFont();
        cFileSystem::InvalidateCache();
        for (const char16_t* path : {u"balloon_dark.gs", u"plain.gs"})
        {
            auto* pFont = static_cast<ResFont*>(m_pDlg->CreateResource(path, ResItem::RES_FONT));
            ASSERT_NE(pFont, nullptr);
            pFont->ScriptAddRef();
            ASSERT_TRUE(pFont->IsLoaded());
        }
        m_pFont = static_cast<ResFont*>(m_pDlg->FindResource(u"plain"));
        ASSERT_NE(m_pFont, nullptr);
    }
    void TearDown() override
    {
        ResFont::ForgetReadingProcedure();
        DialogTest::TearDown();
    }
    cTempFolder m_Folder{"widget_fonts"};
    ResFont* m_pFont = nullptr;
};
}  // namespace

TEST_F(WidgetFontTest, TheBalloonLaysItsTextOutInTheBalloonFont)
{
    DlgHelpInfo record(u"aaaaaaaaaaaaaaa\nbbbbbbbbbb\nccccc", nullptr, nullptr, 0xFFFFFF, 100, false, nullptr, -1);
    DlgHelp* balloon = m_pDlg->ShowHelpBalloon(&record);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->HasFont());
    EXPECT_EQ(balloon->GetLineCount(), 3);
    EXPECT_EQ(balloon->GetRect(), (RECT{0, 0, 160, 30}));   // widest 150 + 10; three lines of 10
    EXPECT_EQ(balloon->GetTextHeight(), 30);
    EXPECT_NE(balloon->FindResourceByName(u"balloon_dark"), nullptr);
}

TEST_F(WidgetFontTest, ListRowsAndTheComboFieldAreOneFontLineHigh)
{
    DlgItem* page = Panel(u"Page", {0, 0, 800, 600});
    auto* list = dynamic_cast<DlgListbox*>(Item(DLG_KIND_LISTBOX, u"List", {100, 100, 300, 150}, page));
    auto* combo = dynamic_cast<DlgCombobox*>(Item(DLG_KIND_COMBOBOX, u"Combo", {400, 100, 600, 200}, page));
    list->SetFont(m_pFont);
    combo->SetFont(m_pFont);
    m_pDlg->OpenDialog(page);
    for (int i = 0; i < 8; ++i)
        list->AddItem(u"row", i, true);
    EXPECT_EQ(list->GetTextLineHeight(), 10);
    EXPECT_EQ(list->GetLinesPerPage(), 5);
    EXPECT_TRUE(list->NeedsVScroll());
    EXPECT_NE(list->GetVScrollbar(), nullptr);   // made by the change that added the rows

    EXPECT_EQ(combo->GetFieldLineHeight(), 10);
    EXPECT_EQ(combo->GetRect(), (RECT{400, 100, 600, 110}));
    ASSERT_NE(combo->GetList(), nullptr);
    EXPECT_EQ(combo->GetList()->GetTextLineHeight(), 10);   // measured in the combo box's font
}

TEST_F(WidgetFontTest, AnEditBoxClickIsMeasuredInItsFont)
{
    DlgItem* field = Item(DLG_KIND_EDITBOX, u"Field", {100, 100, 300, 120});
    field->SetText(u"hello", false, false);
    field->SetFont(m_pFont);
    field->SetEditLength(10);
    m_pDlg->OpenDialog(field);
    m_pDlg->SetFocus(field);
    DlgMouseState& mouse = *m_pDlg->GetMouseState();
    Mouse(field, mouse, 125, 110, DLG_MOUSE_BIT_LDOWN);   // 25 pixels in: two characters end before it
    EXPECT_EQ(field->GetCaretColumn(), 2);
    Mouse(field, mouse, 125, 110, DLG_MOUSE_BIT_LUP);
    Mouse(field, mouse, 290, 110, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(field->GetCaretColumn(), 5);
}
