// A player starts the staged game through the launcher with an online account
// on its command line, as a game browser would: "/nickname", "/profile_pw",
// "/group" and "/hostgame". Against a Prosody server of the test's own on
// loopback, the game logs in, joins the conquest room and opens the game
// options without the main menu in between; the password is not left in the
// game's command line for the process list to show.
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <fstream>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "net/NetLoopback.h"
#include "platform/ProsodyServer.h"
#include "platform/online/XmppConnection.h"

namespace
{
using namespace startup_run;
using platform::online::XmppEvent;

// The account the player made earlier: registered, then logged out.
bool RegisterAccount(const cProsodyServer& server, const std::string& nick, const std::string& password)
{
    platform::online::XmppSettings s;
    s.m_iPort = server.Port();
    s.m_bRequireTLS = false;
    platform::online::cXmppConnection account(s);
    if (!account.Start(nick, password, true))
        return false;
    return test_time::WaitUntil(
        [&] {
            account.Process(5);
            for (const XmppEvent& e : account.TakeEvents())
                if (e.m_eKind == XmppEvent::CONNECTED)
                    return true;
            return false;
        },
        10, std::chrono::milliseconds(1));
}

// The program's arguments as the process list reads them.
std::string ProcessCommandLine(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : text)
        c = c ? c : ' ';
    return text;
}
}  // namespace

TEST(ArcadeStartScreen, TheLauncherWithAnAccountOnItsCommandLineLogsInAndOpensTheGameOptions)
{
    cProsodyServer server;
    if (!server.Available())
        GTEST_SKIP() << "no Prosody server could be started";
    ASSERT_TRUE(RegisterAccount(server, "Alda", "oakleaf"));
    gl_screen::Display display;
    if (const std::string missing = OpenScreen(display); !missing.empty())
        GTEST_SKIP() << missing;

    const fs::path install = StageCopyWithout("install_arcade", {});
    {
        std::ofstream settings(install / "OnlineSettings.txt");
        settings << "ServerHost\tlocalhost\r\nServerPort\t" << server.Port() << "\r\nRequireTLS\t0\r\n";
        std::ofstream script(install / "start.gs", std::ios::app);
        script << "\n" << net_test::FreePort(false) << " SetNetworkGamePort\n";
        ASSERT_TRUE(script.good() && settings.good());
    }
    const fs::path user = FreshFolder("user_arcade");
    ASSERT_TRUE(WriteNobleProfile(user));
    // The game the launcher leaves behind becomes this process's child.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    GameProcess game(install, user, {"GAME_D3D=gl", "DISPLAY=" + std::string(std::getenv("DISPLAY"))},
                     {"/inawindow", "/nickname", "\"Alda\"", "/profile_pw", "\"oakleaf\"", "/group", "675",
                      "/hostgame"},
                     "./Drask3");
    ASSERT_EQ(game.FollowLaunchedGame(), 0) << game.Output();

    gl_screen::Image shot;
    ASSERT_TRUE(WaitForScreen(game, "online_game_options.bmp", &shot, {120, 50})) << game.Wait(0).output;
    gl_screen::ExpectLikeReference(shot, "online_game_options.bmp");
    const std::string arguments = ProcessCommandLine(game.Pid());
    EXPECT_NE(arguments.find("/nickname \"Alda\""), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("/profile_pw"), std::string::npos) << arguments;
    EXPECT_EQ(arguments.find("oakleaf"), std::string::npos) << arguments;
    EXPECT_EQ(game.Output().find("oakleaf"), std::string::npos);
    // Nor in a log of the run.
    for (const auto& e : fs::recursive_directory_iterator(user))
        if (e.is_regular_file())
        {
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text.find("oakleaf"), std::string::npos) << e.path();
        }
}
