// Saved games: the game object's save, load and post-load operations over the chunk
// serializer, and the game recorder's state.
//
// The owners of most chunks (houses, the resource level, the AI, the interface
// states, the client game) are not built yet; their chunks are left out of a saved
// game and skipped when read, and their post-load steps have nothing to do. The steps
// below run what exists, in the order the owners need them.
#include "ai/cFindMove.h"
#include <algorithm>
#include <cstdio>

#include "client/cClientGame.h"
#include "core/cLogFile.h"
#include "editors/cMapEditor.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cFogOfWarSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "render/gfx_Scene.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScriptImplementation.h"
#include "shell/ShellUtil.h"
#include "shell/cProgressBar.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerResourceSystems.h"

namespace
{

// The house family's loaded version at or below which a saved game is damaged.
constexpr int32_t kDamagedHouseVersion = 2;

// The section of the post-load steps on the current progress bar.
constexpr int32_t kRestoreSteps = 4;
constexpr int32_t kRestoreSection = 36;

cKingdomMap* KingdomMapWithTiles(cGame& game)
{
    cBaseMap* pMap = game.GetKingdomMap();
    return pMap && pMap->IsKingdomMap() && pMap->GetTileMap().HasTiles() ? static_cast<cKingdomMap*>(pMap)
                                                                           : nullptr;
}

void ProgressStep()
{
    if (gpCurrentProgressBar)
    {
        gpCurrentProgressBar->Iterate(1);
        gpCurrentProgressBar->Update();
    }
}
}

cChunkOwners cGame::GetChunkOwners()
{
    cChunkOwners owners;
    owners.pMapList = &m_MapList;
    owners.pGeneralInfo = &m_GeneralInfo;
    owners.pUserInfo = &m_UserInfo;
    owners.pScene = m_pScene.get();
    owners.pClock = &m_Clock;
    owners.pScenarioName = m_ScenarioName;
    owners.pLocalPlayerId = &m_User.m_iPlayerID;
    owners.pResourceObjects = &GetServerGame().GetResourceLevel();
    owners.pServerGame = &GetServerGame();
    owners.pPlayerList = &m_PlayerList;
    owners.pRelations = &GetPoliticalRelationships();
    owners.iRelationPlayerCount = GetPlayerCount();
    owners.pRatings = g_pRatingSystem;
    owners.pVassalSystem = g_pVassalSystem;
    owners.pAgreements = g_pAgreementSystem;
    owners.pMessages = &cUIMessageSystem::Get();
    owners.pKnightList = &GetKnightList();
    owners.pScriptInterface = &GetScriptInterface();
    owners.pFindMove = g_pFindMove;
    owners.bScenarioInfo = true;
    owners.pMissionGoals = &GetScenarioGoalList();
    owners.pCampaignSystem = &GetCampaignSystem();
    owners.pResourceInterface = m_User.m_pResourceInterface.get();
    owners.pBattleInterface = m_User.m_pBattleInterface.get();
    owners.pMercenarySystem = g_pMercenarySystem;
    owners.pRansomSystem = g_pServerResourceRansomSystem;
    // A map saved from the editor carries no scenario name.
    m_GeneralInfo.mapEditorActive = IsMapEditorActive() != 0;
    return owners;
}

bool cGame::CanSaveGame() const
{
    return !IsMapEditorActive() && GetMapEditor().m_iScenarioType == eScenarioType_Kingdom && !IsMultiplayer();
}

bool cGame::SaveGameFile(const char16_t* pFileName)
{
    if (!CanSaveGame())
        return false;
    if (g_pCultivationSystem)
        g_pCultivationSystem->MarkMapTiles();
    cSerializeGame serializer(pFileName);
    serializer.SetOwners(GetChunkOwners());
    return serializer.Save();
}

bool cGame::LoadGameFile(const char16_t* pFileName)
{
    // The loaded game starts from a reset server game, with no route searched or
    // waiting for the game before it.
    if (g_pFindMove)
    {
        g_pFindMove->ClearQueues();
        g_pFindMove->WaitForPending();
    }
    GetServerGame().Reset();
    GetServerGame().GetResourceLevel().Reset();
    cSerializeGame serializer(pFileName);
    serializer.SetOwners(GetChunkOwners());
    // A file without the chunk counts as damaged.
    std::fill(std::begin(m_GeneralInfo.loadedVersions), std::end(m_GeneralInfo.loadedVersions), 0);
    const bool bLoaded = serializer.Load();

    if (cKingdomMap* pKingdom = KingdomMapWithTiles(*this))
    {
        pKingdom->RestrictMovementGrids();
        pKingdom->BlockSeedTiles();
        m_MapList.GetTileRenderMap().Reset(pKingdom->GetWidthInTiles() / 8);
    }
    if (!bLoaded)
    {
        // The serializer logged the chunk. The caller ends the half-read game and
        // tells the player; the corrupted-game warning is not shown as well.
        LogPrintf(kMessagesLog, u"a", u"cGame::LoadGameFile - the saved game %hs was not loaded\n",
                  serializer.GetFileName8().c_str());
        return false;
    }
    if (m_GeneralInfo.loadedVersions[1] <= kDamagedHouseVersion)
        ShowOkMessageBox(u"Warning! This saved game is corrupted.", false, false);
    cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
    parcels.ReportMissingCastleLayouts();
    parcels.PostLoadAll();
    GetScriptInterface().RestoreAfterLoad();
    return true;
}

bool cGame::RestoreAfterLoad()
{
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(kRestoreSteps, kRestoreSection);
    cKingdomMap* pKingdom = KingdomMapWithTiles(*this);
    if (pKingdom)
        pKingdom->RefreshParcelRegions();
    // The regions relink their parcels and vassals; the parcels, armies, mercenaries
    // and knights relink here once they are saved. The heraldry came with the houses.
    if (pKingdom)
        pKingdom->GetRegionList().AfterLoad();
    if (g_pVassalSystem)
        g_pVassalSystem->AfterLoad();
    m_PlayerList.ResolveAllVassalPools();
    GetKnightList().AfterLoad();
    GetServerGame().GetResourceLevel().m_Armies.RelinkAfterLoad();
    if (g_pMercenarySystem)
        g_pMercenarySystem->RelinkAfterLoad();
    ProgressStep();
    // The battle system relinks here.
    if (g_pCultivationSystem)
    {
        g_pCultivationSystem->RelinkAfterLoad();
        g_pCultivationSystem->PrepareForNewGame();
    }
    if (pKingdom)
        if (cOverviewMap* pOverview = pKingdom->GetOverviewMap())
            pOverview->UpdateColours();
    ProgressStep();
    if (pKingdom)
        pKingdom->GetBorderSystem().RebuildAfterLoad();
    // The computer houses refresh their lists here.
    ProgressStep();
    GetFogOfWarSystem().Enable();
    // The client game's post-load step: the posts' models after the borders
    // were rebuilt (the trees and buildings came with their chunk).
    if (pKingdom && g_pClientGame)
    {
        g_pClientGame->RefreshBorderPieces(pKingdom->GetBorderSystem());
        // The armies and ships of the file are shown again.
        g_pClientGame->RebuildAfterLoad();
    }
    ProgressStep();
    // The main buildings show their owners again, a castle without vassal as
    // vacant. The client battles, the interface states and the script
    // interface finish here.
    GetServerGame().GetResourceLevel().m_Parcels.RefreshMainBuildings();
    return true;
}

bool cGame::PropagateKingdomIDs()
{
    cBaseMap* pMap = GetKingdomMap();
    if (!pMap || !pMap->IsKingdomMap())
        return true;
    cKingdomMap& kingdom = *static_cast<cKingdomMap*>(pMap);
    for (int32_t k = 0; k < kKingdomCount; ++k)
        if (const cKingdom* pKingdom = kingdom.GetKingdomList().GetKingdom(k))
            pKingdom->PropagateKingdomID(kingdom.GetRegionList());
    return true;
}

int32_t cGame::GetRecorderState() const
{
    if (m_pRecordOutput)
        return RECORDER_RECORDING;
    return m_pPlaybackInput ? RECORDER_PLAYING : RECORDER_STOPPED;
}

int32_t cGame::GetPlaybackPercent() const
{
    if (!m_pPlaybackInput)
        return 100;
    const long position = std::ftell(m_pPlaybackInput);
    if (position < 0 || std::fseek(m_pPlaybackInput, 0, SEEK_END) != 0)
        return 100;
    const long size = std::ftell(m_pPlaybackInput);
    std::fseek(m_pPlaybackInput, position, SEEK_SET);
    return size > 0 ? int32_t(int64_t(position) * 100 / size) : 100;
}
