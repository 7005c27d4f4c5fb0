// The tactical battle's timings and the units' terrain slow-down, set by the
// battle tuning script ("battle.gs").
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cBattleTuning
{
    // A besieger withdraws after this long without a casualty on either side.
    int32_t m_iSecondsUntilSiegerWithdraws = 240;
    // The grace periods before the battle AI takes over a side: from the
    // battle's start, from a side's player entering and from its leaving.
    int32_t m_iSecondsBeforeAIAfterStart = 30;
    int32_t m_iSecondsBeforeAIAfterPlayerEnters = 30;
    int32_t m_iSecondsBeforeAIAfterPlayerExits = 30;
    // The part of a unit's speed lost on a cell with the high, medium, low or
    // no terrain penalty flag.
    float m_fTerrainPenaltyHigh = 0.75f;
    float m_fTerrainPenaltyMed = 0.5f;
    float m_fTerrainPenaltyLow = 0.25f;
    float m_fTerrainPenaltyNone = 0.0f;
};
extern cBattleTuning g_BattleTuning;

// SetSecondsUntilSiegerWithdraws, SetNumSecondsAfterBattleStartsBeforeAIKicksIn,
// SetNumSecondsAfterPlayerEntersBattleBeforeAIKicksIn,
// SetNumSecondsAfterPlayerExitsBattleBeforeAIKicksIn and
// SetTerrainMovementPenalty_High, _Med, _Low, _None.
extern const GSOperatorEntry g_BattleTuningFunctions[];
