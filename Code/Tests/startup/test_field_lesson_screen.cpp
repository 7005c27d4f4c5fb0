// The first lesson from the menu with real input in this process, from a fresh
// user folder: New Game, the campaign "Tutorial" and its first scenario, Go;
// the intro movie clicked away, the kingdom map with the lesson's library;
// the first dialog shot and answered with OK; after the narration and the
// camera's way to the overview the next dialog is answered, and while the
// third waits parcel 8 of the player's region blinks on the overview map (shot
// lit and dark); its
// OK ends the blinking. The lesson goes on by itself to the empty parcel's
// dialog and Karvel's assignment to it (shot), whose OK ends Intro.
// While the lesson waits, Esc opens the disk panel (shot), whose save button
// is refused on the lesson's map and takes no click; its Back returns to the
// lesson. Two right clicks on the information button then show the three
// vassals on parcel 9 in turn (each assignment's dialog answered) and the
// vassal button is clicked when the lesson waits for it; the lesson then
// waits for Karvel's drag onto parcel 9.
// The second lesson of the campaign, unlocked, is refused at Go with a message
// box and plays on without its library.
// Without a display the suites are skipped: the lessons'
// steps are checked headless by the scenario tests.
#include "FieldLessonRun.h"

namespace field_lesson
{
// OK of the one-button dialog, clicked until the lesson's Intro is past the step.
bool AnswerUntilPast(int32_t step)
{
    return ClickUntil(ItemMiddle(u"TIOneButtonOKButton"), [step] { return IntroStep() > step; });
}

void PlayFromMenu(bool bMenu, LessonSeen& s)
{
    if (!StartFromMenu(bMenu, s))
        return;

    // Step 1's dialog: the autosave notice.
    s.bFirstDialog = WaitWhileTheGamePlays([] { return OneButtonDialogOpen() && IntroStep() == 1; }, 30);
    if (!s.bFirstDialog)
        return;
    MovePointer({300, 20});
    WaitForFrames(3);
    x_shot::ShootRoot(32, 32, 800, 600, &s.firstDialog);
    KeepShot("field_lesson_first_dialog");
    s.bFirstAnswered = AnswerUntilPast(1);
    s.phase = Variable("g_pTutorialPhase");

    // The narration and the camera's way out; then the dialog of step 4.
    s.bSecondAnswered = s.bFirstAnswered &&
                        WaitWhileTheGamePlays([] { return OneButtonDialogOpen() && IntroStep() == 4; }, 60) &&
                        AnswerUntilPast(4);
    // Step 6's dialog waits while the region's parcel blinks.
    s.bBlinking = s.bSecondAnswered && WaitWhileTheGamePlays(
                                           [] {
                                               return OneButtonDialogOpen() && IntroStep() == 6 &&
                                                      Variable("g_pShouldBlinkRegion") == 1;
                                           },
                                           30);
    if (!s.bBlinking)
        return;
    MovePointer({300, 20});
    // Each half lasts half a second of game time: on a loaded machine a shot
    // may miss a few before one falls inside a half.
    auto shootHalf = [](bool bShown, gl_screen::Image* shot) {
        return test_time::WaitUntil(
            [&] {
                if (ParcelShown(kBlinkingParcel) != bShown)
                    return false;
                WaitForFrames(2);
                gl_screen::Image whole;
                if (!x_shot::ShootRoot(32, 32, 800, 600, &whole) || ParcelShown(kBlinkingParcel) != bShown)
                    return false;
                *shot = std::move(whole);
                return true;
            },
            30, std::chrono::milliseconds(20));
    };
    s.bLit = shootHalf(true, &s.lit);
    s.bDark = shootHalf(false, &s.dark);
    const fs::path runs = fs::path(GAME_BINARY_DIR) / "startup_runs";
    gl_screen::WriteBmp((runs / "field_lesson_blink_lit.bmp").string(), s.lit);
    gl_screen::WriteBmp((runs / "field_lesson_blink_dark.bmp").string(), s.dark);
    AnswerUntilPast(6);
    s.bBlinkEnded = WaitWhileTheGamePlays(
        [] {
            return Variable("g_pShouldBlinkRegion") == 0 &&
                   !GetEntityRegistry().GetWorld()->FindScript("Script_JustBlinkOneParcelOfRegion");
        },
        15);
    if (!s.bBlinkEnded)
        return;

    // Parcel 12 and then the whole region blink on their own; the empty parcel
    // 9's dialog, then Karvel's assignment to it and its dialog.
    s.bParcelDialog = WaitWhileTheGamePlays([] { return OneButtonDialogOpen() && IntroStep() == 49; }, 60) &&
                      AnswerUntilPast(49);
    s.bKarvelDialog = s.bParcelDialog &&
                      WaitWhileTheGamePlays([] { return OneButtonDialogOpen() && IntroStep() == 54; }, 40);
    if (!s.bKarvelDialog)
        return;
    MovePointer({300, 20});
    WaitForFrames(3);
    x_shot::ShootRoot(32, 32, 800, 600, &s.karvel);
    KeepShot("field_lesson_karvel_assigned");
    AnswerUntilPast(54);
    // The end of Intro: its script done, the phase waits for the player.
    s.bIntroDone = WaitWhileTheGamePlays(
        [] { return Variable("g_pTutorialPhase") == 1 && Variable("g_pPhaseFinished") == 1 && IntroStep() < 0; }, 30);
}

// Esc while the lesson waits: the disk panel, whose save button is refused on
// the lesson's map; its Back returns to the lesson.
void LookAtTheDiskPanel(LessonSeen& s)
{
    MovePointer({300, 20});
    platform::win::PushKeyEvent(VK_ESCAPE, true);
    platform::win::PushKeyEvent(VK_ESCAPE, false);
    s.bDiskPanel = test_time::WaitUntil([] { return DialogOpen(u"DiskPanel"); }, 20);
    if (!s.bDiskPanel)
        return;
    WaitForFrames(3);
    if (DlgItem* p = FindItemNamed(u"DiskPanel"))
    {
        const RECT& r = p->GetRect();
        x_shot::ShootRoot(32 + r.left, 32 + r.top, r.right - r.left, r.bottom - r.top, &s.diskPanel);
    }
    KeepShot("field_lesson_disk_panel");
    const auto* save = dynamic_cast<DlgButton*>(FindItemNamed(u"DiskPanel_SaveLoad"));
    s.bSaveRefused = save && save->GetState() == DLG_BTN_STATE_DISABLED;
    // The refused button takes no click: the file dialog does not come.
    PressAt(ItemMiddle(u"DiskPanel_SaveLoad"), VK_LBUTTON);
    WaitForFrames(5);
    s.bSaveRefused = s.bSaveRefused && !DialogOpen(u"FileDlg");
    s.bDiskPanelClosed = ClickUntil(ItemMiddle(u"DiskPanel_Cancel"), [] {
        return !DialogOpen(u"DiskPanel") && !(gGame.m_uFlags & GAME_FLAG_GAME_PAUSED);
    });
}

class FieldLessonScreen : public LessonSceneSuite
{
protected:
    static inline LessonSeen s_Seen;

    static void SetUpTestSuite()
    {
        PlayOnScreen("user_field_lesson", [](bool bMenu) {
            PlayFromMenu(bMenu, s_Seen);
            if (!s_Seen.bIntroDone)
                return;
            LookAtTheDiskPanel(s_Seen);
            if (s_Seen.bDiskPanelClosed)
                PlayTheVassalLessons(s_Seen);
        });
    }
};

TEST_F(FieldLessonScreen, TheTutorialCampaignStartsTheLessonAfterItsMovie)
{
    ASSERT_TRUE(s_Seen.bSetup) << "New Game did not open the setup";
    ASSERT_TRUE(s_Seen.bCampaign) << "the campaign \"Tutorial\" did not list \"The First Lesson\": " << s_Seen.campaigns;
    ASSERT_TRUE(s_Seen.bScenario);
    EXPECT_TRUE(s_Seen.bMovie) << "the intro movie did not play";
    ASSERT_TRUE(s_Seen.bMap) << "Go did not bring up the kingdom map";
    ASSERT_TRUE(s_Seen.bLibrary) << "the lesson's library did not start Intro";
}

TEST_F(FieldLessonScreen, TheFirstDialogsAreAnsweredAndTheRegionBlinks)
{
    ASSERT_TRUE(s_Seen.bFirstDialog) << "the first dialog did not open";
    ASSERT_TRUE(s_Seen.bFirstAnswered) << "OK did not go on";
    EXPECT_EQ(s_Seen.phase, 1);
    ASSERT_TRUE(s_Seen.bSecondAnswered) << "the overview's dialog did not come or go";
    ASSERT_TRUE(s_Seen.bBlinking) << "the region did not start blinking";
    ASSERT_TRUE(s_Seen.bLit && s_Seen.bDark) << "parcel 8 was not seen in both halves";
    // The parcel's markers are small at this distance: some 80 pixels change.
    EXPECT_GT(gl_screen::DifferingPixels(s_Seen.lit, s_Seen.dark), 30) << "the blink does not show";
    EXPECT_TRUE(s_Seen.bBlinkEnded) << "OK did not end the blinking";
}
TEST_F(FieldLessonScreen, TheIntroGoesOnToKarvelOnTheEmptyParcelAndEnds)
{
    ASSERT_TRUE(s_Seen.bBlinkEnded) << "the scene did not come past the blink";
    ASSERT_TRUE(s_Seen.bParcelDialog) << "the empty parcel's dialog did not come or go";
    ASSERT_TRUE(s_Seen.bKarvelDialog) << "Karvel's assignment did not come";
    EXPECT_GT(gl_screen::DifferingPixels(s_Seen.firstDialog, s_Seen.karvel), 100) << "the camera did not move on";
    EXPECT_TRUE(s_Seen.bIntroDone) << "Intro did not finish";
}

TEST_F(FieldLessonScreen, EscOpensTheDiskPanelWhoseSaveButtonIsRefusedOnTheLessonsMap)
{
    ASSERT_TRUE(s_Seen.bIntroDone) << "the scene did not come to the end of Intro";
    ASSERT_TRUE(s_Seen.bDiskPanel) << "Esc did not open the disk panel";
    gl_screen::ExpectLikeReference(s_Seen.diskPanel, "field_lesson_disk_panel.bmp");
    EXPECT_TRUE(s_Seen.bSaveRefused) << "the save button is not refused on the lesson's map";
    EXPECT_TRUE(s_Seen.bDiskPanelClosed) << "Back did not return to the running lesson";
}

TEST_F(FieldLessonScreen, TwoRightClicksOnTheInformationButtonShowTheVassalsOnParcelNine)
{
    ASSERT_TRUE(s_Seen.bDiskPanelClosed) << "the scene did not come back from the disk panel";
    ASSERT_TRUE(s_Seen.bFirstInfoClick) << "the first right click on the information button: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bSecondInfoClick) << "the second right click: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bVassalsShown) << "the three vassals and the vassal button: " << s_Seen.state;
    EXPECT_GT(gl_screen::DifferingPixels(s_Seen.karvel, s_Seen.vassals), 100) << "the view did not move on";
}

TEST_F(FieldLessonScreen, KarvelFirstInTheListIsDraggedOntoParcelNine)
{
    ASSERT_TRUE(s_Seen.bVassalsShown) << "the scene did not come to the drag";
    EXPECT_EQ(s_Seen.firstEntry, 450) << "Karvel is not the list's first entry";
    ASSERT_TRUE(s_Seen.bKarvelDragged) << "the drag did not start the parcel view: " << s_Seen.state;
    EXPECT_GT(gl_screen::DifferingPixels(s_Seen.vassals, s_Seen.parcelView), 100) << "the view did not move on";
}

TEST_F(FieldLessonScreen, TheParcelViewTheEmptyParcelButtonTwiceAndTheTroopButton)
{
    ASSERT_TRUE(s_Seen.bKarvelDragged) << "the scene did not come to the parcel view";
    ASSERT_TRUE(s_Seen.bParcelClicked) << "the left click on parcel 9: " << s_Seen.state;
    ASSERT_TRUE(s_Seen.bEmptyParcelTwice) << "the empty-parcel button: " << s_Seen.state;
    EXPECT_TRUE(s_Seen.bTroops) << "the troop button: " << s_Seen.state;
}
}  // namespace field_lesson

// The campaign's second lesson, once the first is won: its library answers an
// older interface, so Go shows the refusal box; answered with Return, the
// scenario plays on without it, and autosaves are written again.
namespace field_lesson
{
struct RefusalSeen
{
    bool bScenario = false, bBox = false, bMap = false, bPlaysOn = false, bNoLibrary = false;
    std::string caption, text, lessons, state;
};

// The game's message box on the display, by its caption, into $box.
const std::string kErrorBox =
    "box=$(timeout 10 xwininfo -root -tree 2>/dev/null | awk '/\" Error\"/ {print $1; exit}') && [ -n \"$box\" ]";

void PlaySecondLesson(bool bMenu, RefusalSeen& s)
{
    const bool bSetup = bMenu && ClickUntil(kNewGameButton, [] { return DialogOpen(u"Player_setup_dlg"); }) &&
                        test_time::WaitUntil([] { return FrontEndList(kCampaignList).Count() > 1; }, 10);
    // The first lesson won: the profile unlocks the second.
    cNobleInfo* pProfile = bSetup ? gNobleList.GetCurrentNobleInfo() : nullptr;
    if (pProfile)
        pProfile->UnlockNextCampaignScenario(u"Tutorial");
    s.bScenario = pProfile &&
                  ChooseRow(kCampaignList, u"Tutorial",
                            [] { return FrontEndList(kScenarioList).Find(u"The Second Lesson") >= 0; }) &&
                  ChooseRow(kScenarioList, u"The Second Lesson", [] { return true; });
    for (int32_t i = 0; i < FrontEndList(kScenarioList).Count(); ++i)
        s.lessons += U16ToUtf8(FrontEndList(kScenarioList).Text(i)) + ";";
    if (!s.bScenario)
        return;
    const int boxesBefore = platform::win::LastMessageBox().count;
    PressAt(kGoButton, VK_LBUTTON);
    bool bShot = false;
    s.bMap = test_time::WaitUntil(
        [&] {
            if (gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying)
                platform::win::InjectMessage(HWND(), WM_LBUTTONUP, 0, 0);
            if (platform::win::LastMessageBox().count == boxesBefore && RunShell(kErrorBox) == 0)
            {
                if (!bShot)
                    KeepShot("field_lesson2_refused_box");
                bShot = true;
                RunShell(kErrorBox + " && timeout 10 xdotool windowfocus $box key Return >/dev/null 2>&1");
            }
            return platform::win::LastMessageBox().count > boxesBefore && KingdomMapShown();
        },
        120, std::chrono::milliseconds(50));
    const platform::win::MessageBoxRecord& box = platform::win::LastMessageBox();
    s.bBox = box.count > boxesBefore;
    s.caption = box.caption;
    s.text = box.text;
    if (!s.bMap)
        return;
    // The box took the focus from the game's window, which paused the game
    // (its dialog may come a little later); Resume goes on.
    const int64_t tick = gGame.m_Clock.m_iTickCount;
    s.bPlaysOn = test_time::WaitUntil(
        [&] {
            if (DialogOpen(u"PauseGame_Dlg"))
                PressAt(ItemMiddle(u"PauseGame_Resume_Button"), VK_LBUTTON);
            return gGame.m_Clock.m_iTickCount > tick + 20;
        },
        30, std::chrono::milliseconds(200));
    s.state = "ticks " + std::to_string(tick) + " to " + std::to_string(gGame.m_Clock.m_iTickCount) + ", paused flag " +
              std::to_string((gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) != 0) + ", pause dialog " +
              std::to_string(DialogOpen(u"PauseGame_Dlg")) + ", speed " + std::to_string(gGame.m_Clock.m_dSpeedFactor);
    s.bNoLibrary = !IsTriggerLibraryLoaded() && GetTriggerLibraryHandle() == nullptr;
    MovePointer({300, 20});
    WaitForFrames(3);
    KeepShot("field_lesson2_refused_plays_on");
}

class SecondLessonScreen : public LessonSceneSuite
{
protected:
    static inline RefusalSeen s_Seen;

    static void SetUpTestSuite()
    {
        PlayOnScreen("user_field_lesson2", [](bool bMenu) { PlaySecondLesson(bMenu, s_Seen); });
    }
};

TEST_F(SecondLessonScreen, GoShowsTheRefusalAndTheScenarioPlaysOnWithoutItsLibrary)
{
    ASSERT_TRUE(s_Seen.bScenario) << "the unlocked second lesson was not listed: " << s_Seen.lessons;
    ASSERT_TRUE(s_Seen.bBox) << "no message box came";
    EXPECT_EQ(s_Seen.caption, " Error");
    EXPECT_NE(s_Seen.text.find("FieldLesson2.iel was compiled with cScriptInterface version 78d, exe was compiled "
                               "with version 81d."),
              std::string::npos)
        << s_Seen.text;
    ASSERT_TRUE(s_Seen.bMap) << "the kingdom map did not come after the box";
    EXPECT_TRUE(s_Seen.bPlaysOn) << "the game did not run on: " << s_Seen.state;
    EXPECT_TRUE(s_Seen.bNoLibrary) << "a library is loaded, so no autosave is written";
}
}  // namespace field_lesson
