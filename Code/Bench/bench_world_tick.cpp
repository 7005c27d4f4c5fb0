// World tick benchmark: 10,000 hot variables, each read by the condition of
// one of 10,000 rules on WORLD, and 1 % of the variables changing per tick.
// Beside it the floor: the same values written to plain ints and the changed
// rules' conditions called in a plain loop. Prints the best of several rounds
// of each, per tick, and the ratio (goal: within 2x).
//
//   bench_world_tick [ticks [rounds]]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/cFrameTimer.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr size_t kVariables = 10000;
constexpr size_t kChangedPerTick = kVariables / 100;

cHotInt* g_apValues[kVariables];
int32_t g_aiPlain[kVariables];
long g_lFired = 0;

// The library's conditions: each reads its own variable, as a library's do.
template <size_t I>
bool ValueCondition()
{
    return g_apValues[I]->Get() > 1;
}
template <size_t I>
bool PlainCondition()
{
    return g_aiPlain[I] > 1;
}
void Fire() { ++g_lFired; }

template <size_t... I>
constexpr std::array<IERuleCondition, sizeof...(I)> MakeConditions(std::index_sequence<I...>, bool bPlain)
{
    return {{(bPlain ? &PlainCondition<I> : &ValueCondition<I>)...}};
}
const std::array<IERuleCondition, kVariables> kValueConditions =
    MakeConditions(std::make_index_sequence<kVariables>(), false);
const std::array<IERuleCondition, kVariables> kPlainConditions =
    MakeConditions(std::make_index_sequence<kVariables>(), true);

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The variables that change in tick t: one in every hundred, a different one
// each tick.
size_t ChangedIndex(long t, size_t j) { return j * 100 + size_t(t % 100); }
}  // namespace

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? std::max(1L, std::atol(argv[1])) : 20000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    gGame.m_uFlags |= GAME_FLAG_GAME_START;
    cFrameTimer::Instance().m_iFrameCount = 2;

    cScriptImplementation& script = GetScriptInterface();
    cEntityRegistry& registry = GetEntityRegistry();
    cInferenceEngine& engine = *script.GetEntity("WORLD")->GetEngine();
    for (size_t i = 0; i < kVariables; ++i)
    {
        g_apValues[i] = static_cast<cHotInt*>(script.CreateHotVariable("value", "cHotInt"));
        g_apValues[i]->Set(0);
        g_apValues[i]->AddDependentRule(engine.CreateRule(kValueConditions[i], Fire, "rule"));
    }
    registry.Tick(1.0f / 15.0f);   // every rule evaluated once

    double tick = 1e9, floor = 1e9;
    long check = 0;
    long t = 0;
    for (int r = 0; r < rounds; ++r)
    {
        Clock::time_point t0 = Clock::now();
        for (long i = 0; i < ticks; ++i, ++t)
        {
            const int32_t v = int32_t(t / 100 % 2);   // 0 or 1: a change every time, no rule true
            for (size_t j = 0; j < kChangedPerTick; ++j)
                g_apValues[ChangedIndex(t, j)]->Set(v);
            registry.Tick(1.0f / 15.0f);
        }
        tick = std::min(tick, Seconds(t0) / double(ticks));
        t0 = Clock::now();
        for (long i = 0; i < ticks; ++i, ++t)
        {
            const int32_t v = int32_t(t / 100 % 2);
            for (size_t j = 0; j < kChangedPerTick; ++j)
                g_aiPlain[ChangedIndex(t, j)] = v;
            for (size_t j = 0; j < kChangedPerTick; ++j)
            {
                const size_t k = ChangedIndex(t, j);
                if (kPlainConditions[k]())
                    Fire();
                check += g_aiPlain[k];
            }
        }
        floor = std::min(floor, Seconds(t0) / double(ticks));
    }
    std::printf("World tick, %zu variables and rules, %zu changed a tick: %.3f us per tick, plain loop of the "
                "changed conditions %.3f us, ratio %.2f (fired %ld, check %ld)\n",
                kVariables, kChangedPerTick, tick * 1e6, floor * 1e6, tick / floor, g_lFired, check);
    for (size_t i = 0; i < kVariables; ++i)
    {
        for (cIERule* pRule : g_apValues[i]->GetDependents())
            engine.DeleteRule(pRule);
        script.DeleteHotVariable("cHotInt", g_apValues[i]);
    }
    return 0;
}
