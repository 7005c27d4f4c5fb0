// Two staged games on the local network, each in a window on a virtual
// display of its own: the inputs and shots of one player's game, and the way
// from the main menu through the title room to a hosted game "Feud" on "Vael"
// that the other joins and gets ready in (the staging room's Go enabled).
// Screens are compared with their reference pictures.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "net/NetLoopback.h"

namespace startup_run::lan_lobby
{
// A copy of the staged installation for both games, its network settings the
// loopback's (free ports, announcements to 127.255.255.255); empty when its
// first script could not be extended.
inline fs::path LanInstall(const std::string& name)
{
    const fs::path install = StageCopyWithout(name, {});
    std::ofstream script(install / "start.gs", std::ios::app);
    script << "\n" << net_test::FreePort(false) << " SetNetworkGamePort " << net_test::FreePort(true)
           << " SetNetworkDiscoveryPort \"127.255.255.255\" SetNetworkDiscoveryAddress\n";
    return script.good() ? install : fs::path();
}


// Design points of the screens.
constexpr DesignPoint kMultiplayerButton{180, 440}, kLanButton{600, 330}, kNameOk{305, 350}, kCreateButton{160, 510},
    kGameNameBox{390, 112}, kFirstGameRow{200, 110}, kJoinButton{620, 420}, kReadyGoButton{160, 510}, kLeaveButton{640, 510};

// The screens' parts that tell the state: the title room's list of games, the
// staging room's list of players and its Ready/Go button.
struct LanArea
{
    int left, top, width, height;
};
constexpr LanArea kGameList{60, 100, 420, 60}, kPlayerList{60, 100, 420, 60}, kGoArea{60, 490, 200, 40};

// One game and its display: every input and shot goes to that display.
struct LanPlayer
{
    std::string display;
    void Use() const { setenv("DISPLAY", display.c_str(), 1); }
};

// Two players' games as the scenes start them: a display each (`missing`
// names what the displays lack, and the scene is then skipped), one
// installation for both (LanInstall), a user folder each with a noble
// profile; Start then starts both games in their windows.
struct TwoLanGames
{
    gl_screen::Display displayA, displayB;
    std::string missing;
    LanPlayer a, b;
    fs::path install, userA, userB;
    std::unique_ptr<GameProcess> gameA, gameB;

    explicit TwoLanGames(const std::string& name)
    {
        if (!(missing = OpenScreen(displayA)).empty())
            return;
        a.display = std::getenv("DISPLAY");
        if (!(missing = OpenScreen(displayB)).empty())
            return;
        b.display = std::getenv("DISPLAY");
        install = LanInstall("install_" + name);
        userA = FreshFolder("user_" + name + "_a");
        userB = FreshFolder("user_" + name + "_b");
    }
    // False when a user folder has no noble profile or the installation is missing.
    bool Start()
    {
        if (install.empty() || !WriteNobleProfile(userA) || !WriteNobleProfile(userB))
            return false;
        gameA = std::make_unique<GameProcess>(install, userA, std::vector<std::string>{"GAME_D3D=gl", "DISPLAY=" + a.display},
                                              std::vector<std::string>{"/inawindow"});
        gameB = std::make_unique<GameProcess>(install, userB, std::vector<std::string>{"GAME_D3D=gl", "DISPLAY=" + b.display},
                                              std::vector<std::string>{"/inawindow"});
        return true;
    }
};

inline bool LanClick(const LanPlayer& p, DesignPoint at)
{
    p.Use();
    return ClickDesignPoint(MoveTo, at);
}

inline bool LanType(const LanPlayer& p, const std::string& text)
{
    p.Use();
    return RunShell("xdotool type --delay 40 '" + text + "'") == 0;
}

inline bool LanScreen(GameProcess& game, const LanPlayer& p, const std::string& name, gl_screen::Image* shot)
{
    p.Use();
    if (!WaitForScreen(game, name, shot, {90, 50}))
        return false;
    gl_screen::ExpectLikeReference(*shot, name);
    return true;
}

// Waits until the part of the screen changes from `before` (or, bChanged
// false, comes back to look like it).
inline bool LanAreaChanges(const LanPlayer& p, LanArea a, const std::string& name, const gl_screen::Image& before, bool bChanged,
                 gl_screen::Image* shot)
{
    p.Use();
    return WaitForAreaChange(
        [&](gl_screen::Image* s) { return GrabDesignArea(a.left, a.top, a.width, a.height, name, s); }, before,
        bChanged, 100, shot);
}

inline bool LanGrabArea(const LanPlayer& p, LanArea a, const std::string& name, gl_screen::Image* shot)
{
    p.Use();
    return GrabDesignArea(a.left, a.top, a.width, a.height, name, shot);
}

// Waits until the title room's list of games looks like its reference part
// ("lan_list_empty.bmp", "lan_list_feud.bmp"): a row is too small a part of
// the whole screen to tell by it. While the references are renewed, the list
// is shot once it has had the time to settle (the announcements come every 3
// seconds and a silent game goes after 10).
inline bool LanListShows(const LanPlayer& p, const std::string& name, double settleSeconds)
{
    p.Use();
    const std::string path = std::string(GAME_FIXTURES_DIR) + "/" + name;
    gl_screen::Image shot, reference;
    if (gl_screen::UpdatingFixtures())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(int(settleSeconds * 1000)));
        return LanGrabArea(p, kGameList, "lan_list", &shot) && gl_screen::WriteBmp(path, shot);
    }
    if (!gl_screen::ReadBmp(path, &reference))
        return false;
    const bool bSeen = test_time::WaitUntil(
        [&] {
            if (!LanGrabArea(p, kGameList, "lan_list", &shot))
                return false;
            const int off = gl_screen::DifferingPixels(shot, reference);
            return off >= 0 && off <= shot.width * shot.height / 300;
        },
        60, std::chrono::milliseconds(200));
    if (!bSeen)
        DumpDisplay(name);
    return bSeen;
}

// From the main menu through the name dialog into the title room, which then
// looks like the reference `room`.
inline void LanEnterTitleRoom(GameProcess& game, const LanPlayer& p, const std::string& name, const std::string& nameShot,
                    const std::string& room)
{
    gl_screen::Image shot;
    ASSERT_TRUE(LanScreen(game, p, "startup_main_menu.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(LanClick(p, kMultiplayerButton));
    ASSERT_TRUE(LanScreen(game, p, "lan_multiplayer_start.bmp", &shot)) << game.Wait(0).output;
    ASSERT_TRUE(LanClick(p, kLanButton));
    ASSERT_TRUE(LanScreen(game, p, nameShot, &shot)) << game.Wait(0).output;
    ASSERT_TRUE(LanType(p, name));
    ASSERT_TRUE(LanClick(p, kNameOk));
    ASSERT_TRUE(LanScreen(game, p, room, &shot)) << game.Wait(0).output;
}

// A creates "Feud" from its title room: the options open on "Vael" for three
// (and, after the first time, with the name given last).
inline void LanHostFeud(GameProcess& game, const LanPlayer& a, bool bFirst)
{
    gl_screen::Image shot;
    ASSERT_TRUE(LanClick(a, kCreateButton));
    ASSERT_TRUE(LanScreen(game, a, bFirst ? "lan_game_options.bmp" : "lan_game_options_again.bmp", &shot))
        << game.Wait(0).output;
    if (bFirst)
    {
        ASSERT_TRUE(LanClick(a, kGameNameBox));
        ASSERT_TRUE(LanType(a, "Feud"));
    }
    ASSERT_TRUE(LanClick(a, kCreateButton));
    ASSERT_TRUE(LanScreen(game, a, "lan_staging_host_alone.bmp", &shot)) << game.Wait(0).output;
}

// B joins the listed game and gets ready; A's list shows B, and A's Go is enabled.
inline void LanJoinAndReady(GameProcess& gameA, const LanPlayer& a, GameProcess& gameB, const LanPlayer& b)
{
    gl_screen::Image shot, hostAlone, goDisabled;
    ASSERT_TRUE(LanListShows(b, "lan_list_feud.bmp", 5)) << "Feud, 1 of 3, in B's list";
    ASSERT_TRUE(LanScreen(gameB, b, "lan_title_room_feud.bmp", &shot)) << gameB.Wait(0).output;
    ASSERT_TRUE(LanClick(b, kFirstGameRow));
    ASSERT_TRUE(LanScreen(gameB, b, "lan_title_room_feud_selected.bmp", &shot));
    ASSERT_TRUE(LanGrabArea(a, kPlayerList, "lan_a_players", &hostAlone));
    ASSERT_TRUE(LanClick(b, kJoinButton));
    ASSERT_TRUE(LanScreen(gameB, b, "lan_staging_joined.bmp", &shot)) << gameB.Wait(0).output;
    ASSERT_TRUE(LanAreaChanges(a, kPlayerList, "lan_a_players", hostAlone, true, &shot)) << "Hugh in A's list";
    ASSERT_TRUE(LanScreen(gameA, a, "lan_staging_host_two.bmp", &shot));
    ASSERT_TRUE(LanGrabArea(a, kGoArea, "lan_a_go", &goDisabled));
    ASSERT_TRUE(LanClick(b, kReadyGoButton));
    ASSERT_TRUE(LanAreaChanges(a, kGoArea, "lan_a_go", goDisabled, true, &shot)) << "A's Go enabled";
    ASSERT_TRUE(LanScreen(gameA, a, "lan_staging_host_ready.bmp", &shot));
    ASSERT_TRUE(LanScreen(gameB, b, "lan_staging_client_ready.bmp", &shot));
}
}  // namespace startup_run::lan_lobby
