// The soldier machines: cClientSoldierASM animates every soldier and knight
// of a battle from its server unit; cClientInterfaceSoldierASM is the figure
// of a local company's soldier that the battle interface shows (it starts
// idling at once and otherwise behaves as a soldier).
//
// A soldier plays the animations of the choreography its unit type's weapon
// mesh names, always by slot, from one of the choreography's three combat
// sets (set 0 against a much weaker target, set 2 against a much stronger
// one, set 1 otherwise). Slots of a set:
//    0-4  attack on foot (also the archer's shot)
//    5-7  attack on foot against a mounted target
//    8-9  mounted attack against a target on foot
//  10-11  mounted attack against a mounted target
//     14  attack a target that does not fight back
//  20-24  defend on foot
//  25-27  mounted defence against a target on foot
//  28-29  defend on foot against a mounted target
//  30-31  mounted defence against a mounted target
//  34-38  death
//  39-41  idle (always from set 1)
//     42  walk
//     43  run on foot
//     48  ready a projectile (archers); start of the gallop (cavalry)
//     49  set down a mantlet or stake; gallop (cavalry)
//     54  climb a ladder
// A slot without an animation is never played: the machine keeps its slot.
//
// Beside the animation the machine keeps the arrow (readied in the right
// hand, launched from its "Attach_Fire_Here" bone, flying in an arc 10 high
// to the shot target, with the flame of a fire arrow; a shot the server lets
// go while none is readied, as when the next goes in the tick the last one
// lands, leaves the hand all the same), the mantlet or stake a
// soldier sets down (and lets sink once the company moves on), the untinted
// texture of a surrendered company, the melee exchange with its partner every
// 1.2 s, and the sounds and voices of the company's leader.
#pragma once

#include <cstdint>

#include "client/cClientASM.h"
#include "core/cFixed.h"

class cAnimation;
class cChoreography;
class cClientAnimatedModel;
class cServerBattleGameObject;
class cServerBattleUnit;
class cServerBattleUnitData;
class cUnitType;

class cClientSoldierASM : public cClientASM
{
public:
    static constexpr int32_t kSlots = 55;  // slots 0 to 54
    static constexpr int32_t kSets = 3;
    static constexpr float kExchangeSeconds = 1.2f;
    static constexpr float kArcHeight = 10.0f;
    static constexpr int32_t kVoiceRepeat = 100;

    // Slot ranges (first, last) of the roles.
    struct sSlotRange
    {
        int32_t first, last;
    };
    static constexpr sSlotRange kDeath{34, 38};
    static constexpr sSlotRange kIdle{39, 41};
    static constexpr int32_t kSlotUnanswered = 14;
    static constexpr int32_t kSlotWalk = 42;
    static constexpr int32_t kSlotRun = 43;
    static constexpr int32_t kSlotReady = 48;
    static constexpr int32_t kSlotSetDown = 49;
    static constexpr int32_t kSlotClimb = 54;

    // Melee roles.
    enum : int32_t
    {
        ROLE_NONE = -1,
        ROLE_DEFENDING = 0,
        ROLE_ATTACKING = 1,
    };

    explicit cClientSoldierASM(cClientGameObject* pOwner);
    ~cClientSoldierASM() override;

    // Looks up the choreography of the type's weapon mesh (a mesh naming
    // none takes the table's first, with a log line), resets the machine and
    // adds every animation of the choreography to the model instance as an
    // inactive control.
    virtual void Init(const cUnitType* pType);
    void Update(float time) override;
    void Render() override;

    // The animation of a slot of a set, null for a missing set, a slot out of
    // range or an empty slot.
    cAnimation* GetSlotAnimation(int32_t set, int32_t slot) const;
    // A random slot of the range that holds an animation in the set, each
    // equally likely; -1 when none does.
    int32_t PickSlot(int32_t set, sSlotRange range) const;
    // The pickers of the roles.
    int32_t PickDeathSlot(int32_t set) const { return PickSlot(set, kDeath); }
    int32_t PickAttackSlot(int32_t set, bool ownMounted, bool targetMounted) const;
    int32_t PickDefenceSlot(int32_t set, bool ownMounted, bool targetMounted) const;
    int32_t PickIdleSlot() const { return PickSlot(1, kIdle); }
    // The combat set for the attack against the defense: 0 at a ratio of 2 or
    // more (or a defense of 0 or less), 2 at 0.5 or less, else 1.
    static int32_t ChooseCombatSet(cFixed attack, cFixed defense);
    // Whether a slot loops (14, 39-43, 54, and 49 for a mounted unit).
    static bool IsLoopingSlot(int32_t slot, bool mounted);

    // The server unit, its graphic; null when the owner shows none.
    cServerBattleUnit* GetUnit() const;
    cClientAnimatedModel* GetSoldierGraphic() const;
    // Starts the slot's animation (once or looping, at a random speed from
    // 0.95 to 1.049) when it differs from the current one and the set holds
    // it; otherwise nothing changes.
    void PlaySlot(int32_t set, int32_t slot);

    float m_LaunchPoint[3] = {0, 0, 0};
    int32_t m_iFlightLength = 0;
    int32_t m_iLastFlightCountdown = 0;
    int32_t m_iLastReloadCountdown = 0;
    float m_fLaunchTime = 0.0f;
    float m_TargetPoint[2] = {0, 0};
    float m_fTargetHeight = 0.0f;
    int32_t m_iCombatSet = -1;
    cChoreography* m_pChoreography = nullptr;
    int32_t m_iCurrentSlot = -1;
    int32_t m_iCurrentSet = 1;  // the set the current slot was started from
    cServerBattleGameObject* m_pPreviousTarget = nullptr;
    float m_fNextExchange = 0.0f;
    int32_t m_iMeleeRole = ROLE_NONE;
    int32_t m_iTargetVoiceCountdown = 1;
    int32_t m_iAttackVoiceCountdown = 1;
    uint8_t m_bRoutedSeen = 0;
    uint8_t m_bUnderAttackSeen = 0;
    uint8_t m_bSetDown = 0;
    uint8_t m_bCarriedShown = 0;
    // The current animation's clock at the previous update (the set-down's
    // detach event is seen when the clock passes it).
    float m_fLastSlotClock = 0.0f;

    // How far the set-down item has sunk since the company moved on.
    float m_fSinkDepth = 0.0f;

protected:
    // The choreography lookup and the resets both initialisations share.
    void Reset(const cUnitType* pType);
    // The control of the current slot's animation on the instance, or null.
    cControl* GetCurrentControl() const;
    // The projectile in hand, at the right hand.
    void ReadyProjectile(cClientAnimatedModel& graphic);
    // Whether the projectile is let go and on its way (active, not in hand).
    bool IsArrowInFlight(const cClientAnimatedModel& graphic) const;
    // The arrow leaves from its "Attach_Fire_Here" bone towards the shot
    // target (taken in hand first when none is readied).
    void Launch(cClientAnimatedModel& graphic, const cServerBattleUnitData& data, float time);
    // The flame of a fire arrow at its "Attach_Fire_Here" bone (made when
    // missing); nothing without the bone.
    void PlaceFlame(cModelInstance& projectile);
};

class cClientInterfaceSoldierASM : public cClientSoldierASM
{
public:
    using cClientSoldierASM::cClientSoldierASM;
    // The lookup and resets of a soldier, then the first idle animation of
    // set 1 loops as the active control.
    void Init(const cUnitType* pType) override;
};
