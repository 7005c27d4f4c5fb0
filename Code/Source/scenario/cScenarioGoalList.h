// The scenario's goals. Only the end-of-game popup is here so far: it shows
// the scenario's end text of the end type (2 won, 3 lost, 5 unexpected).
#pragma once

#include <cstdint>

// No end texts exist yet: nothing is shown and the answer is true.
bool ShowEndGamePopup(const char16_t* pScenarioName, int32_t iEndType);
