// A new game as a user starts it: the staged game in a window on a virtual
// display, New Game clicked on the main menu with real input events, "Vael"
// chosen on the setup's campaign panel and Go, the kingdom map Vael shown with
// its overview in the corner, the view scrolled with an arrow key and moved by
// a click on the overview, Esc back to the setup, Back to the main menu and
// Quit; each screen compared with its reference picture
// (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;

// The overview in the corner of a 200 x 150 shot of the client area (design
// 640..792, 8..160).
gl_screen::Image OverviewCorner(const gl_screen::Image& shot) { return gl_screen::Crop(shot, 160, 2, 38, 38); }

TEST(NewGame, TheKingdomMapScrollsMovesByTheOverviewAndEscLeavesForTheMenu)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_newgame");
    ASSERT_TRUE(WriteNobleProfile(user));
    const std::set<std::string> before = Listing(kStage);
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;

    // New Game, "Vael", Go: the map with the overview in the corner.
    const bool bMap = StartVaelFromMenu(game, &shot);
    gl_screen::ExpectLikeReference(shot, "startup_kingdom_map.bmp");
    ASSERT_TRUE(bMap);
    const gl_screen::Image map = shot;

    // A held arrow key scrolls the view: held until the view has moved well
    // away, then released; the view comes to rest before the next click.
    ASSERT_EQ(RunShell("xdotool keydown Right"), 0);
    const bool bScrolled = test_time::WaitUntil(
        [&] { return GrabClientArea(&shot) && gl_screen::DifferingPixels(shot, map) > shot.width * shot.height / 20; },
        30, std::chrono::milliseconds(100));
    ASSERT_EQ(RunShell("xdotool keyup Right"), 0);
    EXPECT_TRUE(bScrolled);
    ASSERT_TRUE(WaitForNewScreen(game, map, &shot));

    // A click on the overview (design 700, 60) looks at that tile; once the
    // view has moved the mouse leaves the overview for the middle of the map.
    // The map's light follows the day time, which runs on with the game: on a
    // slow machine the map is lit otherwise by now, so where the view went is
    // judged by the overview, whose view outline shows it.
    const gl_screen::Image scrolled = shot;
    ASSERT_EQ(RunShell(MoveTo(700, 60) + "click 1"), 0);
    EXPECT_TRUE(WaitForNewScreen(game, scrolled, &shot));
    ASSERT_EQ(RunShell("xdotool mousemove 432 332"), 0);
    gl_screen::Image reference;
    if (gl_screen::UpdatingFixtures())
    {
        ASSERT_TRUE(WaitForScreen(game, "startup_kingdom_overview_click.bmp", &shot));
        gl_screen::ExpectLikeReference(shot, "startup_kingdom_overview_click.bmp");
    }
    else
    {
        ASSERT_TRUE(gl_screen::ReadBmp(std::string(GAME_FIXTURES_DIR) + "/startup_kingdom_overview_click.bmp",
                                       &reference));
        const gl_screen::Image wanted = OverviewCorner(reference);
        const bool bMoved = test_time::WaitUntil(
            [&] {
                return GrabClientArea(&shot) &&
                       gl_screen::DifferingPixels(OverviewCorner(shot), wanted) <= wanted.width * wanted.height / 50;
            },
            30, std::chrono::milliseconds(100));
        if (!bMoved)
            DumpDisplay("startup_kingdom_overview_click.bmp");
        ASSERT_TRUE(bMoved);
    }

    // Esc returns to the setup, Back to the main menu; Quit ends the game.
    ASSERT_TRUE(LeaveGameForMenu(game, &shot));
    gl_screen::ExpectLikeReference(shot, "startup_main_menu_after_game.bmp");
    ASSERT_EQ(RunShell("xdotool click 1"), 0);
    const RunResult r = game.Wait(60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Listing(kStage), before);
}
}  // namespace
