// Missions: what a computer house's armies do once the planner has given them
// a task. A mission splits off foreign knights, takes control of its armies,
// gathers and merges them at a gathering parcel, marches to a staging parcel
// on a safe route (by ship when the route goes over sea) and then gives the
// order that does the task. The mission list keeps at most six of them,
// newest first; armies whose knights drop out of every mission go home.
//
// Nothing here is saved: after a load the houses plan afresh.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/cArmyTaskPlanner.h"

class cKnight;
class cPlayer;
class cServerResourceArmy;
class cServerResourceArmyData;
class cServerResourceParcel;

// Distances on the kingdom map: max(|dx|, |dy|) + 0.3 × min(|dx|, |dy|).
float OctileDistance(float dx, float dy);
// Two legs of OctileDistance: a → b → c.
float OctileTravelDistance(const float a[2], const float b[2], const float c[2]);
// max + 0.457 × min² / max (0 when both are 0).
float ThreatDistance(float dx, float dy);
cServerResourceParcel* FindServerParcel(int32_t id);
// The world centre (x, y) of a tile of the kingdom map; false without a map.
bool TileWorldCentre(int32_t x, int32_t y, float out[2]);
// The world centre of the parcel's seed tile.
bool ParcelSeedCentre(const cServerResourceParcel* parcel, float out[2]);
// The centre tile of the parcel's record; false without one.
bool ParcelCentreTile(int32_t parcelID, int32_t& x, int32_t& y);
// The kingdom map's parcel ID at a world position (-1 none).
int32_t ParcelAtPoint(float x, float y);
// True when the parcel is hidden from the house by the fog of war.
bool IsParcelHiddenFrom(int32_t parcelID, int32_t house);
// A tile inside the map that armies can enter, near (x, y) (up to 50 tries of
// x + offset, y + offset with offset lo..hi; tries outside the map do not
// count; the last try is taken after 50 blocked ones).
bool FindOpenTileNear(int32_t x, int32_t y, int32_t lo, int32_t hi, int32_t& outX, int32_t& outY);

class cMission
{
public:
    static constexpr float kExpirySeconds = 600.0f;
    static constexpr int32_t kFailed = -2;

    cMission(const cArmyTaskPlan& plan);
    virtual ~cMission() = default;
    virtual bool HasStarted() const = 0;
    // The delay in seconds before the next mission is updated (0: go on).
    virtual float Update() = 0;
    virtual bool IsFinished() = 0;
    virtual int32_t GetTargetParcelID() const = 0;

    bool HoldsKnight(const cKnight* knight) const;
    // True when the mission has no knight left, or one of them no army; else
    // the army array is rebuilt (an army two knights share listed once).
    bool RebuildArmies();
    // The knights of the mission of the house, for the log line.
    void LogKnights(const char* tag) const;
    void RenewExpiry();

    // True when the armies stand ready at the staging parcel (step state 8).
    bool StepArmies(float& delay);
    // The parcel from which a task at t is launched; -1 when none.
    static int32_t FindStagingParcel(int32_t a, const cStrengthVector& strength, int32_t t, int32_t ports[2]);
    static bool MoveArmyToward(cServerResourceArmyData& army, int32_t parcel, int32_t tileX, int32_t tileY);
    bool ArrivedAtPort(const cServerResourceArmyData& army);
    // Sets the AI-control word of every mission army.
    void SetControl(int32_t value);

    int32_t m_iKind = TASK_NONE;
    int32_t m_iTargetID = -1;
    float m_fScore = 0.0f;
    int64_t m_iExpiry = 0;
    int32_t m_iHouse = -1;
    int32_t m_iGatheringParcel = -1;
    float m_GatheringPoint[2] = {0, 0};
    int32_t m_iStagingParcel = -1;
    int32_t m_StagingTile[2] = {0, 0};
    int32_t m_iResult = -1;
    int32_t m_iEmbarkPort = -1, m_iDisembarkPort = -1;
    std::vector<cKnight*> m_Knights;
    std::vector<cServerResourceArmyData*> m_Armies;
    int32_t m_iStepState = 8;
    int32_t m_iState = 0;

protected:
    void ChooseGatheringParcel();
    void StepMergeArmies();
    void PrepareAttack(int32_t owner) const;
};

class cMissionAttackArmy : public cMission
{
public:
    explicit cMissionAttackArmy(const cArmyTaskPlan& plan) : cMission(plan), m_iTargetArmy(plan.m_pTask->m_iTargetID) {}
    bool HasStarted() const override { return m_iState > 0; }
    float Update() override;
    bool IsFinished() override;
    int32_t GetTargetParcelID() const override;
    int32_t m_iTargetArmy;
};

class cMissionAttackEstate : public cMission
{
public:
    explicit cMissionAttackEstate(const cArmyTaskPlan& plan);
    bool HasStarted() const override { return m_iState > 0; }
    float Update() override;
    bool IsFinished() override;
    int32_t GetTargetParcelID() const override { return m_iTargetParcel; }
    int32_t m_iTargetParcel;
    int32_t m_iParcelKind = -1;
    int32_t m_iOwner = -1;

protected:
    // The parcel's owner became the house or a house at peace or allied with it.
    bool OwnerTurnedFriendly(const cServerResourceParcel* parcel) const;
};

class cMissionRazeParcel : public cMissionAttackEstate
{
public:
    using cMissionAttackEstate::cMissionAttackEstate;
    bool IsFinished() override;
};

class cMissionPillageParcel : public cMission
{
public:
    explicit cMissionPillageParcel(const cArmyTaskPlan& plan);
    bool HasStarted() const override { return m_iState > 0; }
    float Update() override;
    bool IsFinished() override;
    int32_t GetTargetParcelID() const override { return m_iTargetParcel; }
    int32_t m_iTargetParcel;
    int32_t m_iOwner = -1;
    int32_t m_iParcelKind = -1;
};

class cMissionDefendParcel : public cMission
{
public:
    explicit cMissionDefendParcel(const cArmyTaskPlan& plan);
    bool HasStarted() const override { return m_iState > 1; }
    float Update() override;
    bool IsFinished() override;
    int32_t GetTargetParcelID() const override { return m_iTargetParcel; }
    // True when the first army has arrived at the parcel it defends.
    bool HasArrived() const;
    int32_t m_iTargetParcel;
    const cServerResourceParcel* m_pParcel;
};

class cMissionReinforceBattle : public cMission
{
public:
    explicit cMissionReinforceBattle(const cArmyTaskPlan& plan)
        : cMission(plan), m_iTargetCombat(plan.m_pTask->m_iTargetID)
    {
    }
    bool HasStarted() const override { return m_iState > 0; }
    float Update() override;
    bool IsFinished() override;
    int32_t GetTargetParcelID() const override;
    int32_t m_iTargetCombat;
};

class cMissionList
{
public:
    static constexpr int32_t kMaxMissions = 6;

    cMissionList() = default;
    ~cMissionList() { Clear(); }
    cMissionList(const cMissionList&) = delete;
    cMissionList& operator=(const cMissionList&) = delete;

    // (kind, target ID) of the knight's mission, (6, -1) when none.
    void FindMissionOfKnight(const cKnight* knight, int32_t& kind, int32_t& target, bool& started) const;
    bool HasMissionForTask(int32_t kind, int32_t target) const;
    bool AcceptPlan(const cArmyTaskPlan& plan) const;
    void AddPlan(const cArmyTaskPlan& plan);
    void CollectMissionKnights(std::vector<cKnight*>& out) const;
    void PruneMissions();
    float UpdateMissions();
    void ReturnIdleArmies(const std::vector<cKnight*>& knights) const;
    void ReleaseKnight(const cKnight* knight);
    void Clear();

    // Makes the mission of the plan's task kind.
    static cMission* CreateMission(const cArmyTaskPlan& plan);
    // The list, newest first; for tests the list may be filled directly.
    std::vector<cMission*> m_Missions;

private:
    cMission* FindTask(int32_t kind, int32_t target) const;
    void Delete(size_t i);
};
