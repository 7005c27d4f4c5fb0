// The game's table of script functions: the tables of every subsystem joined
// into one null-terminated table, and the game's constant table.
#pragma once

#include "core/GSObject.h"

const GSOperatorEntry* GetGameOperatorTable();
const GSConstantEntry* GetGameConstantTable();
