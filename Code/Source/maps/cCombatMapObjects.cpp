// The per-frame passes over the client objects of the battle shown on the
// combat map.
#include "client/cClientBattle.h"
#include "client/cClientObjectList.h"
#include "maps/cCombatMap.h"

void cCombatMap::UpdateClientObjects(float time)
{
    cBaseMap::UpdateClientObjects(time);
    cClientResourceBattleInfo* pInfo = g_pClientBattleList ? g_pClientBattleList->m_pCurrentInfo : nullptr;
    if (!pInfo)
        return;
    pInfo->m_Units.Update(time);
    pInfo->m_Units.DrawVisible(time);
    pInfo->m_Units.RenderStateMachines(time);
    pInfo->m_Statics.Update(time);
}
