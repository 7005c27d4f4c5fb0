// Opening the battle "SiegeTest" to its first tick: the scenario started
// headless as the player setup's Go starts it (the scenario read, the battle
// made on Field01.qxb with its grid, the castle Castle_Wood_S_1.cas built and
// linked, its tower weapons and the companies of both houses added, the
// garrison put into the castle's containers), then server ticks until the
// battle has run its first tick. "FieldTest", the same field without a castle,
// is opened the same way in alternating rounds as the reference. Prints the
// best, median and worst round of each and the best against the 66.7 ms game
// tick (the goal: SiegeTest opens within one tick).
//
//   bench_siege_open [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ProgramBench.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "scenario/cCampaignSystem.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
using Clock = std::chrono::steady_clock;
constexpr double kTickSeconds = 1.0 / 15.0;
constexpr int32_t kMaxTicks = 200;

struct sOpening
{
    double seconds = 0.0;
    int32_t components = 0, companies = 0, ticks = 0;
    float minX = 0.0f, maxX = 0.0f;  // where the castle's components stand
};

// One opening of the scenario to its battle's first tick; seconds 0 on failure.
sOpening OpenOnce(const char16_t* scenario)
{
    sOpening o;
    sWorld w;
    if (!StartProgram(w))
    {
        std::fprintf(stderr, "bench_siege_open: the program did not start (is the stage complete?)\n");
        return o;
    }
    const auto t0 = Clock::now();
    bool started = gGame.StartScenario(scenario);
    g_GameCallbackTable.UnbindAll();
    const cServerBattle* battle = started ? GetServerGame().GetServerBattle(0) : nullptr;
    while (battle && battle->m_iTicksRun < 1 && o.ticks < kMaxTicks)
    {
        gGame.AdvanceTick();
        GetServerGame().ServerTick();
        gGame.GetMessageSystem()->Update();
        ++o.ticks;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (battle && battle->m_iTicksRun >= 1)
    {
        o.seconds = seconds;
        for (const cServerBattleCastleComponent* c = battle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        {
            const float x = c->GetPosition().x;
            o.minX = o.components ? std::min(o.minX, x) : x;
            o.maxX = o.components ? std::max(o.maxX, x) : x;
            ++o.components;
        }
        o.companies = int32_t(battle->GetCompanies().size());
    }
    else
        std::fprintf(stderr, "bench_siege_open: %s did not reach its first battle tick\n",
                     started ? "the battle" : "the scenario");
    EndProgram(w);
    return o;
}

void Report(const char* name, std::vector<double> s, const sOpening& last)
{
    std::sort(s.begin(), s.end());
    const double best = s.front(), median = s[s.size() / 2], worst = s.back();
    std::printf("%-10s best %7.2f ms  median %7.2f ms  worst %7.2f ms  (%.0f%% of a tick; %d castle components "
                "from x %.0f to %.0f, %d companies, %d server ticks to the first battle tick)\n",
                name, best * 1e3, median * 1e3, worst * 1e3, 100.0 * best / kTickSeconds, last.components,
                double(last.minX), double(last.maxX), last.companies, last.ticks);
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char pattern[] = "/tmp/bench-siege-open-XXXXXX";
    if (!UseStagedInstall(pattern))
        return 1;
    std::vector<double> siege, field;
    sOpening lastSiege, lastField;
    for (int r = 0; r < rounds; ++r)
    {
        lastSiege = OpenOnce(u"SiegeTest");
        lastField = OpenOnce(u"FieldTest");
        if (lastSiege.seconds <= 0.0 || lastField.seconds <= 0.0)
            return 1;
        siege.push_back(lastSiege.seconds);
        field.push_back(lastField.seconds);
    }
    std::printf("Opening a battle scenario to its first battle tick, %d rounds each, alternating:\n", rounds);
    Report("SiegeTest", siege, lastSiege);
    Report("FieldTest", field, lastField);
    const double best = *std::min_element(siege.begin(), siege.end());
    std::printf("SiegeTest opens in %.2f of a 66.7 ms tick: %s\n", best / kTickSeconds,
                best <= kTickSeconds ? "within the goal" : "over the goal");
    return 0;
}
