// The combat rating panel and the formation dialog in the battle "FieldTest"
// as a player reaches them: a click on the strip's first company selects it,
// the button beside the knight block opens the rating panel with the
// company's portrait, a right click on the company's button opens the row of
// its formations above it, and a click on the row's last button changes the
// company's formation. The screen is shot with the panel and the row open
// (left in startup_runs/ to look at); without a display the scene is played
// headless and everything but the shot is checked.
#include <gtest/gtest.h>

#include <string>

#include "BattleListRun.h"
#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "client/cClientBattle.h"
#include "dialog/DlgButton.h"
#include "interface/cFormationDialog.h"
#include "interface/cUnitPortrait.h"
#include "resource/cServerGame.h"

namespace combat_rating_field
{
using namespace startup_run;

struct RatingRun
{
    bool bBattleShown = false, bSelected = false, bPanelOpen = false, bPortrait = false, bRowOpen = false;
    int32_t companyID = -1, rowButtons = 0, askedFormation = -1, formationAfter = -1;
    bool bShot = false;
    gl_screen::Image shot;
    GameRun game;
};

RatingRun PlayRatingAndFormations(const fs::path& user, bool bOnScreen)
{
    RatingRun s;
    s.game = RunGameFromMenu(user, bOnScreen, [&](bool bMenu) {
        if (!bMenu || !OpenPlayerSetup() || !OpenBattleList(1) || ChooseBattleRow(u"Field Test") < 0)
            return false;
        s.bBattleShown = GoToBattle();
        if (!s.bBattleShown)
            return false;
        test_time::WaitUntil([] { return FindItemNamed(u"Bli_company0") && FindItemNamed(u"Bli_company0")->IsVisible(); },
                             30);
        const DesignPoint company = ItemMiddle(u"Bli_company0");
        PressAt(company, VK_LBUTTON);
        WaitForFrames(5);
        if (const DlgItem* b = FindItemNamed(u"Bli_company0"))
            s.companyID = b->GetUserValue();
        const cClientCompany* c = g_pClientBattle ? g_pClientBattle->FindCompany(s.companyID) : nullptr;
        s.bSelected = c && c->m_bSelected;
        ClickUntil(ItemMiddle(u"Bli_CombatRating_Toggle"), [] { return DialogOpen(u"BLI_CombatRating_Dlg"); });
        WaitForFrames(5);
        s.bPanelOpen = DialogOpen(u"BLI_CombatRating_Dlg");
        s.bPortrait = gBLIShowUnitPortrait != 0 && gBLIPortraitMaterial != nullptr;
        PressAt(company, VK_RBUTTON);
        WaitForFrames(5);
        s.bRowOpen = DialogOpen(u"Formation_Dlg");
        DlgButton* last = nullptr;
        for (DlgButton* b : gFormationButtons)
            if (b && b->IsVisible())
                ++s.rowButtons, last = b;
        MovePointer({780, 40});
        WaitForFrames(10);
        s.bShot = bOnScreen && ShootClient(&s.shot);
        KeepShot("combat_rating_field");
        if (!last)
            return false;
        s.askedFormation = last->GetBaseImpId(DLG_BASE_IMP_2);
        const RECT r = last->GetRect();
        PressAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, VK_LBUTTON);
        // The order takes effect ten ticks on.
        const int32_t from = GetServerGame().m_iTick;
        test_time::WaitUntil([from] { return GetServerGame().m_iTick > from + 15; }, 30);
        const cServerBattle* battle = GetServerGame().GetServerBattle(0);
        const cServerBattleCompany* server = battle ? battle->FindCompany(s.companyID) : nullptr;
        s.formationAfter = server ? server->m_iFormationKind : -1;
        return false;
    });
    return s;
}

TEST(CombatRatingFieldScreen, ASelectedCompanysRatingPanelAndFormationRowOpenAndTheRowChangesItsFormation)
{
    static gl_screen::Display display;
    const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
    const RatingRun s = PlayRatingAndFormations(FreshFolder("user_combat_rating_field"), bOnScreen);
    ASSERT_TRUE(s.bBattleShown) << s.game.output.substr(0, 2000);
    EXPECT_TRUE(s.bSelected) << "the click did not select company " << s.companyID;
    EXPECT_TRUE(s.bPanelOpen) << "the rating panel did not open";
    EXPECT_TRUE(s.bPortrait) << "no portrait for the one selected company";
    EXPECT_TRUE(s.bRowOpen) << "the right click did not open the formation row";
    EXPECT_GT(s.rowButtons, 0);
    EXPECT_GE(s.askedFormation, 0);
    EXPECT_EQ(s.formationAfter, s.askedFormation) << "the company did not take the formation";
    EXPECT_EQ(s.game.exitCode, 0);
    if (!s.bShot)
        GTEST_SKIP() << "no display: the scene was played headless, without a shot";
}
}  // namespace combat_rating_field
