// CPU time of the idle game: the staged game on a virtual display, full
// screen as the launcher starts it, left alone at the main menu and then on
// the kingdom map Vael, each for a number of seconds.
//
//   bench_idle [stage folder] [seconds]
//
// The game runs in a child process (forked before anything of the game is
// set up) on its own Xvfb display with the gl back end on Mesa's software
// renderer. A probe thread in the child waits for the main menu (the title
// movie clicked away), measures, clicks New Game, waits for the map and
// measures again. Each figure is the process's CPU time (all its threads,
// the renderer's included) per wall-clock second, with the frames per second
// over the same time, the frames of them the device drew (the others showed
// the picture on screen again) and the CPU time per drawn frame.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/FileSystem.h"
#include "core/cFrameTimer.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "platform/d3d/DeviceBase.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/DirectXInfo.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/WinMain.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace fs = std::filesystem;
using IdleClock = std::chrono::steady_clock;

namespace
{
struct IdleFigure
{
    double cpuPerSecond = -1;  // CPU seconds per wall second
    double framesPerSecond = -1;
    double drawnPerSecond = -1;  // frames the device drew
};

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Polls the condition every 10 ms for at most the given seconds.
template <class Condition>
bool WaitUntil(Condition condition, double seconds)
{
    const auto end = IdleClock::now() + std::chrono::duration<double>(seconds);
    while (IdleClock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Waits for the given number of frames to be drawn.
void WaitFrames(int frames)
{
    cFrameTimer& timer = cFrameTimer::Instance();
    const int until = timer.m_iFrameCount + frames;
    WaitUntil([&] { return timer.m_iFrameCount >= until; }, 30);
}

// The frames the device drew so far (read from another thread, see the probe).
int64_t DrawnFrames()
{
    auto* device = static_cast<platform::d3d::DeviceBase*>(DirectXDevice());
    return device ? device->DrawnFrameCount() : 0;
}

// The CPU and frames of the next `seconds`, after 60 frames to settle.
IdleFigure Measure(double seconds)
{
    WaitFrames(60);
    cFrameTimer& timer = cFrameTimer::Instance();
    const double cpu0 = ProcessCpuSeconds();
    const int frames0 = timer.m_iFrameCount;
    const int64_t drawn0 = DrawnFrames();
    const auto wall0 = IdleClock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(IdleClock::now() - wall0).count();
    return {(ProcessCpuSeconds() - cpu0) / wall, double(timer.m_iFrameCount - frames0) / wall,
            double(DrawnFrames() - drawn0) / wall};
}

// A click as a user makes it: the pointer rests on the point for some
// frames (the dialogs see it there), then the button goes down and up.
void Click(int x, int y)
{
    platform::win::InjectMouseMove(x, y);
    WaitFrames(10);
    platform::win::InjectMouseButton(VK_LBUTTON, true, x, y);
    WaitFrames(5);
    platform::win::InjectMouseButton(VK_LBUTTON, false, x, y);
}

[[noreturn]] void GameChild(const fs::path& stage, const fs::path& user, const std::string& display, double seconds,
                            int fd)
{
    platform::win::SetHeadless(false);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("GAME_D3D", "gl", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    cFileSystem::SetInstallFolder(stage.string());
    cFileSystem::SetUserFolder(user.string());
    if (chdir(stage.c_str()) != 0)
        _exit(2);
    std::thread probe([fd, seconds] {
        // A probe only: it reads the game's state from another thread while
        // the main thread runs, which is good enough to see where the game is.
        IdleFigure figures[2];
        auto menuOpen = [] {
            DlgItem* pMenu = g_pDlgSys ? g_pDlgSys->FindItem(u"Start_Dlg", false) : nullptr;
            // The title movie is clicked away as soon as it shows.
            if (gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying)
                platform::win::InjectMessage(HWND(), WM_LBUTTONUP, 0, 0);
            return pMenu && pMenu->IsOpen() && !(gGame.m_pBinkPlayer && gGame.m_pBinkPlayer->m_bPlaying);
        };
        if (WaitUntil(menuOpen, 120))
        {
            figures[0] = Measure(seconds);
            Click(600, 300);  // New Game
            auto mapShown = [] {
                return gGame.IsKingdomMapCurrent() && !gpCurrentProgressBar && gGraphics.GetPauseCount() <= 0;
            };
            if (WaitUntil(mapShown, 180))
                figures[1] = Measure(seconds);
        }
        (void)!write(fd, figures, sizeof figures);
        platform::win::InjectMessage(HWND(), WM_CLOSE, 0, 0);
    });
    const int code = WinMain(HINSTANCE(), HINSTANCE(), "", SW_SHOWNORMAL);
    probe.join();
    _exit(code);
}

int IdleShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReportFigure(const char* what, const IdleFigure& f)
{
    if (f.cpuPerSecond < 0)
        std::printf("%-28s not reached\n", what);
    else
        std::printf("%-28s CPU %.3f s per second, %.1f frames per second, %.1f drawn, %.1f ms CPU per drawn frame\n",
                    what, f.cpuPerSecond, f.framesPerSecond, f.drawnPerSecond,
                    f.drawnPerSecond > 0 ? 1000.0 * f.cpuPerSecond / f.drawnPerSecond : 0.0);
}
}  // namespace

int main(int argc, char** argv)
{
    const fs::path exe = fs::absolute(argv[0]).parent_path();
    const fs::path stage = argc > 1 ? fs::absolute(argv[1]) : exe.parent_path() / "stage";
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
    const fs::path work = exe / "idle_bench";
    fs::remove_all(work);
    fs::create_directories(work / "user");
    if (IdleShell("command -v Xvfb >/dev/null") != 0)
    {
        std::printf("Xvfb is not installed\n");
        return 1;
    }
    // A display of its own, which the game covers in full screen.
    const std::string number = "172", display = ":" + number;
    IdleShell("Xvfb " + display + " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & echo $! > '" +
              (work / "xvfb.pid").string() + "'");
    const bool bUp = WaitUntil([&] { return fs::exists("/tmp/.X11-unix/X" + number); }, 20);
    int fds[2];
    IdleFigure figures[2];
    if (bUp && pipe(fds) == 0)
    {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            if (!std::getenv("BENCH_VERBOSE"))
            {
                (void)!std::freopen("/dev/null", "w", stdout);
                (void)!std::freopen("/dev/null", "w", stderr);
            }
            GameChild(stage, work / "user", display, seconds, fds[1]);
        }
        close(fds[1]);
        if (read(fds[0], figures, sizeof figures) != sizeof figures)
            figures[0] = figures[1] = IdleFigure{};
        close(fds[0]);
        waitpid(pid, nullptr, 0);
    }
    IdleShell("kill $(cat '" + (work / "xvfb.pid").string() + "') 2>/dev/null");
    std::printf("idle game, full screen 800 x 600 on a 1024 x 768 virtual display, %.0f s each\n", seconds);
    ReportFigure("main menu", figures[0]);
    ReportFigure("kingdom map Vael", figures[1]);
    return figures[0].cpuPerSecond < 0 || figures[1].cpuPerSecond < 0;
}
