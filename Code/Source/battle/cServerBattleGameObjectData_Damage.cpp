// Damage taken by a battle object: the hit points it loses, the death of a
// unit (its company hears of it) or of a castle component.
#include <iterator>

#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"

int32_t cServerBattleGameObjectData::DeathCauseOfDamage(int32_t kind)
{
    static constexpr int32_t kCauses[] = {2, 6, 0, 7, 1, 2, 8};
    return kind >= 0 && kind < int32_t(std::size(kCauses)) ? kCauses[kind] : kAliveCause;
}

bool cServerBattleGameObjectData::TakeDamage(cServerBattleGameObject* killer, cFixed amount, int32_t kind)
{
    if (m_HitPoints <= cFixed())
        return false;
    m_HitPoints -= amount;
    if (m_HitPoints >= cFixed::FromRaw(1))
        return false;
    if (IsInvulnerable())
    {
        m_HitPoints = m_MaxHitPoints;
        return false;
    }
    m_HitPoints = cFixed();
    const int32_t cause = DeathCauseOfDamage(kind);
    if (cServerBattleUnit* unit = m_pOwner ? m_pOwner->AsUnit() : nullptr)
        CompanyUnits::KillUnit(unit, killer, cause);
    else if (cServerBattleCastleComponent* c = m_pOwner ? m_pOwner->AsCastleComponent() : nullptr)
        c->Destroy(cause);
    else
    {
        m_iStateFlags |= STATE_DEAD;
        m_iDeathCause = cause;
    }
    return true;
}
