/*
 * Holds a siege engine's damage models together with its crew figures. LoadDamageModels builds the
 * models and makes the intact one the current instance; SetDamageStage later swaps that instance
 * and hands its position, facing and attached figures to the next model. SetCrew records a figure
 * and its node name without attaching anything, and the swap looks the name up again in the new
 * model.
 */
#include "client/cClientSiegeWeaponGraphic.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <strings.h>

#include "client/cClientGameObject.h"
#include "core/TextUtil.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"

cClientSiegeWeaponGraphic::cClientSiegeWeaponGraphic(cClientGameObject* pOwner) : cClientAnimatedModel(pOwner) {}

cClientSiegeWeaponGraphic::~cClientSiegeWeaponGraphic()
{
    for (cModelInstance*& model : m_pDamageModels)
    {
        // The current instance is normally one of these models, so the base's pointer is cleared
        // before it would point at a released one.
        if (model == m_pInstance)
            m_pInstance = nullptr;
        ReleaseInstance(&model);
    }
}

bool cClientSiegeWeaponGraphic::LoadDamageModels(const char* pEngineName, const char* pClass)
{
    if (!pEngineName)
        return false;
    const std::string folder = U16ToUtf8(kEngineFolder);
    const bool cauldron = pClass && strcasecmp(pClass, "Cauldron") == 0;
    const char* formats[kDamageStages] = {"%s%s.gr2", cauldron ? nullptr : "%s%s_HDamage.gr2",
                                          cauldron ? nullptr : "%s%s_Rubble.gr2"};
    // A second load releases the old models below, so a current instance among them is dropped
    // here first; an instance from elsewhere is kept until the intact model has loaded.
    if (m_pInstance && std::find(std::begin(m_pDamageModels), std::end(m_pDamageModels), m_pInstance) !=
                           std::end(m_pDamageModels))
        m_pInstance = nullptr;
    for (int32_t stage = 0; stage < kDamageStages; ++stage)
    {
        ReleaseInstance(&m_pDamageModels[stage]);
        if (!formats[stage])
            continue;
        char file[260];
        std::snprintf(file, sizeof file, formats[stage], folder.c_str(), pEngineName);
        m_pDamageModels[stage] = NewInstance(Utf8ToU16(file).c_str());
    }
    m_iDamageStage = STAGE_INTACT;
    if (!m_pDamageModels[STAGE_INTACT])
        return false;
    // Still set here only if the instance came from outside the damage models, so nothing is
    // released twice.
    ReleaseInstance(&m_pInstance);
    m_pInstance = m_pDamageModels[STAGE_INTACT];
    CreateDecorations();
    return true;
}

void cClientSiegeWeaponGraphic::SetDamageStage(int32_t stage)
{
    if (stage == m_iDamageStage || stage < 0 || stage >= kDamageStages || !m_pDamageModels[stage])
        return;
    cModelInstance* next = m_pDamageModels[stage];
    if (m_pInstance)
    {
        float position[3];
        m_pInstance->CopyPosition(position);
        next->SetPosition(position[0], position[1], position[2]);
        next->SetFacing(m_pInstance->GetFacing());
    }
    m_pInstance = next;
    m_iDamageStage = stage;
    // The loop ends at the first empty place, so crew must fill the places from 0 without gaps:
    // with 0, 1 and 3 set, only 0 and 1 move.
    for (int32_t place = 0; place < kCrewPlaces && m_pCrew[place]; ++place)
    {
        const cClientGraphic* graphic = m_pCrew[place]->m_pGraphic;
        cModelInstance* figure = graphic ? graphic->GetModelInstance() : nullptr;
        const int32_t bone = next->m_pModel ? next->m_pModel->FindBone(m_CrewNodes[place].c_str()) : -1;
        if (!figure || bone < 0)
            continue;
        figure->Detach();
        figure->AttachToBone(next, bone);
    }
}

void cClientSiegeWeaponGraphic::SetCrew(int32_t place, cClientGameObject* pCrew, const char* pNode)
{
    if (place < 0 || place >= kCrewPlaces)
        return;
    m_pCrew[place] = pCrew;
    m_CrewNodes[place] = pCrew && pNode ? pNode : "";
    if (auto* figure = pCrew ? dynamic_cast<cClientAnimatedModel*>(pCrew->m_pGraphic) : nullptr)
        figure->m_bCrew = 1;
}

cClientGameObject* cClientSiegeWeaponGraphic::GetCrew(int32_t place) const
{
    return place >= 0 && place < kCrewPlaces ? m_pCrew[place] : nullptr;
}

const char* cClientSiegeWeaponGraphic::GetCrewNode(int32_t place) const
{
    return place >= 0 && place < kCrewPlaces && m_pCrew[place] ? m_CrewNodes[place].c_str() : nullptr;
}
