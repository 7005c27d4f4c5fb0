// The script functions of the battle screen: the company strip and its sort
// and scroll buttons, the strip buttons' clicks, the action buttons, the
// withdraw and surrender questions and the disk options' buttons.
#include "interface/cBattleLevelInterfaceScriptFunctions.h"

#include <algorithm>
#include <string>

#include "battle/cServerBattle.h"
#include "client/cClientBattle.h"
#include "core/NameHash.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgItem.h"
#include "editors/cMapEditor.h"
#include "interface/RLIDialogItems.h"
#include "interface/cBattleLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "scenario/cScenarioInfo.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
cBattleLevelInterface& Bli() { return *gGame.m_User.m_pBattleInterface; }

// The company ID the strip stored in the button whose event is dispatched.
int32_t EventCompanyID() { return g_pDlgEventItem ? g_pDlgEventItem->GetUserValue() : -1; }

int32_t SF_updateselectionbanners(GSInterpreter* p)
{
    int32_t order = 0;
    if (p->PopInteger(order))
        Bli().SortAndRefresh(order);
    return 0;
}

int32_t SF_refreshselectionbanners(GSInterpreter*)
{
    Bli().UpdateCompanyPanels(Bli().m_iSortOrder, gBLIShowSiege);
    return 0;
}

int32_t SF_showsiegeunits(GSInterpreter*)
{
    gBLIShowSiege = 1;
    Bli().m_iScrollOffset = 0;
    return 0;
}

int32_t SF_showmeleeunits(GSInterpreter*)
{
    gBLIShowSiege = 0;
    Bli().m_iScrollOffset = 0;
    return 0;
}

int32_t SF_scrollcompaniesleft(GSInterpreter*)
{
    Bli().Scroll(true);
    return 0;
}

int32_t SF_scrollcompaniesright(GSInterpreter*)
{
    Bli().Scroll(false);
    return 0;
}

int32_t SF_select_group(GSInterpreter*)
{
    const int32_t id = EventCompanyID();
    if (g_pClientBattle)
    {
        Bli().m_iLastGroup = -1;
        Bli().ClickCompany(g_pClientBattle->FindCompany(id));
    }
    PlayUnitVoice(-1, id, 0, 3);
    return 0;
}

int32_t SF_goto_group(GSInterpreter*)
{
    const int32_t id = EventCompanyID();
    PlayUnitVoice(-1, id, 0, 3);
    Bli().m_iLastGroup = -1;
    if (const cClientCompany* c = g_pClientBattle ? g_pClientBattle->FindCompany(id) : nullptr)
        cBattleLevelInterface::CenterOnCompany(*c);
    return 0;
}

int32_t SF_performcombataction(GSInterpreter* p)
{
    int32_t index = 0;
    if (p->PopInteger(index))
        Bli().PressActionButton(index);
    return 0;
}

// The request to leave the current battle: surrender true gives up the
// battle (its control event 1), false withdraws (event 0).
int32_t WithdrawOrSurrender(GSInterpreter* p, bool bSurrender)
{
    int32_t player = 0;
    if (!p->PopInteger(player))
        return 0;
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (g_pClientBattle && pMessages)
        pMessages->RequestWithdrawOrSurrender(g_pClientBattle->m_iBattleID, player, bSurrender);
    return 0;
}

int32_t SF_withdraw_army(GSInterpreter* p) { return WithdrawOrSurrender(p, false); }
int32_t SF_surrender_army(GSInterpreter* p) { return WithdrawOrSurrender(p, true); }

int32_t PushSurrenderTest(GSInterpreter* p, bool bSurrender)
{
    int32_t player = 0;
    if (!p->PopInteger(player))
        return 0;
    p->PushInteger(CanLeaveBattle(player, bSurrender) ? -1 : 0);
    return 0;
}

int32_t SF_canplayersurrender(GSInterpreter* p) { return PushSurrenderTest(p, true); }
int32_t SF_canplayerwithdraw(GSInterpreter* p) { return PushSurrenderTest(p, false); }

// The current map file is the first lesson's field (its name without the
// folder, compared without case). A started scenario's kingdom map is the
// one its scenario names: the game object's name is that of the last map
// file loaded, which after the start is the preloaded combat map.
bool IsFieldLessonMap()
{
    std::u16string name(gScenarioMapName[0] ? gScenarioMapName : gGame.m_ScenarioName);
    const size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string::npos)
        name.erase(0, slash + 1);
    return NameEqualsNoCase(name.c_str(), u"FieldLesson.qxm");
}

int32_t SF_ShowHideLoadSaveButtonOnDiskOptionsDlg(GSInterpreter*)
{
    const bool bRefused =
        GetMapEditor().m_iScenarioType == eScenarioType_Battle || gGame.IsMultiplayer() || IsFieldLessonMap();
    // A refused button takes no click (unselectable), not only its disabled look.
    auto enable = [](const char16_t* pName, bool bEnable) {
        if (auto* pButton = dynamic_cast<DlgButton*>(rli::Item(pName)))
            bEnable ? pButton->SetSelectable() : pButton->SetUnselectable();
    };
    enable(u"DiskPanel_SaveLoad", !bRefused);
    for (const char16_t* pName : {u"DiskPanel_Cancel", u"DiskPanel_ExitMenu", u"DiskPanel_ExitGame", u"DiskPanel_Options"})
        enable(pName, true);
    return 0;
}

// The questions' buttons send the request for the local player.
int32_t SF_bli_userplayer(GSInterpreter* p)
{
    p->PushInteger(gGame.m_User.m_iPlayerID);
    return 0;
}

int32_t SF_goto_selected_company(GSInterpreter*)
{
    Bli().GotoSelectedCompany();
    return 0;
}
}  // namespace

bool CanLeaveBattle(int32_t iPlayer, bool bSurrender)
{
    if (!rli::IsOpen(u"Battle_Interface_dlg1"))
    {
        rli::CloseIfOpen(u"Gen2Buttons_dlg");
        return false;
    }
    if (!g_DialogCallQueue.CanQueueQuestion(CB_OPEN_WITHDRAW_SURRENDER) || !g_pResourceBattleSystem ||
        !g_pResourceBattleSystem->m_pCurrentCombat)
        return false;
    const cServerResourceBattleData& combat = g_pResourceBattleSystem->m_pCurrentCombat->GetBattleData();
    if (const cServerBattle* pBattle = combat.GetTacticalBattle())
        if (pBattle->m_iWinner != -1)
            return false;
    const bool bTakesPart = combat.IsPlayerInBattle(iPlayer);
    return bSurrender ? bTakesPart : !bTakesPart;
}

const GSOperatorEntry g_BattleInterfaceFunctions[] = {
    {"updateselectionbanners", SF_updateselectionbanners},
    {"refreshselectionbanners", SF_refreshselectionbanners},
    {"showsiegeunits", SF_showsiegeunits},
    {"showmeleeunits", SF_showmeleeunits},
    {"scrollcompaniesleft", SF_scrollcompaniesleft},
    {"scrollcompaniesright", SF_scrollcompaniesright},
    {"select_group", SF_select_group},
    {"goto_group", SF_goto_group},
    {"performcombataction", SF_performcombataction},
    {"withdraw_army", SF_withdraw_army},
    {"surrender_army", SF_surrender_army},
    {"canplayersurrender", SF_canplayersurrender},
    {"canplayerwithdraw", SF_canplayerwithdraw},
    {"ShowHideLoadSaveButtonOnDiskOptionsDlg", SF_ShowHideLoadSaveButtonOnDiskOptionsDlg},
    {"goto_selected_company", SF_goto_selected_company},
    {"bli_userplayer", SF_bli_userplayer},
    {nullptr, nullptr},
};
