// The renderer's script functions for lights and the camera. They work on the
// current scene (GetCurrentBaseScene) and do nothing without one.
#pragma once

#include "core/GSObject.h"

// addlight ... updatelightinfo (null-terminated).
extern const GSOperatorEntry g_LightFunctions[];
// setcamerapos ... setcameraviewangle (null-terminated).
extern const GSOperatorEntry g_CameraFunctions[];
