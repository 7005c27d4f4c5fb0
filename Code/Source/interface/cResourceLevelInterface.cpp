/*
 * Runs the side of the kingdom-map screen that holds the current selection, the row of list
 * panels, the info rows and their saved state. The selection is an ID plus a kind, and the kind
 * says whether the ID names a vassal or a parcel; the Get functions look the object up again at
 * each call. Clicks, drags and removed objects change that state, and UpdateMultiPanels then
 * rebuilds the list for the current show type and draws a window of it into the fixed panels. Each
 * drawn panel carries its list entry as its user value, which is how a later click finds its
 * object. Assigning and hiring change nothing directly: they send a request or queue a dialog
 * callback. After Load, RestoreArmySelection has to run to turn the saved knight IDs back into
 * selected armies.
 */
#include "interface/cResourceLevelInterface.h"
#include "interface/cSecondaryInfoPanel.h"

#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgMouseState.h"
#include "dialog/DlgSlider.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgButton.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "interface/RLIDialogItems.h"
#include "interface/User.h"
#include "interface/cRansomOffer.h"
#include "interface/cResourceInterfaceInfo.h"
#include "interface/cResourceLevelActionButton.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScriptImplementation.h"
#include "shell/FrontEndItems.h"
#include "shell/ShellDialogs.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"
#include "resource/cServerResourceSystems.h"

#include <algorithm>

// Knight IDs that Load has read and RestoreArmySelection has yet to resolve. Reset and Load both
// empty the list, so IDs of an earlier game do not carry over.
std::vector<int32_t> gRLIReselectKnights;

namespace
{
using namespace rli;

constexpr int32_t kDialogCallHire = 9;
constexpr int32_t kDialogCallReplaceVassal = 10;
constexpr uint32_t kDragFlag = DLG_FLAG_MOVEABLE;
constexpr uint32_t kNoDragFlag = DLG_FLAG_UNSELECTABLE;
constexpr uint32_t kDebugNoVassalDrag = 0x8;
// A factor, not a bit count: a company key is vassal ID * 256 + company index. Vassal 5 with
// company 2 gives 1282, and 1282 / 256 = 5 and 1282 % 256 = 2 take it apart again. This holds only
// while a knight has at most 256 companies.
constexpr int32_t kCompanyKeyShift = 256;

// The rank of types 0 knight, 1 clergy, 2 burgher, 3 serf in each order.
constexpr int32_t kSortRanks[4][4] = {{0, 2, 3, 1}, {3, 1, 2, 0}, {2, 0, 1, 3}, {1, 3, 0, 2}};

// Indexed by show type, so the order has to match SHOW_VASSALS to SHOW_MERCENARIES. The company
// list has no button here; it is reached by a right click on an army panel.
const char16_t* const kShowTypeButtons[3] = {u"rli_vassal_button", u"rli_troop_button", u"rli_merc_button"};

DlgItem* Panel(int32_t i) { return Item(u"rli_multi_", i); }
DlgItem* PanelBar(int32_t i) { return Item(u"rli_multi_health", i); }
POINT PanelHome(int32_t i)
{
    return POINT{cResourceLevelInterface::kPanelHomeX + cResourceLevelInterface::kPanelStepX * i,
                 cResourceLevelInterface::kPanelHomeY};
}
// True while the mouse holds this very item. Code that moves panels home asks this first, or a
// refresh in the middle of a drag would pull the panel away from the pointer.
bool IsDragged(const DlgItem* pItem)
{
    return pItem && g_pDlgSys && g_pDlgSys->GetMouseState() && g_pDlgSys->GetMouseState()->m_pDragItem == pItem;
}
void SetBar(DlgItem* pBar, int32_t value)
{
    // An item that is not a slider has no position to set, but it is still shown.
    if (auto* pSlider = dynamic_cast<DlgSlider*>(pBar))
        pSlider->SetPosition(value);
    Show(pBar, true);
}


// The parcel whose building covers the tile, else the parcel of the tile.
cServerResourceParcel* ParcelAtTile(cBaseMap* pMap, int32_t x, int32_t y)
{
    auto* pKingdom = dynamic_cast<cKingdomMap*>(pMap);
    if (!pKingdom)
        return nullptr;
    // The building is tried first because it may cover tiles that the map counts to another
    // parcel.
    if (cServerResourceParcel* p = pKingdom->FindParcelBuildingAt(x, y))
        return p;
    const int32_t id = pKingdom->GetParcelAtTile(x, y);
    // A parcel ID below 1 from the map means that the tile has no parcel.
    return id >= 1 ? FindParcel(id) : nullptr;
}

// Gives the kind for a vassal chosen by himself. The three fighting types all become KIND_ARMY,
// whether or not an army is found for them later; a type not listed gives KIND_NONE.
int32_t SelectionKindOfVassalType(int32_t type)
{
    switch (type)
    {
    case VASSAL_KNIGHT:
    case VASSAL_MERCENARY_CAPTAIN:
    case VASSAL_SIEGE_ENGINEER: return cResourceLevelInterface::KIND_ARMY;
    case VASSAL_CLERGY: return cResourceLevelInterface::KIND_CHURCH;
    case VASSAL_BURGHER: return cResourceLevelInterface::KIND_TOWN;
    case VASSAL_SERF: return cResourceLevelInterface::KIND_FARM;
    default: return cResourceLevelInterface::KIND_NONE;
    }
}

// Both sizes of a settlement share one kind, so a castle selects like a fief and a city like a
// town. Normal and estate parcels have no case and fall to KIND_EMPTY_PARCEL, which makes
// SelectParcel store the parcel's own ID.
int32_t SelectionKindOfParcel(const cServerResourceParcel& p)
{
    switch (p.GetKind())
    {
    case cServerResourceParcel::KIND_FIEF:
    case cServerResourceParcel::KIND_CASTLE: return cResourceLevelInterface::KIND_FIEF;
    case cServerResourceParcel::KIND_TOWN:
    case cServerResourceParcel::KIND_CITY: return cResourceLevelInterface::KIND_TOWN;
    case cServerResourceParcel::KIND_CHURCH:
    case cServerResourceParcel::KIND_CATHEDRAL: return cResourceLevelInterface::KIND_CHURCH;
    case cServerResourceParcel::KIND_FARM:
    case cServerResourceParcel::KIND_MANOR: return cResourceLevelInterface::KIND_FARM;
    default: return cResourceLevelInterface::KIND_EMPTY_PARCEL;
    }
}

// The first listed vassal of the company key's knight and the company.
const cKnightCompany* CompanyOfKey(int32_t key, const cVassal** ppVassal)
{
    const cVassal* pVassal = FindVassal(key / kCompanyKeyShift);
    // Handed out before the company is looked up, so the caller gets the vassal even when the
    // result is null.
    if (ppVassal)
        *ppVassal = pVassal;
    // A knight ID of -1 marks a vassal without a knight, who has no companies.
    const cKnight* pKnight =
        pVassal && pVassal->m_iKnightID != -1 ? GetKnightList().FindKnight(pVassal->m_iKnightID) : nullptr;
    return pKnight ? pKnight->GetData().GetCompany(key % kCompanyKeyShift) : nullptr;
}

std::u16string VassalName(const cVassal* pVassal)
{
    return pVassal && pVassal->GetName() ? pVassal->GetName() : u"";
}
}  // namespace

// A lower rank is listed earlier. Each order is the one before it turned by one place: order 0
// lists knight, serf, clergy, burgher, and order 1 serf, clergy, burgher, knight. Types outside 0
// to 3 get rank 4 and so come after all four, and an order out of range is clamped to the table.
int32_t GetVassalSortRank(int32_t order, int32_t type)
{
    if (type < 0 || type > 3)
        return 4;
    return kSortRanks[std::clamp(order, 0, 3)][type];
}

// Compares by type rank first, then by higher power level, then by name. Two vassals equal in all
// three compare as neither before the other, as a sort requires; the stable sort in FillPanelList
// then keeps their list order.
bool CompareVassalsForPanels(int32_t order, const cVassal& a, const cVassal& b)
{
    const int32_t ra = GetVassalSortRank(order, a.m_iType), rb = GetVassalSortRank(order, b.m_iType);
    if (ra != rb)
        return ra < rb;
    if (a.m_iPowerLevel != b.m_iPowerLevel)
        return a.m_iPowerLevel > b.m_iPowerLevel;
    return WStrICmp(VassalName(&a), VassalName(&b)) < 0;
}

// Uses the plain type number, since the rank table knows only the first four types and the sort
// order does not apply to mercenaries.
bool CompareMercenariesForPanels(const cVassal& a, const cVassal& b) { return a.m_iType < b.m_iType; }

// Armies in combat come first, besieging ones last and all others between. The combat flag is
// tested first, so an army with both flags counts as fighting.
bool CompareArmiesForPanels(const cServerResourceArmy& a, const cServerResourceArmy& b)
{
    auto rank = [](const cServerResourceArmy& x) {
        const uint32_t f = x.GetArmyData().m_uFlags;
        return (f & cServerResourceArmyData::FLAG_IN_COMBAT) ? 0 : (f & cServerResourceArmyData::FLAG_BESIEGING) ? 2 : 1;
    };
    return rank(a) < rank(b);
}

// ---------------------------------------------------------------------------
// lifecycle

cResourceLevelInterface::cResourceLevelInterface()
{
    // State is reset before the models exist, so Reset must not touch m_apModels.
    Reset();
    for (auto& pModel : m_apModels)
        pModel = std::make_unique<cResourceInterfaceModel>();
}

// The destructor and moves are defaulted here because destroying the models needs their complete
// type, which this file has.
cResourceLevelInterface::~cResourceLevelInterface() = default;
cResourceLevelInterface::cResourceLevelInterface(cResourceLevelInterface&&) noexcept = default;
cResourceLevelInterface& cResourceLevelInterface::operator=(cResourceLevelInterface&&) noexcept = default;

// Brings the interface back to its state for a new game and closes the dialogs that belong to the
// old one. It also runs from the constructor.
void cResourceLevelInterface::Reset()
{
    m_iShowType = SHOW_VASSALS;
    m_bEnabled = true;
    m_bSelectionLocked = m_bLocked = m_bScriptedButtons = false;
    m_iSelectedID = -1;
    m_iSelectionKind = KIND_NONE;
    m_iSelectedArmy = m_iSelectedParcel = -1;
    m_iSortOrder = 0;
    gRLIReselectKnights.clear();
    m_iFirstPanel = 0;
    m_iSelectedCombat = -1;
    std::fill(std::begin(m_aBattleValues), std::end(m_aBattleValues), -1);
    ClearRansomOffers();
    CloseIfOpen(u"Ransom_Captor_Dialog");
    CloseIfOpen(u"Ransom_Captive_Dialog");
    m_aPanelItems.clear();
    m_aSelectedCompanies.clear();
    ShowTree(Item(u"rli_orders_panel"), false);
    // The constructor may run before there is a dialog system, so the panels are only touched when
    // one exists.
    if (g_pDlgSys)
        for (int32_t i = 0; i < kPanelCount; ++i)
            HidePanel(i);
}

// ---------------------------------------------------------------------------
// selection

void cResourceLevelInterface::SetSelection(int32_t id, int32_t kind)
{
    // The castle panel belongs to the selected object. It stays open only when the same ID is
    // selected again, even if the kind differs.
    if ((m_iSelectedID == -1 || id != m_iSelectedID) && IsOpen(u"Upgrade_Castle_Panel"))
        CloseGameDialog(u"Upgrade_Castle_Panel");
    m_iSelectedID = id;
    m_iSelectionKind = kind;
    // These two are cleared on each change, so the overloads taking an ID must set theirs after
    // this call.
    m_iSelectedArmy = m_iSelectedParcel = -1;
    RequestRefresh();
}

// Drops the selection unless it is locked. Code that must drop it in any case calls
// SetSelection(-1, KIND_NONE) itself.
void cResourceLevelInterface::ClearSelection()
{
    if (!m_bSelectionLocked)
        SetSelection(-1, KIND_NONE);
}

// Decides what the stored ID means. A farm parcel 12 held by vassal 40 is stored as 40 with
// KIND_FARM; without a vassal it is stored as 12 with KIND_EMPTY_PARCEL. Null empties the
// selection even when it is locked.
void cResourceLevelInterface::SelectParcel(const cServerResourceParcel* pParcel)
{
    if (!pParcel)
    {
        SetSelection(-1, KIND_NONE);
        return;
    }
    const int32_t kind = SelectionKindOfParcel(*pParcel);
    if (pParcel->GetVassal() != -1 && kind != KIND_EMPTY_PARCEL)
        SetSelection(pParcel->GetVassal(), kind);
    else
        SetSelection(pParcel->GetId(), KIND_EMPTY_PARCEL);
}

void cResourceLevelInterface::SelectParcel(int32_t parcel)
{
    const cServerResourceParcel* pParcel = FindParcel(parcel);
    SelectParcel(pParcel);
    // Set last, because SetSelection has just put it back to -1.
    m_iSelectedParcel = pParcel ? parcel : -1;
}

// An army is selected through the vassal of its leading knight, so the stored ID is a vassal ID.
// Without an army, a leading knight or his vassal, the selection is cleared instead, unless it is
// locked. Company marks of the earlier army are dropped first.
void cResourceLevelInterface::SelectArmy(const cServerResourceArmy* pArmy)
{
    m_aSelectedCompanies.clear();
    const cKnight* pKnight = pArmy ? pArmy->GetArmyData().GetLeadingKnight() : nullptr;
    const cVassal* pVassal = pKnight ? FindVassal(pKnight->GetData().GetVassalID()) : nullptr;
    if (!pVassal)
    {
        ClearSelection();
        return;
    }
    // Only an army of exactly one company gets KIND_ARMY, the same kind that SelectVassal gives a
    // knight.
    SetSelection(pVassal->m_iVassalID, pArmy->GetArmyData().GetCompanyCount() == 1 ? KIND_ARMY : KIND_LARGE_ARMY);
}

void cResourceLevelInterface::SelectArmy(int32_t army)
{
    SelectArmy(FindArmy(army));
    // Has to follow the call above, which goes through SetSelection and resets this field.
    m_iSelectedArmy = army;
}

// Null goes to ClearSelection, so unlike a null parcel it leaves a locked selection in place.
void cResourceLevelInterface::SelectVassal(const cVassal* pVassal)
{
    if (!pVassal)
        ClearSelection();
    else
        SetSelection(pVassal->m_iVassalID, SelectionKindOfVassalType(pVassal->m_iType));
}

// For an empty parcel the stored ID is a parcel ID. Looking it up among the vassals could find an
// unrelated vassal with the same number, so that kind gives null.
cVassal* cResourceLevelInterface::GetSelectionVassal() const
{
    return m_iSelectionKind == KIND_EMPTY_PARCEL ? nullptr : FindVassal(m_iSelectedID);
}

// Narrower than GetSelectionVassal: a vassal who holds a parcel is not returned, as the selection
// then stands for the parcel. A mercenary chosen from the hiring list is returned either way.
cVassal* cResourceLevelInterface::GetSelectedVassal() const
{
    cVassal* pVassal = GetSelectionVassal();
    return pVassal && (m_iSelectionKind == KIND_MERCENARY || !VassalParcel(*pVassal)) ? pVassal : nullptr;
}

// Works from the selected vassal and not from m_iSelectedArmy, so it also finds the army when a
// knight was picked from the vassal or company list.
cServerResourceArmy* cResourceLevelInterface::GetSelectedArmy() const
{
    if (m_iSelectionKind != KIND_ARMY && m_iSelectionKind != KIND_LARGE_ARMY)
        return nullptr;
    const cVassal* pVassal = GetSelectionVassal();
    return pVassal ? KnightArmy(*pVassal) : nullptr;
}

// The counterpart of SelectParcel: the ID is the parcel itself for an empty parcel, and for the
// four held kinds it leads there through the vassal. Army and mercenary kinds have no parcel here.
cServerResourceParcel* cResourceLevelInterface::GetSelectedParcel() const
{
    switch (m_iSelectionKind)
    {
    case KIND_EMPTY_PARCEL: return FindParcel(m_iSelectedID);
    case KIND_TOWN:
    case KIND_CHURCH:
    case KIND_FARM:
    case KIND_FIEF:
        if (const cVassal* pVassal = GetSelectionVassal())
            return VassalParcel(*pVassal);
        return nullptr;
    default: return nullptr;
    }
}

// The army "showarmies" and the company sort buttons mean: kind 0 the army of
// the selected vassal's knight, kind 7 the selection's army.
cServerResourceArmy* cResourceLevelInterface::GetShownArmy() const
{
    if (m_iSelectionKind == KIND_ARMY)
        if (const cVassal* pVassal = GetSelectionVassal())
            if (cServerResourceArmy* pArmy = KnightArmy(*pVassal))
                return pArmy;
    return m_iSelectionKind == KIND_ARMY || m_iSelectionKind == KIND_LARGE_ARMY ? GetSelectedArmy() : nullptr;
}

// The list holds vassal IDs, not company keys. Marking one company therefore marks each company of
// the same knight.
bool cResourceLevelInterface::IsSelectedCompany(int32_t vassal) const
{
    return std::find(m_aSelectedCompanies.begin(), m_aSelectedCompanies.end(), vassal) != m_aSelectedCompanies.end();
}

void cResourceLevelInterface::ToggleSelectedCompany(int32_t vassal)
{
    auto it = std::find(m_aSelectedCompanies.begin(), m_aSelectedCompanies.end(), vassal);
    if (it == m_aSelectedCompanies.end())
        m_aSelectedCompanies.push_back(vassal);
    else
        m_aSelectedCompanies.erase(it);
}

// ---------------------------------------------------------------------------
// show type, groups and sorting

void cResourceLevelInterface::SetShowType(int32_t type)
{
    if (m_bSelectionLocked || m_bLocked)
        return;
    ClearSelection();
    // Set before SetVassalGroup, which reads the show type to decide whether a group applies.
    m_iShowType = type;
    if (type == SHOW_NONE)
        m_iVassalGroup = 0;
    else
    {
        SetVassalGroup(0);
        if (type >= SHOW_VASSALS && type <= SHOW_MERCENARIES)
            DepressRadioButton(kShowTypeButtons[type]);
    }
    m_iFirstPanel = 0;
    UpdateMultiPanels();
}

// Takes the number of a sort button, from 0, and stores the group one higher, as group 0 means
// that no vassals are listed. Button 1 thus gives group 2. For the other lists the group is left
// alone and only the button is pressed.
void cResourceLevelInterface::SetVassalGroup(int32_t group)
{
    if (m_iShowType < SHOW_NONE || m_iShowType > SHOW_COMPANIES)
        return;
    if (m_iShowType == SHOW_VASSALS)
        m_iVassalGroup = group + 1;
    else if (m_iShowType == SHOW_NONE)
        m_iVassalGroup = 0;
    const std::u16string name = u"rli_sort_" + Number(group);
    DepressRadioButton(name.c_str());
}

void cResourceLevelInterface::NextSortOrder()
{
    // The wrap skips order 0 in group 2, which has no knights. Orders 0 and 1 differ only in where
    // knights stand, so both would list serf, clergy, burgher, and a press would seem to do
    // nothing.
    if (++m_iSortOrder >= 4)
        m_iSortOrder = m_iVassalGroup == 2 ? 1 : 0;
}

// Chooses between troop companies and the rest. The list itself is not rebuilt here; FillPanelList
// reads the flag at the next update.
void cResourceLevelInterface::SetCompanyToggle(bool bTroops)
{
    m_bShowTroops = bTroops;
    DepressRadioButton(bTroops ? u"rli_sort_0" : u"rli_sort_1");
}

// ---------------------------------------------------------------------------
// the panel list

bool cResourceLevelInterface::CanFillPanels() const
{
    if (!m_bEnabled || !(gGame.m_uFlags & GAME_FLAG_GAME_START))
        return false;
    return !gGame.IsMultiplayer() || GetServerGame().m_iTick > 0;
}

// Rebuilds the entries for one show type. An entry is a vassal ID for vassals and mercenaries, an
// army ID for armies and a company key for companies, and drawing and clicking read it back by the
// same show type. The list is emptied first, so each early return leaves nothing to show.
void cResourceLevelInterface::FillPanelList(int32_t type)
{
    m_aPanelItems.clear();
    if (!CanFillPanels())
        return;
    const cPlayer* pHouse = UserHouse();
    switch (type)
    {
    case SHOW_VASSALS:
    {
        if (!pHouse || !pHouse->IsInGame() || m_iVassalGroup == 0)
            return;
        std::vector<const cVassal*> listed;
        // Assigned vassals are gathered first. As the sort is stable, they stay ahead of
        // unassigned ones that compare equal.
        for (const auto* pList : {&pHouse->m_AssignedVassals, &pHouse->m_UnassignedVassals})
            for (const cVassal* v : *pList)
            {
                if (!v)
                    continue;
                const bool bPower = v->m_iPowerLevel > 0;
                // Group 1 takes knights with power, group 2 all other vassals with power, and
                // group 3 those without power, whatever their type.
                if ((m_iVassalGroup == 1 && bPower && v->m_iType == VASSAL_KNIGHT) ||
                    (m_iVassalGroup == 2 && bPower && v->m_iType != VASSAL_KNIGHT) || (m_iVassalGroup == 3 && !bPower))
                    listed.push_back(v);
            }
        const int32_t order = m_iSortOrder;
        std::stable_sort(listed.begin(), listed.end(),
                         [order](const cVassal* a, const cVassal* b) { return CompareVassalsForPanels(order, *a, *b); });
        for (const cVassal* v : listed)
            m_aPanelItems.push_back(v->m_iVassalID);
        break;
    }
    case SHOW_ARMIES:
    {
        std::vector<const cServerResourceArmy*> listed;
        // Only the user's field armies are listed; garrisons are left out.
        for (const auto* node = ArmyList().GetArmies().Head(); node; node = node->next)
            if (const cServerResourceArmy* a = node->item; a && a->GetOwnerPlayerID() == UserPlayer() && !a->IsGarrison())
                listed.push_back(a);
        std::stable_sort(listed.begin(), listed.end(),
                         [](const cServerResourceArmy* a, const cServerResourceArmy* b) {
                             return CompareArmiesForPanels(*a, *b);
                         });
        for (const cServerResourceArmy* a : listed)
            m_aPanelItems.push_back(a->GetID());
        break;
    }
    case SHOW_MERCENARIES:
    {
        std::vector<const cVassal*> listed;
        const auto& parcels = ParcelTable().GetParcelList();
        // Parcels are walked from last to first. The stable sort looks at the type alone, so
        // within a type the mercenaries of later parcels come first.
        for (auto it = parcels.rbegin(); it != parcels.rend(); ++it)
        {
            cServerResourceParcel* p = *it;
            // A besieged parcel offers no mercenaries while the flag is set.
            if (!p || p->GetOwnerPlayerID() != UserPlayer() || (p->GetParcelData().m_uFlags & kParcelBesieged))
                continue;
            const cServerResourceParcelMercenaryData* pData = p->GetMercenaryData();
            for (int32_t i = 0; pData && i < pData->GetMercenaryCount(false); ++i)
                if (const cMercenary* m = pData->GetMercenary(i, false); m && m->m_pVassal)
                    listed.push_back(m->m_pVassal);
        }
        std::stable_sort(listed.begin(), listed.end(),
                         [](const cVassal* a, const cVassal* b) { return CompareMercenariesForPanels(*a, *b); });
        for (const cVassal* v : listed)
            m_aPanelItems.push_back(v->m_iVassalID);
        break;
    }
    case SHOW_COMPANIES:
    {
        const cServerResourceArmy* pArmy = GetSelectedArmy();
        if (!pArmy || pArmy->GetOwnerPlayerID() != UserPlayer())
            return;
        const cServerResourceArmyData& data = pArmy->GetArmyData();
        for (int32_t k = 0; k < data.GetKnightCount(); ++k)
        {
            const cKnightData& knight = data.GetKnight(k)->GetData();
            for (int32_t c = 0; c < knight.GetCompanyCount(); ++c)
            {
                const cKnightCompany* pCompany = knight.GetCompany(c);
                // Keeps the companies whose IsTroop answer matches m_bShowTroops, so the two views
                // split the army between them without overlap.
                if (!pCompany || !pCompany->m_pUnitType || (m_bShowTroops ? !pCompany->IsTroop() : pCompany->IsTroop()))
                    continue;
                const int32_t key = knight.GetVassalID() * kCompanyKeyShift + c;
                // A siege company gets one panel for each of its current men: with 3 it adds the
                // same key three times, and with none it has no panel. Any other company gets one
                // panel however many men it has. The max keeps a negative count from becoming a
                // huge size.
                const int32_t copies = pCompany->IsSiege() ? pCompany->m_iCurrentMen : 1;
                m_aPanelItems.insert(m_aPanelItems.end(), size_t(std::max(copies, 0)), key);
            }
        }
        break;
    }
    default: break;
    }
}

// Hides the panel and its health bar, and takes away the drag flag so that an empty place cannot
// be picked up. The panel also goes back to its home unless the mouse holds it.
void cResourceLevelInterface::HidePanel(int32_t i)
{
    DlgItem* pPanel = Panel(i);
    for (DlgItem* pItem : {pPanel, PanelBar(i)})
    {
        if (!pItem)
            continue;
        ShowTree(pItem, false);
        pItem->SetFlag(kDragFlag, false);
    }
    if (pPanel && !IsDragged(pPanel))
        pPanel->MoveTo(PanelHome(i), true);
}

void cResourceLevelInterface::UpdateSortButtons()
{
    DlgItem* pSort[3] = {Item(u"rli_sort_0"), Item(u"rli_sort_1"), Item(u"rli_sort_2")};
    // All three are hidden first, so that each list below only has to show the buttons it uses;
    // armies and mercenaries use none.
    for (DlgItem* p : pSort)
        Show(p, false);
    if (m_iShowType == SHOW_VASSALS)
    {
        static const char16_t* const kBitmaps[3] = {u"KnightVassals_Sort", u"OtherVassals_Sort", u"LesserVassals_Sort"};
        static const char16_t* const kHelp[3] = {u"T_MOUSEHELP_ViewKnights", u"T_MOUSEHELP_ViewOther",
                                                 u"T_MOUSEHELP_ViewLesser"};
        for (int32_t i = 0; i < 3; ++i)
        {
            Show(pSort[i], true);
            SetBitmap(pSort[i], kBitmaps[i]);
            SetHelpToken(pSort[i], kHelp[i]);
        }
    }
    else if (m_iShowType == SHOW_COMPANIES)
    {
        const cServerResourceArmy* pArmy = GetShownArmy();
        if (!pArmy)
            return;
        // The toggle is offered only for a mixed army, such as 3 troop companies out of 5. With 0
        // of 5 or 5 of 5 the view is set to the one that has something in it, so the row is not
        // left empty by an old choice.
        const int32_t t = pArmy->GetArmyData().GetTroopCompanyCount(), c = pArmy->GetArmyData().GetCompanyCount();
        if (t == 0)
            SetCompanyToggle(false);
        else if (t == c)
            SetCompanyToggle(true);
        else
        {
            Show(pSort[0], true);
            SetBitmap(pSort[0], u"army_radio_button");
            SetHelpToken(pSort[0], u"T_MOUSEHELP_RLCompanyToggleBtn");
            Show(pSort[1], true);
            SetBitmap(pSort[1], u"siegeequip_radio_button");
            SetHelpToken(pSort[1], u"T_MOUSEHELP_RLSiegeToggleBtn");
        }
    }
}

// The full refresh of the screen: info rows, secondary panel, sort buttons, list and panels, then
// the button bar. The info rows come early because they may drop a selection whose object is gone,
// and the later steps read that selection.
void cResourceLevelInterface::UpdateMultiPanels()
{
    // Cleared at the start, so a request raised while the update runs is kept for the next
    // RefreshIfPending.
    m_bRefreshPending = false;
    // Without a house (no game) there is nothing to show; a house out of the
    // game shows nothing any more.
    if (!UserHouse())
        return;
    if (!UserActive())
    {
        // SetShowType calls this method again, but by then the show type is SHOW_NONE, so the
        // inner call goes no deeper. When a lock makes SetShowType return at once, the list is
        // still emptied below.
        if (m_iShowType != SHOW_NONE)
            SetShowType(SHOW_NONE);
        m_aPanelItems.clear();
        return;
    }
    RefreshInfoRows();
    if (DlgItem* pEmpty = Item(u"rli_empty_parcel"))
    {
        int32_t counts[cPlayer::kParcelKinds] = {};
        const cPlayer* pHouse = UserHouse();
        if (pHouse)
            pHouse->CountParcelsByKind(counts);
        // The button that steps through empty parcels is enabled only if the house has a normal or
        // estate parcel.
        const bool bAny = counts[cServerResourceParcel::KIND_NORMAL] + counts[cServerResourceParcel::KIND_ESTATE] > 0;
        Enable(pEmpty, bAny);
    }
    UpdateSecondaryInfoPanel();
    // Must run before the list is filled, because it may switch m_bShowTroops to suit the selected
    // army.
    UpdateSortButtons();
    FillPanelList(m_iShowType);
    const int32_t count = int32_t(m_aPanelItems.size());
    const int32_t n = std::min(kPanelCount, count);
    Show(Item(u"rli_scroll_l"), m_iFirstPanel != 0);
    Show(Item(u"rli_scroll_r"), count > kPanelCount && m_iFirstPanel != count - kPanelCount);
    // When the list has shrunk, the window moves back so that it stays full. If there were 8
    // panels, 10 entries and a first panel of 5 would give 2; with fewer entries than panels it is
    // 0. This also keeps the index into m_aPanelItems below inside the list.
    if (count < m_iFirstPanel + kPanelCount)
        m_iFirstPanel = std::max(0, count - kPanelCount);
    m_iPanelCount = count;
    for (int32_t i = 0; i < kPanelCount; ++i)
    {
        DlgItem* pPanel = Panel(i);
        if (i >= n || !pPanel)
        {
            HidePanel(i);
            continue;
        }
        DlgItem* pBar = PanelBar(i);
        SetBitmap(pPanel, nullptr);
        // The bar starts hidden; the army and company drawings show it again through SetBar, and
        // the vassal drawing leaves it hidden.
        Show(pBar, false);
        Show(pPanel, true);
        // A panel under the mouse keeps its place, so a refresh does not break off a drag.
        if (!IsDragged(pPanel))
            pPanel->MoveTo(PanelHome(i), true);
        const int32_t entry = m_aPanelItems[size_t(m_iFirstPanel + i)];
        switch (m_iShowType)
        {
        case SHOW_ARMIES: DrawArmyPanel(pPanel, pBar, entry); break;
        case SHOW_COMPANIES: DrawCompanyPanel(pPanel, pBar, entry); break;
        // Vassals and mercenaries share this drawing, since both lists hold vassal IDs.
        default: DrawVassalPanel(pPanel, entry); break;
        }
    }
    if (auto* pRatings = dynamic_cast<DlgButton*>(Item(u"rli_ratings")))
        pRatings->SetFlashing(HasPendingAgreements(gGame.m_User.m_iPlayerID));
    RefreshButtonBar();
}

// True if an agreement addressed to the player exists; UpdateMultiPanels makes the ratings button
// flash for it. A negative player or a missing agreement system gives false.
bool cResourceLevelInterface::HasPendingAgreements(int32_t player)
{
    if (player < 0 || !g_pAgreementSystem)
        return false;
    for (const auto& p : g_pAgreementSystem->GetAgreements())
        if (p && p->m_iToPlayer == player)
            return true;
    return false;
}

void cResourceLevelInterface::RefreshIfPending()
{
    if (m_bRefreshPending)
        UpdateMultiPanels();
}

// Goes back by a full row and stops at 0. It uses the count of the last update, as does
// ScrollPanelsRight.
void cResourceLevelInterface::ScrollPanelsLeft()
{
    if (m_iPanelCount >= kPanelCount && m_iFirstPanel > 0)
        m_iFirstPanel = std::max(m_iFirstPanel - kPanelCount, 0);
    UpdateMultiPanels();
}

// Goes on by one panel less than a full row, so the last panel shown becomes the first. If there
// were 8 panels and 20 entries, the first panel would go 0, 7, 12, stopping where the row is still
// full, and the way back would be 12, 4, 0.
void cResourceLevelInterface::ScrollPanelsRight()
{
    if (UserActive() && m_iPanelCount >= kPanelCount && m_iFirstPanel != m_iPanelCount - kPanelCount)
        m_iFirstPanel = std::min(m_iFirstPanel + kPanelCount - 1, m_iPanelCount - kPanelCount);
    UpdateMultiPanels();
}

void cResourceLevelInterface::DrawVassalPanel(DlgItem* pPanel, int32_t vassal)
{
    const cVassal* pVassal = FindVassal(vassal);
    if (!pVassal)
        return;
    // Only a vassal without a parcel can be dragged onto the map. Special vassals stay fixed, as
    // do all of them when the panel is marked unselectable or the debug flag is set.
    const bool bDrag = !VassalParcel(*pVassal) && !pVassal->IsSpecial() && !pPanel->TestFlag(kNoDragFlag) &&
                       !(gDebugFlags & kDebugNoVassalDrag);
    pPanel->SetFlag(kDragFlag, bDrag);
    SetButtonState(pPanel, 0);
    SetBitmap(pPanel, GetVassalPortraitName(true, pVassal->m_iType, pVassal->m_uPortrait).c_str());
    pPanel->SetUserValue(vassal);
    std::u16string help = VassalName(pVassal);
    // Hired fighters show the region of their hiring parcel in the help text, where lower types
    // show their title.
    if (pVassal->m_iType == VASSAL_MERCENARY_CAPTAIN || pVassal->m_iType == VASSAL_SIEGE_ENGINEER)
    {
        const cMercenary* pHire = HiringRecord(*pVassal);
        help += u" (" + RegionName(pHire ? FindParcel(pHire->m_iParcelID) : nullptr) + u")";
    }
    else if (pVassal->m_iType < VASSAL_AGENT)
        help += u", " + pVassal->GetTitle();
    SetHelpText(pPanel, help);
    if (vassal == m_iSelectedID)
        AddBitmap(pPanel, u"company_selection_box");
}

void cResourceLevelInterface::DrawArmyPanel(DlgItem* pPanel, DlgItem* pBar, int32_t army)
{
    const cServerResourceArmy* pArmy = FindArmy(army);
    pPanel->SetFlag(kDragFlag, false);
    if (!pArmy)
        return;
    SetButtonState(pPanel, 0);
    SetBitmap(pPanel, GetArmyStatusBitmapName(*pArmy));
    pPanel->SetUserValue(army);
    // The bar stands for the army's size, ten points for each company: 4 companies give 40.
    SetBar(pBar, 10 * pArmy->GetArmyData().GetCompanyCount());
    pPanel->DeleteHelp();
    const cKnight* pKnight = pArmy->GetArmyData().GetLeadingKnight();
    std::u16string text = VassalName(pKnight ? FindVassal(pKnight->GetData().GetVassalID()) : nullptr);
    int32_t x = 0, y = 0;
    pArmy->GetTilePosition(x, y);
    const cKingdomMap* pMap = KingdomMapView();
    if (const cServerResourceParcel* pParcel = pMap ? FindParcel(pMap->GetParcelAtTile(x, y)) : nullptr)
        text += u" (" + RegionName(pParcel) + u")";
    SetHelpText(pPanel, text);
    // Asks the user's own army selection and not m_iSelectedID, because several armies can be
    // selected at once with shift.
    if (gGame.m_User.IsArmySelected(army))
        AddBitmap(pPanel, u"company_selection_box");
}

// The caller must have checked the company's unit type, which is used here without a test;
// DrawCompanyPanel does so.
void cResourceLevelInterface::DrawCompanyInfo(DlgItem* pPanel, DlgItem* pBar, const cKnightCompany& company)
{
    SetButtonState(pPanel, 0);
    SetBitmap(pPanel, u"company_backgrounds");
    if (!company.m_pUnitType->m_Icon.empty())
        AddBitmap(pPanel, company.m_pUnitType->m_Icon.c_str());
    // Current strength in percent, multiplied before dividing because these are integers: 30 of 40
    // men give 75. A full strength of 0 gives an empty bar instead of a division by zero.
    SetBar(pBar, company.m_iFullMen > 0 ? company.m_iCurrentMen * 100 / company.m_iFullMen : 0);
    SetHelpText(pPanel, company.m_pUnitType->GetDisplayName());
}

void cResourceLevelInterface::DrawCompanyPanel(DlgItem* pPanel, DlgItem* pBar, int32_t key)
{
    const cVassal* pVassal = nullptr;
    const cKnightCompany* pCompany = CompanyOfKey(key, &pVassal);
    pPanel->SetUserValue(key);
    pPanel->SetFlag(kDragFlag, false);
    if (!pCompany || !pCompany->m_pUnitType)
        return;
    DrawCompanyInfo(pPanel, pBar, *pCompany);
    if (pVassal && IsSelectedCompany(pVassal->m_iVassalID))
        AddBitmap(pPanel, u"company_selection_box");
}

// ---------------------------------------------------------------------------
// panel clicks and drags

void cResourceLevelInterface::OnPanelClick(DlgItem* pPanel)
{
    if (!pPanel)
        return;
    const int32_t value = pPanel->GetUserValue();
    User& user = gGame.m_User;
    switch (m_iShowType)
    {
    case SHOW_VASSALS: SelectVassal(FindVassal(value)); break;
    case SHOW_ARMIES:
    {
        cServerResourceArmy* pArmy = FindArmy(value);
        if (!pArmy)
            break;
        const cScriptInterface& script = GetScriptInterface();
        const int32_t owner = pArmy->GetOwnerPlayerID();
        // With shift the army is added to or removed from the user's armies, and the selection of
        // this interface stays as it is. The script can forbid either step by itself.
        if (gGame.m_bShift)
        {
            if (user.IsArmySelected(value))
            {
                if (!script.IsArmyDeselectDisabled())
                    user.RemoveSelectedArmy(owner, value);
            }
            else if (!script.IsArmySelectionBlocked(pArmy, false))
                user.AddSelectedArmy(owner, value, false);
        }
        else if (!script.IsArmyDeselectDisabled() && !script.IsArmySelectionBlocked(pArmy, false))
        {
            user.SelectArmy(owner, value);
            SelectArmy(value);
        }
        break;
    }
    // Stored with its own kind and not through SelectVassal, which would turn a captain into
    // KIND_ARMY. GetSelectedVassal relies on this kind when the mercenary is to be hired.
    case SHOW_MERCENARIES: SetSelection(value, KIND_MERCENARY); break;
    case SHOW_COMPANIES:
    {
        const int32_t vassal = value / kCompanyKeyShift;
        if (gGame.m_bShift)
            ToggleSelectedCompany(vassal);
        // A knight is stored as KIND_ARMY, so GetSelectedArmy can still reach the army through him
        // and the company list stays filled.
        SelectVassal(FindVassal(vassal));
        break;
    }
    default: break;
    }
    UpdateMultiPanels();
}

// The click comes first, so that the view moves to the object just selected. Vassal and company
// panels do not move the view.
void cResourceLevelInterface::OnPanelDoubleClick(DlgItem* pPanel)
{
    OnPanelClick(pPanel);
    if (m_iShowType == SHOW_ARMIES || m_iShowType == SHOW_MERCENARIES)
        CenterOnSelection();
}

void cResourceLevelInterface::OnPanelRightClick(DlgItem* pPanel)
{
    if (!pPanel)
        return;
    if (m_iShowType == SHOW_VASSALS)
    {
        SelectVassal(FindVassal(pPanel->GetUserValue()));
        cSecondaryInfoPanel& panel = GetSecondaryInfoPanel();
        // Opened with the new selection if it was closed. The second test covers both a panel
        // already open and one just opened, so the vassal tab is chosen in either case.
        if (!panel.IsOpen())
            panel.Open(m_iSelectedID, m_iSelectionKind);
        if (panel.IsOpen())
            panel.SelectTab(cSecondaryInfoPanel::TAB_VASSAL);
    }
    else if (m_iShowType == SHOW_ARMIES)
    {
        OnPanelClick(pPanel);
        // Set directly, because SetShowType would clear the army selection that the company list
        // is built from.
        m_iShowType = SHOW_COMPANIES;
        m_aSelectedCompanies.clear();
        SetCompanyToggle(m_bShowTroops);
        m_iFirstPanel = 0;
        UpdateMultiPanels();
    }
}

// Ends a drag: a valid drop on the map goes to DropVassalOnParcel, and in each case the panel
// returns to where the drag began. It does nothing unless the mouse holds this panel.
void cResourceLevelInterface::DragVassalToParcel(DlgItem* pPanel)
{
    DlgMouseState* pMouse = g_pDlgSys ? g_pDlgSys->GetMouseState() : nullptr;
    if (!pPanel || !pMouse || !UserActive() || pMouse->m_pDragItem != pPanel)
        return;
    const POINT origin = pMouse->m_DragOrigin;
    // A press without a move is a click of the panel, not a drop.
    const bool bMoved = pPanel->GetPosition().x != origin.x || pPanel->GetPosition().y != origin.y;
    cKingdomMap* pMap = KingdomMapView();
    int32_t tile[2] = {-1, -1};
    // The order matters: PickTile fills the tile from the mouse position before IsValidTile reads
    // it, and the map is known to exist by then.
    if (bMoved && pMap && gGame.IsKingdomMapCurrent() && !(gDebugFlags & kDebugNoVassalDrag) &&
        gGame.m_User.IsInGame() && pMap->PickTile(pMouse->m_Position.x, pMouse->m_Position.y, tile) &&
        pMap->IsValidTile(tile[0], tile[1]) && !GetScriptInterface().IsVassalDragDisabled())
        DropVassalOnParcel(pMap, pPanel->GetUserValue(), tile[0], tile[1]);
    pPanel->MoveTo(origin, true);
    UpdateMultiPanels();
}

// Drops on a parcel already held by a vassal may need a question first; others are assigned at
// once. The vassal and tile are kept in members before either path is taken.
void cResourceLevelInterface::DropVassalOnParcel(cBaseMap* pMap, int32_t vassal, int32_t x, int32_t y)
{
    m_iAssignObject = vassal;
    m_AssignTile[0] = x;
    m_AssignTile[1] = y;
    const cServerResourceParcel* pParcel = ParcelAtTile(pMap, x, y);
    // A held parcel asks before its vassal is replaced. An estate asks only if it is occupied by
    // someone other than the user.
    if (pParcel && pParcel->GetVassal() != -1 &&
        (!pParcel->IsEstate() || (pParcel->IsOccupied() && !pParcel->IsOccupiedBy(UserPlayer()))))
    {
        // The callback gets the present vassal, the new one and the tile, in this order.
        const int32_t values[4] = {pParcel->GetVassal(), vassal, x, y};
        QueueDialogCallback(kDialogCallReplaceVassal, nullptr, values, 4, false);
        return;
    }
    AssignVassalToParcel(pMap, vassal, x, y);
}

// Finds the parcel of the tile and sends a request for it; nothing in the vassal or parcel is
// changed here. A vassal of -1, a tile without a parcel or a missing message system sends nothing.
void cResourceLevelInterface::AssignVassalToParcel(cBaseMap* pMap, int32_t vassal, int32_t x, int32_t y)
{
    if (vassal == -1)
        return;
    if (const cServerResourceParcel* pParcel = ParcelAtTile(pMap, x, y))
        if (cMessageSystem* pMessages = MessageSystem())
            pMessages->RequestAssignVassal(UserPlayer(), pParcel->GetId(), vassal);
    UpdateMultiPanels();
}

void cResourceLevelInterface::HireSelectedMercenary()
{
    const cVassal* pVassal = GetSelectedVassal();
    if (!pVassal || !pVassal->IsSpecial())
        return;
    const cMercenary* pHire = HiringRecord(*pVassal);
    if (!pHire)
        return;
    // Someone has hired this mercenary already, so the call ends with a sound and no dialog.
    if (pHire->m_iHiredBy != -1)
    {
        GetSoundManager().PlayRealmSoundFile(u"Audio\\Res - Interface\\RLFXDismiss.wav", 80);
        return;
    }
    const cServerResourceParcel* pParcel = FindParcel(pHire->m_iParcelID);
    // The dialog is queued only if the user has a target for the mercenary and his parcel allows
    // the hire. The hire itself is not made here.
    if (MercenaryHasTarget(UserPlayer(), pHire) && pParcel && pParcel->CanHireMercenary(pHire))
    {
        const int32_t values[2] = {pVassal->m_iVassalID, pParcel->GetId()};
        QueueDialogCallback(kDialogCallHire, nullptr, values, 2, false);
    }
}

// ---------------------------------------------------------------------------
// objects that change

void cResourceLevelInterface::OnObjectRemoved(int32_t player, int32_t id)
{
    if (player == -1 || player != UserPlayer())
        return;
    if (id != -1 && id == m_iSelectedID)
    {
        // SetSelection ignores the lock, so an object that no longer exists is dropped even from a
        // locked selection.
        SetSelection(-1, KIND_NONE);
        ClearSelection();
    }
    RequestRefresh();
}

void cResourceLevelInterface::OnArmyRemoved(int32_t player, const cVassal* pVassal)
{
    // The null test is needed because GetSelectedVassal is often null too, and two nulls would
    // count as a match.
    if (player == -1 || player != UserPlayer() || !pVassal || pVassal != GetSelectedVassal())
        return;
    SelectVassal(nullptr);
    ClearSelection();
}

// A move between parcels of one owner needs nothing. Otherwise the old owner loses the vassal from
// the selection and the new owner only gets a refresh. Since OnObjectRemoved answers only for the
// local user, the calls for other players have no effect.
void cResourceLevelInterface::OnVassalMoved(int32_t vassal, int32_t oldParcel, int32_t newParcel)
{
    const cServerResourceParcel* pOld = FindParcel(oldParcel);
    const cServerResourceParcel* pNew = FindParcel(newParcel);
    if (pOld && pNew)
    {
        if (pOld->GetOwnerPlayerID() == pNew->GetOwnerPlayerID())
            return;
        OnObjectRemoved(pOld->GetOwnerPlayerID(), vassal);
        OnObjectRemoved(pNew->GetOwnerPlayerID(), -1);
    }
    else if (pNew)
        OnObjectRemoved(pNew->GetOwnerPlayerID(), -1);
    else if (pOld)
        OnObjectRemoved(pOld->GetOwnerPlayerID(), vassal);
}

// ---------------------------------------------------------------------------
// rows and view

void cResourceLevelInterface::RefreshInfoRows()
{
    for (int32_t row = 0; row < kInfoRowCount; ++row)
        RefreshInfoRow(row);
    // Tested after the loop, because a row may have found the selected object gone and cleared the
    // selection.
    if (m_iSelectionKind != KIND_NONE)
    {
        GetPortraitRowObject(m_iSelectionKind).Show(4);
        GetShieldRowObject(m_iSelectionKind).Show(5);
    }
}

// Checks that the selected object still exists before drawing, as it may have gone without a call
// to this class. The kind is read again for the drawing, so a selection just cleared draws the row
// for KIND_NONE.
void cResourceLevelInterface::RefreshInfoRow(int32_t row)
{
    if (m_iSelectionKind == KIND_EMPTY_PARCEL && !FindParcel(m_iSelectedID))
    {
        SelectParcel(nullptr);
        ClearSelection();
    }
    else if (m_iSelectionKind != KIND_NONE && m_iSelectionKind != KIND_EMPTY_PARCEL && !GetSelectionVassal())
    {
        SelectVassal(nullptr);
        ClearSelection();
    }
    GetInfoRowObject(m_iSelectionKind, row).Show(row);
}

// Looks for a place in fixed order: the selected army, the parcel of the vassal, the hiring parcel
// of a mercenary, then the selected parcel. If none is found the tile stays at -1 and the view
// does not move.
void cResourceLevelInterface::CenterOnSelection()
{
    cKingdomMap* pMap = KingdomMapView();
    if (!pMap)
        return;
    int32_t x = -1, y = -1;
    if (const cServerResourceArmy* pArmy = GetSelectedArmy())
        pArmy->GetTilePosition(x, y);
    else if (const cVassal* pVassal = GetSelectionVassal(); pVassal && VassalParcel(*pVassal))
        VassalParcel(*pVassal)->GetTilePosition(x, y);
    else if (const cMercenary* pHire = pVassal ? HiringRecord(*pVassal) : nullptr; pHire && FindParcel(pHire->m_iParcelID))
        FindParcel(pHire->m_iParcelID)->GetTilePosition(x, y);
    else if (const cServerResourceParcel* pParcel = GetSelectedParcel())
        pParcel->GetTilePosition(x, y);
    if (x >= 0 && y >= 0)
        pMap->PlayerLookAtTile(x, y);
}

void cResourceLevelInterface::ShowNextEmptyParcel()
{
    cKingdomMap* pMap = KingdomMapView();
    const int32_t highest = ParcelTable().GetHighestParcelID();
    if (!pMap || !CanFillPanels() || highest < 0)
        return;
    for (int32_t step = 1; step <= highest + 1; ++step)
    {
        // Goes round the parcel IDs starting after the last one shown. With a highest ID of 4 and
        // a last of 3 it tries 4, 0, 1, 2, 3, so the same parcel comes up again only if no other
        // fits. The max makes a search without an earlier parcel start at 0.
        const int32_t id = (std::max(m_iLastEmptyParcel, -1) + step) % (highest + 1);
        const cServerResourceParcel* p = FindParcel(id);
        // Counts the user's own parcels that are normal or estate, and also built ones that have
        // no vassal.
        if (!p || p->GetOwnerPlayerID() != UserPlayer() || !(p->IsNormalOrEstate() || p->GetVassal() == -1))
            continue;
        m_iLastEmptyParcel = id;
        int32_t x = 0, y = 0;
        p->GetTilePosition(x, y);
        pMap->PlayerLookAtTile(x, y);
        return;
    }
}

void cResourceLevelInterface::UpdateSecondaryInfoPanel()
{
    if (gGame.IsKingdomMapCurrent())
        GetSecondaryInfoPanel().UpdateForSelection(m_iSelectedID, m_iSelectionKind);
}

void cResourceLevelInterface::UpdateHouseButtons()
{
    const cPlayer* pHouse = UserHouse();
    DlgItem* pRatings = Item(u"rli_ratings");
    DlgItem* pEmpty = Item(u"RLI_Empty_Parcel");
    // A human player whose house is out of the game can use neither button.
    if (pHouse && !pHouse->IsComputerControlled() && !pHouse->IsInGame())
    {
        Enable(pRatings, false);
        Enable(pEmpty, false);
        return;
    }
    EnableRatingsButton();
}

void cResourceLevelInterface::EnableRatingsButton()
{
    DlgItem* pRatings = Item(u"rli_ratings");
    if (IsDisabled(pRatings))
    {
        Enable(pRatings, true);
        if (IsDisabled(pRatings))
            Enable(Item(u"RLI_Empty_Parcel"), true);
    }
}

// Called when the menu opens or closes: the game pauses while the disk panel is open and runs on
// otherwise. A multiplayer game is never paused from here.
void cResourceLevelInterface::PauseForGameMenu()
{
    if (gGame.IsMultiplayer())
        return;
    if (IsOpen(u"DiskPanel"))
        gGame.PauseGame();
    else
        gGame.ResumeGame();
}

// ---------------------------------------------------------------------------
// save data

void cResourceLevelInterface::Save(cByteWriter& out) const
{
    out.WriteS32(kSaveVersion);
    out.WriteU8(m_bScriptedButtons ? 1 : 0);
    out.WriteU8(m_bSelectionLocked ? 1 : 0);
    out.WriteS32(m_iFirstPanel);
    out.WriteS32(m_iPanelCount);
    out.WriteU8(uint8_t(m_iShowType));
    out.WriteS32(m_iSelectionKind);
    out.WriteS32(m_iSelectedID);
    out.WriteU8(m_bEnabled ? 1 : 0);
    out.WriteU8(uint8_t(m_iVassalGroup));
    out.WriteS32(m_iSortOrder);
    out.WriteS32(m_iFirstPanel);
    struct Walk
    {
        cByteWriter& out;
    } walk{out};
    // Selected armies are saved as the IDs of their leading knights. An army without one is left
    // out, so it will not be selected after loading. The writer travels through the void pointer
    // because the callback captures nothing.
    gGame.m_User.ForEachSelectedArmy(
        [](cServerResourceArmy* a, void* pData) {
            const cKnight* pKnight = a->GetArmyData().GetLeadingKnight();
            if (pKnight)
                static_cast<Walk*>(pData)->out.WriteS32(pKnight->GetID());
            return true;
        },
        &walk);
    // Ends the knight list; Load reads IDs until it meets this value.
    out.WriteS32(-1);
    SaveRansomOffers(out);
}

// Reads the state back and returns false on a negative version or as soon as data runs out. Fields
// read up to then keep their new values, so after a failure the object holds a mix.
bool cResourceLevelInterface::Load(cByteReader& in)
{
    int32_t version = 0;
    uint8_t byte = 0;
    gRLIReselectKnights.clear();
    gCurrentRansomOffers = sCurrentRansomOffers();
    if (!in.ReadS32(version) || version < 0)
        return false;
    // The scripted-button byte exists from version 2 and the lock byte from version 1. For older
    // data these members keep the values they had.
    if (version > 1)
    {
        if (!in.ReadU8(byte))
            return false;
        m_bScriptedButtons = byte != 0;
    }
    if (version > 0)
    {
        if (!in.ReadU8(byte))
            return false;
        // One saved byte sets both locks.
        m_bSelectionLocked = m_bLocked = byte != 0;
    }
    if (!in.ReadS32(m_iFirstPanel) || !in.ReadS32(m_iPanelCount) || !in.ReadU8(byte))
        return false;
    m_iShowType = byte;
    if (version > 4)
    {
        if (!in.ReadS32(m_iSelectionKind) || !in.ReadS32(m_iSelectedID))
            return false;
    }
    else
    {
        // Up to version 4 three other numbers stood here. They are read only to reach the next
        // field, and the selection starts empty.
        int32_t skipped = 0;
        for (int32_t i = 0; i < 3; ++i)
            if (!in.ReadS32(skipped))
                return false;
        m_iSelectionKind = KIND_NONE;
        m_iSelectedID = -1;
    }
    int32_t sortOrder = 0;
    if (!in.ReadU8(byte))
        return false;
    m_bEnabled = byte != 0;
    if (!in.ReadU8(byte) || !in.ReadS32(sortOrder) || !in.ReadS32(m_iFirstPanel))
        return false;
    m_iVassalGroup = byte;
    // Keeps the order inside the four rows of the rank table.
    m_iSortOrder = std::clamp(sortOrder, 0, 3);
    // A negative first panel would index before the start of the list in UpdateMultiPanels, which
    // corrects only values that are too high.
    m_iFirstPanel = std::max(m_iFirstPanel, 0);
    m_iSelectedArmy = m_iSelectedParcel = -1;
    // Knight IDs up to -1; the chunk's end without one ends the list too soon.
    for (;;)
    {
        int32_t knight = -1;
        if (!in.ReadS32(knight))
            return false;
        if (knight == -1)
            break;
        gRLIReselectKnights.push_back(knight);
    }
    // Data before version 3 has no ransom offers, so reading ends here.
    if (version < 3)
    {
        ClearRansomOffers();
        return true;
    }
    return LoadRansomOffers(in);
}

// Follows each saved knight to the army he is in now and selects it, so it needs the knights and
// armies to be loaded already. Knights without an army that can be found are skipped. The list is
// emptied at the end, so a second call does nothing.
void cResourceLevelInterface::RestoreArmySelection()
{
    User& user = gGame.m_User;
    for (int32_t knight : gRLIReselectKnights)
    {
        const cKnight* pKnight = GetKnightList().FindKnight(knight);
        const cServerResourceArmyData* pData = pKnight ? pKnight->GetData().GetArmy() : nullptr;
        if (cServerResourceArmy* pArmy = pData ? FindArmy(pData->GetID()) : nullptr)
            user.AddSelectedArmy(pArmy->GetOwnerPlayerID(), pArmy->GetID(), true);
    }
    gRLIReselectKnights.clear();
}
