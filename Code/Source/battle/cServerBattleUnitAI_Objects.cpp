// What a unit does about the object its company's order aims at: a ram
// batters its gate, archers stop where they can shoot at it, a siege tower
// docks at its wall.
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitAI_Tuning.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"

namespace
{
float ObjectDistSq(const cServerBattleGameObject* object, const cVector2f& p)
{
    float at[2];
    CompanyUnits::ObjectPosition(object, at);
    const float dx = at[0] - p.x, dy = at[1] - p.y;
    return dx * dx + dy * dy;
}

// The gatehouse a gate belongs to is closed.
bool GateClosed(const cServerBattleGameObject* object)
{
    // The cast gives null for anything but a gate, so other objects, and gates without a
    // gatehouse, count as not closed. A ram ordered against one of these is stopped.
    const auto* gate = dynamic_cast<const cServerBattleCastleComponentGate*>(object);
    return gate && gate->m_pGatehouse && !gate->m_pGatehouse->m_bOpen;
}
}  // namespace

// Each path returns false; what the step decides shows in the company, through Stop when the order
// is done or pointless and ClearPath when the unit is close enough to act from where it stands.
bool cServerBattleUnitAI::AttackObjectStep()
{
    const cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleCompany* company = GetCompany();
    const cUnitType* type = unit ? unit->GetUnitType() : nullptr;
    if (!data || !company || !type)
        return false;
    const cServerBattleGameObject* object = company->m_pOrderObject;
    const bool ram = type->m_Stats.m_iBasicType == BASIC_RAM;
    // For a ram an opened gate ends the order just as a destroyed one does.
    if (!object || !object->IsAlive() || (ram && !GateClosed(object)))
    {
        company->Stop();
        return false;
    }
    if (type->m_Stats.m_iRange < 1)
    {
        const float range = float(g_UnitAITuning.m_iBatteringRamRange);
        // The flag comes from LeaderTarget once the path has been walked to its end, so a ram that
        // merely passes near the gate on the way keeps its path.
        if (ram && (data->m_uFlagsA & cServerBattleUnitData::FLAGA_RAM_ADVANCING) &&
            ObjectDistSq(object, data->GetPosition()) < range * range)
            company->ClearPath();
        return false;
    }
    // Stops at seven eighths of the range, 70 units for a range of 80, which leaves some room for
    // men standing behind the leader. Only the leader decides, and the line of fire is traced
    // last, after the cheap tests.
    const float reach = 0.875f * float(type->m_Stats.m_iRange);
    if (company->GetLeader() == unit && ObjectDistSq(object, data->GetPosition()) < reach * reach &&
        HasLineOfFireToObject(object))
        company->ClearPath();
    return false;
}

// Runs over several ticks: true while the tower turns and when it has docked, false if there is no
// living wall to dock at. Linking and unloading wait until the turn is finished.
bool cServerBattleUnitAI::DockSiegeTower()
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleCompany* company = GetCompany();
    cServerBattleContainer* target = company ? company->GetSiegeTowerTarget() : nullptr;
    cServerBattleGameObject* wall = target ? target->GetOwner() : nullptr;
    if (!unit || !wall || !wall->IsAlive())
        return false;
    // Half a turn from the wall's own facing, so that the tower stands face to face with it.
    const cFixed angle = cFixed::FromRaw(CompanyUnits::ObjectFacing(wall).raw + 0x8000);
    if (!TurnTowards(angle))
        return true;
    cServerBattleContainer* own = unit->GetContainer();
    // The link is made once; later calls find it and skip the claim, which would link the two
    // again.
    if (own && !own->FindLink(target))
        ClaimTowerTarget(target);
    company->Stop();
    company->m_fxFacing = company->m_fxOrderFacing = angle;
    // The order goes to the company of the first occupant, after the containers are linked and the
    // doors open.
    if (cServerBattleUnit* rider = own ? own->GetFirstOccupant() : nullptr)
        if (cServerBattleCompany* riders = rider->GetCompany())
            riders->OrderEnterContainer(target);
    return true;
}

void cServerBattleUnitAI::ClaimTowerTarget(cServerBattleContainer* target)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleContainer* own = unit ? unit->GetContainer() : nullptr;
    if (!own || !target)
        return;
    own->LinkBoth(target);
    own->SetDoorsOpen(true);
}

void cServerBattleUnitAI::ReleaseTower()
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleContainer* own = unit ? unit->GetContainer() : nullptr;
    if (!own)
        return;
    // Reads the front anew each time, since Unlink changes the very list being emptied and an
    // iterator over it could not be trusted. The loop relies on Unlink dropping that entry.
    while (!own->GetLinks().empty())
        own->Unlink(own->GetLinks().front().other);
    own->SetDoorsOpen(false);
}


// True only when the unit has gone inside. For a valid door goal and facing are set even when
// false is returned, while passOpen is written only if the way is free.
bool cServerBattleUnitAI::ApproachLink(cServerBattleContainer* container, int32_t door, cVector2f& goal,
                                       cFixed& facing, bool& passOpen)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    if (!unit || !data || !container || door < 0 || door >= int32_t(container->GetDoors().size()))
        return false;
    float outer[2];
    container->GetDoorOuterPoint(door, outer);
    const cVector2f at = data->GetPosition();
    goal = cVector2f(outer[0], outer[1]);
    facing = cVector2f(goal.x - at.x, goal.y - at.y).Angle();
    const float radius = container->GetDoors()[size_t(door)].radius;
    const float d = DistanceSquared(at, goal);
    cServerBattleGameObject* owner = container->GetOwner();
    // A living ladder is raised by the first unit to reach its foot, before that unit enters.
    if (d < radius * radius)
    {
        if (auto* ladder = dynamic_cast<cServerBattleCastleComponentLadder*>(owner); ladder && ladder->IsAlive())
            ladder->m_bRaised = true;
        unit->EnterContainer(container);
        return true;
    }
    // A container owned by a unit may be approached with its doors closed; any other must have
    // them open.
    cServerBattleUnit* tower = owner ? owner->AsUnit() : nullptr;
    if (!container->AreDoorsOpen() && !tower)
        return false;
    // With a door radius of 10 the way opens at 25 units. The leader is exempt from this distance.
    const float near = radius + 15.0f;
    const cServerBattleCompany* company = GetCompany();
    if (d >= near * near && !(company && company->GetLeader() == unit))
        return false;
    // A tower that holds another company stays shut to this one; an empty tower, or one with its
    // own men, does not.
    const cServerBattleUnit* first = container->GetFirstOccupant();
    if (tower && first && first->GetCompany() != company)
        return false;
    passOpen = true;
    // Null when the container does not belong to a unit, which clears an earlier partner.
    data->m_pSeparationPartner = tower;
    return false;
}
