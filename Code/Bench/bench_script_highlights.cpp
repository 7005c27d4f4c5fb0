// Scenario script highlights benchmark: 500 blinking parcels (with their
// parcel objects), 100 blinking armies (each with its knight and a client
// graphic) and 100 map-drawn tile markers. Measures, in the same run, the
// world tick without any of them, the world tick with them (the script's
// Update toggles the parcels every half second of ticks), and the per-frame
// highlight pass of the maps' draw (the units lit, the markers iterated as the
// overview map does). Prints the best of several rounds of each (goal: the
// per-frame pass under 0.2 ms).
//
//   bench_script_highlights [loops [rounds]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "BestSeconds.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "core/cFrameTimer.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kParcels = 500;
constexpr int32_t kArmies = 100;
constexpr int32_t kMarkers = 100;
constexpr float kSecondsPerTick = 1.0f / 15.0f;

// A graphic that keeps its marks, as the kingdom map's army graphics do
// until they are drawn.
class cMarkedGraphic : public cClientGraphic
{
public:
    using cClientGraphic::cClientGraphic;
    void Draw() override { m_bSelectedMark = m_bHighlightedMark = 0; }
    void SetMarks(bool selected, bool highlighted) override
    {
        m_bSelectedMark = selected;
        m_bHighlightedMark = highlighted;
    }
};
}  // namespace

int main(int argc, char** argv)
{
    const long loops = argc > 1 ? std::max(1L, std::atol(argv[1])) : 20000L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    gGame.m_uFlags |= GAME_FLAG_GAME_START;
    cFrameTimer::Instance().m_iFrameCount = 2;
    cServerGame& server = GetServerGame();
    cScriptImplementation& script = GetScriptInterface();
    cEntityRegistry& registry = GetEntityRegistry();

    const float origin[3] = {0, 0, 0};
    for (int32_t id = 0; id < kParcels; ++id)
        server.GetResourceLevel().m_Parcels.CreateParcel(0, id, origin);
    std::vector<std::unique_ptr<cServerResourceArmy>> armies;
    std::vector<std::unique_ptr<cClientGameObject>> clients;
    std::vector<cKnight*> knights;
    for (int32_t i = 0; i < kArmies; ++i)
    {
        armies.push_back(std::make_unique<cServerResourceArmy>());
        clients.push_back(std::make_unique<cClientGameObject>());
        cKnight* pKnight = GetKnightList().CreateKnight(0, -1);
        knights.push_back(pKnight);
        cServerResourceArmyData& data = armies.back()->GetArmyData();
        data.m_iObjectId = 1000 + i;
        data.AddKnight(pKnight);
        pKnight->GetData().SetArmy(&data);
        clients.back()->SetGraphic(new cMarkedGraphic(clients.back().get()));
        data.m_pClientObject = clients.back().get();
    }

    auto worldTick = [&] {
        ++server.m_iTick;
        registry.Tick(kSecondsPerTick);
    };
    long markersSeen = 0, armiesLit = 0;
    auto highlightPass = [&] {
        ++server.m_iTick;   // both halves of the blink are measured
        script.ApplyUnitBlink();
        cTilePos at;
        void* pData = nullptr;
        script.BeginTileMarkerIteration();
        while (script.GetNextTileMarker(&at, &pData))
            ++markersSeen;
        for (const auto& c : clients)
        {
            armiesLit += c->m_pGraphic->m_bHighlightedMark;
            c->m_pGraphic->Draw();
        }
    };

    const double plainTick = BestSeconds(rounds, loops, worldTick);
    for (int32_t id = 0; id < kParcels; ++id)
        script.BlinkParcel(id);
    for (cKnight* pKnight : knights)
        script.BlinkArmy(pKnight->GetID(), false);
    for (int32_t i = 0; i < kMarkers; ++i)
    {
        const cTilePos tile{i % 64, i / 64};
        script.ShowTileMarker(&tile, true, nullptr);
    }
    const auto [highlightTick, pass] = BestSecondsAlternating(rounds, loops, worldTick, highlightPass);
    benchmark::DoNotOptimize(markersSeen);

    const double plainUs = plainTick / double(loops) * 1e6, tickUs = highlightTick / double(loops) * 1e6;
    const double passUs = pass / double(loops) * 1e6;
    std::printf("world tick without highlights              %9.3f us\n", plainUs);
    std::printf("world tick with 500 parcels, 100 armies    %9.3f us\n", tickUs);
    std::printf("per-frame highlight pass (+100 markers)    %9.3f us  (goal under 200 us)\n", passUs);
    std::printf("(parcel table %s, parcels lit now %zu, armies lit %ld, markers seen %ld)\n",
                g_pServerParcelTable ? "up" : "missing", script.m_ParcelOverlayLit.count(), armiesLit, markersSeen);

    script.Reset();
    for (size_t i = 0; i < armies.size(); ++i)
    {
        armies[i]->GetArmyData().m_pClientObject = nullptr;
        armies[i]->GetArmyData().ReleaseAllKnights();
        GetKnightList().DeleteKnight(knights[i]);
    }
    return 0;
}
