// What a house holds: the walks over its regions' parcels, estate parcels and
// army-leading knights, and the holdings summary the vassal requirements read.
#include <algorithm>

#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cRegionIterator.h"
#include "houses/cVassal.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

// ---- cRegionIterator

void cRegionIterator::Begin()
{
    // The walk runs backwards, from the last region to the first. An empty list gives index -1,
    // which SettleOnRegion turns into the end state.
    m_iRegion = int32_t(m_pRegions->size()) - 1;
    SettleOnRegion();
}

// Moves down from m_iRegion to the next region that resolves and has parcels, and stands on its
// last parcel. Regions without parcels are passed over here, so Step need not deal with them. When
// none is left, the null region marks the end for Next.
void cRegionIterator::SettleOnRegion()
{
    for (; m_iRegion >= 0; --m_iRegion)
    {
        m_pRegion = gGame.GetRegion((*m_pRegions)[size_t(m_iRegion)]);
        if (m_pRegion && m_pRegion->GetParcelCount() > 0)
        {
            m_iParcel = m_pRegion->GetParcelCount() - 1;
            return;
        }
    }
    m_pRegion = nullptr;
    m_iParcel = -1;
}

cServerResourceParcel* cRegionIterator::GetParcel() const
{
    // The index is checked against the present parcel count, so a region that lost parcels during
    // the walk gives null instead of an out-of-range read.
    if (!m_pRegion || m_iParcel < 0 || m_iParcel >= m_pRegion->GetParcelCount() || !g_pServerParcelTable)
        return nullptr;
    return g_pServerParcelTable->GetParcel(m_pRegion->m_Parcels[size_t(m_iParcel)]);
}

void cRegionIterator::Step()
{
    if (--m_iParcel >= 0)
        return;
    --m_iRegion;
    SettleOnRegion();
}

bool cRegionIterator::Next(cServerResourceParcel*& parcel)
{
    if (m_iRegion < 0 || !m_pRegion)
        return false;
    // The parcel is fetched before stepping on, since Step may already move to another region. It
    // can be null while the answer is true, so callers test it.
    parcel = GetParcel();
    Step();
    return true;
}

// ---- cRegionEstateIterator

bool cRegionEstateIterator::Next(cServerResourceParcel*& estate) const
{
    if (m_iIndex < 0 || m_iIndex >= int32_t(m_pRegions->size()))
        return false;
    const cRegion* region = gGame.GetRegion((*m_pRegions)[size_t(m_iIndex)]);
    // A region that is not found or has no estate gives null with a true result; false is kept for
    // an index outside the list.
    estate = region ? region->m_pEstateParcel : nullptr;
    return true;
}

// ---- cPlayerVassalKnightIterator

void cPlayerVassalKnightIterator::Init(const cPlayer* house)
{
    m_pHouse = house;
    m_iVassal = 0;
    m_iMercenary = 0;
}

namespace
{
cKnight* ArmyLeadingKnight(const cVassal* vassal)
{
    // Passes only knights who have an army at the moment; a vassal without a knight (ID -1), or
    // whose knight is not found, gives null.
    cKnight* knight = vassal && vassal->m_iKnightID != -1 ? GetKnightList().FindKnight(vassal->m_iKnightID) : nullptr;
    return knight && knight->GetData().GetArmy() ? knight : nullptr;
}
}  // namespace

// Goes through the house's assigned vassals first, then the hired mercenaries. Both cursors move
// on before a knight is returned, so the next call resumes behind him. Init has to run first to
// set the house and the cursors.
bool cPlayerVassalKnightIterator::Next(cKnight*& knight)
{
    if (!m_pHouse)
        return false;
    while (m_iVassal < m_pHouse->m_AssignedVassals.size())
        if ((knight = ArmyLeadingKnight(m_pHouse->m_AssignedVassals[m_iVassal++])))
            return true;
    if (!g_pMercenarySystem)
        return false;
    const std::vector<cMercenary*>& hired = g_pMercenarySystem->GetHiredList();
    while (m_iMercenary < hired.size())
    {
        const cMercenary* m = hired[m_iMercenary++];
        // The hired list is not limited to one house, so the vassal's player ID picks out this
        // house's mercenaries.
        if (m && m->m_pVassal && m->m_pVassal->m_iPlayerID == m_pHouse->GetPlayerId() &&
            (knight = ArmyLeadingKnight(m->m_pVassal)))
            return true;
    }
    return false;
}

// ---- the holdings summary

void cPlayer::ClearHoldingsSummary() { m_Holdings = cHouseHoldings(); }

void cPlayer::CountUnoccupiedRegions()
{
    m_Holdings.m_iRegions = 0;
    // Regions with an occupier are left out of this count, though their parcels are still counted
    // by the walk in UpdateHoldingsSummary.
    for (const int32_t id : m_OwnedRegions)
        if (const cRegion* region = gGame.GetRegion(id); region && region->m_iOccupier == -1)
            ++m_Holdings.m_iRegions;
}

// Rebuilds the whole summary from parcels, vassals and armies. Clearing comes first because
// everything after it adds to counters or raises maxima; without it a second call would double the
// counts.
void cPlayer::UpdateHoldingsSummary()
{
    ClearHoldingsSummary();
    CountUnoccupiedRegions();
    cHouseHoldings& h = m_Holdings;
    cRegionIterator walk(m_OwnedRegions);
    walk.Begin();
    for (cServerResourceParcel* parcel = nullptr; walk.Next(parcel);)
    {
        if (!parcel)
            continue;
        int32_t* counter = nullptr;
        switch (const int32_t kind = parcel->GetKind())
        {
        case cServerResourceParcel::KIND_CASTLE: counter = &h.m_iCastles; break;
        case cServerResourceParcel::KIND_FIEF: counter = &h.m_iFiefs; break;
        case cServerResourceParcel::KIND_CHURCH:
        case cServerResourceParcel::KIND_CATHEDRAL: counter = &h.m_iChurches; break;
        case cServerResourceParcel::KIND_TOWN:
        case cServerResourceParcel::KIND_CITY: counter = &h.m_iTowns; break;
        case cServerResourceParcel::KIND_FARM:
        case cServerResourceParcel::KIND_MANOR: counter = &h.m_iFarms; break;
        default: (void)kind; break;
        }
        // Kinds without a counter are skipped before the level is looked at, so they leave no
        // entry in m_BuildingLevels.
        if (!counter)
            continue;
        ++*counter;
        // Levels are kept by exact kind although counters are shared: a church of level 2 and a
        // cathedral of level 3 give m_iChurches 2, but two separate highest levels.
        int32_t& highest = h.m_BuildingLevels[parcel->GetKind()];
        highest = std::max(highest, parcel->GetParcelData().m_iLevel);
    }
    // The order serves as an array index, so values outside 0..kOrders-1 are left out.
    for (const cVassal* vassal : m_AssignedVassals)
        if (vassal && vassal->m_iOrder >= 0 && vassal->m_iOrder < cHouseHoldings::kOrders)
            ++h.m_Members[vassal->m_iOrder];
    if (!g_pServerArmyList)
        return;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmyData& army = node->item->GetArmyData();
        if (army.m_iOwnerPlayerId != m_iPlayerId)
            continue;
        // Counts companies by unit type, one per company whatever its strength; a negative type ID
        // is skipped because it would index before the start of m_Units.
        for (int32_t k = 0; k < army.GetKnightCount(); ++k)
            if (const cKnight* knight = army.GetKnight(k))
                for (int32_t c = 0; c < knight->GetData().GetCompanyCount(); ++c)
                    if (const cKnightCompany* company = knight->GetData().GetCompany(c); company && company->m_iUnitTypeID >= 0)
                        ++h.m_Units[company->m_iUnitTypeID];
    }
}

// Counts by running the iterator to its end, so hired mercenaries leading an army are included.
int32_t cPlayer::CountArmyKnights() const
{
    cPlayerVassalKnightIterator walk;
    walk.Init(this);
    int32_t n = 0;
    for (cKnight* knight = nullptr; walk.Next(knight);)
        ++n;
    return n;
}
