// The purchasing behavior of a computer house: the castle rebuild need from
// the desired layout shares, the choice among needs, agents the core
// personality refuses to hire, nothing bought when nothing is needed, the
// savings need, and the ransom need with what the house pays for.
#include "ai/cPurchasingBehavior.h"

#include <cmath>

#include "../TestCastleLayouts.h"
#include "AIHousesFixture.h"
#include "ServerReset.h"
#include "ai/cAIPersonality.h"
#include "ai/cResourceBehaviorManager.h"
#include "resource/cServerGame.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceSystems.h"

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
        // The server game and the castle layout list are shared by the whole program, so both are
        // emptied here and again in TearDown; otherwise castles or layouts of another test would
        // enter the shares and prices counted here.
        ResetServerGame();
        cCastleLayoutList::Get().Clear();
        // The third argument is the price: a stone rebuild takes 600 from the treasury of 1000.
        // The entry pointers are kept so that a test can change a price later.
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
            // Region 1 gives parcel 10 and vassal id 901, region 2 gives parcel 20 and 902. This
            // fixture registers no vassal record under these ids.
            castle->GetParcelData().m_iVassalID = 900 + region;
            // The castle borrows the layout from its list entry, so the entry has to stay in the
            // list as long as the castle is used.
            castle->m_pCastleLayout = m_pWood->m_pLayout.get();
            m_Castles.push_back(castle);
        }
        House(0).m_iTreasury = 1000;
        cAIPlayer& ai = MakeComputer(0, "none");
        m_pBehavior = ai.GetBehaviorManager().GetPurchasingBehavior();
        // A failure here ends SetUp and keeps the test body from running, so no test goes on with
        // a behavior that did not start.
        ASSERT_TRUE(m_pBehavior->OnStart());
        cAIPersonality& p = ai.GetInstantPersonality();
        // With nothing to keep on hand and no goal value the savings need is 0, and without
        // randomness the choice among needs is repeatable. The castle weight of 2 is the factor in
        // the needs expected below.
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
    // Gives the live personality, not a copy: a value set through it counts from the next call of
    // the behavior.
    cAIPersonality& Personality() { return House(0).GetAIController()->GetInstantPersonality(); }
    // One castleRatios record: wood and stone shares at a threshold.
    static cCastleRatio Ratio(int32_t threshold, float wood, float stone)
    {
        // Index 0 is the wood share and index 3 the stone share, the same 3 that a stone purchase
        // reports as its castle kind. The other shares keep their defaults.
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

// The need is the distance between the present and the desired shares times the upgrade weight.
// Two wooden castles give (1, 0); against (0.5, 0.5) that is sqrt(0.25 + 0.25) = 0.707, times 2
// about 1.414. It falls to 0 when no castle is free or the wanted layout can't be paid.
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
    // Interpolation: two castles lie halfway between thresholds 1 and 3, so (1, 0) and (0, 1)
    // blend to (0.5, 0.5). Shares of (2, 2) are scaled to the same pair; taken raw, the distance
    // would be 2.236 instead of 0.707. With both castles free the later one is chosen. A price of
    // 1001 is one crown above the treasury.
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
        // The castles outlive each case, so the points left and the target are written every time,
        // also to clear the rebuilding set by an earlier case.
        m_Castles[1]->m_fConstructionPointsLeft = c.secondRebuilding ? 5.0f : 0.0f;
        m_Castles[1]->m_pTargetLayout = c.secondRebuilding ? m_pWood->m_pLayout.get() : nullptr;
        // A fresh record per case, so a castle picked by the case before can't pass for this one's
        // choice.
        cPurchasingBehaviorImp::sPurchases what;
        EXPECT_NEAR(c.need, m_pBehavior->ComputeCastleNeed(what), 1e-5f) << c.what;
        EXPECT_EQ(c.castle < 0 ? nullptr : m_Castles[size_t(c.castle)], what.m_pCastle) << c.what;
        if (c.castle >= 0)
        {
            EXPECT_EQ(3, what.m_iCastleKind) << c.what;
        }
    }
    // Both castles busy: nothing free to rebuild.
    Personality().castleRatios = {Ratio(1, 0.5f, 0.5f)};
    // The last case left no rebuilding behind and the price at 600, so the repair flag alone makes
    // the need 0 here.
    for (cServerResourceCastleParcel* castle : m_Castles)
        castle->m_bRepairing = true;
    cPurchasingBehaviorImp::sPurchases what;
    EXPECT_EQ(0.0f, m_pBehavior->ComputeCastleNeed(what));
}

TEST_F(PurchasingTest, AStepRebuildsOneWoodenCastleInStone)
{
    Personality().castleRatios = {Ratio(1, 0.5f, 0.5f)};
    cResourceBehaviorManager& manager = House(0).GetAIController()->GetBehaviorManager();
    // A whole step: the needs are weighed, the largest is bought and the think countdown starts.
    // The castle need is the one above 0, so the later castle gets the stone target and the price
    // is paid at once.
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
    // Finishes the rebuilding by hand: stone layout in place, no points left, no target. The house
    // now has one castle of each kind.
    m_Castles[1]->m_pCastleLayout = m_pStone->m_pLayout.get();
    m_Castles[1]->m_pTargetLayout = nullptr;
    Personality().castleRatios = {Ratio(1, 0.0f, 1.0f)};
    // Shares of (0, 1) make the wooden castle wanted again, and at price 0 the remaining 400
    // crowns suffice, so nothing but the countdown can stop the purchase.
    m_pStone->m_iPrice = 0;
    m_pBehavior->Update();
    EXPECT_EQ(nullptr, m_Castles[0]->m_pTargetLayout) << "the think countdown holds the step";
    // With the countdown cleared the step does run. One castle of each kind matches (0.5, 0.5),
    // and 400 crowns against 100 to keep give a factor of 1 - 4 = -3, so no need is above 0.
    manager.SetThinkCountdown(0.0f);
    Personality().castleRatios = {Ratio(1, 0.5f, 0.5f)};
    Personality().iCrownsToKeepOnHand = 100;
    House(0).m_iTreasury = 400;
    m_pBehavior->Update();
    EXPECT_EQ(nullptr, m_Castles[0]->m_pTargetLayout);
    EXPECT_EQ(400, House(0).GetTreasury());
    // A step that buys nothing starts no new delay.
    EXPECT_EQ(0.0f, manager.GetThinkCountdown());
}

TEST_F(PurchasingTest, WithoutRandomnessTheLargestNeedIsChosenTheFirstOfEqualOnes)
{
    // The castle need against a savings need of half, equal to and twice it;
    // savings buy nothing.
    Personality().castleRatios = {Ratio(1, 0.5f, 0.5f)};
    Personality().iCrownsToKeepOnHand = 2000;  // 1 - 1000 / 2000 = 0.5
    cPurchasingBehaviorImp::sPurchases what;
    const float castleNeed = m_pBehavior->ComputeCastleNeed(what);
    ASSERT_GT(castleNeed, 0.0f);
    struct Case
    {
        float savingsOverCastle;
        bool rebuilt;
    };
    for (const Case& c : {Case{0.5f, true}, Case{1.0f, true}, Case{2.0f, false}})
    {
        // A rebuild in an earlier pass spent 600 crowns, which would change both needs, so the
        // treasury starts at 1000 again.
        House(0).m_iTreasury = 1000;
        // At half the savings target the need is half its weight, so the doubled castle need times
        // the factor gives exactly the wanted proportion. At factor 1 the two are equal and the
        // castle still wins, although the house holds less than it wants to keep.
        Personality().fMaintainSavingsNeedWeight = castleNeed * 2.0f * c.savingsOverCastle;
        ASSERT_FLOAT_EQ(castleNeed * c.savingsOverCastle, m_pBehavior->ComputeSavingsNeed());
        // Undoes the rebuild and the countdown of the pass before; a running countdown would hold
        // the next step and look like a choice for savings.
        m_Castles[1]->m_pTargetLayout = nullptr;
        m_Castles[1]->m_fConstructionPointsLeft = 0.0f;
        House(0).GetAIController()->GetBehaviorManager().SetThinkCountdown(0.0f);
        m_pBehavior->Update();
        EXPECT_EQ(c.rebuilt ? m_pStone->m_pLayout.get() : nullptr, m_Castles[1]->m_pTargetLayout) << c.savingsOverCastle;
    }
}

TEST_F(PurchasingTest, AnAgentWhoseHireTheCorePersonalityRefusesIsSkipped)
{
    // A minstrel (needing no target) whose hire raises the house's honor.
    cVassal vassal;
    vassal.m_iType = VASSAL_AGENT;
    vassal.m_uSubType = 4;
    cMercenary minstrel;
    // The mercenary and its vassal live on the stack and are lent to the behavior. The test
    // computes the need without purchasing, so no hire takes place.
    minstrel.m_pVassal = &vassal;
    const std::vector<cMercenary*> agents{&minstrel};
    Personality().fAgentHiringPriority = 0.7f;
    // The honor limit belongs to the core personality, an object apart from the instant one that
    // holds the hiring priority. A hire that passes both checks scores exactly that priority, 0.7.
    cCorePersonality& core = House(0).GetAIController()->GetCorePersonality();
    struct Case
    {
        const char* what;
        int32_t maximumHonor, price;
        float need;
    };
    const Case cases[] = {
        {"hired", 7, 100, 0.7f},
        {"more honor than the house tolerates", 1, 100, 0.0f},
        {"dearer than the treasury", 7, 1001, 0.0f},
    };
    for (const Case& c : cases)
    {
        core.iMaximumTolerableHonor = c.maximumHonor;
        minstrel.m_iPrice = c.price;
        cPurchasingBehaviorImp::sPurchases what;
        EXPECT_FLOAT_EQ(c.need, m_pBehavior->ComputeAgentNeed(agents, what)) << c.what;
        EXPECT_EQ(c.need > 0.0f ? &minstrel : nullptr, what.m_pAgent) << c.what;
    }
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
    // The need is weight x (1 - treasury / target), the target being the larger of goal and crowns
    // to keep: 0.5 x (1 - 100 / 400) = 0.375. Without a target it is 0, not a division by zero.
    // Above the target it goes negative without a clamp: 0.5 x (1 - 300 / 100) = -1.
    for (const Case& c : {Case{0, 0, 100, 0.0f}, Case{0, 400, 100, 0.375f}, Case{400, 100, 100, 0.375f},
                          Case{0, 100, 300, -1.0f}})
    {
        ai.m_iGoalValue1 = c.goal;
        Personality().iCrownsToKeepOnHand = c.keep;
        House(0).m_iTreasury = c.treasury;
        EXPECT_FLOAT_EQ(c.need, m_pBehavior->ComputeSavingsNeed()) << c.goal << " " << c.keep << " " << c.treasury;
    }
}

namespace
{
// House 1 holds three of house 0's knights (vassals 501..503 of power levels
// 1, 2 and 0, ransoms 100, 200 and 50) and offers them back; house 0 has no
// army knight left.
class RansomNeedTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        m_pSavedVassals = g_pVassalSystem;
        m_pSavedRansoms = g_pServerResourceRansomSystem;
        m_SavedKnightTuning = g_KnightTuning;
        // The global systems are replaced by the fixture's own, so the behavior finds just the
        // vassals and negotiations made here. TearDown has to put the saved pointers back before
        // these members are destroyed.
        g_pVassalSystem = &m_Vassals;
        g_pServerResourceRansomSystem = &m_Ransoms;
        GetKnightList().DeleteAll();
        g_KnightTuning.m_RansomCost[0] = 50;
        g_KnightTuning.m_RansomCost[1] = 100;
        g_KnightTuning.m_RansomCost[2] = 200;
        for (int32_t i = 0; i < 3; ++i)
        {
            const int32_t power = i == 2 ? 0 : i + 1;
            auto vassal = std::make_unique<cVassal>();
            vassal->m_iPowerLevel = power;
            vassal->m_iPlayerID = 0;
            // Registering moves the ownership into the database, so the raw pointer is taken
            // first. Knight and vassal then refer to each other by id.
            cVassal* v = vassal.get();
            m_Vassals.GetDB().RegisterVassal(std::move(vassal), 501 + i);
            v->m_iKnightID = GetKnightList().CreateKnight(cKnightData::FLAG_IN_USE, 501 + i)->GetID();
        }
        // House 1 is the captor and house 0 the house asked to pay.
        m_pOffer = m_Ransoms.CreateNegotiation(1, 0);
        m_pOffer->m_iState = cServerResourceRansomNegotiation::STATE_WAIT_ANSWER;
        m_pOffer->m_Offered = {501, 502, 503};
        Personality().fPayOffRansomNeedWeight = 0.5f;
    }
    void TearDown() override
    {
        GetKnightList().DeleteAll();
        g_KnightTuning = m_SavedKnightTuning;
        g_pVassalSystem = m_pSavedVassals;
        g_pServerResourceRansomSystem = m_pSavedRansoms;
        PurchasingTest::TearDown();
    }
    cVassalSystem m_Vassals;
    cServerResourceRansomSystem m_Ransoms;
    cServerResourceRansomNegotiation* m_pOffer = nullptr;
    cVassalSystem* m_pSavedVassals = nullptr;
    cServerResourceRansomSystem* m_pSavedRansoms = nullptr;
    cKnightTuning m_SavedKnightTuning;
};
}  // namespace

TEST_F(RansomNeedTest, OffersCountOnceTheyHaveWaitedAndScoreTheStrongestAffordable)
{
    EXPECT_EQ(0, House(0).CountArmyKnights());
    struct Case
    {
        const char* what;
        int32_t waitedTicks, owner, state, treasury;
        float score, need;
    };
    // Treasury 250 would cover either knight alone but not both at 300: 501 counts as affordable
    // and 502 does not, giving -3 - 1 = -4 and so no need. With both affordable the score is 9,
    // yet the need is 3 x 0.5 = 1.5, not the score times the weight.
    const Case cases[] = {
        // (a - u) x 3 + (A - U), knights of power 0 left out.
        {"both affordable", 150, 0, 3, 1000, 2.0f * 3.0f + 3.0f, 3.0f * 0.5f},
        {"the stronger too dear", 150, 0, 3, 250, (1.0f - 2.0f) * 3.0f + (1.0f - 2.0f), 0.0f},
        {"under five seconds old", 74, 0, 3, 1000, 9.0f, 0.0f},
        {"addressed to another house", 150, 2, 3, 1000, 9.0f, 0.0f},
        {"not yet offered", 150, 0, 2, 1000, 9.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        m_pOffer->m_iTicks = c.waitedTicks;
        m_pOffer->m_iOwner = c.owner;
        m_pOffer->m_iState = c.state;
        House(0).m_iTreasury = c.treasury;
        // The score looks at knights and treasury alone; waiting time, owner and state are judged
        // in the need. That is why the last three cases still score 9 with a need of 0.
        EXPECT_FLOAT_EQ(c.score, cPurchasingBehaviorImp::ScoreRansomOffer(*m_pOffer, c.treasury)) << c.what;
        cPurchasingBehaviorImp::sPurchases what;
        const float need = m_pBehavior->ComputeRansomNeed(what);
        EXPECT_FLOAT_EQ(c.need, need) << c.what;
        EXPECT_EQ(c.need > 0.0f ? m_pOffer : nullptr, what.m_pRansom) << c.what;
    }
}

TEST_F(RansomNeedTest, PayingTakesTheKnightsOfPowerWithinTheTreasury)
{
    m_pOffer->m_iTicks = 150;
    // The knight of power 2 costs 100, the one of power 1 costs 200.
    House(0).m_iTreasury = 150;
    // Levels and costs are swapped so that the stronger knight is the affordable one: (1 - 1) x 3
    // + (2 - 1) = 1, a score above 0. With the fixture's levels 150 crowns would give (1 - 1) x 3
    // + (1 - 2) = -1 and nothing to pay for.
    m_Vassals.FindVassal(501)->m_iPowerLevel = 2;
    m_Vassals.FindVassal(502)->m_iPowerLevel = 1;
    g_KnightTuning.m_RansomCost[1] = 200;
    g_KnightTuning.m_RansomCost[2] = 100;
    cPurchasingBehaviorImp::sPurchases what;
    ASSERT_GT(m_pBehavior->ComputeRansomNeed(what), 0.0f);
    // The record filled by the need computation tells the purchase which negotiation to pay, so
    // the two calls must share it and keep this order.
    m_pBehavior->Purchase(cPurchasingBehaviorImp::NEED_RANSOM, what);
    EXPECT_EQ(cServerResourceRansomNegotiation::STATE_PAYMENT, m_pOffer->m_iState);
    EXPECT_EQ((std::vector<int32_t>{501}), m_pOffer->m_Ransomed);  // 502 is too dear, 503 has no power
    EXPECT_GE(House(0).GetAIController()->GetBehaviorManager().GetThinkCountdown(), 3.0f);
}
