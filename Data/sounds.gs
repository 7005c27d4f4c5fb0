; The battle's sound: how many battle event sounds a frame may start, how many
; single sounds of a category merge into one composite, and the three combat
; ambience layers: the ambient layer (stream 0) falls from its highest to its
; lowest level as the camera's distance goes from the first distance to the
; second, the walla layer (stream 2) rises with the fighting heard, and the
; misc layer (stream 3) plays one of its sounds now and then, after a pause
; between the two times (seconds), at a level between its two levels.
16 SET_MAX_BATTLE_EVENT_SOUNDS
0 4 SetNumSingleSoundsPerCompositeSound
1 4 SetNumSingleSoundsPerCompositeSound
2 4 SetNumSingleSoundsPerCompositeSound
3 4 SetNumSingleSoundsPerCompositeSound
5 4 SetNumSingleSoundsPerCompositeSound
6 4 SetNumSingleSoundsPerCompositeSound
7 4 SetNumSingleSoundsPerCompositeSound
ClearCombatAmbientLayerSoundNames
"Audio\\Combat\\AmbientBattle1.wav" AddCombatAmbientLayerSoundName
70.0 250.0 SetMinMaxCombatAmbientLayerDistances
50 100 SetMinMaxCombatAmbientLayerLevel
ClearCombatWallaLayerSoundNames
"Audio\\Combat\\Walla1.wav" AddCombatWallaLayerSoundName
50 100 SetMinMaxCombatWallaLayerLevel
0.01 SetCombatWallaLayerPanFactor
ClearCombatMiscLayerSoundNames
"Audio\\Combat\\MiscDrums.wav" AddCombatMiscLayerSoundName
"Audio\\Combat\\MiscHorn.wav" AddCombatMiscLayerSoundName
20.0 30.0 SetCombatMiscLayerPlayTimes
50 100 SetCombatMiscLayerMinMaxLevel
