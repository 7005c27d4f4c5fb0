// The secondary info panel's cost on the kingdom map frame, on the gl back
// end: one frame of the staged map "Vael" at 800 x 600 drawn by the graphics
// object with the dialog project loaded, two ways in the same run:
//   - with the interface: the resource-level interface's dialog, the
//     secondary info panel on its vassal page for a vassal of the user's
//     house whose special-ability list holds 100 rows, the panel following
//     the selection and refreshing as the game's frame has it, and drawn;
//   - the same map frame with them closed.
// Prints both frame times and the ratio (interface frame over closed frame),
// and the time of one refresh of the secondary lists (the abilities,
// requirements, companies, battles and realm lists filled and drawn into
// their open pages).
//
//   Xvfb :99 & DISPLAY=:99 LP_NUM_THREADS=0 bench_secondary_info [install folder]
// The install folder defaults to the build's stage folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FastestReporter.h"
#include "KingdomBench.h"
#include "dialog/DlgSys.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cSecondaryInfoPanel.h"
#include "shell/BaseConfig.h"
#include "shell/ShellDialogs.h"

namespace
{
constexpr int kWidth = 800, kHeight = 600;
constexpr int32_t kVassalID = 900, kAbilityRows = 100;
constexpr int32_t kKindVassalButton = 4;
constexpr const char16_t* kPages[] = {u"RLI_SecondaryInfo_Vassal", u"RLI_SecondaryInfo_Parcel",
                                      u"RLI_SecondaryInfo_Army", u"RLI_SecondaryInfo_Battles",
                                      u"RLI_SecondaryInfo_Realm"};

std::string g_InstallFolder = GAME_STAGE_DIR;

struct World : KingdomBenchMap
{
    cVassalSystem vassals;
    bool ok = false;
};

World* g_pWorld = nullptr;

World* TheWorld()
{
    if (g_pWorld)
        return g_pWorld->ok ? g_pWorld : nullptr;
    if (!StartKingdomBenchGraphics("bench_secondary_info", g_InstallFolder, kWidth, kHeight))
        return nullptr;
    g_pWorld = new World;
    World& w = *g_pWorld;
    if (!StartKingdomBenchMap(w, "bench_secondary_info", g_InstallFolder, kWidth, kHeight))
        return nullptr;
    // The dialogs as the game's start makes them, run by a game interpreter.
    gGame.CreateInterpreter();
    GetBaseConfig().m_DialogProject = u"qarv3.idp";
    if (!gGraphics.CreateDialogSystem())
    {
        std::fprintf(stderr, "bench_secondary_info: the dialog project did not load\n");
        return nullptr;
    }
    // House 0 is the user's; its knight has 100 special abilities.
    while (gGame.GetPlayerCount() < 1)
        gGame.m_PlayerList.Add();
    gGame.m_User.SetPlayerID(0);
    g_pVassalSystem = &w.vassals;
    w.vassals.AddInGameVassal(std::make_unique<cVassal>(), kVassalID);
    cVassal& knight = *w.vassals.FindVassal(kVassalID);
    knight.SetName(u"Sir Bench");
    knight.SetPlayerID(0);
    for (int32_t i = 0; i < kAbilityRows; ++i)
        knight.AddAbility(i % 23, 1 + i % 3, 0, 2 + i % 5, -1);
    w.ok = true;
    return g_pWorld;
}

World* StartOrSkip(benchmark::State& state)
{
    World* w = TheWorld();
    if (!w)
        state.SkipWithError("no gl device, no map or no dialogs");
    return w;
}

void OpenInterface()
{
    OpenGameDialog(u"Resource_Interface_dlg");
    GetSecondaryInfoPanel().Open(kVassalID, kKindVassalButton);
}

void CloseInterface()
{
    GetSecondaryInfoPanel().Close();
    CloseGameDialog(u"Resource_Interface_dlg");
}

void BM_KingdomFrameWithSecondaryPanel(benchmark::State& state)
{
    if (!StartOrSkip(state))
        return;
    OpenInterface();
    cSecondaryInfoPanel& panel = GetSecondaryInfoPanel();
    for (auto _ : state)
    {
        panel.UpdateForSelection(kVassalID, kKindVassalButton);
        panel.Refresh(kVassalID, kKindVassalButton);
        DrawKingdomBenchFrame(true);
    }
    state.counters["tab"] = panel.m_iTab;
    state.counters["open dialogs"] = g_pDlgSys ? g_pDlgSys->OpenDialogs().Count() : 0;
    CloseInterface();
}

void BM_KingdomFrameClosed(benchmark::State& state)
{
    if (!StartOrSkip(state))
        return;
    CloseInterface();
    for (auto _ : state)
        DrawKingdomBenchFrame(true);
}

void BM_SecondaryListsRefresh(benchmark::State& state)
{
    World* w = StartOrSkip(state);
    if (!w)
        return;
    OpenInterface();
    // Every page open, so that each list draws into its rows.
    for (const char16_t* pPage : kPages)
        OpenGameDialog(pPage);
    cSecondaryInfoPanel& panel = GetSecondaryInfoPanel();
    cVassal* pKnight = w->vassals.FindVassal(kVassalID);
    for (auto _ : state)
    {
        panel.ShowAbilities(pKnight, true);
        panel.ShowRequirements(pKnight, true);
        panel.ShowCompanies(pKnight);
        panel.ShowBattles();
        panel.ShowRealm();
    }
    for (const char16_t* pPage : kPages)
        CloseGameDialog(pPage);
    CloseInterface();
}

BENCHMARK(BM_KingdomFrameWithSecondaryPanel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KingdomFrameClosed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SecondaryListsRefresh)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
}  // namespace

int main(int argc, char** argv)
{
    TakeInstallFolderArgument(argc, argv, g_InstallFolder);
    return RunWithFastestReport(argc, argv, [](const FastestRunReporter& r) {
        const double open = r.Fastest("BM_KingdomFrameWithSecondaryPanel"), closed = r.Fastest("BM_KingdomFrameClosed");
        if (open > 0 && closed > 0)
            std::printf("frame: interface, secondary panel and %d-row vassal list %.3f ms, closed %.3f ms, ratio %.3f\n",
                        kAbilityRows, open, closed, open / closed);
        if (const double lists = r.Fastest("BM_SecondaryListsRefresh"); lists > 0)
            std::printf("one refresh of the secondary lists: %.1f us\n", lists);
    });
}
