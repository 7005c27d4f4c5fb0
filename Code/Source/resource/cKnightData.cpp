/*
 * Holds a knight's state and does the bookkeeping for the companies that follow him. Reset leaves
 * him with at least one company. SetVassalID then adds companies from his vassal's abilities, and
 * AddAbilityCompanies adds those lent by other vassals of the house. The strength, loss and refill
 * methods work on the men counts of that one company list, where index 0 has a special role as the
 * knight's own company. The release methods cut his ties to parcel, army and player but leave the
 * company list in place. Save writes parcel and army as IDs, so a Load has to be followed by
 * RelinkAfterLoad before those pointers can be used.
 */
#include "resource/cKnightData.h"

#include <algorithm>
#include <string>

#include "ai/cAIPlayer.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageEvent.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cArmyTuning.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
constexpr size_t kMaxTypeName8 = 259;
// The parcel data flag of a Mediator retainer at home.
constexpr uint32_t kMediatorFlag = 0x8000;
constexpr int32_t kCastleLostKnightEvent = 11;
constexpr int32_t kRegionKeyword = 5;
// Five int32 fields of 4 bytes make 20. Load multiplies this by the company count to check it
// against the bytes left, so it must change together with the record.
constexpr size_t kCompanyRecordBytes = 20;


// Gives null for -1, and also while no unit type database is loaded, so callers have to cope with
// a company whose type cannot be found.
const cUnitType* UnitTypeByID(int32_t id)
{
    return id != -1 && gGame.m_pUnitTypes ? gGame.m_pUnitTypes->FindUnitTypeByID(id) : nullptr;
}

// The basic type code of the company's unit: 0..4 men, 5 the cauldron, 6 and more engines.
int32_t UnitClass(const cKnightCompany& c) { return c.m_pUnitType ? c.m_pUnitType->m_Stats.m_iBasicType : -1; }
}  // namespace

bool KnightsLogOn() { return (gGame.m_uDebugFlags & 0x400000u) != 0; }

// The pointer test matters: UnitClass gives -1 for a company without a type, which would otherwise
// pass as below 6.
bool cKnightCompany::IsTroop() const { return m_pUnitType && UnitClass(*this) < 6; }
bool cKnightCompany::IsSiege() const { return m_pUnitType && UnitClass(*this) >= 6; }
bool cKnightCompany::IsMounted() const { return m_pUnitType && m_pUnitType->m_Stats.m_bMounted != 0; }

// ---------------------------------------------------------------------------
// links and identity

cKnightData::~cKnightData()
{
    // The owner is dropped while the ID is still valid, because SetPlayer looks the knight up by
    // ID to make a computer player forget him.
    if (m_iPlayer != -1)
        SetPlayer(-1);
    DeleteCompanies();
    // Clears the back reference, so that the vassal does not keep the ID of a knight that no
    // longer exists.
    if (cVassal* vassal = GetVassal())
        vassal->m_iKnightID = -1;
}

// Writes the fields directly instead of going through SetPlayer, so no AI is told about a lost
// knight. Existing companies stay as they are; one is added only when the list is empty, which
// keeps index 0 present for the leader.
void cKnightData::Reset()
{
    m_iVassalID = -1;
    m_iPlayer = -1;
    m_uFlags = 0;
    m_pParcel = nullptr;
    m_pArmy = nullptr;
    m_iIdleTicks = 0;
    m_iReserved = 0;
    m_fMorale = 0.0f;
    m_fMaxMorale = 0.0f;
    m_iMoraleLevel = 0;
    m_iSupplyTicks = 0;
    if (m_Companies.empty())
        AddCompany();
}

// Looks the vassal up by ID on every call instead of keeping a pointer. The result is null for ID
// -1, without a vassal system, or when the lookup finds nothing.
cVassal* cKnightData::GetVassal() const
{
    return m_iVassalID != -1 && g_pVassalSystem ? g_pVassalSystem->FindVassal(m_iVassalID) : nullptr;
}

// The garrison flags should be set before this call, because the building step compares them with
// each ability to decide which companies the knight gets. Companies already in the list are not
// removed.
void cKnightData::SetVassalID(int32_t id)
{
    m_iVassalID = id;
    BuildCompaniesFromVassal();
}

cPlayer* cKnightData::GetOwnerPlayer() const { return m_iPlayer < 0 ? nullptr : gGame.GetPlayer(m_iPlayer); }

void cKnightData::SetPlayer(int32_t player)
{
    // The old owner has to be read before m_iPlayer is overwritten. The AI is told even when the
    // new player equals the old one, and the new player is not informed here.
    const cPlayer* house = GetOwnerPlayer();
    if (house && house->IsComputerControlled() && house->IsInGame() && house->GetAIController())
        house->GetAIController()->ForgetKnight(GetKnightList().FindKnight(GetID()));
    // The player is stored, and saved, as a signed byte, so IDs above 127 do not fit.
    m_iPlayer = int8_t(player);
}

void cKnightData::ClearParcelLink(cServerResourceParcel* parcel)
{
    // The count restarts only when an existing link is dropped. Moving straight from one parcel to
    // another keeps it, and so does clearing a link that was already null.
    if (parcel != m_pParcel && !parcel)
        m_iIdleTicks = 0;
    m_pParcel = parcel;
}

bool cKnightData::HasMediatorAtHome() const
{
    const cVassal* vassal = GetVassal();
    const cServerResourceParcel* home =
        vassal && g_pServerParcelTable ? g_pServerParcelTable->GetParcel(vassal->m_iAssignedParcel) : nullptr;
    const cRegion* region = home ? gGame.GetRegion(home->m_iRegionId) : nullptr;
    // The test against -1 keeps a knight without a player from matching a region whose owner is
    // also -1. An occupied region fails even if the knight's house still owns it.
    return region && region->m_iOccupier == -1 && region->m_iOwner == m_iPlayer && m_iPlayer != -1 &&
           (home->GetParcelData().m_uFlags & kMediatorFlag) != 0;
}

void cKnightData::UseMediatorAtHome()
{
    // A true result already proves that the vassal, the parcel table and the parcel exist, so the
    // chain below needs no null checks of its own.
    if (HasMediatorAtHome())
        g_pServerParcelTable->GetParcel(GetVassal()->m_iAssignedParcel)->GetParcelData().m_uFlags &= ~kMediatorFlag;
}

// ---------------------------------------------------------------------------
// companies

cKnightCompany* cKnightData::AddCompany()
{
    m_Companies.push_back(std::make_unique<cKnightCompany>());
    return m_Companies.back().get();
}

// Never returns null, since a new company is appended when no slot is unused. A reused slot keeps
// its old counts and source, so the caller must fill in what it relies on.
cKnightCompany* cKnightData::GetFreeCompany()
{
    // The knight's own company is never free: its type may only be waiting to
    // come from his vassal.
    for (size_t i = 1; i < m_Companies.size(); ++i)
        if (m_Companies[i]->m_iUnitTypeID == -1)
            return m_Companies[i].get();
    return AddCompany();
}

// Does not keep the order. With type IDs A, -1, B, C the hole at index 1 receives C and the list
// becomes A, C, B. The index stays put after a move so that the company moved in is tested as
// well. Indexes and pointers held from before the call may no longer be valid.
void cKnightData::RemoveUnusedCompanies()
{
    for (size_t i = 0; i < m_Companies.size();)
    {
        if (m_Companies[i]->m_iUnitTypeID != -1)
        {
            ++i;
            continue;
        }
        // The last company moves into the hole.
        m_Companies[i] = std::move(m_Companies.back());
        m_Companies.pop_back();
    }
}

void cKnightData::DeleteCompanies()
{
    m_Companies.clear();
    m_Companies.shrink_to_fit();
}

// A null or unknown name clears the type and sets the ID to -1. GetCompanyUnitType may then take
// the leader's type from the vassal again.
void cKnightData::SetLeaderUnitType(const char16_t* name)
{
    if (m_Companies.empty())
        AddCompany();
    cKnightCompany& leader = *m_Companies[0];
    const cUnitType* type = nullptr;
    if (name && gGame.m_pUnitTypes)
    {
        std::string name8 = U16ToCp1252(name);
        if (name8.size() > kMaxTypeName8)
            name8.resize(kMaxTypeName8);
        type = gGame.m_pUnitTypes->FindUnitType(name8.c_str());
    }
    leader.m_pUnitType = type;
    leader.m_iUnitTypeID = type ? type->m_iID : -1;
}

// Only company 0 is resolved on demand; the others return the pointer they hold, even if it is
// null. For the leader the order is cached pointer, then stored ID, then the vassal's troop type.
// A stored ID that the database does not know gives null and does not fall through to the vassal.
const cUnitType* cKnightData::GetCompanyUnitType(int32_t i)
{
    cKnightCompany* c = GetCompany(i);
    if (!c)
        return nullptr;
    if (i != 0 || c->m_pUnitType)
        return c->m_pUnitType;
    if (c->m_iUnitTypeID != -1)
    {
        c->m_pUnitType = UnitTypeByID(c->m_iUnitTypeID);
        return c->m_pUnitType;
    }
    const cVassal* vassal = GetVassal();
    if (!vassal)
        return nullptr;
    const bool leads = vassal->m_iType == VASSAL_KNIGHT || vassal->m_iType == VASSAL_MERCENARY_CAPTAIN ||
                       vassal->m_iType == VASSAL_SIEGE_ENGINEER;
    const cUnitType* type = UnitTypeByID(leads ? vassal->m_iTroopUnitType : -1);
    if (type)
    {
        // Pointer and ID are set together, so later calls stop at the cached pointer and Save has
        // an ID to write.
        c->m_pUnitType = type;
        c->m_iUnitTypeID = type->m_iID;
    }
    return type;
}

cServerBattleCompany* cKnightData::GetCompanyLinkedObject(int32_t i) const
{
    const cKnightCompany* c = GetCompany(i);
    return c ? c->GetLinkedObject(0) : nullptr;
}

cKnightCompany* cKnightData::GetFirstLinkedCompany() const
{
    for (const auto& c : m_Companies)
        if (!c->m_LinkedCompanies.empty())
            return c.get();
    return nullptr;
}

void cKnightData::LinkBattleCompany(int32_t i, cServerBattleCompany* company, int32_t battleID)
{
    cKnightCompany* c = GetCompany(i);
    if (!c || !company)
        return;
    // Only the first link decides the stored battle ID; the ID passed with later links is ignored
    // until ClearCompanyLinks empties the list.
    if (c->m_LinkedCompanies.empty())
        c->m_iFirstLinkID = battleID;
    c->m_LinkedCompanies.push_back(company);
}

void cKnightData::ClearCompanyLinks()
{
    for (const auto& c : m_Companies)
    {
        c->m_LinkedCompanies.clear();
        c->m_iFirstLinkID = -1;
    }
}

// The men count comes first and the index second here and in the next two setters, the reverse of
// RemoveMenFromCompany. An index out of range is ignored, and none of the three setters adjusts
// the other counts.
void cKnightData::SetCompanyFullStrength(int32_t men, int32_t i)
{
    if (cKnightCompany* c = GetCompany(i))
        c->m_iFullMen = men;
}

void cKnightData::SetCompanyBaseMen(int32_t men, int32_t i)
{
    if (cKnightCompany* c = GetCompany(i))
        c->m_iBaseMen = men;
}

void cKnightData::SetCompanyMen(int32_t men, int32_t i)
{
    if (cKnightCompany* c = GetCompany(i))
        c->m_iCurrentMen = men;
}

int32_t cKnightData::GetCompanyMen(int32_t i) const
{
    const cKnightCompany* c = GetCompany(i);
    return c ? c->m_iCurrentMen : 0;
}

int32_t cKnightData::GetFullStrength() const
{
    int32_t n = 0;
    for (const auto& c : m_Companies)
        n += c->m_iFullMen;
    return n;
}

int32_t cKnightData::GetCurrentStrength() const
{
    int32_t n = 0;
    for (const auto& c : m_Companies)
        n += c->m_iCurrentMen;
    return n;
}

// Companies without a resolved unit type fall in neither group, so the two full sums can be lower
// than GetFullStrength, which counts every company.
void cKnightData::GetStrengthBreakdown(int32_t& troopFull, int32_t& troopCurrent, int32_t& siegeFull,
                                       int32_t& siegeCurrent) const
{
    troopFull = troopCurrent = siegeFull = siegeCurrent = 0;
    for (const auto& c : m_Companies)
    {
        if (c->IsTroop())
            troopFull += c->m_iFullMen, troopCurrent += c->m_iCurrentMen;
        else if (c->IsSiege())
            siegeFull += c->m_iFullMen, siegeCurrent += c->m_iCurrentMen;
    }
}

int32_t cKnightData::GetTroopShortfall() const
{
    int32_t tf, tc, sf, sc;
    GetStrengthBreakdown(tf, tc, sf, sc);
    return tf - tc;
}

int32_t cKnightData::GetSiegeShortfall() const
{
    int32_t tf, tc, sf, sc;
    GetStrengthBreakdown(tf, tc, sf, sc);
    return sf - sc;
}

// Returns the full siege count, lost engines included; GetSiegeEngineCurrent gives those that
// remain. Siege companies use the men fields to count engines.
int32_t cKnightData::GetSiegeEngineCount() const
{
    int32_t tf, tc, sf, sc;
    GetStrengthBreakdown(tf, tc, sf, sc);
    return sf;
}

int32_t cKnightData::GetSiegeEngineCurrent() const
{
    int32_t tf, tc, sf, sc;
    GetStrengthBreakdown(tf, tc, sf, sc);
    return sc;
}

int32_t cKnightData::GetTroopCompanyCount() const
{
    return int32_t(std::count_if(m_Companies.begin(), m_Companies.end(), [](const auto& c) { return c->IsTroop(); }));
}

int32_t cKnightData::GetSiegeCompanyCount() const
{
    return int32_t(std::count_if(m_Companies.begin(), m_Companies.end(), [](const auto& c) { return c->IsSiege(); }));
}

// The index is narrowed to a byte because m_uSourceAbility is stored as one. The siege argument is
// part of the key, and a company whose type is unresolved is not found either way.
cKnightCompany* cKnightData::FindCompany(int32_t sourceVassalID, int32_t abilityIndex, bool siege) const
{
    for (const auto& c : m_Companies)
        if (c->m_iSourceVassalID == sourceVassalID && c->m_uSourceAbility == uint8_t(abilityIndex) &&
            (siege ? c->IsSiege() : c->IsTroop()))
            return c.get();
    return nullptr;
}

void cKnightData::AddMenToCompany(cKnightCompany* company, int32_t n)
{
    // The sum is capped at full strength: 18 men plus 5 with a full count of 20 gives 20, and the
    // surplus is lost without notice.
    if (company)
        company->m_iCurrentMen = std::min(company->m_iCurrentMen + n, company->m_iFullMen);
}

void cKnightData::RemoveMenFromCompany(int32_t i, int32_t n)
{
    if (cKnightCompany* c = GetCompany(i))
        c->m_iCurrentMen = std::max(c->m_iCurrentMen - n, 0);
}

// Takes from the last company first, so the leader loses men last. With counts 10, 4, 6 and n = 8,
// the last company drops to 0, leaving 2 to take, and the middle one drops to 2. If n exceeds the
// men available, the accepted companies end at 0 and the remainder is not reported. Zero or
// negative n takes nothing.
template <class Filter> void cKnightData::TakeMenFromEnd(int32_t n, Filter accept)
{
    for (size_t i = m_Companies.size(); i-- > 0 && n > 0;)
    {
        cKnightCompany& c = *m_Companies[i];
        if (!accept(c))
            continue;
        if (c.m_iCurrentMen >= n)
        {
            c.m_iCurrentMen -= n;
            return;
        }
        n -= c.m_iCurrentMen;
        c.m_iCurrentMen = 0;
    }
}

void cKnightData::RemoveMenFromEnd(int32_t n)
{
    TakeMenFromEnd(n, [](const cKnightCompany&) { return true; });
}

void cKnightData::RemoveTroopMen(int32_t n)
{
    TakeMenFromEnd(n, [](const cKnightCompany& c) { return c.IsTroop(); });
    // The leader is raised back to his base men, so fewer than n may be lost in total. With a
    // leader of 5 men and base 1, a second troop company of 3 and n = 10, both drop to 0 and the
    // leader then returns to 1.
    if (!m_Companies.empty())
    {
        cKnightCompany& leader = *m_Companies[0];
        leader.m_iCurrentMen = std::max(leader.m_iCurrentMen, leader.m_iBaseMen);
    }
}

void cKnightData::RefillCompanyToBase(int32_t i)
{
    if (cKnightCompany* c = GetCompany(i))
        c->m_iCurrentMen = c->m_iBaseMen;
}

void cKnightData::RefillCompanyToFull(int32_t i)
{
    if (cKnightCompany* c = GetCompany(i))
        c->m_iCurrentMen = c->m_iFullMen;
}

void cKnightData::ClearAllMen()
{
    for (const auto& c : m_Companies)
        c->m_iCurrentMen = 0;
}

// Leaves one man in the first troop company and empties the other troop and siege companies.
// Companies without a unit type keep their count, unless no troop company exists and company 0 is
// given the single man.
void cKnightData::ReduceToLeader()
{
    cKnightCompany* firstTroop = nullptr;
    for (const auto& c : m_Companies)
    {
        if (c->IsSiege())
            c->m_iCurrentMen = 0;
        else if (c->IsTroop())
        {
            c->m_iCurrentMen = firstTroop ? 0 : 1;
            if (!firstTroop)
                firstTroop = c.get();
        }
    }
    if (!firstTroop && !m_Companies.empty())
        m_Companies[0]->m_iCurrentMen = 1;
}

template <class Pick> void cKnightData::RemoveCompaniesWhere(Pick pick)
{
    std::erase_if(m_Companies, [&](const auto& c) { return pick(*c); });
    // The man goes to whichever company now stands first, since the erase can shift another one
    // into index 0. If no company survives, the strength stays 0.
    if (!m_Companies.empty() && GetCurrentStrength() == 0)
        m_Companies[0]->m_iCurrentMen = 1;
}

// With a vassal ID, drops the companies that vassal supplied. With -1 it sweeps the list instead,
// dropping companies whose source is no longer assigned to the knight's house. Companies without a
// source survive the sweep.
void cKnightData::RemoveCompaniesBySource(int32_t vassalID)
{
    if (vassalID != -1)
    {
        RemoveCompaniesWhere([&](const cKnightCompany& c) { return c.m_iSourceVassalID == vassalID; });
        return;
    }
    const cPlayer* house = GetOwnerPlayer();
    RemoveCompaniesWhere([&](const cKnightCompany& c) {
        if (c.m_iSourceVassalID == -1)
            return false;
        const cVassal* source = g_pVassalSystem ? g_pVassalSystem->FindVassal(c.m_iSourceVassalID) : nullptr;
        // Without an owner, or when the source vassal cannot be found, the company goes as well,
        // as nobody can still vouch for it.
        return !house || !source || !house->HasAssignedVassal(source);
    });
}

void cKnightData::RemoveForeignAbilityCompanies()
{
    RemoveCompaniesWhere([&](const cKnightCompany& c) {
        return c.m_iSourceVassalID != -1 && c.m_iSourceVassalID != m_iVassalID;
    });
}

// ---------------------------------------------------------------------------
// company building

void cKnightData::BuildCompaniesFromVassal()
{
    const cVassal* vassal = GetVassal();
    if (!vassal)
        return;
    const bool garrison = IsGarrisonKnight();
    const auto inScope = [](const cVassalAbility& a) { return a.m_iScope == 1 || a.m_iScope == 3 || a.m_iScope == 6; };
    // Troop companies first, then the siege trains.
    for (const bool siege : {false, true})
    {
        for (size_t index = 0; index < vassal->m_Abilities.size(); ++index)
        {
            const cVassalAbility& a = vassal->m_Abilities[index];
            const int32_t type = GetAbilityType(a.m_iID);
            if (type != (siege ? ABILITY_SIEGE_TRAIN : ABILITY_ADDITIONAL_COMPANY) || a.m_iUnitType == -1 || !inScope(a))
                continue;
            const bool garrisonAbility = siege ? a.IsGarrisonSiegeUnit() : a.IsGarrisonCompany();
            // Garrison abilities go to garrison knights and the rest to field knights. A siege
            // train of level 0 or less would make a company without engines, so it is skipped.
            if (garrisonAbility != garrison || (siege && a.m_iLevel <= 0))
                continue;
            const cUnitType* unit = UnitTypeByID(a.m_iUnitType);
            // A company already built from the same vassal and ability is left alone, so calling
            // this again does not duplicate it or refill its men.
            if (!unit || FindCompany(m_iVassalID, int32_t(index), siege))
                continue;
            cKnightCompany* c = AddCompany();
            c->m_pUnitType = unit;
            c->m_iUnitTypeID = unit->m_iID;
            c->m_iSourceVassalID = m_iVassalID;
            c->m_uSourceAbility = uint8_t(index);
            if (siege)
                c->m_iBaseMen = c->m_iFullMen = c->m_iCurrentMen = a.m_iLevel;
            else
            {
                // For troops the level is the starting count and m_iSecond the full strength:
                // level 20 and second 50 give 20 men out of 50. The base count of the new company
                // stays 0.
                c->m_iCurrentMen = a.m_iLevel;
                c->m_iFullMen = a.m_iSecond;
            }
        }
    }
}

void cKnightData::AddAbilityCompanies(const cVassal* vassal, int32_t parcelID)
{
    // A null vassal adds nothing here, whereas a null exception in the other overload means that
    // no vassal is left out.
    if (vassal)
        AddAbilityCompanies(vassal->GetPlayer(), vassal, parcelID);
}

void cKnightData::AddAbilityCompanies(const cPlayer* house, const cVassal* except, int32_t parcelID)
{
    if (!house)
        return;
    const bool garrison = IsGarrisonKnight();
    const int32_t maxCompanies = g_ArmyTuning.m_iMaxCompaniesPerArmy;
    for (const cPlayer::sExtraUnitAbility& e : house->CollectExtraUnitAbilities(except, parcelID))
    {
        const cVassalAbility& a = *e.pAbility;
        const cUnitType* unit = UnitTypeByID(a.m_iUnitType);
        if (!unit)
            continue;
        const bool siege = GetAbilityType(a.m_iID) == ABILITY_SIEGE_TRAIN;
        const bool garrisonAbility = siege ? a.IsGarrisonSiegeUnit() : a.IsGarrisonCompany();
        if (garrisonAbility != garrison)
            continue;
        // The limits bind only a field knight who is already in an army. The troop count is asked
        // again for each ability, so it is not a figure fixed before the loop.
        if (!garrison && m_pArmy)
        {
            const int32_t troops = m_pArmy->GetTroopCompanyCount();
            // A train counts with its whole level: 3 engines fit beside 19 troop companies, since
            // 3 + 19 is 22, but not beside 20.
            if (troops >= maxCompanies || (siege && a.m_iLevel + troops > 22))
                continue;
        }
        // A company from the same ability is reused and its counts are overwritten, so a repeated
        // call puts its men back to the ability's values. This differs from
        // BuildCompaniesFromVassal, which skips such a company.
        cKnightCompany* c = FindCompany(e.pVassal->m_iVassalID, e.iIndex, siege);
        if (!c)
            c = GetFreeCompany();
        c->m_pUnitType = unit;
        c->m_iUnitTypeID = unit->m_iID;
        c->m_iSourceVassalID = e.pVassal->m_iVassalID;
        c->m_uSourceAbility = uint8_t(e.iIndex);
        if (siege)
            c->m_iBaseMen = c->m_iFullMen = c->m_iCurrentMen = a.m_iLevel;
        else
        {
            c->m_iCurrentMen = a.m_iLevel;
            c->m_iFullMen = a.m_iSecond;
        }
    }
}

// ---------------------------------------------------------------------------
// release and death

void cKnightData::ReleaseFromArmy()
{
    // The fief has to be reached through the parcel link, so this comes before the link is
    // cleared. A garrison knight does not detach himself from the fief here.
    if (m_pParcel && !IsGarrisonKnight())
        if (cServerResourceFief* fief = m_pParcel->GetFief())
            fief->SetKnight(nullptr);  // the fief holding loses its knight
    // Logged before the fields are cleared, since the line reports the player, army and flags he
    // had until now.
    if (KnightsLogOn())
    {
        const int32_t garrison = IsGarrisonKnight() ? 1 : 0;
        const int32_t used = int32_t(m_uFlags & FLAG_IN_USE);
        if (m_pArmy)
            KnightsLog(u" \t\tcKnightData::ReleaseFromArmy (Player=%d) - iKnightID=%d iArmyID = %d IsGarrison=%d "
                       u"IsUsed=%d\n",
                       int32_t(m_iPlayer), GetID(), m_pArmy->GetID(), garrison, used);
        else
            KnightsLog(u" \t\tcKnightData::ReleaseFromArmy (Player=%d) - iKnightID=%d IsGarrison=%d IsUsed=%d\n",
                       int32_t(m_iPlayer), GetID(), garrison, used);
    }
    m_pParcel = nullptr;
    m_pArmy = nullptr;
    m_uFlags &= ~uint32_t(FLAG_CALLED_TO_ARMS | FLAG_IN_USE);
    if (IsGarrisonKnight())
        m_uFlags |= FLAG_IN_USE;  // still reserved for his parcel
    m_iIdleTicks = 0;
    SetPlayer(-1);
}

// Unlike ReleaseFromArmy, this empties the companies and leaves the fief's own link to the knight
// alone. A garrison knight gives up his in-use flag here, while the flags of other knights are not
// touched.
void cKnightData::ReleaseAndClearMen()
{
    m_pParcel = nullptr;
    m_pArmy = nullptr;
    ClearAllMen();
    if (IsGarrisonKnight())
        m_uFlags &= ~uint32_t(FLAG_CALLED_TO_ARMS | FLAG_IN_USE);
    m_iIdleTicks = 0;
    SetPlayer(-1);
}

void cKnightData::Killed()
{
    // The message must go out before the release, which clears both the parcel that supplies
    // region and position and the player who receives it.
    if (m_pParcel && m_pParcel->m_iKind == cServerResourceParcel::KIND_CASTLE)
    {
        cUIMessageEvent event(kCastleLostKnightEvent);
        event.AddRecipient(m_iPlayer);
        event.AddKeywordValue(kRegionKeyword, m_pParcel->m_iRegionId);
        if (const cMapTile* tile = m_pParcel->GetSeedTile())
            event.SetPosition(tile->x, tile->y);
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageEvent(event);
    }
    KnightsLog(u" cKnightData::Killed calls ReleaseFromArmy\n");
    ReleaseFromArmy();
    // The release does not touch this bit, and a dead garrison knight still carries the in-use
    // flag it set again.
    m_uFlags |= FLAG_DEAD;
}

// ---------------------------------------------------------------------------
// saving

void cKnightData::Save(cByteWriter& out) const
{
    cServerResourceObjectData::Save(out);
    out.WriteU32(m_uFlags);
    out.WriteS32(m_iVassalID);
    out.WriteS8(m_iPlayer);
    out.WriteS32(m_iIdleTicks);
    out.WriteS32(m_iReserved);
    out.WriteF32(m_fMorale);
    out.WriteF32(m_fMaxMorale);
    // Only the low byte is written, so the morale level has to stay within 0..255 to survive a
    // save.
    out.WriteU8(uint8_t(m_iMoraleLevel));
    out.WriteS32(m_pParcel ? m_pParcel->GetId() : -1);
    out.WriteS32(m_pArmy ? m_pArmy->GetID() : -1);
    out.WriteS32(GetCompanyCount());
    for (const auto& c : m_Companies)
    {
        // A company may hold only the type pointer, but the record stores only the ID, so the ID
        // is filled in here. The method can do this although it is const, because the companies
        // are reached through pointers.
        if (c->m_iUnitTypeID == -1 && c->m_pUnitType)
            c->m_iUnitTypeID = c->m_pUnitType->m_iID;
        out.WriteS32(c->m_iCurrentMen);
        out.WriteS32(c->m_iBaseMen);
        out.WriteS32(c->m_iFullMen);
        out.WriteS32(c->m_iUnitTypeID);
        out.WriteS32(c->m_LinkedCompanies.empty() ? -1 : c->m_iFirstLinkID);
    }
}

bool cKnightData::Load(cByteReader& in, int32_t version)
{
    // Done before anything is read, so a failed load does not leave the old companies behind.
    // Fields read before the failure do keep their new values.
    DeleteCompanies();
    if (!cServerResourceObjectData::Load(in, version))
        return false;
    uint8_t level = 0;
    in.ReadU32(m_uFlags);
    in.ReadS32(m_iVassalID);
    in.ReadS8(m_iPlayer);
    in.ReadS32(m_iIdleTicks);
    in.ReadS32(m_iReserved);
    in.ReadF32(m_fMorale);
    in.ReadF32(m_fMaxMorale);
    in.ReadU8(level);
    in.ReadS32(m_iSavedParcelID);
    in.ReadS32(m_iSavedArmyID);
    m_iMoraleLevel = level;
    // Shared by both record layouts. The stored link ID goes into m_iLinkedCompanyID, while
    // m_iFirstLinkID keeps its default of -1 until a battle company is linked.
    const auto readCompany = [&] {
        cKnightCompany& c = *AddCompany();
        in.ReadS32(c.m_iCurrentMen);
        in.ReadS32(c.m_iBaseMen);
        in.ReadS32(c.m_iFullMen);
        in.ReadS32(c.m_iUnitTypeID);
        in.ReadS32(c.m_iLinkedCompanyID);
    };
    if (version > kLastSlotVersion)
    {
        int32_t count = 0;
        // The count is checked before any company is allocated. Besides the fixed limit, the
        // records must fit in the remaining bytes: 3 companies need at least 60. The cast to
        // size_t comes after the negative test, which would otherwise turn into a huge number.
        if (!in.ReadS32(count) || count < 0 || count > kMaxLoadedCompanies ||
            size_t(count) * kCompanyRecordBytes > in.Remaining())
            return false;
        for (int32_t i = 0; i < count; ++i)
            readCompany();
    }
    else
    {
        for (int32_t i = 0; i < kOldCompanySlots; ++i)
        {
            uint8_t present = 0;
            // An empty slot occupies just its presence byte and adds no company, so a later filled
            // slot moves forward in the list.
            if (in.ReadU8(present) && present)
                readCompany();
        }
    }
    // The single reads above go unchecked, so this is where a short or broken record is reported.
    return !in.Failed();
}

// Call this once the parcels and armies can be found by ID. An ID that was saved but cannot be
// resolved leaves a null pointer without reporting an error.
void cKnightData::RelinkAfterLoad()
{
    ClearParcelLink(nullptr);
    // Assigned directly rather than through ClearParcelLink. On a fresh record the idle count read
    // by Load therefore survives the relinking.
    if (m_iSavedParcelID != -1)
        m_pParcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(m_iSavedParcelID) : nullptr;
    m_pArmy = m_iSavedArmyID != -1 ? FindServerArmyData(m_iSavedArmyID) : nullptr;
    for (const auto& c : m_Companies)
    {
        // The pointers are rebuilt from the IDs because troop and siege checks look at the pointer
        // alone; an unknown ID leaves the company in neither group.
        c->m_pUnitType = UnitTypeByID(c->m_iUnitTypeID);
        c->m_LinkedCompanies.clear();
    }
}
