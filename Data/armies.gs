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
; Pillaging: the morale change per tile taken, the loot per tile by the land
; usage of the parcel, the search radius for cultivated tiles in tiles.
0.1 SetMoraleBonusPerTilePillaged
0.05 SetLoot_FoodPerMilitaryTile
1.25 SetLoot_CrownsPerMilitaryTile
0.0 SetLoot_FoodPerEconomicTile
2.5 SetLoot_CrownsPerEconomicTile
0.1 SetLoot_FoodPerSocialTile
2.5 SetLoot_CrownsPerSocialTile
0.1 SetLoot_FoodPerFarmTile
0.0 SetLoot_CrownsPerFarmTile
5 SetPillagingRadius
; The loot multiplier of each supply stage, stage 0 first.
1.0 1.0 1.0 1.2 1.2 1.5 1.5 2.0 SetSupplyStageModifiers
; The waits after a combat of its winners and its losers, in seconds.
15.0 SetPostCombatDelayTimeWinning
10.0 SetPostCombatDelayTimeLosing
ArmySetRealTimeVars2TickTime
