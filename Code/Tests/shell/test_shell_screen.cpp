// The game shell as a player meets it in the staged game on a virtual
// display: a saved game that cannot be loaded is reported in the general OK
// box with its text, and Q on the kingdom map saves the game as "quicksave"
// in the current noble's folder. Each screen is compared with its reference picture
// (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "GlScreen.h"
#include "TestTime.h"
#include "startup/StartupRun.h"

namespace
{
using namespace startup_run;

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
    test_time::WaitUntil(
        [&] {
            return ReadText(user / "Logs" / "messages.txt").find("was not loaded") != std::string::npos ||
                   !game.Running();
        },
        60, std::chrono::milliseconds(100));
    gl_screen::Image shot;
    const bool bBox = WaitForScreen(game, "shell_load_failed_box.bmp", &shot);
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
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(StartVaelFromMenu(game, &shot));

    ASSERT_EQ(RunShell("xdotool key q"), 0);
    const fs::path save = user / "Nobles" / "Aldric" / "quicksave.qxg";
    test_time::WaitUntil([&] { return fs::exists(save) || !game.Running(); }, 30);
    ASSERT_TRUE(fs::exists(save));
    // A saved game: its first chunk names the file kind.
    EXPECT_NE(ReadText(save).find("QXGAME"), std::string::npos);
    // The game runs on: the map is shown again without the pause box.
    EXPECT_TRUE(WaitForScreen(game, "startup_kingdom_map.bmp", &shot));
}
