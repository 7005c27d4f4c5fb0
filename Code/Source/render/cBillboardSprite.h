// Billboard sprites: textured quads in screen pixels, drawn in batches from
// shared quad buffers. Only what the lost-device recovery calls is here so
// far; the sprites come with it later.
#pragma once

// Before a device reset: releases the shared quad buffers (the next draw
// creates them again).
void ReleaseQuadBuffers();
