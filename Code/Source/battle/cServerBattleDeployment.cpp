// The battle's deployment zones in the form the armies' placement walks.
#include <cmath>

#include "battle/cAutoDeploymentManager.h"
#include "battle/cServerBattle.h"

namespace
{
constexpr float kWorldUnitsPerCell = 6.0f;

int32_t Sign(float v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; }
}  // namespace

void cServerBattle::GetDeploymentZone(int32_t zone, cDeploymentZone& out) const
{
    out = cDeploymentZone();
    if (zone < 0 || zone >= kDeploymentZones)
        return;
    const cBattleDeploymentZone& z = m_DeploymentZones[zone];
    out.m_bEnabled = m_ZoneUsable[zone] != 0;
    // Corner 0 is the front corner, corner 1 the other end of the front, and
    // corner 3 lies behind corner 0.
    float centre[2] = {0.0f, 0.0f};
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        out.m_Start[axis] = z.m_Corners[0][axis] * kWorldUnitsPerCell;
        out.m_Edge1[axis] = z.m_Corners[1][axis] * kWorldUnitsPerCell;
        out.m_Edge2[axis] = z.m_Corners[3][axis] * kWorldUnitsPerCell;
        out.m_Step1[axis] = z.m_Along[axis];
        out.m_Step2[axis] = -z.m_Facing[axis];
        for (const auto& corner : z.m_Corners)
            centre[axis] += corner[axis];
        out.m_Centre[axis] = centre[axis] * 0.25f * kWorldUnitsPerCell;
    }
    out.m_Direction[0] = Sign(z.m_Facing[0]);
    out.m_Direction[1] = Sign(z.m_Facing[1]);
    out.m_Direction[2] = Sign(z.m_Along[0]);
    out.m_Direction[3] = Sign(z.m_Along[1]);
}
