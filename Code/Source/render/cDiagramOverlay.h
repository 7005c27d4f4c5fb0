// Diagram overlays: lines and boxes drawn over an overview map. Only what
// the lost-device recovery calls is here so far.
#pragma once

// Before a device reset: releases the buffers of every live overlay, which
// builds them again at its next draw.
void ReleaseDiagramOverlayBuffers();
