// The values by which one blow of a tactical battle becomes damage, set by
// the battle tuning script ("battle.gs"). Only those that the melee across
// containers' links and the cauldrons' oil read are here so far.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

struct cBattleCombatTuning
{
    // The damage of one blow at an attack-to-defense ratio of 1.
    int32_t m_iBaseDamage = 100;
    // Melee between linked containers: walls against ladders, siege towers
    // and towers or gatehouses, the attacker's side (offensive) and the
    // defender's (defensive).
    float m_fMeleeOffensiveWallVsLadder = 2.0f;
    float m_fMeleeDefensiveWallVsLadder = 2.0f;
    float m_fMeleeOffensiveWallVsSiegeTower = 1.5f;
    float m_fMeleeDefensiveWallVsSiegeTower = 1.5f;
    float m_fMeleeOffensiveWallVsTowerOrGatehouse = 0.75f;
    float m_fMeleeDefensiveWallVsTowerOrGatehouse = 0.75f;
    // ---- boiling oil: the reach of a cauldron's oil around it, the ticks from
    // pouring to impact and from one pouring to the next, and the oil's burn
    // value.
    float m_fSplashDistance = 18.0f;
    int32_t m_iOilTicksToImpact = 30;
    int32_t m_iOilTicksToNextPour = 150;
    int32_t m_iOilBurnAttackValue = 100;
};
extern cBattleCombatTuning g_BattleCombatTuning;

// SetCOMBAT_BASE_DAMAGE and SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_LADDER,
// ..._DEFENSIVE_..._WALL_VS_LADDER, ..._WALL_VS_SIEGE_TOWER and
// ..._WALL_VS_TOWER_OR_GATEHOUSE (offensive and defensive); SetSplashDistance,
// SetOilTicksToImpact, SetOilTicksToNextPour.
extern const GSOperatorEntry g_BattleCombatFunctions[];
