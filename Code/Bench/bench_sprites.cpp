// Sprite benchmark on the gl back end: a frame of 10,000 sprites of 12 x 12
// pixels from 20 textures, drawn two ways in the same run:
//   - through the sprite quad batch: per texture, AddQuad for its 500 sprites
//     and one FlushQuads (material, states through the render-state cache,
//     the vertex ring);
//   - by a bare loop on the device: one vertex buffer rewritten each frame
//     with every quad, states set once, then per texture SetTexture and one
//     DrawIndexedPrimitive.
// Prints both frame times and their ratio (sprites over bare loop). The bare
// loop goes through the d3d layer's device, not GL itself: only the platform
// layer includes GL headers. LP_NUM_THREADS=0 makes Mesa rasterise on the
// calling thread, which steadies the figures on a loaded machine.
//
//   Xvfb :99 & DISPLAY=:99 bench_sprites
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FastestReporter.h"
#include "GlBench.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
constexpr int kSprites = 10000;
constexpr int kTextures = 20;
constexpr int kSide = 12;  // sprite size in pixels
constexpr int kTexels = 32;

struct Scene
{
    std::vector<cMaterial*> materials;
    std::vector<RECT> dest;  // sprite i uses texture i % kTextures
};

Scene& Sprites()
{
    static Scene s_Scene;
    if (!s_Scene.materials.empty())
        return s_Scene;
    cMaterialManager* manager = gGraphics.GetMaterialManager();
    for (int t = 0; t < kTextures; ++t)
    {
        cMaterial* material = manager->CreateMaterial(kTexels, kTexels, 1, nullptr, nullptr, false);
        cTexture* texture = material->GetTexture(0);
        texture->Lock(false);
        for (int y = 0; y < kTexels; ++y)
            for (int x = 0; x < kTexels; ++x)
                texture->SetPixel(x, y, 0xC0000000u | uint32_t(t * 12) << 16 | uint32_t(x * 8) << 8 | uint32_t(y * 8));
        texture->Unlock();
        s_Scene.materials.push_back(material);
    }
    const int columns = (kWidth - kSide) / 5;
    for (int i = 0; i < kSprites; ++i)
    {
        const int x = (i % columns) * 5, y = (i / columns) * 5 % (kHeight - kSide);
        s_Scene.dest.push_back({x, y, x + kSide, y + kSide});
    }
    return s_Scene;
}

// The gl device, or null with the benchmark skipped.
IDirect3DDevice8* StartOrSkip(benchmark::State& state)
{
    if (!StartGlGraphics("bench_sprites", kWidth, kHeight))
    {
        state.SkipWithError("no gl device");
        return nullptr;
    }
    return gGraphics.GetDirectXInfo()->TheD3DDevice();
}

void BeginFrame(IDirect3DDevice8* device)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    device->BeginScene();
    // As the frame's dialog pass does before dialogs draw their sprites.
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void EndFrame(IDirect3DDevice8* device)
{
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void BM_SpriteBatchFrame(benchmark::State& state)
{
    IDirect3DDevice8* device = StartOrSkip(state);
    if (!device)
        return;
    Scene& scene = Sprites();
    cBillboardSprite sprite;
    for (auto _ : state)
    {
        BeginFrame(device);
        for (int t = 0; t < kTextures; ++t)
        {
            sprite.UseMaterial(scene.materials[size_t(t)]);
            for (int i = t; i < kSprites; i += kTextures)
                sprite.AddQuad(&scene.dest[size_t(i)], nullptr, 0xFFFFFF, 255);
            FlushQuads(&sprite);
        }
        EndFrame(device);
    }
    state.counters["sprites"] = kSprites;
}

void BM_BareLoopFrame(benchmark::State& state)
{
    IDirect3DDevice8* device = StartOrSkip(state);
    if (!device)
        return;
    Scene& scene = Sprites();
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    if (FAILED(device->CreateVertexBuffer(kSprites * 4 * sizeof(cScreenVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                          kScreenVertexFVF, D3DPOOL_DEFAULT, &vb)) ||
        FAILED(device->CreateIndexBuffer(kSprites / kTextures * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY,
                                         D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib)))
    {
        state.SkipWithError("no buffers");
        return;
    }
    BYTE* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    for (int q = 0; q < kSprites / kTextures; ++q)
    {
        const uint16_t f = uint16_t(4 * q);
        const uint16_t indices[6] = {f, uint16_t(f + 3), uint16_t(f + 1), uint16_t(f + 1), uint16_t(f + 3),
                                     uint16_t(f + 2)};
        std::memcpy(data + q * sizeof indices, indices, sizeof indices);
    }
    ib->Unlock();
    // Texture coordinates of the whole 32 x 32 surface, half a texel in.
    const float lo = 0.5f / kTexels, hi = (kTexels - 0.5f) / kTexels;
    const int perTexture = kSprites / kTextures;
    for (auto _ : state)
    {
        BeginFrame(device);
        vb->Lock(0, 0, &data, D3DLOCK_DISCARD);
        cScreenVertex* v = reinterpret_cast<cScreenVertex*>(data);
        for (int t = 0; t < kTextures; ++t)
            for (int i = t; i < kSprites; i += kTextures, v += 4)
            {
                const RECT& r = scene.dest[size_t(i)];
                const float l = float(r.left), tp = float(r.top), rt = float(r.right), b = float(r.bottom);
                v[0] = {l, tp, 0, 1, 0xFFFFFFFF, lo, lo};
                v[1] = {rt, tp, 0, 1, 0xFFFFFFFF, hi, lo};
                v[2] = {rt, b, 0, 1, 0xFFFFFFFF, hi, hi};
                v[3] = {l, b, 0, 1, 0xFFFFFFFF, lo, hi};
            }
        vb->Unlock();
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetVertexShader(kScreenVertexFVF);
        device->SetIndices(ib, 0);
        device->SetStreamSource(0, vb, sizeof(cScreenVertex));
        for (int t = 0; t < kTextures; ++t)
        {
            device->SetTexture(0, scene.materials[size_t(t)]->GetTexture(0)->GetD3DTexture());
            device->SetIndices(ib, UINT(t * perTexture * 4));
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(perTexture * 4), 0, UINT(perTexture * 2));
        }
        EndFrame(device);
    }
    // The cache must not believe states the loop set behind its back: it
    // starts afresh on the device.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    *g_pRenderStateManager = cRenderStateManager();
    g_pRenderStateManager->SetDevice(device);
    vb->Release();
    ib->Release();
    state.counters["sprites"] = kSprites;
}

// Each in five runs; the fastest run of each counts, which a loaded machine
// disturbs least.
BENCHMARK(BM_SpriteBatchFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_BareLoopFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithFastestReport(argc, argv, [](const FastestRunReporter& r) {
        const double sprites = r.Fastest("BM_SpriteBatchFrame"), bare = r.Fastest("BM_BareLoopFrame");
        if (sprites > 0 && bare > 0)
            std::printf("frame: sprite batch %.3f ms, bare loop %.3f ms, ratio %.3f\n", sprites, bare, sprites / bare);
    });
}
