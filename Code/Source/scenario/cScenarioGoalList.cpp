/*
 * Keeps win and lose goals in two vectors and turns them into one verdict per house.
 * CheckHouseGoals judges the win list, then the lose list, through JudgeRange, which walks the run
 * of goals that FindHouseGoals returns. Both rely on sorted lists, so SortGoals must follow any
 * AddGoal that breaks the order. The current-list pointer and the two globals are shared by all
 * lists.
 */
#include "scenario/cScenarioGoalList.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"

double g_dGameEndTime = -1.0;
uint8_t g_uEditingWinConditions = 1;

namespace
{
// The smallest goal record: its type ID.
constexpr size_t kMinRecordBytes = 4;

cScenarioGoalList s_ScenarioGoalList;
// Not owned: a list set here must stay alive for as long as it is the current one.
cScenarioGoalList* s_pCurrentGoalList = &s_ScenarioGoalList;

void SaveList(cByteWriter& out, const std::vector<std::unique_ptr<cMissionGoal>>& list)
{
    out.WriteS32(int32_t(list.size()));
    for (const auto& goal : list)
    {
        out.WriteS32(goal->GetTypeID());
        goal->Save(out);
    }
}

bool LoadList(cByteReader& in, int32_t saveVersion, bool win, std::vector<std::unique_ptr<cMissionGoal>>& list)
{
    int32_t count = 0;
    // Each record takes at least 4 bytes, so 40 bytes left allow a count of at most 10. This
    // bounds the reserve below before any record is read.
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / kMinRecordBytes)
    {
        LogPrintf(kMessagesLog, u"a", u"cScenarioGoalList::Load - bad %hs goal count %d\n", win ? "win" : "lose", count);
        return false;
    }
    list.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t type = -1;
        if (!in.ReadS32(type))
            return false;
        std::unique_ptr<cMissionGoal> goal(CreateMissionGoal(type, win));
        if (!goal)
        {
            LogPrintf(kMessagesLog, u"a", u"cScenarioGoalList::Load - unknown goal type %d\n", type);
            return false;
        }
        if (!goal->Load(in, saveVersion))
        {
            LogPrintf(kMessagesLog, u"a", u"cScenarioGoalList::Load - short record of goal type %d\n", type);
            return false;
        }
        list.push_back(std::move(goal));
    }
    return true;
}
}

cScenarioGoalList& GetScenarioGoalList() { return *s_pCurrentGoalList; }
void SetScenarioGoalList(cScenarioGoalList* p) { s_pCurrentGoalList = p ? p : &s_ScenarioGoalList; }

// Stops at the first goal of another house, so a second, separate run of the same house would be
// missed. Without goals both indices end at the list size, an empty range.
void cScenarioGoalList::FindHouseGoals(int32_t house, int32_t& first, int32_t& end, bool win) const
{
    const tGoals& list = List(win);
    const int32_t n = int32_t(list.size());
    first = 0;
    while (first < n && list[size_t(first)]->m_iHouse != house)
        ++first;
    end = first;
    while (end < n && list[size_t(end)]->m_iHouse == house)
        ++end;
}

// With groups -1, 2, 2, 5 the ungrouped goal can win alone. Otherwise both goals of 2 must hold,
// which is settled on reaching 5, and 5 itself is settled by the final return. A group split by
// other goals would be judged as separate groups.
bool cScenarioGoalList::JudgeRange(int32_t house, bool win) const
{
    int32_t first = 0, end = 0;
    FindHouseGoals(house, first, end, win);
    const tGoals& list = List(win);
    int32_t group = -1;
    bool allMet = true;
    for (int32_t i = first; i < end; ++i)
    {
        const cMissionGoal& goal = *list[size_t(i)];
        if (goal.m_iGroup == -1)
        {
            if (goal.IsMet(house, win))
                return true;
            allMet = false;
            continue;
        }
        if (goal.m_iGroup != group)
        {
            if (group != -1 && allMet)
                return true;
            group = goal.m_iGroup;
            allMet = true;
        }
        allMet = allMet && goal.IsMet(house, win);
    }
    // A group of -1 means no grouped goal was seen; allMet alone would be true for an empty range.
    return group != -1 && allMet;
}

void cScenarioGoalList::CheckHouseGoals(int32_t house, bool& won, bool& lost) const
{
    won = JudgeRange(house, true);
    // A house that meets goals in both lists has won, and its lose list is not judged.
    lost = !won && JudgeRange(house, false);
}

cScenarioGoalList::eGoalState cScenarioGoalList::CheckHouseGoals(const cPlayer& house) const
{
    bool won = false, lost = false;
    CheckHouseGoals(house.GetPlayerId(), won, lost);
    return won ? GOALS_WON : lost ? GOALS_LOST : GOALS_OPEN;
}

bool cScenarioGoalList::IsVassalGoalTarget(int32_t house, int32_t vassalID, bool win) const
{
    int32_t first = 0, end = 0;
    FindHouseGoals(house, first, end, win);
    for (int32_t i = first; i < end; ++i)
        if (List(win)[size_t(i)]->IsVassalTarget(vassalID))
            return true;
    return false;
}

void cScenarioGoalList::AddGoal(std::unique_ptr<cMissionGoal> goal, bool win)
{
    if (goal)
        List(win).push_back(std::move(goal));
}

std::unique_ptr<cMissionGoal> cScenarioGoalList::RemoveGoal(int32_t index, bool win)
{
    tGoals& list = List(win);
    if (index < 0 || size_t(index) >= list.size())
        return nullptr;
    // Moved out first, since erase destroys whatever the element still owns.
    std::unique_ptr<cMissionGoal> goal = std::move(list[size_t(index)]);
    list.erase(list.begin() + index);
    return goal;
}

void cScenarioGoalList::SortGoals()
{
    const auto byHouseThenGroup = [](const std::unique_ptr<cMissionGoal>& a, const std::unique_ptr<cMissionGoal>& b) {
        return a->m_iHouse != b->m_iHouse ? a->m_iHouse < b->m_iHouse : a->m_iGroup < b->m_iGroup;
    };
    std::sort(m_WinGoals.begin(), m_WinGoals.end(), byHouseThenGroup);
    std::sort(m_LoseGoals.begin(), m_LoseGoals.end(), byHouseThenGroup);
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
    // These are globals, so clearing any list resets them, even one that is not current.
    g_dGameEndTime = -1.0;
    g_uEditingWinConditions = 1;
}

void cScenarioGoalList::Save(cByteWriter& out) const
{
    SaveList(out, m_WinGoals);
    SaveList(out, m_LoseGoals);
}

bool cScenarioGoalList::Load(cByteReader& in, int32_t saveVersion)
{
    // Read into locals, so that a failure in the lose list cannot leave new win goals beside old
    // lose goals.
    tGoals win, lose;
    if (!LoadList(in, saveVersion, true, win) || !LoadList(in, saveVersion, false, lose))
        return false;
    m_WinGoals = std::move(win);
    m_LoseGoals = std::move(lose);
    return true;
}
