// The whole program as a user meets it: the staged game starts from its
// installation folder with a fresh user folder, shows the main menu and ends
// on Quit with exit code 0, leaving its settings, player options and logs in
// the user folder and nothing in the installation folder. Start-up failures
// end with their message text and exit code 1; a second instance ends with 0.
//
// Headless runs use the null device; the screen run uses the gl back end under
// a virtual display, compares the main menu with a reference picture
// (GAME_UPDATE_FIXTURES=1 writes it anew) and clicks Quit with xdotool.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "editors/cCastleLayoutList.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cMapObjectDatabase.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cGrannySystem.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/WinMain.h"
#include "shell/util_Game.h"

namespace fs = std::filesystem;

namespace
{
using namespace startup_run;

void ExpectUserFiles(const fs::path& user)
{
    ASSERT_TRUE(fs::exists(user / "gameinfo.dat"));
    EXPECT_EQ(fs::file_size(user / "gameinfo.dat"), 568u);  // version 14, no scenario name
    EXPECT_TRUE(fs::exists(user / "gfxconfig.dat"));
    EXPECT_TRUE(fs::exists(user / "Logs" / "main_log.txt"));
    EXPECT_TRUE(fs::exists(user / "Logs" / "Config.Txt"));
    EXPECT_TRUE(fs::exists(user / "Logs" / "ProgressbarInfo.txt"));
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

// Failures of the start-up end with their message and exit code 1.
TEST(Startup, FailuresShowTheirMessageAndEndWithExitCode1)
{
    const struct
    {
        const char* name;
        std::vector<std::string> missing;
        std::vector<std::string> env;
        const char* message;
    } kCases[] = {
        {"no dialog project", {"qarv3.idp"}, {"GAME_HEADLESS=1"}, "The game screens could not be loaded"},
        {"no start script", {"start.gs"}, {"GAME_HEADLESS=1"}, "The game could not be started"},
        {"no graphics device", {}, {"GAME_HEADLESS=1", "GAME_D3D=gl"}, "The graphics could not be started"},
    };
    int i = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const fs::path install = StageCopyWithout("install" + std::to_string(i), c.missing);
        const fs::path user = FreshFolder("user_fail" + std::to_string(i++));
        GameProcess game(install, user, c.env);
        const RunResult r = game.Wait(30);
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

// A second instance with the same user folder ends at once with exit code 0
// while the first runs on.
TEST(Startup, SecondInstanceEndsWithExitCode0)
{
    const fs::path user = FreshFolder("user_twice");
    GameProcess first(kStage, user, {"GAME_HEADLESS=1"});
    // The first holds the lock once its logs are open.
    for (int i = 0; i < 200 && !fs::exists(user / "Logs" / "main_log.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(first.Running());
    GameProcess second(kStage, user, {"GAME_HEADLESS=1"});
    const RunResult r = second.Wait(15);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(first.Running());
}

// The whole start-up in this process on the null device: the title movie,
// the title screen, the first script and the main menu; a click on Quit (real
// SDL input events through the window layer) ends WinMain with 0 through the
// exit order. The clicks start a second into the run: the first skips the
// title movie, which has shown its first pictures and decoded its sound.
TEST(Startup, HeadlessRunReachesTheMainMenuAndQuits)
{
    const fs::path user = FreshFolder("user_headless");
    // Tables and castle layouts of the user's own (read before the installed ones).
    WriteFile(user / "Graphics" / "Unittypes.txt",
              "; name\tmodel\r\nLesser Knight\tknight.gr2\r\nlesser knight\tother.gr2\r\n"
              "MountedKnight\thorse.gr2\r\nSpearman\tspear.gr2\r\n");
    WriteFile(user / "Graphics" / "CastleModels.txt", "StoneWall\t2\r\nWoodGate\t4\r\n");
    WriteFile(user / "Castles" / "Castle_Starter.cas", "");
    WriteFile(user / "User Defined Castles" / "Mine.cas", "");
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(kStage.string());
    cFileSystem::SetUserFolder(user.string());
    const std::set<std::string> before = Listing(kStage);
    ASSERT_EQ(chdir(kStage.c_str()), 0);

    ASSERT_TRUE(platform::win::StartTestEvents());
    std::atomic<bool> bDone{false};
    std::thread clicker([&] {
        // Clicks on Quit until the program has ended; clicks that come while
        // the title screen shows fall on its picture.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        for (int i = 0; i < 200 && !bDone; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            platform::win::PushMouseMotionEvent(600, 520);
            platform::win::PushMouseButtonEvent(VK_LBUTTON, true, 600, 520);
            platform::win::PushMouseButtonEvent(VK_LBUTTON, false, 600, 520);
        }
    });
    const int exitCode = WinMain(HINSTANCE(), HINSTANCE(), "", SW_SHOWNORMAL);
    bDone = true;
    clicker.join();
    EXPECT_EQ(exitCode, 0);
    ExpectUserFiles(user);
    EXPECT_EQ(Listing(kStage), before);

    // What the start-up built on its way: the message colours, the client
    // game, the display kept on, the tables in their databases, the castle
    // layouts; the model system is gone with the exit order.
    ASSERT_EQ(gTextColors.Count(), 18);
    EXPECT_EQ(gTextColors[0], 0xffffffffu);
    EXPECT_EQ(gTextColors[17], 0xfffcf6d4u);
    EXPECT_NE(dynamic_cast<cClientFullGame*>(g_pClientGame), nullptr);
    EXPECT_EQ(platform::win::ExecutionState(), ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    EXPECT_EQ(g_pGrannySystem, nullptr);
    const cUnitTypeDatabase& units = *gGame.m_pUnitTypes;
    EXPECT_EQ(units.GetCount(), 4);
    ASSERT_NE(gKnightUnitTypes.m_pFoot[0], nullptr);
    EXPECT_EQ(gKnightUnitTypes.m_pFoot[0]->m_Name, "Lesser Knight");  // the first of the name
    EXPECT_EQ(gKnightUnitTypes.m_pFoot[1], nullptr);
    EXPECT_EQ(gKnightUnitTypes.m_pMountedKnight, units.FindUnitType("mountedknight"));
    EXPECT_NE(gKnightUnitTypes.m_pMountedKnight, nullptr);
    const cCastleComponentDatabase& components = *gGame.m_pCastleComponents;
    ASSERT_NE(components.FindComponent("stonewall"), nullptr);
    EXPECT_TRUE(components.FindComponent("stonewall")->m_bStone);
    EXPECT_FALSE(components.FindComponent("WoodGate")->m_bStone);
    EXPECT_GT(GetMapObjectDatabase().GetRecordCount(), 0);  // the installed table
    const auto& layouts = cCastleLayoutList::Get().GetEntries();
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0]->m_FileName, u"Castle_Starter.cas");
    EXPECT_FALSE(layouts[0]->m_bUserMade);
    EXPECT_EQ(layouts[1]->m_FileName, u"Mine.cas");
    EXPECT_TRUE(layouts[1]->m_bUserMade);
    EXPECT_TRUE(fs::is_directory(user / "User Defined Castles" / "Portraits"));

    // The title movie played paced (10 pictures a second) until the click.
    const cBinkPlayer& movie = *gGame.m_pBinkPlayer;
    EXPECT_TRUE(movie.m_bInitialized);
    EXPECT_STREQ(movie.m_FileName, "binks\\title.bik");
    EXPECT_FALSE(movie.m_bPlaying);
    EXPECT_GT(movie.m_iFramesShown, 2);
    EXPECT_LT(movie.m_iFramesShown, 20);
    EXPECT_GT(movie.m_LastSound.Decoded, 0u);
    EXPECT_EQ(movie.m_LastSound.Queued, movie.m_LastSound.Decoded);
}

// The screen run: the staged game in a window on a virtual display, the main
// menu compared with its reference, Quit clicked with real input events.
TEST(Startup, MainMenuOnScreenAndQuitWithInputEvents)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path user = FreshFolder("user_screen");
    const std::set<std::string> before = Listing(kStage);
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});

    // The window's client area is 800 x 600 at (32, 32); the main menu is up
    // when the shot matches the reference.
    const std::string shotBmp = (fs::path(GAME_BINARY_DIR) / "startup_runs" / "menu_shot.bmp").string();
    const std::string grab =
        "import -window root -crop 800x600+32+32 png:- | convert png:- +repage -scale 200x150 bmp3:" + shotBmp;
    gl_screen::Image shot, reference;
    const bool bUpdate = std::getenv("GAME_UPDATE_FIXTURES") && std::string(std::getenv("GAME_UPDATE_FIXTURES")) == "1";
    const std::string referencePath = std::string(GAME_FIXTURES_DIR) + "/startup_main_menu.bmp";
    const bool bHaveReference = gl_screen::ReadBmp(referencePath, &reference);
    bool bMenu = false;
    for (int i = 0; i < 150 && game.Running() && !bMenu; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (RunShell(grab + " 2>/dev/null") != 0 || !gl_screen::ReadBmp(shotBmp, &shot))
            continue;
        if (bUpdate)
        {
            // The menu is up once the frame no longer changes.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            RunShell(grab + " 2>/dev/null");
            gl_screen::ReadBmp(shotBmp, &shot);
            bMenu = true;
            break;
        }
        if (!bHaveReference || shot.width != reference.width || shot.height != reference.height)
            continue;
        int off = 0;
        for (size_t p = 0; p < shot.rgb.size(); p += 3)
        {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(shot.rgb[p + c]) - int(reference.rgb[p + c])));
            off += d > 12;
        }
        bMenu = off <= shot.width * shot.height / 50;
    }
    ASSERT_TRUE(game.Running()) << game.Wait(0).output;
    gl_screen::ExpectLikeReference(shot, "startup_main_menu.bmp");
    ASSERT_TRUE(bMenu);

    // Quit: design (600, 520) in the client area.
    EXPECT_EQ(RunShell("xdotool mousemove 632 552 sleep 0.2 click 1"), 0);
    const RunResult r = game.Wait(20);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ExpectUserFiles(user);
    std::ifstream progress(user / "Logs" / "ProgressbarInfo.txt");
    std::stringstream text;
    text << progress.rdbuf();
    EXPECT_NE(text.str().find("BAR_START"), std::string::npos);
    EXPECT_EQ(Listing(kStage), before);
}
