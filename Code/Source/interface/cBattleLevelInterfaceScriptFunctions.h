// The script functions of the battle screen (cBattleLevelInterface.h).
#pragma once

#include <cstdint>

#include "core/GSInterpreter.h"

extern const GSOperatorEntry g_BattleInterfaceFunctions[];

// Whether the player may surrender (or withdraw): the battle screen is open
// (else its question box closes), the question can be queued, a combat is
// current and its battle is not decided; a house taking part surrenders, any
// other withdraws.
bool CanLeaveBattle(int32_t iPlayer, bool bSurrender);
