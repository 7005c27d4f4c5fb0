// Frame benchmark: a frame of N lit triangles drawn in batches of 100 through
// the render-state cache on the gl back end (Mesa's software renderer when
// LIBGL_ALWAYS_SOFTWARE=1). Every batch sets the full state it needs, as the
// game's drawing code does, so most state calls are answered by the cache.
// Reports frames per second and, per frame, the state calls made and the ones
// the cache skipped.
//
//   Xvfb :99 & DISPLAY=:99 LIBGL_ALWAYS_SOFTWARE=1 bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "GlBench.h"
#include "platform/d3d/D3DXMath.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
// The frame loop steps by this, so a count that is not a multiple gets a shorter last batch.
constexpr int kBatch = 100;  // triangles per draw

// Position then normal, the order that D3DFVF_XYZ | D3DFVF_NORMAL describes. The draw passes
// sizeof(LitVertex) as its stride, so a change to the fields needs a matching change to that
// vertex format.
struct LitVertex
{
    float x, y, z, nx, ny, nz;
};

bool StartGraphics() { return StartGlGraphics("bench_render", kWidth, kHeight); }

// A grid of small triangles facing the viewer, in front of the camera.
std::vector<LitVertex> MakeTriangles(int count)
{
    std::vector<LitVertex> v;
    v.reserve(size_t(count) * 3);
    // One more than the whole part of the root, so side * side is above count and each triangle
    // has a cell of its own. For 1000 the root is 31.6, side is 32 and step 0.125; triangle 999
    // lands in column 7, row 31.
    const int side = 1 + static_cast<int>(std::sqrt(double(count)));
    const float step = 4.0f / float(side);
    for (int i = 0; i < count; ++i)
    {
        const float x = -2.0f + step * float(i % side), y = -1.5f + step * float(i / side);
        // Top left, top right, bottom left, with the normal towards negative z, where the eye
        // stands.
        v.push_back({x, y + step, 0, 0, 0, -1});
        v.push_back({x + step, y + step, 0, 0, 0, -1});
        v.push_back({x, y, 0, 0, 0, -1});
    }
    return v;
}

void BM_LitTriangleFrame(benchmark::State& state)
{
    if (!StartGraphics())
    {
        state.SkipWithError("no gl device");
        // SkipWithError only marks the run as failed, so the function has to leave by itself
        // before it touches the device.
        return;
    }
    const int triangles = static_cast<int>(state.range(0));
    const std::vector<LitVertex> vertices = MakeTriangles(triangles);
    IDirect3DDevice8* device = gGraphics.GetDirectXInfo()->TheD3DDevice();
    cRenderStateManager& cache = *g_pRenderStateManager;

    D3DXMATRIX view, proj;
    // The grid lies at z = 0, five units from the eye. With 60 degrees of vertical view that shows
    // about 2.9 units up and down, and the grid reaches from -1.5 to 2.5, so no triangle falls
    // outside the picture.
    D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, float(kWidth) / float(kHeight), 1.0f, 100.0f);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 0.8f, 1.0f};
    light.Direction = {0.3f, -0.4f, 0.85f};
    D3DMATERIAL8 material{};
    material.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};

    uint64_t calls = 0;
    // Counts the calls wrapped in it and drops their result. RestoreDefaults and the direct device
    // calls are not wrapped, so they stay out of the figure. A frame makes 2 calls plus 15 a
    // batch: 152 for 1000 triangles.
    auto set = [&calls](HRESULT) { ++calls; };
    // The cache outlives one run of this function, so only the difference from here belongs to
    // this run.
    const uint64_t skippedBefore = cache.GetSkippedCount();
    uint64_t frames = 0;
    for (auto _ : state)
    {
        cache.RestoreDefaults(false);
        cache.ClearChangedFlags();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000040, 1.0f, 0);
        device->BeginScene();
        set(cache.SetTransform(D3DTS_VIEW, &view));
        set(cache.SetTransform(D3DTS_PROJECTION, &proj));
        for (int first = 0; first < triangles; first += kBatch)
        {
            const int count = std::min(kBatch, triangles - first);
            D3DXMATRIX world;
            // The depth steps through 0, 0.01, 0.02 and 0.03, so neighbouring batches never share
            // a world matrix, while the other states set below repeat the same values.
            D3DXMatrixTranslation(&world, 0, 0, float((first / kBatch) % 4) * 0.01f);
            set(cache.SetTransform(D3DTS_WORLD, &world));
            set(cache.SetLight(0, &light));
            set(cache.LightEnable(0, TRUE));
            set(cache.SetMaterial(&material));
            set(cache.SetRenderState(D3DRS_LIGHTING, TRUE));
            set(cache.SetRenderState(D3DRS_AMBIENT, 0xFF282828));
            set(cache.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
            set(cache.SetRenderState(D3DRS_ZENABLE, TRUE));
            set(cache.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
            set(cache.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2));
            set(cache.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE));
            set(cache.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2));
            set(cache.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE));
            set(cache.SetTexture(0, nullptr));
            set(cache.SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL));
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count), &vertices[size_t(first) * 3], sizeof(LitVertex));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        ++frames;
    }
    const double skipped = double(cache.GetSkippedCount() - skippedBefore);
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    // The guard against zero frames keeps the division valid if the loop never ran.
    state.counters["state_calls/frame"] = double(calls) / double(frames ? frames : 1);
    state.counters["skipped/frame"] = skipped / double(frames ? frames : 1);
    state.counters["skipped_%"] = calls ? 100.0 * skipped / double(calls) : 0.0;
}
// Wall-clock time is used, so the fps rate also covers time spent waiting or in other threads.
BENCHMARK(BM_LitTriangleFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
