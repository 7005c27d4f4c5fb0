/*
 * Keeps one side's view of a battle and decides from it what that side does next. Init sets the
 * role and the per-company records; Refresh then measures strengths, regions and footprints,
 * rebuilds the own, enemy and idle lists, and settles the plan. The queries score companies, wall
 * sections and targets from those lists, so their answers are as fresh as the last Refresh. A
 * besieger's plan also fixes a target region and a breach cell and point, which the target and
 * ladder methods share. The lists hold pointers into the record vector, so records may grow only
 * before the lists are rebuilt.
 */
#include "battle/cBattleSideController.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

#include "ai/AIEvaluation.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/Geometry.h"
#include "resource/cServerGame.h"

// One set of values shared by the controllers of all sides; DecidePlan reads the sally ratio from
// it.
cBattleSideTuning g_BattleSideTuning;

namespace
{
using Company = cServerBattleCompany;
using Component = cServerBattleCastleComponent;
using Gatehouse = cServerBattleCastleComponentGatehouse;

// Castle regions are held as bits of a uint32_t, so a region past the 32nd has no bit. The same
// bound caps the places collected for the breach search.
constexpr int32_t kMaxRegions = 32;
// Claims are stored as x, y pairs in one flat list, so 10 claims fill 20 entries.
constexpr int32_t kMaxLadderClaims = 10;

// The larger axis difference plus 0.3 times the smaller one.
float ScoreDistance(float ax, float ay, float bx, float by)
{
    // Close to the true distance without a square root: offsets of 30 and 40 give 40 + 0.3 * 30 =
    // 49 where the exact value is 50. The bonuses and penalties added to scores are therefore in
    // world units.
    const float dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
    return dx > dy ? dx + 0.3f * dy : dy + 0.3f * dx;
}

float DistanceSquared(const cVector2f& a, const cVector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// On failure the output keeps its old value. ChooseWallSection relies on this by filling in a
// fallback position first.
bool UnitPosition(const cServerBattleUnit* unit, cVector2f& out)
{
    const cServerBattleGameObjectData* data = unit ? unit->GetData() : nullptr;
    if (!data)
        return false;
    out = data->GetPosition();
    return true;
}

// A missing object and one without data both give a default vector, so the caller cannot tell them
// from a real place.
cVector2f ObjectPosition(const cServerBattleGameObject* object)
{
    const cServerBattleGameObjectData* data = object ? object->GetData() : nullptr;
    return data ? data->GetPosition() : cVector2f();
}

bool IsWithdrawnOrSurrendered(const Company& c)
{
    return c.m_iState == Company::STATE_WITHDRAWN || c.m_iState == Company::STATE_SURRENDERED;
}
bool IsRoutingOrResting(const Company& c)
{
    return c.m_iState == Company::STATE_ROUTING || c.m_iState == Company::STATE_RESTING;
}

// Reduces a mask of several regions to one, the earliest in the battle's inner region list: binary
// 1100 gives 0100, and 0 stays 0. Unsigned subtraction makes the wrap well defined.
uint32_t LowestBit(uint32_t mask) { return mask & (0u - mask); }

// The angle between two directions, 0..half a turn.
cFixed AngleBetween(cFixed a, cFixed b)
{
    // A full turn is 0x10000 raw, and the mask folds a negative difference back into it. For
    // 0x1000 and 0xF000 the difference becomes 0x2000; with the two swapped it is 0xE000, which
    // the next step turns into 0x2000 as well.
    int32_t d = int32_t(uint32_t(a.raw - b.raw) & 0xFFFFu);
    if (d > 0x8000)
        d = 0x10000 - d;
    return cFixed::FromRaw(d);
}

// 0 front, 1 flank, 2 rear of a direction against a facing and a front arc.
int32_t ArcClass(cFixed direction, cFixed facing, cFixed arc)
{
    // The arc is a half-angle to each side of the facing, mirrored for the rear. With an arc of
    // 0x2000, offsets below 0x2000 are front, from 0x6000 on they are rear, and those between are
    // flank.
    const cFixed off = AngleBetween(direction, facing);
    if (off.raw < arc.raw)
        return 0;
    if (off.raw >= kFixedHalfTurn.raw - arc.raw)
        return 2;
    return 1;
}

cVector2f CellCentre(int32_t x, int32_t y)
{
    return cVector2f((float(x) + 0.5f) * cBattleGrid::kCellSize, (float(y) + 0.5f) * cBattleGrid::kCellSize);
}

// The player holding a castle component: a gatehouse's controller, else the
// holder of its container; -1 for none.
int32_t ControllingPlayer(const Component* c)
{
    if (!c)
        return -1;
    if (c->m_iComponentKind == Component::kGatehouse)
        return static_cast<const Gatehouse*>(c)->m_iControllingPlayer;
    if (cServerBattleContainer* container = const_cast<Component*>(c)->GetContainer())
        return container->GetOccupantPlayer();
    return -1;
}

// Decides more than what can be battered: FindBreakableAt accepts these kinds alone, so they also
// settle whether a plan breaches or climbs and where CanTakeLadder allows a ladder.
bool IsBreakableKind(int32_t kind)
{
    return kind == Component::kWall || kind == Component::kGatehouse || kind == Component::kGate ||
           kind == Component::kDrawbridge;
}

// Walks the cells of the straight line between two cells, one axis step at a
// time (no corner is skipped), calling visit (x, y) until it answers false.
template <typename Visit> void WalkCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit visit)
{
    // Visits dx + dy + 1 cells when it is not stopped, comparing boundary crossings in whole
    // numbers. From (0, 0) to (2, 1) it visits (0, 0), (1, 0), (1, 1) and (2, 1). On a tie the y
    // step comes first.
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    int32_t x = x0, y = y0;
    int32_t ix = 0, iy = 0;
    if (!visit(x, y))
        return;
    while (ix < dx || iy < dy)
    {
        // Step along the axis whose next cell boundary comes first.
        if ((1 + 2 * ix) * dy < (1 + 2 * iy) * dx)
        {
            x += sx;
            ++ix;
        }
        else
        {
            y += sy;
            ++iy;
        }
        if (!visit(x, y))
            return;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// records

int32_t cBattleCompanyRecord::GetBasicType() const { return m_pCompany ? m_pCompany->GetUnitClass() : -1; }

void cBattleCompanyRecord::Reset() { *this = cBattleCompanyRecord(); }

// Records are indexed directly by company ID. The pointer holds only until ResizeRecords next
// grows or empties the vector.
cBattleCompanyRecord* cBattleSideController::GetRecord(int32_t companyID)
{
    return companyID >= 0 && companyID < int32_t(m_Records.size()) ? &m_Records[size_t(companyID)] : nullptr;
}

cBattleCompanyRecord* cBattleSideController::GetRecord(const cServerBattleCompany* company)
{
    return company ? GetRecord(company->GetCompanyID()) : nullptr;
}

void cBattleSideController::ResizeRecords(int32_t n, bool clear)
{
    // Only a count of 0 or less together with clear empties the vector. With a positive count
    // clear has no effect and existing records survive, which is why Init makes a first call with
    // 0 and a second with the real size.
    if (n <= 0 && clear)
    {
        m_Records.clear();
        m_Records.shrink_to_fit();
        return;
    }
    // The vector never shrinks here, so records of higher IDs stay in place.
    if (n > int32_t(m_Records.size()))
        m_Records.resize(size_t(n));
}

int32_t cBattleSideController::TakeStartCorner()
{
    // Hands out 0, 1, 2, 3 and then 0 again, starting over at each Init.
    const int32_t corner = m_iStartCorner;
    m_iStartCorner = (m_iStartCorner + 1) % 4;
    return corner;
}

// ---------------------------------------------------------------------------
// Init and Refresh

void cBattleSideController::Init(cServerBattle* battle, int32_t playerID)
{
    // Starts from nothing whatever the controller held before. With a null battle it stops after
    // the reset, leaving the role as it was and no records.
    m_pBattle = battle;
    m_iPlayerID = playerID;
    m_iPlan = PLAN_NONE;
    m_BreachCell[0] = m_BreachCell[1] = -1;
    m_BreachPoint[0] = m_BreachPoint[1] = -1.0f;
    m_uTargetRegionBit = 0;
    m_iStartCorner = 0;
    m_Openable.clear();
    m_Own.clear();
    m_Idle.clear();
    m_Enemies.clear();
    m_Gatehouses.clear();
    // The lists above point into the records, so they are emptied before the storage goes.
    ResizeRecords(0, true);
    if (!battle)
        return;
    ResizeRecords(battle->GetNextCompanyID(), true);
    for (const auto& c : battle->GetCompanies())
    {
        cBattleCompanyRecord* r = GetRecord(c.get());
        if (!r)
            continue;
        r->m_pCompany = c.get();
        // An own company already doing something when the controller starts is left alone; Refresh
        // frees it once it is seen idle.
        r->m_bBusy = c->m_iPlayerID == playerID && c->m_iState != Company::STATE_IDLE;
        r->m_iSlot = r->m_iRow = -1;
        r->m_bInFormation = 1;
        if (c->m_iPlayerID != playerID)
            m_iOtherPlayerID = c->m_iPlayerID;
    }
    // The two roles mirror each other: whoever does not own the castle besieges it. With owner -1
    // neither side has a castle role, and DecidePlan then settles on PLAN_NONE.
    const int32_t owner = battle->m_iCastleOwner;
    if (owner == -1)
        m_iRole = m_iEnemyRole = ROLE_NO_CASTLE;
    else if (owner == playerID)
    {
        m_iRole = ROLE_CASTLE_OWNER;
        m_iEnemyRole = ROLE_BESIEGER;
    }
    else
    {
        m_iRole = ROLE_BESIEGER;
        m_iEnemyRole = ROLE_CASTLE_OWNER;
    }
    // The kind test makes the downcast valid. The list is collected once here, and Refresh later
    // removes the gatehouses whose gate is destroyed.
    for (Component* c = battle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        if (c->m_iComponentKind == Component::kGatehouse)
            m_Gatehouses.push_back(static_cast<Gatehouse*>(c));
}

uint32_t cBattleSideController::RegionBit(int32_t region) const
{
    if (!m_pBattle || region <= 0)
        return 0;
    // The bit is the region's index in the battle's list, not its number: with inner regions 7 and
    // 12, region 12 gives 1 << 1 = 2. A result of 0 means that the region is not one of the
    // castle's.
    const std::vector<int32_t>& inner = m_pBattle->m_InnerRegions;
    for (size_t i = 0; i < inner.size() && i < size_t(kMaxRegions); ++i)
        if (inner[i] == region)
            return 1u << i;
    return 0;
}

void cBattleSideController::MeasureRegions(cBattleCompanyRecord& r) const
{
    // Two sources feed the mask: the region under the leader, and the inner regions of the castle
    // component the company is in. A company on a wall can have region 0 and still hold castle
    // regions.
    r.m_uCastleRegionMask = 0;
    r.m_iRegion = 0;
    const Company& c = *r.m_pCompany;
    cBattleGrid* grid = m_pBattle->GetBattleGrid();
    cVector2f at;
    if (grid && UnitPosition(c.GetLeader(), at))
    {
        const int32_t x = cBattleGrid::CellOf(at.x), y = cBattleGrid::CellOf(at.y);
        if (grid->ContainsCell(x, y))
            r.m_iRegion = grid->GetAdjacencyMap().GetRegion(x, y);
        r.m_uCastleRegionMask = RegionBit(r.m_iRegion);
    }
    // Added to the leader's bit rather than replacing it, so a company in a component that borders
    // two regions carries both bits.
    if (cServerBattleContainer* container = c.GetContainer())
        if (const cServerBattleGameObject* owner = container->GetOwner())
            if (const Component* component = owner->AsCastleComponent())
                r.m_uCastleRegionMask |= component->m_uInnerRegionMask;
}

void cBattleSideController::MeasureFootprint(cBattleCompanyRecord& r) const
{
    // Fits a box turned to the company's facing around its living units: positions are projected
    // on the facing and on its normal, the extremes are taken and widened, and the corners are
    // turned back to world space.
    const Company& c = *r.m_pCompany;
    const cFixed facing = c.m_fxFacing;
    const cVector2f ahead(facing.Cos().ToFloat(), facing.Sin().ToFloat());
    // The facing turned by a quarter: (1, 0) gives (0, 1). Both axes have unit length, so the
    // projections stay in world units.
    const cVector2f side(-ahead.y, ahead.x);
    float minA = FLT_MAX, maxA = -FLT_MAX, minB = FLT_MAX, maxB = -FLT_MAX, grow = 0.0f;
    for (const cServerBattleUnit* u = c.GetFirstUnit(); u; u = u->m_pNextInCompany)
    {
        cVector2f p;
        if (!u->IsAlive() || !UnitPosition(u, p))
            continue;
        const float a = p.x * ahead.x + p.y * ahead.y, b = p.x * side.x + p.y * side.y;
        minA = std::min(minA, a);
        maxA = std::max(maxA, a);
        minB = std::min(minB, b);
        maxB = std::max(maxB, b);
        const float run = u->GetUnitType() ? u->GetUnitType()->m_Stats.m_fRunSpeed : 0.0f;
        // The box is widened by the largest reach of any living unit, 1.25 times its run speed
        // plus its radius. A run speed of 8 and a radius of 1 give 11 on every side.
        grow = std::max(grow, 1.25f * run + u->GetRadius());
    }
    // The extremes can be crossed like this only when the loop accepted no unit.
    if (minA > maxA)
    {
        // No living unit: the lead unit's place.
        cVector2f p;
        UnitPosition(c.GetLeadUnit(), p);
        minA = maxA = p.x * ahead.x + p.y * ahead.y;
        minB = maxB = p.x * side.x + p.y * side.y;
    }
    minA -= grow;
    maxA += grow;
    minB -= grow;
    maxB += grow;
    // The corners run around the box, not across it, so neighbouring entries share an edge.
    const float local[4][2] = {{minA, minB}, {maxA, minB}, {maxA, maxB}, {minA, maxB}};
    for (int32_t i = 0; i < 4; ++i)
        r.m_Corners[i] = cVector2f(local[i][0] * ahead.x + local[i][1] * side.x,
                                   local[i][0] * ahead.y + local[i][1] * side.y);
    const float midA = 0.5f * (minA + maxA), midB = 0.5f * (minB + maxB);
    r.m_Centre = cVector2f(midA * ahead.x + midB * side.x, midA * ahead.y + midB * side.y);
    // Half the diagonal, so the circle encloses the whole box: 40 by 30 gives 25. The distance
    // queries depend on this when they use circles to rule companies out.
    r.m_fRadius = 0.5f * std::hypot(maxA - minA, maxB - minB);
    // The angle from the facing to a front corner of the box. A square footprint gives an eighth
    // of a turn; a wide and shallow one gives more, so a broad line counts more directions as its
    // front.
    r.m_fxFrontArc = cVector2f(maxA - minA, maxB - minB).Angle();
}

void cBattleSideController::Refresh(cServerBattle* battle)
{
    // Has to run before the queries. The steps depend on their order: records grow before lists
    // point into them, strengths are summed before the sides are totalled, and the plan comes last
    // because it reads the finished lists.
    if (!battle)
        return;
    m_pBattle = battle;
    // 1. Strengths of the living units.
    ResizeRecords(battle->GetNextCompanyID(), false);
    // All records are zeroed, including those of companies left out below, since the unit loop
    // only adds.
    for (cBattleCompanyRecord& r : m_Records)
        r.m_fStrength = 0.0f;
    for (cServerBattleUnit* u = battle->GetFirstUnit(); u; u = u->m_pNextUnit)
        if (u->IsAlive())
            if (cBattleCompanyRecord* r = GetRecord(u->GetCompany()))
                r->m_fStrength += GetUnitTypeStrength(u->GetUnitType());
    // 2.
    m_fOwnStrength = m_fEnemyStrength = m_fEnemyOutsideStrength = m_fOwnOutsideStrength = 0.0f;
    m_fOwnMenStrength = m_fEnemyMenStrength = 0.0f;
    m_Own.clear();
    m_Enemies.clear();
    m_Idle.clear();
    // 3 and 4. The companies on the field.
    for (const auto& company : battle->GetCompanies())
    {
        Company& c = *company;
        cBattleCompanyRecord* r = GetRecord(&c);
        // A company skipped here is in none of the lists, so the queries over own and enemy
        // companies do not see it. Its record stays with the measures of an earlier refresh.
        if (!r || !c.GetLeadUnit() || IsWithdrawnOrSurrendered(c))
            continue;
        r->m_pCompany = &c;
        MeasureRegions(*r);
        const bool own = c.m_iPlayerID == m_iPlayerID;
        if (!own)
            m_iOtherPlayerID = c.m_iPlayerID;
        (own ? m_Own : m_Enemies).push_back(r);
        (own ? m_fOwnStrength : m_fEnemyStrength) += r->m_fStrength;
        // An empty mask means neither the leader's region nor a component ties the company to a
        // castle region, which counts as outside.
        if (r->m_uCastleRegionMask == 0)
            (own ? m_fOwnOutsideStrength : m_fEnemyOutsideStrength) += r->m_fStrength;
        const int32_t basic = r->GetBasicType();
        // The strengths weighed for a sally: classes below BASIC_TOWER, without companies that are
        // routing or resting. The total strengths above include those.
        if (basic >= 0 && basic < BASIC_TOWER && !IsRoutingOrResting(c))
            (own ? m_fOwnMenStrength : m_fEnemyMenStrength) += r->m_fStrength;
        MeasureFootprint(*r);
    }
    // 5. The idle list.
    for (cBattleCompanyRecord* r : m_Own)
    {
        // The flag is dropped on the first refresh that finds the company idle, and the company
        // joins the idle list in the same pass.
        if (r->m_bBusy && r->m_pCompany->m_iState == Company::STATE_IDLE)
            r->m_bBusy = 0;
        if (!r->m_bBusy)
            m_Idle.push_back(r);
    }
    // 6.
    m_Gatehouses.erase(std::remove_if(m_Gatehouses.begin(), m_Gatehouses.end(),
                                      [](const Gatehouse* g) { return g->m_bGateDestroyed; }),
                       m_Gatehouses.end());
    // 7.
    if (m_iRole == ROLE_BESIEGER)
        RebuildOpenable();
    // Starts again from the companies now filling the moat. Claims that FindLadderCell added since
    // the last refresh last beyond this point only if such a company stands behind them.
    m_LadderClaims.clear();
    CollectLadderClaims(m_LadderClaims);
    // 8.
    DecidePlan();
}

void cBattleSideController::RebuildOpenable()
{
    // Lists the closed gates that own companies are placed to open, judged by the masks Refresh
    // has just measured.
    m_Openable.clear();
    for (Gatehouse* g : m_Gatehouses)
    {
        if (g->m_bOpen || g->m_bGateDestroyed)
            continue;
        // A gatehouse bordering several regions is judged by the first of them; one bordering none
        // can never be listed.
        const uint32_t bit = LowestBit(g->m_uInnerRegionMask);
        if (!bit)
            continue;
        bool enemyThere = false, ownThere = false, ownInside = false;
        // An enemy blocks the gate only if this is his lowest region, while an own company counts
        // for any region in its mask.
        for (const cBattleCompanyRecord* e : m_Enemies)
            enemyThere = enemyThere || LowestBit(e->m_uCastleRegionMask) == bit;
        for (const cBattleCompanyRecord* o : m_Own)
        {
            ownThere = ownThere || (o->m_uCastleRegionMask & bit) != 0;
            if (cServerBattleContainer* container = o->m_pCompany->GetContainer())
                if (const cServerBattleGameObject* owner = container->GetOwner())
                    if (const Component* component = owner->AsCastleComponent())
                        ownInside = ownInside || (component->m_uInnerRegionMask & bit) != 0;
        }
        // An own company inside a component bordering the region suffices even with enemies there;
        // one merely in the region needs it free of them.
        if ((!enemyThere && ownThere) || ownInside)
            m_Openable.push_back(g);
    }
}

void cBattleSideController::OpenCapturedGates()
{
    // The commands are queued for two ticks ahead of the current one.
    const int32_t tick = GetServerGame().m_iTick + 2;
    for (Gatehouse* g : m_Gatehouses)
        if (!g->m_bOpen && !g->m_bGateDestroyed && g->m_iControllingPlayer == m_iPlayerID)
            g->QueueGateCommand(tick);
}

// ---------------------------------------------------------------------------
// the plan

void cBattleSideController::DecidePlan()
{
    switch (m_iRole)
    {
    case ROLE_CASTLE_OWNER:
        // Once chosen, the sally is kept: this case never takes the plan back. With a ratio of 1.5
        // and an enemy strength of 200, the own strength has to exceed 300.
        if (m_iPlan != PLAN_SALLY && m_fOwnMenStrength > g_BattleSideTuning.m_fStrengthRatioForSallyForth * m_fEnemyMenStrength)
            m_iPlan = PLAN_SALLY;
        break;
    case ROLE_BESIEGER:
        DecideBesiegerPlan();
        break;
    default:
        m_iPlan = PLAN_NONE;
        break;
    }
}

void cBattleSideController::DecideBesiegerPlan()
{
    // Works as a state machine run once per refresh. A search picks breach or climb, climb leads
    // to assault, and assault ends in no plan. A breach that has become wide enough falls through
    // to a new search, which may choose another obstacle.
    cBattleGrid* grid = m_pBattle->GetBattleGrid();
    if (!grid)
    {
        m_iPlan = PLAN_NONE;
        return;
    }
    const cAdjacencyMap& map = grid->GetAdjacencyMap();
    // 1. The own regions, each with the first leader cell met in it. (For
    // the enemy's, below: an enemy company on a wall or in a tower stands on
    // the component's blocked cells, region 0; it holds the castle region of
    // its component, and the breach walk counts its cell to that region.)
    struct sPlace
    {
        int32_t region, x, y;
        bool bOnComponent;
    };
    const std::vector<int32_t>& inner = m_pBattle->m_InnerRegions;
    auto collect = [&](const std::vector<cBattleCompanyRecord*>& records, std::vector<sPlace>& out, bool enemies) {
        for (const cBattleCompanyRecord* r : records)
        {
            int32_t region = r->m_iRegion;
            const bool onComponent = enemies && region <= 0 && r->m_uCastleRegionMask != 0;
            if (onComponent)
            {
                // The mask is not zero here, so there is a lowest bit to find. A mask of 0100
                // gives index 2 and so the third inner region; an index past the list gives 0 and
                // drops the company.
                const size_t bit = size_t(std::countr_zero(r->m_uCastleRegionMask));
                region = bit < inner.size() ? inner[bit] : 0;
            }
            if (region <= 0 || int32_t(out.size()) >= kMaxRegions)
                continue;
            // One place per region is enough for the search, so the first company met there
            // supplies the starting cell.
            if (std::any_of(out.begin(), out.end(), [&](const sPlace& p) { return p.region == region; }))
                continue;
            cVector2f at;
            UnitPosition(r->m_pCompany->GetLeader(), at);
            out.push_back({region, cBattleGrid::CellOf(at.x), cBattleGrid::CellOf(at.y), onComponent});
        }
    };
    std::vector<sPlace> own;
    collect(m_Own, own, false);
    // 2. Climbing: on to the assault once a way in is open wide enough.
    if (m_iPlan == PLAN_CLIMB)
    {
        // The neediest own company sets the width of the way in. Classes up to BASIC_MISSILE ask
        // for nothing beyond a connection.
        int32_t required = 0;
        for (const cBattleCompanyRecord* r : m_Own)
        {
            const int32_t basic = r->GetBasicType();
            if (basic > BASIC_MISSILE)
                required = std::max(required, 1);
            // Classes above BASIC_BALLISTA need the full breach radius, those between the two
            // limits a connection of at least 1.
            if (basic > BASIC_BALLISTA)
                required = std::max(required, m_iBreachRadius);
        }
        bool through = false;
        // Without such companies a connection from any own region will do. Otherwise the way has
        // to lead from the planned starting region and be wide enough.
        if (required == 0)
            through = std::any_of(own.begin(), own.end(),
                                  [&](const sPlace& p) { return map.AreRegionsConnected(p.region, m_iToRegion) > 0; });
        else
            through = map.AreRegionsConnected(m_iFromRegion, m_iToRegion) >= required;
        if (!through)
            return;
        m_iPlan = PLAN_ASSAULT;
        return;
    }
    // 3. The assault lasts while enemies hold the target region.
    if (m_iPlan == PLAN_ASSAULT)
    {
        // When the last enemy has left the target region the plan is dropped, and the return puts
        // off the search for a new one to the next refresh.
        if (!std::any_of(m_Enemies.begin(), m_Enemies.end(),
                         [&](const cBattleCompanyRecord* e) { return (e->m_uCastleRegionMask & m_uTargetRegionBit) != 0; }))
            m_iPlan = PLAN_NONE;
        return;
    }
    // 4. Battering goes on until the breach is wide enough.
    if (m_iPlan == PLAN_BREACH && map.AreRegionsConnected(m_iFromRegion, m_iToRegion) < m_iBreachRadius)
        return;
    // 5. Look for a breach between an own and an enemy region.
    std::vector<sPlace> enemy;
    collect(m_Enemies, enemy, true);
    // Remembered because the search overwrites the plan, and a climb that follows a breach treats
    // its point differently.
    const int32_t wasPlan = m_iPlan;
    for (const sPlace& o : own)
        for (const sPlace& e : enemy)
        {
            // Regions that are already connected need no breach. If this holds for every pair, the
            // search ends with PLAN_NONE.
            if (map.AreRegionsConnected(o.region, e.region) > 0)
                continue;
            // The distinct regions met along the line, and the cell before the
            // first castle region the own region cannot reach.
            std::vector<int32_t> met;
            int32_t px = o.x, py = o.y, cx = -1, cy = -1, target = 0;
            WalkCells(o.x, o.y, e.x, e.y, [&](int32_t x, int32_t y) {
                if (!grid->ContainsCell(x, y))
                    return false;
                // The last cell of an enemy on a component has no region in the map, so the region
                // found from his mask stands in for it. Without this the walk could reach him and
                // find no target.
                const int32_t region = e.bOnComponent && x == e.x && y == e.y ? e.region : map.GetRegion(x, y);
                // Stops at the first castle region that cannot be reached, not at the enemy's own:
                // with two rings of walls the outer one becomes the target first.
                if (region != 0 && RegionBit(region) != 0 && map.AreRegionsConnected(o.region, region) <= 0)
                {
                    cx = px;
                    cy = py;
                    target = region;
                    return false;
                }
                if (met.empty() || met.back() != region)
                    met.push_back(region);
                // Moved on only after the test, so at the stop px and py still hold the cell
                // before the target region.
                px = x;
                py = y;
                return true;
            });
            if (!target)
                continue;
            m_iToRegion = target;
            m_uTargetRegionBit = RegionBit(target);
            // The last entry is what lies directly before the target, often blocked cells of
            // region 0, and the one before it is the ground on the near side. Regions met as 1, 0,
            // 5, 0 give 5; 1, 0 gives 1. If that entry is missing or 0, the company's own region
            // serves.
            const int32_t back = met.size() >= 2 ? met[met.size() - 2] : 0;
            m_iFromRegion = back > 0 ? back : o.region;
            m_iBreachRadius = kBreachRadius;
            m_BreachCell[0] = cx;
            m_BreachCell[1] = cy;
            const cVector2f centre = CellCentre(cx, cy);
            // What stands on the cell before the target region decides: a living breakable
            // component means battering, anything else climbing.
            if (FindBreakableAt(cx, cy))
            {
                m_iPlan = PLAN_BREACH;
                m_BreachPoint[0] = centre.x;
                m_BreachPoint[1] = centre.y;
            }
            else
            {
                m_iPlan = PLAN_CLIMB;
                m_iFromRegion = o.region;
                // After a breach the old point is kept, so attacks go on being chosen around it.
                // The breach cell has moved to the new place all the same.
                if (wasPlan != PLAN_BREACH)
                {
                    m_BreachPoint[0] = centre.x;
                    m_BreachPoint[1] = centre.y;
                }
            }
            return;
        }
    m_iPlan = PLAN_NONE;
}

cServerBattleCastleComponent* cBattleSideController::FindBreakableAt(int32_t x, int32_t y) const
{
    if (!m_pBattle)
        return nullptr;
    // Tests the centre of the cell against each footprint with the edges included. Where
    // footprints overlap, the first in component order is returned.
    const cVector2f centre = CellCentre(x, y);
    for (Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
    {
        if (!IsBreakableKind(c->m_iComponentKind) || !c->IsAlive())
            continue;
        const cBattleGrid::sWorldRect rect = c->GetFootprintRect();
        if (centre.x >= rect.minX && centre.x <= rect.maxX && centre.y >= rect.minY && centre.y <= rect.maxY)
            return c;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// queries

cBattleCompanyRecord* cBattleSideController::FindNearbyRecords(const cBattleCompanyRecord* record, float margin,
                                                               bool enemies)
{
    // Chains the matches through the records' own m_pLink fields, in list order. The next call
    // rewrites those links, so a caller has to finish with one result before asking for another.
    cBattleCompanyRecord* head = nullptr;
    cBattleCompanyRecord** tail = &head;
    for (cBattleCompanyRecord* r : enemies ? m_Enemies : m_Own)
    {
        if (r == record)
            continue;
        // Compares the enclosing circles only: radii of 10 and 15 with a margin of 5 accept
        // centres less than 30 apart.
        const float reach = record->m_fRadius + r->m_fRadius + margin;
        if (DistanceSquared(record->m_Centre, r->m_Centre) < reach * reach)
        {
            *tail = r;
            tail = &r->m_pLink;
        }
    }
    *tail = nullptr;
    return head;
}

bool cBattleSideController::IsEnemyWithin(const cBattleCompanyRecord* record, float margin) const
{
    for (const cBattleCompanyRecord* e : m_Enemies)
    {
        // The circles enclose the footprints, so a pair that fails this cheap test cannot have
        // footprints closer than the margin. Only the rest pay for the exact test between the
        // boxes.
        const float reach = record->m_fRadius + e->m_fRadius + margin;
        if (DistanceSquared(record->m_Centre, e->m_Centre) < reach * reach &&
            QuadDistanceSquared(record->m_Corners, e->m_Corners) < margin * margin)
            return true;
    }
    return false;
}

float cBattleSideController::GetNearestEnemyDistance(const cBattleCompanyRecord* record) const
{
    // The result is the squared distance between the footprints, and FLT_MAX when there are no
    // enemies.
    float best = FLT_MAX;
    for (const cBattleCompanyRecord* e : m_Enemies)
        best = std::min(best, QuadDistanceSquared(record->m_Corners, e->m_Corners));
    return best;
}

cBattleCompanyRecord* cBattleSideController::ChooseEnemyTarget(const cBattleCompanyRecord* record,
                                                               bool useRegions) const
{
    // The lowest score wins. The terms are spaced so that the current target outweighs regions,
    // regions outweigh reachability, and distance with the small bonuses settles the rest. On
    // equal scores the earlier enemy in the list stays.
    const Company& asker = *record->m_pCompany;
    const int32_t basic = record->GetBasicType();
    // Classes up to BASIC_MISSILE and ranged companies may take any enemy; the others pass over
    // companies without a leader.
    const bool anyEnemy = (basic >= 0 && basic <= BASIC_MISSILE) || asker.IsRanged();
    const cBattleGrid* grid = m_pBattle ? m_pBattle->GetBattleGrid() : nullptr;
    const uint32_t ownBit = LowestBit(record->m_uCastleRegionMask);
    cBattleCompanyRecord* best = nullptr;
    float bestScore = FLT_MAX;
    for (cBattleCompanyRecord* e : m_Enemies)
    {
        const Company& enemy = *e->m_pCompany;
        if (!anyEnemy && !enemy.GetLeader())
            continue;
        float score = ScoreDistance(record->m_Centre.x, record->m_Centre.y, e->m_Centre.x, e->m_Centre.y);
        const int32_t* cell = m_pBattle->TargetingCell(asker.GetCompanyID(), enemy.GetCompanyID());
        // The asker is already on this enemy. The bonus is larger than all the other terms shown
        // here together, so it changes target only over very great distances.
        if (cell && *cell > 0)
            score -= 200000.0f;
        else
            for (const cBattleCompanyRecord* o : m_Own)
            {
                if (o == record)
                    continue;
                const int32_t* other = m_pBattle->TargetingCell(o->m_pCompany->GetCompanyID(), enemy.GetCompanyID());
                if (other && *other > 0)
                {
                    score -= 100.0f;
                    if (asker.IsRanged() && o->m_pCompany->IsRanged())
                        score -= 70.0f;
                    // The first own company found on the enemy settles the bonus, so five
                    // attackers count no more than one. The extra 70 depends on whether that first
                    // one is ranged.
                    break;
                }
            }
        if (e->GetBasicType() == BASIC_TOWER)
            score += 100.0f;
        if (IsRoutingOrResting(enemy))
            score += 300.0f;
        // No connection between the two regions. At 10000 the penalty pushes the enemy behind
        // reachable ones nearby but still leaves it as a last choice.
        if (grid && const_cast<cBattleGrid*>(grid)->GetAdjacencyMap().AreRegionsConnected(record->m_iRegion, e->m_iRegion) <= 0)
            score += 10000.0f;
        if (useRegions)
        {
            // Two companies outside the castle both have bit 0 and so match as well. An enemy at
            // 50 in the same region scores 50 - 30000 = -29950 and beats one at 20 that shares
            // none, even with 10000 added for being unreachable.
            if (LowestBit(e->m_uCastleRegionMask) == ownBit)
                score -= 30000.0f;
            else if ((e->m_uCastleRegionMask & ownBit) != 0)
                score -= 20000.0f;
            else if ((e->m_uCastleRegionMask & record->m_uCastleRegionMask) != 0)
                score -= 10000.0f;
        }
        if (score < bestScore)
        {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

int32_t cBattleSideController::GetFacingClass(const cBattleCompanyRecord* record,
                                              const cBattleCompanyRecord* other) const
{
    // Looks from the other company toward the record, so the answer says which side of the other
    // one the record is on: 2 means that the record stands behind it.
    const cVector2f toRecord(record->m_Centre.x - other->m_Centre.x, record->m_Centre.y - other->m_Centre.y);
    return ArcClass(toRecord.Angle(), other->m_pCompany->m_fxFacing, other->m_fxFrontArc);
}

bool cBattleSideController::ChooseFacing(const cBattleCompanyRecord* record, cFixed& result) const
{
    constexpr int32_t kMaxEach = 32;
    struct sEnemy
    {
        cFixed direction;
        float strength;
    };
    std::vector<sEnemy> near, far;
    for (const cBattleCompanyRecord* e : m_Enemies)
    {
        // Enemies beyond 100 units are ignored. If any is nearer than 50, the near ones alone are
        // weighed, and the far list is used only when there are none.
        const float d2 = DistanceSquared(record->m_Centre, e->m_Centre);
        if (d2 >= 100.0f * 100.0f)
            continue;
        const cVector2f to(e->m_Centre.x - record->m_Centre.x, e->m_Centre.y - record->m_Centre.y);
        std::vector<sEnemy>& list = d2 < 50.0f * 50.0f ? near : far;
        if (int32_t(list.size()) < kMaxEach)
            list.push_back({to.Angle(), e->m_fStrength});
    }
    const std::vector<sEnemy>& weighed = near.empty() ? far : near;
    // The result stays as the caller left it.
    if (weighed.empty())
        return false;
    const float frontWeight = near.empty() ? -1.0f : -0.5f;
    float bestCost = FLT_MAX;
    for (const sEnemy& candidate : weighed)
    {
        // Each candidate is the direction to one enemy, and its cost sums all weighed enemies by
        // the side they would then be on.
        float cost = 0.0f;
        for (const sEnemy& e : weighed)
        {
            const int32_t where = ArcClass(e.direction, candidate.direction, record->m_fxFrontArc);
            // With near enemies A of strength 10 and B of strength 4 on each other's flanks,
            // facing A costs -5 + 4 = -1 and facing B -2 + 10 = 8, so A is faced. An enemy left in
            // the rear costs double his strength.
            cost += where == 0 ? frontWeight * e.strength : where == 1 ? e.strength : 2.0f * e.strength;
        }
        if (cost < bestCost)
        {
            bestCost = cost;
            result = candidate.direction;
        }
    }
    return true;
}

cServerBattleCastleComponent* cBattleSideController::ChooseWallSection(const cBattleCompanyRecord* record) const
{
    // The record's centre serves when the leader has no position, since UnitPosition then leaves
    // it alone.
    cVector2f from = record->m_Centre;
    UnitPosition(record->m_pCompany->GetLeader(), from);
    Component* best = nullptr;
    float bestScore = FLT_MAX;
    for (Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
    {
        if (c->m_iComponentKind != Component::kWall || !IsInTargetRegion(c))
            continue;
        const cVector2f at = ObjectPosition(c);
        float score = ScoreDistance(from.x, from.y, at.x, at.y);
        // A section held by anyone, the own side included, counts as 600 units farther off. A free
        // section 500 away is therefore preferred to a held one close by.
        if (ControllingPlayer(c) != -1)
            score += 600.0f;
        // Spreads the companies along the wall: two own companies already ordered to a section add
        // 1200. The asking company is counted too if this section is its present order.
        score += 600.0f * float(CountOwnAttackers(c));
        if (score < bestScore)
        {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

bool cBattleSideController::IsInTargetRegion(const cServerBattleCastleComponent* component) const
{
    if (!component)
        return false;
    // A component without inner regions matches only while no target region is set. The others are
    // judged by their lowest bit, so a component between two regions belongs to the first.
    if (component->m_uInnerRegionMask == 0)
        return m_uTargetRegionBit == 0;
    return LowestBit(component->m_uInnerRegionMask) == m_uTargetRegionBit;
}

cServerBattleCastleComponentGatehouse* cBattleSideController::FindClosedGatehouseInTarget() const
{
    for (Gatehouse* g : m_Gatehouses)
        if (!g->m_bOpen && !g->m_bGateDestroyed && IsInTargetRegion(g))
            return g;
    return nullptr;
}

bool cBattleSideController::FindGatehouseNear(const cBattleCompanyRecord* record, float radius, cVector2f& out) const
{
    // Walks the component list because m_Gatehouses drops those whose gate is destroyed, and such
    // a gatehouse is still found here. The first one within the radius is returned, not the
    // nearest.
    for (Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
    {
        if (c->m_iComponentKind != Component::kGatehouse)
            continue;
        const cVector2f at = ObjectPosition(c);
        if (DistanceSquared(at, record->m_Centre) < radius * radius)
        {
            out = at;
            return true;
        }
    }
    return false;
}

cServerBattleGameObject* cBattleSideController::ChooseAttackTarget(const float point[2],
                                                                   cServerBattleCompany*& outCompany) const
{
    // The answer comes in two parts. A castle component is returned with no company; an enemy
    // company is set in outCompany, with its container's owner returned if it is in one. A null
    // return therefore means no target only if outCompany is null too.
    outCompany = nullptr;
    if (m_iPlan == PLAN_CLIMB || m_iPlan == PLAN_BREACH)
    {
        Component* best = nullptr;
        float bestScore = FLT_MAX;
        for (Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        {
            // One own company per component: those already under attack are left to their
            // attackers.
            if (c->GetPlayerID() == m_iPlayerID || !c->IsAlive() || IsTargetedByOwn(c))
                continue;
            const cVector2f at = ObjectPosition(c);
            // Measured from the breach point, not from the point passed in, so different companies
            // work around the same place. The passed point matters only for enemy companies below.
            float score = ScoreDistance(m_BreachPoint[0], m_BreachPoint[1], at.x, at.y);
            if (IsInTargetRegion(c))
                score -= 1000.0f;
            const int32_t holder = ControllingPlayer(c);
            if (holder != -1 && holder != m_iPlayerID)
            {
                score -= 300.0f;
                cServerBattleContainer* container = c->GetContainer();
                const cServerBattleUnit* first = container ? container->GetFirstOccupant() : nullptr;
                // Only the first occupant is looked at, so he decides whether the garrison counts
                // as ranged.
                if (first && first->GetUnitType() && first->GetUnitType()->m_Stats.m_iRange > 0)
                    score -= 100.0f;
            }
            if (score < bestScore)
            {
                bestScore = score;
                best = c;
            }
        }
        // When no component qualifies, even a climbing or breaching side goes on to choose an
        // enemy company.
        if (best)
            return best;
    }
    const cBattleCompanyRecord* best = nullptr;
    float bestScore = FLT_MAX;
    for (const cBattleCompanyRecord* e : m_Enemies)
    {
        float score = ScoreDistance(point[0], point[1], e->m_Centre.x, e->m_Centre.y);
        // During the assault an enemy in the target region at 500 scores -2500 and so comes before
        // one standing next to the point elsewhere.
        if (m_iPlan == PLAN_ASSAULT && (e->m_uCastleRegionMask & m_uTargetRegionBit) != 0)
            score -= 3000.0f;
        if (e->m_pCompany->AnyUnitInContainer())
            score -= 100.0f;
        if (IsRoutingOrResting(*e->m_pCompany))
            score += 300.0f;
        if (score < bestScore)
        {
            bestScore = score;
            best = e;
        }
    }
    if (!best)
        return nullptr;
    outCompany = best->m_pCompany;
    if (cServerBattleContainer* container = best->m_pCompany->GetContainer())
        return container->GetOwner();
    return nullptr;
}

namespace
{
// The castle component an object is, or whose container it provides.
const Component* ComponentOf(const cServerBattleGameObject* object)
{
    return object ? object->AsCastleComponent() : nullptr;
}
const Component* ContainerComponent(const Company& c)
{
    cServerBattleContainer* container = c.GetContainer();
    return container ? ComponentOf(container->GetOwner()) : nullptr;
}
}  // namespace

bool cBattleSideController::IsBoundForTarget(const cBattleCompanyRecord* record, float& outDistanceSquared) const
{
    // -1 tells the caller that no distance applies, even when the answer is true.
    outDistanceSquared = -1.0f;
    const Company& c = *record->m_pCompany;
    const Component* inside = ContainerComponent(c);
    const Component* object = ComponentOf(c.m_pOrderObject);
    if (object && IsInTargetRegion(object))
    {
        // The distance is given only for a company still on its way; one already inside a
        // component of the target region keeps -1.
        if (!(inside && IsInTargetRegion(inside)))
            outDistanceSquared = DistanceSquared(ObjectPosition(object), record->m_Centre);
        return true;
    }
    if (inside && IsInTargetRegion(inside))
        return true;
    // With neither order nor container to go by, the region under the leader decides. While no
    // target region is set, any leader outside the castle regions matches.
    return c.GetLeader() && RegionBit(record->m_iRegion) == m_uTargetRegionBit;
}

bool cBattleSideController::IsLeadUnitAtTarget(const cBattleCompanyRecord* record, float& outDistanceSquared) const
{
    outDistanceSquared = -1.0f;
    const Company& c = *record->m_pCompany;
    // Asks for the lead unit's own container, so the rest of the company may still be on the way
    // up.
    if (cServerBattleUnit* lead = c.GetLeadUnit(); lead && lead->m_pContainerLink)
        if (const Component* at = ComponentOf(lead->m_pContainerLink->GetOwner()); at && IsInTargetRegion(at))
            return true;
    // Being ordered to a component is not enough here; the company must be in the attacking state.
    // The distance is then filled in, while the container case above leaves it at -1.
    if (c.m_iState == Company::STATE_ATTACKING_OBJECT)
        if (const Component* object = ComponentOf(c.m_pOrderObject); object && IsInTargetRegion(object))
        {
            outDistanceSquared = DistanceSquared(ObjectPosition(object), record->m_Centre);
            return true;
        }
    return false;
}

bool cBattleSideController::HasReachedTarget(const cBattleCompanyRecord* record) const
{
    // The first of order object, container, target company and own region that applies gives the
    // answer, and the later ones are not consulted.
    const Company& c = *record->m_pCompany;
    if (c.m_pOrderObject)
        return true;
    if (cServerBattleContainer* container = c.GetContainer())
    {
        const cServerBattleGameObject* owner = container->GetOwner();
        const Component* component = ComponentOf(owner);
        // A container that belongs to a unit also counts, wherever it stands.
        return (component && IsInTargetRegion(component)) || (owner && owner->AsUnit());
    }
    if (c.m_pTargetCompany)
    {
        const cBattleCompanyRecord* target =
            const_cast<cBattleSideController*>(this)->GetRecord(c.m_pTargetCompany);
        return target && RegionBit(target->m_iRegion) == m_uTargetRegionBit;
    }
    return c.GetLeader() && RegionBit(record->m_iRegion) == m_uTargetRegionBit;
}

bool cBattleSideController::IsOwnComponent(const cServerBattleGameObject* object) const
{
    // Goes by who holds the component now, not by the player it belongs to.
    const Component* c = ComponentOf(object);
    return c && ControllingPlayer(c) == m_iPlayerID;
}

int32_t cBattleSideController::CountOwnAttackers(const cServerBattleGameObject* object) const
{
    // The object must not be null, since companies without an order object would then be counted
    // as its attackers.
    int32_t n = 0;
    for (const cBattleCompanyRecord* r : m_Own)
        if (r->m_pCompany->m_pOrderObject == object)
            ++n;
    return n;
}

bool cBattleSideController::IsTargetedByOwn(const cServerBattleGameObject* object) const
{
    return CountOwnAttackers(object) > 0;
}

bool cBattleSideController::IsCompanyTargeted(const cBattleCompanyRecord* record) const
{
    for (const cBattleCompanyRecord* o : m_Own)
    {
        const int32_t* cell =
            m_pBattle->TargetingCell(o->m_pCompany->GetCompanyID(), record->m_pCompany->GetCompanyID());
        if (cell && *cell > 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// ladders

void cBattleSideController::CollectLadderClaims(std::vector<int32_t>& claims) const
{
    for (const cBattleCompanyRecord* r : m_Own)
    {
        // Appends without clearing, so the caller empties the list first as Refresh does. Both
        // coordinates of a claim are pushed together, which keeps the length even for the pairwise
        // walk in CanTakeLadder.
        if (int32_t(claims.size()) >= 2 * kMaxLadderClaims)
            break;
        const Company& c = *r->m_pCompany;
        if (c.m_iState != Company::STATE_FILLING_MOAT)
            continue;
        claims.push_back(cBattleGrid::CellOf(c.m_vFillMoatPoint[0]));
        claims.push_back(cBattleGrid::CellOf(c.m_vFillMoatPoint[1]));
    }
}

bool cBattleSideController::CanTakeLadder(int32_t x, int32_t y, const std::vector<int32_t>& claims) const
{
    const cBattleGrid* grid = m_pBattle ? m_pBattle->GetBattleGrid() : nullptr;
    // Two cells along each edge are ruled out, so the four neighbours read below are inside the
    // grid.
    if (!grid || x < 2 || y < 2 || x >= grid->GetWidth() - 2 || y >= grid->GetHeight() - 2)
        return false;
    // A claim blocks its own cell and the eight around it: one at (10, 10) rules out 9 to 11 on
    // both axes.
    for (size_t i = 0; i + 1 < claims.size(); i += 2)
        if (std::abs(claims[i] - x) <= 1 && std::abs(claims[i + 1] - y) <= 1)
            return false;
    const cAdjacencyMap& map = const_cast<cBattleGrid*>(grid)->GetAdjacencyMap();
    const int32_t around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    bool reachable = false;
    // The ladder has to be approachable from the side the attack starts on, so one direct
    // neighbour must lie in the starting region. Diagonal ones do not count.
    for (const auto& n : around)
        reachable = reachable || map.GetRegion(n[0], n[1]) == m_iFromRegion;
    // The component search runs last because it walks the whole component list.
    return reachable && FindBreakableAt(x, y);
}

void cBattleSideController::FindLadderCell(const float wanted[2], float out[2])
{
    out[0] = wanted[0];
    out[1] = wanted[1];
    const int32_t wx = cBattleGrid::CellOf(wanted[0]), wy = cBattleGrid::CellOf(wanted[1]);
    // Tries growing squares, 7 by 7 cells first and 61 by 61 last, and takes the nearest fit in
    // the first square that has one. A corner at (3, 3) is thus taken before an untested cell at
    // (4, 0), though that is slightly nearer.
    for (int32_t ring = 3; ring <= 30; ring += 3)
    {
        int32_t bx = -1, by = -1;
        float best = FLT_MAX;
        for (int32_t y = wy - ring; y <= wy + ring; ++y)
            for (int32_t x = wx - ring; x <= wx + ring; ++x)
            {
                if (!CanTakeLadder(x, y, m_LadderClaims))
                    continue;
                const float d = DistanceSquared(CellCentre(x, y), cVector2f(wanted[0], wanted[1]));
                if (d < best)
                {
                    best = d;
                    bx = x;
                    by = y;
                }
            }
        // -1 is free to mean that nothing was found, since CanTakeLadder accepts no coordinate
        // below 2. If all squares fail, the output remains the wanted point.
        if (bx >= 0)
        {
            const cVector2f centre = CellCentre(bx, by);
            out[0] = centre.x;
            out[1] = centre.y;
            // Claimed at once, so that another company asking before the next refresh gets a
            // different place. With the list full the cell is still handed out, but unclaimed.
            if (int32_t(m_LadderClaims.size()) < 2 * kMaxLadderClaims)
            {
                m_LadderClaims.push_back(bx);
                m_LadderClaims.push_back(by);
            }
            return;
        }
    }
}

void cBattleSideController::WalkBreach(const float point[2], float out[2])
{
    // Shifts the breach point along the obstacle toward the wanted point, as far as ladders can
    // stand without a gap. If no cell qualifies, the caller gets the present breach point.
    out[0] = m_BreachPoint[0];
    out[1] = m_BreachPoint[1];
    if (!m_pBattle || m_BreachCell[0] < 0)
        return;
    // A point 6 units from the breach toward the wanted point, and the wall
    // section nearest to it within 80 units.
    cVector2f goal(point[0], point[1]);
    const cVector2f from = CellCentre(m_BreachCell[0], m_BreachCell[1]);
    cVector2f step(point[0] - from.x, point[1] - from.y);
    const float length = std::hypot(step.x, step.y);
    // Guards the division when the wanted point is the centre of the breach cell; the goal is then
    // the point itself.
    if (length > 0.0f)
    {
        // For a wanted point 30 and 40 away the length is 50, and the offset becomes (3.6, 4.8).
        const cVector2f along(from.x + step.x * 6.0f / length, from.y + step.y * 6.0f / length);
        float best = 80.0f * 80.0f;
        for (Component* c = m_pBattle->GetFirstCastleComponent(); c; c = c->m_pNextComponent)
        {
            if (c->m_iComponentKind != Component::kWall)
                continue;
            const cVector2f at = ObjectPosition(c);
            const float d = DistanceSquared(at, along);
            if (d < best)
            {
                best = d;
                goal = at;
            }
        }
    }
    // Remembers the last cell that would take a ladder. The walk begins at the breach cell, so if
    // that one already fails, nothing is moved.
    int32_t lastX = -1, lastY = -1;
    WalkCells(m_BreachCell[0], m_BreachCell[1], cBattleGrid::CellOf(goal.x), cBattleGrid::CellOf(goal.y),
              [&](int32_t x, int32_t y) {
                  if (!CanTakeLadder(x, y, m_LadderClaims))
                      return false;
                  lastX = x;
                  lastY = y;
                  return true;
              });
    if (lastX < 0)
        return;
    const cVector2f centre = CellCentre(lastX, lastY);
    // The shared point moves along with the output, so ChooseAttackTarget measures from the new
    // place. The breach cell stays, and a later walk starts from there again.
    out[0] = m_BreachPoint[0] = centre.x;
    out[1] = m_BreachPoint[1] = centre.y;
}
