// The unit AIs' think, their goals and the kinds' differences.
#include "battle/cServerBattleUnitAI.h"

#include <cstdlib>

#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"

namespace
{
constexpr int32_t kAIFullTurn = 0x10000;
constexpr int32_t kAIHalfTurn = 0x8000;

// The angle from a to b wrapped to (-1/2, 1/2] turn, in raw turn units.
int32_t AITurnDelta(cFixed a, cFixed b) { return (b - a).WrapAngleSigned().raw; }
}  // namespace

cServerBattleUnit* cServerBattleUnitAI::GetUnit() const { return GetOwner() ? GetOwner()->AsUnit() : nullptr; }
cServerBattleUnitData* cServerBattleUnitAI::GetUnitData() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetUnitData() : nullptr;
}
cServerBattleCompany* cServerBattleUnitAI::GetCompany() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetCompany() : nullptr;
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

void cServerBattleUnitAI::OnKilledEnemy(cServerBattleGameObject*) {}

void cServerBattleUnitAI::SetMoveGoal(bool passOpen, const cVector2f& point, cFixed facing)
{
    cServerBattleUnitData* data = GetUnitData();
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
    if (data->m_uFlagsA & cServerBattleUnitData::FLAGA_RAM_BACKING_OFF)
        angle = cFixed::FromRaw(angle.raw + kAIHalfTurn);
    const int32_t d = AITurnDelta(data->m_Facing, angle);
    if (d == 0)
        return true;
    data->SetFlagA(cServerBattleUnitData::FLAGA_TURNING, true);
    const cUnitType* type = unit->GetUnitType();
    const int32_t rate = type ? std::abs(type->m_Stats.m_TurnRate.raw) : kAIFullTurn;
    const int32_t step = std::abs(d) <= rate ? d : (d < 0 ? -rate : rate);
    data->m_Facing = cFixed::FromRaw(int32_t(uint32_t(data->m_Facing.raw + step) & uint32_t(kAIFullTurn - 1)));
    return step == d;
}

bool cServerBattleUnitAI::AttackObjectStep() { return false; }
void cServerBattleUnitAI::UpdateRun() {}
bool cServerBattleUnitAI::IsInReach(const cServerBattleGameObject*, const cVector2f&, float) const { return false; }
float cServerBattleUnitAI::GetReach() const { return 0.0f; }
void cServerBattleUnitAI::OnMoveToSlot(const cVector2f&) {}
void cServerBattleUnitAI::GetFormationTarget(cVector2f&, cFixed&) {}
void cServerBattleUnitAI::GetSlotTarget(cVector2f&, cFixed&) {}
void cServerBattleUnitAI::FollowSlotAlongPath(cVector2f&, cFixed&) {}
void cServerBattleUnitAI::LeaderTarget(cVector2f&, cFixed&) {}
bool cServerBattleUnitAI::HoldsFiringPosition(const cVector2f&) const { return false; }
cServerBattleUnit* cServerBattleUnitAI::FindThreat(float, const cVector2f&) const { return nullptr; }
int32_t cServerBattleUnitAI::TargetPriority(const cServerBattleGameObject*) const { return -1; }
int32_t cServerBattleUnitAI::RangedTargetPriority(const cServerBattleGameObject*) const { return -1; }
cServerBattleUnit* cServerBattleUnitAI::FindMeleeTarget(const cVector2f&) const { return nullptr; }
cServerBattleUnit* cServerBattleUnitAI::FindTargetWithin(float) const { return nullptr; }
cServerBattleUnit* cServerBattleUnitAI::FindRangedTarget(const cVector2f&, float) const { return nullptr; }
bool cServerBattleUnitAI::HasLineOfFireToObject(const cServerBattleGameObject*) const { return false; }
bool cServerBattleUnitAI::ApproachLink(cServerBattleContainer*, int32_t) { return false; }
bool cServerBattleUnitAI::DockSiegeTower() { return false; }
void cServerBattleUnitAI::ClaimTowerTarget(cServerBattleContainer*) {}
void cServerBattleUnitAI::ReleaseTower() {}
bool cServerBattleUnitAI::MoveAlongContainer(cServerBattleContainer*) { return true; }
bool cServerBattleUnitAI::MeleeEngage(const cVector2f&) { return false; }
bool cServerBattleUnitAI::IsInWanderReach(const cServerBattleGameObject*, const cVector2f&, float, float) const
{
    return false;
}
void cServerBattleUnitAI::UpdateChargeRun(bool) {}
void cServerBattleUnitAI::RunToTarget(bool) {}

void cServerBattleLeaderUnitAI::UpdateRun() {}
void cServerBattleLeaderUnitAI::OnTargetChosen() {}
bool cServerBattleLeaderUnitAI::IsInReach(const cServerBattleGameObject*, const cVector2f&, float) const { return false; }
float cServerBattleLeaderUnitAI::GetReach() const { return 0.0f; }
bool cServerBattleRangedLeaderUnitAI::AttackCompanyStep() { return false; }
bool cServerBattleRangedLeaderUnitAI::RangedStep() { return false; }
bool cServerBattleRangedUnitAI::RangedStep() { return false; }
void cServerBattleCauldronUnitAI::Think() {}
void cServerBattleKnightUnitAI::UpdateRun() {}
void cServerBattleKnightUnitAI::OnTargetChosen() {}
bool cServerBattleKnightUnitAI::IsInReach(const cServerBattleGameObject*, const cVector2f&, float) const { return false; }
float cServerBattleKnightUnitAI::GetReach() const { return 0.0f; }

cServerBattleUnitAI* MakeUnitAI(const cServerBattleUnit*, bool) { return new cServerBattleUnitAI; }
