// What every animation set read from arbitrary table bytes keeps: the
// manager's slot count, file names without a TAB or CR (in a choreography
// never the keep mark "N/A"), and no animation (the targets run without a Granny system,
// so only the table's reading is exercised).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzScratchFolder.h"
#include "client/cAnimSet.h"

namespace animsetfuzz
{
inline void CheckSet(const cAnimSet& set, int32_t slotCount, bool choreography)
{
    if (set.GetSlotCount() != slotCount)
        __builtin_trap();
    for (int32_t slot = 0; slot < slotCount; ++slot)
    {
        const char* file = set.GetSlotFileName(slot);
        if (!file || std::strchr(file, '\t') || std::strchr(file, '\r') ||
            (choreography && std::strcmp(file, "N/A") == 0))
            __builtin_trap();
        if (set.GetSlotAnimation(slot))
            __builtin_trap();
    }
    if (set.GetSlotFileName(-1) || set.GetSlotFileName(slotCount) || set.GetSlotAnimation(slotCount))
        __builtin_trap();
}

// Reads the bytes as a generic or combat table (one set per row) and checks
// every set; entered(set) says whether the set must be found by its key,
// which then finds a set of the same hash entered no earlier than it.
template <typename Table, typename Entered>
void CheckSetTable(const uint8_t* data, size_t size, Entered&& entered)
{
    fuzzscratch::UseScratchFolder();
    SetAnimSetGrannySystem(nullptr);
    Table table;
    if (!table.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    const auto& sets = table.GetSets();
    if (int32_t(sets.size()) != table.GetEntryCount())
        __builtin_trap();
    for (size_t i = 0; i < sets.size(); ++i)
    {
        const cAnimSet& set = *sets[i];
        CheckSet(set, table.GetSlotCount(), false);
        if (!entered(set))
            continue;
        const cAnimSet* found = table.FindSet(set.GetKey().c_str());
        if (!found || found->GetKeyHash() != set.GetKeyHash())
            __builtin_trap();
        for (size_t j = 0; j < i; ++j)
            if (sets[j].get() == found)
                __builtin_trap();  // an earlier set of the same hash hides a later one
    }
}
}  // namespace animsetfuzz
