// The castle editor as a user works in it: the staged game in a window on a
// virtual display, Editor on the main menu, Castles on the map editor's tool
// bar, the view over the whole plain square, and a wooden castle built
// by clicks: the keep, four towers, walls joining them round with a gatehouse
// in the south side (R turns a piece before it is placed), and a garrison
// barracks; saved as "MyKeep" in the user's castle folder, saving again asks
// before the file is replaced, and Yes replaces it. The saved file holds the
// castle piece by piece and loads back whole. The main moments are compared
// with their references; every step is kept as a shot beside the build's
// runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "GlScreen.h"
#include "MyKeepCastle.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "battle/cCastleComponentDatabase.h"
#include "core/FileSystem.h"
#include "editors/cCastleLayoutList.h"
#include "shell/util_Game.h"

namespace castle_editor_screen
{
using namespace startup_run;

bool ClickOnCastleMap(DesignPoint p)
{
    return RunShell(MoveTo(p.x - 4, p.y) + MoveTo(p.x, p.y).substr(8) + "click 1") == 0;
}

constexpr DesignPoint kEditorButton{180, 495}, kCastlesButton{720, 542}, kSaveButton{624, 460},
    kOverwriteYes{327, 342};
// The panel's category buttons (walls, towers, gates, keep, buildings) and
// the palette's first two rows.
constexpr DesignPoint kCategoryButtons[] = {{624, 22}, {736, 22}, {624, 50}, {736, 50}, {624, 78}};
constexpr DesignPoint kPaletteFirstRow{640, 103}, kPaletteSecondRow{640, 119};
// Where the pointer rests while the screen is looked at: on the panel, clear
// of its buttons.
constexpr DesignPoint kPointerAside{680, 525};
// Where a tile's middle is on the screen in the editor's view of the whole
// square: the projective map of the flat ground through the middles of four
// tiles (the castle's corner cells), as they were seen in that view.
struct TileOnScreen
{
    int tile[2];
    double screen[2];
};
constexpr TileOnScreen kCorners[4] = {
    {{19, 19}, {399.0, 178.0}}, {{44, 19}, {537.7, 295.9}}, {{44, 44}, {398.8, 436.0}}, {{19, 44}, {261.1, 294.6}}};

DesignPoint TilePoint(int x, int y)
{
    const TileOnScreen& a = kCorners[0];
    const double u = double(x - a.tile[0]) / (kCorners[1].tile[0] - a.tile[0]),
                 v = double(y - a.tile[1]) / (kCorners[3].tile[1] - a.tile[1]);
    // The unit square onto the quadrilateral of the four corners.
    double c[2][4];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i)
            c[k][i] = kCorners[i].screen[k];
    const double dx1 = c[0][1] - c[0][2], dx2 = c[0][3] - c[0][2], dx3 = c[0][0] - c[0][1] + c[0][2] - c[0][3];
    const double dy1 = c[1][1] - c[1][2], dy2 = c[1][3] - c[1][2], dy3 = c[1][0] - c[1][1] + c[1][2] - c[1][3];
    const double den = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / den, h = (dx1 * dy3 - dx3 * dy1) / den;
    const double w = g * u + h * v + 1;
    const double sx = ((c[0][1] - c[0][0] + g * c[0][1]) * u + (c[0][3] - c[0][0] + h * c[0][3]) * v + c[0][0]) / w;
    const double sy = ((c[1][1] - c[1][0] + g * c[1][1]) * u + (c[1][3] - c[1][0] + h * c[1][3]) * v + c[1][0]) / w;
    return DesignPoint{int(sx + 0.5), int(sy + 0.5)};
}

// The screen looks like the reference of that name (the keep's and the
// towers' flags wave: one pixel in `divisor` may differ).
void ExpectView(GameProcess& game, const std::string& name, gl_screen::Image* shot, int divisor = 25)
{
    RunShell(MoveTo(kPointerAside.x, kPointerAside.y));
    EXPECT_TRUE(WaitForScreen(game, name, shot, {60, divisor})) << name;
    gl_screen::ExpectLikeReference(*shot, name, divisor);
    KeepShot(name.substr(0, name.size() - 4));
}

// The pieces of the castle, from the palette onto the map: another
// component is chosen from the palette (which turns it back to a half turn),
// and R turns it on as far as the next piece needs; a row already chosen is
// not chosen again by a click, so the turning goes on from the last piece.
void BuildPieces(size_t from, size_t to)
{
    int32_t category = -1, turns = 0;
    const char* pChosen = nullptr;
    for (size_t i = from; i < to; ++i)
    {
        const my_keep::Piece& p = my_keep::kPieces[i];
        if (!pChosen || std::string(pChosen) != p.name)
        {
            if (p.category != category)
            {
                ASSERT_TRUE(ClickDesignPoint(MoveTo, kCategoryButtons[p.category]));
            }
            category = p.category;
            const bool bSecondRow = std::string(p.name).rfind("Garrison", 0) == 0;
            ASSERT_TRUE(ClickDesignPoint(MoveTo, bSecondRow ? kPaletteSecondRow : kPaletteFirstRow));
            pChosen = p.name;
            turns = 0;
        }
        for (; turns % 4 != p.turns % 4; ++turns)
        {
            ASSERT_EQ(RunShell("xdotool key r sleep 0.2"), 0);
        }
        ASSERT_TRUE(ClickOnCastleMap(TilePoint(my_keep::kLeft + p.x, my_keep::kTop + p.y)))
            << p.name << " at " << p.x << ", " << p.y;
    }
}

// The saved castle read back with the game's component table: every piece of
// the plan in its cell, with its name and turning, and nothing else.
void ExpectSavedCastle(const fs::path& user)
{
    cFileSystem::SetInstallFolder(kStage.string());
    cFileSystem::SetUserFolder(user.string());
    auto types = std::make_unique<cCastleComponentDatabase>();
    ASSERT_TRUE(types->Load(cCastleComponentDatabase::kFileName));
    std::swap(gGame.m_pCastleComponents, types);
    cDatabaseCastleLayout layout;
    const bool bLoaded = layout.Load(u"User Defined Castles\\MyKeep.cas");
    std::swap(gGame.m_pCastleComponents, types);
    ASSERT_TRUE(bLoaded) << "MyKeep.cas loads back whole";
    // The file also keeps the cells of the ring that the moat would take.
    const auto& cells = layout.GetPieces();
    EXPECT_EQ(size_t(std::count_if(cells.begin(), cells.end(), [](const cCastleLayoutPiece& c) { return c.m_iKind != -1; })),
              std::size(my_keep::kPieces));
    for (const my_keep::Piece& p : my_keep::kPieces)
    {
        const cCastleLayoutPiece* piece = layout.GetPiece(cCastleLayout::CellIndex(my_keep::kLeft + p.x, my_keep::kTop + p.y));
        ASSERT_NE(piece, nullptr) << p.name << " at " << p.x << ", " << p.y;
        EXPECT_EQ(piece->GetComponentName(), std::string(p.name)) << p.x << ", " << p.y;
        EXPECT_EQ(piece->m_iKind, p.category) << p.name << " at " << p.x << ", " << p.y;
        EXPECT_EQ(piece->m_Rotation.raw, my_keep::Rotation(p.turns)) << p.name << " at " << p.x << ", " << p.y;
    }
    EXPECT_EQ(layout.m_bHasKeep, 1);
    EXPECT_EQ(layout.m_iKeepX, my_keep::kLeft + my_keep::kPieces[0].x);
    EXPECT_EQ(layout.m_iKeepY, my_keep::kTop + my_keep::kPieces[0].y);
}

// The pieces of the plan up to the walls, then the walls and the gatehouse,
// then the barracks.
constexpr size_t kFirstWall = 5, kBarracks = std::size(my_keep::kPieces) - 1;

TEST(CastleEditorScreen, ACastleIsBuiltByClicksAndSaved)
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

    // The keep in the middle and a tower at each corner.
    BuildPieces(0, kFirstWall);
    ExpectView(game, "castle_editor_towers.bmp", &shot);
    // The walls round, the gatehouse in the south side.
    BuildPieces(kFirstWall, kBarracks);
    ExpectView(game, "castle_editor_walls.bmp", &shot);
    // A garrison barracks in the bailey.
    BuildPieces(kBarracks, std::size(my_keep::kPieces));
    ExpectView(game, "castle_editor_castle.bmp", &shot);

    const fs::path saved = user / "User Defined Castles" / "MyKeep.cas";
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kSaveButton));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::exists(saved); }, 30, std::chrono::milliseconds(200)))
        << "saved castle";
    KeepShot("castle_editor_saved");

    // With its garrison the castle saves without a word; a second save asks
    // before "MyKeep" is replaced.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::file_time_type first = fs::last_write_time(saved);
    ASSERT_TRUE(GrabClientArea(&shot));
    const gl_screen::Image beforeQuestion = shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kSaveButton));
    ASSERT_TRUE(WaitForNewScreen(game, beforeQuestion, &shot, 30, ShotArea::ClientArea, 200));
    KeepShot("castle_editor_overwrite");
    EXPECT_EQ(fs::last_write_time(saved), first) << "nothing replaced before the answer";
    ASSERT_TRUE(ClickDesignPoint(MoveTo, kOverwriteYes));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::last_write_time(saved) != first; }, 30,
                                     std::chrono::milliseconds(200)))
        << "replaced after Yes";
    KeepShot("castle_editor_replaced");
    ExpectSavedCastle(user);
}

}  // namespace castle_editor_screen
