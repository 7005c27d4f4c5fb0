// cClientASM: the animation state machine of one client object. Once a frame
// Update (time in seconds) looks at the object's server state and chooses
// what the model instance of its graphic plays; Render queues what the
// machine itself shows. The base does neither.
//
// The machine keeps the time the object's death was first seen (0 while
// alive), a fire emitter it owns, the projectile flags and one word that the
// machines deriving from it use as they need.
//
// The timing helpers read the control of an animation on the graphic's
// instance through the Granny control clock: how long it has played, how long
// is left, whether it has finished.
#pragma once

#include <cstdint>
#include <memory>

class cAnimation;
class cClientGameObject;
class cClientGraphic;
class cControl;
class cModelInstance;
class cParticleEmitter;
class cServerBattleGameObject;
class cServerBattleUnit;
class cServerBattleUnitData;

class cClientASM
{
public:
    explicit cClientASM(cClientGameObject* pOwner);
    virtual ~cClientASM();
    cClientASM(const cClientASM&) = delete;
    cClientASM& operator=(const cClientASM&) = delete;

    virtual void Update(float /*time*/) {}
    virtual void Render() {}

    // Flames on a burning battle object, kept by its graphic: "SoldierFire"
    // on a soldier, "Fire" on anything else (spread over a castle
    // component's footprint), following the model, as high as the burn
    // level. Nothing below burn level 1 or for a kingdom-map object.
    void UpdateFire();

    // The graphic of the client object this machine drives, and its model
    // instance; either null.
    cClientGraphic* GetGraphic() const;
    cModelInstance* GetInstance() const;

    // Control clock of an animation playing on an instance: seconds since its
    // start, seconds left until it completes (0 for a control that is not
    // playing), and whether it has finished (complete, or stopped by its
    // instance). A null control has played 0, has 0 left and has finished.
    static float GetPlayedSeconds(const cControl* pControl);
    static float GetSecondsLeft(const cControl* pControl);
    static bool HasFinished(const cControl* pControl);
    // The control of the animation on the instance, null when it has none.
    static cControl* FindControl(const cModelInstance* pInstance, const cAnimation* pAnimation);

    // ---- battle machines
    // The server battle object the owner shows, null for kingdom-map objects.
    cServerBattleGameObject* GetServerBattleObject() const;
    // The ground height of the battle at a world point (0 without a grid).
    static float GetGroundElevation(const cServerBattleGameObject* pObject, float x, float y);
    // Where a shot lands: the position of the victim of the first hit in
    // flight, or the impact point when no hit is queued.
    static void GetShotTargetPoint(const cServerBattleUnitData& data, float out[2]);
    // The kind of the castle component whose container the unit stands in,
    // -1 outside every container or in one no component owns.
    static int32_t GetContainerOwnerKind(const cServerBattleUnit& unit);
    // The machine's fire emitter stops: its flames go out at once.
    void StopFireEmitter() { m_pFireEmitter.reset(); }

    cClientGameObject* m_pOwner;
    float m_fDeathTime = 0.0f;
    std::unique_ptr<cParticleEmitter> m_pFireEmitter;
    uint8_t m_bProjectileActive = 0;
    uint8_t m_bProjectileBurning = 0;
    uint32_t m_uWord = 0;
};
