// The scenario-script runtime: hot variables, rules, step scripts and the
// world tick.
#include "scenario/ScriptFixture.h"

#include <array>
#include <numeric>
#include <utility>

#include "core/ByteStream.h"

using namespace scripttest;

namespace
{
// Conditions that record which rule asked: condition N answers false.
std::vector<size_t> g_Evaluated;
template <size_t N>
bool Recording()
{
    g_Evaluated.push_back(N);
    return false;
}
template <size_t... N>
constexpr std::array<IERuleCondition, sizeof...(N)> MakeRecording(std::index_sequence<N...>)
{
    return {{&Recording<N>...}};
}

// Actions that record which rule fired.
std::vector<size_t> g_Fired;
template <size_t N>
void Firing()
{
    g_Fired.push_back(N);
}

// A rule on WORLD reading one variable.
cIERule* Subscribe(cInferenceEngine& engine, cHotType* pValue, IERuleCondition pCondition, IERuleAction pAction)
{
    cIERule* pRule = engine.CreateRule(pCondition, pAction, "rule");
    if (pValue)
        pValue->AddDependentRule(pRule);
    return pRule;
}
}  // namespace

// --- hot variables -------------------------------------------------------------

TEST_F(ScriptTest, AValueSetToWhatItHoldsChangesNothingAndAnotherValueAndBackCountsOnce)
{
    cHotInt* pValue = Make<cHotInt>("cHotInt");
    pValue->Set(5);
    g_Library.pValue = pValue;
    Subscribe(Engine(), pValue, ValueIsPositive, CountFiring);
    Tick();   // the creation and the new rule are passed on
    ASSERT_EQ(g_Library.iEvaluations, 1);
    ASSERT_FALSE(InChangedSet(pValue));

    pValue->Set(5);
    EXPECT_FALSE(InChangedSet(pValue));
    Tick();
    EXPECT_EQ(g_Library.iEvaluations, 1) << "the held value is no change";

    pValue->Set(7);
    pValue->Set(5);
    EXPECT_TRUE(InChangedSet(pValue));
    Tick();
    EXPECT_EQ(g_Library.iEvaluations, 2) << "another value and back is one change";
    EXPECT_FALSE(InChangedSet(pValue));
}

TEST_F(ScriptTest, CreatingKnowsTheFiveKindNamesExactlyAndNothingElse)
{
    struct Case
    {
        const char* type;
        bool made;
    };
    const Case cases[] = {{"cHotInt", true},     {"cHotFloat", true}, {"cDirtyInt", true}, {"cTimerInt", true},
                          {"cPeriodicInt", true}, {"chotint", false},  {"cHotInt ", false}, {"", false},
                          {"cHot", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        cHotType* p = m_Interface.CreateHotVariable("x", c.type);
        EXPECT_EQ(p != nullptr, c.made);
        if (p)
        {
            EXPECT_TRUE(InChangedSet(p)) << "a new variable is changed at once";
            m_Interface.DeleteHotVariable(c.type, p);
            EXPECT_FALSE(InChangedSet(p));
        }
    }
    EXPECT_EQ(m_Interface.CreateHotVariable("x", nullptr), nullptr);

    // A wrong type name deletes nothing: the variable stays in the changed set.
    cHotInt* pValue = Make<cHotInt>("cHotInt");
    m_Interface.DeleteHotVariable("cHotint", pValue);
    EXPECT_TRUE(InChangedSet(pValue));
    pValue->Set(3);
    EXPECT_EQ(pValue->Get(), 3);
}

TEST_F(ScriptTest, ADirtyIntKeepsItsRulesEvaluatedOnEveryTick)
{
    cDirtyInt* pAlways = Make<cDirtyInt>("cDirtyInt", "ALWAYS_EVALUATE");
    EXPECT_EQ(pAlways->Get(), 1);
    Subscribe(Engine(), pAlways, Answer, CountFiring);
    Tick(4);
    EXPECT_EQ(g_Library.iEvaluations, 4);
    EXPECT_TRUE(InChangedSet(pAlways));
}

TEST_F(ScriptTest, ATimerStartedWithAThousandthOfASecondOrLessExpiresAtOnce)
{
    const float starts[] = {0.0f, 0.001f, 0.0005f, -2.0f};
    for (float s : starts)
    {
        SCOPED_TRACE(s);
        cTimerInt* pTimer = Make<cTimerInt>("cTimerInt");
        pTimer->Start(s);
        EXPECT_EQ(pTimer->GetState(), cTimerInt::TIMER_EXPIRED);
        EXPECT_EQ(pTimer->GetTimeLeft(), 0.0f);
        EXPECT_TRUE(cTimerInt::GetRunningTimers().empty());
    }
}

TEST_F(ScriptTest, ATimerExpiresWhenAThousandthOfASecondOrLessIsLeftAfterATick)
{
    struct Case
    {
        float start, tick;
        bool expired;
    };
    // 0.002 - 0.001 leaves exactly 0.001 s; 0.0021 - 0.001 leaves 0.0011 s.
    const Case cases[] = {{0.002f, 0.001f, true}, {0.0021f, 0.001f, false}, {0.5f, 0.5f, true},
                          {0.5f, 0.7f, true},     {2.0f, 1.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        cTimerInt* pTimer = Make<cTimerInt>("cTimerInt");
        pTimer->Start(c.start);
        ASSERT_EQ(cTimerInt::GetRunningTimers().size(), 1u);
        cTimerInt::TickAll(c.tick);
        EXPECT_EQ(pTimer->GetState() == cTimerInt::TIMER_EXPIRED, c.expired);
        EXPECT_EQ(cTimerInt::GetRunningTimers().empty(), c.expired);
        pTimer->Stop();
    }
    // A stopped timer is not counted down.
    cTimerInt* pTimer = Make<cTimerInt>("cTimerInt");
    pTimer->Tick(1.0f);
    EXPECT_EQ(pTimer->GetState(), cTimerInt::TIMER_IDLE);
}

TEST_F(ScriptTest, AnExpiryReachesTheRulesOnThreeTicksAndThePeriodicTimerStartsAgain)
{
    cPeriodicInt* pTimer = Make<cPeriodicInt>("cPeriodicInt");
    pTimer->m_fPeriod = 0.1f;
    g_Library.pValue = pTimer;
    g_Library.iThreshold = 1;   // true while the expiry is passed on (state 2)
    Subscribe(Engine(), pTimer, ValueIsPositive, CountFiring);
    Tick();
    ASSERT_EQ(g_Library.iEvaluations, 1);
    ASSERT_FALSE(InChangedSet(pTimer));

    pTimer->Start(0.05f);
    EXPECT_FALSE(InChangedSet(pTimer)) << "starting an idle timer is no change";
    Tick();   // tick N: expires, passed on as state 2
    EXPECT_EQ(pTimer->GetState(), cTimerInt::TIMER_PASSED_ON);
    EXPECT_EQ(g_Library.iFirings, 1);
    EXPECT_TRUE(InChangedSet(pTimer));
    Tick();   // N+1: reset, which starts the period
    EXPECT_EQ(pTimer->GetState(), cTimerInt::TIMER_IDLE);
    EXPECT_FLOAT_EQ(pTimer->GetTimeLeft(), 0.1f);
    EXPECT_TRUE(InChangedSet(pTimer));
    Tick();   // N+2: leaves the changed set, first counted down
    EXPECT_FALSE(InChangedSet(pTimer));
    EXPECT_EQ(g_Library.iEvaluations, 4);
    EXPECT_LT(pTimer->GetTimeLeft(), 0.1f);
}

TEST_F(ScriptTest, ALoadedTimerWithTimeLeftRunsAgainAndTheLoadMarksNothing)
{
    cPeriodicInt* pSaved = Make<cPeriodicInt>("cPeriodicInt");
    pSaved->m_fPeriod = 3.0f;
    pSaved->Start(2.0f);
    cByteWriter out;
    m_Interface.SavePeriodicInt(pSaved, &out);
    ASSERT_EQ(out.Size(), 12u);
    pSaved->Stop();
    Tick();   // the creation is passed on

    cPeriodicInt* pLoaded = Make<cPeriodicInt>("cPeriodicInt");
    Tick();
    cByteReader in(out.Data(), out.Size());
    m_Interface.LoadPeriodicInt(pLoaded, &in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_FLOAT_EQ(pLoaded->GetTimeLeft(), 2.0f);
    EXPECT_FLOAT_EQ(pLoaded->m_fPeriod, 3.0f);
    EXPECT_FALSE(InChangedSet(pLoaded));
    EXPECT_EQ(cTimerInt::GetRunningTimers(), std::vector<cTimerInt*>{pLoaded});
    Tick(15);
    EXPECT_NEAR(pLoaded->GetTimeLeft(), 1.0f, 0.001f);
}

TEST_F(ScriptTest, LoadedValuesMarkChangedOnlyWhenTheyDiffer)
{
    cHotInt* pInt = Make<cHotInt>("cHotInt");
    cHotFloat* pFloat = Make<cHotFloat>("cHotFloat");
    pInt->Set(4);
    pFloat->Set(1.5f);
    Tick();
    cByteWriter out;
    m_Interface.SaveHotInt(pInt, &out);
    m_Interface.SaveHotFloat(pFloat, &out);
    ASSERT_EQ(out.Size(), 8u);
    cByteReader same(out.Data(), out.Size());
    m_Interface.LoadHotInt(pInt, &same);
    m_Interface.LoadHotFloat(pFloat, &same);
    EXPECT_FALSE(InChangedSet(pInt));
    EXPECT_FALSE(InChangedSet(pFloat));

    pInt->Set(9);
    pFloat->Set(0.0f);
    Tick();
    cByteReader other(out.Data(), out.Size());
    m_Interface.LoadHotInt(pInt, &other);
    m_Interface.LoadHotFloat(pFloat, &other);
    EXPECT_EQ(pInt->Get(), 4);
    EXPECT_EQ(pFloat->Get(), 1.5f);
    EXPECT_TRUE(InChangedSet(pInt));
    EXPECT_TRUE(InChangedSet(pFloat));
}

// --- rules ---------------------------------------------------------------------

TEST_F(ScriptTest, ARuleInvalidatedTwiceIsEvaluatedOnce)
{
    cIERule* pRule = Subscribe(Engine(), nullptr, Answer, CountFiring);
    Tick();
    ASSERT_EQ(g_Library.iEvaluations, 1);
    pRule->Invalidate();
    pRule->Invalidate();
    EXPECT_EQ(Engine().GetPending().size(), 1u);
    Tick();
    EXPECT_EQ(g_Library.iEvaluations, 2);
    EXPECT_TRUE(Engine().GetPending().empty());
}

TEST_F(ScriptTest, ARuleFiresOnEveryTickWhileTrueAndStopsInTheTickItTurnsFalse)
{
    cHotInt* pValue = Make<cHotInt>("cHotInt");
    pValue->Set(1);
    g_Library.pValue = pValue;
    Subscribe(Engine(), pValue, ValueIsPositive, CountFiring);
    Tick(3);
    EXPECT_EQ(g_Library.iFirings, 3);
    EXPECT_EQ(g_Library.iEvaluations, 1);
    pValue->Set(0);
    Tick(2);
    EXPECT_EQ(g_Library.iFirings, 3);
    EXPECT_TRUE(Engine().GetActive().empty());
}

TEST_F(ScriptTest, ARuleNoVariableReadsIsEvaluatedOnceAndKeepsItsAnswer)
{
    g_Library.bAnswer = true;
    Subscribe(Engine(), nullptr, Answer, CountFiring);
    Tick();
    EXPECT_EQ(g_Library.iEvaluations, 1) << "created pending: asked in the first tick";
    g_Library.bAnswer = false;   // never asked again
    Tick(4);
    EXPECT_EQ(g_Library.iEvaluations, 1);
    EXPECT_EQ(g_Library.iFirings, 5);
}

TEST_F(ScriptTest, AnActionSettingItsOwnConditionsVariableIsEvaluatedAgainNextTick)
{
    cHotInt* pValue = Make<cHotInt>("cHotInt");
    pValue->Set(1);
    g_Library.pValue = pValue;
    Subscribe(Engine(), pValue, ValueIsPositive, ResetValue);
    Tick();
    EXPECT_EQ(g_Library.iEvaluations, 1);
    EXPECT_EQ(g_Library.iFirings, 1);
    EXPECT_EQ(pValue->Get(), 0);
    Tick();
    EXPECT_EQ(g_Library.iEvaluations, 2) << "the change reaches the rule in the next tick";
    EXPECT_EQ(g_Library.iFirings, 1) << "evaluated false before the firing pass";
}

TEST_F(ScriptTest, ADeletedRuleStopsAndLeavesItsVariablesDependents)
{
    cHotInt* pValue = Make<cHotInt>("cHotInt");
    pValue->Set(1);
    g_Library.pValue = pValue;
    cIERule* pRule = Subscribe(Engine(), pValue, ValueIsPositive, CountFiring);
    Tick();
    ASSERT_EQ(g_Library.iFirings, 1);
    Engine().DeleteRule(pRule);
    EXPECT_TRUE(pValue->GetDependents().empty());
    EXPECT_TRUE(Engine().GetAllRules().empty());
    pValue->Set(2);
    Tick();
    EXPECT_EQ(g_Library.iFirings, 1);
    EXPECT_EQ(g_Library.iEvaluations, 1);
    Engine().DeleteRule(pRule);   // no longer the engine's: ignored
}

TEST_F(ScriptTest, ARuleDeletedByItsOwnActionGoesAfterThePass)
{
    g_Library.bAnswer = true;
    cIERule* pFirst = Subscribe(Engine(), nullptr, Answer, DeleteOwnRule);
    Subscribe(Engine(), nullptr, Answer, CountFiring);
    g_Library.pRule = pFirst;
    Tick();
    EXPECT_EQ(g_Library.iFirings, 2) << "the rule after the deleted one still fires";
    EXPECT_EQ(Engine().GetAllRules().size(), 1u);
    Tick();
    EXPECT_EQ(g_Library.iFirings, 3);
}

TEST_F(ScriptTest, ARuleDeletedByAConditionIsNeitherEvaluatedNorFired)
{
    // Its own condition: it answers true but never becomes active.
    g_Library.pRule = Subscribe(Engine(), nullptr, DeletingCondition, CountFiring);
    Tick(2);
    EXPECT_EQ(g_Library.iEvaluations, 1);
    EXPECT_EQ(g_Library.iFirings, 0);
    EXPECT_TRUE(Engine().GetActive().empty());

    // A later pending rule deleted by an earlier rule's condition.
    g_Library.bAnswer = true;
    Subscribe(Engine(), nullptr, DeletingCondition, CountFiring);
    g_Library.pRule = Subscribe(Engine(), nullptr, Answer, CountFiring);
    g_Library.iEvaluations = 0;
    Tick();
    EXPECT_EQ(g_Library.iEvaluations, 1) << "only the deleting condition ran";
    EXPECT_EQ(g_Library.iFirings, 1);
    EXPECT_EQ(Engine().GetAllRules().size(), 1u);
}

TEST_F(ScriptTest, RulesAreEvaluatedAndFiredInCreationOrderWhateverTheirNames)
{
    g_Library.bAnswer = true;
    cIERule* pB = Engine().CreateRule(Answer, CountFiring, "b");
    cIERule* pA = Engine().CreateRule(Answer, CountFiring, "a");
    Tick();
    EXPECT_EQ(Engine().GetActive(), (std::vector<cIERule*>{pB, pA}));
}

TEST_F(ScriptTest, RulesAndVariablesMadeAfterOthersWereDeletedAreNewInEveryRespect)
{
    // The storage of deleted rules and variables serves the next ones: a new
    // rule still sorts after every older one, fires its own action, has its
    // own name, and a new variable has its own name and no readers.
    g_Library.bAnswer = true;
    cIERule* p0 = Engine().CreateRule(Answer, Firing<0>, "r0");
    cIERule* p1 = Engine().CreateRule(Answer, Firing<1>, "r1");
    cIERule* p2 = Engine().CreateRule(Answer, Firing<2>, "r2");
    cHotInt* pOld = static_cast<cHotInt*>(m_Interface.CreateHotVariable("old", "cHotInt"));
    pOld->AddDependentRule(p1);
    pOld->AddDependentRule(p2);
    Tick();
    ASSERT_EQ(g_Fired, (std::vector<size_t>{0, 1, 2}));
    pOld->RemoveDependentRule(p1);
    pOld->RemoveDependentRule(p2);
    Engine().DeleteRule(p0);
    Engine().DeleteRule(p1);
    m_Interface.DeleteHotVariable("cHotInt", pOld);

    cIERule* p3 = Engine().CreateRule(Answer, Firing<3>, "r3");
    cIERule* p4 = Engine().CreateRule(Answer, Firing<4>, "r4");
    cHotInt* pNew = Make<cHotInt>("cHotInt", "new");
    EXPECT_STREQ(pNew->GetName(), "new");
    EXPECT_TRUE(pNew->GetDependents().empty());
    EXPECT_EQ(m_Registry.GetChangedValues(), std::vector<cHotType*>{pNew});
    pNew->Set(1);
    pNew->AddDependentRule(p4);
    pNew->AddDependentRule(p2);
    EXPECT_EQ(pNew->GetDependents(), (std::vector<cIERule*>{p2, p4}));
    EXPECT_STREQ(p3->GetName(), "r3");
    EXPECT_STREQ(p4->GetName(), "r4");

    g_Fired.clear();
    Tick();
    EXPECT_EQ(Engine().GetActive(), (std::vector<cIERule*>{p2, p3, p4}));
    EXPECT_EQ(g_Fired, (std::vector<size_t>{2, 3, 4}));
    Engine().DeleteRule(p4);
    EXPECT_EQ(pNew->GetDependents(), std::vector<cIERule*>{p2});
}

// --- scripts -------------------------------------------------------------------

TEST_F(ScriptTest, AScriptWithoutStepsIsDeletedInTheFirstPass)
{
    World().CreateScript("Empty");
    ASSERT_EQ(World().GetScripts().size(), 1u);
    Tick();
    EXPECT_TRUE(World().GetScripts().empty());
}

TEST_F(ScriptTest, AScriptMadeByAnActionRunsItsFirstStepInTheSameTickOneStepATick)
{
    g_Library.bAnswer = true;
    cIERule* pRule = Subscribe(Engine(), nullptr, Answer, MakeScript);
    Tick();
    EXPECT_EQ(g_Library.steps, (std::vector<std::string>{"A"}));
    Engine().DeleteRule(pRule);
    Tick();
    EXPECT_EQ(g_Library.steps, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(World().FindScript("Script_Test"), g_Library.pScript);
    Tick();
    EXPECT_EQ(World().FindScript("Script_Test"), nullptr) << "finished and deleted";
}

TEST_F(ScriptTest, AWaitOfNoTimeOrLessReleasesOnTheNextTick)
{
    const float waits[] = {0.0f, -1.0f, 1.0f / 15.0f};
    for (float w : waits)
    {
        SCOPED_TRACE(w);
        g_Library.steps.clear();
        cIEScript* pScript = World().CreateScript("s");
        pScript->AddStep(StepA);
        pScript->AddStep(StepB);
        EXPECT_EQ(m_Interface.Wait(w, pScript), 1);
        Tick();
        EXPECT_TRUE(pScript->IsNotWaiting());
        EXPECT_EQ(g_Library.steps, (std::vector<std::string>{"A"}));
        Tick(2);
    }
}

TEST_F(ScriptTest, TwoWaitsNeedTwoReleasesAndAReleaseWithoutAWaitLeavesZero)
{
    cIEScript* pScript = World().CreateScript("s");
    pScript->AddStep(StepA);
    pScript->ReleaseWait();
    EXPECT_EQ(pScript->GetWaitCount(), 0);
    pScript->AddWait();
    pScript->AddWait();
    pScript->ReleaseWait();
    Tick();
    EXPECT_TRUE(g_Library.steps.empty());
    pScript->ReleaseWait();
    Tick();
    EXPECT_EQ(g_Library.steps, (std::vector<std::string>{"A"}));
}

TEST_F(ScriptTest, AStepThatWaitsHoldsTheNextStepAndAFinishedScriptGivenAStepStartsAgain)
{
    cIEScript* pScript = World().CreateScript("s");
    pScript->AddStep(StepWait);
    pScript->AddStep(StepA);
    Tick();   // wait step; the wait of 0 s is counted down from the next tick
    Tick();   // released in the timed waits, then A runs
    EXPECT_EQ(g_Library.steps, (std::vector<std::string>{"wait", "A"}));
    EXPECT_EQ(pScript->GetStepIndex(), 2);
    pScript->AddStep(StepB);
    EXPECT_EQ(pScript->GetStepIndex(), 0) << "at its end: it starts again at its first step";
    Tick(4);
    EXPECT_EQ(g_Library.steps, (std::vector<std::string>{"wait", "A", "wait", "A", "B"}));
}

TEST_F(ScriptTest, ResetDeletesTheScriptsWithTheirTimedWaitsAndHeldReferences)
{
    cIEScript* pScript = World().CreateScript("s");
    pScript->AddStep(StepA);
    m_Interface.Wait(5.0f, pScript);
    m_Interface.m_pNarrationScript = pScript;
    m_Interface.m_bSimulationPaused = true;
    m_Interface.FailScriptGoal();
    m_Interface.Reset();
    EXPECT_TRUE(World().GetScripts().empty());
    EXPECT_TRUE(GetScriptWaitList().GetEntries().empty());
    EXPECT_EQ(m_Interface.m_pNarrationScript, nullptr);
    EXPECT_FALSE(m_Interface.IsSimulationPaused());
    EXPECT_FALSE(m_Interface.IsScriptGoalComplete());
    EXPECT_FALSE(m_Interface.IsScriptGoalFailed());
    Tick(100);   // nothing is left to release
}

// --- the world tick ------------------------------------------------------------

TEST_F(ScriptTest, WithoutARunningGameTheWorldTickChangesNothing)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        int32_t frames;
    };
    const Case cases[] = {{"no game", 0, 2}, {"one frame drawn", GAME_FLAG_GAME_START, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGame.m_uFlags = c.flags;
        cFrameTimer::Instance().m_iFrameCount = c.frames;
        cTimerInt* pTimer = Make<cTimerInt>("cTimerInt");
        pTimer->Start(1.0f);
        cIEScript* pScript = World().CreateScript("s");
        m_Interface.Wait(0.0f, pScript);
        const int32_t before = g_Library.iEvaluations;
        Subscribe(Engine(), pTimer, Answer, CountFiring);
        Tick(3);
        EXPECT_FLOAT_EQ(pTimer->GetTimeLeft(), 1.0f);
        EXPECT_EQ(g_Library.iEvaluations, before);
        EXPECT_EQ(World().GetScripts().size(), 1u);
        EXPECT_EQ(pScript->GetWaitCount(), 1);
        EXPECT_TRUE(InChangedSet(pTimer));
        World().DeleteAllScripts();
    }
}

TEST_F(ScriptTest, EveryChangedVariableOfEachKindInvalidatesEachOfItsRulesOnceInCreationOrder)
{
    // More variables and rules than the changed and pending sets hold at
    // first; two rules a variable, the first rules made in the reverse order
    // of the variables, so that no order of making or changing decides.
    constexpr size_t kValues = 90;
    static const auto kConditions = MakeRecording(std::make_index_sequence<2 * kValues>());
    const std::string kinds[] = {"cHotInt", "cHotFloat", "cDirtyInt"};
    std::vector<cHotType*> values;
    for (size_t v = 0; v < kValues; ++v)
        values.push_back(Make<cHotType>(kinds[v % 3].c_str()));
    std::vector<std::vector<size_t>> rulesOf(kValues);
    for (size_t n = 0; n < 2 * kValues; ++n)
    {
        const size_t v = n < kValues ? kValues - 1 - n : n - kValues;
        values[v]->AddDependentRule(Engine().CreateRule(kConditions[n], CountFiring, "rule"));
        rulesOf[v].push_back(n);
    }
    g_Evaluated.clear();
    Tick();
    std::vector<size_t> expected(2 * kValues);
    std::iota(expected.begin(), expected.end(), size_t(0));
    ASSERT_EQ(g_Evaluated, expected) << "every new rule once";

    // A quarter of the variables change, in an order of their own; some are
    // set twice. The dirty ints' rules are evaluated on every tick.
    const auto change = [&](size_t v, int32_t i)
    {
        if (v % 3 == 0)
            static_cast<cHotInt*>(values[v])->Set(i);
        else if (v % 3 == 1)
            static_cast<cHotFloat*>(values[v])->Set(float(i) + 0.5f);
    };
    std::vector<size_t> dirtyRules;
    std::vector<cHotType*> dirty;
    expected.clear();
    for (size_t v = 0; v < kValues; ++v)
    {
        if (v % 3 == 2)
        {
            dirty.push_back(values[v]);
            dirtyRules.insert(dirtyRules.end(), rulesOf[v].begin(), rulesOf[v].end());
        }
        if (v % 3 == 2 || v % 4 == 0)
            expected.insert(expected.end(), rulesOf[v].begin(), rulesOf[v].end());
    }
    std::sort(expected.begin(), expected.end());
    std::sort(dirtyRules.begin(), dirtyRules.end());
    for (size_t k = 0; k < kValues; ++k)
    {
        const size_t v = k * 37 % kValues;
        if (v % 4 == 0)
            change(v, int32_t(v) + 1);
        if (v % 8 == 0)
            change(v, int32_t(v) + 2);
    }
    g_Evaluated.clear();
    Tick();
    EXPECT_EQ(g_Evaluated, expected);
    EXPECT_EQ(m_Registry.GetChangedValues(), dirty) << "only the dirty ints stay changed";

    g_Evaluated.clear();
    Tick();
    EXPECT_EQ(g_Evaluated, dirtyRules);
    EXPECT_EQ(g_Library.iFirings, 0);
}

TEST_F(ScriptTest, GetEntityAnswersOnlyTheWorldAndTheNopDoesNothing)
{
    EXPECT_EQ(m_Interface.GetEntity("WORLD"), &World());
    EXPECT_STREQ(World().GetName(), "WORLD");
    for (const char* name : {"world", "WORLD ", "", "PLAYER"})
        EXPECT_EQ(m_Interface.GetEntity(name), nullptr) << name;
    EXPECT_EQ(m_Interface.GetEntity(nullptr), nullptr);
    m_Interface.Nop();
}
