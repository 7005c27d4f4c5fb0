// Widgets measuring with a real sheet font of the interface resources: the
// balloon laid out in "balloon_dark", list rows and the combo box field one
// font line high, and an edit box click measured character by character.
#include "test_widget_fixture.h"

#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TempFolder.h"
#include "core/TextLibrary.h"
#include "dialog/DlgContextMenu.h"
#include "dialog/DlgTokens.h"
#include "dialog/ResFont.h"
#include "dialog/TextItem.h"

#include <fstream>

namespace
{
// A sheet font without a picture: codes 32..127 are 10 wide, cells 10 x 10.
std::string EvenSheetFont()
{
    // The width array needs an entry for each of the 128 codes from 0, so the control codes are
    // listed too, with width 0.
    std::string widths;
    for (int c = 0; c < 128; ++c)
        widths += std::to_string(c < 32 ? 0 : 10) + " ";
    return "/version 1 def /widtharray [ " + widths +
           "] def /gridsize { 10 10 } def /originoffset { 0 0 } def /columns 16 def /UseFontInfo false def ";
}

// Both fonts are written to a temporary folder and loaded through the dialog manager, so the tests
// measure with real font resources instead of an overridden line height.
class WidgetFontTest : public DialogTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the font loading below already uses m_pDlg.
        DialogTest::SetUp();
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        OsChangeDirectory(u"\\");
        ResFont::ForgetReadingProcedure();
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before CreateResource reads them.
        for (const char* name : {"balloon_dark.gs", "plain.gs"})
            std::ofstream(m_Folder.Path() / name, std::ios::binary) << EvenSheetFont();
        // Dropped after the files are written, so that no earlier lookup result hides them.
        cFileSystem::InvalidateCache();
        for (const char16_t* path : {u"balloon_dark.gs", u"plain.gs"})
        {
            auto* pFont = static_cast<ResFont*>(m_pDlg->CreateResource(path, ResItem::RES_FONT));
            ASSERT_NE(pFont, nullptr);
            pFont->ScriptAddRef();
            ASSERT_TRUE(pFont->IsLoaded());
        }
        // The lookup uses the name without the ".gs" that the path had when the font was created.
        m_pFont = static_cast<ResFont*>(m_pDlg->FindResource(u"plain"));
        ASSERT_NE(m_pFont, nullptr);
    }
    void TearDown() override
    {
        ResFont::ForgetReadingProcedure();
        DialogTest::TearDown();
    }
    // Destroyed only after TearDown has run, so the font files still exist while the dialog
    // manager goes away.
    cTempFolder m_Folder{"widget_fonts"};
    // Borrowed from the dialog manager's resources; the fixture never deletes it.
    ResFont* m_pFont = nullptr;
};
}  // namespace

TEST_F(WidgetFontTest, TheBalloonLaysItsTextOutInTheBalloonFont)
{
    // Lines of 15, 10 and 5 characters measure 150, 100 and 50 pixels. No font is handed over: the
    // balloon finds "balloon_dark" itself, so it has to be loaded beforehand.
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
    // Eight rows of 10 need 80 pixels, but the list is 50 high: five rows fit and the rest call
    // for a scrollbar.
    for (int i = 0; i < 8; ++i)
        list->AddItem(u"row", i, true);
    EXPECT_EQ(list->GetTextLineHeight(), 10);
    EXPECT_EQ(list->GetLinesPerPage(), 5);
    EXPECT_TRUE(list->NeedsVScroll());
    EXPECT_NE(list->GetVScrollbar(), nullptr);   // made by the change that added the rows

    EXPECT_EQ(combo->GetFieldLineHeight(), 10);
    // The combo box was made 100 high; with the font set, its rectangle shrinks to the field line,
    // 100 to 110.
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
    // 190 pixels in, far past the 50 pixels of "hello": the caret stops after the last character.
    Mouse(field, mouse, 290, 110, DLG_MOUSE_BIT_LDOWN);
    EXPECT_EQ(field->GetCaretColumn(), 5);
}

// The context menu measures its entries in the template button's font: the
// entry height is the font's line, the width the widest token text plus 10;
// each entry's button shows its token.
TEST_F(WidgetFontTest, TheContextMenuSizesItsEntriesByTheTemplateFontAndShowsTheirTokens)
{
    std::vector<uint8_t> library;
    std::string error;
    ASSERT_TRUE(WriteTextLibrary({{1, u"Kick"}, {2, u"Invite to game"}}, library, error)) << error;
    std::ofstream(m_Folder.Path() / "menu.dll", std::ios::binary)
        .write(reinterpret_cast<const char*>(library.data()), std::streamsize(library.size()));
    // The ids join the two files: "T_Invite" gives 2, and text 2 in the library is "Invite to
    // game".
    const std::vector<uint8_t> keys = WriteStringTable({{"T_Kick", 1}, {"T_Invite", 2}});
    std::ofstream(m_Folder.Path() / "stringtable.xfr", std::ios::binary)
        .write(reinterpret_cast<const char*>(keys.data()), std::streamsize(keys.size()));
    // These files were written after the fixture's own invalidation, so the cache has to be
    // dropped again.
    cFileSystem::InvalidateCache();
    // The text library and token table outlive a test, so a destructor frees them even when a
    // failed ASSERT returns early.
    struct LibraryGuard
    {
        ~LibraryGuard()
        {
            FreeTextLibrary();
            ClearTokenTable();
        }
    } guard;
    LoadTextLibraryFile(u"menu.dll");
    ASSERT_TRUE(DlgSys::HasTextLibrary());

    // The menu is never passed this panel or button, so both must exist under these names before
    // Show.
    DlgItem* panel = Panel(u"Gen_Context_Panel", {0, 0, 10, 10});
    DlgItem* tmpl = Item(DLG_KIND_BUTTON, u"Gen_Context_Menu_Button", {0, 0, 10, 10});
    tmpl->AttachResource(m_pFont);
    tmpl->SetFont(m_pFont);
    struct Entry
    {
        const char16_t* token;
        const char* shown;
    };
    // "T_Missing" is in no table: its entry still gets a button, but no display text.
    const Entry entries[] = {{u"T_Kick", "Kick"}, {u"T_Invite", "Invite to game"}, {u"T_Missing", nullptr}};
    DlgContextMenu menu;
    for (const Entry& e : entries)
        menu.AddEntry(e.token, nullptr);
    // Puts the mouse at (200, 150), which becomes the top left corner of the first entry.
    m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
    ASSERT_TRUE(menu.Show(m_pDlg.get()));
    EXPECT_EQ(menu.GetEntryHeight(), 10);
    EXPECT_EQ(menu.GetWidth(), 150);   // "Invite to game": 14 characters of 10, plus 10
    // The entries cover 200 to 350 by 150 to 180, and the panel reaches 16 pixels further on each
    // side.
    EXPECT_EQ(panel->GetRect(), (RECT{184, 134, 366, 196}));
    for (size_t i = 0; i < std::size(entries); ++i)
    {
        const DlgItem* button = menu.Entries()[i].m_pButton;
        ASSERT_NE(button, nullptr);
        const LONG top = 150 + LONG(i) * 10;
        EXPECT_EQ(button->GetRect(), (RECT{200, top, 350, top + 10})) << i;
        EXPECT_TRUE(button->IsTextToken()) << i;
        // The button keeps the token as its text; the translation appears only in GetDisplayText.
        EXPECT_EQ(U16ToUtf8(button->GetText()), U16ToUtf8(entries[i].token)) << i;
        const char16_t* shown = button->GetDisplayText();
        EXPECT_EQ(shown ? U16ToUtf8(shown) : "<none>", entries[i].shown ? entries[i].shown : "<none>") << i;
    }
}
