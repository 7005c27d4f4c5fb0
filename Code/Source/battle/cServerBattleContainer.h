// What units can stand in: a castle component's rooms or a siege tower. Its
// owner is the object it belongs to; occupants and doors come with the
// containers themselves.
#pragma once

class cServerBattleGameObject;

class cServerBattleContainer
{
public:
    explicit cServerBattleContainer(cServerBattleGameObject* owner) : m_pOwner(owner) {}
    virtual ~cServerBattleContainer() = default;

    // One tick of the container (its doors and occupants).
    void Tick() {}
    cServerBattleGameObject* GetOwner() const { return m_pOwner; }

private:
    cServerBattleGameObject* m_pOwner;
};
