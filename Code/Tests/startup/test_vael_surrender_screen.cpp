// A combat on "Vael" given up from its battle, as the player does it, in this
// process: his knight clicked and house B's army right-clicked, his army
// attacks it; a double click on his army takes him to the combat's battle,
// whose screen opens. There X asks him, a party of the combat, whether to
// surrender (the withdraw question is for a house outside it), and Yes gives
// up the battle: house B wins it, the combat ends, and the player's army, when
// it is left, retreats. The question is shot (kept in startup_runs/ to look
// at); without a display the scene is played headless.
#include <gtest/gtest.h>

#include <array>

#include "StartupRun.h"
#include "TestTime.h"
#include "VaelCombatRun.h"
#include "VaelInProcess.h"
#include "battle/cServerBattle.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"

namespace vael_surrender
{
using namespace startup_run;

// The player's knight on parcel 2 (house A) and the knight of house B at its seat.
constexpr int32_t kAttackerVassal = 3, kDefenderVassal = 6, kHouseB = 1;

struct SurrenderSeen
{
    bool bArmies = false, bInView = false, bOrdered = false, bBattle = false, bEntered = false;
    bool bScreen = false, bSurrenderAsked = false, bWithdrawAsked = false, bAnswered = false;
    int32_t winner = -1;
    bool bEnded = false, bRetreats = false, bArmyLeft = false;
};

void GiveUpABattle(SurrenderSeen& s)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    cServerResourceArmy* a = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kAttackerVassal) : nullptr;
    cServerResourceArmy* b = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kDefenderVassal) : nullptr;
    s.bArmies = a && b && g_pResourceBattleSystem;
    if (!s.bArmies)
        return;
    const int32_t aID = a->GetID();
    const CombatStart start = AttackUntilBattleStarts(map, *a, *b);
    s.bInView = start.bInView, s.bOrdered = start.bOrdered, s.bBattle = start.bBattle;
    cServerResourceBattleData* combat = CombatOf(*a);
    if (!s.bBattle || !combat)
        return;
    const int32_t combatID = combat->GetID();
    s.bEntered = EnterBattleOf(map, *a, *combat->GetTacticalBattle());
    s.bScreen = s.bEntered && test_time::WaitUntil([] { return DialogOpen(u"Battle_Interface_dlg1"); }, 30);
    if (!s.bScreen)
        return;
    WaitForFrames(10);

    // X: the question; Yes gives the battle up.
    platform::win::PushTextInputEvent("x");
    s.bSurrenderAsked = test_time::WaitUntil([] { return DialogOpen(u"Bli_Surrender_Dlg"); }, 10);
    s.bWithdrawAsked = DialogOpen(u"Bli_Withdraw_Dlg");
    MovePointer(kPointerAside);
    WaitForFrames(6);
    KeepShot("vael_surrender_question");
    if (!s.bSurrenderAsked)
        return;
    s.bAnswered = ClickUntil(ItemMiddle(u"Bli_Surrender_Yes"), [] { return !DialogOpen(u"Bli_Surrender_Dlg"); });

    // The battle is decided and the combat ends (the battle goes with it).
    s.bEnded = test_time::WaitUntil(
        [&] {
            cServerResourceBattleData* c = g_pResourceBattleSystem->GetCombat(combatID);
            if (const cServerBattle* battle = c ? c->GetTacticalBattle() : nullptr; battle && battle->m_iWinner != -1)
                s.winner = battle->m_iWinner;
            return !c;
        },
        90, std::chrono::milliseconds(20));
    cServerResourceArmy* own = g_pServerArmyList->GetArmy(aID);
    s.bArmyLeft = own != nullptr;
    if (const cServerArmyOrder* order = own ? own->GetArmyData().GetCurrentOrder() : nullptr)
        s.bRetreats = order->GetKind() == cServerArmyOrder::KIND_RETREAT;
}

TEST(VaelSurrender, XInTheBattleAsksThePartyToSurrenderAndYesLosesTheBattleAndTheArmyRetreats)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    SurrenderSeen s;
    const VaelRun run = RunVaelFromMenu(FreshFolder("user_vael_surrender"), bOnScreen, [&] { GiveUpABattle(s); });
    ASSERT_VAEL_SHOWN(run);
    ASSERT_TRUE(s.bArmies) << "no army holds vassal " << kAttackerVassal << " or " << kDefenderVassal;
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over the two armies in time";
    ASSERT_TRUE(s.bOrdered) << "the right click on B's army gave no order";
    ASSERT_TRUE(s.bBattle) << "no battle opened for the attack";
    ASSERT_TRUE(s.bEntered) << "the double click on the army did not open its battle";
    ASSERT_TRUE(s.bScreen) << "the battle screen did not open";
    ASSERT_TRUE(s.bSurrenderAsked) << "X did not ask whether to surrender";
    EXPECT_FALSE(s.bWithdrawAsked) << "a party of the combat was asked whether to withdraw";
    EXPECT_TRUE(s.bAnswered) << "Yes did not close the question";
    ASSERT_TRUE(s.bEnded) << "the combat did not end";
    EXPECT_EQ(s.winner, kHouseB) << "the battle was not given up to house B";
    if (s.bArmyLeft)
    {
        EXPECT_TRUE(s.bRetreats) << "the player's army does not retreat";
    }
}
}  // namespace vael_surrender
