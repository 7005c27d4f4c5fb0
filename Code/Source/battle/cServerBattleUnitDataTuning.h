// The units' settings of ladders and ramming, set by the battle tuning script
// ("battle.gs"). The ladder climbing times are the containers'
// (cContainerTuning), the minimum charge range the company charge's.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cUnitDataTuning
{
    // A ram goes this much faster while it advances to strike.
    float m_fRammingSpeedMultiplier = 2.0f;
    // The depths of the 25-, 15- and 10-foot ladders.
    float m_fLadderDepth25Foot = 4.25f;
    float m_fLadderDepth15Foot = 3.25f;
    float m_fLadderDepth10Foot = 2.25f;
};
extern cUnitDataTuning g_UnitDataTuning;

// The square of the minimum charge range the program starts with (its
// built-in 18 feet; SetMINIMUM_CHARGE_RANGE later changes the stored setting
// only).
extern const int32_t g_iMinimumChargeRangeSquared;

// The depth of a ladder of the height (25, 15 or 10 feet; others as 25).
float LadderDepth(int32_t ladderHeight);

// SetRammingSpeedMultiplier, SetLadderDepth25Foot, SetLadderDepth15Foot,
// SetLadderDepth10Foot.
extern const GSOperatorEntry g_UnitDataFunctions[];
