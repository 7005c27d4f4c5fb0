; The knights' morale, strength and ransom tuning, the drift of unassigned
; knights; then the values given in seconds become ticks.
33.0 SetMoraleValueToGoHome
33.0 SetMoraleValueForMercenaryToDisband
5 SetMinMenForMercenaryToDisband
5 SetFoodSupplyRange
-5.0 SetForcedMarchMoraleMultiplier
1.0 SetForagingMoralePenalty
4.0 SetOutOfSupplyForagingMoralePenalty
5.0 SetOverwhelmThreshold
100.0 SetOverwhelmMoraleModifier
10.0 SetOverwhelmBaseMoraleClaseModifier
500 1000 1500 2000 SetRansomCost
500 SetAdditionalRansomCostForSpecialVassal
60.0 KnightSetUnassignedDriftTime
5 KnightUnassignedDriftMen
KnightSetRealTimeVars2TickTime
