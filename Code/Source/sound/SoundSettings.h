// The sound settings the game scripts make: the sample counts asked for at
// start-up and the kingdom map's maximum volumes (the combat layers' and the
// battle event layer's settings are theirs: sound/cCombatLayers.h,
// sound/cBattleEventSounds.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Program-wide, set by the scripts before the sound start-up.
extern int32_t g_iSound2DSampleCount;     // 32
extern int32_t g_iSound3DSampleCount;     // 4
// Kingdom-map maximum volumes, in percent.
extern float g_fRLMaxVolumeMoving;          // 50
extern float g_fRLMaxVolumeForcedMarching;  // 50
extern float g_fRLMaxVolumeInCombat;        // 50
extern float g_fRLMaxVolumeParcel;          // 70
