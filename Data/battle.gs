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
0 SetLadderOffset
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
