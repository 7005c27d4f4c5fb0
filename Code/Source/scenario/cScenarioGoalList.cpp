#include "scenario/cScenarioGoalList.h"

bool ShowEndGamePopup(const char16_t*, int32_t)
{
    return true;
}
