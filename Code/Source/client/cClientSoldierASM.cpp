#include "client/cClientSoldierASM.h"

#include "battle/cServerBattleUnit.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"

cClientSoldierASM::cClientSoldierASM(cClientGameObject* pOwner) : cClientASM(pOwner) {}

cClientSoldierASM::~cClientSoldierASM() = default;

void cClientSoldierASM::Init(const cUnitType* pType) { Reset(pType); }

void cClientSoldierASM::Reset(const cUnitType*)
{
    m_iCurrentSlot = -1;
    m_iCombatSet = -1;
    m_iMeleeRole = ROLE_NONE;
    m_iTargetVoiceCountdown = m_iAttackVoiceCountdown = 1;
    m_bRoutedSeen = m_bUnderAttackSeen = m_bSetDown = m_bCarriedShown = 0;
    m_fDeathTime = 0.0f;
    m_pPreviousTarget = nullptr;
    m_fNextExchange = 0.0f;
}

void cClientSoldierASM::Update(float) {}

void cClientSoldierASM::Render() {}

cAnimation* cClientSoldierASM::GetSlotAnimation(int32_t, int32_t) const { return nullptr; }

int32_t cClientSoldierASM::PickSlot(int32_t, sSlotRange) const { return -1; }

int32_t cClientSoldierASM::PickAttackSlot(int32_t, bool, bool) const { return -1; }

int32_t cClientSoldierASM::PickDefenceSlot(int32_t, bool, bool) const { return -1; }

int32_t cClientSoldierASM::ChooseCombatSet(cFixed, cFixed) { return 1; }

bool cClientSoldierASM::IsLoopingSlot(int32_t, bool) { return false; }

cServerBattleUnit* cClientSoldierASM::GetUnit() const
{
    cServerBattleGameObject* object = m_pOwner ? m_pOwner->m_pServerBattleObject : nullptr;
    return object ? object->AsUnit() : nullptr;
}

cClientAnimatedModel* cClientSoldierASM::GetSoldierGraphic() const
{
    return dynamic_cast<cClientAnimatedModel*>(GetGraphic());
}

void cClientSoldierASM::PlaySlot(int32_t, int32_t) {}

void cClientInterfaceSoldierASM::Init(const cUnitType* pType) { Reset(pType); }
