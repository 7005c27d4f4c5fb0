// Tutorial: the first battle tutorial. The player commands companies 0 and 1
// against the enemy's company 2. The lesson teaches, in this order: selecting
// a company with its button in the battle bar, moving it with a right click
// onto the flare at (64, 62), giving a facing order by a right drag at the
// marker on (74, 65), selecting both companies, ordering the attack with a
// right click on the enemy, and fighting until the enemy's leader falls.
//
// Phases (the value step 1 stores in TutorialPhase): Intro 1, FacingOrders 2,
// FacingOrderSet 4, SelectBothCompanies 5, ClickOnEnemies 6, Combat 7, and 8
// for the end (EnemyKnightDies or MyKnightsDie). StrikeOne, StrikeTwo,
// BitchEmOut and FlareClicked answer the right clicks of phase 1 and
// GiveClickWarning the first miss of phase 6; they keep the phase number.
// Combat leaves DonePhase 0: from there only the two ending rules can fire.
//
// The ending rule for lost leaders ("FailTutorial") watches the fight, phase
// 7, as its twin "WinTutorial" does: in phase 6 the enemy is halted and the
// battle AI is off, so the player's leaders can only fall in the fight.
//
// Saved: the eleven integer variables in creation order; 11 int32.
#include "ScriptLibraryFrame.h"

#include <cstring>

extern "C" {
// All eleven are null until Attach has run CreateHotInts, which fills them through their
// addresses. Conditions, steps and callbacks use them without a null test.
IE_DATA cHotInt* g_pTutorialPhase = nullptr;
// The gate between phases: BeginPhase lowers it to 0, and the last step of a teaching phase raises
// it to 1 so that the next rule may fire.
IE_DATA cHotInt* g_pDonePhase = nullptr;
// Set to 1 by a right click within kFlareRadius of the flare, and back to 0 when FlareClicked
// answers it.
IE_DATA cHotInt* g_pFlareClick = nullptr;
IE_DATA cHotInt* g_pMissionFinished = nullptr;
// Counts right clicks while DoRightClickCount is installed. Its value picks the strike rule that
// answers, and nothing but Attach sets it back to 0.
IE_DATA cHotInt* g_pRightClickCount = nullptr;
IE_DATA cHotInt* g_pFacingCheck = nullptr;
IE_DATA cHotInt* g_pEnemyClickCount = nullptr;
IE_DATA cHotInt* g_pClickedOnEnemy = nullptr;
// 0 before any miss, 1 after the first, and at least 2 once the warning's first step has run. The
// warning fires on exactly 1.
IE_DATA cHotInt* g_pGiveWarning = nullptr;
// Raised by a counted right click and lowered by the strike phase that answers it, so that one
// click gets one answer.
IE_DATA cHotInt* g_pNewRightClick = nullptr;
// Raised by WatchForFacingOrder and not lowered again; the phase number is what keeps
// FacingOrderSet from starting twice.
IE_DATA cHotInt* g_pFacingOrderGiven = nullptr;
}

namespace
{
constexpr const char* kContinue = "T_Continue";
// Joins folder and file name as adjacent string literals, so the argument has to be a literal and
// not a variable.
#define IE_NARRATION(file) "Audio\\Narration and Tutorial Voice\\" file

// The companies: the player's two and the enemy's one.
constexpr int32_t kLeftCompany = 0;
constexpr int32_t kRightCompany = 1;
constexpr int32_t kEnemyCompany = 2;

// The flare company 1 is sent to, and the facing marker.
constexpr cTilePos kFlareTile{64, 62};
// Wider than kArrivedRadius: a click 5 away from the flare counts as hitting it, but company 1 has
// arrived only when it is within 3.
constexpr int32_t kFlareRadius = 5;
constexpr int32_t kArrivedRadius = 3;
constexpr cTilePos kFacingTile{74, 65};
constexpr int32_t kFacingRadius = 5;
// A right click this near the enemy's entry tile is the attack order; the
// players' companies this near it end the approach.
constexpr int32_t kEnemyClickRadius = 8;
constexpr int32_t kEnemyNearRadius = 15;
// The tile the enemy retreats to when its leader has fallen.
constexpr cTilePos kRetreatTile{112, 37};

// The data word of the enemy's map marker: the bits of a float.
constexpr float kEnemyMarkerData = 0.016f;

// The battle bar's items, disabled in this order by the Intro.
constexpr const char* kBattleBar[] = {"bli_toggle_siege", "bli_toggle_units", "bli_withdraw", "bli_lead_command",
                                      "bli_stop",         "bli_hold",         "bli_charge",   "bli_attack",
                                      "bli_shoot",        "bli_sort_type",    "bli_sort_health", "bli_sort_morale",
                                      "bli_resource_level", "bli_help_button"};


// TP and DP read the global at each call, so they give null until CreateHotInts has filled it.
cHotInt* TP() { return g_pTutorialPhase; }
cHotInt* DP() { return g_pDonePhase; }
void Add(cHotInt* p, int32_t i) { p->Set(p->Get() + i); }

// Phase start: the phase number and DonePhase 0; phase end: DonePhase 1.
void BeginPhase(int32_t iPhase)
{
    TP()->Set(iPhase);
    // While this is 0 no After test holds, so the next phase cannot start until a step of this one
    // sets it back to 1.
    DP()->Set(0);
}

// A dialog with the button "T_Continue" and no callback; the script waits for it.
void Dialog(const char* pKey, cIEScript* pScript) { g_pSI->ShowOneButtonDialog(pKey, kContinue, nullptr, pScript); }
void Narration(const char* pFile, cIEScript* pScript) { g_pSI->PlayNarrationAndWait(pFile, 1, pScript); }
void Tilt(float fRadians, float fSeconds, cIEScript* pScript) { g_pSI->TiltCameraTo(fRadians, fSeconds, pScript); }
void Zoom(float fDistance, float fSeconds, cIEScript* pScript) { g_pSI->ZoomCameraTo(fDistance, fSeconds, pScript); }
// The direction stands next to the angle here, while the interface takes it after the duration;
// the call below swaps the two.
void Rotate(float fRadians, bool bNegative, float fSeconds, cIEScript* pScript)
{
    g_pSI->RotateCameraTo(fRadians, fSeconds, bNegative, pScript);
}
void Pan(cTilePos tile, float fSeconds, cIEScript* pScript) { g_pSI->PanCameraToTile(&tile, fSeconds, pScript); }
constexpr bool kTurnNegative = true;
constexpr bool kTurnPositive = false;
// Tilt, zoom, rotation and pan together over the same time.
void TiltZoomRotatePan(float fPitch, float fDistance, float fYaw, bool bNegative, cTilePos tile, float fSeconds,
                       cIEScript* pScript)
{
    Tilt(fPitch, fSeconds, pScript);
    Zoom(fDistance, fSeconds, pScript);
    Rotate(fYaw, bNegative, fSeconds, pScript);
    Pan(tile, fSeconds, pScript);
}

// The entry tile, as opposed to PositionOf, which gives the tile where the company stands now. The
// attack click and the approach are measured from the enemy's entry tile, while Combat marches on
// its current position.
cTilePos EntryOf(int32_t iCompany)
{
    cTilePos tile;
    g_pSI->GetCompanyEntryPosition(&tile, iCompany);
    return tile;
}
cTilePos PositionOf(int32_t iCompany)
{
    cTilePos tile;
    g_pSI->GetCompanyPosition(&tile, iCompany);
    return tile;
}
// The address passed on is that of the parameter, so it is valid only until the call returns. The
// same goes for Pan and the marker helpers.
void MoveTo(int32_t iCompany, cTilePos tile, int32_t iFacing) { g_pSI->MoveCompanyTo(iCompany, &tile, iFacing); }
// A marker with the game's arrow above the tile.
void ArrowMarker(cTilePos tile) { g_pSI->ShowTileMarker(&tile, false, nullptr); }
// A marker the map draws, with its data word.
void MapMarker(cTilePos tile, float fData)
{
    uint32_t uBits = 0;
    // The interface takes the data word as a pointer, so the bits of the float are copied into an
    // integer and carried as the pointer's value: 0.016f travels as 0x3C83126F. It is no address,
    // and nothing may read through it.
    std::memcpy(&uBits, &fData, sizeof uBits);
    g_pSI->ShowTileMarker(&tile, true, reinterpret_cast<void*>(uintptr_t(uBits)));
}
bool Near(const cTilePos& a, const cTilePos& b, int32_t iRadius) { return g_pSI->IsWithinRadius(&a, &b, iRadius); }
}  // namespace

// ---------------------------------------------------------------------------
// Intro: selecting company 1 with its button, then the flare

IE_STEP void Script_WORLD_Intro_step_1(cIEScript* p)
{
    g_pSI->SetDebugLevel(0);
    // Takes the phase from 0 to 1 and lowers DonePhase, so the Intro rule no longer holds.
    BeginPhase(1);
    g_pSI->EnableCameraControl(false);
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    g_pSI->HighlightCompanyLeader(kLeftCompany, true);
    g_pSI->HighlightCompanyLeader(kRightCompany, true);
    g_pSI->SetBattleInterfaceScripted(true);
    for (const char* pItem : kBattleBar)
        g_pSI->DisableDialogItem(pItem);
    // These stay locked until the lesson needs them: movement opens in step 18, facing in
    // FacingOrders, free selection in FacingOrderSet, the mini map in SelectBothCompanies and the
    // battle AI in Combat.
    g_pSI->EnableCompanySelection(false);
    g_pSI->EnableTroopMovement(false);
    g_pSI->EnableMiniMapMovement(false);
    g_pSI->EnableFacing(false);
    g_pSI->EnableBattleAI(false);
    // Later click and approach tests measure from the enemy's entry tile, so they fit the picture
    // only while the enemy stays there.
    g_pSI->HaltCompany(kEnemyCompany);
    Dialog("T_Autosave_Disabled", p);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_2(cIEScript* p)
{
    // The camera flight and the narration are started in the same step so that they overlap; in
    // two steps the second would wait for the first.
    TiltZoomRotatePan(-0.61f, 155.0f, -0.43f, kTurnNegative, {64, 52}, 19.0f, p);
    Narration(IE_NARRATION("BLVOTTnormandy.mp3"), p);
}
IE_STEP void Script_WORLD_Intro_step_3(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_Intro_step_4(cIEScript* p)
{
    Dialog("T_TutorialScriptDialog01", p);
    Narration(IE_NARRATION("BLVOTTcontinue.mp3"), p);
}
IE_STEP void Script_WORLD_Intro_step_5(cIEScript* p)
{
    MoveTo(kLeftCompany, {65, 67}, 1);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_6(cIEScript* p)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog02");
    // Selection has been off since step 1 and the script waits below for a click on company 1's
    // button, so the exception has to be in place first.
    g_pSI->SetCompanyListOneException(kRightCompany, true);
    g_pSI->HighlightDialogButton(g_pSI->GetCompanyButtonName(kRightCompany));
    g_pSI->WaitOnDialogItemLeftClick(g_pSI->GetCompanyButtonName(kRightCompany), p);
}
IE_STEP void Script_WORLD_Intro_step_7(cIEScript* p) { g_pSI->Wait(2.5f, p); }
IE_STEP void Script_WORLD_Intro_step_8(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    Narration(IE_NARRATION("BLVOTTexcellent.mp3"), p);
}
IE_STEP void Script_WORLD_Intro_step_9(cIEScript* p)
{
    // Undoes what the click of step 6 may have selected. The steps up to 17 point out the leader
    // and the men with nothing selected, and step 18 selects the company again.
    g_pSI->EnableCompanySelection(false);
    g_pSI->DeselectAllCompanies();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_10(cIEScript* p)
{
    g_pSI->SetCompanyException(kRightCompany, true);
    Dialog("T_TutorialScriptDialog02a", p);
}
IE_STEP void Script_WORLD_Intro_step_11(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_Intro_step_12(cIEScript* p)
{
    g_pSI->EnableCompanySelection(false);
    g_pSI->DeselectAllCompanies();
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog04");
    g_pSI->BlinkCompanyLeader(kRightCompany, false);
    g_pSI->Wait(6.7f, p);
}
IE_STEP void Script_WORLD_Intro_step_13(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->Wait(1.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_14(cIEScript* p)
{
    // Ends the leader's blinking from step 12 before the whole company starts, so that the two
    // lessons are not mixed.
    g_pSI->StopBlinkingUnits();
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog05");
    g_pSI->BlinkCompany(kRightCompany, false);
    g_pSI->Wait(7.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_15(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopBlinkingUnits();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_16(cIEScript* p)
{
    g_pSI->BlinkCompany(kRightCompany, true);
    g_pSI->BlinkCompanyLeader(kRightCompany, false);
    g_pSI->HighlightDialogButton(g_pSI->GetCompanyButtonName(kRightCompany));
    Dialog("T_TutorialScriptDialog06", p);
}
IE_STEP void Script_WORLD_Intro_step_17(cIEScript* p)
{
    // The highlight and the blinking are stopped here and not in step 16, so that they last as
    // long as its dialog is open.
    g_pSI->StopAllHighlights();
    g_pSI->StopBlinkingUnits();
    g_pSI->SetTutorialDialogOnLeft(false);
    Zoom(180.0f, 6.0f, p);
    Rotate(2.32f, kTurnNegative, 6.0f, p);
    Pan({65, 58}, 6.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_18(cIEScript*)
{
    // The script selects company 1 and then blocks deselection, so the player's next right click
    // is an order to this company.
    g_pSI->SelectCompany(kRightCompany);
    g_pSI->EnableCompanyDeselection(false);
    g_pSI->EnableDialogItem(g_pSI->GetCompanyButtonName(kRightCompany));
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog07");
    ArrowMarker(kFlareTile);
    g_pSI->EnableTroopMovement(true);
    // Counting starts now that the flare is marked and movement is open; until here a right click
    // printed its tile and nothing more.
    g_pSI->SetMapClickCallback("DoRightClickCount");
    // Set last, because it makes After(1) true: from here the strike rules, FlareClicked and
    // FacingOrders can fire.
    DP()->Set(1);
}

// ---------------------------------------------------------------------------
// The right clicks of phase 1

IE_STEP void Script_WORLD_StrikeOne_step_1(cIEScript*) { g_pNewRightClick->Set(0); }

// The second right click brings the spoken reminder. The flag is lowered before the wait, so that
// a click made during the wait still counts as new; lowered afterwards, it would wipe that click
// out.
IE_STEP void Script_WORLD_StrikeTwo_step_1(cIEScript*) { g_pNewRightClick->Set(0); }
IE_STEP void Script_WORLD_StrikeTwo_step_2(cIEScript* p) { g_pSI->Wait(2.5f, p); }
IE_STEP void Script_WORLD_StrikeTwo_step_3(cIEScript* p) { Narration(IE_NARRATION("BLVOTTrightclick.mp3"), p); }

// From the third right click on the answer is silent again. The count keeps rising, and this rule
// takes every value above 2.
IE_STEP void Script_WORLD_BitchEmOut_step_1(cIEScript*) { g_pNewRightClick->Set(0); }

IE_STEP void Script_WORLD_FlareClicked_step_1(cIEScript*)
{
    g_pSI->CloseNoButtonDialog();
    // With the callback gone, a later click can raise neither the count nor FlareClick.
    g_pSI->SetMapClickCallback(nullptr);
    // The phase number stays 1 and DonePhase stays 1, because FacingOrders tests After(1). This
    // rule's own condition has to be ended by the reset, or it could fire again.
    g_pFlareClick->Set(0);
    g_pSI->EnableTroopMovement(false);
    // The company is sent to the flare tile itself, so its arrival within kArrivedRadius does not
    // depend on where in the wider click radius the player clicked.
    MoveTo(kRightCompany, kFlareTile, 3);
}

// ---------------------------------------------------------------------------
// FacingOrders: company 0 selected with its button, the facing marker

IE_STEP void Script_WORLD_FacingOrders_step_1(cIEScript* p)
{
    // Company 1 still stands at the flare, so without the new number FacingOrders would hold again
    // as soon as DonePhase is set.
    BeginPhase(2);
    g_pSI->ClearTileMarkers();
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    g_pSI->EnableTroopMovement(false);
    g_pSI->Wait(5.0f, p);
}
IE_STEP void Script_WORLD_FacingOrders_step_2(cIEScript* p) { Narration(IE_NARRATION("BLVOTTwelldone.mp3"), p); }
IE_STEP void Script_WORLD_FacingOrders_step_3(cIEScript* p)
{
    Zoom(180.0f, 2.0f, p);
    Rotate(0.67f, kTurnNegative, 2.0f, p);
    Pan({63, 70}, 2.0f, p);
}
IE_STEP void Script_WORLD_FacingOrders_step_4(cIEScript* p)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog08");
    // The same sequence as in Intro step 6, now for company 0: exception, highlight, then the wait
    // for the click on its button.
    g_pSI->SetCompanyListOneException(kLeftCompany, true);
    g_pSI->HighlightDialogButton(g_pSI->GetCompanyButtonName(kLeftCompany));
    g_pSI->WaitOnDialogItemLeftClick(g_pSI->GetCompanyButtonName(kLeftCompany), p);
}
IE_STEP void Script_WORLD_FacingOrders_step_5(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    // Clearing the selection and then selecting company 0 leaves that company alone selected,
    // however the click went. The two calls after that keep the player from changing it.
    g_pSI->DeselectAllCompanies();
    g_pSI->SelectCompany(kLeftCompany);
    g_pSI->EnableCompanySelection(false);
    g_pSI->EnableCompanyDeselection(false);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_FacingOrders_step_6(cIEScript* p) { Dialog("T_TutorialScriptDialog09", p); }
IE_STEP void Script_WORLD_FacingOrders_step_7(cIEScript* p)
{
    Zoom(230.0f, 2.0f, p);
    Rotate(0.74f, kTurnPositive, 2.0f, p);
    Pan({73, 71}, 2.0f, p);
}
IE_STEP void Script_WORLD_FacingOrders_step_8(cIEScript*)
{
    ArrowMarker(kFacingTile);
    g_pSI->EnableTroopMovement(true);
    g_pSI->EnableFacing(true);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog09a");
    // Installed after movement and facing are open. From here every right click is kept from the
    // game unless it is a drag near the marker.
    g_pSI->SetMapClickCallback("WatchForFacingOrder");
    // It can be set before the player has done anything, because FacingOrderSet waits for
    // FacingOrderGiven as well.
    DP()->Set(1);
}

// ---------------------------------------------------------------------------
// FacingOrderSet: company 1 moved aside, the enemy marked

IE_STEP void Script_WORLD_FacingOrderSet_step_1(cIEScript* p)
{
    // The order has been given, so the callback that keeps other right clicks from the game is
    // removed at once.
    g_pSI->SetMapClickCallback(nullptr);
    // The numbers go from 2 to 4. They need not be consecutive: a rule just has to test the number
    // its predecessor stores, and SelectBothCompanies tests 4.
    BeginPhase(4);
    g_pSI->CloseNoButtonDialog();
    g_pSI->Wait(5.0f, p);
}
IE_STEP void Script_WORLD_FacingOrderSet_step_2(cIEScript* p) { Narration(IE_NARRATION("BLVOTTexcellent2.mp3"), p); }
IE_STEP void Script_WORLD_FacingOrderSet_step_3(cIEScript* p)
{
    g_pSI->ClearTileMarkers();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_FacingOrderSet_step_4(cIEScript* p)
{
    // Company 0 has been held selected since FacingOrders step 5. It is released so that the
    // player has to select both companies himself.
    g_pSI->DeselectAllCompanies();
    MoveTo(kRightCompany, {71, 55}, 5);
    Dialog("T_TutorialScriptDialog10", p);
}
IE_STEP void Script_WORLD_FacingOrderSet_step_5(cIEScript* p)
{
    TiltZoomRotatePan(-0.45f, 230.0f, 1.98f, kTurnPositive, {82, 57}, 2.0f, p);
    g_pSI->SetTutorialDialogOnLeft(true);
}
IE_STEP void Script_WORLD_FacingOrderSet_step_6(cIEScript* p)
{
    // The marker stands on the entry tile from which DoRightClickOnEnemy later measures the attack
    // click.
    MapMarker(EntryOf(kEnemyCompany), kEnemyMarkerData);
    Dialog("T_TutorialScriptDialog10a", p);
}
IE_STEP void Script_WORLD_FacingOrderSet_step_7(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_FacingOrderSet_step_8(cIEScript*)
{
    g_pSI->ClearTileMarkers();
    // Both locks are lifted before DonePhase is set, since the next rule waits for both companies
    // to be selected together.
    g_pSI->EnableCompanySelection(true);
    g_pSI->EnableCompanyDeselection(true);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog11");
    DP()->Set(1);
}

// ---------------------------------------------------------------------------
// SelectBothCompanies

IE_STEP void Script_WORLD_SelectBothCompanies_step_1(cIEScript*)
{
    BeginPhase(5);
    g_pSI->CloseNoButtonDialog();
}
IE_STEP void Script_WORLD_SelectBothCompanies_step_2(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_SelectBothCompanies_step_3(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog11b");
    // Everything needed to walk up to the enemy is opened before DonePhase is set; the next rule
    // waits for either company to come within kEnemyNearRadius.
    g_pSI->EnableTroopMovement(true);
    g_pSI->EnableMiniMapMovement(true);
    g_pSI->EnableFacing(true);
    g_pSI->EnableCameraControl(true);
    DP()->Set(1);
}

// ---------------------------------------------------------------------------
// ClickOnEnemies: both companies back on their own tiles, the attack order

IE_STEP void Script_WORLD_ClickOnEnemies_step_1(cIEScript* p)
{
    BeginPhase(6);
    g_pSI->CloseNoButtonDialog();
    // The player may have led the companies anywhere by now. Sending each back to its own entry
    // tile starts the attack from the same place whatever route was taken.
    MoveTo(kRightCompany, EntryOf(kRightCompany), 5);
    MoveTo(kLeftCompany, EntryOf(kLeftCompany), 5);
    // Movement and facing stay locked until Combat opens them again; the camera comes back in step
    // 3.
    g_pSI->EnableTroopMovement(false);
    g_pSI->EnableFacing(false);
    g_pSI->EnableCameraControl(false);
    Tilt(-0.39f, 2.0f, p);
    Zoom(205.0f, 2.0f, p);
    Pan({95, 53}, 2.0f, p);
}
IE_STEP void Script_WORLD_ClickOnEnemies_step_2(cIEScript* p) { Narration(IE_NARRATION("BLVOTTweakforce.mp3"), p); }
IE_STEP void Script_WORLD_ClickOnEnemies_step_3(cIEScript* p)
{
    TiltZoomRotatePan(-0.61f, 225.0f, 2.32f, kTurnPositive, {80, 55}, 2.0f, p);
    g_pSI->EnableCameraControl(true);
}
IE_STEP void Script_WORLD_ClickOnEnemies_step_4(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog12");
    // Installed after the narration and the camera flights, so that neither a hit nor a miss is
    // recorded before the player has been told what to click.
    g_pSI->SetMapClickCallback("DoRightClickOnEnemy");
    DP()->Set(1);
}

IE_STEP void Script_WORLD_GiveClickWarning_step_1(cIEScript* p)
{
    // Raises the 1 that fired this rule to 2. The rule wants exactly 1, so it cannot fire again,
    // and later misses just count on to 3, 4 and so forth.
    Add(g_pGiveWarning, 1);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_GiveClickWarning_step_2(cIEScript* p)
{
    Narration(IE_NARRATION("BLVOTTrightclick2attack.mp3"), p);
}

// ---------------------------------------------------------------------------
// Combat and the two endings

IE_STEP void Script_WORLD_Combat_step_1(cIEScript*)
{
    // Sets the number alone and leaves DonePhase at the 1 that let this rule fire. No After test
    // names 7, so what can still fire are the two rules that test kFightPhase.
    TP()->Set(7);
    g_pSI->CloseNoButtonDialog();
    g_pSI->SetMapClickCallback(nullptr);
    // Both companies march on the tile where the enemy stands at this moment, asked for separately
    // for each.
    MoveTo(kLeftCompany, PositionOf(kEnemyCompany), 5);
    MoveTo(kRightCompany, PositionOf(kEnemyCompany), 5);
    g_pSI->EnableBattleAI(true);
    g_pSI->EnableCompanyIdleOrders(false);
    // Replaces the null set above: a right click in the fight prints its tile and still reaches
    // the game as an order.
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    g_pSI->EnableTroopMovement(true);
    g_pSI->EnableFacing(true);
}

IE_STEP void Script_WORLD_EnemyKnightDies_step_1(cIEScript* p)
{
    // No rule tests for 8, so once this step has run neither ending's condition holds any more.
    TP()->Set(8);
    // Switched off before the retreat order below, so that the AI does not give orders against it.
    g_pSI->EnableBattleAI(false);
    g_pSI->EnableCameraControl(false);
    Zoom(255.0f, 14.0f, p);
    Rotate(-1.57f, kTurnNegative, 14.0f, p);
    Pan(EntryOf(kLeftCompany), 14.0f, p);
    MoveTo(kEnemyCompany, kRetreatTile, 3);
    Narration(IE_NARRATION("BLVOTTenemyretreating.mp3"), p);
}
IE_STEP void Script_WORLD_EnemyKnightDies_step_2(cIEScript* p) { g_pSI->Wait(3.0f, p); }
IE_STEP void Script_WORLD_EnemyKnightDies_step_3(cIEScript* p) { Dialog("T_TutorialScriptDialog_Complete", p); }
IE_STEP void Script_WORLD_EnemyKnightDies_step_4(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_EnemyKnightDies_step_5(cIEScript*) { g_pSI->CompleteScriptGoal(); }

IE_STEP void Script_WORLD_MyKnightsDie_step_1(cIEScript* p)
{
    TP()->Set(8);
    // This recording lies in another folder than the one IE_NARRATION adds, so its path is written
    // out in full.
    g_pSI->PlayNarrationAndWait("Audio\\Voice Files\\ScriptTutorial20.mp3", 1, p);
}
IE_STEP void Script_WORLD_MyKnightsDie_step_2(cIEScript* p) { g_pSI->Wait(3.0f, p); }
// A lost fight ends the lesson by the same call as a won one.
IE_STEP void Script_WORLD_MyKnightsDie_step_3(cIEScript*) { g_pSI->CompleteScriptGoal(); }

// ---------------------------------------------------------------------------
// The phase builders

IE_PHASE(Intro, Script_WORLD_Intro_step_1, Script_WORLD_Intro_step_2, Script_WORLD_Intro_step_3,
         Script_WORLD_Intro_step_4, Script_WORLD_Intro_step_5, Script_WORLD_Intro_step_6, Script_WORLD_Intro_step_7,
         Script_WORLD_Intro_step_8, Script_WORLD_Intro_step_9, Script_WORLD_Intro_step_10,
         Script_WORLD_Intro_step_11, Script_WORLD_Intro_step_12, Script_WORLD_Intro_step_13,
         Script_WORLD_Intro_step_14, Script_WORLD_Intro_step_15, Script_WORLD_Intro_step_16,
         Script_WORLD_Intro_step_17, Script_WORLD_Intro_step_18)
IE_PHASE(StrikeOne, Script_WORLD_StrikeOne_step_1)
IE_PHASE(StrikeTwo, Script_WORLD_StrikeTwo_step_1, Script_WORLD_StrikeTwo_step_2, Script_WORLD_StrikeTwo_step_3)
IE_PHASE(BitchEmOut, Script_WORLD_BitchEmOut_step_1)
IE_PHASE(FlareClicked, Script_WORLD_FlareClicked_step_1)
IE_PHASE(FacingOrders, Script_WORLD_FacingOrders_step_1, Script_WORLD_FacingOrders_step_2,
         Script_WORLD_FacingOrders_step_3, Script_WORLD_FacingOrders_step_4, Script_WORLD_FacingOrders_step_5,
         Script_WORLD_FacingOrders_step_6, Script_WORLD_FacingOrders_step_7, Script_WORLD_FacingOrders_step_8)
IE_PHASE(FacingOrderSet, Script_WORLD_FacingOrderSet_step_1, Script_WORLD_FacingOrderSet_step_2,
         Script_WORLD_FacingOrderSet_step_3, Script_WORLD_FacingOrderSet_step_4, Script_WORLD_FacingOrderSet_step_5,
         Script_WORLD_FacingOrderSet_step_6, Script_WORLD_FacingOrderSet_step_7, Script_WORLD_FacingOrderSet_step_8)
IE_PHASE(SelectBothCompanies, Script_WORLD_SelectBothCompanies_step_1, Script_WORLD_SelectBothCompanies_step_2,
         Script_WORLD_SelectBothCompanies_step_3)
IE_PHASE(ClickOnEnemies, Script_WORLD_ClickOnEnemies_step_1, Script_WORLD_ClickOnEnemies_step_2,
         Script_WORLD_ClickOnEnemies_step_3, Script_WORLD_ClickOnEnemies_step_4)
IE_PHASE(GiveClickWarning, Script_WORLD_GiveClickWarning_step_1, Script_WORLD_GiveClickWarning_step_2)
IE_PHASE(Combat, Script_WORLD_Combat_step_1)
IE_PHASE(EnemyKnightDies, Script_WORLD_EnemyKnightDies_step_1, Script_WORLD_EnemyKnightDies_step_2,
         Script_WORLD_EnemyKnightDies_step_3, Script_WORLD_EnemyKnightDies_step_4,
         Script_WORLD_EnemyKnightDies_step_5)
IE_PHASE(MyKnightsDie, Script_WORLD_MyKnightsDie_step_1, Script_WORLD_MyKnightsDie_step_2,
         Script_WORLD_MyKnightsDie_step_3)

// ---------------------------------------------------------------------------
// The rules

namespace
{
// TutorialPhase holds the phase before and DonePhase is set.
bool After(int32_t iPhase) { return TP()->Get() == iPhase && DP()->Get() != 0; }
// Stands last in the conditions that use it. A condition that calls it needs pAlways in its rule's
// dependency list, and CreateRules keeps to that.
bool Always() { return g_pALWAYS_EVALUATE->Get() != 0; }
bool LeaderDead(int32_t iCompany) { return !g_pSI->IsCompanyLeaderAlive(iCompany); }
// A new counted right click of phase 1 whose count the strike phase answers.
bool Strike(bool (*pCount)(int32_t)) { return After(1) && pCount(g_pRightClickCount->Get()) && g_pNewRightClick->Get() == 1; }
// The phase the lost leaders end: the fight.
constexpr int32_t kFightPhase = 7;

// Attach stores phase 0 with DonePhase 1, which makes this true from the start; Intro step 1 ends
// it.
bool IntroCondition() { return After(0); }
// The three strike conditions split the count without overlap: 1, 2, and above 2. The lambdas
// capture nothing, which lets them pass as the plain function pointer Strike takes.
bool StrikeOneCondition() { return Strike([](int32_t i) { return i == 1; }); }
bool StrikeTwoCondition() { return Strike([](int32_t i) { return i == 2; }); }
bool BitchEmOutCondition() { return Strike([](int32_t i) { return i > 2; }); }
// Looks at neither the count nor NewRightClick, so one click can satisfy two rules: a first right
// click at (64, 62) makes the count 1 and sets both flags, and StrikeOne and FlareClicked both
// hold.
bool FlareClickedCondition() { return After(1) && g_pFlareClick->Get() == 1; }
bool FacingOrdersCondition()
{
    // Arrival alone decides. FlareClick is not tested, as FlareClicked has set it back to 0 by the
    // time the company gets there.
    return After(1) && g_pSI->IsCompanyNear(kRightCompany, &kFlareTile, kArrivedRadius) && Always();
}
bool FacingOrderSetCondition() { return After(2) && g_pFacingOrderGiven->Get() != 0 && Always(); }
bool SelectBothCompaniesCondition()
{
    // Both have to be selected at the same moment; one after the other is not enough.
    return After(4) && g_pSI->IsCompanySelected(kRightCompany) && g_pSI->IsCompanySelected(kLeftCompany) && Always();
}
bool ClickOnEnemiesCondition()
{
    // Tested first, so that outside phase 5 the interface is not asked for any tile.
    if (!After(5))
        return false;
    const cTilePos first = EntryOf(kEnemyCompany);
    // One company near the enemy is enough, so company 1 is looked at only when company 0 is still
    // too far away.
    if (!g_pSI->IsCompanyNear(kLeftCompany, &first, kEnemyNearRadius))
    {
        const cTilePos second = EntryOf(kEnemyCompany);
        if (!g_pSI->IsCompanyNear(kRightCompany, &second, kEnemyNearRadius))
            return false;
    }
    return Always();
}
// Tests the number without DonePhase: the callback that raises GiveWarning is installed in the
// same step that sets DonePhase.
bool GiveClickWarningCondition() { return TP()->Get() == 6 && g_pGiveWarning->Get() == 1 && Always(); }
bool CombatCondition() { return After(6) && g_pClickedOnEnemy->Get() == 1 && Always(); }
// Without the phase test a dead leader would keep this true after the ending has begun; the 8
// stored by the ending's first step stops it.
bool WinTutorialCondition() { return LeaderDead(kEnemyCompany) && TP()->Get() == kFightPhase && Always(); }
bool FailTutorialCondition()
{
    // Both leaders have to fall; with one of them alive the fight goes on.
    return LeaderDead(kLeftCompany) && LeaderDead(kRightCompany) && TP()->Get() == kFightPhase && Always();
}

void CreateRules()
{
    // Each list below names the hot variables its condition reads, and a condition that starts
    // reading another one needs it added. Positions, selection and living leaders come from the
    // interface and have no variable here, so rules that test them depend on pAlways.
    cHotType* const pAlways = g_pALWAYS_EVALUATE;
    CreateFrameRule(IntroCondition, StartPhase<Script_Intro>, "Intro", {DP(), TP()});
    CreateFrameRule(StrikeOneCondition, StartPhase<Script_StrikeOne>, "StrikeOne",
                    {DP(), g_pNewRightClick, g_pRightClickCount, TP()});
    CreateFrameRule(StrikeTwoCondition, StartPhase<Script_StrikeTwo>, "StrikeTwo",
                    {DP(), g_pNewRightClick, g_pRightClickCount, TP()});
    CreateFrameRule(BitchEmOutCondition, StartPhase<Script_BitchEmOut>, "BitchEmOut",
                    {DP(), g_pNewRightClick, g_pRightClickCount, TP()});
    CreateFrameRule(FlareClickedCondition, StartPhase<Script_FlareClicked>, "FlareClicked",
                    {DP(), g_pFlareClick, TP()});
    CreateFrameRule(FacingOrdersCondition, StartPhase<Script_FacingOrders>, "FacingOrders", {pAlways, DP(), TP()});
    CreateFrameRule(FacingOrderSetCondition, StartPhase<Script_FacingOrderSet>, "FacingOrderSet",
                    {pAlways, DP(), g_pFacingOrderGiven, TP()});
    CreateFrameRule(SelectBothCompaniesCondition, StartPhase<Script_SelectBothCompanies>, "SelectBothCompanies",
                    {pAlways, DP(), TP()});
    CreateFrameRule(ClickOnEnemiesCondition, StartPhase<Script_ClickOnEnemies>, "ClickOnEnemies",
                    {pAlways, DP(), TP()});
    CreateFrameRule(GiveClickWarningCondition, StartPhase<Script_GiveClickWarning>, "GiveClickWarning",
                    {pAlways, g_pGiveWarning, TP()});
    CreateFrameRule(CombatCondition, StartPhase<Script_Combat>, "Combat", {pAlways, g_pClickedOnEnemy, DP(), TP()});
    CreateFrameRule(WinTutorialCondition, StartPhase<Script_EnemyKnightDies>, "WinTutorial", {pAlways, TP()});
    CreateFrameRule(FailTutorialCondition, StartPhase<Script_MyKnightsDie>, "FailTutorial", {pAlways, TP()});
}
}  // namespace

// ---------------------------------------------------------------------------
// The exports the game calls

IE_EXPORT int32_t GetSIVersion() { return kLibraryInterfaceVersion; }

IE_EXPORT void Attach(cScriptInterface* pSI)
{
    // Has to come first: it sets g_pSI and empties the tables that the calls below fill.
    AttachFrame(pSI);
    // This order is also the order of the saved values, TutorialPhase first and FacingOrderGiven
    // last, 11 times 4 bytes or 44 in all. Adding, dropping or swapping an entry makes existing
    // saves load into the wrong variables.
    CreateHotInts({{"TutorialPhase", &g_pTutorialPhase},
                   {"DonePhase", &g_pDonePhase},
                   {"FlareClick", &g_pFlareClick},
                   {"MissionFinished", &g_pMissionFinished},
                   {"RightClickCount", &g_pRightClickCount},
                   {"FacingCheck", &g_pFacingCheck},
                   {"EnemyClickCount", &g_pEnemyClickCount},
                   {"ClickedOnEnemy", &g_pClickedOnEnemy},
                   {"GiveWarning", &g_pGiveWarning},
                   {"NewRightClick", &g_pNewRightClick},
                   {"FacingOrderGiven", &g_pFacingOrderGiven}});
    // Phase 0 counts as finished, which is the state IntroCondition waits for.
    TP()->Set(0);
    DP()->Set(1);
    g_pSI->EnableKeyboard(false);
    // With the two set above, this gives all eleven a value. A new variable has to be added here
    // as well as to the list above.
    for (cHotInt* p : {g_pFlareClick, g_pMissionFinished, g_pRightClickCount, g_pFacingCheck, g_pEnemyClickCount,
                       g_pClickedOnEnemy, g_pGiveWarning, g_pNewRightClick, g_pFacingOrderGiven})
        p->Set(0);
    g_pSI->SetCameraPitch(-0.78f);
    constexpr cTilePos kStartTile{60, 46};
    g_pSI->CenterCameraOnTile(&kStartTile);
    // The dependency lists copy the pointers, so the variables have to exist by now; a null one
    // would be left out of its rule.
    CreateRules();
    // The names must match the functions IE_PHASE defines, "Script_" followed by the phase name.
    RegisterPhaseBuilders({"Script_Intro", "Script_StrikeOne", "Script_StrikeTwo", "Script_BitchEmOut",
                           "Script_FlareClicked", "Script_FacingOrders", "Script_FacingOrderSet",
                           "Script_SelectBothCompanies", "Script_ClickOnEnemies", "Script_GiveClickWarning",
                           "Script_Combat", "Script_EnemyKnightDies", "Script_MyKnightsDie"});
    // These are the four callbacks the steps install by name. A step that installs another one
    // needs its name added here.
    RegisterCallbacks(
        {"DoRightClickCount", "DoRightClickOnEnemy", "WatchForFacingOrder", "DoRightClickOutputParcelCoords"});
}

// The eleven integer variables in creation order.
IE_EXPORT void save(cByteWriter* pOut) { SaveFrameHotInts(pOut); }
// Needs Attach to have run, since the frame loads into the variables made there. The loaded values
// replace the starting ones, so the rules go on from the saved phase.
IE_EXPORT void load(cByteReader* pIn) { LoadFrameHotInts(pIn); }

// ---------------------------------------------------------------------------
// Map click callbacks: (tile x, tile y, left button) -> true to take the click
// from the game. A left click changes nothing and is never taken.

IE_EXPORT bool DoRightClickCount(int32_t x, int32_t y, bool bLeft)
{
    if (bLeft)
        return false;
    Add(g_pRightClickCount, 1);
    g_pNewRightClick->Set(1);
    if (Near(cTilePos{x, y}, kFlareTile, kFlareRadius))
        g_pFlareClick->Set(1);
    // The click is counted but not taken, so company 1 really marches where the player points,
    // flare or not.
    return false;
}

IE_EXPORT bool DoRightClickOnEnemy(int32_t x, int32_t y, bool bLeft)
{
    if (bLeft)
        return false;
    // A hit within 8 of the entry tile lets Combat start and leaves GiveWarning alone; anything
    // farther off counts as a miss.
    if (Near(cTilePos{x, y}, EntryOf(kEnemyCompany), kEnemyClickRadius))
        g_pClickedOnEnemy->Set(1);
    else
        Add(g_pGiveWarning, 1);
    return false;
}

// Only a right drag at the facing marker reaches the game.
IE_EXPORT bool WatchForFacingOrder(int32_t x, int32_t y, bool bLeft)
{
    if (bLeft)
        return false;
    // Both parts are needed: a plain right click on the marker and a drag elsewhere both end at
    // the return of true, so company 0 gets no order from them.
    if (Near(cTilePos{x, y}, kFacingTile, kFacingRadius) && g_pSI->GetRightDragFlag())
    {
        g_pFacingOrderGiven->Set(1);
        return false;
    }
    return true;
}

IE_EXPORT bool DoRightClickOutputParcelCoords(int32_t x, int32_t y, bool bLeft)
{
    // Left clicks print nothing, and either button's click is passed on to the game.
    if (!bLeft)
        PrintClickedTile(x, y, true);
    return false;
}

// Takes every click; no step installs it.
IE_EXPORT bool DisableMouse() { return true; }
