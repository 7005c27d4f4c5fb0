// Whom a unit fights or shoots at, and the enemies it runs from.
#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <vector>

#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cVector3f.h"

namespace
{
float CompanyRange(const cServerBattleCompany& c)
{
    // A company without a unit type counts as having no range.
    return c.m_pUnitType ? float(c.m_pUnitType->m_Stats.m_iRange) : 0.0f;
}

// The company's bounds overlap the square of the half-size around the point
// (strictly).
bool BoundsOverlap(const cServerBattleCompany& c, const cVector2f& p, float half)
{
    return c.m_fMinX < p.x + half && c.m_fMaxX > p.x - half && c.m_fMinY < p.y + half && c.m_fMaxY > p.y - half;
}

// Calls f for every company of another player than the unit's whose bounds
// overlap the square.
template <typename F>
void ForEachEnemyCompany(const cServerBattleUnit& unit, const cVector2f& p, float half, bool addRange, F&& f)
{
    // The square only sorts out companies that are too far off. Its corners reach beyond a circle
    // of the same size, so callers that need a true distance test each unit themselves.
    const cServerBattle* battle = unit.m_pBattle;
    if (!battle)
        return;
    const int32_t player = unit.GetPlayerID();
    for (const auto& owned : battle->GetCompanies())
    {
        cServerBattleCompany& c = *owned;
        // Any company with a different player id is an enemy here.
        if (c.m_iPlayerID == player)
            continue;
        // With addRange the square grows by the range of the company being tested: for a half-size
        // of 100 and a range of 80 it is tested at 180, so archers are found from farther off than
        // swordsmen.
        if (BoundsOverlap(c, p, half + (addRange ? CompanyRange(c) : 0.0f)))
            f(c);
    }
}

bool LivingUnit(const cServerBattleUnit* u) { return u && u->GetUnitData() && !u->GetUnitData()->IsDead(); }
}  // namespace

// Finds the unit to run from: the nearest living man of the enemy company whose weapons come
// closest to the point. Null means that no company comes nearer than the distance.
cServerBattleUnit* cServerBattleUnitAI::FindThreat(float distance, const cVector2f& point) const
{
    const cServerBattleUnit* self = GetUnit();
    if (!self)
        return nullptr;
    cServerBattleUnit* best = nullptr;
    float bestDistance = distance;
    ForEachEnemyCompany(*self, point, distance, true, [&](cServerBattleCompany& c) {
        cServerBattleUnit* nearest = nullptr;
        float nearestSq = FLT_MAX;
        for (cServerBattleUnit* u = c.GetFirstUnit(); u; u = u->m_pNextInCompany)
        {
            if (!LivingUnit(u))
                continue;
            // Squares are enough to find the nearest man within one company; the root is taken
            // once per company, where a range has to be subtracted.
            const float d = DistanceSquared(PositionOf(u), point);
            if (d < nearestSq)
            {
                nearestSq = d;
                nearest = u;
            }
        }
        if (!nearest)
            return;
        // Archers 150 units away with a range of 80 count as 70 and so outweigh swordsmen at 100.
        // The value is negative when the point is already within their range.
        const float reach = std::sqrt(nearestSq) - CompanyRange(c);
        if (reach < bestDistance)
        {
            bestDistance = reach;
            best = nearest;
        }
    });
    return best;
}

// Ranks 2 for an enemy fighting this very unit, 1 for one who fights nobody, 0 for one busy with
// another or for an object that is no unit, and -1 for what must not be attacked. Free enemies are
// thus engaged before a second man joins a fight.
int32_t cServerBattleUnitAI::TargetPriority(const cServerBattleGameObject* candidate) const
{
    if (!candidate || !candidate->IsAlive())
        return -1;
    const cServerBattleUnit* u = candidate->AsUnit();
    if (!u || !u->GetUnitData())
        return 0;
    const cServerBattleGameObject* target = u->GetUnitData()->GetMeleeTarget();
    if (target && target == GetOwner())
        return 2;
    return target ? 0 : 1;
}

int32_t cServerBattleUnitAI::RangedTargetPriority(const cServerBattleGameObject* candidate) const
{
    if (!candidate || !candidate->IsAlive())
        return -1;
    const int32_t attackers = candidate->GetData() ? candidate->GetData()->m_iRangedAttackers : 0;
    // Spreads the fire: a target with 2 shooters on it ranks 3, one with 5 or more ranks 0.
    int32_t priority = attackers < 5 ? 5 - attackers : 0;
    const cServerBattleCompany* own = GetCompany();
    const cServerBattleUnit* u = candidate->AsUnit();
    // Men of the company under attack by order gain 5. Even with five shooters on him such a man
    // ranks 5, level with a stranger nobody shoots at, and then the distance decides.
    if (own && u && own->m_iState == cServerBattleCompany::STATE_ATTACKING_COMPANY &&
        own->m_pTargetCompany == u->GetCompany())
        priority += 5;
    return priority;
}

// Works with two places: reach is measured from the given point, which need not be where the unit
// stands, but among equal ranks the enemy nearest to the unit itself wins. A company with its hold
// flag set gets no target.
cServerBattleUnit* cServerBattleUnitAI::FindMeleeTarget(const cVector2f& point) const
{
    const cServerBattleUnit* self = GetUnit();
    const cServerBattleCompany* own = GetCompany();
    if (!self || (own && own->IsHoldFlagSet()))
        return nullptr;
    const cVector2f at = PositionOf(self);
    cServerBattleUnit* best = nullptr;
    int32_t bestPriority = -1;
    float bestSq = FLT_MAX;
    ForEachEnemyCompany(*self, point, GetReach(), false, [&](cServerBattleCompany& c) {
        for (cServerBattleUnit* u = c.GetFirstUnit(); u; u = u->m_pNextInCompany)
        {
            if (u->m_pContainerLink || !IsInReach(u, point, 1.0f))
                continue;
            // This also sorts out the dead, for which the rank is -1.
            const int32_t priority = TargetPriority(u);
            if (priority < 0)
                continue;
            const float d = DistanceSquared(PositionOf(u), at);
            if (priority > bestPriority || (priority == bestPriority && d < bestSq))
            {
                best = u;
                bestPriority = priority;
                bestSq = d;
            }
        }
    });
    return best;
}

// Searches around the unit itself and takes the first enemy found of the highest rank; distance
// does not break ties, and the hold flag is not looked at, unlike in FindMeleeTarget.
cServerBattleUnit* cServerBattleUnitAI::FindTargetWithin(float radius) const
{
    const cServerBattleUnit* self = GetUnit();
    if (!self)
        return nullptr;
    const cVector2f at = PositionOf(self);
    cServerBattleUnit* best = nullptr;
    int32_t bestPriority = -1;
    ForEachEnemyCompany(*self, at, radius, false, [&](cServerBattleCompany& c) {
        for (cServerBattleUnit* u = c.GetFirstUnit(); u; u = u->m_pNextInCompany)
        {
            if (u->m_pContainerLink)
                continue;
            // The enemy's own radius is added, so a radius of 30 reaches a man of radius 5 whose
            // centre is 35 away.
            const float r = radius + u->GetRadius();
            if (DistanceSquared(PositionOf(u), at) > r * r)
                continue;
            const int32_t priority = TargetPriority(u);
            // The dead drop out without a separate test, since -1 is not above the starting value.
            if (priority > bestPriority)
            {
                best = u;
                bestPriority = priority;
            }
        }
    });
    return best;
}

// Range is measured from the given point, but the line of sight starts at the unit's present eye
// point.
cServerBattleUnit* cServerBattleUnitAI::FindRangedTarget(const cVector2f& point, float range) const
{
    const cServerBattleUnit* self = GetUnit();
    const cServerBattleUnitData* data = GetUnitData();
    cBattleGrid* grid = self && self->m_pBattle ? self->m_pBattle->GetBattleGrid() : nullptr;
    if (!self || !data)
        return nullptr;
    float eye[3];
    data->GetEyePoint(eye);
    const auto seen = [&](const cServerBattleUnit* u) {
        // Without a grid there is nothing to block the view, and all candidates count as seen.
        if (!grid)
            return true;
        const cServerBattleUnitData* ud = u->GetUnitData();
        float to[3] = {0, 0, 0};
        if (ud)
            ud->GetEyePoint(to);
        return grid->HasLineOfSight(cVector3f(eye[0], eye[1], eye[2]), cVector3f(to[0], to[1], to[2]));
    };
    // The target is the enemy in range and in sight with the highest
    // priority, the nearest of those, the first found of equals. The
    // candidates in range are gathered first and the lines of sight traced
    // from the best down: the first one seen is the target, and mostly the
    // only line traced.
    struct sCandidate
    {
        int32_t priority;
        float distanceSq;
        cServerBattleUnit* unit;
    };
    // Kept between calls so that its memory is reused. It still holds the last call's pointers,
    // which may be stale, so it must be cleared before use, and nothing called while it is being
    // read may call this method on the same thread.
    thread_local std::vector<sCandidate> candidates;
    candidates.clear();
    const float rangeSq = range * range;
    ForEachEnemyCompany(*self, point, range, false, [&](cServerBattleCompany& c) {
        for (cServerBattleUnit* u = c.GetFirstUnit(); u; u = u->m_pNextInCompany)
        {
            const float d = DistanceSquared(PositionOf(u), point);
            if (d > rangeSq)
                continue;
            const int32_t priority = RangedTargetPriority(u);
            if (priority >= 0)
                candidates.push_back(sCandidate{priority, d, u});
        }
    });
    // Better: a higher priority, or as high and strictly nearer; the first
    // found wins a tie.
    const auto better = [](const sCandidate& a, const sCandidate& b) {
        return a.priority > b.priority || (a.priority == b.priority && a.distanceSq < b.distanceSq);
    };
    // Each pick scans the whole list once, cheaper than sorting when one of the first few is seen.
    // After four misses the rest is sorted, so a large hidden crowd does not cost a full scan per
    // man.
    constexpr size_t kPicksBeforeSorting = 4;
    for (size_t tried = 0; !candidates.empty(); ++tried)
    {
        if (tried == kPicksBeforeSorting)
        {
            // Much of the field out of sight: the rest in order, once.
            std::stable_sort(candidates.begin(), candidates.end(), better);
            for (const sCandidate& c : candidates)
                if (seen(c.unit))
                    return c.unit;
            return nullptr;
        }
        size_t best = 0;
        // A candidate replaces the best only if strictly better, so the earliest of equals is
        // kept.
        for (size_t i = 1; i < candidates.size(); ++i)
            if (better(candidates[i], candidates[best]))
                best = i;
        if (seen(candidates[best].unit))
            return candidates[best].unit;
        // Erasing in place keeps the rest in the order found. Filling the gap with the last entry
        // would be quicker but would break the rule for ties, here and in the stable sort.
        candidates.erase(candidates.begin() + std::ptrdiff_t(best));
    }
    return nullptr;
}

// The cases that need no trace come first: a trebuchet, a company with men in a container, and a
// battle without a grid all count as having a clear line.
bool cServerBattleUnitAI::HasLineOfFireToObject(const cServerBattleGameObject* object) const
{
    const cServerBattleUnit* self = GetUnit();
    const cServerBattleCompany* own = GetCompany();
    const cServerBattleUnitData* data = GetUnitData();
    if (!self || !object || !data)
        return false;
    if (self->GetUnitType() && self->GetUnitType()->m_Stats.m_iBasicType == BASIC_TREBUCHET)
        return true;
    if (own && own->AnyUnitInContainer())
        return true;
    cBattleGrid* grid = self->m_pBattle ? self->m_pBattle->GetBattleGrid() : nullptr;
    if (!grid)
        return true;
    float eye[3];
    data->GetEyePoint(eye);
    // Filled by the trace and read only if the line is blocked.
    cBattleGrid::sCell blocker;
    if (grid->HasLineOfSight(cVector3f(eye[0], eye[1], eye[2]),
                             cVector3f(object->m_Position[0], object->m_Position[1], object->m_Position[2]), &blocker))
        return true;
    // The middle of the blocking cell, at the object's own height: cell 3 gives 3.5 cell sizes.
    const float centre[3] = {(float(blocker.x) + 0.5f) * cBattleGrid::kCellSize,
                             (float(blocker.y) + 0.5f) * cBattleGrid::kCellSize, object->m_Position[2]};
    // A large castle part can stand in the line to its own centre. If the blocking cell belongs to
    // the part itself, at range 0, the shot counts as clear; for any other object a blocked line
    // is final.
    const cServerBattleCastleComponent* c = object->AsCastleComponent();
    return c && c->IsWithinRange(0.0f, centre);
}

// ---- reach

bool cServerBattleUnitAI::IsInReach(const cServerBattleGameObject* target, const cVector2f& point, float scale) const
{
    // The tolerance is stored squared, so the scale is squared too: a scale of 2 doubles the
    // distance allowed.
    return DistanceSquared(PositionOf(target), point) < scale * scale * g_UnitAITuning.m_fToleranceSquared;
}

// Only picks the companies FindMeleeTarget looks at, while IsInReach judges the single unit. If
// that test reaches farther than this value, enemies in companies outside the square are missed,
// so the two settings belong together.
float cServerBattleUnitAI::GetReach() const { return float(g_UnitAITuning.m_iFormationVsAttackDistTolerance); }

// Two limits around the point. With a wander square of 400 and scale 1, a target within 20 units
// of the point is accepted at once, and one up to 40 units away only if it is within 15 units of
// the unit itself. This lets him strike at an enemy beside him without being drawn off far.
bool cServerBattleUnitAI::IsInWanderReach(const cServerBattleGameObject* target, const cVector2f& point, float scale,
                                          float wanderSquared) const
{
    const cVector2f t = PositionOf(target);
    const float d = DistanceSquared(t, point);
    if (d <= wanderSquared * scale * scale)
        return true;
    const float near = 15.0f * scale;
    // The factor 4 applies to squares and so doubles the distance.
    return DistanceSquared(t, PositionOf(GetUnit())) <= near * near && d <= 4.0f * wanderSquared * scale * scale;
}

// A leader may leave his place farther or less far than his men, by a wander distance of his own.
bool cServerBattleLeaderUnitAI::IsInReach(const cServerBattleGameObject* target, const cVector2f& point,
                                          float scale) const
{
    return IsInWanderReach(target, point, scale, g_UnitAITuning.m_fLeaderWanderSquared);
}
// The search size that goes with the leader's wander square; the two are separate settings and
// have to be changed together.
float cServerBattleLeaderUnitAI::GetReach() const { return float(g_UnitAITuning.m_iLeaderWanderToAttackDistance); }

// Same rule as for the leader, with the knights' wander square.
bool cServerBattleKnightUnitAI::IsInReach(const cServerBattleGameObject* target, const cVector2f& point,
                                          float scale) const
{
    return IsInWanderReach(target, point, scale, g_UnitAITuning.m_fKnightWanderSquared);
}
float cServerBattleKnightUnitAI::GetReach() const { return float(g_UnitAITuning.m_iKnightWanderToAttackDistance); }
