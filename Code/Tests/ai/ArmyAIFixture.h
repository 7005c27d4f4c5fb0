// The army AI's tests' world: a small open kingdom map of 24 x 24 tiles in
// the game's map list with a path finder over it, a plain movement rate (2 s a
// tile, no foraging penalty), the events the houses are sent kept, and armies
// of the real army list standing on tiles. Base is the test's own fixture
// base, set up before the world and torn down after it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "EventRecorder.h"
#include "PathFixture.h"
#include "ServerReset.h"
#include "ai/cFindMove.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "resource/cArmyTuning.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "shell/util_Game.h"

// The agreements the server is asked to make: type, from, to.
class cWarRecorder : public cAgreementSystem
{
public:
    int32_t ServerCreateAgreement(int32_t type, int32_t from, int32_t to, float, int32_t, int32_t, int32_t) override
    {
        m_Made.push_back({type, from, to});
        return 0;
    }
    std::vector<std::array<int32_t, 3>> m_Made;
};

template <class Base = ::testing::Test> class ArmyAIFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ResetServerGame();
        auto map = std::make_unique<cKingdomMap>();
        ASSERT_NO_FATAL_FAILURE(path_test::PathMap::BuildGrids(*map, 24, 24, 1));
        m_pMap = map.get();
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        m_Finder.Init();
        m_Finder.UseMaps(m_pMap, nullptr);
        m_SavedTuning = g_ArmyTuning;
        g_ArmyTuning.m_fBaseMovementRate = 2.0f;
        for (float& f : g_ArmyTuning.m_ForagingMovementPenalty)
            f = 1.0f;
        m_pEvents = std::make_unique<cEventRecording>();
    }
    void TearDown() override
    {
        ResetServerGame();
        m_pEvents.reset();
        g_ArmyTuning = m_SavedTuning;
        // No search runs on the map once it is gone.
        m_Finder.Shutdown();
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        GetPoliticalRelationships().Reset();
        Base::TearDown();
    }
    cServerArmyList& Armies() { return GetServerGame().GetResourceLevel().m_Armies; }
    cServerResourceArmy& AddArmy(int32_t owner, int32_t x, int32_t y)
    {
        float at[3];
        m_pMap->GetTileWorldPosition(x, y, at);
        cServerResourceArmy* army = Armies().CreateArmy(-1, at);
        army->GetArmyData().m_iOwnerPlayerId = owner;
        army->GetArmyData().PlaceAt(at);
        army->GetArmyData().ResetMoveTarget();
        Armies().mAddArmy2List(army);
        return *army;
    }
    // Ticks of StepAlongPath until the army stands on its target.
    static int32_t TicksToArrive(cServerResourceArmyAI& ai)
    {
        int32_t ticks = 1;
        while (!ai.StepAlongPath() && ticks < 1000)
            ++ticks;
        return ticks;
    }
    // One resource-level tick as far as armies go: results handed over, every army's AI.
    void Tick()
    {
        m_Finder.DispatchResults();
        Armies().Tick();
        ++GetServerGame().m_iTick;
    }

    cKingdomMap* m_pMap = nullptr;
    cFindMove m_Finder;
    cArmyTuning m_SavedTuning;
    std::unique_ptr<cEventRecording> m_pEvents;
};
