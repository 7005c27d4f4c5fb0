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
