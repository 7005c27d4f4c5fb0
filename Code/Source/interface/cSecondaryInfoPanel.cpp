/*
 * Keeps the five-tab information panel in step with what is selected on the map.
 * UpdateSecondaryInfoPanel reads the selection's ID and kind; on the kingdom map
 * UpdateForSelection may then close the panel or change its tab, and Refresh places the panel,
 * sets the tab buttons and fills the current page. The tab rules work on a small set of facts
 * gathered by ReadSelection, so choosing a tab needs no further look at the game. SelectTab swaps
 * the page dialogs and sets m_bForceRefresh, which the next Refresh passes to the page and then
 * clears. The page functions write into dialog items found by name, mostly hiding an item first so
 * that nothing of the previous selection stays.
 */
#include "interface/cSecondaryInfoPanel.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cPlayer.h"
#include "houses/cRatingTuning.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/SecondaryInfoItems.h"
#include "interface/User.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cResourceLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceFiefParcel.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

using namespace secondary_info;

namespace
{
bool UserActive() { return gGame.IsPlayerActive(UserHouse()); }
bool BattleOpen() { return gGame.m_bTacticalBattleOpen != 0; }

constexpr const char16_t* kPanel = u"RLI_SecondaryInfoPanel";
// The same tab number indexes this table and kPages, so both must keep the order of the TAB_
// values.
constexpr const char16_t* kTabButtons[cSecondaryInfoPanel::kTabs] = {u"SIP_Tab1", u"SIP_Tab2", u"SIP_Tab3",
                                                                    u"SIP_Tab4", u"SIP_Tab5"};
constexpr const char16_t* kPages[cSecondaryInfoPanel::kTabs] = {
    u"RLI_SecondaryInfo_Vassal", u"RLI_SecondaryInfo_Parcel", u"RLI_SecondaryInfo_Army",
    u"RLI_SecondaryInfo_Battles", u"RLI_SecondaryInfo_Realm"};
// ShowParcelSubPanel numbers these from 1 in this order: 1 is the farm and manor panel, 4 the fief
// and castle panel. Moving an entry changes which panel those callers show.
constexpr const char16_t* kSubPanels[4] = {u"RLI_SecondaryInfo_Farm_Manor", u"RLI_SecondaryInfo_Town_City",
                                           u"RLI_SecondaryInfo_Church_Cathedral", u"RLI_SecondaryInfo_Fief_Castle"};
constexpr const char16_t* kKingdomBitmap = u"secondary info panel 244x327";
constexpr const char16_t* kBattleBitmap = u"secondary info panel 243x345";
// Rectangle B reaches this much lower than rectangle A.
constexpr int32_t kBattleExtraHeight = 31;
// Item flag held by the button of the selected tab and also by disabled tab buttons; SelectTab and
// UpdateTabStates both set and clear it.
constexpr uint32_t kKeptPressed = 0x800;


std::u16string RegionName(const cServerResourceParcel* pParcel)
{
    const cRegion* pRegion = RegionOf(pParcel);
    return pRegion ? pRegion->GetName() : u"";
}

// Callers hand c_str() of the result straight to Item. The temporary string lives until that full
// expression ends, so the pointer must not be kept.
std::u16string Name(const char16_t* pItem, const char16_t* pSuffix) { return std::u16string(pItem) + pSuffix; }

// The item's user value and a bitmap set from a table row.
struct sIcon
{
    const char16_t* pBitmap;
    const char16_t* pHelp;
};

// Sets the picture and the mouse help together, so an item that changes its icon never keeps the
// help text of the former one.
void ShowIcon(const char16_t* pItem, const sIcon& icon)
{
    DlgItem* p = Item(pItem);
    SetBitmap(p, icon.pBitmap);
    SetHelp(p, icon.pHelp);
    Show(p, true);
}

// Companies of a garrison army: siege (unit class 6 and above), missile (a
// shooting type), the rest infantry.
struct sGarrisonCounts
{
    int32_t infantry = 0, missile = 0, siege = 0;
};

// Counts companies, not men. A parcel without a garrison army gives three zeros, and a company
// without a unit type is left out of all three counts.
sGarrisonCounts CountGarrison(const cServerResourceParcel& parcel)
{
    sGarrisonCounts counts;
    const cServerResourceArmy* pArmy = parcel.GetGarrisonArmy();
    if (!pArmy)
        return counts;
    const cServerResourceArmyData& army = pArmy->GetArmyData();
    for (int32_t k = 0; k < army.GetKnightCount(); ++k)
    {
        const cKnightData& knight = army.GetKnight(k)->GetData();
        for (int32_t c = 0; c < knight.GetCompanyCount(); ++c)
        {
            const cKnightCompany* pCompany = knight.GetCompany(c);
            if (!pCompany->m_pUnitType)
                continue;
            // The siege test comes first, so a siege company whose basic type is missile counts
            // once, as siege.
            if (pCompany->IsSiege())
                ++counts.siege;
            else if (pCompany->m_pUnitType->m_Stats.m_iBasicType == BASIC_MISSILE)
                ++counts.missile;
            else
                ++counts.infantry;
        }
    }
    return counts;
}

// The seven names have a fixed order: 1, 3 and 5 take the infantry, missile and siege numbers,
// while 0, 2, 4 and 6 are merely shown or hidden. A null pCounts hides all seven.
void ShowGarrison(const char16_t* const (&items)[7], const sGarrisonCounts* pCounts)
{
    for (const char16_t* pName : items)
        Show(Item(pName), pCounts != nullptr);
    if (!pCounts)
        return;
    ShowText(Item(items[1]), WFormat(u"%d", pCounts->infantry));
    ShowText(Item(items[3]), WFormat(u"%d", pCounts->missile));
    ShowText(Item(items[5]), WFormat(u"%d", pCounts->siege));
}

constexpr const char16_t* kCityGarrison[7] = {
    u"RLI_SIPP_FC_Garrison1",         u"RLI_SIPP_TC_Garrison_Infantry", u"RLI_SIPP_TC_Garrison_Infantry_GFX",
    u"RLI_SIPP_TC_Garrison_Missile",  u"RLI_SIPP_TC_Garrison_Missile_GFX", u"RLI_SIPP_TC_Garrison_Siege",
    u"RLI_SIPP_TC_Garrison_Siege_GFX"};
constexpr const char16_t* kFiefGarrison[7] = {
    u"RLI_SIPP_FC_Garrison",          u"RLI_SIPP_FC_Garrison_Infantry", u"RLI_SIPP_FC_Garrison_Infantry_GFX",
    u"RLI_SIPP_FC_Garrison_Missile",  u"RLI_SIPP_FC_Garrison_Missile_GFX", u"RLI_SIPP_FC_Garrison_Siege",
    u"RLI_SIPP_FC_Garrison_Siege_GFX"};

// Clamps a parcel level to an index 0..4 for the revenue and morale tables: -1 gives 0, 3 stays 3,
// 7 gives 4.
int32_t LevelSlot(int32_t level) { return level < 0 ? 0 : level >= 5 ? 4 : level; }

// The script's number operand; false (error 6 or 14 raised) otherwise.
bool PopTab(GSInterpreter* p, int32_t& out)
{
    // The output is set before any check, so it holds 0 even when there is no operand; callers
    // still have to test the result.
    out = 0;
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(6);
        return false;
    }
    return p->PopInteger(out);
}
}  // namespace

// ---------------------------------------------------------------------------
// the tab choices

cSecondaryInfoPanel::SelectionFacts cSecondaryInfoPanel::ReadSelection(int32_t id, int32_t kind)
{
    SelectionFacts facts;
    facts.bBattleOpen = BattleOpen();
    // For kind 6 the ID is a parcel ID, as ShowParcelPage shows, so it must not be looked up as a
    // vassal. The vassal facts keep their defaults, as they do for an unknown vassal.
    if (kind == 6)
        return facts;
    if (const cVassal* pVassal = Vassal(id))
    {
        facts.bKnownVassal = true;
        facts.bHasParcel = pVassal->m_iAssignedParcel != -1;
        facts.bMercenary = pVassal->m_iMercenaryID != -1;
        facts.bLeadsArmy = ArmyOf(*pVassal) != nullptr;
    }
    return facts;
}

// The tab for a panel being opened, from the kind of selection alone except for kinds 1 to 4:
// there a known vassal with a parcel opens the parcel tab and any other the vassal tab. Kind -1,
// nothing selected, falls to the default and opens the realm tab.
int32_t cSecondaryInfoPanel::ChooseOpenTab(int32_t kind, const SelectionFacts& facts)
{
    switch (kind)
    {
    case 0:
        return TAB_VASSAL;
    case 1: case 2: case 3: case 4:
        return facts.bKnownVassal && facts.bHasParcel ? TAB_PARCEL : TAB_VASSAL;
    case 5: case 6:
        return TAB_PARCEL;
    case 7:
        return TAB_ARMY;
    default:
        return TAB_REALM;
    }
}

// The tab for a panel that is already open: the current one is kept as long as it suits the new
// selection. A selected parcel (6) keeps the parcel, battles and realm tabs; no selection (-1)
// keeps the battles and realm tabs.
int32_t cSecondaryInfoPanel::ChooseFollowTab(int32_t current, int32_t kind, const SelectionFacts& facts)
{
    if (kind == 6)
        return current == TAB_PARCEL || current == TAB_BATTLES || current == TAB_REALM ? current : TAB_PARCEL;
    if (kind == -1)
        return current == TAB_BATTLES || current == TAB_REALM ? current : TAB_REALM;
    int32_t wanted = current;
    // The two tests run in this order because the first can lead into the second. With the army
    // tab current and a vassal who has neither army nor parcel, wanted goes from army to parcel
    // and then to vassal; in the reverse order it would stop at parcel. The battles and realm tabs
    // pass through unchanged.
    if (wanted == TAB_ARMY && !facts.bLeadsArmy)
        wanted = TAB_PARCEL;
    if (wanted == TAB_PARCEL && (!facts.bHasParcel || facts.bMercenary))
        wanted = TAB_VASSAL;
    return wanted;
}

// Starts from all tabs and strikes out those that do not apply. A selected parcel leaves parcel,
// battles and realm; an unknown or missing vassal leaves battles and realm.
uint32_t cSecondaryInfoPanel::EnabledTabs(int32_t kind, const SelectionFacts& facts)
{
    uint32_t tabs = kAllTabs;
    if (kind == 6)
        tabs &= ~(TabBit(TAB_VASSAL) | TabBit(TAB_ARMY));
    else if (facts.bKnownVassal)
    {
        // During an open battle a known vassal leaves just the vassal tab, whatever parcel or army
        // he has.
        if (facts.bBattleOpen)
            tabs &= ~(TabBit(TAB_ARMY) | TabBit(TAB_PARCEL) | TabBit(TAB_BATTLES) | TabBit(TAB_REALM));
        else
        {
            if (!facts.bHasParcel || facts.bMercenary)
                tabs &= ~TabBit(TAB_PARCEL);
            if (!facts.bLeadsArmy)
                tabs &= ~TabBit(TAB_ARMY);
        }
    }
    else
        tabs &= ~(TabBit(TAB_VASSAL) | TabBit(TAB_ARMY) | TabBit(TAB_PARCEL));
    return tabs;
}

// ---------------------------------------------------------------------------
// the panel

bool cSecondaryInfoPanel::IsOpen() const { return IsDialogOpen(kPanel); }

// The tab buttons and sub-panels are found at each use: a kept pointer would
// outlive a dialog manager made anew (a device reset, a test's own manager).
DlgItem* cSecondaryInfoPanel::TabButton(int32_t tab)
{
    // An index outside the tabs gives null, which lets SelectTab ask for the old button even when
    // no tab was selected before.
    return tab >= 0 && tab < kTabs ? Item(kTabButtons[tab]) : nullptr;
}

// An index outside the tabs does nothing, so SelectTab may call this without knowing whether a
// page is open. The parcel page takes its four sub-panel dialogs with it.
void cSecondaryInfoPanel::ClosePage(int32_t tab)
{
    if (tab < 0 || tab >= kTabs)
        return;
    CloseGameDialog(kPages[tab]);
    if (tab == TAB_PARCEL)
        for (const char16_t* pName : kSubPanels)
            CloseGameDialog(pName);
}

// Dialogs that are already open are not opened again. All four sub-panels open together with the
// parcel page; ShowParcelSubPanel later decides which one is visible.
void cSecondaryInfoPanel::OpenPage(int32_t tab)
{
    if (tab < 0 || tab >= kTabs)
        return;
    if (!IsDialogOpen(kPages[tab]))
        OpenGameDialog(kPages[tab]);
    if (tab == TAB_PARCEL)
        for (const char16_t* pName : kSubPanels)
            if (!IsDialogOpen(pName))
                OpenGameDialog(pName);
}

void cSecondaryInfoPanel::Open(int32_t id, int32_t kind)
{
    if (!UserActive())
        return;
    CloseGameDialog(u"RLI_MessageLog_Panel");
    if (g_pDlgSys)
        g_pDlgSys->SetCurrentDialog(nullptr);
    // A panel that is already open is kept and just changes its tab. If the dialog cannot be
    // opened, no tab is selected, so no page opens without its panel.
    if (!IsOpen() && !OpenGameDialog(kPanel))
        return;
    SelectTab(ChooseOpenTab(kind, ReadSelection(id, kind)));
}

void cSecondaryInfoPanel::Open()
{
    int32_t id = -1, kind = -1;
    GetResourceSelection(id, kind);
    Open(id, kind);
}

// Closes the panel and the page of the current tab. The page is closed while m_iTab still names
// it. The tab is then reset even if the panel was not open, because SelectTab ignores the current
// tab and would otherwise open no page when the same tab is chosen next time.
void cSecondaryInfoPanel::Close()
{
    if (IsOpen())
    {
        CloseGameDialog(kPanel);
        ClosePage(m_iTab);
    }
    m_iTab = TAB_NONE;
}

void cSecondaryInfoPanel::Toggle()
{
    if (IsOpen())
        Close();
    else
        Open();
}

// Changes the page and moves the pressed look from the old tab button to the new one. Choosing the
// current tab again or a number outside the tabs does nothing, so it forces no redraw either.
void cSecondaryInfoPanel::SelectTab(int32_t tab)
{
    if (tab == m_iTab || tab < 0 || tab >= kTabs)
        return;
    ClosePage(m_iTab);
    if (DlgItem* pOld = TabButton(m_iTab))
    {
        pOld->SetFlag(kKeptPressed, false);
        if (auto* pButton = dynamic_cast<DlgButton*>(pOld))
            pButton->SetState(DLG_BTN_STATE_DEPRESSED, false);
    }
    // Stored after the old page is closed and the old button released, since both steps above
    // still need the former index.
    m_iTab = tab;
    if (DlgItem* pNew = TabButton(tab))
    {
        pNew->SetFlag(kKeptPressed, true);
        if (auto* pButton = dynamic_cast<DlgButton*>(pNew))
            pButton->SetState(DLG_BTN_STATE_DEPRESSED, true);
    }
    OpenPage(tab);
    // The newly opened page has not been filled yet; the next Refresh sees this flag and passes it
    // on as bForce.
    m_bForceRefresh = 1;
}

// Brings the tab buttons in line with EnabledTabs. A button is touched just when it changes
// between disabled and enabled; since this runs with each Refresh, setting an enabled button to
// normal every time would release the pressed look of the selected tab.
void cSecondaryInfoPanel::UpdateTabStates(int32_t id, int32_t kind)
{
    if (!IsOpen())
        return;
    // Every tab is enabled first, so that the tabs a battle disabled come back.
    const uint32_t enabled = EnabledTabs(kind, ReadSelection(id, kind));
    for (int32_t tab = 0; tab < kTabs; ++tab)
    {
        auto* pButton = dynamic_cast<DlgButton*>(TabButton(tab));
        if (!pButton)
            continue;
        const bool bDisabled = pButton->GetState() == DLG_BTN_STATE_DISABLED;
        if (enabled & TabBit(tab))
        {
            if (bDisabled)
            {
                // Disabling a button also sets kKeptPressed, so the flag has to go before the
                // button becomes normal again.
                pButton->SetFlag(kKeptPressed, false);
                pButton->SetState(DLG_BTN_STATE_NORMAL, false);
            }
        }
        else if (!bDisabled)
        {
            pButton->SetFlag(kKeptPressed, true);
            pButton->SetState(DLG_BTN_STATE_DISABLED, false);
        }
    }
}

// Follows a new selection: closes the panel when the user's house is no longer active or when a
// battle is open with nothing selected, otherwise picks the tab that suits the selection. For
// kinds 6 and -1 the tab buttons are left to Refresh, which updates them for every kind.
void cSecondaryInfoPanel::UpdateForSelection(int32_t id, int32_t kind)
{
    if (!IsOpen())
        return;
    if (!UserActive() || (BattleOpen() && kind == -1))
    {
        Close();
        return;
    }
    const SelectionFacts facts = ReadSelection(id, kind);
    const int32_t wanted = ChooseFollowTab(m_iTab, kind, facts);
    if (kind != 6 && kind != -1)
        UpdateTabStates(id, kind);
    if (wanted != m_iTab)
        SelectTab(wanted);
}

void cSecondaryInfoPanel::Refresh(int32_t id, int32_t kind)
{
    if (!IsOpen() || !g_pDlgSys)
        return;
    DlgItem* pPanel = g_pDlgSys->FindItem(kPanel, false);
    if (!pPanel)
        return;
    // The home position and both rectangles are taken once, at the first refresh. The panel may
    // later stand at the taller rectangle B, and measuring again would add the extra height a
    // second time. With a first bottom edge at 400, A keeps 400 and B gets 431.
    if (!m_bPlaced)
    {
        const RECT& r = pPanel->GetRect();
        m_HomeX = r.left, m_HomeY = r.top;
        m_RectA[0] = r.left, m_RectA[1] = r.top, m_RectA[2] = r.right, m_RectA[3] = r.bottom;
        std::memcpy(m_RectB, m_RectA, sizeof m_RectB);
        m_RectB[3] += kBattleExtraHeight;
        m_bPlaced = true;
    }
    pPanel->MoveTo(POINT{m_HomeX, m_HomeY}, true);
    const bool bKingdom = gGame.IsKingdomMapCurrent();
    const int32_t* pRect = bKingdom ? m_RectA : m_RectB;
    const RECT wanted{pRect[0], pRect[1], pRect[2], pRect[3]};
    // Read after the move to the home position, so the edges can be compared directly. The two
    // rectangles differ in the bottom edge alone, which is why comparing that edge is enough.
    const RECT& now = pPanel->GetRect();
    // The bitmap and the rectangle change only with the map, which keeps the
    // frame's refresh from re-laying out the panel.
    if (now.bottom != wanted.bottom || m_bForceRefresh)
    {
        g_pDlgSys->DetachResourceType(pPanel, 0);
        g_pDlgSys->AssignResource(pPanel, bKingdom ? kKingdomBitmap : kBattleBitmap);
        pPanel->SetRect(wanted, false, false);
    }
    // ShowParcelPage reads this to tell a parcel ID from a vassal ID, so it must be stored before
    // the page is drawn.
    m_iKind = kind;
    UpdateTabStates(id, kind);
    const bool bForce = m_bForceRefresh != 0;
    switch (m_iTab)
    {
    case TAB_VASSAL:
        ShowVassalPage(id, bForce);
        break;
    case TAB_PARCEL:
        ShowParcelPage(id, bForce);
        break;
    case TAB_ARMY:
        ShowArmyPage(id, bForce);
        break;
    case TAB_BATTLES:
        ShowBattles();
        break;
    case TAB_REALM:
        ShowRealm();
        break;
    default:
        break;
    }
    // Cleared after the page was drawn, so a forced refresh lasts for one drawing. The early
    // returns above leave it set for the next call.
    m_bForceRefresh = 0;
}

bool cSecondaryInfoPanel::IsPanelDialog(const char16_t* pName) const
{
    // Matches by part of the name, which covers the panel itself, its five pages and the four
    // sub-panels, as all of these names contain this text. With the panel closed the answer is
    // false for every name.
    return pName && IsOpen() && std::u16string_view(pName).find(u"RLI_SecondaryInfo") != std::u16string_view::npos;
}

// ---------------------------------------------------------------------------
// the vassal lines

void cSecondaryInfoPanel::ShowVassalName(const cVassal& vassal, const char16_t* pItem)
{
    ShowText(Item(pItem), vassal.GetName() ? vassal.GetName() : u"");
}

// Writes the rank line and its picture, whose item has the same name with "_Gfx" added. The
// picture stays hidden when the vassal's order has no group bitmap. The user's own vassals show
// their title, or the power level during a battle; vassals of others show their type.
void cSecondaryInfoPanel::ShowPowerLevel(const cVassal& vassal, const char16_t* pItem)
{
    DlgItem* pGfx = Item(Name(pItem, u"_Gfx").c_str());
    Show(pGfx, false);
    if (const char16_t* pGroup = GetNamedGroupBitmapName(vassal.m_iOrder))
    {
        SetBitmap(pGfx, pGroup);
        Show(pGfx, true);
    }
    if (vassal.m_iPlayerID == UserHouse())
        ShowText(Item(pItem), BattleOpen() ? vassal.GetPowerLevelText() : vassal.GetTitle());
    else
        ShowText(Item(pItem), vassal.GetTypeText());
}

// Both items are hidden first, so the line stays empty for a mercenary, during a battle, or when
// the assigned parcel gives no region.
void cSecondaryInfoPanel::ShowHomeRegion(const cVassal& vassal, const char16_t* pItem)
{
    DlgItem* p = Item(pItem);
    DlgItem* pGfx = Item(Name(pItem, u"_Gfx").c_str());
    Show(p, false);
    Show(pGfx, false);
    if (BattleOpen() || vassal.m_iMercenaryID != -1)
        return;
    const cRegion* pRegion = RegionOf(Parcel(vassal.m_iAssignedParcel));
    if (!pRegion)
        return;
    Show(pGfx, true);
    ShowText(p, pRegion->GetName());
}

// Shown for knights of the user's house outside battles. With an army the line names the region of
// the army's parcel; a knight without one gets his text emptied and the flag picture stays hidden.
void cSecondaryInfoPanel::ShowCurrentRegion(const cVassal& vassal, const char16_t* pItem)
{
    DlgItem* p = Item(pItem);
    DlgItem* pGfx = Item(Name(pItem, u"_Gfx").c_str());
    Show(p, false);
    Show(pGfx, false);
    if (vassal.m_iType != VASSAL_KNIGHT || vassal.m_iPlayerID != UserHouse() || BattleOpen() || !KnightOf(vassal))
        return;
    if (const cServerResourceArmyData* pArmy = ArmyOf(vassal))
    {
        SetBitmap(pGfx, u"secondary_icon_flag");
        Show(pGfx, true);
        ShowText(p, RegionName(pArmy->GetParcel()));
    }
    else if (p)
        p->SetText(u"", false, false);
}

// ---------------------------------------------------------------------------
// the vassal page

void cSecondaryInfoPanel::ShowVassalPage(int32_t vassalID, bool bForce)
{
    cVassal* pVassal = Vassal(vassalID);
    if (!pVassal)
        return;
    // A vassal fighting for nobody in the open battle takes the house the
    // battle reports for him; the change goes through the server.
    if (BattleOpen() && pVassal->m_iPlayerID == -1)
    {
        // Without a battle interface the owner is -1 and nothing is sent. The vassal's player is
        // not changed here, so while it stays -1 a later refresh sends the request again.
        const int32_t owner = gGame.m_User.m_pBattleInterface
                                  ? gGame.m_User.m_pBattleInterface->GetCompanyOwnerByVassal(vassalID)
                                  : -1;
        if (owner != -1)
            if (cMessageSystem* pMessages = gGame.GetMessageSystem())
                pMessages->RequestSetVassalPlayer(vassalID, owner);
    }
    ShowVassalName(*pVassal, u"RLI_SIPV_Name");
    ShowPowerLevel(*pVassal, u"RLI_SIPV_Power_Level");
    ShowHomeRegion(*pVassal, u"RLI_SIPV_Home_Region");
    ShowCurrentRegion(*pVassal, u"RLI_SIPV_Current_Region");
    ShowAbilities(pVassal, bForce);
    ShowRequirements(pVassal, bForce);
}

// ---------------------------------------------------------------------------
// the parcel page

void cSecondaryInfoPanel::ShowParcelSubPanel(int32_t n)
{
    // Shows sub-panel n, counted from 1, and hides the other three; n = 2 matches i = 1, the town
    // and city panel. No index matches -1, so that value hides all four.
    for (int32_t i = 0; i < 4; ++i)
        if (DlgItem* pSubPanel = Item(kSubPanels[i]))
            pSubPanel->SetVisibleRecursive(i + 1 == n);
}

void cSecondaryInfoPanel::ShowParcelPage(int32_t id, bool bForce)
{
    // The ID is a parcel ID for kind 6 and a vassal ID otherwise, where the parcel is the one
    // assigned to that vassal. Both ways return early when there is no parcel, so the pointer is
    // valid at the last call.
    cServerResourceParcel* pParcel = nullptr;
    if (m_iKind == 6)
    {
        Show(Item(u"RLI_SIPP_Name"), false);
        if (!(pParcel = Parcel(id)))
            return;
        Show(Item(u"RLI_SIPP_Bonuses"), false);
        ShowText(Item(u"RLI_SIPP_Region_Name"), RegionName(pParcel));
        // A parcel selected directly gets a sub-panel just when it is a castle; every other kind
        // shows its region, type and level alone.
        if (pParcel->GetKind() == cServerResourceParcel::KIND_CASTLE)
            ShowFiefCastlePanel(*pParcel);
        else
            ShowParcelSubPanel(-1);
    }
    else
    {
        cVassal* pVassal = Vassal(id);
        if (!pVassal || !(pParcel = Parcel(pVassal->m_iAssignedParcel)))
            return;
        ShowVassalName(*pVassal, u"RLI_SIPP_Name");
        ShowParcelBonuses(pVassal, u"RLI_SIPP_Bonuses", bForce);
        ShowHomeRegion(*pVassal, u"RLI_SIPP_Region_Name");
        // The sub-panel follows the kind of the selected vassal, not the parcel's own kind. Kinds
        // without a case here hide all sub-panels.
        switch (m_iKind)
        {
        case 1:
            ShowTownCityPanel(*pParcel);
            break;
        case 2:
            ShowChurchCathedralPanel(*pParcel);
            break;
        case 3:
            ShowFarmManorPanel(*pParcel);
            break;
        case 5:
            ShowFiefCastlePanel(*pParcel);
            break;
        default:
            ShowParcelSubPanel(-1);
            break;
        }
    }
    ShowParcelTypeAndLevel(*pParcel);
}

void cSecondaryInfoPanel::ShowParcelTypeAndLevel(const cServerResourceParcel& parcel)
{
    using P = cServerResourceParcel;
    DlgItem* pType = Item(u"RLI_SIPP_Parcel_Type_Gfx");
    const bool bUsers = parcel.GetOwnerPlayerID() == UserHouse();
    // The not-producing sign is kept for the user's own parcels; a parcel of another house shows
    // its ordinary icon even when it does not produce.
    if (bUsers && parcel.IsNotProducing())
    {
        SetBitmap(pType, u"secondary_icon_circleslash");
        SetHelp(pType, u"T_MOUSEHELP_ParcelNotProducing");
    }
    else
    {
        const char16_t* pIcon = u"secondary_icon_empty";
        switch (parcel.GetKind())
        {
        case P::KIND_CITY: pIcon = u"secondary_icon_city"; break;
        case P::KIND_TOWN: pIcon = u"secondary_icon_town"; break;
        case P::KIND_FIEF: pIcon = u"secondary_icon_fief"; break;
        case P::KIND_CASTLE: pIcon = u"secondary_icon_castle"; break;
        case P::KIND_FARM: pIcon = u"secondary_icon_farm"; break;
        case P::KIND_MANOR: pIcon = u"secondary_icon_manor"; break;
        case P::KIND_CHURCH: pIcon = u"secondary_icon_church"; break;
        case P::KIND_CATHEDRAL: pIcon = u"secondary_icon_cathedral"; break;
        default: break;
        }
        SetBitmap(pType, pIcon);
        // The same item may still carry the not-producing help of the parcel shown before, so the
        // help is cleared with the new icon.
        SetHelp(pType, nullptr);
    }
    DlgItem* pLevel = Item(u"RLI_SIPP_Parcel_Level");
    Show(pLevel, false);
    if (bUsers)
        ShowText(pLevel, WFormat(u"%d", parcel.GetParcelData().m_iLevel));
}

void cSecondaryInfoPanel::ShowFarmManorPanel(const cServerResourceParcel& parcel)
{
    // Production figures are shown for the user's own parcels alone; for others all sub-panels are
    // hidden and their items left as they are.
    if (parcel.GetOwnerPlayerID() != UserHouse())
    {
        ShowParcelSubPanel(-1);
        return;
    }
    ShowParcelSubPanel(1);
    ShowText(Item(u"RLI_SIPP_FM_Food_Produced"), AmountPhrase(u"T_Food_Produced", int32_t(parcel.GetFoodProduced())));
    ShowText(Item(u"RLI_SIPP_FM_Construction_Points"),
             AmountPhrase(u"T_Construction_Points_Produced", parcel.GetConstructionPoints()));
    DlgItem* pStored = Item(u"RLI_SIPP_FM_Food_Stored");
    // The conversion to int32_t drops the fraction, so 12.9 stored shows as 12. Farms hide the
    // line.
    if (parcel.GetKind() == cServerResourceParcel::KIND_MANOR)
        ShowText(pStored, AmountPhrase(u"T_PHRASE_Food_Storage", int32_t(parcel.GetParcelData().m_fFoodStored),
                                       parcel.GetFoodStorageCapacity()));
    else
        Show(pStored, false);
}

void cSecondaryInfoPanel::ShowTownCityPanel(cServerResourceParcel& parcel)
{
    if (parcel.GetOwnerPlayerID() != UserHouse())
    {
        ShowParcelSubPanel(-1);
        return;
    }
    ShowParcelSubPanel(2);
    ShowText(Item(u"RLI_SIPP_TC_Crowns_Produced"), AmountPhrase(u"T_Crowns_Produced", parcel.GetMoneyProduction()));
    const cServerResourceParcelMercenaryData* pMercs = parcel.GetMercenaryData();
    // A parcel without mercenary data counts as 0 for hire, and this also keeps the loops below
    // from using the null pointer.
    const int32_t forHire = pMercs ? pMercs->GetMercenaryCount(false) : 0;
    ShowText(Item(u"RLI_SIPP_TC_Max_Mercs"), AmountPhrase(u"T_Mercenary_Maximum", forHire));

    // The list keeps the rows of mercenaries still for hire in their order;
    // the others go and the new ones are appended.
    std::set<int32_t> forHireIDs;
    for (int32_t i = 0; i < forHire; ++i)
        if (const cMercenary* m = pMercs->GetMercenary(i, false); m && m->m_pVassal)
            forHireIDs.insert(m->m_pVassal->m_iVassalID);
    DlgItem* pList = Item(u"RLI_SIPP_TC_Mercs_Here");
    std::set<int32_t> kept;
    // Works on a list box or a combo box alike. Rows are visited from the last to the first, since
    // removing one would shift the rows after it. With rows 7, 9, 4 and 4, 9, 12 for hire, 4 and 9
    // are kept, 7 is removed and 12 appended, giving 9, 4, 12. If an ID appears twice, the lower
    // row stays.
    auto sync = [&](auto* pBox) {
        for (int32_t row = pBox->GetItemCount() - 1; row >= 0; --row)
        {
            const int32_t id = pBox->GetItemData(row);
            if (forHireIDs.count(id) && !kept.count(id))
                kept.insert(id);
            else
                pBox->RemoveItem(row);
        }
        for (int32_t i = 0; i < forHire; ++i)
            if (const cMercenary* m = pMercs->GetMercenary(i, false); m && m->m_pVassal &&
                                                                     !kept.count(m->m_pVassal->m_iVassalID))
                pBox->AddItem(m->m_pVassal->GetName() ? m->m_pVassal->GetName() : u"", m->m_pVassal->m_iVassalID,
                              true);
    };
    if (auto* pBox = dynamic_cast<DlgListbox*>(pList))
    {
        sync(pBox);
        const int32_t rows = pBox->GetLinesPerPage();
        if (rows > 0 && pBox->GetTextLine() + rows > pBox->GetItemCount())
            pBox->SetTextLine(std::max(0, pBox->GetItemCount() - rows));
        pBox->UpdateScrollbars();
    }
    else if (auto* pCombo = dynamic_cast<DlgCombobox*>(pList))
        sync(pCombo);

    // The garrison is counted for cities; a town hides the whole block.
    if (parcel.GetKind() == cServerResourceParcel::KIND_CITY)
    {
        const sGarrisonCounts counts = CountGarrison(parcel);
        ShowGarrison(kCityGarrison, &counts);
    }
    else
        ShowGarrison(kCityGarrison, nullptr);
}

void cSecondaryInfoPanel::ShowChurchCathedralPanel(const cServerResourceParcel& parcel)
{
    if (parcel.GetOwnerPlayerID() != UserHouse())
    {
        ShowParcelSubPanel(-1);
        return;
    }
    ShowParcelSubPanel(3);
    // Any kind but a cathedral takes the church value. The fraction is dropped for display, so 2.5
    // would show as 2.
    const float points = parcel.GetKind() == cServerResourceParcel::KIND_CATHEDRAL
                             ? g_RatingTuning.Christianity_PointsPerCathedralParcel
                             : g_RatingTuning.Christianity_PointsPerChurchParcel;
    ShowText(Item(u"RLI_SIPP_CC_Christianity_Earned"), AmountPhrase(u"T_Christianity_Earned", int32_t(points)));
    ShowText(Item(u"RLI_SIPP_CC_Productivity_Bonus"),
             AmountPhrase(u"T_Productivity_Bonus", int32_t(parcel.GetProductivityBonus())));
}

// Unlike the other sub-panels this one opens whoever owns the parcel: a castle's type and upgrade
// are shown for every house. Production, recruitment and morale stay hidden unless the parcel is
// the user's.
void cSecondaryInfoPanel::ShowFiefCastlePanel(const cServerResourceParcel& parcel)
{
    ShowParcelSubPanel(4);
    const bool bCastle = parcel.GetKind() == cServerResourceParcel::KIND_CASTLE;
    const auto* pCastle = bCastle ? dynamic_cast<const cServerResourceCastleParcel*>(&parcel) : nullptr;
    DlgItem* pType = Item(u"RLI_SIPP_FC_Castle_Type");
    DlgItem* pUpgrade = Item(u"RLI_SIPP_FC_Upgrade");
    Show(pType, false);
    Show(pUpgrade, false);
    if (pCastle)
    {
        if (const cCastleLayoutEntry* pLayout = cCastleLayoutList::Get().FindByLayout(pCastle->GetCastleLayout()))
            ShowText(pType, WFormat(u"%s", pLayout->GetDisplayName()));
        // Points left above zero mean that building work is still going on. The item is shown then
        // even if the target layout is unknown, in which case no new text is set.
        if (pCastle->m_fConstructionPointsLeft > 0.0f)
        {
            Show(pUpgrade, true);
            const cCastleLayoutEntry* pTarget =
                pCastle->m_pTargetLayout ? cCastleLayoutList::Get().FindByLayout(pCastle->m_pTargetLayout) : nullptr;
            // The total must be above zero because it is the divisor below. With 200 points in
            // total and 50 left, (1 - 50 / 200) * 100 gives 75 percent; fractions are cut off, not
            // rounded.
            if (pTarget && pCastle->m_fConstructionPointsTotal > 0.0f)
            {
                const int32_t percent = int32_t(
                    (1.0f - pCastle->m_fConstructionPointsLeft / pCastle->m_fConstructionPointsTotal) * 100.0f);
                ShowText(pUpgrade, WFormat(u"%s %d%%", pTarget->GetDisplayName(), percent));
            }
        }
    }
    DlgItem* pPoints = Item(u"RLI_SIPP_FC_Construction_Points");
    DlgItem* pRecruit = Item(u"RLI_SIPP_FC_Recruitment");
    DlgItem* pMorale = Item(u"RLI_SIPP_FC_Morale_Recovery");
    Show(pPoints, false);
    Show(pRecruit, false);
    Show(pMorale, false);
    const bool bUsers = parcel.GetOwnerPlayerID() == UserHouse();
    const int32_t level = LevelSlot(parcel.GetParcelData().m_iLevel);
    if (bUsers)
    {
        if (bCastle)
            ShowText(pPoints, AmountPhrase(u"T_Construction_Points_Produced", parcel.GetConstructionPoints()));
        // Castles and fiefs have separate tables, both indexed by the clamped level.
        const int32_t recruitment = bCastle ? g_CastleTuning.m_RecruitmentRevenue[level]
                                            : cServerResourceFiefParcel::s_RecruitmentRevenue[level];
        ShowText(pRecruit, AmountPhrase(u"T_Recruitment", recruitment));
        const int32_t morale = bCastle ? g_CastleTuning.m_BaseMoraleRecovery[level]
                                       : cServerResourceFiefParcel::s_BaseMoraleRecovery[level];
        ShowText(pMorale, AmountPhrase(u"T_Morale_Recovery", morale));
    }
    // The garrison is shown for the user's own parcels and for those held by no vassal (-1); for
    // others the block is hidden.
    if (bUsers || parcel.GetVassal() == -1)
    {
        const sGarrisonCounts counts = CountGarrison(parcel);
        ShowGarrison(kFiefGarrison, &counts);
    }
    else
        ShowGarrison(kFiefGarrison, nullptr);
}

// ---------------------------------------------------------------------------
// the army page

void cSecondaryInfoPanel::ShowArmyStatus(const cVassal& vassal, const char16_t* pItem)
{
    const cServerResourceArmyData* pArmy = ArmyOf(vassal);
    if (!pArmy)
        return;
    using A = cServerResourceArmyData;
    // The first flag that is set decides, so an army in combat shows the battle icon even if it is
    // also besieging or on a ship. A vassal without an army returns above, leaving the icon
    // unchanged.
    if (pArmy->m_uFlags & A::FLAG_IN_COMBAT)
        ShowIcon(pItem, {u"secondary_icon_inbattle", u"T_MOUSEHELP_InBattle"});
    else if (pArmy->m_uFlags & A::FLAG_BESIEGING)
        ShowIcon(pItem, {u"secondary_icon_athome", u"T_MOUSEHELP_InFief"});
    else if (pArmy->m_uFlags & A::FLAG_ON_SHIP)
        ShowIcon(pItem, {u"secondary_icon_inship", u"T_MOUSEHELP_InShip"});
    else
        ShowIcon(pItem, {u"secondary_icon_infield", u"T_MOUSEHELP_InField"});
}

void cSecondaryInfoPanel::ShowStance(const cVassal& vassal, const char16_t* pItem)
{
    const cServerResourceArmyData* pArmy = ArmyOf(vassal);
    if (!pArmy)
        return;
    // Every stance other than the aggressive one is shown as defensive.
    if (pArmy->m_iAIControl == cServerResourceArmyData::STANCE_AGGRESSIVE)
        ShowIcon(pItem, {u"secondary_icon_engageenemy", u"T_MOUSEHELP_Aggressive"});
    else
        ShowIcon(pItem, {u"secondary_icon_ignoreenemy", u"T_MOUSEHELP_Defensive"});
}

void cSecondaryInfoPanel::ShowSupplyState(const cVassal& vassal, const char16_t* pItem)
{
    const cServerResourceArmyData* pArmy = ArmyOf(vassal);
    if (!pArmy)
        return;
    // State 2 is out of supply and 1 is foraging; every other value shows as in supply.
    if (pArmy->m_iSupplyState == 2)
        ShowIcon(pItem, {u"secondary_icon_outofsupply", u"T_MOUSEHELP_OutOfSupply"});
    else if (pArmy->m_iSupplyState == 1)
        ShowIcon(pItem, {u"secondary_icon_foraging", u"T_MOUSEHELP_Foraging"});
    else
        ShowIcon(pItem, {u"secondary_icon_insupply", u"T_MOUSEHELP_n_Supply"});
}

void cSecondaryInfoPanel::ShowArmyPage(int32_t vassalID, bool bForce)
{
    cVassal* pVassal = Vassal(vassalID);
    if (!pVassal)
        return;
    ShowVassalName(*pVassal, u"RLI_SIPA_Lead_Knight");
    ShowArmyStatus(*pVassal, u"RLI_SIPA_Army_Status");
    ShowStance(*pVassal, u"RLI_SIPA_Current_Stance");
    ShowCurrentRegion(*pVassal, u"RLI_SIPA_Region_Name");
    ShowCompanies(pVassal);
    const cServerResourceArmyData* pArmy = ArmyOf(*pVassal);
    const bool bUsers = pVassal->m_iPlayerID == UserHouse();
    // For an army of another house a line with the number of its companies is written. A
    // multiplayer client takes the count stored in the army data; the server and a single-player
    // game count the companies themselves.
    if (!bUsers && pArmy)
    {
        const cMessageSystem* pMessages = gGame.GetMessageSystem();
        const bool bClient = pMessages && pMessages->IsMultiplayer() && !pMessages->IsServer();
        const int32_t count = bClient ? pArmy->m_iCompanies : pArmy->GetCompanyCount();
        ShowText(Item(u"RLI_SPIA_UnitType0"), AmountPhrase(u"T_Army_Companies_Present", count));
    }
    DlgItem* pSupply = Item(u"RLI_SIPA_Supply_State");
    // Hidden first and shown again by ShowIcon just for an army of the user's own house, so the
    // supply state of others does not appear.
    Show(pSupply, false);
    if (bUsers && pArmy)
        ShowSupplyState(*pVassal, u"RLI_SIPA_Supply_State");
    ShowArmyBonuses(pVassal, u"RLI_SIPA_Splash_Effects", bForce);
}

// ---------------------------------------------------------------------------
// the program-wide panel and its driver

cSecondaryInfoPanel& GetSecondaryInfoPanel()
{
    // Built at the first call and then shared by the driver and the script functions, so the
    // current tab and the stored rectangles last between calls.
    static cSecondaryInfoPanel s_Panel;
    return s_Panel;
}

void GetResourceSelection(int32_t& id, int32_t& kind)
{
    // Without a user or a resource interface both values are -1, which the tab rules read as
    // nothing selected.
    const cResourceLevelInterface* pInterface = g_pUser ? g_pUser->m_pResourceInterface.get() : nullptr;
    id = pInterface ? pInterface->m_iSelectedID : -1;
    kind = pInterface ? pInterface->m_iSelectionKind : -1;
}

void UpdateSecondaryInfoPanel()
{
    cSecondaryInfoPanel& panel = GetSecondaryInfoPanel();
    if (!panel.IsOpen())
        return;
    int32_t id = -1, kind = -1;
    GetResourceSelection(id, kind);
    // Following comes before drawing, so that Refresh fills the tab just chosen. If following
    // closes the panel, Refresh returns at once. Off the kingdom map the tab is not chosen anew,
    // but Refresh still updates the buttons and the page.
    if (gGame.IsKingdomMapCurrent())
        panel.UpdateForSelection(id, kind);
    panel.Refresh(id, kind);
}

// ---------------------------------------------------------------------------
// script functions

namespace
{
int32_t SF_opensecondaryinfo(GSInterpreter*)
{
    GetSecondaryInfoPanel().Toggle();
    return 0;
}

int32_t SF_close_secondary_info_panel(GSInterpreter*)
{
    GetSecondaryInfoPanel().Close();
    return 0;
}

// tab selecttab
int32_t SF_selecttab(GSInterpreter* p)
{
    int32_t tab = 0;
    // A missing or unsuitable operand leaves the tab as it is; a number outside the tabs is
    // ignored by SelectTab.
    if (PopTab(p, tab))
        GetSecondaryInfoPanel().SelectTab(tab);
    return 0;
}
}  // namespace

// Links the script names to the functions above; the pair of nulls closes the table and must stay
// last.
const GSOperatorEntry g_SecondaryInfoFunctions[] = {
    {"opensecondaryinfo", SF_opensecondaryinfo},
    {"close_secondary_info_panel", SF_close_secondary_info_panel},
    {"selecttab", SF_selecttab},
    {nullptr, nullptr},
};
