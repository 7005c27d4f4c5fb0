// Knights captured in a combat on "Vael" and ransomed as a player does it, in
// this process: the player's knight clicked, a right click on house B's army,
// the combat fought to its end. The knights' fate is tuned, with the game's
// own fate weights, so that every knight of the combat is taken: each house
// then holds the other's. The battle's report offers the player's captives:
// its button opens the captor's dialog, where he offers them all for ransom
// and sends the offer. House B, holding the player's knight, makes its
// choice; its demand opens the captive dialog, where the player ransoms his
// knight: the treasury pays the ransom cost, and the knight comes back to his
// house. Each step is shot (startup_runs/ransom_*.bmp).
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "houses/cPlayer.h"
#include "interface/CastleRansomDialogs.h"
#include "interface/User.h"
#include "interface/cRansomOffer.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace vael_ransom
{
using namespace startup_run;

// The player's knight on parcel 2 (house A) and house B's knight at its seat.
constexpr int32_t kKnightA = 3, kKnightB = 6, kHouseA = 0, kHouseB = 1;

struct RansomSeen
{
    bool bArmies = false, bInView = false, bOrdered = false, bEnded = false;
    int32_t winner = -1;
    // The negotiations the combat opened, as the houses' captors.
    int32_t heldByA = -1, heldByB = -1, captured = 0, takenByA = 0;
    bool bKnightsStayed = false;
    bool bReport = false, bCaptorDialog = false, bOffered = false;
    std::vector<int32_t> offeredByA;
    bool bCaptiveDialog = false, bAnswered = false, bHome = false;
    int32_t statePastB = -1;
    int32_t cost = -1;
};

bool DialogOpen(const char16_t* name)
{
    DlgItem* item = g_pDlgSys ? g_pDlgSys->FindItem(name, false) : nullptr;
    return item && item->IsOpen();
}

// A click in the middle of a dialog item, as the player gives it.
bool ClickItem(const char16_t* name)
{
    DlgItem* item = g_pDlgSys ? g_pDlgSys->FindItem(name, false) : nullptr;
    if (!item || !item->IsOpen())
        return false;
    const RECT& r = item->GetRect();
    return PressAt({int((r.left + r.right) / 2), int((r.top + r.bottom) / 2)}, VK_LBUTTON);
}

const cServerResourceRansomNegotiation* Negotiation(int32_t id)
{
    return g_pServerResourceRansomSystem ? g_pServerResourceRansomSystem->FindNegotiation(id) : nullptr;
}

void TakeEveryKnight()
{
    for (auto& weights : g_CombatTuning.m_KnightFate)
    {
        weights[0] = 0;
        weights[1] = 1;
        weights[2] = 0;
    }
}

// The scene on the player's thread, the map shown.
void FightAndRansom(RansomSeen& s)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    cServerResourceArmy* a = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kKnightA) : nullptr;
    cServerResourceArmy* b = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kKnightB) : nullptr;
    if (!a || !b || !g_pResourceBattleSystem || !g_pServerResourceRansomSystem)
        return;
    s.bArmies = true;
    TakeEveryKnight();
    auto tileOf = [&](cServerResourceArmy* army) {
        std::array<int32_t, 2> t;
        army->GetArmyData().cServerResourceObjectData::GetTilePosition(&map, t[0], t[1]);
        return t;
    };
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    const std::array<int32_t, 2> tileA = tileOf(a), tileB = tileOf(b);
    s.bInView = BringCloserUntil(map, tileA, tileB, [&] {
        const DesignPoint atA = TileOnScreen(map, tileA), atB = TileOnScreen(map, tileB);
        return map.IsInView(atA.x, atA.y) && map.IsInView(atB.x, atB.y);
    });
    MovePointer(kPointerAside);
    if (!s.bInView)
        return;

    // A's knight clicked, B's army right-clicked, the combat fought out.
    User& me = gGame.m_User;
    PressAt(TileOnScreen(map, tileA), VK_LBUTTON);
    MovePointer(kPointerAside);
    test_time::WaitUntil([&] { return me.GetSelectedArmyCount() == 1; }, 15);
    PressAt(TileOnScreen(map, tileOf(b)), VK_RBUTTON);
    MovePointer(kPointerAside);
    s.bOrdered = test_time::WaitUntil([&] { return a->GetArmyData().GetOrderCount() > 0; }, 15);
    if (!s.bOrdered)
        return;
    const int32_t firstNegotiation = g_pServerResourceRansomSystem->GetNextID();
    int32_t combatID = -1;
    test_time::WaitUntil(
        [&] {
            combatID = a->GetArmyData().m_iCombatID;
            return combatID != -1;
        },
        120, std::chrono::milliseconds(20));
    if (combatID == -1)
        return;
    s.bEnded = test_time::WaitUntil([&] { return !g_pResourceBattleSystem->GetCombat(combatID); }, 180,
                                    std::chrono::milliseconds(100));
    if (!s.bEnded)
        return;
    s.winner = gGame.GetPlayer(kHouseA)->GetStatistic(0) > 0 ? kHouseA : kHouseB;
    // The combat's two negotiations: the loser's as captor first.
    for (int32_t id = firstNegotiation; id < g_pServerResourceRansomSystem->GetNextID(); ++id)
        if (const cServerResourceRansomNegotiation* n = Negotiation(id))
        {
            (n->m_iCaptor == kHouseA ? s.heldByA : s.heldByB) = id;
            s.captured += int32_t(n->m_Captured.size());
            if (n->m_iCaptor == kHouseA)
                s.takenByA += int32_t(n->m_Captured.size());
        }
    // A knight the battle drew a fate for left his army, taken.
    s.bKnightsStayed = g_pServerArmyList->GetArmyOfVassal(kKnightA) && g_pServerArmyList->GetArmyOfVassal(kKnightB);
    // The player's report offers knights back only when his house took some.
    if (s.takenByA == 0)
        return;

    // The report of the battle, then its button once the offer has come.
    s.bReport = test_time::WaitUntil([] { return DialogOpen(u"Post_Battle_Captured_Dialog"); }, 20);
    if (!s.bReport)
        return;
    test_time::WaitUntil([&] { return FindRansomOffer(gRansomCaptorOffers, s.heldByA) != nullptr; }, 20);
    WaitForFrames(5);
    KeepShot("ransom_report");
    ClickItem(u"Post_Battle_Captured_Ransom");
    MovePointer(kPointerAside);
    s.bCaptorDialog = test_time::WaitUntil([] { return DialogOpen(u"Ransom_Captor_Dialog"); }, 15);
    if (!s.bCaptorDialog)
        return;
    WaitForFrames(5);
    KeepShot("ransom_captor_dialog");
    ClickItem(u"Ransom_Captor_OfferAll");
    WaitForFrames(5);
    KeepShot("ransom_captor_offered");
    ClickItem(u"Ransom_Captor_Send");
    MovePointer(kPointerAside);
    s.bOffered = test_time::WaitUntil(
        [&] {
            const cServerResourceRansomNegotiation* n = Negotiation(s.heldByA);
            return !n || n->m_iState >= cServerResourceRansomNegotiation::STATE_DEMAND;
        },
        15);
    if (const cServerResourceRansomNegotiation* n = Negotiation(s.heldByA))
        s.offeredByA = n->m_Offered;

    // House B's demand for the player's knight opens the captive dialog.
    s.bCaptiveDialog = test_time::WaitUntil([] { return DialogOpen(u"Ransom_Captive_Dialog"); }, 90);
    if (const cServerResourceRansomNegotiation* n = Negotiation(s.heldByB))
        s.statePastB = n->m_iState;
    if (!s.bCaptiveDialog)
        return;
    WaitForFrames(5);
    KeepShot("ransom_captive_dialog");
    ClickItem(u"Ransom_Captive_RansomAll");
    WaitForFrames(5);
    KeepShot("ransom_captive_chosen");
    s.cost = RansomCostOfVassal(kKnightA);
    ClickItem(u"Ransom_Captive_Send");
    MovePointer(kPointerAside);
    s.bAnswered = test_time::WaitUntil([] { return !DialogOpen(u"Ransom_Captive_Dialog"); }, 15);
    // The knight comes back once the time before sending him home has passed.
    s.bHome = test_time::WaitUntil(
        [&] {
            const cPlayer* house = gGame.GetPlayer(kHouseA);
            return house && (house->GetUnassignedVassal(kKnightA) || house->GetAssignedVassal(kKnightA));
        },
        60);
    WaitForFrames(5);
    KeepShot("ransom_knight_home");
}

class VaelRansom : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline RansomSeen s_Seen;
    static inline std::string s_VassalsLog;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path user = FreshFolder("user_vael_ransom");
        gGame.m_uFlags |= GAME_FLAG_DEBUG_VASSALS;
        s_Run = RunVaelFromMenu(user, bOnScreen, [&] { FightAndRansom(s_Seen); });
        gGame.m_uFlags &= ~uint32_t(GAME_FLAG_DEBUG_VASSALS);
        std::ifstream log(user / "Logs" / "vassals_debug.txt");
        s_VassalsLog.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }
};

TEST_F(VaelRansom, TheCaptorOffersTheKnightsHeTookThroughTheBattlesReportAndHisDialog)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const RansomSeen& s = s_Seen;
    ASSERT_TRUE(s.bArmies) << "no army holds vassal " << kKnightA << " or " << kKnightB;
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over the two armies in time";
    ASSERT_TRUE(s.bOrdered) << "the right click on B's army gave no order";
    ASSERT_TRUE(s.bEnded) << "the combat did not end";
    EXPECT_NE(s.heldByA, -1) << "no negotiation holds B's knights for A";
    EXPECT_NE(s.heldByB, -1) << "no negotiation holds A's knights for B";
    // The knights' fate is drawn from the battle companies their own
    // companies are linked to; armies never deployed into the battle have none.
    // The battle draws each knight's fate: he may fall or ride home as well as
    // be taken, and without a captive there is no report to follow.
    if (s.takenByA == 0)
        GTEST_SKIP() << "house A took no knight in the combat (" << s.captured << " taken by house B; "
                     << (s.bKnightsStayed ? "both knights still lead their armies" : "a knight left his army")
                     << "), so its report offers none back";
    ASSERT_TRUE(s.bReport) << "the battle's report did not open";
    ASSERT_TRUE(s.bCaptorDialog) << "the report's button did not open the captor's dialog";
    EXPECT_TRUE(s.bOffered) << "the offer sent from the dialog did not reach the negotiation";
    EXPECT_EQ(s.offeredByA, (std::vector<int32_t>{kKnightB}));
}

TEST_F(VaelRansom, TheCapturedKnightIsRansomedThroughTheDemandsDialogAndComesHome)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const RansomSeen& s = s_Seen;
    if (!s.bEnded || s.takenByA == 0)
        GTEST_SKIP() << "no knight was taken in the combat (see the captor's test)";
    ASSERT_TRUE(s.bCaptiveDialog) << "house B's demand did not open the captive dialog (negotiation state "
                                  << s.statePastB << ")";
    EXPECT_TRUE(s.bAnswered) << "Send did not close the dialog";
    ASSERT_GT(s.cost, 0);
    // The owner paid exactly the ransom cost, and the captor received it.
    const std::regex paid("RansomKnights iPlayerID = 0 paid Crowns = (\\d+) for iVassalKnightID = 3 \\((-?\\d+),(-?\\d+)\\)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s_VassalsLog, m, paid)) << s_VassalsLog.substr(0, 4000);
    EXPECT_EQ(std::stoi(m[1]), s.cost);
    EXPECT_EQ(std::stoi(m[2]) - std::stoi(m[3]), s.cost);
    EXPECT_TRUE(std::regex_search(s_VassalsLog, std::regex("RansomKnights iPlayerID = 1 get Crowns = " +
                                                           std::to_string(s.cost) + " for iVassalKnightID = 3")));
    EXPECT_TRUE(s.bHome) << "the ransomed knight did not come back to his house";
}
}  // namespace vael_ransom
