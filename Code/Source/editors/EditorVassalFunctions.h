// The scenario editor's vassal pages: the script functions
// that fill the list boxes, place vassals in regions, kingdoms, houses and the
// scenario vassal pool, and edit the scratch vassal field by field.
//
// The script functions pop their operands last pushed first and report a bad
// operand through the interpreter's error code (6 missing, 14 wrong type); a
// function that reports an error changes nothing. The scratch vassal's get
// and set functions report "No scratch vassal" while the vassal system has
// none, and then push or change nothing.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

// The kinds of vassal list the editor shows (cMapEditor::m_iVassalListKind;
// the lists are filled by FillScenarioVassalListbox, shell/cMissionGoalUI.h).
enum : int32_t
{
    EDITOR_VASSALS_REGION = 0,     // region vassals of the selected region
    EDITOR_VASSALS_KINGDOM = 1,    // kingdom vassals of the selected kingdom
    EDITOR_VASSALS_HOUSE = 2,      // house vassals of the selected house
    EDITOR_VASSALS_HOUSE_ALL = 3,  // the selected house's vassals of held homes and its house vassals
    EDITOR_VASSALS_POOL = 4,       // the whole scenario vassal pool
};

// The knight power level modifiers and knight values, by index 0..3; set by
// SetKnightPowerLevelModifier and SetKnightValue, which refuse another index.
extern int32_t g_KnightPowerLevelModifiers[4];
extern int32_t g_KnightValues[4];

// addvassalstoload, the list box fillers, the placement functions, the
// scratch vassal's get and set functions, switchportraitvariant, the two
// knight tuning commands, LoadVassalDB and createvassal.
extern const GSOperatorEntry g_EditorVassalFunctions[];
