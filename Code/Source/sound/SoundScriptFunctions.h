// The sound functions of the script language: the start-up sample counts,
// streams, effects, the battle event and combat layer settings, and the
// kingdom map's maximum volumes.
#pragma once

#include "core/GSInterpreter.h"

extern const GSOperatorEntry g_SoundScriptFunctions[];
