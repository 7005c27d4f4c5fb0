// The script debugger's controls on its window: where each list, edit field,
// caption and button lies in the 958 x 712 client area, how they are drawn
// (the window's device context of the win layer, in the system colours; list
// lines in the stock fixed-pitch font, captions and buttons in the dialog
// font) and how mouse and keyboard input on them becomes the window's control
// messages (ScriptDebugger.h): a click selects a list line or presses a
// button, a double click on a line opens it, typing goes to the focused edit
// field (the command line, or the look-up key with TAB), and the Escape key
// cancels.
#pragma once

#include "platform/win/WinApi.h"

constexpr int kDebuggerWidth = 958, kDebuggerHeight = 712;

// Draws every control from the debugger's lists into the window.
void PaintScriptDebugger(HWND window);
// Takes the mouse and keyboard messages of the controls; false for others.
bool ScriptDebuggerInput(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// The edit fields start empty with the command line focused (each opening).
void ResetScriptDebuggerEdits();
// The centre of a control in client pixels (tests aim their clicks with it).
POINT ScriptDebuggerControlCentre(int id);
