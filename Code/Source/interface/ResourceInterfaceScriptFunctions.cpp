// The script functions of the kingdom-map screen and its title bar. They act
// on the current user's resource-level interface; operands are popped
// last-pushed first, a missing operand raises error 6 and one that is no
// number error 14, and the function then does nothing more.
#include "interface/ResourceInterfaceScriptFunctions.h"
#include "interface/cSecondaryInfoPanel.h"

#include "core/GSInterpreter.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgMouseState.h"
#include "dialog/DlgSys.h"
#include "houses/cPlayer.h"
#include "interface/PhraseKeywords.h"
#include "interface/RLIDialogItems.h"
#include "interface/User.h"
#include "interface/cResourceInterfaceInfo.h"
#include "interface/cResourceLevelInterface.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "render/BaseMouseCursor.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

#include <algorithm>

namespace
{
using namespace rli;

// Kept apart from -1, which means the goals have not been searched yet.
constexpr int32_t kNoTimeLimitGoal = -2;
constexpr int32_t kPhraseBufferChars = 256;
constexpr int32_t kStanceVoiceDefend = 18, kStanceVoiceAggressive = 19;

cResourceLevelInterface& Ui() { return Interface(); }
// The battle map's title items ("bli_") on the combat map, else the kingdom map's ("rli_").
bool OnCombatMap() { return gGame.IsCombatMapCurrent(); }
// Picks the prefix at each call, so "player_gold" becomes "bli_player_gold" on the combat map and
// "rli_player_gold" otherwise. The joined name lives until the lookup has returned.
DlgItem* TitleItem(const char16_t* pName) { return Item((std::u16string(OnCombatMap() ? u"bli_" : u"rli_") + pName).c_str()); }

int32_t SF_updatemultipanels(GSInterpreter*)
{
    Ui().UpdateMultiPanels();
    return 0;
}

int32_t SF_refreshmultipanels(GSInterpreter*)
{
    // Refreshing differs from updatemultipanels only in a multiplayer game, where the house
    // buttons are brought up to date as well.
    Ui().UpdateMultiPanels();
    if (gGame.IsMultiplayer())
        Ui().UpdateHouseButtons();
    return 0;
}

int32_t SF_scrollpanelsleft(GSInterpreter*)
{
    Ui().ScrollPanelsLeft();
    return 0;
}

int32_t SF_scrollpanelsright(GSInterpreter*)
{
    Ui().ScrollPanelsRight();
    return 0;
}

int32_t SF_resetfirstpanelshown(GSInterpreter*)
{
    // Only the scroll position is reset; the panels are not redrawn until something calls
    // UpdateMultiPanels.
    Ui().m_iFirstPanel = 0;
    return 0;
}

int32_t SF_getcurrentshowtype(GSInterpreter* p)
{
    p->PushInteger(Ui().m_iShowType);
    return 0;
}

int32_t SF_setcurrentshowtype(GSInterpreter* p)
{
    int32_t type = 0;
    // With a missing or non-numeric operand the pop fails and the current show type stays as it
    // is.
    if (p->PopInteger(type))
        Ui().SetShowType(type);
    return 0;
}

int32_t SF_showarmies(GSInterpreter*)
{
    cResourceLevelInterface& ui = Ui();
    // Works for the two army kinds of selection only; with anything else selected the screen is
    // left unchanged.
    if (ui.m_iSelectionKind != cResourceLevelInterface::KIND_ARMY &&
        ui.m_iSelectionKind != cResourceLevelInterface::KIND_LARGE_ARMY)
        return 0;
    // The army is looked up before the show type and the selection are changed below, since both
    // lookups depend on the current selection. For KIND_ARMY the army of the selected vassal's
    // knight is preferred; a large army, or a vassal whose knight has none, falls back to the
    // selected army.
    const cVassal* pVassal = ui.GetSelectionVassal();
    const cServerResourceArmy* pArmy = ui.m_iSelectionKind == cResourceLevelInterface::KIND_ARMY && pVassal
                                           ? KnightArmy(*pVassal)
                                           : nullptr;
    if (!pArmy)
        pArmy = ui.GetSelectedArmy();
    ui.SetShowType(cResourceLevelInterface::SHOW_COMPANIES);
    // Companies picked earlier are dropped before the army is selected, so the company view starts
    // with no picks carried over.
    ui.m_aSelectedCompanies.clear();
    ui.SelectArmy(pArmy);
    ui.UpdateMultiPanels();
    return 0;
}

int32_t SF_do_rli_sort(GSInterpreter* p)
{
    int32_t n = 0;
    if (!p->PopInteger(n))
        return 0;
    cResourceLevelInterface& ui = Ui();
    // The same buttons mean different things by show type. With companies shown, 0 switches the
    // company toggle on and any other number switches it off. Otherwise the number picks a vassal
    // group, compared one higher than the operand: 2 is checked against a stored 3. Pressing the
    // group already chosen steps to the next sort order, but only while vassals are shown.
    if (ui.m_iShowType == cResourceLevelInterface::SHOW_COMPANIES)
        ui.SetCompanyToggle(n == 0);
    else if (ui.m_iVassalGroup != n + 1)
        ui.SetVassalGroup(n);
    else if (ui.m_iShowType == cResourceLevelInterface::SHOW_VASSALS)
        ui.NextSortOrder();
    // The order or contents of the list may have changed, so it is shown from its first panel
    // again.
    ui.m_iFirstPanel = 0;
    ui.UpdateMultiPanels();
    return 0;
}

int32_t SF_selectmultibutton(GSInterpreter*)
{
    // A panel click is ignored once the user's player is no longer active. The item clicked comes
    // from the dialog system's event global, not from the operand stack.
    if (UserActive())
        Ui().OnPanelClick(g_pDlgEventItem);
    return 0;
}

int32_t SF_doubleclickmultibutton(GSInterpreter*)
{
    if (UserActive())
        Ui().OnPanelDoubleClick(g_pDlgEventItem);
    return 0;
}

int32_t SF_rightmultibutton(GSInterpreter*)
{
    if (UserActive())
        Ui().OnPanelRightClick(g_pDlgEventItem);
    return 0;
}

int32_t SF_dragvassaltoparcel(GSInterpreter*)
{
    Ui().DragVassalToParcel(g_pDlgEventItem);
    return 0;
}

// vassal x y AssignVassalToParcel
int32_t SF_AssignVassalToParcel(GSInterpreter* p)
{
    int32_t y = 0, x = 0, vassal = 0;
    // The operands come off in reverse, y first and the vassal last. The chain stops at the first
    // failed pop, so nothing is assigned from a partial set.
    if (!p->PopInteger(y) || !p->PopInteger(x) || !p->PopInteger(vassal))
        return 0;
    Ui().AssignVassalToParcel(gGame.GetKingdomMap(), vassal, x, y);
    Ui().UpdateMultiPanels();
    return 0;
}

// parcel RemoveVassalToParcel: the parcel loses its vassal.
int32_t SF_RemoveVassalToParcel(GSInterpreter* p)
{
    int32_t parcel = 0;
    if (!p->PopInteger(parcel))
        return 0;
    // Only IDs 0 to 499 are sent, with -1 as the vassal to mean none. The change is a request to
    // the message system, so this function does not alter the parcel itself.
    if (parcel >= 0 && parcel < 500)
        if (cMessageSystem* pMessages = MessageSystem())
            pMessages->RequestAssignVassal(UserPlayer(), parcel, -1);
    // Done even when no request was sent, so the selection is cleared for an ID out of range too.
    Ui().ClearSelection();
    Ui().UpdateMultiPanels();
    return 0;
}

int32_t SF_CloseAllSelectedDialogs(GSInterpreter*)
{
    Ui().ClearSelection();
    GetSecondaryInfoPanel().Close();
    return 0;
}

int32_t SF_centeronobject(GSInterpreter*)
{
    Ui().CenterOnSelection();
    return 0;
}

int32_t SF_FindNextEmptyParcel(GSInterpreter*)
{
    Ui().ShowNextEmptyParcel();
    return 0;
}

int32_t SF_openchoosestance(GSInterpreter*)
{
    // The orders panel opens only with an army selected, as SetStance needs one to act on.
    if (gGame.m_User.GetSelectedArmy())
        ShowTree(Item(u"rli_orders_panel"), true);
    return 0;
}

void SetStance(bool bDefensive)
{
    // The panel is hidden before the army is checked, so it closes even if the selection has gone
    // in the meantime.
    ShowTree(Item(u"rli_orders_panel"), false);
    const cServerResourceArmy* pArmy = gGame.m_User.GetSelectedArmy();
    if (!pArmy)
        return;
    PlayArmyVoice(pArmy->GetID(), bDefensive ? kStanceVoiceDefend : kStanceVoiceAggressive, 1);
    // The stance travels as the AI control value, 1 for defensive and 0 for aggressive. The voice
    // above plays whether or not there is a message system to take the request.
    if (cMessageSystem* pMessages = MessageSystem())
        pMessages->RequestSetArmyAIControl(pArmy->GetID(), bDefensive ? 1 : 0);
}

int32_t SF_setdefensivestance(GSInterpreter*)
{
    SetStance(true);
    return 0;
}

int32_t SF_setaggressivestance(GSInterpreter*)
{
    SetStance(false);
    return 0;
}

int32_t SF_hidechoosestance(GSInterpreter*)
{
    ShowTree(Item(u"rli_orders_panel"), false);
    return 0;
}

int32_t SF_togglefooddisplaymode(GSInterpreter*)
{
    Ui().m_bShowFoodStorage = !Ui().m_bShowFoodStorage;
    // Records that the mode was switched by hand. The title itself shows the new mode the next
    // time UpdatePlayerFoodAmount runs.
    Ui().m_bFoodModeChosen = true;
    return 0;
}

int32_t SF_updateplayergoldamount(GSInterpreter*)
{
    Ui().UpdatePlayerGoldAmount();
    return 0;
}

int32_t SF_updateplayerfoodamount(GSInterpreter*)
{
    Ui().UpdatePlayerFoodAmount();
    return 0;
}

int32_t SF_update_title_locale(GSInterpreter*)
{
    Ui().UpdateTitleLocale();
    return 0;
}

int32_t SF_update_time_remaining(GSInterpreter*)
{
    Ui().UpdateTimeRemaining();
    return 0;
}

int32_t SF_update_vassal_banner(GSInterpreter*)
{
    GetShieldRowObject(Ui().m_iSelectionKind).Show(5);
    return 0;
}

int32_t SF_drawcastleportrait(GSInterpreter*)
{
    GetPortraitRowObject(Ui().m_iSelectionKind).Show(4);
    return 0;
}

int32_t SF_DepressRLIShowTypeButtonOnStartup(GSInterpreter*)
{
    // Indexed by show type, so the order must match the show type values 0 to 2. Other types have
    // no button here and are turned away before the array is read.
    static const char16_t* const kButtons[3] = {u"rli_vassal_button", u"rli_troop_button", u"rli_merc_button"};
    const int32_t type = Ui().m_iShowType;
    if (type < 0 || type > 2)
        return 0;
    DepressRadioButton(kButtons[type]);
    // Only the vassal view has groups to choose from at startup, so it begins with group 0.
    if (type == cResourceLevelInterface::SHOW_VASSALS)
        Ui().SetVassalGroup(0);
    return 0;
}

int32_t SF_RLIEnsurePLIButtonEnabledAtGameStart(GSInterpreter*)
{
    Ui().EnableRatingsButton();
    return 0;
}

int32_t SF_RLIEscButtonPressed(GSInterpreter*)
{
    const DlgMouseState* pMouse = g_pDlgSys ? g_pDlgSys->GetMouseState() : nullptr;
    // Escape does nothing while an item is being dragged, or unless the kingdom map exists and is
    // the current map. Without a dialog system there is no mouse state, which counts as no drag.
    if ((pMouse && pMouse->m_pDragItem) || !gGame.GetKingdomMap() || !gGame.IsKingdomMapCurrent())
        return 0;
    if (!IsOpen(u"DiskPanel"))
        OpenGameDialog(u"DiskPanel");
    // Called even when the panel was already open, and after the opening, so PauseForGameMenu runs
    // with the panel requested.
    Ui().PauseForGameMenu();
    return 0;
}

int32_t SF_PauseUnpauseGameOnOptionsDlg(GSInterpreter*)
{
    Ui().PauseForGameMenu();
    return 0;
}

int32_t SF_performresourceaction(GSInterpreter* p)
{
    int32_t index = 0;
    // The index is passed on unchecked; ExecuteButton receives whatever number the script pushed.
    if (p->PopInteger(index))
        Ui().ExecuteButton(index);
    return 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// the title bar

void cResourceLevelInterface::UpdatePlayerGoldAmount()
{
    DlgItem* pGold = TitleItem(u"player_gold");
    DlgItem* pGraphic = Item(u"bli_title_crown_graphic");
    // During a tactical battle the combat map's gold items are hidden by their full names, so this
    // does not depend on which map is current. Nothing is written to them.
    if (gGame.m_bTacticalBattleOpen)
    {
        Show(Item(u"bli_player_gold"), false);
        Show(pGraphic, false);
        return;
    }
    Show(pGold, true);
    Show(OnCombatMap() ? pGraphic : Item(u"rli_title_crown_graphic"), true);
    const cPlayer* pHouse = UserHouse();
    // A user without a house sees 0 instead of an old amount.
    SetText(pGold, Number(pHouse ? pHouse->GetTreasury() : 0));
}

void cResourceLevelInterface::UpdatePlayerFoodAmount()
{
    DlgItem* pFood = TitleItem(u"player_food");
    // Follows the gold display: hidden in a tactical battle, otherwise shown with the graphic of
    // the current map.
    if (gGame.m_bTacticalBattleOpen)
    {
        Show(Item(u"bli_player_food"), false);
        Show(Item(u"bil_title_food_graphic"), false);
        return;
    }
    Show(pFood, true);
    Show(Item(OnCombatMap() ? u"bil_title_food_graphic" : u"rli_title_food_graphic"), true);
    int32_t first = 0, second = 0, third = 0;
    if (const cPlayer* pHouse = UserHouse())
        pHouse->GetFoodValues(first, second, third);
    // Fills the two numbers of the phrase. If GetFoodValues gives 30, 100 and 20, storage mode
    // uses 30 and 100, and the other mode uses 20 and 100 - 30 = 70. Without a house all three
    // stay 0.
    SetKeywordValue(0, m_bShowFoodStorage ? first : third);
    SetKeywordValue(KEYWORD_DATA_MAX_AMOUNT, m_bShowFoodStorage ? second : second - first);
    char16_t text[kPhraseBufferChars] = {};
    // The keywords must be set before this call, because the phrase text is built from them.
    GetPhraseText(u"T_PHRASE_x_of_y", text, kPhraseBufferChars);
    SetText(pFood, text);
    SetHelpToken(pFood, m_bShowFoodStorage ? u"T_MOUSEHELP_Companies_Food" : u"T_MOUSEHELP_Storage_Consumed");
}

void cResourceLevelInterface::UpdateTitleLocale()
{
    if (OnCombatMap())
        return;
    const cServerResourceParcel* pParcel = nullptr;
    cKingdomMap* pMap = KingdomMapView();
    // A selected army comes first, and its region is that of the parcel under its current tile.
    // Next comes a selected vassal with the parcel assigned to him, and last a parcel selected
    // directly. A mercenary gives no parcel, so the title is left empty, as it is when nothing is
    // selected.
    if (const cServerResourceArmy* pArmy = GetSelectedArmy(); pArmy && pMap)
    {
        int32_t x = 0, y = 0;
        pArmy->GetTilePosition(x, y);
        pParcel = FindParcel(pMap->GetParcelAtTile(x, y));
    }
    else if (const cVassal* pVassal = GetSelectionVassal())
        pParcel = m_iSelectionKind == KIND_MERCENARY ? nullptr : VassalParcel(*pVassal);
    else
        pParcel = GetSelectedParcel();
    SetText(Item(u"rli_title_locale"), RegionName(pParcel));
}

int32_t cResourceLevelInterface::FindTimeLimitGoal()
{
    // Any value but -1 is the result of an earlier search, including -2 for no time goal, so the
    // goal lists are walked only once until the field is set back to -1.
    if (m_iTimeLimitGoal != -1)
        return m_iTimeLimitGoal;
    // Stored before the search, so that finding nothing is remembered as well.
    m_iTimeLimitGoal = kNoTimeLimitGoal;
    // Win goals first, then lose goals, counted on.
    const cScenarioGoalList& goals = GetScenarioGoalList();
    const int32_t wins = goals.GetGoalCount(true);
    // One index runs over both lists. With 3 win goals, index 2 is the last win goal and index 4
    // is lose goal 4 - 3 = 1. UpdateTimeRemaining splits the index the same way, so the two must
    // stay in step.
    for (int32_t i = 0; i < wins + goals.GetGoalCount(false); ++i)
        if (const cMissionGoal* g = i < wins ? goals.GetGoal(i, true) : goals.GetGoal(i - wins, false);
            g && g->GetTypeID() == cMissionGoal::TYPE_TIME)
            return m_iTimeLimitGoal = i;
    return m_iTimeLimitGoal;
}

void cResourceLevelInterface::UpdateTimeRemaining()
{
    DlgItem* pTime = TitleItem(u"time_remaining");
    DlgItem* pClock = TitleItem(u"clock_graphic");
    const int32_t index = FindTimeLimitGoal();
    const cScenarioGoalList& goals = GetScenarioGoalList();
    const int32_t wins = goals.GetGoalCount(true);
    // A negative index, meaning no time goal, gives a null goal, which hides the clock below.
    const cMissionGoal* pGoal = index < 0       ? nullptr
                                : index < wins ? goals.GetGoal(index, true)
                                               : goals.GetGoal(index - wins, false);
    const cPlayer* pHouse = pGoal && pGoal->m_iHouse >= 0 ? gGame.GetPlayer(pGoal->m_iHouse) : nullptr;
    // The clock also gives way to the two end-of-game dialogs. A goal with a negative house
    // applies without a house check; one tied to a house is shown only while that house is still
    // in the game.
    const bool bShown = pGoal && !IsOpen(u"EndGamePopUp") && !IsOpen(u"ScoringScreen_Dlg") &&
                        (pGoal->m_iHouse < 0 || (pHouse && pHouse->IsInGame()));
    Show(pTime, bShown);
    Show(pClock, bShown);
    if (!bShown)
        return;
    const double elapsed = double(gGame.m_Clock.m_iTickCount) * gGame.m_Clock.m_dSecondsPerTick;
    // The goal holds minutes and the clock counts ticks, so both are brought to seconds. A goal of
    // 10 with 537.8 seconds elapsed leaves 600 - 537 = 63, shown as "1:03". Past the limit it
    // stays at "0:00" and does not go negative.
    const int32_t left = std::max(0, pGoal->m_iNumber * 60 - int32_t(elapsed));
    std::u16string text = Number(left / 60) + u":";
    // Pads the seconds to two digits; without it 63 seconds would read "1:3".
    if (left % 60 < 10)
        text += u"0";
    SetText(pTime, text + Number(left % 60));
}

// Pairs each script name with its function, and the null pair marks the end, so new entries go
// before it. The names are what scripts call, and their mixed spelling has to be kept. Both
// setcautiousstance and hidechoosestance lead to the function that closes the orders panel without
// sending a stance request.
const GSOperatorEntry g_ResourceInterfaceFunctions[] = {
    {"updatemultipanels", SF_updatemultipanels},
    {"refreshmultipanels", SF_refreshmultipanels},
    {"scrollpanelsleft", SF_scrollpanelsleft},
    {"scrollpanelsright", SF_scrollpanelsright},
    {"resetfirstpanelshown", SF_resetfirstpanelshown},
    {"getcurrentshowtype", SF_getcurrentshowtype},
    {"setcurrentshowtype", SF_setcurrentshowtype},
    {"showarmies", SF_showarmies},
    {"do_rli_sort", SF_do_rli_sort},
    {"selectmultibutton", SF_selectmultibutton},
    {"doubleclickmultibutton", SF_doubleclickmultibutton},
    {"rightmultibutton", SF_rightmultibutton},
    {"dragvassaltoparcel", SF_dragvassaltoparcel},
    {"AssignVassalToParcel", SF_AssignVassalToParcel},
    {"RemoveVassalToParcel", SF_RemoveVassalToParcel},
    {"CloseAllSelectedDialogs", SF_CloseAllSelectedDialogs},
    {"centeronobject", SF_centeronobject},
    {"FindNextEmptyParcel", SF_FindNextEmptyParcel},
    {"openchoosestance", SF_openchoosestance},
    {"setdefensivestance", SF_setdefensivestance},
    {"setaggressivestance", SF_setaggressivestance},
    {"setcautiousstance", SF_hidechoosestance},
    {"hidechoosestance", SF_hidechoosestance},
    {"togglefooddisplaymode", SF_togglefooddisplaymode},
    {"updateplayergoldamount", SF_updateplayergoldamount},
    {"updateplayerfoodamount", SF_updateplayerfoodamount},
    {"update_title_locale", SF_update_title_locale},
    {"update_time_remaining", SF_update_time_remaining},
    {"update_vassal_banner", SF_update_vassal_banner},
    {"drawcastleportrait", SF_drawcastleportrait},
    {"DepressRLIShowTypeButtonOnStartup", SF_DepressRLIShowTypeButtonOnStartup},
    {"RLIEnsurePLIButtonEnabledAtGameStart", SF_RLIEnsurePLIButtonEnabledAtGameStart},
    {"RLIEscButtonPressed", SF_RLIEscButtonPressed},
    {"PauseUnpauseGameOnOptionsDlg", SF_PauseUnpauseGameOnOptionsDlg},
    {"performresourceaction", SF_performresourceaction},
    {nullptr, nullptr},
};
