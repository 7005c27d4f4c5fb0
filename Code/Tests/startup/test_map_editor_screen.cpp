// The map editor as a user works in it: the staged game in a window on a
// virtual display, Editor clicked on the main menu, Vael shown in the kingdom
// map editor with its tool bar; a round brush raises a hill and another paints
// scrub, Ctrl+Z takes the scrub away, the map is saved under a new name in the
// user's folder and Exit returns to the main menu. Each screen is compared with its reference picture
// (GAME_UPDATE_FIXTURES=1 writes them anew).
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

constexpr DesignPoint kEditorButton{180, 495}, kRaiseButton{720, 22}, kScrubButton{720, 78}, kBrush10{746, 202},
    kRoundButton{684, 232}, kSaveButton{720, 400}, kExitButton{720, 572};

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

    // Saved under the edit box's name "VaelEdited" in the user's map folder.
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kSaveButton));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::exists(user / "Map" / "VaelEdited.qxm"); }, 30,
                                     std::chrono::milliseconds(200)))
        << "saved map";
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kExitButton));
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot, {60, 50}));
}
}  // namespace
