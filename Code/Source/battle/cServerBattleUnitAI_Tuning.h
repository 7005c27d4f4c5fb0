// The distances and timings the unit AIs of a tactical battle read, set by the
// battle tuning script ("battle.gs").
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cUnitAITuning
{
    // A routing company flees from enemies within this distance; resting
    // after the rout, from enemies within the second one (feet).
    int32_t m_iMinDistFromEnemyDuringRout = 150;
    int32_t m_iMinDistFromEnemyDuringRoutWhileResting = 50;
    // How far a soldier, a company's leader and a knight leave their place
    // to go for an enemy (feet).
    int32_t m_iFormationVsAttackDistTolerance = 15;
    int32_t m_iLeaderWanderToAttackDistance = 50;
    int32_t m_iKnightWanderToAttackDistance = 50;
    // A ram reaches its gate within this distance (feet).
    int32_t m_iBatteringRamRange = 11;
    // A fleeing leader this near the battlefield's edge leaves the battle.
    int32_t m_iBattleMapWithdrawBorder = 48;

    // The squares of the three reach distances, taken once the game's first
    // script has run (TakeReachSquares).
    float m_fToleranceSquared = 15.0f * 15.0f;
    float m_fLeaderWanderSquared = 50.0f * 50.0f;
    float m_fKnightWanderSquared = 50.0f * 50.0f;
    void TakeReachSquares();
};
extern cUnitAITuning g_UnitAITuning;

// SetAI_MINIMUM_DIST_FROM_ENEMY_DURING_ROUT, ..._DURING_ROUT_WHILE_RESTING,
// SetAI_FORMATION_VS_ATTACK_DIST_TOLERANCE, SetAI_LEADER_WANDER_TO_ATTACK_DISTANCE,
// SetAI_KNIGHT_WANDER_TO_ATTACK_DISTANCE, SetBatteringRamRange,
// SetBattleMapWithdrawBorder.
extern const GSOperatorEntry g_UnitAIFunctions[];
