// The scenario start and end sequences and the way back to the front end.
//
// A scenario starts from the setup screen's Go: the intro movie, the scenario
// file read twice behind the load screen (its identity first, then all of it),
// its map with the preloaded combat map, the steps after its script file, and
// the game on the kingdom view; a battle scenario goes to its combat map
// instead. The tactical battle itself is not built yet: a battle scenario loads
// and shows its combat map with the battle view's bytes set, and nothing more.
#include <string>

#include "battle/cServerBattle.h"
#include "client/cClientGame.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "editors/cMapEditor.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cVassalSystem.h"
#include "interface/cScoringScreen.h"
#include "interface/cSecondaryInfoPanel.h"
#include "maps/cFogOfWarSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "maps/cTileRenderMap.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "render/gfx_dx8rad3d.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceLevel.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioLoad.h"
#include "scenario/cScenarioTextDB.h"
#include "scenario/cTriggerLibrary.h"
#include "shell/FrontEndItems.h"
#include "shell/GameInfo.h"
#include "shell/NobleProfiles.h"
#include "shell/Patterns.h"
#include "shell/PlayerSetup.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"
#include "resource/cCultivationSystem.h"

namespace
{
// A single player who has chosen no house on the setup screen plays the
// scenario's own (its first HUMAN house), as setdefaultuser gives it;
// otherwise every house would go to the computer when the game starts.
void TakeScenarioHouse(cGame& game)
{
    if (game.m_User.m_iPlayerID < 0 && !game.IsMultiplayer() && gScenarioDefaultHouse >= 0)
        game.m_User.SetPlayerID(gScenarioDefaultHouse);
}

constexpr uint32_t kFadeMs = 1000;
constexpr int32_t kAfterRunSteps = 6;
constexpr int32_t kAfterRunSection = 23;
// No intro movie plays while one of these flag bits is set.
constexpr uint32_t kNoIntroMovieFlags = 0x7800000;
// The campaign lock test is skipped while one of these is set.
constexpr uint32_t kSkipLockTestFlags = 0x5000000;
// The setup selection starts over before a scenario loads.
constexpr uint32_t kResetSetupFlag = 0x4000000;
// The marks a house colour loses when the world is emptied.
constexpr uint8_t kColorScenarioMarks = 0x02 | 0x04 | 0x08;

const char16_t* const kLoadScreen = u"Enter_WL_Screen";
const char16_t* const kCombatLoadScreen = u"Enter_Combat_Screen";
const char16_t* const kCampaignPanel = u"Player_setup_CampaignPanel";
const char16_t* const kCampaignList = u"Player_Setup_CampaignSubListbox";
const char16_t* const kSavePanel = u"Player_setup_SaveGamePanel";
const char16_t* const kBattlePanel = u"Player_setup_BattlePanel";
const char16_t* const kBattleList = u"Player_Setup_BattleMainListbox";
const char16_t* const kSaveList = u"Player_setup_SaveGameListbox";
const char16_t* const kScoringScreen = u"ScoringScreen_Dlg";
const char16_t* const kVictoryConditions = u"VictoryConditions";

void ProgressStep()
{
    if (gpCurrentProgressBar)
    {
        gpCurrentProgressBar->Iterate(1);
        gpCurrentProgressBar->Update();
    }
}

cKingdomMap* KingdomMapOf(const cGame& game)
{
    cBaseMap* pMap = game.GetKingdomMap();
    return pMap && pMap->IsKingdomMap() ? static_cast<cKingdomMap*>(pMap) : nullptr;
}

// Opens a load screen over everything with the input block lifted, draws it
// once and makes the bar current on its slider and text.
void OpenLoadScreen(cGame& game, const char16_t* pScreen, cProgressBar& bar, const char16_t* pSlider,
                    const char16_t* pText)
{
    if (g_pDlgSys)
        g_pDlgSys->m_bHold = false;
    OpenGameDialog(pScreen);
    game.RenderFrame(true, false);
    gpCurrentProgressBar = &bar;
    bar.Start(pSlider, pText);
}

void CloseLoadScreen(const char16_t* pScreen)
{
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->Finish();
    gpCurrentProgressBar = nullptr;
    CloseGameDialog(pScreen);
}

// A scenario that cannot be read: the player is told, the world read so far is
// dropped and the main menu opens.
void ReturnToMenuAfterFailedLoad(cGame& game, const char16_t* pName)
{
    game.m_MainLog.Printf(u"StartScenario - the scenario %s could not be read\n", pName);
    game.EndGame();
    UnloadTriggerLibrary();
    if (!CallGameCallback(CB_OPEN_START_DLG, nullptr, 0))
        OpenGameDialog(u"Start_Dlg");
    QueueMessageBoxCall(u"T_ERROR_ScenarioLoadFailed", true, false, nullptr, false);
}

void StartMusicWhenOn(cSoundManager& sound)
{
    if (gGameInfo.m_bSoundsOn && gGameInfo.m_bMusicOn)
        sound.StartStream(kMusicStream, RandomMusicFileName(), 0);
}

// The selected row's text of a front-end list; null without a selection.
const char16_t* SelectedRowText(const char16_t* pList)
{
    FrontEndList list(pList);
    const int32_t row = list.Selected();
    return row >= 0 && list.Count() > 0 ? list.Text(row) : nullptr;
}
}  // namespace

void cGame::StartScenarioWithIntro(bool bMultiplayer)
{
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    // A network game's choice is handed over with the network front end.
    std::u16string name = !m_PendingScenario.empty() ? m_PendingScenario : std::u16string(gGameInfo.m_Scenario);
    (void)bMultiplayer;

    cSoundManager& sound = GetSoundManager();
    const std::string movie = U16ToUtf8(WFormat(u"scenarios/binks/%s.bik", name.c_str()));
    if (cFileSystem::Exists(Utf8ToU16(movie)))
    {
        sound.PauseStream(kMusicStream, true);
        if (!(m_uFlags & kNoIntroMovieFlags) && !PlayMovieIfAllowed(movie.c_str()))
            return;
        sound.PauseStream(kMusicStream, false);
    }
    const bool bStarted = StartScenario(name.c_str());
    if (bStarted)
    {
        UnloadTriggerLibrary();
        LoadTriggerLibrary(WFormat(u"%s%s", u"Scenarios\\IEScripts\\", gScenarioTriggerLibrary).c_str());
        if (gGameInfo.m_bSoundsOn && gGameInfo.m_bMusicOn)
        {
            sound.StopStream(kMusicStream);
            sound.StartStream(kMusicStream, RandomMusicFileName(), 0);
            sound.StartStream(kAmbienceStream, u"Audio/Ambience/Ambience.wav", 0);
        }
    }
    m_PendingScenario.clear();
}

bool cGame::StartScenario(const char16_t* pName)
{
    if (!pName)
        return false;
    const std::u16string name(pName);
    cMapEditor& editor = GetMapEditor();
    m_uFlags |= GAME_FLAG_LOAD_SCENARIO_INFO_ONLY;
    const bool bIdentity = editor.LoadScenario(name.c_str());
    m_uFlags &= ~uint32_t(GAME_FLAG_LOAD_SCENARIO_INFO_ONLY);
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    if (!bIdentity)
    {
        ReturnToMenuAfterFailedLoad(*this, name.c_str());
        return false;
    }
    if (m_uFlags & kResetSetupFlag)
        ResetPlayerSetupSelection();
    if (gScenarioType == eScenarioType_Battle)
        return StartCombatScenario(gScenarioMapName);

    OpenLoadScreen(*this, kLoadScreen, gScenarioProgressBar, u"WL_Screen_Slider", u"WL_Screen_Text");
    m_MapList.SetCurrentMap(KINGDOM);
    StartScenarioMap();
    if (!editor.LoadScenario(name.c_str()))
    {
        CloseLoadScreen(kLoadScreen);
        ReturnToMenuAfterFailedLoad(*this, name.c_str());
        return false;
    }
    TakeScenarioHouse(*this);
    m_PlayerList.ApplyStartingOwnership();
    RefreshKingdomMapAfterLoad();
    DoAfterRunFile();
    CloseLoadScreen(kLoadScreen);

    if (cBaseMap* pMap = GetCurrentMap())
    {
        pMap->SetDefaultView();
        pMap->SaveCameraView();
    }
    m_User.m_pResourceInterface->Reset();
    m_User.m_pBattleInterface->Reset();
    m_User.m_pResourceInterface->SetShowType(0);
    // The strip fills once the game runs, at the first frame.
    m_User.m_pResourceInterface->RequestRefresh();
    CloseGameDialog(u"Battle_Interface_dlg1");
    CloseGameDialog(u"BLI_CombatRating_Dlg");
    if (g_pDlgSys)
        g_pDlgSys->m_bHold = false;
    if (!IsDialogOpen(u"Resource_Interface_dlg"))
        OpenGameDialog(u"Resource_Interface_dlg");
    if (cKingdomMap* pKingdom = KingdomMapOf(*this))
        if (cOverviewMap* pOverview = pKingdom->GetOverviewMap())
        {
            pOverview->Attach();
            pKingdom->ResetViewRect();
        }
    return StartGame(true, false);
}

void cGame::StartScenarioMap()
{
    LoadMapFile(WFormat(u"Map\\Resource\\%s", gScenarioMapName).c_str(), true);
    PreloadCombatMap();
}

void cGame::PreloadCombatMap()
{
    m_bPreloadingCombatMap = 1;
    LoadMapFile(u"map\\BATTLE\\preloaded.qxb", false);
    if (IsCombatMapCurrent())
        if (const cBaseMap* pCombat = m_MapList.GetCurrentMap())
            m_MapList.ResetTileRenderMap(*pCombat);
    m_bPreloadingCombatMap = 0;
}

void cGame::RefreshKingdomMapAfterLoad()
{
    cKingdomMap* pKingdom = KingdomMapOf(*this);
    if (!pKingdom)
        return;
    pKingdom->ResetParcelRegions();
    pKingdom->RefreshParcelRegions();
    cServerParcelTable& parcels = GetServerGame().GetResourceLevel().m_Parcels;
    parcels.DeleteAll();
    parcels.BuildForMap();
    pKingdom->AssignRegionsAndKingdoms();
    m_PlayerList.ApplyStartingOwnership();
    if (g_pVassalSystem)
        g_pVassalSystem->StartingGameCheckAll();
}

void cGame::ClearScenarioState()
{
    cColorSystem& colors = GetColorSystem();
    for (int32_t i = 0; i < cColorSystem::kColorCount; ++i)
        if (uint8_t* pFlags = colors.Flags(i))
            *pFlags &= uint8_t(~kColorScenarioMarks);
    GetPatternSystem().Clear();
    cKingdomMap* pKingdom = KingdomMapOf(*this);
    if (pKingdom)
    {
        pKingdom->GetKingdomList().ClearKingdomTypes();
        pKingdom->GetRegionList().ClearRegionTypes();
        pKingdom->GetParcelRegions().Reset();
    }
    m_PlayerList.Clear();
    if (pKingdom)
        pKingdom->ResetParcelRegions();
    if (g_pCultivationSystem)
        g_pCultivationSystem->Clear();
}

void cGame::DoAfterRunFile()
{
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(kAfterRunSteps, kAfterRunSection);
    auto after = [this](const char16_t* pStep) { m_MainLog.Printf(u"%s\n", pStep); };
    PropagateKingdomIDs();
    after(u"After Kingdom Load");
    ProgressStep();
    ProgressStep();
    cKingdomMap* pKingdom = KingdomMapOf(*this);
    if (pKingdom)
        if (cOverviewMap* pOverview = pKingdom->GetOverviewMap())
            pOverview->UpdateColours();
    after(u"After Init Overview Map");
    ProgressStep();
    after(u"After Assign Heraldry");
    // In a network game the scenario's vassals get their knights before the
    // houses fill their courts: the server makes the lesser vassals of that
    // top-up, each with a knight, while a client makes them only as the
    // server's messages arrive after its own load. Made first, the knights
    // of the scenario's vassals have the same IDs on every machine, and the
    // armies' records, which name knights by ID, find them there.
    if (g_pVassalSystem && IsMultiplayer())
        g_pVassalSystem->CreateAllKnights();
    // Every house starts holding its home regions and kingdoms; a house
    // without a region is out of the game from the start.
    for (int32_t i = 0; i < m_PlayerList.GetCount(); ++i)
        if (cPlayer* pHouse = m_PlayerList.GetPlayer(i))
            pHouse->SetUpStartingHoldings();
    after(u"After Assign Player Lists");
    if (g_pVassalSystem)
        g_pVassalSystem->CreateAllKnights();
    if (pKingdom)
    {
        pKingdom->BlockSeedTiles();
        pKingdom->GetParcelRegions().AssignVassals(*pKingdom);
        m_bScenarioParcelsPlaced = true;
    }
    m_PlayerList.ReplenishAllUnassignedVassals();
    after(u"After Assign Vassals");
    if (pKingdom)
    {
        // The posts that the map file brought stand on the parcel grid, which
        // the scenario leaves as it is: building them from the grid again would
        // put a second post at every place. They take the scenario's outlines,
        // sides, models and house colours as a loaded game's posts do, so the
        // game saves and loads to the same border state.
        cBorderSystem& borders = pKingdom->GetBorderSystem();
        if (borders.GetPosts().empty())
            pKingdom->RebuildBorders();
        else
        {
            borders.RebuildAfterLoad();
            if (g_pClientGame)
                g_pClientGame->RefreshBorderPieces(borders);
        }
    }
    after(u"After Load Border System");
    GetFogOfWarSystem().Enable();
    after(u"After Fog Of War Post Load");
    GetPoliticalRelationships().PromoteWarsToCrusades();
    after(u"After Politics Post Load");
    ProgressStep();
}

bool cGame::StartCombatScenario(const char16_t* pMapName)
{
    // A battle scenario is a battle-only game: the tick runs the user's
    // battle instead of the kingdom, and its end leads to the battle scoring
    // screen. Nothing of an earlier battle scenario's end is kept.
    m_uFlags |= GAME_FLAG_BATTLE_ONLY;
    g_BattleScenarioResults = cBattleScenarioResults();
    OpenLoadScreen(*this, kCombatLoadScreen, gCombatProgressBar, u"Combat_Screen_Slider", u"Combat_Screen_Text");
    // The user plays the scenario's house before the battle view opens: the
    // camera looks at the user's companies as it opens.
    const int32_t userBefore = m_User.m_iPlayerID;
    TakeScenarioHouse(*this);
    // The houses that the setup gave no heraldry take free patterns and
    // colours; the castle's flags fly their small symbols from their making on.
    if (!IsMultiplayer())
        GetPlayerSetup().ApplyAllHeraldry();
    GetHeraldrySystem().BuildSmallHeraldry();
    const bool bEntered = EnterBattleScenario(pMapName);
    CloseLoadScreen(kCombatLoadScreen);
    if (!bEntered)
    {
        m_User.SetPlayerID(userBefore);
        m_uFlags &= ~uint32_t(GAME_FLAG_BATTLE_ONLY);
        ReturnToMenuAfterFailedLoad(*this, pMapName);
        return false;
    }
    // The resource level's battle system marks its human sides present once
    // the tactical battle exists.
    return StartGame(false, false);
}

void cGame::StartFromPlayerSetup(bool bMultiplayer)
{
    if (!(m_uFlags & kSkipLockTestFlags) && IsDialogOpen(kCampaignPanel))
    {
        const char16_t* pRow = SelectedRowText(kCampaignList);
        if (!pRow)
            return;
        const char16_t* pLocked = DlgSys::GetTokenText(u"T_Locked");
        if (pLocked && WStrCmp(pRow, pLocked) == 0)
            return;
    }
    if (IsDialogOpen(kBattlePanel))
    {
        // The battle list's chosen scenario is the one Go starts.
        std::u16string scenario = SelectedScenarioOfList(kBattleList);
        if (scenario.empty())
            return;
        m_PendingScenario = std::move(scenario);
    }
    if (IsDialogOpen(kSavePanel))
    {
        const char16_t* pRow = SelectedRowText(kSaveList);
        if (!pRow)
            return;
        CallGameCallbackWithText(CB_LOAD_SAVE_GAME, std::u16string(pRow).c_str(), 1);
    }
    else
        StartScenarioWithIntro(bMultiplayer);
    if (!IsMultiplayer())
        ReleaseLargeSymbolSheets();
    gNobleList.ReleasePreviewMap();
    if (cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
        pNoble->m_Portrait.FreeSprites();
}

void cGame::ShowScoringScreen()
{
    const bool bVictoryConditions = IsDialogOpen(kVictoryConditions);
    CloseGameDialog(u"EndGamePopUp");
    if (g_pDlgSys)
        g_pDlgSys->CloseAll();
    g_DialogCallQueue.Clear();

    std::u16string scenario = gScenarioFileName;
    if (const size_t dot = scenario.find(u'.'); dot != std::u16string::npos)
        scenario.resize(dot);
    // Kept apart: the text library's answer lives only until the next text it
    // gives, and the opening screen takes the texts of its headings.
    const char16_t* pNameFound = GetScenarioTextDB().GetText(scenario.c_str(), eScenarioText_KeyName, false);
    const std::u16string nameText = pNameFound ? pNameFound : u"";
    // The screen opens on its first page; its view button fills the rows.
    if (!IsDialogOpen(kScoringScreen))
    {
        ResetScoringScreens();
        OpenGameDialog(kScoringScreen);
    }

    const int32_t outcome = m_iGameOverState;
    if (outcome == GAME_LOSE || outcome == GAME_WON || outcome == GAME_END_UNEXPECTED)
        if (DlgItem* pPanel = g_pDlgSys ? g_pDlgSys->FindItem(u"SSWinLoseGraphicPanel", true) : nullptr)
        {
            pPanel->DetachResourcesOfType(ResItem::RES_BITMAP);
            if (ResItem* pPicture = g_pDlgSys->FindResource(outcome == GAME_LOSE ? u"lose" : u"win"))
                pPanel->AttachResource(pPicture);
        }
    if (DlgItem* pName = g_pDlgSys ? g_pDlgSys->FindItem(u"SS_ScenarioNameTextBox", true) : nullptr)
        pName->SetText(nameText.c_str(), false, true);
    int32_t kind = eScenarioText_KeyName;
    if (outcome == GAME_WON)
        kind = eScenarioTextTypes_Win;
    else if (outcome == GAME_LOSE)
        kind = eScenarioTextTypes_Lose;
    else if (outcome == GAME_END_UNEXPECTED)
        kind = eScenarioTextTypes_GameOut;
    SetItemScenarioText(u"SS_WinLoseTextBox", scenario.c_str(), kind);
    if (outcome == GAME_WON)
        GetCampaignSystem().UnlockNextScenario();
    if (bVictoryConditions && !IsDialogOpen(kVictoryConditions))
        OpenGameDialog(kVictoryConditions);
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
    for (const char16_t* pName : {u"Resource_Interface_dlg", u"Gen2Buttons_dlg"})
        CloseGameDialog(pName);
    m_User.m_pResourceInterface->ClearSelection();
    m_User.ClearSelection();
    // The secondary information panel closes with the in-game interface's panels.
    GetSecondaryInfoPanel().Close();
    CloseGameDialog(u"RLI_MessageLog_Panel");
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
    cSoundManager& sound = GetSoundManager();
    if (gGameInfo.m_bSoundsOn)
    {
        sound.StopStream(kMusicStream);
        sound.StopStream(kSecondStream);
        StartMusicWhenOn(sound);
    }
    if (g_pDlgSys)
        g_pDlgSys->m_bHold = false;
    ReturnToFrontEnd();
    gGraphics.StartFadeIn(kFadeMs);
}

void GoToMainMenuKingdomCallback(cGame* pGame)
{
    pGame->GoToMainMenu(false);
}

void GoToMainMenuCombatCallback(cGame* pGame)
{
    pGame->GoToMainMenu(true);
}
