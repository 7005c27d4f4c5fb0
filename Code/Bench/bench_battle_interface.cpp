// The battle screen's per-frame work with 100 companies of the user: the
// staged dialog project loaded (no renderer), "Battle_Interface_dlg1" and
// "BLI_CombatRating_Dlg" open, a shown client battle with 100 companies of the
// user of six unit types and 100 of another house, one of the user's selected
// (so the knight block and the rating panel are filled):
//   - the strip rebuilt (list, sort, ten panels, action buttons, knight block),
//   - the action buttons' enable pass and refresh alone,
//   - the rating panel filled for the selected company,
//   - the three together as a frame has them.
// Prints the frame's share of a 16.7 ms frame (the goal is under 2 %).
//
//   bench_battle_interface [install folder]
// The install folder defaults to the build's stage folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FastestReporter.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "core/FileSystem.h"
#include "dialog/DlgSys.h"
#include "interface/User.h"
#include "interface/cBattleLevelInterface.h"
#include "platform/win/WinControl.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kCompanies = 100;
constexpr double kFrameMs = 16.7;

std::string g_InstallFolder = GAME_STAGE_DIR;

struct World
{
    std::unique_ptr<DlgSys> dlg;
    cClientBattleList list;
    cClientResourceBattleInfo info;
    std::vector<std::unique_ptr<cUnitType>> types;
    cClientCompany* selected = nullptr;
    bool ok = false;
};

World* g_pWorld = nullptr;

World* TheWorld()
{
    if (g_pWorld)
        return g_pWorld->ok ? g_pWorld : nullptr;
    g_pWorld = new World;
    World& w = *g_pWorld;
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(g_InstallFolder);
    if (!gGame.CreateInterpreter())
        return nullptr;
    w.dlg = std::make_unique<DlgSys>(gGame.GetInterpreter(), nullptr, SIZE{800, 600});
    g_pDlgSys = w.dlg.get();
    if (!w.dlg->LoadProject(u"qarv3.idp"))
    {
        std::fprintf(stderr, "bench_battle_interface: the dialog project did not load from %s\n",
                     g_InstallFolder.c_str());
        return nullptr;
    }
    OpenGameDialog(u"Battle_Interface_dlg1");
    OpenGameDialog(u"BLI_CombatRating_Dlg");
    gGame.m_User.m_iPlayerID = 0;
    g_pClientBattleList = &w.list;
    w.info.CreateClientBattle(0);
    w.list.SetCurrentBattle(&w.info);
    // Footmen, spearmen, bowmen, light and heavy horse, a ram.
    const int32_t classes[6] = {0, 1, 2, 3, 4, 7};
    for (int32_t i = 0; i < 6; ++i)
    {
        auto type = std::make_unique<cUnitType>();
        type->m_iID = 10 + i;
        type->m_Stats.m_iBasicType = classes[i];
        type->m_fSortKey = float(i);
        type->m_Stats.m_iRange = classes[i] == 2 ? 200 : 0;
        w.types.push_back(std::move(type));
    }
    cClientBattle& battle = *w.info.GetClientBattle();
    for (int32_t i = 0; i < 2 * kCompanies; ++i)
    {
        cClientCompany* c = battle.CreateCompany(w.types[size_t(i % 6)].get(), i);
        c->m_iOwnerPlayerId = i < kCompanies ? 0 : 1;
        c->m_iUnitCount = 5 + i % 20;
    }
    w.selected = battle.FindCompany(7);
    w.selected->m_bSelected = true;
    w.ok = true;
    return g_pWorld;
}

World* StartOrSkip(benchmark::State& state)
{
    World* w = TheWorld();
    if (!w)
        state.SkipWithError("no dialog project");
    return w;
}

cBattleLevelInterface& Ui() { return *gGame.m_User.m_pBattleInterface; }

void BM_StripRebuild(benchmark::State& state)
{
    if (!StartOrSkip(state))
        return;
    for (auto _ : state)
        Ui().UpdateCompanyPanels(0, 0);
    state.counters["listed"] = Ui().m_iCompanyCount;
}

void BM_ButtonRefresh(benchmark::State& state)
{
    if (!StartOrSkip(state))
        return;
    for (auto _ : state)
        Ui().UpdateActionButtons();
}

void BM_RatingPanel(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    for (auto _ : state)
        Ui().UpdateCombatRating(w->info.GetClientBattle(), w->selected);
}

void BM_InterfaceFrame(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    for (auto _ : state)
    {
        Ui().RequestRefresh();
        Ui().UpdateCompanyPanels(0, 0);
        Ui().UpdateActionButtons();
        Ui().UpdateCombatRating(w->info.GetClientBattle(), w->selected);
    }
}

BENCHMARK(BM_StripRebuild)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_ButtonRefresh)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_RatingPanel)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_InterfaceFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] != '-')
    {
        g_InstallFolder = argv[1];
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    return RunWithFastestReport(argc, argv, [](const FastestRunReporter& r) {
        const double frame = r.Fastest("BM_InterfaceFrame");
        if (frame > 0)
            std::printf("battle interface per frame with %d companies: %.1f us, %.3f %% of a %.1f ms frame\n",
                        kCompanies, frame, frame / (kFrameMs * 1000.0) * 100.0, kFrameMs);
    });
}
