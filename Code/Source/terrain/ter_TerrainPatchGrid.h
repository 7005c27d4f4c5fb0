// The terrain patch grid. Only what the lost-device recovery calls is here so
// far; the patches come with the terrain.
#pragma once

#include "platform/d3d/D3DTypes.h"

class cTerrainPatchGrid
{
public:
    // (Re)creates the index buffers all patches share; with force also when
    // they exist.
    static HRESULT CreateSharedIndexBuffers(bool bForce);
};
