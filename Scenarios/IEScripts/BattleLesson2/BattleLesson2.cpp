// BattleLesson2: the second battle tutorial, on formations. The player's
// companies 0 (longswords), 1 (shortswords), 2 (longbows) and 3 (crossbows)
// face the enemy companies 4, 5 and 6. The lesson presents the two archer
// companies, lets the player open a company's formation buttons with a right
// click on its button in the battle bar, waits for a formation to be chosen
// with a left click, and then hands the battle over until either side falls.
//
// TutorialPhase alone drives it: 1, 3, 5 and 7 mark a phase that has started
// (Intro, FormationsStart, FormationsAndKnight, OpenPlay), 2, 4 and 6 are the
// requests that start the next one, 8 is the end. Each phase's first step
// moves the value on at once, so that its rule is false on the next tick.
// Every rule depends on ALWAYS_EVALUATE and then TutorialPhase; none reads
// PhaseDone.
//
// Saved: the six integer variables in creation order; 6 int32.
#include "ScriptLibraryFrame.h"

#include <cstdio>
#include <cstring>

extern "C" {
// These pointers are null until Attach hands their addresses to CreateHotInts. The steps,
// conditions and callbacks use TutorialPhase without testing for null, so none of them may run
// before that.
IE_DATA cHotInt* g_pTutorialPhase = nullptr;
IE_DATA cHotInt* g_pPhaseDone = nullptr;
IE_DATA cHotInt* g_pLongswordFormation = nullptr;
IE_DATA cHotInt* g_pShortswordFormation = nullptr;
IE_DATA cHotInt* g_pLongbowFormation = nullptr;
IE_DATA cHotInt* g_pCrossbowFormation = nullptr;
}

namespace
{
constexpr const char* kContinue = "T_Continue";
// The trailing backslash is needed, as Narration puts the file name straight after it.
constexpr const char* kNarrationFolder = "Audio\\Narration and Tutorial Voice\\";

// The player's companies and the enemy's.
constexpr int32_t MY_LONGSWORD_ID = 0;
// The player's ids must stay 0 to 3 without gaps: loops run from the longswords to the crossbows,
// and the ids index kStartFormation and the callback table in Intro step 12.
constexpr int32_t MY_SHORTSWORD_ID = 1;
constexpr int32_t MY_LONGBOW_ID = 2;
constexpr int32_t MY_CROSSBOW_ID = 3;
// Treated apart from the other two enemies: the win condition asks only whether this company's
// leader is dead, but wants companies 5 and 6 gone as a whole.
constexpr int32_t ENEMY_KNIGHT_ID = 4;
constexpr int32_t ENEMY_COMPANY_A_ID = 5;
constexpr int32_t ENEMY_COMPANY_B_ID = 6;

// The formation the Intro gives each of the player's companies 0 to 3.
constexpr int32_t kStartFormation[4] = {1, 1, 0, 0};

constexpr const char* kFormationButtons[3] = {"Formation_Button1", "Formation_Button2", "Formation_Button3"};

// The battle bar's items, disabled in this order by the Intro.
constexpr const char* kBattleBar[14] = {"bli_toggle_siege", "bli_toggle_units", "bli_withdraw",
                                        "bli_lead_command", "bli_stop",         "bli_hold",
                                        "bli_charge",       "bli_attack",       "bli_shoot",
                                        "bli_sort_type",    "bli_sort_health",  "bli_sort_morale",
                                        "bli_resource_level", "bli_help_button"};

// Dialog events the callbacks test.
constexpr int32_t kLeftButtonUp = 7;
constexpr int32_t kRightButtonDown = 9;
constexpr int32_t kRightButtonUp = 10;

// Static storage keeps the path readable after Narration returns, until the next Narration
// overwrites it. The folder takes 35 characters and the longest name used here 24, so 60 bytes
// with the end mark are needed.
char g_acNarration[160];

// Reads the global on each call, so it gives the variable created in Attach and not the null from
// start-up.
cHotInt* TP() { return g_pTutorialPhase; }

// A dialog with the button "T_Continue" and no callback; the script waits for it.
void Dialog(const char* pKey, cIEScript* pScript) { g_pSI->ShowOneButtonDialog(pKey, kContinue, nullptr, pScript); }
void Narration(const char* pFile, cIEScript* pScript)
{
    std::snprintf(g_acNarration, sizeof g_acNarration, "%s%s", kNarrationFolder, pFile);
    g_pSI->PlayNarrationAndWait(g_acNarration, 1, pScript);
}
// One camera move: rotate, zoom, pan and tilt, each over the same time.
void Camera(float fYaw, bool bNegative, float fDistance, cTilePos tile, float fPitch, float fSeconds,
            cIEScript* pScript)
{
    g_pSI->RotateCameraTo(fYaw, fSeconds, bNegative, pScript);
    g_pSI->ZoomCameraTo(fDistance, fSeconds, pScript);
    g_pSI->PanCameraToTile(&tile, fSeconds, pScript);
    g_pSI->TiltCameraTo(fPitch, fSeconds, pScript);
}
// The company's button flashes, its troops and leader blink.
void PresentCompany(int32_t iCompany)
{
    // Flashing and blinking are not ended here. Each step that presents a company is followed by
    // one that calls StopBlinkingUnits and StopAllHighlights.
    g_pSI->HighlightDialogButton(g_pSI->GetCompanyButtonName(iCompany));
    g_pSI->BlinkCompany(iCompany, false);
    g_pSI->BlinkCompanyLeader(iCompany, false);
}
// The callback is passed by name, so the string must match an exported function that Attach also
// lists in RegisterCallbacks.
void BindFormationButtons(const char* pCallback)
{
    for (const char* pItem : kFormationButtons)
        g_pSI->SetDialogItemCallback(pItem, pCallback);
}
void ClearFormationButtons()
{
    for (const char* pItem : kFormationButtons)
        g_pSI->ClearDialogItemCallback(pItem);
}
// A pointer-sized data word holding the bits of a float.
void* FloatWord(float f)
{
    // Copies the bits and does not convert the value: 0.016f becomes 0x3C83126F, where a plain
    // cast to an integer would give 0. Going through uintptr_t leaves the upper half zero on a
    // 64-bit build.
    uint32_t uBits = 0;
    std::memcpy(&uBits, &f, sizeof uBits);
    return reinterpret_cast<void*>(uintptr_t(uBits));
}
}  // namespace

// ---------------------------------------------------------------------------
// Intro

IE_STEP void Script_WORLD_Intro_step_1(cIEScript* p)
{
    g_pSI->HideFormationButtons();
    g_pSI->SetDebugLevel(0);
    TP()->Set(1);
    g_pSI->EnableCameraControl(false);
    // This callback returns false, so map clicks still reach the game.
    g_pSI->SetMapClickCallback("DoRightClickOutputParcelCoords");
    for (int32_t iCompany = MY_LONGSWORD_ID; iCompany <= MY_CROSSBOW_ID; ++iCompany)
        g_pSI->SetCompanyFormation(iCompany, kStartFormation[iCompany]);
    g_pSI->SetBattleInterfaceScripted(true);
    for (const char* pItem : kBattleBar)
        g_pSI->DisableDialogItem(pItem);
    g_pSI->HighlightCompanyLeader(MY_LONGSWORD_ID, true);
    g_pSI->HighlightCompanyLeader(MY_SHORTSWORD_ID, true);
    // From here the player and the enemy are held still. Selection comes back in step 12, facing
    // in FormationsStart step 2, and troop movement and the battle AI only in OpenPlay step 4. A
    // phase added in between must work under these locks.
    g_pSI->EnableTroopMovement(false);
    g_pSI->EnableFacing(false);
    g_pSI->EnableCompanySelection(false);
    g_pSI->EnableBattleAI(false);
    g_pSI->HaltCompany(ENEMY_KNIGHT_ID);
    g_pSI->HaltCompany(ENEMY_COMPANY_A_ID);
    g_pSI->HaltCompany(ENEMY_COMPANY_B_ID);
    Dialog("T_Autosave_Disabled", p);
}
IE_STEP void Script_WORLD_Intro_step_2(cIEScript* p)
{
    // Starts the camera move and the narration in one step, so the view travels while the voice
    // speaks.
    Camera(-0.82f, true, 150.0f, {49, 72}, -0.61f, 7.0f, p);
    Narration("BLVOTTreinforcements.mp3", p);
}
IE_STEP void Script_WORLD_Intro_step_3(cIEScript* p) { g_pSI->Wait(1.0f, p); }
IE_STEP void Script_WORLD_Intro_step_4(cIEScript* p)
{
    PresentCompany(MY_LONGBOW_ID);
    Dialog("T_TutorialScriptDialog13", p);
}
IE_STEP void Script_WORLD_Intro_step_5(cIEScript*)
{
    g_pSI->StopBlinkingUnits();
    g_pSI->StopAllHighlights();
}
IE_STEP void Script_WORLD_Intro_step_6(cIEScript* p)
{
    // A small shift from tile (49, 72), where step 2 left the view, by one tile each way before
    // the crossbows are shown.
    const cTilePos tile{50, 73};
    g_pSI->PanCameraToTile(&tile, 0.5f, p);
}
IE_STEP void Script_WORLD_Intro_step_7(cIEScript* p)
{
    g_pSI->SetTutorialDialogOnLeft(false);
    PresentCompany(MY_CROSSBOW_ID);
    // This dialog has no button to end it, so the seven-second wait sets how long it shows and
    // step 8 closes it.
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog14");
    g_pSI->Wait(7.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_8(cIEScript*)
{
    g_pSI->CloseNoButtonDialog();
    g_pSI->StopBlinkingUnits();
    g_pSI->StopAllHighlights();
    // Undoes the switch made in step 7, so later dialogs are back on the left.
    g_pSI->SetTutorialDialogOnLeft(true);
}
IE_STEP void Script_WORLD_Intro_step_9(cIEScript* p) { Camera(-1.65f, true, 212.0f, {49, 71}, -0.72f, 2.0f, p); }
IE_STEP void Script_WORLD_Intro_step_10(cIEScript* p)
{
    // The script selects both archer companies itself, as selection is still locked for the
    // player. Step 11 clears the selection once the dialog has been answered.
    g_pSI->SelectCompany(MY_LONGBOW_ID);
    g_pSI->SelectCompany(MY_CROSSBOW_ID);
    Dialog("T_TutorialScriptDialog15", p);
}
IE_STEP void Script_WORLD_Intro_step_11(cIEScript* p)
{
    g_pSI->DeselectAllCompanies();
    Camera(-0.95f, false, 265.0f, {46, 74}, -0.77f, 2.0f, p);
}
IE_STEP void Script_WORLD_Intro_step_12(cIEScript*)
{
    // Eight formations for four companies make 32 calls. Formations 0 and 1, the ones in
    // kStartFormation, are not in this list.
    static const int32_t s_aiFormations[8] = {9, 2, 3, 4, 5, 6, 7, 8};
    // Indexed by company id, so the order must follow the ids 0 to 3. Each entry is the name of an
    // exported callback further down.
    static const char* const s_apCallbacks[4] = {
        "SetRightClickedCompanyID_MY_LONGSWORD_ID", "SetRightClickedCompanyID_MY_SHORTSWORD_ID",
        "SetRightClickedCompanyID_MY_LONGBOW_ID", "SetRightClickedCompanyID_MY_CROSSBOW_ID"};
    // Stays open past the end of this phase. TutorialPhase remains 1 until a right-button press on
    // a company button sets it to 2, and FormationsStart step 1 then closes the dialog.
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog16");
    g_pSI->EnableCompanySelection(true);
    for (int32_t iCompany = MY_LONGSWORD_ID; iCompany <= MY_CROSSBOW_ID; ++iCompany)
        for (int32_t iFormation : s_aiFormations)
            g_pSI->EnableFormation(iCompany, iFormation, true);
    for (int32_t iCompany = MY_LONGSWORD_ID; iCompany <= MY_CROSSBOW_ID; ++iCompany)
        g_pSI->SetDialogItemCallback(g_pSI->GetCompanyButtonName(iCompany), s_apCallbacks[iCompany]);
}

// ---------------------------------------------------------------------------
// FormationsStart

IE_STEP void Script_WORLD_FormationsStart_step_1(cIEScript* p)
{
    TP()->Set(3);
    // The company callbacks must go once the phase has begun: another right press would set
    // TutorialPhase back to 2 and make this phase's rule true again.
    for (int32_t iCompany = MY_LONGSWORD_ID; iCompany <= MY_CROSSBOW_ID; ++iCompany)
        g_pSI->ClearDialogItemCallback(g_pSI->GetCompanyButtonName(iCompany));
    // Swallows clicks on the formation buttons during the one-second wait, so that no formation is
    // chosen before the next dialog asks for it.
    BindFormationButtons("EatClickCallback");
    g_pSI->CloseNoButtonDialog();
    g_pSI->Wait(1.0f, p);
}
IE_STEP void Script_WORLD_FormationsStart_step_2(cIEScript*)
{
    g_pSI->ShowNoButtonDialog("T_TutorialScriptDialog17");
    ClearFormationButtons();
    g_pSI->EnableFacing(true);
    g_pSI->EnableCompanySelection(true);
    // From now on releasing the left button over one of the three buttons sets TutorialPhase to 4.
    // The swallowing callback was cleared above first.
    BindFormationButtons("WaitOnLClickCallback");
}

// ---------------------------------------------------------------------------
// FormationsAndKnight

IE_STEP void Script_WORLD_FormationsAndKnight_step_1(cIEScript*)
{
    TP()->Set(5);
    // Without this a later click on a formation button would set TutorialPhase to 4 again and
    // start the phase a second time.
    ClearFormationButtons();
    // CompanyButtonPressed disables the button of a company's starting formation; the first two
    // buttons are made usable again here.
    g_pSI->EnableDialogItem(kFormationButtons[0]);
    g_pSI->EnableDialogItem(kFormationButtons[1]);
    g_pSI->CloseNoButtonDialog();
}
// Leaves six seconds between the choice of a formation and the next dialog.
IE_STEP void Script_WORLD_FormationsAndKnight_step_2(cIEScript* p) { g_pSI->Wait(6.0f, p); }
IE_STEP void Script_WORLD_FormationsAndKnight_step_3(cIEScript* p) { Dialog("T_TutorialScriptDialog18", p); }
IE_STEP void Script_WORLD_FormationsAndKnight_step_4(cIEScript* p) { g_pSI->Wait(2.0f, p); }
IE_STEP void Script_WORLD_FormationsAndKnight_step_5(cIEScript*)
{
    // Takes selection away again before the camera leaves for the enemy; OpenPlay step 4 gives it
    // back.
    g_pSI->EnableCompanySelection(false);
    g_pSI->StopBlinkingUnits();
    g_pSI->DeselectAllCompanies();
}
// The request stands in the last step, so OpenPlay cannot start until this phase's waits and its
// dialog are over.
IE_STEP void Script_WORLD_FormationsAndKnight_step_6(cIEScript*) { TP()->Set(6); }

// ---------------------------------------------------------------------------
// OpenPlay

IE_STEP void Script_WORLD_OpenPlay_step_1(cIEScript* p)
{
    TP()->Set(7);
    cTilePos tile{0, 0};
    // Marks the tile where company 6 stands at this moment. The last argument is pointer-sized, so
    // the float travels through it as raw bits.
    g_pSI->ShowTileMarker(g_pSI->GetCompanyPosition(&tile, ENEMY_COMPANY_B_ID), true, FloatWord(0.016f));
    Camera(0.97f, true, 235.0f, {89, 49}, -0.33f, 9.0f, p);
    Narration("BLVOTTpreparedefense.mp3", p);
}
IE_STEP void Script_WORLD_OpenPlay_step_2(cIEScript* p)
{
    // Returns the camera, which the player has not controlled since Intro step 1, and removes the
    // marker set in step 1.
    g_pSI->EnableCameraControl(true);
    g_pSI->ClearTileMarkers();
    g_pSI->Wait(1.0f, p);
}
IE_STEP void Script_WORLD_OpenPlay_step_3(cIEScript* p)
{
    g_pSI->SetTutorialDialogOnLeft(false);
    Dialog("T_TutorialScriptDialog21", p);
}
IE_STEP void Script_WORLD_OpenPlay_step_4(cIEScript* p)
{
    g_pSI->SetTutorialDialogOnLeft(true);
    Camera(2.32f, false, 255.0f, {51, 70}, -0.61f, 4.0f, p);
    g_pSI->EnableCompanySelection(true);
    g_pSI->EnableCompanyDeselection(true);
    // Here the locks from Intro step 1 are lifted and the fight begins, while the four-second
    // camera move has only just been started. The phase has no further step: TutorialPhase stays 7
    // until one of the endings moves it to 8.
    g_pSI->EnableTroopMovement(true);
    g_pSI->EnableFacing(true);
    g_pSI->EnableCompanyIdleOrders(false);
    g_pSI->EnableBattleAI(true);
}

// ---------------------------------------------------------------------------
// The endings

IE_STEP void Script_WORLD_WinTutorial_step_1(cIEScript* p)
{
    // The value 8 makes both ending conditions false, so a win is not followed by a loss if the
    // player's leaders fall during the closing narration.
    TP()->Set(8);
    Narration("BLVOTTthesesaxons.mp3", p);
}
IE_STEP void Script_WORLD_WinTutorial_step_2(cIEScript* p)
{
    // The win rule needs only TutorialPhase 7, which OpenPlay sets in its first step, so it does
    // not depend on OpenPlay step 2 having returned the camera.
    g_pSI->EnableCameraControl(true);
    g_pSI->Wait(3.0f, p);
}
IE_STEP void Script_WORLD_WinTutorial_step_3(cIEScript* p) { Dialog("T_TutorialScriptDialog_Complete", p); }
IE_STEP void Script_WORLD_WinTutorial_step_4(cIEScript* p) { g_pSI->Wait(2.0f, p); }
// The last step, after the closing dialog has been answered and two more seconds have passed.
IE_STEP void Script_WORLD_WinTutorial_step_5(cIEScript*) { g_pSI->CompleteScriptGoal(); }

// A loss has no narration or dialog: it shuts the ending rules, waits three seconds and completes
// the goal through the same call as a win.
IE_STEP void Script_WORLD_FailTutorial_step_1(cIEScript*) { TP()->Set(8); }
IE_STEP void Script_WORLD_FailTutorial_step_2(cIEScript* p) { g_pSI->Wait(3.0f, p); }
IE_STEP void Script_WORLD_FailTutorial_step_3(cIEScript*) { g_pSI->CompleteScriptGoal(); }

// ---------------------------------------------------------------------------
// The phase builders

IE_PHASE(Intro, Script_WORLD_Intro_step_1, Script_WORLD_Intro_step_2, Script_WORLD_Intro_step_3,
         Script_WORLD_Intro_step_4, Script_WORLD_Intro_step_5, Script_WORLD_Intro_step_6, Script_WORLD_Intro_step_7,
         Script_WORLD_Intro_step_8, Script_WORLD_Intro_step_9, Script_WORLD_Intro_step_10,
         Script_WORLD_Intro_step_11, Script_WORLD_Intro_step_12)
IE_PHASE(FormationsStart, Script_WORLD_FormationsStart_step_1, Script_WORLD_FormationsStart_step_2)
IE_PHASE(FormationsAndKnight, Script_WORLD_FormationsAndKnight_step_1, Script_WORLD_FormationsAndKnight_step_2,
         Script_WORLD_FormationsAndKnight_step_3, Script_WORLD_FormationsAndKnight_step_4,
         Script_WORLD_FormationsAndKnight_step_5, Script_WORLD_FormationsAndKnight_step_6)
IE_PHASE(OpenPlay, Script_WORLD_OpenPlay_step_1, Script_WORLD_OpenPlay_step_2, Script_WORLD_OpenPlay_step_3,
         Script_WORLD_OpenPlay_step_4)
IE_PHASE(WinTutorial, Script_WORLD_WinTutorial_step_1, Script_WORLD_WinTutorial_step_2,
         Script_WORLD_WinTutorial_step_3, Script_WORLD_WinTutorial_step_4, Script_WORLD_WinTutorial_step_5)
IE_PHASE(FailTutorial, Script_WORLD_FailTutorial_step_1, Script_WORLD_FailTutorial_step_2,
         Script_WORLD_FailTutorial_step_3)

// ---------------------------------------------------------------------------
// The rules: each condition stops at its first false term; the always-true
// ALWAYS_EVALUATE term comes last.

namespace
{
bool Always() { return g_pALWAYS_EVALUATE->Get() != 0; }
// An exact match and not "at least": a phase that has been passed does not start again unless
// something sets its number anew.
bool Phase(int32_t iPhase) { return TP()->Get() == iPhase; }

// 0 is the value Attach sets, so the Intro needs no request from another phase.
bool IntroCondition() { return Phase(0) && Always(); }
bool FormationsStartCondition() { return Phase(2) && Always(); }
bool FormationsAndKnightCondition() { return Phase(4) && Always(); }
bool OpenPlayCondition() { return Phase(6) && Always(); }
// The endings ask the game first, so their queries run on every tick.
bool WinTutorialCondition()
{
    // Troops of company 4 may still be standing when the battle is won. Phase(7) confines this
    // ending to the open battle, whatever has happened to the companies before.
    return !g_pSI->IsCompanyLeaderAlive(ENEMY_KNIGHT_ID) && !g_pSI->IsCompanyAlive(ENEMY_COMPANY_A_ID) &&
           !g_pSI->IsCompanyAlive(ENEMY_COMPANY_B_ID) && Phase(7) && Always();
}
bool FailTutorialCondition()
{
    // All four leaders must be dead; one survivor keeps the battle going, and the number of troops
    // left does not count.
    return !g_pSI->IsCompanyLeaderAlive(MY_LONGSWORD_ID) && !g_pSI->IsCompanyLeaderAlive(MY_SHORTSWORD_ID) &&
           !g_pSI->IsCompanyLeaderAlive(MY_LONGBOW_ID) && !g_pSI->IsCompanyLeaderAlive(MY_CROSSBOW_ID) &&
           Phase(7) && Always();
}

// Must run after CreateHotInts, because the dependency lists take the pointers as they are at this
// moment. Each rule pairs a condition with the phase it starts.
void CreateRules()
{
    cHotType* const pAlways = g_pALWAYS_EVALUATE;
    CreateFrameRule(IntroCondition, StartPhase<Script_Intro>, "Intro", {pAlways, TP()});
    CreateFrameRule(FormationsStartCondition, StartPhase<Script_FormationsStart>, "FormationsStart", {pAlways, TP()});
    CreateFrameRule(FormationsAndKnightCondition, StartPhase<Script_FormationsAndKnight>, "FormationsAndKnight",
                    {pAlways, TP()});
    CreateFrameRule(OpenPlayCondition, StartPhase<Script_OpenPlay>, "OpenPlay", {pAlways, TP()});
    CreateFrameRule(WinTutorialCondition, StartPhase<Script_WinTutorial>, "WinTutorial", {pAlways, TP()});
    CreateFrameRule(FailTutorialCondition, StartPhase<Script_FailTutorial>, "FailTutorial", {pAlways, TP()});
}
}  // namespace

// ---------------------------------------------------------------------------
// The exports the game calls

IE_EXPORT int32_t GetSIVersion() { return kLibraryInterfaceVersion; }

IE_EXPORT void Attach(cScriptInterface* pSI)
{
    // Comes first, as everything below works through g_pSI or the frame.
    AttachFrame(pSI);
    // The order of this list is the order in which the values are saved, so adding, removing or
    // moving an entry changes the layout that load expects.
    CreateHotInts({{"TutorialPhase", &g_pTutorialPhase},
                   {"PhaseDone", &g_pPhaseDone},
                   {"LongswordFormation", &g_pLongswordFormation},
                   {"ShortswordFormation", &g_pShortswordFormation},
                   {"LongbowFormation", &g_pLongbowFormation},
                   {"CrossbowFormation", &g_pCrossbowFormation}});
    g_pSI->EnableKeyboard(false);
    for (cHotInt* p : {g_pLongswordFormation, g_pShortswordFormation, g_pLongbowFormation, g_pCrossbowFormation})
        p->Set(0);
    // The starting values are set before CreateRules, so the Intro's condition finds 0 from the
    // first time it is evaluated.
    TP()->Set(0);
    g_pPhaseDone->Set(1);
    // The opening view. Intro step 2 starts from here, keeps the distance of 150 and moves from
    // tile (35, 66) to (49, 72).
    g_pSI->SetCameraPitch(-0.77f);
    g_pSI->SetCameraYaw(-0.29f);
    g_pSI->SetCameraDistance(150.0f);
    const cTilePos start{35, 66};
    g_pSI->CenterCameraOnTile(&start);
    CreateRules();
    // These strings must match the names that the IE_PHASE lines define, with "Script_" in front;
    // a renamed phase has to change here and in CreateRules too.
    RegisterPhaseBuilders({"Script_Intro", "Script_FormationsStart", "Script_FormationsAndKnight", "Script_OpenPlay",
                           "Script_WinTutorial", "Script_FailTutorial"});
    // Callbacks are bound by name elsewhere in this script, so a new one needs an exported
    // function, an entry here and the same spelling where it is bound.
    RegisterCallbacks({"DoRightClickOutputParcelCoords", "SetRightClickedCompanyID_MY_LONGSWORD_ID",
                       "SetRightClickedCompanyID_MY_SHORTSWORD_ID", "SetRightClickedCompanyID_MY_LONGBOW_ID",
                       "SetRightClickedCompanyID_MY_CROSSBOW_ID", "WaitOnLClickCallback", "WaitOnRClickCallback",
                       "EatClickCallback"});
}

// Save and load both go through the frame's list of variables, so neither names them and the two
// stay in step when the list in Attach changes.
IE_EXPORT void save(cByteWriter* pOut) { SaveFrameHotInts(pOut); }

IE_EXPORT void load(cByteReader* pIn) { LoadFrameHotInts(pIn); }

// ---------------------------------------------------------------------------
// Map click callback: (tile x, tile y, left button) -> false, the game acts
// on the click.

IE_EXPORT bool DoRightClickOutputParcelCoords(int32_t x, int32_t y, bool bLeft)
{
    // Only clicks that are not from the left button print their tile.
    if (!bLeft)
        PrintClickedTile(x, y, true);
    return false;
}

// ---------------------------------------------------------------------------
// Dialog item callbacks: (event code) -> true to eat the event.

namespace
{
// A right-button press on a company's button: the button of the formation
// the Intro gave it is disabled and FormationsStart is requested.
bool CompanyButtonPressed(int32_t iCompany, int32_t iEvent)
{
    // Reacts to the press and not the release. The button of the formation the company already has
    // is disabled, then TutorialPhase 2 starts the next phase. Other events change nothing, and
    // false lets the game handle the press as well.
    if (iEvent == kRightButtonDown)
    {
        g_pSI->DisableDialogItem(g_pSI->GetFormationButtonName(iCompany, kStartFormation[iCompany]));
        TP()->Set(2);
    }
    return false;
}
}  // namespace

// A callback receives only the event code and not the company, so each company has its own small
// function that adds its id.
IE_EXPORT bool SetRightClickedCompanyID_MY_LONGSWORD_ID(int32_t iEvent)
{
    return CompanyButtonPressed(MY_LONGSWORD_ID, iEvent);
}
IE_EXPORT bool SetRightClickedCompanyID_MY_SHORTSWORD_ID(int32_t iEvent)
{
    return CompanyButtonPressed(MY_SHORTSWORD_ID, iEvent);
}
IE_EXPORT bool SetRightClickedCompanyID_MY_LONGBOW_ID(int32_t iEvent)
{
    return CompanyButtonPressed(MY_LONGBOW_ID, iEvent);
}
IE_EXPORT bool SetRightClickedCompanyID_MY_CROSSBOW_ID(int32_t iEvent)
{
    return CompanyButtonPressed(MY_CROSSBOW_ID, iEvent);
}

IE_EXPORT bool WaitOnLClickCallback(int32_t iEvent)
{
    // Acts on the release, code 7, and ignores other events. Returning false leaves the click to
    // the game, so the button still does its normal work.
    if (iEvent == kLeftButtonUp)
        TP()->Set(4);
    return false;
}

IE_EXPORT bool WaitOnRClickCallback(int32_t iEvent)
{
    if (iEvent == kRightButtonUp)
        TP()->Set(4);
    return false;
}

// True for every event code, so presses are swallowed along with releases.
IE_EXPORT bool EatClickCallback(int32_t) { return true; }
