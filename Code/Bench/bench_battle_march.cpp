// Marching across a battle map: a battle scenario written for the benchmark
// (40 companies of 25 footmen of house 0, each led by its knight, in five
// ranks of eight across the south of Field01.qxb; one small company of house
// 1 far off in the north-west corner, so that the battle stays undecided) is
// started headless as the player setup's Go starts it and run to its first
// battle tick; then every company of house 0 is ordered to the mirror of its
// place in the north, as the player's orders go (the message system's move
// request), and the server ticks of the march are timed one by one. Each
// round starts the program anew. Prints, per round and over the rounds (best,
// median, worst), the mean server tick of the march and its share of the
// 66.7 ms game tick (the goal: under 3 %), the slowest single tick, and how
// far the companies came.
//
//   bench_battle_march [rounds] [ticks]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramBench.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "core/FileSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
constexpr double kTickSeconds = 1.0 / 15.0;
constexpr int32_t kColumns = 8, kRows = 5, kSoldiers = 25;
constexpr float kLeft = 110.0f, kColumnStep = 78.0f, kFront = 560.0f, kRowStep = 40.0f;
constexpr float kMapSide = 128 * 6.0f;
constexpr const char16_t* kScenario = u"MarchBench";

// The benchmark's scenario in the user folder's scenarios.
bool WriteScenario(const std::filesystem::path& user)
{
    std::filesystem::create_directories(user / "scenarios");
    std::ofstream out(user / "scenarios" / "MarchBench.txt", std::ios::binary);
    out << "BATTLE_SCENARIO\r\nMAP_NAME\tField01.qxb\r\n"
           "HOUSE\tAldwyn\tHUMAN\tRandom.aip\t0\t3\t3\t3\t0\t\r\n"
           "HOUSE\tBrennar\tAI\tAggressive.aip\t0\t3\t3\t3\t0\t\r\n"
           "HOUSE_POLITICAL_AT_WAR\tAldwyn\tBrennar\r\n";
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
            out << "BATTLE_COMPANY\t" << kSoldiers << "\t0\t" << int(kLeft + float(c) * kColumnStep) << "\t"
                << int(kFront + float(r) * kRowStep) << "\tN\tFootmen\r\n";
    out << "BATTLE_COMPANY\t5\t1\t60\t60\tS\tSpearmen\r\n";
    out.close();
    cFileSystem::InvalidateCache();
    return bool(out);
}

struct sMarch
{
    double meanSeconds = 0.0, slowestSeconds = 0.0;
    int32_t companies = 0, units = 0, ordered = 0, stillMoving = 0;
    float meanAdvance = 0.0f;  // how far north house 0's units came, on the mean
    bool bDecided = false;
};

float MeanY(const cServerBattle& b, int32_t& units)
{
    double sum = 0.0;
    units = 0;
    for (const auto& c : b.GetCompanies())
        if (c->m_iPlayerID == 0)
            for (const cServerBattleUnit* u = c->GetFirstUnit(); u; u = u->m_pNextInCompany)
                if (const cServerBattleGameObjectData* d = u->GetData())
                    sum += d->m_Position[1], ++units;
    return units ? float(sum / units) : 0.0f;
}

// One round: the program started, the scenario to its first battle tick, the
// orders, then the timed ticks; false when a step fails.
bool MarchOnce(const std::filesystem::path& user, int32_t ticks, sMarch& m)
{
    sWorld w;
    cServerBattle* battle = StartProgram(w) && WriteScenario(user) ? StartBattleScenario(kScenario) : nullptr;
    const bool ok = battle != nullptr;
    if (ok)
    {
        for (const auto& c : battle->GetCompanies())
        {
            ++m.companies;
            if (c->m_iPlayerID != 0)
                continue;
            const float to[2] = {c->m_Position[0], kMapSide - c->m_Position[1]};
            gGame.GetMessageSystem()->RequestMoveCompany(battle->m_iBattleID, c->m_iCompanyID, to,
                                                         c->m_fxFacing.raw, 0, -1.0f);
            ++m.ordered;
        }
        const float startY = MeanY(*battle, m.units);
        const sTickTimes times = TimeServerTicks(ticks);
        m.meanSeconds = times.meanSeconds;
        m.slowestSeconds = times.slowestSeconds;
        int32_t units = 0;
        m.meanAdvance = startY - MeanY(*battle, units);
        for (const auto& c : battle->GetCompanies())
            m.stillMoving += c->m_iPlayerID == 0 && c->GetState() == cServerBattleCompany::STATE_MOVING;
        m.bDecided = battle->IsDecided();
    }
    EndProgram(w);
    return ok;
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int32_t ticks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    char pattern[] = "/tmp/bench-battle-march-XXXXXX";
    if (!UseStagedInstall(pattern))
        return 1;
    std::vector<double> means;
    sMarch last;
    for (int r = 0; r < rounds; ++r)
    {
        last = sMarch();
        if (!MarchOnce(pattern, ticks, last))
        {
            std::fprintf(stderr, "bench_battle_march: the battle did not reach its first tick (is the stage complete?)\n");
            return 1;
        }
        means.push_back(last.meanSeconds);
        std::printf("round %d: %7.3f ms a tick (%5.2f %%), slowest tick %7.3f ms; %d units came %.0f ft north, "
                    "%d of %d companies still marching%s\n",
                    r + 1, last.meanSeconds * 1e3, 100.0 * last.meanSeconds / kTickSeconds, last.slowestSeconds * 1e3,
                    last.units, double(last.meanAdvance), last.stillMoving, last.ordered,
                    last.bDecided ? " (decided: the round is void)" : "");
    }
    std::sort(means.begin(), means.end());
    const double best = means.front(), median = means[means.size() / 2], worst = means.back();
    std::printf("%d units in %d companies marching across Field01.qxb, %d server ticks a round, %d rounds:\n",
                last.units, last.ordered, ticks, rounds);
    std::printf("mean tick best %.3f ms  median %.3f ms  worst %.3f ms: %.2f / %.2f / %.2f %% of the %.1f ms tick\n",
                best * 1e3, median * 1e3, worst * 1e3, 100.0 * best / kTickSeconds, 100.0 * median / kTickSeconds,
                100.0 * worst / kTickSeconds, kTickSeconds * 1e3);
    std::printf("median against the goal of 3 %%: %s\n", median / kTickSeconds < 0.03 ? "within the goal" : "over the goal");
    return 0;
}
