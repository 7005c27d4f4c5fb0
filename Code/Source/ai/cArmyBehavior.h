// The army behavior of a computer house ("Army", every 3 to 4 s). Each step it
// lists the candidate army tasks (attack an enemy army or estate, pillage or
// raze an enemy parcel, defend an own parcel, reinforce a running combat),
// gives each a priority and a strength requirement from the house's instant
// personality, lets the planner match the house's free armies to them and
// turns every committed plan into a mission that orders the armies.
//
// Nothing of the behavior is saved: resources, tasks and plans live for one
// planning run; missions outlive runs but not a save.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/cArmyTaskPlanner.h"
#include "ai/cBaseBehavior.h"
#include "ai/cMission.h"

struct GSOperatorEntry;
class cAIPersonality;
class cKnight;
class cPlayer;
class cResourceBehaviorManager;
class cServerResourceBattleData;

// The troop mixture table: by task class (0 AttackArmy and ReinforceBattle;
// 1/2 AttackEstate, 3/4 PillageParcel, 5/6 RazeParcel, 7/8 DefendParcel, the
// second of each pair when the target parcel has a garrison) the desired
// share of the troop classes 0..4; the sixth entry stays 0.
constexpr int32_t kTroopMixtureRows = 9;
inline float g_DesiredTroopMixture[kTroopMixtureRows][kTroopClasses] = {};
inline float g_fMinTroopMixtureBias = 1.0f;
inline float g_fMaxTroopMixtureBias = 1.5f;
// SetDesiredTroopMixture, SetMinTroopMixtureBias, SetMaxTroopMixtureBias.
extern const GSOperatorEntry g_ArmyBehaviorFunctions[];
// The row's first five entries become the weights divided by their sum; a
// row outside 0..8 is refused (false). A sum of 0 leaves the row all 0.
bool SetDesiredTroopMixtureRow(int32_t row, const float weights[5]);

// What side b keeps after fighting side a: b × (1 − (a / b)²), never below 0;
// 0 when b is 0.
float CombatRemainder(float a, float b);
cStrengthVector CombatRemainderPair(const cStrengthVector& a, const cStrengthVector& b);
// The strength per troop class 0..5 of the knight's regular companies (men ×
// unit-type strength); companies of siege or unknown class are left out.
// Adds the troop and siege company counts.
float KnightClassStrengths(const cKnight* knight, float mix[kTroopClasses], int32_t& troops, int32_t& siege);
// How well a knight's regular companies fill a plan's shortfall against its
// mixture row, 0..6 (all 0 rows make every army fit alike: 0).
float TroopMixtureFit(const float mix[kTroopClasses], const float* row, const float planClass[kTroopClasses],
                      float planRegular);

class cArmyBehavior : public cBaseBehavior
{
public:
    explicit cArmyBehavior(cBaseBehaviorManager* manager) : cBaseBehavior(manager, "Army", 3.0f) {}
    // The mission that holds the knight loses all its knights.
    virtual void ReleaseKnight(cKnight* knight) = 0;
    virtual bool IsKnightInMission(const cKnight* knight) const = 0;
    virtual void TakeControlOfArmies() = 0;
    virtual void ReleaseControlOfArmies() = 0;
};

class cArmyBehaviorImp : public cArmyBehavior,
                         public cPlanInterface<cArmyResource, cArmyTask, cArmyTaskPlan>::cCallbacks
{
public:
    static constexpr int32_t kHouses = 16;
    static constexpr int32_t kPlanLimit = 20;
    static constexpr int32_t kCommitLimit = 5;
    using cPlanner = cPlanInterface<cArmyResource, cArmyTask, cArmyTaskPlan>;

    explicit cArmyBehaviorImp(cResourceBehaviorManager* manager);
    ~cArmyBehaviorImp() override;

    void Update() override;
    void ReleaseKnight(cKnight* knight) override;
    bool IsKnightInMission(const cKnight* knight) const override;
    void TakeControlOfArmies() override;
    void ReleaseControlOfArmies() override;

    // The planning run of one step (resources, tasks, planner, missions).
    void GenerateTasks();
    // The candidate tasks of this run in generation order: estate attacks,
    // defences, army attacks, pillaging, razing, reinforcements.
    void GenerateTaskList();
    // The strength of the armies of houses neither the house nor allied with
    // it near a world position, scaled down with distance.
    cStrengthVector EstimateArmyStrengthNear(const float position[2], int32_t house) const;
    float RallyCost(int32_t a, int32_t t, int32_t estate) const;

    // Planner callbacks.
    void BeginPlanning(int32_t plannableTasks) override;
    cArmyTaskPlan* CreatePlan(cArmyTask* task) override;
    void DestroyPlan(cArmyTaskPlan* plan) override;
    float ScoreResource(cArmyTaskPlan* plan, cArmyResource* resource) override;
    bool TryAssign(bool& complete, cArmyTaskPlan* plan, cArmyResource* resource) override;
    void ReleaseSurplus(cArmyTaskPlan* plan, std::vector<cArmyResource*>& out) override;
    float Fallback(cArmyTaskPlan* plan) override;
    bool IsStillFeasible(cArmyTaskPlan* plan) override;
    void OnPlanCommitted(cArmyTaskPlan* plan) override;

    cPlanner& GetPlanner() { return m_Planner; }
    cMissionList& GetMissions() { return m_Missions; }
    std::vector<cArmyTask>& GetTasks() { return m_Tasks; }
    const cStrengthVector& GetAvailableStrength() const { return m_Available; }
    bool IsRestrained(int32_t house) const { return house >= 0 && house < kHouses && m_Restrained[house]; }
    // Keeps the task unless its political multiplier makes it 0 or less or a
    // mission for it runs; the array keeps at most what it was given.
    void FinishTask(cArmyTask& task);
    // The houses at peace too strong to be attacked in this run.
    void ComputeRestrainedHouses();

private:
    cPlayer* House() const;
    void AddResources();
    void GenerateAttackEstateTasks();
    void GenerateDefendParcelTasks();
    void GenerateAttackArmyTasks();
    void GeneratePillageAndRazeTasks();
    void GenerateReinforceBattleTasks();
    bool IsEnemyHouse(int32_t house) const;
    // The rally estate for an army at parcel a heading for t; -1 none.
    int32_t ChooseRallyEstate(int32_t a, int32_t t, const float armyPos[2], const float targetPos[2]) const;

    cPlanner m_Planner{1, kPlanLimit, kCommitLimit};
    bool m_Restrained[kHouses] = {};
    cResourceBehaviorManager* m_pResourceManager;
    cAIPersonality* m_pPersonality;
    std::vector<cArmyResource> m_Resources;
    std::vector<cArmyTask> m_Tasks;
    cStrengthVector m_Available;
    cMissionList m_Missions;
};
