// The data half of a unit: besides position, facing and hit points, its
// targets and the hits it has in flight, where its AI wants it to go this
// tick and what the battle's movement resolution made of it (the desired and
// the final position, the blocked, pushed and moved flags), its speed over
// the terrain, the timers of set-up formations, ladders and boiling oil, its
// place in the formation and the private path it takes when it leaves the
// formation's path.
//
// A unit dies only here (Die): it leaves the battle's unit list and its
// container, gets the dead unit AI, and its company and its killer hear of
// it.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/cServerBattleGameObjectData.h"

class cCompanyPath;
class cServerBattleContainer;
class cServerBattleUnit;
struct cFormationSlot;

class cServerBattleUnitData : public cServerBattleGameObjectData
{
public:
    // Flags A.
    enum : uint8_t
    {
        FLAGA_MOVED = 0x01,
        FLAGA_TURNING = 0x02,
        FLAGA_RUNNING = 0x04,
        FLAGA_RAM_ADVANCING = 0x08,
        FLAGA_RAM_BACKING_OFF = 0x10,
        // Order flags, cleared when the company stops.
        FLAGA_ORDER_5 = 0x20,
        FLAGA_ORDER_6 = 0x40,
        FLAGA_SLOT_CHANGED = 0x80,
    };
    // Flags B.
    enum : uint8_t
    {
        FLAGB_WANTS_TO_MOVE = 0x01,
        FLAGB_BLOCKED = 0x02,
        FLAGB_PASS_OPEN = 0x04,
        FLAGB_PUSHED = 0x08,
        FLAGB_MELEE_CONTACT = 0x10,
        // Kept through construction.
        FLAGB_KEPT = 0xE0,
    };
    // Set-up states of the set-up formations.
    enum : int32_t
    {
        SETUP_NONE = 0,
        SETUP_WAITING = 1,
        SETUP_HEDGEHOG_SETTING = 2,
        SETUP_HEDGEHOG_SET = 3,
        SETUP_STAKES_SETTING = 4,
        SETUP_STAKES_SET = 5,
        SETUP_MANTLETS_SETTING = 6,
        SETUP_MANTLETS_SET = 7,
    };
    // The most hits one shot has in flight.
    static constexpr int32_t kMaxHits = 6;

    cServerBattleUnitData();
    ~cServerBattleUnitData() override;
    cServerBattleUnitData(const cServerBattleUnitData&) = delete;
    cServerBattleUnitData& operator=(const cServerBattleUnitData&) = delete;

    // Stored inside the battle grid or in a container; elsewhere the unit has
    // left the field and dies (no killer, cause 4).
    void SetPosition(const cVector2f& point) override;
    bool HasMoved() const override { return (m_uFlagsA & FLAGA_MOVED) != 0; }
    // The object's death; then hit points 0, the dead flag, the dead unit
    // AI, no targets, off the battle's unit list and out of its container;
    // the company hears of it and the killer's AI is told.
    void Die(cServerBattleGameObject* killer, int32_t cause, bool notify) override;

    bool IsRunning() const { return (m_uFlagsA & FLAGA_RUNNING) != 0; }
    bool HasMeleeContact() const { return HasFlagB(FLAGB_MELEE_CONTACT); }
    void SetMeleeContact(bool on) { SetFlagB(FLAGB_MELEE_CONTACT, on); }
    bool HasFlagB(uint8_t bits) const { return (m_uFlagsB & bits) != 0; }
    void SetFlagB(uint8_t bits, bool on) { m_uFlagsB = on ? uint8_t(m_uFlagsB | bits) : uint8_t(m_uFlagsB & ~bits); }
    void SetFlagA(uint8_t bits, bool on) { m_uFlagsA = on ? uint8_t(m_uFlagsA | bits) : uint8_t(m_uFlagsA & ~bits); }
    // A living unit can fight.
    bool CanFight() const { return !IsDead(); }

    // ---- targets: each keeps the counters the target and the battle hold
    // (the target's attackers, the battle's targeting matrix cell of the two
    // companies, the targeted count of the target's company)
    void SetMeleeTarget(cServerBattleGameObject* target);
    // Also drops the hits in flight.
    void SetRangedTarget(cServerBattleGameObject* target);
    cServerBattleGameObject* GetMeleeTarget() const { return m_pMeleeTarget; }
    cServerBattleGameObject* GetRangedTarget() const { return m_pRangedTarget; }

    // ---- hits in flight
    // False when kMaxHits are queued already.
    bool QueueHit(cServerBattleGameObject* victim, cFixed damage);
    // Reload and flight countdowns 0, no victims.
    void ClearHits();
    // The reload countdown starts (a quarter longer for a siege engine below a
    // quarter of its hit points) and the hits fly toward the last victim (the
    // impact point without one): they land after the flight time, at the
    // latest with the next shot.
    void StartFlight();

    // The position at the height of the ground, and raised by the type's
    // height.
    void GetEyePoint(float out[3]) const;
    // In a container: x = -1 and the container; else the position and null.
    cServerBattleContainer* GetPositionOrContainer(float out[2]) const;

    // Feet the unit goes this tick: run speed, or walk speed (a damaged siege
    // engine crawls, an advancing ram speeds up), times the terrain factor;
    // held to the company's speed limit while it moves; times the speed
    // factor.
    float GetSpeed() const;
    // The part of its speed the unit keeps on its cell, facing its way.
    float GetTerrainFactor() const;

    // A private path from the position to the goal (to the unit its slot links
    // to when the goal cell is blocked); just the goal when none is found.
    void PlanUnitPath();
    void DropUnitPath();
    cCompanyPath* GetUnitPath() const { return m_pUnitPath.get(); }

    // The steps of the unit's tick around its AI's decision: the hits in
    // flight land before it; after it the set-up formations set up and the
    // cauldron's oil lands.
    void PreTick();
    void PostTick();

    cServerBattleUnit* GetUnit() const;
    // The index of its formation slot, the unit's rank in its company (0
    // without a slot).
    int32_t GetFormationRank() const;

    cFormationSlot* m_pFormationSlot = nullptr;
    cServerBattleGameObject* m_pMeleeTarget = nullptr;
    int32_t m_iStrikeCountdown = 0;
    cServerBattleGameObject* m_pRangedTarget = nullptr;
    int32_t m_iReloadCountdown = 0;
    int32_t m_iFlightCountdown = 0;
    // The burn value the hits in flight carry (0 none).
    int32_t m_iFlameValue = 0;
    float m_fSpeedFactor = 1.0f;
    uint8_t m_uFlagsA = 0;
    uint8_t m_uFlagsB = 0;
    float m_GoalPosition[2] = {0.0f, 0.0f};
    cFixed m_GoalFacing;
    // The enemy the unit has chosen to go for.
    cServerBattleGameObject* m_pAttackTarget = nullptr;
    // 1 while a ranged leader stands in firing position or a routing leader
    // flees.
    uint8_t m_uPositionFlag = 0;
    int32_t m_iSetupState = SETUP_NONE;
    int32_t m_iSetupTimer = 0;
    // The aim count of a stone thrower, the bolt spread of a ballista.
    int32_t m_iSiegeAimCount = 0;
    cServerBattleGameObject* m_pHitVictims[kMaxHits] = {};
    cFixed m_HitDamage[kMaxHits];
    int32_t m_iHitCount = 0;
    cFixed m_BoltDirection;
    float m_ImpactPoint[2] = {0.0f, 0.0f};
    // Where the unit would like to end this tick and where it ends.
    cVector2f m_DesiredPosition;
    cVector2f m_FinalPosition;
    // A unit this one is not kept apart from until they are more than their
    // radii + 0.1 apart (a siege tower a soldier has just left).
    cServerBattleUnit* m_pSeparationPartner = nullptr;
    // The company path waypoint the unit heads for.
    int32_t m_iWaypointIndex = 0;
    // The cauldron's clock: below 0 the oil falls, above 0 it cools down.
    int32_t m_iOilTimer = 0;
    // Ticks the unit has stood in its container (the climb on a ladder).
    int32_t m_iLadderProgress = 0;

private:
    std::unique_ptr<cCompanyPath> m_pUnitPath;
};
