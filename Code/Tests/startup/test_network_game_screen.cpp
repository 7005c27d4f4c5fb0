// A network game of two staged games on the loopback, each in a window on a
// display of its own with a user folder of its own: A ("Alda") hosts "Feud"
// on "Vael", B ("Hugh") joins and gets ready, and A's Go takes both to the
// player setup. There B takes house A and A house C from their shields on the
// map, each steps its heraldry on to the next colour, and both screens list
// both players with the same shields. A's Go starts "Vael" on both: each
// sees the kingdom map from its own house. On B's screen B brings the view
// over house B's army from the overview, clicks house A's army there and
// right-clicks B's: the army marches on both screens and attacks,
// and the battle opens on both machines at the host's tick + 20 with one seed.
// B enters it with a double click and sends a company of its own from the battle
// view; both machines log the battle's state every tick, and every tick both
// logged has the same state. Back on the map, a chat line B types at the
// prompt shows over the map on both screens. When B quits, A hands B's house
// to the computer, says so in its messages and plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "GlScreen.h"
#include "LanLobbyRun.h"
#include "NetGameStartRun.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "XShot.h"

// A namespace of its own: the scenes of one unity batch have constants of these names.
namespace network_game_screen
{
using namespace startup_run;
using namespace startup_run::lan_lobby;

// The player setup screen's rows, shields, colour step and Go, as the shared
// setup-to-game steps know them.
using net_game_start::kHouseAMarker;
using net_game_start::kHouseCMarker;
using net_game_start::kNextColour;
using net_game_start::kSetupGo;
using net_game_start::kSetupRows;
using net_game_start::kSetupShields;

// The kingdom map at its first zoom: the overview's point of the tile house
// B's army stands on at the start (the map's 64 tiles over the overview's 144
// pixels), and where the armies of houses A and B then stand in the view,
// which looks at that tile.
constexpr DesignPoint kOverviewAtArmyB{644 + 28 * 144 / 64, 12 + 20 * 144 / 64}, kArmyAInView{499, 184},
    kArmyBInView{400, 243};
// Where house A's army, B's own, stands in the combat on B's screen once the
// battle has opened (the armies met north of house B's army, by the castle's
// wood): a double click on an own army in a combat opens its battle.
constexpr DesignPoint kCombatInViewB{438, 224};
// The battle screen: the strip's first company panel, and a point of the
// battle field to send it to.
constexpr DesignPoint kFirstCompanyPanel{155, 558}, kBattleFieldPoint{320, 350};
// The buttons at the kingdom screen's bottom left, where the battle screen has its strip.
constexpr LanArea kStrip{0, 535, 250, 65};

// "Battle <id> opened at tick <now>: start tick <start>, seed <seed>" of a
// game's output (the first such line); battle -1 when there is none.
struct BattleOpening
{
    int32_t battle = -1, now = -1, start = -1, seed = -1;
};

BattleOpening OpeningIn(const std::string& output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        BattleOpening o;
        if (std::sscanf(line.c_str(), "Battle %d opened at tick %d: start tick %d, seed %d", &o.battle, &o.now,
                        &o.start, &o.seed) == 4)
            return o;
    }
    return {};
}

// The "Battle <id> tick <tick> state <hash>" lines of the battle in a game's
// output: the hash of each tick.
std::map<int32_t, uint32_t> StateHashesIn(const std::string& output, int32_t battle)
{
    std::map<int32_t, uint32_t> hashes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        int32_t id = -1, tick = -1;
        unsigned hash = 0;
        if (std::sscanf(line.c_str(), "Battle %d tick %d state %x", &id, &tick, &hash) == 3 && id == battle)
            hashes[tick] = uint32_t(hash);
    }
    return hashes;
}

// The ticks both logged, and the first of them whose states differ (-1 when none does).
struct HashComparison
{
    int32_t common = 0, firstDiffering = -1;
};

HashComparison CompareHashes(const std::map<int32_t, uint32_t>& a, const std::map<int32_t, uint32_t>& b)
{
    HashComparison c;
    for (const auto& [tick, hash] : a)
        if (const auto it = b.find(tick); it != b.end())
        {
            ++c.common;
            if (it->second != hash && c.firstDiffering == -1)
                c.firstDiffering = tick;
        }
    return c;
}

bool PressOf(const LanPlayer& p, DesignPoint at, const std::string& what)
{
    p.Use();
    return RunShell(MoveTo(at.x, at.y) + what) == 0;
}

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

// The near-white pixels where the chat lines show over the map (the chat
// area left of the resource panel, at full size).
// The bright pixels of the chat lines' place over the map (the lines are
// drawn in light colours: the name's pale blue, the text in its player's).
int32_t ChatPixelsOf(const LanPlayer& p)
{
    p.Use();
    gl_screen::Image area;
    if (!x_shot::ShootRoot(32 + 243, 32 + 370, 390, 60, &area))
        return -1;
    int32_t bright = 0;
    for (size_t i = 0; i + 2 < area.rgb.size(); i += 3)
        bright += std::max({area.rgb[i], area.rgb[i + 1], area.rgb[i + 2]}) > 220 ? 1 : 0;
    return bright;
}

std::string FileText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using net_game_start::DarkShareOfView;

// The lobby, the setup and the march: the battle opens on both machines, at
// the host's tick + 20, with one seed.
void OpenTheBattle(TwoLanGames& games, BattleOpening& onA, BattleOpening& onB)
{
    ASSERT_TRUE(games.Start());
    const LanPlayer &a = games.a, &b = games.b;
    GameProcess &gameA = *games.gameA, &gameB = *games.gameB;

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
    // Each sees the land from close over it (a view from far above it shows black).
    EXPECT_LT(DarkShareOfView(a), 0.7) << "A's view of the map";
    EXPECT_LT(DarkShareOfView(b), 0.7) << "B's view of the map";

    // B brings the view over house B's army from the overview, clicks house
    // A's army and right-clicks B's: the army marches and attacks. A looks at
    // the same place from its overview.
    ASSERT_TRUE(LanClick(b, kOverviewAtArmyB));
    ASSERT_TRUE(LanClick(a, kOverviewAtArmyB));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(LanClick(b, kArmyAInView));
    KeepShotOf(b, "network_game_before_march_b");
    ASSERT_TRUE(PressOf(b, kArmyBInView, "click 3"));
    b.Use();
    ASSERT_EQ(RunShell(MoveTo(560, 20)), 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    KeepShotOf(a, "network_game_march_a");
    KeepShotOf(b, "network_game_march_b");

    // The battle opens on both machines, at the host's tick + 20, with one seed.
    const bool bOpened = test_time::WaitUntil(
        [&] {
            onA = OpeningIn(gameA.Output());
            onB = OpeningIn(gameB.Output());
            return onA.battle != -1 && onB.battle != -1;
        },
        90, std::chrono::milliseconds(200));
    KeepShotOf(a, "network_game_battle_opened_a");
    KeepShotOf(b, "network_game_battle_opened_b");
    ASSERT_TRUE(bOpened) << "the battle opened on A: " << (onA.battle != -1) << ", on B: " << (onB.battle != -1);
    EXPECT_EQ(onA.start, onA.now + 20) << "the host's start tick";
    EXPECT_EQ(onB.battle, onA.battle);
    EXPECT_EQ(onB.start, onA.start) << "the client's start tick";
    EXPECT_EQ(onB.seed, onA.seed) << "the client's seed";
    EXPECT_LE(onB.now, onB.start) << "the client opened the battle after its start";
}

// The scene starts from the battle's opening.
class NetworkGameScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!games.missing.empty())
            GTEST_SKIP() << games.missing;
        ASSERT_NO_FATAL_FAILURE(OpenTheBattle(games, onA, onB));
    }
    TwoLanGames games{"network_game"};
    BattleOpening onA, onB;
};

// One scene, so that the two games start only once: the battle's states on
// both machines and B's order from the battle view; back on the map, B's chat
// line on both screens; B quits and A hands B's house to the computer.
TEST_F(NetworkGameScreen, BothMachinesPlayTheBattleAlikeChatAndTheLeavingOneIsReplacedByTheComputer)
{
    const LanPlayer &a = games.a, &b = games.b;
    GameProcess &gameA = *games.gameA, &gameB = *games.gameB;
    const fs::path& userA = games.userA;
    gl_screen::Image shot;

    // Both machines log the battle's state each tick from its start tick on;
    // every tick both logged has the same state.
    auto compare = [&](int32_t ticks) {
        HashComparison c;
        test_time::WaitUntil(
            [&] {
                c = CompareHashes(StateHashesIn(gameA.Output(), onA.battle), StateHashesIn(gameB.Output(), onA.battle));
                return c.firstDiffering != -1 || c.common >= ticks;
            },
            90, std::chrono::milliseconds(500));
        return c;
    };
    const HashComparison opening = compare(100);
    EXPECT_EQ(opening.firstDiffering, -1) << "the first tick whose states differ";
    EXPECT_GE(opening.common, 100) << "the ticks both logged";

    // B enters the battle: a double click on its army in the combat opens
    // the battle view, whose strip takes the place of the kingdom's buttons.
    // There the strip's first company is sent to another point of the field.
    gl_screen::Image kingdomStrip;
    ASSERT_TRUE(LanGrabArea(b, kStrip, "network_game_strip_b", &kingdomStrip));
    ASSERT_TRUE(PressOf(b, kCombatInViewB, "click --repeat 2 --delay 80 1"));
    const bool bBattleView = LanAreaChanges(b, kStrip, "network_game_strip_b", kingdomStrip, true, &shot);
    KeepShotOf(b, "network_game_battle_b");
    ASSERT_TRUE(bBattleView) << "B's battle view";
    ASSERT_TRUE(LanClick(b, kFirstCompanyPanel));
    ASSERT_TRUE(PressOf(b, kBattleFieldPoint, "click 3"));
    const int32_t orderedAt = int32_t(StateHashesIn(gameB.Output(), onA.battle).size());
    b.Use();
    ASSERT_EQ(RunShell(MoveTo(560, 20)), 0);

    // The states stay the same on both after B's order.
    const HashComparison hashes = compare(orderedAt + 150);
    KeepShotOf(b, "network_game_battle_ordered_b");
    EXPECT_EQ(hashes.firstDiffering, -1) << "the first tick whose states differ";
    EXPECT_GE(hashes.common, orderedAt + 150) << "the ticks both logged";
    EXPECT_EQ(FileText(userA / "Logs" / "messages.txt").find("refused"), std::string::npos)
        << "the host refused a message of B's";

    // Tab brings B back to the kingdom map.
    gl_screen::Image battleB;
    ASSERT_TRUE(ShotOf(b, &battleB));
    b.Use();
    ASSERT_EQ(RunShell("xdotool key Tab"), 0);
    ASSERT_TRUE(NewScreenOf(gameB, b, battleB, &shot, 60)) << "B's kingdom map again";
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // B's chat line: Enter opens the prompt in a network game, the text and
    // Enter send it; it shows over the map on both screens.
    const int32_t brightA = ChatPixelsOf(a), brightB = ChatPixelsOf(b);
    b.Use();
    ASSERT_EQ(RunShell(MoveTo(400, 200) + "key Return"), 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(LanType(b, "Ride to Brenmoor"));
    ASSERT_EQ(RunShell("xdotool sleep 0.3 key Return"), 0);
    int32_t nowA = 0, nowB = 0;
    EXPECT_TRUE(test_time::WaitUntil(
        [&] {
            nowA = std::max(nowA, ChatPixelsOf(a));
            nowB = std::max(nowB, ChatPixelsOf(b));
            return nowA > brightA + 40 && nowB > brightB + 40;
        },
        30, std::chrono::milliseconds(50)))
        << "the chat line's pixels: A " << brightA << " to " << nowA << ", B " << brightB << " to " << nowB;
    KeepShotOf(a, "network_game_chat_a");
    KeepShotOf(b, "network_game_chat_b");

    // B quits: A hands B's house to the computer and says so (the house is
    // named after its player in a network game).
    gameB.Signal(SIGTERM);
    const RunResult quit = gameB.Wait(60);
    EXPECT_FALSE(quit.timedOut);
    // A quit signal closes the game through its whole exit order.
    EXPECT_EQ(quit.exitCode, 128 + SIGTERM);
    EXPECT_EQ(quit.output.find("AddressSanitizer"), std::string::npos)
        << quit.output.substr(quit.output.size() > 3000 ? quit.output.size() - 3000 : 0);
    const fs::path messagesA = userA / "Logs" / "messages.txt";
    const std::string kReplaced = "Hugh has left the game; the computer leads the house now.";
    EXPECT_TRUE(test_time::WaitUntil([&] { return FileText(messagesA).find(kReplaced) != std::string::npos; }, 30,
                                     std::chrono::milliseconds(200)))
        << "A's messages:\n" << FileText(messagesA);
    KeepShotOf(a, "network_game_replaced_a");
    EXPECT_TRUE(gameA.Running()) << "the host plays on";
}
}  // namespace network_game_screen
