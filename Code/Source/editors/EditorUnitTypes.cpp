/*
 * Walks the unit type table by name and hands each type to AddItem.
 */
#include "editors/EditorUnitTypes.h"

#include "battle/cUnitTypeDatabase.h"
#include "dialog/DlgListbox.h"

void FillUnitTypeListbox(DlgListbox& list, const cUnitTypeDatabase& types)
{
    types.ForEachInNameOrder([&](const cUnitType& t) { list.AddItem(t.m_WideName.c_str(), t.m_iID, true); });
}
