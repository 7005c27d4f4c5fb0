// Start-up to the first frame of the main menu, and Go to the first frame of
// the kingdom map Vael.
//
//   bench_startup [stage folder] [runs]
//
// Headless: each run is a fresh process (forked before anything of the game
// is set up) that runs the whole start-up on the null device with a fresh
// user folder; a probe thread watches for the first frame drawn after the
// main menu opened and then closes the window. The figure is the time from
// the fork to that frame.
//
// Go to the kingdom: the same headless child (and again on the display) goes
// the player's way from the main menu: New Game, the "Vael" row of the
// setup's campaign panel, Go. The figure is the time from the push of the Go
// click to the first frame drawn once the kingdom map is current, its load
// bar gone and the drawing no longer paused.
//
// Probed on a display: the same probe in a child that runs the gl back end in
// a window on the virtual display (the figure has no screen grab in it).
//
// Screen: when xdotool, imagemagick and Xvfb are there, the staged game is
// started on a virtual display and the screen is grabbed until the window
// shows the main menu (the reference picture of the start-up test); the
// figure is the time from the start of the process to that grab, and
// includes the grab's own latency (tens of milliseconds).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/FileSystem.h"
#include "core/cFrameTimer.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "platform/win/WinApi.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"
#include "platform/win/WinControl.h"
#include "shell/WinMain.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What a child measures: start-up to the main menu's first frame, or Go to
// the first frame of the kingdom map Vael.
enum class eGoal
{
    Menu,
    Vael
};

// A click at a design point of the screen, as the platform layer takes input.
void Click(int x, int y)
{
    platform::win::PushMouseMotionEvent(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::win::PushMouseButtonEvent(VK_LBUTTON, true, x, y);
    platform::win::PushMouseButtonEvent(VK_LBUTTON, false, x, y);
}

// Waits (in steps of 200 microseconds, at most `ms`) until done() holds.
template <class F>
bool WaitFor(F done, int ms)
{
    for (int i = 0; i < ms * 5 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return done();
}

// In the probe of a child whose main menu is up: New Game and the "Vael" row
// (each clicked again until what it brings is there), then Go; the
// milliseconds from Go to the first frame of the kingdom map, -1 when it did
// not come within a minute.
double GoToVael()
{
    auto clickUntil = [](int x, int y, auto done) {
        for (int attempt = 0; attempt < 20 && !done(); ++attempt)
        {
            Click(x, y);
            WaitFor(done, 5000);
        }
        return done();
    };
    auto vaelRow = [] {
        FrontEndList sub(u"Player_Setup_CampaignSubListbox");
        return sub.Exists() && sub.Count() > 0 && sub.Text(0) == std::u16string(u"Vael");
    };
    auto vaelChosen = [] { return FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() == 0; };
    const bool bVerbose = std::getenv("BENCH_VERBOSE") != nullptr;
    if (!clickUntil(600, 300, vaelRow))
    {
        if (bVerbose)
            std::fprintf(stderr, "bench_startup: New Game brought no row \"Vael\"\n");
        return -1;
    }
    if (!clickUntil(600, 250, vaelChosen))
    {
        if (bVerbose)
            std::fprintf(stderr, "bench_startup: the row \"Vael\" was not chosen\n");
        return -1;
    }
    auto mapShown = [] {
        return gGame.IsKingdomMapCurrent() && !gpCurrentProgressBar && gGraphics.GetPauseCount() <= 0;
    };
    // Go is clicked again until the load has begun (its bar is up, or the
    // map already shown); the time runs from the click that began it.
    auto begun = [&] { return gpCurrentProgressBar != nullptr || mapShown(); };
    Clock::time_point go{};
    for (int attempt = 0; attempt < 20 && !begun(); ++attempt)
    {
        platform::win::PushMouseMotionEvent(682, 574);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        go = Clock::now();
        platform::win::PushMouseButtonEvent(VK_LBUTTON, true, 682, 574);
        platform::win::PushMouseButtonEvent(VK_LBUTTON, false, 682, 574);
        WaitFor(begun, 3000);
    }
    if (!WaitFor(mapShown, 60000))
    {
        if (bVerbose)
            std::fprintf(stderr, "bench_startup: Go did not bring up the kingdom map\n");
        return -1;
    }
    const int shownFrame = cFrameTimer::Instance().m_iFrameCount;
    if (!WaitFor([&] { return cFrameTimer::Instance().m_iFrameCount > shownFrame; }, 10000))
    {
        if (bVerbose)
            std::fprintf(stderr, "bench_startup: the kingdom map drew no frame\n");
        return -1;
    }
    return Ms(Clock::now() - go);
}

// In the child: the whole start-up; writes the milliseconds to the first
// main-menu frame (or from Go to the first kingdom frame) into the pipe.
// Headless without a display, else with the gl back end in a window on that
// display.
[[noreturn]] void HeadlessChild(const fs::path& stage, const fs::path& user, Clock::time_point start, int fd,
                                const std::string& display, bool bSkipMovie, eGoal goal)
{
    platform::win::SetHeadless(display.empty());
    if (!display.empty())
    {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("GAME_D3D", "gl", 1);
    }
    cFileSystem::SetInstallFolder(stage.string());
    cFileSystem::SetUserFolder(user.string());
    if (chdir(stage.c_str()) != 0)
        _exit(2);
    // Without a display the clicks of the way to Vael come through SDL's
    // event queue, started without video.
    if (goal == eGoal::Vael && display.empty() && !platform::win::StartTestEvents())
        _exit(2);
    std::thread probe([start, fd, bSkipMovie, goal] {
        // A probe only: it reads the game's state from another thread while
        // the main thread runs, which is good enough to see a frame counter move.
        int menuFrame = -1;
        for (int i = 0; i < 20000; ++i)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            DlgSys* pDlgSys = g_pDlgSys;
            DlgItem* pMenu = pDlgSys ? pDlgSys->FindItem(u"Start_Dlg", false) : nullptr;
            const int frames = cFrameTimer::Instance().m_iFrameCount;
            if (std::getenv("BENCH_VERBOSE") && i % 500 == 0)
                std::fprintf(stderr, "probe %d: menu %d frames %d pause %d\n", i, pMenu && pMenu->IsOpen(), frames,
                             gGraphics.GetPauseCount());
            // A user who clicks the title movie away as soon as it shows.
            if (bSkipMovie && gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying)
                platform::win::InjectMessage(HWND(), WM_LBUTTONUP, 0, 0);
            if (menuFrame < 0 && pMenu && pMenu->IsOpen())
                menuFrame = frames;
            else if (menuFrame >= 0 && frames > menuFrame)
            {
                if (std::getenv("BENCH_VERBOSE"))
                    std::fprintf(stderr, "probe: the menu's frame\n");
                const double ms = goal == eGoal::Menu ? Ms(Clock::now() - start) : GoToVael();
                (void)!write(fd, &ms, sizeof ms);
                break;
            }
        }
        platform::win::InjectMessage(HWND(), WM_CLOSE, 0, 0);
    });
    const int code = WinMain(HINSTANCE(), HINSTANCE(), display.empty() ? "" : "/inawindow", SW_SHOWNORMAL);
    probe.join();
    _exit(code);
}

double HeadlessRun(const fs::path& stage, const fs::path& user, const std::string& display = "",
                   bool bSkipMovie = false, eGoal goal = eGoal::Menu)
{
    fs::remove_all(user);
    fs::create_directories(user);
    if (goal == eGoal::Vael)
    {
        // New Game opens the setup only for a user with a noble profile.
        cNobleInfo noble;
        noble.SetName(u"Aldric");
        const std::vector<uint8_t> bytes = noble.Serialize();
        fs::create_directories(user / "Nobles" / "Aldric");
        std::ofstream(user / "Nobles" / "Aldric.nif", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        if (!std::getenv("BENCH_VERBOSE"))
        {
            (void)!std::freopen("/dev/null", "w", stdout);
            (void)!std::freopen("/dev/null", "w", stderr);
        }
        HeadlessChild(stage, user, start, fds[1], display, bSkipMovie, goal);
    }
    close(fds[1]);
    double ms = -1;
    if (read(fds[0], &ms, sizeof ms) != sizeof ms)
        ms = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (std::getenv("BENCH_VERBOSE") && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        std::fprintf(stderr, "bench_startup: the child ended with status %d\n", status);
    return ms;
}

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ScreenRun(const fs::path& stage, const fs::path& user, const std::string& display, const fs::path& reference)
{
    fs::remove_all(user);
    fs::create_directories(user);
    const std::string shot = (user.parent_path() / "bench_shot.bmp").string();
    const std::string game = "cd '" + stage.string() + "' && DISPLAY=" + display + " GAME_D3D=gl GAME_USER_DIR='" +
                             user.string() + "' GAME_INSTALL_DIR='" + stage.string() +
                             "' ASAN_OPTIONS=detect_leaks=0 ./game /inawindow >/dev/null 2>&1 & echo $!";
    const Clock::time_point start = Clock::now();
    FILE* p = popen(game.c_str(), "r");
    int pid = 0;
    if (!p || std::fscanf(p, "%d", &pid) != 1)
        return -1;
    pclose(p);
    const std::string grab = "DISPLAY=" + display +
                             " import -window root -crop 800x600+32+32 png:- 2>/dev/null | convert png:- +repage "
                             "-scale 200x150 bmp3:'" + shot + "' && compare -metric AE -fuzz 5% '" + shot + "' '" +
                             reference.string() + "' null: 2>&1 | awk '{exit ($1 > 600)}'";
    double ms = -1;
    for (int i = 0; i < 400; ++i)
    {
        if (Shell(grab) == 0)
        {
            ms = Ms(Clock::now() - start);
            break;
        }
    }
    Shell("kill " + std::to_string(pid) + " 2>/dev/null; sleep 0.3");
    return ms;
}

void Report(const char* what, std::vector<double> v, const char* pGoal = "the main menu")
{
    v.erase(std::remove(v.begin(), v.end(), -1.0), v.end());
    if (v.empty())
    {
        std::printf("%-40s no run reached %s\n", what, pGoal);
        std::fflush(stdout);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-40s runs %zu  min %.0f ms  median %.0f ms  max %.0f ms\n", what, v.size(), v.front(),
                v[v.size() / 2], v.back());
    // Before the next fork: a child must not write this line again.
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
    const fs::path exe = fs::absolute(argv[0]).parent_path();
    const fs::path stage = argc > 1 ? fs::absolute(argv[1]) : exe.parent_path() / "stage";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const fs::path work = exe / "startup_bench";
    std::vector<double> headless;
    for (int i = 0; i < runs; ++i)
        headless.push_back(HeadlessRun(stage, work / "user"));
    Report("headless, start-up to the menu's frame", headless);
    std::vector<double> skipped;
    for (int i = 0; i < runs; ++i)
        skipped.push_back(HeadlessRun(stage, work / "user", "", true));
    Report("headless, title movie clicked away, to the menu's frame", skipped);
    std::vector<double> vael;
    for (int i = 0; i < runs; ++i)
        vael.push_back(HeadlessRun(stage, work / "user", "", true, eGoal::Vael));
    Report("headless, Go to the first kingdom frame", vael, "the kingdom map");

    const fs::path reference = fs::path(GAME_SOURCE_DIR) / "Code/Tests/fixtures/startup_main_menu.bmp";
    if (Shell("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v compare >/dev/null") != 0)
        return 0;
    const std::string display = ":171";
    Shell("Xvfb " + display + " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! > '" +
          (work / "xvfb.pid").string() + "'; sleep 1");
    std::vector<double> probed;
    for (int i = 0; i < runs; ++i)
        probed.push_back(HeadlessRun(stage, work / "user", display));
    Report("Xvfb, probed, start-up to the menu's frame", probed);
    std::vector<double> probedSkipped;
    for (int i = 0; i < runs; ++i)
        probedSkipped.push_back(HeadlessRun(stage, work / "user", display, true));
    Report("Xvfb, probed, title movie clicked away, to the menu's frame", probedSkipped);
    std::vector<double> probedVael;
    for (int i = 0; i < runs; ++i)
        probedVael.push_back(HeadlessRun(stage, work / "user", display, true, eGoal::Vael));
    Report("Xvfb, probed, Go to the first kingdom frame", probedVael, "the kingdom map");
    std::vector<double> screen;
    for (int i = 0; i < runs; ++i)
        screen.push_back(ScreenRun(stage, work / "user", display, reference));
    Shell("kill $(cat '" + (work / "xvfb.pid").string() + "')");
    Report("Xvfb, process start to the menu on screen", screen);
    return 0;
}
