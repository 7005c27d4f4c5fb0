// What the first lesson's script library costs the world tick: the scenario
// "FieldLesson1" on "FieldLesson.qxm" started headless as the game starts it,
// with its library "FieldLesson1.iel" attached, runs a number of game ticks
// (server tick with the world's rules and scripts, message system, no
// frames); then the same start runs as long with no library. The two
// alternate over several rounds in one process. Prints the microseconds per
// tick of both (best round and the spread) and the ratio of their best rounds.
// Goal: the library costs at most 1.2x.
//
//   bench_field_lesson [ticks [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramBench.h"
#include "core/RandomGenerator.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptImplementation.h"
#include "scenario/cTriggerLibrary.h"

namespace
{
using namespace program_bench;
using Clock = std::chrono::steady_clock;
constexpr int32_t kSeed = 20261220;

// "FieldLesson1" started from nothing, its library attached when asked; false
// with a line on stderr when a step fails.
bool StartLesson(sWorld& w, bool library)
{
    if (!StartProgram(w))
        return false;
    g_randomGenerator.SetState(kSeed);
    if (!g_pServerParcelTable || !gGame.StartScenario(u"FieldLesson1") || !g_pServerParcelTable->GetParcel(1))
    {
        std::fprintf(stderr, "bench_field_lesson: \"FieldLesson1\" did not start with its parcels (is the map staged?)\n");
        return false;
    }
    // The measured ticks write no autosaves (nor run any other shell callback).
    g_GameCallbackTable.UnbindAll();
    if (library)
    {
        const std::u16string path = std::u16string(kTriggerLibraryFolder) + gScenarioTriggerLibrary;
        if (!LoadTriggerLibrary(path.c_str()))
        {
            std::fprintf(stderr, "bench_field_lesson: the library \"FieldLesson1.iel\" did not load (is it staged?)\n");
            return false;
        }
    }
    return true;
}

// Seconds per tick of one run (the rules on WORLD at its end in *rules); 0
// when the start failed.
double RunOnce(long ticks, bool library, size_t* rules)
{
    sWorld w;
    if (!StartLesson(w, library))
    {
        EndProgram(w);
        return 0.0;
    }
    const auto t0 = Clock::now();
    for (long t = 0; t < ticks; ++t)
        ServerTick();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (cEntity* world = GetEntityRegistry().GetWorld())
        *rules = world->GetEngine()->GetAllRules().size();
    UnloadTriggerLibrary();
    EndProgram(w);
    return seconds / double(ticks);
}
}  // namespace

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 9000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char pattern[] = "/tmp/bench-field-lesson-XXXXXX";
    if (!UseStagedInstall(pattern))
        return 1;

    std::vector<double> with, without;
    size_t rulesWith = 0, rulesWithout = 0;
    for (int r = 0; r < rounds; ++r)
    {
        with.push_back(RunOnce(ticks, true, &rulesWith));
        without.push_back(RunOnce(ticks, false, &rulesWithout));
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    const auto a = std::minmax_element(with.begin(), with.end());
    const auto n = std::minmax_element(without.begin(), without.end());
    if (*a.first <= 0.0 || *n.first <= 0.0)
        return 1;
    const double ratio = *a.first / *n.first;
    std::printf("\"FieldLesson1\" on \"FieldLesson.qxm\", %ld ticks, %d rounds\n", ticks, rounds);
    std::printf("with FieldLesson1.iel  %9.2f us per tick (rounds %.2f .. %.2f; %zu rules on WORLD)\n",
                *a.first * 1e6, *a.first * 1e6, *a.second * 1e6, rulesWith);
    std::printf("without a library      %9.2f us per tick (rounds %.2f .. %.2f; %zu rules on WORLD)\n",
                *n.first * 1e6, *n.first * 1e6, *n.second * 1e6, rulesWithout);
    std::printf("library cost           %9.2fx (goal at most 1.2x)\n", ratio);
    return ratio <= 1.2 ? 0 : 1;
}
