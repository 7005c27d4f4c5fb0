// The interface side of mission goals: the scenario editor's goal pages (one
// per editable goal kind, in a win table and a lose table of 20 entries of
// which the first 14 are used), the editing of the goal lists the pages add
// to, the texts of the listed goals, and the two scrolling goal lists: the
// player setup screen's list of the local house's win goals and the in-game
// victory-conditions list of every house's win goals. The lists' items are
// goal indexes into the win list, or -(goal index x 256 + region ID) for the
// region rows that follow an X-of-Y goal.
//
// The editor's fields are dialog items found by name: the sub-kind choice
// "Condition_SubType_Combobox", the named targets "ExtraTextCombobox" and the
// number "Name_Number_Editbox"; a missing item, or one of another kind, is
// skipped. The script operators of the goal pages and lists are in
// g_MissionGoalFunctions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cScrollableList.h"

class cMissionGoal;
class cPlayer;
class cRegion;
class FrontEndList;
struct GSOperatorEntry;

class cMissionGoalUI
{
public:
    // The rows of the sub-kind choice: label and which extra fields they use.
    struct sSubKindRow
    {
        const char16_t* pLabel;
        bool bExtraText;   // "ExtraTextCombobox" enabled
        bool bNumber;      // "Name_Number_Editbox" enabled
    };
    static const sSubKindRow kSubKindRows[4];
    static constexpr int32_t kPageCount = 20;

    // Empties "Condition_SubType_Combobox" and adds the label of each offered
    // sub-kind with the sub-kind as user data; without one the box is disabled
    // and nothing is selected, else it is enabled and the first offered
    // sub-kind is selected (OnSubTypeSelected runs for it).
    virtual void FillSubTypeCombo(int32_t pageIndex) const;
    // Enables "ExtraTextCombobox" and "Name_Number_Editbox" as the sub-kind's
    // row says; with the extra text on, FillExtraCombo fills the choices.
    virtual void OnSubTypeSelected(int32_t subKind) const;
    // Empties "ExtraTextCombobox" and adds the page's named targets; nothing
    // on pages without them.
    virtual void FillExtraCombo() const {}
    virtual const char16_t* GetDisplayName() const = 0;
    // A new goal of the page's kind with house -1, group -1, the editor's win
    // flag, the sub-kind, a copy of the extra text (none for null) and the number.
    virtual std::unique_ptr<cMissionGoal> CreateGoal(int32_t subKind, const char16_t* pExtra, int32_t number) const = 0;
    virtual bool OffersAny() const { return false; }
    virtual bool OffersAll() const { return false; }
    virtual bool OffersAmount() const { return false; }
    virtual bool OffersOne() const { return false; }
    // Whether the page offers sub-kind 0..3.
    bool Offers(int32_t subKind) const;

protected:
    ~cMissionGoalUI() = default;
};

// The win-goal and lose-goal page tables (kPageCount entries, null past 13).
const cMissionGoalUI* const* GetWinGoalPages();
const cMissionGoalUI* const* GetLoseGoalPages();
// The current table: the win table while the editor edits the win list.
const cMissionGoalUI* const* GetCurrentGoalPages();
// The display name of the editor page of a goal kind; null for the kinds
// without one (15, 18, 19).
const char16_t* GetGoalPageName(int32_t typeID);

// ---- editing the goal lists ("the current list" is the win list while the
// editor's win-conditions flag is set, else the lose list)

// "EditingWinConditions": toggles the flag; the new flag.
bool ToggleEditingWinConditions();
// "EditingLoseConditions".
void EditLoseConditions();
// "CreateScenarioGoals" once its fields are read: the page at the index of
// the current table makes the goal, which gets the house, joins the current
// list, and both lists are sorted again. False when no goal is made.
bool CreateScenarioGoal(int32_t pageIndex, int32_t subKind, const char16_t* pExtra, int32_t number, int32_t house);
// "RemoveScenarioGoalFromList": the goal at the row of the current list goes.
bool RemoveScenarioGoal(int32_t row);
// "SEIAssignGroupIDToGoal" and "SEIUpdateGoalGroupID" for a row of the current
// list; nothing (false, -1) for a row outside it.
bool AssignGroupIDToGoal(int32_t row, int32_t group);
int32_t GetGoalGroupID(int32_t row);

// The text of goal i of the current list: keyword values 14 := i and 2 := its
// house, then its name phrase (editor) or briefing phrase expanded into at
// most 260 characters, or its kind's page name (empty for none).
std::u16string GetGoalListText(int32_t index, bool bEditor);
// "AddScenarioGoalToList": the indexes of the listed goals of the current
// list (every goal in the editor, else the local house's).
std::vector<int32_t> GetListedGoals(bool bEditor, int32_t localHouse);
// "SEIFilterGoalsByID": the indexes of the current list's goals of the group.
std::vector<int32_t> FilterGoalsByGroupID(int32_t group);

// The walk callbacks of the editors' region and house lists: one row with
// the region's name and ID, or the house's display name and player ID, as
// user data. Both answer true, so that the walk goes on.
bool AddRegionToListbox(const cRegion& region, FrontEndList& list);
bool AddHouseToListbox(const cPlayer& house, FrontEndList& list);

// The map editor's vassal list: empties the list box and adds every vassal of
// the available pool of the kind: 0 region vassals of the selected region, 1
// kingdom vassals of the selected kingdom, 2 house vassals of the selected
// house, 3 the selected house's vassals with the kingdom and region vassals
// of the homes it owns, 4 all. "Scenario_House_Vassals_Listbox" shows one
// text "name (t, p)" or "name (t, p, u)" (first letters of the type, power
// level and troop type); any other list box five columns (name, type, power
// level, troop type, vassal ID), sorted again. The vassal ID is the user data.
void FillScenarioVassalListbox(int32_t kind, const char16_t* pListName);

// ---- the scrolling lists

// The row item of a region of an X-of-Y goal, and its parts.
constexpr int32_t RegionRowItem(int32_t goal, int32_t region) { return -(goal * 256 + region); }
constexpr bool IsRegionRowItem(int32_t item) { return item < 0; }
constexpr int32_t RegionRowGoal(int32_t item) { return (-item) / 256; }
constexpr int32_t RegionRowRegion(int32_t item) { return (-item) % 256; }

// The player setup screen's win goals of one house (5 rows).
class cPlayerSetupVictoryConditionsGoalList final : public cScrollableList
{
public:
    cPlayerSetupVictoryConditionsGoalList() : cScrollableList(5) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
    // Goal index g of the win list follows another row: the "or" box shows
    // before it when it is ungrouped or its group differs from goal g - 1's.
    static bool ShowsOrBefore(int32_t goalIndex);

    int32_t m_iHouse = -1;
};

// The in-game victory conditions of every house still in the game (10 rows).
class cVictoryConditionsGoalList final : public cScrollableList
{
public:
    cVictoryConditionsGoalList() : cScrollableList(10) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
    // What separates goal g of the win list from the next goal.
    enum eSeparator : int32_t
    {
        SEPARATOR_NONE,      // the last goal, or the next of one group with it
        SEPARATOR_OR,        // the or box
        SEPARATOR_DIVIDER,   // the next goal belongs to another house
    };
    static eSeparator SeparatorAfter(int32_t goalIndex);
    // Every goal, not only those of houses in the game (also while the
    // scoring screen "ScoringScreen_Dlg" is shown).
    bool m_bAllHouses = false;
};

cPlayerSetupVictoryConditionsGoalList& GetPlayerSetupGoalList();
cVictoryConditionsGoalList& GetVictoryConditionsGoalList();

// The script operators of the goal pages, the goal lists and the
// victory-conditions panels.
extern const GSOperatorEntry g_MissionGoalFunctions[];
