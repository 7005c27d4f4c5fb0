/*
 * Holds the army tuning values and the script commands that fill them. The commands in the table
 * pop operands from the interpreter and write them to g_ArmyTuning or to the supply-stage table,
 * where the getters pick them up. Two results are derived from stored values: the squared radii,
 * rebuilt each time the radii command succeeds, and the foraging ticks, rebuilt only by
 * ComputeArmyForagingTicks. A script therefore has to set the foraging frequency before it gives
 * the tick command. The squares also use the tile width of the kingdom map, so setting the radii
 * is not enough when that happens before there is a map.
 */
#include "resource/cArmyTuning.h"

#include "core/GSInterpreter.h"
#include "maps/cBaseMap.h"
#include "core/TuningCommands.h"
#include "shell/util_Game.h"

cArmyTuning g_ArmyTuning;
cDynArray<float> g_SupplyStageModifiers;

// The range test comes first, so a negative stage or an empty table never reaches the subscript.
// With three entries, stage 2 reads the last one and stage 3 gets 1.0.
float GetSupplyStageModifier(int32_t stage)
{
    return stage >= 0 && stage < g_SupplyStageModifiers.Count() ? g_SupplyStageModifiers[stage] : 1.0f;
}

void ComputeEngagementRadiiSquared()
{
    // Without a map the width stays 0, which turns both squares into 0 instead of leaving old ones
    // behind.
    const cBaseMap* map = gGame.GetKingdomMap();
    float width = 0.0f, height = 0.0f;
    if (map)
        map->GetTileSize(width, height);
    for (int32_t i = 0; i < 2; ++i)
    {
        // Radii are in tiles and the square is in world units: 10 tiles of width 2.0 give r = 20
        // and a stored 400. Just the width counts; the height is fetched because GetTileSize
        // returns both.
        const float r = float(g_ArmyTuning.m_EngagementRadius[i]) * width;
        g_ArmyTuning.m_EngagementRadiusSquared[i] = r * r;
    }
}

float GetEngagementRadiusSquared(int32_t index)
{
    return index == 0 || index == 1 ? g_ArmyTuning.m_EngagementRadiusSquared[index] : 0.0f;
}

void ComputeArmyForagingTicks()
{
    g_ArmyTuning.m_iForagingTicks = SecondsToTicks(g_ArmyTuning.m_fForagingFrequency, gGame.m_Clock.m_dSecondsPerTick);
}

namespace
{
cArmyTuning& ArmyTuning() { return g_ArmyTuning; }

// radius0 radius1
int32_t SF_SetArmyEngagementRadii(GSInterpreter* p)
{
    // The operands land in a local array first, so a failed pop leaves the stored radii and their
    // squares as they were.
    int32_t radii[2] = {};
    if (PopIntegers(p, radii, 2))
    {
        ArmyTuning().m_EngagementRadius[0] = radii[0];
        ArmyTuning().m_EngagementRadius[1] = radii[1];
        ComputeEngagementRadiiSquared();
    }
    return 0;
}

int32_t SF_SetArmyMovementPenaltyForForaging(GSInterpreter* p)
{
    float values[cArmyTuning::kForagingStages] = {};
    if (PopReals(p, values, cArmyTuning::kForagingStages))
        for (int32_t i = 0; i < cArmyTuning::kForagingStages; ++i)
            ArmyTuning().m_ForagingMovementPenalty[i] = values[i];
    return 0;
}

// index value
int32_t SF_SetArmySize(GSInterpreter* p)
{
    int32_t v[2] = {};
    // The template argument is the constant that sizes m_ArmySize. The two must stay the same, as
    // v[0] is used directly as the subscript.
    if (PopIndexed<cArmyTuning::kSizeEntries>(p, v, 2))
        ArmyTuning().m_ArmySize[v[0]] = v[1];
    return 0;
}

// index minimum maximum
int32_t SF_SetArmyMinMaxSize(GSInterpreter* p)
{
    int32_t v[3] = {};
    if (PopIndexed<cArmyTuning::kSizeEntries>(p, v, 3))
    {
        ArmyTuning().m_ArmyMinSize[v[0]] = v[1];
        ArmyTuning().m_ArmyMaxSize[v[0]] = v[2];
    }
    return 0;
}

// terrain first second
int32_t SF_SetTerrainMovementCost(GSInterpreter* p)
{
    int32_t v[3] = {};
    // The terrain is the second subscript and the cost column the first: operands 3 7 9 store 7 in
    // m_TerrainCost[0][3] and 9 in m_TerrainCost[1][3].
    if (PopIndexed<cArmyTuning::kTerrainEntries>(p, v, 3))
    {
        ArmyTuning().m_TerrainCost[0][v[0]] = v[1];
        ArmyTuning().m_TerrainCost[1][v[0]] = v[2];
    }
    return 0;
}

// Eight multipliers, stage 0 first: the table is emptied, then each number
// popped goes to its front. A bad or missing operand ends the command.
int32_t SF_SetSupplyStageModifiers(GSInterpreter* p)
{
    constexpr int32_t kStages = 8;
    // Clearing comes before the first pop, so the old table is gone even if an operand turns out
    // bad.
    g_SupplyStageModifiers.Clear();
    for (int32_t i = 0; i < kStages; ++i)
    {
        float value = 0.0f;
        if (!p->PopReal(value))
            break;
        // The last operand is popped first, and inserting at the front turns the order round
        // again, so the first operand ends at index 0.
        g_SupplyStageModifiers.InsertAt(0, value);
    }
    return 0;
}

// Takes no operands and converts the frequency stored at this moment; a later change of frequency
// needs this command again.
int32_t SF_ArmySetRealTimeVars2TickTime(GSInterpreter*)
{
    ComputeArmyForagingTicks();
    return 0;
}
}

// The null row ends the table, which the header declares without a length. In the loot commands
// the subscript is the land usage: 0 military, 1 economic, 2 social, 3 farm.
const GSOperatorEntry g_ArmyTuningFunctions[] = {
    {"SetArmyEngagementRadii", SF_SetArmyEngagementRadii},
    {"SetMaxCompaniesPerArmy",
     [](GSInterpreter* p) { return PopIntegerSetting(p, ArmyTuning().m_iMaxCompaniesPerArmy); }},
    {"SetMaxSiegeCompaniesPerArmy",
     [](GSInterpreter* p) { return PopIntegerSetting(p, ArmyTuning().m_iMaxSiegeCompaniesPerArmy); }},
    {"SetArmyBaseMovementRate", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fBaseMovementRate); }},
    {"SetArmyMovementPenaltyForForaging", SF_SetArmyMovementPenaltyForForaging},
    {"SetArmyMinimumMoraleForForcedMarch",
     [](GSInterpreter* p) { return PopIntegerSetting(p, ArmyTuning().m_iMinimumMoraleForForcedMarch); }},
    {"SetArmyForagingFrequency", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fForagingFrequency); }},
    {"ArmySetRealTimeVars2TickTime", SF_ArmySetRealTimeVars2TickTime},
    {"SetArmyMovementBonusForForcedMarch",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fForcedMarchBonus); }},
    {"SetArmyMovementBonusForInterParcelRoad",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fInterParcelRoadBonus); }},
    {"SetArmyMovementBonusForRomanRoad", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fRomanRoadBonus); }},
    {"SetArmyForagingNumMenPerTile",
     [](GSInterpreter* p) { return PopIntegerSetting(p, ArmyTuning().m_iForagingMenPerTile); }},
    {"SetArmySize", SF_SetArmySize},
    {"SetArmyMinMaxSize", SF_SetArmyMinMaxSize},
    {"SetTerrainMovementCost", SF_SetTerrainMovementCost},
    {"SetMoraleBonusPerTilePillaged",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fMoraleBonusPerTilePillaged); }},
    {"SetLoot_FoodPerMilitaryTile", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootFoodPerTile[0]); }},
    {"SetLoot_CrownsPerMilitaryTile",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootCrownsPerTile[0]); }},
    {"SetLoot_FoodPerEconomicTile", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootFoodPerTile[1]); }},
    {"SetLoot_CrownsPerEconomicTile",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootCrownsPerTile[1]); }},
    {"SetLoot_FoodPerSocialTile", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootFoodPerTile[2]); }},
    {"SetLoot_CrownsPerSocialTile",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootCrownsPerTile[2]); }},
    {"SetLoot_FoodPerFarmTile", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootFoodPerTile[3]); }},
    {"SetLoot_CrownsPerFarmTile", [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_LootCrownsPerTile[3]); }},
    {"SetPillagingRadius", [](GSInterpreter* p) { return PopIntegerSetting(p, ArmyTuning().m_iPillagingRadius); }},
    {"SetPostCombatDelayTimeWinning",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fPostCombatDelayTimeWinning); }},
    {"SetPostCombatDelayTimeLosing",
     [](GSInterpreter* p) { return PopRealSetting(p, ArmyTuning().m_fPostCombatDelayTimeLosing); }},
    {"SetSupplyStageModifiers", SF_SetSupplyStageModifiers},
    {nullptr, nullptr},
};
