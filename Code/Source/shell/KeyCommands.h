// The keyboard commands of the game: key-down and key-up messages, characters
// and the accelerator commands (WM_COMMAND) that the window procedure hands
// on after the dialogs. A handler that takes a key answers true.
//
// While one of the ten blocking dialogs is open (the scoring screens, the
// end-of-game popup, the disk panel and the options dialogs) neither
// HandleKeyDown nor HandleGameChar takes a key; the accelerators still work.
// While the game is paused only Enter, I and P (in help-message mode Enter
// and L) are looked at.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"

// Accelerator command ids.
enum : int32_t
{
    IDM_NOTHING = 40010,
    IDM_TOGGLE_FULLSCREEN = 40011,
    IDM_BACKQUOTE = 40050,
    IDM_TOGGLE_CONFIG_FLAG = 40052,
    IDM_COMMAND_PROMPT = 40058,
    IDM_HISTORY_FORWARD = 40061,
    IDM_HISTORY_BACK = 40062,
    IDM_PAUSE = 40094,
};

// One of the ten blocking dialogs is open.
bool IsBlockingDialogOpen();

// The scenario script's restrictions refuse the key (virtual-key code).
bool IsKeyRefusedByScript(int32_t iVirtualKey);
bool HandleKeyDown(int32_t iVirtualKey);
bool HandleKeyUp(int32_t iVirtualKey);
bool HandleGameChar(char16_t ch);
// A WM_COMMAND of the accelerator table.
bool HandleAcceleratorCommand(int32_t iCommand);
// The accelerator table: Page Down, Pause, Page Up, Alt + Enter and `.
HACCEL CreateGameAccelerators();
