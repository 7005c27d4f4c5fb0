/*
 * Runs a tactical battle unit through its tick and answers what the battle asks of it: alive or
 * not, its radius, its owner, and the side a blow comes from. SetData and SetAI keep typed
 * pointers beside the base class's own, and Tick drives the unit through those typed pointers. The
 * AI half reads and writes the unit's data: it stores the goal, raises the movement flags and
 * turns the facing. Angles are raw fixed-point turns, 0x10000 to the full turn, so differences are
 * wrapped before they are compared.
 */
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
    // The unsigned mask brings the difference into 0..0xFFFF, and the upper half is then shifted
    // below zero. From 0xF000 to 0x1000 gives 0x2000, an eighth of a turn forward across zero;
    // exactly half a turn stays positive.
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

// A unit without unit data counts as alive.
bool cServerBattleUnit::IsAlive() const { return !m_pUnitData || !m_pUnitData->IsDead(); }

void cServerBattleUnit::SetData(cServerBattleGameObjectData* data)
{
    cServerBattleGameObject::SetData(data);
    // Data of another class leaves the typed pointer null, and Tick then skips both data steps.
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
    // Measured on the ground plane: the height in point[2] plays no part, and a distance equal to
    // the reach still counts.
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
    // The absolute value treats left and right alike. An offset of 0x3000 (67.5 degrees) lies
    // between 0x2000 and 0x6000 and is a flank; exactly 45 degrees is already flank, exactly 135
    // already rear.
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

// Defined here because the unique_ptr needs the complete container class to delete it, and the
// header only declares that class.
cServerBattleUnitWithContainer::~cServerBattleUnitWithContainer() = default;

void cServerBattleUnitWithContainer::TickContainer() { m_pContainer->Tick(); }

// ---------------------------------------------------------------------------
// its AI

cServerBattleUnit* cServerBattleUnitAI::GetUnit() const
{
    return GetOwner() ? GetOwner()->AsUnit() : nullptr;
}

void cServerBattleUnitAI::Think()
{
    if (cServerBattleUnit* unit = GetUnit(); unit && unit->m_pContainerLink)
        ThinkInContainer();
    else if (unit && unit->GetUnitData())
    {
        const cServerBattleUnitData& data = *unit->GetUnitData();
        SetMoveGoal(false, cVector2f(data.m_GoalPosition[0], data.m_GoalPosition[1]), data.m_GoalFacing);
    }
}

void cServerBattleUnitAI::SetMoveGoal(bool passOpen, const cVector2f& point, cFixed facing)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    if (!data)
        return;
    data->m_GoalPosition[0] = point.x;
    data->m_GoalPosition[1] = point.y;
    data->m_GoalFacing = facing;
    data->SetFlagB(cServerBattleUnitData::FLAGB_WANTS_TO_MOVE, true);
    data->SetFlagB(cServerBattleUnitData::FLAGB_PASS_OPEN, passOpen);
}

bool cServerBattleUnitAI::TurnTowards(cFixed angle)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    if (!data)
        return false;
    // A ram backing off travels rear first, so it turns to the opposite of its heading.
    if (data->m_uFlagsA & cServerBattleUnitData::FLAGA_RAM_BACKING_OFF)
        angle = cFixed::FromRaw(angle.raw + kHalfTurn);
    const int32_t d = WrappedDifference(data->m_Facing, angle);
    if (d == 0)
        return true;
    data->SetFlagA(cServerBattleUnitData::FLAGA_TURNING, true);
    const cUnitType* type = unit->GetUnitType();
    const int32_t rate = type ? std::abs(type->m_Stats.m_TurnRate.raw) : kFullTurn;
    // The turn is cut to the type's rate: with a rate of 0x400 and -0x1000 to go, the step is
    // -0x400 and the result is false until a later call covers the rest.
    const int32_t step = std::abs(d) <= rate ? d : (d < 0 ? -rate : rate);
    data->m_Facing = cFixed::FromRaw(int32_t(uint32_t(data->m_Facing.raw + step) & uint32_t(kFullTurn - 1)));
    return step == d;
}
