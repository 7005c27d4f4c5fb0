; The tuning of the cities and towns, run from "start.gs". Values by level are
; given from level 0 to level 4; frequencies in seconds, turned into ticks by
; the *SetRealTimeVars2TickTime commands after them.

; Cities: for each level the occupancy and the food the city stores.
0 400 SetCityOccupancy
1 600 SetCityOccupancy
2 800 SetCityOccupancy
3 1100 SetCityOccupancy
4 1500 SetCityOccupancy
0 150 SetCityFoodStorage
1 200 SetCityFoodStorage
2 300 SetCityFoodStorage
3 400 SetCityFoodStorage
4 500 SetCityFoodStorage
3 SetCityPercentChanceSpawningBuildingModifier

; Crowns of a production period, and the bonus for each held town or city of
; the lord's neighbouring regions (never more than the region's farm points).
40 60 80 110 140 SetCityMoneyProduction
5 8 10 12 15 SetCityMoneyProductionBonus
120.0 SetCityBaseMoneyProductionFrequency
; The unhired mercenaries a city draws.
1 2 2 3 4 CitySetMaxUnhiredMercs

CitySetRealTimeVars2TickTime

; Towns: crowns of a production period and the unhired mercenaries they draw.
15 25 35 45 60 SetTownMoneyProduction
120.0 SetTownBaseMoneyProductionFrequency
3 SetTownPercentChanceSpawningBuildingModifier
1 1 2 2 3 TownSetMaxUnhiredMercs

TownSetRealTimeVars2TickTime
