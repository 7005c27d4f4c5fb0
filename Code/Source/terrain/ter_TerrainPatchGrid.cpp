#include "terrain/ter_TerrainPatchGrid.h"

HRESULT cTerrainPatchGrid::CreateSharedIndexBuffers(bool)
{
    // No patches exist yet, so there are no shared index buffers.
    return 0;
}
