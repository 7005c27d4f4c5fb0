// The battle AI at work: the battle "SiegeTest" started headless as the
// player setup's Go starts it, both houses handed to the computer, each side
// filled up to 40 companies (footmen, bowmen, spearmen, cavalry and a few
// engines; the besieger's before the south wall, the castle owner's behind
// the castle), then ten minutes of game time (9,000 server ticks) played.
// Every think of a side's battle AI is timed by its profile timer; the server
// tick (which here is the battle's tick and little else) by the clock.
// Prints, per round: the thinks, their mean and worst time (the worst a tick
// spent thinking, both sides together when they think on one tick), the
// battle's mean tick and the AI's share of it, and how the battle stood at
// the end. Goal: a share under 5 %, no think over 10 ms.
//
//   bench_battle_ai [rounds] [seconds of game time]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ProgramBench.h"
#include "battle/cBattleBehaviorImp.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cFixed.h"
#include "core/cProfileTimerSet.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "net/cMessageSystem.h"
#include "platform/win/WinControl.h"
#include "resource/cServerGame.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
using namespace program_bench;
using Clock = std::chrono::steady_clock;
constexpr int32_t kCompaniesPerSide = 40;

struct sRound
{
    int32_t ticks = 0, thinks = 0, thinkTicks = 0, companies[2] = {0, 0}, left[2] = {0, 0};
    double thinkSeconds = 0.0, worstThink = 0.0, tickSeconds = 0.0;
    bool decided = false;
};

int32_t CountCompanies(const cServerBattle& b, int32_t player, bool fighting)
{
    int32_t n = 0;
    for (const auto& c : b.GetCompanies())
        n += c->m_iPlayerID == player &&
             (!fighting || (c->m_iUnitCount > 0 && c->m_iState != cServerBattleCompany::STATE_WITHDRAWN &&
                            c->m_iState != cServerBattleCompany::STATE_SURRENDERED));
    return n;
}

// Fills the player's side up to the count: a grid of companies from (x0, y0)
// with the given spacing, cycling through the types.
void FillSide(cServerBattle& b, int32_t player, float x0, float y0, float dy, const std::vector<const char*>& types)
{
    const cUnitType* knight = gGame.m_pUnitTypes->FindUnitType("Knight");
    for (int32_t i = 0; CountCompanies(b, player, false) < kCompaniesPerSide; ++i)
    {
        const cUnitType* soldiers = gGame.m_pUnitTypes->FindUnitType(types[size_t(i) % types.size()]);
        if (!soldiers)
            continue;
        const bool engine = soldiers->m_Stats.m_iBasicType >= BASIC_TOWER;
        const float at[2] = {x0 + float(i % 8) * 55.0f, y0 + float(i / 8) * dy};
        const int32_t formation = soldiers->m_Formations.empty() ? -1 : soldiers->m_Formations.front();
        cServerBattleCompany* c =
            b.CreateCustomCompany(engine ? 1 : 20, player, at, cFixed::FromRaw(player == 0 ? 0xC000 : 0x4000),
                                  soldiers, engine ? nullptr : knight, cUnitStatsAdjustment{}, 0, formation);
        if (c)
            CreateShownClientCompany(c, soldiers, engine ? nullptr : knight, -1);
    }
}

sRound PlayOnce(int32_t ticks)
{
    sRound r;
    sWorld w;
    if (!StartProgram(w))
    {
        std::fprintf(stderr, "bench_battle_ai: the program did not start (is the stage complete?)\n");
        return r;
    }
    // The profile timers read the real counter.
    platform::win::SetManualClock(false);
    const bool started = gGame.StartScenario(u"SiegeTest");
    g_GameCallbackTable.UnbindAll();
    cServerBattle* battle = started ? GetServerGame().GetServerBattle(0) : nullptr;
    if (!battle)
    {
        std::fprintf(stderr, "bench_battle_ai: SiegeTest did not open its battle\n");
        EndProgram(w);
        return r;
    }
    for (int32_t p = 0; p < 2; ++p)
        if (cPlayer* player = GetPlayerList().GetPlayer(p))
            player->SetComputerControlled();
    FillSide(*battle, 0, 170.0f, 600.0f, 30.0f,
             {"Footmen", "Bowmen", "Spearmen", "Light Cavalry", "Footmen", "Crossbowmen", "Knights",
              "BATTERING_RAM_UNIT"});
    FillSide(*battle, 1, 170.0f, 170.0f, -25.0f, {"Spearmen", "Crossbowmen", "Footmen", "Bowmen", "Light Cavalry"});
    r.companies[0] = CountCompanies(*battle, 0, false);
    r.companies[1] = CountCompanies(*battle, 1, false);

    cProfileTimerSet& timers = cProfileTimerSet::Instance();
    cProfileTimer* think = FindProfileTimer(&timers, cBattleBehaviorImp::kThinkTimerName);
    const double frequency = double(timers.m_iFrequency);
    int64_t thinkTotal = think ? think->m_iTotal : 0;
    for (r.ticks = 0; r.ticks < ticks && !battle->IsDecided(); ++r.ticks)
    {
        gGame.AdvanceTick();
        const auto t0 = Clock::now();
        GetServerGame().ServerTick();
        r.tickSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        gGame.GetMessageSystem()->Update();
        if (!think)
            continue;
        const int64_t now = think->m_iTotal;
        if (now != thinkTotal)
        {
            const double s = double(now - thinkTotal) / frequency;
            r.thinkSeconds += s;
            r.worstThink = std::max(r.worstThink, s);
            ++r.thinkTicks;
            thinkTotal = now;
        }
    }
    // Both sides think every five seconds from their start.
    for (int32_t p = 0; p < 2; ++p)
        r.left[p] = CountCompanies(*battle, p, true);
    r.thinks = r.thinkTicks * 2;
    r.decided = battle->IsDecided();
    EndProgram(w);
    return r;
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    // The angle tables, as the program's start builds them with its window.
    BuildTrigTables();
    BuildAtanTable();
    char pattern[] = "/tmp/bench-battle-ai-XXXXXX";
    if (!UseStagedInstall(pattern))
        return 1;
    std::vector<double> shares, worsts;
    for (int i = 0; i < rounds; ++i)
    {
        const sRound r = PlayOnce(seconds * cServerGame::kTicksPerSecond);
        if (r.ticks == 0)
            return 1;
        const double meanThink = r.thinks ? r.thinkSeconds / r.thinks : 0.0;
        const double meanTick = r.tickSeconds / r.ticks;
        const double share = r.tickSeconds > 0.0 ? r.thinkSeconds / r.tickSeconds : 0.0;
        shares.push_back(share);
        worsts.push_back(r.worstThink);
        std::printf("round %d: %d + %d companies, %d ticks (%.0f s of game time)%s; %d thinks: mean %.3f ms, "
                    "worst %.3f ms; battle tick mean %.3f ms; AI share %.2f %%; fighting at the end %d / %d\n",
                    i + 1, r.companies[0], r.companies[1], r.ticks, r.ticks / double(cServerGame::kTicksPerSecond),
                    r.decided ? " (decided early)" : "", r.thinks, meanThink * 1e3, r.worstThink * 1e3,
                    meanTick * 1e3, share * 100.0, r.left[0], r.left[1]);
    }
    std::sort(shares.begin(), shares.end());
    std::sort(worsts.begin(), worsts.end());
    std::printf("AI share: best %.2f %%, median %.2f %%, worst %.2f %%; worst think: best %.3f ms, median %.3f ms, "
                "worst %.3f ms (goals: under 5 %%, under 10 ms)\n",
                shares.front() * 100.0, shares[shares.size() / 2] * 100.0, shares.back() * 100.0,
                worsts.front() * 1e3, worsts[worsts.size() / 2] * 1e3, worsts.back() * 1e3);
    return 0;
}
