// The scenario's goals. Only the end-of-game popup is here so far: it shows
// the scenario's end text of the end type (2 won, 3 lost, 5 unexpected).
#pragma once

#include <cstdint>

// No end texts exist yet: nothing is shown and the answer is true.
bool ShowEndGamePopup(const char16_t* pScenarioName, int32_t iEndType);

class cPlayer;

// The mission goals of the loaded scenario, judged for one house at a time.
// The goals themselves come with the scenario files; until then no house has
// won or lost. The game uses one list (GetScenarioGoalList).
class cScenarioGoalList
{
public:
    enum eGoalState : int32_t
    {
        GOALS_OPEN = 0,
        GOALS_WON = 1,
        GOALS_LOST = 2,
    };
    virtual ~cScenarioGoalList() = default;
    virtual eGoalState CheckHouseGoals(const cPlayer& /*house*/) const { return GOALS_OPEN; }
};

// The current list; never null. Set replaces it (null: the game's own).
cScenarioGoalList& GetScenarioGoalList();
void SetScenarioGoalList(cScenarioGoalList* p);
