// The per-tick systems of the resource level that the resource-level update
// runs after the armies: the ship list, the ransom negotiations, the
// cultivation of parcel land and the mercenaries. Each is reached through one
// process-wide pointer, null until its subsystem creates it; only the tick of
// each is here so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resource/cServerShipList.h"

class cServerResourceRansomSystem
{
public:
    virtual ~cServerResourceRansomSystem() = default;
    virtual void Tick() {}
    // The vassal's knight leaves every ransom negotiation (a region's vassal
    // changing house).
    virtual void RemoveKnightVassal(class cVassal* /*vassal*/) {}
};

// A parcel's cultivation record. Only what the armies ask of it is here so far,
// with the least answers: the land usage of the kind it keeps, no cultivated
// tile found and none taken. The cultivation's own issue fills them in.
class cParcelCultivation
{
public:
    // Land usage of a parcel kind.
    enum : int32_t
    {
        CATEGORY_MILITARY = 0,
        CATEGORY_ECONOMIC = 1,
        CATEGORY_SOCIAL = 2,
        CATEGORY_FARM = 3,
        CATEGORY_NO_VASSAL = 4,
    };
    virtual ~cParcelCultivation() = default;
    int32_t GetCultivatedTileCount() const { return m_iCultivatedTiles; }
    // Fief and castle military, manor house and town economic, church and
    // cathedral social, farm and city farm land; any other kind none.
    virtual int32_t GetKindCategory() const { return KindCategory(m_iKind); }
    static int32_t KindCategory(int32_t kind)
    {
        switch (kind)
        {
        case 2: case 3: return CATEGORY_MILITARY;
        case 5: case 6: return CATEGORY_ECONOMIC;
        case 8: case 9: return CATEGORY_SOCIAL;
        case 4: case 7: return CATEGORY_FARM;
        default: return CATEGORY_NO_VASSAL;
        }
    }
    // The nearest cultivated tile of the parcel to (x, y) within rings - 1
    // tiles (at least 1), written back; false when there is none.
    virtual bool FindNearestCultivatedTile(int32_t& /*x*/, int32_t& /*y*/, int32_t /*rings*/) const { return false; }
    // Up to amount cultivated tiles around (x, y) within the radius turned to
    // rubble; the tiles taken.
    virtual int32_t Pillage(int32_t /*x*/, int32_t /*y*/, int32_t /*amount*/, int32_t /*radius*/) { return 0; }

    int32_t m_iCultivatedTiles = 0;
    int32_t m_iKind = -1;
};

// A parcel's kind change waiting to be applied to its cultivation; a razed
// parcel's entry has its razed flag set.
struct cParcelKindEntry
{
    int32_t m_iParcelID = -1;
    int32_t m_iPreviousKind = -1;
    int32_t m_iKind = -1;
    int32_t m_iValue = 0;
    uint8_t m_uRazed = 0;
};

class cCultivationSystem
{
public:
    virtual ~cCultivationSystem() = default;
    // With iGrowth 0 (a client) the land does not grow.
    virtual void Tick(int32_t /*iGrowth*/) {}
    // A parcel changed kind (old kind -1 at game start) with its development value.
    virtual void SetParcelKind(int32_t /*parcel*/, int32_t /*oldKind*/, int32_t /*newKind*/, int32_t /*development*/) {}
    // Game start, after the vassals are placed.
    virtual void InitParcels() {}
    // The parcel's cultivation record, null when none.
    virtual cParcelCultivation* GetParcelCultivation(int32_t /*parcel*/) const { return nullptr; }
    // The queued kind change of the parcel, null when none (none is queued so far).
    virtual cParcelKindEntry* FindParcelEntry(int32_t /*parcel*/) { return nullptr; }
    // A foraging army takes up to amount cultivated tiles of the parcel around
    // (x, y); the tiles taken (none so far).
    virtual int32_t Forage(int32_t /*parcel*/, int32_t /*x*/, int32_t /*y*/, int32_t /*amount*/) { return 0; }
};

class cMercenary;

class cMercenarySystem
{
public:
    virtual ~cMercenarySystem() = default;
    virtual void Tick() {}
    // The mercenary of that ID, null when none.
    virtual cMercenary* FindMercenaryByID(int32_t /*id*/) const { return nullptr; }
    // The mercenary's ID, -1 for null.
    static int32_t GetMercenaryID(const cMercenary* m);

    // The scenario's mercenary settings, one set per process: the weights by
    // which a new agent's (10) or retainer's (7) sub-type is drawn, with their
    // defaults, and the flag that keeps mercenaries out during play.
    static constexpr int32_t kAgentValues = 10;
    static constexpr int32_t kRetainerValues = 7;
    static inline int32_t s_AgentValues[kAgentValues] = {};
    static inline int32_t s_RetainerValues[kRetainerValues] = {};
    static inline int32_t s_DefaultAgentValues[kAgentValues] = {};
    static inline int32_t s_DefaultRetainerValues[kRetainerValues] = {};
    static inline bool s_bDisabledInGame = false;
    // The current values from the defaults, the disabled flag cleared.
    static void Reset();
    // "DISABLE_IN_GAME_MERCENARIES" when disabled, then MERC_RETAINER_VALUES
    // and MERC_AGENT_VALUES, each with its values.
    static void WriteScenarioRecords(std::u16string& out);
};

// Index 0..9 (agents) or 0..6 (retainers); other indexes change nothing and read as 0.
void SetMercenaryAgentValue(int32_t index, int32_t value);
void SetMercenaryRetainerValue(int32_t index, int32_t value);
int32_t GetMercenaryAgentValue(int32_t index);
int32_t GetMercenaryRetainerValue(int32_t index);
// The text key of an agent's (vassal type 6, sub-types 0..9) or a retainer's
// (type 7, 0..6) sub-type, shown as its text; null for anything else.
const char16_t* GetMercenarySubtypeName(int32_t vassalType, int32_t subType);
// Whether the house has anything to apply the hired agent or retainer to:
// never once the game is decided or the house is out of it; a Fair Maiden
// needs another house's army outside buildings and off ships; a retainer needs
// an owned parcel of its kinds in a region whose estate parcel has no retainer
// (for the first four sub-types a castle, city or cathedral estate parcel).
bool MercenaryHasTarget(int32_t player, const cMercenary* pMercenary);

extern cServerShipList* g_pServerShipList;
extern cServerResourceRansomSystem* g_pServerResourceRansomSystem;
extern cCultivationSystem* g_pCultivationSystem;
extern cMercenarySystem* g_pMercenarySystem;
