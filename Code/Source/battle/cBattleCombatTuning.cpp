/*
 * Turns an attack and a defense value into damage and lists the script commands that set the
 * numbers involved. CombatDamage and MissileDamage both go through CombatRatio and multiply its
 * result by the base damage; they differ only in whether the ratio keeps its fraction. The limits
 * and the base damage are read from the object at each call, so a changed setting counts from the
 * next strike on.
 */
#include "battle/cBattleCombatTuning.h"

#include "core/TuningCommands.h"

// Starts with the defaults from the header, so strikes can be worked out before any script command
// has run.
cBattleCombatTuning g_BattleCombatTuning;

// Divides, optionally cuts to a whole number, then applies the upper and lower limits in that
// order. With the defaults, attack 30 against defense 20 gives 1.5, or 1 when whole is set.
cFixed cBattleCombatTuning::CombatRatio(cFixed attack, cFixed defense, float lowerBound, bool whole) const
{
    // StrikeDefense keeps the divisor at 1 or more, so a defense of 0 cannot cause a division by
    // zero: attack 4 against 0 gives a ratio of 4.
    cFixed ratio = attack.Div(StrikeDefense(defense));
    // The shift drops the 16 fraction bits, so 2.75 becomes 2. This happens before the limits, so
    // a lower bound of 1 still lifts a ratio of 0.75, cut to 0, back up to 1.
    if (whole && ratio > cFixed())
        ratio = cFixed::FromParts(ratio.raw >> 16, 0);
    // A maximum of 5.9 works like 5. Attack 120 against defense 10 gives 12 and is held at 5. The
    // upper limit returns first, so it wins if a script sets the lower bound above it.
    const cFixed most = cFixed::FromInt(WholePart(m_fMaxCombatRatio));
    if (ratio > most)
        return most;
    // The default bound of 0.2 has the whole part 0, so it does not raise small ratios, but it
    // does stop negative ones: an attack pushed down to -5 by penalties, against defense 20, gives
    // -0.25 and becomes 0 instead of negative damage.
    const cFixed least = cFixed::FromInt(WholePart(lowerBound));
    return ratio < least ? least : ratio;
}

// Keeps the fraction of the ratio: at base damage 100, attack 15 against defense 20 deals 75, and
// attack 70 deals 350.
cFixed cBattleCombatTuning::CombatDamage(cFixed attack, cFixed defense, float lowerBound) const
{
    return CombatRatio(attack, defense, lowerBound).MulInt(m_iBaseDamage);
}

// Passes whole as true, so damage rises in steps of the base damage: at 100, attack 70 against
// defense 20 is cut from 3.5 to 3 and deals 300, where a blow would deal 350.
cFixed cBattleCombatTuning::MissileDamage(cFixed attack, cFixed defense, float lowerBound) const
{
    return CombatRatio(attack, defense, lowerBound, true).MulInt(m_iBaseDamage);
}

// (Lambdas: a member of a global is no template argument for every compiler.)
#define COMBAT_INTEGER(name, member)                                                                  \
    {                                                                                                 \
        name, [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleCombatTuning.member); }      \
    }
// For the float members; COMBAT_INTEGER serves the int32_t ones. A member whose type changes needs
// its row moved to the other macro.
#define COMBAT_REAL(name, member)                                                                     \
    {                                                                                                 \
        name, [](GSInterpreter* p) { return PopRealSetting(p, g_BattleCombatTuning.member); }         \
    }

// The strings are the names scripts call, so renaming a member is harmless to them but changing a
// string is not. m_iOilBurnAttackValue has no row here, since its command stands in
// g_BattleBurnFunctions. Rows typed as real accept fractions even where only the whole part is
// used later, as with the ratio limits. The null pair must stay last.
const GSOperatorEntry g_BattleCombatFunctions[] = {
    COMBAT_INTEGER("SetCOMBAT_BASE_DAMAGE", m_iBaseDamage),
    COMBAT_REAL("SetCOMBAT_MAX_COMBAT_RATIO", m_fMaxCombatRatio),
    COMBAT_REAL("SetCOMBAT_MIN_COMBAT_RATIO", m_fMinCombatRatio),
    COMBAT_REAL("SetCOMBAT_MIN_COMBAT_RATIO_VS_FOOT_UNIT_IN_GATE_OR_TOWER_OR_KEEP",
                m_fMinCombatRatioVsFootUnitInGateOrTowerOrKeep),
    COMBAT_REAL("SetCOMBAT_MIN_COMBAT_RATIO_VS_SIEGE_UNIT_IN_GATE_OR_TOWER_OR_KEEP",
                m_fMinCombatRatioVsSiegeUnitInGateOrTowerOrKeep),

    COMBAT_INTEGER("SetChargeMultiplierBonusCavalry", m_iChargeMultiplierBonusCavalry),
    COMBAT_INTEGER("SetChargeMultiplierBonusInfantry", m_iChargeMultiplierBonusInfantry),
    COMBAT_INTEGER("SetCounterStrikeMultiplierVsPikes", m_iCounterStrikeMultiplierVsPikes),
    COMBAT_INTEGER("SetFirstStrikeMultiplierVsCavalry", m_iFirstStrikeMultiplierVsCavalry),
    COMBAT_INTEGER("SetSetPikesMultiplierVsCavalryCharge", m_iSetPikesMultiplierVsCavalryCharge),
    COMBAT_INTEGER("SetSetPikesMultiplierVsInfantryCharge", m_iSetPikesMultiplierVsInfantryCharge),
    COMBAT_INTEGER("SetShieldWallMultiplierVsCavalryCharge", m_iShieldWallMultiplierVsCavalryCharge),
    COMBAT_INTEGER("SetShieldWallMultiplierVsInfantryCharge", m_iShieldWallMultiplierVsInfantryCharge),
    COMBAT_INTEGER("SetHeavyArmorBonus", m_iHeavyArmorBonus),
    COMBAT_INTEGER("SetRangedDefenseBonus", m_iRangedDefenseBonus),
    COMBAT_REAL("SetMasterpieceArmorBonus", m_fMasterpieceArmorBonus),

    COMBAT_INTEGER("SetChargeAdditiveBonus", m_iChargeAdditiveBonus),
    COMBAT_INTEGER("SetAttackingFromFlankBonus", m_iAttackingFromFlankBonus),
    COMBAT_INTEGER("SetAttackingFromRearBonus", m_iAttackingFromRearBonus),
    COMBAT_INTEGER("SetOffenseBonusLine", m_iOffenseBonusLine),
    COMBAT_INTEGER("SetOffenseBonusHedgehog", m_iOffenseBonusHedgehog),
    COMBAT_INTEGER("SetOffenseBonusHedgehog_ExtraVsCharge", m_iOffenseBonusHedgehogExtraVsCharge),
    COMBAT_INTEGER("SetOffenseBonusPhalanx", m_iOffenseBonusPhalanx),
    COMBAT_INTEGER("SetOffenseBonusShieldWall", m_iOffenseBonusShieldWall),
    COMBAT_INTEGER("SetOffenseBonusStakes_Melee", m_iOffenseBonusStakesMelee),
    COMBAT_INTEGER("SetOffenseBonusStakes_ExtraVsCharge", m_iOffenseBonusStakesExtraVsCharge),
    COMBAT_INTEGER("SetOffenseBonusMantlets_Melee", m_iOffenseBonusMantletsMelee),
    COMBAT_INTEGER("SetOffenseBonusStakes_Ranged", m_iOffenseBonusStakesRanged),
    COMBAT_INTEGER("SetOffenseBonusMantlets_Ranged", m_iOffenseBonusMantletsRanged),
    COMBAT_INTEGER("SetOffenseBonusUnderFire", m_iOffenseBonusUnderFire),
    COMBAT_INTEGER("SetDefenseBonusBox", m_iDefenseBonusBox),
    COMBAT_INTEGER("SetDefenseBonusHedgehog", m_iDefenseBonusHedgehog),
    COMBAT_INTEGER("SetDefenseBonusPhalanx", m_iDefenseBonusPhalanx),
    COMBAT_INTEGER("SetDefenseBonusStakes_Melee", m_iDefenseBonusStakesMelee),
    COMBAT_INTEGER("SetDefenseBonusMantlets_Melee", m_iDefenseBonusMantletsMelee),
    COMBAT_INTEGER("SetDefenseBonusMantlets_Ranged", m_iDefenseBonusMantletsRanged),
    COMBAT_INTEGER("SetDefenseBonusShieldWall", m_iDefenseBonusShieldWall),
    COMBAT_INTEGER("SetDefenseBonusShieldWall_ExtraVsCharge", m_iDefenseBonusShieldWallExtraVsCharge),
    COMBAT_INTEGER("SetDefenseBonusSkirmish", m_iDefenseBonusSkirmish),
    COMBAT_INTEGER("SetDefenseBonusCharge", m_iDefenseBonusCharge),
    COMBAT_INTEGER("SetDefenseBonusUnderFire", m_iDefenseBonusUnderFire),
    COMBAT_INTEGER("SetLooseFormationDefenseBonus", m_iLooseFormationDefenseBonus),
    COMBAT_INTEGER("SetDenseFormationDefenseBonus", m_iDenseFormationDefenseBonus),

    COMBAT_REAL("SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_LADDER", m_fMeleeOffensiveWallVsLadder),
    COMBAT_REAL("SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_LADDER", m_fMeleeDefensiveWallVsLadder),
    COMBAT_REAL("SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_SIEGE_TOWER", m_fMeleeOffensiveWallVsSiegeTower),
    COMBAT_REAL("SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_SIEGE_TOWER", m_fMeleeDefensiveWallVsSiegeTower),
    COMBAT_REAL("SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_TOWER_OR_GATEHOUSE",
                m_fMeleeOffensiveWallVsTowerOrGatehouse),
    COMBAT_REAL("SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_TOWER_OR_GATEHOUSE",
                m_fMeleeDefensiveWallVsTowerOrGatehouse),
    COMBAT_REAL("SetCOMBAT_RANGED_DEFENSIVE_MULTIPLIER_WALL_VS_GROUND", m_fRangedDefensiveWallVsGround),
    COMBAT_REAL("SetCOMBAT_RANGED_DEFENSIVE_MULTIPLIER_FOOT_UNIT_IN_GATE_OR_TOWER_OR_KEEP_VS_GROUND",
                m_fRangedDefensiveFootUnitInGateOrTowerOrKeepVsGround),
    COMBAT_REAL("SetCOMBAT_RANGED_DEFENSIVE_MULTIPLIER_SIEGE_UNIT_IN_GATE_OR_TOWER_OR_KEEP_VS_GROUND",
                m_fRangedDefensiveSiegeUnitInGateOrTowerOrKeepVsGround),

    COMBAT_REAL("SetAccuracyCatapultShortRange", m_fAccuracyCatapultShortRange),
    COMBAT_REAL("SetAccuracyCatapultMediumRange", m_fAccuracyCatapultMediumRange),
    COMBAT_REAL("SetAccuracyCatapultLongRange", m_fAccuracyCatapultLongRange),
    COMBAT_REAL("SetAccuracyCatapultExtremeRange", m_fAccuracyCatapultExtremeRange),

    COMBAT_INTEGER("SetRamBackUpDistance", m_iRamBackUpDistance),
    COMBAT_INTEGER("SetMoatFillIntervalInSeconds", m_iMoatFillIntervalInSeconds),
    COMBAT_REAL("SetSplashDistance", m_fSplashDistance),
    COMBAT_INTEGER("SetOilTicksToImpact", m_iOilTicksToImpact),
    COMBAT_INTEGER("SetOilTicksToNextPour", m_iOilTicksToNextPour),
    {nullptr, nullptr},
};

#undef COMBAT_INTEGER
#undef COMBAT_REAL
