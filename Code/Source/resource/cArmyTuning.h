// The army tuning values of the kingdom map: the two engagement radii (and
// their squares in world units), the movement rates, the foraging period and
// the army size limits, the loot and morale of pillaging, the post-combat
// waits and a few stored values no rule reads yet. Process-wide, set by the
// start-up scripts and not saved with a game.
//
// The supply-stage modifiers multiply the loot of a pillaging army by its
// supply stage; their table starts empty, and a stage without an entry (or
// an empty table) multiplies by 1.0.
#pragma once

#include <cstdint>

#include "core/cDynArray.h"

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

    // Pillaging: loot per tile by the land usage of the parcel (military,
    // economic, social, farm), the morale change per tile, the search radius
    // for cultivated tiles (tiles).
    static constexpr int32_t kLootCategories = 4;
    float m_fMoraleBonusPerTilePillaged = 0.1f;
    float m_LootFoodPerTile[kLootCategories] = {0.05f, 0.0f, 0.1f, 0.1f};
    float m_LootCrownsPerTile[kLootCategories] = {1.25f, 2.5f, 2.5f, 0.0f};
    int32_t m_iPillagingRadius = 5;
    // The waits of the winners and the losers after a combat (seconds).
    float m_fPostCombatDelayTimeWinning = 15.0f;
    float m_fPostCombatDelayTimeLosing = 10.0f;
};
extern cArmyTuning g_ArmyTuning;

// Entry i is the loot multiplier of supply stage i.
extern cDynArray<float> g_SupplyStageModifiers;
// 1.0 for a stage the table has no entry for.
float GetSupplyStageModifier(int32_t stage);

// Squares of both radii in world units with the tile width of the kingdom map
// (both 0 without a map); run again when the kingdom map changes.
void ComputeEngagementRadiiSquared();
// Radius 0 or 1 squared; 0 for another index.
float GetEngagementRadiusSquared(int32_t index);
// The foraging period in ticks by the seconds-to-ticks rule.
void ComputeArmyForagingTicks();

// SetArmyEngagementRadii, SetMaxCompaniesPerArmy and the other army commands.
extern const GSOperatorEntry g_ArmyTuningFunctions[];
