// The army planning of computer houses: the generic auction planner, the army
// behavior's judgements of armies for tasks, the combat arithmetic and the
// troop mixture table, the mission list's bookkeeping, the tasks a house
// makes and what a planning step does with them and with idle armies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <tuple>
#include <memory>
#include <vector>

#include "AIHousesFixture.h"
#include "ArmyAIFixture.h"
#include "TestArmies.h"
#include "ai/cAIPlayer.h"
#include "ai/cArmyBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "houses/cPoliticalRelationships.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "ai/cAIPersonality.h"
#include "ai/cPoliticalBehavior.h"
#include "core/TextUtil.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmyData.h"
#include "shell/util_Game.h"
#include "ai/cMission.h"
#include "houses/cParcelRegion.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"

namespace
{
// ---- a planner over plain records

struct sTask
{
    float m_fPriority = 1.0f;
    int32_t m_iNeed = 1;  // resources that complete a plan
};
struct sResource
{
    std::vector<float> scores;  // by task index
};
class sPlan : public cTaskPlan<sResource, sTask>
{
public:
    bool IsSatisfied(bool) const override { return int32_t(m_Resources.size()) >= m_pTask->m_iNeed; }
};

class cRecordingCallbacks : public cPlanInterface<sResource, sTask, sPlan>::cCallbacks
{
public:
    explicit cRecordingCallbacks(std::vector<sTask>& tasks) : m_pTasks(&tasks) {}
    void BeginPlanning(int32_t n) override { m_iPlannable = n; }
    sPlan* CreatePlan(sTask*) override { return new sPlan; }
    void DestroyPlan(sPlan* plan) override { delete plan; }
    float ScoreResource(sPlan* plan, sResource* r) override
    {
        return r->scores[size_t(plan->m_pTask - m_pTasks->data())];
    }
    bool TryAssign(bool& complete, sPlan* plan, sResource*) override
    {
        ++m_iTries;
        complete = int32_t(plan->m_Resources.size()) + 1 >= plan->m_pTask->m_iNeed;
        return true;
    }
    void ReleaseSurplus(sPlan*, std::vector<sResource*>&) override {}
    float Fallback(sPlan*) override { return 0.0f; }
    bool IsStillFeasible(sPlan*) override { return true; }
    void OnPlanCommitted(sPlan* plan) override
    {
        m_Committed.push_back(int32_t(plan->m_pTask - m_pTasks->data()));
    }

    std::vector<sTask>* m_pTasks;
    int32_t m_iPlannable = 0;
    int32_t m_iTries = 0;
    std::vector<int32_t> m_Committed;  // task indexes in commit order
};

struct sPlanRun
{
    std::vector<sTask> tasks;
    std::vector<sResource> resources;
    std::vector<int32_t> committed;
    int32_t tries = 0;
    int32_t plannable = 0;
    int32_t commits = 0;
};

sPlanRun RunPlanner(std::vector<sTask> tasks, std::vector<sResource> resources, int32_t planLimit = 20,
                    int32_t commitLimit = 5)
{
    sPlanRun run{std::move(tasks), std::move(resources), {}, 0, 0, 0};
    cPlanInterface<sResource, sTask, sPlan> planner(1, planLimit, commitLimit);
    for (sResource& r : run.resources)
        planner.AddResource(&r);
    for (sTask& t : run.tasks)
        planner.AddTask(0, &t);
    cRecordingCallbacks cb(run.tasks);
    planner.Plan(cb);
    run.committed = cb.m_Committed;
    run.tries = cb.m_iTries;
    run.plannable = cb.m_iPlannable;
    run.commits = planner.GetGroupCommits(0);
    return run;
}
}  // namespace

TEST(ArmyTaskPlanner, AuctionOrderTiesLimitsAndTheZeroStop)
{
    // Two plans scored equal for the one resource: the later plan wins it.
    sPlanRun tie = RunPlanner({{1.0f, 1}, {1.0f, 1}}, {{{0.5f, 0.5f}}});
    EXPECT_EQ(tie.committed, (std::vector<int32_t>{1}));

    // A best score of exactly 0 ends the bidding although a resource with a
    // lower (negative) score is left: nobody is even tried.
    sPlanRun zero = RunPlanner({{1.0f, 1}}, {{{0.0f}}, {{-1.0f}}});
    EXPECT_EQ(zero.tries, 0);
    EXPECT_TRUE(zero.committed.empty());

    // Seven tasks each wanted by its own resource: five commits end the group,
    // the sixth and seventh plans are dropped.
    std::vector<sResource> own(7);
    for (int32_t i = 0; i < 7; ++i)
    {
        own[size_t(i)].scores.assign(7, 0.0f);
        own[size_t(i)].scores[size_t(i)] = 1.0f + float(i);
    }
    sPlanRun capped = RunPlanner(std::vector<sTask>(7, {1.0f, 1}), own);
    EXPECT_EQ(capped.committed.size(), 5u);
    EXPECT_EQ(capped.commits, 5);

    // At most plan-limit tasks are planned, the highest priorities, equal
    // ones in the order they were given; a priority of 0 is never planned.
    std::vector<sTask> many = {{0.5f, 1}, {2.0f, 1}, {0.0f, 1}, {0.5f, 1}, {1.0f, 1}};
    std::vector<sResource> anyOf(5, sResource{std::vector<float>(5, 1.0f)});
    sPlanRun limited = RunPlanner(many, anyOf, 3, 5);
    EXPECT_EQ(limited.plannable, 3);
    // After the stable sort: 2.0 (task 1), 1.0 (task 4), 0.5 (task 0); task 3 is
    // the fourth and left out, task 2 has priority 0.
    std::vector<int32_t> got = limited.committed;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{0, 1, 4}));
}

// ---- combat arithmetic and the troop mixture

TEST(ArmyBehaviorArithmetic, CombatRemainderKeepsWhatSideBHasLeft)
{
    struct
    {
        float a, b, expected;
    } cases[] = {
        {1.0f, 0.0f, 0.0f},  // nothing to keep, and no division by it
        {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 1.5f},
        {2.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 0.0f},  // never below 0
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CombatRemainder(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    const cStrengthVector r = CombatRemainderPair({1.0f, 0.0f}, {2.0f, 4.0f});
    EXPECT_FLOAT_EQ(r.m_fNormal, 1.5f);
    EXPECT_FLOAT_EQ(r.m_fSiege, 4.0f);
}

namespace
{
struct sKnightOf
{
    std::vector<std::unique_ptr<cUnitType>> types;
    cKnight knight{-1};
    // Companies of (basic type, men, normal strength per man).
    sKnightOf(std::initializer_list<std::tuple<int32_t, int32_t, float>> companies)
    {
        // A new knight may come with his own company already: it becomes the first.
        for (auto [basic, men, strength] : companies)
        {
            auto t = std::make_unique<cUnitType>();
            t->m_Stats.m_iBasicType = basic;
            t->m_Stats.m_fNormalStrength = strength;
            cKnightCompany* c = types.empty() && knight.GetData().GetCompanyCount() > 0 ? knight.GetData().GetCompany(0)
                                                                                       : knight.GetData().AddCompany();
            c->m_pUnitType = t.get();
            c->m_iCurrentMen = men;
            types.push_back(std::move(t));
        }
    }
};
}  // namespace

TEST(ArmyBehaviorArithmetic, ClassStrengthsLeaveOutSiegeAndUnknownTypes)
{
    // Light infantry 10 × 100, an unknown basic type, a ram: one class filled,
    // two troop companies (the unknown one fills no class), one siege company.
    sKnightOf k({{BASIC_LIGHT_INFANTRY, 10, 100.0f}, {BASIC_NONE, 10, 100.0f}, {BASIC_RAM, 1, 100.0f}});
    float mix[kTroopClasses];
    int32_t troops = 0, siege = 0;
    const float total = KnightClassStrengths(&k.knight, mix, troops, siege);
    EXPECT_FLOAT_EQ(total, 1.0f);
    EXPECT_FLOAT_EQ(mix[0], 1.0f);
    for (int32_t c = 1; c < kTroopClasses; ++c)
        EXPECT_EQ(mix[c], 0.0f);
    EXPECT_EQ(troops, 2);
    EXPECT_EQ(siege, 1);
}

TEST(ArmyBehaviorArithmetic, TroopMixtureFitMeasuresTheShortfallFilled)
{
    const float none[kTroopClasses] = {};
    const float infantry[kTroopClasses] = {1.0f, 0, 0, 0, 0, 0};
    const float cavalry[kTroopClasses] = {0, 0, 0, 1.0f, 0, 0};
    const float wantsInfantry[kTroopClasses] = {1.0f, 0, 0, 0, 0, 0};
    const float halfHalf[kTroopClasses] = {0.5f, 0, 0, 0.5f, 0, 0};
    struct
    {
        const float* mix;
        const float* row;
        const float* planClass;
        float planRegular;
        float fit;
    } cases[] = {
        {infantry, none, none, 0.0f, 0.0f},  // an empty row: every army fits alike
        {cavalry, none, none, 0.0f, 0.0f},
        {infantry, wantsInfantry, none, 0.0f, 1.0f},
        {cavalry, wantsInfantry, none, 0.0f, 0.0f},
        {infantry, halfHalf, none, 0.0f, 1.0f},  // 1 / 1 / 0.5 is capped at 1
        {infantry, halfHalf, infantry, 1.0f, 0.0f},  // the plan has its infantry share
        {cavalry, halfHalf, infantry, 1.0f, 1.0f},   // 1 / 2 / 0.5
        {none, wantsInfantry, none, 0.0f, 0.0f},     // no regular strength
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TroopMixtureFit(c.mix, c.row, c.planClass, c.planRegular), c.fit);
}

class ArmyPlanningTest : public AIHousesTest
{
protected:
    void SetUp() override
    {
        AIHousesTest::SetUp();
        AddHouses(3);
        cAIPlayer& ai = MakeComputer(1, "none");
        m_pArmy = ai.GetBehaviorManager().GetArmyBehavior();
        std::copy(&g_DesiredTroopMixture[0][0], &g_DesiredTroopMixture[0][0] + sizeof(m_SavedMixture) / sizeof(float),
                  &m_SavedMixture[0][0]);
        m_SavedTuning = g_ArmyTuning;
    }
    void TearDown() override
    {
        std::copy(&m_SavedMixture[0][0], &m_SavedMixture[0][0] + sizeof(m_SavedMixture) / sizeof(float),
                  &g_DesiredTroopMixture[0][0]);
        g_ArmyTuning = m_SavedTuning;
        AIHousesTest::TearDown();
    }
    cArmyResource Resource(sKnightOf& k, cServerResourceArmyData& army, float x, float y)
    {
        const float at[3] = {x, y, 0};
        army.SetPosition(at);
        cArmyResource r;
        r.m_pKnight = &k.knight;
        r.m_pArmy = &army;
        r.m_Strength = MakeKnightStrengthVector(&k.knight);
        return r;
    }
    cArmyBehaviorImp* m_pArmy = nullptr;
    float m_SavedMixture[kTroopMixtureRows][kTroopClasses];
    cArmyTuning m_SavedTuning;
};

TEST_F(ArmyPlanningTest, TheMixtureCommandsNormaliseRowsAndRefuseABadRow)
{
    GSInterpreter* p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    const float savedMin = g_fMinTroopMixtureBias;
    struct
    {
        const char16_t* text;
        int32_t row;
        float first;  // the row's first entry afterwards
    } cases[] = {
        {u"2 1 1 2 0 0 SetDesiredTroopMixture", 2, 0.25f},
        {u"3 4 4 4 4 4 SetDesiredTroopMixture", 3, 0.2f},
        {u"3 0 0 0 0 0 SetDesiredTroopMixture", 3, 0.0f},  // a sum of 0: all 0, every army fits alike
        {u"9 1 1 1 1 1 SetDesiredTroopMixture", 8, 0.0f},  // no row 9: nothing changes
        {u"-1 1 1 1 1 1 SetDesiredTroopMixture", 0, 0.0f},
    };
    for (auto& row : g_DesiredTroopMixture)
        std::fill(row, row + kTroopClasses, 0.0f);
    for (const auto& c : cases)
    {
        p->SetErrorCode(0);
        while (p->OperandCount() > 0)
            p->PopObject();
        p->ExecuteString(c.text);
        EXPECT_FLOAT_EQ(g_DesiredTroopMixture[c.row][0], c.first) << U16ToUtf8(c.text);
    }
    EXPECT_FLOAT_EQ(g_DesiredTroopMixture[2][2], 0.5f);
    for (int32_t row : {0, 1, 4, 5, 6, 7, 8})  // the refused rows left every other row alone
        for (float f : g_DesiredTroopMixture[row])
            EXPECT_EQ(f, 0.0f) << row;
    EXPECT_EQ(g_DesiredTroopMixture[2][5], 0.0f);  // the sixth entry stays 0
    p->ExecuteString(u"1.25 SetMinTroopMixtureBias");
    EXPECT_FLOAT_EQ(g_fMinTroopMixtureBias, 1.25f);
    g_fMinTroopMixtureBias = savedMin;

    // The game's tuning script fills all nine rows.
    cFileSystem::SetInstallFolder(std::string(GAME_SOURCE_DIR) + "/Data");
    p->SetErrorCode(0);
    p->RunFile(u"ai.gs");
    EXPECT_EQ(p->ErrorCode(), 0);
    for (const auto& row : g_DesiredTroopMixture)
    {
        float sum = 0.0f;
        for (float f : row)
            sum += f;
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
}

TEST_F(ArmyPlanningTest, ScoresWeighSiegeOnlyArmiesMixtureAndStickiness)
{
    for (auto& row : g_DesiredTroopMixture)
        std::fill(row, row + kTroopClasses, 0.0f);
    cArmyTask task;
    task.m_iKind = TASK_ATTACK_ARMY;
    task.m_iTargetID = 7;
    task.m_fPriority = 2.0f;
    std::unique_ptr<cArmyTaskPlan> plan(m_pArmy->CreatePlan(&task));
    sKnightOf foot({{BASIC_HEAVY_INFANTRY, 10, 100.0f}});
    sKnightOf horse({{BASIC_HEAVY_CAVALRY, 10, 100.0f}});
    sKnightOf rams({{BASIC_RAM, 2, 100.0f}});
    cServerResourceArmyData a1, a2, a3;
    cArmyResource r1 = Resource(foot, a1, 0, 0), r2 = Resource(horse, a2, 0, 0), r3 = Resource(rams, a3, 0, 0);

    // The empty mixture table: foot and horse at one place score alike.
    const float foot0 = m_pArmy->ScoreResource(plan.get(), &r1);
    EXPECT_GT(foot0, 0.0f);
    EXPECT_FLOAT_EQ(m_pArmy->ScoreResource(plan.get(), &r2), foot0);
    // A knight of siege engines only never starts a plan...
    EXPECT_EQ(m_pArmy->ScoreResource(plan.get(), &r3), 0.0f);
    // ...but may join one that has strength.
    plan->m_Assigned = {1.0f, 0.0f};
    EXPECT_GT(m_pArmy->ScoreResource(plan.get(), &r3), 0.0f);
    plan->m_Assigned = {};

    // Stickiness: twice for the knight's own mission's task, 0.3 for another.
    r1.m_iMissionKind = TASK_ATTACK_ARMY, r1.m_iMissionTarget = 7;
    EXPECT_FLOAT_EQ(m_pArmy->ScoreResource(plan.get(), &r1), 2.0f * foot0);
    r1.m_iMissionTarget = 8;
    EXPECT_FLOAT_EQ(m_pArmy->ScoreResource(plan.get(), &r1), 0.3f * foot0);
}

TEST_F(ArmyPlanningTest, CompanyLimitsFallbackAndFeasibility)
{
    g_ArmyTuning.m_iMaxCompaniesPerArmy = 10;
    g_ArmyTuning.m_iMaxSiegeCompaniesPerArmy = 10;
    cArmyTask task;
    task.m_iKind = TASK_ATTACK_ARMY;
    task.m_fPriority = 1.0f;
    task.m_Preferred = task.m_Required = {100.0f, 0.0f};
    task.m_Minimum = {0.5f, 0.0f};
    task.m_fFallbackPriority = 0.4f;
    std::unique_ptr<cArmyTaskPlan> plan(m_pArmy->CreatePlan(&task));
    sKnightOf first({{BASIC_HEAVY_INFANTRY, 10, 100.0f}});
    sKnightOf foot({{BASIC_HEAVY_INFANTRY, 10, 100.0f}});
    sKnightOf rams({{BASIC_HEAVY_INFANTRY, 10, 100.0f}, {BASIC_RAM, 1, 100.0f}});
    cServerResourceArmyData a0, a1, a2;
    cArmyResource r0 = Resource(first, a0, 0, 0), r1 = Resource(foot, a1, 0, 0), r2 = Resource(rams, a2, 0, 0);
    plan->m_Resources.push_back(&r0);  // a first army has joined already

    struct
    {
        int32_t troops, siege;
        cArmyResource* resource;
        bool accepted;
    } cases[] = {
        {8, 0, &r1, true},   // 9 troop companies: the most a plan holds
        {9, 0, &r1, false},  // a tenth is refused
        {8, 8, &r2, true},   // 9 and 9
        {8, 9, &r2, false},
    };
    for (const auto& c : cases)
    {
        plan->ResetAssignment();
        plan->m_iTroopCompanies = c.troops, plan->m_iSiegeCompanies = c.siege;
        bool complete = true;
        EXPECT_EQ(m_pArmy->TryAssign(complete, plan.get(), c.resource), c.accepted) << c.troops << "/" << c.siege;
        EXPECT_FALSE(complete);
    }

    // The fallback is used once: its priority, then nothing; the requirement
    // becomes the minimum.
    EXPECT_FLOAT_EQ(m_pArmy->Fallback(plan.get()), 0.4f);
    EXPECT_FLOAT_EQ(task.m_Required.m_fNormal, 0.5f);
    EXPECT_EQ(plan->m_iTroopCompanies, 0);
    EXPECT_LE(m_pArmy->Fallback(plan.get()), 0.0f);

    // Feasible while the requirement fits into what the house has free.
    std::vector<cArmyResource*> none;
    m_pArmy->GetPlanner().ClearGroups();
    m_pArmy->GetPlanner().AddResource(&r1);
    m_pArmy->BeginPlanning(1);
    EXPECT_FLOAT_EQ(m_pArmy->GetAvailableStrength().m_fNormal, 1.0f);
    EXPECT_TRUE(m_pArmy->IsStillFeasible(plan.get()));
    task.m_Required = {1.5f, 0.0f};
    EXPECT_FALSE(m_pArmy->IsStillFeasible(plan.get()));
    m_pArmy->GetPlanner().ClearGroups();
}

TEST_F(ArmyPlanningTest, TheDefendRequirementOfAGarrisonedParcelIsMetByAnyArmy)
{
    // A negative net threat leaves a negative requirement: one troop company
    // of any strength satisfies the plan.
    cArmyTask task;
    task.m_iKind = TASK_DEFEND_PARCEL;
    task.m_fPriority = 1.0f;
    task.m_Preferred = task.m_Required = {-0.5f, 0.0f};
    std::unique_ptr<cArmyTaskPlan> plan(m_pArmy->CreatePlan(&task));
    EXPECT_FALSE(plan->IsSatisfied(true));  // a fresh plan never is
    plan->m_iTroopCompanies = 1;
    plan->m_Assigned = {0.01f, 0.0f};
    EXPECT_TRUE(plan->IsSatisfied(true));
    EXPECT_TRUE(plan->IsSatisfied(false));
}

// ---- missions

namespace
{
class cTestMission : public cMission
{
public:
    cTestMission(const cArmyTaskPlan& plan, bool started) : cMission(plan), m_bStarted(started) {}
    bool HasStarted() const override { return m_bStarted; }
    float Update() override { return 0.0f; }
    bool IsFinished() override { return false; }
    int32_t GetTargetParcelID() const override { return -1; }
    bool m_bStarted;
};

struct sPlanOf
{
    cArmyTask task;
    cArmyTaskPlan plan;
    std::vector<cArmyResource> resources;
    sPlanOf(int32_t kind, int32_t target, float score, std::vector<cKnight*> knights) : resources(knights.size())
    {
        task.m_iKind = kind, task.m_iTargetID = target, task.m_fPriority = score;
        plan.m_pTask = &task;
        plan.m_fInitialScore = score;
        for (size_t i = 0; i < knights.size(); ++i)
        {
            resources[i].m_pKnight = knights[i];
            plan.m_Resources.push_back(&resources[i]);
        }
    }
};
}  // namespace

TEST_F(ArmyPlanningTest, TheMissionListAcceptsAddsAndReleases)
{
    std::vector<std::unique_ptr<cKnight>> knights;
    for (int32_t i = 0; i < 8; ++i)
        knights.push_back(std::make_unique<cKnight>(-1));
    cMissionList list;
    // Six started missions of score 1.
    for (int32_t i = 0; i < 6; ++i)
    {
        sPlanOf p(TASK_ATTACK_ESTATE, 100 + i, 1.0f, {knights[size_t(i)].get()});
        list.m_Missions.push_back(new cTestMission(p.plan, true));
    }
    struct
    {
        int32_t kind, target;
        float score;
        bool accepted;
    } full[] = {
        {TASK_PILLAGE_PARCEL, 5, 1000.0f, false},  // twice FLT_MAX is never exceeded
        {TASK_ATTACK_ESTATE, 100, 0.5f, false},    // not above the same task's score
    };
    for (const auto& c : full)
    {
        sPlanOf p(c.kind, c.target, c.score, {knights[6].get()});
        EXPECT_EQ(list.AcceptPlan(p.plan), c.accepted) << c.kind << "," << c.target;
    }
    // With one mission not started, a plan beating twice its score gets in.
    static_cast<cTestMission*>(list.m_Missions[5])->m_bStarted = false;
    sPlanOf strong(TASK_PILLAGE_PARCEL, 5, 2.5f, {knights[6].get()});
    sPlanOf weak(TASK_PILLAGE_PARCEL, 5, 1.5f, {knights[6].get()});
    EXPECT_TRUE(list.AcceptPlan(strong.plan));
    EXPECT_FALSE(list.AcceptPlan(weak.plan));

    // Knights of started missions report their mission as started.
    int32_t kind = 0, target = 0;
    bool started = false;
    list.FindMissionOfKnight(knights[0].get(), kind, target, started);
    EXPECT_EQ(kind, TASK_ATTACK_ESTATE);
    EXPECT_EQ(target, 100);
    EXPECT_TRUE(started);
    list.FindMissionOfKnight(knights[7].get(), kind, target, started);
    EXPECT_EQ(kind, TASK_NONE);
    EXPECT_EQ(target, -1);
    EXPECT_TRUE(list.HasMissionForTask(TASK_ATTACK_ESTATE, 100));
    EXPECT_FALSE(list.HasMissionForTask(TASK_ATTACK_ESTATE, 105));  // not started

    // A plan matching a mission's task and knights leaves that mission as it is.
    cMission* kept = list.m_Missions[2];
    kept->m_iStepState = 3;
    sPlanOf same(TASK_ATTACK_ESTATE, 102, 9.0f, {knights[2].get()});
    list.AddPlan(same.plan);
    EXPECT_EQ(list.m_Missions.size(), 6u);
    EXPECT_EQ(list.m_Missions[2], kept);
    EXPECT_EQ(kept->m_iStepState, 3);

    // A plan taking a mission's knight replaces that mission; the list keeps five
    // by dropping the weakest that has not started.
    sPlanOf takeover(TASK_DEFEND_PARCEL, 42, 3.0f, {knights[1].get()});
    list.AddPlan(takeover.plan);
    ASSERT_EQ(list.m_Missions.size(), 5u);
    EXPECT_EQ(list.m_Missions[0]->m_iKind, TASK_DEFEND_PARCEL);
    EXPECT_EQ(list.m_Missions[0]->m_iStepState, 8);
    for (const cMission* m : list.m_Missions)
        EXPECT_NE(m->m_iTargetID, 101);
    EXPECT_FALSE(list.HasMissionForTask(TASK_ATTACK_ESTATE, 105));

    // Releasing a knight empties his mission, which pruning then removes.
    list.ReleaseKnight(knights[0].get());
    list.PruneMissions();
    list.FindMissionOfKnight(knights[0].get(), kind, target, started);
    EXPECT_EQ(kind, TASK_NONE);
}

// ---- task generation

namespace
{
class ArmyTasksTest : public ArmyPlanningTest
{
protected:
    void TearDown() override
    {
        GetServerGame().GetResourceLevel().m_Armies.Clear();
        GetServerGame().GetResourceLevel().m_Parcels.DeleteAll();
        ArmyPlanningTest::TearDown();
    }
    // Regions first.. of the house; with an estate (a castle, parcel 10 × region) each when asked.
    void Regions(int32_t house, int32_t first, int32_t count, bool estates)
    {
        const float origin[3] = {0, 0, 0};
        for (int32_t r = first; r < first + count; ++r)
        {
            GiveRegion(house, r, estates ? 1 : 0);
            if (!estates)
                continue;
            gGame.GetRegionList()->GetRegion(r)->m_iEstateParcelId = 10 * r;
            GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(cServerResourceParcel::KIND_CASTLE, 10 * r, origin)->m_iOwner =
                house;
        }
    }
    std::vector<const cArmyTask*> TasksOfKind(int32_t kind)
    {
        std::vector<const cArmyTask*> out;
        for (const cArmyTask& t : m_pArmy->GetTasks())
            if (t.m_iKind == kind)
                out.push_back(&t);
        return out;
    }
    float Multiplier(int32_t kind, int32_t target)
    {
        return House(1).GetAIController()->GetBehaviorManager().GetPoliticalBehavior()->GetTaskPriorityMultiplier(
            kind, target);
    }
};
}  // namespace

TEST_F(ArmyTasksTest, AnEstateAttackWeighsTheRegionCountsWithinItsBounds)
{
    const cAIPersonality k;  // the defaults: the house has no personality file
    struct
    {
        int32_t own, enemy;
        float factor;  // on top of the base priority
    } cases[] = {
        {1, 1, k.fAttackEnemysOnlyEstatePriority * 1.0f},
        {3, 1, k.fAttackEnemysOnlyEstatePriority * (1.0f + 2 * k.fAttackEstatePriorityIncreasePerExtraRegion)},
        {30, 1, k.fAttackEnemysOnlyEstatePriority * 1.75f},  // capped
        {1, 7, 0.75f},                                       // floored, and not the only estate
    };
    for (const auto& c : cases)
    {
        SetRelation(1, 2, cPoliticalRelationships::RELATION_WAR);
        SetRelation(1, 0, cPoliticalRelationships::RELATION_PEACE);
        Regions(1, 1, c.own, false);
        Regions(2, 40, c.enemy, true);
        m_pArmy->GenerateTaskList();
        const std::vector<const cArmyTask*> attacks = TasksOfKind(TASK_ATTACK_ESTATE);
        ASSERT_EQ(attacks.size(), size_t(c.enemy)) << c.own << " vs " << c.enemy;
        for (const cArmyTask* t : attacks)
        {
            EXPECT_FLOAT_EQ(t->m_fPriority,
                            k.fAttackEstateTaskBasePriority * c.factor * Multiplier(TASK_ATTACK_ESTATE, t->m_iTargetID))
                << c.own << " vs " << c.enemy;
            EXPECT_EQ(t->m_pTargetHouse, &House(2));
            // No defence: nothing needed beyond the route.
            EXPECT_EQ(t->m_Preferred.m_fNormal, 0.0f);
        }
        ASSERT_EQ(Relation(1, 2), cPoliticalRelationships::RELATION_WAR);
        TearDown();
        SetUp();
    }
}

TEST_F(ArmyTasksTest, AHouseAtPeaceTooStrongToProvokeGivesNoAttacks)
{
    struct
    {
        int32_t own;
        bool restrained;
    } cases[] = {
        {1, true},    // 7 regions and 7 parcels against 1 region
        {30, false},  // 30 regions are bold enough
    };
    for (const auto& c : cases)
    {
        SetRelation(1, 2, cPoliticalRelationships::RELATION_PEACE);
        SetRelation(1, 0, cPoliticalRelationships::RELATION_PEACE);
        Regions(1, 1, c.own, false);
        Regions(2, 40, 7, true);
        m_pArmy->GenerateTaskList();
        EXPECT_EQ(m_pArmy->IsRestrained(2), c.restrained) << c.own;
        EXPECT_EQ(TasksOfKind(TASK_ATTACK_ESTATE).empty(), c.restrained) << c.own;
        ASSERT_EQ(Relation(1, 2), cPoliticalRelationships::RELATION_PEACE);
        TearDown();
        SetUp();
    }
}

namespace
{
// An army of the house in the server's army list at a world position, led by
// the knight.
cServerResourceArmyData& ArmyLedBy(sKnightOf& k, int32_t owner, float x, float y, int32_t id)
{
    cServerResourceArmy& army = AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, id, owner, 0, 0);
    cServerResourceArmyData& d = army.GetArmyData();
    const float at[3] = {x, y, 0};
    d.SetPosition(at);
    d.AddKnight(&k.knight);
    k.knight.GetData().SetArmy(&d);
    return d;
}
}  // namespace

TEST_F(ArmyTasksTest, APillageOrRazeCandidateNearAnyOtherArmyGivesNoTask)
{
    // House 2 at war holds a castle (parcel 400) and a plain parcel (401), both
    // rich; without a map their seed centres are the world origin. The defence
    // must be exactly 0: a single man of any house that is not the house's
    // ally, near enough to count, is one too many.
    const cAIPersonality k;
    struct
    {
        const char* what;
        int32_t owner;  // of the army; -1 none
        int32_t relation0;  // house 0 to the house
        float x;
        uint32_t flags;
        bool tasks;
    } cases[] = {
        {"no army", -1, cPoliticalRelationships::RELATION_PEACE, 0.0f, 0, true},
        {"one enemy man on the parcels", 2, cPoliticalRelationships::RELATION_PEACE, 0.0f, 0, false},
        {"one enemy man near", 2, cPoliticalRelationships::RELATION_PEACE, k.fNoThreatDistance - 1.0f, 0, false},
        {"one man of a house at peace", 0, cPoliticalRelationships::RELATION_PEACE, 0.0f, 0, false},
        {"at the no-threat distance", 2, cPoliticalRelationships::RELATION_PEACE, k.fNoThreatDistance, 0, true},
        {"an ally's man", 0, cPoliticalRelationships::RELATION_ALLIANCE, 0.0f, 0, true},
        {"a garrison", 2, cPoliticalRelationships::RELATION_PEACE, 0.0f, 0x04, true},
    };
    for (const auto& c : cases)
    {
        SetRelation(1, 2, cPoliticalRelationships::RELATION_WAR);
        SetRelation(1, 0, c.relation0);
        Regions(1, 1, 1, false);
        Regions(2, 40, 1, true);
        const float origin[3] = {0, 0, 0};
        gGame.GetRegionList()->GetRegion(40)->AddParcel(401);
        cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
        parcels.CreateParcel(cServerResourceParcel::KIND_NORMAL, 401, origin)->m_iOwner = 2;
        for (int32_t id : {400, 401})
            parcels.GetParcel(id)->SetProductivity(40);
        sKnightOf one({{BASIC_LIGHT_INFANTRY, 1, 100.0f}});
        if (c.owner >= 0)
            ArmyLedBy(one, c.owner, c.x, 0.0f, 77).m_uFlags |= c.flags;
        m_pArmy->GenerateTaskList();
        const auto pillage = TasksOfKind(TASK_PILLAGE_PARCEL), raze = TasksOfKind(TASK_RAZE_PARCEL);
        EXPECT_EQ(pillage.size(), c.tasks ? 2u : 0u) << c.what;  // the castle and the plain parcel
        ASSERT_EQ(raze.size(), c.tasks ? 1u : 0u) << c.what;     // never the castle
        if (c.tasks)
        {
            EXPECT_EQ(raze[0]->m_iTargetID, 401);
        }
        for (const cArmyTask* t : pillage)
            EXPECT_GT(t->m_fPriority, 0.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(ArmyTasksTest, ARestrainedHouseIsStillFoughtInACombatOfTheHouse)
{
    // House 2 at peace holds seven rich castles; a combat far from them sets an
    // army of house 1 (0.1) against one of house 2 (1.0). Restrained or not,
    // the house reinforces its side with what the enemy would keep.
    struct
    {
        int32_t own;
        bool restrained;
    } cases[] = {{1, true}, {30, false}};
    for (const auto& c : cases)
    {
        SetRelation(1, 2, cPoliticalRelationships::RELATION_PEACE);
        SetRelation(1, 0, cPoliticalRelationships::RELATION_PEACE);
        Regions(1, 1, c.own, false);
        Regions(2, 40, 7, true);
        for (int32_t r = 40; r < 47; ++r)
            GetServerGame().GetResourceLevel().m_Parcels.GetParcel(10 * r)->SetProductivity(40);
        {
            sKnightOf mine({{BASIC_LIGHT_INFANTRY, 1, 100.0f}}), theirs({{BASIC_LIGHT_INFANTRY, 10, 100.0f}});
            // The combats of this case, the game's again when the case ends.
            struct sBattles
            {
                cServerResourceBattleSystem system;
                cServerResourceBattleSystem* saved = g_pResourceBattleSystem;
                sBattles() { g_pResourceBattleSystem = &system; }
                ~sBattles() { g_pResourceBattleSystem = saved; }
            } guard;
            cServerResourceBattleSystem& battles = guard.system;
            const float far[3] = {500.0f, 0.0f, 0.0f};
            auto combat = battles.CreateCombat(0, -1, far, -1);
            const int32_t combatID = combat->GetBattleData().GetID();
            combat->GetBattleData().AddArmy(&ArmyLedBy(mine, 1, far[0], far[1], 81));
            combat->GetBattleData().AddArmy(&ArmyLedBy(theirs, 2, far[0] + 1.0f, far[1], 82));
            battles.AddCombat(std::move(combat));

            m_pArmy->GenerateTaskList();
            EXPECT_EQ(m_pArmy->IsRestrained(2), c.restrained) << c.own;
            EXPECT_EQ(TasksOfKind(TASK_ATTACK_ESTATE).size(), c.restrained ? 0u : 7u) << c.own;
            EXPECT_EQ(TasksOfKind(TASK_PILLAGE_PARCEL).size(), c.restrained ? 0u : 7u) << c.own;
            const auto reinforce = TasksOfKind(TASK_REINFORCE_BATTLE);
            ASSERT_EQ(reinforce.size(), 1u) << c.own;
            EXPECT_EQ(reinforce[0]->m_iTargetID, combatID);
            EXPECT_EQ(reinforce[0]->m_pTargetHouse, &House(2));
            const cAIPersonality k;
            EXPECT_FLOAT_EQ(reinforce[0]->m_Preferred.m_fNormal,
                            CombatRemainder(0.1f, 1.0f) * k.fPreferredStrengthToReinforceBattle);
            EXPECT_EQ(reinforce[0]->m_Preferred.m_fSiege, 0.0f);

            battles.Clear();
            GetServerGame().GetResourceLevel().m_Armies.Clear();
        }
        ASSERT_EQ(Relation(1, 2), cPoliticalRelationships::RELATION_PEACE) << "the task list declares nothing";
        TearDown();
        SetUp();
    }
}

namespace
{
// The army behavior of house 1 that notes the tasks it makes plans for.
class cPlanNotingBehavior : public cArmyBehaviorImp
{
public:
    using cArmyBehaviorImp::cArmyBehaviorImp;
    cArmyTaskPlan* CreatePlan(cArmyTask* task) override
    {
        m_Planned.push_back({task->m_iKind, task->m_iTargetID});
        return cArmyBehaviorImp::CreatePlan(task);
    }
    std::vector<std::pair<int32_t, int32_t>> m_Planned;
};
}  // namespace

TEST_F(ArmyTasksTest, APlanningRunPlansTheTwentyFirstTasksByPriority)
{
    // Three own estates to defend and 22 estates of the enemy to attack: 25
    // tasks. The planning step makes plans for 20 of them, the higher priority
    // first and, among equals, in the order they were made.
    SetRelation(1, 2, cPoliticalRelationships::RELATION_WAR);
    SetRelation(1, 0, cPoliticalRelationships::RELATION_PEACE);
    Regions(1, 1, 3, true);
    Regions(2, 20, 22, true);
    // The house's manager owns the behavior once it has taken it.
    auto* noting = new cPlanNotingBehavior(&House(1).GetAIController()->GetBehaviorManager());
    std::unique_ptr<cPlanNotingBehavior> owned(noting->IsRegistered() ? nullptr : noting);
    cPlanNotingBehavior& army = *noting;
    army.GenerateTaskList();
    const std::vector<cArmyTask> made = army.GetTasks();
    ASSERT_EQ(made.size(), 25u);
    for (size_t i = 0; i < made.size(); ++i)
    {
        // Estate attacks come first, one per estate in region order, then the defences.
        EXPECT_EQ(made[i].m_iKind, i < 22 ? TASK_ATTACK_ESTATE : TASK_DEFEND_PARCEL) << i;
        EXPECT_FLOAT_EQ(made[i].m_fPriority, made[i < 22 ? 0 : 22].m_fPriority) << i;
    }
    const float attack = made[0].m_fPriority, defend = made[22].m_fPriority;
    ASSERT_NE(attack, defend);

    army.GenerateTasks();
    std::vector<std::pair<int32_t, int32_t>> expected;
    const int32_t firstAttacks = defend > attack ? 17 : 20;
    if (defend > attack)
        for (int32_t r = 1; r <= 3; ++r)
            expected.push_back({TASK_DEFEND_PARCEL, 10 * r});
    for (int32_t i = 0; i < firstAttacks; ++i)
        expected.push_back({TASK_ATTACK_ESTATE, 10 * (20 + i)});
    EXPECT_EQ(army.m_Planned, expected) << "defend " << defend << ", attack " << attack;
    EXPECT_TRUE(army.GetTasks().empty()) << "the run's tasks are freed";
}

TEST_F(ArmyTasksTest, TheDefenceOfAParcelArrivesAsItsBuildingDecides)
{
    // A parcel whose building keeps armies is reached when the army is kept in
    // that very building; any other parcel releases the army once it has left
    // the seed tile (it waits while it stands on it).
    constexpr int32_t kTarget = 30, kOther = 31;
    struct
    {
        const char* what;
        int32_t kind;
        bool kept;
        int32_t building;
        int32_t dx;  // the army's column from the seed's
        bool arrived;
    } cases[] = {
        {"kept in the castle", cServerResourceParcel::KIND_CASTLE, true, kTarget, 0, true},
        {"kept in another building", cServerResourceParcel::KIND_CASTLE, true, kOther, 0, false},
        {"the castle named but not kept", cServerResourceParcel::KIND_CASTLE, false, kTarget, 0, false},
        {"off the castle's seed tile", cServerResourceParcel::KIND_CASTLE, false, -1, 1, false},
        {"kept in the town", cServerResourceParcel::KIND_TOWN, true, kTarget, 2, true},
        {"on a plain parcel's seed tile", cServerResourceParcel::KIND_NORMAL, false, -1, 0, false},
        {"off a plain parcel's seed tile", cServerResourceParcel::KIND_NORMAL, false, -1, 1, true},
        {"off a farm's seed tile", cServerResourceParcel::KIND_FARM, false, -1, -3, true},
    };
    for (const auto& c : cases)
    {
        const float origin[3] = {0, 0, 0};
        cServerResourceParcel* parcel = GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(c.kind, kTarget, origin);
        cParcelRegion record;
        record.m_Seed[0] = 6, record.m_Seed[1] = 9;
        parcel->m_pParcelRegion = &record;
        sKnightOf knight({{BASIC_LIGHT_INFANTRY, 10, 100.0f}});
        cServerResourceArmyData army;
        army.m_iTileX = 6 + c.dx, army.m_iTileY = 9;
        army.m_iAIControl = 1;
        if (c.kept)
            army.m_uFlags |= cServerResourceArmyData::FLAG_BESIEGING;
        army.m_iTargetParcelId = c.building;

        cArmyTask task;
        task.m_iKind = TASK_DEFEND_PARCEL, task.m_iTargetID = kTarget, task.m_fPriority = 1.0f;
        cArmyTaskPlan plan;
        plan.m_pTask = &task;
        cArmyResource resource;
        resource.m_pKnight = &knight.knight;
        plan.m_Resources.push_back(&resource);
        std::unique_ptr<cMission> mission(cMissionList::CreateMission(plan));
        auto& defend = dynamic_cast<cMissionDefendParcel&>(*mission);
        defend.m_Armies.push_back(&army);
        defend.m_iState = 2;  // the armies stand ready
        EXPECT_EQ(defend.HasArrived(), c.arrived) << c.what;
        EXPECT_EQ(defend.Update(), 0.0f);
        EXPECT_EQ(defend.m_iState, c.arrived ? 3 : 2) << c.what;
        EXPECT_EQ(army.m_iAIControl, c.arrived ? 0 : 1) << c.what << ": released on arrival";
        EXPECT_EQ(defend.IsFinished(), c.arrived) << c.what;
        parcel->m_pParcelRegion = nullptr;
        GetServerGame().GetResourceLevel().m_Parcels.DeleteAll();
    }
}

namespace
{
// The single-player message system noting the requests to march to a parcel.
class cMarchRecorder : public cMessageSystemSinglePlayer
{
public:
    bool ServerArmyMoveToParcel(int32_t army, int32_t parcel) override
    {
        m_Marches.push_back({army, parcel});
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> m_Marches;
};

// The task tests on the army AI's 24 x 24 map, so that parcels have seed
// tiles in the world.
class IdleArmiesTest : public ArmyAIFixture<ArmyTasksTest>
{
protected:
    void SetUp() override
    {
        ArmyAIFixture<ArmyTasksTest>::SetUp();
        auto recorder = std::make_unique<cMarchRecorder>();
        m_pMarches = recorder.get();
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        gGame.m_pMessageSystem = std::move(recorder);
    }
    void TearDown() override
    {
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        ArmyAIFixture<ArmyTasksTest>::TearDown();
    }
    cMarchRecorder* m_pMarches = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
};
}  // namespace

TEST_F(IdleArmiesTest, ArmiesNoMissionHoldsAnyMoreMarchToTheNearestEstate)
{
    // House 1's estates: parcel 10 seeded at (2, 2), parcel 20 at (20, 2). A
    // knight's mission to defend parcel 10 is over (or still runs); the
    // planning step sends his army home unless a mission still holds him.
    struct
    {
        const char* what;
        int32_t x, y;
        uint32_t flags;
        bool over;
        int32_t home;  // -1: no march
    } cases[] = {
        {"near the first estate", 4, 3, 0, true, 10},
        {"near the second estate", 18, 9, 0, true, 20},
        {"as far from both: the first", 11, 2, 0, true, 10},
        {"nearer the second by the octile measure", 12, 12, 0, true, 20},
        {"a mission still holds him", 18, 9, 0, false, -1},
        {"an army that cannot be commanded", 18, 9, 0x04, true, -1},
    };
    for (const auto& c : cases)
    {
        Regions(1, 1, 2, true);
        cParcelRegion seeds[2];
        for (int32_t i = 0; i < 2; ++i)
        {
            seeds[i].m_Seed[0] = i == 0 ? 2 : 20, seeds[i].m_Seed[1] = 2;
            cServerResourceParcel* estate = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(10 * (i + 1));
            estate->m_pParcelRegion = &seeds[i];
            estate->GetParcelData().m_uFlags |= 0x20;  // nothing to defend in this run
        }
        sKnightOf knight({{BASIC_LIGHT_INFANTRY, 10, 100.0f}});
        cServerResourceArmy& army = AddArmy(1, c.x, c.y);
        army.GetArmyData().AddKnight(&knight.knight);
        army.GetArmyData().m_uFlags |= c.flags;
        knight.knight.GetData().SetArmy(&army.GetArmyData());

        cArmyTask task;
        task.m_iKind = TASK_DEFEND_PARCEL, task.m_iTargetID = 10, task.m_fPriority = 1.0f;
        cArmyTaskPlan plan;
        plan.m_pTask = &task;
        cArmyResource resource;
        resource.m_pKnight = &knight.knight;
        plan.m_Resources.push_back(&resource);
        cMission* mission = cMissionList::CreateMission(plan);
        mission->m_iState = c.over ? 3 : 1;
        m_pArmy->GetMissions().m_Missions.push_back(mission);

        m_pArmy->GenerateTasks();
        std::vector<std::pair<int32_t, int32_t>> expected;
        if (c.home != -1)
            expected.push_back({army.GetArmyData().GetID(), c.home});
        EXPECT_EQ(m_pMarches->m_Marches, expected) << c.what;
        EXPECT_EQ(m_pArmy->GetMissions().m_Missions.size(), c.over ? 0u : 1u) << c.what;

        m_pArmy->GetMissions().Clear();
        m_pMarches->m_Marches.clear();
        knight.knight.GetData().SetArmy(nullptr);
        for (int32_t id : {10, 20})
            GetServerGame().GetResourceLevel().m_Parcels.GetParcel(id)->m_pParcelRegion = nullptr;
        TearDown();
        SetUp();
    }
}
