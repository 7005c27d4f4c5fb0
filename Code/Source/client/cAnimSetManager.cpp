/*
 * Fills the three animation tables cell by cell: column 0 starts a record or a row, and the later
 * cells go to the current record. Each manager owns its records in a vector and keeps raw pointers
 * to them in a hash table, so the two are emptied together. A choreography is built from several
 * rows, with a row index and an in-group flag carried from row to row. Loading empties the tables,
 * hands over the Granny system and only then reads, because a slot loads its animation as its cell
 * arrives.
 */
#include "client/cAnimSetManager.h"

#include <algorithm>
#include <cstring>

#include "render/cModelManager.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace {

constexpr const char* kKeepSlot = "N/A";
constexpr const char* kEndOfGroup = "<><>";
// Rows 1 and 2 of a group take row 0's file for the idle slots and above.
constexpr int32_t kFirstInheritedSlot = 39;
// The start-up progress section of the choreography table and its expected rows.
constexpr int32_t kChoreographySection = 34;
constexpr int32_t kChoreographySectionSteps = 200;

}  // namespace

// ----- cAnimSetManager -----------------------------------------------------------------

cAnimSetManager::cAnimSetManager()
{
    Init(kBuckets, kSlotCount);
}

cAnimSetManager::~cAnimSetManager() = default;

void cAnimSetManager::Init(int32_t bucketCount, int32_t slotCount)
{
    // The hash table goes first, as it points to the sets freed next.
    m_Entries.Init(bucketCount);
    m_Sets.clear();
    m_pCurrentSet = nullptr;
    m_iSlotCount = std::max(slotCount, 0);
    m_iEntryCount = 0;
}

cAnimSet* cAnimSetManager::FindSet(const char* name) const
{
    return m_Entries.Find(HashNarrowName(name));
}

template <typename Set>
Set* cAnimSetManager::NewSet()
{
    auto set = std::make_unique<Set>();
    set->InitSlots(m_iSlotCount);
    Set* raw = set.get();
    // Growing the vector moves the owning pointers, not the sets, so the raw pointers in the hash
    // table and in m_pCurrentSet stay good.
    m_Sets.push_back(std::move(set));
    m_pCurrentSet = raw;
    ++m_iEntryCount;
    return raw;
}

bool cGenericAnimSetManager::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        NewSet<cGenericAnimSet>()->SetBaseName(cell);
        return true;
    }
    // The cast holds because this manager makes no other kind of set.
    auto* set = static_cast<cGenericAnimSet*>(m_pCurrentSet);
    if (!set)
        return true;
    switch (column) {
    case 1:
        set->SetVariant(CellInteger(cell));
        break;
    case 2:
        set->SetFlag(cell[0] == 'y' || cell[0] == 'Y');
        // The key needs the variant from column 1, so it is built here. A set refused a key stays
        // in m_Sets and still takes files, but FindSet does not reach it.
        if (set->BuildKey())
            m_Entries.Insert(set->GetKeyHash(), set);
        break;
    case 3:
        set->SetFolder(cell);
        break;
    default:
        // Column 4 is slot 0 and column 67 slot 63, the last of 64; SetSlotFile ignores the
        // columns beyond.
        set->SetSlotFile(column - 4, cell);
        break;
    }
    return true;
}

bool cCombatAnimSetManager::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        cCombatAnimSet* set = NewSet<cCombatAnimSet>();
        set->SetKey(cell);
        m_Entries.Insert(set->GetKeyHash(), set);
        return true;
    }
    if (!m_pCurrentSet)
        return true;
    // The folder has to come before the files, which load as folder + name. Column 2 is slot 0,
    // column 65 slot 63.
    if (column == 1)
        m_pCurrentSet->SetFolder(cell);
    else
        m_pCurrentSet->SetSlotFile(column - 2, cell);
    return true;
}

// ----- cChoreographyAnimSetManager -----------------------------------------------------

cChoreographyAnimSetManager::cChoreographyAnimSetManager()
{
    Init(kBuckets, kMinSlotCount);
}

cChoreographyAnimSetManager::~cChoreographyAnimSetManager() = default;

void cChoreographyAnimSetManager::Init(int32_t bucketCount, int32_t slotCount)
{
    m_Entries.Init(bucketCount);
    m_Choreographies.clear();
    m_pCurrent = nullptr;
    m_pFirstSet = nullptr;
    m_iSlotCount = std::max(slotCount, kMinSlotCount);
    m_iEntryCount = 0;
    m_iRowIndex = 0;
    m_iRowCount = 0;
    m_bInGroup = false;
}

cChoreography* cChoreographyAnimSetManager::Find(const char* name) const
{
    return m_Entries.Find(HashNarrowName(name));
}

cChoreography* cChoreographyAnimSetManager::First() const
{
    return m_Choreographies.empty() ? nullptr : m_Choreographies.front().get();
}

cChoreography* cChoreographyAnimSetManager::FindOrFirst(const char* name) const
{
    if (cChoreography* found = Find(name))
        return found;
    cChoreography* first = First();
    if (first)
        gGame.m_MainLog.Printf(u"No choreography named \"%hs\": the first of %hs is used\r\n", name ? name : "",
                               kFileName);
    return first;
}

// The number columns sit between slot columns, so the offset grows from 2 to 5: column 40 gives
// slot 38, 43 gives 40, 47 gives 42, and 59 gives 54, the last of 55 slots.
int32_t cChoreographyAnimSetManager::SlotOfColumn(int32_t column)
{
    if (column >= 2 && column <= 40)
        return column - 2;
    switch (column) {
    case 41: return 39;
    case 43: return 40;
    case 45: return 41;
    default: break;
    }
    return column >= 47 ? column - 5 : -1;
}

int32_t cChoreographyAnimSetManager::ValueOfColumn(int32_t column)
{
    switch (column) {
    case 42: return 0;
    case 44: return 1;
    case 46: return 2;
    default: return -1;
    }
}

bool cChoreographyAnimSetManager::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        ++m_iRowCount;
        if (gpCurrentProgressBar) {
            gpCurrentProgressBar->Iterate(0);
            if (m_iRowCount % kRowsPerRedraw == 0)
                gpCurrentProgressBar->Update();
        }
        // Counts unnamed rows too, so an empty column 0 inside a group still moves on to the next
        // set.
        ++m_iRowIndex;
        if (!*cell)
            return true;
        if (std::strcmp(cell, kEndOfGroup) == 0) {
            m_bInGroup = false;
            return true;
        }
        // The first named row after the start or an end mark opens a group at index 0; the next
        // two rows get 1 and 2.
        if (!m_bInGroup) {
            m_pCurrent = m_Choreographies.emplace_back(std::make_unique<cChoreography>()).get();
            m_pFirstSet = nullptr;
            ++m_iEntryCount;
            m_iRowIndex = 0;
            m_bInGroup = true;
        }
        // A fourth or later row still adds its name to the group, though the check below skips the
        // rest of its cells.
        m_Entries.Insert(HashNarrowName(cell), m_pCurrent);
        return true;
    }
    if (!m_pCurrent || m_iRowIndex > 2)
        return true;
    if (column == 1) {
        cCombatAnimSet* set = m_pCurrent->CreateSet(m_iRowIndex, m_iSlotCount);
        if (m_iRowIndex == 0) {
            set->SetFolder(cell);
            m_pFirstSet = set;
        } else if (m_pFirstSet) {
            // Rows 1 and 2 start with row 0's files from slot 39 on, so that a
            // row ending before a slot's column plays row 0's file there too.
            set->SetFolder(m_pFirstSet->GetFolder().c_str());
            // Each SetSlotFile loads at once, so the folder had to be copied first. Slots below 39
            // start empty in these rows.
            for (int32_t slot = kFirstInheritedSlot; slot < m_iSlotCount; ++slot)
                if (const char* inherited = m_pFirstSet->GetSlotFileName(slot); inherited && *inherited)
                    set->SetSlotFile(slot, inherited);
        }
        return true;
    }
    if (const int32_t value = ValueOfColumn(column); value >= 0) {
        // Rows 0 to 2 all write here, so the row read last decides the number.
        m_pCurrent->SetValue(value, CellInteger(cell));
        return true;
    }
    // Null when the row had no column 1 cell, since that cell makes the set.
    cCombatAnimSet* set = m_pCurrent->GetSet(m_iRowIndex);
    const int32_t slot = SlotOfColumn(column);
    if (!set || slot < 0 || slot >= m_iSlotCount)
        return true;
    // Rows 1 and 2 hold row 0's file there already from slot 39 on.
    if (*cell && std::strcmp(cell, kKeepSlot) != 0)
        set->SetSlotFile(slot, cell);
    return true;
}

// ----- start-up ------------------------------------------------------------------------

namespace {

// The three managers must exist already; their pointers are not tested.
void ClearAnimationSets(cGame& game)
{
    game.m_pGenericAnimSets->Init(cAnimSetManager::kBuckets, cAnimSetManager::kSlotCount);
    game.m_pCombatAnimSets->Init(cAnimSetManager::kBuckets, cAnimSetManager::kSlotCount);
    game.m_pChoreographies->Init(cChoreographyAnimSetManager::kBuckets, cChoreographyAnimSetManager::kMinSlotCount);
}

}  // namespace

void LoadAnimationSets(cGame& game)
{
    ClearAnimationSets(game);
    // Has to precede the loads: slots filled without a Granny system keep only their file names
    // and are not loaded afterwards.
    SetAnimSetGrannySystem(game.m_pGrannySystem.get());
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(kChoreographySectionSteps, kChoreographySection);
    game.m_pGenericAnimSets->Load(cGenericAnimSetManager::kFileName);
    game.m_pCombatAnimSets->Load(cCombatAnimSetManager::kFileName);
    game.m_pChoreographies->Load(cChoreographyAnimSetManager::kFileName);
    game.m_MainLog.Printf(u"Animation sets: %d generic, %d combat, %d choreographies\r\n",
                          game.m_pGenericAnimSets->GetEntryCount(), game.m_pCombatAnimSets->GetEntryCount(),
                          game.m_pChoreographies->GetEntryCount());
}

void FreeAnimationSets(cGame& game)
{
    // The sets go while the cache may still be alive, so no slot is left pointing to an animation
    // that is gone.
    ClearAnimationSets(game);
    SetAnimSetGrannySystem(nullptr);
}
