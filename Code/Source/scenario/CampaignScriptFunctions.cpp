// The script operators of the campaigns and of the campaign and battle lists
// of the single-player and multiplayer setup screens. None takes operands.
// A campaign row's data is the campaign's index in the campaign list; a
// scenario row's data is the scenario table's row handle of the scenario
// (-1 for a locked row), which the scenario preview reads too.
#include <algorithm>
#include <string>
#include <vector>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "scenario/cCampaignSystem.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/PlayerSetup.h"
#include "shell/ScenarioList.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
const char16_t* const kGoButton = u"Player_setup_go";
const char16_t* const kCampaignMain = u"Player_Setup_CampaignMainListbox";
const char16_t* const kCampaignSub = u"Player_Setup_CampaignSubListbox";
const char16_t* const kBattleMain = u"Player_Setup_BattleMainListbox";
const char16_t* const kBattlePanel = u"Player_setup_BattlePanel";
const char16_t* const kSavePanel = u"Player_setup_SaveGamePanel";
const char16_t* const kCampaignPanel = u"Player_setup_CampaignPanel";
const char16_t* const kSaveList = u"Player_setup_SaveGameListbox";
const char16_t* const kScenarioText = u"Player_Setup_Scenario_Text";
const char16_t* const kVictoryConditions = u"Player_Setup_Victory_Conditions";
const char16_t* const kMpCreate = u"Multiplayer_Setup_Game_Create";
const char16_t* const kMpCampaignMain = u"MultiPlayer_Setup_CampaignMainListbox";
const char16_t* const kMpCampaignSub = u"MultiPlayer_Setup_CampaignSubListbox";
const char16_t* const kMpBattleMain = u"MultiPlayer_Setup_BattleMainListbox";
const char16_t* const kMpCampaignPanel = u"Multiplayer_setup_game_CampaignPanel";
const char16_t* const kMpBattlePanel = u"Multiplayer_setup_game_BattlePanel";
const char16_t* const kLockedToken = u"T_Locked";

void MarkSetupChanged()
{
    GetPlayerSetup().m_bChanged = 1;
}

// A button is enabled in its normal state and disabled in state 3; another
// item through its flag 0x100000.
void EnableItem(const char16_t* pName, bool bEnable)
{
    DlgItem* pItem = FindFrontEndItem(pName);
    if (!pItem)
        return;
    if (auto* pButton = dynamic_cast<DlgButton*>(pItem))
        pButton->SetState(bEnable ? DLG_BTN_STATE_NORMAL : DLG_BTN_STATE_DISABLED, false);
    else
        pItem->SetFlag(DLG_FLAG_UNSELECTABLE, !bEnable);
}

void ClosePanel(const char16_t* pName)
{
    if (IsDialogOpen(pName))
        CloseGameDialog(pName);
}

void OpenPanel(const char16_t* pName)
{
    if (!IsDialogOpen(pName))
        OpenGameDialog(pName);
}

std::u16string TokenText(const std::u16string& key)
{
    const char16_t* pText = DlgSys::GetTokenText(key.c_str());
    return pText ? std::u16string(pText) : key;
}

std::u16string CampaignName(const cCampaignRecord& campaign)
{
    return TokenText(WFormat(u"T_Campaign_%s_Name", campaign.m_Identifier.c_str()));
}

const cCampaignRecord* CampaignOfRow(const FrontEndList& list, int32_t iRow)
{
    const auto& campaigns = GetCampaignSystem().GetCampaigns();
    const int32_t i = iRow >= 0 ? list.Data(iRow) : -1;
    return i >= 0 && size_t(i) < campaigns.size() ? campaigns[size_t(i)].get() : nullptr;
}

// The scenario's name text, else (bNameFallback) its name.
std::u16string ScenarioRowText(const std::u16string& name, bool bNameFallback)
{
    if (const char16_t* pText = GetScenarioTextDB().GetText(name.c_str(), eScenarioText_KeyName, false))
        return pText;
    return bNameFallback ? name : std::u16string();
}

void FillCampaignList(const char16_t* pListName, bool bMultiplayer)
{
    FrontEndList list(pListName);
    if (!list.Exists())
        return;
    list.Clear();
    const auto& campaigns = GetCampaignSystem().GetCampaigns();
    for (size_t i = 0; i < campaigns.size(); ++i)
        if ((campaigns[i]->m_bMultiplayer != 0) == bMultiplayer)
            list.Add(CampaignName(*campaigns[i]).c_str(), int32_t(i));
}

// The operators that act on the row selected in a list: the action gets the
// list and the row; without a selected row nothing happens.
template <class Action>
int32_t WithSelectedRow(const char16_t* pListName, Action&& action)
{
    FrontEndList list(pListName);
    if (const int32_t row = list.Selected(); row >= 0)
        action(list, row);
    return 0;
}

// ----- the current campaign --------------------------------------------------------

int32_t SF_get_current_campaign(GSInterpreter* p)
{
    p->PushString(GetCampaignSystem().GetCurrentCampaign());
    return 0;
}

int32_t SF_get_current_scenario(GSInterpreter* p)
{
    p->PushString(GetCampaignSystem().GetCurrentScenario());
    return 0;
}

int32_t SF_last_scenario_in_campaign(GSInterpreter* p)
{
    p->PushBool(GetCampaignSystem().IsLastScenario());
    return 0;
}

int32_t SF_set_current_campaign(GSInterpreter*)
{
    return WithSelectedRow(kCampaignMain, [](FrontEndList& main, int32_t row) {
        FrontEndList sub(kCampaignSub);
        if (sub.Selected() < 0)
            EnableItem(kGoButton, false);
        const cCampaignRecord* pCampaign = CampaignOfRow(main, row);
        GetCampaignSystem().SetCurrentCampaign(pCampaign ? pCampaign->m_Identifier.c_str() : nullptr);
        if (cNobleInfo* pProfile = gNobleList.GetCurrentNobleInfo())
        {
            pProfile->m_iCampaignRow = row;
            if (IsValidNobleName(pProfile->m_Name.c_str()))
                pProfile->Save(pProfile->ProfilePath().c_str());
        }
        sub.ScrollToTop();
        ClosePanel(kVictoryConditions);
        if (DlgItem* pText = FindFrontEndItem(kScenarioText); pText && pCampaign)
        {
            pText->SetVisible(true);
            pText->SetTextLine(0);
            pText->SetText(TokenText(WFormat(u"T_%s_Description", pCampaign->m_Identifier.c_str())).c_str(), false,
                           true);
        }
        MarkSetupChanged();
    });
}

int32_t SF_set_current_scenario(GSInterpreter*)
{
    return WithSelectedRow(kCampaignSub, [](FrontEndList& sub, int32_t row) {
        GetCampaignSystem().SetCurrentScenario(GetScenarioNameTable().NameOfRow(sub.Data(row)));
        const char16_t* pLocked = DlgSys::GetTokenText(kLockedToken);
        const char16_t* pRowText = sub.Text(row);
        EnableItem(kGoButton, !(pLocked && pRowText && WStrCmp(pRowText, pLocked) == 0));
        MarkSetupChanged();
    });
}

// ----- the single-player setup lists -------------------------------------------------

int32_t SF_PlayerSetupPopulateCampaignMainListbox(GSInterpreter*)
{
    EnableItem(kGoButton, false);
    for (const char16_t* pPanel : {kBattlePanel, kSavePanel, kCampaignPanel})
        ClosePanel(pPanel);
    OpenPanel(kCampaignPanel);
    FillCampaignList(kCampaignMain, false);
    const cNobleInfo* pProfile = gNobleList.GetCurrentNobleInfo();
    FrontEndList(kCampaignMain).Select(pProfile ? pProfile->m_iCampaignRow : 0);
    return 0;
}

int32_t SF_PlayerSetupPopulateCampaignSubListbox(GSInterpreter*)
{
    FrontEndList sub(kCampaignSub);
    if (!sub.Exists())
        return 0;
    sub.Clear();
    FrontEndList main(kCampaignMain);
    const cCampaignRecord* pCampaign = CampaignOfRow(main, main.Selected());
    if (!pCampaign)
        return 0;
    const cCampaignSystem& campaigns = GetCampaignSystem();
    std::vector<std::u16string> names;
    campaigns.GetUnlockedBattles(pCampaign->m_Identifier.c_str(), names);
    for (const std::u16string& name : names)
        sub.Add(ScenarioRowText(name, false).c_str(), GetScenarioNameTable().RowOf(name.c_str()));
    campaigns.GetLockedBattles(pCampaign->m_Identifier.c_str(), names);
    const std::u16string locked = TokenText(kLockedToken);
    for (size_t i = 0; i < names.size(); ++i)
        sub.Add(locked.c_str(), -1);
    return 0;
}

// A scenario that some campaign keeps locked and none lists unlocked.
bool IsKeptLocked(const std::u16string& name)
{
    const cCampaignSystem& system = GetCampaignSystem();
    bool bLocked = false;
    std::vector<std::u16string> names;
    for (const auto& pCampaign : system.GetCampaigns())
    {
        system.GetUnlockedBattles(pCampaign->m_Identifier.c_str(), names);
        for (const std::u16string& n : names)
            if (WStrICmp(n, name) == 0)
                return false;
        system.GetLockedBattles(pCampaign->m_Identifier.c_str(), names);
        for (const std::u16string& n : names)
            bLocked = bLocked || WStrICmp(n, name) == 0;
    }
    return bLocked;
}

int32_t SF_PlayerSetupPopulateBattleMainListbox(GSInterpreter*)
{
    if (IsDialogOpen(kBattlePanel))
        return 0;
    ClosePanel(kCampaignPanel);
    ClosePanel(kSavePanel);
    OpenPanel(kBattlePanel);
    EnableItem(kGoButton, false);
    FrontEndList list(kBattleMain);
    if (list.Exists())
    {
        list.Clear();
        cScenarioNameTable& table = GetScenarioNameTable();
        // A scenario registered under its name and its file name is one row.
        std::vector<std::u16string> files;
        for (const ScenarioNameEntry* pEntry : table.Entries())
        {
            // The campaigns name a scenario by its file name without ".txt".
            std::u16string name = pEntry->m_FileName;
            if (name.size() > 4 && WStrICmp(std::u16string_view(name).substr(name.size() - 4), u".txt") == 0)
                name.resize(name.size() - 4);
            if (pEntry->m_iKind != eScenarioType_Battle || pEntry->m_bTutorial || IsKeptLocked(name))
                continue;
            if (std::any_of(files.begin(), files.end(),
                            [&](const std::u16string& f) { return WStrICmp(f, pEntry->m_FileName) == 0; }))
                continue;
            files.push_back(pEntry->m_FileName);
            list.Add(ScenarioRowText(name, true).c_str(), table.RowOf(pEntry->m_Name.c_str()));
        }
        list.Select(0);
    }
    MarkSetupChanged();
    return 0;
}

int32_t SF_ShowGoButtonFromBattleCampaign(GSInterpreter*)
{
    MarkSetupChanged();
    EnableItem(kGoButton, true);
    return 0;
}

int32_t SF_HideGoButtonFromSavePanel(GSInterpreter*)
{
    EnableItem(kGoButton, false);
    FrontEndList(kSaveList).Select(0);
    return 0;
}

int32_t SF_ShowGoButtonFromSavePanel(GSInterpreter*)
{
    FrontEndList list(kSaveList);
    const bool bEnable = list.Selected() >= 0 && list.Count() > 0;
    EnableItem(u"Player_setup_SaveGameLoadButton", bEnable);
    EnableItem(u"Player_setup_SaveGameDeleteButton", bEnable);
    return 0;
}

int32_t SF_CleanUpDescriptionsAndVictoryOnSaveTabHit(GSInterpreter*)
{
    FrontEndList(kSaveList).Clear();
    if (DlgItem* pText = FindFrontEndItem(kScenarioText))
        pText->SetText(u"", false, true);
    ClosePanel(kVictoryConditions);
    return 0;
}

// ----- the multiplayer setup lists -----------------------------------------------------
// The multiplayer setup itself (told what is being chosen, given the chosen
// scenario and its number of players) is not part of the program yet.

int32_t SF_MultiPlayerSetupPopulateCampaignMainListbox(GSInterpreter*)
{
    ClosePanel(kMpBattlePanel);
    OpenPanel(kMpCampaignPanel);
    EnableItem(kMpCreate, false);
    FillCampaignList(kMpCampaignMain, true);
    FrontEndList(kMpCampaignMain).Select(0);
    MarkSetupChanged();
    return 0;
}

int32_t SF_MultiPlayerSetupPopulateCampaignSubListbox(GSInterpreter*)
{
    FrontEndList sub(kMpCampaignSub);
    if (sub.Exists())
    {
        sub.Clear();
        FrontEndList main(kMpCampaignMain);
        if (const cCampaignRecord* pCampaign = CampaignOfRow(main, main.Selected()))
        {
            const cCampaignSystem& campaigns = GetCampaignSystem();
            cScenarioNameTable& table = GetScenarioNameTable();
            std::vector<std::u16string> unlocked, locked;
            campaigns.GetUnlockedBattles(pCampaign->m_Identifier.c_str(), unlocked);
            campaigns.GetLockedBattles(pCampaign->m_Identifier.c_str(), locked);
            for (const auto* pNames : {&unlocked, &locked})
                for (const std::u16string& name : *pNames)
                {
                    const int32_t humans = table.Find(name.c_str());
                    if (humans <= 1)
                        continue;
                    const int32_t row = sub.Add(ScenarioRowText(name, false).c_str(), table.RowOf(name.c_str()));
                    if (row >= 0)
                        sub.SetColumnText(row, 1, WFormat(u"%d", humans).c_str());
                }
        }
        sub.Select(-1);
    }
    EnableItem(kMpCreate, false);
    MarkSetupChanged();
    return 0;
}

int32_t SF_OnSelectMultiplayerCampaignScenario(GSInterpreter*)
{
    return WithSelectedRow(kMpCampaignSub, [](FrontEndList&, int32_t) {
        EnableItem(kMpCreate, true);
        MarkSetupChanged();
    });
}

int32_t SF_MultiPlayerSetupPopulateBattleMainListbox(GSInterpreter*)
{
    ClosePanel(kMpCampaignPanel);
    OpenPanel(kMpBattlePanel);
    EnableItem(kMpCreate, false);
    FrontEndList list(kMpBattleMain);
    list.Clear();
    list.Select(0);
    MarkSetupChanged();
    return 0;
}

int32_t SF_SetFocusToBattleListbox(GSInterpreter*)
{
    FrontEndList(kMpBattleMain).Select(0);
    return 0;
}

int32_t SF_OnSelectMultiplayerBattleScenario(GSInterpreter*)
{
    return WithSelectedRow(kMpBattleMain, [](FrontEndList& list, int32_t row) {
        EnableItem(kMpCreate, true);
        cGame& game = gGame;
        if (game.m_uFlags & GAME_FLAG_LOAD_SCENARIO_INFO_ONLY)
        {
            if (const char16_t* pFile = GetScenarioNameTable().FileNameOfRow(list.Data(row)))
            {
                // The game's clearing of the scenario state before the load
                // comes with the scenario start.
                cMapEditor::ScenarioHeader header;
                GetMapEditor().LoadScenario(pFile, header);
                game.RefreshKingdomMapAfterLoad();
            }
            game.m_uFlags &= ~uint32_t(GAME_FLAG_LOAD_SCENARIO_INFO_ONLY);
        }
        MarkSetupChanged();
    });
}

int32_t SF_SetMultiPlayerScreenConquestButtonDepressed(GSInterpreter*)
{
    if (auto* pButton = dynamic_cast<DlgButton*>(FindFrontEndItem(u"Multiplayer_Setup_Game_Conquest")))
        if (pButton->GetState() != DLG_BTN_STATE_DISABLED)
            pButton->DepressAsRadioButton();
    MarkSetupChanged();
    return 0;
}
}  // namespace

const GSOperatorEntry g_CampaignFunctions[] = {
    {"get_current_campaign", SF_get_current_campaign},
    {"get_current_scenario", SF_get_current_scenario},
    {"last_scenario_in_campaign", SF_last_scenario_in_campaign},
    {"set_current_campaign", SF_set_current_campaign},
    {"set_current_scenario", SF_set_current_scenario},
    {"PlayerSetupPopulateCampaignMainListbox", SF_PlayerSetupPopulateCampaignMainListbox},
    {"PlayerSetupPopulateCampaignSubListbox", SF_PlayerSetupPopulateCampaignSubListbox},
    {"PlayerSetupPopulateBattleMainListbox", SF_PlayerSetupPopulateBattleMainListbox},
    {"ShowGoButtonFromBattleCampaign", SF_ShowGoButtonFromBattleCampaign},
    {"HideGoButtonFromSavePanel", SF_HideGoButtonFromSavePanel},
    {"ShowGoButtonFromSavePanel", SF_ShowGoButtonFromSavePanel},
    {"CleanUpDescriptionsAndVictoryOnSaveTabHit", SF_CleanUpDescriptionsAndVictoryOnSaveTabHit},
    {"MultiPlayerSetupPopulateCampaignMainListbox", SF_MultiPlayerSetupPopulateCampaignMainListbox},
    {"MultiPlayerSetupPopulateCampaignSubListbox", SF_MultiPlayerSetupPopulateCampaignSubListbox},
    {"OnSelectMultiplayerCampaignScenario", SF_OnSelectMultiplayerCampaignScenario},
    {"MultiPlayerSetupPopulateBattleMainListbox", SF_MultiPlayerSetupPopulateBattleMainListbox},
    {"SetFocusToBattleListbox", SF_SetFocusToBattleListbox},
    {"OnSelectMultiplayerBattleScenario", SF_OnSelectMultiplayerBattleScenario},
    {"SetMultiPlayerScreenConquestButtonDepressed", SF_SetMultiPlayerScreenConquestButtonDepressed},
    {nullptr, nullptr},
};
