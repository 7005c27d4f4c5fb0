// One pass of the main loop after the window messages: the due ticks, one
// deferred dialog call and the frame (or a 5 ms sleep when nothing is drawn).
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"
#include "shell/GameFrame.h"

class BaseScene;

// Frames drawn since start.
int32_t GetFrameCounter();
// The floating-point unit at 53-bit precision (at start-up, the first game
// start and after each frame's ticks).
void SetDoublePrecision();

// The mouse messages of the map view that the dialogs leave to the game:
// a move stores the position, hands it to the cursor and lets the scene pick
// the tile under it (true when the position changed); the wheel sets the
// scene's zoom input while a map is shown (true).
bool HandleMapMouseMessage(UINT uMessage, WPARAM wParam, LPARAM lParam);
// The scene's camera is still turning to its goal (or there is no camera).
bool IsCameraTurning();
// The current map's selection drag is under way.
bool IsCurrentMapDragged();
// Clears the scene's turn, scroll and zoom flags.
void ClearCameraControls(BaseScene& scene);
// Loads the mouse cursor set into the scene's cursor and shows cursor 0.
void LoadGameCursors();
