#include "battle/cServerBattleCompanyUnits.h"

#include "battle/cServerBattleGameObject.h"

namespace CompanyUnits
{
cServerBattleUnit* NextInCompany(const cServerBattleUnit*) { return nullptr; }
void SetNextInCompany(cServerBattleUnit*, cServerBattleUnit*) {}
cServerBattleContainer* ContainerOf(const cServerBattleUnit*) { return nullptr; }
void PutInContainer(cServerBattleUnit*, cServerBattleContainer*) {}
cServerBattleGameObject* ContainerObject(const cServerBattleContainer*) { return nullptr; }
cServerBattleContainer* ObjectContainer(const cServerBattleGameObject*) { return nullptr; }
bool ObjectIsAlive(const cServerBattleGameObject* object) { return object && !object->m_bDestroyed; }
void ObjectPosition(const cServerBattleGameObject* object, float out[2])
{
    out[0] = object ? object->m_Position[0] : 0.0f;
    out[1] = object ? object->m_Position[1] : 0.0f;
}
cFixed ObjectFacing(const cServerBattleGameObject*) { return cFixed(); }
cServerBattleGameObject* AsObject(cServerBattleUnit*) { return nullptr; }
void UnitPosition(const cServerBattleUnit*, float out[2]) { out[0] = out[1] = 0.0f; }
cFixed UnitFacing(const cServerBattleUnit*) { return cFixed(); }
cServerBattleCompany* CompanyOf(const cServerBattleGameObject* object)
{
    return object ? object->m_pServerCompany : nullptr;
}
void KillUnit(cServerBattleUnit*, cServerBattleGameObject*, int32_t) {}
int32_t DeathCause(const cServerBattleUnit*) { return 10; }
void ClearOrders(cServerBattleUnit*) {}
void ClearAttackFlag(cServerBattleGameObject*) {}
bool HasMeleeTarget(const cServerBattleUnit*) { return false; }
bool IsUnderFire(const cServerBattleUnit*) { return false; }
bool HasAttackTarget(const cServerBattleUnit*) { return false; }
bool IsRunning(const cServerBattleUnit*) { return false; }
bool IsInFiringPosition(const cServerBattleUnit*) { return false; }
void UpdateWaypoint(cServerBattleUnit*, const cServerBattleCompany&) {}
void GiveUnitAI(cServerBattleUnit*, const cServerBattleCompany&, bool) {}
int32_t ComponentKind(const cServerBattleGameObject* object)
{
    const auto* c = dynamic_cast<const cServerBattleCastleComponent*>(object);
    return c ? c->m_iComponentKind : -1;
}
void DockingPoint(const cServerBattleGameObject* wall, float out[2]) { ObjectPosition(wall, out); }
cServerBattleGameObject* RamGate(const cServerBattleGameObject*) { return nullptr; }
}  // namespace CompanyUnits
