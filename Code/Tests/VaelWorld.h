// The bundled kingdom map "Vael" loaded for a screen test (see VaelMap.h).
// The destructor takes it all down again, so the next test starts from
// nothing.
#pragma once

#include <gtest/gtest.h>

#include "MapScreen.h"
#include "VaelMap.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace map_screen
{
class VaelWorld : public VaelMap
{
public:
    // Call with ASSERT_NO_FATAL_FAILURE; map is the kingdom map afterwards.
    void Load()
    {
        const char* failure = LoadMap();
        ASSERT_EQ(failure, nullptr) << failure;
    }
};

// One frame of the kingdom map as the setup sees it: the ground of the
// visible patches, then the map's objects and its armies and ships.
inline void DrawKingdomFrame(IDirect3DDevice8* dev, Scene& scene, cKingdomMap& map, cGrannySystem& granny,
                             const FrameSetup& f, int width, int height, gl_screen::Image* frame)
{
    uint32_t errors = 0;
    D3DXMATRIX view;
    BeginFrame(dev, scene, f, &errors, &view);
    cTerrainPatchGrid& grid = map.GetTerrainPatchGrid();
    grid.UpdateVisibleSet();
    grid.RenderPatches(grid.GetTrianglesPerPatch());
    map.GetClientObjectList(0)->DrawAll();
    map.GetMovingObjectList()->DrawAll();
    granny.RenderFrame(0.0f, 0.0f, view);
    EndFrame(dev, errors, width, height, frame);
}
}  // namespace map_screen
