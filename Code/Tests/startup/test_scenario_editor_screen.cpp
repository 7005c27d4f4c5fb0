// The river and scenario editors as a user works in them: the staged game in
// a window on a virtual display, Editor on the main menu, the river tools
// from the tool bar, a new river with a segment and its properties panel; then
// the scenario editor with Vael loaded, its regions listed, and the scenario
// saved, which writes the scenario file and tells the validation's result.
// The steps' shots are kept under startup_runs/ for a look.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace scenario_editor_screen
{
using namespace startup_run;

bool ClickOnMap(DesignPoint p) { return RunShell(MoveTo(p.x - 4, p.y) + MoveTo(p.x, p.y).substr(8) + "click 1") == 0; }

constexpr DesignPoint kEditorButton{180, 495}, kRiversButton{720, 432}, kScenarioButton{720, 460};
constexpr DesignPoint kNewRiver{100, 22}, kRiverProperties{100, 134}, kRiverDone{100, 190};
constexpr DesignPoint kLoad{59, 396}, kSave{161, 396}, kRegions{59, 22};

TEST(ScenarioEditorScreen, ARiverIsDrawnAndTheScenarioIsSavedWithItsValidation)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_scenario_editor");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    const gl_screen::Image menu = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kEditorButton));
    ASSERT_TRUE(WaitForNewScreen(game, menu, &shot, 60));
    ASSERT_TRUE(WaitForScreen(game, "editor_vael.bmp", &shot, {60, 50}));

    // The river tools, a new river, a segment where the map is clicked and
    // the river's properties.
    gl_screen::Image before = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kRiversButton));
    ASSERT_TRUE(WaitForNewScreen(game, before, &shot));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kNewRiver));
    ASSERT_TRUE(ClickOnMap(DesignPoint{420, 300}));
    before = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kRiverProperties));
    ASSERT_TRUE(WaitForNewScreen(game, before, &shot));
    KeepShot("scenario_editor_river_panel");
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kRiverDone));

    // The scenario editor with Vael and its regions.
    before = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kScenarioButton));
    ASSERT_TRUE(WaitForNewScreen(game, before, &shot));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kLoad));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kRegions));
    // The list's rows are a small change of the screen: a moment for them.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(GrabClientArea(&shot));
    KeepShot("scenario_editor_regions");

    // Saved as "Vael" in the user's scenarios; the validation box comes up.
    before = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kSave));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::exists(user / "Scenarios" / "Vael.txt"); }, 30,
                                     std::chrono::milliseconds(200)))
        << "saved scenario";
    ASSERT_TRUE(WaitForNewScreen(game, before, &shot));
    KeepShot("scenario_editor_validated");
}
}  // namespace scenario_editor_screen
