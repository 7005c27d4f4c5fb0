// A combat on "Vael" as the player starts it, in this process: the player's
// knight clicked, then a right click on house B's army, which his army marches
// to and attacks (or B's army, at its seat, engages his first). The combat opens its battle twenty ticks on, over the grid
// of the battle map the table picks for the place (its steep cells blocked),
// the battle ticks (each tick logged under the combat debug flag) and the
// combat ends as open-field combats do: the stronger side wins. The kingdom is
// shot before the attack and after the combat ends (written beside the tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattleMap.h"
#include "battle/cServerBattle.h"
#include "houses/cPlayer.h"
#include "interface/User.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/util_Game.h"

namespace
{
using namespace startup_run;

// The attacker: the player's knight on parcel 2 (house A); the attacked: the
// knight of house B at its seat.
constexpr int32_t kAttackerVassal = 3, kDefenderVassal = 6, kHouseA = 0, kHouseB = 1;

// The client area, where the kingdom is shot.
constexpr int kClientWidth = 800, kClientHeight = 600;

struct BattleSeen
{
    bool bArmies = false, bInView = false, bSelected = false, bOrdered = false;
    float strengthA = 0, strengthB = 0;
    std::array<int32_t, 2> tileA{-1, -1}, tileB{-1, -1};
    int32_t parcelB = -1;
    // The combat and its battle as they opened.
    int32_t combatID = -1, combatKind = -1;
    bool bBattle = false;
    int32_t seenTick = -1, startTick = -1, battleID = -1, attacker = -1, defender = -1;
    std::string chosenMap, combatMap;
    int32_t gridWidth = -1, gridHeight = -1, steepCells = -1, steepOpen = -1, blockedCells = -1;
    // How it ended.
    bool bEnded = false, bArmyOutOfCombat = false;
    int32_t winsA = -1, lossesA = -1, winsB = -1, lossesB = -1;
    bool bShots = false;
    gl_screen::Image before, after;
};

bool ShootClient(gl_screen::Image* shot) { return x_shot::ShootRoot(32, 32, kClientWidth, kClientHeight, shot); }

std::string U16ToNarrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The attack on the player's thread, the map shown.
void AttackAnArmy(bool bOnScreen, BattleSeen& s)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    cServerResourceArmy* a = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kAttackerVassal) : nullptr;
    cServerResourceArmy* b = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kDefenderVassal) : nullptr;
    if (!a || !b || !g_pResourceBattleSystem)
        return;
    s.bArmies = true;
    auto tileOf = [&](cServerResourceArmy* army) {
        std::array<int32_t, 2> t;
        army->GetArmyData().cServerResourceObjectData::GetTilePosition(&map, t[0], t[1]);
        return t;
    };
    s.tileA = tileOf(a);
    s.tileB = tileOf(b);
    s.parcelB = map.GetParcelAtTile(s.tileB[0], s.tileB[1]);
    s.strengthA = a->GetArmyData().GetStrength();
    s.strengthB = b->GetArmyData().GetStrength();

    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    // The view brought close over the two (near the map's edge it cannot
    // centre between them): both are to be in it.
    auto bothInView = [&] {
        const DesignPoint atA = TileOnScreen(map, s.tileA), atB = TileOnScreen(map, s.tileB);
        return map.IsInView(atA.x, atA.y) && map.IsInView(atB.x, atB.y);
    };
    s.bInView = BringCloserUntil(map, s.tileA, s.tileB, bothInView);
    MovePointer(kPointerAside);
    if (!s.bInView)
        return;
    s.bShots = bOnScreen && ShootClient(&s.before);

    // A's knight clicked, then B's army right-clicked.
    User& me = gGame.m_User;
    PressAt(TileOnScreen(map, s.tileA), VK_LBUTTON);
    MovePointer(kPointerAside);
    s.bSelected = test_time::WaitUntil(
        [&] { return me.GetSelectedArmyCount() == 1 && me.m_aiSelectedArmies[0] == a->GetID(); }, 15);
    PressAt(TileOnScreen(map, tileOf(b)), VK_RBUTTON);
    MovePointer(kPointerAside);
    s.bOrdered = test_time::WaitUntil([&] { return a->GetArmyData().GetOrderCount() > 0; }, 15);
    if (!s.bOrdered)
        return;

    // The combat A's army joins, and the battle it opens (looked at often:
    // its start tick is twenty ticks after it opens).
    auto combat = [&]() -> cServerResourceBattleData* {
        const int32_t id = a->GetArmyData().m_iCombatID;
        return id == -1 ? nullptr : g_pResourceBattleSystem->GetCombat(id);
    };
    auto battleWithGrid = [&]() -> cServerBattle* {
        cServerResourceBattleData* c = combat();
        cServerBattle* battle = c ? c->GetTacticalBattle() : nullptr;
        if (battle && s.seenTick == -1)
            s.seenTick = GetServerGame().m_iTick;
        return battle && battle->GetBattleGrid() && c->m_pCombatMap ? battle : nullptr;
    };
    test_time::WaitUntil([&] { return battleWithGrid() != nullptr; }, 120, std::chrono::milliseconds(5));
    cServerResourceBattleData* c = combat();
    cServerBattle* battle = battleWithGrid();
    if (!c || !battle)
        return;
    s.bBattle = true;
    s.combatID = c->GetID();
    s.combatKind = c->m_iKind;
    s.startTick = battle->GetStartTick();
    s.battleID = battle->GetBattleID();
    s.attacker = battle->m_iAttackerPlayerID;
    s.defender = battle->m_iDefenderPlayerID;
    s.combatMap = U16ToNarrow(c->m_pCombatMap->m_pszFileName);
    int32_t cx = -1, cy = -1;
    c->GetTilePosition(&map, cx, cy);
    if (const cBattleMap* chosen = gGame.FindBattleMapForTile(cx, cy, c->IsAtParcel() ? 0 : 1))
        s.chosenMap = chosen->GetName();
    const cBattleGrid& grid = *battle->GetBattleGrid();
    s.gridWidth = grid.GetWidth();
    s.gridHeight = grid.GetHeight();
    // The record's steep tiles: the elevations of a tile's two neighbours
    // along x and along y differ by more than the limit (both combined).
    cServerCombatMap& record = *c->m_pCombatMap;
    auto elevation = [&](int32_t x, int32_t y) { return record.GetTile(x, y)->elevation; };
    s.steepCells = s.steepOpen = s.blockedCells = 0;
    for (int32_t y = 0; y < s.gridHeight && y < record.GetHeight(); ++y)
        for (int32_t x = 0; x < s.gridWidth && x < record.GetWidth(); ++x)
        {
            const uint32_t flags = grid.GetCell(x, y).m_uFlags;
            s.blockedCells += (flags & BATTLE_CELL_BLOCKED) ? 1 : 0;
            if (x == 0 || y == 0 || x == record.GetWidth() - 1 || y == record.GetHeight() - 1)
                continue;
            const float gx = elevation(x - 1, y) - elevation(x + 1, y);
            const float gy = elevation(x, y - 1) - elevation(x, y + 1);
            if (gx * gx + gy * gy <= g_BattleGridTuning.m_fSteepnessThreshold)
                continue;
            ++s.steepCells;
            s.steepOpen += (flags & (BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED)) ==
                                   (BATTLE_CELL_BLOCKED | BATTLE_CELL_FIXED)
                               ? 0
                               : 1;
        }

    // The combat ends, its battle with it.
    const int32_t id = s.combatID;
    s.bEnded = test_time::WaitUntil(
        [&] { return !g_pResourceBattleSystem->GetCombat(id) && !GetServerGame().GetFirstServerBattle(); }, 120,
        std::chrono::milliseconds(100));
    s.bArmyOutOfCombat = a->GetArmyData().m_iCombatID == -1;
    if (const cPlayer* house = gGame.GetPlayer(kHouseA))
        s.winsA = house->GetStatistic(0), s.lossesA = house->GetStatistic(1);
    if (const cPlayer* house = gGame.GetPlayer(kHouseB))
        s.winsB = house->GetStatistic(0), s.lossesB = house->GetStatistic(1);
    WaitForFrames(5);
    s.bShots = s.bShots && ShootClient(&s.after);
}

std::string ReadLog(const fs::path& user, const char* name)
{
    std::ifstream in(user / "Logs" / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class VaelBattle : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline BattleSeen s_Seen;
    static inline std::string s_MainLog;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path user = FreshFolder("user_vael_battle");
        gGame.m_uFlags |= GAME_FLAG_DEBUG_COMBAT;
        s_Run = RunVaelFromMenu(user, bOnScreen, [&] { AttackAnArmy(bOnScreen, s_Seen); });
        gGame.m_uFlags &= ~uint32_t(GAME_FLAG_DEBUG_COMBAT);
        s_MainLog = ReadLog(user, "main_log.txt");
        if (s_Seen.bShots)
        {
            gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/startup_vael_battle_before.bmp", s_Seen.before);
            gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/startup_vael_battle_after.bmp", s_Seen.after);
        }
    }
};

TEST_F(VaelBattle, ARightClickOnAnEnemyArmyOpensACombatWhoseBattleStartsTwentyTicksOnOverTheTablesMap)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const BattleSeen& s = s_Seen;
    ASSERT_TRUE(s.bArmies) << "no army holds vassal " << kAttackerVassal << " or " << kDefenderVassal;
    // A machine too slow to settle the view within the waits reports the
    // attack as skipped, not judged on clicks at places it did not show.
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over the two armies in time";
    ASSERT_TRUE(s.bSelected) << "the click did not select the knight";
    ASSERT_TRUE(s.bOrdered) << "the right click on B's army gave no order";
    ASSERT_TRUE(s.bBattle) << "no battle opened for the attack of (" << s.tileA[0] << "," << s.tileA[1]
                           << ") on (" << s.tileB[0] << "," << s.tileB[1] << ")";
    EXPECT_EQ(s.combatKind, int32_t(cServerResourceBattleData::KIND_OPEN_FIELD));
    // The two houses are its sides. B's army, on its own seat's parcel when
    // A's comes, may engage first: then it is the battle's first side.
    EXPECT_EQ(std::minmax(s.attacker, s.defender), std::minmax(kHouseA, kHouseB));
    // Seen no later than its start tick, which is twenty ticks after it opened.
    EXPECT_GE(s.startTick - s.seenTick, 0) << "seen at " << s.seenTick;
    EXPECT_LE(s.startTick - s.seenTick, 20) << "seen at " << s.seenTick;

    // The battle's grid is that of the map the table picks for the place.
    ASSERT_FALSE(s.chosenMap.empty()) << "the table picks no map at B's army";
    EXPECT_EQ(s.combatMap, "Map\\Battle\\" + s.chosenMap);
    if (s.chosenMap == "Field01.qxb")
    {
        EXPECT_EQ(s.gridWidth, 128);
        EXPECT_EQ(s.gridHeight, 128);
        // The field's hill: its steep cells blocked for good, the rest open.
        EXPECT_GT(s.steepCells, 0) << "the field has no hill";
        EXPECT_EQ(s.steepOpen, 0) << "of " << s.steepCells << " steep cells";
        EXPECT_LT(s.blockedCells, s.gridWidth * s.gridHeight / 4);
    }
}

TEST_F(VaelBattle, TheCombatEndsWithTheStrongerSideTheWinnerAndEveryBattleTickLogged)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const BattleSeen& s = s_Seen;
    if (!s.bBattle)
        GTEST_SKIP() << "no battle opened (see the test of the attack)";
    ASSERT_TRUE(s.bEnded) << "the combat did not end";
    EXPECT_TRUE(s.bArmyOutOfCombat);
    ASSERT_NE(s.strengthA, s.strengthB);
    const bool aWins = s.strengthA > s.strengthB;
    EXPECT_EQ(s.winsA, aWins ? 1 : 0) << "strengths " << s.strengthA << " and " << s.strengthB;
    EXPECT_EQ(s.lossesA, aWins ? 0 : 1);
    EXPECT_EQ(s.winsB, aWins ? 0 : 1);
    EXPECT_EQ(s.lossesB, aWins ? 1 : 0);

    // One line for each tick the battle ran, from its start tick on.
    const std::regex line("cServerBattle #" + std::to_string(s.battleID) + " - ticking on global tick (\\d+)\n");
    std::vector<int32_t> ticks;
    for (auto it = std::sregex_iterator(s_MainLog.begin(), s_MainLog.end(), line); it != std::sregex_iterator(); ++it)
        ticks.push_back(std::stoi((*it)[1]));
    ASSERT_FALSE(ticks.empty()) << s_MainLog.substr(0, 3000);
    EXPECT_EQ(ticks.front(), s.startTick);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], ticks[i - 1] + 1) << "line " << i;

    if (!s.bShots)
        GTEST_SKIP() << "no display: the combat was checked headless, without shots";
    // The kingdom after the combat differs from the kingdom before it (the
    // armies moved and the loser retreats).
    EXPECT_GT(gl_screen::DifferingPixels(s.after, s.before), kClientWidth * kClientHeight / 200);
}

}  // namespace
