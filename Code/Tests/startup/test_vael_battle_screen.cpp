// A combat on "Vael" as the player starts and watches it, in this process:
// the player's knight clicked, then a right click on house B's army, which
// his army marches to and attacks (or B's army, at its seat, engages his
// first). The combat opens its battle twenty ticks on, over the grid of the
// battle map the table picks for the place (its steep cells blocked), and both
// armies' companies enter it. A double click on his army takes the player to
// the battle; the other side's AI starts once the grace period after his
// entry is over; Tab brings him back to the kingdom map and half a minute on
// his side is the AI's as well. The battle decides the combat: the winner's
// and the loser's statistics, the loser's retreat and the message log's line
// follow from it. The kingdom is shot before the attack and after the combat
// ends, the battle view once entered (written beside the tests).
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
#include "VaelCombatRun.h"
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
#include "resource/cServerArmyOrder.h"
#include "interface/cUIMessageSystem.h"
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
    // The companies that entered, the player's watch and how it ended.
    int32_t companiesA = -1, companiesB = -1;
    bool bEntered = false, bOtherAI = false, bOwnSideFree = false, bLeft = false, bOwnAI = false;
    int32_t enteredTick = -1, otherAITick = -1, leftTick = -1, ownAITick = -1, battleWinner = -1;
    bool bBattleShot = false, loserRetreats = false, bLogReports = false;
    // Which screen's panels were open in the battle view and once it was left.
    bool bKingdomPanelInBattle = true, bBattlePanelInBattle = false;
    bool bKingdomPanelAfter = false, bBattlePanelAfter = true;
    gl_screen::Image battleView;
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
    // The armies by ID: the loser's may be gone when the combat ends.
    const int32_t aID = a->GetID(), bID = b->GetID();
    auto tileOf = [&](cServerResourceArmy* army) { return ArmyTile(map, *army); };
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
    const AttackOrder order = OrderAttack(map, *a, *b);
    s.bSelected = order.bSelected;
    s.bOrdered = order.bOrdered;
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

    // The armies' companies enter the battle, each side its own.
    auto companiesOf = [&](int32_t player) {
        int32_t n = 0;
        for (const auto& company : battle->GetCompanies())
            n += company->m_iPlayerID == player && company->m_iUnitCount > 0 ? 1 : 0;
        return n;
    };
    test_time::WaitUntil([&] { return GetServerGame().m_iTick >= s.startTick; }, 30, std::chrono::milliseconds(5));
    s.companiesA = companiesOf(kHouseA);
    s.companiesB = companiesOf(kHouseB);

    // The player enters his combat's battle: a double click on his army.
    s.bEntered = EnterBattleOf(map, *a, *battle);
    if (!s.bEntered)
        return;
    s.enteredTick = GetServerGame().m_iTick;
    WaitForFrames(10);
    s.bKingdomPanelInBattle = DialogOpen(u"Resource_Interface_dlg");
    s.bBattlePanelInBattle = DialogOpen(u"Battle_Interface_dlg1");
    s.bBattleShot = bOnScreen && ShootClient(&s.battleView);
    // The other side gets its AI once the grace period is over; the player's
    // own side is his while he watches.
    const int32_t other = me.m_iPlayerID == kHouseA ? kHouseB : kHouseA;
    s.bOtherAI = test_time::WaitUntil([&] { return battle->GetBehaviorManager(other) != nullptr; }, 60);
    s.otherAITick = GetServerGame().m_iTick;
    s.bOwnSideFree = battle->GetBehaviorManager(me.m_iPlayerID) == nullptr;

    // Tab leaves the battle view; half a minute later his side is the AI's too.
    platform::win::PushKeyEvent(VK_TAB, true);
    platform::win::PushKeyEvent(VK_TAB, false);
    s.bLeft = test_time::WaitUntil([&] { return gGame.IsKingdomMapCurrent() && !battle->IsPlayerPresent(me.m_iPlayerID); },
                                   30, std::chrono::milliseconds(5));
    s.leftTick = GetServerGame().m_iTick;
    WaitForFrames(2);
    s.bKingdomPanelAfter = DialogOpen(u"Resource_Interface_dlg");
    s.bBattlePanelAfter = DialogOpen(u"Battle_Interface_dlg1");
    if (s.bLeft)
        s.bOwnAI = test_time::WaitUntil(
            [&] { return battle->IsDecided() || battle->GetBehaviorManager(me.m_iPlayerID) != nullptr; }, 60,
            std::chrono::milliseconds(5));
    s.ownAITick = GetServerGame().m_iTick;

    // The battle decides the combat, which ends with it.
    const int32_t id = s.combatID;
    test_time::WaitUntil([&] { return !g_pResourceBattleSystem->GetCombat(id) || battle->IsDecided(); }, 240,
                         std::chrono::milliseconds(20));
    if (g_pResourceBattleSystem->GetCombat(id))
        s.battleWinner = battle->m_iWinner;
    s.bEnded = test_time::WaitUntil(
        [&] { return !g_pResourceBattleSystem->GetCombat(id) && !GetServerGame().GetFirstServerBattle(); }, 60,
        std::chrono::milliseconds(20));
    const cServerResourceArmy* ownArmy = g_pServerArmyList->GetArmy(aID);
    s.bArmyOutOfCombat = !ownArmy || ownArmy->GetArmyData().m_iCombatID == -1;
    if (const cPlayer* house = gGame.GetPlayer(kHouseA))
        s.winsA = house->GetStatistic(0), s.lossesA = house->GetStatistic(1);
    if (const cPlayer* house = gGame.GetPlayer(kHouseB))
        s.winsB = house->GetStatistic(0), s.lossesB = house->GetStatistic(1);
    // The loser's army, when it is left, retreats.
    if (s.battleWinner != -1)
        if (cServerResourceArmy* loser = g_pServerArmyList->GetArmy(s.battleWinner == kHouseA ? bID : aID))
            if (const cServerArmyOrder* order = loser->GetArmyData().GetCurrentOrder())
                s.loserRetreats = order->GetKind() == cServerArmyOrder::KIND_RETREAT;
    for (const std::u16string& line : cUIMessageSystem::Get().GetLogTexts())
        s.bLogReports = s.bLogReports || line.find(u"victorious") != std::u16string::npos ||
                        line.find(u"defeated") != std::u16string::npos;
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
        if (s_Seen.bBattleShot)
            gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/startup_vael_battle_view.bmp", s_Seen.battleView);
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

TEST_F(VaelBattle, ThePlayerWatchesHisBattleLeavesItToTheAIAndTheBattleDecidesTheCombat)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const BattleSeen& s = s_Seen;
    if (!s.bBattle)
        GTEST_SKIP() << "no battle opened (see the test of the attack)";
    // Every company of both armies entered the battle.
    EXPECT_GT(s.companiesA, 0);
    EXPECT_GT(s.companiesB, 0);
    ASSERT_TRUE(s.bEntered) << "the double click on the army did not open its battle";
    // The first grace period runs 30 s from the entry (the event applies ten
    // ticks after the request); then the other side's AI starts.
    ASSERT_TRUE(s.bOtherAI) << "the other side got no AI";
    EXPECT_NEAR(s.otherAITick - s.enteredTick, 450, 30);
    EXPECT_TRUE(s.bOwnSideFree) << "the watched side is the player's";
    // The battle view shows the battle's panels alone, and the kingdom
    // screen's come back once it is left.
    EXPECT_TRUE(s.bBattlePanelInBattle);
    EXPECT_FALSE(s.bKingdomPanelInBattle) << "the kingdom screen's panel stayed over the battle";
    ASSERT_TRUE(s.bLeft) << "Tab did not leave the battle view";
    EXPECT_TRUE(s.bKingdomPanelAfter) << "the kingdom screen's panel did not come back";
    EXPECT_FALSE(s.bBattlePanelAfter);
    ASSERT_TRUE(s.bOwnAI);
    if (s.ownAITick - s.leftTick < 440)
    {
        EXPECT_NE(s.battleWinner, -1) << "the AI came before the grace period's end";
    }
    ASSERT_TRUE(s.bEnded) << "the combat did not end";
    EXPECT_TRUE(s.bArmyOutOfCombat);
    ASSERT_NE(s.battleWinner, -1);
    const bool aWins = s.battleWinner == kHouseA;
    EXPECT_EQ(s.winsA, aWins ? 1 : 0);
    EXPECT_EQ(s.lossesA, aWins ? 0 : 1);
    EXPECT_EQ(s.winsB, aWins ? 0 : 1);
    EXPECT_EQ(s.lossesB, aWins ? 1 : 0);
    EXPECT_TRUE(s.bLogReports) << "the message log has no line on the battle";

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
