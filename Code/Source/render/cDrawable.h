// Debug drawing. Only what the lost-device recovery calls is here so far.
#pragma once

// Before a device reset: releases the debug line batch's buffers and empties
// it; the next frame creates it again.
void ResetDebugLineBatch();
