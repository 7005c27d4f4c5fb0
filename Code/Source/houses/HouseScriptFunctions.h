// The script functions that create, set up and inspect the houses, and the
// operand helpers other script functions share with them.
#pragma once

#include <cstdint>

class cPlayer;
class DlgListbox;
class GSInterpreter;
struct GSOperatorEntry;

// Pops a number and gives the house of that player ID. False after error 6 or
// 14 for a missing or non-number operand, or with the message "No such
// player" when no house has that ID.
bool PopPlayerArgument(GSInterpreter* p, cPlayer*& pHouse);
// The list box of that name, emptied; null when there is none.
DlgListbox* EmptiedListBox(const char16_t* pName);

extern const GSOperatorEntry g_HouseScriptFunctions[];
