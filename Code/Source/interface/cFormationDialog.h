// The formation dialog of the battle screen ("Formation_Dlg"): a row of
// formation buttons opened directly above the company button of the strip
// that asked for it, one button per formation of the company's unit type
// that the scenario has not switched off. A button carries the company ID in
// its user value and the formation number as the picture group of its
// second state; a press changes the company's formation.
#pragma once

#include <cstdint>

class DlgButton;
class DlgItem;

// One formation: its button bitmap and the text token of its balloon help.
struct sFormationRecord
{
    const char16_t* m_pBitmap;
    const char16_t* m_pHelpKey;
};

// Indexed by formation number 0 Box .. 9 Column.
constexpr int32_t kFormationTableSize = 10;
extern const sFormationRecord gFormationTable[kFormationTableSize];
// The record of a formation number; a number outside the table gives Box's.
const sFormationRecord& FormationRecord(int32_t iFormation);

// The four formation buttons, copies of the template "Formation_Button" made
// on demand and reused; null until made.
constexpr int32_t kFormationButtons = 4;
extern DlgButton* gFormationButtons[kFormationButtons];

// Makes the missing buttons, resets, unpictures and hides all four, and hides
// the template. Nothing without the template.
void HideFormationButtons();
// Formation f into the button: its number, bitmap and help; shown.
void SetupFormationButton(DlgButton* pButton, int32_t iFormation);
// Opens the dialog above the company button (see the file comment); nothing
// without a current battle, the dialog or an enabled formation.
void OpenFormationDialog(DlgItem* pCompanyButton);

// A formation number outside 0..20 asks for formation 0.
int32_t ClampFormationRequest(int32_t iFormation);

class GSInterpreter;
// The event handler of a company button: closes an open formation dialog,
// else opens it for the button's company.
int32_t SF_open_formation_dialog(GSInterpreter* pInterp);
// The event handler of a formation button: unless the game is paused, the
// button's company takes the button's formation; the dialog closes.
int32_t SF_set_knight_formation(GSInterpreter* pInterp);
