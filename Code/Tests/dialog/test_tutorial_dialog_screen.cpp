// The scenario scripts' tutorial dialogs as they reach the screen: the game's
// dialog project, texts and pictures from the staged installation; the
// one-button dialog a lesson shows on the right of the screen, fitted to its
// text with its OK button below, drawn by the dialog manager's frame pass on
// the gl back end and compared with a reference image (GAME_UPDATE_FIXTURES=1
// writes it); a left click on its OK, through the dialog manager's window
// messages, closes it and lets the waiting script go on.
#include "GameProjectScreen.h"

#include "scenario/cEntityRegistry.h"
#include "scenario/cIEScript.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace fs = std::filesystem;

class TutorialDialogScreenTest : public GameProjectScreenTest
{
protected:
    TutorialDialogScreenTest() : GameProjectScreenTest(800, 600, "TutorialDialogScreen") {}

    void SetUp() override
    {
        GameProjectScreenTest::SetUp();
        platform::win::SetManualClock(true);
        SetEntityRegistry(&m_Registry);
        SetScriptInterface(&m_Script);
    }
    void TearDown() override
    {
        m_Script.Reset();
        SetScriptInterface(nullptr);
        SetEntityRegistry(nullptr);
        platform::win::SetManualClock(false);
        GameProjectScreenTest::TearDown();
    }

    cEntityRegistry m_Registry;
    cScriptImplementation m_Script;
};

TEST_F(TutorialDialogScreenTest, ALessonsDialogShowsItsTextAndOkOnTheRightUntilOkIsPressed)
{
    InstallStage();
    ASSERT_TRUE(OpenProject());

    cIEScript* pScript = m_Registry.GetWorld()->CreateScript("Script_Lesson");
    m_Script.SetTutorialDialogOnLeft(false);
    m_Script.ShowOneButtonDialog("T_TutorialLessonParcel", "T_Continue", nullptr, pScript);
    DlgItem* pDialog = m_pDlg->FindItem(u"Tutorial_OneButton_Dlg", true);
    DlgItem* pText = m_pDlg->FindItem(u"TIOneButtonTextbox", true);
    DlgItem* pOk = m_pDlg->FindItem(u"TIOneButtonOKButton", true);
    ASSERT_TRUE(pDialog && pText && pOk);
    ASSERT_TRUE(pDialog->IsOpen());
    EXPECT_EQ(pDialog->GetRect().left, 506);
    EXPECT_EQ(pDialog->GetRect().top, 40);
    EXPECT_EQ(pDialog->GetWidth(), 400);
    // Fitted: the text inside the dialog, the button below the text, the
    // dialog around both.
    EXPECT_GE(pText->GetRect().left, pDialog->GetRect().left);
    EXPECT_LE(pText->GetRect().right, pDialog->GetRect().right);
    EXPECT_GE(pOk->GetRect().top, pText->GetRect().bottom);
    EXPECT_LE(pOk->GetRect().bottom, pDialog->GetRect().bottom);
    EXPECT_GE(pText->GetLineCount(), 1);

    gl_screen::Image frame;
    Frame(&frame);
    Frame(&frame);
    // The right of the screen, where the dialog opens.
    gl_screen::ExpectLikeReference(gl_screen::Crop(frame, 500, 30, 300, 200), "dialog_tutorial_one_button.bmp");

    // The mouse on the button through the dialog manager's window messages: a
    // right click leaves the script waiting, a left click is OK.
    const RECT& ok = pOk->GetRect();
    const LPARAM at = MAKELPARAM((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    auto click = [&](UINT down, UINT up, WPARAM held) {
        platform::win::AdvanceClock(1000);   // never a double click
        m_pDlg->HandleWindowMessage(HWND(), WM_MOUSEMOVE, 0, at);
        m_pDlg->UpdateHover();
        m_pDlg->HandleWindowMessage(HWND(), down, held, at);
        m_pDlg->HandleWindowMessage(HWND(), up, 0, at);
    };
    EXPECT_EQ(pScript->GetWaitCount(), 1);
    click(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
    EXPECT_EQ(pScript->GetWaitCount(), 1);
    EXPECT_TRUE(pDialog->IsOpen());
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    EXPECT_EQ(pScript->GetWaitCount(), 0);
    EXPECT_FALSE(pDialog->IsOpen());
}
