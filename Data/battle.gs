; The battle grid's tuning, run by start.gs.
;
; A ground tile is impassable when the elevation differences between its two
; neighbours along x and along y, squared and summed, exceed the square of this
; limit (in feet: the neighbours are two tiles, 12 feet, apart).
1.2 SetSteepnessAtWhichImpassabilityOccurs

; layer movement-class: the movement class of a battle cell by the highest
; tile-set layer of its tile (for a combat map record, by its terrain flags):
; 1 impassable, 4 high, 8 medium and 16 low penalty; 0 no effect. Layers:
; 0 grass, 1 meadow, 2 rock, 3 hills, 4 forest floor, 5 sand, 6 road, 7 shallow water, 8 deep water.
0 0 SetBattleMovementPenalty
1 0 SetBattleMovementPenalty
2 1 SetBattleMovementPenalty
3 16 SetBattleMovementPenalty
4 8 SetBattleMovementPenalty
5 16 SetBattleMovementPenalty
6 0 SetBattleMovementPenalty
7 4 SetBattleMovementPenalty
8 1 SetBattleMovementPenalty

; The tactical battle: a besieger withdraws after this many seconds without a
; casualty on either side; the battle AI takes over a side a player commands
; this many seconds after the battle starts, after the player enters it and
; after he leaves it.
240 SetSecondsUntilSiegerWithdraws
30 SetNumSecondsAfterBattleStartsBeforeAIKicksIn
30 SetNumSecondsAfterPlayerEntersBattleBeforeAIKicksIn
30 SetNumSecondsAfterPlayerExitsBattleBeforeAIKicksIn

; The part of a unit's speed lost on a cell of high, medium, low and no
; terrain penalty.
0.75 SetTerrainMovementPenalty_High
0.5 SetTerrainMovementPenalty_Med
0.25 SetTerrainMovementPenalty_Low
0 SetTerrainMovementPenalty_None

; Battle game objects: the fire resistance of the combat map's buildings
; smaller than 36 feet on both sides, and of the larger ones.
30 SetSmallBuildingBurnDefenseValue
40 SetLargeBuildingBurnDefenseValue

; Battle forces and castle construction: the morale a company loses when all
; its men fall; the fire resistance of soldiers, knights, cauldron crews, siege
; towers and other engines; of wooden towers, walls, keeps (castle and fief),
; gates, drawbridges and other wooden components; the most enemies struck
; across one link of a wall, tower, gatehouse, keep, siege tower and ladder;
; how far a wall's ladder stands across the wall and a cauldron along its
; component.
75 SetMORALE_TOTAL_LOST_FOR_100_PERCENT_CASUALTIES
40 SetSoldierBurnDefenseValue
80 SetKnightBurnDefenseValue
20 SetBoilingOilBurnDefenseValue
40 SetSiegeTowerBurnDefenseValue
30 SetSiegeWeaponBurnDefenseValue
80 SetWoodTowerBurnDefenseValue
30 SetWoodWallBurnDefenseValue
60 SetWoodKeepBurnDefenseValue
50 SetWoodFiefKeepBurnDefenseValue
50 SetWoodGateBurnDefenseValue
20 SetDrawbridgeBurnDefenseValue
20 SetWoodBurnDefenseValue
5 SetBATTLE_WALL_MELEE_FRONTAGE_PER_LINK
3 SetBATTLE_TOWER_MELEE_FRONTAGE_PER_LINK
3 SetBATTLE_GATEHOUSE_MELEE_FRONTAGE_PER_LINK
3 SetBATTLE_KEEP_MELEE_FRONTAGE_PER_LINK
3 SetBATTLE_SIEGE_TOWER_MELEE_FRONTAGE_PER_LINK
2 SetBATTLE_LADDER_TOWER_MELEE_FRONTAGE_PER_LINK
; the castles' walls are one tile long: a ladder stands before its wall's middle
9 SetLadderOffset
3.0 SetCauldronOffset

; Company formations: the most slots to a rank of the line and the shield wall
; for mounted and for foot unit types, the feet between neighbouring slots, and
; the most slots to a ring of the hedgehog.
10 SetMaxLineFormationCavalryWidth
20 SetMaxLineFormationFootWidth
7 SetFormationSpacing
15 SetMaxHedgehogRingCount

; The morale class table: what the lord, the ground and the enemy of a company
; add to its morale class.
-1 SetMORALE_CLASS_LOST_COMPANY_LEADER_MOD
1 SetMORALE_CLASS_KNIGHT_LEADING_FROM_FRONT_MOD
2 SetMORALE_CLASS_LORD_IS_KING_MOD
1 SetMORALE_CLASS_LORD_HAS_HIGH_CHIVALRY_MOD
2 SetMORALE_CLASS_LORD_HAS_REALLY_HIGH_CHIVALRY_MOD
-1 SetMORALE_CLASS_LORD_HAS_LOW_CHIVALRY_MOD
-2 SetMORALE_CLASS_LORD_HAS_REALLY_LOW_CHIVALRY_MOD
2 SetMORALE_CLASS_DEFENDING_CHURCH_LAND_MOD
3 SetMORALE_CLASS_FIGHTING_CRUSADE_MOD
1 SetMORALE_CLASS_FIGHTING_NO_QUARTER_MOD
3 SetMORALE_CLASS_OCCUPYING_ENEMY_KEEP_MOD

; Containers: after a soldier left a wall, tower or siege tower through a door,
; or moved along a link to the next one, the next soldier waits this many
; milliseconds; a 25-foot ladder takes this long to climb, and the next
; climber gets on this long after the one before him (a 15-foot ladder 60 %
; of both, a 10-foot one 40 %).
500 SetDEFAULT_CONTAINER_GROUND_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS
500 SetDEFAULT_CONTAINER_LINK_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS
5000 SetLadderClimbTimeInMilliseconds
2000 SetLadderClimbSeparationTimeInMilliseconds

; The blows across containers' links: the damage of one blow at an attack to
; defense ratio of 1; what the blows of a wall's defenders are multiplied by
; against a ladder, a siege tower and a tower or gatehouse (offensive), and
; what the blows against them are divided by (defensive).
100 SetCOMBAT_BASE_DAMAGE
2.0 SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_LADDER
2.0 SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_LADDER
1.5 SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_SIEGE_TOWER
1.5 SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_SIEGE_TOWER
0.75 SetCOMBAT_MELEE_OFFENSIVE_MULTIPLIER_WALL_VS_TOWER_OR_GATEHOUSE
0.75 SetCOMBAT_MELEE_DEFENSIVE_MULTIPLIER_WALL_VS_TOWER_OR_GATEHOUSE

; The charge: after a charge ends, or after a company ran without one, it
; cannot charge for this many seconds; its blows carry the charge's bonus this
; many seconds after contact; a leader nearer than this many feet to its
; target does not charge (the maximum range is kept but unused).
30 SetCHARGE_RESET_TIME_IN_SECONDS
5 SetCHARGE_OFFENSE_BONUS_TIME_IN_SECONDS
100 SetFAKE_MAXIMUM_CHARGE_RANGE
18 SetMINIMUM_CHARGE_RANGE

; Battle units: a ram advancing to strike goes this much faster; the depths
; of the 25-, 15- and 10-foot ladders. Boiling oil: its reach around the
; cauldron, the ticks from pouring to impact and from one pouring to the next.
2.0 SetRammingSpeedMultiplier
4.25 SetLadderDepth25Foot
3.25 SetLadderDepth15Foot
2.25 SetLadderDepth10Foot
18 SetSplashDistance
30 SetOilTicksToImpact
150 SetOilTicksToNextPour

; The unit AIs: a routing company runs from enemies within the first distance
; and, resting after the rout, routs again when one comes within the second
; (each plus the enemy's range); how far a soldier, a leader and a knight go
; from their places for an enemy; the reach of a ram at its gate; how near
; the battlefield's edge a fleeing company leaves the battle (all in feet).
150 SetAI_MINIMUM_DIST_FROM_ENEMY_DURING_ROUT
50 SetAI_MINIMUM_DIST_FROM_ENEMY_DURING_ROUT_WHILE_RESTING
15 SetAI_FORMATION_VS_ATTACK_DIST_TOLERANCE
50 SetAI_LEADER_WANDER_TO_ATTACK_DISTANCE
50 SetAI_KNIGHT_WANDER_TO_ATTACK_DISTANCE
11 SetBatteringRamRange
48 SetBattleMapWithdrawBorder

; Blows and missiles. The ratio of attack to defense is bounded above by the
; whole part of the maximum and below by the whole part of the minimum (for
; missiles at men or engines in a gate, tower or keep, by their own minimum);
; the damage is the ratio times the base damage above.
5.0 SetCOMBAT_MAX_COMBAT_RATIO
0.2 SetCOMBAT_MIN_COMBAT_RATIO
0.2 SetCOMBAT_MIN_COMBAT_RATIO_VS_FOOT_UNIT_IN_GATE_OR_TOWER_OR_KEEP
0.2 SetCOMBAT_MIN_COMBAT_RATIO_VS_SIEGE_UNIT_IN_GATE_OR_TOWER_OR_KEEP

; What a blow's multiplier adds up from: a charge on horse and on foot, counter
; strike against first strike, first strike against horse, set pikes and the
; shield wall against a charge; heavy armor, the ranged defense ability and
; masterpiece armor multiply the defense.
5 SetChargeMultiplierBonusCavalry
3 SetChargeMultiplierBonusInfantry
0 SetCounterStrikeMultiplierVsPikes
0 SetFirstStrikeMultiplierVsCavalry
0 SetSetPikesMultiplierVsCavalryCharge
0 SetSetPikesMultiplierVsInfantryCharge
0 SetShieldWallMultiplierVsCavalryCharge
0 SetShieldWallMultiplierVsInfantryCharge
2 SetHeavyArmorBonus
2 SetRangedDefenseBonus
2.5 SetMasterpieceArmorBonus

; Bonuses added to a unit's attack (offense) or defense, by how it stands and
; is struck: on the default base of 100 each acts as that many per cent.
0 SetChargeAdditiveBonus
10 SetAttackingFromFlankBonus
20 SetAttackingFromRearBonus
5 SetOffenseBonusLine
10 SetOffenseBonusHedgehog
20 SetOffenseBonusHedgehog_ExtraVsCharge
20 SetOffenseBonusPhalanx
-10 SetOffenseBonusShieldWall
-10 SetOffenseBonusStakes_Melee
50 SetOffenseBonusStakes_ExtraVsCharge
-10 SetOffenseBonusMantlets_Melee
5 SetOffenseBonusStakes_Ranged
5 SetOffenseBonusMantlets_Ranged
-15 SetOffenseBonusUnderFire
10 SetDefenseBonusBox
20 SetDefenseBonusHedgehog
5 SetDefenseBonusPhalanx
20 SetDefenseBonusStakes_Melee
-5 SetDefenseBonusMantlets_Melee
40 SetDefenseBonusMantlets_Ranged
20 SetDefenseBonusShieldWall
10 SetDefenseBonusShieldWall_ExtraVsCharge
-5 SetDefenseBonusSkirmish
-10 SetDefenseBonusCharge
-5 SetDefenseBonusUnderFire
10 SetLooseFormationDefenseBonus
-10 SetDenseFormationDefenseBonus

; Missiles from the ground: how much harder they find men on a wall, and men
; and engines in a gate, tower or keep (whole parts used).
1.5 SetCOMBAT_RANGED_DEFENSIVE_MULTIPLIER_WALL_VS_GROUND
2.0 SetCOMBAT_RANGED_DEFENSIVE_MULTIPLIER_FOOT_UNIT_IN_GATE_OR_TOWER_OR_KEEP_VS_GROUND
2.0 SetCOMBAT_RANGED_DEFENSIVE_MULTIPLIER_SIEGE_UNIT_IN_GATE_OR_TOWER_OR_KEEP_VS_GROUND

; A siege engine's chance to hit by range band; how far a ram backs off after a
; blow; the moat's fill interval in seconds.
0.6 SetAccuracyCatapultShortRange
0.45 SetAccuracyCatapultMediumRange
0.3 SetAccuracyCatapultLongRange
0.15 SetAccuracyCatapultExtremeRange
21 SetRamBackUpDistance
5 SetMoatFillIntervalInSeconds

; Fire, by burn level 0 to 5: hit points lost every burn round (two seconds);
; rounds before the fire is weighed again; the strength of the fire's attack
; on its object, the soldiers inside and the linked castle pieces then; what a
; burning object's burn defense changes by; and the ratios (attack x 100 over
; defense) above which the level becomes at least 0, 1, ... 5. A flame arrow
; sets a wooden wall burning at level 1, which grows and burns the wall down
; in about a minute; stone never burns.
0 2 4 6 8 10 SetBurnDamagePerRound
0 3 3 3 3 3 SetBurnUpgradeCheck
0 40 60 80 100 120 SetBurnSpreadRating
0 -5 -10 -10 -15 -15 SetBurnDefenseModifier
50 100 150 200 300 400 SetMaxBurnRatio

; The strengths of the fire attacks of flame arrows, siege engines and boiling
; oil; burn defenses kept for doors, trees and anything else.
40 SetDefaultBurnAttackValue
80 SetSiegeBurnAttackValue
100 SetOilBurnAttackValue
80 SetDefaultBurnDefenseValue
30 SetSmallDoorBurnDefenseValue
40 SetLargeDoorBurnDefenseValue
20 SetTreeBurnDefenseValue

; Company morale. A share of every loss or gain lasts; a break check whose
; ratio (break factor over resistance plus morale) reaches the first value
; makes the company surrender, the second band and the third rout, the fourth
; only breaks it; crossing one of the five morale levels runs a check with
; that level's factor; friends within the radius add to the resistance;
; victories raise morale; resting companies regain it every rally period and
; rally at the threshold. The fear ratio, the surrender bonus, the routing
; neighbours and the held keep are kept for scripts; no rule reads them.
0.1 SetMORALE_PERMANENT_LOSS_TO_COMBAT_LOSS_RATIO
4.0 SetMORALE_BREAK_CHECK_RATIO_SURRENDER
2.5 SetMORALE_BREAK_CHECK_RATIO_SURRENDER_CHECK_AND_ROUT
1.5 SetMORALE_BREAK_CHECK_RATIO_ROUT
1.0 SetMORALE_BREAK_CHECK_RATIO_BREAK_FORMATION
0.75 SetMORALE_BREAK_CHECK_RATIO_FEAR
1 SetMORALE_LEVEL_BREAK_CHECK_1
4 SetMORALE_LEVEL_BREAK_CHECK_2
8 SetMORALE_LEVEL_BREAK_CHECK_3
16 SetMORALE_LEVEL_BREAK_CHECK_4
33 SetMORALE_LEVEL_BREAK_CHECK_5
122 SetMORALE_LEVEL_BREAK_CHECK_1_BREAK_FACTOR
99 SetMORALE_LEVEL_BREAK_CHECK_2_BREAK_FACTOR
66 SetMORALE_LEVEL_BREAK_CHECK_3_BREAK_FACTOR
55 SetMORALE_LEVEL_BREAK_CHECK_4_BREAK_FACTOR
33 SetMORALE_LEVEL_BREAK_CHECK_5_BREAK_FACTOR
60 SetMORALE_RADIUS_FOR_FRIENDLY_COMPANY_BONUS_IN_FEET
5 SetMORALE_CLASS_BREAK_MODIFIER_FOR_NEARBY_FRIENDLY_COMPANY
10 SetMORALE_BONUS_FOR_DESTROYING_ENEMY_SIEGE_ENGINE
10 SetMORALE_BONUS_FOR_DESTROYING_ENEMY_KNIGHT
15 SetMORALE_BONUS_FOR_CAUSING_ENEMY_COMPANY_TO_SURRENDER
10 SetMORALE_BONUS_FOR_CAUSING_ENEMY_COMPANY_TO_ROUT
5 SetMORALE_BONUS_FOR_CAUSING_ENEMY_COMPANY_TO_BREAK
5 SetMORALE_REGAINED_PER_RALLY_PERIOD
10 SetMORALE_RALLY_PERIOD_IN_SECONDS
40 SetMORALE_RALLY_THRESHOLD
5 SetMORALE_GAINED_FOR_NEARBY_ENEMY_ROUTING
60 SetMORALE_RADIUS_FOR_NEARBY_ENEMY_ROUTING_BONUS_IN_FEET
5 SetMORALE_PENALTY_FOR_ENEMY_HOLDING_OUR_KEEP_PER_PERIOD
30 SetMORALE_PENALTY_FOR_ENEMY_HOLDING_OUR_KEEP_PERIOD_IN_SECONDS

; The battle AI. A computer besieger gives up this many seconds after the
; siege timer started counting while it has foot soldiers, and this many when
; only cavalry, rams and siege towers are left; a castle owner sallies forth
; once its men are this many times stronger than the enemy's.
240 SetSecondsUntilAIWithdrawsFromStalemate
20 SetSecondsUntilAIWithdrawsFromHopelessSiege
3.0 SetStrengthRatioForSallyForth

; The battle AI's battalions: a side in the open holds its ground while its
; strength outside the castle is below this part of the enemy's there, and
; attacks otherwise (and for good once it has attacked or taken losses).
0.75 SetHowMuchWeakerThanEnemyForDefensiveBattalion
