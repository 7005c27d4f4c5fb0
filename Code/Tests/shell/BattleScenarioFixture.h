// The game object with a fresh state for a test that starts a battle scenario
// of the staged installation headless: the install folder the stage, the map
// list, the unit types and the vassal tables loaded, the user house 0, and a
// resource-level battle system of its own; everything put back at the end.
#pragma once

#include <filesystem>
#include <memory>
#include <utility>

#include "ShellFixture.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "houses/cVassalSystem.h"
#include "maps/cMapList.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/util_Game.h"

class BattleScenarioTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        cFileSystem::SetInstallFolder((std::filesystem::path(GAME_BINARY_DIR) / "stage").string());
        cFileSystem::InvalidateCache();
        ASSERT_TRUE(gGame.m_MapList.initialize());
        m_pSavedSystem = std::exchange(g_pResourceBattleSystem, &m_System);
        auto types = std::make_unique<cUnitTypeDatabase>();
        ASSERT_TRUE(types->Load(cUnitTypeDatabase::kFileName));
        std::swap(gGame.m_pUnitTypes, types);
        m_pSavedTypes = std::move(types);
        m_pSavedVassals = std::exchange(g_pVassalSystem, &m_Vassals);
        m_Vassals.GetDB().LoadTables();
        gGame.m_User.m_iPlayerID = 0;
    }
    void TearDown() override
    {
        gGame.ResetBattleState();
        g_pVassalSystem = m_pSavedVassals;
        gGame.m_pUnitTypes = std::move(m_pSavedTypes);
        g_pResourceBattleSystem = m_pSavedSystem;
        gGame.m_User.m_iPlayerID = -1;
        gGame.GetMapList().DeleteMaps();
        ShellTest::TearDown();
    }

    cServerResourceBattleSystem m_System;
    cServerResourceBattleSystem* m_pSavedSystem = nullptr;
    std::unique_ptr<cUnitTypeDatabase> m_pSavedTypes;
    cVassalSystem m_Vassals;
    cVassalSystem* m_pSavedVassals = nullptr;
};
