// The test script library's lesson on Vael, played with real X input in this
// process: the user folder holds a copy of Vael's scenario that names the
// library and the library itself, so New Game loads it as a scenario's own.
// The lesson is started for the knight of vassal 3 and his fief. Its welcome
// dialog is shot and answered (a right click on OK leaves it waiting, a left
// click goes on); the game is saved with Q while the lesson waits for the
// kingdom screen's vassal button and loaded from the menu, and the loaded
// lesson goes on from that step. The knight is selected and a right click on
// the map gives him no order while troop movement is held; the parcel blinks
// (shot lit and dark) under its marker; once movement is let go the same right
// click sends him; the last dialog's OK ends the lesson. Without a display the
// suite is skipped: the lesson's steps are checked headless by the scenario
// tests.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "interface/User.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"
#include "core/TextUtil.h"

namespace vael_lesson
{
using namespace startup_run;

constexpr const char* kLibraryFile = "IETestScript81.iel";
// The lesson's knight, his fief and where a right click sends him: open
// ground of his house's parcel 3.
constexpr int32_t kLessonVassal = 3, kLessonParcel = 2;
constexpr std::array<int32_t, 2> kRightClickTarget{36, 9};

// The user folder's copy of Vael's scenario, its script library row naming
// the test library, and the library beside the scenarios' own.
bool WriteLessonScenario(const fs::path& user)
{
    std::ifstream in(kStage / "scenarios" / "Vael.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string scenario = text.str();
    const std::string row = "TRIGGER_EVENT_NAME\t";
    const size_t at = scenario.find(row);
    if (at == std::string::npos)
        return false;
    // The row keeps its line end (the scenario's lines end in CR LF).
    scenario.replace(at, scenario.find_first_of("\r\n", at) - at, row + kLibraryFile);
    fs::create_directories(user / "scenarios" / "IEScripts");
    std::ofstream(user / "scenarios" / "Vael.txt", std::ios::binary) << scenario;
    std::error_code ec;
    fs::copy_file(fs::path(GAME_BINARY_DIR) / "ietest" / "Scenarios" / "IEScripts" / kLibraryFile,
                  user / "scenarios" / "IEScripts" / kLibraryFile, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// The step the lesson runs next (0 before it starts, -1 without the library).
int32_t LessonStep()
{
    auto step = reinterpret_cast<int (*)()>(GetTriggerFunction("LessonStep"));
    return step ? step() : -1;
}

bool WaitForStep(int32_t step, double seconds = 30)
{
    return test_time::WaitUntil([&] { return LessonStep() >= step; }, seconds);
}

bool IsOpen(const char16_t* pDialog)
{
    DlgItem* p = g_pDlgSys ? g_pDlgSys->FindItem(pDialog, true) : nullptr;
    return p && p->IsOpen();
}

// The middle of a dialog item, in design points; (-1, -1) when it is unknown.
DesignPoint MiddleOf(const char16_t* pItem)
{
    DlgItem* p = g_pDlgSys ? g_pDlgSys->FindItem(pItem, true) : nullptr;
    if (!p)
        return {-1, -1};
    const RECT& r = p->GetRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A click with real X input at a design point of the client area: button 1
// left, 3 right.
bool XClick(DesignPoint at, int button)
{
    return at.x >= 0 && RunShell(MoveTo(at.x, at.y) + "click " + std::to_string(button)) == 0;
}

cKingdomMap& Map() { return *static_cast<cKingdomMap*>(gGame.GetKingdomMap()); }

cServerResourceArmy* LessonArmy()
{
    return g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kLessonVassal) : nullptr;
}

std::array<int32_t, 2> ArmyTile(cServerResourceArmy& army)
{
    std::array<int32_t, 2> t{-1, -1};
    army.GetArmyData().cServerResourceObjectData::GetTilePosition(&Map(), t[0], t[1]);
    return t;
}

// The target of the army's current move order; (-1, -1) without one.
std::array<int32_t, 2> MoveTarget(cServerResourceArmy& army)
{
    const auto* move = dynamic_cast<const cServerArmyOrderMove*>(army.GetArmyData().GetCurrentOrder());
    return move ? std::array<int32_t, 2>{move->m_iTargetColumn, move->m_iTargetRow} : std::array<int32_t, 2>{-1, -1};
}

// Where the pointer rests while the screen is shot: over the map, away from
// the dialogs on the right and the kingdom screen's panels.
constexpr DesignPoint kPointerAside{300, 20};

// The dialog as it is on the screen, at full size; false when it is unknown.
bool ShootDialog(const char16_t* pDialog, gl_screen::Image* shot)
{
    DlgItem* p = g_pDlgSys ? g_pDlgSys->FindItem(pDialog, true) : nullptr;
    if (!p)
        return false;
    const RECT r = p->GetRect();
    return x_shot::ShootRoot(32 + r.left, 32 + r.top, r.right - r.left, r.bottom - r.top, shot);
}

// The marker's arrow stands over the site's tile.
constexpr int kMarkerWidth = 96, kMarkerHeight = 128;

bool ShootMarkerArea(DesignPoint corner, gl_screen::Image* shot)
{
    return x_shot::ShootRoot(32 + corner.x, 32 + corner.y, kMarkerWidth, kMarkerHeight, shot);
}

struct LessonSeen
{
    bool bLibrary = false, bKnight = false, bStarted = false;
    // The welcome: open at step 1, still open after a right click on OK,
    // closed by a left click with the lesson at step 2.
    bool bWelcome = false, bWelcomeAfterRightClick = false, bWelcomeAnswered = false;
    gl_screen::Image welcome;
    // The save at the button wait and its load from the menu.
    bool bSaved = false, bLoaded = false, bButtonDialogAgain = false;
    int32_t stepSaved = -1, stepLoaded = -1;
    // The knight selected on the loaded map; his orders after the right click
    // while movement is held.
    bool bSelected = false, bTargetInView = false;
    int32_t ordersWhileHeld = -1;
    // The button's click and the blinking parcel with its marker.
    bool bButtonAnswered = false, bHold = false, bLitShot = false, bDarkShot = false;
    gl_screen::Image lit, dark;
    // The ground above the parcel's site with the marker's arrow, and again
    // once the lesson has cleared its markers.
    bool bMarkerShots = false;
    gl_screen::Image marker, markerCleared;
    // Movement let go: the right click's order, and the end.
    bool bMarch = false;
    std::array<int32_t, 2> orderedTo{-1, -1};
    bool bLastDialog = false, bOver = false;
    std::string output;
};

// A whole-client shot taken while the parcel's blink stays in one half.
bool ShootParcelHalf(bool bLit, gl_screen::Image* shot)
{
    cScriptImplementation& script = GetScriptInterface();
    return test_time::WaitUntil(
        [&] {
            if (script.m_ParcelOverlayLit[kLessonParcel] != bLit)
                return false;
            WaitForFrames(1);
            gl_screen::Image s;
            if (!GrabClientArea(&s) || script.m_ParcelOverlayLit[kLessonParcel] != bLit)
                return false;
            *shot = std::move(s);
            return true;
        },
        10, std::chrono::milliseconds(20));
}

void PlayTheLesson(const fs::path& user, LessonSeen& s)
{
    // The library is loaded once the scenario has started, as the map shows.
    s.bLibrary = test_time::WaitUntil([] { return IsTriggerLibraryLoaded() && LessonStep() == 0; }, 30);
    fprintf(stderr, "DBG lib=[%s] loaded=%d path=%s step=%d\n", U16ToUtf8(gScenarioTriggerLibrary).c_str(), IsTriggerLibraryLoaded(), GetTriggerLibraryPath() ? U16ToUtf8(GetTriggerLibraryPath()).c_str() : "-", LessonStep());
    cScriptImplementation& script = GetScriptInterface();
    const int32_t knight = script.GetVassalKnightID(kLessonVassal);
    s.bKnight = knight >= 0 && LessonArmy();
    auto start = reinterpret_cast<void (*)(int32_t, int32_t)>(GetTriggerFunction("StartLesson"));
    if (!s.bLibrary || !s.bKnight || !start)
        return;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    start(knight, kLessonParcel);
    s.bStarted = WaitForStep(1);

    // The welcome, waiting for OK.
    s.bWelcome = s.bStarted && test_time::WaitUntil([] { return IsOpen(u"Tutorial_OneButton_Dlg"); }, 15);
    if (!s.bWelcome)
        return;
    RunShell(MoveTo(kPointerAside.x, kPointerAside.y));
    WaitForFrames(3);
    ShootDialog(u"Tutorial_OneButton_Dlg", &s.welcome);
    KeepShot("lesson_welcome");
    const DesignPoint ok = MiddleOf(u"TIOneButtonOKButton");
    XClick(ok, 3);
    WaitForFrames(5);
    s.bWelcomeAfterRightClick = LessonStep() == 1 && IsOpen(u"Tutorial_OneButton_Dlg");
    XClick(ok, 1);
    s.bWelcomeAnswered = WaitForStep(2, 15) && LessonStep() == 2 && !IsOpen(u"Tutorial_OneButton_Dlg");
    if (!s.bWelcomeAnswered)
        return;

    // Q saves while the lesson waits for the vassal button; the menu loads it.
    const fs::path save = user / "Nobles" / "Aldric" / "quicksave.qxg";
    s.stepSaved = LessonStep();
    RunShell("xdotool key q");
    s.bSaved = WaitForSave(save, fs::file_time_type::min(), 60);
    if (!s.bSaved)
        return;
    auto mapShown = [] {
        return gGame.IsKingdomMapCurrent() && !gpCurrentProgressBar && gGraphics.GetPauseCount() <= 0;
    };
    auto menuOpen = [] { return IsOpen(u"Start_Dlg"); };
    RunShell(MoveTo(kSetupBack.x, kSetupBack.y) + "key Escape");
    test_time::WaitUntil([&] { return !gGame.IsKingdomMapCurrent(); }, 30);
    for (int attempt = 0; attempt < 10 && !menuOpen(); ++attempt)
    {
        XClick(kSetupBack, 1);
        test_time::WaitUntil(menuOpen, 10);
    }
    XClick(kLoadGameButton, 1);
    WaitForFrames(10);
    XClick(kLoadButton, 1);
    s.bLoaded = test_time::WaitUntil([&] { return mapShown() && IsTriggerLibraryLoaded() && LessonStep() > 0; }, 120);
    s.stepLoaded = LessonStep();
    s.bButtonDialogAgain = test_time::WaitUntil([] { return IsOpen(u"Tutorial_NoButton_dlg"); }, 15);
    if (!s.bLoaded)
        return;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);

    // The knight selected; a right click on open ground while movement is
    // held gives him no order.
    cServerResourceArmy* army = LessonArmy();
    if (!army)
        return;
    const int32_t loadedKnight = script.GetVassalKnightID(kLessonVassal);
    XClick(TileOnScreen(Map(), ArmyTile(*army)), 1);
    s.bSelected = test_time::WaitUntil([&] { return script.IsArmySelected(loadedKnight); }, 10);
    const DesignPoint target = TileOnScreen(Map(), kRightClickTarget);
    s.bTargetInView = Map().IsInView(target.x, target.y);
    XClick(target, 3);
    WaitForFrames(10);
    s.ordersWhileHeld = army->GetArmyData().GetOrderCount();
    KeepShot("lesson_held");
    fprintf(stderr, "DBG held sel=%d target=(%d,%d) inview=%d\n", s.bSelected, target.x, target.y, s.bTargetInView);

    // The vassal button goes on: the parcel blinks under its marker while
    // the camera turns and zooms, then the army is held for three seconds.
    XClick(MiddleOf(u"rli_vassal_button"), 1);
    s.bButtonAnswered = WaitForStep(3, 15);
    s.bHold = WaitForStep(5, 30);
    RunShell(MoveTo(kPointerAside.x, kPointerAside.y));
    s.bLitShot = s.bHold && ShootParcelHalf(true, &s.lit);
    KeepShot("lesson_lit");
    s.bDarkShot = s.bHold && ShootParcelHalf(false, &s.dark);
    cTilePos site;
    script.GetParcelSitePosition(&site, kLessonParcel);
    const DesignPoint siteAt = TileOnScreen(Map(), {site.x, site.y});
    const DesignPoint markerCorner{siteAt.x - kMarkerWidth / 2, siteAt.y - kMarkerHeight + 16};
    s.bMarkerShots = s.bHold && ShootMarkerArea(markerCorner, &s.marker);

    // Movement let go: the same right click sends him there.
    s.bMarch = WaitForStep(6, 30);
    KeepShot("lesson_march");
    {
        const DesignPoint t = TileOnScreen(Map(), kRightClickTarget);
        fprintf(stderr, "DBG march sel=%d target=(%d,%d) inview=%d orders=%d\n", script.IsArmySelected(loadedKnight), t.x, t.y, Map().IsInView(t.x, t.y), army->GetArmyData().GetOrderCount());
    }
    XClick(TileOnScreen(Map(), kRightClickTarget), 3);
    test_time::WaitUntil([&] { return MoveTarget(*army) == kRightClickTarget; }, 10);
    s.orderedTo = MoveTarget(*army);

    s.bLastDialog = WaitForStep(7, 30) && test_time::WaitUntil([] { return IsOpen(u"Tutorial_OneButton_Dlg"); }, 15);
    WaitForFrames(3);
    s.bMarkerShots = s.bMarkerShots && ShootMarkerArea(markerCorner, &s.markerCleared);
    XClick(MiddleOf(u"TIOneButtonOKButton"), 1);
    s.bOver = WaitForStep(8, 15) && !IsOpen(u"Tutorial_OneButton_Dlg");
}

class VaelLesson : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline LessonSeen s_Seen;
    static inline bool s_bOnScreen = false;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        s_bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        if (!s_bOnScreen)
            return;
        const fs::path user = FreshFolder("user_vael_lesson");
        ASSERT_TRUE(WriteLessonScenario(user));
        s_Run = RunVaelFromMenu(user, true, [&] { PlayTheLesson(user, s_Seen); });
    }
    void SetUp() override
    {
        if (!s_bOnScreen)
            GTEST_SKIP() << "no display with xdotool: the lesson is played headless by the scenario tests";
    }
};

TEST_F(VaelLesson, TheWelcomeShowsOnTheRightAndOnlyALeftClickOnOkGoesOn)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bLibrary) << "New Game did not load the scenario's script library";
    ASSERT_TRUE(s_Seen.bKnight) << "no knight for vassal " << kLessonVassal;
    ASSERT_TRUE(s_Seen.bStarted);
    ASSERT_TRUE(s_Seen.bWelcome) << "the welcome dialog did not open";
    gl_screen::ExpectLikeReference(s_Seen.welcome, "startup_lesson_welcome.bmp");
    EXPECT_TRUE(s_Seen.bWelcomeAfterRightClick) << "a right click on OK went on";
    EXPECT_TRUE(s_Seen.bWelcomeAnswered) << "OK did not release the lesson";
}

TEST_F(VaelLesson, AGameSavedAtTheButtonWaitLoadsFromTheMenuAndGoesOnFromThere)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bWelcomeAnswered);
    ASSERT_TRUE(s_Seen.bSaved) << "Q wrote no saved game";
    ASSERT_TRUE(s_Seen.bLoaded) << "the saved game did not load with its library";
    EXPECT_EQ(s_Seen.stepLoaded, s_Seen.stepSaved);
    EXPECT_TRUE(s_Seen.bButtonDialogAgain) << "the waiting step's dialog did not open again";
    EXPECT_TRUE(s_Seen.bButtonAnswered) << "the loaded wait did not answer the vassal button";
}

TEST_F(VaelLesson, ARightClickMovesTheKnightOnlyOnceMovementIsLetGo)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bLoaded);
    ASSERT_TRUE(s_Seen.bSelected) << "the click on his tile did not select the knight";
    ASSERT_TRUE(s_Seen.bTargetInView);
    EXPECT_EQ(s_Seen.ordersWhileHeld, 0) << "the held army took the right click's order";
    ASSERT_TRUE(s_Seen.bMarch);
    EXPECT_EQ(s_Seen.orderedTo, kRightClickTarget) << "the right click did not send him once let go";
    EXPECT_TRUE(s_Seen.bLastDialog);
    EXPECT_TRUE(s_Seen.bOver) << "OK on the last dialog did not end the lesson";
}

TEST_F(VaelLesson, TheMarkerStandsOverTheParcelsSiteUntilTheLessonClearsIt)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bHold) << "the lesson did not reach the held army";
    ASSERT_TRUE(s_Seen.bMarkerShots) << "the site is off the screen";
    gl_screen::ExpectLikeReference(s_Seen.marker, "startup_lesson_marker.bmp");
    EXPECT_GT(gl_screen::DifferingPixels(s_Seen.marker, s_Seen.markerCleared), kMarkerWidth * kMarkerHeight / 50)
        << "the arrow did not go with the markers";
}

TEST_F(VaelLesson, TheParcelBlinksUnderItsMarker)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bHold) << "the lesson did not reach the held army";
    ASSERT_TRUE(s_Seen.bLitShot && s_Seen.bDarkShot) << "no shot in each half of the blink";
    gl_screen::ExpectLikeReference(s_Seen.lit, "startup_lesson_parcel_lit.bmp");
    gl_screen::ExpectLikeReference(s_Seen.dark, "startup_lesson_parcel_dark.bmp");
    // The overlay covers the parcel: its halves differ in more than the
    // idle poses' few pixels.
    EXPECT_GT(gl_screen::DifferingPixels(s_Seen.lit, s_Seen.dark), s_Seen.lit.width * s_Seen.lit.height / 200);
}
}  // namespace vael_lesson
