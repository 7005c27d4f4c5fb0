// The values by which one blow, missile or siege shot of a tactical battle
// becomes damage, set by the battle tuning script ("battle.gs"), and the ratio
// rule they share. Each value has its built-in default here.
#pragma once

#include <cstdint>

#include "core/cFixed.h"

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

    // ---- the ratio's bounds (their whole parts are used)
    float m_fMaxCombatRatio = 5.0f;
    float m_fMinCombatRatio = 0.2f;
    float m_fMinCombatRatioVsFootUnitInGateOrTowerOrKeep = 0.2f;
    float m_fMinCombatRatioVsSiegeUnitInGateOrTowerOrKeep = 0.2f;

    // ---- the terms summed into one whole-number multiplier per blow
    int32_t m_iChargeMultiplierBonusCavalry = 5;
    int32_t m_iChargeMultiplierBonusInfantry = 3;
    int32_t m_iCounterStrikeMultiplierVsPikes = 0;
    int32_t m_iFirstStrikeMultiplierVsCavalry = 0;
    int32_t m_iSetPikesMultiplierVsCavalryCharge = 0;
    int32_t m_iSetPikesMultiplierVsInfantryCharge = 0;
    int32_t m_iShieldWallMultiplierVsCavalryCharge = 0;
    int32_t m_iShieldWallMultiplierVsInfantryCharge = 0;
    int32_t m_iHeavyArmorBonus = 2;
    int32_t m_iRangedDefenseBonus = 2;
    float m_fMasterpieceArmorBonus = 2.5f;

    // ---- whole numbers added to an attack or a defense value
    int32_t m_iChargeAdditiveBonus = 0;
    int32_t m_iAttackingFromFlankBonus = 10;
    int32_t m_iAttackingFromRearBonus = 20;
    int32_t m_iOffenseBonusLine = 5;
    int32_t m_iOffenseBonusHedgehog = 10;
    int32_t m_iOffenseBonusHedgehogExtraVsCharge = 20;
    int32_t m_iOffenseBonusPhalanx = 20;
    int32_t m_iOffenseBonusShieldWall = -10;
    int32_t m_iOffenseBonusStakesMelee = -10;
    int32_t m_iOffenseBonusStakesExtraVsCharge = 50;
    int32_t m_iOffenseBonusMantletsMelee = -10;
    int32_t m_iOffenseBonusStakesRanged = 5;
    int32_t m_iOffenseBonusMantletsRanged = 5;
    int32_t m_iOffenseBonusUnderFire = -15;
    int32_t m_iDefenseBonusBox = 10;
    int32_t m_iDefenseBonusHedgehog = 20;
    int32_t m_iDefenseBonusPhalanx = 5;
    int32_t m_iDefenseBonusStakesMelee = 20;
    int32_t m_iDefenseBonusMantletsMelee = -5;
    int32_t m_iDefenseBonusMantletsRanged = 40;
    int32_t m_iDefenseBonusShieldWall = 20;
    int32_t m_iDefenseBonusShieldWallExtraVsCharge = 10;
    int32_t m_iDefenseBonusSkirmish = -5;
    int32_t m_iDefenseBonusCharge = -10;
    int32_t m_iDefenseBonusUnderFire = -5;
    int32_t m_iLooseFormationDefenseBonus = 10;
    int32_t m_iDenseFormationDefenseBonus = -10;

    // ---- missiles from the ground at walls, gates, towers and keeps (whole
    // parts used)
    float m_fRangedDefensiveWallVsGround = 1.5f;
    float m_fRangedDefensiveFootUnitInGateOrTowerOrKeepVsGround = 2.0f;
    float m_fRangedDefensiveSiegeUnitInGateOrTowerOrKeepVsGround = 2.0f;

    // ---- a siege engine's accuracy by range band
    float m_fAccuracyCatapultShortRange = 0.6f;
    float m_fAccuracyCatapultMediumRange = 0.45f;
    float m_fAccuracyCatapultLongRange = 0.3f;
    float m_fAccuracyCatapultExtremeRange = 0.15f;

    // ---- how far a ram backs off after a blow; the moat's fill interval
    // (kept: no rule reads it)
    int32_t m_iRamBackUpDistance = 21;
    int32_t m_iMoatFillIntervalInSeconds = 5;

    // The whole number a float bound or multiplier stands for.
    static int32_t WholePart(float value) { return int32_t(value); }
    // The defense a strike divides by: below 1 (0 in the unit table) it
    // counts as 1, in blows, missiles and strikes across container links.
    static cFixed StrikeDefense(cFixed defense)
    {
        return defense < cFixed::FromInt(1) ? cFixed::FromInt(1) : defense;
    }

    // The ratio rule of blows and missiles: attack over defense (a defense
    // below 1 counts as 1), above the maximum's whole part that whole number,
    // else below the lower bound's whole part that whole number.
    cFixed CombatRatio(cFixed attack, cFixed defense, float lowerBound, bool whole = false) const;
    // The damage of a blow at that ratio: ratio x base damage.
    cFixed CombatDamage(cFixed attack, cFixed defense, float lowerBound) const;
    // A missile's: its ratio counts in whole numbers, so below 1 (at the
    // default lower bound) it does nothing.
    cFixed MissileDamage(cFixed attack, cFixed defense, float lowerBound) const;
};
extern cBattleCombatTuning g_BattleCombatTuning;

// One command per value above, each popping one number: SetCOMBAT_BASE_DAMAGE,
// the SetCOMBAT_..._COMBAT_RATIO bounds, the multipliers, the offense and
// defense bonuses, the SetCOMBAT_MELEE_/RANGED_..._MULTIPLIER_... wall values,
// the catapult accuracies, SetRamBackUpDistance, SetMoatFillIntervalInSeconds,
// SetSplashDistance, SetOilTicksToImpact, SetOilTicksToNextPour.
extern const GSOperatorEntry g_BattleCombatFunctions[];
