// The army tuning values of the kingdom map: the two engagement radii (and
// their squares in world units), the movement rates, the foraging period and
// the army size limits and a few stored values no rule reads yet. Process-wide,
// set by the start-up scripts and not saved with a game.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cArmyTuning
{
    static constexpr int32_t kSizeEntries = 3;
    static constexpr int32_t kTerrainEntries = 16;
    static constexpr int32_t kForagingStages = 3;

    int32_t m_EngagementRadius[2] = {10, 5};  // tiles
    float m_EngagementRadiusSquared[2] = {0.0f, 0.0f};
    // The most troop companies of a field army, and the most other companies.
    int32_t m_iMaxCompaniesPerArmy = 10;
    int32_t m_iMaxSiegeCompaniesPerArmy = 10;
    float m_fBaseMovementRate = 0.0f;
    float m_ForagingMovementPenalty[kForagingStages] = {};
    int32_t m_iMinimumMoraleForForcedMarch = 0;
    float m_fForagingFrequency = 0.0f;  // seconds
    int32_t m_iForagingTicks = 0;       // the frequency in ticks; 0 never
    float m_fForcedMarchBonus = 0.0f;
    float m_fInterParcelRoadBonus = 0.0f;
    float m_fRomanRoadBonus = 0.0f;
    int32_t m_iForagingMenPerTile = 0;
    int32_t m_ArmySize[kSizeEntries] = {};
    int32_t m_ArmyMinSize[kSizeEntries] = {};
    int32_t m_ArmyMaxSize[kSizeEntries] = {};
    int32_t m_TerrainCost[2][kTerrainEntries] = {};
};
extern cArmyTuning g_ArmyTuning;

// Squares of both radii in world units with the tile width of the kingdom map
// (both 0 without a map); run again when the kingdom map changes.
void ComputeEngagementRadiiSquared();
// Radius 0 or 1 squared; 0 for another index.
float GetEngagementRadiusSquared(int32_t index);
// The foraging period in ticks by the seconds-to-ticks rule.
void ComputeArmyForagingTicks();

// SetArmyEngagementRadii, SetMaxCompaniesPerArmy and the other army commands.
extern const GSOperatorEntry g_ArmyTuningFunctions[];
