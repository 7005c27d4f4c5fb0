// The mission goals of the loaded scenario: a win list and a lose list, each
// kept sorted by house and then goal group (both ascending) whenever goals
// are added in bulk, so that the goals of one house, and within it of one
// group, lie together with the ungrouped goals (-1) first. The list owns its
// goals. Once per server tick the house list judges every house still in the
// game with CheckHouseGoals. The game uses one list (GetScenarioGoalList).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioTextDB.h"  // ShowEndGamePopup

class cByteReader;
class cByteWriter;
class cPlayer;

// The recorded end time of the game in seconds, -1.0 while it runs (the
// end-of-game popup sets it; the time goals' status reads it).
extern double g_dGameEndTime;
// 1 while the scenario editor edits, and adds to, the win list; 0 the lose list.
extern uint8_t g_uEditingWinConditions;

class cScenarioGoalList
{
public:
    enum eGoalState : int32_t
    {
        GOALS_OPEN = 0,
        GOALS_WON = 1,
        GOALS_LOST = 2,
    };
    cScenarioGoalList() = default;
    virtual ~cScenarioGoalList() = default;
    cScenarioGoalList(const cScenarioGoalList&) = delete;
    cScenarioGoalList& operator=(const cScenarioGoalList&) = delete;

    // Judges the house: won when one of its ungrouped win goals is met or every
    // goal of one of its win groups is; otherwise lost when the same holds of
    // its lose goals (tested with the lose check). Both false for a house with
    // no goal that holds.
    void CheckHouseGoals(int32_t house, bool& won, bool& lost) const;
    virtual eGoalState CheckHouseGoals(const cPlayer& house) const;
    // The index range [first, end) of the house's goals in the sorted win list
    // (win) or lose list; first = end when it has none.
    void FindHouseGoals(int32_t house, int32_t& first, int32_t& end, bool win) const;
    // One goal of the house in that list names the vassal.
    bool IsVassalGoalTarget(int32_t house, int32_t vassalID, bool win) const;

    // Takes the goal into the end of the win list (win) or the lose list.
    void AddGoal(std::unique_ptr<cMissionGoal> goal, bool win);
    // Takes the goal at the index out of the list (the others keep their
    // order) and hands it back; null for an index outside the list.
    std::unique_ptr<cMissionGoal> RemoveGoal(int32_t index, bool win);
    // Sorts both lists by house, then group (goals equal in both keep no
    // defined order).
    void SortGoals();
    int32_t GetGoalCount(bool win) const { return int32_t(List(win).size()); }
    // The goal at the index, null outside the list.
    cMissionGoal* GetGoal(int32_t index, bool win) const
    {
        const auto& list = List(win);
        return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
    }

    // Appends the SCENARIO_GOAL rows of both lists (win list first).
    void WriteScenarioRecords(std::string& text) const;
    // Deletes every goal, the end time -1.0, the editor on the win list.
    void Clear();

    // "GameMissionGoals": the number of win goals and each one's type ID and
    // record, then the same for the lose goals.
    void Save(cByteWriter& out) const;
    // Makes each goal of its type for its list and lets it read its record;
    // house and group are read at save version 19 or later. A bad count, a
    // type ID that names no kind or a short record fails the load with a line
    // in the main log, and the lists stay as they were. The loaded lists are
    // not sorted again.
    bool Load(cByteReader& in, int32_t saveVersion);

protected:
    using tGoals = std::vector<std::unique_ptr<cMissionGoal>>;
    const tGoals& List(bool win) const { return win ? m_WinGoals : m_LoseGoals; }
    tGoals& List(bool win) { return win ? m_WinGoals : m_LoseGoals; }
    // The walk over one house's range of one list: true when an ungrouped goal
    // or a whole group holds.
    bool JudgeRange(int32_t house, bool win) const;

    tGoals m_WinGoals;
    tGoals m_LoseGoals;
};

// The current list; never null. Set replaces it (null: the game's own).
cScenarioGoalList& GetScenarioGoalList();
void SetScenarioGoalList(cScenarioGoalList* p);
