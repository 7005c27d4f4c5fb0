// The program's sound tables, battle event sounds and combat layers, their
// loading at start-up and their step in each drawn battle frame.
#pragma once

#include "sound/cBattleEventSounds.h"
#include "sound/cCombatLayers.h"
#include "sound/cSoundTables.h"
#include "sound/cVoiceSoundDB.h"

cSingleEventSoundDatabase& SingleEventSounds();
cCompositeSoundDatabase& CompositeSounds();

// Reads "Audio\SingleEventSoundDB.txt" (one event queue per row),
// "Audio\CompositeSoundDB.txt", "Audio\VoiceSoundDataBase.txt" and
// "Audio\RLVoiceSoundDataBase.txt"; a missing table is an empty one.
void LoadSoundTables();
// Puts every file of both sound tables into the engine's table: an event's
// file only when it exists ("Sound File Not Found %s" on the debugger
// output otherwise). The number of files loaded.
int32_t LoadSoundTableFiles();

// One drawn frame's battle sound: the ambient target from the camera's
// distance, then the ambient step, the misc step, the battle events and the
// walla step, in this order, while a battle is heard. Outside a battle
// nothing runs and no stream is restarted.
void UpdateBattleSounds();
