#include "scenario/cScenarioGoalList.h"

bool ShowEndGamePopup(const char16_t*, int32_t)
{
    return true;
}

namespace
{
cScenarioGoalList s_ScenarioGoalList;
cScenarioGoalList* s_pCurrentGoalList = &s_ScenarioGoalList;
}

cScenarioGoalList& GetScenarioGoalList() { return *s_pCurrentGoalList; }
void SetScenarioGoalList(cScenarioGoalList* p) { s_pCurrentGoalList = p ? p : &s_ScenarioGoalList; }
