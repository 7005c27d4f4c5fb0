// Script functions of the maps: the terrain and overlay tile sets (tileset_...,
// overlay_tileset_...) and the elevation ranges of the map bitmaps.
//
// Operands are listed in script order and popped last first. A number operand is
// an integer, a fixed-point number or a real (truncated); another type raises
// "Invalid Operand Type", a missing operand "Operand Stack Underflow". An id that
// names no tile set reports "No such tileset" and pushes nothing.
#pragma once

#include "core/GSObject.h"

extern const GSOperatorEntry g_MapScriptFunctions[];

class GSInterpreter;
// Pops count number operands as integers; out[0] is the first in script order.
// False after the interpreter's error for a missing or non-numeric operand.
bool PopMapScriptNumbers(GSInterpreter* p, int32_t* out, int32_t count);
