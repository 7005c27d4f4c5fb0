; The end of a combat on the kingdom map: the chance that each surviving man
; of the losing side is lost as his company flees or retreats (and the rise
; when the winner gives no quarter), the share of the fallen men's worth the
; winner takes as loot, and the winner's morale bonus per defeated company.
0.5 SetProbabilityOfAttritionDueToFlight
0.25 SetProbabilityOfAttritionDueToRetreat
0.25 SetIncreaseInAttritionDueToNoQuarter
0.25 SetPostBattleLootingLossFactor
5.0 SetMoraleBonusForWinningArmyPerCompanyDefeated
; The fate of a knight by the last state of his own company: the weights of
; killed, captured and escaped for a knight of the winning side, then of the
; losing side, then the state (0 fighting, 9 withdrawn, 10 surrendered, 11 idle: a company
; that never left its place fares as a fighting one).
0 0 100 10 30 60 0 SetKnightCapturePercentage
0 0 100 5 20 75 9 SetKnightCapturePercentage
0 0 100 10 60 30 10 SetKnightCapturePercentage
0 0 100 10 30 60 11 SetKnightCapturePercentage
