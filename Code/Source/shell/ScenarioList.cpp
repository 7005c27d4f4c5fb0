/*
 * Keeps a hash table of scenarios with the facts read from their headers, and fills list boxes
 * from it. AddBundledScenarios feeds the folder's text files to AddScenario, which loads each
 * header once, so that later queries need no file. FillList shows the entries of one kind and
 * notes them in m_Rows; an item's data is its index there, which FileNameOfRow and NameOfRow turn
 * back into an entry. The buckets own the entries and the rows only point at them.
 */
#include "shell/ScenarioList.h"
#include "shell/util_Game.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/NameHash.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "editors/cMapEditor.h"
#include "shell/FrontEndItems.h"

cScenarioNameTable& GetScenarioNameTable()
{
    static cScenarioNameTable s_Table;
    return s_Table;
}

namespace
{
int32_t BucketOf(int32_t iHash)
{
    // Taken as unsigned because a negative hash would give a negative remainder, and so an index
    // before the first bucket.
    return static_cast<int32_t>(static_cast<uint32_t>(iHash) % cScenarioNameTable::kBuckets);
}
}  // namespace

const ScenarioNameEntry* cScenarioNameTable::FindEntry(const char16_t* pName) const
{
    if (!pName)
        return nullptr;
    const int32_t hash = HashWideName(pName);
    for (const ScenarioNameEntry* p = m_Buckets[BucketOf(hash)].get(); p; p = p->m_pNext.get())
        if (p->m_iHash == hash && NameEqualsNoCase(p->m_Name.c_str(), pName))
            return p;
    return nullptr;
}

// Returns 0 whether the name was added, already known or null.
int32_t cScenarioNameTable::AddScenario(const char16_t* pName)
{
    if (!pName || FindEntry(pName))
        return 0;
    auto pEntry = std::make_unique<ScenarioNameEntry>();
    pEntry->m_Name = std::u16string(pName).substr(0, kMaxName);
    // Hashed after the cut to kMaxName, so that hash and stored name belong together.
    pEntry->m_iHash = HashWideName(pEntry->m_Name.c_str());
    pEntry->m_FileName = pEntry->m_Name;
    // "map1" becomes "map1.txt", while a name that already contains ".txt" is kept as it is.
    if (pEntry->m_FileName.find(u".txt") == std::u16string::npos)
        pEntry->m_FileName += u".txt";
    cMapEditor::ScenarioHeader header;
    GetMapEditor().LoadScenario(pEntry->m_FileName.c_str(), header);
    pEntry->m_iKind = header.m_iKind;
    pEntry->m_iHumanHouses = header.m_iHumanHouses;
    pEntry->m_bMultiplayer = header.m_bMultiplayer;
    pEntry->m_bTutorial = header.m_bTutorial;
    std::unique_ptr<ScenarioNameEntry>& head = m_Buckets[BucketOf(pEntry->m_iHash)];
    // The old chain moves into the new entry before the head is replaced; the other way round, the
    // chain would be freed.
    pEntry->m_pNext = std::move(head);
    head = std::move(pEntry);
    return 0;
}

// Gives the number of human houses, and 0 for an unknown name too.
int32_t cScenarioNameTable::Find(const char16_t* pName) const
{
    const ScenarioNameEntry* p = FindEntry(pName);
    return p ? p->m_iHumanHouses : 0;
}

int32_t cScenarioNameTable::GetKind(const char16_t* pName) const
{
    const ScenarioNameEntry* p = FindEntry(pName);
    return p ? p->m_iKind : 0;
}

void cScenarioNameTable::Clear()
{
    // The rows go first, as they point at entries freed below.
    m_Rows.clear();
    for (auto& head : m_Buckets)
        while (head)
            head = std::move(head->m_pNext);  // unlinks one entry at a time, no deep recursion
}

void cScenarioNameTable::FillList(const char16_t* pItemName, int32_t iKind, bool bMultiplayerOnly)
{
    FrontEndList list(pItemName);
    // Without the item the rows of the last fill stay valid.
    if (!list.Exists())
        return;
    list.Clear();
    m_Rows.clear();
    for (const auto& head : m_Buckets)
        for (const ScenarioNameEntry* p = head.get(); p; p = p->m_pNext.get())
        {
            if (p->m_iKind != iKind || (bMultiplayerOnly && !p->m_bMultiplayer))
                continue;
            // The scenario's own name text comes with the scenario texts; the
            // name stands for it until they load.
            const int32_t row = list.Add(p->m_Name.c_str(), static_cast<int32_t>(m_Rows.size()));
            // Added after the item, whose data was the size before: the third match gets 2 and
            // lands at index 2.
            m_Rows.push_back(p);
            if (bMultiplayerOnly && row >= 0)
                list.SetColumnText(row, 1, WFormat(u"%d", p->m_iHumanHouses).c_str());
        }
    list.Select(0);
}

// Null for a number outside the rows. The text belongs to the entry and lasts until Clear.
const char16_t* cScenarioNameTable::FileNameOfRow(int32_t iData) const
{
    return iData >= 0 && static_cast<size_t>(iData) < m_Rows.size() ? m_Rows[static_cast<size_t>(iData)]->m_FileName.c_str()
                                                                      : nullptr;
}

const char16_t* cScenarioNameTable::NameOfRow(int32_t iData) const
{
    return iData >= 0 && static_cast<size_t>(iData) < m_Rows.size() ? m_Rows[static_cast<size_t>(iData)]->m_Name.c_str()
                                                                      : nullptr;
}

// A known scenario that the last fill left out is appended to the rows, so its number works with
// FileNameOfRow although no list item carries it. Numbers given earlier do not change.
int32_t cScenarioNameTable::RowOf(const char16_t* pName)
{
    const ScenarioNameEntry* pEntry = FindEntry(pName);
    if (!pEntry)
        return -1;
    const auto it = std::find(m_Rows.begin(), m_Rows.end(), pEntry);
    if (it != m_Rows.end())
        return static_cast<int32_t>(it - m_Rows.begin());
    m_Rows.push_back(pEntry);
    return static_cast<int32_t>(m_Rows.size() - 1);
}

std::vector<const ScenarioNameEntry*> cScenarioNameTable::Entries() const
{
    std::vector<const ScenarioNameEntry*> entries;
    for (const auto& head : m_Buckets)
        for (const ScenarioNameEntry* p = head.get(); p; p = p->m_pNext.get())
            entries.push_back(p);
    return entries;
}

bool cScenarioNameTable::ReadScenarioInfoChunk(cByteReader& r)
{
    int32_t v = 0, dropped = 0;
    if (!r.ReadS32(v))
        return false;
    // A leading 0 is followed by two more numbers, read only to move past them; any other value
    // ends the chunk here.
    if (v == 0)
        return r.ReadS32(dropped) && r.ReadS32(dropped);
    return true;
}

namespace
{
int32_t SF_addscenariostolistbox(GSInterpreter* p)
{
    int32_t multiplayer = 0, kind = 0;
    // Popped last argument first, and all three before any test, so a bad one does not leave the
    // others on the stack.
    const bool bMulti = p->PopInteger(multiplayer);
    const bool bKind = p->PopInteger(kind);
    const char16_t* pItem = p->PopString();
    if (bMulti && bKind && pItem)
        GetScenarioNameTable().FillList(pItem, kind, multiplayer != 0);
    return 0;
}

// The scenario list's last step: the kingdom map is refreshed as after a load.
int32_t SF_scenario_do_end(GSInterpreter*)
{
    gGame.RefreshKingdomMapAfterLoad();
    return 0;
}
}  // namespace

void AddBundledScenarios()
{
    std::vector<cDirEntry> entries;
    // A folder that cannot be listed leaves the table as it was. Running this twice adds nothing,
    // since AddScenario skips known names.
    if (!cFileSystem::ListDirectory(u"Scenarios", entries))
        return;
    for (const cDirEntry& e : entries)
        // The scenario text table lives beside the scenarios and is none.
        if (!e.isDirectory && cFileSystem::MatchWildcard(u"*.txt", e.name) && WStrICmp(e.name, u"ScenarioText.txt") != 0)
            GetScenarioNameTable().AddScenario(e.name.c_str());
}

const GSOperatorEntry g_ScenarioListFunctions[] = {
    {"addscenariostolistbox", SF_addscenariostolistbox},
    {"scenario_do_end", SF_scenario_do_end},
    {nullptr, nullptr},
};
