#include "client/cClientASM.h"

#include "client/cClientGraphic.h"
#include "client/cClientObjectAccess.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"

cClientASM::cClientASM(cClientGameObject* pOwner) : m_pOwner(pOwner) {}

cClientASM::~cClientASM() = default;

void cClientASM::UpdateFire()
{
    // Kingdom-map objects have no burn level; the flames of burning battle
    // objects come with the battle's machines.
}

cClientGraphic* cClientASM::GetGraphic() const { return GetClientObjectGraphic(m_pOwner); }

cModelInstance* cClientASM::GetInstance() const
{
    const cClientGraphic* graphic = GetGraphic();
    return graphic ? graphic->GetModelInstance() : nullptr;
}

float cClientASM::GetPlayedSeconds(const cControl* pControl)
{
    return pControl && pControl->m_pGrannyControl ? GrannyGetControlRawLocalClock(pControl->m_pGrannyControl) : 0.0f;
}

float cClientASM::GetSecondsLeft(const cControl* pControl)
{
    if (!pControl || !pControl->m_pGrannyControl || !GrannyGetControlActive(pControl->m_pGrannyControl))
        return 0.0f;
    return GrannyGetControlDurationLeft(pControl->m_pGrannyControl);
}

bool cClientASM::HasFinished(const cControl* pControl)
{
    // An instance stops (and rewinds) its current control once it completes.
    return !pControl || !pControl->m_pGrannyControl || !GrannyGetControlActive(pControl->m_pGrannyControl) ||
           GrannyControlIsComplete(pControl->m_pGrannyControl);
}

cControl* cClientASM::FindControl(const cModelInstance* pInstance, const cAnimation* pAnimation)
{
    return pInstance && pAnimation ? pInstance->FindControl(pAnimation->m_iKey) : nullptr;
}
