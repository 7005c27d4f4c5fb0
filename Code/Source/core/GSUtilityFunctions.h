// Small script functions of the game's table: string and file name utilities,
// number helpers, timing logs, the context menu and debugging aids.
#pragma once

#include "core/GSObject.h"

extern const GSOperatorEntry g_UtilityFunctions[];
