// Small script functions of the game's table: ransom settings, string and file
// name utilities, number helpers, timing logs, the context menu and debugging aids.
#pragma once

#include "core/GSObject.h"

extern const GSOperatorEntry g_UtilityFunctions[];

// The ransom settings, in seconds, read by the ransom negotiation.
float GetTimeAlottedForRansom();
float GetTimeBeforeSendingRansomedKnightsHome();
