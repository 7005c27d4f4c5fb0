// A scenario test on one of the staged kingdom maps: the stage is the install
// folder, the map is loaded as the game loads it and the vassal tables are
// read; afterwards the maps are deleted and no library name is left behind.
#pragma once

#include "ScenarioFileFixture.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/cSerializeGame.h"

namespace scenario_file
{
class StagedMapScenarioTest : public ScenarioFileTest
{
protected:
    // The map's path inside the stage, as "Map\\Resource\\<name>.qxm".
    explicit StagedMapScenarioTest(const char16_t* pMapPath) : m_pMapPath(pMapPath) {}

    void SetUp() override
    {
        ScenarioFileTest::SetUp();
        cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
        cFileSystem::InvalidateCache();
        ParcelRegions().Reset();
        cGameGeneralInfo info;
        cSerializeMap load(m_pMapPath);
        cChunkOwners owners{&gGame.GetMapList(), &info, nullptr, nullptr};
        load.SetOwners(owners);
        ASSERT_TRUE(load.Load());
        ASSERT_NE(KingdomMap(), nullptr);
        m_Vassals.GetDB().LoadTables();
    }
    void TearDown() override
    {
        gScenarioTriggerLibrary[0] = 0;
        ScenarioFileTest::TearDown();
        gGame.GetMapList().SetCurrentMap(-1);
        gGame.GetMapList().DeleteMaps();
    }

private:
    const char16_t* m_pMapPath;
};
}  // namespace scenario_file
