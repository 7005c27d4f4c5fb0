; The tuning of the parcel kinds, run from "start.gs". Values by level are given
; from level 0 to level 4; frequencies in seconds, turned into ticks by the
; *SetRealTimeVars2TickTime commands at the end.

; The productivity a parcel must pass for each level (the estate command sets the
; same table; the manor-level kinds keep 0 50 100 200 400).
0 0 ParcelSetProductivityLevel
25 1 ParcelSetProductivityLevel
50 2 ParcelSetProductivityLevel
99 3 ParcelSetProductivityLevel
200 4 ParcelSetProductivityLevel
250 ParcelSetMaxParcelProductivity
500 ParcelSetMaxEstateParcelProductivity
1 SetDefaultPercentChanceSpawningBuildingModifier

; Farms: companies fed, construction bonus points handed to the region's castle.
2.0 3.0 4.0 5.0 6.0 SetFarmFoodSupportNumCompany
5 8 12 16 20 SetFarmConstructionBonusPoints
60.0 SetFarmConstructionBonusPointsFrequency

; Manor houses: companies fed, food stored, crowns, construction points and the
; share of the region's farm points they add.
4.0 6.0 8.0 10.0 12.0 SetManorHouseFoodSupportNumCompany
100 150 200 300 400 SetManorHouseFoodStorageCapacity
20 30 40 55 70 SetManorHouseBaseMoneyProduction
10 15 20 25 30 SetManorHouseConstructionPoints
10.0 12.0 14.0 16.0 18.0 SetManorHouseLaborPercentage
60.0 SetManorHouseConstructionPointsFrequency
120.0 SetManorHouseBaseMoneyProductionFrequency
12.0 SetManorHouseRateOfFoodDistributed
10.0 SetManorHousePercentageMaximumFoodStorageDistribute

; Churches and cathedrals: productivity bonus, parcel growth, the christianity
; bonus by number of churches (bonus, threshold pairs) and the cathedral's caps.
0.02 0.04 0.06 0.08 0.10 SetChurchProductivityBonus
1 1 2 2 3 SetChurchParcelGrowthIncrease
1.0 3 2.0 5 3.0 9 4.0 15 5.0 16 SetChurchChristianityBonus
0.05 0.08 0.11 0.14 0.17 SetCathedralProductivityBonus
1 1 2 2 3 SetCathedralMaxProductivityBonus
2 2 3 3 4 SetCathedralParcelGrowthIncrease
0.1 0.2 0.3 0.4 0.5 SetCathedralMaxSocialServiceBonus
300.0 SetCathedralSocialServiceBonusModifier

FarmSetRealTimeVars2TickTime
ManorHouseSetRealTimeVars2TickTime
ChurchSetRealTimeVars2TickTime
