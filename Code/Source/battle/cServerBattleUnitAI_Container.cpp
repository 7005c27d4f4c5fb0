// What a unit standing in a container does each tick.
#include <cmath>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/RandomGenerator.h"

void cServerBattleUnitAI::ThinkInContainer()
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    cServerBattleContainer* container = unit ? unit->m_pContainerLink : nullptr;
    if (!data || !container)
        return;
    data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, false);
    data->SetMeleeContact(false);
    cServerBattleGameObject* owner = container->GetOwner();
    // A siege tower carries its soldiers.
    if (owner && owner->AsUnit() && owner->GetData())
        data->SetPosition(owner->GetData()->GetPosition());
    // On a ladder the climber goes up, keeping the separation behind the one
    // above him (the one that got on before him).
    const cServerBattleCastleComponent* c = owner ? owner->AsCastleComponent() : nullptr;
    if (c && c->m_iComponentKind == cServerBattleCastleComponent::kLadder &&
        data->m_iLadderProgress < LadderClimbTicks(c->m_iHeight))
    {
        const cServerBattleUnit* above = unit->m_pNextOccupant;
        const cServerBattleUnitData* aboveData = above ? above->GetUnitData() : nullptr;
        if (!aboveData || aboveData->m_iLadderProgress - data->m_iLadderProgress >= LadderSeparationTicks(c->m_iHeight))
        {
            ++data->m_iLadderProgress;
            data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
        }
    }
    // Without a route on to another container a unit on a wall walks along
    // it; one that stands shoots when it can, else fights across the links.
    if (c && c->m_iComponentKind == cServerBattleCastleComponent::kWall)
        MoveAlongContainer(container);
    if (!data->HasMoved() && RangedStep())
        return;
    container->AddMeleeAttacker(unit);
}

bool cServerBattleUnitAI::MoveAlongContainer(cServerBattleContainer* link)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = GetUnitData();
    cServerBattleContainer* own = unit ? unit->m_pContainerLink : nullptr;
    cServerBattleGameObject* linkOwner = link ? link->GetOwner() : nullptr;
    const cServerBattleCastleComponent* target = linkOwner ? linkOwner->AsCastleComponent() : nullptr;
    if (!data || !own || !target)
        return true;
    const bool ownLink = link == own;
    const cVector2f at = data->GetPosition();
    const float at3[3] = {at.x, at.y, 0.0f};
    cVector2f goal(data->m_GoalPosition[0], data->m_GoalPosition[1]);
    if (!ownLink && target->IsWithinRange(unit->GetRadius(), at3))
        return true;
    if (ownLink && at.x == goal.x && at.y == goal.y)
        return true;
    const cServerBattleGameObject* here = own->GetOwner();
    const cServerBattleCastleComponent* current = here ? here->AsCastleComponent() : nullptr;
    const bool onWall = current && current->m_iComponentKind == cServerBattleCastleComponent::kWall;
    bool keep = false;
    if (target->m_iComponentKind == cServerBattleCastleComponent::kWall)
    {
        const cBattleGrid::sWorldRect r = target->GetFootprintRect();
        keep = goal.x > r.minX && goal.x < r.maxX && goal.y > r.minY && goal.y < r.maxY;
    }
    if (!keep)
    {
        const cVector2f to = PositionOf(target);
        const cVector2f from = onWall ? at : PositionOf(current);
        if (onWall && ownLink && unit->m_pBattle)
        {
            const cBattleGrid::sWorldRect r = target->GetInteriorRect();
            RandomGenerator& random = unit->m_pBattle->m_Random;
            goal.x = float(random.FloatRange(r.minX, r.maxX));
            goal.y = float(random.FloatRange(r.minY, r.maxY));
        }
        else if (std::fabs(std::floor(to.x) - std::floor(from.x)) > std::fabs(std::floor(to.y) - std::floor(from.y)))
            goal = cVector2f(to.x, from.y);
        else
            goal = cVector2f(from.x, to.y);
        data->m_GoalPosition[0] = goal.x;
        data->m_GoalPosition[1] = goal.y;
    }
    const float step = unit->GetUnitType() ? unit->GetUnitType()->m_Stats.m_fWalkSpeed : 0.0f;
    if (DistanceSquared(at, goal) <= step * step)
    {
        data->SetPosition(goal);
        TurnTowards(target->GetData() ? target->GetData()->GetFacing() : cFixed());
        return false;
    }
    const float dx = goal.x - at.x, dy = goal.y - at.y;
    if (TurnTowards(cVector2f(dx, dy).Angle()))
    {
        const float d = std::sqrt(dx * dx + dy * dy);
        data->SetPosition(cVector2f(at.x + dx / d * step, at.y + dy / d * step));
        data->SetFlagA(cServerBattleUnitData::FLAGA_MOVED, true);
    }
    return false;
}
