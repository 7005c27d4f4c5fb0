#include "shell/cMissionGoalUI.h"

#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "interface/PhraseKeywords.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kKeyGoalIndex = 14;
constexpr int32_t kKeyHouse = 2;
constexpr int32_t kPhraseChars = 260;
constexpr uint32_t kAmount = 4, kOne = 8, kAll4 = 15;
}

// A page of one goal kind: its name, the kind it makes and the sub-kinds it
// offers (bit k for sub-kind k).
class cGoalPageUI : public cMissionGoalUI
{
public:
    cGoalPageUI(const char16_t* pName, int32_t type, uint32_t offers) : m_pName(pName), m_iType(type), m_uOffers(offers)
    {
    }
    const char16_t* GetDisplayName() const override { return m_pName; }
    std::unique_ptr<cMissionGoal> CreateGoal(int32_t subKind, const char16_t* pExtra, int32_t number) const override
    {
        std::unique_ptr<cMissionGoal> goal(CreateMissionGoal(m_iType, g_uEditingWinConditions != 0));
        if (!goal || m_iType == cMissionGoal::TYPE_IESCRIPT)
            return goal;
        goal->m_iSubType = subKind;
        goal->SetText(pExtra);
        if (m_iType != cMissionGoal::TYPE_BUILD_CASTLE && m_iType != cMissionGoal::TYPE_CONTROL_CASTLE)
            goal->m_iNumber = number;
        return goal;
    }
    bool OffersAny() const override { return (m_uOffers & 1) != 0; }
    bool OffersAll() const override { return (m_uOffers & 2) != 0; }
    bool OffersAmount() const override { return (m_uOffers & 4) != 0; }
    bool OffersOne() const override { return (m_uOffers & 8) != 0; }
    int32_t GetType() const { return m_iType; }

private:
    const char16_t* m_pName;
    int32_t m_iType;
    uint32_t m_uOffers;
};

class cTreasuryGoalUI final : public cGoalPageUI
{
public:
    cTreasuryGoalUI() : cGoalPageUI(u"Treasury Goal", cMissionGoal::TYPE_TREASURY, kAmount) {}
};
class cKingdomGoalUI final : public cGoalPageUI
{
public:
    cKingdomGoalUI() : cGoalPageUI(u"Kingdom Goal", cMissionGoal::TYPE_KINGDOM, kAll4) {}
};
class cRegionGoalUI final : public cGoalPageUI
{
public:
    cRegionGoalUI() : cGoalPageUI(u"Region Goal", cMissionGoal::TYPE_REGION, kAll4) {}
};
class cFiefGoalUI final : public cGoalPageUI
{
public:
    cFiefGoalUI() : cGoalPageUI(u"Fief Goal", cMissionGoal::TYPE_FIEF, kAmount) {}
};
class cBuildCastleGoalUI final : public cGoalPageUI
{
public:
    cBuildCastleGoalUI() : cGoalPageUI(u"Build Castle Goal", cMissionGoal::TYPE_BUILD_CASTLE, kAmount | kOne) {}
};
class cControlCastleGoalUI final : public cGoalPageUI
{
public:
    cControlCastleGoalUI() : cGoalPageUI(u"Control Castle Goal", cMissionGoal::TYPE_CONTROL_CASTLE, kOne) {}
};
class cTimeGoalUI final : public cGoalPageUI
{
public:
    cTimeGoalUI() : cGoalPageUI(u"Time Goal", cMissionGoal::TYPE_TIME, kAmount) {}
};
class cHouseGoalUI final : public cGoalPageUI
{
public:
    cHouseGoalUI() : cGoalPageUI(u"House Goal", cMissionGoal::TYPE_HOUSE, kAll4) {}
};
class cChivalryGoalUI final : public cGoalPageUI
{
public:
    cChivalryGoalUI() : cGoalPageUI(u"Chivalry Goal", cMissionGoal::TYPE_CHIVALRY, kAmount) {}
};
class cChristianityGoalUI final : public cGoalPageUI
{
public:
    cChristianityGoalUI() : cGoalPageUI(u"Christianity Goal", cMissionGoal::TYPE_CHRISTIANITY, kAmount) {}
};
class cHonorGoalUI final : public cGoalPageUI
{
public:
    cHonorGoalUI() : cGoalPageUI(u"Honor Goal", cMissionGoal::TYPE_HONOR, kAmount) {}
};
class cIEScriptGoalUI final : public cGoalPageUI
{
public:
    cIEScriptGoalUI() : cGoalPageUI(u"IEScript Goal", cMissionGoal::TYPE_IESCRIPT, 0) {}
};
class cKillVassalGoalUI final : public cGoalPageUI
{
public:
    cKillVassalGoalUI() : cGoalPageUI(u"Kill Vassal Goal", cMissionGoal::TYPE_KILL_VASSAL, kAmount) {}
};
class cPossessVassalGoalUI final : public cGoalPageUI
{
public:
    cPossessVassalGoalUI() : cGoalPageUI(u"Possess Vassal Goal", cMissionGoal::TYPE_POSSESS_VASSAL, kAmount) {}
};

namespace
{
const cTreasuryGoalUI s_TreasuryPage;
const cKingdomGoalUI s_KingdomPage;
const cRegionGoalUI s_RegionPage;
const cFiefGoalUI s_FiefPage;
const cBuildCastleGoalUI s_BuildCastlePage;
const cControlCastleGoalUI s_ControlCastlePage;
const cTimeGoalUI s_TimePage;
const cHouseGoalUI s_HousePage;
const cChivalryGoalUI s_ChivalryPage;
const cChristianityGoalUI s_ChristianityPage;
const cHonorGoalUI s_HonorPage;
const cIEScriptGoalUI s_IEScriptPage;
const cKillVassalGoalUI s_KillVassalPage;
const cPossessVassalGoalUI s_PossessVassalPage;

// Both tables list the same pages.
const cMissionGoalUI* const s_Pages[cMissionGoalUI::kPageCount] = {
    &s_TreasuryPage,  &s_KingdomPage,     &s_RegionPage,       &s_FiefPage,      &s_BuildCastlePage,
    &s_ControlCastlePage, &s_TimePage,    &s_HousePage,        &s_ChivalryPage,  &s_ChristianityPage,
    &s_HonorPage,     &s_IEScriptPage,    &s_KillVassalPage,   &s_PossessVassalPage,
};

bool EditingWin() { return g_uEditingWinConditions != 0; }

DlgItem* Item(const char16_t* pFormat, int32_t n)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(WFormat(pFormat, n).c_str(), false) : nullptr;
}

void Hide(const char16_t* pFormat, int32_t n)
{
    if (DlgItem* p = Item(pFormat, n))
        p->SetVisible(false);
}

void ShowText(const char16_t* pFormat, int32_t n, const std::u16string& text)
{
    if (DlgItem* p = Item(pFormat, n))
    {
        p->SetText(text.c_str(), false, true);
        p->SetVisible(true);
    }
}

void Enable(const char16_t* pName, bool bOn)
{
    if (DlgItem* p = g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr)
        p->SetActive(bOn);
}

std::u16string Expand(const char16_t* pKey)
{
    char16_t buffer[kPhraseChars] = {};
    GetPhraseTextOrKey(pKey, buffer, kPhraseChars);
    return buffer;
}

// The win goals of the list with the region rows after an X-of-Y goal.
void AddGoalItem(cDynArray<int32_t>& items, int32_t index, const cMissionGoal& goal)
{
    items.Add(index);
    if (auto* xy = dynamic_cast<const cControlXOfYRegionsGoal*>(&goal))
        for (int32_t region : xy->m_Regions)
            items.Add(RegionRowItem(index, region));
}

void SetGoalKeywords(int32_t index, const cMissionGoal& goal)
{
    SetKeywordValue(kKeyGoalIndex, index);
    SetKeywordValue(kKeyHouse, goal.m_iHouse);
}

std::u16string BriefingOrPageName(const cMissionGoal& goal)
{
    if (const char16_t* key = goal.GetBriefingPhrase())
        return Expand(key);
    const char16_t* name = GetGoalPageName(goal.GetTypeID());
    return name ? name : u"";
}

std::u16string RegionName(int32_t id)
{
    const cRegion* region = gGame.GetRegion(id);
    return region ? region->GetName() : u"";
}

std::u16string HouseName(int32_t id)
{
    const char16_t* name = cPlayer::GetDisplayName(gGame.GetPlayer(id));
    return name ? name : u"";
}

cPlayerSetupVictoryConditionsGoalList s_SetupList;
cVictoryConditionsGoalList s_InGameList;
}

const cMissionGoalUI::sSubKindRow cMissionGoalUI::kSubKindRows[4] = {
    {u"Any", false, false},
    {u"All", false, false},
    {u"Specific Amount", false, true},
    {u"One", true, false},
};

bool cMissionGoalUI::Offers(int32_t subKind) const
{
    switch (subKind)
    {
    case 0: return OffersAny();
    case 1: return OffersAll();
    case 2: return OffersAmount();
    case 3: return OffersOne();
    default: return false;
    }
}

const cMissionGoalUI* const* GetWinGoalPages() { return s_Pages; }
const cMissionGoalUI* const* GetLoseGoalPages() { return s_Pages; }
const cMissionGoalUI* const* GetCurrentGoalPages() { return EditingWin() ? GetWinGoalPages() : GetLoseGoalPages(); }

const char16_t* GetGoalPageName(int32_t typeID)
{
    for (const cMissionGoalUI* page : s_Pages)
        if (page && static_cast<const cGoalPageUI*>(page)->GetType() == typeID)
            return page->GetDisplayName();
    return nullptr;
}

bool ToggleEditingWinConditions()
{
    g_uEditingWinConditions = EditingWin() ? 0 : 1;
    return EditingWin();
}

void EditLoseConditions() { g_uEditingWinConditions = 0; }

bool CreateScenarioGoal(int32_t pageIndex, int32_t subKind, const char16_t* pExtra, int32_t number, int32_t house)
{
    if (pageIndex < 0 || pageIndex >= cMissionGoalUI::kPageCount)
        return false;
    const cMissionGoalUI* page = GetCurrentGoalPages()[pageIndex];
    std::unique_ptr<cMissionGoal> goal = page ? page->CreateGoal(subKind, pExtra, number) : nullptr;
    if (!goal)
        return false;
    goal->m_iHouse = house;
    cScenarioGoalList& list = GetScenarioGoalList();
    list.AddGoal(std::move(goal), EditingWin());
    list.SortGoals();
    return true;
}

bool RemoveScenarioGoal(int32_t row) { return GetScenarioGoalList().RemoveGoal(row, EditingWin()) != nullptr; }

bool AssignGroupIDToGoal(int32_t row, int32_t group)
{
    cMissionGoal* goal = GetScenarioGoalList().GetGoal(row, EditingWin());
    if (!goal)
        return false;
    goal->m_iGroup = group;
    return true;
}

int32_t GetGoalGroupID(int32_t row)
{
    const cMissionGoal* goal = GetScenarioGoalList().GetGoal(row, EditingWin());
    return goal ? goal->m_iGroup : -1;
}

std::u16string GetGoalListText(int32_t index, bool bEditor)
{
    const cMissionGoal* goal = GetScenarioGoalList().GetGoal(index, EditingWin());
    if (!goal)
        return {};
    SetGoalKeywords(index, *goal);
    if (const char16_t* key = bEditor ? goal->GetNamePhrase() : goal->GetBriefingPhrase())
        return Expand(key);
    const char16_t* name = GetGoalPageName(goal->GetTypeID());
    return name ? name : u"";
}

std::vector<int32_t> GetListedGoals(bool bEditor, int32_t localHouse)
{
    const cScenarioGoalList& list = GetScenarioGoalList();
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.GetGoalCount(EditingWin()); ++i)
        if (bEditor || list.GetGoal(i, EditingWin())->m_iHouse == localHouse)
            out.push_back(i);
    return out;
}

std::vector<int32_t> FilterGoalsByGroupID(int32_t group)
{
    const cScenarioGoalList& list = GetScenarioGoalList();
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.GetGoalCount(EditingWin()); ++i)
        if (list.GetGoal(i, EditingWin())->m_iGroup == group)
            out.push_back(i);
    return out;
}

// ---- the player setup list

bool cPlayerSetupVictoryConditionsGoalList::ShowsOrBefore(int32_t goalIndex)
{
    const cScenarioGoalList& list = GetScenarioGoalList();
    const cMissionGoal* goal = list.GetGoal(goalIndex, true);
    const cMissionGoal* before = list.GetGoal(goalIndex - 1, true);
    return goal && before && (goal->m_iGroup == -1 || goal->m_iGroup != before->m_iGroup);
}

void cPlayerSetupVictoryConditionsGoalList::Fill()
{
    m_Items.Clear();
    const cScenarioGoalList& list = GetScenarioGoalList();
    int32_t first = 0, end = 0;
    list.FindHouseGoals(m_iHouse, first, end, true);
    for (int32_t i = first; i < end; ++i)
        AddGoalItem(m_Items, i, *list.GetGoal(i, true));
}

void cPlayerSetupVictoryConditionsGoalList::DrawRow(int32_t row)
{
    const int32_t at = FirstVisible() + row;
    if (at < 0 || at >= m_Items.Count())
        return;
    const int32_t item = m_Items[at];
    if (IsRegionRowItem(item))
    {
        ShowText(u"PS_VC_Text%d", row, RegionName(RegionRowRegion(item)));
        return;
    }
    const cMissionGoal* goal = GetScenarioGoalList().GetGoal(item, true);
    if (!goal)
        return;
    SetGoalKeywords(item, *goal);
    if (item > 0 && row > 0)
    {
        Hide(u"PS_VC_Divider%d", row - 1);
        Hide(u"PS_VC_Or_Box%d", row - 1);
        if (ShowsOrBefore(item))
            if (DlgItem* p = Item(u"PS_VC_Or_Box%d", row - 1))
                p->SetVisible(true);
    }
    ShowText(u"PS_VC_Text%d", row, BriefingOrPageName(*goal));
}

void cPlayerSetupVictoryConditionsGoalList::ClearRow(int32_t row)
{
    Hide(u"PS_VC_Divider%d", row - 1);
    Hide(u"PS_VC_Or_Box%d", row - 1);
    Hide(u"PS_VC_Text%d", row);
}

void cPlayerSetupVictoryConditionsGoalList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    Enable(u"PS_VC_Goals_Up", canScrollUp);
    Enable(u"PS_VC_Goals_Down", canScrollDown);
}

// ---- the in-game list

cVictoryConditionsGoalList::eSeparator cVictoryConditionsGoalList::SeparatorAfter(int32_t goalIndex)
{
    const cScenarioGoalList& list = GetScenarioGoalList();
    const cMissionGoal* goal = list.GetGoal(goalIndex, true);
    const cMissionGoal* next = list.GetGoal(goalIndex + 1, true);
    if (!goal || !next)
        return SEPARATOR_NONE;
    if (next->m_iHouse != goal->m_iHouse)
        return SEPARATOR_DIVIDER;
    return goal->m_iGroup == -1 || next->m_iGroup != goal->m_iGroup ? SEPARATOR_OR : SEPARATOR_NONE;
}

void cVictoryConditionsGoalList::Fill()
{
    m_Items.Clear();
    const cScenarioGoalList& list = GetScenarioGoalList();
    for (int32_t i = 0; i < list.GetGoalCount(true); ++i)
    {
        const cMissionGoal& goal = *list.GetGoal(i, true);
        if (m_bAllHouses || gGame.IsPlayerActive(goal.m_iHouse))
            AddGoalItem(m_Items, i, goal);
    }
}

void cVictoryConditionsGoalList::DrawRow(int32_t row)
{
    const int32_t at = FirstVisible() + row;
    if (at < 0 || at >= m_Items.Count())
        return;
    const int32_t item = m_Items[at];
    const int32_t index = IsRegionRowItem(item) ? RegionRowGoal(item) : item;
    const cMissionGoal* goal = GetScenarioGoalList().GetGoal(index, true);
    if (!goal)
        return;
    SetGoalKeywords(index, *goal);
    if (IsRegionRowItem(item))
    {
        const cRegion* region = gGame.GetRegion(RegionRowRegion(item));
        ShowText(u"VC_Status%d", row, HouseName(region ? region->m_iOwner : -1));
        ShowText(u"VC_Text%d", row, WFormat(u"\t%s", RegionName(RegionRowRegion(item)).c_str()));
        return;
    }
    const eSeparator separator = SeparatorAfter(index);
    if (GetScenarioGoalList().GetGoal(index + 1, true))
    {
        Hide(u"VC_Divider%d", row);
        Hide(u"VC_Or_Box%d", row);
        if (separator != SEPARATOR_NONE)
            if (DlgItem* p = Item(separator == SEPARATOR_OR ? u"VC_Or_Box%d" : u"VC_Divider%d", row))
                p->SetVisible(true);
    }
    const char16_t* status = goal->GetStatusPhrase();
    ShowText(u"VC_Status%d", row, status ? Expand(status) : std::u16string());
    ShowText(u"VC_Text%d", row,
             WFormat(u"%s: %s", HouseName(goal->m_iHouse).c_str(), BriefingOrPageName(*goal).c_str()));
}

void cVictoryConditionsGoalList::ClearRow(int32_t row)
{
    Hide(u"VC_Divider%d", row - 1);
    Hide(u"VC_Or_Box%d", row - 1);
    Hide(u"VC_Status%d", row);
    Hide(u"VC_Text%d", row);
}

void cVictoryConditionsGoalList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    Enable(u"VC_Goals_Up", canScrollUp);
    Enable(u"VC_Goals_Down", canScrollDown);
}

cPlayerSetupVictoryConditionsGoalList& GetPlayerSetupGoalList() { return s_SetupList; }
cVictoryConditionsGoalList& GetVictoryConditionsGoalList() { return s_InGameList; }
