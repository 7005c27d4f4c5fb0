/*
 * Rates how dangerous each parcel is for one house and prices the routes its armies could take, by
 * land or through two ports. Reset lists the port towns and has to run first, since the sea routes
 * only know the ports it found. Evaluate then fills the threats per house and per parcel and picks
 * ports for the parcels, and RouteDanger and EstimateRoute read those results along the parcel
 * path table. Everything sits in one shared map, so the answers belong to the house evaluated last
 * and change with the next Evaluate.
 */
#include "ai/cParcelThreatMap.h"

#include <array>
#include <limits>

#include "ai/AIEvaluation.h"
#include "ai/cParcelPathTable.h"
#include "core/cPtrList.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{
constexpr float TmkInfinity = std::numeric_limits<float>::infinity();
// The share of a house's own strength density added to every rival's.
constexpr float TmkOwnDensityShare = 0.1f;
// Keeps a rival's density finite when all its parcels are hidden.
constexpr float TmkVisibleParcelsBase = 0.1f;

// Port choices hold an index into ports, not a parcel ID, so a new port list makes every stored
// choice stale; Reset therefore clears the choices along with the list.
struct sTmThreatMap
{
    std::array<float, cParcelThreatMap::kHouses> houseThreat{};
    std::array<float, cParcelThreatMap::kParcels> parcelThreat{};
    std::array<int32_t, cParcelThreatMap::kParcels> owner{};
    // Borrowed from the caller of Evaluate and still used after it returns: RouteDanger reads it
    // and counts in it, so the array has to outlive the route queries and cover every house below
    // kHouses.
    int32_t* block = nullptr;
    std::array<cParcelThreatMap::sPortChoice, cParcelThreatMap::kParcels> embark{};
    std::array<cParcelThreatMap::sPortChoice, cParcelThreatMap::kParcels> disembark{};
    std::vector<int32_t> ports;
    std::vector<float> portToPort;  // ports x ports
    bool reset = false;

    sTmThreatMap() { owner.fill(-1); }
    void ClearPorts(int32_t last)
    {
        for (int32_t p = 0; p <= last && p < cParcelThreatMap::kParcels; ++p)
        {
            // The two sides start differently: kEmbarkNotComputed tells Evaluate that the parcel
            // still needs its search, while FLT_MAX is already the limit from which the disembark
            // search works down.
            embark[size_t(p)] = {-1, cParcelThreatMap::kEmbarkNotComputed};
            disembark[size_t(p)] = {-1, FLT_MAX};
        }
    }
};

sTmThreatMap& TmMap()
{
    static sTmThreatMap s_Map;
    return s_Map;
}

bool TmIsParcelID(int32_t p) { return p >= 0 && p < cParcelThreatMap::kParcels; }

// Bit h of a parcel record's fog word is set while the parcel is hidden from house h.
bool TmIsHiddenFrom(const cParcelRegion& record, int32_t house)
{
    return house >= 0 && house < 32 && (record.m_uVisibility & (1u << house)) != 0;
}

const cParcelRegion* TmRecord(const cParcelRegionlist* list, int32_t parcel)
{
    return list && parcel > 0 ? list->Get(parcel) : nullptr;
}

cServerResourceParcel* TmServerParcel(int32_t id)
{
    return g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
}

template <class tFn> void TmForEachArmy(tFn fn)
{
    if (!g_pServerArmyList)
        return;
    for (auto* n = g_pServerArmyList->GetArmies().Head(); n; n = n->next)
        if (n->item)
            fn(*n->item);
}

// The world position of a parcel record's centre tile, or of its seed tile.
bool TmWorldAt(const cBaseMap* map, int32_t x, int32_t y, float out[3])
{
    if (!map || x < 0 || y < 0)
        return false;
    map->GetTileWorldPosition(x, y, out);
    return true;
}

float TmSquared2D(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1];
    return dx * dx + dy * dy;
}

float TmSquared3D(const float a[3], const float b[3])
{
    const float dz = a[2] - b[2];
    return TmSquared2D(a, b) + dz * dz;
}

// The parcels of the house's owned regions; hiddenFrom >= 0 leaves out those
// hidden from that house.
int32_t TmCountRegionParcels(const cPlayer& house, const cParcelRegionlist* list, int32_t hiddenFrom)
{
    int32_t count = 0;
    for (int32_t id : house.GetOwnedRegions())
        if (const cRegion* region = gGame.GetRegion(id))
            for (int32_t parcel : region->m_Parcels)
            {
                const cParcelRegion* record = TmRecord(list, parcel);
                count += hiddenFrom >= 0 && record && TmIsHiddenFrom(*record, hiddenFrom) ? 0 : 1;
            }
    return count;
}

// One side of the sea route for a parcel: the port j of the list that the land
// route reaches most cheaply, the nearer on equal danger.
template <class tAccept, class tDistance>
void TmChoosePort(int32_t parcel, cParcelThreatMap::sPortChoice& best, const float at[3], bool located,
                const cParcelRegionlist* list, const cBaseMap* map, tAccept accept, tDistance measure)
{
    // best carries the limit in and the result out: its cost comes in as FLT_MAX, and a better
    // port lowers it. With dangers 5, 3 and 3 and squared distances 100, 400 and 90, the second
    // port replaces the first and the third wins the tie.
    sTmThreatMap& m = TmMap();
    float bestDistance = FLT_MAX;
    for (size_t j = 0; j < m.ports.size(); ++j)
    {
        const int32_t port = m.ports[j];
        if (!accept(port))
            continue;
        bool ok = false;
        const float d = cParcelThreatMap::RouteDanger(parcel, port, ok);
        if (!ok || d > best.m_fCost)
            continue;
        float distance = FLT_MAX;
        float seed[3];
        if (const cParcelRegion* r = TmRecord(list, port); located && r && TmWorldAt(map, r->m_Seed[0], r->m_Seed[1], seed))
            distance = measure(at, seed);
        if (d < best.m_fCost || distance < bestDistance)
        {
            best = {int32_t(j), d};
            bestDistance = distance;
        }
    }
}
}  // namespace

const cParcelPathTable* cParcelThreatMap::PathTable()
{
    cKingdomMap* map = cKingdomMap::Of(gGame.GetKingdomMap());
    return map ? &map->GetBorderSystem().GetPathTable() : nullptr;
}

void cParcelThreatMap::Reset()
{
    sTmThreatMap& m = TmMap();
    m.ports.clear();
    for (int32_t id = 1; id < kParcels; ++id)
        if (const cServerResourceParcel* parcel = TmServerParcel(id); parcel && parcel->IsPortTown())
            m.ports.push_back(id);
    m.portToPort.assign(m.ports.size() * m.ports.size(), kPortToPortCost);
    m.parcelThreat.fill(0.0f);
    m.ClearPorts(kParcels - 1);
    m.reset = true;
}

// The steps feed each other: owners and known armies, strength densities, guesses for hidden
// parcels, then ports. The port searches come last because they call RouteDanger, which reads the
// threats, owners and block array of this run.
void cParcelThreatMap::Evaluate(int32_t house, int32_t* block)
{
    sTmThreatMap& m = TmMap();
    const cPoliticalRelationships& relations = GetPoliticalRelationships();
    const cParcelRegionlist* list = gGame.GetParcelRegionList();
    const int32_t last = list ? list->GetHighestParcelId() : -1;

    m.block = block;
    m.houseThreat.fill(0.0f);
    for (int32_t p = 0; p <= last && p < kParcels; ++p)
    {
        m.parcelThreat[size_t(p)] = 0.0f;
        const cServerResourceParcel* parcel = block ? TmServerParcel(p) : nullptr;
        m.owner[size_t(p)] = parcel ? parcel->GetOwnerPlayerID() : -1;
    }

    // Known armies.
    TmForEachArmy([&](const cServerResourceArmy& army) {
        const cServerResourceArmyData& data = army.GetArmyData();
        const int32_t p = data.GetParcelID();
        if ((data.m_uFlags & cServerResourceArmyData::FLAG_GARRISONS) != 0 || !TmIsParcelID(p))
            return;
        if (const cParcelRegion* r = TmRecord(list, p); r && TmIsHiddenFrom(*r, house))
            return;
        const int32_t owner = army.GetOwnerPlayerID();
        const float s = GetArmyStrengthVector(&army).m_fNormal;
        if (owner >= 0 && owner < kHouses)
            m.houseThreat[size_t(owner)] += s;
        // A house's strength counts wherever it is seen, but a parcel becomes dangerous only
        // through other houses' armies that can receive orders. Any relation below alliance is
        // enough for that.
        if (owner != house && relations.GetRelation(house, owner) < cPoliticalRelationships::RELATION_ALLIANCE &&
            data.CanReceiveOrders())
            m.parcelThreat[size_t(p)] += s;
    });

    // Strength densities: the house's own over its parcels (0 without any), a
    // rival's with a tenth of the own added, over the rival's visible parcels.
    float ownShare = 0.0f;
    if (house >= 0 && house < kHouses)
    {
        const cPlayer* self = gGame.GetPlayer(house);
        const int32_t own = self ? TmCountRegionParcels(*self, list, -1) : 0;
        m.houseThreat[size_t(house)] = own > 0 ? m.houseThreat[size_t(house)] / float(own) : 0.0f;
        ownShare = TmkOwnDensityShare * m.houseThreat[size_t(house)];
    }
    for (int32_t i = 0; i < kHouses && i < gGame.GetPlayerCount(); ++i)
    {
        const cPlayer* other = gGame.GetPlayer(i);
        // Allies skipped here keep the plain sum of their seen strength in houseThreat instead of
        // a density.
        if (!other || !other->IsInGame() || relations.GetRelation(house, i) >= cPoliticalRelationships::RELATION_ALLIANCE)
            continue;
        // Own strength 200 over 10 parcels is a density of 20 and a share of 2. A rival with 50
        // seen and 4 visible parcels then gets 52 / 4.1, about 12.7; one with nothing seen and no
        // visible parcel gets 2 / 0.1 = 20, the house's own density.
        m.houseThreat[size_t(i)] = (m.houseThreat[size_t(i)] + ownShare) /
                                   (TmkVisibleParcelsBase + float(TmCountRegionParcels(*other, list, house)));
    }

    // Parcels hidden by fog take their owner's density unless the owner is an ally.
    for (int32_t p = 1; p <= last && p < kParcels; ++p)
    {
        const cParcelRegion* r = TmRecord(list, p);
        const cServerResourceParcel* parcel = TmServerParcel(p);
        if (!r || !parcel || !TmIsHiddenFrom(*r, house))
            continue;
        // The army pass skipped hidden parcels, so this guess replaces a zero and no known
        // strength is lost.
        const int32_t owner = parcel->GetOwnerPlayerID();
        if (owner >= 0 && owner < kHouses &&
            relations.GetRelation(house, owner) != cPoliticalRelationships::RELATION_ALLIANCE)
            m.parcelThreat[size_t(p)] = m.houseThreat[size_t(owner)];
    }

    m.ClearPorts(last);
    if (m.ports.empty())
        return;
    const cBaseMap* map = gGame.GetKingdomMap();
    auto centreOf = [&](int32_t p, float at[3]) {
        int32_t x = -1, y = -1;
        if (const cParcelRegion* r = TmRecord(list, p))
            r->GetCenterTile(x, y);
        return TmWorldAt(map, x, y, at);
    };

    // Embark ports near the house's armies: friendly landing parcels only.
    TmForEachArmy([&](const cServerResourceArmy& army) {
        if (army.GetOwnerPlayerID() != house)
            return;
        const int32_t p = army.GetArmyData().GetParcelID();
        // Several armies can share a parcel; the first one does the search and moves the cost off
        // kEmbarkNotComputed, which spares the others. Parcels without an army of the house keep
        // port -1, so EstimateRoute offers no sea route from them.
        if (!TmIsParcelID(p) || m.embark[size_t(p)].m_fCost != kEmbarkNotComputed)
            return;
        sPortChoice& best = m.embark[size_t(p)];
        best.m_fCost = FLT_MAX;
        float at[3] = {};
        const bool located = centreOf(p, at);
        TmChoosePort(
            p, best, at, located, list, map,
            [&](int32_t port) {
                const cServerResourceParcel* parcel = TmServerParcel(port);
                return parcel && parcel->IsFriendlyLandingParcel(house);
            },
            TmSquared2D);
    });

    // Disembark ports near every parcel.
    for (int32_t t = last; t >= 1; --t)
    {
        if (t >= kParcels || !TmServerParcel(t))
            continue;
        float at[3] = {};
        const bool located = centreOf(t, at);
        TmChoosePort(
            t, m.disembark[size_t(t)], at, located, list, map, [](int32_t) { return true; }, TmSquared3D);
    }
}

// Sums the threats of the parcels on the table's way, both ends included: 2, 0 and 5 give 7. ok is
// false for an ID out of range, a blocking house or a missing hop; the value is then infinity for
// the bad ID and otherwise only the part walked so far.
float cParcelThreatMap::RouteDanger(int32_t from, int32_t to, bool& ok)
{
    ok = false;
    if (!TmIsParcelID(from) || !TmIsParcelID(to))
        return TmkInfinity;
    sTmThreatMap& m = TmMap();
    ok = true;
    float danger = m.parcelThreat[size_t(from)];
    if (from == to)
        return m.parcelThreat[size_t(to)];
    const cParcelPathTable* table = PathTable();
    int32_t u = from;
    for (int32_t step = 0; step < cParcelPathTable::kMaxWalkSteps; ++step)
    {
        const uint8_t next = table ? table->GetNextHop(u, to) : cParcelPathTable::kNoRoute;
        if (next == cParcelPathTable::kNoRoute)
            break;
        u = next;
        const int32_t owner = m.owner[size_t(u)];
        // A third house's parcel stops the route unless that house's entry is -1. Land of the
        // goal's owner is open, so the goal itself never blocks, and the start is not tested.
        if (m.block && owner != -1 && owner != m.owner[size_t(to)] && owner >= 0 && owner < kHouses &&
            m.block[owner] != -1)
        {
            ok = false;
            // Each stop adds one for the house in the way; the port searches inside Evaluate are
            // counted as well.
            ++m.block[owner];
            return danger;
        }
        danger += m.parcelThreat[size_t(u)];
        if (u == to)
            return danger;
    }
    // No next hop, or a walk that never arrives on a table with a cycle.
    ok = false;
    return danger;
}

// Takes the cheaper of the land way and the way through the two chosen ports. Without a ports pair
// only land is considered; otherwise the pair receives parcel IDs, or -1 twice when land wins.
// With keep false the goal's own threat is taken off at the end, which works for both ways because
// both prices contain it.
float cParcelThreatMap::EstimateRoute(const float* factor, int32_t from, int32_t to, bool keep,
                                      std::pair<int32_t, int32_t>* ports, bool& ok)
{
    sTmThreatMap& m = TmMap();
    float r = RouteDanger(from, to, ok);
    if (ports)
    {
        *ports = {-1, -1};
        const int32_t n = int32_t(m.ports.size());
        const int32_t e = TmIsParcelID(from) ? m.embark[size_t(from)].m_iPort : -1;
        const int32_t d = TmIsParcelID(to) ? m.disembark[size_t(to)].m_iPort : -1;
        if (e >= 0 && d >= 0 && e < n && d < n && size_t(n) * size_t(n) == m.portToPort.size())
        {
            // With a table entry of 4, a factor of 1.5 and port legs of 3 and 2 the sea way costs
            // 6 + 5 = 11 and beats a land way of 12. When the land way failed, its value is only a
            // partial sum, so sea wins without a comparison.
            const float sea = m.portToPort[size_t(d * n + e)] * (factor ? *factor : 1.0f) +
                              m.disembark[size_t(to)].m_fCost + m.embark[size_t(from)].m_fCost;
            if (!ok || sea < r)
            {
                r = sea;
                *ports = {m.ports[size_t(e)], m.ports[size_t(d)]};
                ok = true;
            }
        }
    }
    if (!keep && TmIsParcelID(to))
        r -= m.parcelThreat[size_t(to)];
    return r;
}

float cParcelThreatMap::GetParcelThreat(int32_t parcel)
{
    return TmIsParcelID(parcel) ? TmMap().parcelThreat[size_t(parcel)] : 0.0f;
}

float cParcelThreatMap::GetHouseThreat(int32_t house)
{
    return house >= 0 && house < kHouses ? TmMap().houseThreat[size_t(house)] : 0.0f;
}

int32_t cParcelThreatMap::GetParcelOwner(int32_t parcel)
{
    return TmIsParcelID(parcel) ? TmMap().owner[size_t(parcel)] : -1;
}

cParcelThreatMap::sPortChoice cParcelThreatMap::GetBestEmbarkPort(int32_t parcel)
{
    return TmIsParcelID(parcel) ? TmMap().embark[size_t(parcel)] : sPortChoice{};
}

cParcelThreatMap::sPortChoice cParcelThreatMap::GetBestDisembarkPort(int32_t parcel)
{
    return TmIsParcelID(parcel) ? TmMap().disembark[size_t(parcel)] : sPortChoice{-1, FLT_MAX};
}

const std::vector<int32_t>& cParcelThreatMap::GetPorts() { return TmMap().ports; }

// True from the first Reset on; nothing here sets it back.
bool cParcelThreatMap::HasPortTable() { return TmMap().reset; }
