#include "client/cClientSiegeASM.h"

#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGameObject.h"

cClientSiegeASM::cClientSiegeASM(cClientGameObject* pOwner) : cClientASM(pOwner) {}

cClientSiegeASM::~cClientSiegeASM() = default;

void cClientSiegeASM::Init(const cUnitType* /*pUnitType*/) {}

void cClientSiegeASM::Update(float /*time*/) {}

void cClientSiegeASM::Render() {}

cServerBattleUnit* cClientSiegeASM::GetUnit() const
{
    cServerBattleGameObject* object = m_pOwner ? m_pOwner->m_pServerBattleObject : nullptr;
    return object ? object->AsUnit() : nullptr;
}

cServerBattleUnitData* cClientSiegeASM::GetUnitData() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetUnitData() : nullptr;
}

const cUnitType* cClientSiegeASM::GetUnitType() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetUnitType() : nullptr;
}

cClientSiegeWeaponGraphic* cClientSiegeASM::GetSiegeGraphic() const { return nullptr; }

int32_t cClientSiegeASM::GetEngineClass() const
{
    const cUnitType* type = GetUnitType();
    return type ? type->m_Stats.m_iBasicType : BASIC_NONE;
}

bool cClientSiegeASM::IsDestroyed() const
{
    const cServerBattleUnitData* data = GetUnitData();
    return !data || data->m_HitPoints.raw <= 0;
}

bool cClientSiegeASM::IsMoving() const
{
    const cServerBattleUnitData* data = GetUnitData();
    return data && data->HasMoved();
}

cClientSiegeEngineerASM::cClientSiegeEngineerASM(cClientGameObject* pOwner) : cClientASM(pOwner) {}

cClientSiegeEngineerASM::~cClientSiegeEngineerASM() = default;

void cClientSiegeEngineerASM::Init(int32_t crewIndex, const char* /*pEngineName*/) { m_iCrewIndex = crewIndex; }

void cClientSiegeEngineerASM::SetNodeName(const char* pName) { m_NodeName = pName ? pName : ""; }

void cClientSiegeEngineerASM::Update(float /*time*/) {}

void cClientSiegeEngineerASM::Render() {}
