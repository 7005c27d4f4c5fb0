// A small dialog project as it reaches the screen: the project read from its
// file, its home page opened and drawn by the dialog manager's frame pass on
// the gl back end: a panel with a nine-part frame, text in two staged sheet
// fonts, and a picture with an alpha picture on a transparent button. The
// frame is read back and compared with a reference image.
//
// GAME_UPDATE_FIXTURES=1 writes the reference image anew; every run leaves the
// frame it drew under the reference's name in the build folder.
#include "DialogScreen.h"

#include "dialog/DlgSys.h"

namespace fs = std::filesystem;

namespace
{
// The project in UTF-16 with its head; its pictures lie beside it, its fonts
// in the installation's font folder.
std::string Project()
{
    const char16_t* const lines[] = {
        u"[GLOBALS]",
        u"HOMEPAGE=\"Screen_dlg\"",
        u"DEFAULTFONT=\"Normal\"",
        u"[RESOURCES]",
        u"RESOURCE_TYPE=\"Images\"",
        u"ITEM=\"Pictures\\\\frame.bmp\" \"Frame\"",
        u"BORDER=4,4",
        u"TILE=TRUE",
        u"ITEM=\"Pictures\\\\disc.bmp\" \"Disc\"",
        u"RESOURCE_TYPE=\"Fonts\"",
        u"ITEM=\"..\\\\Fonts\\\\Normal.gs\" \"Normal\"",
        u"ITEM=\"..\\\\Fonts\\\\Title.gs\" \"Title\"",
        u"[DIALOGS]",
        u"PANEL_ITEM=\"Screen_dlg\"",
        u"{",
        u"POS=4,4",
        u"SIZE=192,84",
        u"RESOURCE=\"Frame\"",
        u"}",
        u"TEXTBOX_ITEM=\"Title_txt\"",
        u"{",
        u"POS=10,10",
        u"SIZE=180,24",
        u"TEXT=\"Dialogs\"",
        u"FONT=\"Title\"",
        u"RESOURCE=\"Title\"",
        u"PARENT=\"Screen_dlg\"",
        u"}",
        u"TEXTBOX_ITEM=\"Body_txt\"",
        u"{",
        u"POS=12,44",
        u"SIZE=140,36",
        u"TEXT=\"A project's text\\nin two lines\"",
        u"FONT=\"Normal\"",
        u"RESOURCE=\"Normal\"",
        u"JUSTIFICATION=1",
        u"PARENT=\"Screen_dlg\"",
        u"}",
        u"BUTTON_ITEM=\"Disc_btn\"",
        u"{",
        u"POS=160,46",
        u"SIZE=28,28",
        u"TRANSPARENT=TRUE",
        u"RESOURCE=\"Disc\"",
        u"PARENT=\"Screen_dlg\"",
        u"}",
    };
    std::u16string text = u";TSCRN";
    for (const char16_t* p : lines)
        text += std::u16string(p) + u"\r\n";
    std::string bytes;
    for (char16_t c : text)
        bytes += char(c & 0xFF), bytes += char(c >> 8);
    return bytes;
}
}  // namespace

class ProjectScreenTest : public DialogScreenTest
{
protected:
    ProjectScreenTest() : DialogScreenTest(200, 100, "ProjectScreen") {}
};

TEST_F(ProjectScreenTest, AProjectsFramePicturesAndTextsLookLikeTheReference)
{
    InstallPictures(m_Install / "Dialogs");
    Write(m_Install / "Dialogs" / "screen.idp", Project());
    DlgSys dlg(m_pInterp.get(), nullptr, SIZE{DlgSys::kDesignWidth, DlgSys::kDesignHeight});
    DlgSys* pBefore = g_pDlgSys;
    g_pDlgSys = &dlg;
    ASSERT_TRUE(dlg.LoadProject(u"Dialogs\\screen.idp"));
    DlgItem* pPage = dlg.FindItem(u"Screen_dlg", false);
    ASSERT_NE(pPage, nullptr);
    EXPECT_TRUE(pPage->IsOpen()) << "the home page opens";
    EXPECT_EQ(pPage->GetChildCount(), 3);

    gl_screen::Image frame;
    BeginFrame();
    dlg.UpdateFrame();
    EXPECT_TRUE(dlg.Draw());
    EndFrame(&frame);
    g_pDlgSys = pBefore;
    gl_screen::ExpectLikeReference(frame, "dialog_project_frame.bmp");
}
