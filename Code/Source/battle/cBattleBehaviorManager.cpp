/*
 * Creates the side's battle behavior together with the manager and passes Stop and ShutDown on to
 * it.
 */
#include "battle/cBattleBehaviorManager.h"

#include "battle/cBattleBehaviorImp.h"
#include "houses/cPlayerList.h"

cBattleBehaviorManager::cBattleBehaviorManager(int32_t player, cServerBattle* battle)
    : m_iPlayerID(player), m_pPlayer(GetPlayerList().GetPlayer(player)), m_pBattle(battle), m_pBattleBehavior(nullptr)
{
    // m_pBattle must be set before the behavior is created, because the behavior's constructor
    // reads it through GetBattle.
    m_bOwnsBehaviors = true;
    // The behavior registers itself; the manager's lists own it from then on.
    m_pBattleBehavior = new cBattleBehaviorImp(this);
}

void cBattleBehaviorManager::Stop()
{
    if (m_pBattleBehavior)
        m_pBattleBehavior->Stop();
}

void cBattleBehaviorManager::ShutDown()
{
    if (m_pBattleBehavior)
        m_pBattleBehavior->ShutDown();
}
