// Houses for the computer-house tests: the politics fixture's game of houses,
// regions of a chosen number of parcels held by a house, and an installation
// folder of the test's own holding the personality files a test writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ai/cAIPlayer.h"
#include "core/FileSystem.h"
#include "houses/PoliticsFixture.h"
#include "scenario/cScenarioGoalList.h"

class AIHousesTest : public PoliticsTest
{
protected:
    void SetUp() override
    {
        PoliticsTest::SetUp();
        m_Root = std::filesystem::temp_directory_path() / ("ai_houses_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Root / "AI" / "InstantPersonality");
        std::filesystem::create_directories(m_Root / "AI" / "CorePersonality");
        std::filesystem::create_directories(m_Root / "user");
        cFileSystem::SetInstallFolder(m_Root.string());
        cFileSystem::SetUserFolder((m_Root / "user").string());
        gGame.m_uTickPauseFlags = 0;
    }
    void TearDown() override
    {
        GetScenarioGoalList().Clear();
        PoliticsTest::TearDown();
        std::filesystem::remove_all(m_Root);
    }
    void WriteFile(const std::string& relative, const std::string& text)
    {
        std::ofstream(m_Root / relative) << text;
        cFileSystem::InvalidateCache();
    }
    // A region (IDs from 1) of n parcels (IDs from 10 x region) held by the house.
    void GiveRegion(int32_t house, int32_t region, int32_t parcels)
    {
        HoldRegion(region, house);
        cRegion* r = gGame.GetRegionList()->GetRegion(region);
        for (int32_t i = 0; i < parcels; ++i)
            r->AddParcel(10 * region + i);
        House(house).AddRegionID(region);
    }
    // A computer house with a controller of the core personality named.
    cAIPlayer& MakeComputer(int32_t house, const char* personality)
    {
        House(house).SetComputerControlled();
        House(house).m_pAI = std::make_unique<cAIPlayer>(house, personality);
        return *House(house).GetAIController();
    }
    std::filesystem::path m_Root;
};
