// A generic planner that matches resources to tasks by a greedy auction.
// Every resource bids for the plan it scores highest and the best bidder goes
// first; plans that cannot be completed fall back to a weaker variant of
// their task or are given up; complete plans are committed one by one while
// plans that no longer fit are dropped. Every judgement is a callback of the
// caller's; the planner knows nothing of what it plans.
//
// R: resource; T: task with a float m_fPriority; P: plan derived from
// cTaskPlan<R, T>. The army behavior plans its armies (cArmyResource) for its
// army tasks (cArmyTask) as cArmyTaskPlan, declared at the end.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "ai/AIEvaluation.h"

// The planner sets and updates these fields itself; a derived plan adds its own totals and answers
// IsSatisfied from them.
template <class R, class T>
class cTaskPlan
{
public:
    virtual ~cTaskPlan() = default;
    // On the task's current requirement (true) or its preferred one (false).
    virtual bool IsSatisfied(bool useCurrent) const = 0;

    T* m_pTask = nullptr;
    std::vector<R*> m_Resources;
    int32_t m_iGroup = 0;
    float m_fInitialScore = 0.0f;
    // Starts at the task's priority and grows by the score of each resource that joins: priority 2
    // with scores 0.5 and 0.3 gives 2.8. The lowest value among unsatisfied plans decides which
    // one falls back first.
    float m_fCurrentScore = 0.0f;
};

// Call AddResource and AddTask first, then Plan. The planner stores bare pointers, so the
// resources and tasks must stay at their addresses until ClearGroups drops them.
template <class R, class T, class P>
class cPlanInterface
{
public:
    // The judgements of one planning run, in slot order.
    class cCallbacks
    {
    public:
        virtual ~cCallbacks() = default;
        // The count is an upper bound on the CreatePlan calls that follow, because tasks with a
        // priority of 0 or less are counted but get no plan.
        virtual void BeginPlanning(int32_t plannableTasks) = 0;
        // Must return a valid plan. Its m_pTask is set only after this returns, so IsSatisfied
        // can't be relied on inside the callback.
        virtual P* CreatePlan(T* task) = 0;
        // Called once for each created plan, committed or not, as Plan runs until no plan is left.
        virtual void DestroyPlan(P* plan) = 0;
        virtual float ScoreResource(P* plan, R* resource) = 0;
        // Runs before the resource enters the plan's list. False zeroes this pairing's score; true
        // with complete set commits the plan at once.
        virtual bool TryAssign(bool& complete, P* plan, R* resource) = 0;
        // Runs at the start of a commit. Whatever is put in out leaves the plan and may bid for
        // other plans.
        virtual void ReleaseSurplus(P* plan, std::vector<R*>& out) = 0;
        // A result above 0 becomes the new priority and the plan starts again without resources;
        // otherwise it is dropped. No other callback announces the loss of the resources, so
        // totals kept in the plan must be reset here. The results must reach 0 at some point, or
        // Plan could repeat the same round forever.
        virtual float Fallback(P* plan) = 0;
        virtual bool IsStillFeasible(P* plan) = 0;
        // The plan still lists its final resources here, but the list is cleared and the plan
        // destroyed right afterwards, so copy what must outlive the call.
        virtual void OnPlanCommitted(P* plan) = 0;
    };

    cPlanInterface(int32_t groups, int32_t planLimit, int32_t commitLimit) : m_Groups(size_t(std::max(groups, 0)))
    {
        for (cGroup& g : m_Groups)
            g.m_iPlanLimit = planLimit, g.m_iCommitLimit = commitLimit;
    }

    void AddResource(R* resource) { m_Resources.push_back(resource); }
    void AddTask(int32_t group, T* task)
    {
        // A task for a group that doesn't exist is silently ignored.
        if (group >= 0 && group < int32_t(m_Groups.size()))
            m_Groups[size_t(group)].m_Tasks.push_back(task);
    }
    void ClearGroups()
    {
        m_Resources.clear();
        for (cGroup& g : m_Groups)
            g.m_Tasks.clear();
    }
    // Holds the commits of the latest Plan run, which resets the count at its start. The group
    // index is not checked.
    int32_t GetGroupCommits(int32_t group) const { return m_Groups[size_t(group)].m_iCommits; }
    const std::vector<R*>& GetResources() const { return m_Resources; }

    // When set, a plan that gains a resource without being complete is scored anew for all
    // uncommitted resources. When clear, the earlier scores stand until a fallback.
    bool m_bRescoreAfterAssignment = false;
    bool m_bDropInfeasibleAfterCommit = true;

    void Plan(cCallbacks& callbacks)
    {
        m_pCallbacks = &callbacks;
        int32_t plannable = 0;
        for (const cGroup& g : m_Groups)
            plannable += std::min(g.m_iPlanLimit, int32_t(g.m_Tasks.size()));
        callbacks.BeginPlanning(plannable);

        m_Plans.clear();
        for (size_t gi = 0; gi < m_Groups.size(); ++gi)
        {
            cGroup& g = m_Groups[gi];
            // The stable sort keeps tasks of equal priority in the order they were added, which
            // decides who gets in when the plan limit cuts the list.
            std::stable_sort(g.m_Tasks.begin(), g.m_Tasks.end(),
                             [](const T* a, const T* b) { return a->m_fPriority > b->m_fPriority; });
            g.m_iCommits = 0;
            for (int32_t i = 0; i < int32_t(g.m_Tasks.size()) && i < g.m_iPlanLimit; ++i)
            {
                T* task = g.m_Tasks[size_t(i)];
                if (!(task->m_fPriority > 0.0f))
                    continue;
                P* plan = callbacks.CreatePlan(task);
                plan->m_pTask = task;
                plan->m_fInitialScore = plan->m_fCurrentScore = task->m_fPriority;
                plan->m_iGroup = int32_t(gi);
                // The position in m_Plans is also the plan's score column in the matrix, so the
                // two must change together.
                m_Plans.push_back(plan);
            }
        }

        // One row per resource: best plan, best score, a score per plan.
        m_iStride = int32_t(m_Plans.size()) + 2;
        // The stride stays fixed for the whole run even as plans disappear. With 3 plans it is 5,
        // so row 2 starts at element 10 and its score for plan 1 is element 13.
        m_Matrix.assign(size_t(m_iStride) * m_Resources.size(), 0u);
        m_Unassigned.clear();
        for (int32_t r = 0; r < int32_t(m_Resources.size()); ++r)
        {
            m_Unassigned.push_back(r);
            for (int32_t j = 0; j < int32_t(m_Plans.size()); ++j)
                SetScore(r, j, callbacks.ScoreResource(m_Plans[size_t(j)], m_Resources[size_t(r)]));
            RecomputeBest(r);
        }

        // Each round bids until nothing more can be placed, then weakens or drops one unsatisfied
        // plan and bids again with the resources it gave back.
        while (!m_Plans.empty())
        {
            Bid();
            if (m_Plans.empty())
                break;
            int32_t weakest = -1;
            for (int32_t j = 0; j < int32_t(m_Plans.size()); ++j)
            {
                P* p = m_Plans[size_t(j)];
                // Plans without resources are passed over: they hold nothing that another plan
                // could use.
                if (!p->m_Resources.empty() && !p->IsSatisfied(true) &&
                    (weakest < 0 || p->m_fCurrentScore < m_Plans[size_t(weakest)]->m_fCurrentScore))
                    weakest = j;
            }
            if (weakest >= 0)
            {
                P* p = m_Plans[size_t(weakest)];
                const float f = callbacks.Fallback(p);
                if (f > 0.0f)
                {
                    ReturnResources(p);
                    p->m_fInitialScore = p->m_fCurrentScore = f;
                    // The task itself is changed too, so the caller finds the fallback priority in
                    // it after the run.
                    p->m_pTask->m_fPriority = f;
                    // Scoring anew also replaces the zeros left by earlier refusals, so a resource
                    // the stronger variant turned away can bid for the weaker one.
                    Rescore(weakest);
                }
                else
                    RemovePlan(weakest, false);
                continue;
            }
            // Every plan left is either empty or satisfied. One removal can take further plans
            // with it, hence index 0 and a fresh test each time. No bidding follows, so resources
            // given back here stay unused.
            while (!m_Plans.empty())
                RemovePlan(0, m_Plans[0]->IsSatisfied(true));
        }
        m_Unassigned.clear();
        m_Matrix.clear();
        m_pCallbacks = nullptr;
    }

private:
    struct cGroup
    {
        int32_t m_iPlanLimit = 0;
        int32_t m_iCommitLimit = 0;
        std::vector<T*> m_Tasks;
        int32_t m_iCommits = 0;
    };

    // A row mixes an integer and floats in 32-bit cells: element 0 is the best plan's index,
    // element 1 its score, and the scores per plan follow.
    uint32_t* Row(int32_t r) { return m_Matrix.data() + size_t(r) * size_t(m_iStride); }
    int32_t Best(int32_t r) { return std::bit_cast<int32_t>(Row(r)[0]); }
    float BestScore(int32_t r) { return std::bit_cast<float>(Row(r)[1]); }
    float Score(int32_t r, int32_t j) { return std::bit_cast<float>(Row(r)[2 + j]); }
    void SetBest(int32_t r, int32_t j, float s)
    {
        Row(r)[0] = std::bit_cast<uint32_t>(j);
        Row(r)[1] = std::bit_cast<uint32_t>(s);
    }
    void SetScore(int32_t r, int32_t j, float s) { Row(r)[2 + j] = std::bit_cast<uint32_t>(s); }

    // The highest score, scanning from the last plan down: a later plan wins ties.
    void RecomputeBest(int32_t r)
    {
        const int32_t n = int32_t(m_Plans.size());
        if (n == 0)
        {
            // Index 0 with score 0 means there is nothing to bid for; -1 is reserved for committed
            // resources.
            SetBest(r, 0, 0.0f);
            return;
        }
        int32_t best = n - 1;
        for (int32_t j = n - 2; j >= 0; --j)
            if (Score(r, j) > Score(r, best))
                best = j;
        SetBest(r, best, Score(r, best));
    }

    int32_t IndexOf(const R* resource) const
    {
        for (int32_t r = 0; r < int32_t(m_Resources.size()); ++r)
            if (m_Resources[size_t(r)] == resource)
                return r;
        return -1;
    }

    void Bid()
    {
        while (!m_Unassigned.empty() && !m_Plans.empty())
        {
            // Sorted again every round, because refusals, fallbacks and removed plans change the
            // best scores.
            std::stable_sort(m_Unassigned.begin(), m_Unassigned.end(),
                             [this](int32_t a, int32_t b) { return BestScore(a) > BestScore(b); });
            const int32_t r = m_Unassigned.front();
            const int32_t b = Best(r);
            const float s = BestScore(r);
            // The list is sorted, so a 0 at the front means that no waiting resource has a
            // positive score.
            if (s == 0.0f)
                return;
            P* plan = m_Plans[size_t(b)];
            bool complete = false;
            if (m_pCallbacks->TryAssign(complete, plan, m_Resources[size_t(r)]))
            {
                m_Unassigned.erase(m_Unassigned.begin());
                plan->m_Resources.push_back(m_Resources[size_t(r)]);
                plan->m_fCurrentScore += s;
                // The last plan may move to index b, and the plan is destroyed, so neither b nor
                // plan may be used after this.
                if (complete)
                    RemovePlan(b, true);
                else if (m_bRescoreAfterAssignment)
                    Rescore(b);
            }
            else
            {
                // The zero keeps the resource from bidding for this plan again until it is
                // rescored; the next best plan takes over.
                SetScore(r, b, 0.0f);
                RecomputeBest(r);
            }
        }
    }

    void Rescore(int32_t i)
    {
        for (int32_t r = 0; r < int32_t(m_Resources.size()); ++r)
        {
            const int32_t best = Best(r);
            // Committed resources are skipped. Those assigned to an unfinished plan are still
            // updated, so their rows are right if they are given back.
            if (best == -1)
                continue;
            const float s = m_pCallbacks->ScoreResource(m_Plans[size_t(i)], m_Resources[size_t(r)]);
            SetScore(r, i, s);
            // A full scan is needed only when the former best got no better. With scores 4 and 6,
            // lowering the 6 to 3 makes the plan with 4 the best.
            if (s > BestScore(r))
                SetBest(r, i, s);
            else if (best == i)
                RecomputeBest(r);
        }
    }

    void ReturnResources(P* plan)
    {
        for (R* res : plan->m_Resources)
            if (const int32_t r = IndexOf(res); r >= 0)
                m_Unassigned.push_back(r);
        plan->m_Resources.clear();
    }

    // Commits or drops plan i; the last plan takes its index.
    void RemovePlan(int32_t i, bool commit)
    {
        P* plan = m_Plans[size_t(i)];
        // Copied now because the plan is destroyed before the group's commits are counted.
        const int32_t group = plan->m_iGroup;
        if (commit)
        {
            std::vector<R*> surplus;
            m_pCallbacks->ReleaseSurplus(plan, surplus);
            for (R* res : surplus)
            {
                // Surplus must leave the plan before the loop below marks the remaining resources
                // as committed; otherwise it would be waiting in m_Unassigned without a score to
                // bid with.
                auto it = std::find(plan->m_Resources.begin(), plan->m_Resources.end(), res);
                if (it != plan->m_Resources.end())
                    plan->m_Resources.erase(it);
                if (const int32_t r = IndexOf(res); r >= 0)
                    m_Unassigned.push_back(r);
            }
            for (R* res : plan->m_Resources)
                if (const int32_t r = IndexOf(res); r >= 0)
                    SetBest(r, -1, 0.0f);
            m_pCallbacks->OnPlanCommitted(plan);
            plan->m_Resources.clear();
        }
        else
            ReturnResources(plan);
        m_pCallbacks->DestroyPlan(plan);

        const int32_t last = int32_t(m_Plans.size()) - 1;
        m_Plans[size_t(i)] = m_Plans[size_t(last)];
        m_Plans.pop_back();
        for (int32_t r = 0; r < int32_t(m_Resources.size()); ++r)
        {
            // Column last moves to i along with its plan. Removing plan 1 of 4 puts plan 3 in
            // column 1: rows that preferred 3 now point to 1, and rows that preferred 1 are
            // scanned again.
            SetScore(r, i, Score(r, last));
            SetScore(r, last, 0.0f);
            const int32_t best = Best(r);
            if (best == -1)
                continue;
            if (best == i)
                RecomputeBest(r);
            else if (best == last)
                SetBest(r, i, BestScore(r));
        }

        // Only a commit goes on to the checks below. The removals made there pass false, so they
        // don't nest any further.
        if (!commit)
            return;
        cGroup& g = m_Groups[size_t(group)];
        // At the limit the group's other plans are dropped and their resources freed for other
        // groups. Walking down is safe, since the plan moved into slot j comes from an index
        // already visited.
        if (++g.m_iCommits >= g.m_iCommitLimit)
            for (int32_t j = int32_t(m_Plans.size()) - 1; j >= 0; --j)
                if (j < int32_t(m_Plans.size()) && m_Plans[size_t(j)]->m_iGroup == group)
                    RemovePlan(j, false);
        if (m_bDropInfeasibleAfterCommit)
            for (int32_t j = int32_t(m_Plans.size()) - 1; j >= 0; --j)
                if (j < int32_t(m_Plans.size()) && !m_pCallbacks->IsStillFeasible(m_Plans[size_t(j)]))
                    RemovePlan(j, false);
    }

    std::vector<R*> m_Resources;
    std::vector<cGroup> m_Groups;
    std::vector<P*> m_Plans;
    // Row numbers, not pointers, of the resources in no plan at the moment.
    std::vector<int32_t> m_Unassigned;
    std::vector<uint32_t> m_Matrix;
    int32_t m_iStride = 0;
    cCallbacks* m_pCallbacks = nullptr;
};

class cKnight;
class cPlayer;
class cServerResourceArmy;
class cServerResourceArmyData;
class cServerResourceBattleObject;
class cServerResourceParcel;

// Army task kinds; (kind, target ID) is a task's identity.
enum : int32_t
{
    TASK_ATTACK_ARMY = 0,
    TASK_ATTACK_ESTATE = 1,
    TASK_PILLAGE_PARCEL = 2,
    TASK_RAZE_PARCEL = 3,
    TASK_DEFEND_PARCEL = 4,
    TASK_REINFORCE_BATTLE = 5,
    TASK_NONE = 6,
};

struct cArmyTask
{
    float m_fPriority = 0.0f;
    cServerResourceParcel* m_pTargetParcel = nullptr;
    cServerResourceArmy* m_pTargetArmy = nullptr;
    cServerResourceBattleObject* m_pTargetCombat = nullptr;
    cPlayer* m_pTargetHouse = nullptr;
    // What a plan must assemble on top of its route danger; starts as the preferred.
    cStrengthVector m_Required;
    // Unlike m_Required, this is the yardstick for IsSatisfied(false).
    cStrengthVector m_Preferred;
    int32_t m_iKind = TASK_NONE;
    int32_t m_iTargetID = -1;
    float m_fFallbackPriority = 0.0f;
    cStrengthVector m_Minimum;
};

// A knight leading an army, offered to the planner.
struct cArmyResource
{
    cStrengthVector m_Strength;
    cKnight* m_pKnight = nullptr;
    cServerResourceArmyData* m_pArmy = nullptr;
    int32_t m_iMissionKind = TASK_NONE;
    int32_t m_iMissionTarget = -1;
};

// Troop classes 0..5 count as regular companies, 6 and above as siege engines.
constexpr int32_t kTroopClasses = 6;
// Equal to kTroopClasses, so siege classes have no slot in the class strength arrays and must not
// be used as an index there.
constexpr int32_t kSiegeClass = 6;

// What an army plan has gathered toward its task.
class cArmyTaskPlanBase
{
public:
    cStrengthVector m_Base;  // route danger found when the first army joined
    cStrengthVector m_Assigned;
    float m_TargetPos[2] = {0, 0};
    float m_RallyPoint[2] = {0, 0};
    int32_t m_iRallyParcel = -1;
    float m_ClassStrength[kTroopClasses] = {};
    const float* m_pMixture = nullptr;  // the troop mixture row of the task
    float m_fRegularStrength = 0.0f;
    int32_t m_iTroopCompanies = 0;
    int32_t m_iSiegeCompanies = 0;
};

class cArmyTaskPlan : public cArmyTaskPlanBase, public cTaskPlan<cArmyResource, cArmyTask>
{
public:
    bool IsSatisfied(bool useCurrent) const override
    {
        // Siege engines alone don't satisfy a plan, even if the strength sums would.
        if (m_iTroopCompanies <= 0)
            return false;
        // Normal and siege strength must each cover route danger plus requirement: a base of 100
        // and a required 250 call for 350 assigned, and a surplus in one doesn't make up for the
        // other.
        const cStrengthVector& req = useCurrent ? m_pTask->m_Required : m_pTask->m_Preferred;
        return m_Assigned.m_fNormal >= m_Base.m_fNormal + req.m_fNormal &&
               m_Assigned.m_fSiege >= m_Base.m_fSiege + req.m_fSiege;
    }
    // Assigned strength, base requirement, company counts and class strengths 0.
    void ResetAssignment()
    {
        // The target, rally point, mixture row and resource list are left as they are; the planner
        // empties the list itself.
        m_Assigned = m_Base = {};
        m_iTroopCompanies = m_iSiegeCompanies = 0;
        std::fill(m_ClassStrength, m_ClassStrength + kTroopClasses, 0.0f);
        m_fRegularStrength = 0.0f;
    }
};
