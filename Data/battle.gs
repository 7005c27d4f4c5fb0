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
