// The animation state machines of the kingdom map's client objects:
// cClientModelASM (map models that may burn), cClientResourceBuildingASM (the
// ambient sound of parcel buildings), cClientShipASM (ships; it does nothing)
// and cClientArmyASM (the knight figure that stands for an army, with its
// pennant, sword and banner).
//
// The army figure's six animations come from the army animation table that
// the client game loads once (cArmyAnimationTable, slots 1 to 6):
//   index 0 pennant ready (loops), 1 pennant carried on the march (loops),
//   2 attack (loops), 3 banner planted (once), 4 banner taken up (once),
//   5 victory (once).
// Army figure: standing (0) or marching (1) -> in a combat it plants its
// banner (3; the pennant goes onto the pole node 0.8 s before the plant
// ends), draws its sword and attacks (2) -> when the combat is over, the side
// left standing plays its victory (5), then the banner is taken up (4; the
// pennant back in hand 0.8 s before the end) -> standing.
#pragma once

#include <cstdint>

#include "client/cClientASM.h"

class cAnimation;
class cClientResourceArmyGraphic;
class cGrannySystem;
class cServerResourceArmyData;

// The client game's army animation table: seven slots, slot 0 unused.
class cArmyAnimationTable
{
public:
    static constexpr int32_t kSlots = 7;
    static const char16_t* const kFiles[kSlots];  // slot 0 null

    // Loads slots 1 to 6 (a file that cannot be read leaves its slot null);
    // answers how many were loaded.
    int32_t Load(cGrannySystem& granny);
    cAnimation* Get(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_pSlots[slot] : nullptr; }

    cAnimation* m_pSlots[kSlots] = {};
};

class cClientModelASM : public cClientASM
{
public:
    using cClientASM::cClientASM;
    void Update(float time) override;
};

class cClientShipASM : public cClientASM
{
public:
    using cClientASM::cClientASM;
    void Update(float /*time*/) override {}
};

class cClientResourceBuildingASM : public cClientASM
{
public:
    enum : uint8_t
    {
        SOUND_CLASSIFIED = 0x01,
        SOUND_CHURCH = 0x02,
        SOUND_CATHEDRAL = 0x04,
        SOUND_TOWN_HALL = 0x08,
        SOUND_CITY_HALL = 0x10,
        SOUND_FARM = 0x20,
        SOUND_PORT = 0x40,
        SOUND_NONE = 0x80,
    };
    static constexpr float kSoundInterval = 30.0f;

    using cClientASM::cClientASM;
    // At most every 30 s: classifies the building by its model name on the
    // first use and remembers the time. (The sound itself stays silent.)
    void Update(float time) override;

    // The sound class of a model name (exact, case-sensitive), one of the
    // SOUND_ bits without SOUND_CLASSIFIED.
    static uint8_t ClassifyModelName(const char* pName);
    // The ambient sound file of a class; null for none.
    static const char16_t* GetAmbientSound(uint8_t soundClass);
    float GetLastSoundTime() const;

    uint8_t m_uFlags = 0;
};

class cClientArmyASM : public cClientASM
{
public:
    enum : uint32_t
    {
        STATE_PLANTED = 0x1,
        STATE_TAKEN_UP = 0x4,
        STATE_VICTORY = 0x8,
    };
    // The army's state word as the figure reads it.
    enum : uint32_t
    {
        ARMY_GARRISON = 0x1c,
        ARMY_MARCHING = 0x20,
        ARMY_SOUND_MOVING = 0x40,
        ARMY_ARRIVING = 0x80,
        ARMY_IN_COMBAT = 0x1000,
        ARMY_COMBAT_OVER = 0x2000,
        ARMY_ON_SHIP = 0x4000,
        ARMY_FORCED_MARCH = 0x40000,
        ARMY_IN_CASTLE = 0x80000,
        ARMY_LEFT_STANDING = 0x200000,
        ARMY_MARCH_SOUND_PENDING = 0x2000000,
    };
    static constexpr int32_t kAnimations = 6;
    // The pennant moves this long before the plant or take-up ends.
    static constexpr float kPennantLead = 0.8f;

    // The table is the client game's; null: the figure plays nothing.
    cClientArmyASM(cClientGameObject* pOwner, const cArmyAnimationTable* pTable);

    // Adds the six animations to the figure's instance as inactive controls
    // and starts animation [index].
    void Reset(int32_t index);
    // Starts animation [index] unless it is the current one; for 0 and 1 the
    // pennant goes back into the hand.
    void Play(int32_t index);
    void Update(float time) override;

    // The animation of an index (0..5), null without one.
    cAnimation* GetAnimation(int32_t index) const;
    cControl* GetControl(int32_t index) const;
    cClientResourceArmyGraphic* GetArmyGraphic() const;
    cServerResourceArmyData* GetArmyData() const;

    const cArmyAnimationTable* m_pTable;
    uint32_t m_uState = 0;
    int32_t m_iCurrent = -1;
};
