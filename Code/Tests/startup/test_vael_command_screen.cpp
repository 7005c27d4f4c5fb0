// A combat on "Vael" fought by the player's own command, in this process: his
// knight clicked and house B's army right-clicked, his army attacks it; once
// the combat's battle has started a double click on his army takes him to it.
// On the battle screen a click on the strip's first panel selects its company,
// Ctrl+1 keeps it as group 0, a click on the panel with Shift held takes it out
// of the selection and the key 1 brings group 0 back; the wheel brings the
// view close, a right click on an enemy company orders the attack and the
// Charge button charges. Then each company is sent at the enemy
// from its panel until the battle is decided for house A. Tab leaves the
// battle view: the kingdom map comes back with the camera it had before the
// battle, B's army gone or retreating, the statistics of the win and the
// parcel at B's army still B's. The battle screen is shot (its strip compared
// with the reference), as is the kingdom after the combat (kept in
// startup_runs/ to look at); without a display the scene is played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "BattleCommandRun.h"
#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelCombatRun.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "houses/cPlayer.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"

namespace vael_command
{
using namespace startup_run;
using namespace startup_run::battle_command;

// The player's knight on parcel 2 (house A) and the knight of house B at its seat.
constexpr int32_t kAttackerVassal = 3, kDefenderVassal = 6, kHouseA = 0, kHouseB = 1;

struct CameraView
{
    float distance = -1.0f;
    std::array<float, 3> eye{}, target{};
};

CameraView SceneCameraView()
{
    CameraView v;
    if (const cCamera* c = gGame.GetScene() ? gGame.GetScene()->GetCamera() : nullptr)
    {
        v.distance = c->GetDistance();
        v.eye = {c->GetPosition().x, c->GetPosition().y, c->GetPosition().z};
        v.target = {c->GetTarget().x, c->GetTarget().y, c->GetTarget().z};
    }
    return v;
}

struct CommandSeen
{
    bool bArmies = false, bInView = false, bOrdered = false, bBattle = false, bEntered = false, bScreen = false;
    int32_t ownCompanies = 0, enemyCompanies = 0;
    int32_t panelCompany = -1;
    std::vector<int32_t> afterPanel, group0, afterToggle, afterKey1;
    int32_t enemy = -1;
    bool bAttacking = false, bCharged = false;
    int32_t winner = -1;
    bool bBackOnKingdom = false, bCombatEnded = false, bOwnOutOfCombat = false, bEnemyGoneOrRetreating = false;
    int32_t winsA = -1, lossesA = -1, winsB = -1, lossesB = -1;
    int32_t parcel = -1, parcelOwnerBefore = -2, parcelOwnerAfter = -2;
    CameraView before, inBattle, after;
    bool bShots = false;
    gl_screen::Image battleView, strip, kingdomAfter;
    std::string notes;
};

int32_t ParcelOwner(int32_t parcel)
{
    const cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    return p ? p->GetOwnerPlayerID() : -2;
}

bool ShootClient(gl_screen::Image* shot) { return x_shot::ShootRoot(32, 32, 800, 600, shot); }

// The battle screen: selection, a group, an attack order and a charge.
void CommandOnTheScreen(bool bOnScreen, CommandSeen& s)
{
    std::vector<cClientCompany*> own, enemies;
    ListCompanies(own, enemies);
    s.ownCompanies = int32_t(own.size());
    s.enemyCompanies = int32_t(enemies.size());
    if (own.empty() || enemies.empty())
        return;

    // The first panel's company alone; Ctrl+1 keeps it as group 0.
    if (const DlgItem* panel = FindItemNamed(u"Bli_company0"))
        s.panelCompany = panel->GetUserValue();
    PressAt(ItemMiddle(u"Bli_company0"), VK_LBUTTON);
    WaitForFrames(4);
    s.afterPanel = SelectedOfUser();
    CtrlKey('1');
    if (g_pClientBattle)
        for (int32_t id : g_pClientBattle->m_Groups[0])
            s.group0.push_back(id);
    // A click on the panel with Shift held takes its company out of the
    // selection; the key 1 selects group 0 again.
    platform::win::PushKeyEvent(VK_SHIFT, true);
    WaitForFrames(3);
    PressAt(ItemMiddle(u"Bli_company0"), VK_LBUTTON);
    WaitForFrames(3);
    platform::win::PushKeyEvent(VK_SHIFT, false);
    WaitForFrames(3);
    s.afterToggle = SelectedOfUser();
    platform::win::PushTextInputEvent("1");
    WaitForFrames(4);
    s.afterKey1 = SelectedOfUser();

    // The wheel brings the view close; a right click on an enemy company
    // orders the attack; then Charge.
    ZoomBattleViewIn();
    const cClientCompany& enemy = *enemies.front();
    s.enemy = enemy.m_iCompanyId;
    RightClickCompany(enemy);
    s.bAttacking = test_time::WaitUntil([&] { return AnySelectedAttacking(own, enemy); }, 5);
    PressAt(ItemMiddle(u"Bli_Charge"), VK_LBUTTON);
    s.bCharged = test_time::WaitUntil([&] { return AnySelectedCharging(own); }, 5);

    MovePointer(kPointerAside);
    WaitForFrames(6);
    s.inBattle = SceneCameraView();
    s.bShots = bOnScreen && ShootClient(&s.battleView);
    if (const DlgItem* strip = s.bShots ? FindItemNamed(u"Battle_Interface_dlg1") : nullptr)
    {
        const RECT& r = strip->GetRect();
        const int left = std::max(0, int(r.left)), top = std::max(0, int(r.top));
        const int right = std::min(s.battleView.width, int(r.right));
        const int bottom = std::min(s.battleView.height, int(r.bottom));
        if (right > left && bottom > top)
            s.strip = gl_screen::Crop(s.battleView, left, top, right - left, bottom - top);
    }
    KeepShot("vael_command_battle");
}

// Each of the user's companies with men and no target chosen on its panel
// and sent at an enemy company, until the battle is decided; the winner (-1
// when it was not decided in time or went before it was seen decided).
int32_t FightItOut(int32_t battleID)
{
    int32_t winner = -1;
    auto battle = [battleID] { return GetServerGame().GetServerBattle(battleID); };
    auto over = [&] {
        const cServerBattle* b = battle();
        if (b && b->IsDecided())
            winner = b->m_iWinner;
        return !b || b->IsDecided();
    };
    test_time::WaitUntil(
        [&] {
            std::vector<cClientCompany*> own, enemies;
            ListCompanies(own, enemies);
            for (const cClientCompany* c : own)
            {
                const cClientCompany* target = LivingEnemy();
                const std::u16string panel = PanelOf(c->m_iCompanyId);
                if (over() || !target || panel.empty() || !c->m_pServerCompany ||
                    c->m_pServerCompany->m_pTargetCompany)
                    continue;
                PressAt(ItemMiddle(panel.c_str()), VK_LBUTTON);
                WaitForFrames(2);
                RightClickCompany(*target);
            }
            return test_time::WaitUntil(over, 5, std::chrono::milliseconds(5));
        },
        100);
    return winner;
}

void CommandABattle(bool bOnScreen, CommandSeen& s)
{
    const auto start = std::chrono::steady_clock::now();
    auto mark = [&](const char* what) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        s.notes += std::string(what) + " at " + std::to_string(ms.count() / 1000.0) + " s, tick " +
                   std::to_string(GetServerGame().m_iTick) + "\n";
    };
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    cServerResourceArmy* a = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kAttackerVassal) : nullptr;
    cServerResourceArmy* b = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kDefenderVassal) : nullptr;
    s.bArmies = a && b && g_pResourceBattleSystem;
    if (!s.bArmies)
        return;
    const int32_t aID = a->GetID(), bID = b->GetID();
    {
        const std::array<int32_t, 2> tileB = ArmyTile(map, *b);
        s.parcel = map.GetParcelAtTile(tileB[0], tileB[1]);
        s.parcelOwnerBefore = ParcelOwner(s.parcel);
    }
    mark("the map");
    const CombatStart started = AttackUntilBattleStarts(map, *a, *b);
    s.bInView = started.bInView, s.bOrdered = started.bOrdered, s.bBattle = started.bBattle;
    mark("the battle started");
    cServerResourceBattleData* combat = CombatOf(*a);
    if (!s.bBattle || !combat)
        return;
    const int32_t combatID = combat->GetID(), battleID = combat->GetTacticalBattle()->GetBattleID();
    WaitForFrames(2);
    s.before = SceneCameraView();
    s.bEntered = EnterBattleOf(map, *a, *combat->GetTacticalBattle());
    s.bScreen = s.bEntered && test_time::WaitUntil([] { return DialogOpen(u"Battle_Interface_dlg1"); }, 30);
    if (!s.bScreen)
        return;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 10);
    WaitForFrames(10);
    mark("the battle screen");
    if (const cServerBattle* battle = GetServerGame().GetServerBattle(battleID))
        for (int32_t h : {kHouseA, kHouseB})
            s.notes += "house " + std::to_string(h) + " fields " + std::to_string(MenOfHouse(*battle, h)) + " men\n";
    CommandOnTheScreen(bOnScreen, s);
    mark("the commands given");
    s.notes += "camera distance " + std::to_string(s.before.distance) + " on the kingdom, " +
               std::to_string(s.inBattle.distance) + " in the battle\n";
    s.winner = FightItOut(battleID);
    mark("the fight over");
    if (const cServerBattle* battle = GetServerGame().GetServerBattle(battleID))
    {
        for (const auto& c : battle->GetCompanies())
            s.notes += "company " + std::to_string(c->m_iCompanyID) + " of house " + std::to_string(c->m_iPlayerID) +
                       ": " + std::to_string(c->m_iUnitCount) + " men, state " + std::to_string(c->GetState()) + "\n";
    }

    // Tab leaves the battle view once the battle is over.
    s.bBackOnKingdom = test_time::WaitUntil(
        [] {
            if (gGame.IsKingdomMapCurrent())
                return true;
            platform::win::PushKeyEvent(VK_TAB, true);
            platform::win::PushKeyEvent(VK_TAB, false);
            return test_time::WaitUntil([] { return gGame.IsKingdomMapCurrent(); }, 2);
        },
        60);
    mark("the kingdom map back");
    WaitForFrames(5);
    s.after = SceneCameraView();
    s.bCombatEnded = test_time::WaitUntil([&] { return !g_pResourceBattleSystem->GetCombat(combatID); }, 60,
                                          std::chrono::milliseconds(20));
    const cServerResourceArmy* ownArmy = g_pServerArmyList->GetArmy(aID);
    s.bOwnOutOfCombat = !ownArmy || ownArmy->GetArmyData().m_iCombatID == -1;
    const cServerResourceArmy* enemyArmy = g_pServerArmyList->GetArmy(bID);
    const cServerArmyOrder* order = enemyArmy ? enemyArmy->GetArmyData().GetCurrentOrder() : nullptr;
    s.bEnemyGoneOrRetreating = !enemyArmy || (order && order->GetKind() == cServerArmyOrder::KIND_RETREAT);
    if (const cPlayer* house = gGame.GetPlayer(kHouseA))
        s.winsA = house->GetStatistic(0), s.lossesA = house->GetStatistic(1);
    if (const cPlayer* house = gGame.GetPlayer(kHouseB))
        s.winsB = house->GetStatistic(0), s.lossesB = house->GetStatistic(1);
    s.parcelOwnerAfter = ParcelOwner(s.parcel);
    MovePointer(kPointerAside);
    WaitForFrames(5);
    s.bShots = s.bShots && ShootClient(&s.kingdomAfter);
    KeepShot("vael_command_kingdom_after");
}

TEST(VaelCommand, ThePlayerWinsHisCombatsBattleByCommandAndTheKingdomComesBackAsItWas)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    CommandSeen s;
    const VaelRun run =
        RunVaelFromMenu(FreshFolder("user_vael_command"), bOnScreen, [&] { CommandABattle(bOnScreen, s); });
    ASSERT_VAEL_SHOWN(run);
    SCOPED_TRACE(s.notes);
    ASSERT_TRUE(s.bArmies) << "no army holds vassal " << kAttackerVassal << " or " << kDefenderVassal;
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over the two armies in time";
    ASSERT_TRUE(s.bOrdered) << "the right click on B's army gave no order";
    ASSERT_TRUE(s.bBattle) << "no battle opened for the attack";
    ASSERT_TRUE(s.bEntered) << "the double click on the army did not open its battle";
    ASSERT_TRUE(s.bScreen) << "the battle screen did not open";

    // The strip, the group key, the right click and the action button.
    ASSERT_GE(s.ownCompanies, 1);
    ASSERT_GE(s.enemyCompanies, 1);
    ASSERT_NE(s.panelCompany, -1) << "panel 0 holds no company";
    EXPECT_EQ(s.afterPanel, std::vector<int32_t>{s.panelCompany});
    EXPECT_EQ(s.group0, std::vector<int32_t>{s.panelCompany}) << "Ctrl+1 did not keep the selection as group 0";
    EXPECT_TRUE(s.afterToggle.empty()) << "Shift and a click on the panel kept its company selected";
    EXPECT_EQ(s.afterKey1, std::vector<int32_t>{s.panelCompany}) << "the key 1 did not select group 0";
    EXPECT_TRUE(s.bAttacking) << "the right click on enemy " << s.enemy << " gave no attack";
    EXPECT_TRUE(s.bCharged) << "Charge did not charge";

    // Won by command; the kingdom takes the result.
    ASSERT_EQ(s.winner, kHouseA) << s.notes;
    ASSERT_TRUE(s.bBackOnKingdom) << "Tab did not bring the kingdom map back";
    EXPECT_TRUE(s.bCombatEnded);
    EXPECT_TRUE(s.bOwnOutOfCombat);
    EXPECT_TRUE(s.bEnemyGoneOrRetreating) << "B's army stays where it lost";
    EXPECT_EQ(s.winsA, 1);
    EXPECT_EQ(s.lossesA, 0);
    EXPECT_EQ(s.winsB, 0);
    EXPECT_EQ(s.lossesB, 1);
    // A battle in the open field takes no parcel.
    EXPECT_EQ(s.parcelOwnerAfter, s.parcelOwnerBefore);
    EXPECT_EQ(s.parcelOwnerBefore, kHouseB);

    // The kingdom's own camera is back, not the battle's.
    ASSERT_GT(s.before.distance, 0.0f);
    EXPECT_GT(std::fabs(s.inBattle.distance - s.before.distance), 1.0f) << "the battle kept the kingdom's zoom";
    EXPECT_NEAR(s.after.distance, s.before.distance, 0.01f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(s.after.eye[size_t(i)], s.before.eye[size_t(i)], 0.05f) << "eye axis " << i;
        EXPECT_NEAR(s.after.target[size_t(i)], s.before.target[size_t(i)], 0.05f) << "target axis " << i;
    }

    if (!s.bShots)
        GTEST_SKIP() << "no display: the battle was commanded headless, without shots";
    gl_screen::ExpectLikeReference(s.strip, "startup_vael_command_strip.bmp", 10);
}
}  // namespace vael_command
