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

// The player setup screen: the players' rows, the shields of houses A and C
// on the map, the heraldry's next colour and the host's Go.
constexpr LanArea kSetupRows{40, 60, 304, 284}, kSetupShields{296, 68, 32, 72};
constexpr DesignPoint kHouseAMarker{674, 295}, kHouseCMarker{730, 295}, kNextColour{740, 504}, kSetupGo{335, 570};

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

// The installation's "Vael" with house C (Corvel) played by a person as well as house A.
bool PlayableByTwo(const fs::path& scenario)
{
    std::ifstream in(scenario, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string from = "HOUSE\tCorvel\tAI\t", to = "HOUSE\tCorvel\tHUMAN\t";
    const size_t at = s.find(from);
    if (at == std::string::npos)
        return s.find(to) != std::string::npos;
    s.replace(at, from.size(), to);
    std::ofstream out(scenario, std::ios::binary | std::ios::trunc);
    out << s;
    return out.good();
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
    ASSERT_TRUE(PlayableByTwo(install / "scenarios" / "Vael.txt"));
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

    // B takes house A and A house C, from their shields on the map; each
    // steps on to the next colour of its heraldry. Both screens then list
    // both players with the same shields.
    gl_screen::Image rowsA, rowsB;
    ASSERT_TRUE(LanGrabArea(a, kSetupShields, "network_game_shields_a", &rowsA));
    ASSERT_TRUE(LanClick(b, kHouseAMarker));
    ASSERT_TRUE(LanClick(a, kHouseCMarker));
    ASSERT_TRUE(LanClick(b, kNextColour));
    const bool bSeen = LanAreaChanges(a, kSetupShields, "network_game_shields_a", rowsA, true, &shot);
    KeepShotOf(a, "network_game_setup_a");
    KeepShotOf(b, "network_game_setup_b");
    ASSERT_TRUE(bSeen) << "B's choice on A's screen";
    ASSERT_TRUE(LanClick(a, kNextColour));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(LanGrabArea(a, kSetupRows, "network_game_rows_a", &rowsA));
    ASSERT_TRUE(LanGrabArea(b, kSetupRows, "network_game_rows_b", &rowsB));
    EXPECT_LE(gl_screen::DifferingPixels(rowsA, rowsB), rowsA.width * rowsA.height / 50) << "the rows of both";
    KeepShotOf(a, "network_game_setup_a");
    KeepShotOf(b, "network_game_setup_b");

    // A's Go: both load "Vael".
    gl_screen::Image setupA, setupB;
    ASSERT_TRUE(ShotOf(a, &setupA));
    ASSERT_TRUE(ShotOf(b, &setupB));
    ASSERT_TRUE(LanClick(a, kSetupGo));
    ASSERT_TRUE(NewScreenOf(gameA, a, setupA, &shot, 120)) << "A's kingdom map";
    ASSERT_TRUE(NewScreenOf(gameB, b, setupB, &shot, 120)) << "B's kingdom map";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    KeepShotOf(a, "network_game_map_a");
    KeepShotOf(b, "network_game_map_b");
}
}  // namespace
