// Script functions that build, show and view maps (buildmap, importmap, showmap,
// setzoomlevel and the rest), and the kingdom map's border and region operators.
//
// Operands are listed in script order and popped last first. A number operand is
// an integer, a fixed-point number or a real (truncated where an integer is
// used). A bad operand raises the interpreter's error (14 wrong type, 6 missing)
// and shows a message box naming the function (caption " Error", or "Error" for
// the view and level functions); the script goes on. A map index outside 0..2,
// or naming no map, does nothing.
#pragma once

#include "core/GSObject.h"

extern const GSOperatorEntry g_MapOperatorFunctions[];
