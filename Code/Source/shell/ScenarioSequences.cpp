// The scenario start and end sequences and the way back to the main menu.
//
// Scenario files, the player-setup screen, the scoring screens and the battle view
// are not built yet. Until they are, a scenario start does nothing (false), the
// scoring screen is only opened, and leaving a battle only drops the battle view's
// flags; the panels close and the return to the main menu is complete.
#include "dialog/DlgSys.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace
{
constexpr uint32_t kFadeMs = 1000;
constexpr int32_t kAfterRunSteps = 6;
constexpr int32_t kAfterRunSection = 23;

void ProgressStep()
{
    if (gpCurrentProgressBar)
    {
        gpCurrentProgressBar->Iterate(1);
        gpCurrentProgressBar->Update();
    }
}
}

bool cGame::StartScenario(const char16_t*)
{
    // No scenario file can be read yet: nothing starts.
    return false;
}

void cGame::StartScenarioMap()
{
    // The scenario names no map yet.
}

void cGame::PreloadCombatMap()
{
    // The preloaded combat map comes with the scenario start.
}

void cGame::RefreshKingdomMapAfterLoad()
{
    cBaseMap* pMap = GetKingdomMap();
    if (!pMap || !pMap->IsKingdomMap())
        return;
    cKingdomMap& kingdom = *static_cast<cKingdomMap*>(pMap);
    kingdom.RefreshParcelRegions();
    // The server parcel table, the houses' starting ownership and the vassal
    // pools follow with the resource level and the houses.
}

void cGame::DoAfterRunFile()
{
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(kAfterRunSteps, kAfterRunSection);
    PropagateKingdomIDs();
    ProgressStep();
    ProgressStep();
    if (cBaseMap* pMap = GetKingdomMap(); pMap && pMap->IsKingdomMap())
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->UpdateColours();
    ProgressStep();
    // The houses, vassals, borders, fog and politics of a new game follow here.
    ProgressStep();
}

void cGame::StartFromPlayerSetup(bool)
{
    // The player-setup screen is not built: nothing to start from.
}

void cGame::ShowScoringScreen()
{
    // A win of the local house unlocks the campaign's next scenario.
    if (m_iGameOverState == GAME_WON)
        GetCampaignSystem().UnlockNextScenario();
    CloseGameDialog(u"EndGamePopUp");
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    g_DialogCallQueue.Clear();
    if (!IsDialogOpen(u"ScoringScreen_Dlg"))
        OpenGameDialog(u"ScoringScreen_Dlg");
}

void cGame::CloseCombatPanel()
{
    for (const char16_t* pName : {u"Battle_Interface_dlg1", u"BLI_CombatRating_Dlg", u"Gen2Buttons_dlg"})
        CloseGameDialog(pName);
    gGraphics.m_ViewRequests = Graphics::ViewRequests();
    if (m_pScene)
        m_pScene->m_fZoomInput = 0.0f;
}

void cGame::CloseKingdomPanel()
{
    for (const char16_t* pName : {u"Resource_Interface_dlg", u"Gen2Buttons_dlg", u"RLI_MessageLog_Panel"})
        CloseGameDialog(pName);
    m_User.ClearSelection();
}

void cGame::GoToMainMenu(bool bFromBattle)
{
    if (bFromBattle)
        CloseCombatPanel();
    else
        CloseKingdomPanel();
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    EndGame();
    UnloadTriggerLibrary();
    // The front end is the main menu, opened as the start-up opens it; without a
    // script bound to the event the menu opens directly.
    if (!CallGameCallback(CB_OPEN_START_DLG, nullptr, 0))
        OpenGameDialog(u"Start_Dlg");
    if (g_pDlgSys)
        g_pDlgSys->m_bHold = false;
    gGraphics.StartFadeIn(kFadeMs);
}

void cGame::LeaveCombat(int32_t)
{
    m_bTacticalBattleOpen = 0;
    m_bBattleWatched = 0;
}

void GoToMainMenuKingdomCallback(cGame* pGame)
{
    pGame->GoToMainMenu(false);
}

void GoToMainMenuCombatCallback(cGame* pGame)
{
    pGame->GoToMainMenu(true);
}
