// FieldLesson1: the first kingdom-map tutorial. It shows the player's region
// and its parcels, opens the vassal information with two right clicks on the
// secondary information button, shows three vassals assigned to parcel 9 in
// turn and lets the player drag Karvel there, explains the parcel view and the
// empty-parcel button, and has the player move Karvel's and Odrin's armies onto
// parcel 9 or 12 and merge them; then the script goal is complete.
//
// Phases (the value step 1 stores in TutorialPhase): Intro 1,
// FirstSecondaryInfoClick 200, SecondSecondaryInfoClick 201, KnightInParcel 2,
// ClickedOnParcel 3, ClickedOnEmptyParcelFirstTime 100,
// ClickedOnEmptyParcelSecondTime 101, ArmyIsSelected 4, KarvelIsMoving 5,
// OdrinIsMoving 6, ArmiesMerged 7. The blink script
// JustBlinkOneParcelOfRegion runs beside Intro and touches neither
// TutorialPhase nor PhaseFinished; BlinkRegion is built but never started.
//
// Saved: the eleven integer variables in creation order, then the five vassal
// constants; 16 int32.
#include "ScriptLibraryFrame.h"

#include <cstdio>

extern "C" {
// The phases form a chain through two variables. Step 1 of a tutorial phase stores its own number
// in TutorialPhase and clears PhaseFinished; its last step sets PhaseFinished again. A rule for
// the next phase tests for the number before it, so it cannot fire while the earlier phase is
// still running. The chain is 0, 1, 200, 201, 2, 3, 100, 101, 4, 5, 6, 7. The numbers are compared
// for equality only, so their size says nothing about the order.
IE_DATA cHotInt* g_pTutorialPhase = nullptr;
IE_DATA cHotInt* g_pPhaseFinished = nullptr;
// The two click counters are raised by the dialog item callbacks and tell a first click from a
// later one: the first-click rules test for exactly 1, the second-click rules for more than 1.
// Nothing resets them after Attach.
IE_DATA cHotInt* g_pEmptyParcelButtonClicks = nullptr;
IE_DATA cHotInt* g_pSecondaryInfoClicks = nullptr;
IE_DATA cHotInt* g_pLeftClickOnParcel = nullptr;
IE_DATA cHotInt* g_pParcelHasBeenLeftClicked = nullptr;
IE_DATA cHotInt* g_pKarvelHasBeenGivenMoveOrder = nullptr;
IE_DATA cHotInt* g_pOdrinHasBeenGivenMoveOrder = nullptr;
IE_DATA cHotInt* g_pAvoidPrematureScriptHack = nullptr;
// Request and busy flag of the blink script. Intro raises the request while a dialog is up; the
// second flag is 1 when no blink is running, so a new blink starts only after the last one has
// ended.
IE_DATA cHotInt* g_pShouldBlinkRegion = nullptr;
IE_DATA cHotInt* g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion = nullptr;

// These are 0 until Attach fills them in. They are plain variables rather than constants because
// load writes them too.
IE_DATA int32_t VASSAL_KARVEL = 0;
IE_DATA int32_t VASSAL_ODRIN = 0;
IE_DATA int32_t VASSAL_TAMREL = 0;
IE_DATA int32_t VASSAL_FENDRAKE = 0;
IE_DATA int32_t VASSAL_CORVISK = 0;
}

namespace
{
constexpr const char* kContinue = "T_Continue";
constexpr const char* kIntroNarration = "Audio\\Narration and Tutorial Voice\\BLVOTTwithvictory.mp3";
constexpr const char* kMergedNarration = "Audio\\Narration and Tutorial Voice\\BLVOTTbasesecure.mp3";

// The parcel the lessons use, and the second one an army may move to.
constexpr int32_t kLessonParcel = 9;
constexpr int32_t kSecondParcel = 12;

// The camera's tiles: the start, the overview, parcel 9 and the armies.
constexpr cTilePos kStartTile{72, 54};
constexpr cTilePos kOverviewTile{42, 49};
constexpr cTilePos kParcelTile{39, 41};
constexpr cTilePos kArmiesTile{57, 51};

char g_acDebugText[128];

// Reads the pointer at the time of the call, so it must not be used before Attach has created the
// variables.
cHotInt* TP() { return g_pTutorialPhase; }
cHotInt* PF() { return g_pPhaseFinished; }
void Add(cHotInt* p, int32_t i) { p->Set(p->Get() + i); }

// A dialog with the button "T_Continue" and no callback; the script waits for it.
void Dialog(const char* pKey, cIEScript* pScript) { g_pSI->ShowOneButtonDialog(pKey, kContinue, nullptr, pScript); }
// The script keeps the resource interface locked during the early lessons and lifts the lock just
// around its own changes to the selection, the shown type or a parcel's holder. KnightInParcel
// unlocks it at its end, and no later phase locks it again.
void Locked(bool b) { g_pSI->SetResourceInterfaceLocked(b); }
void ShowParcels(std::initializer_list<int32_t> parcels, bool b)
{
    for (int32_t i : parcels)
        g_pSI->SetParcelVisible(i, b);
}
void Disable(std::initializer_list<const char*> items)
{
    for (const char* p : items)
        g_pSI->DisableDialogItem(p);
}
void Pan(cTilePos tile, float fSeconds, cIEScript* pScript) { g_pSI->PanCameraToTile(&tile, fSeconds, pScript); }
// A larger distance is farther out: 355 is the overview, 220 and 195 lie between, and 155 is the
// closest view the lessons use.
void Zoom(float fDistance, float fSeconds, cIEScript* pScript) { g_pSI->ZoomCameraTo(fDistance, fSeconds, pScript); }
// The overview: zoom out and pan to (42, 49) over 3 s.
void ToOverview(cIEScript* pScript)
{
    // Zoom and pan get the same duration so that both camera moves end together.
    Zoom(355.0f, 3.0f, pScript);
    Pan(kOverviewTile, 3.0f, pScript);
}
// The army that holds the vassal's knight.
int32_t ArmyOf(int32_t iVassal) { return g_pSI->GetKnightArmyID(g_pSI->GetVassalKnightID(iVassal)); }
// Asks for the parcel under the cursor at this moment, not for the one at the clicked tile; the
// click callbacks that use it ignore their coordinates.
bool OverMoveParcel()
{
    return g_pSI->GetParcelUnderCursor() == kLessonParcel || g_pSI->GetParcelUnderCursor() == kSecondParcel;
}
// A right click while a move-order wait is installed: swallowed unless the
// vassal's army is selected and the cursor is over parcel 9 or 12, which sets
// the flag.
bool WaitOnMoveOrder(int32_t iVassal, cHotInt* pFlag)
{
    // Both tests must pass before the order counts. With Karvel's army selected, a right click
    // over parcel 8 returns true and leaves the flag at 0; over parcel 12 it sets the flag.
    const int32_t iSelected = g_pSI->GetSelectedArmyID();
    if (iSelected != ArmyOf(iVassal))
        return true;
    if (!OverMoveParcel())
        return true;
    // The flag lets the rule of the next phase fire. Returning false is just as necessary: the
    // game then receives the same click and can carry out the move.
    pFlag->Set(1);
    return false;
}
// A step that sets one parcel shown or hidden and waits half a second.
void BlinkStep(int32_t iParcel, bool bShown, cIEScript* pScript)
{
    // The parcel changes before the wait starts, so each state stays for its full half second. One
    // blink is two such steps, shown and then hidden, and takes one second.
    g_pSI->SetParcelVisible(iParcel, bShown);
    g_pSI->Wait(0.5f, pScript);
}
}  // namespace

// ---------------------------------------------------------------------------
// The blink scripts

IE_STEP void Script_WORLD_JustBlinkOneParcelOfRegion_step_1(cIEScript* p)
{
    // Marking the blink as running makes the rule's condition false, so the script is not started
    // a second time on top of itself.
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(0);
    BlinkStep(8, true, p);
}
// A started blink always runs on to this step even if Intro has withdrawn the request meanwhile,
// so parcel 8 is left hidden.
IE_STEP void Script_WORLD_JustBlinkOneParcelOfRegion_step_2(cIEScript* p) { BlinkStep(8, false, p); }
IE_STEP void Script_WORLD_JustBlinkOneParcelOfRegion_step_3(cIEScript*)
{
    // Frees the rule again. If ShouldBlinkRegion is still 1 the script starts anew, which makes
    // parcel 8 go on blinking for as long as the dialog of Intro step 6 is open.
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(1);
}

IE_STEP void Script_WORLD_BlinkRegion_step_1(cIEScript* p)
{
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(0);
    ShowParcels({12, 9, 8, 2, 3}, true);
    g_pSI->Wait(0.5f, p);
}
IE_STEP void Script_WORLD_BlinkRegion_step_2(cIEScript* p)
{
    ShowParcels({12, 9, 8, 2, 3}, false);
    g_pSI->Wait(0.5f, p);
}
IE_STEP void Script_WORLD_BlinkRegion_step_3(cIEScript*)
{
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(1);
}

// ---------------------------------------------------------------------------
// Intro

namespace
{
// Intro steps 24 to 47: four blocks of six steps for parcels 9, 8, 2 and 3;
// each step sets all four, the block's parcel shown on the block's even steps.
void RegionBlinkStep(int32_t iStep, cIEScript* pScript)
{
    // The order of this array is the order in which the parcels blink. Each has six steps, or
    // three blinks in three seconds, so the 24 steps take twelve seconds.
    const int32_t aiParcels[4] = {9, 8, 2, 3};
    // Step 24 gives block 0, parcel 9; step 30 gives (30 - 24) / 6 = 1, parcel 8; step 47 gives 23
    // / 6 = 3, parcel 3. A step number outside 24 to 47 would not match a parcel properly.
    const int32_t iBlock = (iStep - 24) / 6;
    // Step 24 has remainder 0 and hides, step 25 has remainder 1 and shows. A block therefore
    // opens hidden and ends shown: step 29 shows parcel 9.
    const bool bShown = (iStep - 24) % 6 % 2 == 1;
    // All four parcels are set on each step because a block ends with its parcel shown; the first
    // step of the next block is what hides it. Step 30, for example, hides parcel 9 before parcel
    // 8 first appears in step 31.
    for (int32_t i = 0; i < 4; ++i)
        g_pSI->SetParcelVisible(aiParcels[i], i == iBlock && bShown);
    g_pSI->Wait(0.5f, pScript);
}
}  // namespace

// Takes control away from the player before anything is explained: camera, resource interface,
// battle view and troop movement are all switched off here, and later phases give back just what
// their lesson needs.
IE_STEP void Script_WORLD_Intro_step_1(cIEScript* p)
{
    TP()->Set(1);
    PF()->Set(0);
    g_pSI->DebugPrint("starting script TutorialPhaseOne");
    // This callback only prints the tile of a right click. It stays installed until step 34 of
    // SecondSecondaryInfoClick removes it.
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    g_pSI->SetShowTypeNone();
    g_pSI->EnableResourceInterfaceUpdate(false);
    g_pSI->SetResourceInterfaceScripted(true);
    Locked(true);
    g_pSI->EnableCameraControl(false);
    // Parcels 12, 9, 8, 2 and 3 are not in this list; the later steps reveal them by blinking.
    ShowParcels({13, 11, 10, 6, 5, 4}, true);
    // Everything the player could click in the resource list is disabled at once. The lessons
    // enable single items when their turn comes, such as rli_info_5b, rli_vassal_button,
    // rli_multi_0, rli_empty_parcel and rli_troop_button, so an item missing here could be used
    // too early.
    Disable({"rli_vassal_portrait_highlight", "rli_parcel_portrait_highlight", "rli_empty_parcel", "rli_vassal_button",
             "rli_troop_button", "rli_merc_button", "rli_multi_0", "rli_multi_1", "rli_multi_2", "rli_multi_3",
             "rli_multi_4", "rli_multi_5", "rli_multi_6", "rli_multi_7", "rli_multi_8", "rli_multi_9", "rli_button_0",
             "rli_button_1", "rli_button_2", "rli_button_3", "rli_button_4", "rli_info_5b", "rli_vassal_banner_0",
             "rli_parcel_banner", "rli_ratings", "rli_sort_0", "rli_sort_1", "rli_sort_2", "rli_info_button"});
    g_pSI->EnableBattleView(false);
    g_pSI->EnableTroopMovement(false);
    g_pSI->DebugPrint("troop movement should be impossible now");
    Dialog("T_Autosave_Disabled", p);
}
IE_STEP void Script_WORLD_Intro_step_2(cIEScript* p) { g_pSI->PlayNarrationAndWait(kIntroNarration, 1, p); }
IE_STEP void Script_WORLD_Intro_step_3(cIEScript* p) { ToOverview(p); }
IE_STEP void Script_WORLD_Intro_step_4(cIEScript* p) { Dialog("T_TutorialScriptDialog36", p); }
IE_STEP void Script_WORLD_Intro_step_5(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_Intro_step_6(cIEScript* p)
{
    Dialog("T_TutorialScriptDialog36a", p);
    // The request is raised while the dialog is still open, so the blink script runs beside it;
    // step 7, which follows once the player has pressed the button, withdraws it.
    g_pShouldBlinkRegion->Set(1);
}
IE_STEP void Script_WORLD_Intro_step_7(cIEScript* p)
{
    g_pShouldBlinkRegion->Set(0);
    Zoom(220.0f, 2.0f, p);
    Pan(kStartTile, 2.0f, p);
}
// Starts the blinking of parcel 12 that runs to step 21: shown on steps 8, 10 and so on to 20,
// which is seven blinks in seven seconds. The dialog has no button, so the script itself has to
// close it.
IE_STEP void Script_WORLD_Intro_step_8(cIEScript* p)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog37");
    BlinkStep(kSecondParcel, true, p);
}
// Steps 9 to 20: parcel 12 shown on even steps, hidden on odd ones.
#define IE_PARCEL12_STEP(n) \
    IE_STEP void Script_WORLD_Intro_step_##n(cIEScript* p) { BlinkStep(kSecondParcel, (n) % 2 == 0, p); }
IE_PARCEL12_STEP(9)
IE_PARCEL12_STEP(10)
IE_PARCEL12_STEP(11)
IE_PARCEL12_STEP(12)
IE_PARCEL12_STEP(13)
IE_PARCEL12_STEP(14)
IE_PARCEL12_STEP(15)
IE_PARCEL12_STEP(16)
IE_PARCEL12_STEP(17)
IE_PARCEL12_STEP(18)
IE_PARCEL12_STEP(19)
IE_PARCEL12_STEP(20)
IE_STEP void Script_WORLD_Intro_step_21(cIEScript* p)
{
    // The last step of the series hides parcel 12 again; it is shown for good in step 48.
    BlinkStep(kSecondParcel, false, p);
    g_pSI->CloseNoButtonDialog();
}
IE_STEP void Script_WORLD_Intro_step_22(cIEScript* p) { ToOverview(p); }
// The text stays up through all the blinking of steps 24 to 47 and is closed in step 48.
IE_STEP void Script_WORLD_Intro_step_23(cIEScript*) { g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog38"); }
#define IE_REGION_STEP(n) \
    IE_STEP void Script_WORLD_Intro_step_##n(cIEScript* p) { RegionBlinkStep(n, p); }
IE_REGION_STEP(24)
IE_REGION_STEP(25)
IE_REGION_STEP(26)
IE_REGION_STEP(27)
IE_REGION_STEP(28)
IE_REGION_STEP(29)
IE_REGION_STEP(30)
IE_REGION_STEP(31)
IE_REGION_STEP(32)
IE_REGION_STEP(33)
IE_REGION_STEP(34)
IE_REGION_STEP(35)
IE_REGION_STEP(36)
IE_REGION_STEP(37)
IE_REGION_STEP(38)
IE_REGION_STEP(39)
IE_REGION_STEP(40)
IE_REGION_STEP(41)
IE_REGION_STEP(42)
IE_REGION_STEP(43)
IE_REGION_STEP(44)
IE_REGION_STEP(45)
IE_REGION_STEP(46)
IE_REGION_STEP(47)
IE_STEP void Script_WORLD_Intro_step_48(cIEScript* p)
{
    g_pSI->SetParcelVisible(3, false);
    // Parcel 9 is left out on purpose of the lesson's state: step 47 set it hidden, and it stays
    // so while its neighbours are shown.
    ShowParcels({12, 8, 2, 3}, true);
    g_pSI->CloseNoButtonDialog();
    Pan(kParcelTile, 2.0f, p);
    Zoom(195.0f, 2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_49(cIEScript* p) { Dialog("T_TutorialScriptDialog39", p); }
IE_STEP void Script_WORLD_Intro_step_50(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_Intro_step_51(cIEScript* p)
{
    // Opens the vassal list with Karvel selected. The update is switched on before the selection,
    // and the lock goes back on before the text appears, so the player can look but not choose.
    Locked(false);
    g_pSI->SetShowTypeVassal();
    g_pSI->EnableResourceInterfaceUpdate(true);
    g_pSI->SelectResourceObject(VASSAL_KARVEL);
    g_pSI->HighlightDialogButton("rli_vassal_portrait_highlight");
    Locked(true);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog40");
    // This text has no button; it stands for seven seconds and step 52 closes it.
    g_pSI->Wait(7.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_52(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_53(cIEScript*)
{
    Locked(false);
    // The script assigns Karvel itself as a demonstration. SecondSecondaryInfoClick takes him away
    // again, because the player has to repeat this assignment by hand later.
    g_pSI->AssignVassalToParcel(VASSAL_KARVEL, kLessonParcel);
    Locked(true);
}
IE_STEP void Script_WORLD_Intro_step_54(cIEScript* p)
{
    g_pSI->BlinkParcel(kLessonParcel);
    g_pSI->DisableDialogItem("rli_button_0");
    Dialog("T_TutorialScriptDialog40a", p);
}
IE_STEP void Script_WORLD_Intro_step_55(cIEScript* p)
{
    g_pSI->StopAllHighlights();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_56(cIEScript*)
{
    // The item was disabled in step 1 and becomes usable only now that the player is asked to
    // right click it.
    g_pSI->EnableDialogItem("rli_info_5b");
    g_pSI->HighlightDialogButton("rli_info_5b");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog20");
    // Installing the callback is what makes the click count. FirstSecondaryInfoClick waits for
    // both the finished phase and a count of 1, so a click that arrives just before PhaseFinished
    // is set is not lost.
    g_pSI->SetDialogItemCallback("rli_info_5b", "RClickSecondaryInfo");
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// The vassal information

IE_STEP void Script_WORLD_FirstSecondaryInfoClick_step_1(cIEScript* p)
{
    PF()->Set(0);
    TP()->Set(200);
    g_pSI->CloseNoButtonDialog();
    // Keeps the item off during the pause, so that the second click cannot come before step 2 asks
    // for it.
    g_pSI->DisableDialogItem("rli_info_5b");
    g_pSI->SetTutorialDialogOnLeft(false);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_FirstSecondaryInfoClick_step_2(cIEScript*)
{
    g_pSI->StopAllHighlights();
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog20a");
    g_pSI->HighlightDialogButton("rli_info_5b");
    // The callback from Intro is still installed, so enabling the item is enough: the next right
    // click raises the counter to 2 and satisfies the rule for SecondSecondaryInfoClick.
    g_pSI->EnableDialogItem("rli_info_5b");
    PF()->Set(1);
}

namespace
{
// Vassal -1 selects nothing and takes whoever holds parcel 9 away.
void ClearLessonParcel()
{
    Locked(false);
    g_pSI->SelectResourceObject(-1);
    g_pSI->AssignVassalToParcel(-1, kLessonParcel);
    Locked(true);
}
// The rounds of steps 2 to 13: the vassal selected and explained, assigned to
// parcel 9 and explained, taken away again.
void PresentVassal(int32_t iVassal, const char* pKey, cIEScript* p)
{
    // The lock is lifted for the selection only. The text has no button, so the seven second wait
    // sets how long it can be read, and EndPresentation must follow to close it and stop the
    // highlight.
    Locked(false);
    g_pSI->SelectResourceObject(iVassal);
    Locked(true);
    g_pSI->HighlightDialogButton("rli_vassal_portrait_highlight");
    g_pSI->ShowNoButtonDialog(pKey);
    g_pSI->Wait(7.0f, p);
}
void EndPresentation(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    g_pSI->Wait(2.0f, p);
}
void AssignPresented(int32_t iVassal, const char* pKey, bool bReapply, cIEScript* p)
{
    Locked(false);
    // Parcel 9 holds one vassal at a time in these rounds; TakePresentedAway has to run before the
    // next vassal is presented.
    g_pSI->AssignVassalToParcel(iVassal, kLessonParcel);
    Locked(true);
    g_pSI->BlinkParcel(kLessonParcel);
    if (bReapply)
        g_pSI->ReapplyDisabledDialogItems();
    // Unlike the presentation, this text waits for the player's button, so the parcel goes on
    // being marked until TakePresentedAway stops the highlights.
    Dialog(pKey, p);
}
void TakePresentedAway(cIEScript* p)
{
    ClearLessonParcel();
    g_pSI->StopAllHighlights();
    g_pSI->Wait(2.0f, p);
}
}  // namespace

IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_1(cIEScript* p)
{
    // Removed first, so that no further right click is counted once the second one has started
    // this phase.
    g_pSI->ClearDialogItemCallback("rli_info_5b");
    PF()->Set(0);
    TP()->Set(201);
    g_pSI->StopAllHighlights();
    g_pSI->CloseNoButtonDialog();
    // Undoes the move of the tutorial dialog made by FirstSecondaryInfoClick.
    g_pSI->SetTutorialDialogOnLeft(true);
    g_pSI->DisableDialogItem("rli_info_5b");
    // Removes Karvel, whom Intro put on parcel 9. The rule for KnightInParcel looks for him there,
    // so leaving him would let it fire without any action by the player.
    ClearLessonParcel();
    g_pSI->Wait(2.0f, p);
}
// The three rounds have four steps each: present, end, assign, take away. Tamrel takes steps 2 to
// 5, Fendrake 6 to 9 and Corvisk 10 to 13.
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_2(cIEScript* p)
{
    PresentVassal(VASSAL_TAMREL, "T_TutorialScriptDialog41", p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_3(cIEScript* p) { EndPresentation(p); }
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_4(cIEScript* p)
{
    AssignPresented(VASSAL_TAMREL, "T_TutorialScriptDialog41a", false, p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_5(cIEScript* p) { TakePresentedAway(p); }
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_6(cIEScript* p)
{
    PresentVassal(VASSAL_FENDRAKE, "T_TutorialScriptDialog42", p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_7(cIEScript* p) { EndPresentation(p); }
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_8(cIEScript* p)
{
    AssignPresented(VASSAL_FENDRAKE, "T_TutorialScriptDialog42a", true, p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_9(cIEScript* p) { TakePresentedAway(p); }
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_10(cIEScript* p)
{
    PresentVassal(VASSAL_CORVISK, "T_TutorialScriptDialog43", p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_11(cIEScript* p) { EndPresentation(p); }
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_12(cIEScript* p)
{
    AssignPresented(VASSAL_CORVISK, "T_TutorialScriptDialog43a", true, p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_13(cIEScript* p)
{
    // The last round also stops the interface updates, since the next step empties the list to
    // turn to the parcels; step 32 switches them on again.
    g_pSI->EnableResourceInterfaceUpdate(false);
    TakePresentedAway(p);
}
// Begins the blinking of parcel 9, shown on steps 14, 16 and so on to 28 and hidden on the odd
// steps to 29: eight blinks in eight seconds.
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_14(cIEScript* p)
{
    Locked(false);
    g_pSI->SetShowTypeNone();
    g_pSI->EnableResourceInterfaceUpdate(false);
    Locked(true);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog44");
    BlinkStep(kLessonParcel, true, p);
}
// Steps 15 to 28: parcel 9 shown on even steps, hidden on odd ones.
#define IE_PARCEL9_STEP(n)                                                           \
    IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_##n(cIEScript* p)      \
    {                                                                              \
        BlinkStep(kLessonParcel, (n) % 2 == 0, p);                                 \
    }
IE_PARCEL9_STEP(15)
IE_PARCEL9_STEP(16)
IE_PARCEL9_STEP(17)
IE_PARCEL9_STEP(18)
IE_PARCEL9_STEP(19)
IE_PARCEL9_STEP(20)
IE_PARCEL9_STEP(21)
IE_PARCEL9_STEP(22)
IE_PARCEL9_STEP(23)
IE_PARCEL9_STEP(24)
IE_PARCEL9_STEP(25)
IE_PARCEL9_STEP(26)
IE_PARCEL9_STEP(27)
IE_PARCEL9_STEP(28)
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_29(cIEScript* p)
{
    BlinkStep(kLessonParcel, false, p);
    g_pSI->CloseNoButtonDialog();
    // The same text that stood without a button during the blinking now comes back with one, so
    // the player decides when to go on.
    Dialog("T_TutorialScriptDialog44", p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_30(cIEScript* p)
{
    g_pSI->StopAllHighlights();
    // The lock must be off before step 31, where the player is asked to press the vassal button;
    // step 32 puts it back.
    Locked(false);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_31(cIEScript* p)
{
    // The item that is enabled, highlighted and waited on has to be the same one. If it stayed
    // disabled the player could not give the click the script waits for.
    g_pSI->EnableDialogItem("rli_vassal_button");
    g_pSI->HighlightDialogButton("rli_vassal_button");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog44a");
    g_pSI->WaitOnDialogItemLeftClick("rli_vassal_button", p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_32(cIEScript* p)
{
    g_pSI->EnableResourceInterfaceUpdate(true);
    Locked(true);
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    g_pSI->DisableDialogItem("rli_vassal_button");
    // Dragging starts out forbidden. From step 35 on, NewWaitOnCorrectVassalAssignment allows it
    // whenever the cursor is over parcel 9.
    g_pSI->EnableVassalDrag(false);
    Zoom(155.0f, 2.0f, p);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_33(cIEScript*)
{
    g_pSI->HighlightDialogButton("rli_multi_0");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog45");
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_34(cIEScript*)
{
    g_pSI->EnableDialogItem("rli_multi_0");
    g_pSI->SetMapClickCallback(nullptr);
    // Set after the script's own assignments to parcel 9 are over. The rule for KnightInParcel
    // requires it in addition to the finished phase.
    g_pAvoidPrematureScriptHack->Set(1);
}
IE_STEP void Script_WORLD_SecondSecondaryInfoClick_step_35(cIEScript*)
{
    // The callback goes in before PhaseFinished is set, so the drag can be judged from the moment
    // the rule begins to look for Karvel on parcel 9.
    g_pSI->SetDialogItemCallback("rli_multi_0", "NewWaitOnCorrectVassalAssignment");
    PF()->Set(1);
}

// ---------------------------------------------------------------------------
// The parcel view and the empty-parcel button

IE_STEP void Script_WORLD_KnightInParcel_step_1(cIEScript*)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    // Must come before dragging is forbidden in step 2. With the callback still installed, another
    // content change with the cursor over parcel 9 would allow it again.
    g_pSI->ClearDialogItemCallback("rli_multi_0");
    TP()->Set(2);
    PF()->Set(0);
}
IE_STEP void Script_WORLD_KnightInParcel_step_2(cIEScript* p)
{
    g_pSI->DebugPrint("starting script KnightInParcel");
    g_pSI->EnableVassalDrag(false);
    Pan(kParcelTile, 2.0f, p);
    Zoom(220.0f, 2.0f, p);
}
IE_STEP void Script_WORLD_KnightInParcel_step_3(cIEScript*) { g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog46"); }
IE_STEP void Script_WORLD_KnightInParcel_step_4(cIEScript*)
{
    // From here a left click on parcel 9 sets the flag the next rule waits for. This callback
    // stays in place until ArmyIsSelected installs the one for Karvel's move order.
    g_pSI->SetMapClickCallback("WaitOnParcelLeftClick");
    Locked(false);
    PF()->Set(1);
}

IE_STEP void Script_WORLD_ClickedOnParcel_step_1(cIEScript* p)
{
    TP()->Set(3);
    PF()->Set(0);
    g_pSI->EnableResourceInterfaceUpdate(false);
    g_pSI->DebugPrint("starting script ClickedOnParcel");
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    g_pSI->Wait(2.0f, p);
}
// Three parts of the parcel view are marked at the same time for one text; step 3 ends all the
// highlights together.
IE_STEP void Script_WORLD_ClickedOnParcel_step_2(cIEScript* p)
{
    g_pSI->HighlightDialogButton("rli_parcel_portrait_highlight");
    g_pSI->HighlightDialogButton("rli_info_5b");
    g_pSI->HighlightDialogButton("rli_vassal_banner_0");
    Dialog("T_TutorialScriptDialog47", p);
}
IE_STEP void Script_WORLD_ClickedOnParcel_step_3(cIEScript* p)
{
    g_pSI->StopAllHighlights();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_ClickedOnParcel_step_4(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog59");
    g_pSI->EnableDialogItem("rli_empty_parcel");
    g_pSI->HighlightDialogButton("rli_empty_parcel");
    // Hides the parcels around parcel 9 for the empty-parcel lesson.
    // ClickedOnEmptyParcelSecondTime shows the same four again, so the two lists must agree.
    ShowParcels({12, 8, 2, 3}, false);
    // The button's callback serves both clicks; it is not removed until the second one has been
    // handled.
    g_pSI->SetDialogItemCallback("rli_empty_parcel", "ClickEmptyParcelButton");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_ClickedOnEmptyParcelFirstTime_step_1(cIEScript* p)
{
    // The button's callback switched camera control on, so it is taken back here. The second click
    // needs the same step, and its phase does it too.
    g_pSI->EnableCameraControl(false);
    TP()->Set(100);
    PF()->Set(0);
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    g_pSI->DisableDialogItem("rli_empty_parcel");
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_ClickedOnEmptyParcelFirstTime_step_2(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog60");
    // The button works again only after the new text is up. The counter stands at 1, so the next
    // click makes it 2 and starts ClickedOnEmptyParcelSecondTime.
    g_pSI->EnableDialogItem("rli_empty_parcel");
    g_pSI->HighlightDialogButton("rli_empty_parcel");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_ClickedOnEmptyParcelSecondTime_step_1(cIEScript* p)
{
    TP()->Set(101);
    PF()->Set(0);
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    // Both clicks have been counted, so the callback goes before the button is disabled for the
    // rest of the lesson.
    g_pSI->ClearDialogItemCallback("rli_empty_parcel");
    g_pSI->DisableDialogItem("rli_empty_parcel");
    g_pSI->EnableCameraControl(false);
    Dialog("T_TutorialScriptDialog61", p);
}
IE_STEP void Script_WORLD_ClickedOnEmptyParcelSecondTime_step_2(cIEScript* p)
{
    ShowParcels({12, 8, 2, 3}, true);
    Pan(kParcelTile, 2.0f, p);
}
IE_STEP void Script_WORLD_ClickedOnEmptyParcelSecondTime_step_3(cIEScript* p)
{
    g_pSI->EnableDialogItem("rli_troop_button");
    g_pSI->HighlightDialogButton("rli_troop_button");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog48");
    // The script resumes at step 4 on this click, so no callback, counter or rule is needed for
    // the troop button.
    g_pSI->WaitOnDialogItemLeftClick("rli_troop_button", p);
}
IE_STEP void Script_WORLD_ClickedOnEmptyParcelSecondTime_step_4(cIEScript* p)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    g_pSI->DisableDialogItem("rli_multi_0");
    g_pSI->DisableDialogItem("rli_vassal_button");
    g_pSI->EnableResourceInterfaceUpdate(true);
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_ClickedOnEmptyParcelSecondTime_step_5(cIEScript*)
{
    // Step 4 kept the first row off while the list changed over; after its two second pause the
    // first two rows become usable and the player is asked to choose an army.
    g_pSI->EnableDialogItem("rli_multi_0");
    g_pSI->EnableDialogItem("rli_multi_1");
    g_pSI->HighlightDialogButton("rli_multi_0");
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog49");
}
// Once this is set the rule waits for Karvel's army to be selected. Attach made that army the
// exception to the ban on selecting armies, so it is the one the player can pick.
IE_STEP void Script_WORLD_ClickedOnEmptyParcelSecondTime_step_6(cIEScript*) { PF()->Set(1); }

// ---------------------------------------------------------------------------
// The armies

IE_STEP void Script_WORLD_ArmyIsSelected_step_1(cIEScript* p)
{
    TP()->Set(4);
    PF()->Set(0);
    g_pSI->EnableDialogItem("rli_multi_0");
    g_pSI->DebugPrint("starting script ArmyIsSelected");
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopAllHighlights();
    Zoom(220.0f, 2.0f, p);
    Pan(kArmiesTile, 2.0f, p);
}
IE_STEP void Script_WORLD_ArmyIsSelected_step_2(cIEScript*)
{
    g_pSI->SetParcelVisible(kSecondParcel, false);
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog50");
    // Movement is allowed in the same step that installs the callback for the order. If the
    // callback came in a later step, a right click meanwhile could send the army to any parcel
    // unchecked.
    g_pSI->EnableTroopMovement(true);
    // The check on a move order works on clicks on the map, so movement through the small map is
    // kept off whenever troop movement is enabled.
    g_pSI->EnableMiniMapMovement(false);
    g_pSI->DebugPrint("troop movement should be possible now");
    g_pSI->SetMapClickCallback("WaitOnKarvelMoveOrder");
    PF()->Set(1);
}

IE_STEP void Script_WORLD_KarvelIsMoving_step_1(cIEScript* p)
{
    TP()->Set(5);
    PF()->Set(0);
    g_pSI->CloseNoButtonDialog();
    // The order has been given, so the callback is removed; KarvelIsMoving step 4 installs the one
    // for Odrin.
    g_pSI->SetMapClickCallback(nullptr);
    g_pSI->DebugPrint("starting script ArmyIsMoving");
    g_pSI->Wait(5.0f, p);
    g_pSI->EnableTroopMovement(false);
}
IE_STEP void Script_WORLD_KarvelIsMoving_step_2(cIEScript* p) { ToOverview(p); }
IE_STEP void Script_WORLD_KarvelIsMoving_step_3(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog51a");
    // Selection is switched off in general and Odrin is made an exception, the same pair of calls
    // that Attach uses for Karvel. The exception is given by knight, not by army.
    g_pSI->EnableArmySelection(false);
    g_pSI->SetArmyException(g_pSI->GetVassalKnightID(VASSAL_ODRIN), true);
}
IE_STEP void Script_WORLD_KarvelIsMoving_step_4(cIEScript*)
{
    g_pSI->SetMapClickCallback("WaitOnOdrinMoveOrder");
    // The callback for Odrin's order is installed just before movement is allowed again, so his
    // first right click is already checked.
    g_pSI->EnableTroopMovement(true);
    g_pSI->EnableMiniMapMovement(false);
    g_pSI->StopAllHighlights();
    PF()->Set(1);
}

IE_STEP void Script_WORLD_OdrinIsMoving_step_1(cIEScript* p)
{
    TP()->Set(6);
    PF()->Set(0);
    g_pSI->CloseNoButtonDialog();
    g_pSI->SetMapClickCallback(nullptr);
    // Movement stays enabled in this phase because the player still has to bring the armies
    // together. This callback swallows right clicks away from parcels 9 and 12, and it stays until
    // the tutorial ends.
    g_pSI->SetMapClickCallback("ConstrainMovement");
    g_pSI->DebugPrint("starting script ArmyIsMoving");
    g_pSI->Wait(5.0f, p);
}
IE_STEP void Script_WORLD_OdrinIsMoving_step_2(cIEScript* p) { ToOverview(p); }
IE_STEP void Script_WORLD_OdrinIsMoving_step_3(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog51b");
    // Both armies may have to be moved to meet, so the limit to single exceptions is dropped.
    g_pSI->EnableArmySelection(true);
}
IE_STEP void Script_WORLD_OdrinIsMoving_step_4(cIEScript*)
{
    g_pSI->StopAllHighlights();
    PF()->Set(1);
}

IE_STEP void Script_WORLD_ArmiesMerged_step_1(cIEScript* p)
{
    TP()->Set(7);
    PF()->Set(0);
    g_pSI->DebugPrint("starting script ArmiesMerged");
    g_pSI->CloseNoButtonDialog();
    // The two vassals are in one army now, so further orders are stopped before the closing
    // explanation.
    g_pSI->EnableTroopMovement(false);
    g_pSI->DebugPrint("troop movement should be impossible now");
    cTilePos at;
    // The armies may have met on parcel 9 or on parcel 12, so the camera's goal is read from
    // Karvel's position instead of being a fixed tile.
    g_pSI->GetArmyPosition(&at, g_pSI->GetVassalKnightID(VASSAL_KARVEL));
    Pan(at, 2.0f, p);
    Zoom(155.0f, 2.0f, p);
}
IE_STEP void Script_WORLD_ArmiesMerged_step_2(cIEScript* p)
{
    const char* apRows[3] = {"rli_multi_0", "rli_multi_1", "rli_multi_2"};
    // All three rows are enabled before any is highlighted; step 3 disables the same three
    // together with the troop button.
    for (const char* pRow : apRows)
        g_pSI->EnableDialogItem(pRow);
    for (const char* pRow : apRows)
        g_pSI->HighlightDialogButton(pRow);
    Dialog("T_TutorialScriptDialog52", p);
}
IE_STEP void Script_WORLD_ArmiesMerged_step_3(cIEScript* p)
{
    Disable({"rli_multi_0", "rli_multi_1", "rli_multi_2", "rli_troop_button"});
    g_pSI->StopAllHighlights();
    g_pSI->Wait(2.0f, p);
}
IE_STEP void Script_WORLD_ArmiesMerged_step_4(cIEScript* p) { g_pSI->PlayNarrationAndWait(kMergedNarration, 1, p); }
IE_STEP void Script_WORLD_ArmiesMerged_step_5(cIEScript* p) { g_pSI->Wait(3.0f, p); }
IE_STEP void Script_WORLD_ArmiesMerged_step_6(cIEScript* p) { Dialog("T_TutorialScriptDialog_Complete", p); }
IE_STEP void Script_WORLD_ArmiesMerged_step_7(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_ArmiesMerged_step_8(cIEScript*)
{
    // This is a toggle, and Attach called it once, so this second call returns the fog to its
    // state before the tutorial. Another call in between would turn the result round.
    g_pSI->ToggleFogOfWar();
    g_pSI->SetMapClickCallback(nullptr);
    // No rule tests for phase 7, so setting this starts nothing more; the chain ends here and the
    // goal is completed.
    PF()->Set(1);
    g_pSI->CompleteScriptGoal();
}

// ---------------------------------------------------------------------------
// The phase builders

IE_PHASE(JustBlinkOneParcelOfRegion, Script_WORLD_JustBlinkOneParcelOfRegion_step_1,
         Script_WORLD_JustBlinkOneParcelOfRegion_step_2, Script_WORLD_JustBlinkOneParcelOfRegion_step_3)
IE_PHASE(BlinkRegion, Script_WORLD_BlinkRegion_step_1, Script_WORLD_BlinkRegion_step_2,
         Script_WORLD_BlinkRegion_step_3)
IE_PHASE(Intro, Script_WORLD_Intro_step_1, Script_WORLD_Intro_step_2, Script_WORLD_Intro_step_3,
         Script_WORLD_Intro_step_4, Script_WORLD_Intro_step_5, Script_WORLD_Intro_step_6, Script_WORLD_Intro_step_7,
         Script_WORLD_Intro_step_8, Script_WORLD_Intro_step_9, Script_WORLD_Intro_step_10,
         Script_WORLD_Intro_step_11, Script_WORLD_Intro_step_12, Script_WORLD_Intro_step_13,
         Script_WORLD_Intro_step_14, Script_WORLD_Intro_step_15, Script_WORLD_Intro_step_16,
         Script_WORLD_Intro_step_17, Script_WORLD_Intro_step_18, Script_WORLD_Intro_step_19,
         Script_WORLD_Intro_step_20, Script_WORLD_Intro_step_21, Script_WORLD_Intro_step_22,
         Script_WORLD_Intro_step_23, Script_WORLD_Intro_step_24, Script_WORLD_Intro_step_25,
         Script_WORLD_Intro_step_26, Script_WORLD_Intro_step_27, Script_WORLD_Intro_step_28,
         Script_WORLD_Intro_step_29, Script_WORLD_Intro_step_30, Script_WORLD_Intro_step_31,
         Script_WORLD_Intro_step_32, Script_WORLD_Intro_step_33, Script_WORLD_Intro_step_34,
         Script_WORLD_Intro_step_35, Script_WORLD_Intro_step_36, Script_WORLD_Intro_step_37,
         Script_WORLD_Intro_step_38, Script_WORLD_Intro_step_39, Script_WORLD_Intro_step_40,
         Script_WORLD_Intro_step_41, Script_WORLD_Intro_step_42, Script_WORLD_Intro_step_43,
         Script_WORLD_Intro_step_44, Script_WORLD_Intro_step_45, Script_WORLD_Intro_step_46,
         Script_WORLD_Intro_step_47, Script_WORLD_Intro_step_48, Script_WORLD_Intro_step_49,
         Script_WORLD_Intro_step_50, Script_WORLD_Intro_step_51, Script_WORLD_Intro_step_52,
         Script_WORLD_Intro_step_53, Script_WORLD_Intro_step_54, Script_WORLD_Intro_step_55,
         Script_WORLD_Intro_step_56)
IE_PHASE(FirstSecondaryInfoClick, Script_WORLD_FirstSecondaryInfoClick_step_1,
         Script_WORLD_FirstSecondaryInfoClick_step_2)
IE_PHASE(SecondSecondaryInfoClick, Script_WORLD_SecondSecondaryInfoClick_step_1,
         Script_WORLD_SecondSecondaryInfoClick_step_2, Script_WORLD_SecondSecondaryInfoClick_step_3,
         Script_WORLD_SecondSecondaryInfoClick_step_4, Script_WORLD_SecondSecondaryInfoClick_step_5,
         Script_WORLD_SecondSecondaryInfoClick_step_6, Script_WORLD_SecondSecondaryInfoClick_step_7,
         Script_WORLD_SecondSecondaryInfoClick_step_8, Script_WORLD_SecondSecondaryInfoClick_step_9,
         Script_WORLD_SecondSecondaryInfoClick_step_10, Script_WORLD_SecondSecondaryInfoClick_step_11,
         Script_WORLD_SecondSecondaryInfoClick_step_12, Script_WORLD_SecondSecondaryInfoClick_step_13,
         Script_WORLD_SecondSecondaryInfoClick_step_14, Script_WORLD_SecondSecondaryInfoClick_step_15,
         Script_WORLD_SecondSecondaryInfoClick_step_16, Script_WORLD_SecondSecondaryInfoClick_step_17,
         Script_WORLD_SecondSecondaryInfoClick_step_18, Script_WORLD_SecondSecondaryInfoClick_step_19,
         Script_WORLD_SecondSecondaryInfoClick_step_20, Script_WORLD_SecondSecondaryInfoClick_step_21,
         Script_WORLD_SecondSecondaryInfoClick_step_22, Script_WORLD_SecondSecondaryInfoClick_step_23,
         Script_WORLD_SecondSecondaryInfoClick_step_24, Script_WORLD_SecondSecondaryInfoClick_step_25,
         Script_WORLD_SecondSecondaryInfoClick_step_26, Script_WORLD_SecondSecondaryInfoClick_step_27,
         Script_WORLD_SecondSecondaryInfoClick_step_28, Script_WORLD_SecondSecondaryInfoClick_step_29,
         Script_WORLD_SecondSecondaryInfoClick_step_30, Script_WORLD_SecondSecondaryInfoClick_step_31,
         Script_WORLD_SecondSecondaryInfoClick_step_32, Script_WORLD_SecondSecondaryInfoClick_step_33,
         Script_WORLD_SecondSecondaryInfoClick_step_34, Script_WORLD_SecondSecondaryInfoClick_step_35)
IE_PHASE(KnightInParcel, Script_WORLD_KnightInParcel_step_1, Script_WORLD_KnightInParcel_step_2,
         Script_WORLD_KnightInParcel_step_3, Script_WORLD_KnightInParcel_step_4)
IE_PHASE(ClickedOnParcel, Script_WORLD_ClickedOnParcel_step_1, Script_WORLD_ClickedOnParcel_step_2,
         Script_WORLD_ClickedOnParcel_step_3, Script_WORLD_ClickedOnParcel_step_4)
IE_PHASE(ClickedOnEmptyParcelFirstTime, Script_WORLD_ClickedOnEmptyParcelFirstTime_step_1,
         Script_WORLD_ClickedOnEmptyParcelFirstTime_step_2)
IE_PHASE(ClickedOnEmptyParcelSecondTime, Script_WORLD_ClickedOnEmptyParcelSecondTime_step_1,
         Script_WORLD_ClickedOnEmptyParcelSecondTime_step_2, Script_WORLD_ClickedOnEmptyParcelSecondTime_step_3,
         Script_WORLD_ClickedOnEmptyParcelSecondTime_step_4, Script_WORLD_ClickedOnEmptyParcelSecondTime_step_5,
         Script_WORLD_ClickedOnEmptyParcelSecondTime_step_6)
IE_PHASE(ArmyIsSelected, Script_WORLD_ArmyIsSelected_step_1, Script_WORLD_ArmyIsSelected_step_2)
IE_PHASE(KarvelIsMoving, Script_WORLD_KarvelIsMoving_step_1, Script_WORLD_KarvelIsMoving_step_2,
         Script_WORLD_KarvelIsMoving_step_3, Script_WORLD_KarvelIsMoving_step_4)
IE_PHASE(OdrinIsMoving, Script_WORLD_OdrinIsMoving_step_1, Script_WORLD_OdrinIsMoving_step_2,
         Script_WORLD_OdrinIsMoving_step_3, Script_WORLD_OdrinIsMoving_step_4)
IE_PHASE(ArmiesMerged, Script_WORLD_ArmiesMerged_step_1, Script_WORLD_ArmiesMerged_step_2,
         Script_WORLD_ArmiesMerged_step_3, Script_WORLD_ArmiesMerged_step_4, Script_WORLD_ArmiesMerged_step_5,
         Script_WORLD_ArmiesMerged_step_6, Script_WORLD_ArmiesMerged_step_7, Script_WORLD_ArmiesMerged_step_8)

// ---------------------------------------------------------------------------
// The rules

namespace
{
// TutorialPhase holds the phase before and PhaseFinished is set.
bool After(int32_t iPhase) { return TP()->Get() == iPhase && PF()->Get() != 0; }
// Each condition that calls this must also list g_pALWAYS_EVALUATE in CreateRules. Among them are
// those that ask the game directly, for the holder of a parcel or for an army, which no variable
// of this script reports.
bool Always() { return g_pALWAYS_EVALUATE->Get() != 0; }

bool BlinkRegionCondition()
{
    // Both must be nonzero: the request is raised and the last blink is over. While the request
    // stands, this becomes true again after every blink.
    return g_pShouldBlinkRegion->Get() != 0 && g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Get() != 0;
}
// True from the start, because Attach stores phase 0 and marks it finished; it becomes false when
// Intro stores 1.
bool IntroCondition() { return After(0); }
bool FirstSecondaryInfoClickCondition() { return After(1) && g_pSecondaryInfoClicks->Get() == 1; }
// More than 1 instead of exactly 2, so a surplus click cannot block the tutorial.
bool SecondSecondaryInfoClickCondition() { return After(200) && g_pSecondaryInfoClicks->Get() > 1; }
bool KnightInParcelCondition()
{
    // Tests the result, not the drag: Karvel must really hold parcel 9. After comes first, so the
    // game is asked only when phase 201 is finished.
    return After(201) && g_pSI->GetParcelObjectID(kLessonParcel) == VASSAL_KARVEL &&
           g_pAvoidPrematureScriptHack->Get() == 1 && Always();
}
bool ClickedOnParcelCondition() { return After(2) && g_pParcelHasBeenLeftClicked->Get() == 1 && Always(); }
bool ClickedOnEmptyParcelFirstTimeCondition() { return After(3) && g_pEmptyParcelButtonClicks->Get() == 1; }
bool ClickedOnEmptyParcelSecondTimeCondition() { return After(100) && g_pEmptyParcelButtonClicks->Get() > 1; }
bool ArmyIsSelectedCondition()
{
    // Compares army IDs, so it also holds when the player selects the army by another way than the
    // highlighted row.
    return After(101) && g_pSI->GetSelectedArmyID() == ArmyOf(VASSAL_KARVEL) && Always();
}
bool KarvelIsMovingCondition() { return After(4) && g_pKarvelHasBeenGivenMoveOrder->Get() == 1 && Always(); }
bool OdrinIsMovingCondition() { return After(5) && g_pOdrinHasBeenGivenMoveOrder->Get() == 1 && Always(); }
// Each vassal's knight is traced to its army; equal IDs mean that the armies have been merged, on
// whichever parcel it happened.
bool ArmiesMergedCondition() { return After(6) && ArmyOf(VASSAL_KARVEL) == ArmyOf(VASSAL_ODRIN) && Always(); }

// Ties each condition to the phase it starts. The list in braces names the variables that the
// condition reads, so a condition that comes to read another one needs it added here as well.
void CreateRules()
{
    cHotType* const pAlways = g_pALWAYS_EVALUATE;
    CreateFrameRule(BlinkRegionCondition, StartPhase<Script_JustBlinkOneParcelOfRegion>, "BlinkRegion",
                    {g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion, g_pShouldBlinkRegion});
    CreateFrameRule(IntroCondition, StartPhase<Script_Intro>, "Intro", {PF(), TP()});
    CreateFrameRule(FirstSecondaryInfoClickCondition, StartPhase<Script_FirstSecondaryInfoClick>,
                    "FirstSecondaryInfoClick", {PF(), g_pSecondaryInfoClicks, TP()});
    CreateFrameRule(SecondSecondaryInfoClickCondition, StartPhase<Script_SecondSecondaryInfoClick>,
                    "SecondSecondaryInfoClick", {PF(), g_pSecondaryInfoClicks, TP()});
    CreateFrameRule(KnightInParcelCondition, StartPhase<Script_KnightInParcel>, "KnightInParcel",
                    {pAlways, g_pAvoidPrematureScriptHack, PF(), TP()});
    CreateFrameRule(ClickedOnParcelCondition, StartPhase<Script_ClickedOnParcel>, "ClickedOnParcel",
                    {pAlways, g_pParcelHasBeenLeftClicked, PF(), TP()});
    CreateFrameRule(ClickedOnEmptyParcelFirstTimeCondition, StartPhase<Script_ClickedOnEmptyParcelFirstTime>,
                    "ClickedOnEmptyParcelFirstTime", {g_pEmptyParcelButtonClicks, PF(), TP()});
    CreateFrameRule(ClickedOnEmptyParcelSecondTimeCondition, StartPhase<Script_ClickedOnEmptyParcelSecondTime>,
                    "ClickedOnEmptyParcelSecondTime", {g_pEmptyParcelButtonClicks, PF(), TP()});
    CreateFrameRule(ArmyIsSelectedCondition, StartPhase<Script_ArmyIsSelected>, "ArmyIsSelected",
                    {pAlways, PF(), TP()});
    CreateFrameRule(KarvelIsMovingCondition, StartPhase<Script_KarvelIsMoving>, "KarvelIsMoving",
                    {pAlways, g_pKarvelHasBeenGivenMoveOrder, PF(), TP()});
    CreateFrameRule(OdrinIsMovingCondition, StartPhase<Script_OdrinIsMoving>, "AnonymousRule1",
                    {pAlways, PF(), TP(), g_pOdrinHasBeenGivenMoveOrder});
    CreateFrameRule(ArmiesMergedCondition, StartPhase<Script_ArmiesMerged>, "ArmiesMerged", {pAlways, PF(), TP()});
}
}  // namespace

// ---------------------------------------------------------------------------
// The exports the game calls

IE_EXPORT int32_t GetSIVersion() { return kLibraryInterfaceVersion; }

// The order matters: the frame is attached before g_pSI is used, the variables exist before they
// are set, and the vassal constants are filled before Karvel's knight is looked up.
IE_EXPORT void Attach(cScriptInterface* pSI)
{
    AttachFrame(pSI);
    // Each entry ties a name to the global pointer that receives the variable. Saving follows this
    // order, so moving, adding or removing an entry changes the layout of the saved data.
    CreateHotInts({{"TutorialPhase", &g_pTutorialPhase},
                   {"PhaseFinished", &g_pPhaseFinished},
                   {"EmptyParcelButtonClicks", &g_pEmptyParcelButtonClicks},
                   {"SecondaryInfoClicks", &g_pSecondaryInfoClicks},
                   {"LeftClickOnParcel", &g_pLeftClickOnParcel},
                   {"ParcelHasBeenLeftClicked", &g_pParcelHasBeenLeftClicked},
                   {"KarvelHasBeenGivenMoveOrder", &g_pKarvelHasBeenGivenMoveOrder},
                   {"OdrinHasBeenGivenMoveOrder", &g_pOdrinHasBeenGivenMoveOrder},
                   {"AvoidPrematureScriptHack", &g_pAvoidPrematureScriptHack},
                   {"ShouldBlinkRegion", &g_pShouldBlinkRegion},
                   {"NotCurrentlyInTheProcessOfFrickingBlinkingTheRegion",
                    &g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion}});
    // Phase 0 marked as finished is the starting state that makes the Intro rule true.
    TP()->Set(0);
    PF()->Set(1);
    g_pSI->EnableKeyboard(false);
    g_pSI->SetReservedFlag(false);
    for (cHotInt* p : {g_pLeftClickOnParcel, g_pAvoidPrematureScriptHack, g_pEmptyParcelButtonClicks,
                       g_pSecondaryInfoClicks, g_pParcelHasBeenLeftClicked, g_pKarvelHasBeenGivenMoveOrder,
                       g_pOdrinHasBeenGivenMoveOrder})
        p->Set(0);
    VASSAL_KARVEL = 450;
    VASSAL_ODRIN = 1178;
    VASSAL_TAMREL = 335;
    VASSAL_FENDRAKE = 683;
    VASSAL_CORVISK = 146;
    g_pSI->SetDebugLevel(0);
    g_pSI->EnablePlayerAI(1, false);
    g_pSI->CenterCameraOnTile(&kStartTile);
    g_pSI->ToggleFogOfWar();
    // Only Karvel's army can be selected at first. KarvelIsMoving adds Odrin, and OdrinIsMoving
    // allows all armies.
    g_pSI->EnableArmySelection(false);
    g_pSI->SetArmyException(g_pSI->GetVassalKnightID(VASSAL_KARVEL), true);
    g_pShouldBlinkRegion->Set(0);
    // Must start as 1, since 0 means that a blink is running and no script would ever set it back.
    g_pNotCurrentlyInTheProcessOfFrickingBlinkingTheRegion->Set(1);
    // Comes after the variables are created and set, because the lists in CreateRules take the
    // pointers' values at this moment.
    CreateRules();
    // The builders are registered by name, so a phase that is added or renamed above needs its
    // string changed here too.
    RegisterPhaseBuilders({"Script_JustBlinkOneParcelOfRegion", "Script_BlinkRegion", "Script_Intro",
                           "Script_FirstSecondaryInfoClick", "Script_SecondSecondaryInfoClick",
                           "Script_KnightInParcel", "Script_ClickedOnParcel", "Script_ClickedOnEmptyParcelFirstTime",
                           "Script_ClickedOnEmptyParcelSecondTime", "Script_ArmyIsSelected",
                           "Script_KarvelIsMoving", "Script_OdrinIsMoving", "Script_ArmiesMerged"});
    // SetMapClickCallback and SetDialogItemCallback refer to functions by these strings, so a
    // spelling must match both the function and the place where it is installed.
    RegisterCallbacks({"DoRightClickOutputParcelCoords", "WaitOnParcelLeftClick", "WaitOnKarvelMoveOrder",
                       "WaitOnOdrinMoveOrder", "ConstrainMovement", "RClickSecondaryInfo",
                       "NewWaitOnCorrectVassalAssignment", "ClickEmptyParcelButton"});
}

// Writes the script variables first and the vassal constants after them. Since the phase and its
// flag are among the variables, the rules can go on from the saved point in the chain.
IE_EXPORT void save(cByteWriter* pOut)
{
    SaveFrameHotInts(pOut);
    SaveInts({&VASSAL_KARVEL, &VASSAL_ODRIN, &VASSAL_TAMREL, &VASSAL_FENDRAKE, &VASSAL_CORVISK}, pOut);
}

// Reads in exactly the order that save writes; the two vassal lists must stay identical, or the
// IDs would end up with the wrong vassals.
IE_EXPORT void load(cByteReader* pIn)
{
    LoadFrameHotInts(pIn);
    LoadInts({&VASSAL_KARVEL, &VASSAL_ODRIN, &VASSAL_TAMREL, &VASSAL_FENDRAKE, &VASSAL_CORVISK}, pIn);
}

// ---------------------------------------------------------------------------
// Map click callbacks: (tile x, tile y, left button) -> true to take the click
// from the game. None takes a left click.

IE_EXPORT bool DoRightClickOutputParcelCoords(int32_t x, int32_t y, bool bLeft)
{
    if (!bLeft)
        PrintClickedTile(x, y, false);
    return false;
}

IE_EXPORT bool DoRightClickParcelID(int32_t x, int32_t y, bool bLeft)
{
    if (!bLeft)
    {
        const cTilePos tile{x, y};
        std::snprintf(g_acDebugText, sizeof g_acDebugText, "You clicked on parcel id %d", g_pSI->GetParcelAtTile(&tile));
        g_pSI->DebugPrint(g_acDebugText);
    }
    return false;
}

IE_EXPORT bool WaitOnParcelLeftClick(int32_t x, int32_t y, bool bLeft)
{
    const cTilePos tile{x, y};
    // Uses the clicked tile. The click is passed on in either case, so the game also handles it,
    // and clicks on other parcels simply leave the flag alone.
    if (bLeft && g_pSI->GetParcelAtTile(&tile) == kLessonParcel)
        g_pParcelHasBeenLeftClicked->Set(1);
    return false;
}

// True, which takes the click, just for a right click away from parcels 9 and 12. Over either of
// them the order goes through, whichever army is selected.
IE_EXPORT bool ConstrainMovement(int32_t, int32_t, bool bLeft) { return !bLeft && !OverMoveParcel(); }

IE_EXPORT bool WaitOnKarvelMoveOrder(int32_t, int32_t, bool bLeft)
{
    // The left-button test comes first, so a left click never reaches WaitOnMoveOrder: it cannot
    // set the flag, and the player can still select the army with it.
    return !bLeft && WaitOnMoveOrder(VASSAL_KARVEL, g_pKarvelHasBeenGivenMoveOrder);
}

IE_EXPORT bool WaitOnOdrinMoveOrder(int32_t, int32_t, bool bLeft)
{
    return !bLeft && WaitOnMoveOrder(VASSAL_ODRIN, g_pOdrinHasBeenGivenMoveOrder);
}

// ---------------------------------------------------------------------------
// Dialog item callbacks: (event code) -> false, the item handles the event too.

namespace
{
// Both click callbacks react to the release of the button, so one press and release is counted
// once.
constexpr int32_t kLeftButtonUp = 7;
constexpr int32_t kRightButtonUp = 10;
constexpr int32_t kContentChanged = 13;
}  // namespace

IE_EXPORT bool RClickSecondaryInfo(int32_t iEvent)
{
    if (iEvent == kRightButtonUp)
    {
        // Disabling the item at once keeps a quick second click from being counted. The first
        // phase's rule tests for exactly 1, and a counter already at 2 would never satisfy it.
        g_pSI->DisableDialogItem("rli_info_5b");
        Add(g_pSecondaryInfoClicks, 1);
    }
    return false;
}

IE_EXPORT bool NewWaitOnCorrectVassalAssignment(int32_t iEvent)
{
    if (iEvent == kContentChanged)
        g_pSI->EnableVassalDrag(g_pSI->GetParcelUnderCursor() == kLessonParcel);
    return false;
}

IE_EXPORT bool ClickEmptyParcelButton(int32_t iEvent)
{
    if (iEvent == kLeftButtonUp)
    {
        // Camera control is on only until the phase started by this click switches it off in its
        // first step.
        g_pSI->EnableCameraControl(true);
        Add(g_pEmptyParcelButtonClicks, 1);
    }
    return false;
}
