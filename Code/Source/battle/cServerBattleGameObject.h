// An object of a battle on the server: a unit or a castle component. Only
// what the mouse cursor reads is here so far: the owner, the unit class, the
// company it belongs to and the range test.
#pragma once

#include <cstdint>

class cClientCompany;

class cServerBattleGameObject
{
public:
    // Unit classes from this one up are siege units.
    static constexpr int32_t kFirstSiegeClass = 6;

    virtual ~cServerBattleGameObject() = default;

    // The owner's player ID (a unit's through its company).
    virtual int32_t GetPlayerID() const { return m_iPlayerId; }
    // The object covers the game point (x, y, z) within the radius: a unit by
    // its distance on the ground.
    virtual bool IsWithinRange(float radius, const float point[3]) const
    {
        const float dx = point[0] - m_Position[0], dy = point[1] - m_Position[1];
        return dx * dx + dy * dy <= radius * radius;
    }

    int32_t m_iPlayerId = -1;
    int32_t m_iUnitClass = 0;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};  // game point, z the height
    int32_t m_iTileX = 0, m_iTileY = 0;         // the battle tile it stands on
    cClientCompany* m_pCompany = nullptr;       // the record of its company

    // ---- the battle's registries
    // One step of the object in the battle's tick (newest object first).
    virtual void Tick() {}
    // The ID the client side shows it by; -1 while it has none.
    int32_t m_iObjectID = -1;
    // Links of the battle's master list, unit list and castle component list.
    cServerBattleGameObject* m_pNextObject = nullptr;
    cServerBattleGameObject* m_pNextUnit = nullptr;
    cServerBattleGameObject* m_pNextComponent = nullptr;
    // A unit's company on the server side (null for other objects).
    class cServerBattleCompany* m_pServerCompany = nullptr;
    // Set once destroyed (a unit dead, a component down).
    bool m_bDestroyed = false;
    // A unit no damage can destroy.
    bool m_bInvulnerable = false;
};
