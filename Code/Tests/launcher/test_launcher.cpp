// The launcher as a user meets it: Drask3 copied into a folder of its own with
// a stand-in "game" beside it (a script that writes down how it was started
// and then idles), started with arguments, waited for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace launcher
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kLauncher = fs::path(GAME_BINARY_DIR) / "stage" / "Drask3";

// A stand-in game: each start appends its process ID, its arguments (each
// between < and >) and its ignored-signal mask to started.txt in the folder
// it was run from, then idles for `idle` seconds.
void WriteGame(const fs::path& path, const fs::path& log, int idle)
{
    std::ofstream out(path);
    out << "#!/bin/sh\n"
        << "{ printf 'pid %s\\n' $$; for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done;"
        << " grep SigIgn /proc/$$/status; echo end; } >> '" << log.string() << "'\n"
        << "sleep " << idle << "\n";
    out.close();
    fs::permissions(path, fs::perms::owner_all);
}

struct Launch
{
    int exitCode = -1;
    double seconds = 0;
    std::string output;  // what the launcher printed on stdout and stderr
};

// Starts the launcher in `dir` (its current folder) with `args` and waits for it.
Launch RunLauncher(const fs::path& launcher, const fs::path& dir, const std::vector<std::string>& args)
{
    const fs::path out = dir / "launcher_output.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
    std::vector<char*> argv{const_cast<char*>(launcher.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Launch l;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, launcher.c_str(), &files, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        l.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    l.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&files);
    std::ifstream in(out);
    l.output.assign(std::istreambuf_iterator<char>(in), {});
    return l;
}

// One start of the stand-in game as it wrote it down.
struct Start
{
    std::string pid;
    std::vector<std::string> args;
    std::string ignored;
};

// The starts written to `log`, waiting up to 10 s for `count` of them.
std::vector<Start> StartsIn(const fs::path& log, size_t count)
{
    std::vector<Start> starts;
    for (const auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;)
    {
        starts.clear();
        std::ifstream in(log);
        std::string line;
        Start s;
        while (std::getline(in, line))
            if (line.rfind("pid ", 0) == 0)
                s = Start{line.substr(4), {}, {}};
            else if (line.size() >= 2 && line.front() == '<' && line.back() == '>')
                s.args.push_back(line.substr(1, line.size() - 2));
            else if (line.rfind("SigIgn:", 0) == 0)
                s.ignored = line.substr(7);
            else if (line == "end")
                starts.push_back(s);
        if (starts.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return starts;
}

class Launcher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kLauncher)) << kLauncher;
        m_Dir = fs::temp_directory_path() / ("launcher_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir / "install");
        fs::create_directories(m_Dir / "cwd");
        fs::copy_file(kLauncher, m_Dir / "install" / "Drask3");
        fs::permissions(m_Dir / "install" / "Drask3", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    fs::path Installed() const { return m_Dir / "install" / "Drask3"; }
    fs::path Log() const { return m_Dir / "started.txt"; }

    fs::path m_Dir;
};

// The arguments reach the game one for one, quotes, blanks and empty ones
// included; none at all gives none.
TEST_F(Launcher, PassesItsArgumentsOnUnchanged)
{
    WriteGame(m_Dir / "install" / "game", Log(), 0);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"/inawindow"},
        {"/nickname", "Alda", "/group", "674", "/hostgame"},
        {"/profile_pw", "\"se cret\"", "", "it's", "$HOME", "a;b|c", "*"},
    };
    size_t count = 0;
    for (const auto& args : cases)
    {
        const Launch l = RunLauncher(Installed(), m_Dir / "cwd", args);
        EXPECT_EQ(l.exitCode, 0);
        const std::vector<Start> starts = StartsIn(Log(), ++count);
        ASSERT_EQ(starts.size(), count);
        EXPECT_EQ(starts.back().args, args);
    }
}

// It ends at once with 0 while the game runs on, and two launches start two
// games.
TEST_F(Launcher, EndsAtOnceAndEachLaunchStartsAGame)
{
    WriteGame(m_Dir / "install" / "game", Log(), 5);
    const Launch first = RunLauncher(Installed(), m_Dir / "cwd", {"/inawindow"});
    const Launch second = RunLauncher(Installed(), m_Dir / "cwd", {"/inawindow"});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_LT(first.seconds, 3.0) << "the launcher waited for the game";
    EXPECT_LT(second.seconds, 3.0) << "the launcher waited for the game";
    const std::vector<Start> starts = StartsIn(Log(), 2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[0].pid, starts[1].pid);
}

// Without a game it still ends with 0 and shows nothing.
TEST_F(Launcher, WithoutAGameEndsWithZeroAndSaysNothing)
{
    const Launch l = RunLauncher(Installed(), m_Dir / "cwd", {"/inawindow"});
    EXPECT_EQ(l.exitCode, 0);
    EXPECT_EQ(l.output, "");
    EXPECT_FALSE(fs::exists(Log()));
}

// Only the game beside the launcher is started: one in the current folder
// never stands in for it.
TEST_F(Launcher, StartsOnlyTheGameBesideIt)
{
    const fs::path besideLog = m_Dir / "beside.txt", cwdLog = m_Dir / "cwd.txt";
    WriteGame(m_Dir / "install" / "game", besideLog, 0);
    WriteGame(m_Dir / "cwd" / "game", cwdLog, 0);
    EXPECT_EQ(RunLauncher(Installed(), m_Dir / "cwd", {"one"}).exitCode, 0);
    EXPECT_EQ(StartsIn(besideLog, 1).size(), 1u);
    fs::remove(m_Dir / "install" / "game");
    const Launch l = RunLauncher(Installed(), m_Dir / "cwd", {"two"});
    EXPECT_EQ(l.exitCode, 0);
    EXPECT_EQ(l.output, "");
    // A game started would have written its log by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(fs::exists(cwdLog)) << "the current folder's game was started";
}

// A signal the launcher was started ignoring is not ignored by the game.
TEST_F(Launcher, TheGameStartsWithDefaultSignalHandling)
{
    WriteGame(m_Dir / "install" / "game", Log(), 0);
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR1, &ignore, &before);
    const Launch l = RunLauncher(Installed(), m_Dir / "cwd", {});
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(l.exitCode, 0);
    const std::vector<Start> starts = StartsIn(Log(), 1);
    ASSERT_EQ(starts.size(), 1u);
    const unsigned long long ignored = std::stoull(starts[0].ignored, nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGUSR1 - 1)), 0u) << "SigIgn:" << starts[0].ignored;
}
}  // namespace launcher
