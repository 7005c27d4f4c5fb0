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

TEST(StartupDisplay, GameOnAn8BitScreenEndsWithItsMessage)
{
    unsetenv("DISPLAY");
    gl_screen::Display display;
    if (!display.Open("800x600x8"))
        GTEST_SKIP() << "no display";
    const fs::path stage = fs::path(GAME_BINARY_DIR) / "stage";
    const fs::path user = fs::path(GAME_BINARY_DIR) / "startup_runs" / "user_8bit_screen";
    const fs::path out = fs::path(GAME_BINARY_DIR) / "startup_runs" / "user_8bit_screen.out";
    fs::remove_all(user);
    const std::string command = "cd '" + stage.string() + "' && GAME_USER_DIR='" + user.string() +
                                "' GAME_D3D=gl ASAN_OPTIONS=detect_leaks=0 timeout 30 ./game /inawindow >'" +
                                out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("more than 256 colours"), std::string::npos) << text.str();
    EXPECT_FALSE(fs::exists(user));
}
