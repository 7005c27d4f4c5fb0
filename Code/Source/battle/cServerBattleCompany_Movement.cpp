// A company's path, charge and bounds as far as its orders need them: the
// path holds the destination an order gave (a point or an object); planning
// the way there, following it and the run of a charge build on it.
#include <algorithm>

#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"

using namespace CompanyUnits;

namespace
{
void SetDestination(cServerBattleCompany& c, const float point[2], cServerBattleGameObject* object)
{
    cCompanyPath& path = *c.m_pPath;
    if (path.HasDestination() && path.GetTargetObject() == object && path.GetDestination()[0] == point[0] &&
        path.GetDestination()[1] == point[1])
        return;
    path.Clear();
    path.SetDestination(point, object);
    c.m_iWaypoint = 0;
    c.m_bArrived = false;
    c.SetMoveCompleted(true);
}
}  // namespace

void cServerBattleCompany::MoveTo(const float point[2], float /*radius*/, bool /*flag*/)
{
    SetDestination(*this, point, nullptr);
}

void cServerBattleCompany::MoveTo(cServerBattleGameObject* object, float /*radius*/, bool /*flag*/)
{
    if (!object)
        return;
    float point[2];
    ObjectPosition(object, point);
    SetDestination(*this, point, object);
}

void cServerBattleCompany::ClearPath()
{
    m_pPath->Clear();
    m_iWaypoint = 0;
    m_bArrived = false;
    SetMoveCompleted(true);
}

void cServerBattleCompany::PlanPathFromLeader(bool /*b*/) {}

void cServerBattleCompany::UpdateBounds()
{
    bool first = true;
    for (cServerBattleUnit* u = m_pFirstUnit; u; u = NextInCompany(u))
    {
        float p[2];
        UnitPosition(u, p);
        if (first)
        {
            m_fMinX = m_fMaxX = p[0];
            m_fMinY = m_fMaxY = p[1];
            first = false;
            continue;
        }
        m_fMinX = std::min(m_fMinX, p[0]);
        m_fMaxX = std::max(m_fMaxX, p[0]);
        m_fMinY = std::min(m_fMinY, p[1]);
        m_fMaxY = std::max(m_fMaxY, p[1]);
    }
}

void cServerBattleCompany::ResetPathProgress()
{
    m_bArrived = false;
    m_bPathEndBlocked = false;
    m_iWaypoint = 0;
}

int32_t cServerBattleCompany::PlanPath(const float /*from*/[2], const float /*to*/[2], bool /*retry*/) { return 0; }

bool cServerBattleCompany::GetMoveTarget(float out[2], cFixed& facing) const
{
    out[0] = out[1] = 0.0f;
    facing = m_fxFacing;
    return false;
}

bool cServerBattleCompany::CheckWaypointReached(const cServerBattleUnit* /*unit*/) { return false; }

bool cServerBattleCompany::AdvanceWaypoint() { return false; }

void cServerBattleCompany::OnPathEnd() { m_bArrived = true; }

bool cServerBattleCompany::CanStandAtPathEnd() const { return true; }

void cServerBattleCompany::GetAnchorOffset(float out[2]) const
{
    out[0] = (m_fMinX + m_fMaxX) * 0.5f;
    out[1] = (m_fMinY + m_fMaxY) * 0.5f;
}

int32_t cServerBattleCompany::GetContainerWaypointStart() const { return -1; }

bool cServerBattleCompany::NextWaypointObject(cServerBattleGameObject* /*object*/, int32_t& index)
{
    index = m_iWaypoint;
    return false;
}

bool cServerBattleCompany::GetFormationBox(cVector2f /*corners*/[4], cVector2f& /*centre*/, float& halfDiagonal) const
{
    halfDiagonal = 0.0f;
    return false;
}

bool cServerBattleCompany::IsBlockedByFriendly() const { return false; }

bool cServerBattleCompany::IsDirectPath(const float /*from*/[2], const float /*to*/[2]) const { return false; }
