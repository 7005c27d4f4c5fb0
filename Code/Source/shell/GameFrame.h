// The game shell's frame routine and the main-loop pass the renderer's
// lost-device wait runs between its sleeps.
#pragma once

#include <cstdint>

#include "platform/d3d/D3DTypes.h"

// The frame of one main-loop pass: nothing (0) while the device test fails;
// otherwise the render-state cache puts back the states nobody set in the
// previous frame, and the full frame (or the dialogs only) is drawn.
HRESULT RenderGameFrame(bool bShowMouse, bool bDialogsOnly);
class cGame;

// Dispatches the pending window messages (sleeping ms milliseconds before
// each one when ms is not 0), accelerators first; true once the queue is
// empty, false when the quit flag is set or WM_QUIT arrived (which sets it).
bool PumpMessages(cGame* pGame, uint32_t ms);
// One pass of the main loop: ticks and one frame.
HRESULT Render3DEnvironment();
// Ends a main-loop pass that drew a frame no sooner than one refresh of the
// display after the pass began (the frame timer's frame start), when the
// device's Present cannot wait for the display itself; otherwise returns at once.
void PaceFrame();
