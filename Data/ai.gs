; The tuning of the computer houses: the defaults of their core personalities,
; their politics and the placing of their vassals. Run from "start.gs".

; Core personalities: what a personality file does not set.
1.0 SetDefaultCorePersonalityPoliticalSensitivity
1.0 SetDefaultCorePersonalityGiftSensitivity
1.0 SetDefaultCorePersonalityDefenseSensitivity
1.0 SetDefaultCorePersonalityOffenseSensitivity
1 SetDefaultCorePersonalityMinimumTolerableChivalry
7 SetDefaultCorePersonalityMaximumTolerableChivalry
1 SetDefaultCorePersonalityMinimumTolerableHonor
7 SetDefaultCorePersonalityMaximumTolerableHonor
1 SetDefaultCorePersonalityMinimumTolerableChristianity
7 SetDefaultCorePersonalityMaximumTolerableChristianity
; An act that lifts a rating below the tolerated range, or lowers one above it.
1.5 SetHouseRatingModifierForPositiveAction
1.5 SetHouseRatingModifierForNegativeAction

; Politics: the disposition thresholds of war and alliance.
12 SetDeclareWarHonorDispositionThreshold
1 SetDeclareWarOutOfAnimosityDispositionThreshold
10 SetBreakAllianceHonorDispositionThreshold
2 SetBreakAllianceOutOfAnimosityDispositionThreshold
16 SetRequestRemovalDispositionHonorThreshold
; Peace: the base ratings and what moves them.
4 SetBaseAcceptPeaceRating
5 SetBaseOfferPeaceRating
-1 SetPeaceRatingModifierAtWarWithThirdNobleHouse
-1 SetPeaceRatingModifierDispositionIncreaseDuringWar
-1 SetPeaceRatingModifierOnlyHasOneRegionLeft
-1 SetPeaceRatingModifierOfferingHouseMorePowerful
1 SetPeaceRatingModifierOfferingHouseLessPowerful
; Alliances: the base ratings, the check after a spell of peace and its modifiers.
5 SetBaseAcceptAllianceRating
180 SetSecondsOfPeaceForAllianceCheck
30.0 SetSecondsOfPeaceForAllianceCheckSpread
180 SetPoliticalDispositionRatingSimilarityCheckPeriod
6 SetBaseOfferAllianceRating
-1 SetAllianceRatingModifierAtWarWithThirdNobleHouse
-1 SetAllianceRatingModifierTargetHouseHonorMoreThanFive
1 SetAllianceRatingModifierTargetHouseHonorLessThanThree
1 SetAllianceRatingModifierRegionContiguousWithMine
1 SetAllianceRatingModifierRegionContiguousWithEnemy
-1 SetAllianceRatingModifierOfferingHouseMorePowerful
; How honourably a house fights after its declaration of war.
7 SetDeclareNoQuarterHonorDispositionThreshold
14 SetDeclareNeutralHonorDispositionThreshold
21 SetDeclareFightingHonorablyHonorDispositionThreshold
1.5 SetArmyTaskPriorityMultiplierForScenarioWinGoal
; Ransom: the value of a captive by power level 0..3 and of a special knight,
; and the judgement above which a captive is not offered.
1.0 2.0 3.0 4.0 6.0 SetRansomingVassalStrengthValues
20.0 SetAIExecutionThreshold
; Timers (seconds): a relation holds, the gift after a refused peace, a desperate peace.
300.0 SetAIPoliticalStateDontChangePeriod
45.0 SetAIPoliticalStateDontChangeVariance
10.0 SetAIGiveGiftOnPeaceOfferRejectionDelay
5.0 SetAIGiveGiftOnPeaceOfferRejectionVariance
60.0 SetDesperatePeaceOfferFrequency
60.0 SetDesperatePeaceOfferRandomness

; Vassals: by how many parcels a kind must fall short before it is fixed, and
; for how long (s) it must stay the one most short.
1.7 SetUnderrepresentedParcelCount
60 SetSecondsBeforeFixingUnderrepresentedParcel

; Armies: the troop mixture a task wants, by row: 0 fighting an army or
; joining a combat; 1/2 an estate attack, 3/4 pillaging, 5/6 razing, 7/8
; defending a parcel (the second of each pair when the target has a garrison).
; Weights of light infantry, heavy infantry, missile, light and heavy cavalry.
0 2 3 2 1 2 SetDesiredTroopMixture
1 2 3 3 1 1 SetDesiredTroopMixture
2 2 4 3 0 1 SetDesiredTroopMixture
3 2 1 1 4 2 SetDesiredTroopMixture
4 2 2 1 3 2 SetDesiredTroopMixture
5 3 1 1 3 2 SetDesiredTroopMixture
6 3 2 1 2 2 SetDesiredTroopMixture
7 2 3 3 1 1 SetDesiredTroopMixture
8 1 3 4 1 1 SetDesiredTroopMixture
; How much an army that fills the wanted mixture is preferred over one that does not.
1.0 SetMinTroopMixtureBias
1.5 SetMaxTroopMixtureBias
