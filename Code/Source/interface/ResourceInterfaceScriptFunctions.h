// The script functions of the kingdom-map screen: its strip of panels, its
// rows, its action bar and its title bar.
#pragma once

#include "core/GSInterpreter.h"

extern const GSOperatorEntry g_ResourceInterfaceFunctions[];
