// The battle screen of "FieldTest" commanded with the mouse and the keys as a
// player does: a click on the strip's first panel selects its company alone; a
// right click on open ground a little ahead of it sends it marching there; a
// box dragged round two of the user's companies selects both; a right click on
// an enemy company orders them to attack it; the Charge button charges them;
// Ctrl+1 makes them company group 0, and the key 1 selects the group again
// after a click on nothing cleared the selection. The strip is shot once the
// two are selected (kept in startup_runs/ to look at). Without a display the
// scene is played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "BattleListRun.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "client/cClientBattle.h"
#include "interface/User.h"
#include "interface/cBattleLevelInterface.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"

namespace battle_interface_screen
{
using namespace startup_run;

struct SceneRun
{
    bool bBattleShown = false;
    int32_t ownCompanies = 0;
    int32_t panelCompany = -1;          // the ID panel 0 stored
    std::vector<int32_t> afterPanel;    // the selection after its click
    bool bMarched = false;              // it took a move order to the ground
    std::vector<int32_t> boxed;         // the selection after the box
    int32_t enemy = -1;
    bool bAttacking = false;            // the boxed companies went for the enemy
    bool bCharged = false;
    std::vector<int32_t> group0;        // group 0 after Ctrl+1
    std::vector<int32_t> afterKey1;     // the selection after a clear and the key 1
    bool bShot = false;
    std::string notes;  // where things stood, for a failure's message
    GameRun game;
};

std::vector<int32_t> SelectedOfUser()
{
    std::vector<int32_t> ids;
    if (g_pClientBattle)
        for (const cClientCompany* c : g_pClientBattle->m_Companies)
            if (c && c->m_bSelected && IsUserCompany(*c))
                ids.push_back(c->m_iCompanyId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Where the company's lead unit stands on the screen, moved by (dx, dy) feet.
DesignPoint CompanyOnScreen(const cClientCompany& c, float dx = 0.0f, float dy = 0.0f)
{
    cBaseMap& map = *gGame.GetCombatMap();
    float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
    c.GetPosition(x, y);
    map.GetTileSize(w, h);
    return TileOnScreen(map, {int32_t((x + dx) / w), int32_t((y + dy) / h)});
}

void Drag(DesignPoint from, DesignPoint to)
{
    MovePointer(from);
    PressAfterDoubleClick([&] { return platform::win::PushMouseButtonEvent(VK_LBUTTON, true, from.x, from.y); });
    WaitForFrames(2);
    for (int i = 1; i <= 4; ++i)
        MovePointer({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    platform::win::PushMouseButtonEvent(VK_LBUTTON, false, to.x, to.y);
    WaitForFrames(4);
}

// The key with Ctrl held: Ctrl goes down a few frames before the key (the
// game reads the modifiers once a frame).
void CtrlKey(int vk)
{
    platform::win::PushKeyEvent(VK_CONTROL, true);
    WaitForFrames(3);
    platform::win::PushKeyEvent(vk, true);
    WaitForFrames(3);
    platform::win::PushKeyEvent(vk, false);
    platform::win::PushKeyEvent(VK_CONTROL, false);
    WaitForFrames(3);
}

SceneRun PlayScene(const fs::path& user, bool bOnScreen)
{
    SceneRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        if (!bMenu || !OpenPlayerSetup() || !OpenBattleList(1) || ChooseBattleRow(u"Field Test") < 0)
            return false;
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        const int32_t firstTick = GetServerGame().m_iTick;
        test_time::WaitUntil(
            [firstTick] { return gGraphics.GetFadeLevel() == 0 && GetServerGame().m_iTick > firstTick + 2; }, 30);
        WaitForFrames(10);
        std::vector<cClientCompany*> own, enemies;
        for (cClientCompany* c : g_pClientBattle ? g_pClientBattle->m_Companies : std::vector<cClientCompany*>{})
            if (c && c->GetUnitCount() > 0 && CompanyUnitClass(*c) < kBLICauldronClass)
                (IsUserCompany(*c) ? own : enemies).push_back(c);
        s.ownCompanies = int32_t(own.size());
        if (own.size() < 2 || enemies.empty())
            return false;

        // The first panel's company alone.
        if (const DlgItem* panel = FindItemNamed(u"Bli_company0"))
            s.panelCompany = panel->GetUserValue();
        PressAt(ItemMiddle(u"Bli_company0"), VK_LBUTTON);
        WaitForFrames(4);
        s.afterPanel = SelectedOfUser();
        cClientCompany* pFirst = g_pClientBattle->FindCompany(s.panelCompany);
        if (!pFirst || !pFirst->m_pServerCompany)
            return false;

        // C brings the view over it; then open ground a little ahead: the
        // company marches there.
        platform::win::PushTextInputEvent("c");
        WaitForFrames(20);
        PressAt(CompanyOnScreen(*pFirst, 0.0f, 60.0f), VK_RBUTTON);
        test_time::WaitUntil(
            [&] { return pFirst->m_pServerCompany->GetState() == cServerBattleCompany::STATE_MOVING; }, 5);
        s.bMarched = pFirst->m_pServerCompany->GetState() == cServerBattleCompany::STATE_MOVING;
        {
            const DesignPoint g = CompanyOnScreen(*pFirst, 0.0f, 60.0f), at = CompanyOnScreen(*pFirst);
            float x, y;
            pFirst->GetPosition(x, y);
            s.notes += "first company " + std::to_string(s.panelCompany) + " at " + std::to_string(x) + "," +
                       std::to_string(y) + " screen " + std::to_string(at.x) + "," + std::to_string(at.y) +
                       " ground " + std::to_string(g.x) + "," + std::to_string(g.y) + " state " +
                       std::to_string(pFirst->m_pServerCompany->GetState()) + "\n";
        }

        // A box round two of the user's companies.
        std::sort(own.begin(), own.end(), [](const cClientCompany* a, const cClientCompany* b) {
            float ax, ay, bx, by;
            a->GetPosition(ax, ay);
            b->GetPosition(bx, by);
            return ax < bx;
        });
        const DesignPoint a = CompanyOnScreen(*own[0]), b = CompanyOnScreen(*own[1]);
        Drag({std::min(a.x, b.x) - 30, std::min(a.y, b.y) - 30}, {std::max(a.x, b.x) + 30, std::max(a.y, b.y) + 30});
        s.boxed = SelectedOfUser();
        s.notes += "box " + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) + "," +
                   std::to_string(b.y) + "\n";
        gl_screen::Image shot;
        s.bShot = bOnScreen && x_shot::ShootRoot(32, 32, 800, 600, &shot);
        KeepShot("battle_interface_box");

        // An enemy company: the boxed companies go for it; then they charge.
        // The view is scrolled over the enemy first.
        const cClientCompany& enemy = *enemies.front();
        s.enemy = enemy.m_iCompanyId;
        {
            float ex = 0.0f, ey = 0.0f;
            enemy.GetPosition(ex, ey);
            gGame.GetCombatMap()->CenterViewOn(ex, ey);
            WaitForFrames(10);
        }
        MovePointer(CompanyOnScreen(enemy));
        WaitForFrames(6);
        PressAt(CompanyOnScreen(enemy), VK_RBUTTON);
        test_time::WaitUntil(
            [&] {
                for (const cClientCompany* c : own)
                    if (c->m_bSelected && c->m_pServerCompany &&
                        c->m_pServerCompany->m_pTargetCompany == enemy.m_pServerCompany)
                        return true;
                return false;
            },
            5);
        for (const cClientCompany* c : own)
            s.bAttacking = s.bAttacking || (c->m_bSelected && c->m_pServerCompany &&
                                            c->m_pServerCompany->m_pTargetCompany == enemy.m_pServerCompany);
        PressAt(ItemMiddle(u"Bli_Charge"), VK_LBUTTON);
        test_time::WaitUntil(
            [&] {
                for (const cClientCompany* c : own)
                    if (c->m_bSelected && c->m_pServerCompany &&
                        (c->m_pServerCompany->IsCharging() || c->m_pServerCompany->m_bChargeArmed ||
                         c->m_pServerCompany->m_iChargeCooldown > 0))
                        return true;
                return false;
            },
            5);
        for (const cClientCompany* c : own)
            s.bCharged = s.bCharged || (c->m_bSelected && c->m_pServerCompany &&
                                        (c->m_pServerCompany->IsCharging() || c->m_pServerCompany->m_bChargeArmed ||
                         c->m_pServerCompany->m_iChargeCooldown > 0));

        // Ctrl+1 stores them as group 0; 1 brings them back after a clear.
        CtrlKey('1');
        for (int32_t id : g_pClientBattle->m_Groups[0])
            s.group0.push_back(id);
        std::sort(s.group0.begin(), s.group0.end());
        gGame.m_User.m_pBattleInterface->DeselectAll();
        platform::win::PushTextInputEvent("1");
        WaitForFrames(4);
        s.afterKey1 = SelectedOfUser();
        return false;
    });
    return s;
}

TEST(BattleInterfaceScreen, FieldTestIsCommandedThroughTheStripTheMapAndTheKeys)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const SceneRun s = PlayScene(FreshFolder("user_battle_interface"), bOnScreen);
    ASSERT_TRUE(s.bBattleShown) << "FieldTest did not open\n" << s.game.output.substr(0, 2000);
    ASSERT_GE(s.ownCompanies, 2);
    EXPECT_NE(s.panelCompany, -1) << "panel 0 holds no company";
    EXPECT_EQ(s.afterPanel, std::vector<int32_t>{s.panelCompany});
    EXPECT_TRUE(s.bMarched) << "the right click on the ground gave no march\n" << s.notes;
    EXPECT_EQ(s.boxed.size(), 2u) << "the box did not select the two companies";
    EXPECT_TRUE(s.bAttacking) << "the right click on enemy " << s.enemy << " gave no attack";
    EXPECT_TRUE(s.bCharged) << "Charge did not charge";
    EXPECT_EQ(s.group0, s.boxed);
    EXPECT_EQ(s.afterKey1, s.boxed);
    EXPECT_EQ(s.game.exitCode, 0);
}
}  // namespace battle_interface_screen
