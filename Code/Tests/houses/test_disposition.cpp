// The disposition of houses toward each other: the level arithmetic, the
// reactions to agreements and fighting modes, the gift table and the news.
#include "ai/cAIPlayer.h"
#include "houses/PoliticsFixture.h"
#include "interface/PhraseKeywords.h"
#include "TokenTexts.h"

namespace
{
using R = cPoliticalRelationships;

class DispositionTest : public PoliticsTest
{
protected:
    void SetUp() override
    {
        PoliticsTest::SetUp();
        AddHouses(3);
    }
    void TearDown() override
    {
        g_fDefaultPoliticalSensitivity = 1.0f;
        PoliticsTest::TearDown();
    }
    static float Toward(int32_t house, int32_t other) { return House(house).m_Dispositions[other]; }
};

TEST_F(DispositionTest, ChangesMoveOverTheLevelBounds)
{
    const struct
    {
        float start;
        int32_t points;  // raised when positive, else lowered
        float want;
    } kCases[] = {
        {3.90f, 30, 4.70f},   // the overflow of 20 starts from 50
        {4.10f, -30, 3.30f},  // the remainder of 20 is taken from 50
        {7.90f, 30, 7.70f},   // the top level stays, the points restart
        {1.10f, -30, 1.30f},  // never below level 1
        {2.456f, 0, 2.46f},   // rounded to whole points
        {2.20f, 250, 6.70f},  // several levels at once, 50 points each after the first
    };
    for (const auto& c : kCases)
    {
        cPlayer& p = House(0);
        p.m_Dispositions[1] = c.start;
        if (c.points > 0 || (c.points == 0 && c.start != 0.0f))
            p.RaiseDisposition(1, c.points);
        else
            p.LowerDisposition(1, -c.points);
        EXPECT_NEAR(p.m_Dispositions[1], c.want, 1e-4) << c.start << " by " << c.points;
        EXPECT_EQ(p.GetDisposition(1), int32_t(c.want));
        EXPECT_EQ(p.GetDispositionPoints(1), int32_t((c.want - int32_t(c.want)) * 100.0f + 0.5f));
    }
}

TEST_F(DispositionTest, AMissingMultiplierCountsOneAndNoPointsPerLevelChangeNothing)
{
    cPoliticsTuning& t = g_PoliticsTuning;
    t.PositiveMultipliers.assign(3, 2.0f);  // level 4 has none
    House(0).m_Dispositions[1] = 3.90f;
    House(0).RaiseDisposition(1, 10);  // level 3: doubled
    EXPECT_NEAR(Toward(0, 1), 4.60f, 1e-4);
    House(0).RaiseDisposition(1, 10);
    EXPECT_NEAR(Toward(0, 1), 4.70f, 1e-4);
    t.iPointsPerLevel = 0;
    House(0).LowerDisposition(1, 30);
    House(0).RaiseDisposition(1, 30);
    EXPECT_NEAR(Toward(0, 1), 4.70f, 1e-4);
}

TEST_F(DispositionTest, TuningThatWouldNeverEndStopsAfterOneLevel)
{
    cPoliticsTuning& t = g_PoliticsTuning;
    t.iNewLevelStartingPoint = 100;  // at the increase point: every step would rise again
    House(0).m_Dispositions[1] = 2.50f;
    House(0).RaiseDisposition(1, 80);
    EXPECT_NEAR(Toward(0, 1), 4.0f, 1e-4);
    t.iNewLevelStartingPoint = 0;  // at the decrease point
    House(0).LowerDisposition(1, 80);
    EXPECT_NEAR(Toward(0, 1), 3.0f, 1e-4);
}

TEST_F(DispositionTest, AWarningIsScaledByTheSensitivity)
{
    g_PoliticsTuning.iWarnPenalty = 15;
    g_fDefaultPoliticalSensitivity = 0.5f;
    EXPECT_EQ(m_Agreements.ServerCreateAgreement(6, 0, 1, 0.0f, -1, -1, -1), 0);
    EXPECT_NEAR(Toward(1, 0), 4.43f, 1e-4);  // 7 points, not 7.5
    EXPECT_NEAR(Toward(2, 0), 4.50f, 1e-4);
}

TEST_F(DispositionTest, GiftsRaiseByTheGiftTable)
{
    EXPECT_EQ(GetGiftDispositionBonus(1000), 0);  // an empty table
    g_PoliticsTuning.AddGiftBonusLevel(100, 5);
    g_PoliticsTuning.AddGiftBonusLevel(500, 12);
    for (auto [amount, bonus] : {std::pair{99, 0}, {100, 5}, {499, 5}, {10000, 12}})
        EXPECT_EQ(GetGiftDispositionBonus(amount), bonus) << amount;
    House(0).AddTreasury(600);
    EXPECT_EQ(m_Agreements.ServerCreateAgreement(14, 0, 2, 0.0f, -1, -1, 500), 0);
    EXPECT_NEAR(Toward(2, 0), 4.62f, 1e-4);
}

TEST_F(DispositionTest, WarOnAnAllyRunsTheBreakAndTheWarReactions)
{
    cPoliticsTuning& t = g_PoliticsTuning;
    t.iBreakAllianceWithMePenalty = 10, t.iDeclareWarOnAllyMePenalty = 20;
    t.iBreakAllianceWithPeacePenalty = 3, t.iDeclareWarOnAllyPeacePenalty = 4;
    t.iDeclareWarOnPeaceMePenalty = 99;  // not a war on a house at peace
    SetRelation(0, 1, R::RELATION_ALLIANCE);
    gGame.m_Clock.m_iTickCount = 77;
    EXPECT_EQ(m_Agreements.ServerCreateAgreement(0, 0, 1, 0.0f, -1, -1, -1), 0);
    EXPECT_NEAR(Toward(1, 0), 4.20f, 1e-4);
    EXPECT_NEAR(Toward(2, 0), 4.43f, 1e-4);
    // The disposition at the declaration is the one after the break.
    EXPECT_NEAR(House(1).m_DispositionsAtWar[0], 4.40f, 1e-4);
    EXPECT_NEAR(House(0).m_DispositionsAtWar[1], 4.50f, 1e-4);
    EXPECT_EQ(House(1).m_TickStamps[cPlayer::STAMP_WAR_DECLARED][0], 77);
    EXPECT_EQ(House(0).m_TickStamps[cPlayer::STAMP_WAR_DECLARED][1], 77);
    EXPECT_EQ(Relation(0, 1), R::RELATION_WAR);
}

TEST_F(DispositionTest, AcceptedPeaceRewardsThePartiesAndTheNeutrals)
{
    cPoliticsTuning& t = g_PoliticsTuning;
    t.iPeaceTreatyPartiesInvolvedBonus = 30, t.iPeaceTreatyNonEnemiesBonus = 5;
    SetRelation(0, 1, R::RELATION_WAR);
    gGame.m_Clock.m_iTickCount = 12;
    EXPECT_EQ(m_Agreements.ServerCreateAgreement(5, 0, 1, 0.0f, -1, -1, -1), 0);
    EXPECT_EQ(m_Agreements.ServerResolveAgreement(m_Agreements.GetAgreement(0), true), 0);
    EXPECT_NEAR(Toward(0, 1), 4.80f, 1e-4);
    EXPECT_NEAR(Toward(1, 0), 4.80f, 1e-4);
    EXPECT_NEAR(Toward(2, 0), 4.55f, 1e-4);
    EXPECT_NEAR(Toward(2, 1), 4.55f, 1e-4);
    EXPECT_EQ(House(0).m_TickStamps[cPlayer::STAMP_PEACE_START][1], 12);
    EXPECT_EQ(Relation(0, 1), R::RELATION_PEACE);
}

TEST_F(DispositionTest, NoQuarterAfterHonourableFightingTakesTheBonusesBackFirst)
{
    cPoliticsTuning& t = g_PoliticsTuning;
    t.iDeclareFightHonorablyAtMeBonus = 20, t.iDeclareNoQuarterAtMePenalty = 30;
    t.iDeclareFightHonorablyAtNonenemyBonus = 5, t.iDeclareNoQuarterAtNonenemyPenalty = 7;
    SetRelation(0, 1, R::RELATION_WAR);
    House(1).m_Dispositions[0] = 4.90f;
    gGame.m_Clock.m_iTickCount = 40;
    House(0).DeclareFightHonorably(1);
    EXPECT_NEAR(Toward(1, 0), 5.60f, 1e-4);
    EXPECT_NEAR(Toward(2, 0), 4.55f, 1e-4);
    EXPECT_EQ(House(0).m_TickStamps[cPlayer::STAMP_HONORABLE_FIGHTING][1], 40);
    House(0).DeclareFightHonorably(1);  // already: nothing
    EXPECT_NEAR(Toward(1, 0), 5.60f, 1e-4);
    House(0).DeclareNoQuarter(1);
    // 5.60 - 20 = 5.40, then - 30 = 5.10; the third house: 4.55 - 5 - 7.
    EXPECT_NEAR(Toward(1, 0), 5.10f, 1e-4);
    EXPECT_NEAR(Toward(2, 0), 4.43f, 1e-4);
    EXPECT_EQ(House(0).m_FightingModes[1], 0);
    EXPECT_EQ(House(0).m_TickStamps[cPlayer::STAMP_HONORABLE_FIGHTING][1], -1);
    // A house at war with the target is left alone.
    SetRelation(2, 1, R::RELATION_WAR);
    House(0).SetFightingModeNeutral(1);
    House(0).DeclareFightHonorably(1);
    EXPECT_NEAR(Toward(2, 0), 4.43f, 1e-4);
}

TEST_F(DispositionTest, TheLocalHouseGetsItsNewsAndOthersTheNamedOnes)
{
    const ScopedTokenTexts texts(
        ScopedTokenTexts::Identity({u"T_PHRASE_Alliance_Offered", u"T_PHRASE_DeclareWar_Other"}));
    cUIMessageSystem::Get().Clear();
    gGame.m_User.m_iPlayerID = 1;
    gGame.m_Clock.m_iTickCount = 10;
    EXPECT_EQ(m_Agreements.ServerCreateAgreement(4, 0, 1, 30.0f, -1, -1, -1), 0);
    EXPECT_EQ(PendingUIMessages(), std::vector<std::u16string>{u"T_PHRASE_Alliance_Offered"});
    // The keywords: the seconds to answer in (450 ticks), the proposer, the region.
    int32_t keywords[kPhraseKeywordCount] = {};
    SaveKeywordValues(keywords);
    EXPECT_EQ(keywords[0], 30);
    EXPECT_EQ(keywords[2], 0);
    EXPECT_EQ(keywords[5], -1);
    cUIMessageSystem::Get().Clear();
    // A war the local house takes no part in is told as the other houses'
    // news (its text here names the token it came from).
    EXPECT_EQ(m_Agreements.ServerCreateAgreement(0, 0, 2, 0.0f, -1, -1, -1), 0);
    EXPECT_EQ(PendingUIMessages(), (std::vector<std::u16string>{u"T_PHRASE_DeclareWar_Other"}));
    // A warning to another house tells the local house nothing.
    cUIMessageSystem::Get().Clear();
    EXPECT_EQ(m_Agreements.ServerCreateAgreement(6, 2, 0, 0.0f, -1, -1, -1), 0);
    EXPECT_TRUE(PendingUIMessages().empty());
    cUIMessageSystem::Get().Clear();
}
}  // namespace
