// The map editor as a user works in it: the staged game in a window on a
// virtual display, Editor clicked on the main menu, Vael shown in the kingdom
// map editor with its tool bar; a round brush raises a hill and another paints
// scrub, Ctrl+Z takes the scrub away, trees are planted, a road and a river
// are drawn and a ford laid on the river (Ctrl+Z takes the ford away, and it
// is laid again), the map is saved under a new name in the user's folder and
// Exit returns to the main menu; back in the editor, which opens Vael as it
// came, Load brings the saved map back with its edits.
// Each screen is compared with its reference picture (GAME_UPDATE_FIXTURES=1
// writes them anew).
#include <gtest/gtest.h>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;

// Design points of the main menu and of the editor's tool bar.
// A click on the map after the pointer came from the tool bar: the move that
// leaves the last button is the dialogs', so the pointer moves on once more
// before the click, as a hand's would.
bool ClickOnMap(DesignPoint p) { return RunShell(MoveTo(p.x - 4, p.y) + MoveTo(p.x, p.y).substr(8) + "click 1") == 0; }

// A stroke across the map with the left button held.
bool DragOnMap(DesignPoint from, DesignPoint to)
{
    std::string steps = MoveTo(from.x - 4, from.y) + MoveTo(from.x, from.y).substr(8) + "mousedown 1 sleep 0.3 ";
    for (int i = 1; i <= 40; ++i)
        steps += "mousemove " + std::to_string(32 + from.x + (to.x - from.x) * i / 40) + " " +
                 std::to_string(32 + from.y + (to.y - from.y) * i / 40) + " sleep 0.05 ";
    return RunShell(steps + "sleep 0.3 mouseup 1") == 0;
}

constexpr DesignPoint kEditorButton{180, 495}, kRaiseButton{720, 22}, kScrubButton{720, 78}, kRoadsButton{720, 106},
    kRiverButton{720, 134}, kFordsButton{720, 162}, kBrush1{662, 202}, kBrush3{690, 202}, kBrush10{746, 202},
    kRoundButton{684, 232}, kFordPoint{550, 437}, kRestPoint{600, 560},
    kSaveButton{684, 400}, kLoadButton{756, 400}, kTreesButton{720, 488}, kExitButton{720, 572};

// The pointer put aside on plain grass away from the edits: the brush's outline
// follows it there, so that it does not lie over the river or the ford.
// (Moved twice, as when it comes from the tool bar.)
bool RestPointer()
{
    return RunShell(MoveTo(kRestPoint.x - 4, kRestPoint.y) + MoveTo(kRestPoint.x, kRestPoint.y).substr(8)) == 0;
}

// Waits for the screen to change from `before` (by one pixel in `divisor`) and
// settle on the reference.
bool Stroke(GameProcess& game, const gl_screen::Image& before, const std::string& reference, gl_screen::Image* shot,
            int divisor = 50)
{
    if (!WaitForNewScreen(game, before, shot, 30, ShotArea::ClientArea, divisor) || !WaitForScreen(game, reference, shot, {60, 50}))
    {
        KeepShot("map_editor_" + reference.substr(0, reference.size() - 4));
        return false;
    }
    gl_screen::ExpectLikeReference(*shot, reference);
    // Nearer the reference than the screen before: the stroke made the difference.
    gl_screen::Image expected;
    EXPECT_TRUE(gl_screen::ReadBmp(std::string(GAME_FIXTURES_DIR) + "/" + reference, &expected));
    EXPECT_LT(gl_screen::DifferingPixels(*shot, expected), gl_screen::DifferingPixels(*shot, before)) << reference;
    return true;
}

TEST(MapEditorScreen, AHillAndScrubAreDrawnSavedAndTheMenuComesBack)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_map_editor");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    const gl_screen::Image menu = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kEditorButton));
    ASSERT_TRUE(WaitForNewScreen(game, menu, &shot, 60));
    ASSERT_TRUE(WaitForScreen(game, "editor_vael.bmp", &shot, {60, 50}));
    gl_screen::ExpectLikeReference(shot, "editor_vael.bmp");
    const gl_screen::Image opened = shot;

    // A hill: the raise tool with the round brush of diameter 10.
    for (const DesignPoint& p : {kRaiseButton, kBrush10, kRoundButton})
        ASSERT_TRUE(ClickDesignPoint(MoveTo, p));
    ASSERT_TRUE(ClickOnMap(DesignPoint{330, 420}));
    ASSERT_TRUE(WaitForNewScreen(game, opened, &shot));
    ASSERT_TRUE(WaitForScreen(game, "editor_vael_hill.bmp", &shot, {60, 50}));
    gl_screen::ExpectLikeReference(shot, "editor_vael_hill.bmp");
    const gl_screen::Image hill = shot;

    // Scrub beside it.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kScrubButton));
    ASSERT_TRUE(ClickOnMap(DesignPoint{470, 480}));
    ASSERT_TRUE(WaitForNewScreen(game, hill, &shot));
    ASSERT_TRUE(WaitForScreen(game, "editor_vael_scrub.bmp", &shot, {60, 50}));
    gl_screen::ExpectLikeReference(shot, "editor_vael_scrub.bmp");
    const gl_screen::Image scrub = shot;

    // Ctrl+Z, typed as quickly as a hand does, takes the scrub away again.
    ASSERT_EQ(RunShell("xdotool key ctrl+z"), 0);
    ASSERT_TRUE(WaitForNewScreen(game, scrub, &shot));
    ASSERT_TRUE(WaitForScreen(game, "editor_vael_undone.bmp", &shot, {60, 50}));
    gl_screen::ExpectLikeReference(shot, "editor_vael_undone.bmp");
    const gl_screen::Image undone = shot;

    // Trees under the round brush of diameter 10.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kTreesButton));
    ASSERT_TRUE(ClickOnMap(DesignPoint{250, 470}));
    ASSERT_TRUE(Stroke(game, undone, "editor_vael_trees.bmp", &shot));
    const gl_screen::Image trees = shot;

    // A road, one tile wide.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kRoadsButton));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kBrush1));
    ASSERT_TRUE(DragOnMap(DesignPoint{380, 540}, DesignPoint{540, 450}));
    ASSERT_TRUE(Stroke(game, trees, "editor_vael_road.bmp", &shot));
    const gl_screen::Image road = shot;

    // A river, one tile wide, beside the castle; a ford laid across it with the
    // brush of diameter 3. Ctrl+Z takes the ford away again, and it is laid anew.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kRiverButton));
    ASSERT_TRUE(DragOnMap(DesignPoint{450, 370}, DesignPoint{590, 470}) && RestPointer());
    ASSERT_TRUE(Stroke(game, road, "editor_vael_river.bmp", &shot, 400));
    const gl_screen::Image river = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kFordsButton));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kBrush3));
    ASSERT_TRUE(ClickOnMap(kFordPoint) && RestPointer());
    ASSERT_TRUE(Stroke(game, river, "editor_vael_ford.bmp", &shot, 2000));
    const gl_screen::Image ford = shot;
    ASSERT_EQ(RunShell("xdotool key ctrl+z"), 0);
    ASSERT_TRUE(Stroke(game, ford, "editor_vael_river.bmp", &shot, 2000));
    ASSERT_TRUE(ClickOnMap(kFordPoint) && RestPointer());
    ASSERT_TRUE(Stroke(game, river, "editor_vael_ford.bmp", &shot, 2000));
    const gl_screen::Image edited = shot;

    // Saved under the edit box's name "VaelEdited" in the user's map folder.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kSaveButton));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::exists(user / "Map" / "VaelEdited.qxm"); }, 30,
                                     std::chrono::milliseconds(200)))
        << "saved map";
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kExitButton));
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot, {60, 50}));

    // The editor opens Vael as it came; Load brings the saved edits back.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kEditorButton));
    ASSERT_TRUE(WaitForNewScreen(game, menu, &shot, 60));
    ASSERT_TRUE(WaitForScreen(game, "editor_vael.bmp", &shot, {60, 50}));
    gl_screen::ExpectLikeReference(shot, "editor_vael.bmp");
    const gl_screen::Image reopened = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kLoadButton));
    ASSERT_TRUE(WaitForNewScreen(game, reopened, &shot, 60));
    // The ford tool again, its outline put aside as before the save.
    for (const DesignPoint& p : {kFordsButton, kBrush3})
        ASSERT_TRUE(ClickDesignPoint(MoveTo, p));
    ASSERT_TRUE(RestPointer());
    // (Matched as a whole map, the loaded tiles may take other variants of
    // their pictures than the edited ones did.)
    ASSERT_TRUE(WaitForScreen(game, "editor_vael_ford.bmp", &shot, {60, 50}));
    EXPECT_LT(gl_screen::DifferingPixels(shot, edited), shot.width * shot.height / 50) << "the saved map loaded";
    EXPECT_LT(gl_screen::DifferingPixels(shot, edited), gl_screen::DifferingPixels(shot, river)) << "with its ford";
}
}  // namespace
