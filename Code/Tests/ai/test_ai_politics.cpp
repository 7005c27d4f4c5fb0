// The political behavior of a computer house: offers and answers need more
// than two houses in the game, an offer before the state timer toward its
// sender is declined, a gift at or below the minimum is marked handled but not
// given, the similarity check catches up one period per step, and the saved
// record holds at most 16 houses.
#include "AIHousesFixture.h"

#include <algorithm>

#include "ai/cAIPersonality.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "ai/cVassalBehavior.h"

class AIPoliticsTest : public AIHousesTest
{
protected:
    void SetUp() override
    {
        AIHousesTest::SetUp();
        m_SavedTuning = g_PoliticalTuning;
    }
    void TearDown() override
    {
        g_PoliticalTuning = m_SavedTuning;
        AIHousesTest::TearDown();
    }
    // House 0 a computer house whose timers toward every house have passed.
    cPoliticalBehaviorImp& Politics(int32_t houses)
    {
        AddHouses(houses);
        for (int32_t i = 0; i < houses; ++i)
            GiveRegion(i, i + 1, 2);
        gGame.m_Clock.m_iTickCount = 100000;
        cPoliticalBehaviorImp& p = *MakeComputer(0, "None").GetBehaviorManager().GetPoliticalBehavior();
        for (int32_t& t : p.m_StateTimers)
            t = 0;
        p.m_iNextSimilarityCheck = 200000;
        return p;
    }
    int32_t CountAgreements(int32_t type, int32_t from, int32_t to) const
    {
        int32_t n = 0;
        for (const auto& a : m_Agreements.GetAgreements())
            n += a->m_iType == type && a->m_iFromPlayer == from && a->m_iToPlayer == to;
        return n;
    }
    // An offer of the house to house 0, old enough to be answered.
    void Offer(int32_t type, int32_t from)
    {
        ASSERT_EQ(m_Agreements.ServerCreateAgreement(type, from, 0, 60.0f, -1, -1, 0), 0);
        gGame.m_Clock.m_iTickCount += 200;
    }
    sPoliticalTuning m_SavedTuning;
};

TEST_F(AIPoliticsTest, OffersAndAnswersNeedMoreThanTwoHouses)
{
    for (int32_t houses : {2, 3})
    {
        SCOPED_TRACE(std::to_string(houses) + " houses");
        gGame.m_PlayerList.Clear();
        m_Agreements.Clear();
        GetPoliticalRelationships().Reset();
        cPoliticalBehaviorImp& p = Politics(houses);
        SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
        House(0).m_Dispositions[1] = 6.5f;  // above the base rating for offering peace
        p.Update();
        EXPECT_EQ(CountAgreements(AGREEMENT_OFFER_PEACE, 0, 1), houses > 2 ? 1 : 0);

        // The other's offer of peace, with a disposition that would take it.
        m_Agreements.Clear();
        // (Level 5 would not offer peace itself, which would supersede the offer.)
        House(0).m_Dispositions[1] = 5.5f;
        Offer(AGREEMENT_OFFER_PEACE, 1);
        p.Update();
        EXPECT_EQ(CountAgreements(AGREEMENT_OFFER_PEACE, 1, 0), 0) << "answered";
        EXPECT_EQ(Relation(0, 1) == cPoliticalRelationships::RELATION_PEACE, houses > 2);
    }
}

TEST_F(AIPoliticsTest, AnOfferBeforeTheStateTimerIsDeclined)
{
    cPoliticalBehaviorImp& p = Politics(3);
    SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
    House(0).m_Dispositions[1] = 7.5f;
    p.m_StateTimers[1] = int32_t(gGame.m_Clock.m_iTickCount) + 5000;
    Offer(AGREEMENT_OFFER_PEACE, 1);
    p.Update();
    EXPECT_EQ(CountAgreements(AGREEMENT_OFFER_PEACE, 1, 0), 0);
    EXPECT_EQ(Relation(0, 1), cPoliticalRelationships::RELATION_WAR);
}

TEST_F(AIPoliticsTest, AGiftAtTheMinimumIsHandledButNotGiven)
{
    struct
    {
        int32_t treasury;
        int32_t given;
    } cases[] = {{500, 0}, {510, 1}, {20000, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.treasury);
        gGame.m_PlayerList.Clear();
        m_Agreements.Clear();
        m_Told.clear();
        cPoliticalBehaviorImp& p = Politics(3);
        cAIPersonality& personality = House(0).GetAIController()->GetInstantPersonality();
        personality.fGiveGiftBaseAsFractionOfTotalCrowns = 0.1f;
        personality.fGiveGiftVarianceAsFractionOfTotalCrowns = 0.0f;
        House(0).m_iTreasury = c.treasury;
        p.m_GiftTimers[2] = 1;
        p.Update();
        // A gift is told to its receiver when it is made.
        EXPECT_EQ(std::count(m_Told.begin(), m_Told.end(), "news 2 type 14 phase 0"), c.given);
        EXPECT_GE(House(0).m_iTreasury, c.treasury - personality.iGiveGiftMaximum);
        EXPECT_EQ(p.m_GiftTimers[2], -1);
        EXPECT_EQ(p.m_GiftGiven[2], 1);
    }
}

TEST_F(AIPoliticsTest, TheSimilarityCheckCatchesUpOnePeriodPerStep)
{
    cPoliticalBehaviorImp& p = Politics(2);
    p.m_iNextSimilarityCheck = 0;
    const int32_t period = gGame.m_Clock.ToTicks(180.0);
    // Honor levels equal: each check raises the disposition by the first score.
    House(0).GetAIController()->GetInstantPersonality().afPoliticalDispositionHonorSimilarityScores[0] = 30.0f;
    auto disposition = [&] { return House(0).GetDispositionPoints(1) + 100 * House(0).GetDisposition(1); };
    const int32_t before = disposition();
    p.Update();
    EXPECT_EQ(p.m_iNextSimilarityCheck, period);
    const int32_t once = disposition();
    EXPECT_GT(once, before);
    p.Update();
    EXPECT_EQ(p.m_iNextSimilarityCheck, 2 * period);
    EXPECT_GT(disposition(), once);
}

TEST_F(AIPoliticsTest, RansomValuesNeedAllFiveAndTheRecordAtMostSixteenHouses)
{
    g_PoliticalTuning.m_RansomingVassalStrengthValues = {9.0f, 8.0f};
    EXPECT_FLOAT_EQ(g_PoliticalTuning.RansomValue(4), 5.0f) << "fewer than five: the built-in values";
    g_PoliticalTuning.m_RansomingVassalStrengthValues = {9.0f, 8.0f, 7.0f, 6.0f, 5.5f};
    EXPECT_FLOAT_EQ(g_PoliticalTuning.RansomValue(4), 5.5f);

    cPoliticalBehaviorImp& p = Politics(3);
    p.m_Armies = {4, 9};
    p.m_AllianceCountdowns[2] = 33.0f;
    std::vector<uint8_t> bytes;
    {
        cByteWriter out(bytes);
        p.Save(out);
    }
    cPoliticalBehaviorImp& q = *MakeComputer(1, "None").GetBehaviorManager().GetPoliticalBehavior();
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(q.Load(in));
    EXPECT_EQ(q.m_Armies, (std::set<int32_t>{4, 9}));
    EXPECT_FLOAT_EQ(q.m_AllianceCountdowns[2], 33.0f);
    EXPECT_EQ(in.Remaining(), 0u);

    bytes[4] = 17;  // the house count
    cByteReader bad(bytes.data(), bytes.size());
    EXPECT_FALSE(q.Load(bad));
}

TEST_F(AIPoliticsTest, TheTuningScriptSetsTheSettingsAndABadOperandLeavesThem)
{
    GSInterpreter* p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    const float savedThreshold = g_fUnderrepresentedParcelCount;
    const float savedModifier = g_fHouseRatingModifierForPositiveAction;
    struct
    {
        const char16_t* text;
        bool good;
    } cases[] = {
        {u"1 2 3 4 5.5 SetRansomingVassalStrengthValues", true},
        {u"7.9 SetBaseOfferPeaceRating", true},
        {u"2 SetUnderrepresentedParcelCount", true},
        {u"3 SetHouseRatingModifierForPositiveAction", true},
        {u"\"text\" SetAIExecutionThreshold", false},  // a text: the value stays
    };
    for (const auto& c : cases)
    {
        p->SetErrorCode(0);
        while (p->OperandCount() > 0)
            p->PopObject();
        p->ExecuteString(c.text);
        if (c.good)
        {
            EXPECT_EQ(p->ErrorCode(), 0) << U16ToUtf8(c.text);
        }
    }
    EXPECT_EQ(g_PoliticalTuning.m_RansomingVassalStrengthValues, (std::vector<float>{1, 2, 3, 4, 5.5f}));
    EXPECT_EQ(g_PoliticalTuning.m_iBaseOfferPeaceRating, 7);
    EXPECT_FLOAT_EQ(g_fUnderrepresentedParcelCount, 2.0f);
    EXPECT_FLOAT_EQ(g_fHouseRatingModifierForPositiveAction, 3.0f);
    EXPECT_FLOAT_EQ(g_PoliticalTuning.m_fAIExecutionThreshold, 20.0f);

    // The game's own script gives the defaults again and five ransom values.
    cFileSystem::SetInstallFolder(std::string(GAME_SOURCE_DIR) + "/Data");
    p->SetErrorCode(0);
    p->RunFile(u"ai.gs");
    EXPECT_EQ(p->ErrorCode(), 0);
    EXPECT_EQ(g_PoliticalTuning.m_iBaseOfferPeaceRating, 5);
    EXPECT_EQ(g_PoliticalTuning.m_RansomingVassalStrengthValues.size(), 5u);
    EXPECT_FLOAT_EQ(g_fUnderrepresentedParcelCount, 1.7f);
    EXPECT_EQ(g_iSecondsBeforeFixingUnderrepresentedParcel, 60);
    g_fUnderrepresentedParcelCount = savedThreshold;
    g_fHouseRatingModifierForPositiveAction = savedModifier;
}
