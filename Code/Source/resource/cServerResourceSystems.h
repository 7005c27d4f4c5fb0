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

#include "resource/cCultivationSystem.h"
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
    // The hired mercenaries of every house in list order (the house walks of
    // its knights read them).
    virtual size_t GetHiredCount() const { return 0; }
    virtual cMercenary* GetHired(size_t /*i*/) const { return nullptr; }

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
extern cMercenarySystem* g_pMercenarySystem;
