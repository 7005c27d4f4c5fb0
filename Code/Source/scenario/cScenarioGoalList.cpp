#include "scenario/cScenarioGoalList.h"

namespace
{
cScenarioGoalList s_ScenarioGoalList;
cScenarioGoalList* s_pCurrentGoalList = &s_ScenarioGoalList;
}

cScenarioGoalList& GetScenarioGoalList() { return *s_pCurrentGoalList; }
void SetScenarioGoalList(cScenarioGoalList* p) { s_pCurrentGoalList = p ? p : &s_ScenarioGoalList; }

void cScenarioGoalList::AddGoal(std::unique_ptr<cMissionGoal> goal, bool win)
{
    if (goal)
        (win ? m_WinGoals : m_LoseGoals).push_back(std::move(goal));
}

void cScenarioGoalList::WriteScenarioRecords(std::string& text) const
{
    for (const auto* list : {&m_WinGoals, &m_LoseGoals})
        for (const auto& goal : *list)
            goal->WriteScenarioRecord(text);
}

void cScenarioGoalList::Clear()
{
    m_WinGoals.clear();
    m_LoseGoals.clear();
}

// No goal kinds exist yet.
cMissionGoal* CreateMissionGoal(int32_t, bool) { return nullptr; }
