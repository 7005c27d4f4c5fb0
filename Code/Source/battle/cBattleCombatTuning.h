// The values by which one blow of a tactical battle becomes damage. Only those that the melee
// across containers' links reads are here so far; their script commands come
// with the rest of the combat rules.
#pragma once

#include <cstdint>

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
};
extern cBattleCombatTuning g_BattleCombatTuning;
