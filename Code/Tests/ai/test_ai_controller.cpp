// The AI controller: the instant personality chosen by the house's strength
// ratio (strict comparisons, no rival, reloads only on a change), goals that
// raise the tolerated ratings, the rating modifier of the core personality,
// the saved record, and the evaluation helpers it and the behaviors share.
#include "AIHousesFixture.h"

#include <cmath>
#include <limits>

#include "ai/AIEvaluation.h"
#include "ai/cAIPersonality.h"
#include "ai/cResourceBehaviorManager.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "houses/cRatingSystem.h"
#include "resource/cKnightData.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScriptImplementation.h"

namespace
{
// Both thresholds can be hit exactly by small whole holdings, 4 against 2 giving 2.0, so the tests
// can check the boundary itself. The four instant names must match the files SetUp writes.
const char* const kCore = R"(float fPanicStrengthRatio = 0.5;
float fKillStrengthRatio = 2.0;
float fNumSecondsUntilStuck = 100000.0;
char *panicInstantPersonality = "Fearful";
char *baseInstantPersonality = "Steady";
char *killInstantPersonality = "Fierce";
char *stuckInstantPersonality = "Restless";
int iMinimumTolerableChivalry = 2;
int iMaximumTolerableChivalry = 5;
int iMinimumTolerableHonor = 1;
int iMaximumTolerableHonor = 5;
)";
}  // namespace

// Adds one core personality and its four instant ones to the temporary installation, so a test can
// call MakeComputer with "Test".
class AIControllerTest : public AIHousesTest
{
protected:
    void SetUp() override
    {
        AIHousesTest::SetUp();
        // Written before a test makes its controller, because the constructor already loads the
        // core file and its base personality.
        WriteFile("AI/CorePersonality/Test.aip", kCore);
        // Only "Fierce" starts with "Fi", so it alone gets 3.0 and the other three get 1.0. A test
        // can then tell from fHonorRPRatio which file was really read.
        for (const char* name : {"Fearful", "Steady", "Fierce", "Restless"})
            WriteFile(std::string("AI/InstantPersonality/") + name + ".aip",
                      std::string("float fHonorRPRatio = ") + (name[0] == 'F' && name[1] == 'i' ? "3.0" : "1.0") +
                          ";\n");
    }
};

TEST_F(AIControllerTest, TheStrengthRatioPicksTheInstantPersonality)
{
    AddHouses(2);
    cAIPlayer& ai = MakeComputer(0, "Test");
    // The base personality is in place before the first Update. This first load is not counted, as
    // the count of 0 further down shows.
    EXPECT_EQ(ai.GetInstantPersonality().m_Name, "Steady");
    EXPECT_EQ(ai.GetCurrentInstantPersonality(), cAIPlayer::PERSONALITY_BASE);

    // Holdings 4 (1 region of 3 parcels) against 2 (1 region of 1): exactly
    // the kill ratio stays in base.
    GiveRegion(0, 1, 3);
    GiveRegion(1, 2, 1);
    // A region counts 1 and each of its parcels 1: (1 + 3) / (1 + 1) = 2.0. Kill needs a ratio
    // strictly above 2.0.
    EXPECT_FLOAT_EQ(ComputeHouseStrengthRatio(&House(0)), 2.0f);
    ai.Update(gGame.m_Clock);
    EXPECT_EQ(ai.GetCurrentInstantPersonality(), cAIPlayer::PERSONALITY_BASE);
    EXPECT_EQ(ai.GetInstantLoadCount(), 0);

    // Base to panic and back: two files; staying in panic: none.
    GiveRegion(1, 3, 6);
    // House 1 now holds 2 + 7 = 9, so the ratio is 4 / 9, about 0.44 and below the panic threshold
    // of 0.5.
    ai.Update(gGame.m_Clock);
    EXPECT_EQ(ai.GetCurrentInstantPersonality(), cAIPlayer::PERSONALITY_PANIC);
    EXPECT_EQ(ai.GetInstantPersonality().m_Name, "Fearful");
    // The ratio is unchanged, so this update must not read the file again; the count stays at 1.
    ai.Update(gGame.m_Clock);
    EXPECT_EQ(ai.GetInstantLoadCount(), 1);
    // Replacing the list drops region 3 from the holdings and brings the ratio back to 4 / 2. The
    // return to base costs the second load.
    House(1).m_OwnedRegions = {2};
    ai.Update(gGame.m_Clock);
    EXPECT_EQ(ai.GetCurrentInstantPersonality(), cAIPlayer::PERSONALITY_BASE);
    EXPECT_EQ(ai.GetInstantLoadCount(), 2);

    // Every other house out of the game: no rival, an infinite ratio, kill.
    House(1).MarkOutOfGame();
    EXPECT_TRUE(std::isinf(ComputeHouseStrengthRatio(&House(0))));
    ai.Update(gGame.m_Clock);
    EXPECT_EQ(ai.GetCurrentInstantPersonality(), cAIPlayer::PERSONALITY_KILL);
    // The value 3.0 stands only in Fierce.aip, so this checks that the file was read as well as
    // the state changed.
    EXPECT_FLOAT_EQ(ai.GetInstantPersonality().fHonorRPRatio, 3.0f);
}

TEST_F(AIControllerTest, TheRivalCountsHalfOfItsAllies)
{
    AddHouses(4);
    GiveRegion(0, 1, 5);  // 6
    GiveRegion(1, 2, 3);  // 4: the rival
    GiveRegion(2, 3, 2);  // 3, allied with the rival: counts 1
    GiveRegion(3, 4, 3);  // 4, not the first of the largest
    SetRelation(1, 2, cPoliticalRelationships::RELATION_ALLIANCE);
    // Half of the ally's 3 is rounded down to 1, giving 4 + 1 = 5. Keeping the fraction would give
    // 6 / 5.5, and taking house 3, which has no ally, as the rival would give 6 / 4.
    EXPECT_FLOAT_EQ(ComputeHouseStrengthRatio(&House(0)), 6.0f / 5.0f);
}

TEST_F(AIControllerTest, NothingRunsWhileTheAIIsPausedOrTheHouseIsNotAComputer)
{
    AddHouses(2);
    cAIPlayer& ai = MakeComputer(0, "Test");
    // Holdings of 1 against 7 are far below the panic threshold, so any update that ran would load
    // "Fearful" and raise the count.
    GiveRegion(0, 1, 0);
    GiveRegion(1, 2, 6);
    gGame.m_uTickPauseFlags = 0x8000;
    ai.Update(gGame.m_Clock);
    EXPECT_EQ(ai.GetInstantLoadCount(), 0);
    // The pause is lifted first, so that in the second half only the human control can hold the
    // update back.
    gGame.m_uTickPauseFlags = 0;
    House(0).SetHumanControlled();
    ai.Update(gGame.m_Clock);
    EXPECT_EQ(ai.GetInstantLoadCount(), 0);
}

TEST_F(AIControllerTest, RatingGoalsRaiseTheToleratedMinimum)
{
    AddHouses(2);
    cAIPlayer& ai = MakeComputer(0, "Test");
    struct
    {
        // The result is the larger of the two: a target of 4 lifts a minimum of 1 to 4 but leaves
        // a minimum of 5 alone.
        int32_t before, target, after;
    } cases[] = {{1, 4, 4}, {5, 4, 5}};
    for (const auto& c : cases)
    {
        // The list is shared by the whole game, so the goals of the previous case must go before
        // new ones are added.
        GetScenarioGoalList().Clear();
        auto goal = std::make_unique<cChivalryGoal>();
        goal->m_iHouse = 0;
        goal->m_iWin = 1;
        goal->m_iNumber = c.target;
        GetScenarioGoalList().AddGoal(std::move(goal), true);
        // A goal that is not about a rating: its number must land in m_iGoalValue2 and leave the
        // chivalry minimum alone.
        auto fief = std::make_unique<cFiefGoal>();
        fief->m_iHouse = 0;
        fief->m_iWin = 1;
        fief->m_iNumber = 7;
        GetScenarioGoalList().AddGoal(std::move(fief), true);
        GetScenarioGoalList().SortGoals();
        // Set after the controller has loaded its core file, which would otherwise supply 2, and
        // before the rebuild, which raises the value in place.
        ai.GetCorePersonality().iMinimumTolerableChivalry = c.before;
        ai.RebuildGoalLists();
        EXPECT_EQ(ai.GetCorePersonality().iMinimumTolerableChivalry, c.after) << c.before;
        EXPECT_EQ(ai.m_iGoalValue2, 7);
    }
}

TEST_F(AIControllerTest, TheRatingModifierWeighsAnActionAgainstTheToleratedRanges)
{
    // Chivalry tolerated at levels 1..4 and honor at 0..4 (core file: 2..5, 1..5).
    AddHouses(1);
    // Loaded without a controller, as the modifier needs nothing but the tolerated ranges and the
    // two sets of ratings.
    cCorePersonality core(nullptr);
    core.Load("Test");
    struct
    {
        // A move out of the range weighs 0 and a move towards or into it 1.5. Honor going from 6
        // to 5 is still above the maximum of 4 but nearer to it, so it earns 1.5. The two ratings
        // multiply: 1.5 x 1.5 = 2.25.
        const char* what;
        int32_t chivalryNow, chivalryAfter, honorNow, honorAfter;
        float weight;
    } cases[] = {
        {"no change", 3, 3, 3, 3, 1.0f},
        {"chivalry rises above the range", 4, 5, 3, 3, 0.0f},
        {"chivalry falls below the range", 1, 0, 3, 3, 0.0f},
        {"chivalry rises from below the range", 0, 1, 3, 3, 1.5f},
        {"honor falls from above the range", 3, 3, 6, 5, 1.5f},
        {"both", 0, 1, 6, 5, 2.25f},
        {"honor rises above the range", 3, 3, 4, 5, 0.0f},
    };
    for (const auto& c : cases)
    {
        cHouseRatings now(0), after(0);
        now.SetRatingLevel(RATING_CHIVALRY, c.chivalryNow, false);
        after.SetRatingLevel(RATING_CHIVALRY, c.chivalryAfter, false);
        now.SetRatingLevel(RATING_HONOR, c.honorNow, false);
        after.SetRatingLevel(RATING_HONOR, c.honorAfter, false);
        EXPECT_FLOAT_EQ(core.GetRatingModifier(now, after), c.weight) << c.what;
    }
}

TEST_F(AIControllerTest, TheSavedRecordKeepsTheManagersState)
{
    AddHouses(3);
    cAIPlayer& ai = MakeComputer(1, "Test");
    ai.GetBehaviorManager().SetActive(true);
    std::vector<uint8_t> bytes;
    {
        cByteWriter out(bytes);
        ai.Save(out);
    }
    // Built for house 2 on purpose, so the ID of 1 checked below can only have come from the
    // record.
    cAIPlayer copy(2, "Test");
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(copy.Load(in));
    EXPECT_EQ(copy.GetPlayerID(), 1);
    EXPECT_TRUE(copy.GetBehaviorManager().IsActive());
    // Nothing left over means Load reads exactly as many bytes as Save wrote; a field added to one
    // must be added to the other.
    EXPECT_EQ(in.Remaining(), 0u);

    // A player ID outside 0..15 is refused before it indexes anything.
    bytes[4] = 16;
    // A new reader is needed because the first has reached its end. Only the ID byte differs from
    // the record that loaded, so the ID is what gets it refused.
    cByteReader bad(bytes.data(), bytes.size());
    EXPECT_FALSE(copy.Load(bad));
}

TEST(AIEvaluation, StrengthVectorsAndWeightedChoice)
{
    cUnitType type;
    type.m_Stats.m_fNormalStrength = 50.0f;
    type.m_Stats.m_fSiegeStrength = 0.0f;
    cKnight knight(-1);
    cKnightCompany* company = knight.GetData().AddCompany();
    ASSERT_NE(company, nullptr);
    // The company keeps a plain pointer. The type is declared before the knight and so is
    // destroyed after it.
    company->m_pUnitType = &type;
    company->m_iCurrentMen = 20;
    const cStrengthVector v = MakeKnightStrengthVector(&knight);
    // Strength is counted in thousands: 20 men x 50 / 1000 = 1.0, and one man of the type gives 50
    // / 1000 = 0.05.
    EXPECT_FLOAT_EQ(v.m_fNormal, 1.0f);
    EXPECT_FLOAT_EQ(v.m_fSiege, 0.0f);
    EXPECT_FLOAT_EQ(GetUnitTypeStrength(&type), 0.05f);

    const float inf = std::numeric_limits<float>::infinity();
    struct
    {
        // At temperature 0 the highest score wins and a tie goes to the first, index 1 of {1, 3,
        // 3}; at -1 the highest wins too. At 1, r in 0..1 picks along the summed weights: two
        // equal scores split at 0.5, and a score of minus infinity has no weight, so even 0.999
        // stays at index 0.
        std::vector<float> scores;
        float temperature, r;
        int32_t index;
    } cases[] = {
        {{1, 3, 3}, 0.0f, 0.5f, 1},       {{0, -inf}, 1.0f, 0.0f, 0}, {{0, -inf}, 1.0f, 0.999f, 0},
        {{5}, 1.0f, 0.9f, 0},             {{0, 0}, 1.0f, 0.49f, 0},   {{0, 0}, 1.0f, 0.51f, 1},
        {{0, 0, 0}, 1.0f, 0.99f, 2},      {{2, 1}, -1.0f, 0.9f, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(ChooseWeighted(c.scores.data(), int32_t(c.scores.size()), c.temperature, c.r), c.index);
}

TEST_F(AIControllerTest, HoldingsPerWarCountOnlyHousesAtWar)
{
    AddHouses(3);
    GiveRegion(0, 1, 4);
    GiveRegion(1, 2, 2);
    GiveRegion(2, 3, 1);
    EXPECT_EQ(CountWarOpponents(0), 0);
    EXPECT_FLOAT_EQ(GetHoldingsPerWar(0), 5.0f) << "at war with nobody: its holdings";
    SetRelation(0, 1, cPoliticalRelationships::RELATION_WAR);
    // A crusade relation counts as a war as well, which makes two opponents.
    SetRelation(0, 2, cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER);
    EXPECT_EQ(CountWarOpponents(0), 2);
    // The divisor is the number of wars plus one: 5 / (2 + 1). With no war it is 5 / 1, the plain
    // holdings checked above.
    EXPECT_FLOAT_EQ(GetHoldingsPerWar(0), 5.0f / 3.0f);
    // Each enemy's holdings shared among its own war opponents (one each).
    EXPECT_FLOAT_EQ(SumEnemyHoldingsShare(0), 3.0f + 2.0f);
}

TEST_F(AIControllerTest, ScenarioScriptsSwitchTheAIAndChangeItsPersonality)
{
    AddHouses(2);
    cAIPlayer& ai = MakeComputer(0, "Test");
    cScriptImplementation& script = GetScriptInterface();
    script.EnablePlayerAI(0, false);
    // The flag reads the opposite way to the script call: an active manager means the AI is
    // switched off.
    EXPECT_TRUE(ai.GetBehaviorManager().IsActive()) << "switched off, the manager holds the behaviors idle";
    script.EnablePlayerAI(0, true);
    EXPECT_FALSE(ai.GetBehaviorManager().IsActive());
    script.SetAIPersonality(0, "Fierce");
    EXPECT_FLOAT_EQ(ai.GetInstantPersonality().fHonorRPRatio, 3.0f);
    // A house the player runs keeps what it has.
    House(0).SetHumanControlled();
    // "Steady" would bring the ratio to 1.0, so a value still at 3.0 shows that the call was
    // ignored.
    script.SetAIPersonality(0, "Steady");
    EXPECT_FLOAT_EQ(ai.GetInstantPersonality().fHonorRPRatio, 3.0f);
}
