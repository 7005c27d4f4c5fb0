// The sunlight of the scene: its day cycle drives directional lights and the
// global ambient colour.
#pragma once

#include "platform/d3d/D3DTypes.h"

// The ambient colour the sunlight keeps (A in the top byte, then R, G, B); the
// scene sends it as D3DRS_AMBIENT at every initialisation.
extern D3DCOLOR g_SunlightAmbient;
