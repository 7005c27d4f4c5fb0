; The tuning of the castles, run from "start.gs" after "parcels.gs". Values by
; level are given from level 0 to level 4; frequencies in seconds, turned into
; ticks by CastleSetRealTimeVars2TickTime at the end.

; The fief knight's army: recruitment points and siege engine points each
; period, the period by where the army stands (at home, on the house's land,
; elsewhere) and the morale it regains.
40 60 80 100 120 SetCastleRecruitmentRevenue
0.0 0.5 1.0 1.5 2.0 SetCastleSiegeEngineRevenue
30.0 45.0 60.0 SetCastleRecruitmentFrequency
2 3 4 5 6 SetCastleBaseMoraleRecovery
; The more blacksmiths (1, 2, 3 or more), the more recruitment points (percent).
10 15 20 SetBlackSmithBonusToRecruitmentRevenue

; The garrison raised from the castle's garrison barracks: points each period,
; the morale it regains and how often, and the knight each barracks type gives
; (index 0 heavy infantry, 1 light infantry, 2 spearmen, 3 crossbowmen,
; 4 bowmen; unit type; men).
30 40 50 60 70 SetCastleGarrisonBaseRecruitmentRevenue
20.0 SetCastleGarrisonRecruitmentFrequency
1 2 2 3 3 SetCastleGarrisonBaseMoraleRecovery
30.0 SetCastleGarrisonMoraleRecoveryFrequency
0 "Footmen" 40 SetCastleGarrisonInfo
1 "Warriors" 40 SetCastleGarrisonInfo
2 "Swiss Pikemen" 30 SetCastleGarrisonInfo
3 "Crossbowmen" 30 SetCastleGarrisonInfo
4 "Welsh Longbowmen" 30 SetCastleGarrisonInfo

; Building and repairing: the points the castle gathers each period.
8 10 12 14 16 SetCastleConstructionPoints
60.0 SetCastleConstructionPointsFrequency

; Food stored, crowns paid to the owner each period, and the share of the store
; handed out.
200 300 400 550 700 SetCastleFoodStorageCapacity
30 45 60 80 100 SetCastleMoneyProduction
120.0 SetCastleMoneyProductionFrequency
10.0 SetCastlePercentageMaximumFoodStorageDistribute
12.0 SetCastleRateOfFoodDistributed
60.0 SetMarketFeeFrequency

; The companies, buildings and the effects of the buildings.
2 3 4 5 6 SetCastleNumCompany
6 8 10 12 14 SetCastleMaxBuildings
1.0 SetCastleFoodProducedModifier
50 SetCastlePercentStartingFood
1000 SetGrannaryBonusToFoodStorage
25 SetGreatHallBonusToMoneyProduction
3 6 12 25 50 SetMarketFee
1 SetChapelChristianityBonus
50 SetChapelReductionMorale
20 SetChapelReductionDisease
20 SetWellReductionDisease
10 SetKitchenReductionDisease
10 15 20 SetKitchenReductionFoodConsumption

CastleSetRealTimeVars2TickTime
