// The scenario editor's unit type list: every unit type of the table, in the
// order its name table keeps them, shown by its name with its ID as the row's
// value.
#pragma once

class DlgListbox;
class cUnitTypeDatabase;

// The name of the editor's list box of mercenary sub-types.
inline constexpr const char16_t* kMercSubTypeListbox = u"SEI_MercSubTypeListbox";

// Appends one row per unit type to the list.
void FillUnitTypeListbox(DlgListbox& list, const cUnitTypeDatabase& types);
