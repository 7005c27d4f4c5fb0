/*
 * Holds the battle's ladder and ramming settings and the table of script operators that overwrite
 * them. LadderDepth reads the settings at each call, so it returns whatever the script set last.
 */
#include "battle/cServerBattleUnitDataTuning.h"

#include "core/TuningCommands.h"

cUnitDataTuning g_UnitDataTuning;
const int32_t g_iMinimumChargeRangeSquared = 18 * 18;

float LadderDepth(int32_t ladderHeight)
{
    // Heights are matched exactly: 12 or 0 gets the 25-foot depth, 4.25 by default.
    if (ladderHeight == 10)
        return g_UnitDataTuning.m_fLadderDepth10Foot;
    if (ladderHeight == 15)
        return g_UnitDataTuning.m_fLadderDepth15Foot;
    return g_UnitDataTuning.m_fLadderDepth25Foot;
}

// The null pair ends the table, so new operators go above it.
const GSOperatorEntry g_UnitDataFunctions[] = {
    {"SetRammingSpeedMultiplier",
     [](GSInterpreter* p) { return PopRealSetting(p, g_UnitDataTuning.m_fRammingSpeedMultiplier); }},
    {"SetLadderDepth25Foot", [](GSInterpreter* p) { return PopRealSetting(p, g_UnitDataTuning.m_fLadderDepth25Foot); }},
    {"SetLadderDepth15Foot", [](GSInterpreter* p) { return PopRealSetting(p, g_UnitDataTuning.m_fLadderDepth15Foot); }},
    {"SetLadderDepth10Foot", [](GSInterpreter* p) { return PopRealSetting(p, g_UnitDataTuning.m_fLadderDepth10Foot); }},
    {nullptr, nullptr},
};
