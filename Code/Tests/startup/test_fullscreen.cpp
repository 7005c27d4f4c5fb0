// The game as the launcher starts it: no "/inawindow", full screen on a
// virtual display of 1024 x 768, which has no 800 x 600 mode. The display keeps
// its mode and shows the game's 800 x 600 picture scaled over the whole screen;
// the mouse is mapped back into the game's coordinates, so a click on New Game
// lands on the button, and so on the "Vael" row and Go of the setup, and the
// kingdom map Vael comes; Esc back to the setup and Back to the menu leave
// nothing of the map on the screen; Quit ends the game with exit code 0.
#include <gtest/gtest.h>

#include "GlScreen.h"
#include "StartupRun.h"

namespace
{
using namespace startup_run;

// The game's design point on the 1024 x 768 screen (scaled by 1.28, no bars).
std::string FullscreenAt(int x, int y)
{
    return "xdotool mousemove " + std::to_string(x * 1024 / 800) + " " + std::to_string(y * 768 / 600) + " sleep 0.3 ";
}

// The top rows of the screen, unscaled.
bool GrabTopRows(gl_screen::Image* strip)
{
    const std::string bmp =
        (fs::path(GAME_BINARY_DIR) / "startup_runs" / ("fullscreen_top_" + std::to_string(getpid()) + ".bmp")).string();
    return RunShell("import -window root -crop 1024x4+0+0 +repage bmp3:" + bmp + " 2>/dev/null") == 0 &&
           gl_screen::ReadBmp(bmp, strip);
}

// A row whose pixels are all black: a bar above or below the picture.
bool RowIsBlack(const gl_screen::Image& shot, int y)
{
    for (int x = 0; x < shot.width; ++x)
        for (int c = 0; c < 3; ++c)
            if (shot.rgb[size_t(y * shot.width + x) * 3 + c] > 8)
                return false;
    return true;
}

TEST(Fullscreen, TheMenuFillsTheScreenAndTheMouseMapsBackOntoItsButtons)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_fullscreen");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"});

    // The menu's picture is the windowed one, scaled over the whole screen:
    // no bars above or below (a 4:3 screen has none at the sides either).
    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot, {60, 50, ShotArea::WholeScreen})) << game.Wait(0).output;
    EXPECT_FALSE(RowIsBlack(shot, 0));
    EXPECT_FALSE(RowIsBlack(shot, shot.height - 1));
    gl_screen::Image menuTop;
    ASSERT_TRUE(GrabTopRows(&menuTop));

    // New Game, "Vael" and Go at their design points, on the scaled screen:
    // the map comes.
    ASSERT_TRUE(StartVaelFromMenu(game, &shot, FullscreenAt, ShotArea::WholeScreen));

    // Esc and Back return to the menu, whose top rows show the menu again,
    // not the map; Quit ends the game.
    ASSERT_TRUE(LeaveGameForMenu(game, &shot, FullscreenAt, ShotArea::WholeScreen));
    gl_screen::Image top;
    ASSERT_TRUE(GrabTopRows(&top));
    EXPECT_LE(gl_screen::DifferingPixels(top, menuTop), top.width * top.height / 50);
    ASSERT_EQ(RunShell("xdotool click 1"), 0);
    const RunResult r = game.Wait(60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("The graphics could not be started"), std::string::npos) << r.output;
}
}  // namespace
