/*
 * Decides step by step which vassal of a computer house should be sent to which parcel. Update
 * tries the stages in a fixed order and stops at the first that applies: an estate without a
 * vassal, a normal parcel, an under-represented kind, then two random upgrades. The helpers
 * compare the parcels the house has with the shares its personality wants, and rank court vassals
 * against seated ones. Each choice ends in RequestAssignment, which only sends a message. The two
 * global rankings are shared state: m_iNeed must be set for the vassal type in question before
 * they compare anything.
 */
#include "ai/cVassalBehavior.h"

#include <cmath>

#include "ai/cAIPersonality.h"
#include "ai/cAIPlayer.h"
#include "ai/cArmyBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "core/TuningCommands.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "ai/AIEvaluation.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

cVassalRanking EstateVassalRanking{0.5f, 0, 0.25f, 0.125f};
cVassalRanking ParcelVassalRanking{0.5f, 0, 16.0f, 0.125f};

namespace
{
// The manor-level and parcel-level kinds of the four vassal classes.
constexpr int32_t kManorKind[4] = {cServerResourceParcel::KIND_CASTLE, cServerResourceParcel::KIND_MANOR,
                                   cServerResourceParcel::KIND_CITY, cServerResourceParcel::KIND_CATHEDRAL};
// Index j stands for the same class in both kind tables, in the share arrays and in the need
// arrays, so the order of the entries must stay in step with the share columns.
constexpr int32_t kParcelKind[4] = {cServerResourceParcel::KIND_FIEF, cServerResourceParcel::KIND_FARM,
                                    cServerResourceParcel::KIND_TOWN, cServerResourceParcel::KIND_CHURCH};

// Turns an id into a parcel, with null for an id outside the table, such as the -1 of no parcel;
// callers test the result instead of the id.
cServerResourceParcel* Parcel(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

const cRegion* Region(int32_t id)
{
    const cRegionList* regions = gGame.GetRegionList();
    return regions ? regions->GetRegion(id) : nullptr;
}

bool IsUsable(const cServerResourceParcel* p) { return p && !p->IsOutOfUse(); }

bool HasCastleSiteRegion(const cServerResourceParcel* p)
{
    const cParcelRegion* r = p ? p->GetParcelRegion() : nullptr;
    return r && r->HasCastleSite();
}

// Null for a vassal without a knight as well as for no vassal, which IsKnightFree then counts as
// free.
cKnight* KnightOf(const cVassal* v)
{
    return v && v->m_iKnightID != -1 ? GetKnightList().FindKnight(v->m_iKnightID) : nullptr;
}

bool Chance(float p) { return g_randomGenerator.Unit(1.0f) < p; }
}  // namespace

bool LookupParcelShares(const std::vector<cParcelRatio>& table, int32_t n, float shares[4])
{
    if (table.empty())
        return false;
    float out[4];
    size_t row = 0;
    // Finds the first row whose threshold lies above n, which relies on the rows being sorted by
    // rising threshold.
    while (row < table.size() && table[row].m_iThreshold <= n)
        ++row;
    if (row == table.size() || row == 0)
    {
        const cParcelRatio& r = table[row == 0 ? 0 : table.size() - 1];
        for (int32_t j = 0; j < 4; ++j)
            out[j] = r.m_Shares[j];
    }
    else
    {
        const cParcelRatio& a = table[row - 1];
        const cParcelRatio& b = table[row];
        const float span = float(b.m_iThreshold - a.m_iThreshold);
        // The row before has a threshold of at most n and the next one a threshold above it, so h
        // starts at 0 and stays below 1. With thresholds 2 and 6 and n = 3, h is 0.25, and shares
        // of 0.4 and 0.8 blend to 0.5.
        const float h = span != 0.0f ? float(n - a.m_iThreshold) / span : 1.0f;
        for (int32_t j = 0; j < 4; ++j)
            out[j] = (1.0f - h) * a.m_Shares[j] + h * b.m_Shares[j];
    }
    const float sum = out[0] + out[1] + out[2] + out[3];
    // The finite test also catches NaN, which passes the comparison with 0. The caller's array is
    // written only after both tests, so a failure leaves it as it was.
    if (!(sum != 0.0f) || !std::isfinite(sum))
        return false;
    for (int32_t j = 0; j < 4; ++j)
        shares[j] = out[j] / sum;
    return true;
}

void WantedParcelCounts(int32_t total, const float shares[4], int32_t cityGoal, float want[4])
{
    for (int32_t j = 0; j < 4; ++j)
        want[j] = float(total) * shares[j];
    // With total 10, shares 0.4, 0.3, 0.1, 0.2 and a goal of 3, the wants 4, 3, 1, 2 become 4, 3,
    // 3, 2. These sum to 12 and are scaled by 10/12 to about 3.33, 2.5, 2.5, 1.67. The city want
    // therefore ends below the goal itself, but well above its plain share. A total of 0 gives
    // four zeros.
    const float d = float(cityGoal) - want[2];
    if (d > 0.0f)
    {
        want[2] = float(cityGoal);
        for (int32_t j = 0; j < 4; ++j)
            want[j] *= float(total) / (float(total) + d);
    }
}

// The comparison is strict, so a tie goes to the lower index. An index comes back even if no value
// is positive: needs of -2, -1, -3, -4 give 1.
int32_t IndexOfLargest(const float values[4])
{
    int32_t best = 0;
    for (int32_t j = 1; j < 4; ++j)
        if (values[j] > values[best])
            best = j;
    return best;
}

// Keeps a pointer to the controller's personality, not a copy, so the controller must outlive this
// behavior, and changes to the share tables take effect at the next lookup.
cVassalBehaviorImp::cVassalBehaviorImp(cResourceBehaviorManager* manager)
    : cVassalBehavior(manager), m_pResourceManager(manager),
      m_pPersonality(&manager->GetController()->GetInstantPersonality())
{
}

cPlayer* cVassalBehaviorImp::House() const { return m_pResourceManager->GetController()->GetPlayer(); }

// Only asks for the change: no vassal or parcel is altered here, and without a vassal or a message
// system the request is silently dropped.
void cVassalBehaviorImp::RequestAssignment(const cVassal* vassal, int32_t parcelID) const
{
    if (vassal && gGame.GetMessageSystem())
        gGame.GetMessageSystem()->GameServerMessageVassalAssigned(m_pResourceManager->GetController()->GetPlayerID(),
                                                                  parcelID, vassal->m_iVassalID);
}

namespace
{
// Counts by kind the usable parcels that each owned region of the house offers.
template <class tParcelsOf>
int32_t CountUsable(const cPlayer* house, int32_t counts[10], tParcelsOf parcelsOf)
{
    // The counts are zeroed before the house is tested, so the caller gets a valid array even when
    // there is no house.
    std::fill(counts, counts + 10, 0);
    int32_t total = 0;
    if (!house)
        return 0;
    // Parcels are counted by region, whoever holds them. A kind outside 0..9 is left out of both
    // the array and the total, so the total equals the sum of the counts.
    for (int32_t id : house->GetOwnedRegions())
        if (const cRegion* r = Region(id))
            for (int32_t parcelID : parcelsOf(*r))
                if (const cServerResourceParcel* p = Parcel(parcelID);
                    IsUsable(p) && p->GetKind() >= 0 && p->GetKind() < 10)
                    ++counts[p->GetKind()], ++total;
    return total;
}
}  // namespace

int32_t cVassalBehaviorImp::CountUsableParcelsByKind(int32_t counts[10]) const
{
    return CountUsable(House(), counts, [](const cRegion& r) { return r.m_Parcels; });
}

int32_t cVassalBehaviorImp::CountUsableEstatesByKind(int32_t counts[10]) const
{
    // The single estate id is wrapped in a list so that the same walk serves both counts.
    return CountUsable(House(), counts, [](const cRegion& r) { return std::vector<int32_t>{r.m_iEstateParcelId}; });
}

int32_t cVassalBehaviorImp::GetRankingMode(int32_t vassalType) const
{
    // Mode 1 applies only to knights, and only while the controller needs more siege; other vassal
    // types are ranked in mode 0.
    return vassalType == VASSAL_KNIGHT && m_pResourceManager->GetController()->NeedsMoreSiege() ? 1 : 0;
}

// No knight counts as free, so vassals of the other types pass. A knight is tied down by a mission
// of the army behavior, or by an army that is in combat or on a ship.
bool cVassalBehaviorImp::IsKnightFree(const cKnight* knight) const
{
    if (!knight)
        return true;
    const cArmyBehaviorImp* army = m_pResourceManager->GetArmyBehavior();
    if (army && army->IsKnightInMission(knight))
        return false;
    const cServerResourceArmyData* data = knight->GetData().GetArmy();
    return !(data && (data->m_uFlags & (cServerResourceArmyData::FLAG_IN_COMBAT | cServerResourceArmyData::FLAG_ON_SHIP)));
}

bool cVassalBehaviorImp::IsVassalFree(const cVassal* v) const { return IsKnightFree(KnightOf(v)); }

// Picks a court vassal for a parcel of kind k without using up those worth more elsewhere. It
// first finds the weakest free vassal seated on a parcel of kind k + 1. Court vassals who beat
// that one by the estate ranking are passed over, since they could replace him, and the best of
// the rest by the parcel ranking is returned. The result is null when no one of the right type is
// left.
cVassal* cVassalBehaviorImp::FindVassalForKind(int32_t k) const
{
    const cPlayer* house = House();
    if (!house)
        return nullptr;
    const int32_t type = cServerResourceParcel::VassalTypeForParcelKind(k);
    // Both rankings are set because both are used below. The values stay set after the return, and
    // ImproveRandomParcelVassal relies on that.
    EstateVassalRanking.m_iNeed = ParcelVassalRanking.m_iNeed = GetRankingMode(type);
    const int32_t me = house->GetPlayerId();
    cVassal* weakest = nullptr;
    for (cVassal* v : house->m_AssignedVassals)
    {
        const cServerResourceParcel* p = v ? Parcel(v->m_iAssignedParcel) : nullptr;
        if (!p || p->GetKind() != k + 1 || !p->IsHeldByPlayer(me) || !IsVassalFree(v))
            continue;
        if (!weakest || EstateVassalRanking.IsBetter(*weakest, *v))
            weakest = v;
    }
    cVassal* best = nullptr;
    for (cVassal* u : house->m_UnassignedVassals)
    {
        if (!u || u->m_iType != type)
            continue;
        if (weakest && EstateVassalRanking.IsBetter(*u, *weakest))
            continue;
        if (!best || ParcelVassalRanking.IsBetter(*u, *best))
            best = u;
    }
    return best;
}

// The search starts from the candidate, so getting the candidate back means that no free seated
// vassal of this kind ranks below him. With a null candidate the result is simply the weakest
// seated one, or null. The caller sets the ranking's m_iNeed beforehand.
cVassal* cVassalBehaviorImp::FindWeakestAssignedVassal(cVassal* candidate, const cVassalRanking& ranking,
                                                       int32_t kind) const
{
    const cPlayer* house = House();
    cVassal* r = candidate;
    if (!house || kind < 0)
        return r;
    for (cVassal* w : house->m_AssignedVassals)
    {
        const cServerResourceParcel* p = w ? Parcel(w->m_iAssignedParcel) : nullptr;
        if (!p || p->GetKind() != kind || !p->IsHeldByPlayer(house->GetPlayerId()) || !IsVassalFree(w))
            continue;
        if (!r || ranking.IsBetter(*r, *w))
            r = w;
    }
    return r;
}

bool cVassalBehaviorImp::ImproveRandomParcelVassal()
{
    const int32_t k = kParcelKind[g_randomGenerator.Next(3)];
    // This call must come first: it sets m_iNeed in the ParcelVassalRanking that the next line
    // compares with.
    cVassal* v = FindVassalForKind(k);
    cVassal* f = FindWeakestAssignedVassal(v, ParcelVassalRanking, k);
    // When f is v himself, no seated vassal is weaker, and an exchange would gain nothing.
    if (!v || f == v || !f)
        return false;
    RequestAssignment(v, f->m_iAssignedParcel);
    return true;
}

void cVassalBehaviorImp::PlaceVassal(cRegion* region)
{
    cPlayer* house = House();
    cServerResourceParcel* e = region && house ? Parcel(region->m_iEstateParcelId) : nullptr;
    if (!e)
        return;
    // The first rule that fits decides: an estate already at manor level keeps its kind, a region
    // with a castle site gets a city, a region to hold gets a castle, and otherwise the estate
    // share table chooses. If that table gives no shares, the kind stays -1 and no request is
    // made.
    int32_t kind = -1;
    if (e->IsManorLevel())
        kind = e->GetKind();
    else if (HasCastleSiteRegion(e))
        kind = cServerResourceParcel::KIND_CITY;
    else if (m_pResourceManager->GetController()->IsRegionToHold(region->m_iId))
        kind = cServerResourceParcel::KIND_CASTLE;
    else
    {
        int32_t counts[10];
        const int32_t total = CountUsableEstatesByKind(counts);
        float shares[4];
        if (LookupParcelShares(m_pPersonality->estateParcelRatios, int32_t(house->GetOwnedRegions().size()) + 1,
                               shares))
        {
            float need[4];
            for (int32_t j = 0; j < 4; ++j)
                need[j] = float(total) * shares[j] - float(counts[kManorKind[j]]);
            kind = kManorKind[IndexOfLargest(need)];
        }
    }
    if (kind >= 0)
    {
        const int32_t type = cServerResourceParcel::VassalTypeForParcelKind(kind);
        EstateVassalRanking.m_iNeed = GetRankingMode(type);
        if (const cVassal* v = house->GetBestUnassignedVassal(type, EstateVassalRanking))
            RequestAssignment(v, e->GetId());
    }
    m_pResourceManager->SetRandomDelay(5.0f, 10.0f);
}

// Lists ids without testing kind or holder. Update and DevelopNormalParcel do those tests
// themselves, so a position found by one is a valid index for the other.
std::vector<int32_t> cVassalBehaviorImp::WalkParcels() const
{
    std::vector<int32_t> walk;
    const cPlayer* house = House();
    if (!house)
        return walk;
    const auto& regions = house->GetOwnedRegions();
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
        if (const cRegion* r = Region(*it))
            for (auto p = r->m_Parcels.rbegin(); p != r->m_Parcels.rend(); ++p)
                walk.push_back(*p);
    return walk;
}

// Compares wanted and existing numbers per class, counting both levels of a class together, so a
// castle also counts against the need for fiefs. A region with a castle site skips the comparison
// and gets a town. The result is -1 when there is no house or the table yields no shares.
int32_t cVassalBehaviorImp::ChooseDevelopmentKind(int32_t parcelID) const
{
    if (HasCastleSiteRegion(Parcel(parcelID)))
        return cServerResourceParcel::KIND_TOWN;
    const cPlayer* house = House();
    int32_t counts[10];
    const int32_t total = CountUsableParcelsByKind(counts);
    float shares[4];
    if (!house || !LookupParcelShares(m_pPersonality->parcelRatios, int32_t(house->GetOwnedRegions().size()), shares))
        return -1;
    float want[4];
    WantedParcelCounts(total, shares, m_pResourceManager->GetController()->m_iGoalValue2, want);
    float need[4];
    for (int32_t j = 0; j < 4; ++j)
        need[j] = want[j] - float(counts[kManorKind[j]] + counts[kParcelKind[j]]);
    return kParcelKind[IndexOfLargest(need)];
}

// The parcel at position settles which kind is wanted, but it need not be the one developed: the
// scan goes on to the end of the walk for the best suited normal parcel that the house holds.
void cVassalBehaviorImp::DevelopNormalParcel(const std::vector<int32_t>& walk, size_t position)
{
    const cPlayer* house = House();
    if (!house || position >= walk.size())
        return;
    const int32_t wanted = ChooseDevelopmentKind(walk[position]);
    if (wanted < 0)
        return;
    int32_t lowest = -1, highest = -1, lowScore = 0, highScore = 0, chosen = -1;
    for (size_t i = position; i < walk.size() && chosen < 0; ++i)
    {
        const cServerResourceParcel* p = Parcel(walk[i]);
        if (!p || p->GetKind() != cServerResourceParcel::KIND_NORMAL || !p->IsHeldByPlayer(house->GetPlayerId()))
            continue;
        // A town goes to the first parcel in a castle site region, without regard to its
        // neighbours.
        if (wanted == cServerResourceParcel::KIND_TOWN && HasCastleSiteRegion(p))
        {
            chosen = p->GetId();
            break;
        }
        // Tracks both extremes in one pass; equal scores keep the earlier parcel. With scores 3,
        // 0, 5, the second parcel is the lowest and the third the highest. A fief then goes to the
        // third, where most neighbours are not allied, and any other kind to the second.
        const int32_t score = CountNonAlliedNeighbourParcels(p->GetId());
        if (lowest < 0)
            lowest = highest = p->GetId(), lowScore = highScore = score;
        else if (score < lowScore)
            lowest = p->GetId(), lowScore = score;
        else if (score > highScore)
            highest = p->GetId(), highScore = score;
    }
    if (chosen < 0)
        chosen = wanted == cServerResourceParcel::KIND_FIEF ? highest : lowest;
    if (chosen < 0)
        return;
    // If FindVassalForKind has no one to offer, the parcel stays normal and a later step tries
    // again.
    if (const cVassal* v = FindVassalForKind(wanted))
        RequestAssignment(v, chosen);
}

// Exchanges one vassal when a class has been short for long enough. True only when a request was
// sent, which ends the step in Update.
bool cVassalBehaviorImp::BalanceStep()
{
    int32_t counts[10];
    const int32_t total = CountUsableParcelsByKind(counts);
    float shares[4];
    const cPlayer* house = House();
    if (!house || !LookupParcelShares(m_pPersonality->parcelRatios, int32_t(house->GetOwnedRegions().size()), shares))
        return false;
    float need[4];
    // The total covers all ten kinds, normal parcels included, so the needs can add up to more
    // than 0, and a class may be short without another being in excess.
    for (int32_t j = 0; j < 4; ++j)
        need[j] = float(total) * shares[j] - float(counts[kManorKind[j]] + counts[kParcelKind[j]]);
    int32_t t = -1, o = -1;
    for (int32_t j = 0; j < 4; ++j)
    {
        // Being short must exceed the tuning threshold, while any excess at all qualifies a class
        // to give up a parcel. With needs 2.0, -0.5, 1.8, -1.2 and a threshold of 1.7, t is 0 and
        // o is 3.
        if (need[j] > g_fUnderrepresentedParcelCount && (t < 0 || need[j] > need[t]))
            t = j;
        if (need[j] < 0.0f && (o < 0 || need[j] < need[o]))
            o = j;
    }
    const int32_t underKind = t < 0 ? -1 : kParcelKind[t];
    const int32_t overKind = o < 0 ? -1 : kParcelKind[o];
    const int32_t now = int32_t(gGame.m_Clock.m_iTickCount);
    if (underKind < 0)
        m_iPendingKind = -1;
    else if (underKind != m_iPendingKind)
    {
        // A newly short kind starts the wait, and a change to another kind restarts it. A wait of
        // 60 seconds at 0.1 seconds per tick sets the fix 600 ticks ahead.
        m_iPendingKind = underKind;
        m_iFixTick = int32_t(double(now) + double(g_iSecondsBeforeFixingUnderrepresentedParcel) /
                                               gGame.m_Clock.m_dSecondsPerTick);
    }
    else if (now >= m_iFixTick)
    {
        cVassal* b = FindVassalForKind(underKind);
        // Must follow the call above, which left the rankings set for the short kind; the vassal
        // to be replaced is judged by the type of the kind in excess.
        EstateVassalRanking.m_iNeed = ParcelVassalRanking.m_iNeed =
            GetRankingMode(cServerResourceParcel::VassalTypeForParcelKind(overKind));
        cVassal* dv = overKind < 0 ? nullptr : FindWeakestAssignedVassal(nullptr, ParcelVassalRanking, overKind);
        // If either side is missing, the pending kind and the expired tick are kept, so the
        // exchange is tried again at the next step without a new wait.
        if (b && dv)
        {
            m_iPendingKind = -1;
            RequestAssignment(b, dv->m_iAssignedParcel);
            m_pResourceManager->SetRandomDelay(5.0f, 10.0f);
            return true;
        }
    }
    return false;
}

// Runs one decision step. A stage that finds its case sets a random delay and returns, so the
// later stages wait until the earlier ones have nothing to do.
void cVassalBehaviorImp::Update()
{
    m_fPeriod = 1.0f + float(g_randomGenerator.Unit(0.5f));
    // The period is drawn anew even when the manager is still counting down or active and nothing
    // else happens.
    if (m_pResourceManager->GetThinkCountdown() > 0.0f || m_pResourceManager->IsActive())
        return;
    cPlayer* house = House();
    if (!house)
        return;
    house->ReplenishUnassignedVassals();
    const int32_t me = house->GetPlayerId();
    // Estates, from the last region to the first.
    const std::vector<int32_t> regions = house->GetOwnedRegions();
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
    {
        cRegion* region = gGame.GetRegionList() ? gGame.GetRegionList()->GetRegion(*it) : nullptr;
        const cServerResourceParcel* e = region ? Parcel(region->m_iEstateParcelId) : nullptr;
        // The step ends here even if PlaceVassal found no one to send, so normal parcels are not
        // reached while a held estate has no vassal.
        if (e && !e->GetParcelData().GetVassal() && e->IsHeldByPlayer(me))
        {
            PlaceVassal(region);
            m_pResourceManager->SetRandomDelay(4.0f, 10.0f);
            return;
        }
    }
    // Normal parcels, from the last region's last parcel backwards.
    const std::vector<int32_t> walk = WalkParcels();
    for (size_t i = 0; i < walk.size(); ++i)
    {
        const cServerResourceParcel* p = Parcel(walk[i]);
        // Finds only the first normal parcel held by the house; its index is where
        // DevelopNormalParcel starts its own scan.
        if (p && p->GetKind() == cServerResourceParcel::KIND_NORMAL && p->IsHeldByPlayer(me))
        {
            DevelopNormalParcel(walk, i);
            m_pResourceManager->SetRandomDelay(4.0f, 10.0f);
            return;
        }
    }
    if (BalanceStep())
        return;
    if (Chance(0.1f))
    {
        constexpr int32_t kEstateKinds[4] = {cServerResourceParcel::KIND_CASTLE, cServerResourceParcel::KIND_MANOR,
                                             cServerResourceParcel::KIND_CITY, cServerResourceParcel::KIND_CATHEDRAL};
        const int32_t k = kEstateKinds[g_randomGenerator.Next(3)];
        const int32_t type = cServerResourceParcel::VassalTypeForParcelKind(k);
        // Has to be set before both searches below, which rank by it.
        EstateVassalRanking.m_iNeed = GetRankingMode(type);
        cVassal* g = house->GetBestUnassignedVassal(type, EstateVassalRanking);
        cVassal* f = FindWeakestAssignedVassal(g, EstateVassalRanking, k);
        // With f equal to g no seated vassal is weaker than the best one at court. Nothing is sent
        // then, and the parcel-level upgrade below still gets its chance.
        if (g && f && f != g)
        {
            RequestAssignment(g, f->m_iAssignedParcel);
            m_pResourceManager->SetRandomDelay(10.0f, 20.0f);
            return;
        }
    }
    // The delay follows only a request that was really sent; a failed attempt leaves the next
    // update free to try again.
    if (Chance(0.1f) && ImproveRandomParcelVassal())
        m_pResourceManager->SetRandomDelay(10.0f, 20.0f);
}

void cVassalBehaviorImp::Save(cByteWriter& out) const
{
    out.WriteS32(kSaveVersion);
    out.WriteS32(m_iPendingKind);
    // This is an absolute game tick, not the time left, so it is meaningful only with the game
    // clock it was taken from.
    out.WriteS32(m_iFixTick);
}

bool cVassalBehaviorImp::Load(cByteReader& in)
{
    int32_t version = 0, pending = -1, fix = 0;
    // All three values are read into locals first, so a stream that ends early leaves the members
    // unchanged.
    if (!in.ReadS32(version) || !in.ReadS32(pending) || !in.ReadS32(fix))
        return false;
    // A kind outside the parcel kinds names nothing to fix.
    m_iPendingKind = pending >= 0 && pending < 10 ? pending : -1;
    m_iFixTick = fix;
    return true;
}

// Binds the script's command names to the two module settings. The null pair marks the end, so new
// entries go before it.
const GSOperatorEntry g_VassalBehaviorFunctions[] = {
    {"SetUnderrepresentedParcelCount", SF_SetRealSetting<&g_fUnderrepresentedParcelCount>},
    {"SetSecondsBeforeFixingUnderrepresentedParcel",
     SF_SetIntegerSetting<&g_iSecondsBeforeFixingUnderrepresentedParcel>},
    {nullptr, nullptr},
};
