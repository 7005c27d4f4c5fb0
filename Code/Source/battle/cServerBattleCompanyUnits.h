// What a company asks of its units and of the objects its orders aim at. The
// company's own logic goes through these only, so that it does not depend on
// how units, their data, containers and castle components keep their state.
#pragma once

#include <cstdint>

#include "core/cFixed.h"

class cServerBattleCompany;
class cServerBattleContainer;
class cServerBattleGameObject;
class cServerBattleUnit;

namespace CompanyUnits
{
// The company's unit list: each unit links to the next unit of its company.
cServerBattleUnit* NextInCompany(const cServerBattleUnit* unit);
void SetNextInCompany(cServerBattleUnit* unit, cServerBattleUnit* next);
// The container the unit stands in, null outside every container.
cServerBattleContainer* ContainerOf(const cServerBattleUnit* unit);
void PutInContainer(cServerBattleUnit* unit, cServerBattleContainer* container);
// The object a container belongs to (a wall, a tower, a siege tower).
cServerBattleGameObject* ContainerObject(const cServerBattleContainer* container);
// The container an object has, null for none.
cServerBattleContainer* ObjectContainer(const cServerBattleGameObject* object);
bool ObjectIsAlive(const cServerBattleGameObject* object);
void ObjectPosition(const cServerBattleGameObject* object, float out[2]);
cFixed ObjectFacing(const cServerBattleGameObject* object);
cServerBattleGameObject* AsObject(cServerBattleUnit* unit);
void UnitPosition(const cServerBattleUnit* unit, float out[2]);
cFixed UnitFacing(const cServerBattleUnit* unit);
// The company of the unit the object is, null for other objects.
cServerBattleCompany* CompanyOf(const cServerBattleGameObject* object);

// ---- the units' fighting state
// The unit dies with the killer and cause; the company hears of it.
void KillUnit(cServerBattleUnit* unit, cServerBattleGameObject* killer, int32_t cause);
int32_t DeathCause(const cServerBattleUnit* unit);
// Its order flags are cleared and its pending strikes dropped.
void ClearOrders(cServerBattleUnit* unit);
void ClearAttackFlag(cServerBattleGameObject* unit);
bool HasMeleeTarget(const cServerBattleUnit* unit);
// Some enemy unit has it as its ranged target.
bool IsUnderFire(const cServerBattleUnit* unit);
bool HasAttackTarget(const cServerBattleUnit* unit);
bool IsRunning(const cServerBattleUnit* unit);
bool IsInFiringPosition(const cServerBattleUnit* unit);
// The unit's waypoint index follows its position along the path.
void UpdateWaypoint(cServerBattleUnit* unit, const cServerBattleCompany& company);
// The unit heads for that waypoint of its company's path.
void SetWaypointIndex(cServerBattleUnit* unit, int32_t index);
// The unit carries the leader AI (leader) or the plain AI of its type.
void GiveUnitAI(cServerBattleUnit* unit, const cServerBattleCompany& company, bool leader);

// ---- castle components an order aims at
// The kind code of the castle component the object is, -1 for other objects.
int32_t ComponentKind(const cServerBattleGameObject* object);
// Where a siege tower docks at the wall.
void DockingPoint(const cServerBattleGameObject* wall, float out[2]);
// The gate of a closed gatehouse that a ram can batter, null otherwise.
cServerBattleGameObject* RamGate(const cServerBattleGameObject* object);

// ---- battle statistics
// They count in battle scenarios only.
bool CountsBattleStats();
// Adds the amount to the player's battle statistic (no player: nothing).
void AddStat(int32_t player, int32_t stat, int32_t amount);
}  // namespace CompanyUnits
