/*
 * Runs the company strip of the battle screen together with company selection, saved groups and
 * the chunk that stores them. UpdateCompanyPanels is the centre: it builds the sorted list, limits
 * the scroll offset, fills the panels, updates the action buttons and shows the knight block for a
 * single selected company. Sorting and scrolling call it directly, and Update calls it when a
 * refresh is pending. The selection itself is a flag on each client company, and the selecting
 * methods here change that flag without redrawing. After a load, RestoreSelection has to run once
 * the companies exist, because Load keeps only their IDs.
 */
#include "interface/cBattleLevelInterface.h"

#include <algorithm>
#include <vector>

#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "core/ByteStream.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSlider.h"
#include "editors/cMapEditor.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/RLIDialogItems.h"
#include "interface/User.h"
#include "interface/cBattleLevelActionButton.h"
#include "interface/cResourceLevelInterface.h"
#include "interface/cSecondaryInfoPanel.h"
#include "maps/cBaseMap.h"
#include "resource/cServerResourceBattleSystem.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

uint8_t gBLIShowSiege = 0;
// Company IDs read by Load and waiting for their companies. RestoreSelection takes out each one it
// finds, and Reset empties the set.
std::set<int32_t> gBLISavedSelection;
// The order matters: FillCompanyPanel uses the engagement code 0 to 3 directly as the index. The
// ratings behind them follow the numbers of MoraleClassCode, shifted by 4: code 5 belongs to index
// 9, the average rating.
const char16_t* const gBLIImageNames[10] = {
    u"Engaged_Melee",          u"Engaged_Ranged",      u"Engaged_HoldGround", u"Engaged_Routed",
    u"CombatRating_Weak",      u"CombatRating_Panic",  u"CombatRating_Low",   u"CombatRating_High",
    u"CombatRating_Fanatical", u"CombatRating_Average",
};

// Returns a reference, so callers read and set the one shared mode through the same function. It
// starts at 0.
int32_t& BattleGridDisplayMode()
{
    static int32_t s_iMode = 0;
    return s_iMode;
}

// The codes do not rise with morale: from lowest to highest they run 1, 0, 2, 5, 3, 4, so they
// must not be compared as grades. Upper bounds are inclusive: 60 gives 0, 61 gives 2 and 75 gives
// 5.
int32_t MoraleClassCode(int32_t iMoralePercent)
{
    if (iMoralePercent <= 50)
        return 1;
    if (iMoralePercent <= 60)
        return 0;
    if (iMoralePercent <= 70)
        return 2;
    if (iMoralePercent <= 80)
        return 5;
    if (iMoralePercent <= 90)
        return 3;
    return 4;
}

int32_t CompanyUnitClass(const cClientCompany& company)
{
    // The server company's class wins when there is one; the unit type's basic type stands in
    // otherwise, and 0 is returned with neither.
    if (company.m_pServerCompany)
        return company.m_pServerCompany->GetUnitClass();
    return company.m_pUnitType ? company.m_pUnitType->m_Stats.m_iBasicType : 0;
}

bool IsUserCompany(const cClientCompany& company)
{
    return company.GetOwner() == gGame.m_User.m_iPlayerID;
}

namespace
{
cClientBattle* Battle() { return g_pClientBattle; }

bool HasLivingUnits(const cClientCompany& company) { return company.GetUnitCount() > 0; }

bool IsSelectionBlocked(const cClientCompany* pCompany, bool bListOne)
{
    return GetScriptInterface().IsCompanySelectionBlocked(pCompany, bListOne);
}

void CenterCombatViewOn(const cClientCompany& company)
{
    // A script that has taken over the camera wins over each centring request that comes through
    // here, be it from a group, the selected company or CenterOnCompany.
    if (GetScriptInterface().IsCameraControlDisabled())
        return;
    cBaseMap* pMap = gGame.GetMapList().GetMap(COMBAT);
    if (!pMap)
        return;
    float x = -1.0f, y = -1.0f;
    company.GetPosition(x, y);
    pMap->CenterViewOn(x, y);
}

// The strip's sort keys.
int32_t SortDifference(const cClientCompany& a, const cClientCompany& b, int32_t order)
{
    // Negative means that a comes before b. Each key has an even order that rises and the next odd
    // one that falls; SetSortOrder relies on this pairing when it adds 1 to reverse the direction.
    switch (order)
    {
    case 0: return a.GetStrengthPercent() - b.GetStrengthPercent();
    case 1: return b.GetStrengthPercent() - a.GetStrengthPercent();
    case 2: return a.GetMoraleLevel() - b.GetMoraleLevel();
    case 3: return b.GetMoraleLevel() - a.GetMoraleLevel();
    case 4:
    case 5:
    {
        const float ka = a.m_pUnitType ? a.m_pUnitType->m_fSortKey : 0.0f;
        const float kb = b.m_pUnitType ? b.m_pUnitType->m_fSortKey : 0.0f;
        const int32_t d = int32_t(ka - kb);
        return order == 4 ? d : -d;
    }
    default: return 0;
    }
}

const char16_t* SortButtonName(int32_t order)
{
    static const char16_t* const kNames[3] = {u"Bli_sort_health", u"Bli_sort_morale", u"Bli_sort_type"};
    // Two orders share a button, hence the halving: orders 2 and 3 both give index 1, the morale
    // button. Anything out of range gives null.
    return order >= 0 && order < cBattleLevelInterface::kSortOrders ? kNames[order / 2] : nullptr;
}

void DepressRadio(const char16_t* pName)
{
    if (auto* pButton = dynamic_cast<DlgButton*>(rli::Item(pName)))
        if (pButton->GetGroupId() != -1)
            pButton->DepressAsRadioButton();
}

DlgItem* PanelItem(const char16_t* pPrefix, int32_t i) { return rli::Item(pPrefix, i); }

// The health bar of a panel: the strength, or a siege engine's hit points.
int32_t PanelHealth(const cClientCompany& company)
{
    const cServerBattleCompany* pServer = company.m_pServerCompany;
    // A siege engine is measured by its first unit alone. If that unit, its data or a positive
    // maximum is lacking, the strength is used, which also keeps the division below from dividing
    // by zero.
    if (pServer && CompanyUnitClass(company) >= kBLIFirstSiegeClass && pServer->GetFirstUnit())
    {
        const cServerBattleGameObjectData* pData = pServer->GetFirstUnit()->GetData();
        if (pData && pData->m_MaxHitPoints.raw > 0)
            return int32_t(int64_t(pData->m_HitPoints.raw) * 100 / pData->m_MaxHitPoints.raw);
    }
    return company.GetStrengthPercent();
}

void FillCompanyPanel(int32_t i, cClientCompany& company)
{
    DlgItem* pButton = PanelItem(u"Bli_company", i);
    if (pButton)
    {
        const std::u16string name = company.m_pUnitType ? company.m_pUnitType->GetDisplayName() : std::u16string();
        rli::SetHelpText(pButton, name);
        rli::SetBitmap(pButton, u"company_backgrounds");
        rli::Show(pButton, true);
        // The morale level picks the frame of the background, so it has to be a valid frame number
        // of that bitmap.
        pButton->SetBaseImpId(DLG_BASE_IMP_1, company.GetMoraleLevel());
        if (company.m_pUnitType && !company.m_pUnitType->m_Icon.empty())
            rli::AddBitmap(pButton, company.m_pUnitType->m_Icon.c_str());
        // The panel remembers the company by ID and not by its place in the strip, which changes
        // with sorting and scrolling.
        pButton->SetUserValue(company.m_iCompanyId);
        if (company.m_bSelected)
            rli::AddBitmap(pButton, u"company_selection_box");
        rli::Enable(pButton, !IsSelectionBlocked(&company, true));
    }
    if (DlgItem* pHealth = PanelItem(u"Bli_health", i))
    {
        if (auto* pSlider = dynamic_cast<DlgSlider*>(pHealth))
            pSlider->SetPosition(PanelHealth(company));
        rli::Show(pHealth, true);
    }
    if (DlgItem* pEngaged = PanelItem(u"Bli_CompanyEngaged", i))
    {
        const int32_t code = company.GetEngagement();
        // Besides hiding the mark of an unengaged company, the range test guards the table index:
        // the names from 4 on are combat ratings, not engagement marks.
        if (code < 0 || code > 3)
            rli::Show(pEngaged, false);
        else
        {
            rli::SetBitmap(pEngaged, gBLIImageNames[code]);
            rli::Show(pEngaged, true);
        }
    }
}

// The knight block of the single selected company.
void FillKnightBlock(cBattleLevelInterface& ui, cClientBattle& battle, cClientCompany& company)
{
    // This variable shares its name with the namespace rli. Both work side by side because a name
    // before :: is looked up only among namespaces, types and templates, so rli::Item is still the
    // namespace's function.
    cResourceLevelInterface& rli = *gGame.m_User.m_pResourceInterface;
    const cVassal* pVassal =
        company.m_iVassalID != -1 && g_pVassalSystem ? g_pVassalSystem->FindVassal(company.m_iVassalID) : nullptr;
    DlgItem* pPortrait = rli::Item(u"bli_knight_portrait");
    DlgItem* pName = rli::Item(u"bli_knight_name");
    const int32_t unitClass = CompanyUnitClass(company);
    std::u16string portrait;
    // The first match decides the portrait: a vassal, then a garrison captain, then the engineer
    // of a ballista, catapult or mangonel. For other companies the name stays empty and a null
    // bitmap is set.
    if (pVassal)
        portrait = GetVassalPortraitName(false, pVassal->m_iType, pVassal->m_uPortrait);
    else if (company.m_iGarrisonKind != cClientCompany::kNoGarrison)
    {
        // The kind is appended as a decimal number, so kind 2 gives
        // "portrait_garrisoncaptain_lg02". Widening char by char is enough because the text is
        // plain ASCII.
        const std::string text = "portrait_garrisoncaptain_lg0" + std::to_string(company.m_iGarrisonKind);
        portrait.assign(text.begin(), text.end());
    }
    else if (unitClass == BASIC_BALLISTA || unitClass == BASIC_CATAPULT || unitClass == BASIC_MANGONEL)
    {
        const int32_t variant = unitClass == BASIC_BALLISTA ? 8 : unitClass == BASIC_CATAPULT ? 2 : 10;
        portrait = GetVassalPortraitName(false, VASSAL_SIEGE_ENGINEER, variant);
    }
    rli::SetBitmap(pPortrait, portrait.empty() ? nullptr : portrait.c_str());
    if (pVassal)
    {
        if (pVassal->GetName())
            rli::SetText(pName, pVassal->GetName());
        rli::Show(pName, true);
        rli.SetSelection(pVassal->m_iVassalID, pVassal->IsSpecial() ? 4 : 0);
    }
    else
    {
        SetKeywordValue(34, company.m_pUnitType ? company.m_pUnitType->m_iID : -1);
        char16_t text[256] = {};
        if (GetPhraseText(u"T_Garrison_Commander", text, 256))
            rli::SetText(pName, text);
        rli.SetSelection(-1, -1);
    }
    // Has to come after the name was set above: while the rating dialog is open, the unit type's
    // name replaces the vassal's or commander's name, with the mercenary word in brackets for a
    // special vassal.
    if (rli::IsOpen(u"BLI_CombatRating_Dlg"))
    {
        ui.UpdateCombatRating(&battle, &company);
        std::u16string name = company.m_pUnitType ? company.m_pUnitType->GetDisplayName() : std::u16string();
        if (pVassal && pVassal->IsSpecial())
        {
            char16_t mercenary[128] = {};
            GetPhraseText(u"T_Mercenary", mercenary, 128);
            name += u" (";
            name += mercenary;
            name += u")";
        }
        rli::SetText(pName, name);
    }
}
}  // namespace

cBattleLevelInterface::cBattleLevelInterface() { Reset(); }

void cBattleLevelInterface::Reset()
{
    m_pFocusCompany = nullptr;
    m_iSavedFocusID = -1;
    m_iSortOrder = 0;
    m_iLastGroup = -1;
    m_bScripted = 0;
    gBLISavedSelection.clear();
    gBLIShowSiege = 0;
}

// ---------------------------------------------------------------------------
// the save chunk

void cBattleLevelInterface::Save(cByteWriter& out) const
{
    // Load reads the fields in exactly this order and width, so the two must change together, with
    // the version telling the layouts apart.
    out.WriteS32(kSaveVersion);
    out.WriteU8(gBLIShowSiege);
    out.WriteU8(m_bScripted);
    out.WriteS32(m_iCompanyCount);
    out.WriteS32(m_iScrollOffset);
    // Saved as an ID because a pointer means nothing in a later session; -1 stands for no focus.
    out.WriteS32(m_pFocusCompany ? m_pFocusCompany->m_iCompanyId : -1);
    out.WriteU8(m_iSortOrder);
    out.WriteS32(m_iLastGroup);
    if (cClientBattle* pBattle = Battle())
        for (const cClientCompany* c : pBattle->m_Companies)
            if (c && c->m_bSelected && IsUserCompany(*c))
                out.WriteS32(c->m_iCompanyId);
    // Ends the ID list, and is written without a battle as well, so Load finds an empty list
    // instead of running on.
    out.WriteS32(-1);
}

bool cBattleLevelInterface::Load(cByteReader& in)
{
    int32_t version = 0;
    if (!in.ReadS32(version))
        return false;
    // A negative version counts as success and leaves the present state untouched.
    if (version < 0)
        return true;
    // The fixed fields are read into locals first, so a chunk that breaks off among them returns
    // false with no member changed.
    uint8_t showSiege = 0, scripted = 0, sortOrder = 0;
    int32_t count = 0, offset = 0, focus = -1, lastGroup = -1;
    // Version 0 has no such byte, and showSiege then keeps its 0.
    if (version > 0 && !in.ReadU8(showSiege))
        return false;
    if (!in.ReadU8(scripted) || !in.ReadS32(count) || !in.ReadS32(offset) || !in.ReadS32(focus) ||
        !in.ReadU8(sortOrder) || !in.ReadS32(lastGroup))
        return false;
    gBLIShowSiege = showSiege;
    m_bScripted = scripted;
    m_iCompanyCount = count;
    m_iScrollOffset = offset;
    m_iSavedFocusID = focus;
    // The company cannot be looked up yet; RestoreSelection sets the pointer from the saved ID.
    m_pFocusCompany = nullptr;
    m_iSortOrder = sortOrder;
    m_iLastGroup = lastGroup;
    gBLISavedSelection.clear();
    // The selected IDs run to the end mark; a chunk cut before it keeps what
    // was read.
    int32_t id = 0;
    // Asking for four remaining bytes first ends the loop before a half-written ID, so a short
    // list is no failure. The set drops duplicate IDs.
    while (in.Remaining() >= 4 && in.ReadS32(id) && id != -1)
        gBLISavedSelection.insert(id);
    return true;
}

void cBattleLevelInterface::RestoreSelection()
{
    cClientBattle* pBattle = Battle();
    if (!pBattle)
        return;
    m_pFocusCompany = nullptr;
    for (cClientCompany* c : pBattle->m_Companies)
    {
        if (!c)
            continue;
        // erase both tests and removes, so an ID is used up by its company and a second call does
        // not select it again. Flags that are already set are kept; nothing is deselected here.
        if (IsUserCompany(*c) && gBLISavedSelection.erase(c->m_iCompanyId) > 0)
            c->m_bSelected = true;
        if (c->m_iCompanyId == m_iSavedFocusID)
            m_pFocusCompany = c;
    }
}

// ---------------------------------------------------------------------------
// the strip

void cBattleLevelInterface::Update()
{
    // A pending refresh is not lost when this returns early: the flag stays set and is served once
    // the combat map is current again.
    if (!gGame.IsCombatMapCurrent())
        return;
    if (m_bRefreshPending)
    {
        // Cleared before the redraw, so a refresh asked for during it survives to the next Update.
        m_bRefreshPending = 0;
        UpdateCompanyPanels(m_iSortOrder, gBLIShowSiege);
    }
    gGame.m_User.UpdateCompanySelectionMarkers();
    if (rli::IsOpen(u"BLI_CombatRating_Dlg"))
    {
        cClientBattle* pBattle = Battle();
        if (!pBattle)
            return;
        int32_t selected = 0;
        for (const cClientCompany* c : pBattle->m_Companies)
            if (c && IsUserSelectedCompany(*c))
                ++selected;
        // The rating dialog describes one company, so it closes as soon as none or several are
        // selected.
        if (selected != 1)
            rli::CloseIfOpen(u"BLI_CombatRating_Dlg");
    }
    const cResourceLevelInterface& rli = *gGame.m_User.m_pResourceInterface;
    GetSecondaryInfoPanel().UpdateForSelection(rli.m_iSelectedID, rli.m_iSelectionKind);
}

// Fills the list with one kind, units or siege engines, but counts the selection over both. With
// two infantry companies and one selected catapult while units are shown, the list holds 2, the
// result is 1 and pSingle is the catapult. pSingle is the first selected company, so it is the
// only one just when the result is 1.
int32_t cBattleLevelInterface::BuildStripList(int32_t iSortOrder, int32_t iShowSiege,
                                              std::vector<cClientCompany*>& list, cClientCompany*& pSingle) const
{
    list.clear();
    pSingle = nullptr;
    int32_t selected = 0;
    cClientBattle* pBattle = Battle();
    if (!pBattle)
        return 0;
    for (cClientCompany* c : pBattle->m_Companies)
    {
        if (!c || !IsUserCompany(*c) || !HasLivingUnits(*c))
            continue;
        const int32_t unitClass = CompanyUnitClass(*c);
        if (unitClass == kBLICauldronClass)
            continue;
        // Both sides are brought to 0 or 1 before comparing, so any nonzero iShowSiege asks for
        // siege engines.
        if ((unitClass >= kBLIFirstSiegeClass ? 1 : 0) == (iShowSiege ? 1 : 0))
            list.push_back(c);
        // The count rises for each selected company, while the pointer is taken only when the
        // count was still 0.
        if (c->m_bSelected && selected++ == 0)
            pSingle = c;
    }
    // Any other order leaves the companies in the order of the battle's list.
    if (iSortOrder >= 0 && iSortOrder < kSortOrders)
        std::sort(list.begin(), list.end(), [iSortOrder](const cClientCompany* a, const cClientCompany* b) {
            return SortDifference(*a, *b, iSortOrder) < 0;
        });
    return selected;
}

void cBattleLevelInterface::UpdateCompanyPanels(int32_t iSortOrder, int32_t iShowSiege)
{
    cClientBattle* pBattle = Battle();
    if (!pBattle || dynamic_cast<cClientVectorGame*>(g_pClientGame))
        return;
    const bool bBattleOnly = GetMapEditor().m_iScenarioType == eScenarioType_Battle;
    rli::Show(rli::Item(u"Bli_resource_level"), !bBattleOnly);
    rli::Show(rli::Item(u"bli_victory_conditions"), bBattleOnly);

    // The list is a member, so it outlives the redraw; PanelCompanyIndex returns positions that
    // fit it until the next rebuild.
    std::vector<cClientCompany*>& list = m_StripList;
    cClientCompany* pSingle = nullptr;
    const int32_t selected = BuildStripList(iSortOrder, iShowSiege, list, pSingle);
    m_iCompanyCount = int32_t(list.size());

    DlgItem* pLeft = rli::Item(u"Bli_Company_Left");
    DlgItem* pRight = rli::Item(u"Bli_Company_Right");
    rli::Show(pLeft, false);
    rli::Show(pRight, false);
    // Companies may have been lost since the last redraw. With ten panels, 14 companies and an
    // offset of 6, the last valid offset is 4 and the strip moves back to it; with 7 companies it
    // is 0.
    if (m_iScrollOffset + kPanels >= m_iCompanyCount)
    {
        // Clamped to the last ten; a shorter list starts at its first company.
        const int32_t last = std::max(m_iCompanyCount - kPanels, 0);
        m_iScrollOffset = std::min(m_iScrollOffset, last);
    }
    int32_t panel = 0;
    for (; panel < std::min<int32_t>(m_iCompanyCount, kPanels); ++panel)
    {
        const int32_t index = m_iScrollOffset + panel;
        if (index >= m_iCompanyCount)
            break;
        // Hides the panel with its children first; only the panel itself is shown again below, and
        // FillCompanyPanel decides about each child. Parts left from the company shown before
        // would otherwise remain.
        rli::ShowTree(PanelItem(u"Bli_companyInfo", panel), false);
        // A panel at either end gives way to an arrow when there is more to see on that side. With
        // 14 companies and offset 2, panels 0 and 9 are arrows and the other eight show indices 3
        // to 10. PanelCompanyIndex repeats these rules and must change with them.
        if (panel == 0 && m_iScrollOffset > 0)
        {
            rli::Show(pLeft, true);
            continue;
        }
        if (panel == kPanels - 1 && m_iScrollOffset != m_iCompanyCount - kPanels)
        {
            rli::Show(pRight, true);
            continue;
        }
        rli::Show(PanelItem(u"Bli_companyInfo", panel), true);
        FillCompanyPanel(panel, *list[size_t(index)]);
    }
    for (; panel < kPanels; ++panel)
        rli::ShowTree(PanelItem(u"Bli_companyInfo", panel), false);

    UpdateActionButtons();

    // The block with its portrait and name.
    rli::ShowTree(rli::Item(u"bli_knight_info"), false);
    gBLIShowUnitPortrait = 0;
    // The single company may belong to the kind not shown on the strip, as the count covers both,
    // and still gets its knight block.
    if (selected == 1 && pSingle)
    {
        gBLIShowUnitPortrait = 1;
        rli::ShowTree(rli::Item(u"bli_knight_info"), true);
        FillKnightBlock(*this, *pBattle, *pSingle);
    }
    else
    {
        rli::Show(rli::Item(u"bli_knight_name"), false);
        gGame.m_User.m_pResourceInterface->SetSelection(-1, -1);
    }
    DepressRadio(gBLIShowSiege ? u"bli_toggle_siege" : u"bli_toggle_units");
    rli::Show(rli::Item(u"bli_withdraw"), false);
    if (g_pResourceBattleSystem && g_pResourceBattleSystem->m_pCurrentCombat)
        rli::Show(rli::Item(u"bli_withdraw"), true);
}

// Maps a panel to its place in the strip list, or -1 for an arrow, an empty panel or a number out
// of range. With 14 companies and offset 4, panel 0 is the left arrow and gives -1, while panel 9
// gives 13, as there is nothing further to the right.
int32_t cBattleLevelInterface::PanelCompanyIndex(int32_t iPanel) const
{
    if (iPanel < 0 || iPanel >= kPanels)
        return -1;
    if (iPanel == 0 && m_iScrollOffset > 0)
        return -1;
    // The count is tested here because any panel number may come in; the drawing loop never
    // reaches the last panel of a shorter strip.
    if (iPanel == kPanels - 1 && m_iCompanyCount >= kPanels && m_iScrollOffset != m_iCompanyCount - kPanels)
        return -1;
    const int32_t index = m_iScrollOffset + iPanel;
    return index < m_iCompanyCount ? index : -1;
}

void cBattleLevelInterface::SortAndRefresh(int32_t iSortOrder)
{
    UpdateCompanyPanels(SetSortOrder(iSortOrder), gBLIShowSiege);
}

int32_t cBattleLevelInterface::SetSortOrder(int32_t iRequested)
{
    int32_t order = iRequested;
    // Asking again for the rising order in use turns it into the falling one: 2 followed by 2
    // gives 3. Asking for 2 once more finds 3 in use and goes back to 2.
    if ((m_iSortOrder == 0 || m_iSortOrder == 2 || m_iSortOrder == 4) && iRequested == m_iSortOrder)
        order = iRequested + 1;
    if (m_iSortOrder < kSortOrders)
        DepressRadio(SortButtonName(m_iSortOrder));
    // Stored in a byte, so -1 becomes 255. Both lie outside the sort orders and leave the list
    // unsorted.
    m_iSortOrder = uint8_t(order);
    if (order >= 0 && order < kSortOrders)
        DepressRadio(SortButtonName(order));
    return order;
}

void cBattleLevelInterface::Scroll(bool bLeft)
{
    if (m_iCompanyCount < kPanels)
        return;
    // The highest offset that still fills the strip: 14 companies on ten panels give 4. Both
    // directions stop at their end without a redraw, and a last step that is too long is cut to
    // fit.
    const int32_t last = m_iCompanyCount - kPanels;
    if (bLeft)
    {
        if (m_iScrollOffset == 0)
            return;
        m_iScrollOffset = std::max(m_iScrollOffset - kScrollStep, 0);
    }
    else
    {
        if (m_iScrollOffset == last)
            return;
        m_iScrollOffset = std::min(m_iScrollOffset + kScrollStep, last);
    }
    UpdateCompanyPanels(m_iSortOrder, gBLIShowSiege);
}

// ---------------------------------------------------------------------------
// selection

void cBattleLevelInterface::ClickCompany(cClientCompany* pCompany)
{
    if (!pCompany)
    {
        if (!GetScriptInterface().IsCompanyDeselectDisabled())
            DeselectAll();
        return;
    }
    if (IsSelectionBlocked(pCompany, true))
        return;
    // Shift turns only this company over and keeps the rest. Alt replaces the selection with the
    // user's living companies of the same type.
    if (gGame.m_bShift)
        pCompany->m_bSelected = !pCompany->m_bSelected;
    else if (gGame.m_bAlt)
        SelectUnitType(pCompany->m_pUnitType ? pCompany->m_pUnitType->m_iID : -1);
    else
    {
        // When a script forbids deselecting, this does nothing and the click adds the company to
        // those already selected.
        DeselectAll();
        pCompany->m_bSelected = true;
        m_pPortraitUnitType = pCompany->m_pUnitType;
    }
}

void cBattleLevelInterface::AddToSelection(cClientCompany* pCompany)
{
    // Passes false for the script's list where ClickCompany passes true, so a company barred from
    // clicks is not necessarily barred here. Cauldron companies are refused, in keeping with the
    // strip, which leaves them out.
    if (!pCompany || CompanyUnitClass(*pCompany) == kBLICauldronClass || IsSelectionBlocked(pCompany, false) ||
        pCompany->m_bSelected)
        return;
    pCompany->m_bSelected = true;
    m_pPortraitUnitType = pCompany->m_pUnitType;
}

void cBattleLevelInterface::DeselectAll()
{
    // Tested here so that it holds for every caller: SelectUnitType and a group's Select then add
    // to the old selection instead of replacing it.
    if (GetScriptInterface().IsCompanyDeselectDisabled())
        return;
    if (cClientBattle* pBattle = Battle())
        for (cClientCompany* c : pBattle->m_Companies)
            if (c && IsUserCompany(*c))
                c->m_bSelected = false;
    m_pPortraitUnitType = nullptr;
}

void cBattleLevelInterface::SelectUnitType(int32_t iUnitTypeID)
{
    if (!gGame.IsCombatMapCurrent())
        return;
    DeselectAll();
    if (cClientBattle* pBattle = Battle())
        for (cClientCompany* c : pBattle->m_Companies)
            if (c && IsUserCompany(*c) && HasLivingUnits(*c) && c->m_pUnitType &&
                c->m_pUnitType->m_iID == iUnitTypeID)
                c->m_bSelected = true;
}

// Does not check the index; SaveGroup and SelectGroup test range and battle before they build one.
cCompanyGroup::cCompanyGroup(cClientBattle& battle, int32_t iIndex) : m_Battle(battle), m_iIndex(iIndex) {}

void cCompanyGroup::Save()
{
    cDynArray<int32_t>& group = m_Battle.m_Groups[m_iIndex];
    // Saving replaces the group, so doing it with nothing selected empties it.
    group.Clear();
    for (const cClientCompany* c : m_Battle.m_Companies)
        if (c && c->m_bSelected && IsUserCompany(*c) && HasLivingUnits(*c))
            group.Add(c->m_iCompanyId);
}

void cCompanyGroup::Select(cBattleLevelInterface& ui) const
{
    ui.DeselectAll();
    // The group holds IDs, not pointers, so a member that is no longer in the battle is simply not
    // found and skipped.
    for (int32_t id : m_Battle.m_Groups[m_iIndex])
        if (cClientCompany* c = m_Battle.FindCompany(id))
            c->m_bSelected = true;
}

void cCompanyGroup::CenterView() const
{
    for (int32_t id : m_Battle.m_Groups[m_iIndex])
    {
        const cClientCompany* c = m_Battle.FindCompany(id);
        // The view goes to the first member with living units, not to the middle of the group;
        // with none left it stays where it is.
        if (c && HasLivingUnits(*c))
        {
            CenterCombatViewOn(*c);
            return;
        }
    }
}

void cBattleLevelInterface::SaveGroup(int32_t iGroup)
{
    if (iGroup >= 0 && iGroup < kGroups && Battle())
        cCompanyGroup(*Battle(), iGroup).Save();
}

void cBattleLevelInterface::SelectGroup(int32_t iGroup)
{
    if (iGroup < 0 || iGroup >= kGroups || !Battle())
        return;
    const cCompanyGroup group(*Battle(), iGroup);
    // The first call for group 2 selects it and a second one in a row moves the view to it,
    // leaving the selection alone. After Reset the last group is -1, which no valid index equals.
    if (iGroup == m_iLastGroup)
    {
        group.CenterView();
        return;
    }
    group.Select(*this);
    m_iLastGroup = iGroup;
}

void cBattleLevelInterface::GotoSelectedCompany()
{
    if (cClientBattle* pBattle = Battle())
        for (const cClientCompany* c : pBattle->m_Companies)
            if (c && c->m_bSelected && IsUserCompany(*c))
            {
                CenterCombatViewOn(*c);
                return;
            }
}

int32_t cBattleLevelInterface::GetCompanyOwnerByVassal(int32_t iVassalID) const
{
    cClientBattle* pBattle = Battle();
    // Companies without a vassal carry -1 themselves, so without this test a search for -1 would
    // return the owner of the first such company.
    if (iVassalID == -1 || !pBattle)
        return -1;
    for (const cClientCompany* c : pBattle->m_Companies)
        if (c && c->m_iVassalID == iVassalID)
            return c->GetOwner();
    return -1;
}

void cBattleLevelInterface::CenterOnCompany(const cClientCompany& company) { CenterCombatViewOn(company); }
