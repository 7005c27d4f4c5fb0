// Terrain benchmark on the gl back end: one frame of a 512 x 512 kingdom map
// (64 x 64 patches) at 800 x 600 seen from a game camera, drawn two ways in the
// same run:
//   - through the patch grid's draw (the vertex buffer cache, the per-patch
//     refill, states through the render-state cache);
//   - by a bare loop on the device: the same vertices of the visible patches
//     written into one dynamic buffer, the same strip indices, states set once,
//     eight strip draws per patch.
// The map's low ground is deep water, the ground just above it shallows: the
// grid's frame is measured with the water passes and once more with the water
// drawing switched off. Prints the frame times, the triangles of a frame and the
// ratio (grid over bare loop); also the cost of a full visibility update (tree walk and screen
// projection) and of composing one block texture of the tile render map.
//
//   Xvfb :99 & DISPLAY=:99 bench_terrain
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "FastestReporter.h"
#include "GlBench.h"
#include <filesystem>
#include <fstream>

#include "maps/cKingdomMap.h"
#include "maps/cTileRenderMap.h"
#include "maps/cTilesetList.h"
#include "platform/d3d/ImageReader.h"
#include "shell/util_Game.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Scene.h"
#include "terrain/ter_TerrainPatchGrid.h"
#include "terrain/ter_TerrainVisibilityTracker.h"

namespace
{
constexpr int kWidth = 800, kHeight = 600;
constexpr int kTiles = 512;

struct World
{
    Scene scene;
    cKingdomMap map;
    bool ok = false;
};

World* TheWorld()
{
    static World* s_pWorld = nullptr;
    if (s_pWorld)
        return s_pWorld->ok ? s_pWorld : nullptr;
    s_pWorld = new World;
    if (!StartGlGraphics("bench_terrain", kWidth, kHeight))
        return nullptr;
    World& w = *s_pWorld;
    gGraphics.setCurrentScene(&w.scene);
    w.map.SetTileSize(3.0f, 3.0f);
    if (!w.map.CreateTileMap(kTiles, kTiles))
        return nullptr;
    for (int y = 0; y < kTiles; ++y)
        for (int x = 0; x < kTiles; ++x)
        {
            const float h = 12.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f) + 4.0f * std::sin(x * 0.3f);
            w.map.SetTileElevation(x, y, h);
            w.map.GetTileMap().GetTile(x, y).usedLayers = h < -8.0f ? 1 << 8 : h < -6.0f ? 1 << 7 : 1;
        }
    cTerrainWater::s_fFixedTime = 0.0f;
    if (!w.map.GetTerrainPatchGrid().Build(&w.scene, 64, &w.map, nullptr))
        return nullptr;
    // The map's view rectangle stays active: the draw keeps the camera below.
    w.map.SetViewRect(0, 0, kWidth, kHeight);
    w.map.BeginViewport();
    // A game camera: 300 units from its target, 45 degrees down.
    const D3DXVECTOR3 target(768.0f, 0.0f, 768.0f), eye(768.0f - 150.0f, 212.0f, 768.0f - 150.0f), up(0, 1, 0);
    D3DXMATRIX world, view, proj;
    D3DXMatrixIdentity(&world);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, float(kWidth) / float(kHeight), 10.0f, 2000.0f);
    w.scene.worldMatrixStack.LoadMatrix(world);
    w.scene.viewMatrixStack.LoadMatrix(view);
    w.scene.projMatrixStack.LoadMatrix(proj);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
    w.map.GetTerrainPatchGrid().UpdateVisibleSet();
    w.scene.m_pTerrainTracker->m_bRefreshNeeded = false;
    w.ok = true;
    return s_pWorld;
}

World* StartOrSkip(benchmark::State& state)
{
    World* w = TheWorld();
    if (!w)
        state.SkipWithError("no gl device or no map");
    return w;
}

IDirect3DDevice8* Device()
{
    return gGraphics.GetDirectXInfo()->TheD3DDevice();
}

void SetLight(IDirect3DDevice8* device)
{
    const D3DLIGHT8 light = BenchDirectionalLight({1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, -0.7f, 0.5f});
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.6f, 0.8f, 0.5f, 1.0f};
    device->SetMaterial(&material);
}

void BeginFrame(IDirect3DDevice8* device)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000040, 1.0f, 0);
    device->BeginScene();
}

void EndFrame(IDirect3DDevice8* device)
{
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void BM_TerrainGridFrame(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    IDirect3DDevice8* device = Device();
    cTerrainPatchGrid& grid = w->map.GetTerrainPatchGrid();
    int64_t triangles = 0;
    for (auto _ : state)
    {
        BeginFrame(device);
        SetLight(device);
        const int64_t before = cTerrainPatchGrid::sm_Stats.triangles;
        grid.Draw();
        triangles = cTerrainPatchGrid::sm_Stats.triangles - before;
        EndFrame(device);
    }
    state.counters["patches"] = grid.GetVisibleCount();
    state.counters["triangles"] = double(triangles);
    state.counters["water draws"] =
        double(grid.GetWater().m_Stats.oceanDraws + grid.GetWater().m_Stats.shallowDraws) / double(state.iterations());
    grid.GetWater().m_Stats = {};
}

void BM_TerrainGridFrameWithoutWater(benchmark::State& state)
{
    cTerrainWater::s_bEnabled = false;
    BM_TerrainGridFrame(state);
    cTerrainWater::s_bEnabled = true;
}

void BM_TerrainBareLoopFrame(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    IDirect3DDevice8* device = Device();
    cTerrainPatchGrid& grid = w->map.GetTerrainPatchGrid();
    const int32_t count = grid.GetVisibleCount();
    IDirect3DVertexBuffer8* vb = nullptr;
    if (count == 0 ||
        FAILED(device->CreateVertexBuffer(UINT(count * kPatchVertices * sizeof(cTerrainVertex)),
                                          D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kTerrainFVF, D3DPOOL_DEFAULT, &vb)))
    {
        state.SkipWithError("no buffers");
        return;
    }
    IDirect3DIndexBuffer8* ib = cTerrainPatchGrid::GetTerrainIndexBuffer();
    for (auto _ : state)
    {
        BeginFrame(device);
        SetLight(device);
        BYTE* data = nullptr;
        vb->Lock(0, 0, &data, D3DLOCK_DISCARD);
        cTerrainVertex* v = reinterpret_cast<cTerrainVertex*>(data);
        for (int32_t i = 0; i < count; ++i, v += kPatchVertices)
            grid.GetVisiblePatch(i)->WriteVertices(v);
        vb->Unlock();
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTexture(0, nullptr);
        device->SetVertexShader(kTerrainFVF);
        device->SetStreamSource(0, vb, sizeof(cTerrainVertex));
        for (int32_t i = 0; i < count; ++i)
        {
            device->SetIndices(ib, UINT(i * kPatchVertices));
            for (UINT s = 0; s < 8; ++s)
                device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, kPatchVertices, s * 18, 16);
        }
        EndFrame(device);
    }
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    *g_pRenderStateManager = cRenderStateManager();
    g_pRenderStateManager->SetDevice(device);
    vb->Release();
    state.counters["patches"] = count;
    state.counters["triangles"] = double(count) * 128.0;
}

void BM_VisibilityUpdate(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    cTerrainPatchGrid& grid = w->map.GetTerrainPatchGrid();
    for (auto _ : state)
        grid.UpdateVisibleSet();
    state.counters["patches"] = grid.GetVisibleCount();
}

// Composes one block of 8 x 8 tiles, each a cell of a two-cell ground atlas,
// into a 256 x 256 slot.
void BM_ComposeBlock(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    const std::filesystem::path install = "/tmp/bench_terrain_install";
    std::filesystem::create_directories(install / "Graphics" / "Terrain");
    std::vector<uint32_t> argb(64 * 32);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = (i % 64) < 32 ? 0xFF20A020u : 0xFF2020C0u;
    std::vector<uint8_t> png;
    platform::d3d::EncodePng(argb, 64, 32, png);
    std::ofstream(install / "Graphics" / "Terrain" / "Ground32.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    cFileSystem::SetInstallFolder(install.string());
    cTilesetList& list = gGame.GetTilesetList();
    const int32_t id = list.Add();
    cTileset& tiles = *list.GetTileset(id);
    tiles.Setup(1, 0, 2, 1);
    tiles.SetTerrainType(u"Graphics\\Terrain\\Ground00.png", 0, 1, 1, 1, u"ground", 1, 3, 0);
    list.LoadAllTextures();
    w->map.SetTilesetId(id);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            w->map.GetTileMap().GetTile(x, y).layerGraphic[0] = uint16_t((x + y) & 1);
    static cTileRenderMap s_Render;
    s_Render.SetMap(&w->map);
    s_Render.Init(4);
    s_Render.Reset(kTiles / 8);
    for (auto _ : state)
        if (!s_Render.ComposeBlock(0, 0))
        {
            state.SkipWithError("the block did not compose");
            break;
        }
    s_Render.Release();
    list.DeleteAll();
}

BENCHMARK(BM_TerrainGridFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_TerrainGridFrameWithoutWater)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_TerrainBareLoopFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_VisibilityUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.2);
BENCHMARK(BM_ComposeBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithFastestReport(argc, argv, [](const FastestRunReporter& r) {
        const double grid = r.Fastest("BM_TerrainGridFrame"), bare = r.Fastest("BM_TerrainBareLoopFrame");
        if (grid > 0 && bare > 0)
            std::printf("frame: patch grid %.3f ms, bare loop %.3f ms, ratio %.3f\n", grid, bare, grid / bare);
        const double dry = r.Fastest("BM_TerrainGridFrameWithoutWater");
        if (grid > 0 && dry > 0)
            std::printf("map frame: water on %.3f ms, water off %.3f ms\n", grid, dry);
        if (dry > 0 && bare > 0)
            std::printf("frame without water: patch grid %.3f ms, bare loop %.3f ms, ratio %.3f\n", dry, bare,
                        dry / bare);
    });
}
