// The scenario's goals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioTextDB.h"   // ShowEndGamePopup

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
    // Takes the goal into the win or lose list its win flag names.
    void AddGoal(std::unique_ptr<cMissionGoal> goal, bool win);
    // Appends the SCENARIO_GOAL rows of both lists (win list first).
    void WriteScenarioRecords(std::string& text) const;
    void Clear();

protected:
    std::vector<std::unique_ptr<cMissionGoal>> m_WinGoals;
    std::vector<std::unique_ptr<cMissionGoal>> m_LoseGoals;
};

// The current list; never null. Set replaces it (null: the game's own).
cScenarioGoalList& GetScenarioGoalList();
void SetScenarioGoalList(cScenarioGoalList* p);
