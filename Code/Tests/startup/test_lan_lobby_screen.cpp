// Two games meet on the local network as two players would: each staged game
// runs in a window on a virtual display of its own with a user folder of its
// own, both on the loopback (free ports, announcements to 127.255.255.255).
// A chooses Multiplayer, the local network and a name, and creates the game
// "Feud" on "Vael" for three; B's title room lists it as one of three, B
// joins, both staging rooms list both players, B's Ready enables A's Go, and
// Go takes both on from the staging room. When A's game is gone, B is back in
// its title room and the game leaves its list. Screens are compared with
// their reference pictures (GAME_UPDATE_FIXTURES=1 writes them anew).
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "GlScreen.h"
#include "LanLobbyRun.h"
#include "StartupRun.h"
#include "TestTime.h"

namespace
{
using namespace startup_run;
using namespace startup_run::lan_lobby;

TEST(LanLobbyScreen, AHostedGameIsFoundJoinedReadiedAndGoneFromTheList)
{
    // One installation for both, its network settings the loopback's.
    TwoLanGames games("lan");
    if (!games.missing.empty())
        GTEST_SKIP() << games.missing;
    ASSERT_TRUE(games.Start());
    const LanPlayer &a = games.a, &b = games.b;
    GameProcess &gameA = *games.gameA, &gameB = *games.gameB;

    // A hosts "Feud"; B's title room lists it, B joins and gets ready.
    ASSERT_NO_FATAL_FAILURE(LanEnterTitleRoom(gameA, a, "Alda", "lan_a_name.bmp", "lan_title_room_empty.bmp"));
    ASSERT_NO_FATAL_FAILURE(LanHostFeud(gameA, a, true));
    ASSERT_NO_FATAL_FAILURE(LanEnterTitleRoom(gameB, b, "Hugh", "lan_b_name.bmp", "lan_title_room_feud.bmp"));
    ASSERT_NO_FATAL_FAILURE(LanJoinAndReady(gameA, a, gameB, b));

    // A leaves: both are back in their title rooms, and the game leaves B's list.
    gl_screen::Image shot;
    ASSERT_TRUE(LanClick(a, kLeaveButton));
    ASSERT_TRUE(LanScreen(gameA, a, "lan_title_room_empty.bmp", &shot)) << gameA.Wait(0).output;
    ASSERT_TRUE(LanListShows(b, "lan_list_empty.bmp", 12)) << "Feud off B's list";
    ASSERT_TRUE(LanScreen(gameB, b, "lan_title_room_empty.bmp", &shot)) << gameB.Wait(0).output;

    // Once more, and A's Go takes both on from the staging room.
    ASSERT_NO_FATAL_FAILURE(LanHostFeud(gameA, a, false));
    ASSERT_NO_FATAL_FAILURE(LanJoinAndReady(gameA, a, gameB, b));
    gl_screen::Image stagingA, stagingB;
    b.Use();
    ASSERT_TRUE(GrabClientArea(&stagingB));
    a.Use();
    ASSERT_TRUE(GrabClientArea(&stagingA));
    ASSERT_TRUE(LanClick(a, kReadyGoButton));
    for (const auto& [p, staging] : {std::pair{&a, &stagingA}, std::pair{&b, &stagingB}})
    {
        p->Use();
        ASSERT_TRUE(test_time::WaitUntil(
            [&] {
                return GrabClientArea(&shot) &&
                       gl_screen::DifferingPixels(shot, *staging) > shot.width * shot.height / 50;
            },
            60, std::chrono::milliseconds(200)))
            << (p == &a ? "A" : "B") << " left the staging room";
    }
}
}  // namespace
