; The tuning of the fiefs and of the garrisons of cities and fiefs, run from
; "start.gs". Values by level are given from level 0 to level 4, values by
; recruitment place for the knight's army at home, on his house's land and
; elsewhere; frequencies in seconds, turned into ticks by the conversions at the
; end (the city's garrison frequencies by CitySetRealTimeVars2TickTime, which
; runs after this script).

; Fiefs: how often the knight's army is reinforced, the points it gets, the
; morale it recovers and the food the fief stores.
20.0 40.0 80.0 SetFiefRecruitmentFrequency
30 40 55 70 90 SetFiefRecruitmentRevenue
0.0 0.5 1.0 1.5 2.0 SetFiefSiegeEngineRevenue
2 3 4 5 6 SetFiefBaseMoraleRecovery
60 90 120 160 200 SetFiefFoodStorageCapacity
2 3 4 SetFiefNumCompany
4 6 8 10 12 SetFiefConstructionPoints
60.0 SetFiefConstructionPointsFrequency
1.0 SetFiefFoodProducedModifier
0.5 SetFiefFoodProducedAtMaxRetinueModifier
50 SetFiefPercentStartingFood

; Fief garrisons: level, number, unit type, men.
0 1 "Peasants" 20 SetFiefGarrison
1 1 "Peasants" 30 SetFiefGarrison
1 2 "Footmen" 10 SetFiefGarrison
2 1 "Footmen" 20 SetFiefGarrison
2 2 "Crossbowmen" 10 SetFiefGarrison
3 1 "Footmen" 30 SetFiefGarrison
3 2 "Crossbowmen" 20 SetFiefGarrison
4 1 "Footmen" 40 SetFiefGarrison
4 2 "Crossbowmen" 30 SetFiefGarrison
4 3 "Light Cavalry" 10 SetFiefGarrison
30.0 SetFiefGarrisonRecruitmentFrequency
10 15 20 25 30 SetFiefGarrisonBaseRecruitmentRevenue
30.0 SetFiefGarrisonMoraleRecoveryFrequency
2 2 3 3 4 SetFiefGarrisonBaseMoraleRecovery

; City garrisons: level, number, unit type, men.
0 1 "Footmen" 20 SetCityGarrison
0 2 "Crossbowmen" 10 SetCityGarrison
1 1 "Footmen" 30 SetCityGarrison
1 2 "Crossbowmen" 20 SetCityGarrison
2 1 "Footmen" 40 SetCityGarrison
2 2 "Crossbowmen" 30 SetCityGarrison
2 3 "Warriors" 10 SetCityGarrison
3 1 "Footmen" 50 SetCityGarrison
3 2 "Crossbowmen" 40 SetCityGarrison
3 3 "Warriors" 20 SetCityGarrison
4 1 "Footmen" 60 SetCityGarrison
4 2 "Crossbowmen" 50 SetCityGarrison
4 3 "Warriors" 30 SetCityGarrison
4 4 "Light Cavalry" 20 SetCityGarrison
30.0 SetCityGarrisonRecruitmentFrequency
20 30 40 50 60 SetCityGarrisonBaseRecruitmentRevenue
30.0 SetCityGarrisonMoraleRecoveryFrequency
2 3 3 4 5 SetCityGarrisonBaseMoraleRecovery

FiefSetRealTimeVars2TickTime
