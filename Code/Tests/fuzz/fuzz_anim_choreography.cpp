// libFuzzer target for the choreography table ("Graphics\ChoreographyDB.txt"):
// arbitrary bytes as the table. Every group is one choreography with its sets
// in row order (a set only where the rows before it have one), each set of
// the table's slot count, rows 1 and 2 in row 0's folder; the numbers of the
// table's first choreography are 33 or what a cell gave; an unknown name
// falls back to the first choreography.
#include <cstdint>

#include "AnimSetFuzz.h"
#include "FuzzScratchFolder.h"
#include "client/cAnimSetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    SetAnimSetGrannySystem(nullptr);
    cChoreographyAnimSetManager table;
    if (!table.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    const auto& all = table.GetChoreographies();
    if (int32_t(all.size()) != table.GetEntryCount() || table.GetRowCount() < table.GetEntryCount() ||
        table.GetSlotCount() < cChoreographyAnimSetManager::kMinSlotCount)
        __builtin_trap();
    if (table.First() != (all.empty() ? nullptr : all.front().get()))
        __builtin_trap();
    for (const auto& choreography : all)
    {
        const cCombatAnimSet* first = choreography->GetSet(0);
        for (int32_t i = 0; i < cChoreography::kSetCount; ++i)
        {
            const cCombatAnimSet* set = choreography->GetSet(i);
            if (!set)
                continue;
            animsetfuzz::CheckSet(*set, table.GetSlotCount(), true);
            if (i > 0 && first && set->GetFolder() != first->GetFolder())
                __builtin_trap();
        }
        if (choreography->GetSet(cChoreography::kSetCount) || choreography->GetSet(-1))
            __builtin_trap();
    }
    // Names the lookups can answer for any table.
    cChoreography* none = table.Find(nullptr);
    if (table.Find("") != none || table.FindOrFirst(nullptr) != (none ? none : table.First()))
        __builtin_trap();
    return 0;
}
