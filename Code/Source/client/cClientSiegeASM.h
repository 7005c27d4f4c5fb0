// The animation state machines of a battle's siege engines and their crews.
//
// cClientSiegeASM drives the engine model (catapult, mangonel, trebuchet,
// ballista, tower, ram, boiling-oil cauldron): every shot goes load (48) ->
// fire (0) -> stand (39), the projectile sits at the engine's bone
// "projectile" from the end of loading (a ballista: from the attach event of
// its load) to the detach event of firing and then flies to the shot's target
// point in an arc, landing with dust and shrapnel when the server's flight
// countdown ends. Below a quarter of its hit points the engine shows its
// heavily damaged model, destroyed its rubble; the stages never go back.
//
// cClientSiegeEngineerASM drives one crew figure standing at a node of the
// engine (crew index n = node letter A..F): it mirrors the engine, loading
// with slot 15 + n, firing with slot n, pushing (5) while the engine moves,
// alert (20) while the engine is attacked and standing (39-41) otherwise. The
// cauldron's crew pours the oil (0) when the engine's oil timer turns negative.
//
// Both machines take their animations from set 0 of their choreography; a
// slot plays once unless it is listed as looping, at a speed of 0.95 +
// (random 0..99) x 0.001 from the client's own generator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/cClientASM.h"
// The inline emitter operations of the base need the whole emitter type.
#include "render/cParticleEmitter.h"
#include "core/cFixed.h"

class cAnimation;
class cChoreography;
class cClientSiegeWeaponGraphic;
class cServerBattleGameObject;
class cServerBattleUnit;
class cServerBattleUnitData;
class cUnitType;

class cClientSiegeASM : public cClientASM
{
public:
    // Engine slots of set 0.
    enum : int32_t
    {
        SLOT_FIRE = 0,
        SLOT_STAND = 39,  // 39..41 count as standing
        SLOT_STAND_LAST = 41,
        SLOT_MOVE = 42,
        SLOT_DESTROYED = 47,
        SLOT_LOAD = 48,
    };
    // Slots every machine warms up: 0..54 of each of the three sets.
    static constexpr int32_t kSlots = 55;
    // Height of the flight arc at its middle.
    static constexpr float kArcHeight = 30.0f;
    static constexpr float kBallistaArcHeight = 15.0f;

    explicit cClientSiegeASM(cClientGameObject* pOwner);
    ~cClientSiegeASM() override;

    // Once, when the engine's graphic is built: the choreography named by
    // the file-name part of the weapon mesh, then every slot animation is
    // added to the engine's instances as an inactive control.
    void Init(const cUnitType* pUnitType);
    void Update(float time) override;
    void Render() override;

    // What the machine reads; each null when the owner shows no engine.
    cServerBattleUnit* GetUnit() const;
    cServerBattleUnitData* GetUnitData() const;
    const cUnitType* GetUnitType() const;
    cClientSiegeWeaponGraphic* GetSiegeGraphic() const;
    // The basic type of the engine's unit type (BASIC_NONE without one).
    int32_t GetEngineClass() const;
    bool IsDestroyed() const;
    bool IsMoving() const;
    int32_t GetCurrentSlot() const { return m_iCurrentSlot; }

    float m_LaunchPoint[3] = {0, 0, 0};
    int32_t m_iFlightLength = 0;
    int32_t m_iLastFlightCountdown = 0;
    // The first hit in flight at launch (null without one) and where the
    // projectile lands.
    cServerBattleGameObject* m_pShotTarget = nullptr;
    float m_TargetPoint[2] = {0, 0};
    float m_fTargetHeight = 0.0f;
    const cChoreography* m_pChoreography = nullptr;
    int32_t m_iCurrentSlot = -1;
    cServerBattleGameObject* m_pLastMeleeTarget = nullptr;
    uint32_t m_uInitWords[3] = {0, 0, 0};
    // The impact effects started (dust and shrapnel), kept until they end.
    std::vector<std::unique_ptr<cParticleEmitter>> m_Effects;
};

class cClientSiegeEngineerASM : public cClientASM
{
public:
    enum : int32_t
    {
        SLOT_FIRE = 0,   // + crew index
        SLOT_PUSH = 5,
        SLOT_LOAD = 15,  // + crew index
        SLOT_ALERT = 20,
        SLOT_DEATH = 34,  // 34..38
        SLOT_DEATH_LAST = 38,
        SLOT_STAND = 39,  // 39..41
        SLOT_STAND_LAST = 41,
        SLOT_CAULDRON_DEATH = 47,
    };
    static constexpr int32_t kMaxCrew = 6;
    static constexpr const char* kFallbackChoreography = "Engineer_Trebuchet";

    explicit cClientSiegeEngineerASM(cClientGameObject* pOwner);
    ~cClientSiegeEngineerASM() override;

    // Once, when the crew figure is made: the choreography "Engineer_<name>"
    // ("Engineer_Trebuchet" when the table has none), the crew index and
    // whether it is the cauldron's crew; every slot animation is added to
    // the figure's instance as an inactive control.
    void Init(int32_t crewIndex, const char* pEngineName);
    // The engine bone the figure stands at (a copy is kept).
    void SetNodeName(const char* pName);
    const char* GetNodeName() const { return m_NodeName.c_str(); }
    void SetSiegeASM(cClientSiegeASM* pSiegeASM) { m_pSiegeASM = pSiegeASM; }
    void Update(float time) override;
    void Render() override;

    int32_t GetCurrentSlot() const { return m_iCurrentSlot; }
    // Slots 5, 6, 20, 39-43 and 49 loop; all others play once.
    static bool IsLoopingSlot(int32_t slot);
    // A random slot of first..last that holds an animation in set 0, each
    // equally likely; -1 when none does.
    int32_t PickSlot(int32_t first, int32_t last) const;
    // The cauldron crew pours: "Oil" at the figure's bone "Oil_Node", turned
    // by the engine's rotation, with the splash and the scream.
    void PourOil(const cServerBattleUnitData& engineData);
    // The oil effect's InitialFacing (degrees) and SpawnDir for the
    // cauldron's rotation, rounded to the nearest quarter turn.
    static void OilDirection(cFixed rotation, float& initialFacing, float spawnDirection[3]);

    const cChoreography* m_pChoreography = nullptr;
    int32_t m_iCurrentSlot = -1;
    cClientSiegeASM* m_pSiegeASM = nullptr;  // the engine's machine; not owned
    int32_t m_iCrewIndex = 0;
    std::string m_NodeName;
    uint8_t m_bCauldron = 0;
    uint8_t m_bOilPoured = 0;
    // The crew figure holds its projectile (crew 0 while loading).
    uint8_t m_bCarrying = 0;
    int32_t m_iFlightCountdown = 0;
    // The oil effects poured, kept until they end.
    std::vector<std::unique_ptr<cParticleEmitter>> m_Effects;
};
