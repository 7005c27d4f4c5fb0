// The kingdom map of the gl frame benchmarks: the staged map "Vael" loaded as
// the game loads it, with its scene, terrain patches and tile render blocks,
// the kingdom map current, an 800 x 600 view and a game camera over the
// middle of the map; and one frame drawn as the game draws it.
#pragma once

#include <cstdio>

#include "../Tests/VaelMap.h"
#include "GlBench.h"
#include "client/cClientGame.h"
#include "maps/cTileRenderMap.h"
#include "render/cCamera.h"
#include "render/gfx_Scene.h"
#include "terrain/ter_TerrainPatchGrid.h"

struct KingdomBenchMap
{
    map_screen::VaelMap vael;
    Scene scene;
    cClientFullGame client;
};

// One frame as the game draws it: the graphics object clears, begins the
// scene, has the scene draw the current map (terrain and water, then the
// map's objects), draws the open dialogs when asked and shows the frame. The
// sun is set on the device first.
inline void DrawKingdomBenchFrame(bool bDialogs = false)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    const D3DLIGHT8 light = BenchDirectionalLight({1.0f, 0.96f, 0.86f, 1.0f}, {0.45f, -0.7f, 0.55f});
    g_pRenderStateManager->SetLight(0, &light);
    g_pRenderStateManager->LightEnable(0, TRUE);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(80, 80, 80));
    gGraphics.render(bDialogs, false);
}

// The camera of a game view over the middle of the map (renderer space is
// map y, height, map x), with the scene's own projection.
inline void PlaceKingdomBenchCamera(KingdomBenchMap& w)
{
    const cKingdomMap& map = *w.vael.map;
    float at[3];
    map.GetTileWorldPosition(map.GetWidthInTiles() / 2, map.GetHeightInTiles() / 2, at);
    cCamera* camera = w.scene.GetCamera();
    camera->SetPosition(at[1] - 60.0f, 60.0f, at[0] - 12.0f);
    camera->SetTarget(at[1], 0.0f, at[0]);
    w.scene.InvalidateView();
}

// The install folder set and the graphics started in a width x height window
// (before the map's objects are made).
inline bool StartKingdomBenchGraphics(const char* pName, const std::string& installFolder, int width, int height)
{
    cFileSystem::SetInstallFolder(installFolder);
    return StartGlGraphics(pName, width, height);
}

// The map loaded from the install folder and shown once; false (with a line
// on stderr) when a step fails.
inline bool StartKingdomBenchMap(KingdomBenchMap& w, const char* pName, const std::string& installFolder, int width,
                                 int height)
{
    if (const char* failure = w.vael.LoadMap())
    {
        std::fprintf(stderr, "%s: %s (install folder %s)\n", pName, failure, installFolder.c_str());
        return false;
    }
    cKingdomMap& map = *w.vael.map;
    if (!w.scene.initialize(true, &gGraphics))
        return false;
    gGraphics.setCurrentScene(&w.scene);
    g_pClientGame = &w.client;
    if (!map.GetTerrainPatchGrid().Build(&w.scene, 8, &map, nullptr))
        return false;
    cTileRenderMap& blocks = gGame.GetMapList().GetTileRenderMap();
    blocks.SetMap(&map);
    if (!blocks.Init(64))
        return false;
    blocks.Reset(8);
    gGame.GetMapList().SetCurrentMap(KINGDOM);
    map.SetViewRect(0, 0, width, height);
    PlaceKingdomBenchCamera(w);
    DrawKingdomBenchFrame();  // the visible blocks of the view
    return true;
}

// A first argument that is no benchmark flag is the install folder: it is
// taken into folder and off the arguments.
inline void TakeInstallFolderArgument(int& argc, char** argv, std::string& folder)
{
    if (argc > 1 && argv[1][0] != '-')
    {
        folder = argv[1];
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
}
