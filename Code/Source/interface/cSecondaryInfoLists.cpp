/*
 * Turns the current game state into the rows of the secondary information panel: a vassal's
 * abilities and requirements, an army's companies, the user's battles, the realm's figures and the
 * bonus boxes. Each scrolling list works in two steps: Fill stores plain integers in m_Items, then
 * DrawRow decodes the one at m_iFirstVisible + row into dialog items named after the row. The
 * panel methods and the script scroll functions act on the same program-wide list objects, so a
 * list must be filled before it is paged. Bonuses take another path: a gather function rebuilds
 * one shared list, and FillBonusBox writes it to a box before the next gather clears it.
 */
#include "interface/cSecondaryInfoLists.h"

#include <algorithm>
#include <string>

#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgTokens.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/SecondaryInfoItems.h"
#include "interface/User.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cSecondaryInfoPanel.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/NobleProfiles.h"
#include "shell/util_Game.h"

using namespace secondary_info;

namespace
{
// Special rows are negative, so they cannot collide with the indexes from 0 upwards that the
// vassal lists store beside them.
constexpr int32_t kItemRegionReq = -3, kItemKingdomReq = -2, kItemNone = -4, kItemNotServing = -5;
constexpr int32_t kRequirementChars = 300;
constexpr int32_t kLineChars = 300;


// A missing type gives -1. That fails a "0 to 5" test and also a "6 or more" test, so the company
// list drops such a company while the battle rows count it as a troop company.
int32_t UnitClass(const cUnitType* pType) { return pType ? pType->m_Stats.m_iBasicType : -1; }

// The up and down buttons are visible while the list can scroll that way.
void ShowScrollButtons(const char16_t* pUp, const char16_t* pDown, bool bUp, bool bDown)
{
    Show(Item(pUp), bUp);
    Show(Item(pDown), bDown);
}

// The list's first shown row goes back to 0 when its vassal changes or the
// refresh is forced.
void ShowVassalList(cScrollableList& list, cVassal*& pListVassal, int32_t& remembered, cVassal* pVassal, bool bForce)
{
    // No vassal counts as ID -1, so going from a vassal to none, or back, is also a change that
    // scrolls to the top.
    const int32_t id = pVassal ? pVassal->m_iVassalID : -1;
    if (id != remembered || bForce)
        list.ScrollToTop();
    remembered = id;
    // pListVassal refers to the list's own field. It has to be set before Fill, which reads the
    // vassal from there, and Refresh has to come last to draw the new items.
    pListVassal = pVassal;
    list.Fill();
    list.Refresh();
}

// The items of a vassal list: none without a vassal, the single item -5 for
// a vassal of another house (both answer false), else the indexes 0..count-1.
bool FillVassalIndexes(cDynArray<int32_t>& items, const cVassal* pVassal, size_t count)
{
    // Emptied before any return, so a null vassal leaves no rows from the one shown before.
    items.Free();
    if (!pVassal)
        return false;
    if (pVassal->m_iPlayerID != UserHouse())
    {
        // The answer false tells the caller to add nothing more; otherwise a requirement row could
        // follow the not-serving row.
        items.Add(kItemNotServing);
        return false;
    }
    // With count 0 the answer is still true and the list stays empty, which is how the callers
    // know to add their "none" row.
    for (int32_t i = 0; i < int32_t(count); ++i)
        items.Add(i);
    return true;
}

// IDs of the vassals last shown, one for each list or box, so that a change in one does not reset
// another. They start at -1, the value that also means no vassal.
int32_t g_iAbilitiesVassal = -1, g_iRequirementsVassal = -1, g_iParcelBonusVassal = -1;
int32_t g_iArmyBonusVassal = -1, g_iArmyBonusCompanies = -1;
// Copy of the bonuses last written to the parcel bonus box. ShowParcelBonuses compares a fresh
// gather with it to decide whether the box needs refilling.
std::vector<sBonusEntry> g_SavedBonusList;
}  // namespace

// ---------------------------------------------------------------------------
// indicator frames

int32_t RatingFrame(int32_t value)
{
    // Upper bounds are inclusive and the frame numbers do not rise with the value: 25 gives 1, 50
    // gives 2, 70 gives 5, 99 gives 3 and 100 gives 4. Frame 0 is not used by this scale.
    return value <= 25 ? 1 : value <= 50 ? 2 : value <= 70 ? 5 : value <= 99 ? 3 : 4;
}

int32_t MoraleFrame(int32_t percent)
{
    // This scale does use frame 0, for 51 to 60. The order from low to high is 1, 0, 2, 5, 3, 4,
    // so frames must not be compared as if they were ranks.
    return percent <= 50 ? 1 : percent <= 60 ? 0 : percent <= 70 ? 2 : percent <= 80 ? 5 : percent <= 90 ? 3 : 4;
}

int32_t HealthFrame(int32_t percent)
{
    // Frame 4 needs the full 100 percent; one missing man in a company of 60 gives 98 and
    // therefore frame 3.
    return percent <= 30 ? 1 : percent <= 50 ? 2 : percent <= 75 ? 5 : percent <= 99 ? 3 : 4;
}

// Frames 0 to 5 map to table entries 4 to 9, so the table's order must stay in step with the three
// frame functions. Any other frame gives null.
const char16_t* RatingFrameBitmap(int32_t frame)
{
    // The rating images follow the four engagement markers in the battle
    // screen's image table.
    return frame >= 0 && frame < 6 ? gBLIImageNames[4 + frame] : nullptr;
}

// ---------------------------------------------------------------------------
// special abilities

void cVassalSpecialAbilitiesList::Fill()
{
    // The size argument is worked out before the call, so the null vassal has to be handled here
    // as well as inside FillVassalIndexes.
    if (!FillVassalIndexes(m_Items, m_pVassal, m_pVassal ? m_pVassal->m_Abilities.size() : 0))
        return;
    // Reached only for a vassal of the user's house, so an empty list here means that it has no
    // abilities.
    if (m_Items.Count() == 0)
        m_Items.Add(kItemNone);
}

// The stored index is checked again against the ability vector, because the row is drawn from what
// Fill saved and not from the vector itself.
void cVassalSpecialAbilitiesList::DrawRow(int32_t row)
{
    const int32_t item = m_Items[m_iFirstVisible + row];
    DlgItem* pText = Item(u"RLI_SIPV_SpAB%d", row);
    DlgItem* pGfx = Item(u"RLI_SIPV_SpAB_Gfx%d", row);
    // Hidden first because the same row may still show the icon of the ability that was scrolled
    // away; it comes back only when the scope has an icon.
    Show(pGfx, false);
    if (item == kItemNotServing)
        ShowToken(pText, u"T_Vassal_Does_Not_Serve");
    else if (item == kItemNone)
        ShowToken(pText, u"T_None");
    else if (m_pVassal && item >= 0 && item < int32_t(m_pVassal->m_Abilities.size()))
    {
        const cVassalAbility& ability = m_pVassal->m_Abilities[size_t(item)];
        ShowText(pText, ability.GetDescription());
        const char16_t* pScope = nullptr;
        // Scopes 2, 4, 5 and 6 have an icon. For any other, such as the scope 3 that
        // GatherParcelBonuses collects, pScope stays null and the icon stays hidden.
        switch (ability.m_iScope)
        {
        case 2: pScope = u"secondary_icon_flag"; break;
        case 4: pScope = u"secondary_icon_smallbuilding"; break;
        case 5: pScope = u"secondary_icon_kingdom"; break;
        case 6: pScope = u"secondary_icon_all"; break;
        default: break;
        }
        if (pScope)
        {
            SetBitmap(pGfx, pScope);
            Show(pGfx, true);
        }
    }
}

void cVassalSpecialAbilitiesList::ClearRow(int32_t row)
{
    // Text and icon are separate dialog items, so both must be hidden or an icon would be left
    // beside an empty row.
    Show(Item(u"RLI_SIPV_SpAB%d", row), false);
    Show(Item(u"RLI_SIPV_SpAB_Gfx%d", row), false);
}

void cVassalSpecialAbilitiesList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    ShowScrollButtons(u"RLI_SIPV_SpAb_Up", u"RLI_SIPV_SpAb_Down", canScrollUp, canScrollDown);
}

// ---------------------------------------------------------------------------
// requirements

void cVassalRequirementList::Fill()
{
    if (!FillVassalIndexes(m_Items, m_pVassal, m_pVassal ? m_pVassal->m_Requirements.size() : 0))
        return;
    // Possession of the home is not in m_Requirements, so it gets an extra row after the stored
    // ones. The kingdom test comes first, so a vassal that passed both tests would get the kingdom
    // row alone.
    if (m_pVassal->IsKingdomVassal())
        m_Items.Add(kItemKingdomReq);
    else if (m_pVassal->IsRegionVassal())
        m_Items.Add(kItemRegionReq);
    // A kingdom or region vassal already has its extra row by now, so "none" appears only when
    // there is neither a stored nor a home requirement.
    if (m_Items.Count() == 0)
        m_Items.Add(kItemNone);
}

void cVassalRequirementList::DrawRow(int32_t row)
{
    const int32_t item = m_Items[m_iFirstVisible + row];
    DlgItem* pText = Item(u"RLI_SIPV_Req%d", row);
    if (item == kItemNotServing)
        ShowToken(pText, u"T_Vassal_Does_Not_Serve");
    else if (item == kItemNone)
        ShowToken(pText, u"T_None");
    else if (item == kItemRegionReq || item == kItemKingdomReq)
    {
        // Fill adds these two items only while a vassal is set, so m_pVassal is used here without
        // a null check. Code that changes the pointer must refill the list, as ShowVassalList
        // does.
        char16_t buffer[kRequirementChars] = {};
        if (item == kItemRegionReq)
        {
            // m_iHomeID is used as a region ID here and as a kingdom ID in the other branch. The
            // keyword has to be set before the phrase text is fetched.
            SetKeywordValue(KEYWORD_DATA_REGION_ID, m_pVassal->m_iHomeID);
            GetPhraseText(u"T_Req_PossessRegionNamed", buffer, kRequirementChars);
        }
        else
        {
            SetKeywordValue(4, m_pVassal->m_iHomeID);
            GetPhraseText(u"T_Req_PossessKingdomNamed", buffer, kRequirementChars);
        }
        ShowText(pText, buffer);
    }
    else if (m_pVassal && item >= 0 && item < int32_t(m_pVassal->m_Requirements.size()))
        ShowText(pText, m_pVassal->m_Requirements[size_t(item)].GetDescription());
}

void cVassalRequirementList::ClearRow(int32_t row) { Show(Item(u"RLI_SIPV_Req%d", row), false); }

void cVassalRequirementList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    ShowScrollButtons(u"RLI_SIPV_Req_Up", u"RLI_SIPV_Req_Down", canScrollUp, canScrollDown);
}

// ---------------------------------------------------------------------------
// companies

void cArmyCompanyList::Fill()
{
    m_Items.Free();
    // Unlike the ability and requirement lists, this one adds no explaining row: without a vassal,
    // or for another house's vassal, it stays empty.
    if (!m_pVassal || m_pVassal->m_iPlayerID != UserHouse())
        return;
    const cServerResourceArmyData* pArmy = ArmyOf(*m_pVassal);
    if (!pArmy)
        return;
    // Companies are listed knight by knight, so those of one knight stay together. Unit classes 6
    // and up and companies without a type are left out.
    for (int32_t k = 0; k < pArmy->GetKnightCount(); ++k)
    {
        const cKnightData& knight = pArmy->GetKnight(k)->GetData();
        // An item holds the company index in its low byte.
        for (int32_t c = 0; c < knight.GetCompanyCount() && c < 256; ++c)
            if (UnitClass(knight.GetCompany(c)->m_pUnitType) >= 0 && UnitClass(knight.GetCompany(c)->m_pUnitType) < 6)
                m_Items.Add(knight.GetVassalID() * 256 + c);
    }
}

void cArmyCompanyList::DrawRow(int32_t row)
{
    // An item packs the knight's vassal ID and the company index: company 3 of vassal 12 is 12 *
    // 256 + 3 = 3075, and 3075 / 256 gives 12 while 3075 % 256 gives 3. Fill stops at 256
    // companies so that the index cannot spill into the ID.
    const int32_t item = m_Items[m_iFirstVisible + row];
    const cVassal* pVassal = Vassal(item / 256);
    cKnightData* pKnight = pVassal ? KnightOf(*pVassal) : nullptr;
    const cKnightCompany* pCompany = pKnight ? pKnight->GetCompany(item % 256) : nullptr;
    // The IDs are resolved anew at each draw. If a step of the lookup gives null, the row is
    // cleared so that it does not keep the previous company's text and frames.
    if (!pCompany || !pCompany->m_pUnitType)
    {
        ClearRow(row);
        return;
    }
    const cUnitType& type = *pCompany->m_pUnitType;
    ShowText(Item(u"RLI_SPIA_UnitType%d", row), type.GetDisplayName());
    // Missile units are rated by their ranged attack, all others by their melee attack. The
    // conversion to an integer drops the fraction, so 25.9 still counts as 25 and gives frame 1.
    const bool bShoots = type.m_Stats.m_iBasicType == BASIC_MISSILE;
    const int32_t offence = int32_t((bShoots ? type.m_Stats.m_RangedAttack : type.m_Stats.m_MeleeAttack).ToFloat());
    const int32_t defence = int32_t(type.m_Stats.m_Defense.ToFloat());
    // Morale belongs to the knight, so all companies of one knight show the same morale frame.
    const int32_t morale = int32_t(pKnight->m_fMorale);
    // Whole percent, rounded down: 45 of 60 men is 75, which gives frame 5. A full strength of 0
    // would divide by zero, so it counts as 0 percent.
    const int32_t health = pCompany->m_iFullMen > 0 ? pCompany->m_iCurrentMen * 100 / pCompany->m_iFullMen : 0;
    // Pairs each indicator item with its frame. The three scales differ, so each value must go
    // through its own function: 55 is frame 5 as a rating but frame 0 as morale.
    const struct
    {
        const char16_t* pFormat;
        int32_t frame;
    } kIndicators[] = {{u"RLI_SPIA_Off%d", RatingFrame(offence)},
                       {u"RLI_SPIA_Def%d", RatingFrame(defence)},
                       {u"RLI_SPIA_Morale%d", MoraleFrame(morale)},
                       {u"RLI_SPIA_Health%d", HealthFrame(health)}};
    for (const auto& indicator : kIndicators)
    {
        DlgItem* p = Item(indicator.pFormat, row);
        SetBitmap(p, RatingFrameBitmap(indicator.frame));
        // Shown explicitly because ClearRow may have hidden the item when the row was last empty.
        Show(p, true);
    }
}

void cArmyCompanyList::ClearRow(int32_t row)
{
    for (const char16_t* pFormat :
         {u"RLI_SPIA_UnitType%d", u"RLI_SPIA_Off%d", u"RLI_SPIA_Def%d", u"RLI_SPIA_Morale%d", u"RLI_SPIA_Health%d"})
        Show(Item(pFormat, row), false);
}

void cArmyCompanyList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    ShowScrollButtons(u"RLI_SPIA_Company_Up", u"RLI_SPIA_Company_Down", canScrollUp, canScrollDown);
}

// ---------------------------------------------------------------------------
// battles

void cBattlesList::Fill()
{
    m_Items.Free();
    // The house is -1 when there is no user house. The test in the loop then rejects every battle,
    // so a battle whose own side is stored as -1 cannot match by accident.
    const int32_t user = UserHouse();
    for (const cServerBattle* p = GetServerGame().GetFirstServerBattle(); p; p = p->m_pNext)
        if (user != -1 && (p->m_iAttackerPlayerID == user || p->m_iDefenderPlayerID == user))
            m_Items.Add(p->GetBattleID());
}

void cBattlesList::DrawRow(int32_t row)
{
    // The same battle ID is looked up in two places: the server battle names the two houses, the
    // combat record holds the armies and the parcel. A row is drawn only when both exist.
    const int32_t id = m_Items[m_iFirstVisible + row];
    const cServerResourceBattleData* pCombat = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(id) : nullptr;
    const cServerBattle* pBattle = GetServerGame().GetServerBattle(id);
    if (!pCombat || !pBattle)
        return;
    const cServerResourceParcel* pParcel = pCombat->m_pParcel;
    const cRegion* pRegion = RegionOf(pParcel);
    ShowText(Item(u"RLI_SIPB_Region_Name%d", row), pRegion ? pRegion->GetName() : u"");
    Show(Item(u"RLI_SIPB_Battle%d", row), true);
    // Index 0 is the attacker and 1 the defender; the same number goes into the "Player%d" part of
    // the item names.
    const int32_t houses[2] = {pBattle->m_iAttackerPlayerID, pBattle->m_iDefenderPlayerID};
    for (int32_t side = 0; side < 2; ++side)
    {
        const int32_t house = houses[side];
        int32_t present = 0, routed = 0, siege = 0;
        for (const cServerResourceArmyData* pArmy : pCombat->m_Armies)
        {
            // The combat keeps the armies of both sides in one vector, so each pass picks out
            // those owned by its house.
            if (!pArmy || pArmy->m_iOwnerPlayerId != house)
                continue;
            for (int32_t k = 0; k < pArmy->GetKnightCount(); ++k)
            {
                const cKnightData& knight = pArmy->GetKnight(k)->GetData();
                for (int32_t c = 0; c < knight.GetCompanyCount(); ++c)
                {
                    const cKnightCompany* pCompany = knight.GetCompany(c);
                    // A company without men left is counted in none of the three figures.
                    if (pCompany->m_iCurrentMen <= 0)
                        continue;
                    // Siege is tested before retreat, so a siege piece in a retreating army still
                    // counts as siege and not as routed.
                    if (UnitClass(pCompany->m_pUnitType) >= 6)
                        ++siege;
                    else if (pArmy->IsRetreating())
                        ++routed;
                    else
                        ++present;
                }
            }
        }
        if (!pParcel)
            siege = 0;
        // The house is stored as the item's user value, where heraldry_updateSIPBheraldry later
        // reads it to draw the arms.
        if (DlgItem* p = Item(u"RLI_SIPB_Player%d_Heraldry%d", side, row))
        {
            p->SetUserValue(house);
            p->SetVisible(true);
        }
        ShowText(Item(u"RLI_SIPB_Player%d_Companies%d", side, row), WFormat(u"%d", present));
        ShowText(Item(u"RLI_SIPB_Player%d_Routed%d", side, row), WFormat(u"%d", routed));
        Show(Item(u"RLI_SIPB_Player%d_Siege%d", side, row), siege > 0);
        // Marks the side that owns the parcel, and only when the combat's kind is not 0. Without a
        // parcel neither side is marked.
        Show(Item(u"RLI_SIPB_Player%d_UnderSiege%d", side, row),
             pParcel && pParcel->GetOwnerPlayerID() == house && pCombat->m_iKind != 0);
    }
}

void cBattlesList::ClearRow(int32_t row)
{
    Show(Item(u"RLI_SIPB_Region_Name%d", row), false);
    Show(Item(u"RLI_SIPB_Battle%d", row), false);
    for (int32_t side = 0; side < 2; ++side)
    {
        if (DlgItem* p = Item(u"RLI_SIPB_Player%d_Heraldry%d", side, row))
        {
            p->SetVisible(false);
            // With -1 stored, heraldry_updateSIPBheraldry draws nothing for the emptied row.
            p->SetUserValue(-1);
        }
        for (const char16_t* pFormat : {u"RLI_SIPB_Player%d_Companies%d", u"RLI_SIPB_Player%d_Routed%d",
                                        u"RLI_SIPB_Player%d_Siege%d", u"RLI_SIPB_Player%d_UnderSiege%d"})
            Show(Item(pFormat, side, row), false);
    }
}

void cBattlesList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    ShowScrollButtons(u"RLI_SIPB_Battle_Up", u"RLI_SIPB_Battle_Down", canScrollUp, canScrollDown);
}

// ---------------------------------------------------------------------------
// the realm

void GatherArmyStatistics(int32_t player, int32_t counts[cRealmList::kUnitTypes], bool skipGarrisons,
                          int32_t& companies, int32_t& siege, int32_t& outOfSupply, int32_t& manpower)
{
    // The four totals are cleared here but counts[] is not: the caller must zero it first, as
    // GatherStatistics does, or the figures pile up on each call.
    companies = siege = outOfSupply = manpower = 0;
    if (!g_pServerArmyList)
        return;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmyData& army = node->item->GetArmyData();
        // Passing over garrisons takes both the caller's flag and the army's own flag; with
        // skipGarrisons false, all armies of the player count.
        if (army.m_iOwnerPlayerId != player || (skipGarrisons && (army.m_uFlags & cServerResourceArmyData::FLAG_GARRISONS)))
            continue;
        for (int32_t k = 0; k < army.GetKnightCount(); ++k)
        {
            const cKnightData& knight = army.GetKnight(k)->GetData();
            // Whatever is not a troop company counts as siege: a knight with 5 companies of which
            // 4 are troops adds 4 to companies and 1 to siege.
            const int32_t troops = knight.GetTroopCompanyCount();
            companies += troops;
            siege += knight.GetCompanyCount() - troops;
            // Supply is a state of the army, so all troop companies of the knight count as out of
            // supply together; siege pieces are not included.
            if (army.m_iSupplyState == 2)
                outOfSupply += troops;
            for (int32_t c = 0; c < knight.GetCompanyCount(); ++c)
            {
                const cKnightCompany* pCompany = knight.GetCompany(c);
                // The soldiers raised: the present men of the troop companies.
                if (pCompany->IsTroop())
                    manpower += pCompany->m_iCurrentMen;
                // Counts companies by type, not men, and includes siege types, which Fill
                // separates later. A missing type or an ID outside the array is left out.
                const int32_t type = pCompany->m_pUnitType ? pCompany->m_pUnitType->m_iID : -1;
                if (type >= 0 && type < cRealmList::kUnitTypes)
                    ++counts[type];
            }
        }
    }
}

void cRealmList::GatherStatistics(int32_t player)
{
    const cPlayer* pHouse = gGame.GetPlayer(player);
    // The list object is reused for each refresh and several of these fields are summed up with
    // +=, so they must start again from 0.
    m_iParcels = m_iFoodProduction = m_iFoodStored = m_iPorts = m_iGoldProduction = 0;
    m_iMercenaryMaximum = m_iMercenariesHired = m_iAverageLevel = m_iRegions = 0;
    std::fill(std::begin(m_ParcelCounts), std::end(m_ParcelCounts), 0);
    std::fill(std::begin(m_UnitTypeCounts), std::end(m_UnitTypeCounts), 0);
    if (!pHouse)
    {
        // These four are otherwise reset by GatherArmyStatistics, which is not reached without a
        // house, so the old values would stay on show.
        m_iCompanies = m_iSiegePieces = m_iOutOfSupply = m_iManpower = 0;
        return;
    }
    // One call supplies both the total and the counts per kind; LineText picks from the latter by
    // parcel kind.
    m_iParcels = pHouse->CountParcelsByKind(m_ParcelCounts);
    // Taken only because the call returns three values; the realm list has no line for it.
    int32_t needed = 0;
    pHouse->GetFoodValues(needed, m_iFoodProduction, m_iFoodStored);
    m_iRegions = int32_t(pHouse->GetOwnedRegions().size());
    int32_t levels = 0;
    for (int32_t regionID : pHouse->GetOwnedRegions())
    {
        const cRegion* pRegion = gGame.GetRegion(regionID);
        if (!pRegion)
            continue;
        for (cServerResourceParcel* pParcel : pRegion->GetParcelObjects())
        {
            if (!pParcel)
                continue;
            if (pParcel->IsPortTown())
                ++m_iPorts;
            m_iGoldProduction += pParcel->GetMoneyProduction();
            m_iMercenaryMaximum += pParcel->GetMercenaryCapacity();
            levels += pParcel->GetParcelData().m_iLevel;
        }
    }
    // The hired mercenary captains and siege engineers of the house.
    m_iMercenariesHired = g_pMercenarySystem ? g_pMercenarySystem->CountTroopMercenariesFor(player) : 0;
    // Rounded down: levels adding up to 17 over 5 parcels give 3. A house without parcels gets 0
    // instead of a division by zero.
    m_iAverageLevel = m_iParcels > 0 ? levels / m_iParcels : 0;
    // Garrisons are left out of the realm's army figures. m_UnitTypeCounts was zeroed above, as
    // this call requires.
    GatherArmyStatistics(player, m_UnitTypeCounts, true, m_iCompanies, m_iSiegePieces, m_iOutOfSupply, m_iManpower);
}

void cRealmList::Fill()
{
    const int32_t user = UserHouse();
    // Must come before the items are built, because the unit type lines depend on the fresh
    // counts.
    GatherStatistics(user);
    m_Items.Free();
    // The numbers 0 to 22 index the tables in LineText and DrawRow, so a new fixed line has to be
    // added to all of them at the same position.
    for (int32_t line = 0; line <= 22; ++line)
        m_Items.Add(line);
    // Troop types first, then the siege line and the siege types.
    auto addTypes = [&](bool bSiege) {
        for (int32_t t = 0; t < kUnitTypes; ++t)
        {
            if (m_UnitTypeCounts[t] == 0)
                continue;
            // A count whose type ID is not in the database gets no line in either pass, since both
            // its class and its name would be unknown.
            const cUnitType* pType = gGame.m_pUnitTypes ? gGame.m_pUnitTypes->FindUnitTypeByID(t) : nullptr;
            const bool bIsSiege = pType && pType->m_Stats.m_iBasicType >= 6;
            if (pType && bIsSiege == bSiege)
                m_Items.Add(kFirstUnitTypeLine + t);
        }
    };
    addTypes(false);
    // Added even when there are no siege pieces, so the line then shows an amount of 0 with no
    // types below it.
    m_Items.Add(kSiegeLine);
    addTypes(true);

    const cHouseRatings* pRatings = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(user) : nullptr;
    const char16_t* kRatingItems[3] = {u"RLI_SIPR_Chivalry", u"RLI_SIPR_Christianity", u"RLI_SIPR_Honor"};
    // Levels are stored from 0 and shown from 1: level 2 appears as 3. Without ratings the level
    // counts as 0 and the panel shows 1.
    for (int32_t type = 0; type < 3; ++type)
        ShowText(Item(kRatingItems[type]),
                 WFormat(u"%d", (pRatings && g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(user, type) : 0) + 1));
    const cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo();
    ShowText(Item(u"RLI_SIPR_Title"), pNoble ? pNoble->m_Name : u"");
}

const char16_t* cRealmList::LineText(int32_t line)
{
    struct sLine
    {
        const char16_t* pPhrase;
        int32_t kind;  // the parcel kind keyword of lines 2..9
    };
    static constexpr sLine kLines[23] = {
        {u"T_Regions_Num", -1},           {u"T_Total_Parcels", -1},         {u"T_Castles_Num", 3},
        {u"T_Castles_Num", 7},            {u"T_Castles_Num", 9},            {u"T_Castles_Num", 5},
        {u"T_Castles_Num", 2},            {u"T_Castles_Num", 6},            {u"T_Castles_Num", 8},
        {u"T_Castles_Num", 4},            {u"T_Ports_Num", -1},             {u"T_Production", -1},
        {u"T_Total_Food_Production", -1}, {u"T_Food_In_Storage", -1},       {u"T_Total_Gold_Production", -1},
        {u"T_Gold_In_Treasury", -1},      {u"T_Total_Mercenary_Maximum", -1}, {u"T_Mercenaries_Hired", -1},
        {u"T_Average_Parcel_Level", -1},  {u"T_Armies", -1},                {u"T_Manpower", -1},
        {u"T_Number_Of_Companies", -1},   {u"T_Companies_Out_Of_Supply", -1}};
    // The result points to this one buffer and is overwritten by the next call, so it must be used
    // first; DrawRow passes it straight to ShowText.
    static char16_t s_Buffer[kLineChars];
    const cPlayer* pHouse = gGame.GetPlayer(UserHouse());
    const char16_t* pPhrase = nullptr;
    int32_t amount = 0, kind = -1, type = -1;
    if (line >= 0 && line <= 22)
    {
        pPhrase = kLines[line].pPhrase;
        kind = kLines[line].kind;
        const int32_t amounts[23] = {m_iRegions, m_iParcels, 0, 0, 0, 0, 0, 0, 0, 0, m_iPorts, 0,
                                     m_iFoodProduction, m_iFoodStored, m_iGoldProduction,
                                     pHouse ? pHouse->GetTreasury() : 0, m_iMercenaryMaximum, m_iMercenariesHired,
                                     m_iAverageLevel, 0, m_iManpower, m_iCompanies, m_iOutOfSupply};
        amount = kind >= 0 ? m_ParcelCounts[kind] : amounts[line];
    }
    else if (line == kSiegeLine)
        pPhrase = u"T_Pieces_Of_Siege_Equipment", amount = m_iSiegePieces;
    else if (line >= kFirstUnitTypeLine && line < kFirstUnitTypeLine + kUnitTypes)
        type = line - kFirstUnitTypeLine, pPhrase = u"T_Unittype_Amount", amount = m_UnitTypeCounts[type];
    // Cleared before the test, so an unknown line gives an empty text and not the text of the line
    // before it.
    s_Buffer[0] = 0;
    if (!pPhrase)
        return s_Buffer;
    // All keywords are written back at once, so the current values are read first; otherwise those
    // not set here would become 0.
    int32_t values[kPhraseKeywordCount] = {};
    SaveKeywordValues(values);
    values[KEYWORD_DATA_AMOUNT] = amount;
    // A line that has no parcel kind or unit type passes -1 in these two. The unit line of type 5
    // sends kind -1, type 5 and m_UnitTypeCounts[5] as the amount.
    values[33] = kind;
    values[34] = type;
    SetAllKeywordData(values);
    GetPhraseText(pPhrase, s_Buffer, kLineChars);
    return s_Buffer;
}

void cRealmList::DrawRow(int32_t row)
{
    // Parallel to the line table in LineText; null marks a line without mouse help.
    static constexpr const char16_t* kHelp[23] = {
        u"T_MOUSEHELP_RegionsControlled", u"T_MOUSEHELP_ParcelsControlled", u"T_MOUSEHELP_CastlesBuilt",
        u"T_MOUSEHELP_CitiesFounded",     u"T_MOUSEHELP_CathedralsBuilt",   u"T_MOUSEHELP_ManorHousesBuilt",
        u"T_MOUSEHELP_FiefsFounded",      u"T_MOUSEHELP_TownsFounded",      u"T_MOUSEHELP_ChurchesBuilt",
        u"T_MOUSEHELP_FarmsBuilt",        u"T_MOUSEHELP_PortsControlled",   nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        u"T_MOUSEHELP_TotalSoldiersRaised", nullptr, nullptr};
    const int32_t line = m_Items[m_iFirstVisible + row];
    DlgItem* p = Item(u"RLI_SIPR_Line%d", row);
    ShowText(p, LineText(line));
    // Set on each draw, null included, because the row may have shown a line with other help
    // before it was scrolled.
    SetHelp(p, line >= 0 && line <= 22 ? kHelp[line] : nullptr);
}

void cRealmList::SetScrollButtons(bool canScrollUp, bool canScrollDown)
{
    ShowScrollButtons(u"RLI_SIPR_Up", u"RLI_SIPR_Down", canScrollUp, canScrollDown);
}

// ---------------------------------------------------------------------------
// the program-wide lists

namespace
{
template <class T> T& TheList()
{
    // One object for each list type, created on first use. It keeps the scroll position and vassal
    // between calls, so the panel and the script functions must both go through it.
    static T s_List;
    return s_List;
}
}  // namespace

cVassalSpecialAbilitiesList& GetVassalSpecialAbilitiesList() { return TheList<cVassalSpecialAbilitiesList>(); }
cVassalRequirementList& GetVassalRequirementList() { return TheList<cVassalRequirementList>(); }
cArmyCompanyList& GetArmyCompanyList() { return TheList<cArmyCompanyList>(); }
cBattlesList& GetBattlesList() { return TheList<cBattlesList>(); }
cRealmList& GetRealmList() { return TheList<cRealmList>(); }

// ---------------------------------------------------------------------------
// bonus lists

std::vector<sBonusEntry>& CurrentBonusList()
{
    // Shared by the parcel and the army bonuses. Each gather clears it first, so its contents hold
    // only until the next gather; ShowParcelBonuses keeps its own copy for that reason.
    static std::vector<sBonusEntry> s_List;
    return s_List;
}

void AddBonusEntry(int32_t ability, const int32_t parameters[kAbilityKeywordCount])
{
    std::vector<sBonusEntry>& list = CurrentBonusList();
    // Scope classes 1 and 2 keep one entry per ability and merge repeats into its first parameter.
    // With 5 and then 3, class 2 sums to 8 and class 1 keeps the larger, 5. Any other class gets a
    // new entry each time.
    const int32_t scopeClass = GetAbilityScopeClass(ability);
    if (scopeClass == 1 || scopeClass == 2)
        for (sBonusEntry& entry : list)
            if (entry.m_iAbility == ability)
            {
                if (scopeClass == 2)
                    entry.m_Parameters[0] += parameters[0];
                else
                    entry.m_Parameters[0] = std::max(entry.m_Parameters[0], parameters[0]);
                // Merging leaves at most one entry for such an ability, so the first match ends
                // the search. The other parameters stay as the first entry set them.
                return;
            }
    sBonusEntry entry;
    entry.m_iAbility = ability;
    std::copy(parameters, parameters + kAbilityKeywordCount, entry.m_Parameters);
    list.push_back(entry);
}

namespace
{
void AddAbilitiesOfScope(const cVassal& vassal, int32_t scope)
{
    for (const cVassalAbility& ability : vassal.m_Abilities)
        if (ability.m_iScope == scope)
        {
            // Zeroed for each ability, so no parameter of the one before can carry over.
            int32_t parameters[kAbilityKeywordCount] = {};
            ability.GetTextParameters(parameters);
            AddBonusEntry(ability.m_iID, parameters);
        }
}

void AddSyntheticBonus(int32_t ability, int32_t value, int32_t last)
{
    // For bonuses that come from the estate's flags and not from a vassal's ability. They go
    // through AddBonusEntry too, so they can merge with an ability of the same ID.
    int32_t parameters[kAbilityKeywordCount] = {};
    ConvertAbilityParameters(ability, -1, value, last, parameters);
    AddBonusEntry(ability, parameters);
}

bool IsUpgradedKind(int32_t kind)
{
    using P = cServerResourceParcel;
    // Each of these four shares a case with a plainer kind in GatherParcelBonuses: castle with
    // fief, cathedral with church, city with town, manor with farm.
    return kind == P::KIND_CASTLE || kind == P::KIND_CATHEDRAL || kind == P::KIND_CITY || kind == P::KIND_MANOR;
}
}  // namespace

void GatherParcelBonuses(const cVassal& vassal)
{
    using P = cServerResourceParcel;
    // Cleared before the parcel is checked, so a vassal without a parcel ends with an empty list
    // and not with the last one's bonuses.
    CurrentBonusList().clear();
    const cServerResourceParcel* pParcel = Parcel(vassal.m_iAssignedParcel);
    if (!pParcel)
        return;
    // Scope 3 is taken from the vassal itself, while scope 4 below is taken from the vassals
    // holding parcels in the same region, and only for a vassal of the user's house.
    AddAbilitiesOfScope(vassal, 3);
    const cRegion* pRegion = RegionOf(pParcel);
    if (pRegion && vassal.m_iPlayerID == UserHouse())
        for (const cServerResourceParcel* pOther : pRegion->GetParcelObjects())
            if (const cVassal* pHolder = pOther ? Vassal(pOther->GetVassal()) : nullptr)
                AddAbilitiesOfScope(*pHolder, 4);
    const cServerResourceParcel* pEstate = pRegion ? pRegion->m_pEstateParcel : nullptr;
    // Keeps bits 0x200 to 0x8000 of the estate parcel's flags. If none is set, or the estate is
    // not one of the upgraded kinds, the vassals' abilities are the whole result.
    const uint32_t flags = pEstate ? pEstate->GetParcelData().m_uFlags & 0xfe00 : 0;
    if (!pEstate || !IsUpgradedKind(pEstate->GetKind()) || flags == 0)
        return;
    // The vassal's parcel kind decides which estate flags matter, so one estate can give different
    // bonuses to different parcels of its region.
    switch (pParcel->GetKind())
    {
    case P::KIND_FIEF: case P::KIND_CASTLE:
        // For a castle 0x4000 takes precedence over 0x800: with flags 0x4800 a castle gets ability
        // 42 alone, while a fief gets 35.
        if (pParcel->GetKind() == P::KIND_CASTLE && (flags & 0x4000))
            AddSyntheticBonus(42, 7, -1);
        else if (flags & 0x800)
            AddSyntheticBonus(35, 7, -1);
        break;
    case P::KIND_FARM: case P::KIND_MANOR:
        if (flags & 0x400)
            AddSyntheticBonus(39, 2, -1);
        break;
    case P::KIND_TOWN: case P::KIND_CITY:
        if (flags & 0x200)
            AddSyntheticBonus(40, 2, -1);
        break;
    case P::KIND_CHURCH: case P::KIND_CATHEDRAL:
        // Both church flags together make one entry: 0x3000 gives ability 41 with 1 as the last
        // value. 0x1000 alone gives 41 with -1, and 0x2000 alone gives 52.
        if (flags & 0x1000)
            AddSyntheticBonus(41, 2, (flags & 0x2000) ? 1 : -1);
        else if (flags & 0x2000)
            AddSyntheticBonus(52, 2, 1);
        break;
    default:
        break;
    }
}

void GatherArmyBonuses(const cVassal& vassal)
{
    CurrentBonusList().clear();
    const cServerResourceArmyData* pArmy = ArmyOf(vassal);
    if (!pArmy)
        return;
    // Scope 2 abilities come from the vassal behind each knight of the army, not just from the one
    // passed in; knights without a vassal are skipped.
    for (int32_t k = 0; k < pArmy->GetKnightCount(); ++k)
        if (const cVassal* pKnightVassal = pArmy->GetKnight(k)->GetData().GetVassal())
            AddAbilitiesOfScope(*pKnightVassal, 2);
}

namespace
{
// The list box (or combo box) of the name emptied and filled: the title row,
// then the entries (for the user's vassal) or the not-serving row.
void FillBonusBox(const char16_t* pListItem, const cVassal& vassal, const char16_t* pNotServing)
{
    DlgItem* pItem = Item(pListItem);
    // Generic because the two box classes are filled by the same calls; the body is compiled once
    // for each pointer type.
    auto fill = [&](auto* pBox) {
        pBox->RemoveAllItems();
        auto add = [&](const char16_t* pText) { pBox->AddItem(pText ? pText : u"", 0, true); };
        add(ResolveTokenText(u"T_SpecialAbilities"));
        // Decided by the vassal's house, not by the list: the gathered bonuses are not shown for
        // another house even when there are some.
        if (vassal.m_iPlayerID != UserHouse())
            add(ResolveTokenText(pNotServing));
        else if (CurrentBonusList().empty())
            add(ResolveTokenText(u"T_None"));
        else
            for (sBonusEntry& entry : CurrentBonusList())
                add(FormatAbilityDescription(entry.m_Parameters).c_str());
    };
    // A missing item gives null in both casts, so nothing is filled and no error is raised.
    if (auto* pBox = dynamic_cast<DlgListbox*>(pItem))
    {
        fill(pBox);
        pBox->SetTextLine(0);
    }
    else if (auto* pCombo = dynamic_cast<DlgCombobox*>(pItem))
    {
        fill(pCombo);
        pCombo->SetTextLine(0);
    }
}

bool SameAbilities(const std::vector<sBonusEntry>& a, const std::vector<sBonusEntry>& b)
{
    // The sizes are compared first because std::equal walks b for the full length of a and would
    // read past the end of a shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const sBonusEntry& x, const sBonusEntry& y) { return x.m_iAbility == y.m_iAbility; });
}
}  // namespace

// ---------------------------------------------------------------------------
// the panel's lists

void cSecondaryInfoPanel::ShowAbilities(cVassal* pVassal, bool bForce)
{
    cVassalSpecialAbilitiesList& list = GetVassalSpecialAbilitiesList();
    // Passes the list's own vassal field by reference, so ShowVassalList can set it before
    // filling, and the remembered ID that belongs to this list.
    ShowVassalList(list, list.m_pVassal, g_iAbilitiesVassal, pVassal, bForce);
}

void cSecondaryInfoPanel::ShowRequirements(cVassal* pVassal, bool bForce)
{
    cVassalRequirementList& list = GetVassalRequirementList();
    ShowVassalList(list, list.m_pVassal, g_iRequirementsVassal, pVassal, bForce);
}

void cSecondaryInfoPanel::ShowCompanies(cVassal* pVassal)
{
    cArmyCompanyList& list = GetArmyCompanyList();
    // No ID is remembered here and nothing scrolls to the top; the list is refilled on each call,
    // with the vassal set before Fill reads it.
    list.m_pVassal = pVassal;
    list.Fill();
    list.Refresh();
}

void cSecondaryInfoPanel::ShowBattles()
{
    GetBattlesList().Fill();
    GetBattlesList().Refresh();
}

void cSecondaryInfoPanel::ShowRealm()
{
    GetRealmList().Fill();
    GetRealmList().Refresh();
}

void cSecondaryInfoPanel::ShowParcelBonuses(cVassal* pVassal, const char16_t* pListItem, bool bForce)
{
    // Without an assigned parcel the box is left untouched, neither shown nor emptied.
    if (!pVassal || !Parcel(pVassal->m_iAssignedParcel))
        return;
    Show(Item(pListItem), true);
    // A new vassal forces a refill even if the abilities match, because the not-serving row
    // depends on the vassal's house and not on the gathered list.
    if (pVassal->m_iVassalID != g_iParcelBonusVassal)
    {
        g_iParcelBonusVassal = pVassal->m_iVassalID;
        bForce = true;
    }
    // Gathered on each call, since other vassals of the region and the estate's flags also feed
    // the list; only the refilling of the box is saved when nothing changed.
    GatherParcelBonuses(*pVassal);
    if (!bForce && SameAbilities(CurrentBonusList(), g_SavedBonusList))
        return;
    g_SavedBonusList = CurrentBonusList();
    FillBonusBox(pListItem, *pVassal, u"T_Parcel_Does_Not_Serve");
}

void cSecondaryInfoPanel::ShowArmyBonuses(cVassal* pVassal, const char16_t* pListItem, bool bForce)
{
    const cServerResourceArmyData* pArmy = pVassal ? ArmyOf(*pVassal) : nullptr;
    if (!pArmy)
        return;
    const int32_t companies = pArmy->GetCompanyCount();
    // Tested before gathering, unlike the parcel box: while the vassal and the number of companies
    // are the same and nothing is forced, neither the gather nor the refill runs.
    if (pVassal->m_iVassalID == g_iArmyBonusVassal && companies == g_iArmyBonusCompanies && !bForce)
        return;
    g_iArmyBonusVassal = pVassal->m_iVassalID;
    g_iArmyBonusCompanies = companies;
    GatherArmyBonuses(*pVassal);
    FillBonusBox(pListItem, *pVassal, u"T_Army_Does_Not_Serve");
}

// ---------------------------------------------------------------------------
// script functions

namespace
{
template <class T, bool tDown> int32_t SF_Page(GSInterpreter*)
{
    // List and direction are template arguments, so each table entry gets its own function without
    // operands. Paging uses the items of the last Fill and gathers nothing new.
    if (tDown)
        TheList<T>().PageDown();
    else
        TheList<T>().PageUp();
    return 0;
}

// item heraldry_updateSIPBheraldry
int32_t SF_heraldry_updateSIPBheraldry(GSInterpreter* p)
{
    // Checked before PopString, so nothing is taken from an empty operand stack; error 6 is raised
    // instead.
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(6);
        return 0;
    }
    const char16_t* pName = p->PopString();
    if (!pName)
        return 0;
    // The user value is the house that cBattlesList::DrawRow stored in the item, or -1 once
    // ClearRow has emptied the row.
    if (const DlgItem* pItem = Item(pName); pItem && pItem->GetUserValue() != -1)
        GetHeraldrySystem().ShowHouseHeraldry(pName, pItem->GetUserValue());
    return 0;
}

}  // namespace

// Binds the script names to the functions above. The pair of nulls marks the end of the table, so
// new entries go before it.
const GSOperatorEntry g_SecondaryInfoListFunctions[] = {
    {"scroll_spab_up", SF_Page<cVassalSpecialAbilitiesList, false>},
    {"scroll_spab_down", SF_Page<cVassalSpecialAbilitiesList, true>},
    {"scroll_requirements_up", SF_Page<cVassalRequirementList, false>},
    {"scroll_requirements_down", SF_Page<cVassalRequirementList, true>},
    {"scrollsicompaniesup", SF_Page<cArmyCompanyList, false>},
    {"scrollsicompaniesdown", SF_Page<cArmyCompanyList, true>},
    {"scroll_battles_up", SF_Page<cBattlesList, false>},
    {"scroll_battles_down", SF_Page<cBattlesList, true>},
    {"scroll_realminfo_up", SF_Page<cRealmList, false>},
    {"scroll_realminfo_down", SF_Page<cRealmList, true>},
    {"heraldry_updateSIPBheraldry", SF_heraldry_updateSIPBheraldry},
    {nullptr, nullptr},
};
