/*
 * Animates siege engines and their crews in battle by turning the server unit's data into
 * animation slots, projectile flight, effects and sounds. The engine's machine watches the flight
 * countdown: a rise starts loading, then come firing, the flight and the landing. A crew machine
 * reads the engine's data and current slot and picks a matching slot of its own. Init has to run
 * before Update, because it finds the choreography and adds the controls without which no slot can
 * start. Render only shows what the flags set by Update call for.
 */
#include "client/cClientSiegeASM.h"

#include <cmath>
#include <numbers>
#include <strings.h>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSet.h"
#include "client/cAnimSetManager.h"
#include "client/cClientGameObject.h"
#include "client/cClientRandom.h"
#include "client/cClientSiegeWeaponGraphic.h"
#include "core/TextUtil.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr const char* kProjectileBone = "projectile";
constexpr const char* kOilNode = "Oil_Node";
constexpr const char16_t* kImpactSound = u"Audio\\SingleEventSounds\\fireball_hit.wav";
constexpr const char16_t* kOilVoice = u"Audio\\Voice Files\\BLCs1Mdeath.wav";

bool SiegeSlotIn(int32_t slot, int32_t first, int32_t last) { return slot >= first && slot <= last; }

cAnimation* SiegeSlotAnimation(const cChoreography* pChoreography, int32_t set, int32_t slot)
{
    const cCombatAnimSet* animSet = pChoreography ? pChoreography->GetSet(set) : nullptr;
    return animSet ? animSet->GetSlotAnimation(slot) : nullptr;
}

// Every animation of the three sets added to the instance as an inactive
// control playing once at speed 1.0 (a slot switch later only restarts it).
void SiegeWarmUp(cModelInstance* pInstance, const cChoreography* pChoreography, bool (*pWanted)(int32_t slot))
{
    // SiegeStartSlot adds no controls itself, so a slot that pWanted turns down here cannot be
    // started on this instance by it later. A null pWanted takes every slot.
    if (!pInstance || !pChoreography)
        return;
    for (int32_t set = 0; set < cChoreography::kSetCount; ++set)
        for (int32_t slot = 0; slot < cClientSiegeASM::kSlots; ++slot)
            if (!pWanted || pWanted(slot))
                if (cAnimation* animation = SiegeSlotAnimation(pChoreography, set, slot))
                    pInstance->AddAnimation(animation, false, 1.0f, 1, 0.0f, nullptr, nullptr);
}

// Starts slot's animation of set 0 on the instance, looping for ever or
// once, at 0.95 + (random 0..99) x 0.001. False (nothing changes) when the
// set, the animation or its control is missing.
bool SiegeStartSlot(cModelInstance* pInstance, const cChoreography* pChoreography, int32_t slot, bool bLoop)
{
    cAnimation* animation = SiegeSlotAnimation(pChoreography, 0, slot);
    if (!animation || !cClientASM::FindControl(pInstance, animation))
        return false;
    // Both ends of the draw are included, which gives speeds from 0.95 to 1.049, so machines that
    // start the same slot together drift apart.
    const float speed = 0.95f + float(ClientRandomInt(99)) * 0.001f;
    pInstance->StartAnimation(animation->m_iKey, bLoop ? 0 : 1, speed);
    return true;
}

cControl* SiegeSlotControl(const cModelInstance* pInstance, const cChoreography* pChoreography, int32_t slot)
{
    return cClientASM::FindControl(pInstance, SiegeSlotAnimation(pChoreography, 0, slot));
}

// Whether an event of the kind of the slot's animation was passed during the
// last frame: its time lies at most one frame time behind the control's clock.
bool SiegeEventPassed(const cModelInstance* pInstance, const cChoreography* pChoreography, int32_t slot,
                      int32_t kind)
{
    const cAnimation* animation = SiegeSlotAnimation(pChoreography, 0, slot);
    const cControl* control = cClientASM::FindControl(pInstance, animation);
    // A finished control reports no events. A caller that must not miss the end of an animation
    // has to test HasFinished as well, as the engine does in SLOT_FIRE.
    if (!control || cClientASM::HasFinished(control))
        return false;
    // The clock runs at the control's speed: a frame moves it that much more.
    const float clock = cClientASM::GetPlayedSeconds(control);
    const float frame = ModelDrawState().frameSeconds * GrannyGetControlSpeed(control->m_pGrannyControl);
    // At speed 1.0 and 0.02 s a frame, an event at 1.00 is reported with the clock at 1.01 (0.01
    // behind) and no more at 1.03. The strict comparison leaves an event exactly one frame back to
    // the frame before, so it is not reported twice.
    for (const cAnimationEvent& event : animation->m_Events)
        if (GetAnimEventKind(event) == kind && event.time <= clock && clock - event.time < frame)
            return true;
    return false;
}

// The shot's target: the victim of the first hit in flight (null when no hit
// is queued) and the point it lands at.
cServerBattleGameObject* SiegeShotTarget(const cServerBattleUnitData& data, float out[2])
{
    cClientASM::GetShotTargetPoint(data, out);
    return data.m_iHitCount > 0 ? data.m_pHitVictims[0] : nullptr;
}

bool SiegeIsDead(const cServerBattleGameObjectData* pData) { return !pData || pData->m_HitPoints.raw <= 0; }

// Stops the sound the object keeps and forgets it.
void SiegeStopKeptSound(cClientGameObject* pObject)
{
    // A sound instance of -1 means that the object keeps no sound, so repeated calls do nothing.
    if (!pObject || pObject->m_iSoundInstance == -1)
        return;
    GetSoundManager().StopSound(pObject->m_iSoundInstance);
    pObject->m_iSoundInstance = -1;
}

// A one-shot effect in the global emitter list, kept by the machine until it
// has ended (the list drops it then); the ended ones go first.
cParticleEmitter* SiegeStartEffect(std::vector<std::unique_ptr<cParticleEmitter>>& effects, const char16_t* pName,
                                   const D3DXVECTOR3& position)
{
    // An effect that is no longer among the live emitters has ended and may be destroyed; one
    // still listed has to stay, since the list holds a plain pointer to it.
    std::erase_if(effects, [](const std::unique_ptr<cParticleEmitter>& effect) {
        for (int32_t i = 0; i < g_ParticleEmitterList.m_LiveEmitters.Count(); ++i)
            if (g_ParticleEmitterList.m_LiveEmitters[i] == effect.get())
                return false;
        return true;
    });
    cParticleEmitter* effect = g_ParticleEmitterList.AddEmitter(pName, position, true);
    // From here the vector owns the emitter. The caller only borrows the returned pointer, and
    // gets null when the list could not add the effect.
    if (effect)
        effects.emplace_back(effect);
    return effect;
}

bool SiegeAttackedOrAimedAt(const cServerBattleGameObjectData* pData)
{
    return pData && (pData->m_iMeleeAttackers > 0 || pData->m_iRangedAttackers > 0);
}
}  // namespace

// ---- the engine

cClientSiegeASM::cClientSiegeASM(cClientGameObject* pOwner) : cClientASM(pOwner) {}

cClientSiegeASM::~cClientSiegeASM() = default;

void cClientSiegeASM::Init(const cUnitType* pUnitType)
{
    m_pChoreography = nullptr;
    if (pUnitType && gGame.m_pChoreographies)
    {
        const std::u16string& mesh = pUnitType->m_WeaponMesh;
        // The choreography is named after the mesh without its folders: "a\b/ram" gives "ram", and
        // a name without a separator is taken whole.
        const size_t cut = mesh.find_last_of(u"\\/");
        const std::string name = U16ToCp1252(cut == std::u16string::npos ? mesh : mesh.substr(cut + 1));
        m_pChoreography = gGame.m_pChoreographies->Find(name.c_str());
    }
    // No slot is running yet, so whatever slot Update chooses first counts as a change and is
    // started.
    m_iCurrentSlot = -1;
    m_iLastFlightCountdown = 0;
    m_iFlightLength = 0;
    m_fDeathTime = 0.0f;
    m_uInitWords[0] = m_uInitWords[1] = m_uInitWords[2] = 0;

    cClientSiegeWeaponGraphic* graphic = GetSiegeGraphic();
    if (!graphic)
        return;
    using Graphic = cClientSiegeWeaponGraphic;
    // A cauldron has all its slots, the destroyed one included, on the intact model, and Update
    // never changes its damage stage.
    if (pUnitType && pUnitType->m_Stats.m_iBasicType == BASIC_CAULDRON)
    {
        SiegeWarmUp(graphic->m_pDamageModels[Graphic::STAGE_INTACT], m_pChoreography, nullptr);
        return;
    }
    // The split follows Update: it switches to the rubble model just before it starts
    // SLOT_DESTROYED, so that model needs this slot alone. A living engine can change from intact
    // to heavy damage in the middle of its work, so both of those models need all the other slots.
    SiegeWarmUp(graphic->m_pDamageModels[Graphic::STAGE_RUBBLE], m_pChoreography,
                [](int32_t slot) { return slot == SLOT_DESTROYED; });
    for (int32_t stage : {int32_t(Graphic::STAGE_INTACT), int32_t(Graphic::STAGE_HEAVY_DAMAGE)})
        SiegeWarmUp(graphic->m_pDamageModels[stage], m_pChoreography,
                    [](int32_t slot) { return slot != SLOT_DESTROYED; });
}

// Works in a fixed order: damage and death, then the slot choice, landing, loading and release,
// flight, and last the start of the chosen slot. Example: the countdown jumps from 0 to 40 and
// SLOT_LOAD starts; when loading has finished SLOT_FIRE follows; a release at 30 makes 30 the
// flight length; at 15 the projectile is halfway, and at 0 it lands and the engine goes back to
// SLOT_STAND.
void cClientSiegeASM::Update(float time)
{
    cServerBattleUnitData* data = GetUnitData();
    cClientSiegeWeaponGraphic* graphic = GetSiegeGraphic();
    if (!data || !graphic)
        return;
    const int32_t engineClass = GetEngineClass();
    const bool dead = SiegeIsDead(data);
    if (engineClass == BASIC_CAULDRON)
    {
        // A death time of 0.0 stands for not yet dead, so only the first dead frame is recorded.
        // The cauldron's pouring and death are played by the crew's machine, hence the early
        // return.
        if (dead && m_fDeathTime == 0.0f)
            m_fDeathTime = time;
        return;
    }

    // Rebuilt in each frame by the loading, release and flight steps below; Render reads the
    // result.
    m_bProjectileBurning = 0;
    // f0 is the countdown of the last frame, f that of this one; a rise from f0 to f marks a new
    // shot. Init sets the stored value to 0, so an engine first updated with a running countdown
    // starts by loading.
    const int32_t f0 = m_iLastFlightCountdown;
    const int32_t f = data->m_iFlightCountdown;
    m_iLastFlightCountdown = f;
    if (cModelInstance* instance = GetInstance())
        instance->Update();

    // -1 leaves the running slot alone. Later steps overwrite earlier choices, so for a moving
    // engine a landing or a newly ordered shot wins over SLOT_MOVE.
    int32_t slot = -1;
    const bool moving = data->HasMoved();
    // Strictly below a quarter: with a raw maximum of 400, 99 switches the model and 100 does not.
    // Dead engines are left out so that the rubble model is not replaced again.
    if (!dead && data->m_HitPoints.raw < data->m_MaxHitPoints.raw / 4)
        graphic->SetDamageStage(cClientSiegeWeaponGraphic::STAGE_HEAVY_DAMAGE);
    if (dead)
    {
        // The death time is tested as well as the slot, because the slot stays unchanged when the
        // destroyed animation cannot start; the sound would otherwise begin anew in every frame.
        if (m_iCurrentSlot != SLOT_DESTROYED && m_fDeathTime == 0.0f)
        {
            // Has to come before the slot starts further down: Init put the destroyed animation on
            // the rubble model only, and GetInstance is asked again there.
            graphic->SetDamageStage(cClientSiegeWeaponGraphic::STAGE_RUBBLE);
            m_fDeathTime = time;
            slot = SLOT_DESTROYED;
            GetSoundManager().PlayObjectSound("Catapult_Destroyed", m_pOwner, false, 0);
        }
        m_bProjectileActive = 0;
        SiegeStopKeptSound(m_pOwner);
    }
    else
    {
        cModelInstance* instance = GetInstance();
        if (moving)
            slot = SLOT_MOVE;
        else if (!m_bProjectileActive && f <= f0 && m_iCurrentSlot != SLOT_LOAD &&
                 !SiegeSlotIn(m_iCurrentSlot, SLOT_STAND, SLOT_STAND_LAST))
            slot = SLOT_STAND;

        // A rise also counts as a landing: the next shot was ordered before a countdown of 0 was
        // seen here.
        if (m_bProjectileActive && (f == 0 || f > f0))
        {
            // The shot landed.
            m_bProjectileActive = 0;
            if (m_pFireEmitter)
                m_pFireEmitter->Reset();
            const cServerBattleGameObjectData* targetData = m_pShotTarget ? m_pShotTarget->GetData() : nullptr;
            // For a victim that is already dead the impact drops to ground level, without the
            // castle component's height that the flight step adds. Otherwise the height from the
            // last flight frame is used.
            if (m_pShotTarget && SiegeIsDead(targetData))
                m_fTargetHeight = GetGroundElevation(GetUnit(), m_TargetPoint[0], m_TargetPoint[1]);
            const D3DXVECTOR3 impact(m_TargetPoint[0], m_TargetPoint[1], m_fTargetHeight);
            SiegeStartEffect(m_Effects, u"Dust", impact);
            SiegeStartEffect(m_Effects, u"Shrapnel", impact);
            GetSoundManager().PlaySoundAtPosition(kImpactSound, m_TargetPoint[0], m_TargetPoint[1], 0.0f, 0.0f);
            slot = SLOT_STAND;
        }

        if (m_bProjectileActive || f > f0 || m_iCurrentSlot == SLOT_LOAD)
        {
            // A reference to the graphic's pointer, so the assignment to m_pCurrentProjectile
            // below shows through it at once, and Detach and AttachToBone act on the newly chosen
            // projectile.
            cModelInstance*& projectile = graphic->m_pCurrentProjectile;
            if (m_iCurrentSlot == SLOT_LOAD)
            {
                const bool loaded = HasFinished(SiegeSlotControl(instance, m_pChoreography, SLOT_LOAD));
                // A ballista takes its projectile when the loading animation reaches the attach
                // event; the other engines take it when that animation has finished.
                const bool attachNow = engineClass == BASIC_BALLISTA
                                           ? SiegeEventPassed(instance, m_pChoreography, SLOT_LOAD, kAnimEventAttach)
                                           : loaded;
                const int32_t bone = instance && instance->m_pModel ? instance->m_pModel->FindBone(kProjectileBone) : -1;
                if (attachNow && bone != -1 && graphic->m_pProjectiles[0])
                {
                    graphic->m_pCurrentProjectile = graphic->m_pProjectiles[0];
                    projectile->Detach();
                    projectile->AttachToBone(instance, bone);
                    // Active before anything flies, so that Render already shows the projectile on
                    // the bone for the rest of the loading.
                    m_bProjectileActive = 1;
                    if (data->m_iFlameValue > 0 && m_pFireEmitter)
                    {
                        float at[3];
                        if (instance->GetBonePositionByIndex(bone, at))
                            m_pFireEmitter->m_pData->SetPosition(D3DXVECTOR3(at[0], at[1], at[2]));
                        m_bProjectileBurning = 1;
                    }
                }
                if (loaded)
                {
                    // Set here also when no bone or projectile was found, because the landing step
                    // above runs only while the flag is set.
                    m_bProjectileActive = 1;
                    GetSoundManager().PlayObjectSound("Catapult_Fire", m_pOwner, false, 0);
                    slot = SLOT_FIRE;
                }
            }
            else if (m_iCurrentSlot == SLOT_FIRE)
            {
                // The end of the animation serves as the release when no detach event was noticed.
                // The test for an attached projectile below then lets the release happen only once
                // per shot.
                const bool released = SiegeEventPassed(instance, m_pChoreography, SLOT_FIRE, kAnimEventDetach) ||
                                      HasFinished(SiegeSlotControl(instance, m_pChoreography, SLOT_FIRE));
                if (released && projectile && projectile->IsAttached() && instance)
                {
                    instance->Update();
                    if (!instance->GetBonePosition(kProjectileBone, m_LaunchPoint))
                        projectile->CopyPosition(m_LaunchPoint);
                    // What is left of the countdown at the release is the whole flight, and the
                    // flight step measures its progress against it.
                    m_iFlightLength = f;
                    projectile->Detach();
                    graphic->SetCurrentProjectile(1);
                    // Tested anew, because the pointer was just switched to another projectile and
                    // may be null.
                    if (graphic->m_pCurrentProjectile)
                        graphic->m_pCurrentProjectile->SetPosition(m_LaunchPoint[0], m_LaunchPoint[1], m_LaunchPoint[2]);
                    // Target and landing point are taken once, at the release. During the flight
                    // only the height at that point is looked up again.
                    m_pShotTarget = SiegeShotTarget(*data, m_TargetPoint);
                    // The model's facing is the flight direction plus a quarter turn: a shot from
                    // (0, 0) to (10, 0) has the angle 0 and gets the facing pi / 2.
                    if (graphic->m_pCurrentProjectile)
                        graphic->m_pCurrentProjectile->SetFacing(
                            std::atan2(m_TargetPoint[1] - m_LaunchPoint[1], m_TargetPoint[0] - m_LaunchPoint[0]) +
                            std::numbers::pi_v<float> / 2.0f);
                    if (data->m_iFlameValue > 0)
                        m_bProjectileBurning = 1;
                }
            }
            else if (!m_bProjectileActive)
                slot = SLOT_LOAD;
        }

        // The flight.
        cModelInstance* flying = graphic->m_pCurrentProjectile;
        if (m_bProjectileActive && flying && !flying->IsAttached())
        {
            m_fTargetHeight = GetGroundElevation(GetUnit(), m_TargetPoint[0], m_TargetPoint[1]);
            if (const cServerBattleCastleComponent* component =
                    m_pShotTarget ? m_pShotTarget->AsCastleComponent() : nullptr)
                m_fTargetHeight += float(component->m_iHeight);
            // With a flight length of 40 and 10 left, s is 30 / 40 = 0.75. A length of 0 gives 1,
            // which avoids the division and puts the projectile at its target at once.
            const float s = m_iFlightLength > 0 ? float(m_iFlightLength - f) / float(m_iFlightLength) : 1.0f;
            const float arc = engineClass == BASIC_BALLISTA ? kBallistaArcHeight : kArcHeight;
            // A straight line from launch to target with an arc on top: the sine is 0 at both ends
            // and 1 at s = 0.5, so the full arc height is added halfway and the end points stay
            // exact.
            flying->SetPosition(m_LaunchPoint[0] + s * (m_TargetPoint[0] - m_LaunchPoint[0]),
                                m_LaunchPoint[1] + s * (m_TargetPoint[1] - m_LaunchPoint[1]),
                                m_LaunchPoint[2] + s * (m_fTargetHeight - m_LaunchPoint[2]) +
                                    std::sin(s * std::numbers::pi_v<float>) * arc);
            if (data->m_iFlameValue > 0)
                m_bProjectileBurning = 1;
        }
    }

    m_pLastMeleeTarget = data->GetMeleeTarget();
    if (slot != -1 && slot != m_iCurrentSlot)
    {
        const bool loop = SiegeSlotIn(slot, SLOT_STAND, SLOT_MOVE);
        // The slot is recorded only if its animation really started; otherwise the machine still
        // counts as being in the old slot and can choose the new one again next frame.
        if (SiegeStartSlot(GetInstance(), m_pChoreography, slot, loop))
            m_iCurrentSlot = slot;
    }

    if (!dead && moving)
    {
        // One looping sound is kept for as long as the engine moves. The instance is tested again
        // below because the start may have failed; volume and pan then follow the engine's
        // position in each frame.
        if (m_pOwner && m_pOwner->m_iSoundInstance == -1)
            GetSoundManager().PlayObjectSound("Catapult_Moving", m_pOwner, true, 0);
        if (m_pOwner && m_pOwner->m_iSoundInstance != -1)
        {
            cSoundManager& sound = GetSoundManager();
            float at[3];
            data->GetPosition3D(at);
            sound.SetSoundVolumePan(m_pOwner->m_iSoundInstance, sound.EventVolumeAtDistance(at),
                                    sound.EventPanAtPosition(at));
        }
    }
    else
        SiegeStopKeptSound(m_pOwner);
    UpdateFire();
}

void cClientSiegeASM::Render()
{
    cClientSiegeWeaponGraphic* graphic = GetSiegeGraphic();
    if (!graphic || GetEngineClass() == BASIC_CAULDRON || !m_bProjectileActive)
        return;
    cModelInstance* projectile = graphic->m_pCurrentProjectile;
    if (!projectile)
        return;
    // An attached projectile is placed at the bone's present position here, while a flying one
    // keeps the position that Update computed.
    if (projectile->IsAttached())
    {
        float at[3];
        if (cModelInstance* instance = GetInstance(); instance && instance->GetBonePosition(kProjectileBone, at))
            projectile->SetPosition(at[0], at[1], at[2]);
    }
    cClientModel::QueueInstance(projectile, cClientGraphic::GROUP_ITEMS);
    if (m_bProjectileBurning && m_pFireEmitter)
    {
        // The fire is moved to the projectile just before it is submitted, so it follows the
        // flight.
        float at[3];
        projectile->CopyPosition(at);
        m_pFireEmitter->m_pData->SetPosition(D3DXVECTOR3(at[0], at[1], at[2]));
        g_ParticleEmitterList.SubmitEmitter(m_pFireEmitter.get());
    }
}

// The server unit is looked up through the owner at each call instead of being stored. The answer
// is null for an owner without a battle object or with one that is not a unit, and the other
// getters pass that on.
cServerBattleUnit* cClientSiegeASM::GetUnit() const
{
    cServerBattleGameObject* object = m_pOwner ? m_pOwner->m_pServerBattleObject : nullptr;
    return object ? object->AsUnit() : nullptr;
}

cServerBattleUnitData* cClientSiegeASM::GetUnitData() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetUnitData() : nullptr;
}

const cUnitType* cClientSiegeASM::GetUnitType() const
{
    const cServerBattleUnit* unit = GetUnit();
    return unit ? unit->GetUnitType() : nullptr;
}

cClientSiegeWeaponGraphic* cClientSiegeASM::GetSiegeGraphic() const
{
    // A graphic of another kind gives null, upon which Update and Render do nothing.
    return dynamic_cast<cClientSiegeWeaponGraphic*>(GetGraphic());
}

int32_t cClientSiegeASM::GetEngineClass() const
{
    const cUnitType* type = GetUnitType();
    return type ? type->m_Stats.m_iBasicType : BASIC_NONE;
}

// An owner without unit data counts as destroyed too, while IsMoving answers false for it.
bool cClientSiegeASM::IsDestroyed() const { return SiegeIsDead(GetUnitData()); }

bool cClientSiegeASM::IsMoving() const
{
    const cServerBattleUnitData* data = GetUnitData();
    return data && data->HasMoved();
}

// ---- the crew

cClientSiegeEngineerASM::cClientSiegeEngineerASM(cClientGameObject* pOwner) : cClientASM(pOwner) {}

cClientSiegeEngineerASM::~cClientSiegeEngineerASM() = default;

// Looks for the choreography "Engineer_" plus the engine's name, for example "Engineer_Cauldron",
// and falls back to the common one when there is none. The model must already be in place, because
// the warm-up at the end adds the animations to it.
void cClientSiegeEngineerASM::Init(int32_t crewIndex, const char* pEngineName)
{
    const std::string engine = pEngineName ? pEngineName : "";
    m_pChoreography = nullptr;
    if (const cChoreographyAnimSetManager* table = gGame.m_pChoreographies.get())
    {
        const std::string name = "Engineer_" + engine;
        m_pChoreography = table->Find(name.c_str());
        if (!m_pChoreography)
            m_pChoreography = table->Find(kFallbackChoreography);
    }
    m_iCurrentSlot = -1;
    m_iCrewIndex = crewIndex;
    m_fDeathTime = 0.0f;
    m_bCauldron = strcasecmp(engine.c_str(), "Cauldron") == 0 ? 1 : 0;
    SiegeWarmUp(GetInstance(), m_pChoreography, nullptr);
}

void cClientSiegeEngineerASM::SetNodeName(const char* pName) { m_NodeName = pName ? pName : ""; }

// Depends on the linked engine machine and does nothing without its unit data. Since the slot is
// chosen from the engine's current one, a crew member updated before its engine reacts one frame
// later.
void cClientSiegeEngineerASM::Update(float time)
{
    cClientSiegeASM* engine = m_pSiegeASM;
    cServerBattleUnitData* data = engine ? engine->GetUnitData() : nullptr;
    cModelInstance* instance = GetInstance();
    if (!data)
        return;
    if (instance)
        instance->Update();
    const bool destroyed = SiegeIsDead(data);
    int32_t slot = -1;
    const int32_t c = m_iCurrentSlot;

    if (m_bCauldron)
    {
        if (destroyed)
        {
            if (c != SLOT_CAULDRON_DEATH)
                slot = SLOT_CAULDRON_DEATH;
            if (m_fDeathTime == 0.0f)
                m_fDeathTime = time;
        }
        else if (data->m_iOilTimer < 0 && !m_bOilPoured && c != SLOT_FIRE)
        {
            slot = SLOT_FIRE;
            // Keeps a timer that stays below 0 from starting the pouring again. It is cleared when
            // the fire animation has finished, and a timer still below 0 then starts the next
            // pouring.
            m_bOilPoured = 1;
        }
        else if (c == SLOT_FIRE)
        {
            // The oil and its sounds come with the animation's start event, not with the first
            // frame of the slot.
            if (SiegeEventPassed(instance, m_pChoreography, SLOT_FIRE, kAnimEventStart))
                PourOil(*data);
            if (HasFinished(SiegeSlotControl(instance, m_pChoreography, SLOT_FIRE)))
            {
                slot = SLOT_STAND;
                m_bOilPoured = 0;
            }
        }
        else
            slot = SiegeAttackedOrAimedAt(data) ? int32_t(SLOT_ALERT) : int32_t(SLOT_STAND);
    }
    else
    {
        m_iFlightCountdown = data->m_iFlightCountdown;
        const int32_t e = engine->GetCurrentSlot();
        const bool moving = data->HasMoved();
        const int32_t n = m_iCrewIndex;
        // A crew member has its own slot in both ranges, the first slot plus its index, so the
        // index must lie in 0 .. 4: number 2 loads in SLOT_LOAD + 2 and fires in SLOT_FIRE + 2.
        const bool firing = SiegeSlotIn(c, SLOT_FIRE, SLOT_FIRE + 4);
        const bool loading = SiegeSlotIn(c, SLOT_LOAD, SLOT_LOAD + 4);
        if (destroyed)
        {
            if (!SiegeSlotIn(c, SLOT_DEATH, SLOT_DEATH_LAST) && m_fDeathTime == 0.0f)
            {
                // With death cause 4 no death animation is chosen and the running one goes on. The
                // death time is noted all the same, so this choice is made only once.
                if (data->m_iDeathCause != 4)
                    slot = PickSlot(SLOT_DEATH, SLOT_DEATH_LAST);
                m_fDeathTime = time;
                m_bCarrying = 0;
            }
        }
        else if (!moving && e == cClientSiegeASM::SLOT_LOAD && !loading)
        {
            slot = SLOT_LOAD + n;
            // Crew member 0 carries the projectile from the start of loading, except at a
            // ballista, where the animation's events below decide. For the others the flag stays
            // as it was.
            m_bCarrying = n == 0 && engine->GetEngineClass() != BASIC_BALLISTA ? 1 : m_bCarrying;
        }
        else if (!moving && e == cClientSiegeASM::SLOT_FIRE && !firing)
        {
            slot = SLOT_FIRE + n;
            m_bCarrying = 0;
        }
        else if (!moving && e != cClientSiegeASM::SLOT_FIRE && e != cClientSiegeASM::SLOT_LOAD && firing)
            slot = PickSlot(SLOT_STAND, SLOT_STAND_LAST);
        else if (!moving && (firing || loading))
        {
            // The running slot goes on here, as none is chosen. If both events fall into one
            // frame, the detach is tested last and wins.
            if (n == 0 && c == SLOT_LOAD && engine->GetEngineClass() == BASIC_BALLISTA)
            {
                if (SiegeEventPassed(instance, m_pChoreography, SLOT_LOAD, kAnimEventAttach))
                    m_bCarrying = 1;
                if (SiegeEventPassed(instance, m_pChoreography, SLOT_LOAD, kAnimEventDetach))
                    m_bCarrying = 0;
            }
        }
        else if (moving)
        {
            // Reached only while the engine moves, since the firing and loading cases above ask
            // for a standing one; pushing therefore breaks those slots off.
            slot = SLOT_PUSH;
            m_bCarrying = 0;
        }
        else if (SiegeAttackedOrAimedAt(data))
            slot = SLOT_ALERT;
        else if (e == cClientSiegeASM::SLOT_STAND && !SiegeSlotIn(c, SLOT_STAND, SLOT_STAND_LAST))
            slot = PickSlot(SLOT_STAND, SLOT_STAND_LAST);
    }

    if (slot != -1 && slot != m_iCurrentSlot && SiegeStartSlot(instance, m_pChoreography, slot, IsLoopingSlot(slot)))
        m_iCurrentSlot = slot;
    UpdateFire();
}

void cClientSiegeEngineerASM::Render()
{
    // The carried projectile is shown only while the engine's own object is marked as drawn, so it
    // does not appear beside an engine that is out of view.
    if (!m_bCarrying || m_bCauldron || !m_pSiegeASM || !m_pSiegeASM->m_pOwner || !m_pSiegeASM->m_pOwner->m_bDrawn)
        return;
    if (const cClientAnimatedModel* graphic = dynamic_cast<const cClientAnimatedModel*>(GetGraphic()))
        cClientModel::QueueInstance(graphic->m_pCurrentProjectile, cClientGraphic::GROUP_ITEMS);
}

bool cClientSiegeEngineerASM::IsLoopingSlot(int32_t slot)
{
    return slot == 5 || slot == 6 || slot == 20 || SiegeSlotIn(slot, 39, 43) || slot == 49;
}

int32_t cClientSiegeEngineerASM::PickSlot(int32_t first, int32_t last) const
{
    // Each slot of the range that holds an animation is equally likely; -1
    // (the current slot stays) when none does.
    int32_t held[8];
    int32_t count = 0;
    // At most eight slots are collected; in a longer range, slots after the eighth one with an
    // animation are never chosen.
    for (int32_t slot = first; slot <= last && count < 8; ++slot)
        if (SiegeSlotAnimation(m_pChoreography, 0, slot))
            held[count++] = slot;
    // ClientRandomInt includes its upper end, hence count - 1: three held slots give the indices 0
    // to 2, a single one gives 0.
    return count ? held[ClientRandomInt(count - 1)] : -1;
}

void cClientSiegeEngineerASM::PourOil(const cServerBattleUnitData& engineData)
{
    cModelInstance* instance = GetInstance();
    if (!instance)
        return;
    instance->Update();
    float at[3];
    // Without the oil node there is no effect, but the sounds below are still played.
    if (instance->GetBonePosition(kOilNode, at))
    {
        if (cParticleEmitter* oil = SiegeStartEffect(m_Effects, u"Oil", D3DXVECTOR3(at[0], at[1], at[2])))
        {
            float facing = 0.0f;
            float direction[3];
            OilDirection(engineData.m_Facing, facing, direction);
            oil->m_pData->m_fInitialFacing = facing;
            oil->m_pData->m_vSpawnDir1 = D3DXVECTOR3(direction[0], direction[1], direction[2]);
            oil->m_pData->m_vSpawnDir2 = oil->m_pData->m_vSpawnDir1;
        }
    }
    // The splash belongs to the engine's object, not to the crew member's.
    cClientGameObject* engineObject = m_pSiegeASM ? m_pSiegeASM->m_pOwner : nullptr;
    GetSoundManager().PlayObjectSound("BoilingOil_Splash", engineObject, false, 0);
    float engineAt[3];
    engineData.GetPosition3D(engineAt);
    GetSoundManager().PlaySoundAtPosition(kOilVoice, engineAt[0], engineAt[1], 0.0f, 0.0f);
    m_bOilPoured = 1;
}

void cClientSiegeEngineerASM::OilDirection(cFixed rotation, float& initialFacing, float spawnDirection[3])
{
    // The cauldron's four turns: none, a quarter, a half, three quarters.
    struct sOilTurn
    {
        float facing;
        float x, y;
    };
    static constexpr sOilTurn kTurns[4] = {{0.0f, 0.0f, 1.5f}, {270.0f, 0.0f, -1.5f}, {180.0f, -1.5f, 0.0f},
                                           {90.0f, 1.5f, 0.0f}};
    // Rounds to the nearest quarter, with 0x4000 raw units to a quarter: 0x1FFF gives 0, 0x2000
    // gives 1, and 0xE000 gives 4, which the mask turns back into 0. The unsigned conversion makes
    // negative angles wrap as well: -0x4000 gives 3.
    const int32_t quarter = int32_t(((uint32_t(rotation.raw) + 0x2000u) >> 14) & 3u);
    initialFacing = kTurns[quarter].facing;
    spawnDirection[0] = kTurns[quarter].x;
    spawnDirection[1] = kTurns[quarter].y;
    // The third coordinate is the height, so the oil heads downwards in all four turns.
    spawnDirection[2] = -1.0f;
}
