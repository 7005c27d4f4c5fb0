// The start-up refuses a display of 256 colours or fewer before anything else
// happens: its message box, exit code 1, no window, nothing in the user folder.
// Headless in this process, and the staged game on a virtual display of 8 bits.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "core/FileSystem.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "shell/WinMain.h"

namespace fs = std::filesystem;

TEST(StartupDisplay, ColoursOf8BitsOrFewerEndTheStartWithItsMessage)
{
    const fs::path stage = fs::path(GAME_BINARY_DIR) / "stage";
    const fs::path user = fs::path(GAME_BINARY_DIR) / "startup_runs" / "user_8bit";
    fs::remove_all(user);
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(stage.string());
    cFileSystem::SetUserFolder(user.string());
    ASSERT_EQ(chdir(stage.c_str()), 0);

    platform::win::SetHeadlessDisplayMode(800, 600, 8);
    const int boxesBefore = platform::win::LastMessageBox().count;
    EXPECT_EQ(WinMain(HINSTANCE(), HINSTANCE(), "", SW_SHOWNORMAL), 1);
    const platform::win::MessageBoxRecord& box = platform::win::LastMessageBox();
    ASSERT_EQ(box.count, boxesBefore + 1);
    EXPECT_NE(box.text.find("more than 256 colours"), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, "Tessarand Public Castle Editor");
    EXPECT_EQ(box.type, UINT(MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL | MB_ICONERROR));
    EXPECT_FALSE(fs::exists(user));  // before the lock, the logs and the window
    platform::win::SetHeadlessDisplayMode(1024, 768, 32);
}

// The shell words that find the game's message box on the display, by its
// title, into $box (false while it is not there); xdotool's search does not
// find it on the 8-bit screen.
const std::string kBoxWindow =
    "box=$(timeout 10 xwininfo -root -tree 2>/dev/null | awk '/\"Tessarand/ {print $1; exit}') && [ -n \"$box\" ]";

// On the 8-bit screen the message box waits for its answer; answered with
// Return the game ends with 1. A TERM while the box is open ends the game too
// (the box gives way to the quit), as a TERM does while the menu runs.
TEST(StartupDisplay, GameOnAn8BitScreenEndsWithItsMessage)
{
    gl_screen::Display display;
    if (const std::string missing = gl_screen::OpenInputDisplay(display, "800x600x8"); !missing.empty())
        GTEST_SKIP() << missing;
    {
        const fs::path user = startup_run::FreshFolder("user_8bit_screen");
        fs::remove_all(user);
        startup_run::GameProcess game(startup_run::kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
        ASSERT_TRUE(game.WaitForOutput("more than 256 colours", 60)) << [&] {
            const startup_run::RunResult r = game.Wait(0);
            return "exit " + std::to_string(r.exitCode) + ": " + r.output;
        }();
        // The box has the keyboard once it is mapped and focused; Return answers it.
        test_time::WaitUntil(
            [&] {
                startup_run::RunShell(kBoxWindow + " && timeout 10 xdotool windowfocus $box key Return >/dev/null 2>&1");
                return test_time::WaitUntil([&] { return !game.Running(); }, 2);
            },
            60);
        const startup_run::RunResult r = game.Wait(0);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_FALSE(fs::exists(user));
    }
    {
        const fs::path user = startup_run::FreshFolder("user_8bit_term");
        fs::remove_all(user);
        startup_run::GameProcess game(startup_run::kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
        ASSERT_TRUE(game.WaitForOutput("more than 256 colours", 60)) << [&] {
            const startup_run::RunResult r = game.Wait(0);
            return "exit " + std::to_string(r.exitCode) + ": " + r.output;
        }();
        // The TERM comes once the box is on the screen.
        EXPECT_TRUE(test_time::WaitUntil(
            [&] {
                return startup_run::RunShell(kBoxWindow) == 0 || !game.Running();
            },
            60, std::chrono::milliseconds(100)));
        game.Signal(SIGTERM);
        const startup_run::RunResult r = game.Wait(30);
        EXPECT_FALSE(r.timedOut) << "a TERM did not end the game while its message box was open";
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
    }
}
