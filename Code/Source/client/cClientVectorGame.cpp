/*
 * Puts battle units on screen as coloured symbols, each a client object with a
 * cClientVectorGraphic and a plain cClientASM. Soldiers and siege weapons share CreateSymbol and
 * differ in symbol size and in where the receiving list comes from; the unit type is ignored.
 */
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "client/cClientASM.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"

cClientGameObject* cClientVectorGame::CreateSymbol(cServerBattleUnit* pUnit, cClientObjectList* pList, float size)
{
    auto* pObject = new cClientGameObject;
    pObject->m_pServerBattleObject = pUnit;
    auto* pGraphic = new cClientVectorGraphic(pObject);
    pObject->SetGraphic(pGraphic);
    pObject->SetASM(new cClientASM(pObject));
    pObject->SetName("Vector Combat Unit");
    // Links the unit back to its symbol; a null unit still yields an object, just without this
    // link.
    if (pUnit)
        pUnit->m_pClientObject = pObject;
    const cServerBattleCompany* pCompany = pUnit ? pUnit->GetCompany() : nullptr;
    // Only player 0 is red; a missing unit or company falls through to blue.
    const bool red = pCompany && pCompany->GetPlayerID() == 0;
    pGraphic->m_fRed = red ? 180.0f : 0.0f;
    pGraphic->m_fGreen = 0.0f;
    pGraphic->m_fBlue = red ? 0.0f : 180.0f;
    pGraphic->m_fSymbolSize = size;
    if (pList)
        pList->Add(pObject);
    return pObject;
}

cClientGameObject* cClientVectorGame::CreateSoldier(cServerBattleUnit* pUnit, cClientObjectList* pList,
                                                    const cUnitType*)
{
    return CreateSymbol(pUnit, pList, 2.0f);
}

cClientGameObject* cClientVectorGame::CreateSiegeWeapon(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                                        const cUnitType*)
{
    // Without battle info the symbol is still created but joins no list.
    return CreateSymbol(pUnit, pInfo ? &pInfo->m_Units : nullptr, 8.0f);
}
