// libFuzzer target for the generic animation set table
// ("Graphics\GenericAnimDB.txt"): arbitrary bytes as the table. One set per
// row; a set has a key only for the variants 1 and 2, that key is its base
// name, variant and flag, and it finds a set of the same hash entered no
// earlier than it.
#include <cstdint>
#include <string>

#include "AnimSetFuzz.h"
#include "FuzzScratchFolder.h"
#include "client/cAnimSetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    SetAnimSetGrannySystem(nullptr);
    cGenericAnimSetManager table;
    if (!table.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    const auto& sets = table.GetSets();
    if (int32_t(sets.size()) != table.GetEntryCount())
        __builtin_trap();
    for (size_t i = 0; i < sets.size(); ++i)
    {
        const auto& set = static_cast<const cGenericAnimSet&>(*sets[i]);
        animsetfuzz::CheckSet(set, table.GetSlotCount(), false);
        const bool keyed = set.GetVariant() == 1 || set.GetVariant() == 2;
        if (set.GetKey().empty())
            continue;
        if (!keyed)
            __builtin_trap();
        const std::string expected =
            set.GetBaseName() + "#" + std::to_string(set.GetVariant()) + "#" + (set.GetFlag() ? "Y" : "N");
        if (set.GetKey() != expected)
            __builtin_trap();
        const cAnimSet* found = table.FindSet(set.GetKey().c_str());
        if (!found || found->GetKeyHash() != set.GetKeyHash())
            __builtin_trap();
        for (size_t j = 0; j < i; ++j)
            if (sets[j].get() == found)
                __builtin_trap();  // an earlier set of the same hash hides a later one
    }
    return 0;
}
