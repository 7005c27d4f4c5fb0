// The staged game as a test starts it: a fresh folder under the build folder,
// a copy of the installation folder, a listing of a folder, a shell command,
// and the game run as its own process with a user folder of its own.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "TestTime.h"
#include "XShot.h"
#include "dialog/DlgMouseState.h"
#include "shell/NobleProfiles.h"

namespace startup_run
{
namespace fs = std::filesystem;
inline const fs::path kStage = fs::path(GAME_BINARY_DIR) / "stage";

struct RunResult
{
    int exitCode = -1;
    std::string output;  // stdout and stderr
    bool timedOut = false;
};

// A fresh folder under the build folder.
inline fs::path FreshFolder(const std::string& name)
{
    const fs::path p = fs::path(GAME_BINARY_DIR) / "startup_runs" / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// A copy of the staged installation folder without the named files.
inline fs::path StageCopyWithout(const std::string& name, const std::vector<std::string>& missing)
{
    const fs::path p = FreshFolder(name);
    fs::copy(kStage, p, fs::copy_options::recursive);
    for (const std::string& m : missing)
        fs::remove(p / m);
    return p;
}

inline std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).string());
    return names;
}

class GameProcess
{
public:
    // Starts the game of the installation folder in that folder, with the
    // user folder and extra environment ("NAME=value").
    // `program` is what runs: the game, or the launcher beside it (then
    // FollowLaunchedGame).
    GameProcess(const fs::path& install, const fs::path& user, const std::vector<std::string>& env,
                const std::vector<std::string>& args = {}, const char* program = "./game")
    {
        m_OutFile = user.string() + ".out";
        // Emptied before the child starts: a wait for output must not find the
        // text of an earlier run before the child has opened the file afresh.
        std::ofstream(m_OutFile, std::ios::trunc).close();
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // The game ends with the test program, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (chdir(install.c_str()) != 0)
                _exit(127);
            setenv("GAME_USER_DIR", user.c_str(), 1);
            setenv("GAME_INSTALL_DIR", install.c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            // Every run draws the same game: the farms' fields lie where the references show them.
            setenv("GAME_RANDOM_SEED", "4646", 1);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            FILE* out = std::freopen(m_OutFile.c_str(), "w", stdout);
            (void)out;
            dup2(1, 2);
            std::vector<char*> argv{const_cast<char*>(program)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program, argv.data());
            _exit(127);
        }
    }
    ~GameProcess()
    {
        if (m_Pid > 0 && !m_bDone)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    // Waits for the end of the process, at most the given seconds (scaled by
    // GAME_TEST_TIME_SCALE); a process still running then is killed, so no
    // test leaves a game behind or waits on it again.
    RunResult Wait(double seconds)
    {
        RunResult r;
        if (!test_time::WaitUntil([&] { return !Running(); }, seconds))
        {
            r.timedOut = true;
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
            m_bDone = true;
        }
        r.exitCode = m_ExitCode;
        r.output = Output();
        return r;
    }
    // What the process has written so far.
    std::string Output() const
    {
        std::ifstream in(m_OutFile);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Waits until the output holds the text (false when the process ended or
    // the scaled limit passed first).
    bool WaitForOutput(const std::string& text, double seconds)
    {
        return test_time::WaitUntil([&] { return Output().find(text) != std::string::npos || !Running(); },
                                    seconds) &&
               Output().find(text) != std::string::npos;
    }
    // Sends a signal to the running process.
    void Signal(int sig)
    {
        if (!m_bDone)
            kill(m_Pid, sig);
    }
    pid_t Pid() const { return m_Pid; }
    // For a program that starts the game and ends at once (the launcher; the
    // test process made itself a child subreaper before it started, so the
    // game it leaves behind becomes the test's child): waits for the program
    // to end and follows the game from then on. The program's exit code, or
    // -1 when it did not end or no game came up within 10 s.
    int FollowLaunchedGame()
    {
        const RunResult launcher = Wait(10);
        pid_t game = 0;
        if (launcher.timedOut || !test_time::WaitUntil([&] { return (game = ChildGame()) > 0; }, 10))
            return -1;
        m_Pid = game;
        m_bDone = false;
        m_ExitCode = -1;
        return launcher.exitCode;
    }
    // False once the process has ended (its exit code then kept for Wait).
    bool Running()
    {
        int status = 0;
        if (m_bDone || waitpid(m_Pid, &status, WNOHANG) != m_Pid)
            return !m_bDone;
        m_bDone = true;
        m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

private:
    // A child of this process named "game" (from /proc/<pid>/stat:
    // "pid (name) state parent ..."), 0 when there is none.
    static pid_t ChildGame()
    {
        for (const auto& e : fs::directory_iterator("/proc"))
        {
            std::ifstream in(e.path() / "stat");
            std::string stat;
            if (!std::getline(in, stat))
                continue;
            const size_t open = stat.find(" ("), close = stat.rfind(") ");
            if (open == std::string::npos || close == std::string::npos ||
                stat.substr(open + 2, close - open - 2) != "game")
                continue;
            std::istringstream rest(stat.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            if (rest >> state >> parent && parent == getpid())
                return pid_t(std::stol(stat.substr(0, open)));
        }
        return 0;
    }

    pid_t m_Pid = -1;
    bool m_bDone = false;
    int m_ExitCode = -1;  // 128 + the signal for a process a signal ended
    std::string m_OutFile;
};


// Makes a press (press() gives it) once the test's last press is longer ago
// than a double click may take, and counts it as the last when press()
// returns: the dialogs take a press that soon after another for its double
// click, wherever it lands, and a test that finds the next screen at once
// would press again within that time.
inline std::chrono::steady_clock::time_point& LastPress()
{
    static std::chrono::steady_clock::time_point s_LastPress{};
    return s_LastPress;
}
template <class Press>
auto PressAfterDoubleClick(Press press)
{
    std::this_thread::sleep_until(LastPress() + std::chrono::milliseconds(DlgMouseState::kDoubleClickMs + 100));
    const auto result = press();
    LastPress() = std::chrono::steady_clock::now();
    return result;
}

// Runs a shell command; one that clicks (xdotool's click) keeps its press
// apart from the last (PressAfterDoubleClick).
inline int RunShell(const std::string& command)
{
    auto run = [&] { return std::system(command.c_str()); };
    const bool bClicks = command.find("xdotool") != std::string::npos && command.find(" click ") != std::string::npos;
    const int status = bClicks ? PressAfterDoubleClick(run) : run();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A display of the test's own (windows of other screen tests must not cover
// the game's window in a shot) with xdotool and imagemagick at hand; what is
// missing, empty when nothing is.
inline std::string OpenScreen(gl_screen::Display& display)
{
    return gl_screen::OpenInputDisplay(display, "1024x768x24");
}

// What a shot takes of the display: the game window's client area (800 x 600
// at (32, 32)), or the whole screen (the game in full screen); either scaled
// to 200 x 150.
enum class ShotArea
{
    ClientArea,
    WholeScreen
};

// A shot of the display, taken in the test's process.
inline bool GrabScreen(gl_screen::Image* shot, ShotArea area = ShotArea::ClientArea)
{
    gl_screen::Image whole;
    const bool bShot = area == ShotArea::ClientArea ? x_shot::ShootRoot(32, 32, 800, 600, &whole)
                                                    : x_shot::ShootRoot(0, 0, 0, 0, &whole);
    if (bShot)
        *shot = x_shot::ScaleArea(whole, 200, 150);
    return bShot;
}

inline bool GrabClientArea(gl_screen::Image* shot) { return GrabScreen(shot, ShotArea::ClientArea); }

// What a failed wait leaves to look at: the whole display at full size and
// its window tree, beside the build's shots ("<name>.fail.png", ".fail.txt"),
// and of a game still running its display, its state and (with gdb at hand)
// the stacks of its threads, so that a stall under load shows where it waits.
inline void DumpDisplay(const std::string& name, pid_t gamePid = -1)
{
    const std::string base = (fs::path(GAME_BINARY_DIR) / "startup_runs" / name).string() + ".fail";
    RunShell("import -window root png:" + base + ".png 2>/dev/null; (echo \"test's DISPLAY=$DISPLAY\"; xwininfo -root -tree;"
             " echo; echo 'X servers:'; ss -xlp 2>/dev/null | grep X11-unix; ls -l /tmp/.X*-lock) > " +
             base + ".txt 2>&1");
    if (gamePid <= 0 || kill(gamePid, 0) != 0)
        return;
    const std::string proc = "/proc/" + std::to_string(gamePid);
    RunShell("(echo; echo \"game's environment:\"; tr '\\0' '\\n' < " + proc + "/environ | grep -E '^(DISPLAY|GAME_)';"
             " grep -E '^(State|Threads|VmRSS)' " + proc + "/status;"
             " for t in " + proc + "/task/*; do echo \"$t $(cat $t/comm) $(cut -d' ' -f3 $t/stat) $(cat $t/wchan)\"; done;"
             " echo 'X server the game speaks to:'; for peer in $(ss -xp 2>/dev/null | grep 'pid=" + std::to_string(gamePid) +
             ",' | awk '{print $8}'); do ss -xp 2>/dev/null | awk -v p=$peer '$6==p' | grep Xvfb; done;"
             " command -v gdb >/dev/null && timeout 60 gdb -p " + std::to_string(gamePid) +
             " -batch -ex 'thread apply all bt 30' 2>&1 | grep -E '^(Thread|#)') >> " + base + ".txt 2>&1");
}

// How a screen is waited for: the seconds at most (scaled by
// GAME_TEST_TIME_SCALE), the share of pixels that may differ from the
// reference (one in `divisor`: 50 for a still screen, fewer for a moving one),
// and what the shots take.
// Two shots a moment apart show a screen at rest: the knights on the map
// keep moving a few pixels in their idle poses, nothing else changes.
inline bool HoldsStill(const gl_screen::Image& shot, const gl_screen::Image& last)
{
    const int off = gl_screen::DifferingPixels(shot, last);
    return off >= 0 && off <= shot.width * shot.height / 500;
}

struct ScreenWait
{
    double seconds = 60;
    int divisor = 50;
    ShotArea area = ShotArea::ClientArea;
};

// Waits until the screen looks like the reference image of that name. While
// the references are renewed (GAME_UPDATE_FIXTURES=1), until the screen has
// come to rest for two seconds (HoldsStill), or for a moving screen (divisor
// below 50) two seconds. False when the game ended or the time passed first.
inline bool WaitForScreen(GameProcess& game, const std::string& name, gl_screen::Image* shot, ScreenWait wait = {})
{
    gl_screen::Image reference, last;
    const bool bUpdate = gl_screen::UpdatingFixtures();
    const bool bHaveReference = gl_screen::ReadBmp(std::string(GAME_FIXTURES_DIR) + "/" + name, &reference);
    if (bUpdate && wait.divisor < 50)
    {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return GrabScreen(shot, wait.area);
    }
    int still = 0;
    bool bEnded = false;
    const bool bSeen = test_time::WaitUntil(
        [&] {
            // A game that has ended shows nothing more: the wait ends at once.
            if ((bEnded = !game.Running()))
                return true;
            if (!GrabScreen(shot, wait.area))
                return false;
            if (bUpdate)
            {
                still = HoldsStill(*shot, last) ? still + 1 : 0;
                last = *shot;
                return still >= 4;
            }
            const int off = bHaveReference ? gl_screen::DifferingPixels(*shot, reference) : -1;
            return off >= 0 && off <= shot->width * shot->height / wait.divisor;
        },
        wait.seconds, std::chrono::milliseconds(bUpdate ? 500 : 100));
    if (!bSeen || bEnded)
        DumpDisplay(name, bEnded ? -1 : game.Pid());
    return bSeen && !bEnded;
}

// Waits until the client area has changed from `before` (more than one pixel
// in `divisor`, fifty unless told) and then holds still over three shots: the
// next screen is up after a click. False when the game ended or the time
// passed first.
inline bool WaitForNewScreen(GameProcess& game, const gl_screen::Image& before, gl_screen::Image* shot,
                             double seconds = 30, ShotArea area = ShotArea::ClientArea, int divisor = 50)
{
    gl_screen::Image last;
    int still = 0;
    bool bEnded = false;
    const bool bSeen = test_time::WaitUntil(
        [&] {
            if ((bEnded = !game.Running()))
                return true;
            if (!GrabScreen(shot, area))
                return false;
            const int changed = gl_screen::DifferingPixels(*shot, before);
            still = HoldsStill(*shot, last) ? still + 1 : 0;
            last = *shot;
            return changed > shot->width * shot->height / divisor && still >= 2;
        },
        seconds, std::chrono::milliseconds(150));
    return bSeen && !bEnded;
}

// A part of the client area (design points) at a quarter of its size, shot
// with imagemagick into the build's shots under the name.
inline bool GrabDesignArea(int left, int top, int width, int height, const std::string& name, gl_screen::Image* shot)
{
    const std::string bmp =
        (fs::path(GAME_BINARY_DIR) / "startup_runs" / (name + "_" + std::to_string(getpid()) + ".bmp")).string();
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(32 + left) +
                             "+" + std::to_string(32 + top);
    return RunShell("import -window root -crop " + crop + " png:- | convert png:- +repage -scale 25% bmp3:" + bmp +
                    " 2>/dev/null") == 0 &&
           gl_screen::ReadBmp(bmp, shot);
}

// Waits until grab() gives a shot that differs from `before` in more than
// the share 1 / `divisor` of its pixels (bChanged) or in at most one in fifty
// (!bChanged).
template <class Grab>
bool WaitForAreaChange(Grab grab, const gl_screen::Image& before, bool bChanged, int divisor, gl_screen::Image* shot)
{
    return test_time::WaitUntil(
        [&] {
            if (!grab(shot))
                return false;
            const int off = gl_screen::DifferingPixels(*shot, before);
            const int all = shot->width * shot->height;
            return bChanged ? off > all / divisor : off >= 0 && off <= all / 50;
        },
        30, std::chrono::milliseconds(100));
}

// A copy of the staged installation whose "kingdom.gs" binds F11 (key down)
// to the script function: the test's key for a panel whose button the
// interface does not have yet.
inline fs::path StageCopyWithF11(const std::string& name, const std::string& function)
{
    const fs::path install = StageCopyWithout(name, {});
    std::ofstream script(install / "kingdom.gs", std::ios::app);
    script << "\n; the test's key for " << function << " (F11, key down)\n122 2 3 { " << function
           << " -1 } Dlg_AddHotkey pop\n";
    EXPECT_TRUE(script.good());
    return install;
}

// Moves the mouse to a design point of the client area (the window's client
// area is at (32, 32) on the display) and clicks there with real input events.
inline bool ClickAt(int x, int y)
{
    return RunShell("xdotool mousemove " + std::to_string(32 + x) + " " + std::to_string(32 + y) +
                    " sleep 0.2 click 1") == 0;
}

// A noble profile ("Aldric") in the user folder, as the noble editor writes
// it: without a noble New Game opens the noble editor instead of the setup.
inline bool WriteNobleProfile(const fs::path& user)
{
    cNobleInfo noble;
    noble.SetName(u"Aldric");
    const std::vector<uint8_t> bytes = noble.Serialize();
    fs::create_directories(user / "Nobles" / "Aldric");
    std::ofstream out(user / "Nobles" / "Aldric.nif", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good();
}

// A design point of the windowed game's client area (at (32, 32) on the
// display) as an xdotool mouse move and a short pause; a full-screen test maps
// the point onto its screen instead.
inline std::string MoveTo(int x, int y)
{
    return "xdotool mousemove " + std::to_string(32 + x) + " " + std::to_string(32 + y) + " sleep 0.3 ";
}
using PointToMove = std::string (*)(int x, int y);

// The way from the main menu into Vael and back, in design points: New Game
// opens the setup on the campaign panel, whose scenario list holds the row
// "Vael"; Go starts it. Esc in the game opens the disk panel, whose main-menu
// button returns to the setup, whose Back returns to the main menu.
struct DesignPoint
{
    int x, y;
};
constexpr DesignPoint kNewGameButton{600, 300}, kVaelRow{600, 250}, kGoButton{682, 574}, kSetupBack{682, 532};
// The disk panel's buttons: save, and back to the main menu.
constexpr DesignPoint kDiskPanelSave{400, 195}, kDiskPanelExitMenu{400, 295};
// The main menu's Load Game and the Load button of the setup's saved-game
// panel, whose list selects its first row.
constexpr DesignPoint kLoadGameButton{600, 355}, kLoadButton{527, 438};

inline bool ClickDesignPoint(PointToMove at, DesignPoint p) { return RunShell(at(p.x, p.y) + "click 1") == 0; }

// Starts Vael from the main menu with real input: New Game, the setup screen,
// the "Vael" row, Go, then the kingdom map (each screen compared with its
// reference picture); the shots take `area`.
// mapReference: the map's first screen, for a game whose content changes what
// its farms grow there.
inline bool StartVaelFromMenu(GameProcess& game, gl_screen::Image* shot, PointToMove at = MoveTo,
                              ShotArea area = ShotArea::ClientArea,
                              const std::string& mapReference = "startup_kingdom_map.bmp")
{
    if (!ClickDesignPoint(at, kNewGameButton) || !WaitForScreen(game, "startup_player_setup.bmp", shot, {60, 50, area}))
        return false;
    gl_screen::ExpectLikeReference(*shot, "startup_player_setup.bmp");
    if (!ClickDesignPoint(at, kVaelRow) || !WaitForScreen(game, "startup_player_setup_vael.bmp", shot, {60, 50, area}))
        return false;
    gl_screen::ExpectLikeReference(*shot, "startup_player_setup_vael.bmp");
    return ClickDesignPoint(at, kGoButton) && WaitForScreen(game, mapReference, shot, {120, 50, area});
}

// Esc opens the disk panel over the map (the screen changes and holds still),
// whose main-menu button leaves the game for the setup screen, and its Back
// for the main menu, which is then up ("startup_main_menu_after_game.bmp")
// with the mouse on Quit.
inline bool LeaveGameForMenu(GameProcess& game, gl_screen::Image* shot, PointToMove at = MoveTo,
                             ShotArea area = ShotArea::ClientArea)
{
    gl_screen::Image map;
    if (RunShell(at(kSetupBack.x, kSetupBack.y)) != 0 || !GrabScreen(&map, area) ||
        RunShell("xdotool key Escape") != 0 || !WaitForNewScreen(game, map, shot, 60, area))
        return false;
    if (!ClickDesignPoint(at, kDiskPanelExitMenu) || RunShell(at(kSetupBack.x, kSetupBack.y)) != 0 ||
        !WaitForScreen(game, "startup_setup_after_game.bmp", shot, {60, 50, area}))
        return false;
    gl_screen::ExpectLikeReference(*shot, "startup_setup_after_game.bmp");
    if (!ClickDesignPoint(at, kSetupBack) || RunShell(at(600, 520)) != 0)
        return false;
    return WaitForScreen(game, "startup_main_menu_after_game.bmp", shot, {60, 50, area});
}

// The main menu up, then New Game, the row "Vael" and Go: the kingdom map.
// The user folder needs a noble profile (WriteNobleProfile).
inline void EnterVaelFromMenu(GameProcess& game, gl_screen::Image* shot,
                              const std::string& mapReference = "startup_kingdom_map.bmp")
{
    ASSERT_TRUE(WaitForScreen(game, "startup_main_menu.bmp", shot)) << game.Wait(0).output;
    ASSERT_TRUE(StartVaelFromMenu(game, shot, MoveTo, ShotArea::ClientArea, mapReference)) << game.Wait(0).output;
}

// Out of the kingdom map through the setup to the main menu, whose Quit ends
// the game with exit code 0.
inline void QuitFromKingdomMap(GameProcess& game)
{
    gl_screen::Image shot;
    ASSERT_TRUE(LeaveGameForMenu(game, &shot));
    ASSERT_EQ(RunShell("xdotool click 1"), 0);
    const RunResult r = game.Wait(60);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Waits until the file exists with a write time other than `before` and its
// size holds still for half a second: the save has been written.
inline bool WaitForSave(const fs::path& file, fs::file_time_type before, double seconds)
{
    std::error_code ec;
    uintmax_t lastSize = 0;
    int still = 0;
    return test_time::WaitUntil(
        [&] {
            if (!fs::exists(file, ec) || fs::last_write_time(file, ec) == before)
                return false;
            const uintmax_t size = fs::file_size(file, ec);
            still = size > 0 && size == lastSize ? still + 1 : 0;
            lastSize = size;
            return still >= 5;
        },
        seconds, std::chrono::milliseconds(100));
}

inline fs::file_time_type WriteTime(const fs::path& file)
{
    std::error_code ec;
    return fs::exists(file, ec) ? fs::last_write_time(file, ec) : fs::file_time_type::min();
}

// The whole client area at full size, kept beside the build's runs for a look
// at the step ("startup_runs/<name>.bmp").
inline void KeepShot(const std::string& name)
{
    gl_screen::Image whole;
    if (x_shot::ShootRoot(32, 32, 800, 600, &whole))
    {
        const fs::path dir = fs::path(GAME_BINARY_DIR) / "startup_runs";
        std::error_code ec;
        fs::create_directories(dir, ec);
        gl_screen::WriteBmp((dir / (name + ".bmp")).string(), whole);
    }
}
}  // namespace startup_run
