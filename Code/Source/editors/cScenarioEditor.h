// The scenario editor: the script operators behind its dialogs. They create
// and remove regions, kingdoms and houses, name them, give regions their
// parcels, set single parcels' values, the houses' gold, ratings, culture,
// special abilities and control, the political relations, attitudes and
// friend values, the regions' location variables, the mercenary shares,
// the castle layouts standing on parcels and the scenario's type; a few
// kingdom-map terrain helpers and the player setup's scenario texts.
//
// Messages go through the deferred message box as plain text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GSOperatorEntry;

// The editor's own state beside the map editor's selections.
struct cScenarioEditorState
{
    // 16: no render type.
    int32_t m_iRenderType = 16;
    // 0, 1 or 2 ("N", "D", "U").
    int32_t m_iDestructiveTerrain = 0;
    // The castle layouts offered by "SEICastleListbox" (file names).
    std::vector<std::u16string> m_CastleFiles;
    std::u16string m_CurrentCastleFile;
};

cScenarioEditorState& GetScenarioEditorState();

// The container of the editor's mode (regions, kingdoms or houses) with the
// ID is removed, leaving every record that named it consistent.
void RemoveScenarioContainer(int32_t id);

// The house's gold, ratings and culture from the house page's boxes; false
// (with the message queued) when a value is out of range.
bool SetHouseVariablesFromBoxes();

// Every scenario save and "ValidateScenario": the checks into the log
// "Scenarios\ValidationLogs\<name>_ValidationLog.txt" (each problem appended
// as a line) and the message box that tells whether there were problems.
// Returns the log path (plain name); the problems flag is cleared first.
std::u16string ValidateScenarioToLog(const char16_t* pScenarioName);
// The log path of a scenario name: any folder part of the name is dropped.
std::u16string ValidationLogPath(const char16_t* pScenarioName);

// addcontainertolist .. SetFocusToFileDlg_Edit.
extern const GSOperatorEntry g_ScenarioEditorFunctions[];
