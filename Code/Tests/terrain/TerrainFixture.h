// A started scene on the null back end and small maps built in code, with a
// camera given as view and projection matrices.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "maps/cCombatMap.h"
#include "maps/cKingdomMap.h"
#include "render/FrameFixture.h"
#include "terrain/ter_TerrainPatchGrid.h"
#include "terrain/ter_TerrainVisibilityTracker.h"

class TerrainTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartScene();
    }

    void TearDown() override
    {
        m_Maps.clear();
        cTerrainPatchGrid::ReleaseShared();
        FrameTest::TearDown();
    }

    // A w x w map of 3 x 3 world units per tile with elevation height(x, y).
    template <typename Map = cKingdomMap, typename Height>
    Map* MakeMap(int32_t w, Height height)
    {
        auto map = std::make_unique<Map>();
        map->SetTileSize(3.0f, 3.0f);
        EXPECT_TRUE(map->CreateTileMap(w, w));
        for (int32_t y = 0; y < w; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                map->SetTileElevation(x, y, float(height(x, y)));
                map->GetTileMap().GetTile(x, y).usedLayers = 1;
            }
        Map* p = map.get();
        m_Maps.push_back(std::move(map));
        return p;
    }

    template <typename Map = cKingdomMap>
    Map* MakeFlatMap(int32_t w)
    {
        return MakeMap<Map>(w, [](int32_t, int32_t) { return 0; });
    }

    // The camera at eye looking at target (renderer space), 60 degrees wide on
    // a 640 x 480 viewport; the visible set is walked with it.
    void LookAt(cTerrainPatchGrid& grid, D3DXVECTOR3 eye, D3DXVECTOR3 target, D3DXVECTOR3 up = {1, 0, 0})
    {
        // The map's view rectangle stays active, so that the draw does not set
        // the scene's own projection up again.
        if (grid.GetOwnerMap() && !grid.GetOwnerMap()->IsViewportActive())
            grid.GetOwnerMap()->BeginViewport();
        D3DXMatrixLookAtLH(&m_View, &eye, &target, &up);
        D3DXMatrixPerspectiveFovLH(&m_Proj, D3DX_PI / 3, 640.0f / 480.0f, 1.0f, 2000.0f);
        D3DXMatrixIdentity(&m_World);
        m_pScene->worldMatrixStack.LoadMatrix(m_World);
        m_pScene->viewMatrixStack.LoadMatrix(m_View);
        m_pScene->projMatrixStack.LoadMatrix(m_Proj);
        D3DVIEWPORT8 vp{0, 0, 640, 480, 0.0f, 1.0f};
        m_pDev->SetViewport(&vp);
        grid.UpdateVisibleSet();
        // The next draw keeps this visible set.
        m_pScene->m_pTerrainTracker->m_bRefreshNeeded = false;
    }

    // One draw of the grid inside a scene of the device.
    bool DrawFrame(cTerrainPatchGrid& grid)
    {
        m_pDev->BeginScene();
        const bool ok = grid.Draw();
        m_pDev->EndScene();
        return ok;
    }

    // The screen point of a renderer-space point under the current camera.
    void ToScreen(const D3DXVECTOR3& p, int32_t& sx, int32_t& sy) const
    {
        const D3DXMATRIX m = CombinedScreenMatrix(m_World, m_View, m_Proj, 0, 0, 640, 480);
        D3DXVECTOR4 out;
        D3DXVec3Transform(&out, &p, &m);
        sx = int32_t(out.x / out.w);
        sy = int32_t(out.y / out.w);
    }

    // Renderer-space centre of tile (x, y) on its ground.
    static D3DXVECTOR3 TileCentre(const cBaseMap& map, int32_t x, int32_t y)
    {
        const cMapTile& t = map.GetTileMap().GetTile(x, y);
        const float h = (map.GetVertexElevation(x, y) + map.GetVertexElevation(x + 1, y) +
                         map.GetVertexElevation(x, y + 1) + map.GetVertexElevation(x + 1, y + 1)) /
                        4.0f;
        return D3DXVECTOR3(t.y, h, t.x);
    }

    std::vector<std::unique_ptr<cBaseMap>> m_Maps;
    D3DXMATRIX m_View, m_Proj, m_World;
};
