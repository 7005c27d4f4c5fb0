; The mercenaries offered at the towns and cities: what kind appears, of which
; grade, with which troops or siege engines, and what each costs to hire.

; Troop tables, one per grade (0 Common, 1 Regular, 2 Veteran, 3 Elite):
; cumulative percentage, unit type ("" for the house's national troop),
; companies in all, men per company, grade. Every table ends at 100.
30 "Peasants" 1 20 0 AddTroopTableEntry
70 "Footmen" 1 15 0 AddTroopTableEntry
100 "Crossbowmen" 1 12 0 AddTroopTableEntry

25 "Footmen" 2 15 1 AddTroopTableEntry
55 "Crossbowmen" 2 12 1 AddTroopTableEntry
80 "Light Cavalry" 1 10 1 AddTroopTableEntry
100 "" 1 12 1 AddTroopTableEntry

30 "Warriors" 2 15 2 AddTroopTableEntry
60 "Light Cavalry" 2 10 2 AddTroopTableEntry
100 "" 2 12 2 AddTroopTableEntry

40 "" 3 12 3 AddTroopTableEntry
70 "Genoese Crossbowmen" 3 12 3 AddTroopTableEntry
100 "Swiss Pikemen" 3 15 3 AddTroopTableEntry

; Siege tables by grade: cumulative percentage, the engineer's own engines and
; their count, two further siege companies ("" 0 for none), grade.
50 "BATTERING_RAM_UNIT" 1 "" 0 "" 0 0 AddSiegeTableEntry
100 "CATAPULT_UNIT" 1 "" 0 "" 0 0 AddSiegeTableEntry

40 "CATAPULT_UNIT" 2 "" 0 "" 0 1 AddSiegeTableEntry
80 "BALLISTA_UNIT" 2 "" 0 "" 0 1 AddSiegeTableEntry
100 "BATTERING_RAM_UNIT" 1 "CATAPULT_UNIT" 1 "" 0 1 AddSiegeTableEntry

50 "TREBUCHET_UNIT" 1 "CATAPULT_UNIT" 1 "" 0 2 AddSiegeTableEntry
100 "CATAPULT_UNIT" 2 "BATTERING_RAM_UNIT" 1 "" 0 2 AddSiegeTableEntry

60 "TREBUCHET_UNIT" 2 "CATAPULT_UNIT" 2 "" 0 3 AddSiegeTableEntry
100 "TREBUCHET_UNIT" 2 "BALLISTA_UNIT" 1 "BATTERING_RAM_UNIT" 1 3 AddSiegeTableEntry

; The weights by which a new agent's and retainer's sub-type is drawn
; (a scenario may set its own with MERC_AGENT_VALUES and MERC_RETAINER_VALUES).
; Agents: Spy, Saboteur, Assassin, Fair Maiden, Minstrels, Destitute Monks,
; Traveling Troupe, Thieves, Corrupt Cardinal, Disillusioned Peasantry.
20 10 5 10 10 10 10 10 5 10 SetMercenaryAgentPercentages
; Retainers: Merchant, Alewife, Sword Master, Artists, Holy Scholars, Mason, Mediator.
20 20 15 15 10 10 10 SetMercenaryRetainerPercentages

; Hire costs of the agents and the retainers.
400 SetHireSpyCost
800 SetHireSaboteurCost
4000 SetHireAssassinCost
1000 SetHireFairMaidenCost
1000 SetHireMinstrelsCost
1000 SetHireDestituteMonksCost
1000 SetHireTravelingTroupeCost
500 SetHireThievesCost
3000 SetHireCorruptCardinalCost
800 SetHireDisillusionedPeasantryCost
1000 SetHireMerchantCost
500 SetHireAlewifeCost
2000 SetHireSwordMasterCost
500 SetHireArtistsCost
3000 SetHireHolyScholarsCost
1000 SetHireMasonCost
500 SetHireMediatorCost
1000 SetHireBrigandCost
500 SetHireScoutCost
1000 SetHireBattlefieldFriarCost
1000 SetHireMilitiaBandCost

; The captains' and engineers' prices.
1.25 SetMercCaptainCostMultiplier
100.0 SetMercCaptainCost
100.0 SetMercSiegeWeaponCostMultiplier
100.0 SetMercSiegeWeaponLevelModifier

; Placement: every 30 s each house's towns and cities are topped up; a house
; whose mercenaries fill at most 25 % of its places gets 3 new ones, at most
; 50 % 2, at most 75 % 1, and otherwise the default of 1.
30.0 SetTimeToCreateNewMercenary
1 SetDefaultNumMercToPlace
75 1 SetLevel1NumMercToPlace
50 2 SetLevel2NumMercToPlace
25 3 SetLevel3NumMercToPlace
; The kinds (troop, siege, agent, retainer) and grades that appear.
0.45 SetMercData_TroopTypePercent
0.25 SetMercData_SiegeTypePercent
0.15 SetMercData_AgentTypePercent
0.15 SetMercData_RetainerTypePercent
0.2 SetMercData_CommonLevelPercent
0.5 SetMercData_RegularLevelPercent
0.25 SetMercData_VeteranLevelPercent
0.05 SetMercData_EliteLevelPercent

; What thieves take: base amount, at most, modifier and divider.
1000 SetThieve_BaseAmount
5000 SetThieve_MaxAmount
1000 SetThieve_AmountModifier
500 SetThieve_AmountDivider

; The ransom of captured knights: the time a house has to choose or answer,
; and the time before the ransomed knights go home (seconds).
60.0 SetTimeAlottedForRansom
10.0 SetTimeBeforeSendingRansomedKnightsHome
