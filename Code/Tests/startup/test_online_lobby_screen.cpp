// Two games meet online as two players would, against a Prosody server of the
// test's own on loopback: each staged game runs in a window on a virtual
// display of its own with a user folder of its own. A creates an account, B
// logs in with the account stored in its user folder; both reach the conquest
// room's title room, see each other among its players and each other's chat
// line; A asks B to become a friend, B accepts and each friends list shows
// the other online ("ON:"), and B's message to its friend reaches A's chat;
// A creates a game, B's title room lists it with its ping, B joins the
// staging room and gets ready; A's Go takes both to the player setup, each
// takes a house, and A's Go loads "Vael" on both. Screens and parts of them
// are compared with their reference pictures (GAME_UPDATE_FIXTURES=1 writes
// them anew).
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "GlScreen.h"
#include "LanLobbyRun.h"
#include "NetGameStartRun.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "XShot.h"
#include "core/TextUtil.h"
#include "net/GamespyProfile.h"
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
constexpr DesignPoint kOnlineLoginButton{305, 365}, kOnlineChatEntry{400, 528}, kOnlineSecondPlayerRow{540, 355},
    kOnlineFriendRequestYes{325, 358}, kOnlineFirstFriendRow{657, 338}, kOnlineMessageEntry{400, 268},
    kOnlineMessageSend{305, 328};
// The key of the installation's stored passwords (its "OnlineSettings.txt").
constexpr const char16_t* kOnlineProfileKey = u"Qv7#Lm2pXe9!Tr4k";

// A part of the client area in design points, shot at full size.
struct DesignArea
{
    int x, y, w, h;
};
constexpr DesignArea kOnlinePlayersArea{500, 330, 100, 60}, kOnlineFriendsArea{605, 330, 105, 60},
    kOnlineChatArea{270, 462, 260, 50}, kOnlineFirstGameArea{60, 100, 280, 24};

// One game and its display: every input and shot goes to that display.
using OnlinePlayer = lan_lobby::LanPlayer;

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

// Waits until a part of the screen looks like its reference at full size (at
// most one pixel in 200 differs); while the references are renewed, takes it
// once it has settled.
bool OnlineArea(GameProcess& game, const OnlinePlayer& p, DesignArea a, const std::string& name)
{
    p.Use();
    gl_screen::Image reference, shot;
    const bool bHaveReference = gl_screen::ReadBmp(std::string(GAME_FIXTURES_DIR) + "/" + name, &reference);
    if (gl_screen::UpdatingFixtures())
        std::this_thread::sleep_for(std::chrono::seconds(5));
    const bool bSeen = test_time::WaitUntil(
        [&] {
            if (!game.Running() || !x_shot::ShootRoot(32 + a.x, 32 + a.y, a.w, a.h, &shot))
                return false;
            if (gl_screen::UpdatingFixtures())
                return true;
            const int off = bHaveReference ? gl_screen::DifferingPixels(shot, reference) : -1;
            return off >= 0 && off <= a.w * a.h / 200;
        },
        45, std::chrono::milliseconds(100));
    if (!bSeen)
        DumpDisplay(name, game.Running() ? game.Pid() : -1);
    gl_screen::ExpectLikeReference(shot, name, 200);
    return bSeen;
}

// A chat line typed into the title room's entry box and sent with Enter.
bool OnlineSay(const OnlinePlayer& p, const std::string& line)
{
    return OnlineClick(p, kOnlineChatEntry) && OnlineType(p, line) && RunShell("xdotool key Return") == 0;
}

// An account of the service made before the games start (B's, which B's user
// folder stores), or the conquest room made on the server by its first
// member's join and leave.
bool MakeOnServer(const cProsodyServer& server, const std::string& nick, bool bMakeRoom)
{
    platform::online::XmppSettings s;
    s.m_iPort = server.Port();
    s.m_bRequireTLS = false;
    platform::online::cXmppConnection maker(s);
    if (!maker.Start(nick, "oakleaf", true))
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
    if (!bMakeRoom)
        return true;
    maker.JoinRoom("group675", "maker", {});
    if (!Until(XmppEvent::ROOM_JOINED))
        return false;
    maker.LeaveRoom();
    return Until(XmppEvent::ROOM_LEFT);
}

// From the main menu through a new account (empty `stored`) or the stored
// account of the user folder (its login screen's reference `stored`) and the
// room choice into the conquest room's title room, which then looks like the
// reference `room`.
void OnlineEnterTitleRoom(GameProcess& game, const OnlinePlayer& p, const std::string& name, const std::string& stored,
                          const std::string& room)
{
    gl_screen::Image shot;
    ASSERT_TRUE(OnlineScreen(game, p, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(OnlineClick(p, kOnlineMultiplayerButton));
    ASSERT_TRUE(OnlineScreen(game, p, "lan_multiplayer_start.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(OnlineClick(p, kOnlineStartButton));
    if (!stored.empty())
    {
        ASSERT_TRUE(OnlineScreen(game, p, stored, &shot)) << game.Wait(0).output;
        ASSERT_TRUE(OnlineClick(p, kOnlineLoginButton));
    }
    else
    {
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
    }
    ASSERT_TRUE(OnlineScreen(game, p, "online_room_choice.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(OnlineClick(p, kOnlineFirstRoomRow));
    ASSERT_TRUE(OnlineClick(p, kOnlineRoomJoin));
    ASSERT_TRUE(OnlineScreen(game, p, room, &shot)) << game.Wait(0).output;
}
}  // namespace

TEST(OnlineLobbyScreen, TwoPlayersMeetBecomeFriendsAndOneJoinsTheOthersGame)
{
    cProsodyServer server;
    if (!server.Available())
        GTEST_SKIP() << "no Prosody server could be started";
    ASSERT_TRUE(MakeOnServer(server, "maker", true));
    ASSERT_TRUE(MakeOnServer(server, "Hugh", false));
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
        settings << "ProfileKey\t" << U16ToUtf8(kOnlineProfileKey) << "\r\nServerHost\tlocalhost\r\nServerPort\t"
                 << server.Port() << "\r\nRequireTLS\t0\r\n";
        std::ofstream script(install / "start.gs", std::ios::app);
        script << "\n" << net_test::FreePort(false) << " SetNetworkGamePort\n";
        ASSERT_TRUE(script.good() && settings.good());
    }
    const fs::path userA = FreshFolder("user_online_a"), userB = FreshFolder("user_online_b");
    ASSERT_TRUE(WriteNobleProfile(userA));
    ASSERT_TRUE(WriteNobleProfile(userB));
    {
        // B's account, its password kept.
        GamespyProfile hugh;
        hugh.m_szName = u"Hugh";
        hugh.m_szEmail = u"hugh@example.org";
        hugh.m_szPassword = u"oakleaf";
        hugh.m_bSavePassword = true;
        const std::vector<uint8_t> bytes = EncodeProfileFile({hugh}, kOnlineProfileKey);
        std::ofstream file(userB / "gamespyinfo.dat", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(file.good());
    }
    GameProcess gameA(install, userA, {"GAME_D3D=gl", "DISPLAY=" + a.display}, {"/inawindow"});
    GameProcess gameB(install, userB, {"GAME_D3D=gl", "DISPLAY=" + b.display}, {"/inawindow"});

    ASSERT_NO_FATAL_FAILURE(OnlineEnterTitleRoom(gameA, a, "Alda", "", "online_title_room_empty.bmp"));
    ASSERT_NO_FATAL_FAILURE(
        OnlineEnterTitleRoom(gameB, b, "Hugh", "online_login_stored.bmp", "online_title_room_empty.bmp"));

    // Each sees the other among the room's players, and both chat lines.
    ASSERT_TRUE(OnlineArea(gameA, a, kOnlinePlayersArea, "online_players_alda_hugh.bmp")) << gameA.Wait(0).output;
    ASSERT_TRUE(OnlineArea(gameB, b, kOnlinePlayersArea, "online_players_alda_hugh.bmp")) << gameB.Wait(0).output;
    ASSERT_TRUE(OnlineSay(a, "Hail, Hugh"));
    ASSERT_TRUE(OnlineArea(gameB, b, kOnlineChatArea, "online_chat_alda.bmp"));
    ASSERT_TRUE(OnlineSay(b, "Well met"));
    ASSERT_TRUE(OnlineArea(gameA, a, kOnlineChatArea, "online_chat_alda_hugh.bmp"));
    ASSERT_TRUE(OnlineArea(gameB, b, kOnlineChatArea, "online_chat_alda_hugh.bmp"));

    // A asks Hugh from the players' menu; B accepts; each friend shows online.
    a.Use();
    ASSERT_EQ(RunShell(MoveTo(kOnlineSecondPlayerRow.x, kOnlineSecondPlayerRow.y) + "click 3"), 0);
    ASSERT_TRUE(OnlineClick(a, {kOnlineSecondPlayerRow.x + 20, kOnlineSecondPlayerRow.y + 6}));
    gl_screen::Image shot;
    ASSERT_TRUE(OnlineScreen(gameB, b, "online_friend_request.bmp", &shot)) << gameB.Wait(0).output;
    ASSERT_TRUE(OnlineClick(b, kOnlineFriendRequestYes));
    ASSERT_TRUE(OnlineArea(gameB, b, kOnlineFriendsArea, "online_friends_on_alda.bmp")) << gameB.Wait(0).output;
    ASSERT_TRUE(OnlineArea(gameA, a, kOnlineFriendsArea, "online_friends_on_hugh.bmp")) << gameA.Wait(0).output;

    // B writes to its friend from the friends' menu (its second entry); A's chat shows it.
    b.Use();
    ASSERT_EQ(RunShell(MoveTo(kOnlineFirstFriendRow.x, kOnlineFirstFriendRow.y) + "click 3"), 0);
    ASSERT_TRUE(OnlineClick(b, {kOnlineFirstFriendRow.x + 20, kOnlineFirstFriendRow.y + 22}));
    ASSERT_TRUE(OnlineClick(b, kOnlineMessageEntry));
    ASSERT_TRUE(OnlineType(b, "Ride with me"));
    ASSERT_TRUE(OnlineClick(b, kOnlineMessageSend));
    ASSERT_TRUE(OnlineArea(gameA, a, kOnlineChatArea, "online_chat_private.bmp")) << gameA.Wait(0).output;

    // A hosts "Vael"; B's list shows it with the ping it measured (its
    // name and password columns against their reference: the ping varies).
    ASSERT_TRUE(OnlineClick(a, kOnlineCreateButton));
    ASSERT_TRUE(OnlineScreen(gameA, a, "online_game_options.bmp", &shot)) << gameA.Wait(0).output;
    ASSERT_TRUE(OnlineClick(a, kOnlineGameNameBox));
    ASSERT_TRUE(OnlineType(a, "Vael"));
    ASSERT_TRUE(OnlineClick(a, kOnlineCreateButton));
    ASSERT_TRUE(OnlineScreen(gameA, a, "online_staging_host_alone.bmp", &shot)) << gameA.Wait(0).output;
    ASSERT_TRUE(gameB.WaitForOutput(" PING | Alda | ", 30)) << gameB.Wait(0).output;
    ASSERT_TRUE(OnlineArea(gameB, b, kOnlineFirstGameArea, "online_game_row_vael.bmp")) << gameB.Wait(0).output;
    ASSERT_TRUE(OnlineScreen(gameB, b, "online_title_room_vael.bmp", &shot)) << gameB.Wait(0).output;

    // B joins it and gets ready: A's Go is enabled.
    gl_screen::Image goDisabled;
    ASSERT_TRUE(lan_lobby::LanGrabArea(a, lan_lobby::kGoArea, "online_a_go", &goDisabled));
    ASSERT_TRUE(OnlineClick(b, kOnlineFirstGameRow));
    ASSERT_TRUE(OnlineClick(b, kOnlineJoinButton));
    ASSERT_TRUE(OnlineScreen(gameB, b, "online_staging_joined.bmp", &shot)) << gameB.Wait(0).output;
    ASSERT_TRUE(OnlineClick(b, lan_lobby::kReadyGoButton));
    ASSERT_TRUE(lan_lobby::LanAreaChanges(a, lan_lobby::kGoArea, "online_a_go", goDisabled, true, &shot))
        << "A's Go enabled\n" << gameA.Wait(0).output;

    // The player setup and "Vael" on both.
    ASSERT_NO_FATAL_FAILURE(net_game_start::SetUpAndStartVael(gameA, a, gameB, b, "online_game"));
}
