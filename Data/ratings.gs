; The house ratings: how the events of play change the chivalry, christianity
; and honor of the houses. Every value here is the one the game starts with.

; Starting points and level of every rating.
50.0 SetStartingRating
3 SetStartingLevel

; Hiring agents (whole numbers).
-50 SetHireSaboteurHonor
-150 SetHireAssassinHonor
50 SetHireMinstrelsHonor
50 SetHireDestituteMonksChristianity
50 SetHireTravelingTroupeChivalry
-100 SetHireThievesHonor
-25 SetHireDisillusionedPeasantryHonor
-50 SetHireBrigandHonor

; Chivalry.
-10.0 SetChivalry_KnightDeserts
2.0 SetChivalry_WinBattleMultiplier
1.5 SetChivalry_WinFightingHonorablyMultiplier
-2.0 SetChivalry_LoseBattleMultiplier
0.5 SetChivalry_LoseFightingHonorablyMultiplier
50.0 SetChivalry_BecomeKing
2.5 SetChivalry_PayRansomForLesserKnight
5.0 SetChivalry_PayRansomForCommonKnight
12.5 SetChivalry_PayRansomForRegionalKnight
25.0 SetChivalry_PayRansomForKingdomKnight
25.0 SetChivalry_PayRansomForSpecialKnight
-5.0 SetChivalry_FailToRansomLesserKnight
-10.0 SetChivalry_FailToRansomCommonKnight
-25.0 SetChivalry_FailToRansomRegionalKnight
-50.0 SetChivalry_FailToRansomKingdomKnight
-50.0 SetChivalry_FailToRansomSpecialKnight
-50.0 SetChivalry_DeclareNoQuarter
10.0 SetChivalry_ConquerRegion
1.5 SetChivalry_ConquerRegionFightingHonorably
-10.0 SetChivalry_HireMercenaryWhenVassalAvailable
750.0 SetChivalry_CastleSiegeValue
; A city under siege weighs by its level (no city of the content has one yet).
0.0 0.0 0.0 0.0 0.0 SetChivalry_CitySiegeValues

; Honor.
-10.0 SetHonor_MercenaryDeserts
10.0 SetHonor_BattleAllysEnemy
-5 SetHonor_ExecuteLesserKnight
-10 SetHonor_ExecuteCommonKnight
-25 SetHonor_ExecuteRegionalKnight
-50 SetHonor_ExecuteKingdomKnight
-50 SetHonor_ExecuteSpecialKnight
2.5 SetHonor_OfferLesserKnightForRansom
5.0 SetHonor_OfferCommonKnightForRansom
12.5 SetHonor_OfferRegionalKnightForRansom
25.0 SetHonor_OfferKingdomKnightForRansom
25.0 SetHonor_OfferSpecialKnightForRansom
100.0 SetHonor_FightHonorablyThroughEntireWar
20.0 SetHonor_MakePeace
-100.0 SetHonor_BreakAlliance
25.0 SetHonor_MakeAlliance
-25.0 SetHonor_DeclareWar
-50.0 SetHonor_DeclareWarOnAlly
15.0 SetHonor_GrantHonorableWithdrawl
2.0 SetHonor_HireMercenary
-100.0 SetHonor_RazeCity
-50.0 SetHonor_RazeTown

; Christianity.
2.0 SetChristianity_PillagingChurchLandMultiplier
2.0 SetChristianity_PillagingOwnLandMultiplier
25.0 SetChristianity_BattleOnCathedralParcel
10.0 SetChristianity_BattleInCathedralRegion
10.0 SetChristianity_BattleOnChurchParcel
-25.0 SetChristianity_AttackWithoutChurchBlessing
2.0 SetChristianity_PointsPerCathedralParcel
1.0 SetChristianity_PointsPerChurchParcel
10.0 SetChristianity_WinDefendingChurch
-0.1 SetChristianity_PenaltyPerTilePillaged
25.0 SetChristianity_ConquerRegionUnderCrusade
-100.0 SetChristianity_RazeCathedral
-50.0 SetChristianity_RazeChurch
-50.0 SetChristianity_RazeManorHouse
-25.0 SetChristianity_RazeFarm
