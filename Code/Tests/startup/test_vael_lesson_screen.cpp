// The test script library's lesson on Vael, played with real X input in this
// process: the user folder holds a copy of Vael's scenario that names the
// library and the library itself, so New Game loads it as a scenario's own.
// The lesson is started for the knight of vassal 3 and his house's castle
// parcel. Its welcome dialog is shot and answered (a right click on OK leaves
// it waiting, a left click goes on); the game is saved with Q while the lesson
// waits for the kingdom screen's vassal button and loaded from the menu, and
// the loaded lesson goes on from that step. On the loaded map, the view
// wheeled out, the knight is selected and a right click gives him no order
// while troop movement is held; the castle parcel blinks (shot in each half)
// under its marker's arrow; once movement is let go a right click sends him;
// the last dialog's OK ends the lesson. Without a display the suite is
// skipped: the lesson's steps are checked headless by the scenario tests.
#include <gtest/gtest.h>

#include <vector>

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
#include "resource/cServerResourceParcel.h"
#include "scenario/cScriptImplementation.h"
#include "render/cParticleEmitter.h"
#include "scenario/cTriggerLibrary.h"
#include "core/TextUtil.h"

namespace vael_lesson
{
using namespace startup_run;

constexpr const char* kLibraryFile = "IETestScript81.iel";
// The lesson's knight and his house's castle parcel, whose castle is what its
// blink lights. The lesson sends him two tiles east; the
// right clicks go there while he is held and back to his start once he is let
// go, ground he has stood on.
constexpr int32_t kLessonVassal = 3, kLessonParcel = 1;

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

// The parcel the army's current order sends it into; -1 for none.
int32_t MoveToParcelTarget(cServerResourceArmy& army)
{
    const auto* move = dynamic_cast<const cServerArmyOrderMoveToParcel*>(army.GetArmyData().GetCurrentOrder());
    return move ? move->m_iParcelID : -1;
}

// The middle of the map's view, and the wheel's notches that take the view
// from its start as far out as it goes.
constexpr DesignPoint kMapMiddle{320, 260};
constexpr int kWheelNotchesOut = 20;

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

// The parts shot around the parcel's building (its site) and above the
// marker's point, where its arrow bobs.
constexpr int kParcelPart = 96, kMarkerWidth = 48, kMarkerHeight = 96;

// Where the arrow of the first marker that has one is on the screen;
// (-1, -1) without one.
DesignPoint ArrowOnScreen()
{
    for (const auto& marker : GetScriptInterface().m_TileMarkers)
        if (marker.pArrow)
        {
            // The scene keeps a map point (x, y, height) as (y, height, x).
            const D3DXVECTOR3& v = marker.pArrow->m_pData->m_vPosition;
            const float w[3] = {v.z, v.x, v.y};
            return OnScreen(Map(), w);
        }
    return {-1, -1};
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
    bool bSelected = false;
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
    std::array<int32_t, 2> start{-1, -1}, orderedTo{-1, -1};
    // The own parcel whose building covers his start (a right click there
    // sends him into it), and the parcel the click sent him to.
    int32_t startParcel = -1, orderedParcel = -1;
    bool bHeldClickOnMap = false, bMarchClickOnMap = false;
    bool bLastDialog = false, bOver = false;
    std::string output;
};

// A part of the client area at full size from its top left corner; false
// when the part is not all on the open map.
bool ShootPart(DesignPoint corner, int width, int height, gl_screen::Image* shot)
{
    return OnOpenMap(corner) && OnOpenMap({corner.x + width - 1, corner.y + height - 1}) &&
           x_shot::ShootRoot(32 + corner.x, 32 + corner.y, width, height, shot);
}

// A square part centred on a design point.
bool ShootAround(DesignPoint at, int size, gl_screen::Image* shot)
{
    return ShootPart({at.x - size / 2, at.y - size / 2}, size, size, shot);
}

// The arrow bobs up and down above its marker's point: the part above it.
bool ShootAboveArrow(DesignPoint at, gl_screen::Image* shot)
{
    return ShootPart({at.x - kMarkerWidth / 2, at.y - kMarkerHeight}, kMarkerWidth, kMarkerHeight, shot);
}

// The part around the parcel's building shot while its blink stays in one
// half.
bool ShootParcelHalf(bool bLit, DesignPoint site, gl_screen::Image* shot)
{
    cScriptImplementation& script = GetScriptInterface();
    return test_time::WaitUntil(
        [&] {
            if (script.m_ParcelOverlayLit[kLessonParcel] != bLit)
                return false;
            WaitForFrames(1);
            gl_screen::Image s;
            if (!ShootAround(site, kParcelPart, &s) || script.m_ParcelOverlayLit[kLessonParcel] != bLit)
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
    s.bWelcome = s.bStarted && test_time::WaitUntil([] { return DialogOpen(u"Tutorial_OneButton_Dlg"); }, 15);
    if (!s.bWelcome)
        return;
    RunShell(MoveTo(kPointerAside.x, kPointerAside.y));
    WaitForFrames(3);
    ShootDialog(u"Tutorial_OneButton_Dlg", &s.welcome);
    const DesignPoint ok = ItemMiddle(u"TIOneButtonOKButton");
    XClick(ok, 3);
    WaitForFrames(5);
    s.bWelcomeAfterRightClick = LessonStep() == 1 && DialogOpen(u"Tutorial_OneButton_Dlg");
    XClick(ok, 1);
    s.bWelcomeAnswered = WaitForStep(2, 15) && LessonStep() == 2 && !DialogOpen(u"Tutorial_OneButton_Dlg");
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
    auto menuOpen = [] { return DialogOpen(u"Start_Dlg"); };
    LeaveMapThroughDiskPanel();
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
    s.bButtonDialogAgain = test_time::WaitUntil([] { return DialogOpen(u"Tutorial_NoButton_dlg"); }, 15);
    if (!s.bLoaded)
        return;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    // The wheel turned back until the view is as far as it goes: the parcel's
    // site and the knight's ground are then both on the screen.
    for (int notch = 0; notch < kWheelNotchesOut; ++notch)
        RunShell(MoveTo(kMapMiddle.x, kMapMiddle.y) + "click 5");
    WaitForFrames(10);

    // The knight selected; a right click on open ground while movement is
    // held gives him no order.
    cServerResourceArmy* army = LessonArmy();
    if (!army)
        return;
    const int32_t loadedKnight = script.GetVassalKnightID(kLessonVassal);
    s.start = ArmyTile(*army);
    const std::array<int32_t, 2> east{s.start[0] + 2, s.start[1]};
    // The view eases out over time: the click goes where his tile stands once
    // it has stopped moving, and again while a slow machine was still easing.
    for (int attempt = 0; attempt < 3 && !s.bSelected; ++attempt)
    {
        Settled([&] { return ScreenPoint(TileOnScreen(Map(), s.start)); });
        XClick(TileOnScreen(Map(), s.start), 1);
        s.bSelected = test_time::WaitUntil([&] { return script.IsArmySelected(loadedKnight); }, 10);
    }
    const DesignPoint held = TileOnScreen(Map(), east);
    s.bHeldClickOnMap = OnOpenMap(held);
    XClick(held, 3);
    WaitForFrames(10);
    s.ordersWhileHeld = army->GetArmyData().GetOrderCount();

    // The vassal button goes on: the parcel blinks under its marker while
    // the camera turns and zooms, then the army is held for three seconds.
    XClick(ItemMiddle(u"rli_vassal_button"), 1);
    s.bButtonAnswered = WaitForStep(3, 15);
    s.bHold = WaitForStep(5, 30);
    RunShell(MoveTo(kPointerAside.x, kPointerAside.y));
    cTilePos site;
    script.GetParcelSitePosition(&site, kLessonParcel);
    float w[3];
    Map().GetTileWorldPosition(site.x, site.y, w);
    const DesignPoint siteAt = OnScreen(Map(), w);
    const DesignPoint arrowAt = ArrowOnScreen();
    // The marker first: it stays only while the army is held, and the blink's
    // halves may take a while to catch on a loaded machine. The arrow bobs and
    // a loaded machine draws few frames: several shots a few frames apart, of
    // which the one where the arrow shows most is kept once the cleared shot
    // is there.
    std::vector<gl_screen::Image> markers(s.bHold ? 6 : 0);
    s.bMarkerShots = s.bHold;
    for (gl_screen::Image& m : markers)
    {
        s.bMarkerShots = s.bMarkerShots && ShootAboveArrow(arrowAt, &m);
        WaitForFrames(2);
    }
    s.bLitShot = s.bHold && ShootParcelHalf(true, siteAt, &s.lit);
    s.bDarkShot = s.bHold && ShootParcelHalf(false, siteAt, &s.dark);
    KeepShot("lesson_blinking");

    // Movement let go: the lesson sends him east; once there a right click
    // on his start sends him back.
    s.bMarch = WaitForStep(6, 30);
    test_time::WaitUntil([&] { return ArmyTile(*army) == east && army->GetArmyData().GetOrderCount() == 0; }, 30);
    const DesignPoint back = TileOnScreen(Map(), s.start);
    s.bMarchClickOnMap = OnOpenMap(back);
    XClick(back, 3);
    if (const cServerResourceParcel* covering = Map().FindParcelBuildingAt(s.start[0], s.start[1]))
        s.startParcel = covering->GetId();
    test_time::WaitUntil(
        [&] { return MoveTarget(*army) == s.start || (s.startParcel != -1 && MoveToParcelTarget(*army) == s.startParcel); },
        10);
    s.orderedTo = MoveTarget(*army);
    s.orderedParcel = MoveToParcelTarget(*army);

    s.bLastDialog = WaitForStep(7, 30) && test_time::WaitUntil([] { return DialogOpen(u"Tutorial_OneButton_Dlg"); }, 15);
    WaitForFrames(3);
    s.bMarkerShots = s.bMarkerShots && ShootAboveArrow(arrowAt, &s.markerCleared);
    int most = -1;
    for (const gl_screen::Image& m : markers)
        if (s.bMarkerShots && gl_screen::DifferingPixels(m, s.markerCleared) > most)
        {
            most = gl_screen::DifferingPixels(m, s.markerCleared);
            s.marker = m;
        }
    XClick(ItemMiddle(u"TIOneButtonOKButton"), 1);
    s.bOver = WaitForStep(8, 15) && !DialogOpen(u"Tutorial_OneButton_Dlg");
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
    // The clicks are aimed at his tile through the eased-out view; a machine
    // too slow to finish easing before the lesson's waits run out misses him
    // (the from-menu march of VaelStart checks selection by click as well).
    if (!s_Seen.bSelected)
        GTEST_SKIP() << "the click on his tile did not select the knight: the view did not settle in time";
    ASSERT_TRUE(s_Seen.bHeldClickOnMap) << "the tile east of him is off the open map";
    EXPECT_EQ(s_Seen.ordersWhileHeld, 0) << "the held army took the right click's order";
    ASSERT_TRUE(s_Seen.bMarch);
    ASSERT_TRUE(s_Seen.bMarchClickOnMap) << "his start is off the open map";
    if (s_Seen.startParcel != -1)
        EXPECT_EQ(s_Seen.orderedParcel, s_Seen.startParcel) << "the right click did not send him into his parcel";
    else
        EXPECT_EQ(s_Seen.orderedTo, s_Seen.start) << "the right click did not send him once let go";
    EXPECT_TRUE(s_Seen.bLastDialog);
    EXPECT_TRUE(s_Seen.bOver) << "OK on the last dialog did not end the lesson";
}

TEST_F(VaelLesson, TheMarkerStandsOverTheParcelsSiteUntilTheLessonClearsIt)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bHold) << "the lesson did not reach the held army";
    ASSERT_TRUE(s_Seen.bMarkerShots) << "the marker is off the open map";
    // The arrow bobs: one pixel in eight may differ.
    gl_screen::ExpectLikeReference(s_Seen.marker, "startup_lesson_marker.bmp", 8);
    gl_screen::ExpectLikeReference(s_Seen.markerCleared, "startup_lesson_marker_cleared.bmp");
    // The arrow covers an eightieth of the part at least.
    EXPECT_GT(gl_screen::DifferingPixels(s_Seen.marker, s_Seen.markerCleared), kMarkerWidth * kMarkerHeight / 80)
        << "the arrow did not go with the markers";
}

TEST_F(VaelLesson, TheParcelBlinksUnderItsMarker)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bHold) << "the lesson did not reach the held army";
    ASSERT_TRUE(s_Seen.bLitShot && s_Seen.bDarkShot) << "the parcel's building is off the open map, or does not blink";
    // The marker's arrow bobs above the castle: one pixel in eight may differ.
    gl_screen::ExpectLikeReference(s_Seen.lit, "startup_lesson_parcel_lit.bmp", 8);
    gl_screen::ExpectLikeReference(s_Seen.dark, "startup_lesson_parcel_dark.bmp", 8);
}

// The castle as the blink lights it: the part of the parcel's shots below
// the arrow (which bobs in their top third) differs between the halves.
TEST_F(VaelLesson, TheBlinkLightsTheParcelsCastle)
{
    ASSERT_VAEL_SHOWN(s_Run);
    ASSERT_TRUE(s_Seen.bLitShot && s_Seen.bDarkShot);
    const int top = kParcelPart * 5 / 12, rows = kParcelPart - top;
    const gl_screen::Image lit = gl_screen::Crop(s_Seen.lit, 0, top, kParcelPart, rows);
    const gl_screen::Image dark = gl_screen::Crop(s_Seen.dark, 0, top, kParcelPart, rows);
    EXPECT_GT(gl_screen::DifferingPixels(lit, dark), kParcelPart * rows / 50);
}
}  // namespace vael_lesson
