// The help text table: the name of a dialog item to the text token of its
// help, for the balloon help under the mouse and for help messages. A row's
// text may instead be a redirect marker ("K_M_A", "HELP_INFO_4", ...): the
// item's name is then keyed anew by what the player has selected (an army, a
// vassal of a type, a parcel of a kind, a company's unit type), so that one
// button carries help that fits the selection; a redirect whose new key has
// no row keeps the text it had.
//
// The rows are those of the scenario text table (key and text, keys of at
// most 255 characters compared without case, 47 buckets). The game loads no
// rows into it, so every item answers no help text and every help message is
// refused.
#pragma once

#include <cstdint>
#include <string>

#include "scenario/cScenarioTextDB.h"

class cVassal;

// What the redirects read of the selection.
struct sHelpSelection
{
    bool bArmy = false;                // an army is selected
    const cVassal* pVassal = nullptr;  // the selected vassal, null none
    int32_t iParcelKind = -1;          // kind 0..9 of the selected parcel, -1 none
    int32_t iShowType = 0;             // what the panels show (0 vassals, 1 troops, 2, 3 companies)
    int32_t iItemValue = 0;            // the item's user-data word
    const char* pCompanyUnitType = nullptr;  // the unit type of the item's battle company
};

class cHelpTextDB : public cScenarioTextDB
{
public:
    // The help text of the item in the current language, or null: its row's
    // token after the redirects, resolved by the dialog system.
    const char16_t* GetHelpText(const char16_t* pItemName) const;
    // The token the row of the item leads to with that selection, or empty
    // when the item has no row.
    std::u16string ResolveToken(const char16_t* pItemName, const sHelpSelection& selection) const;
    // False while "Gen_OK_Dlg" is open or the item has no help text; otherwise
    // a message box with the text is queued and the answer is true.
    bool ShowHelpMessage(const char16_t* pItemName) const;
};

// The program's table, empty from start to end.
extern cHelpTextDB gHelpTextDB;

// The selection of the resource-level interface as the redirects read it,
// with the item's user-data word.
sHelpSelection CurrentHelpSelection(const char16_t* pItemName);
