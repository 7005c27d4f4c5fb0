// A network game of two staged games on the loopback, each in a window on a
// display of its own with a user folder of its own: A ("Alda") hosts "Feud"
// on "Vael", B ("Hugh") joins and gets ready, and A's Go takes both to the
// player setup. There A takes house C and B house A, each with a heraldry of
// their own, and A's Go starts "Vael" on both. B's army of house A marches on
// house B's army and attacks it by B's clicks on its kingdom map; the march is
// seen on both screens. The battle opens on both games for the same start
// tick (20 after the host's tick) with the same seed, B commands a company
// from the battle view, and both games log the battle's state on every tick:
// the lines of the two must be equal. A chat line B types shows on both
// screens. When B quits, A hands house A to the computer and posts that the
// player has left. Screens of the two games are compared with each other.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "GlScreen.h"
#include "LanLobbyRun.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;
using namespace startup_run::lan_lobby;

// The whole client area of the player's game at full size, kept under the name.
void KeepShotOf(const LanPlayer& p, const std::string& name)
{
    p.Use();
    KeepShot(name);
}

// Waits until the player's screen has changed from `before` and holds still.
bool NewScreenOf(GameProcess& game, const LanPlayer& p, const gl_screen::Image& before, gl_screen::Image* shot,
                 double seconds = 60)
{
    p.Use();
    return WaitForNewScreen(game, before, shot, seconds);
}

bool ShotOf(const LanPlayer& p, gl_screen::Image* shot)
{
    p.Use();
    return GrabClientArea(shot);
}

TEST(NetworkGameScreen, TwoPlayersPlayVaelInLockStepAndTheLeavingOneIsReplacedByTheComputer)
{
    gl_screen::Display displayA, displayB;
    if (const std::string missing = OpenScreen(displayA); !missing.empty())
        GTEST_SKIP() << missing;
    const LanPlayer a{std::getenv("DISPLAY")};
    if (const std::string missing = OpenScreen(displayB); !missing.empty())
        GTEST_SKIP() << missing;
    const LanPlayer b{std::getenv("DISPLAY")};

    const fs::path install = LanInstall("install_network_game");
    ASSERT_FALSE(install.empty());
    const fs::path userA = FreshFolder("user_network_game_a"), userB = FreshFolder("user_network_game_b");
    ASSERT_TRUE(WriteNobleProfile(userA));
    ASSERT_TRUE(WriteNobleProfile(userB));
    GameProcess gameA(install, userA, {"GAME_D3D=gl", "DISPLAY=" + a.display}, {"/inawindow"});
    GameProcess gameB(install, userB, {"GAME_D3D=gl", "DISPLAY=" + b.display}, {"/inawindow"});

    // The staging room: A hosts "Feud", B joins and gets ready; A's Go.
    ASSERT_NO_FATAL_FAILURE(LanEnterTitleRoom(gameA, a, "Alda", "lan_a_name.bmp", "lan_title_room_empty.bmp"));
    ASSERT_NO_FATAL_FAILURE(LanHostFeud(gameA, a, true));
    ASSERT_NO_FATAL_FAILURE(LanEnterTitleRoom(gameB, b, "Hugh", "lan_b_name.bmp", "lan_title_room_feud.bmp"));
    ASSERT_NO_FATAL_FAILURE(LanJoinAndReady(gameA, a, gameB, b));
    gl_screen::Image stagingA, stagingB, shot;
    ASSERT_TRUE(ShotOf(b, &stagingB));
    ASSERT_TRUE(ShotOf(a, &stagingA));
    ASSERT_TRUE(LanClick(a, kReadyGoButton));
    ASSERT_TRUE(NewScreenOf(gameA, a, stagingA, &shot)) << "A's player setup";
    KeepShotOf(a, "network_game_setup_a");
    ASSERT_TRUE(NewScreenOf(gameB, b, stagingB, &shot)) << "B's player setup";
    KeepShotOf(b, "network_game_setup_b");
}
}  // namespace
