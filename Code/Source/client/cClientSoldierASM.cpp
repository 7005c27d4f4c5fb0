/*
 * Turns the server's state of one battle soldier into animation, projectile, sound and voice.
 * Reset or Init picks the choreography first; then each Update compares the server's countdowns
 * and targets with those of the update before, chooses at most one new slot and passes it to
 * PlaySlot. The same pass launches and moves the arrow, sets down or sinks a mantlet or stake, and
 * answers changes with the leader's voice. Render afterwards queues the projectile and the carried
 * item from the flags that Update left behind, so Update has to run before it.
 */
#include "client/cClientSoldierASM.h"

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cAnimSet.h"
#include "client/cAnimSetManager.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientRandom.h"
#include "core/TextUtil.h"
#include "render/cGrannySystem.h"
#include "render/cMaterial.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
// Both ends of a range belong to it. In the names the soldier's own mount comes first and the
// opponent's second, which is the order in which PickAttackSlot and PickDefenceSlot test them.
constexpr cClientSoldierASM::sSlotRange kAttackOnFoot{0, 4};
constexpr cClientSoldierASM::sSlotRange kAttackFootVsMounted{5, 7};
constexpr cClientSoldierASM::sSlotRange kAttackMountedVsFoot{8, 9};
constexpr cClientSoldierASM::sSlotRange kAttackMountedVsMounted{10, 11};
constexpr cClientSoldierASM::sSlotRange kDefendOnFoot{20, 24};
constexpr cClientSoldierASM::sSlotRange kDefendMountedVsFoot{25, 27};
constexpr cClientSoldierASM::sSlotRange kDefendFootVsMounted{28, 29};
constexpr cClientSoldierASM::sSlotRange kDefendMountedVsMounted{30, 31};

constexpr const char* kRightHand = "bip01 R Hand";
constexpr const char* kFireBone = "Attach_Fire_Here";
constexpr const char* kMantletHand = "Point01";
constexpr const char* kStakesHand = "bip01 L Hand";

// A soldier who died of this cause gets neither death animation nor death cry.
constexpr int32_t kLeftField = 4;
// A set-up state from this one on: the mantlet or stake is being set or is set.
constexpr int32_t kSetupUnderWay = 2;
constexpr float kTargetHeight = 6.0f;
// Applied once per update, not per second: from 0 to kSunkDepth takes ten updates.
constexpr float kSinkStep = 0.1f;
constexpr float kSunkDepth = -1.0f;

// Voice events of a company's leader.
constexpr int32_t kVoiceRouted = 34, kVoiceRallied = 37, kVoiceNewTarget = 30, kVoiceUnderAttack = 31;

bool InRange(int32_t slot, cClientSoldierASM::sSlotRange range) { return slot >= range.first && slot <= range.last; }

bool IsMounted(const cServerBattleGameObject* pObject)
{
    // A null object, one that is no unit and a unit without a type all count as being on foot.
    const cServerBattleUnit* unit = pObject ? pObject->AsUnit() : nullptr;
    return unit && unit->GetUnitType() && unit->GetUnitType()->m_Stats.m_bMounted;
}

bool IsRoutingState(int32_t state)
{
    // Resting counts as routing, so a company that goes from rout to rest does not set off the
    // rally voice.
    return state == cServerBattleCompany::STATE_ROUTING || state == cServerBattleCompany::STATE_RESTING;
}

// Whether the animation clock moved past an event of the kind since the
// previous update.
bool PassedEvent(const cAnimation* pAnimation, int32_t kind, float from, float to)
{
    if (!pAnimation)
        return false;
    // The window leaves out its start and includes its end, so an event is reported once. With an
    // event at 0.50, the step from 0.48 to 0.52 reports it and the step from 0.52 to 0.56 does
    // not.
    for (const cAnimationEvent& event : pAnimation->m_Events)
        if (GetAnimEventKind(event) == kind && event.time > from && event.time <= to)
            return true;
    return false;
}

void PlaceAt(cModelInstance& instance, const float p[3]) { instance.SetPosition(p[0], p[1], p[2]); }
}  // namespace

cClientSoldierASM::cClientSoldierASM(cClientGameObject* pOwner) : cClientASM(pOwner) {}

cClientSoldierASM::~cClientSoldierASM() = default;

void cClientSoldierASM::Reset(const cUnitType* pType)
{
    m_pChoreography = nullptr;
    if (pType && gGame.m_pChoreographies)
    {
        std::string name = U16ToCp1252(pType->m_WeaponMesh);
        if (name.size() > 259)
            name.resize(259);
        m_pChoreography = gGame.m_pChoreographies->FindOrFirst(name.c_str());
    }
    // With no slot current, PlaySlot accepts whichever slot is chosen first.
    m_iCurrentSlot = -1;
    m_iCurrentSet = 1;
    m_iCombatSet = -1;
    m_iMeleeRole = ROLE_NONE;
    // The countdowns are lowered before they are tested, so a 1 lets the very first signal speak;
    // after that kVoiceRepeat signals are needed for the next voice.
    m_iTargetVoiceCountdown = m_iAttackVoiceCountdown = 1;
    m_bRoutedSeen = m_bUnderAttackSeen = m_bSetDown = m_bCarriedShown = 0;
    m_bProjectileActive = m_bProjectileBurning = 0;
    // Zero means that no death has been noticed yet; Update relies on this to start the death just
    // once.
    m_fDeathTime = 0.0f;
    m_pPreviousTarget = nullptr;
    m_fNextExchange = 0.0f;
    m_fSinkDepth = 0.0f;
}

void cClientSoldierASM::Init(const cUnitType* pType)
{
    Reset(pType);
    // The controls belong to the instance, so the model has to exist before Init is called;
    // otherwise only the state is reset.
    cModelInstance* instance = GetInstance();
    if (!instance || !m_pChoreography)
        return;
    // Every animation of the choreography becomes a control now, so that a
    // slot change later only restarts one.
    for (int32_t set = 0; set < kSets; ++set)
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (cAnimation* animation = GetSlotAnimation(set, slot))
                instance->AddAnimation(animation, false, 1.0f, 1, 0.0f, nullptr, nullptr);
}

void cClientInterfaceSoldierASM::Init(const cUnitType* pType)
{
    Reset(pType);
    if (!m_pChoreography || !m_pChoreography->GetSet(1))
        return;
    // This variant skips the full set of controls: it adds the first idle of set 1 alone and
    // starts it at once as a loop. The slot becomes current only if the control could be added.
    m_iCombatSet = 1;
    cModelInstance* instance = GetInstance();
    cAnimation* idle = GetSlotAnimation(1, kIdle.first);
    if (instance && idle && instance->AddAnimation(idle, true, 1.0f, 0, 0.0f, nullptr, nullptr))
        m_iCurrentSlot = kIdle.first;
}

cAnimation* cClientSoldierASM::GetSlotAnimation(int32_t set, int32_t slot) const
{
    // Gives null for a missing choreography or set and for a slot out of bounds, so callers may
    // pass the -1 that stands for no slot.
    const cCombatAnimSet* animSet = m_pChoreography ? m_pChoreography->GetSet(set) : nullptr;
    return animSet && slot >= 0 && slot < animSet->GetSlotCount() ? animSet->GetSlotAnimation(slot) : nullptr;
}

int32_t cClientSoldierASM::PickSlot(int32_t set, sSlotRange range) const
{
    // Draw a member of the range among those that hold an animation: the
    // same odds as drawing again until one does, without the endless draw
    // when none does.
    int32_t filled[kSlots];
    // If only slots 0 and 3 of the range 0 to 4 hold animations, filled is {0, 3}, count is 2 and
    // the draw gives index 0 or 1. The range must lie within 0 to kSlots - 1, or the array would
    // be too short.
    int32_t count = 0;
    for (int32_t slot = range.first; slot <= range.last; ++slot)
        if (GetSlotAnimation(set, slot))
            filled[count++] = slot;
    return count ? filled[ClientRandomInt(count - 1)] : -1;
}

int32_t cClientSoldierASM::PickAttackSlot(int32_t set, bool ownMounted, bool targetMounted) const
{
    // The two mounts decide the range, while the strength ratio decides the set; a range without
    // animations in that set yields -1, which leaves the current slot playing.
    if (ownMounted)
        return PickSlot(set, targetMounted ? kAttackMountedVsMounted : kAttackMountedVsFoot);
    return PickSlot(set, targetMounted ? kAttackFootVsMounted : kAttackOnFoot);
}

int32_t cClientSoldierASM::PickDefenceSlot(int32_t set, bool ownMounted, bool targetMounted) const
{
    if (ownMounted)
        return PickSlot(set, targetMounted ? kDefendMountedVsMounted : kDefendMountedVsFoot);
    return PickSlot(set, targetMounted ? kDefendFootVsMounted : kDefendOnFoot);
}

int32_t cClientSoldierASM::ChooseCombatSet(cFixed attack, cFixed defense)
{
    // Handled first because the ratio below divides by the defence.
    if (defense.raw <= 0)
        return 0;
    // Both raw values carry the same scale, so it cancels out. Attack 30 against defence 15 gives
    // 2.0 and set 0, 20 against 15 gives about 1.33 and set 1, and 10 against 20 gives 0.5 and set
    // 2.
    const double ratio = double(attack.raw) / double(defense.raw);
    return ratio >= 2.0 ? 0 : ratio <= 0.5 ? 2 : 1;
}

bool cClientSoldierASM::IsLoopingSlot(int32_t slot, bool mounted)
{
    // Two slots have a double use. On foot kSlotReady holds the arrow and kSlotSetDown puts down a
    // mantlet or stake, both played once; for a rider Update plays kSlotReady as the start of the
    // gallop and then loops kSlotSetDown.
    return slot == kSlotUnanswered || (slot >= kIdle.first && slot <= kSlotRun) || slot == kSlotClimb ||
           (slot == kSlotSetDown && mounted);
}

cServerBattleUnit* cClientSoldierASM::GetUnit() const
{
    cServerBattleGameObject* object = GetServerBattleObject();
    return object ? object->AsUnit() : nullptr;
}

cClientAnimatedModel* cClientSoldierASM::GetSoldierGraphic() const
{
    // Null when the owner's graphic is not an animated model; callers test for that.
    return dynamic_cast<cClientAnimatedModel*>(GetGraphic());
}

cControl* cClientSoldierASM::GetCurrentControl() const
{
    return FindControl(GetInstance(), GetSlotAnimation(m_iCurrentSet, m_iCurrentSlot));
}

void cClientSoldierASM::PlaySlot(int32_t set, int32_t slot)
{
    // The same slot is not restarted, even when the set has changed, so Update may choose a slot
    // again on every pass and the animation simply goes on or holds its end.
    if (slot < 0 || slot == m_iCurrentSlot)
        return;
    cAnimation* animation = GetSlotAnimation(set, slot);
    cModelInstance* instance = GetInstance();
    if (!animation || !instance)
        return;
    const cServerBattleUnit* unit = GetUnit();
    const bool loops = IsLoopingSlot(slot, IsMounted(unit));
    // StartAnimation works by key on a control that Init has added. The speed lies between 0.95
    // and 1.049, so soldiers who start the same slot together drift out of step.
    instance->StartAnimation(animation->m_iKey, loops ? 0 : 1, 0.95f + float(ClientRandomInt(99)) * 0.001f);
    m_iCurrentSlot = slot;
    m_iCurrentSet = set;
    // Event windows start from zero again for the new animation; an old clock value would hide its
    // early events.
    m_fLastSlotClock = 0.0f;
}

void cClientSoldierASM::ReadyProjectile(cClientAnimatedModel& graphic)
{
    // Model 0 is the arrow in the hand and model 1, chosen by Launch, the one in flight. The
    // update after attaching brings the arrow to the hand at once.
    graphic.SetCurrentProjectile(0);
    if (graphic.m_pCurrentProjectile && graphic.AttachInstance(graphic.m_pCurrentProjectile, kRightHand))
        graphic.m_pCurrentProjectile->Update();
    m_bProjectileActive = 1;
}

void cClientSoldierASM::PlaceFlame(cModelInstance& projectile)
{
    float at[3];
    if (!projectile.GetBonePosition(kFireBone, at))
        return;
    const D3DXVECTOR3 position(at[0], at[1], at[2]);
    // The emitter is created at the first flame and merely moved after that, so calling this on
    // every update does not pile up emitters.
    if (!m_pFireEmitter)
        m_pFireEmitter.reset(g_ParticleEmitterList.AddEmitter(u"FlamingArrow", position, false));
    if (m_pFireEmitter)
        m_pFireEmitter->m_pData->SetPosition(position);
}

bool cClientSoldierASM::IsArrowInFlight(const cClientAnimatedModel& graphic) const
{
    // An active projectile is either attached, and then in the hand, or detached, and then flying;
    // no separate flag tells the two apart.
    return m_bProjectileActive && graphic.m_pCurrentProjectile && !graphic.m_pCurrentProjectile->IsAttached();
}

void cClientSoldierASM::Launch(cClientAnimatedModel& graphic, const cServerBattleUnitData& data, float time)
{
    // A shot without a readied arrow takes one in hand first, so that it
    // leaves from there.
    if (!m_bProjectileActive || graphic.m_pCurrentProjectile != graphic.m_pProjectiles[0] ||
        !graphic.m_pCurrentProjectile->IsAttached())
        ReadyProjectile(graphic);
    // Brings the skeleton to the current pose first, since the launch point is read from an arrow
    // attached to its hand.
    if (cModelInstance* instance = graphic.m_pInstance)
        instance->Update();
    if (cModelInstance* arrow = graphic.m_pCurrentProjectile)
    {
        // An arrow without the fire bone starts from its own position instead.
        if (!arrow->GetBonePosition(kFireBone, m_LaunchPoint))
            arrow->CopyPosition(m_LaunchPoint);
    }
    // The switch has to follow the reading of the launch point, because it replaces the current
    // projectile that the point is taken from.
    graphic.SetCurrentProjectile(1);
    // The countdown at launch is the full flight time; Update divides by it to find how far the
    // arrow has come.
    m_iFlightLength = data.m_iFlightCountdown;
    m_fLaunchTime = time;
    GetShotTargetPoint(data, m_TargetPoint);
    if (cModelInstance* flying = graphic.m_pCurrentProjectile)
    {
        PlaceAt(*flying, m_LaunchPoint);
        const float dx = m_TargetPoint[0] - m_LaunchPoint[0], dy = m_TargetPoint[1] - m_LaunchPoint[1];
        // The model needs a quarter turn on top of the direction angle: a target straight along +x
        // gives atan2 0 and a facing of pi/2.
        flying->SetFacing(std::atan2(dy, dx) + std::numbers::pi_v<float> / 2.0f);
        if (data.m_iFlameValue > 0)
        {
            PlaceFlame(*flying);
            m_bProjectileBurning = 1;
        }
    }
    GetSoundManager().PlayObjectSound("Bowmen_Fire", m_pOwner, false, 0);
}

void cClientSoldierASM::Update(float time)
{
    cServerBattleUnit* unit = GetUnit();
    cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    cClientAnimatedModel* graphic = GetSoldierGraphic();
    cModelInstance* instance = graphic ? graphic->m_pInstance : nullptr;
    if (!data || !instance)
    {
        // With no unit data or no model there is nothing to animate, but a fire already burning is
        // still looked after. The remembered countdowns stay as they were.
        UpdateFire();
        return;
    }
    const cUnitType* type = unit->GetUnitType();
    const bool mounted = type && type->m_Stats.m_bMounted;
    const cServerBattleCompany* company = unit->GetCompany();
    const bool moving = data->HasMoved();

    // 1. What changed since the previous update; whether a carried mantlet or
    // stake belongs in the hand.
    const int32_t f0 = m_iLastFlightCountdown, t0 = m_iLastReloadCountdown;
    // f and t are the countdowns now, f0 and t0 those of the previous update. Going from f0 = 0 to
    // f = 12 is a launch, and so is 1 to 12; 12 to 11 is the same arrow flying on.
    const int32_t f = data->m_iFlightCountdown, t = data->m_iReloadCountdown;
    m_iLastFlightCountdown = f;
    m_iLastReloadCountdown = t;
    // The server let a projectile go since the last update: the countdown
    // turned positive, or grew again as the previous flight ended that tick.
    const bool launched = f > 0 && (f0 == 0 || f > f0);
    bool launchedNow = false;
    // Both flags hold for one update and are raised again below while they apply; a branch that
    // does not raise them makes Render leave out the flame or the carried item.
    m_bProjectileBurning = 0;
    m_bCarriedShown = 0;
    const int32_t formation = company && company->m_pFormation ? company->m_pFormation->GetKind() : -1;
    const bool mantlet = formation == FORMATION_MANTLET;
    // The company must stand still, because moving clears carry and thereby starts the sinking in
    // step 8.
    const bool carry = (mantlet || formation == FORMATION_STAKES) && !moving && !mounted &&
                       graphic->m_pPoleItem;

    // 2. The clock; a surrendered company shows its soldiers untinted.
    instance->UpdateClock();
    // The comparison with the override material keeps the reference from being counted again once
    // the material is in place.
    if (company && company->GetState() == cServerBattleCompany::STATE_SURRENDERED && graphic->m_pUntintedMaterial &&
        instance->m_pOverrideMaterial != graphic->m_pUntintedMaterial)
    {
        ++graphic->m_pUntintedMaterial->m_iReferences;
        cClientModel::ApplyMaterial(instance, graphic->m_pUntintedMaterial);
    }

    // 3. The combat set.
    cServerBattleGameObject* target = data->GetMeleeTarget();
    const cServerBattleGameObjectData* targetData = target ? target->GetData() : nullptr;
    // Without a target or a type the even set 1 is used.
    const int32_t set = targetData && type ? ChooseCombatSet(type->m_Stats.m_MeleeAttack, targetData->m_Defense) : 1;
    m_pOwner->m_uFlags &= ~cClientGameObject::FLAG_HIDDEN;

    cControl* control = GetCurrentControl();
    // c stays the slot that was playing when the update began, and control belongs to it. The
    // branches below form a priority list in which the first match wins; a slot left at -1 changes
    // nothing.
    const int32_t c = m_iCurrentSlot;
    int32_t slot = -1;
    cSoundManager& sound = GetSoundManager();
    if (data->m_HitPoints.raw <= 0)
    {
        // 4. Dead: one death animation, unless the soldier left the field.
        if (!InRange(c, kDeath) && m_fDeathTime == 0.0f)
        {
            if (data->m_iDeathCause != kLeftField)
            {
                slot = PickDeathSlot(set);
                sound.PlayObjectSound("Soldier_Die", m_pOwner, false, 0);
            }
            // FLT_MIN replaces a time of zero so that the stamp is never 0, which would mean not
            // dead yet. The stamp also covers soldiers who left the field and play no death slot.
            m_fDeathTime = time > 0.0f ? time : FLT_MIN;
        }
        if (m_pOwner->m_iSoundInstance != -1)
        {
            // The footsteps are started as a loop, so a dying leader would go on walking audibly
            // without this.
            sound.StopSound(m_pOwner->m_iSoundInstance);
            m_pOwner->m_iSoundInstance = -1;
        }
        m_bProjectileActive = 0;
    }
    else if (GetContainerOwnerKind(*unit) == cServerBattleCastleComponent::kLadder && data->m_iLadderProgress > 0)
        slot = kSlotClimb;  // 5.
    else if (carry && !m_bSetDown && data->m_iSetupState >= kSetupUnderWay)
    {
        // 6. Setting down the mantlet or stake.
        const char* hand = mantlet ? kMantletHand : kStakesHand;
        cModelInstance* pole = graphic->m_pPoleItem;
        cAnimation* setDown = GetSlotAnimation(set, kSlotSetDown);
        bool release = false;
        if (c != kSlotSetDown)
        {
            // The first pass puts the item in the hand and starts the animation; later passes find
            // the slot current and wait for the moment of release.
            graphic->AttachInstance(pole, hand);
            slot = kSlotSetDown;
            release = !setDown;  // nothing to play: it is put down at once
        }
        else if (mantlet)
            release = HasFinished(control);
        else
        {
            const float clock = GetPlayedSeconds(control);
            // A stake leaves the hand at the detach event. The finished animation serves as a
            // second trigger, so one without that event still lets go.
            release = PassedEvent(setDown, kAnimEventDetach, m_fLastSlotClock, clock) || HasFinished(control);
            m_fLastSlotClock = clock;
        }
        if (release)
        {
            // The pose is refreshed before the hand is read, and the item is placed there before
            // it is detached, so it stays standing where the hand held it.
            instance->Update();
            float at[3];
            if (instance->GetBonePosition(hand, at))
                PlaceAt(*pole, at);
            pole->Detach();
            pole->SetFacing(instance->GetFacing());
            // Keeps this branch from starting over while the company stays in place; step 8 clears
            // it after the sinking.
            m_bSetDown = 1;
            m_fSinkDepth = 0.0f;
            // Replaces a set-down slot chosen above, so the soldier goes straight to idle.
            slot = PickIdleSlot();
        }
        m_bCarriedShown = 1;
        m_bProjectileActive = 0;
    }
    else if ((c == kSlotReady && !mounted) || InRange(c, kAttackOnFoot) || (!m_bProjectileActive && 0 < t && t < t0) ||
             launched)
    {
        // 7. Ranged: ready, shoot, back to idle. A shot the server lets go
        // while no arrow is readied (the previous one was still in flight as
        // the reload ran out) leaves the hand all the same.
        if (launched)
        {
            // The shooting slot depends on the ranged target's mount, although the set still comes
            // from the melee target.
            slot = PickAttackSlot(set, mounted, IsMounted(data->GetRangedTarget()));
            Launch(*graphic, *data, time);
            launchedNow = true;
        }
        else if (InRange(c, kAttackOnFoot))
        {
            // The shot plays to its end before idle is chosen; until then slot stays -1.
            if (HasFinished(control))
                slot = PickIdleSlot();
        }
        else if (c != kSlotReady)
        {
            // Only a set with a ready animation takes the arrow in hand.
            if (t >= 1 && f == 0 && !m_bProjectileActive && GetSlotAnimation(set, kSlotReady))
            {
                // The reload is running and no arrow is flying, so the next one can be taken in
                // hand.
                ReadyProjectile(*graphic);
                slot = kSlotReady;
            }
        }
        else
        {
            // The arrow is lit only after the ready animation has ended, so no flame shows while
            // it is still being drawn.
            if (data->m_iFlameValue > 0 && HasFinished(control) && graphic->m_pCurrentProjectile)
            {
                PlaceFlame(*graphic->m_pCurrentProjectile);
                m_bProjectileBurning = 1;
            }
            if (data->GetRangedTarget())
                slot = kSlotReady;
            else
            {
                // The target was lost before the shot: the arrow and its flame go away and the
                // soldier idles.
                slot = PickIdleSlot();
                StopFireEmitter();
                m_bProjectileActive = 0;
            }
        }
    }
    else if (target && target->IsAlive() && m_fDeathTime == 0.0f)
    {
        // 7. Melee: one exchange every 1.2 s, attack and defence alternating
        // between the two.
        if (time >= m_fNextExchange)
        {
            const cServerBattleUnit* targetUnit = target->AsUnit();
            const cClientGameObject* targetObject = target->m_pClientObject;
            const cClientSoldierASM* other =
                targetObject ? dynamic_cast<const cClientSoldierASM*>(targetObject->m_pASM) : nullptr;
            // The opponent answers only if it has a soldier machine of its own and its melee
            // target is this very unit. A siege engine, or a soldier fighting someone else, does
            // not.
            const bool answers = other && targetUnit && targetUnit->GetUnitData() &&
                                 targetUnit->GetUnitData()->GetMeleeTarget() == unit;
            if (!answers)
            {
                m_iMeleeRole = ROLE_ATTACKING;
                slot = kSlotUnanswered;
            }
            else
            {
                // A unit with a container link attacks at every exchange. Otherwise a running duel
                // swaps the role, a new one takes the opposite of the opponent's role, and if
                // neither has a role a draw of 0 or 1 decides. If the opponent is already
                // attacking, this soldier begins by defending and attacks at the next exchange.
                if (unit->m_pContainerLink)
                    m_iMeleeRole = ROLE_ATTACKING;
                else if (m_pPreviousTarget && m_iMeleeRole != ROLE_NONE)
                    m_iMeleeRole = m_iMeleeRole == ROLE_ATTACKING ? ROLE_DEFENDING : ROLE_ATTACKING;
                else if (other->m_iMeleeRole != ROLE_NONE)
                    m_iMeleeRole = other->m_iMeleeRole == ROLE_ATTACKING ? ROLE_DEFENDING : ROLE_ATTACKING;
                else
                    m_iMeleeRole = ClientRandomInt(1) ? ROLE_ATTACKING : ROLE_DEFENDING;
                const bool targetMounted = IsMounted(target);
                if (m_iMeleeRole == ROLE_ATTACKING)
                {
                    sound.PlayObjectSound("Footman_Armored_Attack_Medium", m_pOwner, false, 10);
                    slot = PickAttackSlot(set, mounted, targetMounted);
                }
                else
                    slot = PickDefenceSlot(set, mounted, targetMounted);
            }
            // Counted from this update, not from the moment the exchange was due: due at 10.00 but
            // handled at 10.03, the next comes at 11.23. In between slot stays -1 and the blow
            // plays out.
            m_fNextExchange = time + kExchangeSeconds;
        }
    }
    else
    {
        // 7. Movement: idle, walk, run, gallop.
        if (!moving)
            slot = InRange(c, kIdle) ? -1 : PickIdleSlot();
        else if (!data->IsRunning())
            slot = c != kSlotWalk ? kSlotWalk : -1;
        else if (!mounted)
            slot = c != kSlotRun ? kSlotRun : -1;
        else if (c == kSlotReady)
            slot = HasFinished(control) ? kSlotSetDown : -1;
        else if (c != kSlotSetDown)
            slot = kSlotReady;
        // Walking, running or idling puts an arrow in hand away; one in
        // flight flies on to its target.
        if ((slot == kSlotWalk || slot == kSlotRun || InRange(slot, kIdle)) && !IsArrowInFlight(*graphic))
            m_bProjectileActive = 0;
    }

    // 8. What was set down sinks once the company moves on.
    if (!carry && m_bSetDown && graphic->m_pPoleItem)
    {
        cModelInstance* pole = graphic->m_pPoleItem;
        // After ten updates the depth is about -1.0 and the item disappears. The small margin in
        // the test lets the tenth step count even if adding up 0.1 ends slightly above -1.
        m_fSinkDepth -= kSinkStep;
        pole->SetPosition(pole->m_Position[0], pole->m_Position[1], pole->m_Position[2] - kSinkStep);
        if (m_fSinkDepth <= kSunkDepth + 1e-4f)
            m_bSetDown = 0;
        else
            m_bCarriedShown = 1;
    }

    // 9. The signals the leader's voice answers.
    const bool newTarget = !m_pPreviousTarget && target;
    bool routed = false, rallied = false, underAttack = false;
    if (company)
    {
        // The remembered flags turn lasting states into single signals: a company that routs for
        // many updates reports it on the first one only.
        const bool routing = IsRoutingState(company->GetState());
        routed = routing && !m_bRoutedSeen;
        rallied = !routing && m_bRoutedSeen;
        m_bRoutedSeen = routing ? 1 : 0;
        underAttack = company->m_bUnderAttack && !m_bUnderAttackSeen;
        m_bUnderAttackSeen = company->m_bUnderAttack ? 1 : 0;
    }
    // Must come after the melee branch and newTarget, which both need the target of the previous
    // update.
    m_pPreviousTarget = target;

    // 10. The chosen animation (idles always from set 1).
    PlaySlot(InRange(slot, kIdle) ? 1 : set, slot);

    // 11. The projectile in flight: along the line to the target, 10 high at
    // the middle.
    cModelInstance* projectile = graphic->m_pCurrentProjectile;
    if (IsArrowInFlight(*graphic))
    {
        // The target point is read again on each update, so the line follows it if it shifts
        // during the flight.
        GetShotTargetPoint(*data, m_TargetPoint);
        m_fTargetHeight = GetGroundElevation(unit, m_TargetPoint[0], m_TargetPoint[1]) + kTargetHeight;
        // With a flight length of 20 and 5 left, s is 0.75; the arc then adds 10 x sin(0.75 pi),
        // about 7.1, to the straight line. A length of zero puts the arrow at the target at once.
        const float s = m_iFlightLength > 0 ? float(m_iFlightLength - f) / float(m_iFlightLength) : 1.0f;
        projectile->SetPosition(m_LaunchPoint[0] + s * (m_TargetPoint[0] - m_LaunchPoint[0]),
                                m_LaunchPoint[1] + s * (m_TargetPoint[1] - m_LaunchPoint[1]),
                                m_LaunchPoint[2] + s * (m_fTargetHeight - m_LaunchPoint[2]) +
                                    kArcHeight * std::sin(s * std::numbers::pi_v<float>));
        if (data->m_iFlameValue > 0)
            m_bProjectileBurning = 1;
        // The arrow let go in this update starts its flight; an earlier one
        // ends when the countdown runs out or a new launch replaced it.
        if (f == 0 || (f > f0 && f0 != 0 && !launchedNow))
        {
            // Besides a countdown at zero this covers a new launch that a branch such as climbing
            // kept from being shown: f jumps up, say from 1 to 20, and the old arrow must not fly
            // on with the new countdown.
            m_bProjectileActive = 0;
            StopFireEmitter();
        }
    }

    // 12. The leader's footsteps and voice.
    if (company && company->GetLeader() == unit)
    {
        // A reference to the owner's sound handle, so the second test below sees a handle stored
        // there when the sound starts. Volume and pan are then renewed on each update of the walk.
        int32_t& walking = m_pOwner->m_iSoundInstance;
        if (moving)
        {
            if (walking == -1)
                sound.PlayObjectSound("LightFootman_Movement_Walk", m_pOwner, true, 0);
            if (walking != -1)
                sound.SetSoundVolumePan(walking, sound.EventVolumeAtDistance(unit->m_Position),
                                        sound.EventPanAtPosition(unit->m_Position));
        }
        else if (walking != -1)
        {
            sound.StopSound(walking);
            walking = -1;
        }
        const int32_t voiceTable = unit->m_iUnitClass, id = unit->m_iObjectID;
        // One voice at most per update, with rout before rally, new target and attack.
        if (routed)
            PlayUnitVoice(voiceTable, id, kVoiceRouted, 2);
        else if (rallied)
            PlayUnitVoice(voiceTable, id, kVoiceRallied, 1);
        else if (newTarget)
        {
            // Only new targets lower this countdown, so it counts signals and not time.
            if (--m_iTargetVoiceCountdown <= 0)
            {
                PlayUnitVoice(voiceTable, id, kVoiceNewTarget, 1);
                m_iTargetVoiceCountdown = kVoiceRepeat;
            }
        }
        else if (underAttack && --m_iAttackVoiceCountdown <= 0)
        {
            PlayUnitVoice(voiceTable, id, kVoiceUnderAttack, 1);
            m_iAttackVoiceCountdown = kVoiceRepeat;
        }
    }

    // 13.
    UpdateFire();
    // Without a target the set of the last fight is kept.
    if (targetData)
        m_iCombatSet = set;
}

void cClientSoldierASM::Render()
{
    const cServerBattleUnit* unit = GetUnit();
    cClientAnimatedModel* graphic = GetSoldierGraphic();
    if (!unit || !graphic)
        return;
    cModelInstance* projectile = graphic->m_pCurrentProjectile;
    const bool inFlight = m_bProjectileActive && projectile && !projectile->IsAttached();
    // A soldier in a keep shows neither the arrow in hand nor a carried item, but an arrow already
    // shot from there is still drawn.
    if (GetContainerOwnerKind(*unit) == cServerBattleCastleComponent::kKeep && !inFlight)
        return;
    if (m_bProjectileActive && projectile)
    {
        cClientModel::QueueInstance(projectile, cClientGraphic::GROUP_ITEMS);
        if (m_bProjectileBurning && m_pFireEmitter)
        {
            // The flame is moved to the projectile's present position right before it is
            // submitted, so it does not trail behind.
            PlaceFlame(*projectile);
            g_ParticleEmitterList.SubmitEmitter(m_pFireEmitter.get());
        }
    }
    // The first flag covers an item in the hand or sinking, the second one standing on the ground.
    if ((m_bCarriedShown || m_bSetDown) && graphic->m_pPoleItem)
        cClientModel::QueueInstance(graphic->m_pPoleItem, cClientGraphic::GROUP_ITEMS);
}
