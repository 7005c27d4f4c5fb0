// One pass of the main loop after the window messages: the due ticks, one
// deferred dialog call and the frame (or a 5 ms sleep when nothing is drawn).
#pragma once

#include <cstdint>

#include "shell/GameFrame.h"

// Frames drawn since start.
int32_t GetFrameCounter();
// The floating-point unit at 53-bit precision (at start-up, the first game
// start and after each frame's ticks).
void SetDoublePrecision();
