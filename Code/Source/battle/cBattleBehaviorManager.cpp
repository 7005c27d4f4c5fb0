#include "battle/cBattleBehaviorManager.h"

cBattleBehaviorManager::cBattleBehaviorManager(int32_t player, cServerBattle* battle)
    : m_iPlayerID(player), m_pBattle(battle), m_pBattleBehavior(nullptr)
{
    m_bOwnsBehaviors = true;
    m_pBattleBehavior = new cBattleBehavior(this);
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
