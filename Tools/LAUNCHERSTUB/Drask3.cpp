// Drask3: starts the game program with the launcher's own arguments and ends
// at once. It shares nothing with the game; the two are bound only by the
// command line.
//
// The arguments go to "game" exactly as the launcher received them, one for
// one (quotes and blanks inside an argument stay as they are); no shell ever
// reads them. "game" is started by the absolute path of the launcher's own
// folder, never from the current folder or PATH, so that a folder the player
// happens to be in cannot put another program in its place. The game gets the
// launcher's environment,
// current folder and standard streams, no other open file, and every signal
// at its default with none blocked, whatever the launcher inherited.
//
// The launcher neither waits for the game nor looks at whether it started:
// it ends with 0 and prints nothing, also when the game cannot be found.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace
{
constexpr const char* kGameName = "game";

// The folder the running launcher was started from ("" when unknown).
std::string OwnFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

bool IsProgram(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

// The game beside the launcher, by its absolute path ("" when there is none).
std::string FindGame()
{
    const std::string own = OwnFolder();
    if (own.empty() || own[0] != '/' || !IsProgram(own + '/' + kGameName))
        return {};
    return own + '/' + kGameName;
}
}  // namespace

int main(int argc, char** argv)
{
    const std::string game = FindGame();
    if (game.empty())
        return 0;

    std::vector<char*> args;
    args.push_back(const_cast<char*>(kGameName));
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);

    // The game starts with default signal handling and an empty mask, not
    // with what the launcher happened to inherit.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Only the standard streams are handed on.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);

    pid_t pid = 0;
    posix_spawn(&pid, game.c_str(), &files, &attr, args.data(), environ);

    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return 0;
}
