// A soldier, knight, cauldron crew or machine of a tactical battle, and the
// siege tower that carries its own container. A unit belongs to one company;
// the battle links it into its unit list (newest first), the company into its
// own unit list, a container into its occupants.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/cServerBattleGameObject.h"

class cServerBattleCompany;
class cServerBattleContainer;
class cServerBattleUnitAI;
class cServerBattleUnitData;
class cUnitType;
struct cVector2f;

class cServerBattleUnit : public cServerBattleGameObject
{
public:
    // Attack directions.
    enum : int32_t
    {
        ATTACK_FRONT = 0,
        ATTACK_FLANK = 1,
        ATTACK_REAR = 2,
    };

    // The data's step before its AI thinks, the object's tick, the AI's
    // decision, then the data's step after it.
    void Tick() override;
    bool IsAlive() const override;
    // Also keeps the typed unit data.
    void SetData(cServerBattleGameObjectData* data) override;
    cServerBattleUnit* AsUnit() override { return this; }
    const cServerBattleUnit* AsUnit() const override { return this; }
    // The company's player ID (-1 without one).
    int32_t GetPlayerID() const override;
    // The point lies within the unit's radius + the radius of its position.
    bool IsWithinRange(float radius, const float point[3]) const override;
    // Also keeps the typed unit AI.
    void SetAI(cServerBattleGameObjectAI* ai) override;

    // Front, flank or rear, by the angle from the unit to the point against
    // its facing: below 45 degrees front, below 135 degrees flank.
    int32_t GetAttackDirection(const cVector2f& point) const;

    cServerBattleUnitAI* GetUnitAI() const { return m_pUnitAI; }
    cServerBattleUnitData* GetUnitData() const { return m_pUnitData; }
    cServerBattleCompany* GetCompany() const { return m_pServerCompany; }
    const cUnitType* GetUnitType() const { return m_pUnitType; }
    // The type and the unit class the client side reads.
    void SetUnitType(const cUnitType* type);
    // The type's radius (0 without a type).
    float GetRadius() const;

    // The typed views of the AI and the data.
    cServerBattleUnitAI* m_pUnitAI = nullptr;
    cServerBattleUnitData* m_pUnitData = nullptr;
    const cUnitType* m_pUnitType = nullptr;
    // Links of the battle's unit list, its company's unit list and the
    // occupants of the container it stands in.
    cServerBattleUnit* m_pNextUnit = nullptr;
    cServerBattleUnit* m_pNextInCompany = nullptr;
    cServerBattleUnit* m_pNextOccupant = nullptr;
    cServerBattleCompany* m_pServerCompany = nullptr;
    // The container it stands in; null outside every container.
    cServerBattleContainer* m_pContainerLink = nullptr;

    // ---- containers: getting in, moving along links, getting out
    // From the ground (a component with a lobby takes it into the lobby):
    // only men on foot, only through open doors (a siege tower and a lobby
    // are always open), only into a container its own player holds or an
    // empty one, a siege tower only for the company already in it, a ladder
    // only once its first climber has been on it the separation time.
    bool EnterContainer(cServerBattleContainer* container);
    // Into the container where the company is made (no conditions).
    void PlaceInContainer(cServerBattleContainer* container);
    // Along a link: from a ladder after the climbing time, from a wall at
    // once, from elsewhere once the link release countdown allows it and the
    // knight does not hold the unit back.
    bool MoveToLinkedContainer(cServerBattleContainer* target);
    // Out through the door (-1: none), once the ground release countdown
    // allows it and the doorway is clear.
    bool LeaveContainer(int32_t door);
    // The knight leaves a container first when he leads from the front, last
    // otherwise: true while this unit has to wait for that.
    bool MustWaitForKnight() const;
};

// The siege tower: a unit with a container of its own.
class cServerBattleUnitWithContainer : public cServerBattleUnit
{
public:
    cServerBattleUnitWithContainer();
    ~cServerBattleUnitWithContainer() override;
    cServerBattleContainer* GetContainer() override { return m_pContainer.get(); }
    void TickContainer() override;

private:
    std::unique_ptr<cServerBattleContainer> m_pContainer;
};
