// Small operations of the political screen on its dialog items, found by
// name at each use; a missing item is skipped (null, -1, nothing done).
#pragma once

#include <cstdint>

class DlgItem;

DlgItem* PliItem(const char16_t* pName);
// The item named by the pattern with the row number ("PLIHouseButton%d").
DlgItem* PliRowItem(const char16_t* pPattern, int32_t row);
// The data of the selected row of the named list box, -1 none.
int32_t PliSelectedListData(const char16_t* pName);
// Held depressed, or released (depressed without hold: the dialog system
// returns it to normal).
void PliHoldButton(DlgItem* pButton, bool bHold);
// The usual open sequence: the current-dialog marker cleared, the dialog
// opened and made current, the full-screen dialog found again.
void PliOpenDialog(const char16_t* pName);
// Closed when open, the current and full-screen dialog repaired.
void PliCloseDialog(const char16_t* pName);
bool PliIsOpen(const char16_t* pName);
// The local user's player ID, -1 none.
int32_t PliUserID();
