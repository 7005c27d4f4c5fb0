#include "battle/cBattleTuning.h"

#include "core/TuningCommands.h"

cBattleTuning g_BattleTuning;

const GSOperatorEntry g_BattleTuningFunctions[] = {
    {"SetSecondsUntilSiegerWithdraws", SF_SetIntegerSetting<&g_BattleTuning.m_iSecondsUntilSiegerWithdraws>},
    {"SetNumSecondsAfterBattleStartsBeforeAIKicksIn",
     SF_SetIntegerSetting<&g_BattleTuning.m_iSecondsBeforeAIAfterStart>},
    {"SetNumSecondsAfterPlayerEntersBattleBeforeAIKicksIn",
     SF_SetIntegerSetting<&g_BattleTuning.m_iSecondsBeforeAIAfterPlayerEnters>},
    {"SetNumSecondsAfterPlayerExitsBattleBeforeAIKicksIn",
     SF_SetIntegerSetting<&g_BattleTuning.m_iSecondsBeforeAIAfterPlayerExits>},
    {"SetTerrainMovementPenalty_High", SF_SetRealSetting<&g_BattleTuning.m_fTerrainPenaltyHigh>},
    {"SetTerrainMovementPenalty_Med", SF_SetRealSetting<&g_BattleTuning.m_fTerrainPenaltyMed>},
    {"SetTerrainMovementPenalty_Low", SF_SetRealSetting<&g_BattleTuning.m_fTerrainPenaltyLow>},
    {"SetTerrainMovementPenalty_None", SF_SetRealSetting<&g_BattleTuning.m_fTerrainPenaltyNone>},
    {nullptr, nullptr},
};
