// The food of a house: what its farms and manor houses make, what its field
// armies need, which armies a supply parcel reaches, and the manor stores that
// take the surplus and cover a shortfall once per feeding period.
#include <algorithm>
#include <vector>

#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cPoliticsTuning.h"
#include "houses/cRegionIterator.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cKingdomMap.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

namespace
{

// Gives the distance between two parcels, or -1 when there is none to use: no map is loaded, or
// the border system answers 255. Callers have to test for -1 before comparing with a range, since
// -1 would pass a plain "d <= range".
int32_t MapParcelDistance(int32_t a, int32_t b)
{
    // A distance function set here replaces the map altogether, and its result is passed on
    // unchanged, so it has to use -1 for "no distance" as well.
    if (cPlayer::s_pParcelDistance)
        return cPlayer::s_pParcelDistance(a, b);
    auto* map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    if (!map)
        return -1;
    const uint8_t d = map->GetBorderSystem().GetDistance(a, b);
    return d == 255 ? -1 : int32_t(d);
}

// One army to be fed in step 4. The pointer refers to data held by the server army list and is
// used within a single DistributeFood call.
struct sSupplied
{
    cServerResourceArmyData* army;
    // Set for armies that need no food because they hold only special vassals; they take the stage
    // of 100 percent whatever the stores hold.
    bool onlySpecial;
};

}  // namespace

// Gathers the totals over holdings and armies first, because the percentage shared by the supplied
// armies is known only once every army has been counted. Stores change only on the call that ends
// a feeding period, while the supply stages are set on every call. The period counter and
// m_iOwnSupply both count calls, so an extra call for a house shortens both.
void cPlayer::DistributeFood()
{
    // 1. Holdings: production, supply parcels and stores.
    std::vector<cServerResourceParcel*> supply, manors;
    float produced = 0.0f;
    int32_t stored = 0;
    cRegionIterator walk(m_OwnedRegions);
    walk.Begin();
    for (cServerResourceParcel* p = nullptr; walk.Next(p);)
    {
        // The iterator can answer true with a null parcel, which means "skip this one", not the
        // end of the walk.
        if (!p)
            continue;
        switch (p->GetKind())
        {
        case cServerResourceParcel::KIND_FARM:
            // A farm adds to production but is not a supply source, unlike a manor, which is both.
            if (!p->IsNotProducing())
                produced += p->GetFoodProduced();
            break;
        case cServerResourceParcel::KIND_CASTLE:
        case cServerResourceParcel::KIND_CATHEDRAL:
        case cServerResourceParcel::KIND_CITY: supply.push_back(p); break;
        case cServerResourceParcel::KIND_MANOR:
            supply.push_back(p);
            manors.push_back(p);
            // Each store is cut to whole units before adding: stores of 2.9 and 3.9 count as 5,
            // not 6.
            stored += int32_t(p->GetParcelData().m_fFoodStored);
            if (!p->IsNotProducing())
                produced += p->GetFoodProduced();
            break;
        default: break;
        }
    }
    m_fFoodProduced = produced;
    // Production is cut after the sum, so fractions from several parcels can add up: 1.5 and 1.5
    // give 3.
    const int32_t producedWhole = int32_t(produced);

    // 2. Armies.
    int32_t needed = 0, suppliedDemand = 0;
    std::vector<sSupplied> inSupply;
    std::vector<cServerResourceArmyData*> outOfSupply;
    if (g_pServerArmyList)
        for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
        {
            cServerResourceArmyData& army = node->item->GetArmyData();
            if (army.m_iOwnerPlayerId != m_iPlayerId)
                continue;
            if (army.m_iOwnSupply > 0)
                --army.m_iOwnSupply;
            const bool canBeSupplied = (army.m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP) == 0;
            if (army.NeedsFood())
            {
                const int32_t demand = army.CountNonSpecialKnights() + GetConsumptionBonus(&army);
                if (demand < 1)
                {
                    // The bonus can bring the demand below 1. Such an army joins neither list,
                    // which also keeps suppliedDemand above zero whenever an ordinary army is in
                    // supply.
                    army.ResetSupply();
                    continue;
                }
                // Counts armies in and out of supply alike, whereas suppliedDemand covers those in
                // reach. The surplus is measured against the former, the percentage and the draw
                // on the stores against the latter.
                needed += demand;
                const int32_t here = army.GetParcelID();
                const int32_t range = g_KnightTuning.m_iFoodSupplyRange;
                cServerResourceParcel* from = nullptr;
                // An army on a ship skips the search, so it ends up out of supply even next to a
                // castle.
                if (canBeSupplied)
                    for (cServerResourceParcel* s : supply)
                        if (here > 0 && s->GetId() > 0)
                            if (const int32_t d = MapParcelDistance(here, s->GetId()); d != -1 && d <= range)
                            {
                                // The first parcel in range wins, not the nearest; the order is
                                // that of the region walk.
                                from = s;
                                break;
                            }
                if (from)
                {
                    inSupply.push_back({&army, false});
                    suppliedDemand += demand;
                    army.m_iSupplyParcelId = from->GetId();
                }
                else
                {
                    outOfSupply.push_back(&army);
                    army.m_iSupplyParcelId = -1;
                }
            }
            else if (army.HasOnlySpecialVassals() && canBeSupplied)
                inSupply.push_back({&army, true});
            else
                army.ResetSupply();
        }

    // 3. The accounts and the feeding period.
    m_iFoodNeeded = needed;
    m_iFoodProducedWhole = producedWhole;
    m_iFoodStored = stored;
    bool periodOver = false;
    // The counter rises before the test, so the period ends on the call that reaches the limit,
    // and counting restarts from 0.
    if (++m_iFoodPeriod >= gGame.m_Clock.ToTicks(g_PoliticsTuning.fFeedingTime))
    {
        periodOver = true;
        m_iFoodPeriod = 0;
        // Hands out the surplus one unit per manor and round, so it spreads evenly: 5 units over
        // three manors with room give 2, 2 and 1.
        for (int32_t surplus = producedWhole - needed; surplus > 0;)
        {
            bool gave = false;
            for (cServerResourceParcel* m : manors)
            {
                float& store = m->GetParcelData().m_fFoodStored;
                if (surplus > 0 && int32_t(store) < m->GetFoodStorageCapacity())
                {
                    store += 1.0f;
                    --surplus;
                    gave = true;
                }
            }
            // A round in which no manor had room ends the loop; what is left of the surplus is
            // lost. Without this exit, full stores would keep it running forever.
            if (!gave)
                break;
        }
    }

    // 4. The armies in supply.
    if (!inSupply.empty())
    {
        // Uses the stores as counted in step 1, so surplus put away just above counts from the
        // next call on.
        const int32_t available = stored + producedWhole;
        int32_t percent = 0;
        // With 30 available for a demand of 40 this is -10 * 100 / 40 + 100 = 75. The division
        // drops the fraction of a negative number, so 2 for 3 gives 67. A demand of zero leaves 0,
        // which no entry uses, as the list then holds special armies alone.
        if (suppliedDemand > 0)
            percent = available >= suppliedDemand ? 100 : (available - suppliedDemand) * 100 / suppliedDemand + 100;
        // The flag remembers which message came last, so the local player hears of a change
        // between enough and not enough, not of every tick.
        if (gGame.m_User.m_iPlayerID == m_iPlayerId && m_iPlayerId != -1)
        {
            const bool enough = available >= suppliedDemand;
            if (!enough && (m_uFlags & FLAG_ENOUGH_FOOD_SHOWN))
            {
                m_uFlags &= uint8_t(~FLAG_ENOUGH_FOOD_SHOWN);
                cUIMessageSystem::Get().PostUIMessage(u"T_Not_Enough_Food", true, 1);
            }
            else if (enough && !(m_uFlags & FLAG_ENOUGH_FOOD_SHOWN))
            {
                m_uFlags |= FLAG_ENOUGH_FOOD_SHOWN;
                cUIMessageSystem::Get().PostUIMessage(u"T_Enough_Food", true, 1);
            }
        }
        // Draws what production leaves uncovered, up to the stored total: demand 12, production 8
        // and 3 stored give a draw of 3. A zero or negative result skips the loop.
        if (periodOver)
            for (int32_t draw = std::min(suppliedDemand - producedWhole, stored); draw > 0;)
            {
                bool took = false;
                for (cServerResourceParcel* s : supply)
                {
                    if (s->GetKind() != cServerResourceParcel::KIND_MANOR || draw <= 0)
                        continue;
                    cServerResourceParcelData& data = s->GetParcelData();
                    // A full ration taken from a manor covers one unit of the draw. A manor
                    // holding less than its ration is emptied and covers nothing.
                    if (data.m_fFoodStored >= data.m_fFoodRation)
                    {
                        data.m_fFoodStored -= data.m_fFoodRation;
                        --draw;
                        took = true;
                    }
                    else
                        data.m_fFoodStored = 0.0f;
                }
                // Ends the draw once no manor can give a ration; otherwise the loop would not
                // finish.
                if (!took)
                    break;
            }
        const int32_t stage = FoodPercentToSupplyStage(percent);
        const int32_t specialStage = FoodPercentToSupplyStage(100);
        for (const sSupplied& e : inSupply)
        {
            int32_t s = (e.onlySpecial ? specialStage : stage) + GetQuartermasterBonus(e.army);
            // Standing on another house's parcel with a relation below 4 adds 6 to the stage.
            // Unowned land, own land and no parcel at all add nothing.
            if (const cServerResourceParcel* on = e.army->GetParcel())
                if (const int32_t owner = on->GetOwnerPlayerID();
                    owner != -1 && owner != m_iPlayerId && GetPoliticalRelationships().GetRelation(m_iPlayerId, owner) < 4)
                    s += 6;
            e.army->SetForaging(SupplyStateForStage(s), s);
            e.army->SetSupplyStage(s);
        }
    }
    // 5. The armies out of supply.
    for (cServerResourceArmyData* army : outOfSupply)
    {
        // Armies out of reach get the fixed stage 7, with neither the quartermaster bonus nor the
        // addition for foreign land.
        army->SetForaging(SupplyStateForStage(7), 7);
        army->SetSupplyStage(7);
    }
}
