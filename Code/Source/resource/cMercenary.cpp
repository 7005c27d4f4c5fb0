/*
 * Moves mercenaries between parcels and houses, prices them, and answers whether a house has any
 * use for one. A mercenary waits in the unhired list of a parcel; HireBy shifts him to that
 * parcel's hired list and ReturnToParcel shifts him back, with the vassal's player ID and the
 * mercenary system kept in step. MoveToParcel starts a new stay and sets the price, which
 * ReleaseToParcel later refunds. The agent and retainer values are static and scenario-wide, so
 * they can be set, reset and written without a mercenary system. MercenaryHasTarget stands apart
 * and reads the game state without changing it.
 */
#include "resource/cMercenary.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "battle/cUnitTypeDatabase.h"
#include "core/RandomGenerator.h"
#include "core/WideFormat.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"

#include "net/cMessageSystem.h"
#include "resource/cAgentInfo.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace
{
cServerResourceParcel* MercParcelOf(int32_t id)
{
    // Callers may pass -1 for no parcel, or call before the parcel table exists; both give null,
    // which they test for.
    return g_pServerParcelTable && id != -1 ? g_pServerParcelTable->GetParcel(id) : nullptr;
}
cServerResourceParcelMercenaryData* MercListsOf(int32_t parcelID)
{
    cServerResourceParcel* parcel = MercParcelOf(parcelID);
    return parcel ? parcel->GetMercenaryData() : nullptr;
}
cMessageSystem* MercMessages() { return gGame.GetMessageSystem(); }
const cUnitType* MercCompanyUnitType(const cKnightCompany* c)
{
    if (!c)
        return nullptr;
    // The pointer held by the company wins; the ID lookup serves companies that carry just a type
    // ID.
    if (c->m_pUnitType)
        return c->m_pUnitType;
    return gGame.m_pUnitTypes && c->m_iUnitTypeID != -1 ? gGame.m_pUnitTypes->FindUnitTypeByID(c->m_iUnitTypeID)
                                                        : nullptr;
}
}  // namespace

cMercenary::cMercenary() = default;
cMercenary::~cMercenary() = default;

int32_t cMercenary::GetType() const { return m_pVassal ? m_pVassal->m_iType : -1; }
int32_t cMercenary::GetSubType() const { return m_pVassal ? m_pVassal->m_uSubType : -1; }

void cMercenary::HireBy(int32_t playerID)
{
    // The parcel ID stays as it is, so ReturnToParcel can later find the lists he came from. No
    // money is taken here.
    m_iHiredBy = playerID;
    if (m_pVassal)
        m_pVassal->SetPlayerID(playerID);
    if (cServerResourceParcelMercenaryData* lists = MercListsOf(m_iParcelID))
    {
        // The flag picks the list: false for the unhired, true for the hired. He must leave one
        // before entering the other, or the parcel would list him twice.
        lists->RemoveMercenary(this, false);
        lists->AddMercenary(this, true);
    }
    if (g_pMercenarySystem)
        g_pMercenarySystem->AddMercenary2HiredList(this);
    MercLog("Server sends message MercenaryHiredByPlayer MercenaryID = %d PlayerID = %d\n", m_iID, playerID);
    if (cMessageSystem* messages = MercMessages())
        messages->GameServerMessageMercenaryHiredByPlayer(m_iID, playerID);
}

void cMercenary::ReturnToParcel()
{
    // Undoes HireBy step by step, with the two list flags swapped. Unlike HireBy it sends no
    // message itself.
    m_iHiredBy = -1;
    if (m_pVassal)
        m_pVassal->SetPlayerID(-1);
    if (cServerResourceParcelMercenaryData* lists = MercListsOf(m_iParcelID))
    {
        lists->RemoveMercenary(this, true);
        lists->AddMercenary(this, false);
    }
    if (g_pMercenarySystem)
        g_pMercenarySystem->ReturnToUnhired(this);
}

void cMercenary::ReleaseToParcel(int32_t playerID)
{
    // The refund is the stored price, not a newly computed one: a price of 250 adds 250 to the
    // treasury. With no such player, or a price of 0 or less, nothing is paid but the mercenary
    // still goes back.
    if (m_iPrice > 0)
        if (cPlayer* house = gGame.GetPlayer(playerID))
            house->AddTreasury(m_iPrice);
    ReturnToParcel();
}

void cMercenary::MoveToParcel(int32_t parcelID)
{
    // The stay is drawn at random between 120 and 300 and turned into ticks. It is set before the
    // test for -1, so a mercenary sent to no parcel has a running countdown too.
    m_iTimeLeft = gGame.m_Clock.ToTicks(g_randomGenerator.FloatRange(120.0f, 300.0f));
    // The old parcel ID is lost here and the old list is not touched, so LeaveParcel has to come
    // first for a mercenary still waiting somewhere.
    m_iParcelID = parcelID;
    if (parcelID == -1)
        return;
    if (cServerResourceParcelMercenaryData* lists = MercListsOf(parcelID))
        lists->AddMercenary(this, false);
    // The price depends on the new parcel's vassal, so it is computed after the parcel ID is set
    // and before the message that carries it.
    UpdateHireCost();
    MercLog("Server sends message MercenaryMovedToParcel MercenaryID = %d ParcelID = %d\n", m_iID, parcelID);
    if (cMessageSystem* messages = MercMessages())
    {
        const cServerResourceParcel* parcel = MercParcelOf(parcelID);
        messages->GameServerMessageMercenaryMovedToParcel(m_iID, parcelID, m_iPrice);
        messages->GameServerMessageMercenaryButton(-1, -1, parcel ? parcel->GetOwnerPlayerID() : -1, parcelID);
    }
}

// The value is tested before it is lowered: a stay of 3 ticks gives false, false, then true on the
// third call. A count already at 0 or below gives true at once.
bool cMercenary::CountDown() { return m_iTimeLeft-- <= 1; }

void cMercenary::LeaveParcel()
{
    // Takes him off the unhired list and reports the parcel in the first pair of the button
    // message, where MoveToParcel uses the second. The parcel ID itself is kept.
    if (m_iParcelID == -1)
        return;
    if (cServerResourceParcelMercenaryData* lists = MercListsOf(m_iParcelID))
        lists->RemoveMercenary(this, false);
    const cServerResourceParcel* parcel = MercParcelOf(m_iParcelID);
    if (cMessageSystem* messages = MercMessages())
        messages->GameServerMessageMercenaryButton(parcel ? parcel->GetOwnerPlayerID() : -1, m_iParcelID, -1, -1);
}

void cMercenary::RemoveFromParcel()
{
    // Works on the hired list, where LeaveParcel works on the unhired one. A parcel ID of -1
    // yields no lists and so does nothing.
    if (cServerResourceParcelMercenaryData* lists = MercListsOf(m_iParcelID))
        lists->RemoveMercenary(this, true);
}

int32_t cMercenary::GetBaseHireCost() const
{
    if (!m_pVassal)
        return 0;
    const cMercenaryTuning& t = g_MercenaryTuning;
    const int32_t sub = m_pVassal->m_uSubType;
    switch (m_pVassal->m_iType)
    {
    case VASSAL_MERCENARY_CAPTAIN:
    case VASSAL_SIEGE_ENGINEER:
    {
        // Both kinds are priced by the troops of their knight, so a vassal without a knight costs
        // 0.
        const cKnight* knight =
            m_pVassal->m_iKnightID != -1 ? GetKnightList().FindKnight(m_pVassal->m_iKnightID) : nullptr;
        if (!knight)
            return 0;
        const cKnightData& d = knight->GetData();
        if (m_pVassal->m_iType == VASSAL_SIEGE_ENGINEER)
        {
            // A siege engineer is priced by his first company alone. With power level 1, a level
            // modifier of 100, a unit cost of 50 and a cost multiplier of 2, the result is 2 x 100
            // + 50 x 2 = 300.
            const cUnitType* type = MercCompanyUnitType(d.GetCompany(0));
            if (!type)
                return 0;
            return int32_t(float(m_pVassal->m_iPowerLevel + 1) * t.m_fSiegeWeaponLevelModifier +
                           type->m_fUnitCost * t.m_fSiegeWeaponCostMultiplier);
        }
        // The sum grows with each company of known type, and the captain's own cost is part of
        // every step. With 20 base men, a multiplier of 0.5, a unit cost of 10 and a captain cost
        // of 100, one company gives 200 and two give 400. Fractions are dropped at each step.
        int32_t cost = 0;
        for (int32_t i = 0; i < d.GetCompanyCount(); ++i)
            if (const cUnitType* type = MercCompanyUnitType(d.GetCompany(i)))
                cost = int32_t(float(m_pVassal->m_iBaseMen) * t.m_fCaptainCostMultiplier * type->m_fUnitCost +
                               t.m_fCaptainCost + float(cost));
        return cost;
    }
    // The cost comes from the tuning data, not from s_AgentValues; a sub-type beyond the table
    // costs 0.
    case VASSAL_AGENT: return sub < cMercenarySystem::kAgentValues ? t.m_AgentHireCost[sub] : 0;
    case VASSAL_RETAINER: return sub < cMercenarySystem::kRetainerValues ? t.m_RetainerHireCost[sub] : 0;
    default: return 0;
    }
}

int32_t RoundHireCost(float c)
{
    // The difference is taken at double precision: 1.0 less the offset is not
    // a tie.
    if (c >= 1.0f || c < -1.0f)
        return int32_t(std::nearbyint(double(c) - double(0.49999997f)));
    return c >= 0.0f ? 0 : -1;
}

void cMercenary::UpdateHireCost()
{
    const cServerResourceParcel* parcel = MercParcelOf(m_iParcelID);
    // The factor weighs the mercenary's type against the vassal on his parcel, with -1 standing
    // for none. A base cost of 250 at a factor of 0.75 makes 187.5, stored as 187.
    const float factor =
        GetVassalNegotiationFactor(GetType(), parcel ? parcel->GetParcelData().m_iVassalID : -1);
    m_iPrice = RoundHireCost(float(GetBaseHireCost()) * factor);
}

int32_t cMercenarySystem::GetMercenaryID(const cMercenary* m) { return m ? m->m_iID : -1; }

void cMercenarySystem::ResetValues()
{
    std::copy(std::begin(s_DefaultAgentValues), std::end(s_DefaultAgentValues), s_AgentValues);
    std::copy(std::begin(s_DefaultRetainerValues), std::end(s_DefaultRetainerValues), s_RetainerValues);
    s_bDisabledInGame = false;
}

void cMercenarySystem::Reset()
{
    // The static values are restored even when no mercenary system exists yet; only the clearing
    // needs the object.
    ResetValues();
    if (g_pMercenarySystem)
        g_pMercenarySystem->Clear();
}

void cMercenarySystem::WriteScenarioRecords(std::u16string& out)
{
    // The record is written only when the switch is on, since ResetValues leaves it off. In the
    // value records a tab follows each number, the last one included.
    if (s_bDisabledInGame)
        out += u"DISABLE_IN_GAME_MERCENARIES\n";
    out += u"MERC_RETAINER_VALUES\t";
    for (int32_t v : s_RetainerValues)
        out += WFormat(u"%d\t", v);
    out += u"\nMERC_AGENT_VALUES\t";
    for (int32_t v : s_AgentValues)
        out += WFormat(u"%d\t", v);
    out += u"\n";
}

void SetMercenaryAgentValue(int32_t index, int32_t value)
{
    // An index outside the table is ignored, which protects the array from bad scenario input.
    if (index >= 0 && index < cMercenarySystem::kAgentValues)
        cMercenarySystem::s_AgentValues[index] = value;
}

void SetMercenaryRetainerValue(int32_t index, int32_t value)
{
    if (index >= 0 && index < cMercenarySystem::kRetainerValues)
        cMercenarySystem::s_RetainerValues[index] = value;
}

int32_t GetMercenaryAgentValue(int32_t index)
{
    // A bad index reads as 0, which a caller cannot tell from a stored 0.
    return index >= 0 && index < cMercenarySystem::kAgentValues ? cMercenarySystem::s_AgentValues[index] : 0;
}

int32_t GetMercenaryRetainerValue(int32_t index)
{
    return index >= 0 && index < cMercenarySystem::kRetainerValues ? cMercenarySystem::s_RetainerValues[index] : 0;
}

const char16_t* GetMercenarySubtypeName(int32_t vassalType, int32_t subType)
{
    // The position is the sub-type number, so the order must not change. The arrays are sized by
    // the constants: a name left out would become a null entry without a compile error.
    static constexpr const char16_t* kAgentNames[cMercenarySystem::kAgentValues] = {
        u"T_AgentType_Spy",          u"T_AgentType_Saboteur",          u"T_AgentType_Assassin",
        u"T_AgentType_FairMaiden",   u"T_AgentType_Minstrel",          u"T_AgentType_DestituteMonks",
        u"T_Agent_Type_Travelling_Troupe", u"T_AgentType_Thieves",     u"T_AgentType_CorruptCardinal",
        u"T_AgentType_DisillusionedPeasantry"};
    static constexpr const char16_t* kRetainerNames[cMercenarySystem::kRetainerValues] = {
        u"T_RetainerType_Merchant", u"T_RetainerType_Alewife",      u"T_RetainerType_SwordMaster",
        u"T_RetainerType_Artists",  u"T_RetainerType_HolyScholars", u"T_RetainerType_Mason",
        u"T_RetainerType_Mediator"};
    if (vassalType == VASSAL_AGENT && subType >= 0 && subType < cMercenarySystem::kAgentValues)
        return kAgentNames[subType];
    if (vassalType == VASSAL_RETAINER && subType >= 0 && subType < cMercenarySystem::kRetainerValues)
        return kRetainerNames[subType];
    return nullptr;
}

// The retainers' target parcel kinds (two per sub-type, -1 none), whether the
// flag goes to the region's estate parcel, and the flag.
const sRetainerTarget kRetainerTargets[cMercenarySystem::kRetainerValues] = {
    {{cServerResourceParcel::KIND_CITY, cServerResourceParcel::KIND_TOWN}, true, 0x200},
    {{cServerResourceParcel::KIND_MANOR, cServerResourceParcel::KIND_FARM}, true, 0x400},
    {{cServerResourceParcel::KIND_CASTLE, cServerResourceParcel::KIND_FIEF}, true, 0x800},
    {{cServerResourceParcel::KIND_CATHEDRAL, cServerResourceParcel::KIND_CHURCH}, true, 0x1000},
    {{cServerResourceParcel::KIND_CATHEDRAL, -1}, false, 0x2000},
    {{cServerResourceParcel::KIND_CASTLE, -1}, false, 0x4000},
    {{cServerResourceParcel::KIND_CASTLE, -1}, false, 0x8000},
};

namespace
{
// Matches the position of T_AgentType_FairMaiden in the agent names above.
constexpr int32_t kFairMaiden = 3;

bool HasForeignArmyOutside(int32_t player)
{
    if (!g_pServerArmyList)
        return false;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmyData& d = node->item->GetArmyData();
        // Either flag alone rules an army out, so what counts is a foreign army that is neither
        // besieging nor aboard a ship.
        if (d.m_iOwnerPlayerId != player &&
            !(d.m_uFlags & (cServerResourceArmyData::FLAG_BESIEGING | cServerResourceArmyData::FLAG_ON_SHIP)))
            return true;
    }
    return false;
}

// The regions the house holds: those of its list, then its home regions it
// still rules (a house at the start of a scenario has only these).
std::vector<int32_t> HeldRegions(const cPlayer& house)
{
    // Works on a copy, so the house's own list stays unchanged. Owned regions 4 and 7 with home
    // regions 7 and 9, both still ruled, give 4, 7, 9: the search keeps 7 from appearing twice.
    std::vector<int32_t> ids = house.GetOwnedRegions();
    for (int32_t id : house.GetHomeRegions())
        if (const cRegion* r = gGame.GetRegion(id);
            r && r->m_iOwner == house.GetPlayerId() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    return ids;
}

bool HasRetainerParcel(const cPlayer& house, int32_t subType)
{
    // The sub-type indexes the table unchecked; MercenaryHasTarget tests the upper bound before
    // calling.
    const sRetainerTarget& t = kRetainerTargets[subType];
    for (int32_t id : HeldRegions(house))
    {
        const cRegion* pRegion = gGame.GetRegion(id);
        const cServerResourceParcel* pEstate = pRegion ? pRegion->m_pEstateParcel : nullptr;
        // One of these flags on the estate parcel takes the whole region out, whichever retainer
        // is asking.
        if (!pRegion || !pEstate || (pEstate->GetParcelData().m_uFlags & kRetainerFlags))
            continue;
        // Applies to the first four sub-types, whose flag goes on the estate parcel. For the
        // others the kind of the estate does not matter.
        if (t.bOnEstateParcel && !(pEstate->m_iKind == cServerResourceParcel::KIND_CASTLE ||
                                   pEstate->m_iKind == cServerResourceParcel::KIND_CITY ||
                                   pEstate->m_iKind == cServerResourceParcel::KIND_CATHEDRAL))
            continue;
        // One match is enough. Sub-type 0 accepts a city or a town, while sub-type 4 has -1 as its
        // second kind and so looks for a cathedral.
        for (const cServerResourceParcel* p : pRegion->GetParcelObjects())
            if (p->m_iKind == t.kinds[0] || p->m_iKind == t.kinds[1])
                return true;
    }
    return false;
}
}  // namespace

bool MercenaryHasTarget(int32_t player, const cMercenary* pMercenary)
{
    const cPlayer* pHouse = gGame.GetPlayer(player);
    // A decided game or a house out of play comes first and overrules the mercenary's kind.
    if (GetServerGame().IsDecided() || !pHouse || !pHouse->IsInGame())
        return false;
    const cVassal* pVassal = pMercenary ? pMercenary->m_pVassal : nullptr;
    if (!pVassal)
        return true;
    const int32_t subType = pVassal->m_uSubType;
    // Agents other than sub-type 3 pass without a look at the map; that one needs a foreign army
    // in the open.
    if (pVassal->m_iType == VASSAL_AGENT)
        return subType != kFairMaiden || HasForeignArmyOutside(player);
    if (pVassal->m_iType == VASSAL_RETAINER && subType < cMercenarySystem::kRetainerValues)
        return HasRetainerParcel(*pHouse, subType);
    // Captains, siege engineers and retainers beyond the table have no target rule and count as
    // usable.
    return true;
}
