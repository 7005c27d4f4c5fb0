; The end of a combat on the kingdom map: the chance that each surviving man
; of the losing side is lost as his company flees or retreats (and the rise
; when the winner gives no quarter), the share of the fallen men's worth the
; winner takes as loot, and the winner's morale bonus per defeated company.
0.5 SetProbabilityOfAttritionDueToFlight
0.25 SetProbabilityOfAttritionDueToRetreat
0.25 SetIncreaseInAttritionDueToNoQuarter
0.25 SetPostBattleLootingLossFactor
5.0 SetMoraleBonusForWinningArmyPerCompanyDefeated
