// The script library frame, through a library built with it (FrameTestScript)
// and the real loader, world tick and save block: Attach's set-up order, the
// first phase's single firing, one step per tick, AddStep past a script's end,
// a game saved in the middle of a phase, the library's save form, and the
// detach routine when the library is unloaded or was refused.
#include "scenario/LibraryFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "scenario/cTriggerLibrary.h"

using namespace scripttest;

namespace
{
const char16_t* const kFrameLibrary = u"Scenarios\\IEScripts\\FrameTestScript81.iel";
const char16_t* const kOldFrameLibrary = u"Scenarios\\IEScripts\\FrameTestScript78.iel";

// The game's interface, noting what a library asks of its variables, entities
// and script builders, and what is left when a variable is deleted.
class cRecordingInterface : public cScriptImplementation
{
public:
    cHotType* CreateHotVariable(const char* pName, const char* pTypeName) override
    {
        calls.push_back(std::string("create ") + pTypeName + " " + pName);
        return cScriptImplementation::CreateHotVariable(pName, pTypeName);
    }
    void DeleteHotVariable(const char* pTypeName, cHotType* pValue) override
    {
        const size_t uRules = GetEntityRegistry().GetWorld()->GetEngine()->GetAllRules().size();
        calls.push_back(std::string("delete ") + pTypeName + " " + (pValue ? pValue->GetName() : "null") +
                        " rules=" + std::to_string(uRules) +
                        " dependents=" + std::to_string(pValue ? pValue->GetDependents().size() : 0));
        cScriptImplementation::DeleteHotVariable(pTypeName, pValue);
    }
    cEntity* GetEntity(const char* pName) override
    {
        calls.push_back(std::string("entity ") + pName);
        return cScriptImplementation::GetEntity(pName);
    }
    void RegisterScriptBuilder(const char* pName) override
    {
        calls.push_back(std::string("builder ") + pName);
        cScriptImplementation::RegisterScriptBuilder(pName);
    }
    std::vector<std::string> calls;
};

class FrameTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        SetScriptInterface(&m_Recorder);
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"FrameTestScript81.iel");
    }
    template <class T>
    T* Exported(const char* pName)
    {
        return static_cast<T*>(GetTriggerFunction(pName));
    }
    int32_t Value(const char* pGlobal) { return (*Exported<cHotInt*>(pGlobal))->Get(); }
    std::vector<int32_t> Firings()
    {
        auto pFirings = reinterpret_cast<int32_t (*)(int32_t)>(GetTriggerFunction("Firings"));
        return {pFirings(0), pFirings(1), pFirings(2)};
    }
    std::string Trace() { return reinterpret_cast<const char* (*)()>(GetTriggerFunction("StepTrace"))(); }
    bool Click(int32_t iCode) { return reinterpret_cast<bool (*)(int32_t)>(GetTriggerFunction("OnClickItem"))(iCode); }
    // Ticks until the step trace ends with the step; false after 60 ticks.
    bool TickUntilStep(const std::string& step)
    {
        for (int i = 0; i < 60; ++i)
        {
            Tick();
            const std::string trace = Trace();
            if (trace.size() >= step.size() && trace.compare(trace.size() - step.size(), step.size(), step) == 0)
                return true;
        }
        return false;
    }
    std::vector<uint8_t> SaveState()
    {
        cByteWriter out;
        EXPECT_TRUE(m_Recorder.Save(out));
        return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
    }
    static std::vector<std::string> Names(const std::vector<cHotType*>& values)
    {
        std::vector<std::string> names;
        for (const cHotType* p : values)
            names.push_back(p->GetName());
        return names;
    }

    cRecordingInterface m_Recorder;
};
}  // namespace

TEST_F(FrameTest, AttachSetsUpInOrderAndOnlyTheFirstPhaseFiresOnTheFirstTick)
{
    ASSERT_TRUE(LoadTriggerLibrary(kFrameLibrary));
    EXPECT_EQ(m_Recorder.calls, (std::vector<std::string>{
                                    "entity WORLD", "create cDirtyInt ALWAYS_EVALUATE", "create cHotInt TutorialPhase",
                                    "create cHotInt PhaseFinished", "create cHotInt Clicks", "builder Script_Intro",
                                    "builder Script_Count", "builder Script_Final"}));
    EXPECT_EQ(*Exported<cScriptInterface*>("g_pSI"), &m_Recorder);
    EXPECT_EQ(*Exported<cEntity*>("g_pWORLD"), &World());
    ASSERT_NE(*Exported<cDirtyInt*>("g_pALWAYS_EVALUATE"), nullptr);
    EXPECT_STREQ((*Exported<cDirtyInt*>("g_pALWAYS_EVALUATE"))->GetName(), "ALWAYS_EVALUATE");
    EXPECT_EQ(Value("g_pTutorialPhase"), 0);
    EXPECT_EQ(Value("g_pPhaseFinished"), 1);

    // Every rule is pending, each with its dependencies in the order added.
    const std::vector<cIERule*>& rules = Engine().GetAllRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(Engine().GetPending(), rules);
    EXPECT_TRUE(Engine().GetActive().empty());
    const struct
    {
        const char* pName;
        std::vector<std::string> dependencies;
    } expected[] = {{"Intro", {"TutorialPhase", "PhaseFinished"}},
                    {"Count", {"TutorialPhase", "PhaseFinished", "Clicks"}},
                    {"Final", {"ALWAYS_EVALUATE", "PhaseFinished", "TutorialPhase"}}};
    for (size_t i = 0; i < rules.size(); ++i)
    {
        EXPECT_STREQ(rules[i]->GetName(), expected[i].pName);
        EXPECT_EQ(Names(rules[i]->GetSubscriptions()), expected[i].dependencies) << expected[i].pName;
    }

    // Its action fires on the first tick, and its script's first step in the
    // same tick; the step's changes turn the rule false on the next.
    Tick();
    EXPECT_EQ(Firings(), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(Trace(), "I1");
    EXPECT_EQ(Value("g_pTutorialPhase"), 1);
    EXPECT_EQ(Value("g_pPhaseFinished"), 0);
    Tick();
    EXPECT_TRUE(Engine().GetActive().empty());
    Tick(4);
    EXPECT_EQ(Firings(), (std::vector<int32_t>{1, 0, 0})) << "the next phase waits for a click";
}

TEST_F(FrameTest, AScriptOfNStepsWithoutWaitsTakesNTicks)
{
    ASSERT_TRUE(LoadTriggerLibrary(kFrameLibrary));
    const struct
    {
        const char* pTrace;
        int32_t iStep;   // the script's current step after the tick; -1 when it is gone
    } ticks[] = {{"I1", 1}, {"I1 I2", 2}, {"I1 I2 I3", 3}, {"I1 I2 I3", -1}};
    for (const auto& t : ticks)
    {
        Tick();
        EXPECT_EQ(Trace(), t.pTrace);
        cIEScript* pIntro = World().FindScript("Script_Intro");
        EXPECT_EQ(pIntro ? pIntro->GetStepIndex() : -1, t.iStep) << t.pTrace;
    }
    EXPECT_EQ(Value("g_pPhaseFinished"), 1);
}

// The last rule also asks the game (the pause), so it is evaluated on every
// tick through ALWAYS_EVALUATE; its script's last step waits, and a step
// appended then makes the first step current again.
TEST_F(FrameTest, AddStepPastTheEndMakesTheFirstStepCurrentAgain)
{
    ASSERT_TRUE(LoadTriggerLibrary(kFrameLibrary));
    Tick(4);
    EXPECT_FALSE(Click(9)) << "another event is not counted, and no event is eaten";
    Tick(2);
    EXPECT_EQ(Firings(), (std::vector<int32_t>{1, 0, 0}));
    EXPECT_FALSE(Click(7));
    ASSERT_TRUE(TickUntilStep("C4"));
    m_Recorder.PauseSimulation(true);
    Tick(3);
    EXPECT_EQ(Firings(), (std::vector<int32_t>{1, 1, 0}));
    m_Recorder.PauseSimulation(false);
    Tick();
    EXPECT_EQ(Firings(), (std::vector<int32_t>{1, 1, 1})) << "no variable changed, the rule asked again";

    ASSERT_TRUE(TickUntilStep("F2"));
    EXPECT_TRUE(m_Recorder.IsScriptGoalComplete());
    cIEScript* pFinal = World().FindScript("Script_Final");
    ASSERT_NE(pFinal, nullptr) << "past its end, but waiting";
    EXPECT_EQ(pFinal->GetStepIndex(), 2);
    EXPECT_EQ(pFinal->GetWaitCount(), 1);
    reinterpret_cast<void (*)()>(GetTriggerFunction("ExtendFinal"))();
    EXPECT_EQ(pFinal->GetStepIndex(), 0);
    ASSERT_TRUE(TickUntilStep("FX"));
    EXPECT_EQ(Trace(), "I1 I2 I3 C1 C2 C3 C4 F1 F2 F1 F2 FX");
    EXPECT_EQ(Firings(), (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(FrameTest, ASaveInTheMiddleOfAPhaseLoadsAtTheSameStepAndWaitWithTheSavedVariables)
{
    ASSERT_TRUE(LoadTriggerLibrary(kFrameLibrary));
    Tick(4);
    Click(7);
    ASSERT_TRUE(TickUntilStep("C2"));
    const std::vector<uint8_t> saved = SaveState();

    UnloadTriggerLibrary();
    m_Recorder.calls.clear();
    cByteReader in(saved.data(), saved.size());
    ASSERT_TRUE(m_Recorder.Load(in));
    EXPECT_EQ(in.Remaining(), 0u);
    m_Recorder.RestoreAfterLoad();
    ASSERT_TRUE(IsTriggerLibraryLoaded());
    EXPECT_EQ(std::count(m_Recorder.calls.begin(), m_Recorder.calls.end(), "create cHotInt TutorialPhase"), 1)
        << "a fresh Attach gave it its initial value first";
    EXPECT_EQ(Value("g_pTutorialPhase"), 2);
    EXPECT_EQ(Value("g_pPhaseFinished"), 0);
    EXPECT_EQ(Value("g_pClicks"), 1);
    cIEScript* pCount = World().FindScript("Script_Count");
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(pCount->GetStepIndex(), 2);
    EXPECT_EQ(pCount->GetWaitCount(), 1);
    EXPECT_EQ(SaveState(), saved);

    // The rules Attach made pending find the saved values: Intro does not
    // start again, the phase goes on after its wait, and the next one follows.
    ASSERT_TRUE(TickUntilStep("C4"));
    EXPECT_EQ(Trace(), "C3 C4");
    ASSERT_TRUE(TickUntilStep("F1"));
    EXPECT_EQ(Firings(), (std::vector<int32_t>{0, 0, 1}));
}

// One int32 per variable (creation order) and constant, one byte per bool; no
// header, no count; load reads the same.
TEST_F(FrameTest, TheSaveFormIsOneInt32PerValueAndOneBytePerBool)
{
    ASSERT_TRUE(LoadTriggerLibrary(kFrameLibrary));
    Tick(3);
    Click(7);
    auto pSave = reinterpret_cast<void (*)(cByteWriter*)>(GetTriggerFunction("save"));
    auto pLoad = reinterpret_cast<void (*)(cByteReader*)>(GetTriggerFunction("load"));
    ASSERT_NE(pSave, nullptr);
    ASSERT_NE(pLoad, nullptr);
    cByteWriter out;
    pSave(&out);
    const std::vector<uint8_t> expected = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xC2, 0x01, 0, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()), expected);

    const std::vector<uint8_t> other = {2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0xAB, 0x02, 0, 0, 0};
    cByteReader in(other.data(), other.size());
    pLoad(&in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(Value("g_pTutorialPhase"), 2);
    EXPECT_EQ(Value("g_pClicks"), 5);
    EXPECT_EQ(*Exported<int32_t>("VASSAL_TEST"), 683);
    cByteWriter again;
    pSave(&again);
    EXPECT_EQ(std::vector<uint8_t>(again.Data(), again.Data() + again.Size()), other);
}

// The detach routine: every rule leaves its variables and the engine first,
// then the integer variables go in creation order, ALWAYS_EVALUATE last.
TEST_F(FrameTest, UnloadingLeavesNoRuleOrVariableBehind)
{
    ASSERT_TRUE(LoadTriggerLibrary(kFrameLibrary));
    Tick(4);
    Click(7);
    Tick(2);
    ASSERT_FALSE(World().GetScripts().empty());
    m_Recorder.calls.clear();
    UnloadTriggerLibrary();
    EXPECT_EQ(m_Recorder.calls, (std::vector<std::string>{"delete cHotInt TutorialPhase rules=0 dependents=0",
                                                          "delete cHotInt PhaseFinished rules=0 dependents=0",
                                                          "delete cHotInt Clicks rules=0 dependents=0",
                                                          "delete cDirtyInt ALWAYS_EVALUATE rules=0 dependents=0"}));
    EXPECT_TRUE(Engine().GetAllRules().empty());
    EXPECT_TRUE(m_Registry.GetChangedValues().empty());
    EXPECT_TRUE(World().GetScripts().empty());
    Tick(2);   // nothing of the library is called any more
}

// A refused library was never attached: its unload touches nothing, not even
// a variable and rule of the game's own that were there before.
TEST_F(FrameTest, ARefusedLibrarysUnloadChangesNothing)
{
    cHotInt* pMine = Make<cHotInt>("cHotInt", "Mine");
    cIERule* pRule = Engine().CreateRule(Answer, CountFiring, "Mine");
    pMine->AddDependentRule(pRule);
    pMine->Set(5);
    m_Recorder.calls.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTriggerLibrary(kOldFrameLibrary));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("FrameTestScript78.iel was compiled with cScriptInterface version 78d"), std::string::npos)
        << log;
    EXPECT_TRUE(m_Recorder.calls.empty());
    EXPECT_EQ(Engine().GetAllRules(), std::vector<cIERule*>{pRule});
    EXPECT_EQ(pMine->GetDependents(), std::vector<cIERule*>{pRule});
    EXPECT_TRUE(InChangedSet(pMine));
    EXPECT_EQ(pMine->Get(), 5);
    EXPECT_FALSE(IsTriggerLibraryLoaded());
}
