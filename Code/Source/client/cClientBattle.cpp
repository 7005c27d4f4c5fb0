#include "client/cClientBattle.h"

#include <algorithm>

#include "client/cClientGameObject.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceObjectData.h"

cClientBattle* g_pClientBattle = nullptr;
cClientBattleList* g_pClientBattleList = nullptr;

cClientResourceBattleObject* cClientBattleList::FindBattleObject(int32_t iCombatID) const
{
    for (cClientResourceBattleObject* pObject : m_BattleObjects)
        if (const cServerResourceObject* pServer = pObject->GetServerObject();
            pServer && pServer->HasData() && pServer->GetData().GetID() == iCombatID)
            return pObject;
    return nullptr;
}

void cClientBattleList::SetCurrentBattle(cClientResourceBattleObject* pObject)
{
    m_pCurrentObject = pObject;
    SetCurrentBattle(pObject ? pObject->GetBattleInfo() : nullptr);
}

void cClientBattleList::SetCurrentBattle(cClientResourceBattleInfo* pInfo)
{
    m_pCurrentInfo = pInfo;
    m_pCurrentBattle = pInfo ? pInfo->GetClientBattle() : nullptr;
    g_pClientBattle = m_pCurrentBattle;
}

void cClientBattleList::AddBattleObject(cClientResourceBattleObject* pObject)
{
    if (pObject && std::find(m_BattleObjects.begin(), m_BattleObjects.end(), pObject) == m_BattleObjects.end())
        m_BattleObjects.push_back(pObject);
}

void cClientBattleList::RemoveBattleObject(cClientResourceBattleObject* pObject)
{
    m_BattleObjects.erase(std::remove(m_BattleObjects.begin(), m_BattleObjects.end(), pObject), m_BattleObjects.end());
    if (m_pCurrentObject == pObject)
        SetCurrentBattle(static_cast<cClientResourceBattleObject*>(nullptr));
}
