/*
 * Binds script operators to the distances in g_UnitAITuning: each table entry takes an integer
 * setting from the interpreter into one field, and a null pair ends the table. The operators leave
 * the squared reaches alone, so TakeReachSquares must run after the script has set the distances;
 * a later change shows in the squares only after another call.
 */
#include "battle/cServerBattleUnitAI_Tuning.h"

#include "core/TuningCommands.h"

cUnitAITuning g_UnitAITuning;

void cUnitAITuning::TakeReachSquares()
{
    // Converted to float before multiplying, so a large setting cannot overflow int32_t. The sign
    // is lost: -15 gives 225 just as 15 does.
    const auto square = [](int32_t v) { return float(v) * float(v); };
    m_fToleranceSquared = square(m_iFormationVsAttackDistTolerance);
    m_fLeaderWanderSquared = square(m_iLeaderWanderToAttackDistance);
    m_fKnightWanderSquared = square(m_iKnightWanderToAttackDistance);
}

// (Lambdas: a member of a global is no template argument for every compiler.)
const GSOperatorEntry g_UnitAIFunctions[] = {
    {"SetAI_MINIMUM_DIST_FROM_ENEMY_DURING_ROUT",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_UnitAITuning.m_iMinDistFromEnemyDuringRout); }},
    {"SetAI_MINIMUM_DIST_FROM_ENEMY_DURING_ROUT_WHILE_RESTING",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_UnitAITuning.m_iMinDistFromEnemyDuringRoutWhileResting); }},
    {"SetAI_FORMATION_VS_ATTACK_DIST_TOLERANCE",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_UnitAITuning.m_iFormationVsAttackDistTolerance); }},
    {"SetAI_LEADER_WANDER_TO_ATTACK_DISTANCE",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_UnitAITuning.m_iLeaderWanderToAttackDistance); }},
    {"SetAI_KNIGHT_WANDER_TO_ATTACK_DISTANCE",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_UnitAITuning.m_iKnightWanderToAttackDistance); }},
    {"SetBatteringRamRange", [](GSInterpreter* p) { return PopIntegerSetting(p, g_UnitAITuning.m_iBatteringRamRange); }},
    {"SetBattleMapWithdrawBorder",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_UnitAITuning.m_iBattleMapWithdrawBorder); }},
    {nullptr, nullptr},
};
