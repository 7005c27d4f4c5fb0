// The castle upgrade panel as a user sees it on the kingdom map Vael: it opens
// over the map with its title, its list of layouts and costs, the picture
// beside it, OK (not available while no row is chosen) and Back, which closes
// it again. The panel opens with "Upgrade_Castle_Panel" Dlg_Open, as the
// resource-level interface's upgrade button will open it for the selected
// castle; until that button exists the test's copy of the installation binds
// it to F11 in "kingdom.gs". The panel's part of the screen is compared with
// its reference picture (GAME_UPDATE_FIXTURES=1 writes it anew); a full-size
// shot is left in the build folder.
#include <gtest/gtest.h>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;

// The panel and its Back button (design points).
constexpr int kUpgradeLeft = 120, kUpgradeTop = 100, kUpgradeWidth = 560, kUpgradeHeight = 360;
constexpr DesignPoint kBack{560, 416};

bool GrabUpgradePanel(gl_screen::Image* shot)
{
    return GrabDesignArea(kUpgradeLeft, kUpgradeTop, kUpgradeWidth, kUpgradeHeight, "upgrade", shot);
}

TEST(UpgradeCastleScreen, TheUpgradePanelOpensOverTheMapAndBackClosesIt)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path install = StageCopyWithF11("install_upgrade", "\"Upgrade_Castle_Panel\" Dlg_Open");
    const fs::path user = FreshFolder("user_upgrade");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(install, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_NO_FATAL_FAILURE(EnterVaelFromMenu(game, &shot));
    gl_screen::Image before, panel;
    ASSERT_TRUE(GrabUpgradePanel(&before));

    ASSERT_EQ(RunShell("xdotool mousemove 432 232 sleep 0.3 key F11"), 0);
    ASSERT_TRUE(WaitForAreaChange(GrabUpgradePanel, before, true, 3, &panel)) << "the upgrade panel did not open";
    // Let it settle, then compare it with its picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(GrabUpgradePanel(&panel));
    KeepShot("upgrade_castle_panel_open");
    gl_screen::ExpectLikeReference(panel, "upgrade_castle_panel.bmp");

    ASSERT_TRUE(ClickAt(kBack.x, kBack.y));
    EXPECT_TRUE(WaitForAreaChange(GrabUpgradePanel, before, false, 50, &panel)) << "Back left the panel open";

    // Esc returns to the setup, Back to the main menu; Quit ends the game.
    QuitFromKingdomMap(game);
}
}  // namespace
