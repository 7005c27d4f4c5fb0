/*
 * Builds the scenario editor's goal pages and fills the rows of two scrollable goal lists, one for
 * player setup and one for the running game. In the editor, a page fills the sub-kind box, that
 * choice enables the target or number box, and CreateScenarioGoal turns the selections into a goal
 * in the scenario's list. g_uEditingWinConditions decides whether the editor functions work on win
 * or lose goals, while the two scrollable lists read win goals only. List rows refer to goals by
 * index, so they must be refilled after goals are added, removed or sorted. The script functions
 * at the end connect dialogs to this code.
 */
#include "shell/cMissionGoalUI.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScenarioTextDB.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
// Keyword numbers that SetGoalKeywords fills before a goal's phrase is expanded.
constexpr int32_t kKeyGoalIndex = 14;
constexpr int32_t kKeyHouse = 2;
constexpr int32_t kPhraseChars = 260;
// Masks for cGoalPageUI's offers: sub-kind 2 is bit value 4, sub-kind 3 is 8, and 15 is all four
// (1 + 2 + 4 + 8).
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
        // The goal is made for the side being edited at this moment, win or lose.
        std::unique_ptr<cMissionGoal> goal(CreateMissionGoal(m_iType, g_uEditingWinConditions != 0));
        // A script goal has no sub-kind, target or number, so it is returned as created.
        if (!goal || m_iType == cMissionGoal::TYPE_IESCRIPT)
            return goal;
        goal->m_iSubType = subKind;
        goal->SetText(pExtra);
        // The two castle kinds keep the number they were created with; the number box is not used
        // for them.
        if (m_iType != cMissionGoal::TYPE_BUILD_CASTLE && m_iType != cMissionGoal::TYPE_CONTROL_CASTLE)
            goal->m_iNumber = number;
        return goal;
    }
    bool OffersAny() const override { return (m_uOffers & 1) != 0; }
    bool OffersAll() const override { return (m_uOffers & 2) != 0; }
    bool OffersAmount() const override { return (m_uOffers & 4) != 0; }
    bool OffersOne() const override { return (m_uOffers & 8) != 0; }
    // Lets GetGoalPageName find the page for a goal's type.
    int32_t GetType() const { return m_iType; }

private:
    const char16_t* m_pName;
    int32_t m_iType;
    uint32_t m_uOffers;
};

// This page and the others below that offer only an amount need no target list, so they leave
// FillExtraCombo as inherited.
class cTreasuryGoalUI final : public cGoalPageUI
{
public:
    cTreasuryGoalUI() : cGoalPageUI(u"Treasury Goal", cMissionGoal::TYPE_TREASURY, kAmount) {}
};
// The choices of the pages with named targets.
void FillKingdomChoices();
void FillRegionChoices();
void FillHouseChoices();

// Offers all four sub-kinds; its target box is filled only once One is chosen, the single sub-kind
// that uses that box.
class cKingdomGoalUI final : public cGoalPageUI
{
public:
    cKingdomGoalUI() : cGoalPageUI(u"Kingdom Goal", cMissionGoal::TYPE_KINGDOM, kAll4) {}
    void FillExtraCombo() const override { FillKingdomChoices(); }
};
class cRegionGoalUI final : public cGoalPageUI
{
public:
    cRegionGoalUI() : cGoalPageUI(u"Region Goal", cMissionGoal::TYPE_REGION, kAll4) {}
    void FillExtraCombo() const override { FillRegionChoices(); }
};
class cFiefGoalUI final : public cGoalPageUI
{
public:
    cFiefGoalUI() : cGoalPageUI(u"Fief Goal", cMissionGoal::TYPE_FIEF, kAmount) {}
};
// Offers an amount or one named region, so its first box row is sub-kind 2, not 0.
class cBuildCastleGoalUI final : public cGoalPageUI
{
public:
    cBuildCastleGoalUI() : cGoalPageUI(u"Build Castle Goal", cMissionGoal::TYPE_BUILD_CASTLE, kAmount | kOne) {}
    void FillExtraCombo() const override { FillRegionChoices(); }
};
class cControlCastleGoalUI final : public cGoalPageUI
{
public:
    cControlCastleGoalUI() : cGoalPageUI(u"Control Castle Goal", cMissionGoal::TYPE_CONTROL_CASTLE, kOne) {}
    void FillExtraCombo() const override { FillRegionChoices(); }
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
    void FillExtraCombo() const override { FillHouseChoices(); }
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
// Offers no sub-kinds: FillSubTypeCombo disables its box and CreateGoal returns the bare goal.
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
// The pages are constant and hold no selection; what the user chose lives in the dialog boxes, so
// one object of each serves both tables.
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

// The format must contain one %d for the row number. Null is returned without a dialog system, and
// callers treat that like a missing item.
DlgItem* Item(const char16_t* pFormat, int32_t n)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(WFormat(pFormat, n).c_str(), false) : nullptr;
}

void Hide(const char16_t* pFormat, int32_t n)
{
    if (DlgItem* p = Item(pFormat, n))
        p->SetVisible(false);
}

// An item draws its text only through the attached font resource of the
// text's font name, and that resource is loaded by the references its
// attachments take: the balloon fonts are not attached to any item of the
// project, so a row puts its balloon font in place of the fonts it was
// given (the project's "Normal") rather than only naming it.
void ShowOnBalloon(DlgItem* p, const char16_t* pBalloon)
{
    // The fonts are gathered first and detached afterwards, because detaching while walking the
    // linked list would change it under the loop.
    std::vector<ResItem*> others;
    for (DlgResourceNode* pNode = p->Resources().Head(); pNode; pNode = pNode->next)
        if (pNode->item->IsFont() && pNode->item->GetName() != pBalloon)
            others.push_back(pNode->item);
    for (ResItem* pFont : others)
        p->DetachResource(pFont);
    p->SetFontByName(pBalloon);
    // Attached only when missing, so redrawing the same row does not attach the font again.
    if (!p->FindResourceByName(pBalloon) && g_pDlgSys)
        g_pDlgSys->AssignResource(p, pBalloon);
}

void ShowText(const char16_t* pFormat, int32_t n, const std::u16string& text, const char16_t* pBalloon = nullptr)
{
    if (DlgItem* p = Item(pFormat, n))
    {
        p->SetText(text.c_str(), false, true);
        // The font is put in place before the item becomes visible. Without a balloon name the
        // item keeps its own font.
        if (pBalloon)
            ShowOnBalloon(p, pBalloon);
        p->SetVisible(true);
    }
}

// The in-game list's row backgrounds: bright for what holds or is the
// player's own, dark otherwise.
const char16_t* Balloon(bool bBright) { return bBright ? u"balloon_silver" : u"balloon_dark"; }

void Enable(const char16_t* pName, bool bOn)
{
    if (DlgItem* p = g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr)
        p->SetActive(bOn);
}

// Keyword values are read from global state at this moment, so callers run SetGoalKeywords for the
// goal first. The text has to fit a buffer of 260 characters.
std::u16string Expand(const char16_t* pKey)
{
    char16_t buffer[kPhraseChars] = {};
    GetPhraseTextOrKey(pKey, buffer, kPhraseChars);
    return buffer;
}

// The win goals of the list with the region rows after an X-of-Y goal.
void AddGoalItem(cDynArray<int32_t>& items, int32_t index, const cMissionGoal& goal)
{
    // The goal's own row always comes first. A goal with three regions gives four rows; each
    // region row packs the goal index and region into one number, which the drawing code takes
    // apart again.
    items.Add(index);
    if (auto* xy = dynamic_cast<const cControlXOfYRegionsGoal*>(&goal))
        for (int32_t region : xy->m_Regions)
            items.Add(RegionRowItem(index, region));
}

void SetGoalKeywords(int32_t index, const cMissionGoal& goal)
{
    // Global values that stay set until the next goal replaces them, so this must run before each
    // goal's text is expanded.
    SetKeywordValue(kKeyGoalIndex, index);
    SetKeywordValue(kKeyHouse, goal.m_iHouse);
}

std::u16string BriefingOrPageName(const cMissionGoal& goal)
{
    // Falls back from the briefing phrase to the page name and then to an empty text, so a row can
    // always be drawn.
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
    // A house without a display name gives an empty text, as a string cannot be built from null.
    const char16_t* name = cPlayer::GetDisplayName(gGame.GetPlayer(id));
    return name ? name : u"";
}

cPlayerSetupVictoryConditionsGoalList s_SetupList;
cVictoryConditionsGoalList s_InGameList;
}

// The row number is the sub-kind number and also the bit position in a page's offers. Only
// Specific Amount uses the number box, and only One the target box.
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

namespace
{
constexpr const char16_t* kSubTypeBox = u"Condition_SubType_Combobox";
constexpr const char16_t* kExtraBox = u"ExtraTextCombobox";
constexpr const char16_t* kNumberBox = u"Name_Number_Editbox";
}

void cMissionGoalUI::FillSubTypeCombo(int32_t /*pageIndex*/) const
{
    FrontEndList box(kSubTypeBox);
    box.Clear();
    int32_t first = -1;
    for (int32_t k = 0; k < 4; ++k)
        if (Offers(k))
        {
            // The sub-kind is stored as the row's data because row and sub-kind can differ: a page
            // offering 2 and 3 shows them in rows 0 and 1.
            box.Add(kSubKindRows[k].pLabel, k);
            if (first < 0)
                first = k;
        }
    Enable(kSubTypeBox, first >= 0);
    if (first < 0)
        return;
    // Sets up the other boxes for the first sub-kind offered, which is the one in row 0 selected
    // next.
    OnSubTypeSelected(first);
    box.Select(0);
}

void cMissionGoalUI::OnSubTypeSelected(int32_t subKind) const
{
    if (subKind < 0 || subKind > 3)
        return;
    const sSubKindRow& row = kSubKindRows[subKind];
    Enable(kExtraBox, row.bExtraText);
    Enable(kNumberBox, row.bNumber);
    // Filled only when the target box is in use; pages without named targets do no work here.
    if (row.bExtraText)
        FillExtraCombo();
}

void FillKingdomChoices()
{
    FrontEndList box(kExtraBox);
    box.Clear();
    const cKingdomList* kingdoms = gGame.GetKingdomList();
    // Tested before the item is used below, as the box may not exist in the dialogs now loaded.
    if (!kingdoms || !box.Exists())
        return;
    // The item's kind decides the cast. Anything that is not a combobox is treated as a listbox,
    // so the item must be one of the two.
    if (box.Item()->GetItemType() == DLG_KIND_COMBOBOX)
        kingdoms->FillComboBox(*static_cast<DlgCombobox*>(box.Item()));
    else
        kingdoms->FillListBox(*static_cast<DlgListbox*>(box.Item()));
}

void FillRegionChoices()
{
    FrontEndList box(kExtraBox);
    box.Clear();
    // The row callback always answers true, so the walk covers the whole region list.
    if (cRegionList* regions = gGame.GetRegionList())
        regions->ForEachRegion([&](const cRegion& region) { return AddRegionToListbox(region, box); });
}

namespace
{
// Every house in player-ID order, while the callback answers true.
template <class tFn>
void ForEachHouse(tFn fn)
{
    // Player slots without a house are skipped; an answer of false ends the walk early.
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (const cPlayer* house = gGame.GetPlayer(i))
            if (!fn(*house))
                return;
}
}

void FillHouseChoices()
{
    FrontEndList box(kExtraBox);
    box.Clear();
    ForEachHouse([&](const cPlayer& house) { return AddHouseToListbox(house, box); });
}

bool AddRegionToListbox(const cRegion& region, FrontEndList& list)
{
    // The ID is kept as row data, but a goal made from this box gets the row's text, so it stores
    // the region's name.
    list.Add(region.GetName(), region.m_iId);
    return true;
}

bool AddHouseToListbox(const cPlayer& house, FrontEndList& list)
{
    const char16_t* name = cPlayer::GetDisplayName(&house);
    // The player ID kept here is what SF_CreateScenarioGoals reads back as the goal's house.
    list.Add(name ? name : u"", house.GetPlayerId());
    return true;
}

namespace
{
bool FitsVassalList(const cVassal& v, int32_t kind, const cMapEditor& editor)
{
    switch (kind)
    {
    // The test for a selection of 0 or more keeps a vassal whose home ID is -1 from matching when
    // nothing is selected.
    case 0: return v.IsRegionVassal() && v.m_iHomeID == editor.m_iSelectedRegion && editor.m_iSelectedRegion >= 0;
    case 1: return v.IsKingdomVassal() && v.m_iHomeID == editor.m_iSelectedKingdom && editor.m_iSelectedKingdom >= 0;
    case 2: return v.IsHouseVassal() && v.m_iHomeID == editor.m_iSelectedHouse && editor.m_iSelectedHouse >= 0;
    case 3:
        if (editor.m_iSelectedHouse < 0)
            return false;
        // Kind 3 lists the house's own vassals and also the kingdom and region vassals whose home
        // that house holds.
        if (v.IsHouseVassal())
            return v.m_iHomeID == editor.m_iSelectedHouse;
        return (v.IsKingdomVassal() || v.IsRegionVassal()) && v.IsHomeHeldBy(editor.m_iSelectedHouse);
    case 4: return true;
    default: return false;
    }
}

// A blank stands in for an empty text, so the short form in the house list keeps its shape.
char16_t FirstLetter(const std::u16string& text) { return text.empty() ? u' ' : text[0]; }
}

void FillScenarioVassalListbox(int32_t kind, const char16_t* pListName)
{
    FrontEndList box(pListName);
    box.Clear();
    if (!box.Exists() || !g_pVassalSystem)
        return;
    // The house list has a single column and takes a condensed text; other lists get separate
    // columns for type, level, troops and ID.
    const bool bHouseList = std::u16string_view(pListName) == u"Scenario_House_Vassals_Listbox";
    for (const cVassal* v : g_pVassalSystem->GetAvailablePool())
    {
        if (!v || !FitsVassalList(*v, kind, GetMapEditor()))
            continue;
        const std::u16string name = v->GetName() ? v->GetName() : u"";
        const std::u16string type = v->GetTypeText(), level = v->GetPowerLevelText();
        // A negative unit type means the vassal has no troops; the text stays empty and the house
        // list leaves its letter out.
        const std::u16string troops = v->m_iTroopUnitType >= 0 ? v->GetTroopTypeDisplayName() : std::u16string();
        if (bHouseList)
        {
            // Type Knight, level High and troops Archers give "Name (K, H, A)", and without troops
            // "Name (K, H)".
            const std::u16string text =
                troops.empty() ? WFormat(u"%s (%c, %c)", name.c_str(), FirstLetter(type), FirstLetter(level))
                               : WFormat(u"%s (%c, %c, %c)", name.c_str(), FirstLetter(type), FirstLetter(level),
                                         FirstLetter(troops));
            box.Add(text.c_str(), v->m_iVassalID);
            continue;
        }
        // Add returns the new row's number, which the column calls below need. The ID is both
        // hidden row data and the visible column 4.
        const int32_t row = box.Add(name.c_str(), v->m_iVassalID);
        box.SetColumnText(row, 1, type.c_str());
        box.SetColumnText(row, 2, level.c_str());
        box.SetColumnText(row, 3, troops.c_str());
        box.SetColumnText(row, 4, WFormat(u"%d", v->m_iVassalID).c_str());
    }
    // Sorted once after all rows are in. The cast is valid only for a real listbox, hence the
    // check of its kind.
    if (!bHouseList && box.Item()->GetItemType() == DLG_KIND_LISTBOX)
        static_cast<DlgListbox*>(box.Item())->Sort();
}

const cMissionGoalUI* const* GetWinGoalPages() { return s_Pages; }
const cMissionGoalUI* const* GetLoseGoalPages() { return s_Pages; }
const cMissionGoalUI* const* GetCurrentGoalPages() { return EditingWin() ? GetWinGoalPages() : GetLoseGoalPages(); }

const char16_t* GetGoalPageName(int32_t typeID)
{
    // The cast holds because every page in the table derives from cGoalPageUI; a page added to the
    // table must do so too.
    for (const cMissionGoalUI* page : s_Pages)
        if (page && static_cast<const cGoalPageUI*>(page)->GetType() == typeID)
            return page->GetDisplayName();
    return nullptr;
}

// Returns the state after the switch, which the caller uses for the button's caption.
bool ToggleEditingWinConditions()
{
    g_uEditingWinConditions = EditingWin() ? 0 : 1;
    return EditingWin();
}

void EditLoseConditions() { g_uEditingWinConditions = 0; }

bool CreateScenarioGoal(int32_t pageIndex, int32_t subKind, const char16_t* pExtra, int32_t number, int32_t house)
{
    // An index of -1, which means nothing is selected in the type box, ends here.
    if (pageIndex < 0 || pageIndex >= cMissionGoalUI::kPageCount)
        return false;
    const cMissionGoalUI* page = GetCurrentGoalPages()[pageIndex];
    std::unique_ptr<cMissionGoal> goal = page ? page->CreateGoal(subKind, pExtra, number) : nullptr;
    if (!goal)
        return false;
    goal->m_iHouse = house;
    cScenarioGoalList& list = GetScenarioGoalList();
    // Ownership moves into the list, so the goal pointer is empty after this call.
    list.AddGoal(std::move(goal), EditingWin());
    // Sorting can move goals, so indexes taken before this point may refer to others. The lists'
    // separators compare neighbouring goals only and depend on this order.
    list.SortGoals();
    return true;
}

bool RemoveScenarioGoal(int32_t row) { return GetScenarioGoalList().RemoveGoal(row, EditingWin()) != nullptr; }

bool AssignGroupIDToGoal(int32_t row, int32_t group)
{
    cMissionGoal* goal = GetScenarioGoalList().GetGoal(row, EditingWin());
    if (!goal)
        return false;
    // The list is not sorted again here, so the rows shown in the editor still match the goal
    // indexes.
    goal->m_iGroup = group;
    return true;
}

int32_t GetGoalGroupID(int32_t row)
{
    const cMissionGoal* goal = GetScenarioGoalList().GetGoal(row, EditingWin());
    // A result of -1 means either that there is no such goal or that the goal belongs to no group.
    return goal ? goal->m_iGroup : -1;
}

std::u16string GetGoalListText(int32_t index, bool bEditor)
{
    const cMissionGoal* goal = GetScenarioGoalList().GetGoal(index, EditingWin());
    if (!goal)
        return {};
    SetGoalKeywords(index, *goal);
    // The editor shows the goal's name phrase and players its briefing phrase. Without a phrase
    // the page name is used.
    if (const char16_t* key = bEditor ? goal->GetNamePhrase() : goal->GetBriefingPhrase())
        return Expand(key);
    const char16_t* name = GetGoalPageName(goal->GetTypeID());
    return name ? name : u"";
}

std::vector<int32_t> GetListedGoals(bool bEditor, int32_t localHouse)
{
    const cScenarioGoalList& list = GetScenarioGoalList();
    std::vector<int32_t> out;
    // The editor lists every goal in order, so there a row number equals the goal index. Otherwise
    // only the local house's goals are taken and the two can differ.
    for (int32_t i = 0; i < list.GetGoalCount(EditingWin()); ++i)
        if (bEditor || list.GetGoal(i, EditingWin())->m_iHouse == localHouse)
            out.push_back(i);
    return out;
}

std::vector<int32_t> FilterGoalsByGroupID(int32_t group)
{
    const cScenarioGoalList& list = GetScenarioGoalList();
    std::vector<int32_t> out;
    // Searches only the side being edited; group -1 finds the goals without a group.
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
    // Goals in the same group belong together and get no "or" between them. With groups 1, 1, 2 it
    // appears only before the third goal. Group -1 never joins a neighbour, so two such goals in a
    // row are separated.
    return goal && before && (goal->m_iGroup == -1 || goal->m_iGroup != before->m_iGroup);
}

void cPlayerSetupVictoryConditionsGoalList::Fill()
{
    m_Items.Clear();
    const cScenarioGoalList& list = GetScenarioGoalList();
    int32_t first = 0, end = 0;
    // The house's goals form one unbroken range; end is one past the last. If the range stays at
    // 0, 0 the list is empty.
    list.FindHouseGoals(m_iHouse, first, end, true);
    for (int32_t i = first; i < end; ++i)
        AddGoalItem(m_Items, i, *list.GetGoal(i, true));
}

void cPlayerSetupVictoryConditionsGoalList::DrawRow(int32_t row)
{
    // The row counts from the top of the visible part, so the scroll position is added to reach
    // the item. Rows past the last item are left undrawn.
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
    // The separator between two rows carries the number of the upper one, so this row sets the one
    // above it. The top visible row has nothing above it.
    if (item > 0 && row > 0)
    {
        // Both marks are hidden first because the same dialog items serve other goals after
        // scrolling.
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
    // Clears the separator above the row, since nothing follows it now. For row 0 the name ends in
    // -1, and Hide ignores an item that is not found.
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
    // Checked before the groups: between goals of different houses a divider is drawn, even if
    // both have the same group number.
    if (next->m_iHouse != goal->m_iHouse)
        return SEPARATOR_DIVIDER;
    // With groups 2, 2, 3 in one house, nothing follows the first goal and an "or" follows the
    // second.
    return goal->m_iGroup == -1 || next->m_iGroup != goal->m_iGroup ? SEPARATOR_OR : SEPARATOR_NONE;
}

void cVictoryConditionsGoalList::Fill()
{
    m_Items.Clear();
    const cScenarioGoalList& list = GetScenarioGoalList();
    // The scoring screen shows the goals of all houses, including those no longer active;
    // otherwise inactive houses are left out unless m_bAllHouses is set.
    const bool allHouses = m_bAllHouses || IsDialogOpen(u"ScoringScreen_Dlg");
    for (int32_t i = 0; i < list.GetGoalCount(true); ++i)
    {
        const cMissionGoal& goal = *list.GetGoal(i, true);
        if (allHouses || gGame.IsPlayerActive(goal.m_iHouse))
            AddGoalItem(m_Items, i, goal);
    }
}

void cVictoryConditionsGoalList::DrawRow(int32_t row)
{
    const int32_t at = FirstVisible() + row;
    if (at < 0 || at >= m_Items.Count())
        return;
    const int32_t item = m_Items[at];
    // A region row still needs its goal, for the house whose ownership it is compared with and for
    // the keywords.
    const int32_t index = IsRegionRowItem(item) ? RegionRowGoal(item) : item;
    const cMissionGoal* goal = GetScenarioGoalList().GetGoal(index, true);
    if (!goal)
        return;
    SetGoalKeywords(index, *goal);
    if (IsRegionRowItem(item))
    {
        const cRegion* region = gGame.GetRegion(RegionRowRegion(item));
        const std::u16string owner = HouseName(region ? region->m_iOwner : -1);
        // Bright when the region's owner is the house the goal belongs to, so the player sees
        // which regions of the goal are already held. The two are compared by display name.
        ShowText(u"VC_Status%d", row, owner, Balloon(owner == HouseName(goal->m_iHouse)));
        // The leading tab indents the region below its goal.
        ShowText(u"VC_Text%d", row, WFormat(u"\t%s", RegionName(RegionRowRegion(item)).c_str()),
                 Balloon(goal->m_iHouse == gGame.m_User.m_iPlayerID));
        return;
    }
    const eSeparator separator = SeparatorAfter(index);
    // Unlike the setup list, a row here sets the separator below itself, under its own number. The
    // last goal has none to set.
    if (GetScenarioGoalList().GetGoal(index + 1, true))
    {
        Hide(u"VC_Divider%d", row);
        Hide(u"VC_Or_Box%d", row);
        if (separator != SEPARATOR_NONE)
            if (DlgItem* p = Item(separator == SEPARATOR_OR ? u"VC_Or_Box%d" : u"VC_Divider%d", row))
                p->SetVisible(true);
    }
    const char16_t* status = goal->GetStatusPhrase();
    // Either test is enough for a bright status row.
    const bool met = goal->IsMet(goal->m_iHouse, true) || goal->IsMetByHouse(goal->m_iHouse, true);
    ShowText(u"VC_Status%d", row, status ? Expand(status) : std::u16string(), Balloon(met));
    // The text is bright for the local player's goals and dark for those of other houses.
    ShowText(u"VC_Text%d", row,
             WFormat(u"%s: %s", HouseName(goal->m_iHouse).c_str(), BriefingOrPageName(*goal).c_str()),
             Balloon(goal->m_iHouse == gGame.m_User.m_iPlayerID));
}

void cVictoryConditionsGoalList::ClearRow(int32_t row)
{
    // Only the row above can still show a separator towards this now empty row.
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

// ---- script operators

namespace
{
constexpr const char16_t* kGoalListBox = u"Scenario_GSetupCondition_Listbox";
constexpr const char16_t* kGroupBox = u"GoalGroupID_Editbox";
constexpr const char16_t* kHouseListBox = u"SEIWinLoseHouseListbox";
constexpr const char16_t* kTypeBox = u"Condition_Type_Combobox";
constexpr const char16_t* kVictoryDialog = u"VictoryConditions";
constexpr const char16_t* kSetupPanel = u"Player_Setup_Victory_Conditions";

// The decimal number an item's text starts with (sign and digits); 0 for none.
int32_t ItemNumber(const char16_t* pName)
{
    // Leading blanks, one sign and then digits are read; the first other character ends the
    // number. "-12abc" gives -12 and "abc" gives 0.
    const char16_t* p = FrontEndItemText(pName);
    if (!p)
        return 0;
    while (*p == u' ' || *p == u'\t')
        ++p;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    int64_t value = 0;
    // Capped at every step at 2147483648, one above the largest positive value, so a long run of
    // digits cannot overflow and the lowest negative value can still be formed.
    for (; *p >= u'0' && *p <= u'9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - u'0'), int64_t(INT32_MAX) + 1);
    // A positive value is cut to 2147483647, so 99999999999 gives that number.
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return int32_t(std::max<int64_t>(value, INT32_MIN));
}

bool InEditor() { return gGame.IsMapEditorActive() != 0; }

// The page selected in the goal type box of the current table; null for none.
const cMissionGoalUI* SelectedPage(int32_t& index)
{
    // The selected row is used directly as the page index. This holds because the box is filled in
    // table order and the table has no empty entries.
    index = FrontEndList(kTypeBox).Selected();
    return index >= 0 && index < cMissionGoalUI::kPageCount ? GetCurrentGoalPages()[index] : nullptr;
}

// Adds the goals of the current list at the indexes, texts as the editor or
// the briefing shows them.
void AddGoalRows(const char16_t* pListName, const std::vector<int32_t>& goals)
{
    // Rows are appended and the box is not cleared here. The goal index is stored as each row's
    // data.
    FrontEndList box(pListName);
    for (int32_t i : goals)
        box.Add(GetGoalListText(i, InEditor()).c_str(), i);
}

int32_t SF_EditingWinConditions(GSInterpreter*)
{
    SetFrontEndItemText(u"WinLoseButton", ToggleEditingWinConditions() ? u"Win" : u"Lose", false);
    return 0;
}

int32_t SF_EditingLoseConditions(GSInterpreter*)
{
    EditLoseConditions();
    return 0;
}

int32_t SF_populateconditiontypecombo(GSInterpreter*)
{
    // Nothing is cleared first; the box must be empty beforehand for its row numbers to equal the
    // page indexes that SelectedPage expects.
    FrontEndList box(kTypeBox);
    const cMissionGoalUI* const* pages = GetCurrentGoalPages();
    for (int32_t i = 0; i < cMissionGoalUI::kPageCount; ++i)
        if (pages[i])
            box.Add(pages[i]->GetDisplayName(), i);
    return 0;
}

int32_t SF_selectgoaltype(GSInterpreter*)
{
    int32_t index = -1;
    if (const cMissionGoalUI* page = SelectedPage(index))
        page->FillSubTypeCombo(index);
    return 0;
}

int32_t SF_selectgoalsubtype(GSInterpreter*)
{
    int32_t index = -1;
    const FrontEndList subKinds(kSubTypeBox);
    // The sub-kind comes from the row's data, not its number, because a page may offer only some
    // of the four.
    if (const cMissionGoalUI* page = SelectedPage(index); page && subKinds.Selected() >= 0)
        page->OnSubTypeSelected(subKinds.Data(subKinds.Selected()));
    return 0;
}

int32_t SF_CreateScenarioGoals(GSInterpreter*)
{
    const FrontEndList subKinds(kSubTypeBox), extras(kExtraBox), houses(kHouseListBox);
    // Missing selections become -1 or null and are passed on; only a missing goal type stops the
    // creation.
    const int32_t subKind = subKinds.Selected() >= 0 ? subKinds.Data(subKinds.Selected()) : -1;
    const char16_t* extra = extras.Selected() >= 0 ? extras.Text(extras.Selected()) : nullptr;
    const int32_t house = houses.Selected() >= 0 ? houses.Data(houses.Selected()) : -1;
    CreateScenarioGoal(FrontEndList(kTypeBox).Selected(), subKind, extra, ItemNumber(kNumberBox), house);
    return 0;
}

int32_t SF_AddScenarioGoalToList(GSInterpreter*)
{
    AddGoalRows(kGoalListBox, GetListedGoals(InEditor(), gGame.m_User.m_iPlayerID));
    return 0;
}

int32_t SF_RemoveScenarioGoalFromList(GSInterpreter*)
{
    FrontEndList box(kGoalListBox);
    const int32_t row = box.Selected();
    if (row < 0)
        return 0;
    box.Remove(row);
    // The row is used as the goal index, which matches while the box lists every goal in order, as
    // it does in the editor. Removing both keeps the later rows in step.
    RemoveScenarioGoal(row);
    return 0;
}

int32_t SF_SEIPopulateWinLoseHouseListbox(GSInterpreter*)
{
    FrontEndList box(kHouseListBox);
    ForEachHouse([&](const cPlayer& house) { return AddHouseToListbox(house, box); });
    return 0;
}

int32_t SF_SEIAssignGroupIDToGoal(GSInterpreter*)
{
    const int32_t row = FrontEndList(kGoalListBox).Selected();
    // Without a selected row nothing changes. A box without a number assigns group 0, which is a
    // real group, unlike -1.
    if (row >= 0)
        AssignGroupIDToGoal(row, ItemNumber(kGroupBox));
    return 0;
}

int32_t SF_SEIUpdateGoalGroupID(GSInterpreter*)
{
    const int32_t row = FrontEndList(kGoalListBox).Selected();
    if (row >= 0)
        SetFrontEndItemText(kGroupBox, WFormat(u"%d", GetGoalGroupID(row)).c_str(), false);
    return 0;
}

int32_t SF_SEIFilterGoalsByID(GSInterpreter*)
{
    AddGoalRows(u"SEIGoalFilterListbox", FilterGoalsByGroupID(ItemNumber(kGroupBox)));
    return 0;
}

int32_t SF_AddScenarioGoalToMissionBreifing(GSInterpreter*)
{
    // With neither the battle panel open nor a campaign entry selected there are no goals to list,
    // so the scenario text is shown from its first line instead.
    if (!IsDialogOpen(u"Player_setup_BattlePanel") && FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() < 0)
    {
        DepressRadioButton(u"Player_Setup_Into_Text");
        if (DlgItem* text = FindFrontEndItem(u"Player_Setup_Scenario_Text"))
        {
            text->SetVisible(true);
            text->SetTextLine(0);
        }
        return 0;
    }
    FrontEndList(kSetupPanel).Clear();
    // The list object outlives the panel, so what it kept from an earlier scenario is dropped
    // before the panel opens.
    GetPlayerSetupGoalList().Reset();
    if (DlgItem* text = FindFrontEndItem(u"Player_Setup_Scenario_Text"))
        text->SetVisible(false);
    if (!IsDialogOpen(kSetupPanel))
        OpenGameDialog(kSetupPanel);
    return 0;
}

int32_t SF_UpdatePlayerSetupVictoryConditionsPanel(GSInterpreter*)
{
    // Must come before Refresh: it makes every child visible, including unused rows and
    // separators, which the redraw then hides again.
    if (DlgItem* panel = FindFrontEndItem(kSetupPanel))
        panel->SetVisibleRecursive(true);
    cPlayerSetupVictoryConditionsGoalList& list = GetPlayerSetupGoalList();
    // Set before Fill, which picks out the goals of this house.
    list.m_iHouse = gGame.m_User.m_iPlayerID;
    list.Fill();
    list.Refresh();
    return 0;
}

int32_t SF_openviewvictoryconditions(GSInterpreter*)
{
    if (!IsDialogOpen(kVictoryDialog))
        OpenGameDialog(kVictoryDialog);
    return 0;
}

int32_t SF_UpdateVictoryConditionsPanel(GSInterpreter*)
{
    if (!IsDialogOpen(kVictoryDialog))
        return 0;
    // Shows all children first, as in the setup panel; the refresh below then hides the rows and
    // separators not in use.
    if (DlgItem* panel = FindFrontEndItem(u"VC_BackPanel"))
        panel->SetVisibleRecursive(true);
    cVictoryConditionsGoalList& list = GetVictoryConditionsGoalList();
    list.Fill();
    list.Refresh();
    SetItemScenarioText(u"VC_Mission_Breifing_Text", gScenarioFileName, eScenarioTextTypes_Intro);
    return 0;
}

cScrollableList& ScrolledGoalList()
{
    // Both dialogs share the scroll functions; the in-game dialog takes precedence while it is
    // open.
    if (IsDialogOpen(kVictoryDialog))
        return GetVictoryConditionsGoalList();
    return GetPlayerSetupGoalList();
}

int32_t SF_scrollgoalsup(GSInterpreter*)
{
    cScrollableList& list = ScrolledGoalList();
    // Paging moves the position only; the rows on screen change with the Refresh that follows.
    list.PageUp();
    list.Refresh();
    return 0;
}

int32_t SF_scrollgoalsdown(GSInterpreter*)
{
    cScrollableList& list = ScrolledGoalList();
    list.PageDown();
    list.Refresh();
    return 0;
}
}  // namespace

const GSOperatorEntry g_MissionGoalFunctions[] = {
    {"EditingWinConditions", SF_EditingWinConditions},
    {"EditingLoseConditions", SF_EditingLoseConditions},
    {"populateconditiontypecombo", SF_populateconditiontypecombo},
    {"selectgoaltype", SF_selectgoaltype},
    {"selectgoalsubtype", SF_selectgoalsubtype},
    {"CreateScenarioGoals", SF_CreateScenarioGoals},
    {"AddScenarioGoalToList", SF_AddScenarioGoalToList},
    {"RemoveScenarioGoalFromList", SF_RemoveScenarioGoalFromList},
    {"SEIPopulateWinLoseHouseListbox", SF_SEIPopulateWinLoseHouseListbox},
    {"SEIAssignGroupIDToGoal", SF_SEIAssignGroupIDToGoal},
    {"SEIUpdateGoalGroupID", SF_SEIUpdateGoalGroupID},
    {"SEIFilterGoalsByID", SF_SEIFilterGoalsByID},
    {"AddScenarioGoalToMissionBreifing", SF_AddScenarioGoalToMissionBreifing},
    {"UpdatePlayerSetupVictoryConditionsPanel", SF_UpdatePlayerSetupVictoryConditionsPanel},
    {"openviewvictoryconditions", SF_openviewvictoryconditions},
    {"UpdateVictoryConditionsPanel", SF_UpdateVictoryConditionsPanel},
    {"scrollgoalsup", SF_scrollgoalsup},
    {"scrollgoalsdown", SF_scrollgoalsdown},
    {nullptr, nullptr},
};
