// The script functions of the local user: its player, its selection, the
// selected armies' orders, the view cycling and the answers of the mercenary
// questions.
#pragma once

#include "core/GSInterpreter.h"

extern const GSOperatorEntry g_UserScriptFunctions[];
