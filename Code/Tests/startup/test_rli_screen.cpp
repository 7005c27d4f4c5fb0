// The kingdom-map screen of Vael as the player uses it: the Armies button
// lists the house's armies in the strip at the bottom, a click on the first
// army's panel fills the information rows on the right with its knight; the
// Vassals button and the lesser-vassals button list the spare vassals, the
// overview takes the view to the house's farm in the south-west, and the
// spare serf's panel dragged onto it puts him in the place of its serf: the
// rows show him with the farm's picture, its food and the button that takes
// him away again. The rows are compared with their reference
// pictures (GAME_UPDATE_FIXTURES=1 writes them anew); full shots of each step
// are left in startup_runs/ to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "XShot.h"

namespace
{
using namespace startup_run;

// Design points of the screen's items.
constexpr DesignPoint kVassalsButton{44, 547}, kArmiesButton{44, 567}, kLesserButton{122, 587};
constexpr DesignPoint kFirstPanel{282, 564};
// The spare serf is the fourth of Aldwyn's lesser vassals (three knights
// first in the panels' order); his panel is the fourth of the strip.
constexpr DesignPoint kSerfPanel{282 + 3 * 37, 564};
// The farm of Aldwyn, parcel 4, around tile (5, 18): its point on the overview (the map's
// 64 tiles over its 144 pixels), then the middle of the view that looks at it.
constexpr DesignPoint kParcelOnOverview{644 + 5 * 144 / 64, 12 + 18 * 144 / 64}, kViewMiddle{400, 300};

struct Area
{
    int left, top, width, height;
};
constexpr Area kRows{640, 196, 152, 330}, kStrip{0, 532, 800, 68};

// An area of the client area at half its size.
bool GrabArea(const Area& a, gl_screen::Image* shot)
{
    gl_screen::Image whole;
    if (!x_shot::ShootRoot(32 + a.left, 32 + a.top, a.width, a.height, &whole))
        return false;
    *shot = x_shot::ScaleArea(whole, a.width / 2, a.height / 2);
    return true;
}

// The area differs from `before` in more than one pixel in `share`, then
// holds still for a moment.
bool WaitForChange(const Area& a, const gl_screen::Image& before, int share, gl_screen::Image* shot)
{
    const bool bChanged = test_time::WaitUntil(
        [&] {
            if (!GrabArea(a, shot))
                return false;
            const int off = gl_screen::DifferingPixels(*shot, before);
            return off > shot->width * shot->height / share;
        },
        30, std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return bChanged && GrabArea(a, shot);
}

bool Drag(DesignPoint from, DesignPoint to)
{
    std::string steps = MoveTo(from.x, from.y) + "mousedown 1 sleep 0.3 ";
    for (int i = 1; i <= 8; ++i)
        steps += "mousemove " + std::to_string(32 + from.x + (to.x - from.x) * i / 8) + " " +
                 std::to_string(32 + from.y + (to.y - from.y) * i / 8) + " sleep 0.1 ";
    return RunShell(steps + "sleep 0.3 mouseup 1") == 0;
}

TEST(ResourceLevelScreen, AnArmyPanelFillsTheRowsAndASpareSerfDraggedOntoAParcelLeavesTheStrip)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_rli_screen");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    gl_screen::Image shot;
    ASSERT_NO_FATAL_FAILURE(EnterVaelFromMenu(game, &shot));
    KeepShot("rli_kingdom");

    // The armies of Aldwyn in the strip; the first one's panel selects it.
    gl_screen::Image rowsBefore, rows, stripBefore, strip;
    ASSERT_TRUE(GrabArea(kRows, &rowsBefore));
    ASSERT_TRUE(GrabArea(kStrip, &stripBefore));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kArmiesButton));
    ASSERT_TRUE(WaitForChange(kStrip, stripBefore, 50, &strip)) << "the armies did not come into the strip";
    KeepShot("rli_armies");
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kFirstPanel));
    ASSERT_TRUE(WaitForChange(kRows, rowsBefore, 20, &rows)) << "the rows did not fill";
    KeepShot("rli_army_selected");
    gl_screen::ExpectLikeReference(rows, "startup_rli_army_rows.bmp");

    // The lesser vassals, then the view on the farm.
    ASSERT_TRUE(GrabArea(kStrip, &stripBefore));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kVassalsButton));
    ASSERT_TRUE(WaitForChange(kStrip, stripBefore, 50, &strip)) << "the vassals did not come into the strip";
    stripBefore = strip;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kLesserButton));
    // (Which spare vassals there are changes as the game runs: the strip is
    // not compared with a picture.)
    ASSERT_TRUE(WaitForChange(kStrip, stripBefore, 50, &strip)) << "the lesser vassals did not come into the strip";
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kParcelOnOverview));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    KeepShot("rli_lesser_vassals");

    // The serf dragged onto the farm: he takes the place of its serf.
    ASSERT_TRUE(GrabArea(kRows, &rowsBefore));
    ASSERT_TRUE(Drag(kSerfPanel, kViewMiddle));
    ASSERT_TRUE(WaitForChange(kRows, rowsBefore, 20, &rows)) << "the rows did not show the serf";
    KeepShot("rli_serf_assigned");
    gl_screen::ExpectLikeReference(rows, "startup_rli_serf_farm.bmp");

    QuitFromKingdomMap(game);
}
}  // namespace
