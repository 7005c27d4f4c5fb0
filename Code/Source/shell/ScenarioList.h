// The table of every scenario the program has seen, filled as the campaigns
// are read: per scenario name (compared ignoring case) the header of its
// file "<name>.txt" is read once, and the table keeps its kind (0 resource,
// 1 battle), whether it is for multiplayer or the tutorial and how many human
// houses it has. 1500 buckets by the name hash; new entries go to the head
// of their bucket. addscenariostolistbox fills a list from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cByteReader;
struct GSOperatorEntry;

struct ScenarioNameEntry
{
    std::u16string m_Name;
    int32_t m_iHash = 0;
    std::u16string m_FileName;
    int32_t m_iKind = 0;
    int32_t m_iHumanHouses = 0;
    uint8_t m_bMultiplayer = 0;
    uint8_t m_bTutorial = 0;
    std::unique_ptr<ScenarioNameEntry> m_pNext;
};

class cScenarioNameTable
{
public:
    static constexpr int32_t kBuckets = 1500;
    static constexpr size_t kMaxName = 255;

    ~cScenarioNameTable() { Clear(); }
    int32_t AddScenario(const char16_t* pName);
    // The human-house count of the entry, 0 without one.
    int32_t Find(const char16_t* pName) const;
    // The kind of the entry (0 resource, 1 battle scenario), 0 without one.
    int32_t GetKind(const char16_t* pName) const;
    void Clear();
    // Rows of the scenarios of the kind (only multiplayer ones when asked),
    // each with its file name as row data handle and, for multiplayer, the
    // human-house count in the second column; row 0 selected.
    void FillList(const char16_t* pItemName, int32_t iKind, bool bMultiplayerOnly);
    // The saved game's "ScenarioInfo" chunk, read and dropped.
    static bool ReadScenarioInfoChunk(cByteReader& r);
    // The file name of a row's data handle; null for an unknown handle.
    const char16_t* FileNameOfRow(int32_t iData) const;
    // The registered name of a row's data handle; null for an unknown handle.
    const char16_t* NameOfRow(int32_t iData) const;
    // The data handle of the scenario's entry for a row of a list filled
    // elsewhere (the entry joins the rows when it is not among them); -1
    // without an entry.
    int32_t RowOf(const char16_t* pName);
    // Every entry in table order.
    std::vector<const ScenarioNameEntry*> Entries() const;

private:
    const ScenarioNameEntry* FindEntry(const char16_t* pName) const;
    std::unique_ptr<ScenarioNameEntry> m_Buckets[kBuckets];
    std::vector<const ScenarioNameEntry*> m_Rows;  // the entries the last filled list shows
};

cScenarioNameTable& GetScenarioNameTable();
// Adds every scenario file "Scenarios\\*.txt" of the installation.
void AddBundledScenarios();

extern const GSOperatorEntry g_ScenarioListFunctions[];
