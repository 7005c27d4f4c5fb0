#include "battle/cServerBattle.h"

cServerBattle::cServerBattle(int32_t iBattleID, int32_t iStartTick, int32_t iSeed, int32_t iAttackerPlayerID,
                             int32_t iDefenderPlayerID)
    : m_iBattleID(iBattleID),
      m_iStartTick(iStartTick),
      m_iAttackerPlayerID(iAttackerPlayerID),
      m_iDefenderPlayerID(iDefenderPlayerID),
      m_Random(int32_t(uint32_t(iSeed) + 2u))
{
}

void cServerBattle::Tick()
{
    ++m_iTicksRun;
}
