// One victory or defeat condition of one house in a scenario. The kinds, their
// judging and their texts come with the goals themselves; this is the face the
// scenario file reader and writer meet: a goal is made from its SCENARIO_GOAL
// row's type ID, takes the row's later cells one by one, and writes its row
// back.
#pragma once

#include <cstdint>
#include <string>

class cMissionGoal
{
public:
    virtual ~cMissionGoal() = default;
    virtual int32_t GetTypeID() const = 0;
    // Appends the goal's SCENARIO_GOAL row, CR LF included, to the text (nothing
    // for the kinds that are not written).
    virtual void WriteScenarioRecord(std::string& text) const = 0;
    // One cell of the goal's SCENARIO_GOAL row (column 3 onward; 8-bit text).
    virtual void ReadCell(const char* cell, int32_t column) = 0;
};

// The goal of a type ID for the win list (win) or the lose list; null when the
// type makes no goal.
cMissionGoal* CreateMissionGoal(int32_t type, bool win);
