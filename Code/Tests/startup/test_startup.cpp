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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSet.h"
#include "client/cAnimSetManager.h"
#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "editors/cCastleLayoutList.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cMapObjectDatabase.h"
#include "platform/bink/BinkApi.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cDeviceCaps.h"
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
        const RunResult r = game.Wait(60);
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

// A second instance with the same user folder ends at once with exit code 0
// while the first runs on.
// The ambience the kingdom map starts (the WAV at a scenario's start, the MP3
// after a battle) is staged in both forms, and both are silent: PCM samples
// all zero, MPEG audio frames with nothing but their headers.
TEST(Startup, TheStageHoldsTheSilentAmbienceAsWavAndMp3)
{
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string wav = read(kStage / "Audio" / "Ambience" / "Ambience.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos);

    const std::string mp3 = read(kStage / "Audio" / "Ambience" / "Ambience.mp3");
    constexpr size_t kFrame = 96;  // 32 kbit/s at 48 kHz
    ASSERT_GE(mp3.size(), kFrame);
    EXPECT_EQ(mp3.size() % kFrame, 0u);
    for (size_t at = 0; at < mp3.size(); at += kFrame)
    {
        EXPECT_EQ(mp3.substr(at, 4), std::string("\xFF\xFB\x14\xC0", 4)) << at;
        EXPECT_EQ(mp3.find_first_not_of('\0', at + 4), at + kFrame < mp3.size() ? at + kFrame : std::string::npos);
    }
}

TEST(Startup, SecondInstanceEndsWithExitCode0)
{
    const fs::path user = FreshFolder("user_twice");
    GameProcess first(kStage, user, {"GAME_HEADLESS=1"});
    // The first holds the lock once its logs are open.
    ASSERT_TRUE(test_time::WaitUntil([&] { return fs::exists(user / "Logs" / "main_log.txt"); }, 30));
    ASSERT_TRUE(first.Running());
    GameProcess second(kStage, user, {"GAME_HEADLESS=1"});
    const RunResult r = second.Wait(30);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(first.Running());
}

// The whole start-up in this process on the null device: the title movie,
// the title screen, the first script and the main menu; a click on Quit (real
// SDL input events through the window layer) ends WinMain with 0 through the
// exit order. The clicks start once the title movie has shown three pictures:
// the first click skips it.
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

    // The title movie's own length in pictures.
    HBINK title = BinkOpen("binks\\title.bik", 0);
    ASSERT_NE(title, nullptr) << BinkGetError();
    const uint32_t movieFrames = title->Frames;
    BinkClose(title);

    ASSERT_TRUE(platform::win::StartTestEvents());
    const cBinkPlayer& movie = *gGame.m_pBinkPlayer;
    std::atomic<bool> bDone{false};
    std::thread clicker([&] {
        // Clicks on Quit until the program has ended; clicks that come while
        // the title screen shows fall on its picture.
        test_time::WaitUntil([&] { return bDone || movie.m_iFramesShown >= 3; }, 120);
        while (!bDone)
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
    EXPECT_TRUE(g_pDeviceCaps->m_bShadersOff) << "the default settings keep the shaders off";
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
    EXPECT_TRUE(components.FindComponent("stonewall")->IsStone());
    EXPECT_FALSE(components.FindComponent("WoodGate")->IsStone());
    EXPECT_GT(GetMapObjectDatabase().GetRecordCount(), 0);  // the installed table
    // The animation set tables were read (the main log counts them) and
    // emptied with the model system.
    {
        std::fflush(nullptr);  // the main log stays open, unflushed
        std::ifstream log(user / "Logs" / "main_log.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(std::regex_search(text, std::regex("Animation sets: [1-9][0-9]* generic, [1-9][0-9]* combat, "
                                                       "[1-9][0-9]* choreographies")));
    }
    EXPECT_EQ(gGame.m_pChoreographies->GetEntryCount(), 0);
    EXPECT_EQ(GetAnimSetGrannySystem(), nullptr);
    const auto& layouts = cCastleLayoutList::Get().GetEntries();
    // The user's starter stands in for the installed one; the other two are installed.
    ASSERT_EQ(layouts.size(), 4u);
    EXPECT_EQ(layouts[0]->m_FileName, u"Castle_Starter.cas");
    EXPECT_EQ(layouts[0]->m_pLayout->GetPieceCount(), 0);
    EXPECT_EQ(layouts[1]->m_FileName, u"Castle_Stone_S_1.cas");
    EXPECT_EQ(layouts[2]->m_FileName, u"Castle_Wood_S_1.cas");
    EXPECT_GT(layouts[2]->m_pLayout->GetPieceCount(), 0);
    EXPECT_FALSE(layouts[0]->m_bUserMade);
    EXPECT_EQ(layouts[3]->m_FileName, u"Mine.cas");
    EXPECT_TRUE(layouts[3]->m_bUserMade);
    EXPECT_TRUE(fs::is_directory(user / "User Defined Castles" / "Portraits"));

    // The title movie played until the click skipped it.
    EXPECT_TRUE(movie.m_bInitialized);
    EXPECT_STREQ(movie.m_FileName, "binks\\title.bik");
    EXPECT_FALSE(movie.m_bPlaying);
    EXPECT_GE(movie.m_iFramesShown.load(), 3);
    EXPECT_LT(movie.m_iFramesShown.load(), int32_t(movieFrames));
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
    gl_screen::Image shot;
    const bool bMenu = WaitForScreen(game, "startup_main_menu.bmp", &shot);
    ASSERT_TRUE(game.Running()) << game.Wait(0).output;
    gl_screen::ExpectLikeReference(shot, "startup_main_menu.bmp");
    ASSERT_TRUE(bMenu);

    // Quit: design (600, 520) in the client area.
    EXPECT_TRUE(ClickAt(600, 520));
    const RunResult r = game.Wait(60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ExpectUserFiles(user);
    std::ifstream progress(user / "Logs" / "ProgressbarInfo.txt");
    std::stringstream text;
    text << progress.rdbuf();
    EXPECT_NE(text.str().find("BAR_START"), std::string::npos);
    EXPECT_EQ(Listing(kStage), before);
}

// A TERM while the main menu runs, and one while the kingdom map of Vael
// runs, close the game through its whole exit order (the map's end with it),
// which the sanitizers watch; the game ends with status 128 + 15 (what a TERM
// during a message box gives at once) and has written what a Quit writes.
TEST(Startup, TermAtTheMainMenuOrOnTheKingdomMapEndsTheGameCleanly)
{
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;
    const auto term = [](GameProcess& game, const char* where) {
        SCOPED_TRACE(where);
        game.Signal(SIGTERM);
        const RunResult r = game.Wait(60);
        ASSERT_FALSE(r.timedOut) << "a TERM did not end the game";
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
        // The exit order ran to its end: the run's timers are reported.
        EXPECT_NE(r.output.find("entire run"), std::string::npos) << r.output;
    };
    gl_screen::Image shot;
    {
        const fs::path user = FreshFolder("user_term_menu");
        GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
        const bool bMenu = WaitForScreen(game, "startup_main_menu.bmp", &shot);
        ASSERT_TRUE(game.Running()) << game.Wait(0).output;
        ASSERT_TRUE(bMenu);
        term(game, "at the main menu");
        ExpectUserFiles(user);
    }
    const fs::path user = FreshFolder("user_term_map");
    ASSERT_TRUE(WriteNobleProfile(user));
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    EnterVaelFromMenu(game, &shot);
    if (!HasFatalFailure())
        term(game, "on the kingdom map");
}

// The front-end screens as a player meets them from the main menu: the
// options (a choice made there is saved on Back), the noble editor (a noble
// typed in is created with its file) and the rising credits, each compared
// with its reference picture.
TEST(FrontEnd, OptionsNobleEditorAndCreditsOnScreen)
{
    unsetenv("DISPLAY");
    gl_screen::Display display;
    if (!display.Open("1024x768x24"))
        GTEST_SKIP() << "no display";
    if (RunShell("command -v xdotool >/dev/null && command -v import >/dev/null") != 0)
        GTEST_SKIP() << "xdotool or imagemagick missing";
    const fs::path user = FreshFolder("user_frontend");
    GameProcess game(kStage, user, {"GAME_D3D=gl"}, {"/inawindow"});
    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;

    // Options: sounds off, then Back saves the options. Each click waits for
    // the screen before it to be up.
    gl_screen::Image menu = shot;
    ASSERT_TRUE(ClickAt(600, 410));
    ASSERT_TRUE(WaitForNewScreen(game, menu, &shot));
    ASSERT_TRUE(ClickAt(530, 158));
    const bool bOptions = WaitForScreen(game, "frontend_options.bmp", &shot);
    gl_screen::ExpectLikeReference(shot, "frontend_options.bmp");
    EXPECT_TRUE(bOptions);
    // The message options: vassal messages off.
    gl_screen::Image screen = shot;
    ASSERT_TRUE(ClickAt(220, 555));
    ASSERT_TRUE(WaitForNewScreen(game, screen, &shot));
    ASSERT_TRUE(ClickAt(530, 356));
    const bool bMessages = WaitForScreen(game, "frontend_messages.bmp", &shot);
    gl_screen::ExpectLikeReference(shot, "frontend_messages.bmp");
    EXPECT_TRUE(bMessages);
    screen = shot;
    ASSERT_TRUE(ClickAt(400, 555));
    ASSERT_TRUE(WaitForNewScreen(game, screen, &shot));
    ASSERT_TRUE(ClickAt(580, 555));
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot));
    std::ifstream options(user / "gameinfo.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(options)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 568u);
    EXPECT_EQ(bytes[326], 0);      // sounds off
    EXPECT_EQ(bytes[383 + 6], 0);  // vassal messages off
    EXPECT_EQ(bytes[383 + 7], 1);

    // Noble profiles without a noble: the editor; a typed name is created.
    menu = shot;
    ASSERT_TRUE(ClickAt(180, 550));
    ASSERT_TRUE(WaitForNewScreen(game, menu, &shot));
    ASSERT_TRUE(ClickAt(450, 212));
    EXPECT_EQ(RunShell("xdotool sleep 0.3 type --delay 60 Aldric"), 0);
    const bool bEditor = WaitForScreen(game, "frontend_noble_editor.bmp", &shot);
    gl_screen::ExpectLikeReference(shot, "frontend_noble_editor.bmp");
    EXPECT_TRUE(bEditor);
    // The portrait's Gender step (">" under the sheet) makes the noble a woman
    // (too small a change of the screen to wait for: the saved file tells).
    ASSERT_TRUE(ClickAt(414, 486));
    EXPECT_EQ(RunShell("xdotool sleep 1"), 0);
    screen = shot;
    ASSERT_TRUE(ClickAt(270, 400));
    EXPECT_TRUE(test_time::WaitUntil([&] { return fs::exists(user / "Nobles" / "Aldric.nif"); }, 30));
    EXPECT_TRUE(fs::is_directory(user / "Nobles" / "Aldric"));
    {
        // Version, the name's 6 units, colour, pattern and trim, then the
        // portrait record: its version 4 and the gender 1.
        std::ifstream nif(user / "Nobles" / "Aldric.nif", std::ios::binary);
        const std::string nifBytes((std::istreambuf_iterator<char>(nif)), std::istreambuf_iterator<char>());
        ASSERT_GE(nifBytes.size(), 40u);
        EXPECT_EQ(nifBytes[32], 4);
        EXPECT_EQ(nifBytes[36], 1) << "the noble is not saved as a woman";
    }
    ASSERT_TRUE(WaitForNewScreen(game, screen, &shot));
    ASSERT_TRUE(ClickAt(682, 532));  // Back from the noble list
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot));

    // Credits: the night sky with the text rising over it; the text moves
    // between two shots.
    ASSERT_TRUE(ClickAt(600, 465));
    const bool bCredits = WaitForScreen(game, "frontend_credits.bmp", &shot, {60, 10});
    gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/frontend_credits.bmp", shot);
    if (gl_screen::UpdatingFixtures())
        gl_screen::WriteBmp(std::string(GAME_FIXTURES_DIR) + "/frontend_credits.bmp", shot);
    EXPECT_TRUE(bCredits);
    gl_screen::Image later;
    EXPECT_TRUE(test_time::WaitUntil(
        [&] { return GrabClientArea(&later) && gl_screen::DifferingPixels(shot, later) > 20; }, 30));
    ASSERT_TRUE(ClickAt(660, 568));
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", &shot));

    EXPECT_TRUE(ClickAt(600, 520));
    const RunResult r = game.Wait(60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}
