// Dialog projects as the game reads them: the file frame in UTF-16 and in
// 8-bit text, the globals, resources and item blocks with their keys and
// handler procedures, and the values the keys take.
#include "DialogFixture.h"

#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TempFolder.h"
#include "core/TextLibrary.h"
#include "core/TextUtil.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgTokens.h"
#include "dialog/ProjFile.h"
#include "dialog/ResBitmap.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "dialog/TextItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// The stream is a temporary, so the file is flushed and closed at the end of its statement, before
// the cache is dropped. Bytes go out in binary mode, so the line endings under test reach the disk
// unchanged.
void WriteNative(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Tests rewrite the same path within one run, so what the file system remembers from an
    // earlier case must go before the next load.
    cFileSystem::InvalidateCache();
}

// The project's lines joined with CR LF.
std::u16string Lines(std::initializer_list<const char16_t*> lines)
{
    // The last line gets its CR LF too, so the text does not end in the middle of a line.
    std::u16string text;
    for (const char16_t* p : lines)
        text += std::u16string(p) + u"\r\n";
    return text;
}

// A project file's bytes: the 12-byte head, then the text.
std::string Utf16File(const std::u16string& text)
{
    // Six characters of two bytes make the 12-byte head, and the text then starts at byte 12.
    const std::u16string all = u";TEST1" + text;   // ";T" in UTF-16: 3B 00 54 00
    std::string bytes;
    for (char16_t c : all)
        bytes += static_cast<char>(c & 0xFF), bytes += static_cast<char>(c >> 8);
    return bytes;
}
// This head is 12 bytes as well: the semicolon, a space, seven letters, two spaces and the LF. Its
// second byte is a space where the UTF-16 head has a zero. Changing the padding would move the
// start of the text.
std::string EightBitFile(const std::u16string& text) { return "; Project  \n" + U16ToCp1252(text); }

// Several lines are wrong or out of order on purpose, and the first test checks what becomes of
// them: the unknown resource and dialog types, the doubled RESOURCE, HELPFONT ahead of HELPTEXT,
// the unquoted TEXT, and the block of Missing_txt that has no closing brace. Reordering or tidying
// these lines changes what is tested.
const std::u16string kProject = Lines({
    u"[GLOBALS]",
    u"GRID=TRUE",
    u"GRIDSIZE=4,6",
    u"HOMEPAGE=\"Main_dlg\"",
    u"DEFAULTFONT=\"Big\"",
    u"DEFAULTSOUND=\"click\"",
    u"DLLFILENAME=\"qarv3text.dll\"",
    u"FIELD_FONT_SIZE=12",
    u"[RESOURCES]",
    u"RESOURCE_TYPE=\"Images\"",
    u"ITEM=\"Interface\\\\ok.bmp\" \"OkButton\"",
    u"Z3_BORDER=2,2",
    u"TILE=TRUE",
    u"GUTTER_SIZE=3",
    u"RESOURCE_TYPE=\"Bogus\"",
    u"ITEM=\"Interface\\\\lost.bmp\" \"Lost\"",
    u"RESOURCE_TYPE=\"Fonts\"",
    u"ITEM=\"Fonts\\\\small.gs\" \"Small\"",
    u"ITEM=\"Fonts\\\\big.gs\" \"Big\"",
    u"[DIALOGS]",
    u"DIALOG_TYPE=\"Panels\"",
    u"ITEM=\"Main_dlg\"",
    u"{",
    u"  Z1_POS=10,20",
    u"  Z2_SIZE=300,200",
    u"  STYLE=\"Popup\"",
    u"  HANDLER=\"Start Up\"",
    u"  <",
    u"  STARTPROC",
    u"    \"started\" note",
    u"  ENDPROC",
    u"  >",
    u"}",
    u"BUTTON_ITEM=\"Ok_btn\"",
    u"{",
    u"  POS=20,30",
    u"  SIZE=50,20",
    u"  TEXT=\"Caf\u00e9 \\\"ok\\\"\"",
    u"  FONT=\"Small\"",
    u"  FONTSIZE=\"x2\"",
    u"  JUSTIFICATION=1",
    u"  RESOURCE=\"OkButton\"",
    u"  RESOURCE=\"OkButton\"",
    u"  PARENT=\"Main_dlg\"",
    u"  CONTAINER=\"ALWAYS\"",
    u"  HANDLER=\"L-Button Up\"",
    u"  STARTPROC",
    u"    \"clicked\" note",
    u"    \"twice\" note",
    u"  ENDPROC",
    u"  HANDLER=\"No Such Event\"",
    u"  STARTPROC",
    u"    \"never\" note",
    u"  ENDPROC",
    u"  HELPFONT=\"Small\"",
    u"  HELPTEXT=\"Press to go on\"",
    u"  HELPOPACITY=300",
    u"  HELPUSETOKEN=1",
    u"  MOVEABLE=true",
    u"  UNSELECTABLE=TRUE",
    u"}",
    u"TEXTBOX_ITEM=\"Title_txt\"",
    u"{",
    u"  TEXTTOKEN=\"t_title\"",
    u"  PARENT=\"main_DLG\"",
    u"  LINK=\"Ok_btn\"",
    u"}",
    u"TEXTBOX_ITEM=\"Missing_txt\"",
    u"{",
    u"  TEXTTOKEN=\"T_NOPE\"",
    u"  TEXT=Plain",
    u"[GLOBALS]",
    u"GRIDSIZE=5,7",
    u"[DIALOGS]",
    u"DIALOG_TYPE=\"Gizmos\"",
    u"ITEM=\"Ghost\"",
    u"EDITBOX_ITEM=\"Name_box\"",
    u"{",
    u"  EDITLENGTH=12",
    u"  TEXT=\"\"",
    u"  MULTILINE=TRUE",
    u"}",
});
}  // namespace

// Gives each test its own install folder in a temporary directory, holding a text library and a
// key table that agree: the key T_TITLE leads to text 7, "Welcome". Tests write their projects
// into that folder and load them by paths relative to it.
class ProjectTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        cFileSystem::SetUserFolder((m_Folder.Path() / "user").string());
        // The current folder becomes the root of the install folder. The key table written below
        // lies there, and the text library test relies on it as the fallback.
        OsChangeDirectory(u"\\");
        std::vector<uint8_t> library;
        std::string error;
        ASSERT_TRUE(WriteTextLibrary({{7, u"Welcome"}}, library, error)) << error;
        // The key is stored in capitals while kProject asks for "t_title", so the lookup has to
        // ignore case.
        const std::vector<uint8_t> keys = WriteStringTable({{"T_TITLE", 7}});
        WriteNative(m_Folder.Path() / "qarv3text.dll", std::string(library.begin(), library.end()));
        WriteNative(m_Folder.Path() / "stringtable.xfr", std::string(keys.begin(), keys.end()));
    }
    // The text library and the token table are shared by the whole process, not owned by a dialog
    // manager. They are released here so that the next test does not start with this one's texts.
    void TearDown() override
    {
        FreeTextLibrary();
        ClearTokenTable();
        DialogTest::TearDown();
    }
    // A fresh dialog manager, as each project load in these tests starts from.
    void FreshDialogs()
    {
        // The raw global pointer has to follow the manager that m_pDlg owns, so both are set
        // together. Assigning m_pDlg destroys the previous manager with its items, and item
        // pointers taken from it are dead from here on.
        m_pDlg = std::make_unique<DlgSys>(m_pInterp.get(), nullptr, SIZE{800, 600});
        g_pDlgSys = m_pDlg.get();
    }
    std::u16string Find(const char16_t* pName, const char16_t* pText) const
    {
        DlgItem* pItem = m_pDlg->FindItem(pName, false);
        return pItem && pItem->GetText() ? std::u16string(pItem->GetText()) : std::u16string(pText);
    }
    // As a member the folder exists before SetUp runs and is removed only after TearDown.
    cTempFolder m_Folder{"project"};
};

// Runs one project text through both file encodings and expects the same dialogs, resources and
// handlers from each, so that no check depends on the encoding.
TEST_F(ProjectTest, AProjectInUtf16AndIn8BitTextLoadsWhole)
{
    struct Encoding
    {
        const char* name;
        std::string bytes;
    } const encodings[] = {{"UTF-16", Utf16File(kProject)}, {"8-bit", EightBitFile(kProject)}};
    for (const Encoding& e : encodings)
    {
        SCOPED_TRACE(e.name);
        // Without a new manager, the lookups of the second pass could find items left by the
        // first.
        FreshDialogs();
        WriteNative(m_Folder.Path() / "Dialogs" / "test.idp", e.bytes);
        ASSERT_TRUE(m_pDlg->LoadProject(u"Dialogs\\test.idp"));
        EXPECT_FALSE(m_pDlg->IsLoading());

        // Globals: the later [GLOBALS] section wins; the text library loaded.
        EXPECT_EQ(m_pDlg->GetGridX(), 5);
        EXPECT_EQ(m_pDlg->GetGridY(), 7);
        EXPECT_TRUE(DlgSys::HasTextLibrary());
        // The second [GLOBALS] section sets only GRIDSIZE, so the values it leaves out, such as
        // this sound, keep what the first section gave them.
        EXPECT_EQ(std::u16string(m_pDlg->GetDefaultSoundName()), u"click");

        // Resources, their paths under the project's folder, the bitmap keys.
        ResItem* pOk = m_pDlg->FindResource(u"OkButton");
        ASSERT_NE(pOk, nullptr);
        ASSERT_TRUE(pOk->IsBitmap());
        // The project lies in Dialogs and names Interface\\ok.bmp. The doubled backslash is an
        // escape for one, the project's folder is put in front, and the result is in lower case.
        EXPECT_EQ(pOk->GetPath(), u"\\dialogs\\interface\\ok.bmp");
        auto* pBitmap = static_cast<ResBitmap*>(pOk);
        // The key is written Z3_BORDER in the project, so this also shows that the order prefix is
        // taken off before keys are matched.
        EXPECT_EQ(pBitmap->GetBorderWidth(), 2);
        EXPECT_EQ(pBitmap->GetBorderHeight(), 2);
        EXPECT_TRUE(pBitmap->IsTiled());
        EXPECT_EQ(pBitmap->GetGutter(), 3);
        EXPECT_EQ(m_pDlg->FindResource(u"Lost"), nullptr) << "a resource type outside the table creates nothing";
        ResItem* pBig = m_pDlg->FindResource(u"Big");
        ASSERT_NE(pBig, nullptr);
        // DEFAULTFONT names "Big" in a section ahead of [RESOURCES], when no font exists yet, so
        // the name has to be resolved later.
        EXPECT_EQ(m_pDlg->GetDefaultText()->GetFont(), pBig) << "DEFAULTFONT over the first font";

        // Items, their tree by PARENT, keys and handlers.
        DlgItem* pMain = m_pDlg->FindItem(u"Main_dlg", false);
        DlgItem* pOkButton = m_pDlg->FindItem(u"Ok_btn", false);
        DlgItem* pTitle = m_pDlg->FindItem(u"Title_txt", false);
        ASSERT_TRUE(pMain && pOkButton && pTitle);
        EXPECT_EQ(pMain->GetItemType(), DLG_KIND_PANEL);
        EXPECT_EQ(pOkButton->GetItemType(), DLG_KIND_BUTTON);
        // POS and SIZE become edges: 10 + 300 = 310 and 20 + 200 = 220.
        EXPECT_EQ(pMain->GetRect(), (RECT{10, 20, 310, 220}));
        EXPECT_EQ(pMain->GetStyle(), DLG_STYLE_POPUP);
        EXPECT_EQ(pOkButton->GetParent(), pMain);
        EXPECT_EQ(pTitle->GetParent(), pMain) << "parent names are found without case";
        EXPECT_EQ(pOkButton->GetRect(), (RECT{20, 30, 70, 50}));
        // In the file the inner quotes are written as \", which must not end the value. The é
        // checks that both encodings decode to the same character.
        EXPECT_EQ(std::u16string(pOkButton->GetText()), u"Caf\u00e9 \"ok\"");
        EXPECT_EQ(pOkButton->GetFont(), m_pDlg->FindResource(u"Small"));
        // FONTSIZE takes a quoted name, and "x2" is stored as the number 5, not 2.
        EXPECT_EQ(pOkButton->GetFontSize(), 5);
        EXPECT_EQ(pOkButton->GetJustification(), 1);
        EXPECT_EQ(pOkButton->GetResourceCount(), 1) << "a resource attaches once";
        EXPECT_EQ(pOkButton->GetContainerRule(), DLG_CONTAINER_NONE) << "a button is no container";
        EXPECT_TRUE(pOkButton->IsMoveable());
        EXPECT_TRUE(pOkButton->IsUnselectable());
        ASSERT_NE(pOkButton->GetHelp(), nullptr);
        EXPECT_EQ(pOkButton->GetHelp()->m_Text, u"Press to go on");
        EXPECT_EQ(pOkButton->GetHelp()->m_pFont, nullptr) << "HELPFONT before HELPTEXT has no effect";
        // 300 does not fit in a byte, and 300 - 256 leaves 44.
        EXPECT_EQ(pOkButton->GetHelp()->m_iOpacity, 44) << "stored as one byte";
        EXPECT_EQ(pOkButton->GetHelp()->m_bUseToken, 1);
        EXPECT_EQ(pTitle->GetLink(), pOkButton);
        // Once the load is over, the link is held as a pointer to the item and the stored name is
        // empty.
        EXPECT_EQ(std::u16string(pTitle->GetLinkName()), u"");

        int32_t iHandlers = 0;
        for (int32_t i = 0; i < DLG_EVENT_COUNT; ++i)
            iHandlers += pOkButton->GetEventHandler(i) ? 1 : 0;
        // The button's block holds two HANDLER keys. The count also shows that the procedure after
        // the unknown one was not attached to some other event.
        EXPECT_EQ(iHandlers, 1) << "an unknown event name selects no handler";
        ASSERT_NE(pOkButton->GetEventHandler(DLG_MOUSE_LBUTTONUP), nullptr);
        // The source starts at the first character of the first line and has no line end after the
        // last, but the break and the indent between the two lines are kept as written.
        EXPECT_EQ(std::u16string(pOkButton->GetEventHandler(DLG_MOUSE_LBUTTONUP)->GetSource()),
                  u"\"clicked\" note\r\n    \"twice\" note");
        pOkButton->FireEvent(DLG_MOUSE_LBUTTONUP);

        // The home page became the active dialog: it opened and started up.
        EXPECT_EQ(m_pDlg->GetHomePage(), pMain);
        EXPECT_EQ(m_pDlg->GetActiveDialog(), pMain);
        EXPECT_TRUE(pMain->IsOpen());
        // "started" comes from the home page opening during the load, the other two from the event
        // fired above. The second encoding expects exactly the same list, so no notes of the first
        // pass may be left over by then.
        EXPECT_EQ(Events(), (std::vector<std::string>{"started", "clicked", "twice"}));

        // Tokens resolve when shown; a missing one shows the replacement text.
        EXPECT_TRUE(pTitle->IsTextToken());
        // GetText keeps the token as the project spells it; only the shown text goes through the
        // key table, here from T_TITLE to 7 to "Welcome".
        EXPECT_EQ(std::u16string(pTitle->GetText()), u"t_title");
        EXPECT_EQ(std::u16string(pTitle->GetShownText()), u"Welcome");
        DlgItem* pMissing = m_pDlg->FindItem(u"Missing_txt", false);
        ASSERT_NE(pMissing, nullptr);
        EXPECT_EQ(std::u16string(pMissing->GetShownText()), u"???");
        EXPECT_EQ(std::u16string(pMissing->GetText()), u"T_NOPE") << "a value without quotes changes nothing";

        // An unknown dialog type creates nothing; a block without "}" ends at
        // the next section; EDITLENGTH before any text is lost.
        EXPECT_EQ(m_pDlg->FindItem(u"Ghost", false), nullptr);
        // EDITBOX_ITEM names its own kind, so this item is created even though the DIALOG_TYPE
        // ahead of it is unknown.
        DlgItem* pName = m_pDlg->FindItem(u"Name_box", false);
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(pName->GetEditLength(), 0);
        EXPECT_TRUE(pName->IsMultiline());

        // Freed inside the loop, so that the next pass finds a text library only if its own load
        // brought one in.
        FreeTextLibrary();
    }
}

TEST_F(ProjectTest, LinesEndAtCrLfLfOrCrAlike)
{
    // A CR LF project with one line ended by LF alone, and the same project in
    // LF and in CR endings: every dialog and key is read.
    const std::u16string lines[] = {
        u"[DIALOGS]",        u"DIALOG_TYPE=\"Panels\"", u"ITEM=\"First_dlg\"", u"{", u"  POS=1,2",
        u"  SIZE=30,40",     u"  HANDLER=\"Start Up\"", u"  STARTPROC",        u"    \"first\" note",
        u"  ENDPROC",        u"}",                      u"ITEM=\"Second_dlg\"", u"{", u"  POS=5,6",
        u"  SIZE=70,80",     u"}",
    };
    struct Case
    {
        const char* name;
        size_t lfLine;  // the line ended by LF alone (past the end: none)
        const char16_t* end;
    } const cases[] = {{"CR LF, one LF", 10, u"\r\n"}, {"LF", 99, u"\n"}, {"CR", 99, u"\r"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::u16string text;
        for (size_t i = 0; i < std::size(lines); ++i)
            text += lines[i] + (i == c.lfLine ? u"\n" : c.end);
        FreshDialogs();
        WriteNative(m_Folder.Path() / "endings.idp", EightBitFile(text));
        ASSERT_TRUE(m_pDlg->LoadProject(u"endings.idp"));
        DlgItem* pFirst = m_pDlg->FindItem(u"First_dlg", false);
        DlgItem* pSecond = m_pDlg->FindItem(u"Second_dlg", false);
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(pSecond, nullptr) << "the dialog after the LF line is read";
        EXPECT_EQ(pFirst->GetRect(), (RECT{1, 2, 31, 42}));
        EXPECT_EQ(pSecond->GetRect(), (RECT{5, 6, 75, 86}));
        ASSERT_NE(pFirst->GetEventHandler(DLG_STARTUP), nullptr);
        // The handler's text must come out the same for all three endings, with no CR or LF left
        // on it.
        EXPECT_EQ(std::u16string(pFirst->GetEventHandler(DLG_STARTUP)->GetSource()), u"\"first\" note");
    }
}

// PARENT hands the child to its container's rule: a button takes no
// children, a panel those its rule accepts by their rectangles.
TEST_F(ProjectTest, ParentAdoptsThroughTheContainersRule)
{
    // The holder covers 0 to 100 both ways and the child is 20 by 20. At 90,90 it reaches 110 and
    // crosses the edge, at 10,10 it lies inside, and at 300,300 it does not touch. A panel without
    // a rule takes the overlapping child, while ENCLOSED refuses the same one.
    struct Case
    {
        const char* name;
        const char16_t* parentKind;   // the key that makes the parent
        const char16_t* rule;         // its CONTAINER value, or null for its default
        const char16_t* childPos;
        bool adopted;
    } const cases[] = {
        {"panel, child overlapping", u"PANEL_ITEM", nullptr, u"90,90", true},
        {"panel, child apart", u"PANEL_ITEM", nullptr, u"300,300", false},
        {"button", u"BUTTON_ITEM", nullptr, u"10,10", false},
        {"enclosed, child inside", u"PANEL_ITEM", u"ENCLOSED", u"10,10", true},
        {"enclosed, child across the edge", u"PANEL_ITEM", u"ENCLOSED", u"90,90", false},
        {"always, child apart", u"PANEL_ITEM", u"ALWAYS", u"300,300", true},
        {"none", u"PANEL_ITEM", u"NONE", u"10,10", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::u16string text = u"[DIALOGS]\r\n" + std::u16string(c.parentKind) + u"=\"Holder\"\r\n{\r\nPOS=0,0\r\n"
                              u"SIZE=100,100\r\n";
        // A null rule writes no CONTAINER line at all, which leaves the holder with the default of
        // its kind.
        if (c.rule)
            text += u"CONTAINER=\"" + std::u16string(c.rule) + u"\"\r\n";
        // PARENT comes after POS and SIZE because the rule judges the child's rectangle, which
        // must be known by then. The holder is written first so that its name can be found.
        text += u"}\r\nBUTTON_ITEM=\"Child\"\r\n{\r\nPOS=" + std::u16string(c.childPos) +
                u"\r\nSIZE=20,20\r\nPARENT=\"Holder\"\r\n}\r\n";
        FreshDialogs();
        WriteNative(m_Folder.Path() / "parent.idp", EightBitFile(text));
        ASSERT_TRUE(m_pDlg->LoadProject(u"parent.idp"));
        DlgItem* pHolder = m_pDlg->FindItem(u"Holder", false);
        DlgItem* pChild = m_pDlg->FindItem(u"Child", false);
        ASSERT_TRUE(pHolder && pChild);
        // A refused child still exists and can be found by name; it only lacks this parent.
        EXPECT_EQ(pChild->GetParent() == pHolder, c.adopted);
        EXPECT_EQ(pHolder->GetChildCount(), c.adopted ? 1 : 0);
    }
}

// A project names its text library by a relative name: the library and its
// key table are found beside the project, wherever it lies; a key table that
// is not there comes from the current folder.
TEST_F(ProjectTest, TheTextLibraryAndItsKeyTableAreFoundBesideTheProject)
{
    // Texts 7 and 9 differ so that the shown text tells which key table was used: the one beside
    // the project leads T_TITLE to 9, the one in the install root to 7.
    std::vector<uint8_t> library;
    std::string error;
    ASSERT_TRUE(WriteTextLibrary({{7, u"Mod welcome"}, {9, u"Nine"}}, library, error)) << error;
    const std::u16string project = Lines({u"[GLOBALS]", u"DLLFILENAME=\"modtext.dll\"", u"[DIALOGS]",
                                          u"TEXTBOX_ITEM=\"Title_txt\"", u"{", u"TEXTTOKEN=\"T_TITLE\"", u"}"});
    const fs::path deep = m_Folder.Path() / "Mods" / "Deep";
    struct Case
    {
        const char* name;
        bool keysBeside;   // a key table beside the project (T_TITLE -> 9)
        // The case with keys beside the project comes first on purpose: if its table outlived the
        // load, the second case would show "Nine" instead of "Mod welcome".
        const char* shown;
    } const cases[] = {{"library and keys beside", true, "Nine"}, {"keys from the current folder", false, "Mod welcome"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FreeTextLibrary();
        // Removes the key table that the first case left beside the project, so the second has to
        // fall back to the current folder.
        fs::remove_all(m_Folder.Path() / "Mods");
        WriteNative(deep / "modtext.dll", std::string(library.begin(), library.end()));
        if (c.keysBeside)
        {
            const std::vector<uint8_t> keys = WriteStringTable({{"T_TITLE", 9}});
            WriteNative(deep / "stringtable.xfr", std::string(keys.begin(), keys.end()));
        }
        WriteNative(deep / "mod.idp", EightBitFile(project));
        FreshDialogs();
        ASSERT_TRUE(m_pDlg->LoadProject(u"Mods\\Deep\\mod.idp"));
        ASSERT_TRUE(DlgSys::HasTextLibrary());
        DlgItem* pTitle = m_pDlg->FindItem(u"Title_txt", false);
        ASSERT_NE(pTitle, nullptr);
        const char16_t* pShown = pTitle->GetDisplayText();
        // The shown text may be null, so it is replaced by a readable word before the comparison.
        EXPECT_EQ(pShown ? U16ToUtf8(pShown) : "<none>", c.shown);
    }
}

TEST_F(ProjectTest, ContainerKeysOnPanelsAndUnreadableFiles)
{
    const std::u16string text = Lines({
        u"[DIALOGS]",
        u"PANEL_ITEM=\"Outer\"",
        u"{",
        u"CONTAINER=\"NONE\"",
        u"CONTAINER=\"ALWAYS\"",
        u"}",
        u"PANEL_ITEM=\"Far\"",
        u"{",
        u"POS=2147483647,-2147483648",
        u"POS=2,-2",
        u"SIZE=2147483647,2147483647",
        u"}",
        u"PANEL_ITEM=\"Other\"",
        u"{",
        u"CONTAINER=\"ENCLOSED\"",
        u"OPACITY=50",
        u"TRANSPARENT=TRUE",
        u"}",
    });
    WriteNative(m_Folder.Path() / "c.idp", EightBitFile(text));
    ASSERT_TRUE(m_pDlg->LoadProject(u"c.idp"));
    // ALWAYS follows NONE in the block of Outer, yet NONE stays: a later CONTAINER does not bring
    // the rule back.
    EXPECT_EQ(m_pDlg->FindItem(u"Outer", false)->GetContainerRule(), DLG_CONTAINER_NONE);
    DlgItem* pOther = m_pDlg->FindItem(u"Other", false);
    EXPECT_EQ(pOther->GetContainerRule(), DLG_CONTAINER_ENCLOSED);
    EXPECT_EQ(pOther->GetOpacity(), 50);
    EXPECT_TRUE(pOther->TestFlag(DLG_FLAG_TRANSPARENT));
    EXPECT_EQ(m_pDlg->GetHomePage(), nullptr);
    // Coordinates out of all measure stay within bounds that sizes can be taken of.
    const RECT far = m_pDlg->FindItem(u"Far", false)->GetRect();
    // Both edges stop at 2^24 = 16777216, and the second POS of 2,-2 does not bring them back.
    // Adding the size of 2147483647 unbounded would overflow 32 bits. With these bounds the width
    // is 0 and the height 2 * 2^24 = 33554432, which still fits.
    EXPECT_EQ(far.left, 1 << 24);
    EXPECT_EQ(far.top, -(1 << 24));
    EXPECT_EQ(far.right, 1 << 24);
    EXPECT_EQ(far.bottom, 1 << 24);

    // A missing file, an empty name and a null name are all plain failures reported by the return
    // value.
    EXPECT_FALSE(m_pDlg->LoadProject(u"missing.idp"));
    EXPECT_FALSE(m_pDlg->LoadProject(u""));
    EXPECT_FALSE(m_pDlg->LoadProject(nullptr));
}

TEST_F(ProjectTest, ButtonsEditBoxesAndSlidersReadTheirClassKeys)
{
    // The parser is given the text directly, without a file or its 12-byte head, and puts the
    // items and resources into the test's dialog manager.
    ProjFile project(m_pDlg.get());
    ASSERT_TRUE(project.ParseText(Lines({
        u"[RESOURCES]",
        u"RESOURCE_TYPE=\"Images\"",
        u"ITEM=\"thumb.bmp\" \"Thumb\"",
        u"[DIALOGS]",
        u"BUTTON_ITEM=\"Radio\"",
        u"{",
        u"BUTTON_REPEATING=TRUE",
        u"Z1_BUTTON_DONNOTUSEDEAFULTSOUND=TRUE",
        u"BUTTON_GROUPID=2",
        u"EDITBOX_MASK_TEXT=TRUE",
        u"}",
        u"EDITBOX_ITEM=\"Secret\"",
        u"{",
        u"TEXT=\"pass\"",
        u"EDITBOX_MASK_TEXT=TRUE",
        u"BUTTON_GROUPID=3",
        u"}",
        u"SLIDER_ITEM=\"Volume\"",
        u"{",
        u"SLIDER_HORIZONTAL=FALSE",
        u"SLIDER_SHOWTICKS=FALSE",
        u"SLIDER_PROGRESSBAR=TRUE",
        u"SLIDER_TICKFREQ=5",
        u"SLIDER_MINRANGE=10",
        u"SLIDER_MAXRANGE=20",
        u"SLIDER_GRAPHIC=\"Thumb\"",
        u"}",
    })));
    auto* pRadio = dynamic_cast<DlgButton*>(m_pDlg->FindItem(u"Radio", false));
    ASSERT_NE(pRadio, nullptr);
    // The property counts in this test and the next fit 54 shared keys plus those of the class:
    // three for the button (57), one for the edit box (55), seven for the slider (61) and two for
    // the combo box (56). Adding a key to a class moves its count and the index of its last name.
    EXPECT_EQ(pRadio->GetPropertyCount(), 57);
    EXPECT_TRUE(pRadio->IsRepeating());
    // The odd spelling of this key is the one the reader matches, so it must stay as it stands,
    // here and in projects.
    EXPECT_TRUE(pRadio->NoDefaultSound());
    EXPECT_EQ(pRadio->GetGroupId(), 2);
    EXPECT_TRUE(pRadio->TestFlag(DLG_STATUS_MANUAL));
    EXPECT_FALSE(pRadio->IsMaskedText()) << "another class's key";

    DlgItem* pSecret = m_pDlg->FindItem(u"Secret", false);
    ASSERT_NE(pSecret, nullptr);
    EXPECT_EQ(pSecret->GetPropertyCount(), 55);
    // "pass" has four letters and shows as four asterisks.
    EXPECT_EQ(std::u16string(pSecret->GetShownText()), u"****");
    // BUTTON_GROUPID=3 in the edit box's block is skipped as another class's key, which leaves -1
    // for no group.
    EXPECT_EQ(pSecret->GetGroupId(), -1);

    auto* pVolume = dynamic_cast<DlgSlider*>(m_pDlg->FindItem(u"Volume", false));
    ASSERT_NE(pVolume, nullptr);
    EXPECT_EQ(pVolume->GetPropertyCount(), 61);
    EXPECT_FALSE(pVolume->IsHorizontal());
    EXPECT_FALSE(pVolume->GetShowTicks());
    EXPECT_EQ(pVolume->GetTickFrequency(), 5);
    EXPECT_EQ(pVolume->GetMinimum(), 10);
    EXPECT_EQ(pVolume->GetMaximum(), 20);
    EXPECT_EQ(pVolume->GetGraphic(), m_pDlg->FindResource(u"Thumb"));
    // Property names are indexed from 0, so 60 is the last of 61, and asking one past the end
    // gives null instead of reading further.
    EXPECT_EQ(std::u16string(pVolume->GetPropertyName(60)), u"SLIDER_GRAPHIC");
    EXPECT_EQ(pVolume->GetPropertyName(61), nullptr);
}

TEST_F(ProjectTest, ListBoxesAndComboBoxesReadTheirClassKeys)
{
    ProjFile project(m_pDlg.get());
    ASSERT_TRUE(project.ParseText(Lines({
        u"[RESOURCES]",
        u"RESOURCE_TYPE=\"Images\"",
        u"ITEM=\"sel.bmp\" \"Sel\"",
        u"[DIALOGS]",
        u"LISTBOX_ITEM=\"Games\"",
        u"{",
        u"LISTBOX_SELGRAPHICS=\"Sel\"",
        u"LISTBOX_SELTYPE=\"Multiple\"",
        u"LISTBOX_ALWAYS_SELECT=TRUE",
        u"LISTBOX_NUM_COLUMNS=3",
        u"LISTBOX_COLUMN_HEADERS=TRUE",
        u"LISTBOX_WIDTH1=120",
        u"LISTBOX_WIDTH10=33",
        u"LISTBOX_HEADING2=\"Players\"",
        u"LISTBOX_SORT_ORDER2=2",
        u"LISTBOX_USESTOKEN3=TRUE",
        u"LISTBOX_TOKENSTRING3=\"T_TITLE\"",
        u"COMBOBOX_TOTALHEIGHT=90",
        u"}",
        u"LISTBOX_ITEM=\"Odd\"",
        u"{",
        u"LISTBOX_SELTYPE=\"Sideways\"",
        u"LISTBOX_NUM_COLUMNS=99",
        u"LISTBOX_SELGRAPHICS=\"Missing\"",
        u"}",
        u"COMBOBOX_ITEM=\"Speed\"",
        u"{",
        u"COMBOBOX_TOTALHEIGHT=120",
        u"COMBOBOX_KEEPALPHA=1",
        u"LISTBOX_NUM_COLUMNS=4",
        u"}",
    })));
    auto* pGames = dynamic_cast<DlgListbox*>(m_pDlg->FindItem(u"Games", false));
    ASSERT_NE(pGames, nullptr);
    // Five single keys and five families numbered 1 to 10 make 55, and with the 54 shared keys
    // 109. The last one, at index 108, is therefore the token string of column 10.
    EXPECT_EQ(pGames->GetPropertyCount(), 109);
    EXPECT_EQ(std::u16string(pGames->GetPropertyName(108)), u"LISTBOX_TOKENSTRING10");
    EXPECT_EQ(pGames->GetSelectionGraphic(), m_pDlg->FindResource(u"Sel"));
    EXPECT_EQ(pGames->GetSelectionType(), DLG_LIST_SEL_MULTIPLE);
    EXPECT_TRUE(pGames->GetAlwaysSelect());
    EXPECT_EQ(pGames->GetColumnCount(), 3);
    EXPECT_TRUE(pGames->HasHeaderRow());
    // Keys number the columns from 1 and the getters from 0, so LISTBOX_WIDTH1 sets column 0.
    // WIDTH10 must not be taken for WIDTH1 followed by a stray digit, which the 120 here shows.
    EXPECT_EQ(pGames->GetColumnWidth(0), 120);
    // No key sets the second column's width, so this is the default.
    EXPECT_EQ(pGames->GetColumnWidth(1), 200);
    // The width of the tenth column is kept although the list has only three columns.
    EXPECT_EQ(pGames->GetColumnWidth(9), 33);
    ASSERT_NE(pGames->GetColumnHeading(1), nullptr);
    EXPECT_EQ(std::u16string(pGames->GetColumnHeading(1)), u"Players");
    EXPECT_EQ(pGames->GetColumnSortOrder(1), DLG_LIST_SORT_NUMBER);
    EXPECT_TRUE(pGames->GetColumnUsesToken(2));
    ASSERT_NE(pGames->GetColumnTokenString(2), nullptr);
    EXPECT_EQ(std::u16string(pGames->GetColumnTokenString(2)), u"T_TITLE");

    auto* pOdd = dynamic_cast<DlgListbox*>(m_pDlg->FindItem(u"Odd", false));
    ASSERT_NE(pOdd, nullptr);
    // An unknown selection type is stored as -1 and does not fall back to one of the known types.
    EXPECT_EQ(pOdd->GetSelectionType(), -1);
    EXPECT_EQ(pOdd->GetColumnCount(), 20) << "kept within 1..20";
    EXPECT_EQ(pOdd->GetSelectionGraphic(), nullptr);

    auto* pSpeed = dynamic_cast<DlgCombobox*>(m_pDlg->FindItem(u"Speed", false));
    ASSERT_NE(pSpeed, nullptr);
    EXPECT_EQ(pSpeed->GetPropertyCount(), 56);
    // COMBOBOX_TOTALHEIGHT also stands in the block of Games, with 90. Only the combo box takes
    // the key, with its own value.
    EXPECT_EQ(pSpeed->GetTotalHeight(), 120);
    EXPECT_EQ(pSpeed->GetKeepAlpha(), 1);
    EXPECT_EQ(std::u16string(pSpeed->GetPropertyName(55)), u"COMBOBOX_KEEPALPHA");
    EXPECT_EQ(pSpeed->GetPropertyName(56), nullptr);
}

TEST(ProjectValueTest, ValuesParseAsTheKeysRead)
{
    // count says how many quoted values to read, and out receives the last of them, so two values
    // give "two". Asking for more than there are, or for none, fails. An unknown escape such as \q
    // keeps its backslash. With a capacity of 8 the call fails but leaves the first five
    // characters.
    struct QuotedCase
    {
        const char16_t* value;
        int32_t count;
        int32_t capacity;
        bool ok;
        const char16_t* out;
    } const quoted[] = {
        {u"\"plain\"", 1, 1000, true, u"plain"},
        {u"\"a\\\"b\"", 1, 1000, true, u"a\"b"},
        {u"\"a\\\\b\"", 1, 1000, true, u"a\\b"},
        {u"\"a\\qb\"", 1, 1000, true, u"a\\qb"},
        {u"\"line\\nbreak\"", 1, 1000, true, u"line\nbreak"},
        {u"\"one\" \"two\"", 2, 1000, true, u"two"},
        {u"\"one\"", 2, 1000, false, u""},
        {u"no quotes", 1, 1000, false, u""},
        {u"\"abcdefgh\"", 1, 8, false, u"abcde"},
        {u"\"one\"", 0, 1000, false, u""},
    };
    for (const QuotedCase& c : quoted)
    {
        std::u16string out;
        EXPECT_EQ(ParseQuotedValues(c.value, out, c.count, c.capacity), c.ok) << U16ToUtf8(c.value);
        // After a failure the output is compared only in the short-capacity case, where the cut
        // text is part of the result; for the others its content is left open.
        if (c.ok || c.capacity < 1000)
        {
            EXPECT_EQ(out, c.out) << U16ToUtf8(c.value);
        }
    }
    // A missing closing quote or a trailing bare backslash fails (with the
    // message box, which the headless window layer logs).
    std::u16string out;
    EXPECT_FALSE(ParseQuotedValues(u"\"open", out, 1, 1000));
    EXPECT_FALSE(ParseQuotedValues(u"\"open\\", out, 1, 1000));

    // Leading spaces and a sign are accepted, reading stops at the first character that is not a
    // digit, and a number too large stops at the top of the 32-bit range. Text without digits
    // gives 0 and still counts as success.
    struct NumberCase
    {
        const char16_t* value;
        int32_t expected;
    } const numbers[] = {{u"12", 12}, {u"  -7x", -7}, {u"+3", 3}, {u"abc", 0}, {u"99999999999999999999", 2147483647}};
    for (const NumberCase& c : numbers)
    {
        // Starts at -1 so that the 0 expected for "abc" proves that the value was written.
        int32_t v = -1;
        EXPECT_TRUE(ParseIntValue(c.value, &v));
        EXPECT_EQ(v, c.expected) << U16ToUtf8(c.value);
    }
    int32_t v = 0;
    EXPECT_FALSE(ParseIntValue(nullptr, &v));

    bool b = false;
    EXPECT_TRUE(ParseBoolValue(u"true", &b) && b);
    // The return value only says that the text was read. Since b is still true from the line
    // before, this also shows that a word other than "true" writes false.
    EXPECT_TRUE(ParseBoolValue(u"yes", &b) && !b);

    int32_t x = 0, y = 0, z = 0;
    EXPECT_TRUE(ParsePairValue(u"10,20", &x, &y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // Too few numbers is a failure, for pairs as for triples below; spaces after the commas do no
    // harm.
    EXPECT_FALSE(ParsePairValue(u"10", &x, &y));
    EXPECT_TRUE(ParseTripleValue(u"1, 2, 3", &x, &y, &z));
    EXPECT_EQ(z, 3);
    EXPECT_FALSE(ParseTripleValue(u"1,2", &x, &y, &z));

    EXPECT_EQ(StripOrderPrefix(u"Z3_BORDER=2,2"), u"BORDER=2,2");
    // The prefix is Z, digits and an underscore. ZOOM has no digit after its Z, so it stays whole.
    EXPECT_EQ(StripOrderPrefix(u"ZOOM=1"), u"ZOOM=1");
    // Control characters are trimmed from the ends along with spaces and tabs.
    EXPECT_EQ(TrimLine(u" \t x \x01"), u"x");
    EXPECT_EQ(ItemKindFromName(u"TCHAR * Boxes"), 3);
    // Kind names are matched with case: "Panels" is the spelling the projects above use, and
    // "panels" finds nothing.
    EXPECT_EQ(ItemKindFromName(u"panels"), -1);
    EXPECT_EQ(DlgItem::GetItemKindByFolder(u"Combo Boxes"), 6);
    EXPECT_EQ(DlgItem::GetItemKindByFolder(nullptr), -1);
}

// The game's own project: every resource block that lists items says which
// kind of resource they are first, or the loader skips the block's items.
TEST(ShippedProjectTest, EveryResourceBlockWithItemsNamesItsTypeFirst)
{
    // The file is opened in binary mode, so CRs stay on the lines and are taken off in the loop.
    // The lines are compared as 8-bit text; a UTF-16 project would match no section name and fail
    // the block count at the end.
    std::ifstream in(fs::path(GAME_BINARY_DIR) / "stage" / "qarv3.idp", std::ios::binary);
    ASSERT_TRUE(in) << "no staged qarv3.idp";
    std::string line;
    int32_t lineNo = 0, blockLine = 0, blocks = 0;
    bool bInResources = false, bTyped = false, bReported = false;
    while (std::getline(in, line))
    {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
        {
            // A header of another section ends the block, and each new [RESOURCES] header starts
            // untyped, so a type named in an earlier block does not carry over.
            bInResources = line == "[RESOURCES]";
            bTyped = bReported = false;
            blockLine = lineNo;
            blocks += bInResources;
        }
        else if (bInResources && line.rfind("RESOURCE_TYPE=", 0) == 0)
            bTyped = true;
        else if (bInResources && !bTyped && !bReported && line.rfind("ITEM=", 0) == 0)
        {
            ADD_FAILURE() << "the resource block of line " << blockLine << " lists items before its type";
            // One failure for a block is enough; without this flag each further item in it would
            // be reported again.
            bReported = true;
        }
    }
    // If no block were recognised, the loop would find nothing to complain of and the test would
    // pass without checking anything.
    EXPECT_GT(blocks, 0);
}
