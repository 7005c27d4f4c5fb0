// Single instance: a lock file held for the run. The first instance holds an
// exclusive lock and keeps its process id in the file; a later one finds the
// lock taken and asks the holder (SIGUSR1) to bring its window to the front,
// which the holder does at its next PeekMessage.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <SDL.h>

#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "platform/win/WinInternal.h"

namespace platform::win {

namespace {
std::atomic<bool> g_raiseRequested{false};
int g_lockFd = -1;

void OnRaiseSignal(int) { g_raiseRequested.store(true); }
}  // namespace

bool AcquireInstanceLock(const std::string& path)
{
    if (g_lockFd >= 0)
        return true;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;  // no lock file can be made: nothing to guard against
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_lockFd = fd;
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::write(fd, pid.data(), pid.size());
    struct sigaction sa {};
    sa.sa_handler = OnRaiseSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGUSR1, &sa, nullptr);
    return true;
}

void ReleaseInstanceLock()
{
    if (g_lockFd < 0)
        return;
    ::flock(g_lockFd, LOCK_UN);
    ::close(g_lockFd);
    g_lockFd = -1;
}

bool RaiseLockHolder(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    char buffer[32] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    const long pid = std::strtol(buffer, nullptr, 10);
    if (pid <= 0 || pid == ::getpid())
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGUSR1) == 0;
}

void ServeRaiseRequest()
{
    if (!g_raiseRequested.exchange(false))
        return;
    WinState& s = State();
    const HWND target = s.active ? s.active : s.focus;
    if (Window* w = FindWindowRecord(target); w && w->sdl)
        SDL_RaiseWindow(w->sdl);
}

}  // namespace platform::win
