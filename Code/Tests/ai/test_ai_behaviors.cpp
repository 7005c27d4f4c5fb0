// The behavior manager and its priority stack: registration by name without
// case, the pacing of every-tick and periodic behaviors, the stack's
// suspension and insertion by priority, deferred deletion, and the stack's
// edges (a pop of a behavior not on it, of its bottom entry, a ninth push).
#include <gtest/gtest.h>

#include "ai/cBaseBehavior.h"

namespace
{
class cCountingBehavior : public cBaseBehavior
{
public:
    cCountingBehavior(cBaseBehaviorManager* m, const char* name, float period, float priority = 0.0f,
                      bool* deleted = nullptr)
        : cBaseBehavior(m, name, period), m_fPriority(priority), m_pDeleted(deleted)
    {
    }
    ~cCountingBehavior() override
    {
        if (m_pDeleted)
            *m_pDeleted = true;
    }
    float GetPriority() const override { return m_fPriority; }
    void Update() override { ++m_iUpdates; }
    bool OnDeactivate() override
    {
        ++m_iDeactivations;
        return true;
    }
    int32_t m_iUpdates = 0;
    int32_t m_iDeactivations = 0;
    float m_fPriority;
    bool* m_pDeleted;
};

constexpr float kStep = 1.0f / 15.0f;
}  // namespace

TEST(BehaviorManager, ANameAlreadyRunningIsRefusedWithoutRegardToCase)
{
    cBaseBehaviorManager m;
    auto* army = new cCountingBehavior(&m, "Army", 3.0f);
    m.Update(kStep);
    ASSERT_TRUE(army->IsRunning());
    cCountingBehavior second(nullptr, "army", 1.0f);
    EXPECT_FALSE(m.Register(&second));
    EXPECT_EQ(m.FindByName("ARMY", false), army);
    EXPECT_EQ(m.FindByName("Politics", true), nullptr);
}

TEST(BehaviorManager, PeriodsPaceTheUpdates)
{
    cBaseBehaviorManager m;
    auto* everyTick = new cCountingBehavior(&m, "EveryTick", 0.0f);
    auto* periodic = new cCountingBehavior(&m, "Periodic", 3.0f);
    auto* never = new cCountingBehavior(&m, "Never", -1.0f);
    std::vector<int32_t> periodicSteps;
    for (int32_t step = 1; step <= 135; ++step)
    {
        const int32_t before = periodic->m_iUpdates;
        m.Update(kStep);
        if (periodic->m_iUpdates != before)
            periodicSteps.push_back(step);
    }
    EXPECT_EQ(everyTick->m_iUpdates, 135);
    EXPECT_EQ(periodicSteps, (std::vector<int32_t>{45, 90, 135}));
    EXPECT_EQ(never->m_iUpdates, 0);
}

TEST(BehaviorManager, StartedBehaviorsRunInTheOrderTheyRegistered)
{
    // Each list takes a newcomer behind its first: the pending list holds
    // a, d, c, b, and started in that order they stand a, b, c, d.
    cBaseBehaviorManager m;
    for (const char* name : {"a", "b", "c", "d"})
        new cCountingBehavior(&m, name, 1.0f);
    m.Update(kStep);
    std::string order;
    for (const cBaseBehavior* b : m.GetList(cBaseBehaviorManager::LIST_PERIODIC))
        order += b->GetName();
    EXPECT_EQ(order, "abcd");
}

TEST(BehaviorManager, TheStackSuspendsTheOldTopOrInsertsBelow)
{
    cBaseBehaviorManager m;
    auto* first = new cCountingBehavior(&m, "First", 0.0f, 2.0f);
    auto* second = new cCountingBehavior(&m, "Second", 0.0f, 2.0f);
    auto* low = new cCountingBehavior(&m, "Low", 0.0f, 1.0f);
    ASSERT_TRUE(m.PushBehavior(first));
    EXPECT_TRUE(first->IsRunning());
    ASSERT_TRUE(m.PushBehavior(second));
    EXPECT_EQ(m.GetStackEntry(1), second);
    EXPECT_TRUE(second->IsRunning());
    EXPECT_FALSE(first->IsRunning());
    EXPECT_EQ(m.FindByName("First", false), nullptr) << "suspended";
    EXPECT_EQ(m.FindByName("First", true), first);

    ASSERT_TRUE(m.PushBehavior(low));
    EXPECT_EQ(m.GetStackEntry(0), low);
    EXPECT_EQ(m.GetStackEntry(2), second);
    EXPECT_TRUE(second->IsRunning());

    // The top popped: the next one down is active again.
    EXPECT_TRUE(m.PopBehaviorByName("Second"));
    EXPECT_TRUE(first->IsRunning());
    EXPECT_EQ(m.GetStackCount(), 2);
}

TEST(BehaviorManager, APoppedBehaviorIsDeletedAtTheNextStep)
{
    cBaseBehaviorManager m;
    bool deleted = false;
    auto* b = new cCountingBehavior(&m, "Doomed", 0.0f, 1.0f, &deleted);
    ASSERT_TRUE(m.PushBehavior(b));
    ASSERT_TRUE(m.PopBehavior(b));
    EXPECT_EQ(b->m_iDeactivations, 1);
    EXPECT_FALSE(deleted);
    m.Update(kStep);
    EXPECT_TRUE(deleted);
}

TEST(BehaviorManager, TheStackEdgesLoseNothing)
{
    cBaseBehaviorManager m;
    std::vector<cCountingBehavior*> b;
    for (int32_t i = 0; i < 9; ++i)
        b.push_back(new cCountingBehavior(&m, ("B" + std::to_string(i)).c_str(), 0.0f, float(i)));
    for (int32_t i = 0; i < 8; ++i)
        ASSERT_TRUE(m.PushBehavior(b[size_t(i)]));
    EXPECT_FALSE(m.PushBehavior(b[8])) << "a ninth push";
    EXPECT_EQ(m.GetStackCount(), 8);

    // Not on the stack: nothing is deactivated, nothing leaves.
    EXPECT_FALSE(m.PopBehavior(b[8]));
    EXPECT_EQ(m.GetStackCount(), 8);
    EXPECT_EQ(m.GetStackEntry(7), b[7]);
    EXPECT_EQ(b[7]->m_iDeactivations, 0);

    // The bottom entry pops like any other; the top stays active.
    EXPECT_TRUE(m.PopBehavior(b[0]));
    EXPECT_EQ(b[0]->m_iDeactivations, 1);
    EXPECT_EQ(m.GetStackCount(), 7);
    EXPECT_EQ(m.GetStackEntry(0), b[1]);
    EXPECT_EQ(m.GetStackEntry(6), b[7]);
    EXPECT_TRUE(b[7]->IsRunning());
    EXPECT_EQ(b[7]->m_iDeactivations, 0);
    EXPECT_FALSE(m.PopBehaviorByName("b7")) << "the stack compares names with case";
}
