// The data half of an object of a battle on the server: where it stands, which
// way it faces, its hit points and its defense, and its death. A unit's data
// (cServerBattleUnitData) adds its goal, its movement flags and its place in
// the formation.
#pragma once

#include <cstdint>

#include "core/cFixed.h"
#include "core/cVector2f.h"

class cServerBattleGameObject;

class cServerBattleGameObjectData
{
public:
    // State flags.
    enum : int32_t
    {
        STATE_DEAD = 0x01,
        STATE_INVULNERABLE = 0x02,
    };
    // The death cause while the object stands.
    static constexpr int32_t kAliveCause = 10;

    virtual ~cServerBattleGameObjectData() = default;

    // Stores the point (the owner is shown there).
    virtual void SetPosition(const cVector2f& point);
    virtual bool HasMoved() const { return false; }
    // The object falls with the killer and cause: its container's occupants
    // die, its doors close and its links go (a ladder against it falls too);
    // a castle component breaks the walls, leaves the battle's list and takes
    // its gate or the units under it along. With notify it leaves the grid.
    virtual void Die(cServerBattleGameObject* killer, int32_t cause, bool notify);
    // Hit points lose the amount; true when this killed the object (it dies
    // with the killer and the death cause of the damage kind). Nothing for an
    // object already down; an invulnerable one gets its maximum back.
    virtual bool TakeDamage(cServerBattleGameObject* killer, cFixed amount, int32_t kind);

    // Hit points = value; the maximum is the larger of the two.
    void SetHitPoints(cFixed value);
    cServerBattleGameObject* GetOwner() const { return m_pOwner; }
    void SetOwner(cServerBattleGameObject* owner) { m_pOwner = owner; }
    cFixed GetFacing() const { return m_Facing; }
    cVector2f GetPosition() const { return cVector2f(m_Position[0], m_Position[1]); }
    bool IsDead() const { return (m_iStateFlags & STATE_DEAD) != 0; }
    bool IsInvulnerable() const { return (m_iStateFlags & STATE_INVULNERABLE) != 0; }
    // Back to its maximum; invulnerable on, or off again.
    void ToggleInvulnerable();
    // (x, y, the grid's base height + the height of the cell under it).
    void GetPosition3D(float out[3]) const;

    float m_Position[2] = {0.0f, 0.0f};
    cFixed m_HitPoints;     // above 0 while the object stands
    cFixed m_MaxHitPoints;  // the highest value ever given
    cFixed m_Defense;
    cServerBattleGameObject* m_pOwner = nullptr;
    cFixed m_Facing;        // an angle in turns
    int32_t m_iStateFlags = 0;
    int32_t m_iDeathCause = kAliveCause;
    // The units whose ranged or melee target this object is.
    int32_t m_iRangedAttackers = 0;
    int32_t m_iMeleeAttackers = 0;

    // The death cause of a damage kind.
    static int32_t DeathCauseOfDamage(int32_t kind);
};
