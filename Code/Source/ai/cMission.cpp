/*
 * Carries out the military tasks of a computer house as missions, from an accepted plan to the
 * orders at the target. AddPlan turns a plan into a mission and removes missions that want the
 * same task or knights; UpdateMissions prunes the list and then steps it. A mission keeps its
 * knights and derives its armies from them anew before each round, because armies split, merge and
 * vanish in between. The subclasses share one course: StepArmies splits, gathers, merges and
 * brings the army to a staging parcel, then the subclass acts on the target. A mission that fails,
 * expires or loses an army is deleted by the next prune.
 */
#include "ai/cMission.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ai/cAIPlayer.h"
#include "ai/cParcelThreatMap.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "ai/cServerResourceArmyAI.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "houses/cRegionIterator.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

// Estimates the straight distance without a square root: the longer side plus 0.3 of the shorter.
// For (3, -4) it gives 4 + 0.9 = 4.9 where the true length is 5.
float OctileDistance(float dx, float dy)
{
    dx = std::fabs(dx), dy = std::fabs(dy);
    return std::max(dx, dy) + 0.3f * std::min(dx, dy);
}

float OctileTravelDistance(const float a[2], const float b[2], const float c[2])
{
    return OctileDistance(a[0] - b[0], a[1] - b[1]) + OctileDistance(b[0] - c[0], b[1] - c[1]);
}

// A closer estimate than OctileDistance, with the correction growing by the square of the shorter
// side: (3, 4) gives 4 + 0.457 * 9 / 4, about 5.03. Two zero sides are answered with 0, which
// keeps the division from running on zero.
float ThreatDistance(float dx, float dy)
{
    dx = std::fabs(dx), dy = std::fabs(dy);
    const float hi = std::max(dx, dy), lo = std::min(dx, dy);
    return hi > 0.0f ? hi + 0.457f * lo * lo / hi : 0.0f;
}

// Takes any ID, so callers may pass -1 or a stale number and test the result for null.
cServerResourceParcel* FindServerParcel(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

namespace
{
cKingdomMap* MissionMap() { return cKingdomMap::Of(gGame.GetKingdomMap()); }

int64_t MissionNow() { return gGame.m_Clock.m_iTickCount; }

int64_t MissionSecondsToTicks(float s) { return int64_t(double(s) * kTicksPerSecond); }

cServerResourceArmyAI* MissionAIOf(const cServerResourceArmyData& army)
{
    return army.m_pObject ? army.m_pObject->GetArmyAI() : nullptr;
}

int32_t MissionOrderKind(const cServerResourceArmyData& army)
{
    const cServerArmyOrder* o = army.GetCurrentOrder();
    return o ? o->GetKind() : 0;
}

cServerResourceBattleObject* MissionFindCombat(int32_t id)
{
    if (!g_pResourceBattleSystem)
        return nullptr;
    for (const auto& c : g_pResourceBattleSystem->GetCombats())
        if (c && c->GetBattleData().GetID() == id)
            return c.get();
    return nullptr;
}

cServerResourceArmy* MissionFindArmy(int32_t id) { return g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr; }

void MissionArmyTile(const cServerResourceArmyData& a, int32_t& x, int32_t& y) { a.GetTilePosition(x, y); }

// The tile distance helper of the gathering cost, between tiles.
float MissionTileDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) { return OctileDistance(float(ax - bx), float(ay - by)); }

int32_t MissionRelation(int32_t a, int32_t b) { return GetPoliticalRelationships().GetRelation(a, b); }
}  // namespace

bool TileWorldCentre(int32_t x, int32_t y, float out[2])
{
    cKingdomMap* map = MissionMap();
    if (!map || !map->GetTileMap().HasTiles() || !map->IsValidTile(x, y))
        return false;
    float z = 0.0f;
    map->GetTileMap().GetTileCenter(x, y, out[0], out[1], z);
    return true;
}

bool ParcelSeedCentre(const cServerResourceParcel* parcel, float out[2])
{
    if (!parcel)
        return false;
    int32_t x = 0, y = 0;
    parcel->GetSeedColRow(x, y);
    return TileWorldCentre(x, y, out);
}

// A region can exist without a centre tile, which it reports as -1, so the coordinates count just
// when this answers true. When there is no region they are left untouched, and callers that ignore
// the result preset them to 0.
bool ParcelCentreTile(int32_t parcelID, int32_t& x, int32_t& y)
{
    const cParcelRegion* r = parcelID >= 0 ? gGame.GetParcelRegion(parcelID) : nullptr;
    if (!r)
        return false;
    r->GetCenterTile(x, y);
    return x != -1 && y != -1;
}

int32_t ParcelAtPoint(float x, float y)
{
    const cKingdomMap* map = MissionMap();
    return map ? map->GetParcelAtPoint(x, y) : -1;
}

// Tests the house's bit in the region's mask: house 3 tests 0x8. The range check is needed because
// a shift by 32 or by a negative number is undefined. Parcel 0 is answered with false, unlike in
// ParcelCentreTile, which accepts it.
bool IsParcelHiddenFrom(int32_t parcelID, int32_t house)
{
    const cParcelRegion* r = parcelID > 0 ? gGame.GetParcelRegion(parcelID) : nullptr;
    return r && house >= 0 && house < 32 && (r->m_uVisibility & (1u << house)) != 0;
}

// Tries random tiles at offsets drawn from lo and hi until one has a move cost other than 255,
// giving up after 50 blocked tiles. True means that the map could be searched, not that the tile
// is open: after 50 misses the output is the last blocked tile tried, and when no try fell inside
// the map it is (x, y) itself.
bool FindOpenTileNear(int32_t x, int32_t y, int32_t lo, int32_t hi, int32_t& outX, int32_t& outY)
{
    const cKingdomMap* map = MissionMap();
    if (!map)
        return false;
    const int32_t w = map->GetWidthInTiles(), h = map->GetHeightInTiles();
    if (w <= 0 || h <= 0)
        return false;
    int32_t blocked = 0, tx = x, ty = y;
    // Tries outside the map do not count; a bound keeps a map with no inside
    // tile near (x, y) from spinning forever.
    for (int32_t guard = 0; blocked < 50 && guard < 5000; ++guard)
    {
        const int32_t cx = x + lo + g_randomGenerator.Next(hi - lo);
        const int32_t cy = y + lo + g_randomGenerator.Next(hi - lo);
        if (cx < 0 || cy < 0 || cx >= w || cy >= h)
            continue;
        tx = cx, ty = cy;
        if (map->GetMoveCost(true, cx, cy) != 255)
            break;
        ++blocked;
    }
    outX = tx, outY = ty;
    return true;
}

// ---- cMission

cMission::cMission(const cArmyTaskPlan& plan)
    : m_iKind(plan.m_pTask->m_iKind), m_iTargetID(plan.m_pTask->m_iTargetID), m_fScore(plan.m_fInitialScore)
{
    m_iExpiry = MissionNow() + MissionSecondsToTicks(kExpirySeconds);
    for (const cArmyResource* r : plan.m_Resources)
        if (r && r->m_pKnight)
        {
            if (m_iHouse < 0)
                m_iHouse = r->m_pKnight->GetData().GetPlayerID();
            m_Knights.push_back(r->m_pKnight);
        }
    LogKnights("cMission#1");
}

void cMission::LogKnights(const char* tag) const
{
    for (const cKnight* k : m_Knights)
        KnightsLog(u"%hs m_taskID = %d,%d,%d adds iKnightID = %d\n", tag, m_iHouse, m_iKind, m_iTargetID, k->GetID());
}

bool cMission::HoldsKnight(const cKnight* knight) const
{
    return knight && std::find(m_Knights.begin(), m_Knights.end(), knight) != m_Knights.end();
}

// Collects the distinct armies of the knights, so two knights in one army yield one entry. False,
// for no knights or for a knight without an army, makes PruneMissions delete the mission. The
// entries are raw pointers, which is why the prune refreshes them before IsFinished and Update
// read them.
bool cMission::RebuildArmies()
{
    m_Armies.clear();
    if (m_Knights.empty())
        return false;
    for (const cKnight* k : m_Knights)
    {
        cServerResourceArmyData* a = k->GetData().GetArmy();
        if (!a)
            return false;
        if (std::find(m_Armies.begin(), m_Armies.end(), a) == m_Armies.end())
            m_Armies.push_back(a);
    }
    return true;
}

// Called when a stage has been passed, so the time limit applies to each stage and not to the
// whole mission. A stage that gets stuck lets the mission expire.
void cMission::RenewExpiry() { m_iExpiry = MissionNow() + MissionSecondsToTicks(kExpirySeconds); }

// StepArmies sets 1 once the armies hold just the mission's knights. Several missions set it back
// to 0 when they reach their target stage.
void cMission::SetControl(int32_t value)
{
    for (cServerResourceArmyData* a : m_Armies)
        a->m_iAIControl = value;
}

void cMission::PrepareAttack(int32_t owner) const
{
    const cPlayer* house = gGame.GetPlayer(m_iHouse);
    cAIPlayer* ai = house ? house->GetAIController() : nullptr;
    if (ai && owner >= 0)
        ai->GetBehaviorManager().GetPoliticalBehavior()->PrepareAttackOn(owner);
}

// Picks the parcel where the armies meet, among the parcels they stand in and the estates of the
// house. If the route of some army needs a ship, the first port found replaces the target, so that
// the armies gather on the way to that port. A house with no usable candidate fails the mission.
void cMission::ChooseGatheringParcel()
{
    int32_t t = GetTargetParcelID();
    for (cServerResourceArmyData* a : m_Armies)
    {
        const float zero = 0.0f;
        int32_t ports[2] = {-1, -1};
        bool ok = false;
        cParcelThreatMap::EstimateRoute(&zero, a->GetParcelID(), t, true, ports, ok);
        if (ok && ports[0] != -1)
        {
            t = ports[0];
            break;
        }
    }
    int32_t tx = 0, ty = 0;
    const bool hasTarget = ParcelCentreTile(t, tx, ty);
    std::vector<int32_t> candidates;
    for (const cServerResourceArmyData* a : m_Armies)
        candidates.push_back(a->GetParcelID());
    if (const cPlayer* house = gGame.GetPlayer(m_iHouse))
        if (const cRegionList* regions = gGame.GetRegionList())
            for (int32_t id : house->GetOwnedRegions())
                if (const cRegion* r = regions->GetRegion(id))
                    candidates.push_back(r->m_iEstateParcelId);
    float best = FLT_MAX;
    m_iGatheringParcel = -1;
    for (int32_t c : candidates)
    {
        int32_t cx = 0, cy = 0;
        if (c < 0 || !ParcelCentreTile(c, cx, cy))
            continue;
        // The cost is the longest way any army has to the candidate plus the way on to the target.
        // Armies 10 and 4 tiles away with 20 tiles left give 30; a candidate at 6 and 7 tiles with
        // 22 left gives 29 and wins. On equal cost the earlier candidate stays, so army parcels go
        // before estates.
        float cost = 0.0f;
        for (const cServerResourceArmyData* a : m_Armies)
        {
            int32_t ax, ay;
            MissionArmyTile(*a, ax, ay);
            cost = std::max(cost, MissionTileDistance(ax, ay, cx, cy));
        }
        if (hasTarget)
            cost += MissionTileDistance(cx, cy, tx, ty);
        if (cost < best)
            best = cost, m_iGatheringParcel = c;
    }
    if (m_iGatheringParcel < 0)
    {
        m_iResult = kFailed;
        m_GatheringPoint[0] = m_GatheringPoint[1] = 0.0f;
        return;
    }
    int32_t gx = 0, gy = 0;
    if (const cParcelRegion* r = gGame.GetParcelRegion(m_iGatheringParcel))
        r->GetRandomTileNearCenter(gx, gy);
    TileWorldCentre(gx, gy, m_GatheringPoint);
}

// Brings several armies closer to being one, and is called again at each step until RebuildArmies
// finds a single army. The first pass takes out armies that cannot be commanded and pairs whose
// merge is under way, and cancels merge orders that can no longer work. The second pass groups
// what is left by nearness and gives new merge or move orders. The list unsorted holds the armies
// still without a decision.
void cMission::StepMergeArmies()
{
    std::vector<cServerResourceArmyData*> unsorted = m_Armies;
    auto take = [&unsorted](const cServerResourceArmyData* a)
    { unsorted.erase(std::remove(unsorted.begin(), unsorted.end(), a), unsorted.end()); };
    for (cServerResourceArmyData* a : m_Armies)
    {
        // An earlier army may have taken this one out as its merge target.
        if (std::find(unsorted.begin(), unsorted.end(), a) == unsorted.end())
            continue;
        if (!a->IsCommandable())
        {
            take(a);
            continue;
        }
        const cServerArmyOrder* o = a->GetCurrentOrder();
        if (!o || o->GetKind() != cServerArmyOrder::KIND_MERGE_ARMY)
            continue;
        const int32_t targetID = static_cast<const cServerArmyOrderArmy*>(o)->m_iArmyID;
        cServerResourceArmyData* target = nullptr;
        for (cServerResourceArmyData* b : m_Armies)
            if (b != a && b->GetID() == targetID)
                target = b;
        int32_t troops = 0, others = 0;
        if (target && a->CanMergeWith(*target, troops, others, 0))
        {
            // Both sides are settled, so the second pass must not give them other orders. The
            // target has to be reachable and hold still: a garrisoned one is sent to a tile near
            // its parcel's centre, and any other has its orders cancelled.
            take(a), take(target);
            if (target->m_uFlags & cServerResourceArmyData::FLAG_GARRISONS)
            {
                int32_t px = 0, py = 0;
                if (const cParcelRegion* r = gGame.GetParcelRegion(target->GetParcelID()))
                    r->GetRandomTileNearCenter(px, py);
                if (cServerResourceArmyAI* ai = MissionAIOf(*target))
                    ai->OrderMove(px, py);
            }
            else if (target->GetCurrentOrder())
                if (cServerResourceArmyAI* ai = MissionAIOf(*target))
                    ai->CancelOrders();
        }
        else
            a->CancelOrders();
    }
    if (unsorted.empty())
        return;
    int32_t gx = 0, gy = 0;
    if (cKingdomMap* map = MissionMap())
        map->PointToTile(m_GatheringPoint[0], m_GatheringPoint[1], gx, gy);
    while (!unsorted.empty())
    {
        // An army already in the gathering parcel is preferred as the seed, so that the group
        // forms there. The seed is put into its own group whatever its distance, so each round
        // shortens the list and the loop ends.
        cServerResourceArmyData* seed = unsorted.front();
        for (cServerResourceArmyData* a : unsorted)
            if (a->GetParcelID() == m_iGatheringParcel && m_iGatheringParcel != -1)
            {
                seed = a;
                break;
            }
        std::vector<cServerResourceArmyData*> group;
        for (cServerResourceArmyData* a : unsorted)
        {
            // An unknown parcel counts as 100 away, too far to group. Without a distance function
            // just armies in the same parcel are near each other; with one, a distance of 1 still
            // counts as near.
            const int32_t pa = seed->GetParcelID(), pb = a->GetParcelID();
            const int32_t d = pa == -1 || pb == -1 ? 100
                              : cPlayer::s_pParcelDistance ? cPlayer::s_pParcelDistance(pa, pb)
                                                           : (pa == pb ? 0 : 100);
            if (a == seed || d <= 1)
                group.push_back(a);
        }
        for (cServerResourceArmyData* a : group)
            take(a);
        if (group.size() == 1)
        {
            if (cServerResourceArmyAI* ai = MissionAIOf(*group[0]))
                ai->OrderMove(gx, gy);
            continue;
        }
        // The army nearest to the gathering point waits and the others merge into it. Squared
        // distances are enough to compare. If it is in combat its orders are left alone, but the
        // others are still sent to it.
        cServerResourceArmyData* stay = group[0];
        float best = FLT_MAX;
        for (cServerResourceArmyData* a : group)
        {
            const float dx = a->GetPosition()[0] - m_GatheringPoint[0], dy = a->GetPosition()[1] - m_GatheringPoint[1];
            if (dx * dx + dy * dy < best)
                best = dx * dx + dy * dy, stay = a;
        }
        if (!(stay->m_uFlags & cServerResourceArmyData::FLAG_IN_COMBAT))
            if (cServerResourceArmyAI* ai = MissionAIOf(*stay))
                ai->CancelOrders();
        for (cServerResourceArmyData* a : group)
            if (a != stay)
                if (cServerResourceArmyAI* ai = MissionAIOf(*a))
                    ai->OrderMergeArmy(stay->GetID());
    }
}

// Chooses the parcel from which the army sets out for t, and fills ports with the sea leg of that
// route, or -1 for none. All parcels of the region around a are compared by route cost. When a has
// no server parcel or no region, a itself is the answer if a route exists. The result -1 means
// that t cannot be reached.
int32_t cMission::FindStagingParcel(int32_t a, const cStrengthVector& strength, int32_t t, int32_t ports[2])
{
    ports[0] = ports[1] = -1;
    if (t == -1)
        return -1;
    const float factor = strength.m_fNormal;
    bool ok = false;
    if (!FindServerParcel(a))
    {
        cParcelThreatMap::EstimateRoute(&factor, a, t, true, cParcelThreatMap::kNoPorts, ok);
        return ok ? a : -1;
    }
    const cParcelRegion* ar = gGame.GetParcelRegion(a);
    const cRegion* region = ar ? ar->GetRegion() : nullptr;
    if (!region)
    {
        cParcelThreatMap::EstimateRoute(&factor, a, t, true, cParcelThreatMap::kNoPorts, ok);
        return ok ? a : -1;
    }
    int32_t ax = 0, ay = 0, tx = 0, ty = 0;
    ParcelCentreTile(a, ax, ay);
    ParcelCentreTile(t, tx, ty);
    int32_t best = -1;
    float bestCost = FLT_MAX, bestD = FLT_MAX;
    for (int32_t p : region->m_Parcels)
    {
        int32_t routePorts[2] = {-1, -1};
        const float cost = cParcelThreatMap::EstimateRoute(&factor, p, t, false, routePorts, ok);
        if (!ok)
            continue;
        const cServerResourceParcel* sp = FindServerParcel(p);
        int32_t sx = 0, sy = 0;
        if (sp)
            sp->GetSeedColRow(sx, sy);
        int32_t ex = tx, ey = ty;
        if (routePorts[0] != -1)
            if (const cServerResourceParcel* port = FindServerParcel(routePorts[0]))
                port->GetCastleSiteTile(ex, ey);
        // Breaks ties between equal route costs: a tenth of the walk to the parcel plus the way
        // from there to the target, or to the embarkation port when the route has one. A walk of
        // 10 with 20 to go gives 21; a walk of 30 with 17 to go gives 20 and wins.
        const float d = 0.1f * MissionTileDistance(ax, ay, sx, sy) + MissionTileDistance(sx, sy, ex, ey);
        // The first parcel with a route is taken whatever it costs; later ones must beat it. The
        // ports are stored along with it, because they belong to that parcel's route.
        if (best == -1 || cost < bestCost || (cost == bestCost && d < bestD))
        {
            best = p, bestCost = cost, bestD = d;
            ports[0] = routePorts[0], ports[1] = routePorts[1];
        }
    }
    return best;
}

// Answers true once the army is in the parcel, on whatever tile, so callers repeat the call at
// each step. A move already ordered to the same tile is left running, since giving it again at
// each step would restart it.
bool cMission::MoveArmyToward(cServerResourceArmyData& army, int32_t parcel, int32_t tileX, int32_t tileY)
{
    if (army.GetParcelID() == parcel)
        return true;
    if (!army.IsCommandable())
        return false;
    const cServerArmyOrder* o = army.GetCurrentOrder();
    const bool moving = o && o->GetKind() == cServerArmyOrder::KIND_MOVE &&
                        static_cast<const cServerArmyOrderMove*>(o)->m_iTargetColumn == tileX &&
                        static_cast<const cServerArmyOrderMove*>(o)->m_iTargetRow == tileY;
    if (!moving)
        if (cServerResourceArmyAI* ai = MissionAIOf(army))
            ai->OrderMove(tileX, tileY);
    return false;
}

// During a sea leg m_iResult holds the port parcel to reach, the same field that otherwise carries
// kFailed. Arrival means being commandable again in that parcel; the field is then set to -1, and
// a negative value counts as arrived.
bool cMission::ArrivedAtPort(const cServerResourceArmyData& army)
{
    if (m_iResult < 0)
        return true;
    if (!army.IsCommandable() || army.GetParcelID() != m_iResult)
        return false;
    m_iResult = -1;
    return true;
}

namespace
{
void MissionRandomStagingTile(int32_t parcel, int32_t tile[2])
{
    tile[0] = tile[1] = 0;
    if (const cParcelRegion* r = gGame.GetParcelRegion(parcel))
        r->GetRandomTileNearCenter(tile[0], tile[1]);
}
}  // namespace

// Answers true when the single army stands ready and the subclass may act. State 0 splits off
// foreign knights, 1 waits for the split, 2 merges the armies and picks a staging parcel, 3 walks
// there and embarks, 6 waits for the landing, 7 walks to a second staging parcel, 8 is done.
// States 0 to 3 fall through, so a lone army already in place can pass them in one call. A delay
// above 0 asks the caller to wait; failure is reported by kFailed in m_iResult, not by the return
// value.
bool cMission::StepArmies(float& delay)
{
    delay = 0.0f;
    switch (m_iStepState)
    {
    case 0:
        // One split per army is enough, hence the break at the first knight from outside the
        // mission. The delay adds up: two such armies give 4.0.
        for (cServerResourceArmyData* a : m_Armies)
            for (int32_t i = 0; i < a->GetKnightCount(); ++i)
                if (!HoldsKnight(a->GetKnight(i)))
                {
                    if (cServerResourceArmyAI* ai = MissionAIOf(*a))
                        ai->SplitArmy();
                    delay += 2.0f;
                    break;
                }
        m_iStepState = 1;
        if (delay > 0.0f)
            return false;
        [[fallthrough]];
    // The split is checked, not ordered again. Control is taken and the gathering parcel chosen
    // once no foreign knight is left.
    case 1:
        for (const cServerResourceArmyData* a : m_Armies)
            for (int32_t i = 0; i < a->GetKnightCount(); ++i)
                if (!HoldsKnight(a->GetKnight(i)))
                {
                    delay = 2.0f;
                    return false;
                }
        SetControl(1);
        m_iStepState = 2;
        RenewExpiry();
        ChooseGatheringParcel();
        if (m_iResult == kFailed)
            return false;
        [[fallthrough]];
    case 2:
        // The expiry is not renewed while two or more armies remain, so a merge that makes no
        // progress ends the mission after kExpirySeconds.
        if (m_Armies.size() >= 2)
        {
            StepMergeArmies();
            return false;
        }
        if (m_Armies.empty())
            return false;
        RenewExpiry();
        {
            cServerResourceArmyData& a = *m_Armies[0];
            int32_t ports[2];
            const cStrengthVector s = a.m_pObject ? GetArmyStrengthVector(a.m_pObject) : cStrengthVector{};
            const int32_t t = GetTargetParcelID();
            m_iStagingParcel = FindStagingParcel(a.GetParcelID(), s, t, ports);
            if (m_iStagingParcel == -1)
            {
                m_iResult = kFailed;
                return false;
            }
            // Staging in the target itself would mean walking into it before the subclass gives
            // its order. The army stays in its own parcel instead, and the walk of state 3 is over
            // at once.
            if (m_iStagingParcel == t)
                m_iStagingParcel = a.GetParcelID();
            m_iEmbarkPort = ports[0], m_iDisembarkPort = ports[1];
            MissionRandomStagingTile(m_iStagingParcel, m_StagingTile);
            m_iStepState = 3;
        }
        [[fallthrough]];
    case 3:
        if (m_Armies.empty() || !MoveArmyToward(*m_Armies[0], m_iStagingParcel, m_StagingTile[0], m_StagingTile[1]))
            return false;
        RenewExpiry();
        if (m_iEmbarkPort != -1)
            m_Armies[0]->OrderSeaTravel(m_iEmbarkPort, m_iDisembarkPort);
        // For ports 12 and 40 the army is sent to sea, m_iResult becomes 40 and state 6 waits for
        // parcel 40. For a land route both ports are -1, m_iResult becomes -1, and state 8 lets
        // this same call answer true.
        m_iResult = m_iDisembarkPort;
        m_iStepState = m_iDisembarkPort == -1 ? 8 : 6;
        return m_iStepState == 8;
    case 6:
    {
        if (m_Armies.empty() || !ArrivedAtPort(*m_Armies[0]))
            return false;
        int32_t ports[2];
        cServerResourceArmyData& a = *m_Armies[0];
        const cStrengthVector s = a.m_pObject ? GetArmyStrengthVector(a.m_pObject) : cStrengthVector{};
        // The first staging parcel lay on the near shore, so a new one is chosen from where the
        // army landed. Its strength is measured again too, and the old ports are cleared because
        // that leg is done.
        m_iStagingParcel = FindStagingParcel(a.GetParcelID(), s, GetTargetParcelID(), ports);
        m_iEmbarkPort = m_iDisembarkPort = -1;
        if (m_iStagingParcel == -1)
        {
            m_iResult = kFailed;
            return false;
        }
        MissionRandomStagingTile(m_iStagingParcel, m_StagingTile);
        m_iStepState = 7;
        return false;
    }
    case 7:
        if (m_Armies.empty() || !MoveArmyToward(*m_Armies[0], m_iStagingParcel, m_StagingTile[0], m_StagingTile[1]))
            return false;
        m_iStepState = 8;
        RenewExpiry();
        return true;
    default:
        return true;
    }
}

// ---- the subclasses

float cMissionAttackArmy::Update()
{
    float delay = 0.0f;
    switch (m_iState)
    {
    case 0:
        if (cServerResourceArmy* target = MissionFindArmy(m_iTargetArmy))
            PrepareAttack(target->GetOwnerPlayerID());
        m_iStepState = 0, m_iState = 1;
        break;
    case 1:
        if (StepArmies(delay))
            m_iState = 2;
        break;
    // The order is given again at each update. The delay is set just when it was accepted, so a
    // refused order is tried again without a pause.
    default:
        if (!m_Armies.empty())
            if (cServerResourceArmyAI* ai = MissionAIOf(*m_Armies[0]); ai && ai->OrderAttackArmy(m_iTargetArmy))
                delay = 2.0f;
        break;
    }
    return delay;
}

bool cMissionAttackArmy::IsFinished()
{
    const cServerResourceArmy* target = MissionFindArmy(m_iTargetArmy);
    return !target || !target->GetArmyData().CanReceiveOrders() ||
           (target->GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) || m_iResult == kFailed;
}

int32_t cMissionAttackArmy::GetTargetParcelID() const
{
    const cServerResourceArmy* target = MissionFindArmy(m_iTargetArmy);
    return target ? target->GetArmyData().GetParcelID() : -1;
}

// Kind and owner are recorded at the start, and IsFinished later compares the parcel with them.
// For a missing parcel the fields keep their defaults.
cMissionAttackEstate::cMissionAttackEstate(const cArmyTaskPlan& plan)
    : cMission(plan), m_iTargetParcel(plan.m_pTask->m_iTargetID)
{
    if (const cServerResourceParcel* p = FindServerParcel(m_iTargetParcel))
        m_iParcelKind = p->GetKind(), m_iOwner = p->GetOwnerPlayerID();
}

float cMissionAttackEstate::Update()
{
    float delay = 0.0f;
    switch (m_iState)
    {
    case 0:
        PrepareAttack(m_iOwner);
        m_iStepState = 0, m_iState = 1;
        break;
    case 1:
        if (StepArmies(delay))
            m_iState = 2;
        break;
    default:
        if (m_Armies.empty())
            break;
        // An attack already running in the target parcel is left alone; a new order would
        // interrupt it.
        if (m_Armies[0]->GetParcelID() == m_iTargetParcel &&
            MissionOrderKind(*m_Armies[0]) == cServerArmyOrder::KIND_ATTACK_PARCEL)
            break;
        SetControl(0);
        if (cServerResourceArmyAI* ai = MissionAIOf(*m_Armies[0]); ai && ai->OrderAttackParcel(m_iTargetParcel))
            delay = 4.0f;
        break;
    }
    return delay;
}

// Judges just a parcel that has changed hands since the mission began: taken by the house itself
// or by an owner with a relation above 2. With the owner unchanged it answers false, even if the
// relation has improved since.
bool cMissionAttackEstate::OwnerTurnedFriendly(const cServerResourceParcel* parcel) const
{
    const int32_t owner = parcel->GetOwnerPlayerID();
    return owner != m_iOwner && (owner == m_iHouse || (owner >= 0 && MissionRelation(m_iHouse, owner) > 2));
}

namespace
{
// Fortification rank by parcel kind: a change to a higher rank ends an attack.
constexpr int32_t MissionkFortificationRank[10] = {-1, 0, -1, 3, -1, 0, -1, 1, -1, 0};
// Kinds outside 0 to 9 rank -1. IsFinished ends the attack when the rank rises: from kind 1 (rank
// 0) to kind 7 (rank 1) it stops, from 7 to 1 it goes on.
int32_t MissionRank(int32_t kind) { return kind >= 0 && kind < 10 ? MissionkFortificationRank[kind] : -1; }
}  // namespace

bool cMissionAttackEstate::IsFinished()
{
    const cServerResourceParcel* p = FindServerParcel(m_iTargetParcel);
    if (!p || m_iResult == kFailed)
        return true;
    return MissionRank(p->GetKind()) > MissionRank(m_iParcelKind) || OwnerTurnedFriendly(p);
}

// Stricter than the estate attack: any change of kind ends it, and so does a productivity of 9 or
// less, when the razing has done its work.
bool cMissionRazeParcel::IsFinished()
{
    const cServerResourceParcel* p = FindServerParcel(m_iTargetParcel);
    if (!p || m_iResult == kFailed)
        return true;
    return p->GetKind() != m_iParcelKind || OwnerTurnedFriendly(p) || p->GetProductivity() <= 9;
}

cMissionPillageParcel::cMissionPillageParcel(const cArmyTaskPlan& plan)
    : cMission(plan), m_iTargetParcel(plan.m_pTask->m_iTargetID)
{
    if (const cServerResourceParcel* p = FindServerParcel(m_iTargetParcel))
        m_iOwner = p->GetOwnerPlayerID(), m_iParcelKind = p->GetKind();
}

float cMissionPillageParcel::Update()
{
    float delay = 0.0f;
    switch (m_iState)
    {
    case 0:
        if (FindServerParcel(m_iTargetParcel))
            PrepareAttack(m_iOwner);
        m_iStepState = 0, m_iState = 1;
        break;
    case 1:
        if (StepArmies(delay))
            m_iState = 2;
        break;
    default:
        if (m_Armies.empty())
            break;
        if (m_Armies[0]->GetParcelID() == m_iTargetParcel)
            GetServerGame().ProcessMessageArmyPillage(m_Armies[0]->GetID(), true);
        else
            GetServerGame().ProcessMessageArmyMoveToParcel(m_Armies[0]->GetID(), m_iTargetParcel);
        break;
    }
    return delay;
}

bool cMissionPillageParcel::IsFinished()
{
    const cServerResourceParcel* p = FindServerParcel(m_iTargetParcel);
    if (!p || m_iResult == kFailed || p->GetKind() != m_iParcelKind)
        return true;
    const int32_t owner = p->GetOwnerPlayerID();
    if (owner != m_iOwner && (owner == m_iHouse || (owner >= 0 && MissionRelation(m_iHouse, owner) > 2)))
        return true;
    return m_iState == 2 && !m_Armies.empty() && MissionOrderKind(*m_Armies[0]) != cServerArmyOrder::KIND_PILLAGING;
}

// The parcel object is kept besides its ID so that IsFinished can tell when the table holds
// another object, or none, under that ID. HasArrived reads the kept pointer, which the prune
// before each update has just compared with the table.
cMissionDefendParcel::cMissionDefendParcel(const cArmyTaskPlan& plan)
    : cMission(plan), m_iTargetParcel(plan.m_pTask->m_iTargetID), m_pParcel(FindServerParcel(m_iTargetParcel))
{
}

// For a parcel that can hold an army, arrival means that the army carries the flag and names this
// parcel as its target; standing in the parcel is not enough.
bool cMissionDefendParcel::HasArrived() const
{
    if (m_Armies.empty() || !m_pParcel)
        return false;
    const cServerResourceArmyData& a = *m_Armies[0];
    if (const cServerResourceParcel* p = FindServerParcel(m_iTargetParcel); p && p->CanHoldArmy(0))
        return (a.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) && a.m_iTargetParcelId == m_iTargetParcel;
    // A parcel that holds no army: released once the army has left the seed tile.
    int32_t sx = 0, sy = 0, ax = 0, ay = 0;
    m_pParcel->GetSeedColRow(sx, sy);
    a.GetTilePosition(ax, ay);
    return ax != sx || ay != sy;
}

float cMissionDefendParcel::Update()
{
    float delay = 0.0f;
    switch (m_iState)
    {
    case 0:
        m_iStepState = 0, m_iState = 1;
        break;
    case 1:
        if (StepArmies(delay))
            m_iState = 2;
        break;
    case 2:
        if (HasArrived())
            SetControl(0), m_iState = 3;
        break;
    default:
        break;
    }
    return delay;
}

bool cMissionDefendParcel::IsFinished()
{
    if (FindServerParcel(m_iTargetParcel) != m_pParcel || m_iState == 3 || m_iResult == kFailed)
        return true;
    // An army that can take no orders ends the defence, with one exception: fighting in the target
    // parcel is what it was sent for, so it may go on there.
    for (const cServerResourceArmyData* a : m_Armies)
        if (!a->CanReceiveOrders() &&
            (!(a->m_uFlags & cServerResourceArmyData::FLAG_IN_COMBAT) || a->GetParcelID() != m_iTargetParcel))
            return true;
    return false;
}

float cMissionReinforceBattle::Update()
{
    float delay = 0.0f;
    switch (m_iState)
    {
    case 0:
        m_iStepState = 0, m_iState = 1;
        break;
    case 1:
        if (StepArmies(delay))
            m_iState = 2;
        break;
    default:
    {
        if (m_Armies.empty() || MissionOrderKind(*m_Armies[0]) == cServerArmyOrder::KIND_GOTO_COMBAT)
            break;
        // Reached as long as the army has no order to join a combat. Control is given up on each
        // pass, before the combat is looked up.
        SetControl(0);
        const cServerResourceBattleObject* combat = MissionFindCombat(m_iTargetCombat);
        if (!combat)
            break;
        int32_t cx = 0, cy = 0;
        const float* at = combat->GetBattleData().GetPosition();
        if (cKingdomMap* map = MissionMap())
            map->PointToTile(at[0], at[1], cx, cy);
        // The army is sent to a tile beside the battle, drawn with offsets from -1 and 2. The
        // battle's own tile is the preset, used when the map cannot be searched. An army already
        // near gets no new order here, but the delay applies to it as well.
        if (!m_Armies[0]->IsNearTile(cx, cy))
        {
            int32_t tx = cx, ty = cy;
            FindOpenTileNear(cx, cy, -1, 2, tx, ty);
            if (cServerResourceArmyAI* ai = MissionAIOf(*m_Armies[0]))
                ai->OrderMove(tx, ty);
        }
        delay = 2.0f;
        break;
    }
    }
    return delay;
}

// The mission has done its part once the army is in combat. It also ends when the battle is gone,
// since then there is nothing left to join.
bool cMissionReinforceBattle::IsFinished()
{
    return !MissionFindCombat(m_iTargetCombat) || m_iResult == kFailed ||
           (!m_Armies.empty() && (m_Armies[0]->m_uFlags & cServerResourceArmyData::FLAG_IN_COMBAT));
}

int32_t cMissionReinforceBattle::GetTargetParcelID() const
{
    const cServerResourceBattleObject* combat = MissionFindCombat(m_iTargetCombat);
    if (!combat)
        return -1;
    const float* p = combat->GetBattleData().GetPosition();
    return ParcelAtPoint(p[0], p[1]);
}

// ---- cMissionList

cMission* cMissionList::CreateMission(const cArmyTaskPlan& plan)
{
    switch (plan.m_pTask->m_iKind)
    {
    case TASK_ATTACK_ARMY: return new cMissionAttackArmy(plan);
    case TASK_ATTACK_ESTATE: return new cMissionAttackEstate(plan);
    case TASK_PILLAGE_PARCEL: return new cMissionPillageParcel(plan);
    case TASK_RAZE_PARCEL: return new cMissionRazeParcel(plan);
    case TASK_DEFEND_PARCEL: return new cMissionDefendParcel(plan);
    case TASK_REINFORCE_BATTLE: return new cMissionReinforceBattle(plan);
    default: return nullptr;
    }
}

cMission* cMissionList::FindTask(int32_t kind, int32_t target) const
{
    for (cMission* m : m_Missions)
        if (m->m_iKind == kind && m->m_iTargetID == target)
            return m;
    return nullptr;
}

void cMissionList::Delete(size_t i)
{
    delete m_Missions[i];
    m_Missions.erase(m_Missions.begin() + std::ptrdiff_t(i));
}

void cMissionList::Clear()
{
    for (cMission* m : m_Missions)
        delete m;
    m_Missions.clear();
}

void cMissionList::FindMissionOfKnight(const cKnight* knight, int32_t& kind, int32_t& target, bool& started) const
{
    kind = TASK_NONE, target = -1, started = false;
    for (const cMission* m : m_Missions)
        if (m->HoldsKnight(knight))
        {
            kind = m->m_iKind, target = m->m_iTargetID, started = m->HasStarted();
            return;
        }
}

bool cMissionList::HasMissionForTask(int32_t kind, int32_t target) const
{
    const cMission* m = FindTask(kind, target);
    return m && m->HasStarted();
}

// Tells whether a plan is worth adding. It must score strictly above a mission for the same task.
// With fewer than five missions that is enough, and so it is when the old mission has not started,
// since replacing it does not lengthen the list. Otherwise it must score more than twice the
// lowest mission not yet started: for scores 3 and 4 it needs more than 6. If all have started,
// lowest stays FLT_MAX, its double is infinite and the plan is refused.
bool cMissionList::AcceptPlan(const cArmyTaskPlan& plan) const
{
    const cMission* same = FindTask(plan.m_pTask->m_iKind, plan.m_pTask->m_iTargetID);
    if (same && !(plan.m_fInitialScore > same->m_fScore))
        return false;
    if (m_Missions.size() < 5)
        return true;
    if (same && !same->HasStarted())
        return true;
    float lowest = FLT_MAX;
    for (const cMission* m : m_Missions)
        if (!m->HasStarted())
            lowest = std::min(lowest, m->m_fScore);
    return plan.m_fInitialScore > 2.0f * lowest;
}

void cMissionList::AddPlan(const cArmyTaskPlan& plan)
{
    // The same task with the same knights keeps the running mission, because a new one would start
    // again at the split and lose the ground already covered.
    if (const cMission* same = FindTask(plan.m_pTask->m_iKind, plan.m_pTask->m_iTargetID);
        same && same->m_Knights.size() == plan.m_Resources.size())
    {
        bool all = true;
        for (const cArmyResource* r : plan.m_Resources)
            all = all && same->HoldsKnight(r->m_pKnight);
        if (all)
            return;
    }
    // Every mission that shares the task or a knight goes, so a knight serves in one mission at a
    // time. The walk runs backwards because Delete shifts the entries behind i.
    for (size_t i = m_Missions.size(); i-- > 0;)
    {
        const cMission* m = m_Missions[i];
        bool drop = m->m_iKind == plan.m_pTask->m_iKind && m->m_iTargetID == plan.m_pTask->m_iTargetID;
        for (const cArmyResource* r : plan.m_Resources)
            drop = drop || m->HoldsKnight(r->m_pKnight);
        if (drop)
            Delete(i);
    }
    cMission* m = CreateMission(plan);
    if (!m)
        return;
    // New missions go to the front, so UpdateMissions steps them before the older ones.
    m_Missions.insert(m_Missions.begin(), m);
    if (m_Missions.size() > 5)
    {
        // Above five missions, the lowest-scored one that has not started is deleted, which can be
        // the one just added. The comparison is strict, so of two equal scores the one nearer the
        // front, the newer, goes. The list size stands for nothing found: when all have started,
        // none is deleted.
        size_t lowest = m_Missions.size();
        for (size_t i = 0; i < m_Missions.size(); ++i)
            if (!m_Missions[i]->HasStarted() &&
                (lowest == m_Missions.size() || m_Missions[i]->m_fScore < m_Missions[lowest]->m_fScore))
                lowest = i;
        if (lowest < m_Missions.size())
            Delete(lowest);
    }
}

void cMissionList::CollectMissionKnights(std::vector<cKnight*>& out) const
{
    for (const cMission* m : m_Missions)
        for (cKnight* k : m->m_Knights)
            if (k->GetData().GetArmy())
            {
                out.push_back(k);
                KnightsLog(u"cMission#2 m_taskID = %d,%d,%d adds iKnightID = %d\n", m->m_iHouse, m->m_iKind,
                           m->m_iTargetID, k->GetID());
            }
}

// The order of the tests matters: RebuildArmies has to succeed before IsFinished may read the
// armies. After a deletion the next mission has moved into slot i, so i stays.
void cMissionList::PruneMissions()
{
    for (size_t i = 0; i < m_Missions.size();)
    {
        cMission* m = m_Missions[i];
        if (m->m_iExpiry < MissionNow() || !m->RebuildArmies() || m->IsFinished())
            Delete(i);
        else
            ++i;
    }
}

float cMissionList::UpdateMissions()
{
    PruneMissions();
    // The first mission that asks for a delay ends the round. If the second of three returns 2.0,
    // the third is not stepped in this call and the caller gets 2.0; later missions get their turn
    // when those before them return 0.
    for (cMission* m : m_Missions)
        if (const float d = m->Update(); d != 0.0f)
            return d;
    return 0.0f;
}

// Sends armies home whose knights serve in no mission. A commandable army goes to the nearest
// estate of its house, one on a ship to the nearest port parcel where its owner may land. Armies
// in another condition are left alone, as are those for which no destination is found.
void cMissionList::ReturnIdleArmies(const std::vector<cKnight*>& knights) const
{
    std::vector<cServerResourceArmyData*> armies;
    for (const cKnight* k : knights)
    {
        bool held = false;
        for (const cMission* m : m_Missions)
            held = held || m->HoldsKnight(k);
        cServerResourceArmyData* a = k->GetData().GetArmy();
        if (!held && a && std::find(armies.begin(), armies.end(), a) == armies.end())
            armies.push_back(a);
    }
    for (cServerResourceArmyData* a : armies)
    {
        const cPlayer* house = gGame.GetPlayer(a->m_iOwnerPlayerId);
        if (!house)
            continue;
        const float* pos = a->GetPosition();
        if (a->IsCommandable())
        {
            int32_t best = -1;
            float bestD = FLT_MAX;
            if (const cRegionList* regions = gGame.GetRegionList())
                for (int32_t id : house->GetOwnedRegions())
                    if (const cRegion* r = regions->GetRegion(id))
                    {
                        float c[2];
                        if (!ParcelSeedCentre(FindServerParcel(r->m_iEstateParcelId), c))
                            continue;
                        const float d = OctileDistance(pos[0] - c[0], pos[1] - c[1]);
                        if (d < bestD)
                            bestD = d, best = r->m_iEstateParcelId;
                    }
            if (best != -1 && gGame.GetMessageSystem())
                gGame.GetMessageSystem()->ServerArmyMoveToParcel(a->GetID(), best);
        }
        else if (a->m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP)
        {
            int32_t best = -1;
            float bestD = FLT_MAX;
            for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
            {
                const cServerResourceParcel* p = FindServerParcel(id);
                float c[2];
                // ParcelSeedCentre stands last because it fills c, which is read below just when
                // all the tests have passed.
                if (!p || !p->HasPort() || !p->IsFriendlyLandingParcel(a->m_iOwnerPlayerId) || !ParcelSeedCentre(p, c))
                    continue;
                const float dx = pos[0] - c[0], dy = pos[1] - c[1];
                if (dx * dx + dy * dy < bestD)
                    bestD = dx * dx + dy * dy, best = id;
            }
            if (best != -1)
                if (cServerResourceArmyAI* ai = MissionAIOf(*a))
                    ai->OrderShipToParcel(best);
        }
    }
}

// Clearing the knights marks the whole mission for removal: RebuildArmies fails on an empty list,
// so the next prune deletes it. The list itself is not changed here, so a walk over the missions
// stays valid. One match is enough, because AddPlan keeps a knight out of two missions.
void cMissionList::ReleaseKnight(const cKnight* knight)
{
    for (cMission* m : m_Missions)
        if (m->HoldsKnight(knight))
        {
            m->m_Knights.clear();
            return;
        }
}
