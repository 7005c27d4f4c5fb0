// A bundled battle scenario read from the staged installation, with the
// game's unit types loaded so that its companies' types are found; the
// company records and the previous unit types are put back afterwards, and a
// tutorial battle's library name and flag are cleared.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "ScenarioFileFixture.h"
#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cUnitTypeDatabase.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cTriggerLibrary.h"

namespace scenario_file
{
class StagedBattleScenarioTest : public ScenarioFileTest
{
protected:
    void SetUp() override
    {
        ScenarioFileTest::SetUp();
        cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
        cFileSystem::InvalidateCache();
        auto types = std::make_unique<cUnitTypeDatabase>();
        ASSERT_TRUE(types->Load(cUnitTypeDatabase::kFileName));
        std::swap(gGame.m_pUnitTypes, types);
        m_pSavedTypes = std::move(types);
    }
    void TearDown() override
    {
        gScenarioTriggerLibrary[0] = 0;
        gbBattleTutorial = 0;
        GetBattleScenarioCompanyManager().DeleteRecords();
        gGame.m_pUnitTypes = std::move(m_pSavedTypes);
        ScenarioFileTest::TearDown();
    }
    std::unique_ptr<cUnitTypeDatabase> m_pSavedTypes;
};
}  // namespace scenario_file
