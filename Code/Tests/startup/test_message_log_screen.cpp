// The message log panel as a user sees it on the kingdom map Vael: F11 opens
// "RLI_MessageLog_Panel" over the lower left of the map with its title, its
// five rows and its buttons, and F11 again closes it. The panel is opened with
// messagelog_open, which the resource-level interface's button will call;
// until that button exists the test's copy of the installation binds it to
// F11 in "kingdom.gs". The panel's part of the screen is compared with its
// reference picture (GAME_UPDATE_FIXTURES=1 writes it anew).
#include <gtest/gtest.h>

#include <fstream>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;

// The panel (design points).
constexpr int kPanelLeft = 8, kPanelTop = 400, kPanelWidth = 616, kPanelHeight = 176;

// The panel's part of the client area, at a quarter of its size.
bool GrabPanelArea(gl_screen::Image* shot)
{
    return GrabDesignArea(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight, "msglog", shot);
}

// The panel's area differs from `before` in more than a third of its pixels
// (open) or in at most one in fifty (closed).
bool WaitForPanel(const gl_screen::Image& before, bool bOpen, gl_screen::Image* shot)
{
    return WaitForAreaChange(GrabPanelArea, before, bOpen, 3, shot);
}

TEST(MessageLogScreen, F11OpensAndClosesTheMessageLogOverTheMap)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path install = StageCopyWithF11("install_msglog", "messagelog_open");
    const fs::path user = FreshFolder("user_msglog");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(install, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_NO_FATAL_FAILURE(EnterVaelFromMenu(game, &shot));
    gl_screen::Image before, panel;
    ASSERT_TRUE(GrabPanelArea(&before));

    ASSERT_EQ(RunShell("xdotool mousemove 432 232 sleep 0.3 key F11"), 0);
    ASSERT_TRUE(WaitForPanel(before, true, &panel)) << "the message log did not open";
    // Let it settle, then compare it with its picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(GrabPanelArea(&panel));
    gl_screen::ExpectLikeReference(panel, "startup_message_log_panel.bmp");

    ASSERT_EQ(RunShell("xdotool key F11"), 0);
    EXPECT_TRUE(WaitForPanel(before, false, &panel)) << "the message log stays open";

    // Esc returns to the setup, Back to the main menu; Quit ends the game.
    QuitFromKingdomMap(game);
}
}  // namespace
