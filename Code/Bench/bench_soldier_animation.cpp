// Animated soldiers beside static ones: a frame of 1,000 battle soldiers whose
// machines update them (the walk loops on each at its own speed) and whose
// graphics draw them, against a frame of the same models drawn standing, with
// no machine and no animation. Both worlds live in one run and their rounds
// alternate; the ratio animated / static is printed (the goal: within 1.5x).
//
//   bench_soldier_animation                        (null device)
//   Xvfb :99 & DISPLAY=:99 bench_soldier_animation (null and gl)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../Tools/GltfModelBuilder.h"
#include "BenchDevice.h"
#include "BestSeconds.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSet.h"
#include "client/cAnimSetManager.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectAccess.h"
#include "client/cClientSoldierASM.h"
#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/DirectXInfo.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "render/cRenderStateManager.h"
#include "shell/util_Game.h"

namespace {

// The count is per kind: Start makes 1,000 animated and 1,000 still soldiers, so the battle holds
// 2,000 units while a frame draws only one kind.
constexpr int kSoldiers = 1000;
constexpr int kSize = 256;
constexpr int kRounds = 7;
constexpr long kFramesARound = 20;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// A client object that knows its graphic.
struct Soldier : cClientGameObject
{
    // Typed copy of the pointer that also goes to SetGraphic, so Frame and the graphic reader
    // reach the model without a cast from the base graphic.
    cClientAnimatedModel* model = nullptr;
};

// Everything one back end's run needs, shared by both kinds of soldiers so that only the machines
// differ between them. Start also swaps game-wide state (folders, choreographies, object readers,
// the Granny clock), and no destructor puts it back, so a started world must end with Stop.
struct World
{
    std::string folder;
    std::unique_ptr<DirectXInfo> info;
    std::unique_ptr<cMaterialManager> materials;
    std::unique_ptr<cGrannySystem> granny;
    // The game's own choreography manager waits here while the benchmark's table stands in gGame;
    // Stop moves it back.
    std::unique_ptr<cChoreographyAnimSetManager> savedChoreographies;
    std::unique_ptr<cServerBattle> battle;
    cServerBattleCompany* company = nullptr;
    // Units and machines are handed its address, so it must be filled in before the first
    // MakeSoldier and must not move while they live.
    cUnitType type;
    std::vector<std::unique_ptr<Soldier>> animated, still;
    platform::d3d::NullRecord* record = nullptr;
    // One clock for both kinds: frames of still soldiers advance it too, so after a static round
    // of 20 frames the next animated update sees a step of 21/30 = 0.7 s.
    float time = 0.0f;

    bool StartDevice(bool gl)
    {
        if (!StartBenchDevice(gl, "BenchSoldiers", Proc, kSize, info, record))
            return false;
        return true;
    }

    // Builds the server unit, its client object and its model alike for both kinds; the same i
    // gives the same place, so an animated soldier and its still twin coincide.
    Soldier* MakeSoldier(int i, bool withMachine)
    {
        auto* unit = new cServerBattleUnit;
        unit->m_pBattle = battle.get();
        unit->SetUnitType(&type);
        unit->SetData(new cServerBattleUnitData);
        unit->m_pServerCompany = company;
        cServerBattleUnitData* data = unit->GetUnitData();
        // Rows of 40, spaced 3 apart and starting at 3: i = 85 gives column 5 and row 2, so x = 18
        // and y = 9; the last, i = 999, stands at (120, 75).
        const float x = float(i % 40) * 3.0f + 3.0f, y = float(i / 40) * 3.0f + 3.0f;
        data->SetPosition(cVector2f(x, y));
        data->SetHitPoints(cFixed::FromInt(10));
        // Frame runs no server tick, so position, hit points and this flag are set just once,
        // here, for the still soldiers as well.
        data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
        battle->AddObjectToMasterList(unit);
        battle->AddUnit(unit);

        auto soldier = std::make_unique<Soldier>();
        soldier->m_pServerBattleObject = unit;
        unit->m_pClientObject = soldier.get();
        soldier->model = new cClientAnimatedModel(soldier.get());
        soldier->SetGraphic(soldier->model);
        soldier->model->SetModel(cClientModel::LoadModelFile(u"Graphics\\Soldier.GR2"));
        if (soldier->model->m_pInstance)
            soldier->model->m_pInstance->SetPosition(x, y, 0.0f);
        // The one difference between the kinds; whatever else is added to a soldier belongs
        // outside this branch, or the ratio no longer measures animation alone.
        if (withMachine) {
            auto* machine = new cClientSoldierASM(soldier.get());
            soldier->SetASM(machine);
            machine->Init(&type);
        }
        // Taken before the move below, which leaves the unique_ptr empty; the object itself stays
        // at its address, so the links made above still hold.
        Soldier* made = soldier.get();
        (withMachine ? animated : still).push_back(std::move(soldier));
        return made;
    }

    bool Start(bool gl)
    {
        char tmpl[] = "/tmp/bench_soldiers_XXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        folder = tmpl;
        std::filesystem::create_directories(folder + "/install/Graphics");
        // The models are built in memory and written as binary glTF under .GR2 names, so the run
        // needs no game data.
        for (auto [name, model] : {std::pair{"DummyModel.GR2", gltf_build::MakeDummyModel()},
                                   std::pair{"Soldier.GR2", gltf_build::MakeWalkerModel()}}) {
            const std::vector<uint8_t> bytes = model.Glb();
            std::ofstream(folder + "/install/Graphics/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        cFileSystem::SetInstallFolder(folder + "/install");
        cFileSystem::SetUserFolder(folder + "/user");
        // Both benchmarks run in one process with a folder each, so file lookups kept from the
        // first must not serve the second.
        cFileSystem::InvalidateCache();
        if (!StartDevice(gl))
            return false;
        materials = std::make_unique<cMaterialManager>();
        // The animation clock then moves only by the fixed step in Frame, so the poses do not
        // depend on how fast the machine draws.
        platform::granny::UseManualClock(true);
        granny = std::make_unique<cGrannySystem>();
        granny->Init(0.0f, 0.0f, nullptr, 2);
        SetAnimSetGrannySystem(granny.get());
        sClientObjectReaders readers;
        // The cast holds only because MakeSoldier creates every client object of this world as a
        // Soldier.
        readers.graphic = [](const cClientGameObject* o) -> cClientGraphic* {
            return static_cast<const Soldier*>(o)->model;
        };
        SetClientObjectReaders(readers);

        // One choreography: the walk in the idle and walking slots of all
        // three sets.
        savedChoreographies = std::move(gGame.m_pChoreographies);
        gGame.m_pChoreographies = std::make_unique<cChoreographyAnimSetManager>();
        gGame.m_pChoreographies->Init(cChoreographyAnimSetManager::kBuckets, 55);
        std::string table;
        for (int row = 0; row < 3; ++row) {
            // Only the first of the three rows carries the set's name; the other two leave that
            // column empty. The folder is column 1, which is why the loop starts at 2.
            table += row == 0 ? "Bench_Sword\tGraphics/" : "\tGraphics/";
            for (int32_t column = 2; column < 60; ++column) {
                const int32_t slot = cChoreographyAnimSetManager::SlotOfColumn(column);
                // An unused column still gets its tab, or the later files would slide into the
                // wrong slots.
                table += slot == 39 || slot == 42 ? "\tSoldier.GR2" : "\t";
            }
            table += "\r\n";
        }
        table += "<><>\r\n";
        if (!gGame.m_pChoreographies->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size()))
            return false;

        // The same text as the first column of the table above; change the two together.
        type.m_WeaponMesh = u"Bench_Sword";
        type.m_Stats.m_iBasicType = BASIC_LIGHT_INFANTRY;
        battle = std::make_unique<cServerBattle>(1, 0, 5, 0, 1);
        battle->SetBattleGrid(std::make_unique<cBattleGrid>(64, 64));
        company = battle->AddCompany(0);
        for (int i = 0; i < kSoldiers; ++i) {
            MakeSoldier(i, true);
            MakeSoldier(i, false);
        }
        D3DXMATRIX view, proj;
        D3DXVECTOR3 eye(60, 120, -60), at(60, 0, 40), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, 1.0f, 1.0f, 1000.0f);
        g_pRenderStateManager->SetTransform(D3DTS_VIEW, &view);
        g_pRenderStateManager->SetTransform(D3DTS_PROJECTION, &proj);
        // All soldiers load the same file, so the first one's instance answers for the rest.
        return animated.front()->model->m_pInstance != nullptr;
    }

    // One frame of the soldiers: with machines, each updates before its
    // graphic draws.
    void Frame(const std::vector<std::unique_ptr<Soldier>>& soldiers, bool withMachines)
    {
        platform::granny::AdvanceManualClock(1.0 / 30.0);
        time += 1.0f / 30.0f;
        IDirect3DDevice8* dev = info->m_pDevice;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev->BeginScene();
        for (const auto& soldier : soldiers) {
            if (withMachines)
                soldier->m_pASM->Update(time);
            soldier->model->Draw();
            if (withMachines)
                soldier->m_pASM->Render();
        }
        D3DXMATRIX view;
        D3DXMatrixIdentity(&view);
        granny->RenderFrame(0.0f, 0.0f, view);
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        // Emptied each frame so that recorded calls do not pile up over the rounds; there may be
        // no record, hence the test.
        if (record)
            record->Clear();
    }

    void Stop()
    {
        // Users go before what they use: soldiers before the battle whose units they point to, the
        // global Granny pointer before the system, and the device last.
        animated.clear();
        still.clear();
        battle.reset();
        gGame.m_pChoreographies = std::move(savedChoreographies);
        SetAnimSetGrannySystem(nullptr);
        SetClientObjectReaders({});
        granny.reset();
        materials.reset();
        info.reset();
        platform::granny::UseManualClock(false);
        platform::d3d::SelectBackend(platform::d3d::Backend::Default);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

struct Figures
{
    double animatedMs = 0, staticMs = 0;
    bool ran = false;
};
// Kept outside World, which is gone by the time main prints the summary.
Figures s_Null, s_Gl;

void RunSoldiers(benchmark::State& state, bool gl, Figures& out)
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
    // One untimed frame of each kind keeps first-use costs out of the figures and lets the
    // machines pick their slot for the check below.
    world.Frame(world.animated, true);
    world.Frame(world.still, false);
    const auto* machine = static_cast<const cClientSoldierASM*>(world.animated.back()->m_pASM);
    // Without this check, soldiers that merely stand would give a flattering ratio. Only the last
    // one is looked at, as all are set up alike.
    if (machine->m_iCurrentSlot != cClientSoldierASM::kSlotWalk) {
        state.SkipWithError("the soldiers do not walk");
        world.Stop();
        return;
    }
    for (auto _ : state) {
        const auto [animated, still] = BestSecondsAlternating(
            kRounds, kFramesARound, [&] { world.Frame(world.animated, true); },
            [&] { world.Frame(world.still, false); });
        // Seconds a round become milliseconds a frame: a best round of 0.1 s over 20 frames gives
        // 5 ms.
        out.animatedMs = animated / double(kFramesARound) * 1e3;
        out.staticMs = still / double(kFramesARound) * 1e3;
    }
    out.ran = true;
    state.counters["animated_ms"] = out.animatedMs;
    state.counters["static_ms"] = out.staticMs;
    state.counters["ratio"] = out.staticMs > 0 ? out.animatedMs / out.staticMs : 0.0;
    world.Stop();
}

void BM_SoldiersNull(benchmark::State& state) { RunSoldiers(state, false, s_Null); }
void BM_SoldiersGl(benchmark::State& state) { RunSoldiers(state, true, s_Gl); }

}  // namespace

// One iteration, because the rounds are repeated inside the loop body. The library's own time
// therefore covers both kinds together; the counters hold the real result.
BENCHMARK(BM_SoldiersNull)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SoldiersGl)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d soldiers a frame, best of %d rounds of %ld frames\n", kSoldiers, kRounds, kFramesARound);
    for (auto [name, f] : {std::pair{"null", &s_Null}, std::pair{"gl", &s_Gl}}) {
        // A back end that was skipped or filtered out gets no line instead of a row of zeros.
        if (!f->ran)
            continue;
        std::printf("  %-4s animated %8.3f ms, static %8.3f ms, animated / static %.2fx (goal 1.5x)\n", name,
                    f->animatedMs, f->staticMs, f->staticMs > 0 ? f->animatedMs / f->staticMs : 0.0);
    }
    benchmark::Shutdown();
    // The goal is only printed: a ratio above 1.5 does not change the exit code.
    return 0;
}
