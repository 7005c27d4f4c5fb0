// Battle soldier frame benchmark: 1,000 soldier graphics (a skinned figure
// with a weapon and a shield on its bones) drawn through their graphic's Draw
// and the Granny system's frame on the gl back end, once with every figure
// playing its walk at its own phase and once with the same models standing
// still. The two runs share one process; after them the fastest frame of each
// and their ratio (animated over static) are printed.
//
//   Xvfb :99 & DISPLAY=:99 bench_battle_soldiers
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../Tools/GltfModelBuilder.h"
#include "GlBench.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/granny/GrannyModel.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"

namespace
{
// Times whole frames of a crowd of skinned figures, with and without animation. Each run builds a
// world (a temporary install folder filled with generated models, the Granny system and a camera),
// puts the soldiers in it and draws one frame per benchmark iteration. The two runs differ only in
// whether the walk is added to each soldier, so their ratio shows what animation costs. Time for
// the models comes from a manual clock moved by a fixed step per frame, so the poses do not depend
// on how fast the machine draws.
constexpr int kWidth = 640, kHeight = 480;
constexpr int kSoldiers = 1000;
constexpr const char16_t* kBody = u"Graphics\\BenchSoldier.GR2";
constexpr const char16_t* kWeapon = u"Graphics\\BenchWeapon.GR2";
constexpr const char16_t* kShield = u"Graphics\\BenchShield.GR2";

// Builds a one-mesh model of four corners and two triangles that share the edge from corner 1 to
// corner 2. The last corner is lifted by 0.1, so the two are not quite in one plane, though all
// the normals point along z.
gltf_build::Builder Item(const char* name, float size)
{
    gltf_build::Builder b;
    b.Scene().name = name;
    const int node = b.AddNode(name, -1);
    std::vector<gltf_build::Builder::Vertex> vertices(4);
    const float corners[4][3] = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {size, size, 0.1f}};
    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 3; ++k)
            vertices[size_t(i)].position[k] = corners[i][k];
        vertices[size_t(i)].normal[2] = 1.0f;
    }
    b.AddMesh(node, name, vertices, {0, 1, 2, 1, 3, 2}, {}, {});
    return b;
}

// The bytes are binary glTF, although the names end in .GR2. The folder must exist already, since
// opening a stream does not create it; the temporary stream closes the file at the end of the
// statement, before anything loads it.
void Write(const std::string& folder, const char* name, const gltf_build::Builder& b)
{
    const std::vector<uint8_t> bytes = b.Glb();
    std::ofstream(folder + "/install/Graphics/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The soldiers of one run: graphics on plain client objects, a walker body
// with its weapon on the spine and its shield on the head.
struct Company
{
    std::vector<std::unique_ptr<cClientGameObject>> owners;
    // Filled in step with owners: graphics[i] is the graphic set on owners[i].
    std::vector<cClientAnimatedModel*> graphics;

    bool Make(bool animated)
    {
        // The model and the walk come from the same file and are loaded once; all the soldiers
        // share them.
        cModel* body = cClientModel::LoadModelFile(kBody);
        cAnimation* walk = g_pGrannySystem->LoadAnimation(kBody);
        if (!body || !walk)
            return false;
        for (int i = 0; i < kSoldiers; ++i)
        {
            auto owner = std::make_unique<cClientGameObject>();
            auto* graphic = new cClientAnimatedModel(owner.get());
            owner->SetGraphic(graphic);
            if (!graphic->SetModel(body))
                return false;
            graphic->EquipItem(&graphic->m_pWeapon, kWeapon, "Spine");
            graphic->EquipItem(&graphic->m_pSecondWeapon, kShield, "Head");
            // Rows of 40, 1.5 apart: soldier 85 stands in column 5 of row 2, at x 7.5 and z 3. The
            // thousand fill 25 rows, up to x 58.5 and z 36.
            graphic->m_pInstance->SetPosition(float(i % 40) * 1.5f, 0.0f, float(i / 40) * 1.5f);
            // Both numbers vary with i, from 0.8 and 0 for the first soldier to about 1.2 and -3
            // for the last, so the figures do not walk in step.
            if (animated)
                graphic->m_pInstance->AddAnimation(walk, true, 0.8f + 0.0004f * float(i), 0, -0.003f * float(i),
                                                   nullptr, nullptr);
            graphics.push_back(graphic);
            owners.push_back(std::move(owner));
        }
        return true;
    }
};

struct World
{
    std::string folder;
    std::unique_ptr<cGrannySystem> granny;

    // Graphics come first, so that without a device nothing is written to disk. The models are
    // written before the install folder is set to them, and the clock is made manual before the
    // Granny system is created.
    bool Start()
    {
        if (!StartGlGraphics("bench_battle_soldiers", kWidth, kHeight))
            return false;
        char tmpl[] = "/tmp/bench_battle_soldiers_XXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        folder = tmpl;
        std::filesystem::create_directories(folder + "/install/Graphics");
        Write(folder, "DummyModel.GR2", gltf_build::MakeDummyModel());
        Write(folder, "BenchSoldier.GR2", gltf_build::MakeWalkerModel());
        Write(folder, "BenchWeapon.GR2", Item("BenchWeapon", 0.8f));
        Write(folder, "BenchShield.GR2", Item("BenchShield", 0.5f));
        cFileSystem::SetInstallFolder(folder + "/install");
        platform::granny::UseManualClock(true);
        granny = std::make_unique<cGrannySystem>();
        if (!granny->Init(0.0f, 0.0f, nullptr, 2))
            return false;
        D3DXMATRIX view, proj;
        // The eye is above and in front of the block, near the middle of its width (x 30 of 58.5),
        // looking over the rows towards the last one at z 36.
        D3DXVECTOR3 eye(30, 50, -30), at(30, 0, 37), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, float(kWidth) / float(kHeight), 1.0f, 500.0f);
        g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
        g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
        return true;
    }

    void Frame(const Company& company)
    {
        // Moves the models' time on by the same step in both runs, before any soldier is drawn.
        platform::granny::AdvanceManualClock(1.0 / 30.0);
        IDirect3DDevice8* device = gGraphics.GetDirectXInfo()->TheD3DDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        for (cClientAnimatedModel* graphic : company.graphics)
            graphic->Draw();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // Comes after every soldier's Draw and inside the scene, so that the system's frame covers
        // the whole company.
        granny->RenderFrame(0.0f, 0.0f, identity);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // Puts the clock back to normal, so the next run's Start begins from the same state. The error
    // code keeps a folder that cannot be removed from throwing.
    void Stop()
    {
        granny.reset();
        platform::granny::UseManualClock(false);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The benchmark library may call this several times for one benchmark while it settles the number
// of iterations; each call builds and removes its own world.
void RunSoldiers(benchmark::State& state, bool animated)
{
    World world;
    if (!world.Start())
    {
        state.SkipWithError("no gl device (start Xvfb and set DISPLAY)");
        return;
    }
    {
        // The company lives in a block of its own: after the timed loop its end destroys the
        // soldiers before world.Stop() destroys the Granny system.
        Company company;
        if (!company.Make(animated))
        {
            state.SkipWithError("the soldiers could not be made");
            world.Stop();
            return;
        }
        // One frame outside the timed loop, so that the work of a first draw does not count.
        world.Frame(company);
        for (auto _ : state)
            world.Frame(company);
    }
    world.Stop();
}

void BM_AnimatedSoldiers(benchmark::State& state) { RunSoldiers(state, true); }
void BM_StaticSoldiers(benchmark::State& state) { RunSoldiers(state, false); }
// Wall time is used because the library goes by the process's CPU time by default, which misses
// time spent waiting on the display server or the driver.
BENCHMARK(BM_StaticSoldiers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AnimatedSoldiers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The benchmarks are named as text here, so renaming either function means changing these
    // strings too.
    GlRatioReporter reporter("BM_AnimatedSoldiers", "BM_StaticSoldiers", "1000 soldiers animated", "static");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
