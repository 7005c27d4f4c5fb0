// What a unit standing in a container does each tick.
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"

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
    // Without a route on to another container the unit fights across the
    // links.
    container->AddMeleeAttacker(unit);
}
