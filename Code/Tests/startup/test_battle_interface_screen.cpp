// The battle screen of "FieldTest" commanded with the mouse and the keys as a
// player does, to the battle's end: a click on the strip's first panel
// selects its company alone; a right click on open ground a little ahead of
// it sends it marching there; a box dragged round two of the user's companies
// selects both; a right click on an enemy company orders them to attack it;
// the Charge button charges them; a right click on the spearmen's panel opens
// the formation dialog above it, whose Hedgehog button forms them into a
// hedgehog; Ctrl+1 makes the two company group 0, and the key 1 selects the
// group again after a click on nothing cleared the selection. Then each
// company is sent at the enemy from its panel, the fight is fought out, and
// the battle scoring screen lists both houses: each row its kills over the
// men the other house fielded. The scene plays a variant of the scenario
// (fixtures/FieldCommand.txt, staged in FieldTest's place: the houses nearer,
// spearmen for the footmen, a smaller enemy) so the fight ends soon. The
// strip, the formation dialog and the scoring screen are shot (kept in
// startup_runs/ to look at). Without a display the scene is played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "BattleCommandRun.h"
#include "BattleListRun.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgListbox.h"
#include "interface/User.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cFormationDialog.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"

namespace battle_interface_screen
{
using namespace startup_run;
using namespace startup_run::battle_command;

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
    bool bFormationDialog = false;      // the right click on the spearmen's panel opened it
    std::vector<int32_t> formations;    // the formations its buttons offered, left to right
    bool bHedgehog = false;             // the spearmen took the Hedgehog formation
    bool bFormationClosed = false;      // the dialog closed with the press
    std::vector<int32_t> group0;        // group 0 after Ctrl+1
    std::vector<int32_t> afterKey1;     // the selection after a clear and the key 1
    int32_t fielded[2] = {0, 0};        // the men of each house at the start
    std::u16string endScreen;
    int32_t winner = -2, ticksRun = -1;
    std::vector<std::u16string> scoringRows;  // the first column of each house's row
    bool bShot = false;
    std::string notes;  // where things stood, for a failure's message
    GameRun game;
};

SceneRun PlayScene(const fs::path& user, bool bOnScreen, const fs::path& install)
{
    SceneRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        const bool bSetup = bMenu && OpenPlayerSetup(), bList = bSetup && OpenBattleList(1);
        const bool bRow = bList && ChooseBattleRow(u"Field Test") >= 0;
        s.notes += std::string("menu ") + (bMenu ? "up" : "missing") + ", setup " + (bSetup ? "open" : "closed") +
                   ", battle list " + (bList ? "shown" : "missing") + ", row " + (bRow ? "chosen" : "missing") + "\n";
        if (!bRow)
        {
            FrontEndList list(kBattleListbox);
            for (int32_t i = 0; i < list.Count(); ++i)
                s.notes += "row " + U16ToUtf8(list.Text(i) ? list.Text(i) : u"") + "\n";
            return false;
        }
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        const int32_t firstTick = GetServerGame().m_iTick;
        test_time::WaitUntil(
            [firstTick] { return gGraphics.GetFadeLevel() == 0 && GetServerGame().m_iTick > firstTick + 2; }, 30);
        WaitForFrames(10);
        std::vector<cClientCompany*> own, enemies;
        ListCompanies(own, enemies);
        s.ownCompanies = int32_t(own.size());
        if (own.size() < 2 || enemies.empty())
            return false;
        if (const cServerBattle* b = GetServerGame().GetServerBattle(g_pClientBattle->m_iBattleID))
            for (int32_t h = 0; h < 2; ++h)
                s.fielded[h] = MenOfHouse(*b, h);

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
        RightClickCompany(enemy);
        s.bAttacking = test_time::WaitUntil([&] { return AnySelectedAttacking(own, enemy); }, 5);
        PressAt(ItemMiddle(u"Bli_Charge"), VK_LBUTTON);
        s.bCharged = test_time::WaitUntil([&] { return AnySelectedCharging(own); }, 5);

        // Hedgehog for the spearmen: a right click on their panel opens the
        // formation dialog above it, one button per formation.
        const cClientCompany* pSpears = nullptr;
        for (const cClientCompany* c : own)
            if (c->m_pUnitType && c->m_pUnitType->m_Name == "Spearmen")
                pSpears = c;
        const std::u16string spearsPanel = pSpears ? PanelOf(pSpears->m_iCompanyId) : std::u16string();
        if (!spearsPanel.empty())
        {
            PressAt(ItemMiddle(spearsPanel.c_str()), VK_RBUTTON);
            s.bFormationDialog = test_time::WaitUntil([] { return DialogOpen(u"Formation_Dlg"); }, 5);
        }
        const DlgButton* pHedgehog = nullptr;
        std::vector<const DlgButton*> shown;
        for (const DlgButton* b : gFormationButtons)
            if (s.bFormationDialog && b && b->IsVisible())
                shown.push_back(b);
        std::sort(shown.begin(), shown.end(),
                  [](const DlgButton* a, const DlgButton* b) { return a->GetRect().left < b->GetRect().left; });
        for (const DlgButton* b : shown)
        {
            s.formations.push_back(b->GetBaseImpId(DLG_BASE_IMP_2));
            if (s.formations.back() == FORMATION_HEDGEHOG)
                pHedgehog = b;
        }
        MovePointer({780, 40});
        WaitForFrames(4);
        KeepShot("battle_interface_formations");
        if (pHedgehog && pSpears->m_pServerCompany)
        {
            const RECT r = pHedgehog->GetRect();
            PressAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, VK_LBUTTON);
            s.bHedgehog = test_time::WaitUntil(
                [&] { return pSpears->m_pServerCompany->m_iFormationKind == FORMATION_HEDGEHOG; }, 5);
            s.bFormationClosed = test_time::WaitUntil([] { return !DialogOpen(u"Formation_Dlg"); }, 5);
        }

        // Ctrl+1 stores them as group 0; 1 brings them back after a clear.
        CtrlKey('1');
        for (int32_t id : g_pClientBattle->m_Groups[0])
            s.group0.push_back(id);
        std::sort(s.group0.begin(), s.group0.end());
        gGame.m_User.m_pBattleInterface->DeselectAll();
        platform::win::PushTextInputEvent("1");
        WaitForFrames(4);
        s.afterKey1 = SelectedOfUser();

        if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
            s.notes += "the fight from battle tick " + std::to_string(b->m_iTicksRun) + "\n";
        // The fight fought out: each company with men left is chosen on its
        // panel and sent at an enemy company, until an end screen comes.
        test_time::WaitUntil(
            [&] {
                for (const cClientCompany* c : own)
                {
                    const cClientCompany* target = LivingEnemy();
                    const std::u16string panel = PanelOf(c->m_iCompanyId);
                    if (!target || !OpenEndScreen().empty() || panel.empty() || c->GetUnitCount() <= 0 ||
                        !c->m_pServerCompany || c->m_pServerCompany->m_pTargetCompany)
                        continue;
                    PressAt(ItemMiddle(panel.c_str()), VK_LBUTTON);
                    WaitForFrames(2);
                    RightClickCompany(*target);
                }
                return test_time::WaitUntil([] { return !OpenEndScreen().empty(); }, 10);
            },
            100);
        if (const cServerBattle* b = GetServerGame().GetServerBattle(0))
        {
            s.winner = b->m_iWinner, s.ticksRun = b->m_iTicksRun;
            for (const auto& c : b->GetCompanies())
                s.notes += "company " + std::to_string(c->m_iCompanyID) + " of house " + std::to_string(c->m_iPlayerID) +
                           ": " + std::to_string(c->m_iUnitCount) + " men, state " + std::to_string(c->GetState()) +
                           (c->m_pTargetCompany ? ", a target" : "") + "\n";
        }
        MovePointer({780, 40});
        WaitForFrames(10);
        s.endScreen = OpenEndScreen();
        for (int32_t i = 0; i < 16; ++i)
            if (const auto* list = dynamic_cast<const DlgListbox*>(FindItemNamed(WFormat(u"BSS_StatsListbox%d", i)));
                list && list->GetItemCount() > 0)
                s.scoringRows.push_back(list->GetItemColumnText(0, 0) ? list->GetItemColumnText(0, 0) : u"");
        KeepShot("battle_interface_scoring");
        return false;
    }, install);
    return s;
}

TEST(BattleInterfaceScreen, FieldTestIsCommandedThroughTheStripTheMapAndTheKeys)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const fs::path install = StageBattleFixture("stage_battle_interface", "FieldCommand", "FieldTest");
    const SceneRun s = PlayScene(FreshFolder("user_battle_interface"), bOnScreen, install);
    ASSERT_TRUE(s.bBattleShown) << "FieldTest did not open: " << s.notes << s.game.output.substr(0, 2000);
    ASSERT_GE(s.ownCompanies, 2);
    EXPECT_NE(s.panelCompany, -1) << "panel 0 holds no company";
    EXPECT_EQ(s.afterPanel, std::vector<int32_t>{s.panelCompany});
    EXPECT_TRUE(s.bMarched) << "the right click on the ground gave no march\n" << s.notes;
    EXPECT_EQ(s.boxed.size(), 2u) << "the box did not select the two companies";
    EXPECT_TRUE(s.bAttacking) << "the right click on enemy " << s.enemy << " gave no attack";
    EXPECT_TRUE(s.bCharged) << "Charge did not charge";
    EXPECT_TRUE(s.bFormationDialog) << "the right click on the spearmen's panel opened no formation dialog";
    EXPECT_EQ(s.formations, (std::vector<int32_t>{FORMATION_BOX, FORMATION_LINE, FORMATION_PHALANX,
                                                  FORMATION_HEDGEHOG}));
    EXPECT_TRUE(s.bHedgehog) << "the Hedgehog button did not form the spearmen into a hedgehog";
    EXPECT_TRUE(s.bFormationClosed);
    EXPECT_EQ(s.group0, s.boxed);
    EXPECT_EQ(s.afterKey1, s.boxed);
    EXPECT_NE(s.winner, -1) << "not decided after " << s.ticksRun << " battle ticks\n" << s.notes;
    ASSERT_EQ(s.endScreen, u"BattleScoringScreen_Dlg");
    // Each house's row: its kills over the men the other house fielded.
    ASSERT_EQ(s.scoringRows.size(), 2u);
    for (int32_t h = 0; h < 2; ++h)
    {
        const std::string row = U16ToUtf8(s.scoringRows[size_t(h)]);
        const std::string over = "/" + std::to_string(s.fielded[1 - h]);
        EXPECT_GT(s.fielded[1 - h], 0);
        EXPECT_TRUE(row.size() > over.size() && row.compare(row.size() - over.size(), over.size(), over) == 0)
            << "house " << h << ": " << row;
    }
    EXPECT_EQ(s.game.exitCode, 0);
}
}  // namespace battle_interface_screen
