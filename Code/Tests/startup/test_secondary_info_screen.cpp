// The secondary info panel as a user sees it on the kingdom map Vael: the key
// I opens "RLI_SecondaryInfoPanel" over the left of the map. The test's copy of
// the installation binds F11 to mynextearmy (the view turns to the user's first
// army). With nothing selected the
// panel opens on the realm page; a click on the army selects its knight, and
// the tab buttons then show the
// vassal, parcel, army, battles and realm pages in turn; I closes the panel
// again. Each page is compared with its reference picture
// (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include <fstream>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "XShot.h"

namespace secondary_info_screen
{
using namespace startup_run;

// The panel (design points) and its tab buttons.
constexpr int kPanelLeft = 8, kPanelTop = 40, kPanelWidth = 244, kPanelHeight = 327;
constexpr int kTabX = kPanelLeft + 6 + 22, kTabStep = 47, kTabY = kPanelTop + 7 + 12;

bool GrabPanelArea(gl_screen::Image* shot)
{
    gl_screen::Image whole;
    if (!x_shot::ShootRoot(32 + kPanelLeft, 32 + kPanelTop, kPanelWidth, kPanelHeight, &whole))
        return false;
    *shot = x_shot::ScaleArea(whole, kPanelWidth / 2, kPanelHeight / 2);
    return true;
}

// The panel's area differs from `before` in more than `least` of its pixels
// and then holds still.
bool WaitForChange(const gl_screen::Image& before, int least, gl_screen::Image* shot)
{
    gl_screen::Image last;
    return test_time::WaitUntil(
        [&] {
            if (!GrabPanelArea(shot))
                return false;
            const int off = gl_screen::DifferingPixels(*shot, before);
            const bool still = last.width == shot->width && gl_screen::DifferingPixels(*shot, last) == 0;
            last = *shot;
            return off > least && still;
        },
        30, std::chrono::milliseconds(200));
}

TEST(SecondaryInfoScreen, KeyIOpensThePanelAndItsTabsShowEachPage)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path install = StageCopyWithF11("install_sip", "mynextearmy");
    const fs::path user = FreshFolder("user_sip");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(install, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_NO_FATAL_FAILURE(EnterVaelFromMenu(game, &shot));
    gl_screen::Image map, panel;
    ASSERT_TRUE(GrabPanelArea(&map));
    const int all = map.width * map.height;

    // F11 turns the view to the user's first army; the map behind the panel is
    // taken once the view holds still, so that a slow turn is not taken for
    // the panel. Nothing selected: I opens the realm page.
    ASSERT_EQ(RunShell("xdotool mousemove 432 332 sleep 0.3 key F11 sleep 1.5"), 0);
    gl_screen::Image last = map;
    test_time::WaitUntil(
        [&] {
            if (!GrabPanelArea(&map))
                return false;
            const bool settled = gl_screen::DifferingPixels(map, last) < all / 20;
            last = map;
            return settled;
        },
        10, std::chrono::milliseconds(300));
    ASSERT_EQ(RunShell("xdotool key i"), 0);
    if (!WaitForChange(map, all / 3, &panel))
    {
        DumpDisplay("startup_secondary_info_realm.bmp", game.Pid());
        FAIL() << "the panel did not open";
    }
    gl_screen::ExpectLikeReference(panel, "startup_secondary_info_realm.bmp");

    // A click on the army in the middle of the view selects it.
    ASSERT_TRUE(ClickAt(400, 300));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    const char* const kPages[] = {"vassal", "parcel", "army", "battles", "realm"};
    gl_screen::Image pages[5];
    for (int tab = 0; tab < 5; ++tab)
    {
        gl_screen::Image before;
        ASSERT_TRUE(GrabPanelArea(&before));
        ASSERT_TRUE(ClickAt(kTabX + tab * kTabStep, kTabY));
        WaitForChange(before, 20, &pages[tab]);
        ASSERT_TRUE(GrabPanelArea(&pages[tab]));
        gl_screen::ExpectLikeReference(pages[tab], std::string("startup_secondary_info_") + kPages[tab] + ".bmp");
    }
    // Each page looks different from the others.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_GT(gl_screen::DifferingPixels(pages[a], pages[b]), all / 50) << kPages[a] << " " << kPages[b];

    ASSERT_EQ(RunShell("xdotool mousemove 432 332 sleep 0.3 key i"), 0);
    EXPECT_TRUE(test_time::WaitUntil(
        [&] { return GrabPanelArea(&panel) && gl_screen::DifferingPixels(panel, pages[4]) > all / 3; }, 30,
        std::chrono::milliseconds(100)))
        << "the panel stays open";

    QuitFromKingdomMap(game);
}
}  // namespace secondary_info_screen
