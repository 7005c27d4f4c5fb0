// FieldLesson2: the second kingdom-map tutorial, built against the older
// interface order (version 78). The player leads Karvel's army out of his
// building; Dorrow's army is then ordered to attack it; once they meet, the
// game is paused while the battle is explained, the player enters the battle
// view and returns to the kingdom map; then the tutorial waits for the
// outcome: won when player 0 holds the region "London", lost when the knights
// of Karvel and Odrin are both dead.
//
// Phases (the value step 1 stores in TutorialPhase): Intro 1,
// KarvelGoingOutside 2, PrepareForBattle 3, ArmiesEngaged 4, BattleLevel 5,
// ResourceLevel 6, WinTutorial and FailTutorial 7 (they also set
// TutorialFinished, and their rules watch from the first tick on). The blink
// script BlinkRegion runs beside Intro and KarvelGoingOutside.
//
// Saved: the six vassal constants, then the six integer variables in creation
// order; 12 int32.
#include "ScriptLibraryFrame.h"


extern "C"
{
    IE_DATA cHotInt* g_pShouldBlinkRegion = nullptr;
    IE_DATA cHotInt* g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion = nullptr;
    IE_DATA cHotInt* g_pKarvelHasLeftHisBuilding = nullptr;
    IE_DATA cHotInt* g_pTutorialPhase = nullptr;
    IE_DATA cHotInt* g_pPhaseFinished = nullptr;
    IE_DATA cHotInt* g_pTutorialFinished = nullptr;

    IE_DATA int32_t VASSAL_KARVEL = 0;
    IE_DATA int32_t VASSAL_ODRIN = 0;
    IE_DATA int32_t VASSAL_TAMREL = 0;
    IE_DATA int32_t VASSAL_CORVISK = 0;
    IE_DATA int32_t ENEMY_VASTEL = 0;
    IE_DATA int32_t ENEMY_DORROW = 0;
}

namespace
{
constexpr const char* kContinue = "T_Continue";
constexpr const char* kIntroNarration = "Audio\\Narration and Tutorial Voice\\BLVOTTvictoryclose.mp3";
constexpr const char* kPrepareNarration = "Audio\\Narration and Tutorial Voice\\BLVOTTpreparetroops.mp3";
constexpr const char* kWinNarration = "Audio\\Narration and Tutorial Voice\\BLVOTTlondonyours.mp3";
constexpr const char* kFailNarration = "Audio\\Narration and Tutorial Voice\\BLVOALnewsdefeat.mp3";

// The region the tutorial is won with, and the camera's start tile.
constexpr const char* kGoalRegion = "London";
constexpr cTilePos kStartTile{41, 36};
// Dorrow's army must come this near (tiles) for the battle to be prepared.
constexpr int32_t kEngageRadius = 8;

// The kingdom interface's items Intro disables and ResourceLevel enables.
constexpr const char* kResourceItems[] = {
    "rli_vassal_button",   "rli_troop_button",  "rli_merc_button", "rli_multi_0",          "rli_multi_1",
    "rli_multi_2",         "rli_multi_3",       "rli_multi_4",     "rli_multi_5",          "rli_multi_6",
    "rli_multi_7",         "rli_multi_8",       "rli_multi_9",     "rli_button_0",         "rli_button_1",
    "rli_button_2",        "rli_button_3",      "rli_button_4",    "rli_secondary_info_0", "rli_secondary_info_1",
    "rli_vassal_banner_0", "rli_parcel_banner", "rli_ratings",     "rli_sort_0",           "rli_sort_1",
    "rli_sort_2",          "rli_info_button"};
// The battle interface's items BattleLevel disables and ResourceLevel enables.
constexpr const char* kBattleItems[] = {
    "bli_company0", "bli_company1",     "bli_company2",    "bli_company3",    "bli_toggle_siege",   "bli_toggle_units",
    "bli_withdraw", "bli_lead_command", "bli_stop",        "bli_hold",        "bli_charge",         "bli_attack",
    "bli_shoot",    "bli_sort_type",    "bli_sort_health", "bli_sort_morale", "bli_resource_level", "bli_help_button"};
// The parcels of the region the blink script flashes.
constexpr int32_t kRegionParcels[] = {13, 11, 10, 6, 5, 4};


cHotInt* TP() { return g_pTutorialPhase; }
cHotInt* PF() { return g_pPhaseFinished; }

// A dialog with the button "T_Continue" and no callback; the script waits for it.
void Dialog(const char* pKey, cIEScript* pScript) { g_pSI->ShowOneButtonDialog(pKey, kContinue, nullptr, pScript); }
void Narrate(const char* pFile, cIEScript* pScript) { g_pSI->PlayNarrationAndWait(pFile, 1, pScript); }
template <size_t N>
void SetItemsEnabled(const char* const (&items)[N], bool bEnabled)
{
    for (const char* p : items)
    {
        if (bEnabled)
            g_pSI->EnableDialogItem(p);
        else
            g_pSI->DisableDialogItem(p);
    }
}
void ShowRegion(bool bShown)
{
    for (int32_t i : kRegionParcels)
        g_pSI->SetParcelVisible(i, bShown);
}
int32_t KnightOf(int32_t iVassal) { return g_pSI->GetVassalKnightID(iVassal); }
// A phase's first calls: its number, and the phase not finished.
void BeginPhase(int32_t iPhase)
{
    TP()->Set(iPhase);
    PF()->Set(0);
}
// WinTutorial and FailTutorial begin alike.
void EndTutorial(const char* pNarration, cIEScript* pScript)
{
    TP()->Set(7);
    g_pTutorialFinished->Set(1);
    Narrate(pNarration, pScript);
}
}  // namespace

// ---------------------------------------------------------------------------
// The blink script

IE_STEP void Script_WORLD_BlinkRegion_step_1(cIEScript* p)
{
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(0);
    ShowRegion(true);
    g_pSI->Wait(0.5f, p);
}
IE_STEP void Script_WORLD_BlinkRegion_step_2(cIEScript* p)
{
    ShowRegion(false);
    g_pSI->Wait(0.5f, p);
}
IE_STEP void Script_WORLD_BlinkRegion_step_3(cIEScript*)
{
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(1);
}

// ---------------------------------------------------------------------------
// Intro

IE_STEP void Script_WORLD_Intro_step_1(cIEScript* p)
{
    g_pSI->SetDebugLevel(0);
    BeginPhase(1);
    g_pSI->DebugPrint("starting script Intro");
    g_pSI->SetShowTypeArmies();
    g_pSI->EnableCameraControl(false);
    g_pSI->SetResourceInterfaceScripted(true);
    SetItemsEnabled(kResourceItems, false);
    g_pSI->EnablePlayerAI(1, false);
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    g_pSI->EnableBattleView(false);
    g_pSI->EnableArmySelection(false);
    g_pSI->DebugPrint("troop selection should be impossible now");
    g_pSI->EnableTroopMovement(false);
    g_pSI->DebugPrint("troop movement should be impossible now");
    Dialog("T_Autosave_Disabled", p);
}
IE_STEP void Script_WORLD_Intro_step_2(cIEScript* p) { Narrate(kIntroNarration, p); }
IE_STEP void Script_WORLD_Intro_step_3(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_Intro_step_4(cIEScript*)
{
    g_pSI->EnableResourceInterfaceUpdate(true);
    g_pSI->EnableDialogItem("rli_troop_button");
    g_pSI->EnableDialogItem("rli_multi_0");
    g_pSI->SetDialogItemCallback("rli_troop_button", "DisableOdrin");
    g_pSI->SetDialogItemCallback("rli_multi_0", "EnableOdrin");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog53");
    g_pSI->SetArmyException(KnightOf(VASSAL_KARVEL), true);
    g_pSI->DebugPrint("troop selection should be possible now");
    g_pSI->EnableTroopMovement(true);
    g_pSI->EnableMiniMapMovement(false);
    g_pSI->DebugPrint("troop movement should be possible now - but not in mini-map");
    g_pShouldBlinkRegion->Set(1);
    PF()->Set(1);
    g_pSI->SetMapClickCallback("WaitForKarvelToLeave");
}

// ---------------------------------------------------------------------------
// KarvelGoingOutside: ten seconds after Karvel's order, Dorrow attacks him.

IE_STEP void Script_WORLD_KarvelGoingOutside_step_1(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->SetMapClickCallback(nullptr);
    BeginPhase(2);
    g_pShouldBlinkRegion->Set(0);
    g_pSI->Wait(10.0f, p);
}
IE_STEP void Script_WORLD_KarvelGoingOutside_step_2(cIEScript*)
{
    const int32_t iTarget = KnightOf(VASSAL_KARVEL);
    g_pSI->OrderArmyAttackArmy(KnightOf(ENEMY_DORROW), iTarget);
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// PrepareForBattle

IE_STEP void Script_WORLD_PrepareForBattle_step_1(cIEScript* p)
{
    BeginPhase(3);
    g_pSI->DebugPrint("starting script PrepareForBattle");
    Narrate(kPrepareNarration, p);
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// ArmiesEngaged: the simulation pauses while the battle is explained.

IE_STEP void Script_WORLD_ArmiesEngaged_step_1(cIEScript* p)
{
    BeginPhase(4);
    g_pSI->DebugPrint("starting script ArmiesEngaged");
    g_pSI->PauseSimulation(true);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_ArmiesEngaged_step_2(cIEScript* p) { Dialog("T_TutorialScriptDialog54", p); }
IE_STEP void Script_WORLD_ArmiesEngaged_step_3(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_ArmiesEngaged_step_4(cIEScript*)
{
    g_pSI->EnableTabKey(false);
    g_pSI->EnableBattleView(true);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog55");
}
IE_STEP void Script_WORLD_ArmiesEngaged_step_5(cIEScript*)
{
    g_pSI->EnableArmySelection(false);
    g_pSI->DebugPrint("troop selection should be impossible now");
    g_pSI->EnableTroopMovement(false);
    g_pSI->DebugPrint("troop movement should be impossible now");
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// BattleLevel: the battle interface, until the player returns to the kingdom.

IE_STEP void Script_WORLD_BattleLevel_step_1(cIEScript* p)
{
    BeginPhase(5);
    g_pSI->CloseNoButtonDialog();
    g_pSI->DebugPrint("starting script BattleLevel");
    g_pSI->ClearDialogItemCallback("rli_multi_0");
    g_pSI->ClearDialogItemCallback("rli_troop_button");
    g_pSI->SetBattleInterfaceScripted(true);
    SetItemsEnabled(kBattleItems, false);
    g_pSI->EnableBattleView(false);
    cTilePos tile;
    g_pSI->CenterCameraOnTile(
        g_pSI->GetCompanyEntryPosition(&tile, g_pSI->GetBattleCompanyID(KnightOf(VASSAL_KARVEL))));
    g_pSI->Wait(3.0f, p);
}
IE_STEP void Script_WORLD_BattleLevel_step_2(cIEScript* p) { Dialog("T_TutorialScriptDialog56", p); }
IE_STEP void Script_WORLD_BattleLevel_step_3(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_BattleLevel_step_4(cIEScript* p)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog57");
    g_pSI->HighlightDialogButton("bli_resource_level");
    g_pSI->EnableDialogItem("bli_resource_level");
    g_pSI->EnableBattleView(true);
    g_pSI->WaitOnDialogItemLeftClick("bli_resource_level", p);
}
IE_STEP void Script_WORLD_BattleLevel_step_5(cIEScript*)
{
    g_pSI->EnableTabKey(true);
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    g_pSI->EnableCameraControl(true);
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// ResourceLevel: everything is given back and the simulation resumes.

IE_STEP void Script_WORLD_ResourceLevel_step_1(cIEScript* p)
{
    BeginPhase(6);
    g_pSI->DebugPrint("starting script ResourceLevel");
    g_pSI->SetShowTypeArmies();
    g_pSI->EnableResourceInterfaceUpdate(true);
    g_pSI->SetResourceInterfaceScripted(false);
    SetItemsEnabled(kBattleItems, true);
    g_pSI->EnableArmySelection(true);
    g_pSI->DebugPrint("troop selection should be possible now");
    g_pSI->EnableTroopMovement(true);
    SetItemsEnabled(kResourceItems, true);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_ResourceLevel_step_2(cIEScript* p)
{
    Dialog("T_TutorialScriptDialog58", p);
    PF()->Set(1);
}
IE_STEP void Script_WORLD_ResourceLevel_step_3(cIEScript*)
{
    g_pSI->PauseSimulation(false);
    g_pSI->SetReservedFlag(true);
}

// ---------------------------------------------------------------------------
// The outcome

IE_STEP void Script_WORLD_WinTutorial_step_1(cIEScript* p) { EndTutorial(kWinNarration, p); }
IE_STEP void Script_WORLD_WinTutorial_step_2(cIEScript* p) { g_pSI->Wait(3.0f, p); }
IE_STEP void Script_WORLD_WinTutorial_step_3(cIEScript* p) { Dialog("T_TutorialScriptDialog_Complete", p); }
IE_STEP void Script_WORLD_WinTutorial_step_4(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_WinTutorial_step_5(cIEScript*) { g_pSI->CompleteScriptGoal(); }

IE_STEP void Script_WORLD_FailTutorial_step_1(cIEScript* p) { EndTutorial(kFailNarration, p); }
IE_STEP void Script_WORLD_FailTutorial_step_2(cIEScript* p) { g_pSI->Wait(4.0f, p); }
IE_STEP void Script_WORLD_FailTutorial_step_3(cIEScript*) { g_pSI->FailScriptGoal(); }

// ---------------------------------------------------------------------------
// The phase builders

IE_PHASE(BlinkRegion, Script_WORLD_BlinkRegion_step_1, Script_WORLD_BlinkRegion_step_2, Script_WORLD_BlinkRegion_step_3)
IE_PHASE(Intro, Script_WORLD_Intro_step_1, Script_WORLD_Intro_step_2, Script_WORLD_Intro_step_3,
         Script_WORLD_Intro_step_4)
IE_PHASE(KarvelGoingOutside, Script_WORLD_KarvelGoingOutside_step_1, Script_WORLD_KarvelGoingOutside_step_2)
IE_PHASE(PrepareForBattle, Script_WORLD_PrepareForBattle_step_1)
IE_PHASE(ArmiesEngaged, Script_WORLD_ArmiesEngaged_step_1, Script_WORLD_ArmiesEngaged_step_2,
         Script_WORLD_ArmiesEngaged_step_3, Script_WORLD_ArmiesEngaged_step_4, Script_WORLD_ArmiesEngaged_step_5)
IE_PHASE(BattleLevel, Script_WORLD_BattleLevel_step_1, Script_WORLD_BattleLevel_step_2, Script_WORLD_BattleLevel_step_3,
         Script_WORLD_BattleLevel_step_4, Script_WORLD_BattleLevel_step_5)
IE_PHASE(ResourceLevel, Script_WORLD_ResourceLevel_step_1, Script_WORLD_ResourceLevel_step_2,
         Script_WORLD_ResourceLevel_step_3)
IE_PHASE(WinTutorial, Script_WORLD_WinTutorial_step_1, Script_WORLD_WinTutorial_step_2, Script_WORLD_WinTutorial_step_3,
         Script_WORLD_WinTutorial_step_4, Script_WORLD_WinTutorial_step_5)
IE_PHASE(FailTutorial, Script_WORLD_FailTutorial_step_1, Script_WORLD_FailTutorial_step_2,
         Script_WORLD_FailTutorial_step_3)

// ---------------------------------------------------------------------------
// The rules

namespace
{
// TutorialPhase holds the phase before and PhaseFinished is set.
bool After(int32_t iPhase) { return TP()->Get() == iPhase && PF()->Get() != 0; }
bool Always() { return g_pALWAYS_EVALUATE->Get() != 0; }

bool BlinkRegionCondition()
{
    return g_pShouldBlinkRegion->Get() != 0 && g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Get() != 0;
}
bool IntroCondition() { return After(0); }
bool KarvelGoingOutsideCondition() { return After(1) && g_pKarvelHasLeftHisBuilding->Get() != 0 && Always(); }
bool PrepareForBattleCondition()
{
    if (!After(2))
        return false;
    cTilePos enemy;
    const cTilePos* pEnemy = g_pSI->GetArmyPosition(&enemy, KnightOf(ENEMY_DORROW));
    return g_pSI->IsArmyNear(KnightOf(VASSAL_KARVEL), pEnemy, kEngageRadius) && Always();
}
bool ArmiesEngagedCondition() { return After(3) && g_pSI->GetArmyBattleID(KnightOf(ENEMY_DORROW)) != -1 && Always(); }
bool BattleLevelCondition() { return After(4) && g_pSI->IsBattleLevel() && Always(); }
bool ResourceLevelCondition() { return After(5) && g_pSI->IsResourceLevel() && Always(); }
// The older order's by-name region query at its position 59: the house that
// holds the region (the occupier), -1 when nobody does.
bool WinTutorialCondition()
{
    return g_pSI->GetRegionControllerByName(kGoalRegion) == 0 && g_pTutorialFinished->Get() == 0 && Always();
}
bool FailTutorialCondition()
{
    return !g_pSI->IsObjectAlive(KnightOf(VASSAL_KARVEL)) && !g_pSI->IsObjectAlive(KnightOf(VASSAL_ODRIN)) &&
           g_pTutorialFinished->Get() == 0 && Always();
}

void CreateRules()
{
    cHotType* const pAlways = g_pALWAYS_EVALUATE;
    CreateFrameRule(BlinkRegionCondition, StartPhase<Script_BlinkRegion>, "BlinkRegion",
                    {g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion, g_pShouldBlinkRegion});
    CreateFrameRule(IntroCondition, StartPhase<Script_Intro>, "Intro", {PF(), TP()});
    CreateFrameRule(KarvelGoingOutsideCondition, StartPhase<Script_KarvelGoingOutside>, "AnonymousRule1",
                    {pAlways, g_pKarvelHasLeftHisBuilding, PF(), TP()});
    CreateFrameRule(PrepareForBattleCondition, StartPhase<Script_PrepareForBattle>, "PrepareForBattle",
                    {pAlways, PF(), TP()});
    CreateFrameRule(ArmiesEngagedCondition, StartPhase<Script_ArmiesEngaged>, "ArmiesEngaged", {pAlways, PF(), TP()});
    CreateFrameRule(BattleLevelCondition, StartPhase<Script_BattleLevel>, "BattleLevel", {pAlways, PF(), TP()});
    CreateFrameRule(ResourceLevelCondition, StartPhase<Script_ResourceLevel>, "ResourceLevel", {pAlways, PF(), TP()});
    CreateFrameRule(WinTutorialCondition, StartPhase<Script_WinTutorial>, "WinTutorial",
                    {pAlways, g_pTutorialFinished});
    CreateFrameRule(FailTutorialCondition, StartPhase<Script_FailTutorial>, "FailTutorial",
                    {pAlways, g_pTutorialFinished});
}
}  // namespace

// ---------------------------------------------------------------------------
// The exports the game calls

IE_EXPORT int32_t GetSIVersion() { return kLibraryInterfaceVersion; }

IE_EXPORT void Attach(cScriptInterface* pSI)
{
    AttachFrame(pSI);
    CreateHotInts({{"ShouldBlinkRegion", &g_pShouldBlinkRegion},
                   {"NotCurrentlyInTheProcessOfFrickingBlinkingTheRegion",
                    &g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion},
                   {"KarvelHasLeftHisBuilding", &g_pKarvelHasLeftHisBuilding},
                   {"TutorialPhase", &g_pTutorialPhase},
                   {"PhaseFinished", &g_pPhaseFinished},
                   {"TutorialFinished", &g_pTutorialFinished}});
    VASSAL_KARVEL = 450;
    VASSAL_ODRIN = 1178;
    VASSAL_TAMREL = 335;
    VASSAL_CORVISK = 146;
    ENEMY_VASTEL = 783;
    ENEMY_DORROW = 776;
    g_pSI->SetReservedFlag(false);
    g_pSI->EnableKeyboard(false);
    g_pSI->CenterCameraOnTile(&kStartTile);
    TP()->Set(0);
    PF()->Set(1);
    g_pShouldBlinkRegion->Set(0);
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(1);
    g_pKarvelHasLeftHisBuilding->Set(0);
    g_pTutorialFinished->Set(0);
    g_pSI->ToggleFogOfWar();
    CreateRules();
    RegisterPhaseBuilders({"Script_BlinkRegion", "Script_Intro", "Script_KarvelGoingOutside", "Script_PrepareForBattle",
                           "Script_ArmiesEngaged", "Script_BattleLevel", "Script_ResourceLevel", "Script_WinTutorial",
                           "Script_FailTutorial"});
    RegisterCallbacks({"DoRightClickOutputParcelCoords", "WaitForKarvelToLeave", "DisableOdrin", "EnableOdrin"});
}

IE_EXPORT void save(cByteWriter* pOut)
{
    SaveInts({&VASSAL_KARVEL, &VASSAL_ODRIN, &VASSAL_TAMREL, &VASSAL_CORVISK, &ENEMY_VASTEL, &ENEMY_DORROW}, pOut);
    SaveFrameHotInts(pOut);
}

IE_EXPORT void load(cByteReader* pIn)
{
    LoadInts({&VASSAL_KARVEL, &VASSAL_ODRIN, &VASSAL_TAMREL, &VASSAL_CORVISK, &ENEMY_VASTEL, &ENEMY_DORROW}, pIn);
    LoadFrameHotInts(pIn);
}

// ---------------------------------------------------------------------------
// Map click callbacks: (tile x, tile y, left button) -> false, the game
// handles every click.

IE_EXPORT bool DoRightClickOutputParcelCoords(int32_t x, int32_t y, bool bLeft)
{
    if (!bLeft)
        PrintClickedTile(x, y, false);
    return false;
}

// A right click with Karvel's army selected: he is leaving (the order itself
// is the game's).
IE_EXPORT bool WaitForKarvelToLeave(int32_t, int32_t, bool bLeft)
{
    if (!bLeft && g_pSI->GetSelectedArmyID() == g_pSI->GetKnightArmyID(KnightOf(VASSAL_KARVEL)))
        g_pKarvelHasLeftHisBuilding->Set(1);
    return false;
}

// ---------------------------------------------------------------------------
// Dialog item callbacks: (event code) -> false, the item handles the event too.
// Opening the army list disables its second entry; choosing the first entry
// enables it again.

namespace
{
constexpr int32_t kLeftButtonUp = 7;
}  // namespace

IE_EXPORT bool DisableOdrin(int32_t iEvent)
{
    if (iEvent == kLeftButtonUp)
        g_pSI->DisableDialogItem("rli_multi_1");
    return false;
}

IE_EXPORT bool EnableOdrin(int32_t iEvent)
{
    if (iEvent == kLeftButtonUp)
        g_pSI->EnableDialogItem("rli_multi_1");
    return false;
}
