; The army tuning of the kingdom map: engagement radii in tiles, the size
; limits, movement, foraging and the stored table values; then the values
; given in seconds become ticks.
10 5 SetArmyEngagementRadii
10 SetMaxCompaniesPerArmy
10 SetMaxSiegeCompaniesPerArmy
1.0 SetArmyBaseMovementRate
; The time per tile is multiplied by the entry of the army's foraging stage (none,
; medium, full).
1.0 1.1 1.25 SetArmyMovementPenaltyForForaging
40 SetArmyMinimumMoraleForForcedMarch
15.0 SetArmyForagingFrequency
0.5 SetArmyMovementBonusForForcedMarch
0.25 SetArmyMovementBonusForInterParcelRoad
0.5 SetArmyMovementBonusForRomanRoad
5 SetArmyForagingNumMenPerTile
0 3 SetArmySize
1 6 SetArmySize
2 10 SetArmySize
0 1 3 SetArmyMinMaxSize
1 4 6 SetArmyMinMaxSize
2 7 10 SetArmyMinMaxSize
; terrain index, cost on foot, cost mounted
0 1 1 SetTerrainMovementCost
1 2 3 SetTerrainMovementCost
2 3 4 SetTerrainMovementCost
3 2 2 SetTerrainMovementCost
ArmySetRealTimeVars2TickTime
