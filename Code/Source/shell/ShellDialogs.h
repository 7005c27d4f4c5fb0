// The dialog operations the game shell uses, by dialog name, over the dialog
// manager g_pDlgSys. Without a dialog manager or an item of the name each
// answers false and does nothing.
#pragma once

// The item of the name exists and is open.
bool IsDialogOpen(const char16_t* pName);
// Opens the dialog and makes it the current dialog; the full-screen dialog
// is updated when it covers the whole screen.
bool OpenGameDialog(const char16_t* pName);
// Closes the dialog when it is open; when it was the current dialog the top
// dialog becomes current, and when it had the keyboard focus the full-screen
// dialog is updated.
bool CloseGameDialog(const char16_t* pName);
// An item has the keyboard focus.
bool HasKeyboardFocus();
// The current dialog has the modal flag.
bool IsCurrentDialogModal();
