/*
 * Ties the battle tuning script's commands to the fields of one global settings object. Each table
 * entry pairs a command name with a lambda that passes its field to the setter for whole or real
 * numbers and returns that setter's result. The header declares the table without a size, so the
 * closing null pair marks its end and new entries belong above it.
 */
#include "battle/cBattleTuning.h"

#include "core/TuningCommands.h"

// Starts with the header's defaults, so a command the script leaves out keeps its value, such as
// 240 seconds for the withdrawal.
cBattleTuning g_BattleTuning;

// (Lambdas: a member of a global is no template argument for every compiler.)
const GSOperatorEntry g_BattleTuningFunctions[] = {
    {"SetSecondsUntilSiegerWithdraws",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleTuning.m_iSecondsUntilSiegerWithdraws); }},
    {"SetNumSecondsAfterBattleStartsBeforeAIKicksIn",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleTuning.m_iSecondsBeforeAIAfterStart); }},
    {"SetNumSecondsAfterPlayerEntersBattleBeforeAIKicksIn",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleTuning.m_iSecondsBeforeAIAfterPlayerEnters); }},
    {"SetNumSecondsAfterPlayerExitsBattleBeforeAIKicksIn",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleTuning.m_iSecondsBeforeAIAfterPlayerExits); }},
    {"SetTerrainMovementPenalty_High",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleTuning.m_fTerrainPenaltyHigh); }},
    {"SetTerrainMovementPenalty_Med",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleTuning.m_fTerrainPenaltyMed); }},
    {"SetTerrainMovementPenalty_Low",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleTuning.m_fTerrainPenaltyLow); }},
    {"SetTerrainMovementPenalty_None",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleTuning.m_fTerrainPenaltyNone); }},
    {nullptr, nullptr},
};
