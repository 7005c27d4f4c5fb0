#include "battle/cServerBattleUnit.h"

#include <cmath>
#include <cstdlib>

#include "battle/cFormationSlot.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"

namespace
{
constexpr int32_t kFullTurn = 0x10000;
constexpr int32_t kHalfTurn = 0x8000;

// The angle from a to b wrapped to (-1/2, 1/2] turn, in raw turn units.
int32_t WrappedDifference(cFixed a, cFixed b)
{
    int32_t d = int32_t(uint32_t(b.raw - a.raw) & uint32_t(kFullTurn - 1));
    if (d > kHalfTurn)
        d -= kFullTurn;
    return d;
}
}  // namespace

// ---------------------------------------------------------------------------
// the unit

void cServerBattleUnit::Tick()
{
    if (m_pUnitData)
        m_pUnitData->PreTick();
    cServerBattleGameObject::Tick();
    if (m_pUnitAI)
        m_pUnitAI->Think();
    if (m_pUnitData)
        m_pUnitData->PostTick();
}

bool cServerBattleUnit::IsAlive() const { return !m_pUnitData || !m_pUnitData->IsDead(); }

void cServerBattleUnit::SetData(cServerBattleGameObjectData* data)
{
    cServerBattleGameObject::SetData(data);
    m_pUnitData = dynamic_cast<cServerBattleUnitData*>(data);
}

void cServerBattleUnit::SetAI(cServerBattleGameObjectAI* ai)
{
    cServerBattleGameObject::SetAI(ai);
    m_pUnitAI = dynamic_cast<cServerBattleUnitAI*>(ai);
}

int32_t cServerBattleUnit::GetPlayerID() const { return m_pServerCompany ? m_pServerCompany->m_iPlayerID : -1; }

float cServerBattleUnit::GetRadius() const { return m_pUnitType ? m_pUnitType->m_Stats.m_fRadius : 0.0f; }

bool cServerBattleUnit::IsWithinRange(float radius, const float point[3]) const
{
    if (!m_pData)
        return false;
    const float dx = point[0] - m_pData->m_Position[0], dy = point[1] - m_pData->m_Position[1];
    const float reach = GetRadius() + radius;
    return std::sqrt(dx * dx + dy * dy) <= reach;
}

void cServerBattleUnit::SetUnitType(const cUnitType* type)
{
    m_pUnitType = type;
    m_iUnitClass = type ? type->m_Stats.m_iBasicType : 0;
}

int32_t cServerBattleUnit::GetAttackDirection(const cVector2f& point) const
{
    const cVector2f position = m_pData ? m_pData->GetPosition() : cVector2f();
    const cFixed facing = m_pData ? m_pData->GetFacing() : cFixed();
    const cFixed toPoint = cVector2f(point.x - position.x, point.y - position.y).Angle();
    const int32_t off = std::abs(WrappedDifference(facing, toPoint));
    if (off < kFullTurn / 8)
        return ATTACK_FRONT;
    if (off < kFullTurn * 3 / 8)
        return ATTACK_FLANK;
    return ATTACK_REAR;
}

cServerBattleUnitWithContainer::cServerBattleUnitWithContainer()
    : m_pContainer(std::make_unique<cServerBattleContainer>(this))
{
}

cServerBattleUnitWithContainer::~cServerBattleUnitWithContainer() = default;

void cServerBattleUnitWithContainer::TickContainer() { m_pContainer->Tick(); }

