// What the computer houses cost: the scenario "Vael" started headless as the
// game starts it, with Brennar and Corvel computer-controlled, runs at full
// speed (server tick and message system, no frames) for a number of ticks;
// then the same start runs as long with the houses' AI switched off by the
// game's no-AI flag. The two alternate over several rounds in one process.
// Prints the ticks per real second of both (best round and the spread) and
// the ratio of their best rounds. Goals: the AI costs at most 3x, and the game
// with the AI runs at least 150 ticks a second (ten times real time).
//
//   bench_ai_cost [ticks [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ProgramBench.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cAgreementSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassalSystem.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTilesetList.h"
#include "net/cMessageSystem.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cCampaignSystem.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
using Clock = std::chrono::steady_clock;
constexpr int32_t kSeed = 20261219;

// "Vael" started from nothing; false with a line on stderr when a step fails.
bool StartVael(sWorld& w)
{
    if (!StartProgram(w))
        return false;
    g_randomGenerator.SetState(kSeed);
    if (!g_pServerParcelTable || !gGame.StartScenario(u"Vael") || !g_pServerParcelTable->GetParcel(1))
    {
        std::fprintf(stderr, "bench_ai_cost: \"Vael\" did not start with its parcels (is the map staged?)\n");
        return false;
    }
    // The measured ticks write no autosaves (nor run any other shell callback).
    g_GameCallbackTable.UnbindAll();
    for (int32_t h = 0; h < gGame.GetPlayerCount(); ++h)
        if (cPlayer* house = gGame.GetPlayer(h))
            for (int32_t id : house->GetHomeRegions())
                if (cRegion* r = gGame.GetRegionList()->GetRegion(id))
                {
                    r->m_iOwner = h;
                    house->AddRegionID(id);
                }
    return true;
}

void EndVael(sWorld& w) { EndProgram(w); }

// Ticks per real second of one run; 0 when the start failed.
double RunOnce(long ticks, bool ai)
{
    sWorld w;
    if (!StartVael(w))
        return 0.0;
    if (!ai)
        gGame.m_uFlags |= GAME_FLAG_NO_AI;
    const auto t0 = Clock::now();
    for (long t = 0; t < ticks; ++t)
    {
        gGame.AdvanceTick();
        GetServerGame().ServerTick();
        gGame.GetMessageSystem()->Update();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    gGame.m_uFlags &= ~uint32_t(GAME_FLAG_NO_AI);
    EndVael(w);
    return seconds > 0.0 ? double(ticks) / seconds : 0.0;
}
}  // namespace

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 54000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char pattern[] = "/tmp/bench-ai-cost-XXXXXX";
    if (!UseStagedInstall(pattern))
        return 1;

    std::vector<double> withAI, withoutAI;
    for (int r = 0; r < rounds; ++r)
    {
        withAI.push_back(RunOnce(ticks, true));
        withoutAI.push_back(RunOnce(ticks, false));
    }
    const auto a = std::minmax_element(withAI.begin(), withAI.end());
    const auto n = std::minmax_element(withoutAI.begin(), withoutAI.end());
    const double ratio = *a.second > 0.0 ? *n.second / *a.second : 0.0;
    std::printf("\"Vael\", B and C computer-controlled, %ld ticks, %d rounds\n", ticks, rounds);
    std::printf("with the AI      %8.0f ticks/s (rounds %.0f .. %.0f; goal at least 150)\n", *a.second, *a.first,
                *a.second);
    std::printf("without the AI   %8.0f ticks/s (rounds %.0f .. %.0f)\n", *n.second, *n.first, *n.second);
    std::printf("AI cost          %8.2fx (goal at most 3x)\n", ratio);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return *a.second >= 150.0 && ratio <= 3.0 ? 0 : 1;
}
