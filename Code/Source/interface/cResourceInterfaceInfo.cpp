/*
 * Draws the information rows, portrait and banner for whatever is selected on the kingdom map. A
 * table pairs each selection kind and row with a shared, stateless row object, and the caller runs
 * that object's Show with the row number. Show looks up the vassal or parcel afresh, hides the
 * row's items first in nearly every class, and reveals them once the data it needs is found. Some
 * objects also write to items belonging to other rows, so the table entries for those rows must
 * leave them alone. The end of the code sets up the camera and placement of a portrait model.
 */
#include "interface/cResourceInterfaceInfo.h"

#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGraphic.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSlider.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cVassal.h"
#include "interface/RLIDialogItems.h"
#include "interface/cResourceLevelInterface.h"
#include "render/cCamera.h"
#include "resource/cKnightData.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
using namespace rli;
using K = cResourceLevelInterface;

// kBase and kNo are not interchangeable in the table below. kBase does nothing, so it marks rows
// that something else draws: rows 4 and 5 come from the portrait and shield functions, and row 10
// holds the count written by row 7. Putting kNo in such a place would hide what the other object
// has shown.
const cResourceInterfaceInfo kBase;
const cResourceInterfaceNoInfo kNo;
const cResourceInterfaceNameInfo kName;
const cResourceInterfaceEmptyParcelNameInfo kEmptyParcelName;
const cResourceInterfacePowerLevelInfo kPowerLevel;
const cResourceInterfaceArmyLocationInfo kArmyLocation;
const cResourceInterfaceSupplyInfo kSupply;
const cResourceInterfaceSpecialAbilityInfo kSpecialAbility;
const cResourceInterfacePortraitInfo kPortrait;
const cResourceInterfaceEmptyParcelPortraitInfo kEmptyParcelPortrait;
const cResourceInterfaceShieldInfo kShield;
const cResourceInterfaceEmptyParcelShieldInfo kEmptyParcelShield;
const cResourceInterfaceCompanyDataInfo kCompanyData;
const cResourceInterfaceOrderInfo kOrder;
const cResourceInterfaceTypeAndPowerLevelInfo kTypeAndPowerLevel;
const cResourceInterfaceStartingLocationInfo kStartingLocation;
const cResourceInterfaceStartingCostInfo kStartingCost;
const cResourceInterfaceUnderSiegeInfo kUnderSiege;
const cResourceInterfaceRetainerInfo kRetainer;
const cResourceInterfaceGarrisonInfo kGarrison;
const cResourceInterfaceCastleUpgradeInfo kCastleUpgrade;
const cResourceInterfacePortInfo kPort;
const cResourceInterfaceProductionInfo kProduction;

// gInfoRowLayout: the row objects of each selection kind 0..7.
const cResourceInterfaceInfo* const kLayout[8][cResourceLevelInterface::kInfoRowCount] = {
    {&kName, &kPowerLevel, &kArmyLocation, &kSupply, &kBase, &kBase, &kSpecialAbility, &kCompanyData, &kOrder, &kNo,
     &kBase, &kNo},
    {&kName, &kPowerLevel, &kUnderSiege, &kPort, &kBase, &kBase, &kSpecialAbility, &kGarrison, &kOrder, &kRetainer,
     &kBase, &kProduction},
    {&kName, &kPowerLevel, &kNo, &kNo, &kBase, &kBase, &kSpecialAbility, &kNo, &kOrder, &kRetainer, &kNo,
     &kProduction},
    {&kName, &kPowerLevel, &kNo, &kNo, &kBase, &kBase, &kSpecialAbility, &kNo, &kNo, &kRetainer, &kNo, &kProduction},
    {&kName, &kStartingLocation, &kNo, &kNo, &kBase, &kBase, &kSpecialAbility, &kCompanyData, &kNo, &kNo, &kBase,
     &kStartingCost},
    {&kName, &kPowerLevel, &kUnderSiege, &kCastleUpgrade, &kBase, &kBase, &kSpecialAbility, &kGarrison, &kOrder,
     &kRetainer, &kBase, &kNo},
    {&kEmptyParcelName, &kNo, &kNo, &kNo, &kBase, &kBase, &kNo, &kNo, &kNo, &kNo, &kNo, &kNo},
    {&kName, &kPowerLevel, &kArmyLocation, &kSupply, &kBase, &kBase, &kSpecialAbility, &kCompanyData, &kNo, &kBase,
     &kBase, &kNo},
};

const K& Ui() { return Interface(); }
int32_t Kind() { return Ui().m_iSelectionKind; }
const cVassal* Vassal() { return Ui().GetSelectionVassal(); }
// Rows that go through this function stay hidden for vassals of other houses, while rows that call
// Vassal directly also show foreign ones. Choosing between the two decides what the player may see
// about others.
const cVassal* UsersVassal()
{
    const cVassal* v = Vassal();
    return v && IsUsers(*v) ? v : nullptr;
}
bool IsParcelKind(int32_t kind)
{
    return kind == K::KIND_TOWN || kind == K::KIND_CHURCH || kind == K::KIND_FARM || kind == K::KIND_FIEF;
}

// Hidden, bitmaps detached.
DlgItem* ClearedRow(int32_t row)
{
    // The old bitmap is detached as well as hidden, so a later Show cannot bring back the previous
    // selection's picture. The returned item can be null, which is why methods called directly on
    // it stand behind a test.
    DlgItem* r = RowItem(row);
    SetBitmap(r, nullptr);
    Show(r, false);
    return r;
}

void ShowIcon(DlgItem* r, const char16_t* pBitmap, const char16_t* pHelp)
{
    SetBitmap(r, pBitmap);
    SetHelpToken(r, pHelp);
    Show(r, true);
}

void ShowCount(DlgItem* pItem, int32_t n)
{
    SetText(pItem, Number(n));
    Show(pItem, true);
}

// A picture of the parcel's kind stands for its portrait.
void ShowParcelPortrait(DlgItem* r, const cServerResourceParcel& p)
{
    // The bitmap name is built from the kind number, so kind 3 gives "rli_parcel_3". The temporary
    // string lives until the end of this statement, which covers the call.
    SetBitmap(r, (u"rli_parcel_" + Number(p.GetKind())).c_str());
    Show(r, true);
}

// Counts companies for castles, cities and fiefs only. Another kind gives 0 before its garrison is
// looked at, and so does a missing garrison army, so callers can read 0 as nothing to show.
int32_t GarrisonCompanies(const cServerResourceParcel& p)
{
    const int32_t kind = p.GetKind();
    if (kind != cServerResourceParcel::KIND_CASTLE && kind != cServerResourceParcel::KIND_CITY &&
        kind != cServerResourceParcel::KIND_FIEF)
        return 0;
    const cServerResourceArmy* pArmy = p.GetGarrisonArmy();
    return pArmy ? pArmy->GetArmyData().GetCompanyCount() : 0;
}
}  // namespace

const cResourceInterfaceInfo& GetInfoRowObject(int32_t kind, int32_t row)
{
    // The 8 must match the first dimension of kLayout. Kind -1 or row 12 ends here and gets the
    // hiding object instead of reading outside the table.
    if (kind < 0 || kind >= 8 || row < 0 || row >= cResourceLevelInterface::kInfoRowCount)
        return kNo;
    return *kLayout[kind][row];
}

const cResourceInterfaceInfo& GetPortraitRowObject(int32_t kind)
{
    // The cast gives both branches the common base type; without it the conditional has two
    // unrelated classes and does not compile. The result is still a reference to the shared
    // object, not a copy.
    return kind == K::KIND_EMPTY_PARCEL ? static_cast<const cResourceInterfaceInfo&>(kEmptyParcelPortrait) : kPortrait;
}

const cResourceInterfaceInfo& GetShieldRowObject(int32_t kind)
{
    return kind == K::KIND_EMPTY_PARCEL ? static_cast<const cResourceInterfaceInfo&>(kEmptyParcelShield) : kShield;
}

bool HasQualifyingAbility(const cVassal& vassal, int32_t kind)
{
    const bool bHolds = VassalParcel(vassal) != nullptr;
    for (const cVassalAbility& a : vassal.m_Abilities)
    {
        // Scope 2 fits a single army and a large one, scope 1 only the single army or mercenary.
        // Scopes 3 and 4 count in the last branch, and only with a parcel: a vassal with scope 3
        // and no parcel gives false for a town.
        const int32_t s = a.m_iScope;
        if (kind == K::KIND_ARMY || kind == K::KIND_MERCENARY)
        {
            if (s == 1 || s == 2)
                return true;
        }
        else if (kind == K::KIND_LARGE_ARMY)
        {
            if (s == 2)
                return true;
        }
        else if (bHolds && (s == 3 || s == 4))
            return true;
    }
    return false;
}

const char16_t* GetArmyStatusBitmapName(const cServerResourceArmy& army)
{
    // Several flags can be set at once, so the order of the tests is the priority: battle, then
    // siege, then ship, then field. An army that besieges while in combat gets the battle picture.
    // The army location row tests in the same order, and the two should stay alike.
    const uint32_t f = army.GetArmyData().m_uFlags;
    if (f & cServerResourceArmyData::FLAG_IN_COMBAT)
        return u"army01_multipanel_in battle";
    if (f & cServerResourceArmyData::FLAG_BESIEGING)
        return u"army01_multipanel_in fief";
    if (f & cServerResourceArmyData::FLAG_ON_SHIP)
        return u"army01_multipanel_in ship";
    return u"army01_multipanel_in field";
}

// ---------------------------------------------------------------------------

void cResourceInterfaceNoInfo::Show(int32_t row) const
{
    // The qualifier is needed: inside a member named Show, a plain call would find the member
    // itself and not the helper in rli.
    rli::Show(RowItem(row), false);
    // Only rows 3, 7 and 11 have a companion item, which would otherwise stay visible from an
    // earlier selection. The count that belongs to row 7 sits in row 10 and needs no handling
    // here, because the kinds with this object in row 7 also have it in row 10.
    if (row == 3)
        rli::Show(RowItem(row, u"_slider"), false);
    else if (row == 7)
        rli::Show(RowItem(row, u"_health"), false);
    else if (row == 11)
        rli::Show(RowItem(row, u"_amount"), false);
}

void cResourceInterfaceNameInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    const cVassal* v = Vassal();
    // An ID of -1 means that nothing is selected. It is tested beside the vassal, so either one
    // missing hides the row.
    if (Ui().m_iSelectedID == -1 || !v)
    {
        rli::Show(r, false);
        return;
    }
    // A vassal without a name still gets a visible row, with empty text.
    SetText(r, v->GetName() ? v->GetName() : u"");
    // For a large army the name shown is that of its lead knight, and the help says so. Other
    // kinds pass null in place of a token.
    SetHelpToken(r, Kind() == K::KIND_LARGE_ARMY ? u"T_MOUSEHELP_Lead_Knight" : nullptr);
    rli::Show(r, true);
}

void cResourceInterfaceEmptyParcelNameInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    // With an empty parcel selected, the selection ID is a parcel ID, so the parcel is looked up
    // directly and no vassal is involved. The row gives a fixed label, not the parcel's own name.
    const cServerResourceParcel* p = FindParcel(Ui().m_iSelectedID);
    if (p && p->IsNormalOrEstate())
    {
        SetTextToken(r, u"T_NormalParcel");
        rli::Show(r, true);
    }
    else
        rli::Show(r, false);
}

void cResourceInterfacePowerLevelInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    rli::Show(r, false);
    const cVassal* v = UsersVassal();
    // A vassal with a hiring record is still on offer, so his title stays hidden even if he counts
    // as the user's.
    if (!v || HiringRecord(*v))
        return;
    SetText(r, v->GetTitle());
    rli::Show(r, true);
}

void cResourceInterfaceTypeAndPowerLevelInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    rli::Show(r, false);
    if (const cVassal* v = UsersVassal())
    {
        SetText(r, v->GetTypeText() + u", " + v->GetPowerLevelText());
        rli::Show(r, true);
    }
}

void cResourceInterfaceArmyLocationInfo::Show(int32_t row) const
{
    DlgItem* r = ClearedRow(row);
    const cVassal* v = Vassal();
    // The location is shown for a vassal who holds a parcel, whichever house he serves. A special
    // vassal without one needs to be the user's own.
    if (!v || (!VassalParcel(*v) && !(v->IsSpecial() && IsUsers(*v))))
        return;
    const cServerResourceArmy* a = KnightArmy(*v);
    if (!a)
        return;
    const uint32_t f = a->GetArmyData().m_uFlags;
    if (f & cServerResourceArmyData::FLAG_IN_COMBAT)
        ShowIcon(r, u"in_battle_icon", u"T_MOUSEHELP_In_Battle");
    else if (f & cServerResourceArmyData::FLAG_BESIEGING)
        ShowIcon(r, u"in_fief_icon", u"T_MOUSEHELP_In_Fief");
    else if (f & cServerResourceArmyData::FLAG_ON_SHIP)
        ShowIcon(r, u"in_ship_icon", u"T_MOUSEHELP_InShip");
    else
        ShowIcon(r, u"in_field_icon", u"T_MOUSEHELP_In_Field");
}

void cResourceInterfaceSupplyInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    rli::Show(r, false);
    // Row 3 is shared with the castle upgrade, which uses the slider. Supply has no bar, so one
    // left from a castle must be hidden here.
    rli::Show(RowItem(row, u"_slider"), false);
    const cVassal* v = UsersVassal();
    const cServerResourceArmy* a = v ? KnightArmy(*v) : nullptr;
    if (!a)
        return;
    // State 2 is out of supply and 1 is foraging; any other value, 0 included, reads as in supply.
    switch (a->GetArmyData().m_iSupplyState)
    {
    case 2: ShowIcon(r, u"supply_state_outofsupply", u"T_MOUSEHELP_OutOfSupply"); break;
    case 1: ShowIcon(r, u"supply_state_foraging", u"T_MOUSEHELP_Foraging"); break;
    default: ShowIcon(r, u"supply_state_insupply", u"T_MOUSEHELP_n_Supply"); break;
    }
}

void cResourceInterfaceSpecialAbilityInfo::Show(int32_t row) const
{
    DlgItem* r = ClearedRow(row);
    const cVassal* v = UsersVassal();
    if (!v)
        return;
    const int32_t kind = Kind();
    bool bQualifies = false;
    if (kind == K::KIND_LARGE_ARMY)
    {
        // One qualifying knight is enough for the whole army, and the loop condition stops the
        // search at the first. Knights whose vassal cannot be found are passed over.
        if (const cServerResourceArmy* a = KnightArmy(*v))
            for (int32_t k = 0; !bQualifies && k < a->GetArmyData().GetKnightCount(); ++k)
                if (const cVassal* kv = FindVassal(a->GetArmyData().GetKnight(k)->GetData().GetVassalID()))
                    bQualifies = HasQualifyingAbility(*kv, kind);
    }
    else
        bQualifies = HasQualifyingAbility(*v, kind);
    if (bQualifies)
        ShowIcon(r, u"combatrating_specialabilityicon", u"T_MOUSEHELP_Special_Ability");
}

void cResourceInterfacePortraitInfo::Show(int32_t row) const
{
    DlgItem* r = ClearedRow(row);
    const cVassal* v = Vassal();
    if (!v)
        return;
    const int32_t kind = Kind();
    const cServerResourceParcel* p = VassalParcel(*v);
    // A fief shows its parcel picture or nothing. The other parcel kinds show it when the vassal
    // holds a parcel and otherwise fall through to his face, so the inner test of p can fail only
    // for a fief.
    if (kind == K::KIND_FIEF || (IsParcelKind(kind) && p))
    {
        if (p)
            ShowParcelPortrait(r, *p);
        return;
    }
    SetBitmap(r, GetVassalPortraitName(false, v->m_iType, v->m_uPortrait).c_str());
    rli::Show(r, true);
}

void cResourceInterfaceEmptyParcelPortraitInfo::Show(int32_t row) const
{
    DlgItem* r = ClearedRow(row);
    if (const cServerResourceParcel* p = FindParcel(Ui().m_iSelectedID))
        ShowParcelPortrait(r, *p);
}

void cResourceInterfaceShieldInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    rli::Show(r, false);
    if (r)
        r->DeleteHelp();
    const cVassal* v = Vassal();
    if (Ui().m_iSelectedID == -1 || !v)
        return;
    // The item becomes visible before the next test, so a selected vassal has a banner item even
    // when no house heraldry is drawn into it.
    rli::Show(r, true);
    // Heraldry is skipped for another house's special vassal, for one without a parcel, and when
    // the item is missing, since its name is needed below.
    if ((v->IsSpecial() && !IsUsers(*v)) || !VassalParcel(*v) || !r)
        return;
    GetHeraldrySystem().ShowHouseHeraldry(r->GetName(), v->m_iPlayerID);
}

void cResourceInterfaceEmptyParcelShieldInfo::Show(int32_t row) const
{
    DlgItem* r = ClearedRow(row);
    const cServerResourceParcel* p = FindParcel(Ui().m_iSelectedID);
    if (!p || !r)
        return;
    rli::Show(r, true);
    // There is no vassal to ask, so the arms are those of the parcel's owner.
    GetHeraldrySystem().ShowHouseHeraldry(r->GetName(), p->GetOwnerPlayerID());
}

void cResourceInterfaceCompanyDataInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    DlgItem* pHealth = RowItem(row, u"_health");
    // Row 7 puts its count into the item of row 10, named "rli_info_11". The garrison row uses the
    // same item, so both hide it before anything else.
    DlgItem* pCount = RowItem(row + 3);
    for (DlgItem* p : {r, pHealth, pCount})
        rli::Show(p, false);
    const cVassal* v = Vassal();
    if (!v)
        return;
    SetBitmap(r, nullptr);
    // This is the item of row 9, borrowed for the siege equipment icon. Kind 7 therefore has kBase
    // in that row of the table; kNo would hide the icon.
    DlgItem* pSiege = Item(u"rli_info_10");
    rli::Show(pSiege, false);
    const cServerResourceArmy* a = KnightArmy(*v);
    if (!a)
        return;
    const cServerResourceArmyData& data = a->GetArmyData();
    // Only the user's own large army gets the status view. Another house's large army goes on to
    // the single-company view below.
    if (Kind() == K::KIND_LARGE_ARMY && IsUsers(*v))
    {
        SetBitmap(r, GetArmyStatusBitmapName(*a));
        SetButtonState(r, 0);
        ShowCount(pCount, data.GetTroopCompanyCount());
        if (r)
            r->DeleteHelp();
        rli::Show(r, true);
        SetBitmap(pSiege, nullptr);
        SetButtonState(pSiege, 0);
        // Any difference between the two counts is taken as siege equipment. With 12 companies of
        // which 10 are troops, the row shows 10 and the icon appears.
        if (data.GetCompanyCount() != data.GetTroopCompanyCount())
            ShowIcon(pSiege, u"siege equipment present", u"T_MOUSEHELP_Siege_Present");
        return;
    }
    // The leading company: its unit's picture, its strength and the army's companies.
    const cKnight* pKnight = data.GetLeadingKnight();
    // Company 0 of the leading knight stands for the whole army. With no knight, company or unit
    // icon, the plain background is used, and without a company the health bar stays hidden.
    const cKnightCompany* c = pKnight ? pKnight->GetData().GetCompany(0) : nullptr;
    if (c && c->m_pUnitType && !c->m_pUnitType->m_Icon.empty())
        SetBitmap(r, c->m_pUnitType->m_Icon.c_str());
    else
        SetBitmap(r, u"company_backgrounds");
    rli::Show(r, true);
    if (auto* pBar = dynamic_cast<DlgSlider*>(pHealth); pBar && c)
    {
        // The multiplication comes first because the division is between integers: 45 men of 60
        // give 4500 / 60 = 75, whereas 45 / 60 would give 0. A full strength of 0 gives an empty
        // bar instead of a division by zero.
        pBar->SetPosition(c->m_iFullMen > 0 ? c->m_iCurrentMen * 100 / c->m_iFullMen : 0);
        rli::Show(pHealth, true);
    }
    // This view counts all companies, while the large army view above counts only troop companies.
    ShowCount(pCount, data.GetCompanyCount());
}

void cResourceInterfaceOrderInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    rli::Show(r, false);
    const cVassal* v = Vassal();
    const char* pIcon = v ? GetNamedVassalTitleText(v->m_iOrder) : nullptr;
    if (!pIcon)
        return;
    // The order's text doubles as its bitmap name. Each char is widened to one UTF-16 unit, which
    // is correct only while these names stay plain ASCII. The string must outlive the call that
    // takes its pointer.
    const std::u16string icon(pIcon, pIcon + std::char_traits<char>::length(pIcon));
    ShowIcon(r, icon.c_str(), GetNamedVassalTitleKey(v->m_iOrder));
}

void cResourceInterfaceStartingLocationInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    rli::Show(r, false);
    const cVassal* v = Vassal();
    const cMercenary* m = v ? HiringRecord(*v) : nullptr;
    // Only captains and siege engineers on offer have a starting location. It is the region of the
    // parcel in the hiring record, not of a parcel the vassal holds.
    if (!m || (v->m_iType != VASSAL_MERCENARY_CAPTAIN && v->m_iType != VASSAL_SIEGE_ENGINEER))
        return;
    SetText(r, RegionName(FindParcel(m->m_iParcelID)));
    rli::Show(r, true);
}

void cResourceInterfaceStartingCostInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    DlgItem* pAmount = RowItem(row, u"_amount");
    rli::Show(r, false);
    rli::Show(pAmount, false);
    const cVassal* v = Vassal();
    const cMercenary* m = v && v->IsSpecial() ? HiringRecord(*v) : nullptr;
    if (!m)
        return;
    rli::Show(r, true);
    rli::Show(pAmount, true);
    if (FindParcel(m->m_iParcelID))
    {
        SetBitmap(r, u"crowns");
        SetText(pAmount, Number(m->m_iPrice));
        SetHelpToken(r, u"T_MOUSEHELP_HiringCost");
    }
}

void cResourceInterfaceUnderSiegeInfo::Show(int32_t row) const
{
    DlgItem* r = ClearedRow(row);
    const cVassal* v = Vassal();
    const cServerResourceParcel* p = v ? VassalParcel(*v) : nullptr;
    // The siege state is read from the parcel's flags, so it is shown for vassals of other houses
    // too.
    if (p && (p->GetParcelData().m_uFlags & kParcelBesieged))
        ShowIcon(r, u"UnderSiege", u"T_MOUSEHELP_Besieged");
}

// The regions keep no retainer parcel objects yet: the row stays hidden.
void cResourceInterfaceRetainerInfo::Show(int32_t row) const { rli::Show(RowItem(row), false); }

void cResourceInterfaceGarrisonInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    DlgItem* pCount = RowItem(row + 3);
    // The garrison has no health bar, but shares row 7 with the company data, which may have left
    // one visible.
    for (DlgItem* p : {r, RowItem(row, u"_health"), pCount})
        rli::Show(p, false);
    const cVassal* v = UsersVassal();
    const cServerResourceParcel* p = v ? VassalParcel(*v) : nullptr;
    const int32_t n = p ? GarrisonCompanies(*p) : 0;
    if (n <= 0)
        return;
    ShowIcon(r, u"Garrison_Info", u"T_MOUSEHELP_Garrison_Companies");
    ShowCount(pCount, n);
}

void cResourceInterfaceCastleUpgradeInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    DlgItem* pSlider = RowItem(row, u"_slider");
    rli::Show(r, false);
    rli::Show(pSlider, false);
    const cVassal* v = UsersVassal();
    // The cast gives null for a parcel that is not a castle as well as for a missing one, so one
    // test below covers both.
    const auto* p = v ? dynamic_cast<const cServerResourceCastleParcel*>(VassalParcel(*v)) : nullptr;
    // No points left means that no work is under way. The test of the total also keeps the
    // division below from dividing by zero.
    if (!p || p->m_fConstructionPointsLeft <= 0.0f || p->m_fConstructionPointsTotal <= 0.0f)
        return;
    // Progress is the finished share in percent, with the fraction cut off: 30 points left of 120
    // give (1 - 0.25) * 100 = 75.
    const int32_t progress = int32_t((1.0f - p->m_fConstructionPointsLeft / p->m_fConstructionPointsTotal) * 100.0f);
    ShowIcon(r, u"castleupgrading_progressbar", u"T_MOUSEHELP_Castle_Upgrading");
    if (auto* pBar = dynamic_cast<DlgSlider*>(pSlider))
        pBar->SetPosition(progress);
    rli::Show(pSlider, true);
}

void cResourceInterfacePortInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    rli::Show(r, false);
    // Like supply, a port has no use for the slider that a castle upgrade may have left in this
    // row.
    rli::Show(RowItem(row, u"_slider"), false);
    const cVassal* v = Vassal();
    const cServerResourceParcel* p = v ? VassalParcel(*v) : nullptr;
    if (p && p->HasPort())
        ShowIcon(r, u"Port_Info", u"T_MOUSEHELP_Port");
}

void cResourceInterfaceProductionInfo::Show(int32_t row) const
{
    DlgItem* r = RowItem(row);
    DlgItem* pAmount = RowItem(row, u"_amount");
    rli::Show(r, false);
    rli::Show(pAmount, false);
    const cVassal* v = UsersVassal();
    cServerResourceParcel* p = v ? VassalParcel(*v) : nullptr;
    if (!p)
        return;
    int32_t value = 0;
    // The selection kind, not the parcel's own kind, decides which product is read. A value of 0
    // or less swaps in the shut-down picture, and the amount stays hidden.
    switch (Kind())
    {
    case K::KIND_TOWN:
        value = p->GetMoneyProduction();
        ShowIcon(r, value > 0 ? u"crowns" : u"crownsshutdown",
                 value > 0 ? u"T_MOUSEHELP_Crowns_Produced" : u"T_MOUSEHELP_No_Production");
        break;
    case K::KIND_CHURCH:
        // The conversion drops the fraction, so a bonus of 0.8 becomes 0 and is shown as no
        // production.
        value = int32_t(p->GetProductivityBonus());
        ShowIcon(r, value > 0 ? u"productivityincrease" : u"productivityshutdown",
                 value > 0 ? u"T_MOUSEHELP_Productivity_Bonus" : u"T_MOUSEHELP_No_Production");
        break;
    case K::KIND_FARM:
        value = int32_t(p->GetFoodProduced());
        ShowIcon(r, value > 0 ? u"food icon" : u"foodshutdown",
                 value > 0 ? u"T_MOUSEHELP_Food_Produced" : u"T_MOUSEHELP_No_Production");
        break;
    default: ShowIcon(r, u"crowns", u"T_MOUSEHELP_No_Production"); break;
    }
    if (value > 0)
        ShowCount(pAmount, value);
}

// ---------------------------------------------------------------------------

cResourceInterfaceModel::cResourceInterfaceModel()
    : m_pModel(std::make_unique<cClientAnimatedModel>(nullptr)), m_pCamera(std::make_unique<cCamera>())
{
    // The target and eye defaults are handed over before Reset is called. The two points differ by
    // 14, 9 and -5, which puts them about 17.4 units apart.
    m_pCamera->SetDefaultTarget(kDefaultTarget[0], kDefaultTarget[1], kDefaultTarget[2]);
    m_pCamera->SetDefaultPosition(kDefaultEye[0], kDefaultEye[1], kDefaultEye[2]);
    m_pCamera->Reset();
    // The default constructor of D3DXMATRIX leaves its elements unset, so the placement must be
    // filled in here before anyone reads it.
    D3DXMatrixIdentity(&m_mTransform);
}

// Defined here and not in the header because the header only forward-declares the model and the
// camera, and unique_ptr needs the complete types to delete them.
cResourceInterfaceModel::~cResourceInterfaceModel() = default;
