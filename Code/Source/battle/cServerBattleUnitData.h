// The data half of a unit: besides position, facing and hit points, where its
// AI wants it to go this tick and what the battle's movement resolution made
// of it (the desired and the final position, the blocked, pushed and moved
// flags), its speed factor for this tick and its place in the formation.
#pragma once

#include <cstdint>

#include "battle/cServerBattleGameObjectData.h"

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
    };

    bool HasMoved() const override { return (m_uFlagsA & FLAGA_MOVED) != 0; }
    bool IsRunning() const { return (m_uFlagsA & FLAGA_RUNNING) != 0; }
    bool HasFlagB(uint8_t bits) const { return (m_uFlagsB & bits) != 0; }
    void SetFlagB(uint8_t bits, bool on) { m_uFlagsB = on ? uint8_t(m_uFlagsB | bits) : uint8_t(m_uFlagsB & ~bits); }
    void SetFlagA(uint8_t bits, bool on) { m_uFlagsA = on ? uint8_t(m_uFlagsA | bits) : uint8_t(m_uFlagsA & ~bits); }

    // The steps of the unit's tick around its AI's decision.
    void PreTick() {}
    void PostTick() {}
    // Feet the unit goes this tick: its run or walk speed times the speed
    // factor.
    float GetSpeed() const;
    cServerBattleUnit* GetUnit() const;
    // The index of its formation slot, the unit's rank in its company (0
    // without a slot).
    int32_t GetFormationRank() const;

    cFormationSlot* m_pFormationSlot = nullptr;
    float m_fSpeedFactor = 1.0f;
    uint8_t m_uFlagsA = 0;
    uint8_t m_uFlagsB = 0;
    float m_GoalPosition[2] = {0.0f, 0.0f};
    cFixed m_GoalFacing;
    // Where the unit would like to end this tick and where it ends.
    cVector2f m_DesiredPosition;
    cVector2f m_FinalPosition;
    // A unit this one is not kept apart from until they are more than their
    // radii + 0.1 apart (a siege tower a soldier has just left).
    cServerBattleUnit* m_pSeparationPartner = nullptr;

    // ---- containers
    // Ticks the unit has stood in its container (the climb on a ladder).
    int32_t m_iLadderProgress = 0;
    // The enemy the unit has chosen to go for.
    cServerBattleGameObject* m_pAttackTarget = nullptr;
    // Fights across a container's link this tick.
    bool HasMeleeContact() const { return HasFlagB(FLAGB_MELEE_CONTACT); }
    void SetMeleeContact(bool on) { SetFlagB(FLAGB_MELEE_CONTACT, on); }
    // A living unit can fight.
    bool CanFight() const { return !IsDead(); }
};
