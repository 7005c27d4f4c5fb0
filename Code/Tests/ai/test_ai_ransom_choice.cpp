// A computer house that holds captured knights makes its choice of whom to
// offer for ransom: the first negotiation that has waited five to ten seconds
// for its choice as captor gets it, and no sooner.
#include "AIHousesFixture.h"

#include "ai/cPoliticalBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "resource/cServerResourceSystems.h"

namespace
{
class AIRansomChoiceTest : public AIHousesTest
{
protected:
    void SetUp() override
    {
        AIHousesTest::SetUp();
        m_pSavedRansoms = g_pServerResourceRansomSystem;
        g_pServerResourceRansomSystem = &m_Ransoms;
    }
    void TearDown() override
    {
        g_pServerResourceRansomSystem = m_pSavedRansoms;
        AIHousesTest::TearDown();
    }
    cServerResourceRansomSystem m_Ransoms;
    cServerResourceRansomSystem* m_pSavedRansoms = nullptr;
};

TEST_F(AIRansomChoiceTest, TheCaptorChoosesOnceTheNegotiationHasWaitedFiveToTenSeconds)
{
    AddHouses(3);
    for (int32_t i = 0; i < 3; ++i)
        GiveRegion(i, i + 1, 2);
    gGame.m_Clock.m_iTickCount = 100000;
    cPoliticalBehaviorImp& p = *MakeComputer(0, "None").GetBehaviorManager().GetPoliticalBehavior();
    for (int32_t& t : p.m_StateTimers)
        t = 0;
    p.m_iNextSimilarityCheck = 200000;

    // Another house's negotiation and one of house 0 that waits for nobody's
    // choice come first; neither is touched.
    cServerResourceRansomNegotiation& others = *m_Ransoms.CreateNegotiation(1, 0);
    cServerResourceRansomNegotiation& answered = *m_Ransoms.CreateNegotiation(0, 1);
    cServerResourceRansomNegotiation& mine = *m_Ransoms.CreateNegotiation(0, 2);
    for (cServerResourceRansomNegotiation* n : {&others, &answered, &mine})
    {
        n->m_iState = cServerResourceRansomNegotiation::STATE_WAIT_CHOICE;
        n->m_Captured = {41, 42};
    }
    answered.m_iState = cServerResourceRansomNegotiation::STATE_WAIT_ANSWER;

    mine.m_iTicks = gGame.m_Clock.ToTicks(4.9);
    p.Update();
    EXPECT_EQ(mine.m_iState, cServerResourceRansomNegotiation::STATE_WAIT_CHOICE) << "chosen before five seconds";

    mine.m_iTicks = gGame.m_Clock.ToTicks(10.0);
    others.m_iTicks = answered.m_iTicks = mine.m_iTicks;
    p.Update();
    // Knights without a vassal record are judged not worth offering: the
    // empty choice sends the negotiation on to the payment.
    EXPECT_EQ(mine.m_iState, cServerResourceRansomNegotiation::STATE_PAYMENT);
    EXPECT_TRUE(mine.m_Offered.empty());
    EXPECT_EQ(others.m_iState, cServerResourceRansomNegotiation::STATE_WAIT_CHOICE);
    EXPECT_TRUE(others.m_Offered.empty());
    EXPECT_EQ(answered.m_iState, cServerResourceRansomNegotiation::STATE_WAIT_ANSWER);
    EXPECT_TRUE(answered.m_Offered.empty());
}
}  // namespace
