// The purchasing behavior of a computer house: the castle rebuild need from
// the desired layout shares, the choice among needs, and that nothing is
// bought when nothing is needed.
#include "ai/cPurchasingBehavior.h"

#include <cmath>

#include "../TestCastleLayouts.h"
#include "AIHousesFixture.h"
#include "ServerReset.h"
#include "ai/cAIPersonality.h"
#include "ai/cResourceBehaviorManager.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceCastleParcel.h"

namespace
{
// House 0, a computer house with 1000 crowns, holds regions 1 and 2 whose
// estates (parcels 10 and 20) are castles with vassals in the wooden layout
// "Castle_Wood_S_1.cas"; the stone layout "Castle_Stone_S_1.cas" is in the
// layout list too.
class PurchasingTest : public AIHousesTest
{
protected:
    void SetUp() override
    {
        AIHousesTest::SetUp();
        ResetServerGame();
        cCastleLayoutList::Get().Clear();
        m_pWood = &AddTestCastleLayout(u"Castle_Wood_S_1.cas", {}, 200, 10);
        m_pStone = &AddTestCastleLayout(u"Castle_Stone_S_1.cas", {}, 600, 10);
        AddHouses(2);
        const float origin[3] = {0, 0, 0};
        for (int32_t region : {1, 2})
        {
            GiveRegion(0, region, 1);
            const int32_t id = 10 * region;
            gGame.GetRegion(region)->m_iEstateParcelId = id;
            auto* castle = static_cast<cServerResourceCastleParcel*>(
                GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(cServerResourceParcel::KIND_CASTLE, id, origin));
            castle->m_iOwner = 0;
            castle->GetParcelData().m_iVassalID = 900 + region;
            castle->m_pCastleLayout = m_pWood->m_pLayout.get();
            m_Castles.push_back(castle);
        }
        House(0).m_iTreasury = 1000;
        cAIPlayer& ai = MakeComputer(0, "none");
        m_pBehavior = ai.GetBehaviorManager().GetPurchasingBehavior();
        ASSERT_TRUE(m_pBehavior->OnStart());
        cAIPersonality& p = ai.GetInstantPersonality();
        p.iCrownsToKeepOnHand = 0;
        p.fPurchasingRandomness = 0.0f;
        p.fCastleUpgradeNeedWeight = 2.0f;
    }
    void TearDown() override
    {
        ResetServerGame();
        cCastleLayoutList::Get().Clear();
        AIHousesTest::TearDown();
    }
    cAIPersonality& Personality() { return House(0).GetAIController()->GetInstantPersonality(); }
    // One castleRatios record: wood and stone shares at a threshold.
    static cCastleRatio Ratio(int32_t threshold, float wood, float stone)
    {
        cCastleRatio r;
        r.m_iThreshold = threshold;
        r.m_Shares[0] = wood;
        r.m_Shares[3] = stone;
        return r;
    }
    cCastleLayoutEntry* m_pWood = nullptr;
    cCastleLayoutEntry* m_pStone = nullptr;
    std::vector<cServerResourceCastleParcel*> m_Castles;
    cPurchasingBehaviorImp* m_pBehavior = nullptr;
};
}  // namespace

TEST_F(PurchasingTest, TheCastleNeedFollowsTheDesiredShares)
{
    const float half = std::sqrt(0.5f);  // distance of (1, 0) from (0.5, 0.5)
    struct Case
    {
        const char* what;
        std::vector<cCastleRatio> ratios;
        int32_t stonePrice;
        bool secondRebuilding;  // the later castle is being rebuilt (in wood)
        float need;
        int32_t castle;  // index into m_Castles, -1 none
    };
    const Case cases[] = {
        {"one of two wooden castles asked for in stone", {Ratio(1, 0.5f, 0.5f)}, 600, false, 2.0f * half, 1},
        {"shares interpolated between two records (n = 2 halfway)",
         {Ratio(1, 1.0f, 0.0f), Ratio(3, 0.0f, 1.0f)},
         600,
         false,
         2.0f * half,
         1},
        {"shares unnormalised", {Ratio(1, 2.0f, 2.0f)}, 600, false, 2.0f * half, 1},
        {"a castle being rebuilt is not free: the other is taken", {Ratio(1, 0.5f, 0.5f)}, 600, true, 2.0f * half, 0},
        {"matching shares", {Ratio(1, 1.0f, 0.0f)}, 600, false, 0.0f, -1},
        {"the stone layout costs more than the treasury", {Ratio(1, 0.5f, 0.5f)}, 1001, false, 0.0f, -1},
        {"no castleRatios records", {}, 600, false, 0.0f, -1},
    };
    for (const Case& c : cases)
    {
        Personality().castleRatios = c.ratios;
        m_pStone->m_iPrice = c.stonePrice;
        m_Castles[1]->m_fConstructionPointsLeft = c.secondRebuilding ? 5.0f : 0.0f;
        m_Castles[1]->m_pTargetLayout = c.secondRebuilding ? m_pWood->m_pLayout.get() : nullptr;
        cPurchasingBehaviorImp::sPurchases what;
        EXPECT_NEAR(c.need, m_pBehavior->ComputeCastleNeed(what), 1e-5f) << c.what;
        EXPECT_EQ(c.castle < 0 ? nullptr : m_Castles[size_t(c.castle)], what.m_pCastle) << c.what;
        if (c.castle >= 0)
            EXPECT_EQ(3, what.m_iCastleKind) << c.what;
    }
    // Both castles busy: nothing free to rebuild.
    Personality().castleRatios = {Ratio(1, 0.5f, 0.5f)};
    for (cServerResourceCastleParcel* castle : m_Castles)
        castle->m_bRepairing = true;
    cPurchasingBehaviorImp::sPurchases what;
    EXPECT_EQ(0.0f, m_pBehavior->ComputeCastleNeed(what));
}

TEST_F(PurchasingTest, AStepRebuildsOneWoodenCastleInStone)
{
    Personality().castleRatios = {Ratio(1, 0.5f, 0.5f)};
    cResourceBehaviorManager& manager = House(0).GetAIController()->GetBehaviorManager();
    m_pBehavior->Update();
    EXPECT_EQ(nullptr, m_Castles[0]->m_pTargetLayout);
    EXPECT_EQ(m_pStone->m_pLayout.get(), m_Castles[1]->m_pTargetLayout);
    EXPECT_EQ(1000 - 600, House(0).GetTreasury());
    EXPECT_GE(manager.GetThinkCountdown(), 5.0f);
    EXPECT_GE(m_pBehavior->GetPeriod(), 3.0f);
    EXPECT_LT(m_pBehavior->GetPeriod(), 4.0f + 1e-5f);

    // While the countdown runs the next step buys nothing; nor does a step
    // of a house that now has what it wants, or wants only savings it has.
    m_Castles[1]->m_fConstructionPointsLeft = 0.0f;
    m_Castles[1]->m_pCastleLayout = m_pStone->m_pLayout.get();
    m_Castles[1]->m_pTargetLayout = nullptr;
    Personality().castleRatios = {Ratio(1, 0.0f, 1.0f)};
    m_pStone->m_iPrice = 0;
    m_pBehavior->Update();
    EXPECT_EQ(nullptr, m_Castles[0]->m_pTargetLayout) << "the think countdown holds the step";
    manager.SetThinkCountdown(0.0f);
    Personality().castleRatios = {Ratio(1, 0.5f, 0.5f)};
    Personality().iCrownsToKeepOnHand = 100;
    House(0).m_iTreasury = 400;
    m_pBehavior->Update();
    EXPECT_EQ(nullptr, m_Castles[0]->m_pTargetLayout);
    EXPECT_EQ(400, House(0).GetTreasury());
    EXPECT_EQ(0.0f, manager.GetThinkCountdown());
}

TEST_F(PurchasingTest, SavingsWeighTheTreasuryAgainstTheLargerTarget)
{
    cAIPlayer& ai = *House(0).GetAIController();
    Personality().fMaintainSavingsNeedWeight = 0.5f;
    struct Case
    {
        int32_t goal, keep, treasury;
        float need;
    };
    for (const Case& c : {Case{0, 0, 100, 0.0f}, Case{0, 400, 100, 0.375f}, Case{400, 100, 100, 0.375f},
                          Case{0, 100, 300, -1.0f}})
    {
        ai.m_iGoalValue1 = c.goal;
        Personality().iCrownsToKeepOnHand = c.keep;
        House(0).m_iTreasury = c.treasury;
        EXPECT_FLOAT_EQ(c.need, m_pBehavior->ComputeSavingsNeed()) << c.goal << " " << c.keep << " " << c.treasury;
    }
}
