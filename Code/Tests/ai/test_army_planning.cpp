// The army planning of computer houses: the generic auction planner, the army
// behavior's judgements of armies for tasks, the combat arithmetic and the
// troop mixture table, and the mission list's bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <tuple>
#include <memory>
#include <vector>

#include "AIHousesFixture.h"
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
