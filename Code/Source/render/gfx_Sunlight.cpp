#include "render/gfx_Sunlight.h"

D3DCOLOR g_SunlightAmbient = 0;
