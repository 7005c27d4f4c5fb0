// The morale class table: how much a company's morale class moves for the
// lord it fights for, the ground it fights on and the enemy it faces, and
// for what happens to it in battle. The battle tuning script ("battle.gs")
// sets the values with the SetMORALE_CLASS_ commands.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cMoraleClassTuning
{
    int32_t m_iLostCompanyLeader = -1;
    int32_t m_iKnightLeadingFromFront = 1;
    int32_t m_iLordIsKing = 2;
    int32_t m_iLordHasHighChivalry = 1;
    int32_t m_iLordHasReallyHighChivalry = 2;
    int32_t m_iLordHasLowChivalry = -1;
    int32_t m_iLordHasReallyLowChivalry = -2;
    int32_t m_iDefendingChurchLand = 2;
    int32_t m_iFightingCrusade = 3;
    int32_t m_iFightingNoQuarter = 1;
    int32_t m_iOccupyingEnemyKeep = 3;
};
extern cMoraleClassTuning g_MoraleClassTuning;

// SetMORALE_CLASS_LOST_COMPANY_LEADER_MOD .. SetMORALE_CLASS_OCCUPYING_ENEMY_KEEP_MOD.
extern const GSOperatorEntry g_MoraleClassFunctions[];
