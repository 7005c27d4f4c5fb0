// Skinned-model benchmark: 500 instances of a 600-vertex soldier on three
// bones, each playing its walk at its own phase, queued, animated, skinned on
// the CPU and drawn every frame by the Granny system, on the null device and
// on the gl back end. Beside it a plain loop skins the same vertices with the
// same bone matrices into one buffer: the floor for the CPU work.
//
// Reported per frame: the frame's wall time, and "model work": the time in
// sampling, world poses and deforming (the granny layer's work counters) plus
// queueing the render lists, which is what the plain loop is compared with.
//
//   bench_models                        (null device only)
//   Xvfb :99 & DISPLAY=:99 bench_models (null and gl)
#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../Tools/GltfModelBuilder.h"
#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"

namespace {

constexpr int kInstances = 500;
constexpr int kRings = 20, kSegments = 30;  // 600 vertices
constexpr int kSize = 256;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The soldier: a smooth column on Hips, Spine and Head with the walker's walk.
gltf_build::Builder MakeSoldier()
{
    // The walker supplies the nodes, the skin and the walk animation; only its body mesh gives way
    // to the column built below.
    gltf_build::Builder b = gltf_build::MakeWalkerModel();
    gltf_build::Builder::Vertex v{};
    std::vector<gltf_build::Builder::Vertex> vertices;
    std::vector<uint16_t> indices;
    // Joint heights in the bind pose, 0.4 apart. That spacing is the divisor of the blend below,
    // and the same heights go into the inverse bind matrices, so the three must change together.
    const float boneY[3] = {0.0f, 0.4f, 0.8f};
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // Rings run from 0 to 1.05 inclusive, hence kRings - 1, while the angle divides by
            // kSegments: the last column stops short of the first, and the index loop closes the
            // gap.
            const float y = 1.05f * float(r) / float(kRings - 1), a = 6.2831853f * float(s) / float(kSegments);
            v = {};
            v.position[0] = 0.2f * std::cos(a), v.position[1] = y, v.position[2] = 0.15f * std::sin(a);
            v.normal[0] = std::cos(a), v.normal[2] = std::sin(a);
            v.uv[0] = float(s) / kSegments, v.uv[1] = float(r) / kRings;
            const int lower = y < 0.4f ? 0 : y < 0.8f ? 1 : 2;
            // The share of the next joint grows with the height above the lower one, and the two
            // weights add up to 1. At y = 0.5, lower is 1 and into is 0.25, which gives 0.875 to
            // Spine and 0.125 to Head. From 0.8 up, Head takes it all.
            const float into = (y - boneY[lower]) / 0.4f;
            v.joints[0] = uint8_t(lower), v.joints[1] = uint8_t(std::min(lower + 1, 2));
            v.weights[0] = lower == 2 ? 1.0f : 1.0f - 0.5f * into;
            v.weights[1] = lower == 2 ? 0.0f : 0.5f * into;
            vertices.push_back(v);
        }
    for (int r = 0; r + 1 < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // Two triangles for each quad between a ring and the one above. The modulo joins the
            // last segment to the first: for r = 0, s = 29 the corners are a = 29, b2 = 0, c = 59,
            // d = 30. The highest index is 599, well within 16 bits.
            const uint16_t a = uint16_t(r * kSegments + s), b2 = uint16_t(r * kSegments + (s + 1) % kSegments);
            const uint16_t c = uint16_t(a + kSegments), d = uint16_t(b2 + kSegments);
            for (uint16_t i : {a, c, b2, b2, c, d})
                indices.push_back(i);
        }
    // Replace the walker's body with the column (same skin and joints).
    tinygltf::Model& m = b.model;
    const int skin = m.nodes[0].skin;
    // A copy rather than a reference into b.model, so the list stays valid whatever AddMesh does
    // to the model's skins.
    const std::vector<int> joints = m.skins[size_t(skin)].joints;
    std::vector<float> inverseBind;
    for (float y : boneY) {
        // Column-major translation by -y, taking a vertex from mesh space to the space of a joint
        // at height y. The matrices are appended in the order of the joint list, which the
        // vertices' joint numbers also index.
        const float mat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -y, 0, 1};
        inverseBind.insert(inverseBind.end(), mat, mat + 16);
    }
    b.AddMesh(0, "Soldier", vertices, indices, joints, inverseBind);
    return b;
}

struct World {
    std::string folder;
    std::unique_ptr<DirectXInfo> info;
    std::unique_ptr<cMaterialManager> materials;
    std::unique_ptr<cGrannySystem> granny;
    std::vector<cModelInstance*> instances;
    // Set by StartBenchDevice and not deleted here; it can be null, so test it before use.
    platform::d3d::NullRecord* record = nullptr;

    // Builds the world in order of dependence: files on disk, folders, device, materials, Granny
    // system, instances. A false return can leave it half built, so the caller must call Stop in
    // that case too.
    bool Start(bool gl)
    {
        // mkdtemp overwrites the X's in place, so this has to be a writable array.
        char tmpl[] = "/tmp/bench_models_XXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        folder = tmpl;
        std::filesystem::create_directories(folder + "/install/Graphics");
        for (auto [name, model] : {std::pair{"DummyModel.GR2", gltf_build::MakeDummyModel()},
                                   std::pair{"Soldier.GR2", MakeSoldier()}}) {
            const std::vector<uint8_t> bytes = model.Glb();
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything loads it.
            std::ofstream(folder + "/install/Graphics/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        cFileSystem::SetInstallFolder(folder + "/install");
        cFileSystem::SetUserFolder(folder + "/user");
        if (!StartBenchDevice(gl, "BenchModels", Proc, kSize, info, record))
            return false;
        materials = std::make_unique<cMaterialManager>();
        // Animation time moves only by the fixed step in Frame, so the poses depend on the frame
        // count and not on the speed of the machine.
        platform::granny::UseManualClock(true);
        granny = std::make_unique<cGrannySystem>();
        granny->Init(0.0f, 0.0f, nullptr, 2);
        cModel* model = granny->LoadModel(u"Graphics\\Soldier.GR2");
        cAnimation* walk = granny->LoadAnimation(u"Graphics\\Soldier.GR2");
        // Getting the dummy back means the soldier did not load; timing it would give figures for
        // the wrong mesh.
        if (!model || model == granny->GetDummyModel() || !walk)
            return false;
        for (int i = 0; i < kInstances; ++i) {
            cModelInstance* instance = granny->CreateModelInstance(model);
            // A grid of 25 by 20, two units apart: instance 499 stands at (48, 38).
            instance->SetPosition(float(i % 25) * 2.0f, float(i / 25) * 2.0f, 0.0f);
            // Both values vary with i, from 0.8 to 1.299 and from 0 to -0.998, so no two instances
            // play the walk with the same arguments.
            instance->AddAnimation(walk, true, 0.8f + 0.001f * float(i), 0, -0.002f * float(i), nullptr, nullptr);
            instances.push_back(instance);
        }
        D3DXMATRIX view, proj;
        D3DXVECTOR3 eye(20, 60, -40), at(20, 0, 25), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 1.0f, 1.0f, 500.0f);
        g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
        g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
        return true;
    }

    // One frame; returns the seconds spent queueing.
    double Frame()
    {
        platform::granny::AdvanceManualClock(1.0 / 30.0);
        IDirect3DDevice8* dev = info->m_pDevice;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev->BeginScene();
        // Only the queueing is timed here; the caller adds sampling, poses and deforming from the
        // granny layer's counters.
        const auto t0 = std::chrono::steady_clock::now();
        for (cModelInstance* instance : instances)
            granny->QueueForRender(instance, 0);
        const double queue = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        D3DXMATRIX view;
        D3DXMatrixIdentity(&view);
        granny->RenderFrame(0.0f, 0.0f, view);
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        return queue;
    }

    // Takes the world down in reverse: the instances go while the system that created them still
    // exists, then Granny, materials and device. The clock and back end are process-wide, so they
    // are put back for the next benchmark. After a failed Start the empty pointers make the resets
    // do nothing.
    void Stop()
    {
        for (cModelInstance* instance : instances)
            delete instance;
        instances.clear();
        granny.reset();
        materials.reset();
        info.reset();
        platform::granny::UseManualClock(false);
        platform::d3d::SelectBackend(platform::d3d::Backend::Default);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Kept past the benchmark's end for the summary in main; ran stays false for a back end that was
// skipped.
struct Figures {
    double frameMs = 0, workMs = 0;
    bool ran = false;
};
Figures s_Null, s_Gl;
double s_FloorMs = 0;

void RunModels(benchmark::State& state, bool gl, Figures& out)
{
    if (const char* missing = BenchBackendMissing(gl)) {
        state.SkipWithError(missing);
        return;
    }
    World world;
    if (!world.Start(gl)) {
        state.SkipWithError("the benchmark world did not start");
        world.Stop();
        return;
    }
    // One frame outside the timing, so that first-use work does not count.
    world.Frame();
    double work = 0, frames = 0, wall = 0;
    for (auto _ : state) {
        // Copied by value, so the frame cannot change it; the counters run on, and the differences
        // below isolate this frame.
        const platform::granny::WorkCounters before = platform::granny::GetWorkCounters();
        const auto t0 = std::chrono::steady_clock::now();
        const double queue = world.Frame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const platform::granny::WorkCounters& after = platform::granny::GetWorkCounters();
        work += queue + (after.sampleSeconds - before.sampleSeconds) + (after.poseSeconds - before.poseSeconds) +
                (after.deformSeconds - before.deformSeconds);
        frames += 1;
        // The null device's record is emptied between frames without counting towards the
        // library's time; wall has already stopped.
        state.PauseTiming();
        if (world.record)
            world.record->Clear();
        state.ResumeTiming();
    }
    // The library may call this function several times with growing iteration counts; each call
    // overwrites the last, so the final run's figures remain.
    out.frameMs = wall / frames * 1e3;
    out.workMs = work / frames * 1e3;
    out.ran = true;
    state.counters["model_work_ms"] = out.workMs;
    world.Stop();
}

void BM_SkinnedModelsNull(benchmark::State& state) { RunModels(state, false, s_Null); }
void BM_SkinnedModelsGl(benchmark::State& state) { RunModels(state, true, s_Gl); }

// The floor: the same source vertices, the same bone matrices, one plain loop.
void BM_PlainSkinningLoop(benchmark::State& state)
{
    World world;
    if (!world.Start(false)) {
        state.SkipWithError("the benchmark world did not start");
        world.Stop();
        return;
    }
    // The matrices copied below come from the instances' world poses, so frames have to run first.
    world.Frame();
    world.Frame();
    const cModel* model = world.instances[0]->m_pModel;
    const granny_mesh* mesh = model->m_Meshes[0]->m_pGrannyMesh;
    // Vertices number the bones within the mesh; this table turns those numbers into skeleton
    // bones, which is how the composite array is ordered.
    const int32_t* toBone = GrannyGetMeshBindingToBoneIndices(model->m_Meshes[0]->m_pBinding);
    // Must match the mesh's vertex layout byte for byte: position at 0, weights at 12, indices at
    // 16, normal at 20, uv at 32, 40 bytes in all.
    struct Source {
        float p[3];
        uint8_t w[4], i[4];
        float n[3], uv[2];
    };
    const Source* source = static_cast<const Source*>(GrannyGetMeshVertices(mesh));
    const int32_t count = GrannyGetMeshVertexCount(mesh);
    std::vector<std::vector<float>> matrices;
    for (cModelInstance* instance : world.instances) {
        const float* composite = GrannyGetWorldPoseComposite4x4Array(instance->m_pWorldPose);
        matrices.emplace_back(composite, composite + 16 * GrannyGetWorldPoseBoneCount(instance->m_pWorldPose));
    }
    // One instance's vertices at a time, into a buffer that stays in the cache.
    std::vector<float> out(size_t(count) * 8);
    for (auto _ : state) {
        for (const std::vector<float>& bones : matrices) {
            float* o = out.data();
            for (int32_t v = 0; v < count; ++v, o += 8) {
                const Source& s = source[v];
                // The blended matrix as four rows of three; the fourth column of each bone matrix
                // is left out, being constant for an affine transform.
                float m[12] = {};
                for (int k = 0; k < 4; ++k) {
                    if (!s.w[k])
                        continue;
                    // Weights are bytes with 255 as one: 191 and 64 become about 0.749 and 0.251.
                    const float w = s.w[k] * (1.0f / 255.0f);
                    const float* b = bones.data() + 16 * toBone[s.i[k]];
                    m[0] += w * b[0], m[1] += w * b[1], m[2] += w * b[2];
                    m[3] += w * b[4], m[4] += w * b[5], m[5] += w * b[6];
                    m[6] += w * b[8], m[7] += w * b[9], m[8] += w * b[10];
                    m[9] += w * b[12], m[10] += w * b[13], m[11] += w * b[14];
                }
                // Row vector times matrix: the position takes the translation in m[9] to m[11],
                // the normal below does not.
                o[0] = s.p[0] * m[0] + s.p[1] * m[3] + s.p[2] * m[6] + m[9];
                o[1] = s.p[0] * m[1] + s.p[1] * m[4] + s.p[2] * m[7] + m[10];
                o[2] = s.p[0] * m[2] + s.p[1] * m[5] + s.p[2] * m[8] + m[11];
                o[3] = s.n[0] * m[0] + s.n[1] * m[3] + s.n[2] * m[6];
                o[4] = s.n[0] * m[1] + s.n[1] * m[4] + s.n[2] * m[7];
                o[5] = s.n[0] * m[2] + s.n[1] * m[5] + s.n[2] * m[8];
                o[6] = s.uv[0], o[7] = s.uv[1];
            }
            // Nothing reads the buffer, so without these two calls the compiler could drop the
            // skinning.
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    world.Stop();
}

}  // namespace

// The millisecond unit matters: the reporter in main stores this benchmark's time in s_FloorMs as
// it comes, in the unit set here. One iteration skins all the instances, so it compares with one
// frame.
BENCHMARK(BM_PlainSkinningLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SkinnedModelsNull)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SkinnedModelsGl)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The floor's time a frame comes from a reporter-free timing of its own.
    class Reporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
                if (run.benchmark_name().find("PlainSkinningLoop") != std::string::npos && !run.error_occurred)
                    s_FloorMs = run.GetAdjustedRealTime();
            // Passed on so that the usual console table still appears.
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d skinned instances of %d vertices a frame\n", kInstances, kRings * kSegments);
    std::printf("  plain skinning loop (floor):          %8.3f ms\n", s_FloorMs);
    for (auto [name, f] : {std::pair{"null", &s_Null}, std::pair{"gl", &s_Gl}}) {
        if (!f->ran)
            continue;
        // Work of 6 ms over a floor of 2 ms prints 3.00x; if the plain loop was filtered out or
        // failed, the floor is 0 and the ratio prints as 0.
        std::printf("  %-4s frame %8.3f ms, model work     %8.3f ms, work / floor %.2fx\n", name, f->frameMs,
                    f->workMs, s_FloorMs > 0 ? f->workMs / s_FloorMs : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
