// The program's entry and its main window: WinMain brings the system up in
// its fixed order, keeps a single instance (a lock file in the user folder,
// held for the run), creates the main window, runs the main loop until the
// game's quit flag is set and tears down in order. Start-up failures show an
// error box with their text key and end with exit code 1; a second instance
// brings the first to the front and ends with 0.
#pragma once

#include "platform/win/WinTypes.h"

inline constexpr const char* kInstanceLockName = "instance.lock";

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* pCommandLine, int iShowCommand);
// Dialogs first, then the game object's mouse operations and the keyboard
// commands.
LRESULT MainWndProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);
// Up to 10 rounds of 256 blocks of 1 MB each; true when a round got them all.
bool ProbeVirtualMemory();
void HideSystemCursor();
void ShowSystemCursor();
