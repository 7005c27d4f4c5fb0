// The game shell's frame routine and the main-loop pass the renderer's
// lost-device wait runs between its sleeps.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DTypes.h"

// The frame of one main-loop pass: nothing (0) while the device test fails;
// otherwise the render-state cache puts back the states nobody set in the
// previous frame, and the full frame (or the dialogs only) is drawn.
HRESULT RenderGameFrame(bool bShowMouse, bool bDialogsOnly);
// Dispatches the pending window messages for at most ms milliseconds; false
// when WM_QUIT arrived (the game's quit flag is then set).
bool PumpMessages(uint32_t ms);
// One pass of the main loop: ticks and one frame.
HRESULT Render3DEnvironment();
