; The politics tuning: how houses think of each other and a few house rules.
; Run from "start.gs".

; House rules: common vassals at court per owned region, one special vassal
; per so many vassals that meet their requirements, and the food period (s).
10 SetNumUnassignedVassalsPerRegion
5 SetOneSpecialVassalComingPerXMeetingRequirements
60.0 SetFeedingTime

; The disposition scale: 7 levels of 100 points; a level rises at 100 points
; and falls at 0, and a new level starts at 50. The levels must be set before
; the multipliers and the points per level before the default value.
7 SetPoliticalDispositionNumLevels
100 SetPoliticalDispositionNumPointsPerLevel
50 SetPoliticalDispositionNewLevelStartingPoint
100 SetPoliticalDispositionLevelIncreasePoint
0 SetPoliticalDispositionLevelDecreasePoint
; Every house starts at level 4 with 50 points.
4 50 SetPoliticalDispositionDefaultValue
; One multiplier per level, levels 1 to 7.
1.0 1.0 1.0 1.0 1.0 1.0 1.0 SetPoliticalDispositionPositiveMultipliers
1.0 1.0 1.0 1.0 1.0 1.0 1.0 SetPoliticalDispositionNegativeMultipliers

; Gifts of crowns: at least the threshold gives the bonus.
100 5 AddGiftDispositionBonusLevel
500 12 AddGiftDispositionBonusLevel
0 SetPoliticalDispositionGiftBonus

; Breaking an alliance, as the betrayed house, its allies, the houses at peace
; with it and its enemies see it.
60 SetPoliticalDispositionBreakAllianceWithMePenalty
30 SetPoliticalDispositionBreakAllianceWithAllyPenalty
15 SetPoliticalDispositionBreakAllianceWithPeacePenalty
10 SetPoliticalDispositionBreakAllianceWithEnemyBonus
; War declared on an ally.
80 SetPoliticalDispositionDeclareWarOnAllyMePenalty
40 SetPoliticalDispositionDeclareWarOnAllyAlliesPenalty
20 SetPoliticalDispositionDeclareWarOnAllyPeacePenalty
10 SetPoliticalDispositionDeclareWarOnAllyEnemyBonus
; War declared on a house at peace.
50 SetPoliticalDispositionDeclareWarOnPeaceMePenalty
25 SetPoliticalDispositionDeclareWarOnPeaceAlliesPenalty
10 SetPoliticalDispositionDeclareWarOnPeaceEnemyBonus
; Crusades.
60 SetPoliticalDispositionDeclareCrusadeOnMePenalty
10 SetPoliticalDispositionDeclareCrusadeOnSomeoneBonus
; Invitations to attack a region and requests for help.
10 SetPoliticalDispositionInvitiationFromWeakerHousePenalty
10 SetPoliticalDispositionInvitiationFromStrongerHouseBonus
5 SetPoliticalDispositionHelpRequestFromAllyPenalty
10 SetPoliticalDispositionHelpRequestFromPeacePenalty
; Warnings and requests.
15 SetPoliticalDispositionWarnPenalty
5 SetPoliticalDispositionRequestPenalty
; Honourable withdrawals.
30 SetPoliticalDispositionGrantHonorableWithdrawalToMeBonus
5 SetPoliticalDispositionGrantHonorableWithdrawalToSomeoneBonus
; Alliances and peace treaties made.
40 SetPoliticalDispositionMakeAlliancePartiesInvolvedBonus
5 SetPoliticalDispositionMakeAllianceNonEnemiesBonus
15 SetPoliticalDispositionMakeAllianceAtWarPenalty
30 SetPoliticalDispositionPeaceTreatyPartiesInvolvedBonus
5 SetPoliticalDispositionPeaceTreatyNonEnemiesBonus
; Offers declined or left to lapse.
10 SetPoliticalDispositionDeclinePeaceWithMePenalty
10 SetPoliticalDispositionDeclineAllianceWithMePenalty
; Fighting modes: no quarter and honourable fighting, as the target, its
; allies and the houses not at war with it see them.
30 SetPoliticalDispositionDeclareNoQuarterAtMePenalty
15 SetPoliticalDispositionDeclareNoQuarterAtAllyPenalty
5 SetPoliticalDispositionDeclareNoQuarterAtNonenemyPenalty
20 SetPoliticalDispositionDeclareFightHonorablyAtMeBonus
10 SetPoliticalDispositionDeclareFightHonorablyAtAllyBonus
5 SetPoliticalDispositionDeclareFightHonorablyAtNonenemyBonus
; Longstanding peace and alliance: seconds before the reward, and its points.
600 SetPoliticalDispositionNumSecondsForLongstandingPeace
5 SetPoliticalDispositionBonusForLongstandingPeace
600 SetPoliticalDispositionNumSecondsForLongstandingAlliance
10 SetPoliticalDispositionBonusForLongstandingAlliance

; Legitimate claims on regions.
20 SetLegitimateClaimOccupationPoliticalDispositionPenalty
20 SetLegitimateClaimReturnPoliticalDispositionBonus
0 SetLegitimateClaimReturnHonorBonus
