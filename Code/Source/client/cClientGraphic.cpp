/*
 * Turns a client object's state into queued render work: a model instance is made from a file, a
 * loaded model or a castle component name, and Draw later faces, places and queues it with the
 * Granny system. SetModel or SetModelByName has to come before materials, emitters or attachments,
 * because those steps work on the instance and do nothing without one. Instances are raw pointers
 * freed through ReleaseInstance, while the one emitter sits in a unique_ptr. Marks set through
 * SetMarks last until a Draw clears them. Global systems may be absent, so the helpers test them
 * before use.
 */
#include "client/cClientGraphic.h"

#include <cstring>
#include <string>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleGameObject.h"
#include "client/cClientGameObject.h"
#include "maps/cBaseMap.h"
#include "client/cClientObjectAccess.h"
#include "client/cClientRandom.h"
#include "core/TextUtil.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cModelManager.h"
#include "render/cParticleEmitter.h"
#include "resource/cServerResourceObject.h"
#include "shell/util_Game.h"

namespace {
constexpr const char* kSmokeAnchor = "PARTICLE_ANCHOR_SMOKE";
constexpr const char16_t* kSmokeEffect = u"ChimneySmoke";
constexpr const char* kEmitterPrefix = "Emitter_";

// The emitter of the effect at the bone, null when the bone's position
// cannot be had.
cParticleEmitter* EmitterAtBone(cModelInstance& instance, const char* pBone, const char16_t* pEffect)
{
    float position[3];
    if (!instance.GetBonePosition(pBone, position))
        return nullptr;
    return g_ParticleEmitterList.AddEmitter(pEffect, D3DXVECTOR3(position[0], position[1], position[2]), false);
}

// The const is cast away because NewComponentInstance writes the loaded model back into the
// table's record. Null covers a null name, a missing table and an unknown name alike.
cCastleComponentType* FindComponentType(const char* pName)
{
    return pName && gGame.m_pCastleComponents
               ? const_cast<cCastleComponentType*>(gGame.m_pCastleComponents->FindComponent(pName))
               : nullptr;
}

// The result points into the caller's string, so that string must outlive it. Both separators
// count: "a/b\c" gives "c", and a path without any comes back whole.
const char* FileNameOf(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return path.c_str() + (cut == std::string::npos ? 0 : cut + 1);
}
}  // namespace

bool ModelHasBlendedTexture(const cModelInstance* pInstance)
{
    const cModel* model = pInstance ? pInstance->m_pModel : nullptr;
    return model && model->m_pMaterial && model->m_pMaterial->m_iBlendKind != cMaterial::kBlendSingle;
}

bool cClientGraphic::IsOwnerHidden() const { return IsClientObjectHidden(m_pOwner); }

// ---------------------------------------------------------------------------
// cClientModel

cModel* cClientModel::LoadModelFile(const char16_t* pFileName)
{
    if (!g_pGrannySystem || !pFileName)
        return nullptr;
    cModel* model = g_pGrannySystem->LoadModel(pFileName);
    // A missing file yields the shared dummy model rather than null, so the pointer is compared
    // with it to let callers tell the two apart.
    return model && model != g_pGrannySystem->GetDummyModel() ? model : nullptr;
}

cModelInstance* cClientModel::NewInstance(const char16_t* pFileName)
{
    cModel* model = LoadModelFile(pFileName);
    return model ? g_pGrannySystem->CreateModelInstance(model) : nullptr;
}

void cClientModel::QueueInstance(cModelInstance* pInstance, int32_t renderGroup)
{
    if (pInstance && g_pGrannySystem)
        g_pGrannySystem->QueueForRender(pInstance, renderGroup);
}

void cClientModel::QueueMergedInstance(cModelInstance* pInstance, int32_t renderGroup)
{
    if (pInstance && g_pGrannySystem)
        g_pGrannySystem->QueueMergedForRender(pInstance, renderGroup);
}

void cClientModel::ApplyMaterial(cModelInstance* pInstance, cMaterial* pMaterial)
{
    if (!pMaterial)
        return;
    // The caller has handed over one reference. When it cannot be stored, or the instance already
    // holds this material, it must be given back here, or the count would never fall to zero.
    if (!pInstance || pInstance->m_pOverrideMaterial == pMaterial)
        pMaterial->Release();
    else
        pInstance->SetMaterial(pMaterial);
}

bool cClientModel::LoopOwnAnimation(cModelInstance* pInstance, const char16_t* pFileName, float speed)
{
    if (!pInstance || !g_pGrannySystem || !pFileName)
        return false;
    cAnimation* animation = g_pGrannySystem->LoadAnimation(pFileName);
    // The animation has to be added to the instance before it can be started by its key; a file
    // without animation data, or one the instance refuses, stops here with nothing started.
    if (!animation || !animation->m_pGrannyAnimation ||
        !pInstance->AddAnimation(animation, true, speed, 0, 0.0f, nullptr, nullptr))
        return false;
    pInstance->StartAnimation(animation->m_iKey, 0, speed);
    return true;
}

cClientModel::cClientModel(cClientGameObject* pOwner) : cClientGraphic(pOwner) {}

cClientModel::~cClientModel() { ReleaseInstance(&m_pInstance); }

// Takes the address of the owner's pointer so that the slot is cleared together with the delete; a
// second call on the same slot then does nothing.
void cClientModel::ReleaseInstance(cModelInstance** ppInstance)
{
    if (!ppInstance || !*ppInstance)
        return;
    delete *ppInstance;
    *ppInstance = nullptr;
}

void cClientModel::SetParticleEmitter(cParticleEmitter* pEmitter) { m_pEmitter.reset(pEmitter); }

void cClientModel::Draw()
{
    if (IsOwnerHidden())
        return;
    const cServerBattleGameObject* object = m_pOwner ? m_pOwner->m_pServerBattleObject : nullptr;
    if (m_pInstance && object)
    {
        // Height 0 is the fallback when there is no combat map; otherwise the map overwrites the
        // position with its ground point.
        float ground[3] = {object->m_Position[0], object->m_Position[1], 0.0f};
        if (const cBaseMap* map = gGame.GetCombatMap())
            map->GetObjectGroundPosition(object->m_Position, ground);
        const cServerBattleGameObjectData* data = object->GetData();
        DrawAt(ground[0], ground[1], ground[2], data ? data->GetFacing() : cFixed(), GROUP_POLE);
    }
    // Runs even without an instance; a missing battle object counts as burn level 0.
    RunEmitter(object ? object->m_iBurnLevel : 0);
}

void cClientModel::RunEmitter(int32_t burnLevel)
{
    if (!m_pEmitter)
        return;
    if (burnLevel == 0)
    {
        // Nothing burns: the emitter winds down after its hundredth emission.
        m_pEmitter->m_pData->SetDuration(100);
        return;
    }
    if (m_pEmitter->GetEmitRadius() != burnLevel)
        m_pEmitter->SetEmitRadiusZ(burnLevel);
    g_ParticleEmitterList.SubmitEmitter(m_pEmitter.get());
}

bool cClientModel::SetModel(cModel* pModel)
{
    if (!pModel || !g_pGrannySystem)
        return false;
    // The new instance is made before the old one is released, so a failed creation leaves the
    // current model in place.
    cModelInstance* instance = g_pGrannySystem->CreateModelInstance(pModel);
    if (!instance)
        return false;
    ReleaseInstance(&m_pInstance);
    m_pInstance = instance;
    return true;
}

void cClientModel::DrawAt(float x, float y, float z, cFixed facing, int32_t renderGroup)
{
    if (!IsDrawnAtDetailLevel() || !m_pInstance)
        return;
    m_pInstance->SetFacing(ModelFacing(facing));
    m_pInstance->SetPosition(x, y, z);
    QueueInstance(m_pInstance, renderGroup);
}

cModelInstance* cClientModel::NewComponentInstance(const char* pName, bool bAnimate)
{
    cCastleComponentType* type = FindComponentType(pName);
    if (!type || !g_pGrannySystem)
        return nullptr;
    type->m_pLoadedModel = g_pGrannySystem->LoadModel(type->m_ModelName.c_str());
    cModelInstance* instance = g_pGrannySystem->CreateModelInstance(type->m_pLoadedModel);
    // The speed differs from instance to instance, so equal machines do not move in step: a draw
    // of 50 gives 50 × 0.003 + 0.4 = 0.55. The result is ignored, since a model without its own
    // animation is still usable.
    if (bAnimate)
        LoopOwnAnimation(instance, type->m_ModelName.c_str(), float(ClientRandomInt(99)) * 0.003f + 0.4f);
    return instance;
}

bool cClientModel::SetModelByName(const char* pName, bool bAnimate)
{
    // The name is checked before the release, so an unknown one keeps the old instance. True says
    // that the name was found.
    if (!FindComponentType(pName) || !g_pGrannySystem)
        return false;
    ReleaseInstance(&m_pInstance);
    m_pInstance = NewComponentInstance(pName, bAnimate);
    return true;
}

bool cClientModel::SetMaterialByName(const char* pName, int32_t variant)
{
    ApplyMaterialVariant(m_pInstance, pName, variant);
    return true;
}

void cClientModel::ApplyMaterialVariant(cModelInstance* pInstance, const char* pName, int32_t variant)
{
    const cCastleComponentType* type = FindComponentType(pName);
    if (!type || !pInstance || !g_pGrannySystem || !g_pGrannySystem->GetModelDatabase() || !g_pMaterialManager)
        return;
    const std::string modelName = U16ToUtf8(type->m_ModelName);
    // The model database is searched by bare file name, so the folder part is cut off first.
    // modelName must stay a named local, because the search key points into it.
    const cModelDatabaseEntry* entry = g_pGrannySystem->GetModelDatabase()->Find(FileNameOf(modelName));
    if (!entry)
        return;
    const std::optional<std::string>* textures[3] = {&entry->texture, &entry->texture1, &entry->texture2};
    // The order of these tests matters: the range check guards the array index, and the has-value
    // check guards value(). A variant of 3, or a record without that texture, leaves the material
    // as it was.
    if (variant < 0 || variant > 2 || !*textures[variant] || textures[variant]->value().empty())
        return;
    const std::u16string texture = Utf8ToU16(textures[variant]->value());
    ApplyMaterial(pInstance, g_pMaterialManager->GetMaterial(texture.c_str(), nullptr, cMaterial::kTypeGeneral, false));
}

// Only one emitter is kept, so the smoke anchor is tried first and any matching bone then replaces
// it. With several such bones the last one in bucket order wins, which need not be the skeleton's
// order. A bone whose emitter cannot be made leaves the earlier one in place.
void cClientModel::AttachParticleEmitters()
{
    if (!m_pInstance || !m_pInstance->m_pModel)
        return;
    if (cParticleEmitter* smoke = EmitterAtBone(*m_pInstance, kSmokeAnchor, kSmokeEffect))
        SetParticleEmitter(smoke);
    const cBoneTable* bones = m_pInstance->m_pModel->m_pBoneTable.get();
    if (!bones)
        return;
    for (int32_t b = 0; b < bones->BucketCount(); ++b)
        for (const cBoneTable::Entry* entry = bones->BucketHead(b); entry; entry = entry->next)
        {
            // The prefix may stand anywhere in the bone name: both "Emitter_Fire" and
            // "Roof_Emitter_Fire" give the effect "Fire".
            const char* found = std::strstr(entry->name.c_str(), kEmitterPrefix);
            if (!found)
                continue;
            const std::u16string effect = Utf8ToU16(found + std::strlen(kEmitterPrefix));
            if (cParticleEmitter* emitter = EmitterAtBone(*m_pInstance, entry->name.c_str(), effect.c_str()))
                SetParticleEmitter(emitter);
        }
}

// ---------------------------------------------------------------------------
// cClientAnimatedModel

cClientAnimatedModel::~cClientAnimatedModel()
{
    ReleaseInstance(&m_pWeapon);
    ReleaseInstance(&m_pSword);
    for (cModelInstance*& projectile : m_pProjectiles)
    {
        // The current projectile is often a second pointer to one of these two instances. Clearing
        // it first prevents a double delete; if it is still set after the loop, it is a separate
        // instance and is released on its own. The body goes last, in the base destructor, after
        // everything attached to it.
        if (m_pCurrentProjectile == projectile)
            m_pCurrentProjectile = nullptr;
        ReleaseInstance(&projectile);
    }
    ReleaseInstance(&m_pCurrentProjectile);
    ReleaseInstance(&m_pShadow);
    ReleaseInstance(&m_pSelectedIndicator);
    ReleaseInstance(&m_pHighlightedIndicator);
    ReleaseInstance(&m_pItem);
    ReleaseInstance(&m_pSecondWeapon);
    ReleaseInstance(&m_pPoleItem);
    // The graphic holds one reference on its untinted material.
    if (m_pUntintedMaterial)
        m_pUntintedMaterial->Release();
}

void cClientAnimatedModel::SetMarks(bool selected, bool highlighted)
{
    // A hidden owner keeps the marks it had; they are not reset here.
    if (IsOwnerHidden())
        return;
    m_bSelectedMark = selected;
    m_bHighlightedMark = highlighted;
}

bool cClientAnimatedModel::SetModel(cModel* pModel)
{
    if (!pModel || !cClientModel::SetModel(pModel))
        return false;
    // Runs after every successful model change, so an override of CreateDecorations can rely on
    // m_pInstance being the new body.
    CreateDecorations();
    return true;
}

void cClientAnimatedModel::SetSelectionScale(float x, float y, float z)
{
    // The indicator exists only for owners that were given decorations, hence the test; the other
    // two scale setters follow the same rule.
    if (m_pSelectedIndicator)
        m_pSelectedIndicator->SetScale(x, y, z);
}

void cClientAnimatedModel::SetShadowScale(float x, float y, float z)
{
    if (m_pShadow)
        m_pShadow->SetScale(x, y, z);
}

void cClientAnimatedModel::SetHighlightScale(float x, float y, float z)
{
    if (m_pHighlightedIndicator)
        m_pHighlightedIndicator->SetScale(x, y, z);
}

void cClientAnimatedModel::SetCurrentProjectile(int32_t index)
{
    // An empty slot is refused as well as a bad index, so the current projectile never becomes
    // null through this call.
    if (index < 0 || index > 1 || !m_pProjectiles[index])
        return;
    float position[3] = {0, 0, 0};
    if (m_pCurrentProjectile)
    {
        m_pCurrentProjectile->Detach();
        m_pCurrentProjectile->CopyPosition(position);
    }
    // This only shares the pointer; m_pProjectiles still owns the instance. With no projectile
    // current before, the new one starts at the origin.
    m_pCurrentProjectile = m_pProjectiles[index];
    m_pCurrentProjectile->SetPosition(position[0], position[1], position[2]);
    m_pCurrentProjectile->Detach();
}

cModelInstance* cClientAnimatedModel::AttachModel(const char16_t* pFileName, const char* pBone)
{
    cModelInstance* instance = NewInstance(pFileName);
    if (instance)
        AttachInstance(instance, pBone);
    // The instance is returned even when the bone was not found, so a non-null result does not
    // prove it is attached. It is not stored here: the caller must keep and release it.
    return instance;
}

bool cClientAnimatedModel::AttachInstance(cModelInstance* pInstance, const char* pBone)
{
    if (!pInstance || !m_pInstance || !m_pInstance->m_pModel)
        return false;
    // The bone is looked up before Detach, so a wrong name leaves an existing attachment
    // untouched.
    const int32_t bone = m_pInstance->m_pModel->FindBone(pBone);
    if (bone < 0)
        return false;
    pInstance->Detach();
    pInstance->AttachToBone(m_pInstance, bone);
    return pInstance->IsAttached();
}

// ---------------------------------------------------------------------------
// Model variants

void cClientResourceGraphic::Draw()
{
    if (IsOwnerHidden())
        return;
    // No position is set here, so the instance is drawn wherever it was last placed. The detail
    // level holds back the model only; the emitter below is submitted regardless.
    if (IsDrawnAtDetailLevel())
        QueueInstance(m_pInstance, ModelHasBlendedTexture(m_pInstance) ? GROUP_BLENDED : GROUP_MODELS);
    if (m_pEmitter)
        g_ParticleEmitterList.SubmitEmitter(m_pEmitter.get());
}

void cClientBuildingModel::Draw()
{
    // Without an instance the emitter is not submitted either, unlike in cClientResourceGraphic.
    // The model itself is not queued here.
    if (IsOwnerHidden() || !m_pInstance)
        return;
    if (m_pEmitter)
        g_ParticleEmitterList.SubmitEmitter(m_pEmitter.get());
}

void cClientVectorGraphic::Draw()
{
    // A battle unit's symbol: no battle unit is shown through this graphic yet.
    m_bSelectedMark = m_bHighlightedMark = 0;
}

void cClientVectorGraphic::SetMarks(bool /*selected*/, bool /*highlighted*/)
{
    // Kept only for a living battle unit.
}

// One turn is 2π radians and the sign flips the direction: a facing of 0.25 gives about -1.571.
float ModelFacing(cFixed facing) { return facing.ToFloat() * -6.2831853f; }
