// The vassal system: every vassal of a game in the table of all vassals by
// ID, and the pools of the vassals that belong to no house (available,
// homeless, captured, dead); the vassal table and the name tables.
#pragma once

#include <array>
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/cNameCodeTable.h"
#include "core/cTabDelimitedFile.h"
#include "houses/cVassal.h"

class cByteReader;
class cByteWriter;

// A line of "vassals_debug.txt" (debug flag 0x80000), printf-style.
// Appends the formatted line to the file beside the program while the debug flag bit is set.
void AppendDebugLogV(uint32_t flag, const char16_t* pFile, const char* format, va_list args);
void VassalLog(const char* format, ...);
// "armies_debug.txt" under debug flag 0x400000.
void ArmiesDebugLog(const char* format, ...);
// The house holding a region (in its region list) or a kingdom; -1 none.
int32_t RegionOwner(int32_t region);
int32_t KingdomOwner(int32_t kingdom);

inline constexpr int32_t kNationalityCount = 8;
extern const char* const kNationalityNames[kNationalityCount];
extern const char16_t* const kNationalityKeys[kNationalityCount];
extern const char* const kVassalNameFiles[kNationalityCount];
// The order index of an order name (without case); -1 when unknown.
int32_t FindOrderIndex(const char* name);
// n in Roman numerals; empty below 1.
std::u16string ToRomanNumeral(int32_t n);

// One nationality's names, one per row (column 0).
class cVassalNameDB : public cTabDelimitedFile
{
public:
    ~cVassalNameDB() = default;
    // A name for a new vassal of the house (the naming rule).
    const char16_t* PickName(const cPlayer& house);
    int32_t GetCount() const { return int32_t(m_Names.size()); }
    const std::u16string& GetName(int32_t i) const { return m_Names[size_t(i)]; }
    void Clear() { m_Names.clear(); }

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    std::vector<std::u16string> m_Names;
    std::u16string m_Buffer;
};

// The data-table side of the vassal system: the table of all vassals, the
// vassal table reader, the name lookups and the eight name tables.
class cVassalDB : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\Vassals.txt";
    static constexpr int32_t kColumns = 28;

    cVassalDB();
    ~cVassalDB();

    // ---- table of all vassals (the table owns them)
    int32_t RegisterVassal(std::unique_ptr<cVassal> vassal, int32_t id);
    void AddVassal(std::unique_ptr<cVassal> vassal);
    std::unique_ptr<cVassal> RemoveVassal(cVassal* vassal);
    cVassal* Find(int32_t id) const;
    int32_t GetCount() const { return int32_t(m_Table.size()); }
    // Every vassal in table order: buckets 0..1023 (ID AND 1023), each in entry
    // order. Only the buckets that hold vassals are visited.
    template <typename F>
    void ForEachVassal(F f) const
    {
        for (size_t word = 0; word < m_Filled.size(); ++word)
            for (uint64_t bits = m_Filled[word]; bits != 0; bits &= bits - 1)
                for (cVassal* v : m_Buckets[word * 64 + size_t(std::countr_zero(bits))])
                    f(*v);
    }
    void DeleteInGameVassals();
    void ClearAllResolvedRequirements();
    void DeleteAll();

    // ---- lookups
    int32_t FindAbilityID(const char* name) const { return Code(m_Abilities, name); }
    int32_t FindRequirementKind(const char* name) const { return Code(m_Requirements, name); }
    int32_t FindOrderIndex(const char* name) const { return Code(m_Orders, name); }
    int32_t FindType(const char* name) const { return Code(m_Types, name); }
    int32_t FindNationality(const char* name) const { return Code(m_Nationalities, name); }

    // ---- names
    cVassalNameDB& GetNameTable(int32_t nationality) { return m_NameTables[nationality]; }
    // Reads the vassal table and the eight name tables (a missing file is an empty table).
    void LoadTables();
    const char16_t* GetNameForHouse(int32_t player);
    // The house exists and the name table of its nationality (cPlayer::GetNationality) has no name.
    bool HouseNameTableIsEmpty(int32_t player);

    int32_t m_iNextVassalID = 0;

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    static int32_t Code(const cNameCodeTable<int32_t>& table, const char* name)
    {
        const int32_t* v = table.Find(name);
        return v ? *v : -1;
    }
    void ReadAbilityCell(const char* cell);
    void ReadRequirementCell(const char* cell);
    void RefuseRow(const char* word);

    std::unordered_map<int32_t, std::unique_ptr<cVassal>> m_Table;
    static constexpr size_t kBuckets = 1024;
    std::vector<cVassal*>& BucketOf(int32_t id) { return m_Buckets[size_t(id) & (kBuckets - 1)]; }
    // Marks whether the bucket of id holds vassals.
    void NoteBucket(int32_t id);

    std::vector<std::vector<cVassal*>> m_Buckets;
    std::array<uint64_t, kBuckets / 64> m_Filled{};  // one bit per bucket that holds vassals
    cVassal* m_pRowVassal = nullptr;
    cNameCodeTable<int32_t> m_Abilities{kAbilityCount};
    cNameCodeTable<int32_t> m_Requirements{kRequirementKindCount};
    cNameCodeTable<int32_t> m_Types{kVassalTypeCount};
    cNameCodeTable<int32_t> m_Orders{kOrderCount};
    cNameCodeTable<int32_t> m_Nationalities{kNationalityCount};
    cVassalNameDB m_NameTables[kNationalityCount];
};

class cVassalSystem
{
public:
    static constexpr const char* kChunkName = "GameVassalSystem";

    cVassalSystem() = default;
    virtual ~cVassalSystem() = default;

    cVassalDB& GetDB() { return m_DB; }
    cVassal* FindVassal(int32_t id) const { return m_DB.Find(id); }

    // ---- available pool
    bool AddAvailableVassal(cVassal* vassal);
    cVassal* GetAvailableVassal(int32_t type, int32_t powerLevel, bool take);
    cVassal* GetPlayerNonSpecialVassal(int32_t player, int32_t powerLevel, bool take);
    cVassal* TakeAvailableVassalByID(int32_t id, bool take);
    void UncountAvailableVassal(const cVassal* vassal);
    void ClearAvailablePool();
    void ResetAvailablePool() { ClearAvailablePool(); }
    const std::vector<cVassal*>& GetAvailablePool() const { return m_Available; }
    // Scenario validation: every available Regional vassal must be a region vassal
    // with a home ID above 0, every Kingdom vassal a kingdom vassal with one. Each
    // one that is not adds its line to the report; false when any did.
    bool ValidateScenarioVassals(std::u16string& report) const;
    // The scenario file's vassal records: SCENARIO_VASSAL_POOL, one
    // REGION_VASSAL_LIST per defined region, the kingdom vassal records, one
    // HOUSE_VASSAL_LIST per house, then an empty line.
    void WriteScenarioRecords(std::u16string& out) const;
    int32_t GetAvailableWithRequirements() const { return m_iRequirementCount; }
    int32_t GetAvailableByLevel(int32_t level) const { return level >= 0 && level < 4 ? m_LevelCounts[level] : 0; }
    int32_t GetAvailableByType(int32_t type) const { return type >= 0 && type < 8 ? m_TypeCounts[type] : 0; }

    // ---- creation during play
    void AddInGameVassal(std::unique_ptr<cVassal> vassal, int32_t id);
    cVassal* InGameCreateVassal(int32_t type, int32_t powerLevel, const char* troopName, int32_t fullMen,
                                int32_t baseMen);
    cVassal* ClientInGameCreateVassal(int32_t id, int32_t type, int32_t powerLevel, int32_t troopType, int32_t fullMen,
                                      int32_t baseMen, int32_t namingHouse, int32_t nameIndex, int32_t ordinal,
                                      int32_t portrait);
    cVassal* InGameCreateMercenaryVassal(int32_t type, int32_t subType, int32_t powerLevel, const char* troopName,
                                         int32_t fullMen, int32_t baseMen);
    cVassal* ClientInGameCreateMercenaryVassal(int32_t id, int32_t type, int32_t subType, int32_t powerLevel,
                                               const char* troopName, int32_t fullMen, int32_t baseMen);
    void DestroyInGameVassal(cVassal* vassal);
    void ClearInGameList() { m_InGame.clear(); }
    const std::vector<cVassal*>& GetInGameList() const { return m_InGame; }

    // ---- homeless, captured, dead
    void AddHomelessVassal(cVassal* vassal);
    void ClientAddHomelessVassal(cVassal* vassal);
    cVassal* TakeHomelessVassalByID(int32_t id, bool take);
    bool IsHomeless(const cVassal* vassal) const;
    // The per-tick pass over the homeless vassals.
    virtual void DisbandedHomelessArmy();
    void AddCapturedKnightVassal(cVassal* vassal);
    void RemoveFromCapturedPool(cVassal* vassal);
    cVassal* TakeCapturedVassalByID(int32_t id);
    void KillVassal(cVassal* vassal);
    void MPClientKillVassal(cVassal* vassal);
    bool IsDead(int32_t id) const;
    void AddToDeadList(cVassal* vassal);
    void ClearCapturedPool() { m_Captured.clear(); }
    void ClearHomelessPool() { m_Homeless.clear(); }
    void ClearDeadList() { m_Dead.clear(); }
    const std::vector<cVassal*>& GetHomelessPool() const { return m_Homeless; }
    const std::vector<cVassal*>& GetCapturedPool() const { return m_Captured; }
    const std::vector<cVassal*>& GetDeadList() const { return m_Dead; }

    // ---- game start and reset
    void StartingGameCheckAll();
    void CreateAllKnights();
    void ClearScenarioBindings();
    void Reset();
    void ResetForLoad();
    // The vassal the scenario editor's vassal page edits; null when none.
    cVassal* GetScratchVassal() const { return m_pScratch; }
    void SetScratchVassal(cVassal* vassal) { m_pScratch = vassal; }

    // ---- saving ("GameVassalSystem"); the vassal data version comes from "GameGeneralInfo"
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in, int32_t version);
    void AfterLoad();

    // ---- client mirrors of the server's notifications
    void ClientProcessVassalAssignedToPlayer(int32_t vassal, int32_t player);
    void ClientProcessVassalMovedFromPlayerToPlayer(int32_t vassal, int32_t from, int32_t to);
    void ClientProcessVassalMovedToHomelessPool(int32_t vassal, int32_t from);
    void ClientProcessVassalMovedToCapturePool(int32_t vassal, int32_t from);
    void ClientProcessVassalRemovedFromPlayer(int32_t vassal, int32_t from);
    void ClientProcessVassalMovedFromHomelessToPlayer(int32_t vassal, int32_t player);
    void ClientProcessVassalMovedFromCapturedToPlayer(int32_t vassal, int32_t player);
    void ClientProcessVassalMovedFromCapturedToVoid(int32_t vassal);
    void ClientProcessVassalMovedFromAssigned2UnassignedPool(int32_t vassal, int32_t player);
    void ClientProcessPlayersVassalKilled(int32_t vassal, int32_t player, int32_t killedBy);
    void ClientProcessKnightExecuted(int32_t executioner, int32_t vassal, int32_t player);
    void ClientProcessKnightReparented(int32_t vassal, int32_t player);
    void ClientProcessKnightReturnedHome(int32_t vassal, int32_t player);
    void ClientProcessKnightReturnedToUnassignedVassalPool(int32_t vassal, int32_t player);

private:
    void Count(const cVassal* vassal, int32_t step);
    // The vassal of a notification's ID; null (with a log line) when unknown.
    cVassal* NotifiedVassal(int32_t id, const char* handler) const;
    // He leaves the house: its unassigned pool, else its assigned pool (client).
    void ClientLeaveHouse(cVassal* vassal, int32_t player);
    // Logs "Client process message <message>" and takes the notified vassal
    // out of the captured pool; null for an unknown ID.
    cVassal* ClientReleaseCaptive(int32_t vassal, const char* message);
    void KillSteps(cVassal* vassal, bool client);

    std::vector<cVassal*> m_Available;
    int32_t m_LevelCounts[4] = {};
    int32_t m_iRequirementCount = 0;
    int32_t m_TypeCounts[8] = {};
    std::vector<cVassal*> m_InGame;
    std::vector<cVassal*> m_Dead;
    std::vector<cVassal*> m_Homeless;
    std::vector<cVassal*> m_Captured;
    cVassal* m_pScratch = nullptr;
    cVassalDB m_DB;
};

// The game's vassal system; null until the houses create it.
extern cVassalSystem* g_pVassalSystem;
