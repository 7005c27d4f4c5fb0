// A siege on "Vael" fought out while the player stays on the kingdom map:
// his knight clicked, then a right click on the castle of Brenmoor, house B's
// seat, which his army marches on and besieges. The siege opens its battle on
// the castle's layout; the player never enters it, so once the grace period
// after its start is over both sides are the battle AI's. The battle decides
// the siege: either A's army has taken the castle (and with it Brenmoor, the
// scenario's win goal) or the garrison, which mans the castle, has beaten it
// off; the combat ends, the castle's owner and the message log show the
// outcome. House B's knight starts at P8 (a staged copy of the scenario),
// away from his castle, so that his army does not meet A's on the way and
// the castle's garrison holds it. The kingdom is shot once the siege is over
// (written beside the tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "VaelTownInstall.h"
#include "XShot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "houses/cRegion.h"
#include "interface/User.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"

namespace vael_siege
{
using namespace startup_run;

// The besieger: the player's knight on parcel 2 (house A); the besieged:
// house B, Brenmoor's castle on parcel 5.
constexpr int32_t kBesiegingVassal = 3, kHouseA = 0, kHouseB = 1;
constexpr const char16_t* kBrenmoor = u"Brenmoor";
constexpr int kClientWidth = 800, kClientHeight = 600;

struct SiegeSeen
{
    bool bArmy = false, bCastle = false, bInView = false, bSelected = false, bOrdered = false;
    int32_t castleParcel = -1, castleOwnerAtStart = -1;
    std::array<int32_t, 2> armyTile{-1, -1}, castleTile{-1, -1};
    // The siege and its battle.
    bool bSiege = false, bBattle = false;
    int32_t combatKind = -1, battleCastleOwner = -2, attacker = -1, defender = -1, startTick = -1;
    // The companies of each house in the battle once it has started.
    int32_t companiesA = -1, companiesB = -1;
    // Both sides under the AI, the player never in the battle.
    bool bBothAI = false, bPlayerEntered = false, bLeftKingdomMap = false;
    int32_t bothAITick = -1;
    // How it ended.
    bool bEnded = false, bLogReports = false, bWinGoal = false;
    int32_t winner = -1, endTick = -1, castleOwnerAfter = -1;
    bool bShot = false;
    gl_screen::Image after;
};

cRegion* Brenmoor()
{
    for (int32_t id = 1; id < 100; ++id)
        if (cRegion* r = gGame.GetRegion(id); r && r->GetName() == std::u16string(kBrenmoor))
            return r;
    return nullptr;
}

// The player's watch over the map while the siege runs: he stays on the
// kingdom map and never enters the battle.
void Watch(SiegeSeen& s, const cServerBattle* battle)
{
    const User& me = gGame.m_User;
    s.bLeftKingdomMap = s.bLeftKingdomMap || !gGame.IsKingdomMapCurrent();
    if (battle)
        s.bPlayerEntered = s.bPlayerEntered || battle->IsPlayerPresent(me.m_iPlayerID);
}

void BesiegeBrenmoor(bool bOnScreen, SiegeSeen& s)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    cServerResourceArmy* a = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kBesiegingVassal) : nullptr;
    const cRegion* region = Brenmoor();
    const cServerResourceParcel* castle = region ? region->m_pEstateParcel : nullptr;
    s.bArmy = a != nullptr;
    s.bCastle = castle && castle->GetKind() == cServerResourceParcel::KIND_CASTLE;
    if (!s.bArmy || !s.bCastle || !g_pResourceBattleSystem)
        return;
    const int32_t aID = a->GetID();
    s.castleParcel = castle->GetId();
    s.castleOwnerAtStart = castle->GetOwnerPlayerID();
    a->GetArmyData().cServerResourceObjectData::GetTilePosition(&map, s.armyTile[0], s.armyTile[1]);
    // The middle of the castle's building square (its seed tile is the
    // square's corner).
    castle->GetSeedColRow(s.castleTile[0], s.castleTile[1]);
    s.castleTile[0] += 2;
    s.castleTile[1] += 2;

    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    s.bInView = BringCloserUntil(map, s.armyTile, s.castleTile, [&] {
        const DesignPoint atA = TileOnScreen(map, s.armyTile), atC = TileOnScreen(map, s.castleTile);
        return map.IsInView(atA.x, atA.y) && map.IsInView(atC.x, atC.y);
    });
    MovePointer(kPointerAside);
    if (!s.bInView)
        return;

    // A's knight clicked, then B's castle right-clicked.
    User& me = gGame.m_User;
    PressAt(TileOnScreen(map, s.armyTile), VK_LBUTTON);
    MovePointer(kPointerAside);
    s.bSelected = test_time::WaitUntil(
        [&] { return me.GetSelectedArmyCount() == 1 && me.m_aiSelectedArmies[0] == aID; }, 15);
    for (int attempt = 0; s.bSelected && attempt < 3 && !s.bOrdered; ++attempt)
    {
        PressAt(TileOnScreen(map, s.castleTile), VK_RBUTTON);
        MovePointer(kPointerAside);
        s.bOrdered = test_time::WaitUntil([&] { return a->GetArmyData().GetOrderCount() > 0; }, 10);
    }
    if (!s.bOrdered)
        return;

    // The march, until the siege of the castle opens its battle.
    const int32_t parcel = s.castleParcel;
    cServerResourceBattleData* siege = nullptr;
    cServerBattle* battle = nullptr;
    test_time::WaitUntil(
        [&] {
            Watch(s, nullptr);
            siege = g_pResourceBattleSystem->GetCombatAtParcel(parcel);
            battle = siege ? siege->GetTacticalBattle() : nullptr;
            return battle != nullptr;
        },
        120, std::chrono::milliseconds(10));
    s.bSiege = siege != nullptr;
    if (!battle)
        return;
    s.bBattle = true;
    const int32_t combatID = siege->GetID();
    s.combatKind = siege->m_iKind;
    s.startTick = battle->GetStartTick();
    s.attacker = battle->m_iAttackerPlayerID;
    s.defender = battle->m_iDefenderPlayerID;
    test_time::WaitUntil([&] { return battle->m_iTicksRun > 0; }, 30, std::chrono::milliseconds(2));
    s.companiesA = s.companiesB = 0;
    for (const auto& company : battle->GetCompanies())
        (company->m_iPlayerID == kHouseA ? s.companiesA : s.companiesB) += company->m_iUnitCount > 0 ? 1 : 0;

    // The grace period after the start ends with neither side watched: both
    // are the AI's.
    s.bBothAI = test_time::WaitUntil(
        [&] {
            Watch(s, battle);
            return battle->IsDecided() ||
                   (battle->GetBehaviorManager(kHouseA) != nullptr && battle->GetBehaviorManager(kHouseB) != nullptr);
        },
        90, std::chrono::milliseconds(10)) &&
                !battle->IsDecided();
    s.bothAITick = GetServerGame().m_iTick;
    s.battleCastleOwner = battle->m_iCastleOwner;

    // The battle decides the siege, which ends with it.
    test_time::WaitUntil(
        [&] {
            Watch(s, battle);
            return battle->IsDecided();
        },
        180, std::chrono::milliseconds(20));
    s.winner = battle->m_iWinner;
    s.bEnded = test_time::WaitUntil(
        [&] { return !g_pResourceBattleSystem->GetCombat(combatID) && !GetServerGame().GetFirstServerBattle(); }, 60,
        std::chrono::milliseconds(20));
    s.endTick = GetServerGame().m_iTick;
    s.castleOwnerAfter = castle->GetOwnerPlayerID();
    s.bWinGoal = DialogOpen(u"EndGamePopUp");
    for (const std::u16string& line : cUIMessageSystem::Get().GetLogTexts())
        s.bLogReports = s.bLogReports || line.find(u"victorious") != std::u16string::npos ||
                        line.find(u"defeated") != std::u16string::npos;
    WaitForFrames(5);
    s.bShot = bOnScreen && x_shot::ShootRoot(32, 32, kClientWidth, kClientHeight, &s.after);
}

class VaelSiege : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline SiegeSeen s_Seen;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path user = FreshFolder("user_vael_siege");
        // House B's knight starts at P8, away from his castle, which his
        // garrison holds.
        const fs::path install = StageVaelEdited("stage_vael_siege", [](std::string text) {
            const std::string from = "\t6\t26\t20\t", to = "\t6\t26\t32\t";
            if (const size_t at = text.find(from); at != std::string::npos)
                text.replace(at, from.size(), to);
            return text;
        });
        s_Run = RunVaelFromMenu(user, bOnScreen, [&] { BesiegeBrenmoor(bOnScreen, s_Seen); }, install);
        if (s_Seen.bShot)
            gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/startup_vael_siege_after.bmp", s_Seen.after);
    }
};

TEST_F(VaelSiege, TheSiegeOfBrenmoorIsFoughtOutByBothSidesAIWhileThePlayerStaysOnTheKingdomMap)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const SiegeSeen& s = s_Seen;
    ASSERT_TRUE(s.bArmy) << "no army holds vassal " << kBesiegingVassal;
    ASSERT_TRUE(s.bCastle) << "Brenmoor has no castle";
    EXPECT_EQ(s.castleOwnerAtStart, kHouseB);
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over the army and the castle in time";
    ASSERT_TRUE(s.bSelected) << "the click did not select the knight";
    ASSERT_TRUE(s.bOrdered) << "the right click on the castle at (" << s.castleTile[0] << "," << s.castleTile[1]
                            << ") gave no order";
    ASSERT_TRUE(s.bBattle) << "no siege battle opened at parcel " << s.castleParcel;
    EXPECT_EQ(s.combatKind, int32_t(cServerResourceBattleData::KIND_CASTLE));
    EXPECT_EQ(s.battleCastleOwner, kHouseB);
    EXPECT_EQ(std::minmax(s.attacker, s.defender), std::minmax(kHouseA, kHouseB));
    EXPECT_GT(s.companiesA, 0);
    EXPECT_GT(s.companiesB, 0) << "the garrison defends its castle";
    EXPECT_TRUE(s.bBothAI) << "both sides are the AI's once the grace period is over";
    EXPECT_FALSE(s.bPlayerEntered);
    EXPECT_FALSE(s.bLeftKingdomMap) << "the player stays on the kingdom map";
    ASSERT_NE(s.winner, -1) << "the siege battle was not decided";
    ASSERT_TRUE(s.bEnded) << "the siege did not end";
    // The castle is the winner's: taken by A, or kept by B.
    EXPECT_EQ(s.castleOwnerAfter, s.winner);
    // Taking Brenmoor meets the scenario's win goal.
    EXPECT_EQ(s.bWinGoal, s.winner == kHouseA);
    EXPECT_TRUE(s.bLogReports) << "the message log has no line on the siege";
}

}  // namespace vael_siege
