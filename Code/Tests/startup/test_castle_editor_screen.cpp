// The castle editor as a user works in it: the staged game in a window on a
// virtual display, Editor on the main menu, Castles on the map editor's tool
// bar, the keep chosen from the palette and placed on the plain square, a
// garrison barracks beside it, and the castle saved as "MyKeep" in the
// user's castle folder; saving again asks before the file is replaced, and
// Yes replaces it. The steps are kept as shots beside the
// build's runs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace castle_editor_screen
{
using namespace startup_run;

bool ClickOnCastleMap(DesignPoint p)
{
    return RunShell(MoveTo(p.x - 4, p.y) + MoveTo(p.x, p.y).substr(8) + "click 1") == 0;
}

// Whether the screen comes to differ from `before` in more than one pixel of
// `divisor` within 30 seconds (a waving flag keeps it from holding still).
bool WaitForChange(const gl_screen::Image& before, int divisor, gl_screen::Image* shot)
{
    return test_time::WaitUntil(
        [&] {
            return GrabClientArea(shot) &&
                   gl_screen::DifferingPixels(*shot, before) > shot->width * shot->height / divisor;
        },
        30, std::chrono::milliseconds(200));
}

constexpr DesignPoint kEditorButton{180, 495}, kCastlesButton{720, 542}, kKeepButton{736, 50},
    kPaletteFirstRow{640, 103}, kHousesButton{624, 78}, kPaletteSecondRow{640, 119}, kSaveButton{624, 460},
    kOverwriteYes{327, 342};

TEST(CastleEditorScreen, AKeepIsPlacedAndTheCastleSaved)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_castle_editor");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});

    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    const gl_screen::Image menu = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kEditorButton));
    ASSERT_TRUE(WaitForNewScreen(game, menu, &shot, 60));
    const gl_screen::Image mapEditor = shot;
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kCastlesButton));
    ASSERT_TRUE(WaitForNewScreen(game, mapEditor, &shot, 60));
    KeepShot("castle_editor_open");
    const gl_screen::Image opened = shot;

    for (const DesignPoint& p : {kKeepButton, kPaletteFirstRow})
        ASSERT_TRUE(ClickDesignPoint(MoveTo, p));
    KeepShot("castle_editor_palette");
    ASSERT_TRUE(ClickOnCastleMap(DesignPoint{520, 555}));
    // The keep stands (its flag waves, so the screen never holds still).
    EXPECT_TRUE(WaitForChange(opened, 10, &shot)) << "the keep on the map";
    KeepShot("castle_editor_keep");

    // A garrison barracks, the second row of the houses' palette, beside it.
    const gl_screen::Image keep = shot;
    for (const DesignPoint& p : {kHousesButton, kPaletteSecondRow})
        ASSERT_TRUE(ClickDesignPoint(MoveTo, p));
    ASSERT_TRUE(ClickOnCastleMap(DesignPoint{170, 540}));
    EXPECT_TRUE(WaitForChange(keep, 40, &shot)) << "the barracks on the map";
    KeepShot("castle_editor_barracks");

    ASSERT_TRUE(ClickDesignPoint(MoveTo, kSaveButton));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::exists(user / "User Defined Castles" / "MyKeep.cas"); }, 30,
                                     std::chrono::milliseconds(200)))
        << "saved castle";
    KeepShot("castle_editor_saved");

    // With its garrison the castle saves without a word; a second save asks
    // before "MyKeep" is replaced.
    const fs::path saved = user / "User Defined Castles" / "MyKeep.cas";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::file_time_type first = fs::last_write_time(saved);
    ASSERT_TRUE(GrabClientArea(&shot));
    const gl_screen::Image beforeQuestion = shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kSaveButton));
    ASSERT_TRUE(WaitForNewScreen(game, beforeQuestion, &shot));
    KeepShot("castle_editor_overwrite");
    EXPECT_EQ(fs::last_write_time(saved), first) << "nothing replaced before the answer";
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kOverwriteYes));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::last_write_time(saved) != first; }, 30,
                                     std::chrono::milliseconds(200)))
        << "replaced after Yes";
    KeepShot("castle_editor_replaced");
    // The file names the keep and the barracks.
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("Keep_Wood"), std::string::npos);
    EXPECT_NE(bytes.find("GarrisonBarracks_HeavyInfantry"), std::string::npos);
}
}  // namespace castle_editor_screen
