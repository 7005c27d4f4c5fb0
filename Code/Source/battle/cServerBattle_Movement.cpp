// The end of a battle tick: the unit AIs have said where their units want to
// be; here every unit outside the containers moves at once. Pass 1 steps each
// unit toward its goal along the grid; pass 2 pushes overlapping units apart
// (only units of companies whose rectangles overlap are compared) and then
// moves them: a pushed unit at once, any other only once it faces its way.
#include <cfloat>
#include <cmath>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"

namespace
{
constexpr int32_t kStateRouting = 4;

float Dot(const cVector2f& a, const cVector2f& b) { return a.x * b.x + a.y * b.y; }
cVector2f Sub(const cVector2f& a, const cVector2f& b) { return cVector2f(a.x - b.x, a.y - b.y); }
float DistanceSquared(const cVector2f& a, const cVector2f& b) { return Dot(Sub(a, b), Sub(a, b)); }
cVector2f Goal(const cServerBattleUnitData& d) { return cVector2f(d.m_GoalPosition[0], d.m_GoalPosition[1]); }

// Routing and withdrawing companies may leave the map.
int32_t BorderSelector(const cServerBattleUnit& unit)
{
    const cServerBattleCompany* c = unit.GetCompany();
    return c && (c->m_iState == kStateRouting || c->m_iState == cServerBattleCompany::STATE_WITHDRAWN) ? 2 : 1;
}

float ClipRadius(const cServerBattleUnit& unit)
{
    return unit.GetUnitType() ? unit.GetUnitType()->m_Stats.m_fColumn20 : 0.0f;
}
float SeparationPriority(const cServerBattleUnit& unit)
{
    return unit.GetUnitType() ? unit.GetUnitType()->m_Stats.m_fColumn21 : 0.0f;
}

// The unit's step from `from` toward `to` (at most maxStep) along the grid;
// without a grid a straight step.
cVector2f Step(const cBattleGrid* grid, const cServerBattleUnit& unit, const cVector2f& from, const cVector2f& to,
               float maxStep, bool passOpen, bool& hit)
{
    hit = false;
    if (grid)
    {
        cVector2f result;
        grid->ClipMove(result, from, to, maxStep, passOpen, BorderSelector(unit), ClipRadius(unit), hit);
        return result;
    }
    const cVector2f d = Sub(to, from);
    const float len2 = Dot(d, d);
    if (len2 <= maxStep * maxStep)
        return to;
    const float k = maxStep / std::sqrt(len2);
    return cVector2f(from.x + d.x * k, from.y + d.y * k);
}

// Keeps the two units apart when they overlap: the one of lower priority
// yields, stepping out of the other and sideways toward its goal.
void Separate(cServerBattleUnit& u, cServerBattleUnitData& du, cServerBattleUnit& v, cServerBattleUnitData& dv)
{
    const float r = u.GetRadius() + v.GetRadius();
    const cVector2f d = Sub(du.m_DesiredPosition, dv.m_DesiredPosition);
    const float len2 = Dot(d, d);
    if (du.m_pSeparationPartner == &v || dv.m_pSeparationPartner == &u)
    {
        if (std::sqrt(len2) > r + 0.1f)
            (du.m_pSeparationPartner == &v ? du.m_pSeparationPartner : dv.m_pSeparationPartner) = nullptr;
        return;
    }
    // Most pairs lie apart: no root for them.
    if (!(len2 < r * r))
        return;
    const float len = std::sqrt(len2);
    if (!(len < r))
        return;
    cVector2f n = len > 0.0f ? cVector2f(d.x / len, d.y / len) : cVector2f(1.0f, 0.0f);
    const float p = r - len;
    const float pull = (0.5f / r) * p * p;
    float side = (1.0f - p * p * 0.125f / (r * r)) * p;
    float priority = 0.0f;
    if (u.GetCompany() == v.GetCompany())
        priority = float(dv.GetFormationRank() - du.GetFormationRank());
    else
    {
        priority = SeparationPriority(u) - SeparationPriority(v);
        if (priority == 0.0f)
            priority =
                DistanceSquared(dv.m_DesiredPosition, Goal(dv)) - DistanceSquared(du.m_DesiredPosition, Goal(du));
    }
    cServerBattleUnitData* yielding = &du;
    const cServerBattleUnitData* other = &dv;
    if (priority > 0.0f)
    {
        yielding = &dv;
        other = &du;
        n = cVector2f(-n.x, -n.y);
    }
    cVector2f& y = yielding->m_DesiredPosition;
    y = cVector2f(y.x + n.x * p, y.y + n.y * p);
    const cVector2f t(-n.y, n.x);
    const cVector2f goal = Goal(*yielding);
    const float s = Dot(t, Sub(goal, y));
    if (Dot(Sub(goal, other->m_DesiredPosition), n) > 0.0f)
    {
        side = std::fmin(side, std::fabs(s));
        if (!(s > 0.0f))
            side = -side;
    }
    else if (s < 0.0f)
        side = -side;
    y = cVector2f(y.x - pull * n.x + side * t.x, y.y - pull * n.y + side * t.y);
    yielding->SetFlagB(cServerBattleUnitData::FLAGB_PUSHED, true);
}
}  // namespace

const std::vector<cServerBattleCompany*>& cServerBattle::CollectOverlappingCompanies(cServerBattleCompany* company)
{
    m_OverlapList.clear();
    m_pOverlapCompany = company;
    if (!company)
        return m_OverlapList;
    for (const auto& c : m_Companies)
        if (c->m_fMinX <= company->m_fMaxX && company->m_fMinX <= c->m_fMaxX && c->m_fMinY <= company->m_fMaxY &&
            company->m_fMinY <= c->m_fMaxY)
            m_OverlapList.push_back(c.get());
    return m_OverlapList;
}

void cServerBattle::ResolveUnitMovement()
{
    using D = cServerBattleUnitData;
    const cBattleGrid* grid = m_pBattleGrid.get();
    // Pass 1: where each unit would step this tick.
    for (cServerBattleUnit* u = m_pUnitList; u; u = u->m_pNextUnit)
    {
        D* d = u->GetUnitData();
        if (!d)
            continue;
        d->SetFlagB(D::FLAGB_BLOCKED | D::FLAGB_PUSHED, false);
        if (!u->m_pContainerLink)
        {
            d->SetFlagA(D::FLAGA_MOVED, false);
            if (d->HasFlagB(D::FLAGB_WANTS_TO_MOVE))
            {
                bool hit = false;
                d->m_DesiredPosition =
                    Step(grid, *u, d->GetPosition(), Goal(*d), d->GetSpeed(), d->HasFlagB(D::FLAGB_PASS_OPEN), hit);
                d->SetFlagB(D::FLAGB_BLOCKED, hit);
            }
            else
            {
                d->m_DesiredPosition = d->GetPosition();
                d->m_GoalPosition[0] = d->m_Position[0];
                d->m_GoalPosition[1] = d->m_Position[1];
            }
        }
        d->m_fSpeedFactor = 1.0f;
    }
    // Pass 2: push apart, then move (a unit that leaves the field dies and
    // leaves the list).
    for (cServerBattleUnit *u = m_pUnitList, *next = nullptr; u; u = next)
    {
        next = u->m_pNextUnit;
        D* du = u->GetUnitData();
        if (!du || u->m_pContainerLink)
            continue;
        const bool passOpen = du->HasFlagB(D::FLAGB_PASS_OPEN);
        if (!passOpen)
        {
            // The flag now marks the unit as handled: later units skip it.
            du->SetFlagB(D::FLAGB_PASS_OPEN, true);
            if (m_pOverlapCompany != u->GetCompany())
                CollectOverlappingCompanies(u->GetCompany());
            for (cServerBattleCompany* c : m_OverlapList)
                for (cServerBattleUnit* v = c->m_pFirstUnit; v; v = v->m_pNextInCompany)
                {
                    D* dv = v->GetUnitData();
                    if (v->m_pContainerLink || !dv || dv->HasFlagB(D::FLAGB_PASS_OPEN))
                        continue;
                    Separate(*u, *du, *v, *dv);
                }
        }
        const bool pushed = du->HasFlagB(D::FLAGB_PUSHED);
        if (!du->HasFlagB(D::FLAGB_WANTS_TO_MOVE) && !pushed)
            continue;
        cVector2f final = du->m_DesiredPosition;
        if (pushed)
        {
            bool hit = false;
            final = Step(grid, *u, du->GetPosition(), du->m_DesiredPosition, FLT_MAX, passOpen, hit);
            if (hit)
                du->SetFlagB(D::FLAGB_BLOCKED, true);
        }
        du->m_FinalPosition = final;
        const cVector2f position = du->GetPosition();
        if (final.x == position.x && final.y == position.y)
            continue;
        const cFixed way = Sub(final, position).Angle();
        cServerBattleUnitAI* ai = u->GetUnitAI();
        bool move = true;
        if (pushed)
        {
            const float radius = u->GetRadius();
            if (ai && DistanceSquared(final, Goal(*du)) > 9.0f * radius * radius)
                ai->TurnTowards(way);
        }
        else if (ai)
            move = ai->TurnTowards(way);
        if (move)
        {
            du->SetPosition(final);
            du->SetFlagA(D::FLAGA_MOVED, true);
        }
    }
}
