// Two games meet online as two players would, against a Prosody server of the
// test's own on loopback: each staged game runs in a window on a virtual
// display of its own with a user folder of its own. A and B each create an
// account, pick the conquest room and reach its title room; A creates a game,
// B's title room lists it, B joins and reaches the staging room. Screens are
// compared with their reference pictures (GAME_UPDATE_FIXTURES=1 writes them
// anew).
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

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

constexpr DesignPoint kOnlineMultiplayerButton{180, 440}, kOnlineStartButton{600, 385}, kOnlineNewAccountButton{495, 365},
    kOnlineAccountOk{305, 455}, kOnlineFirstRoomRow{300, 158}, kOnlineRoomJoin{280, 470}, kOnlineCreateButton{160, 510},
    kOnlineGameNameBox{390, 112}, kOnlineFirstGameRow{200, 110}, kOnlineJoinButton{620, 420};
constexpr DesignPoint kOnlineAccountFields[] = {{475, 172}, {475, 210}, {475, 248}, {475, 286}, {475, 324}};

struct OnlinePlayer
{
    std::string display;
    void Use() const { setenv("DISPLAY", display.c_str(), 1); }
};

bool OnlineClick(const OnlinePlayer& p, DesignPoint at)
{
    p.Use();
    return ClickDesignPoint(MoveTo, at);
}

bool OnlineType(const OnlinePlayer& p, const std::string& text)
{
    p.Use();
    return RunShell("xdotool type --delay 40 '" + text + "'") == 0;
}

bool OnlineScreen(GameProcess& game, const OnlinePlayer& p, const std::string& name, gl_screen::Image* shot)
{
    p.Use();
    if (!WaitForScreen(game, name, shot, {90, 50}))
        return false;
    gl_screen::ExpectLikeReference(*shot, name);
    return true;
}

// The conquest room made on the server: a join, then a leave.
bool MakeConquestRoom(const cProsodyServer& server)
{
    platform::online::XmppSettings s;
    s.m_iPort = server.Port();
    s.m_bRequireTLS = false;
    platform::online::cXmppConnection maker(s);
    if (!maker.Start("maker", "oakleaf", true))
        return false;
    auto Until = [&](XmppEvent::eKind kind) {
        return test_time::WaitUntil(
            [&] {
                maker.Process(5);
                for (const XmppEvent& e : maker.TakeEvents())
                    if (e.m_eKind == kind)
                        return true;
                return false;
            },
            10, std::chrono::milliseconds(1));
    };
    if (!Until(XmppEvent::CONNECTED))
        return false;
    maker.JoinRoom("group675", "maker", {});
    if (!Until(XmppEvent::ROOM_JOINED))
        return false;
    maker.LeaveRoom();
    return Until(XmppEvent::ROOM_LEFT);
}

// From the main menu through a new account and the room choice into the
// conquest room's title room, which then looks like the reference `room`.
void OnlineEnterTitleRoom(GameProcess& game, const OnlinePlayer& p, const std::string& name, const std::string& room)
{
    gl_screen::Image shot;
    ASSERT_TRUE(OnlineScreen(game, p, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(OnlineClick(p, kOnlineMultiplayerButton));
    ASSERT_TRUE(OnlineScreen(game, p, "lan_multiplayer_start.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(OnlineClick(p, kOnlineStartButton));
    ASSERT_TRUE(OnlineScreen(game, p, "online_login.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(OnlineClick(p, kOnlineNewAccountButton));
    ASSERT_TRUE(OnlineScreen(game, p, "online_account.bmp", &shot)) << game.Wait(0).output;
    const std::string fields[] = {name, name + "@example.org", "oakleaf", "oakleaf", "30"};
    for (size_t i = 0; i < std::size(fields); ++i)
    {
        ASSERT_TRUE(OnlineClick(p, kOnlineAccountFields[i]));
        ASSERT_TRUE(OnlineType(p, fields[i]));
    }
    ASSERT_TRUE(OnlineClick(p, kOnlineAccountOk));
    ASSERT_TRUE(OnlineScreen(game, p, "online_room_choice.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(OnlineClick(p, kOnlineFirstRoomRow));
    ASSERT_TRUE(OnlineClick(p, kOnlineRoomJoin));
    ASSERT_TRUE(OnlineScreen(game, p, room, &shot)) << game.Wait(0).output;
}
}  // namespace

TEST(OnlineLobbyScreen, AGameHostedInTheConquestRoomIsListedAndJoined)
{
    cProsodyServer server;
    if (!server.Available())
        GTEST_SKIP() << "no Prosody server could be started";
    ASSERT_TRUE(MakeConquestRoom(server));
    gl_screen::Display displayA, displayB;
    if (const std::string missing = OpenScreen(displayA); !missing.empty())
        GTEST_SKIP() << missing;
    const OnlinePlayer a{std::getenv("DISPLAY")};
    if (const std::string missing = OpenScreen(displayB); !missing.empty())
        GTEST_SKIP() << missing;
    const OnlinePlayer b{std::getenv("DISPLAY")};

    // One installation for both: the service on the loopback, the game port free.
    const fs::path install = StageCopyWithout("install_online", {});
    {
        std::ofstream settings(install / "OnlineSettings.txt");
        settings << "ServerHost\tlocalhost\r\nServerPort\t" << server.Port() << "\r\nRequireTLS\t0\r\n";
        std::ofstream script(install / "start.gs", std::ios::app);
        script << "\n" << net_test::FreePort(false) << " SetNetworkGamePort\n";
        ASSERT_TRUE(script.good() && settings.good());
    }
    const fs::path userA = FreshFolder("user_online_a"), userB = FreshFolder("user_online_b");
    ASSERT_TRUE(WriteNobleProfile(userA));
    ASSERT_TRUE(WriteNobleProfile(userB));
    GameProcess gameA(install, userA, {"GAME_D3D=gl", "DISPLAY=" + a.display}, {"/inawindow"});
    GameProcess gameB(install, userB, {"GAME_D3D=gl", "DISPLAY=" + b.display}, {"/inawindow"});

    ASSERT_NO_FATAL_FAILURE(OnlineEnterTitleRoom(gameA, a, "Alda", "online_title_room_empty.bmp"));
    gl_screen::Image shot;
    ASSERT_TRUE(OnlineClick(a, kOnlineCreateButton));
    ASSERT_TRUE(OnlineScreen(gameA, a, "online_game_options.bmp", &shot)) << gameA.Wait(0).output;
    ASSERT_TRUE(OnlineClick(a, kOnlineGameNameBox));
    ASSERT_TRUE(OnlineType(a, "Vael"));
    ASSERT_TRUE(OnlineClick(a, kOnlineCreateButton));
    ASSERT_TRUE(OnlineScreen(gameA, a, "online_staging_host_alone.bmp", &shot)) << gameA.Wait(0).output;

    // B's title room lists "Vael"; B joins it.
    ASSERT_NO_FATAL_FAILURE(OnlineEnterTitleRoom(gameB, b, "Hugh", "online_title_room_vael.bmp"));
    ASSERT_TRUE(OnlineClick(b, kOnlineFirstGameRow));
    ASSERT_TRUE(OnlineClick(b, kOnlineJoinButton));
    ASSERT_TRUE(OnlineScreen(gameB, b, "online_staging_joined.bmp", &shot)) << gameB.Wait(0).output;
}
