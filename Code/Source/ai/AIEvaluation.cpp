/*
 * Turns the men, knights, armies and holdings of houses into numbers that can be compared, and
 * picks one option from a list of scores. Strength is built bottom up, from unit type through
 * company and knight to army, parcel or house. The holdings and war counts are worked out afresh
 * at each call from the player list and the political relations, and build on one another. The
 * army iterator walks the server's list in place and keeps its position between calls.
 */
#include "ai/AIEvaluation.h"

#include <cmath>

#include "battle/cUnitTypeDatabase.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cVassal.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cParcelGarrisonList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
// 100 men with a normal strength of 5 give a raw 500, which this brings down to 0.5.
constexpr float kScale = 0.001f;

cStrengthVector TypeVector(const cUnitType* type)
{
    return type ? cStrengthVector{type->m_Stats.m_fNormalStrength, type->m_Stats.m_fSiegeStrength} : cStrengthVector{};
}

bool IsActiveHouse(const cPlayer* p) { return p && p->IsInGame(); }
}  // namespace

float GetUnitTypeStrength(const cUnitType* type)
{
    const cStrengthVector v = TypeVector(type);
    return (v.m_fNormal + v.m_fSiege) * kScale;
}

cStrengthVector GetKnightStrengthVectorRaw(const cKnight* knight)
{
    cStrengthVector sum;
    if (!knight)
        return sum;
    const cKnightData& data = knight->GetData();
    for (int32_t i = 0; i < data.GetCompanyCount(); ++i)
        sum += TypeVector(knight->GetCompanyUnitType(i)).Scaled(float(data.GetCompanyMen(i)));
    return sum;
}

cStrengthVector MakeKnightStrengthVector(const cKnight* knight)
{
    return GetKnightStrengthVectorRaw(knight).Scaled(kScale);
}

cStrengthVector GetArmyStrengthVectorRaw(const cServerResourceArmy* army)
{
    cStrengthVector sum;
    if (!army)
        return sum;
    const cServerResourceArmyData& data = army->GetArmyData();
    for (int32_t i = 0; i < data.GetKnightCount(); ++i)
        sum += GetKnightStrengthVectorRaw(data.GetKnight(i));
    return sum;
}

cStrengthVector GetArmyStrengthVector(const cServerResourceArmy* army)
{
    return GetArmyStrengthVectorRaw(army).Scaled(kScale);
}

cStrengthVector GetParcelStrengthVector(const cServerResourceParcel* parcel)
{
    cStrengthVector sum;
    if (!parcel)
        return sum;
    if (!parcel->CanHoldArmy(0))
        return sum;
    auto& list = const_cast<cServerResourceParcel*>(parcel)->GetGarrisonList();
    for (auto* n = list.GetArmies().Head(); n; n = n->next)
        sum += GetArmyStrengthVectorRaw(n->item);
    return sum.Scaled(kScale);
}

// Walks both vassal pools and looks up each knight by ID, where -1 means none; an ID that finds no
// knight adds (0, 0). The knights' vectors are already scaled, so the sum must not be scaled
// again.
cStrengthVector GetHouseStrengthVector(const cPlayer* house)
{
    cStrengthVector sum;
    if (!house)
        return sum;
    for (const auto* pool : {&house->m_AssignedVassals, &house->m_UnassignedVassals})
        for (const cVassal* v : *pool)
            if (v && v->m_iKnightID != -1)
                sum += MakeKnightStrengthVector(GetKnightList().FindKnight(v->m_iKnightID));
    return sum;
}

// False as soon as one company on foot is neither tower nor ram. Companies that are mounted or
// have no type are passed over, so a knight with no others, or with no companies, gives true.
bool IsSiegeOnlyKnight(const cKnight* knight)
{
    if (!knight)
        return true;
    for (int32_t i = 0; i < knight->GetData().GetCompanyCount(); ++i)
    {
        const cUnitType* t = knight->GetCompanyUnitType(i);
        if (!t || t->m_Stats.m_bMounted)
            continue;
        if (t->m_Stats.m_iBasicType != BASIC_TOWER && t->m_Stats.m_iBasicType != BASIC_RAM)
            return false;
    }
    return true;
}

// Stricter than IsSiegeOnlyKnight on two points: a company without a type gives false, and mounted
// ones are not passed over. It is looser on the type, since every basic type from BASIC_TOWER
// upward passes.
bool HasOnlySiegeCompanies(const cKnight* knight)
{
    if (!knight)
        return true;
    for (int32_t i = 0; i < knight->GetData().GetCompanyCount(); ++i)
    {
        const cUnitType* t = knight->GetCompanyUnitType(i);
        if (!t || t->m_Stats.m_iBasicType < BASIC_TOWER)
            return false;
    }
    return true;
}

int32_t GetHouseHoldings(const cPlayer* house)
{
    return GetHouseHoldings(house, gGame.GetRegionList());
}

int32_t GetHouseHoldings(const cPlayer* house, const cRegionList* regions)
{
    if (!house)
        return 0;
    // Three regions of 5 parcels each give 3 + 15 = 18; without a region list only the 3 remain.
    int32_t n = int32_t(house->GetOwnedRegions().size());
    if (regions)
        for (int32_t id : house->GetOwnedRegions())
            if (const cRegion* r = regions->GetRegion(id))
                n += r->GetParcelCount();
    return n;
}

int32_t CountWarOpponents(int32_t playerID)
{
    int32_t n = 0;
    const cPoliticalRelationships& rel = GetPoliticalRelationships();
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
    {
        const cPlayer* p = gGame.GetPlayer(i);
        if (IsActiveHouse(p) && p->GetPlayerId() != playerID && rel.GetRelation(playerID, p->GetPlayerId()) < 3)
            ++n;
    }
    return n;
}

// The added 1 keeps the divisor above zero for a house at peace: 18 holdings give 18 there, and 6
// with two war opponents.
float GetHoldingsPerWar(int32_t playerID)
{
    return float(GetHouseHoldings(gGame.GetPlayer(playerID))) / float(CountWarOpponents(playerID) + 1);
}

float SumEnemyHoldingsShare(int32_t playerID)
{
    float sum = 0.0f;
    const cPoliticalRelationships& rel = GetPoliticalRelationships();
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
    {
        const cPlayer* p = gGame.GetPlayer(i);
        if (!IsActiveHouse(p) || p->GetPlayerId() == playerID || rel.GetRelation(playerID, p->GetPlayerId()) > 2)
            continue;
        // The opponents are counted from the enemy's side, and a count of 0 must not become a
        // divisor. An enemy with 18 holdings and 3 opponents adds 6.
        const int32_t opponents = CountWarOpponents(p->GetPlayerId());
        if (opponents > 0)
            sum += float(GetHouseHoldings(p)) / float(opponents);
    }
    return sum;
}

int32_t CountNonAlliedNeighbourParcels(int32_t parcelID)
{
    auto* map = dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap());
    if (!map || !g_pServerParcelTable || parcelID < 0 || parcelID >= cServerParcelTable::kSlots)
        return 0;
    const cServerResourceParcel* parcel = g_pServerParcelTable->GetParcel(parcelID);
    if (!parcel)
        return 0;
    const int32_t owner = parcel->GetOwnerPlayerID();
    int32_t n = 0;
    for (int32_t id : map->GetBorderSystem().GetParcelNeighbours(parcelID))
    {
        const cServerResourceParcel* other =
            id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id) : nullptr;
        if (other && GetPoliticalRelationships().GetRelation(owner, other->GetOwnerPlayerID()) < 4)
            ++n;
    }
    return n;
}

int32_t ChooseWeighted(float* scores, int32_t n, float temperature, float r)
{
    if (temperature <= 0.0f)
    {
        if (n <= 1)
            return 0;
        int32_t best = 0;
        for (int32_t i = 1; i < n; ++i)
            if (scores[i] > scores[best])
                best = i;
        return best;
    }
    float total = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        // A score of minus infinity gets weight 0. The scores are overwritten even when n is 1.
        scores[i] = std::isinf(scores[i]) && scores[i] < 0.0f ? 0.0f : std::exp(scores[i] / temperature);
        total += scores[i];
    }
    if (n < 2)
        return 0;
    // Weights 1 and 3 with r = 0.5 give x = 2: index 0 takes off 1, then 1 < 3 picks index 1. The
    // strict test passes over a weight of 0, and the bound n - 1 keeps rounding from running off
    // the end. If all weights are 0, the last index comes out.
    float x = total * r;
    int32_t i = 0;
    while (!(x < scores[i]) && i < n - 1)
        x -= scores[i++];
    return i;
}

void cHostileArmyIterator::Init(const cPlayer* house)
{
    m_iPlayerID = house ? house->GetPlayerId() : -1;
    Reset();
}

void cHostileArmyIterator::Reset()
{
    m_pCurrent = g_pServerArmyList ? g_pServerArmyList->GetArmies().Head() : nullptr;
}

// Leaves the position on the army it returns, so without Advance the next call gives the same army
// again. The position is a raw pointer to a list node, which has to stay in the list until Advance
// has left it.
bool cHostileArmyIterator::Next(cServerResourceArmy*& army)
{
    using Node = cPtrListNode<cServerResourceArmy*>;
    for (auto* n = static_cast<const Node*>(m_pCurrent); n; n = n->next)
    {
        m_pCurrent = n;
        if (n->item && GetPoliticalRelationships().GetRelation(m_iPlayerID, n->item->GetOwnerPlayerID()) < 4)
        {
            army = n->item;
            return true;
        }
    }
    // With a null position Advance does nothing and Next stays false until Reset.
    m_pCurrent = nullptr;
    return false;
}

void cHostileArmyIterator::Advance()
{
    if (m_pCurrent)
        m_pCurrent = static_cast<const cPtrListNode<cServerResourceArmy*>*>(m_pCurrent)->next;
}
