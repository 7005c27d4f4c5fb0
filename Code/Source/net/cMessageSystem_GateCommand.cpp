// A gate command of a battle, applied alike on every machine.
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"

// An unknown battle, a missing object or a castle part other than a gatehouse drops the request
// silently.
void cMessageSystem::RequestGateCommand(int32_t battle, int32_t gatehouse)
{
    cServerBattle* pBattle = GetServerGame().GetServerBattle(battle);
    cServerBattleGameObject* object = pBattle ? pBattle->FindObject(gatehouse) : nullptr;
    cServerBattleCastleComponent* component = object ? object->AsCastleComponent() : nullptr;
    // The kind must be tested before the static_cast, which checks nothing itself. The command is
    // queued for kControlDelayTicks after the current tick.
    if (component && component->m_iComponentKind == cServerBattleCastleComponent::kGatehouse)
        static_cast<cServerBattleCastleComponentGatehouse*>(component)->QueueGateCommand(
            GetServerGame().m_iTick + cServerBattle::kControlDelayTicks);
}
