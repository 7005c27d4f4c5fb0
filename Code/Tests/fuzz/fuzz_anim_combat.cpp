// libFuzzer target for the combat animation set table
// ("Graphics\CombatAnimDB.txt"): arbitrary bytes as the table. One set per
// row, each keyed by its first cell and entered; its key finds a set of the
// same hash entered no earlier than it.
#include <cstdint>

#include "AnimSetFuzz.h"
#include "FuzzScratchFolder.h"
#include "client/cAnimSetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    SetAnimSetGrannySystem(nullptr);
    cCombatAnimSetManager table;
    if (!table.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    const auto& sets = table.GetSets();
    if (int32_t(sets.size()) != table.GetEntryCount())
        __builtin_trap();
    for (size_t i = 0; i < sets.size(); ++i)
    {
        const cAnimSet& set = *sets[i];
        animsetfuzz::CheckSet(set, table.GetSlotCount(), false);
        const cAnimSet* found = table.FindSet(set.GetKey().c_str());
        if (!found || found->GetKeyHash() != set.GetKeyHash())
            __builtin_trap();
        for (size_t j = 0; j < i; ++j)
            if (sets[j].get() == found)
                __builtin_trap();  // an earlier set of the same hash hides a later one
    }
    return 0;
}
