// The three animation set tables the game object owns, each a tab-delimited
// table ("Graphics\GenericAnimDB.txt", "Graphics\CombatAnimDB.txt",
// "Graphics\ChoreographyDB.txt") read once at start-up.
//
// Every manager enters its entries in a hash table by name hash (bucket =
// hash & mask); a new entry goes to the head of its bucket, so of two entries
// with one hash the one entered last is found. Names are not compared: only
// their hashes. Every set a manager creates has the manager's slot count.
// Cells never stop a load.
//
// Generic table, one set per row: 0 base name (a new set), 1 variant number,
// 2 yes/no flag (then the set is keyed "%s#%d#%c" and entered when its
// variant is 1 or 2), 3 folder, 4 and later slot (column - 4).
//
// Combat table, one set per row: 0 key (a new set, entered), 1 folder, 2 and
// later slot (column - 2).
//
// Choreography table: rows form groups of up to three rows, each group one
// cChoreography; every named row of a group adds a name for it, "<><>" in
// column 0 ends the group. Column 1 of row r (0 .. 2) makes set r (row 0's
// cell is the folder of all three). Columns 2 .. 40 are slots 0 .. 38,
// 41 slot 39, 43 slot 40, 45 slot 41, c >= 47 slot c - 5; columns 42, 44 and
// 46 are the choreography's three numbers. "N/A" keeps a slot; rows 1 and 2
// first take row 0's file for slots 39 and up. Every row counts a step of the
// loading progress bar, which is redrawn after every 20th row.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client/cAnimSet.h"
#include "core/cHashTable.h"
#include "core/cTabDelimitedFile.h"

class cGame;

class cAnimSetManager : public cTabDelimitedFile
{
public:
    // Bucket counts of the game's tables and the slot count of the generic
    // and combat sets.
    static constexpr int32_t kBuckets = 64;
    static constexpr int32_t kSlotCount = 64;

    // Frees the entries and makes a table of the first power of two not
    // below bucketCount buckets, each new set with slotCount slots (a new
    // manager is as after Init(kBuckets, kSlotCount)).
    void Init(int32_t bucketCount, int32_t slotCount);

    // The first entry of the name's bucket with the name's hash (null or
    // empty name: hash 0), or null.
    cAnimSet* FindSet(const char* name) const;

    int32_t GetEntryCount() const { return m_iEntryCount; }
    int32_t GetSlotCount() const { return m_iSlotCount; }
    // The sets in the order they were made (entered or not).
    const std::vector<std::unique_ptr<cAnimSet>>& GetSets() const { return m_Sets; }

protected:
    cAnimSetManager();
    ~cAnimSetManager();

    // Starts a new set of the manager's slot count; it becomes current.
    template <typename Set>
    Set* NewSet();

    cHashTable<cAnimSet*> m_Entries;
    std::vector<std::unique_ptr<cAnimSet>> m_Sets;
    cAnimSet* m_pCurrentSet = nullptr;
    int32_t m_iSlotCount = kSlotCount;
    int32_t m_iEntryCount = 0;
};

class cGenericAnimSetManager final : public cAnimSetManager
{
public:
    cGenericAnimSetManager() = default;
    ~cGenericAnimSetManager() = default;

    static constexpr const char* kFileName = "Graphics\\GenericAnimDB.txt";

protected:
    bool ReadCell(int32_t column, const char* cell) override;
};

class cCombatAnimSetManager final : public cAnimSetManager
{
public:
    cCombatAnimSetManager() = default;
    ~cCombatAnimSetManager() = default;

    static constexpr const char* kFileName = "Graphics\\CombatAnimDB.txt";

protected:
    bool ReadCell(int32_t column, const char* cell) override;
};

class cChoreographyAnimSetManager final : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\ChoreographyDB.txt";
    static constexpr int32_t kBuckets = 128;
    // The state machines address slots 0 to 54.
    static constexpr int32_t kMinSlotCount = 55;
    // Rows between two redraws of the loading progress bar.
    static constexpr int32_t kRowsPerRedraw = 20;

    cChoreographyAnimSetManager();
    ~cChoreographyAnimSetManager();

    // Frees the choreographies and makes a table of the first power of two
    // not below bucketCount buckets; every set gets max(slotCount, 55) slots
    // (a new manager is as after Init(kBuckets, kMinSlotCount)).
    void Init(int32_t bucketCount, int32_t slotCount);

    // The first choreography of the name's bucket whose stored hash equals
    // the name's (null or empty name: hash 0), or null.
    cChoreography* Find(const char* name) const;
    // The first choreography of the table (the first group read), or null.
    cChoreography* First() const;
    // Find, else the table's first choreography with a line in the main log
    // naming what was asked for; null only for an empty table.
    cChoreography* FindOrFirst(const char* name) const;

    int32_t GetEntryCount() const { return m_iEntryCount; }
    int32_t GetSlotCount() const { return m_iSlotCount; }
    int32_t GetRowCount() const { return m_iRowCount; }
    const std::vector<std::unique_ptr<cChoreography>>& GetChoreographies() const { return m_Choreographies; }

    // The slot a table column fills (columns 2 and later), or -1 for a
    // column that holds no slot (0, 1, 42, 44, 46).
    static int32_t SlotOfColumn(int32_t column);
    // The number (0, 1, 2) a table column gives, or -1.
    static int32_t ValueOfColumn(int32_t column);

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    cHashTable<cChoreography*> m_Entries;
    std::vector<std::unique_ptr<cChoreography>> m_Choreographies;
    cChoreography* m_pCurrent = nullptr;
    cCombatAnimSet* m_pFirstSet = nullptr;  // row 0's set of the current group
    int32_t m_iSlotCount = kMinSlotCount;
    int32_t m_iEntryCount = 0;
    int32_t m_iRowIndex = 0;                // row within the current group
    int32_t m_iRowCount = 0;                // rows read (for the progress bar)
    bool m_bInGroup = false;
};

// The start-up's "Loading Choreograph DB" section: hands the game's Granny
// system to the set loader and reads, in place of what they held, the generic, combat and choreography
// tables into the game's managers, the choreography rows counting steps of the
// current progress bar.
void LoadAnimationSets(cGame& game);
// Empties the three tables and takes the Granny system from the set loader:
// the sets' animations go with the Granny system's cache.
void FreeAnimationSets(cGame& game);
