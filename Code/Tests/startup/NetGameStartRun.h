// The way of two players' games from a staging room both are ready in to a
// running "Vael": A's Go takes both to the player setup, B takes house A and A
// house C from their shields on the map, each steps its heraldry on to the
// next colour, both screens then list both players alike, and A's Go loads
// the kingdom map on both, each seeing the land from its own house. The steps
// serve every front end whose staging room leads there (the local network's,
// the online one's).
#pragma once

#include <string>
#include <thread>

#include "LanLobbyRun.h"
#include "StartupRun.h"
#include "XShot.h"

namespace startup_run::net_game_start
{
using lan_lobby::LanArea;
using lan_lobby::LanPlayer;

// The player setup screen: the players' rows, the shields of houses A and C
// on the map (at the start points of Vael's preview: Ashford's castle in the
// north-west, Corwick's city in the east), the heraldry's next colour and the
// host's Go.
constexpr LanArea kSetupRows{40, 60, 304, 284}, kSetupShields{296, 68, 32, 72};
constexpr DesignPoint kHouseAMarker{488, 199}, kHouseCMarker{658, 311}, kNextColour{740, 504}, kSetupGo{335, 570};

// The whole client area of the player's game at full size, kept under the name.
inline void KeepShotOf(const LanPlayer& p, const std::string& name)
{
    p.Use();
    KeepShot(name);
}

// Waits until the player's screen has changed from `before` and holds still.
inline bool NewScreenOf(GameProcess& game, const LanPlayer& p, const gl_screen::Image& before, gl_screen::Image* shot,
                        double seconds = 60)
{
    p.Use();
    return WaitForNewScreen(game, before, shot, seconds);
}

inline bool ShotOf(const LanPlayer& p, gl_screen::Image* shot)
{
    p.Use();
    return GrabClientArea(shot);
}

// The share of near-black pixels in the map's view left of the resource panel
// (a view from far above the land shows black).
inline double DarkShareOfView(const LanPlayer& p)
{
    p.Use();
    gl_screen::Image view;
    if (!x_shot::ShootRoot(32, 32, 640, 530, &view) || view.rgb.empty())
        return 1.0;
    size_t dark = 0;
    for (size_t i = 0; i + 2 < view.rgb.size(); i += 3)
        dark += view.rgb[i] < 16 && view.rgb[i + 1] < 16 && view.rgb[i + 2] < 16 ? 1 : 0;
    return double(dark) / double(view.rgb.size() / 3);
}

// From the staging room (B ready, A's Go enabled) to "Vael" on both; the
// steps' shots are kept under `name` ("<name>_setup_a", "<name>_map_b", ...).
inline void SetUpAndStartVael(GameProcess& gameA, const LanPlayer& a, GameProcess& gameB, const LanPlayer& b,
                              const std::string& name)
{
    gl_screen::Image stagingA, stagingB, shot;
    ASSERT_TRUE(ShotOf(b, &stagingB));
    ASSERT_TRUE(ShotOf(a, &stagingA));
    ASSERT_TRUE(lan_lobby::LanClick(a, lan_lobby::kReadyGoButton));
    ASSERT_TRUE(NewScreenOf(gameA, a, stagingA, &shot)) << "A's player setup\n" << gameA.Wait(0).output;
    KeepShotOf(a, name + "_setup_a");
    ASSERT_TRUE(NewScreenOf(gameB, b, stagingB, &shot)) << "B's player setup\n" << gameB.Wait(0).output;

    // B takes house A and A house C; each steps on to the next colour.
    gl_screen::Image rowsA, rowsB;
    ASSERT_TRUE(lan_lobby::LanGrabArea(a, kSetupShields, name + "_shields_a", &rowsA));
    ASSERT_TRUE(lan_lobby::LanClick(b, kHouseAMarker));
    ASSERT_TRUE(lan_lobby::LanClick(a, kHouseCMarker));
    ASSERT_TRUE(lan_lobby::LanClick(b, kNextColour));
    const bool bSeen = lan_lobby::LanAreaChanges(a, kSetupShields, name + "_shields_a", rowsA, true, &shot);
    KeepShotOf(a, name + "_setup_a");
    KeepShotOf(b, name + "_setup_b");
    ASSERT_TRUE(bSeen) << "B's choice on A's screen";
    ASSERT_TRUE(lan_lobby::LanClick(a, kNextColour));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(lan_lobby::LanGrabArea(a, kSetupRows, name + "_rows_a", &rowsA));
    ASSERT_TRUE(lan_lobby::LanGrabArea(b, kSetupRows, name + "_rows_b", &rowsB));
    EXPECT_LE(gl_screen::DifferingPixels(rowsA, rowsB), rowsA.width * rowsA.height / 50) << "the rows of both";
    KeepShotOf(a, name + "_setup_a");
    KeepShotOf(b, name + "_setup_b");

    // A's Go: both load "Vael" and each sees the land from close over it.
    gl_screen::Image setupA, setupB;
    ASSERT_TRUE(ShotOf(a, &setupA));
    ASSERT_TRUE(ShotOf(b, &setupB));
    ASSERT_TRUE(lan_lobby::LanClick(a, kSetupGo));
    ASSERT_TRUE(NewScreenOf(gameA, a, setupA, &shot, 120)) << "A's kingdom map\n" << gameA.Wait(0).output;
    ASSERT_TRUE(NewScreenOf(gameB, b, setupB, &shot, 120)) << "B's kingdom map\n" << gameB.Wait(0).output;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    KeepShotOf(a, name + "_map_a");
    KeepShotOf(b, name + "_map_b");
    EXPECT_LT(DarkShareOfView(a), 0.7) << "A's view of the map";
    EXPECT_LT(DarkShareOfView(b), 0.7) << "B's view of the map";
}
}  // namespace startup_run::net_game_start
