// BattleLesson3: the third battle tutorial, a siege. The player holds
// companies 0 to 5 (3 the heavy cavalry, 1 the flail company, 2 the company
// sent at the siege tower, 4 the catapult, 5 the siege tower); the enemy holds
// 6, 7 and 8 (8 the field company). The field lesson: select the cavalry,
// right-click company 8, let the cavalry approach and settle, press the charge
// button and right-click company 8 again. The siege: the siege view and its
// two engines, company 2 against the siege tower, the catapult against the
// tower on (121, 141), the flails against the castle walls around (135, 127),
// the siege tower against the castle, then the free storm until the leaders of
// 6, 7 and 8 have fallen. Losing companies 0 to 3 ends the lesson as well.
//
// Phases (the value step 1 stores in TutorialPhase): Intro 1,
// HCavalrySelected 8192, ArmiesConverge 2, Cavalry 3, AfterCavalrySettled 4,
// Charge 5, SiegeWeapons 6, OnToCatapult 7, FireCatapult 8, DismissDialog 9,
// TowerHasBeenHitTwice 10, FlailClicked 666, SiegeTower 11, ResumeAction 12,
// StormCastle 13, the end 14 (WinTutorial or FailTutorial).
//
// Saved: the ten integer variables in creation order, then the byte
// StoppedBlinkingSiegeIfTheyLasso; 10 int32 and one byte.
#include "ScriptLibraryFrame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
// The ten pointers stay null until Attach hands their addresses to CreateHotInts. The steps and
// conditions below dereference them without a test, so nothing here may run before Attach has got
// that far.
IE_DATA cHotInt* g_pTutorialPhase = nullptr;
// 0 while a phase is still running its steps, 1 once it waits for the player or the battle. Most
// rules ask for 1, so that a phase whose last steps are still to come is not overtaken by the
// next.
IE_DATA cHotInt* g_pPhaseFinished = nullptr;
// Despite the numbering this is the second click on company 8, the one that starts the charge.
// DoRightClickCount sets it.
IE_DATA cHotInt* g_pClickOnEnemy = nullptr;
// The first click on company 8, which sends the cavalry forward; DoRightClickCount2 sets it. It
// stays 1 afterwards, so the charge needs a flag of its own: sharing this one would let the Charge
// rule pass without a second click.
IE_DATA cHotInt* g_pClickOnEnemy2 = nullptr;
// The tower's health as last seen, truncated to an integer. A hit is a difference between this and
// the present health.
IE_DATA cHotInt* g_pTowerHitPoints = nullptr;
IE_DATA cHotInt* g_pTowerHitCount = nullptr;
// Set when the flails are sent at the castle; g_pClickOnCastle2 is the same for the siege tower.
// They are separate because the first is still 1 when the siege tower's turn comes.
IE_DATA cHotInt* g_pClickOnCastle = nullptr;
IE_DATA cHotInt* g_pClickOnCastle2 = nullptr;
IE_DATA cHotInt* g_pClickOnTower = nullptr;
// 0 until FireCatapult has started, then 1. FireCatapultCondition asks for 0.
IE_DATA cHotInt* g_pCatapultSelect = nullptr;

// A plain bool and not a hot variable, so no rule can list it as a dependency and save and load
// have to carry it separately. It keeps StopBlinkingCondition from passing again while phase 11
// lasts.
IE_DATA bool StoppedBlinkingSiegeIfTheyLasso = false;
}

namespace
{
constexpr const char* kContinue = "T_Continue";
constexpr const char* kNarrationFolder = "Audio\\Narration and Tutorial Voice\\";
constexpr const char* kFailNarration = "Audio\\ScriptTutorial20.mp3";

// The companies.
constexpr int32_t kFlails = 1;
constexpr int32_t kTowerAttackers = 2;
constexpr int32_t kCavalry = 3;
constexpr int32_t kCatapult = 4;
constexpr int32_t kSiegeTower = 5;
constexpr int32_t kCastleGuard = 6;
constexpr int32_t kEnemyField = 8;

// The places: the castle, the tower the catapult shoots and the tile a right
// click on that tower is measured from.
constexpr cTilePos kCastleTile{135, 127};
constexpr cTilePos kTowerTile{121, 141};
// Four tiles off the tower tile on both axes: (121 + 4, 141 - 4) = (125, 137). Clicks are measured
// from here, while the attack order and the health reading use kTowerTile; the two are not
// interchangeable.
constexpr cTilePos kTowerClickTile{125, 137};
constexpr int32_t kCastleRadius = 17;
constexpr int32_t kTowerRadius = 6;
constexpr int32_t kEnemyRadius = 6;
// How near company 8 the cavalry must come before ArmiesConverge gives way to Cavalry, which stops
// both sides.
constexpr int32_t kApproachRadius = 15;

// No rule waits for this phase, and FailTutorialCondition excludes it, so storing it ends the
// chain of phases.
constexpr int32_t kEndPhase = 14;
constexpr int32_t kLeftButtonUp = 7;

// The battle bar, in the order the lesson disables it.
constexpr const char* kBattleBar[14] = {"bli_toggle_siege", "bli_toggle_units", "bli_withdraw",    "bli_lead_command",
                                        "bli_stop",         "bli_hold",         "bli_charge",      "bli_attack",
                                        "bli_shoot",        "bli_sort_type",    "bli_sort_health", "bli_sort_morale",
                                        "bli_resource_level", "bli_help_button"};
// The digit is the button's place in the siege view and not a company number: the catapult is
// company 4 but has button 0, the siege tower is company 5 but has button 1.
constexpr const char* kCatapultButton = "bli_company0";
constexpr const char* kSiegeTowerButton = "bli_company1";


cHotInt* TP() { return g_pTutorialPhase; }
cHotInt* PF() { return g_pPhaseFinished; }
// Reads the value and stores the sum through Set, so that the change goes through the hot variable
// like any other assignment.
void Add(cHotInt* p, int32_t i) { p->Set(p->Get() + i); }
void Print(const char* pText) { g_pSI->DebugPrint(pText); }

// The phase's first values: the new phase and PhaseFinished cleared.
void Begin(int32_t iPhase)
{
    // PhaseFinished is cleared first, so the new phase number is never paired with the 1 left by
    // the phase before. In the other order a rule waiting for the new phase could see it as
    // finished before its steps had run.
    PF()->Set(0);
    TP()->Set(iPhase);
}

// A health as an integer: truncated toward zero; a health that is no number
// counts as 0 and one past the range of an int32 as its bound.
int32_t TruncatedHealth(float fHealth)
{
    // NaN has to be caught first: both comparisons below are false for it, and converting it to an
    // integer is undefined.
    if (std::isnan(fHealth))
        return 0;
    // The literal is not representable as a float and rounds up to 2147483648, one past INT32_MAX.
    // The next float below it is 2147483520, which fits, so every value that passes this line
    // converts without overflow.
    if (fHealth >= 2147483647.0f)
        return INT32_MAX;
    if (fHealth <= -2147483648.0f)
        return INT32_MIN;
    // The fraction is dropped: 74.9 gives 74 and -0.5 gives 0.
    return int32_t(fHealth);
}
// Both the stored value and the comparison in TowerHasBeenHitCondition come through here, so they
// are rounded alike.
int32_t TowerHealth() { return TruncatedHealth(g_pSI->GetTargetHealthAtTile(&kTowerTile)); }

cTilePos EntryOf(int32_t iCompany)
{
    // Preset to (0, 0), so the result is defined even if the call leaves the tile untouched.
    cTilePos tile{0, 0};
    g_pSI->GetCompanyEntryPosition(&tile, iCompany);
    return tile;
}

// Shows the text with a single Continue button; the script is passed along so that the dialog can
// hold it.
void Dialog(const char* pKey, cIEScript* pScript) { g_pSI->ShowOneButtonDialog(pKey, kContinue, nullptr, pScript); }
void Narration(const char* pFile, cIEScript* pScript)
{
    // The folder takes 35 characters and the longest name used here 23, 58 in all with room to
    // spare. A longer path would be cut at 159 characters and still terminated.
    char acPath[160];
    std::snprintf(acPath, sizeof acPath, "%s%s", kNarrationFolder, pFile);
    g_pSI->PlayNarrationAndWait(acPath, 1, pScript);
}
void Disable(std::initializer_list<const char*> items)
{
    for (const char* p : items)
        g_pSI->DisableDialogItem(p);
}
void Enable(std::initializer_list<const char*> items)
{
    for (const char* p : items)
        g_pSI->EnableDialogItem(p);
}
// The first n items of the battle bar disabled, in its order.
void DisableBattleBar(size_t n)
{
    // The bound of 14 protects the array when n is larger. With n = 9 the loop ends after
    // bli_shoot and leaves the sort, resource and help items as they are.
    for (size_t i = 0; i < n && i < 14; ++i)
        g_pSI->DisableDialogItem(kBattleBar[i]);
}

// The camera moves; each holds the script until it has ended.
void Tilt(float fRadians, float fSeconds, cIEScript* p) { g_pSI->TiltCameraTo(fRadians, fSeconds, p); }
void Zoom(float fDistance, float fSeconds, cIEScript* p) { g_pSI->ZoomCameraTo(fDistance, fSeconds, p); }
void Rotate(float fRadians, bool bNegative, float fSeconds, cIEScript* p)
{
    // RotateCameraTo takes the time before the direction, the reverse of this helper's order.
    // Calls use kTurnPositive and kTurnNegative, so the bare bool does not have to be read.
    g_pSI->RotateCameraTo(fRadians, fSeconds, bNegative, p);
}
void Pan(cTilePos tile, float fSeconds, cIEScript* p) { g_pSI->PanCameraToTile(&tile, fSeconds, p); }
constexpr bool kTurnPositive = false;
constexpr bool kTurnNegative = true;

// The tile is taken by value, so a temporary such as the result of EntryOf can be passed where
// MoveCompanyTo wants an address.
void Move(int32_t iCompany, cTilePos tile, int32_t iFacing) { g_pSI->MoveCompanyTo(iCompany, &tile, iFacing); }

// The marker drawn by the map: its data word holds the float 0.016.
void* MarkerData()
{
    // The float's bits are copied, not its value converted: 0.016f becomes 0x3C83126F, and
    // uintptr_t fills the upper half of a 64 bit pointer with zeros. A cast of the number would
    // give 0. The result is a data word in a pointer's clothing and must not be dereferenced.
    const float f = 0.016f;
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return reinterpret_cast<void*>(uintptr_t(u));
}

// The company's button highlighted, its leader and its men blinking.
void PointAtCompany(int32_t iCompany)
{
    g_pSI->HighlightDialogButton(g_pSI->GetCompanyButtonName(iCompany));
    g_pSI->BlinkCompanyLeader(iCompany, false);
    g_pSI->BlinkCompany(iCompany, false);
}
void StopPointing()
{
    // Ends the highlights and blinking of everything, not just of the company last pointed at, so
    // a step that wants another mark kept has to set it again afterwards.
    g_pSI->StopAllHighlights();
    g_pSI->StopBlinkingUnits();
}
}  // namespace

// ---------------------------------------------------------------------------
// The field lesson: the cavalry

IE_STEP void Script_WORLD_Intro_step_1(cIEScript* p)
{
    // Leaving phase 0 at once makes IntroCondition false, so the lesson's opening is not started a
    // second time.
    Begin(1);
    Print("starting script Intro");
    g_pSI->EnableCameraControl(false);
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    g_pSI->HighlightCompany(kSiegeTower, true);
    g_pSI->HighlightCompany(kCatapult, true);
    for (int32_t i = 0; i < 4; ++i)
        g_pSI->HighlightCompanyLeader(i, true);
    g_pSI->SetBattleInterfaceScripted(true);
    DisableBattleBar(14);
    // Troop movement stays off for the whole field lesson; SiegeWeapons step 16 is the first to
    // allow it. Until then the right clicks asked of the player only set flags, and the script
    // gives the marching orders itself.
    g_pSI->EnableTroopMovement(false);
    g_pSI->EnableMiniMapMovement(false);
    Print("movement should be impossible now");
    g_pSI->EnableFacing(false);
    Print("facing should be impossible now");
    g_pSI->EnableCompanySelection(false);
    g_pSI->EnableCompanyDeselection(false);
    Print("troop selection should be impossible now");
    // With the AI off and companies 7 and 8 halted, the enemy should still be standing where the
    // camera and the first marker expect it.
    g_pSI->EnableBattleAI(false);
    g_pSI->HaltCompany(7);
    g_pSI->HaltCompany(kEnemyField);
    Print("enemy company AI should be off and it should be still");
    Dialog("T_Autosave_Disabled", p);
    g_pSI->Wait(4.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_2(cIEScript* p) { Narration("BLVOTTpitifulcastle.mp3", p); }
IE_STEP void Script_WORLD_Intro_step_3(cIEScript* p)
{
    Rotate(2.15f, kTurnPositive, 4.0f, p);
    Zoom(210.0f, 4.0f, p);
    Pan({100, 147}, 4.0f, p);
    Tilt(-0.63f, 4.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_4(cIEScript*)
{
    PointAtCompany(kCavalry);
    // Selection was disabled in step 1, and the exception opens it for the cavalry alone. It must
    // come after EnableCompanySelection, which empties the exception list.
    g_pSI->SetCompanyException(kCavalry, true);
    // A dialog without a button stays up until a script closes it. The pattern repeats through the
    // lesson: a phase ends with the instruction on screen and PhaseFinished at 1, and a later
    // phase closes it once the player has done what it asks.
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog22");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_HCavalrySelected_step_1(cIEScript*)
{
    // Phase numbers are compared for equality alone, so 8192 can stand between 1 and 2 without
    // upsetting the order of the phases.
    TP()->Set(8192);
    PF()->Set(0);
    StopPointing();
    g_pSI->CloseNoButtonDialog();
    // This also empties the exception list, so the cavalry loses the permission given in Intro
    // step 4.
    g_pSI->EnableCompanySelection(false);
}
IE_STEP void Script_WORLD_HCavalrySelected_step_2(cIEScript*)
{
    // No click callback is installed during the camera move, so a right click made before the
    // instruction appears is not counted.
    g_pSI->SetMapClickCallback(nullptr);
    DisableBattleBar(9);
}
IE_STEP void Script_WORLD_HCavalrySelected_step_3(cIEScript* p)
{
    Rotate(1.65f, kTurnNegative, 2.0f, p);
    Zoom(255.0f, 2.0f, p);
    Pan({111, 147}, 2.0f, p);
    Tilt(-0.4f, 2.0f, p);
}
IE_STEP void Script_WORLD_HCavalrySelected_step_4(cIEScript* p) { g_pSI->Wait(1.0f, p); }
IE_STEP void Script_WORLD_HCavalrySelected_step_5(cIEScript*)
{
    // Where company 8 stands now; the marker stays there.
    cTilePos tile{0, 0};
    g_pSI->GetCompanyPosition(&tile, kEnemyField);
    // The marker is set beside the company: with company 8 at (120, 140) it appears at (117, 138).
    // DoRightClickCount2 measures from the company's entry position at the time of the click and
    // not from the marker.
    tile.x -= 3;
    tile.y -= 2;
    g_pSI->ShowTileMarker(&tile, true, MarkerData());
    g_pSI->ShowTileMarker(&tile, false, nullptr);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog23");
    Print("SetMouseCallback(DoRightClickCount)");
    g_pSI->SetMapClickCallback("DoRightClickCount2");
    // Set last, when the marker, the text and the callback are in place. ArmiesConverge then waits
    // for ClickOnEnemy2 to become 1.
    PF()->Set(1);
    Print("finishing Intro, Waiting on you to right-click the enemy.");
}

IE_STEP void Script_WORLD_ArmiesConverge_step_1(cIEScript* p)
{
    Begin(2);
    g_pSI->SetMapClickCallback(nullptr);
    g_pSI->CloseNoButtonDialog();
    g_pSI->ClearTileMarkers();
    Rotate(2.32f, kTurnPositive, 2.0f, p);
    Tilt(-0.61f, 2.0f, p);
}
IE_STEP void Script_WORLD_ArmiesConverge_step_2(cIEScript*)
{
    g_pSI->EnableCameraControl(true);
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    Print("starting Armies Converge");
    // The player's click only set ClickOnEnemy2. The march itself is ordered here, to the tile
    // company 8 holds at this moment; the order does not follow the company if it moves later.
    Move(kCavalry, EntryOf(kEnemyField), 3);
    Print("re-enabling AI control of enemy Macemen");
    Print("finishing Armies Converge");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_Cavalry_step_1(cIEScript*)
{
    Begin(3);
    Print("starting script Cavalry");
    g_pSI->EnableCompanySelection(false);
    Print("troop selection should be impossible now");
}
IE_STEP void Script_WORLD_Cavalry_step_2(cIEScript*)
{
    // Company 8 is held again for the pause before the charge, so that the cavalry has a standing
    // target.
    g_pSI->EnableBattleAI(false);
    g_pSI->HaltCompany(kEnemyField);
    Print("Enemy AI should be off and units should be still");
}
IE_STEP void Script_WORLD_Cavalry_step_3(cIEScript*)
{
    // Sending the cavalry to its own entry position replaces the march towards the enemy, so it
    // settles about where it is. CavalrySettlingCondition then waits until it no longer moves.
    Move(kCavalry, EntryOf(kCavalry), 2);
    Print("Player AI should be off and units should be still");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_AfterCavalrySettled_step_1(cIEScript* p)
{
    Begin(4);
    // These are the first nine items of the battle bar without bli_charge, which is enabled just
    // below as the one order the player may give.
    Disable({"bli_toggle_siege", "bli_toggle_units", "bli_withdraw", "bli_lead_command", "bli_stop", "bli_hold",
             "bli_attack", "bli_shoot"});
    Print("EnableDlgItem(CHARGE_BUTTON)");
    g_pSI->EnableDialogItem("bli_charge");
    g_pSI->HighlightDialogButton("bli_charge");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog24");
    // The script is held here until the charge button is clicked; step 2 then takes the highlight
    // and the text away.
    g_pSI->WaitOnDialogItemLeftClick("bli_charge", p);
}
IE_STEP void Script_WORLD_AfterCavalrySettled_step_2(cIEScript* p)
{
    g_pSI->StopAllHighlights();
    Print("DisableDlgItem(CHARGE_BUTTON)");
    g_pSI->DisableDialogItem("bli_charge");
    g_pSI->CloseNoButtonDialog();
    g_pSI->Wait(1.0f, p);
}
IE_STEP void Script_WORLD_AfterCavalrySettled_step_3(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog25");
    // Clicks are not counted while the new instruction is being set up; step 4 installs the
    // callback that waits for the second click.
    g_pSI->SetMapClickCallback(nullptr);
}
IE_STEP void Script_WORLD_AfterCavalrySettled_step_4(cIEScript*)
{
    Print("movement should be possible now");
    g_pSI->EnableFacing(true);
    Print("facing should be possible now");
    Print("troop selection should be possible now");
    Print("SetMouseCallback(DoRightClickCount)");
    // DoRightClickCount, unlike DoRightClickCount2, does not ask whether the cavalry is selected.
    // It sets ClickOnEnemy, which is still 0 at this point.
    g_pSI->SetMapClickCallback("DoRightClickCount");
    Print("finishing Cavalry. Waiting on you to right-click the enemy.");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_Charge_step_1(cIEScript*)
{
    Begin(5);
    g_pSI->SetMapClickCallback(nullptr);
    g_pSI->CloseNoButtonDialog();
    g_pSI->EnableCompanyIdleOrders(false);
    g_pSI->EnableTroopMovement(false);
    // As in ArmiesConverge, the script gives the order and the player's click is only the signal.
    // The next phase starts when company 8 is dead, so this phase has nothing more to do after the
    // order.
    Move(kCavalry, EntryOf(kEnemyField), 2);
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// The siege engines

IE_STEP void Script_WORLD_SiegeWeapons_step_1(cIEScript* p)
{
    Begin(6);
    g_pSI->StopBlinkingUnits();
    g_pSI->DeselectAllCompanies();
    g_pSI->EnableCompanySelection(false);
    g_pSI->DisableDialogItem("bli_charge");
    g_pSI->EnableCameraControl(false);
    // The cavalry is drawn back from the field before the siege engines are shown.
    Move(kCavalry, {101, 151}, 1);
    g_pSI->Wait(3.0f, p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_2(cIEScript* p)
{
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    g_pSI->SetTutorialDialogOnLeft(false);
    Tilt(-0.61f, 2.0f, p);
    Zoom(355.0f, 2.0f, p);
    Pan({112, 146}, 2.0f, p);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog26");
}
IE_STEP void Script_WORLD_SiegeWeapons_step_3(cIEScript* p)
{
    // The siege view button is enabled before the script waits for a click on it; a disabled
    // button could not be pressed and the lesson would stand still here.
    g_pSI->EnableDialogItem("bli_toggle_siege");
    g_pSI->HighlightDialogButton("bli_toggle_siege");
    g_pSI->WaitOnDialogItemLeftClick("bli_toggle_siege", p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_4(cIEScript*)
{
    StopPointing();
    g_pSI->CloseNoButtonDialog();
}
IE_STEP void Script_WORLD_SiegeWeapons_step_5(cIEScript* p)
{
    Zoom(205.0f, 2.0f, p);
    Rotate(2.05f, kTurnNegative, 2.0f, p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_6(cIEScript* p) { g_pSI->Wait(1.0f, p); }
IE_STEP void Script_WORLD_SiegeWeapons_step_7(cIEScript* p)
{
    // The siege view is open since step 3, so button 0 now belongs to the catapult. Step 11 does
    // the same with button 1 for the siege tower.
    g_pSI->HighlightDialogButton(kCatapultButton);
    g_pSI->BlinkCompany(kCatapult, false);
    Dialog("T_TutorialScriptDialog27", p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_8(cIEScript*) { StopPointing(); }
IE_STEP void Script_WORLD_SiegeWeapons_step_9(cIEScript* p)
{
    Tilt(-0.51f, 2.0f, p);
    Zoom(205.0f, 2.0f, p);
    Pan({105, 144}, 2.0f, p);
    Rotate(1.55f, kTurnNegative, 2.0f, p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_10(cIEScript* p) { g_pSI->Wait(0.5f, p); }
IE_STEP void Script_WORLD_SiegeWeapons_step_11(cIEScript* p)
{
    g_pSI->HighlightDialogButton(kSiegeTowerButton);
    g_pSI->BlinkCompany(kSiegeTower, false);
    Dialog("T_TutorialScriptDialog27a", p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_12(cIEScript* p)
{
    StopPointing();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_13(cIEScript* p)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog28");
    // The player is led back to the units view: its button is enabled and the siege view's button
    // disabled, so the wait below has just one way forward.
    g_pSI->EnableDialogItem("bli_toggle_units");
    g_pSI->HighlightDialogButton("bli_toggle_units");
    g_pSI->DisableDialogItem("bli_toggle_siege");
    g_pSI->WaitOnDialogItemLeftClick("bli_toggle_units", p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_14(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    Tilt(-0.68f, 2.0f, p);
    Zoom(205.0f, 2.0f, p);
    Pan({95, 142}, 2.0f, p);
    Rotate(3.12f, kTurnPositive, 2.0f, p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_15(cIEScript*)
{
    g_pSI->StopAllHighlights();
    g_pSI->DeselectAllCompanies();
}
IE_STEP void Script_WORLD_SiegeWeapons_step_16(cIEScript* p)
{
    g_pSI->SetTutorialDialogOnLeft(true);
    g_pSI->SetCompanyException(kTowerAttackers, true);
    PointAtCompany(kTowerAttackers);
    // The first time the player may move troops. The selection rules below still limit this to
    // company 2.
    g_pSI->EnableTroopMovement(true);
    Print("movement should be possible now");
    g_pSI->EnableFacing(true);
    Print("facing should be possible now");
    g_pSI->EnableCompanyDeselection(false);
    g_pSI->EnableCompanySelection(false);
    // The two calls before emptied the exception lists.
    g_pSI->SetCompanyException(kTowerAttackers, true);
    Print("troop selection should be possible now");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog29");
    g_pSI->Wait(3.0f, p);
}
IE_STEP void Script_WORLD_SiegeWeapons_step_17(cIEScript*)
{
    // The marks go after three seconds, but the instruction stays on screen. OnToCatapult closes
    // it once company 2 attacks the siege tower.
    StopPointing();
    PF()->Set(1);
}

IE_STEP void Script_WORLD_OnToCatapult_step_1(cIEScript* p)
{
    Begin(7);
    g_pSI->StopAllHighlights();
    g_pSI->DeselectAllCompanies();
    g_pSI->CloseNoButtonDialog();
    // Movement is off again until FlailClicked step 1, so during the catapult lesson the player
    // cannot send companies elsewhere.
    g_pSI->EnableTroopMovement(false);
    Print("movement should be impossible now");
    g_pSI->EnableCompanySelection(false);
    Print("tutorial phase 6");
    Tilt(-0.64f, 2.0f, p);
    Zoom(205.0f, 2.0f, p);
    Pan({108, 137}, 2.0f, p);
    Rotate(2.26f, kTurnNegative, 2.0f, p);
    Print("camera move");
}
IE_STEP void Script_WORLD_OnToCatapult_step_2(cIEScript*)
{
    g_pSI->DisableDialogItem("bli_toggle_units");
    g_pSI->EnableDialogItem("bli_toggle_siege");
    g_pSI->HighlightDialogButton("bli_toggle_siege");
    Print("buttons");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog30");
    g_pSI->EnableCompanySelection(false);
    // Has to follow EnableCompanySelection(false), which would otherwise remove the exception and
    // leave the catapult unselectable. FireCatapultCondition would then wait without end.
    g_pSI->SetCompanyException(kCatapult, true);
    // The callback is found by name, so the text must match an exported function that Attach
    // registers. It moves the highlight from the siege view button to the catapult's button once
    // the view is opened, and stays installed until FireCatapult clears it.
    g_pSI->SetDialogItemCallback("bli_toggle_siege", "OpenUpCatapult");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_FireCatapult_step_1(cIEScript*)
{
    Begin(8);
    // Goes from 0 to 1. Together with the change of phase this makes FireCatapultCondition false,
    // however often the catapult is selected later.
    Add(g_pCatapultSelect, 1);
    g_pSI->SetTutorialDialogOnLeft(false);
    g_pSI->StopAllHighlights();
    g_pSI->ClearDialogItemCallback("bli_toggle_siege");
    g_pSI->EnableCompanySelection(false);
}
IE_STEP void Script_WORLD_FireCatapult_step_2(cIEScript* p)
{
    Zoom(260.0f, 2.0f, p);
    Pan({127, 143}, 2.0f, p);
    g_pSI->EnableTroopMovement(false);
    Print("movement should be possible now");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog31");
}
IE_STEP void Script_WORLD_FireCatapult_step_3(cIEScript*)
{
    // From here right clicks other than the wanted one are taken from the game, so the catapult is
    // not sent off by a stray order.
    g_pSI->SetMapClickCallback("DoRightClickOnTower");
    Print("Waiting on you to right-click on the tower.");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_DismissDialog_step_1(cIEScript* p)
{
    // The order names the tower tile itself, whatever tile within six of (125, 137) the player
    // happened to click.
    g_pSI->OrderCompanyAttackTile(kCatapult, &kTowerTile);
    PF()->Set(0);
    g_pSI->EnableCompanySelection(false);
    TP()->Set(9);
    g_pSI->CloseNoButtonDialog();
    g_pSI->SetMapClickCallback(nullptr);
    Rotate(2.31f, kTurnPositive, 1.0f, p);
    Pan({103, 160}, 1.0f, p);
    Tilt(-0.32f, 1.0f, p);
    // Phase 9 has no instruction to wait for. PhaseFinished is set because TowerHitTwiceCondition
    // asks for it, while TowerHasBeenHitCondition does not.
    PF()->Set(1);
}

IE_STEP void Script_WORLD_TowerHasBeenHit_step_1(cIEScript*)
{
    // Neither TutorialPhase nor PhaseFinished is touched, so phase 9 goes on and the second hit
    // can be seen by the same rule.
    Add(g_pTowerHitCount, 1);
    // Storing the present health makes TowerHasBeenHitCondition false until the health changes
    // again. Without it one hit would be counted on tick after tick.
    g_pTowerHitPoints->Set(TowerHealth());
    Print("Tower has been hit...");
}

// Leaving phase 9 also ends the counting: further damage to the tower no longer starts
// TowerHasBeenHit.
IE_STEP void Script_WORLD_TowerHasBeenHitTwice_step_1(cIEScript*) { Begin(10); }
IE_STEP void Script_WORLD_TowerHasBeenHitTwice_step_2(cIEScript* p)
{
    g_pSI->DeselectAllCompanies();
    // The view buttons are swapped, since the flails are found in the units view.
    g_pSI->DisableDialogItem("bli_toggle_siege");
    g_pSI->EnableDialogItem("bli_toggle_units");
    g_pSI->HighlightDialogButton("bli_toggle_units");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog32");
    g_pSI->WaitOnDialogItemLeftClick("bli_toggle_units", p);
}
IE_STEP void Script_WORLD_TowerHasBeenHitTwice_step_3(cIEScript* p)
{
    g_pSI->StopAllHighlights();
    g_pSI->CloseNoButtonDialog();
    Rotate(1.8f, kTurnNegative, 3.0f, p);
    Zoom(355.0f, 3.0f, p);
    Pan({110, 124}, 3.0f, p);
    Tilt(-0.36f, 3.0f, p);
}
IE_STEP void Script_WORLD_TowerHasBeenHitTwice_step_4(cIEScript*)
{
    g_pSI->SetMapClickCallback(nullptr);
    // Gives back the camera that SiegeWeapons step 1 had taken away.
    g_pSI->EnableCameraControl(true);
    g_pSI->EnableCompanySelection(false);
    g_pSI->SetCompanyException(kFlails, true);
    g_pSI->HighlightDialogButton(g_pSI->GetCompanyButtonName(kFlails));
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog33");
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// The castle

IE_STEP void Script_WORLD_FlailClicked_step_1(cIEScript*)
{
    // Another number outside the sequence, between 10 and 11. It serves as well as any other
    // because rules test for exactly this value.
    TP()->Set(666);
    PF()->Set(0);
    g_pSI->StopAllHighlights();
    g_pSI->EnableCompanySelection(false);
    g_pSI->CloseNoButtonDialog();
    g_pSI->SetMapClickCallback("DoRightClickOnCastle");
    // Movement is allowed again because this order is the player's own: DoRightClickOnCastle
    // leaves the click to the game, and no script order stands in for it.
    g_pSI->EnableTroopMovement(true);
    Print("Waiting on you to right-click on the castle walls.");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_SiegeTower_step_1(cIEScript*)
{
    // Removes the flails from the selection, so that the player has to choose the siege tower
    // before the next click counts.
    g_pSI->DeselectAllCompanies();
    Begin(11);
    g_pSI->SetMapClickCallback(nullptr);
    g_pSI->SetTutorialDialogOnLeft(true);
}
IE_STEP void Script_WORLD_SiegeTower_step_2(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_SiegeTower_step_3(cIEScript* p)
{
    Rotate(2.32f, kTurnPositive, 1.0f, p);
    Zoom(355.0f, 1.0f, p);
    Pan({102, 133}, 1.0f, p);
    Tilt(-0.61f, 1.0f, p);
}
IE_STEP void Script_WORLD_SiegeTower_step_4(cIEScript*)
{
    g_pSI->EnableCameraControl(true);
    g_pSI->DisableDialogItem("bli_toggle_units");
    g_pSI->EnableDialogItem("bli_toggle_siege");
    g_pSI->HighlightDialogButton("bli_toggle_siege");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog34");
    g_pSI->EnableCompanySelection(false);
    g_pSI->EnableCompanyDeselection(true);
    // Placed after both selection calls, which empty the exception lists; only then does the siege
    // tower stay selectable.
    g_pSI->SetCompanyException(kSiegeTower, true);
    g_pSI->SetDialogItemCallback("bli_toggle_siege", "OpenUpSiegeTower");
    // The callback counts a click on the castle only with the siege tower selected and takes the
    // other right clicks from the game until ResumeAction removes it.
    g_pSI->SetMapClickCallback("DoRightClickOnCastle2");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_StopBlinkingSiegeIfTheyLasso_step_1(cIEScript*)
{
    // The phase stays 11 here, so this flag is what stops the rule from firing on every tick while
    // the siege tower is selected. It may also never be set, if the click on the castle comes
    // first; ResumeAction does not depend on it.
    StoppedBlinkingSiegeIfTheyLasso = true;
    g_pSI->StopAllHighlights();
}

IE_STEP void Script_WORLD_ResumeAction_step_1(cIEScript*)
{
    // Both callbacks of the siege tower lesson are removed before the phase changes, so later
    // clicks are neither counted nor taken from the game.
    g_pSI->ClearDialogItemCallback("bli_toggle_siege");
    g_pSI->SetMapClickCallback(nullptr);
    Begin(12);
    g_pSI->EnableDialogItem("bli_toggle_units");
    g_pSI->CloseNoButtonDialog();
    g_pSI->SetCompanyException(kTowerAttackers, true);
    // The next phase needs company 6 dead, so the lesson now waits for the fight at the castle.
    PF()->Set(1);
}

IE_STEP void Script_WORLD_StormCastle_step_1(cIEScript* p)
{
    Begin(13);
    // The mark moves from the whole company to its leader, for company 2 here and for the cavalry
    // below.
    g_pSI->HighlightCompany(kTowerAttackers, false);
    g_pSI->HighlightCompanyLeader(kTowerAttackers, true);
    g_pSI->HighlightCompany(kCavalry, false);
    g_pSI->HighlightCompanyLeader(kCavalry, true);
    Zoom(225.0f, 3.0f, p);
    Pan({97, 147}, 3.0f, p);
}
IE_STEP void Script_WORLD_StormCastle_step_2(cIEScript* p)
{
    g_pSI->EnableDialogItem("bli_toggle_units");
    g_pSI->HighlightDialogButton("bli_toggle_units");
    Dialog("T_TutorialScriptDialog35", p);
}
IE_STEP void Script_WORLD_StormCastle_step_3(cIEScript*)
{
    g_pSI->StopAllHighlights();
    g_pSI->EnableCompanySelection(true);
    g_pSI->EnableCompanyDeselection(true);
    g_pSI->EnableMiniMapMovement(true);
    // The withdraw, kingdom-map and help buttons stay disabled.
    Enable({"bli_toggle_siege", "bli_toggle_units", "bli_lead_command", "bli_stop", "bli_hold", "bli_charge",
            "bli_attack", "bli_shoot", "bli_sort_type", "bli_sort_health", "bli_sort_morale"});
    g_pSI->EnableTroopMovement(true);
    Print("movement should be possible now");
    g_pSI->EnableFacing(true);
    Print("facing should be possible now");
    g_pSI->EnableCompanySelection(true);
    g_pSI->EnableCompanyDeselection(true);
    Print("troop selection should be possible now");
    // WinTutorialCondition asks for this, so the victory is not declared before the free storm has
    // been opened, even if the three leaders have already fallen.
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// The endings

IE_STEP void Script_WORLD_WinTutorial_step_1(cIEScript* p)
{
    // PhaseFinished is left alone, since no rule reads it in phase 14. Storing the phase first
    // also shuts out FailTutorial, should companies 0 to 3 fall during the closing scene.
    TP()->Set(kEndPhase);
    g_pSI->SetMapClickCallback(nullptr);
    Rotate(-1.57f, kTurnPositive, 15.0f, p);
    Zoom(355.0f, 15.0f, p);
    Pan(kCastleTile, 15.0f, p);
    Tilt(-0.78f, 15.0f, p);
    Narration("BLVOTTcastlefallen.mp3", p);
}
IE_STEP void Script_WORLD_WinTutorial_step_2(cIEScript* p) { g_pSI->Wait(3.0f, p); }
IE_STEP void Script_WORLD_WinTutorial_step_3(cIEScript* p) { Dialog("T_TutorialScriptDialog_Complete", p); }
IE_STEP void Script_WORLD_WinTutorial_step_4(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_WinTutorial_step_5(cIEScript*) { g_pSI->CompleteScriptGoal(); }

IE_STEP void Script_WORLD_FailTutorial_step_1(cIEScript* p)
{
    TP()->Set(kEndPhase);
    g_pSI->SetMapClickCallback(nullptr);
    // kFailNarration is already a full path, so it goes to the engine directly and not through
    // Narration, which would put the narration folder in front of it.
    g_pSI->PlayNarrationAndWait(kFailNarration, 1, p);
}
IE_STEP void Script_WORLD_FailTutorial_step_2(cIEScript* p) { g_pSI->Wait(3.0f, p); }
// A lost lesson completes the script goal just as a won one does, so the lesson ends either way.
IE_STEP void Script_WORLD_FailTutorial_step_3(cIEScript*) { g_pSI->CompleteScriptGoal(); }

// ---------------------------------------------------------------------------
// The phase builders

IE_PHASE(Intro, Script_WORLD_Intro_step_1, Script_WORLD_Intro_step_2, Script_WORLD_Intro_step_3,
         Script_WORLD_Intro_step_4)
IE_PHASE(HCavalrySelected, Script_WORLD_HCavalrySelected_step_1, Script_WORLD_HCavalrySelected_step_2,
         Script_WORLD_HCavalrySelected_step_3, Script_WORLD_HCavalrySelected_step_4,
         Script_WORLD_HCavalrySelected_step_5)
IE_PHASE(ArmiesConverge, Script_WORLD_ArmiesConverge_step_1, Script_WORLD_ArmiesConverge_step_2)
IE_PHASE(Cavalry, Script_WORLD_Cavalry_step_1, Script_WORLD_Cavalry_step_2, Script_WORLD_Cavalry_step_3)
IE_PHASE(AfterCavalrySettled, Script_WORLD_AfterCavalrySettled_step_1, Script_WORLD_AfterCavalrySettled_step_2,
         Script_WORLD_AfterCavalrySettled_step_3, Script_WORLD_AfterCavalrySettled_step_4)
IE_PHASE(Charge, Script_WORLD_Charge_step_1)
IE_PHASE(SiegeWeapons, Script_WORLD_SiegeWeapons_step_1, Script_WORLD_SiegeWeapons_step_2,
         Script_WORLD_SiegeWeapons_step_3, Script_WORLD_SiegeWeapons_step_4, Script_WORLD_SiegeWeapons_step_5,
         Script_WORLD_SiegeWeapons_step_6, Script_WORLD_SiegeWeapons_step_7, Script_WORLD_SiegeWeapons_step_8,
         Script_WORLD_SiegeWeapons_step_9, Script_WORLD_SiegeWeapons_step_10, Script_WORLD_SiegeWeapons_step_11,
         Script_WORLD_SiegeWeapons_step_12, Script_WORLD_SiegeWeapons_step_13, Script_WORLD_SiegeWeapons_step_14,
         Script_WORLD_SiegeWeapons_step_15, Script_WORLD_SiegeWeapons_step_16, Script_WORLD_SiegeWeapons_step_17)
IE_PHASE(OnToCatapult, Script_WORLD_OnToCatapult_step_1, Script_WORLD_OnToCatapult_step_2)
IE_PHASE(FireCatapult, Script_WORLD_FireCatapult_step_1, Script_WORLD_FireCatapult_step_2,
         Script_WORLD_FireCatapult_step_3)
IE_PHASE(DismissDialog, Script_WORLD_DismissDialog_step_1)
IE_PHASE(TowerHasBeenHit, Script_WORLD_TowerHasBeenHit_step_1)
IE_PHASE(TowerHasBeenHitTwice, Script_WORLD_TowerHasBeenHitTwice_step_1, Script_WORLD_TowerHasBeenHitTwice_step_2,
         Script_WORLD_TowerHasBeenHitTwice_step_3, Script_WORLD_TowerHasBeenHitTwice_step_4)
IE_PHASE(FlailClicked, Script_WORLD_FlailClicked_step_1)
IE_PHASE(SiegeTower, Script_WORLD_SiegeTower_step_1, Script_WORLD_SiegeTower_step_2, Script_WORLD_SiegeTower_step_3,
         Script_WORLD_SiegeTower_step_4)
IE_PHASE(StopBlinkingSiegeIfTheyLasso, Script_WORLD_StopBlinkingSiegeIfTheyLasso_step_1)
IE_PHASE(ResumeAction, Script_WORLD_ResumeAction_step_1)
IE_PHASE(StormCastle, Script_WORLD_StormCastle_step_1, Script_WORLD_StormCastle_step_2,
         Script_WORLD_StormCastle_step_3)
IE_PHASE(WinTutorial, Script_WORLD_WinTutorial_step_1, Script_WORLD_WinTutorial_step_2,
         Script_WORLD_WinTutorial_step_3, Script_WORLD_WinTutorial_step_4, Script_WORLD_WinTutorial_step_5)
IE_PHASE(FailTutorial, Script_WORLD_FailTutorial_step_1, Script_WORLD_FailTutorial_step_2,
         Script_WORLD_FailTutorial_step_3)

// ---------------------------------------------------------------------------
// The rules

namespace
{
// An exact comparison, never a range. This is what lets the numbers 8192 and 666 stand in the
// middle of the lesson.
bool Phase(int32_t iPhase) { return TP()->Get() == iPhase; }
bool Finished() { return PF()->Get() != 0; }
// The frame's own variable, listed with most rules. It lets conditions on engine state, such as
// selection, distance or health, be asked again although no variable of the lesson has changed.
bool Always() { return g_pALWAYS_EVALUATE->Get() != 0; }
bool Dead(int32_t iCompany) { return !g_pSI->IsCompanyAlive(iCompany); }
// Not the same as Dead: a company can lose its leader and still have men. Victory asks for the
// leaders, while the steps before it ask for whole companies.
bool LeaderDead(int32_t iCompany) { return !g_pSI->IsCompanyLeaderAlive(iCompany); }
bool Selected(int32_t iCompany) { return g_pSI->IsCompanySelected(iCompany); }

// Attach stores phase 0 with PhaseFinished 1, so this passes at the first evaluation and sets the
// lesson going.
bool IntroCondition() { return Phase(0) && Finished() && Always(); }
bool SelHCavalryCondition() { return Phase(1) && Finished() && Selected(kCavalry) && Always(); }
bool ArmiesConvergeCondition() { return Phase(8192) && g_pClickOnEnemy2->Get() == 1 && Finished() && Always(); }
bool CavalryCondition()
{
    if (!Phase(2) || !Finished())
        return false;
    // Read afresh at each evaluation, so the distance is measured to where company 8 is now and
    // not to the tile the cavalry was sent to. The cheap phase test above spares the engine calls
    // in the other phases.
    const cTilePos entry = EntryOf(kEnemyField);
    return g_pSI->IsCompanyNear(kCavalry, &entry, kApproachRadius) && Always();
}
// Finished matters here: it is set after Cavalry step 3 has given the halting order, so a cavalry
// that stands still before that does not count as settled.
bool CavalrySettlingCondition() { return Phase(3) && !g_pSI->IsCompanyMoving(kCavalry) && Finished() && Always(); }
bool ChargeCondition() { return Phase(4) && g_pClickOnEnemy->Get() == 1 && Finished() && Always(); }
bool SiegeWeaponsCondition() { return Phase(5) && Dead(kEnemyField) && Finished() && Always(); }
bool OnToCatapultCondition()
{
    // Any other target of company 2 leaves the lesson waiting; it has to be attacking the siege
    // tower, company 5.
    return Phase(6) && Finished() && g_pSI->IsCompanyAttackingCompany(kTowerAttackers, kSiegeTower) && Always();
}
bool FireCatapultCondition()
{
    return Phase(7) && Selected(kCatapult) && g_pCatapultSelect->Get() == 0 && Finished() && Always();
}
bool DismissDialogCondition() { return Phase(8) && g_pClickOnTower->Get() == 1 && Finished() && Always(); }
// The health is compared as the integer it is stored as: a fractional
// health read once is not a new hit on every tick after it.
bool TowerHasBeenHitCondition() { return Phase(9) && TowerHealth() != g_pTowerHitPoints->Get() && Always(); }
// Works on hot variables alone, so it has no need of Always and leaves g_pALWAYS_EVALUATE out of
// its list.
bool TowerHitTwiceCondition() { return Phase(9) && g_pTowerHitCount->Get() == 2 && Finished(); }
bool ClickFlailCondition() { return Phase(10) && Finished() && Selected(kFlails) && Always(); }
bool SiegeTowerCondition() { return Phase(666) && g_pClickOnCastle->Get() == 1 && Finished() && Always(); }
bool StopBlinkingCondition()
{
    // An extra within phase 11 that does not advance the lesson. It reacts to the siege tower
    // being selected by whatever means, so the highlight also goes when its button was not used.
    return Phase(11) && Finished() && !StoppedBlinkingSiegeIfTheyLasso && Selected(kSiegeTower) && Always();
}
bool ResumeActionCondition() { return Phase(11) && g_pClickOnCastle2->Get() == 1 && Finished() && Always(); }
bool StormCastleCondition() { return Phase(12) && Dead(kCastleGuard) && Finished() && Always(); }
bool WinTutorialCondition()
{
    // Company 6 is already dead as a whole when phase 13 begins. Company 8 was killed in the field
    // before SiegeWeapons, so it is mostly company 7 that is waited for.
    return Phase(13) && LeaderDead(kCastleGuard) && LeaderDead(7) && LeaderDead(kEnemyField) && Finished() &&
           Always();
}
// Asked on every tick from the start; once an ending has begun (phase 14)
// the lesson is over and no further failure is started.
bool FailTutorialCondition()
{
    // All four companies must be gone; the siege engines, 4 and 5, do not count. The phase test
    // keeps this from starting again on each tick after the defeat, when the companies are still
    // dead.
    return Dead(0) && Dead(1) && Dead(2) && Dead(3) && !Phase(kEndPhase) && Always();
}

void CreateRules()
{
    // The list at the end of each rule names hot variables its condition depends on. A condition
    // that starts to read another one needs it added there. Engine state and
    // StoppedBlinkingSiegeIfTheyLasso cannot be listed; pAlways covers them.
    cHotType* const pAlways = g_pALWAYS_EVALUATE;
    CreateFrameRule(IntroCondition, StartPhase<Script_Intro>, "Intro", {pAlways, PF(), TP()});
    CreateFrameRule(SelHCavalryCondition, StartPhase<Script_HCavalrySelected>, "SelHCavalry", {pAlways, PF(), TP()});
    CreateFrameRule(ArmiesConvergeCondition, StartPhase<Script_ArmiesConverge>, "ArmiesConverge",
                    {pAlways, g_pClickOnEnemy2, PF(), TP()});
    CreateFrameRule(CavalryCondition, StartPhase<Script_Cavalry>, "Cavalry", {pAlways, PF(), TP()});
    CreateFrameRule(CavalrySettlingCondition, StartPhase<Script_AfterCavalrySettled>, "CavalrySettling",
                    {pAlways, PF(), TP()});
    CreateFrameRule(ChargeCondition, StartPhase<Script_Charge>, "Charge", {pAlways, g_pClickOnEnemy, PF(), TP()});
    CreateFrameRule(SiegeWeaponsCondition, StartPhase<Script_SiegeWeapons>, "SiegeWeapons", {pAlways, PF(), TP()});
    CreateFrameRule(OnToCatapultCondition, StartPhase<Script_OnToCatapult>, "OnToCatapult", {pAlways, PF(), TP()});
    CreateFrameRule(FireCatapultCondition, StartPhase<Script_FireCatapult>, "FireCatapult",
                    {pAlways, g_pCatapultSelect, PF(), TP()});
    CreateFrameRule(DismissDialogCondition, StartPhase<Script_DismissDialog>, "DismissDialog",
                    {pAlways, g_pClickOnTower, PF(), TP()});
    CreateFrameRule(TowerHasBeenHitCondition, StartPhase<Script_TowerHasBeenHit>, "TowerHasBeenHit",
                    {pAlways, g_pTowerHitPoints, TP()});
    CreateFrameRule(TowerHitTwiceCondition, StartPhase<Script_TowerHasBeenHitTwice>, "AnonymousRule1",
                    {PF(), g_pTowerHitCount, TP()});
    CreateFrameRule(ClickFlailCondition, StartPhase<Script_FlailClicked>, "ClickFlail", {pAlways, PF(), TP()});
    CreateFrameRule(SiegeTowerCondition, StartPhase<Script_SiegeTower>, "SiegeTower",
                    {pAlways, g_pClickOnCastle, PF(), TP()});
    CreateFrameRule(StopBlinkingCondition, StartPhase<Script_StopBlinkingSiegeIfTheyLasso>,
                    "StopBlinkingSiegeIfTheyLasso", {pAlways, PF(), TP()});
    CreateFrameRule(ResumeActionCondition, StartPhase<Script_ResumeAction>, "ResumeAction",
                    {pAlways, g_pClickOnCastle2, PF(), TP()});
    CreateFrameRule(StormCastleCondition, StartPhase<Script_StormCastle>, "StormCastle", {pAlways, PF(), TP()});
    CreateFrameRule(WinTutorialCondition, StartPhase<Script_WinTutorial>, "WinTutorial", {pAlways, PF(), TP()});
    CreateFrameRule(FailTutorialCondition, StartPhase<Script_FailTutorial>, "FailTutorial", {pAlways});
}
}  // namespace

// ---------------------------------------------------------------------------
// The exports the game calls

IE_EXPORT int32_t GetSIVersion() { return kLibraryInterfaceVersion; }

IE_EXPORT void Attach(cScriptInterface* pSI)
{
    // The order in this function is binding: the frame first, because the calls below go through
    // g_pSI, then the hot variables, then their values, and the rules after that, because
    // CreateRules passes the pointers on.
    AttachFrame(pSI);
    // The order of this list is the order in the saved game. Moving or inserting an entry makes
    // older saves load values into the wrong variables.
    CreateHotInts({{"TutorialPhase", &g_pTutorialPhase},
                   {"PhaseFinished", &g_pPhaseFinished},
                   {"ClickOnEnemy", &g_pClickOnEnemy},
                   {"ClickOnEnemy2", &g_pClickOnEnemy2},
                   {"TowerHitPoints", &g_pTowerHitPoints},
                   {"TowerHitCount", &g_pTowerHitCount},
                   {"ClickOnCastle", &g_pClickOnCastle},
                   {"ClickOnCastle2", &g_pClickOnCastle2},
                   {"ClickOnTower", &g_pClickOnTower},
                   {"CatapultSelect", &g_pCatapultSelect}});
    g_pSI->SetDebugLevel(0);
    Print("initialization started");
    g_pSI->EnableKeyboard(false);
    TP()->Set(0);
    // 1 although no phase has run: phase 0 counts as finished, which is what IntroCondition waits
    // for.
    PF()->Set(1);
    g_pClickOnEnemy->Set(0);
    g_pClickOnEnemy2->Set(0);
    // The starting point for counting hits. It is not refreshed when phase 9 begins, so a change
    // of health before then is noticed as the first hit of that phase.
    g_pTowerHitPoints->Set(TowerHealth());
    for (cHotInt* p : {g_pTowerHitCount, g_pClickOnCastle, g_pClickOnCastle2, g_pClickOnTower, g_pCatapultSelect})
        p->Set(0);
    StoppedBlinkingSiegeIfTheyLasso = false;
    g_pSI->SetCameraPitch(-0.55f);
    g_pSI->SetCameraYaw(-0.56f);
    g_pSI->SetCameraDistance(360.0f);
    const cTilePos start{132, 129};
    g_pSI->CenterCameraOnTile(&start);
    CreateRules();
    // One name for each IE_PHASE above. A new phase needs its steps, its IE_PHASE line, a rule in
    // CreateRules and its name here.
    RegisterPhaseBuilders({"Script_Intro", "Script_HCavalrySelected", "Script_ArmiesConverge", "Script_Cavalry",
                           "Script_AfterCavalrySettled", "Script_Charge", "Script_SiegeWeapons",
                           "Script_OnToCatapult", "Script_FireCatapult", "Script_DismissDialog",
                           "Script_TowerHasBeenHit", "Script_TowerHasBeenHitTwice", "Script_FlailClicked",
                           "Script_SiegeTower", "Script_StopBlinkingSiegeIfTheyLasso", "Script_ResumeAction",
                           "Script_StormCastle", "Script_WinTutorial", "Script_FailTutorial"});
    // The names the steps pass to SetMapClickCallback and SetDialogItemCallback. They are plain
    // strings, so the compiler does not notice a misspelling.
    RegisterCallbacks({"DoRightClickCount", "DoRightClickCount2", "DoRightClickOnCastle", "DoRightClickOnCastle2",
                       "DoRightClickOnTower", "DoRightClickOutputParcelCoords", "OpenUpSiegeTower",
                       "OpenUpCatapult"});
}

// Both answer true; the game reads no answer.
IE_EXPORT bool save(cByteWriter* pOut)
{
    // load reads in the same order, hot integers first and then the byte; change the two together.
    SaveFrameHotInts(pOut);
    SaveBools({&StoppedBlinkingSiegeIfTheyLasso}, pOut);
    return true;
}

IE_EXPORT bool load(cByteReader* pIn)
{
    LoadFrameHotInts(pIn);
    LoadBools({&StoppedBlinkingSiegeIfTheyLasso}, pIn);
    return true;
}

// ---------------------------------------------------------------------------
// Map click callbacks: (tile x, tile y, left button) -> true to take the click
// from the game. None acts on or takes a left click.

namespace
{
bool Near(int32_t x, int32_t y, cTilePos target, int32_t iRadius)
{
    // Puts the two coordinates into a tile because IsWithinRadius compares tiles by address.
    const cTilePos clicked{x, y};
    return g_pSI->IsWithinRadius(&clicked, &target, iRadius);
}
// A right click on the target with the company selected sets the flag.
bool ClickOn(int32_t x, int32_t y, cTilePos target, int32_t iRadius, int32_t iCompany, cHotInt* pFlag)
{
    // The flag is set when both hold. A click on the right place with another company selected
    // returns false and leaves it as it was, so the player can try again.
    if (!Near(x, y, target, iRadius) || !Selected(iCompany))
        return false;
    pFlag->Set(1);
    return true;
}
}  // namespace

IE_EXPORT bool DoRightClickCount(int32_t x, int32_t y, bool bLeft)
{
    // Always returns false, so the game still handles the click. The place is enough here; the
    // selection is not asked for.
    if (!bLeft && Near(x, y, EntryOf(kEnemyField), kEnemyRadius))
        g_pClickOnEnemy->Set(1);
    return false;
}

IE_EXPORT bool DoRightClickCount2(int32_t x, int32_t y, bool bLeft)
{
    // The result of ClickOn is ignored: the flag is what counts, and the click goes on to the game
    // whether it was the right one or not.
    if (!bLeft)
        ClickOn(x, y, EntryOf(kEnemyField), kEnemyRadius, kCavalry, g_pClickOnEnemy2);
    return false;
}

IE_EXPORT bool DoRightClickOnCastle(int32_t x, int32_t y, bool bLeft)
{
    // As in DoRightClickCount2, a wrong click is not counted but still reaches the game, so the
    // flails can be moved about before they are sent at the walls.
    if (!bLeft)
        ClickOn(x, y, kCastleTile, kCastleRadius, kFlails, g_pClickOnCastle);
    return false;
}

// While these two are installed every right click but the one they wait for
// is taken from the game.
IE_EXPORT bool DoRightClickOnCastle2(int32_t x, int32_t y, bool bLeft)
{
    // A left click gives false at once and ClickOn is not called. A right click within 17 tiles of
    // (135, 127) with the siege tower selected makes ClickOn true and the result false, so the
    // game carries out the order. Other right clicks give true and are swallowed.
    return !bLeft && !ClickOn(x, y, kCastleTile, kCastleRadius, kSiegeTower, g_pClickOnCastle2);
}

IE_EXPORT bool DoRightClickOnTower(int32_t x, int32_t y, bool bLeft)
{
    // The same three cases as for the castle, with the catapult and a radius of six around
    // kTowerClickTile.
    return !bLeft && !ClickOn(x, y, kTowerClickTile, kTowerRadius, kCatapult, g_pClickOnTower);
}

IE_EXPORT bool DoRightClickOutputParcelCoords(int32_t x, int32_t y, bool bLeft)
{
    // Only prints the tile for debugging and changes nothing in the lesson. It is installed in
    // stretches where no particular click is awaited.
    if (!bLeft)
        PrintClickedTile(x, y, true);
    return false;
}

// ---------------------------------------------------------------------------
// Dialog item callbacks: (event code) -> false, the item handles the event too.

IE_EXPORT bool OpenUpCatapult(int32_t iEvent)
{
    // Other events of the button are ignored, so the highlight moves on when the click is
    // completed and not when it begins.
    if (iEvent == kLeftButtonUp)
    {
        g_pSI->StopAllHighlights();
        g_pSI->HighlightDialogButton(kCatapultButton);
    }
    return false;
}

IE_EXPORT bool OpenUpSiegeTower(int32_t iEvent)
{
    if (iEvent == kLeftButtonUp)
    {
        // The highlight on the siege view button is removed before the siege tower's button gets
        // its own; in the other order the second call would wipe out the new one.
        g_pSI->StopAllHighlights();
        g_pSI->HighlightDialogButton(kSiegeTowerButton);
    }
    return false;
}
