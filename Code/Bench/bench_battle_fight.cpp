// A battle fought on Field01.qxb: a battle scenario written for the benchmark
// (40 companies, 20 a side, 1,000 soldiers: each side ten companies of 27
// footmen or spearmen in its front line, two more behind them with seven of
// 25 bowmen or crossbowmen and one catapult in its second line; each company
// led by its knight) is started headless as the player setup's Go starts it
// and run to its first battle tick; then every company is ordered to attack
// the enemy company across from it (the catapults the enemy's middle), as the
// player's orders go (the message system's attack request), and the server
// ticks of the fight (cServerBattle::Tick with the message queue around it)
// are timed one by one. Each round starts the program anew. Prints, per
// round and over the rounds (best, median, worst), the mean server tick and
// its share of the 66.7 ms game tick (the goal: under 5 %), the slowest
// single tick (the goal: no tick over 20 %), and how many fell.
//
//   bench_battle_fight [rounds] [ticks]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramBench.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "core/FileSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
constexpr double kTickSeconds = 1.0 / 15.0;
constexpr int32_t kColumns = 10;
constexpr float kLeft = 96.0f, kColumnStep = 64.0f;
// The front lines 60 ft apart across the middle of the 768 ft field, the
// second lines 45 ft behind them.
constexpr float kFront[2] = {414.0f, 354.0f}, kBehind = 45.0f;
constexpr const char16_t* kScenario = u"FightBench";

// The benchmark's scenario in the user folder's scenarios.
bool WriteScenario(const std::filesystem::path& user)
{
    std::filesystem::create_directories(user / "scenarios");
    std::ofstream out(user / "scenarios" / "FightBench.txt", std::ios::binary);
    out << "BATTLE_SCENARIO\r\nMAP_NAME\tField01.qxb\r\n"
           "HOUSE\tAldwyn\tHUMAN\tRandom.aip\t0\t3\t3\t3\t0\t\r\n"
           "HOUSE\tBrennar\tAI\tAggressive.aip\t0\t3\t3\t3\t0\t\r\n"
           "HOUSE_POLITICAL_AT_WAR\tAldwyn\tBrennar\r\n";
    const char* melee[2] = {"Footmen", "Spearmen"};
    const char* missile[2] = {"Bowmen", "Crossbowmen"};
    for (int32_t side = 0; side < 2; ++side)
    {
        const float toBack = side == 0 ? kBehind : -kBehind;
        const char* facing = side == 0 ? "N" : "S";
        for (int32_t c = 0; c < kColumns; ++c)
        {
            const int x = int(kLeft + float(c) * kColumnStep);
            out << "BATTLE_COMPANY\t27\t" << side << "\t" << x << "\t" << int(kFront[side]) << "\t" << facing << "\t"
                << melee[side] << "\r\n";
            // The second line: melee at both ends, the catapult in the middle.
            const int y = int(kFront[side] + toBack);
            if (c == 0 || c == kColumns - 1)
                out << "BATTLE_COMPANY\t27\t" << side << "\t" << x << "\t" << y << "\t" << facing << "\t"
                    << melee[side] << "\r\n";
            else if (c == kColumns / 2)
                out << "BATTLE_COMPANY\t1\t" << side << "\t" << x << "\t" << y << "\t" << facing
                    << "\tCATAPULT_UNIT\r\n";
            else
                out << "BATTLE_COMPANY\t25\t" << side << "\t" << x << "\t" << y << "\t" << facing << "\t"
                    << missile[side] << "\r\n";
        }
    }
    out.close();
    cFileSystem::InvalidateCache();
    return bool(out);
}

struct sFight
{
    double meanSeconds = 0.0, slowestSeconds = 0.0;
    int32_t companies = 0, ordered = 0, unitsBefore = 0, unitsAfter = 0;
    bool bDecided = false;
};

int32_t CountUnits(const cServerBattle& b)
{
    int32_t n = 0;
    for (const cServerBattleUnit* u = b.GetFirstUnit(); u; u = u->m_pNextUnit)
        ++n;
    return n;
}

// The enemy company whose place is nearest to the point.
const cServerBattleCompany* NearestEnemy(const cServerBattle& b, int32_t player, float x, float y)
{
    const cServerBattleCompany* best = nullptr;
    float bestD = 0.0f;
    for (const auto& c : b.GetCompanies())
    {
        if (c->m_iPlayerID == player || c->m_iUnitCount <= 0)
            continue;
        const float dx = c->m_Position[0] - x, dy = c->m_Position[1] - y, d = dx * dx + dy * dy;
        if (!best || d < bestD)
            best = c.get(), bestD = d;
    }
    return best;
}

// One round: the program started, the scenario to its first battle tick, the
// orders, then the timed ticks; false when a step fails.
bool FightOnce(const std::filesystem::path& user, int32_t ticks, sFight& f)
{
    sWorld w;
    cServerBattle* battle = StartProgram(w) && WriteScenario(user) ? StartBattleScenario(kScenario) : nullptr;
    const bool ok = battle != nullptr;
    if (ok)
    {
        for (const auto& c : battle->GetCompanies())
        {
            ++f.companies;
            // Across the field from the company; the catapults at the middle.
            const bool engine = c->m_iUnitCount == 1;
            const float x = engine ? kLeft + kColumnStep * (kColumns / 2) : c->m_Position[0];
            const float y = kFront[1 - c->m_iPlayerID];
            if (const cServerBattleCompany* enemy = NearestEnemy(*battle, c->m_iPlayerID, x, y))
            {
                gGame.GetMessageSystem()->RequestAttackCompany(battle->m_iBattleID, c->m_iCompanyID,
                                                               enemy->m_iCompanyID);
                ++f.ordered;
            }
        }
        f.unitsBefore = CountUnits(*battle);
        const sTickTimes times = TimeServerTicks(ticks);
        f.meanSeconds = times.meanSeconds;
        f.slowestSeconds = times.slowestSeconds;
        f.unitsAfter = CountUnits(*battle);
        f.bDecided = battle->IsDecided();
    }
    EndProgram(w);
    return ok;
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int32_t ticks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    char pattern[] = "/tmp/bench-battle-fight-XXXXXX";
    if (!UseStagedInstall(pattern))
        return 1;
    std::vector<double> means, slowest;
    sFight last;
    for (int r = 0; r < rounds; ++r)
    {
        last = sFight();
        if (!FightOnce(pattern, ticks, last))
        {
            std::fprintf(stderr, "bench_battle_fight: the battle did not reach its first tick (is the stage complete?)\n");
            return 1;
        }
        means.push_back(last.meanSeconds);
        slowest.push_back(last.slowestSeconds);
        std::printf("round %d: %7.3f ms a tick (%5.2f %%), slowest tick %7.3f ms (%5.2f %%); %d of %d units fell, "
                    "%d of %d companies ordered%s\n",
                    r + 1, last.meanSeconds * 1e3, 100.0 * last.meanSeconds / kTickSeconds, last.slowestSeconds * 1e3,
                    100.0 * last.slowestSeconds / kTickSeconds, last.unitsBefore - last.unitsAfter, last.unitsBefore,
                    last.ordered, last.companies, last.bDecided ? " (decided before the last tick)" : "");
    }
    std::sort(means.begin(), means.end());
    const double best = means.front(), median = means[means.size() / 2], worst = means.back();
    const double slowestTick = *std::max_element(slowest.begin(), slowest.end());
    std::printf("%d units in %d companies fighting on Field01.qxb, %d server ticks a round, %d rounds:\n",
                last.unitsBefore, last.companies, ticks, rounds);
    std::printf("mean tick best %.3f ms  median %.3f ms  worst %.3f ms: %.2f / %.2f / %.2f %% of the %.1f ms tick\n",
                best * 1e3, median * 1e3, worst * 1e3, 100.0 * best / kTickSeconds, 100.0 * median / kTickSeconds,
                100.0 * worst / kTickSeconds, kTickSeconds * 1e3);
    std::printf("slowest tick of all rounds %.3f ms: %.2f %%\n", slowestTick * 1e3, 100.0 * slowestTick / kTickSeconds);
    std::printf("against the goals (median under 5 %%, no tick over 20 %%): %s, %s\n",
                median / kTickSeconds < 0.05 ? "mean within" : "mean over",
                slowestTick / kTickSeconds <= 0.20 ? "slowest within" : "slowest over");
    return 0;
}
