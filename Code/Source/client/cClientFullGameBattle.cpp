// A combat's battle shown for the first time: its client battle, the client
// side of every company it has, and (once its map is up) its castle's
// components.
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "editors/cCastleLayoutList.h"
#include "resource/cServerResourceBattleData.h"

void CreateShownBattleClientObjects(cClientGame* pGame, cClientResourceBattleInfo& info,
                                    cServerResourceBattleData* pCombat)
{
    cServerBattle* pBattle = pCombat ? pCombat->GetTacticalBattle() : nullptr;
    if (pBattle && !info.GetClientBattle())
        info.CreateClientBattle(pBattle->GetBattleID());
    const bool first = !info.m_bCompaniesCreated;
    CreateAddedClientCompanies(pGame, info);
    cClientBattle* pClient = info.GetClientBattle();
    if (first && pBattle && pClient)
        for (const auto& pCompany : pBattle->GetCompanies())
            if (pCompany && !pClient->FindCompany(pCompany->GetCompanyID()))
                CreateClientCompany(pGame, &info, pCompany.get(), pCompany->m_pUnitType, pCompany->m_pKnightUnitType,
                                    0, -1);
}

void CreateShownBattleCastle(cClientResourceBattleInfo& info, cServerResourceBattleData* pCombat)
{
    if (info.m_bMapObjectsPlaced || !pCombat)
        return;
    if (const cCastleLayout* pLayout = pCombat->GetCastleLayout(); pLayout && pCombat->GetTacticalBattle())
        pLayout->CreateClientComponents(pCombat);
    info.m_bMapObjectsPlaced = 1;
}
