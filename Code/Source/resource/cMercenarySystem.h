// The mercenary system: every few seconds of game time each house's towns and
// cities are topped up with mercenaries for hire (captains with a troop
// company, siege engineers with engines, agents and retainers). A mercenary
// waits at his parcel and leaves when nobody hires him; a hired one serves
// until his vassal dies, his agent's work is done, or (a captain or engineer)
// he has neither a house nor an army.
//
// The tables of troops and siege engines by grade, the hire costs and the
// placement tuning are set by the start-up scripts (g_MercenaryFunctions).
//
// Chunk "GameMercenarySystem" (version 2): version, next mercenary ID, the
// mercenary records in table order, the hired and the unhired IDs, the
// retainer (7) and agent (10) values, the disabled byte. A record is its ID,
// parcel ID, time left, hire cost (from version 2), vassal ID and a has-agent
// byte followed, when set, by the agent type byte and the agent record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cByteReader;
class cByteWriter;
class cMercenary;
class cVassal;

// One row of a grade's troop table: the cumulative percentage up to and
// including it, the captain's unit type (empty: his house's national troop),
// his companies in all and the men of each.
struct cMercTroopEntry
{
    int32_t m_iPercentage = 0;
    std::string m_UnitType;
    int32_t m_iCompanies = 0;
    int32_t m_iMenPerCompany = 0;
};

// One row of a grade's siege table: the engineer's own engines and up to two
// further siege companies (an empty name for none).
struct cMercSiegeEntry
{
    int32_t m_iPercentage = 0;
    std::string m_UnitType[3];
    int32_t m_iCount[3] = {};
};

// The tuning values of the mercenaries (process-wide; the scripts set them).
struct cMercenaryTuning
{
    static constexpr int32_t kGrades = 4;
    int32_t m_AgentHireCost[10] = {400, 800, 4000, 1000, 1000, 1000, 1000, 500, 3000, 800};
    int32_t m_RetainerHireCost[7] = {1000, 500, 2000, 500, 3000, 1000, 500};
    // brigand, scout, battlefield friar, militia band: stored, never read
    int32_t m_OtherHireCost[4] = {1000, 500, 1000, 1000};
    float m_fTimeToCreateNewMercenary = 30.0f;
    int32_t m_iDefaultNumToPlace = 1;
    // level 1..3: at most this percentage filled, place this many
    int32_t m_LevelPercentage[3] = {};
    int32_t m_LevelCount[3] = {};
    // troop, siege, agent, retainer
    float m_TypeWeights[4] = {0.45f, 0.45f, 0.05f, 0.05f};
    // Common, Regular, Veteran, Elite
    float m_GradeWeights[4] = {0.2f, 0.5f, 0.25f, 0.05f};
    float m_fCaptainCostMultiplier = 1.25f;
    float m_fCaptainCost = 100.0f;
    float m_fSiegeWeaponCostMultiplier = 100.0f;
    float m_fSiegeWeaponLevelModifier = 100.0f;
    int32_t m_iThievesBaseAmount = 1000;
    int32_t m_iThievesMaxAmount = 5000;
    int32_t m_iThievesAmountModifier = 1000;
    int32_t m_iThievesAmountDivider = 500;
    std::vector<std::unique_ptr<cMercTroopEntry>> m_Troops[kGrades];
    std::vector<std::unique_ptr<cMercSiegeEntry>> m_Siege[kGrades];
};
extern cMercenaryTuning g_MercenaryTuning;

// A line of "Merc_debug.txt" (debug flag 0x200000), printf-style.
void MercLog(const char* format, ...);

class cMercenarySystem
{
public:
    static constexpr const char* kChunkName = "GameMercenarySystem";
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kBuckets = 1024;
    // A count read from a file above this is refused.
    static constexpr int32_t kMaxLoadedCount = 1 << 16;

    cMercenarySystem();
    virtual ~cMercenarySystem();
    cMercenarySystem(const cMercenarySystem&) = delete;
    cMercenarySystem& operator=(const cMercenarySystem&) = delete;

    virtual void Tick();
    // The mercenary of that ID, null when none.
    virtual cMercenary* FindMercenaryByID(int32_t id) const;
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
    // Counts every new server-side mercenary; kept across resets, saved.
    static inline int32_t s_iNextMercenaryID = 0;
    // The current values from the defaults, the disabled flag cleared, and
    // every mercenary of the game's system deleted (vassals and knights stay).
    static void Reset();
    // The current values from the defaults and the disabled flag cleared.
    static void ResetValues();
    // "DISABLE_IN_GAME_MERCENARIES" when disabled, then MERC_RETAINER_VALUES
    // and MERC_AGENT_VALUES, each with its values.
    static void WriteScenarioRecords(std::u16string& out);

    // ---- the mercenaries
    // A new mercenary of kind 4..7 and grade 0..3 for the house, with his
    // vassal (and knight): listed for hire, not yet at a parcel. Null when the
    // vassal system is missing or refuses the vassal.
    cMercenary* CreateMercenary(int32_t kind, int32_t grade, int32_t player);
    void AddMercenary2HiredList(cMercenary* m);
    // From the hired list to the end of the unhired list.
    void ReturnToUnhired(cMercenary* m);
    // Unlinks him from the hired list (and, with destroy, deletes him);
    // whether he was listed.
    bool RemoveMercenaryFromHiredList(cMercenary* m, bool destroy);
    // Knight, vassal, his parcel's hired list, the table: gone. The caller
    // has unlinked him from the hired list.
    void DestroyHiredMercenaryAndVassalAndKnight(cMercenary* m);
    void DestroyUnhiredMercenaryAndVassalAndKnight(cMercenary* m);
    // An agent that acts by being hired alone (sub-types 4..6) goes at once.
    void ConsumeInstantAgent(cVassal* vassal);
    int32_t CountTroopMercenariesFor(int32_t player) const;
    void PlaceNewMercenaries();
    // A roll 0..100 of the game's generator: the first entry whose percentage
    // reaches it; null (with a log line) for an empty table or one that does
    // not reach the roll.
    template <class Entry> static const Entry* PickTableEntry(const std::vector<std::unique_ptr<Entry>>& table);
    // The house applies its hired agent or retainer (cAgentInfo.cpp).
    bool SetMercenaryTarget(int32_t player, int32_t vassalType, int32_t subType, int32_t vassalID, int32_t target,
                            int32_t& presentRetainer, bool replace);

    // ---- network client mirrors (an unknown mercenary ID does nothing)
    void ClientProcessCreateMercenaryVassal(int32_t mercID, int32_t vassalID, int32_t type, int32_t subType,
                                            int32_t grade, int32_t unitTypeID, int32_t fullMen, int32_t baseMen);
    void ClientProcessMercenaryMovedToParcel(int32_t mercID, int32_t parcelID, int32_t hireCost);
    void ClientProcessMercenaryHiredByPlayer(int32_t mercID, int32_t player);
    void ClientProcessMercenaryHiredDestroyed(int32_t mercID);
    void ClientProcessMercenaryUnhiredDestroyed(int32_t mercID);
    void ClientCreateSpyInfo(int32_t vassalID, int32_t player, int32_t region);
    // The host's choice of target for the house's hired agent: one whose work
    // lasts (a spy, a fair maiden, disillusioned peasantry) gets the agent
    // record the host made for him at that target; the others are used up on
    // the host at once and their end comes as its own message. Nothing for a
    // mercenary the client does not know or one that is no agent.
    void ClientProcessSelectMercenaryTarget(int32_t mercID, int32_t player, int32_t target);

    // ---- saving
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    void RelinkAfterLoad();

    const std::vector<cMercenary*>& GetHiredList() const { return m_Hired; }
    const std::vector<cMercenary*>& GetUnhiredList() const { return m_Unhired; }
    int32_t GetMercenaryCount() const;

private:
    void mCheckForDepartedHiredMercenaries();
    // Every record in table order: bucket by bucket, newest first.
    template <class F> void ForEachInTable(F f) const;
    void Enter(std::unique_ptr<cMercenary> m);
    std::unique_ptr<cMercenary> TakeFromTable(const cMercenary* m);
    void Clear();
    // Unlinks, destroys as hired and announces; the log names the caller.
    void HiredGoes(cMercenary* m, const char* log);
    void ClientDestroyHiredMercenaryAndVassalAndKnight(cMercenary* m);
    void ClientDestroyUnhiredMercenaryAndVassalAndKnight(cMercenary* m);

    std::vector<cMercenary*> m_Hired;
    std::vector<cMercenary*> m_Unhired;
    std::array<std::vector<std::unique_ptr<cMercenary>>, kBuckets> m_Table;
    // The IDs read by Load until RelinkAfterLoad.
    std::vector<int32_t> m_LoadedHired, m_LoadedUnhired;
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
// A house that has hired an agent or a retainer is asked for his target:
// the local house's user then picks it on the kingdom map (the server's
// retainer offer with no retainer present). Other vassal types ask nothing.
void AskForMercenaryTarget(int32_t player, const cMercenary& mercenary);

struct GSOperatorEntry;
// The mercenary tables and tuning commands (AddTroopTableEntry and the rest).
extern const GSOperatorEntry g_MercenaryFunctions[];
