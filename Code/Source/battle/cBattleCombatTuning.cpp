#include "battle/cBattleCombatTuning.h"

#include "core/TuningCommands.h"

cBattleCombatTuning g_BattleCombatTuning;

// (Lambdas: a member of a global is no template argument for every compiler.)
const GSOperatorEntry g_BattleCombatFunctions[] = {
    {"SetCOMBAT_BASE_DAMAGE", [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleCombatTuning.m_iBaseDamage); }},
    {"SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_LADDER",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.m_fMeleeOffensiveWallVsLadder); }},
    {"SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_LADDER",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.m_fMeleeDefensiveWallVsLadder); }},
    {"SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_SIEGE_TOWER",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.m_fMeleeOffensiveWallVsSiegeTower); }},
    {"SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_SIEGE_TOWER",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.m_fMeleeDefensiveWallVsSiegeTower); }},
    {"SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_TOWER_OR_GATEHOUSE",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.m_fMeleeOffensiveWallVsTowerOrGatehouse); }},
    {"SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_TOWER_OR_GATEHOUSE",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.m_fMeleeDefensiveWallVsTowerOrGatehouse); }},
    {"SetSplashDistance", [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.m_fSplashDistance); }},
    {"SetOilTicksToImpact",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleCombatTuning.m_iOilTicksToImpact); }},
    {"SetOilTicksToNextPour",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleCombatTuning.m_iOilTicksToNextPour); }},
    {nullptr, nullptr},
};
