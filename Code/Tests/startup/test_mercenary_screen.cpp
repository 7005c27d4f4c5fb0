// Hiring a mercenary captain on the kingdom map of Vael as a player does it:
// the test's copy of the installation gives Aldwyn's parcel 3 a burgher at the
// start (it is a town from the first tick) and has captains alone come, every
// second; the Mercenaries button lists the captains for hire in the strip, a
// click on the first one's panel shows him in the rows and the hire button
// hires him: he leaves the list for hire and the treasury pays his price.
// Full shots of each step are left in startup_runs/ to look at.
#include <gtest/gtest.h>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelTownInstall.h"

namespace
{
using namespace startup_run;

bool GrabMercenaryStrip(gl_screen::Image* shot) { return GrabDesignArea(0, 532, 800, 68, "strip", shot); }
bool GrabMercenaryRows(gl_screen::Image* shot) { return GrabDesignArea(640, 196, 152, 330, "rows", shot); }

// The staged installation with the burgher at parcel 3 and captains only.
fs::path InstallWithTownAndCaptains()
{
    return StageVaelWithTownAtP3("install_mercenaries",
                                 "; the test's captains, every second and cheap\n1.0 SetMercData_TroopTypePercent "
                                 "0.0 SetMercData_SiegeTypePercent 0.0 SetMercData_AgentTypePercent 0.0 "
                                 "SetMercData_RetainerTypePercent 1.0 SetTimeToCreateNewMercenary 0.0 "
                                 "SetMercCaptainCostMultiplier 10.0 SetMercCaptainCost 100 3 SetLevel1NumMercToPlace");
}

TEST(MercenaryScreen, ACaptainOfferedAtTheTownIsHiredFromTheStrip)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path install = InstallWithTownAndCaptains();
    const fs::path user = FreshFolder("user_mercenaries");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(install, user, {"GAME_D3D=gl"}, {"/inawindow"});
    gl_screen::Image shot;
    // The town's captains change what the farms grow: the map has a reference of its own.
    ASSERT_NO_FATAL_FAILURE(EnterVaelFromMenu(game, &shot, "startup_kingdom_map_mercenaries.bmp"));
    gl_screen::ExpectLikeReference(shot, "startup_kingdom_map_mercenaries.bmp");
    // A few game seconds for the town to take its first captains.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    gl_screen::Image stripBefore, strip, rowsBefore, rows;
    ASSERT_TRUE(GrabMercenaryStrip(&stripBefore));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kMercenariesButton));
    ASSERT_TRUE(WaitForAreaChange(GrabMercenaryStrip, stripBefore, true, 50, &strip)) << "no mercenaries came into the strip";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    KeepShot("mercenaries_offered");

    ASSERT_TRUE(GrabMercenaryRows(&rowsBefore));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kFirstMercenaryPanel));
    ASSERT_TRUE(WaitForAreaChange(GrabMercenaryRows, rowsBefore, true, 20, &rows)) << "the rows did not show the captain";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    KeepShot("mercenary_selected");

    ASSERT_TRUE(GrabMercenaryStrip(&stripBefore));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kHireButton));
    EXPECT_TRUE(WaitForAreaChange(GrabMercenaryStrip, stripBefore, true, 200, &strip))
        << "the hired captain stayed for hire";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    KeepShot("mercenary_hired");

    // (Esc does not leave the map after a hire yet: the game is ended here.)
}
}  // namespace
