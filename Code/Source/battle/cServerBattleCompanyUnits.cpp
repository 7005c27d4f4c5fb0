/*
 * Answers the company logic's questions about units, objects, containers and castle components
 * from the members and data those classes hold, and carries out the few changes a company makes to
 * them. The queries accept null and fall back to a neutral answer such as null, false, zero or -1,
 * so the result of one can go straight into the next. State that every object has comes from
 * GetData, state that only units have from GetUnitData. KillUnit is the one function here that
 * needs a real unit, because it reads the unit's data without a check.
 */
#include "battle/cServerBattleCompanyUnits.h"

#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "shell/util_Game.h"

namespace CompanyUnits
{
namespace
{
// Gives null for a missing unit as well as for a unit without data, so the queries below test a
// single pointer.
const cServerBattleUnitData* DataOf(const cServerBattleUnit* unit) { return unit ? unit->GetUnitData() : nullptr; }
}  // namespace

cServerBattleUnit* NextInCompany(const cServerBattleUnit* unit) { return unit ? unit->m_pNextInCompany : nullptr; }
void SetNextInCompany(cServerBattleUnit* unit, cServerBattleUnit* next)
{
    if (unit)
        unit->m_pNextInCompany = next;
}
cServerBattleContainer* ContainerOf(const cServerBattleUnit* unit) { return unit ? unit->m_pContainerLink : nullptr; }
void PutInContainer(cServerBattleUnit* unit, cServerBattleContainer* container)
{
    if (unit)
        unit->PlaceInContainer(container);
}
cServerBattleGameObject* ContainerObject(const cServerBattleContainer* container)
{
    return container ? container->GetOwner() : nullptr;
}
cServerBattleContainer* ObjectContainer(const cServerBattleGameObject* object)
{
    // The cast lets callers that hold a const object ask for its container, which comes back
    // writable.
    return object ? const_cast<cServerBattleGameObject*>(object)->GetContainer() : nullptr;
}
bool ObjectIsAlive(const cServerBattleGameObject* object) { return object && object->IsAlive(); }
void ObjectPosition(const cServerBattleGameObject* object, float out[2])
{
    // The position in the data goes before the object's own copy, which serves only when there is
    // no data. A null object gives (0, 0), so callers cannot tell it from an object at the origin.
    const cServerBattleGameObjectData* data = object ? object->GetData() : nullptr;
    out[0] = data ? data->m_Position[0] : object ? object->m_Position[0] : 0.0f;
    out[1] = data ? data->m_Position[1] : object ? object->m_Position[1] : 0.0f;
}
cFixed ObjectFacing(const cServerBattleGameObject* object)
{
    // Unlike the position, the facing has no second source in the object: without data the default
    // cFixed comes back.
    return object && object->GetData() ? object->GetData()->GetFacing() : cFixed();
}
// The upcast needs the unit's full type, which callers that see only the forward declarations do
// not have.
cServerBattleGameObject* AsObject(cServerBattleUnit* unit) { return unit; }
void UnitPosition(const cServerBattleUnit* unit, float out[2]) { ObjectPosition(unit, out); }
cFixed UnitFacing(const cServerBattleUnit* unit) { return ObjectFacing(unit); }
cServerBattleCompany* CompanyOf(const cServerBattleGameObject* object)
{
    const cServerBattleUnit* unit = object ? object->AsUnit() : nullptr;
    return unit ? unit->GetCompany() : nullptr;
}

void KillUnit(cServerBattleUnit* unit, cServerBattleGameObject* killer, int32_t cause)
{
    // A unit dies once.
    cServerBattleGameObjectData* data = unit->GetData();
    // A second call for a dead unit does nothing, so a later killer and cause are not passed on.
    if (data && !data->IsDead())
        data->Die(killer, cause, true);
}
int32_t DeathCause(const cServerBattleUnit* unit)
{
    const cServerBattleGameObjectData* data = unit ? unit->GetData() : nullptr;
    // kAliveCause also stands for a null unit and for one without data, so this value alone does
    // not prove that a unit lives.
    return data ? data->m_iDeathCause : cServerBattleGameObjectData::kAliveCause;
}
void ClearOrders(cServerBattleUnit* unit)
{
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    if (!data)
        return;
    // The countdown goes together with the flags, so that no strike left from the old orders keeps
    // counting.
    data->SetFlagA(cServerBattleUnitData::FLAGA_ORDER_5 | cServerBattleUnitData::FLAGA_ORDER_6, false);
    data->m_iStrikeCountdown = 0;
}
// The unit chooses whom to go for anew.
void ClearAttackFlag(cServerBattleGameObject* object)
{
    // Objects that are not units are passed over. Only the attack target is dropped:
    // HasMeleeTarget can still be true afterwards.
    cServerBattleUnit* unit = object ? object->AsUnit() : nullptr;
    if (cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr)
        data->m_pAttackTarget = nullptr;
}
bool HasMeleeTarget(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = DataOf(unit);
    return data && data->m_pMeleeTarget;
}
bool HasAttackTarget(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = DataOf(unit);
    return data && data->m_pAttackTarget;
}
bool IsInFiringPosition(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = DataOf(unit);
    return data && data->m_uPositionFlag == 1;
}
bool IsUnderFire(const cServerBattleUnit* unit)
{
    const cServerBattleGameObjectData* data = unit ? unit->GetData() : nullptr;
    // The data keeps a count and not a flag, so the unit stays under fire until the count is back
    // at zero.
    return data && data->m_iRangedAttackers > 0;
}
bool IsRunning(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = DataOf(unit);
    return data && data->IsRunning();
}
void SetWaypointIndex(cServerBattleUnit* unit, int32_t index)
{
    if (cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr)
        data->m_iWaypointIndex = index;
}
// Units follow no path yet.
void UpdateWaypoint(cServerBattleUnit*, const cServerBattleCompany&) {}
void GiveUnitAI(cServerBattleUnit* unit, const cServerBattleCompany&, bool leader)
{
    // A dead unit is skipped before an AI is even made for it, so passing over a whole company
    // with its fallen units is harmless.
    if (unit && unit->IsAlive())
        unit->QueueAI(MakeUnitAI(unit, leader));
}

int32_t ComponentKind(const cServerBattleGameObject* object)
{
    const cServerBattleCastleComponent* c = object ? object->AsCastleComponent() : nullptr;
    return c ? c->m_iComponentKind : -1;
}
void DockingPoint(const cServerBattleGameObject* wall, float out[2])
{
    const cServerBattleCastleComponent* c = wall ? wall->AsCastleComponent() : nullptr;
    if (!c)
    {
        // Only castle components have a docking point. Other objects give their own position, and
        // a null wall gives (0, 0) through ObjectPosition.
        ObjectPosition(wall, out);
        return;
    }
    const cVector2f dock = c->GetDockingPoint();
    out[0] = dock.x;
    out[1] = dock.y;
}
cServerBattleGameObject* RamGate(const cServerBattleGameObject* object)
{
    // The cast gives null for a null object and for anything but a gatehouse, so the first test
    // below covers both. The linked component must also be of the gate kind before it is handed
    // out as a target.
    const auto* gatehouse = dynamic_cast<const cServerBattleCastleComponentGatehouse*>(object);
    if (!gatehouse || gatehouse->m_bOpen || !gatehouse->m_pGate ||
        gatehouse->m_pGate->m_iComponentKind != cServerBattleCastleComponent::kGate)
        return nullptr;
    return gatehouse->m_pGate;
}
bool CountsBattleStats() { return gScenarioType == eScenarioType_Battle; }

void AddStat(int32_t player, int32_t stat, int32_t amount)
{
    if (cPlayer* p = GetPlayerList().GetPlayer(player))
        p->AddBattleStat(stat, amount);
}
}  // namespace CompanyUnits
