// Frame benchmark on the gl back end: one frame of 200 rigid models, 2,000
// sprites of 12 x 12 pixels from 20 textures and the mouse cursor, drawn two
// ways in the same run:
//   - the engine's way: the models queued in a render list and drawn by the
//     Granny system, the sprites through the sprite quad batch (per texture,
//     AddQuad for its sprites and one flush), the cursor drawn by the cursor
//     object in both of its passes;
//   - a bare loop on the device: the models' own vertex and index buffers,
//     states set once, per model SetTransform and one DrawIndexedPrimitive;
//     the sprites and the cursor from one vertex buffer rewritten each frame,
//     per texture SetTexture and one DrawIndexedPrimitive.
// Prints both frame times and their ratio (engine over bare loop). The bare
// loop goes through the d3d layer's device, not GL itself: only the platform
// layer includes GL headers. LP_NUM_THREADS=0 makes Mesa rasterise on the
// calling thread, which steadies the figures on a loaded machine.
//
//   Xvfb :99 & DISPLAY=:99 bench_frame
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../Tools/GltfModelBuilder.h"
#include "GlBench.h"
#include "render/BaseMouseCursor.h"
#include "render/cBillboardSprite.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
constexpr int kModels = 200;
constexpr int kSprites = 2000;
constexpr int kTextures = 20;
constexpr int kSide = 12;  // sprite size in pixels
constexpr int kTexels = 32;
constexpr int kCursorSide = 32;

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct World
{
    std::unique_ptr<cGrannySystem> granny;
    std::vector<cModelInstance*> models;
    std::vector<D3DXMATRIX> placements;
    std::vector<cMaterial*> materials;
    std::vector<RECT> dest;  // sprite i uses texture i % kTextures
    std::unique_ptr<BaseMouseCursor> cursor;
    bool ok = false;
};

// The models in a grid before the camera, the sprites in rows over the
// screen, the cursor at the middle. Null with the benchmark skipped.
World* StartOrSkip(benchmark::State& state)
{
    static World s_World;
    static bool s_bStarted = false;
    if (!s_bStarted)
    {
        s_bStarted = true;
        // The models and the cursor picture live in an installation folder of their own.
        const std::filesystem::path install = std::filesystem::temp_directory_path() / "bench_frame_install";
        WriteFile(install / "Graphics" / "DummyModel.GR2", gltf_build::MakeDummyModel().Glb());
        gltf_build::Builder picture;
        picture.AddTexture("cursor", std::vector<uint32_t>(kCursorSide * kCursorSide, 0xFFFFFFFF), kCursorSide,
                           kCursorSide);
        WriteFile(install / "Graphics" / "Interface" / "Cursors" / "cursors.gr2", picture.Glb());
        cFileSystem::SetInstallFolder(install.string());
        if (StartGlGraphics("bench_frame", kWidth, kHeight))
        {
            World& w = s_World;
            w.granny = std::make_unique<cGrannySystem>();
            w.ok = w.granny->Init(0.0f, 0.0f, nullptr, 2);
            cModel* model = w.granny->LoadModel(u"Graphics\\DummyModel.GR2");
            for (int i = 0; i < kModels; ++i)
            {
                cModelInstance* instance = w.granny->CreateModelInstance(model);
                const float x = float(i % 20) - 9.5f, z = float(i / 20) * 1.2f;
                instance->SetPosition(x, 0.0f, z);
                D3DXMATRIX m;
                D3DXMatrixTranslation(&m, x, 0.0f, z);
                w.models.push_back(instance);
                w.placements.push_back(m);
            }
            w.materials = MakeBenchSpriteMaterials(kTextures, kTexels);
            w.dest = BenchSpriteRects(kSprites, kSide, kWidth, kHeight);
            w.cursor = std::make_unique<BaseMouseCursor>();
            w.cursor->LoadCursor(BaseMouseCursor::CursorFile(0), 0);
            w.cursor->SetCursor(0);
            w.cursor->mouseX = kWidth / 2;
            w.cursor->mouseY = kHeight / 2;
        }
    }
    if (!s_World.ok)
    {
        state.SkipWithError("no gl device");
        return nullptr;
    }
    return &s_World;
}

IDirect3DDevice8* Device() { return gGraphics.GetDirectXInfo()->TheD3DDevice(); }

void BeginFrame(IDirect3DDevice8* device)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000040, 1.0f, 0);
    device->BeginScene();
    D3DXMATRIX view, proj;
    D3DXVECTOR3 eye(0.0f, 8.0f, -12.0f), at(0.0f, 0.0f, 6.0f), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, float(kWidth) / kHeight, 1.0f, 100.0f);
    g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
    g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
}

void EndFrame(IDirect3DDevice8* device)
{
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void BM_EngineFrame(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    IDirect3DDevice8* device = Device();
    cBillboardSprite sprite;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (auto _ : state)
    {
        BeginFrame(device);
        for (cModelInstance* model : w->models)
            w->granny->QueueForRender(model, 0);
        w->cursor->Draw(true);
        w->granny->RenderFrame(0.0f, 0.0f, identity);
        // As the frame's dialog pass does before dialogs draw their sprites.
        g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        for (int t = 0; t < kTextures; ++t)
        {
            sprite.UseMaterial(w->materials[size_t(t)]);
            for (int i = t; i < kSprites; i += kTextures)
                sprite.AddQuad(&w->dest[size_t(i)], nullptr, 0xFFFFFF, 255);
            FlushQuads(&sprite);
        }
        w->cursor->Draw(false);
        EndFrame(device);
    }
    state.counters["models"] = kModels;
    state.counters["sprites"] = kSprites;
}

void BM_BareLoopFrame(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    IDirect3DDevice8* device = Device();
    const cModel* model = w->models[0]->m_pModel;
    if (!model || model->m_Meshes.empty() || !model->m_Meshes[0]->m_pVertexBuffer)
    {
        state.SkipWithError("the model has no rigid mesh");
        return;
    }
    const cMesh& mesh = *model->m_Meshes[0];
    IDirect3DVertexBuffer8* modelVertices = mesh.m_pVertexBuffer->GetBuffer();
    const UINT modelVertexCount = 24, modelTriangles = 12;  // the dummy cube
    IDirect3DBaseTexture8* modelTexture =
        model->m_pMaterial && model->m_pMaterial->GetTexture(0) ? model->m_pMaterial->GetTexture(0)->GetD3DTexture()
                                                                : nullptr;
    constexpr int kQuads = kSprites + 1;  // the sprites and the cursor
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    if (FAILED(device->CreateVertexBuffer(kQuads * 4 * sizeof(cScreenVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                          kScreenVertexFVF, D3DPOOL_DEFAULT, &vb)) ||
        FAILED(device->CreateIndexBuffer(kQuads * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, &ib)))
    {
        state.SkipWithError("no buffers");
        return;
    }
    FillQuadIndices(ib, kQuads);
    BYTE* data = nullptr;
    const float lo = 0.5f / kTexels, hi = (kTexels - 0.5f) / kTexels;
    const int perTexture = kSprites / kTextures;
    IDirect3DBaseTexture8* cursorTexture = w->cursor->currentSprite && w->cursor->currentSprite->GetMaterial()
                                               ? w->cursor->currentSprite->GetMaterial()->GetTexture(0)->GetD3DTexture()
                                               : nullptr;
    for (auto _ : state)
    {
        BeginFrame(device);
        // The models.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTexture(0, modelTexture);
        device->SetVertexShader(cModelDrawState::kModelFVF);
        device->SetStreamSource(0, modelVertices, cModelDrawState::kVertexBytes);
        device->SetIndices(mesh.m_pIndexBuffer, 0);
        for (const D3DXMATRIX& m : w->placements)
        {
            device->SetTransform(D3DTS_WORLD, &m);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, modelVertexCount, 0, modelTriangles);
        }
        // The sprites, then the cursor.
        vb->Lock(0, 0, &data, D3DLOCK_DISCARD);
        cScreenVertex* v = reinterpret_cast<cScreenVertex*>(data);
        const auto quad = [&v](float l, float tp, float rt, float b, float u0, float u1) {
            v[0] = {l, tp, 0, 1, 0xFFFFFFFF, u0, u0};
            v[1] = {rt, tp, 0, 1, 0xFFFFFFFF, u1, u0};
            v[2] = {rt, b, 0, 1, 0xFFFFFFFF, u1, u1};
            v[3] = {l, b, 0, 1, 0xFFFFFFFF, u0, u1};
            v += 4;
        };
        for (int t = 0; t < kTextures; ++t)
            for (int i = t; i < kSprites; i += kTextures)
            {
                const RECT& r = w->dest[size_t(i)];
                quad(float(r.left), float(r.top), float(r.right), float(r.bottom), lo, hi);
            }
        const float cx = float(w->cursor->mouseX - BaseMouseCursor::kHotSpotX),
                    cy = float(w->cursor->mouseY - BaseMouseCursor::kHotSpotY);
        quad(cx, cy, cx + kCursorSide, cy + kCursorSide, 0.0f, 1.0f);
        vb->Unlock();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        SetBareSpriteStates(device);
        device->SetStreamSource(0, vb, sizeof(cScreenVertex));
        for (int t = 0; t <= kTextures; ++t)
        {
            const bool cursor = t == kTextures;
            device->SetTexture(0, cursor ? cursorTexture : w->materials[size_t(t)]->GetTexture(0)->GetD3DTexture());
            device->SetIndices(ib, UINT(t * perTexture * 4));
            const UINT quads = cursor ? 1 : UINT(perTexture);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, quads * 4, 0, quads * 2);
        }
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        EndFrame(device);
    }
    ResetCacheAfterBareLoop(device);
    vb->Release();
    ib->Release();
    state.counters["models"] = kModels;
    state.counters["sprites"] = kSprites;
}

// Each in five runs; the fastest run of each counts, which a loaded machine
// disturbs least.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_BareLoopFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GlRatioReporter reporter("BM_EngineFrame", "BM_BareLoopFrame", "engine");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
