// The client side of the current battle: its company records and its battle
// objects. Only what the mouse cursor reads and marks is here so far.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client/cClientObjectList.h"

class cClientResourceBattleObject;
class cServerBattleGameObject;

class cClientCompany
{
public:
    virtual ~cClientCompany() = default;

    // The command a right click would give the company at the target (a
    // company or null, a castle component or null, the game point): kind
    // 0..16 and whether it is possible. Nothing is known so far: kind 0.
    virtual void GetCommandForTarget(cClientCompany* /*pTarget*/, cServerBattleGameObject* /*pComponent*/,
                                     const float /*point*/[3], int32_t& kind, bool& valid)
    {
        kind = 0;
        valid = true;
    }

    int32_t m_iCompanyId = 0;
    int32_t m_iOwnerPlayerId = -1;
    int32_t m_iUnitCount = 0;
    int32_t m_iOrdering = 0;  // the ordering value the cursor compares
    bool m_bSelected = false;
    bool m_bCanCharge = false;
    bool m_bHighlight = false;

    // The company's formation buttons: the formation code of each, in order,
    // and whether the scenario script has disabled it.
    std::vector<int32_t> m_FormationCodes;
    std::vector<uint8_t> m_FormationButtonDisabled;
    int32_t GetOwner() const { return m_iOwnerPlayerId; }
    // The button of the formation code, -1 when the company has none.
    int32_t FindFormationButton(int32_t iFormation) const
    {
        for (size_t i = 0; i < m_FormationCodes.size(); ++i)
            if (m_FormationCodes[i] == iFormation)
                return int32_t(i);
        return -1;
    }
    bool IsFormationButtonDisabled(int32_t iButton) const
    {
        return iButton >= 0 && size_t(iButton) < m_FormationButtonDisabled.size() && m_FormationButtonDisabled[size_t(iButton)];
    }
    void SetFormationButtonDisabled(int32_t iButton, bool bDisabled)
    {
        if (iButton < 0)
            return;
        if (m_FormationButtonDisabled.size() <= size_t(iButton))
            m_FormationButtonDisabled.resize(size_t(iButton) + 1, 0);
        m_FormationButtonDisabled[size_t(iButton)] = bDisabled ? 1 : 0;
    }
};

class cClientBattle
{
public:
    std::vector<cClientCompany*> m_Companies;
    std::vector<cServerBattleGameObject*> m_Objects;
};

// The client's current battle; null when none.
extern cClientBattle* g_pClientBattle;

// The client side of a resource-level combat on the kingdom map, owned by its
// client object: the two lists of the battle's client objects (units, and
// the objects that stand still), whose objects it deletes with itself.
class cClientResourceBattleInfo
{
public:
    cClientResourceBattleInfo() = default;
    ~cClientResourceBattleInfo()
    {
        m_Units.DeleteAll();
        m_Statics.DeleteAll();
    }
    cClientResourceBattleInfo(const cClientResourceBattleInfo&) = delete;
    cClientResourceBattleInfo& operator=(const cClientResourceBattleInfo&) = delete;

    cClientObjectList m_Units;
    cClientObjectList m_Statics;

    // The client side of the combat's tactical battle, made when the battle
    // view opens it; kept until the info goes.
    cClientBattle* CreateClientBattle()
    {
        if (!m_pClientBattle)
            m_pClientBattle = std::make_unique<cClientBattle>();
        return m_pClientBattle.get();
    }
    cClientBattle* GetClientBattle() const { return m_pClientBattle.get(); }

private:
    std::unique_ptr<cClientBattle> m_pClientBattle;
};

// The list of the client battle records (all zero at creation).
class cClientBattleList
{
public:
    cClientBattle* m_pHead = nullptr;
    int32_t m_iCount = 0;

    // ---- the battle the battle view shows
    // The client object of the combat of that ID among the battle objects
    // the list knows; null when none.
    cClientResourceBattleObject* FindBattleObject(int32_t iCombatID) const;
    // Shows the object's battle: the object, its info and the info's client
    // battle become current (each null after a null one); g_pClientBattle follows.
    void SetCurrentBattle(cClientResourceBattleObject* pObject);
    // The same for a battle without a combat (a battle scenario's).
    void SetCurrentBattle(cClientResourceBattleInfo* pInfo);
    // The battle objects of the combats, by their combat's ID (not owned: the
    // client game holds them).
    void AddBattleObject(cClientResourceBattleObject* pObject);
    void RemoveBattleObject(cClientResourceBattleObject* pObject);

    cClientResourceBattleObject* m_pCurrentObject = nullptr;
    cClientResourceBattleInfo* m_pCurrentInfo = nullptr;
    cClientBattle* m_pCurrentBattle = nullptr;
    std::vector<cClientResourceBattleObject*> m_BattleObjects;
};

// The registry's client battle list, published at start-up.
extern cClientBattleList* g_pClientBattleList;
