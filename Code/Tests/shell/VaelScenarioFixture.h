// "Vael" started headless from the staged game's data as the front end's Go
// starts it (the start-up script, the dialogs, the unit types and vassal
// tables, the campaigns), with a vassal system and agreements of the test's
// own; a saved game loaded and started as Load Game does. A seed given sets
// the random generator just before the game starts, so that runs repeat. The
// tear-down takes the maps and the server's objects down again.
#pragma once

#include "ShellFixture.h"
#include "ServerReset.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "battle/cUnitTypeDatabase.h"
#include "core/RandomGenerator.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTilesetList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "scenario/cCampaignSystem.h"

class VaelScenarioTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_pSavedAgreements = g_pAgreementSystem;
        g_pAgreementSystem = &m_Agreements;
        m_pSavedVassals = g_pVassalSystem;
    }
    void TearDown() override
    {
        g_pAgreementSystem = m_pSavedAgreements;
        g_pVassalSystem = m_pSavedVassals;
        EndKingdomGame();
        ShellTest::TearDown();
    }
    // Call with ASSERT_NO_FATAL_FAILURE.
    void StartVael(std::optional<int32_t> seed = std::nullopt)
    {
        ASSERT_NO_FATAL_FAILURE(PrepareStart(seed));
        ASSERT_TRUE(gGame.StartScenario(u"Vael"));
    }
    // What the program has read when the front end's Go starts a scenario.
    // Call with ASSERT_NO_FATAL_FAILURE.
    void PrepareStart(std::optional<int32_t> seed = std::nullopt)
    {
        const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
        ASSERT_TRUE(std::filesystem::exists(stage / "Map" / "Resource" / "Vael.qxm"));
        cFileSystem::SetInstallFolder(stage.string());
        ASSERT_TRUE(gGame.m_MapList.initialize());
        // The map-object table the program reads at start: without it a load
        // drops every tree and building whose type it does not know.
        cMapObjectDatabase& objects = GetMapObjectDatabase();
        ASSERT_TRUE(objects.GetRecordCount() > 0 || objects.LoadTable(cMapObjectDatabase::kFileName));
        // The texts first, as the program loads them: the tile set's terrain
        // types are named by text keys, and armies find no ground to march on
        // without them.
        LoadTextLibraryFile(u"qarv3text.dll");
        Interp()->RunFile(u"start.gs");
        ASSERT_TRUE(m_pDlg->LoadProject(u"qarv3.idp"));
        gGame.m_pUnitTypes->Load(cUnitTypeDatabase::kFileName);
        NewVassalSystem();
        m_Agreements.Clear();
        GetCampaignSystem().LoadCampaigns();
        if (seed)
            g_randomGenerator.SetState(*seed);
    }
    // A vassal system as a program starting afresh has it: the tables only.
    void NewVassalSystem()
    {
        m_pVassals = std::make_unique<cVassalSystem>();
        g_pVassalSystem = m_pVassals.get();
        g_pVassalSystem->GetDB().LoadTables();
    }
    // Call with ASSERT_NO_FATAL_FAILURE.
    void LoadAndStart(const char16_t* pFileName, std::optional<int32_t> seed = std::nullopt)
    {
        gGame.m_uFlags |= GAME_FLAG_GAME_LOADED;
        gGame.EndGame();
        ASSERT_TRUE(gGame.LoadGameFile(pFileName));
        ASSERT_TRUE(gGame.RestoreAfterLoad());
        if (seed)
            g_randomGenerator.SetState(*seed);
        ASSERT_TRUE(gGame.StartGame(true, true));
        gGame.m_uFlags &= ~uint32_t(GAME_FLAG_GAME_LOADED);
    }
    cAgreementSystem m_Agreements;
    cAgreementSystem* m_pSavedAgreements = nullptr;
    std::unique_ptr<cVassalSystem> m_pVassals;
    cVassalSystem* m_pSavedVassals = nullptr;
};
