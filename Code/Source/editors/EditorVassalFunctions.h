// The scenario editor's vassal pages: the editor's selection that vassals are
// placed into, the refill of its vassal list boxes, and the script functions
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

// The kinds of vassal list the editor shows.
enum : int32_t
{
    EDITOR_VASSALS_REGION = 0,     // region vassals of the selected region
    EDITOR_VASSALS_KINGDOM = 1,    // kingdom vassals of the selected kingdom
    EDITOR_VASSALS_HOUSE = 2,      // house vassals of the selected house
    EDITOR_VASSALS_HOUSE_ALL = 3,  // the selected house's vassals of held homes and its house vassals
    EDITOR_VASSALS_POOL = 4,       // the whole scenario vassal pool
};

// What the map editor has selected for placing vassals. The selected house
// is cMapEditor::m_iSelectedHouse.
struct sEditorVassalSelection
{
    int32_t m_iSelectedRegion = -1;   // region ID, -1 none
    int32_t m_iSelectedKingdom = -1;  // kingdom ID, -1 none
    int32_t m_iVassalListKind = EDITOR_VASSALS_REGION;
};
sEditorVassalSelection& GetEditorVassalSelection();

// The map editor's vassal list refresh: empties the list box of that name and
// adds every vassal of the scenario vassal pool that fits the kind, in pool
// order. "Scenario_House_Vassals_Listbox" gets one row "name (T, P)" or, with
// a troop type, "name (T, P, U)" (first letters of the type, power level and
// troop type texts); any other list box five columns (name, type, power
// level, troop type, vassal ID in decimal), sorted again by its sort column.
// Each row's data is the vassal ID. Nothing without such a list box.
void FillScenarioVassalListbox(int32_t kind, const char16_t* pListName);

// The knight power level modifiers and knight values, by index 0..3; set by
// SetKnightPowerLevelModifier and SetKnightValue, which refuse another index.
extern int32_t g_KnightPowerLevelModifiers[4];
extern int32_t g_KnightValues[4];

// addvassalstoload, the list box fillers, the placement functions, the
// scratch vassal's get and set functions, switchportraitvariant, the two
// knight tuning commands, LoadVassalDB and createvassal.
extern const GSOperatorEntry g_EditorVassalFunctions[];
