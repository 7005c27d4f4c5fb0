#include "client/cClientSiegeWeaponGraphic.h"

#include "render/cModelInstance.h"

cClientSiegeWeaponGraphic::cClientSiegeWeaponGraphic(cClientGameObject* pOwner) : cClientAnimatedModel(pOwner) {}

cClientSiegeWeaponGraphic::~cClientSiegeWeaponGraphic()
{
    for (cModelInstance*& model : m_pDamageModels)
    {
        if (model == m_pInstance)
            m_pInstance = nullptr;
        ReleaseInstance(&model);
    }
}

bool cClientSiegeWeaponGraphic::LoadDamageModels(const char*, const char*) { return false; }
void cClientSiegeWeaponGraphic::SetDamageStage(int32_t) {}

void cClientSiegeWeaponGraphic::SetCrew(int32_t place, cClientGameObject* pCrew, const char* pNode)
{
    if (place < 0 || place >= kCrewPlaces)
        return;
    m_pCrew[place] = pCrew;
    m_CrewNodes[place] = pCrew && pNode ? pNode : "";
}

cClientGameObject* cClientSiegeWeaponGraphic::GetCrew(int32_t place) const
{
    return place >= 0 && place < kCrewPlaces ? m_pCrew[place] : nullptr;
}

const char* cClientSiegeWeaponGraphic::GetCrewNode(int32_t place) const
{
    return place >= 0 && place < kCrewPlaces && m_pCrew[place] ? m_CrewNodes[place].c_str() : nullptr;
}
