// The game shell as a player meets it in the staged game on a virtual
// display: a saved game that cannot be loaded is reported in the general OK
// box with its text, and Q on the kingdom map saves the game as "quicksave"
// in the user folder. Each screen is compared with its reference picture
// (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "GlScreen.h"
#include "startup/StartupRun.h"

namespace
{
using namespace startup_run;

// Seconds scaled by GAME_TEST_TIME_SCALE for slow machines.
int Scaled(int seconds)
{
    const char* pScale = std::getenv("GAME_TEST_TIME_SCALE");
    const double scale = pScale ? std::atof(pScale) : 1.0;
    return int(seconds * (scale > 0.0 ? scale : 1.0));
}

std::string ClickDesign(int x, int y)
{
    return "xdotool mousemove " + std::to_string(32 + x) + " " + std::to_string(32 + y) + " sleep 0.3 click 1";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(ShellScreen, AFailedLoadShowsItsTextInTheBox)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_shell_load");
    // The user folder is read first: its first script is the installed one
    // followed by the load of a damaged saved game.
    {
        std::ofstream script(user / "start.gs", std::ios::binary);
        script << ReadText(kStage / "start.gs") << "\n\"bad\" \"Saves\" \".qxg\" loadgame pop\n";
        fs::create_directories(user / "Saves");
        std::ofstream(user / "Saves" / "bad.qxg", std::ios::binary) << "not a saved game";
    }
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    // The load fails during the start-up; the box follows with the next frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(60));
    while (ReadText(user / "Logs" / "messages.txt").find("was not loaded") == std::string::npos &&
           std::chrono::steady_clock::now() < end && game.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gl_screen::Image shot;
    const bool bBox = WaitForScreen(game, "shell_load_failed_box.bmp", Scaled(40), &shot);
    ASSERT_TRUE(game.Running()) << game.Wait(0).output;
    gl_screen::ExpectLikeReference(shot, "shell_load_failed_box.bmp");
    EXPECT_TRUE(bBox);
}

TEST(ShellScreen, QOnTheKingdomMapSavesTheGameAsQuicksave)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_shell_quicksave");
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", Scaled(40), &shot)) << game.Wait(0).output;
    // New Game (design 600, 300), then the map.
    ASSERT_EQ(RunShell(ClickDesign(600, 300)), 0);
    ASSERT_TRUE(WaitForScreen(game, "startup_kingdom_map.bmp", Scaled(60), &shot));

    ASSERT_EQ(RunShell("xdotool key q"), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(30));
    while (!fs::exists(user / "quicksave") && std::chrono::steady_clock::now() < end && game.Running())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(user / "quicksave"));
    // A saved game: its first chunk names the file kind.
    EXPECT_NE(ReadText(user / "quicksave").find("QXGAME"), std::string::npos);
    // The game runs on: the map is shown again without the pause box.
    EXPECT_TRUE(WaitForScreen(game, "startup_kingdom_map.bmp", Scaled(20), &shot));
}
