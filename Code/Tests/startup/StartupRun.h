// The staged game as a test starts it: a fresh folder under the build folder,
// a copy of the installation folder, a listing of a folder, a shell command,
// and the game run as its own process with a user folder of its own.
#pragma once

#include <signal.h>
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
    GameProcess(const fs::path& install, const fs::path& user, const std::vector<std::string>& env,
                const std::vector<std::string>& args = {})
    {
        m_OutFile = user.string() + ".out";
        m_Pid = fork();
        if (m_Pid == 0)
        {
            if (chdir(install.c_str()) != 0)
                _exit(127);
            setenv("GAME_USER_DIR", user.c_str(), 1);
            setenv("GAME_INSTALL_DIR", install.c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            FILE* out = std::freopen(m_OutFile.c_str(), "w", stdout);
            (void)out;
            dup2(1, 2);
            std::vector<char*> argv{const_cast<char*>("./game")};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv("./game", argv.data());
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
    // Waits at most the given time for the end of the process.
    RunResult Wait(int seconds)
    {
        RunResult r;
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!m_bDone)
        {
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            {
                m_bDone = true;
                r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > end)
            {
                r.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream in(m_OutFile);
        std::stringstream ss;
        ss << in.rdbuf();
        r.output = ss.str();
        return r;
    }
    bool Running() { return !m_bDone && waitpid(m_Pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_Pid = -1;
    bool m_bDone = false;
    std::string m_OutFile;
};


inline int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A display of the test's own (windows of other screen tests must not cover
// the game's window in a shot) with xdotool and imagemagick at hand; what is
// missing, empty when nothing is.
inline std::string OpenScreen(gl_screen::Display& display)
{
    return gl_screen::OpenInputDisplay(display, "1024x768x24");
}

// The game window's client area (800 x 600 at (32, 32) on the display), scaled
// to 200 x 150.
inline bool GrabClientArea(gl_screen::Image* shot)
{
    const std::string bmp = (fs::path(GAME_BINARY_DIR) / "startup_runs" / "shot.bmp").string();
    const std::string grab =
        "import -window root -crop 800x600+32+32 png:- | convert png:- +repage -scale 200x150 bmp3:" + bmp;
    return RunShell(grab + " 2>/dev/null") == 0 && gl_screen::ReadBmp(bmp, shot);
}

// Waits until the client area looks like the reference image of that name
// (at most one pixel in fifty differing); while the references are renewed,
// until it has not changed for two seconds. False after the time.
inline bool WaitForScreen(GameProcess& game, const std::string& name, int seconds, gl_screen::Image* shot)
{
    gl_screen::Image reference, last;
    const bool bUpdate = gl_screen::UpdatingFixtures();
    const bool bHaveReference = gl_screen::ReadBmp(std::string(GAME_FIXTURES_DIR) + "/" + name, &reference);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int still = 0;
    while (std::chrono::steady_clock::now() < end && game.Running())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(bUpdate ? 500 : 100));
        if (!GrabClientArea(shot))
            continue;
        if (bUpdate)
        {
            still = gl_screen::DifferingPixels(*shot, last) == 0 ? still + 1 : 0;
            last = *shot;
            if (still >= 4)
                return true;
            continue;
        }
        const int off = bHaveReference ? gl_screen::DifferingPixels(*shot, reference) : -1;
        if (off >= 0 && off <= shot->width * shot->height / 50)
            return true;
    }
    return false;
}
}  // namespace startup_run
