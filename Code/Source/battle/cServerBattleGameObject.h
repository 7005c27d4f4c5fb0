// Everything that stands on a tactical battlefield and can be hit: soldiers,
// knights and machines (cServerBattleUnit), castle components and the
// buildings of the combat map (cServerBattleBuilding). An object owns its two
// halves: the data (position, facing, hit points) and the AI that decides
// what it does each tick. The battle keeps every object in its master list,
// newest first, and ticks each of them once per game tick.
//
// A running AI is never deleted while it thinks: QueueAI parks a new one as
// pending and the object's tick installs it at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cAdjacencyMap.h"
#include "battle/cServerBattleGameObjectData.h"

class cClientCompany;
class cClientGameObject;
class cServerBattle;
class cServerBattleCastleComponent;
class cServerBattleContainer;
class cServerBattleGameObject;
class cServerBattleUnit;

// The AI half of a battle object.
class cServerBattleGameObjectAI
{
public:
    virtual ~cServerBattleGameObjectAI() = default;
    // The decision of this tick.
    virtual void Think() = 0;
    // The owner killed the victim (the unit AIs award the kill).
    virtual void OnKilledEnemy(cServerBattleGameObject* /*victim*/) {}

    cServerBattleGameObject* GetOwner() const { return m_pOwner; }
    void SetOwner(cServerBattleGameObject* owner) { m_pOwner = owner; }

private:
    cServerBattleGameObject* m_pOwner = nullptr;
};

// The AI of castle components and buildings: it decides nothing.
class cServerBattleStaticGameObjectAI : public cServerBattleGameObjectAI
{
public:
    void Think() override {}
    void OnKilledEnemy(cServerBattleGameObject*) override {}
};

class cServerBattleGameObject
{
public:
    // Unit classes from this one up are siege units.
    static constexpr int32_t kFirstSiegeClass = 6;

    cServerBattleGameObject() = default;
    // Deletes the AI, the pending AI and the data.
    virtual ~cServerBattleGameObject();
    cServerBattleGameObject(const cServerBattleGameObject&) = delete;
    cServerBattleGameObject& operator=(const cServerBattleGameObject&) = delete;

    // The container's tick, the burn tick every two seconds of game time, then
    // a pending AI replaces the running one.
    virtual void Tick();
    virtual bool IsAlive() const = 0;
    // While an AI runs, a new one waits as the pending AI (a previous pending
    // one is deleted); otherwise it is installed at once.
    virtual void QueueAI(cServerBattleGameObjectAI* ai);
    // Replaces (and deletes) the data; the data's owner becomes this object.
    virtual void SetData(cServerBattleGameObjectData* data);
    virtual cServerBattleCastleComponent* AsCastleComponent() { return nullptr; }
    virtual const cServerBattleCastleComponent* AsCastleComponent() const { return nullptr; }
    virtual cServerBattleUnit* AsUnit() { return nullptr; }
    virtual const cServerBattleUnit* AsUnit() const { return nullptr; }
    // The owner's player ID (a unit's through its company).
    virtual int32_t GetPlayerID() const = 0;
    // The object covers the game point (x, y, z) within the radius.
    virtual bool IsWithinRange(float radius, const float point[3]) const = 0;
    // Puts the footprint on the battle grid (on) or takes it off.
    virtual void StampOnGrid(bool /*on*/) {}
    // Appends the adjacency regions around the object.
    virtual void CollectSurroundingRegions(std::vector<cAdjacencyMap::sRegionEntry>& /*list*/) const {}
    virtual cServerBattleContainer* GetContainer() { return nullptr; }
    virtual cServerBattleContainer* GetLobbyContainer() { return nullptr; }
    virtual void SpreadFire() {}
    // Replaces (and deletes) the running AI; the AI's owner becomes this object.
    virtual void SetAI(cServerBattleGameObjectAI* ai);
    virtual void TickContainer() {}

    // One step of fire on a burning object.
    void DoBurnTick();
    // A fire attack of the strength on the object.
    void ApplyBurnAttack(int32_t attack);

    cServerBattleGameObjectAI* GetAI() const { return m_pAI.get(); }
    cServerBattleGameObjectAI* GetPendingAI() const { return m_pPendingAI.get(); }
    cServerBattleGameObjectData* GetData() const { return m_pData.get(); }

    // The battle's next object ID at creation; -1 for objects the client side
    // never sees.
    int32_t m_iObjectID = -1;
    // Link of the battle's master list.
    cServerBattleGameObject* m_pNextObject = nullptr;
    cServerBattle* m_pBattle = nullptr;
    // The client object that shows this object (set by the client game).
    cClientGameObject* m_pClientObject = nullptr;
    // Fire: 0 not burning, 1..5 burning; the resistance (-1 cannot burn); the
    // burn ticks at the current level.
    int32_t m_iBurnLevel = 0;
    int32_t m_iBurnDefense = -1;
    int32_t m_iBurnRounds = 0;

    // ---- what the client side reads of the object: the record of its
    // company, its unit class, the game point it is shown at (z the height;
    // x and y follow the data's position) and the battle tile it stands on.
    cClientCompany* m_pCompany = nullptr;
    int32_t m_iUnitClass = 0;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_iTileX = 0, m_iTileY = 0;

protected:
    // The owned halves; the typed unit keeps its own views of them.
    std::unique_ptr<cServerBattleGameObjectAI> m_pAI;
    std::unique_ptr<cServerBattleGameObjectAI> m_pPendingAI;
    std::unique_ptr<cServerBattleGameObjectData> m_pData;
};
